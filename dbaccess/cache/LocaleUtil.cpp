#include "dbaccess/cache/LocaleUtil.h"

#include <cstdlib>

#include "Sdl/runtime/SdlProcessBase.h"
#include "db/MmmanService.h"
#include "dbaccess/cache/CacheTrace.h"
#include "dbaccess/cache/DeviceStaticInfo.h"

using namespace dbaccess;

namespace {
const char* const kParamName = "DefaultUserLocale";
const char* const kReadName = "CTILocaleUtil::QueryEPDefaultUserProfile";
const char* const kAltScriptName = "CTILocaleUtil::QueryAltScriptInfo";
const char* const kAltScriptQuery =
    "SELECT TypeUserLocale.enum AS locale, TypeUserLocale.alternatescript AS altscript FROM TypeUserLocale";

// The whole text as a C number of any base; false when part is left over.
bool wholeNumber(const std::string& text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 0);
    return end && *end == '\0';
}
}  // namespace

// The two default reads differ in their table, their names and what a valid row updates.
struct CTILocaleUtil::DefaultSource {
    const char* qualifiedName;
    const char* table;
    const char* label;
    bool toSettingsStore;
};

CTILocaleUtil::CTILocaleUtil(SdlProcessBase* process)
{
    CtiTrace.mProcessId = SdlProcessId(kCacheProcessName);
    CtiTrace.mProcessPtr = process;
}

bool CTILocaleUtil::InitialiazeLocaleUtil()
{
    traceText(CtiTrace, Level::Error, "CTILocaleUtil::InitialiazeLocaleUtil");
    unsigned value = 0;
    QueryEPDefaultUserLocaleForProcConfig(value);
    if (QueryEPDefaultUserLocaleForProcConfigDefaults(value)) mEPProcessConfigDefaultUserLocale = value;
    QueryAltScriptInfo();
    traceLine(CtiTrace, Level::Error,
              [&](CtiLogStream& t) { t << "CTILocaleUtil::InitialiazeLocaleUtil" << " EPUserLocale=" << value; });
    return true;
}

bool CTILocaleUtil::QueryEPDefaultUserLocaleForProcConfig(unsigned& value)
{
    static const DefaultSource source{"CTILocaleUtil::QueryEPDefaultUserLocaleForProcConfig", "ProcessConfig",
                                      " ProcessConfig::EPUserLocale=", true};
    return queryDefault(source, value);
}

bool CTILocaleUtil::QueryEPDefaultUserLocaleForProcConfigDefaults(unsigned& value)
{
    static const DefaultSource source{"CTILocaleUtil::QueryEPDefaultUserLocaleForProcConfigDefaults",
                                      "ProcessConfigDefaults", " ProcessConfigDef::EPUserLocale=", false};
    return queryDefault(source, value);
}

bool CTILocaleUtil::queryDefault(const DefaultSource& source, unsigned& value)
{
    traceText(CtiTrace, Level::Error, source.qualifiedName);
    value = 0;
    bool result = false;
    const std::string sql = std::string("SELECT * FROM ") + source.table + " WHERE" + " (ParamName = '" + kParamName +
                            "') ";
    const FailureTexts failure{std::string(source.qualifiedName) + " - ERROR SQLException - ",
                               std::string(source.qualifiedName) + " - Unknown Exception"};
    runFillQuery(CtiTrace, source.qualifiedName, sql, QueryTrace::Standard, failure,
                 [&](const odbc::ResultSet& row) {
        const std::string name = row.getString("ParamName");
        const std::string text = row.getString("ParamValue");
        if (name != kParamName) return true;
        long number = 0;
        if (!wholeNumber(text, number)) {
            traceLine(CtiTrace, Level::Error, [&](CtiLogStream& t) {
                t << kReadName << " ERROR" << " Illegal Integer value. Name=" << name << " Val=" << text;
            });
            result = false;
            return false;
        }
        value = static_cast<unsigned>(number);
        if (source.toSettingsStore) MmmanService::setEPProcessConfigUserLocale(value);
        traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) { t << kReadName << source.label << value; });
        result = true;
        return true;
    });
    return result;
}

bool CTILocaleUtil::QueryAltScriptInfo()
{
    traceText(CtiTrace, Level::Error, kAltScriptName);
    const bool result = runFillQuery(CtiTrace, kAltScriptName, kAltScriptQuery, QueryTrace::Standard,
                                     failureTexts(kAltScriptName), everyRow([&](const odbc::ResultSet& row) {
        mLocaleAltScriptMap[row.getInt("locale")] = row.getString("altscript");
    }));
    traceLine(CtiTrace, Level::Error, [&](CtiLogStream& t) { t << kAltScriptName << " returned " << flag(result); });
    return result;
}

unsigned CTILocaleUtil::GetEPUserLocale() const
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::GetEPUserLocale");
    const unsigned configured = MmmanService::getEPProcessConfigUserLocale();
    const unsigned result = configured != 0 ? configured : mEPProcessConfigDefaultUserLocale;
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << "DbAccess::GetEPUserLocale" << " EPUserLocale=" << result; });
    return result;
}

DBLTypeUserLocale CTILocaleUtil::GetUserLocale(DBLTypeUserLocale locale, DBLTypeUserLocale fallback) const
{
    const DBLTypeUserLocale result =
        locale != 0 ? locale : fallback != 0 ? fallback : static_cast<DBLTypeUserLocale>(GetEPUserLocale());
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTILocaleUtil::GetUserLocale" << " UserLocale=" << static_cast<int>(result);
    });
    return result;
}

std::string CTILocaleUtil::GetAltScriptFromLocale(DBLTypeUserLocale locale) const
{
    std::string script;
    const bool found = mLocaleAltScriptMap.findValue(locale, script);
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTILocaleUtil::GetAltScriptFromLocale" << (found ? " FOUND Locale=" : " NOT FOUND Locale=")
          << static_cast<int>(locale) << " AltScript=" << script;
    });
    return script;
}

std::string CTILocaleUtil::GetAltScript(CTIDeviceSupportsFeature features, DBLTypeUserLocale locale) const
{
    return supportsFeature(features, AltScript) ? GetAltScriptFromLocale(locale) : std::string();
}
