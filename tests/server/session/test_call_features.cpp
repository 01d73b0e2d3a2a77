// The call features' notices as client events: one table, each notice with
// the one event it gives and the words of that event at their offsets.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationNotify.h"
#include "support/qbe/QbeMessages.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

const CCtiApiLineHandle kLine(0x01000000, 12);
const CCtiApiCallHandle kCall(3, 0x03000050);
constexpr uint32_t kTrue = 0xFFFFFFFF;

// A word of the event's frame and the value it must hold.
struct At {
    uint32_t offset;
    uint32_t value;
};

struct FeatureCase {
    const char* name;
    std::function<std::unique_ptr<SdlSignal>()> make;
    uint32_t pdu;
    // Line-call events start with both handles; line events with the line's.
    bool callHandle;
    std::vector<At> words;
};

template <class S>
std::unique_ptr<S> onCall()
{
    auto s = std::make_unique<S>();
    s->mLineHandle = kLine;
    s->mCallHandle = kCall;
    return s;
}
template <class S>
std::unique_ptr<S> onNode()
{
    auto s = std::make_unique<S>();
    s->dorvaneId = 7;
    s->lineHandle = kLine;
    s->callHandle = kCall;
    s->globalCallHandle = CCtiApiGlobalCallHandle(3, 600);
    return s;
}
template <class S>
std::unique_ptr<SdlSignal> up(std::unique_ptr<S> s)
{
    return std::unique_ptr<SdlSignal>(std::move(s));
}

const FeatureCase kFeatures[] = {
    {"tone: tone, feature, code, direction", [] {
         auto s = onNode<CtiToneChangeNotify>();
         s->tone = 45;
         s->mToneDirection = 2;
         s->featureId = 121;
         s->codesRequired = 1;
         return up(std::move(s));
     }, 89, true, {{48, 45}, {52, 121}, {56, 1}, {60, 2}}},
    {"digit", [] {
         auto s = onNode<CtiDTMFNotify>();
         s->dtmfSignal = 11;
         return up(std::move(s));
     }, 86, true, {{48, 11}}},
    {"digits played", [] {
         auto s = std::make_unique<CtiLinePlayDTMFCompleteNotify>();
         s->lineHandle = kLine;
         s->callHandle = kCall;
         s->dwSequenceNumber = 66;
         s->dwResult = 0x8CCC0067;
         return up(std::move(s));
     }, 106, true, {{48, 66}, {52, 0x8CCC0067}}},
    {"ringing", [] {
         auto s = std::make_unique<CtiRingingNotify>();
         s->mRingingEvent.lineHandle = kLine;
         s->mRingingEvent.callHandle = kCall;
         return up(std::move(s));
     }, 87, true, {}},
    {"monitoring started", [] {
         auto s = onCall<CtiCallMonitoringStartedNotify>();
         s->mMonitorMode = 2;
         s->mActiveToneDirection = 1;
         return up(std::move(s));
     }, 237, true, {{48, 2}, {52, 1}}},
    {"monitoring ended", [] {
         auto s = onCall<CtiCallMonitoringEndedNotify>();
         s->mMonitorMode = 1;
         s->mCause = 17;
         s->mClearType = 2;
         s->mActiveToneDirection = 3;
         return up(std::move(s));
     }, 238, true, {{48, 1}, {52, 17}, {56, 2}, {60, 3}}},
    {"monitor updated", [] {
         auto s = onCall<CtiCallMonitorUpdatedNotify>();
         s->mMonitorMode = 2;
         s->mActiveToneDirection = 0;
         return up(std::move(s));
     }, 275, true, {{48, 2}, {52, 0}}},
    {"recording started", [] { return up(onCall<CtiCallRecordingStartedNotify>()); }, 239, true, {}},
    {"recording ended", [] {
         auto s = onCall<CtiCallRecordingEndedNotify>();
         s->mCause = 5;
         s->mClearType = 1;
         return up(std::move(s));
     }, 240, true, {{48, 5}, {52, 1}}},
    {"recording failed", [] {
         auto s = onCall<CtiCallRecordingFailedNotify>();
         s->mCause = 8;
         return up(std::move(s));
     }, 312, true, {{48, 8}}},
    {"media to the bridge started", [] { return up(onCall<CtiCallSendMediaToBIBStartedNotify>()); }, 271, true, {}},
    {"media to the bridge ended", [] {
         auto s = onCall<CtiCallSendMediaToBIBEndedNotify>();
         s->mSuccess = true;
         s->mClearType = 4;
         return up(std::move(s));
     }, 272, true, {{48, kTrue}, {52, 4}}},
    {"announcement ended", [] {
         auto s = onCall<CtiCallAnnouncementEndedNotify>();
         s->mSuccess = false;
         s->mCause = 9;
         return up(std::move(s));
     }, 308, true, {{48, 0}, {52, 9}}},
    {"announcement error", [] {
         auto s = onCall<CtiCallAnnouncementErrorNotify>();
         s->mCause = 10;
         return up(std::move(s));
     }, 309, true, {{48, 10}}},
    {"feature cancelled", [] {
         auto s = onCall<CtiCallFeatureCancelledEventNotify>();
         s->secondCallHandle = CCtiApiCallHandle(3, 0x03000051);
         return up(std::move(s));
     }, 251, true, {{48, 3}, {52, 0x03000051}}},
    {"call present", [] {
         auto s = onCall<CtiCallPresentEventNotify>();
         s->mValue = true;
         return up(std::move(s));
     }, 249, true, {{48, kTrue}}},
    {"security status", [] {
         auto s = onCall<CtiCallSecurityStatusUpdateNotify>();
         s->mValue = 3;
         return up(std::move(s));
     }, 245, true, {{48, 3}}},
    {"hold reversion", [] { return up(onCall<CtiLineCallHoldReversionNotify>()); }, 223, true, {}},
    {"barge ended", [] {
         auto s = std::make_unique<CtiBargeEndedNotify>();
         s->mLineHandle = kLine;
         s->mTransactionId = 31;
         s->bSuccess = true;
         return up(std::move(s));
     }, 177, false, {{40, 31}, {44, kTrue}, {48, 0}}},
    {"c-barge ended", [] {
         auto s = std::make_unique<CtiCBargeEndedNotify>();
         s->mLineHandle = kLine;
         s->mTransactionId = 32;
         s->bRemoteInUse = true;
         return up(std::move(s));
     }, 197, false, {{40, 32}, {44, 0}, {48, kTrue}}},
};

using CallFeatureEvents = CallSession;

TEST_F(CallFeatureEvents, EachNoticeGivesItsOneEvent)
{
    for (const FeatureCase& c : kFeatures) {
        SCOPED_TRACE(c.name);
        clearAll();
        sendSignal(*c.make());
        ASSERT_EQ(written().size(), 1u);
        const Written w = written()[0];
        EXPECT_EQ(w.pdu(), c.pdu);
        EXPECT_EQ(w.word(32), kLine.mCtiHandlerId);
        EXPECT_EQ(w.word(36), kLine.mApiLineId);
        if (c.callHandle) {
            EXPECT_EQ(w.word(40), kCall.mDorvaneId);
            EXPECT_EQ(w.word(44), kCall.mCallLegId);
        }
        for (const At& a : c.words) EXPECT_EQ(w.word(a.offset), a.value) << "at " << a.offset;
    }
}

std::optional<qbetest::Message> decoded(const Written& w)
{
    std::string why;
    auto m = qbetest::decode(std::string(w.bytes.begin(), w.bytes.end()), &why);
    EXPECT_TRUE(m.has_value()) << why;
    return m;
}

CtiBargeStartedEventSigs barge()
{
    CtiBargeStartedEventSigs b;
    b.lineHandle = kLine;
    b.transactionId = 40;
    b.controllerNumber.unmodifiedDn = "1000";
    b.controllerName.displayName = "Carol";
    b.requestorNumber.unmodifiedDn = "2000";
    b.requestorName.displayName = "Dave";
    b.primaryGCId = CCtiApiGlobalCallHandle(3, 700);
    b.secondaryGCId = CCtiApiGlobalCallHandle(3, 701);
    return b;
}

// A barge names its controller only; a conference barge its requestor too.
TEST_F(CallFeatureEvents, BargeStartedNamesTheControllerAndCBargeTheRequestorToo)
{
    CtiBargeStartedNotify plain;
    static_cast<CtiBargeStartedEventSigs&>(plain) = barge();
    sendSignal(plain);
    const Written w = onlyFrame(176);
    EXPECT_EQ(w.word(40), 40u);
    EXPECT_EQ(textAt(w, 44), "1000");
    EXPECT_EQ(textAt(w, 52), "Carol");
    EXPECT_EQ(w.word(64), 700u);
    EXPECT_EQ(w.word(72), 701u);
    EXPECT_EQ(std::string(w.bytes.begin(), w.bytes.end()).find("Dave"), std::string::npos);

    clearAll();
    CtiCBargeStartedNotify conference;
    static_cast<CtiBargeStartedEventSigs&>(conference) = barge();
    sendSignal(conference);
    const Written c = onlyFrame(196);
    EXPECT_EQ(textAt(c, 44), "1000");
    EXPECT_EQ(textAt(c, 112), "2000");
    EXPECT_EQ(textAt(c, 120), "Dave");
}

TEST_F(CallFeatureEvents, SelectStatusSitsBetweenTheFlagsAndTheNumbers)
{
    CtiCallSelectChangedNotify n;
    n.lineHandle = kLine;
    n.callHandle = kCall;
    n.callSelectStatus = 2;
    n.bRemoteInUse = true;
    n.callingPartyInfo.dn = "1000";
    n.callingPartyNameInfo.displayName = "Alice";
    sendSignal(n);
    const auto d = decoded(onlyFrame(200));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->word("mCallSelectStatus"), 2u);
    EXPECT_EQ(d->word("mbRemoteInUse"), kTrue);
    EXPECT_EQ(d->text("mCallingPartyInfo.dn"), "1000");
    EXPECT_EQ(d->text("mCallingPartyName.displayName"), "Alice");
}

TEST_F(CallFeatureEvents, AnAnnouncementIdIsCutTo128Characters)
{
    const std::pair<size_t, size_t> cases[] = {{200, 128}, {128, 128}, {5, 5}};
    for (auto [given, sent] : cases) {
        clearAll();
        auto n = onCall<CtiCallAnnouncementStartedNotify>();
        n->mAnnId = std::string(given, 'a');
        sendSignal(*n);
        EXPECT_EQ(textAt(onlyFrame(307), 48), std::string(sent, 'a')) << given;
    }
}

TEST_F(CallFeatureEvents, LineNoticesRepeatTheirHandlesAndFields)
{
    CtiLineHuntCallStatusNotify hunt;
    hunt.mLineHandle = kLine;
    hunt.mCallHandle = kCall;
    hunt.mHLCallDisposition = static_cast<CtiApiHuntListCallDispositionType>(2);
    hunt.mCallRerouteDN = "5000";
    hunt.mCallReroutePartition = "P5";
    sendSignal(hunt);
    const auto h = decoded(onlyFrame(255));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->text("mCallRerouteDN"), "5000");
    EXPECT_EQ(h->text("mCallReroutePartition"), "P5");

    clearAll();
    CtiLineMonitorTerminatedEventNotify ended;
    ended.mLineHandle = kLine;
    ended.mTargetDn = "6000";
    ended.mTargetCallHandle = kCall;
    ended.mOrigSupervisorDeviceName = "SEPSUP";
    ended.mTransactionId = 44;
    ended.mCause = static_cast<CtiCallStateChangeCause>(12);
    sendSignal(ended);
    const auto m = decoded(onlyFrame(265));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text("mTargetDN"), "6000");
    EXPECT_EQ(m->text("mOrigSupervisorDeviceName"), "SEPSUP");
    EXPECT_EQ(m->word("mTransactionId"), 44u);
    EXPECT_EQ(m->word("mCause"), 12u);
}

TEST_F(CallFeatureEvents, CallAttributesCarryTheForkingDevice)
{
    auto n = onCall<CtiCallAttributeInfoNotify>();
    n->mCallAttribute = 3;
    n->mbExistingCall = true;
    n->mCallID = 71;
    n->mLinePattern = "1000";
    n->mLinePartition = "P1";
    n->mDeviceName = "SEPA";
    n->mTransactionId = 5;
    n->mActiveToneDirection = 2;
    n->mCallRecordingType = 1;
    n->mForkingDeviceType = 9;
    n->mForkingDeviceName = "SEPFORK";
    n->mProtocolReferenceGUID = "guid-1";
    n->mForkingClusterID = "cluster-a";
    sendSignal(*n);
    const Written w = onlyFrame(241);
    EXPECT_EQ(w.word(48), 3u);
    EXPECT_EQ(w.word(52), 71u);
    EXPECT_EQ(textAt(w, 56), "1000");
    EXPECT_EQ(textAt(w, 64), "P1");
    EXPECT_EQ(textAt(w, 72), "SEPA");
    EXPECT_EQ(w.word(80), kTrue);
    EXPECT_EQ(w.word(84), 5u);
    EXPECT_EQ(w.word(88), 2u);
    EXPECT_EQ(w.word(96), 9u);
    EXPECT_EQ(textAt(w, 100), "SEPFORK");
    EXPECT_EQ(textAt(w, 108), "guid-1");
    EXPECT_EQ(textAt(w, 116), "cluster-a");
}

}  // namespace
