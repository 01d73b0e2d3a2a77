#include "Sdl/runtime/SdlStopSteps.h"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace sdlstop {
namespace {
// 0 until the stop begins: the steady clock's count at the begin, plus one.
std::atomic<int64_t> gBegan{0};
std::atomic<const char*> gLast{nullptr};

int64_t nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void write(const char* form, const char* what)
{
    // The console line is written whole at once: its stream is line-buffered
    // under a service manager and unbuffered in a terminal.
    std::printf(form, what ? what : "", static_cast<long long>(sinceBeginMs()));
    std::fflush(stdout);
}
}  // namespace

int64_t sinceBeginMs()
{
    const int64_t began = gBegan.load(std::memory_order_acquire);
    return began == 0 ? -1 : (nowMicros() - (began - 1)) / 1000;
}

void begin(const char* what)
{
    int64_t none = 0;
    gBegan.compare_exchange_strong(none, nowMicros() + 1, std::memory_order_acq_rel);
    gLast.store(what, std::memory_order_release);
    write("Stop: %s (+%lld ms)\n", what);
}

void step(const char* what)
{
    if (gBegan.load(std::memory_order_acquire) == 0) return;
    gLast.store(what, std::memory_order_release);
    write("Stop: %s (+%lld ms)\n", what);
}

void reportStuck()
{
    if (gBegan.load(std::memory_order_acquire) == 0) return;
    write("Stop: stuck after \"%s\" (+%lld ms)\n", gLast.load(std::memory_order_acquire));
}

}  // namespace sdlstop
