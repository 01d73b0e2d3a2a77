// Service parameters, trace settings and alarm settings changed while the
// server runs: the settings store takes the new values at once, the
// processes that act on them are told, and the settings are read anew.

#include <array>
#include <cerrno>
#include <cstdlib>

#include "db/MmmanService.h"
#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "signals/SignalsChangeNotifyPools.h"

namespace {

const char* const kProcessConfig = "CTIDbChangeNotify::ProcessDbChangeForProcessConfig";
const char* const kManager = "Plexor";
constexpr int32_t kCtiService = 4;

const std::array<const char*, 10> kCtiParameters = {
    "DefaultUserLocale",        "BibEnable",          "ClusterSecurityMode",  "CfaCssActivationPolicy",
    "EnableIPV6",               "EnableTraceCompression", "AutoCallPickupEnabled", "TLSHandshakeTimer",
    "CertificateValidityCheck", "CertificateValidityCheckFrequency"};

// T... is 1, F... is 0, otherwise a C integer literal of any base; false
// when the text is not one to its end. Empty text is 0.
bool parameterValue(const std::string& text, int32_t& value)
{
    value = 0;
    if (text.empty())
        return true;
    if (text[0] == 'T' || text[0] == 'F') {
        value = text[0] == 'T' ? 1 : 0;
        return true;
    }
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 0);
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    value = static_cast<int32_t>(v);
    return end == text.c_str() + text.size() && end != text.c_str();
}

} // namespace

bool CTIDbChangeNotify::isCtiParameter(const std::string& name)
{
    error("CTIDbChangeNotify::isCtiParameter", " DEBUG: looking the name up in the handled parameters");
    for (const char* p : kCtiParameters)
        if (name == p)
            return true;
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForProcessConfig(CDBString& change)
{
    detailed(kProcessConfig, " Db Changed ");
    const std::string action = change.getValue("action");
    const std::string service = change.getValue("tkservice");
    const std::string name = change.getValue("paramname");
    if (leadingDecimal(service) != kCtiService && !isCtiParameter(name)) {
        error("CTIDbChangeNotify::ProcessDbChangeForProcessConfig ", " Plexor need not process the change in DB ");
        return true;
    }
    if (action == "I" || action == "U") {
        const std::string text = change.getNewValue("paramvalue");
        int32_t v = 0;
        if (!parameterValue(text, v)) {
            error("CTIDbChangeNotify::ProcessDbChangeForProcessConfig ERROR", " Illegal Integer value. Name=", name,
                  " Val=", text);
            return false;
        }
        if (name == "DefaultUserLocale") {
            MmmanService::setEPProcessConfigUserLocale(static_cast<unsigned>(v));
        } else if (name == "BibEnable") {
            MmmanService::setEPBIBEnabled(v != 0);
        } else if (name == "AutoCallPickupEnabled") {
            MmmanService::setAutoCallPickupEnabled(v != 0);
            CtiDbChangeAutoPickupEnabledChangedNotify notice;
            notice.mAutoCallPickupEnabled = v != 0;
            send(notice, kManager);
        } else if (name == "CertificateValidityCheckFrequency") {
            MmmanService::setCTIConnectionExpiryCheckTimeout(static_cast<unsigned>(v));
            send(CertificateValidityCheckChangeNotify(), kManager);
        } else if (name == "CertificateValidityCheck") {
            MmmanService::setCTIConnectionExpiryCheckStatus(v != 0);
            send(CertificateValidityCheckChangeNotify(), kManager);
        } else if (name == "DefaultIPAddrMode") {
            MmmanService::setDefaultIPAddrMode(v != 0 ? 2u : 0u);
        }
    } else if (action == "D") {
        if (name == "DefaultUserLocale")
            MmmanService::setEPProcessConfigUserLocale(0);
    } else {
        error(kProcessConfig, " Unknown Change Action ", action);
    }
    mDb.ReadTraceConfigReq(CDBString(change));
    return true;
}

bool CTIDbChangeNotify::ProcessDbChangeForProcessNodeService(CDBString& change)
{
    if (leadingDecimal(change.getOldValue("tkservice")) == kCtiService) {
        mDb.ReadSDITraceConfig();
        detailed("CTIDbChangeNotify::ProcessDbChangeForProcessNodeService", " Db Changed ");
    }
    return true;
}

bool CTIDbChangeNotify::ProcessDbChangeForAlarmConfig(CDBString& change)
{
    detailed("CTIDbChangeNotify::ProcessDbChangeForAlarmConfig", " Db Changed ");
    mDb.ReadAlarmConfig(CDBString(change));
    return true;
}
