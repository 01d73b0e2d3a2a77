// Do-not-disturb: a device's or profile's status, sent for every device it
// concerns in notices of at most 100, and the option of a common phone
// profile.

#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "signals/SignalsChangeNotifyDevices.h"

namespace {
const char* const kCacheProcess = "CTIDbAccess";
}

// Only an update whose status really flips leads to a notice. An insert and an unchanged status
// return true, a delete returns false, and an unknown action is traced as an error but still
// returns true.
bool CTIDbChangeNotify::ProcessDbChangeForDeviceDND(CDBString& change)
{
    const std::string action = change.getValue("action");
    if (action == "I")
        return true;
    if (action == "D")
        return false;
    if (action != "U") {
        error("CTIDbChangeNotify::ProcessDbChangeForDeviceDND", " Unknown Change Action ", action);
        return true;
    }
    const bool oldStatus = getBool(change.getOldValue("dndstatus"));
    const bool newStatus = getBool(change.getNewValue("dndstatus"));
    if (oldStatus == newStatus)
        return true;
    CCtiApiPKID key;
    key = change.getNewValue("fkdevice").c_str();
    return GenDeviceDNDStatusChangeNotify(key, newStatus);
}

// Turns one key into the list of devices it concerns and sends them all the same status. If the
// read fails, the result depends on the key: true for a profile, false for anything else.
bool CTIDbChangeNotify::GenDeviceDNDStatusChangeNotify(const CCtiApiPKID& key, bool status)
{
    std::vector<CtiDbDNDInfo> devices;
    // The read fails as well for a profile logged in nowhere, which is no
    // failure: nothing is to be told.
    if (!mDb.ReadDNDInfoForChangeNotify(key, devices))
        return mDb.IsDeviceProfile(key);
    CtiDbDeviceDNDStatusChangeNotify notice;
    notice.mbDNDStatus = status;
    sendDndInBatches(notice, devices);
    return true;
}

bool CTIDbChangeNotify::ProcessDbChangeForCommonPhoneConfig(CDBString& change)
{
    static const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForCPC";
    const std::string action = change.getValue("action");
    CCtiApiPKID pkid;
    uint32_t option = 0;
    if (action == "U") {
        pkid = change.getNewValue("pkid").c_str();
        const uint32_t oldOption = getUInt(change.getOldValue("tkdndoption"));
        option = getUInt(change.getNewValue("tkdndoption"));
        // An update that leaves the option alone ends here. Inserts and deletes have nothing to
        // compare and are always told.
        if (oldOption == option)
            return true;
    } else if (action == "I") {
        pkid = change.getNewValue("pkid").c_str();
        option = getUInt(change.getNewValue("tkdndoption"));
    } else if (action == "D") {
        // A delete reports the option the profile had last, taken from the old image.
        pkid = change.getOldValue("pkid").c_str();
        option = getUInt(change.getOldValue("tkdndoption"));
    } else {
        error(kHandler, " Unknown Change Action ", action);
        return false;
    }
    CtiDbChangeCPCChangedNotify notice;
    notice.mCPCPkid = pkid;
    notice.mDNDOption = static_cast<_DBLTypeDNDOption_>(option);
    // All three actions share one notice type, so the action letter is what lets the receiver tell
    // a removal from an addition or an update.
    notice.mActionItem = action;
    send(notice, kCacheProcess);
    detailed(kHandler, " CPCPkid= ", pkid.c_str(), " ChangeAction= ", action);
    return true;
}
