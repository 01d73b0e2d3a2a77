// Devices and device profiles: deletions, reroute search spaces, profile
// renames, pool moves and configuration changes, and the do-not-disturb
// option of a profile for every device it is logged in on.

#include <algorithm>

#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsChangeNotifyUsers.h"

namespace {
const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForDevice";
const char* const kCacheProcess = "CTIDbAccess";
const char* const kRegistrationManager = "CTIDeviceRegManager";
const char* const kDeviceLineManager = "CTIDeviceLineMgr";
// Emergency-call devices are not ours to follow.
constexpr uint32_t kClassEmcc = 249;
}  // namespace

// Returns true on each path: for a skipped class, for an insert that is merely traced, and for an
// unknown action that is traced as an error. The result therefore does not tell the caller whether
// a notice went out.
bool CTIDbChangeNotify::ProcessDbChangeForDevice(CDBString& change)
{
    const std::string action = change.getValue("action");
    detailed(kHandler, " ChangeAction= ", action, " Change=", static_cast<const std::string&>(change));
    // Tested before the action is looked at, so a record of this class leads to no notice.
    if (getUInt(change.getNewValue("tkClass")) == kClassEmcc)
        return true;
    if (action == "U") {
        updateDevice(change);
    } else if (action == "D") {
        // A deleted row is described by its old image, so name and pkid are both taken from the
        // old values.
        CtiDeviceDeletedFromDbNotify deleted;
        deleted.mDeviceName = change.getOldValue("name").c_str();
        deleted.mDevicePkid = change.getOldValue("pkid").c_str();
        send(deleted, kCacheProcess);
        detailed(kHandler, " Db Change Delete for Device ", deleted.mDeviceName.c_str(), " DevicePkid=",
                 deleted.mDevicePkid.c_str());
    } else if (action == "I") {
        detailed(kHandler, " Db Change Add for Device ", change.getNewValue("name"));
    } else {
        error(kHandler, " Unknown Change Action ", action);
    }
    return true;
}

// One update can send several notices, in a fixed order: the do-not-disturb option, then the
// reroute search space, then either the profile notice or the pool and configuration notices. Each
// part makes its own test, so a record whose option and reroute space both changed produces both
// of those and still goes on to the last part.
void CTIDbChangeNotify::updateDevice(CDBString& change)
{
    CCtiApiDeviceName name;
    name = change.getNewValue("name").c_str();
    CCtiApiPKID key, user;
    key = change.getNewValue("pkid").c_str();
    user = change.getNewValue("fkenduser").c_str();
    const uint32_t newOption = getUInt(change.getNewValue("tkdndoption"));
    // The parsed numbers are compared, not the column texts. The record's own pkid is passed as
    // the profile key without a check that it is a profile; GenDNDOptionChangeForProfileNotify
    // sends nothing when its read finds no devices for that key.
    if (getUInt(change.getOldValue("tkdndoption")) != newOption)
        GenDNDOptionChangeForProfileNotify(key, newOption);

    CCtiApiPKID oldReroute, newReroute;
    oldReroute = change.getOldValue("fkcallingsearchspace_reroute").c_str();
    newReroute = change.getNewValue("fkcallingsearchspace_reroute").c_str();
    detailed(kHandler, " DeviceName =", name.c_str(), " DevicePkid=", key.c_str(), " OldRerouteCSS=", oldReroute.c_str(),
             " NewRerouteCSS=", newReroute.c_str());
    // Only a difference between old and new is told, and the notice carries the new value alone.
    // Replacing space A by B sends B; an update that leaves A in place sends nothing here.
    if (!(oldReroute == newReroute)) {
        CtiDbRerouteCSSChangedNotify reroute;
        reroute.mDeviceName = name;
        reroute.mDevicePkid = key;
        reroute.mRerouteCSS = newReroute;
        send(reroute, kCacheProcess);
    }

    // The first character of the column decides, and an empty column takes the device branch. A
    // profile gets a short notice with pkid and name; the pool and configuration steps are for
    // devices alone.
    if (change.getNewValue("tkdeviceprofile").starts_with('1')) {
        CtiDbChangeProfileConfigurationChangeNotify profile;
        profile.mProfilePkid = key;
        profile.mProfileName = name;
        send(profile, kCacheProcess);
    } else {
        // A pool move is told before the configuration notice. The latter follows whether or not
        // the pool changed, and carries the new pool's pkid as well.
        if (change.getOldValue("fkdevicepool") != change.getNewValue("fkdevicepool"))
            sendDeviceMovedToPool(change.getNewValue("fkdevicepool"), name);
        sendDeviceConfiguration(change, key, user);
    }
    detailed(kHandler, " Db Change Update for Device ", name.c_str());
}

// Builds a pool change notice for a single device. The pool's node list is read first and copied
// in, so the receivers get the nodes together with the device name. If the read fails, neither
// receiver is told.
void CTIDbChangeNotify::sendDeviceMovedToPool(const std::string& pool, const CCtiApiDeviceName& device)
{
    detailed(kHandler, " DevicePool change detected=");
    CtiDbDevicePoolChangeNotify notice;
    notice.mDevicePoolPkid = pool.c_str();
    // Starts out zeroed, so a slot that the read does not fill reaches the notice as 0.
    dBProcs::PoolNodeList nodes = {};
    // A pool without nodes would take the device off every node.
    if (!mDb.ReadDevicePoolConfig(notice.mDevicePoolPkid, nodes)) {
        error(kHandler, " device pool not read, no pool change sent DPPkid=", notice.mDevicePoolPkid.c_str(),
              " DeviceName=", device.c_str());
        return;
    }
    // Copies all slots, not just the used ones, so both arrays must hold at least kCtiMaxPoolNodes
    // entries.
    for (size_t i = 0; i < kCtiMaxPoolNodes; ++i)
        notice.mNodeIds[i] = static_cast<uint32_t>(nodes[i]);
    // The count has to agree with the number of names pushed into mDeviceNames, here one.
    notice.mDeviceCount = 1;
    notice.mDeviceNames.push_back(device);
    send(notice, kRegistrationManager);
    send(notice, kDeviceLineManager);
}

// Fills the notice from the change record, then reads the device by key and user. That read acts
// as a gate: its values go to the trace, not into the notice, but the notice is sent only if it
// succeeds.
void CTIDbChangeNotify::sendDeviceConfiguration(CDBString& change, const CCtiApiPKID& key, const CCtiApiPKID& user)
{
    CtiDbDeviceConfigurationChangeNotify notice;
    notice.mDeviceName = change.getNewValue("name").c_str();
    // Old and new name travel together, so a rename shows in this one notice.
    notice.mOldDeviceName = change.getOldValue("name").c_str();
    notice.mDeviceType = static_cast<DeviceType>(leadingDecimal(change.getNewValue("tkmodel")));
    // Exactly "t" turns the flag on; any other text, an empty one included, leaves it off.
    notice.mHotelingFlag = change.getNewValue("allowhotelingflag") == "t";
    notice.mDeviceId = static_cast<uint32_t>(leadingDecimal(change.getNewValue("ctiid")));
    notice.mDevicePoolPkId = change.getNewValue("fkdevicepool").c_str();
    notice.mDevicePkId = key;
    notice.mDeviceUserLocale = static_cast<DBLTypeUserLocale>(leadingDecimal(change.getNewValue("tkuserlocale")));
    notice.mProtocol =
        convertDbDeviceProtocolToCti(static_cast<uint32_t>(leadingDecimal(change.getNewValue("tkdeviceprotocol"))));
    notice.mProduct = static_cast<DBLTypeProduct>(leadingDecimal(change.getNewValue("tkproduct")));
    // The sense is inverted: the column allows control while the member restricts it. "f" gives
    // true, and any other text gives false.
    notice.mbDeviceRestricted = change.getNewValue("allowcticontrolflag") == "f";
    notice.mCommonDeviceConfigPkid = change.getNewValue("fkcommondeviceconfig").c_str();
    notice.mOutboundCallRollOverMode = static_cast<uint32_t>(leadingDecimal(change.getNewValue("tkoutboundcallrollover")));
    notice.mbBIBEnabled =
        getBibEnabledFlag(static_cast<unsigned>(leadingDecimal(change.getNewValue("tkstatus_builtinbridge"))));
    notice.mPhoneTemplatePkid = change.getNewValue("fkphonetemplate").c_str();
    notice.mDNDOption = static_cast<_DBLTypeDNDOption_>(getUInt(change.getNewValue("tkdndoption")));
    notice.mCommonPhoneConfigPkid = change.getNewValue("fkcommonphoneconfig").c_str();

    CtiDBDeviceInfo record;
    DBLTypeUserLocale locale = static_cast<DBLTypeUserLocale>(1);
    // On failure the notice filled above is dropped without a trace from this method.
    if (!mDb.ReadDeviceInfoFromDB(key, user, record, locale))
        return;
    detailed("Db::newReadDeviceInfoFromDB returned ", " DND=", static_cast<int>(record.mbDNDStatus),
             " EM.profilePkid=", record.mDBEMProfilePkId.c_str(), " EM.base=", static_cast<unsigned long>(record.mDBEMBase),
             " EM.DevRest=", static_cast<int>(record.mbDBDeviceRestricted), " EM.Locale=", static_cast<int>(locale),
             " EM.userId=", record.mDBLoginUserId.toUTF8(false), " EM.mismatchlogin=",
             static_cast<int>(record.mDBMismatchedLoginFlag), " EM.DNDOption=", static_cast<int>(record.mDNDOption));
    send(notice, kCacheProcess);
}

void CTIDbChangeNotify::GenDNDOptionChangeForProfileNotify(const CCtiApiPKID& profile, uint32_t option)
{
    std::vector<CtiDbDNDInfo> devices;
    const auto dndOption = static_cast<_DBLTypeDNDOption_>(option);
    // A failed read and an empty list end the same way, with no notice. Otherwise the notice holds
    // just the option, and sendDndInBatches gets the devices separately.
    if (!mDb.ReadDNDOptionInfoForProfileFromDB(profile, dndOption, devices) || devices.empty())
        return;
    CtiDbDNDOptionChangeForProfileNotify notice;
    notice.mDNDOption = dndOption;
    sendDndInBatches(notice, devices);
}

// Sends a device's lines in pages of at most kCtiMaxLinesPerPage, each notice repeating the device
// key and the emDevice flag. With a page size of 4, ten lines would go out as 0 to 3, 4 to 7 and 8
// to 9.
void CTIDbChangeNotify::UpdateLineInfo(const CCtiApiPKID& device, const std::vector<CtiDBLineInfo>& lines, bool emDevice)
{
    // The loop below would send nothing for an empty list, so one notice without lines is sent to
    // report that the device has none.
    if (lines.empty()) {
        send(CtiDbChangeUpdateLineInfoForDeviceAddedNotify(device, lines, emDevice), kCacheProcess);
        return;
    }
    for (size_t first = 0; first < lines.size(); first += kCtiMaxLinesPerPage) {
        // The bound keeps the last page from running past the end of the vector when the line
        // count is no multiple of the page size.
        const size_t last = std::min(lines.size(), first + kCtiMaxLinesPerPage);
        const std::vector<CtiDBLineInfo> batch(lines.begin() + first, lines.begin() + last);
        send(CtiDbChangeUpdateLineInfoForDeviceAddedNotify(device, batch, emDevice), kCacheProcess);
    }
}
