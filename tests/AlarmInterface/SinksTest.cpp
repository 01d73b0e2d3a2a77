/*
 * Feeds hand-made alarm records to five alarm sinks and compares what each puts out with exact
 * text: a UDP datagram, calls on the SDL log, SDI trace lines, syslog entries and status table
 * calls. Each test puts its own receiver in place, such as a bound socket, a recording subclass or
 * a factory, then builds the sink and calls handleEvent on it. Receivers that replace a
 * process-wide service are shared state, so their order of install, use and restore matters.
 * Results that may arrive late are polled with a time limit.
 */
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "AlarmInterface/DataCollectorAlarmMonitor.h"
#include "AlarmInterface/EventLogAlarmMonitor.h"
#include "AlarmInterface/SDIAlarmMonitor.h"
#include "AlarmInterface/SDLAlarmMonitor.h"
#include "AlarmInterface/TrapsAlarmMonitor.h"
#include "AlarmTestSupport.h"
#include "SDITrace/SDIGOFSingleton.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "support/Eventually.h"
#include "support/InstalledRuntime.h"

using namespace alarmtest;

namespace {

TEST(TrapSink, SendsTheRecordAsOneDatagramWithSpecialsEscaped)
{
    // A port of 0 makes the sink fall back to its default, 61441.
    EXPECT_EQ(TrapsAlarmMonitor("x", 0).port(), 61441);
    int port = 0;
    // Bound before the sink exists: the call fills in the port the sink must send to, and the
    // kernel queues the datagram until it is read.
    const int fd = boundSocket(SOCK_DGRAM, port);
    TrapsAlarmMonitor sink("Orvex Plexor", port);
    EXPECT_STREQ(sink.SubFacilityName(), "ORVEXDORVANE");
    // One parameter per value kind, so each Type word is covered. In the string, the quote and the
    // angle brackets are escaped and the slash stays as it is.
    Alarm a("C", 3, "Name", "d", {AlarmValue("Who", "a\"/><x"), AlarmValue("N", 5), AlarmValue("U", 7u),
                                  AlarmValue("B", true), AlarmValue("F", 0.5f)});
    sink.handleEvent(a.record, nullptr);
    pollfd p{fd, POLLIN, 0};
    // The wait is bounded, so a datagram that never comes fails the test instead of blocking recv.
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    char buf[6000];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0),
              "<Alarm Name=\"CALLMGMT-ORVEXDORVANE-Name\" Sev=\"3\" Time=\"1767186309\">"
              "<Param Name=\"Who\" Type=\"String\" Value=\"a&quot;/&gt;&lt;x\"></Param>"
              "<Param Name=\"N\" Type=\"Int\" Value=\"5\"></Param>"
              "<Param Name=\"U\" Type=\"UInt\" Value=\"7\"></Param>"
              "<Param Name=\"B\" Type=\"Bool\" Value=\"1\"></Param>"
              "<Param Name=\"F\" Type=\"Float\" Value=\"0.500000\"></Param></Alarm>");

    // The 60 values alone take 60 x 120 = 7200 bytes, more than the 5000 the record must stay
    // under, so parameters have to be dropped. The last 16 characters show that the cut falls
    // between whole Param elements and that the Alarm element is still closed.
    std::vector<AlarmValue> many;
    for (int i = 0; i < 60; ++i)
        many.emplace_back("Param", std::string(120, 'v'));
    Alarm big("C", 3, "Big", nullptr, many);
    sink.handleEvent(big.record, nullptr);
    const std::string record = sink.lastRecord();
    EXPECT_LT(record.size(), 5000u);
    EXPECT_EQ(record.substr(record.size() - 16), "</Param></Alarm>");
    close(fd);

    // The setter normalises its text: the hyphen and the blank go, letters become capitals, and
    // the underscore stays.
    sink.SubFacilityName("a-b c_d");
    EXPECT_STREQ(sink.SubFacilityName(), "ABC_D");
}

// Stands in for the SDL log and keeps each call as one line joined by bars. The first field tells
// which of the three overrides the sink picked, so routing and text are checked together.
class RecordingSdlLog : public SdlSystemLog {
public:
    void errAlarmEvent(const char* cls, const char* name, const char* severity, const char* message) override
    {
        add("err", cls, name, severity, message);
    }
    void warnAlarmEvent(const char* cls, const char* name, const char* severity, const char* message) override
    {
        add("warn", cls, name, severity, message);
    }
    void infoAlarmEvent(const char* cls, const char* name, const char* severity, const char* message) override
    {
        add("info", cls, name, severity, message);
    }
    void add(const char* kind, const char* cls, const char* name, const char* severity, const char* message)
    {
        lines.push_back(std::string(kind) + "|" + cls + "|" + name + "|" + severity + "|" + message);
    }
    std::vector<std::string> lines;
};

TEST(SdlSink, WritesTheAlarmLineWithItsSeverityWord)
{
    RecordingSdlLog log;
    // The log below is a local object, so the earlier service is kept and put back before the
    // first ASSERT, which could leave the test early with the runtime still pointing at a dead
    // object.
    SdlSystemLog* before = sdlRuntime().systemLog();
    plexor::test::useService(&SdlRuntimeServices::systemLog, &log);
    SDLAlarmMonitor sink("test");
    Alarm a("Cat", 8, "Name", "Desc", {AlarmValue("P", 1), AlarmValue("Q", "x")});
    sink.handleEvent(a.record, nullptr);
    // Reuses the record with its parameters cleared. Severity 4 must arrive through the warn call
    // and 6 through the info call, while 8 above went through err.
    for (int s : {4, 6}) {
        a.record.severity = static_cast<AlarmDefStruct::Severity>(s);
        a.record.vParams.clear();
        sink.handleEvent(a.record, nullptr);
    }
    plexor::test::useService(&SdlRuntimeServices::systemLog, before);
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0], "err|Cat|Name|Emergency|, AlarmDescription: Desc, AlarmParameters:  P:1, Q:x,");
    EXPECT_EQ(log.lines[1], "warn|Cat|Name|Warning|, AlarmDescription: Desc, AlarmParameters: ");
    EXPECT_EQ(log.lines[2], "info|Cat|Name|Information|, AlarmDescription: Desc, AlarmParameters: ");
    // Index 8 lies past Debug and reads Emergency again, the same word as 0.
    const char* words[] = {"Emergency", "Alert", "Critical", "Error", "Warning", "Notice", "Information", "Debug",
                           "Emergency"};
    for (int s = 0; s <= 8; ++s)
        EXPECT_STREQ(SDLAlarmMonitor::severityWord(s), words[s]);
}

// Records lines of the Layer form and leaves the other forms to the base class. A null second tag
// or device is stored as a dash, so it can't be mistaken for an empty text.
class RecordingSdi : public SDIBase {
public:
    RecordingSdi() : SDIBase("test", 0) {}
    bool write(const SDILine& l) override
    {
        if (l.form != SDILineForm::Layer) return SDIBase::write(l);
        lines.push_back(std::string(l.tag) + "|" + (l.second ? l.second : "-") + "|" + (l.device ? l.device : "-") +
                        "|" + std::to_string(l.mask) + "|" + l.text);
        return true;
    }
    std::vector<std::string> lines;
};

TEST(SdiSink, TagsTheLineWithAddressOrDevice)
{
    // The raw pointer goes into the singleton and is kept here to read the lines back; the test
    // does not delete it.
    auto* sdi = new RecordingSdi;
    SDIGOFSingleton<SDIBase>::install(SDI_CIID_APP, sdi);
    SDIAlarmMonitor sink("test");
    // With both a device and an address present, the address decides the tag, AlarmA. The third
    // argument replaces the printed label, giving Dev:D.
    Alarm both("C", 3, "Name", "Desc", {AlarmValue("DeviceName", "D", "Dev"), AlarmValue("IPAddr", "A")});
    sink.handleEvent(both.record, nullptr);
    // Without an address the tag becomes AlarmD. The null description prints as nothing, which
    // leaves two blanks after the dash.
    Alarm device("C", 3, "Name", nullptr, {AlarmValue("DeviceName", "D")});
    sink.handleEvent(device.record, nullptr);
    ASSERT_EQ(sdi->lines.size(), 2u);
    EXPECT_EQ(sdi->lines[0], "AlarmA|A|D|4294967295|Name - Desc Dev:D IPAddr:A");
    EXPECT_EQ(sdi->lines[1], "AlarmD|-|D|4294967295|Name -  DeviceName:D");
}

TEST(EventLogSink, WritesNumberedLinesAtLocal7WithOrWithoutThread)
{
    char host[256];
    EventLogAlarmMonitor::GetHostName(host);
    EXPECT_EQ(std::string(host).find("(none)"), std::string::npos);
    // Both modes must give the same lines. The receiver is declared outside the sink's scope, so
    // it outlives the sink in each pass.
    for (bool threaded : {false, true}) {
        LocalSyslog local;
        {
            EventLogAlarmMonitor sink("test", threaded);
            Alarm a("C", 3, "Name", "Text", {AlarmValue("Who", "w\nx")});
            sink.handleEvent(a.record, nullptr);
            sink.handleEvent(a.record, nullptr);
            std::vector<std::pair<int, std::string>> got;
            // One take() may return just the first of the two lines, so the results are gathered
            // until both are there.
            eventually([&] {
                auto more = local.take();
                got.insert(got.end(), more.begin(), more.end());
                return got.size() >= 2;
            });
            ASSERT_EQ(got.size(), 2u);
            // The priority joins facility and severity, here 184 + 3 = 187.
            EXPECT_EQ(got[0].first, LOG_LOCAL7 | 3);
            const std::string start = "0: " + std::string(host) + ": Dec 31 2025 13:05:09.";
            EXPECT_EQ(got[0].second.substr(0, start.size()), start) << got[0].second;
            EXPECT_NE(got[0].second.find(" UTC :  %QV_CTI-3-Name: %[Who=w\\x0ax]: Text"), std::string::npos)
                << got[0].second;
            EXPECT_EQ(got[1].second.substr(0, 3), "1: ");
        }
    }
}

// The server's status tables exist before the server goes on to listen: a
// monitoring reader that comes at once never finds them missing.
TEST(DataCollectorSink, MakesItsStatusTablesBeforeItIsReturned)
{
    std::atomic<bool> made{false};
    std::thread::id madeOn;
    // The factory notes its thread. Finding the flag set right after construction, with this
    // thread's id, proves that the constructor called it directly and did not leave it to a
    // worker.
    CtiDataCollectorAlarmMonitor sink("test", [&] {
        madeOn = std::this_thread::get_id();
        made = true;
        return std::make_unique<RecordingStatusTables>();
    });
    EXPECT_TRUE(made);
    EXPECT_NE(sink.statusTables(), nullptr);
    ASSERT_TRUE(eventually([&] { return made.load(); }));
    EXPECT_EQ(madeOn, std::this_thread::get_id());
}

TEST(DataCollectorSink, TurnsTheNineAlarmsIntoStatusTableCalls)
{
    // Borrowed pointer: the factory hands ownership to the sink, so it is valid only while the
    // sink lives.
    RecordingStatusTables* tables = nullptr;
    CtiDataCollectorAlarmMonitor sink("test", [&tables] {
        auto t = std::make_unique<RecordingStatusTables>();
        tables = t.get();
        return t;
    });
    const char* P = "PlexorAlarmCatalog";
    std::vector<Alarm> alarms;
    alarms.emplace_back(P, 6, "CtiProviderOpened", nullptr,
                        std::vector<AlarmValue>{AlarmValue("CTIconnectionId", 7), AlarmValue("CTIAppID", "A"),
                                                AlarmValue("IPAddress", "I"), AlarmValue("IPv6Address", "J"),
                                                AlarmValue("LoginUserId", "U"), AlarmValue("ReasonCode", 0)});
    // Parameter names are matched by exact case for this alarm: the value under IPAddress is
    // ignored and the one under IPaddress is taken.
    alarms.emplace_back(P, 4, "CtiProviderOpenFailure", nullptr,
                        std::vector<AlarmValue>{AlarmValue("IPAddress", "wrong"), AlarmValue("IPaddress", "I"),
                                                AlarmValue("Reason", 9)});
    // An opened device reports no associated address, so the x must not show up, while the closed
    // device below does report its Z.
    alarms.emplace_back(P, 6, "CtiDeviceOpened", nullptr,
                        std::vector<AlarmValue>{AlarmValue("DeviceName", "SEP1"), AlarmValue("AssociatedZQIpAddr", "x"),
                                                AlarmValue("MediaControlled", true), AlarmValue("DeviceType", 7)});
    alarms.emplace_back(P, 6, "CtiDeviceClosed", nullptr,
                        std::vector<AlarmValue>{AlarmValue("AssociatedZQIpAddr", "Z"), AlarmValue("Reason", 2)});
    // A repeated DirNum is joined in order, 10 and 01 giving 1001. The connection id is accepted
    // as unsigned here and as signed in the provider alarm.
    alarms.emplace_back(P, 6, "CtiLineOpened", nullptr,
                        std::vector<AlarmValue>{AlarmValue("DirNum", "10"), AlarmValue("DirNum", "01"),
                                                AlarmValue("CTIconnectionId", 3u)});
    alarms.emplace_back("OtherCatalog", 6, "CtiLineOpened", nullptr, std::vector<AlarmValue>{});
    alarms.emplace_back("", 6, "CtiLineClosed", nullptr, std::vector<AlarmValue>{});
    alarms.emplace_back(P, 6, "CtiLineClosed", nullptr, std::vector<AlarmValue>{});
    for (Alarm& a : alarms)
        sink.handleEvent(a.record, nullptr);
    const std::vector<std::string> expected = {
        "Provider 1 7 A I J U 0 1767186309", "Provider 3 0  I   9 1767186309",
        "Device 1 0 SEP1    1 7 0 1767186309", "Device 2 0    Z 0 0 2 1767186309",
        "Line 1 3 1001   0 1767186309",    "Line 2 0    0 1767186309",
    };
    std::vector<std::string> got;
    // The borrowed pointer is followed only once the sink reports its tables. Polling stops at the
    // expected count, and the comparison after it also checks the order.
    eventually([&] {
        if (sink.statusTables() != nullptr)
            got = tables->calls();
        return got.size() >= expected.size();
    });
    EXPECT_EQ(got, expected);
}

} // namespace
