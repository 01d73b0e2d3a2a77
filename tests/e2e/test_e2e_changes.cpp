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
        const std::vector<std::string> args{
            "--node", std::to_string(kSecondNode), "--address", kSecondNodeAddress, "--port",
            std::to_string(mDvnPort), "--cti", std::to_string(kNode) + "," + mHostAddress + "," + std::to_string(mCtiPort),
            "--cti", std::to_string(plexor::test::kTestNode) + ",127.0.0.1," + std::to_string(mNode->port),
            "--time-scale", "0.05", "--protocol-version", mProtocol, "--database", database};
        if (!mNewSim.start(mRoot, args)) return false;
        mNode->links->registerLinkStatus(mProbeId, SdlLinkId{kSecondNode, kCallControlApp});
        if (mNode->links->add(kSecondNode, kCallControlApp, kSecondNodeAddress, static_cast<int>(mDvnPort)) != 0)
            return false;
        mNode->links->startLink(kSecondNode, kCallControlApp);
        return until([&] { return mProbe->count<SdlLinkISV>() >= 2; }, 4 * testwait::kWaitMs);
    }
    // Whether the new node holds its link to the server in service, as it
    // answers; none when it did not.
    std::optional<bool> newNodeLinkedToServer()
    {
        const size_t before = static_cast<size_t>(mProbe->count<SimLinkStateRes>());
        SimLinkStateReq ask;
        ask.node() = kNode;
        ask.app() = kCtiApp;
        send(ask, SdlProcessId(kSecondNode, kCallControlApp, "SimEcho", 0, 1));
        std::optional<bool> state;
        until([&] {
            const auto all = mProbe->all<SimLinkStateRes>();
            for (size_t k = before; k < all.size() && !state; ++k)
                if (all[k]->mSenderPid.nodeId() == kSecondNode) state = all[k]->words[2] != 0;
            return state.has_value();
        });
        return state;
    }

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

