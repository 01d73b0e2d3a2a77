// The first party's requests: the RTP destination of a call and get-port
// support, which only a media-terminating application asks for, filter
// changes, and the shared device requests while registered.

#include "Sdl/runtime/SdlProcessBase.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceFirstPartyImpl.h"
#include "server/devices/DeviceObjectTrace.h"

namespace {

int w(CTI_ULONG v) { return static_cast<int>(v); }

}  // namespace

// ------------------------------------------------------------ entries

#define FP_ENTRY(op, Sig, tableOp) \
    void DeviceFirstPartyImpl::op(Sig& s) { enter(tableOp, s, #op); }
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
    enter(opUpdateDeviceFilterRes, s, "updateDeviceFilterRes", "unexpected in this State: deviceName=%s (mState=%d)");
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

void DeviceFirstPartyImpl::ready_sharedRequest(DeviceObjectCall& c) { mCore.serveShared(*c.signal); }

void DeviceFirstPartyImpl::notReady_sharedRequest(DeviceObjectCall& c) { mCore.refuseNotReady(*c.signal); }

void DeviceFirstPartyImpl::ready_sharedAnswer(DeviceObjectCall& c)
{
    SdlSignal& s = *c.signal;
    const uint32_t id = s.mSignalId;
    static constexpr const char* kEntryMissing = "deviceName=%s  - OpenedDeviceInfo object not found AppDeviceHandle=%d|%d";
    if (mCore.answerShared(s)) return;
    if (id == CtiDeviceSetRTPForCallRes::myType.id)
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
            mCore.refuse(q, CtiDeviceSetRTPForCallRes(), CTIERR_ILLEGAL_HANDLE);
            mCore.printSDLTraceError("ready_setRTPForCallReq",
                                     "deviceName=%s Sending failure CtiDeviceSetRTPForCallRes: illegal AppDeviceHandle %d|%d",
                                     mCore.mDeviceName.c_str(), w(q.mDeviceHandle.mCtiHandlerId),
                                     w(q.mDeviceHandle.mApiDeviceId));
            return;
        }
        if (mTerminateMedia != 2 && mTerminateMedia != 7) {
            mCore.refuse(q, CtiDeviceSetRTPForCallRes(), CTIERR_OPERATION_NOT_ALLOWED);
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
        mCore.refuse(q, refusal, CTIERR_ILLEGAL_HANDLE);
        return;
    }
    if (mTerminateMedia != 1 && mTerminateMedia != 6) {
        mCore.refuse(q, refusal, CTIERR_OPERATION_NOT_ALLOWED);
        return;
    }
    mCore.relay(q, refusal);
}

void DeviceFirstPartyImpl::notReady_mediaRequest(DeviceObjectCall& c)
{
    SdlSignal& s = *c.signal;
    if (s.mSignalId == CtiDeviceSetRTPForCallReq::myType.id) {
        auto& q = static_cast<CtiDeviceSetRTPForCallReq&>(s);
        mCore.refuse(q, CtiDeviceSetRTPForCallRes(), CTIERR_OPERATION_NOT_AVAILABLE_IN_CURRENT_STATE);
    } else {
        auto& q = static_cast<CtiDeviceSetGetPortSupportReq&>(s);
        CtiDeviceSetGetPortSupportRes refusal;
        refusal.mbGetPortEnabled = false;
        mCore.refuse(q, refusal, CTIERR_OPERATION_NOT_AVAILABLE_IN_CURRENT_STATE);
    }
    mCore.printSDLTraceError(c.operation, "deviceName=%s  - Invalid State: (mState=%d)", mCore.mDeviceName.c_str(),
                             static_cast<int>(mState));
}

// ------------------------------------------------------------ filters

void DeviceFirstPartyImpl::star_updateDeviceFilterReq(DeviceObjectCall& c)
{
    auto& q = static_cast<CtiUpdateDeviceFilterBitmapReq&>(*c.signal);
    if (mCore.filterUnchanged(q, true)) mCore.filterAnswer(q);
    else mCore.updateFilterAside(q);
}

void DeviceFirstPartyImpl::registering_updateDeviceFilterReq(DeviceObjectCall& c)
{
    auto& q = static_cast<CtiUpdateDeviceFilterBitmapReq&>(*c.signal);
    if (mCore.filterUnchanged(q, true)) mCore.filterAnswer(q);
    else mCore.updateFilterWhileOpening(q);
}

void DeviceFirstPartyImpl::ready_updateDeviceFilterReq(DeviceObjectCall& c)
{
    auto& q = static_cast<CtiUpdateDeviceFilterBitmapReq&>(*c.signal);
    if (mCore.filterUnchanged(q, true)) mCore.filterAnswer(q);
    else mCore.updateFilterWhileOpen(q);
}

void DeviceFirstPartyImpl::star_updateDeviceFilterRes(DeviceObjectCall& c)
{
    mCore.filterAnswerRoad(static_cast<CtiUpdateDeviceFilterBitmapRes&>(*c.signal), "star_updateDeviceFilterRes",
                           "deviceName=%s  - OpenedDeviceInfo object not found AppDeviceHandle=%d|%d", nullptr);
}
