// What goes wrong at a call-control node mid-way, as one application hears
// it through the real programs, on SQLite and on PostgreSQL: a consult
// whose party drops before the transfer completes (hung up, or dropped by
// the node right after the setup was answered), a completion the node
// refuses after it started, a redirect whose destination fails after it
// was accepted, two lines calling each other at once, and a number that
// leads nowhere.

#include "E2eShared.h"

using namespace e2e;

namespace {

constexpr uint32_t kUnallocatedNumber = 1;
constexpr uint32_t kDestinationOutOfOrder = 27;

// Lines 1001, 1002 and 1003, each taking one call at a time, and the link
// from which the test scripts the stand-in.
class FailureCluster : public ThreeLineCluster {
public:
    plexor::test::Backend backend() const override { return plexor::test::Backend::SQLite; }
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out = ThreeLineCluster::extraStatements();
        out.push_back("UPDATE DeviceNumPlanMap SET BusyTrigger = 1");
        return out;
    }
    std::vector<std::string> simArguments() override { return mScript.simArguments(); }
    void SetUp() override
    {
        ASSERT_TRUE(mScript.start());
        ThreeLineCluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(mScript.link(kNode, mHostAddress, mDvnPort)) << "no link to the stand-in";
    }
    void TearDown() override
    {
        ThreeLineCluster::TearDown();
        mScript.stop();
    }

    StandInScript mScript{mProtocol.empty() ? platform::getProductVersion() : mProtocol};
};
struct FailuresEmbedded : FailureCluster {};
struct FailuresOnPostgres : FailureCluster {
    plexor::test::Backend backend() const override { return plexor::test::Backend::PostgreSQL; }
};

template <class Setup>
class NodeFailures : public ThreeLineSuite<Setup> {
protected:
    using ThreeLineSuite<Setup>::k;

    // The line's next call-state event into the state, decoded.
    std::optional<qbetest::Message> stateEvent(const Line& line, uint32_t want, Handle call)
    {
        const auto f = k().app.await([&](const std::string& f) {
            return isCallState(f) && lineOf(f) == line.handle && get32(f, 48) == want && callOf(f) == call;
        });
        const auto m = f ? qbetest::decode(*f) : std::nullopt;
        if (!m) ADD_FAILURE() << "line " << line.number << " did not reach call state " << want << kept(k().app);
        return m;
    }
    // How the station of a phone answers a request kind from now on.
    void script(const char* phone, const SimScriptReq& how)
    {
        const SdlProcessId station = k().mScript.stationOf(phone);
        ASSERT_FALSE(station.isNull()) << phone;
        ASSERT_TRUE(k().mScript.script(station, how)) << phone;
    }
    // 1003 talks to 1001 and consults 1002 for a transfer; the calls'
    // handles: the first at 1003 and at 1001, the consult at 1003 and 1002.
    struct Consult {
        Handle first, atA, consult, atB;
    };
    std::optional<Consult> consulted()
    {
        auto& k = this->k();
        const auto calls = answeredCall(k.app, k.allocateGlobalCallHandle(k.app), k.c, k.a);
        if (!calls) return std::nullopt;
        Handle atB{0, 0};
        const auto consult = consultCall(k.app, k.allocateGlobalCallHandle(k.app), "LineCallSetupTransferRequest", k.c,
                                         calls->first, k.b, &atB);
        if (!consult) return std::nullopt;
        return Consult{calls->first, calls->second, *consult, atB};
    }
    // The first call, held for the transfer, is taken back and ended.
    void retrieveAndEnd(const Consult& x)
    {
        auto& k = this->k();
        callRequest(k.app, "LineCallUnHoldRequest", k.c, x.first);
        EXPECT_TRUE(state(k.app, k.c, kConnected, x.first));
        callRequest(k.app, "LineCallDisconnectRequest", k.c, x.first);
        EXPECT_TRUE(state(k.app, k.c, kIdle, x.first));
        EXPECT_TRUE(state(k.app, k.a, kIdle, x.atA));
    }
    std::optional<std::pair<uint32_t, uint32_t>> completeTransfer(const Consult& x)
    {
        return callRequestAnswer(k().app, "LineCallCompleteTransferRequest", k().c, x.first,
                                 qbetest::Message().with("mConsultCallHandle", x.consult.first, x.consult.second));
    }
};

using FailureSetups = testing::Types<FailuresEmbedded, FailuresOnPostgres>;
TYPED_TEST_SUITE(NodeFailures, FailureSetups, BackendNames<FailuresEmbedded>);

}  // namespace

// The consult party hangs up before the transfer completes: the consult
// call ends at both lines, the completion naming it is refused, and the
// first call, still held, is taken back.
TYPED_TEST(NodeFailures, AConsultWhosePartyHangsUpCannotBeTransferredTo)
{
    auto& k = this->k();
    const auto x = this->consulted();
    ASSERT_TRUE(x);
    callRequest(k.app, "LineCallDisconnectRequest", k.b, x->atB);
    EXPECT_TRUE(state(k.app, k.b, kIdle, x->atB));
    EXPECT_TRUE(state(k.app, k.c, kIdle, x->consult));
    const auto refused = this->completeTransfer(*x);
    ASSERT_TRUE(refused) << kept(k.app);
    EXPECT_NE(refused->second, 0u) << "a transfer to a call that is gone went through";
    this->retrieveAndEnd(*x);
}

// The node drops the consult's party right after it answered the setup:
// the application hears the consult ring and end, and the first call stays
// held until it is taken back.
TYPED_TEST(NodeFailures, AConsultTheNodeDropsAfterTheSetupLeavesTheFirstCallHeld)
{
    auto& k = this->k();
    const auto calls = answeredCall(k.app, k.allocateGlobalCallHandle(k.app), k.c, k.a);
    ASSERT_TRUE(calls);
    this->script(kPhoneC, SimScriptReq("CtiLineCallTransferSetupReq", 1).failingAfter());
    const auto global = k.allocateGlobalCallHandle(k.app);
    ASSERT_TRUE(global);
    const auto answer = k.app.request("LineCallSetupTransferRequest",
                                      qbetest::Message()
                                          .with("mApiLineHandle", k.c.handle.first, k.c.handle.second)
                                          .with("mApiCallHandle", calls->first.first, calls->first.second)
                                          .with("mGlobalCallHandle", global->first, global->second)
                                          .with("mDestinationAddr", k.b.number),
                                      "LineCallSetupTransferResponse");
    this->script(kPhoneC, SimScriptReq("CtiLineCallTransferSetupReq", 1));
    ASSERT_TRUE(answer) << kept(k.app);
    EXPECT_EQ(resultOf(*answer), 0u);
    EXPECT_TRUE(state(k.app, k.c, kTransferOnHold, calls->first));
    const auto consult = newCall(k.app, k.c);
    const auto atB = newCall(k.app, k.b);
    ASSERT_TRUE(consult && atB);
    EXPECT_TRUE(state(k.app, k.b, kIdle, *atB));
    EXPECT_TRUE(state(k.app, k.c, kIdle, *consult));
    this->retrieveAndEnd(typename TestFixture::Consult{calls->first, calls->second, *consult, *atB});
}

// The node starts the completion and then gives up: the application hears
// the transfer end without success, and both calls go on as they were.
TYPED_TEST(NodeFailures, ACompletionTheNodeRefusesAfterItStartedLeavesBothCalls)
{
    auto& k = this->k();
    const auto x = this->consulted();
    ASSERT_TRUE(x);
    this->script(kPhoneC, SimScriptReq("CtiLineCallTransferCompleteReq", 1).failingAfter());
    const auto completed = this->completeTransfer(*x);
    this->script(kPhoneC, SimScriptReq("CtiLineCallTransferCompleteReq", 1));
    ASSERT_TRUE(completed) << kept(k.app);
    const auto ended = k.app.awaitMessage("LineCallTransferEndedEvent");
    ASSERT_TRUE(ended) << kept(k.app);
    EXPECT_EQ(ended->word("mbSuccess"), 0u);
    // The consult still talks; it ends, and the first call is taken back.
    callRequest(k.app, "LineCallDisconnectRequest", k.b, x->atB);
    EXPECT_TRUE(state(k.app, k.c, kIdle, x->consult));
    this->retrieveAndEnd(*x);
}

// The node takes a redirect and then finds the destination out of order:
// the call leaves the redirecting line and its caller hears why.
TYPED_TEST(NodeFailures, ARedirectThatFailsAfterItWasAcceptedTellsTheCallerWhy)
{
    auto& k = this->k();
    const auto calls = ringingCall(k.app, k.allocateGlobalCallHandle(k.app), k.a, k.b);
    ASSERT_TRUE(calls);
    ASSERT_TRUE(k.mScript.script(k.mScript.at("Cc"), SimScriptReq("SsRedirectCallReq", 1).failingAfter()));
    const auto answer = redirect(k.app, k.b, calls->second, k.c.number, 0);
    ASSERT_TRUE(k.mScript.script(k.mScript.at("Cc"), SimScriptReq("SsRedirectCallReq", 1)));
    ASSERT_TRUE(answer) << kept(k.app);
    EXPECT_EQ(answer->second, 0u);
    EXPECT_TRUE(state(k.app, k.b, kIdle, calls->second));
    const auto told = this->stateEvent(k.a, kDisconnected, calls->first);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->word("mStateChangeCause"), kDestinationOutOfOrder);
    callRequest(k.app, "LineCallDisconnectRequest", k.a, calls->first);
    EXPECT_TRUE(state(k.app, k.a, kIdle, calls->first));
}

// 1001 and 1002, each taking one call at a time, call each other at once:
// both calls are made; one rings, the other finds its line busy.
TYPED_TEST(NodeFailures, TwoLinesCallingEachOtherAtOnceOneRingsTheOtherIsBusy)
{
    auto& k = this->k();
    const auto fromA = k.allocateGlobalCallHandle(k.app), fromB = k.allocateGlobalCallHandle(k.app);
    ASSERT_TRUE(fromA && fromB);
    uint32_t ids[2];
    const std::pair<const Line*, const Line*> pairs[2] = {{&k.a, &k.b}, {&k.b, &k.a}};
    const Handle globals[2] = {*fromA, *fromB};
    // Both go out before either is answered.
    for (int n = 0; n < 2; ++n) {
        ids[n] = k.app.nextRequestId++;
        ASSERT_TRUE(k.app.client.send(qbetest::encode(
            "LineInitiateCallRequest", qbetest::Message()
                                           .with("mApiRequestID", ids[n])
                                           .with("mApiLineHandle", pairs[n].first->handle.first,
                                                 pairs[n].first->handle.second)
                                           .with("mGlobalCallHandle", globals[n].first, globals[n].second)
                                           .with("mDestinationAddr", pairs[n].second->number))));
    }
    for (uint32_t id : ids) {
        const auto answer = k.app.answerTo(id, pdu("LineInitiateCallResponse"));
        ASSERT_TRUE(answer) << kept(k.app);
        EXPECT_EQ(resultOf(*answer), 0u);
    }
    // Each line's own call, by its global handle.
    const auto mine = [&](int n) { return callOn(k.app, *pairs[n].first, globals[n]); };
    const auto callA = mine(0), callB = mine(1);
    ASSERT_TRUE(callA && callB);
    // The one that rang: its far line was offered it.
    std::optional<Handle> rang[2];
    int busy = 0;
    for (int n = 0; n < 2; ++n) {
        const Handle own = n == 0 ? *callA : *callB;
        const auto f = k.app.await([&](const std::string& f) {
            return isCallState(f) && lineOf(f) == pairs[n].first->handle && callOf(f) == own &&
                   (get32(f, 48) == kRingback || get32(f, 48) == kBusy);
        });
        ASSERT_TRUE(f) << "line " << pairs[n].first->number << kept(k.app);
        if (get32(*f, 48) == kBusy)
            ++busy;
        else
            rang[n] = callOn(k.app, *pairs[n].second, globals[n]);
    }
    EXPECT_EQ(busy, 1) << "one call rings, the other finds busy";
    for (int n = 0; n < 2; ++n) {
        const Handle own = n == 0 ? *callA : *callB;
        callRequest(k.app, "LineCallDisconnectRequest", *pairs[n].first, own);
        EXPECT_TRUE(state(k.app, *pairs[n].first, kIdle, own));
        if (rang[n]) { EXPECT_TRUE(state(k.app, *pairs[n].second, kIdle, *rang[n])); }
    }
}

// A number that leads nowhere: the call is made, hears dial tone and
// dialling, and is disconnected as unallocated until the caller hangs up.
TYPED_TEST(NodeFailures, ACallToAnUnknownNumberIsDisconnectedWithItsCause)
{
    auto& k = this->k();
    const auto global = k.allocateGlobalCallHandle(k.app);
    ASSERT_TRUE(global);
    EXPECT_EQ(initiate(k.app, *global, k.a, "7777"), 0u);
    const auto made = newCallOf(k.app, k.a, global);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->state, kDialtone);
    const Handle call = made->call;
    EXPECT_TRUE(state(k.app, k.a, kDialing, call));
    const auto told = this->stateEvent(k.a, kDisconnected, call);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->word("mStateChangeCause"), kUnallocatedNumber);
    callRequest(k.app, "LineCallDisconnectRequest", k.a, call);
    EXPECT_TRUE(state(k.app, k.a, kIdle, call));
}
