// Trace and alarm settings, users, roles and extension mobility changed in
// the configuration database while the real server runs: the trace writes
// lines of a raised level, an alarm monitor's row decides where the next
// alarm goes, a removed role right closes the client's provider, a renamed
// application user logs in under the new name only, and an extension-mobility
// change on an unregistered phone reaches the registration manager, the
// device/line manager and the client.

#include <map>

#include "E2eChanges.h"
#include "E2eStandIn.h"
#include "E2eTraceFiles.h"

using namespace e2e;

namespace {

constexpr const char* kDemoUser = "5a1b6f00-000a-4000-8000-000000000001";
constexpr const char* kPhoneAKey = "5a1b6f00-0007-4000-8000-000000000001";
constexpr const char* kPhoneBKey = "5a1b6f00-0007-4000-8000-000000000002";
// The demo role's CTI right: RESOURCE_CTI_APPL of "Standard CTI Enabled".
constexpr const char* kCtiRightRow = "5a1b6f22-0022-4000-8000-000000000001";
// alice's profile and her end user.
constexpr const char* kProfile = "5a1b6f00-0007-4000-8000-000000000101";
constexpr const char* kEmUser = "5a1b6f00-0d04-4000-8000-000000000001";
// The seeded node, and a parameter row of another service on it.
constexpr const char* kNodeRow = "5a1b6f00-0001-4000-8000-000000000001";
constexpr const char* kMarkerRow = "5a1b6f00-0104-4000-8000-0000000e2e02";
// The Event Log monitor of the node's CTI service, which writes to the
// installation's log socket.
constexpr int kEventLogMonitor = 0;

constexpr uint32_t kPduProviderClosed = 155;
constexpr uint32_t kStandardCtiRightRemoved = 12;
// "ProviderDeviceEMLoginStatusChangedEvent": the device name, then the
// status at 40 (2: logged out).
constexpr uint32_t kPduEmLoginStatusChanged = 296;
constexpr uint32_t kEmLogout = 2;
constexpr int kProviderFilterWords = 6;
class UserChanges : public FollowsChanges<ScriptedCluster> {
protected:
    // The test counts trace lines that repeat within seconds: the server
    // writes every one rather than folding them.
    void SetUp() override
    {
        mEnv.emplace_back("SDLLOG_NO_FOLD", "1");
        FollowsChanges<ScriptedCluster>::SetUp();
    }
    std::vector<std::string> extraStatements() const override
    {
        return {
            // Phone A has an extension-mobility row with no one logged in.
            std::string("INSERT INTO ExtensionMobilityDynamic (pkid, fkDevice) VALUES "
                        "('5a1b6f00-0d05-4000-8000-0000000e2e01', '") + kPhoneAKey + "')",
            // A parameter of another service, off the handled list: its
            // change is only traced, as an error line every level shows.
            std::string("INSERT INTO ProcessConfig (pkid, fkProcessNode, tkService, ParamName, ParamValue, tkParam) "
                        "VALUES ('") + kMarkerRow + "', '" + kNodeRow + "', 7, 'DefaultIPAddrMode', '0', 2)",
            // The Event Log monitor takes errors only at the start.
            "UPDATE AlarmConfig SET tkAlarmSeverity = 3 WHERE tkMonitor = " + std::to_string(kEventLogMonitor),
        };
    }
    // Every provider event: registrations and extension-mobility logins too.
    std::string providerFilter() const override { return std::string(4 * kProviderFilterWords, '\xFF'); }

    std::string trace() const { return TraceFiles(underRoot("/var/log")).all(); }
    size_t traced(const std::string& what) const { return TraceFiles::count(trace(), what); }
    // Waits until the trace holds the text at least that many times.
    bool tracedAtLeast(const std::string& what, size_t times)
    {
        return eventually([&] { return traced(what) >= times; }, servertest::kListeningMs,
                          std::chrono::milliseconds(200));
    }
    bool setEventLog(const std::string& assignments)
    {
        return change({"UPDATE AlarmConfig SET " + assignments + " WHERE tkMonitor = " +
                       std::to_string(kEventLogMonitor)});
    }
};

// The change task's detailed lines: the record it took, then, once the
// handler has done its work, its success.
constexpr const char* kTaken = "CTIDbChangeNotify::svc GetBlocked returned <table>";
constexpr const char* kHandled = "CTIDbChangeNotify::svc ProcessDbChanges returned SUCCESS";
constexpr const char* kTraceHandlerLine = "CTIDbChangeNotify::ProcessDbChangeForProcessNodeService Db Changed";
constexpr const char* kNotProcessed = " Plexor need not process the change in DB ";
// The SDL trace monitor's line of an alarm; that monitor takes every alarm.
constexpr const char* kOpenedAlarm = "AlarmName: CtiProviderOpened,";

}  // namespace

// A trace level raised in the server's processnodeservice row takes effect
// at once: the handler's own detailed line, written after it read the
// settings anew, appears at the new level and not at the seeded one. Then
// the Event Log monitor's alarmconfig row decides whether the next provider
// open's alarm reaches the installation's log socket: a severity raised to
// informational lets it through, the monitor switched off holds it back.
TEST_P(UserChanges, TraceAndAlarmSettingsChangedInTheDatabaseTakeEffectWhileTheServerRuns)
{
    ASSERT_TRUE(serverFollows("processnodeservice")) << output();
    ASSERT_TRUE(serverFollows("alarmconfig")) << output();
    ASSERT_TRUE(serverFollows("processconfig")) << output();
    {
        SCOPED_TRACE("the trace level");
        // Detailed lines are left out at the start. Each level below without
        // the detailed bit still leaves them out once read anew; the marker
        // change, handled after it, says when that was. The level raised
        // takes them, and the handler writes its own after it read the
        // settings: once, for the one change at that level.
        ASSERT_EQ(traced(kTraceHandlerLine), 0u);
        size_t markers = 0;
        const auto handledSoFar = [&] {
            ++markers;
            return change({"UPDATE ProcessConfig SET ParamValue = '" + std::to_string(markers) + "' WHERE pkid = '" +
                           kMarkerRow + "'"}) &&
                   tracedAtLeast(kNotProcessed, markers);
        };
        for (const char* level : {"31", "1"}) {
            SCOPED_TRACE(level);
            ASSERT_TRUE(change({std::string("UPDATE ProcessNodeService SET TraceLevel = ") + level +
                                " WHERE tkService = 4"}));
            ASSERT_TRUE(handledSoFar()) << output();
            EXPECT_EQ(traced(kTraceHandlerLine), 0u);
        }
        ASSERT_TRUE(change({"UPDATE ProcessNodeService SET TraceLevel = 127 WHERE tkService = 4"}));
        ASSERT_TRUE(tracedAtLeast(kTraceHandlerLine, 1)) << output();
        ASSERT_TRUE(handledSoFar()) << output();
        EXPECT_EQ(traced(kTraceHandlerLine), 1u);
    }
    {
        SCOPED_TRACE("the Event Log monitor");
        servertest::LogSocket log(underRoot("/dev/log"));
        ASSERT_TRUE(log.ok());
        std::string records;
        const auto opened = [&] {
            for (const std::string& r : log.records()) records += r + "\n";
            return TraceFiles::count(records, "CtiProviderOpened");
        };
        // Each change of the monitor's row is handled before the next login.
        const std::string taken = std::string(kTaken) + "alarmconfig</table>";
        size_t changes = 0;
        const auto changeHandled = [&](const std::string& assignments) {
            if (!setEventLog(assignments)) return false;
            ++changes;
            return eventually([&] { return TraceFiles::after(trace(), taken, changes, kHandled); },
                              servertest::kListeningMs, std::chrono::milliseconds(200));
        };

        App errorsOnly;
        ASSERT_TRUE(login(errorsOnly)) << output();
        ASSERT_TRUE(changeHandled("tkAlarmSeverity = 6")) << output();
        App informational;
        ASSERT_TRUE(login(informational)) << output();
        EXPECT_TRUE(eventually([&] { return opened() >= 1; }, 60000, std::chrono::milliseconds(100))) << records;

        ASSERT_TRUE(changeHandled("MonitorStatus = FALSE")) << output();
        App switchedOff;
        ASSERT_TRUE(login(switchedOff)) << output();
        // Its alarm has been raised: the SDL trace's monitor, still on, took it.
        ASSERT_TRUE(tracedAtLeast(kOpenedAlarm, 3)) << output();
        ASSERT_TRUE(changeHandled("MonitorStatus = TRUE")) << output();
        App switchedOn;
        ASSERT_TRUE(login(switchedOn)) << output();
        EXPECT_TRUE(eventually([&] { return opened() >= 2; }, 60000, std::chrono::milliseconds(100))) << records;
        EXPECT_EQ(opened(), 2u) << "an alarm passed a monitor that should have held it back:\n" << records;
    }
}

// The demo user's role loses its CTI right: the logged-in client's provider
// is closed for the removed permission.
TEST_P(UserChanges, ARemovedRoleRightClosesTheProvider)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    ASSERT_TRUE(serverFollows("functionroleresourcemap")) << output();
    ASSERT_TRUE(change({std::string("DELETE FROM FunctionRoleResourceMap WHERE pkid = '") + kCtiRightRow + "'"}));
    const auto closed = app.await([](const std::string& f) { return pduOf(f) == kPduProviderClosed; }, 60000);
    ASSERT_TRUE(closed.has_value()) << output();
    EXPECT_EQ(get32(*closed, 32), kStandardCtiRightRemoved);
}

// The application user renamed: a login under the new name opens with the
// user's settings, and one under the old name is refused.
TEST_P(UserChanges, ARenamedApplicationUserLogsInUnderItsNewName)
{
    App before;
    ASSERT_TRUE(login(before)) << output();
    ASSERT_TRUE(serverFollows("applicationuser")) << output();
    ASSERT_TRUE(change({std::string("UPDATE ApplicationUser SET Name = 'ctiapp-renamed' WHERE pkid = '") + kDemoUser +
                        "'"}));
    std::optional<uint32_t> result;
    EXPECT_TRUE(eventually([&] {
        App renamed;
        result = providerOpenResult(renamed, u"ctiapp-renamed");
        return result == 0u;
    }, 60000, std::chrono::milliseconds(500)))
        << "last result " << std::hex << (result ? *result : 0xFFFFFFFFu) << output();
    App old;
    result = providerOpenResult(old, u"ctiapp");
    ASSERT_TRUE(result.has_value());
    EXPECT_NE(*result, 0u) << "the old name still logs in";
}

// Extension-mobility changes on phones the session acquired while they are
// unregistered: a login on phone A and a logout on phone B, each read back
// by the change task and passed on by "CTIDbAccess", reach the registration
// manager, which records the phone's new login state and relays the notice
// to the device/line manager. That one hands it to the session that
// acquired the phone: the logout becomes the client's login-status event,
// the login none.
TEST_P(UserChanges, AnExtensionMobilityChangeOnAnUnregisteredPhoneReachesTheClientThroughTheManagers)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    ASSERT_TRUE(serverFollows("extensionmobilitydynamic")) << output();
    // A phone still registering when it is asked to leave is asked again.
    for (const char* phone : {kPhoneA, kPhoneB}) {
        const bool gone = eventually([&] {
            device(phone, SimDeviceReq::Unregister, 1);
            return app.await([&](const std::string& f) {
                return pduOf(f) == pdu("DeviceUnRegisteredEvent") && f.find(phone) != std::string::npos;
            }, 5000).has_value();
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        ASSERT_TRUE(gone) << phone << output();
    }
    ASSERT_TRUE(change({std::string("UPDATE ExtensionMobilityDynamic SET fkDevice_CurrentLoginProfile = '") +
                        kProfile + "', fkEndUser = '" + kEmUser + "' WHERE fkDevice = '" + kPhoneAKey + "'"}));
    ASSERT_TRUE(change({std::string("UPDATE ExtensionMobilityDynamic SET fkDevice_CurrentLoginProfile = NULL, "
                                    "fkEndUser = NULL WHERE fkDevice = '") + kPhoneBKey + "'"}));
    // The registration manager records each phone's new state (login 1,
    // logout 2), as it does only for a phone not registered at one station.
    const std::string updated = "UpdateLoginStatusIfDeviceUnRegistered - EM Status updated for Device=";
    ASSERT_TRUE(tracedAtLeast(updated + kPhoneA, 1)) << output();
    ASSERT_TRUE(tracedAtLeast(updated + kPhoneB, 1)) << output();
    const std::string text = trace();
    EXPECT_NE(TraceFiles::lineWith(text, updated + kPhoneA).find(" New=1"), std::string::npos)
        << TraceFiles::lineWith(text, updated + kPhoneA);
    EXPECT_NE(TraceFiles::lineWith(text, updated + kPhoneB).find(" New=2"), std::string::npos)
        << TraceFiles::lineWith(text, updated + kPhoneB);

    // Through the device/line manager to the session: phone B's logout
    // reaches the client with its status. Phone A's login went the same
    // road first and gave no event.
    const auto loginStatus = [](const std::string& f, const char* phone) {
        return pduOf(f) == kPduEmLoginStatusChanged && f.find(phone) != std::string::npos;
    };
    const auto logout = app.await([&](const std::string& f) { return loginStatus(f, kPhoneB); }, 60000);
    ASSERT_TRUE(logout.has_value()) << output();
    EXPECT_EQ(get32(*logout, 40), kEmLogout);
    for (const std::string& f : app.unread) EXPECT_FALSE(loginStatus(f, kPhoneA)) << "an event for a login";
}

INSTANTIATE_TEST_SUITE_P(Embedded, UserChanges, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, UserChanges, testing::Values(plexor::test::Backend::PostgreSQL));
