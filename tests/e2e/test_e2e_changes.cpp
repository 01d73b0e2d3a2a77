// The cluster's layout changed in the configuration database while the real
// server runs: a call-control server added gets its link to the server.

#include "E2eChanges.h"
#include "E2eStandIn.h"

using namespace e2e;

namespace {

// A call-control node that starts on its own address before the database
// names it; this program links to it to ask how its links stand.
class NewNode : public FollowsChanges<ScriptedCluster> {
protected:
    void TearDown() override
    {
        mNewSim.stop();
        FollowsChanges::TearDown();
    }
    bool startNewNode()
    {
        std::string database = underRoot("/usr/local/zq/db/config.sqlite");
        for (const auto& [name, value] : mEnv)
            if (name == "PLEXOR_DB") database = value;
        std::vector<std::string> args{"--node", std::to_string(kSecondNode), "--address", kSecondNodeAddress,
                                      "--port", std::to_string(mDvnPort), "--cti",
                                      std::to_string(kNode) + "," + mHostAddress + "," + std::to_string(mCtiPort)};
        const auto script = mScript->simArguments();
        args.insert(args.end(), script.begin(), script.end());
        args.insert(args.end(), {"--time-scale", "0.05", "--protocol-version", mProtocol, "--database", database});
        if (!mNewSim.start(mRoot, args)) return false;
        return mScript->linkAlso(kSecondNode, kSecondNodeAddress, mDvnPort);
    }
    // Whether the new node holds its link to the server in service, as it
    // answers; none when it did not.
    std::optional<bool> newNodeLinkedToServer() { return mScript->serverLinkState(kNode, kSecondNode); }

    linktest::SimChild mNewSim;
};

}  // namespace

TEST_P(NewNode, ACallControlServerAddedToTheDatabaseGetsItsLinkToTheServer)
{
    ASSERT_TRUE(serverFollows("dorvane")) << output();
    ASSERT_TRUE(startNewNode()) << output();
    const auto unknown = newNodeLinkedToServer();
    ASSERT_TRUE(unknown.has_value()) << "the new node did not answer";
    EXPECT_FALSE(*unknown) << "the server took a link from a node it does not know";

    ASSERT_TRUE(change(secondNodeStatements()));
    EXPECT_TRUE(eventually([&] { return newNodeLinkedToServer() == std::optional<bool>(true); },
                           servertest::kListeningMs, std::chrono::milliseconds(500)))
        << output();
}

INSTANTIATE_TEST_SUITE_P(Embedded, NewNode, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, NewNode, testing::Values(plexor::test::Backend::PostgreSQL));

