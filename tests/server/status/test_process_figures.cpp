// The process's own figures as the server publishes them: each moves by
// what was done between two looks, and the look's own descriptors are not
// among those it counts.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/base/ProcessFigures.h"

namespace {

using server::ProcessFigures;
using server::ProcessLook;

// Descriptors open in the process, by listing them (less the listing's own).
uint64_t listedDescriptors()
{
    uint64_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n - 1;
}

// What the case holds until it ends.
struct Held {
    std::vector<int> fds;
    std::vector<std::thread> threads;
    std::unique_ptr<char[]> memory;
    std::mutex lock;
    std::condition_variable wake;
    bool done = false;
    ~Held()
    {
        {
            std::lock_guard<std::mutex> g(lock);
            done = true;
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
        for (int fd : fds) close(fd);
    }
};

constexpr int kFiles = 37;
constexpr int kThreads = 3;
constexpr size_t kMemoryBytes = 64u << 20;

TEST(ProcessFigures, EachMovesByWhatWasDoneBetweenTwoLooks)
{
    struct Case {
        const char* name;
        std::function<void(Held&)> act;
        // The least and most each figure may move by.
        int64_t descriptorsAtLeast, descriptorsAtMost, threadsAtLeast, threadsAtMost;
        uint64_t residentKiBAtLeast, cpuCentisecondsAtLeast;
    };
    const Case cases[] = {
        {.name = "nothing", .act = [](Held&) {}, .descriptorsAtLeast = 0, .descriptorsAtMost = 0,
         .threadsAtLeast = 0, .threadsAtMost = 0, .residentKiBAtLeast = 0, .cpuCentisecondsAtLeast = 0},
        {.name = "files opened",
         .act = [](Held& h) {
             for (int i = 0; i < kFiles; ++i) h.fds.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
         },
         .descriptorsAtLeast = kFiles, .descriptorsAtMost = kFiles, .threadsAtLeast = 0, .threadsAtMost = 0,
         .residentKiBAtLeast = 0, .cpuCentisecondsAtLeast = 0},
        {.name = "threads started",
         .act = [](Held& h) {
             std::atomic<int> started{0};
             for (int i = 0; i < kThreads; ++i)
                 h.threads.emplace_back([&h, &started] {
                     std::unique_lock<std::mutex> g(h.lock);
                     ++started;
                     h.wake.wait(g, [&h] { return h.done; });
                 });
             while (started.load() < kThreads) std::this_thread::yield();
         },
         .descriptorsAtLeast = 0, .descriptorsAtMost = 0, .threadsAtLeast = kThreads, .threadsAtMost = kThreads,
         .residentKiBAtLeast = 0, .cpuCentisecondsAtLeast = 0},
        {.name = "memory written",
         .act = [](Held& h) {
             h.memory.reset(new char[kMemoryBytes]);
             std::memset(h.memory.get(), 1, kMemoryBytes);
         },
         .descriptorsAtLeast = 0, .descriptorsAtMost = 0, .threadsAtLeast = 0, .threadsAtMost = 0,
         .residentKiBAtLeast = (kMemoryBytes >> 10) * 9 / 10, .cpuCentisecondsAtLeast = 0},
        {.name = "work done",
         .act = [](Held&) {
             // Counted in the thread's own CPU time: a loaded host gives
             // the thread fewer of its wall-clock milliseconds.
             const auto used = [] {
                 timespec t{};
                 clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
                 return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
             };
             const auto until = used() + std::chrono::milliseconds(300);
             std::atomic<uint64_t> spins{0};
             while (used() < until) ++spins;
         },
         .descriptorsAtLeast = 0, .descriptorsAtMost = 0, .threadsAtLeast = 0, .threadsAtMost = 0,
         .residentKiBAtLeast = 0, .cpuCentisecondsAtLeast = 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessLook look;
        const ProcessFigures before = look.now();
        EXPECT_EQ(before.descriptors, listedDescriptors() - 3) << "the look's own three are not counted";
        Held held;
        c.act(held);
        const ProcessFigures after = look.now();
        const auto moved = [](uint64_t from, uint64_t to) { return static_cast<int64_t>(to) - static_cast<int64_t>(from); };
        EXPECT_GE(moved(before.descriptors, after.descriptors), c.descriptorsAtLeast);
        EXPECT_LE(moved(before.descriptors, after.descriptors), c.descriptorsAtMost);
        EXPECT_GE(moved(before.threads, after.threads), c.threadsAtLeast);
        EXPECT_LE(moved(before.threads, after.threads), c.threadsAtMost);
        EXPECT_GE(moved(before.residentKiB, after.residentKiB), static_cast<int64_t>(c.residentKiBAtLeast));
        EXPECT_GE(moved(before.cpuCentiseconds, after.cpuCentiseconds), static_cast<int64_t>(c.cpuCentisecondsAtLeast));
        EXPECT_GT(after.threads, 0u);
        EXPECT_GT(after.residentKiB, 0u);
        rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
        EXPECT_EQ(after.descriptorLimit, limit.rlim_cur);
    }
}

}  // namespace
