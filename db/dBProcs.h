#pragma once
// The server's gateway to the configuration database for everything not
// served from the caches: node identity, links, service parameters and the
// single-row procedures. One object per process.

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <string>

#include "AlarmInterface/AlarmInterface.h"
#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "SDITrace/CtiLogStream.h"
#include "SDITrace/ITrace.h"
#include "db/DbTypes.h"
#include "db/MmmanService.h"
#include "db/dBProcsStartup.h"
#include "platform/CDBString.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/SQLException.h"

class SDIControl;
class SDIDBConfigData;
class SdiSdlForceIntercept;
class SdlProcess;

struct DefaultEntry {
    char load[80] = {};
    int32_t type = 0;
    std::string devicePoolId;
    std::string templateId;
};

class dBProcs {
public:
    static constexpr int kMaxDefaults = 20;
    static constexpr const char* kCtiService = "4";
    static constexpr const char* kCallControlService = "0";

    dBProcs();

    // Binds the trace to a process: from then on every line is written as a
    // line of that process.
    void InitTrace(SdlProcess* process);
    bool InitializeServiceabilityPI();
    void close();

    bool getDefaultEntry(long model, DefaultEntry& entry) const;
    void setPluginLocation(const std::string& location);
    void ReadAlarmConfig(const CDBString& changeRecord);
    bool getBridgeInfo(const CCtiApiString_CaseInSensitive<128u>& deviceName, unsigned long& value,
                       DeviceType& type);

    // The query convention: runs one procedure's work, turning any exception
    // into its trace line and a false result. The body returns the result.
    template <class Body>
    bool runProcedure(const char* qualifiedName, Body&& body);
    // The query trace line: name, " - SQL Query ", 0x96, blank, the text.
    void traceQuery(const char* qualifiedName, const std::string& statementText);
    void traceQuery(const char* qualifiedName, const odbc::PreparedStatement& statement);

    SDIControl* mSDIControl = nullptr;
    SDIDBConfigData* mSDIConfig = nullptr;
    bool mSdlInited = false;
    std::string mDorvxID;
    DefaultEntry mDefaults[kMaxDefaults];
    int32_t mDefaultCount = 0;
    uint32_t mCTISDLListeningPort = 0;
    uint32_t mDVNSDLListeningPort = 0;
    std::string mHostname;
    std::string mHostPkid;
    int32_t mNodeId = 0;
    uint32_t mEPDefaultUserLocale = 0;
    CtiHashMap<std::string, std::string> mStringProcConfig;
    CtiHashMap<std::string, int32_t> mIntProcConfig;
    CtiLogStream CtiTrace;
    CTraceImpl mPITrace;

    // ---- Start-up context: opening, node identity, SDL links and service
    // parameters (db/dBProcsOpen.cpp, db/NodeIdentity.cpp,
    // db/SdlLinkConfig.cpp, db/ServiceParameters.cpp, db/StartupReads.cpp).
    typedef CtiHashMap<std::string, std::string> ServiceParamMap;

    // The empty text once the node is known, every parameter read and the
    // SDL runtime set up; else what failed.
    const char* open();
    bool ReadDefaults();
    bool ReadDorvaneVersion();
    // The version of an installed package from its version file; false
    // for a name that is not a plain package name.
    bool GetRPMVersion(const std::string& package, std::string& version);
    bool getPluginVersion(const CCtiApiString_CaseSensitive<255>& packageName, PluginInfo& info);
    bool ReadTraceConfigReq(const CDBString& changeRecord);
    bool ReadVersionFromFile(const std::string& fileName, std::string& version);
    bool getCTIFIPSMode();
    void ReadSDITraceConfig();
    bool ReadFromDefaultsTable();

    bool ReadCurrentNodeName(std::string& name, std::string& pkid);
    bool QueryForNodeNameAndPkid(const std::string& hostName, std::string& name, std::string& pkid);
    std::string GetLocalFQDNSName();
    std::string GetLocalHostName();
    std::string GetLocalIPAddress();
    bool ReadNodeIdAndZQId();
    bool ReadDorvaneInfo(const std::string& dorvanePkid, std::string& nodeName, int32_t& ctiId);
    bool GetNodeCtiId(const std::string& nodePkid, int32_t& ctiId);

    void getMySdlLinkInfo(std::string& hostName, unsigned& ctiPort, int& nodeId, unsigned& dvnPort);
    void configSdlLinks();
    bool AddSdlLink(int nodeId, const std::string& nodePkid);

    bool ReadProcessConfigDefaults();
    bool ReadCTIServiceParameters();
    bool ReadProcessConfig(ServiceParamMap& map);
    bool setPluginConfigDefault();
    bool ReadDVNSdlListeningPort();
    bool GetCTIServiceParameter(const std::string& name, ServiceParamMap& map, int* value);
    bool GetCTIServiceParameter(const std::string& name, ServiceParamMap& map, std::string& value);
    bool SetCtiTraceServiceParams(ServiceParamMap& map);
    bool SetCtiSpecificServiceParams(ServiceParamMap& map);
    bool SetEPSpecificServiceParams(ServiceParamMap& map);

    // What open and the start-up reads need of the machine and the runtime;
    // tests install their own. Null restores the real one.
    void setStartupEnvironment(dBProcsStartup* environment);
    dBProcsStartup& startup();

    // One trace line of the shared buffer, built and flushed under its lock
    // (the Db thread and the change-notification thread both write lines).
    template <class Build>
    void traceLine(bool error, Build&& build);

private:
    void traceFailure(const char* qualifiedName, const char* what);
    // One bound value of a start-up query.
    struct Bound {
        Bound(int v) : isInt(true), number(v) {}
        Bound(const std::string& v) : text(v) {}
        Bound(const char* v) : text(v) {}
        bool isInt = false;
        int number = 0;
        std::string text;
    };
    // Prepares, binds, traces under the procedure's name and runs a query.
    dbl::XResultSetPtr queryRows(dbl::Connector& c, const char* qualifiedName, const std::string& sql,
                                 std::initializer_list<Bound> values);
    const char* openTrace();
    const char* readNode();
    const char* initRuntime();
    bool setSdlListeningPorts(ServiceParamMap& map);
    bool setDscpAndSdlParams(ServiceParamMap& map);
    bool nodeRowFound(const std::string& hostName, std::string& name, std::string& pkid);

    dBProcsStartup* mStartup = nullptr;
public:
    SdlTraceParams mSdlTraceParams;
    SdlTraceParams mSdlTraceAppliedParams;
    bool mSdlTraceApplied = false;

private:
    SdiSdlForceIntercept* mBaseSdi = nullptr;
    bool mProgLogCreated = false;
    std::recursive_mutex mTraceLock;
    char mOpenFailure[256] = {};
};

template <class Build>
void dBProcs::traceLine(bool error, Build&& build)
{
    std::lock_guard<std::recursive_mutex> g(mTraceLock);
    (error ? CtiTrace.mSdiTraceError : CtiTrace.mSdiTraceDetailed) = true;
    build(CtiTrace);
    WriteTraceToFile(CtiTrace);
}

template <class Body>
bool dBProcs::runProcedure(const char* qualifiedName, Body&& body)
{
    try {
        return body();
    } catch (const odbc::SQLException& e) {
        traceFailure(qualifiedName, e.what());
    } catch (...) {
        traceFailure(qualifiedName, nullptr);
    }
    return false;
}

// Sets up the alarm interface, its six sinks and the two catalogs; the empty
// text on success, else what failed.
std::string InitializeAlarms();
extern AlarmInterface* pPlexorAlarmInstance;
extern AlarmInterface* pGenericAlarmInstance;

void MapDbErrorCodeToCtiError(const std::string& errorText, uint32_t& result);
// The part of a database error text after its last ']'.
std::string dbErrorTail(const std::string& text);
CtiDeviceProtocolType convertDbDeviceProtocolToCti(uint32_t protocol);
bool getBibEnabledFlag(unsigned value);
_DBLTypeDNDOption_ GetDNDOption(_DBLTypeDNDOption_ deviceOption, _DBLTypeDNDOption_ commonOption);
_DBLTypeIPAddressingMode_ GetFinalIpAddrMode(CCtiApiString_CaseSensitive<40u> commonConfigPkid,
                                              _DBLTypeIPAddressingMode_ configured);
void smartstrcpy(char* destination, const char* source, int length);
std::string GetCurrentTimeIncMS();
