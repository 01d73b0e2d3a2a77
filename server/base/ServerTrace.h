#pragma once
// Trace lines of the start-up and the watchdog: application traces of no
// process in the SDL system log, each formatted into one 256-character line.

#include <cstdint>

namespace server {

// The server's trace category with a level bit.
constexpr uint32_t kServerCategory = 0x800;
constexpr uint32_t kLevelError = 0x10000;
constexpr uint32_t kLevelDetailed = 0x400000;
constexpr uint32_t kTraceError = kLevelError | kServerCategory;
constexpr uint32_t kTraceDetailed = kLevelDetailed | kServerCategory;
constexpr unsigned kTraceLineChars = 256;

void trace(uint32_t mask, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Waits a little (at most about 100 ms) for queued trace lines to reach
// their files, for a process that is about to end at once.
void drainTrace();

}  // namespace server
