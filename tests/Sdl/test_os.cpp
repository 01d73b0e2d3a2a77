#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "Sdl/runtime/SdlOS.h"
#include "support/Eventually.h"
#include "tests/Sdl/ThreadTurns.h"

TEST(SdlOS, PriorityRequestIsClampedIntoThePolicyRange)
{
    int fifoMin = sched_get_priority_min(SCHED_FIFO);
    int fifoMax = sched_get_priority_max(SCHED_FIFO);
    struct Case { int priority, policy, expected; } cases[] = {
        {0, 1, 0},            // priority 0 ignores the policy
        {1000, 1, fifoMax},   // above the maximum
        {-5, 1, fifoMin},     // below the minimum
        {10, 3, 0},           // unknown policy: default scheduling
        {10, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlOS::effectivePriority(c.priority, c.policy), c.expected) << c.priority << "/" << c.policy;
}

TEST(SdlOS, CreateRunsADetachedThread)
{
    static std::atomic<int> ran{0};
    ASSERT_EQ(SdlOS::create([](void*) -> void* { ran += 1; return nullptr; }, nullptr), 0);
    // unknown policy with a priority still gives a normal thread
    ASSERT_EQ(SdlOS::create([](void*) -> void* { ran += 2; return nullptr; }, nullptr, 10, 3), 0);
    EXPECT_TRUE(eventually([] { return ran == 3; }));
    EXPECT_EQ(ran.load(), 3);
}

TEST(SdlOS, RecursiveLocksReenter)
{
    CSimpleMutex m;
    {
        CScopedMutex outer(m);
        CScopedMutex inner(m);
    }
    SdlRecursiveMutex r;
    SdlRecursiveMutexGuard g1(r);
    SdlRecursiveMutexGuard g2(r);
    SUCCEED();
}

// Threads that add under the lock lose no addition; a holder that takes the
// recursive lock again goes on, and another thread waits until it let go
// as often as it took it.
TEST(SdlOS, SpinLocksExcludeAndTheRecursiveOneReenters)
{
    constexpr int kThreads = 4, kAdds = 20000;
    SdlSpinLock plain;
    SdlRecursiveSpinLock recursive;
    long plainSum = 0, recursiveSum = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kAdds; ++i) {
                {
                    SdlSpinLockGuard g(plain);
                    ++plainSum;
                }
                SdlRecursiveSpinLockGuard outer(recursive);
                SdlRecursiveSpinLockGuard inner(recursive);
                ++recursiveSum;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(plainSum, kThreads * kAdds);
    EXPECT_EQ(recursiveSum, kThreads * kAdds);

    std::atomic<bool> taken{false};
    recursive.lock();
    recursive.lock();
    std::thread other([&] {
        SdlRecursiveSpinLockGuard g(recursive);
        taken = true;
    });
    recursive.unlock();
    for (int i = 0; i < 1000 && !taken; ++i) SdlOS::yield();
    EXPECT_FALSE(taken.load());   // still held once
    recursive.unlock();
    other.join();
    EXPECT_TRUE(taken.load());
}

// A thread that asks for short turns gets them and keeps its nice value; a
// real-time thread is left as it was (it already takes its core when woken).
TEST(SdlOS, ShortTurnsKeepTheThreadsNiceAndLeaveARealTimeThreadAsItWas)
{
    SKIP_UNLESS_THE_KERNEL_KEEPS_SHORT_TURNS();
    // Nice values are raised from what the thread inherits: the suite may
    // itself run niced.
    struct Case {
        const char* name;
        int raise;
        bool realTime;
        uint32_t policy;
    } cases[] = {
        {"plain", 0, false, SCHED_OTHER},
        {"niced", 7, false, SCHED_OTHER},
        {"real-time", 0, true, SCHED_FIFO},
    };
    for (const Case& c : cases) {
        turnstest::Turns before, after;
        int asked = -1, nice = 0;
        bool refused = false;
        std::thread([&] {
            const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
            nice = std::min(getpriority(PRIO_PROCESS, static_cast<id_t>(self)) + c.raise, 19);
            if (c.raise) {
                ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(self), nice), 0);
            }
            if (c.realTime) {
                sched_param p{};
                p.sched_priority = 1;
                refused = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) != 0;
                if (refused) return;
            }
            before = turnstest::turnsOf(0);
            asked = SdlOS::askShortTurns();
            after = turnstest::turnsOf(0);
        }).join();
        if (refused) {
            std::printf("%s: real-time scheduling refused here, case left out\n", c.name);
            continue;
        }
        ASSERT_TRUE(before.read && after.read) << c.name;
        EXPECT_EQ(asked, 0) << c.name;
        EXPECT_EQ(after.policy, c.policy) << c.name;
        if (c.realTime) {
            EXPECT_EQ(after.priority, 1u) << c.name;   // the kernel shows no nice value for it
        } else {
            EXPECT_EQ(before.nice, nice) << c.name;
            EXPECT_EQ(after.nice, nice) << c.name;
            EXPECT_NE(before.slice, SdlOS::kShortTurnNs) << c.name;
            EXPECT_EQ(after.slice, SdlOS::kShortTurnNs) << c.name;
        }
    }
}

// The priority an event thread asks for follows the process's real-time
// limit: none without one, the limit below kEventPriority, that above it.
TEST(SdlOS, AnEventThreadAsksTheRealTimePriorityItsLimitGrants)
{
    const struct {
        unsigned long limit;
        int priority;
    } cases[] = {
        {0, 0},
        {1, 1},
        {static_cast<unsigned long>(SdlOS::kEventPriority) - 1, SdlOS::kEventPriority - 1},
        {static_cast<unsigned long>(SdlOS::kEventPriority), SdlOS::kEventPriority},
        {99, SdlOS::kEventPriority},
        {RLIM_INFINITY, SdlOS::kEventPriority},
    };
    for (const auto& c : cases) EXPECT_EQ(SdlOS::eventPriorityFor(c.limit), c.priority) << c.limit;
}

// Without a real-time limit an event thread runs fair with short turns and
// says nothing of a refusal; with one it runs real-time at that priority, or,
// where the system refuses, fair with the refusal's error.
TEST(SdlOS, EventTurnsAreRealTimeOnlyWhereTheLimitGrantsThem)
{
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_RTPRIO, &saved), 0);
    for (unsigned long limit : {0ul, 3ul}) {
        struct rlimit asked = saved;
        asked.rlim_cur = limit;
        if (limit > saved.rlim_max && saved.rlim_max != RLIM_INFINITY) asked.rlim_max = limit;
        if (setrlimit(RLIMIT_RTPRIO, &asked) != 0) {
            std::printf("real-time limit %lu not settable here, case left out\n", limit);
            continue;
        }
        SdlOS::EventTurns turns;
        turnstest::Turns after;
        std::thread([&] {
            turns = SdlOS::askEventTurns();
            after = turnstest::turnsOf(0);
        }).join();
        ASSERT_EQ(setrlimit(RLIMIT_RTPRIO, &saved), 0);
        ASSERT_TRUE(after.read) << limit;
        if (limit == 0) {
            EXPECT_EQ(turns.realTimePriority, 0);
            EXPECT_EQ(turns.refused, 0);
            EXPECT_EQ(after.policy, static_cast<uint32_t>(SCHED_OTHER));
        } else if (turns.realTimePriority > 0) {
            EXPECT_EQ(turns.realTimePriority, 3);
            EXPECT_EQ(after.policy, static_cast<uint32_t>(SCHED_FIFO));
            EXPECT_EQ(after.priority, 3u);
        } else {
            EXPECT_NE(turns.refused, 0);
            EXPECT_EQ(after.policy, static_cast<uint32_t>(SCHED_OTHER));
        }
    }
}

// The setter's barrier against a system that refuses it: a refusal taken
// back once the thread registers again (as in a child of fork) keeps the
// cheap pairs; one that lasts ends, after a bounded number of asks, in the
// full fence on both sides, never in a spin.
namespace refusals {
std::atomic<int> calls{0};
std::atomic<int> refused{0};   // the asks refused before the system accepts
long refuseSome(int) { return calls.fetch_add(1) < refused.load() ? -1 : 0; }
}  // namespace refusals

TEST(SdlOS, ARefusedBarrierIsAskedAgainABoundedTimeThenBothSidesFence)
{
    if (!SdlOS::asymmetricBarriers()) GTEST_SKIP() << "no membarrier here: both sides fence already";
    const struct {
        const char* name;
        int refused;
        int asks;
    } cases[] = {
        {"accepted", 0, 1},
        {"refused until registered again", 1, 3},
        {"the first registration refused too", 2, 4},
    };
    for (const auto& c : cases) {
        refusals::calls = 0;
        refusals::refused = c.refused;
        const SdlOS::BarrierCall real = SdlOS::useBarrierCall(&refusals::refuseSome);
        SdlOS::rareSideBarrier();
        SdlOS::useBarrierCall(real);
        EXPECT_EQ(refusals::calls.load(), c.asks) << c.name;
        EXPECT_TRUE(SdlOS::asymmetricBarriers()) << c.name;
    }
    // In a child, so this process keeps its cheap pairs.
    EXPECT_EXIT(
        {
            refusals::calls = 0;
            refusals::refused = 1 << 30;
            SdlOS::useBarrierCall(&refusals::refuseSome);
            SdlOS::rareSideBarrier();
            const int asked = refusals::calls.load();
            // Fallen back, the next one asks nothing.
            SdlOS::rareSideBarrier();
            SdlOS::frequentSideBarrier();
            // _exit: the child holds what the program's earlier tests left
            // running (a runtime's threads and signals), which the leak check
            // at exit would report as this case's failure.
            _exit(!SdlOS::asymmetricBarriers() && asked == SdlOS::kBarrierTries &&
                              refusals::calls.load() == asked
                          ? 0
                          : 1);
        },
        testing::ExitedWithCode(0), "refuses membarrier");
}
