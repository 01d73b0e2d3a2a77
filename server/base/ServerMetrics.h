#pragma once
// The figures operators alert on, counted where they happen and written
// each second by a thread of their own to the counter store's
// "PlexorMetrics" category, with the process's own CPU, memory,
// descriptors, threads and start time as the server measures them. Every
// count is a few atomic operations or one short lock; labels are kept to a
// budget (further values count as "other").

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace server::metrics {

void requestReceived(const char* kind);
void refused(uint32_t code);
void loginSucceeded();
void loginFailed(uint32_t code);
void backlogDropped();
void nodeLink(uint32_t node, bool inService);
void callStarted();
void callEnded(uint32_t cause);

// A line's calls, each counted once as started and once as ended; those
// still on the line when it goes end as "unwatched".
class WatchedCalls {
public:
    WatchedCalls() = default;
    WatchedCalls(const WatchedCalls&) = delete;
    WatchedCalls& operator=(const WatchedCalls&) = delete;
    ~WatchedCalls();
    void started(uint64_t call);
    void ended(uint64_t call, uint32_t cause);

private:
    // A line seldom holds more than two calls at once: those lie in place,
    // so counting one reads no memory of its own; more go to mMore.
    static constexpr uint8_t kInPlace = 2;
    bool forget(uint64_t call);
    uint64_t mFew[kInPlace] = {};
    uint8_t mFewCount = 0;
    std::vector<uint64_t> mMore;
};

// The call figures as they would be published now.
struct CallFigures {
    uint64_t inProgress = 0;
    uint64_t started = 0;
    std::map<std::string, uint64_t> ended;   // by label, those counted
};
CallFigures callFigures();

// The label a cause or a login result is counted under.
const char* causeLabel(uint32_t cause);
const char* loginFailureLabel(uint32_t code);

// Starts the writing thread once; the figures before it are kept.
void startPublishing();

}  // namespace server::metrics
