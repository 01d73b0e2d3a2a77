// Devices renamed and deleted in the configuration database while a client
// holds them, through the real programs: the client hears the device go
// under its old name and come back under its new one, and the server keeps
// nothing of the old name (an acquire of it is read from the database
// again, and refused there).

#include "E2eChanges.h"

using namespace e2e;

namespace {

constexpr uint32_t kPduUserChanged = 115;
constexpr uint32_t kDeletedFromDb = 9;
constexpr uint32_t kAddedToControlList = 1;
constexpr uint32_t kInvalidDeviceName = 0x8CCC0022;
// Filter words of a provider open: the registration events and the
// directory change notices on.
constexpr int kProviderFilterWords = 6;

// A phone of the demo user's list that is renamed, and one outside the
// list that the client acquires and the database then deletes.
constexpr const char* kListed = "SEP0000000E2E41";
constexpr const char* kRenamed = "SEP0000000E2E51";
constexpr const char* kAcquired = "SEP0000000E2E42";

std::string phoneStatements(const std::string& pkid, const std::string& name, int ctiId)
{
    return "INSERT INTO Device (pkid, Name, Description, tkModel, tkDeviceProtocol, tkClass, DeviceLevelTraceFlag, "
           "CtiID, tkProduct, AllowHotelingFlag) VALUES ('" +
           pkid + "', '" + name + "', 'Phone the test changes', 7, 0, 1, FALSE, " + std::to_string(ctiId) +
           ", 7, 1)";
}
std::string samePoolAsPhoneA(const std::string& name)
{
    return "UPDATE Device SET fkDevicePool = (SELECT fkDevicePool FROM Device WHERE Name = '" + std::string(kPhoneA) +
           "'), fkPhoneTemplate = (SELECT fkPhoneTemplate FROM Device WHERE Name = '" + kPhoneA +
           "') WHERE Name = '" + name + "'";
}

class DeviceChanges : public ChangesCluster {
protected:
    std::vector<std::string> extraStatements() const override
    {
        return {
            phoneStatements("5a1b6f00-0007-4000-8000-0000000e2e41", kListed, 41),
            samePoolAsPhoneA(kListed),
            "INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) VALUES "
            "('5a1b6f00-000b-4000-8000-0000000e2e41', '5a1b6f00-000a-4000-8000-000000000001', "
            "'5a1b6f00-0007-4000-8000-0000000e2e41')",
            phoneStatements("5a1b6f00-0007-4000-8000-0000000e2e42", kAcquired, 42),
            samePoolAsPhoneA(kAcquired),
        };
    }
    std::string providerFilter() const override
    {
        std::string words(4 * kProviderFilterWords, '\0');
        for (size_t b = 0; b < 12; ++b) words[b] = '\xFF';
        return words;
    }
    // The next user-changed event of the type that names the device.
    bool hearsUserChanged(App& app, uint32_t type, const char* device)
    {
        const std::string name = std::string(device) + '\0';
        return app
            .await([&](const std::string& f) {
                return pduOf(f) == kPduUserChanged && get32(f, 32) == type && f.find(name) != std::string::npos;
            })
            .has_value();
    }
    // The result of a super provider's acquire of the device by name.
    std::optional<uint32_t> acquire(App& app, const char* device)
    {
        const auto f = app.request("DeviceAcquireRequest", qbetest::Message().with("mDeviceName", device),
                                   "DeviceAcquireResponse");
        if (!f) return std::nullopt;
        return resultOf(*f);
    }
};

}  // namespace

TEST_P(DeviceChanges, ARenamedOrDeletedDeviceLeavesTheClientAndTheServerUnderItsOldName)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    ASSERT_EQ(acquire(app, kAcquired), 0u) << output();
    ASSERT_TRUE(serverFollows("device")) << output();
    {
        SCOPED_TRACE("a phone of the list renamed");
        ASSERT_TRUE(change({std::string("UPDATE Device SET Name = '") + kRenamed + "' WHERE Name = '" + kListed + "'"}));
        EXPECT_TRUE(hearsUserChanged(app, kDeletedFromDb, kListed)) << output();
        EXPECT_TRUE(hearsUserChanged(app, kAddedToControlList, kRenamed)) << output();
        // Nothing of the old name is left to acquire: the database no
        // longer knows it.
        EXPECT_EQ(acquire(app, kListed), kInvalidDeviceName) << output();
        EXPECT_EQ(acquire(app, kRenamed), 0u) << output();
    }
    {
        SCOPED_TRACE("an acquired phone deleted");
        ASSERT_TRUE(change({std::string("DELETE FROM Device WHERE Name = '") + kAcquired + "'"}));
        EXPECT_TRUE(hearsUserChanged(app, kDeletedFromDb, kAcquired)) << output();
        EXPECT_EQ(acquire(app, kAcquired), kInvalidDeviceName) << output();
    }
}

INSTANTIATE_TEST_SUITE_P(Embedded, DeviceChanges, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, DeviceChanges, testing::Values(plexor::test::Backend::PostgreSQL));
