#pragma once
// Repeated trace lines folded: a line whose kind (its format text before the
// arguments are filled in, and its level) was written within the last window
// is counted, not written. When the window of the written one closes, one
// line gives the count and the last line's arguments, and the next line of
// the kind is written again. The window runs on a clock tests drive.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class SdlClock;

class SdlTraceFold {
public:
    static constexpr int64_t kWindowUs = 10 * 1000 * 1000;
    // Kinds followed at once; a kind beyond them is written unfolded, so a
    // flood of texts that never repeat costs no memory.
    static constexpr size_t kMostKinds = 4096;
    // The most of a counted line's text kept for its summary.
    static constexpr size_t kLastTextChars = 2100;

    // clock: the window's time (the system's monotonic ticks when null); it
    // must outlive the fold.
    explicit SdlTraceFold(SdlClock* clock = nullptr);

    // Off until switched on: every line is written then. The server's log
    // folds; logs of tools and tests write every line unless they ask.
    void enable(bool on) { mEnabled.store(on, std::memory_order_relaxed); }
    bool enabled() const { return mEnabled.load(std::memory_order_relaxed); }
    void useClock(SdlClock* clock);

    // A window closed with lines counted in it: the line that says so.
    struct Summary {
        int type = 0;
        std::string text;
    };

    // One line about to be written. type and level together with the kind
    // text name its kind; text is the line, whose caller's part (the
    // arguments filled in) starts at bodyAt. True when it is to be written.
    // The summaries of windows closed by now go to closed first, to be
    // written before it.
    bool admit(int type, uint32_t level, std::string_view kind, std::string_view text, size_t bodyAt,
               std::vector<Summary>& closed);
    // The summaries of the windows closed by now, oldest first; the kinds
    // whose windows closed with nothing counted are forgotten.
    std::vector<Summary> closeDue();
    // Whether a window is open that counted lines (a summary is still to come).
    bool counting() const;
    // Lines counted and not written since the fold began.
    uint64_t folded() const;

    // "repeated 4,812 times in 10 s, last " and the last line's arguments.
    static std::string summaryText(std::string_view head, uint64_t count, std::string_view lastBody);

private:
    struct Kind {
        int type = 0;
        uint32_t level = 0;
        std::string key;
        int64_t windowEndUs = 0;
        uint64_t count = 0;
        std::string lastText;
        size_t lastBodyAt = 0;
    };
    int64_t nowUs() const;
    static uint64_t hashOf(int type, uint32_t level, std::string_view kind);
    void closeDueLocked(int64_t now, std::vector<Summary>& out);

    std::atomic<bool> mEnabled{false};
    SdlClock* mClock;
    mutable std::mutex mMutex;
    std::unordered_multimap<uint64_t, Kind> mKinds;
    int64_t mNextDueUs = 0;   // the earliest window end, 0 with none open
    size_t mCounting = 0;
    uint64_t mFolded = 0;
};
