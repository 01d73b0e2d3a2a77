#pragma once
// The one object through which the cache process reads and changes the
// cached configuration. It owns every cache, fills them once when opened,
// and afterwards reads the database for one question only: a device's pkid
// given its name. Used on the cache process's thread only: no locks.

#include <string>
#include <vector>

#include "SDITrace/CtiLogStream.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "dbaccess/cache/AppDialRules.h"
#include "dbaccess/cache/CacheRecords.h"
#include "dbaccess/cache/DevicePoolCache.h"
#include "dbaccess/cache/DeviceLineCache.h"
#include "dbaccess/cache/DeviceStaticInfo.h"
#include "dbaccess/cache/LocaleUtil.h"
#include "dbaccess/cache/UserCache.h"
#include "signals/SignalsChangeNotify.h"
#include "signals/SignalsDbRemoteDestinations.h"

class SdlProcessBase;
class dBProcs;

// The record of one running device-list enumeration.
struct DeviceFetchRequest {
    static constexpr int32_t kPacketSize = 100;
    CCtiApiPKID mUserPkid;
    SdlProcessId mSdlProcessId;
    int32_t mNumberOfDevices = 0;
    int32_t mNumberOfDevicesReturned = 0;   // also where the next packet starts
    int32_t mNumberOfDBQueries = kPacketSize;
    int32_t mDatabaseQueryInterval = 0;     // milliseconds
};

enum DeviceQueryResult { DeviceFound = 0, DeviceNotFound = 1, DeviceNotSupported = 2 };

// A cached device with what its configuration gives it: the call-control
// servers of its pool, its locale, its static information, its addressing
// mode and its final do-not-disturb option.
struct DbDeviceView {
    CtiDBAccessDeviceInfo device;
    CTIDevicePoolCache::ServerList servers;
    CTIDevicePoolCache::NodeList nodes = {};
    DBLTypeUserLocale locale = USER_LOCALE_ENGLISH_UNITED_STATES;
    std::string typeName;
    DBLTypeVtxClass vtxClass = VTX_CLASS_NOT_APPLICABLE;
    CTIDeviceSupportsFeature features = 0;
    DBLTypeIPAddressingMode ipAddrMode = IPADDRESSINGMODE_IPV4_ONLY;
    DBLTypeDNDOption dndOption = DND_OPTION_RINGER_OFF;
};

class DbAccess {
public:
    typedef std::vector<CtiDBAccessDeviceInfoLiteWithDP> DeviceWithDPList;

    // owner: the cache process; procs: the reads of single devices.
    DbAccess(SdlProcessBase* owner, dBProcs& procs);
    ~DbAccess();
    DbAccess(const DbAccess&) = delete;
    DbAccess& operator=(const DbAccess&) = delete;

    // Fills the caches in order: locale, devices and lines, users, device
    // pools, dial rules. A failing step leaves its cache partly filled.
    void open(SdlProcessBase* process, bool unused = false);
    void close();

    // ---- Composite reads ------------------------------------------------
    // The pkid of a device the cache does not hold, from the database;
    // result becomes 0x8CCC0146 when there is none or the query fails.
    void QueryDevicePkid(std::string& devicePkid, const std::string& deviceName, uint32_t& result);
    // An empty pkid is looked up by name (in any letter case) and written back.
    DeviceQueryResult ReadDeviceInfoByDeviceNameOrPkid(const std::string& deviceName, std::string& devicePkid,
                                                       DbDeviceView& view);
    bool ReadLineInfoByDeviceNameOrPkid(const CCtiApiDeviceName& deviceName, std::string& devicePkid,
                                        std::vector<CtiLineData>& out);
    // The same read for the one thing a device-server answer needs: whether
    // a line it would report is an intercom line. Nothing is copied out.
    bool ReadIntercomFlagByDeviceNameOrPkid(const CCtiApiDeviceName& deviceName, std::string& devicePkid,
                                            bool& intercom);
    bool ReadDevicePoolInfo(const std::string& deviceName, CtiDBAccessDeviceInfoLiteWithDP& out);
    uint32_t ReadDeviceListWithDPForUser(const CTIDB_LoginUserId& userId, DeviceWithDPList& out);
    uint32_t ReadDeviceInfoPerRequest(DeviceFetchRequest& request, CtiDeviceListFetchInfo* out);
    uint32_t ReadDeviceListForUser(const CTIDB_PkID& userPkid, bool bEndUser);
    bool GetCallFwdAllCSS(DbQueryCFWCSSMsg& msg);
    bool GetCallFwdAllCSSByLinePkid(DbQueryCFWCSSMsg& msg, const CTIDB_PkID& linePkid);
    std::string applyAppDialRules(const CCtiApiString_CaseInSensitive<128>& number);

    // ---- Single-cache reads ---------------------------------------------
    bool ReadRDInfoByDeviceNameOrPkid(const CCtiApiDeviceName& deviceName, std::string& devicePkid,
                                      std::vector<CtiRemoteDestinationData>& out);
    std::string GetAltScript(CTIDeviceSupportsFeature features, DBLTypeUserLocale locale) const;
    CTIDB_LineDir GetVMPilotGivenVMprofile(const CTIDB_PkID& profilePkid);
    bool ReadCtiUserSettingsReq(const CTIDB_LoginUserId& userId, CTIDB_UserSettings& out);
    uint32_t ReadLoggedInDeviceListForUser(const CTIDB_PkID& userPkid,
                                           std::vector<CtiLoggedInDeviceListFetchInfo>& out);
    bool getRerouteCSS(DbApplyADRAndQueryRerouteCSSMsg& msg);
    bool updateRerouteCSS(const CTIDB_DeviceName& deviceName, const CTIDB_PkID& rerouteCSS);
    bool GetDevicePkidGivenDeviceName(const CTIDB_DeviceName& name, CTIDB_PkID& out) const;

    // ---- Change operations (dbaccess/DbAccessChanges.cpp) -------------------
    // Composites: a pkid that is not a cached device is taken as a profile
    // where the operation allows it; false when nothing could be changed.
    bool AddLineToDevice(const CTIDB_PkID& devicePkid, const CTIDB_PkID& devNumPlanPkid,
                         const CtiDBAccessLineInfo& line);
    bool DeleteLineFromDevice(const CTIDB_PkID& devicePkid, const CTIDB_PkID& devNumPlanPkid);
    // The first 36 lines of the list replace or join the device's.
    bool UpdateLineInfoForDevice(const CTIDB_PkID& devicePkid, const std::vector<CtiDBLineInfo>& lines,
                                 bool profileLines);
    // locale and the two configuration pkids do not change what is stored.
    bool AddDeviceToCtrlList(const CTIDB_PkID& devicePkid, const CtiDBDeviceInfo& device, const CTIDB_PkID& userPkid,
                             DBLTypeUserLocale locale, const CTIDB_PkID& cdcPkid, const CTIDB_PkID& cpcPkid);
    bool DeleteDeviceFromCtrlList(const CTIDB_PkID& devicePkid, const CTIDB_PkID& userPkid);
    bool DeleteDeviceFromCache(const CTIDB_DeviceName& deviceName, const CTIDB_PkID& devicePkid);
    bool UpdateDeviceInfo(CtiDbDeviceConfigurationChangeNotify notice);
    bool UpdateDeviceLineInfoForEMLoginLogout(const CtiDeviceLineInfoUpdateCacheNotify& notice);

    // Devices.
    bool AddDeviceToCache(const CTIDB_PkID& devicePkid, const CtiDBDeviceInfo& info, DBLTypeUserLocale locale,
                          const CTIDB_PkID& cdcPkid, const CTIDB_PkID& cpcPkid);
    bool GetDeviceStaticInfo(DeviceType model, DBLTypeProduct product, CtiDeviceProtocolType protocol,
                             std::string& deviceTypeName, DBLTypeVtxClass& vtxClass,
                             CTIDeviceSupportsFeature& features) const;
    bool IsDevicePkidInCache(const CTIDB_PkID& pkid) const;
    // The empty text when the device is not cached.
    CTIDB_DeviceName GetDeviceNameFromPkid(const CTIDB_PkID& devicePkid);
    void DeleteDeviceForEMCC(const CTIDB_PkID& devicePkid);
    bool UpdateDeviceDNDOption(CtiDbDeviceConfigurationChangeNotify& notice);
    bool UpdateDeviceDNDOptionChangeForProfile(CtiDbDNDOptionChangeForProfileNotify& notice);
    bool UpdateDeviceDNDStatus(CtiDbDeviceDNDStatusChangeNotify& notice);
    int UpdateCommonDeviceConfig(CtiDbChangeCDCChangedNotify& notice);
    bool DeleteCommonDeviceConfig(CtiDbChangeCDCDeletedNotify& notice);
    int sendIpAddressingModeChangeNotification(CtiDbChangeCDCChangedNotify& notice);
    DBLTypeIPAddressingMode GetIpAddressingMode(const CTIDB_PkID& cdcPkid);
    bool UpdateCPC(CtiDbChangeCPCChangedNotify& notice);

    // Lines, templates, voice mail.
    bool GetLineInfo(const CTIDB_PkID& devNumPlanPkid, CtiDBAccessLineInfo& out) const;
    int UpdatePhoneTemplateInfo(const CTIDB_PkID& templatePkid, const CtiDBAccessPhoneButtonInfo* buttons,
                                size_t count);
    int DeletePhoneTemplateInfo(const CTIDB_PkID& templatePkid);
    bool UpdateVMProfile(const CTIDB_PkID& numPlanPkid, const CTIDB_PkID& profilePkid);
    int UpdateVMPilotForVMProfile(const CTIDB_PkID& profilePkid, const CTIDB_PkID& pilotPkid,
                                  const CTIDB_LineDir& pilotDN, bool isDefault);
    int UpdateVMPilot(const CTIDB_PkID& pilotPkid, const CTIDB_LineDir& pilotDN);
    bool DeleteVMProfile(const CTIDB_PkID& profilePkid);
    bool UpdatePickupGroupInfo(const CCtiApiCtiLineDir& oldDN, const CCtiApiPartition& oldPartition,
                               const CCtiApiCtiLineDir& newDN, const CCtiApiPartition& newPartition);
    bool UpdatePGInfoForLine(const CTIDB_PkID& linePkid, const CCtiApiCtiLineDir& dn,
                             const CCtiApiPartition& partition);
    bool UpdateLineParitionInfo(const CTIDB_PkID& numPlanPkid, const CTIDB_PkID& partitionPkid,
                                const CTIDB_Partition& partitionName);
    bool UpdatePartitionToCache(const CTIDB_PkID& partitionPkid, const CTIDB_Partition& partitionName);
    bool UpdateCallFwdCSS(const CTIDB_PkID& linePkid, const CTIDB_PkID& css);
    bool UpdateCallFwdsCSS(const CTIDB_PkID& linePkid, const CTIDB_PkID& css);
    bool UpdateActivationPolicy(const CTIDB_PkID& linePkid, uint32_t policy);
    bool UpdateLineRestriction(const CTIDB_PkID& linePkid, bool restricted);
    bool UpdateRecordingInfoToLine(const CTIDB_PkID& devNumPlanPkid, uint32_t flag);
    bool UpdateSpeeddial(const CTIDB_PkID& linePkid, const CCtiApiCtiLineDir& dn, const CCtiApiLineDirName& name,
                         const CCtiApiUnicodeLineDirName& unicodeName);
    // The old default device's record first, then the new one's.
    int UpdateIntercomDefDev(const CTIDB_PkID& linePkid, const CTIDB_PkID& oldDevicePkid,
                             const CTIDB_PkID& newDevicePkid);
    bool UpdateDeviceProfileLinesForEMLoginLogout(const CTIDB_PkID& devicePkid, const std::vector<CtiDBLineInfo>& lines,
                                                  uint32_t linesSentSoFar);

    // Remote destinations.
    bool AddRemoteDestinationInfoForDevice(const CTIDB_PkID& devicePkid,
                                           const std::vector<CtiDBRemoteDestinationInfo>& entries);
    bool AddRemoteDestinationInformation(const CTIDB_PkID& devicePkid, const CTIDB_PkID& rdPkid,
                                         const CTIDB_RemoteDestinationName& name);
    bool AddRemoteDestinationDynamicInformation(const CTIDB_PkID& rdPkid, const CTIDB_RdDPkId& rdDPkid, bool isActive,
                                                const CTIDB_RemoteDestinationNumber& number);
    bool UpdateRemoteDestinationNumber(const CTIDB_PkID& rdPkid, const CTIDB_RemoteDestinationNumber& number);
    bool UpdateActiveRd(const CTIDB_PkID& rdPkid, bool isActive);
    bool UpdateRdName(const CTIDB_PkID& rdPkid, const CTIDB_RemoteDestinationName& name);
    bool DeleteRdFromDevice(const CTIDB_PkID& devicePkid, const CTIDB_PkID& rdPkid);
    bool GetDevicePkidFromRdPkid(CTIDB_PkID& devicePkid, const CTIDB_PkID& rdPkid) const;

    // Users, their subscriptions, controlled profiles and logged-in devices.
    CTIDB_LoginUserId GetLoginUserIdFromPkid(const CTIDB_PkID& userPkid);
    void UpdateUserToCache(const CTIDB_PkID& userPkid, bool bEndUser, const CTIDB_UserSettings& settings);
    bool DeleteUserFromCache(const CTIDB_PkID& userPkid);
    void UpdateUserIdToCache(const CTIDB_PkID& userPkid, bool bEndUser, const CTIDB_LoginUserId& oldId,
                             const CTIDB_LoginUserId& newId);
    bool AddUserSubscriptionForChangeNotification(const CTIDB_LoginUserId& userId);
    bool RemoveUserSubscriptionForChangeNotification(const CTIDB_LoginUserId& userId);
    bool SubscriptionExistsForUserChangeNotification(const CTIDB_PkID& userPkid) const;
    bool UpdateProfileInfo(const CTIDB_PkID& profilePkid, const CTIDB_DeviceName& profileName);
    bool AddProfileToCtrlList(const CTIDB_PkID& profilePkid, const CTIDB_DeviceName& profileName,
                              const CTIDB_PkID& userPkid);
    bool DeleteProfileAndAssociatedDevicesFromCtrlList(const CTIDB_PkID& profilePkid,
                                                       const CTIDB_DeviceName& profileName,
                                                       const CTIDB_PkID& userPkid);
    bool AddDeviceToProfileLoggedInDeviceList(const CTIDB_PkID& userPkid, const CTIDB_PkID& profilePkid,
                                              const CtiDBDeviceInfoLite& device);
    bool UpdateLoggedInDeviceForEMLoginLogout(const CtiDBDeviceInfo& device, const CTIDB_PkID& emUserPkid);

    // Device pools, call-control groups, dial rules.
    bool InsertOrUpdateDevicePool(const CtiDbChangeDevicePoolUpdatedNotify& notice);
    bool DeleteDevicePool(const CTIDB_PkID& poolPkid);
    bool DeleteZQGroup(const CTIDB_PkID& groupPkid);
    bool DeleteZQGroupMember(const CTIDB_PkID& memberPkid);
    bool InsertZQGroupMember(const CTIDB_PkID& memberPkid, const CTIDB_PkID& groupPkid, const CTIDB_PkID& serverPkid,
                             int priority, const std::string& serverName, int nodeId);
    void UpdateAppDialRulesCache(const std::vector<CtiADRInfo>& rules);

    // The caches, for the cache process's own tests and dumps.
    const CTIDeviceLineCache& deviceLineCache() const { return mDeviceLineCache; }
    const CTIUserCache& userCache() const { return mUserCache; }

private:
    // The pool's servers and nodes of a device record; false with an
    // error line naming the device when the device or pool is unknown.
    bool poolNodesOf(const char* qualifiedName, const std::string& deviceName, const CTIDB_PkID& devicePkid,
                     bool& restricted, unsigned long (&nodes)[CtiDBAccessDeviceInfoLiteWithDP::kPoolNodes]);
    CtiLineData lineDataOf(const CtiDBAccessDeviceInfo& device, const CtiDBAccessLineInfo& line, bool profileLine);
    // The lines a read by name or pkid reports, in order, each given to
    // visit(device, line, profileLine); false when the device or its line
    // list is not cached.
    template <class Visit>
    bool walkReportedLines(const CCtiApiDeviceName& deviceName, std::string& devicePkid, Visit visit);
    // apply(device, false) on a cached device; otherwise apply(device, true)
    // on each device the profile is logged in on, the last call's result.
    template <class Apply>
    bool onDeviceOrProfile(const CTIDB_PkID& pkid, Apply apply);

public:
    mutable CtiLogStream CtiTrace;

private:
    CTILocaleUtil mLocaleUtil;
    CTIDeviceLineCache mDeviceLineCache;
    CTIUserCache mUserCache;
    CTIDevicePoolCache mDevicePoolCache;
    CTIADRCache mADRCache;
    SdlProcessBase* mpProcessCTIDb = nullptr;
};
