// The two events that describe a whole call on a line: a new call, and a
// call that was there before the client listened, with its conference view.

#include <string_view>

#include "CtiInterface/CtiInterface_Line.h"
#include "qbe/QbeCodec.h"
#include "qbe/QbeParties.h"

namespace {

using namespace QbeWire;
using namespace QbeParties;

struct QbeMsg_LineNewCallEvent {
    using Class = CCtiApiLineNewCallEvent;
    static constexpr uint32_t kPdu = 48, kFixedPart = 528;
    static constexpr uint32_t F = kFixedPart;
    static constexpr auto lineFields = QbeWire::list(
        handle(32, &Class::mApiLineHandle), flag(40, &Class::mbLineHandleSpecified, kAll, BoolForm::OneZero));
    static constexpr auto fields = QbeWire::join(
        lineFields,
        QbeWire::list(
            handle(52, &Class::mCallHandle), handle(60, &Class::mNewGlobalCallHandle), word(92, &Class::mState),
            word(96, &Class::mOrigin), flag(108, &Class::mbFarEndpointSpecified, kAll, BoolForm::OneZero),
            word(112, &Class::mFarEndpointDorvaneId), word(116, &Class::mEndpointType), word(120, &Class::mReason),
            flag(172, &Class::mbRemoteInUse), handle(176, &Class::mHeldCallHandle), flag(184, &Class::mbPrivacy),
            mediaResource<F, 196>(&Class::mMediaResourceID), word(392, &Class::mCallAttributeType),
            word(396, &Class::mCallingPartyIpAddr), flag(416, &Class::bCallPresentable),
            word(420, &Class::mFeaturePriority), word(440, &Class::mIpAddrMode),
            flag(444, &Class::mbIsCallRelatedAcrossLines), word(472, &Class::mCgpnPath, kAll, &patternUsage),
            word(476, &Class::mCdpnPath, kAll, &patternUsage), word(480, &Class::mCallingPartyMultiMediaBitMask),
            word(484, &Class::mCalledPartyMultiMediaBitMask)),
        spread<NumberPi, F, 232, 8>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                    &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        spread<NamePi, F, 236, 8>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                  &Class::mOriginalCalledPartyName, &Class::mLastRedirectingPartyName),
        spread<Locale, F, 328, 4>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                  &Class::mOriginalCalledPartyName, &Class::mLastRedirectingPartyName),
        // Items in the order of their references.
        QbeWire::list(text(44, &Class::mDeviceName)),
        spread<Number, F, 68, 8>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo, &Class::mOriginalCalledPartyInfo),
        QbeWire::list(bytes(100, &Class::mUserData)),
        spread<DisplayName, F, 124, 8>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                       &Class::mOriginalCalledPartyName),
        numberAndName<F, 148>(&Class::mLastRedirectingPartyInfo, &Class::mLastRedirectingPartyName),
        QbeWire::list(text(164, &Class::mCallingPartyDeviceName), text(188, &Class::mMediaDeviceName)),
        spread<Unmodified, F, 200, 8>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                      &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        spread<WideName, F, 264, 16>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                     &Class::mOriginalCalledPartyName, &Class::mLastRedirectingPartyName),
        spread<PartyDn, F, 344, 12>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                    &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        QbeWire::list(lineId<F, 400>(&Class::mLineId), text(424, &Class::mGlobalizedCallingPartyNumber),
                        bytes(432, &Class::mCallingPartyIpAddrV6), text(448, &Class::mUniqueProtocolCallRef),
                        huntMember<F, 456>(&Class::mCgpnHuntMemberInfo),
                        element<QbeElem_DeviceCallMultiMediaCapInfo>(488, &Class::mCallingPartyMultiMediaCap),
                        element<QbeElem_DeviceCallMultiMediaCapInfo>(500, &Class::mCalledPartyMultiMediaCap),
                        sessionId<F, 512>(&Class::mApiSessionId)));
};

// A party whose display name is exactly "Conference" stands for the
// conference itself: its numbers go out empty, its name as it is.
bool isConference(const CCtiApiPartyDisplayNameInfo& name)
{
    return std::string_view(name.displayName.c_str(), name.displayName.length()) == "Conference";
}

struct ExistingCall {
    using Class = CCtiApiLineExistingCallEvent;
    static constexpr uint32_t kPdu = 49, kFixedPart = 632;
    static constexpr uint32_t F = kFixedPart;

    static bool lineSpecified(const Class& o) { return o.mApiLineHandle.mApiLineId != 0; }
    static bool callingIsConference(const Class& o) { return isConference(o.mCallingPartyName); }
    static bool callingIsParty(const Class& o) { return !callingIsConference(o); }
    static bool calledIsConference(const Class& o) { return isConference(o.mCalledPartyName); }
    static bool calledIsParty(const Class& o) { return !calledIsConference(o); }

    static constexpr auto head = QbeWire::join(
        QbeWire::list(
            handle(32, &Class::mApiLineHandle), when(&lineSpecified, constant(40, Qbe::kTrue)),
            handle(52, &Class::mApiCallHandle), handle(60, &Class::mGlobalCallHandle), word(100, &Class::mCallState),
            word(104, &Class::mCallOrigin), flag(116, &Class::mAuxilaryData), word(120, &Class::mFarEndpointDorvaneId),
            word(124, &Class::mEndpointType), word(128, &Class::mCallReason), word(132, &Class::mStateChangeCause),
            mediaResource<F, 212>(&Class::mMediaResourceId), flag(216, &Class::mMediaTransmitActive),
            flag(220, &Class::mMediaReceiveActive), flag(224, &Class::mRemoteInUse),
            handle(228, &Class::mHeldCallHandle), flag(236, &Class::mPrivacy), word(240, &Class::mCallSelectStatus),
            flag(436, &Class::mIsHoldReversionInProgress), flag(456, &Class::mbAdvanceAdhocConferenceEnabled),
            word(460, &Class::mCallAttributeType), word(464, &Class::mCallingPartyIpAddr),
            word(468, &Class::mOverallCallSecurityStatus), flag(488, &Class::bCallPresentable),
            word(492, &Class::mFeaturePriority), word(512, &Class::mIpAddrMode),
            flag(516, &Class::mbIsCallRelatedAcrossLines), word(560, &Class::mCgpnPath, kAll, &patternUsage),
            word(564, &Class::mCdpnPath, kAll, &patternUsage), word(584, &Class::mCallingPartyMultiMediaBitMask),
            word(588, &Class::mCalledPartyMultiMediaBitMask)),
        spread<NumberPi, F, 276, 8>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                    &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        spread<NamePi, F, 280, 8>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                  &Class::mOriginalCalledPartyName, &Class::mLastRedirectingDisplayName),
        spread<Locale, F, 372, 4>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                  &Class::mOriginalCalledPartyName, &Class::mLastRedirectingDisplayName),
        // Items: the device name and the numbers, the user data, then the
        // participants.
        QbeWire::list(text(44, &Class::mDeviceName),
                        when(&callingIsParty, one<Number, F, 68>(&Class::mCallingPartyInfo)),
                        when(&callingIsConference, constText(68, "")),
                        when(&calledIsParty, one<Number, F, 76>(&Class::mCalledPartyInfo)),
                        when(&calledIsConference, constText(76, ""))),
        spread<Number, F, 84, 8>(&Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        QbeWire::list(bytes(108, &Class::mUUserData)));

    // Everything after the participants; the media device name comes before
    // the controller, whose reference lies before its own.
    static constexpr auto tail = QbeWire::join(
        spread<DisplayName, F, 152, 8>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                       &Class::mOriginalCalledPartyName, &Class::mLastRedirectingDisplayName),
        QbeWire::list(text(184, &Class::mCallingPartyDeviceName), text(204, &Class::mMediaDeviceName),
                        element<QbeElem_ParticipantInfo>(192, &Class::mConferenceController),
                        when(&callingIsParty, one<Unmodified, F, 244>(&Class::mCallingPartyInfo)),
                        when(&callingIsConference, constText(244, "")),
                        when(&calledIsParty, one<Unmodified, F, 252>(&Class::mCalledPartyInfo)),
                        when(&calledIsConference, constText(252, ""))),
        spread<Unmodified, F, 260, 8>(&Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        spread<WideName, F, 308, 16>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                     &Class::mOriginalCalledPartyName, &Class::mLastRedirectingDisplayName),
        spread<PartyDn, F, 388, 12>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                    &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        QbeWire::list(text(440, &Class::mLegacyConferenceBridgeId), text(448, &Class::mLegacyConferenceBridgeName),
                        lineId<F, 472>(&Class::mLineId), text(496, &Class::mGlobalizedCallingPartyNumber),
                        bytes(504, &Class::mCallingPartyIpAddrV6), text(520, &Class::mUniqueProtocolCallRef),
                        huntMember<F, 528>(&Class::mCgpnHuntMemberInfo), huntMember<F, 544>(&Class::mCdpnHuntMemberInfo),
                        text(568, &Class::mCalledPartyDeviceName), text(576, &Class::mLegacyConferenceBridgePartition),
                        element<QbeElem_DeviceCallMultiMediaCapInfo>(592, &Class::mCallingPartyMultiMediaCap),
                        element<QbeElem_DeviceCallMultiMediaCapInfo>(604, &Class::mCalledPartyMultiMediaCap),
                        sessionId<F, 616>(&Class::mApiSessionId)));
    static uint32_t roomAfterParticipants(const void* o, uint32_t version)
    {
        return measure(tail, *static_cast<const Class*>(o), version, F);
    }
};

// At most 16 participants, their elements first and then their items; the
// last are left out when the frame would not hold them.
struct QbeMsg_LineExistingCallEvent : ExistingCall {
    static constexpr auto fields =
        QbeWire::join(head,
                       QbeWire::list(fittedArray<QbeElem_ParticipantInfo>(
                           136, &Class::mNumOfParticipants, &Class::mConferenceParticipants, 16,
                           ArraySize::ElementsOnly, &roomAfterParticipants)),
                       tail);
};

}  // namespace

namespace QbeCallSnapshotEvents {

const std::vector<QbeBuildEntry>& builders()
{
    static const std::vector<QbeBuildEntry> all = {
        QbeCodec::builder<QbeMsg_LineNewCallEvent>(),
        QbeCodec::builder<QbeMsg_LineExistingCallEvent>(),
    };
    return all;
}

}  // namespace QbeCallSnapshotEvents
