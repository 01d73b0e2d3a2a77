#pragma once
// The composite with the device-based trace decisions asked by the SDL
// system log and the scope front end. Formats on the caller's stack.

#include "SDITrace/SDIComposite.h"

class SDIBase : public SDIComposite {
public:
    SDIBase(const char* name, SDI_SystemBitType level);
    ~SDIBase() override;

    bool tracef(int mask, const char* format, ...) override SDI_PRINTF(3, 4);
    int genLogf(const char* format, ...) override SDI_PRINTF(2, 3);
    using SDIComposite::trace;
    bool trace(SDI_SystemBitType mask, const char* text) override;
    int genLog(const char* text) override;
    bool tracef(SDI_SystemBitType mask, const char* format, ...) override SDI_PRINTF(3, 4);
    bool traceFunction(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                       const char* format, ...) override SDI_PRINTF(6, 7);
    bool traceFunction(const char* tag, const char* second, const char* device, int mask, const char* format,
                       ...) override SDI_PRINTF(6, 7);
    bool traceFunction(const char* tag, const char* second, const char* device, int user, int mask,
                       const char* format, ...) override SDI_PRINTF(7, 8);
    bool traceLayer(const char* tag, const char* second, const char* device, int user, int mask,
                    const char* text) override;
    bool traceLayer(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                    const char* text) override;
    bool mapTrace(const char* tag, const char* device, char* key, char* value) override;

    virtual bool traceString(const char* tag, const char* second, const char* device, int mask, const char* text);
    virtual bool supportsDirectOutput() { return false; }
    virtual bool write_stampedTagedContent(const char* text, unsigned int length, bool flush);

    bool willTraceFunction();
    bool willTraceFunction(const char* device, SDI_SystemBitType mask);
    bool willTraceFunction(const char* device, SDI_SystemBitType user, SDI_SystemBitType level);
    bool IsDeviceBasedTracingEnabled() const { return m_bDeviceNameTrace; }
    bool LogNonDeviceTraces() const { return m_bDeviceNameTrace && m_bNonDeviceTrace; }
    bool IsDeviceInList(char* device) { return checkDeviceInList(device); }

private:
    // The bodies of the formatting overloads, with the overload's mask as bits.
    bool vtracefOnStack(SDI_SystemBitType mask, const char* format, va_list args);
    bool vtraceFunctionOnStack(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                               const char* format, va_list args);

protected:
    // The device filter's answer when device-name trace is on, else r.
    bool deviceDecision(const char* device, bool r);

    std::recursive_mutex m_TraceCriticalSection;
};
