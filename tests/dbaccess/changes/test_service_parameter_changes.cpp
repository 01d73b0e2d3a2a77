// Service parameters, trace and alarm settings changed while the server
// runs: what the settings store takes, what "Plexor" is told, what is
// filtered out.

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include "db/MmmanService.h"
#include "signals/SignalsChangeNotifyPools.h"

namespace dbchanges {
namespace {

// Builds the row image of one processconfig record. The pkid is fixed and the tests pass the same
// image as old and new, so the outcome hangs on action, service, name and value, not on a
// difference between the two images.
Image parameter(const char* service, const char* name, const char* value)
{
    return {{"pkid", "pc"}, {"tkservice", service}, {"paramname", name}, {"paramvalue", value}};
}

// The cases run in order on one settings store and lean on each other: the hexadecimal case leaves
// 16, which the illegal number must not disturb; the delete brings 0, which the unknown action
// must leave alone. Moving or dropping a case changes what its followers should find.
TEST_P(ChangeTaskTest, ServiceParametersAreFilteredConvertedStoredAndToldToTheManager)
{
    struct Case {
        const char* what;
        const char* action;
        const char* service;
        const char* name;
        const char* value;
        // A filtered record still counts as a success, so this is checked apart from succeeds: the
        // first case sets both.
        bool filtered;        // " need not process" and nothing else
        bool succeeds;
        // What the settings store holds after the record; none where the
        // re-read that follows sets the value from the database again.
        std::function<bool()> stored;
        const char* notice;   // sent to "Plexor", or null
    };
    // The starting value has to differ from the 5 carried by the filtered record; finding 7
    // afterwards proves that the 5 was not stored.
    MmmanService::setDefaultIPAddrMode(7);
    // Traced by value: "0x10" is taken as 16; "12ab" is refused whole, not read as 12; a delete
    // ignores the 9 in its image and stores 0; action "X" also carries 9, stores nothing and yet
    // succeeds. "F" turns the certificate check off.
    const Case cases[] = {
        {"a name off the list of another service", "U", "7", "DefaultIPAddrMode", "5", true, true,
         [] { return MmmanService::getDefaultIPAddrMode() == 7; }, nullptr},
        {"a handled name of another service", "U", "7", "BibEnable", "T", false, true, {}, nullptr},
        {"the same of this server's service", "U", "4", "DefaultIPAddrMode", "5", false, true, {}, nullptr},
        {"a hexadecimal literal", "I", "4", "DefaultUserLocale", "0x10", false, true,
         [] { return MmmanService::getEPProcessConfigUserLocale() == 16; }, nullptr},
        {"an illegal number", "U", "4", "DefaultUserLocale", "12ab", false, false,
         [] { return MmmanService::getEPProcessConfigUserLocale() == 16; }, nullptr},
        {"a deleted locale", "D", "4", "DefaultUserLocale", "9", false, true,
         [] { return MmmanService::getEPProcessConfigUserLocale() == 0; }, nullptr},
        {"an unknown action", "X", "4", "DefaultUserLocale", "9", false, true,
         [] { return MmmanService::getEPProcessConfigUserLocale() == 0; }, nullptr},
        {"certificate check hours", "U", "4", "CertificateValidityCheckFrequency", "24", false, true,
         [] { return MmmanService::getCTIConnectionExpiryCheckTimeout() == 24; }, "CertificateValidityCheckChangeNotify"},
        {"certificate check", "U", "4", "CertificateValidityCheck", "F", false, true,
         [] { return !MmmanService::getCTIConnectionExpiryCheckStatus(); }, "CertificateValidityCheckChangeNotify"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the notices of the preceding case, since names() is compared with the complete
        // list expected for this one.
        manager.clear();
        // The log keeps growing through the loop, so both counts are taken before the record is
        // fed and compared as differences.
        const int filtered = log->count(" Plexor need not process the change in DB");
        const int ok = log->count(" ProcessDbChanges returned SUCCESS");
        const Image row = parameter(c.service, c.name, c.value);
        ASSERT_NO_FATAL_FAILURE(feed(record("processconfig", c.action, now(), &row, &row)));
        EXPECT_EQ(log->count(" Plexor need not process the change in DB"), filtered + (c.filtered ? 1 : 0));
        EXPECT_EQ(log->count(" ProcessDbChanges returned SUCCESS"), ok + (c.succeeds ? 1 : 0));
        // An empty std::function tests false, which skips the two cases whose value comes back
        // from the database.
        if (c.stored) {
            EXPECT_TRUE(c.stored());
        }
        // Must come before the look at the manager: for a case without a notice, an empty list
        // says something only once a late signal has had time to arrive.
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_EQ(manager.names(), c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{});
    }
    // Counted over the whole log, not as a difference: one line from the single illegal number and
    // one from the single unknown action.
    EXPECT_EQ(log->count("Illegal Integer value. Name=DefaultUserLocale Val=12ab"), 1);
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForProcessConfig Unknown Change Action X"), 1);
}

TEST_P(ChangeTaskTest, AParameterOfThisServersServiceOffTheListTakesEffectThroughTheFullReRead)
{
    // The row has to exist before the record is fed, because the value expected below is read from
    // this table and not taken from the record.
    exec("INSERT INTO ProcessConfig (pkid, fkProcessNode, tkService, ParamName, ParamValue, tkParam) VALUES "
         "('pc-max', ?, 4, 'MaxCTIConnections', '7', 2)",
         {dbquery::kNodePkid});
    // Any start value other than 7 would do; with 7 already in the store, the test would pass
    // without a re-read.
    MmmanService::setMaxCTIConnections(400);
    const Image row = parameter("4", "MaxCTIConnections", "7");
    ASSERT_NO_FATAL_FAILURE(feed(record("processconfig", "U", now(), &row, &row)));
    EXPECT_EQ(MmmanService::getMaxCTIConnections(), 7u);
}

TEST_P(ChangeTaskTest, AnAutoPickupChangeIsStoredBeforeTheManagerIsTold)
{
    // Starts as true so that the "0" of the record makes a visible change to false.
    MmmanService::setAutoCallPickupEnabled(true);
    const Image row = parameter("4", "AutoCallPickupEnabled", "0");
    ASSERT_NO_FATAL_FAILURE(feed(record("processconfig", "U", now(), &row, &row)));
    // The signal arrives on its own time, so the test waits for it before reading its fields; the
    // ASSERT stops the test if none comes.
    ASSERT_TRUE(eventually([&] { return manager.count() == 1; }));
    EXPECT_FALSE(manager.only<CtiDbChangeAutoPickupEnabledChangedNotify>().mAutoCallPickupEnabled);
    EXPECT_EQ(manager.only<CtiDbChangeAutoPickupEnabledChangedNotify>().mSenderPid, dbPid);
}

// Each case feeds service 4 as the new image, so the old image is what varies for
// processnodeservice. An insert has none and a move from 7 to 4 has the wrong one: neither adds a
// trace line. An update or delete whose old image says 4 adds one. The alarmconfig case adds one
// even for the action "Q".
TEST_P(ChangeTaskTest, TraceAndAlarmSettingsAreReadAgainOnTheirChanges)
{
    const Image service4 = {{"pkid", "pns"}, {"tkservice", "4"}};
    const Image service7 = {{"pkid", "pns"}, {"tkservice", "7"}};
    struct Case {
        const char* table;
        const char* action;
        const Image* oldImage;
        const char* traced;
        // How many trace lines the record adds, 0 or 1.
        int more;
    };
    const Case cases[] = {
        {"processnodeservice", "I", nullptr, "ProcessDbChangeForProcessNodeService Db Changed", 0},
        {"processnodeservice", "U", &service7, "ProcessDbChangeForProcessNodeService Db Changed", 0},
        {"processnodeservice", "U", &service4, "ProcessDbChangeForProcessNodeService Db Changed", 1},
        {"processnodeservice", "D", &service4, "ProcessDbChangeForProcessNodeService Db Changed", 1},
        {"alarmconfig", "Q", &service4, "ProcessDbChangeForAlarmConfig Db Changed", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.action);
        const int before = log->count(c.traced);
        const int ok = log->count(" ProcessDbChanges returned SUCCESS");
        ASSERT_NO_FATAL_FAILURE(feed(record(c.table, c.action, now(), c.oldImage, &service4)));
        EXPECT_EQ(log->count(c.traced), before + c.more);
        // Success is expected in all cases, also where the settings are not read again.
        EXPECT_EQ(log->count(" ProcessDbChanges returned SUCCESS"), ok + 1);
    }
}

}  // namespace
}  // namespace dbchanges
