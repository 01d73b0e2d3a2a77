// Voice messaging: a pilot's number, and a profile's pilot and default flag,
// kept current in the cache.

#include <strings.h>

#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "signals/SignalsChangeNotifyLines.h"

namespace {
const char* const kCacheProcess = "CTIDbAccess";

// Only a lower-case 't' makes a profile the default.
bool isDefault(const std::string& value)
{
    return value == "t";
}
}  // namespace

bool CTIDbChangeNotify::ProcessDbChangeForVoiceMessagingPilot(CDBString& change)
{
    static const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForVoiceMessagingPilot";
    const std::string action = change.getValue("action");
    detailed(kHandler, " ChangeAction= ", action);
    if (action != "U")
        return false;
    CtiDbVMPilotInfoChangedNotify notice;
    notice.mVMPilotPkid = change.getNewValue("pkid").c_str();
    std::string newNumber = change.getNewValue("directorynumber");
    const std::string oldNumber = change.getOldValue("directorynumber");
    if (oldNumber == newNumber)
        return true;
    detailed("CTIDbChangeNotify::ProcessDbChangeForVoiceMessagingPilot:Update:", " OldVMPilotDN=", oldNumber,
             " NewVMPilotDN=", newNumber);
    if (strcasecmp(newNumber.c_str(), "NULL") == 0)
        newNumber.clear();
    notice.mVMPilotDir = newNumber.c_str();
    send(notice, kCacheProcess);
    return true;
}

bool CTIDbChangeNotify::ProcessDbChangeForVoiceMessagingProfile(CDBString& change)
{
    static const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForVoiceMessagingProfile";
    const std::string action = change.getValue("action");
    detailed(kHandler, " ChangeAction= ", action);
    CtiDbVMProfileInfoChangedNotify notice;
    if (action == "D") {
        notice.mVMProfilePkid = change.getOldValue("pkid").c_str();
        notice.mbDeleteAction = true;
        send(notice, kCacheProcess);
        return true;
    }
    if (action != "I" && action != "U") {
        error(kHandler, " Unknown Change Action ", action);
        return false;
    }
    notice.mVMProfilePkid = change.getNewValue("pkid").c_str();
    notice.mVMPilotPkid = change.getNewValue("fkvoicemessagingpilot").c_str();
    notice.mbDefault = isDefault(change.getNewValue("isdefault"));
    if (action == "U") {
        CCtiApiPKID oldPilot;
        oldPilot = change.getOldValue("fkvoicemessagingpilot").c_str();
        if (oldPilot == notice.mVMPilotPkid && isDefault(change.getOldValue("isdefault")) == notice.mbDefault)
            return true;
    }
    if (mDb.GetVMPilotNumberUsingPkid(notice.mVMPilotPkid, notice.mVMPilotDir))
        send(notice, kCacheProcess);
    return true;
}
