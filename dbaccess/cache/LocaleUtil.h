#pragma once
// The user-locale defaults of the cluster and the alternate script of each
// locale, read once at start. The ProcessConfig default lives in the
// settings store, so a later change of it counts at the next lookup.

#include <string>

#include "CtiInterface/CtiHashMap.h"
#include "SDITrace/CtiLogStream.h"
#include "Utilities/ZQUtility.h"
#include "signals/SignalsDbCache.h"

class SdlProcessBase;

class CTILocaleUtil {
public:
    // process: the cache process whose lines the trace writes.
    explicit CTILocaleUtil(SdlProcessBase* process = nullptr);

    bool InitialiazeLocaleUtil();
    bool QueryEPDefaultUserLocaleForProcConfig(unsigned& value);
    bool QueryEPDefaultUserLocaleForProcConfigDefaults(unsigned& value);
    bool QueryAltScriptInfo();

    unsigned GetEPUserLocale() const;
    DBLTypeUserLocale GetUserLocale(DBLTypeUserLocale locale, DBLTypeUserLocale fallback) const;
    std::string GetAltScriptFromLocale(DBLTypeUserLocale locale) const;

    // The locale's script when the device's features ask for one.
    std::string GetAltScript(CTIDeviceSupportsFeature features, DBLTypeUserLocale locale) const;

    mutable CtiLogStream CtiTrace;

private:
    struct DefaultSource;
    bool queryDefault(const DefaultSource& source, unsigned& value);

    unsigned mEPProcessConfigDefaultUserLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
    CtiHashMap<int32_t, std::string> mLocaleAltScriptMap;
};
