// This node's identity from the local names, and the SDL links provisioned
// to the other nodes of the cluster.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/db/StartupFixture.h"

using namespace startup_test;

namespace {
class NodeIdentity : public StartupTest {};
// Sets the members that provisioning reads directly, so links can be tested without opening the
// procedures first.
class LinkProvisioning : public StartupTest {
protected:
    // Three nodes with CTI ids 1, 2 and 3; this one is node 2.
    void SetUp() override
    {
        StartupTest::SetUp();
        // The update has no WHERE clause, so it must come before the inserts. Run after them, it
        // would give nodes 1 and 3 the id 2 as well.
        sql("UPDATE Dorvane SET CtiID = 2");
        for (int id : {1, 3}) {
            const std::string n = std::to_string(id);
            sql("INSERT INTO ProcessNode (pkid, Name) VALUES ('node-" + n + "', 'node" + n + ".cluster')");
            sql("INSERT INTO Dorvane (pkid, Name, fkProcessNode, CtiID) VALUES ('dvn-" + n + "', 'Dorvane_" + n +
                "', 'node-" + n + "', " + n + ")");
        }
        procs.mHostname = kNodeName;
        procs.mNodeId = 2;
        // The two ports differ so that a link shows which one it used: application 200 connects on
        // 8003 and application 100 on 8002.
        procs.mCTISDLListeningPort = 8003;
        procs.mDVNSDLListeningPort = 8002;
    }
};
}  // namespace

// Each case changes the configured name and keeps the local names, so the row is found by a
// different form of the name. The last column counts traced lines: 1 when the qualified or the
// host name matches, 2 when the search gets as far as the address or fails.
TEST_P(NodeIdentity, FoundByQualifiedNameThenHostNameThenAddressWithoutRegardToCase)
{
    struct {
        const char* configured;
        const char* node;
        const char* official;
        const char* address;
        bool found;
        size_t configuredLines;
    } cases[] = {
        {"Plexor-Test.Example.COM", "plexor-test", "plexor-test.example.com", "127.0.0.2", true, 1},
        {"PLEXOR-TEST", "plexor-test", "plexor-test.example.com", "127.0.0.2", true, 1},
        {"127.0.0.2", "plexor-test", "plexor-test.example.com", "127.0.0.2", true, 2},
        {"elsewhere", "plexor-test", "plexor-test.example.com", "127.0.0.2", false, 2},
        {"x' OR '1'='1", "plexor-test", "", "", false, 2},
    };
    for (const auto& c : cases) {
        sql("UPDATE ProcessNode SET Name = " + quoted(c.configured) + " WHERE pkid = " + quoted(kNodePkid));
        env.node = c.node;
        env.official = c.official;
        env.address = c.address;
        const char* const configuredLine = "dBProcs::ReadCurrentNodeName - DB Configured Nodename=";
        // The trace keeps growing across the cases, so only the difference from this count belongs
        // to the current one.
        const size_t before = lines(configuredLine);
        // Starting from a stale value shows that a failed search clears both outputs.
        std::string name = "stale", pkid = "stale";
        EXPECT_EQ(procs.ReadCurrentNodeName(name, pkid), c.found) << c.configured;
        EXPECT_EQ(name, c.found ? c.configured : "") << c.configured;
        EXPECT_EQ(pkid, c.found ? kNodePkid : "") << c.configured;
        EXPECT_EQ(lines(configuredLine) - before, c.configuredLines) << c.configured;
    }
}

TEST_P(NodeIdentity, ANameWithADotIsTheQualifiedNameWithoutResolution)
{
    env.node = "plexor-test.local";
    env.official = "other.example.com";
    EXPECT_EQ(procs.GetLocalFQDNSName(), "plexor-test.local");
    // No recorded lookup proves that the dot alone decided the answer, although the environment
    // offers a different official name.
    EXPECT_TRUE(env.resolved.empty());
    env.node = "plexor-test";
    EXPECT_EQ(procs.GetLocalFQDNSName(), "other.example.com");
    // When resolution gives nothing, the plain node name is returned and the result is not empty.
    env.official = "";
    EXPECT_EQ(procs.GetLocalFQDNSName(), "plexor-test");
}

TEST_P(NodeIdentity, CallControlRowGivesTheNodeId)
{
    // The call-control row is looked up by this key, so it must be set before the read.
    procs.mHostPkid = kNodePkid;
    ASSERT_TRUE(procs.ReadNodeIdAndZQId());
    EXPECT_EQ(procs.mNodeId, 1);
    EXPECT_EQ(procs.mDorvxID, "5a1b6f00-0002-4000-8000-000000000001");

    std::string name;
    int32_t id = 0;
    ASSERT_TRUE(procs.ReadDorvaneInfo("5a1b6f00-0002-4000-8000-000000000001", name, id));
    EXPECT_EQ(name, hostNode());
    EXPECT_EQ(id, 1);
    // Reset so that the 1 expected below comes from this call and not from ReadDorvaneInfo.
    id = 0;
    ASSERT_TRUE(procs.GetNodeCtiId(kNodePkid, id));
    EXPECT_EQ(id, 1);
    EXPECT_FALSE(procs.GetNodeCtiId("no-such-node", id));

    dBProcs other;
    other.setStartupEnvironment(&env);
    other.mHostPkid = "no-such-node";
    // The 9 is there to show that a failed read leaves the node id as it was.
    other.mNodeId = 9;
    EXPECT_FALSE(other.ReadNodeIdAndZQId());
    EXPECT_EQ(other.mNodeId, 9);
}

TEST_P(LinkProvisioning, ClusterOfThreeStartedOnNodeTwo)
{
    procs.configSdlLinks();
    // A sorted copy is compared, while env.added keeps the order of the calls for the check that
    // this node's own link comes first.
    std::vector<Link> got = env.added;
    std::sort(got.begin(), got.end());
    // Five links for three nodes: each other node gets applications 100 and 200, and this node
    // gets only 100 to itself.
    const std::vector<Link> expected = {
        {1, 100, "node1.cluster", 8002}, {1, 200, "node1.cluster", 8003}, {2, 100, kNodeName, 8002},
        {3, 100, "node3.cluster", 8002}, {3, 200, "node3.cluster", 8003},
    };
    EXPECT_EQ(got, expected);
    // Provisioning at start-up adds links without starting them; AddSdlLink, tested below, does
    // both.
    EXPECT_TRUE(env.started.empty());
    EXPECT_EQ(env.added.front(), (Link{2, 100, kNodeName, 8002}));

    // A second run finds every link provisioned and adds nothing.
    env.added.clear();
    procs.configSdlLinks();
    EXPECT_EQ(env.added.size(), 0u);
}

TEST_P(LinkProvisioning, ZeroIdsAreTracedNotProvisioned)
{
    sql("INSERT INTO ProcessNode (pkid, Name) VALUES ('node-0', 'node0.cluster')");
    sql("INSERT INTO Dorvane (pkid, Name, fkProcessNode, CtiID) VALUES ('dvn-0', 'Dorvane_0', 'node-0', 0)");
    // This node's own id becomes 0 too, so both the local link and the link to another node meet
    // the zero case. The attempt is still traced.
    procs.mNodeId = 0;
    procs.configSdlLinks();
    for (const Link& l : env.added) EXPECT_NE(l.node, 0u);
    EXPECT_EQ(lines("dbProcs::configSdlLinks - Adding SdlLink to NodeId=0 AppId=100Hostname/IP=plexor-test"), 1u);
}

TEST_P(LinkProvisioning, ANewCallControlServerGetsBothLinksStarted)
{
    // The second argument is the key of the ProcessNode row, from which the host name
    // node3.cluster is read.
    EXPECT_TRUE(procs.AddSdlLink(3, "node-3"));
    EXPECT_EQ(env.added, (std::vector<Link>{{3, 100, "node3.cluster", 8002}, {3, 200, "node3.cluster", 8003}}));
    EXPECT_EQ(env.started, (std::vector<std::pair<unsigned, unsigned>>{{3, 100}, {3, 200}}));

    // The CTI link exists already: traced, still started, still true.
    env.started.clear();
    // Leaves node 1 with its 200 link provisioned and its 100 link not, so one add succeeds and
    // the other fails.
    env.provisioned.erase({1, 100});
    env.provisioned.insert({1, 200});
    EXPECT_TRUE(procs.AddSdlLink(1, "node-1"));
    // The traced number 1200 is node id 1 followed directly by application id 200.
    EXPECT_EQ(lines("dbProcs::AddSdlLinks - ERROR adding SdlLink to NodeId=node1.cluster Nodeid=1200"), 1u);
    EXPECT_EQ(env.started.size(), 2u);

    EXPECT_FALSE(procs.AddSdlLink(4, "no-such-node"));
    // A listening port of 0 refuses the link even though the node exists.
    procs.mCTISDLListeningPort = 0;
    EXPECT_FALSE(procs.AddSdlLink(5, "node-1"));
}

PLEXOR_INSTANTIATE_BACKENDS(NodeIdentity);
PLEXOR_INSTANTIATE_BACKENDS(LinkProvisioning);
