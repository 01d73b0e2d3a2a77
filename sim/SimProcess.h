#pragma once
// Base of the stand-in's processes: every signal a process receives is
// written into the SDL trace with its name, sender and raw bytes, so a test
// can read back what the stand-in got.

#include <string>

#include "Sdl/runtime/SdlProcessBase.h"

class SimProcess : public SdlProcess {
public:
    SimProcess(const SdlProcessType& type) : SdlProcess(type, SdlProcessId()) {}
    // "SimReceived <name> from [n, a, p, i] bytes <size>: <hex>"
    void logReceived(const SdlSignal& signal);
    // One line of the stand-in's own.
    void logText(const std::string& text);
};
