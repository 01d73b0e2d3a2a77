#pragma once
// A runtime for tests: node 1, application 200, a router whose queue the test
// drains by hand (or on the router thread), a recording log and a driven clock.

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlTimers.h"
#include "support/runtime/LineRecorder.h"
#include "support/Eventually.h"
#include "support/InstalledRuntime.h"

// A real system log that writes no files and keeps every composed line.
class RecordingLog : public LineRecorder<SdlSystemLog> {
public:
    explicit RecordingLog(FastClockSource* clock = nullptr, unsigned buffers = 256, unsigned size = 2000)
        : LineRecorder(buffers, size, clock)
    {
    }
};

class ManualClock : public SdlClock {
public:
    SdlTimeValue now() override { return sdlTimeFromMicros(mUs); }
    void advanceMs(int64_t ms) { mUs += ms * 1000; }
    int64_t mUs = 1000000000;
};

// Every signal type and every data flag but one traced, as the tests expect.
inline void traceEverySignal()
{
    sdlRuntime().trace().on = true;
    sdlRuntime().trace().typeFlags = 0xFFFFFFFF;
    sdlRuntime().trace().dataFlags = 0xFFFFFDFF;
}

// Signals waiting in a router's queue, of every priority.
inline int32_t queuedSignals(SdlRouter& router)
{
    int32_t n = 0;
    for (int p = 0; p < kNumPriorities; ++p) n += router.queue().size(p);
    return n;
}

class TestRuntime {
public:
    explicit TestRuntime(SdlMsgQueueType type = kMsgQueueCirc) : router(type, nullptr), timers(&clock)
    {
        install();
        timers.startWheel();
    }
    ~TestRuntime()
    {
        router.stop();
        drain();
    }
    // Makes this the runtime of the program again (a runtime shared across
    // tests, after a test that had its own); network and resolver services stay.
    void install()
    {
        installed.use(&SdlRuntimeServices::systemLog, &log);
        installed.use(&SdlRuntimeServices::timers, &timers);
        installed.use(&SdlRuntimeServices::router, &router);
        installed.use(&SdlRuntimeServices::linkControl, &links);
        sdlRuntime().setIdentity(plexor::test::testIdentity());
        traceEverySignal();
    }

    int32_t queued() { return queuedSignals(router); }
    // Delivers on this thread until the router queue is empty.
    void drain()
    {
        for (int i = 0; i < 100000 && queued() > 0; ++i) router.deliverOne();
    }

    RecordingLog log;
    SdlNoLinkControl links;
    SdlRouter router;
    ManualClock clock;
    SdlTimers timers;
    plexor::test::InstalledRuntime installed;
};
