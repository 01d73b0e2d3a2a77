#include <gtest/gtest.h>

#include "tests/Sdl/TestProcesses.h"

namespace {
void sendA(SdlProcessBase& from, const SdlProcessId& to, int v, SignalPriority p)
{
    TSigA a;
    a.value = v;
    from.output(a, to, p);
}
}  // namespace

TEST(SdlThreadedProcess, RunsOnItsOwnThreadWithPriorities)
{
    TestRuntime rt;
    Recorder* sender = new Recorder();
    sender->startProcess();
    ThreadedRecorder* t = new ThreadedRecorder(true);
    SdlProcessId tid = t->startProcess();
    ASSERT_TRUE(rt.router.startScheduler());
    // Hold the thread in its first handler so the rest queue up behind it.
    t->block = true;
    sendA(*sender, tid, 0, kNormalPriority);
    ASSERT_TRUE(eventually([&] { return t->thread.load() != 0; }));
    sendA(*sender, tid, 1, kNormalPriority);
    sendA(*sender, tid, 2, kNormalPriority);
    sendA(*sender, tid, 3, kHighPriority);
    sendA(*sender, tid, 4, kLazyPriority);
    ASSERT_TRUE(eventually([&] { return t->queue().size(kNormalPriority) == 2 && t->queue().size(kLazyPriority) == 1; }));
    EXPECT_EQ(t->getProcessQueueEntries(), 3);   // high, normal and low only
    EXPECT_EQ(t->getProcessNormalPriorityQueueEntries(), 2);
    t->block = false;
    ASSERT_TRUE(eventually([&] { return t->count == 5; }));
    EXPECT_NE(t->thread.load(), SdlOS::threadId());
    std::vector<std::string> expect = {"TSigA:0", "TSigA:3", "TSigA:1", "TSigA:2", "TSigA:4"};
    EXPECT_EQ(t->seen, expect);

    // A stop from another thread wakes the waiting thread, which then has the
    // router delete the process; later signals find no process.
    t->stopProcess();
    sendA(*sender, tid, 9, kNormalPriority);
    EXPECT_TRUE(eventually([] { return ThreadedRecorder::type()->numOfCurrentInstances.load() == 0; }));
    rt.router.stop();
    sender->stopProcess();
    rt.drain();
}

TEST(SdlThreadedProcess, WithoutPrioritiesEverythingIsNormalInArrivalOrder)
{
    TestRuntime rt;
    Recorder* sender = new Recorder();
    sender->startProcess();
    ThreadedRecorder* t = new ThreadedRecorder(false);
    SdlProcessId tid = t->startProcess();
    ASSERT_TRUE(rt.router.startScheduler());
    t->block = true;
    sendA(*sender, tid, 0, kNormalPriority);
    ASSERT_TRUE(eventually([&] { return t->thread.load() != 0; }));
    sendA(*sender, tid, 1, kNormalPriority);
    ASSERT_TRUE(eventually([&] { return t->queue().size(kNormalPriority) == 1; }));
    sendA(*sender, tid, 2, kHighPriority);
    ASSERT_TRUE(eventually([&] { return t->queue().size(kNormalPriority) == 2; }));
    t->block = false;
    ASSERT_TRUE(eventually([&] { return t->count == 3; }));
    std::vector<std::string> expect = {"TSigA:0", "TSigA:1", "TSigA:2"};
    EXPECT_EQ(t->seen, expect);
    EXPECT_EQ(t->priorities.back(), kNormalPriority);
    t->stopProcess();
    sendA(*sender, tid, 9, kNormalPriority);
    EXPECT_TRUE(eventually([] { return ThreadedRecorder::type()->numOfCurrentInstances.load() == 0; }));
    rt.router.stop();
    sender->stopProcess();
    rt.drain();
}
