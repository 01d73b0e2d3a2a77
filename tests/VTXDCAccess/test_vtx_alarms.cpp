// The nine provider, device and line alarms, with their raisers' parameter
// lists checked against the shipped catalog, reach the status tables
// through the data-collector monitor's own thread.

#include "AccessFixture.h"

#include "AlarmInterface/AlarmCatalogs.h"
#include "AlarmInterface/DataCollectorAlarmMonitor.h"
#include "support/Eventually.h"

using namespace vtxtest;

namespace {

// One alarm as a raiser sends it. The parameters are held by value, so that the same list can be
// checked against the catalog first and raised afterwards.
struct Raise {
    const char* name;
    std::vector<AlarmValue> params;
};

// Fills an alarm structure and hands it to the monitor. The name fields are fixed arrays, so
// snprintf bounds and ends the text. The structure takes pointers to the parameters; they point
// into a local copy that ends with this function, so handleEvent has to take the values over
// before it returns.
void raise(CtiDataCollectorAlarmMonitor& monitor, const Raise& r, time_t when)
{
    AlarmDefStruct a;
    std::snprintf(a.strCatalog, sizeof a.strCatalog, "%s", "PlexorAlarmCatalog");
    std::snprintf(a.strName, sizeof a.strName, "%s", r.name);
    a.lTimeStamp = when;
    std::vector<AlarmValue> copy = r.params;
    for (AlarmValue& v : copy) a.vParams.push_back(&v);
    monitor.handleEvent(a, nullptr);
}

}  // namespace

// Runs the whole path: an alarm goes to the monitor, whose thread passes it to the access, which
// writes the row. The access is made by the monitor through the factory given here, and the test
// reads its tables through a plain pointer.
TEST_F(AccessTest, TheNineAlarmsReachTheirRows)
{
    // Stays null until the monitor calls the factory. The monitor owns the access; this pointer
    // only looks at it.
    VtxPlexorAccess* made = nullptr;
    auto monitor = std::make_unique<CtiDataCollectorAlarmMonitor>("vtxtest", [&] {
        VtxAccessOptions o;
        o.clock = clock;
        // No purge or change thread is started, so the alarms alone change the tables and the
        // state id can be compared with an exact number.
        o.startThreads = false;
        auto a = std::make_unique<VtxPlexorAccess>(o);
        made = a.get();
        return a;
    });
    const long conn = 42;
    // As the session raises them (its types), and the device and line
    // alarms with the catalog's parameters and types.
    const std::vector<Raise> raises = {
        {"CtiProviderOpened",
         {AlarmValue("LoginUserId", "demo"), AlarmValue("SeqNumber", 7L), AlarmValue("Version", "14.0"),
          AlarmValue("CTIconnectionId", conn), AlarmValue("IPAddress", "127.0.0.1"), AlarmValue("IPv6Address", ""),
          AlarmValue("ZqAssignedAppID", 3L)}},
        {"CtiProviderClosed",
         {AlarmValue("LoginUserId", "demo"), AlarmValue("SeqNumber", 8L), AlarmValue("CTIconnectionId", conn),
          AlarmValue("IPAddress", "127.0.0.1"), AlarmValue("IPv6Address", ""), AlarmValue("Reason", 3)}},
        {"CtiProviderOpenFailure",
         {AlarmValue("CTIconnectionId", conn + 1), AlarmValue("LoginUserId", "bad"),
          AlarmValue("Reason", 0x8CCC0050UL), AlarmValue("IPaddress", "127.0.0.9"), AlarmValue("IPv6address", "")}},
        {"CtiDeviceOpened",
         {AlarmValue("CTIconnectionId", 42L), AlarmValue("DeviceName", "SEP1"), AlarmValue("CTIAppID", "app"),
          AlarmValue("RTPAddress", "10.0.0.2"), AlarmValue("AssociatedZQIPAddr", "127.0.0.2"),
          AlarmValue("MediaControlled", true), AlarmValue("DeviceType", 7), AlarmValue("ReasonCode", 0)}},
        {"CtiDeviceOpenFailure",
         {AlarmValue("CTIconnectionId", 42L), AlarmValue("DeviceName", "SEP2"), AlarmValue("CTIAppID", "app"),
          AlarmValue("RTPAddress", ""), AlarmValue("AssociatedZQIpAddr", ""), AlarmValue("MediaControlled", false),
          AlarmValue("DeviceType", 7), AlarmValue("Reason", 4)}},
        {"CtiDeviceClosed",
         {AlarmValue("CTIconnectionId", 42L), AlarmValue("DeviceName", "SEP1"), AlarmValue("DeviceId", 1L),
          AlarmValue("CTIAppID", "app"), AlarmValue("RTPAddress", ""), AlarmValue("AssociatedZQIpAddr", "127.0.0.2"),
          AlarmValue("MediaControlled", true), AlarmValue("DeviceType", 7L), AlarmValue("Reason", 0)}},
        {"CtiLineOpened",
         {AlarmValue("CTIconnectionId", 42L), AlarmValue("DirNum", "1000"), AlarmValue("DeviceName", "SEP1"),
          AlarmValue("CTIAppID", "app"), AlarmValue("ReasonCode", 0), AlarmValue("SeqNumber", 1L),
          AlarmValue("Partition", "")}},
        {"CtiLineOpenFailure",
         {AlarmValue("CTIconnectionId", 42L), AlarmValue("DirNum", "2000"), AlarmValue("DeviceName", "SEP1"),
          AlarmValue("CTIAppID", "app"), AlarmValue("Reason", 5UL), AlarmValue("Partition", "")}},
        {"CtiLineClosed",
         {AlarmValue("CTIconnectionId", 42L), AlarmValue("DirNum", "1000"), AlarmValue("DeviceName", "SEP1"),
          AlarmValue("CTIAppID", "app"), AlarmValue("Reason", 0), AlarmValue("Partition", "")}},
    };
    // The message after the check is evaluated only when the check fails, so front() is not called
    // on an empty list.
    for (const Raise& r : raises)
        EXPECT_TRUE(shippedCatalogFaults("PlexorAlarmCatalog", r.name, r.params).empty())
            << r.name << ": " << shippedCatalogFaults("PlexorAlarmCatalog", r.name, r.params).front();
    time_t when = 1700000100;
    // The alarms get times one second apart, so a row shows which alarm wrote it: the provider's
    // close is the second and has 1700000101.
    for (const Raise& r : raises) raise(*monitor, r, when++);
    // The state id is raised before each change is written to its table, so
    // the last change (line 1000 closed) is waited for in its row as well.
    ASSERT_TRUE(eventually([&] {
        PlexorLineElement last;
        // The null check comes first, since the access may not exist yet when the wait starts. The
        // id is 9 because each of the nine alarms raises it once.
        return made != nullptr && made->statusFile().plexorStateId() == 9 && made->lineTable().getCopy(1, last) &&
               last.openStatus == VTX_CTI_CLOSED;
    }));
    // Rows: provider 42 open then closed in place, 43 failed; devices and
    // lines likewise.
    PlexorProviderElement p;
    ASSERT_TRUE(made->providerTable().getCopy(1, p));
    EXPECT_EQ(p.CTIconnectionId, 42);
    EXPECT_EQ(p.openStatus, VTX_CTI_CLOSED);
    EXPECT_EQ(p.reasonCode, 3);
    EXPECT_STREQ(p.szIP, "127.0.0.1");
    EXPECT_STREQ(p.LoginUserId, "demo");
    EXPECT_EQ(p.ActTime, 1700000101);
    // Connection 43 was never opened. Its failure adds a row of its own, at offset 2, with the
    // reason compared as unsigned because its top bit is set.
    ASSERT_TRUE(made->providerTable().getCopy(2, p));
    EXPECT_EQ(p.CTIconnectionId, 43);
    EXPECT_EQ(p.openStatus, VTX_CTI_OPEN_FAILED);
    EXPECT_EQ(static_cast<uint32_t>(p.reasonCode), 0x8CCC0050u);
    EXPECT_STREQ(p.szIP, "127.0.0.9");
    EXPECT_EQ(made->providerTable().getStatusCount(VTX_CTI_CLOSED), 1);
    EXPECT_EQ(made->providerTable().getStatusCount(VTX_CTI_OPEN_FAILED), 1);
    PlexorDeviceElement d;
    // SEP1 was opened first and keeps offset 1 through its close, although SEP2 was added at
    // offset 2 in between.
    ASSERT_TRUE(made->deviceTable().getCopy(1, d));
    EXPECT_STREQ(d.deviceName, "SEP1");
    EXPECT_EQ(d.openStatus, VTX_CTI_CLOSED);
    EXPECT_EQ(d.CTIconnectionId, 42);
    ASSERT_TRUE(made->deviceTable().getCopy(2, d));
    EXPECT_STREQ(d.deviceName, "SEP2");
    EXPECT_EQ(d.openStatus, VTX_CTI_OPEN_FAILED);
    PlexorLineElement l;
    ASSERT_TRUE(made->lineTable().getCopy(1, l));
    EXPECT_STREQ(l.szDirectoryNumber, "1000");
    EXPECT_EQ(l.openStatus, VTX_CTI_CLOSED);
    ASSERT_TRUE(made->lineTable().getCopy(2, l));
    EXPECT_STREQ(l.szDirectoryNumber, "2000");
    // Sent as an unsigned long, 5UL, and stored in the row's 32-bit field.
    EXPECT_EQ(l.reasonCode, 5);
    // Ends the access with the monitor, so it has to follow the last use of made. It also comes
    // before the fixture's own clean-up.
    monitor.reset();
}
