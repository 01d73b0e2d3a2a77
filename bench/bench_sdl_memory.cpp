// links: Sdl
// Resident memory of the runtime at rest: the program before the runtime,
// with the system log, the router and the timers running and idle, and what
// each idle threaded process adds (200 of them, started and waiting).

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlThreadedProcess.h"
#include "Sdl/runtime/SdlTimers.h"
#include "bench/BenchSupport.h"
#include "support/InstalledRuntime.h"

namespace {
constexpr int kProcesses = 200;

class Idle : public SdlThreadedProcess {
public:
    Idle() : SdlThreadedProcess(type(), SdlProcessId(), true) { fsm(); }
    ~Idle() override { endThread(); }
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("BenchIdle", sizeof(Idle));
        return t;
    }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    void start_Start(SdlSignal&)
    {
        nextState(SdlState("idle"));
        ++started;
    }
    static inline std::atomic<int> started{0};

private:
    static SdlStateMachine<Idle>& fsm()
    {
        static SdlStateMachine<Idle>* m = [] {
            auto* f = new SdlStateMachine<Idle>("BenchIdle", type()->sdlProcessNumber);
            f->rows({{SdlState::start, SdlStartSig::myType.id, &Idle::start_Start}});
            f->definitionDone();
            return f;
        }();
        return *m;
    }
};

// Waits for the runtime's threads to settle before a reading.
long settledKb()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return plexor::bench::residentKb();
}
}  // namespace

int main()
{
    const long bare = settledKb();
    SdlSystemLog log;
    SdlRouter router{kMsgQueueCirc, nullptr};
    SdlTimers timers;
    sdlRuntime().setIdentity(plexor::test::testIdentity());
    plexor::test::useService(&SdlRuntimeServices::systemLog, &log);
    plexor::test::useService(&SdlRuntimeServices::router, &router);
    plexor::test::useService(&SdlRuntimeServices::timers, &timers);
    timers.start();
    router.startScheduler();
    const long runtime = settledKb();

    std::vector<Idle*> idle;
    for (int i = 0; i < kProcesses; ++i) {
        idle.push_back(new Idle());
        idle.back()->startProcess();
    }
    for (int i = 0; i < 1000 && Idle::started < kProcesses; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const long withProcesses = settledKb();

    std::printf("program without the runtime %ld KB; idle runtime %ld KB (%ld KB more)\n", bare, runtime,
                runtime - bare);
    std::printf("%d idle threaded processes (%d started): %ld KB more, %.1f KB each\n", kProcesses,
                Idle::started.load(), withProcesses - runtime,
                static_cast<double>(withProcesses - runtime) / kProcesses);
    std::fflush(stdout);
    // The processes and the runtime live until the program ends.
    std::_Exit(0);
}
