// The station's call notices as the client's events: new call, call state
// (by the client's version), party change, existing call, and the
// conference and transfer events. Frames are read at the offsets of their
// layouts, or by the test client's decoder where they hold elements.

#include <functional>
#include <memory>
#include <string>

#include "server/base/CtiTraceLine.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "support/qbe/QbeMessages.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

constexpr uint32_t kPduNewCall = 48;
constexpr uint32_t kPduExistingCall = 49;
constexpr uint32_t kPduCallState = 85;
constexpr uint32_t kPduCallStateCompact = 281;
constexpr uint32_t kPduPartyInfo = 108;
constexpr uint32_t kPduConferenceState = 107;
constexpr uint32_t kPduConferenceStarted = 169;
constexpr uint32_t kPduConferenceEnded = 170;
constexpr uint32_t kPduTransferStarted = 166;
constexpr uint32_t kPduTransferEnded = 167;
constexpr uint32_t kTrue = 0xFFFFFFFF;

const CCtiApiLineHandle kLine(0x01000000, 10);
const CCtiApiCallHandle kCall(3, 0x03000044);
const CCtiApiGlobalCallHandle kGlobal(3, 5150);

std::optional<qbetest::Message> decoded(const Written& w)
{
    std::string why;
    auto m = qbetest::decode(std::string(w.bytes.begin(), w.bytes.end()), &why);
    EXPECT_TRUE(m.has_value()) << why;
    return m;
}

CTICallingPartyInfo callingParty()
{
    CTICallingPartyInfo p;
    p.mDN = "1000";
    p.mUnmodifiedDN = "+1000";
    p.mDisplayName = "Alice";
    p.mNumberPI = true;
    p.mDeviceName = "SEPA";
    p.mGlobalizedCgpn = "+15551000";
    return p;
}

CtiNewCallEventMsg newCall()
{
    CtiNewCallEventMsg m;
    m.lineHandle = kLine;
    m.callHandle = kCall;
    m.globalCallHandle = kGlobal;
    m.heldCallHandle = CCtiApiCallHandle(3, 0x03000045);
    m.callState = static_cast<CtiCallState>(2);
    m.callOrigin = static_cast<CtiCallOrigin>(1);
    m.auxilaryData = true;
    m.farEndpointDorvaneId = 4;
    m.endpointType = static_cast<CtiEndpointType>(2);
    m.callReason = static_cast<decltype(m.callReason)>(3);
    m.bRemoteInUse = true;
    m.deviceName = "SEPB";
    m.callingPartyInfo = callingParty();
    m.calledPartyInfo.mDN = "2000";
    return m;
}

using CallEvents = CallSession;

TEST_F(CallEvents, NewCallIsSentAtItsLayoutsOffsets)
{
    const CtiNewCallEventMsg m = newCall();
    sendSignal(CtiNewCallNotify(sessionPid, m));
    const Written w = onlyFrame(kPduNewCall);
    EXPECT_EQ(w.word(32), kLine.mCtiHandlerId);
    EXPECT_EQ(w.word(36), kLine.mApiLineId);
    EXPECT_EQ(w.word(40), 1u);   // line handle specified, written as 1
    EXPECT_EQ(textAt(w, 44), "SEPB");
    EXPECT_EQ(w.word(52), kCall.mDorvaneId);
    EXPECT_EQ(w.word(56), kCall.mCallLegId);
    EXPECT_EQ(w.word(60), kGlobal.mDorvaneId);
    EXPECT_EQ(w.word(64), kGlobal.mCallId);
    EXPECT_EQ(textAt(w, 68), "1000");
    EXPECT_EQ(textAt(w, 76), "2000");
    EXPECT_EQ(w.word(92), 2u);
    EXPECT_EQ(w.word(96), 1u);
    EXPECT_EQ(w.word(108), 1u);   // far end flagged from the record's flag
    EXPECT_EQ(w.word(112), 4u);
    EXPECT_EQ(w.word(116), 2u);
    EXPECT_EQ(w.word(120), 3u);
    EXPECT_EQ(textAt(w, 124), "Alice");
    EXPECT_EQ(textAt(w, 164), "SEPA");
    EXPECT_EQ(w.word(172), kTrue);
    EXPECT_EQ(w.word(176), 3u);
    EXPECT_EQ(w.word(180), 0x03000045u);
    EXPECT_EQ(w.word(184), 0u);
    EXPECT_EQ(textAt(w, 200), "+1000");
    EXPECT_EQ(w.word(232), kTrue);
}

TEST_F(CallEvents, NewCallLineHandleFlagAndUserDataBound)
{
    struct Case {
        uint32_t lineId;
        uint32_t userDataBytes;
        uint32_t flag;
        uint32_t sentBytes;
    } cases[] = {{0, 10, 0, 10}, {10, 1024, 1, 1024}, {10, 1025, 1, 1024}, {12, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userDataBytes);
        clearAll();
        CtiNewCallEventMsg m = newCall();
        m.lineHandle.mApiLineId = c.lineId;
        m.userData.mCount = c.userDataBytes;
        for (size_t i = 0; i < CtiUserToUserData::kCapacity; ++i) m.userData.mData[i] = 0xA5;
        const int overflowsBefore = rt.log.count("- ArrayOverflow)");
        sendSignal(CtiNewCallNotify(sessionPid, m));
        const Written w = onlyFrame(kPduNewCall);
        EXPECT_EQ(w.word(40), c.flag);
        EXPECT_EQ(w.word(104), c.sentBytes);
        EXPECT_EQ(rt.log.count("- ArrayOverflow)") - overflowsBefore, c.userDataBytes > 1024 ? 1 : 0);
    }
}

CtiCallStateEventMsg callState()
{
    CtiCallStateEventMsg m;
    m.lineHandle = kLine;
    m.callHandle = kCall;
    m.callState = static_cast<CtiCallState>(4);
    m.stateChangeCause = static_cast<CtiCallStateChangeCause>(9);
    m.callReason = static_cast<decltype(m.callReason)>(5);
    m.farEndpointDorvaneId = 6;
    m.endpointType = static_cast<CtiEndpointType>(1);
    m.auxilaryData = true;
    m.bRemoteInUse = true;
    m.callingPartyInfo = callingParty();
    m.redirectionDestinationInfo.mUnmodifiedDN = std::string(49, '7');
    m.redirectionDestinationInfo.mDN = "700";
    return m;
}

TEST_F(CallEvents, CallStateFormFollowsTheClientsVersion)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{0xCFFFF, kPduCallState}, {0xD0000, kPduCallStateCompact}};
    for (auto [version, pdu] : cases) {
        SCOPED_TRACE(version);
        clearAll();
        setClientVersion(version);
        sendSignal(CtiCallStateNotify(callState()));
        ASSERT_EQ(written().size(), 1u);
        const Written w = written()[0];
        EXPECT_EQ(w.pdu(), pdu);
        EXPECT_EQ(w.word(32), kLine.mCtiHandlerId);
        EXPECT_EQ(w.word(36), kLine.mApiLineId);
        EXPECT_EQ(w.word(40), kCall.mDorvaneId);
        EXPECT_EQ(w.word(44), kCall.mCallLegId);
        EXPECT_EQ(w.word(48), 4u);
        EXPECT_EQ(w.word(52), 9u);
        EXPECT_EQ(w.word(76), 5u);
    }
}

TEST_F(CallEvents, FullCallStateFlagsTheFarEndFromItsNodeAndCutsTheRedirection)
{
    setClientVersion(0xCFFFF);
    CtiCallStateEventMsg m = callState();
    sendSignal(CtiCallStateNotify(m));
    Written w = onlyFrame(kPduCallState);
    EXPECT_EQ(w.word(56), kTrue);
    EXPECT_EQ(w.word(60), 6u);
    EXPECT_EQ(textAt(w, 68), std::string(48, '7'));
    EXPECT_EQ(textAt(w, 80), "1000");
    EXPECT_EQ(textAt(w, 144), "SEPA");

    clearAll();
    m.farEndpointDorvaneId = 0;
    sendSignal(CtiCallStateNotify(m));
    w = onlyFrame(kPduCallState);
    EXPECT_EQ(w.word(56), 0u);   // the record's flag is set, the node is 0
}

// The router's busiest path: a call state reaches the client whether its
// trace lines are on or off, and while the CTI levels are off not one of
// them is formatted. Turned on, the same event writes its lines.
TEST_F(CallEvents, ACallStateWithItsTraceLevelsOffFormatsNoTraceLine)
{
    // The session's levels, and the server category its frame lines carry.
    constexpr uint32_t kCtiLevels = 0x8000 | 0x100000 | 0x200000 | 0x400000 | 0x800;
    const char* const kInside = "[CTI-INFO] [CTIHandler::ready_CtiCallStateNotify]     Inside ready_CtiCallStateNotify";
    struct Case {
        const char* what;
        uint32_t typeFlags;
        bool formats;
    };
    const Case cases[] = {
        {"every CTI level off", ~kCtiLevels, false},
        {"the SDL trace mask empty", 0, false},
        {"every level on", 0xFFFFFFFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearAll();
        sdlRuntime().trace().typeFlags = c.typeFlags;
        const int insideBefore = rt.log.count(kInside);
        const uint64_t before = ctitrace::formattedLines();
        sendSignal(CtiCallStateNotify(callState()));
        const uint64_t formatted = ctitrace::formattedLines() - before;
        traceEverySignal();
        EXPECT_EQ(written().size(), 1u);
        if (c.formats) {
            EXPECT_GT(formatted, 0u);
            EXPECT_EQ(rt.log.count(kInside) - insideBefore, 1);
        } else {
            EXPECT_EQ(formatted, 0u);
            EXPECT_EQ(rt.log.count(kInside) - insideBefore, 0);
        }
    }
}

// Every party of a record with each of its texts at its longest, unlike any
// other record of these tests.
template <class Record>
void longestParties(Record& m)
{
    CTIPartyInfo* parties[] = {&m.callingPartyInfo, &m.calledPartyInfo, &m.originalCalledPartyInfo,
                               &m.lastRedirectingPartyInfo};
    char c = 'Q';
    for (CTIPartyInfo* p : parties) {
        p->mDN = std::string(49, c);
        p->mUnmodifiedDN = std::string(49, static_cast<char>(c + 1));
        p->mURL.urlType = CTI_SIP_URL;
        p->mURL.user = std::string(100, static_cast<char>(c + 2));
        p->mURL.host = std::string(100, static_cast<char>(c + 3));
        p->mPartition = std::string(64, static_cast<char>(c + 4));
        p->mVoiceMailbox = std::string(49, static_cast<char>(c + 5));
        p->mDisplayName = std::string(99, static_cast<char>(c + 6));
        p->mUnicodeDisplayName = std::wstring(99, L'\u4E2D').c_str();
        p->mNumberPI = p->mNamePI = true;
        ++c;
    }
    m.callingPartyInfo.mDeviceName = std::string(128, 'd');
    m.callingPartyInfo.mGlobalizedCgpn = std::string(49, '+');
    m.callingPartyInfo.mHuntMemberInfo.mDn = std::string(49, 'h');
    m.calledPartyInfo.mDeviceName = std::string(128, 'e');
    m.calledPartyInfo.mHuntMemberInfo.mPartition = std::string(64, 'p');
}

// An event after one with every text at its longest and every field set
// is written as it was when it came first: nothing of the longer one is
// left in it, in either call-state form or a new call.
TEST_F(CallEvents, AnEventAfterALongerOneIsWrittenAsItWasBeforeIt)
{
    struct Case {
        const char* what;
        uint32_t version, pdu;
        std::function<void()> sendShort, sendLong;
    };
    auto longState = [] {
        CtiCallStateEventMsg m = callState();
        longestParties(m);
        m.redirectionDestinationInfo.mUnmodifiedDN = std::string(49, 'R');
        m.redirectionDestinationInfo.mPartition = std::string(64, 'P');
        m.redirectionDestinationInfo.mURL.urlType = CTI_SIP_URL;
        m.redirectionDestinationInfo.mURL.user = std::string(100, 'U');
        m.huntCallClearedAtMember = static_cast<decltype(m.huntCallClearedAtMember)>(1);
        m.OverallCallSecurityStatus = static_cast<decltype(m.OverallCallSecurityStatus)>(3);
        m.farEndpointDorvaneId = 9;
        m.callingPartyIpAddr = 0x0100007F;
        return m;
    };
    auto shortState = [] {
        CtiCallStateEventMsg m;
        m.lineHandle = kLine;
        m.callHandle = kCall;
        m.callState = static_cast<CtiCallState>(1);
        return m;
    };
    auto longNewCall = [] {
        CtiNewCallEventMsg m = newCall();
        longestParties(m);
        m.deviceName = std::string(128, 'S');
        m.userData.mCount = 40;
        for (uint32_t i = 0; i < 40; ++i) m.userData.mData[i] = static_cast<unsigned char>(0xC0 + i);
        m.UniqueProtocolCallRef = std::string(33, 'u').c_str();
        return m;
    };
    auto shortNewCall = [] {
        CtiNewCallEventMsg m;
        m.lineHandle = kLine;
        m.callHandle = kCall;
        return m;
    };
    const Case cases[] = {
        {"call state, full form", 0xCFFFF, kPduCallState,
         [&] { sendSignal(CtiCallStateNotify(shortState())); }, [&] { sendSignal(CtiCallStateNotify(longState())); }},
        {"call state, compact form", 0xD0000, kPduCallStateCompact,
         [&] { sendSignal(CtiCallStateNotify(shortState())); }, [&] { sendSignal(CtiCallStateNotify(longState())); }},
        {"new call", 0xD0000, kPduNewCall, [&] { sendSignal(CtiNewCallNotify(sessionPid, shortNewCall())); },
         [&] { sendSignal(CtiNewCallNotify(sessionPid, longNewCall())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearAll();
        setClientVersion(c.version);
        c.sendShort();
        const Written first = onlyFrame(c.pdu);
        clearAll();
        c.sendLong();
        const Written longer = onlyFrame(c.pdu);
        EXPECT_GT(longer.bytes.size(), first.bytes.size());
        clearAll();
        c.sendShort();
        EXPECT_EQ(onlyFrame(c.pdu).bytes, first.bytes);
    }
}

TEST_F(CallEvents, CompactCallStateCarriesTheRedirectionsUnmodifiedNumber)
{
    setClientVersion(0xD0000);
    sendSignal(CtiCallStateNotify(callState()));
    const Written w = onlyFrame(kPduCallStateCompact);
    EXPECT_EQ(textAt(w, 56), std::string(49, '7'));
    EXPECT_EQ(w.word(80), kTrue);
}

TEST_F(CallEvents, PartyChangeCarriesBothParties)
{
    CtiCallInfoChangeEventMsg m;
    m.lineHandle = kLine;
    m.callHandle = kCall;
    m.callingPartyInfoChange = true;
    m.callingPartyInfo = callingParty();
    m.calledPartyInfo.mDN = "2000";
    CtiCallInfoChangeNotify notice;
    notice.mCallInfoChangeEvent = m;
    sendSignal(notice);
    const Written w = onlyFrame(kPduPartyInfo);
    const auto d = decoded(w);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->handle("mApiCallHandle"), std::make_pair(kCall.mDorvaneId, kCall.mCallLegId));
    EXPECT_EQ(w.word(48), kTrue);
    EXPECT_EQ(w.word(68), 0u);
    EXPECT_EQ(d->text("mCallingPartyInfo.dn"), "1000");
    EXPECT_EQ(d->text("mCalledPartyInfo.dn"), "2000");
}

CtiExistingCallEventSigs existingCall(uint32_t parties)
{
    CtiExistingCallEventSigs e;
    e.lineHandle = kLine;
    e.callHandle = kCall;
    e.globalCallHandle = kGlobal;
    e.callState = static_cast<CtiCallState>(2);
    e.deviceName = "SEPB";
    e.nConf = parties;
    for (uint32_t i = 0; i < kCtiMaxConferenceEntries; ++i) {
        e.conferenceParticipantInfo[i].ci = (10u << 24) | (100 + i);
        e.conferenceParticipantInfo[i].partyDnInfo.dn = ("30" + std::to_string(i)).c_str();
    }
    e.conferenceController.ci = (10u << 24) | 99;
    return e;
}

TEST_F(CallEvents, ExistingCallPartiesTakeTheirHandlesFromTheirCallIds)
{
    sendSignal(CtiExistingCallNotify(sessionPid, existingCall(3)));
    const auto d = decoded(onlyFrame(kPduExistingCall));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->handle("mApiCallHandle"), std::make_pair(kCall.mDorvaneId, kCall.mCallLegId));
    EXPECT_EQ(d->handle("mGlobalCallHandle"), std::make_pair(kGlobal.mDorvaneId, kGlobal.mCallId));
    EXPECT_EQ(d->word("mCallState"), 2u);
    EXPECT_EQ(d->count("mConferenceParticipants"), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        const std::string at = "mConferenceParticipants[" + std::to_string(i) + "]";
        EXPECT_EQ(d->handle(at + ".mParticipantCH"), std::make_pair(10u, (10u << 24) | (100 + i)));
        EXPECT_EQ(d->text(at + ".mParticipantDnInfo.dn"), "30" + std::to_string(i));
    }
    EXPECT_EQ(d->handle("mConferenceController.mParticipantCH"), std::make_pair(10u, (10u << 24) | 99));

    clearAll();
    sendSignal(CtiExistingCallNotify(sessionPid, existingCall(0)));
    const auto none = decoded(onlyFrame(kPduExistingCall));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->count("mConferenceParticipants"), 0u);
    EXPECT_EQ(none->handle("mConferenceController.mParticipantCH"), std::make_pair(10u, (10u << 24) | 99));
}

// ---------------------------------------------------------------- conference and transfer

CtiLineCallTransferEndedNotify transferEnded(uint32_t idle)
{
    CtiLineCallTransferEndedNotify n;
    n.mLineHandle = kLine;
    n.mTransactionId = 81;
    n.bSuccess = true;
    n.mNumberOfIdleCallHandles = idle;
    for (uint32_t i = 0; i < kCtiMaxIdleCalls; ++i) n.mIdleCallHandle[i] = CCtiApiCallHandle(3, 0x03000100 + i);
    return n;
}

TEST_F(CallEvents, TransferEndedCarriesItsIdleCallsAtTheLayoutsOffsets)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{3, 3}, {16, 16}, {20, 16}};
    for (auto [given, sent] : cases) {
        SCOPED_TRACE(given);
        clearAll();
        sendSignal(transferEnded(given));
        const Written w = onlyFrame(kPduTransferEnded);
        EXPECT_EQ(w.word(32), kLine.mCtiHandlerId);
        EXPECT_EQ(w.word(36), kLine.mApiLineId);
        EXPECT_EQ(w.word(40), 81u);
        EXPECT_EQ(w.word(44), kTrue);
        EXPECT_EQ(w.word(48), 0u);
        // The array reference: offset, bytes, count, element size.
        EXPECT_EQ(w.word(52), 68u);
        EXPECT_EQ(w.word(56), 8 * sent);
        EXPECT_EQ(w.word(60), sent);
        EXPECT_EQ(w.word(64), 8u);
        ASSERT_EQ(w.bytes.size(), 68u + 8 * sent);
        for (uint32_t i = 0; i < sent; ++i) {
            EXPECT_EQ(w.word(68 + 8 * i), 3u);
            EXPECT_EQ(w.word(72 + 8 * i), 0x03000100 + i);
        }
    }
}

TEST_F(CallEvents, ConferenceStartedCarriesTheSecondaryCallsAndTheirTypes)
{
    CtiLineCallConferenceStartedNotify n;
    n.lineHandle = kLine;
    n.transactionId = 9;
    n.controllerDeviceName = "SEPA";
    n.primaryCallGcId = kGlobal;
    n.secondaryCallCount = 2;
    n.secondaryCallGcId[0] = CCtiApiGlobalCallHandle(3, 1);
    n.secondaryCallGcId[1] = CCtiApiGlobalCallHandle(3, 2);
    n.secondaryCallTypes[0] = 1;
    n.secondaryCallTypes[1] = 16;
    n.secondaryCallTypes[2] = 99;   // past the count: not sent
    sendSignal(n);
    const auto d = decoded(onlyFrame(kPduConferenceStarted));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->handle("mApiLineHandle"), std::make_pair(kLine.mCtiHandlerId, kLine.mApiLineId));
    EXPECT_EQ(d->word("mTransactionId"), 9u);
    EXPECT_EQ(d->count("mSecondaryCallGcId"), 2u);
    EXPECT_EQ(d->handle("mSecondaryCallGcId[1]"), std::make_pair(3u, 2u));
    EXPECT_EQ(d->word("mSecondaryCallTypes[0]"), 1u);
    EXPECT_EQ(d->word("mSecondaryCallTypes[1]"), 16u);
}

CtiCallConferenceStateChangedNotify conferenceState(int32_t parties, uint32_t idle)
{
    CtiCallConferenceStateChangedNotify n;
    n.mLineHandle = kLine;
    n.mCallHandle = kCall;
    n.mGci = kGlobal;
    n.mConfId = 12;
    n.mConfActionFlag = 2;
    n.mNumberOfParticipants = parties;
    n.mNumberOfIdleCallHandles = idle;
    n.mControllerDeviceName = "SEPA";
    n.mChangedParticipant.mParticipantCH = CCtiApiCallHandle(3, 0x03000200);
    n.mChangedParticipant.mParticipantDnInfo.dn = "4000";
    n.mChangedParticipant.mParticipantDnInfo.url.port = 5060;
    n.mChangedParticipant.mParticipantDnInfo.url.transport = static_cast<CtiApiTransType>(1);
    n.mChangedParticipant.mParticipantDnInfo.url.urlType = static_cast<CtiApiUrlType>(1);
    for (uint32_t i = 0; i < kCtiMaxConferenceEntries; ++i) {
        n.mParticipantInfos[i].mParticipantCH = CCtiApiCallHandle(3, 0x03000300 + i);
        n.mIdleCallHandle[i] = CCtiApiCallHandle(3, 0x03000400 + i);
    }
    return n;
}

TEST_F(CallEvents, ConferenceStateChangeCarriesItsPartiesAndTracesEach)
{
    sendSignal(conferenceState(5, 2));
    const auto d = decoded(onlyFrame(kPduConferenceState));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->handle("mCallHandle"), std::make_pair(kCall.mDorvaneId, kCall.mCallLegId));
    EXPECT_EQ(d->word("mConferenceStateChangedId"), 12u);
    EXPECT_EQ(d->word("mConfActionFlag"), 2u);
    EXPECT_EQ(d->count("mOtherParticipantsInfo"), 5u);
    EXPECT_EQ(d->handle("mOtherParticipantsInfo[4].mParticipantCH"), std::make_pair(3u, 0x03000304u));
    EXPECT_EQ(d->handle("mChangedParticipantInfo.mParticipantCH"), std::make_pair(3u, 0x03000200u));
    EXPECT_EQ(d->count("mIdleCallHandle"), 2u);
    EXPECT_EQ(d->text("mControllerDeviceName"), "SEPA");

    EXPECT_EQ(rt.log.count("Action=2 NumParticipants=5"), 1);
    EXPECT_EQ(rt.log.count("ChangedParty CH=3|50332160 uDN= DN=4000"), 1);
    EXPECT_EQ(rt.log.count(":5060-1-1"), 1);
    EXPECT_EQ(rt.log.count("   Controller CH="), 1);
    EXPECT_EQ(rt.log.count("   Requestor CH="), 1);
    EXPECT_EQ(rt.log.count("Participant[4] CH=3|50332420"), 1);
    EXPECT_EQ(rt.log.count("Participant[5]"), 0);
}

// Counts past the 16 entries, or below zero, are sent as what the list holds.
TEST_F(CallEvents, ListCountsAreKeptWithinTheSixteenEntries)
{
    const std::pair<int32_t, uint32_t> cases[] = {{20, 16}, {-1, 0}, {16, 16}};
    for (auto [given, sent] : cases) {
        SCOPED_TRACE(given);
        clearAll();
        const int clampsBefore = rt.log.count("outside 0..16");
        sendSignal(conferenceState(given, 20));
        const auto d = decoded(onlyFrame(kPduConferenceState));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->count("mOtherParticipantsInfo"), sent);
        EXPECT_EQ(d->count("mIdleCallHandle"), 16u);
        // The idle count of 20 is one error line; a party count outside the list another.
        EXPECT_EQ(rt.log.count("outside 0..16") - clampsBefore, given == 16 ? 1 : 2);
    }
    clearAll();
    CtiLineCallConferenceEndedNotify ended;
    ended.mLineHandle = kLine;
    ended.mNumberOfIdleCallHandles = 20;
    sendSignal(ended);
    const auto e = decoded(onlyFrame(kPduConferenceEnded));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->count("mIdleCallHandle"), 16u);
}

TEST_F(CallEvents, TransferStartedCarriesBothCalls)
{
    CtiLineCallTransferStartedNotify n;
    n.lineHandle = kLine;
    n.transactionId = 4;
    n.primaryCallGcId = kGlobal;
    n.secondaryCallGcId = CCtiApiGlobalCallHandle(3, 5151);
    n.primaryCallHandle = kCall;
    n.secondaryCallHandle = CCtiApiCallHandle(3, 0x03000045);
    n.controllerDeviceName = "SEPA";
    sendSignal(n);
    const auto d = decoded(onlyFrame(kPduTransferStarted));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->word("mTransactionId"), 4u);
    EXPECT_EQ(d->handle("mPrimaryGlobalCallHandle"), std::make_pair(3u, 5150u));
    EXPECT_EQ(d->handle("mSecondaryGlobalCallHandle"), std::make_pair(3u, 5151u));
    EXPECT_EQ(d->handle("mSecondaryCallHandle"), std::make_pair(3u, 0x03000045u));
}

TEST_F(CallEvents, FailedTransferAndConferenceGiveNoEvent)
{
    CtiLineCallTransferFailedNotify transfer;
    transfer.mLineHandle = kLine;
    CtiLineCallConferenceFailedNotify conference;
    conference.mLineHandle = kLine;
    sendSignal(transfer);
    sendSignal(conference);
    EXPECT_TRUE(written().empty());
    EXPECT_TRUE(alarms->raised.empty());
}

// The copies of one notice for the line's other applications each give the
// frame a notice of their own line alone gives: whatever a copy names or
// changes, and whichever form the client reads.
TEST_F(CallEvents, EachCopyOfANoticeGivesTheFrameOfItsOwnLineAlone)
{
    const CCtiApiLineHandle other(0x02000000, 12), unnamed(0x03000000, 0);
    struct Case {
        const char* what;
        uint32_t firstVersion, copyVersion, pdu;
        // The notice for kLine, and from it the copy's own notice.
        std::function<std::unique_ptr<SdlSignal>()> notice;
        std::function<void(SdlSignal&)> toCopy;
        // A notice of the copy's line alone, with what the copy holds.
        std::function<std::unique_ptr<SdlSignal>()> alone;
    };
    auto newCallOn = [this](const CCtiApiLineHandle& line, const char* called) {
        CtiNewCallEventMsg m = newCall();
        m.lineHandle = line;
        m.calledPartyInfo.mDN = called;
        return std::make_unique<CtiNewCallNotify>(sessionPid, m);
    };
    auto stateOn = [](const CCtiApiLineHandle& line, const char* called) {
        CtiCallStateEventMsg m = callState();
        m.lineHandle = line;
        m.calledPartyInfo.mDN = called;
        return std::make_unique<CtiCallStateNotify>(m);
    };
    auto newCallTo = [](const CCtiApiLineHandle& line) {
        return [line](SdlSignal& s) { static_cast<CtiNewCallNotify&>(s).mNewCallEvent.setLineHandle(line); };
    };
    auto stateTo = [](const CCtiApiLineHandle& line) {
        return [line](SdlSignal& s) { static_cast<CtiCallStateNotify&>(s).mCallStateEvent.setLineHandle(line); };
    };
    const Case cases[] = {
        {"new call, another line", 0xD0000, 0xD0000, kPduNewCall, [&] { return newCallOn(kLine, "2000"); },
         newCallTo(other), [&] { return newCallOn(other, "2000"); }},
        {"new call, a line whose id is not given", 0xD0000, 0xD0000, kPduNewCall,
         [&] { return newCallOn(kLine, "2000"); }, newCallTo(unnamed), [&] { return newCallOn(unnamed, "2000"); }},
        {"new call, the copy changes a party", 0xD0000, 0xD0000, kPduNewCall, [&] { return newCallOn(kLine, "2000"); },
         [&](SdlSignal& s) {
             newCallTo(other)(s);
             static_cast<CtiNewCallNotify&>(s).mNewCallEvent.edit().calledPartyInfo.mDN = "3000";
         },
         [&] { return newCallOn(other, "3000"); }},
        {"new call, a client of an older version", 0xD0000, 0x80000, kPduNewCall,
         [&] { return newCallOn(kLine, "2000"); }, newCallTo(other), [&] { return newCallOn(other, "2000"); }},
        {"call state, full form", 0xCFFFF, 0xCFFFF, kPduCallState, [&] { return stateOn(kLine, "2000"); },
         stateTo(other), [&] { return stateOn(other, "2000"); }},
        {"call state, compact form", 0xD0000, 0xD0000, kPduCallStateCompact, [&] { return stateOn(kLine, "2000"); },
         stateTo(other), [&] { return stateOn(other, "2000"); }},
        {"call state, compact after full", 0xCFFFF, 0xD0000, kPduCallStateCompact,
         [&] { return stateOn(kLine, "2000"); }, stateTo(other), [&] { return stateOn(other, "2000"); }},
        {"call state, the copy changes a party", 0xCFFFF, 0xCFFFF, kPduCallState,
         [&] { return stateOn(kLine, "2000"); },
         [&](SdlSignal& s) {
             stateTo(other)(s);
             static_cast<CtiCallStateNotify&>(s).mCallStateEvent.edit().calledPartyInfo.mDN = "3000";
         },
         [&] { return stateOn(other, "3000"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setClientVersion(c.copyVersion);
        clearAll();
        sendSignal(*c.alone());
        const Written expected = onlyFrame(c.pdu);
        ASSERT_FALSE(expected.bytes.empty());

        setClientVersion(c.firstVersion);
        const std::unique_ptr<SdlSignal> original = c.notice();
        sendSignal(*original);
        std::unique_ptr<SdlSignal> copy(original->createCopy());
        c.toCopy(*copy);
        setClientVersion(c.copyVersion);
        clearAll();
        sendSignal(*copy);
        EXPECT_EQ(onlyFrame(c.pdu).bytes, expected.bytes);
        // The original heard again is still its own line's.
        setClientVersion(c.firstVersion);
        clearAll();
        sendSignal(*original);
        const std::vector<Written> again = written();
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0].word(32), kLine.mCtiHandlerId);
        EXPECT_EQ(again[0].word(36), kLine.mApiLineId);
    }
}

}  // namespace
