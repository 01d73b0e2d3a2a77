// The query process's notices to the cache process about one device: its
// record, its lines and its remote destinations. They keep their state on
// the caller's stack, so the change-notification task runs them too.

#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "dbaccess/query/DbLinePackets.h"
#include "dbaccess/query/DbQueryProcess.h"

namespace {

// The first notice of a device carries its record; each says whose lines it
// carries: the logged-in profile's only when a login or logout sent them.
int32_t calculateContentTypeMask(bool& deviceInfoSent, bool isProfile, CtiDeviceAddToCacheReason reason)
{
    // The flag is the caller's own, so the first call takes the record and later ones only say
    // whose lines they carry. A login with two profile packets and one of device lines gives
    // DeviceRecord with EMLines, then EMLines, then Lines.
    int32_t mask = 0;
    if (!deviceInfoSent) {
        mask = CtiCacheContent_DeviceRecord;
        deviceInfoSent = true;
    }
    // Profile lines sent for another reason, such as an application acquiring the device, are
    // marked as ordinary Lines.
    return mask | (isProfile && reason == CtiAddToCache_EMLoginLogout ? CtiCacheContent_EMLines : CtiCacheContent_Lines);
}

}  // namespace

void Db::sendDeviceLineAndProfileLineInfoUpdateCacheNotify(const std::vector<CtiDBLineInfo>& profileLines,
                                                           const std::vector<CtiDBLineInfo>& lines,
                                                           const CtiDBDeviceInfo& device, DBLTypeUserLocale locale,
                                                           const CCtiApiPKID& cdcPkid, const CCtiApiPKID& cpcPkid,
                                                           CtiDeviceAddToCacheReason reason)
{
    // One flag serves both lists below, so the record goes once for the device and not once for
    // each list.
    bool deviceInfoSent = false;
    appTrace("sendDeviceLineInfoUpdateCacheNotify - devpkid=%s, name=%s, model=%d prod=%d, proto=%d",
             device.mDBpkID.c_str(), device.mDBDeviceName.c_str(), static_cast<int>(device.mDBDeviceType),
             static_cast<int>(device.mProduct), static_cast<int>(device.mProtocol));
    // Profile lines go first, so when both lists have entries the record travels with the first
    // profile packet.
    if (!profileLines.empty())
        sendDeviceLineInfoUpdateCacheNotify(profileLines, device, locale, cdcPkid, cpcPkid, deviceInfoSent, reason,
                                            true);
    if (!lines.empty())
        sendDeviceLineInfoUpdateCacheNotify(lines, device, locale, cdcPkid, cpcPkid, deviceInfoSent, reason, false);
    // The packet sender sends nothing for an empty list, so without this notice a device with no
    // lines would never reach the cache. The mask names the record alone, and the packet field
    // stays as constructed.
    if (profileLines.empty() && lines.empty()) {
        CtiDeviceLineInfoUpdateCacheNotify notice;
        notice.mDevicePkid = device.mDBpkID;
        notice.mDeviceName = device.mDBDeviceName;
        notice.mEventContentMask = CtiCacheContent_DeviceRecord;
        notice.mReason = reason;
        notice.mDeviceInfo = device;
        notice.mDeviceLocale = locale;
        notice.mCommonDevConfigPkid = cdcPkid;
        notice.mCommonPhoneConfigPkid = cpcPkid;
        output(notice, SdlProcessId(Db::kCacheProcessName));
    }
}

void Db::sendDeviceLineInfoUpdateCacheNotify(const std::vector<CtiDBLineInfo>& lines, const CtiDBDeviceInfo& device,
                                             DBLTypeUserLocale locale, const CCtiApiPKID& cdcPkid,
                                             const CCtiApiPKID& cpcPkid, bool& deviceInfoSent,
                                             CtiDeviceAddToCacheReason reason, bool isProfile)
{
    appTrace("sendDeviceLineInfoUpdateCacheNotify - SIZE = %d, devPKID=%s, IsProfile=%d, model=%d prod=%d, proto=%d",
             static_cast<int>(lines.size()), device.mDBpkID.c_str(), isProfile ? 1 : 0,
             static_cast<int>(device.mDBDeviceType), static_cast<int>(device.mProduct),
             static_cast<int>(device.mProtocol));
    // One packet object serves all the pages. The total and the profile flag are set once here and
    // hold for each page, because the packet sender rewrites only the sent count, the page count,
    // the more flag and the lines.
    CtiDbFetchDeviceLineInfoEventMsg packet;
    packet.mTotalLines = static_cast<uint32_t>(lines.size());
    packet.mbFetchProfileLines = isProfile;
    dbaccess::sendInPackets(
        lines, packet, [](const CtiDBLineInfo& l) { return l; },
        [&](const CtiDbFetchDeviceLineInfoEventMsg& p) {
            // Only a partly filled packet is traced, and that can only be the last one; a list
            // that fills its packets exactly leaves no such trace. The flag is traced before the
            // notice is built, so 0 here means that this very packet will carry the record.
            if (p.lineCountInThisPacket != kCtiMaxLinesPerPage)
                appTrace("sendDeviceLineInfoUpdateCacheNotify - i = %d, devPKID=%s, IsProfile=%d, deviceInfoSent=%d, "
                         "reason=%d",
                         static_cast<int>(p.mLineInfoSentSoFar), device.mDBpkID.c_str(), isProfile ? 1 : 0,
                         deviceInfoSent ? 1 : 0, static_cast<int>(reason));
            fwdDeviceLineInfoUpdateCacheNotify(device, locale, cdcPkid, cpcPkid, deviceInfoSent, reason, isProfile, p);
        });
}

void Db::fwdDeviceLineInfoUpdateCacheNotify(const CtiDBDeviceInfo& device, DBLTypeUserLocale locale,
                                            const CCtiApiPKID& cdcPkid, const CCtiApiPKID& cpcPkid,
                                            bool& deviceInfoSent, CtiDeviceAddToCacheReason reason, bool isProfile,
                                            const CtiDbFetchDeviceLineInfoEventMsg& packet)
{
    CtiDeviceLineInfoUpdateCacheNotify notice;
    // Call this once for each notice: it sets deviceInfoSent as it goes, and a second call would
    // drop the record from the mask.
    notice.mEventContentMask = calculateContentTypeMask(deviceInfoSent, isProfile, reason);
    notice.mDevicePkid = device.mDBpkID;
    notice.mReason = reason;
    notice.varDbFetchDeviceLineInfoEvMsg = packet;
    // Later notices of the same device leave the name, the record, the locale and both
    // configuration ids as constructed, so a reader has to check the mask before using them. The
    // device pkid is set on each notice and ties them together.
    if (notice.mEventContentMask & CtiCacheContent_DeviceRecord) {
        notice.mDeviceName = device.mDBDeviceName;
        notice.mDeviceInfo = device;
        notice.mDeviceLocale = locale;
        notice.mCommonDevConfigPkid = cdcPkid;
        notice.mCommonPhoneConfigPkid = cpcPkid;
    }
    output(notice, SdlProcessId(Db::kCacheProcessName));
}

// The destinations go in a single event, without the paging used for lines. An empty list would
// still send an event with a count of 0; the add-to-cache request avoids that by calling only when
// it has some.
void Db::sendDbRdFetchEvent(const std::vector<CtiDBRemoteDestinationInfo>& destinations, const CCtiApiPKID& devicePkid)
{
    CtiDbFetchDeviceRdInfoEvent event;
    event.mDevicePkid = devicePkid;
    // This is a reference into the event, so filling msg fills what is sent.
    CtiDbFetchDeviceRdInfoEventMsg& msg = event.mDbFetchDeviceRdInfoEvMsg;
    msg.mRdInfo = destinations;
    msg.mCount = static_cast<uint32_t>(destinations.size());
    msg.mResult = 0;
    output(event, SdlProcessId(Db::kCacheProcessName));
}
