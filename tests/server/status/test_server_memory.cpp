// When the server hands freed memory back: the trim waits for releases to
// pause, but never longer than its longest wait after the first. And what
// it hands back of the loaded code.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlTraceFold.h"
#include "server/base/ServerMemory.h"

namespace {

using server::TrimSchedule;

TEST(TrimSchedule, DueAfterReleasesPauseWithinTheLongestWait)
{
    using ms = std::chrono::milliseconds;
    const ms delay = server::kTrimDelay, longest = server::kTrimLongestWait;
    struct Case {
        const char* name;
        std::vector<ms> releases;   // after the first, in order
        ms due;                     // after the first
    };
    const Case cases[] = {
        {"one release", {ms(0)}, delay},
        {"a later release moves it", {ms(0), delay / 2}, delay / 2 + delay},
        {"releases in a row move it each time", {ms(0), ms(500), ms(1000), ms(1500)}, ms(1500) + delay},
        {"a steady stream trims at the longest wait", {ms(0), longest - ms(100), longest - ms(50)}, longest},
    };
    const TrimSchedule::Clock::time_point t0{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrimSchedule s;
        EXPECT_FALSE(s.due().has_value());
        for (ms at : c.releases) s.released(t0 + at);
        ASSERT_TRUE(s.due().has_value());
        EXPECT_EQ(*s.due() - t0, c.due);
    }
}

TEST(TrimSchedule, ATrimStartsAfresh)
{
    using ms = std::chrono::milliseconds;
    const TrimSchedule::Clock::time_point t0{};
    TrimSchedule s;
    s.released(t0);
    s.trimmed();
    EXPECT_FALSE(s.due().has_value());
    // The longest wait counts from the first release after the trim.
    const auto later = t0 + server::kTrimLongestWait + ms(5000);
    s.released(later);
    ASSERT_TRUE(s.due().has_value());
    EXPECT_EQ(*s.due(), later + server::kTrimDelay);
}

// A trim made for a load or a release is followed once, a fold's window
// later; the follow-up makes no further one, and another trim before it
// moves it on.
TEST(FollowUpTrim, OnceAfterEachTrimThatWasNotItself)
{
    using server::FollowUpTrim;
    using ms = std::chrono::milliseconds;
    const FollowUpTrim::Clock::time_point t0{};
    const ms after = FollowUpTrim::kAfter;
    EXPECT_GT(after, std::chrono::duration_cast<ms>(std::chrono::microseconds(SdlTraceFold::kWindowUs)))
        << "the fold's windows have closed by the follow-up";
    FollowUpTrim f;
    EXPECT_FALSE(f.due(t0 + 10 * after)) << "nothing trimmed yet";
    f.trimmed(t0, false);
    EXPECT_FALSE(f.due(t0 + after - ms(1)));
    EXPECT_TRUE(f.due(t0 + after));
    // Another trim meanwhile: the follow-up counts from it.
    f.trimmed(t0 + ms(3000), false);
    EXPECT_FALSE(f.due(t0 + after));
    EXPECT_TRUE(f.due(t0 + ms(3000) + after));
    f.trimmed(t0 + ms(3000) + after, true);
    EXPECT_FALSE(f.due(t0 + 100 * after)) << "a follow-up makes none";
    EXPECT_FALSE(f.at().has_value());
}

// A look finds a load passed when the process has been quiet since the last
// look while it holds a good deal more than after the last trim, or its
// threads have given back a good deal of kept signal blocks since; a trim
// is then due as after a release.
TEST(TrimSchedule, ALookFindingTheLoadPassedWithMemoryGrownMakesATrimDue)
{
    using ms = std::chrono::milliseconds;
    using TrimSchedule = server::TrimSchedule;
    const ms look = server::kLoadLook;
    const auto busyFor = [&](double cores) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(look * cores);
    };
    const long grown = server::kGrownKb;
    const std::size_t flushed = server::kFlushedBytes;
    struct Case {
        const char* name;
        long afterTrimKb;            // resident after the last trim
        std::chrono::nanoseconds cpu;   // used between the two looks
        long residentKb;             // at the second look
        bool due;
        std::size_t flushedAtTrim = 0;   // the signal pool's given-back total at the trim
        std::size_t flushedBytes = 0;    // and at the looks
    };
    const Case cases[] = {
        {"quiet and grown", 50000, busyFor(0.01), 50000 + grown + 1, true},
        {"still busy", 50000, busyFor(0.9), 50000 + grown + 1, false},
        {"quiet, just under the quiet share", 50000, busyFor(server::kQuietCores * 0.9), 50000 + 2 * grown, true},
        {"quiet, at the quiet share", 50000, busyFor(server::kQuietCores), 50000 + 2 * grown, false},
        {"quiet, not grown enough", 50000, busyFor(0.01), 50000 + grown, false},
        {"quiet, smaller than after the trim", 50000, busyFor(0.01), 40000, false},
        // Threads give back their kept blocks after the trim that asked it:
        // those pages want a trim of their own, however little has grown.
        {"quiet, kept blocks given back since", 50000, busyFor(0.01), 50000, true, 3 * flushed, 4 * flushed},
        {"quiet, a little given back since", 50000, busyFor(0.01), 50000, false, 3 * flushed, 4 * flushed - 1},
        {"busy, kept blocks given back since", 50000, busyFor(0.9), 50000, false, 0, 2 * flushed},
        {"quiet, given back before the trim only", 50000, busyFor(0.01), 50000, false, 4 * flushed, 4 * flushed},
    };
    const TrimSchedule::Clock::time_point t0{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrimSchedule s;
        s.trimmed(c.afterTrimKb, c.flushedAtTrim);
        const std::chrono::nanoseconds cpu0 = std::chrono::seconds(30);
        s.looked({t0, cpu0, c.residentKb, c.flushedBytes});
        EXPECT_FALSE(s.due().has_value()) << "a first look has nothing to compare";
        s.looked({t0 + look, cpu0 + c.cpu, c.residentKb, c.flushedBytes});
        ASSERT_EQ(s.due().has_value(), c.due);
        if (c.due) {
            EXPECT_EQ(*s.due(), t0 + look) << "the look saw a quiet span already: no further wait";
        }
    }

    // A load since the last trim makes the first quiet look after it trim,
    // however little stayed resident; light work does not.
    for (const double cores : {server::kLoadCores, server::kLoadCores * 0.9}) {
        SCOPED_TRACE(cores);
        TrimSchedule s;
        s.trimmed(50000);
        s.looked({t0, {}, 50000});
        s.looked({t0 + look, busyFor(cores), 50000});
        EXPECT_FALSE(s.due().has_value()) << "busy";
        s.looked({t0 + 2 * look, busyFor(cores + 0.01), 50000});
        EXPECT_EQ(s.due().has_value(), cores >= server::kLoadCores);
        s.trimmed(50000);
        s.looked({t0 + 3 * look, busyFor(cores + 0.02), 50000});
        EXPECT_FALSE(s.due().has_value()) << "the load was trimmed already";
    }

    // A release's trim still pending comes forward to the look.
    {
        TrimSchedule s;
        s.looked({t0, {}, 100000});
        s.released(t0 + look / 2);
        s.looked({t0 + look, {}, 100000});
        ASSERT_TRUE(s.due().has_value());
        EXPECT_EQ(*s.due(), t0 + look);
    }

    // Once trimmed, what stayed resident is the new mark: the same size
    // seen quiet again makes no trim due.
    TrimSchedule s;
    s.looked({t0, {}, 100000});
    s.looked({t0 + look, {}, 100000});
    ASSERT_TRUE(s.due().has_value());
    s.trimmed(90000);
    s.looked({t0 + 2 * look, {}, 90000});
    s.looked({t0 + 3 * look, {}, 90000 + grown});
    EXPECT_FALSE(s.due().has_value());
}

// This process's resident pages of files, from its status.
long residentFileKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("RssFile:", 0) == 0) return std::stol(line.substr(8));
    return -1;
}

// Written before the release: data of the process's own, never the file's.
int gWritten = 0;
struct Shape {
    virtual ~Shape() = default;
    virtual int sides() const = 0;
};
struct Square : Shape {
    int sides() const override { return 4; }
};
struct Triangle : Shape {
    int sides() const override { return 3; }
};
int twice(int n) { return 2 * n; }
int thrice(int n) { return 3 * n; }
// Addresses relocated as the program loaded, in a segment read-only after.
int (*const kOps[])(int) = {&twice, &thrice};

TEST(CodePages, HandedBackTheyLeaveTheResidentSetWhileCodeDataAndRelocatedTablesStillWork)
{
    volatile int pick = 1;
    gWritten = 0x5eed;
    const std::unique_ptr<Shape> shape =
        pick ? std::unique_ptr<Shape>(new Square) : std::unique_ptr<Shape>(new Triangle);
    const long before = residentFileKb();
    ASSERT_GT(before, 0);

    EXPECT_GT(server::releaseCodePages(), 0u);
    EXPECT_LT(residentFileKb(), before);

    EXPECT_EQ(gWritten, 0x5eed);
    EXPECT_EQ(shape->sides(), 4);
    EXPECT_EQ(kOps[pick](7), 21);
    std::ostringstream text;
    text << 12345 << ' ' << 1.5;
    EXPECT_EQ(text.str(), "12345 1.5");
    EXPECT_NE(server::heapReport().find("heap in use: "), std::string::npos);
    // Handed back again, they come back again at their next use.
    EXPECT_GT(server::releaseCodePages(), 0u);
    EXPECT_EQ(kOps[1 - pick](7), 14);
}

}  // namespace
