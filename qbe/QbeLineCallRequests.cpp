// Line-call requests: a call on an opened line named by the line and call
// handles, then the request's own fields from 52.

#include "qbe/QbeRequestSteps.h"

namespace {

using namespace QbeWire;
using QbeRequestHead::kLineDirChars;
using QbeRequestHead::kNormalFeaturePriority;
using QbeRequestHead::lineCall;

template <class C, uint32_t Pdu>
using HeadOnly = QbeRequestHead::HeadOnly<C, Pdu, QbeRequestHead::Head::LineCall>;

// Accept and answer name the device that terminates the media.
template <class C, uint32_t Pdu>
struct MediaRequest {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 64;
    static constexpr auto fields =
        QbeWire::join(lineCall<C>(), QbeWire::list(limitedText(52, &Class::mMediaDeviceName, QbeLimits::kDeviceName),
                                                      inlined<QbeElem_MediaResourceId>(60, &Class::mMediaResourceId)));
};

// A second call handle at 52.
template <class C, uint32_t Pdu>
struct ConsultRequest {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 60;
    static constexpr auto fields = QbeWire::join(lineCall<C>(), QbeWire::list(handle(52, &Class::mConsultCallHandle)));
};

struct QbeMsg_LineCallDialRequest {
    using Class = CCtiApiLineCallDialRequest;
    static constexpr uint32_t kPdu = 64, kFixedPart = 60;
    static constexpr auto fields = QbeWire::join(lineCall<Class>(), QbeWire::list(text(52, &Class::mDestinationAddr)));
};

// The direction exists for clients above 0xB0000; before, tones go to the
// remote side.
constexpr uint32_t kToneDirectionFrom = QbeVersion::kB_0 + 1;
constexpr uint32_t kRemoteOnly = 1;
struct QbeMsg_LineCallPlayToneRequest {
    using Class = CCtiApiLineCallPlayToneRequest;
    static constexpr uint32_t kPdu = 70, kFixedPart = 60;
    static constexpr auto fields = QbeWire::join(
        lineCall<Class>(),
        QbeWire::list(word(52, &Class::mTone), word(56, &Class::mToneDirection, since(kToneDirectionFrom))));
};
uint32_t defaultDirection(const QbeFrameView&, uint32_t version, CCtiApiLineCallPlayToneRequest& r)
{
    if (version < kToneDirectionFrom) r.mToneDirection = kRemoteOnly;
    return QbeResult::kOk;
}

// A content id above its capacity refuses the request; clients before
// 0xF0000 send none.
constexpr Limit kContentId{CCtiApiContentID::maxSize(), QbeResult::kDataTooLong, LimitAction::Refuse};
struct QbeMsg_LineCallHoldRequest {
    using Class = CCtiApiLineCallHoldRequest;
    static constexpr uint32_t kPdu = 74, kFixedPart = 60;
    static constexpr auto fields = QbeWire::join(
        lineCall<Class>(), QbeWire::list(TextField<Class, CCtiApiContentID>{52, &Class::mContentId, since(QbeVersion::kF_0),
                                                                             0xFFFFFFFFu, kContentId, EmptyText::Nul}));
};

// Set-up of a consult call; the transfer adds the no-media flag.
template <class C>
constexpr auto consultSetup()
{
    return QbeWire::join(lineCall<C>(), QbeWire::list(handle(52, &C::mGlobalCallHandle), text(60, &C::mCallingAddr),
                                                         text(68, &C::mDestinationAddr), bytes(76, &C::mUserData)));
}
struct QbeMsg_LineCallSetupTransferRequest {
    using Class = CCtiApiLineCallSetupTransferRequest;
    static constexpr uint32_t kPdu = 82, kFixedPart = 88;
    static constexpr auto fields =
        QbeWire::join(consultSetup<Class>(), QbeWire::list(flag(84, &Class::mbConsultWithoutMedia)));
};

struct QbeMsg_LineCallParkRequest {
    using Class = CCtiApiLineCallParkRequest;
    static constexpr uint32_t kPdu = 141, kFixedPart = 64;
    static constexpr auto fields =
        QbeWire::join(lineCall<Class>(), QbeWire::list(word(52, &Class::mParkType), text(56, &Class::mParkDN)));
};

struct QbeMsg_LineCallConferenceDropPartyRequest {
    using Class = CCtiApiLineCallConferenceDropPartyRequest;
    static constexpr uint32_t kPdu = 252, kFixedPart = 60;
    static constexpr auto fields = QbeWire::join(lineCall<Class>(), QbeWire::list(handle(52, &Class::mPartyToDropCH)));
};

// A line request: the line that picks the call up, no call handle.
struct QbeMsg_LineCallPickupRequest {
    using Class = CCtiApiLineCallPickupRequest;
    static constexpr uint32_t kPdu = 257, kFixedPart = 56;
    static constexpr auto fields = QbeWire::join(QbeRequestHead::line<Class>(),
                                                  QbeWire::list(word(44, &Class::mPickupType), text(48, &Class::mPickupGroupDN)));
    static void traceEntry(const QbeFrameView&)
    {
        QbeTrace::tracef(Qbe::kTraceDetailed, "CQBEParser::parse_LineCallPickupRequest()");
    }
};

// The talkback request's entry line names the fixed size it expects as 4.
struct QbeMsg_LineCallTalkbackRequest : HeadOnly<CCtiApiLineCallTalkbackRequest, 228> {
    static void traceEntry(const QbeFrameView& frame)
    {
        QbeTrace::tracef(Qbe::kTraceDetailed,
                         "CQBEParser::parse_CallTalkbackRequest(): fixedSize=%d, sizeof(LineCallTalkbackReq)=%d, headerSize=%d",
                         static_cast<int>(frame.fixedSize()), 4, static_cast<int>(frame.header().dwHeaderSize));
    }
};

struct QbeMsg_CallStopAnnouncementRequest : HeadOnly<CCtiApiCallStopAnnouncementRequest, 305> {
    static void traceEntry(const QbeFrameView&)
    {
        QbeTrace::tracef(Qbe::kTraceDetailed, "CQBEParser::parse_CallStopAnnouncementRequest() %d", 0);
    }
};

// The digits are an array of words, the low byte of each the digit; the
// count is kept as sent, the digits cut to what the request holds, and the
// words they take must lie in the variable part.
constexpr uint32_t kDigits = 52, kDigitWord = 4;
// The reverse of readDigits: one word per digit.
void writeDigits(BuildContext& c, uint64_t base, const CCtiApiLineCallPlayDTMFRequest& r)
{
    const uint32_t n = std::min<uint32_t>(r.mDtmfDigits.length(), CCtiApiDtmfDigits::maxSize());
    uint32_t at;
    if (!c.w.reserve(n * kDigitWord, at)) return;
    for (uint32_t i = 0; i < n; ++i) c.w.put32(uint64_t{at} + i * kDigitWord, r.mDtmfDigits.get()[i]);
    c.w.put32(base + kDigits, at);
    c.w.put32(base + kDigits + 4, n * kDigitWord);
    c.w.put32(base + kDigits + 8, n);
    c.w.put32(base + kDigits + 12, kDigitWord);
}
struct QbeMsg_LineCallPlayDTMFRequest {
    using Class = CCtiApiLineCallPlayDTMFRequest;
    static constexpr uint32_t kPdu = 68, kFixedPart = 72;
    static constexpr auto fields =
        QbeWire::join(lineCall<Class>(), QbeWire::list(custom<Class>(&writeDigits), word(68, &Class::mPlayRate)));
};
uint32_t readDigits(const QbeFrameView& frame, uint32_t, CCtiApiLineCallPlayDTMFRequest& r)
{
    const uint32_t at = frame.fixedWord(kDigits);
    const uint32_t count = std::min<uint32_t>(frame.fixedWord(kDigits + 8), CCtiApiDtmfDigits::maxSize());
    if (uint32_t e = frame.validate(at, frame.fixedWord(kDigits + 4))) return e;
    if (uint32_t e = frame.validate(at, count * kDigitWord)) return e;
    unsigned char digits[CCtiApiDtmfDigits::maxSize()];
    for (uint32_t i = 0; i < count; ++i) digits[i] = static_cast<unsigned char>(frame.word(uint64_t{at} + i * kDigitWord));
    r.mDtmfDigits.set(digits, count);
    r.mDigitCount = frame.fixedWord(kDigits + 8);
    return QbeResult::kOk;
}

struct QbeMsg_LineCallSetupConferenceRequest {
    using Class = CCtiApiLineCallSetupConferenceRequest;
    static constexpr uint32_t kPdu = 80, kFixedPart = 84;
    static constexpr auto fields = consultSetup<Class>();
};

// ---- redirect

// The preferred original called number is always checked but kept only when
// the client names that party; the later fields exist from their versions.
constexpr uint32_t kSpecifiedOriginalCalled = 2;
constexpr uint32_t kXmlDataFrom = QbeVersion::kE_0, kRedirectDeviceFrom = 0x100000;
constexpr Limit kXmlData{CCtiApiApplicationXMLData::maxSize(), QbeResult::kDataTooLong, LimitAction::Refuse};
constexpr Limit kRedirectDevice{QbeLimits::kDeviceName.max, QbeResult::kDeviceNameTooLong, LimitAction::Refuse};
struct QbeMsg_LineCallRedirectRequest {
    using Class = CCtiApiLineCallRedirectRequest;
    static constexpr uint32_t kPdu = 76, kFixedPart = 132;
    static constexpr auto fields = QbeWire::join(
        lineCall<Class>(),
        QbeWire::list(text(52, &Class::mDestinationAddr), flag(60, &Class::mbUnconditionalRedirect),
                        word(64, &Class::mCallingSearchSpace), word(68, &Class::mOriginalCalled),
                        word(72, &Class::mRedirectReason), text(76, &Class::mPreferredOrigCdpn, kAll, kLineDirChars),
                        text(84, &Class::mModifiedCallingNum, kAll, kLineDirChars), word(92, &Class::mModifiedCallingType),
                        text(96, &Class::mFac), text(104, &Class::mCmc),
                        word(112, &Class::mFeaturePriority, since(QbeVersion::k9_0)),
                        bytes(116, &Class::mApplicationXMLData, since(kXmlDataFrom), kXmlData),
                        TextField<Class, CCtiApiDeviceName>{124, &Class::mRedirectDeviceName, since(kRedirectDeviceFrom),
                                                            0xFFFFFFFFu, kRedirectDevice, EmptyText::Nul}));
};
uint32_t redirectDefaults(const QbeFrameView&, uint32_t version, CCtiApiLineCallRedirectRequest& r)
{
    if (r.mOriginalCalled != kSpecifiedOriginalCalled) r.mPreferredOrigCdpn.reset();
    if (version < QbeVersion::k9_0) r.mFeaturePriority = kNormalFeaturePriority;
    return QbeResult::kOk;
}

// ---- join: an array of call handles, read at their own stride

constexpr uint32_t kConsultCalls = 52, kCallHandleSize = 8;
// The reverse of readConsultCalls.
void writeConsultCalls(BuildContext& c, uint64_t base, const CCtiApiLineCallJoinRequest& r)
{
    const uint32_t n = std::min<uint32_t>(r.mNumConsultCalls, std::size(r.mConsultCallHandles));
    uint32_t at;
    if (!c.w.reserve(n * kCallHandleSize, at)) return;
    for (uint32_t i = 0; i < n; ++i) {
        c.w.put32(uint64_t{at} + i * kCallHandleSize, r.mConsultCallHandles[i].mDorvaneId);
        c.w.put32(uint64_t{at} + i * kCallHandleSize + 4, r.mConsultCallHandles[i].mCallLegId);
    }
    c.w.put32(base + kConsultCalls, at);
    c.w.put32(base + kConsultCalls + 4, n * kCallHandleSize);
    c.w.put32(base + kConsultCalls + 8, n);
    c.w.put32(base + kConsultCalls + 12, kCallHandleSize);
}
struct QbeMsg_LineCallJoinRequest {
    using Class = CCtiApiLineCallJoinRequest;
    static constexpr uint32_t kPdu = 174, kFixedPart = 68;
    static constexpr auto fields = QbeWire::join(lineCall<Class>(), QbeWire::list(custom<Class>(&writeConsultCalls)));
};
// A size that disagrees with count and element size, or handles past the
// frame, join nothing; more than the request holds are not read.
uint32_t readConsultCalls(const QbeFrameView& frame, uint32_t, CCtiApiLineCallJoinRequest& r)
{
    const uint32_t at = frame.fixedWord(kConsultCalls), size = frame.fixedWord(kConsultCalls + 4);
    const uint64_t count = frame.fixedWord(kConsultCalls + 8), elementSize = frame.fixedWord(kConsultCalls + 12);
    if (count * elementSize != size) return QbeResult::kItemOutsideVariablePart;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, std::size(r.mConsultCallHandles)));
    if (uint32_t e = frame.validate(at, n * kCallHandleSize)) return e;
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t p = uint64_t{at} + uint64_t{i} * kCallHandleSize;
        r.mConsultCallHandles[i] = CCtiApiCallHandle(frame.word(p), frame.word(p + 4));
    }
    r.mNumConsultCalls = n;
    return QbeResult::kOk;
}

// ---- monitoring, recording, media to the built-in bridge, announcements

// The monitored call is named by its global handle, on the monitoring line.
struct QbeMsg_LineCallStartMonitoringRequest {
    using Class = CCtiApiLineCallStartMonitoringRequest;
    static constexpr uint32_t kPdu = 231, kFixedPart = 88;
    static constexpr auto fields = QbeWire::join(
        QbeRequestHead::line<Class>(),
        QbeWire::list(handle(44, &Class::mGlobalCallHandle), text(52, &Class::mCallingAddr, kAll, kLineDirChars),
                        text(60, &Class::mDestinationAddr, kAll, kLineDirChars),
                        limitedText(68, &Class::mDeviceName, QbeLimits::kDeviceName), word(76, &Class::mCallID),
                        word(80, &Class::mMonitorMode), word(84, &Class::mTone)));
};
struct QbeMsg_CallMonitorUpdateRequest {
    using Class = CCtiApiCallMonitorUpdateRequest;
    static constexpr uint32_t kPdu = 273, kFixedPart = 60;
    static constexpr auto fields =
        QbeWire::join(lineCall<Class>(), QbeWire::list(word(52, &Class::mMonitorMode), word(56, &Class::mTone)));
};
// Older clients record silently.
constexpr uint32_t kSilentRecording = 1;
struct QbeMsg_CallStartRecordingRequest {
    using Class = CCtiApiCallStartRecordingRequest;
    static constexpr uint32_t kPdu = 233, kFixedPart = 60;
    static constexpr auto fields = QbeWire::join(
        lineCall<Class>(), QbeWire::list(word(52, &Class::mTone), word(56, &Class::mInvocationType, since(QbeVersion::kE_0))));
};
struct QbeMsg_CallStopRecordingRequest {
    using Class = CCtiApiCallStopRecordingRequest;
    static constexpr uint32_t kPdu = 235, kFixedPart = 56;
    static constexpr auto fields =
        QbeWire::join(lineCall<Class>(), QbeWire::list(word(52, &Class::mInvocationType, since(QbeVersion::kE_0))));
};
template <class C>
uint32_t defaultInvocation(const QbeFrameView&, uint32_t version, C& r)
{
    if (version < QbeVersion::kE_0) r.mInvocationType = kSilentRecording;
    return QbeResult::kOk;
}
struct QbeMsg_CallStartSendMediaToBIBRequest {
    using Class = CCtiApiCallStartSendMediaToBIBRequest;
    static constexpr uint32_t kPdu = 267, kFixedPart = 68;
    static constexpr auto fields =
        QbeWire::join(lineCall<Class>(), QbeWire::list(text(52, &Class::mCgpnToIVR), text(60, &Class::mIvrDN)));
};

}  // namespace

namespace QbeLineCallRequests {

const std::vector<QbeParseEntry>& parsers()
{
    static const std::vector<QbeParseEntry> all = {
        QbeCodec::parser<HeadOnly<CCtiApiLineCallCloseRequest, 58>>(),
        QbeCodec::parser<HeadOnly<CCtiApiLineCallDisconnectRequest, 66>>(),
        QbeCodec::parser<HeadOnly<CCtiApiLineCallGetInfoRequest, 72>>(),
        QbeCodec::parser<HeadOnly<CCtiApiLineCallUnHoldRequest, 78>>(),
        QbeCodec::parser<QbeMsg_LineCallTalkbackRequest>(),
        QbeCodec::parser<MediaRequest<CCtiApiLineCallAcceptRequest, 50>>(),
        QbeCodec::parser<MediaRequest<CCtiApiLineCallAnswerRequest, 52>>(),
        QbeCodec::parser<ConsultRequest<CCtiApiLineCallCompleteConferenceRequest, 60>>(),
        QbeCodec::parser<ConsultRequest<CCtiApiLineCallCompleteTransferRequest, 62>>(),
        QbeCodec::parser<ConsultRequest<CCtiApiLineCallDirectTransferRequest, 172>>(),
        QbeCodec::parser<QbeMsg_LineCallDialRequest>(),
        QbeRequestSteps::parser<QbeMsg_LineCallPlayToneRequest, &defaultDirection>(),
        QbeCodec::parser<QbeMsg_LineCallHoldRequest>(),
        QbeCodec::parser<QbeMsg_LineCallSetupTransferRequest>(),
        QbeCodec::parser<QbeMsg_LineCallParkRequest>(),
        QbeCodec::parser<QbeMsg_LineCallConferenceDropPartyRequest>(),
        QbeCodec::parser<QbeMsg_LineCallPickupRequest>(),
        QbeRequestSteps::parser<QbeMsg_LineCallPlayDTMFRequest, &readDigits>(),
        QbeCodec::parser<QbeMsg_LineCallSetupConferenceRequest>(),
        QbeRequestSteps::parser<QbeMsg_LineCallRedirectRequest, &redirectDefaults>(),
        QbeRequestSteps::parser<QbeMsg_LineCallJoinRequest, &readConsultCalls>(),
        QbeCodec::parser<QbeMsg_LineCallStartMonitoringRequest>(),
        QbeCodec::parser<QbeMsg_CallMonitorUpdateRequest>(),
        QbeRequestSteps::parser<QbeMsg_CallStartRecordingRequest, &defaultInvocation<CCtiApiCallStartRecordingRequest>>(),
        QbeRequestSteps::parser<QbeMsg_CallStopRecordingRequest, &defaultInvocation<CCtiApiCallStopRecordingRequest>>(),
        QbeCodec::parser<QbeMsg_CallStartSendMediaToBIBRequest>(),
        QbeCodec::parser<HeadOnly<CCtiApiCallStopSendMediaToBIBRequest, 269>>(),
        QbeCodec::parser<QbeMsg_CallStopAnnouncementRequest>(),
    };
    return all;
}

}  // namespace QbeLineCallRequests
