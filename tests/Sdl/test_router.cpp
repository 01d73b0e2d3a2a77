#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "Sdl/runtime/SdlHeldWakes.h"
#include "tests/Sdl/TestProcesses.h"
#include "tests/Sdl/ThreadTurns.h"
#include "support/InstalledRuntime.h"

namespace {
// Link layer stand-in that keeps what the router hands it.
class FakeLinks : public SdlLinkControlInterface {
public:
    ~FakeLinks() override
    {
        for (SdlSignal* s : sent) delete s;
        for (SdlSignal* s : queued) delete s;
    }
    int32_t send(SdlSignal* s) override
    {
        if (fail) throw std::runtime_error("link gone");
        if (refuse) return SendFailed;
        sent.push_back(s);
        return 0;
    }
    void enqueueSignal(SdlSignal* s) override
    {
        queued.push_back(s);
        ++queuedCount;
    }
    int32_t registerLinkStatus(const SdlProcessId&, const SdlLinkId&) override { return 0; }
    int32_t unregisterLinkStatus(const SdlProcessId&, const SdlLinkId&) override { return 0; }
    void processStopped(const SdlProcessId&) override {}
    int32_t getLinkServiceState(uint32_t, uint32_t, uint32_t) override { return ServiceStateUnknown; }
    bool refuse = false;
    bool fail = false;
    std::vector<SdlSignal*> sent, queued;
    std::atomic<int> queuedCount{0};
};

// The link control, network and resolver services as stand-ins that keep
// what they are given, and a process type routed to each of the first two;
// the runtime's own again at the end.
struct ServiceStandIns {
    explicit ServiceStandIns(TestRuntime& runtime) : rt(runtime)
    {
        rt.installed.use(&SdlRuntimeServices::linkControl, &links);
        rt.installed.use(&SdlRuntimeServices::networkService, &net);
        rt.installed.use(&SdlRuntimeServices::resolverService, &resolver);
        sdlRuntime().registerServiceProcess(linkType->sdlProcessNumber, kRouteLinkControl);
        sdlRuntime().registerServiceProcess(tcpConn->sdlProcessNumber, kRouteNetwork);
    }
    ~ServiceStandIns()
    {
        sdlRuntime().unregisterServiceProcess(linkType->sdlProcessNumber, kRouteLinkControl);
        sdlRuntime().unregisterServiceProcess(tcpConn->sdlProcessNumber, kRouteNetwork);
        rt.installed.use(&SdlRuntimeServices::networkService, nullptr);
        rt.installed.use(&SdlRuntimeServices::resolverService, nullptr);
        rt.installed.use(&SdlRuntimeServices::linkControl, &rt.links);
    }
    SdlProcessId linkControl() const { return SdlProcessId(1, 200, linkType->sdlProcessNumber, 1); }
    SdlProcessId connection() const { return SdlProcessId(1, 200, tcpConn->sdlProcessNumber, 4); }

    TestRuntime& rt;
    FakeLinks links;
    SdlInProcessNetworkService net;
    SdlInProcessResolverService resolver;
    SdlProcessType linkType = SdlProcessControl::createProcessType("SdlLinkControl", 0);
    SdlProcessType tcpConn = SdlProcessControl::createProcessType("SdlTCPConnection", 0);
};

SdlSignal* stamped(const SdlSignal& s, const SdlProcessId& to, int32_t priority)
{
    SdlSignal* c = s.createCopy();
    c->mDestinationPid = to;
    c->mPriority = static_cast<SignalPriority>(priority);
    return c;
}
}  // namespace

TEST(SdlRouter, PriorityRingsAreServedStrictlyInOrder)
{
    for (SdlMsgQueueType type : {kMsgQueueCirc, kMsgQueueList}) {
        RecorderRun run(type);
        auto& [rt, p, pid] = run;
        // value = priority given; 5, 7 and -1 all land in the lazy ring.
        for (int32_t prio : {6, 5, 4, 3, 2, 1, 7, -1}) rt.router.enqueueSignal(stamped(valued<TSigA>(prio), pid, prio));
        EXPECT_EQ(rt.router.queue().size(kLazyPriority), 3);
        rt.drain();
        std::vector<std::string> expect = {"Start", "readyA:1", "readyA:2", "readyA:3", "readyA:4",
                                           "readyA:5", "readyA:7", "readyA:-1", "readyA:6"};
        EXPECT_EQ(p->seen, expect) << "queue type " << type;
    }
}

TEST(SdlRouter, StopIsHandledAheadOfEarlierNormalSignals)
{
    RecorderRun run;
    auto& [rt, p, pid] = run;
    for (int i = 0; i < 3; ++i) p->output(TSigA(), pid);
    p->stopProcess();
    EXPECT_EQ(rt.router.queue().size(kDeletePriority), 1);
    rt.router.deliverOne();   // the stop comes out first and deletes the process
    EXPECT_EQ(Recorder::type()->numOfCurrentInstances.load(), 0);
    rt.drain();
    // Three undelivered signals, then their three answers, which find no process
    // either and are not answered again.
    EXPECT_EQ(rt.log.count("Destination process does not exist"), 6);
    EXPECT_EQ(rt.queued(), 0);
}

TEST(SdlRouter, MissingProcessIsAnsweredOnceWithProcessNE)
{
    RecorderRun run;
    auto& [rt, p, pid] = run;
    SdlProcessId ghost(1, 200, Recorder::type()->sdlProcessNumber, 77);
    TSigA a;
    p->output(a, ghost);
    rt.drain();
    ASSERT_EQ(p->seen.back(), "NE:TSigA");
    EXPECT_EQ(rt.log.count("Destination process does not exist"), 1);

    // An NE to a missing process gets no answer.
    SdlProcessNE orphan;
    orphan.setSrcSignal(TSigA::myType.id, "TSigA");
    p->output(orphan, ghost);
    rt.drain();
    EXPECT_EQ(rt.log.count("Destination process does not exist"), 2);
    EXPECT_EQ(std::count(p->seen.begin(), p->seen.end(), "NE:TSigA"), 1);
}

TEST(SdlRouter, ProcessNEFieldsAndRemoteSends)
{
    TestRuntime rt;
    FakeLinks links;
    rt.installed.use(&SdlRuntimeServices::linkControl, &links);
    // A signal from a remote sender to a missing local process: the NE goes out over the link.
    TSigA a;
    a.mSenderPid = SdlProcessId(2, 100, 12, 3);
    a.mSdlSignalTag.tagId = 42;
    rt.router.enqueueSignal(stamped(a, SdlProcessId(1, 200, 999, 1), kNormalPriority));
    rt.drain();
    ASSERT_EQ(links.sent.size(), 1u);
    auto* ne = dynamic_cast<SdlProcessNE*>(links.sent[0]);
    ASSERT_NE(ne, nullptr);
    EXPECT_EQ(ne->mSenderPid, SdlProcessId(1, 200, 999, 1));
    EXPECT_EQ(ne->mDestinationPid, SdlProcessId(2, 100, 12, 3));
    EXPECT_EQ(ne->mPriority, kHighPriority);
    EXPECT_EQ(ne->getSrcSignalId(), TSigA::myType.id);
    EXPECT_EQ(ne->mSdlSignalTag.tagId, 42u);

    // Signals for other nodes go to the link; a refused one is traced and deleted.
    rt.router.enqueueSignal(stamped(a, SdlProcessId(3, 200, 7, 1), kNormalPriority));
    rt.drain();
    EXPECT_EQ(links.sent.size(), 2u);
    links.refuse = true;
    rt.router.enqueueSignal(stamped(a, SdlProcessId(3, 200, 7, 1), kNormalPriority));
    rt.drain();
    EXPECT_EQ(rt.log.count("Remote SdlLink not active"), 1);
    // A standard exception from the link is traced; the router goes on and frees the signal.
    links.fail = true;
    rt.router.enqueueSignal(stamped(a, SdlProcessId(3, 200, 7, 1), kNormalPriority));
    rt.drain();
    EXPECT_EQ(rt.log.count("Exception caught in SdlRouter. Description: link gone"), 1);
    rt.installed.use(&SdlRuntimeServices::linkControl, &rt.links);
}

TEST(SdlRouter, ServiceSignalsBypassTheQueue)
{
    TestRuntime rt;
    ServiceStandIns services(rt);
    FakeLinks& links = services.links;

    TSigA a;
    rt.router.enqueueSignal(stamped(a, services.linkControl(), 2));
    SdlStartSig start;
    rt.router.enqueueSignal(stamped(start, services.linkControl(), 1));
    rt.router.enqueueSignal(stamped(a, services.connection(), 2));
    rt.router.enqueueSignal(stamped(a, SdlProcessId(1, 200, kResolverServiceNumber, 1), 2));
    EXPECT_EQ(links.queued.size(), 1u);             // the start signal takes the queue
    EXPECT_EQ(rt.router.queue().size(kHighPriority), 1);
    auto sock = services.net.held.take();
    EXPECT_EQ(sock.size(), 1u);
    for (SdlSignal* s : sock) delete s;
    auto res = services.resolver.held.take();
    EXPECT_EQ(res.size(), 1u);
    for (SdlSignal* s : res) delete s;
    rt.drain();
}

// A handler on the router's own thread sends to every kind of destination:
// each signal goes the way it goes from any other thread (a process the
// router delivers, a threaded process's own queue, a service's process, the
// resolver, a missing process's one answer, the sender's own stop).
// A number's service route and the mark that one of its processes has a
// thread of its own share one word: changing either keeps the other, and the
// router delivers the number's signals itself only while it has neither.
TEST(SdlRouter, ANumbersRouteAndItsThreadedMarkAreKeptApart)
{
    SdlRuntime& rt = sdlRuntime();
    const uint32_t n = SdlProcessControl::createProcessType("RouteAndThreadMark", 0)->sdlProcessNumber;
    const struct {
        const char* step;
        std::function<void()> apply;
        SdlServiceRoute route;
        bool routerDelivers;
    } steps[] = {
        {"at first", [] {}, kRouteQueue, true},
        {"a service's", [&] { rt.registerServiceProcess(n, kRouteNetwork); }, kRouteNetwork, false},
        {"then threaded", [&] { rt.noteThreadedNumber(n); }, kRouteNetwork, false},
        {"another route taken off", [&] { rt.unregisterServiceProcess(n, kRouteLinkControl); }, kRouteNetwork, false},
        {"its route taken off", [&] { rt.unregisterServiceProcess(n, kRouteNetwork); }, kRouteQueue, false},
        {"a service's again", [&] { rt.registerServiceProcess(n, kRouteLinkControl); }, kRouteLinkControl, false},
        {"and off again", [&] { rt.unregisterServiceProcess(n, kRouteLinkControl); }, kRouteQueue, false},
    };
    for (const auto& s : steps) {
        s.apply();
        EXPECT_EQ(rt.serviceRoute(n), s.route) << s.step;
        EXPECT_EQ(rt.routerDelivers(n), s.routerDelivers) << s.step;
    }
    EXPECT_FALSE(rt.routerDelivers(SdlProcessControl::MaxNumTypes + 1));
}

TEST(SdlRouter, SignalsSentOnTheRoutersThreadGoTheWayTheyGoFromOtherThreads)
{
    TestRuntime rt;
    ServiceStandIns services(rt);
    FakeLinks& links = services.links;

    Recorder* plain = new Recorder();
    std::atomic<int> plainGot{0};
    plain->handlingA = [&](TSigA& a) { plainGot = a.value; };
    const SdlProcessId plainId = plain->startProcess();
    ThreadedRecorder* threaded = new ThreadedRecorder(true);
    const SdlProcessId threadedId = threaded->startProcess();
    ASSERT_TRUE(rt.router.startScheduler());

    size_t heldByNet = 0, heldByResolver = 0;
    const auto heldIn = [](SdlHeldSignals& held, size_t& count) {
        for (SdlSignal* s : held.take()) {
            delete s;
            ++count;
        }
        return count;
    };
    enum Way { kPlain, kThreaded, kLinkControl, kNetwork, kResolver, kMissing, kOwnStop };
    const struct {
        const char* name;
        Way way;
        SdlProcessId to;
    } cases[] = {
        {"a process the router delivers", kPlain, plainId},
        {"a threaded process", kThreaded, threadedId},
        {"the link control", kLinkControl, services.linkControl()},
        {"a connection of the network service", kNetwork, services.connection()},
        {"the resolver", kResolver, SdlProcessId(1, 200, kResolverServiceNumber, 1)},
        {"a missing process", kMissing, SdlProcessId(1, 200, Recorder::type()->sdlProcessNumber, 999999)},
        {"its own stop", kOwnStop, SdlProcessId()},
    };
    int value = 0;
    for (const auto& c : cases) {
        ++value;
        Recorder* sender = new Recorder();
        sender->handlingA = [&, sender](TSigA& a) {
            if (c.way == kOwnStop) {
                sender->stopProcess();
                return;
            }
            TSigA forward;
            forward.value = a.value;
            sender->output(forward, c.to);
        };
        const SdlProcessId senderId = sender->startProcess();
        const int32_t recorders = Recorder::type()->numOfCurrentInstances.load();
        const int threadedBefore = threaded->count.load();
        const int linkBefore = links.queuedCount.load();
        const size_t netBefore = heldByNet, resolverBefore = heldByResolver;
        TSigA a;
        a.value = value;
        sender->output(a, senderId);
        bool arrived = false;
        switch (c.way) {
            case kPlain: arrived = eventually([&] { return plainGot.load() == value; }); break;
            case kThreaded: arrived = eventually([&] { return threaded->count.load() > threadedBefore; }); break;
            case kLinkControl: arrived = eventually([&] { return links.queuedCount.load() > linkBefore; }); break;
            case kNetwork:
                arrived = eventually([&] { return heldIn(services.net.held, heldByNet) > netBefore; });
                break;
            case kResolver:
                arrived = eventually([&] { return heldIn(services.resolver.held, heldByResolver) > resolverBefore; });
                break;
            case kMissing: arrived = eventually([&] { return sender->seen.size() == 3; }); break;
            case kOwnStop:
                arrived = eventually([&] { return Recorder::type()->numOfCurrentInstances.load() == recorders - 1; });
                break;
        }
        EXPECT_TRUE(arrived) << c.name;
        if (c.way == kMissing) {
            rt.router.stop();
            EXPECT_EQ(sender->seen.back(), "NE:TSigA") << c.name;
            ASSERT_TRUE(rt.router.startScheduler());
        }
        if (c.way != kOwnStop) {
            // Gone before the next case counts the recorders.
            const int32_t before = Recorder::type()->numOfCurrentInstances.load();
            sender->stopProcess();
            EXPECT_TRUE(eventually([&] { return Recorder::type()->numOfCurrentInstances.load() == before - 1; }))
                << c.name;
        }
    }
    // The threaded process's own thread has the router delete it.
    const int32_t threadedAlive = ThreadedRecorder::type()->numOfCurrentInstances.load();
    threaded->stopProcess();
    EXPECT_TRUE(eventually([&] { return ThreadedRecorder::type()->numOfCurrentInstances.load() == threadedAlive - 1; }));
    rt.router.stop();
    EXPECT_EQ(links.queued.size(), 1u);
    plain->stopProcess();
    rt.drain();
}

// A signal the router's queue holds is handled on the thread that delivers
// its process's signals: the router's own for a plain process, the
// process's own thread for a threaded one, never the other; traced or not.
TEST(SdlRouter, WhatTheRouterTakesRunsOnItsThreadOrOnTheThreadedProcesssOwn)
{
    for (const bool traced : {true, false}) {
        TestRuntime rt;
        sdlRuntime().trace().on = traced;
        Recorder* plain = new Recorder();
        std::atomic<long> plainThread{0};
        plain->handlingA = [&](TSigA&) { plainThread = SdlOS::threadId(); };
        const SdlProcessId plainId = plain->startProcess();
        ThreadedRecorder* threaded = new ThreadedRecorder(true);
        const SdlProcessId threadedId = threaded->startProcess();
        rt.drain();
        const int before = threaded->count.load();
        // Written into the queue itself, past the send's own ways to a thread.
        SdlMsgQueueBase& q = rt.router.queue();
        ASSERT_TRUE(q.enqueueSignal(stamped(valued<TSigA>(1), plainId, kNormalPriority), kNormalPriority));
        ASSERT_TRUE(q.enqueueSignal(stamped(valued<TSigA>(2), threadedId, kNormalPriority), kNormalPriority));
        rt.drain();
        const long here = SdlOS::threadId();
        EXPECT_EQ(plainThread.load(), here) << "traced " << traced;
        ASSERT_TRUE(eventually([&] { return threaded->count.load() == before + 1; })) << "traced " << traced;
        EXPECT_NE(threaded->thread.load(), here) << "traced " << traced;
        const int32_t threadedAlive = ThreadedRecorder::type()->numOfCurrentInstances.load();
        threaded->stopProcess();
        plain->stopProcess();
        EXPECT_TRUE(eventually([&] {
            rt.drain();
            return ThreadedRecorder::type()->numOfCurrentInstances.load() == threadedAlive - 1;
        })) << "traced " << traced;
    }
}

// A handler's send on the router's thread to a node or an application of 0
// is refused as one from any other thread, also while this program's own
// node or application is 0: the router's own ring takes no such destination.
TEST(SdlRouter, SendsOnTheRoutersThreadToANodeOrApplicationOf0AreRefused)
{
    const struct {
        const char* name;
        uint32_t node, app;
    } cases[] = {
        {"node 0", 0, plexor::test::kTestApp},
        {"application 0", plexor::test::kTestNode, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRuntime rt;
        Recorder* target = new Recorder();
        const SdlProcessId targetId = target->startProcess();
        Recorder* sender = new Recorder();
        std::atomic<bool> sent{false};
        sender->handlingA = [&](TSigA&) {
            // This program's identity has the 0 while the handler sends.
            sdlRuntime().setIdentity({c.node, c.app, "", "", ""});
            TSigA forward;
            const SdlProcessId to(c.node, c.app, targetId.mSdlProcessNumber, targetId.mSdlProcessInstance);
            sender->output(forward, to);
            sdlRuntime().setIdentity(plexor::test::testIdentity());
            sent = true;
        };
        const SdlProcessId senderId = sender->startProcess();
        ASSERT_TRUE(rt.router.startScheduler());
        sender->output(TSigA(), senderId);
        EXPECT_TRUE(eventually([&] { return sent.load(); }));
        EXPECT_TRUE(eventually([&] { return rt.queued() == 0; }));
        rt.router.stop();
        EXPECT_EQ(rt.log.count("Destination NodeId or AppId == 0"), 1);
        EXPECT_EQ(std::count(target->seen.begin(), target->seen.end(), "readyA"), 0);
        sender->stopProcess();
        target->stopProcess();
        rt.drain();
    }
}

TEST(SdlRouter, FullRingRefusesInsteadOfOverwriting)
{
    RecordingLog log;
    plexor::test::InstalledRuntime runtime;
    runtime.use(&SdlRuntimeServices::systemLog, &log);
    SdlMsgQueueCirc q;
    TSigA a;
    for (uint32_t i = 0; i < 65535; ++i) ASSERT_TRUE(q.enqueueSignal(a.createCopy(), kNormalPriority)) << i;
    SdlSignal* extra = a.createCopy();
    EXPECT_FALSE(q.enqueueSignal(extra, kNormalPriority));
    delete extra;
    EXPECT_EQ(q.refused(), 1u);
    EXPECT_EQ(q.size(kNormalPriority), 65535);
    EXPECT_EQ(q.highWaterMark(kNormalPriority), 65535);
    EXPECT_EQ(log.count("Signal queue full at priority 2"), 1);
    SdlQueueSizes sizes;
    delete q.getSignalFromAQueue(sizes);
    EXPECT_EQ(sizes.size[kNormalPriority], 65534);
    EXPECT_TRUE(q.enqueueSignal(a.createCopy(), kNormalPriority));   // room again
}

TEST(SdlRouter, RingKeepsOrderWhileItGrows)
{
    // The read position is moved on first, so the ring has wrapped when it
    // grows; the signals still come out in the order they went in.
    SdlMsgQueueCirc q;
    SdlQueueSizes sizes;
    TSigA a;
    for (int shift = 0; shift < 40; ++shift) {
        ASSERT_TRUE(q.enqueueSignal(a.createCopy(), kNormalPriority));
        delete q.getSignalFromAQueue(sizes);
    }
    const int count = 300;   // through several doublings
    for (int i = 0; i < count; ++i) {
        a.value = i;
        ASSERT_TRUE(q.enqueueSignal(a.createCopy(), kNormalPriority)) << i;
    }
    for (int i = 0; i < count; ++i) {
        SdlSignal* s = q.getSignalFromAQueue(sizes);
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(static_cast<TSigA*>(s)->value, i);
        delete s;
    }
    EXPECT_EQ(q.size(kNormalPriority), 0);
}

TEST(SdlRouter, HandledCountsResetLazily)
{
    SdlMsgQueueList q;
    TSigA a;
    q.enqueueSignal(a.createCopy(), kHighPriority);
    q.enqueueSignal(a.createCopy(), kHighPriority);
    SdlQueueSizes s;
    delete q.getSignalFromAQueue(s);
    EXPECT_EQ(q.getHandled(kHighPriority), 1);
    q.resetQueueCounts();
    EXPECT_EQ(q.getHandled(kHighPriority), 0);
    delete q.getSignalFromAQueue(s);
    EXPECT_EQ(q.getHandled(kHighPriority), 1);
    q.wakeup();
    EXPECT_EQ(q.getSignalFromAQueue(s), nullptr);   // woken, nothing queued
}

// Every take is counted as handled at its priority, none at the delete
// priority, whichever way the signal came in; a reset of the counts is made
// by the next take, which counts as the first after it.
TEST(SdlRouter, HandledCountsAndSizesCountEveryWayIn)
{
    struct Case {
        const char* name;
        bool ring;
        bool fromReader;
    };
    const Case cases[] = {
        {.name = "list, other thread", .ring = false, .fromReader = false},
        {.name = "ring, other thread", .ring = true, .fromReader = false},
        {.name = "ring, reader's own", .ring = true, .fromReader = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SdlMsgQueueBase> q;
        if (c.ring) q = std::make_unique<SdlMsgQueueCirc>();
        else q = std::make_unique<SdlMsgQueueList>();
        const auto put = [&](SignalPriority p) {
            TSigA a;
            SdlSignal* s = a.createCopy();
            ASSERT_TRUE(c.fromReader ? q->enqueueFromReader(s, p) : q->enqueueSignal(s, p));
        };
        SdlQueueSizes sizes;
        const auto take = [&] {
            SdlSignal* s = q->getSignalFromAQueue(sizes);
            ASSERT_NE(s, nullptr);
            delete s;
        };
        for (int i = 0; i < 3; ++i) put(kHighPriority);
        put(kDeletePriority);
        EXPECT_EQ(q->size(kHighPriority), 3);
        EXPECT_EQ(q->size(kDeletePriority), 1);
        EXPECT_EQ(q->queued(), 4);
        take();   // the delete priority's first
        EXPECT_EQ(q->size(kDeletePriority), 0);
        EXPECT_EQ(q->getHandled(kDeletePriority), 0);
        take();
        take();
        EXPECT_EQ(q->getHandled(kHighPriority), 2);
        EXPECT_EQ(sizes.size[kHighPriority], 1);
        q->resetQueueCounts();
        EXPECT_EQ(q->getHandled(kHighPriority), 0);
        put(kNormalPriority);
        take();
        EXPECT_EQ(q->getHandled(kHighPriority), 1);
        EXPECT_EQ(q->getHandled(kNormalPriority), 0);
        take();
        EXPECT_EQ(q->getHandled(kNormalPriority), 1);
        EXPECT_EQ(q->queued(), 0);
        EXPECT_EQ(q->highWaterMark(kHighPriority), 3);
    }
}

TEST(SdlRouter, RouterThreadDeliversPingPong)
{
    TestRuntime rt;
    Recorder* a = new Recorder();
    Recorder* b = new Recorder();
    SdlProcessId ia = a->startProcess();
    SdlProcessId ib = b->startProcess();
    ASSERT_TRUE(rt.router.startScheduler());
    for (int i = 0; i < 50; ++i) {
        a->output(TSigA(), ib);
        b->output(TSigA(), ia);
    }
    EXPECT_TRUE(eventually([&] { return rt.queued() == 0 && a->seen.size() == 51 && b->seen.size() == 51; }));
    rt.router.stop();
    EXPECT_FALSE(rt.router.isRunning());
    a->stopProcess();
    b->stopProcess();
    rt.drain();
}

// Two processes that answer every signal with one more keep the router's
// run going without end; its stop still ends it and the thread leaves.
TEST(SdlRouter, StopEndsARunWhoseQueueNeverEmpties)
{
    TestRuntime rt;
    Recorder* a = new Recorder();
    Recorder* b = new Recorder();
    const SdlProcessId ia = a->startProcess();
    const SdlProcessId ib = b->startProcess();
    std::atomic<bool> rallying{true};
    std::atomic<int> answered{0};
    a->handlingA = [&](TSigA&) {
        if (rallying) a->output(TSigA(), ib);
        ++answered;
    };
    b->handlingA = [&](TSigA&) {
        if (rallying) b->output(TSigA(), ia);
        ++answered;
    };
    ASSERT_TRUE(rt.router.startScheduler());
    a->output(TSigA(), ib);
    EXPECT_TRUE(eventually([&] { return answered > 1000; }));
    rt.router.stop();
    EXPECT_FALSE(rt.router.isRunning());
    rallying = false;
    a->stopProcess();
    b->stopProcess();
    rt.drain();
}

namespace {
int gBelowNotices = 0;
void countBelowNotice() { ++gBelowNotices; }

// The ways a signal comes into a queue and is taken from it: a list or a
// ring written by other threads, or a ring's reader's own signals; taken
// as a reader takes after a wait or between the handlings of a run.
struct QueueWay {
    const char* name;
    SdlMsgQueueType type;
    bool fromReader;
    bool betweenHandlings;
};
constexpr QueueWay kQueueWays[] = {
    {"list", kMsgQueueList, false, false},
    {"list, between handlings", kMsgQueueList, false, true},
    {"ring", kMsgQueueCirc, false, false},
    {"ring, between handlings", kMsgQueueCirc, false, true},
    {"ring, reader's own", kMsgQueueCirc, true, false},
    {"ring, reader's own, between handlings", kMsgQueueCirc, true, true},
};
void putThe(const QueueWay& way, SdlMsgQueueBase& q, SignalPriority priority)
{
    TSigA a;
    SdlSignal* s = a.createCopy();
    ASSERT_TRUE(way.fromReader ? q.enqueueFromReader(s, priority) : q.enqueueSignal(s, priority));
}
void takeThe(const QueueWay& way, SdlMsgQueueBase& q)
{
    SdlQueueSizes sizes;
    SdlSignal* s = way.betweenHandlings ? q.takeWaiting() : q.getSignalFromAQueue(sizes);
    ASSERT_NE(s, nullptr);
    delete s;
}
}  // namespace

// A queue's notice that it fell below a count: once, from the take that made
// it so, or at once when it already holds fewer; for every way in and out.
TEST(SdlMsgQueues, TheBelowNoticeComesOnceWhenTheQueueFallsUnderItsCount)
{
    struct Case {
        const char* name;
        int queued;    // before the notice is asked
        int count;     // the notice's count
        int takenBeforeNotice;   // takes until the notice (0: at once)
    };
    const Case cases[] = {
        {"already below", 3, 5, 0},
        {"at the count", 5, 5, 1},
        {"well above", 20, 5, 16},
        {"empty queue", 0, 1, 0},
    };
    for (const QueueWay& way : kQueueWays) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            std::unique_ptr<SdlMsgQueueBase> q(SdlMsgQueue::initSdlMsgQueue(way.type));
            for (int i = 0; i < c.queued; ++i) putThe(way, *q, kNormalPriority);
            gBelowNotices = 0;
            q->noticeWhenBelow(c.count, countBelowNotice);
            int taken = 0;
            while (gBelowNotices == 0 && taken < c.queued) {
                takeThe(way, *q);
                ++taken;
            }
            EXPECT_EQ(gBelowNotices, 1);
            EXPECT_EQ(taken, c.takenBeforeNotice);
            // Once only: the rest of the queue drains without another.
            while (q->queued() > 0) takeThe(way, *q);
            EXPECT_EQ(gBelowNotices, 1);
        }
    }
}

// A take between handlings notes when the high, normal and low queues are
// empty, once again after each reset of the counts; a signal of a lower
// priority still waiting does not keep them from being noted.
TEST(SdlMsgQueues, TheTakeThatEmptiesTheQueuesNotesItAfterEachReset)
{
    for (const QueueWay& way : kQueueWays) {
        if (!way.betweenHandlings) continue;
        SCOPED_TRACE(way.name);
        std::unique_ptr<SdlMsgQueueBase> q(SdlMsgQueue::initSdlMsgQueue(way.type));
        EXPECT_FALSE(q->getQueuesHitZero());
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            putThe(way, *q, kHighPriority);
            putThe(way, *q, kNormalPriority);
            putThe(way, *q, kLowestPriority);
            if (round > 0) {
                q->resetQueueCounts();
                EXPECT_FALSE(q->getQueuesHitZero());
            }
            takeThe(way, *q);
            EXPECT_FALSE(q->getQueuesHitZero()) << "the normal signal still waits";
            takeThe(way, *q);
            EXPECT_TRUE(q->getQueuesHitZero());
            takeThe(way, *q);
            EXPECT_TRUE(q->getQueuesHitZero());
            EXPECT_EQ(q->queued(), 0);
        }
    }
}

namespace {
std::atomic<int> gRacedNotices{0};
void countRacedNotice() { gRacedNotices.fetch_add(1); }
}  // namespace

// Resets of the counts and notices asked from another thread while the
// reader takes, its queues emptying at each take: every reset is made (the
// counts read after it never hold takes from well before it), every notice
// comes, and once both sides are quiet a reset still reads 0 until the next
// take, which counts 1.
TEST(SdlMsgQueues, ResetsAndNoticesAskedWhileTheReaderTakesAreEachServed)
{
    constexpr int kRounds = 10000;
    constexpr int kTakesBetweenRounds = 8;
    constexpr int kRoundsPerNotice = 10;
    const auto soon = [](auto f) { return eventually(f, testwait::kWaitMs, std::chrono::milliseconds(0)); };
    for (const QueueWay& way : kQueueWays) {
        SCOPED_TRACE(way.name);
        std::unique_ptr<SdlMsgQueueBase> q(SdlMsgQueue::initSdlMsgQueue(way.type));
        std::atomic<bool> stop{false};
        std::atomic<int64_t> taken{0};
        std::thread reader([&] {
            while (!stop.load()) {
                putThe(way, *q, kNormalPriority);
                putThe(way, *q, kNormalPriority);
                for (int i = 0; i < 2; ++i) {
                    takeThe(way, *q);
                    if (!way.betweenHandlings) q->noteIfHitZero();   // as the router's take after a wait
                    taken.fetch_add(1);
                }
            }
        });
        // The worst count read after a reset, beyond the takes that can have come after it.
        int64_t worstExcess = 0;
        int32_t lowest = 0;
        bool readerGoes = true;
        int noticesAsked = 0;
        for (int round = 0; round < kRounds && readerGoes; ++round) {
            const int64_t before = taken.load();
            q->resetQueueCounts();
            const int32_t handled = q->getHandled(kNormalPriority);
            const int64_t after = taken.load();
            // The take under way as the reset was asked, and the one as it was read.
            worstExcess = std::max(worstExcess, handled - (after - before + 2));
            lowest = std::min(lowest, handled);
            // Asked at once after a reset, while the reader makes it.
            if (round % kRoundsPerNotice == 0) {
                ++noticesAsked;
                q->noticeWhenBelow(1, countRacedNotice);
                readerGoes = soon([&] { return gRacedNotices.load() == noticesAsked; });
            }
            // Every other reset at once after the last, the others after some takes.
            const int64_t next = after + (round % 2 == 0 ? 0 : kTakesBetweenRounds);
            readerGoes = readerGoes && soon([&] { return taken.load() >= next; });
        }
        stop = true;
        reader.join();
        EXPECT_TRUE(readerGoes) << "a notice did not come, or the reader stopped taking";
        EXPECT_LE(worstExcess, 0) << "a reset was lost";
        EXPECT_GE(lowest, 0);
        gRacedNotices = 0;

        q->resetQueueCounts();
        EXPECT_EQ(q->getHandled(kNormalPriority), 0);
        EXPECT_FALSE(q->getQueuesHitZero());
        putThe(way, *q, kNormalPriority);
        takeThe(way, *q);
        if (!way.betweenHandlings) q->noteIfHitZero();
        EXPECT_EQ(q->getHandled(kNormalPriority), 1);
        EXPECT_TRUE(q->getQueuesHitZero());
    }
}

TEST(SdlRouter, KeepsTheLongestHandlingOfOneSignalAndWhatItWas)
{
    RecorderRun run;
    auto& [rt, p, pid] = run;
    constexpr auto kBusy = std::chrono::milliseconds(30);
    p->whileHandlingA = [kBusy] {
        const auto until = std::chrono::steady_clock::now() + kBusy;
        while (std::chrono::steady_clock::now() < until) {
        }
    };
    p->output(TSigA(), pid);
    rt.drain();
    const int64_t longest = rt.router.longestHandlingMicros();
    EXPECT_GE(longest, std::chrono::duration_cast<std::chrono::microseconds>(kBusy).count());
    EXPECT_STREQ(rt.router.longestHandlingSignal(), "TSigA");

    // Shorter handlings afterwards leave the figure as it was.
    p->whileHandlingA = nullptr;
    p->saveBInReady = false;
    for (int i = 0; i < 3; ++i) p->output(TSigB(), pid);
    rt.drain();
    EXPECT_EQ(rt.router.longestHandlingMicros(), longest);
    EXPECT_STREQ(rt.router.longestHandlingSignal(), "TSigA");
}

// On the router's own thread each handling of a run is timed from the end
// of the one before: the quick signals after a long one are not charged
// with its time, and the long one keeps the figure.
TEST(SdlRouter, EachHandlingOfARunIsTimedFromTheEndOfTheOneBefore)
{
    constexpr auto kBusy = std::chrono::milliseconds(100);
    RecorderRun run;
    run.p->saveBInReady = false;
    std::atomic<int> handledA{0};
    run.p->whileHandlingA = [&] {
        if (handledA.load() == 0) {
            const auto until = std::chrono::steady_clock::now() + kBusy;
            while (std::chrono::steady_clock::now() < until) {
            }
        }
        ++handledA;
    };
    // Queued before the thread runs: one run, the long handling first.
    run.p->output(TSigA(), run.pid);
    for (int i = 0; i < 3; ++i) run.p->output(TSigB(), run.pid);
    run.p->output(TSigA(), run.pid);
    ASSERT_TRUE(run.rt.router.startScheduler());
    EXPECT_TRUE(eventually([&] { return handledA.load() == 2; }));
    run.rt.router.stop();
    run.p->whileHandlingA = nullptr;
    const int64_t longest = run.rt.router.longestHandlingMicros();
    EXPECT_GE(longest, std::chrono::duration_cast<std::chrono::microseconds>(kBusy).count());
    // Far above the handling: timed from a start long past.
    EXPECT_LT(longest, std::chrono::duration_cast<std::chrono::microseconds>(kBusy + std::chrono::seconds(30)).count());
    EXPECT_STREQ(run.rt.router.longestHandlingSignal(), "TSigA");
    EXPECT_EQ(std::count(run.p->seen.begin(), run.p->seen.end(), std::string("readyB:0")), 3);
}

namespace {
std::atomic<int> gRunAsks{0}, gRunWakes{0}, gRunHandled{0};
void wakeAfterRun()
{
    gRunAsks = 0;
    ++gRunWakes;
}
}  // namespace

// The router's thread holds the network thread's wake-ups over a run of
// handlings while signals wait: whatever the run's length, the writes of its
// last handling are woken for once the queue is empty, and the signals are
// handled in their order.
TEST(SdlRouter, ARunOfHandlingsEndsWithTheWakeOfItsLastWrites)
{
    for (int count : {1, 2, 31, 32, 33, 500}) {
        RecorderRun run;
        gRunAsks = gRunWakes = gRunHandled = 0;
        run.p->whileHandlingA = [] {
            ++gRunAsks;
            EXPECT_TRUE(SdlHeldWakes::hold(&wakeAfterRun));
            ++gRunHandled;
        };
        // Queued before the thread runs: one long run.
        for (int i = 0; i < count; ++i) run.p->output(valued<TSigA>(i), run.pid);
        ASSERT_TRUE(run.rt.router.startScheduler());
        EXPECT_TRUE(eventually([&] { return gRunHandled.load() == count && gRunAsks.load() == 0; }))
            << count << " signals: " << gRunHandled.load() << " handled, " << gRunAsks.load() << " asks not woken";
        // Signals that come one at a time to an idle router are each woken for.
        for (int i = count; i < count + 5; ++i) {
            run.p->output(valued<TSigA>(i), run.pid);
            EXPECT_TRUE(eventually([&] { return gRunHandled.load() == i + 1 && gRunAsks.load() == 0; })) << i;
        }
        run.rt.router.stop();
        EXPECT_GE(gRunWakes.load(), 1) << count;
        EXPECT_LE(gRunWakes.load(), count + 5) << count;
        std::vector<std::string> handled;
        for (const std::string& e : run.p->seen)
            if (e.rfind("readyA:", 0) == 0) handled.push_back(e);
        ASSERT_EQ(handled.size(), static_cast<size_t>(count + 5)) << count;
        for (int i = 0; i < count + 5; ++i) EXPECT_EQ(handled[static_cast<size_t>(i)], "readyA:" + std::to_string(i));
        run.p->whileHandlingA = nullptr;
    }
}

// A run is timed by the clock its handlings read as they end: handlings
// longer than the run's bound each end a run of at most two, so their
// writes are woken for while signals still wait, never held to the end of
// the whole stream.
TEST(SdlRouter, HandlingsLongerThanARunWakeTheirWritesWhileSignalsStillWait)
{
    constexpr int kChain = 40;
    RecorderRun run;
    gRunAsks = gRunWakes = gRunHandled = 0;
    run.p->handlingA = [&](TSigA& a) {
        EXPECT_TRUE(SdlHeldWakes::hold(&wakeAfterRun));
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
        while (std::chrono::steady_clock::now() < until) {
        }
        // The next of the stream is already waiting when this one ends.
        if (a.value + 1 < kChain) run.p->output(valued<TSigA>(a.value + 1), run.pid);
        ++gRunHandled;
    };
    run.p->output(valued<TSigA>(0), run.pid);
    ASSERT_TRUE(run.rt.router.startScheduler());
    EXPECT_TRUE(eventually([&] { return gRunHandled.load() == kChain && gRunAsks.load() == 0; }))
        << gRunHandled.load() << " handled, " << gRunAsks.load() << " asks not woken";
    run.rt.router.stop();
    EXPECT_GE(gRunWakes.load(), kChain / 2);
    run.p->handlingA = nullptr;
}

// The router's own thread, which every event passes through, runs with
// short scheduling turns; a router driven from another thread leaves that
// thread's turns as they were.
TEST(SdlRouter, ItsSchedulerThreadRunsWithShortTurns)
{
    SKIP_UNLESS_THE_KERNEL_KEEPS_SHORT_TURNS();
    RecorderRun run;
    const uint64_t callers = turnstest::turnsOf(0).slice;
    std::atomic<uint64_t> seen{0};
    run.p->whileHandlingA = [&] { seen = turnstest::turnsOf(0).slice; };
    ASSERT_TRUE(run.rt.router.startScheduler());
    run.p->output(TSigA(), run.pid);
    EXPECT_TRUE(eventually([&] { return seen.load() != 0; }));
    run.rt.router.stop();
    run.p->whileHandlingA = nullptr;
    EXPECT_EQ(seen.load(), SdlOS::kShortTurnNs);
    EXPECT_EQ(turnstest::turnsOf(0).slice, callers);
}
