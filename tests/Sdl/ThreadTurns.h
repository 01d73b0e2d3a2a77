#pragma once
// A thread's scheduling as the kernel reports it, read with the kernel's own
// attribute layout, and the runtime's threads found by name.

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Sdl/runtime/SdlOS.h"

namespace turnstest {

struct Turns {
    uint32_t policy = 0;
    int32_t nice = 0;
    uint32_t priority = 0;
    uint64_t slice = 0;   // a fair thread's turn, in nanoseconds
    bool read = false;
};

// Of a thread by its kernel id (0: the calling thread).
inline Turns turnsOf(pid_t tid)
{
    struct {
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
        uint32_t utilMin, utilMax;
    } attr{};
    Turns out;
    if (syscall(SYS_sched_getattr, tid, &attr, sizeof attr, 0) != 0) return out;
    out = {attr.policy, attr.nice, attr.priority, attr.runtime, true};
    return out;
}

// The kernel ids of this program's threads of a name.
inline std::vector<pid_t> threadsNamed(const std::string& name)
{
    std::vector<pid_t> out;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) out.push_back(static_cast<pid_t>(std::stol(task.path().filename().string())));
    }
    return out;
}

// The times a thread of this program went to sleep of its own accord (each
// needed a wake-up to go on); 0 when the kernel does not say.
inline uint64_t sleepsOf(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size(), key) == 0) return std::stoull(line.substr(key.size()));
    return 0;
}

// Whether this kernel keeps a turn a thread asks for (older kernels take
// the request and ignore it; a sandbox may refuse the call): asked on a
// thread of its own, so the caller's turns stay as they are.
inline bool kernelKeepsShortTurns()
{
    bool kept = false;
    std::thread([&] { kept = SdlOS::askShortTurns() == 0 && turnsOf(0).slice == SdlOS::kShortTurnNs; }).join();
    return kept;
}

}  // namespace turnstest

#define SKIP_UNLESS_THE_KERNEL_KEEPS_SHORT_TURNS()                                 \
    if (!turnstest::kernelKeepsShortTurns())                                        \
    GTEST_SKIP() << "this kernel keeps no scheduling turn of a thread's own"
