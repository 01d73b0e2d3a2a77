// Token logins against the real plexor program, configured as a deployment
// configures it: the stand-in single-sign-on client as the configured
// client, the HTTPS token service as the validation endpoint of a cluster
// node, its CA in the platform's trust folder. Tickets over TCP, cookies
// only over TLS, OAuth tokens under the session key; each logs in as its
// user, and the main refusals reach the client with their codes and texts.

#include "tests/server/ServerProcessFixture.h"

#include <openssl/evp.h>

#include "auth/DVNSessionEncryption.h"
#include "auth/authenticationSSO.h"
#include "platform/Preferences.h"
#include "support/server/ServerInstallation.h"
#include "support/token/TokenFixtures.h"

using namespace servertest;
using plexor::test::requestField;
using qbetest::get32;

namespace {

constexpr uint32_t kTicket = 1, kCookie = 2, kOAuth = 3;
constexpr int kFrameMs = 30000;
const std::string kSessionKey = "Token-Key-16Byte";
// A cluster node whose token service issued the old-format tokens.
constexpr const char* kIssuerNode = "5a1b6f00-00d0-4000-8000-000000000009";

// End users of single sign-on beside the seeded "jsmith" (active, CTI
// rights): "ivan" inactive, "nocti-sso" without CTI rights, "plexor-client"
// (named like the test client certificate) enabled for security; the demo
// application user as the token service's administrator; the issuing node,
// reached on loopback.
std::vector<std::string> tokenDeployment()
{
    return {
        "INSERT INTO EndUser (pkid, UserID, Status) VALUES "
        "('5a1b6f00-00d0-4000-8000-000000000001', 'ivan', 2), "
        "('5a1b6f00-00d0-4000-8000-000000000002', 'nocti-sso', 1), "
        "('5a1b6f00-00d0-4000-8000-000000000003', 'plexor-client', 1)",
        "INSERT INTO FunctionRole (pkid, Name) VALUES ('5a1b6f22-0021-4000-8000-0000000000d1', 'Secure CTI')",
        "INSERT INTO FunctionRoleResourceMap (pkid, fkFunctionRole, tkResource, Permission) VALUES "
        "('5a1b6f22-0022-4000-8000-0000000000d1', '5a1b6f22-0021-4000-8000-0000000000d1', 6, 3)",
        "INSERT INTO DirGroup (pkid, Name) VALUES ('5a1b6f22-0023-4000-8000-0000000000d1', 'Secure CTI')",
        "INSERT INTO FunctionRoleDirGroupMap (pkid, fkFunctionRole, fkDirGroup) VALUES "
        "('5a1b6f22-0024-4000-8000-0000000000d1', '5a1b6f22-0021-4000-8000-0000000000d1', "
        "'5a1b6f22-0023-4000-8000-0000000000d1')",
        "INSERT INTO EndUserDirGroupMap (pkid, fkEndUser, fkDirGroup) VALUES "
        "('5a1b6f22-0026-4000-8000-0000000000d1', '5a1b6f00-00d0-4000-8000-000000000001', "
        "'5a1b6f22-0023-4000-8000-000000000001'), "
        "('5a1b6f22-0026-4000-8000-0000000000d3', '5a1b6f00-00d0-4000-8000-000000000003', "
        "'5a1b6f22-0023-4000-8000-0000000000d1')",
        "INSERT INTO ImsAdministrator (pkid, fkApplicationUser) VALUES "
        "('5a1b6f00-00d0-4000-8000-000000000004', '5a1b6f00-000a-4000-8000-000000000001')",
        std::string("INSERT INTO ProcessNode (pkid, Name) VALUES ('") + kIssuerNode + "', '127.0.0.1')",
    };
}

std::string base64(const std::string& text)
{
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// An old-format token: the issuing node's id, then the token's own part.
std::string issuedBy(const std::string& node, const std::string& rest) { return base64(node + ":" + rest); }

// A wide text item (UTF-16, little-endian) as ASCII, up to its terminator.
std::string wideItem(const std::string& frame, size_t at)
{
    const std::string bytes = qbetest::itemBytes(frame, at);
    std::string text;
    for (size_t i = 0; i + 1 < bytes.size() && (bytes[i] || bytes[i + 1]); i += 2) text += bytes[i];
    return text;
}

std::string ssoStatus(const char* value)
{
    return std::string("<?xml version=\"1.0\"?><properties><entry key=\"ssostatus\">") + value +
           "</entry></properties>";
}

class TokenRoad : public DemoLogin {
protected:
    void SetUp() override
    {
        DemoLogin::SetUp();
        mPassword = preparedPassword();
        ASSERT_FALSE(mPassword.empty()) << output();
        ASSERT_TRUE(change(tokenDeployment()));
        ASSERT_TRUE(installCertificates(mRoot));
        ASSERT_TRUE(placeFile(mRoot + ssoPaths::kSsoConfig, ssoStatus("true")));
        const std::string trust = mRoot + ssoPaths::kTrustCerts;
        ASSERT_TRUE(placeFile(trust + "/ca.pem", testcerts::readFile(testcerts::get().caPem)));
        ASSERT_EQ(testcerts::run({"openssl", "rehash", trust}, underRoot("/rehash.log")), 0);
        ASSERT_NO_FATAL_FAILURE(configure(mService.port()));
        ASSERT_NO_FATAL_FAILURE(listenOnFreePorts());
        start();
    }
    void TearDown() override
    {
        stopServer();
        // Once the server has ended, its traces are whole: no ticket,
        // cookie or token the clients sent is in any file it wrote.
        for (const auto& entry : fs::recursive_directory_iterator(mRoot)) {
            if (!entry.is_regular_file()) continue;
            const std::string text = testcerts::readFile(entry.path());
            for (const std::string& secret : mSecrets)
                EXPECT_EQ(text.find(secret), std::string::npos) << entry.path();
        }
        DemoLogin::TearDown();
    }

    // The token settings of the node: the single-sign-on client's command
    // line and the token service's port.
    void configure(int servicePort)
    {
        plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
        const std::string prefs = dvn::util::Preferences::filePath(dvn::util::Preferences::PLATFORM, "sso");
        ASSERT_TRUE(placeFile(prefs, "clientcommand=" + mClient.command() + "\nclientseconds=30\noauthport=" +
                                         std::to_string(servicePort) + "\n"));
    }

    bool connect(qbetest::QbeTestClient& client) { return connectOnceListening(client, mTcpPort); }
    bool connectTls(qbetest::QbeTestClient& client, const qbetest::TlsIdentity& identity)
    {
        return connectTlsOnceListening(client, mTlsPort, identity);
    }

    // Provider init; its answer, or none.
    static std::optional<std::string> init(qbetest::QbeTestClient& client, uint32_t requestId)
    {
        if (!client.send(qbetest::frame(kPduInit, kVersion, qbetest::fixedPart(36, requestId)))) return std::nullopt;
        return frameOf(client, kPduInitResponse);
    }

    // The open of a ticket or cookie after the init; the outcome event, or none.
    std::optional<std::string> ticketLogin(qbetest::QbeTestClient& client, uint32_t type, const std::string& ticket,
                                           uint32_t requestId)
    {
        if (!init(client, requestId)) return std::nullopt;
        OpenForm open{u"", "", "", kVersion, type, ticket, ""};
        if (!ticket.empty()) mSecrets.push_back(ticket);
        if (!client.send(providerOpen(requestId + 1, open))) return std::nullopt;
        return frameOf(client, kPduOpenOutcome);
    }

    enum class Nonce { Servers, Another };

    // The session key and the nonce sealed for the server's certificate,
    // the token under the session key.
    std::optional<OpenForm> sealed(const std::string& certificatePath, const std::string& nonce,
                                   const std::string& token)
    {
        const std::string blob = kSessionKey + nonce;
        std::vector<unsigned char> key, sealedToken;
        if (!DVNAsymmetricEncryption().AsymmetricEncryptText(reinterpret_cast<const unsigned char*>(blob.data()),
                                                             blob.size(), key, certificatePath.c_str(),
                                                             DVNENCRYPTION_PATH) ||
            !DVNSymmetricEncryption().SymmetricEncryptWithKey(reinterpret_cast<const unsigned char*>(token.data()),
                                                              token.size(), sealedToken,
                                                              reinterpret_cast<const unsigned char*>(kSessionKey.data())))
            return std::nullopt;
        OpenForm open{u"", "", std::string(key.begin(), key.end()), kVersion, kOAuth, "",
                      std::string(sealedToken.begin(), sealedToken.end())};
        return open;
    }

    std::optional<std::string> oauthLogin(qbetest::QbeTestClient& client, const std::string& token, Nonce nonce,
                                          uint32_t requestId)
    {
        if (!token.empty()) mSecrets.push_back(token);
        const auto answer = init(client, requestId);
        if (!answer) return std::nullopt;
        const std::string nonceText =
            nonce == Nonce::Servers ? itemText(*answer, 68) : "00000000-0000-0000-0000-000000000000";
        const std::string certificatePath = underRoot("/client-copy-of-server.der");
        std::ofstream(certificatePath, std::ios::binary | std::ios::trunc) << itemBytes(*answer, 76);
        const auto open = sealed(certificatePath, nonceText, token);
        if (!open || !client.send(providerOpen(requestId + 1, *open))) return std::nullopt;
        return frameOf(client, kPduOpenOutcome);
    }

    // The outcome's code, request id, text and login user as the client reads them.
    void expectOutcome(const std::optional<std::string>& outcome, uint32_t requestId, uint32_t result,
                       const std::string& description, const std::string& user)
    {
        ASSERT_TRUE(outcome.has_value()) << output();
        EXPECT_EQ(get32(*outcome, 32), result) << itemText(*outcome, 56);
        EXPECT_EQ(get32(*outcome, 36), requestId);
        EXPECT_EQ(itemText(*outcome, 56), description);
        EXPECT_EQ(wideItem(*outcome, 80), user);
    }

    std::string mPassword;
    plexor::test::SsoClientStandIn mClient;
    plexor::test::TokenService mService;
    std::vector<std::string> mSecrets;   // what no file of the server may hold
};

const char* const kDirectoryFailed = "Directory login failed - authentication failed.";

TEST_P(TokenRoad, ATicketLogsInAsTheClientsUserAndItsRefusalsReachTheClient)
{
    const struct {
        const char* name;
        const char* ssoStatus;
        std::string ticket;
        const char* answer;
        uint32_t result;
        const char* description;
        const char* user;
    } cases[] = {
        {"an active user's ticket", "true", "U1QtdGlja2V0LTE=", "true\n\njsmith\n", 0, "", "jsmith"},
        {"the client finds it invalid", "true", "U1QtdGlja2V0LTI=", "false\n1\n", 0x8CCC0060, kDirectoryFailed, ""},
        {"the single-sign-on server unreachable", "true", "U1QtdGlja2V0LTM=", "false\n2\n", 0x8CCC0119,
         "Open SSO server inaccessible - authentication failed.", ""},
        {"an inactive user", "true", "U1QtdGlja2V0LTQ=", "true\n\nivan\n", 0x8CCC0060,
         "Directory login failed - user inactive.", ""},
        {"a user the database does not know", "true", "U1QtdGlja2V0LTU=", "true\n\nnobody\n", 0x8CCC0060,
         "Directory login failed - authentication credentials not in database.", ""},
        {"a success without a user", "true", "U1QtdGlja2V0LTY=", "true\n\n\n", 0x8CCC0060, kDirectoryFailed, ""},
        {"a user without CTI rights", "true", "U1QtdGlja2V0LTc=", "true\n\nnocti-sso\n", 0x8CCC005F,
         "Directory login failed - User not present in Standard CTI Users group.", ""},
        {"single sign-on turned off", "false", "U1QtdGlja2V0LTg=", "true\n\njsmith\n", 0x8CCC0118,
         "SSO disbaled in DVNY - authentication failed.", ""},
        {"a ticket outside the Base64 alphabet", "true", "ST-9-ticket", "true\n\njsmith\n", 0x8CCC0060,
         "Directory login failed - internal error.", ""},
        {"no ticket", "true", "", "true\n\njsmith\n", 0x8CCC0060,
         "Directory login failed - invalid user credentials.", ""},
    };
    uint32_t requestId = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(placeFile(mRoot + ssoPaths::kSsoConfig, ssoStatus(c.ssoStatus)));
        mClient.answer(c.answer);
        qbetest::QbeTestClient client;
        ASSERT_TRUE(connect(client)) << output();
        expectOutcome(ticketLogin(client, kTicket, c.ticket, requestId), requestId + 1, c.result, c.description,
                      c.user);
        // The client runs only for a ticket that may reach it, with the type and the ticket as its arguments.
        const bool reachesClient = std::string(c.ssoStatus) == "true" && !c.ticket.empty() &&
                                   c.ticket.find('-') == std::string::npos;
        EXPECT_EQ(mClient.ran(), reachesClient);
        if (reachesClient) {
            EXPECT_EQ(mClient.args(), "0\n" + c.ticket + "\n");
        }
        if (c.result != 0) {
            EXPECT_TRUE(client.closedByServer(kFrameMs));
        }
        requestId += 10;
    }
    EXPECT_TRUE(mService.takeRequests().empty());
}

// A cookie is refused on the TCP port before any check; over TLS the
// certificate's subject must name the user the client answers with.
TEST_P(TokenRoad, ACookieLogsInOnlyOverTls)
{
    fs::create_directories(underRoot("/ocsp"));
    testcerts::CertifiedByResponder certified(underRoot("/ocsp"), {{"2101", false}});
    ASSERT_TRUE(certified.ok) << certified.log();
    const qbetest::TlsIdentity identity{testcerts::get().caPem, certified.pem("2101"), testcerts::get().clientKey};
    const std::string cookie = "Q29va2llLW9uZQ==";

    {
        SCOPED_TRACE("cookie on the TCP port");
        mClient.answer("true\n\nplexor-client\n");
        qbetest::QbeTestClient client;
        ASSERT_TRUE(connect(client)) << output();
        ASSERT_TRUE(init(client, 100));
        mSecrets.push_back(cookie);
        ASSERT_TRUE(client.send(providerOpen(101, OpenForm{u"", "", "", kVersion, kCookie, cookie, ""})));
        const auto response = frameOf(client, kPduOpenResponse);
        ASSERT_TRUE(response.has_value()) << output();
        EXPECT_EQ(get32(*response, 32), 101u);
        EXPECT_EQ(get32(*response, 36), 0x8CCC0138u);
        EXPECT_TRUE(client.closedByServer(kFrameMs));
        EXPECT_FALSE(mClient.ran());
    }
    const struct {
        const char* name;
        const char* answer;
        uint32_t result;
        const char* description;
        const char* user;
    } cases[] = {
        {"the certificate's user", "true\n\nplexor-client\n", 0, "", "plexor-client"},
        {"another user than the certificate's", "true\n\njsmith\n", 0x8CCC013F,
         "Login user id does not match with certificate user id", ""},
    };
    uint32_t requestId = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mClient.answer(c.answer);
        qbetest::QbeTestClient client;
        ASSERT_TRUE(connectTls(client, identity)) << output();
        expectOutcome(ticketLogin(client, kCookie, cookie, requestId), requestId + 1, c.result, c.description,
                      c.user);
        EXPECT_EQ(mClient.args(), "1\n" + cookie + "\n");
        if (c.result != 0) {
            EXPECT_TRUE(client.closedByServer(kFrameMs));
        }
        requestId += 10;
    }
}

// A JSON string of the text.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The service's one scripted answer.
std::string answerOf(int status, const std::string& type, const std::string& body,
                     const std::vector<std::string>& cookies = {})
{
    std::string list;
    for (const std::string& c : cookies) list += (list.empty() ? "" : ",") + quoted(c);
    return "[{\"status\":" + std::to_string(status) + ",\"type\":" + quoted(type) + ",\"body\":" + quoted(body) +
           ",\"cookies\":[" + list + "]}]";
}

// The token goes to the token service of the node that issued it; the
// first exchange authenticates with the administrator's Basic line, the
// next ones with the session cookies it handed out.
TEST_P(TokenRoad, AnOAuthTokenLogsInAsItsUserAndTheServicesRefusalsReachTheClient)
{
    const std::string valid = answerOf(200, "application/json",
                                       "{\"user_id\":\"jsmith\",\"token_type\":\"Bearer\",\"expires_in\":3599,"
                                       "\"scope\":[\"cti\"],\"client_id\":\"app\"}",
                                       {"JSESSIONID=road-one; Path=/", "JSESSIONIDSSO=road-two; Path=/"});
    const std::string basic = "Basic " + base64("ctiapp:" + mPassword);
    const struct {
        const char* name;
        std::string token;
        Nonce nonce;
        std::string answer;   // empty: the service is not asked
        uint32_t result;
        const char* description;
        const char* user;
        const char* authorization;   // of the request; null: no request
    } cases[] = {
        {"a valid token", issuedBy(kIssuerNode, "road-token-1"), Nonce::Servers, valid, 0, "", "jsmith",
         basic.c_str()},
        {"a valid token, the session's cookies", issuedBy(kIssuerNode, "road-token-2"), Nonce::Servers, valid, 0, "",
         "jsmith", "<none>"},
        {"a token the service does not authorise", issuedBy(kIssuerNode, "road-token-3"), Nonce::Servers,
         answerOf(401, "application/json", "{}"), 0x8CCC0142, "Directory login failed - token is not authorized", "",
         "<none>"},
        {"a token the service finds invalid", issuedBy(kIssuerNode, "road-token-4"), Nonce::Servers,
         answerOf(400, "application/json",
                  "{\"error\":\"invalid_token\",\"error_description\":\"Invalid access token \"}"),
         0x8CCC0143, "Directory login failed - invalid OAuth Token.", "", "<none>"},
        {"a token of a node the cluster does not have", issuedBy("5a1b6f00-00d0-4000-8000-0000000000ff", "x"),
         Nonce::Servers, "", 0x8CCC0144, "Directory login failed - oauth server not reachable.", "", nullptr},
        {"a token that would add to the request body", "road-token&scope=all", Nonce::Servers, "", 0x8CCC0143,
         "Directory login failed - invalid OAuth Token.", "", nullptr},
        // A failure of the protected form has the password path's one answer.
        {"the key sealed with another nonce", issuedBy(kIssuerNode, "road-token-5"), Nonce::Another, "", 0x8CCC0060,
         "Directory login failed - authentication failed.", "", nullptr},
        {"an empty token", "", Nonce::Servers, "", 0x8CCC00B4, "Directory login failed.", "", nullptr},
    };
    uint32_t requestId = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.answer.empty()) mService.answers(c.answer);
        qbetest::QbeTestClient client;
        ASSERT_TRUE(connect(client)) << output();
        expectOutcome(oauthLogin(client, c.token, c.nonce, requestId), requestId + 1, c.result, c.description,
                      c.user);
        const std::vector<std::string> requests = mService.takeRequests();
        if (!c.authorization) {
            EXPECT_TRUE(requests.empty());
        } else if (requests.size() == 1) {
            EXPECT_EQ(requestField(requests[0], "path"), "/ssosp/token/validate");
            EXPECT_EQ(requestField(requests[0], "authorization"), c.authorization);
            EXPECT_EQ(requestField(requests[0], "body"), "access_token=" + c.token);
        } else {
            ADD_FAILURE() << requests.size() << " requests";
        }
        if (c.result != 0) {
            EXPECT_TRUE(client.closedByServer(kFrameMs));
        }
        requestId += 10;
    }
    EXPECT_FALSE(mClient.ran());
    mSecrets.insert(mSecrets.end(), {"road-one", "road-two", base64("ctiapp:" + mPassword)});

    SCOPED_TRACE("the token service down");
    configure(static_cast<int>(freePort()));
    qbetest::QbeTestClient client;
    ASSERT_TRUE(connect(client)) << output();
    expectOutcome(oauthLogin(client, issuedBy(kIssuerNode, "road-token-7"), Nonce::Servers, requestId), requestId + 1,
                  0x8CCC0144, "Directory login failed - oauth server not reachable.", "");
}

PLEXOR_INSTANTIATE_BACKENDS(TokenRoad);

}  // namespace
