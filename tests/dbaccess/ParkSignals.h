#pragma once
// The park-number request and pages for tests that also see the procedures,
// whose headers clash with the station set's.

#include <memory>
#include <string>

#include "Sdl/runtime/SdlSignal.h"

namespace dbquery {

struct ParkPage {
    uint32_t handle = 0, count = 0, result = 0;
    bool more = false;
    std::string firstDn;
};

std::unique_ptr<SdlSignal> parkRequest(uint32_t handle, uint32_t perPage);
bool isParkPage(const SdlSignal& s);
ParkPage parkPageOf(const SdlSignal& s);

}  // namespace dbquery
