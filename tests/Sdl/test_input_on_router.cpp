#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Sdl/runtime/SdlHeldWakes.h"
#include "Sdl/runtime/SdlRouterInput.h"
#include "tests/Sdl/TestProcesses.h"

namespace {
// Records each take: its thread, bits, whether the run's wakes were held
// around it; each take queues one signal to a recorder from within it.
struct RecordedInput : SdlRouterInput {
    void attached() override
    {
        attachedOn = SdlOS::threadId();
        attachedBeforeTake = takes.load() == 0;
    }
    void take(uint64_t b) override
    {
        thread = SdlOS::threadId();
        heldInRun = SdlHeldWakes::holding();
        bits = b;
        inTake = true;
        while (holdTake.load()) std::this_thread::yield();
        if (to) {
            TSigA* a = new TSigA();
            a->value = 100 + static_cast<int>(takes.load());
            a->mDestinationPid = *to;
            a->mSenderPid = *to;
            a->mPriority = kNormalPriority;
            router->enqueueSignal(a);
        }
        inTake = false;
        ++takes;
    }

    SdlRouter* router = nullptr;
    const SdlProcessId* to = nullptr;
    std::atomic<long> attachedOn{0};
    std::atomic<bool> attachedBeforeTake{false};
    std::atomic<long> thread{0};
    std::atomic<bool> heldInRun{false};
    std::atomic<uint64_t> bits{0};
    std::atomic<int> takes{0};
    std::atomic<bool> holdTake{false};
    std::atomic<bool> inTake{false};
};

SdlRouter* gRouter = nullptr;
void noteFromHandler(int) { gRouter->noteInputReady(0x40); }
}  // namespace

// Input attached to the router is told so on the router's thread, once that
// runs, before its first take (a delivery on another thread takes none), and
// then taken there as the or of the notes made since the
// last look: from another thread while the router waits, from a signal
// handler on the router's thread (which ends the wait), and while it is busy
// with a handling, after which all of it is taken in one look within the
// same run; the signals a take queues are handled in that run. Once
// detached, notes are dropped; a detach waits for a take under way.
TEST(SdlRouterInput, TakenOnTheRoutersThreadWaitingOrBusyUntilDetached)
{
    RecorderRun run;
    SdlRouter& router = run.rt.router;
    RecordedInput input;
    input.router = &router;
    input.to = &run.pid;
    std::atomic<size_t> handled{0};
    std::atomic<bool> block{false};
    std::atomic<bool> inHandling{false};
    // Counted after the handling, which holds the thread while block is set.
    run.p->handlingA = [&](TSigA&) {
        inHandling = true;
        while (block.load()) std::this_thread::yield();
        ++handled;
    };
    // Attached before the router's thread runs: a delivery on another thread takes nothing.
    ASSERT_TRUE(router.attachInput(&input));
    RecordedInput other;
    EXPECT_FALSE(router.attachInput(&other)) << "one input at a time";
    run.p->output(valued<TSigA>(1), run.pid);
    ASSERT_TRUE(router.deliverOne());
    EXPECT_EQ(input.takes.load(), 0);
    EXPECT_EQ(input.attachedOn.load(), 0);
    ASSERT_TRUE(router.startScheduler());
    ASSERT_TRUE(eventually([&] { return input.takes == 1; }));
    EXPECT_TRUE(input.attachedBeforeTake.load());
    const long routerThread = input.attachedOn;
    ASSERT_NE(routerThread, 0);
    EXPECT_NE(routerThread, SdlOS::threadId());
    EXPECT_EQ(input.thread.load(), routerThread);
    EXPECT_TRUE(input.heldInRun.load());
    ASSERT_TRUE(eventually([&] { return handled == 2; }));

    router.noteInputReady(0x5);
    ASSERT_TRUE(eventually([&] { return input.takes == 2; }));
    EXPECT_EQ(input.bits.load(), 0x5u);
    EXPECT_EQ(input.thread.load(), routerThread);

    gRouter = &router;
    const int sig = SIGRTMAX - 2;
    struct sigaction sa {}, before {};
    sa.sa_handler = noteFromHandler;
    sa.sa_flags = SA_RESTART;
    ASSERT_EQ(sigaction(sig, &sa, &before), 0);
    ASSERT_EQ(syscall(SYS_tgkill, getpid(), static_cast<pid_t>(routerThread), sig), 0);
    ASSERT_TRUE(eventually([&] { return input.takes == 3; }));
    EXPECT_EQ(input.bits.load(), 0x40u);
    sigaction(sig, &before, nullptr);

    // Busy with a handling: the notes made meanwhile are one take, in the run.
    ASSERT_TRUE(eventually([&] { return handled == 4; }));
    inHandling = false;
    block = true;
    run.p->output(valued<TSigA>(7), run.pid);
    ASSERT_TRUE(eventually([&] { return inHandling.load(); }));
    router.noteInputReady(0x1);
    router.noteInputReady(0x2);
    block = false;
    ASSERT_TRUE(eventually([&] { return input.takes == 4 && handled == 6; }));
    EXPECT_EQ(input.bits.load(), 0x3u);
    EXPECT_TRUE(input.heldInRun.load());

    // A detach waits for the take under way, and no take follows it.
    input.holdTake = true;
    router.noteInputReady(0x8);
    ASSERT_TRUE(eventually([&] { return input.inTake.load(); }));
    std::atomic<bool> detached{false};
    std::thread detacher([&] {
        router.detachInput(&input);
        detached = true;
    });
    const bool detachedEarly = eventually([&] { return detached.load(); }, 200);
    input.holdTake = false;
    detacher.join();
    EXPECT_FALSE(detachedEarly);
    EXPECT_EQ(input.takes.load(), 5);
    router.noteInputReady(0x1);
    run.p->output(valued<TSigA>(8), run.pid);
    ASSERT_TRUE(eventually([&] { return handled == 8; }));
    EXPECT_EQ(input.takes.load(), 5);
    router.stop();
    const std::vector<std::string> expect = {"Start", "readyA:1", "readyA:100", "readyA:101", "readyA:102", "readyA:7",
                                             "readyA:103", "readyA:104", "readyA:8"};
    EXPECT_EQ(run.p->seen, expect);
}

namespace {
std::atomic<int> gNoticeHandlerRuns{0};
void countNoticeHandler(int) { ++gNoticeHandlerRuns; }
uint64_t bitsOfValue(const siginfo_t& notice) { return static_cast<uint64_t>(notice.si_value.sival_int); }

// An input whose notices the router's sleeps take themselves.
struct NoticedInput : RecordedInput {
    static int notice() { return SIGRTMAX - 4; }
    int noticeSignal() const override { return notice(); }
    NoticeBits noticeBits() const override { return &bitsOfValue; }
    void take(uint64_t b) override
    {
        all.fetch_or(b);
        RecordedInput::take(b);
    }
    std::atomic<uint64_t> all{0};
};

// The notice's handler counts its runs while this lives; the one before is
// put back after.
struct CountedNotices {
    CountedNotices()
    {
        struct sigaction sa {};
        sa.sa_handler = countNoticeHandler;
        sa.sa_flags = SA_RESTART;
        set = sigaction(NoticedInput::notice(), &sa, &before) == 0;
        gNoticeHandlerRuns = 0;
    }
    ~CountedNotices() { sigaction(NoticedInput::notice(), &before, nullptr); }
    struct sigaction before {};
    bool set = false;
};

bool queueNotice(long thread, int bits)
{
    siginfo_t info{};
    info.si_signo = NoticedInput::notice();
    info.si_code = SI_QUEUE;
    info.si_pid = getpid();
    info.si_uid = getuid();
    info.si_value.sival_int = bits;
    return syscall(SYS_rt_tgsigqueueinfo, getpid(), static_cast<pid_t>(thread), NoticedInput::notice(), &info) == 0;
}
}  // namespace

// Where the input says what its notices name, the router's thread sleeps by
// taking them (and its wake-ups) itself: no handler of the notice ever runs,
// each notice is taken with its bits, and a signal sent from another thread
// while it sleeps, or as it goes to sleep, wakes it every time, also mixed
// with notices from a third thread.
TEST(SdlRouterInput, ASleepThatTakesTheNoticesMissesNoWakeAndRunsNoHandler)
{
    RecorderRun run;
    SdlRouter& router = run.rt.router;
    NoticedInput input;
    std::atomic<int> handled{0};
    run.p->handlingA = [&](TSigA&) { ++handled; };
    CountedNotices counted;
    ASSERT_TRUE(counted.set);
    ASSERT_TRUE(router.attachInput(&input));
    ASSERT_TRUE(router.startScheduler());
    ASSERT_TRUE(eventually([&] { return input.takes == 1; }));
    const long routerThread = input.attachedOn;
    ASSERT_NE(routerThread, 0);

    // One at a time, so that the router goes to sleep before each.
    constexpr int kOneByOne = 300;
    for (int i = 0; i < kOneByOne; ++i) {
        run.p->output(valued<TSigA>(i), run.pid);
        ASSERT_TRUE(eventually([&] { return handled == i + 1; })) << "wake " << i << " lost";
    }
    const int bitsSent[] = {0x1, 0x2, 0x40, 0x7};
    int takes = input.takes;
    for (int bits : bitsSent) {
        ASSERT_TRUE(queueNotice(routerThread, bits));
        ASSERT_TRUE(eventually([&] { return input.takes == takes + 1; })) << "notice " << bits << " not taken";
        takes = input.takes;
        EXPECT_EQ(input.bits.load(), static_cast<uint64_t>(bits));
        EXPECT_EQ(input.thread.load(), routerThread);
    }

    // Signals and notices from two threads at once: every signal is handled,
    // every notice's bit is taken.
    constexpr int kMixed = 2000;
    constexpr uint64_t kEveryBit = (uint64_t{1} << 30) - 1;
    input.all = 0;
    std::thread notifier([&] {
        for (int i = 0; i < 60; ++i) {
            queueNotice(routerThread, 1 << (i % 30));
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < kMixed; ++i) {
        run.p->output(valued<TSigA>(i), run.pid);
        if (i % 8 == 0) std::this_thread::yield();
    }
    notifier.join();
    EXPECT_TRUE(eventually([&] { return handled == kOneByOne + kMixed; })) << handled.load();
    EXPECT_TRUE(eventually([&] { return input.all.load() == kEveryBit; })) << std::hex << input.all.load();
    router.stop();
    EXPECT_EQ(gNoticeHandlerRuns.load(), 0);
}

// A router stopped and started again runs a new thread: the input is told
// again there before its next take, and that thread, too, takes the
// notices in its sleep, with no handler let in.
TEST(SdlRouterInput, ARouterStartedAgainTellsItsInputAndTakesTheNoticesOnItsNewThread)
{
    RecorderRun run;
    SdlRouter& router = run.rt.router;
    NoticedInput input;
    CountedNotices counted;
    ASSERT_TRUE(counted.set);
    ASSERT_TRUE(router.attachInput(&input));
    long threads[2] = {};
    for (long& thread : threads) {
        const int takes = input.takes;
        input.attachedOn = 0;
        ASSERT_TRUE(router.startScheduler());
        ASSERT_TRUE(eventually([&] { return input.attachedOn.load() != 0 && input.takes == takes + 1; }))
            << "the input was not told on the thread started";
        thread = input.attachedOn;
        ASSERT_TRUE(queueNotice(thread, 0x10));
        ASSERT_TRUE(eventually([&] { return input.takes == takes + 2; })) << "the notice was not taken";
        EXPECT_EQ(input.bits.load(), 0x10u);
        EXPECT_EQ(input.thread.load(), thread);
        router.stop();
    }
    EXPECT_NE(threads[0], threads[1]);
    EXPECT_EQ(gNoticeHandlerRuns.load(), 0);
}
