#include <gtest/gtest.h>

#include "tests/Sdl/TestProcesses.h"

namespace {
// A sender and a threaded recorder on the router thread, the recorder held
// in the handler of its first signal so that the rest queue up behind it.
struct HeldThread {
    explicit HeldThread(bool priorities)
    {
        sender = new Recorder();
        sender->startProcess();
        t = new ThreadedRecorder(priorities);
        tid = t->startProcess();
    }
    void hold()
    {
        ASSERT_TRUE(rt.router.startScheduler());
        t->block = true;
        send(0, kNormalPriority);
        ASSERT_TRUE(eventually([&] { return t->thread.load() != 0; }));
    }
    void send(int v, SignalPriority p) { sender->output(valued<TSigA>(v), tid, p); }
    // A stop from another thread wakes the waiting thread, which then has the
    // router delete the process; later signals find no process.
    void stop()
    {
        t->stopProcess();
        send(9, kNormalPriority);
        EXPECT_TRUE(eventually([] { return ThreadedRecorder::type()->numOfCurrentInstances.load() == 0; }));
        rt.router.stop();
        sender->stopProcess();
        rt.drain();
    }

    TestRuntime rt;
    Recorder* sender = nullptr;
    ThreadedRecorder* t = nullptr;
    SdlProcessId tid;
};
}  // namespace

TEST(SdlThreadedProcess, RunsOnItsOwnThreadWithPriorities)
{
    HeldThread h(true);
    ASSERT_NO_FATAL_FAILURE(h.hold());
    ThreadedRecorder* t = h.t;
    h.send(1, kNormalPriority);
    h.send(2, kNormalPriority);
    h.send(3, kHighPriority);
    h.send(4, kLazyPriority);
    ASSERT_TRUE(eventually([&] { return t->queue().size(kNormalPriority) == 2 && t->queue().size(kLazyPriority) == 1; }));
    EXPECT_EQ(t->getProcessQueueEntries(), 3);   // high, normal and low only
    EXPECT_EQ(t->getProcessNormalPriorityQueueEntries(), 2);
    t->block = false;
    ASSERT_TRUE(eventually([&] { return t->count == 5; }));
    EXPECT_NE(t->thread.load(), SdlOS::threadId());
    std::vector<std::string> expect = {"TSigA:0", "TSigA:3", "TSigA:1", "TSigA:2", "TSigA:4"};
    EXPECT_EQ(t->seen, expect);
    h.stop();
}

TEST(SdlThreadedProcess, WithoutPrioritiesEverythingIsNormalInArrivalOrder)
{
    HeldThread h(false);
    ASSERT_NO_FATAL_FAILURE(h.hold());
    ThreadedRecorder* t = h.t;
    h.send(1, kNormalPriority);
    ASSERT_TRUE(eventually([&] { return t->queue().size(kNormalPriority) == 1; }));
    h.send(2, kHighPriority);
    ASSERT_TRUE(eventually([&] { return t->queue().size(kNormalPriority) == 2; }));
    t->block = false;
    ASSERT_TRUE(eventually([&] { return t->count == 3; }));
    std::vector<std::string> expect = {"TSigA:0", "TSigA:1", "TSigA:2"};
    EXPECT_EQ(t->seen, expect);
    EXPECT_EQ(t->priorities.back(), kNormalPriority);
    h.stop();
}

// A signal goes straight into a threaded process's own queue: it arrives with
// the router thread not running. A process deleted without a stop leaves the
// instance table first, so a later signal is answered as undelivered instead
// of being written into a queue that is gone.
TEST(SdlThreadedProcess, TakesSignalsWithoutTheRouterThreadAndNoneOnceDeleted)
{
    RecorderRun run;
    auto* t = new ThreadedRecorder(true);
    const SdlProcessId tid = t->startProcess();
    run.p->output(valued<TSigA>(1), tid);
    ASSERT_TRUE(eventually([&] { return t->count == 1; }));
    EXPECT_EQ(run.rt.router.queue().size(kNormalPriority), 0);
    delete t;
    run.p->output(valued<TSigA>(2), tid);
    run.rt.drain();
    ASSERT_FALSE(run.p->seen.empty());
    EXPECT_EQ(run.p->seen.back(), "NE:TSigA");
}

// A sender that wrote to one threaded process writes to the next one that
// takes the same id, never to the queue of the one that is gone.
TEST(SdlThreadedProcess, SignalsReachTheNewProcessUnderAReusedId)
{
    RecorderRun run;
    auto* first = new ThreadedRecorder(true);
    const SdlProcessId tid = first->startProcess();
    run.p->output(valued<TSigA>(1), tid);
    ASSERT_TRUE(eventually([&] { return first->count == 1; }));
    delete first;

    SdlProcessControl::setNextInstanceId(tid.mSdlProcessNumber, tid.mSdlProcessInstance);
    auto* second = new ThreadedRecorder(true);
    ASSERT_EQ(second->startProcess(), tid);
    run.p->output(valued<TSigA>(2), tid);
    ASSERT_TRUE(eventually([&] { return second->count == 1; }));
    EXPECT_EQ(run.rt.router.queue().size(kNormalPriority), 0);
    delete second;
}
