#pragma once
// The server's base SDI object. Its trace, traceLayer, tracef and
// traceString lines go to the SDL system log once that log exists (a line
// its file output declines is dropped), and to standard output
// ("SDI Trace: ...") before. The file output held by the direct-file part serves only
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

    // Plain, layer and string lines go to the log or standard output; map
    // lines and the formatted layer forms are not written.
    bool write(const SDILine& line) override;
    bool writef(const SDILine& line, const char* format, va_list args) override;

private:
    bool writeLayer(const char* device, SDI_SystemBitType mask, const char* text);
    bool writeLayerUser(const char* device, SDI_SystemBitType user, SDI_SystemBitType mask, const char* text);
    bool writeString(SDI_SystemBitType mask, const char* text);
    bool writePlainf(SDI_SystemBitType mask, const char* format, va_list args);

    std::atomic<bool> mSwitchOccured{false};
};
