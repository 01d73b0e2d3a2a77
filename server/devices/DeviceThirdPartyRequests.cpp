// The third party's device requests: served while the device is open at
// the station, answered not ready otherwise; lamp, display and data
// pass-through refused for CTI ports, route points and remote devices.

#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceObjectTrace.h"
#include "server/devices/DeviceThirdPartyImpl.h"

namespace {

int w(CTI_ULONG v) { return static_cast<int>(v); }
constexpr uint32_t kTransportUdp = 2;
constexpr uint32_t kConferencePhone30019 = 30019;

CtiDeviceDataPassThroughResp passThroughAnswer(const CtiDeviceDataPassThroughReq& q, uint32_t result)
{
    CtiDeviceDataPassThroughResp a;
    a.mAsyncResp = q.mAsyncResp;
    a.mDeviceDataSize = q.mDeviceDataSize;
    a.mDeviceData = q.mDeviceData;
    a.mDeviceHandle = q.mDeviceHandle;
    a.mResult = result;
    return a;
}

}  // namespace

// ------------------------------------------------------------ entries

void DeviceThirdPartyImpl::deviceGetDeviceStateReq(DeviceGetDeviceStateReq& s)
{
    enter(opSharedRequest, s, "deviceGetDeviceStateReq");
}

void DeviceThirdPartyImpl::setDeviceDNDStatusReq(CtiDeviceDNDSetReq& s)
{
    enter(opSharedRequest, s, "setDeviceDNDStatusReq");
}

void DeviceThirdPartyImpl::deviceGetDNDOptionReq(CtiDeviceGetDNDOptionReq& s)
{
    enter(opSharedRequest, s, "deviceGetDNDOptionReq");
}

void DeviceThirdPartyImpl::updateDeviceHuntLogStatusRequest(CtiDeviceHuntLogStatusUpdateRequest& s)
{
    enter(opSharedRequest, s, "updateDeviceHuntLogStatusRequest");
}

void DeviceThirdPartyImpl::getSnapshotReq(CtiDeviceGetSnapshotReq& s)
{
    enter(opSharedRequest, s, "getSnapshotReq");
}

void DeviceThirdPartyImpl::setLampReq(CtiSetLampReq& s)
{
    printObjectInfo("setLampReq", "CtiSetLampReq");
    if (mCore.isDeviceCTIPortOrRP() || mCore.isDeviceCTIRD()) {
        mCore.refuse(s, CtiSetLampRes(), CTIERR_OPERATION_NOT_ALLOWED);
        return;
    }
    mCore.tagIncoming(s);
    DeviceObjectCall c{&s, "setLampReq"};
    dispatch(opSetLampReq, c);
}

void DeviceThirdPartyImpl::displayStringReq(CtiDeviceDisplayStringReq& s)
{
    printObjectInfo("displayStringReq", "CtiDeviceDisplayStringReq");
    if (mCore.isDeviceCTIPortOrRP() || mCore.isDeviceCTIRD()) {
        mCore.refuse(s, CtiDeviceDisplayStringRes(), CTIERR_OPERATION_NOT_ALLOWED);
        mCore.printSDLTraceError("displayStringReq", "Invalid State: deviceName=%s (mState=%d)",
                                 mCore.mDeviceName.c_str(), static_cast<int>(mState));
        return;
    }
    mCore.tagIncoming(s);
    DeviceObjectCall c{&s, "displayStringReq"};
    dispatch(opDisplayStringReq, c);
}

void DeviceThirdPartyImpl::dataPassThroughReq(CtiDeviceDataPassThroughReq& s)
{
    printObjectInfo("dataPassThroughReq", "CtiDeviceDataPassThroughReq");
    if (mCore.isDeviceCTIPortOrRP() || mCore.isDeviceCTIRD()) {
        mCore.send(passThroughAnswer(s, CTIERR_OPERATION_NOT_ALLOWED), s.mSenderPid);
        return;
    }
    mCore.tagIncoming(s);
    DeviceObjectCall c{&s, "dataPassThroughReq"};
    dispatch(opDataPassThroughReq, c);
}

#define TP_STATION_ANSWER(op, Sig) \
    void DeviceThirdPartyImpl::op(Sig& s) { enter(opStationAnswer, s, #op); }
TP_STATION_ANSWER(setDeviceDNDStatusRes, CtiDeviceDNDSetRes)
TP_STATION_ANSWER(updateDeviceHuntLogStatusResp, CtiDeviceHuntLogStatusUpdateResponse)
TP_STATION_ANSWER(getSnapshotRes, CtiDeviceGetSnapshotRes)
TP_STATION_ANSWER(setLampRes, CtiSetLampRes)
TP_STATION_ANSWER(displayStringRes, CtiDeviceDisplayStringRes)
TP_STATION_ANSWER(dataPassThroughRes, CtiDeviceDataPassThroughResp)
#undef TP_STATION_ANSWER

void DeviceThirdPartyImpl::notifyState(CtiDeviceStateNotify& s)
{
    enter(opNotifyState, s, "notifyState");
}

void DeviceThirdPartyImpl::dataPassThroughNotify(CtiDeviceDataPassThroughNotify& s)
{
    enter(opDataPassThroughNotify, s, "dataPassThroughNotify");
}

void DeviceThirdPartyImpl::enableSoftKeyResp(CtiDeviceEnableSoftKeyRes& s)
{
    printObjectInfo("enableSoftKeyResp", "CtiDeviceEnableSoftKeyRes");
    DeviceObjectCall c{&s, "star_enableSoftKeyResponse"};
    c.result = true;   // enable
    if (table().find(opSoftKeyAnswer, mState)) dispatch(opSoftKeyAnswer, c);
}

void DeviceThirdPartyImpl::disableSoftKeyResp(CtiDeviceDisableSoftKeyRes& s)
{
    printObjectInfo("disableSoftKeyResp", "CtiDeviceDisableSoftKeyRes");
    DeviceObjectCall c{&s, "ready_disableSoftKeyResponse"};
    c.result = false;   // disable
    if (table().find(opSoftKeyAnswer, mState)) dispatch(opSoftKeyAnswer, c);
}

// ------------------------------------------------------------ not ready

void DeviceThirdPartyImpl::notReady_sharedRequest(DeviceObjectCall& c) { mCore.refuseNotReady(*c.signal); }

void DeviceThirdPartyImpl::notReady_setLampReq(DeviceObjectCall& c)
{
    mCore.refuse(static_cast<CtiSetLampReq&>(*c.signal), CtiSetLampRes(), CTIERR_OPERATION_NOT_AVAILABLE_IN_CURRENT_STATE);
}

void DeviceThirdPartyImpl::notReady_displayStringReq(DeviceObjectCall& c)
{
    mCore.refuse(static_cast<CtiDeviceDisplayStringReq&>(*c.signal), CtiDeviceDisplayStringRes(), CTIERR_OPERATION_NOT_AVAILABLE_IN_CURRENT_STATE);
    mCore.printSDLTraceError(c.operation, "Invalid State: deviceName=%s (mState=%d)", mCore.mDeviceName.c_str(),
                             static_cast<int>(mState));
}

void DeviceThirdPartyImpl::notReady_dataPassThroughReq(DeviceObjectCall& c)
{
    auto& q = static_cast<CtiDeviceDataPassThroughReq&>(*c.signal);
    mCore.send(passThroughAnswer(q, CTIERR_OPERATION_NOT_AVAILABLE_IN_CURRENT_STATE), q.mSenderPid);
}

// ------------------------------------------------------------ ready

void DeviceThirdPartyImpl::ready_sharedRequest(DeviceObjectCall& c) { mCore.serveShared(*c.signal); }

void DeviceThirdPartyImpl::ready_setLampReq(DeviceObjectCall& c)
{
    auto& q = static_cast<CtiSetLampReq&>(*c.signal);
    const CCtiApiDeviceHandle app = q.mDeviceHandle;
    if (!mCore.relay(q, CtiSetLampRes())) {
        mCore.printSDLTraceError("ready_setLampReq",
                                 "deviceName=%s Sending failure CtiSetLampRes : illegal AppDeviceHandle %d|%d",
                                 mCore.mDeviceName.c_str(), w(app.mCtiHandlerId), w(app.mApiDeviceId));
        return;
    }
    mCore.printSDLTraceInfo(devtrace::kInfo, "ready_setLampReq",
                            "deviceName=%s  Sending CtiSetLampReq to OpenedDeviceInfo with AppDeviceHandle %d|%d",
                            mCore.mDeviceName.c_str(), w(app.mCtiHandlerId), w(app.mApiDeviceId));
}

void DeviceThirdPartyImpl::ready_displayStringReq(DeviceObjectCall& c)
{
    auto& q = static_cast<CtiDeviceDisplayStringReq&>(*c.signal);
    const uint32_t type = mCore.router() ? mCore.router()->mDbDevInfoStatic.mDeviceType : 0;
    if (type == MODEL_IP_CONFERENCE_PHONE || type == kConferencePhone30019) {
        mCore.refuse(q, CtiDeviceDisplayStringRes(), CTIERR_COMMAND_NOT_IMPLEMENTED_ON_DEVICE);
        return;
    }
    mCore.relay(q, CtiDeviceDisplayStringRes());
}

void DeviceThirdPartyImpl::ready_dataPassThroughReq(DeviceObjectCall& c)
{
    auto& q = static_cast<CtiDeviceDataPassThroughReq&>(*c.signal);
    auto it = mCore.mOpenedDeviceInfo.find(q.mDeviceHandle);
    if (it == mCore.mOpenedDeviceInfo.end()) {
        mCore.send(passThroughAnswer(q, CTIERR_ILLEGAL_HANDLE), q.mSenderPid);
        mCore.printSDLTraceInfo(devtrace::kInfo, "ready_dataPassThroughReq",
                                "deviceName=%s  Sending failure CtiDeviceDataPassThroughRes: illegal AppDeviceHandle %d|%d",
                                mCore.mDeviceName.c_str(), w(q.mDeviceHandle.mCtiHandlerId),
                                w(q.mDeviceHandle.mApiDeviceId));
        return;
    }
    if (q.mDeviceDataSize > kMaxPassThroughBytes) {
        mCore.send(passThroughAnswer(q, CTIERR_DATA_TOO_LARGE), q.mSenderPid);
        return;
    }
    if (mCore.router() && mCore.router()->mDbDevInfoStatic.mDeviceTransport == kTransportUdp) {
        mCore.send(passThroughAnswer(q, CTIERR_UDP_TRANSPORT), q.mSenderPid);
        return;
    }
    q.mApplicationID = it->second.mApplicationID;
    mCore.relay(q, CtiDeviceDataPassThroughResp());
}

// The answer road of every relayed request, whichever state the object has
// reached since: the application is answered with its own id and handle.
void DeviceThirdPartyImpl::star_stationAnswer(DeviceObjectCall& c)
{
    SdlSignal& s = *c.signal;
    const uint32_t id = s.mSignalId;
    static constexpr const char* kEntryMissing = "deviceName=%s - OpenedDeviceInfo object not found AppDeviceHandle=%d|%d";
    if (mCore.answerShared(s)) return;
    if (id == CtiSetLampRes::myType.id) {
        auto& a = static_cast<CtiSetLampRes&>(s);
        if (mCore.answerRoad(a, "ready_setLampRes", "deviceName=%s OpenedDeviceInfo object not found AppDeviceHandle=%d|%d"))
            mCore.printSDLTraceInfo(devtrace::kInfo, "ready_setLampRes",
                                    "deviceName=%s  Sending CtiSetLampRes to OpenedDeviceInfo with AppDeviceHandle %d|%d",
                                    mCore.mDeviceName.c_str(), w(a.mDeviceHandle.mCtiHandlerId),
                                    w(a.mDeviceHandle.mApiDeviceId));
    } else if (id == CtiDeviceDisplayStringRes::myType.id)
        mCore.answerRoad(static_cast<CtiDeviceDisplayStringRes&>(s), "ready_displayStringRes", kEntryMissing);
    else if (id == CtiDeviceDataPassThroughResp::myType.id) {
        auto& a = static_cast<CtiDeviceDataPassThroughResp&>(s);
        const uint32_t localId = a.mAsyncResp;
        if (mCore.answerRoad(a, "ready_dataPassThroughRes", kEntryMissing))
            mCore.printSDLTraceInfo(devtrace::kInfo, "ready_dataPassThroughRes",
                                    "deviceName=%s Sending RES to Application AppSyncId = %lu localSync = %lu",
                                    mCore.mDeviceName.c_str(), static_cast<unsigned long>(a.mAsyncResp),
                                    static_cast<unsigned long>(localId));
    }
}

void DeviceThirdPartyImpl::ready_notifyState(DeviceObjectCall& c)
{
    if (mCore.router()) mCore.router()->notifyState(static_cast<CtiDeviceStateNotify&>(*c.signal));
}

void DeviceThirdPartyImpl::ready_dataPassThroughNotify(DeviceObjectCall& c)
{
    auto& n = static_cast<CtiDeviceDataPassThroughNotify&>(*c.signal);
    DeviceEventRouter* r = mCore.router();
    if (!r) return;
    auto firstWith = [&](auto field, uint32_t value) {
        for (const auto& [handle, entry] : mCore.mOpenedDeviceInfo)
            if (entry.*field == value) return handle;
        return CCtiApiDeviceHandle();
    };
    if (n.mProviderID != 0) {
        const CCtiApiDeviceHandle h = firstWith(&DevicePartyCore::OpenedDeviceInfo::mProviderID, n.mProviderID);
        if (!(h == CCtiApiDeviceHandle())) {
            r->dataPassThroughNotify(n, h);
            return;
        }
    }
    if (n.mApplicationID != 0) {
        const CCtiApiDeviceHandle h = firstWith(&DevicePartyCore::OpenedDeviceInfo::mApplicationID, n.mApplicationID);
        if (!(h == CCtiApiDeviceHandle())) r->dataPassThroughNotify(n, h);
        return;
    }
    r->dataPassThroughNotify(n);
}

void DeviceThirdPartyImpl::ready_softKeyAnswer(DeviceObjectCall& c)
{
    const bool enable = c.result;
    StationDeviceResult& a =
        enable ? static_cast<StationDeviceResult&>(static_cast<CtiDeviceEnableSoftKeyRes&>(*c.signal))
               : static_cast<StationDeviceResult&>(static_cast<CtiDeviceDisableSoftKeyRes&>(*c.signal));
    CtiDeviceRequest record;
    if (!mCore.getOutStandingReq(a.mAsyncResp, record)) {
        mCore.printSDLTraceError(c.operation, "deviceName=%s - mOutstandingDeviceRequests doesn't contain syncID = %d",
                                 mCore.mDeviceName.c_str(), static_cast<int>(a.mAsyncResp));
        return;
    }
    const CCtiApiDeviceHandle app = record.getAppDeviceHandle();
    if (!enable) {
        if (a.mResult != 0)
            mCore.printSDLTraceError(c.operation, "deviceName=%s  SoftKeyDisable failed", mCore.mDeviceName.c_str());
        else
            mCore.printSDLTraceInfo(devtrace::kInfo, c.operation, "deviceName=%s  - SoftkeyDisable successful",
                                    mCore.mDeviceName.c_str());
        mCore.cleanupOutStandingRequest(record.getLocalRequestId());
        return;
    }
    mCore.cleanupOutStandingRequest(record.getLocalRequestId());
    if (a.mResult == 0) {
        mCore.printSDLTraceInfo(devtrace::kInfo, c.operation,
                                "deviceName=%s - SoftkeyEnable successful for OpenedDeviceInfo with AppDeviceHandle %d|%d",
                                mCore.mDeviceName.c_str(), w(app.mCtiHandlerId), w(app.mApiDeviceId));
        return;
    }
    // The application is told its device closed: it is closed here too, so
    // its events stop and its entry and count go with it.
    closeSingleApp(app, CtiDeviceCloseReason_SoftKeyEnableFailed, true);
}
