// Call-state and party events: the state of a call in its full and compact
// forms, and the changes of its parties, global call handle, privacy and
// select status. Every client gets the same bytes; which call-state form a
// client receives is the session's choice.

#include "CtiInterface/CtiInterface_Line.h"
#include "qbe/QbeCodec.h"
#include "qbe/QbeParties.h"

namespace {

using namespace QbeWire;
using namespace QbeParties;

struct QbeMsg_LineCallStateChangedEvent {
    using Class = CCtiApiLineCallStateChangedEvent;
    static constexpr uint32_t kPdu = 85, kFixedPart = 464;
    static constexpr uint32_t F = kFixedPart;
    static constexpr auto lineFields = QbeWire::list(handle(32, &Class::mApiLineHandle));
    static constexpr auto fields = QbeWire::join(
        lineFields,
        QbeWire::list(handle(40, &Class::mApiCallHandle),
                        word(48, &Class::mCallState), word(52, &Class::mStateChangeCause),
                        flag(56, &Class::mbFarEndpointSpecified), word(60, &Class::mFarEndpointDorvaneId),
                        word(64, &Class::mEndpointType), word(76, &Class::mCallReason),
                        mediaResource<F, 160>(&Class::mMediaResourceId), flag(164, &Class::mbRemoteInUse),
                        flag(168, &Class::mbPrivacy), word(172, &Class::mCallSelectStatus),
                        word(380, &Class::mCallingPartyIpAddr), word(384, &Class::mOverallCallSecurityStatus),
                        word(404, &Class::mIpAddrMode), flag(408, &Class::mbIsConsultSetupByRollover),
                        word(412, &Class::mHuntCallClearedAtMember, kAll, &huntClearedAtMember),
                        word(448, &Class::mCgpnPath, kAll, &patternUsage),
                        word(452, &Class::mCdpnPath, kAll, &patternUsage)),
        spread<NumberPi, F, 208, 8>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                    &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        spread<NamePi, F, 212, 8>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                  &Class::mOriginalCalledPartyName, &Class::mLastRedirectingDisplayName),
        spread<Locale, F, 304, 4>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                  &Class::mOriginalCalledPartyName, &Class::mLastRedirectingDisplayName),
        // Items: the redirection digits (no bytes when empty), then in the
        // order of the references.
        QbeWire::list(optionalText(68, &Class::mRedirectionDestinationCdpn)),
        numberAndName<F, 80>(&Class::mCallingPartyInfo, &Class::mCallingPartyName),
        numberAndName<F, 96>(&Class::mCalledPartyInfo, &Class::mCalledPartyName),
        numberAndName<F, 112>(&Class::mOriginalCalledPartyInfo, &Class::mOriginalCalledPartyName),
        numberAndName<F, 128>(&Class::mLastRedirectingPartyInfo, &Class::mLastRedirectingDisplayName),
        QbeWire::list(text(144, &Class::mCallingPartyDeviceName), text(152, &Class::mMediaDeviceName)),
        spread<Unmodified, F, 176, 8>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                      &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        spread<WideName, F, 240, 16>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                     &Class::mOriginalCalledPartyName, &Class::mLastRedirectingDisplayName),
        spread<PartyDn, F, 320, 12>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                    &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo,
                                    &Class::mRedirectionDestinationPartyInfo),
        QbeWire::list(text(388, &Class::mGlobalizedCallingPartyNumber), bytes(396, &Class::mCallingPartyIpAddrV6),
                        huntMember<F, 416>(&Class::mCgpnHuntMemberInfo), huntMember<F, 432>(&Class::mCdpnHuntMemberInfo),
                        text(456, &Class::mCalledPartyDeviceName)));
};

// The destination's number element in its compact form: the URL element
// with its texts, the partition and the voice-mail box.
struct QbeMsg_LineCallStateChangedEvent_V2 {
    using Class = CCtiApiLineCallStateChangedEvent_V2;
    static constexpr uint32_t kPdu = 281, kFixedPart = 128;
    static constexpr uint32_t F = kFixedPart;
    static constexpr auto lineFields = QbeWire::list(handle(32, &Class::mApiLineHandle));
    static constexpr auto fields = QbeWire::join(
        lineFields,
        QbeWire::list(
            handle(40, &Class::mApiCallHandle), word(48, &Class::mCallState), word(52, &Class::mStateChangeCause),
            word(76, &Class::mCallReason), flag(80, &Class::mbRemoteInUse),
            word(84, &Class::mOverallCallSecurityStatus), flag(88, &Class::mbIsConsultSetupByRollover),
            word(92, &Class::mHuntCallClearedAtMember, kAll, &huntClearedAtMember),
            one<Unmodified, F, 56>(&Class::mRedirectionDestinationPartyInfo),
            element<QbeElem_PartyDNInfoV2>(64, &Class::mRedirectionDestinationPartyInfo),
            huntMember<F, 96>(&Class::mCgpnHuntMemberInfo), huntMember<F, 112>(&Class::mCdpnHuntMemberInfo)));
};

struct QbeMsg_LineCallPartyInfoChangedEvent {
    using Class = CCtiApiLineCallPartyInfoChangedEvent;
    static constexpr uint32_t kPdu = 108, kFixedPart = 460;
    static constexpr uint32_t F = kFixedPart;
    static constexpr auto fields = QbeWire::join(
        QbeWire::list(handle(32, &Class::mApiLineHandle), handle(40, &Class::mApiCallHandle),
                        flag(48, &Class::mbCallingPartyChanged), flag(68, &Class::mbCalledPartyChanged),
                        word(120, &Class::mFarEndpointType), word(124, &Class::mReason), flag(128, &Class::mbRemoteInUse),
                        flag(132, &Class::mbPrivacy), word(384, &Class::mCgpnPath, kAll, &patternUsage),
                        word(388, &Class::mCdpnPath, kAll, &patternUsage), word(408, &Class::mCallAttributeType),
                        word(412, &Class::mCallingPartyMultiMediaBitMask),
                        word(416, &Class::mCalledPartyMultiMediaBitMask)),
        spread<NumberPi, F, 168, 8>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                    &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        spread<NamePi, F, 172, 8>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                  &Class::mOriginalCalledPartyName, &Class::mLastRedirectingPartyName),
        spread<Locale, F, 264, 4>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                  &Class::mOriginalCalledPartyName, &Class::mLastRedirectingPartyName),
        numberAndName<F, 52>(&Class::mCallingPartyInfo, &Class::mCallingPartyName),
        numberAndName<F, 72>(&Class::mCalledPartyInfo, &Class::mCalledPartyName),
        numberAndName<F, 88>(&Class::mOriginalCalledPartyInfo, &Class::mOriginalCalledPartyName),
        numberAndName<F, 104>(&Class::mLastRedirectingPartyInfo, &Class::mLastRedirectingPartyName),
        spread<Unmodified, F, 136, 8>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                      &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        spread<WideName, F, 200, 16>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                     &Class::mOriginalCalledPartyName, &Class::mLastRedirectingPartyName),
        spread<PartyDn, F, 280, 12>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                    &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        QbeWire::list(lineId<F, 328>(&Class::mLineId), text(344, &Class::mGlobalizedCallingPartyNumber),
                        huntMember<F, 352>(&Class::mCgpnHuntMemberInfo), huntMember<F, 368>(&Class::mCdpnHuntMemberInfo),
                        text(392, &Class::mCallingPartyDeviceName), text(400, &Class::mCalledPartyDeviceName),
                        element<QbeElem_DeviceCallMultiMediaCapInfo>(420, &Class::mCallingPartyMultiMediaCap),
                        element<QbeElem_DeviceCallMultiMediaCapInfo>(432, &Class::mCalledPartyMultiMediaCap),
                        sessionId<F, 444>(&Class::mApiSessionId)));
};

struct QbeMsg_LineCallGlobalCallHandleChangedEvent {
    using Class = CCtiApiLineCallGlobalCallHandleChangedEvent;
    static constexpr uint32_t kPdu = 88, kFixedPart = 340;
    static constexpr uint32_t F = kFixedPart;
    static constexpr auto fields = QbeWire::join(
        QbeWire::list(handle(32, &Class::mApiLineHandle), handle(40, &Class::mApiCallHandle),
                        handle(48, &Class::mNewGlobalCallHandle), word(56, &Class::mReason),
                        flag(124, &Class::mbRemoteInUse), flag(128, &Class::mbPrivacy)),
        spread<NumberPi, F, 164, 8>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                    &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        spread<NamePi, F, 168, 8>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                  &Class::mOriginalCalledPartyName, &Class::mLastRedirectingPartyName),
        spread<Locale, F, 260, 4>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                  &Class::mOriginalCalledPartyName, &Class::mLastRedirectingPartyName),
        numberAndName<F, 60>(&Class::mCallingPartyInfo, &Class::mCallingPartyName),
        numberAndName<F, 76>(&Class::mCalledPartyInfo, &Class::mCalledPartyName),
        numberAndName<F, 92>(&Class::mOriginalCalledPartyInfo, &Class::mOriginalCalledPartyName),
        numberAndName<F, 108>(&Class::mLastRedirectingPartyInfo, &Class::mLastRedirectingPartyName),
        spread<Unmodified, F, 132, 8>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                      &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        spread<WideName, F, 196, 16>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                     &Class::mOriginalCalledPartyName, &Class::mLastRedirectingPartyName),
        spread<PartyDn, F, 276, 12>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                    &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        QbeWire::list(text(324, &Class::mGlobalizedCallingPartyNumber), text(332, &Class::mUniqueProtocolCallRef)));
};

// The privacy and select events share one layout; the select status at 92
// moves everything after it by Shift.
template <class C, uint32_t Pdu, uint32_t Shift>
struct CallPrivacyLayout {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 196 + Shift;
    static constexpr uint32_t F = kFixedPart, S = Shift;
    static constexpr auto fields = QbeWire::join(
        QbeWire::list(handle(32, &Class::mApiLineHandle), handle(40, &Class::mApiCallHandle),
                        word(80, &Class::mReason), flag(84, &Class::mbPrivacy), flag(88, &Class::mbRemoteInUse)),
        spread<NumberPi, F, 108 + S, 8>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo),
        spread<NamePi, F, 112 + S, 8>(&Class::mCallingPartyName, &Class::mCalledPartyName),
        spread<Locale, F, 156 + S, 4>(&Class::mCallingPartyName, &Class::mCalledPartyName),
        numberAndName<F, 48>(&Class::mCallingPartyInfo, &Class::mCallingPartyName),
        numberAndName<F, 64>(&Class::mCalledPartyInfo, &Class::mCalledPartyName),
        spread<Unmodified, F, 92 + S, 8>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo),
        spread<WideName, F, 124 + S, 16>(&Class::mCallingPartyName, &Class::mCalledPartyName),
        spread<PartyDn, F, 164 + S, 12>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo),
        QbeWire::list(text(188 + S, &Class::mGlobalizedCallingPartyNumber)));
};
using QbeMsg_LineCallPrivacyChangedEvent = CallPrivacyLayout<CCtiApiLineCallPrivacyChangedEvent, 178, 0>;
struct QbeMsg_LineCallSelectChangedEvent : CallPrivacyLayout<CCtiApiLineCallSelectChangedEvent, 200, 4> {
    static constexpr auto fields = QbeWire::join(CallPrivacyLayout::fields,
                                                  QbeWire::list(word(92, &Class::mCallSelectStatus)));
};

}  // namespace

namespace QbeCallStateEvents {

const std::vector<QbeBuildEntry>& builders()
{
    static const std::vector<QbeBuildEntry> all = {
        QbeCodec::builder<QbeMsg_LineCallStateChangedEvent>(),
        QbeCodec::builder<QbeMsg_LineCallStateChangedEvent_V2>(),
        QbeCodec::builder<QbeMsg_LineCallPartyInfoChangedEvent>(),
        QbeCodec::builder<QbeMsg_LineCallGlobalCallHandleChangedEvent>(),
        QbeCodec::builder<QbeMsg_LineCallPrivacyChangedEvent>(),
        QbeCodec::builder<QbeMsg_LineCallSelectChangedEvent>(),
    };
    return all;
}

}  // namespace QbeCallStateEvents
