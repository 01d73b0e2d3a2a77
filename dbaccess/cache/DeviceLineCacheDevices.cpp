// The device half of the device/line cache: lookups by pkid, name and
// logged-in profile, the values derived from a device and its common
// configurations, and the updates that follow the device change notices.

#include <algorithm>

#include "db/MmmanService.h"
#include "db/dBProcs.h"
#include "dbaccess/cache/CacheNotices.h"
#include "dbaccess/cache/DeviceLineCache.h"

using namespace dbaccess;

namespace {
const char* const kInsertAction = "I";
const char* const kUpdateAction = "U";
const char* const kDeleteAction = "D";

// A device counts as logged in while its record holds a profile pkid, so code that rewrites a
// record must carry that field over or the cache sees a logout.
bool loggedIn(const CtiDBAccessDeviceInfo& device) { return !device.mDBEMProfilePkId.empty(); }

// The devices a do-not-disturb notice names, never more than its slots hold.
size_t listedDevices(const CtiDndDevices& notice)
{
    // The explicit size_t gives both operands one type, which std::min needs.
    return std::min<size_t>(notice.mCount, kCtiMaxNoticeEntries);
}
}  // namespace

// ---- Lookups ---------------------------------------------------------------------

bool CTIDeviceLineCache::CheckDeviceExists(const CTIDB_PkID& devicePkid) const
{
    return mDevicePkidToDeviceInfoMap.contains(devicePkid);
}

// Walks the device map, as the profile is a field of the record and not a key. An empty pkid
// equals the field of a device with no login, so it answers true once such a device is cached.
bool CTIDeviceLineCache::CheckProfileExists(const CTIDB_PkID& profilePkid) const
{
    return std::any_of(mDevicePkidToDeviceInfoMap.begin(), mDevicePkidToDeviceInfoMap.end(),
                       [&](const auto& entry) { return entry.second.mDBEMProfilePkId == profilePkid; });
}

// Appends to out without clearing it, so pkids already there stay. The walk goes on after a match
// because several devices can hold the same profile, and the result tells whether this call added
// one.
bool CTIDeviceLineCache::GetDevicesAssociatedWithProfile(const CTIDB_PkID& profilePkid, PkidList& out) const
{
    bool found = false;
    for (const auto& [pkid, device] : mDevicePkidToDeviceInfoMap) {
        if (device.mDBEMProfilePkId != profilePkid) continue;
        out.push_back(pkid);
        found = true;
    }
    return found;
}

bool CTIDeviceLineCache::GetDeviceInfo(const CTIDB_PkID& devicePkid, CtiDBAccessDeviceInfo& out) const
{
    if (mDevicePkidToDeviceInfoMap.findValue(devicePkid, out)) return true;
    // A miss resets out to a default record, so a reused variable cannot show the previous
    // device's values. GetDeviceName leaves its out as it was.
    out = CtiDBAccessDeviceInfo();
    return false;
}

// Hands out the address of the map's own record, or nullptr on a miss. Later updates show through
// it, and it must not be used once the device is erased.
const CtiDBAccessDeviceInfo* CTIDeviceLineCache::findDevice(const CTIDB_PkID& devicePkid) const
{
    auto it = mDevicePkidToDeviceInfoMap.find(devicePkid);
    return it == mDevicePkidToDeviceInfoMap.end() ? nullptr : &it->second;
}

bool CTIDeviceLineCache::GetDeviceName(const CTIDB_PkID& devicePkid, CTIDB_DeviceName& out) const
{
    auto it = mDevicePkidToDeviceInfoMap.find(devicePkid);
    if (it == mDevicePkidToDeviceInfoMap.end()) return false;
    out = it->second.mDBDeviceName;
    return true;
}

bool CTIDeviceLineCache::GetDevicePkidGivenDeviceName(const CTIDB_DeviceName& name, CTIDB_PkID& out) const
{
    return mDeviceNameToDevicePkidMap.findValue(name, out);
}

bool CTIDeviceLineCache::findDeviceByName(const CTIDB_DeviceName& name, CTIDB_PkID& pkid,
                                          CtiDBAccessDeviceInfo& device) const
{
    // The && skips the second lookup for an unknown name. A false result can still leave pkid
    // filled, when the name is indexed but the record is gone.
    return mDeviceNameToDevicePkidMap.findValue(name, pkid) && mDevicePkidToDeviceInfoMap.findValue(pkid, device);
}

bool CTIDeviceLineCache::getRerouteCSS(const CTIDB_DeviceName& name, CtiDBAccessDeviceInfo& out) const
{
    CTIDB_PkID pkid;
    CtiDBAccessDeviceInfo device;
    const bool found = findDeviceByName(name, pkid, device);
    if (found) out = device;
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::getRerouteCSS" << " DeviceName=" << name;
        if (found) t << " RerouteCSS=" << device.mRerouteCSS;
    });
    return found;
}

DBLTypeDNDOption CTIDeviceLineCache::getCPCDNDOption(const CTIDB_PkID& cpcPkid) const
{
    CtiDBAccessCPCInfo cpc;
    if (mCommonPhoneInfoMap.findValue(cpcPkid, cpc)) return static_cast<DBLTypeDNDOption>(cpc.mDNDOption);
    traceLine(CtiTrace, Level::Error, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::getCPCDNDOption::CPCPkid not found in the Cache-" << " CPCPkid=" << cpcPkid;
    });
    // An uncached configuration gives ringer-off after the error trace, so the caller cannot tell
    // this fallback from a stored setting.
    return DND_OPTION_RINGER_OFF;
}

DBLTypeDNDOption CTIDeviceLineCache::getDNDOption(DBLTypeDNDOption deviceOption, const CTIDB_PkID& cpcPkid) const
{
    // Only DND_OPTION_COMMON_PROFILE defers to the common phone configuration. A device set to
    // DND_OPTION_RINGER_OFF keeps that without a lookup, so a missing configuration is not traced
    // then.
    const DBLTypeDNDOption final = deviceOption == DND_OPTION_COMMON_PROFILE ? getCPCDNDOption(cpcPkid) : deviceOption;
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::getDNDOption-" << " CPCPkid=" << cpcPkid
          << " DevDNDOption=" << static_cast<unsigned>(deviceOption) << " FinalDNDOption=" << static_cast<unsigned>(final);
    });
    return final;
}

DBLTypeIPAddressingMode CTIDeviceLineCache::GetIpAddrMode(const CTIDB_PkID& cdcPkid) const
{
    CtiDBAccessCommonDeviceInfo cdc;
    if (mCommonDeviceInfoMap.findValue(cdcPkid, cdc)) return static_cast<DBLTypeIPAddressingMode>(cdc.mIpAddrMode);
    // Also reached after DeleteCDC, since devices keep the pkid of a deleted configuration.
    return static_cast<DBLTypeIPAddressingMode>(MmmanService::getDefaultIPAddrMode());
}

DBLTypeUserLocale CTIDeviceLineCache::computeUserLocale(DBLTypeUserLocale deviceLocale, const CTIDB_PkID& cdcPkid) const
{
    CtiDBAccessCommonDeviceInfo cdc;
    const bool cached = mCommonDeviceInfoMap.findValue(cdcPkid, cdc);
    // The choice between the two locales is left to mLocaleUtil; 0 takes the place of the
    // configuration's locale when none is cached.
    return mLocaleUtil.GetUserLocale(deviceLocale, static_cast<DBLTypeUserLocale>(cached ? cdc.mUserLocale : 0));
}

bool CTIDeviceLineCache::getBibEnabledFlag(unsigned value)
{
    // The leading :: picks the free function. Without it the name would resolve to this member,
    // which would call itself without end.
    return ::getBibEnabledFlag(value);
}

// ---- Configuration change, rename, deletion -------------------------------------------

int CTIDeviceLineCache::UpdateDevice(CtiDbDeviceConfigurationChangeNotify notice)
{
    const CTIDB_PkID pkid = notice.mDevicePkId.c_str();
    const CTIDB_DeviceName newName = notice.mDeviceName.c_str();
    const CTIDB_DeviceName oldName = notice.mOldDeviceName.c_str();
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::UpdateDevice" << " Pkid=" << pkid << " oldDevName=" << oldName
          << " newDevName=" << newName;
    });
    auto it = mDevicePkidToDeviceInfoMap.find(pkid);
    // An unknown pkid returns 0 and leaves the name index untouched as well.
    if (it == mDevicePkidToDeviceInfoMap.end()) return 0;
    // Starting from a copy keeps the fields not assigned below, such as the login profile, the
    // reroute search space and the do-not-disturb option, which UpdateDeviceDNDOption takes from
    // the same kind of notice.
    CtiDBAccessDeviceInfo device = it->second;
    device.mDBDeviceName = newName;
    device.mDBDeviceType = notice.mDeviceType;
    device.mDBHotelingFlag = notice.mHotelingFlag;
    device.mDBDeviceId = notice.mDeviceId;
    device.mDBDevicePoolPkId = notice.mDevicePoolPkId.c_str();
    device.mDeviceUserLocale = notice.mDeviceUserLocale;
    device.mCommonDevConfigPkId = notice.mCommonDeviceConfigPkid.c_str();
    device.mProtocol = notice.mProtocol;
    device.mProduct = notice.mProduct;
    device.mbDBDeviceRestricted = notice.mbDeviceRestricted;
    device.mOutboundCallRollOverMode = notice.mOutboundCallRollOverMode;
    device.mbBIBEnabled = notice.mbBIBEnabled;
    const CTIDB_PkID newTemplate = notice.mPhoneTemplatePkid.c_str();
    // The template is applied again only when its pkid changes. As in finishGroup, false means the
    // device's own lines and not those of a login profile. The map still holds the old record
    // during this call.
    if (newTemplate != device.mPhoneTemplatePkID) {
        UpdateLineInstanceUsingPhoneTemplate(newTemplate, pkid, false);
        device.mPhoneTemplatePkID = newTemplate;
    }
    mDevicePkidToDeviceInfoMap[pkid] = device;
    // The new name always finds the device, also when the old one was never cached.
    mDeviceNameToDevicePkidMap.erase(oldName);
    // The insert must follow the erase: when both names are the same, say "P1", the reverse order
    // would remove the entry just written.
    mDeviceNameToDevicePkidMap[newName] = pkid;
    return 1;
}

bool CTIDeviceLineCache::DeleteDevice(const CTIDB_DeviceName& deviceName, const CTIDB_PkID& devicePkid)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::DeleteDevice" << " Pkid=" << devicePkid << " DevName=" << deviceName;
    });
    bool erased = mDevicePkidToDeviceInfoMap.eraseIt(devicePkid);
    // The |= evaluates its right side each time, so the later maps are cleaned even after a hit,
    // where || would stop. The result is true if at least one map held the device.
    erased |= mDeviceNameToDevicePkidMap.eraseIt(deviceName);
    erased |= mDevicePkidToDevNumPlanPkidListMap.eraseIt(devicePkid);
    erased |= mDevicePkidToProfileLineInfoListMap.eraseIt(devicePkid);
    erased |= mDevPkidToRemoteDestinationPkidListMap.eraseIt(devicePkid);
    return erased;
}

bool CTIDeviceLineCache::DeleteDevice(const CTIDB_PkID& devicePkid)
{
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << "CTIDeviceLineCache::DeleteDevice" << " Pkid=" << devicePkid; });
    bool erased = mDevicePkidToDeviceInfoMap.eraseIt(devicePkid);
    // The map runs from name to pkid, so without a name the entry has to be searched for by value.
    auto name = std::find_if(mDeviceNameToDevicePkidMap.begin(), mDeviceNameToDevicePkidMap.end(),
                             [&](const auto& entry) { return entry.second == devicePkid; });
    if (name != mDeviceNameToDevicePkidMap.end()) {
        mDeviceNameToDevicePkidMap.erase(name);
        erased = true;
    }
    erased |= mDevicePkidToDevNumPlanPkidListMap.eraseIt(devicePkid);
    erased |= mDevicePkidToProfileLineInfoListMap.eraseIt(devicePkid);
    return erased;
}

// ---- Extension-mobility login and logout -------------------------------------------------

bool CTIDeviceLineCache::UpdateDeviceForEMLoginLogout(const CTIDB_PkID& devicePkid, const CtiDBDeviceInfo& info,
                                                       DBLTypeUserLocale userLocale, const CTIDB_PkID& cdcPkid,
                                                       const CTIDB_PkID& cpcPkid)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::UpdateDeviceForEMLoginLogout" << " Pkid=" << devicePkid;
    });
    // The record is built anew from info. A cached value survives only if it is copied over below.
    CtiDBAccessDeviceInfo device = deviceRecordFrom(info, userLocale, cdcPkid, cpcPkid);
    device.mIpAddrMode = info.mIpAddrMode;
    auto it = mDevicePkidToDeviceInfoMap.find(devicePkid);
    if (it != mDevicePkidToDeviceInfoMap.end()) {
        // A login or logout leaves what the device is: its id, pool, hoteling flag and search space.
        const CtiDBAccessDeviceInfo& cached = it->second;
        // cached refers to the very record that the assignment to it->second overwrites, so these
        // fields must be taken over before it.
        device.mDBHotelingFlag = cached.mDBHotelingFlag;
        device.mDBDeviceId = cached.mDBDeviceId;
        device.mDBDevicePoolPkId = cached.mDBDevicePoolPkId;
        device.mRerouteCSS = cached.mRerouteCSS;
        it->second = device;
        return true;
    }
    // With no cached record, an empty profile pkid means a logout, and there is nothing to update
    // or add.
    if (info.mDBEMProfilePkId.isEmpty()) return false;
    // A login on a device the cache did not hold.
    device.mRerouteCSS.clear();
    return AddDevice(devicePkid, device);
}

// ---- Do-not-disturb ------------------------------------------------------------------------

bool CTIDeviceLineCache::UpdateDeviceDNDOption(CtiDbDeviceConfigurationChangeNotify& notice)
{
    const CTIDB_PkID pkid = notice.mDevicePkId.c_str();
    const CTIDB_PkID cpc = notice.mCommonPhoneConfigPkid.c_str();
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::UpdateDeviceDNDOption " << " DNDOption=" << static_cast<unsigned>(notice.mDNDOption)
          << " CPCPkid=" << cpc << " DevPkid= " << pkid;
    });
    auto it = mDevicePkidToDeviceInfoMap.find(pkid);
    // The option of a logged-in device came with its login, so a change to the device's own
    // setting must not replace it. The notice then keeps its unresolved option.
    if (it == mDevicePkidToDeviceInfoMap.end() || loggedIn(it->second)) return false;
    CtiDBAccessDeviceInfo& device = it->second;
    // The old effective option must be worked out before the record takes the new option and
    // configuration pkid; afterwards both calls would give the same answer.
    const DBLTypeDNDOption oldFinal = getDNDOption(device.mDNDOption, device.mCommonPhoneConfigPkId);
    const DBLTypeDNDOption newFinal = getDNDOption(notice.mDNDOption, cpc);
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::UpdateDeviceDNDOption" << " finalOldDNDOption= " << static_cast<unsigned>(oldFinal)
          << " finalNewDNDOption= " << static_cast<unsigned>(newFinal);
    });
    // The record keeps the raw option and the notice then gets the resolved one. With
    // DND_OPTION_COMMON_PROFILE and a configuration that says ringer-off, the record stores
    // DND_OPTION_COMMON_PROFILE, which UpdateCPC looks for later, and the notice leaves with
    // DND_OPTION_RINGER_OFF.
    device.mDNDOption = notice.mDNDOption;
    device.mCommonPhoneConfigPkId = cpc;
    notice.mDNDOption = newFinal;
    // Compares effective values: going from ringer-off to a common profile that also says
    // ringer-off changes the record but returns false.
    return oldFinal != newFinal;
}

bool CTIDeviceLineCache::UpdateDeviceDNDOptionChangeForProfile(CtiDbDNDOptionChangeForProfileNotify& notice,
                                                                SdlProcessBase* sender)
{
    bool anyCached = false;
    for (size_t i = 0; i < listedDevices(notice); ++i) {
        const CtiDbDNDInfo& entry = notice.mDNDInfo[i];
        auto it = mDevicePkidToDeviceInfoMap.find(entry.mDevicePkid.c_str());
        if (it == mDevicePkidToDeviceInfoMap.end()) continue;
        anyCached = true;
        CtiDBAccessDeviceInfo& device = it->second;
        const DBLTypeDNDOption oldFinal = getDNDOption(device.mDNDOption, device.mCommonPhoneConfigPkId);
        // Each device resolves the shared option through its own phone configuration, so the
        // notice must stay unresolved for the next entry.
        const DBLTypeDNDOption newFinal = getDNDOption(notice.mDNDOption, device.mCommonPhoneConfigPkId);
        // A device listed twice gets one notice at most: the second pass finds the option already
        // stored and sees no difference.
        if (oldFinal != newFinal) sendDndOptionChanged(sender, entry.mDeviceName.c_str(), newFinal);
        traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
            t << "CTIDeviceLineCache::UpdateDeviceDNDOption" << " DeviceName = " << entry.mDeviceName.c_str()
              << " finalOldDNDOption= " << static_cast<unsigned>(oldFinal)
              << " finalNewDNDOption= " << static_cast<unsigned>(newFinal);
        });
        device.mDNDOption = notice.mDNDOption;
    }
    // True means a listed device was cached, not that its effective option changed.
    return anyCached;
}

bool CTIDeviceLineCache::UpdateDeviceDNDStatus(CtiDbDeviceDNDStatusChangeNotify& notice)
{
    bool anyCached = false;
    for (size_t i = 0; i < listedDevices(notice); ++i) {
        const CtiDbDNDInfo& entry = notice.mDNDInfo[i];
        auto it = mDevicePkidToDeviceInfoMap.find(entry.mDevicePkid.c_str());
        if (it == mDevicePkidToDeviceInfoMap.end()) continue;
        anyCached = true;
        // Only the flag is stored; nothing is sent from here, and logged-in devices are updated
        // too.
        it->second.mbDNDStatus = notice.mbDNDStatus;
        traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
            t << "CTIDeviceLineCache::UpdateDeviceDNDStatus " << " DeviceName=" << entry.mDeviceName.c_str();
        });
    }
    return anyCached;
}

// ---- Common device and phone configurations -------------------------------------------------

int CTIDeviceLineCache::UpdateCDC(CtiDbChangeCDCChangedNotify& notice)
{
    const CTIDB_PkID pkid = notice.mCDCPkid.c_str();
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::UpdateCDC" << " Pkid=" << pkid
          << " Locale=" << static_cast<unsigned>(notice.mCDCUserLocale)
          << " IpAddrMode=" << static_cast<unsigned>(notice.mIpAddrMode);
    });
    // Replaces the entry or adds an unknown one. Devices refer to it by pkid, so GetIpAddrMode and
    // computeUserLocale use the new values from their next call.
    mCommonDeviceInfoMap[pkid] = {static_cast<uint32_t>(notice.mCDCUserLocale), notice.mIpAddrMode};
    return 1;
}

bool CTIDeviceLineCache::DeleteCDC(CtiDbChangeCDCDeletedNotify& notice)
{
    const CTIDB_PkID pkid = notice.mCDCPkid.c_str();
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) { t << "CTIDeviceLineCache::DeleteCDC" << " Pkid=" << pkid; });
    return mCommonDeviceInfoMap.eraseIt(pkid);
}

// Sends the mode it is given, not the cached one, to each device that names this configuration. It
// returns 1 even when none does.
int CTIDeviceLineCache::sendIpAddrModeChangeNotification(SdlProcessBase* sender, const CTIDB_PkID& cdcPkid,
                                                          DBLTypeIPAddressingMode mode)
{
    for (const auto& [pkid, device] : mDevicePkidToDeviceInfoMap)
        if (device.mCommonDevConfigPkId == cdcPkid)
            sendIpAddrModeChanged(sender, device.mDBDeviceName, device.mDBDeviceType, mode);
    return 1;
}

bool CTIDeviceLineCache::UpdateCPC(SdlProcessBase* sender, CtiDbChangeCPCChangedNotify& notice)
{
    const CTIDB_PkID pkid = notice.mCPCPkid.c_str();
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::UpdateCPC" << " Pkid=" << pkid << " DNDOption=" << static_cast<unsigned>(notice.mDNDOption)
          << " ActionItem=" << notice.mActionItem;
    });
    // A deletion sends no notices. Devices that still defer to this configuration resolve to
    // ringer-off from then on, through getCPCDNDOption.
    if (notice.mActionItem == kDeleteAction) return mCommonPhoneInfoMap.eraseIt(pkid);
    const bool update = notice.mActionItem == kUpdateAction;
    if (!update && notice.mActionItem != kInsertAction) {
        traceLine(CtiTrace, Level::Error, [&](CtiLogStream& t) {
            t << "CTIDbAccess::UpdateCPC" << " Unknown Change Action " << notice.mActionItem;
        });
        return false;
    }
    mCommonPhoneInfoMap[pkid] = {notice.mDNDOption};
    if (!update) return true;
    bool notified = false;
    for (const auto& [devicePkid, device] : mDevicePkidToDeviceInfoMap) {
        // A device with an option of its own is not affected by the configuration, so only those
        // that defer to it are told.
        if (device.mCommonPhoneConfigPkId != pkid || device.mDNDOption != DND_OPTION_COMMON_PROFILE) continue;
        sendDndOptionChanged(sender, device.mDBDeviceName, notice.mDNDOption);
        notified = true;
    }
    // False after an update means that no cached device follows the configuration; the new option
    // is stored all the same.
    return notified;
}

// ---- Reroute calling search space -------------------------------------------------------------

bool CTIDeviceLineCache::updateRerouteCSS(const CTIDB_DeviceName& deviceName, const CTIDB_PkID& rerouteCSS)
{
    CTIDB_PkID pkid;
    CtiDBAccessDeviceInfo device;
    if (!findDeviceByName(deviceName, pkid, device)) return false;
    // The text "NULL" stands for no search space and is stored as an empty pkid.
    const CTIDB_PkID stored = rerouteCSS == "NULL" ? CTIDB_PkID() : rerouteCSS;
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::updateRerouteCSS cache updated" << " rerouteCSS=" << stored;
    });
    // The local device is a copy, so the change has to go to the map's record. The lookup above
    // found the pkid, so [] does not create an entry.
    mDevicePkidToDeviceInfoMap[pkid].mRerouteCSS = stored;
    return true;
}
