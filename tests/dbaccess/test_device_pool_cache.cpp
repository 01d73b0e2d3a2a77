// The device pool cache: the servers of a pool's group in priority order,
// a group without members served by every server, the changes of pools,
// groups and members, and the fill on the seeded cluster.

#include <gtest/gtest.h>

#include "dbaccess/cache/DevicePoolCache.h"
#include "tests/dbaccess/CacheFillFixture.h"

namespace {

// The names and node ids a pool answers with, "name:node" each, the empty
// places left out; "false" when it answers false.
std::string serversOf(const CTIDevicePoolCache& cache, const std::string& pool)
{
    CTIDevicePoolCache::ServerList servers;
    CTIDevicePoolCache::NodeList nodes;
    for (auto& s : servers) s.set("stale");
    for (auto& n : nodes) n = 99;
    if (!cache.GetServerAndNodeFromDevicePool(pool, servers, nodes)) return "false";
    std::string out;
    for (size_t i = 0; i < kCtiPoolNodes; ++i) {
        if (servers[i].name().empty()) {
            EXPECT_EQ(nodes[i], 0u) << i;
            continue;
        }
        out += (out.empty() ? "" : " ") + std::string(servers[i].name()) + ":" + std::to_string(nodes[i]);
    }
    return out;
}

CtiDbChangeDevicePoolUpdatedNotify poolNotice(const char* pool, const char* name, const char* group)
{
    CtiDbChangeDevicePoolUpdatedNotify n;
    n.mDevicePoolPkId = pool;
    n.mDevicePoolName = name;
    n.mZQGroupPkId = group;
    return n;
}

class DevicePools : public ::testing::Test {
protected:
    DevicePools() { cache.InsertOrUpdateDevicePool(poolNotice("pool", "Pool", "g")); }
    void member(const std::string& pkid, int priority, const std::string& name = "")
    {
        cache.InsertZQGroupMember(pkid, "g", "server-" + pkid, priority, name.empty() ? "ZQ" + pkid : name,
                                  std::atoi(pkid.c_str()));
    }
    CTIDevicePoolCache cache{nullptr};
};

TEST_F(DevicePools, MembersTakeThePlaceTheirPriorityGives)
{
    const struct {
        const char* what;
        std::vector<std::pair<std::string, int>> members;
        const char* servers;
    } cases[] = {
        {"in order", {{"1", 1}, {"2", 2}}, "ZQ1:1 ZQ2:2"},
        {"priority 0 goes first", {{"1", 1}, {"2", 2}, {"3", 0}}, "ZQ3:3 ZQ1:1 ZQ2:2"},
        {"priority 1 of three becomes second", {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 1}}, "ZQ1:1 ZQ4:4 ZQ2:2 ZQ3:3"},
        {"a priority past the end goes last", {{"1", 5}, {"2", 9}}, "ZQ1:1 ZQ2:2"},
        {"a negative priority counts as 0", {{"1", 1}, {"2", 2}, {"3", -4}}, "ZQ3:3 ZQ1:1 ZQ2:2"},
        {"seven servers report the first five",
         {{"1", 9}, {"2", 9}, {"3", 9}, {"4", 9}, {"5", 9}, {"6", 9}, {"7", 9}},
         "ZQ1:1 ZQ2:2 ZQ3:3 ZQ4:4 ZQ5:5"},
    };
    for (const auto& c : cases) {
        CTIDevicePoolCache fresh(nullptr);
        fresh.InsertOrUpdateDevicePool(poolNotice("pool", "Pool", "g"));
        for (const auto& [pkid, priority] : c.members)
            EXPECT_TRUE(fresh.InsertZQGroupMember(pkid, "g", "s", priority, "ZQ" + pkid, std::stoi(pkid)));
        EXPECT_EQ(serversOf(fresh, "pool"), c.servers) << c.what;
    }
}

TEST_F(DevicePools, AnEmptyServerNameEndsTheList)
{
    member("1", 1);
    cache.InsertZQGroupMember("2", "g", "s", 2, "", 2);
    member("3", 3);
    EXPECT_EQ(serversOf(cache, "pool"), "ZQ1:1");
    // A name past its capacity is cut to 47 characters.
    cache.InsertZQGroupMember("4", "g", "s", 0, std::string(60, 'z'), 4);
    EXPECT_EQ(serversOf(cache, "pool"), std::string(47, 'z') + ":4 ZQ1:1");
}

TEST_F(DevicePools, PoolsWithoutAGroupAnswerFalseAndAnEmptyPoolTrue)
{
    member("1", 1);
    cache.InsertOrUpdateDevicePool(poolNotice("nogroup", "No group", ""));
    EXPECT_EQ(serversOf(cache, ""), "");
    EXPECT_EQ(serversOf(cache, "unknown"), "false");
    EXPECT_EQ(serversOf(cache, "nogroup"), "false");

    // A pool changed by a notice keeps its key and takes the new name and group.
    cache.InsertOrUpdateDevicePool(poolNotice("nogroup", "Renamed", "g"));
    CtiDBAccessDevicePool pool;
    ASSERT_TRUE(cache.GetDevicePool("nogroup", pool));
    EXPECT_EQ(pool, (CtiDBAccessDevicePool{"nogroup", "Renamed", "g"}));
    EXPECT_EQ(serversOf(cache, "nogroup"), "ZQ1:1");

    EXPECT_TRUE(cache.DeleteDevicePool("nogroup"));
    EXPECT_FALSE(cache.DeleteDevicePool("nogroup"));
    EXPECT_EQ(serversOf(cache, "nogroup"), "false");
    // Pools that name a removed group find no servers.
    EXPECT_TRUE(cache.DeleteZQGroup("g"));
    EXPECT_FALSE(cache.DeleteZQGroup("g"));
    EXPECT_EQ(serversOf(cache, "pool"), "false");
}

TEST_F(DevicePools, RemovingAMemberLeavesOtherGroupsAlone)
{
    member("1", 1);
    member("2", 2);
    cache.InsertOrUpdateDevicePool(poolNotice("pool2", "Pool 2", "g2"));
    cache.InsertZQGroupMember("1", "g2", "s", 1, "ZQ1", 1);   // the same member key in another group
    cache.InsertZQGroupMember("5", "g2", "s", 2, "ZQ5", 5);
    EXPECT_TRUE(cache.DeleteZQGroupMember("2"));
    EXPECT_EQ(serversOf(cache, "pool"), "ZQ1:1");
    EXPECT_EQ(serversOf(cache, "pool2"), "ZQ1:1 ZQ5:5");
    EXPECT_FALSE(cache.DeleteZQGroupMember("2"));
    EXPECT_TRUE(cache.DeleteZQGroupMember("1"));
    EXPECT_EQ(serversOf(cache, "pool"), "");   // an emptied group keeps an empty list
    EXPECT_EQ(serversOf(cache, "pool2"), "ZQ5:5");
}

typedef cachefill::CacheFillTest<CTIDevicePoolCache, &CTIDevicePoolCache::InitializeDevicePoolCache> DevicePoolFill;

const char* const kDemoPool = "5a1b6f22-0013-4000-8000-000000000001";
const char* const kDemoGroup = "5a1b6f22-0011-4000-8000-000000000001";

TEST_P(DevicePoolFill, LoadsThePoolsAndGroupsOfTheCluster)
{
    fill("dpfill", {
        "INSERT INTO ProcessNode (pkid, Name) VALUES ('node-2', 'second')",
        "INSERT INTO Dorvane (pkid, Name, fkProcessNode, CtiID) VALUES ('zq-2', 'Dorvane_2', 'node-2', 2)",
        "INSERT INTO DorvaneGroup (pkid, Name) VALUES ('g-2', 'Pair')",
        "INSERT INTO DorvaneGroupMember (pkid, fkDorvaneGroup, fkDorvane, Priority) VALUES "
        "('m-2', 'g-2', 'zq-2', 1), ('m-1', 'g-2', '5a1b6f00-0002-4000-8000-000000000001', 2)",
        "INSERT INTO DorvaneGroup (pkid, Name) VALUES ('g-empty', 'Empty')",
        "INSERT INTO DevicePool (pkid, Name, fkDorvaneGroup, fkRegion) VALUES "
        "('pool-2', 'Pair', 'g-2', '5a1b6f22-0015-4000-8000-000000000001'), "
        "('pool-empty', 'Everyone', 'g-empty', '5a1b6f22-0015-4000-8000-000000000001')",
        "INSERT INTO DevicePool (pkid, Name, fkDorvaneGroup) VALUES ('pool-noregion', 'No region', 'g-2')",
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(serversOf(*cache, kDemoPool), "Dorvane_1:1");
    EXPECT_EQ(serversOf(*cache, "pool-2"), "Dorvane_2:2 Dorvane_1:1");
    EXPECT_EQ(serversOf(*cache, "pool-noregion"), "false");   // a pool needs its region
    CtiDBAccessDorvaneGroupEntry empty;
    ASSERT_TRUE(cache->GetGroup("g-empty", empty));
    EXPECT_TRUE(empty.noEntriesInGroup);
    EXPECT_TRUE(empty.zqGroupID.empty());
    ASSERT_EQ(empty.server.size(), 2u);
    EXPECT_TRUE(empty.server[0].id.empty());
    EXPECT_EQ(serversOf(*cache, "pool-empty").size(), std::string("Dorvane_1:1 Dorvane_2:2").size());
    // Its first own member replaces the full list.
    cache->InsertZQGroupMember("m-new", "g-empty", "zq-2", 1, "Dorvane_2", 2);
    EXPECT_EQ(serversOf(*cache, "pool-empty"), "Dorvane_2:2");

    // The default group is read only when asked.
    EXPECT_TRUE(cache->defaultGroup().empty());
    EXPECT_TRUE(cache->ReadDefaultDorvaneGroup());
    EXPECT_EQ(cache->defaultGroup(), kDemoGroup);
    EXPECT_EQ(serversOf(*cache, "unknown"), "Dorvane_1:1");
    for (const char* line :
         {"CTIDeviceLineCache::InitializeDevicePoolCache",
          "CTIDevicePoolCache::ReadAllDevicePools - SQL Query \x96 SELECT D.pkid AS DevicePoolpkid",
          "CTIDevicePoolCache::::ReadAllDevicePools returned 1", "CTIDevicePoolCache::::ReadAllDorvaneGroups returned 1",
          "DbAccess::ReadAllDorvaneGroup Empty Group changed to all ZQ's",
          "CTIDevicePoolCache::::InitDevicePoolCache - successful."})
        EXPECT_EQ(traced(line), 1u) << line;
}

TEST_P(DevicePoolFill, WithoutPoolsTheGroupsAreNotRead)
{
    fill("dpfillfail", {"DELETE FROM DevicePool"});
    EXPECT_FALSE(result);
    EXPECT_EQ(traced("CTIDevicePoolCache::::ReadAllDevicePools returned 0"), 1u);
    EXPECT_EQ(traced("CTIDevicePoolCache::::InitDevicePoolCache - ReadAllDevicePools FAILED"), 1u);
    EXPECT_EQ(traced("CTIDevicePoolCache::ReadAllDorvaneGroups"), 0u);
    CtiDBAccessDorvaneGroupEntry group;
    EXPECT_FALSE(cache->GetGroup(kDemoGroup, group));
}

TEST_P(DevicePoolFill, AFailingGroupReadIsTraced)
{
    fill("dpfillgroups", {"DROP TABLE DorvaneGroupMember"});
    EXPECT_FALSE(result);
    EXPECT_EQ(traced("CTIDevicePoolCache::::ReadAllDorvaneGroups - ERROR SQLException - "), 1u);
    EXPECT_EQ(traced("CTIDevicePoolCache::::ReadAllDorvaneGroups returned 0"), 1u);
    EXPECT_EQ(traced("CTIDevicePoolCache::::InitDevicePoolCache - ReadAllDorvaneGroups FAILED"), 1u);
    EXPECT_EQ(serversOf(*cache, kDemoPool), "false");
}

PLEXOR_INSTANTIATE_BACKENDS(DevicePoolFill);

}  // namespace
