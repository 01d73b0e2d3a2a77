// How a session ends: the signals its clean-up sends and to whom, the
// answer or event the client gets, the manager told, the two waits on the
// driven clock, and the clean-up run once whatever arrives meanwhile.

#include "signals/SignalsDbCache.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStation.h"
#include "tests/server/SessionFixture.h"

using namespace session_test;

namespace {
constexpr uint32_t kPduCloseRequest = 9;
constexpr uint32_t kPduProviderInit = 310;
}  // namespace

TEST_F(SessionTest, AClientCloseIsAnsweredAfterTheCleanUpWaitAndTheSessionStops)
{
    openProvider();
    sendFrame(frame(kPduCloseRequest, {31}));
    EXPECT_EQ(state(), CTIHandler::shutting_down());
    EXPECT_TRUE(writtenWithPdu(kPduClosedEvent).empty());

    EXPECT_EQ(probe("CTIDbAccess").names(),
              (std::vector<std::string>{"CtiHandlerShutdownRequest", "DbLoggedInDeviceListCleanupNotify",
                                        "ProviderSubscriptionUnRegNotify"}));
    EXPECT_EQ(probe("CTIDeviceRegManager").names(), std::vector<std::string>{"CtiUnsubscribeRegUnRegNotificationInd"});
    EXPECT_EQ(probe("CTIPickupMgr").names(), std::vector<std::string>{"CtiClearSubscriptions"});
    EXPECT_TRUE(probe("Db").received.empty());   // no client certificate
    const auto* clear = static_cast<const CtiClearSubscriptions*>(probe("CTIPickupMgr").received[0].get());
    EXPECT_EQ(clear->mCtiHandlerPid, sessionPid);

    advanceMs(249);
    EXPECT_TRUE(writtenWithPdu(kPduCloseResponse).empty());
    advanceMs(1 + wheelMs());
    const auto answers = writtenWithPdu(kPduCloseResponse);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].requestId(), 31u);
    EXPECT_EQ(answers[0].result(), 0u);
    const RaisedAlarm* closed = alarms->find("CtiProviderClosed");
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->params.at("Reason"), "3");
    EXPECT_EQ(closed->params.at("SeqNumber"), "31");
    EXPECT_EQ(closed->params.at("IPAddress"), "127.0.0.1");
    EXPECT_EQ(closed->params.at("IPv6Address"), "");
    const auto closing = probe("Plexor").named("CtiQbeProviderClosing");
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0]->mPriority, kHighPriority);
    EXPECT_EQ(static_cast<const CtiQbeProviderClosing*>(closing[0])->mConnHandle.mConnectionPid, socket().processId());

    advanceMs(249);
    EXPECT_TRUE(sessionAlive());
    advanceMs(1 + wheelMs());
    EXPECT_FALSE(sessionAlive());
}

TEST_F(SessionTest, ALostConnectionSendsTheClosedEventAtOnceAndASecondReportChangesNothing)
{
    openProvider();
    sendFrame(frame(kPduHeartbeat, {}));
    sendSignal(CtiQbeProviderUnexpectedShutdown());
    const auto closedEvents = writtenWithPdu(kPduClosedEvent);
    ASSERT_EQ(closedEvents.size(), 1u);
    EXPECT_EQ(closedEvents[0].word(32), 2u);
    const RaisedAlarm* dropped = alarms->find("ApplicationConnectionDropped");
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->params.at("LastPDUNumber"), "120");

    sendSignal(CtiQbeProviderUnexpectedShutdown());
    EXPECT_EQ(alarms->names(), std::vector<std::string>{"ApplicationConnectionDropped"});
    ASSERT_TRUE(runUntilStopped(2000));
    EXPECT_EQ(writtenWithPdu(kPduClosedEvent).size(), 1u);
    EXPECT_TRUE(writtenWithPdu(kPduCloseResponse).empty());
    EXPECT_EQ(probe("CTIPickupMgr").received.size(), 1u);
    EXPECT_EQ(probe("Plexor").named("CtiQbeProviderClosing").size(), 1u);
    ASSERT_NE(alarms->find("CtiProviderClosed"), nullptr);
    EXPECT_EQ(alarms->find("CtiProviderClosed")->params.at("Reason"), "2");
}

// The clean-up is not run a second time; the client's close still gets its answer.
TEST_F(SessionTest, ACloseWhileClosingIsAnsweredWithoutASecondCleanUp)
{
    openProvider();
    sendSignal(CtiQbeProviderUnexpectedShutdown());
    sendFrame(frame(kPduCloseRequest, {64}));
    ASSERT_TRUE(runUntilStopped(2000));
    const auto answers = writtenWithPdu(kPduCloseResponse);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].requestId(), 64u);
    EXPECT_EQ(probe("CTIPickupMgr").names(), std::vector<std::string>{"CtiClearSubscriptions"});
    EXPECT_EQ(probe("CTIDeviceRegManager").received.size(), 1u);
    EXPECT_EQ(probe("CTIDbAccess").named("CtiHandlerShutdownRequest").size(), 1u);
    EXPECT_EQ(probe("Plexor").named("CtiQbeProviderClosing").size(), 1u);
    EXPECT_EQ(writtenWithPdu(kPduClosedEvent).size(), 1u);
}

TEST_F(SessionTest, TimersStopWithTheCleanUp)
{
    openProvider(10);
    sendFrame(frame(kPduCloseRequest, {1}));
    ASSERT_TRUE(runUntilStopped(2000));
    EXPECT_EQ(rt.timers.activeTimers(), 0);
}

// A provider init the server cannot answer (no server certificate) is
// refused in its response and ends as a failed open: reason 4 in the closed
// event, and no close response the client never asked for.
TEST_F(SessionTest, AProviderInitThatCannotBeServedClosesWithReasonFour)
{
    constexpr uint32_t kPduInitResponse = 311;
    createSession();
    std::vector<unsigned char> init = frame(kPduProviderInit, {12, 0, 0, 0, 0, 0, 0, 0, 0});
    sendFrame(init);
    const auto answers = writtenWithPdu(kPduInitResponse);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].requestId(), 12u);
    EXPECT_EQ(answers[0].result(), 0x8CCC0000u);
    ASSERT_TRUE(runUntilStopped(2000));
    const auto closed = writtenWithPdu(kPduClosedEvent);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].word(32), 4u);
    EXPECT_TRUE(writtenWithPdu(kPduCloseResponse).empty());
    EXPECT_EQ(alarms->find("CtiProviderClosed")->params.at("Reason"), "4");
}

TEST_F(SessionTest, AClientOnIpv6IsNamedInTheIpv6Parameter)
{
    createSession(2748, true, "::1");
    session()->setHeartbeatIntervals(10);
    session()->enterReady();
    rt.drain();
    sendFrame(frame(kPduCloseRequest, {2}));
    ASSERT_TRUE(runUntilStopped(2000));
    const RaisedAlarm* closed = alarms->find("CtiProviderClosed");
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->params.at("IPAddress"), "");
    EXPECT_EQ(closed->params.at("IPv6Address"), "::1");
}
