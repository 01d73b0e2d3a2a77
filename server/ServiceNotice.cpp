/*
 * Keeps one atomic phase that only moves forward, and lets just the call that moves it send the
 * notice, so callers on several threads need no lock.
 */
#include "server/ServiceNotice.h"

#include <systemd/sd-daemon.h>

#include <atomic>
#include <cstdint>

namespace server::notice {

namespace {
enum Phase : int { kStarting, kReady, kStopping };
std::atomic<int> gPhase{kStarting};
}  // namespace

void ready()
{
    int expected = kStarting;
    // After stopping() the exchange fails, so a late ready() cannot announce a server that is
    // going down.
    if (gPhase.compare_exchange_strong(expected, kReady)) sd_notify(0, "READY=1\nSTATUS=Serving QBE clients");
}

void stopping()
{
    if (gPhase.exchange(kStopping) != kStopping) sd_notify(0, "STOPPING=1\nSTATUS=Stopping");
}

void watchdogBeat()
{
    if (gPhase.load() == kReady) sd_notify(0, "WATCHDOG=1");
}

std::chrono::microseconds watchdogInterval()
{
    uint64_t usec = 0;
    return sd_watchdog_enabled(0, &usec) > 0 ? std::chrono::microseconds(usec) : std::chrono::microseconds(0);
}

}  // namespace server::notice
