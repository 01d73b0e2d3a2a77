// The devices and device profiles each user may control: the fill, the
// per-user changes and the changes that reach every user's lists.

#include <algorithm>

#include "dbaccess/cache/CacheNotices.h"
#include "dbaccess/cache/UserCache.h"

using namespace dbaccess;

namespace {

// Every association of a user of the kind with a device or profile for CTI
// control, with the device's extension-mobility state, the rows of one user
// together.
std::string controlledListQuery(const char* userTable, const char* idColumn, const char* deviceMap,
                                const char* deviceMapUserKey, const char* pkidAlias)
{
    const std::string user = userTable;
    return std::string("SELECT Device.name AS DName, Device.pkid AS devicePkId, Device.allowcticontrolflag AS "
                       "DeviceAllowCTIControlFlag, Device.tkDeviceProfile AS deviceProfile, ") +
           user + "." + idColumn + " AS Userid, " + user + ".pkid AS " + pkidAlias +
           ", EMD.allowcticontrolflag AS EMDeviceAllowCTIControlFlag, EMD.fkdevice_currentloginprofile AS "
           "EMProfilePkId FROM " + user + " INNER JOIN " + deviceMap + " AS AUDM ON " + user + ".pkid = AUDM." +
           deviceMapUserKey +
           " INNER JOIN Device ON Device.pkid = AUDM.fkDevice INNER JOIN TypeUserAssociation AS TUA ON TUA.enum = "
           "AUDM.tkuserassociation LEFT OUTER JOIN ExtensionMobilityDynamic EMD ON Device.pkid = EMD.fkDevice WHERE "
           "TUA.moniker in ('USER_ASSOC_CTICTL_IN', 'USER_ASSOC_CTICTL_PROFILE_IN') ORDER BY " + user + ".pkid";
}

template <class List, class Match>
auto firstMatch(List& list, Match match)
{
    return std::find_if(list.begin(), list.end(), match);
}

// Hands the first matching element of each user's list to change; true
// when some list held one.
template <class Map, class Match, class Change>
bool eachFirstMatch(Map& lists, Match match, Change change)
{
    bool found = false;
    for (auto& [user, list] : lists) {
        auto it = firstMatch(list, match);
        if (it == list.end()) continue;
        change(list, it);
        found = true;
    }
    return found;
}

auto devicePkidIs(const CTIDB_PkID& pkid)
{
    return [&pkid](const CtiDBAccessDeviceInfoLite& e) { return e.mDBDevicePkId == pkid; };
}

}  // namespace

bool CTIUserCache::QueryControlledDevicesAndProfilesForAllEndUsers()
{
    return controlledListFill("CTIUserCache::QueryControlledDevicesAndProfilesForAllEndUsers",
                              controlledListQuery("EndUser", "userid", "EndUserDeviceMap", "fkEndUser", "EndPkid"),
                              "EndPkid", "CTIUserCache::QueryControlledDevicesAndProfilesForAllEndUsers");
}

bool CTIUserCache::QueryControlledDevicesAndProfilesForAllAppUsers()
{
    return controlledListFill(
        "CTIUserCache::QueryControlledDevicesAndProfilesForAllAppUsers",
        controlledListQuery("ApplicationUser", "name", "ApplicationUserDeviceMap", "fkApplicationUser", "AppPkid"),
        "AppPkid", "dBProcs::QueryControlledDevicesAndProfilesForAllAppUsers");
}

bool CTIUserCache::controlledListFill(const char* qualifiedName, const std::string& sql, const char* userColumn,
                                      const std::string& exceptionPrefix)
{
    DeviceList devices;
    ProfileList profiles;
    return runUserRows(
        qualifiedName, sql, userColumn, exceptionPrefix,
        [&](bool first, const CTIDB_PkID&, const odbc::ResultSet& row) {
            if (first) {
                devices.clear();
                profiles.clear();
            }
            if (row.getInt("deviceProfile") != 0) {
                profiles.push_back({row.getString("DName"), row.getString("devicePkId")});
                return;
            }
            // With a profile logged in, the login's flag decides.
            const bool loggedIn = !row.getString("EMProfilePkId").empty();
            const int allowed = row.getInt(loggedIn ? "EMDeviceAllowCTIControlFlag" : "DeviceAllowCTIControlFlag");
            devices.push_back({row.getString("DName"), row.getString("devicePkId"), allowed == 0});
        },
        [&](const CTIDB_PkID& userPkid) {
            mUserPkidToDeviceList[userPkid] = devices;
            mUserPkidToProfileList[userPkid] = profiles;
        });
}

// ---- One user's lists -----------------------------------------------------------

bool CTIUserCache::GetDeviceListForUser(const CTIDB_PkID& userPkid, DeviceList& out) const
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::GetDeviceListForUser userPkid=" + userPkid);
    out.clear();
    return mUserPkidToDeviceList.findValue(userPkid, out);
}

const CTIUserCache::DeviceList* CTIUserCache::deviceListOf(const CTIDB_PkID& userPkid) const
{
    auto it = mUserPkidToDeviceList.find(userPkid);
    return it == mUserPkidToDeviceList.end() ? nullptr : &it->second;
}

bool CTIUserCache::GetProfileListForUser(const CTIDB_PkID& userPkid, ProfileList& out) const
{
    out.clear();
    return mUserPkidToProfileList.findValue(userPkid, out);
}

namespace {
// Appends the element unless the list holds one the same; true when added.
template <class Map, class Element, class Same>
bool addOnce(CtiLogStream& trace, Map& lists, const CTIDB_PkID& userPkid, const Element& element, Same same,
             const char* cacheName)
{
    auto it = lists.find(userPkid);
    bool added = true;
    if (it != lists.end()) {
        traceText(trace, Level::Detailed,
                  std::string("USER CACHE : Before add : CtiCache::") + cacheName + " FOUND size is" +
                      std::to_string(lists.size()) + ":" + std::to_string(it->second.size()));
        added = std::none_of(it->second.begin(), it->second.end(), [&](const Element& e) { return same(e, element); });
        if (added) it->second.push_back(element);
    } else {
        it = lists.emplace(userPkid, typename Map::mapped_type{element}).first;
    }
    traceText(trace, Level::Detailed,
              std::string("USER CACHE : after add : CtiCache::") + cacheName + " sizeis" +
                  std::to_string(it->second.size()));
    return added;
}
}  // namespace

bool CTIUserCache::AddDeviceToUserControlledDeviceList(const CTIDB_PkID& userPkid,
                                                       const CtiDBAccessDeviceInfoLite& device)
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::AddDeviceToUserControlledDeviceList userPkid=" + userPkid);
    return addOnce(CtiTrace, mUserPkidToDeviceList, userPkid, device,
                   [](const CtiDBAccessDeviceInfoLite& a, const CtiDBAccessDeviceInfoLite& b) { return a == b; },
                   "AddDeviceToUserCache");
}

bool CTIUserCache::AddProfileToUserControlledProfileList(const CTIDB_PkID& userPkid,
                                                         const CtiDBAccessProfileInfoLite& profile)
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::AddProfileToUserControlledProfileList userPkid=" + userPkid);
    return addOnce(CtiTrace, mUserPkidToProfileList, userPkid, profile,
                   [](const CtiDBAccessProfileInfoLite& a, const CtiDBAccessProfileInfoLite& b) {
                       return a.mDBProfilePkId == b.mDBProfilePkId;
                   },
                   "AddProfileToUserCache");
}

// A device leaves the user's list whole: every element with its key goes,
// and only a removal counts as success.
bool CTIUserCache::RemoveDeviceFromUserControlledDeviceList(const CTIDB_PkID& userPkid, const CTIDB_PkID& devicePkid)
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::RemoveDeviceFromUserControlledDeviceList userPkid=" + userPkid);
    auto it = mUserPkidToDeviceList.find(userPkid);
    if (it == mUserPkidToDeviceList.end()) return false;
    const size_t removed = std::erase_if(it->second, devicePkidIs(devicePkid));
    if (removed == 0) return false;
    traceText(CtiTrace, Level::Detailed,
              "DEVICE CACHE : After REMOVED : CtiCache::removeFromDeviceCache size is" +
                  std::to_string(it->second.size()));
    return true;
}

bool CTIUserCache::RemoveDeviceFromUserControlledDeviceList(const CTIDB_PkID& userPkid,
                                                            const CtiDBAccessDeviceInfoLite& device)
{
    return RemoveDeviceFromUserControlledDeviceList(userPkid, device.mDBDevicePkId);
}

// ---- Changes for every user ----------------------------------------------------------

bool CTIUserCache::RemoveDeviceFromUserControlledLists(const CTIDB_PkID& devicePkid)
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::RemoveDeviceFromUserControlledLists devPkid=" + devicePkid);
    return eachFirstMatch(mUserPkidToDeviceList, devicePkidIs(devicePkid),
                          [](DeviceList& devices, DeviceList::iterator d) { devices.erase(d); });
}

bool CTIUserCache::UpdateDeviceToUserControlledListsForEMLoginLogout(const CTIDB_PkID& devicePkid,
                                                                     const CtiDBDeviceInfo& device)
{
    traceText(CtiTrace, Level::Detailed,
              "CTIUserCache::UpdateDeviceToUserControlledListsForEMLoginLogout devPkid=" + devicePkid +
                  " Restricted=" + std::to_string(flag(device.mbDBDeviceRestricted)));
    return eachFirstMatch(mUserPkidToDeviceList, devicePkidIs(devicePkid), [&](DeviceList&, DeviceList::iterator d) {
        d->mbDBDeviceRestricted = device.mbDBDeviceRestricted;
    });
}

bool CTIUserCache::UpdateDeviceToUserControlledLists(const CtiDbDeviceConfigurationChangeNotify& notice)
{
    const CTIDB_DeviceName oldName = notice.mOldDeviceName.c_str();
    const CtiDBAccessDeviceInfoLite renamed{notice.mDeviceName.c_str(), notice.mDevicePkId.c_str(),
                                            notice.mbDeviceRestricted};
    traceText(CtiTrace, Level::Detailed,
              "CTIUserCache::UpdateDeviceToUserControlledLists devPkid=" + renamed.mDBDevicePkId + " oldName=" +
                  oldName + " newName=" + renamed.mDBDeviceName +
                  " Restricted=" + std::to_string(flag(renamed.mbDBDeviceRestricted)));
    return eachFirstMatch(
        mUserPkidToDeviceList, [&](const CtiDBAccessDeviceInfoLite& e) { return e.mDBDeviceName == oldName; },
        [&](DeviceList& devices, DeviceList::iterator d) {
            devices.erase(d);
            devices.push_back(renamed);
        });
}

bool CTIUserCache::UpdateProfileInfoForControlledProfileListForAllUsers(const CTIDB_PkID& profilePkid,
                                                                        const CTIDB_DeviceName& profileName)
{
    traceText(CtiTrace, Level::Detailed,
              "CTIUserCache::UpdateProfileInfoForControlledProfileListForAllUsers Pkid=" + profilePkid +
                  " Name=" + profileName);
    eachFirstMatch(
        mUserPkidToProfileList, [&](const CtiDBAccessProfileInfoLite& e) { return e.mDBProfilePkId == profilePkid; },
        [&](ProfileList&, ProfileList::iterator p) { p->mDBProfileName = profileName; });
    return true;
}

// ---- A profile leaves a user's list, with the devices logged in with it ----------

bool CTIUserCache::RemoveProfileAndAssociatedDevicesFromUserControlledDeviceList(
    const CTIDB_PkID& userPkid, const CtiDBAccessProfileInfoLite& profile, SdlProcessBase* sender)
{
    const CTIDB_PkID& profilePkid = profile.mDBProfilePkId;
    traceText(CtiTrace, Level::Detailed,
              "CTIUserCache::RemoveProfileAndAssociatedDevicesFromUserControlledDeviceList userPkid=" + userPkid +
                  " profilePkid=" + profilePkid);
    size_t profilesLeft = 0;
    bool result = false;
    auto profiles = mUserPkidToProfileList.find(userPkid);
    if (profiles != mUserPkidToProfileList.end()) {
        auto p = firstMatch(profiles->second,
                            [&](const CtiDBAccessProfileInfoLite& e) { return e.mDBProfilePkId == profilePkid; });
        if (p != profiles->second.end()) profiles->second.erase(p);
        profilesLeft = profiles->second.size();
        result = true;
    }

    DevicePkidToLoggedInDeviceInfoList& loggedIn = mUserPkidToLoggedInUserDeviceList[userPkid];
    for (auto it = loggedIn.begin(); it != loggedIn.end();) {
        CtiDBAccessLoggedInDeviceInfo& device = it->second;
        if (device.mDBEMProfilePkId != profilePkid) {
            ++it;
            continue;
        }
        // The user logged in on the device keeps it, without the profile's reason.
        const bool keep = device.mEMTypes & kEMUserLoggedIn;
        const uint32_t emTypes = keep ? kEMUserLoggedIn : 0;
        if (keep) device.mEMTypes = kEMUserLoggedIn;
        notifySubscribers(sender, userPkid, it->first, device.mDeviceName, CtiRemoveDeviceByDeleteProfileNotification,
                          emTypes);
        it = keep ? std::next(it) : loggedIn.erase(it);
    }
    traceText(CtiTrace, Level::Detailed, "PROFILE CACHE : size = " + std::to_string(profilesLeft));
    return result;
}

void CTIUserCache::notifySubscribers(SdlProcessBase* sender, const CTIDB_PkID& userPkid, const CTIDB_PkID& devicePkid,
                                     const CTIDB_DeviceName& deviceName, CtiChangeNotificationType type,
                                     uint32_t emTypes) const
{
    if (!SubscriptionExistsForUserChangeNotification(userPkid)) return;
    CTIDB_LoginUserId loginId;
    GetLoginUserId(userPkid, loginId);
    CtiDbChangeInfo change;
    change.mDevicePkid = devicePkid.c_str();
    change.mUserPkid = userPkid.c_str();
    change.mLoginUserId = loginId.c_str();
    change.mDeviceName = deviceName.c_str();
    change.mChangeNotificationType = type;
    change.mEMTypes = emTypes;
    sendUserDeviceChange(sender, change);
}
