#pragma once
// The front end of one function or block: created on the stack, it writes
// an entry line, prefixes every line it traces with the scope's name and
// writes an exit line when it goes out of scope. Lines go to the base SDI
// object of the scope's configuration instance.

#include <cstddef>

#include "SDITrace/SDIBase.h"
#include "SDITrace/SDIGOFSingleton.h"

class SDIScope {
public:
    static constexpr size_t kNameSize = 81;
    static constexpr size_t kLineSize = 1024;
    static constexpr size_t kErrorTextMax = 1015;

    SDIScope(const char* name, SDI_SystemBitType category);
    SDIScope(_SDIConfigInstanceID_ id, const char* name, SDI_SystemBitType category);
    SDIScope(SDI_SystemBitType category, const char* format, ...) SDI_PRINTF(3, 4);
    SDIScope(_SDIConfigInstanceID_ id, SDI_SystemBitType category, const char* format, ...) SDI_PRINTF(4, 5);
    virtual ~SDIScope();
    SDIScope(const SDIScope&) = delete;
    SDIScope& operator=(const SDIScope&) = delete;

    virtual bool bigTrace(SDI_SystemBitType mask, const char* text);
    virtual bool trace(SDI_SystemBitType mask, const char* text);
    virtual bool tracef(SDI_SystemBitType mask, const char* format, ...) SDI_PRINTF(3, 4);
    virtual bool error(const char* text);
    virtual bool errorf(const char* format, ...) SDI_PRINTF(2, 3);
    virtual bool alarmf(SDI_SystemBitType mask, const char* format, ...) SDI_PRINTF(3, 4);
    virtual bool alarm(SDI_SystemBitType mask, const char* text);
    virtual bool traceFunction(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                               const char* format, ...) SDI_PRINTF(6, 7);
    virtual bool traceFunction(const char* tag, const char* second, const char* device, int mask,
                               const char* format, ...) SDI_PRINTF(6, 7);

    void entry(const char* name, SDI_SystemBitType category, _SDIConfigInstanceID_ id);
    SDIBase* base();
    const char* scopeName() const { return m_ScopeName; }

    static bool m_DisableEntryExitTrace;
    static const char GlobalErrorLabel[];

private:
    void ventry(_SDIConfigInstanceID_ id, SDI_SystemBitType category, const char* format, va_list args);
    // The base object when it takes mask and text is there; null otherwise.
    SDIBase* tracing(SDI_SystemBitType mask, const char* text);
    // Formats into text when the base object takes mask.
    bool vformatFor(SDI_SystemBitType mask, char (&text)[kLineSize], const char* format, va_list args);
    // Traces text behind the scope's name under mask as given.
    bool named(SDI_SystemBitType mask, const char* text);
    bool vtraceFunction(const char* tag, const char* second, const char* device, SDI_SystemBitType decide,
                        int passed, const char* format, va_list args);

    char m_ScopeName[kNameSize];
    size_t m_ScopeNameLen = 0;
    SDIBase* m_Base = nullptr;
    SDI_SystemBitType m_Category = 0;
    unsigned m_MonitorID = 0;
    _SDIConfigInstanceID_ m_InstanceID = SDI_CIID_APP;
};
