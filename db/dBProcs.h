#pragma once
// The server's gateway to the configuration database for everything not
// served from the caches: node identity, links, service parameters and the
// single-row procedures. One object per process.

#include <cstdint>
#include <exception>
#include <list>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "AlarmInterface/AlarmInterface.h"
#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "SDITrace/CtiLogStream.h"
#include "SDITrace/ITrace.h"
#include "Utilities/ZQUtility.h"
#include "db/DbRecords.h"
#include "db/DbTypes.h"
#include "db/DeviceRecords.h"
#include "db/MmmanService.h"
#include "db/dBProcsStartup.h"
#include "platform/CDBString.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/SQLException.h"

class SDIControl;
class SDIDBConfigData;
class SdiSdlForceIntercept;
class SdlProcess;
class SdlProcessBase;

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
    void InitTrace(SdlProcessBase* process);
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

    // ---- Remote destinations (db/dBProcsRemoteDestinations.cpp) ----------
    // Transaction ids above 128 and below 0x7FFFFFFF name a request; the top
    // 8 bits are the issuing node's id.
    static constexpr uint32_t kRdMarkTaken = 0x7FFFFFFF;
    static bool isValidTransactionId(uint32_t id) { return id > 128 && id < kRdMarkTaken; }
    // Checks on the connector given (local or publisher).
    bool VerifyRemoteDestinationNumber(CCtiApiDeviceName deviceName, CCtiApiRemoteDestinationNumber number,
                                       dbl::Connector& connector);
    bool CheckIfRemoteDestinationIsAssosciatedWithRDP(CtiDbAddRemoteDestinationMsg& request, uint32_t& result);
    bool queryRerouteCSSFromDb(CCtiApiDeviceName deviceName, CCtiApiPKID& rerouteCss);
    bool CheckIfDuplicateUpdateRemoteDestinationRequest(CtiDbUpdateRemoteDestinationMsg& request);
    void QueryTransactionIDInfoFromDevicePkid(CCtiApiPKID devicePkid, uint32_t& transactionId);
    void QueryTransactionIDInfoFromRdPkid(CCtiApiPKID rdPkid, uint32_t& transactionId);
    bool ReadDeviceRdInfoByDevicePkidFromDB(CCtiApiPKID devicePkid, std::vector<CtiDBRemoteDestinationInfo>& list,
                                            dbl::Connector& connector);
    // Writes: 0 when committed, else a result code; nothing stays half-written.
    uint32_t AddRemoteDestination(CtiDbAddRemoteDestinationMsg& request);
    uint32_t AssociateRemoteDestinationToCtiRemoteDevice(CtiDbAddRemoteDestinationMsg& request);
    uint32_t UpdateRemoteDestination(CtiDbUpdateRemoteDestinationMsg& request);
    void UpdateRemoteDestinationPub(CtiDbUpdateRemoteDestinationMsg& request, uint32_t& result,
                                    dbl::ConnectorPub& connector);
    void UpdateRemoteDestinationSub(CtiDbUpdateRemoteDestinationMsg& request, uint32_t& result,
                                    dbl::Connector& connector);
    uint32_t RemoveRemoteDestination(CtiDbRemoveRemoteDestinationMsg& request);
    void RemoveRemoteDestinationPub(CtiDbRemoveRemoteDestinationMsg& request, uint32_t& result,
                                    dbl::ConnectorPub& connector);
    void ResetIsActiveRd(CtiDbResetIsActiveRdMsg& indication);
    // Start-up: clears the active marks this node's requests set.
    void CleanupIsActiveRd();
    void ResetActiveRd(std::string& dynamicPkid, uint32_t& transactionId, dbl::Connector& connector);
    // Rolls back the connector's open transaction (nothing when none is open)
    // and traces the outcome; never throws. Any procedure's failure path may
    // call it.
    void DbRollback(dbl::Connector& connector);

    // ---- Line records (db/dBProcsLines.cpp) -----------------------------
    // The lines of the profile logged in on the device with this key.
    bool ReadProfileLineInfoFromDB(const CCtiApiPKID& devicePkid, std::vector<CtiLineData>& lines);
    bool ReadSingleLineInfoFromDB(CCtiApiPKID devNumPlanPkid, CtiDBLineInfo& info);
    bool ReadCallPickupInfoFromDB(dbl::Connector& connector, const CCtiApiPKID& devicePkid,
                                  std::vector<CtiDBLineInfo>& lines, int32_t lineCount, bool emLogin);
    bool ReadDeviceLineInfoByDevicePkidFromDB(CCtiApiString_CaseSensitive<40> devicePkid,
                                              std::vector<CtiDBLineInfo>& lines, dbl::Connector& connector);
    bool ReadDeviceProfileLineInfoByDevicePkidFromDB(CCtiApiString_CaseSensitive<40> devicePkid,
                                                     std::vector<CtiDBLineInfo>& lines, dbl::Connector& connector);
    bool ReadLineInfoByDeviceNameOrPkid(CCtiApiString_CaseInSensitive<128> apiDeviceName,
                                        CCtiApiString_CaseSensitive<40> devicePkid, std::vector<CtiDBLineInfo>& lines);

    // ---- Phone templates (db/dBProcsTemplates.cpp) ----------------------
    bool ReadPhoneTemplateFromDB(CCtiApiPKID templatePkid, std::vector<CtiDBPhoneButtonInfo>& buttons);
    bool UpdateDnResMsgLineInstanceUsingPhoneTemplate(CCtiApiPKID templatePkid, std::vector<CtiLineData>& lines,
                                                      uint32_t highestIndex);
    bool UpdateLineInstanceUsingPhoneTemplate(CCtiApiString_CaseSensitive<40> phoneTemplatePkid,
                                              std::vector<CtiDBLineInfo>& lines, unsigned highestPlainIndex);

    // ---- Device reads (db/dBProcsDevices.cpp) ---------------------------
    bool ReadDeviceProfileLineInfoFromDB(CCtiApiString_CaseSensitive<40> devicePkid, CtiDBDeviceInfo& device,
                                         std::vector<CtiDBLineInfo>& lines, DBLTypeUserLocale& userLocale,
                                         CCtiApiString_CaseSensitive<40>& commonDeviceConfigPkid,
                                         CCtiApiString_CaseSensitive<40>& commonPhoneConfigPkid,
                                         dbl::Connector& connector);
    bool ReadDeviceProfileLineInfoForEMDeviceFromDB(dbl::Connector& connector, CCtiApiString_CaseSensitive<40> devicePkid,
                                                    CtiDBDeviceInfo& device, std::vector<CtiDBLineInfo>& lines,
                                                    DBLTypeUserLocale& userLocale,
                                                    CCtiApiString_CaseSensitive<40>& commonDeviceConfigPkid,
                                                    CCtiApiString_CaseSensitive<40>& commonPhoneConfigPkid);
    bool ReadDeviceProfileLineInfoForEMCCDeviceFromDB(dbl::Connector& connector,
                                                      CCtiApiString_CaseSensitive<40> devicePkid,
                                                      CtiDBDeviceInfo& device, std::vector<CtiDBLineInfo>& lines,
                                                      DBLTypeUserLocale& userLocale,
                                                      CCtiApiString_CaseSensitive<40>& commonDeviceConfigPkid,
                                                      CCtiApiString_CaseSensitive<40>& commonPhoneConfigPkid);
    bool ReadDeviceLineInfoFromDB(CCtiApiString_CaseSensitive<40> devicePkid, CtiDBDeviceInfo& device,
                                  std::vector<CtiDBLineInfo>& lines, DBLTypeUserLocale& userLocale,
                                  CCtiApiString_CaseSensitive<40>& commonDeviceConfigPkid,
                                  CCtiApiString_CaseSensitive<40>& commonPhoneConfigPkid, dbl::Connector& connector);
    bool ReadDeviceInfoByDeviceName(CCtiApiDeviceName name, CtiDBDeviceInfo& device, DBLTypeUserLocale& userLocale,
                                    CCtiApiPKID& commonDeviceConfigPkid, CCtiApiPKID& commonPhoneConfigPkid,
                                    bool& intercom, dbl::Connector& connector);
    // Readers by condition: the device is chosen by its name or its key.
    bool ReadSingleDeviceInfoFromDB(dbl::Connector& connector, const CtiDBDeviceSelection& selection,
                                    CtiDBDeviceInfo& device, bool& intercom, DBLTypeUserLocale& userLocale,
                                    _DBLTypeIPAddressingMode_& ipAddrMode, _DBLTypeDNDOption_& dndOption);
    bool ReadSingleDeviceInfoForEMCCDeviceFromDB(dbl::Connector& connector, const CtiDBDeviceSelection& selection,
                                                 CtiDBDeviceInfo& device, bool& intercom, DBLTypeUserLocale& userLocale,
                                                 _DBLTypeIPAddressingMode_& ipAddrMode, _DBLTypeDNDOption_& dndOption);
    bool ReadDeviceInfoByDeviceNameOrPkid(CtiDBDeviceInfo& device, bool& intercom, DBLTypeUserLocale& userLocale,
                                          _DBLTypeIPAddressingMode_& ipAddrMode, _DBLTypeDNDOption_& dndOption);
    bool ReadDeviceAndLineInfoByDeviceName(CCtiApiDeviceName name, CtiDBDeviceInfo& device,
                                           DBLTypeUserLocale& userLocale, CCtiApiPKID& commonDeviceConfigPkid,
                                           CCtiApiPKID& commonPhoneConfigPkid, bool& intercom,
                                           std::vector<CtiDBLineInfo>& deviceLines,
                                           std::vector<CtiDBLineInfo>& profileLines, dbl::Connector& connector);
    bool ReadDeviceNameFromPkid(const CCtiApiPKID& devicePkid, CCtiApiDeviceName& name, dbl::Connector& connector);
    bool ReadDeviceNameIfNotProfile(dbl::Connector& connector, CCtiApiPKID devicePkid, bool& isProfile,
                                    CCtiApiDeviceName& name);
    bool IsDeviceCTIMonitored(CCtiApiPKID devicePkid);
    bool ReadDeviceInfoFromDB(CCtiApiPKID devicePkid, CCtiApiPKID endUserPkid, CtiDBDeviceInfo& device,
                              DBLTypeUserLocale& userLocale);

    // ---- Profiles, extension mobility, do-not-disturb (db/dBProcsProfiles.cpp)
    bool ReadProfileNameFromDB(CCtiApiPKID& pkid, CCtiApiDeviceName& name);
    bool IsDeviceProfile(CCtiApiPKID pkid);
    bool ReadDeviceNameFromProfilePkid(dbl::Connector& connector, CCtiApiPKID profilePkid,
                                       std::vector<CtiDbDNDInfo>& devices);
    bool ReadDNDOptionInfoForProfileFromDB(CCtiApiPKID profilePkid, _DBLTypeDNDOption_ dndOption,
                                           std::vector<CtiDbDNDInfo>& devices);
    bool ReadDeviceListForProfileFromDB(CCtiApiPKID profilePkid, std::vector<CtiDBDeviceInfoLite>& devices);
    bool IsEMActive(dbl::Connector& connector, CCtiApiPKID deviceKey);
    bool ReadEMInfo(dbl::Connector& connector, CCtiApiPKID endUserKey, CtiDBDeviceInfo& device,
                    DBLTypeUserLocale& userLocale);
    bool ReadDNDStatus(dbl::Connector& connector, CCtiApiPKID key, CtiDBDeviceInfo& device);
    bool ReadDNDInfoForChangeNotify(CCtiApiPKID key, std::vector<CtiDbDNDInfo>& devices);

    // ---- Pickup-group subscriptions (db/dBProcsPickup.cpp) --------------
    bool clearPickupGroupSubscriptions();
    bool UpdatePickupGroupSubscription(DbPickupGroupUpdtMsg& message);
    // The worker's answer to a subscription request: 0 or 0x8CCC00FE.
    uint32_t AnswerPickupGroupUpdate(DbPickupGroupUpdtMsg& message);
    // ---- end of device, line, profile and remote-destination procedures --

    // ---- Shared by the blocks below (db/dBProcsShared.cpp) ----
    // The convention with a procedure's own failure lines: sqlFailure is
    // followed by the exception's text, unknownFailure stands alone; undo
    // runs first on every failure (a rollback), and the result is false.
    template <class Undo, class Body>
    bool runProcedureWith(const char* sqlFailure, const char* unknownFailure, Undo&& undo, Body&& body);
    void traceDetail(const std::string& text);
    void traceError(const std::string& text);
    // The text column of the first row of a query with one bound value,
    // traced under name; false without a row, exceptions passed on.
    bool readOneText(const char* name, const std::string& sql, const std::string& value, const char* column,
                     std::string& out);

    // ---- Certificate tracking and the login history ----
    // (db/dBProcsCertificates.cpp, db/dBProcsLoginHistory.cpp)
    void CleanupCertTrackState();
    bool ResetNodeIDandState(const CtiResetNodeIDandStateMsg& msg);
    void ResetNodeIDandState(int32_t nodeId);
    // Releases the rows of one user kind held by the node; false after a
    // failure, so a caller's transaction can be undone.
    bool updateNodeIdAndState(bool endUser, int32_t nodeId, dbl::Connector& connector);
    bool ReadQLMXIntanceIdFromDB(CCtiApiString_CaseSensitive<40u> pkid, bool endUser, std::string& instanceId);
    // Whether a certificate profile with the instance id exists for the login id.
    bool CheckValidityOfCertificate(const CtiDbVerifyUserLoginHistoryMsg& msg);
    bool CheckIfCertCompromised(const CtiDbVerifyUserLoginHistoryMsg& msg);
    bool insertQLMXtableForThirdPartyCert(const CtiDbVerifyUserLoginHistoryMsg& msg);
    bool VerifyUserLoginHistory(const CtiDbVerifyUserLoginHistoryMsg& msg);
    bool updateQLMXtables(bool isEndUser, const char* nodeCtiId, const std::string& instanceId, int userState,
                          int outOfServiceNodeId);
    bool UpdateMWRecord(DVNString partition, DVNString pattern, int lampBlinkRate);

    // ---- Device pools and call-control groups (db/dBProcsPools.cpp) ----
    static constexpr int kMaxPoolNodes = 5;
    typedef int32_t PoolNodeList[kMaxPoolNodes];
    bool ReadDevicePoolsUsingZQGroup(const CCtiApiString_CaseSensitive<40u>& groupPkid,
                                     std::vector<CCtiApiString_CaseSensitive<40u>>& pools);
    bool ReadDevicePoolConfig(const CCtiApiString_CaseSensitive<40u>& poolPkid, PoolNodeList& nodes);
    bool ReadDevicePoolConfigAndAffectedDevices(const CCtiApiString_CaseSensitive<40u>& poolPkid, PoolNodeList& nodes,
                                                std::vector<CCtiApiString_CaseInSensitive<128u>>& devices);

    // ---- Call forwarding and voice mail (db/dBProcsForwarding.cpp) ----
    bool updateForwardRecord(const DbFwdUpdtMsg& msg);
    bool getCFAVMEnabledFlag(const std::string& dn, const std::string& partitionPkid, const std::string& cfaDn,
                             bool& vmEnabled);
    bool QueryCFWCSS(const DbQueryCFWCSSMsg& request, DbQueryCFWCSSResMsg& answer);
    bool GetVMPilotNumberUsingPkid(CCtiApiString_CaseSensitive<40u> pilotPkid, CCtiApiString_CaseSensitive<49u>& number);

    // ---- CTI user settings and role changes (db/dBProcsUsers.cpp) ----
    void ReadCtiUserSettingsFromDB(CCtiApiPKID userPkid, UserSettings& settings, bool endUser);
    DBLTypeUserLocale GetUserLocale(DBLTypeUserLocale deviceLocale, DBLTypeUserLocale commonLocale);
    void updateUsersAffectedByRoleSettingChange(SdlProcess* via, CCtiApiPKID key, bool keyIsGroup, bool endUsers);
    void processDbChangeForFunctionRoleResourceMap(SdlProcess* via, CCtiApiPKID functionRole, CCtiApiPKID resource);
    void processDbChangeForFunctionRoleDirGroupMap(SdlProcess* via, CCtiApiPKID functionRole, CCtiApiPKID dirGroup);
    void processDbChangeForEndUserDirGroupMap_Update(SdlProcess* via, CCtiApiPKID userPkid, CCtiApiPKID dirGroup,
                                                     bool endUser);
    // Set at start-up by the layer that owns the notice signal; without one
    // a notice is traced and dropped.
    DbUserChangeSender* mUserChangeSender = nullptr;

    // ---- Partitions, pickup groups, park numbers, dial rules (db/dBProcsDialPlan.cpp) ----
    bool RoutePartitionPkidToName(const std::string& pkid, std::string& name);
    bool RoutePartitionNameToPkid(const std::string& name, std::string& pkid);
    bool PickupGroupDNPartFromPkid(const std::string& pickupGroupPkid, std::string& dn, std::string& partition);
    bool ReadCallParkRec(std::list<ParkDNInfo>& parks, int32_t& count);
    bool ReadADRRecordsFromDB(std::vector<CtiADRInfo>& rules);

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
    // Helpers of the user-settings and certificate blocks.
    void sendUserChange(SdlProcess* via, const DbCtiUserChangeNotifyMsg& notice);
    bool userIsEndUser(dbl::Connector& connector, const std::string& userIdUtf8);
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
    // The node check's failure text; null when this host has its node row.
    const char* checkNodeName();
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

template <class Undo, class Body>
bool dBProcs::runProcedureWith(const char* sqlFailure, const char* unknownFailure, Undo&& undo, Body&& body)
{
    try {
        return body();
    } catch (const odbc::SQLException& e) {
        undo();
        traceError(std::string(sqlFailure) + e.what());
    } catch (...) {
        undo();
        traceError(unknownFailure);
    }
    return false;
}

// Sets up the alarm interface, its six sinks and the two catalogs; the empty
// text on success, else what failed.
std::string InitializeAlarms();
// At a normal stop: ends the status-table sink, which removes the status
// tables and the server's status file and lock, so readers see a stop and
// not a crash. Alarms raised after it skip the tables.
void ReleaseStatusTables();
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
// One CTI resource row of a user, applied to the user's record: a right
// granted by any row stays granted. The monikers of the CTI resources are
// quoted for an IN list.
void applyCtiResource(UserSettings& record, const std::string& moniker, int permission);
std::string ctiResourceMonikerList();
