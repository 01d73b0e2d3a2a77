// The manager process over real loopback sockets: the listeners open once
// the caches are loaded, first frames are checked and refused as the
// failure table says, the connection limit, the verify timer, and provider
// init and open admitting a session that then gets every frame and, a slot
// at a time, its login. A probe registered as "CTIHandler" keeps what the
// manager hands the session.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AlarmInterface/AlarmCatalogs.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetNumbers.h"
#include "Sdl/net/SdlNetSignals.h"
#include "Sdl/net/SdlTCP.h"
#include "Sdl/net/tls/SdlSSLTCP.h"
#include "Sdl/net/tls/SdlSSLTCPConnection.h"
#include "Sdl/runtime/SdlService.h"
#include "db/MmmanService.h"
#include "qbe/QbeFrame.h"
#include "server/manager/CtiHandlerFactory.h"
#include "server/manager/Plexor.h"
#include "server/manager/PeerCertificate.h"
#include "signals/SignalsChangeNotifyPools.h"
#include "tests/server/CertificateMaker.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsPlxrProvider.h"
#include "tests/support/net/ConnectBurst.h"
#include "tests/support/net/NetTestService.h"
#include "tests/support/net/SignalKeeper.h"
#include "tests/support/ScopedEnv.h"
#include "support/certs/TestCerts.h"
#include "support/qbe/QbeTestClient.h"

namespace fs = std::filesystem;

namespace {
using qbetest::fixedPart;
using qbetest::frame;
using qbetest::get32;
using qbetest::put32;
using qbetest::QbeTestClient;

constexpr uint32_t kV16 = 0x100000;
constexpr uint32_t kV9 = 0x90000;
constexpr uint32_t kPduInit = 310;
constexpr uint32_t kPduOpen = 3;
constexpr uint32_t kPduHeartbeat = 50;
constexpr unsigned kLoginTimeoutSeconds = 10;

// Stands for the session process: keeps what the manager hands it.
class SessionProbe : public SignalKeeper<SessionProbe, "CTIHandler", CtiQbeGenericMessage, CtiProceedWithAppLogin,
                                         CtiQbeProviderUnexpectedShutdown, CtiHandleExpiryCheckReq> {};

// Stands for the sender of the cache completion and for a socket process
// that the test drives by hand.
class Peer : public SignalKeeper<Peer, "ManagerTestPeer", SdlConnectionAck, SdlConnectionRej, SdlWriteReq,
                                 SdlCloseReq, SdlCloseAck> {};

struct Sessions {
    std::mutex lock;
    std::vector<SessionProbe*> made;
    std::vector<CtiHandlerCreateArgs> args;
    bool refuse = false;
};
Sessions& sessions()
{
    static Sessions s;
    return s;
}

SdlProcessId createProbe(const CtiHandlerCreateArgs& args)
{
    Sessions& s = sessions();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.refuse) return SdlProcessId();
    auto* p = new SessionProbe();
    s.made.push_back(p);
    s.args.push_back(args);
    return p->startProcess();
}

// A provider init request: request id and provider name reference.
std::string initFrame(uint32_t version, uint32_t requestId)
{
    return frame(kPduInit, version, fixedPart(40, requestId));
}

// A provider open request of the version, with the login name as 16-bit
// units in the variable part and the priority at its place.
std::string openFrame(uint32_t version, uint32_t requestId, const std::u16string& login, uint32_t priority = 2)
{
    std::string fixed = fixedPart(112, requestId);
    std::string variable;
    for (char16_t c : login) {
        variable.push_back(static_cast<char>(c & 0xFF));
        variable.push_back(static_cast<char>(c >> 8));
    }
    variable.append(2, '\0');
    const uint32_t start = 32 + static_cast<uint32_t>(fixed.size());
    put32(fixed, 52 - 32, start);
    put32(fixed, 56 - 32, static_cast<uint32_t>(variable.size()));
    put32(fixed, 60 - 32, static_cast<uint32_t>(login.size() + 1));
    put32(fixed, 116 - 32, priority);
    return frame(kPduOpen, version, fixed, variable);
}

// The failure response packed from its layout, word by word.
std::string expectedFailure(uint32_t requestId, uint32_t result, const std::string& text)
{
    std::string f(48, '\0');
    const uint32_t textSize = static_cast<uint32_t>(text.size() + 1);
    const uint32_t words[] = {48 + textSize - 8, 0, 0xFFFFDDDD, 0x100000, 0, 32, 16, textSize,
                              requestId,         result, 48,    textSize};
    for (size_t i = 0; i < 12; ++i) put32(f, 4 * i, words[i]);
    return f + text + std::string(1, '\0');
}

class Manager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        netTestService();
        static const bool scheduled = netTestRuntime().router.startScheduler();
        ASSERT_TRUE(scheduled);
    }

    void SetUp() override
    {
        rt = &netTestRuntime();
        netTestService();
        MmmanService::restoreInitialValues();
        MmmanService::setMaxCTIConnections(4);
        MmmanService::setCTILoginRequestTimeout(kLoginTimeoutSeconds);
        MmmanService::setCTIMaxSimultaneousLogins(10);
        registerProcessCreator(kCtiHandlerTypeName, &createProbe);
        {
            std::lock_guard<std::mutex> g(sessions().lock);
            sessions().refuse = false;
        }
        peer = new Peer();
        peerId = peer->startProcess();
    }

    void TearDown() override
    {
        // Each connection ends with the manager's acknowledgement of its close.
        for (auto& c : clients) c->close();
        EXPECT_TRUE(eventually([] { return SdlTCPConnection::myType()->numOfCurrentInstances == 0; }));
        EXPECT_TRUE(eventually([] { return SdlSSLTCPConnection::myType()->numOfCurrentInstances == 0; }));
        if (manager)
            for (const SdlProcessId& l : manager->listeners()) manager->output(SdlCloseReq(), l);
        EXPECT_TRUE(eventually([] { return SdlTCPListener::myType()->numOfCurrentInstances == 0 &&
                                           SdlSSLTCPListener::myType()->numOfCurrentInstances == 0; }));
        if (auto* m = SdlProcessControl::getProcessInstance(managerId)) m->stopProcess();
        registerProcessCreator(kCtiHandlerTypeName, nullptr);
        {
            std::lock_guard<std::mutex> g(sessions().lock);
            for (SessionProbe* p : sessions().made) p->stopProcess();
            sessions().made.clear();
            sessions().args.clear();
        }
        peer->stopProcess();
        EXPECT_TRUE(eventually([&] { return !SdlProcessControl::getProcessInstance(managerId); }));
    }

    // A manager on loopback ports of the system's choosing, listening once
    // it heard the caches are loaded.
    Plexor* startManager(const std::string& address = "127.0.0.1", int family = kSdlFamilyIPv4, bool tls = false)
    {
        PlexorSetup setup;
        setup.tcpPort = 0;
        setup.tlsPort = 0;
        setup.bindAddress = address;
        setup.bindFamily = family;
        setup.alarm = [this](const char* name, std::vector<AlarmValue>& values) {
            for (const std::string& fault : shippedCatalogFaults("PlexorAlarmCatalog", name, values))
                ADD_FAILURE() << "raised as the catalog does not declare it: " << fault;
            std::lock_guard<std::mutex> g(alarmLock);
            alarms.push_back(name);
        };
        managerId = Plexor::create(SdlProcessId(), setup);
        auto* m = dynamic_cast<Plexor*>(SdlProcessControl::getProcessInstance(managerId));
        if (!m) return nullptr;
        peer->output(CtiDbAccessInitComplete(), managerId);
        if (!eventually([&] { return (tls ? m->tlsPort() : m->tcpPort()) != 0; })) return nullptr;
        manager = m;
        return m;
    }

    QbeTestClient& connect(const std::string& host = "127.0.0.1")
    {
        clients.push_back(std::make_unique<QbeTestClient>());
        QbeTestClient& c = *clients.back();
        EXPECT_TRUE(c.connect(host, manager->tcpPort()));
        return c;
    }

    // Advances the driven clock and turns the timer wheel.
    void advanceMs(long ms)
    {
        rt->clock.advanceMs(ms);
        rt->timers.poll();
    }

    // Moves the driven clock on a little at a time until the condition holds
    // (the timer wheel rounds expiries up to its slots).
    template <class F>
    bool advanceUntil(F f, long stepMs = 25)
    {
        return eventually([&] {
            advanceMs(stepMs);
            return f();
        }, testwait::kWaitMs, std::chrono::milliseconds(2));
    }

    int alarmCount(const std::string& name)
    {
        std::lock_guard<std::mutex> g(alarmLock);
        int n = 0;
        for (const std::string& a : alarms) n += a == name;
        return n;
    }

    size_t sessionCount()
    {
        std::lock_guard<std::mutex> g(sessions().lock);
        return sessions().made.size();
    }
    SessionProbe* session(size_t i)
    {
        std::lock_guard<std::mutex> g(sessions().lock);
        return i < sessions().made.size() ? sessions().made[i] : nullptr;
    }
    // The frames a session was handed, as bytes.
    static std::vector<std::string> framesOf(SessionProbe& s)
    {
        std::vector<std::string> out;
        for (const CtiQbeGenericMessage* m : s.all<CtiQbeGenericMessage>())
            out.emplace_back(reinterpret_cast<const char*>(m->frame()), m->frameLength());
        return out;
    }

    TestRuntime* rt = nullptr;
    Peer* peer = nullptr;
    SdlProcessId peerId;
    SdlProcessId managerId;
    Plexor* manager = nullptr;
    std::vector<std::unique_ptr<QbeTestClient>> clients;
    std::mutex alarmLock;
    std::vector<std::string> alarms;
};
}  // namespace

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
    EXPECT_TRUE(eventually([&] { return SdlTCPConnection::myType()->numOfCurrentInstances == burst; }))
        << SdlTCPConnection::myType()->numOfCurrentInstances;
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

// A secure cluster: the server's certificate, key, revocation list and
// trust folder where the settings store looks for them under a private
// installation root.
class ManagerTls : public Manager {
protected:
    void SetUp() override
    {
        Manager::SetUp();
        ASSERT_TRUE(testcerts::get().ok);
        char folder[] = "/tmp/plexor-manager-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        mRoot = folder;
        mEnv = std::make_unique<plexor::test::ScopedEnv>("PLEXOR_ROOT", mRoot.c_str());
        const testcerts::Certs& c = testcerts::get();
        place(c.serverDer, MmmanService::getX509CertFilePath());
        place(c.serverKey, MmmanService::getPrivateKeyFilePath());
        place(c.crlPem, MmmanService::getOrvexRootCACRLFilePath());
        for (const auto& e : fs::directory_iterator(c.trustDir))
            place(e.path().string(), MmmanService::getCertificateFolderPath() + e.path().filename().string());
        MmmanService::setPassPhraseStore(&phrase);
        MmmanService::setClusterSecurityMode(1);
    }
    void TearDown() override
    {
        Manager::TearDown();
        SdlNetworkService::mTLSHandshakeTimeout = 0;
        MmmanService::setPassPhraseStore(nullptr);
        mEnv.reset();
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }
    static void place(const std::string& from, const std::string& to)
    {
        fs::create_directories(fs::path(to).parent_path());
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    }
    static int phrase(char* buffer, int* length)
    {
        const std::string& p = testcerts::get().phrase;
        const int n = std::min(static_cast<int>(p.size()), *length - 1);
        std::memcpy(buffer, p.data(), static_cast<size_t>(n));
        buffer[n] = '\0';
        *length = n;
        return 0;
    }
    qbetest::TlsIdentity identity() const
    {
        const testcerts::Certs& c = testcerts::get();
        return {c.caPem, c.clientPem, c.clientKey};
    }

    std::string mRoot;
    std::unique_ptr<plexor::test::ScopedEnv> mEnv;
};

TEST_F(ManagerTls, SecureClusterListensOnTlsOnlyAndAdmitsACertifiedClient)
{
    ASSERT_TRUE(startManager("127.0.0.1", kSdlFamilyIPv4, true));
    EXPECT_EQ(manager->tcpPort(), 0u);
    clients.push_back(std::make_unique<QbeTestClient>());
    QbeTestClient& c = *clients.back();
    ASSERT_TRUE(c.connectTls("127.0.0.1", manager->tlsPort(), identity()));
    ASSERT_TRUE(c.send(frame(kPduHeartbeat, kV16, fixedPart(8, 40))));
    auto refused = c.readFrame();
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, expectedFailure(40, 0x8CCC0061, "Provider not open -- message rejected"));
    ASSERT_TRUE(c.send(initFrame(kV16, 41)));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1; }));
    std::lock_guard<std::mutex> g(sessions().lock);
    EXPECT_TRUE(sessions().args[0].tls);
    EXPECT_EQ(sessions().args[0].listenPort, static_cast<int>(manager->tlsPort()));
}

TEST_F(ManagerTls, NonSecureConnectionsAllowedOpensBothPorts)
{
    MmmanService::setAllowNonSecureCTIConnections(true);
    ASSERT_TRUE(startManager("127.0.0.1", kSdlFamilyIPv4, true));
    EXPECT_TRUE(eventually([&] { return manager->tcpPort() != 0; }));
    QbeTestClient& c = connect();
    ASSERT_TRUE(c.send(frame(kPduHeartbeat, kV16, fixedPart(8, 42))));
    EXPECT_TRUE(c.readFrame());
}

TEST_F(ManagerTls, UnrestrictedClusterKeepsThePlainPortOnly)
{
    MmmanService::setIsUnRestrictedDVNY(true);
    ASSERT_TRUE(startManager());
    EXPECT_EQ(manager->tlsPort(), 0u);
    QbeTestClient& c = connect();
    EXPECT_TRUE(c.connected());
}

TEST_F(ManagerTls, ACertifiedClientsCipherCertificateAndInstanceIdReachItsSession)
{
    ASSERT_TRUE(startManager("127.0.0.1", kSdlFamilyIPv4, true));
    clients.push_back(std::make_unique<QbeTestClient>());
    QbeTestClient& c = *clients.back();
    ASSERT_TRUE(c.connectTls("127.0.0.1", manager->tlsPort(), identity()));
    ASSERT_TRUE(c.send(initFrame(kV16, 43)));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1; }));
    const SdlX509Certificate client = peercert::loadCertificate(testcerts::get().clientPem);
    ASSERT_FALSE(client.isEmpty());
    std::lock_guard<std::mutex> g(sessions().lock);
    const CtiHandlerCreateArgs& a = sessions().args[0];
    EXPECT_FALSE(a.cipher.empty());
    EXPECT_EQ(a.x509Name, "/O=Plexor/CN=plexor-client");
    ASSERT_FALSE(a.peerCert.isEmpty());
    EXPECT_EQ(X509_cmp(a.peerCert.get(), client.get()), 0);
    // The issuer CN "Plexor Test CA" with its blanks as X, then the serial.
    ASSERT_EQ(a.instanceId.size(), 128u);
    EXPECT_EQ(a.instanceId.substr(0, 64), "PlexorXTestXCA" + std::string(50, '0'));
    EXPECT_EQ(a.instanceId.substr(64), peercert::generatedInstanceId(client.get()).substr(64));
}

// The test stands in for the socket processes of TLS connections and
// reports their certificates itself.
class ManagerCertificates : public ManagerTls {
protected:
    void SetUp() override
    {
        ManagerTls::SetUp();
        Spec proxySpec;
        proxySpec.subject = {{"CN", "CAPF-cluster"}};
        proxySpec.ca = true;
        proxyCa = certmaker::make(proxySpec, proxyKey);
        ASSERT_TRUE(certmaker::writePem(proxyCa, MmmanService::getCertificateFolderPath() +
                                                     Plexor::kProxyCaCertFileName));
        MmmanService::setAllowNonSecureCTIConnections(true);
        ASSERT_TRUE(startManager());
    }
    using Spec = certmaker::Spec;

    // A connection from the TLS listener whose socket process is the peer
    // (one at a time: the peer is its handle).
    void tlsConnection()
    {
        SdlConnectionInd ind;
        ind.peerIPAddress = "10.1.2.3";
        ind.peerPort = 40000;
        ind.listenPort = 2749;
        ind.mFamily = kSdlFamilyIPv4;
        ind.listenAppCorr = Plexor::kTlsListenerCorr;
        peer->output(ind, managerId);
    }
    void report(const SdlX509Certificate& cert, const char* cipher = "TLS_AES_256_GCM_SHA384")
    {
        SdlCertificateInfo info;
        info.cipher = cipher;
        info.x509Name = cert.subjectName();
        info.x509Cert = cert;
        peer->output(info, managerId);
    }
    void data(const std::string& bytes)
    {
        SdlDataInd d;
        d.sdlDataBuffer.setBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
        peer->output(d, managerId);
    }
    // The arguments of the session that the connection's init made.
    CtiHandlerCreateArgs sessionArgs(const SdlX509Certificate& cert)
    {
        tlsConnection();
        report(cert);
        data(initFrame(kV16, 50));
        EXPECT_TRUE(eventually([&] { return sessionCount() == 1; }));
        std::lock_guard<std::mutex> g(sessions().lock);
        return sessions().args.empty() ? CtiHandlerCreateArgs() : sessions().args[0];
    }
    SdlX509Certificate issued(const std::vector<std::pair<std::string, std::string>>& subject, X509* ca,
                              const certmaker::Key& caKey)
    {
        Spec s;
        s.subject = subject;
        return certmaker::make(s, clientKey, ca, &caKey);
    }

    certmaker::Key proxyKey = certmaker::ecKey();
    certmaker::Key clientKey = certmaker::ecKey();
    SdlX509Certificate proxyCa;
};

TEST_F(ManagerCertificates, AProxyIssuedCertificateGivesTheTextAfterTheDashOfItsCn)
{
    const CtiHandlerCreateArgs a = sessionArgs(issued({{"O", "x"}, {"CN", "host-ABC123"}}, proxyCa.get(), proxyKey));
    EXPECT_EQ(a.instanceId, "ABC123");
    EXPECT_TRUE(a.peerCert.isEmpty());
    EXPECT_EQ(a.cipher, "TLS_AES_256_GCM_SHA384");
    EXPECT_EQ(a.x509Name, "/O=x/CN=host-ABC123");
}

// A CA of the proxy's name but another key issues third-party certificates.
TEST_F(ManagerCertificates, ACertificateNamedLikeTheProxysIsAThirdPartyOne)
{
    Spec fakeSpec;
    fakeSpec.subject = {{"CN", "CAPF-cluster"}};
    fakeSpec.ca = true;
    certmaker::Key fakeKey = certmaker::ecKey();
    const SdlX509Certificate fake = certmaker::make(fakeSpec, fakeKey);
    const SdlX509Certificate cert = issued({{"CN", "host-ABC123"}}, fake.get(), fakeKey);
    const CtiHandlerCreateArgs a = sessionArgs(cert);
    EXPECT_EQ(a.instanceId, peercert::generatedInstanceId(cert.get()));
    EXPECT_EQ(a.instanceId.substr(0, 12), "CAPFXcluster");
    EXPECT_EQ(a.peerCert.get(), cert.get());
}

TEST_F(ManagerCertificates, ACertificateWithoutIssuerCnLeavesTheRecordAsItWas)
{
    Spec caSpec;
    caSpec.subject = {{"O", "x/CN=victim"}};
    caSpec.ca = true;
    certmaker::Key caKey = certmaker::ecKey();
    const SdlX509Certificate ca = certmaker::make(caSpec, caKey);
    const CtiHandlerCreateArgs a = sessionArgs(issued({{"CN", "host-ABC123"}}, ca.get(), caKey));
    EXPECT_EQ(a.instanceId, "");
    EXPECT_EQ(a.cipher, "");
    EXPECT_EQ(a.x509Name, "");
    EXPECT_TRUE(a.peerCert.isEmpty());
}

// The sweep starts with the first completed open and asks every TLS
// session, each with its own record's time, until the setting is off.
TEST_F(ManagerCertificates, TheExpirySweepAsksEverySecureSessionWhileTheCheckIsOn)
{
    constexpr long kHourMs = 3600 * 1000L;
    MmmanService::setCTIConnectionExpiryCheckStatus(true);
    MmmanService::setCTIConnectionExpiryCheckTimeout(1);
    const SdlX509Certificate cert = issued({{"CN", "host-ABC123"}}, proxyCa.get(), proxyKey);
    sessionArgs(cert);
    SessionProbe& secure = *session(0);
    // A plain connection with a session of its own is never asked.
    QbeTestClient& plain = connect();
    ASSERT_TRUE(plain.send(initFrame(kV16, 51)));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 2; }));
    SessionProbe& insecure = *session(1);

    // Before any open completed no sweep runs.
    advanceMs(2 * kHourMs);
    EXPECT_EQ(secure.count<CtiHandleExpiryCheckReq>(), 0);

    CtiProviderOpenCompleted completed;
    completed.mConnHandle = plexor_manager::socketHandle(peerId);
    secure.output(completed, managerId);
    ASSERT_TRUE(advanceUntil([&] { return secure.count<CtiHandleExpiryCheckReq>() == 1; }, kHourMs / 8));
    const CtiHandleExpiryCheckReq& check = *secure.all<CtiHandleExpiryCheckReq>()[0];
    EXPECT_EQ(check.mConnHandle.mConnectionPid, peerId);
    std::tm expected{};
    ASSERT_EQ(ASN1_TIME_to_tm(X509_get0_notAfter(cert.get()), &expected), 1);
    ASSERT_TRUE(check.mX509peerCert_notAfter.mPresent);
    EXPECT_EQ(timegm(const_cast<std::tm*>(&check.mX509peerCert_notAfter.mUtc)), timegm(&expected));
    ASSERT_TRUE(advanceUntil([&] { return secure.count<CtiHandleExpiryCheckReq>() == 2; }, kHourMs / 8));
    EXPECT_EQ(insecure.count<CtiHandleExpiryCheckReq>(), 0);

    // Turned off: the sweep stops.
    MmmanService::setCTIConnectionExpiryCheckStatus(false);
    peer->output(CertificateValidityCheckChangeNotify(), managerId);
    // A frame relayed after each step shows the manager handled what came before.
    auto relayed = [&](uint32_t id) {
        data(frame(kPduHeartbeat, kV16, fixedPart(8, id)));
        return eventually([&] { return static_cast<uint32_t>(secure.count<CtiQbeGenericMessage>()) == id - 50; });
    };
    ASSERT_TRUE(relayed(52));
    advanceMs(3 * kHourMs);
    ASSERT_TRUE(relayed(53));
    EXPECT_EQ(secure.count<CtiHandleExpiryCheckReq>(), 2);
}
