#pragma once
// What a benchmark of the real programs reads of a process beside its
// figures: its CPU time, its threads' waits for a CPU, the bytes left
// unread in its sockets, and the cores the calling thread may run on.

#include <dirent.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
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

// CPU seconds of a process's threads, user and system, by thread name
// (threads of one name added up).
inline std::map<std::string, double> threadCpuSecondsByName(pid_t pid)
{
    std::map<std::string, double> byName;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (!folder) return byName;
    while (const dirent* e = readdir(folder)) {
        if (e->d_name[0] == '.') continue;
        std::string line;
        std::getline(std::ifstream(tasks + "/" + e->d_name + "/stat"), line);
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        std::istringstream fields(line.substr(close + 2));
        std::string skip;
        for (int i = 0; i < 11; ++i) fields >> skip;
        double user = 0, system = 0;
        fields >> user >> system;
        byName[line.substr(open + 1, close - open - 1)] += (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    closedir(folder);
    return byName;
}

// What the scheduler counts of a process's threads, by thread name (threads
// of one name added up): nanoseconds run, nanoseconds spent ready but
// waiting for a CPU, and the runs they had.
struct ThreadSched {
    double runNs = 0, waitNs = 0, runs = 0;
};
inline std::map<std::string, ThreadSched> threadSchedByName(pid_t pid)
{
    std::map<std::string, ThreadSched> byName;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (!folder) return byName;
    while (const dirent* e = readdir(folder)) {
        if (e->d_name[0] == '.') continue;
        const std::string task = tasks + "/" + e->d_name;
        std::string name;
        std::getline(std::ifstream(task + "/comm"), name);
        ThreadSched t;
        if (!(std::ifstream(task + "/schedstat") >> t.runNs >> t.waitNs >> t.runs)) continue;
        ThreadSched& sum = byName[name];
        sum.runNs += t.runNs;
        sum.waitNs += t.waitNs;
        sum.runs += t.runs;
    }
    closedir(folder);
    return byName;
}

// The most bytes received and not yet read by the process in any one of its
// TCP sockets, from the kernel's table of the process's network namespace:
// where a reader that holds back leaves what its peer sent.
inline long mostUnreadBytes(pid_t pid)
{
    std::set<std::string> inodes;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    if (DIR* folder = opendir(fds.c_str())) {
        char target[64];
        while (const dirent* e = readdir(folder)) {
            const ssize_t n = readlinkat(dirfd(folder), e->d_name, target, sizeof target - 1);
            if (n <= 0) continue;
            const std::string link(target, static_cast<size_t>(n));
            if (link.rfind("socket:[", 0) == 0) inodes.insert(link.substr(8, link.size() - 9));
        }
        closedir(folder);
    }
    long most = 0;
    for (const char* table : {"/net/tcp", "/net/tcp6"}) {
        std::ifstream in("/proc/" + std::to_string(pid) + table);
        std::string line;
        std::getline(in, line);   // the heading
        while (std::getline(in, line)) {
            // sl local remote st tx_queue:rx_queue tr:when retrnsmt uid timeout inode
            std::istringstream fields(line);
            std::string sl, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            if (!(fields >> sl >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
                continue;
            const size_t colon = queues.find(':');
            if (colon == std::string::npos || !inodes.count(inode)) continue;
            most = std::max(most, std::strtol(queues.c_str() + colon + 1, nullptr, 16));
        }
    }
    return most;
}

// Nanoseconds a thread has run on a CPU, by the scheduler's own count:
// finer than the clock ticks of processCpuSeconds, for rounds of a few
// milliseconds.
inline double threadRunNanoseconds(pid_t pid, pid_t tid)
{
    double ns = 0;
    std::ifstream("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat") >> ns;
    return ns;
}

// The same for every thread a process has now.
inline double processRunNanoseconds(pid_t pid)
{
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (!folder) return 0;
    while (const dirent* e = readdir(folder)) {
        if (e->d_name[0] == '.') continue;
        total += threadRunNanoseconds(pid, static_cast<pid_t>(std::atoi(e->d_name)));
    }
    closedir(folder);
    return total;
}

// Seconds the cores were busy (user, nice, system, interrupts) and seconds
// the host ran something else on them (steal), since the machine started:
// what else ran beside a process held to those cores.
struct CoresTime {
    double busy = 0, stolen = 0;
};
inline CoresTime coresTime(const std::vector<int>& cores)
{
    CoresTime t;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream in("/proc/stat");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9') continue;
        std::istringstream fields(line.substr(3));
        int cpu = -1;
        double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
        if (!(fields >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal)) continue;
        if (std::find(cores.begin(), cores.end(), cpu) == cores.end()) continue;
        t.busy += (user + nice + system + irq + softirq) / tick;
        t.stolen += steal / tick;
    }
    return t;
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

// The cores of the machine from `first` for `count` (to the last when
// count is 0 or runs past it).
inline std::vector<int> coresBetween(int first, int count)
{
    std::vector<int> out;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    for (long c = first; c < online && (count == 0 || c < first + count); ++c) out.push_back(static_cast<int>(c));
    return out;
}

// Every core of the machine but the first `skipped`.
inline std::vector<int> coresFrom(int skipped) { return coresBetween(skipped, 0); }

}  // namespace plexor::bench
