#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "tests/Sdl/TestProcesses.h"

TEST(SdlThreadedProcess, SignalsStillQueuedAtTheStopAreAnsweredAsUndelivered)
{
    TestRuntime rt;
    Recorder* sender = new Recorder();
    sender->startProcess();
    ThreadedRecorder* t = new ThreadedRecorder(true);
    SdlProcessId tid = t->startProcess();
    ASSERT_TRUE(rt.router.startScheduler());
    t->block = true;
    for (int v = 0; v < 3; ++v) {
        TSigA a;
        a.value = v;
        sender->output(a, tid, kNormalPriority);
        if (v == 0) {
            ASSERT_TRUE(eventually([&] { return t->thread.load() != 0; }));
        }
    }
    ASSERT_TRUE(eventually([&] { return t->queue().size(kNormalPriority) == 2; }));
    // Stopped while busy with the first: the two behind it are never taken.
    t->stopWhenReleased = true;
    t->block = false;
    EXPECT_TRUE(eventually([] { return ThreadedRecorder::type()->numOfCurrentInstances.load() == 0; }));
    // The answers were queued before the process was gone.
    rt.router.stop();
    rt.drain();
    EXPECT_EQ(std::count(sender->seen.begin(), sender->seen.end(), "NE:TSigA"), 2);
    sender->stopProcess();
    rt.drain();
}

// Deleted from another thread while its own handles a signal, as the
// runtime deletes its link control at the end: the deletion waits for the
// handler, which finishes in the whole process.
namespace {
struct Deleted : ThreadedRecorder {
    explicit Deleted(std::atomic<bool>& destroying) : ThreadedRecorder(false), destroying(destroying) {}
    ~Deleted() override
    {
        destroying = true;
        endThread();
    }
    std::atomic<bool>& destroying;
};
}  // namespace

TEST(SdlThreadedProcess, DeletedWhileItsThreadHandlesASignalItWaitsForTheHandler)
{
    TestRuntime rt;
    Recorder* sender = new Recorder();
    sender->startProcess();
    std::atomic<bool> destroying{false};
    Deleted* t = new Deleted(destroying);
    const SdlProcessId tid = t->startProcess();
    ASSERT_TRUE(rt.router.startScheduler());
    // One handled first, so the process's record holds memory of its own.
    sender->output(valued<TSigA>(6), tid, kNormalPriority);
    ASSERT_TRUE(eventually([&] { return t->count.load() == 1; }));
    const long before = ThreadedRecorder::handledByAll.load();
    t->thread = 0;
    t->block = true;
    sender->output(valued<TSigA>(7), tid, kNormalPriority);
    ASSERT_TRUE(eventually([&] { return t->thread.load() != 0; }));
    std::atomic<bool>& block = t->block;
    std::thread deleter([t] { delete t; });
    // Released once the deletion has begun: the handler still writes its record.
    ASSERT_TRUE(eventually([&] { return destroying.load(); }));
    block = false;
    deleter.join();
    EXPECT_EQ(ThreadedRecorder::handledByAll.load(), before + 1);
    EXPECT_EQ(ThreadedRecorder::type()->numOfCurrentInstances.load(), 0);
    rt.router.stop();
    sender->stopProcess();
    rt.drain();
}
