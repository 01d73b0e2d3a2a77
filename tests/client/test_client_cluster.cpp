// The library's failover on a real two-server cluster (each server on a
// host of its own, beside its own stand-in node, both on one PostgreSQL
// configuration database): what the application hears, event by event,
// when its server is lost, and the calls the nodes hold through it.

#include "tests/client/ClusterTwoServers.h"
#include "tests/e2e/E2eTraceFiles.h"

#include <future>
#include <thread>

namespace {

using namespace clienttest;
using plexorclient::Call;
using plexorclient::Failure;
using plexorclient::ModelEvent;
using CallPtr = std::shared_ptr<Call>;
using LinePtr = std::shared_ptr<plexorclient::Line>;
using Kind = ModelEvent::Kind;

class ClusterFailover : public ClusterSuite {
protected:
    // The call ends at both of its lines.
    static void hangUp(const CallPtr& call, const CallPtr& far)
    {
        ASSERT_TRUE(call->drop());
        EXPECT_TRUE(far->waitForEnd(kWait));
    }
};

// What a line with a connected call hears of a failover.
constexpr const char* kCarriedOn =
    "LineService out; Suspended Connected; CallChanged Connected; LineService in; LineReady; ";
constexpr const char* kShutDown = "Connection closed indication. Shutting down provider.";

// Server 1 killed with calls up on lines of both nodes (two held on 1001
// at node 2, their far ends on 1002 and 1003 at node 3): the application
// hears the provider suspended, each line out of service with its calls
// suspended, then on server 2 each call continued (the same objects, told
// apart by the node's identity of each call), each line in service and
// ready, the provider resumed. No call ends; the nodes still hold them, as
// another application on server 2 sees and as dropping them shows.
TEST_F(ClusterFailover, KilledPrimaryEveryCallReconciledOnTheBackup)
{
    // Heard outlives the provider, whose thread tells it.
    Heard heard;
    plexorclient::Provider p;
    const auto lines = openLines(p, {e2e::kPhoneA, e2e::kPhoneB, e2e::kPhoneC});
    ASSERT_EQ(lines.size(), 3u);
    const LinePtr a = lines[0], b = lines[1], c = lines[2];
    EXPECT_EQ(p.session().server(), 0u);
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
    for (const LinePtr& line : {b, c}) EXPECT_EQ(toldOf(events, line), kCarriedOn) << line->number();
    EXPECT_TRUE(events.back().unopened.empty());
    EXPECT_EQ(a->calls(), (std::vector<CallPtr>{first, second}));
    EXPECT_EQ(b->calls(), std::vector<CallPtr>{atB});
    EXPECT_EQ(c->calls(), std::vector<CallPtr>{atC});
    for (const CallPtr& call : up) EXPECT_FALSE(call->ended() || call->suspended());

    // Another application on server 2 finds the same calls up at the nodes.
    {
        plexorclient::Provider other;
        ASSERT_TRUE(k().login(other, only(k().address(2))));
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
    hangUp(first, atB);
    hangUp(second, atC);
    p.close();
}

// Server 1's links to its own node cut (the connections between them
// ended at both sides): the server stays, so the session does. The line
// of that node goes out of service and comes back once the links are made
// again; the line of the other node hears nothing; no failover.
TEST_F(ClusterFailover, PrimaryLinkToItsNodeDroppedLinesOutAndBackWithoutFailover)
{
    Heard heard;
    plexorclient::Provider p;
    const auto lines = openLines(p, {e2e::kPhoneA, e2e::kPhoneB});
    ASSERT_EQ(lines.size(), 2u);
    const LinePtr a = lines[0], b = lines[1];
    p.onEvent(std::ref(heard));

    ASSERT_TRUE(k().mNet.cut(1, k().address(1), k().address(1))) << k().mNet.lastOutput();
    // From the first the cut made: the node's phone out.
    const auto cut = [](const ModelEvent& e) { return e.kind == Kind::DeviceService || e.kind == Kind::LineService; };
    // Back in service, the line lists its calls again, then is ready.
    const auto readyAgain = [&](const ModelEvent& e) { return e.kind == Kind::LineReady && e.line == a; };
    ASSERT_TRUE(heard.waitFor(cut, readyAgain)) << toldOf(heard.events(cut), a) << k().serverOutput(1);
    EXPECT_EQ(toldOf(heard.events(cut), a), "LineService out; LineService in; LineReady; ");
    EXPECT_EQ(toldOf(heard.events(cut), b), "");
    EXPECT_EQ(toldOf(heard.events(cut), nullptr), "");
    // The node's phones left and came back with it; the other node's stayed.
    ASSERT_TRUE(heard.waitFor([](const ModelEvent& e) {
        return e.kind == Kind::DeviceService && e.device == kPhoneD && e.inService;
    }));
    for (const char* phone : {e2e::kPhoneA, kPhoneD}) EXPECT_EQ(deviceTold(heard.events(cut), phone), "out; in; ") << phone;
    for (const char* phone : {e2e::kPhoneB, e2e::kPhoneC}) EXPECT_EQ(deviceTold(heard.events(cut), phone), "") << phone;
    EXPECT_FALSE(p.suspended());
    EXPECT_EQ(p.session().server(), 0u);
    EXPECT_TRUE(a->inService() && b->inService());

    // The line works again at its node.
    const auto [call, atB] = k().connect(*a, *b);
    ASSERT_TRUE(call && atB);
    hangUp(call, atB);
    p.close();
}

// Server 1 stopped (SIGSTOP) with a call up: found silent by the
// heartbeats, its connection closed by the library, the call reconciled on
// server 2. Continued, server 1 finds the closed connection and ends the
// old session (its end of the connection gone); the application hears
// nothing more of it.
TEST_F(ClusterFailover, StoppedPrimaryFoundSilentAndItsOldSessionEndedThere)
{
    Heard heard;
    plexorclient::Provider p;
    plexorclient::Options o = k().clusterOptions(1);
    o.heartbeatSeconds = 1;
    const auto lines = openLines(p, {e2e::kPhoneA, e2e::kPhoneB}, o);
    ASSERT_EQ(lines.size(), 2u);
    const LinePtr a = lines[0], b = lines[1];
    ASSERT_EQ(p.info().heartbeatSeconds, 1u);
    const auto [call, atB] = k().connect(*a, *b);
    ASSERT_TRUE(call && atB);
    p.onEvent(std::ref(heard));
    const std::string oldSession = fromApplication();
    ASSERT_NE(k().mNet.sockets(1, "established", oldSession), "");

    kill(k().host(1).server, SIGSTOP);
    ASSERT_TRUE(heard.waitFor(Kind::Resumed)) << k().serverOutput(2);
    const auto events = heard.events();
    EXPECT_EQ(events.front().kind, Kind::Suspended);
    EXPECT_EQ(events.front().cause, static_cast<uint32_t>(Failure::Kind::Silent));
    EXPECT_EQ(events.front().server, 0u);
    EXPECT_EQ(p.session().server(), 1u);
    EXPECT_EQ(toldOf(events, nullptr), "Suspended; Resumed; ");
    for (const LinePtr& line : {a, b}) EXPECT_EQ(toldOf(events, line), kCarriedOn) << line->number();
    EXPECT_EQ(a->calls(), std::vector<CallPtr>{call});
    EXPECT_EQ(b->calls(), std::vector<CallPtr>{atB});

    // The library closed its end: server 1 holds the connection, unread.
    EXPECT_NE(k().mNet.sockets(1, "close-wait", oldSession), "");
    const e2e::TraceFiles trace(k().host(1).root + "/var/log");
    const size_t shutBefore = e2e::TraceFiles::count(trace.all(), kShutDown);
    kill(k().host(1).server, SIGCONT);
    // Server 1's end of the old connection: closed once it has read the
    // library's close, and gone.
    EXPECT_TRUE(eventually([&] { return k().mNet.sockets(1, "established", "state close-wait " + oldSession).empty(); },
                           kProcessMs, 20ms))
        << k().mNet.lastOutput();
    // and its trace tells the provider shut down.
    EXPECT_TRUE(eventually([&] { return e2e::TraceFiles::count(trace.all(), kShutDown) > shutBefore; }, kProcessMs, 20ms));
    // A new session there still works: the server is well after its stop.
    {
        plexorclient::Provider other;
        ASSERT_TRUE(k().login(other, only(k().address(1))));
        const LinePtr seen = k().open(other, e2e::kPhoneA, e2e::kLineA);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->calls().size(), 1u);
        other.close();
    }
    EXPECT_EQ(heard.events().size(), events.size()) << toldOf(heard.events(), a);
    hangUp(call, atB);
    p.close();
}

// Server 2 down (killed) when server 1 is killed with a call up: the
// library tries server 2 first, then round the list to server 1, and on
// again after a pause. Server 2 started again is kept out of the
// library's reach (its address barred on this host) until it has its
// phones, then let in: the next round logs in there and the call is
// reconciled.
TEST_F(ClusterFailover, BackupDownAtTheFailoverTheLibraryGoesRoundTheList)
{
    Heard heard;
    plexorclient::Provider p;
    const auto lines = openLines(p, {e2e::kPhoneA, e2e::kPhoneB});
    ASSERT_EQ(lines.size(), 2u);
    const LinePtr a = lines[0], b = lines[1];
    const auto [call, atB] = k().connect(*a, *b);
    ASSERT_TRUE(call && atB);
    p.onEvent(std::ref(heard));

    k().killServer(2);
    k().killServer(1);
    ASSERT_TRUE(heard.waitFor(Kind::Suspended));
    // A try on server 1 refused: the round began at server 2, which was
    // refused before.
    const std::string primary = k().address(1) + ":" + std::to_string(kClientPort) + ": ";
    ASSERT_TRUE(eventually([&] {
        const Failure f = p.session().failure();
        return f.kind == Failure::Kind::Connect && f.text.rfind(primary, 0) == 0;
    }, kProcessMs, 1ms)) << p.session().failure().text;
    EXPECT_TRUE(p.suspended());

    ASSERT_TRUE(k().mNet.unreachable(2, true)) << k().mNet.lastOutput();
    ASSERT_NO_FATAL_FAILURE(k().startServer(2));
    ASSERT_NO_FATAL_FAILURE(probe(k().mNet.alias(2)));
    EXPECT_TRUE(p.suspended());
    EXPECT_EQ(toldOf(heard.events(), nullptr), "Suspended; ");
    ASSERT_TRUE(k().mNet.unreachable(2, false)) << k().mNet.lastOutput();

    ASSERT_TRUE(heard.waitFor(Kind::Resumed)) << k().serverOutput(2);
    EXPECT_EQ(p.session().server(), 1u);
    const auto events = heard.events();
    EXPECT_EQ(toldOf(events, nullptr), "Suspended; Resumed; ");
    for (const LinePtr& line : {a, b}) EXPECT_EQ(toldOf(events, line), kCarriedOn) << line->number();
    EXPECT_EQ(a->calls(), std::vector<CallPtr>{call});
    EXPECT_EQ(b->calls(), std::vector<CallPtr>{atB});
    EXPECT_FALSE(call->ended() || atB->ended());
    hangUp(call, atB);
    p.close();
}

// A request sent to server 1 (stopped, so it waits unread there) when
// server 1 is killed: it ends with the failure that the server was lost,
// the call stays as it was, and the same request works on server 2.
TEST_F(ClusterFailover, ARequestInFlightAtTheLossFailsAsLost)
{
    Heard heard;
    plexorclient::Provider p;
    const auto lines = openLines(p, {e2e::kPhoneA, e2e::kPhoneC});
    ASSERT_EQ(lines.size(), 2u);
    const LinePtr a = lines[0], c = lines[1];
    const auto [call, atC] = k().connect(*a, *c);
    ASSERT_TRUE(call && atC);
    ASSERT_TRUE(call->hold());
    ASSERT_TRUE(call->waitFor(CtiOnholdState, kWait));
    p.onEvent(std::ref(heard));

    const std::string session = fromApplication();
    const auto unread = [&] {
        // Recv-Q, the first column: what the server has not read.
        return std::strtoul(k().mNet.sockets(1, "established", session).c_str(), nullptr, 10);
    };
    kill(k().host(1).server, SIGSTOP);
    const unsigned long before = unread();
    auto inFlight = std::async(std::launch::async, [&] { return call->retrieve(); });
    ASSERT_TRUE(eventually([&] { return unread() > before; }, kProcessMs, 5ms)) << k().mNet.lastOutput();
    k().killServer(1);
    const auto lost = inFlight.get();
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.failure().kind, Failure::Kind::Closed) << lost.failure().text;
    EXPECT_FALSE(lost.failure().text.empty());

    ASSERT_TRUE(heard.waitFor(Kind::Resumed)) << k().serverOutput(2);
    EXPECT_EQ(p.session().server(), 1u);
    const auto events = heard.events();
    EXPECT_EQ(toldOf(events, a), "LineService out; Suspended Onhold; CallChanged Onhold; LineService in; LineReady; ");
    EXPECT_EQ(call->state(), CtiOnholdState);
    ASSERT_TRUE(call->retrieve());
    EXPECT_TRUE(call->waitFor(CtiConnectedState, kWait));
    hangUp(call, atC);
    p.close();
}

// Server 1 killed, the session on server 2, then server 1 started again
// and answering: the library stays on server 2 (no fall-back unless an
// option asks for one), and the application hears nothing of server 1.
TEST_F(ClusterFailover, PrimaryBackLaterNoFallBackByDefault)
{
    Heard heard;
    plexorclient::Provider p;
    const auto lines = openLines(p, {e2e::kPhoneA, e2e::kPhoneB});
    ASSERT_EQ(lines.size(), 2u);
    const LinePtr a = lines[0], b = lines[1];
    p.onEvent(std::ref(heard));
    k().killServer(1);
    ASSERT_TRUE(heard.waitFor(Kind::Resumed)) << k().serverOutput(2);
    const size_t resumed = heard.events().size();

    ASSERT_NO_FATAL_FAILURE(bringUp(1));
    // Nothing to wait for but time: as long as the library's longest
    // pause, several times over, with server 1 answering.
    const auto o = k().clusterOptions(1);
    std::this_thread::sleep_for(5 * o.failoverBackoff);
    EXPECT_EQ(p.session().server(), 1u);
    EXPECT_EQ(heard.events().size(), resumed) << toldOf(heard.events(), a);
    EXPECT_FALSE(p.suspended());

    // The session works on server 2.
    const auto [call, atB] = k().connect(*a, *b);
    ASSERT_TRUE(call && atB);
    hangUp(call, atB);
    EXPECT_EQ(p.session().server(), 1u);
    p.close();
}

}  // namespace
