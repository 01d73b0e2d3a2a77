// Users renamed or removed, and roles whose resources or user groups
// changed: the cache hears of the first, the role's holders get their CTI
// settings computed anew for the second.

#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "signals/SignalsChangeNotifyUsers.h"

namespace {
const char* const kCacheProcess = "CTIDbAccess";
}

bool CTIDbChangeNotify::ProcessDbChangeForEndUser(CDBString& change, bool isEndUser)
{
    const std::string action = change.getValue("action");
    detailed("CTIDbChangeNotify::ProcessDbChangeForEndUserMap", " Change is ", action);
    const char* loginColumn = isEndUser ? "userid" : "name";
    std::string pkid;
    if (action == "I" || action == "U") {
        pkid = change.getNewValue("pkid");
    } else if (action == "D") {
        pkid = change.getOldValue("pkid");
    } else {
        error("CTIDbChangeNotify::ProcessDbChangeForEndUser", " ERROR incorrect Change Action ", action);
        return false;
    }
    if (action == "I") {
        detailed("CTIDbChangeNotify::processChangeNotificationForEndUser_Add", " enduser ", pkid);
        return true;
    }
    if (action == "U") {
        detailed("CTIDbChangeNotify::processChangeNotificationForEndUser_Update", " enduser ", pkid);
        const std::string oldName = change.getOldValue(loginColumn);
        const std::string newName = change.getNewValue(loginColumn);
        if (oldName == newName)
            return true;
        CtiDbChangeUserIdChangedNotify renamed;
        renamed.mUserPkid = pkid.c_str();
        renamed.mbEndUser = isEndUser;
        renamed.mOldUserId = getUCS2String(oldName).c_str();
        renamed.mNewUserId = getUCS2String(newName).c_str();
        send(renamed, kCacheProcess);
        return true;
    }
    detailed("CTIDbChangeNotify::processChangeNotificationForEndUser_Delete", " enduser ", pkid);
    CtiDbChangeUserRemovedNotify removed;
    removed.mUserPkid = pkid.c_str();
    removed.mUserId = getUCS2String(change.getOldValue(loginColumn)).c_str();
    send(removed, kCacheProcess);
    return true;
}

namespace {

// The role and its second key of a role-map record; false for an unknown action.
bool roleKeys(CDBString& change, const std::string& action, const char* column, CCtiApiPKID& role,
              CCtiApiPKID& other)
{
    const bool isDelete = action == "D";
    if (!isDelete && action != "I" && action != "U")
        return false;
    role = (isDelete ? change.getOldValue("fkfunctionrole") : change.getNewValue("fkfunctionrole")).c_str();
    other = (isDelete ? change.getOldValue(column) : change.getNewValue(column)).c_str();
    return true;
}

} // namespace

bool CTIDbChangeNotify::ProcessDbChangeForFunctionRoleResourceMap(CDBString& change)
{
    static const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForFunctionRoleResourceMap";
    const std::string action = change.getValue("action");
    detailed(kHandler, " Change is ", action);
    CCtiApiPKID role, resource;
    if (!roleKeys(change, action, "tkresource", role, resource)) {
        error(kHandler, " ERROR incorrect Change Action ", action);
        return false;
    }
    detailed("CTIDbChangeNotify::processDbChangeForFunctionRoleResourceMap", " functionRole = ", role.c_str(),
             " Resource = ", resource.c_str());
    // No sender given: the procedures send through the query process.
    mDb.processDbChangeForFunctionRoleResourceMap(nullptr, role, resource);
    return true;
}

bool CTIDbChangeNotify::ProcessDbChangeForFunctionRoleDirGroupMap(CDBString& change)
{
    static const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForFunctionRoleDirGroupMap";
    const std::string action = change.getValue("action");
    detailed(kHandler, " Change is ", action);
    CCtiApiPKID role, group;
    if (!roleKeys(change, action, "fkdirgroup", role, group)) {
        error(kHandler, " ERROR incorrect Change Action ", action);
        return false;
    }
    detailed("CTIDbChangeNotify::processDbChangeForFunctionRoleDirGroupMap", " functionRole = ", role.c_str(),
             " dirGroup = ", group.c_str());
    mDb.processDbChangeForFunctionRoleDirGroupMap(nullptr, role, group);
    return true;
}
