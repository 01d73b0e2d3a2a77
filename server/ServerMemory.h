#pragma once
// The server's memory as the allocator holds it: few arenas, memory handed
// back to the system after sessions end, and the allocator's own figures
// written where a reader outside the process finds them.

#include <chrono>
#include <optional>
#include <string>

namespace server {

// The allocator's arenas capped, before any thread runs.
void limitArenas();

// Unused memory handed back to the system, on a thread of its own, once
// releases have paused for the trim delay (or the longest wait has passed
// since the first release not yet trimmed). The caller (a session ending,
// a line removed, on the router's thread) never waits for it.
void trimSoon();
// As trimSoon, and with the trim the pages of code and read-only data that
// were faulted in so far are handed back as well: start-up runs code (and
// libraries) that an idle server never runs again.
void trimSoonWithCode();
constexpr std::chrono::milliseconds kTrimDelay{2000};
constexpr std::chrono::milliseconds kTrimLongestWait{20000};

// When the trim is due: the delay after the last release, so that what a
// large logout frees after its first release is trimmed too, but never
// later than the longest wait after the first, so steady releases still
// trim.
class TrimSchedule {
public:
    using Clock = std::chrono::steady_clock;
    void released(Clock::time_point now);
    void trimmed() { mFirst.reset(); mDue.reset(); }
    std::optional<Clock::time_point> due() const { return mDue; }

private:
    std::optional<Clock::time_point> mFirst;
    std::optional<Clock::time_point> mDue;
};

// Hands back every loaded object's pages of code and read-only data (its
// segments that are never written, so their bytes are the file's): they leave
// the resident set and come back from the file at their next use. The bytes
// of the ranges handed back.
size_t releaseCodePages();

// The allocator's figures, one "name: value" line each, with a report
// number that grows with every report.
std::string heapReport();
// Where the report is written: "/tmp/plexor-memory.txt" under the root.
std::string heapReportPath();
// Writes the report there (replacing the last one whole); false when it
// could not.
bool writeHeapReport();

}  // namespace server
