// CTI user settings: the CTI resources that reach a user through user
// groups and function roles, folded into one record; and the bulk refresh
// of the users a role or group change touches, sent in notices.

#include <cstring>

#include "db/dBProcs.h"
#include "db/DbSettings.h"
#include "platform/dbl/DblUtil.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

namespace {

struct UserKind {
    const char* table;
    const char* idColumn;
    const char* groupMap;
    const char* groupMapUserKey;
};

const UserKind& userKind(bool endUser)
{
    static const UserKind kEndUser{"enduser", "userid", "enduserdirgroupmap", "fkenduser"};
    static const UserKind kApplicationUser{"applicationuser", "name", "applicationuserdirgroupmap",
                                           "fkapplicationuser"};
    return endUser ? kEndUser : kApplicationUser;
}

// What one CTI resource row does to the record.
enum class Effect { Flag, Appl, PermissionBit };
struct MonikerRule {
    const char* moniker;
    Effect effect;
    bool UserSettings::*flag;
    uint32_t bit;
};
constexpr MonikerRule kMonikers[] = {
    {"RESOURCE_CTI_CALLING_NUMBER", Effect::Flag, &UserSettings::mbModifyingCallingNumber, 0},
    {"RESOURCE_CTI_ALL_DEVICES", Effect::Flag, &UserSettings::mbSuperProvider, 0},
    {"RESOURCE_CTI_CALL_PARK", Effect::Flag, &UserSettings::mbCallParkDnMonitor, 0},
    {"RESOURCE_CTI_CALL_MONITORING", Effect::Flag, &UserSettings::mbCallMonitoringEnabled, 0},
    {"RESOURCE_CTI_CALL_RECORDING", Effect::Flag, &UserSettings::mbCallRec, 0},
    {"RESOURCE_CTI_APPL", Effect::Appl, nullptr, 0},
    {"RESOURCE_CTI_CONTROL_XFR_CONF", Effect::PermissionBit, nullptr, UserSettings::kXfrConfControl},
    {"RESOURCE_CTI_CONTROL_ROLL_OVER", Effect::PermissionBit, nullptr, UserSettings::kRollOverControl},
};
// Permission bits of "RESOURCE_CTI_APPL".
constexpr int kApplCti = 1;
constexpr int kApplSecurity = 2;
constexpr int kApplKeyMaterial = 4;

// The CTI resources of the users the condition selects. Resources other
// than the CTI ones are dropped in the join, not from the rows: a user
// whose last CTI right was taken still has a row, so the revocation
// reaches it.
std::string userSettingsQuery(const UserKind& kind, const std::string& userCondition, bool ordered)
{
    const std::string monikers = ctiResourceMonikerList();
    return std::string("SELECT DISTINCT frr.permission AS perm, u.pkid AS UserPkid, u.") + kind.idColumn +
           " AS Userid, tr.moniker AS mon FROM " + kind.table + " u LEFT OUTER JOIN " + kind.groupMap + " g ON g." +
           kind.groupMapUserKey + " = u.pkid LEFT OUTER JOIN functionroledirgroupmap frd ON frd.fkdirgroup = g.fkdirgroup"
           " LEFT OUTER JOIN functionroleresourcemap frr ON frr.fkfunctionrole = frd.fkfunctionrole"
           " LEFT OUTER JOIN typeresource tr ON tr.enum = frr.tkresource AND tr.moniker IN (" + monikers + ")"
           " WHERE " + userCondition + (ordered ? " ORDER BY UserPkid" : "");
}

void setUserId(UserSettings& record, const std::string& utf8)
{
    record.mUserId = dbl::util::toUCS2(utf8).c_str();
}

CCtiApiPKID pkidOf(const odbc::ResultSet& rs)
{
    CCtiApiPKID pkid;
    pkid = rs.getString("UserPkid").c_str();
    return pkid;
}

}  // namespace

// A user holds a right when any of its rows grants it, whatever order the
// rows come in: flags are only ever turned on.
void applyCtiResource(UserSettings& record, const std::string& moniker, int perm)
{
    for (const MonikerRule& rule : kMonikers) {
        if (moniker != rule.moniker) continue;
        switch (rule.effect) {
        case Effect::Flag:
            if (perm != 0) record.*rule.flag = true;
            break;
        case Effect::Appl:
            if (perm & kApplCti) record.mbCTIEnabled = true;
            if (!DbSettings::instance().getIsUnRestrictedDVNY()) {
                if (perm & kApplSecurity) record.mbSecurityEnabled = true;
                if (perm & kApplKeyMaterial) record.mbKeyMaterialEnabled = true;
            }
            break;
        case Effect::PermissionBit:
            if (perm == 1) record.mUserPermAndSysC |= rule.bit;
            break;
        }
        return;
    }
}

std::string ctiResourceMonikerList()
{
    std::string monikers;
    for (const MonikerRule& rule : kMonikers) monikers += std::string(monikers.empty() ? "'" : ", '") + rule.moniker + "'";
    return monikers;
}

void dBProcs::ReadCtiUserSettingsFromDB(CCtiApiPKID userPkid, UserSettings& settings, bool endUser)
{
    runProcedure("dBProcs::ReadCtiUserSettingsFromDB", [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto stmt = c.prepareStatement(userSettingsQuery(userKind(endUser), "u.pkid = ?", false));
        stmt->setString(1, userPkid.c_str());
        traceQuery("dBProcs::ReadCtiUserSettingsFromDB", *stmt);
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        CCtiApiPKID seen;
        while (rs && rs->next()) {
            applyCtiResource(settings, rs->getString("mon"), rs->getInt("perm"));
            seen = pkidOf(*rs);
            const std::string userId = rs->getString("Userid");
            traceDetail("ReadCtiUserSettingsReq" + userId);
            setUserId(settings, userId);
        }
        settings.mPkid = seen;
        return true;
    });
}

DBLTypeUserLocale dBProcs::GetUserLocale(DBLTypeUserLocale deviceLocale, DBLTypeUserLocale commonLocale)
{
    const DBLTypeUserLocale chosen = deviceLocale != 0   ? deviceLocale
                                     : commonLocale != 0 ? commonLocale
                                                         : static_cast<DBLTypeUserLocale>(mEPDefaultUserLocale);
    traceDetail("dBProcs::GetUserLocale UserLocale=" + std::to_string(static_cast<int>(chosen)));
    return chosen;
}

void dBProcs::sendUserChange(SdlProcess* via, const DbCtiUserChangeNotifyMsg& notice)
{
    if (mUserChangeSender) {
        mUserChangeSender->sendUserChange(via, notice);
        return;
    }
    traceError("dBProcs - no sender for user-change notices; " + std::to_string(notice.mCount) + " users not sent");
}

void dBProcs::updateUsersAffectedByRoleSettingChange(SdlProcess* via, CCtiApiPKID key, bool keyIsGroup, bool endUsers)
{
    runProcedure("dBProcs::updateUsersAffectedByRoleSettingChange", [&] {
        const UserKind& kind = userKind(endUsers);
        const std::string groups =
            keyIsGroup ? "fkdirgroup = ?"
                       : "fkdirgroup IN (SELECT fkdirgroup FROM functionroledirgroupmap WHERE fkfunctionrole = ?)";
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto stmt = c.prepareStatement(userSettingsQuery(
            kind,
            std::string("u.pkid IN (SELECT DISTINCT ") + kind.groupMapUserKey + " FROM " + kind.groupMap + " WHERE " +
                groups + ")",
            true));
        stmt->setString(1, key.c_str());
        traceQuery("dBProcs::updateUsersAffectedByRoleSettingChange", *stmt);
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        if (!rs || !rs->next()) return true;

        DbCtiUserChangeNotifyMsg notice;
        notice.mbEndUser = endUsers;
        bool more = true;
        while (more) {
            UserSettings& record = notice.mUserSettings[notice.mCount];
            const CCtiApiPKID user = pkidOf(*rs);
            const std::string userId = rs->getString("UserId");
            do {
                applyCtiResource(record, rs->getString("mon"), rs->getInt("perm"));
                more = rs->next();
            } while (more && pkidOf(*rs) == user);
            setUserId(record, userId);
            record.mPkid = user;
            record.mbEndUser = endUsers;
            if (++notice.mCount == DbCtiUserChangeNotifyMsg::kMaxUsers || !more) {
                sendUserChange(via, notice);
                notice = DbCtiUserChangeNotifyMsg();
                notice.mbEndUser = endUsers;
            }
        }
        return true;
    });
}

void dBProcs::processDbChangeForFunctionRoleResourceMap(SdlProcess* via, CCtiApiPKID functionRole, CCtiApiPKID resource)
{
    traceDetail(std::string("processDbChangeForFunctionRoleResourceMap functionRole=") + functionRole.c_str() +
                "resource=" + resource.c_str());
    updateUsersAffectedByRoleSettingChange(via, functionRole, false, true);
    updateUsersAffectedByRoleSettingChange(via, functionRole, false, false);
}

void dBProcs::processDbChangeForFunctionRoleDirGroupMap(SdlProcess* via, CCtiApiPKID functionRole, CCtiApiPKID dirGroup)
{
    traceDetail(std::string("processDbChangeForFunctionRoleDirGroupMap functionRole=") + functionRole.c_str() +
                "dirGroup=" + dirGroup.c_str());
    updateUsersAffectedByRoleSettingChange(via, dirGroup, true, true);
    updateUsersAffectedByRoleSettingChange(via, dirGroup, true, false);
}

void dBProcs::processDbChangeForEndUserDirGroupMap_Update(SdlProcess* via, CCtiApiPKID userPkid, CCtiApiPKID dirGroup,
                                                          bool endUser)
{
    traceDetail(std::string("processDbChangeForEndUserDirGroupMap_Add enduser=") + userPkid.c_str() + "dirGroup=" +
                dirGroup.c_str());
    DbCtiUserChangeNotifyMsg notice;
    notice.mCount = 1;
    notice.mbEndUser = endUser;
    UserSettings& record = notice.mUserSettings[0];
    record.mbEndUser = endUser;
    ReadCtiUserSettingsFromDB(userPkid, record, endUser);
    if (sdlRuntime().systemLog())
        sdlRuntime().systemLog()->appTrace(
            via, kCtiSdiDetailedMask,
            ("dBProcs::processDbChangeForEndUserDirGroupMap_Update - Read using ReadCtiUserSettingsFromDB User[" +
             record.mUserId.toUTF8(true) + "] - perm[" + std::to_string(record.mUserPermAndSysC) + "] ")
                .c_str());
    sendUserChange(via, notice);
}
