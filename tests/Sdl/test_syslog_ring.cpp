// The lock-free ring that carries the system log's lines to the writer and
// back, and the log's numbering and order when producers outnumber its lines.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "Sdl/runtime/SdlLogQueue.h"
#include "tests/Sdl/SyslogTestSupport.h"

namespace {
// An entry is a non-null word: producer in the high half, its own count below.
void* entryOf(uintptr_t producer, uintptr_t index) { return reinterpret_cast<void*>((producer << 32) | (index + 1)); }
uintptr_t producerOf(void* e) { return reinterpret_cast<uintptr_t>(e) >> 32; }
uintptr_t indexOf(void* e) { return (reinterpret_cast<uintptr_t>(e) & 0xFFFFFFFFu) - 1; }
}  // namespace

TEST(SyslogRing, FillsToItsCapacityAndEmptiesInOrder)
{
    struct Case {
        unsigned asked;
        int capacity;
    } cases[] = {{0, 2}, {2, 2}, {3, 4}, {16, 16}, {1000, 1024}};
    for (const Case& c : cases) {
        SdlLogRing ring(c.asked);
        ASSERT_EQ(ring.capacity(), c.capacity) << c.asked;
        EXPECT_TRUE(ring.empty());
        EXPECT_EQ(ring.take(), nullptr);
        for (int lap = 0; lap < 3; ++lap) {   // the positions wrap around the cells
            for (int i = 0; i < c.capacity; ++i) ASSERT_TRUE(ring.put(entryOf(0, i))) << c.asked << " " << i;
            EXPECT_FALSE(ring.put(entryOf(0, 99)));
            EXPECT_EQ(ring.size(), c.capacity);
            void* some[3];
            ASSERT_EQ(ring.takeMany(some, 3), c.capacity < 3 ? c.capacity : 3);
            for (int i = 0; i < 3 && i < c.capacity; ++i) EXPECT_EQ(indexOf(some[i]), static_cast<uintptr_t>(i));
            for (int i = 3; i < c.capacity; ++i) ASSERT_EQ(indexOf(ring.take()), static_cast<uintptr_t>(i));
            EXPECT_EQ(ring.take(), nullptr);
            EXPECT_TRUE(ring.empty());
        }
    }
}

// Many givers and many takers through a ring far smaller than the traffic:
// nothing lost or doubled, and each giver's entries taken in its own order.
TEST(SyslogRing, ManyThreadsLoseNothingAndKeepEachGiversOrder)
{
    constexpr int kGivers = 4, kTakers = 4, kEach = 20000;
    SdlLogRing ring(8);
    std::vector<std::vector<uintptr_t>> seen(kTakers * kGivers);
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int g = 0; g < kGivers; ++g)
        threads.emplace_back([&ring, g] {
            for (int i = 0; i < kEach; ++i)
                while (!ring.put(entryOf(g, i))) std::this_thread::yield();
        });
    for (int t = 0; t < kTakers; ++t)
        threads.emplace_back([&, t] {
            while (taken.load() < kGivers * kEach) {
                if (void* e = ring.take()) {
                    seen[t * kGivers + producerOf(e)].push_back(indexOf(e));
                    ++taken;
                } else {
                    std::this_thread::yield();
                }
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_TRUE(ring.empty());
    for (int g = 0; g < kGivers; ++g) {
        std::vector<int> count(kEach, 0);
        for (int t = 0; t < kTakers; ++t) {
            const std::vector<uintptr_t>& mine = seen[t * kGivers + g];
            // One taker sees a giver's entries in the order given.
            for (size_t k = 1; k < mine.size(); ++k) ASSERT_LT(mine[k - 1], mine[k]) << g << "/" << t;
            for (uintptr_t i : mine) ++count[i];
        }
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(count[i], 1) << g << " " << i;
    }
}

// A ring with room for every entry there is takes each put, also while a
// taker is still leaving the cell the put comes round to.
TEST(SyslogRing, PutSurelyWaitsOutSlowTakers)
{
    constexpr int kEntries = 4, kTakers = 3, kRounds = 20000;
    SdlLogRing free(kEntries), busy(kEntries);
    for (int i = 0; i < kEntries; ++i) free.putSurely(entryOf(0, i));
    std::atomic<int> moved{0};
    std::vector<std::thread> takers;
    for (int t = 0; t < kTakers; ++t)
        takers.emplace_back([&] {
            while (moved.load() < kRounds) {
                if (void* e = free.take()) {
                    busy.putSurely(e);
                    ++moved;
                } else {
                    std::this_thread::yield();
                }
            }
        });
    int back = 0;
    while (back < kRounds) {
        if (void* e = busy.take()) {
            free.putSurely(e);
            ++back;
        } else {
            std::this_thread::yield();
        }
    }
    for (std::thread& t : takers) t.join();
    while (void* e = busy.take()) free.putSurely(e);
    std::vector<int> count(kEntries, 0);
    while (void* e = free.take()) ++count[indexOf(e)];
    for (int i = 0; i < kEntries; ++i) EXPECT_EQ(count[i], 1) << i;
}

// Eight producers over two or three lines: each waits for the writer to
// give a line back, every line reaches the file once, numbered in file
// order, and each producer's lines keep its order.
TEST(SyslogRing, ProducersBeyondTheLinesWaitAndKeepNumberOrder)
{
    constexpr int kThreads = 8, kLines = 400;
    for (unsigned buffers : {2u, 3u}) {
        TraceRoot root;
        sdlRuntime().trace().maxNumberBytes = 10 * 1000 * 1000;
        DrivenClock clock;
        SdlSystemLog log(buffers, 200, &clock);
        log.init();
        std::vector<std::thread> producers;
        for (int t = 0; t < kThreads; ++t)
            producers.emplace_back([&log, t] {
                for (int i = 0; i < kLines; ++i)
                    appLine(log, ("p" + std::to_string(t) + " " + std::to_string(i)).c_str());
            });
        for (std::thread& p : producers) p.join();
        finish(log);
        const auto lines = readLines(root.file(1));
        ASSERT_EQ(lines.size(), kThreads * kLines + 3u) << buffers;
        std::vector<int> next(kThreads, 0);
        for (size_t k = 0; k < lines.size(); ++k) {
            ASSERT_EQ(std::stoul(lines[k].substr(0, 8)), k + 1) << lines[k];
            int t = -1, i = -1;
            if (std::sscanf(lines[k].c_str() + 38, "p%d %d", &t, &i) != 2) continue;
            ASSERT_TRUE(t >= 0 && t < kThreads) << lines[k];
            ASSERT_EQ(i, next[t]++) << lines[k];
        }
        for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines) << buffers;
    }
}
