// This node's pickup-group alert subscriptions on both drivers: existing
// rows are set and cleared, never added.

#include <gtest/gtest.h>

#include "db/dBProcs.h"
#include "tests/db/DeviceDbFixture.h"

using namespace devicetest;

namespace {

class PickupSubscriptions : public DeviceDb {
protected:
    void SetUp() override
    {
        DeviceDb::SetUp();
        // Another node subscribed to the demo group; a group without a row for this node.
        execAll({"INSERT INTO ProcessNode (pkid, Name) VALUES ('node-2', 'other-node')",
              "INSERT INTO PickupGroupProcessNodeMapDynamic (pkid, fkProcessNode, fkPickupGroup, AlertNotificationEnabled) "
              "VALUES ('map-2', 'node-2', '5a1b6f00-0d07-4000-8000-000000000001', TRUE)",
              "INSERT INTO NumPlan (pkid, DNOrPattern) VALUES ('np-4000', '4000')",
              "INSERT INTO PickupGroup (pkid, Name, fkNumPlan_Pickup) VALUES ('pg-4000', 'Unmapped', 'np-4000')"});
    }
    std::vector<std::string> flags()
    {
        return joinedRows("SELECT pkid, CASE WHEN AlertNotificationEnabled THEN 't' ELSE 'f' END FROM "
                    "PickupGroupProcessNodeMapDynamic ORDER BY pkid");
    }
    static DbPickupGroupUpdtMsg message(bool subscribe, const char* dn, const char* partition)
    {
        DbPickupGroupUpdtMsg m;
        m.subscription = subscribe;
        m.dn = dn;
        m.dnPartition = partition;
        return m;
    }
};

TEST_P(PickupSubscriptions, FlagsAreSetAndClearedOnExistingRowsOnly)
{
    const std::string mine = "5a1b6f00-0d09-4000-8000-000000000001";
    struct { DbPickupGroupUpdtMsg message; uint32_t answer; const char* mineAfter; } steps[] = {
        {message(true, "3000", "demo_pt"), 0, "t"},
        {message(false, "3000", "Demo_PT"), 0, "f"},
        {message(true, "1001", "Demo_PT"), 0x8CCC00FE, "f"},   // a line, no pickup group
        {message(true, "3000", "No_Such_PT"), 0x8CCC00FE, "f"},
        {message(true, "3000", ""), 0x8CCC00FE, "f"},          // the group's number is in a partition
        {message(true, "4000", ""), 0x8CCC00FE, "f"},          // no row for this node: none is added
        {message(true, "3000", "Demo_PT"), 0, "t"},
        {message(false, "", ""), 0, "f"},                      // an empty number clears all of this node's
        {message(true, "", ""), 0x8CCC00FE, "f"},              // ... and fails with nothing to clear
    };
    for (auto& s : steps) {
        EXPECT_EQ(procs.AnswerPickupGroupUpdate(s.message), s.answer) << s.message.dn.c_str() << s.message.dnPartition.c_str();
        EXPECT_EQ(flags(), (std::vector<std::string>{mine + "|" + s.mineAfter, "map-2|t"})) << s.message.dn.c_str();
    }
    EXPECT_EQ(joinedRows("SELECT COUNT(*) FROM PickupGroupProcessNodeMapDynamic"), std::vector<std::string>{"2"});
    EXPECT_EQ(traced("dBProcs::updatePickupGroupSubscription -  PickupGroup update FAILED for "), 4u);
    EXPECT_EQ(traced(std::string("dBProcs::clearPickupGroupSubscriptions -  Update FAILED for ") + kNodePkid), 1u);
}

PLEXOR_INSTANTIATE_BACKENDS(PickupSubscriptions);

} // namespace
