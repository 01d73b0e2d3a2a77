#include <gtest/gtest.h>

#include <algorithm>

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
