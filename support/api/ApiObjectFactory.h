#pragma once
// A new object of any concrete API class, by its class name or object id,
// from one table compiled once for every test that walks the classes.

#include <cstdint>
#include <memory>
#include <vector>

#include "CtiInterface/CtiApiObjects.h"

namespace ApiObjectFactory {

struct Maker {
    const char* className;
    CtiApiObjectID id;
    CtiApiObjectType type;
    std::unique_ptr<CCtiApiObject> (*make)();
};

// The classes of the three class tables, in their order.
const std::vector<Maker>& tableClasses();
// Those and CCtiApiHeartbeat and CCtiGenericApiObject.
const std::vector<Maker>& allClasses();
// Null when no class of the tables carries the id.
std::unique_ptr<CCtiApiObject> make(uint32_t id);

}  // namespace ApiObjectFactory
