#pragma once
// The server's memory as the allocator holds it: few arenas, memory handed
// back to the system after sessions end, and the allocator's own figures
// written where a reader outside the process finds them.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace server {

// The allocator's arenas capped and the free memory it keeps at their tops
// bounded, before any thread runs.
void limitArenas();

// Unused memory handed back to the system, on a thread of its own, once
// releases have paused for the trim delay (or the longest wait has passed
// since the first release not yet trimmed): the allocator's free pages, the
// pages the idle database connections keep cached, and the pages of code the
// start-up or a load faulted in (see
// releaseCodePages). The caller (a session ending, a line removed, on the
// router's thread) never waits for it.
void trimSoon();
constexpr std::chrono::milliseconds kTrimDelay{2000};
constexpr std::chrono::milliseconds kTrimLongestWait{20000};

// A load that passes (a busy hour of calls) frees what it held with no
// session ending to ask for a trim. Every look the trimming thread takes at
// the process's CPU time and resident memory: once a look finds it quiet
// (under a tenth of a core since the last look) after a load (half a core
// or more over a look, since the last trim), or while it holds a good deal
// more than after the last trim, the trim is due at once, so what the load
// held is back within two looks of its end.
constexpr std::chrono::milliseconds kLoadLook{1000};
constexpr double kQuietCores = 0.1;
constexpr double kLoadCores = 0.5;
constexpr long kGrownKb = 8 * 1024;
// Or once threads have given back this much of the signal blocks they kept
// (which they do as they next work, after a trim asked it).
constexpr std::size_t kFlushedBytes = 1 << 20;

// When the trim is due: the delay after the last release, so that what a
// large logout frees after its first release is trimmed too, but never
// later than the longest wait after the first, so steady releases still
// trim.
class TrimSchedule {
public:
    using Clock = std::chrono::steady_clock;
    struct Look {
        Clock::time_point at;
        std::chrono::nanoseconds cpu;   // the process's, since it started
        long residentKb;
        std::size_t flushedBytes = 0;   // the signal pool's total given back by threads
    };
    void released(Clock::time_point now);
    void looked(const Look& look);
    // After a trim, with what was resident once it was done and the signal
    // pool's total given back by then.
    void trimmed(long residentKb = 0, std::size_t flushedBytes = 0);
    std::optional<Clock::time_point> due() const { return mDue; }
    long residentAfterTrimKb() const { return mResidentAfterTrimKb; }

private:
    std::optional<Clock::time_point> mFirst;
    std::optional<Clock::time_point> mDue;
    std::optional<Look> mLastLook;
    long mResidentAfterTrimKb = 0;
    bool mLoadSinceTrim = false;
    std::size_t mFlushedAtTrim = 0;
};

// What a load leaves to be freed a while after it ends, once the trim after
// it is done: the trace lines' repeat fold forgets each kind of line (for a
// text traced whole, each line) a window after it was last written, and a
// kind is one small block made amid the load's own. A trim after a load or
// a release is followed, once, by another when that window has passed,
// with the fold's closed windows forgotten first, at the first quiet look
// from then on; the follow-up makes none.
class FollowUpTrim {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kAfter{11000};
    // A trim ended at now; followUp: it was this one.
    void trimmed(Clock::time_point now, bool followUp) { mDue = followUp ? std::nullopt : std::optional(now + kAfter); }
    // Whether the follow-up is due by now.
    bool due(Clock::time_point now) const { return mDue && now >= *mDue; }
    std::optional<Clock::time_point> at() const { return mDue; }

private:
    std::optional<Clock::time_point> mDue;
};

// Hands back every loaded object's pages of code and read-only data (its
// segments that are never written, so their bytes are the file's): they leave
// the resident set and come back from the file at their next use. The bytes
// of the ranges handed back.
size_t releaseCodePages();

// The allocator's figures, one "name: value" line each, with a report
// number that grows with every report, the trims made so far, the time
// since the last (-1 before the first), the time until the next trim and
// until the follow-up trim (-1 when none is due) and what was resident
// after the last trim (KB, not counting pages shared with files).
std::string heapReport();
// Where the report is written: "/tmp/plexor-memory.txt" under the root.
std::string heapReportPath();
// Writes the report there (replacing the last one whole); false when it
// could not.
bool writeHeapReport();

}  // namespace server
