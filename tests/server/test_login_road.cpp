// A client application's login against the real plexor program, on the
// embedded database and on PostgreSQL: the oldest and the newest client
// versions, the plain and the protected password forms, the completed event,
// a heartbeat and the provider close; the chain's refusals; and a login over
// TLS with a client certificate checked by an `openssl ocsp` responder; and
// an end user whose password the company directory (slapd) checks.

#include <map>

#include "tests/server/ServerProcessFixture.h"

#include "auth/DVNSessionEncryption.h"
#include "support/ldap/SlapdServer.h"
#include "support/server/ServerInstallation.h"

using namespace servertest;
using qbetest::get32;

namespace {

constexpr uint32_t kOldest = 0x80000;
constexpr uint32_t kPduHeartbeat = 120, kPduClose = 9, kPduCloseResponse = 10;
constexpr int kFrameMs = 30000;
const std::string kSessionKey = "Road-Key-16Bytes";

enum class Form { Plain, Protected };

class LoginRoad : public DemoLogin {
protected:
    void SetUp() override
    {
        DemoLogin::SetUp();
        mPassword = preparedPassword();
        ASSERT_FALSE(mPassword.empty()) << output();
        ASSERT_TRUE(change(extraUsers()));
        ASSERT_TRUE(change(settings()));
        ASSERT_TRUE(installCertificates(mRoot));
        ASSERT_NO_FATAL_FAILURE(listenOnFreePorts());
        start();
    }
    void TearDown() override
    {
        stopServer();
        DemoLogin::TearDown();
    }

    // Rows a test program gives the database before the server starts:
    // service parameters, users.
    virtual std::vector<std::string> settings() const { return {}; }

    bool connect(qbetest::QbeTestClient& client) { return connectOnceListening(client, mTcpPort); }
    bool connectTls(qbetest::QbeTestClient& client, const qbetest::TlsIdentity& identity)
    {
        return connectTlsOnceListening(client, mTlsPort, identity);
    }

    // Init (from the newest version on), then the open in the form asked;
    // the outcome event, or none.
    std::optional<std::string> login(qbetest::QbeTestClient& client, const std::u16string& user,
                                     const std::string& password, uint32_t version, Form form, uint32_t requestId,
                                     const std::string& nonceInKey = "")
    {
        OpenForm open{user, encryptedForClient(mRoot, password), "", version};
        if (version > kOldest) {
            if (!client.send(qbetest::frame(kPduInit, version, qbetest::fixedPart(36, requestId)))) return std::nullopt;
            const auto init = frameOf(client, kPduInitResponse);
            if (!init) return std::nullopt;
            if (form == Form::Protected) {
                const std::string nonce = nonceInKey.empty() ? itemText(*init, 68) : nonceInKey;
                if (!sealForSession(kSessionKey, nonce, itemBytes(*init, 76), underRoot("/client-copy-of-server.der"),
                                    password, open))
                    return std::nullopt;
            }
        }
        if (!client.send(providerOpen(requestId + 1, open))) return std::nullopt;
        return frameOf(client, kPduOpenOutcome);
    }

    // A login over TLS with the certificate given (and the test client's key)
    // ends with the result given; a good one then closes as a client does.
    void tlsLoginEndsWith(const std::string& certificatePem, const std::u16string& user, uint32_t result,
                          uint32_t requestId, const std::string& responderLog)
    {
        qbetest::QbeTestClient client;
        ASSERT_TRUE(connectTls(client, {testcerts::get().caPem, certificatePem, testcerts::get().clientKey}))
            << output();
        const auto outcome = login(client, user, mPassword, kVersion, Form::Plain, requestId);
        ASSERT_TRUE(outcome.has_value()) << output() << responderLog;
        EXPECT_EQ(get32(*outcome, 32), result) << itemText(*outcome, 56);
        EXPECT_EQ(get32(*outcome, 36), requestId + 1);
        if (result == 0) heartbeatAndClose(client, kVersion, requestId + 2);
        EXPECT_TRUE(client.closedByServer(kFrameMs));
    }

    // A heartbeat goes unanswered; the provider close is answered with its
    // request id and success, and the server then ends the connection.
    void heartbeatAndClose(qbetest::QbeTestClient& client, uint32_t version, uint32_t requestId)
    {
        ASSERT_TRUE(client.send(qbetest::frame(kPduHeartbeat, version, "")));
        ASSERT_TRUE(client.send(qbetest::frame(kPduClose, version, qbetest::fixedPart(4, requestId))));
        const auto closed = frameOf(client, kPduCloseResponse);
        ASSERT_TRUE(closed.has_value()) << output();
        EXPECT_EQ(get32(*closed, 32), requestId);
        EXPECT_EQ(get32(*closed, 36), 0u);
    }


    std::string mPassword;
};

}  // namespace

TEST_P(LoginRoad, EachClientVersionAndPasswordFormLogsInAndCloses)
{
    const struct {
        const char* name;
        uint32_t version;
        Form form;
    } cases[] = {
        {"oldest client, open alone", kOldest, Form::Plain},
        {"newest client, plain form", kVersion, Form::Plain},
        {"newest client, protected form", kVersion, Form::Protected},
    };
    uint32_t requestId = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qbetest::QbeTestClient client;
        ASSERT_TRUE(connect(client)) << output();
        const auto outcome = login(client, u"ctiapp", mPassword, c.version, c.form, requestId);
        ASSERT_TRUE(outcome.has_value()) << output();
        EXPECT_EQ(get32(*outcome, 32), 0u) << itemText(*outcome, 56);
        EXPECT_EQ(get32(*outcome, 36), requestId + 1);
        EXPECT_NE(get32(*outcome, 68), 0u);   // the provider id
        EXPECT_EQ(itemText(*outcome, 104), "PlexorCluster");
        heartbeatAndClose(client, c.version, requestId + 2);
        EXPECT_TRUE(client.closedByServer(kFrameMs));
        requestId += 10;
    }
}

TEST_P(LoginRoad, TheChainsRefusalsReachTheClientWithTheirCodes)
{
    const struct {
        const char* name;
        const char16_t* user;
        bool rightPassword;
        Form form;
        const char* nonce;   // in the key data instead of the server's; null: the server's
        uint32_t result;
    } cases[] = {
        {"unknown user", u"nobody", true, Form::Plain, nullptr, 0x8CCC0060},
        {"wrong password", u"ctiapp", false, Form::Plain, nullptr, 0x8CCC0060},
        {"locked user", u"lockedapp", true, Form::Plain, nullptr, 0x8CCC011F},
        {"user without CTI rights", u"nocti", true, Form::Plain, nullptr, 0x8CCC005F},
        {"security-enabled user on the plain port", kSecureUser, true, Form::Plain, nullptr,
         0x8CCC00D1},
        {"nonce mismatch", u"ctiapp", true, Form::Protected, "00000000-0000-0000-0000-000000000000",
         0x8CCC0060},
    };
    uint32_t requestId = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qbetest::QbeTestClient client;
        ASSERT_TRUE(connect(client)) << output();
        const auto outcome = login(client, c.user, c.rightPassword ? mPassword : mPassword + "x", kVersion, c.form,
                                   requestId, c.nonce ? c.nonce : "");
        ASSERT_TRUE(outcome.has_value()) << output();
        EXPECT_EQ(get32(*outcome, 32), c.result);
        EXPECT_EQ(get32(*outcome, 36), requestId + 1);
        EXPECT_TRUE(client.closedByServer(kFrameMs));
        requestId += 10;
    }
}


// Over TLS the certificate's subject must name the login user, and the
// responder the certificate names decides on its revocation; a certificate of
// the trusted CA that no profile knows yet is registered on its first login.
TEST_P(LoginRoad, ACertifiedClientLogsInOverTlsAndTheResponderRefusesARevokedOne)
{
    fs::create_directories(underRoot("/ocsp"));
    testcerts::CertifiedByResponder certified(underRoot("/ocsp"), {{"2001", false}, {"2002", true}});
    ASSERT_TRUE(certified.ok) << certified.log();
    const struct {
        const char* name;
        const char* serial;
        const char16_t* user;
        uint32_t result;
    } cases[] = {
        {"good certificate", "2001", kSecureUser, 0},
        {"revoked at the responder", "2002", kSecureUser, 0x8CCC0140},
        {"login name not the certificate's", "2001", u"ctiapp", 0x8CCC013F},
    };
    uint32_t requestId = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(tlsLoginEndsWith(certified.pem(c.serial), c.user, c.result, requestId, certified.log()));
        requestId += 10;
    }
}

// A responder may sign with a key the CA certified for OCSP answers; a key
// the CA certified for anything else signs answers no login may take, and
// the login is refused as for a revoked certificate.
TEST_P(LoginRoad, OnlyTheAuthorityOrAResponderItCertifiedForAnswersDecidesOnRevocation)
{
    using Signer = testcerts::CertifiedByResponder::Signer;
    const struct {
        const char* name;
        Signer signer;
        const char* folder;
        std::vector<testcerts::CertifiedByResponder::Serial> serials;
        const char* serial;
        uint32_t result;
    } cases[] = {
        {"delegated responder, good certificate", Signer::DelegatedP256, "/ocsp-delegated", {{"2311", false}}, "2311",
         0},
        {"delegated responder, revoked certificate", Signer::DelegatedP256, "/ocsp-delegated-revoked",
         {{"2312", true}}, "2312", 0x8CCC0140},
        {"responder not certified for answers, good certificate", Signer::UnauthorizedP256, "/ocsp-unauthorized",
         {{"2321", false}}, "2321", 0x8CCC0140},
    };
    uint32_t requestId = 700;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(underRoot(c.folder));
        testcerts::CertifiedByResponder certified(underRoot(c.folder), c.serials, c.signer);
        ASSERT_TRUE(certified.ok) << certified.log();
        ASSERT_NO_FATAL_FAILURE(
            tlsLoginEndsWith(certified.pem(c.serial), kSecureUser, c.result, requestId, certified.log()));
        requestId += 10;
    }
}

// Two client certificates of one security-enabled user. A certificate in
// use is refused on a second connection as a duplicate and its row written
// as used further; the change notice of that write closes the holder too,
// whose end frees the row. The other certificate's row stays held while its
// session is open; each row is freed when its holder ends.
TEST_P(LoginRoad, ACertificateInUseIsRefusedAsADuplicateAndItsHolderIsClosed)
{
    fs::create_directories(underRoot("/ocsp"));
    testcerts::CertifiedByResponder certified(underRoot("/ocsp"), {{"2101", false}, {"2102", false}});
    ASSERT_TRUE(certified.ok) << certified.log();
    const qbetest::TlsIdentity a{testcerts::get().caPem, certified.pem("2101"), testcerts::get().clientKey};
    const qbetest::TlsIdentity b{testcerts::get().caPem, certified.pem("2102"), testcerts::get().clientKey};
    const std::string host = dbl::SchemaLoader::localHostName();
    // Instance id -> "node|state" of the certificate rows.
    const auto certificateRows = [&] {
        std::map<std::string, std::string> out;
        for (const std::string& row :
             rows("SELECT m.InstanceID, n.Name, d.UserState FROM ApplicationUserQLMXMap m "
                  "JOIN ApplicationUserQLMXMapDynamic d ON d.fkApplicationUserQLMXMap = m.pkid "
                  "LEFT JOIN ProcessNode n ON n.pkid = d.fkProcessNode")) {
            const size_t bar = row.find('|');
            out[row.substr(0, bar)] = row.substr(bar + 1);
        }
        return out;
    };
    uint32_t requestId = 700;
    const auto loginWith = [&](qbetest::QbeTestClient& client, const qbetest::TlsIdentity& identity) {
        requestId += 10;
        if (!connectTls(client, identity)) return ~0u;
        const auto outcome = login(client, kSecureUser, mPassword, kVersion, Form::Plain, requestId);
        return outcome ? get32(*outcome, 32) : ~0u;
    };

    qbetest::QbeTestClient a1, b1;
    ASSERT_EQ(loginWith(a1, a), 0u) << output();
    auto held = certificateRows();
    ASSERT_EQ(held.size(), 1u);
    const std::string idA = held.begin()->first;
    EXPECT_EQ(held[idA], host + "|1");

    ASSERT_EQ(loginWith(b1, b), 0u) << output();
    held = certificateRows();
    ASSERT_EQ(held.size(), 2u);
    std::string idB;
    for (const auto& [id, row] : held)
        if (id != idA) idB = id;
    EXPECT_EQ(held, (std::map<std::string, std::string>{{idA, host + "|1"}, {idB, host + "|1"}}));

    // A second connection with A: a further login while the holder's node
    // is in service, refused; the row's state 2 closes the holder as well.
    {
        qbetest::QbeTestClient a2;
        EXPECT_EQ(loginWith(a2, a), 0x8CCC00D7u) << output();
        EXPECT_TRUE(a2.closedByServer(kFrameMs));
    }
    EXPECT_TRUE(a1.closedByServer(kFrameMs));
    EXPECT_TRUE(eventually([&] { return certificateRows()[idA] == "NULL|0"; }, 30000)) << certificateRows()[idA];
    EXPECT_EQ(certificateRows()[idB], host + "|1");
    // A's row is free again: A logs in afresh.
    qbetest::QbeTestClient a3;
    EXPECT_EQ(loginWith(a3, a), 0u) << output();
    EXPECT_EQ(certificateRows()[idA], host + "|1");

    heartbeatAndClose(b1, kVersion, requestId + 100);
    EXPECT_TRUE(b1.closedByServer(kFrameMs));
    EXPECT_TRUE(eventually([&] { return certificateRows()[idB] == "NULL|0"; }, 30000)) << certificateRows()[idB];
    EXPECT_EQ(certificateRows()[idA], host + "|1");
    heartbeatAndClose(a3, kVersion, requestId + 200);
    EXPECT_TRUE(a3.closedByServer(kFrameMs));
    EXPECT_TRUE(eventually([&] { return certificateRows()[idA] == "NULL|0"; }, 30000)) << certificateRows()[idA];
}

PLEXOR_INSTANTIATE_BACKENDS(LoginRoad);

namespace {
// A retry limit of 2 and reconnect counters kept for ten minutes.
class CertificateRetryLimit : public LoginRoad {
protected:
    std::vector<std::string> settings() const override
    {
        return {"UPDATE ProcessConfigDefaults SET ParamValue = '2' WHERE ParamName = 'CTIInstanceIdRetryCount'"
                " AND tkService = 4",
                "INSERT INTO ProcessConfigDefaults (pkid, tkService, ParamName, ParamValue, tkParam) VALUES "
                "('5a1b6f00-0105-4000-8000-0000000000a1', 4, 'CTIInstanceIdRetryCounterCleanupDelay', '600', 2)"};
    }
};
}  // namespace

// Each duplicate refused writes the certificate's row as used further, and
// the change notice of that write counts one reconnect of its instance.
// At the limit the certificate's next login is refused as compromised, its
// row is written so, and it stays refused; another certificate of the same
// user still logs in.
TEST_P(CertificateRetryLimit, ACertificateRefusedAsADuplicateUpToTheLimitIsThenCompromised)
{
    fs::create_directories(underRoot("/ocsp"));
    testcerts::CertifiedByResponder certified(underRoot("/ocsp"), {{"2201", false}, {"2202", false}});
    ASSERT_TRUE(certified.ok) << certified.log();
    const qbetest::TlsIdentity a{testcerts::get().caPem, certified.pem("2201"), testcerts::get().clientKey};
    const qbetest::TlsIdentity b{testcerts::get().caPem, certified.pem("2202"), testcerts::get().clientKey};
    const std::string host = dbl::SchemaLoader::localHostName();
    // "node|state" of the certificate's row once it has one.
    std::string instance;
    const auto rowOfA = [&] {
        const auto r = rows("SELECT n.Name, d.UserState FROM ApplicationUserQLMXMap m "
                            "JOIN ApplicationUserQLMXMapDynamic d ON d.fkApplicationUserQLMXMap = m.pkid "
                            "LEFT JOIN ProcessNode n ON n.pkid = d.fkProcessNode WHERE m.InstanceID = '" +
                            instance + "'");
        return r.size() == 1 ? r[0] : "<" + std::to_string(r.size()) + " rows>";
    };
    uint32_t requestId = 900;
    const auto loginWith = [&](qbetest::QbeTestClient& client, const qbetest::TlsIdentity& identity,
                               std::string* text = nullptr) {
        requestId += 10;
        if (!connectTls(client, identity)) return ~0u;
        const auto outcome = login(client, kSecureUser, mPassword, kVersion, Form::Plain, requestId);
        if (outcome && text) *text = itemText(*outcome, 56);
        return outcome ? get32(*outcome, 32) : ~0u;
    };

    for (int reconnect = 0; reconnect < 2; ++reconnect) {
        SCOPED_TRACE("reconnect " + std::to_string(reconnect));
        qbetest::QbeTestClient holder, duplicate;
        ASSERT_EQ(loginWith(holder, a), 0u) << output();
        if (instance.empty()) {
            const auto ids = rows("SELECT InstanceID FROM ApplicationUserQLMXMap");
            ASSERT_EQ(ids.size(), 1u);
            instance = ids[0];
        }
        EXPECT_EQ(rowOfA(), host + "|1");
        std::string text;
        EXPECT_EQ(loginWith(duplicate, a, &text), 0x8CCC00D7u) << output();
        EXPECT_EQ(text, "Duplicate Certificate Used");
        EXPECT_TRUE(duplicate.closedByServer(kFrameMs));
        EXPECT_TRUE(holder.closedByServer(kFrameMs));
        EXPECT_TRUE(eventually([&] { return rowOfA() == "NULL|0"; }, 30000)) << rowOfA();
    }
    // The limit reached: the free row is taken as compromised.
    for (const char* attempt : {"at the limit", "afterwards"}) {
        SCOPED_TRACE(attempt);
        qbetest::QbeTestClient client;
        std::string text;
        EXPECT_EQ(loginWith(client, a, &text), 0x8CCC00D9u) << output();
        EXPECT_EQ(text, "Certificate Compromised");
        EXPECT_TRUE(client.closedByServer(kFrameMs));
        EXPECT_EQ(rowOfA(), host + "|3");
    }
    qbetest::QbeTestClient other;
    EXPECT_EQ(loginWith(other, b), 0u) << output();
    heartbeatAndClose(other, kVersion, requestId + 100);
}

PLEXOR_INSTANTIATE_BACKENDS(CertificateRetryLimit);

namespace {
// The directory user and the directory's CA are in place before the server
// starts, so its caches hold the user's groups from the first login on.
class DirectoryLoginRoad : public LoginRoad {
protected:
    std::vector<std::string> settings() const override
    {
        const plexor::test::SlapdServer& directory = plexor::test::slapd();
        const std::string trust = mRoot + kSecurityFolder + "/trust-certs";
        if (!placeFile(trust + "/slapd-ca.pem", testcerts::readFile(directory.caPem)) ||
            testcerts::run({"openssl", "rehash", trust}, mRoot + "/rehash.log") != 0) {
            ADD_FAILURE() << "the directory's CA is not trusted";
            return {};
        }
        const std::string sealed = encryptedForClient(mRoot, directory.managerPassword);
        return directoryUser(directory,
                             DVNEncryption::passwordToHex(reinterpret_cast<const unsigned char*>(sealed.data()),
                                                          sealed.size()),
                             plexor::test::SlapdServer::kAlice.uid);
    }
};
}  // namespace

// A directory user's password goes to the company directory over ldaps,
// never to the local credential.
TEST_P(DirectoryLoginRoad, ADirectoryUserLogsInWithTheDirectorysPassword)
{
    const struct {
        const char* name;
        std::string password;
        uint32_t result;
    } cases[] = {
        {"the directory's password", plexor::test::SlapdServer::kAlice.password, 0},
        {"the local credential's password", "Local-Only-Pass-1", 0x8CCC0060},
    };
    uint32_t requestId = 400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qbetest::QbeTestClient client;
        ASSERT_TRUE(connect(client)) << output();
        const auto outcome = login(client, u"alice", c.password, kVersion, Form::Plain, requestId);
        ASSERT_TRUE(outcome.has_value()) << output();
        EXPECT_EQ(get32(*outcome, 32), c.result) << itemText(*outcome, 56);
        if (c.result == 0) heartbeatAndClose(client, kVersion, requestId + 2);
        EXPECT_TRUE(client.closedByServer(kFrameMs));
        requestId += 10;
    }
}

PLEXOR_INSTANTIATE_BACKENDS(DirectoryLoginRoad);
