// Client connections framed by QbeTCPProtocol over real loopback TCP: the
// answers and events the codec builds, written to a connection and read
// back decoded by the QBE test client.

#include <gtest/gtest.h>

#include "tests/qbe/QbeLoopback.h"

namespace {

// The answers to line and call requests reach the client whole, and its
// decoder, written from the layouts, reads back the objects' values.
TEST_F(QbeLoopback, LineAndCallAnswersAreReadBackByTheTestClient)
{
    // Values set here come back through the decoder's view of the message, so each one is chosen
    // to be recognisable: the line handle is the pair (3, 4) throughout, and the request IDs run 1
    // to 7 in the order the objects are sent.
    CCtiApiLineOpenResponse open;
    open.mApiRequestID = 1;
    open.mApiLineHandle = CCtiApiLineHandle(3, 4);
    open.mAutoAcceptStatus = 1;

    CCtiApiLineGetInfoResponse info;
    info.mApiRequestID = 2;
    info.mLineHandle = CCtiApiLineHandle(3, 4);
    info.mDeviceName = "SEP0001";
    info.mLineDir = "1000";
    // This number decides how many call handles are expected on the client side: with 2 set here,
    // the list is read back with two entries, (1, 10) and (1, 11). Change it together with the
    // entries below.
    info.mNumCalls = 2;
    info.mCallHandles[0] = CCtiApiCallHandle(1, 10);
    info.mCallHandles[1] = CCtiApiCallHandle(1, 11);
    info.mbCanHold = true;
    // Only entry 0 is filled and this test sets no count for the list, yet the client is expected
    // to see exactly one forward entry.
    info.mCallForwardInfo[0] = CCtiApiCallForwardInfo{"2000", 4};
    info.mPartition = "P1";
    info.mNumParkedCalls = 2;

    CCtiApiGetLineInfoFetchResponse fetch;
    fetch.mApiRequestID = 3;
    fetch.mLineCount = 2;
    // The second entry carries the nested and wide strings. Reading them back shows that the
    // decoder found the start of entry 1 after entry 0, which a list of one entry could not show.
    fetch.pApiLineInfo[0].mDN = "1000";
    fetch.pApiLineInfo[1].mDN = "1001";
    fetch.pApiLineInfo[1].mUnicodeDisplayName = L"Bo";
    fetch.pApiLineInfo[1].mIntercomSpeeddial.mSpeeddial = "3000";
    fetch.mbMore = true;

    CCtiApiLineCallGetInfoResponse call;
    call.mApiRequestID = 4;
    // The top bit is set, so the value has to travel as a full unsigned 32-bit word; it is
    // compared with 0x8CCC0003u below.
    call.mApiResult = 0x8CCC0003;
    call.mCallingPartyInfo.dn = "1000";
    // Only url is filled. The checks below expect the same host in unmodifiedUrl as well.
    call.mCallingPartyInfo.url.host = "h";
    // The last letter lies outside ASCII, so cutting each wide character down to one byte, or
    // sending it as UTF-8, would show in the comparison below.
    call.mCalledPartyName.unicodeDisplayName = L"Zoë";
    call.mLastRedirectingPartyInfo.partition = "P2";

    CCtiApiLineCallSetupConferenceResponse consult;
    consult.mApiRequestID = 5;
    consult.mConsultCallHandle = CCtiApiCallHandle(1, 12);
    consult.mConsultLineDir = "1000";
    consult.mConsultPartition = "P1";

    CCtiApiLineCallPickupResponse pickup;
    pickup.mApiRequestID = 6;
    pickup.mApiLineHandle = CCtiApiLineHandle(3, 4);
    pickup.mGlobalCallHandle = CCtiApiGlobalCallHandle(1, 99);

    // Nothing but the request ID is set, so this covers an answer whose other members keep their
    // defaults.
    CCtiApiLineCallJoinResponse join;
    join.mApiRequestID = 7;

    // The result is indexed by position in this list: m[0] is the decoded open, m[6] the decoded
    // join. An object inserted in the middle shifts every index below it. The objects are passed
    // by address and must live until the call returns.
    const auto m = roundTrip({&open, &info, &fetch, &call, &consult, &pickup, &join});
    // The size and the pointers are asserted, not merely expected, because the checks below index
    // the vector and dereference its elements; a failed ASSERT leaves the test before that can
    // happen.
    ASSERT_EQ(m.size(), 7u);
    for (const auto& one : m) ASSERT_TRUE(one);
    using Pair = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(m[0]->name, "LineOpenResponse");
    // The alias matters inside the macro: the comma in a written-out std::pair<uint32_t, uint32_t>
    // is not protected by its angle brackets and would split the macro's arguments.
    EXPECT_EQ(m[0]->handle("mApiLineHandle"), Pair(3, 4));
    EXPECT_EQ(m[0]->word("mAutoAcceptStatus"), 1u);

    EXPECT_EQ(m[1]->text("mDeviceName"), "SEP0001");
    EXPECT_EQ(m[1]->handle("mLineHandle"), Pair(3, 4));
    EXPECT_EQ(m[1]->count("mCallHandles"), 2u);
    EXPECT_EQ(m[1]->handle("mCallHandles[1]"), Pair(1, 11));
    // A true flag is read back as a word of all ones, not as 1. The same holds for mbMore and for
    // the flags checked in the tests below.
    EXPECT_EQ(m[1]->word("mbCanHold"), 0xFFFFFFFFu);
    EXPECT_EQ(m[1]->count("mCallForwardInfo"), 1u);
    EXPECT_EQ(m[1]->word("mCallForwardInfo[0].mcfwdType"), 4u);
    EXPECT_EQ(m[1]->text("mCallForwardInfo[0].mForwardAddr"), "2000");
    EXPECT_EQ(m[1]->text("mPartition"), "P1");
    EXPECT_EQ(m[1]->word("mNumParkedCalls"), 2u);

    EXPECT_EQ(m[2]->count("pApiLineInfo"), 2u);
    EXPECT_EQ(m[2]->text("pApiLineInfo[1].mDN"), "1001");
    EXPECT_EQ(m[2]->wide("pApiLineInfo[1].mUnicodeDisplayName"), u"Bo");
    EXPECT_EQ(m[2]->text("pApiLineInfo[1].mIntercomSpeeddial.mSpeeddial"), "3000");
    EXPECT_EQ(m[2]->word("mbMore"), 0xFFFFFFFFu);

    EXPECT_EQ(m[3]->word("mApiResult"), 0x8CCC0003u);
    EXPECT_EQ(m[3]->text("mCallingPartyInfo.dn"), "1000");
    EXPECT_EQ(m[3]->text("mCallingPartyInfo.url.host"), "h");
    EXPECT_EQ(m[3]->text("mCallingPartyInfo.unmodifiedUrl.host"), "h");
    // The object holds a wchar_t string, the decoder returns char16_t text. The two literals spell
    // the same characters in different types, so the conversion between them is part of what is
    // checked.
    EXPECT_EQ(m[3]->wide("mCalledPartyName.unicodeDisplayName"), u"Zoë");
    EXPECT_EQ(m[3]->text("mLastRedirectingPartyInfo.partition"), "P2");

    EXPECT_EQ(m[4]->handle("mConsultCallHandle"), Pair(1, 12));
    EXPECT_EQ(m[4]->text("mConsultPartition"), "P1");
    EXPECT_EQ(m[5]->handle("mGlobalCallHandle"), Pair(1, 99));
    EXPECT_EQ(m[6]->name, "LineCallJoinResponse");
    EXPECT_EQ(m[6]->word("mApiRequestID"), 7u);
}

// The events of calls on a line reach the client whole and read back to
// their objects' values, a conference of sixteen included.
TEST_F(QbeLoopback, CallEventsAreReadBackByTheTestClient)
{
    // Builds a participant whose handle and names all derive from i, so a value read back tells
    // which participant it came from. For i = 15 the handle is (1, 115), the dn is "n15" and the
    // bridge ID is "b15".
    auto participant = [](uint32_t i) {
        CCtiApiParticipantInfo p;
        p.mParticipantCH = CCtiApiCallHandle(1, 100 + i);
        // The joined string is a temporary: the pointer from c_str() is valid only until the end
        // of this statement.
        p.mParticipantDnInfo.dn = ("n" + std::to_string(i)).c_str();
        p.mParticipantDnInfo.url.host = "h";
        p.mParticipantName.unicodeDisplayName = L"P\u00e4";
        p.mCallState = static_cast<CtiCallState>(2);
        p.mBridgeParticipantID = ("b" + std::to_string(i)).c_str();
        return p;
    };
    auto state = std::make_unique<CCtiApiLineCallStateChangedEvent>();
    state->mApiLineHandle = CCtiApiLineHandle(3, 4);
    state->mCallState = static_cast<CtiCallState>(5);
    state->mRedirectionDestinationCdpn = "1234";
    state->mCalledPartyName.displayName = "Bo";
    state->mRedirectionDestinationPartyInfo.partition = "RP";
    // The value is 2 on purpose of the check below, where the client reads all ones in its place.
    state->mHuntCallClearedAtMember = static_cast<CtiApiHuntListCallClearedAtMember>(2);

    auto compact = std::make_unique<CCtiApiLineCallStateChangedEvent_V2>();
    compact->mRedirectionDestinationPartyInfo.unmodifiedDn = "2000";
    compact->mRedirectionDestinationPartyInfo.url.user = "al";

    auto party = std::make_unique<CCtiApiLineCallPartyInfoChangedEvent>();
    party->mCallingPartyMultiMediaCap.mbTelepresenceInfo = 1;
    party->mApiSessionId.peerUUID = "peer";

    auto existing = std::make_unique<CCtiApiLineExistingCallEvent>();
    existing->mApiLineHandle = CCtiApiLineHandle(3, 4);
    // Sixteen entries are announced and the loop fills all sixteen, indexes 0 to 15. The last one
    // is read back below, which needs every entry before it to have been stepped over correctly.
    existing->mNumOfParticipants = 16;
    for (uint32_t i = 0; i < 16; ++i) existing->mConferenceParticipants[i] = participant(i);
    // The numbers 30, 40, 41 and 42 used for the single participants lie outside the 0 to 15 of
    // the lists, so a controller, requestor or changed participant decoded from the wrong place
    // cannot match by chance.
    existing->mConferenceController = participant(30);
    existing->mMediaDeviceName = "media";

    auto conference = std::make_unique<CCtiApiLineCallConferenceStateChangedEvent>();
    conference->mLineHandle = CCtiApiLineHandle(3, 4);
    conference->mChangedParticipantInfo = participant(40);
    conference->mNumberOfParticipant = 16;
    for (uint32_t i = 0; i < 16; ++i) conference->mOtherParticipantsInfo[i] = participant(i);
    conference->mControllerParticipantInfo = participant(41);
    conference->mRequestorParticipantInfo = participant(42);
    conference->mNumberOfIdleCallHandles = 1;
    conference->mIdleCallHandle[0] = CCtiApiCallHandle(1, 9);
    conference->mLocalConferenceBridgePartition = "BP";

    auto started = std::make_unique<CCtiApiLineCallConferenceStartedEvent>();
    // Two entries are announced but only index 1 is filled in the lists below; entry 0 goes out
    // with its default and has to take up its place all the same.
    started->mSecondaryCallGcIdCount = 2;
    started->mSecondaryCallGcId[1] = CCtiApiGlobalCallHandle(1, 77);
    started->mSecondaryCallTypes[1] = 4;
    started->mRequestorHuntMemberInfo.mPartition = "HP";

    auto transfer = std::make_unique<CCtiApiLineCallTransferStartedEvent>();
    transfer->mControllerName.displayName = "Cy";
    transfer->mSecondaryCallHandle = CCtiApiCallHandle(1, 8);

    auto cbarge = std::make_unique<CCtiApiLineCallCBargeStartedEvent>();
    cbarge->mRequestorNumber.unmodifiedDn = "3000";

    // These pointers only borrow the events. The unique_ptrs above own them and must stay in scope
    // until roundTrip returns.
    const std::vector<const CCtiApiObject*> objects = {
        state.get(), compact.get(), party.get(), existing.get(), conference.get(), started.get(), transfer.get(),
        cbarge.get()};
    // Events sent with nothing but their defaults. They are checked only for arriving, being
    // decoded and having a name of the expected kind, so a new event can be added here without
    // writing value checks for it.
    std::vector<std::unique_ptr<CCtiApiObject>> plain;
    plain.push_back(std::make_unique<CCtiApiLineCallGlobalCallHandleChangedEvent>());
    plain.push_back(std::make_unique<CCtiApiLineCallPrivacyChangedEvent>());
    plain.push_back(std::make_unique<CCtiApiLineCallSelectChangedEvent>());
    plain.push_back(std::make_unique<CCtiApiLineNewCallEvent>());
    plain.push_back(std::make_unique<CCtiApiLineCallConferenceEndedEvent>());
    plain.push_back(std::make_unique<CCtiApiLineCallTransferEndedEvent>());
    plain.push_back(std::make_unique<CCtiApiLineCallBargeStartedEvent>());
    plain.push_back(std::make_unique<CCtiApiLineCallBargeEndedEvent>());
    plain.push_back(std::make_unique<CCtiApiLineCallCBargeEndedEvent>());
    // The events with values come first, at indexes 0 to 7, and the nine default ones follow at 8
    // to 16. The fixed indexes below and the loop at the end both depend on this order.
    std::vector<const CCtiApiObject*> all = objects;
    for (const auto& o : plain) all.push_back(o.get());

    const auto m = roundTrip(all);
    ASSERT_EQ(m.size(), all.size());
    for (const auto& one : m) ASSERT_TRUE(one);
    using Pair = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(m[0]->handle("mApiLineHandle"), Pair(3, 4));
    EXPECT_EQ(m[0]->word("mCallState"), 5u);
    EXPECT_EQ(m[0]->text("mRedirectionDestinationCdpn"), "1234");
    EXPECT_EQ(m[0]->text("mCalledPartyName.displayName"), "Bo");
    EXPECT_EQ(m[0]->text("mRedirectionDestinationPartyInfo.partition"), "RP");
    // The member held 2 and is read as all ones: the field reaches the client as a truth value,
    // and the number itself does not.
    EXPECT_EQ(m[0]->word("mHuntCallClearedAtMember"), 0xFFFFFFFFu);

    EXPECT_EQ(m[1]->text("mRedirectionDestinationPartyInfo.unmodifiedDn"), "2000");
    EXPECT_EQ(m[1]->text("mRedirectionDestinationPartyInfo.url.user"), "al");

    // Unlike the flags that are read as all ones, this one is set to 1 and comes back as the plain
    // word 1.
    EXPECT_EQ(m[2]->word("mCallingPartyMultiMediaCap.mbTelepresenceInfo"), 1u);
    EXPECT_EQ(m[2]->text("mApiSessionId.peerUUID"), "peer");

    EXPECT_EQ(m[3]->count("mConferenceParticipants"), 16u);
    EXPECT_EQ(m[3]->text("mConferenceParticipants[15].mParticipantDnInfo.dn"), "n15");
    EXPECT_EQ(m[3]->handle("mConferenceParticipants[15].mParticipantCH"), Pair(1, 115));
    EXPECT_EQ(m[3]->wide("mConferenceParticipants[0].mParticipantName.unicodeDisplayName"), u"P\u00e4");
    EXPECT_EQ(m[3]->text("mConferenceParticipants[3].mParticipantDnInfo.url.host"), "h");
    EXPECT_EQ(m[3]->text("mConferenceController.mBridgeParticipantID"), "b30");
    EXPECT_EQ(m[3]->text("mMediaDeviceName"), "media");
    // The test never assigns this member, so the true value comes from the object's default or
    // from the codec. The same goes for mConfActionFlag, expected as 2 in the conference event.
    EXPECT_EQ(m[3]->word("mbLineHandleSpecified"), 0xFFFFFFFFu);

    EXPECT_EQ(m[4]->handle("mLineHandle"), Pair(3, 4));
    EXPECT_EQ(m[4]->text("mChangedParticipantInfo.mParticipantDnInfo.dn"), "n40");
    EXPECT_EQ(m[4]->count("mOtherParticipantsInfo"), 16u);
    EXPECT_EQ(m[4]->text("mOtherParticipantsInfo[15].mBridgeParticipantID"), "b15");
    EXPECT_EQ(m[4]->word("mOtherParticipantsInfo[7].mCallState"), 2u);
    EXPECT_EQ(m[4]->text("mControllerParticipantInfo.mParticipantDnInfo.dn"), "n41");
    EXPECT_EQ(m[4]->text("mRequestorParticipantInfo.mParticipantDnInfo.dn"), "n42");
    EXPECT_EQ(m[4]->handle("mIdleCallHandle[0]"), Pair(1, 9));
    EXPECT_EQ(m[4]->text("mLocalConferenceBridgePartition"), "BP");
    EXPECT_EQ(m[4]->word("mConfActionFlag"), 2u);

    EXPECT_EQ(m[5]->count("mSecondaryCallGcId"), 2u);
    EXPECT_EQ(m[5]->handle("mSecondaryCallGcId[1]"), Pair(1, 77));
    EXPECT_EQ(m[5]->word("mSecondaryCallTypes[1]"), 4u);
    EXPECT_EQ(m[5]->text("mRequestorHuntMemberInfo.mPartition"), "HP");
    EXPECT_EQ(m[6]->text("mControllerName.displayName"), "Cy");
    EXPECT_EQ(m[6]->handle("mSecondaryCallHandle"), Pair(1, 8));
    EXPECT_EQ(m[7]->text("mRequestorNumber.unmodifiedDn"), "3000");
    // Starts at index 8, the first default event. find returning 0 means that the name begins with
    // "Line"; a name with the word further along fails as well as one without it.
    for (size_t i = objects.size(); i < all.size(); ++i) EXPECT_EQ(m[i]->name.find("Line"), 0u);
}

// The line events and the smaller call events reach the client whole and
// read back to their objects' values.
TEST_F(QbeLoopback, LineAndSmallCallEventsAreReadBackByTheTestClient)
{
    CCtiApiLineInServiceEvent inService;
    inService.mApiLineHandle = CCtiApiLineHandle(3, 4);
    inService.mCurrentIntercomSpeeddial.mSpeeddial = "5000";
    inService.mCurrentIntercomSpeeddial.mSpeeddialUnicodeName = L"Al";
    // This flag is a separate member from the speed dial values above it, so the test sets both
    // and checks each by itself.
    inService.mbIntercomSpeeddialOverridden = true;

    CCtiApiLineSetForwardEvent forward;
    forward.mLineHandle = CCtiApiLineHandle(3, 4);
    forward.mCallForwardInfo[0] = CCtiApiCallForwardInfo{"2000", 1};

    CCtiApiLineParkStatusEvent park;
    park.mLineHandle = CCtiApiLineHandle(3, 4);
    park.mParkSlotDN = "7001";
    park.mLineParkStatus = 3;

    CCtiApiLineMonitorTerminatedEvent monitor;
    monitor.mTargetCallHandle = CCtiApiCallHandle(1, 9);
    monitor.mOrigSupervisorDeviceName = "SEP9";

    CCtiApiLineCallToneChangedEvent tone;
    tone.mApiCallHandle = CCtiApiCallHandle(1, 5);
    tone.mCodeRequired = 2;

    CCtiApiCallAnnouncementStartedEvent announcement;
    // The only member set; the check of it is enough to tell this message's body from an empty
    // one.
    announcement.mAnnId = "welcome";

    CCtiApiCallAttributeInfoEvent attributes;
    attributes.mForkingClusterID = "cluster";
    attributes.mbExistingCall = true;

    CCtiApiCallPresentEvent present;
    present.mCallHandle = CCtiApiCallHandle(1, 6);
    present.mbCallPresentable = true;

    CCtiApiLineCallHoldReversionEvent reversion;
    reversion.mLineHandle = CCtiApiLineHandle(3, 4);

    CCtiApiExistingCallCompletedEvent completed;
    completed.mApiLineHandle = CCtiApiLineHandle(3, 4);

    // The position here is the index used below, from m[0] for inService to m[9] for completed.
    const auto m = roundTrip({&inService, &forward, &park, &monitor, &tone, &announcement, &attributes, &present,
                              &reversion, &completed});
    ASSERT_EQ(m.size(), 10u);
    for (const auto& one : m) ASSERT_TRUE(one);
    using Pair = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(m[0]->text("mCurrentIntercomSpeeddial.mSpeeddial"), "5000");
    EXPECT_EQ(m[0]->wide("mCurrentIntercomSpeeddial.mSpeeddialUnicodeName"), u"Al");
    EXPECT_EQ(m[0]->word("mbIntercomSpeeddialOverridden"), 0xFFFFFFFFu);
    EXPECT_EQ(m[1]->handle("mLineHandle"), Pair(3, 4));
    EXPECT_EQ(m[1]->word("mCallForwardInfo[0].mcfwdType"), 1u);
    EXPECT_EQ(m[1]->text("mCallForwardInfo[0].mForwardAddr"), "2000");
    EXPECT_EQ(m[2]->text("mParkSlotDN"), "7001");
    EXPECT_EQ(m[2]->word("mLineParkStatus"), 3u);
    EXPECT_EQ(m[3]->handle("mTargetCallHandle"), Pair(1, 9));
    EXPECT_EQ(m[3]->text("mOrigSupervisorDeviceName"), "SEP9");
    EXPECT_EQ(m[4]->handle("mApiCallHandle"), Pair(1, 5));
    EXPECT_EQ(m[4]->word("mCodeRequired"), 2u);
    EXPECT_EQ(m[5]->text("mAnnId"), "welcome");
    EXPECT_EQ(m[6]->text("mForkingClusterID"), "cluster");
    EXPECT_EQ(m[6]->word("mbExistingCall"), 0xFFFFFFFFu);
    EXPECT_EQ(m[7]->handle("mCallHandle"), Pair(1, 6));
    // The decoder's name for this field is bPresentable, while the object's member is
    // mbCallPresentable. Lookups go by the decoder's names, so take them from its layouts and not
    // from the class.
    EXPECT_EQ(m[7]->word("bPresentable"), 0xFFFFFFFFu);
    EXPECT_EQ(m[8]->handle("mLineHandle"), Pair(3, 4));
    // With only a line handle set, the name is what tells that the message was decoded as this
    // event and not as another one carrying a line handle.
    EXPECT_EQ(m[9]->name, "ExistingCallCompletedEvent");
    EXPECT_EQ(m[9]->handle("mApiLineHandle"), Pair(3, 4));
}

// The device answers and events reach the client whole and read back to
// their objects' values.
TEST_F(QbeLoopback, DeviceMessagesAreReadBackByTheTestClient)
{
    CCtiApiDeviceOpenResponse open;
    open.mApiRequestID = 1;
    open.mApiDeviceHandle = CCtiApiDeviceHandle(3, 4);
    open.mApiDeviceInfo.mDeviceName = "SEP0001";
    // Set to 1 here and expected as 2 by the client, so the codec does not copy this value as it
    // stands.
    open.mApiDeviceInfo.mDNDOption = 1;

    CCtiApiGetDeviceInfoFetchResponse fetch;
    // The one count covers two parallel lists, the device infos and the config infos; both are
    // read back with two entries. Only index 1 is filled in each, so entry 0 travels with
    // defaults.
    fetch.mDeviceCnt = 2;
    fetch.m_apiDeviceInfo[1].mDeviceName = "SEP0002";
    fetch.mDeviceConfigInfo[1].mDeviceIpAddrMode = static_cast<CtiIpAddrMode>(2);
    fetch.mbMore = true;

    CCtiApiDeviceSnapshotEvent snapshot;
    snapshot.mDeviceHandle = CCtiApiDeviceHandle(3, 4);
    // The entry checked below is index 1, so at least two entries have to be sent for the lookup
    // to find it.
    snapshot.mCallCount = 2;
    snapshot.mDeviceSecurityInfo[1] = {CCtiApiCallHandle(1, 9), 3};

    CCtiApiDeviceSoftkeyPressedEvent softkey;
    softkey.mSoftkeyID = 7;
    softkey.mCalledPartyInfo.url.host = "h";
    softkey.mLastRedirectingDisplayName.unicodeDisplayName = L"Zo";

    CCtiApiDeviceRegisteredEvent registered;
    registered.mDeviceInfo.mDeviceName = "CTIP1";
    registered.mLoginUserId = L"user";
    registered.mDeviceControlFlags = 5;

    CCtiApiDeviceCallStartTransmissionEvent transmission;
    transmission.mMediaDeviceName = "CTIP1";
    const unsigned char v6[4] = {0x20, 0x01, 0x0d, 0xb8};
    // The length is passed with the bytes, and the client is expected to get these four bytes and
    // no padding after them.
    transmission.mRtpDestinationV6.mIpAddr.set(v6, 4);
    transmission.mRtpDestinationV6.mRtpPortNumber = 4000;

    CCtiApiDeviceExistingMediaResourceEvent existing;
    existing.mMediaResourceName = "conf";
    existing.mNumberOfConnections = 2;
    existing.mConnectionCiList[1] = 0x01020304;

    CCtiApiDeviceCallTransmissionKeyEvent key;
    key.mCallHandle = CCtiApiCallHandle(1, 9);
    // A reference, not a copy: everything written through k lands in the event that is sent.
    MediaEncryptionKeyInfo& k = key.mCtiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo;
    k.algorithmID = DVN_AEAD_AES_128_GCM;
    k.keylen = 16;
    k.saltlen = 12;
    // All 32 bytes are filled although keylen is 16 and saltlen is 12, so bytes sent beyond the
    // stated lengths would show up below as a longer string. The differing fill values also reveal
    // a key and salt that changed places.
    std::fill_n(k.keyData.key.bytes, 32, 0x5A);
    std::fill_n(k.keyData.salt.bytes, 32, 0xC3);
    k.keyDerivationRate = 24;
    // The indicator belongs to the outer structure, not to k, though the decoder lists it beside
    // the key's fields.
    key.mCtiMediaEncryptionKeyInfo.securityIndicator = MEDIA_NOT_ENCRYPTED;

    // This call passes a second argument that the other tests leave at its default. The sizes and
    // values expected below are those for this argument.
    const auto m =
        roundTrip({&open, &fetch, &snapshot, &softkey, &registered, &transmission, &existing, &key}, 0xB0000);
    ASSERT_EQ(m.size(), 8u);
    for (const auto& one : m) ASSERT_TRUE(one);
    using Pair = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(m[0]->handle("mApiDeviceHandle"), Pair(3, 4));
    EXPECT_EQ(m[0]->text("mApiDeviceInfo.mDeviceName"), "SEP0001");
    EXPECT_EQ(m[0]->word("mApiDeviceInfo.mDNDOption"), 2u);
    // Pins the size the decoder noted for the device info element, so a member added to or dropped
    // from its encoding is noticed here. at() throws if no size was noted under this name, which
    // also fails the test.
    EXPECT_EQ(m[0]->elementSizes.at("mApiDeviceInfo"), 72u);
    EXPECT_EQ(m[1]->count("m_apiDeviceInfo"), 2u);
    EXPECT_EQ(m[1]->text("m_apiDeviceInfo[1].mDeviceName"), "SEP0002");
    EXPECT_EQ(m[1]->count("mDeviceConfigInfo"), 2u);
    EXPECT_EQ(m[1]->word("mDeviceConfigInfo[1]"), 2u);
    EXPECT_EQ(m[1]->word("mbMore"), 0xFFFFFFFFu);
    EXPECT_EQ(m[2]->handle("mDeviceSecurityInfo[1].callHandle"), Pair(1, 9));
    EXPECT_EQ(m[2]->word("mDeviceSecurityInfo[1].securityIndicator"), 3u);
    EXPECT_EQ(m[3]->word("mSoftkeyID"), 7u);
    // Only url was set on the softkey event; the host is expected under unmodifiedUrl too, as for
    // the call answer in the first test.
    EXPECT_EQ(m[3]->text("mCalledPartyInfo.unmodifiedUrl.host"), "h");
    EXPECT_EQ(m[3]->wide("mLastRedirectingDisplayName.unicodeDisplayName"), u"Zo");
    EXPECT_EQ(m[4]->text("mDeviceInfo.mDeviceName"), "CTIP1");
    EXPECT_EQ(m[4]->wide("mLoginUserId"), u"user");
    EXPECT_EQ(m[4]->word("mDeviceControlFlags"), 5u);
    EXPECT_EQ(m[5]->text("mMediaDeviceName"), "CTIP1");
    EXPECT_EQ(m[5]->text("mRtpDestinationV6.mIpAddr"), std::string("\x20\x01\x0d\xb8", 4));
    EXPECT_EQ(m[5]->word("mRtpDestinationV6.mRtpPortNumber"), 4000u);
    EXPECT_EQ(m[6]->text("mMediaResourceName"), "conf");
    EXPECT_EQ(m[6]->word("mNumberOfConnections"), 2u);
    // The list is read as raw bytes: two words of four bytes, entry 0 left at zero, then
    // 0x01020304 with its low byte first, 04 03 02 01. The length 8 must be given, since a string
    // built from the literal alone would end at its first zero byte.
    EXPECT_EQ(m[6]->text("mConnectionCiList"), std::string("\0\0\0\0\x04\x03\x02\x01", 8));
    EXPECT_EQ(m[7]->name, "DeviceCallTransmissionKeyEvent");
    EXPECT_EQ(m[7]->handle("mCallHandle"), Pair(1, 9));
    EXPECT_EQ(m[7]->word("mCtiMediaEncryptionKeyInfo.algorithmID"), 5u);
    EXPECT_EQ(m[7]->word("mCtiMediaEncryptionKeyInfo.keylen"), 16u);
    EXPECT_EQ(m[7]->word("mCtiMediaEncryptionKeyInfo.saltlen"), 12u);
    // Sixteen bytes come back, as keylen says, and twelve for the salt, out of the 32 that were
    // filled in each.
    EXPECT_EQ(m[7]->text("mCtiMediaEncryptionKeyInfo.key"), std::string(16, '\x5A'));
    EXPECT_EQ(m[7]->text("mCtiMediaEncryptionKeyInfo.salt"), std::string(12, '\xC3'));
    EXPECT_EQ(m[7]->word("mCtiMediaEncryptionKeyInfo.keyDerivationRate"), 24u);
    EXPECT_EQ(m[7]->word("mCtiMediaEncryptionKeyInfo.securityIndicator"), 3u);
}

}  // namespace
