// The service parameters: defaults and configured values read from the
// configuration database into the settings store and the SDL runtime.

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "db/dBProcs.h"

namespace {

constexpr int kCtiServiceId = 4;
constexpr int kCallControlServiceId = 0;
constexpr const char* kAllNodesKey = "00000000-1111-0000-0000-000000000000";
constexpr int kParamBoolean = 0, kParamInteger = 2, kParamString = 3;
constexpr int kIpAddrModeBoth = 2;
constexpr unsigned kBytesPerMB = 1048576;
constexpr uint32_t kMinTraceFileBytes = 409600;
constexpr int kDefaultRouterLatencySecs = 20;

// Defaults of other services that this service uses too.
const char* const kSharedDefaults[] = {"DefaultUserLocale", "EnableIPV6", "AutoCallPickupEnabled",
                                       "CertificateValidityCheckFrequency", "CertificateValidityCheck", "ClusterID"};

// Configured values read with this service's rows whatever their service and node.
const char* const kClusterParams =
    "'DefaultUserLocale', 'ClusterSecurityMode', 'BibEnable', 'CfaCssActivationPolicy', 'EnableIPV6', "
    "'EnableTraceCompression', 'AutoCallPickupEnabled', 'TLSHandshakeTimer', 'TLSCipherPreference', "
    "'CertificateValidityCheckFrequency', 'CertificateValidityCheck', 'EnableClusterwideCallPark', 'ClusterID'";

// strtol of the whole text (decimal, 0x hexadecimal, leading-0 octal);
// false when characters are left over, with the leading number in value.
bool wholeNumber(const std::string& text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 0);
    return end && *end == '\0';
}

bool startsWithOrSecond(const std::string& text, char c) { return (!text.empty() && text[0] == c) || (text.size() > 1 && text[1] == c); }

struct IntParam {
    const char* name;
    int preset;
    void (*store)(int value);
};

#define PLEXOR_STORE(setter) [](int v) { MmmanService::setter(static_cast<unsigned>(v)); }
#define PLEXOR_STORE_FLAG(setter) [](int v) { MmmanService::setter(v != 0); }

// In the order they are read; each value goes to its store even when its
// text was illegal (the leading number).
const IntParam kCtiSpecific[] = {
    {"ApplicationHeartbeatMinInterval", 0, PLEXOR_STORE(setCtiApplicationHeartBeatMinInterval)},
    {"ApplicationHeartbeatMaxInterval", 0, PLEXOR_STORE(setCtiApplicationHeartBeatMaxInterval)},
    {"MaxCTIConnections", 0, PLEXOR_STORE(setMaxCTIConnections)},
    {"CTIRequestTimeout", 0, PLEXOR_STORE(setCTIRequestTimeout)},
    {"CTILoginRequestTimeout", 0, PLEXOR_STORE(setCTILoginRequestTimeout)},
    {"MaxSimultaneousCTILogins", 0, PLEXOR_STORE(setCTIMaxSimultaneousLogins)},
    {"CTIDatabaseQueriesPerIteration", 0, PLEXOR_STORE(setCTIDatabaseQueriesPerIteration)},
    {"CTIDatabaseQueryInterval", 0, PLEXOR_STORE(setCTIDatabaseQueryInterval)},
    {"CTIDevicesToRehomePerIteration", 0, PLEXOR_STORE(setCTIDevicesToRehomePerIteration)},
    {"CTIDeviceRehomingInterval", 0, PLEXOR_STORE(setCTIDeviceRehomingInterval)},
    {"CTIDbDnQueryInterval", 0, PLEXOR_STORE(setCTIDbDnQueryInterval)},
    {"CTIRegUnRegEventsPerIteration", 0, PLEXOR_STORE(setCTIRegUnRegEventsPerIteration)},
    {"CTISendRegUnRegInterval", 0, PLEXOR_STORE(setCTISendRegUnRegInterval)},
    {"MaxDevicesPerNode", 0, PLEXOR_STORE(setCTIMaxDevicesPerNode)},
    {"MaxDevicesPerProvider", 0, PLEXOR_STORE(setCTIMaxDevicesPerProvider)},
    {"CTIConnectionUnsentLimitKB", 8192, PLEXOR_STORE(setCTIConnectionUnsentLimitKB)},
    {"CTIListenBacklog", 0, PLEXOR_STORE(setCTIListenBacklog)},
};

const IntParam kCtiSecurity[] = {
    {"AllowNonSecureCTIConnections", 1, PLEXOR_STORE_FLAG(setAllowNonSecureCTIConnections)},
    {"ClusterSecurityMode", 1, PLEXOR_STORE(setClusterSecurityMode)},
    {"CfaCssActivationPolicy", 1, PLEXOR_STORE(setCfaCssActivationPolicy)},
    {"CTIInstanceIdRetryCounterCleanupDelay", 0, PLEXOR_STORE(setInstanceIdRetryCounterCleanupDelay)},
    {"CTIInstanceIdRetryCount", 0, PLEXOR_STORE(setInstanceIdRetryCount)},
    {"CtiDeviceOpenRetryDelay", 0, PLEXOR_STORE(setCTIDeviceOpenRetryDelay)},
    {"CtiDeviceOpenRetryCount", 0, PLEXOR_STORE(setCTIDeviceOpenRetryCount)},
    {"HuntCallClearDelayTimer", 200, PLEXOR_STORE(setHuntCallClearDelayTimer)},
    {"MaxSSOTokenSize", 16384, PLEXOR_STORE(setCtiSSOTokenSize)},
    {"EnableClusterwideCallPark", 0, PLEXOR_STORE_FLAG(setGlobalCallPark)},
};

const IntParam kCtiAddressing[] = {
    {"RequirePublicKeyEncryption", 0, PLEXOR_STORE_FLAG(setRequirePublicKeyEncryption)},
    {"DefaultIPAddrMode", 0,
     [](int v) { MmmanService::setDefaultIPAddrMode(v != 0 ? kIpAddrModeBoth : 0); }},
};

const IntParam kEndpoint[] = {
    {"BibEnable", 0, PLEXOR_STORE_FLAG(setEPBIBEnabled)},
    {"CertificateValidityCheckFrequency", 24, PLEXOR_STORE(setCTIConnectionExpiryCheckTimeout)},
    {"CertificateValidityCheck", 0, PLEXOR_STORE_FLAG(setCTIConnectionExpiryCheckStatus)},
    {"EnableIPV6", 0, PLEXOR_STORE_FLAG(setEnableIpv6)},
    {"AutoCallPickupEnabled", 0, PLEXOR_STORE_FLAG(setAutoCallPickupEnabled)},
    {"TLSHandshakeTimer", 60, PLEXOR_STORE(setTLSHandshakeTimer)},
    {"TLSCipherPreference", 1, PLEXOR_STORE(setTLSCipherPreference)},
};

#undef PLEXOR_STORE
#undef PLEXOR_STORE_FLAG

// Which of several rows carrying one name counts: this node's over the
// all-nodes row over other nodes', and this service's over another's.
int rowRank(const std::string& node, int service, const std::string& ownNode)
{
    int place = node == ownNode ? 2 : node == kAllNodesKey ? 1 : 0;
    return place * 2 + (service == kCtiServiceId ? 1 : 0);
}

// Each parameter of a table into its store: the configured value, else the
// default, else the table's preset.
template <size_t N>
void readInto(dBProcs& procs, dBProcs::ServiceParamMap& map, const IntParam (&table)[N])
{
    for (const IntParam& p : table) {
        int v = p.preset;
        procs.GetCTIServiceParameter(p.name, map, &v);
        p.store(v);
    }
}

}  // namespace

bool dBProcs::ReadProcessConfigDefaults()
{
    static const char* const kName = "dBProcs::ReadProcessConfigDefaults";
    return runProcedure(kName, [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto stmt = c.prepareStatement(
            "SELECT ParamName, ParamValue, tkParam FROM ProcessConfigDefaults "
            "WHERE tkService = ? OR ParamName IN (?, ?, ?, ?, ?, ?)");
        stmt->setInt(1, kCtiServiceId);
        int index = 2;
        for (const char* name : kSharedDefaults) stmt->setString(index++, name);
        traceQuery(kName, *stmt);
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        while (rs->next()) {
            const std::string name = rs->getString("ParamName");
            const std::string value = rs->getString("ParamValue");
            const int type = rs->getInt("tkParam");
            traceLine(false, [&](CtiLogStream& t) { t << kName << " Name=" << name << " Val=" << value; });
            const char* problem = nullptr;
            long number = 0;
            if (type == kParamBoolean) {
                if (startsWithOrSecond(value, 'T') || startsWithOrSecond(value, 'F')) {
                    const bool on = startsWithOrSecond(value, 'T');
                    mIntProcConfig[name] = on ? 1 : 0;
                    traceLine(false, [&](CtiLogStream& t) { t << kName << (on ? " GOODT" : " GOODF"); });
                } else {
                    problem = " Illegal Boolean value. Name=";
                }
            } else if (type == kParamInteger) {
                if (wholeNumber(value, number))
                    mIntProcConfig[name] = static_cast<int32_t>(number);
                else
                    problem = " Illegal Integer value. Name=";
            } else if (type == kParamString) {
                mStringProcConfig[name] = value;
            } else {
                problem = " Unexpected param type. Name=";
            }
            if (problem) {
                traceLine(true, [&](CtiLogStream& t) { t << kName << " ERROR" << problem << name << " Val=" << value; });
                return false;
            }
            traceLine(false, [&](CtiLogStream& t) { t << kName << " ParamName=" << name << " ParamValue=" << value; });
        }
        return true;
    });
}

bool dBProcs::ReadProcessConfig(ServiceParamMap& map)
{
    static const char* const kName = "dBProcs::ReadProcessConfig";
    return runProcedure(kName, [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rs = queryRows(c, kName,
                                          std::string("SELECT fkProcessNode, tkService, ParamName, ParamValue "
                                                      "FROM ProcessConfig WHERE (tkService = ? AND "
                                                      "(fkProcessNode = ? OR fkProcessNode = ?)) OR ParamName IN (") +
                                              kClusterParams + ")",
                                          {kCtiServiceId, mHostPkid, kAllNodesKey});
        map.clear();
        std::unordered_map<std::string, int> ranks;
        while (rs->next()) {
            const std::string name = rs->getString("ParamName");
            const std::string value = rs->getString("ParamValue");
            traceLine(false, [&](CtiLogStream& t) { t << kName << " ParamName=" << name << " ParamValue=" << value; });
            const int rank = rowRank(rs->getString("fkProcessNode"), rs->getInt("tkService"), mHostPkid);
            auto held = ranks.find(name);
            if (held != ranks.end() && held->second > rank) continue;
            ranks[name] = rank;
            map[name] = value;
        }
        return true;
    });
}

bool dBProcs::setPluginConfigDefault()
{
    auto found = mStringProcConfig.find("PluginLocationURL");
    if (found == mStringProcConfig.end()) {
        traceLine(true, [](CtiLogStream& t) {
            t << "dBProcs::setPluginConfigDefault " << "ERROR Name=" << "PluginLocationURL" << " NOT FOUND";
        });
        return false;
    }
    if (found->second.empty()) found->second = "http://" + mHostname + "/plugins/";
    return true;
}

bool dBProcs::ReadDVNSdlListeningPort()
{
    static const char* const kName = "dBProcs::ReadDVNSdlListeningPort";
    return runProcedure(kName, [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rs = queryRows(c, kName, "SELECT ParamValue FROM ProcessConfig WHERE tkService = ? AND "
                                       "ParamName = 'SdlListeningPort'", {kCallControlServiceId});
        if (!rs->next()) return false;
        mDVNSDLListeningPort = static_cast<uint32_t>(std::strtoul(rs->getString("ParamValue").c_str(), nullptr, 10));
        traceLine(false, [&](CtiLogStream& t) {
            t << "dBProcs::ReadDVNSdlListeningPort " << "SdlListeningPort=" << mDVNSDLListeningPort;
        });
        return true;
    });
}

bool dBProcs::GetCTIServiceParameter(const std::string& name, ServiceParamMap& map, int* value)
{
    static const char* const kName = "dBProcs::GetCTIServiceParameter";
    auto configured = map.find(name);
    if (configured != map.end()) {
        const std::string& text = configured->second;
        long number = 0;
        bool whole = true;
        if (!text.empty() && (text[0] == 'T' || text[0] == 'F'))
            number = text[0] == 'T' ? 1 : 0;
        else
            whole = wholeNumber(text, number);
        *value = static_cast<int>(number);
        if (!whole) {
            traceLine(true, [&](CtiLogStream& t) {
                t << kName << " ERROR" << " Illegal Integer value. Name=" << name << " Val=" << text;
            });
            return false;
        }
        traceLine(false, [&](CtiLogStream& t) {
            t << kName << " found in ServiceParamMap Name=" << name << " Int Value=" << *value;
        });
        return true;
    }
    auto preset = mIntProcConfig.find(name);
    if (preset != mIntProcConfig.end()) {
        *value = preset->second;
        traceLine(false, [&](CtiLogStream& t) {
            t << kName << " found in IntProcConfigDefaults Name=" << name << " Int Value=" << *value;
        });
        return true;
    }
    traceLine(true, [&](CtiLogStream& t) { t << kName << " ERROR Name=" << name << " NOT FOUND"; });
    return false;
}

bool dBProcs::GetCTIServiceParameter(const std::string& name, ServiceParamMap& map, std::string& value)
{
    static const char* const kName = "dBProcs::GetCTIServiceParameter";
    value.clear();
    struct Source {
        const CtiHashMap<std::string, std::string>& map;
        const char* label;
    } sources[] = {{map, " found in ServiceParamMap Name="}, {mStringProcConfig, " found in mStringProcConfig"
                                                                                 "Defaults Name="}};
    for (const Source& s : sources) {
        auto found = s.map.find(name);
        if (found == s.map.end()) continue;
        value = found->second;
        traceLine(false, [&](CtiLogStream& t) { t << kName << s.label << name << " Str Value=" << value; });
        return true;
    }
    traceLine(true, [&](CtiLogStream& t) { t << kName << " ERROR Name=" << name << " NOT FOUND"; });
    return false;
}

bool dBProcs::setSdlListeningPorts(ServiceParamMap& map)
{
    static const char* const kName = "dBProcs::SetSdlListeningPortServiceParams";
    int port = 0;
    const bool read = GetCTIServiceParameter("SdlListeningPort", map, &port);
    mCTISDLListeningPort = static_cast<uint32_t>(port);
    if (!read || port == 0) {
        traceLine(true, [&](CtiLogStream& t) {
            t << kName << " " << " reading Plexor SdlListeningPort=" << port << " FAILED";
        });
        return false;
    }
    if (!ReadDVNSdlListeningPort()) {
        traceLine(true, [&](CtiLogStream& t) { t << kName << " reading Dorvane SdlListeningPort FAILED"; });
        return false;
    }
    if (mDVNSDLListeningPort == 0) {
        traceLine(true, [&](CtiLogStream& t) { t << kName << " - " << " ERROR Dorvane or Plexor port is 0"; });
        return false;
    }
    return true;
}

bool dBProcs::setDscpAndSdlParams(ServiceParamMap& map)
{
    int value = 0;
    GetCTIServiceParameter("DSCPForCTI2Apps", map, &value);
    MmmanService::setDSCPForCTI2Apps(static_cast<unsigned>(value));
    value = 0;
    const bool iccp = GetCTIServiceParameter("DSCPForICCP", map, &value);
    MmmanService::setDSCPForICCP(static_cast<unsigned>(value));
    if (!iccp) {
        traceLine(true, [](CtiLogStream& t) { t << "dBProcs::ReadCTIServiceParameters " << " SetCtiDSCPServiceParams FAILED"; });
        return false;
    }
    value = 0;
    GetCTIServiceParameter("SdlMaxUnHandledExceptions", map, &value);
    MmmanService::setSdlMaxUnHandledExceptions(static_cast<unsigned>(value));
    // The limit has a parameter of its own; without one the watchdog keeps
    // its 20 seconds and nothing fails.
    value = kDefaultRouterLatencySecs;
    GetCTIServiceParameter("RouterLatencyLimit", map, &value);
    MmmanService::setSdlMaxRouterLatencySecs(static_cast<unsigned>(value));
    return true;
}

bool dBProcs::ReadCTIServiceParameters()
{
    static const char* const kName = "dBProcs::ReadCTIServiceParameters";
    auto failed = [&](const char* step) {
        traceLine(true, [&](CtiLogStream& t) { t << kName << " " << step; });
        return false;
    };
    return runProcedure(kName, [&] {
        if (!ReadProcessConfigDefaults()) return failed(" ReadProcessConfigDefaults FAILED");
        ServiceParamMap map;
        map.reserve(10);
        if (!ReadProcessConfig(map)) return failed(" ReadProcessConfig FAILED");
        if (!setPluginConfigDefault()) return failed(" setPluginConfigDefault FAILED");
        if (!setSdlListeningPorts(map)) return failed(" SetSdlListeningPortServiceParams FAILED");
        if (!setDscpAndSdlParams(map)) return false;
        if (!SetCtiTraceServiceParams(map)) return failed(" SetCtiTraceServiceParams FAILED");
        if (!SetCtiSpecificServiceParams(map)) return failed(" SetCtiSpecificServiceParams FAILED");
        if (!SetEPSpecificServiceParams(map)) {
            traceLine(true, [](CtiLogStream& t) {
                t << "dBProcs::SetEPSpecificServiceParams " << " SetEPSpecificServiceParams FAILED";
            });
            return false;
        }
        return true;
    });
}

bool dBProcs::SetCtiTraceServiceParams(ServiceParamMap& map)
{
    auto read = [&](const char* name) {
        int v = 0;
        GetCTIServiceParameter(name, map, &v);
        return v;
    };
    SdlTraceParams p;
    p.appTraceToSdlLog = read("SdlLogAppTraceToSdlLogFlag");
    p.traceFlag = read("SdlTraceFlag");
    p.typeFlags = static_cast<uint32_t>(read("SdlTraceTypeFlags"));
    p.dataFlags = static_cast<uint32_t>(read("SdlTraceDataFlags"));
    p.dataSize = read("SdlTraceDataSize");
    p.totalNumFiles = std::max(read("SdlTraceTotalNumFiles"), 1);
    const uint64_t bytes = static_cast<uint64_t>(std::max(read("SdlTraceMaxFileSize"), 0)) * kBytesPerMB;
    p.maxFileBytes = static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(bytes, kMinTraceFileBytes), UINT32_MAX));
    p.xmlTraceFlag = read("SdlXmlTraceFlag");
    p.traceCompression = read("EnableTraceCompression");
    p.progLogFiles = read("CTIProgLogsNumFiles");
    mSdlTraceParams = p;
    startup().applySdlTrace(p, !mProgLogCreated);
    mProgLogCreated = true;
    return true;
}

bool dBProcs::SetCtiSpecificServiceParams(ServiceParamMap& map)
{
    readInto(*this, map, kCtiSpecific);
    if (MmmanService::getCtiApplicationHeartBeatMaxInterval() < MmmanService::getCtiApplicationHeartBeatMinInterval())
        MmmanService::setCtiApplicationHeartBeatMaxInterval(MmmanService::getCtiApplicationHeartBeatMinInterval());
    std::string text;
    GetCTIServiceParameter("PluginLocationURL", map, text);
    setPluginLocation(text);
    readInto(*this, map, kCtiSecurity);
    GetCTIServiceParameter("ClusterID", map, text);
    MmmanService::setClusterId(text.c_str());
    readInto(*this, map, kCtiAddressing);
    return true;
}

bool dBProcs::SetEPSpecificServiceParams(ServiceParamMap& map)
{
    int locale = static_cast<int>(mEPDefaultUserLocale);
    GetCTIServiceParameter("DefaultUserLocale", map, &locale);
    mEPDefaultUserLocale = static_cast<uint32_t>(locale);
    readInto(*this, map, kEndpoint);
    std::string cluster;
    const bool found = GetCTIServiceParameter("ClusterID", map, cluster);
    MmmanService::setClusterId(cluster.c_str());
    MmmanService::setIsUnRestrictedDVNY(false);
    return found;
}
