// Line and line-call responses: the answers to the open, filter, close and
// information requests of a line, the line-information enumeration, the
// calls a line makes and its features, and every request on a call.
// Handles a response class holds are sent only where its layout has them.

#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_Line.h"
#include "qbe/QbeBatch.h"
#include "qbe/QbeCodec.h"
#include "qbe/QbeElements.h"

namespace {

using namespace QbeWire;
using QbeShape::ResultResponse;

// Request id, result and the line handle at 40.
template <class C, uint32_t Pdu>
struct LineHandleResponse {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 48;
    static constexpr auto fields = QbeWire::list(word(32, &Class::mApiRequestID), handle(40, &Class::mApiLineHandle));
};
// The line handle and one word at 48.
template <class C, uint32_t Pdu, auto Word>
struct LineWordResponse {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 52;
    static constexpr auto fields =
        QbeWire::list(word(32, &Class::mApiRequestID), handle(40, &Class::mApiLineHandle), word(48, Word));
};
// The line handle and a second handle at 48.
template <class C, uint32_t Pdu, auto Second>
struct LineAndHandleResponse {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 56;
    static constexpr auto fields =
        QbeWire::list(word(32, &Class::mApiRequestID), handle(40, &Class::mApiLineHandle), handle(48, Second));
};
template <class C, uint32_t Pdu>
using LineCallResponse = LineAndHandleResponse<C, Pdu, &C::mCallHandle>;

// Items: device name, number, the calls, the first forward entry with its
// destination, the partition.
struct QbeMsg_LineGetInfoResponse {
    using Class = CCtiApiLineGetInfoResponse;
    static constexpr uint32_t kPdu = 46, kFixedPart = 164;
    static constexpr auto fields = QbeWire::list(
        word(32, &Class::mApiRequestID), handle(40, &Class::mLineHandle), text(48, &Class::mDeviceName),
        text(56, &Class::mLineDir), word(64, &Class::mNumActiveCalls), word(68, &Class::mMaxActiveCalls),
        word(72, &Class::mNumCallsOnHold), word(76, &Class::mMaxCallsOnHold), word(80, &Class::mNumHoldPending),
        word(84, &Class::mMaxHoldPending), array<QbeElem_CallHandle>(88, &Class::mNumCalls, &Class::mCallHandles),
        flag(104, &Class::mbCanTransfer), flag(108, &Class::mbCanBlindTransfer), flag(112, &Class::mbCanHold),
        flag(116, &Class::mbCanPark), flag(120, &Class::mbCanConference), flag(124, &Class::mbCanCompleteCall),
        flag(128, &Class::mbCanForward), word(132, &Class::mMessageWaitingLampMode),
        firstOf<QbeElem_ForwardInfo>(136, &Class::mCallForwardInfo, ArraySize::ElementsOnly),
        text(152, &Class::mPartition), word(160, &Class::mNumParkedCalls));
};

struct QbeMsg_GetLineInfoFetchResponse {
    using Class = CCtiApiGetLineInfoFetchResponse;
    static constexpr uint32_t kPdu = 99, kFixedPart = 60;
    static constexpr auto fields = QbeWire::list(
        word(32, &Class::mApiRequestID), array<QbeElem_LineInfo>(40, &Class::mLineCount, &Class::pApiLineInfo),
        flag(56, &Class::mbMore));
};

struct QbeMsg_LineCallParkResponse {
    using Class = CCtiApiLineCallParkResponse;
    static constexpr uint32_t kPdu = 142, kFixedPart = 56;
    static constexpr auto fields =
        QbeWire::list(word(32, &Class::mApiRequestID), text(40, &Class::mParkDN), text(48, &Class::mParkPartition));
};

template <class C, uint32_t Pdu>
struct ConsultResponse {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 64;
    static constexpr auto fields =
        QbeWire::list(word(32, &Class::mApiRequestID), handle(40, &Class::mConsultCallHandle),
                        text(48, &Class::mConsultLineDir), text(56, &Class::mConsultPartition));
};

// ---- call information: four parties whose number, name, unmodified number,
// wide name and number element each lie in their own run of items.

constexpr uint32_t kCallInfoFixedPart = 348;
using Dn = CCtiApiPartyDnInfo;
using Name = CCtiApiPartyDisplayNameInfo;
template <auto... F>
using InCallInfo = Within<kCallInfoFixedPart, F...>;

// One party's offsets in the fixed part.
struct CallInfoParty {
    uint32_t number, name, unmodified, numberPi, namePi, wide, locale, element;
};
constexpr CallInfoParty kCalling{72, 80, 148, 180, 184, 212, 276, 292};
constexpr CallInfoParty kCalled{88, 96, 156, 188, 192, 228, 280, 304};
constexpr CallInfoParty kOriginalCalled{56, 64, 164, 196, 200, 244, 284, 316};
constexpr CallInfoParty kLastRedirecting{124, 132, 172, 204, 208, 260, 288, 328};

template <CallInfoParty P, auto DnMember, auto NameMember>
constexpr auto numberAndName()
{
    return QbeWire::list(inlined<InCallInfo<text(P.number, &Dn::dn), flag(P.numberPi, &Dn::pi)>>(0, DnMember),
                           inlined<InCallInfo<text(P.name, &Name::displayName), flag(P.namePi, &Name::pi),
                                              word(P.locale, &Name::userLocale)>>(0, NameMember));
}
template <CallInfoParty P, auto DnMember>
constexpr auto unmodified()
{
    return QbeWire::list(inlined<InCallInfo<text(P.unmodified, &Dn::unmodifiedDn)>>(0, DnMember));
}
template <CallInfoParty P, auto NameMember>
constexpr auto wideName()
{
    return QbeWire::list(inlined<InCallInfo<wide(P.wide, &Name::unicodeDisplayName)>>(0, NameMember));
}

struct QbeMsg_LineCallGetInfoResponse {
    using Class = CCtiApiLineCallGetInfoResponse;
    static constexpr uint32_t kPdu = 73, kFixedPart = kCallInfoFixedPart;
    static constexpr auto fields = QbeWire::join(
        QbeWire::list(word(32, &Class::mApiRequestID), text(40, &Class::mDeviceName), text(48, &Class::mLineDir),
                        word(104, &Class::mCallReason), word(108, &Class::mCallOrigin), word(112, &Class::mTone),
                        flag(140, &Class::mbRemoteInUse), flag(144, &Class::mbPrivacy)),
        numberAndName<kCalling, &Class::mCallingPartyInfo, &Class::mCallingPartyName>(),
        numberAndName<kCalled, &Class::mCalledPartyInfo, &Class::mCalledPartyName>(),
        numberAndName<kOriginalCalled, &Class::mOriginalCalledPartyInfo, &Class::mOriginalCalledPartyName>(),
        numberAndName<kLastRedirecting, &Class::mLastRedirectingPartyInfo, &Class::mLastRedirectingPartyName>(),
        unmodified<kCalling, &Class::mCallingPartyInfo>(), unmodified<kCalled, &Class::mCalledPartyInfo>(),
        unmodified<kOriginalCalled, &Class::mOriginalCalledPartyInfo>(),
        unmodified<kLastRedirecting, &Class::mLastRedirectingPartyInfo>(),
        QbeWire::list(bytes(116, &Class::mUserData)),
        wideName<kCalling, &Class::mCallingPartyName>(), wideName<kCalled, &Class::mCalledPartyName>(),
        wideName<kOriginalCalled, &Class::mOriginalCalledPartyName>(),
        wideName<kLastRedirecting, &Class::mLastRedirectingPartyName>(),
        QbeWire::list(element<QbeElem_PartyDNInfo>(kCalling.element, &Class::mCallingPartyInfo),
                        element<QbeElem_PartyDNInfo>(kCalled.element, &Class::mCalledPartyInfo),
                        element<QbeElem_PartyDNInfo>(kOriginalCalled.element, &Class::mOriginalCalledPartyInfo),
                        element<QbeElem_PartyDNInfo>(kLastRedirecting.element, &Class::mLastRedirectingPartyInfo),
                        text(340, &Class::mGlobalizedCallingPartyNumber)));
};

}  // namespace

namespace QbeBatch {

uint32_t linesThatFit(const CCtiApiLineInfo* lines, uint32_t count, uint32_t version)
{
    const uint32_t size = QbeElem_LineInfo::fixedSize(version);
    uint64_t room = Qbe::kOutputBufferSize - QbeMsg_GetLineInfoFetchResponse::kFixedPart, need = 0;
    uint32_t n = 0;
    for (; n < count; ++n) {
        QbeFrameWriter m = QbeFrameWriter::measuring();
        QbeWire::BuildContext c{m, version};
        QbeWire::buildFields(c, 0, size, QbeElem_LineInfo::fields, lines[n]);
        if (need + size + m.position() > room) break;
        need += size + m.position();
    }
    return n;
}

}  // namespace QbeBatch

namespace QbeLineResponses {

const std::vector<QbeBuildEntry>& builders()
{
    using AutoAccept = CCtiApiLineChangeAutoAcceptCallStatusResponse;
    using Pickup = CCtiApiLineCallPickupResponse;
    static const std::vector<QbeBuildEntry> all = {
        // Open, filter, close and information of a line; the enumeration.
        QbeCodec::builder<LineWordResponse<CCtiApiLineOpenResponse, 38, &CCtiApiLineOpenResponse::mAutoAcceptStatus>>(),
        QbeCodec::builder<LineHandleResponse<CCtiApiLineChangeEventFilterResponse, 40>>(),
        QbeCodec::builder<LineHandleResponse<CCtiApiLineCloseResponse, 42>>(),
        QbeCodec::builder<QbeMsg_LineGetInfoResponse>(),
        QbeCodec::builder<QbeMsg_GetLineInfoFetchResponse>(),
        QbeCodec::builder<ResultResponse<CCtiApiGetLineInfoCloseResponse, 101>>(),
        // Calls from the line and its features.
        QbeCodec::builder<LineCallResponse<CCtiApiLineInitiateCallResponse, 44>>(),
        QbeCodec::builder<LineHandleResponse<CCtiApiLineSetMessageWaitingResponse, 103>>(),
        QbeCodec::builder<LineHandleResponse<CCtiApiLineSetForwardResponse, 122>>(),
        QbeCodec::builder<LineHandleResponse<CCtiApiLineRingerResponse, 138>>(),
        QbeCodec::builder<LineCallResponse<CCtiApiLineUnParkCallResponse, 144>>(),
        QbeCodec::builder<LineWordResponse<AutoAccept, 202, &AutoAccept::mAutoAcceptCallStatus>>(),
        QbeCodec::builder<LineHandleResponse<CCtiApiLineChangeIntercomSpeeddialResponse, 225>>(),
        QbeCodec::builder<LineCallResponse<CCtiApiLineCreatePersistentConnectionResponse, 298>>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineDisconnectPersistentConnectionResponse, 300>>(),
        QbeCodec::builder<LineCallResponse<CCtiApiLinePlayAnnouncementResponse, 304>>(),
        // Call handling and call information.
        QbeCodec::builder<ResultResponse<CCtiApiLineCallAcceptResponse, 51>>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineCallAnswerResponse, 53>>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineCallCloseResponse, 59>>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineCallDialResponse, 65>>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineCallDisconnectResponse, 67>>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineCallPlayDTMFResponse, 69>>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineCallPlayToneResponse, 71>>(),
        QbeCodec::builder<QbeMsg_LineCallGetInfoResponse>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineCallHoldResponse, 75>>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineCallUnHoldResponse, 79>>(),
        QbeCodec::builder<QbeMsg_LineCallParkResponse>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineCallTalkbackResponse, 229>>(),
        QbeCodec::builder<LineAndHandleResponse<Pickup, 258, &Pickup::mGlobalCallHandle>>(),
        // Redirect, transfer, conference and join.
        QbeCodec::builder<ResultResponse<CCtiApiLineCallRedirectResponse, 77>>(),
        QbeCodec::builder<ConsultResponse<CCtiApiLineCallSetupTransferResponse, 83>>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineCallCompleteTransferResponse, 63>>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineCallDirectTransferResponse, 173>>(),
        QbeCodec::builder<ConsultResponse<CCtiApiLineCallSetupConferenceResponse, 81>>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineCallCompleteConferenceResponse, 61>>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineCallJoinResponse, 175>>(),
        QbeCodec::builder<ResultResponse<CCtiApiLineCallConferenceDropPartyResponse, 253>>(),
        // Monitoring, recording, media to the built-in bridge, announcements.
        QbeCodec::builder<LineCallResponse<CCtiApiLineCallStartMonitoringResponse, 232>>(),
        QbeCodec::builder<ResultResponse<CCtiApiCallMonitorUpdateResponse, 274>>(),
        QbeCodec::builder<ResultResponse<CCtiApiCallStartRecordingResponse, 234>>(),
        QbeCodec::builder<ResultResponse<CCtiApiCallStopRecordingResponse, 236>>(),
        QbeCodec::builder<ResultResponse<CCtiApiCallStartSendMediaToBIBResponse, 268>>(),
        QbeCodec::builder<ResultResponse<CCtiApiCallStopSendMediaToBIBResponse, 270>>(),
        QbeCodec::builder<ResultResponse<CCtiApiCallStopAnnouncementResponse, 306>>(),
    };
    return all;
}

}  // namespace QbeLineResponses
