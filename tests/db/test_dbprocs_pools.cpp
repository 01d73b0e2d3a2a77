// Device pools and call-control groups, on both drivers.

#include <gtest/gtest.h>

#include "tests/db/ProceduresFixture.h"

using plexor::test::ProceduresTest;

namespace {

typedef CCtiApiString_CaseSensitive<40u> Pkid;
const auto pkid = plexor::test::apiText<Pkid>;

// Both pools belong to one group that starts without members, so a test first adds the servers
// whose ids it wants in the node list.
class Pools : public ProceduresTest {
protected:
    static constexpr const char* kGroup = "5a1b6f22-0e01-4000-8000-000000000001";
    static constexpr const char* kPool = "5a1b6f22-0e02-4000-8000-000000000001";
    static constexpr const char* kOtherPool = "5a1b6f22-0e02-4000-8000-000000000002";

    void SetUp() override
    {
        ProceduresTest::SetUp();
        exec("INSERT INTO DorvaneGroup (pkid, Name) VALUES (?, 'Group')", {kGroup});
        exec("INSERT INTO DevicePool (pkid, Name, fkDorvaneGroup) VALUES (?, 'Pool', ?), (?, 'Other', ?)",
             {kPool, kGroup, kOtherPool, kGroup});
    }
    // A call-control server with its CTI id, a member of the group.
    void member(int ctiId, int priority)
    {
        // CTI ids 1 to 7 give the endings 11 to 17. The sum has to stay at two digits, or the key
        // loses its length of 36 characters.
        const std::string server = "5a1b6f22-0e03-4000-8000-0000000000" + std::to_string(10 + ctiId);
        // Servers with ids 1 and 2 are expected in the seeded data; only from 3 up is a row added
        // here.
        if (ctiId > 2)
            exec("INSERT INTO Dorvane (pkid, Name, fkProcessNode, CtiID) VALUES (?, ?, ?, ?)",
                 {server, "Dorvane_" + std::to_string(ctiId), kBareNode, ctiId});
        const std::string existing =
            one("SELECT pkid FROM Dorvane WHERE CtiID = ?", {ctiId});
        exec("INSERT INTO DorvaneGroupMember (pkid, fkDorvaneGroup, fkDorvane, Priority) VALUES (?, ?, ?, ?)",
             {"5a1b6f22-0e04-4000-8000-0000000000" + std::to_string(10 + ctiId), kGroup, existing, priority});
    }
    void device(const std::string& name, const char* pool, int model, int profile)
    {
        // Pads the name to the last 12 characters of the key: "1" becomes eleven zeros and a 1. A
        // name over 12 characters would wrap the unsigned subtraction.
        exec("INSERT INTO Device (pkid, Name, tkModel, fkDevicePool, tkDeviceProfile) VALUES (?, ?, ?, ?, ?)",
             {"5a1b6f22-0e05-4000-8000-" + std::string(12 - name.size(), '0') + name, name, model, pool, profile});
    }
    // Copies the whole array, unused slots too, so that the tests also compare the zeros after the
    // last node.
    std::vector<int> nodes(const dBProcs::PoolNodeList& list) { return std::vector<int>(list, list + dBProcs::kMaxPoolNodes); }
};

}  // namespace

TEST_P(Pools, NodeListFollowsPriorityAndKeepsItsRoom)
{
    // Inserted as 3, 1, 2, so a list in order of insertion would fail.
    member(3, 3);
    member(1, 1);
    member(2, 2);
    dBProcs::PoolNodeList list = {};
    ASSERT_TRUE(procs.ReadDevicePoolConfig(pkid(kPool), list));
    EXPECT_EQ(nodes(list), (std::vector<int>{1, 2, 3, 0, 0}));
    EXPECT_EQ(traced("ReadDevicePoolConfig - SQL Query \x96 SELECT dp.pkid AS DevicePoolPkid"), 1u);
    EXPECT_EQ(traced(std::string("dBProcs::ReadDevicePoolConfig DevicePoolPkid=") + kPool), 1u);

    // Priorities 14 to 17 put these four behind the first three. Of the seven members 4 and 5
    // still fit into the five slots, and one trace covers the two that don't.
    for (int id = 4; id <= 7; ++id) member(id, 10 + id);
    dBProcs::PoolNodeList full = {};
    ASSERT_TRUE(procs.ReadDevicePoolConfig(pkid(kPool), full));
    EXPECT_EQ(nodes(full), (std::vector<int>{1, 2, 3, 4, 5}));   // nothing past the fifth
    EXPECT_EQ(traced("; the rest left out"), 1u);

    dBProcs::PoolNodeList none = {};
    // An unknown pool isn't an error: the call returns true and the list stays at zero.
    EXPECT_TRUE(procs.ReadDevicePoolConfig(pkid("no-such-pool' OR '1'='1"), none));
    EXPECT_EQ(nodes(none), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_P(Pools, PoolsOfAGroupAreAppended)
{
    std::vector<Pkid> pools(1, pkid("already-there"));
    ASSERT_TRUE(procs.ReadDevicePoolsUsingZQGroup(pkid(kGroup), pools));
    std::vector<std::string> texts;
    for (const Pkid& p : pools) texts.push_back(p.c_str());
    // The row order of the query isn't relied on, so only the appended part is sorted, and the
    // planted entry must still be in front.
    std::sort(texts.begin() + 1, texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"already-there", kPool, kOtherPool}));
    EXPECT_EQ(traced("dBProcs::ReadDevicePoolsUsingZQGroup - SQL Query  SELECT pkid AS DevicePoolPkid FROM devicepool "
                     "WHERE fkdorvanegroup = '5a1b6f22-0e01-4000-8000-000000000001'"),
              1u);
}

TEST_P(Pools, AffectedDevicesAreRealDevicesOfHandledModels)
{
    member(1, 1);
    // The three rows after this one each miss a single condition, so a lost filter would show up
    // as an extra device.
    device("1", kPool, 7, 0);       // handled
    device("2", kPool, 7, 1);       // a profile
    device("3", kPool, 99, 0);      // a model without the feature
    device("4", kOtherPool, 7, 0);  // another pool
    dBProcs::PoolNodeList list = {};
    std::vector<CCtiApiString_CaseInSensitive<128u>> devices;
    ASSERT_TRUE(procs.ReadDevicePoolConfigAndAffectedDevices(pkid(kPool), list, devices));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_STREQ(devices[0].c_str(), "1");
    EXPECT_EQ(nodes(list), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(traced("ReadAllDevicesUsingDevicePool - SQL Query \x96 "), 1u);

    // The seeded pool holds the two seeded phones.
    devices.clear();
    ASSERT_TRUE(procs.ReadDevicePoolConfigAndAffectedDevices(pkid("5a1b6f22-0013-4000-8000-000000000001"), list,
                                                             devices));
    EXPECT_EQ(devices.size(), 2u);
}

TEST_P(Pools, FailureKeepsWhatWasFilled)
{
    member(1, 1);
    // The node list is read before the devices and doesn't need this table. The call therefore
    // fails halfway, and false doesn't mean that the list is empty.
    exec("DROP TABLE ProductSupportsFeature");
    dBProcs::PoolNodeList list = {};
    std::vector<CCtiApiString_CaseInSensitive<128u>> devices;
    EXPECT_FALSE(procs.ReadDevicePoolConfigAndAffectedDevices(pkid(kPool), list, devices));
    EXPECT_EQ(nodes(list), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(traced("dBProcs::ReadDevicePoolConfigAndAffectedDevices - ERROR SQLException - "), 1u);
}

PLEXOR_INSTANTIATE_BACKENDS(Pools);
