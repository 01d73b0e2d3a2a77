// How a call-control node routes, as one application hears it through the
// real programs, on SQLite and on PostgreSQL: by the caller's calling
// search space, digit by digit until the number is complete, out of the
// cluster by a route pattern, and to a line already in talk, where the
// second call waits.

#include "E2eShared.h"

using namespace e2e;

namespace {

constexpr uint32_t kProceeding = 9, kCallWaiting = 15, kProgressing = 17;
constexpr uint32_t kUnallocated = 1;

// One application with lines 1001, 1002 and 1003 open. 1003 is in a
// partition of its own that the seeded phones' search space does not
// reach; 9 and any digits leave the cluster.
class RoutingCluster : public ThreeLineCluster {
public:
    plexor::test::Backend backend() const override { return plexor::test::Backend::SQLite; }
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out = ThreeLineCluster::extraStatements();
        out.push_back("INSERT INTO RoutePartition (pkid, Name) VALUES ('5a1b6f00-0006-4000-8000-0000000e2e33', 'Far_PT')");
        out.push_back("UPDATE NumPlan SET fkRoutePartition = '5a1b6f00-0006-4000-8000-0000000e2e33' WHERE DNOrPattern = '" +
                      std::string(kLineC) + "'");
        out.push_back("INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, Description, AlertingName, "
                      "tkPatternUsage) VALUES ('5a1b6f00-0008-4000-8000-0000000e2e39', '9.!', NULL, 'Out', '', 5)");
        return out;
    }
};
struct RoutingEmbedded : RoutingCluster {};
struct RoutingOnPostgres : RoutingCluster {
    plexor::test::Backend backend() const override { return plexor::test::Backend::PostgreSQL; }
};

template <class Setup>
class NodeRouting : public ThreeLineSuite<Setup> {
protected:
    using ThreeLineSuite<Setup>::k;

    // A call from the line to the number, made: its handle there.
    std::optional<Handle> made(const Line& from, const char* number)
    {
        auto& k = this->k();
        const auto global = k.allocateGlobalCallHandle(k.app);
        if (!global || initiate(k.app, *global, from, number) != 0u) return std::nullopt;
        return callOn(k.app, from, global);
    }
    void hangUp(const Line& line, Handle call)
    {
        callRequest(k().app, "LineCallDisconnectRequest", line, call);
        EXPECT_TRUE(state(k().app, line, kIdle, call));
    }
};

using RoutingSetups = testing::Types<RoutingEmbedded, RoutingOnPostgres>;
TYPED_TEST_SUITE(NodeRouting, RoutingSetups, BackendNames<RoutingEmbedded>);

}  // namespace

// 1003's partition is out of the seeded phones' search space: 1001's call
// to it is unallocated, while 1003, with no search space, reaches 1001.
TYPED_TEST(NodeRouting, ANumberIsReachedOnlyThroughTheCallersSearchSpace)
{
    auto& k = this->k();
    const auto blocked = this->made(k.a, kLineC);
    ASSERT_TRUE(blocked);
    EXPECT_TRUE(state(k.app, k.a, kDisconnected, blocked));
    this->hangUp(k.a, *blocked);
    const auto calls = ringingCall(k.app, k.allocateGlobalCallHandle(k.app), k.c, k.a);
    ASSERT_TRUE(calls);
    this->hangUp(k.c, calls->first);
    EXPECT_TRUE(state(k.app, k.a, kIdle, calls->second));
}

// 1001 dials 10, then 0 and 2: the call waits in dialling until the number
// is complete, and then rings at 1002.
TYPED_TEST(NodeRouting, DigitsDialledOnAWaitingCallCompleteItsNumber)
{
    auto& k = this->k();
    const auto call = this->made(k.a, "10");
    ASSERT_TRUE(call);
    EXPECT_TRUE(state(k.app, k.a, kDialing, call));
    for (const char* digits : {"0", "2"})
        callRequest(k.app, "LineCallDialRequest", k.a, *call, qbetest::Message().with("mDestinationAddr", digits));
    EXPECT_TRUE(state(k.app, k.a, kRingback, call));
    const auto atB = newCall(k.app, k.b);
    ASSERT_TRUE(atB);
    this->hangUp(k.a, *call);
    EXPECT_TRUE(state(k.app, k.b, kIdle, *atB));
    // A number that still needs digits ends when none come in time.
    const auto waiting = this->made(k.a, "10");
    ASSERT_TRUE(waiting);
    const auto f = k.app.await([&](const std::string& f) {
        return isCallState(f) && lineOf(f) == k.a.handle && callOf(f) == *waiting && get32(f, 48) == kDisconnected;
    }, 3 * kFrameMs);
    ASSERT_TRUE(f) << kept(k.app);
    EXPECT_NE(qbetest::decode(*f)->word("mStateChangeCause"), kUnallocated);
    this->hangUp(k.a, *waiting);
}

// A number of the route pattern leaves the cluster: the caller hears the
// call proceed, then the far network's progress.
TYPED_TEST(NodeRouting, ACallOutOfTheClusterProceedsThenProgresses)
{
    auto& k = this->k();
    const auto call = this->made(k.a, "95551234");
    ASSERT_TRUE(call);
    EXPECT_TRUE(state(k.app, k.a, kProceeding, call));
    EXPECT_TRUE(state(k.app, k.a, kProgressing, call));
    this->hangUp(k.a, *call);
}

// 1001 talks to 1002 when 1003 calls 1002: the second call waits at 1002;
// answered, it puts the first on hold, and both end.
TYPED_TEST(NodeRouting, ASecondCallToALineInTalkWaitsAndAnsweredHoldsTheFirst)
{
    auto& k = this->k();
    const auto first = answeredCall(k.app, k.allocateGlobalCallHandle(k.app), k.a, k.b);
    ASSERT_TRUE(first);
    const auto global = k.allocateGlobalCallHandle(k.app);
    ASSERT_TRUE(global);
    ASSERT_EQ(initiate(k.app, *global, k.c, kLineB), 0u);
    const auto fromC = callOn(k.app, k.c, global);
    const auto atB = callOn(k.app, k.b, global);
    ASSERT_TRUE(fromC && atB);
    EXPECT_TRUE(state(k.app, k.c, kRingback, fromC));
    EXPECT_TRUE(state(k.app, k.b, kCallWaiting, atB));
    callRequest(k.app, "LineCallAnswerRequest", k.b, *atB);
    EXPECT_TRUE(state(k.app, k.b, kOnhold, first->second));
    EXPECT_TRUE(state(k.app, k.b, kConnected, atB));
    EXPECT_TRUE(state(k.app, k.c, kConnected, fromC));
    this->hangUp(k.c, *fromC);
    EXPECT_TRUE(state(k.app, k.b, kIdle, atB));
    this->hangUp(k.a, first->first);
    EXPECT_TRUE(state(k.app, k.b, kIdle, first->second));
}
