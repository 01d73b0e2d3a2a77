// Line-call requests: a call on an opened line named by the line and call
// handles, then the request's own fields from 52.

#include "qbe/QbeRequestSteps.h"

namespace {

using namespace QbeWire;
using QbeRequestHead::lineCall;

template <class C, uint32_t Pdu>
using HeadOnly = QbeRequestHead::HeadOnly<C, Pdu, QbeRequestHead::Head::LineCall>;

// Accept and answer name the device that terminates the media.
template <class C, uint32_t Pdu>
struct MediaRequest {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 64;
    static constexpr auto fields =
        std::tuple_cat(lineCall<C>(), std::make_tuple(limitedText(52, &Class::mMediaDeviceName, QbeLimits::kDeviceName),
                                                      inlined<QbeElem_MediaResourceId>(60, &Class::mMediaResourceId)));
};

// A second call handle at 52.
template <class C, uint32_t Pdu>
struct ConsultRequest {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 60;
    static constexpr auto fields = std::tuple_cat(lineCall<C>(), std::make_tuple(handle(52, &Class::mConsultCallHandle)));
};

struct QbeMsg_LineCallDialRequest {
    using Class = CCtiApiLineCallDialRequest;
    static constexpr uint32_t kPdu = 64, kFixedPart = 60;
    static constexpr auto fields = std::tuple_cat(lineCall<Class>(), std::make_tuple(text(52, &Class::mDestinationAddr)));
};

// The direction exists for clients above 0xB0000; before, tones go to the
// remote side.
constexpr uint32_t kToneDirectionFrom = QbeVersion::kB_0 + 1;
constexpr uint32_t kRemoteOnly = 1;
struct QbeMsg_LineCallPlayToneRequest {
    using Class = CCtiApiLineCallPlayToneRequest;
    static constexpr uint32_t kPdu = 70, kFixedPart = 60;
    static constexpr auto fields = std::tuple_cat(
        lineCall<Class>(),
        std::make_tuple(word(52, &Class::mTone), word(56, &Class::mToneDirection, since(kToneDirectionFrom))));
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
    static constexpr auto fields = std::tuple_cat(
        lineCall<Class>(), std::make_tuple(TextField<Class, CCtiApiContentID>{52, &Class::mContentId, since(QbeVersion::kF_0),
                                                                             0xFFFFFFFFu, kContentId, EmptyText::Nul}));
};

// Set-up of a consult call; the transfer adds the no-media flag.
template <class C>
constexpr auto consultSetup()
{
    return std::tuple_cat(lineCall<C>(), std::make_tuple(handle(52, &C::mGlobalCallHandle), text(60, &C::mCallingAddr),
                                                         text(68, &C::mDestinationAddr), bytes(76, &C::mUserData)));
}
struct QbeMsg_LineCallSetupTransferRequest {
    using Class = CCtiApiLineCallSetupTransferRequest;
    static constexpr uint32_t kPdu = 82, kFixedPart = 88;
    static constexpr auto fields =
        std::tuple_cat(consultSetup<Class>(), std::make_tuple(flag(84, &Class::mbConsultWithoutMedia)));
};

struct QbeMsg_LineCallParkRequest {
    using Class = CCtiApiLineCallParkRequest;
    static constexpr uint32_t kPdu = 141, kFixedPart = 64;
    static constexpr auto fields =
        std::tuple_cat(lineCall<Class>(), std::make_tuple(word(52, &Class::mParkType), text(56, &Class::mParkDN)));
};

struct QbeMsg_LineCallConferenceDropPartyRequest {
    using Class = CCtiApiLineCallConferenceDropPartyRequest;
    static constexpr uint32_t kPdu = 252, kFixedPart = 60;
    static constexpr auto fields = std::tuple_cat(lineCall<Class>(), std::make_tuple(handle(52, &Class::mPartyToDropCH)));
};

// A line request: the line that picks the call up, no call handle.
struct QbeMsg_LineCallPickupRequest {
    using Class = CCtiApiLineCallPickupRequest;
    static constexpr uint32_t kPdu = 257, kFixedPart = 56;
    static constexpr auto fields = std::tuple_cat(QbeRequestHead::line<Class>(),
                                                  std::make_tuple(word(44, &Class::mPickupType), text(48, &Class::mPickupGroupDN)));
};

// The digits are an array of words, the low byte of each the digit; the
// count is cut to what the request holds, and the words it names must lie
// in the variable part.
constexpr uint32_t kDigits = 52, kDigitWord = 4;
struct QbeMsg_LineCallPlayDTMFRequest {
    using Class = CCtiApiLineCallPlayDTMFRequest;
    static constexpr uint32_t kPdu = 68, kFixedPart = 72;
    static constexpr auto fields = std::tuple_cat(lineCall<Class>(), std::make_tuple(word(68, &Class::mPlayRate)));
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
    return QbeResult::kOk;
}

}  // namespace

namespace QbeLineCallRequests {

const std::vector<QbeParseEntry>& parsers()
{
    static const std::vector<QbeParseEntry> all = {
        QbeCodec::parser<HeadOnly<CCtiApiLineCallCloseRequest, 58>>(),
        QbeCodec::parser<HeadOnly<CCtiApiLineCallDisconnectRequest, 66>>(),
        QbeCodec::parser<HeadOnly<CCtiApiLineCallGetInfoRequest, 72>>(),
        QbeCodec::parser<HeadOnly<CCtiApiLineCallUnHoldRequest, 78>>(),
        QbeCodec::parser<HeadOnly<CCtiApiLineCallTalkbackRequest, 228>>(),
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
    };
    return all;
}

}  // namespace QbeLineCallRequests
