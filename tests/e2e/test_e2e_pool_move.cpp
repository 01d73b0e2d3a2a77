// A device pool moved in the configuration database while the real server
// runs: its devices are subscribed at the registrar of the node the pool's
// new call-control group adds, and at no node before.

#include "E2eChanges.h"
#include "E2eStandIn.h"

using namespace e2e;

namespace {

// The seeded phones' own pool and its group, which names only the server's
// node; the seeded pool's group names both nodes once the second one is
// added.
constexpr const char* kMovingPool = "5a1b6f22-0013-4000-8000-0000000e2e74";
constexpr const char* kOneNodeGroup = "5a1b6f22-0011-4000-8000-0000000e2e74";

class PoolMove : public FollowsChanges<Cluster> {
protected:
    std::vector<std::string> extraStatements() const override
    {
        const std::string pool = std::string("'") + kMovingPool + "'", group = std::string("'") + kOneNodeGroup + "'";
        return {
            "INSERT INTO DorvaneGroup (pkid, Name) VALUES (" + group + ", 'Node two only')",
            "INSERT INTO DorvaneGroupMember (pkid, fkDorvaneGroup, fkDorvane, Priority) SELECT "
            "'5a1b6f22-0012-4000-8000-0000000e2e74', " + group + ", M.fkDorvane, 1 FROM DorvaneGroupMember M "
            "JOIN DevicePool P ON P.fkDorvaneGroup = M.fkDorvaneGroup WHERE P.pkid = '" + kSeededPool + "'",
            // The pool cache holds pools with a region only.
            "INSERT INTO DevicePool (pkid, Name, fkDorvaneGroup, fkRegion) SELECT " + pool + ", 'Moving', " + group +
                ", fkRegion FROM DevicePool WHERE pkid = '" + kSeededPool + "'",
            "UPDATE Device SET fkDevicePool = " + pool + " WHERE Name IN ('" + kPhoneA + "', '" + kPhoneB + "')",
        };
    }
    // Both nodes take this program as a peer, whose registrars it asks;
    // the phones register at the server's node only.
    std::vector<std::string> simArguments() override { return mScript.simArguments(); }
    std::optional<std::vector<std::string>> secondNodeArguments() const override
    {
        std::vector<std::string> args = mScript.simArguments();
        args.insert(args.end(), {"--register", "none"});
        return args;
    }
    void SetUp() override
    {
        ASSERT_TRUE(mScript.start());
        FollowsChanges::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(mScript.link(kNode, mHostAddress, mDvnPort)) << "no link to the stand-in";
        ASSERT_TRUE(mScript.linkAlso(kSecondNode, kSecondNodeAddress, mDvnPort)) << "no link to the second node";
    }
    void TearDown() override
    {
        FollowsChanges::TearDown();
        mScript.stop();
    }

    // The devices the server asked a node's registrar to subscribe, in the
    // order asked; none when the registrar did not answer.
    std::optional<std::vector<std::string>> subscribedAt(unsigned node)
    {
        const auto got = mScript.receivedFromServer(SdlProcessId(node, kCallControlApp, "CTIRegistrar", 0, 1));
        if (!got) return std::nullopt;
        std::vector<std::string> out;
        for (const SimReceived& r : *got) {
            if (r.signal != "CtiBulkDeviceRegistrationSubUnsubReq") continue;
            for (const char* phone : {kPhoneA, kPhoneB})
                if (r.fields.find(phone) != std::string::npos) out.push_back(phone);
        }
        return out;
    }
    // Whether a node's registrar comes to have been asked for just these
    // devices; what it was asked when it does not.
    testing::AssertionResult askedEventually(unsigned node, const std::vector<std::string>& devices)
    {
        std::optional<std::vector<std::string>> asked;
        if (eventually([&] {
                asked = subscribedAt(node);
                return asked == devices;
            }, servertest::kListeningMs, std::chrono::milliseconds(500)))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "node " << node << " was asked "
                                           << (asked ? testing::PrintToString(*asked) : "(no answer)") << output();
    }

    StandInScript mScript{mProtocol.empty() ? platform::getProductVersion() : mProtocol};
};

}  // namespace

TEST_P(PoolMove, APoolMovedToAGroupWithAnotherNodeIsSubscribedThere)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    const std::vector<std::string> both{kPhoneA, kPhoneB};
    EXPECT_TRUE(askedEventually(kNode, both));
    // The pool's group does not name the second node yet.
    const auto before = subscribedAt(kSecondNode);
    ASSERT_TRUE(before.has_value()) << "the second node's registrar did not answer";
    EXPECT_TRUE(before->empty()) << testing::PrintToString(*before);

    ASSERT_TRUE(serverFollows("devicepool")) << output();
    ASSERT_TRUE(change({std::string("UPDATE DevicePool SET fkDorvaneGroup = (SELECT fkDorvaneGroup FROM DevicePool "
                                    "WHERE pkid = '") + kSeededPool + "') WHERE pkid = '" + kMovingPool + "'"}));
    EXPECT_TRUE(askedEventually(kSecondNode, both));
    // Both stay subscribed where they were.
    EXPECT_EQ(subscribedAt(kNode), std::optional<std::vector<std::string>>(both));
}

INSTANTIATE_TEST_SUITE_P(Embedded, PoolMove, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, PoolMove, testing::Values(plexor::test::Backend::PostgreSQL));
