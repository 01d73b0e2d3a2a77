// The answers of the device requests the session passed on, as the client's
// responses, and the device events the device/line manager sends the
// session, as the client's events. Each signal is one row: what it becomes.

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "CtiInterface/CtiInterface_Device.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "server/session/CTIHandlerDeviceSignals.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsSupplementaryBridge.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "signals/SignalsZQStationMedia.h"
#include "signals/SignalsZQStationNotify.h"

namespace {

using devicesignals::event;
using devicesignals::eventFor;
using devicesignals::Handler;
using devicesignals::passThrough;

// Both constants name the last client version that does not get an event, and the comparison is
// strict: hunt log events need 0x100000 or above.
constexpr uint32_t kLastNoHuntLogVersion = 0xFFFFF;
// Video capability events need 0xF0000 or above.
constexpr uint32_t kLastNoVideoCapabilityVersion = 0xEFFFF;

// The answer's own fields that reach the response.
template <class Response, class Answer>
void ownFields(Response&, const Answer&)
{
}
// Plain functions win over the empty template for their exact types, so just three answers pass on
// more than handle and result. A new answer with a field of its own needs an overload here, above
// answer(); without one it compiles and the field stays at its default.
void ownFields(CCtiApiDeviceDataPassThroughResponse& r, const CtiDeviceDataPassThroughResp& a)
{
    r.mDataPassThrough = passThrough(a.mDeviceDataSize, a.mDeviceData);
}
void ownFields(CCtiApiDeviceGetDeviceStateRes& r, const DeviceGetDeviceStateRes& a) { r.mDeviceState = a.mDeviceState; }
void ownFields(CCtiApiDeviceGetDNDOptionResponse& r, const CtiDeviceGetDNDOptionRes& a) { r.mDNDOption = a.mDNDOption; }


// An answer of a request passed on: its response, or the generic failure
// with the row's text when it failed; a null text keeps the result inside
// the response. Only the fields ownFields names go further.
template <class Answer, class Response, const char* Text = nullptr>
Handler answer()
{
    // Captures nothing, so it converts to the plain function pointer that ready_deviceSignal keeps
    // for each signal. That is why the failure text is a template argument and not a parameter.
    return [](CTIHandler& h, SdlSignal& s) {
        const auto& a = static_cast<const Answer&>(s);
        // The pointer is tested, not the text behind it: a row with kEmpty takes the failure path
        // like one with a message. Only rows that name no text send their typed response with a
        // non-zero result in it.
        if (Text && a.mResult != 0) return h.GenerateCtiGenericFailureResponse(a.mAsyncResp, a.mResult, Text);
        auto r = session::answerFor<Response>(a.mAsyncResp, a.mResult);
        r.mApiDeviceHandle = a.mDeviceHandle;
        ownFields(r, a);
        h.OutputCtiMessage(r);
    };
}

template <class Event>
Event stopMedia(const CtiStopMediaEventSigs& n)
{
    // Stop notices of reception and transmission carry the same record, so one template fills both
    // event types.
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
    // The mode is passed on in every case, so the client can tell from it which destination to
    // read. The one not chosen stays as the new event had it.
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
    // For reception the address is the notice's own ipAddr and the coding details come from
    // qualifierIn; startTransmission reads the remote address and qualifierOut instead. The two
    // are easy to mix up when a field is added.
    auto e = eventFor<CCtiApiDeviceCallStartReceptionEvent>(n.deviceHandle);
    e.mCallHandle = n.callHandle;
    rtpDestination(e, n.ipAddrMode, n.ipAddr, n.ipV6Addr, n.rtpPortNumber);
    e.mCompressionType = n.compressionType;
    // The rate is copied whatever the compression type is, although the field is named for one
    // codec.
    e.mBitRate = n.qualifierIn.g723BitRate;
    e.mMillisecondPacketSize = n.millisecondPacketSize;
    // The event has a flag where the notice has a value: anything but 0 counts as on.
    e.mbUseEchoCancellation = n.qualifierIn.ecValue != 0;
    e.mMediaResourceID = n.mediaResourceId;
    e.mMediaDeviceName = n.mediaDeviceName;
    e.mMediaConnectionType = n.mediaConnectionType;
    return e;
}

CCtiApiDeviceCallStartTransmissionEvent startTransmission(const CtiStartTransmissionEventSigs& n)
{
    // Filled from the far end's address and the outgoing qualifier. Precedence, frames per packet
    // and silence handling exist only for this direction.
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

// ---------------------------------------------------------------- station state notices

// Fills the event from the state record; false sends nothing.
template <class Event, auto Fill>
void stateEvent(CTIHandler& h, const CCtiApiDeviceHandle& handle, const CtiDeviceStateSigs& d)
{
    // Fill is a template argument, so every instance is an ordinary function that fits StateSend
    // and the map can hold events of different types side by side. Fill gets the session as well,
    // for events that depend on the client.
    auto e = eventFor<Event>(handle);
    if (Fill(h, e, d)) h.OutputCtiMessage(e);
}
using StateSend = void (*)(CTIHandler&, const CCtiApiDeviceHandle&, const CtiDeviceStateSigs&);

// The station's state notice by its event id.
const std::map<uint32_t, StateSend>& stateEvents()
{
    // The map is built at the first call and then shared by all sessions, so its functions must
    // take what belongs to a session from their arguments. An event id without a row here is
    // dropped by the caller.
    typedef CtiDeviceStateSigs D;
    typedef CTIHandler H;
    static const std::map<uint32_t, StateSend> rows = {
        {CtiDeviceState_ModeChanged,
         stateEvent<CCtiApiDeviceModeChangedEvent, [](H&, auto& e, const D& d) {
             e.mStateModeChangeType = d.modeChangeType;
             return true;
         }>},
        {CtiDeviceState_KeyPressed,
         stateEvent<CCtiApiDeviceKeyPressedEvent, [](H&, auto& e, const D& d) {
             e.mKeyPadButton = d.keyPadButton;
             return true;
         }>},
        {CtiDeviceState_FeatureButtonPressed,
         stateEvent<CCtiApiDeviceFeatureButtonPressedEvent, [](H&, auto& e, const D& d) {
             // The notice names a button by stimulus and instance; the instance tells apart
             // several buttons of the same kind.
             e.mButton = d.stimulusButton;
             e.mInstance = d.stimulusButtonInstance;
             return true;
         }>},
        {CtiDeviceState_LampModeChanged,
         stateEvent<CCtiApiDeviceLampModeChangedEvent, [](H&, auto& e, const D& d) {
             // The lamp is identified by the stimulus of its button, so mLamp and the mButton of
             // the feature button event take their value from the same field.
             e.mLamp = d.stimulusButton;
             e.mMode = d.lampMode;
             e.mInstance = d.stimulusButtonInstance;
             return true;
         }>},
        {CtiDeviceState_RingerModeChanged,
         stateEvent<CCtiApiDeviceRingModeChangedEvent, [](H&, auto& e, const D& d) {
             e.mRingMode = d.ringMode;
             return true;
         }>},
        {CtiDeviceState_DisplayChanged,
         stateEvent<CCtiApiDeviceDisplayChangedEvent, [](H&, auto& e, const D& d) {
             e.mDisplayString = d.displayChange;
             e.mUnicodeDisplayString = d.unicodeDisplayChange;
             return true;
         }>},
        {CtiDeviceState_HuntGroupLoginChanged,
         stateEvent<CCtiApiDeviceHuntLogStatusChangedEvent, [](H& h, auto& e, const D& d) {
             e.mHuntLogStatusChangeType = d.huntLogStatus;
             // Decides by the client's protocol version: at 0xFFFFF or below the event is built
             // and then not sent.
             return (h.qbeInterface().clientProtocolVersion() > kLastNoHuntLogVersion);
         }>},
    };
    return rows;
}

template <class Event>
void callStateEvent(CTIHandler& h, const CCtiApiDeviceHandle& handle)
{
    // These events carry nothing but the handle; the state itself is told by the type of the
    // event.
    h.OutputCtiMessage(eventFor<Event>(handle));
}

// The device's call state; 4 (unknown) and others send nothing.
const std::map<uint32_t, void (*)(CTIHandler&, const CCtiApiDeviceHandle&)>& callStateEvents()
{
    // The keys are the numeric states of the notice. A state added later sends nothing until it
    // gets a row.
    static const std::map<uint32_t, void (*)(CTIHandler&, const CCtiApiDeviceHandle&)> rows = {
        {0, callStateEvent<CCtiApiDeviceIdleStateChangedEvent>},
        {1, callStateEvent<CCtiApiDeviceActiveStateChangedEvent>},
        {2, callStateEvent<CCtiApiDeviceAlertingStateChangedEvent>},
        {3, callStateEvent<CCtiApiDeviceHeldStateChangedEvent>},
        {5, callStateEvent<CCtiApiDeviceWhisperStateChangedEvent>},
    };
    return rows;
}

// ---------------------------------------------------------------- key material

bool keyMaterialAllowed(CTIHandler& h)
{
    // Both settings are required. One without the other counts as no right, and the key and stream
    // events then go out blanked.
    const UserSettings& u = h.userSettings();
    return u.mbSecurityEnabled && u.mbKeyMaterialEnabled;
}

// A stream record with key or salt bytes loses them for a user without
// the rights to key material; its other fields stay.
void blankStreamKeys(CTIVideoInfo& v)
{
    // Any one of the four parts being present is enough to blank the record. With all four empty
    // it is left as it came, including its algorithm and its indicator, so a stream without
    // encryption is not reported as refused.
    CtiApiMultiMediaEncryptionKeyInfo& k = v.mMultiMediaEncryptionKeyInfo;
    if (k.mKeyDataTx.length() == 0 && k.mKeyDataRx.length() == 0 && k.mSaltDataTx.length() == 0 &&
        k.mSaltDataRx.length() == 0)
        return;
    k.mAlgorithmID = NO_ENCRYPTION;
    k.mIsMKIPresentTx = 0;
    k.mIsMKIPresentRx = 0;
    k.mKeyDataTx.reset();
    k.mKeyDataRx.reset();
    k.mSaltDataTx.reset();
    k.mSaltDataRx.reset();
    // Tells the client that a key exists but is withheld from this user, which blank fields alone
    // would not show.
    k.mSecurityIndicator = MEDIA_ENCRYPT_USER_NOT_AUTH;
    // Has to agree with the emptied fields, or the client would look for key data that is gone.
    v.mbKeyInfoPresent = false;
}

// A key record loses its key for a user without the rights to key
// material, and says why.
void blankKey(CtiMediaEncryptionKeyInfo& k)
{
    // Lengths and bytes are cleared together, so that the client does not read a length without
    // data behind it.
    MediaEncryptionKeyInfo& m = k.mediaEncryptionKeyInfo;
    m.algorithmID = NO_ENCRYPTION;
    m.keylen = 0;
    m.saltlen = 0;
    m.keyData.key.clear();
    m.keyData.salt.clear();
    m.isMKIPresent = 0;
    m.keyDerivationRate = 0;
    // The reason for the missing key, in the same value that blankStreamKeys uses.
    k.securityIndicator = MEDIA_ENCRYPT_USER_NOT_AUTH;
}

// A reception or transmission key notice as its event; the event is sent
// whether or not its key was blanked.
template <class Event, class Notice, CtiMediaKeyEventSigs Notice::*Member, const char* Method>
Handler keyEvent()
{
    return [](CTIHandler& h, SdlSignal& s) {
        // Member picks the record inside the notice, which lets one body serve both directions
        // although their notices name the record differently.
        const CtiMediaKeyEventSigs& n = static_cast<const Notice&>(s).*Member;
        auto e = eventFor<Event>(n.deviceHandle);
        e.mCallHandle = n.callHandle;
        // A copy: the blanking below changes the event only and leaves the received signal as it
        // was.
        e.mCtiMediaEncryptionKeyInfo = n.ctiMediaEncryptionKeyInfo;
        // Traced before the blanking, so the lengths are those received; the second call, after
        // the event has gone out, shows what the client got.
        h.traceKeyNotice(Method, e.mCtiMediaEncryptionKeyInfo, false);
        if (e.mCtiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.keylen != 0 && !keyMaterialAllowed(h))
            blankKey(e.mCtiMediaEncryptionKeyInfo);
        h.OutputCtiMessage(e);
        h.traceKeyNotice(Method, e.mCtiMediaEncryptionKeyInfo, true);
    };
}
// The names are arrays because a string literal cannot be a template argument; keyEvent takes them
// as its Method.
constexpr char kReceptionKeyMethod[] = "ready_CtiReceptionKeyNotify";
constexpr char kTransmissionKeyMethod[] = "ready_CtiTransmissionKeyNotify";

std::optional<CCtiApiDeviceCallMultiMediaStreamsInfoEvent> streams(CTIHandler& h, const CtiMultiMediaStreamsInfoNotify& s)
{
    const CtiMultiMediaStreamsInfoEventSigs& n = s.mmultiMediaStreamsInfoEvent;
    auto e = eventFor<CCtiApiDeviceCallMultiMediaStreamsInfoEvent>(n.deviceHandle);
    e.mCallHandle = n.callHandle;
    // Never more records than the notice holds, whatever its count says.
    const size_t count = std::min<size_t>(n.mVideoStreamCount, n.videoStreamInfo.size());
    // The records are copied before the blanking, so the notice itself keeps its keys.
    e.mVideoStreamInfo.assign(n.videoStreamInfo.begin(), n.videoStreamInfo.begin() + count);
    // Without the rights every stream is treated, not just the first; blankStreamKeys skips those
    // that have no key bytes.
    if (!keyMaterialAllowed(h))
        for (CTIVideoInfo& v : e.mVideoStreamInfo) blankStreamKeys(v);
    // The count sent is that of the records copied: a notice that says 4 and holds 2 gives an
    // event with 2.
    e.mVideoStreamCount = static_cast<CTI_UINT>(count);
    return e;
}

// ---------------------------------------------------------------- other notices

std::optional<CCtiApiDeviceSoftkeyPressedEvent> softkey(CTIHandler&, const CtiDeviceSoftkeyPressedNotify& s)
{
    const CtiDeviceSoftkeyPressedEventSigs& n = s.mSoftkeyPressedEvent;
    // The notice describes the call at the moment of the key press, and the event carries all of
    // it: handles, state, and the names and numbers of the parties.
    auto e = eventFor<CCtiApiDeviceSoftkeyPressedEvent>(n.deviceHandle);
    e.mSoftkeyID = n.softkeyID;
    e.mGlobalCallHandle = n.globalCallHandle;
    e.mCallHandle = n.callHandle;
    e.mCallState = n.callState;
    e.mCallingPartyName = n.callingPartyNameInfo;
    e.mCalledPartyName = n.calledPartyNameInfo;
    e.mOriginalCalledPartyName = n.originalCalledPartyNameInfo;
    e.mLastRedirectingDisplayName = n.lastRedirectingPartyNameInfo;
    e.mCallingPartyInfo = n.callingPartyInfo;
    e.mCalledPartyInfo = n.calledPartyInfo;
    e.mOriginalCalledPartyInfo = n.originalCalledPartyInfo;
    e.mLastRedirectingPartyInfo = n.lastRedirectingNumberInfo;
    e.mGlobalizedCallingPartyNumber = n.globalizedCallingPartyNumber;
    return e;
}

std::optional<CCtiApiDeviceSnapshotEvent> snapshot(CTIHandler&, const CtiDeviceSnapshotNotify& s)
{
    const CtiSnapshotEventSigs& n = s.mSnapshotEvent;
    auto e = eventFor<CCtiApiDeviceSnapshotEvent>(n.deviceHandle);
    e.mDeviceHandle = n.deviceHandle;
    // The notice's count is limited to kMaxCalls, the bound for the loop below, and the event
    // reports the limited count, so calls beyond it are missing without a mark.
    e.mCallCount = std::min(n.callCount, CtiSnapshotEventSigs::kMaxCalls);
    for (uint32_t k = 0; k < e.mCallCount; ++k) {
        e.mDeviceSecurityInfo[k].callHandle = n.deviceSecurityInfo[k].callHandle;
        e.mDeviceSecurityInfo[k].securityIndicator = n.deviceSecurityInfo[k].securityIndicator;
    }
    return e;
}

std::optional<CCtiApiDeviceLineAssociatedInfoEvent> lineAssociated(CTIHandler& h,
                                                                  const CtiDeviceLineAssociatedInfoChangedNotify& n)
{
    // Sent only for devices in this session's table. An empty optional means no event, which is
    // how a function given to event<> declines.
    if (!h.providerDevices().contains(n.mDeviceName)) return std::nullopt;
    // The event names its device instead of using a handle, so it is not made through eventFor.
    CCtiApiDeviceLineAssociatedInfoEvent e;
    e.mDeviceName = n.mDeviceName;
    e.mLineDir = n.mLineDir;
    e.mLinePartition = n.mLinePartition;
    e.mVMPilotDir = n.mVMPilotDir;
    return e;
}

// Named arrays again, as arguments for Text in answer(); each becomes the failure text of its row.
constexpr char kFilterFailed[] = "Not a valid DeviceHandle";
constexpr char kEmpty[] = "";
constexpr char kPassThroughFailed[] = "deviceDataPassThrough request failed";
constexpr char kRtpFailed[] = "Setting RTP for Call failure";
constexpr char kStateFailed[] = "DeviceGetDeviceStateRes failed";

}  // namespace

void CTIHandler::traceConnectionsCut(uint32_t reported, uint32_t kept)
{
    // Leaves a record when an event cannot carry every participant: how many were reported and how
    // many were kept.
    traceInfo(tracelevel::kInfo, "ready_ExistingMediaResourceEvent",
              "active participants=%u, the event carries the first %u", reported, kept);
}

void CTIHandler::traceKeyNotice(const char* method, const CtiMediaEncryptionKeyInfo& key, bool sent)
{
    // Only lengths, algorithm and indicator are written, no key or salt bytes; keep it so when
    // adding fields. The first call of a pair shows the user's two rights, the second the result.
    const MediaEncryptionKeyInfo& k = key.mediaEncryptionKeyInfo;
    if (!sent) {
        traceInfo(tracelevel::kInfo, method, "SecurityEnabled=%d KeyMaterialEnabled=%d keylen=%d saltlen=%d",
                  static_cast<int>(mCtiUserSettings.get().mbSecurityEnabled),
                  static_cast<int>(mCtiUserSettings.get().mbKeyMaterialEnabled), static_cast<int>(k.keylen),
                  static_cast<int>(k.saltlen));
        return;
    }
    traceInfo(tracelevel::kInfo, method, "keylen=%d saltlen=%d algorithmID=%d securityIndicator=%d",
              static_cast<int>(k.keylen), static_cast<int>(k.saltlen), static_cast<int>(k.algorithmID),
              static_cast<int>(key.securityIndicator));
}

void CTIHandler::sendDeviceServiceEvent(const SdlSignal& s)
{
    // Serves two signals and tells them apart by id. Whatever is not the in-service notice is cast
    // to the out-of-service one, so no other signal may be routed here.
    if (s.mSignalId == CtiDeviceInServiceNotify::myType.id) {
        const auto& n = static_cast<const CtiDeviceInServiceNotify&>(s);
        auto e = eventFor<CCtiApiDeviceInServiceEvent>(n.deviceHandle);
        e.mEncodingType = n.mEncodingType;
        e.mDeviceLocale = n.mDeviceLocale;
        e.mAltScript = n.mAltScript;
        e.mDNDStatus = n.mDNDStatus;
        e.mDNDOption = n.mDNDOption;
        OutputCtiMessage(e);
        // The client's event goes first, then the alarm for the operators. The connection is given
        // by the instance of this session's process.
        raiseAlarm("CtiDeviceInService", {AlarmValue("DeviceId", static_cast<long>(n.deviceHandle.mApiDeviceId)),
                                          AlarmValue("CTIconnectionId", static_cast<long>(processId().instance())),
                                          AlarmValue("DeviceName", n.deviceName.c_str()),
                                          AlarmValue("dorvaneId", static_cast<long>(n.deviceHandle.mCtiHandlerId))});
        return;
    }
    // Reached only for the out-of-service notice. The reason goes to the client; the alarm does
    // not carry it.
    const auto& n = static_cast<const CtiDeviceOutOfServiceNotify&>(s);
    auto e = eventFor<CCtiApiDeviceOutOfServiceEvent>(n.deviceHandle);
    e.mReason = n.outOfServiceReason;
    OutputCtiMessage(e);
    raiseAlarm("CtiDeviceOutofService", {AlarmValue("DeviceId", static_cast<long>(n.deviceHandle.mApiDeviceId)),
                                         AlarmValue("CTIconnectionId", static_cast<long>(processId().instance())),
                                         AlarmValue("DeviceName", n.deviceName.c_str())});
}

// Every row: the signal and what the session makes of it; the conference
// bridge's come from CTIHandlerMediaResources.cpp.
const std::vector<CTIHandler::DeviceSignalRow>& CTIHandler::deviceSignalRows()
{
    typedef CTIHandler H;
    // Built once, at the first call, and kept for all sessions. A row therefore holds no state of
    // a session; its function gets the session as its first argument.
    static const std::vector<DeviceSignalRow> rows = [] {
    std::vector<DeviceSignalRow> own = {
        // Answers of the requests passed on.
        {CtiUpdateDeviceFilterBitmapRes::myType.id,
         answer<CtiUpdateDeviceFilterBitmapRes, CCtiApiDeviceChangeEventFilterResponse, kFilterFailed>()},
        {CtiDeviceDisplayStringRes::myType.id, answer<CtiDeviceDisplayStringRes, CCtiApiDeviceDisplayStringResponse, kEmpty>()},
        {CtiSetLampRes::myType.id, answer<CtiSetLampRes, CCtiApiDeviceSetLampModeResponse, kEmpty>()},
        {CtiDeviceDataPassThroughResp::myType.id,
         answer<CtiDeviceDataPassThroughResp, CCtiApiDeviceDataPassThroughResponse, kPassThroughFailed>()},
        {CtiDeviceSetRTPForCallRes::myType.id,
         answer<CtiDeviceSetRTPForCallRes, CCtiApiDeviceSetRTPForCallResponse, kRtpFailed>()},
        {DeviceGetDeviceStateRes::myType.id, answer<DeviceGetDeviceStateRes, CCtiApiDeviceGetDeviceStateRes, kStateFailed>()},
        {CtiDeviceDNDSetRes::myType.id, answer<CtiDeviceDNDSetRes, CCtiApiDeviceDNDSetResponse>()},
        {CtiDeviceGetDNDOptionRes::myType.id, answer<CtiDeviceGetDNDOptionRes, CCtiApiDeviceGetDNDOptionResponse>()},
        {CtiDeviceSetGetPortSupportRes::myType.id,
         answer<CtiDeviceSetGetPortSupportRes, CCtiApiDeviceSetGetPortSupportResponse>()},
        {CtiDeviceHuntLogStatusUpdateResponse::myType.id,
         answer<CtiDeviceHuntLogStatusUpdateResponse, CCtiApiDeviceHuntLogStatusUpdateResponse>()},
        // A snapshot that is not ready comes back with its code as a failure.
        {CtiDeviceGetSnapshotRes::myType.id,
         [](H& h, SdlSignal& s) {
             const auto& a = static_cast<CtiDeviceGetSnapshotRes&>(s);
             // This answer reports in mReturnCode instead of mResult and its response names the
             // handle mDeviceHandle, so answer<> does not fit and the row has its own body.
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
         [](H& h, SdlSignal& s) {
             const auto& n = static_cast<CtiDeviceStateChangedNotify&>(s);
             // States without a row, such as 4, end here with no event.
             if (auto it = callStateEvents().find(n.deviceState); it != callStateEvents().end())
                 it->second(h, n.deviceHandle);
         }},
        {CtiDeviceStateNotify::myType.id,
         [](H& h, SdlSignal& s) {
             const auto& n = static_cast<CtiDeviceStateNotify&>(s);
             // The row found gets the whole state record and takes from it the fields its event
             // has; an unknown event id sends nothing.
             if (auto it = stateEvents().find(n.deviceState.eventId); it != stateEvents().end())
                 it->second(h, n.deviceHandle, n.deviceState);
         }},
        {CtiDeviceDNDStatusChangeNotify::myType.id,
         event<CtiDeviceDNDStatusChangeNotify, [](H&, const CtiDeviceDNDStatusChangeNotify& n) {
             auto e = eventFor<CCtiApiDeviceDNDStatusChangedEvent>(n.mDeviceHandle);
             e.mbDNDStatus = n.mDNDStatus;
             return std::optional(e);
         }>()},
        {CtiDeviceDNDOptionChangeNotify::myType.id,
         event<CtiDeviceDNDOptionChangeNotify, [](H& h, const CtiDeviceDNDOptionChangeNotify& n) {
             // The session's table takes the new option before the client hears of it. The status
             // notice above has no such step.
             h.providerDevices().updateDNDOption(n.mDeviceName, n.mDNDOption);
             auto e = eventFor<CCtiApiDeviceDNDOptionChangedEvent>(n.mDeviceHandle);
             e.mDNDOption = n.mDNDOption;
             return std::optional(e);
         }>()},
        {CtiDeviceDataPassThroughNotify::myType.id,
         event<CtiDeviceDataPassThroughNotify, [](H&, const CtiDeviceDataPassThroughNotify& n) {
             auto e = eventFor<CCtiApiDeviceDataPassThroughEvent>(n.mDeviceHandle);
             // The data goes through the same helper as the answer in ownFields, built from the
             // buffer together with its size.
             e.mDataPassThrough = passThrough(n.mDeviceDataSize, n.mDeviceData);
             e.mMediaResourceID = n.mMediaResourceID;
             return std::optional(e);
         }>()},
        {CtiDeviceSoftkeyPressedNotify::myType.id, event<CtiDeviceSoftkeyPressedNotify, softkey>()},
        {CtiDeviceSnapshotNotify::myType.id, event<CtiDeviceSnapshotNotify, snapshot>()},
        {CtiDeviceSnapshotCompletedNotify::myType.id,
         event<CtiDeviceSnapshotCompletedNotify, [](H&, const CtiDeviceSnapshotCompletedNotify& n) {
             auto e = eventFor<CCtiApiDeviceSnapshotCompletedEvent>(n.mDeviceHandle);
             // Set in addition to what eventFor fills from the handle, as in the snapshot event.
             e.mDeviceHandle = n.mDeviceHandle;
             return std::optional(e);
         }>()},
        {CtiDeviceLineAssociatedInfoChangedNotify::myType.id,
         event<CtiDeviceLineAssociatedInfoChangedNotify, lineAssociated>()},
        {CtiUpdateDeviceMultiMediaCapabilityInfoNotify::myType.id,
         event<CtiUpdateDeviceMultiMediaCapabilityInfoNotify,
               [](H& h, const CtiUpdateDeviceMultiMediaCapabilityInfoNotify& n)
                   -> std::optional<CCtiApiProviderDeviceMultiMediaCapabilityChangedEvent> {
                   // Two conditions must hold: the client's filter asks for the event and its
                   // version is above 0xEFFFF. The return type of this lambda is written out
                   // because one path returns nullopt and the other an event.
                   if (!h.mProviderFilter.bDeviceMultiMediaCapabilityChangedNotify ||
                       h.qbeInterface().clientProtocolVersion() <= kLastNoVideoCapabilityVersion)
                       return std::nullopt;
                   CCtiApiProviderDeviceMultiMediaCapabilityChangedEvent e;
                   e.mDeviceName = n.mInfo.deviceName;
                   // Any value other than 0 becomes 1, so the client sees a plain yes or no.
                   e.mVideoCapability = n.mInfo.mVideoCapability != 0 ? 1 : 0;
                   return e;
               }>()},
        // Media events.
        {CtiStartReceptionNotify::myType.id,
         event<CtiStartReceptionNotify, [](H&, const CtiStartReceptionNotify& n) {
             return std::optional(startReception(n.mStartReceptionEvent));
         }>()},
        {CtiStartTransmissionNotify::myType.id,
         event<CtiStartTransmissionNotify, [](H&, const CtiStartTransmissionNotify& n) {
             return std::optional(startTransmission(n.mStartTransmissionEvent));
         }>()},
        {CtiStopReceptionNotify::myType.id,
         event<CtiStopReceptionNotify, [](H&, const CtiStopReceptionNotify& n) {
             return std::optional(stopMedia<CCtiApiDeviceCallStopReceptionEvent>(n.mStopReceptionEvent));
         }>()},
        {CtiStopTransmissionNotify::myType.id,
         event<CtiStopTransmissionNotify, [](H&, const CtiStopTransmissionNotify& n) {
             return std::optional(stopMedia<CCtiApiDeviceCallStopTransmissionEvent>(n.mStopTransmissionEvent));
         }>()},
        {CtiOpenLogicalChannelNotify::myType.id,
         event<CtiOpenLogicalChannelNotify, [](H&, const CtiOpenLogicalChannelNotify& s) {
             // The event is taken from the record inside the signal. bSetRTP is passed on as it
             // came, next to the addressing mode.
             const auto& n = s.mCtiOpenLogicalChannelEvent;
             auto e = eventFor<CCtiApiDeviceOpenLogicalChannelEvent>(n.deviceHandle);
             e.mApiCallHandle = n.callHandle;
             e.mMillisecondPacketSize = n.millisecondPacketSize;
             e.mCompressionType = n.compressionType;
             e.mMediaConnectionType = n.mediaConnectionType;
             e.mMediaIPAddrMode = n.mediaIpAddrMode;
             e.mbSetRTP = n.bSetRTP;
             return std::optional(e);
         }>()},
        {CtiOpenMediaPortForCallNotify::myType.id,
         event<CtiOpenMediaPortForCallNotify, [](H&, const CtiOpenMediaPortForCallNotify& n) {
             // Here the fields sit in the signal itself, not in an inner record as with the
             // logical channel above.
             auto e = eventFor<CCtiApiDeviceOpenMediaPortForCallEvent>(n.mDeviceHandle);
             e.mApiCallHandle = n.mCallHandle;
             e.mMediaIPAddrMode = n.mMediaIpAddrMode;
             return std::optional(e);
         }>()},
        {CtiReceptionKeyNotify::myType.id,
         keyEvent<CCtiApiDeviceCallReceptionKeyEvent, CtiReceptionKeyNotify, &CtiReceptionKeyNotify::mReceptionKeyEvent,
                  kReceptionKeyMethod>()},
        {CtiTransmissionKeyNotify::myType.id,
         keyEvent<CCtiApiDeviceCallTransmissionKeyEvent, CtiTransmissionKeyNotify,
                  &CtiTransmissionKeyNotify::mTransmissionKeyEvent, kTransmissionKeyMethod>()},
        {CtiMultiMediaStreamsInfoNotify::myType.id, event<CtiMultiMediaStreamsInfoNotify, streams>()},
    };
    // Appended after the session's own rows, so the bridge's signals are registered and dispatched
    // in the same way.
    for (const DeviceSignalRow& r : mediaResourceSignalRows()) own.push_back(r);
    return own;
    }();
    return rows;
}

void CTIHandler::ready_deviceSignal(SdlSignal& s)
{
    // An index over the rows, built at the first signal. It spares a search through the whole
    // table for each event.
    static const std::unordered_map<uint32_t, void (*)(CTIHandler&, SdlSignal&)> byId = [] {
        std::unordered_map<uint32_t, void (*)(CTIHandler&, SdlSignal&)> m;
        // A signal id should have one row only: with two, the later one replaces the earlier here,
        // and the bridge's rows come last.
        for (const DeviceSignalRow& r : deviceSignalRows()) m[r.signalId] = r.handle;
        return m;
    }();
    // A signal without a row is ignored.
    if (auto it = byId.find(s.mSignalId); it != byId.end()) it->second(*this, s);
}

void CTIHandler::addDeviceRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn)
{
    f.origin(__FILE__);
    typedef SdlStateRow<CTIHandler> R;
    // The caller's set receives the open request alone; the answers and notices registered below
    // are not added to it.
    passedOn.insert(CtiDeviceOpenDeviceReq::myType.id);
    // These four have handlers of their own and are not in the table of rows.
    f.rows({
        R(ready(), CtiDeviceOpenDeviceReq::myType.id, &CTIHandler::ready_CtiDeviceOpenDeviceReq),
        R(ready(), CtiDeviceOpenDeviceRes::myType.id, &CTIHandler::ready_CtiDeviceOpenDeviceRes),
        R(ready(), CtiDeviceCloseDeviceRes::myType.id, &CTIHandler::ready_CtiDeviceCloseDeviceRes),
        R(ready(), CtiDeviceCloseNotify::myType.id, &CTIHandler::ready_CtiDeviceCloseNotify),
    });
    // Every row of the table is bound to the same handler, which finds the row again by the
    // signal's id. Adding a row to the table is thus enough both to register a signal and to
    // handle it.
    for (const DeviceSignalRow& r : deviceSignalRows()) f.rows({R(ready(), r.signalId, &CTIHandler::ready_deviceSignal)});
}
