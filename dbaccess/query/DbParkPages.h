#pragma once
// The park-number request and its pages, kept apart from the procedures'
// headers, whose user-state names the station set declares again.

#include <cstdint>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlProcessBase.h"

namespace dbaccess {

struct DbParkNumber {
    uint32_t nodeId = 0;
    std::string parkDN;
    std::string partition;
    uint32_t uniqueId = 0;
};

uint32_t parkRequestSignalId();
// Every number, in order, in pages of at most perPage and at most the
// answer's 50 (a perPage of 0 is read as 50); one empty page when there are
// none. Each page goes from sender to the request's sender.
void sendParkPages(SdlProcessBase& sender, const SdlSignal& request, const std::vector<DbParkNumber>& parks,
                   uint32_t result);

}  // namespace dbaccess
