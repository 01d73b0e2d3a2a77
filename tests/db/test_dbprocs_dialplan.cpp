// Partitions, pickup groups, call-park numbers and application dial rules,
// on both drivers.

#include <gtest/gtest.h>

#include "tests/db/ProceduresFixture.h"

using plexor::test::ProceduresTest;

namespace {
constexpr const char* kDemoPartition = "5a1b6f00-0006-4000-8000-000000000001";

class DialPlan : public ProceduresTest {};
}  // namespace

TEST_P(DialPlan, PartitionNamesAndKeys)
{
    exec("INSERT INTO RoutePartition (pkid, Name) VALUES ('5a1b6f22-0d01-4000-8000-000000000001', 'MiXed_Pt')");
    struct Case {
        bool byName;
        const char* asked;
        bool found;
        const char* answer;
    } cases[] = {
        {true, "MIXED_PT", true, "5a1b6f22-0d01-4000-8000-000000000001"},
        {true, "demo_pt", true, kDemoPartition},
        {true, "NoSuch", false, ""},
        {true, "x' OR '1'='1", false, ""},
        {false, kDemoPartition, true, "Demo_PT"},
        {false, "", false, ""},
        {false, "5a1b6f22-ffff-4000-8000-000000000000", false, ""},
    };
    for (const Case& c : cases) {
        std::string answer = "stale";
        const bool found = c.byName ? procs.RoutePartitionNameToPkid(c.asked, answer)
                                    : procs.RoutePartitionPkidToName(c.asked, answer);
        EXPECT_EQ(found, c.found) << c.asked;
        EXPECT_EQ(answer, c.answer) << c.asked;
    }
    EXPECT_EQ(traced("dBProcs::RoutePartitionPkidTOName -  Partition Name Pkid="), 2u);
    EXPECT_EQ(traced("dBProcs::RoutePartitionNameToPkid -  Partition NameMIXED_PT Pkid=5a1b6f22-0d01"), 1u);
}

TEST_P(DialPlan, PickupGroupNumberAndPartition)
{
    exec("INSERT INTO NumPlan (pkid, DNOrPattern) VALUES ('5a1b6f22-0d02-4000-8000-000000000001', '\\+1200')");
    exec("INSERT INTO PickupGroup (pkid, Name, fkNumPlan_Pickup) VALUES ('5a1b6f22-0d03-4000-8000-000000000001', 'NoPt',"
         " '5a1b6f22-0d02-4000-8000-000000000001')");
    struct Case {
        const char* group;
        bool found;
        const char* dn;
        const char* partition;
    } cases[] = {
        {"5a1b6f22-0006-4000-8000-000000000001", true, "1100", "Demo_PT"},
        {"5a1b6f22-0d03-4000-8000-000000000001", true, "\\+1200", ""},
        {"no-such-group", false, "kept", ""},
    };
    for (const Case& c : cases) {
        std::string dn = "kept", partition = "stale";
        EXPECT_EQ(procs.PickupGroupDNPartFromPkid(c.group, dn, partition), c.found) << c.group;
        EXPECT_EQ(dn, c.dn) << c.group;
        EXPECT_EQ(partition, c.partition) << c.group;
    }
}

TEST_P(DialPlan, ParkNumbersAreAppendedAndCounted)
{
    // A park number whose directory number has no owning server is not listed.
    exec("INSERT INTO NumPlan (pkid, DNOrPattern) VALUES ('5a1b6f22-0d04-4000-8000-000000000001', '1299')");
    exec("INSERT INTO CallPark (pkid, fkNumPlan, CtiID) VALUES ('5a1b6f22-0d05-4000-8000-000000000001',"
         " '5a1b6f22-0d04-4000-8000-000000000001', 9)");
    exec("INSERT INTO NumPlan (pkid, DNOrPattern, fkDorvane) VALUES ('5a1b6f22-0d04-4000-8000-000000000002', '2201',"
         " '5a1b6f22-00f1-4000-8000-000000000002')");
    exec("INSERT INTO CallPark (pkid, fkNumPlan, CtiID) VALUES ('5a1b6f22-0d05-4000-8000-000000000002',"
         " '5a1b6f22-0d04-4000-8000-000000000002', 7)");

    std::list<ParkDNInfo> parks(2);
    int32_t count = -1;
    ASSERT_TRUE(procs.ReadCallParkRec(parks, count));
    EXPECT_EQ(count, 5);
    ASSERT_EQ(parks.size(), 5u);
    std::vector<std::string> listed;
    for (auto it = std::next(parks.begin(), 2); it != parks.end(); ++it)
        listed.push_back(std::string(it->parkDN.c_str()) + "|" + it->partition.c_str() + "|" +
                         std::to_string(it->nodeId) + "|" + std::to_string(it->uniqueIdentifiers));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"1201|Demo_PT|1|1", "1202||1|2", "2201||2|7"}));
    EXPECT_EQ(traced("OutSide While dBProcs::ReadCallParkRec- DNCount= 5"), 1u);
    EXPECT_EQ(traced("dBProcs::ReadCallParkRec - SQL QuerySELECT N.DNOrPattern"), 1u);

    exec("DROP TABLE CallPark");
    EXPECT_FALSE(procs.ReadCallParkRec(parks, count));
    EXPECT_TRUE(parks.empty());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(traced("dBProcs::ReadCallParkRec - ERROR SQLException - "), 1u);
}

TEST_P(DialPlan, DialRulesInPriorityOrder)
{
    exec("DELETE FROM ApplicationDialRule");
    exec("INSERT INTO ApplicationDialRule (pkid, Name, NumBeginWith, NumOfDigits, DigitsRemoved, Prefix, Priority,"
         " tkApplicationDialRule) VALUES"
         " ('5a1b6f22-0d06-4000-8000-000000000003', 'third', '3', 10, 1, '93', 3, 1),"
         " ('5a1b6f22-0d06-4000-8000-000000000001', 'first', '1', 11, 0, '91', 1, 1),"
         " ('5a1b6f22-0d06-4000-8000-000000000002', 'second', '2', 7, 2, '', 2, 1),"
         " ('5a1b6f22-0d06-4000-8000-000000000009', 'other kind', '9', 4, 0, '', 0, 2)");
    std::vector<CtiADRInfo> rules(1);
    ASSERT_TRUE(procs.ReadADRRecordsFromDB(rules));
    ASSERT_EQ(rules.size(), 3u);
    std::vector<std::string> texts;
    for (const CtiADRInfo& r : rules)
        texts.push_back(r.mName + "|" + r.mNumBeginWith + "|" + std::to_string(r.mNumDigitsToMatch) + "|" +
                        std::to_string(r.mNumDigitsToRemove) + "|" + r.mPrefix + "|" + std::to_string(r.mPriority) +
                        "|" + r.mPkid.c_str());
    EXPECT_EQ(texts, (std::vector<std::string>{"first|1|11|0|91|1|5a1b6f22-0d06-4000-8000-000000000001",
                                               "second|2|7|2||2|5a1b6f22-0d06-4000-8000-000000000002",
                                               "third|3|10|1|93|3|5a1b6f22-0d06-4000-8000-000000000003"}));

    exec("DROP TABLE ApplicationDialRule");
    EXPECT_FALSE(procs.ReadADRRecordsFromDB(rules));
    EXPECT_EQ(rules.size(), 3u);   // an exception in the query leaves the list
    EXPECT_EQ(traced("dBProcs::ReadADRRecordsFromDB - SQL Exception"), 1u);
}

// The query trace shows bound values in place, a secret one never.
TEST_P(DialPlan, QueryTraceShowsBoundValuesAndHidesSecrets)
{
    dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    auto stmt = c.prepareStatement("SELECT pkid FROM EndUser WHERE UserID = ? AND pkid = ?");
    stmt->setString(1, "o'neil");
    stmt->setSecretString(2, "pass-phrase-1234");
    procs.traceQuery("dBProcs::TraceCheck", *stmt);
    EXPECT_EQ(traced("dBProcs::TraceCheck - SQL Query \x96 SELECT pkid FROM EndUser WHERE UserID = 'o''neil' AND "
                     "pkid = '***'"),
              1u);
    EXPECT_EQ(traced("pass-phrase-1234"), 0u);
}

PLEXOR_INSTANTIATE_BACKENDS(DialPlan);
