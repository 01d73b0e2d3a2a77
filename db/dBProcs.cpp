#include "db/dBProcs.h"

#include <sys/time.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "AlarmInterface/CDatabaseConfigData.h"
#include "AlarmInterface/DataCollectorAlarmMonitor.h"
#include "AlarmInterface/EventLogAlarmMonitor.h"
#include "AlarmInterface/SDIAlarmMonitor.h"
#include "AlarmInterface/SDLAlarmMonitor.h"
#include "AlarmInterface/SysLogAlarmMonitor.h"
#include "AlarmInterface/TrapsAlarmMonitor.h"
#include "db/DbSettings.h"
#include "platform/dbl/PreparedStatement.h"
#include "SDITrace/SDIControl.h"
#include "SDITrace/SDIDBConfigData.h"
#include "SDITrace/SDIGOFSingleton.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlTraceLine.h"

AlarmInterface* pPlexorAlarmInstance = nullptr;
AlarmInterface* pGenericAlarmInstance = nullptr;

namespace {
const char* const kAppName = "Orvex Plexor";

// The process-wide alarm objects live as long as the process.
CDatabaseConfigData* gAlarmConfig = nullptr;
AlarmMonitorBase* gMonitors[6] = {};
// The data collector's place among the sinks below.
constexpr int kCollectorMonitor = 4;
}  // namespace

dBProcs::dBProcs()
{
    mStringProcConfig.reserve(10);
    mIntProcConfig.reserve(10);
}

void dBProcs::InitTrace(SdlProcessBase* process)
{
    CtiTrace.mProcessId = process ? process->processId() : SdlProcessId();
    CtiTrace.mProcessPtr = process;
}

void dBProcs::traceQuery(const char* qualifiedName, const std::string& statementText)
{
    traceLine(false, [&](CtiLogStream& t) { t << qualifiedName << " - SQL Query \x96 " << statementText; });
}

void dBProcs::traceQuery(const char* qualifiedName, const odbc::PreparedStatement& statement)
{
    traceQuery(qualifiedName, statement.traceText());
}

void dBProcs::traceFailure(const char* qualifiedName, const char* what)
{
    traceLine(true, [&](CtiLogStream& t) {
        if (what)
            t << qualifiedName << " - ERROR SQLException - " << std::string(what);
        else
            t << qualifiedName << " - Unknown Exception";
    });
}

bool dBProcs::InitializeServiceabilityPI()
{
    SDIBase* sdi = SDIGOFSingleton<SDIBase>::instance();
    DbCounters& counters = DbCounters::instance();
    bool ok = counters.statsInit(&mPITrace, "Plexor", false) == 0;
    if (sdi)
        sdi->trace(0xFFFFFFFF, ok ? "Plexor Performance Infrastructure initialization successful."
                                  : "ERROR: Plexor Performance Infrastructure initialization FAILED.");
    bool created = counters.statsUpdate(0, 0, DbCounters::CREATE_INSTANCE, "Plexor", 0) == 0;
    if (sdi)
        sdi->trace(0xFFFFFFFF, created ? "Plexor Performance Infrastructure instance created successfully."
                                       : "ERROR: Unable to create Plexor Performance Infrastructure instance.");
    return created;
}

void dBProcs::close()
{
    delete mSDIControl;
    mSDIControl = nullptr;
    delete mSDIConfig;
    mSDIConfig = nullptr;
    if (mSdlInited && sdlRuntime().systemLog()) {
        unsigned long sub = 0;
        if (SdlTraceLine* header = sdlRuntime().systemLog()->formatFileHeader(false))
            sdlRuntime().systemLog()->enqueueTraceLine(header, 0, sub);
    }
    CtiTrace.mSdiTraceDetailed = true;
    CtiTrace << "dbProcs::close - success";
    WriteTraceToFile(CtiTrace);
}

bool dBProcs::getDefaultEntry(long model, DefaultEntry& entry) const
{
    for (int32_t i = 0; i < mDefaultCount && i < kMaxDefaults; ++i) {
        if (mDefaults[i].type == model) {
            entry = mDefaults[i];
            return true;
        }
    }
    return false;
}

void dBProcs::setPluginLocation(const std::string& location)
{
    if (location.empty()) return;
    std::string l = location;
    if (l.back() != '/') l += '/';
    DbSettings::instance().setPluginLocation(l);
}

void dBProcs::ReadAlarmConfig(const CDBString& changeRecord) { AlarmInterface::reRead(changeRecord); }

bool dBProcs::getBridgeInfo(const CCtiApiString_CaseInSensitive<128u>&, unsigned long&, DeviceType&)
{
    return false;
}

void ReleaseStatusTables()
{
    // Its destructor unregisters it under the interface's lock, so no alarm
    // reaches it while it goes.
    delete gMonitors[kCollectorMonitor];
    gMonitors[kCollectorMonitor] = nullptr;
}

std::string InitializeAlarms()
{
    gAlarmConfig = new CDatabaseConfigData(kAppName, nullptr, true);
    if (AlarmInterface::init(kAppName, gAlarmConfig) != 0) return "AlarmInterface::init failed in Plexor Init";

    SDLAlarmMonitor* sdl = new SDLAlarmMonitor(kAppName);
    SDIAlarmMonitor* sdi = new SDIAlarmMonitor(kAppName);
    EventLogAlarmMonitor* eventLog = new EventLogAlarmMonitor(kAppName, false);
    SysLogAlarmMonitor* sysLog = new SysLogAlarmMonitor(kAppName, nullptr);
    CtiDataCollectorAlarmMonitor* collector = new CtiDataCollectorAlarmMonitor(kAppName, DbStatusTables::factory());
    TrapsAlarmMonitor* traps = new TrapsAlarmMonitor(kAppName, 0);
    AlarmMonitorBase* all[6] = {sdl, sdi, eventLog, sysLog, collector, traps};
    std::memcpy(gMonitors, all, sizeof all);

    struct Registration {
        AlarmMonitorBase* monitor;
        const char* name;
        const char* failure;
    } registrations[] = {
        {collector, "Data Collector", "Data Collector Monitor Registration failed"},
        {sdl, "SDL", "SDL Monitor Registration failed"},
        {sdi, "SDI", "SDI Monitor Registration  failed"},
        {eventLog, "Event Log", "Event Log Monitor Registration  failed"},
        {sysLog, "Sys Log", "Sys Log Monitor Registration  failed"},
        {traps, "SNMP Traps", "Traps Monitor Registration  failed"},
    };
    for (const Registration& r : registrations)
        if (AlarmInterface::registerMonitor(r.monitor, r.name) != 0) return r.failure;

    if (AlarmInterface::bind("PlexorAlarmCatalog") != 0) return "PlexorAlarmCatalog Bind failed";
    if (AlarmInterface::bind("GenericAlarmCatalog") != 0) return "GenericAlarmCatalog Bind failed";
    pPlexorAlarmInstance = new AlarmInterface("PlexorAlarmCatalog");
    pGenericAlarmInstance = new AlarmInterface("GenericAlarmCatalog");
    return std::string();
}

void MapDbErrorCodeToCtiError(const std::string& text, uint32_t& result)
{
    static const struct {
        const char* text;
        uint32_t result;
    } exact[] = {
        {"10109", CTIERR_REMOTE_DESTINATION_INVALID}, {"10103", CTIERR_REMOTE_DESTINATION_DUPLICATE},
        {"10099", CTIERR_REMOTE_DESTINATION_NOT_FOUND}, {"10107", CTIERR_REMOTE_DESTINATION_LIMIT},
        {"38413", CTIERR_REMOTE_DESTINATION_ILLEGAL},
    };
    static const char* const permission[] = {
        "Attempt to connect to database server", "No DELETE permission for remotedestination",
        "The Insert privilege is required for this operation", "No UPDATE permission for remotedestination"};
    for (const auto& e : exact) {
        if (text == e.text) {
            result = e.result;
            return;
        }
    }
    for (const char* p : permission) {
        if (text.find(p) != std::string::npos) {
            result = CTIERR_DB_NO_PERMISSION;
            return;
        }
    }
    result = CTIERR_UNSPECIFIED;
}

std::string dbErrorTail(const std::string& text)
{
    size_t at = text.rfind(']');
    return at == std::string::npos ? text : text.substr(at + 1);
}

CtiDeviceProtocolType convertDbDeviceProtocolToCti(uint32_t protocol)
{
    switch (protocol) {
    case DEVICE_PROTOCOL_STATION:
        return CtiDeviceProtocolType_STATION;
    case DEVICE_PROTOCOL_SIP:
        return CtiDeviceProtocolType_SIP;
    case DEVICE_PROTOCOL_CTI_REMOTE_DEVICE:
        return CtiDeviceProtocolType_CTI_REMOTE_DEVICE;
    default:
        return CtiDeviceProtocolType_None;
    }
}

bool getBibEnabledFlag(unsigned value)
{
    if (value == 2) return DbSettings::instance().getEPBIBEnabled();
    return value == 1;
}

_DBLTypeDNDOption_ GetDNDOption(_DBLTypeDNDOption_ deviceOption, _DBLTypeDNDOption_ commonOption)
{
    return deviceOption == DND_OPTION_COMMON_PROFILE ? commonOption : deviceOption;
}

_DBLTypeIPAddressingMode_ GetFinalIpAddrMode(CCtiApiString_CaseSensitive<40u> commonConfigPkid,
                                              _DBLTypeIPAddressingMode_ configured)
{
    if (DbSettings::instance().getEnableIpv6() && commonConfigPkid.length() != 0) return configured;
    return IPADDRESSINGMODE_IPV4_ONLY;
}

void smartstrcpy(char* destination, const char* source, int length)
{
    if (!destination) return;
    if (!source) {
        destination[0] = '\0';
        return;
    }
    if (length <= 0) {
        std::strcpy(destination, source);
        return;
    }
    std::strncpy(destination, source, static_cast<size_t>(length));
}

std::string GetCurrentTimeIncMS()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    tm local;
    localtime_r(&tv.tv_sec, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%ld", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long>(tv.tv_usec / 1000));
    return text;
}
