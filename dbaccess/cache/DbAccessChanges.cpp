// What the facade changes when configuration changes while the server
// runs: the composites that touch several caches or a device and its
// profile, and the forwarders to one cache with their trace lines.

#include "dbaccess/cache/DbAccess.h"

#include <algorithm>

using dbaccess::flag;
using dbaccess::Level;
using dbaccess::traceLine;
using dbaccess::traceText;

// ---- Composites ---------------------------------------------------------------

template <class Apply>
bool DbAccess::onDeviceOrProfile(const CTIDB_PkID& pkid, Apply apply)
{
    // The record read here serves only as a test that pkid names a cached device; apply gets the
    // pkid itself and reads what it needs. The false tells apply that the change is the device's
    // own and not one reached through a profile.
    CtiDBAccessDeviceInfo device;
    if (mDeviceLineCache.GetDeviceInfo(pkid, device)) return apply(pkid, false);
    // Not a device: a profile, changed on every device it is logged in on.
    CTIDeviceLineCache::PkidList devices;
    // The pkids are gathered into a local list before the first apply call, so the loop below
    // walks this list and not the cache that the calls are changing. With no device found for the
    // profile the list is empty, apply is not called and the result stays false.
    mDeviceLineCache.GetDevicesAssociatedWithProfile(pkid, devices);
    bool result = false;
    // A false from one device does not stop the loop, so the remaining devices still get the
    // change. Each result overwrites the one before: three devices that answer true, false, true
    // give true.
    for (const CTIDB_PkID& d : devices) result = apply(d, true);
    return result;
}

bool DbAccess::AddLineToDevice(const CTIDB_PkID& devicePkid, const CTIDB_PkID& devNumPlanPkid,
                               const CtiDBAccessLineInfo& line)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::AddLineToDevice" << " devPkid=" << devicePkid << " DevNPPkid=" << devNumPlanPkid;
    });
    // For a device the lambda runs once with the caller's pkid. For a profile it runs once per
    // logged-in device, with that device's pkid and profileLine true, and the same line record
    // goes to each. The inner device parameter must be used here, because devicePkid may be the
    // profile's.
    return onDeviceOrProfile(devicePkid, [&](const CTIDB_PkID& device, bool profileLine) {
        return mDeviceLineCache.AddLine(device, devNumPlanPkid, line, profileLine);
    });
}

bool DbAccess::DeleteLineFromDevice(const CTIDB_PkID& devicePkid, const CTIDB_PkID& devNumPlanPkid)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::DeleteLineFromDevice" << " devPkid=" << devicePkid << " DevNPPkid=" << devNumPlanPkid;
    });
    // Takes the same route as AddLineToDevice, so a line added through a profile is also removed
    // through it, with the same profileLine value handed to the cache. The cache answers with a
    // number, and the comparison turns any nonzero answer into true.
    return onDeviceOrProfile(devicePkid, [&](const CTIDB_PkID& device, bool profileLine) {
        return mDeviceLineCache.DeleteLineFromDevice(device, devNumPlanPkid, profileLine) != 0;
    });
}

bool DbAccess::UpdateLineInfoForDevice(const CTIDB_PkID& devicePkid, const std::vector<CtiDBLineInfo>& lines,
                                       bool profileLines)
{
    // Only a cached device is accepted. Unlike AddLineToDevice there is no fallback to the devices
    // of a profile, and the caller says through profileLines which kind of lines these are.
    if (!mDeviceLineCache.CheckDeviceExists(devicePkid)) return false;
    // The smaller of the two sizes bounds the loop, so a list of 40 lines has its first 36 stored
    // and the last 4 ignored, while a list of 5 is stored whole. An empty list changes nothing and
    // still returns true.
    const size_t n = std::min(lines.size(), kCtiMaxLinesPerPage);
    // Each entry is widened to a full line record and added under its own mDevNumPlanPkid. The
    // single results are not collected, so the true below says that the device was cached and the
    // list was walked.
    for (size_t i = 0; i < n; ++i)
        mDeviceLineCache.AddLine(devicePkid, lines[i].mDevNumPlanPkid.c_str(), fullLineRecordFrom(lines[i]),
                                 profileLines);
    return true;
}

bool DbAccess::AddDeviceToCtrlList(const CTIDB_PkID& devicePkid, const CtiDBDeviceInfo& device,
                                   const CTIDB_PkID& userPkid, DBLTypeUserLocale, const CTIDB_PkID&, const CTIDB_PkID&)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::AddDeviceToCtrlList devPkid=" + devicePkid);
    // A device has to be in the cache before it can be tied to a user, so AddDeviceToCache comes
    // before this call. When the check fails the user's list is left as it was. The check also
    // accepts the pkid of a profile.
    if (!IsDevicePkidInCache(devicePkid)) {
        traceText(CtiTrace, Level::Error, "DbAccess::AddDeviceToCtrlList - did not find device in cache ****");
        return false;
    }
    // The name and the restricted flag come from the record the caller passed, not from the cached
    // one. Note that the user cache takes the user's pkid first, while this method takes the
    // device's first.
    return mUserCache.AddDeviceToUserControlledDeviceList(
        userPkid, {device.mDBDeviceName.c_str(), devicePkid, device.mbDBDeviceRestricted});
}

bool DbAccess::DeleteDeviceFromCtrlList(const CTIDB_PkID& devicePkid, const CTIDB_PkID& userPkid)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::DeleteDeviceFromCtrlList" << " UserPkid=" << userPkid << " devPkid=" << devicePkid;
    });
    CtiDBAccessDeviceInfo device;
    // A cached device is removed with its full short record: name, pkid and restricted flag. When
    // the device has already left the device cache those values can no longer be read, so the
    // removal falls back to the pkid alone. This lets the call work before or after
    // DeleteDeviceFromCache.
    if (mDeviceLineCache.GetDeviceInfo(devicePkid, device))
        return mUserCache.RemoveDeviceFromUserControlledDeviceList(
            userPkid, CtiDBAccessDeviceInfoLite{device.mDBDeviceName, devicePkid, device.mbDBDeviceRestricted});
    return mUserCache.RemoveDeviceFromUserControlledDeviceList(userPkid, devicePkid);
}

bool DbAccess::DeleteDeviceFromCache(const CTIDB_DeviceName& deviceName, const CTIDB_PkID& devicePkid)
{
    static constexpr const char* kName = "DbAccess::DeleteDeviceFromCache";
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << kName << " Pkid=" << devicePkid << " DevName=" << deviceName; });
    // The device cache goes first and decides whether anything else happens: if it does not delete
    // the device, the user lists are not touched and the method returns false.
    if (!mDeviceLineCache.DeleteDevice(deviceName, devicePkid)) return false;
    // A false from this step is only traced, so the logged-in lists below are still worked on.
    if (!mUserCache.RemoveDeviceFromUserControlledLists(devicePkid))
        traceText(CtiTrace, Level::Detailed, std::string(kName) + "RemoveDeviceFromUserControlledLists returned FALSE");
    // The method's result comes from this step alone. What happened to the controlled lists can be
    // seen only in the trace.
    const bool removed = mUserCache.RemoveDeviceFromLoggedInUserList(devicePkid);
    if (!removed)
        traceText(CtiTrace, Level::Detailed, std::string(kName) + "RemoveDeviceFromLoggedInUserList returned FALSE");
    return removed;
}

// The notice is taken by value, so anything the calls below write into it stays out of the
// caller's object.
bool DbAccess::UpdateDeviceInfo(CtiDbDeviceConfigurationChangeNotify notice)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::UpdateDeviceInfo");
    // The three updates run one after another without conditions, because the same device can be
    // held in the device cache, in controlled lists and in logged-in lists. The results of the
    // first two are dropped and the last one is returned.
    mDeviceLineCache.UpdateDevice(notice);
    mUserCache.UpdateDeviceToUserControlledLists(notice);
    return mUserCache.UpdateLoggedInDevice(notice);
}

bool DbAccess::UpdateDeviceLineInfoForEMLoginLogout(const CtiDeviceLineInfoUpdateCacheNotify& notice)
{
    static constexpr const char* kName = "DbAccess::UpdateDeviceLineInfoForEMLoginLogout";
    const CtiDBDeviceInfo& device = notice.mDeviceInfo;
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << kName << " EMProfilePkid = " << device.mDBEMProfilePkId.c_str()
          << " IsVisitingDevice = " << flag(device.mbDBIsVisitingDevice);
    });
    // The mask is tested for one bit, so other bits may be set beside it. Without the
    // device-record bit the notice is not used to change a cache, and the method returns false
    // after the trace line.
    if (!(notice.mEventContentMask & CtiCacheContent_DeviceRecord)) return false;
    const CTIDB_PkID pkid = notice.mDevicePkid.c_str();
    // A failure here is traced but does not end the method: the user cache is still updated below,
    // so one cache may carry the change while the other does not.
    if (!mDeviceLineCache.UpdateDeviceForEMLoginLogout(pkid, device, notice.mDeviceLocale,
                                                       notice.mCommonDevConfigPkid.c_str(),
                                                       notice.mCommonPhoneConfigPkid.c_str()))
        traceText(CtiTrace, Level::Error,
                  std::string(kName) + " - mDeviceLineCache.UpdateDeviceForEMLoginLogout failed ");
    // Gets the same pkid and device record as the device cache did, and its answer becomes the
    // method's result.
    const bool updated = mUserCache.UpdateDeviceToUserControlledListsForEMLoginLogout(pkid, device);
    if (!updated)
        traceText(CtiTrace, Level::Error,
                  std::string(kName) + " - mUserCache.UpdateDeviceToUserControlledListsForEMLoginLogout failed ");
    return updated;
}

// ---- Devices --------------------------------------------------------------------

bool DbAccess::AddDeviceToCache(const CTIDB_PkID& devicePkid, const CtiDBDeviceInfo& info, DBLTypeUserLocale locale,
                                const CTIDB_PkID& cdcPkid, const CTIDB_PkID& cpcPkid)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::AddDeviceToCache devPkid=" + devicePkid);
    // The locale and the two configuration pkids arrive apart from info, and deviceRecordFrom
    // joins them into the one record that the cache stores. User lists are not touched here;
    // AddDeviceToCtrlList does that as a separate step.
    const bool added = mDeviceLineCache.AddDevice(devicePkid, deviceRecordFrom(info, locale, cdcPkid, cpcPkid));
    if (added) traceText(CtiTrace, Level::Error, "DbAccess::AddDeviceToCache - Added Device info successfully");
    return added;
}

bool DbAccess::GetDeviceStaticInfo(DeviceType model, DBLTypeProduct product, CtiDeviceProtocolType protocol,
                                   std::string& deviceTypeName, DBLTypeVtxClass& vtxClass,
                                   CTIDeviceSupportsFeature& features) const
{
    // The caller's protocol is of the type used in signals, so it is converted to the database's
    // type before the lookup. The last three arguments are outputs that the cache fills directly
    // in the caller's variables.
    return mDeviceLineCache.GetDeviceStaticInfo(model, product, ConvertToDBProtocolType(protocol), deviceTypeName,
                                                vtxClass, features);
}

bool DbAccess::IsDevicePkidInCache(const CTIDB_PkID& pkid) const
{
    // True for a device or a profile. Code that needs a real device must ask CheckDeviceExists
    // alone, as UpdateLineInfoForDevice does.
    return mDeviceLineCache.CheckDeviceExists(pkid) || mDeviceLineCache.CheckProfileExists(pkid);
}

CTIDB_DeviceName DbAccess::GetDeviceNameFromPkid(const CTIDB_PkID& devicePkid)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::GetDeviceNameFromPkid Pkid=" + devicePkid);
    CTIDB_DeviceName name;
    // The lookup's own result is not passed on, so callers have to recognise an unknown device by
    // the returned name.
    mDeviceLineCache.GetDeviceName(devicePkid, name);
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << "DbAccess::GetDeviceNameFromPkid" << "Pkid=" << devicePkid << " Name=" << name; });
    return name;
}

// Works by pkid alone and on the device cache only. The user lists are left as they are, whereas
// DeleteDeviceFromCache clears the device from them too.
void DbAccess::DeleteDeviceForEMCC(const CTIDB_PkID& devicePkid) { mDeviceLineCache.DeleteDevice(devicePkid); }

bool DbAccess::UpdateDeviceDNDOption(CtiDbDeviceConfigurationChangeNotify& notice)
{
    return mDeviceLineCache.UpdateDeviceDNDOption(notice);
}

bool DbAccess::UpdateDeviceDNDOptionChangeForProfile(CtiDbDNDOptionChangeForProfileNotify& notice)
{
    // The owning process goes along with this call, which the change for a single device above
    // does without.
    return mDeviceLineCache.UpdateDeviceDNDOptionChangeForProfile(notice, mpProcessCTIDb);
}

bool DbAccess::UpdateDeviceDNDStatus(CtiDbDeviceDNDStatusChangeNotify& notice)
{
    return mDeviceLineCache.UpdateDeviceDNDStatus(notice);
}

int DbAccess::UpdateCommonDeviceConfig(CtiDbChangeCDCChangedNotify& notice) { return mDeviceLineCache.UpdateCDC(notice); }

bool DbAccess::DeleteCommonDeviceConfig(CtiDbChangeCDCDeletedNotify& notice) { return mDeviceLineCache.DeleteCDC(notice); }

int DbAccess::sendIpAddressingModeChangeNotification(CtiDbChangeCDCChangedNotify& notice)
{
    // Only the pkid and the addressing mode are taken from the notice. UpdateCommonDeviceConfig
    // accepts the same notice but does not call this method, so the two are separate steps for the
    // caller.
    return mDeviceLineCache.sendIpAddrModeChangeNotification(mpProcessCTIDb, notice.mCDCPkid.c_str(), notice.mIpAddrMode);
}

DBLTypeIPAddressingMode DbAccess::GetIpAddressingMode(const CTIDB_PkID& cdcPkid)
{
    // The mode is looked up once and kept, so the value in the trace is the value returned. The
    // cast makes the stream print it as a number.
    const DBLTypeIPAddressingMode mode = mDeviceLineCache.GetIpAddrMode(cdcPkid);
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::GetIpAddressingMode-" << " ipAddrMode=" << static_cast<unsigned>(mode) << " cdcPkid=" << cdcPkid;
    });
    return mode;
}

bool DbAccess::UpdateCPC(CtiDbChangeCPCChangedNotify& notice) { return mDeviceLineCache.UpdateCPC(mpProcessCTIDb, notice); }

// ---- Lines, templates, voice mail -------------------------------------------------

bool DbAccess::GetLineInfo(const CTIDB_PkID& devNumPlanPkid, CtiDBAccessLineInfo& out) const
{
    return mDeviceLineCache.GetLineInfo(devNumPlanPkid, out);
}

int DbAccess::UpdatePhoneTemplateInfo(const CTIDB_PkID& templatePkid, const CtiDBAccessPhoneButtonInfo* buttons,
                                      size_t count)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::UpdatePhoneTemplateInfo" << " PTPkid=" << templatePkid
          << " nButtons=" << static_cast<unsigned long>(count);
    });
    // buttons and count are passed on unchecked, so the caller must see to it that buttons points
    // at count readable entries for the whole call. The number returned is the cache's own.
    return mDeviceLineCache.UpdatePhoneTemplateInfo(templatePkid, buttons, count);
}

int DbAccess::DeletePhoneTemplateInfo(const CTIDB_PkID& templatePkid)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::DeletePhoneTemplateInfo PTPkid=" + templatePkid);
    return mDeviceLineCache.DeletePhoneTemplateInfo(templatePkid);
}

bool DbAccess::UpdateVMProfile(const CTIDB_PkID& numPlanPkid, const CTIDB_PkID& profilePkid)
{
    return mDeviceLineCache.UpdateVMProfile(numPlanPkid, profilePkid, mpProcessCTIDb);
}

int DbAccess::UpdateVMPilotForVMProfile(const CTIDB_PkID& profilePkid, const CTIDB_PkID& pilotPkid,
                                        const CTIDB_LineDir& pilotDN, bool isDefault)
{
    return mDeviceLineCache.UpdateVMPilotForVMProfile(profilePkid, pilotPkid, pilotDN, isDefault, mpProcessCTIDb);
}

int DbAccess::UpdateVMPilot(const CTIDB_PkID& pilotPkid, const CTIDB_LineDir& pilotDN)
{
    // Keyed by the pilot's pkid with no profile named, while UpdateVMPilotForVMProfile above names
    // the profile and carries its default flag.
    return mDeviceLineCache.UpdateVMPilot(pilotPkid, pilotDN, mpProcessCTIDb);
}

bool DbAccess::DeleteVMProfile(const CTIDB_PkID& profilePkid) { return mDeviceLineCache.DeleteVMProfile(profilePkid); }

bool DbAccess::UpdatePickupGroupInfo(const CCtiApiCtiLineDir& oldDN, const CCtiApiPartition& oldPartition,
                                     const CCtiApiCtiLineDir& newDN, const CCtiApiPartition& newPartition)
{
    // A group is named here by number and partition together, not by a pkid. The old and new pairs
    // have the same types, so the compiler would accept them swapped; the old pair must come
    // first.
    return mDeviceLineCache.UpdatePickupGroupInfo(oldDN, oldPartition, newDN, newPartition);
}

bool DbAccess::UpdatePGInfoForLine(const CTIDB_PkID& linePkid, const CCtiApiCtiLineDir& dn,
                                   const CCtiApiPartition& partition)
{
    // The trace text is shorter than the method's name, so search the logs for UpdatePGInfo.
    traceText(CtiTrace, Level::Detailed, "DbAccess::UpdatePGInfo");
    return mDeviceLineCache.UpdatePGInfoForLine(linePkid, dn, partition);
}

bool DbAccess::UpdateLineParitionInfo(const CTIDB_PkID& numPlanPkid, const CTIDB_PkID& partitionPkid,
                                      const CTIDB_Partition& partitionName)
{
    return mDeviceLineCache.UpdateLineParitionInfo(numPlanPkid, partitionPkid, partitionName);
}

bool DbAccess::UpdatePartitionToCache(const CTIDB_PkID& partitionPkid, const CTIDB_Partition& partitionName)
{
    // Takes the partition by its own pkid, with no number plan named, while UpdateLineParitionInfo
    // above is about one number plan and the partition it is given.
    return mDeviceLineCache.UpdatePartition(partitionPkid, partitionName);
}

bool DbAccess::UpdateCallFwdCSS(const CTIDB_PkID& linePkid, const CTIDB_PkID& css)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::UpdateCallFwdCSS");
    // This method and UpdateCallFwdsCSS below differ by one letter and take the same types, so a
    // mix-up compiles without a warning. Each forwards to the cache method of its own name.
    return mDeviceLineCache.UpdateCallFwdCSS(linePkid, css);
}

bool DbAccess::UpdateCallFwdsCSS(const CTIDB_PkID& linePkid, const CTIDB_PkID& css)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::UpdateCallFwdsCSS");
    return mDeviceLineCache.UpdateCallFwdsCSS(linePkid, css);
}

bool DbAccess::UpdateActivationPolicy(const CTIDB_PkID& linePkid, uint32_t policy)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::UpdateActivationPolicy");
    return mDeviceLineCache.UpdateActivationPolicy(linePkid, policy);
}

bool DbAccess::UpdateLineRestriction(const CTIDB_PkID& linePkid, bool restricted)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::UpdateLineRestriction");
    return mDeviceLineCache.UpdateLineRestriction(linePkid, restricted);
}

bool DbAccess::UpdateRecordingInfoToLine(const CTIDB_PkID& devNumPlanPkid, uint32_t recordingFlag)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::UpdateRecordingInfoToLine" << " DNPMPkid=" << devNumPlanPkid << " RecFlag=" << recordingFlag;
    });
    // The key is a devNumPlanPkid, the same kind of key as in AddLineToDevice, and not the
    // linePkid that the neighbouring line updates take.
    return mDeviceLineCache.UpdateRecordingInfo(devNumPlanPkid, recordingFlag);
}

bool DbAccess::UpdateSpeeddial(const CTIDB_PkID& linePkid, const CCtiApiCtiLineDir& dn, const CCtiApiLineDirName& name,
                               const CCtiApiUnicodeLineDirName& unicodeName)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::UpdateSpeeddial");
    return mDeviceLineCache.UpdateSpeeddial(linePkid, dn, name, unicodeName);
}

int DbAccess::UpdateIntercomDefDev(const CTIDB_PkID& linePkid, const CTIDB_PkID& oldDevicePkid,
                                   const CTIDB_PkID& newDevicePkid)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::UpdateIntercomDefDev" << " linePkid=" << linePkid << " Olddev=" << oldDevicePkid
          << " newDev=" << newDevicePkid;
    });
    // This value is returned unchanged when both device pkids are empty, since neither call below
    // is then made.
    int result = 1;
    // The second argument picks the device whose record is handled and the third names the new
    // default. For old A and new B the calls are (line, A, B) and then (line, B, B), and the
    // second result is returned. With old A and an empty new pkid only (line, A, empty) is made.
    if (!oldDevicePkid.empty()) result = mDeviceLineCache.UpdateIntercomDefDev(linePkid, oldDevicePkid, newDevicePkid);
    if (!newDevicePkid.empty()) result = mDeviceLineCache.UpdateIntercomDefDev(linePkid, newDevicePkid, newDevicePkid);
    return result;
}

bool DbAccess::UpdateDeviceProfileLinesForEMLoginLogout(const CTIDB_PkID& devicePkid,
                                                        const std::vector<CtiDBLineInfo>& lines,
                                                        uint32_t linesSentSoFar)
{
    // A failure is traced under the name UpdateDeviceLineInfoForEMLoginLogout, which that
    // composite also uses. The cache method named later in the text tells the two apart.
    const bool updated = mDeviceLineCache.UpdateDeviceProfileLinesForEMLoginLogout(devicePkid, lines, linesSentSoFar);
    if (!updated)
        traceText(CtiTrace, Level::Error,
                  "DbAccess::UpdateDeviceLineInfoForEMLoginLogout - "
                  "mDeviceLineCache.UpdateDeviceProfileLinesForEMLoginLogout failed ");
    return updated;
}

// ---- Remote destinations -----------------------------------------------------------

bool DbAccess::AddRemoteDestinationInfoForDevice(const CTIDB_PkID& devicePkid,
                                                 const std::vector<CtiDBRemoteDestinationInfo>& entries)
{
    // The cache writes the operation's line itself.
    return mDeviceLineCache.AddRemoteDestinationInfoForDevice(devicePkid, entries);
}

bool DbAccess::AddRemoteDestinationInformation(const CTIDB_PkID& devicePkid, const CTIDB_PkID& rdPkid,
                                               const CTIDB_RemoteDestinationName& name)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::AddRemoteDestinationInformation" << " rdPkid=" << rdPkid << " DevicePkId" << devicePkid;
    });
    return mDeviceLineCache.AddRemoteDestinationInformation(devicePkid, rdPkid, name);
}

bool DbAccess::AddRemoteDestinationDynamicInformation(const CTIDB_PkID& rdPkid, const CTIDB_RdDPkId& rdDPkid,
                                                      bool isActive, const CTIDB_RemoteDestinationNumber& number)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::AddRemoteDestinationDynamicInfo rdPkid=" + rdPkid);
    // No device is passed, so the destination's own pkid is what the cache has to find the entry
    // by. The device and the name are given separately, through AddRemoteDestinationInformation.
    return mDeviceLineCache.AddRemoteDestinationDynamicInformation(rdPkid, rdDPkid, isActive, number);
}

bool DbAccess::UpdateRemoteDestinationNumber(const CTIDB_PkID& rdPkid, const CTIDB_RemoteDestinationNumber& number)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::UpdateRemoteDestinationNumber");
    return mDeviceLineCache.UpdateRemoteDestinationNumber(rdPkid, number);
}

bool DbAccess::UpdateActiveRd(const CTIDB_PkID& rdPkid, bool isActive)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::UpdateActiveRd");
    return mDeviceLineCache.UpdateActiveRd(rdPkid, isActive);
}

bool DbAccess::UpdateRdName(const CTIDB_PkID& rdPkid, const CTIDB_RemoteDestinationName& name)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::UpdateRdName rdPkid=" + rdPkid);
    return mDeviceLineCache.UpdateRdName(rdPkid, name);
}

bool DbAccess::DeleteRdFromDevice(const CTIDB_PkID& devicePkid, const CTIDB_PkID& rdPkid)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::DeleteRdFromDevice" << " devPkid=" << devicePkid << " RdPkid=" << rdPkid;
    });
    // The cache takes the destination first and the device second, the reverse of this method.
    // Both are the same type, so the compiler would not notice if they were put back in the order
    // of the parameters.
    return mDeviceLineCache.DeleteRdInfoFromDevice(rdPkid, devicePkid);
}

bool DbAccess::GetDevicePkidFromRdPkid(CTIDB_PkID& devicePkid, const CTIDB_PkID& rdPkid) const
{
    // devicePkid is the output although it stands first; rdPkid is the key.
    return mDeviceLineCache.GetDevicePkidFromRdPkid(devicePkid, rdPkid);
}

// ---- Users ---------------------------------------------------------------------------

namespace {
// Shared by UpdateUserToCache and UpdateUserIdToCache, which log the same two values; name is what
// tells their lines apart.
void traceUser(CtiLogStream& trace, const char* name, const CTIDB_PkID& userPkid, bool bEndUser)
{
    traceLine(trace, Level::Detailed,
              [&](CtiLogStream& t) { t << name << " userPkid=" << userPkid << " bEndUser=" << flag(bEndUser); });
}
}  // namespace

CTIDB_LoginUserId DbAccess::GetLoginUserIdFromPkid(const CTIDB_PkID& userPkid)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::GetLoginUserIdFromPkid userPkid=" + userPkid);
    CTIDB_LoginUserId id;
    // The lookup's result is dropped, so the returned id is all the caller has to judge by.
    mUserCache.GetLoginUserId(userPkid, id);
    return id;
}

void DbAccess::UpdateUserToCache(const CTIDB_PkID& userPkid, bool bEndUser, const CTIDB_UserSettings& settings)
{
    traceUser(CtiTrace, "DbAccess::UpdateUserToCache", userPkid, bEndUser);
    mUserCache.UpdateUser(userPkid, bEndUser, settings);
}

bool DbAccess::DeleteUserFromCache(const CTIDB_PkID& userPkid)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::DeleteUserFromCache UserPkid=" + userPkid);
    return mUserCache.RemoveUser(userPkid);
}

void DbAccess::UpdateUserIdToCache(const CTIDB_PkID& userPkid, bool bEndUser, const CTIDB_LoginUserId& oldId,
                                   const CTIDB_LoginUserId& newId)
{
    traceUser(CtiTrace, "DbAccess::UpdateUserIdToCache", userPkid, bEndUser);
    // The old id is passed beside the new one, so the caller must still know it at the time of the
    // change.
    mUserCache.UpdateUserId(userPkid, bEndUser, oldId, newId);
}

bool DbAccess::AddUserSubscriptionForChangeNotification(const CTIDB_LoginUserId& userId)
{
    // This text and the one in RemoveUserSubscriptionForChangeNotification begin with DBAccess, so
    // a log search that minds letter case has to allow for both spellings. The user id is not part
    // of the line.
    traceText(CtiTrace, Level::Detailed, "DBAccess::AddUserSubscriptionForChangeNotification");
    return mUserCache.AddUserSubscriptionForChangeNotification(userId);
}

bool DbAccess::RemoveUserSubscriptionForChangeNotification(const CTIDB_LoginUserId& userId)
{
    traceText(CtiTrace, Level::Detailed, "DBAccess::RemoveUserSubscriptionForChangeNotification");
    return mUserCache.RemoveUserSubscriptionForChangeNotification(userId);
}

bool DbAccess::SubscriptionExistsForUserChangeNotification(const CTIDB_PkID& userPkid) const
{
    // Subscriptions are added and removed by login id but asked for by the user's pkid, so the
    // cache has to relate the two.
    return mUserCache.SubscriptionExistsForUserChangeNotification(userPkid);
}

bool DbAccess::UpdateProfileInfo(const CTIDB_PkID& profilePkid, const CTIDB_DeviceName& profileName)
{
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << "DbAccess::UpdateProfileInfo" << " Pkid=" << profilePkid << " Name=" << profileName; });
    // No user is named, unlike in AddProfileToCtrlList: one call is meant to cover the profile's
    // new name in the lists of all users.
    return mUserCache.UpdateProfileInfoForControlledProfileListForAllUsers(profilePkid, profileName);
}

bool DbAccess::AddProfileToCtrlList(const CTIDB_PkID& profilePkid, const CTIDB_DeviceName& profileName,
                                    const CTIDB_PkID& userPkid)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::AddProfileToCtrlList pkid=" + profilePkid);
    // The braced record holds the name first and the pkid second, the reverse of this method's
    // parameters, and the user's pkid moves to the front.
    return mUserCache.AddProfileToUserControlledProfileList(userPkid, {profileName, profilePkid});
}

bool DbAccess::DeleteProfileAndAssociatedDevicesFromCtrlList(const CTIDB_PkID& profilePkid,
                                                             const CTIDB_DeviceName& profileName,
                                                             const CTIDB_PkID& userPkid)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::DeleteProfileAndAssociatedDevicesFromCtrlList" << " UserPkid=" << userPkid
          << " ProfilePkid=" << profilePkid;
    });
    return mUserCache.RemoveProfileAndAssociatedDevicesFromUserControlledDeviceList(userPkid, {profileName, profilePkid},
                                                                                    mpProcessCTIDb);
}

bool DbAccess::AddDeviceToProfileLoggedInDeviceList(const CTIDB_PkID& userPkid, const CTIDB_PkID& profilePkid,
                                                    const CtiDBDeviceInfoLite& device)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::AddDeviceToProfileLoggedInDeviceList" << " UserPkid=" << userPkid
          << " devPkid=" << device.mDBDevicePkid.c_str() << " ProfilePkid=" << profilePkid;
    });
    return mUserCache.AddDeviceToProfileLoggedInDeviceList(userPkid, profilePkid, device, mpProcessCTIDb);
}

bool DbAccess::UpdateLoggedInDeviceForEMLoginLogout(const CtiDBDeviceInfo& device, const CTIDB_PkID& emUserPkid)
{
    // The device's pkid is read from the record itself, so mDBpkID must be filled in by the
    // caller; there is no separate parameter for it.
    return mUserCache.UpdateLoggedInDeviceForEMLoginLogout(device.mDBpkID.c_str(), device, emUserPkid, mpProcessCTIDb);
}

// ---- Device pools, call-control groups, dial rules ----------------------------------------

bool DbAccess::InsertOrUpdateDevicePool(const CtiDbChangeDevicePoolUpdatedNotify& notice)
{
    traceText(CtiTrace, Level::Detailed,
              std::string("DbAccess::InsertOrUpdateDevicePool devPoolPkid=") + notice.mDevicePoolPkId.c_str());
    // The cache's outcome is not reported here. This method and the four below it return true in
    // every case, so a caller cannot tell from the result whether the pool, group or member was
    // known.
    mDevicePoolCache.InsertOrUpdateDevicePool(notice);
    return true;
}

bool DbAccess::DeleteDevicePool(const CTIDB_PkID& poolPkid)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::DeleteDevicePool devPoolPkid=" + poolPkid);
    mDevicePoolCache.DeleteDevicePool(poolPkid);
    return true;
}

bool DbAccess::DeleteZQGroup(const CTIDB_PkID& groupPkid)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::DeleteZQGroup zqGroupPkid=" + groupPkid);
    mDevicePoolCache.DeleteZQGroup(groupPkid);
    return true;
}

bool DbAccess::DeleteZQGroupMember(const CTIDB_PkID& memberPkid)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::DeleteZQGroupMember zqGrpMemPkid=" + memberPkid);
    // A member has a pkid of its own, so it is removed without naming its group or server.
    mDevicePoolCache.DeleteZQGroupMember(memberPkid);
    return true;
}

bool DbAccess::InsertZQGroupMember(const CTIDB_PkID& memberPkid, const CTIDB_PkID& groupPkid,
                                   const CTIDB_PkID& serverPkid, int priority, const std::string& serverName, int nodeId)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::InsertZQGroupMember");
    // The three pkids have the same type and go over in the order member, group, server; a swapped
    // pair would still compile.
    mDevicePoolCache.InsertZQGroupMember(memberPkid, groupPkid, serverPkid, priority, serverName, nodeId);
    return true;
}

// The rules go over as one whole list. The class offers no call to add or delete a single rule, so
// a caller passes the list again when one of them changes.
void DbAccess::UpdateAppDialRulesCache(const std::vector<CtiADRInfo>& rules) { mADRCache.UpdateAppDialRulesCache(rules); }
