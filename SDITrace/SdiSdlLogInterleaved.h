#pragma once
// The server's SDL system log: whether an application line is wanted is
// asked of the base SDI object, so SDL application traces follow the SDI
// trace settings, device filter included.

#include <cstdint>

#include "Sdl/runtime/SdlSystemLog.h"

class SdiSdlLogInterleaved : public SdlSystemLog {
public:
    SdiSdlLogInterleaved(unsigned numBuffers, unsigned bufferSize, FastClockSource* clock = nullptr);
    ~SdiSdlLogInterleaved() override;

    bool willAppTrace(SdlProcessBase* process, uint32_t mask) override;
    bool willAppTrace(SdlProcessBase* process, uint32_t user, uint32_t level) override;

    // The device a line of this process is about: the first user text of
    // the tag of the signal this thread handles; none without a process.
    static const char* currentDevice(const SdlProcessBase* process);
};
