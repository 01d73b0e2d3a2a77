// A certificate's map row deleted in the configuration database while a
// client logged in over TLS with that certificate: the client hears that
// its profile is gone and its provider is closed; another client logged in
// with another certificate keeps its provider.

#include "E2eChanges.h"

#include <map>

using namespace e2e;

namespace {

constexpr uint32_t kProfileDeleted = 128;

class CertificateMap : public ChangesCluster {
protected:
    bool overTls() const override { return true; }

    // The map rows' keys by the instance each holds.
    std::map<std::string, std::string> mapRowsByInstance()
    {
        std::map<std::string, std::string> out;
        for (const std::string& row : rows("SELECT InstanceID, pkid FROM ApplicationUserQLMXMap")) {
            const size_t bar = row.find('|');
            out[row.substr(0, bar)] = row.substr(bar + 1);
        }
        return out;
    }
};

}  // namespace

TEST_P(CertificateMap, ADeletedMapRowClosesTheProviderOfItsCertificate)
{
    ASSERT_TRUE(serverFollows("applicationuserqlmxmap")) << output();
    App gone, stays;
    ASSERT_TRUE(login(gone)) << output();
    const auto first = mapRowsByInstance();
    ASSERT_EQ(first.size(), 1u);
    const std::string goneKey = first.begin()->second;
    ASSERT_TRUE(login(stays)) << output();
    ASSERT_EQ(mapRowsByInstance().size(), 2u);

    // The row's state goes with it.
    ASSERT_TRUE(change({"DELETE FROM ApplicationUserQLMXMapDynamic WHERE fkApplicationUserQLMXMap = '" + goneKey + "'",
                        "DELETE FROM ApplicationUserQLMXMap WHERE pkid = '" + goneKey + "'"}));
    const auto event = gone.awaitMessage("ProviderUserChangedEvent", "mTypeOfNotification", kProfileDeleted,
                                         servertest::kListeningMs);
    ASSERT_TRUE(event.has_value()) << output();
    EXPECT_TRUE(gone.client.closedByServer(kFrameMs)) << output();

    // The other certificate's client still has its provider.
    const auto line = openLineWhenRegistered(stays, kPhoneA, kLineA);
    EXPECT_TRUE(line.has_value()) << output();
}

INSTANTIATE_TEST_SUITE_P(Embedded, CertificateMap, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, CertificateMap, testing::Values(plexor::test::Backend::PostgreSQL));
