// The manager with the test standing in for a connection's socket process:
// addresses a real socket never reports, bodies above the limit, a close
// with a session, and the alarm of a dropped backlog.

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/server/ManagerFixture.h"

using namespace manager_test;

// The test stands in for a connection's socket process, so it can report
// what a real socket never delivers.
class ManagerIntake : public Manager {
protected:
    void indicate(const char* address, int family)
    {
        SdlConnectionInd ind;
        ind.peerIPAddress = address;
        ind.peerPort = 40000;
        ind.listenPort = manager->tcpPort();
        ind.mFamily = family;
        ind.listenAppCorr = Plexor::kTcpListenerCorr;
        peer->output(ind, managerId);
    }
    void data(const std::string& bytes)
    {
        SdlDataInd d;
        d.sdlDataBuffer.setBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
        peer->output(d, managerId);
    }
};

TEST_F(ManagerIntake, UnknownFamilyAndUnparsableAddressAreRejectedWithoutTheLimitAlarm)
{
    ASSERT_TRUE(startManager());
    indicate("10.1.2.3", 1);
    EXPECT_TRUE(eventually([&] { return peer->count<SdlConnectionRej>() == 1; }));
    indicate("not-an-address", kSdlFamilyIPv6);
    EXPECT_TRUE(eventually([&] { return peer->count<SdlConnectionRej>() == 2; }));
    EXPECT_EQ(peer->count<SdlConnectionAck>(), 0);
    EXPECT_EQ(alarmCount("CtiMaxConnectionReached"), 0);
}

TEST_F(ManagerIntake, MappedIPv4PeerIsRecordedAsIPv4)
{
    ASSERT_TRUE(startManager());
    indicate("::ffff:10.1.2.3", kSdlFamilyIPv6);
    ASSERT_TRUE(eventually([&] { return peer->count<SdlConnectionAck>() == 1; }));
    data(initFrame(kV16, 30));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1; }));
    std::lock_guard<std::mutex> g(sessions().lock);
    EXPECT_EQ(sessions().args[0].peerIpAddr, "10.1.2.3");
    EXPECT_FALSE(sessions().args[0].ipv6);
}

TEST_F(ManagerIntake, BodiesAboveTheLimitRaiseTheAlarmWithoutAnAnswer)
{
    ASSERT_TRUE(startManager());
    indicate("10.1.2.3", kSdlFamilyIPv4);
    ASSERT_TRUE(eventually([&] { return peer->count<SdlConnectionAck>() == 1; }));
    // 20,505 bytes after the prefix raise the alarm and get no answer;
    // 20,504 pass and are answered as any request before an open.
    data(frame(kPduHeartbeat, kV16, fixedPart(20505 - 24, 1)));
    data(frame(kPduHeartbeat, kV16, fixedPart(20504 - 24, 2)));
    ASSERT_TRUE(eventually([&] { return peer->count<SdlWriteReq>() == 1; }));
    EXPECT_EQ(alarmCount("InvalidQBEMessage"), 1);
    const SdlDataBuffer& answer = peer->all<SdlWriteReq>()[0]->sdlDataBuffer;
    EXPECT_EQ(std::string(answer.data(), answer.length()),
              expectedFailure(2, 0x8CCC0061, "Provider not open -- message rejected"));
    EXPECT_EQ(peer->count<SdlCloseReq>(), 0);
}

TEST_F(ManagerIntake, CloseIndicationWithASessionTellsTheSessionFirst)
{
    ASSERT_TRUE(startManager());
    indicate("10.1.2.3", kSdlFamilyIPv4);
    ASSERT_TRUE(eventually([&] { return peer->count<SdlConnectionAck>() == 1; }));
    data(initFrame(kV16, 32));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1; }));
    peer->output(SdlCloseInd(), managerId);
    ASSERT_TRUE(eventually([&] { return peer->count<SdlCloseAck>() == 1; }));
    EXPECT_TRUE(eventually([&] { return session(0)->count<CtiQbeProviderUnexpectedShutdown>() == 1; }));
    // The session's closing notice ends the record and closes the socket.
    CtiQbeProviderClosing closing;
    closing.mConnHandle.mConnectionPid = peerId;
    closing.mConnHandle.mConnectionType = 1;
    session(0)->output(closing, managerId);
    EXPECT_TRUE(eventually([&] { return peer->count<SdlCloseReq>() == 1; }));
    // A frame after that finds no record: no answer. The next indication,
    // handled after it, shows it was.
    data(frame(kPduHeartbeat, kV16, fixedPart(8, 33)));
    indicate("10.1.2.3", kSdlFamilyIPv4);
    ASSERT_TRUE(eventually([&] { return peer->count<SdlConnectionAck>() == 2; }));
    EXPECT_EQ(peer->count<SdlWriteReq>(), 0);
}

// A connection that dropped its backlog closes with ENOBUFS: the manager
// raises the alarm naming it; a peer's ordinary close raises none.
TEST_F(ManagerIntake, ACloseForADroppedBacklogRaisesTheAlarmAndAnOrdinaryCloseDoesNot)
{
    ASSERT_TRUE(startManager());
    struct Case {
        int err;
        int alarms;
    };
    const Case cases[] = {{0, 0}, {ENOBUFS, 1}};
    int round = 0;
    for (const Case& c : cases) {
        ++round;
        indicate("10.1.2.3", kSdlFamilyIPv4);
        ASSERT_TRUE(eventually([&] { return peer->count<SdlConnectionAck>() == round; }));
        SdlCloseInd close;
        close.mErrno = c.err;
        peer->output(close, managerId);
        ASSERT_TRUE(eventually([&] { return peer->count<SdlCloseAck>() == round; }));
        EXPECT_EQ(alarmCount("CtiConnectionBacklogDropped"), c.alarms) << c.err;
    }
}

// The manager takes each connection as one that goes at its close: its
// acknowledgement says so, and a close that says the connection is gone
// already is not acknowledged; the record goes all the same, so a frame
// from the ended connection finds none.
TEST_F(ManagerIntake, AConnectionGoesAtItsCloseAndAFinishedCloseIsNotAcknowledged)
{
    ASSERT_TRUE(startManager());
    indicate("10.1.2.3", kSdlFamilyIPv4);
    ASSERT_TRUE(eventually([&] { return peer->count<SdlConnectionAck>() == 1; }));
    EXPECT_TRUE(peer->all<SdlConnectionAck>()[0]->mClosesUnanswered);
    SdlCloseInd close;
    close.mFinished = true;
    peer->output(close, managerId);
    data(frame(kPduHeartbeat, kV16, fixedPart(8, 40)));
    // Handled after the close and the frame: the next indication.
    indicate("10.1.2.3", kSdlFamilyIPv4);
    ASSERT_TRUE(eventually([&] { return peer->count<SdlConnectionAck>() == 2; }));
    EXPECT_EQ(peer->count<SdlCloseAck>(), 0);
    EXPECT_EQ(peer->count<SdlWriteReq>(), 0);
}
