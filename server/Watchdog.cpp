/*
 * Runs two detached threads beside the state machine. In each cycle the monitoring thread sends
 * its own process a test signal and a test timer, pauses, then waits for the flags that the
 * transitions set on delivery; a flag still missing past its limit ends the process. The second
 * thread aborts when the cycle counter stands still, which covers a stall of the first. A caught
 * SIGTERM goes through a pipe to a worker thread, which halts the cycles, stops the service and
 * then moves the run state on, waking whoever waits for the exit.
 */
#include "server/Watchdog.h"

#include <signal.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <thread>

#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlStopSteps.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "db/MmmanService.h"
#include "server/base/ServerMemory.h"
#include "server/base/ServerTrace.h"
#include "server/ServiceNotice.h"
#include "signals/SignalsCTIProcMon.h"

using server::kTraceDetailed;
using server::kTraceError;
using server::trace;

namespace watchdog {
namespace {
constexpr long kMicrosPerMilli = 1000;
constexpr long kMicrosPerSecond = 1000000;
constexpr long kNanosPerMicro = 1000;
constexpr uint32_t kCallControlApp = 100;
// Link status lines carry a level and no category.
constexpr uint32_t kLinkStatusMask = server::kLevelError;

unsigned long millisOf(const SdlTimeValue& t)
{
    // Cut to 32 bits, so the figure wraps after about 49.7 days of clock time. It serves trace
    // lines only; the limits are checked with millisBetween().
    return static_cast<uint32_t>(t.sec * kMillisPerSecond + t.usec / kMicrosPerMilli);
}
}  // namespace

SdlTimeValue now()
{
    // Elapsed times only: a clock that never jumps.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return {t.tv_sec, t.tv_nsec / kNanosPerMicro};
}

long millisBetween(const SdlTimeValue& from, const SdlTimeValue& to)
{
    int64_t sec = to.sec - from.sec, usec = to.usec - from.usec;
    // Borrows a second when the microseconds run backwards: from 5 s 900000 us to 7 s 100000 us
    // gives 2 s and -800000 us, then 1 s and 200000 us, so 1200 ms. A span that runs backwards
    // stays negative, which the check for an early test timer relies on.
    if (usec < 0) {
        --sec;
        usec += kMicrosPerSecond;
    }
    return static_cast<long>(sec * kMillisPerSecond + usec / kMicrosPerMilli);
}

bool RunStateWord::change(int requested, const char* reason)
{
    bool accepted;
    {
        std::lock_guard<std::mutex> g(mMutex);
        accepted = changeLocked(requested, reason);
    }
    // Notified after the lock is released, so a woken waiter does not run straight into it. A
    // refused request wakes no one.
    if (accepted) mChanged.notify_all();
    return accepted;
}

bool RunStateWord::stop(const char* reason)
{
    {
        std::lock_guard<std::mutex> g(mMutex);
        const int current = mState.load(std::memory_order_relaxed);
        // The check and the change share one lock, so of two concurrent calls only the first
        // succeeds and only its reason is traced.
        if (current == kRunNormalExit || current == kRunShuttingDown) return false;
        changeLocked(kRunShuttingDown, reason);
    }
    mChanged.notify_all();
    return true;
}

// The caller holds mMutex. Initializing is accepted only from Null, Active from Null or
// Initializing, and both endings from any state; Null and unknown numbers are refused. A late
// request for Active therefore cannot undo a stop.
bool RunStateWord::changeLocked(int requested, const char* reason)
{
    static constexpr const char* kRefused = "ZQProcMon::zqStateChange - ERROR - Illegal SdlState Change. State: %s";
    const int current = mState.load(std::memory_order_relaxed);
    switch (requested) {
    case kRunNull:
        trace(kTraceError, kRefused, "Null");
        return false;
    case kRunInitializing:
        if (current != kRunNull) {
            trace(kTraceError, kRefused, "Initializing");
            return false;
        }
        trace(kTraceError, "ZQProcMon - Dorvane SdlState Changed - Initialization Started.");
        break;
    case kRunActive:
        if (current != kRunNull && current != kRunInitializing) {
            trace(kTraceError, kRefused, "Active");
            return false;
        }
        break;
    case kRunNormalExit:
        server::notice::stopping();
        trace(kTraceError, "ZQProcMon - Dorvane SdlState Changed - Normal Exit");
        trace(kTraceError, "ZQProcMon - Reason : %s", reason ? reason : "");
        break;
    case kRunShuttingDown:
        server::notice::stopping();
        trace(kTraceError, "Plexor shutting down - Reason: [%s]", reason ? reason : "");
        break;
    default:
        trace(kTraceError, "ZQProcMon - ERROR  Dorvane SdlState Changed - Unknown state changed.");
        return false;
    }
    // Pairs with the acquire load in get(), which other threads call without the lock.
    mState.store(requested, std::memory_order_release);
    MmmanService::setScmState(requested);
    return true;
}

int RunStateWord::waitForExit(std::chrono::steady_clock::duration initWait)
{
    const auto deadline = std::chrono::steady_clock::now() + initWait;
    std::unique_lock<std::mutex> g(mMutex);
    // The states are ordered, so a stop that came before Active also satisfies this wait.
    if (!mChanged.wait_until(g, deadline, [&] { return get() >= kRunActive; })) {
        // The lock is held again when wait_until() returns, so the locked form is called; change()
        // would lock the same mutex twice. The wait below then finds the state past Active and
        // returns at once.
        changeLocked(kRunShuttingDown, "Timed out waiting for ZQInitComplete signal.");
        mChanged.notify_all();
    }
    mChanged.wait(g, [&] { return get() != kRunActive; });
    return get();
}

void RunStateWord::pause(std::chrono::steady_clock::duration time)
{
    std::unique_lock<std::mutex> g(mMutex);
    // There is no predicate, so a spurious wake merely shortens the pause. The caller has to read
    // the state again afterwards, as monitorCycle() does.
    mChanged.wait_for(g, time);
}

}  // namespace watchdog

using namespace watchdog;

namespace {
// The write end of the pipe that hands a caught signal to the worker
// thread; set before the handler is installed.
std::atomic<int> gSignalPipe{-1};

void onSignal(int signal)
{
    // write() may change errno, and the interrupted code may be about to read its own value.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // write() is among the calls allowed in a handler, and one byte holds the number of either
    // handled signal.
    if (write(gSignalPipe.load(std::memory_order_relaxed), &number, 1) < 0) {
        // Nothing to do in a handler: the signal is lost only when the pipe is.
    }
    errno = saved;
}

// The cause goes to the console too: a service manager's log or a test's
// output shows why the process ended without a look at the trace files.
[[noreturn]] void intentionalAbort(const char* cause)
{
    std::printf("Watchdog: ending the process, %s\n", cause);
    // abort() need not flush open streams, so the line could stay in the buffer when the output is
    // a pipe or a file.
    std::fflush(stdout);
    sdlstop::reportStuck();
    server::drainTrace();
    std::abort();
}

const SdlState& waitInitComplete()
{
    // Built on first use, so the state exists when FSM() names it, whatever the order in which
    // static objects are initialized.
    static SdlState s("WF_ZQInitComplete");
    return s;
}

const SdlState& monitoring()
{
    static SdlState s("monitoring");
    return s;
}

std::mutex& creationLock()
{
    static std::mutex m;
    return m;
}

// Starts a thread that outlives its creator; false when it cannot.
template <class F>
bool startThread(F f)
{
    // Only the creation of the thread is guarded here. An exception that leaves f on the new
    // thread ends the process.
    try {
        std::thread(f).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}
}  // namespace

const SdlProcessType& ZQProcMon::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("ZQProcMon", sizeof(ZQProcMon));
    return t;
}

RunStateWord& ZQProcMon::runState()
{
    // Belongs to no instance, so the start-up thread can wait on it before a ZQProcMon has been
    // created.
    static RunStateWord word;
    return word;
}

ZQProcMon::ZQProcMon(const SdlProcessId& parent, bool debugMode)
    : SdlProcess(myType(), parent),
      mDebugMode(debugMode),
      mRouterLimitMs(static_cast<long>(MmmanService::getSdlMaxRouterLatencySecs()) * kMillisPerSecond)
{
    // Builds the state table now, so that an error in it leaves the constructor and create() can
    // turn it into a null id.
    FSM();
}

SdlProcessId ZQProcMon::create(const SdlProcessId& parent, bool debugMode)
{
    std::lock_guard<std::mutex> g(creationLock());
    ZQProcMon* p = nullptr;
    try {
        p = new ZQProcMon(parent, debugMode);
    } catch (const SdlExceptionStateMachine& e) {
        if (SdlSystemLog* log = sdlRuntime().systemLog()) log->sdlError(e, SdlProcessId());
        return SdlProcessId();
    }
    return p->startProcess();
}

void ZQProcMon::fireSignal(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

SdlStateMachine<ZQProcMon>& ZQProcMon::FSM()
{
    // Built once; concurrent first callers wait for it, and a build that throws is tried again on
    // the next call. The test signal and the test timer have their rows under star only: without
    // those rows the flags would stay false and the checks would end the process.
    static SdlStateMachine<ZQProcMon>* m = [] {
        typedef ZQProcMon C;
        auto* f = new SdlStateMachine<C>("ZQProcMon", myType()->sdlProcessNumber);
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
            {waitInitComplete(), ZQInitComplete::myType.id, &C::WF_ZQInitComplete_ZQInitComplete},
            {SdlState::star, SdlLinkOOS::myType.id, &C::star_SdlLinkOOS},
            {SdlState::star, SdlLinkISV::myType.id, &C::star_SdlLinkISV},
            {SdlState::star, SdlVerificationSignal::myType.id, &C::star_SdlVerificationSignal},
            {SdlState::star, SdlVerificationTimer::myType.id, &C::star_SdlVerificationTimer},
        });
        f->definitionDone();
        return f;
    }();
    return *m;
}

void ZQProcMon::StartTransition(SdlSignal&)
{
    registerLinkStatus(SdlLinkId{0, kCallControlApp});
    // The init signal is not waited for: its transition is called directly with a local one, so
    // the start leads straight to monitoring.
    ZQInitComplete local;
    WF_ZQInitComplete_ZQInitComplete(local);
    nextState(monitoring());
}

void ZQProcMon::WF_ZQInitComplete_ZQInitComplete(SdlSignal&)
{
    if (!startThread([this] { monitorLoop(); })) {
        zqStateChange(kRunShuttingDown, "Failed to init dorvaneMonitorThread");
        return;
    }
    if (!startThread([this] { watchdogLoop(); })) {
        // The monitoring thread may already be running. This change ends it, either through its
        // loop condition or because its own request for Active is then refused.
        zqStateChange(kRunShuttingDown, "Failed to init the monitorThread");
        return;
    }
    initSignals();
}

void ZQProcMon::star_SdlLinkOOS(SdlSignal& s)
{
    trace(kLinkStatusMask, "ZQProcMon - SDL Link [OUT OF SERVICE] to Node %d",
          static_cast<int>(static_cast<SdlLinkStatusSignal&>(s).sdlLinkId.nodeId));
}

void ZQProcMon::star_SdlLinkISV(SdlSignal& s)
{
    trace(kLinkStatusMask, "ZQProcMon - SDL Link [IN SERVICE] to node %d",
          static_cast<int>(static_cast<SdlLinkStatusSignal&>(s).sdlLinkId.nodeId));
}

// Arrival is the whole proof, so the content is not looked at. The release store pairs with the
// acquire load in verifySdlRouterServices().
void ZQProcMon::star_SdlVerificationSignal(SdlSignal&) { mSignalReceived.store(true, std::memory_order_release); }

void ZQProcMon::star_SdlVerificationTimer(SdlSignal& s)
{
    const SdlTimeValue expected = static_cast<SdlVerificationTimer&>(s).expectedTime;
    // A timer due at 10.0 s and handled at 11.5 s is 1500 ms late and gets traced; handled at 11.0
    // s it is exactly on the threshold and does not.
    const long lateness = millisBetween(expected, now());
    if (lateness < 0)
        trace(kTraceError, "ZQProcMon::star_sdlVerification - Test Timer popped too early.");
    else if (timerLatenessReported(lateness))
        trace(kTraceError,
              "ZQProcMon::star_sdlVerification - Test Timer exceeded minimum timer latency threshold of %lu "
              "milliseconds, Actual latency: %lu milliseconds",
              static_cast<unsigned long>(kNormalTimerLatencyMs), static_cast<unsigned long>(lateness));
    // Set for an early or late timer too: lateness is only reported, while a timer still missing
    // past its limit ends the process.
    mTimerReceived.store(true, std::memory_order_release);
}

void ZQProcMon::monitorLoop()
{
    RunStateWord& run = runState();
    // A stop may have been taken before this thread got going; then there is nothing left to
    // monitor.
    if (run.get() >= kRunActive) {
        run.wakeAll();
        return;
    }
    zqStateChange(kRunActive, "Normal SdlState Change");
    while (run.get() == kRunActive && !MmmanService::getScmRestartingFlag())
        if (!monitorCycle()) break;
}

bool ZQProcMon::monitorCycle()
{
    {
        std::lock_guard<std::mutex> g(mCycleMutex);
        if (mStopping) return false;
        setupTimerVerification();
        setupSignalVerification();
        // Raised only here, once per cycle, so a check that hangs further down also keeps the
        // counter still and watchdogLoop() notices.
        mPollValue.fetch_add(1, std::memory_order_release);
        mLastPeriod = now();
    }
    // An accepted state change cuts this pause short, and a stop can set mStopping meanwhile, so
    // both are read again before any check runs.
    runState().pause(kMonitorPause);
    std::lock_guard<std::mutex> g(mCycleMutex);
    if (mStopping) return false;
    mCurrentPeriod = now();
    if (runState().get() != kRunActive) return false;
    verifySdlRouterServices();
    verifySdlTimerServices();
    // The router and the timers have delivered within this cycle.
    server::notice::watchdogBeat();
    return true;
}

void ZQProcMon::setupTimerVerification()
{
    SdlVerificationTimer timer;
    SdlTimeValue expected = now();
    // The timer is due after one second, well inside the two-second pause, so a healthy one is
    // back before the check. Only whole seconds are added: with a length of 1500 ms the expected
    // time would move by 1 s and a punctual timer would look 500 ms late.
    expected.sec += kVerificationMs / kMillisPerSecond;
    timer.expectedTime = expected;
    mTimerReceived.store(false, std::memory_order_release);
    startTimer(timer, kVerificationMs);
}

void ZQProcMon::setupSignalVerification()
{
    // Cleared before the send. Cleared afterwards, it could wipe out a signal already delivered,
    // and the check would wait for one that never comes again.
    mSignalReceived.store(false, std::memory_order_release);
    highPriorityOutput(SdlVerificationSignal(), processId());
}

void ZQProcMon::verifySdlRouterServices()
{
    trace(kTraceDetailed, "ZQProcMon - ------Entered Router Verification");
    if (!mSignalReceived.load(std::memory_order_acquire))
        trace(kTraceDetailed,
              "ZQProcMon - ----Entered While loop ++++ TimeAtWhileEntry: %lu, TimeBeforeSleep: %lu, "
              "TimeAfterSleep: %lu, sleepTimeWas : %lu",
              millisOf(now()), millisOf(mLastPeriod), millisOf(mCurrentPeriod),
              static_cast<unsigned long>(millisBetween(mLastPeriod, mCurrentPeriod)));
    // The flag is read again after each sleep and before the limit is tested, so a signal that
    // arrives during the last sleep still saves the process. With a limit of 20000 ms the first
    // pass measures about 2000, later ones about 1000 more each, and the first above 20000 aborts.
    for (int pass = 0; !mSignalReceived.load(std::memory_order_acquire); ++pass) {
        const long elapsed = millisBetween(mLastPeriod, mCurrentPeriod);
        if (routerDead(elapsed, mRouterLimitMs)) {
            trace(kTraceError,
                  "ZQProcMon - ERROR  !!!!!!!! SDL Router Services Dead: timeBeforeSleep: %lu, "
                  "currentMontiorTime: %lu, deltaTime: %lu, LoopCount= %d",
                  millisOf(mLastPeriod), millisOf(mCurrentPeriod), static_cast<unsigned long>(elapsed), pass);
            reportBlockedDelivery();
            intentionalAbort("the router delivers no more");
        }
        std::this_thread::sleep_for(kFastSleep);
        mCurrentPeriod = now();
    }
    trace(kTraceDetailed, "ZQProcMon - ----Exited Router Verification");
}

void ZQProcMon::verifySdlTimerServices()
{
    if (mDebugMode) return;
    while (!mTimerReceived.load(std::memory_order_acquire)) {
        // Counted from the same moment as the router check, so time spent waiting there uses up
        // part of these 16000 ms.
        const long elapsed = millisBetween(mLastPeriod, mCurrentPeriod);
        if (timerServiceDead(elapsed)) {
            trace(kTraceError,
                  "CTIProcMon - ERROR  !!!!!!!! SDL Timer Services Dead: timeBeforeSleep: %lu, "
                  "currentMontiorTime: %lu, deltaTime: %lu",
                  millisOf(mLastPeriod), millisOf(mCurrentPeriod), static_cast<unsigned long>(elapsed));
            intentionalAbort("the timer service fires no more");
        }
        std::this_thread::sleep_for(kFastSleep);
        mCurrentPeriod = now();
    }
}

void ZQProcMon::watchdogLoop()
{
    // A router limit of 20000 ms gives 20000 * 3 / 1000 = 60 seconds, while the monitoring
    // thread's own router check would give up soon after 20.
    const std::chrono::seconds period(periodSeconds(static_cast<unsigned>(mRouterLimitMs)));
    // The loop has no exit, so it bounds a stop as well: once the cycles end, the process has
    // between one and two periods to finish before it is aborted.
    for (;;) {
        const uint32_t seen = mPollValue.load(std::memory_order_acquire);
        std::this_thread::sleep_for(period);
        if (mPollValue.load(std::memory_order_acquire) != seen) continue;
        trace(kTraceError, "CTIProcMon - Plexor IntentionalAbort");
        intentionalAbort("the monitoring thread goes on no more");
    }
}

void ZQProcMon::reportBlockedDelivery()
{
    SdlLastDelivery& last = sdlRuntime().lastDelivery();
    const bool remote = last.tcp.load(std::memory_order_acquire);
    const bool local = last.local.load(std::memory_order_acquire);
    // With neither flag set no delivery is under way, so there is none to name.
    if (!remote && !local) return;
    const uint32_t signalId = last.signalId.load(std::memory_order_acquire);
    const auto [number, instance] = last.destinationNow();
    const char* signalName = SdlSignalType::getSignalName(signalId);
    const char* processName = SdlProcessControl::getProcessName(number);
    // Names come from the type tables, never from the signal or process in
    // delivery: the router may have let go of them meanwhile.
    const char* form = remote ? "Remote send blocked: SignalName: %s, DestPID: %s[%d:%d:%d]"
                              : "Local send blocked: SignalName: %s, DestPID: %s[%d:%d:%d]";
    // A name missing from the tables becomes empty text, because a null pointer for %s is
    // undefined. A remote send is printed with node 0, a local one with this node's id.
    trace(kTraceError, form, signalName ? signalName : "", processName ? processName : "",
          static_cast<int>(remote ? 0 : sdlRuntime().nodeId()), static_cast<int>(number),
          static_cast<int>(instance));
}

namespace {
// Takes one signal out of the set the calling thread blocks.
int unblockSignalIfBlocked(sigset_t* set, int signal)
{
    trace(kTraceError, "CTI ProcMon - UnblockSignalIfBlocked Signal=%d", signal);
    // sigismember() gives 0 for a signal outside the set and -1 on an error; both count as not
    // blocked.
    if (sigismember(set, signal) != 1) {
        trace(kTraceError, "CTI ProcMon - UnblockSignalIfBlocked - Signal %d is not blocked", signal);
        return 1;
    }
    // Changes only the caller's copy of the mask; it takes effect when initSignals() sets that
    // copy.
    if (sigdelset(set, signal) != 0) {
        trace(kTraceError, "CTI ProcMon - UnblockSignalIfBlocked - sigdelset Failed");
        return -1;
    }
    trace(kTraceError, "CTI ProcMon - UnblockSignalIfBlocked - Blocked Signal %d is now unblocked", signal);
    return 0;
}
}  // namespace

void ZQProcMon::initSignals()
{
    trace(kTraceError, "CTI ProcMon - InitSignals");
    // The default action of both signals ends the process. With SIGPIPE ignored, a write to a
    // closed connection fails with EPIPE instead.
    signal(SIGIO, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    sigset_t mask;
    // A null new set only reads the mask. The mask belongs to the calling thread: the worker
    // started below inherits the changed one, the two loops started earlier do not.
    if (pthread_sigmask(SIG_SETMASK, nullptr, &mask) != 0) {
        trace(kTraceError, "CTI ProcMon - InitSignals - Getting mask FAILED");
        return;
    }
    for (int s : {SIGINT, SIGQUIT, SIGTERM}) unblockSignalIfBlocked(&mask, s);
    if (pthread_sigmask(SIG_SETMASK, &mask, nullptr) != 0) {
        trace(kTraceError, "CTI ProcMon - InitSignals - Setting mask FAILED");
        return;
    }
    // The handler only hands the signal on: the stop takes locks and traces.
    int fds[2];
    // The worker starts only once the pipe exists, and it takes its end by value because fds is
    // gone when this function returns.
    if (pipe2(fds, O_CLOEXEC) != 0 || !startThread([this, in = fds[0]] { signalWorker(in); })) {
        trace(kTraceError, "CTI ProcMon - InitSignals - Register handler for SIGTERM FAILED");
        return;
    }
    gSignalPipe.store(fds[1], std::memory_order_relaxed);
    // The zeroed flags leave SA_RESTART off, so a signal can make a blocking call fail with EINTR;
    // signalWorker() reads again after that.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGTERM, &action, nullptr) != 0) {
        trace(kTraceError, "CTI ProcMon - InitSignals - Register handler for SIGTERM FAILED");
        return;
    }
    // SIGUSR2 asks for the allocator's figures in the heap report file.
    if (sigaction(SIGUSR2, &action, nullptr) != 0)
        trace(kTraceError, "CTI ProcMon - InitSignals - Register handler for SIGUSR2 FAILED");
    trace(kTraceError, "CTI ProcMon - InitSignals - complete");
}

void ZQProcMon::signalWorker(int in)
{
    for (;;) {
        unsigned char number = 0;
        // Signals are worked off one at a time in the order written, so a heap report and a stop
        // never overlap on this thread.
        const ssize_t got = read(in, &number, 1);
        if (got == 1 && number == SIGUSR2) {
            if (!server::writeHeapReport())
                trace(kTraceError, "CTI ProcMon - heap report not written to %s", server::heapReportPath().c_str());
        } else if (got == 1) {
            // Any number but SIGUSR2 means a stop, so a further signal given to onSignal needs its
            // own branch above.
            stopOnSignal(number);
        }
        else if (got == 0 || errno != EINTR) return;
    }
}

void ZQProcMon::stopOnSignal(int signal)
{
    // Sent first, because the steps below may have to wait.
    server::notice::stopping();
    sdlstop::begin(signal == SIGTERM ? "SIGTERM taken" : "signal taken");
    trace(kTraceError, "CTI ProcMon SignalHandler - Sig=%d", signal);
    char reason[64];
    if (signal == SIGTERM) {
        trace(kTraceError, "CTI ProcMon SignalHandler - SIGTERM received shutting down");
        std::snprintf(reason, sizeof reason, "Application Termination signal received.");
        {
            // Waits for a cycle at work, including the sleeps in its checks. From then on both
            // halves of monitorCycle() see mStopping and return before they touch the runtime.
            std::lock_guard<std::mutex> g(mCycleMutex);
            mStopping = true;
        }
        sdlstop::step("monitoring cycle left");
        // Comes before runState().stop(), so this function does not wake the thread in
        // waitForExit() until the call has returned.
        SdlService::stopService(reason);
    } else {
        trace(kTraceError, "CTI ProcMon SignalHandler - Signal %d received shutting down", signal);
        std::snprintf(reason, sizeof reason, "Signal %d received.", signal);
    }
    // Not only from Active: a stop caught before the monitoring thread made
    // the state Active would otherwise leave it Active for good, and the
    // process would wait for its end until the watchdog aborted it.
    runState().stop(reason);
    sdlstop::step("run state shutting down");
}
