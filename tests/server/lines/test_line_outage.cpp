// Calls across an outage of the line: the application hears each call it
// knows paused when the line goes out of service; once the line is back,
// what call control shows of the call decides whether it resumes or ends
// (Idle, then its close), and a line that stays away ends them all after
// the hold time.

#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationNotify.h"
#include "tests/server/lines/LineFixture.h"

namespace linetest {
namespace {

const CCtiApiCallHandle kHeldCall(2, 301);
const CCtiApiCallHandle kOtherCall(2, 302);
constexpr uint32_t kNoCallsThere = 0x8CCC00C8;
constexpr uint32_t kSnapshotRefused = 0x8CCC0071;

class OutageTest : public LineTest {
public:
    // App 0 with the call and state, close, existing-call, new-call,
    // completed and orphan bits, and one connected call.
    void SetUp() override
    {
        LineTest::SetUp();
        start();
    }
    // A line of its own, opened anew.
    void start()
    {
        line = std::make_unique<ServerLine>(host);
        host->received.clear();
        handedHolds.clear();
        appHandle = openReady(0, filter({2, 3, 4, 8, 9, 24, 44}));
        CtiNewCallNotify fresh;
        fresh.mNewCallEvent.edit().lineHandle = line->mLocalHandle;
        fresh.mNewCallEvent.edit().callHandle = kHeldCall;
        fresh.mNewCallEvent.edit().dorvaneId = kStationNode;
        line->newCallNotify(fresh);
        callState(kHeldCall, CtiConnectedState);
        rt.drain();
        apps[0]->received.clear();
    }
    ServerOpenedLine& opened() { return *line->openedLine(appHandle); }

    void callState(const CCtiApiCallHandle& call, CtiCallState state)
    {
        CtiCallStateNotify n;
        n.mCallStateEvent.edit().lineHandle = line->mLocalHandle;
        n.mCallStateEvent.edit().callHandle = call;
        n.mCallStateEvent.edit().callState = state;
        line->callStateNotify(n);
    }
    void existing(const CCtiApiCallHandle& call, CtiCallState state, bool more)
    {
        existingTo(appHandle, call, state, more);
    }
    void existingTo(const CCtiApiLineHandle& routing, const CCtiApiCallHandle& call, CtiCallState state, bool more)
    {
        CtiExistingCallNotify n;
        n.mExistingCallEvent.lineHandle = line->mLocalHandle;
        n.mExistingCallEvent.routingHandle = routing;
        n.mExistingCallEvent.callHandle = call;
        n.mExistingCallEvent.callState = state;
        n.mExistingCallEvent.more = more;
        line->existingCallNotify(n);
    }
    void snapshotAnswer(uint32_t result)
    {
        CtiExistingCallEventRes res;
        res.lineHandle = line->mLocalHandle;
        res.routingHandle = appHandle;
        res.mResult = result;
        line->existingCallEventRes(res);
    }
    void newCall(const CCtiApiCallHandle& call)
    {
        CtiNewCallNotify n;
        n.mNewCallEvent.edit().lineHandle = line->mLocalHandle;
        n.mNewCallEvent.edit().callHandle = call;
        line->newCallNotify(n);
    }
    void outage()
    {
        CtiLineOutOfServiceNotify out;
        out.outOfServiceReason = CtiOutOfService_CallControlFailure;
        line->outOfServiceNotify(out);
        rt.drain();
    }
    void back()
    {
        CtiLineInServiceNotify in;
        line->inServiceNotify(in);
        rt.drain();
    }
    // Advances the clock and hands the line the event-delay timers that expired.
    void expireHolds(int64_t ms)
    {
        rt.clock.advanceMs(ms);
        rt.timers.poll();
        rt.drain();
        for (const CtiEventDelayTimer* t : host->got<CtiEventDelayTimer>()) {
            if (!handedHolds.insert(t).second) continue;
            CtiEventDelayTimer copy(*t);
            line->eventDelayTimer(copy);
        }
        rt.drain();
    }
    // The call states the application heard for a call, in order.
    std::vector<uint32_t> statesOf(const CCtiApiCallHandle& call) const
    {
        std::vector<uint32_t> out;
        for (const CtiCallStateNotify* n : toApp<CtiCallStateNotify>(0))
            if (n->mCallStateEvent->callHandle == call) out.push_back(static_cast<uint32_t>(n->mCallStateEvent->callState));
        return out;
    }

    std::set<const CtiEventDelayTimer*> handedHolds;
};

using Names = std::vector<std::string>;
const Names kPaused = {"CtiCallOrphanPauseNotify", "CtiLineOutOfServiceNotify"};

Names operator+(Names a, const Names& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(OutageTest, AHeldCallResumesWhenCallControlShowsItAndEndsOtherwise)
{
    struct Case {
        const char* name;
        bool returns;                          // the line comes back in service
        std::function<void(OutageTest&)> then;  // what call control says once it is back
        Names heard;                           // what the application hears from the outage on
        std::vector<uint32_t> states;          // the call states it hears for the held call
        bool known;                            // whether the held call is still known at the end
    };
    const Names inService = {"CtiLineInServiceNotify"};
    const Names resumed = {"CtiCallOrphanResumeNotify"};
    const Names ended = {"CtiCallStateNotify", "CtiCallCloseNotify"};
    const Names completed = {"CtiExistingCallCompletedNotify"};
    const Case cases[] = {
        {"listed as it was", true, [](OutageTest& t) { t.existing(kHeldCall, CtiConnectedState, false); },
         kPaused + inService + resumed + completed, {}, true},
        {"listed in a new state", true, [](OutageTest& t) { t.existing(kHeldCall, CtiOnholdState, false); },
         kPaused + inService + resumed + Names{"CtiCallStateNotify"} + completed, {CtiOnholdState}, true},
        {"listed after another call", true,
         [](OutageTest& t) {
             t.existing(kOtherCall, CtiConnectedState, true);
             t.existing(kHeldCall, CtiConnectedState, false);
         },
         kPaused + inService + Names{"CtiExistingCallNotify"} + resumed + completed, {}, true},
        {"not listed, another is", true, [](OutageTest& t) { t.existing(kOtherCall, CtiConnectedState, false); },
         kPaused + inService + Names{"CtiExistingCallNotify"} + ended + completed, {CtiIdleState}, false},
        {"the node has no call", true, [](OutageTest& t) { t.snapshotAnswer(kNoCallsThere); },
         kPaused + inService + ended + completed, {CtiIdleState}, false},
        {"listed, then the answer", true,
         [](OutageTest& t) {
             t.existing(kHeldCall, CtiConnectedState, false);
             t.snapshotAnswer(0);
         },
         kPaused + inService + resumed + completed, {}, true},
        {"the answer, then the listing", true,
         [](OutageTest& t) {
             t.snapshotAnswer(0);
             t.existing(kHeldCall, CtiConnectedState, false);
         },
         kPaused + inService + resumed + completed, {}, true},
        {"its state changes first", true, [](OutageTest& t) { t.callState(kHeldCall, CtiOnholdState); },
         kPaused + inService + resumed + Names{"CtiCallStateNotify"}, {CtiOnholdState}, true},
        {"it goes idle", true, [](OutageTest& t) { t.callState(kHeldCall, CtiIdleState); },
         kPaused + inService + Names{"CtiCallStateNotify"}, {CtiIdleState}, false},
        {"its handle is a new call's", true, [](OutageTest& t) { t.newCall(kHeldCall); },
         kPaused + inService + ended + Names{"CtiNewCallNotify"}, {CtiIdleState}, true},
        // Nothing settles the call but the hold time.
        {"the snapshot is refused", true, [](OutageTest& t) { t.snapshotAnswer(kSnapshotRefused); },
         kPaused + inService + completed + ended, {CtiIdleState}, false},
        {"call control says nothing", true, [](OutageTest&) {}, kPaused + inService + ended, {CtiIdleState}, false},
        {"the line stays away", false, [](OutageTest&) {}, kPaused + ended, {CtiIdleState}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        outage();
        EXPECT_TRUE(opened().knowsCall(kHeldCall)) << "forgotten at the outage";
        if (c.returns) {
            const size_t asked = toStation<CtiExistingCallEventReq>().size();
            back();
            // The snapshot that settles the call is asked for.
            EXPECT_EQ(toStation<CtiExistingCallEventReq>().size(), asked + 1);
            c.then(*this);
            rt.drain();
        }
        expireHolds(ServerOpenedLine::kOutageHoldMs + 100);
        EXPECT_EQ(apps[0]->names(), c.heard);
        EXPECT_EQ(statesOf(kHeldCall), c.states);
        EXPECT_EQ(opened().knowsCall(kHeldCall), c.known);
        for (const CtiCallOrphanPauseNotify* n : toApp<CtiCallOrphanPauseNotify>(0)) {
            EXPECT_EQ(n->mLineHandle, appHandle);
            EXPECT_EQ(n->mCallHandle, kHeldCall);
        }
        for (const CtiCallCloseNotify* n : toApp<CtiCallCloseNotify>(0)) {
            EXPECT_EQ(n->lineHandle, appHandle);
            EXPECT_EQ(n->callHandle, kHeldCall);
        }
    }
}

// The held calls are asked of the node even when the application wants
// no snapshot of its own, and only the held call is learnt from it.
TEST_F(OutageTest, TheSnapshotIsAskedForHeldCallsWhateverTheFilter)
{
    opened().mLineFilter = filter({2, 3, 4, 9, 44});
    outage();
    const size_t before = toStation<CtiExistingCallEventReq>().size();
    back();
    const auto asked = toStation<CtiExistingCallEventReq>();
    ASSERT_EQ(asked.size(), before + 1);
    EXPECT_EQ(asked.back()->mExistingCallEventReqTypeBmask & CtiExistingCallEventReq::kExistingCalls,
              CtiExistingCallEventReq::kExistingCalls);
    existing(kOtherCall, CtiConnectedState, true);
    existing(kHeldCall, CtiConnectedState, false);
    rt.drain();
    EXPECT_EQ(apps[0]->names(), (kPaused + Names{"CtiLineInServiceNotify", "CtiCallOrphanResumeNotify"}));
    EXPECT_TRUE(opened().knowsCall(kHeldCall));
    EXPECT_FALSE(opened().knowsCall(kOtherCall)) << "a call the application was not told of";
}

// A line that goes out of service again before the snapshot came keeps
// its calls held, under the first outage's hold time, and the application
// hears each pause once.
TEST_F(OutageTest, ALineThatFlapsHoldsItsCallsOnceUnderTheFirstHoldTime)
{
    outage();
    back();
    expireHolds(ServerOpenedLine::kOutageHoldMs / 2);
    outage();
    expireHolds(ServerOpenedLine::kOutageHoldMs / 2 + 100);
    EXPECT_EQ(apps[0]->names(), (kPaused + Names{"CtiLineInServiceNotify", "CtiLineOutOfServiceNotify",
                                                 "CtiCallStateNotify", "CtiCallCloseNotify"}));
    EXPECT_FALSE(opened().knowsCall(kHeldCall));
}

// The snapshot asked when the line came back ends while the line is out of
// service again: it settles nothing. The held call is neither resumed nor
// ended then; the next return's snapshot settles it.
TEST_F(OutageTest, ASnapshotThatEndsWhileTheLineIsOutOfServiceAgainSettlesNoHeldCall)
{
    struct Case {
        const char* name;
        std::function<void(OutageTest&)> ends;   // the first snapshot's end, out of service again
    };
    const Case cases[] = {
        {"its last record lists the held call", [](OutageTest& t) { t.existing(kHeldCall, CtiConnectedState, false); }},
        {"its last record lists another call", [](OutageTest& t) { t.existing(kOtherCall, CtiConnectedState, false); }},
        {"the node has no call", [](OutageTest& t) { t.snapshotAnswer(kNoCallsThere); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        outage();
        back();
        outage();
        c.ends(*this);
        rt.drain();
        for (const std::string& name : apps[0]->names()) {
            EXPECT_NE(name, "CtiCallOrphanResumeNotify");
            EXPECT_NE(name, "CtiCallStateNotify");
            EXPECT_NE(name, "CtiCallCloseNotify");
        }
        EXPECT_TRUE(opened().knowsCall(kHeldCall));
        EXPECT_TRUE(opened().heldOverOutage(kHeldCall));
        EXPECT_FALSE(opened().knowsCall(kOtherCall));

        apps[0]->received.clear();
        back();
        existing(kHeldCall, CtiConnectedState, false);
        rt.drain();
        EXPECT_EQ(apps[0]->names(), (Names{"CtiLineInServiceNotify", "CtiCallOrphanResumeNotify",
                                           "CtiExistingCallCompletedNotify"}));
        EXPECT_FALSE(opened().heldOverOutage(kHeldCall));
        expireHolds(ServerOpenedLine::kOutageHoldMs + 100);
        EXPECT_TRUE(opened().knowsCall(kHeldCall)) << "ended by the first outage's hold";
    }
}

// The node keeps a call through an outage longer than the hold: the hold
// ended it for every application (Idle, then its close), and when the node
// comes back and lists it, no application hears it again: not its listing,
// not its later events, and a line query leaves it out. Once the node ends
// it, a new call under its handle is another call, told as new.
TEST_F(OutageTest, ACallTheHoldEndedStaysEndedWhenTheNodeListsItAgain)
{
    const LineEventFilterBitmap every = filter({2, 3, 4, 6, 8, 9, 24, 44});
    line = std::make_unique<ServerLine>(host);
    handedHolds.clear();
    const CCtiApiLineHandle handles[2] = {openReady(0, every), open(1, every)};
    appHandle = handles[0];
    newCall(kHeldCall);
    callState(kHeldCall, CtiConnectedState);
    rt.drain();
    for (int k : {0, 1}) {
        ASSERT_EQ(toApp<CtiNewCallNotify>(k).size(), 1u) << "app " << k;
        apps[k]->received.clear();
    }
    outage();
    expireHolds(ServerOpenedLine::kOutageHoldMs + 100);
    for (int k : {0, 1}) {
        EXPECT_EQ(apps[k]->names(), kPaused + Names({"CtiCallStateNotify", "CtiCallCloseNotify"})) << "app " << k;
        apps[k]->received.clear();
    }
    back();
    for (const CCtiApiLineHandle& h : handles) existingTo(h, kHeldCall, CtiConnectedState, false);
    callState(kHeldCall, CtiOnholdState);
    CtiRingingNotify ring;
    ring.mRingingEvent.lineHandle = line->mLocalHandle;
    ring.mRingingEvent.callHandle = kHeldCall;
    line->ringNotify(ring);
    rt.drain();
    for (int k : {0, 1}) {
        CtiLineInfoReq ask;
        ask.mLineHandle = handles[k];
        ask.mAsyncResp = 77;
        ask.mSenderPid = app(k);
        const uint32_t asyncId = line->lineInfo(ask);
        ASSERT_NE(asyncId, 0u) << "app " << k;
        CtiLineInfoRes answer;
        answer.mAsyncResp = asyncId;
        answer.mLineHandle = line->mLocalHandle;
        answer.mLineInfo.numCalls = 2;
        answer.mLineInfo.callHandle[0] = kHeldCall;
        answer.mLineInfo.callHandle[1] = kOtherCall;
        line->lineInfoResp(answer);
        rt.drain();
        const auto got = toApp<CtiLineInfoRes>(k);
        ASSERT_EQ(got.size(), 1u) << "app " << k;
        EXPECT_EQ(got[0]->mLineInfo.numCalls, 1u) << "app " << k;
        EXPECT_EQ(got[0]->mLineInfo.callHandle[0], kOtherCall) << "app " << k;
        EXPECT_EQ(got[0]->mLineInfo.callHandle[1], CCtiApiCallHandle()) << "app " << k;
    }
    // The node ends it; its handle then names a new call.
    callState(kHeldCall, CtiIdleState);
    newCall(kHeldCall);
    rt.drain();
    for (int k : {0, 1}) {
        EXPECT_EQ(apps[k]->names(), (Names{"CtiLineInServiceNotify", "CtiExistingCallCompletedNotify", "CtiLineInfoRes",
                                           "CtiNewCallNotify"}))
            << "app " << k;
        EXPECT_TRUE(line->openedLine(handles[k])->knowsCall(kHeldCall)) << "app " << k;
    }
}

// An application that opens the line after the hold ended a call for the
// others is not told of it either when the node lists it: it hears of the
// node's other calls, none of that one's news, and of the handle again
// once the node ended it and made a new call under it.
TEST_F(OutageTest, ACallTheHoldEndedIsNotNewsToAnApplicationThatOpensTheLineLater)
{
    const LineEventFilterBitmap every = filter({2, 3, 4, 6, 8, 9, 24, 44});
    outage();
    expireHolds(ServerOpenedLine::kOutageHoldMs + 100);
    EXPECT_EQ(statesOf(kHeldCall), (std::vector<uint32_t>{CtiIdleState}));
    back();
    existing(kHeldCall, CtiDisconnectedState, false);
    rt.drain();
    apps[0]->received.clear();

    const CCtiApiLineHandle later = open(1, every);
    rt.drain();
    apps[1]->received.clear();
    existingTo(later, kHeldCall, CtiDisconnectedState, true);
    existingTo(later, kOtherCall, CtiConnectedState, false);
    callState(kHeldCall, CtiConnectedState);
    rt.drain();
    const auto announced = toApp<CtiExistingCallNotify>(1);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0]->mExistingCallEvent.callHandle, kOtherCall);
    EXPECT_FALSE(line->openedLine(later)->knowsCall(kHeldCall));
    for (int k : {0, 1})
        for (const CtiCallStateNotify* n : toApp<CtiCallStateNotify>(k))
            EXPECT_NE(n->mCallStateEvent->callHandle, kHeldCall) << "app " << k;

    // The node ends it; its handle then names a new call, news to both.
    callState(kHeldCall, CtiIdleState);
    newCall(kHeldCall);
    rt.drain();
    for (int k : {0, 1}) EXPECT_EQ(toApp<CtiNewCallNotify>(k).size(), 1u) << "app " << k;
    EXPECT_TRUE(line->openedLine(later)->knowsCall(kHeldCall));
}

}  // namespace
}  // namespace linetest
