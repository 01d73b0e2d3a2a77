// The library's failover on a real two-server cluster (each server on a
// host of its own, beside its own stand-in node, both on one PostgreSQL
// configuration database): what the application hears, event by event,
// when its server is lost, and the calls the nodes hold through it.

#include "tests/client/ClusterTwoServers.h"

namespace {

using namespace clienttest;
using plexorclient::Call;
using plexorclient::Failure;
using plexorclient::ModelEvent;
using CallPtr = std::shared_ptr<Call>;
using LinePtr = std::shared_ptr<plexorclient::Line>;
using Kind = ModelEvent::Kind;

class ClusterFailover : public ClusterSuite {};

// Server 1 killed with calls up on lines of both nodes (two held on 1001
// at node 2, their far ends on 1002 and 1003 at node 3): the application
// hears the provider suspended, each line out of service with its calls
// suspended, then on server 2 each call continued (the same objects, told
// apart by the node's identity of each call), each line in service and
// ready, the provider resumed. No call ends; the nodes still hold them, as
// another application on server 2 sees and as dropping them shows.
TEST_F(ClusterFailover, KilledPrimaryEveryCallReconciledOnTheBackup)
{
    plexorclient::Provider p;
    Heard heard;
    ASSERT_TRUE(k().login(p, k().clusterOptions(1)));
    EXPECT_EQ(p.session().server(), 0u);
    const LinePtr a = k().open(p, e2e::kPhoneA, e2e::kLineA);
    const LinePtr b = k().open(p, e2e::kPhoneB, e2e::kLineB);
    const LinePtr c = k().open(p, e2e::kPhoneC, e2e::kLineC);
    ASSERT_TRUE(a && b && c);
    const auto [first, atB] = k().connect(*a, *b);
    ASSERT_TRUE(first && atB);
    ASSERT_TRUE(first->hold());
    ASSERT_TRUE(first->waitFor(CtiOnholdState, kWait));
    const auto [second, atC] = k().connect(*a, *c);
    ASSERT_TRUE(second && atC);
    ASSERT_TRUE(second->hold());
    ASSERT_TRUE(second->waitFor(CtiOnholdState, kWait));
    const std::vector<CallPtr> up = {first, atB, second, atC};
    p.onEvent(std::ref(heard));

    k().killServer(1);
    ASSERT_TRUE(heard.waitFor(Kind::Resumed)) << k().serverOutput(2);
    EXPECT_EQ(p.session().server(), 1u);
    const auto events = heard.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().kind, Kind::Suspended);
    EXPECT_EQ(events.front().cause, static_cast<uint32_t>(Failure::Kind::Closed));
    EXPECT_EQ(events.back().kind, Kind::Resumed);
    EXPECT_EQ(toldOf(events, nullptr), "Suspended; Resumed; ");
    EXPECT_EQ(toldOf(events, a), "LineService out; Suspended Onhold; Suspended Onhold; CallChanged Onhold; "
                                 "CallChanged Onhold; LineService in; LineReady; ");
    for (const LinePtr& line : {b, c})
        EXPECT_EQ(toldOf(events, line), "LineService out; Suspended Connected; CallChanged Connected; "
                                        "LineService in; LineReady; ") << line->number();
    EXPECT_TRUE(events.back().unopened.empty());
    EXPECT_EQ(a->calls(), (std::vector<CallPtr>{first, second}));
    EXPECT_EQ(b->calls(), std::vector<CallPtr>{atB});
    EXPECT_EQ(c->calls(), std::vector<CallPtr>{atC});
    for (const CallPtr& call : up) EXPECT_FALSE(call->ended() || call->suspended());

    // Another application on server 2 finds the same calls up at the nodes.
    {
        plexorclient::Options o = k().options();
        o.host = k().address(2);
        o.port = kClientPort;
        plexorclient::Provider other;
        ASSERT_TRUE(k().login(other, o));
        for (const auto& [line, calls] : {std::pair{a, a->calls()}, std::pair{b, b->calls()}}) {
            const LinePtr there = k().open(other, line == a ? e2e::kPhoneA : e2e::kPhoneB, line->number().c_str());
            ASSERT_TRUE(there);
            std::vector<std::pair<uint32_t, uint32_t>> ours, theirs;
            for (const CallPtr& call : calls) ours.emplace_back(call->globalHandle().dorvaneId(), call->globalHandle().callId());
            for (const CallPtr& call : there->calls())
                theirs.emplace_back(call->globalHandle().dorvaneId(), call->globalHandle().callId());
            std::sort(ours.begin(), ours.end());
            std::sort(theirs.begin(), theirs.end());
            EXPECT_EQ(ours, theirs) << line->number();
        }
        other.close();
    }

    // The calls work on server 2.
    ASSERT_TRUE(first->retrieve());
    EXPECT_TRUE(first->waitFor(CtiConnectedState, kWait));
    ASSERT_TRUE(first->drop());
    EXPECT_TRUE(atB->waitForEnd(kWait));
    ASSERT_TRUE(second->drop());
    EXPECT_TRUE(atC->waitForEnd(kWait));
    p.close();
}

}  // namespace
