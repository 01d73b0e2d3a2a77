// Heartbeats both ways on the driven clock, the client's request timer,
// the capabilities answer and the rules behind them.

#include "tests/server/SessionFixture.h"

using namespace session_test;

TEST(SessionTimerRules, HeartbeatIntervalsAreClampedToTheServiceBounds)
{
    const struct {
        unsigned requested, minimum, maximum, result;
    } cases[] = {
        {1, 2, 60, 2}, {2, 2, 60, 2}, {30, 2, 60, 30}, {60, 2, 60, 60}, {61, 2, 60, 60}, {0, 5, 5, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(session::clampHeartbeatInterval(c.requested, c.minimum, c.maximum), c.result) << c.requested;
}

TEST(SessionTimerRules, FetchTimeoutsNeverDivideByZero)
{
    const struct {
        unsigned login, request, result;
    } cases[] = {
        {30, 5, 2},   // (5 + 7) / 5
        {30, 0, 1},   // request timeout 0: half the login timeout divides
        {1, 0, 1},    // both at most 1 second: the divisor is 1
        {0, 0, 1},
        {100, 1, 26},
    };
    for (const auto& c : cases)
        EXPECT_EQ(session::maxFetchTimeouts(c.login, c.request), c.result) << c.login << "/" << c.request;
}

TEST(SessionTimerRules, ARequestTimerOutsideOneTo300SecondsTakesTheServiceValue)
{
    const struct {
        unsigned requested, result;
    } cases[] = {{0, 5}, {1, 1}, {300, 300}, {301, 5}, {0xFFFFFFFF, 5}};
    for (const auto& c : cases) EXPECT_EQ(session::requestTimerAfterChange(c.requested, 5), c.result) << c.requested;
}

TEST(SessionTimerRules, TheCleanUpWaitsAQuarterSecondAndAStepPerItem)
{
    EXPECT_EQ(session::cleanUpWaitMs(0), 250);
    EXPECT_EQ(session::cleanUpWaitMs(4), 350);
}

TEST_F(SessionTest, TheRequestedIntervalIsClampedForBothTimers)
{
    createSession();
    session()->setHeartbeatIntervals(1);
    EXPECT_EQ(session()->clientHeartbeatSeconds(), kHeartbeatMin);
    session()->setHeartbeatIntervals(1000);
    EXPECT_EQ(session()->clientHeartbeatSeconds(), kHeartbeatMax);
}

TEST_F(SessionTest, TheServerHeartbeatGoesOutEveryIntervalInAnyState)
{
    createSession();
    session()->setHeartbeatIntervals(10);
    advanceMs(9999);
    EXPECT_TRUE(writtenWithPdu(kPduHeartbeat).empty());
    advanceMs(1 + wheelMs());
    EXPECT_EQ(writtenWithPdu(kPduHeartbeat).size(), 1u);
    EXPECT_EQ(state(), CTIHandler::started());
    advanceThrough(10000);
    EXPECT_EQ(writtenWithPdu(kPduHeartbeat).size(), 2u);
}

TEST_F(SessionTest, FramesEveryIntervalKeepTheProviderOpenWhateverTheyCarry)
{
    openProvider(10);
    const std::vector<unsigned char> frames[] = {frame(kPduHeartbeat, {}), frame(127, {7})};
    for (int tick = 0; tick < 6; ++tick) {
        sendFrame(frames[tick % 2]);
        advanceThrough(10000);
    }
    EXPECT_EQ(state(), CTIHandler::ready());
    EXPECT_EQ(rt.log.count("CTI Missed a Heartbeat"), 0);
}

TEST_F(SessionTest, OneSilentTickTracesAndAFrameBeforeTheNextClearsTheMiss)
{
    openProvider(10);
    advanceThrough(10000);
    EXPECT_EQ(rt.log.count("CTI Missed a Heartbeat"), 1);
    EXPECT_EQ(state(), CTIHandler::ready());
    sendFrame(frame(kPduHeartbeat, {}));
    advanceThrough(10000);
    advanceThrough(10000);
    EXPECT_EQ(rt.log.count("CTI Missed a Heartbeat"), 2);
    EXPECT_EQ(state(), CTIHandler::ready());
    EXPECT_TRUE(alarms->raised.empty());
}

TEST_F(SessionTest, TwoSilentTicksCloseTheProviderWithReasonOneAndTheAlarm)
{
    openProvider(10);
    advanceThrough(10000);
    advanceThrough(10000);
    EXPECT_EQ(rt.log.count("CTI Heartbeat Timeout -- Provider closing..."), 1);
    EXPECT_EQ(state(), CTIHandler::shutting_down());
    ASSERT_FALSE(alarms->raised.empty());
    EXPECT_EQ(alarms->raised[0].name, "CtiProviderCloseHeartbeatTimeout");
    const auto closed = writtenWithPdu(kPduClosedEvent);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].word(32), 1u);
    const auto requests = probe("CTIDbAccess").named("CtiHandlerShutdownRequest");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(static_cast<const CtiHandlerShutdownRequest*>(requests[0])->mShutdownReason,
              CtiShutdownReason_HeartbeatMissed);
}

TEST_F(SessionTest, ATimerChangeAnswersWithTheTimerInForce)
{
    const struct {
        uint32_t requested, inForce;
    } cases[] = {{0, kRequestTimeout}, {301, kRequestTimeout}, {300, 300}, {1, 1}};
    openProvider();
    uint32_t sequence = 100;
    for (const auto& c : cases) {
        sendFrame(frame(161, {++sequence, c.requested}));
        const auto answers = writtenWithPdu(kPduTimerChangeResponse);
        ASSERT_FALSE(answers.empty());
        EXPECT_EQ(answers.back().requestId(), sequence);
        EXPECT_EQ(answers.back().result(), 0u);
        EXPECT_EQ(answers.back().word(40), c.inForce) << c.requested;
        EXPECT_EQ(session()->requestTimerSeconds(), c.inForce);
    }
}

TEST_F(SessionTest, TheCapabilitiesAnswerCarriesTheRequestNumber)
{
    openProvider();
    sendFrame(frame(127, {55}));
    const auto answers = writtenWithPdu(kPduCapabilitiesResponse);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].requestId(), 55u);
    EXPECT_EQ(answers[0].result(), 0u);
}
