#pragma once
// The composite with the device-based trace decisions asked by the SDL
// system log and the scope front end. Formats on the caller's stack.

#include "SDITrace/SDIComposite.h"

class SDIBase : public SDIComposite {
public:
    SDIBase(const char* name, SDI_SystemBitType level);
    ~SDIBase() override;

    // Composed lines reach the outputs; a traceString line is asked of this
    // object's filter and goes on as a traceLayer line.
    bool write(const SDILine& line) override;

    bool traceString(const char* tag, const char* second, const char* device, int mask, const char* text)
    {
        return write({.form = SDILineForm::String,
                      .mask = static_cast<SDI_SystemBitType>(mask),
                      .tag = tag,
                      .second = second,
                      .device = device,
                      .text = text});
    }
    virtual bool supportsDirectOutput() { return false; }
    virtual bool write_stampedTagedContent(const char* text, unsigned int length, bool flush);

    bool willTraceFunction();
    bool willTraceFunction(const char* device, SDI_SystemBitType mask);
    bool willTraceFunction(const char* device, SDI_SystemBitType user, SDI_SystemBitType level);
    bool IsDeviceBasedTracingEnabled() const { return m_bDeviceNameTrace; }
    bool LogNonDeviceTraces() const { return m_bDeviceNameTrace && m_bNonDeviceTrace; }
    bool IsDeviceInList(char* device) { return checkDeviceInList(device); }

protected:
    // The device filter's answer when device-name trace is on, else r.
    bool deviceDecision(const char* device, bool r);

    std::recursive_mutex m_TraceCriticalSection;
};
