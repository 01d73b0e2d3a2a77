#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/Sdl/TestProcesses.h"

namespace {
std::vector<std::string> expectSeen(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }
}  // namespace

TEST(SdlProcessBase, StartSignalComesFirstAndOutputStampsTheCopy)
{
    RecorderRun run;
    auto& [rt, sender, sid] = run;
    Recorder* p = new Recorder();
    // Queue a normal signal for p before p exists as a started process is impossible;
    // start p and send right after: the start signal still goes first.
    SdlProcessId pid = p->startProcess();
    sender->output(valued<TSigA>(1), pid);
    sender->lowPriorityOutput(valued<TSigA>(2), pid);
    sender->highPriorityOutput(valued<TSigA>(3), pid);
    EXPECT_EQ(rt.router.queue().size(kHighPriority), 2);   // start + high
    rt.drain();
    EXPECT_EQ(p->seen, expectSeen({"Start", "readyA:3", "readyA:1", "readyA:2"}));
    EXPECT_EQ(sid.mSdlNodeId, 1u);
    EXPECT_EQ(pid.mSdlProcessInstance, run.pid.mSdlProcessInstance + 1);   // the next of the type
    p->stopProcess();
}

TEST(SdlProcessBase, DestinationWithoutNodeOrAppIsRefused)
{
    RecorderRun run;
    auto& [rt, p, pid] = run;
    p->output(valued<TSigA>(1), SdlProcessId(1, 0, 7, 1));
    p->output(valued<TSigA>(1), SdlProcessId(0, 200, 7, 1));
    EXPECT_EQ(rt.queued(), 0);
    EXPECT_EQ(rt.log.count("Destination NodeId or AppId == 0"), 2);
}

TEST(SdlProcessBase, SavedSignalsReplayAfterAStateChange)
{
    RecorderRun run;
    auto& [rt, p, pid] = run;
    // B is saved in ready (ignoring ready), replayed in busy after Go.
    p->output(valued<TSigB>(1), pid);
    p->output(valued<TSigB>(2), pid);
    rt.drain();
    EXPECT_EQ(p->saveQueueSize(), 2u);
    p->output(TSigGo(), pid);
    rt.drain();
    // Go -> busy; B1 handled in busy -> ready; B2 now skipped in ready (saved there).
    EXPECT_EQ(p->seen, expectSeen({"Start", "readyGo", "busyB:1"}));
    EXPECT_EQ(p->saveQueueSize(), 1u);
    p->output(TSigGo(), pid);
    rt.drain();
    EXPECT_EQ(p->seen, expectSeen({"Start", "readyGo", "busyB:1", "readyGo", "busyB:2"}));
    EXPECT_EQ(p->saveQueueSize(), 0u);

    // A saved in busy (ignoring busy) stays while busy, is offered in ready.
    p->output(TSigGo(), pid);
    p->output(valued<TSigA>(7), pid);
    p->output(TSigGo(), pid);
    rt.drain();
    EXPECT_EQ(p->saveQueueSize(), 1u);
    p->saveBInReady = false;
    p->output(valued<TSigB>(3), pid);
    rt.drain();
    EXPECT_EQ(p->seen.back(), "readyA:7");
    EXPECT_EQ(p->saveQueueSize(), 0u);
}

TEST(SdlProcessBase, SignalSavedWithoutIgnoreIsOfferedInAnyNewState)
{
    RecorderRun run;
    auto& [rt, p, pid] = run;
    p->busySavesAWithoutIgnore = true;
    p->output(TSigGo(), pid);
    p->output(valued<TSigA>(5), pid);   // saved in busy without the ignore flag
    p->output(TSigGo(), pid);           // busy -> busy: no state change, no replay
    rt.drain();
    EXPECT_EQ(p->saveQueueSize(), 1u);
    p->saveBInReady = false;
    p->output(valued<TSigB>(1), pid);   // busy -> ready: replayed and handled in ready
    rt.drain();
    EXPECT_EQ(p->seen, expectSeen({"Start", "readyGo", "busyGo", "busyB:1", "readyA:5"}));
}

TEST(SdlProcessBase, StopDropsSavedSignalsAndTheRouterDeletesTheProcess)
{
    RecorderRun run;
    auto& [rt, p, pid] = run;
    p->output(valued<TSigB>(1), pid);
    rt.drain();
    ASSERT_EQ(p->saveQueueSize(), 1u);
    EXPECT_EQ(Recorder::type()->numOfCurrentInstances.load(), 1);
    p->stopProcess();
    p->stopProcess();
    EXPECT_EQ(rt.log.count("Process Stopped called twice. Ignoring second request."), 1);
    EXPECT_EQ(SdlProcessControl::getProcessInstance(pid), nullptr);
    EXPECT_EQ(rt.router.queue().size(kDeletePriority), 1);   // the stop goes to the delete queue
    rt.drain();
    EXPECT_EQ(Recorder::type()->numOfCurrentInstances.load(), 0);

    // A SaveOnStop process stays.
    Recorder* kept = new Recorder(SdlProcessId(), true);
    kept->startProcess();
    rt.drain();
    kept->stopProcess();
    EXPECT_EQ(rt.queued(), 0);
    EXPECT_TRUE(kept->isStopped());
    delete kept;
}

TEST(SdlProcessBase, ExceptionsAreCaughtPerSignalAndTagsCount)
{
    RecorderRun run;
    auto& [rt, p, pid] = run;
    for (int kind : {0, 1, 2}) p->output(valued<TThrow>(kind), pid);
    p->output(TSigGo(), pid);   // busy has no all-signals row
    SdlSignal* unknown = SdlSignalType::create("SdlVerificationSignal");   // no transition: code 99
    p->output(*unknown, pid);
    delete unknown;
    p->output(valued<TSigB>(1), pid);   // back to ready
    p->output(valued<TSigA>(1), pid);
    rt.drain();
    EXPECT_EQ(rt.log.count("Exception caught in SdlProcessBase::inputSignal. Description: handler gave up"), 1);
    EXPECT_EQ(rt.log.count("Exception caught in SdlProcessBase::inputSignal. Description: database gone"), 1);
    EXPECT_EQ(rt.log.count("Exception caught in SdlProcessBase::inputSignal. Description: exception of unknown type"),
              1);
    EXPECT_EQ(rt.log.count("Error:  Description: A transition is not defined for the input signal."), 1);
    EXPECT_EQ(p->seen.back(), "readyA:1");   // the process goes on
}

TEST(SdlProcessBase, TagsChainAndCountFromOne)
{
    RecorderRun run;
    auto& [rt, p, pid] = run;
    p->output(valued<TSigA>(1), pid);
    p->output(valued<TSigA>(2), pid);
    rt.drain();
    ASSERT_EQ(p->tags.size(), 3u);
    EXPECT_EQ(p->tags[0], 1u);   // the start signal
    EXPECT_EQ(p->tags[1], 2u);
    EXPECT_EQ(p->tags[2], 3u);
}

// A thread remembers the processes it looked up; every start and stop on
// any thread must still show in its next lookup, also when a new process
// takes the id of a stopped one.
TEST(SdlProcessControl, LookupsFollowStartsAndStopsOnOtherThreads)
{
    RecorderRun run;
    auto& [rt, first, pid] = run;
    auto lookUpElsewhere = [](const SdlProcessId& id) {
        SdlProcessBase* found = nullptr;
        std::thread([&] { found = SdlProcessControl::getProcessInstance(id); }).join();
        return found;
    };
    // One thread of its own keeps its memory across the steps.
    std::mutex m;
    std::condition_variable cv;
    int asked = 0, answered = 0;
    SdlProcessBase* answer = nullptr;
    std::thread keeper([&] {
        for (int step = 1; step <= 3; ++step) {
            std::unique_lock<std::mutex> l(m);
            cv.wait(l, [&] { return asked == step; });
            answer = SdlProcessControl::getProcessInstance(pid);
            answered = step;
            cv.notify_all();
        }
    });
    auto askKeeper = [&](int step) {
        std::unique_lock<std::mutex> l(m);
        asked = step;
        cv.notify_all();
        cv.wait(l, [&] { return answered == step; });
        return answer;
    };

    EXPECT_EQ(SdlProcessControl::getProcessInstance(pid), first);
    EXPECT_EQ(askKeeper(1), first);
    first->stopProcess();
    EXPECT_EQ(SdlProcessControl::getProcessInstance(pid), nullptr);
    EXPECT_EQ(askKeeper(2), nullptr);
    rt.drain();

    // The next of the type gets the stopped one's id.
    SdlProcessControl::setNextInstanceId(pid.mSdlProcessNumber, pid.mSdlProcessInstance);
    Recorder* second = new Recorder();
    ASSERT_EQ(second->startProcess(), pid);
    rt.drain();
    EXPECT_EQ(SdlProcessControl::getProcessInstance(pid), second);
    EXPECT_EQ(askKeeper(3), second);
    EXPECT_EQ(lookUpElsewhere(pid), second);
    keeper.join();
    second->stopProcess();
    rt.drain();
}

// Lookups of a living process while other processes start and stop on
// another thread: always the one process, never a stopped one.
TEST(SdlProcessControl, LookupsStayRightWhileTheTableChanges)
{
    RecorderRun run;
    auto& [rt, living, pid] = run;
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!done.load()) {
            if (SdlProcessControl::getProcessInstance(pid) != living) ++wrong;
            if (SdlProcessControl::getProcessInstance(SdlProcessId(pid.mSdlProcessNumber, 0xFFFFFFF0u))) ++wrong;
        }
    });
    for (int i = 0; i < 200; ++i) {
        Recorder* passing = new Recorder();
        const SdlProcessId id = passing->startProcess();
        EXPECT_EQ(SdlProcessControl::getProcessInstance(id), passing);
        passing->stopProcess();
        EXPECT_EQ(SdlProcessControl::getProcessInstance(id), nullptr);
        rt.drain();
    }
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(SdlProcessControl::getProcessInstance(pid), living);
}

namespace {
// Counts how many threads are inside it at once: in its handler, on the
// router thread, and under its lock, on another thread.
class Occupied : public SdlProcess {
public:
    Occupied() : SdlProcess(type(), SdlProcessId()) {}
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("TestOccupied", sizeof(Occupied));
        return t;
    }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    void start_Start(SdlSignal&) { nextState(SdlState("ready")); }
    void ready_TSigA(SdlSignal& s)
    {
        // Every third signal the handler also takes its own lock, as a
        // process whose methods lock themselves does.
        if (static_cast<TSigA&>(s).value % 3 == 0) {
            SdlProcessGuard again(*this);
            occupy();
        } else {
            occupy();
        }
        ++handled;
    }
    void occupy()
    {
        if (inside.fetch_add(1) != 0) ++overlaps;
        for (int i = 0; i < 20; ++i) work = work * 31 + i;
        inside.fetch_sub(1);
    }
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> handled{0};
    volatile unsigned long work = 0;

private:
    static SdlStateMachine<Occupied>& fsm()
    {
        static SdlStateMachine<Occupied>* m = [] {
            auto* f = new SdlStateMachine<Occupied>("TestOccupied", type()->sdlProcessNumber);
            f->rows({
                {SdlState::start, SdlStartSig::myType.id, &Occupied::start_Start},
                {SdlState("ready"), TSigA::myType.id, &Occupied::ready_TSigA},
            });
            f->definitionDone();
            return f;
        }();
        return *m;
    }
};
}  // namespace

// A process that only the router thread entered goes without its lock. A
// second thread that then enters it while deliveries run, by its lock or by
// delivering a signal itself, must still never be inside it together with a
// router delivery, nor must a third that asks for the lock while the second
// still waits for it, and a handler that takes its own process's lock must
// not wait for itself.
TEST(SdlProcessBase, ProcessEnteredFromTwoThreadsIsEnteredByOneAtATime)
{
    const struct {
        const char* how;
        bool byDelivery;
        int threads;
    } cases[] = {{"lock", false, 1}, {"delivery", true, 1}, {"lock from two threads", false, 2}};
    for (const auto& c : cases) {
        TestRuntime rt;
        Occupied* p = new Occupied();
        const SdlProcessId pid = p->startProcess();
        rt.router.startScheduler();
        constexpr int kSignals = 4000;
        std::thread sender([&] {
            for (int i = 1; i <= kSignals; ++i) {
                TSigA a;
                a.value = i;
                p->output(a, pid);
            }
        });
        // The other threads come while the first deliveries run unlocked.
        ASSERT_TRUE(eventually([&] { return p->handled.load() > 0; })) << c.how;
        std::atomic<int> entries{0};
        const auto deadline = testwait::deadlineIn(testwait::kWaitMs);
        const auto enter = [&] {
            for (int mine = 0; mine < 2000 && testwait::Clock::now() < deadline; ++mine) {
                if (c.byDelivery) {
                    TSigA* a = new TSigA();
                    a->value = 1;   // not a multiple of three: no lock of its own
                    a->mDestinationPid = pid;
                    if (p->inputSignal(a, SignalRouterThread, SdlQueueCounts())) delete a;
                } else {
                    SdlProcessGuard g(*p);
                    p->occupy();
                }
                ++entries;
            }
        };
        std::vector<std::thread> others;
        for (int t = 1; t < c.threads; ++t) others.emplace_back(enter);
        enter();
        for (std::thread& t : others) t.join();
        sender.join();
        const int expected = kSignals + (c.byDelivery ? entries.load() : 0);
        ASSERT_TRUE(eventually([&] { return p->handled.load() == expected; })) << c.how;
        EXPECT_GT(entries.load(), 0) << c.how;
        EXPECT_EQ(p->overlaps.load(), 0) << c.how;
        p->stopProcess();
        rt.router.stop();
        rt.drain();
        EXPECT_EQ(SdlProcessControl::getProcessInstance(pid), nullptr) << c.how;
    }
}
