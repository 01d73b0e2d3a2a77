#pragma once
// Waiting in tests: for a condition that another thread or process makes
// true, asked again until a deadline on the steady clock. Never a fixed
// sleep: a busy machine only makes the wait longer, never the test wrong.

#include <chrono>
#include <thread>

namespace testwait {
using Clock = std::chrono::steady_clock;

// How long a test waits for what should come. Generous: a wait that
// succeeds ends at once, and on a loaded machine (sanitizers, parallel
// runs, other builds) a child process or a peer can take seconds.
constexpr int kWaitMs = 60000;

// How often a condition is asked again while it does not hold.
constexpr std::chrono::milliseconds kPollPeriod{1};

inline Clock::time_point deadlineIn(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }
}  // namespace testwait

// True as soon as f() holds; false when it still does not at the deadline.
// period paces a condition that acts (sends, reconnects) each time it is asked.
template <class F>
bool eventually(F f, int ms = testwait::kWaitMs, std::chrono::milliseconds period = testwait::kPollPeriod)
{
    const auto deadline = testwait::deadlineIn(ms);
    while (!f()) {
        if (testwait::Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(period);
    }
    return true;
}
