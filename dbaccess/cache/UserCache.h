#pragma once
// The users who may use CTI: login id to user (application users and end
// users apart), each user's CTI rights, the devices and profiles each may
// control, the devices each is logged in on, how many provider sessions
// follow each user's changes, and the open logged-in list enumerations.
// Filled once when the caches open; afterwards changed only by the cache
// process, on its own thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CtiInterface/CtiHashMap.h"
#include "SDITrace/CtiLogStream.h"
#include "dbaccess/cache/CacheRecords.h"
#include "dbaccess/cache/CacheTrace.h"
#include "dbaccess/cache/LoggedInDevices.h"
#include "signals/DbSignalRecords.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsDbCache.h"

class SdlProcessBase;

// The cache keeps a user's rights in the record the answers carry.
typedef UserSettings CTIDB_UserSettings;

// Login ids are equal when they are equal with the letters a to z taken as
// upper case; no other character is folded.
struct UserIdEq {
    bool operator()(const CTIDB_LoginUserId& a, const CTIDB_LoginUserId& b) const;
};
struct UserIdHash {
    uint32_t operator()(const CTIDB_LoginUserId& id) const;
};

struct CtiDBAccessProfileInfoLite {
    CTIDB_DeviceName mDBProfileName;
    CTIDB_PkID mDBProfilePkId;
    bool operator==(const CtiDBAccessProfileInfoLite&) const = default;
};

class CTIUserCache {
public:
    typedef std::vector<CtiDBAccessDeviceInfoLite> DeviceList;
    typedef std::vector<CtiDBAccessProfileInfoLite> ProfileList;

    // process: the cache process whose name the trace lines carry.
    explicit CTIUserCache(SdlProcessBase* process);

    // ---- Fill ------------------------------------------------------------
    bool InitializeUserCache();
    bool QueryUserSettingsForAllEndUsers();
    bool QueryUserSettingsForAllAppUsers();
    bool QueryControlledDevicesAndProfilesForAllEndUsers();
    bool QueryControlledDevicesAndProfilesForAllAppUsers();
    bool QueryLoggedInDeviceLists();

    // ---- Users -----------------------------------------------------------
    bool GetUserPkIdAndType(const CTIDB_LoginUserId& userId, CTIDB_PkID& pkid, bool& bEndUser) const;
    bool GetUserPkId(const CTIDB_LoginUserId& userId, CTIDB_PkID& pkid) const;
    bool GetUserSettings(const CTIDB_PkID& userPkid, CTIDB_UserSettings& out) const;
    bool GetLoginUserId(const CTIDB_PkID& userPkid, CTIDB_LoginUserId& out) const;
    void AddUser(const CTIDB_PkID& userPkid, bool bEndUser, const CTIDB_UserSettings& settings);
    void UpdateUser(const CTIDB_PkID& userPkid, bool bEndUser, const CTIDB_UserSettings& settings);
    bool RemoveUser(const CTIDB_PkID& userPkid);
    void UpdateUserId(const CTIDB_PkID& userPkid, bool bEndUser, const CTIDB_LoginUserId& oldId,
                      const CTIDB_LoginUserId& newId);

    // ---- Change subscriptions ----------------------------------------------
    bool AddUserSubscriptionForChangeNotification(const CTIDB_LoginUserId& userId);
    bool RemoveUserSubscriptionForChangeNotification(const CTIDB_LoginUserId& userId);
    bool SubscriptionExistsForUserChangeNotification(const CTIDB_PkID& userPkid) const;
    uint16_t subscriptionCount(const CTIDB_PkID& userPkid) const;

    // ---- Controlled devices and profiles (dbaccess/UserCacheDevices.cpp) ----
    bool GetDeviceListForUser(const CTIDB_PkID& userPkid, DeviceList& out) const;
    // The user's list where it is kept, or null: a paged read takes its page
    // from it without copying the whole list.
    const DeviceList* deviceListOf(const CTIDB_PkID& userPkid) const;
    bool AddDeviceToUserControlledDeviceList(const CTIDB_PkID& userPkid, const CtiDBAccessDeviceInfoLite& device);
    bool RemoveDeviceFromUserControlledDeviceList(const CTIDB_PkID& userPkid, const CTIDB_PkID& devicePkid);
    bool RemoveDeviceFromUserControlledDeviceList(const CTIDB_PkID& userPkid, const CtiDBAccessDeviceInfoLite& device);
    bool RemoveDeviceFromUserControlledLists(const CTIDB_PkID& devicePkid);
    bool UpdateDeviceToUserControlledLists(const CtiDbDeviceConfigurationChangeNotify& notice);
    bool UpdateDeviceToUserControlledListsForEMLoginLogout(const CTIDB_PkID& devicePkid,
                                                           const CtiDBDeviceInfo& device);
    bool GetProfileListForUser(const CTIDB_PkID& userPkid, ProfileList& out) const;
    bool AddProfileToUserControlledProfileList(const CTIDB_PkID& userPkid, const CtiDBAccessProfileInfoLite& profile);
    bool RemoveProfileAndAssociatedDevicesFromUserControlledDeviceList(const CTIDB_PkID& userPkid,
                                                                        const CtiDBAccessProfileInfoLite& profile,
                                                                        SdlProcessBase* sender);
    bool UpdateProfileInfoForControlledProfileListForAllUsers(const CTIDB_PkID& profilePkid,
                                                              const CTIDB_DeviceName& profileName);

    // ---- Logged-in devices and enumerations (dbaccess/LoggedInDevices.cpp) ----
    bool UpdateLoggedInDeviceForEMLoginLogout(const CTIDB_PkID& devicePkid, const CtiDBDeviceInfo& device,
                                              const CTIDB_PkID& emUserPkid, SdlProcessBase* sender);
    bool AddDeviceToProfileLoggedInDeviceList(const CTIDB_PkID& userPkid, const CTIDB_PkID& profilePkid,
                                              const CtiDBDeviceInfoLite& device, SdlProcessBase* sender);
    bool UpdateLoggedInDevice(const CtiDbDeviceConfigurationChangeNotify& notice);
    bool RemoveDeviceFromLoggedInUserList(const CTIDB_PkID& devicePkid);
    bool GetLoggedInDeviceListForUser(const CTIDB_PkID& userPkid, DevicePkidToLoggedInDeviceInfoList& out) const;
    uint32_t ReadLoggedInDeviceListForUser(const CTIDB_PkID& userPkid, std::vector<CtiLoggedInDeviceListFetchInfo>& out);
    bool TrackLoggedInUserEnumHandle(uint32_t enumHandle, const SdlProcessId& ctiHandler,
                                     const CTIDB_LoginUserId& loginUserId);
    bool CleanupLoggedInUserEnumHandle(uint32_t enumHandle);
    void RemoveLoggedInUserReqInfoForCTI(const SdlProcessId& ctiHandler);
    bool GetLoggedInUserEnumHandle(uint32_t enumHandle, LoggedInDeviceListReqInfo& out) const;

    // A dump of the maps into the file, replacing its content.
    bool Print(const std::string& fileName) const;

    mutable CtiLogStream CtiTrace;

private:
    typedef CtiHashMap<CTIDB_LoginUserId, CTIDB_PkID, UserIdHash, UserIdEq> LoginMap;
    LoginMap& loginMap(bool bEndUser) { return bEndUser ? mLoginUserIdToEndUserPkidMap : mLoginUserIdToAppUserPkidMap; }
    // Runs a fill query whose rows come grouped by the user pkid column:
    // each row goes to onRow (told whether it is the user's first), and
    // onUserEnd follows a user's last row. True when rows were read to the
    // end and there was at least one.
    typedef std::function<void(bool first, const CTIDB_PkID& userPkid, const odbc::ResultSet& row)> UserRowReader;
    bool runUserRows(const char* qualifiedName, const std::string& sql, const char* userColumn,
                     const std::string& exceptionPrefix, const UserRowReader& onRow,
                     const std::function<void(const CTIDB_PkID& userPkid)>& onUserEnd);
    bool settingsFill(const char* qualifiedName, const std::string& sql, bool bEndUser);
    bool controlledListFill(const char* qualifiedName, const std::string& sql, const char* userColumn,
                            const std::string& exceptionPrefix);
    // The type word a device with this logged-in user and profile has in
    // the user's list.
    uint32_t emTypesFor(const CTIDB_PkID& userPkid, const CTIDB_PkID& loggedInUserPkid,
                        const CTIDB_PkID& profilePkid) const;
    // A user's device-list change, told when the user has subscribers.
    void notifySubscribers(SdlProcessBase* sender, const CTIDB_PkID& userPkid, const CTIDB_PkID& devicePkid,
                           const CTIDB_DeviceName& deviceName, CtiChangeNotificationType type, uint32_t emTypes) const;

    LoginMap mLoginUserIdToAppUserPkidMap;
    LoginMap mLoginUserIdToEndUserPkidMap;
    CtiHashMap<CTIDB_PkID, DeviceList> mUserPkidToDeviceList;
    CtiHashMap<CTIDB_PkID, ProfileList> mUserPkidToProfileList;
    CtiHashMap<CTIDB_PkID, CTIDB_UserSettings> mUserIdToUserSettings;
    CtiHashMap<CTIDB_PkID, DevicePkidToLoggedInDeviceInfoList> mUserPkidToLoggedInUserDeviceList;
    CtiHashMap<CTIDB_PkID, uint16_t> mUserPkidToSubscriptionCount;
    CtiHashMap<uint32_t, LoggedInDeviceListReqInfo> mEnumHandleToLoggedInDeviceListReqInfo;
};
