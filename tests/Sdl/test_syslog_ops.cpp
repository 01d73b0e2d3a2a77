#include <gtest/gtest.h>

#include <thread>

#include "Sdl/runtime/SdlServiceInterfaces.h"
#include "tests/Sdl/SyslogTestSupport.h"
#include "tests/Sdl/TestProcesses.h"
#include "support/ScopedEnv.h"
#include "support/InstalledRuntime.h"

namespace {
std::string numberOf(const std::string& line) { return line.substr(0, 12); }
std::string body(const std::string& line) { return line.size() > 38 ? line.substr(38) : ""; }

void setMasks()
{
    sdlRuntime().setIdentity(plexor::test::testIdentity());
    sdlRuntime().trace().on = true;
    sdlRuntime().trace().typeFlags = 0x800;
    sdlRuntime().trace().dataFlags = 0xFFFFFDFF;
}
}  // namespace

TEST(SyslogOps, ApplicationLinesUnderASignalTakeItsNumberAndSubNumbers)
{
    setMasks();
    RecordingLog log;
    TSigA signal;   // trace class 0x80000000: not in the mask, so no own line
    signal.mSenderPid = SdlProcessId(1, 200, 9, 1);
    SdlSystemLog::beginTraceBlock(&signal, SdlState::start.id(), SignalRouterThread);
    log.appTrace(nullptr, 0x800, "one");
    log.appTrace(nullptr, 0x800, "two");
    SdlSystemLog::endTraceBlock();
    log.appTrace(nullptr, 0x800, "three");
    SdlSystemLog::deleteTraceBlock();

    auto forced = log.with("*TraceFlagOverrode");
    ASSERT_EQ(forced.size(), 1u);
    const std::string n = forced[0].substr(0, 8);
    EXPECT_EQ(forced[0].substr(8, 4), ".000");
    EXPECT_EQ(forced[0].substr(27, 11), "|SdlSig   |");
    EXPECT_EQ(forced[0].substr(38, 5), "TSigA");
    EXPECT_EQ(numberOf(log.with("|one")[0]), n + ".001");
    EXPECT_EQ(numberOf(log.with("|two")[0]), n + ".002");
    const std::string third = numberOf(log.with("|three")[0]);
    EXPECT_NE(third.substr(0, 8), n);
    EXPECT_EQ(third.substr(8), ".000");
}

TEST(SyslogOps, ForcedLineLabelFollowsDeliveryAndSender)
{
    setMasks();
    RecordingLog log;
    struct {
        SdlProcessId sender;
        SignalTraceType type;
        const char* label;
    } cases[] = {
        {SdlProcessId(1, 200, 9, 1), SignalRouterThread, "|SdlSig   |"},
        {SdlProcessId(2, 100, 9, 1), SignalThreadedWithPriorities, "|SdlSig-I |"},
        {SdlProcessId(1, 200, 9, 1), SignalSaveQueue, "|SdlSig-Q |"},
    };
    for (auto& c : cases) {
        TSigB s;
        s.mSenderPid = c.sender;
        log.forceSignalTrace(s, SdlState::start.id(), c.type);
        EXPECT_EQ(log.lines().back().substr(27, 11), c.label);
    }
}

TEST(SyslogOps, ApplicationTraceResultsAndMasks)
{
    setMasks();
    RecordingLog log;
    EXPECT_FALSE(log.appTrace(nullptr, 0x800, 0x10000, "queued"));   // queued but false
    EXPECT_TRUE(log.appTracef(nullptr, 0x800, 0x10000, "value %d", 5));
    EXPECT_FALSE(log.appTracef(nullptr, 0x1, 0x10000, "masked %d", 6));
    EXPECT_EQ(log.count("|AppInfo  |queued"), 1);
    EXPECT_EQ(log.count("|AppInfo  |value 5"), 1);
    EXPECT_EQ(log.count("masked"), 0);
    const char* percent = "100% %s %n";
    va_list* none = nullptr;
    EXPECT_TRUE(log.appTracef(nullptr, percent, none, false));   // no arguments: the text as it is
    EXPECT_EQ(log.count("|AppInfo  |100% %s %n"), 1);
    EXPECT_EQ(log.getAppTraceSize(), 2000 + 12 - 140);
    sdlRuntime().trace().on = false;
    EXPECT_FALSE(log.willAppTrace(nullptr, 0x800));
}

// Slots are blank-filled on first use, not when the log is made: every line
// from a fresh log still has its blank column 26 and its whole text.
TEST(SyslogOps, EveryFreshLineKeepsItsBlankColumn)
{
    setMasks();
    RecordingLog log(nullptr, 16, 300);
    for (int i = 0; i < 12; ++i) log.appTracef(nullptr, 0x800, 0x10000, "line %d", i);
    const auto lines = log.with("|AppInfo  |line ");
    ASSERT_EQ(lines.size(), 12u);
    for (const std::string& l : lines) {
        ASSERT_GT(l.size(), 38u) << l;
        EXPECT_EQ(l[26], ' ') << l;
    }
}

TEST(SyslogOps, TagMapWritesPairsUpToTheFirstMissingKey)
{
    setMasks();
    RecordingLog log;
    SdlSignalTagBase tag;
    tag.tagId = 12;
    tag.pid = SdlProcessId(1, 200, 7, 2);
    log.traceTagMap(SdlProcessId(), tag, "k1", "v1", nullptr, "v2", "k3", "v3");
    log.traceTagMap(SdlProcessId(), tag, "k1", "v1", "k2", "v2", "k3", "v3");
    const auto lines = log.with("|TagMap   |");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(body(lines[0]), "1,200,7,2.12:k1=v1");
    EXPECT_EQ(body(lines[1]), "1,200,7,2.12:k1=v1, k2=v2, k3=v3");
    sdlRuntime().trace().dataFlags = 0;
    log.traceTagMap(SdlProcessId(), tag, "k1", "v1", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(log.with("|TagMap   |").size(), 2u);
}

TEST(SyslogOps, StateMachineErrorLines)
{
    setMasks();
    sdlRuntime().trace().dataFlags |= SdlSystemLog::traceNoPrettyPrint;
    RecordingLog log;
    struct {
        int32_t code;
        std::string columns;   // signal name and state columns
        std::string text;
    } cases[] = {
        {99, "TSigA|busy|", "Error:  Description: A transition is not defined for the input signal. Check state "
                           "machine definition in initStateMachine()."},
        {20, "TSigA||", "Error:  Description: An input signal is defined without a state"},
        {75, "TSigA|busy|", "Error:  Description: State definition for signal conflicts with Star state definition"},
        {12345, "||", "Error:  Unknown Error."},
    };
    const uint32_t number = Recorder::type()->sdlProcessNumber;   // numbers follow registration order
    const std::string process = "Recorder(1,200," + std::to_string(number) + ",3)|||";
    for (auto& c : cases) {
        SdlExceptionStateMachine e("", c.code, "Recorder", SdlState("busy"), TSigA::myType.id);
        log.sdlError(e, SdlProcessId(1, 200, number, 3));
        const std::string l = log.lines().back();
        EXPECT_EQ(l.substr(27, 11 + c.columns.size()), "|SdlError |" + c.columns) << c.code;
        EXPECT_NE(l.find(process), std::string::npos) << l;
        EXPECT_EQ(l.substr(l.size() - c.text.size()), c.text) << c.code;
    }
}

TEST(SyslogOps, StopLineEndsTracingAtOnce)
{
    setMasks();
    RecordingLog log(nullptr, 4, 500);
    log.sdlAppStopped(nullptr);
    EXPECT_EQ(log.count("|AppStop  |Application Stopped"), 1);
    ASSERT_TRUE(eventually([&] { return log.queuesEmpty(); }));
    // The writer is gone: without the mend these would wait for buffers that never come back.
    for (int i = 0; i < 20; ++i) {
        log.appTrace(nullptr, 0x800, "late");
        log.sdlErrorTrace("late error", nullptr, nullptr);
    }
    EXPECT_EQ(log.count("late"), 0);
}

TEST(SyslogOps, DroppedLinesAreCountedInTheNextStatisticsLine)
{
    plexor::test::ScopedEnv mayDrop("SDLLOG_ALLOW_DROP_TRACE", "1");
    setMasks();
    DrivenClock clock;
    struct Capture : SdlSystemLog {
        using SdlSystemLog::SdlSystemLog;
        void lineQueued(const char* l) override { lines.push_back(l); }
        std::vector<std::string> lines;   // only this thread queues
    } log(4, 500, &clock);
    log.disableFileWrites();
    // No writer yet: buffers are not recycled.
    for (int i = 0; i < 5; ++i) appLine(log, "x");
    EXPECT_EQ(log.droppedTraces(), 2);   // a header and three lines took the four buffers
    log.init();                          // the writer frees them; the header waits for one
    ASSERT_TRUE(eventually([&] { return log.queuesEmpty(); }));
    clock.advanceSeconds(6);
    appLine(log, "y");
    clock.advanceSeconds(6);
    appLine(log, "z");
    std::vector<std::string> stats;
    for (const std::string& l : log.lines)
        if (l.compare(27, 11, "|SdlStat  |") == 0) stats.push_back(l.substr(38));
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0].substr(0, 10), "Period: 6s");
    EXPECT_NE(stats[0].find(" Total Number of Buffers: 4 Free LWM: 0 Free LWM(total): 0 #DropTraceLines: 2"),
              std::string::npos)
        << stats[0];
    EXPECT_NE(stats[1].find("#DropTraceLines: 0"), std::string::npos) << stats[1];
    finish(log);
}

TEST(SyslogOps, LinesAreMadeAsTheyAreFirstNeededUpToTheirCount)
{
    setMasks();
    DrivenClock clock;
    {
        // A line at a time, each written before the next: the first lines serve.
        SdlSystemLog log(1000, 500, &clock);
        log.disableFileWrites();
        log.init();
        for (int i = 0; i < 200; ++i) {
            appLine(log, "x");
            ASSERT_TRUE(eventually([&] { return log.queuesEmpty(); }));
        }
        EXPECT_LE(log.linesMade(), 16u);
        finish(log);
    }
    {
        // No writer, so nothing comes back: a burst makes lines up to the
        // count, a header and 39 lines, and the rest are dropped.
        plexor::test::ScopedEnv mayDrop("SDLLOG_ALLOW_DROP_TRACE", "1");
        SdlSystemLog log(40, 500, &clock);
        log.disableFileWrites();
        for (int i = 0; i < 50; ++i) appLine(log, "x");
        EXPECT_EQ(log.linesMade(), 40u);
        EXPECT_EQ(log.droppedTraces(), 11);
        log.init();
        ASSERT_TRUE(eventually([&] { return log.queuesEmpty(); }));
        finish(log);
    }
}

// A burst's lines leave circulation once it is over; a later burst takes
// them again before it makes a new one, each blank, so its text reads whole.
TEST(SyslogOps, TheLinesOfABurstAreHandedBackOnceItIsOverAndTakenAgainBlank)
{
    setMasks();
    TraceRoot root;
    DrivenClock clock;
    sdlRuntime().trace().maxNumberBytes = 10000000;
    sdlRuntime().trace().numberFiles = 10;   // each start of the writer opens a file
    SdlSystemLog log(1000, 500, &clock);
    // No writer yet: every line of the burst stays in use, a long text each.
    const std::string longText(450, 'L');
    for (int i = 0; i < 300; ++i) appLine(log, longText.c_str());
    log.init();
    ASSERT_TRUE(eventually([&] { return log.queuesEmpty(); }));
    const unsigned made = log.linesMade();
    ASSERT_GE(made, 300u);
    // The writer finds the burst over and keeps the first lines only.
    ASSERT_TRUE(eventually([&] { return log.linesHeld() <= 16; }, 20000));
    EXPECT_EQ(log.linesMade(), made);
    // The next burst, again without a writer, is served by the lines handed back.
    log.stopWriter();
    std::vector<std::string> texts;
    for (int i = 0; i < 250; ++i) texts.push_back("second " + std::to_string(i) + std::string(static_cast<size_t>(i % 7), '-'));
    for (const std::string& t : texts) appLine(log, t.c_str());
    EXPECT_EQ(log.linesMade(), made);
    EXPECT_GE(log.linesHeld(), 250u);
    log.init();
    finish(log);
    std::vector<std::string> second;
    for (int file = 1; exists(root.file(file)); ++file)
        for (const std::string& l : readLines(root.file(file)))
            if (l.compare(27, 11, "|AppInfo  |") == 0 && body(l).rfind("second ", 0) == 0) second.push_back(body(l));
    std::string files;
    for (const std::string& n : root.names()) files += n + " ";
    EXPECT_EQ(second, texts) << files;
}

// While it waits to hand a burst's lines back, the writer sleeps until the
// look is due; each line queued meanwhile wakes it and is written, and the
// burst is still handed back after.
TEST(SyslogOps, LinesQueuedWhileABurstWaitsToBeHandedBackAreWritten)
{
    setMasks();
    TraceRoot root;
    DrivenClock clock;
    sdlRuntime().trace().maxNumberBytes = 10000000;
    sdlRuntime().trace().numberFiles = 10;
    SdlSystemLog log(1000, 500, &clock);
    // No writer yet: the burst's lines all stay in use.
    for (int i = 0; i < 200; ++i) appLine(log, "burst");
    log.init();
    ASSERT_TRUE(eventually([&] { return log.queuesEmpty(); }));
    ASSERT_GT(log.linesHeld(), 32u);
    std::vector<std::string> later;
    for (int i = 0; i < 20; ++i) {
        later.push_back("later " + std::to_string(i));
        appLine(log, later.back().c_str());
        ASSERT_TRUE(eventually([&] { return log.queuesEmpty(); }));
    }
    ASSERT_TRUE(eventually([&] { return log.linesHeld() <= 16; }, 20000));
    finish(log);
    std::vector<std::string> written;
    for (int file = 1; exists(root.file(file)); ++file)
        for (const std::string& l : readLines(root.file(file)))
            if (l.compare(27, 11, "|AppInfo  |") == 0 && body(l).rfind("later ", 0) == 0) written.push_back(body(l));
    EXPECT_EQ(written, later);
}

TEST(SyslogOps, OnAThreadThatMustNotStallLinesAreDroppedWhenNoBufferComesBack)
{
    setMasks();
    DrivenClock clock;
    struct Capture : SdlSystemLog {
        using SdlSystemLog::SdlSystemLog;
        void lineQueued(const char* l) override { lines.push_back(l); }
        std::vector<std::string> lines;   // one thread at a time queues
    } log(4, 500, &clock);
    log.disableFileWrites();
    // No writer: the buffers are not recycled, and dropping is not allowed
    // by the environment; the marked thread gives up after a short wait.
    std::thread router([&] {
        SdlSystemLog::waitBrieflyForLinesOnThisThread();
        for (int i = 0; i < 5; ++i) appLine(log, "x");
    });
    router.join();
    EXPECT_EQ(log.droppedTraces(), 2);
    log.init();
    ASSERT_TRUE(eventually([&] { return log.queuesEmpty(); }));
    finish(log);
}

TEST(SyslogOps, ProcessAndNetworkLines)
{
    setMasks();
    sdlRuntime().trace().dataFlags |= SdlSystemLog::traceNoPrettyPrint;
    RecordingLog log;
    SdlProcessType t = SdlProcessControl::createProcessType("OpsProc", 8);
    SdlProcessId child(1, 200, t->sdlProcessNumber, 1);
    log.sdlProcessEventTrace(SdlSystemLog::Created, t, child, t, SdlProcessId());
    EXPECT_EQ(log.count("|Created  |||OpsProc(1,200," + std::to_string(t->sdlProcessNumber) +
                        ",1)|||NumOfCurrentInstances: 0"),
              1);
    AsyncOperation op;
    op.mSignalTag.tagId = 5;
    op.mSignalTag.pid = SdlProcessId(1, 200, 1, 1);
    SdlSystemLog::beginTraceBlock(&op);
    log.traceSdlNetErr(child, "socket gone");
    SdlSystemLog::endTraceBlock();
    SdlSystemLog::deleteTraceBlock();
    EXPECT_EQ(log.count("|NetError |||OpsProc(1,200," + std::to_string(t->sdlProcessNumber) +
                        ",1)||1,200,1,1.5^*^*|socket gone"),
              1);
    log.errAlarmEvent("C", "N", "Error", "M");
    EXPECT_EQ(log.count("|AlarmErr |AlarmClass: C, AlarmName: N, AlarmSeverity: Error, AlarmMessage: M"), 1);
    sdlRuntime().trace().dataFlags = 0;
    log.sdlProcessEventTrace(SdlSystemLog::Stopping, t, child, t, SdlProcessId());
    log.sdlLowLevelTrace("low");
    EXPECT_EQ(log.count("|Stopping |"), 0);
    EXPECT_EQ(log.count("low"), 0);
}
