// The primary back after a failover: by default the library stays on the
// server it reached; with the fall-back option it returns to the primary,
// and only once no call is up on the session. The primary's address
// answers again through a forwarder to the server the library runs on, so
// the fall-back is the library's own login, reopens and reconciliation.

#include "tests/client/FailoverCluster.h"

namespace {

using namespace clienttest;
using plexorclient::Call;
using CallPtr = std::shared_ptr<Call>;

bool isProvider(const ModelEvent& e, ModelEvent::Kind kind) { return e.kind == kind && !e.line && !e.call; }

// The provider's own events, one after the other, with their server.
std::string providerTold(const std::vector<ModelEvent>& events)
{
    std::string said;
    for (const auto& e : events)
        if (!e.line && !e.call && (e.kind == ModelEvent::Kind::Suspended || e.kind == ModelEvent::Kind::Resumed))
            said += std::string(plexorclient::modelEventName(e.kind)) + " " + std::to_string(e.server) + "; ";
    return said;
}

TEST_F(FailoverTest, BackOnThePrimaryOnlyWhenAskedAndNoCallIsUp)
{
    // Two applications: one with the default, one asking to fall back.
    plexorclient::Options stays = failoverOptions();
    stays.fallBackEvery = 100ms;
    plexorclient::Options returns = stays;
    returns.fallBack = true;
    plexorclient::Provider kept, back;
    Heard keptHeard, backHeard;
    ASSERT_TRUE(openFailover(kept, stays));
    ASSERT_TRUE(openFailover(back, returns));
    const auto keptLine = open(kept, e2e::kPhoneC, e2e::kLineC);
    const auto a = open(back, e2e::kPhoneA, e2e::kLineA);
    const auto b = open(back, e2e::kPhoneB, e2e::kLineB);
    ASSERT_TRUE(keptLine && a && b);
    const auto [call, atB] = connect(*a, *b);
    ASSERT_TRUE(call && atB);
    kept.onEvent(std::ref(keptHeard));
    back.onEvent(std::ref(backHeard));

    killPrimary();
    std::unique_ptr<Forwarder> toBackup;
    ASSERT_NO_FATAL_FAILURE(startBackup(toBackup));
    for (Heard* h : {&keptHeard, &backHeard})
        ASSERT_TRUE(h->waitFor([](const ModelEvent& e) { return isProvider(e, ModelEvent::Kind::Resumed); })) << output();
    EXPECT_EQ(kept.session().server(), 1u);
    EXPECT_EQ(back.session().server(), 1u);

    // The primary's address answers again.
    Forwarder primary(mTcpPort, mBackupServerPort);
    ASSERT_TRUE(primary.start());
    // While the call is up the session stays: the call still works there.
    ASSERT_TRUE(call->hold());
    ASSERT_TRUE(call->waitFor(CtiOnholdState, kWait));
    ASSERT_TRUE(call->retrieve());
    ASSERT_TRUE(call->waitFor(CtiConnectedState, kWait));
    EXPECT_EQ(back.session().server(), 1u);
    EXPECT_EQ(providerTold(backHeard.events()), "Suspended 0; Resumed 1; ") << "no fall-back with a call up";
    ASSERT_TRUE(call->drop());
    ASSERT_TRUE(atB->waitForEnd(kWait));

    // No call up: back on the primary, suspended there as at a loss (with
    // no failure as its cause), lines out of service and in again.
    ASSERT_TRUE(backHeard.waitFor([](const ModelEvent& e) {
        return isProvider(e, ModelEvent::Kind::Resumed) && e.server == 0;
    })) << output();
    EXPECT_EQ(back.session().server(), 0u);
    const auto events = backHeard.events();
    EXPECT_EQ(providerTold(events), "Suspended 0; Resumed 1; Suspended 1; Resumed 0; ");
    const auto second = std::find_if(events.begin() + 1, events.end(),
                                     [](const ModelEvent& e) { return isProvider(e, ModelEvent::Kind::Suspended); });
    ASSERT_NE(second, events.end());
    EXPECT_EQ(second->cause, static_cast<uint32_t>(Failure::Kind::None));
    const std::vector<ModelEvent> fellBack(second, events.end());
    for (const auto& line : {a, b}) {
        EXPECT_EQ(toldOf(fellBack, line), "LineService out; LineService in; LineReady; ") << line->number();
        EXPECT_TRUE(line->inService() && line->ready() && !line->suspended());
    }
    // A call works on the primary.
    const auto [again, atBAgain] = connect(*a, *b);
    ASSERT_TRUE(again && atBAgain);
    ASSERT_TRUE(again->drop());
    EXPECT_TRUE(atBAgain->waitForEnd(kWait));

    // The default stays where it is, through all the fall-back took.
    EXPECT_EQ(kept.session().server(), 1u);
    EXPECT_EQ(providerTold(keptHeard.events()), "Suspended 0; Resumed 1; ");
    EXPECT_TRUE(keptLine->inService() && !kept.suspended());
    kept.close();
    back.close();
}

}  // namespace
