// Links over loopback: this test program as node 1 application 200, with
// dorvane-sim children as node 1 application 100 (same address, own port)
// and node 2 application 100 (127.0.0.2), and raw peers that speak link
// messages packed by hand. This side's link timers run on a clock the test
// turns; the stand-ins run theirs at a twentieth of their length.

#include <gtest/gtest.h>

#include <ace/INET_Addr.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "Sdl/link/SdlLink.h"
#include "Sdl/link/SdlLinkCompletor.h"
#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/link/SdlLinkHandler.h"
#include "Sdl/link/SdlLinkProtocol.h"
#include "Sdl/link/SdlLinkReader.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/net/SdlIntakeGate.h"
#include "Sdl/net/SdlConnectionBase.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/net/SdlTCP.h"
#include "sim/SimSignals.h"
#include "tests/Sdl/NetTestOwner.h"
#include "tests/Sdl/TestProcesses.h"
#include "tests/Sdl/ThreadTurns.h"
#include "support/link/LinkTestPeer.h"
#include "support/net/HeldPort.h"
#include "support/InstalledRuntime.h"

using namespace linktest;

namespace {
const char* kProtocol = "plexor-link-1";

// The lengths of the link control's timers.
constexpr int kPollPeriodMs = 10000;     // between two polls of a link
constexpr int kAttemptWaitMs = 5000;     // for a new connection to say who it is
constexpr int kReconnectMs = 10000;      // before a connecting side tries again

// Holds a thread in a signal handler while it lives: a thread that waited
// for its queue holds no lock meanwhile.
std::atomic<bool> gHold{false};
std::atomic<bool> gHeld{false};
void holdHere(int)
{
    gHeld = true;
    while (gHold.load()) sched_yield();
    gHeld = false;
}
class ThreadHold {
public:
    explicit ThreadHold(pid_t tid)
    {
        struct sigaction sa {};
        sa.sa_handler = holdHere;
        sa.sa_flags = SA_RESTART;
        sigaction(kSignal, &sa, &mBefore);
        gHold = true;
        held = tid > 0 && syscall(SYS_tgkill, getpid(), tid, kSignal) == 0 && eventually([] { return gHeld.load(); });
    }
    ~ThreadHold()
    {
        gHold = false;
        eventually([] { return !gHeld.load(); });
        sigaction(kSignal, &mBefore, nullptr);
    }
    bool held = false;

private:
    static constexpr int kSignalOffset = 2;
    const int kSignal = SIGRTMAX - kSignalOffset;
    struct sigaction mBefore {};
};

// Whether a link's notice waits on that thread, held back there.
bool linkNoticeHeldOn(pid_t tid)
{
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    const std::string field = "SigPnd:";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, field.size(), field) == 0)
            return (std::stoull(line.substr(field.size()), nullptr, 16) >> (SdlLinkReaders::signal() - 1)) & 1u;
    return false;
}

// Keeps the router's running thread busy in a handling until released: a
// recorder on that thread whose handling runs the work, then waits.
class RouterBusy {
public:
    RouterBusy(SdlRouter& router, std::function<void()> work) : mProcess(new Recorder()), mPid(mProcess->startProcess())
    {
        mProcess->handlingA = [this, work = std::move(work)](TSigA&) {
            mInside = true;
            work();
            while (mHold.load()) sched_yield();
            mDone = true;
        };
        auto* a = new TSigA();
        a->mDestinationPid = mPid;
        a->mSenderPid = mPid;
        a->mPriority = kNormalPriority;
        router.enqueueSignal(a);
        busy = eventually([this] { return mInside.load(); });
    }
    ~RouterBusy()
    {
        release();
        eventually([this] { return mDone.load(); });
        mProcess->stopProcess();
    }
    void release() { mHold = false; }
    bool done() const { return mDone.load(); }
    bool busy = false;

private:
    Recorder* mProcess;
    SdlProcessId mPid;
    std::atomic<bool> mHold{true};
    std::atomic<bool> mInside{false};
    std::atomic<bool> mDone{false};
};

// Records link notices and echoes; runs on the router thread.
class LinkTester
    : public SignalKeeper<LinkTester, "LinkTester", SdlLinkISV, SdlLinkOOS, SimEchoData, SdlProcessNE> {
public:
    // Notices of one kind for a link.
    int notices(const SdlSignalType& t, unsigned node, unsigned app)
    {
        int n = 0;
        for (const SdlSignal* s : all())
            if (s->mSignalId == t.id && static_cast<const SdlLinkStatusSignal&>(*s).sdlLinkId.nodeId == node &&
                static_cast<const SdlLinkStatusSignal&>(*s).sdlLinkId.appId == app)
                ++n;
        return n;
    }
    // The echo of a sequence number, copied.
    bool echo(uint32_t seq, SimEchoData& out)
    {
        for (const SimEchoData* e : all<SimEchoData>())
            if (e->seq == seq) {
                out = *e;
                return true;
            }
        return false;
    }
};

class LinkLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/plexor-link-XXXXXX";
        root = mkdtemp(templ);
        simAllowTestFamily();
        netTestService();
        // The shared network runtime installs its own log, router and timers.
        installed.emplace(identity());
        installed->use(&SdlRuntimeServices::systemLog, &log);
        installed->use(&SdlRuntimeServices::router, &router);
        installed->use(&SdlRuntimeServices::timers, &timers);
        installed->use(&SdlRuntimeServices::linkCompletor, &completor);
        traceEverySignal();
        SdlLinkControl::setListenPortTag("IGNORE");
        port = static_cast<int>(heldPort.number());
        ASSERT_NE(port, 0);
        ACE_INET_Addr a;
        a.set(static_cast<u_short>(port), "127.0.0.1", 1, AF_INET);
        SdlProcessId pid;
        lc = SdlLinkControl::create(SdlProcessId(), pid, a);
        ASSERT_NE(lc, nullptr);
        installed->use(&SdlRuntimeServices::linkControl, lc);
        tester = new LinkTester();
        testerId = tester->startProcess();
        ASSERT_TRUE(timers.startWheel());
        ASSERT_TRUE(lc->startAcceptor());
        // Bounded generously: on a loaded machine the first listen can be slow.
        bool up = until([&] { return lc->listening(); }, 15000);
        ASSERT_TRUE(up);
    }
    void TearDown() override
    {
        sims.clear();
        tester->stopProcess();
        lc->shutdown();
        // Socket processes still closing need this router to finish stopping.
        until([] {
            return SdlLinkControl::myType()->numOfCurrentInstances == 0 &&
                   SdlTCPConnection::myType()->numOfCurrentInstances == 0 &&
                   SdlTCPConnector::myType()->numOfCurrentInstances == 0 &&
                   SdlTCPListener::myType()->numOfCurrentInstances == 0;
        }, 10000);
        timers.stop();
        if (routerRuns) router.stop();
        for (int i = 0; i < 100000 && queued() > 0; ++i) router.deliverOne();
        // The network service's threads live on and may still trace: they
        // get the shared runtime back, never a missing log or router.
        installed.reset();
        netTestRuntime();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The router and the timer wheel turn on this thread while the test
    // waits; the clock stands still.
    void pump()
    {
        if (!routerRuns)
            for (int n = 0; n < 10000 && queued() > 0; ++n) router.deliverOne();
        timers.poll();
    }
    // A raw peer's link in service, read on the router's own thread.
    void bringUpReadOnTheRouter(RawPeer& peer)
    {
        SdlConnectionBase* c = nullptr;
        ASSERT_NO_FATAL_FAILURE(bringUpWith(peer, c));
        ASSERT_NO_FATAL_FAILURE(runRouter());
        ASSERT_TRUE(eventually([&] { return readOnLinkThread(2, 100); }));
    }
    // The router runs its own thread from now on, which then reads the links.
    void runRouter()
    {
        ASSERT_TRUE(router.startScheduler());
        routerRuns = true;
        ASSERT_TRUE(eventually([&] { return readerThread() != 0 && readerThread() != linkControlThread(); }));
    }
    pid_t readerThread() { return lc->readers()->threadId(); }
    // An echo the peer sends arrives with the link control's thread held:
    // it was decoded where it was read.
    void echoedWithLinkControlHeld(RawPeer& peer, uint32_t seq)
    {
        ThreadHold hold(linkControlThread());
        ASSERT_TRUE(hold.held);
        ASSERT_TRUE(peer.sendBytes(echoMessage(seq, "with the link control held")));
        SimEchoData got;
        ASSERT_TRUE(echoed(seq, got));
        EXPECT_EQ(got.data, "with the link control held");
    }
    static pid_t linkControlThread()
    {
        const std::vector<pid_t> linkThreads = turnstest::threadsNamed("SdlLinkControl");
        return linkThreads.size() == 1 ? linkThreads[0] : 0;
    }
    template <class F>
    bool until(F f, int ms = testwait::kWaitMs)
    {
        return eventually([&] {
            pump();
            return f();
        }, ms);
    }
    std::function<void()> pumper()
    {
        return [this] { pump(); };
    }
    // Turns the clock past a timer of that length started now (the wheel
    // hands a timer over at the slot after its expiry) and hands the timers
    // due to the router.
    void advance(int ms)
    {
        clock.advanceMs(ms + timers.periodMicros() / 1000);
        timers.poll();
    }
    bool armed(const SdlTimer& t) { return timers.isActive(lc->processId(), &t); }
    // The next poll tick, run: the link control has set its next one.
    bool pollTick()
    {
        advance(kPollPeriodMs);
        SdlPollReqTimer next;
        return until([&] { return armed(next); });
    }
    // Waits for the condition; whenever the link to (node, app) waits on its
    // reconnect timer (its peer was not ready for it), the timer fires.
    template <class F>
    bool untilReconnected(unsigned node, unsigned app, F f, int ms = testwait::kWaitMs)
    {
        SdlLink* link = lc->getValidSdlLink(node, app);
        SdlReConnectTimer t(link ? link->key() : 0);
        return until([&] {
            if (armed(t)) advance(kReconnectMs);
            return f();
        }, ms);
    }
    int32_t queued() { return queuedSignals(router); }
    bool routerRuns = false;
    SimChild& startSim(unsigned node, const char* address, int simPort, const std::string& simRoot)
    {
        sims.emplace_back(new SimChild());
        sims.back()->start(simRoot, {"--node", std::to_string(node), "--address", address, "--port",
                                     std::to_string(simPort), "--cti", "1,127.0.0.1," + std::to_string(port) + ",200",
                                     "--time-scale", "0.05", "--protocol-version", kProtocol});
        return *sims.back();
    }
    void sendEcho(unsigned node, uint32_t seq, const std::string& data)
    {
        SimEchoData d;
        d.seq = seq;
        d.data = data;
        tester->output(d, SdlProcessId(node, 100, "SimEcho", 0, 1));
    }
    bool echoed(uint32_t seq, SimEchoData& out, int ms = testwait::kWaitMs)
    {
        return until([&] { return tester->echo(seq, out); }, ms);
    }
    static std::string fileText(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Provisions (2, 100) at 127.0.0.2 (this side waits) and brings a raw
    // peer in service by hand.
    void bringUp(RawPeer& peer)
    {
        ASSERT_EQ(lc->add(2, 100, "127.0.0.2", 1), 0);
        lc->registerLinkStatus(testerId, SdlLinkId{2, 100});
        ASSERT_EQ(lc->startLink(2, 100), 0);
        ASSERT_TRUE(peer.connectTo("127.0.0.2", "127.0.0.1", port));
        peer.sendBytes(control(4, 2, 100) + versionInfo(2, 100, "peer 1.0", kProtocol));
        EXPECT_EQ(peer.readMessage(), versionInfo(1, 200, "9.1", kProtocol));
        EXPECT_EQ(peer.readMessage(), control(1, 1, 200));   // the first poll, at once
        peer.sendBytes(control(1, 2, 100));
        EXPECT_EQ(peer.readMessage(), control(2, 1, 200));
        EXPECT_EQ(tester->notices(SdlLinkISV::myType, 2, 100), 0);   // our own poll is unanswered yet
        peer.sendBytes(control(2, 2, 100));
        ASSERT_TRUE(until([&] { return tester->notices(SdlLinkISV::myType, 2, 100) == 1; }));
        EXPECT_TRUE(readOnLinkThread(2, 100));
    }
    // A raw peer of (2, 100), provisioned by bringUp, comes in service again
    // as the round'th incarnation.
    void reconnect(RawPeer& peer, int round)
    {
        ASSERT_TRUE(peer.connectTo("127.0.0.2", "127.0.0.1", port));
        peer.sendBytes(control(4, 2, 100) + versionInfo(2, 100, "peer", kProtocol));
        EXPECT_EQ(peer.readMessage(), versionInfo(1, 200, "9.1", kProtocol));
        EXPECT_EQ(peer.readMessage(), control(1, 1, 200));
        peer.sendBytes(control(1, 2, 100) + control(2, 2, 100));
        ASSERT_TRUE(until([&] { return tester->notices(SdlLinkISV::myType, 2, 100) == round; }));
        EXPECT_TRUE(readOnLinkThread(2, 100));
    }
    // bringUp with the test pumping as the peer waits, and the link's connection process.
    void bringUpWith(RawPeer& peer, SdlConnectionBase*& connection)
    {
        peer.pump = pumper();
        ASSERT_NO_FATAL_FAILURE(bringUp(peer));
        connection = connectionOf(2, 100);
        ASSERT_NE(connection, nullptr);
    }
    // The connection process of the link to (node, app) now, or null.
    SdlConnectionBase* connectionOf(unsigned node, unsigned app)
    {
        SdlLink* link = lc->getValidSdlLink(node, app);
        if (!link || !link->handler()) return nullptr;
        return dynamic_cast<SdlConnectionBase*>(SdlProcessControl::getProcessInstance(link->handler()->tcpPid()));
    }
    // Whether the links' own thread reads the link: its socket's readiness
    // comes to that thread as the link signal. That thread is the link
    // control's, or the router's once that runs its own.
    bool readOnLinkThread(unsigned node, unsigned app)
    {
        SdlConnectionBase* c = connectionOf(node, app);
        auto* protocol = c ? dynamic_cast<SdlLinkProtocol*>(c->protocol()) : nullptr;
        if (!protocol || !protocol->readOnLinkThread()) return false;
        f_owner_ex owner{};
        if (fcntl(c->handle(), F_GETOWN_EX, &owner) != 0 || owner.type != F_OWNER_TID) return false;
        const bool linkControls = owner.pid == linkControlThread();
        return fcntl(c->handle(), F_GETSIG) == SdlLinkReaders::signal() && owner.pid == readerThread() &&
               linkControls != routerRuns;
    }
    // One signal message of (2, 100)'s echo process to the tester.
    std::string echoMessage(uint32_t seq, const std::string& data)
    {
        SimEchoData d;
        d.seq = seq;
        d.data = data;
        d.mSenderPid = SdlProcessId(2, 100, "SimEcho", 0, 1);
        d.mDestinationPid = testerId;
        char body[65536];
        const int n = SdlLinkHandler::toByteStream(&d, body, sizeof body);
        EXPECT_GT(n, 0);
        return le32(static_cast<uint32_t>(8 + n)) + le32(3) + std::string(body, static_cast<size_t>(n > 0 ? n : 0));
    }
    // The sequence numbers of the echoes received, in order, from first on.
    std::vector<uint32_t> echoesFrom(uint32_t first)
    {
        std::vector<uint32_t> order;
        for (const SimEchoData* e : tester->all<SimEchoData>())
            if (e->seq >= first) order.push_back(e->seq);
        return order;
    }

    static SdlIdentity identity()
    {
        SdlIdentity id = plexor::test::testIdentity("", "9.1");
        id.protocolVersion = kProtocol;
        return id;
    }

    std::string root;
    SdlLinkCompletorImpl completor{kProtocol};
    RecordingLog log;
    SdlRouter router{kMsgQueueCirc, nullptr};
    ManualClock clock;
    SdlTimers timers{&clock};
    std::optional<plexor::test::InstalledRuntime> installed;
    HeldPort heldPort;
    SdlLinkControl* lc = nullptr;
    LinkTester* tester = nullptr;
    SdlProcessId testerId;
    int port = 0;
    std::vector<std::unique_ptr<SimChild>> sims;
};
}  // namespace

TEST_F(LinkLoopback, SimNodesLinkByPairOrderAndEchoBothWays)
{
    ASSERT_TRUE(std::ifstream(SimChild::binary()).good()) << SimChild::binary();
    HeldPort heldA, heldB;
    const int portA = static_cast<int>(heldA.number()), portB = static_cast<int>(heldB.number());
    const std::string rootA = root + "/a", rootB = root + "/b";
    ASSERT_EQ(lc->add(1, 100, "127.0.0.1", portA), 0);
    ASSERT_EQ(lc->add(2, 100, "127.0.0.2", portB), 0);
    lc->registerLinkStatus(testerId, SdlLinkId{0, 0});
    startSim(1, "127.0.0.1", portA, rootA);
    startSim(2, "127.0.0.2", portB, rootB);
    // This side connects to (1, 100) when its links start, and again on its
    // reconnect timer: the stand-in listens first.
    ASSERT_TRUE(until([&] { return listeningOn("127.0.0.1", portA); }));
    ASSERT_TRUE(lc->startAllLinks());
    EXPECT_FALSE(lc->getValidSdlLink(1, 100)->isServer());   // (1, 100) is smaller: we connect
    EXPECT_TRUE(lc->getValidSdlLink(2, 100)->isServer());    // (2, 100) is greater: we wait
    ASSERT_TRUE(untilReconnected(1, 100, [&] {
        return tester->notices(SdlLinkISV::myType, 1, 100) == 1 && tester->notices(SdlLinkISV::myType, 2, 100) == 1;
    }));
    EXPECT_EQ(lc->getLinkServiceState(1, 100, 1), SdlLinkControl::InService);

    SimEchoData got;
    sendEcho(1, 11, "to node one");
    sendEcho(2, 12, "to node two");
    ASSERT_TRUE(echoed(11, got));
    EXPECT_EQ(got.data, "to node one");
    EXPECT_EQ(got.mSenderPid.mSdlNodeId, 1u);
    EXPECT_EQ(got.mSenderPid.mSdlAppId, 100u);
    EXPECT_EQ(got.mLinkInstance, 1u);
    ASSERT_TRUE(echoed(12, got));
    EXPECT_EQ(got.mSenderPid.mSdlNodeId, 2u);

    // A network-service signal never crosses: the stand-in drops it and stays linked.
    SdlCloseReq close;
    tester->output(close, SdlProcessId(1, 100, "SimEcho", 0, 1));
    sendEcho(1, 13, "after the dropped one");
    ASSERT_TRUE(echoed(13, got));
    const std::string trace = rootA + "/var/log/active/zq/trace/cti/sdl/SDL001_100_000001.txt";
    EXPECT_TRUE(until([&] {
        std::string t = fileText(trace);
        return t.find("signal SdlCloseReq from NodeId: 1, AppId: 200 does not cross nodes: dropped") !=
                   std::string::npos &&
               t.find("SimReceived SimEchoData from [1, 200,") != std::string::npos;
    }));

    // The stand-in goes away and comes back: out of service, then a new incarnation.
    sims[0]->stop();
    ASSERT_TRUE(until([&] { return tester->notices(SdlLinkOOS::myType, 1, 100) >= 1; }));
    EXPECT_EQ(lc->getLinkServiceState(1, 100, 0), SdlLinkControl::OutOfService);
    startSim(1, "127.0.0.1", portA, rootA);
    ASSERT_TRUE(until([&] { return listeningOn("127.0.0.1", portA); }));
    ASSERT_TRUE(untilReconnected(1, 100, [&] { return tester->notices(SdlLinkISV::myType, 1, 100) == 2; }));
    EXPECT_EQ(lc->getLinkServiceState(1, 100, 1), SdlLinkControl::OutOfService);   // an earlier incarnation
    sendEcho(1, 14, "again");
    ASSERT_TRUE(echoed(14, got));
    EXPECT_EQ(got.mLinkInstance, 2u);
}

TEST_F(LinkLoopback, HandshakeByHandThenAMissedPollTakesTheLinkDown)
{
    RawPeer peer;
    peer.pump = pumper();
    bringUp(peer);
    // The peer falls silent: the next tick sees the traffic of the handshake,
    // the one after sends a request, the third finds it unanswered.
    ASSERT_TRUE(pollTick());
    ASSERT_TRUE(pollTick());
    EXPECT_EQ(tester->notices(SdlLinkOOS::myType, 2, 100), 0);
    advance(kPollPeriodMs);
    EXPECT_TRUE(peer.closedWithin(testwait::kWaitMs));
    ASSERT_TRUE(until([&] { return tester->notices(SdlLinkOOS::myType, 2, 100) == 1; }));
    EXPECT_EQ(log.count("SdlLinkHandler::sendPollRequest - Did not receive Poll Response. Going Down. NodeId: 2, "
                        "AppId: 100"),
              1);
    // The waiting side waits again: a new peer comes in service as the next incarnation.
    RawPeer again;
    again.pump = pumper();
    ASSERT_TRUE(again.connectTo("127.0.0.2", "127.0.0.1", port));
    again.sendBytes(control(4, 2, 100) + versionInfo(2, 100, "peer 1.0", kProtocol));
    EXPECT_EQ(again.readMessage(), versionInfo(1, 200, "9.1", kProtocol));
    EXPECT_EQ(again.readMessage(), control(1, 1, 200));
    again.sendBytes(control(1, 2, 100) + control(2, 2, 100));
    ASSERT_TRUE(until([&] { return tester->notices(SdlLinkISV::myType, 2, 100) == 2; }));
    EXPECT_EQ(lc->getValidSdlLink(2, 100)->instance(), 2u);
}

TEST_F(LinkLoopback, ConnectionsThatDoNotQualifyAreClosed)
{
    ASSERT_EQ(lc->add(2, 100, "127.0.0.2", 1), 0);
    ASSERT_EQ(lc->startLink(2, 100), 0);
    const struct {
        const char* name;
        const char* from;
        std::string bytes;
        const char* trace;
    } cases[] = {
        {"silent", "127.0.0.2", "", "sent no connection attempt in time: closed"},
        {"poll first", "127.0.0.2", control(1, 2, 100), "Error trying to read ConnectionAttempt message."},
        {"unknown pair", "127.0.0.2", control(4, 3, 100), "Check database."},
        {"not the node's address", "127.0.0.3", control(4, 2, 100), "peer address 127.0.0.3 is not the address"},
        {"version mismatch", "127.0.0.2", control(4, 2, 100) + versionInfo(2, 100, "peer", "plexor-link-2"),
         "refused the link connection in the SdlLinkCompletor"},
    };
    for (const auto& c : cases) {
        RawPeer peer;
        peer.pump = pumper();
        ASSERT_TRUE(peer.connectTo(c.from, "127.0.0.1", port)) << c.name;
        if (c.bytes.empty()) {
            ASSERT_TRUE(until([&] { return lc->waitingConnections() == 1; })) << c.name;
            advance(kAttemptWaitMs);
        } else {
            peer.sendBytes(c.bytes);
        }
        EXPECT_TRUE(peer.closedWithin(testwait::kWaitMs)) << c.name;
        EXPECT_TRUE(until([&] { return log.count(c.trace) >= 1; })) << c.name;
    }
    EXPECT_TRUE(until([&] { return lc->waitingConnections() == 0; }));
    EXPECT_EQ(log.count(" [Sdl Link Connection Refused] - AppProtocol version mismatch."), 1);
}

TEST_F(LinkLoopback, MalformedMessagesCloseAnInServiceLink)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* trace;
    } cases[] = {
        {"name length 255", le32(8 + 4 + 255) + le32(3) + le32(255) + std::string(255, 'a'), "signal name len error"},
        {"unknown signal of a crossing family",
         le32(8 + 4 + 16 + 8 + 140) + le32(3) + le32(16) + "StationNoSuchSig" + le32(0) + le32(0) +
             std::string(140, '\0'),
         "Signal not supported by this node. SignalName: StationNoSuchSig"},
        {"body of 50,000", le32(50008) + le32(3) + std::string(50000, '\0'), "SdlDataSize > bufferSize. Link Going Down"},
        {"message type 0", le32(8) + le32(0), "illegal message type of value: 0"},
        {"short version", le32(16) + le32(5) + le32(2) + le32(100), "bytesReceived != sizeof(LinkVersionInfo)"},
        {"poll of another node", control(1, 3, 100), "Illegal Poll Request received."},
    };
    int round = 0;
    for (const auto& c : cases) {
        RawPeer peer;
        peer.pump = pumper();
        if (round++ == 0) {
            bringUp(peer);
        } else {
            ASSERT_TRUE(peer.connectTo("127.0.0.2", "127.0.0.1", port)) << c.name;
            peer.sendBytes(control(4, 2, 100) + versionInfo(2, 100, "peer", kProtocol));
            peer.readMessage();
            peer.readMessage();
            peer.sendBytes(control(1, 2, 100) + control(2, 2, 100));
            ASSERT_TRUE(until([&] { return tester->notices(SdlLinkISV::myType, 2, 100) == round; })) << c.name;
        }
        peer.sendBytes(c.bytes);
        EXPECT_TRUE(peer.closedWithin(testwait::kWaitMs)) << c.name;
        EXPECT_TRUE(until([&] { return log.count(c.trace) >= 1; })) << c.name;
        ASSERT_TRUE(until([&] { return tester->notices(SdlLinkOOS::myType, 2, 100) == round; })) << c.name;
    }
}

TEST_F(LinkLoopback, EachSignalOutIsOneMessageOfItsOwnSizeAndOneTooLargeIsNotSent)
{
    RawPeer peer;
    peer.pump = pumper();
    bringUp(peer);
    const std::string names = le32(11) + "SimEchoData" + le32(7) + "SimEcho" + le32(10) + "LinkTester";
    const struct {
        size_t dataSize;
        bool sent;
    } cases[] = {{0, true}, {1, true}, {3000, true}, {49992, false}, {40000, true}, {2, true}};
    uint32_t seq = 0;
    for (const auto& c : cases) {
        ++seq;
        const std::string data(c.dataSize, static_cast<char>('a' + seq));
        sendEcho(2, seq, data);
        if (!c.sent) {
            EXPECT_TRUE(until([&] { return log.count("!!!! Marshalled data size >= Marshal buffer size. MsgName: "
                                                     "SimEchoData") >= 1; }))
                << seq;
            continue;
        }
        // A refused signal before it leaves nothing on the wire: this is the next message.
        const std::string m = peer.readMessage();
        ASSERT_GE(m.size(), 8 + names.size()) << seq;
        EXPECT_EQ(rd32(m, 0), m.size()) << seq;
        EXPECT_EQ(rd32(m, 4), 3u) << seq;
        EXPECT_EQ(m.substr(8, names.size()), names) << seq;
        SdlSignal* back = SdlLinkHandler::fromByteStream(m.data() + 8, static_cast<int>(m.size() - 8));
        ASSERT_NE(back, nullptr) << seq;
        ASSERT_EQ(back->mSignalId, SimEchoData::myType.id) << seq;
        EXPECT_EQ(static_cast<SimEchoData*>(back)->seq, seq);
        EXPECT_EQ(static_cast<SimEchoData*>(back)->data, data) << seq;
        delete back;
    }
}

// A peer that sends while the router's queue is past its high-water mark is
// held back by its link: the link stops reading, nothing is refused, and
// once the router drains below the low-water mark every signal arrives in
// order and the poll the peer sent meanwhile is answered; the link stays in
// service.
TEST_F(LinkLoopback, APeerSendingPastTheRoutersHighWaterMarkIsHeldBackAndLosesNothing)
{
    RawPeer peer;
    peer.pump = pumper();
    bringUp(peer);
    peer.pump = nullptr;   // the router stands still until the test turns it

    SimEchoData filler;
    filler.mDestinationPid = testerId;
    for (int32_t i = 0; i < SdlIntakeGate::kPauseAt + 10; ++i) router.enqueueSignal(filler.createCopy());
    const uint64_t pausesBefore = SdlIntakeGate::pauses();
    const uint32_t refusedBefore = router.queue().refused();

    constexpr uint32_t kSignals = 300;
    std::string burst;
    for (uint32_t seq = 1; seq <= kSignals; ++seq) {
        SimEchoData d;
        d.seq = seq;
        d.data = std::string(100, static_cast<char>('a' + seq % 26));
        d.mSenderPid = SdlProcessId(2, 100, "SimEcho", 0, 1);
        d.mDestinationPid = testerId;
        char body[4096];
        const int n = SdlLinkHandler::toByteStream(&d, body, sizeof body);
        ASSERT_GT(n, 0);
        burst += le32(static_cast<uint32_t>(8 + n)) + le32(3) + std::string(body, static_cast<size_t>(n));
    }
    burst += control(1, 2, 100);   // the peer's poll, behind its signals
    ASSERT_TRUE(peer.sendBytes(burst));

    // At most the message whose read was asked before the queue filled gets in.
    ASSERT_TRUE(eventually([&] { return SdlIntakeGate::pauses() > pausesBefore; }));
    EXPECT_LE(queued(), SdlIntakeGate::kPauseAt + 10 + 1);

    peer.pump = pumper();
    EXPECT_EQ(peer.readMessage(), control(2, 1, 200));
    SimEchoData last;
    ASSERT_TRUE(echoed(kSignals, last));
    std::vector<uint32_t> order;
    for (const SimEchoData* e : tester->all<SimEchoData>())
        if (e->seq != 0) order.push_back(e->seq);
    ASSERT_EQ(order.size(), kSignals);
    for (uint32_t i = 0; i < kSignals; ++i) EXPECT_EQ(order[i], i + 1);
    EXPECT_EQ(router.queue().refused(), refusedBefore);
    EXPECT_EQ(tester->notices(SdlLinkOOS::myType, 2, 100), 0);
}

// While this side's own queues hold its reading back, the peer's answer to a
// poll waits unread in the socket: the link is not taken down for it. Once
// the queues drain, the answer and what waited before it are read, and a
// peer that falls silent after that still takes the link down.
TEST_F(LinkLoopback, APollAnswerUnreadWhileThisSidesQueuesAreLongKeepsTheLinkInService)
{
    RawPeer peer;
    peer.pump = pumper();
    bringUp(peer);
    ASSERT_TRUE(pollTick());   // the handshake's traffic
    peer.pump = nullptr;       // the router stands still but for the timers

    SimEchoData filler;
    filler.mDestinationPid = testerId;
    constexpr int32_t kFillers = SdlIntakeGate::kPauseAt + 1000;
    for (int32_t i = 0; i < kFillers; ++i) router.enqueueSignal(filler.createCopy());
    const uint64_t pausesBefore = SdlIntakeGate::pauses();
    SimEchoData d;
    d.seq = 77;
    d.mSenderPid = SdlProcessId(2, 100, "SimEcho", 0, 1);
    d.mDestinationPid = testerId;
    char body[4096];
    const int n = SdlLinkHandler::toByteStream(&d, body, sizeof body);
    ASSERT_GT(n, 0);
    ASSERT_TRUE(peer.sendBytes(le32(static_cast<uint32_t>(8 + n)) + le32(3) + std::string(body, static_cast<size_t>(n))));
    ASSERT_TRUE(eventually([&] { return SdlIntakeGate::pauses() > pausesBefore; }));

    // A poll tick's timer goes ahead of the fillers; the router stays far
    // above the mark where reading resumes.
    int delivered = 0;
    auto heldTick = [&] {
        advance(kPollPeriodMs);
        SdlPollReqTimer next;
        return eventually([&] {
            if (delivered < 500) {
                router.deliverOne();
                ++delivered;
            }
            return armed(next);
        });
    };
    SdlLink* link = lc->getValidSdlLink(2, 100);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(heldTick());
    EXPECT_EQ(peer.readMessage(), control(1, 1, 200));   // nothing heard from the peer: a poll
    ASSERT_TRUE(peer.sendBytes(control(2, 2, 100)));     // answered, and left unread
    ASSERT_TRUE(heldTick());
    ASSERT_TRUE(heldTick());
    ASSERT_EQ(link->handler()->linkState(), SdlLinkHandler::InService);
    EXPECT_EQ(log.count("Did not receive Poll Response"), 0);
    ASSERT_GT(queued(), SdlIntakeGate::kResumeBelow);

    // Drained: the echo and the answer are read, the link stays.
    peer.pump = pumper();
    SimEchoData got;
    ASSERT_TRUE(echoed(77, got));
    ASSERT_TRUE(until([&] { return link->handler()->linkState() == SdlLinkHandler::InService && queued() == 0; }));
    EXPECT_EQ(tester->notices(SdlLinkOOS::myType, 2, 100), 0);

    // Reading goes on, and a silent peer is found out as before.
    ASSERT_TRUE(pollTick());
    ASSERT_TRUE(pollTick());
    EXPECT_EQ(peer.readMessage(), control(1, 1, 200));
    advance(kPollPeriodMs);
    EXPECT_TRUE(peer.closedWithin(testwait::kWaitMs));
    ASSERT_TRUE(until([&] { return tester->notices(SdlLinkOOS::myType, 2, 100) == 1; }));
    EXPECT_EQ(log.count("Did not receive Poll Response"), 1);
}

// Reading held and resumed between two polls, with no whole message read in
// the period (part of one came): the missed poll answer is forgiven at that
// poll only, and at the next, with no hold since, the link goes down.
TEST_F(LinkLoopback, AReadingHeldAndResumedBetweenTwoPollsForgivesThatPeriodsMissedAnswerOnly)
{
    RawPeer peer;
    peer.pump = pumper();
    bringUp(peer);
    ASSERT_TRUE(pollTick());   // the handshake's traffic
    ASSERT_TRUE(pollTick());
    EXPECT_EQ(peer.readMessage(), control(1, 1, 200));   // a poll, left unanswered
    SdlLink* link = lc->getValidSdlLink(2, 100);
    ASSERT_NE(link, nullptr);
    const std::shared_ptr<SdlLinkWriteLane> lane = SdlLinkProtocol::laneOf(link->handler()->tcpPid());
    ASSERT_NE(lane, nullptr);

    // The router fills; part of a message arrives and its reading is held.
    peer.pump = nullptr;
    SimEchoData filler;
    filler.mDestinationPid = testerId;
    for (int32_t i = 0; i < SdlIntakeGate::kPauseAt + 1000; ++i) router.enqueueSignal(filler.createCopy());
    const uint64_t pausesBefore = SdlIntakeGate::pauses();
    ASSERT_TRUE(peer.sendBytes(echoMessage(78, "part").substr(0, 6)));
    ASSERT_TRUE(eventually([&] { return SdlIntakeGate::pauses() > pausesBefore; }));

    // Drained before the next poll: reading resumes, the part is read.
    uint64_t mark = ~uint64_t{0};
    ASSERT_TRUE(until([&] {
        lane->readingHeldSince(mark);
        return queued() == 0 && !lane->readingHeldSince(mark);
    }));
    peer.pump = pumper();
    ASSERT_TRUE(pollTick());
    EXPECT_EQ(link->handler()->linkState(), SdlLinkHandler::InService);
    EXPECT_EQ(log.count("Poll Response not read yet"), 1);
    EXPECT_EQ(log.count("Did not receive Poll Response"), 0);

    advance(kPollPeriodMs);
    EXPECT_TRUE(peer.closedWithin(testwait::kWaitMs));
    ASSERT_TRUE(until([&] { return tester->notices(SdlLinkOOS::myType, 2, 100) == 1; }));
    EXPECT_EQ(log.count("Did not receive Poll Response"), 1);
    EXPECT_EQ(log.count("Poll Response not read yet"), 1);
}

// The network service's thread and the link control's, which every signal
// from another node passes through, run with short scheduling turns.
TEST_F(LinkLoopback, TheNetworkAndLinkThreadsRunWithShortTurns)
{
    SKIP_UNLESS_THE_KERNEL_KEEPS_SHORT_TURNS();
    for (const char* name : {"SdlNetService", "SdlLinkControl"}) {
        const std::vector<pid_t> threads = turnstest::threadsNamed(name);
        ASSERT_FALSE(threads.empty()) << name;
        for (pid_t tid : threads) {
            const turnstest::Turns t = turnstest::turnsOf(tid);
            ASSERT_TRUE(t.read) << name;
            if (t.policy != SCHED_OTHER) continue;   // real-time where the system allows it
            EXPECT_EQ(t.slice, SdlOS::kShortTurnNs) << name << " " << tid;
        }
    }
}

// With the network service's thread held in a handler, a link is still read
// and decoded on the link control's own thread, and the peer's poll answered.
TEST_F(LinkLoopback, ALinkIsReadOnItsOwnThreadWhileTheNetworkThreadIsHeld)
{
    RawPeer peer;
    SdlConnectionBase* c = nullptr;
    ASSERT_NO_FATAL_FAILURE(bringUpWith(peer, c));
    SdlNetworkService* net = SdlNetworkService::instance();
    ASSERT_NE(net, nullptr);
    {
        // The service thread waits for the connection's lock as it delivers a wake-up to it.
        SdlProcessGuard held(*c);
        auto* wake = new SdlProtocolWakeup();
        wake->mDestinationPid = c->processId();
        wake->mPriority = kHighPriority;
        router.enqueueSignal(wake);
        ASSERT_TRUE(eventually([&] { return net->deliveringTo(c->processId()); }));

        peer.sendBytes(echoMessage(5, "while the network thread waits") + control(1, 2, 100));
        EXPECT_EQ(peer.readMessage(), control(2, 1, 200));
        SimEchoData got;
        ASSERT_TRUE(echoed(5, got));
        EXPECT_EQ(got.data, "while the network thread waits");
        EXPECT_TRUE(net->deliveringTo(c->processId()));
    }
    EXPECT_TRUE(until([&] { return !net->deliveringTo(c->processId()); }));
    EXPECT_EQ(tester->notices(SdlLinkOOS::myType, 2, 100), 0);
}

// Once the link control's thread owns a link's socket, the link's reads
// wake the network service's thread no more: not to read, nor for the
// readiness signal the kernel sends the link's thread (a thread waiting on a
// signal descriptor wakes for every signal the process takes).
TEST_F(LinkLoopback, ALinksReadsDoNotWakeTheNetworkThread)
{
    RawPeer peer;
    SdlConnectionBase* c = nullptr;
    ASSERT_NO_FATAL_FAILURE(bringUpWith(peer, c));
    ASSERT_TRUE(readOnLinkThread(2, 100));
    const std::vector<pid_t> netThreads = turnstest::threadsNamed("SdlNetService");
    ASSERT_FALSE(netThreads.empty());
    const auto netSleeps = [&] {
        uint64_t n = 0;
        for (pid_t tid : netThreads) n += turnstest::sleepsOf(tid);
        return n;
    };
    // Each message is read before the next is sent: one notice each.
    constexpr uint32_t kMessages = 100;
    const uint64_t before = netSleeps();
    SimEchoData got;
    for (uint32_t seq = 1; seq <= kMessages; ++seq) {
        ASSERT_TRUE(peer.sendBytes(echoMessage(seq, "one at a time"))) << seq;
        ASSERT_TRUE(echoed(seq, got)) << seq;
    }
    EXPECT_LT(netSleeps() - before, kMessages / 4);
    EXPECT_EQ(tester->notices(SdlLinkOOS::myType, 2, 100), 0);
}

// A run of messages arrives whole and in order however the stream is cut:
// byte by byte, in pieces that split headers and bodies, and hundreds in one
// write that one read takes at once.
TEST_F(LinkLoopback, MessagesArriveWholeAndInOrderHoweverTheStreamIsCut)
{
    RawPeer peer;
    peer.pump = pumper();
    bringUp(peer);
    const int one = 1;
    ASSERT_EQ(setsockopt(peer.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one), 0);
    const struct {
        const char* name;
        size_t piece;   // 0: the whole run in one write
        uint32_t messages;
    } cases[] = {
        {"byte by byte", 1, 3},
        {"pieces of 5", 5, 20},
        {"pieces of 333", 333, 60},
        {"one write", 0, 400},
    };
    uint32_t seq = 0;
    for (const auto& c : cases) {
        const uint32_t first = seq + 1;
        std::string run;
        for (uint32_t i = 0; i < c.messages; ++i) {
            ++seq;
            run += echoMessage(seq, std::string(seq % 150, static_cast<char>('a' + seq % 26)));
        }
        const size_t piece = c.piece ? c.piece : run.size();
        for (size_t at = 0; at < run.size(); at += piece) ASSERT_TRUE(peer.sendBytes(run.substr(at, piece))) << c.name;
        SimEchoData last;
        ASSERT_TRUE(echoed(seq, last)) << c.name;
        EXPECT_EQ(last.data, std::string(seq % 150, static_cast<char>('a' + seq % 26))) << c.name;
        const std::vector<uint32_t> order = echoesFrom(first);
        ASSERT_EQ(order.size(), c.messages) << c.name;
        for (uint32_t i = 0; i < c.messages; ++i) EXPECT_EQ(order[i], first + i) << c.name;
    }
    EXPECT_EQ(tester->notices(SdlLinkOOS::myType, 2, 100), 0);
}

// A peer that goes away in the middle of a message takes the link out of
// service: what it sent whole before is delivered and the part is dropped.
// The link comes back with the next connection, read on its own thread again.
TEST_F(LinkLoopback, APeerThatClosesMidMessageTakesTheLinkDownAndItComesBack)
{
    const struct {
        const char* name;
        size_t cut;   // bytes of the last message sent
    } cases[] = {{"inside the header", 3}, {"after the header", 8}, {"inside the body", 40}};
    int round = 0;
    uint32_t seq = 100;
    for (const auto& c : cases) {
        RawPeer peer;
        peer.pump = pumper();
        if (round++ == 0)
            bringUp(peer);
        else
            reconnect(peer, round);
        const uint32_t whole = ++seq, part = ++seq;
        ASSERT_TRUE(peer.sendBytes(echoMessage(whole, "whole") + echoMessage(part, "cut short").substr(0, c.cut)))
            << c.name;
        SimEchoData got;
        ASSERT_TRUE(echoed(whole, got)) << c.name;
        peer.closeNow();
        ASSERT_TRUE(until([&] { return tester->notices(SdlLinkOOS::myType, 2, 100) == round; })) << c.name;
        EXPECT_FALSE(tester->echo(part, got)) << c.name;
        EXPECT_EQ(lc->getLinkServiceState(2, 100, 0), SdlLinkControl::OutOfService) << c.name;
    }
}

// A readiness notice that is lost (as when the system's signal queue is
// full) is made up for when the network service polls every descriptor:
// the bytes behind it are read on the link control's thread.
TEST_F(LinkLoopback, BytesWhoseNoticeWasLostAreReadWhenEveryDescriptorIsPolled)
{
    RawPeer peer;
    SdlConnectionBase* c = nullptr;
    ASSERT_NO_FATAL_FAILURE(bringUpWith(peer, c));
    const int fd = c->handle();
    // The notice goes to this thread, which keeps the signal blocked: it waits here unseen.
    sigset_t linkSignal, before;
    sigemptyset(&linkSignal);
    sigaddset(&linkSignal, SdlLinkReaders::signal());
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &linkSignal, &before), 0);
    f_owner_ex reader{};
    ASSERT_EQ(fcntl(fd, F_GETOWN_EX, &reader), 0);
    f_owner_ex self{};
    self.type = F_OWNER_TID;
    self.pid = static_cast<pid_t>(SdlOS::threadId());
    ASSERT_EQ(fcntl(fd, F_SETOWN_EX, &self), 0);
    ASSERT_TRUE(peer.sendBytes(echoMessage(7, "noticed elsewhere")));
    const bool noticedHere = eventually([&] {
        sigset_t pending;
        sigpending(&pending);
        return sigismember(&pending, SdlLinkReaders::signal()) == 1;
    });
    EXPECT_EQ(fcntl(fd, F_SETOWN_EX, &reader), 0);
    const timespec none{0, 0};
    siginfo_t info;
    while (sigtimedwait(&linkSignal, &info, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ASSERT_TRUE(noticedHere);

    SdlNetworkService::pollEverything();
    SimEchoData got;
    ASSERT_TRUE(echoed(7, got));
    EXPECT_EQ(got.data, "noticed elsewhere");
}

// Messages this side writes while the peer reads nothing fill the socket;
// once the peer reads again, the network service writes the rest, told of
// the room by the link control's thread, where the socket's notices go: the
// notice is passed on for that socket alone, no descriptor else is polled.
TEST_F(LinkLoopback, WritesThatFillTheSocketGoOnWhenThePeerReadsAgain)
{
    RawPeer peer;
    SdlConnectionBase* c = nullptr;
    ASSERT_NO_FATAL_FAILURE(bringUpWith(peer, c));
    const int small = 8192;
    ASSERT_EQ(setsockopt(c->handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    SdlNetworkService* net = SdlNetworkService::instance();
    ASSERT_NE(net, nullptr);
    const uint32_t pollsBefore = net->mOverflowPolls.load();
    constexpr uint32_t kSignals = 100;
    const std::string data(40000, 'w');
    for (uint32_t seq = 1; seq <= kSignals; ++seq) sendEcho(2, seq, data);
    ASSERT_TRUE(until([&] { return queued() == 0; }));

    const std::string names = le32(11) + "SimEchoData" + le32(7) + "SimEcho" + le32(10) + "LinkTester";
    for (uint32_t seq = 1; seq <= kSignals; ++seq) {
        const std::string m = peer.readMessage();
        ASSERT_GT(m.size(), 8 + names.size()) << seq;
        ASSERT_EQ(rd32(m, 0), m.size()) << seq;
        std::unique_ptr<SdlSignal> back(SdlLinkHandler::fromByteStream(m.data() + 8, static_cast<int>(m.size() - 8)));
        ASSERT_NE(back, nullptr) << seq;
        ASSERT_EQ(back->mSignalId, SimEchoData::myType.id) << seq;
        EXPECT_EQ(static_cast<SimEchoData&>(*back).seq, seq);
        EXPECT_EQ(static_cast<SimEchoData&>(*back).data, data) << seq;
    }
    EXPECT_EQ(net->mOverflowPolls.load(), pollsBefore);
    EXPECT_EQ(tester->notices(SdlLinkOOS::myType, 2, 100), 0);
}

// Once the router runs its own thread, that thread reads the links and
// decodes their messages itself: a placed link's echo arrives with the link
// control's thread held. What it reads of a connection the link control has
// not placed yet (its first messages and the echoes behind them, read in two
// reads while the link control's thread is held) waits in the link control's
// queue and is handled there in order, and what it reads while those still
// wait is queued behind them: the link comes in service and every echo
// arrives once, in order.
TEST_F(LinkLoopback, OnTheRoutersThreadReadsBeforeTheConnectionIsPlacedWaitBehindItsSetUp)
{
    ASSERT_NO_FATAL_FAILURE(runRouter());
    ASSERT_EQ(lc->add(2, 100, "127.0.0.2", 1), 0);
    lc->registerLinkStatus(testerId, SdlLinkId{2, 100});
    ASSERT_EQ(lc->startLink(2, 100), 0);
    RawPeer peer;
    peer.pump = pumper();
    const auto echoes = [&](uint32_t from, uint32_t to) {
        std::string run;
        for (uint32_t seq = from; seq <= to; ++seq) run += echoMessage(seq, "early " + std::to_string(seq));
        return run;
    };
    // The connection is known, as one waiting to say who it is.
    ASSERT_TRUE(peer.connectTo("127.0.0.2", "127.0.0.1", port));
    ASSERT_TRUE(until([&] { return lc->waitingConnections() == 1; }));
    {
        ThreadHold hold(linkControlThread());
        ASSERT_TRUE(hold.held);
        ASSERT_TRUE(peer.sendBytes(control(4, 2, 100) + versionInfo(2, 100, "peer 1.0", kProtocol) + echoes(1, 10)));
        // Read, and left for the held thread.
        ASSERT_TRUE(eventually([&] { return lc->queue().queued() >= 1; }));
        const int32_t before = lc->queue().queued();
        ASSERT_TRUE(peer.sendBytes(echoes(11, 20)));
        ASSERT_TRUE(eventually([&] { return lc->queue().queued() > before; }));
        EXPECT_TRUE(tester->all<SimEchoData>().empty());
    }
    EXPECT_EQ(peer.readMessage(), versionInfo(1, 200, "9.1", kProtocol));
    EXPECT_EQ(peer.readMessage(), control(1, 1, 200));
    ASSERT_TRUE(peer.sendBytes(control(1, 2, 100) + control(2, 2, 100) + echoes(21, 30)));
    ASSERT_TRUE(until([&] { return tester->notices(SdlLinkISV::myType, 2, 100) == 1; }));
    SimEchoData got;
    ASSERT_TRUE(echoed(30, got));
    EXPECT_EQ(got.data, "early 30");
    std::vector<uint32_t> order = echoesFrom(1);
    ASSERT_EQ(order.size(), 30u);
    for (uint32_t i = 0; i < 30; ++i) EXPECT_EQ(order[i], i + 1);
    EXPECT_TRUE(readOnLinkThread(2, 100));
    ASSERT_NO_FATAL_FAILURE(echoedWithLinkControlHeld(peer, 31));
    EXPECT_EQ(tester->notices(SdlLinkOOS::myType, 2, 100), 0);
}

// A link that came in service while its notices went to the link control's
// thread moves to the router's once that runs its own: its socket's notices
// go there, and its echoes arrive with the link control's thread held.
TEST_F(LinkLoopback, ALinkInServiceBeforeTheRouterRunsIsReadOnItsThreadOnceItDoes)
{
    RawPeer peer;
    SdlConnectionBase* c = nullptr;
    ASSERT_NO_FATAL_FAILURE(bringUpWith(peer, c));
    SimEchoData got;
    ASSERT_TRUE(peer.sendBytes(echoMessage(1, "before")));
    ASSERT_TRUE(echoed(1, got));
    ASSERT_NO_FATAL_FAILURE(runRouter());
    ASSERT_TRUE(eventually([&] { return readOnLinkThread(2, 100); }));
    ASSERT_NO_FATAL_FAILURE(echoedWithLinkControlHeld(peer, 2));
    EXPECT_EQ(tester->notices(SdlLinkOOS::myType, 2, 100), 0);
}

// While the router's thread is busy with a handling, a link's notice is
// held back on it, so nothing reads or decodes the link meanwhile; the
// thread takes it once it waits again. Before and after, it reads while it
// waits. The echoes of the three reads arrive once, in order.
TEST_F(LinkLoopback, ABusyRoutersThreadTakesItsLinkNoticesOnceItWaitsInOrder)
{
    RawPeer peer;
    ASSERT_NO_FATAL_FAILURE(bringUpReadOnTheRouter(peer));
    const auto echoes = [&](uint32_t from, uint32_t to) {
        std::string run;
        for (uint32_t seq = from; seq <= to; ++seq) run += echoMessage(seq, "burst " + std::to_string(seq));
        return run;
    };
    ASSERT_TRUE(peer.sendBytes(echoes(1, 10)));
    SimEchoData got;
    ASSERT_TRUE(echoed(10, got));
    {
        RouterBusy busy(router, [] {});
        ASSERT_TRUE(busy.busy);
        const int32_t before = queued();
        ASSERT_TRUE(peer.sendBytes(echoes(11, 20)));
        EXPECT_TRUE(eventually([&] { return linkNoticeHeldOn(readerThread()); }))
            << "the notice reached the busy thread";
        EXPECT_LT(queued(), before + 10) << "the link was decoded while the router's thread was busy";
        EXPECT_FALSE(busy.done());
        EXPECT_EQ(tester->all<SimEchoData>().size(), 10u);
    }
    ASSERT_TRUE(echoed(20, got));
    ASSERT_TRUE(peer.sendBytes(echoes(21, 30)));
    ASSERT_TRUE(echoed(30, got));
    EXPECT_EQ(got.data, "burst 30");
    const std::vector<uint32_t> order = echoesFrom(1);
    ASSERT_EQ(order.size(), 30u);
    for (uint32_t i = 0; i < 30; ++i) EXPECT_EQ(order[i], i + 1);
    EXPECT_EQ(tester->notices(SdlLinkOOS::myType, 2, 100), 0);
}

// A link's notice never reaches the router's thread while a handling runs
// there: each waits, held back on the thread, while the handling's blocking
// calls go on, a poll (which no signal's handler lets go on) and the timed
// waits each running its whole time and ending as a timeout, never early or
// failed. The echoes are read once the handling ends.
TEST_F(LinkLoopback, BlockingCallsOnTheRoutersThreadNeverSeeALinkNotice)
{
    RawPeer peer;
    ASSERT_NO_FATAL_FAILURE(bringUpReadOnTheRouter(peer));
    int quiet[2] = {-1, -1};
    ASSERT_EQ(pipe(quiet), 0);
    const std::unique_ptr<int, void (*)(int*)> closePipe(quiet, [](int* fds) {
        close(fds[0]);
        close(fds[1]);
    });
    using Clock = std::chrono::steady_clock;
    constexpr auto kWait = std::chrono::milliseconds(3);
    std::atomic<bool> more{true};
    // The kind of call the handling runs over and over, and the one it runs now.
    constexpr size_t kKinds = 5;
    std::atomic<size_t> kind{0};
    std::atomic<size_t> running{kKinds};
    std::vector<std::string> faults;
    const auto waits = [&] {
        SdlCondition sdlCondition;
        std::mutex mutex;
        std::condition_variable condition;
        const std::function<bool()> kinds[kKinds] = {
            [&] {
                pollfd p{quiet[0], POLLIN, 0};
                return poll(&p, 1, static_cast<int>(kWait.count())) == 0;
            },
            [&] {
                SdlGuard<SdlConditionBase> g(sdlCondition);
                return sdlCondition.timedWait(static_cast<long>(kWait.count())) == ETIMEDOUT;
            },
            [&] {
                std::unique_lock<std::mutex> g(mutex);
                return condition.wait_for(g, kWait) == std::cv_status::timeout;
            },
            [&] {
                const timespec pause{0, std::chrono::nanoseconds(kWait).count()};
                return SdlOS::nanosleep(&pause, nullptr) == 0;
            },
            [&] {
                std::this_thread::sleep_for(kWait);
                return true;
            },
        };
        const char* names[] = {"poll", "runtime condition", "standard condition", "runtime sleep", "standard sleep"};
        static_assert(std::size(names) == std::size(kinds));
        while (more.load()) {
            const size_t k = kind.load();
            running = k;
            const auto began = Clock::now();
            const bool ended = kinds[k]();
            if (!ended || Clock::now() - began < kWait) faults.push_back(names[k]);
        }
    };
    uint32_t seq = 0;
    {
        RouterBusy busy(router, waits);
        // Ends the waits before the router's thread is released, also on a failure.
        const std::unique_ptr<std::atomic<bool>, void (*)(std::atomic<bool>*)> endWaits(
            &more, [](std::atomic<bool>* m) { *m = false; });
        ASSERT_TRUE(busy.busy);
        const pid_t routerThread = readerThread();
        for (size_t k = 0; k < kKinds; ++k) {
            kind = k;
            ASSERT_TRUE(eventually([&] { return running.load() == k; }));
            for (int n = 0; n < 3; ++n) {
                ASSERT_TRUE(peer.sendBytes(echoMessage(++seq, "during the waits")));
                ASSERT_TRUE(eventually([&] { return linkNoticeHeldOn(routerThread); }));
            }
        }
        EXPECT_TRUE(tester->all<SimEchoData>().empty());
    }
    std::string faulted;
    for (const std::string& f : faults) faulted += f + "; ";
    EXPECT_TRUE(faults.empty()) << faulted;
    SimEchoData got;
    ASSERT_TRUE(echoed(seq, got));
    const std::vector<uint32_t> order = echoesFrom(1);
    ASSERT_EQ(order.size(), seq);
    for (uint32_t i = 0; i < seq; ++i) EXPECT_EQ(order[i], i + 1);
}

// What a readiness notice taken on a reading thread names: the link the
// kernel's notice names (whatever else its band asks of the network
// service), or every link for one that names none: the overflow's SIGIO
// (the kernel's own code, no descriptor) and a notice a program queued.
TEST(LinkNotices, EachNoticeNamesItsLinkOrElseEveryLink)
{
    struct Case {
        const char* name;
        int signo;
        int code;
        int fd;
        long band;
        uint64_t bits;
    };
    const int link = SdlLinkReaders::signal();
    const uint64_t every = ~uint64_t{0};
    const Case cases[] = {
        {.name = "data", .signo = link, .code = POLL_IN, .fd = 5, .band = POLLIN | POLLRDNORM, .bits = 1u << 5},
        {.name = "data on a high descriptor", .signo = link, .code = POLL_IN, .fd = 70, .band = POLLIN,
         .bits = 1u << 6},
        {.name = "room to write", .signo = link, .code = POLL_OUT, .fd = 9, .band = POLLOUT, .bits = 1u << 9},
        {.name = "hung up", .signo = link, .code = POLL_HUP, .fd = 11, .band = POLLHUP | POLLIN, .bits = 1u << 11},
        {.name = "queued by a program", .signo = link, .code = SI_QUEUE, .fd = 5, .band = POLLIN, .bits = every},
        {.name = "overflow", .signo = SIGIO, .code = SI_KERNEL, .fd = 0, .band = 0, .bits = every},
        {.name = "overflow with a read's code", .signo = SIGIO, .code = POLL_IN, .fd = 5, .band = POLLIN,
         .bits = every},
    };
    for (const Case& c : cases) {
        siginfo_t info{};
        info.si_signo = c.signo;
        info.si_code = c.code;
        info.si_fd = c.fd;
        info.si_band = c.band;
        EXPECT_EQ(SdlLinkReaders::bitsOfNotice(info), c.bits) << c.name;
    }
}
