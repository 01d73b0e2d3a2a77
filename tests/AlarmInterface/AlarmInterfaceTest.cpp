/*
 * Drives the alarm interface end to end: a catalog written to disk is bound, alarms are sent
 * through an instance, and recording sinks show what was delivered, under which names and at which
 * severity. The interface's state is static and shared by its instances, so each test runs between
 * an init in the set-up and a terminate in the tear-down. Within a run the order is init with a
 * configuration, then registering sinks under monitor names, then binding catalogs, then sending.
 * Taking a sink's records empties it, so a test drains a sink before it counts the next delivery.
 * Results are compared as plain numbers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AlarmInterface/AlarmCatalogs.h"
#include "AlarmInterface/AlarmInterface.h"
#include "AlarmTestSupport.h"

using namespace alarmtest;

namespace {

// The entries are built for particular cases. The second "Plain" and the second "Count" differ
// from the first ones, so a test can tell which definition is used: the first, with severity 6 and
// the text "Count Shown". Sev0 to Sev6 carry the number their keyword must yield. The routing
// alarms share severity 3, which passes the level of each sink, so their deliveries depend on the
// routing list alone.
const char* kTestCatalog = R"(<?xml version="1.0"?>
<Catalogs>
  <!-- comment between elements -->
  <CatalogList SubFacility="TEST">
    <Alarm Name="Plain" Severity="INFORMATIONAL_ALARM">
      <Description>Plain alarm</Description>
      <Explanation>Why</Explanation>
      <RecommendedAction>Nothing</RecommendedAction>
      <StatedAlarmDefinition KeyParameter="Count"/>
      <ParameterList>
        <Int ParamName="Count"><ParamNameText>Count Shown</ParamNameText></Int>
        <String ParamName="Who"><ParamNameText>Who Shown</ParamNameText></String>
        <Enum ParamName="Mode"><ParamNameText>Mode Shown</ParamNameText></Enum>
        <Double ParamName="Ratio"><ParamNameText>Ratio Shown</ParamNameText></Double>
        <String ParamName="Lost"></String>
        <Int ParamName="Count"><ParamNameText>Second definition</ParamNameText></Int>
      </ParameterList>
    </Alarm>
    <Alarm Name="Plain" Severity="EMERGENCY_ALARM"><Description>repeated entry</Description></Alarm>
    <Alarm Name="SyslogOnly" Severity="ERROR_ALARM">
      <RoutingList RouteTo="ListedOnly"><Monitor>Sys Log</Monitor><Monitor/></RoutingList>
    </Alarm>
    <Alarm Name="NotSyslog" Severity="ERROR_ALARM">
      <RoutingList RouteTo="UnListedOnly"><Monitor>Sys Log</Monitor></RoutingList>
    </Alarm>
    <Alarm Name="AltListed" Severity="ERROR_ALARM">
      <RoutingList RouteTo="ListedOnly"><Monitor>Sys Log</Monitor><Monitor>Alternate Syslog</Monitor></RoutingList>
    </Alarm>
    <Alarm Name="AltOnly" Severity="ERROR_ALARM">
      <RoutingList RouteTo="ListedOnly"><Monitor>Alternate Syslog</Monitor></RoutingList>
    </Alarm>
    <Alarm Name="OtherRoute" Severity="ERROR_ALARM">
      <RoutingList RouteTo="Everywhere"><Monitor>Sys Log</Monitor></RoutingList>
    </Alarm>
    <Alarm Name="Sev0" Severity="EMERGENCY_ALARM"/>
    <Alarm Name="Sev1" Severity="ALERT_ALARM"/>
    <Alarm Name="Sev2" Severity="CRITICAL_ALARM"/>
    <Alarm Name="Sev3" Severity="ERROR_ALARM"/>
    <Alarm Name="Sev4" Severity="WARNING_ALARM"/>
    <Alarm Name="Sev5" Severity="NOTICE_ALARM"/>
    <Alarm Name="Sev6" Severity="INFORMATIONAL_ALARM"/>
    <Alarm Name="Sev7" Severity="MAJOR_ALARM"/>
  </CatalogList>
  <CatalogList SubFacility="IGNORED"><Alarm Name="Ignored" Severity="ERROR_ALARM"/></CatalogList>
</Catalogs>)";

// Starts one run of the interface for each test, with three sinks of different levels. An ordinary
// alarm passes a sink when its severity number is not above the sink's level, so 3 reaches both
// enabled sinks and 4 reaches the Event Log but not the Sys Log.
class AlarmInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testRoot();
        writeFile(catalogPath("TestCatalog"), kTestCatalog);
        config.SetClusterInfo("ClusterX");
        // The last argument switches the monitor on or off. The SDI has the widest level but
        // starts disabled, so what arrives there shows a delivery that ignores the switch.
        config.SetMonitorInformation("Sys Log", AlarmDefStruct::Error, "", 1);
        config.SetMonitorInformation("Event Log", AlarmDefStruct::Informational, "", 1);
        config.SetMonitorInformation("SDI", AlarmDefStruct::Debug, "", 0);
        // The order matters: registering a sink needs a monitor name from the configuration (12
        // otherwise), and binding before init gives 1001. The catalog file must also exist by the
        // time it is bound, or bind returns 6.
        ASSERT_EQ(AlarmInterface::init("Test App", &config), 0);
        ASSERT_EQ(AlarmInterface::registerMonitor(&syslog, "Sys Log"), 0);
        ASSERT_EQ(AlarmInterface::registerMonitor(&eventLog, "Event Log"), 0);
        ASSERT_EQ(AlarmInterface::registerMonitor(&sdi, "SDI"), 0);
        ASSERT_EQ(AlarmInterface::bind("TestCatalog"), 0);
    }
    // Also ends the second run in the test that terminates and initialises again by itself, so the
    // next test's init doesn't meet a running interface, which would answer 5.
    void TearDown() override { AlarmInterface::terminate(); }

    // The interface points at its configuration and sinks until terminate():
    // all of them outlive the tear-down, a second run's too.
    CRegistryConfigData config, secondConfig;
    RecordingSink syslog, eventLog, sdi, secondSink;
};

TEST_F(AlarmInterfaceTest, KnownAlarmCarriesCatalogTextsAndParametersInOrder)
{
    AlarmInterface alarms("TestCatalog");
    // Added before Beta on purpose: the application's own parameters are delivered in order of
    // name, so Beta comes out first. Beta is given no text to show, and its name takes that place.
    AlarmValue app("Zeta", "z");
    ASSERT_EQ(alarms.setAppInfo(app, "Zeta Shown"), 0);
    AlarmValue beta("Beta", 2);
    ASSERT_EQ(alarms.setAppInfo(beta, nullptr), 0);
    // Passes a number for an Enum and text for a Double, and neither is marked as a wrong type.
    // The severity comes from the catalog, 6 here.
    ASSERT_EQ(alarms.send("Plain", AlarmDefStruct::CatalogSeverity, AlarmValue("Count", 3), AlarmValue("Mode", 1),
                          AlarmValue("Ratio", "0.5")),
              0);
    EXPECT_TRUE(syslog.take().empty());   // severity 6 is past Error
    auto got = eventLog.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].catalog, "TestCatalog");
    EXPECT_EQ(got[0].name, "Plain");
    EXPECT_EQ(got[0].severity, 6);
    EXPECT_EQ(got[0].description, "Plain alarm");
    const std::string node = alarmNodeName();
    // The sent parameters come first in the order of the call, then the three the interface adds
    // itself, then those set with setAppInfo.
    const std::vector<Param> expected = {
        {"Count", "Count Shown", "3"},   {"Mode", "Mode Shown", "1"},     {"Ratio", "Ratio Shown", "0.5"},
        {"AppID", "App ID", "Test App"}, {"ClusterID", "Cluster ID", "ClusterX"}, {"NodeID", "Node ID", node},
        {"Beta", "Beta", "2"},           {"Zeta", "Zeta Shown", "z"},
    };
    EXPECT_EQ(got[0].params, expected);
    EXPECT_TRUE(sdi.take().empty());   // disabled
}

TEST_F(AlarmInterfaceTest, UnknownAlarmsAndParametersAreMarkedAndReachEverySink)
{
    AlarmInterface alarms("TestCatalog");
    // An alarm missing from a bound catalog is still accepted: it goes out at severity 3 with a
    // marked name, and even the disabled SDI gets it. Its parameter X stays unmarked, since there
    // is no definition to hold it against.
    ASSERT_EQ(alarms.send("NoSuchAlarm", AlarmDefStruct::CatalogSeverity, AlarmValue("X", 1)), 0);
    for (RecordingSink* sink : {&syslog, &eventLog, &sdi}) {
        auto got = sink->take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].name, "UNKNOWN_ALARM:NoSuchAlarm");
        EXPECT_EQ(got[0].severity, 3);
        EXPECT_EQ(got[0].description, "(none)");
        EXPECT_EQ(got[0].params[0], (Param{"X", "X", "1"}));
    }

    struct Case {
        AlarmDefStruct::Severity raised;
        int delivered;
    };
    // An alarm with a parameter the catalog can't match goes out at severity 3 or more urgent. The
    // catalog's 6 and the raised Warning, 4, both become 3, while Critical, 2, stays as it is.
    for (const Case c : {Case{AlarmDefStruct::CatalogSeverity, 3}, Case{AlarmDefStruct::Critical, 2},
                         Case{AlarmDefStruct::Warning, 3}}) {
        // Foo is not in the catalog, and Count is defined as an Int but sent as text. The first
        // mark is put before the sent name, the second before the catalog's text, which is why
        // "Count Shown" appears in the name as well. Who matches and keeps its own name beside the
        // marked ones.
        ASSERT_EQ(alarms.send("Plain", c.raised, AlarmValue("Foo", 1), AlarmValue("Count", "3"),
                              AlarmValue("Who", "w")),
                  0);
        auto got = sdi.take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].severity, c.delivered);
        EXPECT_EQ(got[0].params[0], (Param{"UNKNOWN_PARAMNAME:Foo", "UNKNOWN_PARAMNAME:Foo", "1"}));
        EXPECT_EQ(got[0].params[1], (Param{"UNKNOWN_PARAMTYPE:Count Shown", "UNKNOWN_PARAMTYPE:Count Shown", "3"}));
        EXPECT_EQ(got[0].params[2], (Param{"Who", "Who Shown", "w"}));
        syslog.take();
        eventLog.take();
    }

    // Contrasts two ways of having no catalog. An instance made for a catalog that was not bound
    // refuses to send with 1002; one made while its catalog was bound keeps the name after unBind
    // and still delivers, with the catalog's name marked and the alarm's left alone.
    AlarmInterface unbound("NoCatalog");
    EXPECT_EQ(unbound.send("Plain", AlarmDefStruct::CatalogSeverity), 1002);
    ASSERT_EQ(AlarmInterface::unBind("TestCatalog"), 0);
    ASSERT_EQ(alarms.send("Plain", AlarmDefStruct::CatalogSeverity), 0);
    auto got = sdi.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].catalog, "UNKNOWN_CATALOG:TestCatalog");
    EXPECT_EQ(got[0].name, "Plain");
    EXPECT_EQ(AlarmInterface::unBind("TestCatalog"), 32);
}

TEST_F(AlarmInterfaceTest, ResultCodesOfUnboundAndTerminatedInterfaces)
{
    AlarmInterface alarms("TestCatalog");
    EXPECT_EQ(alarms.send("", AlarmDefStruct::CatalogSeverity), 1002);
    EXPECT_EQ(alarms.send(nullptr, AlarmDefStruct::CatalogSeverity), 1002);
    // NodeID is a parameter the interface supplies itself, so setting it gives the same 51 as
    // setting Fresh twice.
    AlarmValue node("NodeID", "n");
    EXPECT_EQ(alarms.setAppInfo(node, nullptr), 51);
    AlarmValue fresh("Fresh", 1);
    EXPECT_EQ(alarms.setAppInfo(fresh, nullptr), 0);
    EXPECT_EQ(alarms.setAppInfo(fresh, nullptr), 51);
    EXPECT_EQ(alarms.deleteAppInfo("Never"), 61);
    EXPECT_EQ(alarms.deleteAppInfo("Fresh"), 0);

    // A local sink is enough here because each attempt to register it fails. One that succeeded
    // would leave the interface pointing at it after the test body ends and before the tear-down
    // terminates.
    RecordingSink extra;
    EXPECT_EQ(AlarmInterface::registerMonitor(&extra, "Sys Log"), 11);
    EXPECT_EQ(AlarmInterface::registerMonitor(&extra, "No Such Monitor"), 12);
    EXPECT_EQ(AlarmInterface::registerMonitor(nullptr, "Sys Log"), 13);
    EXPECT_EQ(AlarmInterface::unregisterMonitor(&extra), 21);
    EXPECT_EQ(AlarmInterface::init("Again", &config), 5);
    // The missing configuration is reported ahead of the running interface: the same call with a
    // configuration gives 5.
    EXPECT_EQ(AlarmInterface::init("Again", nullptr), 1003);
    // Binding a catalog that is already bound succeeds. A name that leads out of the catalog
    // folder is refused with 31, like a null one, while a plain name without a file gives 6.
    EXPECT_EQ(AlarmInterface::bind("TestCatalog"), 0);
    EXPECT_EQ(AlarmInterface::bind(nullptr), 31);
    EXPECT_EQ(AlarmInterface::bind("../../etc/passwd"), 31);
    EXPECT_EQ(AlarmInterface::bind("Missing"), 6);

    ASSERT_EQ(AlarmInterface::terminate(), 0);
    EXPECT_EQ(alarms.send("Plain", AlarmDefStruct::CatalogSeverity), 1001);
    EXPECT_FALSE(alarms.willTrace("Plain"));
    EXPECT_EQ(AlarmInterface::bind("TestCatalog"), 1001);
    EXPECT_EQ(AlarmInterface::reRead(), 1001);
    EXPECT_EQ(AlarmInterface::reRead(CDBString("")), 1001);
    // Made while the interface is down, so it takes no catalog name. It stays that way: after the
    // second init and bind below it still answers 1002, whereas the instance from the first run
    // sends again.
    AlarmInterface beforeInit("TestCatalog");
    EXPECT_EQ(beforeInit.catalogName(), "");

    // A second run of the interface, with the instance of the first still alive.
    CRegistryConfigData& second = secondConfig;
    second.SetMonitorInformation("Event Log", AlarmDefStruct::Debug, "", 1);
    RecordingSink& sink = secondSink;
    ASSERT_EQ(AlarmInterface::init("Second", &second), 0);
    ASSERT_EQ(AlarmInterface::registerMonitor(&sink, "Event Log"), 0);
    ASSERT_EQ(AlarmInterface::bind("TestCatalog"), 0);
    EXPECT_EQ(beforeInit.send("Plain", AlarmDefStruct::CatalogSeverity), 1002);
    ASSERT_EQ(alarms.send("Sev3", AlarmDefStruct::CatalogSeverity), 0);
    auto got = sink.take();
    ASSERT_EQ(got.size(), 1u);
    // The alarm is sent without parameters, so the first one delivered is the interface's own
    // AppID, which must carry the name given to the second init.
    EXPECT_EQ(got[0].params[0], (Param{"AppID", "App ID", "Second"}));
}

TEST_F(AlarmInterfaceTest, SeverityKeywordsAndTheRaisedSeverityRoute)
{
    AlarmInterface alarms("TestCatalog");
    // Traced for two values: Sev3 reaches both sinks, Sev4 the Event Log alone. Sev7, whose
    // keyword is MAJOR_ALARM, reaches neither, and send still returns 0.
    for (int s = 0; s <= 7; ++s) {
        const std::string name = "Sev" + std::to_string(s);
        ASSERT_EQ(alarms.send(name.c_str(), AlarmDefStruct::CatalogSeverity), 0);
        auto got = eventLog.take();
        if (s <= 6) {
            ASSERT_EQ(got.size(), 1u) << name;
            EXPECT_EQ(got[0].severity, s);
        } else {
            EXPECT_TRUE(got.empty());
        }
        EXPECT_EQ(syslog.take().size(), s <= 3 ? 1u : 0u) << name;
    }
    // Catalog Informational raised at Critical reaches the sink set for Error;
    // raised at Debug it no longer reaches the one set for Informational.
    ASSERT_EQ(alarms.send("Sev6", AlarmDefStruct::Critical), 0);
    auto got = syslog.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].severity, 2);
    EXPECT_EQ(eventLog.take().size(), 1u);
    ASSERT_EQ(alarms.send("Sev6", AlarmDefStruct::Debug), 0);
    EXPECT_TRUE(eventLog.take().empty());
    EXPECT_TRUE(syslog.take().empty());

    // willTrace answers without sending. Sev6 is taken by the Event Log, and the alarm from the
    // catalog's second CatalogList is not traced.
    EXPECT_TRUE(alarms.willTrace("Sev6"));
    EXPECT_FALSE(alarms.willTrace("Sev7"));
    EXPECT_FALSE(alarms.willTrace("Ignored"));
}

TEST_F(AlarmInterfaceTest, RoutingListsSelectMonitors)
{
    // Enables the SDI in the configuration and has the running interface read it again, so that
    // all three sinks can take part in the routing.
    config.SetMonitorInformation("SDI", AlarmDefStruct::Debug, "", 1);
    ASSERT_EQ(AlarmInterface::reRead(), 0);
    AlarmInterface alarms("TestCatalog");
    struct Case {
        const char* alarm;
        size_t syslog, eventLog, sdi;
        bool alternate;
    };
    // ListedOnly delivers to the named monitors, UnListedOnly to the others, and an unfamiliar
    // RouteTo to all three sinks. "Alternate Syslog" beside "Sys Log" sets the record's alternate
    // flag; on its own it selects no sink. An empty Monitor element in SyslogOnly changes nothing.
    const Case cases[] = {
        {"SyslogOnly", 1, 0, 0, false}, {"NotSyslog", 0, 1, 1, false}, {"AltListed", 1, 0, 0, true},
        {"AltOnly", 0, 0, 0, false},    {"OtherRoute", 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(alarms.send(c.alarm, AlarmDefStruct::CatalogSeverity), 0);
        auto s = syslog.take();
        EXPECT_EQ(s.size(), c.syslog) << c.alarm;
        EXPECT_EQ(eventLog.take().size(), c.eventLog) << c.alarm;
        EXPECT_EQ(sdi.take().size(), c.sdi) << c.alarm;
        // The flag can be read only from a delivered record, so the table's value is not examined
        // for NotSyslog and AltOnly.
        if (!s.empty()) {
            EXPECT_EQ(s[0].alternate, c.alternate) << c.alarm;
        }
    }
}

TEST_F(AlarmInterfaceTest, CatalogsWithDocumentTypesOrWithoutCatalogListAreRefused)
{
    writeFile(catalogPath("Entity"), R"(<?xml version="1.0"?>
<!DOCTYPE c [<!ENTITY secret SYSTEM "file:///etc/passwd">]>
<c><CatalogList><Alarm Name="Leak" Severity="ERROR_ALARM"><Description>&secret;</Description></Alarm></CatalogList></c>)");
    writeFile(catalogPath("ExternalDtd"), R"(<?xml version="1.0"?>
<!DOCTYPE c SYSTEM "http://127.0.0.1:1/none.dtd">
<c><CatalogList><Alarm Name="A" Severity="ERROR_ALARM"/></CatalogList></c>)");
    writeFile(catalogPath("RootIsList"), R"(<CatalogList><Alarm Name="A" Severity="ERROR_ALARM"/></CatalogList>)");
    writeFile(catalogPath("Empty"), "");
    writeFile(catalogPath("Broken"), "<c><CatalogList><Alarm Name=\"A\" Severity=\"ERROR_ALARM\"/></CatalogList>");
    EXPECT_EQ(AlarmInterface::bind("Entity"), 31);
    EXPECT_EQ(AlarmInterface::bind("ExternalDtd"), 31);
    // This file is well formed but its CatalogList is the root element itself, where the list has
    // to lie below the root. That gives 32, apart from the 31 for a document type or an empty
    // file.
    EXPECT_EQ(AlarmInterface::bind("RootIsList"), 32);
    EXPECT_EQ(AlarmInterface::bind("Empty"), 31);
    // A document with errors is read as far as the parser built it.
    EXPECT_EQ(AlarmInterface::bind("Broken"), 0);
}

TEST_F(AlarmInterfaceTest, ShippedCatalogsInstallAndBind)
{
    ASSERT_TRUE(installAlarmCatalogs());
    ASSERT_EQ(AlarmInterface::bind("PlexorAlarmCatalog"), 0);
    ASSERT_EQ(AlarmInterface::bind("GenericAlarmCatalog"), 0);
    AlarmInterface generic("GenericAlarmCatalog");
    ASSERT_EQ(generic.send("ServiceStarted", AlarmDefStruct::CatalogSeverity, AlarmValue("ProcessID", 42u),
                           AlarmValue("ServiceName", "Orvex Plexor"), AlarmValue("IPAddress", "127.0.0.1"),
                           AlarmValue("IPV6Address", ""), AlarmValue("Hostname", "vm")),
              0);
    auto got = eventLog.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "ServiceStarted");
    // A search from the end limited to position 0 is a test for a prefix. It covers types as well
    // as names, since a parameter sent with the wrong type would start with UNKNOWN_PARAMTYPE. The
    // empty IPv6 address is an acceptable value too.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(got[0].params[i].name.rfind("UNKNOWN_", 0), std::string::npos) << got[0].params[i].name;
    AlarmInterface plexor("PlexorAlarmCatalog");
    for (const char* name : {"CtiProviderOpened", "CtiProviderOpenFailure", "CtiProviderClosed", "CtiDeviceOpened",
                             "CtiDeviceOpenFailure", "CtiDeviceClosed", "CtiLineOpened", "CtiLineOpenFailure",
                             "CtiLineClosed"})
        EXPECT_TRUE(plexor.willTrace(name)) << name;
}

// The device/line manager's alarms as it raises them: every parameter known
// to the catalog, in the order raised, none sent marked unknown.
TEST_F(AlarmInterfaceTest, DeviceLineManagerAlarmsCarryTheirCatalogParameters)
{
    ASSERT_TRUE(installAlarmCatalogs());
    ASSERT_EQ(AlarmInterface::bind("PlexorAlarmCatalog"), 0);
    AlarmInterface plexor("PlexorAlarmCatalog");
    std::vector<AlarmValue> none;
    // Uses the form of send that takes a vector, here an empty one. Both alarms are then taken
    // together and expected in the order sent.
    ASSERT_EQ(plexor.send("MaxDevicesPerNodeExceeded", AlarmDefStruct::CatalogSeverity, none), 0);
    std::vector<AlarmValue> closed{AlarmValue("DeviceName", "SEP1"), AlarmValue("DeviceId", 1001L),
                                   AlarmValue("DeviceType", 7L), AlarmValue("CTIconnectionId", 3L),
                                   AlarmValue("Reason", 0)};
    ASSERT_EQ(plexor.send("CtiDeviceClosed", AlarmDefStruct::CatalogSeverity, closed), 0);
    auto got = eventLog.take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "MaxDevicesPerNodeExceeded");
    EXPECT_EQ(got[0].description, "The node has more devices open than its configured maximum.");
    EXPECT_EQ(got[1].name, "CtiDeviceClosed");
    std::vector<std::string> names;
    for (const Param& p : got[1].params) {
        EXPECT_EQ(p.name.rfind("UNKNOWN_", 0), std::string::npos) << p.name;
        names.push_back(p.name);
    }
    // The interface adds its own parameters after the sent ones, so the list may be longer than
    // five and only its beginning is compared.
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
              (std::vector<std::string>{"DeviceName", "DeviceId", "DeviceType", "CTIconnectionId", "Reason"}));
}

TEST_F(AlarmInterfaceTest, ChangeRecordsAndRereadsDoNotRaceSending)
{
    // Set before the sender starts, so the sink is not changed by this thread while alarms are
    // being delivered to it.
    syslog.wantsServers = true;
    AlarmInterface alarms("TestCatalog");
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        while (!stop)
            alarms.send("Sev3", AlarmDefStruct::CatalogSeverity, AlarmValue("X", 1));
    });
    // Changes the level and the server list between rounds while the other thread keeps sending,
    // and rereads both ways: without an argument and with a change record. The last round is 199,
    // an odd one, so the final setting is Error with "a%b".
    for (int i = 0; i < 200; ++i) {
        config.SetMonitorInformation("Sys Log", i % 2 ? AlarmDefStruct::Error : AlarmDefStruct::Emergency,
                                     i % 2 ? "a%b" : "c", 1);
        ASSERT_EQ(AlarmInterface::reRead(), 0);
        ASSERT_EQ(AlarmInterface::reRead(CDBString("<table>alarmconfig</table>")), 0);
    }
    stop = true;
    // Waits for the sender before the names are read and before the locals it refers to go away.
    // The percent sign separates servers, so "a%b" fills two of the five places and the rest stay
    // empty.
    sender.join();
    EXPECT_EQ(syslog.serverNames(), (std::vector<std::string>{"a", "b", "", "", ""}));
}

} // namespace
