// Registration notices of the provider's devices: queued while the
// discovery runs and sent afterwards in paced batches; in ready the device
// table kept up to date and the client told with the event its open and its
// protocol version call for.

#include "db/MmmanService.h"
#include "server/session/CTIHandler.h"
#include "server/session/RegistrationReasons.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxr.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {
constexpr uint32_t kRemoteDeviceType = 36235;
constexpr uint32_t kRemoteDeviceVersion = 0x000F0002;
constexpr uint32_t kAllRemoteDevicesVersion = 0x00100000;
constexpr uint32_t kLastVersionWithoutAddressEvent = 0x000DFFFF;
// The CTI port and route point: the client may register them.
constexpr uint32_t kRegistrationAllowedTypes[] = {72, 73};
constexpr uint32_t kRollOverSameDn = 1;
constexpr uint32_t kRollOverDifferentDn = 2;
constexpr uint32_t kControlControllable = 1;
// A pacing setting never stored reads 0, outside its range: the range's
// defaults then hold.
constexpr unsigned kDefaultBatch = 300;
constexpr unsigned kDefaultIntervalMs = 800;

unsigned regUnRegBatch()
{
    const unsigned n = MmmanService::getCTIRegUnRegEventsPerIteration();
    return n ? n : kDefaultBatch;
}
long regUnRegIntervalMs()
{
    const unsigned ms = MmmanService::getCTISendRegUnRegInterval();
    return static_cast<long>(ms ? ms : kDefaultIntervalMs);
}

bool registrationAllowed(uint32_t type)
{
    for (uint32_t t : kRegistrationAllowedTypes)
        if (t == type) return true;
    return false;
}

bool controllable(const AppDeviceInfo& entry)
{
    return (session::getDeviceControlBitMask(entry) & (session::kControlInControlList | session::kControlAppAcquired)) != 0;
}

std::string userText(const CCtiApiLoginUserId& id) { return id.toUTF8(true); }

// The notice's word as a login status; a value it does not know is Unknown.
DeviceLoginStatus loginStatusOf(uint32_t word)
{
    return word <= DeviceLoginStatus_LogoutWithProfile ? static_cast<DeviceLoginStatus>(word) : DeviceLoginStatus_Unknown;
}
}  // namespace

// ---------------------------------------------------------------- shared steps

CCtiApiDeviceInfo CTIHandler::entryDeviceInfo(const CCtiApiDeviceName& name, const AppDeviceInfo& e) const
{
    CCtiApiDeviceInfo info;
    info.mDeviceName = name;
    info.mDeviceType = e.mDeviceType;
    info.mDeviceTypeName = e.mDeviceTypeName.c_str();
    info.mDeviceId = e.mDbDeviceId;
    info.mbRegistrationAllowed = registrationAllowed(e.mDeviceType);
    info.mDeviceLocale = e.mDeviceLocale;
    info.mProtocol = e.mProtocol;
    info.mbDeviceRestricted = e.mbDeviceRestricted;
    info.mAltScript = e.mAltScript;
    info.mOutboundCallRollOverMode = e.mOutboundCallRollOverMode;
    info.mbBIBEnabled = e.mbBIBEnabled;
    info.mDNDOption = e.mDNDOption;
    info.mDeviceIpAddrMode = getIPAddrMode(e.mDeviceIpAddrMode);
    info.mDeviceSupportsFeature = e.mDeviceSupportsFeature;
    info.mbIsVisitingDevice = e.mbIsVisitingDevice;
    return info;
}

bool CTIHandler::remoteDeviceHidden(uint32_t deviceType) const
{
    const uint32_t version = m_qbeInterface.clientProtocolVersion();
    return deviceType == kRemoteDeviceType && version < kAllRemoteDevicesVersion && version != kRemoteDeviceVersion;
}

bool CTIHandler::hiddenFromClient(const AppDeviceInfo& entry, const char* method)
{
    if (!remoteDeviceHidden(entry.mDeviceType)) return false;
    traceInfo(tracelevel::kInfo, method, "CTITavikRemoteDevice can't be controlled by the client version 0x%08X",
              m_qbeInterface.clientProtocolVersion());
    return true;
}

CtiIpAddrMode CTIHandler::getIPAddrMode(CtiIpAddrMode mode) const
{
    return MmmanService::getEnableIpv6() ? mode : DeviceIpAddrMode_ipv4;
}

session::ReasonTrace CTIHandler::reasonTrace()
{
    return [this](const char* method, const std::string& text) { traceError(method, "%s", text.c_str()); };
}

void CTIHandler::closeDeviceOnRollOver(const CCtiApiDeviceName& name, uint32_t rollOverMode)
{
    if (rollOverMode != kRollOverSameDn && rollOverMode != kRollOverDifferentDn) return;
    if (mCtiUserSettings.get().mUserPermAndSysC & UserSettings::kRollOverControl) return;
    CtiCloseDeviceAndLineReq close(0, name, processId());
    output(close, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority);
}

// ---------------------------------------------------------------- during the discovery

void CTIHandler::initializing_CtiDeviceRegisterNotifyWithLineInfo(SdlSignal& s)
{
    const auto& notice = static_cast<const CtiDeviceRegisterNotifyWithLineInfo&>(s);
    const CtiDeviceAndLineInfoMsg& m = notice.mDeviceAndLineInfoMsg;
    const char* method = "initializing_CtiDeviceRegisterNotifyWithLineInfo";
    if (!mbAppUsingOldDeviceLineFetch) {
        traceInfo(tracelevel::kInfo, method, "***** ignoring DeviceRegisterNotifyWithLineInfo event");
        return;
    }
    AppDeviceInfo entry;
    if (!mCtiDeviceNameToAppDevices.findValue(m.mDeviceName, entry)) return;
    if (hiddenFromClient(entry, method)) return;
    if (!(m.mEventContent & CtiDeviceContent_Registration)) return;
    mSavedRegUnRegNotify.push_back(session::registerRecord(m));
    traceInfo(tracelevel::kInfo, method, "***** Saved a DeviceRegisterNotify event");
}

void CTIHandler::initializing_CtiDeviceUnRegisterNotify(SdlSignal& s)
{
    mSavedRegUnRegNotify.push_back(session::unregisterRecord(static_cast<const CtiDeviceUnRegisterNotify&>(s)));
    traceInfo(tracelevel::kInfo, "initializing_CtiDeviceUnRegisterNotify",
              "***** Saved a DeviceUnRegisterNotify event");
}

// ---------------------------------------------------------------- the queue

void CTIHandler::startRegUnRegTimer()
{
    CtiSendRegisterNotifyTimer timer;
    startTimer(timer, regUnRegIntervalMs());
}

void CTIHandler::sendQueuedRecord(const session::CCtiRegUnRegInfo& record)
{
    AppDeviceInfo entry;
    if (!mCtiDeviceNameToAppDevices.findValue(record.mDeviceName, entry)) {
        traceError("sendQueuedDeviceRegUnRegNotify", "*** Device not found -- ignored *** : device name=%s",
                   record.mDeviceName.c_str());
        return;
    }
    switch (record.mInfoType) {
    case session::TypeDeviceRegisterNotify: {
        CtiDeviceRegisterNotify notice;
        session::registerNotice(record, entry, notice);
        sendDeviceRegisterNotify(notice);
        return;
    }
    case session::TypeDeviceUnRegisterNotify: {
        CtiDeviceUnRegisterNotify notice;
        session::unregisterNotice(record, entry, notice);
        sendDeviceUnRegisterNotify(notice);
        return;
    }
    case session::TypeDeviceUnknownNotify:
        traceInfo(tracelevel::kInfo, "sendQueuedDeviceRegUnRegNotify",
                  "*** Unknown entry in CCtiRegUnRegInfo table -- ignored ***");
        return;
    }
    traceInfo(tracelevel::kInfo, "sendQueuedDeviceRegUnRegNotify",
              "*** Unexpected entry in CCtiRegUnRegInfo table -- ignored ***");
}

void CTIHandler::sendQueuedDeviceRegUnRegNotify()
{
    traceInfo(tracelevel::kInfo, "sendQueuedDeviceRegUnRegNotify", "***** mSavedRegUnRegNotify = %d",
              static_cast<int>(mSavedRegUnRegNotify.size()));
    const unsigned batch = regUnRegBatch();
    for (unsigned taken = 0; taken < batch && !mSavedRegUnRegNotify.empty(); ++taken) {
        const session::CCtiRegUnRegInfo record = mSavedRegUnRegNotify.front();
        mSavedRegUnRegNotify.pop_front();
        sendQueuedRecord(record);
    }
    traceInfo(tracelevel::kInfo, "sendQueuedDeviceRegUnRegNotify", "***** mSavedRegUnRegNotify size = %d",
              static_cast<int>(mSavedRegUnRegNotify.size()));
}

void CTIHandler::ready_CtiSendRegisterNotifyTimer(SdlSignal&)
{
    sendQueuedDeviceRegUnRegNotify();
    if (!mSavedRegUnRegNotify.empty()) startRegUnRegTimer();
}

// A notice handled at once must not be overtaken by older notices of its
// device still waiting: those go first, in their order.
void CTIHandler::sendQueuedNoticesOfDevice(const CCtiApiDeviceName& name)
{
    for (auto it = mSavedRegUnRegNotify.begin(); it != mSavedRegUnRegNotify.end();) {
        if (!CCtiApiDeviceNameEq()(it->mDeviceName, name)) {
            ++it;
            continue;
        }
        const session::CCtiRegUnRegInfo record = *it;
        it = mSavedRegUnRegNotify.erase(it);
        sendQueuedRecord(record);
    }
    if (mSavedRegUnRegNotify.empty()) {
        CtiSendRegisterNotifyTimer timer;
        stopTimer(timer);
    }
}

// ---------------------------------------------------------------- registration

void CTIHandler::ready_CtiDeviceRegisterNotifyWithLineInfo(SdlSignal& s)
{
    const auto& notice = static_cast<const CtiDeviceRegisterNotifyWithLineInfo&>(s);
    const CtiDeviceAndLineInfoMsg& m = notice.mDeviceAndLineInfoMsg;
    const CCtiApiDeviceInfoDynamic& dyn = m.mDeviceInfoDynamic;
    const CCtiApiDeviceRegistrationInfo& reg = m.mDeviceRegistrationInfo;
    const char* method = "ready_CtiDeviceRegisterNotifyWithLineInfo";
    processDelayedDirChangeNotify(m.mDeviceName, loginStatusOf(notice.mLoginStatus), DeviceRegistration_Registered);
    AppDeviceInfo entry;
    if (!mCtiDeviceNameToAppDevices.findValue(m.mDeviceName, entry)) {
        traceError(method, "*** Unexpected register event -- ignored *** : device name=%s  login userId=%s",
                   m.mDeviceName.c_str(), userText(reg.mLoginUserId).c_str());
        return;
    }
    if (mbAppUsingOldDeviceLineFetch && !mSavedRegUnRegNotify.empty()) {
        if (hiddenFromClient(entry, method)) return;
        if (m.mEventContent & CtiDeviceContent_Registration) {
            mSavedRegUnRegNotify.push_back(session::registerRecord(m));
            traceInfo(tracelevel::kInfo, method, "***** Saved a DeviceRegisterNotify event");
        }
        return;
    }
    if (!controllable(entry) && reg.mProfilePkid.isEmpty()) return;
    sendQueuedNoticesOfDevice(m.mDeviceName);
    mCtiDeviceNameToAppDevices.findValue(m.mDeviceName, entry);

    AppDeviceInfo fresh;
    fresh.mbHotelingAllowed = dyn.mbHotelingAllowed;
    fresh.mLoginUserId = reg.mLoginUserId;
    const CtiDeviceRegisterReason reason = session::checkDeviceRegisterReason(&entry, fresh, reasonTrace());
    mCtiDeviceNameToAppDevices.updateDeviceState(m.mDeviceName, DeviceState_Registered);
    mCtiDeviceNameToAppDevices.updateHotelingData(m.mDeviceName, fresh);
    mCtiDeviceNameToAppDevices.updateDNDOption(m.mDeviceName, dyn.mDNDOption);
    mCtiDeviceNameToAppDevices.updateLocaleData(m.mDeviceName, dyn.mDeviceLocale, dyn.mAltScript);
    mCtiDeviceNameToAppDevices.findValue(m.mDeviceName, entry);

    if (!hiddenFromClient(entry, method) && mProviderFilter.bDeviceRegistered) {
        if (!mbAppUsingOldDeviceLineFetch) {
            CCtiApiProviderDeviceRegisteredWithLineInfoEvent event;
            event.mNotifyMsg.mStationPid = notice.mStationPid;
            event.mNotifyMsg.mCtiHandlerPid = notice.mCtiHandlerPid;
            event.mNotifyMsg.mLoginStatus = notice.mLoginStatus;
            event.mNotifyMsg.mDeviceAndLineInfoMsg = m;
            event.mControlModeBitMap = session::getDeviceControlBitMask(entry);
            event.mRegisterReason = reason;
            OutputCtiMessage(event);
        } else if (m.mEventContent & CtiDeviceContent_Registration) {
            // The older client hears the notice as a plain register notice
            // of the device in its entry.
            CtiDeviceRegisterEventSigs plain;
            session::registerNotice(session::registerRecord(m), entry, plain);
            OutputCtiMessage(registeredEvent(plain, entry, reason));
        }
    }
    closeDeviceOnRollOver(m.mDeviceName, dyn.mOutboundCallRollOverMode);
}

void CTIHandler::sendDeviceRegisterNotify(CtiDeviceRegisterNotify& notice)
{
    const char* method = "sendDeviceRegisterNotify";
    AppDeviceInfo entry;
    if (!mCtiDeviceNameToAppDevices.findValue(notice.deviceName, entry)) {
        traceError(method, "*** Unexpected register event -- ignored *** : device name=%s  login userId=%s",
                   notice.deviceName.c_str(), userText(notice.loginUserId).c_str());
        return;
    }
    if (hiddenFromClient(entry, method)) return;
    if (entry.mDeviceState == DeviceState_Registered) return;
    if (!controllable(entry) && notice.mProfilePkid.isEmpty()) return;

    AppDeviceInfo fresh;
    fresh.mbHotelingAllowed = notice.bHotelingAllowed;
    fresh.mLoginUserId = notice.loginUserId;
    const CtiDeviceRegisterReason reason = session::checkDeviceRegisterReason(&entry, fresh, reasonTrace());
    mCtiDeviceNameToAppDevices.updateDeviceState(notice.deviceName, DeviceState_Registered);
    mCtiDeviceNameToAppDevices.updateHotelingData(notice.deviceName, fresh);
    mCtiDeviceNameToAppDevices.updateDNDOption(notice.deviceName, notice.mDNDOption);
    mCtiDeviceNameToAppDevices.updateLocaleData(notice.deviceName, notice.mDeviceLocale, notice.mAltScript);
    mCtiDeviceNameToAppDevices.findValue(notice.deviceName, entry);
    if (mProviderFilter.bDeviceRegistered) OutputCtiMessage(registeredEvent(notice, entry, reason));
    closeDeviceOnRollOver(notice.deviceName, notice.mOutboundCallRollOverMode);
}

CCtiApiDeviceRegisteredEvent CTIHandler::registeredEvent(const CtiDeviceRegisterEventSigs& notice,
                                                         const AppDeviceInfo& entry, CtiDeviceRegisterReason reason) const
{
    CCtiApiDeviceRegisteredEvent event;
    // The entry's, with what the notice itself carries.
    CCtiApiDeviceInfo& info = event.mDeviceInfo = entryDeviceInfo(notice.deviceName, entry);
    info.mDeviceType = notice.deviceType;
    info.mDeviceId = notice.dbDeviceId;
    info.mbRegistrationAllowed = registrationAllowed(notice.deviceType);
    info.mDeviceLocale = notice.mDeviceLocale;
    info.mProtocol = notice.mProtocol;
    info.mbDeviceRestricted = notice.mbDeviceRestricted;
    info.mAltScript = notice.mAltScript;
    info.mOutboundCallRollOverMode = notice.mOutboundCallRollOverMode;
    info.mbBIBEnabled = notice.mbBIBEnabled;
    info.mDNDOption = notice.mDNDOption;
    event.mbInCtrlList = entry.mbInControlList;
    event.mbHotelingAllowed = notice.bHotelingAllowed;
    event.mLoginUserId = notice.loginUserId;
    event.mReason = reason;
    event.mTerminateMedia = static_cast<CtiMediaTerminationType>(notice.terminateMedia);
    event.mEncodingType = notice.mEncodingType;
    event.mCtiControl = notice.mCtiControl;
    event.mDeviceControlFlags = session::getDeviceControlBitMask(entry);
    event.mIPv4Addr = notice.mIPv4Addr;
    event.mIPv6Addr = notice.mIPv6Addr;
    event.mActiveIpAddrMode = notice.mActiveIpAddrMode;
    event.mAppDeviceCapabilityPolicy = notice.mAppDeviceCapability;
    event.mUserDeviceCapabilityPolicy = notice.mUserDeviceCapability;
    return event;
}

// ---------------------------------------------------------------- unregistration

void CTIHandler::ready_CtiDeviceUnRegisterNotify(SdlSignal& s)
{
    auto& notice = static_cast<CtiDeviceUnRegisterNotify&>(s);
    processDelayedDirChangeNotify(notice.deviceName, notice.mLoginStatus, DeviceRegistration_Unregistered);
    if (notice.unRegisterReason == CtiDeviceUnRegisterReason_Unknown) {
        AppDeviceInfo entry;
        if (mCtiDeviceNameToAppDevices.findValue(notice.deviceName, entry)) {
            notice.deviceType = entry.mDeviceType;
            notice.bHotelingAllowed = entry.mbHotelingAllowed;
            notice.dbDeviceId = entry.mDbDeviceId;
            notice.loginUserId = entry.mLoginUserId;
            notice.mbBIBEnabled = entry.mbBIBEnabled;
            notice.mDNDOption = entry.mDNDOption;
            notice.mOutboundCallRollOverMode = entry.mOutboundCallRollOverMode;
            notice.mProtocol = entry.mProtocol;
            notice.mCtiControl = kControlControllable;
        } else {
            traceInfo(tracelevel::kInfo, "ready_CtiDeviceUnRegisterNotify", "Device=%s not in AppDevices Table",
                      notice.deviceName.c_str());
        }
    }
    if (mSavedRegUnRegNotify.empty()) {
        sendDeviceUnRegisterNotify(notice);
        return;
    }
    mSavedRegUnRegNotify.push_back(session::unregisterRecord(notice));
    traceInfo(tracelevel::kInfo, "ready_CtiDeviceUnRegisterNotify", "***** Saved a DeviceUnRegisterNotify event");
}

void CTIHandler::sendDeviceUnRegisterNotify(CtiDeviceUnRegisterNotify& notice)
{
    const char* method = "sendDeviceUnRegisterNotify";
    AppDeviceInfo entry;
    if (!mCtiDeviceNameToAppDevices.findValue(notice.deviceName, entry)) {
        traceError("ready_CtiDeviceUnRegisterNotify",
                   "*** Unexpected unregister event -- ignored *** : device name=%s  login userId=%s",
                   notice.deviceName.c_str(), userText(notice.loginUserId).c_str());
        return;
    }
    traceError(method, "device name=%s DEVICE FOUND", notice.deviceName.c_str());
    if (entry.mDeviceState != DeviceState_UnRegistered) {
        traceError(method, "device name=%s DEVICE REGISTERED", notice.deviceName.c_str());
        AppDeviceInfo fresh;
        fresh.mbHotelingAllowed = notice.bHotelingAllowed;
        fresh.mLoginUserId = notice.loginUserId;
        CtiApiDeviceUnRegisterReason reason = CtiDeviceUnRegisterReason_PowerSave;
        if (notice.unRegisterReason != CtiDeviceUnRegisterReason_PowerSave)
            reason = session::checkDeviceUnRegisterReason(notice.deviceName, &entry, fresh,
                                                          CtiDeviceUnRegisterReason_Unknown, reasonTrace());
        const CCtiApiLoginUserId loggedIn = entry.mLoginUserId;
        mCtiDeviceNameToAppDevices.updateDeviceState(notice.deviceName, DeviceState_UnRegistered);
        mCtiDeviceNameToAppDevices.findValue(notice.deviceName, entry);

        CCtiApiDeviceUnRegisteredEvent event;
        CCtiApiDeviceInfo& info = event.mDeviceInfo = entryDeviceInfo(notice.deviceName, entry);
        info.mDeviceType = notice.deviceType;
        info.mDeviceId = notice.dbDeviceId;
        info.mbRegistrationAllowed = registrationAllowed(notice.deviceType);
        info.mProtocol = 0;
        info.mbDeviceRestricted = false;
        info.mOutboundCallRollOverMode = notice.mOutboundCallRollOverMode;
        info.mbBIBEnabled = notice.mbBIBEnabled;
        event.mbInCtrlList = entry.mbInControlList;
        event.mLoginUserId = loggedIn;
        event.mReason = reason;
        event.mDeviceControlFlags = session::getDeviceControlBitMask(entry);
        if (mProviderFilter.bDeviceUnRegistered) OutputCtiMessage(event);
        mCtiDeviceNameToAppDevices.updateHotelingData(notice.deviceName, fresh);
    }
    traceError(method, "device name=%s DEVICE UNREGISTRED", notice.deviceName.c_str());
}

// ---------------------------------------------------------------- line information and addresses

void CTIHandler::ready_CtiDeviceLineInfoNotify(SdlSignal& s)
{
    const auto& notice = static_cast<const CtiDeviceLineInfoNotify&>(s);
    const CtiDeviceAndLineInfoMsg& m = notice.mNotifyMsg.mDeviceAndLineInfoMsg;
    AppDeviceInfo entry;
    if (!mCtiDeviceNameToAppDevices.findValue(m.mDeviceName, entry)) return;
    sendQueuedNoticesOfDevice(m.mDeviceName);
    if (m.mRegistrationStatus == CtiDeviceRegistrationStatus_Registered)
        mCtiDeviceNameToAppDevices.updateDeviceState(m.mDeviceName, DeviceState_Registered);
    mCtiDeviceNameToAppDevices.updateDNDOption(m.mDeviceName, m.mDeviceInfoDynamic.mDNDOption);
    mCtiDeviceNameToAppDevices.updateLocaleData(m.mDeviceName, m.mDeviceInfoDynamic.mDeviceLocale,
                                                m.mDeviceInfoDynamic.mAltScript);
    AppDeviceInfo fresh;
    fresh.mbHotelingAllowed = m.mDeviceInfoDynamic.mbHotelingAllowed;
    fresh.mLoginUserId = m.mDeviceRegistrationInfo.mLoginUserId;
    mCtiDeviceNameToAppDevices.updateHotelingData(m.mDeviceName, fresh);
    mCtiDeviceNameToAppDevices.findValue(m.mDeviceName, entry);
    if (hiddenFromClient(entry, "CtiDeviceLineInfoNotify")) return;
    if (notice.mReqType != CtiDeviceLineFetch_SingleDevice &&
        notice.mNotifyMsg.mRequestId != mOutstandingGetAllDevicesAndLinesReqId)
        return;

    CCtiApiProviderDeviceLineInfoEvent event;
    event.mNotifyMsg = notice.mNotifyMsg;
    if (event.mNotifyMsg.mDeviceAndLineInfoMsg.mEventContent & CtiDeviceContent_Dynamic)
        event.mNotifyMsg.mDeviceAndLineInfoMsg.mEventContent |= CtiDeviceContent_Static;
    CCtiApiDeviceInfoStatic& info = event.mDeviceInfoStatic;
    info.mDeviceType = entry.mDeviceType;
    info.mDeviceTypeName = entry.mDeviceTypeName.c_str();
    info.mDeviceId = entry.mDbDeviceId;
    info.mProtocol = (m.mEventContent & CtiDeviceContent_Registration) ? m.mDeviceRegistrationInfo.mProtocol
                                                                        : entry.mProtocol;
    info.mSpecialDeviceCapabilities = entry.mDeviceSupportsFeature;
    info.mbIsVisitingDevice = entry.mbIsVisitingDevice;
    event.mControlModeBitMap = session::getDeviceControlBitMask(entry);
    OutputCtiMessage(event);
}

void CTIHandler::ready_CtiUpdateDeviceRegisterInfoNotify(SdlSignal& s)
{
    const auto& notice = static_cast<const CtiUpdateDeviceRegisterInfoNotify&>(s);
    if (m_qbeInterface.clientProtocolVersion() <= kLastVersionWithoutAddressEvent) return;
    CCtiApiProviderDeviceIpAddressChangedEvent event;
    event.mDeviceName = notice.deviceName;
    event.mIPv4Addr = notice.mIPv4Addr;
    event.mIPv6Addr = notice.mIPv6Addr;
    event.mActiveIpAddrMode = notice.mActiveIpAddrMode;
    OutputCtiMessage(event);
}
