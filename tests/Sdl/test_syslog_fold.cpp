// Repeated application lines folded on a clock the test drives: the first of
// a kind is written, the rest of its window counted, one line gives the
// count and the last arguments when the window closes; a held-back line
// forces no signal line.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/runtime/SdlTestRuntime.h"
#include "tests/Sdl/TestProcesses.h"
#include "support/InstalledRuntime.h"

namespace {

class Folding : public testing::Test {
protected:
    void SetUp() override
    {
        sdlRuntime().setIdentity(plexor::test::testIdentity());
        sdlRuntime().trace().on = true;
        sdlRuntime().trace().typeFlags = 0x800;
        sdlRuntime().trace().dataFlags = 0;
        log.repeats().useClock(&clock);
        log.repeats().enable(true);
    }
    void advanceSeconds(int s) { clock.advanceMs(1000LL * s); }
    // A login's per-device error line: its format and its arguments.
    void deviceLine(int device)
    {
        char text[96];
        std::snprintf(text, sizeof text, "[CTI-ERROR] [CTIHandler::m]     Device=SEP%012d NO Directory Notifications",
                      device);
        log.deprecatedAppError(SdlProcessId(), text,
                               "[CTI-ERROR] [CTIHandler::m]     Device=%s NO Directory Notifications", 32);
    }

    ManualClock clock;
    RecordingLog log;
};

TEST_F(Folding, RepeatsWithinTheWindowAreCountedAndOneLineGivesTheCountAndTheLastArguments)
{
    for (int d = 1; d <= 4812 + 1; ++d) deviceLine(d);
    EXPECT_EQ(log.count("NO Directory Notifications"), 1);
    EXPECT_EQ(log.count("Device=SEP000000000001 "), 1);   // the first of the kind kept
    EXPECT_EQ(log.repeats().folded(), 4812u);

    // Not yet closed: nothing more.
    advanceSeconds(9);
    log.closeRepeatWindows();
    EXPECT_EQ(log.count("repeated"), 0);
    advanceSeconds(1);
    log.closeRepeatWindows();
    const auto summary = log.with("repeated");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_NE(summary[0].find("|AppError |[CTI-ERROR] [CTIHandler::m]     \u2026 repeated 4,812 times in 10 s, last "
                              "Device=SEP000000004813 NO Directory Notifications"),
              std::string::npos)
        << summary[0];
    log.closeRepeatWindows();
    EXPECT_EQ(log.count("repeated"), 1);   // once

    // The window closed: the next of the kind is written again.
    deviceLine(7);
    EXPECT_EQ(log.count("Device=SEP000000000007 "), 1);
}

TEST_F(Folding, KindsAreTheFormatAndTheLevelAndTheSummaryComesBeforeTheNextLine)
{
    const struct {
        const char* what;
        bool folds;
        void (*second)(RecordingLog&);
    } cases[] = {
        {"the same format and level", true,
         [](RecordingLog& l) { l.appTracef(nullptr, 0x800, "value %d", 2); }},
        {"another format", false, [](RecordingLog& l) { l.appTracef(nullptr, 0x800, "other %d", 2); }},
        {"another level", false, [](RecordingLog& l) { l.appTracef(nullptr, 0x800, 0x10000, "value %d", 2); }},
        {"an error of the same text", false,
         [](RecordingLog& l) { l.deprecatedAppError(SdlProcessId(), "value %d"); }},
    };
    for (const auto& c : cases) {
        advanceSeconds(60);
        log.closeRepeatWindows();
        const size_t before = log.lines().size();
        log.appTracef(nullptr, 0x800, "value %d", 1);
        c.second(log);
        EXPECT_EQ(log.lines().size() - before, c.folds ? 1u : 2u) << c.what;
    }
    // A line after the window's end writes the summary first, then itself.
    advanceSeconds(60);
    log.closeRepeatWindows();
    log.appTracef(nullptr, 0x800, "value %d", 1);
    log.appTracef(nullptr, 0x800, "value %d", 2);
    advanceSeconds(11);
    log.appTracef(nullptr, 0x800, "value %d", 3);
    const auto all = log.lines();
    ASSERT_GE(all.size(), 2u);
    EXPECT_NE(all[all.size() - 2].find("\u2026 repeated 1 time in 10 s, last value 2"), std::string::npos)
        << all[all.size() - 2];
    EXPECT_NE(all.back().find("|AppInfo  |value 3"), std::string::npos) << all.back();
}

TEST_F(Folding, AHeldBackLineForcesNoSignalLine)
{
    TSigA first, second;   // trace class not in the mask: no line of their own
    for (TSigA* s : {&first, &second}) {
        s->mSenderPid = SdlProcessId(1, 200, 9, 1);
        SdlSystemLog::beginTraceBlock(s, SdlState::start.id(), SignalRouterThread);
        log.deprecatedAppTrace(0x800, SdlProcessId(), "per frame");
        SdlSystemLog::endTraceBlock();
    }
    SdlSystemLog::deleteTraceBlock();
    EXPECT_EQ(log.count("*TraceFlagOverrode"), 1);
    EXPECT_EQ(log.count("per frame"), 1);
}

TEST_F(Folding, OffItWritesEveryLineAndTheWriterClosesAWindowWithNoLineComing)
{
    log.repeats().enable(false);
    log.appTrace(nullptr, 0x800, "same");
    log.appTrace(nullptr, 0x800, "same");
    EXPECT_EQ(log.count("|same"), 2);

    // The writer writes the summary once the window is over, with no line
    // after it: it looks about once a second while lines are counted.
    log.repeats().enable(true);
    log.appTrace(nullptr, 0x800, "again");
    log.appTrace(nullptr, 0x800, "again");
    EXPECT_TRUE(log.repeats().counting());
    advanceSeconds(10);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (log.count("repeated 1 time") == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(log.count("\u2026 repeated 1 time in 10 s, last again"), 1);
    EXPECT_FALSE(log.repeats().counting());
}

TEST(FoldSummary, CountsCarryThousandsSeparators)
{
    const struct {
        uint64_t count;
        const char* text;
    } cases[] = {
        {1, "h\u2026 repeated 1 time in 10 s, last x"},
        {999, "h\u2026 repeated 999 times in 10 s, last x"},
        {4812, "h\u2026 repeated 4,812 times in 10 s, last x"},
        {1234567, "h\u2026 repeated 1,234,567 times in 10 s, last x"},
    };
    for (const auto& c : cases) EXPECT_EQ(SdlTraceFold::summaryText("h", c.count, "x"), c.text);
}

TEST(FoldBound, KindsBeyondTheBoundAreWrittenUnfolded)
{
    ManualClock clock;
    SdlTraceFold fold(&clock);
    fold.enable(true);
    std::vector<SdlTraceFold::Summary> closed;
    for (size_t i = 0; i < SdlTraceFold::kMostKinds; ++i) {
        const std::string text = "kind " + std::to_string(i);
        EXPECT_TRUE(fold.admit(1, 0, text, text, 0, closed));
    }
    EXPECT_TRUE(fold.admit(1, 0, "one more", "one more", 0, closed));
    EXPECT_TRUE(fold.admit(1, 0, "one more", "one more", 0, closed));   // not followed
    EXPECT_FALSE(fold.admit(1, 0, "kind 0", "kind 0", 0, closed));
    clock.advanceMs(SdlTraceFold::kWindowUs / 1000);
    EXPECT_TRUE(fold.admit(1, 0, "one more", "one more", 0, closed));   // room again
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].text, "\u2026 repeated 1 time in 10 s, last kind 0");
}

}  // namespace
