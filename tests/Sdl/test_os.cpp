#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>

#include "Sdl/runtime/SdlOS.h"
#include "support/Eventually.h"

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
