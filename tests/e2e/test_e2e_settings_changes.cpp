// Service parameters changed in the configuration database while the real
// server runs: the change notice reaches the server, and a logged-in client
// hears of the automatic-pickup setting, or the next connection meets the
// new connection limit.

#include "E2eChanges.h"

using namespace e2e;

namespace {

constexpr uint32_t kPduUserChanged = 115;
constexpr uint32_t kAutoPickupChanged = 261;
constexpr const char* kNode = "5a1b6f00-0001-4000-8000-000000000001";

class SettingsChanges : public ChangesCluster {
protected:
    std::vector<std::string> extraStatements() const override
    {
        return {param("0a1", "AutoCallPickupEnabled", "T", 0), param("0a2", "MaxCTIConnections", "20", 2)};
    }
    static std::string param(const char* key, const char* name, const char* value, int type)
    {
        return std::string("INSERT INTO ProcessConfig (pkid, fkProcessNode, tkService, ParamName, ParamValue, tkParam)"
                           " VALUES ('5a1b6f00-0104-4000-8000-000000000") + key + "', '" + kNode + "', 4, '" + name +
               "', '" + value + "', " + std::to_string(type) + ")";
    }
    bool set(const char* name, const char* value)
    {
        return change({std::string("UPDATE ProcessConfig SET ParamValue = '") + value + "' WHERE ParamName = '" +
                       name + "' AND tkService = 4"});
    }
    // Whether a new connection is taken: its init is answered, or the
    // server closes it unanswered.
    bool connectionTaken()
    {
        qbetest::QbeTestClient c;
        if (!c.connect("127.0.0.1", mTcpPort, 5000)) return false;
        if (!c.send(qbetest::frame(servertest::kPduInit, servertest::kVersion, qbetest::fixedPart(36, 1)))) return false;
        return servertest::frameOf(c, servertest::kPduInitResponse, 5000).has_value();
    }
};

}  // namespace

TEST_P(SettingsChanges, ServiceParametersChangedInTheDatabaseTakeEffectWhileTheServerRuns)
{
    App a;
    ASSERT_TRUE(login(a)) << output();
    ASSERT_TRUE(serverFollows("processconfig")) << output();
    {
        // Off the handled list: the full re-read of the parameters sets it.
        SCOPED_TRACE("the connection limit lowered to the one client, then raised");
        ASSERT_TRUE(connectionTaken());
        ASSERT_TRUE(set("MaxCTIConnections", "1"));
        EXPECT_TRUE(eventually([&] { return !connectionTaken(); }, 30000, std::chrono::milliseconds(200)))
            << output();
        ASSERT_TRUE(set("MaxCTIConnections", "20"));
        EXPECT_TRUE(eventually([&] { return connectionTaken(); }, 30000, std::chrono::milliseconds(200)))
            << output();
        App b;
        EXPECT_TRUE(login(b)) << output();
    }
    {
        SCOPED_TRACE("automatic pickup switched off");
        ASSERT_TRUE(set("AutoCallPickupEnabled", "F"));
        const auto f = a.await([](const std::string& frame) { return pduOf(frame) == kPduUserChanged; });
        ASSERT_TRUE(f.has_value()) << output();
        EXPECT_EQ(get32(*f, 32), kAutoPickupChanged);
    }
}

INSTANTIATE_TEST_SUITE_P(Embedded, SettingsChanges, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, SettingsChanges, testing::Values(plexor::test::Backend::PostgreSQL));
