// The company directory's settings changed in the configuration database
// while the real server runs: a directory user refused while the host row
// names a port where no directory listens logs in once the row is
// corrected, without a restart.

#include "E2eChanges.h"

#include "auth/DVNSessionEncryption.h"
#include "support/net/HeldPort.h"
#include "support/server/ServerInstallation.h"
#include "support/ldap/SlapdServer.h"

using namespace e2e;

namespace {

class DirectoryChange : public ChangesCluster {
protected:
    // The directory user, with the host row naming the held port; the
    // directory's CA among those the server trusts.
    std::vector<std::string> extraStatements() const override
    {
        const plexor::test::SlapdServer& directory = plexor::test::slapd();
        const std::string trust = mRoot + servertest::kSecurityFolder + "/trust-certs";
        if (!servertest::placeFile(trust + "/slapd-ca.pem", testcerts::readFile(directory.caPem)) ||
            testcerts::run({"openssl", "rehash", trust}, mRoot + "/rehash.log") != 0) {
            ADD_FAILURE() << "the directory's CA is not trusted";
            return {};
        }
        plexor::test::SlapdServer wrong = directory;
        wrong.ldapsPort = mNobodyListens.number();
        const std::string sealed = servertest::encryptedForClient(mRoot, directory.managerPassword);
        return servertest::directoryUser(
            wrong,
            DVNEncryption::passwordToHex(reinterpret_cast<const unsigned char*>(sealed.data()), sealed.size()),
            plexor::test::SlapdServer::kAlice.uid);
    }

    HeldPort mNobodyListens;
};

}  // namespace

TEST_P(DirectoryChange, ADirectoryUserRefusedUnderAWrongHostPortLogsInOnceTheRowIsCorrected)
{
    ASSERT_NE(mNobodyListens.number(), 0u);
    const std::string password = plexor::test::SlapdServer::kAlice.password;
    {
        App refused;
        const auto result = openProvider(refused, u"alice", password);
        ASSERT_TRUE(result.has_value()) << output();
        EXPECT_NE(*result, 0u) << "the user logged in with no directory to ask";
    }

    ASSERT_TRUE(serverFollows("ldapauthenticationhost")) << output();
    ASSERT_TRUE(change({"UPDATE LDAPAuthenticationHost SET PortNumber = " +
                        std::to_string(plexor::test::slapd().ldapsPort)}));
    // The directory re-reads its hosts once the change reaches it; a login
    // before that is still refused.
    std::optional<uint32_t> last;
    EXPECT_TRUE(eventually([&] {
        App app;
        last = openProvider(app, u"alice", password);
        return last == 0u;
    }, servertest::kListeningMs, std::chrono::milliseconds(500)))
        << "last result " << std::hex << (last ? *last : 0xFFFFFFFFu) << output();
}

INSTANTIATE_TEST_SUITE_P(Embedded, DirectoryChange, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, DirectoryChange, testing::Values(plexor::test::Backend::PostgreSQL));
