// The manager process over real loopback sockets: the listeners open once
// the caches are loaded, first frames are checked and refused as the
// failure table says, the connection limit, the verify timer, and provider
// init and open admitting a session that then gets every frame and, a slot
// at a time, its login. A probe registered as "CTIHandler" keeps what the
// manager hands the session.

#include <gtest/gtest.h>

#include <list>

#include "Sdl/net/SdlOwnedConnection.h"
#include "support/net/ConnectBurst.h"
#include "tests/server/ManagerFixture.h"

using namespace manager_test;

TEST_F(Manager, ListensOnlyOnceTheCachesAreLoadedAndKeepsWhatCameBefore)
{
    PlexorSetup setup;
    setup.tcpPort = 0;
    setup.bindAddress = "127.0.0.1";
    setup.bindFamily = kSdlFamilyIPv4;
    managerId = Plexor::create(SdlProcessId(), setup);
    auto* m = dynamic_cast<Plexor*>(SdlProcessControl::getProcessInstance(managerId));
    ASSERT_TRUE(m);
    SdlConnectionInd early;
    early.peerIPAddress = "10.1.2.3";
    early.mFamily = kSdlFamilyIPv4;
    // Sent in this order by one sender, so the indication comes first.
    peer->output(early, managerId);
    peer->output(CtiDbAccessInitComplete(), managerId);
    EXPECT_TRUE(eventually([&] { return m->tcpPort() != 0; }));
    manager = m;
    EXPECT_TRUE(eventually([&] { return peer->count<SdlConnectionAck>() == 1; }));
    QbeTestClient& c = connect();
    EXPECT_TRUE(c.connected());
}

// Frames sent before any provider is open: the answer (none, or the bytes
// of the failure response) and whether the connection stays.
TEST_F(Manager, FirstFramesAreAnsweredAsTheFailureTableSays)
{
    ASSERT_TRUE(startManager());
    std::string offByOne = frame(kPduHeartbeat, kV16, fixedPart(8, 7));
    put32(offByOne, 28, 1);
    std::string tooSmall = frame(kPduHeartbeat, kV16, "");
    tooSmall.resize(8 + 23);
    put32(tooSmall, 0, 23);
    // Cut at 200 characters.
    const std::string versionText =
        "Protocol version not supported - current version:100000 . compatible versions:0x00080000, 0x00080001, "
        "0x00090000, 0x00090001, 0x00090002, 0x000A0000, 0x000A0001, 0x000A0002, 0x000A0003, 0x000B0000, "
        "0x000C0000, 0x000D0000, 0x000D0001, 0x000E0000, 0x000F0000, 0x000F0001,0x000F0002, 0x00100000 - App "
        "version:40000";
    struct Case {
        const char* name;
        std::string sent;
        std::string answer;   // empty: none
        bool closed;
    } cases[] = {
        {"request before open", frame(kPduHeartbeat, kV16, fixedPart(8, 77)),
         expectedFailure(77, 0x8CCC0061, "Provider not open -- message rejected"), false},
        {"bad cookie", frame(kPduHeartbeat, kV16, fixedPart(8, 78), "", 0x12345678),
         expectedFailure(0, 0x8CCC0051, "Illegal QBE Header fields"), true},
        {"version older than every accepted one", frame(kPduHeartbeat, 0x40000, fixedPart(8, 79)),
         expectedFailure(79, 0x8CCC0050, versionText.substr(0, 200)), true},
        {"sizes one off the length", offByOne, "", false},
        {"23 bytes after the prefix", tooSmall, "", false},
        {"init from a client below 0xF0000", initFrame(kV9, 80),
         expectedFailure(80, 0x8CCC0051, "Invalid PDU for Protocol Version"), true},
        {"open without init from 0xF0000 on", openFrame(kV16, 81, u"alice"),
         expectedFailure(81, 0x8CCC013D, "Provider Init is not done -- Open rejected"), true},
    };
    for (const Case& k : cases) {
        QbeTestClient& c = connect();
        ASSERT_TRUE(c.send(k.sent)) << k.name;
        if (!k.answer.empty()) {
            auto got = c.readFrame();
            ASSERT_TRUE(got) << k.name;
            EXPECT_EQ(*got, k.answer) << k.name;
        }
        if (k.closed) {
            EXPECT_TRUE(c.closedByServer()) << k.name;
        } else {
            EXPECT_TRUE(c.quietFor(200)) << k.name;
        }
    }
    EXPECT_EQ(alarmCount("InvalidQBEMessage"), 1);
    EXPECT_EQ(alarmCount("CtiIncompatibleProtocolVersion"), 1);
}

TEST_F(Manager, ConnectionLimitRefusesAtAcceptAndAtInit)
{
    MmmanService::setMaxCTIConnections(2);
    ASSERT_TRUE(startManager());
    QbeTestClient& oldest = connect();
    QbeTestClient& first = connect();
    // Both are held: each gets an answer.
    ASSERT_TRUE(oldest.send(frame(kPduHeartbeat, kV16, fixedPart(8, 1))));
    ASSERT_TRUE(oldest.readFrame());
    ASSERT_TRUE(first.send(frame(kPduHeartbeat, kV16, fixedPart(8, 2))));
    ASSERT_TRUE(first.readFrame());
    // At the limit, a newcomer takes the place of the oldest connection
    // without a provider open.
    QbeTestClient& second = connect();
    EXPECT_TRUE(oldest.closedByServer());
    ASSERT_TRUE(second.send(frame(kPduHeartbeat, kV16, fixedPart(8, 3))));
    ASSERT_TRUE(second.readFrame());
    EXPECT_EQ(alarmCount("CtiMaxConnectionReached"), 0);

    // With the limit lowered below the open connections, init is refused and the connection stays.
    MmmanService::setMaxCTIConnections(1);
    ASSERT_TRUE(first.send(initFrame(kV16, 9)));
    auto refused = first.readFrame();
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused,
              expectedFailure(9, 0x8CCC0047, "Maximum number of CTI providers reached -- provider Init rejected"));
    EXPECT_TRUE(first.quietFor(200));
    EXPECT_EQ(sessionCount(), 0u);

    // At the limit itself, the last connection still opens.
    MmmanService::setMaxCTIConnections(2);
    ASSERT_TRUE(second.send(initFrame(kV16, 10)));
    EXPECT_TRUE(eventually([&] { return sessionCount() == 1; }));
}

// A connection whose provider open has arrived is never closed to make
// room: the oldest of those without one is, and with every place held by
// opened connections the newcomer is refused with the limit alarm.
TEST_F(Manager, ANewcomerTakesThePlaceOfTheOldestConnectionWithoutAnOpen)
{
    MmmanService::setMaxCTIConnections(3);
    ASSERT_TRUE(startManager());
    QbeTestClient& opened = connect();
    ASSERT_TRUE(opened.send(initFrame(kV16, 1)));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1; }));
    ASSERT_TRUE(opened.send(openFrame(kV16, 2, u"Alice")));
    ASSERT_TRUE(eventually([&] { return framesOf(*session(0)).size() == 2; }));
    QbeTestClient& initOnly = connect();
    ASSERT_TRUE(initOnly.send(initFrame(kV16, 3)));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 2; }));
    QbeTestClient& silent = connect();
    ASSERT_TRUE(silent.send(frame(kPduHeartbeat, kV16, fixedPart(8, 4))));
    ASSERT_TRUE(silent.readFrame());

    QbeTestClient& newcomer = connect();
    EXPECT_TRUE(initOnly.closedByServer());
    ASSERT_TRUE(newcomer.send(frame(kPduHeartbeat, kV16, fixedPart(8, 5))));
    ASSERT_TRUE(newcomer.readFrame());
    EXPECT_TRUE(silent.quietFor(100));
    EXPECT_TRUE(opened.quietFor(100));
    EXPECT_EQ(alarmCount("CtiMaxConnectionReached"), 0);

    MmmanService::setMaxCTIConnections(1);
    // Two without an open are still there: they go first, the newest last.
    QbeTestClient& last = connect();
    EXPECT_TRUE(silent.closedByServer());
    EXPECT_TRUE(newcomer.closedByServer());
    EXPECT_TRUE(opened.quietFor(100));
    EXPECT_TRUE(last.closedByServer());
    EXPECT_TRUE(eventually([&] { return alarmCount("CtiMaxConnectionReached") == 1; }));
}

TEST_F(Manager, ConnectionWithoutProviderIsClosedByItsTimer)
{
    ASSERT_TRUE(startManager());
    QbeTestClient& idle = connect();
    QbeTestClient& opened = connect();
    ASSERT_TRUE(opened.send(initFrame(kV16, 3)));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1; }));
    // Accepted before the clock moves.
    ASSERT_TRUE(idle.send(frame(kPduHeartbeat, kV16, fixedPart(8, 4))));
    ASSERT_TRUE(idle.readFrame());
    advanceMs(kLoginTimeoutSeconds * 1000 + 4000);
    EXPECT_TRUE(idle.quietFor(100));
    advanceMs(2000);
    EXPECT_TRUE(idle.closedByServer());
    EXPECT_TRUE(opened.quietFor(200));
}

// One timer serves every connection's deadline: each closes at its own,
// counted from its own arrival, and one with a provider stays.
TEST_F(Manager, ConnectionsWithoutProviderCloseEachAtItsOwnDeadline)
{
    ASSERT_TRUE(startManager());
    constexpr long kDueMs = kLoginTimeoutSeconds * 1000 + 5000;
    auto accepted = [&](QbeTestClient& c, uint32_t requestId) {
        return c.send(frame(kPduHeartbeat, kV16, fixedPart(8, requestId))) && c.readFrame().has_value();
    };
    QbeTestClient& first = connect();
    ASSERT_TRUE(accepted(first, 1));
    advanceMs(4000);
    QbeTestClient& second = connect();
    ASSERT_TRUE(accepted(second, 2));
    advanceMs(4000);
    QbeTestClient& opened = connect();
    ASSERT_TRUE(opened.send(initFrame(kV16, 3)));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1; }));

    advanceMs(kDueMs - 8000 - 1000);
    EXPECT_TRUE(first.quietFor(100));
    EXPECT_TRUE(second.quietFor(100));
    advanceMs(2000);
    EXPECT_TRUE(first.closedByServer());
    EXPECT_TRUE(second.quietFor(100));
    advanceMs(4000);
    EXPECT_TRUE(second.closedByServer());
    EXPECT_TRUE(opened.quietFor(200));
}

TEST_F(Manager, InitThenOpenHandsEveryFrameToOneSessionAndReleasesItsLogin)
{
    ASSERT_TRUE(startManager());
    QbeTestClient& c = connect();
    const std::string init = initFrame(kV16, 5), open = openFrame(kV16, 6, u"Alice"),
                      later = frame(kPduHeartbeat, kV16, fixedPart(8, 7));
    ASSERT_TRUE(c.send(init));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1 && framesOf(*session(0)).size() == 1; }));
    ASSERT_TRUE(c.send(open));
    ASSERT_TRUE(c.send(later));
    SessionProbe& s = *session(0);
    ASSERT_TRUE(eventually([&] { return framesOf(s).size() == 3; }));
    EXPECT_EQ(framesOf(s), (std::vector<std::string>{init, open, later}));
    EXPECT_EQ(sessionCount(), 1u);
    {
        std::lock_guard<std::mutex> g(sessions().lock);
        EXPECT_EQ(sessions().args[0].peerIpAddr, "127.0.0.1");
        EXPECT_FALSE(sessions().args[0].ipv6);
        EXPECT_EQ(sessions().args[0].listenPort, static_cast<int>(manager->tcpPort()));
    }
    EXPECT_EQ(s.count<CtiProceedWithAppLogin>(), 0);
    EXPECT_TRUE(advanceUntil([&] { return s.count<CtiProceedWithAppLogin>() == 1; }));
}

// The manager follows the call-control links and hands each new session
// the nodes as it knows them then: in service or not, and the current one.
TEST_F(Manager, EachNewSessionIsHandedTheCallControlNodesAsTheManagerKnowsThem)
{
    constexpr uint32_t kCallControlApp = 100, kFirst = 3, kSecond = 4;
    ASSERT_TRUE(startManager());
    const auto linkStatus = [&](SdlLinkStatusSignal&& s, uint32_t node) {
        s.sdlLinkId = SdlLinkId{node, kCallControlApp};
        // Ahead of anything the connection brings.
        peer->output(s, managerId, kHighPriority);
    };
    linkStatus(SdlLinkISV(), kFirst);
    linkStatus(SdlLinkISV(), kSecond);
    linkStatus(SdlLinkOOS(), kSecond);
    QbeTestClient& c = connect();
    ASSERT_TRUE(c.send(initFrame(kV16, 5)));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1; }));
    std::lock_guard<std::mutex> g(sessions().lock);
    const CtiZqList& nodes = sessions().args[0].zqList;
    EXPECT_EQ(nodes.GetZqList(), (std::list<CtiZqNode>{{kFirst, true}, {kSecond, false}}));
    EXPECT_EQ(nodes.GetCurrentNode(), kFirst);
}

// The CTI server nodes of the cluster reach each session through the
// manager's share: what the manager learns after the session was made is
// what the session reads when it asks.
TEST_F(Manager, EachNewSessionSharesTheManagersCtiServerNodes)
{
    constexpr uint32_t kPeerCtiApp = 200, kPeer = 5, kOther = 6;
    ASSERT_TRUE(startManager());
    const auto linkStatus = [&](SdlLinkStatusSignal&& s, uint32_t node) {
        s.sdlLinkId = SdlLinkId{node, kPeerCtiApp};
        peer->output(s, managerId, kHighPriority);
    };
    linkStatus(SdlLinkISV(), kPeer);
    QbeTestClient& c = connect();
    ASSERT_TRUE(c.send(initFrame(kV16, 5)));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1; }));
    std::shared_ptr<const CtiZqListShare> shared;
    {
        std::lock_guard<std::mutex> g(sessions().lock);
        shared = sessions().args[0].ctiList;
    }
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->copy().IsNodeInService(kPeer));
    linkStatus(SdlLinkISV(), kOther);
    linkStatus(SdlLinkOOS(), kPeer);
    EXPECT_TRUE(eventually([&] {
        const CtiZqList now = shared->copy();
        return now.IsNodeInService(kOther) && !now.IsNodeInService(kPeer);
    }));
}

TEST_F(Manager, OldClientOpensWithoutInitAndFailedCreationKeepsTheConnection)
{
    ASSERT_TRUE(startManager());
    {
        std::lock_guard<std::mutex> g(sessions().lock);
        sessions().refuse = true;
    }
    QbeTestClient& c = connect();
    ASSERT_TRUE(c.send(openFrame(kV9, 11, u"bob")));
    auto refused = c.readFrame();
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused,
              expectedFailure(11, 0x8CCC00C5, "CTIHandler process creation failed -- provider open request rejected"));
    {
        std::lock_guard<std::mutex> g(sessions().lock);
        sessions().refuse = false;
    }
    ASSERT_TRUE(c.send(openFrame(kV9, 12, u"bob")));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1 && framesOf(*session(0)).size() == 1; }));
    EXPECT_TRUE(advanceUntil([&] { return session(0)->count<CtiProceedWithAppLogin>() == 1; }));
}

TEST_F(Manager, OpenWithLoginNameOutsideTheVariablePartIsRefusedAndKept)
{
    ASSERT_TRUE(startManager());
    QbeTestClient& c = connect();
    std::string open = openFrame(kV9, 13, u"carol");
    put32(open, 52, 40);   // inside the fixed part
    ASSERT_TRUE(c.send(open));
    auto refused = c.readFrame();
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, expectedFailure(13, 0x8CCC0052, "Illegal Message Format"));
    EXPECT_TRUE(c.quietFor(200));
}

TEST_F(Manager, IPv6LoopbackClientIsAdmittedAsIPv6)
{
    ASSERT_TRUE(startManager("::1", kSdlFamilyIPv6));
    QbeTestClient& c = connect("::1");
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.send(initFrame(kV16, 14)));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1; }));
    std::lock_guard<std::mutex> g(sessions().lock);
    EXPECT_TRUE(sessions().args[0].ipv6);
    EXPECT_EQ(sessions().args[0].peerIpAddr, "::1");
}

// Applications reconnecting at once while the listener is busy: the listen
// queue holds the whole burst, so no connection waits for its first packet
// to be sent again, and the listener takes them all once it is free.
TEST_F(Manager, TheListenQueueHoldsABurstOfConnectionsWhileTheListenerIsBusy)
{
    const int burst = std::min(300, nettest::systemListenQueue());
    // Room for the whole burst among the connections without an open.
    MmmanService::setMaxCTIConnections(static_cast<unsigned>(2 * burst));
    ASSERT_TRUE(startManager());
    const std::vector<SdlProcessId> listening = manager->listeners();
    ASSERT_EQ(listening.size(), 1u);
    SdlProcessBase* listener = SdlProcessControl::getProcessInstance(listening[0]);
    ASSERT_NE(listener, nullptr);
    std::unique_ptr<nettest::ConnectBurst> clients;
    {
        SdlProcessGuard busy(*listener);
        clients = std::make_unique<nettest::ConnectBurst>(burst, static_cast<uint16_t>(manager->tcpPort()));
        ASSERT_TRUE(clients->allStarted(burst));
        EXPECT_TRUE(eventually([&] { return clients->connected() == burst; })) << clients->connected();
    }
    // Client connections run on the router's thread.
    EXPECT_TRUE(eventually([&] { return SdlOwnedTCPConnection::myType()->numOfCurrentInstances == burst; }))
        << SdlOwnedTCPConnection::myType()->numOfCurrentInstances;
}

// Logins in progress hold their slots: with a share of one, the second
// login waits until the first completes or the audit frees its slot.
TEST_F(Manager, LoginsWaitForAFreeSlotAndTheAuditFreesStuckOnes)
{
    MmmanService::setCTIMaxSimultaneousLogins(1);
    ASSERT_TRUE(startManager());
    QbeTestClient& a = connect();
    QbeTestClient& b = connect();
    ASSERT_TRUE(a.send(openFrame(kV9, 20, u"a")));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1 && framesOf(*session(0)).size() == 1; }));
    ASSERT_TRUE(b.send(openFrame(kV9, 21, u"b")));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 2 && framesOf(*session(1)).size() == 1; }));
    auto released = [&] { return session(0)->count<CtiProceedWithAppLogin>() + session(1)->count<CtiProceedWithAppLogin>(); };
    long advanced = 0;
    ASSERT_TRUE(advanceUntil([&] {
        advanced += 25;
        return released() == 1;
    }));
    // Ticks for half the time-out release nothing: the one slot is taken.
    advanceUntil([&] {
        advanced += 25;
        return advanced >= kLoginTimeoutSeconds * 1000 / 2;
    });
    EXPECT_EQ(released(), 1);
    // The audit frees the stuck slot a time-out after a tick found none free.
    EXPECT_TRUE(advanceUntil([&] {
        advanced += 25;
        return released() == 2;
    }));
    EXPECT_GE(advanced, static_cast<long>(kLoginTimeoutSeconds) * 1000);
}
