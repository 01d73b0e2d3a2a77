#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Sdl/runtime/SdlProcessControl.h"
#include "Utilities/ZQUtility.h"

void ZQUtilitySystemLogLine(int mask, const std::string& line)
{
    // Until the system log is reachable from here, lines go nowhere.
    (void)mask;
    (void)line;
}

void ZQUtility::dumpSDLProc()
{
    const char* dashes = "-----------------------------------------------------------------";
    std::vector<SdlProcessType> types;
    SdlProcessControl::getSdlProcessTypes(types);
    trace(0x20800, "%s", "-------------------------SDL-PROCESS-LIST------------------------");
    trace(0x20800, "%s", "           ProcessName            | Process Size | Instance Count");
    trace(0x20800, "%s", dashes);
    long total = 0;
    for (const SdlProcessType& t : types) {
        int size = t->sizeOfSdlProcess;
        int count = t->numOfCurrentInstances.load();
        total += static_cast<long>(size) * count;
        trace(0x20800, "%-34s|     %-9d|     %-10d", t->sdlProcessName ? t->sdlProcessName : "", size, count);
    }
    trace(0x20800, "%s", dashes);
    trace(0x20800, "Total memory Size = %ld KB                                       ", total / 1024);
    trace(0x20800, "%s", dashes);
}

void ExitProc(const char* reason, int status)
{
    (void)reason;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    _exit(status);
}
