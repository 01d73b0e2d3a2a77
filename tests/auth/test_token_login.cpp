// Token logins end to end inside the library: tickets and cookies through
// the stand-in single-sign-on client and the user's status, OAuth tokens
// through the HTTPS token service fixture with its session cache.

#include <filesystem>
#include <fstream>
#include <memory>

#include "Sdl/runtime/PlexorRoot.h"
#include "auth/AuthenticationImpl.h"
#include "platform/Preferences.h"
#include "tests/auth/UserRows.h"
#include "support/token/TokenFixtures.h"

namespace {

using authtest::program;

// The service runs once per program; every test scripts its answers.
plexor::test::TokenService& service()
{
    // Built at the first call and kept until the program ends, so the port stays the same for all
    // tests here. Requests left by one test are still there for the next, which is why SetUp takes
    // them away.
    static plexor::test::TokenService s;
    return s;
}

void writePreferences(const std::string& text)
{
    // The path is asked from Preferences itself, so the tests write where the library's own path
    // function points.
    const std::string path = dvn::util::Preferences::filePath(dvn::util::Preferences::PLATFORM, "sso");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Truncates, so a setting left out of the text is gone and not kept from the previous call.
    // The stream closes at the end of the statement.
    std::ofstream(path, std::ios::trunc) << text;
}

void ssoStatusFile(const std::string& xml) { authtest::writeFile(ssoPaths::kSsoConfig, xml); }

// The entry in front is false on purpose: a reader that took the first entry, or any entry,
// instead of the one named ssostatus would see single sign-on as off.
std::string ssoStatus(const char* value)
{
    return std::string("<?xml version=\"1.0\"?><properties><entry key=\"other\">false</entry>"
                       "<entry key=\"ssostatus\">") + value + "</entry></properties>";
}

using plexor::test::requestField;

// Gives each test a known start: an empty session cache, single sign-on on, preferences that point
// to the scripted client and service, a trusted test CA, and no requests, trace or alarms from
// before. Tests then add the database rows they need and log in through login() or oauth().
class TokenLogin : public authtest::UserRowsTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the rows are inserted with what it sets up.
        UserRowsTest::SetUp();
        ssoCacheMap().clear();
        ssoStatusFile(ssoStatus("true"));
        // The service's port is known only at run time, so it has to be written here. The client
        // gets 30 seconds, long enough that only the time limit test, which sets its own value, is
        // about time.
        writePreferences("clientcommand=" + client.command() + "\nclientseconds=30\noauthport=" +
                         std::to_string(service().port()) + "\n");
        trustTestCa();
        service().takeRequests();
        program().trace->take();
        program().alarms.take();
    }

    // Rebuilds the trust folder from nothing. Without the removal the copy would meet files of an
    // earlier test and throw, since no overwrite option is given. Links are copied as links, and a
    // test that deletes the folder does not affect the next one.
    static void trustTestCa()
    {
        const std::string trust = plexorPath(ssoPaths::kTrustCerts);
        std::filesystem::remove_all(trust);
        std::filesystem::create_directories(trust);
        std::filesystem::copy(testcerts::get().trustDir, trust, std::filesystem::copy_options::copy_symlinks | std::filesystem::copy_options::recursive);
    }

    void endUserWithStatus(const std::string& userId, int status)
    {
        run("INSERT INTO EndUser (pkid, UserID, Status) VALUES (?, ?, " + std::to_string(status) + ")",
            {newPkid(), userId});
    }

    // Three linked rows: the user, its encrypted password as a credential, and the administrator
    // entry that refers to the user. The token service requests take their Basic line from this
    // account; without it an OAuth login ends with code 17.
    void administrator(const std::string& name, const std::string& password)
    {
        const std::string user = newPkid();
        run("INSERT INTO ApplicationUser (pkid, Name) VALUES (?, ?)", {user, name});
        credential("fkApplicationUser", user, 3, authtest::encryptedHex(password), 0, authtest::kPlainPolicy);
        run("INSERT INTO ImsAdministrator (pkid, fkApplicationUser) VALUES (?, ?)", {newPkid(), user});
    }

    LoginResultSSO login(identityType type, const std::string& token)
    {
        // A new object for each login, so whatever carries over from one login to the next, such
        // as session cookies, comes from the shared cache and not from this object.
        AuthenticationImpl auth;
        return auth.login(type, token.c_str(), static_cast<int>(token.size()));
    }

    // New-format tokens go to this node, which the tests name localhost.
    LoginResultSSO oauth(const std::string& token)
    {
        // The node's name sits in the same map as the cookies, so clearing the map removes it as
        // well. It is put back here only when it is missing.
        if (ssoCacheMap().get(SsoSessionCache::kHostName).empty())
            ssoCacheMap().put(SsoSessionCache::kHostName, "localhost");
        return login(OAUTH_TOKEN, token);
    }

    bool traced(const std::string& text) { return program().trace->contains(text); }

    // Constructed before SetUp runs, which already needs its command for the preferences.
    plexor::test::SsoClientStandIn client;
};

struct EarlyCase {
    identityType type;
    std::string token;
    int length;   // -1: the token's own
    int code;
    const char* alarm;   // empty: none
};

// The client is scripted to accept alice each time, so a refusal can only come from the checks
// made before it. That it did not run, and that the service got no request, is checked as well.
TEST_P(TokenLogin, BadTokensAreAnsweredBeforeAnyClientOrRequest)
{
    // The same fault has a different code per token type: an empty token is 11 for OAuth and 1 for
    // a ticket, and a length of 4 for "abc" is 18 or 1. Tickets and cookies refuse the characters
    // - and _, which OAuth tokens may contain. A blank, & or % in an OAuth token gives 16, so
    // nothing can be added to the form body.
    const EarlyCase cases[] = {
        {OAUTH_TOKEN, "", -1, 11, "SSONullTicket Message=null ticket was sent"},
        {SERVICE_TICKET, "", -1, 1, "SSONullTicket Message=null ticket was sent"},
        {SESSION_COOKIE, "abc", 4, 1, "SSOIdLength Message=Identity length mismatch"},
        {OAUTH_TOKEN, "abc", 4, 18, "SSOIdLength Message=Identity length mismatch"},
        {SERVICE_TICKET, "ab-c", -1, 8, ""},
        {SERVICE_TICKET, "ab_c", -1, 8, ""},
        {SESSION_COOKIE, "ab c", -1, 8, ""},
        {OAUTH_TOKEN, "abc&scope=x", -1, 16, ""},
        {OAUTH_TOKEN, "a b.c", -1, 16, ""},
        {OAUTH_TOKEN, "a%20b", -1, 16, ""},
    };
    for (const EarlyCase& c : cases) {
        client.answer("true\n\nalice\n");
        AuthenticationImpl auth;
        const LoginResultSSO r = auth.login(c.type, c.token.c_str(), c.length < 0 ? static_cast<int>(c.token.size())
                                                                                  : c.length);
        EXPECT_FALSE(r.result_) << c.token;
        EXPECT_EQ(r.code_, c.code) << c.token;
        const std::vector<std::string> alarms = program().alarms.take();
        // An empty text starts with its terminator, so this is false for the rows without an
        // alarm.
        if (*c.alarm) {
            EXPECT_EQ(alarms, std::vector<std::string>{c.alarm}) << c.token;
        } else {
            EXPECT_TRUE(alarms.empty()) << c.token;
        }
        EXPECT_FALSE(client.ran()) << c.token;
    }
    EXPECT_TRUE(service().takeRequests().empty());
}

struct ClientCase {
    const char* what;
    std::string answer;
    bool success;
    int code;
    std::string userName;
    std::string alarm;   // empty: none
};

// The client's answer is lines of text: true with the user id on the third line, or false with a
// code on the second. A true is not enough, as the user's row must also have status 1.
TEST_P(TokenLogin, TheClientsAnswerAndTheUsersStatusDecide)
{
    endUserWithStatus("alice", 1);
    endUserWithStatus("ivan", 2);
    endUserWithStatus("odd", 3);
    // Codes 1, 2, 6, 7 and -1 come through as they are, each with its alarm. The client's 3
    // becomes a plain 1 without an alarm; 3 is the code a login gets when single sign-on is
    // switched off. An empty answer also counts as 1.
    const ClientCase cases[] = {
        {"active user", "true\n\nalice\n", true, 0, "alice", "authSuccess UserID=alice"},
        {"inactive user", "true\n\nivan\n", false, 4, "", "authLdapInactive Message=inactive user"},
        {"user not in the database", "true\n\nnobody\n", false, 5, "",
         "SSOuserNotInDB Message=user was not found in db"},
        {"any other status", "true\n\nodd\n", false, 1, "", ""},
        {"success without a user id", "true\n\n\n", false, 1, "", ""},
        {"server unreachable", "false\n2\n", false, 2, "",
         "SSOServerUnreachable Message=authentication server could not be reached"},
        {"invalid ticket", "false\n1\n", false, 1, "", "authFail Message=invalid ticket"},
        {"unlisted code", "false\n3\n", false, 1, "", ""},
        {"directory unreachable", "false\n6\n", false, 6, "",
         "LDAPServerUnreachable Message=authentication server could not be reached"},
        {"configuration error", "false\n7\n", false, 7, "",
         "authFail Message=AM Server Configuration Error. Contact your administrator"},
        {"client internal error", "false\n-1\n", false, -1, "", "SSOInternal Message=internal error"},
        {"no answer", "", false, 1, "", ""},
    };
    for (const ClientCase& c : cases) {
        client.answer(c.answer);
        // The token holds +, / and =, which the character check has to let through for the client
        // to run at all.
        const LoginResultSSO r = login(SERVICE_TICKET, "dGlja2V0+/=");
        EXPECT_EQ(r.result_, c.success) << c.what;
        EXPECT_EQ(r.code_, c.code) << c.what;
        // A refused user is not named in the result, even though the client did supply the id.
        EXPECT_EQ(std::string(r.userName), c.userName) << c.what;
        const std::vector<std::string> alarms = program().alarms.take();
        EXPECT_EQ(alarms, c.alarm.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.alarm})
            << c.what;
    }
}

TEST_P(TokenLogin, TheClientGetsTypeAndTokenAsItsOwnArgumentsAndTheTokenIsNeverTraced)
{
    endUserWithStatus("alice", 1);
    const std::pair<identityType, const char*> kinds[] = {{SERVICE_TICKET, "0"}, {SESSION_COOKIE, "1"}};
    for (const auto& [type, number] : kinds) {
        client.answer("true\n\nalice\n");
        // The number at the end makes the two tokens differ, so the arguments recorded for one
        // kind cannot pass for the other.
        const std::string token = "U2VjcmV0VGlja2V0" + std::string(number);
        EXPECT_TRUE(login(type, token).result_);
        // One argument per line: the token arrives whole as the second argument and is not joined
        // to the type.
        EXPECT_EQ(client.args(), std::string(number) + "\n" + token + "\n");
        // The command line is traced with the type number but stops before the token.
        EXPECT_TRUE(traced("cmd :<" + client.command() + " " + number + ">"));
        EXPECT_FALSE(traced(token));
        program().trace->take();
    }
}

TEST_P(TokenLogin, OnlyTheExactWordFalseTurnsSingleSignOnOffAndDoctypesAreRefused)
{
    endUserWithStatus("alice", 1);
    // Code 3 means switched off, and 0 is a login that went through. Other spellings, an empty
    // entry and text that is no XML all count as on, so a damaged file does not lock users out.
    const std::pair<std::string, int> cases[] = {
        {ssoStatus("false"), 3},
        {ssoStatus("False"), 0},
        {ssoStatus("FALSE"), 0},
        {"<properties><entry key=\"ssostatus\"></entry></properties>", 0},
        {"not xml at all", 0},
        // An entity that would read false is not expanded: the document is refused and reads as on.
        {"<?xml version=\"1.0\"?><!DOCTYPE properties [<!ENTITY off \"false\">]>"
         "<properties><entry key=\"ssostatus\">&off;</entry></properties>",
         0},
    };
    for (const auto& [xml, code] : cases) {
        ssoStatusFile(xml);
        client.answer("true\n\nalice\n");
        const LoginResultSSO r = login(SESSION_COOKIE, "Y29va2ll");
        EXPECT_EQ(r.code_, code) << xml;
        // When single sign-on is off the client must not even be started.
        EXPECT_EQ(client.ran(), code == 0) << xml;
    }
    // A missing file reads as on, too.
    authtest::removeFile(ssoPaths::kSsoConfig);
    client.answer("true\n\nalice\n");
    EXPECT_EQ(login(SESSION_COOKIE, "Y29va2ll").code_, 0);
    // The logins above raised alarms of their own; they are dropped so that the comparison below
    // sees just the one for the disabled state.
    program().alarms.take();
    ssoStatusFile(ssoStatus("false"));
    login(SESSION_COOKIE, "Y29va2ll");
    EXPECT_EQ(program().alarms.take(), std::vector<std::string>{"SSODisabled Message=SSO Disabled on DVNX"});
}

TEST_P(TokenLogin, AClientThatNeverAnswersIsStoppedAtItsTimeLimit)
{
    writePreferences("clientcommand=" + client.command() + "\nclientseconds=1\n");
    // The answer would let alice in if it were ever read, so the failure below comes from the
    // hanging and not from the answer.
    client.answer("true\n\nalice\n");
    client.hang();
    const LoginResultSSO r = login(SERVICE_TICKET, "dGlja2V0");
    EXPECT_FALSE(r.result_);
    EXPECT_EQ(r.code_, 1);
    EXPECT_EQ(program().alarms.take(), std::vector<std::string>{"SSOInternal Message=error in opening file"});
    // A command that cannot be started ends in the same code 1 as one that runs out of time.
    writePreferences("clientcommand=/nonexistent/sso-client\n");
    EXPECT_EQ(login(SERVICE_TICKET, "dGlja2V0").code_, 1);
}

constexpr const char* kBasic = "Basic Y3RpYWRtaW46QWRtLVBhc3MtMQ==";   // ctiadmin:Adm-Pass-1
// Mixes the punctuation an OAuth token may have: dot, hyphen, underscore, tilde, plus, slash and
// equals sign.
constexpr const char* kToken = "eyJhbGciOi.payload-part_x~y.sig+/=";
// The body is JSON inside a JSON string, hence the double escaping. OTHER stands between the two
// session cookies to show that cookies are picked by name and not by position.
constexpr const char* kValid =
    "{\"status\":200,\"type\":\"application/json\",\"cookies\":[\"JSESSIONID=js-one; Path=/\","
    "\"OTHER=o\",\"JSESSIONIDSSO=sso-two; Path=/\"],"
    "\"body\":\"{\\\"user_id\\\":\\\"alice\\\",\\\"token_type\\\":\\\"Bearer\\\",\\\"expires_in\\\":3599,"
    "\\\"scope\\\":[\\\"cti\\\",\\\"admin\\\"],\\\"client_id\\\":\\\"app\\\"}\"}";
// The content type matters: a 401 with HTML leads to a second try, while a 401 with JSON does not.
constexpr const char* kHtml401 = "{\"status\":401,\"type\":\"text/html;charset=UTF-8\",\"body\":\"<html>login</html>\"}";

// The first login has no cookies and sends the administrator's Basic line; the second has the
// cookies of the first answer and sends those instead. One scripted answer serves both requests.
TEST_P(TokenLogin, AValidTokenLogsInAndItsSessionCookiesReplaceTheBasicLine)
{
    administrator("ctiadmin", "Adm-Pass-1");
    service().answers(std::string("[") + kValid + "]");
    const LoginResultSSO r = oauth(kToken);
    EXPECT_TRUE(r.result_);
    // An OAuth login succeeds with 10, where tickets and cookies succeed with 0.
    EXPECT_EQ(r.code_, 10);
    EXPECT_STREQ(r.userName, "alice");
    EXPECT_EQ(r.tokenType, "Bearer");
    EXPECT_EQ(r.scope, (std::vector<std::string>{"cti", "admin"}));
    std::vector<std::string> requests = service().takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requestField(requests[0], "path"), "/ssosp/token/validate");
    EXPECT_EQ(requestField(requests[0], "authorization"), kBasic);
    EXPECT_EQ(requestField(requests[0], "cookie"), "<none>");
    EXPECT_EQ(requestField(requests[0], "contentType"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requestField(requests[0], "body"), std::string("access_token=") + kToken);
    // Only name and value are kept: the Path attribute and the cookie OTHER are dropped, and the
    // two pairs are joined by a semicolon.
    EXPECT_EQ(ssoCacheMap().get("localhost"), "JSESSIONID=js-one;JSESSIONIDSSO=sso-two");

    // A cache hit: the cookies travel, both of them, and no Authorization header.
    EXPECT_TRUE(oauth(kToken).result_);
    requests = service().takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requestField(requests[0], "authorization"), "<none>");
    const std::string cookie = requestField(requests[0], "cookie");
    // Searched and not compared as a whole, so the order of the cookies and the separator between
    // them stay open.
    EXPECT_NE(cookie.find("JSESSIONID=js-one"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("JSESSIONIDSSO=sso-two"), std::string::npos) << cookie;
    EXPECT_EQ(cookie.find("OTHER"), std::string::npos) << cookie;

    // Covers the trace of both logins. The Basic line is searched by its first twelve characters,
    // the encoding of the nine bytes "ctiadmin:", so a line cut off after the name is found as
    // well.
    for (const std::string& line : program().trace->take()) {
        EXPECT_EQ(line.find(kToken), std::string::npos) << line;
        EXPECT_EQ(line.find("Y3RpYWRtaW46"), std::string::npos) << line;
        EXPECT_EQ(line.find("js-one"), std::string::npos) << line;
        EXPECT_EQ(line.find("sso-two"), std::string::npos) << line;
    }
}

TEST_P(TokenLogin, An401WithHtmlClearsTheCacheAndIsRenewedExactlyOnce)
{
    administrator("ctiadmin", "Adm-Pass-1");
    // The stale cookie makes the first request go out without the Basic line. The entry of the
    // other host is there to show how far the clearing reaches.
    ssoCacheMap().put("localhost", "JSESSIONID=stale");
    ssoCacheMap().put("other.host", "JSESSIONID=kept-elsewhere");
    service().answers(std::string("[") + kHtml401 + "," + kValid + "]");
    EXPECT_EQ(oauth(kToken).code_, 10);
    std::vector<std::string> requests = service().takeRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requestField(requests[0], "authorization"), "<none>");
    EXPECT_EQ(requestField(requests[0], "cookie"), "JSESSIONID=stale");
    EXPECT_EQ(requestField(requests[1], "authorization"), kBasic);
    EXPECT_EQ(requestField(requests[1], "cookie"), "<none>");
    // The 401 empties the whole cache and not just the entry of the host that answered.
    EXPECT_EQ(ssoCacheMap().get("other.host"), "");
    EXPECT_EQ(ssoCacheMap().get("localhost"), "JSESSIONID=js-one;JSESSIONIDSSO=sso-two");

    ssoCacheMap().put("localhost", "JSESSIONID=stale");
    // With nothing but 401 answers the login gives up after the second request with code 12, so a
    // service that keeps refusing cannot cause an endless loop.
    service().answers(std::string("[") + kHtml401 + "]");
    EXPECT_EQ(oauth(kToken).code_, 12);
    EXPECT_EQ(service().takeRequests().size(), 2u);

    // A JSON 401 is a final answer: the same code 12, but after a single request.
    service().answers("[{\"status\":401,\"type\":\"application/json\",\"body\":\"{}\"}]");
    EXPECT_EQ(oauth(kToken).code_, 12);
    EXPECT_EQ(service().takeRequests().size(), 1u);
}

struct StatusCase {
    const char* what;
    std::string answer;
    int code;
};

TEST_P(TokenLogin, EachStatusAndBodyGivesItsCode)
{
    administrator("ctiadmin", "Adm-Pass-1");
    // Builds a 400 answer whose error_description is the only thing that varies, as the code is
    // chosen by that text.
    auto error400 = [](const std::string& description) {
        return "{\"status\":400,\"body\":\"{\\\"error\\\":\\\"e\\\",\\\"error_description\\\":\\\"" + description +
               "\\\"}\"}";
    };
    auto ok200 = [](const std::string& body) { return "{\"status\":200,\"body\":\"" + body + "\"}"; };
    // The descriptions are compared exactly: "Invalid access token " with its trailing blank gives
    // 16, and without the blank it falls to the general 1. A 200 whose body yields no usable user
    // gives 18, the same code as 405 and 503.
    const StatusCase cases[] = {
        {"missing token", error400("Missing access token"), 11},
        {"missing body", error400("Missing request body"), 15},
        {"invalid token", error400("Invalid access token "), 16},
        {"invalid token without the blank", error400("Invalid access token"), 1},
        {"400 without a description", "{\"status\":400,\"body\":\"{}\"}", 1},
        {"405", "{\"status\":405,\"body\":\"{}\"}", 18},
        {"503", "{\"status\":503,\"body\":\"busy\"}", 18},
        {"one-byte body", ok200("x"), 18},
        {"200 without a user", ok200("{\\\"token_type\\\":\\\"Bearer\\\"}"), 18},
        {"200 with a user too long for the field", ok200("{\\\"user_id\\\":\\\"" + std::string(128, 'u') + "\\\"}"),
         18},
        {"200 that is not JSON", ok200("<html></html>"), 18},
    };
    for (const StatusCase& c : cases) {
        service().answers("[" + c.answer + "]");
        const LoginResultSSO r = oauth(kToken);
        EXPECT_FALSE(r.result_) << c.what;
        EXPECT_EQ(r.code_, c.code) << c.what;
        EXPECT_STREQ(r.userName, "") << c.what;
    }
    ssoCacheMap().put(SsoSessionCache::kHostName, "localhost");
    // The longest name that fits: 127 characters and the terminator make 128 bytes, while the 128
    // characters in the table above are refused and not cut short.
    service().answers(std::string("[") + ok200("{\\\"user_id\\\":\\\"" + std::string(127, 'u') + "\\\"}") + "]");
    EXPECT_STREQ(oauth(kToken).userName, std::string(127, 'u').c_str());
}

// An old-format token is base64 of a node's key, a colon and the rest. The key is looked up in
// ProcessNode, and the name found there is the host to ask, so these logins use login() and need
// no cached node name.
TEST_P(TokenLogin, OldFormatTokensGoToTheirNodeAndFailWithoutOne)
{
    administrator("ctiadmin", "Adm-Pass-1");
    run("INSERT INTO ProcessNode (pkid, Name) VALUES (?, ?)", {"node7", "localhost"});
    run("INSERT INTO ProcessNode (pkid, Name) VALUES (?, ?)", {"node8", "bad/host?x"});
    service().answers(std::string("[") + kValid + "]");
    EXPECT_EQ(login(OAUTH_TOKEN, "bm9kZTc6YWJj").code_, 10);   // node7:abc
    EXPECT_EQ(service().takeRequests().size(), 1u);
    // A token that cannot be split into node and rest gives 16; one whose node has no row, or a
    // row whose name is not a host name, gives 13. The second row with its slash and question mark
    // must not end up in a request address.
    const std::pair<const char*, int> failures[] = {
        {"bm9jb2xvbmhlcmU=", 16},   // no colon
        {"not+base64", 16},
        {"bm9kZTk6YWJj", 13},       // node9: no such node
        {"bm9kZTg6YWJj", 13},       // node8: a name that is no host name
    };
    for (const auto& [token, code] : failures)
        EXPECT_EQ(login(OAUTH_TOKEN, token).code_, code) << token;
    EXPECT_TRUE(service().takeRequests().empty());
}

// The service would accept the token both times, so each failure comes from this side: first no
// account to sign on with, then no CA to check the service against.
TEST_P(TokenLogin, NoAdministratorOrAnUntrustedServiceSendsNothingOrFails)
{
    service().answers(std::string("[") + kValid + "]");
    EXPECT_EQ(oauth(kToken).code_, 17);
    EXPECT_TRUE(service().takeRequests().empty());

    administrator("ctiadmin", "Adm-Pass-1");
    // With the trust folder gone the service's certificate cannot be verified, and the connection
    // ends before the request and its Basic line are sent.
    std::filesystem::remove_all(plexorPath(ssoPaths::kTrustCerts));
    // Returns to a cache without cookies, so the second login starts as the first one did.
    ssoCacheMap().clear();
    EXPECT_EQ(oauth(kToken).code_, 14);
    EXPECT_TRUE(service().takeRequests().empty());
}

// The trusted CA's certificate is not enough: it must name the host the
// request goes to.
TEST_P(TokenLogin, AServiceWhoseCertificateNamesAnotherHostIsNeverAsked)
{
    administrator("ctiadmin", "Adm-Pass-1");
    const testcerts::Certs& ca = testcerts::get();
    const std::string dir = plexor::test::privateFolder("plexor-elsewhere");
    const std::string log = dir + "/openssl.log";
    // The name goes into an extension file because it is applied at signing; the request made
    // below carries only the subject.
    testcerts::writeFile(dir + "/server.ext", "subjectAltName=DNS:elsewhere.invalid\n");
    ASSERT_EQ(testcerts::run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/key.pem", "-out",
                              dir + "/server.csr", "-subj", "/CN=elsewhere.invalid"},
                             log),
              0)
        << testcerts::readFile(log);
    // Signed by the same CA that SetUp put in the trust folder. The chain is therefore valid, and
    // the host name is the one thing that can fail.
    ASSERT_EQ(testcerts::run({"openssl", "x509", "-req", "-in", dir + "/server.csr", "-CA", ca.caPem, "-CAkey",
                              ca.caKey, "-set_serial", "0x3001", "-days", "2", "-extfile", dir + "/server.ext", "-out",
                              dir + "/server.pem"},
                             log),
              0)
        << testcerts::readFile(log);
    plexor::test::TokenService elsewhere(dir + "/server.pem", dir + "/key.pem");
    elsewhere.answers(std::string("[") + kValid + "]");
    // Sends the logins to the second service. The host asked is still localhost, which its
    // certificate does not name. The client command drops out of the file, but an OAuth login does
    // not use it.
    writePreferences("oauthport=" + std::to_string(elsewhere.port()) + "\n");
    // The same code as for a missing CA: both are failures to verify the service.
    EXPECT_EQ(oauth(kToken).code_, 14);
    EXPECT_TRUE(elsewhere.takeRequests().empty());
    std::filesystem::remove_all(dir);
}

// The TEST_P cases above are only templates until this line creates them for the database
// backends.
PLEXOR_INSTANTIATE_BACKENDS(TokenLogin);

}  // namespace
