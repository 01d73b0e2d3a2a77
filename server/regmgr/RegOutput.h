#pragma once
// What the registration manager's tables need of their process: its id and
// its output at normal priority.

#include "Sdl/runtime/SdlProcessId.h"

class SdlSignal;

namespace regmgr {

class RegOutput {
public:
    virtual ~RegOutput() = default;
    virtual void send(const SdlSignal& signal, const SdlProcessId& to) = 0;
    virtual SdlProcessId self() const = 0;
};

}  // namespace regmgr
