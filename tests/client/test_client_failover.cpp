// The call model's failover: the primary server killed with calls up (two
// held on one line), the backup not yet answering at the loss (the library
// goes round the list), a request in flight at the loss; the backup, a
// second server process on the same root and node with a port of its own,
// lists the calls the stand-in still holds and the model reconciles them by
// the node's identity of each call, the same objects under their new
// handles.

#include <future>

#include "tests/client/FailoverCluster.h"

namespace {

using namespace clienttest;
using plexorclient::Call;
using plexorclient::Failure;
using plexorclient::ModelEvent;
using CallPtr = std::shared_ptr<Call>;

TEST_F(FailoverTest, KilledPrimaryCallsReconciledByIdentityOnTheBackup)
{
    Heard heard;  // outlives the provider that tells it
    plexorclient::Provider p;
    ASSERT_TRUE(openFailover(p, failoverOptions()));
    const auto a = open(p, e2e::kPhoneA, e2e::kLineA);
    const auto b = open(p, e2e::kPhoneB, e2e::kLineB);
    const auto c = open(p, e2e::kPhoneC, e2e::kLineC);
    ASSERT_TRUE(a && b && c);
    // Two calls on 1001, both held: the same line, the same state.
    const auto [first, atB] = connect(*a, *b);
    ASSERT_TRUE(first && atB);
    ASSERT_TRUE(first->hold());
    ASSERT_TRUE(first->waitFor(CtiOnholdState, kWait));
    const auto [second, atC] = connect(*a, *c);
    ASSERT_TRUE(second && atC);
    ASSERT_TRUE(second->hold());
    ASSERT_TRUE(second->waitFor(CtiOnholdState, kWait));
    const std::vector<CallPtr> up = {first, atB, second, atC};
    const auto firstHandle = first->handle(), secondHandle = second->handle();
    p.onEvent(std::ref(heard));

    // A request in flight at the loss: the server stopped, the request
    // sent, then the server killed.
    kill(mPid, SIGSTOP);
    auto inFlight = std::async(std::launch::async, [&] { return second->retrieve(); });
    killPrimary();
    const auto lostRequest = inFlight.get();
    EXPECT_EQ(lostRequest.failure().kind, Failure::Kind::Closed) << lostRequest.failure().text;

    // At once: the provider suspended, the lines out of service, each call suspended.
    ASSERT_TRUE(heard.waitFor([](const ModelEvent& e) { return e.kind == ModelEvent::Kind::Suspended && !e.line; }));
    ASSERT_TRUE(eventually([&] { return count(heard.events(), ModelEvent::Kind::Suspended) == 5; }, 10000, 10ms));
    EXPECT_TRUE(p.suspended());
    for (const auto& call : up) EXPECT_TRUE(call->suspended());
    for (const auto& line : {a, b, c}) EXPECT_TRUE(line->suspended() && !line->inService());

    // The backup down at the loss: the library goes round the list until it answers.
    std::unique_ptr<Forwarder> forwarder;
    ASSERT_NO_FATAL_FAILURE(startBackup(forwarder));
    ASSERT_TRUE(heard.waitFor([](const ModelEvent& e) { return e.kind == ModelEvent::Kind::Resumed; })) << output();
    EXPECT_FALSE(p.suspended());
    EXPECT_EQ(p.session().server(), 1u);

    // What the application heard, event by event: the provider suspended
    // first and resumed last, each line out of service with its calls
    // suspended, then (opened on the backup) its calls continued and the
    // line in service and ready. No call ended, none new.
    const auto events = heard.events();
    const auto told = [&](const std::shared_ptr<plexorclient::Line>& line) { return toldOf(events, line); };
    EXPECT_EQ(told(nullptr), "Suspended; Resumed; ");
    EXPECT_EQ(told(a), "LineService out; Suspended Onhold; Suspended Onhold; CallChanged Onhold; CallChanged Onhold; "
                       "LineService in; LineReady; ");
    EXPECT_EQ(told(b), "LineService out; Suspended Connected; CallChanged Connected; LineService in; LineReady; ");
    EXPECT_EQ(told(c), "LineService out; Suspended Connected; CallChanged Connected; LineService in; LineReady; ");
    EXPECT_EQ(events.front().kind, ModelEvent::Kind::Suspended);
    EXPECT_EQ(events.back().kind, ModelEvent::Kind::Resumed);
    // Told apart by the node's identity of each call: each held call on
    // 1001 is the same object as before, under the handle the backup gives.
    std::vector<CallPtr> continued;
    for (const auto& e : events)
        if (e.kind == ModelEvent::Kind::CallChanged && e.line == a) continued.push_back(e.call);
    EXPECT_EQ(continued.size(), 2u);
    EXPECT_TRUE(std::find(continued.begin(), continued.end(), first) != continued.end());
    EXPECT_TRUE(std::find(continued.begin(), continued.end(), second) != continued.end());
    const ModelEvent& resumed = *std::find_if(events.begin(), events.end(),
                                              [](const ModelEvent& e) { return e.kind == ModelEvent::Kind::Resumed; });
    EXPECT_TRUE(resumed.unopened.empty());
    EXPECT_EQ(a->calls(), (std::vector<CallPtr>{first, second}));
    EXPECT_EQ(b->calls(), std::vector<CallPtr>{atB});
    EXPECT_EQ(c->calls(), std::vector<CallPtr>{atC});
    EXPECT_EQ(first->state(), CtiOnholdState);
    EXPECT_EQ(second->state(), CtiOnholdState);
    EXPECT_EQ(atB->state(), CtiConnectedState);
    EXPECT_EQ(atC->state(), CtiConnectedState);
    EXPECT_EQ(first->handle().mCallLegId, firstHandle.mCallLegId);
    EXPECT_EQ(second->handle().mCallLegId, secondHandle.mCallLegId);
    for (const auto& call : up) EXPECT_FALSE(call->suspended() || call->ended());
    for (const auto& line : {a, b, c}) EXPECT_TRUE(line->inService() && line->ready() && !line->suspended());
    // The provider suspended first.
    EXPECT_EQ(events.front().kind, ModelEvent::Kind::Suspended);

    // The calls work on the backup: the stand-in holds them.
    ASSERT_TRUE(first->retrieve());
    EXPECT_TRUE(first->waitFor(CtiConnectedState, kWait));
    ASSERT_TRUE(first->drop());
    EXPECT_TRUE(atB->waitForEnd(kWait));
    ASSERT_TRUE(second->drop());
    EXPECT_TRUE(atC->waitForEnd(kWait));
    p.close();
}

}  // namespace

namespace {

// The primary stopped: found silent by the heartbeats, its connection
// closed by the library, the backup down; the primary continued, the
// library back on it after a round of the list, its call continued. The
// old session's connection is gone, so nothing of it reaches the
// application: each line hears only the loss and the reconciliation.
TEST_F(SilentFailoverTest, StoppedPrimaryFoundByHeartbeatsAndLeftForTheNextRound)
{
    Heard heard;  // outlives the provider that tells it
    plexorclient::Provider p;
    plexorclient::Options o = failoverOptions();
    o.heartbeatSeconds = 1;
    ASSERT_TRUE(openFailover(p, o));
    ASSERT_EQ(p.info().heartbeatSeconds, 1u);
    const auto a = open(p, e2e::kPhoneA, e2e::kLineA);
    const auto b = open(p, e2e::kPhoneB, e2e::kLineB);
    ASSERT_TRUE(a && b);
    const auto [call, atB] = connect(*a, *b);
    ASSERT_TRUE(call && atB);
    p.onEvent(std::ref(heard));

    kill(mPid, SIGSTOP);
    ASSERT_TRUE(heard.waitFor([](const ModelEvent& e) { return e.kind == ModelEvent::Kind::Suspended && !e.line; }));
    const auto lost = heard.events().front();
    EXPECT_EQ(lost.cause, static_cast<uint32_t>(Failure::Kind::Silent));
    EXPECT_EQ(lost.server, 0u);
    EXPECT_TRUE(call->suspended() && atB->suspended());
    kill(mPid, SIGCONT);

    ASSERT_TRUE(heard.waitFor([](const ModelEvent& e) { return e.kind == ModelEvent::Kind::Resumed; })) << output();
    EXPECT_EQ(p.session().server(), 0u);
    const auto events = heard.events();
    EXPECT_EQ(toldOf(events, nullptr), "Suspended; Resumed; ");
    EXPECT_EQ(events.back().kind, ModelEvent::Kind::Resumed);
    for (const auto& line : {a, b})
        EXPECT_EQ(toldOf(events, line), "LineService out; Suspended Connected; CallChanged Connected; LineService in; "
                                        "LineReady; ") << line->number();
    EXPECT_EQ(a->calls(), std::vector<CallPtr>{call});
    EXPECT_EQ(b->calls(), std::vector<CallPtr>{atB});
    EXPECT_EQ(call->state(), CtiConnectedState);
    ASSERT_TRUE(call->drop());
    EXPECT_TRUE(atB->waitForEnd(kWait));
    p.close();
}

}  // namespace

namespace {

// The servers a command line lists, and the items refused.
TEST(ServerList, ItemsWithTheirPortsAndTheMalformedRefused)
{
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, unsigned>> servers;   // empty: refused
    };
    const Case cases[] = {
        {"a", {{"a", 2748}}},
        {"a:2750,b", {{"a", 2750}, {"b", 2748}}},
        {"[::1]:2749,[fe80::1],10.0.0.2:1", {{"::1", 2749}, {"fe80::1", 2748}, {"10.0.0.2", 1}}},
        {"", {}},
        {"a,", {}},
        {",a", {}},
        {"a:", {}},
        {"a:0", {}},
        {"a:65536", {}},
        {"a:27x8", {}},
        {"a:-1", {}},
        {"[::1", {}},
        {"[::1]2748", {}},
        {"[::1]:", {}},
        {"a:99999999999999999999", {}},
    };
    for (const Case& c : cases) {
        std::vector<plexorclient::Server> got;
        std::string error;
        const bool ok = plexorclient::parseServers(c.text, 2748, got, error);
        EXPECT_EQ(ok, !c.servers.empty()) << c.text << ": " << error;
        if (!ok) {
            EXPECT_NE(error.find("is not a server"), std::string::npos) << c.text;
            continue;
        }
        std::vector<std::pair<std::string, unsigned>> as;
        for (const auto& s : got) as.emplace_back(s.host, s.port);
        EXPECT_EQ(as, c.servers) << c.text;
    }
}

// While the library has no server, a call ends at the node and another
// begins: on the backup the ended one is not listed and ends for the
// application with the library's cause, the new one appears, the one
// still up continues.
TEST_F(FailoverTest, CallsEndedAndBegunWhileNoServerWasThere)
{
    Heard heard;  // outlives the provider that tells it
    plexorclient::Provider p;
    ASSERT_TRUE(openFailover(p, failoverOptions()));
    const auto a = open(p, e2e::kPhoneA, e2e::kLineA);
    const auto b = open(p, e2e::kPhoneB, e2e::kLineB);
    const auto c = open(p, e2e::kPhoneC, e2e::kLineC);
    ASSERT_TRUE(a && b && c);
    const auto [kept, atB] = connect(*a, *b);
    ASSERT_TRUE(kept && atB);
    ASSERT_TRUE(kept->hold());
    ASSERT_TRUE(kept->waitFor(CtiOnholdState, kWait));
    const auto [gone, atC] = connect(*a, *c);
    ASSERT_TRUE(gone && atC);
    p.onEvent(std::ref(heard));
    killPrimary();
    ASSERT_TRUE(heard.waitFor([](const ModelEvent& e) { return e.kind == ModelEvent::Kind::Suspended && !e.line; }));

    std::unique_ptr<Forwarder> forwarder;
    ASSERT_NO_FATAL_FAILURE(startBackup(forwarder, [&](plexorclient::Provider& other) {
        const auto at3 = other.line(e2e::kLineC);
        ASSERT_TRUE(at3);
        ASSERT_EQ(at3->calls().size(), 1u);
        ASSERT_TRUE(at3->calls().front()->drop());
        ASSERT_TRUE(at3->calls().empty() || at3->calls().front()->waitForEnd(kWait));
        ASSERT_TRUE(at3->dial(e2e::kLineB));
        ASSERT_TRUE(other.line(e2e::kLineB)->waitForCall(kWait, CtiOfferingState));
    }));
    ASSERT_TRUE(heard.waitFor([](const ModelEvent& e) { return e.kind == ModelEvent::Kind::Resumed; })) << output();
    const auto events = heard.events();
    EXPECT_EQ(toldOf(events, nullptr), "Suspended; Resumed; ");
    EXPECT_EQ(toldOf(events, a), "LineService out; Suspended Onhold; Suspended Connected; CallChanged Onhold; "
                                 "CallState Idle; CallEnded Idle; LineService in; LineReady; ");
    EXPECT_TRUE(gone->ended() && atC->ended());
    EXPECT_EQ(gone->endCause(), Call::kServerLostCause);
    EXPECT_EQ(atC->endCause(), Call::kServerLostCause);
    EXPECT_FALSE(kept->ended() || atB->ended());
    EXPECT_EQ(a->calls(), std::vector<CallPtr>{kept});
    // The new call on each of its lines, beside the one that continues on 1002.
    ASSERT_EQ(b->calls().size(), 2u);
    EXPECT_EQ(b->calls().front(), atB);
    const CallPtr ringing = b->calls().back();
    EXPECT_FALSE(ringing->ended() || ringing->suspended()) << plexorclient::callStateName(ringing->state());
    ASSERT_EQ(c->calls().size(), 1u);
    EXPECT_EQ(c->calls().front()->globalHandle(), ringing->globalHandle());
    for (const auto& line : {b, c}) {
        const std::string told = toldOf(events, line);
        EXPECT_EQ(told.rfind("LineService out; Suspended Connected; ", 0), 0u) << told;
        EXPECT_NE(told.find("NewCall"), std::string::npos) << told;
        EXPECT_EQ(told.substr(told.size() - std::string("LineService in; LineReady; ").size()), "LineService in; LineReady; ")
            << told;
    }
    EXPECT_EQ(count(events, ModelEvent::Kind::CallEnded), 2) << toldOf(events, c);
    ASSERT_TRUE(kept->drop());
    EXPECT_TRUE(atB->waitForEnd(kWait));
    p.close();
}

// A line the backup refuses (its phone no longer the user's) is closed
// with the server's code and named by the resumption; the others resume.
TEST_F(FailoverTest, ALineTheBackupRefusesIsClosedAndNamed)
{
    Heard heard;  // outlives the provider that tells it
    plexorclient::Provider p;
    ASSERT_TRUE(openFailover(p, failoverOptions()));
    const auto a = open(p, e2e::kPhoneA, e2e::kLineA);
    const auto c = open(p, e2e::kPhoneC, e2e::kLineC);
    ASSERT_TRUE(a && c);
    p.onEvent(std::ref(heard));
    killPrimary();
    ASSERT_TRUE(heard.waitFor([](const ModelEvent& e) { return e.kind == ModelEvent::Kind::Suspended && !e.line; }));
    ASSERT_TRUE(change({std::string("DELETE FROM ApplicationUserDeviceMap WHERE fkDevice = (SELECT pkid FROM Device "
                                    "WHERE Name = '") + e2e::kPhoneC + "')"}));
    std::unique_ptr<Forwarder> forwarder;
    ASSERT_NO_FATAL_FAILURE(startBackup(forwarder, {}, {{e2e::kPhoneA, e2e::kLineA}}));
    ASSERT_TRUE(heard.waitFor([](const ModelEvent& e) { return e.kind == ModelEvent::Kind::Resumed; })) << output();
    // Everything the recovery told, the refused line's close and the other
    // line's readiness, comes before the resumption.
    auto events = heard.events();
    const auto found = std::find_if(events.begin(), events.end(),
                                    [](const ModelEvent& e) { return e.kind == ModelEvent::Kind::Resumed; });
    ASSERT_NE(found, events.end());
    events.erase(found + 1, events.end());
    const ModelEvent& resumed = events.back();
    ASSERT_EQ(resumed.unopened.size(), 1u);
    EXPECT_EQ(resumed.unopened[0].line, e2e::kLineC);
    EXPECT_EQ(resumed.unopened[0].device, e2e::kPhoneC);
    EXPECT_NE(resumed.unopened[0].code, 0u) << resumed.unopened[0].text;
    // From the loss on: a line's own readiness may still have been queued
    // when the observer came.
    const auto sinceLoss = [&](const auto& line) {
        const std::string told = toldOf(events, line);
        const size_t lost = told.find("LineService out");
        return lost == std::string::npos ? told : told.substr(lost);
    };
    EXPECT_EQ(sinceLoss(c), "LineService out; LineClosed; ");
    EXPECT_FALSE(c->isOpen());
    EXPECT_EQ(p.line(e2e::kLineC), nullptr);
    EXPECT_EQ(sinceLoss(a), "LineService out; LineService in; LineReady; ");
    EXPECT_TRUE(a->inService() && a->ready());
    p.close();
}

// The backup lost while the library opens its lines there again (its
// connection cut after the second of three pipelined opens): the library
// goes round the list again and resumes once, on the backup, with every
// line in service and the call continued; the application hears the loss
// once, whatever the lost round had reopened told out of service again.
TEST_F(FailoverTest, TheBackupLostMidReopenIsTriedAgainAndResumedOnce)
{
    Heard heard;  // outlives the provider that tells it
    plexorclient::Provider p;
    ASSERT_TRUE(openFailover(p, failoverOptions()));
    const auto a = open(p, e2e::kPhoneA, e2e::kLineA);
    const auto b = open(p, e2e::kPhoneB, e2e::kLineB);
    const auto c = open(p, e2e::kPhoneC, e2e::kLineC);
    ASSERT_TRUE(a && b && c);
    const auto [call, atB] = connect(*a, *b);
    ASSERT_TRUE(call && atB);
    p.onEvent(std::ref(heard));
    killPrimary();
    ASSERT_TRUE(heard.waitFor([](const ModelEvent& e) { return e.kind == ModelEvent::Kind::Suspended && !e.line; }));
    std::unique_ptr<Forwarder> forwarder;
    ASSERT_NO_FATAL_FAILURE(startBackup(forwarder, {}, {{e2e::kPhoneA, e2e::kLineA}, {e2e::kPhoneB, e2e::kLineB},
                                                        {e2e::kPhoneC, e2e::kLineC}}, 2));
    ASSERT_TRUE(heard.waitFor([](const ModelEvent& e) { return e.kind == ModelEvent::Kind::Resumed; })) << output();
    EXPECT_GE(forwarder->accepted(), 2);
    EXPECT_EQ(p.session().server(), 1u);
    const auto events = heard.events();
    EXPECT_EQ(toldOf(events, nullptr), "Suspended; Resumed; ");
    EXPECT_EQ(events.back().kind, ModelEvent::Kind::Resumed);
    for (const auto& line : {a, b, c}) {
        SCOPED_TRACE(line->number());
        EXPECT_TRUE(line->inService() && line->ready() && !line->suspended());
        const std::string told = toldOf(events, line);
        EXPECT_EQ(told.rfind("LineService out; ", 0), 0u) << told;
        const std::string end = "LineService in; LineReady; ";
        ASSERT_GE(told.size(), end.size());
        EXPECT_EQ(told.substr(told.size() - end.size()), end) << told;
        EXPECT_EQ(told.find("CallEnded"), std::string::npos) << told;
    }
    EXPECT_EQ(a->calls(), std::vector<CallPtr>{call});
    EXPECT_EQ(b->calls(), std::vector<CallPtr>{atB});
    EXPECT_FALSE(call->suspended() || call->ended() || atB->suspended() || atB->ended());
    ASSERT_TRUE(call->drop());
    EXPECT_TRUE(atB->waitForEnd(kWait));
    p.close();
}

// plexorctl logs in to the first of its servers that answers.
TEST_F(FailoverTest, PlexorctlTakesTheFirstOfItsServersThatAnswers)
{
    ASSERT_TRUE(eventually([&] { return ctl({"devices"}).first == 0; }, servertest::kListeningMs, 200ms)) << output();
    const std::string list = "127.0.0.1:" + std::to_string(mBackupPort) + ",127.0.0.1:" + std::to_string(mTcpPort);
    const auto listed = ctl({"--servers", list, "devices"});
    EXPECT_EQ(listed.first, 0) << listed.second;
    EXPECT_NE(listed.second.find(e2e::kPhoneA), std::string::npos) << listed.second;
    const auto twice = ctl({"--host", "127.0.0.1", "--host", "localhost", "devices"});
    EXPECT_EQ(twice.first, 0) << twice.second;
    const auto bad = ctl({"--servers", "127.0.0.1:0", "devices"});
    EXPECT_EQ(bad.first, 2) << bad.second;
    EXPECT_NE(bad.second.find("is not a server"), std::string::npos) << bad.second;
}

}  // namespace
