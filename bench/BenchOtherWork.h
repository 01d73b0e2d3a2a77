#pragma once
// Other work on given cores: a child process that spins at nice 0 in the
// fair class, as a neighbour's busy task would, and the cores it got.

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "bench/BenchProcessTime.h"

namespace plexor::bench {

class OtherWork {
public:
    // Starts the loop on the cores (it may run on any of them).
    explicit OtherWork(const std::vector<int>& cores)
    {
        mStarted = std::chrono::steady_clock::now();
        mPid = fork();
        if (mPid != 0) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cores) CPU_SET(c, &set);
        sched_setaffinity(0, sizeof set, &set);
        sched_param plain{};
        sched_setscheduler(0, SCHED_OTHER, &plain);
        setpriority(PRIO_PROCESS, 0, 0);
        std::atomic<unsigned long> spins{0};
        for (;;) spins.fetch_add(1, std::memory_order_relaxed);
    }
    OtherWork(const OtherWork&) = delete;
    OtherWork& operator=(const OtherWork&) = delete;
    ~OtherWork() { stop(); }

    bool running() const { return mPid > 0; }
    // The cores' worth of CPU the loop got since it started.
    double coresGot() const
    {
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - mStarted).count();
        return mPid > 0 && took > 0 ? processCpuSeconds(mPid) / took : 0;
    }
    void stop()
    {
        if (mPid <= 0) return;
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
    }

private:
    pid_t mPid = -1;
    std::chrono::steady_clock::time_point mStarted;
};

}  // namespace plexor::bench
