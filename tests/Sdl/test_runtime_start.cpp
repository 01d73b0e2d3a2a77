#include <gtest/gtest.h>

#include <ace/INET_Addr.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "Sdl/link/SdlLinkCompletor.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"
#include "Sdl/runtime/SdlTimers.h"
#include "support/Eventually.h"
#include "tests/Sdl/SyslogTestSupport.h"
#include "tests/Sdl/TestProcesses.h"
#include "support/ScopedEnv.h"

namespace {
const SdlState& waiting()
{
    static SdlState s("waiting");
    return s;
}

std::atomic<int> rounds{0};

// Sends A to its peer, takes B back, waits a short timer and starts again.
class Pinger : public SdlProcess {
public:
    explicit Pinger(const SdlProcessId& peer) : SdlProcess(type(), SdlProcessId()), mPeer(peer) { fsm(); }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("Pinger", sizeof(Pinger));
        return t;
    }
    void start_Start(SdlSignal&) { ping(); }
    void waiting_TSigB(SdlSignal&)
    {
        sdlRuntime().systemLog()->appTrace(this, 0x800, "pong arrived");
        sdlRuntime().systemLog()->appTrace(this, 0x800, "starting timer");
        TTimer t;
        startTimer(t, 20);
    }
    void waiting_TTimer(SdlSignal&)
    {
        if (++rounds < 3) ping();
    }

private:
    void ping()
    {
        TSigA a;
        output(a, mPeer);
        nextState(waiting());
    }
    static SdlStateMachine<Pinger>& fsm()
    {
        static SdlStateMachine<Pinger>* m = [] {
            auto* f = new SdlStateMachine<Pinger>("Pinger", type()->sdlProcessNumber);
            f->rows({
                {SdlState::start, SdlStartSig::myType.id, &Pinger::start_Start},
                {waiting(), TSigB::myType.id, &Pinger::waiting_TSigB},
                {waiting(), TTimer::myType.id, &Pinger::waiting_TTimer},
            });
            f->definitionDone();
            return f;
        }();
        return *m;
    }
    SdlProcessId mPeer;
};

class Ponger : public SdlProcess {
public:
    Ponger() : SdlProcess(type(), SdlProcessId()) { fsm(); }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("Ponger", sizeof(Ponger));
        return t;
    }
    void start_Start(SdlSignal&) {}
    void star_TSigA(SdlSignal& s)
    {
        TSigB b;
        output(b, s.mSenderPid);
    }

private:
    static SdlStateMachine<Ponger>& fsm()
    {
        static SdlStateMachine<Ponger>* m = [] {
            auto* f = new SdlStateMachine<Ponger>("Ponger", type()->sdlProcessNumber);
            f->rows({
                {SdlState::start, SdlStartSig::myType.id, &Ponger::start_Start},
                {SdlState::star, TSigA::myType.id, &Ponger::star_TSigA},
            });
            f->definitionDone();
            return f;
        }();
        return *m;
    }
};

bool init(const char* host)
{
    SdlServiceSettings settings;
    settings.nodeId = 1;
    settings.appId = 200;
    settings.appName = "CTI";
    settings.listenHost = host ? host : "";
    settings.listenPort = 2555;
    settings.appVersion = "9.1";
    settings.protocolVersion = "1.0";
    return SdlService::initService(settings);
}

// Each test ends with the runtime stopped, whatever it left running.
class RuntimeStart : public ::testing::Test {
protected:
    void TearDown() override { SdlService::stopService(nullptr); }
    TraceRoot root;
};
}  // namespace

TEST_F(RuntimeStart, TwoProcessesAndATimerEndToEnd)
{
    plexor::test::ScopedEnv forced("SDL_FORCE_TRACE", "");
    rounds = 0;
    sdlRuntime().trace().on = true;
    ASSERT_TRUE(init("localhost"));
    EXPECT_EQ(sdlRuntime().trace().typeFlags, 0xFFFFFFFFu);
    EXPECT_EQ(sdlRuntime().trace().dataFlags, 0xFFFFFDFFu);
    ASSERT_NE(sdlRuntime().systemLog(), nullptr);
    EXPECT_EQ(sdlRuntime().systemLog()->numTraceLineBuffers(), 1000u);
    Ponger* pong = new Ponger();
    SdlProcessId pongId = pong->startProcess();
    Pinger* ping = new Pinger(pongId);
    ping->startProcess();
    ASSERT_TRUE(SdlService::startService());
    ASSERT_TRUE(eventually([] { return rounds.load() >= 3; }));
    ping->stopProcess();
    pong->stopProcess();
    // The router counts a process gone inside its delete and traces the stop
    // signal after it: wait for both stop lines in the file, so the stop's
    // own line comes last.
    ASSERT_TRUE(eventually([&] {
        const auto written = readLines(root.file(1));
        return std::count_if(written.begin(), written.end(), [](const std::string& l) {
                   return l.size() > 53 && l.compare(27, 26, "|SdlSig   |SdlProcessStop ") == 0;
               }) == 2;
    }));
    EXPECT_EQ(Pinger::type()->numOfCurrentInstances, 0);
    EXPECT_EQ(Ponger::type()->numOfCurrentInstances, 0);
    SdlService::stopService("end of test");
    EXPECT_EQ(sdlRuntime().systemLog(), nullptr);   // the runtime is down
    EXPECT_EQ(sdlRuntime().router(), nullptr);

    const auto lines = readLines(root.file(1));
    ASSERT_FALSE(lines.empty());
    int signalLines = 0, timerLines = 0;
    std::string pongLine;
    for (const std::string& l : lines) {
        if (l.compare(27, 17, "|SdlSig   |TSigA ") == 0) ++signalLines;
        if (l.compare(27, 18, "|SdlSig   |TTimer ") == 0) ++timerLines;
        if (pongLine.empty() && l.compare(27, 17, "|SdlSig   |TSigB ") == 0) pongLine = l;
    }
    EXPECT_EQ(signalLines, 3);
    EXPECT_EQ(timerLines, 3);
    ASSERT_FALSE(pongLine.empty());
    EXPECT_NE(pongLine.find("|Pinger(1,200,"), std::string::npos);
    EXPECT_NE(pongLine.find("[R:N-H:"), std::string::npos);
    // The handler's two lines carry the signal's number with sub-numbers 1 and 2.
    const std::string n = pongLine.substr(0, 8);
    auto at = std::find(lines.begin(), lines.end(), pongLine);
    bool one = false, two = false;
    for (auto it = at; it != lines.end(); ++it) {
        if (*it == n + ".001" + it->substr(12, 26) + "pong arrived") one = true;
        if (*it == n + ".002" + it->substr(12, 26) + "starting timer") two = true;
    }
    EXPECT_TRUE(one);
    EXPECT_TRUE(two);
    EXPECT_EQ(lines.back().substr(27), "|AppStop  |end of test");

    // A stopped runtime can be set up and started again.
    ASSERT_TRUE(init("localhost"));
    EXPECT_TRUE(SdlService::startService());
    EXPECT_TRUE(sdlRuntime().router()->isRunning());
    SdlService::stopService("again");
}

TEST_F(RuntimeStart, FailedSetUpStaysFailedAndItsStopLetsGoOfWhatTheCallerOwns)
{
    SdlLinkCompletorImpl completor{"1.0"};
    SdlServiceSettings settings;
    settings.nodeId = 1;
    settings.appId = 200;
    settings.listenHost = "no-such-host.invalid";
    settings.listenPort = 2555;
    settings.completor = &completor;
    EXPECT_FALSE(SdlService::initService(settings));
    EXPECT_EQ(sdlRuntime().timers(), nullptr);
    EXPECT_EQ(sdlRuntime().linkCompletor(), &completor);
    EXPECT_FALSE(init("localhost"));   // never reported ready after a failure
    EXPECT_FALSE(SdlService::startService());
    SdlService::stopService(nullptr);
    EXPECT_EQ(sdlRuntime().linkCompletor(), nullptr);   // the caller may delete it now
    EXPECT_EQ(sdlRuntime().systemLog(), nullptr);
}

TEST_F(RuntimeStart, FailingServiceFromAFactoryFailsSetUp)
{
    struct Refusing : SdlInProcessNetworkService {
        bool init() override { return false; }
    };
    SdlMsgQueueType seen = kMsgQueueList;
    sdlRuntime().setNetworkServiceFactory([&](SdlMsgQueueType t) -> SdlNetworkServiceInterface* {
        seen = t;
        return new Refusing();
    });
    EXPECT_FALSE(init("localhost"));
    EXPECT_EQ(seen, kMsgQueueCirc);
    EXPECT_NE(sdlRuntime().timers(), nullptr);   // the earlier services stay
    EXPECT_FALSE(init("localhost"));
    sdlRuntime().setNetworkServiceFactory(nullptr);
}

TEST_F(RuntimeStart, LinkControlComesFromItsFactoryWithTheListenAddress)
{
    SdlProcessId parent;
    u_short port = 0;
    sdlRuntime().setLinkControlFactory(
        [&](const SdlProcessId& p, SdlProcessId&, const ACE_INET_Addr& a) -> SdlLinkControlInterface* {
            parent = p;
            port = a.get_port_number();
            return new SdlNoLinkControl();
        });
    ASSERT_TRUE(init("localhost"));
    EXPECT_EQ(parent, SdlNetworkServicePID());
    EXPECT_EQ(port, 2555);
    EXPECT_EQ(sdlRuntime().identity().appName, "CTI");
    EXPECT_EQ(sdlRuntime().identity().appVersion, "9.1");
    sdlRuntime().setLinkControlFactory(nullptr);
}

// The link control closes its links as it goes, and each connection it
// closes stops on the network service's thread, which still delivers then
// (its last messages too): once the runtime has begun to delete the link
// control it hands it out no more, so neither a process stopped meanwhile
// nor a signal routed to it then reaches it.
TEST_F(RuntimeStart, AProcessStoppedWhileTheLinkControlGoesNeverReachesIt)
{
    // What the link control saw in its last moment, kept outside it.
    struct Seen {
        bool handedOut = false;
        bool reached = false;
    } seen;
    static constexpr uint32_t kLinkNumber = 1000;
    struct Closing : SdlNoLinkControl {
        Closing(Seen& s, SdlProcessBase*& c) : seen(s), connection(c)
        {
            sdlRuntime().registerServiceProcess(kLinkNumber, kRouteLinkControl);
        }
        ~Closing() override
        {
            going = true;
            seen.handedOut = sdlRuntime().linkControl() == this;
            if (connection) connection->stopProcess(false);
            auto* last = new TSigA();
            last->mDestinationPid = SdlProcessId(kLinkNumber, 1);
            if (SdlRouter* router = sdlRuntime().router()) router->enqueueSignal(last);
            else delete last;
            sdlRuntime().unregisterServiceProcess(kLinkNumber, kRouteLinkControl);
        }
        void processStopped(const SdlProcessId&) override { seen.reached = seen.reached || going; }
        void enqueueSignal(SdlSignal* s) override
        {
            seen.reached = seen.reached || going;
            delete s;
        }
        Seen& seen;
        SdlProcessBase*& connection;
        bool going = false;
    };
    SdlProcessBase* connection = nullptr;
    sdlRuntime().setLinkControlFactory([&](const SdlProcessId&, SdlProcessId&, const ACE_INET_Addr&) {
        return new Closing(seen, connection);
    });
    ASSERT_TRUE(init("localhost"));
    sdlRuntime().setLinkControlFactory(nullptr);
    auto* kept = new Recorder(SdlProcessId(), true);
    kept->startProcess();
    connection = kept;
    SdlService::stopService("end of test");
    EXPECT_FALSE(seen.handedOut);
    EXPECT_FALSE(seen.reached);
    delete kept;
}

// Threads of their own (a database worker, a poller) send through the
// router and start timers as the runtime goes: each finds the router and the
// timer service whole, stopped or not, or finds none; never one being deleted.
TEST_F(RuntimeStart, ThreadsSendingAndStartingTimersWhileTheRuntimeGoesFindBothWholeOrNone)
{
    constexpr int kSenders = 3;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(init("localhost"));
        auto* peer = new Recorder(SdlProcessId(), true);
        const SdlProcessId to = peer->startProcess();
        ASSERT_TRUE(SdlService::startService());
        std::atomic<bool> done{false};
        std::atomic<long> sent{0};
        std::vector<std::thread> senders;
        for (int i = 0; i < kSenders; ++i)
            senders.emplace_back([&] {
                while (!done.load(std::memory_order_relaxed)) {
                    SdlRouter* router = sdlRuntime().router();
                    if (!router) continue;
                    auto* s = new TSigA();
                    s->mDestinationPid = to;
                    router->enqueueSignal(s);
                    sent.fetch_add(1, std::memory_order_relaxed);
                }
            });
        senders.emplace_back([&] {
            TTimer timer;
            while (!done.load(std::memory_order_relaxed)) {
                SdlTimers* timers = sdlRuntime().timers();
                if (!timers) continue;
                timers->add(to, &timer, 60000);
                timers->remove(to, &timer);
            }
        });
        ASSERT_TRUE(eventually([&] { return sent.load() > 1000; }, 60000, std::chrono::milliseconds(1)));
        SdlService::stopService("senders still at work");
        done = true;
        for (std::thread& t : senders) t.join();
        delete peer;
    }
}

namespace {
// What a service saw as it went, kept outside it.
struct ServiceEnd {
    bool stopped = false;
    bool handedOutAtStop = false;
    int signalsAfterStop = 0;
    bool deleted = false;
};

// A stand-in service that notes its end; Published is the runtime's getter.
template <class Base, class Interface, Interface* (SdlRuntime::*Published)() const>
struct Watched : Base {
    explicit Watched(ServiceEnd& e) : end(e) {}
    ~Watched() override
    {
        stop();
        end.deleted = true;
    }
    void stop() override
    {
        if (std::exchange(end.stopped, true)) return;
        end.handedOutAtStop = (sdlRuntime().*Published)() == this;
    }
    void enqueueSignal(SdlSignal* s) override
    {
        if (end.stopped) ++end.signalsAfterStop;
        Base::enqueueSignal(s);
    }
    ServiceEnd& end;
};
using WatchedNetwork =
    Watched<SdlInProcessNetworkService, SdlNetworkServiceInterface, &SdlRuntime::networkService>;
using WatchedResolver =
    Watched<SdlInProcessResolverService, SdlResolverServiceInterface, &SdlRuntime::resolverService>;
}  // namespace

// A sender that read the network or resolver service just before the
// runtime went (between its look and its call) finds it whole: the runtime
// hands it out no more before it stops it, and keeps it, stopped, with what
// such a sender left in it, until the next set-up.
TEST_F(RuntimeStart, TheNetworkAndResolverServicesStopHandedOutNoMoreAndStayWholeForALateSender)
{
    // Outliving the test: a service kept after a failed check still notes its end.
    static ServiceEnd ends[2];
    const auto eachService = [&](ServiceEnd& end, auto install, auto published) {
        end = ServiceEnd{};
        install(&end);
        ASSERT_TRUE(init("localhost"));
        install(nullptr);
        auto* early = published();
        ASSERT_NE(early, nullptr);
        SdlService::stopService("a sender still holds a service");
        EXPECT_TRUE(end.stopped);
        EXPECT_FALSE(end.handedOutAtStop);
        EXPECT_EQ(published(), nullptr);
        EXPECT_FALSE(end.deleted);
        auto* late = new TSigA();
        late->mDestinationPid = SdlProcessId(kResolverServiceNumber, 1);
        early->enqueueSignal(late);
        EXPECT_EQ(end.signalsAfterStop, 1);
        // The kept service goes with the next set-up, the late signal with it.
        ASSERT_TRUE(init("localhost"));
        EXPECT_TRUE(end.deleted);
        SdlService::stopService(nullptr);
    };
    {
        SCOPED_TRACE("the network service");
        eachService(
            ends[0],
            [](ServiceEnd* end) {
                sdlRuntime().setNetworkServiceFactory(
                    end ? SdlNetworkServiceFactory([end](SdlMsgQueueType) -> SdlNetworkServiceInterface* {
                        return new WatchedNetwork(*end);
                    })
                        : SdlNetworkServiceFactory());
            },
            [] { return sdlRuntime().networkService(); });
    }
    {
        SCOPED_TRACE("the resolver");
        eachService(
            ends[1],
            [](ServiceEnd* end) {
                sdlRuntime().setResolverServiceFactory(
                    end ? SdlResolverServiceFactory([end]() -> SdlResolverServiceInterface* {
                        return new WatchedResolver(*end);
                    })
                        : SdlResolverServiceFactory());
            },
            [] { return sdlRuntime().resolverService(); });
    }
}

TEST_F(RuntimeStart, TimerServiceThatCannotStartLeavesTheRouterStopped)
{
    ASSERT_TRUE(init("localhost"));
    SdlTimers::clockResolution = 26;
    EXPECT_FALSE(SdlService::startService());
    EXPECT_FALSE(sdlRuntime().router()->isRunning());
    SdlTimers::clockResolution = 25;
}
