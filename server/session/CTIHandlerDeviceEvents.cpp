// The answers of the device requests the session passed on, as the client's
// responses, and the device events the device/line manager sends the
// session, as the client's events. Each signal is one row: what it becomes.

#include <algorithm>
#include <unordered_map>

#include "CtiInterface/CtiInterface_Device.h"
#include "server/session/CTIHandler.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "signals/SignalsZQStationMedia.h"
#include "signals/SignalsZQStationNotify.h"

namespace {

constexpr uint32_t kLastNoHuntLogVersion = 0xFFFFF;
constexpr size_t kMaxPassThrough = 2000;

// The pass-through bytes of a signal: never more than its size field says,
// than it holds, or than the client's block takes.
CCtiApiDeviceDataPassThrough passThrough(uint32_t size, const CCtiApiDeviceDataPassThrough& data)
{
    const unsigned n = static_cast<unsigned>(std::min<size_t>({size, data.length(), kMaxPassThrough}));
    return CCtiApiDeviceDataPassThrough(data.get(), n);
}

template <class Response, class Answer>
Response responseTo(const Answer& a)
{
    Response r;
    r.mApiRequestID = a.mAsyncResp;
    r.mApiResult = a.mResult;
    r.mApiDeviceHandle = a.mDeviceHandle;
    return r;
}

// The answer's own fields that reach the response.
template <class Response, class Answer>
void ownFields(Response&, const Answer&)
{
}
void ownFields(CCtiApiDeviceDataPassThroughResponse& r, const CtiDeviceDataPassThroughResp& a)
{
    r.mDataPassThrough = passThrough(a.mDeviceDataSize, a.mDeviceData);
}
void ownFields(CCtiApiDeviceGetDeviceStateRes& r, const DeviceGetDeviceStateRes& a) { r.mDeviceState = a.mDeviceState; }
void ownFields(CCtiApiDeviceGetDNDOptionResponse& r, const CtiDeviceGetDNDOptionRes& a) { r.mDNDOption = a.mDNDOption; }

template <class Event>
Event eventFor(const CCtiApiDeviceHandle& handle)
{
    Event e;
    e.mApiDeviceHandle = handle;
    return e;
}

template <class Event>
Event stopMedia(const CtiStopMediaEventSigs& n)
{
    Event e = eventFor<Event>(n.deviceHandle);
    e.mCallHandle = n.callHandle;
    e.mMediaResourceID = n.mediaResourceId;
    e.mMediaDeviceName = n.mediaDeviceName;
    e.mMediaConnectionType = n.mediaConnectionType;
    return e;
}

// The RTP destination of a start notice by its addressing mode: IPv4 only,
// IPv6 only, or neither.
template <class Event>
void rtpDestination(Event& e, CtiIpAddrMode mode, uint32_t v4, const CCtiApiIpv6Addr& v6, uint32_t port)
{
    e.mMediaIPAddrMode = mode;
    if (mode == DeviceIpAddrMode_ipv4) {
        e.mRtpDestination.mIpAddr = v4;
        e.mRtpDestination.mRtpPortNumber = port;
    } else if (mode == DeviceIpAddrMode_ipv6) {
        e.mRtpDestinationV6.mIpAddr = v6;
        e.mRtpDestinationV6.mRtpPortNumber = port;
    }
}

CCtiApiDeviceCallStartReceptionEvent startReception(const CtiStartReceptionEventSigs& n)
{
    auto e = eventFor<CCtiApiDeviceCallStartReceptionEvent>(n.deviceHandle);
    e.mCallHandle = n.callHandle;
    rtpDestination(e, n.ipAddrMode, n.ipAddr, n.ipV6Addr, n.rtpPortNumber);
    e.mCompressionType = n.compressionType;
    e.mBitRate = n.qualifierIn.g723BitRate;
    e.mMillisecondPacketSize = n.millisecondPacketSize;
    e.mbUseEchoCancellation = n.qualifierIn.ecValue != 0;
    e.mMediaResourceID = n.mediaResourceId;
    e.mMediaDeviceName = n.mediaDeviceName;
    e.mMediaConnectionType = n.mediaConnectionType;
    return e;
}

CCtiApiDeviceCallStartTransmissionEvent startTransmission(const CtiStartTransmissionEventSigs& n)
{
    auto e = eventFor<CCtiApiDeviceCallStartTransmissionEvent>(n.deviceHandle);
    e.mCallHandle = n.callHandle;
    rtpDestination(e, n.ipAddrMode, n.remoteIpAddr, n.remoteIpV6Addr, n.remoteRtpPortNumber);
    e.mCompressionType = n.compressionType;
    e.mMillisecondPacketSize = n.millisecondPacketSize;
    e.mBitRate = n.qualifierOut.g723BitRate;
    e.mPrecedenceValue = n.qualifierOut.precedenceValue;
    e.mMaxFramesPerPacket = n.qualifierOut.maxFramesPerPacket;
    e.mbUseSilenceCancellation = n.qualifierOut.ssValue != 0;
    e.mMediaResourceID = n.mediaResourceId;
    e.mMediaDeviceName = n.mediaDeviceName;
    e.mMediaConnectionType = n.mediaConnectionType;
    return e;
}

}  // namespace

// A failed answer gives the client a generic failure with the row's text;
// a null text keeps the result inside the response.
template <class Response, class Answer>
void CTIHandler::sendDeviceAnswer(const Answer& a, const char* failureText)
{
    if (failureText && a.mResult != 0) {
        GenerateCtiGenericFailureResponse(a.mAsyncResp, a.mResult, failureText);
        return;
    }
    Response r = responseTo<Response>(a);
    ownFields(r, a);
    OutputCtiMessage(r);
}

void CTIHandler::sendDeviceStateEvent(const CtiDeviceStateNotify& n)
{
    const CtiDeviceStateSigs& d = n.deviceState;
    const CCtiApiDeviceHandle& h = n.deviceHandle;
    switch (d.eventId) {
    case CtiDeviceState_ModeChanged: {
        auto e = eventFor<CCtiApiDeviceModeChangedEvent>(h);
        e.mStateModeChangeType = d.modeChangeType;
        return OutputCtiMessage(e);
    }
    case CtiDeviceState_KeyPressed: {
        auto e = eventFor<CCtiApiDeviceKeyPressedEvent>(h);
        e.mKeyPadButton = d.keyPadButton;
        return OutputCtiMessage(e);
    }
    case CtiDeviceState_FeatureButtonPressed: {
        auto e = eventFor<CCtiApiDeviceFeatureButtonPressedEvent>(h);
        e.mButton = d.stimulusButton;
        e.mInstance = d.stimulusButtonInstance;
        return OutputCtiMessage(e);
    }
    case CtiDeviceState_LampModeChanged: {
        auto e = eventFor<CCtiApiDeviceLampModeChangedEvent>(h);
        e.mLamp = d.stimulusButton;
        e.mMode = d.lampMode;
        e.mInstance = d.stimulusButtonInstance;
        return OutputCtiMessage(e);
    }
    case CtiDeviceState_RingerModeChanged: {
        auto e = eventFor<CCtiApiDeviceRingModeChangedEvent>(h);
        e.mRingMode = d.ringMode;
        return OutputCtiMessage(e);
    }
    case CtiDeviceState_DisplayChanged: {
        auto e = eventFor<CCtiApiDeviceDisplayChangedEvent>(h);
        e.mDisplayString = d.displayChange;
        e.mUnicodeDisplayString = d.unicodeDisplayChange;
        return OutputCtiMessage(e);
    }
    case CtiDeviceState_HuntGroupLoginChanged:
        if (m_qbeInterface.clientProtocolVersion() > kLastNoHuntLogVersion) {
            auto e = eventFor<CCtiApiDeviceHuntLogStatusChangedEvent>(h);
            e.mHuntLogStatusChangeType = d.huntLogStatus;
            OutputCtiMessage(e);
        }
        return;
    default:
        return;
    }
}

void CTIHandler::sendDeviceCallStateEvent(const CtiDeviceStateChangedNotify& n)
{
    switch (n.deviceState) {
    case 0: return OutputCtiMessage(eventFor<CCtiApiDeviceIdleStateChangedEvent>(n.deviceHandle));
    case 1: return OutputCtiMessage(eventFor<CCtiApiDeviceActiveStateChangedEvent>(n.deviceHandle));
    case 2: return OutputCtiMessage(eventFor<CCtiApiDeviceAlertingStateChangedEvent>(n.deviceHandle));
    case 3: return OutputCtiMessage(eventFor<CCtiApiDeviceHeldStateChangedEvent>(n.deviceHandle));
    case 5: return OutputCtiMessage(eventFor<CCtiApiDeviceWhisperStateChangedEvent>(n.deviceHandle));
    default: return;
    }
}

void CTIHandler::sendDeviceServiceEvent(const SdlSignal& s)
{
    if (s.mSignalId == CtiDeviceInServiceNotify::myType.id) {
        const auto& n = static_cast<const CtiDeviceInServiceNotify&>(s);
        auto e = eventFor<CCtiApiDeviceInServiceEvent>(n.deviceHandle);
        e.mEncodingType = n.mEncodingType;
        e.mDeviceLocale = n.mDeviceLocale;
        e.mAltScript = n.mAltScript;
        e.mDNDStatus = n.mDNDStatus;
        e.mDNDOption = n.mDNDOption;
        OutputCtiMessage(e);
        raiseAlarm("CtiDeviceInService", {AlarmValue("DeviceId", static_cast<long>(n.deviceHandle.mApiDeviceId)),
                                          AlarmValue("CTIconnectionId", static_cast<long>(processId().instance())),
                                          AlarmValue("DeviceName", n.deviceName.c_str()),
                                          AlarmValue("dorvaneId", static_cast<long>(n.deviceHandle.mCtiHandlerId))});
        return;
    }
    const auto& n = static_cast<const CtiDeviceOutOfServiceNotify&>(s);
    auto e = eventFor<CCtiApiDeviceOutOfServiceEvent>(n.deviceHandle);
    e.mReason = n.outOfServiceReason;
    OutputCtiMessage(e);
    raiseAlarm("CtiDeviceOutofService", {AlarmValue("DeviceId", static_cast<long>(n.deviceHandle.mApiDeviceId)),
                                         AlarmValue("CTIconnectionId", static_cast<long>(processId().instance())),
                                         AlarmValue("DeviceName", n.deviceName.c_str())});
}

// Every row: the signal and what the session makes of it.
const std::vector<CTIHandler::DeviceSignalRow>& CTIHandler::deviceSignalRows()
{
    typedef CTIHandler H;
    static const std::vector<DeviceSignalRow> rows = {
        // Answers of the requests passed on.
        {CtiUpdateDeviceFilterBitmapRes::myType.id,
         [](H& h, SdlSignal& s) {
             h.sendDeviceAnswer<CCtiApiDeviceChangeEventFilterResponse>(static_cast<CtiUpdateDeviceFilterBitmapRes&>(s),
                                                                        "Not a valid DeviceHandle");
         }},
        {CtiDeviceDisplayStringRes::myType.id,
         [](H& h, SdlSignal& s) {
             h.sendDeviceAnswer<CCtiApiDeviceDisplayStringResponse>(static_cast<CtiDeviceDisplayStringRes&>(s), "");
         }},
        {CtiSetLampRes::myType.id,
         [](H& h, SdlSignal& s) {
             h.sendDeviceAnswer<CCtiApiDeviceSetLampModeResponse>(static_cast<CtiSetLampRes&>(s), "");
         }},
        {CtiDeviceDataPassThroughResp::myType.id,
         [](H& h, SdlSignal& s) {
             h.sendDeviceAnswer<CCtiApiDeviceDataPassThroughResponse>(static_cast<CtiDeviceDataPassThroughResp&>(s),
                                                                      "deviceDataPassThrough request failed");
         }},
        {CtiDeviceSetRTPForCallRes::myType.id,
         [](H& h, SdlSignal& s) {
             h.sendDeviceAnswer<CCtiApiDeviceSetRTPForCallResponse>(static_cast<CtiDeviceSetRTPForCallRes&>(s),
                                                                    "Setting RTP for Call failure");
         }},
        {DeviceGetDeviceStateRes::myType.id,
         [](H& h, SdlSignal& s) {
             h.sendDeviceAnswer<CCtiApiDeviceGetDeviceStateRes>(static_cast<DeviceGetDeviceStateRes&>(s),
                                                                "DeviceGetDeviceStateRes failed");
         }},
        {CtiDeviceDNDSetRes::myType.id,
         [](H& h, SdlSignal& s) {
             h.sendDeviceAnswer<CCtiApiDeviceDNDSetResponse>(static_cast<CtiDeviceDNDSetRes&>(s), nullptr);
         }},
        {CtiDeviceGetDNDOptionRes::myType.id,
         [](H& h, SdlSignal& s) {
             h.sendDeviceAnswer<CCtiApiDeviceGetDNDOptionResponse>(static_cast<CtiDeviceGetDNDOptionRes&>(s), nullptr);
         }},
        {CtiDeviceSetGetPortSupportRes::myType.id,
         [](H& h, SdlSignal& s) {
             h.sendDeviceAnswer<CCtiApiDeviceSetGetPortSupportResponse>(static_cast<CtiDeviceSetGetPortSupportRes&>(s),
                                                                        nullptr);
         }},
        {CtiDeviceHuntLogStatusUpdateResponse::myType.id,
         [](H& h, SdlSignal& s) {
             h.sendDeviceAnswer<CCtiApiDeviceHuntLogStatusUpdateResponse>(
                 static_cast<CtiDeviceHuntLogStatusUpdateResponse&>(s), nullptr);
         }},
        // A snapshot that is not ready comes back with its code as a failure.
        {CtiDeviceGetSnapshotRes::myType.id,
         [](H& h, SdlSignal& s) {
             const auto& a = static_cast<CtiDeviceGetSnapshotRes&>(s);
             if (a.mReturnCode != 0) {
                 h.GenerateCtiGenericFailureResponse(a.mAsyncResp, static_cast<uint32_t>(a.mReturnCode), "");
                 return;
             }
             CCtiApiDeviceGetSnapshotResponse r;
             r.mApiRequestID = a.mAsyncResp;
             r.mDeviceHandle = a.mDeviceHandle;
             h.OutputCtiMessage(r);
         }},
        // Consumed with no effect.
        {CtiDeviceRegisterDeviceReq::myType.id, [](H&, SdlSignal&) {}},
        {DeviceLineClosedNotify::myType.id, [](H&, SdlSignal&) {}},
        // Device events.
        {CtiDeviceInServiceNotify::myType.id, [](H& h, SdlSignal& s) { h.sendDeviceServiceEvent(s); }},
        {CtiDeviceOutOfServiceNotify::myType.id, [](H& h, SdlSignal& s) { h.sendDeviceServiceEvent(s); }},
        {CtiDeviceStateChangedNotify::myType.id,
         [](H& h, SdlSignal& s) { h.sendDeviceCallStateEvent(static_cast<CtiDeviceStateChangedNotify&>(s)); }},
        {CtiDeviceStateNotify::myType.id,
         [](H& h, SdlSignal& s) { h.sendDeviceStateEvent(static_cast<CtiDeviceStateNotify&>(s)); }},
        {CtiDeviceDNDStatusChangeNotify::myType.id,
         [](H& h, SdlSignal& s) {
             const auto& n = static_cast<CtiDeviceDNDStatusChangeNotify&>(s);
             auto e = eventFor<CCtiApiDeviceDNDStatusChangedEvent>(n.mDeviceHandle);
             e.mbDNDStatus = n.mDNDStatus;
             h.OutputCtiMessage(e);
         }},
        {CtiDeviceDNDOptionChangeNotify::myType.id,
         [](H& h, SdlSignal& s) {
             const auto& n = static_cast<CtiDeviceDNDOptionChangeNotify&>(s);
             h.mCtiDeviceNameToAppDevices.updateDNDOption(n.mDeviceName, n.mDNDOption);
             auto e = eventFor<CCtiApiDeviceDNDOptionChangedEvent>(n.mDeviceHandle);
             e.mDNDOption = n.mDNDOption;
             h.OutputCtiMessage(e);
         }},
        {CtiDeviceDataPassThroughNotify::myType.id,
         [](H& h, SdlSignal& s) {
             const auto& n = static_cast<CtiDeviceDataPassThroughNotify&>(s);
             auto e = eventFor<CCtiApiDeviceDataPassThroughEvent>(n.mDeviceHandle);
             e.mDataPassThrough = passThrough(n.mDeviceDataSize, n.mDeviceData);
             e.mMediaResourceID = n.mMediaResourceID;
             h.OutputCtiMessage(e);
         }},
        {CtiStartReceptionNotify::myType.id,
         [](H& h, SdlSignal& s) {
             h.OutputCtiMessage(startReception(static_cast<CtiStartReceptionNotify&>(s).mStartReceptionEvent));
         }},
        {CtiStartTransmissionNotify::myType.id,
         [](H& h, SdlSignal& s) {
             h.OutputCtiMessage(startTransmission(static_cast<CtiStartTransmissionNotify&>(s).mStartTransmissionEvent));
         }},
        {CtiStopReceptionNotify::myType.id,
         [](H& h, SdlSignal& s) {
             h.OutputCtiMessage(stopMedia<CCtiApiDeviceCallStopReceptionEvent>(
                 static_cast<CtiStopReceptionNotify&>(s).mStopReceptionEvent));
         }},
        {CtiStopTransmissionNotify::myType.id,
         [](H& h, SdlSignal& s) {
             h.OutputCtiMessage(stopMedia<CCtiApiDeviceCallStopTransmissionEvent>(
                 static_cast<CtiStopTransmissionNotify&>(s).mStopTransmissionEvent));
         }},
        {CtiOpenLogicalChannelNotify::myType.id,
         [](H& h, SdlSignal& s) {
             const auto& n = static_cast<CtiOpenLogicalChannelNotify&>(s).mCtiOpenLogicalChannelEvent;
             auto e = eventFor<CCtiApiDeviceOpenLogicalChannelEvent>(n.deviceHandle);
             e.mApiCallHandle = n.callHandle;
             e.mMillisecondPacketSize = n.millisecondPacketSize;
             e.mCompressionType = n.compressionType;
             e.mMediaConnectionType = n.mediaConnectionType;
             e.mMediaIPAddrMode = n.mediaIpAddrMode;
             e.mbSetRTP = n.bSetRTP;
             h.OutputCtiMessage(e);
         }},
        {CtiOpenMediaPortForCallNotify::myType.id,
         [](H& h, SdlSignal& s) {
             const auto& n = static_cast<CtiOpenMediaPortForCallNotify&>(s);
             auto e = eventFor<CCtiApiDeviceOpenMediaPortForCallEvent>(n.mDeviceHandle);
             e.mApiCallHandle = n.mCallHandle;
             e.mMediaIPAddrMode = n.mMediaIpAddrMode;
             h.OutputCtiMessage(e);
         }},
        {CtiDeviceSnapshotCompletedNotify::myType.id,
         [](H& h, SdlSignal& s) {
             const auto& n = static_cast<CtiDeviceSnapshotCompletedNotify&>(s);
             auto e = eventFor<CCtiApiDeviceSnapshotCompletedEvent>(n.mDeviceHandle);
             e.mDeviceHandle = n.mDeviceHandle;
             h.OutputCtiMessage(e);
         }},
    };
    return rows;
}

void CTIHandler::ready_deviceSignal(SdlSignal& s)
{
    static const std::unordered_map<uint32_t, void (*)(CTIHandler&, SdlSignal&)> byId = [] {
        std::unordered_map<uint32_t, void (*)(CTIHandler&, SdlSignal&)> m;
        for (const DeviceSignalRow& r : deviceSignalRows()) m[r.signalId] = r.handle;
        return m;
    }();
    if (auto it = byId.find(s.mSignalId); it != byId.end()) it->second(*this, s);
}

void CTIHandler::addDeviceRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn)
{
    typedef SdlStateRow<CTIHandler> R;
    passedOn.insert(CtiDeviceOpenDeviceReq::myType.id);
    f.rows({
        R(ready(), CtiDeviceOpenDeviceReq::myType.id, &CTIHandler::ready_CtiDeviceOpenDeviceReq),
        R(ready(), CtiDeviceOpenDeviceRes::myType.id, &CTIHandler::ready_CtiDeviceOpenDeviceRes),
        R(ready(), CtiDeviceCloseDeviceRes::myType.id, &CTIHandler::ready_CtiDeviceCloseDeviceRes),
        R(ready(), CtiDeviceCloseNotify::myType.id, &CTIHandler::ready_CtiDeviceCloseNotify),
    });
    for (const DeviceSignalRow& r : deviceSignalRows()) f.rows({R(ready(), r.signalId, &CTIHandler::ready_deviceSignal)});
}
