// The events of calls on a line as the client sees them: call state and
// party changes, new and existing calls, conferences, transfers and barges.

#include "support/qbe/QbeLayouts.h"

namespace qbetest::layouts {

namespace {

// An event gives this structure a 12-byte slot: callStateV2 puts it at 64 and the next field at
// 76. The structure itself is 32 bytes, so the offsets here count from its own start, not from the
// event's.
const Layout& partyDnV2()
{
    // The size is the end of the last field: numberType at 28 plus 4 gives 32. The nested url
    // takes a 12-byte slot, which is why partition starts at 12. A structure has 0 where an event
    // has its number. The static is built on the first call, and the returned reference stays good
    // until the process exits.
    static const Layout l{"PartyDNInfo_t_V2", 0, 32,
                          {S("url", 0, sipUrl()), T("partition", 12), T("voiceMailbox", 20), W("numberType", 28)}};
    return l;
}
const Layout& multiMediaCap()
{
    // Three words of 4 bytes make the size 12. That equals the width of a nested slot only by
    // coincidence: a fourth word would raise the size here without moving the offsets in the
    // events that hold it.
    static const Layout l{"DeviceCallMultiMediaCapInfo_t", 0, 12,
                          {W("mVideoCap", 0), W("mbTelepresenceInfo", 4), W("mScreenCount", 8)}};
    return l;
}
const Layout& globalCallHandle()
{
    // One element of mSecondaryCallGcId in conferenceStarted. Elements are 8 bytes, while the
    // array's own slot in the event is 16 bytes, from 68 to 84, however many elements there are.
    static const Layout l{"GlobalCallHandle", 0, 8, {H("", 0)}};
    return l;
}
// The unnamed namespace keeps this local, so the device layouts can define a word() of their own
// without a clash at link time.
const Layout& word()
{
    static const Layout l{"Word", 0, 4, {W("", 0)}};
    return l;
}

// The members of parties laid out one after another from at, step bytes
// apart: the same piece of each party.
void each(std::vector<Field>& out, Field (*make)(std::string, uint32_t), const std::vector<std::string>& names,
          const std::string& piece, uint32_t at, uint32_t step)
{
    // The order of names decides the offsets. With "unmodifiedDn" at 176 and step 8, the four
    // numbers of callState get mCallingPartyInfo.unmodifiedDn at 176, then 184, 192 and 200 for
    // the others. The step must cover the field and whatever is interleaved with it.
    for (const std::string& n : names) {
        // An empty piece leaves the party's name as it stands, with no trailing dot, for fields
        // that are the whole party structure.
        out.push_back(make(piece.empty() ? n : n + "." + piece, at));
        at += step;
    }
}
// S needs a layout as its third argument and so does not fit the function pointer that each()
// takes. This wrapper binds partyDn() to give it the two-argument form.
Field partyDnAt(std::string n, uint32_t o) { return S(std::move(n), o, partyDn()); }

// Four parties: numbers, their names.
const std::vector<std::string> kDns = {"mCallingPartyInfo", "mCalledPartyInfo", "mOriginalCalledPartyInfo",
                                       "mLastRedirectingPartyInfo"};
// The order matches kDns, so one index means the same party in both lists. Only the fourth name
// varies: callState and existingCall pass mLastRedirectingDisplayName, while the other four-party
// events pass mLastRedirectingPartyName. Using the wrong one changes the field names, not the
// offsets.
std::vector<std::string> names(const std::string& lastName)
{
    return {"mCallingPartyName", "mCalledPartyName", "mOriginalCalledPartyName", lastName};
}

// The block every four-party event shares: unmodified numbers, presentation
// words, wide names, locales and number elements.
void partyBlock(std::vector<Field>& f, const std::vector<std::string>& dns, const std::vector<std::string>& nms,
                uint32_t unmodified, uint32_t pi, uint32_t wides, uint32_t locales, uint32_t elements)
{
    // The callers pass five offsets that follow on without gaps. For callState, numbers run from
    // 176 to 208, presentation words to 240, wide names to 304, locales to 320 and elements to
    // 368, where the next field starts. With four parties the sections thus begin at 0, 32, 64,
    // 128 and 144 from the start, and the block is 192 bytes long.
    each(f, T, dns, "unmodifiedDn", unmodified, 8);
    // Presentation words alternate: number, name, number, name. Both runs therefore step by 8
    // although a word is 4 bytes, and the names start 4 bytes later. From 208 the numbers are at
    // 208, 216, 224 and 232, the names at 212, 220, 228 and 236.
    each(f, W, dns, "pi", pi, 8);
    each(f, W, nms, "pi", pi + 4, 8);
    each(f, U, nms, "unicodeDisplayName", wides, 16);
    each(f, W, nms, "userLocale", locales, 4);
    // The slots are 12 bytes apart whatever the size of the party structure, because its contents
    // are described by its own layout.
    each(f, partyDnAt, dns, "", elements, 12);
}
void numbersAndNames(std::vector<Field>& f, const std::vector<std::string>& dns, const std::vector<std::string>& nms,
                     const std::vector<uint32_t>& at)
{
    // The count comes from at, so dns and nms must have at least that many entries; nothing checks
    // it. Offsets are listed one by one instead of stepped because a pair need not follow the last
    // directly: in partyInfoChanged the flag at 68 sits between the pairs at 52 and 72.
    for (size_t i = 0; i < at.size(); ++i) {
        f.push_back(T(dns[i] + ".dn", at[i]));
        f.push_back(T(nms[i] + ".displayName", at[i] + 8));
    }
}
// The pair takes 16 bytes, so two hunt members in a row are 16 apart, as at 416 and 432 in
// callState, and the field after them starts at 448.
std::vector<Field> hunt(const std::string& n, uint32_t at) { return {T(n + ".mDn", at), T(n + ".mPartition", at + 8)}; }
void add(std::vector<Field>& f, const std::vector<Field>& more) { f.insert(f.end(), more.begin(), more.end()); }

// Event fields start at 32, and these two handles fill 32 to 48. Events built on this head place
// their own fields from 48 on.
std::vector<Field> lineCallEvent() { return {H("mApiLineHandle", 32), H("mApiCallHandle", 40)}; }

Layout callState()
{
    // The entries are grouped for reading, not sorted by offset: the gaps left here, such as 80 to
    // 144 and 176 to 368, are filled by the helper calls below. When a field is moved or added,
    // check both places for overlap.
    std::vector<Field> f = with(lineCallEvent(),
                                {W("mCallState", 48), W("mStateChangeCause", 52), W("mbFarEndpointSpecified", 56),
                                 W("mFarEndpointDorvaneId", 60), W("mEndpointType", 64),
                                 T("mRedirectionDestinationCdpn", 68), W("mCallReason", 76),
                                 T("mCallingPartyDeviceName", 144), T("mMediaDeviceName", 152),
                                 W("mMediaResourceId", 160), W("mbRemoteInUse", 164), W("mbPrivacy", 168),
                                 W("mCallSelectStatus", 172), S("mRedirectionDestinationPartyInfo", 368, partyDn()),
                                 W("mCallingPartyIpAddr", 380), W("mOverallCallSecurityStatus", 384),
                                 T("mGlobalizedCallingPartyNumber", 388), B("mCallingPartyIpAddrV6", 396),
                                 W("mIpAddrMode", 404), W("mbIsConsultSetupByRollover", 408),
                                 W("mHuntCallClearedAtMember", 412), W("mCgpnPath", 448), W("mCdpnPath", 452),
                                 T("mCalledPartyDeviceName", 456)});
    const auto nms = names("mLastRedirectingDisplayName");
    numbersAndNames(f, kDns, nms, {80, 96, 112, 128});
    partyBlock(f, kDns, nms, 176, 208, 240, 304, 320);
    add(f, hunt("mCgpnHuntMemberInfo", 416));
    add(f, hunt("mCdpnHuntMemberInfo", 432));
    // The third value is the end of the last field less the 32 bytes before the first:
    // mCalledPartyDeviceName at 456 plus 8 is 464, less 32 gives 432. The other events in this
    // file follow the same sum, so a field added at the end must raise it too.
    return {"LineCallStateChangedEvent", 85, 432, f};
}

Layout callStateV2()
{
    // This form has no four-party block. The redirection party's unmodified number is a separate
    // field at 56, in front of its structure at 64, though both names share the same prefix. The
    // structure uses partyDnV2, not the partyDn of callState.
    std::vector<Field> f = with(lineCallEvent(),
                                {W("mCallState", 48), W("mStateChangeCause", 52),
                                 T("mRedirectionDestinationPartyInfo.unmodifiedDn", 56),
                                 S("mRedirectionDestinationPartyInfo", 64, partyDnV2()), W("mCallReason", 76),
                                 W("mbRemoteInUse", 80), W("mOverallCallSecurityStatus", 84),
                                 W("mbIsConsultSetupByRollover", 88), W("mHuntCallClearedAtMember", 92)});
    add(f, hunt("mCgpnHuntMemberInfo", 96));
    add(f, hunt("mCdpnHuntMemberInfo", 112));
    // The last hunt pair starts at 112 and ends at 128, which less 32 gives 96.
    return {"LineCallStateChangedEvent_V2", 281, 96, f};
}

Layout partyInfoChanged()
{
    // The changed flags for the calling and called party stand directly before that party's number
    // and name, at 48 and 68. That is why the pairs below are at 52 and 72, 20 bytes apart, and
    // the later ones only 16.
    std::vector<Field> f = with(lineCallEvent(),
                                {W("mbCallingPartyChanged", 48), W("mbCalledPartyChanged", 68),
                                 W("mFarEndpointType", 120), W("mReason", 124), W("mbRemoteInUse", 128),
                                 W("mbPrivacy", 132), T("mLineId.mDN", 328), T("mLineId.mPartition", 336),
                                 T("mGlobalizedCallingPartyNumber", 344), W("mCgpnPath", 384), W("mCdpnPath", 388),
                                 T("mCallingPartyDeviceName", 392), T("mCalledPartyDeviceName", 400),
                                 W("mCallAttributeType", 408), W("mCallingPartyMultiMediaBitMask", 412),
                                 W("mCalledPartyMultiMediaBitMask", 416),
                                 S("mCallingPartyMultiMediaCap", 420, multiMediaCap()),
                                 S("mCalledPartyMultiMediaCap", 432, multiMediaCap()),
                                 T("mApiSessionId.deviceUUID", 444), T("mApiSessionId.peerUUID", 452)});
    const auto nms = names("mLastRedirectingPartyName");
    numbersAndNames(f, kDns, nms, {52, 72, 88, 104});
    // The block runs from 136 to 328, where mLineId.mDN begins.
    partyBlock(f, kDns, nms, 136, 168, 200, 264, 280);
    add(f, hunt("mCgpnHuntMemberInfo", 352));
    add(f, hunt("mCdpnHuntMemberInfo", 368));
    return {"LineCallPartyInfoChangedEvent", 108, 428, f};
}

Layout globalCallHandleChanged()
{
    // The offsets from mbRemoteInUse on are 4 lower than in partyInfoChanged, up to
    // mGlobalizedCallingPartyNumber (324 against 344 there is further apart, since no line id
    // comes between). Offsets cannot be copied from one event to the other.
    std::vector<Field> f =
        with(lineCallEvent(), {H("mNewGlobalCallHandle", 48), W("mReason", 56), W("mbRemoteInUse", 124),
                               W("mbPrivacy", 128), T("mGlobalizedCallingPartyNumber", 324),
                               T("mUniqueProtocolCallRef", 332)});
    const auto nms = names("mLastRedirectingPartyName");
    numbersAndNames(f, kDns, nms, {60, 76, 92, 108});
    partyBlock(f, kDns, nms, 132, 164, 196, 260, 276);
    return {"LineCallGlobalCallHandleChangedEvent", 88, 308, f};
}

// The select event's status at 92 moves what follows by 4.
Layout privacyOrSelect(const std::string& name, uint32_t pdu, bool select)
{
    // The shift is 4 for the select event and 0 for the privacy event. Fields before 92 are common
    // to both and must not have it added; everything after must.
    const uint32_t s = select ? 4 : 0;
    std::vector<Field> f = with(lineCallEvent(), {W("mReason", 80), W("mbPrivacy", 84), W("mbRemoteInUse", 88),
                                                  T("mGlobalizedCallingPartyNumber", 188 + s)});
    if (select) f.push_back(W("mCallSelectStatus", 92));
    const std::vector<std::string> dns = {"mCallingPartyInfo", "mCalledPartyInfo"},
                                   nms = {"mCallingPartyName", "mCalledPartyName"};
    numbersAndNames(f, dns, nms, {48, 64});
    // The sections follow partyBlock's order, but with two parties they are half as long: numbers
    // from 92, presentation words from 108, wide names from 124, locales from 156 and elements
    // from 164 to 188, plus the shift.
    each(f, T, dns, "unmodifiedDn", 92 + s, 8);
    each(f, W, dns, "pi", 108 + s, 8);
    each(f, W, nms, "pi", 112 + s, 8);
    each(f, U, nms, "unicodeDisplayName", 124 + s, 16);
    each(f, W, nms, "userLocale", 156 + s, 4);
    each(f, partyDnAt, dns, "", 164 + s, 12);
    // The last field is at 188 plus the shift and takes 8 bytes, so the size is 164 for the
    // privacy event and 168 for the select event.
    return {name, pdu, 164 + s, f};
}

Layout newCall()
{
    // lineCallEvent() does not fit here: a flag and the device name follow the line handle, which
    // pushes the call handle from 40 to 52.
    std::vector<Field> f = {H("mApiLineHandle", 32), W("mbLineHandleSpecified", 40), T("mDeviceName", 44),
                            H("mCallHandle", 52), H("mNewGlobalCallHandle", 60), W("mState", 92), W("mOrigin", 96),
                            B("mUserData", 100), W("mbFarEndpointSpecified", 108), W("mFarEndpointDorvaneId", 112),
                            W("mEndpointType", 116), W("mReason", 120), T("mCallingPartyDeviceName", 164),
                            W("mbRemoteInUse", 172), H("mHeldCallHandle", 176), W("mbPrivacy", 184),
                            T("mMediaDeviceName", 188), W("mMediaResourceID", 196), W("mCallAttributeType", 392),
                            W("mCallingPartyIpAddr", 396), T("mLineId.mDN", 400), T("mLineId.mPartition", 408),
                            W("bCallPresentable", 416), W("mFeaturePriority", 420),
                            T("mGlobalizedCallingPartyNumber", 424), B("mCallingPartyIpAddrV6", 432),
                            W("mIpAddrMode", 440), W("mbIsCallRelatedAcrossLines", 444),
                            T("mUniqueProtocolCallRef", 448), W("mCgpnPath", 472), W("mCdpnPath", 476),
                            W("mCallingPartyMultiMediaBitMask", 480), W("mCalledPartyMultiMediaBitMask", 484),
                            S("mCallingPartyMultiMediaCap", 488, multiMediaCap()),
                            S("mCalledPartyMultiMediaCap", 500, multiMediaCap()), T("mApiSessionId.deviceUUID", 512),
                            T("mApiSessionId.peerUUID", 520)};
    const auto nms = names("mLastRedirectingPartyName");
    // Numbers and names are not paired for the first three parties: the numbers run from 68 to 92
    // and the names from 124 to 148. Only the fourth party has its number and name side by side,
    // at 148 and 156, so numbersAndNames cannot be used for all four.
    each(f, T, {kDns[0], kDns[1], kDns[2]}, "dn", 68, 8);
    each(f, T, {nms[0], nms[1], nms[2]}, "displayName", 124, 8);
    f.push_back(T(kDns[3] + ".dn", 148));
    f.push_back(T(nms[3] + ".displayName", 156));
    partyBlock(f, kDns, nms, 200, 232, 264, 328, 344);
    // Only the calling side has a hunt member in this event. mCgpnPath follows it at 472, and
    // mCdpnPath has no hunt pair to go with it.
    add(f, hunt("mCgpnHuntMemberInfo", 456));
    return {"LineNewCallEvent", 48, 496, f};
}

Layout existingCall()
{
    // The head is that of newCall up to 68, but the field names differ in places, such as
    // mApiCallHandle for mCallHandle and mRemoteInUse for mbRemoteInUse. Names are kept per event,
    // so do not unify them.
    std::vector<Field> f = {
         H("mApiLineHandle", 32), W("mbLineHandleSpecified", 40), T("mDeviceName", 44), H("mApiCallHandle", 52), H("mGlobalCallHandle", 60),
         W("mCallState", 100), W("mCallOrigin", 104), B("mUUserData", 108), W("mAuxilaryData", 116),
         W("mFarEndpointDorvaneId", 120), W("mEndpointType", 124), W("mCallReason", 128),
         W("mStateChangeCause", 132), A("mConferenceParticipants", 136, participantInfo()),
         T("mCallingPartyDeviceName", 184), S("mConferenceController", 192, participantInfo()),
         T("mMediaDeviceName", 204), W("mMediaResourceId", 212), W("mMediaTransmitActive", 216),
         W("mMediaReceiveActive", 220), W("mRemoteInUse", 224), H("mHeldCallHandle", 228), W("mPrivacy", 236),
         W("mCallSelectStatus", 240), W("mIsHoldReversionInProgress", 436), T("mLegacyConferenceBridgeId", 440),
         T("mLegacyConferenceBridgeName", 448), W("mbAdvanceAdhocConferenceEnabled", 456),
         W("mCallAttributeType", 460), W("mCallingPartyIpAddr", 464), W("mOverallCallSecurityStatus", 468),
         T("mLineId.mDN", 472), T("mLineId.mPartition", 480), W("bCallPresentable", 488), W("mFeaturePriority", 492),
         T("mGlobalizedCallingPartyNumber", 496), B("mCallingPartyIpAddrV6", 504), W("mIpAddrMode", 512),
         W("mbIsCallRelatedAcrossLines", 516), T("mUniqueProtocolCallRef", 520), W("mCgpnPath", 560),
         W("mCdpnPath", 564), T("mCalledPartyDeviceName", 568), T("mLegacyConferenceBridgePartition", 576),
         W("mCallingPartyMultiMediaBitMask", 584), W("mCalledPartyMultiMediaBitMask", 588),
         S("mCallingPartyMultiMediaCap", 592, multiMediaCap()), S("mCalledPartyMultiMediaCap", 604, multiMediaCap()),
         T("mApiSessionId.deviceUUID", 616), T("mApiSessionId.peerUUID", 624)};
    const auto nms = names("mLastRedirectingDisplayName");
    // Here the four numbers run together from 68 to 100 and the four names from 152 to 184, unlike
    // newCall, which splits off the last party.
    each(f, T, kDns, "dn", 68, 8);
    each(f, T, nms, "displayName", 152, 8);
    partyBlock(f, kDns, nms, 244, 276, 308, 372, 388);
    add(f, hunt("mCgpnHuntMemberInfo", 528));
    add(f, hunt("mCdpnHuntMemberInfo", 544));
    return {"LineExistingCallEvent", 49, 600, f};
}

Layout conferenceState()
{
    // Participants occur both singly and as an array. A single one takes a 12-byte slot (64 to 76)
    // and the array a 16-byte one (76 to 92), although the structure they refer to is 104 bytes.
    return {"LineCallConferenceStateChangedEvent", 107, 156,
            {H("mLineHandle", 32), H("mCallHandle", 40), W("mConferenceStateChangedId", 48),
             H("mGlobalCallHandle", 52), W("mConfActionFlag", 60), S("mChangedParticipantInfo", 64, participantInfo()),
             A("mOtherParticipantsInfo", 76, participantInfo()),
             S("mControllerParticipantInfo", 92, participantInfo()), W("mCallReason", 104), W("mbRemoteInUse", 108),
             W("mbPrivacy", 112), T("mControllerDeviceName", 116), A("mIdleCallHandle", 124, callHandle()),
             S("mRequestorParticipantInfo", 140, participantInfo()), T("mRequestorDeviceName", 152),
             T("mLocalConferenceBridgeId", 160), T("mLocalConferenceBridgeName", 168),
             W("mbAdvanceAdhocConferenceEnabled", 176), T("mLocalConferenceBridgePartition", 180)}};
}

// A controller's or requestor's number, name, wide name, locale and element.
std::vector<Field> person(const std::string& number, const std::string& name, uint32_t dn, uint32_t display,
                          uint32_t wide, uint32_t locale, uint32_t element)
{
    // The five offsets are separate because other fields may lie between a person's members. In
    // conferenceStarted the controller's number and name are at 44 and 52 but the wide name is at
    // 88; in conferenceEnded the members run on from 68 to 116.
    return {T(number + ".unmodifiedDn", dn), T(name + ".displayName", display), U(name + ".unicodeDisplayName", wide),
            W(name + ".userLocale", locale), S(number, element, partyDn())};
}
// This head ends at 44, not 48, because a 4-byte transaction id takes the place of the call
// handle.
std::vector<Field> lineEvent() { return {H("mApiLineHandle", 32), W("mTransactionId", 40)}; }

Layout conferenceStarted()
{
    // The gaps at 44 to 60, 88 to 136 and 156 to 188 belong to the two persons added below, whose
    // members are split around the call handles and call types.
    std::vector<Field> f = with(lineEvent(), {H("mPrimaryGlobalCallHandle", 60),
                                               A("mSecondaryCallGcId", 68, globalCallHandle()), W("mbRemoteInUse", 84),
                                               W("mPrimaryCallType", 136), A("mSecondaryCallTypes", 140, word()),
                                               T("mControllerDeviceName", 188), T("mRequestorDeviceName", 196)});
    add(f, person("mControllerNumber", "mControllerName", 44, 52, 88, 104, 108));
    add(f, person("mRequestorNumber", "mRequestorName", 120, 128, 156, 172, 176));
    add(f, hunt("mControllerHuntMemberInfo", 204));
    add(f, hunt("mRequestorHuntMemberInfo", 220));
    return {"LineCallConferenceStartedEvent", 169, 204, f};
}

Layout conferenceEnded()
{
    std::vector<Field> f =
        with(lineEvent(), {W("mbSuccess", 44), W("mbRemoteInUse", 48), A("mIdleCallHandle", 52, callHandle()),
                            T("mControllerDeviceName", 116), T("mRequestorDeviceName", 172)});
    add(f, person("mControllerNumber", "mControllerName", 68, 76, 84, 100, 104));
    add(f, person("mRequestorNumber", "mRequestorName", 124, 132, 140, 156, 160));
    add(f, hunt("mControllerHuntMemberInfo", 180));
    add(f, hunt("mRequestorHuntMemberInfo", 196));
    return {"LineCallConferenceEndedEvent", 170, 180, f};
}

Layout transferStarted()
{
    std::vector<Field> f = with(lineEvent(), {H("mPrimaryGlobalCallHandle", 60), H("mSecondaryGlobalCallHandle", 68),
                                               W("mPrimaryCallType", 76), W("mSecondaryCallType", 80),
                                               W("mbRemoteInUse", 84), T("mControllerDeviceName", 120),
                                               H("mPrimaryCallHandle", 128), H("mSecondaryCallHandle", 136)});
    // The number is called mControllerNumberInfo here but mControllerNumber in the conference
    // events; person() takes the prefix as an argument for this reason.
    add(f, person("mControllerNumberInfo", "mControllerName", 44, 52, 88, 104, 108));
    add(f, hunt("mControllerHuntMemberInfo", 144));
    return {"LineCallTransferStartedEvent", 166, 128, f};
}

Layout barge(const std::string& name, uint32_t pdu, const std::string& number, bool requestor)
{
    std::vector<Field> f = with(lineEvent(), {H("mPrimaryGlobalCallHandle", 60), H("mSecondaryGlobalCallHandle", 68),
                                               W("mbRemoteInUse", 76)});
    add(f, person(number, "mControllerName", 44, 52, 80, 96, 100));
    if (requestor) add(f, person("mRequestorNumber", "mRequestorName", 112, 120, 128, 144, 148));
    // The requestor's 48 bytes follow the controller's directly, from 112 to 160, so the size
    // grows from 80 to 128. Changing person() or its offsets means changing both values.
    return {name, pdu, requestor ? 128u : 80u, f};
}

Layout ended(const std::string& name, uint32_t pdu, uint32_t fixed, bool idle)
{
    std::vector<Field> f = with(lineEvent(), {W("mbSuccess", 44), W("mbRemoteInUse", 48)});
    // The array's 16-byte slot from 52 to 68 accounts for the difference between the sizes the
    // callers pass, 36 with it and 20 without. The size is not derived from idle, so the two
    // arguments must agree.
    if (idle) f.push_back(A("mIdleCallHandle", 52, callHandle()));
    return {name, pdu, fixed, f};
}

}  // namespace

const Layout& participantInfo()
{
    // Members of one party are spread over the structure: the number's text is at 0 and 8, its
    // presentation word at 24 and its element at 60. The last field at 96 plus 8 gives the 104.
    static const Layout l{"ParticipantInfo_t", 0, 104,
                          {T("mParticipantDnInfo.dn", 0), T("mParticipantDnInfo.unmodifiedDn", 8),
                           T("mParticipantName.displayName", 16), W("mParticipantDnInfo.pi", 24),
                           W("mParticipantName.pi", 28), W("mEndDeviceType", 32), W("mCallState", 36),
                           U("mParticipantName.unicodeDisplayName", 40), W("mParticipantName.userLocale", 56),
                           S("mParticipantDnInfo", 60, partyDn()), H("mParticipantCH", 72),
                           T("mPartyHuntMemberInfo.mDn", 80), T("mPartyHuntMemberInfo.mPartition", 88),
                           T("mBridgeParticipantID", 96)}};
    return l;
}

void addCallEventLayouts(std::vector<Layout>& answers)
{
    // The list is built anew on each call; only the nested structure layouts are statics that are
    // shared. kDns is set up when this file's globals are initialised, so this must not be called
    // from the initialiser of a global in another file.
    const std::vector<Layout> ans = {
        callState(),
        callStateV2(),
        partyInfoChanged(),
        globalCallHandleChanged(),
        privacyOrSelect("LineCallPrivacyChangedEvent", 178, false),
        privacyOrSelect("LineCallSelectChangedEvent", 200, true),
        newCall(),
        existingCall(),
        conferenceState(),
        conferenceStarted(),
        conferenceEnded(),
        transferStarted(),
        ended("LineCallTransferEndedEvent", 167, 36, true),
        barge("LineCallBargeStartedEvent", 176, "mControllerNumberInfo", false),
        barge("LineCallCBargeStartedEvent", 196, "mControllerNumber", true),
        ended("LineCallBargeEndedEvent", 177, 20, false),
        ended("LineCallCBargeEndedEvent", 197, 20, false),
    };
    // Entries already in answers stay in front. A second call with the same vector would append
    // the whole set again.
    answers.insert(answers.end(), ans.begin(), ans.end());
}

}  // namespace qbetest::layouts
