// The rows of the request table for the opens of devices and lines with
// their event filters, the filter changes, the enumerations of a device's
// lines and configuration, and the line and call features: park, unpark, pickup,
// forwarding, message waiting, intercom speed dial, auto-accept, persistent
// connections and DTMF.

#include <algorithm>
#include <iterator>

#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_Line.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandlerRequestRow.h"
#include "server/session/SessionFilterBitmaps.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"

namespace ctirequests {

namespace {

typedef CtiRequestContext Ctx;

// ---- device opens

// An open asks for no media of its own: a fixed destination that names none.
constexpr uint32_t kNoMediaAddress = 1, kNoMediaPort = 1;
// Media the client terminates at a port chosen per call has no fixed
// destination.
bool dynamicMedia(uint32_t terminateMedia)
{
    return terminateMedia == CtiTerminateMedia_None || terminateMedia == CtiTerminateMedia_DynamicRTP ||
           terminateMedia == CtiTerminateMedia_DynamicRTP_With_GetPort_Support;
}

// What the open and the registration share: the name, the filter, the
// session's timer, provider and login, and one application id.
CtiDeviceOpenDeviceReq openHead(const CCtiApiDeviceName& name, const CCtiApiDeviceEventFilter& filter,
                                uint32_t applicationId, const Ctx& c)
{
    CtiDeviceOpenDeviceReq s;
    session::buildDeviceFilterBitmap(filter, s.mFilterBitmap);
    s.mCtiInterface = c.self;
    s.mDeviceName = name;
    s.mRequestTimeout = c.requestTimer;
    s.mApplicationIdListCount = 1;
    s.mApplicationIdList[0] = applicationId;
    s.mProviderIdListCount = 1;
    s.mProviderIdList[0] = c.providerId;
    if (c.appLoginUserId) s.mAppLoginUserId = *c.appLoginUserId;
    s.mIsCTIC = c.secure;
    return s;
}

CtiDeviceOpenDeviceReq deviceOpen(const CCtiApiDeviceOpenRequest& r, const Ctx& c)
{
    CtiDeviceOpenDeviceReq s = openHead(r.mDeviceName, r.mDeviceEventFilter, r.mSoftkeysApplicationID, c);
    s.mTerminateMedia = CtiTerminateMedia_NoRegistration;
    s.mRequestType = DEVICE_OPEN_REQUEST;
    s.mRtpDestination.mIpAddr = kNoMediaAddress;
    s.mRtpDestination.mRtpPortNumber = kNoMediaPort;
    s.mSoftKeyApplicationID = r.mSoftkeysApplicationID;
    s.mApplnIpAddrMode = DeviceIpAddrMode_unknown;
    return s;
}

// Capabilities and algorithm ids beyond the lists are cut.
CtiDeviceOpenDeviceReq deviceRegister(const CCtiApiDeviceRegisterRequest& r, const Ctx& c)
{
    CtiDeviceOpenDeviceReq s = openHead(r.mDeviceName, r.mDeviceEventFilter, c.zqAssignedApplicationId, c);
    s.mTerminateMedia = r.mMediaTerminationType;
    s.mRequestType = DEVICE_REGISTER_REQUEST;
    if (!dynamicMedia(r.mMediaTerminationType)) {
        s.mRtpDestination = r.mRtpDestination;
        s.mRtpDestinationV6 = r.mRtpDestinationV6;
    }
    s.mMediaSpecificationTimeout = static_cast<int32_t>(r.mMediaSpecificationTimeout);
    const uint32_t caps = std::min<uint32_t>(r.mMediaCapsCount, CtiMediaCapabilities::kMaxCaps);
    s.mMediaCaps.capCount = static_cast<int32_t>(caps);
    for (uint32_t i = 0; i < caps; ++i) {
        s.mMediaCaps.caps[i].payloadCapability = r.mMediaCapabilities[i].mCompressionType;
        s.mMediaCaps.caps[i].maxFramesPerPacket = static_cast<int32_t>(r.mMediaCapabilities[i].mMaxFramesPerPacket);
        s.mMediaCaps.caps[i].g723BitRate = r.mMediaCapabilities[i].mBitRate;
    }
    s.mAlgorithmIdCount = std::min<uint32_t>(r.mAlgorithmIdCount, CtiDeviceOpenDeviceReq::kMaxIds);
    std::copy_n(r.mAlgorithmIDArray, s.mAlgorithmIdCount, s.mAlgorithmIdList);
    s.mApplnIpAddrMode = r.mIpAddrMode;
    return s;
}

// ---- line open

CtiLineOpenLineReq lineOpen(const CCtiApiLineOpenRequest& r, const Ctx& c)
{
    CtiLineOpenLineReq s;
    session::buildLineFilterBitmap(r.mLineEventFilter, s.mLineFilterBitmap);
    s.mLinePartition = r.mPartition.c_str();
    s.mCtiInterface = c.self;
    s.mDeviceName = r.mDeviceName;
    s.mLinePatt = r.mLineName;
    s.mRequestTimeout = c.requestTimer;
    s.mAutoAcceptCallStatus = static_cast<CtiAutoAcceptCallStatus>(r.mAutoAcceptStatus);
    return s;
}

// ---- filter changes, passed on once the handle is the session's

StationDeviceFilterBitmap deviceBitmap(const CCtiApiDeviceChangeEventFilterRequest& r)
{
    StationDeviceFilterBitmap b;
    session::buildDeviceFilterBitmap(r.mDeviceEventFilter, b);
    return b;
}
LineEventFilterBitmap lineBitmap(const CCtiApiLineChangeEventFilterRequest& r)
{
    LineEventFilterBitmap b;
    session::buildLineFilterBitmap(r.mLineEventFilter, b);
    return b;
}
struct DeviceFilterChange : PassedOnRow<CCtiApiDeviceChangeEventFilterRequest, CtiUpdateDeviceFilterBitmapReq> {
    static constexpr auto fields = std::make_tuple(make(&Sig::mDeviceFilterBitmap, &deviceBitmap));
};
struct LineFilterChange : PassedOnRow<CCtiApiLineChangeEventFilterRequest, CtiUpdateLineFilterBitmapReq> {
    static constexpr auto fields = std::make_tuple(make(&Sig::mLineFilterBitmap, &lineBitmap));
};

// ---- a device's lines and configuration, named by the device's name

struct DeviceLines : PassedOnRow<CCtiApiDeviceGetLineInfoRequest, DeviceGetLinesReq> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mDeviceName, &Req::mDeviceName));
};
struct DeviceLinesFetch : PassedOnRow<CCtiApiGetLineInfoFetchRequest, DeviceGetLinesFetchReq> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mEnumerationHandle, &Req::mEnumHandle),
                                                   copy(&Sig::mCount, &Req::mMaxLinesInResponse));
};
struct DeviceLinesClose : PassedOnRow<CCtiApiGetLineInfoCloseRequest, DeviceGetLinesCloseReq> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mEnumerationHandle, &Req::mEnumHandle));
};
struct DeviceConfig : PassedOnRow<CCtiApiDeviceGetConfigInfoRequest, DeviceGetConfigReq> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mDeviceName, &Req::mDeviceName));
};

// ---- line and call features

struct LineForwardInfo : PassedOnRow<CCtiApiLineGetForwardInfoRequest, CtiLineGetForwardInfoReq> {};
struct LineAutoAccept : PassedOnRow<CCtiApiLineChangeAutoAcceptCallStatusRequest, CtiLineUpdateAutoAcceptCallStatusReq> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mAutoAcceptCallStatus, &Req::mAutoAcceptCallStatus));
};
struct CallPark : PassedOnRow<CCtiApiLineCallParkRequest, CtiLineCallParkReq> {
    static constexpr auto fields =
        std::make_tuple(copy(&Sig::mCallParkDN, &Req::mParkDN), copy(&Sig::mCallParkType, &Req::mParkType));
};
struct CallPickup : PassedOnRow<CCtiApiLineCallPickupRequest, CtiLineCallPickupRequest> {
    static constexpr auto fields =
        std::make_tuple(copy(&Sig::mPickupGroupDN, &Req::mPickupGroupDN), copy(&Sig::mPickupType, &Req::mPickupType));
};
// The park number is the called party; it counts as named only when the
// calling number is given. A number of other characters than digits, "#",
// "*", "+" and the capitals A to D is cleared and the request goes on.
bool parkNumberChars(const std::string& dn)
{
    if (dn.empty()) return false;
    return std::all_of(dn.begin(), dn.end(), [](char ch) {
        return (ch >= '0' && ch <= '9') || ch == '#' || ch == '*' || ch == '+' || (ch >= 'A' && ch <= 'D');
    });
}
CtiCallParmsSigs unparkParms(const CCtiApiLineUnParkCallRequest& r)
{
    CtiCallParmsSigs p;
    p.callingParty = r.mCallingAddr;
    const std::string dn = r.mParkDN.c_str();
    if (parkNumberChars(dn)) p.calledParty = dn.c_str();
    p.calledPartySpecified = !r.mCallingAddr.isEmpty();
    return p;
}
struct CallUnpark : PassedOnRow<CCtiApiLineUnParkCallRequest, CtiLineCallUnParkReq> {
    static constexpr auto fields =
        std::make_tuple(copy(&Sig::mGCH, &Req::mNewGlobalCallHandle), make(&Sig::mCallParms, &unparkParms));
    static void build(const CCtiApiObject& object, const Ctx& c, CtiRequestSink& sink, SignalPriority priority)
    {
        const auto& r = static_cast<const Req&>(object);
        if (r.mNewGlobalCallHandle.mDorvaneId == 0 || r.mNewGlobalCallHandle.mCallId == 0) {
            sink.refuse(r.mApiRequestID, CTIERR_INVALID_PARAMETER, "Illegal Global Handle");
            return;
        }
        Sig s = Described<CallUnpark>()(r, c);
        s.mAsyncResp = r.mApiRequestID;
        sink.send(s, priority);
    }
    static uint32_t sequenceOf(const SdlSignal& s) { return static_cast<const Sig&>(s).mAsyncResp; }
    static CtiRequestRow row()
    {
        CtiRequestRow r{Req::kApiObjectID, Sig::myType.name(), Sig::myType.id, kNormalPriority, &build, &sequenceOf};
        r.destination = kDeviceLineManager;
        r.namedHandle = &namedHandleOf<Sig>;
        return r;
    }
};

// ---- forwarding, message waiting, intercom speed dial

void forwardEntries(CtiLineSetForwardReq& s, const CCtiApiLineSetForwardRequest& r)
{
    const uint32_t n = std::min<uint32_t>(r.mlength, kCtiForwardEntries);
    for (uint32_t i = 0; i < n; ++i) s.mForwardInfo.entry[i] = r.mCallForwardInfo[i];
    s.mlength = static_cast<int32_t>(n);
}
struct LineSetForward : PassedOnRow<CCtiApiLineSetForwardRequest, CtiLineSetForwardReq> {
    static constexpr auto fields = std::make_tuple(apply(&forwardEntries));
};
void messageCounts(CtiLineSetMessageWaitingReq& s, const CCtiApiLineSetMessageWaitingRequest& r)
{
    s.mVoiceCounts = {r.mbVoiceCounts, r.mTotalNewVoiceMsgs, r.mTotalOldVoiceMsgs};
    s.mHighPriorityVoiceCounts = {r.mbHighPriorityVoiceCounts, r.mNewHighPriorityVoiceMsgs, r.mOldHighPriorityVoiceMsgs};
    s.mFaxCounts = {r.mbFaxCounts, r.mTotalNewFaxMsgs, r.mTotalOldFaxMsgs};
    s.mHighPriorityFaxCounts = {r.mbHighPriorityFaxCounts, r.mNewHighPriorityFaxMsgs, r.mOldHighPriorityFaxMsgs};
}
// The line number named is the line pattern whose lamp is set.
struct LineMessageWaiting : PassedOnRow<CCtiApiLineSetMessageWaitingRequest, CtiLineSetMessageWaitingReq> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mLineDir, &Req::mLineName),
                                                   copy(&Sig::mLampMode, &Req::mLampMode), apply(&messageCounts));
};
// The line is named as the application knows it; the manager finds its own.
struct LineIntercomSpeeddial : PassedOnRow<CCtiApiLineChangeIntercomSpeeddialRequest, CtiLineChangeIntercomSpeeddialReq> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mAppLineHandle, &Req::mApiLineHandle),
                                                   copy(&Sig::mIntercomSpeeddial, &Req::mIntercomSpeeddial),
                                                   copy(&Sig::mbOverrideIntercomSpeeddial, &Req::mbOverrideIntercomSpeeddial));
    static CtiNamedHandle named(const Sig& s) { return lineNamed(s.mAppLineHandle); }
};

// ---- persistent connections

struct LineCreatePersistent : PassedOnRow<CCtiApiLineCreatePersistentConnectionRequest, CtiLineCreatePersistentConnectionReq> {
    static constexpr auto fields = std::make_tuple(copy(&Sig::mGCH, &Req::mGlobalCallHandle),
                                                   copy(&Sig::mCallingPartyDN, &Req::mCallingAddr),
                                                   copy(&Sig::mCallingPartyName, &Req::mCallingAddrName));
};

// ---- DTMF: digits from 0 to 16 only; one above refuses the whole request.

constexpr uint32_t kHighestDigit = 16;
struct PlayDtmf {
    typedef CCtiApiLineCallPlayDTMFRequest Req;
    typedef CtiLinePlayDTMF Sig;
    static void build(const CCtiApiObject& object, const Ctx& c, CtiRequestSink& sink, SignalPriority priority)
    {
        const auto& r = static_cast<const Req&>(object);
        const uint32_t count = std::min<uint32_t>(r.mDtmfDigits.length(), CtiDTMFList::kMaxDigits);
        int32_t digits[CtiDTMFList::kMaxDigits];
        for (uint32_t i = 0; i < count; ++i) {
            if (r.mDtmfDigits.get()[i] > kHighestDigit) {
                sink.refuse(r.mApiRequestID, CTIERR_INVALID_DIGITS, "Invalid dtmf digits");
                return;
            }
            digits[i] = r.mDtmfDigits.get()[i];
        }
        Sig s = headed<Sig>(r, c);
        s.mRoutingSeqNo = r.mApiRequestID;
        s.mSequenceNumber = r.mApiRequestID;
        s.mDtmfList.set(digits, count);
        s.mPlayRate = static_cast<int32_t>(r.mPlayRate);
        sink.send(s, priority);
    }
    static uint32_t sequenceOf(const SdlSignal& s) { return static_cast<const Sig&>(s).mSequenceNumber; }
    static CtiRequestRow row()
    {
        CtiRequestRow r{Req::kApiObjectID, Sig::myType.name(), Sig::myType.id, kNormalPriority, &build, &sequenceOf};
        r.destination = kDeviceLineManager;
        r.namedHandle = &namedHandleOf<Sig>;
        return r;
    }
};

}  // namespace

std::vector<CtiRequestRow> openAndFeatureRows()
{
    typedef CtiRequestContext C;
    std::vector<CtiRequestRow> rows = {
        passedOn<CCtiApiDeviceOpenRequest, CtiDeviceOpenDeviceReq, &CtiDeviceOpenDeviceReq::mAsyncResp, true>(
            [](const CCtiApiDeviceOpenRequest& r, const C& c) { return deviceOpen(r, c); }),
        passedOn<CCtiApiDeviceRegisterRequest, CtiDeviceOpenDeviceReq, &CtiDeviceOpenDeviceReq::mAsyncResp, true>(
            [](const CCtiApiDeviceRegisterRequest& r, const C& c) { return deviceRegister(r, c); }),
        passedOn<CCtiApiLineOpenRequest, CtiLineOpenLineReq, &CtiLineOpenLineReq::mAsyncResp, true>(
            [](const CCtiApiLineOpenRequest& r, const C& c) { return lineOpen(r, c); }),
        PlayDtmf::row(),
        CallUnpark::row(),
    };
    const std::vector<CtiRequestRow> described =
        describedRows<DeviceFilterChange, LineFilterChange, DeviceLines, DeviceLinesFetch, DeviceLinesClose, DeviceConfig,
                      LineForwardInfo, LineAutoAccept, CallPark, CallPickup, LineSetForward,
                      LineMessageWaiting, LineIntercomSpeeddial, LineCreatePersistent,
                      PassedOnRow<CCtiApiLineDisconnectPersistentConnectionRequest, CtiLineDisconnectPersistentConnectionReq>>();
    rows.insert(rows.end(), described.begin(), described.end());
    return rows;
}

}  // namespace ctirequests
