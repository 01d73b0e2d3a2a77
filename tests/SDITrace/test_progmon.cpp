/*
 * Creates and destroys ProgramMonitor objects under a temporary root and checks the numbered log
 * files and the index they leave there. A monitor writes its start block when built and its stop
 * lines when destroyed, so each test reads the files only after the monitor's scope has ended. The
 * open log is closed by a static call and not through a monitor, so run() and TearDown() both make
 * that call.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>
#include <string>
#include <thread>

#include "SDITrace/ProgMonUtilLog.h"
#include "TempRoot.h"

namespace {

class ProgMon : public TempRoot {
protected:
    void TearDown() override
    {
        ProgMonUtilLog::internalCloseMonitorFile();
        TempRoot::TearDown();
    }
    // One run of the program: monitor created and destroyed.
    void run(unsigned files)
    {
        {
            ProgramMonitor m("/var/log/active/zq/trace/cti/Proglogs", true, 0, "Plexor", files, 1, 200);
        }
        ProgMonUtilLog::internalCloseMonitorFile();
    }
    std::string dir() const { return at("/var/log/active/zq/trace/cti/Proglogs/"); }
    std::string log(unsigned n) const
    {
        char buf[64];
        // The 001 and 200 match the last two arguments in run(); log(1) names
        // Plexor001_200_001.ProgLog.
        std::snprintf(buf, sizeof buf, "Plexor001_200_%03u.ProgLog", n);
        return dir() + buf;
    }
};

}  // namespace

TEST_F(ProgMon, FirstRunWritesHeaderAndIndex)
{
    {
        ProgramMonitor m("/var/log/active/zq/trace/cti/Proglogs", true, 0, "Plexor", 10, 1, 200);
        // Joined while the monitor is alive, so this thread's Started and Stopped lines land
        // before the root thread's Stopped line, at l[9] and l[10].
        std::thread([] { ThreadMonitor t("CTIMonitorThread", true); }).join();
    }
    // The first line is the number of the file in use, the second the file count.
    EXPECT_EQ(read(dir() + "Plexor001_200.index"), "00000001\n00000010\n");
    std::string text = read(log(1));
    std::vector<std::string> l = lines(text);
    ASSERT_GE(l.size(), 12u);
    const std::string stamp = "\\d\\d/\\d\\d/\\d{4}-\\d\\d:\\d\\d:\\d\\d\\.\\d{3}";
    EXPECT_TRUE(std::regex_match(l[0], std::regex("ProgramStarted - " + stamp))) << l[0];
    EXPECT_EQ(l[1], "    ProgramInfo");
    EXPECT_EQ(l[2], "        Internal Name     : Plexor");
    EXPECT_EQ(l[3], "        Parent Process ID : " + std::to_string(getppid()));
    EXPECT_EQ(l[4], "        Process ID        : " + std::to_string(getpid()));
    EXPECT_EQ(l[5].rfind("        Program Name      : ", 0), 0u);
    EXPECT_EQ(l[7], "Thread Monitor Log");
    const std::string me = std::to_string(gettid());
    EXPECT_TRUE(std::regex_match(l[8], std::regex("  " + stamp + " \\| Started \\| " + me + " \\| Root Thread")))
        << l[8];
    EXPECT_TRUE(std::regex_match(l[9], std::regex("  " + stamp + " \\| Started \\| \\d+ \\| CTIMonitorThread")));
    EXPECT_TRUE(std::regex_match(l[10], std::regex("  " + stamp + " \\| Stopped \\| \\d+ \\| CTIMonitorThread")));
    EXPECT_TRUE(std::regex_match(l[11], std::regex("  " + stamp + " \\| Stopped \\| " + me + " \\| RootThread")));
    EXPECT_TRUE(std::regex_match(l.back(), std::regex("ProgramStopped - " + stamp)));
    EXPECT_NE(text.back(), '\n');
}

TEST_F(ProgMon, NumberingWrapsAndAChangedCountPurges)
{
    // File 9 of 10 was the last used, so the next run takes 10 and the one after wraps to 1.
    write(dir() + "Plexor001_200.index", "00000009\n00000010\n");
    run(10);
    EXPECT_TRUE(exists(log(10)));
    write(log(1), "old run");
    run(10);
    EXPECT_NE(read(log(1)), "old run");   // replaced
    EXPECT_EQ(read(dir() + "Plexor001_200.index"), "00000001\n00000010\n");

    write(dir() + "Plexor-notes.ProgLog", "keep");
    write(dir() + "Other001_200_001.ProgLog", "keep");
    // 5 differs from the stored 10, so the numbered logs go and numbering restarts at 1. The two
    // "keep" files survive: one has no number, the other another prefix.
    run(5);
    EXPECT_FALSE(exists(log(10)));
    EXPECT_TRUE(exists(log(1)));
    EXPECT_EQ(read(dir() + "Plexor-notes.ProgLog"), "keep");
    EXPECT_EQ(read(dir() + "Other001_200_001.ProgLog"), "keep");
    EXPECT_EQ(read(dir() + "Plexor001_200.index"), "00000001\n00000005\n");
}

TEST_F(ProgMon, HeaderListsThreadsThatStartedBefore)
{
    ProgMonUtilLog::logThreadStartedEvent("Early");
    {
        // With 0 for the last two arguments the names lose their 001_200 part.
        ProgramMonitor m("/logs", true, 0, "Plexor", 3, 0, 0);
    }
    std::string text = read(at("/logs/Plexor_001.ProgLog"));
    EXPECT_TRUE(std::regex_search(text, std::regex("  \\d\\d/\\d\\d/\\d{4}-\\d\\d:\\d\\d:\\d\\d\\.000 \\| Started \\| Pid: \\d+ \\| Early\n")))
        << text;
    EXPECT_EQ(read(at("/logs/Plexor.index")), "00000001\n00000003\n");
}

TEST_F(ProgMon, DisabledTraceWritesNothing)
{
    {
        ProgramMonitor m("/quiet", false, 0, "Plexor", 3, 1, 200);
        EXPECT_FALSE(m.isTraceEnabled());
        ThreadMonitor t("Worker", true);
    }
    // Not even the folder is created.
    EXPECT_FALSE(exists(at("/quiet")));
}
