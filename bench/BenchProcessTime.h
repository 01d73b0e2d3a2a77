#pragma once
// What a benchmark of the real programs reads of a process beside its
// figures: its CPU time, and the cores the calling thread may run on.

#include <sched.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace plexor::bench {

// CPU seconds a process has used, user and system, all its threads.
inline double processCpuSeconds(pid_t pid)
{
    std::string line;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;   // state .. cmajflt
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The calling thread on the cores until the guard ends.
class PinnedThread {
public:
    explicit PinnedThread(const std::vector<int>& cores)
    {
        mSaved = sched_getaffinity(0, sizeof mBefore, &mBefore) == 0;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cores) CPU_SET(c, &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    ~PinnedThread()
    {
        if (mSaved) sched_setaffinity(0, sizeof mBefore, &mBefore);
    }
    PinnedThread(const PinnedThread&) = delete;
    PinnedThread& operator=(const PinnedThread&) = delete;

private:
    cpu_set_t mBefore;
    bool mSaved = false;
};

// Every core of the machine but the first `skipped`.
inline std::vector<int> coresFrom(int skipped)
{
    std::vector<int> out;
    for (long c = skipped; c < sysconf(_SC_NPROCESSORS_ONLN); ++c) out.push_back(static_cast<int>(c));
    return out;
}

}  // namespace plexor::bench
