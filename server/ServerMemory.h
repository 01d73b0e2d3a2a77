#pragma once
// The server's memory as the allocator holds it: few arenas, memory handed
// back to the system after sessions end, and the allocator's own figures
// written where a reader outside the process finds them.

#include <chrono>
#include <string>

namespace server {

// The allocator's arenas capped, before any thread runs.
void limitArenas();

// Unused memory handed back to the system, on a thread of its own, once
// the trim delay has passed after the first release not yet trimmed. The
// caller (a session ending, on the router's thread) never waits for it.
void trimSoon();
constexpr std::chrono::milliseconds kTrimDelay{2000};

// The allocator's figures, one "name: value" line each, with a report
// number that grows with every report.
std::string heapReport();
// Where the report is written: "/tmp/plexor-memory.txt" under the root.
std::string heapReportPath();
// Writes the report there (replacing the last one whole); false when it
// could not.
bool writeHeapReport();

}  // namespace server
