// The first party's requests: the RTP destination of a call and get-port
// support, which only a media-terminating application asks for, filter
// changes, and the shared device requests while registered.

#include "Sdl/runtime/SdlProcessBase.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceFirstPartyImpl.h"
#include "server/devices/DeviceObjectTrace.h"

namespace {

int w(CTI_ULONG v) { return static_cast<int>(v); }

template <class Answer>
void answerTo(DevicePartyCore& core, const SdlSignal& q, uint32_t asyncResp, const CCtiApiDeviceHandle& h,
              uint32_t result, Answer a = Answer())
{
    a.mAsyncResp = asyncResp;
    a.mDeviceHandle = h;
    a.mResult = result;
    core.send(a, q.mSenderPid);
}

}  // namespace

// ------------------------------------------------------------ entries

#define FP_ENTRY(op, Sig, tableOp)                                                                              \
    void DeviceFirstPartyImpl::op(Sig& s)                                                                       \
    {                                                                                                           \
        tagIncoming(s);                                                                                         \
        DeviceObjectCall c{&s, #op};                                                                            \
        dispatch(tableOp, c);                                                                                   \
    }
FP_ENTRY(deviceGetDeviceStateReq, DeviceGetDeviceStateReq, opSharedRequest)
FP_ENTRY(setDeviceDNDStatusReq, CtiDeviceDNDSetReq, opSharedRequest)
FP_ENTRY(deviceGetDNDOptionReq, CtiDeviceGetDNDOptionReq, opSharedRequest)
FP_ENTRY(updateDeviceHuntLogStatusRequest, CtiDeviceHuntLogStatusUpdateRequest, opSharedRequest)
FP_ENTRY(getSnapshotReq, CtiDeviceGetSnapshotReq, opSharedRequest)
FP_ENTRY(setDeviceDNDStatusRes, CtiDeviceDNDSetRes, opSharedAnswer)
FP_ENTRY(updateDeviceHuntLogStatusResp, CtiDeviceHuntLogStatusUpdateResponse, opSharedAnswer)
FP_ENTRY(getSnapshotRes, CtiDeviceGetSnapshotRes, opSharedAnswer)
FP_ENTRY(setRTPForCallRes, CtiDeviceSetRTPForCallRes, opSharedAnswer)
FP_ENTRY(setGetPortSupportRes, CtiDeviceSetGetPortSupportRes, opSharedAnswer)
FP_ENTRY(setRTPForCallReq, CtiDeviceSetRTPForCallReq, opMediaRequest)
FP_ENTRY(setGetPortSupportReq, CtiDeviceSetGetPortSupportReq, opMediaRequest)
FP_ENTRY(updateDeviceFilterReq, CtiUpdateDeviceFilterBitmapReq, opUpdateDeviceFilterReq)
#undef FP_ENTRY

void DeviceFirstPartyImpl::updateDeviceFilterRes(CtiUpdateDeviceFilterBitmapRes& s)
{
    tagIncoming(s);
    DeviceObjectCall c{&s, "updateDeviceFilterRes"};
    dispatch(opUpdateDeviceFilterRes, c, "unexpected in this State: deviceName=%s (mState=%d)");
}

void DeviceFirstPartyImpl::notifyState(CtiDeviceStateNotify& s)
{
    tagIncoming(s);
    if (mState != deviceFPState_ready) {
        mCore.printSDLTraceError("notifyState", "Invalid State: deviceName=%s (mState=%d)", mCore.mDeviceName.c_str(),
                                 static_cast<int>(mState));
        return;
    }
    if (mCore.router()) mCore.router()->notifyState(s);
}

// The state is recorded and passed on in every state; the move back to the
// highest-priority node waits for an idle device and needs a held station,
// so it is weighed in ready only.
void DeviceFirstPartyImpl::deviceStateChangedNotify(CtiDeviceStateChangedNotify& s)
{
    tagIncoming(s);
    mCore.reportDeviceStateChangedNotifyToDER(s);
    if (mState != deviceFPState_ready) return;
    const uint32_t best = getAvailableHighPriorityNode();
    const uint32_t stationNode = mCore.mOpenedDeviceStationPid.nodeId();
    if (best == 0 || best == stationNode) return;
    if (mCore.mDSSDeviceState != Device_Idle) {
        mCore.printSDLTraceError("deviceStateChangedNotify",
                                 "deviceStateChangedNotify - Device=%s Failback delayed, active call in device. Higher "
                                 "Priority NodeId=%d",
                                 mCore.mDeviceName.c_str(), static_cast<int>(stationNode));
        return;
    }
    mCore.sendDeviceOutOfServiceNotify(CtiOutOfService_RehomedToHigherPriority);
    closeDeviceToStation(stationNode);
}

// ------------------------------------------------------------ shared requests

void DeviceFirstPartyImpl::ready_sharedRequest(DeviceObjectCall& c)
{
    SdlSignal& s = *c.signal;
    const uint32_t id = s.mSignalId;
    if (id == DeviceGetDeviceStateReq::myType.id) mCore.ready_DeviceGetDeviceStateReq(static_cast<DeviceGetDeviceStateReq&>(s));
    else if (id == CtiDeviceDNDSetReq::myType.id) mCore.ready_setDeviceDNDStatusReq(static_cast<CtiDeviceDNDSetReq&>(s));
    else if (id == CtiDeviceGetDNDOptionReq::myType.id)
        mCore.ready_deviceGetDNDOptionReq(static_cast<CtiDeviceGetDNDOptionReq&>(s));
    else if (id == CtiDeviceHuntLogStatusUpdateRequest::myType.id)
        mCore.ready_updateDeviceHuntLogStatusRequest(static_cast<CtiDeviceHuntLogStatusUpdateRequest&>(s));
    else if (id == CtiDeviceGetSnapshotReq::myType.id) mCore.ready_getSnapshotReq(static_cast<CtiDeviceGetSnapshotReq&>(s));
}

void DeviceFirstPartyImpl::notReady_sharedRequest(DeviceObjectCall& c)
{
    SdlSignal& s = *c.signal;
    const uint32_t id = s.mSignalId;
    if (id == DeviceGetDeviceStateReq::myType.id) {
        auto& q = static_cast<DeviceGetDeviceStateReq&>(s);
        DeviceGetDeviceStateRes a;
        a.mDeviceState = Device_Unknown;
        answerTo(mCore, q, q.mAsyncResp, q.mDeviceHandle, kCtiDeviceNotReady, a);
    } else if (id == CtiDeviceDNDSetReq::myType.id) {
        auto& q = static_cast<CtiDeviceDNDSetReq&>(s);
        answerTo<CtiDeviceDNDSetRes>(mCore, q, q.mAsyncResp, q.mDeviceHandle, kCtiDeviceNotReady);
    } else if (id == CtiDeviceGetDNDOptionReq::myType.id) {
        auto& q = static_cast<CtiDeviceGetDNDOptionReq&>(s);
        CtiDeviceGetDNDOptionRes a;
        a.mDNDOption = mCore.router() ? mCore.router()->mDbDevInfoDynamic.mDNDOption : 0;
        answerTo(mCore, q, q.mAsyncResp, q.mDeviceHandle, kCtiDeviceNotReady, a);
    } else if (id == CtiDeviceHuntLogStatusUpdateRequest::myType.id) {
        auto& q = static_cast<CtiDeviceHuntLogStatusUpdateRequest&>(s);
        answerTo<CtiDeviceHuntLogStatusUpdateResponse>(mCore, q, q.mAsyncResp, q.mDeviceHandle, kCtiDeviceNotReady);
    } else if (id == CtiDeviceGetSnapshotReq::myType.id) {
        auto& q = static_cast<CtiDeviceGetSnapshotReq&>(s);
        CtiDeviceGetSnapshotRes a;
        a.mAsyncResp = q.mAsyncResp;
        a.mDeviceHandle = q.mDeviceHandle;
        a.mReturnCode = static_cast<int32_t>(kCtiDeviceNotReady);
        mCore.send(a, q.mSenderPid);
    }
}

void DeviceFirstPartyImpl::ready_sharedAnswer(DeviceObjectCall& c)
{
    SdlSignal& s = *c.signal;
    const uint32_t id = s.mSignalId;
    static constexpr const char* kEntryMissing = "deviceName=%s  - OpenedDeviceInfo object not found AppDeviceHandle=%d|%d";
    if (id == CtiDeviceDNDSetRes::myType.id) mCore.ready_setDeviceDNDStatusRes(static_cast<CtiDeviceDNDSetRes&>(s));
    else if (id == CtiDeviceHuntLogStatusUpdateResponse::myType.id)
        mCore.ready_updateDeviceHuntLogStatusResp(static_cast<CtiDeviceHuntLogStatusUpdateResponse&>(s));
    else if (id == CtiDeviceGetSnapshotRes::myType.id) mCore.ready_getSnapshotRes(static_cast<CtiDeviceGetSnapshotRes&>(s));
    else if (id == CtiDeviceSetRTPForCallRes::myType.id)
        mCore.answerRoad(static_cast<CtiDeviceSetRTPForCallRes&>(s), "setRTPForCallRes", kEntryMissing);
    else if (id == CtiDeviceSetGetPortSupportRes::myType.id) {
        auto& a = static_cast<CtiDeviceSetGetPortSupportRes&>(s);
        const bool ok = a.mResult == 0;
        const bool enabled = a.mbGetPortEnabled;
        if (mCore.answerRoad(a, "setGetPortSupportRes", kEntryMissing) && ok) mTerminateMedia = enabled ? 6 : 1;
    }
}

// ------------------------------------------------------------ media requests

void DeviceFirstPartyImpl::ready_mediaRequest(DeviceObjectCall& c)
{
    SdlSignal& s = *c.signal;
    if (s.mSignalId == CtiDeviceSetRTPForCallReq::myType.id) {
        auto& q = static_cast<CtiDeviceSetRTPForCallReq&>(s);
        if (!mCore.isOpen(q.mDeviceHandle)) {
            answerTo<CtiDeviceSetRTPForCallRes>(mCore, q, q.mAsyncResp, q.mDeviceHandle, kCtiDeviceNotOpen);
            mCore.printSDLTraceError("ready_setRTPForCallReq",
                                     "deviceName=%s Sending failure CtiDeviceSetRTPForCallRes: illegal AppDeviceHandle %d|%d",
                                     mCore.mDeviceName.c_str(), w(q.mDeviceHandle.mCtiHandlerId),
                                     w(q.mDeviceHandle.mApiDeviceId));
            return;
        }
        if (mTerminateMedia != 2 && mTerminateMedia != 7) {
            answerTo<CtiDeviceSetRTPForCallRes>(mCore, q, q.mAsyncResp, q.mDeviceHandle, kCtiNotForCtiDevice);
            return;
        }
        const CCtiApiDeviceHandle app = q.mDeviceHandle;
        q.mCtiInterface = mCore.mpDeviceLineMgr->process().processId();
        mCore.relay(q, CtiDeviceSetRTPForCallRes());
        mCore.printSDLTraceInfo(devtrace::kInfo, "ready_setRTPForCallReq",
                                "deviceName=%s Sending CtiDeviceSetRTPForCallReq to OpenedDeviceInfo with AppDeviceHandle "
                                "%d|%d",
                                mCore.mDeviceName.c_str(), w(app.mCtiHandlerId), w(app.mApiDeviceId));
        return;
    }
    auto& q = static_cast<CtiDeviceSetGetPortSupportReq&>(s);
    CtiDeviceSetGetPortSupportRes refusal;
    refusal.mbGetPortEnabled = false;
    if (!mCore.isOpen(q.mDeviceHandle)) {
        answerTo(mCore, q, q.mAsyncResp, q.mDeviceHandle, kCtiDeviceNotOpen, refusal);
        return;
    }
    if (mTerminateMedia != 1 && mTerminateMedia != 6) {
        answerTo(mCore, q, q.mAsyncResp, q.mDeviceHandle, kCtiNotForCtiDevice, refusal);
        return;
    }
    mCore.relay(q, refusal);
}

void DeviceFirstPartyImpl::notReady_mediaRequest(DeviceObjectCall& c)
{
    SdlSignal& s = *c.signal;
    if (s.mSignalId == CtiDeviceSetRTPForCallReq::myType.id) {
        auto& q = static_cast<CtiDeviceSetRTPForCallReq&>(s);
        answerTo<CtiDeviceSetRTPForCallRes>(mCore, q, q.mAsyncResp, q.mDeviceHandle, kCtiDeviceNotReady);
    } else {
        auto& q = static_cast<CtiDeviceSetGetPortSupportReq&>(s);
        CtiDeviceSetGetPortSupportRes refusal;
        refusal.mbGetPortEnabled = false;
        answerTo(mCore, q, q.mAsyncResp, q.mDeviceHandle, kCtiDeviceNotReady, refusal);
    }
    mCore.printSDLTraceError(c.operation, "deviceName=%s  - Invalid State: (mState=%d)", mCore.mDeviceName.c_str(),
                             static_cast<int>(mState));
}

// ------------------------------------------------------------ filters

namespace {

void filterAnswer(DevicePartyCore& core, const CtiUpdateDeviceFilterBitmapReq& q)
{
    CtiUpdateDeviceFilterBitmapRes res;
    res.mDeviceFilterBitmap = q.mDeviceFilterBitmap;
    res.mResult = 0;
    res.mDeviceHandle = q.mDeviceHandle;
    res.mAsyncResp = q.mAsyncResp;
    core.send(res, q.mSenderPid);
}

bool unchangedFilter(DevicePartyCore& core, const CtiUpdateDeviceFilterBitmapReq& q)
{
    DeviceEventFilterBitmap current;
    if (core.router()) core.router()->getApplicationFilter(q.mDeviceHandle, current);
    if (!(fromStationFilter(q.mDeviceFilterBitmap) == current)) return false;
    core.printSDLTraceError("updateDeviceFilterReq",
                            "deviceName=%s Ignoring - No change in filter for OpenedDeviceInfo with AppDeviceHandle %d|%d",
                            core.mDeviceName.c_str(), w(q.mDeviceHandle.mCtiHandlerId), w(q.mDeviceHandle.mApiDeviceId));
    return true;
}

}  // namespace

void DeviceFirstPartyImpl::star_updateDeviceFilterReq(DeviceObjectCall& c)
{
    auto& q = static_cast<CtiUpdateDeviceFilterBitmapReq&>(*c.signal);
    if (!unchangedFilter(mCore, q) && mCore.router())
        mCore.router()->updateApplicationFilter(q.mDeviceHandle, fromStationFilter(q.mDeviceFilterBitmap));
    filterAnswer(mCore, q);
}

void DeviceFirstPartyImpl::registering_updateDeviceFilterReq(DeviceObjectCall& c)
{
    auto& q = static_cast<CtiUpdateDeviceFilterBitmapReq&>(*c.signal);
    if (!unchangedFilter(mCore, q) && mCore.router()) {
        const DeviceEventFilterBitmap before = mCore.consolidatedFilter();
        mCore.router()->updateApplicationFilter(q.mDeviceHandle, fromStationFilter(q.mDeviceFilterBitmap));
        if (DevicePartyCore::isConsolidatedFilterBitmapChanged(before, mCore.consolidatedFilter()))
            mCore.mFilterUpdateNeeded = true;
    }
    filterAnswer(mCore, q);
}

void DeviceFirstPartyImpl::ready_updateDeviceFilterReq(DeviceObjectCall& c)
{
    auto& q = static_cast<CtiUpdateDeviceFilterBitmapReq&>(*c.signal);
    if (unchangedFilter(mCore, q) || !mCore.router()) {
        filterAnswer(mCore, q);
        return;
    }
    const CCtiApiDeviceHandle app = q.mDeviceHandle;
    DeviceEventFilterBitmap oldFilter;
    mCore.router()->getApplicationFilter(app, oldFilter);
    const DeviceEventFilterBitmap newFilter = fromStationFilter(q.mDeviceFilterBitmap);
    const DeviceEventFilterBitmap before = mCore.consolidatedFilter();
    mCore.router()->updateApplicationFilter(app, newFilter);
    if (DevicePartyCore::isConsolidatedFilterBitmapChanged(before, mCore.consolidatedFilter()))
        mCore.sendUpdateDeviceFilterReq(q);
    else
        filterAnswer(mCore, q);
    mCore.sendStatusOnFilterChange(oldFilter, newFilter, app);
}

void DeviceFirstPartyImpl::star_updateDeviceFilterRes(DeviceObjectCall& c)
{
    auto& a = static_cast<CtiUpdateDeviceFilterBitmapRes&>(*c.signal);
    CtiDeviceRequest record;
    if (mCore.getOutStandingReq(a.mAsyncResp, record) && mCore.router()) {
        DeviceEventFilterBitmap own;
        mCore.router()->getApplicationFilter(record.getAppDeviceHandle(), own);
        a.mDeviceFilterBitmap = toStationFilter(own);
    }
    mCore.answerRoad(a, "star_updateDeviceFilterRes",
                     "deviceName=%s  - OpenedDeviceInfo object not found AppDeviceHandle=%d|%d");
}
