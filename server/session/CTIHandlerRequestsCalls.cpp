// The rows of the request table for the device, line and call requests, as
// data: each becomes the signal the device and line manager serves, headed
// by the session's process id and the handles the client named (which the
// session checks against its own before passing it on), and carrying the
// fields listed here.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_Line.h"
#include "db/MmmanService.h"
#include "server/objects/CallRequests.h"
#include "server/session/CTIHandlerRequestRow.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"

namespace ctirequests {

namespace {

// The call parameters of a new or consultation call. User-to-user data is
// bytes: all of them travel, zero bytes included, with their own count.
CtiCallParmsSigs callParms(const CCtiApiAddress& calling, const CCtiApiAddress& called, bool calledSpecified,
                           const CCtiApiUserData& userData)
{
    CtiCallParmsSigs p;
    p.callingParty = calling;
    p.calledParty = called;
    p.calledPartySpecified = calledSpecified;
    p.userData.mCount = std::min<CTI_UINT>(userData.length(), CtiUserToUserData::kCapacity);
    std::memcpy(p.userData.mData, userData.get(), p.userData.mCount);
    return p;
}
// A new call always names its destination; a consultation only when it has one.
CtiCallParmsSigs newCallParms(const CCtiApiLineInitiateCallRequest& r)
{
    return callParms(r.mCallingAddr, r.mDestinationAddr, true, r.mUserData);
}
template <class Req>
CtiCallParmsSigs consultParms(const Req& r)
{
    return callParms(r.mCallingAddr, r.mDestinationAddr, !r.mDestinationAddr.isEmpty(), r.mUserData);
}

// ---- devices

// A close the client asks for gives no reason of its own.
constexpr int32_t kNoCloseReason = 0;


struct DeviceClose : PassedOnRow<CCtiApiDeviceCloseRequest, CtiDeviceCloseDeviceReq> {
    static constexpr auto fields = std::make_tuple(set(&Sig::mbCloseImmediate, true), set(&Sig::mDeviceCloseReason, kNoCloseReason));
};
struct DeviceDisplay : PassedOnRow<CCtiApiDeviceDisplayStringRequest, CtiDeviceDisplayStringReq> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mDisplayTimeout, &Req::mDisplayTimeout),
                                                   copy(&Sig::mUnicodeDisplayString, &Req::mUnicodeDisplayString),
                                                   copy(&Sig::mDisplayString, &Req::mDisplayString));
};
struct DeviceLamp : PassedOnRow<CCtiApiDeviceSetLampModeRequest, CtiSetLampReq> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mDeviceStimulus, &Req::mLamp),
                                                   copy(&Sig::mLampMode, &Req::mLampMode),
                                                   copy(&Sig::mStimulusInstance, &Req::mInstance));
};
struct DeviceState : PassedOnRow<CCtiApiDeviceGetDeviceStateRequest, DeviceGetDeviceStateReq> {};
// The snapshot request names its device in a field of its own.
struct DeviceSnapshot : PassedOnRow<CCtiApiDeviceGetSnapshotRequest, CtiDeviceGetSnapshotReq> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mDeviceHandle, &Req::mDeviceHandle));
};
struct DeviceDndSet : PassedOnRow<CCtiApiDeviceDNDSetRequest, CtiDeviceDNDSetReq> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mDNDStatus, &Req::mbDNDStatus));
};
struct DeviceDndOption : PassedOnRow<CCtiApiDeviceGetDNDOptionRequest, CtiDeviceGetDNDOptionReq> {};
struct DeviceGetPort : PassedOnRow<CCtiApiDeviceSetGetPortSupportRequest, CtiDeviceSetGetPortSupportReq> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mbGetPortEnabled, &Req::mbGetPortEnabled));
};
struct DeviceHuntLog : PassedOnRow<CCtiApiDeviceHuntLogStatusUpdateRequest, CtiDeviceHuntLogStatusUpdateRequest> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mHuntLogStatus, &Req::mHuntLogStatus));
};

// ---- lines

struct LineClose : PassedOnRow<CCtiApiLineCloseRequest, CtiLineCloseLineReq> {
    static constexpr auto fields = std::make_tuple(set(&Sig::mLineCloseReason, kNoCloseReason));
};
struct LineInfo : PassedOnRow<CCtiApiLineGetInfoRequest, CtiLineInfoReq> {};
struct LineRinger : PassedOnRow<CCtiApiLineRingerRequest, CtiLineRingerReq> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mRingOverride, &Req::mRingerState));
};
template <class Req, class Sig>
struct LineInitiate : PassedOnRow<Req, Sig> {
    static constexpr auto fields = std::make_tuple(
        copy(&Sig::mGCH, &Req::mGlobalCallHandle), copy(&Sig::mMediaDeviceName, &Req::mMediaDeviceName),
        copy(&Sig::mMediaResourceID, &Req::mMediaResourceId), copy(&Sig::mFeaturePriority, &Req::mFeaturePriority),
        make(&Sig::mCallParms, &newCallParms));
};

// ---- calls

// Accept and answer name the media device and resource.
template <class Req, class Sig>
struct CallMedia : PassedOnRow<Req, Sig> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mMediaDeviceName, &Req::mMediaDeviceName),
                                                   copy(&Sig::mMediaResourceID, &Req::mMediaResourceId));
};
// Completions and the direct transfer name a second call.
template <class Req, class Sig>
struct CallConsult : PassedOnRow<Req, Sig> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mConsultCallHandle, &Req::mConsultCallHandle));
};
template <class Req, class Sig>
struct CallDial : PassedOnRow<Req, Sig> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mLineDir, &Req::mDestinationAddr));
};
template <class Req, class Sig>
struct CallTone : PassedOnRow<Req, Sig> {
    static constexpr auto fields =
        std::make_tuple(copy(&Sig::mTone, &Req::mTone), copy(&Sig::mToneDirection, &Req::mToneDirection));
};
template <class Req, class Sig>
struct CallHold : PassedOnRow<Req, Sig> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mContentId, &Req::mContentId));
};
template <class Req, class Sig>
struct CallSetupTransfer : PassedOnRow<Req, Sig> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mGCH, &Req::mGlobalCallHandle),
                                                   copy(&Sig::mConsultWithoutMedia, &Req::mbConsultWithoutMedia),
                                                   make(&Sig::mCallParms, &consultParms<Req>));
};

template <class Req, class Sig>
struct CallSetupConference : PassedOnRow<Req, Sig> {
    static constexpr auto fields =
        std::make_tuple(copy(&Sig::mGCH, &Req::mGlobalCallHandle), make(&Sig::mCallParms, &consultParms<Req>));
};
void consultCalls(CtiLineCallJoinReq& s, const CCtiApiLineCallJoinRequest& r)
{
    s.setConsultCalls(r.mConsultCallHandles, std::min<size_t>(r.mNumConsultCalls, std::size(r.mConsultCallHandles)));
}
template <class Req, class Sig>
struct CallJoin : PassedOnRow<Req, Sig> {
    static constexpr auto fields = std::make_tuple(apply(&consultCalls));
};
// The texts travel cut to the signal's members; the XML data as bytes.
struct CallRedirect : PassedOnRow<CCtiApiLineCallRedirectRequest, CtiLineCallRedirectReq> {
    static constexpr auto fields = std::make_tuple(
        copy(&Sig::mDestAddr, &Req::mDestinationAddr), copy(&Sig::mPreferredOriginalCalled, &Req::mPreferredOrigCdpn),
        copy(&Sig::mModifiedCallingNum, &Req::mModifiedCallingNum), copy(&Sig::mCallingSearchSpace, &Req::mCallingSearchSpace),
        copy(&Sig::mOriginalCalled, &Req::mOriginalCalled), copy(&Sig::mRedirectReason, &Req::mRedirectReason),
        copy(&Sig::mUnconditionalRedirect, &Req::mbUnconditionalRedirect),
        copy(&Sig::mModifiedCallingType, &Req::mModifiedCallingType), copy(&Sig::mFac, &Req::mFac),
        copy(&Sig::mCmc, &Req::mCmc), copy(&Sig::mFeaturePriority, &Req::mFeaturePriority),
        copy(&Sig::mRedirectDeviceName, &Req::mRedirectDeviceName),
        copy(&Sig::mApplicationXMLData, &Req::mApplicationXMLData));
};

template <class Req, class Sig>
struct CallDropParty : PassedOnRow<Req, Sig> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mDropPartyCallHandle, &Req::mPartyToDropCH));
};

// ---- monitoring, recording, media to the built-in bridge, announcements

template <class Req, class Sig>
struct CallStartMonitoring : PassedOnRow<Req, Sig> {
    static constexpr auto fields = std::make_tuple(
        copy(&Sig::mGCH, &Req::mGlobalCallHandle), copy(&Sig::mDeviceName, &Req::mDeviceName),
        copy(&Sig::mCallingAddr, &Req::mCallingAddr), copy(&Sig::mDestinationAddr, &Req::mDestinationAddr),
        copy(&Sig::mCallID, &Req::mCallID), copy(&Sig::mMonitorMode, &Req::mMonitorMode), copy(&Sig::mTone, &Req::mTone));
};
template <class Req, class Sig>
struct CallMonitorUpdate : PassedOnRow<Req, Sig> {
    static constexpr auto fields =
        std::make_tuple(copy(&Sig::mMonitorMode, &Req::mMonitorMode), copy(&Sig::mTone, &Req::mTone));
};
template <class Req, class Sig>
struct CallStartRecording : PassedOnRow<Req, Sig> {
    static constexpr auto fields =
        std::make_tuple(copy(&Sig::mInvocationType, &Req::mInvocationType), copy(&Sig::mTone, &Req::mTone));
};
template <class Req, class Sig>
struct CallStopRecording : PassedOnRow<Req, Sig> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mInvocationType, &Req::mInvocationType));
};
// A second below the request timeout, so the bridge answers before the
// client gives up; at most 15. A timeout of 1 second (or none) gives 5.
constexpr unsigned kBridgeTimeoutMax = 15, kBridgeTimeoutMin = 5;
int32_t bridgeTimeout(const CCtiApiCallStartSendMediaToBIBRequest&)
{
    const unsigned request = MmmanService::getCTIRequestTimeout();
    if (request > kBridgeTimeoutMax) return kBridgeTimeoutMax;
    if (request <= 1) return kBridgeTimeoutMin;
    return static_cast<int32_t>(request - 1);
}
template <class Req, class Sig>
struct CallStartMediaToBridge : PassedOnRow<Req, Sig> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mCgpnToIVR, &Req::mCgpnToIVR), copy(&Sig::mIvrDN, &Req::mIvrDN),
                                                   make(&Sig::mTimeout, &bridgeTimeout));
};

// Played into the call of the global handle; the line's own call handle stays zero.
template <class Req, class Sig>
struct LinePlayAnnouncement : PassedOnRow<Req, Sig> {
    static constexpr auto fields =
        std::make_tuple(copy(&Sig::mGCH, &Req::mGlobalCallHandle), copy(&Sig::mAnnId, &Req::mAnnId));
};

// The session row a call request's row names, over its client request and signal.
template <class Call>
CtiRequestRow sessionRowOf()
{
    using Req = typename Call::ClientRequest;
    using Sig = typename Call::Request;
    constexpr SessionRow k = callRow<Call>().session.row;
    if constexpr (k == SessionRow::PassedOnRow) return describedRow<PassedOnRow<Req, Sig>>();
    else if constexpr (k == SessionRow::LineInitiate) return describedRow<LineInitiate<Req, Sig>>();
    else if constexpr (k == SessionRow::CallMedia) return describedRow<CallMedia<Req, Sig>>();
    else if constexpr (k == SessionRow::CallDial) return describedRow<CallDial<Req, Sig>>();
    else if constexpr (k == SessionRow::CallSetupConference) return describedRow<CallSetupConference<Req, Sig>>();
    else if constexpr (k == SessionRow::CallSetupTransfer) return describedRow<CallSetupTransfer<Req, Sig>>();
    else if constexpr (k == SessionRow::CallDropParty) return describedRow<CallDropParty<Req, Sig>>();
    else if constexpr (k == SessionRow::CallStartMonitoring) return describedRow<CallStartMonitoring<Req, Sig>>();
    else if constexpr (k == SessionRow::CallStartRecording) return describedRow<CallStartRecording<Req, Sig>>();
    else if constexpr (k == SessionRow::CallStopRecording) return describedRow<CallStopRecording<Req, Sig>>();
    else if constexpr (k == SessionRow::CallMonitorUpdate) return describedRow<CallMonitorUpdate<Req, Sig>>();
    else if constexpr (k == SessionRow::CallStartMediaToBridge) return describedRow<CallStartMediaToBridge<Req, Sig>>();
    else if constexpr (k == SessionRow::LinePlayAnnouncement) return describedRow<LinePlayAnnouncement<Req, Sig>>();
    else if constexpr (k == SessionRow::CallHold) return describedRow<CallHold<Req, Sig>>();
    else if constexpr (k == SessionRow::CallConsult) return describedRow<CallConsult<Req, Sig>>();
    else if constexpr (k == SessionRow::CallJoin) return describedRow<CallJoin<Req, Sig>>();
    else {
        static_assert(k == SessionRow::CallTone, "every session row named");
        return describedRow<CallTone<Req, Sig>>();
    }
}

}  // namespace

std::vector<CtiRequestRow> deviceRows()
{
    return describedRows<DeviceClose, DeviceDisplay, DeviceLamp, DeviceState, DeviceSnapshot, DeviceDndSet, DeviceDndOption,
                         DeviceGetPort, DeviceHuntLog>();
}

std::vector<CtiRequestRow> lineAndCallRows()
{
    std::vector<CtiRequestRow> rows = describedRows<LineClose, LineInfo, LineRinger, CallRedirect>();
    // The call requests, as their one description names them.
    forEachCall(CallRequestList{},
                [&rows]<class Call>(std::type_identity<Call>) { rows.push_back(sessionRowOf<Call>()); });
    return rows;
}

}  // namespace ctirequests
