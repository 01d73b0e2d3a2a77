#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Sdl/runtime/FastGettimeofday.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlTraceLine.h"
#include "support/InstalledRuntime.h"

namespace {
// A line over its own slot: 12 header bytes, then a blank-filled text area.
struct Slot {
    explicit Slot(int size) : bytes(12 + size, ' '), line(reinterpret_cast<TraceLineHeader*>(bytes.data()), bytes.data() + 12, size) {}
    // The written characters from column 0, without the terminator.
    std::string text() const
    {
        std::string t(line.head(), static_cast<size_t>(line.count()));
        if (!t.empty() && t.back() == '\0') t.pop_back();
        return t;
    }
    std::string bytes;
    SdlTraceLine line;
};

std::string pid(const SdlProcessId& id)
{
    Slot s(200);
    s.line.beginTraceLineDefinition(false, "X        ");
    const int before = s.line.count();
    s.line.formatPID(id);
    return std::string(s.line.head() + before, s.line.count() - before);
}
}  // namespace

TEST(SdlTraceLine, ShortFormPutsTheLabelAtColumn27AndTheBodyAt38)
{
    Slot s(200);
    s.line.beginTraceLineDefinition(true, "AppInfo  ");
    s.line.addData("hello");
    s.line.endTraceLineDefinition();
    unsigned long n = 42, sub = 7;
    s.line.injectLineCount(n, sub);
    const std::string t = s.text();
    EXPECT_EQ(t.substr(0, 14), "00000042.007 |");
    EXPECT_EQ(t.substr(26), " |AppInfo  |hello\n");
    EXPECT_EQ(s.line.count(), 38 + 5 + 2);   // visible characters, line feed and NUL
}

TEST(SdlTraceLine, LongFormColumnsPadWithPrettyPrintAndNotWithout)
{
    sdlRuntime().setIdentity(plexor::test::testIdentity());
    static SdlProcessType t = SdlProcessControl::createProcessType("TraceLineProc", 8);
    SdlProcessId to(1, 200, t->sdlProcessNumber, 3);
    SdlProcessId from(2, 100, "CTIRegistrar", 0, 1);
    SdlSignalTagBase tag;
    tag.tagId = 9;
    tag.pid = SdlProcessId(1, 200, 5, 1);
    tag.setUserInfo1("u1");

    Slot plain(400);
    plain.line.beginTraceLineDefinition(false, "SdlSig   ", "Sig", "ready", to, from, tag);
    plain.line.endTraceLineDefinition();
    EXPECT_EQ(plain.text().substr(27),
              "|SdlSig   |Sig|ready|TraceLineProc(1,200," + std::to_string(t->sdlProcessNumber) +
                  ",3)|CTIRegistrar(2,100,*,*)|1,200,5,1.9^*^u1|\n");

    Slot pretty(400);
    pretty.line.beginTraceLineDefinition(true, "SdlSig   ", "Sig", nullptr, SdlProcessId(), from, SdlSignalTagBase());
    const std::string p = pretty.text().substr(0, pretty.line.count());
    const size_t body = 38;
    EXPECT_EQ(p.substr(body, 38), "Sig" + std::string(35, ' '));
    EXPECT_EQ(p.substr(body + 38, 2), " |");
    EXPECT_EQ(p.substr(body + 40, 30), std::string(30, ' '));
    EXPECT_EQ(p.substr(body + 72, 32), std::string(32, ' '));   // null receiver
    EXPECT_EQ(p.substr(body + 106, 32), "CTIRegistrar(2,100,*,*)" + std::string(9, ' '));
    EXPECT_EQ(p.substr(body + 140), std::string(40, ' ') + " |");   // tag id 0
}

TEST(SdlTraceLine, ProcessIdTexts)
{
    sdlRuntime().setIdentity(plexor::test::testIdentity());
    static SdlProcessType t = SdlProcessControl::createProcessType("PidTextProc", 8);
    SdlProcessId noName;
    noName.mSdlNodeId = 4;
    noName.mSdlAppId = 100;
    SdlProcessId foreign(4, 100, 77, 2);
    struct {
        SdlProcessId id;
        std::string text;
    } cases[] = {
        {SdlProcessId(), ""},
        {noName, "UnknownProcessNumber(4,100,0,0)"},
        {SdlProcessId(3, 100, "CTIRegistrar", 0, 1), "CTIRegistrar(3,100,*,*)"},
        {SdlProcessId(1, 200, t->sdlProcessNumber, 6), "PidTextProc(1,200," + std::to_string(t->sdlProcessNumber) + ",6)"},
        {foreign, "UnknownProcessName(4,100,77,2)"},
        {SdlProcessId(1, 200, 999, 1), "UnknownProcessName(1,200,999,1)"},
    };
    for (auto& c : cases) EXPECT_EQ(pid(c.id), c.text) << c.text;
}

TEST(SdlTraceLine, ColumnOfExactWidthGetsNoPadding)
{
    // "UnknownProcessNumber(1234,12,0,0)" is 33 characters; "(12,1,0,0)" makes 30: use a 32-character one.
    SdlProcessId id;
    id.mSdlNodeId = 123;
    id.mSdlAppId = 45;   // "UnknownProcessNumber(123,45,0,0)" = 32 characters
    ASSERT_EQ(pid(id).size(), 32u);
    Slot s(400);
    s.line.beginTraceLineDefinition(true, "SdlSig   ", nullptr, nullptr, id, SdlProcessId(), SdlSignalTagBase());
    EXPECT_EQ(s.text().substr(38 + 40 + 32, 34), "UnknownProcessNumber(123,45,0,0) |");
}

TEST(SdlTraceLine, CountsWrapAndCallersRestart)
{
    Slot s(100);
    s.line.beginTraceLineDefinition(false, "AppInfo  ");
    s.line.endTraceLineDefinition();
    unsigned long n = 100000000, sub = 1000;
    s.line.injectLineCount(n, sub);
    EXPECT_EQ(s.text().substr(0, 14), "00000000.000 |");
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(sub, 0u);
}

// The number is written in place where it fits and through the appender
// where it may not: both give the same columns.
TEST(SdlTraceLine, LineNumberColumnsAtEveryAreaSize)
{
    struct Case {
        int area;
        unsigned long number, sub;
        std::string expected;
    } cases[] = {
        {16, 42, 7, "00000042.007 |"},
        {16, 12345678, 0, std::string(16, ' ')},   // eight digits at width 8 want a 17th character
        {17, 12345678, 999, "12345678.999 |"},
        {17, 0, 0, "00000000.000 |"},
        {60, 99999999, 5, "99999999.005 |"},
    };
    for (const Case& c : cases) {
        Slot s(c.area + 1);
        s.line.beginTraceLineDefinition(false, "AppInfo  ");
        s.line.endTraceLineDefinition();
        unsigned long n = c.number, sub = c.sub;
        s.line.injectLineCount(n, sub);
        EXPECT_EQ(s.bytes.substr(12, c.expected.size()), c.expected) << c.area << " " << c.number;
    }
}

// The time stamp goes to column 14 in place; an area too small for it takes
// what fits, and the line's own text and length stay as they were.
TEST(SdlTraceLine, TimeStampColumnsAtEveryAreaSize)
{
    struct Fixed : FastClockSource {
        unsigned long long ticks() override { return 1; }
        void timeOfDay(timeval& now) override { now = timeval{1772700000, 345000}; }
        bool pause() override { return true; }
    } source;
    fastGettimeofday clock(source);
    const std::string stamp(clock.getTimestamp_HMSmS(true), 12);
    for (int area : {10, 14, 20, 25, 26, 27, 60}) {
        Slot s(area + 1);
        s.line.beginTraceLineDefinition(false, "AppInfo  ");
        s.line.endTraceLineDefinition();
        const std::string before = s.bytes;
        const int count = s.line.count();
        s.line.injectTimeStamp(clock);
        const int from = 12 + (area < 14 ? area : 14);
        const int fits = std::min(12, area - (from - 12));
        EXPECT_EQ(s.bytes.substr(from, fits), stamp.substr(0, fits)) << area;
        EXPECT_EQ(s.bytes.substr(0, from), before.substr(0, from)) << area;
        EXPECT_EQ(s.bytes.substr(from + fits), before.substr(from + fits)) << area;
        EXPECT_EQ(s.line.count(), count) << area;
    }
}

TEST(SdlTraceLine, OverlongTextIsCutAndTheLineStillEnds)
{
    Slot s(60);   // room 59
    s.line.beginTraceLineDefinition(false, "AppInfo  ");
    s.line.addData(std::string(100, 'x'));
    EXPECT_EQ(s.line.room(), 0);
    s.line.addData("more");
    s.line.endTraceLineDefinition();
    const std::string t = s.text();
    EXPECT_EQ(t.size(), 58u);   // 59 characters, the last two became line feed and NUL
    EXPECT_EQ(t.back(), '\n');
    EXPECT_EQ(t.substr(38), std::string(19, 'x') + "\n");
    EXPECT_EQ(s.bytes[12 + 59], '\0');   // the guard
}

TEST(SdlTraceLine, TooSmallForALabelWritesNothing)
{
    Slot s(20);
    s.line.beginTraceLineDefinition(false, "AppInfo  ");
    EXPECT_EQ(s.line.room(), 0);
    EXPECT_EQ(s.line.count(), 19);
}

// Around the room the label needs: the label goes out whole, cut, or not at
// all, and the line end takes the last two places it can.
TEST(SdlTraceLine, LabelAndLineEndAtTheEdgesOfTheRoom)
{
    const std::string blank(27, ' ');
    struct Case {
        int room;
        const char* label;
        std::string text;
    } cases[] = {
        {27, "AppInfo  ", std::string(25, ' ') + "\n"},
        {28, "AppInfo  ", blank.substr(0, 26) + "\n"},
        {29, "AppInfo  ", blank + "\n"},
        {37, "AppInfo  ", blank + "|AppInfo\n"},
        {38, "AppInfo  ", blank + "|AppInfo \n"},
        {39, "AppInfo  ", blank + "|AppInfo  \n"},
        {40, "AppInfo  ", blank + "|AppInfo  |\n"},
        {60, "", blank + "||\n"},
        {60, nullptr, blank + "||\n"},
        {60, "IllegalTraceType", blank + "|IllegalTraceType|\n"},
    };
    for (const Case& c : cases) {
        Slot s(c.room + 1);
        s.line.beginTraceLineDefinition(false, c.label);
        s.line.endTraceLineDefinition();
        const std::string which = std::to_string(c.room) + " " + (c.label ? c.label : "null");
        EXPECT_EQ(s.text().substr(1), c.text.substr(1)) << which;   // column 0 waits for the number
        EXPECT_EQ(s.line.count(), static_cast<int>(c.text.size()) + 1) << which;
        EXPECT_EQ(s.bytes[12 + c.room], '\0') << c.room;   // the guard
    }
}

TEST(SdlTraceLine, DeliveryField)
{
    struct {
        SignalTraceType type;
        SignalPriority priority;
        SdlQueueCounts counts;
        const char* text;
    } cases[] = {
        {SignalThreadedWithPriorities, kNormalPriority, {0, 3, 0, 0, 0, 0}, "[T:N-H:0,N:3,L:0,V:0,Z:0,D:0] "},
        {SignalRouterThread, kHighPriority, {1, 2, 3, 4, 5, 6}, "[R:H-H:1,N:2,L:3,V:4,Z:5,D:6] "},
        {SignalThreadedNoPriorities, kLazyPriority, {-1, 7, 0, 0, 0, 0}, "[T:Z-N:7] "},
        {SignalSaveQueue, kDeletePriority, {0, -2, 0, 0, 0, 0}, "[U:U-H:0,N:-2,L:0,V:0,Z:0,D:0] "},
        {SignalRouterThread, kLowestPriority, {}, "[R:V-H:0,N:0,L:0,V:0,Z:0,D:0] "},
        {SignalRouterThread, kDbUpdatePriority, {}, "[R:D-H:0,N:0,L:0,V:0,Z:0,D:0] "},
        {SignalRouterThread, kLowPriority, {}, "[R:L-H:0,N:0,L:0,V:0,Z:0,D:0] "},
    };
    for (auto& c : cases) {
        Slot s(200);
        s.line.beginTraceLineDefinition(false, "SdlSig   ");
        s.line.formatDelivery(c.type, c.priority, c.counts);
        EXPECT_EQ(std::string(s.line.head() + 38, s.line.count() - 38), c.text);
    }
}

TEST(SdlTraceLine, AlarmTextAndPrintf)
{
    Slot s(300);
    s.line.beginTraceLineDefinition(false, "AlarmErr ");
    s.line.formatAlarmEventInfo("Cls", "Name", "Error", "msg");
    EXPECT_EQ(std::string(s.line.head() + 38, s.line.count() - 38),
              "AlarmClass: Cls, AlarmName: Name, AlarmSeverity: Error, AlarmMessage: msg");
}
