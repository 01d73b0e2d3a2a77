#pragma once
// "ZQProcMon", the watchdog: owns the run state that the start-up thread
// waits on, checks from threads of its own that the router and the timer
// service still deliver, and ends the process with abort() when either
// stalls, so the service manager restarts it. It also turns SIGTERM into
// the service's stop.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlSignal.h"
#include "Sdl/runtime/SdlStateMachine.h"

namespace watchdog {

enum RunState : int {
    kRunNull = 0,
    kRunInitializing = 1,
    kRunActive = 2,
    kRunNormalExit = 3,
    kRunShuttingDown = 4,
};

constexpr long kNormalTimerLatencyMs = 1000;
constexpr long kMaxTimerLatencyMs = 16000;
constexpr long kVerificationMs = 1000;
constexpr std::chrono::seconds kMonitorPause{2};
constexpr std::chrono::seconds kFastSleep{1};
constexpr std::chrono::seconds kInitCompleteWait{600};
constexpr unsigned kPeriodPerLimit = 3;
constexpr long kMillisPerSecond = 1000;

// A test timer later than this is traced; exactly the threshold is not.
constexpr bool timerLatenessReported(long latenessMs) { return latenessMs > kNormalTimerLatencyMs; }
// The router is dead when the test signal is still missing past the limit.
constexpr bool routerDead(long elapsedMs, long limitMs) { return elapsedMs > limitMs; }
constexpr bool timerServiceDead(long elapsedMs) { return elapsedMs > kMaxTimerLatencyMs; }
// The watchdog thread's period in whole seconds: three times the limit.
constexpr unsigned periodSeconds(unsigned routerLimitMs)
{
    return routerLimitMs * kPeriodPerLimit / kMillisPerSecond;
}
long millisBetween(const SdlTimeValue& from, const SdlTimeValue& to);
SdlTimeValue now();

// The process-wide run state: changed only under its lock, by the rules of
// change(); every accepted change wakes every waiter.
class RunStateWord {
public:
    int get() const { return mState.load(std::memory_order_acquire); }
    // True when accepted; each outcome is traced.
    bool change(int requested, const char* reason);
    // A stop asked for: the state becomes shutting down unless the process
    // already ends, also before the monitoring thread has made it Active, so
    // the wait for the end never misses a stop asked for early. True when
    // the state changed.
    bool stop(const char* reason);
    // Blocks while the state is below Active (at most initWait; then it
    // becomes shutting down) and while it is Active; returns the final state.
    int waitForExit(std::chrono::steady_clock::duration initWait);
    // Waits at most for the time given, or until the next accepted change.
    void pause(std::chrono::steady_clock::duration time);
    void wakeAll() { mChanged.notify_all(); }

private:
    bool changeLocked(int requested, const char* reason);

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::atomic<int> mState{kRunNull};
};

}  // namespace watchdog

class ZQProcMon : public SdlProcess {
public:
    // Null id when the state table cannot be built. debugMode skips the
    // timer-service check.
    static SdlProcessId create(const SdlProcessId& parent, bool debugMode);
    static const SdlProcessType& myType();
    static watchdog::RunStateWord& runState();
    static bool zqStateChange(int state, const char* reason) { return runState().change(state, reason); }
    static int waitForZQExit() { return runState().waitForExit(watchdog::kInitCompleteWait); }
    // Traces the delivery the router is stuck in, if any.
    static void reportBlockedDelivery();

    void fireSignal(SdlSignal& s) override;

    void StartTransition(SdlSignal& s);
    void WF_ZQInitComplete_ZQInitComplete(SdlSignal& s);
    void star_SdlLinkOOS(SdlSignal& s);
    void star_SdlLinkISV(SdlSignal& s);
    void star_SdlVerificationSignal(SdlSignal& s);
    void star_SdlVerificationTimer(SdlSignal& s);

private:
    ZQProcMon(const SdlProcessId& parent, bool debugMode);
    static SdlStateMachine<ZQProcMon>& FSM();

    void monitorLoop();
    bool monitorCycle();
    void setupTimerVerification();
    void setupSignalVerification();
    void verifySdlRouterServices();
    void verifySdlTimerServices();
    void watchdogLoop();
    void initSignals();
    void stopOnSignal(int signal);
    void signalWorker(int readEnd);

    const bool mDebugMode;
    const long mRouterLimitMs;
    std::atomic<bool> mSignalReceived{true};
    std::atomic<bool> mTimerReceived{true};
    std::atomic<uint32_t> mPollValue{0};
    // Held through a cycle's work, never through its pause: the stop takes
    // it, so no cycle touches the runtime while it goes.
    std::mutex mCycleMutex;
    bool mStopping = false;
    SdlTimeValue mLastPeriod;
    SdlTimeValue mCurrentPeriod;
};
