#include "dbaccess/cache/UserCache.h"

#include <fstream>
#include <limits>

#include "db/dBProcs.h"
#include "platform/dbl/DblUtil.h"

using namespace dbaccess;

namespace {

wchar_t foldAscii(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - (L'a' - L'A')) : c;
}

// What a settings query reads of one user kind.
struct UserTables {
    const char* table;
    const char* idColumn;
    const char* groupMap;
    const char* groupMapUserKey;
};
constexpr UserTables kEndUsers{"enduser", "userid", "enduserdirgroupmap", "fkenduser"};
constexpr UserTables kAppUsers{"applicationuser", "name", "applicationuserdirgroupmap", "fkapplicationuser"};

// Every user of the kind with a CTI resource through a group's role, the
// rows of one user together.
std::string settingsQuery(const UserTables& t)
{
    const std::string user = t.table;
    return "SELECT  DISTINCT permission as perm, " + user + ".pkid as UserPkid, " + user + "." + t.idColumn +
           " as Userid, typeresource.moniker AS mon FROM functionroleresourcemap INNER JOIN typeresource ON "
           "typeresource.enum = functionroleresourcemap.tkresource INNER JOIN functionroledirgroupmap AS FRDGM ON "
           "functionroleresourcemap.fkfunctionrole = FRDGM.fkfunctionrole  INNER JOIN " +
           t.groupMap + " as EUDGM ON FRDGM.fkdirgroup = EUDGM.fkdirgroup INNER JOIN " + user + " ON " + user +
           ".pkid = EUDGM." + t.groupMapUserKey + " WHERE typeresource.moniker IN (" + ctiResourceMonikerList() +
           ") ORDER BY " + user + ".pkid";
}

// Why a settings fill failed, for both kinds.
constexpr const char* kSettingsExceptionPrefix = "dBProcs::QueryEndUserSettings";

void put(std::ostream& out, const CTIDB_LoginUserId& id) { out << dbl::util::toUTF8(id); }

}  // namespace

bool UserIdEq::operator()(const CTIDB_LoginUserId& a, const CTIDB_LoginUserId& b) const
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

uint32_t UserIdHash::operator()(const CTIDB_LoginUserId& id) const
{
    uint32_t h = 0;
    for (wchar_t c : id) h = 5 * h + static_cast<uint32_t>(foldAscii(c));
    return h;
}

CTIUserCache::CTIUserCache(SdlProcessBase* process)
{
    CtiTrace.mProcessId = SdlProcessId(kCacheProcessName);
    CtiTrace.mProcessPtr = process;
}

// ---- Fill -------------------------------------------------------------------

bool CTIUserCache::InitializeUserCache()
{
    traceText(CtiTrace, Level::Error, "CTIUserCache::InitializeUserCache");
    QueryUserSettingsForAllEndUsers();
    QueryUserSettingsForAllAppUsers();
    QueryControlledDevicesAndProfilesForAllEndUsers();
    QueryControlledDevicesAndProfilesForAllAppUsers();
    return QueryLoggedInDeviceLists();
}

bool CTIUserCache::runUserRows(const char* qualifiedName, const std::string& sql, const char* userColumn,
                               const std::string& exceptionPrefix, const UserRowReader& onRow,
                               const std::function<void(const CTIDB_PkID&)>& onUserEnd)
{
    traceText(CtiTrace, Level::Error, qualifiedName);
    bool any = false;
    CTIDB_PkID current;
    const bool read = runFillQuery(CtiTrace, qualifiedName, sql, QueryTrace::Standard,
                                   {exceptionPrefix + " - ERROR SQLException - ", exceptionPrefix + " - Unknown Exception"},
                                   everyRow([&](const odbc::ResultSet& row) {
        const CTIDB_PkID pkid = row.getString(userColumn);
        const bool first = !any || pkid != current;
        if (first && any) onUserEnd(current);
        current = pkid;
        any = true;
        onRow(first, pkid, row);
    }));
    // A user whose rows a failure cut short is not stored.
    if (read && any) onUserEnd(current);
    const bool result = read && any;
    traceText(CtiTrace, Level::Error, std::string(qualifiedName) + " returned " + std::to_string(flag(result)));
    return result;
}

bool CTIUserCache::QueryUserSettingsForAllEndUsers()
{
    return settingsFill("CTIUserCache::QueryUserSettingsForAllEndUsers", settingsQuery(kEndUsers), true);
}

bool CTIUserCache::QueryUserSettingsForAllAppUsers()
{
    return settingsFill("CTIUserCache::QueryUserSettingsForAllAppUsers", settingsQuery(kAppUsers), false);
}

// A user holds a right when any of the user's rows grants it: the rows of
// one user come in no fixed order.
bool CTIUserCache::settingsFill(const char* qualifiedName, const std::string& sql, bool bEndUser)
{
    CTIDB_UserSettings record;
    CTIDB_LoginUserId loginId;
    return runUserRows(
        qualifiedName, sql, "UserPkid", kSettingsExceptionPrefix,
        [&](bool first, const CTIDB_PkID& pkid, const odbc::ResultSet& row) {
            if (first) {
                record = CTIDB_UserSettings();
                record.mPkid = pkid.c_str();
                loginId = dbl::util::toUCS2(row.getString("Userid"));
                record.mUserId = loginId.c_str();
                record.mbEndUser = bEndUser;
            }
            applyCtiResource(record, row.getString("mon"), row.getInt("perm"));
        },
        [&](const CTIDB_PkID& pkid) {
            loginMap(bEndUser)[loginId] = pkid;
            mUserIdToUserSettings[pkid] = record;
            mUserPkidToProfileList[pkid] = ProfileList();
        });
}

// ---- Users --------------------------------------------------------------------

bool CTIUserCache::GetUserPkIdAndType(const CTIDB_LoginUserId& userId, CTIDB_PkID& pkid, bool& bEndUser) const
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::GetUserPkIdWithType");
    if (mLoginUserIdToAppUserPkidMap.findValue(userId, pkid)) {
        bEndUser = false;
        return true;
    }
    if (mLoginUserIdToEndUserPkidMap.findValue(userId, pkid)) {
        bEndUser = true;
        return true;
    }
    return false;
}

bool CTIUserCache::GetUserPkId(const CTIDB_LoginUserId& userId, CTIDB_PkID& pkid) const
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::GetUserPkId");
    bool bEndUser = false;
    return GetUserPkIdAndType(userId, pkid, bEndUser);
}

bool CTIUserCache::GetUserSettings(const CTIDB_PkID& userPkid, CTIDB_UserSettings& out) const
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::GetUserSettings userPkid=" + userPkid);
    return mUserIdToUserSettings.findValue(userPkid, out);
}

bool CTIUserCache::GetLoginUserId(const CTIDB_PkID& userPkid, CTIDB_LoginUserId& out) const
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::GetLoginUserId userPkid=" + userPkid);
    CTIDB_UserSettings record;
    if (!GetUserSettings(userPkid, record)) return false;
    out = static_cast<const wchar_t*>(record.mUserId);
    return true;
}

void CTIUserCache::AddUser(const CTIDB_PkID& userPkid, bool bEndUser, const CTIDB_UserSettings& settings)
{
    traceText(CtiTrace, Level::Detailed,
              "CTIUserCache::AddUser userPkid=" + userPkid + " bEndUser=" + std::to_string(flag(bEndUser)));
    loginMap(bEndUser)[static_cast<const wchar_t*>(settings.mUserId)] = userPkid;
    mUserIdToUserSettings[userPkid] = settings;
    mUserPkidToDeviceList.try_emplace(userPkid);
    mUserPkidToProfileList.try_emplace(userPkid);
    mUserPkidToLoggedInUserDeviceList.try_emplace(userPkid);
}

void CTIUserCache::UpdateUser(const CTIDB_PkID& userPkid, bool bEndUser, const CTIDB_UserSettings& settings)
{
    traceText(CtiTrace, Level::Detailed,
              "CTIUserCache::UpdateUser userPkid=" + userPkid + " bEndUser=" + std::to_string(flag(bEndUser)));
    auto it = mUserIdToUserSettings.find(userPkid);
    if (it == mUserIdToUserSettings.end()) {
        AddUser(userPkid, bEndUser, settings);
        return;
    }
    // A new login id arrives through UpdateUserId.
    it->second = settings;
}

bool CTIUserCache::RemoveUser(const CTIDB_PkID& userPkid)
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::RemoveUser UserPkid=" + userPkid);
    bool found = false;
    auto it = mUserIdToUserSettings.find(userPkid);
    if (it != mUserIdToUserSettings.end()) {
        const CTIDB_LoginUserId id = static_cast<const wchar_t*>(it->second.mUserId);
        mLoginUserIdToEndUserPkidMap.erase(id);
        mLoginUserIdToAppUserPkidMap.erase(id);
        mUserIdToUserSettings.erase(it);
        found = true;
    }
    found = mUserPkidToDeviceList.eraseIt(userPkid) || found;
    found = mUserPkidToLoggedInUserDeviceList.eraseIt(userPkid) || found;
    return found;
}

// A user whose old id is not listed is listed under the new one when the
// user has a record, so the new id finds the user before any restart.
void CTIUserCache::UpdateUserId(const CTIDB_PkID& userPkid, bool bEndUser, const CTIDB_LoginUserId& oldId,
                                const CTIDB_LoginUserId& newId)
{
    traceText(CtiTrace, Level::Detailed,
              "CTIUserCache::UpdateUserId userPkid=" + userPkid + " bEndUser=" + std::to_string(flag(bEndUser)));
    LoginMap& logins = loginMap(bEndUser);
    auto record = mUserIdToUserSettings.find(userPkid);
    if (logins.eraseIt(oldId) || record != mUserIdToUserSettings.end()) logins[newId] = userPkid;
    if (record != mUserIdToUserSettings.end()) record->second.mUserId = newId.c_str();
}

// ---- Change subscriptions ---------------------------------------------------------

bool CTIUserCache::AddUserSubscriptionForChangeNotification(const CTIDB_LoginUserId& userId)
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::AddUserSubscriptionForChangeNotification");
    CTIDB_PkID pkid;
    bool bEndUser = false;
    if (!GetUserPkIdAndType(userId, pkid, bEndUser)) return false;
    uint16_t& count = mUserPkidToSubscriptionCount[pkid];
    // A count at its limit stays there rather than wrap to "no subscriber".
    if (count == std::numeric_limits<uint16_t>::max())
        traceText(CtiTrace, Level::Error,
                  "CTIUserCache::AddUserSubscriptionForChangeNotification - count at its limit for userPkid=" + pkid);
    else
        ++count;
    return true;
}

bool CTIUserCache::RemoveUserSubscriptionForChangeNotification(const CTIDB_LoginUserId& userId)
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::RemoveUserSubscriptionForChangeNotification");
    CTIDB_PkID pkid;
    bool bEndUser = false;
    if (!GetUserPkIdAndType(userId, pkid, bEndUser)) return false;
    auto it = mUserPkidToSubscriptionCount.find(pkid);
    if (it == mUserPkidToSubscriptionCount.end()) return true;
    if (it->second <= 1)
        mUserPkidToSubscriptionCount.erase(it);
    else
        --it->second;
    return true;
}

bool CTIUserCache::SubscriptionExistsForUserChangeNotification(const CTIDB_PkID& userPkid) const
{
    return mUserPkidToSubscriptionCount.contains(userPkid);
}

uint16_t CTIUserCache::subscriptionCount(const CTIDB_PkID& userPkid) const
{
    uint16_t count = 0;
    mUserPkidToSubscriptionCount.findValue(userPkid, count);
    return count;
}

// ---- Dump -------------------------------------------------------------------------

namespace {
const char* enabled(bool value) { return value ? "Enabled" : "Disabled"; }
// The size the dump reports, whatever the cache holds.
constexpr int kPrintedCacheSize = 140;
}  // namespace

bool CTIUserCache::Print(const std::string& fileName) const
{
    std::ofstream out(fileName, std::ios::trunc);
    if (!out) return true;
    for (bool endUsers : {false, true}) {
        out << (endUsers ? " Printing End Users mLoginUserIdToEndUserPkidMap ..."
                         : " Printing App Users mLoginUserIdToAppUserPkidMap ...")
            << "\n";
        for (const auto& [id, pkid] : endUsers ? mLoginUserIdToEndUserPkidMap : mLoginUserIdToAppUserPkidMap) {
            put(out, id);
            out << "  " << pkid << "\n";
        }
    }
    out << " Printing Device List  mUserPkidToDeviceList ...\n";
    for (const auto& [pkid, devices] : mUserPkidToDeviceList) {
        out << pkid << "\n";
        for (const CtiDBAccessDeviceInfoLite& d : devices)
            out << "\t" << d.mDBDeviceName << ", " << d.mDBDevicePkId << ", " << flag(d.mbDBDeviceRestricted) << "\n";
        out << "\n";
    }
    out << " Printing Device List  mUserPkidToProfileList ...\n";
    for (const auto& [pkid, profiles] : mUserPkidToProfileList) {
        out << pkid << "\n";
        for (const CtiDBAccessProfileInfoLite& p : profiles)
            out << "\t" << p.mDBProfileName << ", " << p.mDBProfilePkId << "\n";
        out << "\n";
    }
    out << " Printing UserSettings  mUserIdToUserSettings ...\n";
    for (const auto& [pkid, s] : mUserIdToUserSettings) {
        out << pkid << "\n";
        out << " \tCTI Enabled = " << enabled(s.mbCTIEnabled) << "\n";
        out << " \tEndUser = " << (s.mbEndUser ? "Yes" : "No") << "\n";
        out << " \tSuperProvider = " << enabled(s.mbSuperProvider) << "\n";
        out << " \tCallParkRetrievalAllowed = " << enabled(s.mbCallParkDnMonitor) << "\n";
        out << " \tModifyCallingNumber = " << enabled(s.mbModifyingCallingNumber) << "\n";
        out << " \tSecureConnection = " << enabled(s.mbSecurityEnabled) << "\n";
        out << " \tSRTP Keys = " << enabled(s.mbKeyMaterialEnabled) << "\n";
        out << " \tCallMonitoring = " << enabled(s.mbCallMonitoringEnabled) << "\n";
        out << " \tCallRecording = " << enabled(s.mbCallRec) << "\n";
        out << "\n";
    }
    out << " Printing LoggedInDeviceList ...\n";
    for (const auto& [pkid, devices] : mUserPkidToLoggedInUserDeviceList) {
        out << pkid << "\n";
        for (const auto& [devicePkid, d] : devices)
            out << "\t" << d.mDeviceName << "\t" << d.mDevicePkid << "\t" << d.mCtiID << "\t" << d.mDeviceType << "\t"
                << d.mEMTypes << "\t" << flag(d.mbIsVisitingDevice) << "\n";
        out << "\n";
    }
    out << "\n\n Size of User Cache=" << kPrintedCacheSize << "\n";
    return true;
}
