#pragma once
// What the registration manager's tables need of their process: its id, its
// output at normal priority (paced: a burst of notices or reports waits for
// room in the router's queue), and its answers to the sessions, which go at
// once.

#include "Sdl/runtime/SdlProcessId.h"

class SdlSignal;

namespace regmgr {

class RegOutput {
public:
    virtual ~RegOutput() = default;
    virtual void send(const SdlSignal& signal, const SdlProcessId& to) = 0;
    virtual void answer(const SdlSignal& signal, const SdlProcessId& to) { send(signal, to); }
    virtual SdlProcessId self() const = 0;
};

}  // namespace regmgr
