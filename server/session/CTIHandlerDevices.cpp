// The session's device open and close: the checks of an open against the
// user, the device table, the client's version and the media it names; the
// open answer as the client's open or register response with the device's
// information; the close answer and the closed notice.

#include <algorithm>
#include <cstdio>

#include "CtiInterface/CtiInterface_Device.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationDevice.h"

namespace {

constexpr uint32_t kDeviceTapiPort = 72, kDeviceTapiRoutePoint = 73, kDeviceTXK = 503;
constexpr uint32_t kTavikRemoteDevice = 36235;
constexpr uint32_t kLastOldClientVersion = 0xFFFFF, kTavikAwareOldVersion = 0xF0002;
constexpr uint32_t kFirstGetPortVersion = 0xC0000;
constexpr uint32_t kPermConnectedTransfer = 1, kPermRollOver = 2;
constexpr uint32_t kFeatureConnectedTransfer = 1;
constexpr uint32_t kHighestAlgorithmId = 6;

const SdlProcessId& deviceLineManager()
{
    static const SdlProcessId pid("CTIDeviceLineMgr");
    return pid;
}

// What an open's checks look at.
struct OpenCase {
    const CtiDeviceOpenDeviceReq& request;
    const UserSettings& user;
    bool inTable;
    const AppDeviceInfo& entry;
    uint32_t version;
};

bool algorithmIdsRefused(const OpenCase& c)
{
    const uint32_t n = std::min<uint32_t>(c.request.mAlgorithmIdCount, CtiDeviceOpenDeviceReq::kMaxIds);
    const uint32_t* ids = c.request.mAlgorithmIdList;
    const bool tooHigh = std::any_of(ids, ids + n, [](uint32_t id) { return id > kHighestAlgorithmId; });
    const bool none = std::find(ids, ids + n, 0u) != ids + n;
    const bool some = std::any_of(ids, ids + n, [](uint32_t id) { return id >= 1 && id <= kHighestAlgorithmId; });
    return tooHigh || (none && some);
}

bool registers(const OpenCase& c) { return c.request.mRequestType == DEVICE_REGISTER_REQUEST; }

bool ipv6Zero(const CCtiApiIpv6Addr& a)
{
    const unsigned n = std::min<unsigned>(a.length(), 16);
    return n == 0 || std::all_of(a.get(), a.get() + n, [](unsigned char b) { return b == 0; });
}

enum class OpenAlarm { OpenFailure, None, Generic };

// The open's checks in their order: the first that fails answers.
struct OpenCheck {
    bool (*fails)(const OpenCase&);
    uint32_t result;
    const char* text;
    OpenAlarm alarm;
};

const OpenCheck kOpenChecks[] = {
    {[](const OpenCase& c) { return !c.user.mbSecurityEnabled && c.request.mAlgorithmIdCount != 0; }, 0x8CCC00D0,
     "User is not authorized to send algorithm IDs", OpenAlarm::OpenFailure},
    {[](const OpenCase& c) { return c.user.mbSecurityEnabled && c.request.mAlgorithmIdCount != 0 && algorithmIdsRefused(c); },
     0x8CCC011C, "Invalid Encryption Algorithm ID", OpenAlarm::OpenFailure},
    {[](const OpenCase& c) { return !c.inTable && c.user.mbSuperProvider; }, 0x8CCC00D5, "Device is not Acquired",
     OpenAlarm::OpenFailure},
    {[](const OpenCase& c) { return !c.inTable; }, 0x8CCC0018, "Access to device denied", OpenAlarm::OpenFailure},
    {[](const OpenCase& c) {
         return c.version < 0x100000 && c.version != kTavikAwareOldVersion && c.entry.mDeviceType == kTavikRemoteDevice;
     },
     0x8CCC0018, "Unsupported device type: Tavik Remote Device", OpenAlarm::None},
    {[](const OpenCase& c) {
         const uint32_t t = c.request.mTerminateMedia;
         return registers(c) && c.version < kFirstGetPortVersion &&
                (t == CtiTerminateMedia_Static_With_GetPort_Support ||
                 t == CtiTerminateMedia_DynamicRTP_With_GetPort_Support);
     },
     0x8CCC009E, "GetPort support not allowed", OpenAlarm::Generic},
    {[](const OpenCase& c) {
         const uint32_t m = c.request.mApplnIpAddrMode;
         return registers(c) && c.request.mTerminateMedia == CtiTerminateMedia_Static_With_GetPort_Support &&
                (m == DeviceIpAddrMode_ipv4 || m == DeviceIpAddrMode_ipv4_v6) &&
                (c.request.mRtpDestination.mIpAddr == 0 || c.request.mRtpDestination.mRtpPortNumber == 0);
     },
     0x8CCC009E, "Invalid IPv4 media parameters", OpenAlarm::Generic},
    {[](const OpenCase& c) {
         const uint32_t m = c.request.mApplnIpAddrMode;
         return registers(c) && c.request.mTerminateMedia == CtiTerminateMedia_Static_With_GetPort_Support &&
                (m == DeviceIpAddrMode_ipv6 || m == DeviceIpAddrMode_ipv4_v6) &&
                (ipv6Zero(c.request.mRtpDestinationV6.mIpAddr) || c.request.mRtpDestinationV6.mRtpPortNumber == 0);
     },
     0x8CCC009E, "Invalid IPv6 media parameters", OpenAlarm::Generic},
    {[](const OpenCase& c) {
         return (c.entry.mOutboundCallRollOverMode == 1 || c.entry.mOutboundCallRollOverMode == 2) &&
                !(c.user.mUserPermAndSysC & kPermRollOver);
     },
     0x8CCC00F0, "Outbound call roll over configured on Device and user perm is disabled", OpenAlarm::Generic},
    {[](const OpenCase& c) {
         return (c.entry.mDeviceSupportsFeature & kFeatureConnectedTransfer) &&
                !(c.user.mUserPermAndSysC & kPermConnectedTransfer);
     },
     0x8CCC00F0, "User not configured to access device that supports Connected Transfer and Conference feature",
     OpenAlarm::Generic},
};

}  // namespace

void CTIHandler::deviceOpenFailureAlarm(const CCtiApiDeviceName& name, uint32_t reason)
{
    // The catalog keeps the result code's bits in an Int.
    raiseAlarm("CtiDeviceOpenFailure", {AlarmValue("Reason", static_cast<int>(reason)),
                                        AlarmValue("DeviceName", name.c_str()),
                                        AlarmValue("CTIconnectionId", static_cast<long>(processId().instance()))});
}

void CTIHandler::ready_CtiDeviceOpenDeviceReq(SdlSignal& s)
{
    auto& r = static_cast<CtiDeviceOpenDeviceReq&>(s);
    const bool registering = r.mRequestType == DEVICE_REGISTER_REQUEST;
    traceInfo(tracelevel::kApp, "ready_CtiDeviceOpenDeviceReq", "%s (Seq#=%u device=%s)",
              registering ? "DeviceRegisterRequest" : "DeviceOpenRequest", static_cast<unsigned>(r.mAsyncResp),
              r.mDeviceName.c_str());
    AppDeviceInfo entry;
    const bool inTable = mCtiDeviceNameToAppDevices.findValue(r.mDeviceName, entry);
    const OpenCase c{r, mCtiUserSettings.get(), inTable, entry, m_qbeInterface.clientProtocolVersion()};
    for (const OpenCheck& check : kOpenChecks) {
        if (!check.fails(c)) continue;
        switch (check.alarm) {
        case OpenAlarm::OpenFailure:
            GenerateCtiGenericFailureResponseWithoutAlarm(r.mAsyncResp, check.result, check.text);
            deviceOpenFailureAlarm(r.mDeviceName, check.result);
            break;
        case OpenAlarm::None:
            traceInfo(tracelevel::kApp, "ready_CtiDeviceOpenDeviceReq",
                      "CTITavikRemoteDevice can't be controlled by the client version 0x%08X", c.version);
            GenerateCtiGenericFailureResponseWithoutAlarm(r.mAsyncResp, check.result, check.text);
            break;
        case OpenAlarm::Generic:
            GenerateCtiGenericFailureResponse(r.mAsyncResp, check.result, check.text);
            break;
        }
        return;
    }
    r.mCtiInterface = processId();
    output(r, deviceLineManager(), kNormalPriority);
}

namespace {

// The device information the client gets with its open.
CCtiApiDeviceInfo openedDeviceInfo(const CtiDeviceOpenDeviceRes& a, bool inTable, const AppDeviceInfo& e,
                                   CtiIpAddrMode mode)
{
    CCtiApiDeviceInfo info;
    info.mDeviceName = a.mDeviceName;
    info.mDeviceType = a.mDeviceType;
    info.mDeviceId = a.mDeviceHandle.mApiDeviceId;
    info.mbRegistrationAllowed =
        a.mDeviceType == kDeviceTapiPort || a.mDeviceType == kDeviceTapiRoutePoint || a.mDeviceType == kDeviceTXK;
    info.mDNDOption = a.mDNDOption;
    info.mDeviceIpAddrMode = mode;
    if (!inTable) {
        info.mDeviceLocale = 1;
        return info;
    }
    info.mDeviceTypeName = e.mDeviceTypeName.c_str();
    info.mDeviceLocale = e.mDeviceLocale;
    info.mProtocol =
        a.mRequestType == DEVICE_REGISTER_REQUEST && a.mDeviceType == kDeviceTXK ? 3u : e.mProtocol;
    info.mAltScript = e.mAltScript.c_str();
    info.mOutboundCallRollOverMode = e.mOutboundCallRollOverMode;
    info.mbBIBEnabled = e.mbBIBEnabled;
    info.mDeviceSupportsFeature = e.mDeviceSupportsFeature;
    info.mbIsVisitingDevice = e.mbIsVisitingDevice;
    return info;
}

}  // namespace

void CTIHandler::ready_CtiDeviceOpenDeviceRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiDeviceOpenDeviceRes&>(s);
    if (a.mOpenResult != 0) {
        char text[256] = "";
        if (a.mOpenResult == CTIERR_DEVICE_ALREADY_OPENED)
            std::snprintf(text, sizeof text, "Device %s already opened by application. Handle={%010lu,%010lu}.",
                          a.mDeviceName.c_str(), static_cast<unsigned long>(a.mDeviceHandle.mCtiHandlerId),
                          static_cast<unsigned long>(a.mDeviceHandle.mApiDeviceId));
        GenerateCtiGenericFailureResponseWithoutAlarm(a.mAsyncResp, a.mOpenResult, text);
        deviceOpenFailureAlarm(a.mDeviceName, a.mOpenResult);
        return;
    }
    mOwnedHandles.add({CtiHandleKind::Device, a.mDeviceHandle.mCtiHandlerId, a.mDeviceHandle.mApiDeviceId});
    AppDeviceInfo entry;
    const bool inTable = mCtiDeviceNameToAppDevices.findValue(a.mDeviceName, entry);
    if (inTable) {
        entry.mLocalDeviceHandle = a.mDeviceHandle;
        mCtiDeviceNameToAppDevices.store(a.mDeviceName, entry);
    }
    const CCtiApiDeviceInfo info =
        openedDeviceInfo(a, inTable, entry, getIPAddrMode(inTable ? entry.mDeviceIpAddrMode : DeviceIpAddrMode_unknown));
    if (a.mRequestType == DEVICE_REGISTER_REQUEST) {
        CCtiApiDeviceRegisterResponse r;
        r.mApiRequestID = a.mAsyncResp;
        r.mApiDeviceHandle = a.mDeviceHandle;
        r.mApiDeviceInfo = info;
        OutputCtiMessage(r);
    } else {
        CCtiApiDeviceOpenResponse r;
        r.mApiRequestID = a.mAsyncResp;
        r.mApiDeviceHandle = a.mDeviceHandle;
        r.mApiDeviceInfo = info;
        OutputCtiMessage(r);
    }
    raiseAlarm("CtiDeviceOpened",
               {AlarmValue("DeviceName", a.mDeviceName.c_str()), AlarmValue("SeqNumber", static_cast<long>(a.mAsyncResp)),
                AlarmValue("DeviceId", static_cast<long>(a.mDeviceHandle.mApiDeviceId)),
                AlarmValue("DeviceType", static_cast<int>(a.mDeviceType)),
                AlarmValue("CTIconnectionId", static_cast<long>(processId().instance())),
                AlarmValue("ZqAssignedAppID", static_cast<long>(mZQAssignedApplicationID))});
}

// The table entry the client opened under this handle; false when none.
bool CTIHandler::GetDeviceInfoUsingDeviceHandle(const CCtiApiDeviceHandle& handle, AppDeviceInfo& out) const
{
    bool found = false;
    mCtiDeviceNameToAppDevices.forEach([&](const CCtiApiDeviceName&, const AppDeviceInfo& entry) {
        if (found || !(entry.mLocalDeviceHandle == handle)) return;
        out = entry;
        found = true;
    });
    return found;
}

void CTIHandler::deviceClosedAlarm(const CCtiApiDeviceHandle& handle, uint32_t reason)
{
    AppDeviceInfo entry;
    if (!GetDeviceInfoUsingDeviceHandle(handle, entry)) return;
    CCtiApiDeviceName name;
    mCtiDeviceNameToAppDevices.nameOfPkid(entry.mDevicePkId, name);
    raiseAlarm("CtiDeviceClosed", {AlarmValue("DeviceName", name.c_str()),
                                   AlarmValue("DeviceId", static_cast<long>(handle.mApiDeviceId)),
                                   AlarmValue("DeviceType", static_cast<long>(entry.mDeviceType)),
                                   AlarmValue("CTIconnectionId", static_cast<long>(processId().instance())),
                                   AlarmValue("Reason", static_cast<int>(reason))});
}

void CTIHandler::ready_CtiDeviceCloseDeviceRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiDeviceCloseDeviceRes&>(s);
    if (failedAnswer(a.mAsyncResp, a.mCloseResult, "Device close failed")) return;
    mOwnedHandles.remove({CtiHandleKind::Device, a.mDeviceHandle.mCtiHandlerId, a.mDeviceHandle.mApiDeviceId});
    deviceClosedAlarm(a.mDeviceHandle, 0);
    CCtiApiDeviceCloseResponse r;
    r.mApiRequestID = a.mAsyncResp;
    r.mApiDeviceHandle = a.mDeviceHandle;
    OutputCtiMessage(r);
}

void CTIHandler::ready_CtiDeviceCloseNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDeviceCloseNotify&>(s);
    mOwnedHandles.remove({CtiHandleKind::Device, n.deviceHandle.mCtiHandlerId, n.deviceHandle.mApiDeviceId});
    deviceClosedAlarm(n.deviceHandle, n.closeReason);
    CCtiApiDeviceClosedEvent e;
    e.mApiDeviceHandle = n.deviceHandle;
    e.mReason = n.closeReason;
    OutputCtiMessage(e);
}
