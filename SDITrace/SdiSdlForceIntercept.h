#pragma once
// The server's base SDI object. Its trace, traceLayer, tracef and
// traceString lines go to the SDL system log once that log exists, and to
// standard output ("SDI Trace: ...") before, or whenever its file output
// declines a line. The file output held by the direct-file part serves only
// as the holder of that decision; bigTrace and bigTracef still fan out to
// the listed outputs.

#include <atomic>

#include "SDITrace/SDIBaseFileDirect.h"

class SdiSdlForceIntercept : public SDIBaseFileDirect {
public:
    static constexpr unsigned kStdoutTextSize = 1400;

    SdiSdlForceIntercept();
    ~SdiSdlForceIntercept() override;

    // Called once the runtime has started with the SDL system log.
    void switchToSdl() { mSwitchOccured = true; }
    bool switched() const { return mSwitchOccured; }

    bool tracef(int mask, const char* format, ...) override SDI_PRINTF(3, 4);
    using SDIBaseFileDirect::trace;
    bool trace(SDI_SystemBitType mask, const char* text) override;
    bool tracef(SDI_SystemBitType mask, const char* format, ...) override SDI_PRINTF(3, 4);
    bool traceFunction(const char*, const char*, const char*, SDI_SystemBitType, const char*, ...) override
    {
        return false;
    }
    bool traceFunction(const char*, const char*, const char*, int, const char*, ...) override { return false; }
    bool traceFunction(const char*, const char*, const char*, int, int, const char*, ...) override { return false; }
    bool traceLayer(const char* tag, const char* second, const char* device, int user, int mask,
                    const char* text) override;
    bool traceLayer(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                    const char* text) override;
    bool mapTrace(const char*, const char*, char*, char*) override { return false; }
    bool traceString(const char* tag, const char* second, const char* device, int mask, const char* text) override;

private:
    bool vtracef(SDI_SystemBitType mask, const char* format, va_list args);

    std::atomic<bool> mSwitchOccured{false};
};
