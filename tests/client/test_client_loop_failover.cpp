// The call model's failover in the session's event-loop mode, driven from
// the test's own poll loop with no thread of the library: the primary
// killed with a call up, the backup not yet answering at the loss (the
// tries round the list and their pauses are the model's deadlines), then
// the session resumed on the backup with its lines opened again and the
// call reconciled, the same objects under the backup's handles.

#include <atomic>

#include "tests/client/FailoverCluster.h"
#include "tests/client/ModelLoop.h"

namespace {

using namespace clienttest;
using plexorclient::Call;
using plexorclient::Failure;
using plexorclient::Line;
using plexorclient::ModelEvent;
using plexorclient::Outcome;
using plexorclient::Provider;
using CallPtr = std::shared_ptr<Call>;

using LoopFailoverTest = LoopTest<FailoverTest>;

bool resumed(const Heard& heard)
{
    const auto events = heard.events();
    return std::any_of(events.begin(), events.end(), [](const ModelEvent& e) { return e.kind == ModelEvent::Kind::Resumed; });
}

TEST_F(LoopFailoverTest, KilledPrimaryResumedOnTheBackupWithItsLinesAndCallAtTheLoopsSteps)
{
    Heard heard;  // outlives the provider that tells it
    Provider p;
    Loop loop{p};
    const int before = sessionThreads();
    ASSERT_TRUE(start(p, loop, failoverOptions()));
    EXPECT_EQ(p.session().server(), 0u);
    const auto a = open(p, loop, e2e::kPhoneA, e2e::kLineA);
    const auto b = open(p, loop, e2e::kPhoneB, e2e::kLineB);
    ASSERT_TRUE(a && b);
    std::optional<Outcome<CallPtr>> dialled;
    a->dial(e2e::kLineB, loop.into(dialled));
    ASSERT_TRUE(loop.until([&] { return dialled && (!*dialled || !b->calls().empty()); }));
    ASSERT_TRUE(*dialled) << dialled->failure().text;
    const CallPtr call = **dialled;
    const CallPtr atB = b->calls().front();
    std::optional<Outcome<>> answered;
    atB->answer(loop.into(answered));
    ASSERT_TRUE(loop.until([&] { return answered && call->state() == CtiConnectedState; }));
    p.onEvent(std::ref(heard));

    killPrimary();
    // At the next steps: the provider, the lines and the call suspended;
    // the session not ended for the application.
    ASSERT_TRUE(loop.until([&] { return p.suspended() && call->suspended(); })) << output();
    EXPECT_FALSE(p.failure()) << p.failure().text;
    EXPECT_FALSE(a->inService());
    const ModelEvent lost = heard.events().front();
    EXPECT_EQ(lost.kind, ModelEvent::Kind::Suspended);
    EXPECT_EQ(lost.cause, static_cast<uint32_t>(Failure::Kind::Closed));
    EXPECT_EQ(lost.server, 0u);
    // An operation meanwhile is refused at once.
    std::optional<Outcome<>> refused;
    call->hold(loop.into(refused));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->failure().kind, Failure::Kind::Closed) << refused->failure().text;

    // The backup down at the loss: the loop steps on (round the list,
    // pausing between rounds) while the backup starts, beside the threads
    // of the backup's probe (so not counted).
    std::atomic<bool> started{false};
    Loop meanwhile{p};
    std::thread stepping([&] { meanwhile.until([&] { return started.load() || resumed(heard); }, 10 * kWait); });
    std::unique_ptr<Forwarder> forwarder;
    startBackup(forwarder);
    started = true;
    stepping.join();
    ASSERT_TRUE(forwarder);
    ASSERT_TRUE(loop.until([&] { return resumed(heard); }, 3 * kWait)) << output();
    EXPECT_FALSE(p.suspended());
    EXPECT_EQ(p.session().server(), 1u);
    EXPECT_TRUE(p.session().isOpen());

    const auto events = heard.events();
    EXPECT_EQ(toldOf(events, nullptr), "Suspended; Resumed; ");
    for (const auto& line : {a, b})
        EXPECT_EQ(toldOf(events, line), "LineService out; Suspended Connected; CallChanged Connected; LineService in; "
                                        "LineReady; ") << line->number();
    EXPECT_EQ(events.back().kind, ModelEvent::Kind::Resumed);
    EXPECT_TRUE(events.back().unopened.empty());
    EXPECT_EQ(events.back().server, 1u);
    EXPECT_EQ(a->calls(), std::vector<CallPtr>{call});
    EXPECT_EQ(b->calls(), std::vector<CallPtr>{atB});
    EXPECT_FALSE(call->suspended() || call->ended());
    for (const auto& line : {a, b}) EXPECT_TRUE(line->inService() && line->ready() && !line->suspended());
    // The call works on the backup: the stand-in holds it.
    std::optional<Outcome<>> dropped;
    call->drop(loop.into(dropped));
    ASSERT_TRUE(loop.until([&] { return dropped && atB->ended(); }));
    EXPECT_TRUE(*dropped) << dropped->failure().text;
    EXPECT_EQ(loop.mostThreads, before) << "a thread of the library ran beside the application's loop";
    p.close();
}

}  // namespace
