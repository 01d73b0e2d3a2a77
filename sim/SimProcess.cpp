#include "sim/SimProcess.h"

#include <cstdio>
#include <string>

#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

void SimProcess::logReceived(const SdlSignal& signal)
{
    SdlSystemLog* log = sdlRuntime().systemLog();
    if (!log) return;
    SdlByteWriter w;
    signal.insert(w);
    const std::string& bytes = w.bytes();
    std::string hex;
    // Enough of the bytes for a trace line; the size tells the rest.
    const size_t shown = bytes.size() < 400 ? bytes.size() : 400;
    char pair[4];
    for (size_t i = 0; i < shown; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(bytes[i]));
        hex += pair;
    }
    std::string from;
    signal.mSenderPid.printBrief(from);
    log->appTracef(this, 0x800u, "SimReceived %s from %s bytes %u: %s", signal.mSignalName, from.c_str(),
                   static_cast<unsigned>(bytes.size()), hex.c_str());
}

void SimProcess::logText(const std::string& text)
{
    if (SdlSystemLog* log = sdlRuntime().systemLog()) log->appTracef(this, 0x800u, "%s", text.c_str());
}
