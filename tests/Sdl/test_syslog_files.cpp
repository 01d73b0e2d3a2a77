/*
 * Runs the system log against a temporary root and a hand-set clock, then reads back the trace
 * files, the index and the directory listing. Most tests set limits in sdlRuntime().trace() first,
 * start a log with init(), queue lines with appLine() and end with finish(), after which the files
 * are compared. A separate writer puts queued lines into the files, so a test that looks at a file
 * before finish() has to wait with eventually(). Line numbers run on from file to file, which lets
 * the tests tell which lines landed where.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/Sdl/SyslogTestSupport.h"
#include "support/ScopedEnv.h"
#include "support/InstalledRuntime.h"

namespace {
// In a line such as "00000003.000 |14:07:09.345 |AppInfo  |first" the bar before the label is at
// offset 27, the nine-character label starts at 28 and the text at 38. Labels must be passed with
// their padding, as in "FileHead ". A line shorter than 27 characters would make compare() throw.
size_t countLabel(const std::vector<std::string>& lines, const std::string& label)
{
    size_t n = 0;
    for (const std::string& l : lines)
        if (l.compare(27, label.size() + 1, "|" + label) == 0) ++n;
    return n;
}

// The byte count of a file as the limit counts it: each line with its line feed, plus one.
unsigned long limitBytes(const std::vector<std::string>& lines)
{
    unsigned long n = 0;
    for (const std::string& l : lines) n += l.size() + 2;
    return n;
}

// Writes application lines through a log of its own until its stop line is
// written; the file it was writing last.
std::string writeLog(DrivenClock& clock, unsigned buffers, unsigned size, int lines, const char* text)
{
    SdlSystemLog log(buffers, size, &clock);
    log.init();
    for (int i = 0; i < lines; ++i) appLine(log, text);
    // The file name is read after this, so it is the file that received the stop line, even if
    // that line caused a switch.
    finish(log);
    return log.currentTraceFileName();
}
}  // namespace

TEST(SyslogFiles, FirstFileHeaderAndLinePrefixes)
{
    TraceRoot root;
    DrivenClock clock;
    // The clock stands still during the test, so all four lines carry the same time.
    clock.setLocal(14, 7, 9, 345);
    sdlRuntime().setIdentity(plexor::test::testIdentity("CTI", "9.1"));
    EXPECT_EQ(writeLog(clock, 16, 1000, 1, "first"), root.file(1));
    const auto lines = readLines(root.file(1));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex("00000001\\.000 \\|14:07:09\\.345 \\|FileHead \\|UTC:[+-]\\d\\d:\\d\\d,Date: .{10}, "
                             "AppName: CTI, AppId: 200, AppNodeId: 1, AppVersion: 9\\.1, HostName: [^,]+, "
                             "HostIPAddress: [0-9.]*, AppStartTime: 2026/03/05 14:07:09, FileNumber: 1, "
                             "TraceVer: 3\\.0")))
        << lines[0];
    EXPECT_EQ(lines[1], "00000002.000 |14:07:09.345 |AppStart |");
    EXPECT_EQ(lines[2], "00000003.000 |14:07:09.345 |AppInfo  |first");
    EXPECT_EQ(lines[3], "00000004.000 |14:07:09.345 |AppStop  |Application Stopped");
    EXPECT_EQ(readLines(root.index()), (std::vector<std::string>{"0000000000000001", "0000000000409600"}));
}

TEST(SyslogFiles, LineLimitGivesHeaderAnd999Lines)
{
    TraceRoot root;
    DrivenClock clock;
    // The header counts towards the limit, which leaves 999 other lines in a full file.
    sdlRuntime().trace().maxNumberLines = 1000;
    sdlRuntime().trace().numberFiles = 10;
    writeLog(clock, 64, 500, 1500, "line");
    const auto first = readLines(root.file(1)), second = readLines(root.file(2));
    ASSERT_EQ(first.size(), 1000u);
    EXPECT_EQ(countLabel(first, "FileHead "), 1u);
    EXPECT_EQ(countLabel(second, "FileHead "), 1u);
    EXPECT_EQ(second[0].substr(28, 9), "FileHead ");
    // 1500 lines plus AppStart, stop line and first header make 1503; 1000 are in the first file,
    // and the remaining 503 plus the second header give 504.
    EXPECT_EQ(second.size(), 1500u + 3u - 1000u + 1u);   // AppStart, stop line and second header
    EXPECT_EQ(readLines(root.index())[0], "0000000000000002");
}

TEST(SyslogFiles, ByteLimitKeepsEveryFileBelowIt)
{
    TraceRoot root;
    DrivenClock clock;
    sdlRuntime().trace().maxNumberBytes = 2000;
    // High enough that the numbers don't start over, so no file is overwritten and the loop below
    // can count up to the first missing one.
    sdlRuntime().trace().numberFiles = 100;
    writeLog(clock, 64, 500, 100, "some text of a trace line");
    int files = 0;
    for (int i = 1; exists(root.file(i)); ++i, ++files) {
        const auto lines = readLines(root.file(i));
        EXPECT_LT(limitBytes(lines), 2000u) << i;
        EXPECT_EQ(lines[0].substr(28, 9), "FileHead ") << i;
    }
    // The lines without headers count 6599 bytes: 100 of 65, AppStart with 40 and the stop line
    // with 59. Three files of at most 1999 bytes can't hold them.
    EXPECT_GT(files, 3);
    // An application line here is 38 characters of prefix and 25 of text, which limitBytes counts
    // as 65. The first file must therefore be so full that one more line would reach the limit,
    // with one byte of leeway.
    EXPECT_GE(limitBytes(readLines(root.file(1))) + 66, 2000u);   // full up to the next line
}

TEST(SyslogFiles, FilesCycleOverTheConfiguredCount)
{
    TraceRoot root;
    DrivenClock clock;
    sdlRuntime().trace().maxNumberLines = 5;
    sdlRuntime().trace().numberFiles = 3;
    // header+AppStart+3, then 4 per file: files 1, 2, 3, 1
    EXPECT_EQ(writeLog(clock, 16, 500, 3 + 4 + 4 + 2, "x"), root.file(1));
    EXPECT_EQ(root.names(), (std::set<std::string>{"SDL001_200.index", "SDL001_200_000001.txt",
                                                     "SDL001_200_000002.txt", "SDL001_200_000003.txt"}));
    EXPECT_EQ(readLines(root.index())[0], "0000000000000001");
    const auto again = readLines(root.file(1));
    ASSERT_EQ(again.size(), 4u);   // overwritten: header, two lines, stop line
    // Three full files of five lines used the numbers 1 to 15, so the header that reopens file 1
    // is number 16.
    EXPECT_EQ(again[0].substr(0, 12), "00000016.000");
}

TEST(SyslogFiles, IndexContinuesAcrossStartsAndMaxIndexCountsAsZero)
{
    TraceRoot root;
    DrivenClock clock;
    sdlRuntime().trace().numberFiles = 10;
    // The index has to be in place before the log starts, so the test makes the directories
    // itself, one level at a time because mkdir() doesn't create parents.
    mkdir((root.mRoot + "/var").c_str(), 0750);
    mkdir((root.mRoot + "/var/log").c_str(), 0750);
    mkdir(root.dir().c_str(), 0750);
    struct {
        const char* index;
        int expected;
    } cases[] = {{"0000000000000004\n0000000000409600\n", 5}, {"4294967295\n0\n", 1}, {"junk", 1}};
    // An index of 4 leads to file 5. The largest 32-bit value counts as zero and leads to file 1,
    // as does text that isn't a number.
    for (auto& c : cases) {
        // The stream is a temporary, so it is closed at the end of the statement and the index is
        // on disk before the log reads it.
        std::ofstream(root.index()) << c.index;
        writeLog(clock, 8, 500, 0, "");
        EXPECT_TRUE(exists(root.file(c.expected))) << c.index;
        // The second and third cases both expect file 1, so without this the third could pass on
        // the file left by the second.
        unlink(root.file(c.expected).c_str());
    }
}

TEST(SyslogFiles, LocalMidnightStartsANewFile)
{
    TraceRoot root;
    DrivenClock clock;
    sdlRuntime().trace().numberFiles = 10;
    clock.setLocal(23, 59, 59, 900);
    {
        SdlSystemLog log(16, 500, &clock);
        log.init();
        appLine(log, "before midnight");
        clock.setLocal(0, 0, 0, 100, 6);
        appLine(log, "after midnight");
        finish(log);
    }
    const auto first = readLines(root.file(1)), second = readLines(root.file(2));
    // Header, AppStart and the line before midnight. The stop line comes after the switch and is
    // counted in the second file.
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    // The new header is numbered 4, after the three lines of the first file, and already carries
    // the time after midnight.
    EXPECT_EQ(second[0].substr(0, 38), "00000004.000 |00:00:00.100 |FileHead |");
    EXPECT_EQ(second[1], "00000005.000 |00:00:00.100 |AppInfo  |after midnight");
}

TEST(SyslogFiles, CleanRequestDeletesOnlyOwnRegularFiles)
{
    TraceRoot root;
    DrivenClock clock;
    sdlRuntime().trace().numberFiles = 10;
    const std::string outside = root.mRoot + "/keep.txt";
    {
        SdlSystemLog log(16, 500, &clock);
        log.init();
        appLine(log, "a");
        // Once file 1 exists the writer has made the directory, so the files below can be placed
        // in it.
        ASSERT_TRUE(eventually([&] { return exists(root.file(1)); }));
        std::ofstream(root.dir() + "SDL001_200_000007.txt") << "old";
        std::ofstream(root.dir() + "SDL002_200_000001.txt") << "other node";
        std::ofstream(root.dir() + "notes.txt") << "not ours";
        std::ofstream(outside) << "target";
        // This link and the directory below have names of the log's own pattern but aren't regular
        // files. Both must survive, and so must the file the link points to.
        ASSERT_EQ(symlink(outside.c_str(), (root.dir() + "SDL001_200_000009.txt").c_str()), 0);
        mkdir((root.dir() + "SDL001_200_000008.txt").c_str(), 0750);

        // A header made with true is the clean request. It travels through the queue like any
        // other line, so "a" is deleted with the old first file while "b" lands in the new one.
        SdlTraceLine* head = log.formatFileHeader(true);
        ASSERT_NE(head, nullptr);
        unsigned long zero = 0;
        log.enqueueTraceLine(head, 0, zero);
        appLine(log, "b");
        finish(log);
    }
    EXPECT_EQ(root.names(), (std::set<std::string>{"SDL001_200.index", "SDL001_200_000001.txt",
                                                     "SDL001_200_000008.txt", "SDL001_200_000009.txt",
                                                     "SDL002_200_000001.txt", "notes.txt"}));
    EXPECT_EQ(readLines(outside), std::vector<std::string>{"target"});
    const auto lines = readLines(root.file(1));
    ASSERT_EQ(lines.size(), 3u);   // the new first file: header, b, stop line
    EXPECT_EQ(lines[1].substr(38), "b");
}

TEST(SyslogFiles, CleanRequestLeavesDirectoriesOutsideTheRoot)
{
    TraceRoot root;
    TraceRoot other;   // a second root; the trace directory is made to point into it
    // Puts the first root in force, whichever of the two was constructed last.
    setenv("PLEXOR_ROOT", root.mRoot.c_str(), 1);
    // Climbs from the root to its parent and down into the other root: with roots /tmp/a and
    // /tmp/b this gives "/../b/var/log/sdl/". It relies on both roots having the same parent.
    const std::string rel = "/.." + other.mRoot.substr(other.mRoot.rfind('/')) + "/var/log/sdl/";
    SdlService::traceFilePath(rel.c_str(), nullptr);
    DrivenClock clock;
    {
        SdlSystemLog log(16, 500, &clock);
        log.init();
        appLine(log, "a");
        // Writing still works through such a path; only the deletion is expected to hold back.
        ASSERT_TRUE(eventually([&] { return exists(other.file(1)); }));
        std::ofstream(other.dir() + "SDL001_200_000005.txt") << "old";
        SdlTraceLine* head = log.formatFileHeader(true);
        unsigned long zero = 0;
        log.enqueueTraceLine(head, 0, zero);
        finish(log);
    }
    EXPECT_TRUE(exists(other.dir() + "SDL001_200_000005.txt"));
}

TEST(SyslogFiles, FileWritesDisabledWritesNothingButCountsLines)
{
    plexor::test::ScopedEnv noWrites("SDLLOG_DISABLE_FILE_WRITE", "");
    TraceRoot root;
    DrivenClock clock;
    // Counts through the lineQueued() hook, which shows that lines are still handled when nothing
    // reaches a file.
    struct Counting : SdlSystemLog {
        using SdlSystemLog::SdlSystemLog;
        void lineQueued(const char*) override { ++lines; }
        int lines = 0;
    };
    Counting log(8, 500, &clock);
    log.init();
    for (int i = 0; i < 50; ++i) appLine(log, "x");   // more lines than buffers: the writer recycles them
    finish(log);
    // The 50 lines plus header, AppStart and stop line.
    EXPECT_EQ(log.lines, 53);
    EXPECT_FALSE(exists(root.dir()));
}

TEST(SyslogFiles, DisabledTraceWritesNothingAtAll)
{
    plexor::test::ScopedEnv disabled("SDLLOG_DISABLE", "1");
    TraceRoot root;
    RecordingLog log;
    appLine(log, "x");
    log.sdlErrorTrace("error", nullptr, nullptr);
    EXPECT_TRUE(log.lines().empty());
    // The flag is static and outlives this log, and ScopedEnv deals only with the environment, so
    // a value left set would silence the logs of later tests.
    SdlSystemLog::mDisableTrace = 0;
}

// Producers on several threads with few line buffers, so they wait on the
// writer: every line reaches the file once, in the order of its number, and
// each producer's lines in the order it wrote them.
TEST(SyslogFiles, LinesFromManyThreadsReachTheFileOnceInNumberOrder)
{
    constexpr int kThreads = 4, kLines = 3000;
    TraceRoot root;
    // The 12000 lines take at most 47 bytes each by the limit's count, about 564 KB, far below
    // this.
    sdlRuntime().trace().maxNumberBytes = 10 * 1000 * 1000;   // all in one file
    DrivenClock clock;
    SdlSystemLog log(16, 200, &clock);
    log.init();
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i) appLine(log, ("p" + std::to_string(t) + " " + std::to_string(i)).c_str());
        });
    // All producers must be done before finish(), or lines could be queued after the stop line.
    for (std::thread& p : producers) p.join();
    finish(log);
    const auto lines = readLines(root.file(1));
    ASSERT_EQ(lines.size(), kThreads * kLines + 3u);   // header, AppStart and the stop line
    // Holds for each producer the index its next line must have, so a lost, repeated or swapped
    // line fails the comparison below.
    std::vector<int> next(kThreads, 0);
    unsigned long previous = 0;
    for (const std::string& l : lines) {
        const unsigned long number = std::stoul(l.substr(0, 8));
        EXPECT_EQ(number, previous + 1) << l;
        previous = number;
        int t = -1, i = -1;
        // Header, AppStart and stop line don't match the pattern and are skipped, but only after
        // their number was checked. AppStart ends at offset 38, so sscanf() sees an empty string
        // there.
        if (std::sscanf(l.c_str() + 38, "p%d %d", &t, &i) != 2) continue;
        ASSERT_TRUE(t >= 0 && t < kThreads) << l;
        EXPECT_EQ(i, next[t]++) << l;
    }
    // The loop above can't notice lines missing from a producer's end; this does.
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines);
}

// The writer that found nothing to write sleeps without looking again: the
// next line, and then the stop, must wake it.
TEST(SyslogFiles, ALineQueuedWhileTheWriterSleepsWakesIt)
{
    TraceRoot root;
    DrivenClock clock;
    SdlSystemLog log(16, 200, &clock);
    log.init();
    auto lastLineIs = [&](const std::string& text) {
        const auto lines = readLines(root.file(1));
        // The size check comes first because the subtraction below is unsigned and would wrap for
        // a line shorter than the text.
        return !lines.empty() && lines.back().size() >= text.size() &&
               lines.back().compare(lines.back().size() - text.size(), text.size(), text) == 0;
    };
    for (const char* text : {"first", "second", "third"}) {
        // Waiting for the sleep is the point of the test: a writer still running could pick up the
        // line without being woken, and a missing wake-up would go unnoticed.
        ASSERT_TRUE(eventually([&] { return log.writerSleeping(); })) << text;
        appLine(log, text);
        ASSERT_TRUE(eventually([&] { return lastLineIs(text); })) << text;
    }
    // The same wait before the stop, so that finish() too meets a sleeping writer.
    ASSERT_TRUE(eventually([&] { return log.writerSleeping(); }));
    finish(log);
    EXPECT_TRUE(lastLineIs("Application Stopped"));
}
