// The configuration database as the programs share it: what the server
// writes, call control (the stand-in, on the same database) reads; what a
// third program writes, call control reads too; and what the server wrote
// before it was killed is what it reads once it is started again.

#include "E2eChanges.h"

using namespace e2e;

namespace {

constexpr uint32_t kForwardAllOff = 0, kForwardAllOn = 1;
// The seeded credential policy locks a credential at this many failures.
constexpr int kPolicyMaxHacks = 5;
constexpr const char* kDemoCredential = "5a1b6f00-0023-4000-8000-000000000001";

using Forward = std::pair<uint32_t, std::string>;

class SharedDatabase : public ChangesCluster {
protected:
    std::optional<uint32_t> setForwardAll(App& app, const Handle& line, const std::string& destination)
    {
        const auto answer = app.request("LineSetForwardRequest",
                                        qbetest::Message()
                                            .with("mApiLineHandle", line.first, line.second)
                                            .withCount("mCallForwardInfo", 1)
                                            .with("mCallForwardInfo[0].mcfwdType",
                                                  destination.empty() ? kForwardAllOff : kForwardAllOn)
                                            .with("mCallForwardInfo[0].mForwardAddr", destination),
                                        "LineSetForwardResponse");
        if (!answer) return std::nullopt;
        return resultOf(*answer);
    }
    // Call control's next report of the line's forward, as the client hears it.
    std::optional<Forward> reportedForward(App& app)
    {
        const auto m = app.awaitMessage("LineSetForwardEvent");
        if (!m) return std::nullopt;
        return Forward{m->word("mCallForwardInfo[0].mcfwdType"), m->text("mCallForwardInfo[0].mForwardAddr")};
    }
    std::string demoCredential(const std::string& column)
    {
        const auto r = rows("SELECT " + column + " FROM Credential WHERE pkid = '" + kDemoCredential + "'");
        return r.size() == 1 ? r[0] : "<" + std::to_string(r.size()) + " rows>";
    }
    void killServer()
    {
        ASSERT_GT(mPid, 0);
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
    }
};

}  // namespace

TEST_P(SharedDatabase, EachProgramReadsTheOthersWritesAndTheServerItsOwnAfterACrash)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    const auto line = openLineInService(app, kPhoneA, kLineA);
    ASSERT_TRUE(line.has_value()) << output();

    // Call control learns a forward from the database only: the server's
    // write, then one of this program's.
    ASSERT_EQ(setForwardAll(app, *line, "1002"), 0u) << output();
    EXPECT_EQ(reportedForward(app), Forward(kForwardAllOn, "1002")) << output();
    ASSERT_TRUE(change({"UPDATE CallForwardDynamic SET CFADestination = '' WHERE fkNumPlan = "
                        "(SELECT pkid FROM NumPlan WHERE DNOrPattern = '" + std::string(kLineA) + "')"}));
    EXPECT_EQ(reportedForward(app), Forward(kForwardAllOff, "")) << output();

    // Failed logins until the credential is locked, each counted by the server.
    for (int failure = 1; failure <= kPolicyMaxHacks; ++failure) {
        App wrong;
        const auto refused = openProvider(wrong, u"ctiapp", "not the password");
        ASSERT_TRUE(refused.has_value()) << failure;
        EXPECT_NE(*refused, 0u) << failure;
        EXPECT_EQ(demoCredential("HackCount"), std::to_string(failure));
    }
    EXPECT_NE(demoCredential("TimeHackedLockout"), "0");
    App locked;
    const auto lockedOut = openProvider(locked, u"ctiapp", mPassword);
    ASSERT_TRUE(lockedOut.has_value());
    ASSERT_NE(*lockedOut, 0u) << "the right password while the credential is locked";

    // Killed, the server closes no connection and writes no log into the
    // file; started again, it reads the lock it wrote.
    killServer();
    EXPECT_NE(demoCredential("TimeHackedLockout"), "0");
    start();
    App after;
    EXPECT_EQ(openProvider(after, u"ctiapp", mPassword), lockedOut) << output();
}

INSTANTIATE_TEST_SUITE_P(Embedded, SharedDatabase, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, SharedDatabase, testing::Values(plexor::test::Backend::PostgreSQL));
