// The lock-free ring that carries the system log's lines to the writer and
// back, and the log's numbering and order when producers outnumber its lines.

#include <gtest/gtest.h>

#include <algorithm>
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

// What takers saw, per taker and giver: each giver's entries once, and in
// the order given as one taker saw them.
void expectEachGiversEntriesOnceInOrder(const std::vector<std::vector<uintptr_t>>& seen, int givers, int takers,
                                        int each)
{
    for (int g = 0; g < givers; ++g) {
        std::vector<int> count(each, 0);
        for (int t = 0; t < takers; ++t) {
            const std::vector<uintptr_t>& mine = seen[t * givers + g];
            for (size_t k = 1; k < mine.size(); ++k) ASSERT_LT(mine[k - 1], mine[k]) << g << "/" << t;
            for (uintptr_t i : mine) ++count[i];
        }
        for (int i = 0; i < each; ++i) ASSERT_EQ(count[i], 1) << g << " " << i;
    }
}
}  // namespace

TEST(SyslogRing, FillsToItsCapacityAndEmptiesInOrder)
{
    struct Case {
        unsigned asked;
        int capacity;
    } cases[] = {{0, 2}, {2, 2}, {3, 4}, {16, 16}, {1000, 1024}, {8001, 8192}};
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

// Runs claimed at once stop where the ring does: at the first cell not yet
// given (takes) or not yet left (puts), and wrap around the cells.
TEST(SyslogRing, RunsStopAtTheRingsEdges)
{
    struct Case {
        int before;   // entries put one by one first
        int taken;    // then taken one by one
        int putRun;   // then a run put: asked
        int putIn;    //   and put
        int takeRun;  // then a run taken: asked
        int takeOut;  //   and taken
    } cases[] = {
        {0, 0, 8, 8, 8, 8},   {0, 0, 9, 8, 3, 3},  {5, 0, 4, 3, 16, 8}, {8, 0, 1, 0, 2, 2},
        {6, 6, 5, 5, 2, 2},   {7, 5, 6, 6, 9, 8},  {0, 0, 0, 0, 4, 0},  {3, 3, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SdlLogRing ring(8);
        int given = 0, next = 0;
        for (; given < c.before; ++given) ASSERT_TRUE(ring.put(entryOf(0, given)));
        for (int i = 0; i < c.taken; ++i, ++next) ASSERT_EQ(indexOf(ring.take()), static_cast<uintptr_t>(next));
        std::vector<void*> run;
        for (int i = 0; i < c.putRun; ++i) run.push_back(entryOf(0, given + i));
        ASSERT_EQ(ring.putMany(run.data(), c.putRun), c.putIn) << c.before << "/" << c.taken;
        given += c.putIn;
        void* out[16];
        ASSERT_EQ(ring.takeMany(out, c.takeRun), c.takeOut) << c.before << "/" << c.taken;
        for (int i = 0; i < c.takeOut; ++i, ++next) EXPECT_EQ(indexOf(out[i]), static_cast<uintptr_t>(next));
        EXPECT_EQ(ring.size(), given - next);
        while (void* e = ring.take()) EXPECT_EQ(indexOf(e), static_cast<uintptr_t>(next++));
        EXPECT_EQ(next, given);
    }
}

// Runs and single entries mixed across threads: givers put runs, takers take
// runs or single entries; nothing lost or doubled, each giver's order kept.
TEST(SyslogRing, RunsAcrossThreadsLoseNothingAndKeepOrder)
{
    constexpr int kGivers = 4, kTakers = 3, kEach = 20000;
    SdlLogRing ring(16);
    std::vector<std::vector<uintptr_t>> seen(kTakers * kGivers);
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int g = 0; g < kGivers; ++g)
        threads.emplace_back([&ring, g] {
            for (int i = 0; i < kEach;) {
                void* run[5];
                const int n = std::min(1 + (i + g) % 5, kEach - i);
                for (int k = 0; k < n; ++k) run[k] = entryOf(g, i + k);
                if (g == 0) {
                    ring.putManySurely(run, n);   // room or not, it waits until all are in
                    i += n;
                } else if (const int put = ring.putMany(run, n)) {
                    i += put;
                } else {
                    std::this_thread::yield();
                }
            }
        });
    for (int t = 0; t < kTakers; ++t)
        threads.emplace_back([&, t] {
            while (taken.load() < kGivers * kEach) {
                void* out[7];
                const int n = t == 0 ? (out[0] = ring.take()) != nullptr : ring.takeMany(out, 1 + t * 3);
                for (int k = 0; k < n; ++k) seen[t * kGivers + producerOf(out[k])].push_back(indexOf(out[k]));
                taken += n;
                if (n == 0) std::this_thread::yield();
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_TRUE(ring.empty());
    expectEachGiversEntriesOnceInOrder(seen, kGivers, kTakers, kEach);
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
    expectEachGiversEntriesOnceInOrder(seen, kGivers, kTakers, kEach);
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

// Many producers over few lines while the files rotate every few lines: each
// file opens with its header, the numbers run on across the files, every
// line is written once, each producer's lines in its own order.
TEST(SyslogRing, RotationWhileManyProducersWriteKeepsHeadersInPlace)
{
    constexpr int kThreads = 8, kLines = 300, kPerFile = 7;
    TraceRoot root;
    sdlRuntime().trace().maxNumberLines = kPerFile;
    sdlRuntime().trace().numberFiles = 100000;
    DrivenClock clock;
    SdlSystemLog log(4, 200, &clock);
    log.init();
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i)
                appLine(log, ("p" + std::to_string(t) + " " + std::to_string(i)).c_str());
        });
    for (std::thread& p : producers) p.join();
    finish(log);
    std::vector<int> next(kThreads, 0);
    unsigned long number = 0;
    int files = 0;
    for (int f = 1; exists(root.file(f)); ++f, ++files) {
        const auto lines = readLines(root.file(f));
        ASSERT_FALSE(lines.empty()) << f;
        ASSERT_LE(lines.size(), static_cast<size_t>(kPerFile)) << f;
        EXPECT_EQ(lines[0].substr(28, 9), "FileHead ") << f;
        for (size_t k = 0; k < lines.size(); ++k) {
            ASSERT_EQ(std::stoul(lines[k].substr(0, 8)), ++number) << f << ": " << lines[k];
            if (k > 0) {
                EXPECT_NE(lines[k].substr(28, 9), "FileHead ") << f << ": " << lines[k];
            }
            int t = -1, i = -1;
            if (std::sscanf(lines[k].c_str() + 38, "p%d %d", &t, &i) != 2) continue;
            ASSERT_TRUE(t >= 0 && t < kThreads) << lines[k];
            ASSERT_EQ(i, next[t]++) << lines[k];
        }
    }
    // AppStart, the producers' lines and the stop line, six to a file behind its header.
    EXPECT_EQ(files, (kThreads * kLines + 2 + kPerFile - 2) / (kPerFile - 1));
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines) << t;
}
