// A ring queue's reader on its own thread and a writer on another: every
// signal written reaches the reader, in its order, whether the reader was
// looking, spinning or asleep when it came; a wake-up alone ends a sleep
// with nothing. A lost wake-up leaves the reader asleep with signals queued,
// which the deadline turns into a failure instead of a hang.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "Sdl/runtime/SdlHeldWakes.h"
#include "Sdl/runtime/SdlMsgQueue.h"
#include "support/Eventually.h"
#include "tests/Sdl/TestProcesses.h"

namespace {
// The reader's thread: takes signals until it has `expected`, or the queue
// is woken for the end; keeps each priority's values as they came.
struct QueueReader {
    QueueReader(SdlMsgQueueCirc& queue, int expected) : q(queue), want(expected)
    {
        thread = std::thread([this] {
            while (!done.load() && taken.load() < want) {
                SdlQueueSizes sizes;
                SdlSignal* s = q.getSignalFromAQueue(sizes);
                if (!s) {
                    ++emptyReturns;
                    continue;
                }
                seen[static_cast<size_t>(sizes.priority)].push_back(static_cast<TSigA*>(s)->value);
                delete s;
                ++taken;
            }
            exited = true;
        });
    }
    // Ends the reader whatever it waits for, then joins it.
    void finish()
    {
        done = true;
        while (thread.joinable()) {
            q.wakeup();
            if (eventually([&] { return finished(); }, 50)) thread.join();
        }
    }
    bool finished() const { return taken.load() >= want || exited.load(); }
    ~QueueReader() { finish(); }

    SdlMsgQueueCirc& q;
    const int want;
    std::atomic<int> taken{0};
    std::atomic<int> emptyReturns{0};
    std::atomic<bool> done{false};
    std::atomic<bool> exited{false};
    std::vector<int> seen[kNumPriorities];
    std::thread thread;
};

bool inOrder(const std::vector<int>& values)
{
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] <= values[i - 1]) return false;
    return true;
}
}  // namespace

TEST(QueueWakes, EverySignalWrittenReachesASleepingOrLookingReaderInItsOrder)
{
    const struct {
        const char* name;
        int bursts;
        int perBurst;
        bool waitForSleep;   // each burst only once the reader has gone to sleep
        bool twoPriorities;
    } cases[] = {
        {"one at a time, each to a sleeping reader", 200, 1, true, false},
        {"bursts of 64 to a sleeping reader", 50, 64, true, false},
        {"bursts of 3 at two priorities to a sleeping reader", 100, 3, true, true},
        {"a steady stream racing the reader's looks", 1, 50000, false, false},
        {"short bursts racing the reader's spin and sleep", 2000, 5, false, true},
    };
    for (const auto& c : cases) {
        SdlMsgQueueCirc q;
        const int total = c.bursts * c.perBurst;
        QueueReader reader(q, total);
        TSigA a;
        int next = 0;
        bool slept = true;
        uint64_t sleepsAtLastBurst = 0;
        for (int burst = 0; burst < c.bursts && slept; ++burst) {
            if (c.waitForSleep) {
                // Everything so far taken, and the reader asleep again after it.
                slept = eventually([&] { return reader.taken.load() == next && q.sleeps() > sleepsAtLastBurst; });
                if (!slept) break;
                sleepsAtLastBurst = q.sleeps();
            }
            for (int i = 0; i < c.perBurst; ++i) {
                a.value = next++;
                const int32_t priority = c.twoPriorities && i % 2 ? kHighPriority : kNormalPriority;
                ASSERT_TRUE(q.enqueueSignal(a.createCopy(), priority)) << c.name;
            }
        }
        EXPECT_TRUE(slept) << c.name << ": the reader never went to sleep after taking " << next;
        EXPECT_TRUE(eventually([&] { return reader.taken.load() == total; }))
            << c.name << ": " << reader.taken.load() << " of " << total << " taken (a lost wake-up)";
        reader.finish();
        EXPECT_EQ(reader.emptyReturns.load(), 0) << c.name << ": the reader woke with nothing";
        size_t got = 0;
        for (const auto& values : reader.seen) {
            EXPECT_TRUE(inOrder(values)) << c.name;
            got += values.size();
        }
        EXPECT_EQ(got, static_cast<size_t>(total)) << c.name;
        if (c.waitForSleep) {
            EXPECT_GE(q.sleeps(), static_cast<uint64_t>(c.bursts)) << c.name;
        }
    }
}

TEST(QueueWakes, AWakeUpEndsTheSleepWithNothingAndTheNextSignalStillComes)
{
    SdlMsgQueueCirc q;
    QueueReader reader(q, 1 << 30);
    uint64_t asleepAt = 0;
    for (int round = 1; round <= 20; ++round) {
        ASSERT_TRUE(eventually([&] { return q.sleeps() > asleepAt; })) << round;
        asleepAt = q.sleeps();
        q.wakeup();
        ASSERT_TRUE(eventually([&] { return reader.emptyReturns.load() == round; })) << round;
        ASSERT_TRUE(eventually([&] { return q.sleeps() > asleepAt; })) << round;
        asleepAt = q.sleeps();
        TSigA a;
        a.value = round;
        ASSERT_TRUE(q.enqueueSignal(a.createCopy(), kLowPriority));
        ASSERT_TRUE(eventually([&] { return reader.taken.load() == round; })) << round << ": a lost wake-up";
    }
    reader.finish();
    EXPECT_TRUE(inOrder(reader.seen[kLowPriority]));
}

// A queue whose reader lets wakes wait: signals written to it asleep during
// one thread's delivery wake it once, when that delivery ends; written
// outside a delivery, from another thread, or to a queue that does not let
// wakes wait, they wake it at once.
TEST(QueueWakes, AReaderThatLetsWakesWaitIsWokenWhenTheWritersDeliveryEnds)
{
    enum class From { Delivery, NoDelivery, OtherThread };
    const struct {
        const char* name;
        bool letWait;
        From from;
        bool heldToTheEnd;   // none taken before the delivery ends
    } cases[] = {
        {"letting wait, written in a delivery", true, From::Delivery, true},
        {"letting wait, written outside any delivery", true, From::NoDelivery, false},
        {"letting wait, written from another thread during a delivery", true, From::OtherThread, false},
        {"not letting wait, written in a delivery", false, From::Delivery, false},
    };
    constexpr int kSignals = 40;
    for (const auto& c : cases) {
        SdlMsgQueueCirc q;
        if (c.letWait) q.letWakesWaitForDeliveries();
        QueueReader reader(q, kSignals);
        ASSERT_TRUE(eventually([&] { return q.sleeps() > 0; })) << c.name;
        std::optional<SdlHeldWakes::Delivery> delivery;
        if (c.from != From::NoDelivery) delivery.emplace();
        auto writeAll = [&] {
            TSigA a;
            for (int i = 0; i < kSignals; ++i) {
                a.value = i;
                EXPECT_TRUE(q.enqueueSignal(a.createCopy(), kNormalPriority)) << c.name;
            }
        };
        if (c.from == From::OtherThread)
            std::thread(writeAll).join();
        else
            writeAll();
        if (c.heldToTheEnd) {
            // The reader sleeps on a word no writer has moved.
            EXPECT_EQ(reader.taken.load(), 0) << c.name;
        } else {
            EXPECT_TRUE(eventually([&] { return reader.taken.load() == kSignals; }))
                << c.name << ": " << reader.taken.load() << " taken while the delivery lives";
        }
        delivery.reset();
        EXPECT_TRUE(eventually([&] { return reader.taken.load() == kSignals; }))
            << c.name << ": " << reader.taken.load() << " taken after the delivery (a lost wake-up)";
        reader.finish();
        EXPECT_TRUE(inOrder(reader.seen[kNormalPriority])) << c.name;
    }
}

TEST(QueueWakes, AQueueGoneBeforeTheDeliveryEndsIsNotWokenByIt)
{
    auto q = std::make_unique<SdlMsgQueueCirc>();
    q->letWakesWaitForDeliveries();
    {
        // A reader that went to sleep and left: the next writer owes it a wake.
        QueueReader reader(*q, 1);
        ASSERT_TRUE(eventually([&] { return q->sleeps() > 0; }));
        reader.finish();
    }
    SdlMsgQueueCirc other;
    other.letWakesWaitForDeliveries();
    QueueReader stays(other, 1);
    ASSERT_TRUE(eventually([&] { return other.sleeps() > 0; }));
    {
        SdlHeldWakes::Delivery delivery;
        TSigA a;
        ASSERT_TRUE(q->enqueueSignal(a.createCopy(), kNormalPriority));
        ASSERT_TRUE(other.enqueueSignal(a.createCopy(), kNormalPriority));
        // Its held wake goes with it; the sanitizer sees any use after this.
        q.reset();
    }
    EXPECT_TRUE(eventually([&] { return stays.taken.load() == 1; })) << "the other queue's wake was lost";
}
