#pragma once
// The API objects as the gateway's JSON sees them: a new object of a class
// by its message name, a request's members set from JSON under their wire
// names, and a filled sample of each class for the schema. What an object
// writes as JSON is the client library's (client/ClientObjects.h).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "CtiInterface/CtiApiObjects.h"

namespace gateway {

// A new object of the class with this id; null for an id no class carries.
std::unique_ptr<CCtiApiObject> makeObject(uint32_t id);
// The id of a concrete class by its message name ("LineCallHoldRequest");
// 0 for a name no class has.
uint32_t messageIdOf(std::string_view name);
// Every concrete request, response and event class (not the heartbeat or
// the generic object).
const std::vector<const CtiApiObjectDescriptor*>& messageClasses();

// Sets the request's members from the JSON object's members of the same
// wire name; the keys named in `skip` are the envelope's. "" when done,
// else what is wrong ("member mDestinationAddr: a string of at most 48
// characters"). Handles are [first, second] or "FIRST:SECOND".
std::string setMembers(CCtiApiObject& object, const nlohmann::json& members, const std::vector<std::string>& skip);

// A handle's two words from "FIRST:SECOND" or [first, second].
bool readHandle(const nlohmann::json& value, uint32_t& first, uint32_t& second);

// Every list of the object holds one entry that is not its default, so a
// walk of its members meets each list's kind of entry.
void fillListsForSample(CCtiApiObject& object);

}  // namespace gateway
