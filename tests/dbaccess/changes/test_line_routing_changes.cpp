// Forwarding search spaces, partitions, pickup groups of lines and the
// application dial rules changed in the database, as the cache hears them.

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsChangeNotifyPools.h"

namespace dbchanges {
namespace {

// Checks what reaches the cache process when rows for call forwarding, partitions, pickup groups
// and application dial rules change. The LineRoutingChanges cases run SQL through change() and
// then read the single notice with only<>(), while the ChangeTaskTest cases feed hand-built
// records for actions and texts. Both kinds compare success or failure tallies besides the
// notices, because a change can be handled well and still send nothing. The keys below name rows
// that must already be in the database, since the statements update or refer to them.
const char* const kLine1 = "5a1b6f00-0008-4000-8000-000000000001";
const char* const kLine2001 = "5a1b6f00-0008-4000-8000-000000000101";
const char* const kLine1Forward = "5a1b6f22-0004-4000-8000-000000000001";
const char* const kCss = "5a1b6f22-0001-4000-8000-000000000001";
const char* const kPartition = "5a1b6f00-0006-4000-8000-000000000001";
const char* const kPickupGroup = "5a1b6f00-0d07-4000-8000-000000000001";

class LineRoutingChanges : public LiveChanges {};

TEST_P(LineRoutingChanges, AForwardingSearchSpaceChangeNamesOnlyWhatChanged)
{
    // cfa and scfa are the full values the notice must carry, changed or not, while the two flags
    // say which of them this update altered. None of the four is looked at when sends is false.
    struct Case {
        const char* sql;
        std::vector<plexor::test::Value> values;
        bool sends;
        const char* cfa;
        const char* scfa;
        bool cfaChanged, scfaChanged;
    };
    // The order matters, because all rows update the same forwarding row. The first sets SCFA to
    // kCss and the second clears it again, so the last one finds SCFA empty and can expect both
    // flags. Without the second row, SCFA would already hold kCss and the last update would not
    // change it.
    const Case cases[] = {
        {"UPDATE CallForwardDynamic SET fkCallingSearchSpace_SCFA = ? WHERE pkid = ?", {kCss, kLine1Forward}, true, "",
         kCss, false, true},
        {"UPDATE CallForwardDynamic SET fkCallingSearchSpace_SCFA = NULL WHERE pkid = ?", {kLine1Forward}, true, "", "",
         false, true},
        {"UPDATE CallForwardDynamic SET CFADestination = '1234' WHERE pkid = ?", {kLine1Forward}, false, "", "", false,
         false},
        {"UPDATE CallForwardDynamic SET fkCallingSearchSpace_CFA = ?, fkCallingSearchSpace_SCFA = ? WHERE pkid = ?",
         {kCss, kCss, kLine1Forward}, true, kCss, kCss, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const size_t ok = succeeded();
        ASSERT_NO_FATAL_FAILURE(change(c.sql, c.values));
        EXPECT_EQ(succeeded(), ok + 1);
        // Updating the destination alone counts as a success but yields no notice, so the field
        // checks below have nothing to read and are skipped.
        if (!c.sends) {
            EXPECT_EQ(cacheProcess.count(), 0u);
            continue;
        }
        const auto& n = cacheProcess.only<CtiDbLineInfoChangedNotify>();
        EXPECT_STREQ(n.mLinePkid.c_str(), kLine1);
        EXPECT_STREQ(n.mLineCallFwdCSS.c_str(), c.cfa);
        // A column set to NULL in SQL is expected as empty text here, as the second row shows.
        EXPECT_STREQ(n.mLineCallFwdsCSS.c_str(), c.scfa);
        // The whole flag set is compared, so any flag outside these two that leaves its default
        // value fails the case as well.
        LineInfoChangedFlags flags;
        flags.mbCallFwdCSSChanged = c.cfaChanged;
        flags.mbCallFwdsCSSChanged = c.scfaChanged;
        EXPECT_EQ(n.mLineInfoChangedFlags, flags);
        EXPECT_EQ(n.mSenderPid, dbPid);
    }
}

TEST_P(LineRoutingChanges, APartitionUpdateIsAlwaysSentAndAnInsertIsNot)
{
    ASSERT_NO_FATAL_FAILURE(change("UPDATE RoutePartition SET Name = 'Renamed_PT' WHERE pkid = ?", {kPartition}));
    EXPECT_STREQ(cacheProcess.only<CtiDbPartitionChangedNotify>().mPartitionPkid.c_str(), kPartition);
    EXPECT_STREQ(cacheProcess.only<CtiDbPartitionChangedNotify>().mPartition.c_str(), "Renamed_PT");
    // The name is the same: the record still carries it, and it is sent.
    ASSERT_NO_FATAL_FAILURE(change("UPDATE RoutePartition SET Name = Name WHERE pkid = ?", {kPartition}));
    EXPECT_STREQ(cacheProcess.only<CtiDbPartitionChangedNotify>().mPartition.c_str(), "Renamed_PT");

    // The tallies and the log run on through a case, so the value is taken beforehand and compared
    // as a difference.
    const size_t bad = failed();
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO RoutePartition (pkid, Name) VALUES ('pt2', 'Other_PT')"));
    // A refused action counts as a failure, unlike the ignored forwarding update above, which
    // counts as a success.
    EXPECT_EQ(failed(), bad + 1);
    EXPECT_EQ(cacheProcess.count(), 0u);
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForRoutePartition unprocessed Change Action I"), 1);
}

TEST_P(LineRoutingChanges, ALineJoiningOrLeavingAPickupGroupCarriesTheGroupsNumber)
{
    // The row pglm-new serves all three steps: it is inserted, updated without effect on the
    // cache, and deleted, so the steps cannot be reordered.
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO PickupGroupLineMap (pkid, fkPickupGroup, fkNumPlan_Line) VALUES "
                                   "('pglm-new', ?, ?)",
                                   {kPickupGroup, kLine2001}));
    const auto& joined = cacheProcess.only<CtiDbLineInfoChangedNotify>();
    EXPECT_STREQ(joined.mLinePkid.c_str(), kLine2001);
    // The inserted row holds only the group's key. The number 3000 and the partition name Demo_PT
    // therefore have to be looked up through the group.
    EXPECT_STREQ(joined.mPickupGroupDN.c_str(), "3000");
    EXPECT_STREQ(joined.mPickupGroupPartition.c_str(), "Demo_PT");
    LineInfoChangedFlags flags;
    flags.mbPickupGroupInfoChanged = true;
    EXPECT_EQ(joined.mLineInfoChangedFlags, flags);

    const size_t bad = failed();
    // The update writes the same line back, so the row still belongs to kLine2001 when it is
    // deleted below.
    ASSERT_NO_FATAL_FAILURE(change("UPDATE PickupGroupLineMap SET fkNumPlan_Line = ? WHERE pkid = 'pglm-new'", {kLine2001}));
    EXPECT_EQ(failed(), bad + 1);
    // The join's notice was there a moment ago, so a count of 0 also shows that change() starts
    // from an emptied probe.
    EXPECT_EQ(cacheProcess.count(), 0u);

    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM PickupGroupLineMap WHERE pkid = 'pglm-new'"));
    const auto& left = cacheProcess.only<CtiDbLineInfoChangedNotify>();
    EXPECT_STREQ(left.mLinePkid.c_str(), kLine2001);
    // Joining and leaving set the same flag, so the empty number and partition are what tell a
    // receiver that the line left its group.
    EXPECT_STREQ(left.mPickupGroupDN.c_str(), "");
    EXPECT_STREQ(left.mPickupGroupPartition.c_str(), "");
    EXPECT_EQ(left.mLineInfoChangedFlags, flags);
}

TEST_P(LineRoutingChanges, TheWholeDialRuleListIsSentEvenWhenItIsEmpty)
{
    // The notice carries the rules that remain, not the one deleted: with Local gone, the list
    // holds just Long distance.
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM ApplicationDialRule WHERE Name = 'Local'"));
    const auto& one = cacheProcess.only<CtiDbADRChangedNotify>();
    ASSERT_EQ(one.mCount, 1u);
    // Stops the case before element 0 is read from a list that could be empty.
    ASSERT_EQ(one.mADRInfoList.size(), 1u);
    EXPECT_EQ(one.mADRInfoList[0].mName, "Long distance");
    EXPECT_EQ(one.mADRInfoList[0].mPrefix, "91");

    // One rule is left at this point, so this deletes a single row. The trace names that rule from
    // the change record, while its total of 0 is the length of the list afterwards.
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM ApplicationDialRule"));
    const auto& none = cacheProcess.only<CtiDbADRChangedNotify>();
    EXPECT_EQ(none.mCount, 0u);
    EXPECT_TRUE(none.mADRInfoList.empty());
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForApplicationDialRule: Pkid="
                         "5a1b6f22-0008-4000-8000-000000000002 Name=Long distance TotalADRs=0"),
              1);
}

PLEXOR_INSTANTIATE_BACKENDS(LineRoutingChanges);

TEST_P(ChangeTaskTest, LineAndRoutingRecordsTheHandlersRefuseOrCannotRead)
{
    // Images are rows given as column and text pairs, with the column names in lower case. An
    // insert passes no image before the change, and a delete passes none after it.
    const Image forward = {{"pkid", "f"}, {"fknumplan", kLine1}, {"fkcallingsearchspace_cfa", "x"}};
    const Image lowerNull = {{"pkid", "f"}, {"fknumplan", kLine1}, {"fkcallingsearchspace_cfa", "null"}};
    const Image strayGroup = {{"pkid", "m"}, {"fknumplan_line", kLine1}, {"fkpickupgroup", "no-such-group"}};
    struct Case {
        const char* name;
        CDBString record;
        bool succeeds;
        const char* trace;
    };
    const Case cases[] = {
        {"forwarding insert", record("callforwarddynamic", "I", now(), nullptr, &forward), false,
         "CTIDbChangeNotify::ProcessDbChangeForCallForwardDynamic ERROR incorrect Change Action I"},
        {"forwarding delete", record("callforwarddynamic", "D", now(), &forward, nullptr), false,
         "CTIDbChangeNotify::ProcessDbChangeForCallForwardDynamic ERROR incorrect Change Action D"},
        {"group that cannot be read", record("pickupgrouplinemap", "I", now(), nullptr, &strayGroup), false, nullptr},
        {"dial rule action X", record("applicationdialrule", "X", now(), &forward, &forward), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read inside the loop, because each record fed may add to the same log count.
        const int ok = log->count(" ProcessDbChanges returned SUCCESS");
        ASSERT_NO_FATAL_FAILURE(feed(c.record));
        EXPECT_EQ(log->count(" ProcessDbChanges returned SUCCESS"), ok + (c.succeeds ? 1 : 0));
        // A null trace means that the case checks the outcome alone.
        if (c.trace) {
            EXPECT_EQ(log->count(c.trace), 1);
        }
    }
    // Absence is checked only after settling, once for all four records, so a notice still on its
    // way would be counted.
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(cacheProcess.count(), 0u);

    // Lower-case "null" is a key like any other.
    ASSERT_NO_FATAL_FAILURE(feed(record("callforwarddynamic", "U", now(), &forward, &lowerNull)));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_STREQ(cacheProcess.only<CtiDbLineInfoChangedNotify>().mLineCallFwdCSS.c_str(), "null");
}

TEST_P(ChangeTaskTest, ADialRuleListThatCannotBeReadSendsNothingAndSucceeds)
{
    // With the table renamed, reading the list fails, yet the record can still be handled because
    // it is fed to the task directly.
    exec("ALTER TABLE ApplicationDialRule RENAME TO ApplicationDialRuleGone");
    const Image rule = {{"pkid", "r"}, {"name", "Local"}};
    const int ok = log->count(" ProcessDbChanges returned SUCCESS");
    ASSERT_NO_FATAL_FAILURE(feed(record("applicationdialrule", "U", now(), &rule, &rule)));
    // A failed read is reported as success, so the success count alone does not prove that a
    // notice went out.
    EXPECT_EQ(log->count(" ProcessDbChanges returned SUCCESS"), ok + 1);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(cacheProcess.count(), 0u);
}

}  // namespace
}  // namespace dbchanges
