#pragma once
// The node's count of open lines, which the line keeps as applications
// open and close it.

#include "db/MmmanService.h"
#include "server/lines/ServerLine.h"

namespace lineopen {

inline void countOpenLines(MmmanService::StatAction action, unsigned by)
{
    if (by) MmmanService::PlxrstatsUpdate(ServerLine::kOpenLinesCounter, action, "", by);
}

}  // namespace lineopen
