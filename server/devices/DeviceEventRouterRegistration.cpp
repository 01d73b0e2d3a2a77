// The router's registration notices with lines: each part refreshes the
// router's dynamic record; the parts are collected, and the last one sends
// the whole registration to every acquiring session in packets of at most
// 36 lines.

#include "server/devices/DeviceEventRouterImpl.h"

#include <algorithm>

#include "server/devices/DeviceObjectTrace.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {
constexpr uint32_t kLinesPerPacket = kMaxLinesPerPage;
constexpr uint32_t kRegisteredContent = CtiDeviceContent_Dynamic | CtiDeviceContent_Registration;
}  // namespace

void DeviceEventRouterImpl::DeviceAndLineInfo::reset()
{
    mTotalLines = 0;
    mLineInfoReceivedSoFar = 0;
    mLineInfo.clear();
    mRemoteDestinationInfo.clear();
}

void DeviceEventRouterImpl::deviceRegisterNotifyWithLineInfo(CtiDeviceRegisterNotifyWithLineInfo& notice)
{
    printSDLTraceInfo(devtrace::kInfo, "deviceRegisterNotifyWithLineInfo", "deviceName=%s (mState=%d)",
                      mDeviceName.c_str(), static_cast<int>(mState));
    DeviceObjectCall c{&notice, "deviceRegisterNotifyWithLineInfo"};
    dispatch(opRegisterWithLines, c);
}

void DeviceEventRouterImpl::star_deviceRegisterNotifyWithLineInfo(DeviceObjectCall& c)
{
    const auto& notice = static_cast<const CtiDeviceRegisterNotifyWithLineInfo&>(*c.signal);
    const CtiDeviceAndLineInfoMsg& m = notice.mDeviceAndLineInfoMsg;
    printSDLTraceInfo(devtrace::kInfo, "star_deviceRegisterNotifyWithLineInfo", "deviceName=%s", mDeviceName.c_str());
    refreshDynamicInfo(m, true);
    if (DeviceAndLineInfoFetchReqTracker* f = mDeviceAndLineInfoFetchReqTracker.made();
        f && f->mFetchSource == FetchSource_database) {
        printObjectInfo("star_deviceRegisterNotifyWithLineInfo", "Fetch changed to use RegisterNotify1");
        f->mDeviceAndLineInfo.reset();
        f->mFetchSource = FetchSource_registration;
    }
    printObjectInfo("star_deviceRegisterNotifyWithLineInfo", "before saveAndGenerateDeviceRegisterNotifyWithLineInfo");
    saveAndGenerateDeviceRegisterNotifyWithLineInfo(m);
    printObjectInfo("star_deviceRegisterNotifyWithLineInfo", "after saveAndGenerateDeviceRegisterNotifyWithLineInfo");
    if (mDeviceAndLineInfoFetchReqTracker.get().mFetchSource == FetchSource_registration) {
        printObjectInfo("star_deviceRegisterNotifyWithLineInfo", "Generate Fetch response to App");
        saveAndGenerateResponseToApps(m);
    } else {
        printObjectInfo("star_deviceRegisterNotifyWithLineInfo", "no need to generate Fetch response to App");
    }
}

void DeviceEventRouterImpl::refreshDynamicInfo(const CtiDeviceAndLineInfoMsg& m, bool withRegistration)
{
    const CCtiApiDeviceInfoDynamic& d = m.mDeviceInfoDynamic;
    const CCtiApiDeviceRegistrationInfo& r = m.mDeviceRegistrationInfo;
    DbDeviceInfoDynamic& dy = mDbDevInfoDynamic;
    dy.mDeviceLocale = d.mDeviceLocale;
    dy.mDNDOption = d.mDNDOption;
    dy.mDNDStatus = d.mbDNDStatus;
    dy.mHotelingAllowed = d.mbHotelingAllowed;
    dy.mbDeviceRestricted = d.mbDeviceRestricted;
    dy.mOutboundCallRollOverMode = d.mOutboundCallRollOverMode;
    dy.mbBIBEnabled = d.mbBIBEnabled;
    if (!withRegistration) return;
    dy.mDeviceEnc = r.mEncodingType;
    dy.mCtiControl = r.mCtiControllable;
    dy.mAppDeviceCapability = r.mAppDeviceCapabilityPolicy;
    dy.mUserDeviceCapability = r.mUserDeviceCapabilityPolicy;
    dy.mLoginUserId = r.mLoginUserId;
    dy.mProfilePkid = r.mProfilePkid;
    dy.mTerminateMedia = static_cast<uint32_t>(r.mTerminateMedia);
}

void DeviceEventRouterImpl::sendInPackets(const char* method, CtiDeviceAndLineInfoMsg& n,
                                          const std::vector<CtiLineData>& lines, uint32_t announcedTotal,
                                          uint32_t content,
                                          const std::function<void(const CtiDeviceAndLineInfoMsg&, bool)>& send)
{
    uint32_t total = announcedTotal;
    if (lines.size() < total) {
        printSDLTraceError(method, "deviceName=%s announced %u lines, %zu received: only those are sent",
                           mDeviceName.c_str(), total, lines.size());
        total = static_cast<uint32_t>(lines.size());
    }
    if (total) content |= CtiDeviceContent_Lines;
    n.mTotalLines = total;
    const uint32_t fullPackets = total / kLinesPerPacket;
    const bool tail = total == 0 || total % kLinesPerPacket != 0;
    for (uint32_t i = 0; i < fullPackets; ++i) {
        const auto first = lines.begin() + static_cast<long>(i * kLinesPerPacket);
        n.mLineInfo.assign(first, first + kLinesPerPacket);
        n.mLineCount = kLinesPerPacket;
        n.mbMoreLines = tail || i + 1 < fullPackets;
        n.mEventContent = i == 0 ? content : CtiDeviceContent_Lines;
        send(n, false);
    }
    if (tail) {
        const auto first = lines.begin() + static_cast<long>(fullPackets * kLinesPerPacket);
        n.mLineInfo.assign(first, lines.begin() + total);
        n.mLineCount = total % kLinesPerPacket;
        n.mbMoreLines = false;
        n.mEventContent = fullPackets == 0 ? content : CtiDeviceContent_Lines;
        send(n, true);
    }
}

void DeviceEventRouterImpl::saveAndGenerateDeviceRegisterNotifyWithLineInfo(const CtiDeviceAndLineInfoMsg& m)
{
    printObjectInfo("saveAndGenerateDeviceRegisterNotifyWithLineInfo", "CtiDeviceAndLineInfoMsg");
    DeviceAndLineInfo& collected = mDeviceAndLineInfoFromRegister.edit();
    if (m.mEventContent & CtiDeviceContent_Dynamic) {
        collected.reset();
        collected.mDeviceDynamicConfigInfo = m.mDeviceInfoDynamic;
        collected.mDeviceDynamicConfigInfo.mAltScript = mDbDevInfoDynamic.mAltScript;
        collected.mDeviceDynamicConfigInfo.mConfiguredIpAddrMode = mDbDevInfoStatic.mDeviceConfigIpAddrMode;
        collected.mDeviceRegistrationInfo = m.mDeviceRegistrationInfo;
        collected.mTotalLines = m.mTotalLines;
    }
    if (m.mEventContent & CtiDeviceContent_RemoteDestinations) {
        const size_t held = std::min<size_t>(m.mRDCount, m.mRemoteDestinationInfo.size());
        collected.mRemoteDestinationInfo.assign(m.mRemoteDestinationInfo.begin(),
                                                m.mRemoteDestinationInfo.begin() + static_cast<long>(held));
        mIsActiveRDSet = std::any_of(collected.mRemoteDestinationInfo.begin(), collected.mRemoteDestinationInfo.end(),
                                     [](const CtiRemoteDestinationData& rd) { return rd.isActiveRD; });
    }
    // Only the lines the part holds count, whatever its count says.
    const size_t lines = std::min<size_t>(m.mLineCount, m.mLineInfo.size());
    collected.mLineInfoReceivedSoFar += static_cast<uint32_t>(lines);
    collected.mLineInfo.insert(collected.mLineInfo.end(), m.mLineInfo.begin(),
                               m.mLineInfo.begin() + static_cast<long>(lines));
    if (m.mbMoreLines) {
        printObjectInfo("saveAndGenerateDeviceRegisterNotifyWithLineInfo", "exiting");
        return;
    }

    CtiDeviceRegisterNotifyWithLineInfo packet;
    CtiDeviceLineRecord& n = packet.mDeviceAndLineInfoMsg;
    n.mDeviceName = m.mDeviceName;
    uint32_t content = kRegisteredContent;
    if (m.mRDCount) content |= CtiDeviceContent_RemoteDestinations;
    n.mRegistrationStatus = CtiDeviceRegistrationStatus_Registered;
    n.mDeviceInfoDynamic = collected.mDeviceDynamicConfigInfo;
    n.mDeviceRegistrationInfo = collected.mDeviceRegistrationInfo;
    n.mRDCount = static_cast<uint32_t>(collected.mRemoteDestinationInfo.size());
    n.mRemoteDestinationInfo = collected.mRemoteDestinationInfo;
    sendInPackets("saveAndGenerateDeviceRegisterNotifyWithLineInfo", n, collected.mLineInfo, m.mTotalLines, content,
                  [&](const CtiDeviceAndLineInfoMsg&, bool) {
                      // A session that waits for the single-device answer
                      // gets the registration through it.
                      for (const SdlProcessId& pid : mAcquiredAppsInfo)
                          if (!checkIfPendingRequester(pid)) send(packet, pid);
                  });
    mDeviceAndLineInfoFromRegister.clear();
    printObjectInfo("saveAndGenerateDeviceRegisterNotifyWithLineInfo", "exiting");
}
