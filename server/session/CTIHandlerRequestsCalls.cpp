// The rows of the request table for the device, line and call requests: each
// becomes the signal the device and line manager serves, carrying the
// session's process id and the handles the client named, which the session
// checks against its own before passing it on.

#include <algorithm>
#include <cstring>

#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_Line.h"
#include "server/session/CTIHandlerRequestRow.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"

namespace ctirequests {

namespace {

typedef CtiRequestContext Ctx;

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

template <class Sig, class Req>
Sig answered(const Req& r, const Ctx& c)
{
    Sig s = headed<Sig>(r, c);
    s.mMediaDeviceName = r.mMediaDeviceName;
    s.mMediaResourceID = r.mMediaResourceId;
    return s;
}

template <class Sig, class Req>
Sig completed(const Req& r, const Ctx& c)
{
    Sig s = headed<Sig>(r, c);
    s.mConsultCallHandle = r.mConsultCallHandle;
    return s;
}

}  // namespace

std::vector<CtiRequestRow> deviceRows()
{
    return {
        passedOn<CCtiApiDeviceCloseRequest, CtiDeviceCloseDeviceReq, &CtiDeviceCloseDeviceReq::mAsyncResp>(
            [](const CCtiApiDeviceCloseRequest& r, const Ctx& c) {
                CtiDeviceCloseDeviceReq s = headed<CtiDeviceCloseDeviceReq>(r, c);
                s.mbCloseImmediate = true;
                s.mDeviceCloseReason = 0;
                return s;
            }),
        passedOn<CCtiApiDeviceDisplayStringRequest, CtiDeviceDisplayStringReq, &CtiDeviceDisplayStringReq::mAsyncResp>(
            [](const CCtiApiDeviceDisplayStringRequest& r, const Ctx& c) {
                CtiDeviceDisplayStringReq s = headed<CtiDeviceDisplayStringReq>(r, c);
                s.mDisplayTimeout = r.mDisplayTimeout;
                s.mUnicodeDisplayString = r.mUnicodeDisplayString;
                s.mDisplayString = r.mDisplayString;
                return s;
            }),
        passedOn<CCtiApiDeviceSetLampModeRequest, CtiSetLampReq, &CtiSetLampReq::mAsyncResp>(
            [](const CCtiApiDeviceSetLampModeRequest& r, const Ctx& c) {
                CtiSetLampReq s = headed<CtiSetLampReq>(r, c);
                s.mDeviceStimulus = r.mLamp;
                s.mLampMode = r.mLampMode;
                s.mStimulusInstance = r.mInstance;
                return s;
            }),
        passedOn<CCtiApiDeviceGetDeviceStateRequest, DeviceGetDeviceStateReq, &DeviceGetDeviceStateReq::mAsyncResp>(
            headOnly<DeviceGetDeviceStateReq>),
        // The snapshot request names its device in a field of its own.
        passedOn<CCtiApiDeviceGetSnapshotRequest, CtiDeviceGetSnapshotReq, &CtiDeviceGetSnapshotReq::mAsyncResp>(
            [](const CCtiApiDeviceGetSnapshotRequest& r, const Ctx& c) {
                CtiDeviceGetSnapshotReq s = headed<CtiDeviceGetSnapshotReq>(r, c);
                s.mDeviceHandle = r.mDeviceHandle;
                return s;
            }),
        passedOn<CCtiApiDeviceDNDSetRequest, CtiDeviceDNDSetReq, &CtiDeviceDNDSetReq::mAsyncResp>(
            [](const CCtiApiDeviceDNDSetRequest& r, const Ctx& c) {
                CtiDeviceDNDSetReq s = headed<CtiDeviceDNDSetReq>(r, c);
                s.mDNDStatus = r.mbDNDStatus;
                return s;
            }),
        passedOn<CCtiApiDeviceGetDNDOptionRequest, CtiDeviceGetDNDOptionReq, &CtiDeviceGetDNDOptionReq::mAsyncResp>(
            headOnly<CtiDeviceGetDNDOptionReq>),
        passedOn<CCtiApiDeviceSetGetPortSupportRequest, CtiDeviceSetGetPortSupportReq,
                 &CtiDeviceSetGetPortSupportReq::mAsyncResp>([](const CCtiApiDeviceSetGetPortSupportRequest& r, const Ctx& c) {
            CtiDeviceSetGetPortSupportReq s = headed<CtiDeviceSetGetPortSupportReq>(r, c);
            s.mbGetPortEnabled = r.mbGetPortEnabled;
            return s;
        }),
        passedOn<CCtiApiDeviceHuntLogStatusUpdateRequest, CtiDeviceHuntLogStatusUpdateRequest,
                 &CtiDeviceHuntLogStatusUpdateRequest::mAsyncResp>(
            [](const CCtiApiDeviceHuntLogStatusUpdateRequest& r, const Ctx& c) {
                CtiDeviceHuntLogStatusUpdateRequest s = headed<CtiDeviceHuntLogStatusUpdateRequest>(r, c);
                s.mHuntLogStatus = r.mHuntLogStatus;
                return s;
            }),
    };
}

std::vector<CtiRequestRow> lineAndCallRows()
{
    return {
        passedOn<CCtiApiLineCloseRequest, CtiLineCloseLineReq, &CtiLineCloseLineReq::mAsyncResp>(
            [](const CCtiApiLineCloseRequest& r, const Ctx& c) {
                CtiLineCloseLineReq s = headed<CtiLineCloseLineReq>(r, c);
                s.mLineCloseReason = 0;
                return s;
            }),
        passedOn<CCtiApiLineGetInfoRequest, CtiLineInfoReq, &CtiLineInfoReq::mAsyncResp>(headOnly<CtiLineInfoReq>),
        passedOn<CCtiApiLineRingerRequest, CtiLineRingerReq, &CtiLineRingerReq::mAsyncResp>(
            [](const CCtiApiLineRingerRequest& r, const Ctx& c) {
                CtiLineRingerReq s = headed<CtiLineRingerReq>(r, c);
                s.mRingOverride = static_cast<CtiRingOverride>(r.mRingerState);
                return s;
            }),
        passedOn<CCtiApiLineInitiateCallRequest, CtiLineCallInitiateReq, &CtiLineCallInitiateReq::mAsyncResp>(
            [](const CCtiApiLineInitiateCallRequest& r, const Ctx& c) {
                CtiLineCallInitiateReq s = headed<CtiLineCallInitiateReq>(r, c);
                s.mGCH = r.mGlobalCallHandle;
                s.mMediaDeviceName = r.mMediaDeviceName;
                s.mMediaResourceID = r.mMediaResourceId;
                s.mFeaturePriority = r.mFeaturePriority;
                s.mCallParms = callParms(r.mCallingAddr, r.mDestinationAddr, true, r.mUserData);
                return s;
            }),
        passedOn<CCtiApiLineCallAcceptRequest, CtiLineCallAcceptReq, &CtiLineCallAcceptReq::mAsyncResp>(
            [](const CCtiApiLineCallAcceptRequest& r, const Ctx& c) { return answered<CtiLineCallAcceptReq>(r, c); }),
        passedOn<CCtiApiLineCallAnswerRequest, CtiLineCallAnswerReq, &CtiLineCallAnswerReq::mAsyncResp>(
            [](const CCtiApiLineCallAnswerRequest& r, const Ctx& c) { return answered<CtiLineCallAnswerReq>(r, c); }),
        passedOn<CCtiApiLineCallCloseRequest, CtiLineCloseCallReq, &CtiLineCloseCallReq::mAsyncResp>(
            headOnly<CtiLineCloseCallReq>),
        passedOn<CCtiApiLineCallCompleteConferenceRequest, CtiLineCallConferenceCompleteReq,
                 &CtiLineCallConferenceCompleteReq::mAsyncResp>(
            [](const CCtiApiLineCallCompleteConferenceRequest& r, const Ctx& c) {
                return completed<CtiLineCallConferenceCompleteReq>(r, c);
            }),
        passedOn<CCtiApiLineCallCompleteTransferRequest, CtiLineCallTransferCompleteReq,
                 &CtiLineCallTransferCompleteReq::mAsyncResp>([](const CCtiApiLineCallCompleteTransferRequest& r, const Ctx& c) {
            return completed<CtiLineCallTransferCompleteReq>(r, c);
        }),
        passedOn<CCtiApiLineCallDialRequest, CtiLineCallDialReq, &CtiLineCallDialReq::mAsyncResp>(
            [](const CCtiApiLineCallDialRequest& r, const Ctx& c) {
                CtiLineCallDialReq s = headed<CtiLineCallDialReq>(r, c);
                s.mLineDir = r.mDestinationAddr;
                return s;
            }),
        passedOn<CCtiApiLineCallDisconnectRequest, CtiLineCallDisconnectReq, &CtiLineCallDisconnectReq::mAsyncResp>(
            headOnly<CtiLineCallDisconnectReq>),
        passedOn<CCtiApiLineCallPlayToneRequest, CtiLinePlayTone, &CtiLinePlayTone::mAsyncResp>(
            [](const CCtiApiLineCallPlayToneRequest& r, const Ctx& c) {
                CtiLinePlayTone s = headed<CtiLinePlayTone>(r, c);
                s.mTone = r.mTone;
                s.mToneDirection = r.mToneDirection;
                return s;
            }),
        passedOn<CCtiApiLineCallGetInfoRequest, CtiLineCallInfoReq, &CtiLineCallInfoReq::mAsyncResp>(
            headOnly<CtiLineCallInfoReq>),
        passedOn<CCtiApiLineCallHoldRequest, CtiLineCallHoldReq, &CtiLineCallHoldReq::mAsyncResp>(
            [](const CCtiApiLineCallHoldRequest& r, const Ctx& c) {
                CtiLineCallHoldReq s = headed<CtiLineCallHoldReq>(r, c);
                s.mContentId = r.mContentId.c_str();
                return s;
            }),
        passedOn<CCtiApiLineCallSetupTransferRequest, CtiLineCallTransferSetupReq, &CtiLineCallTransferSetupReq::mAsyncResp>(
            [](const CCtiApiLineCallSetupTransferRequest& r, const Ctx& c) {
                CtiLineCallTransferSetupReq s = headed<CtiLineCallTransferSetupReq>(r, c);
                s.mGCH = r.mGlobalCallHandle;
                s.mConsultWithoutMedia = r.mbConsultWithoutMedia;
                s.mCallParms = callParms(r.mCallingAddr, r.mDestinationAddr, !r.mDestinationAddr.isEmpty(), r.mUserData);
                return s;
            }),
        passedOn<CCtiApiLineCallUnHoldRequest, CtiLineCallHoldRetrieveReq, &CtiLineCallHoldRetrieveReq::mAsyncResp>(
            headOnly<CtiLineCallHoldRetrieveReq>),
        passedOn<CCtiApiLineCallDirectTransferRequest, CtiLineCallDirectTransferReq,
                 &CtiLineCallDirectTransferReq::mAsyncResp>([](const CCtiApiLineCallDirectTransferRequest& r, const Ctx& c) {
            return completed<CtiLineCallDirectTransferReq>(r, c);
        }),
        passedOn<CCtiApiLineCallTalkbackRequest, CtiLineCallTalkbackReq, &CtiLineCallTalkbackReq::mAsyncResp>(
            headOnly<CtiLineCallTalkbackReq>),
    };
}

}  // namespace ctirequests
