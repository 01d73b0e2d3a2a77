// The directory bind against a real slapd: binds as the directory says,
// falling through servers, the manager's failure, escaping in filters and
// names, user-principal-name bases, referral hosts and configuration refresh.

#include "auth/AuthenticationImpl.h"
#include "auth/authenticationLDAP.h"
#include "tests/auth/UserRows.h"
#include "support/certs/TestCerts.h"
#include "support/ldap/SlapdServer.h"
#include "support/net/HeldPort.h"

namespace {

using namespace authtest;
using plexor::test::SlapdServer;

struct Host {
    unsigned port;
    bool tls;
};

class Directory : public UserRowsTest {
protected:
    void SetUp() override
    {
        UserRowsTest::SetUp();
        server = &plexor::test::slapd();
        writeFile("/usr/local/zq/.security/Dorvane/trust-certs/ca.pem", testcerts::readFile(server->caPem), 0644);
        exec("UPDATE LDAPSystemConfig SET UserIDAttributeName = 'uid', tkLDAPServer = 2");
        configure(server->managerPassword, {{server->ldapsPort, true}});
        for (const char* id : {"alice", "bob", "a(b)*c\\d", "*", "alice)(uid=*", "stranger", "alice@plexor.test"})
            endUser(id, "unused-local", 3, 1, "\x01", kPlainPolicy, true);
    }

    void configure(const std::string& managerPassword, const std::vector<Host>& hosts,
                   const std::string& base = std::string())
    {
        exec("DELETE FROM LDAPAuthentication");
        exec("DELETE FROM LDAPAuthenticationHost");
        run("INSERT INTO LDAPAuthentication (pkid, LDAPDN, LDAPPassword, UserBase, AuthenticateWithCorpDir) "
            "VALUES ('00000000-0000-4000-8000-00000000d001', ?, ?, ?, TRUE)",
            {server->managerDN, encryptedHex(managerPassword), base.empty() ? server->peopleDN : base});
        int priority = 0;
        for (const Host& h : hosts) {
            dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
            auto s = c.prepareStatement("INSERT INTO LDAPAuthenticationHost (pkid, HostName, PortNumber, SSLEnabled, Priority) "
                                        "VALUES (?, '127.0.0.1', ?, ?, ?)");
            s->setString(1, newPkid());
            s->setInt(2, static_cast<int>(h.port));
            s->setBoolean(3, h.tls);
            s->setInt(4, priority++);
            s->executeUpdate();
        }
        authenticationLDAPConfig::dropInstance();
    }

    static int bind(authenticationLDAP& ldap, const std::string& userId, const std::string& password)
    {
        return ldap.authenticateUserWithPassword(userId, reinterpret_cast<const unsigned char*>(password.c_str()),
                                                 static_cast<int>(password.size()), true);
    }
    static int bind(const std::string& userId, const std::string& password)
    {
        authenticationLDAP ldap;
        return bind(ldap, userId, password);
    }
    static int storeCheck(const std::string& userId, const std::string& password)
    {
        return authenticationDB().authenticateUserWithPassword(
            userId, reinterpret_cast<const unsigned char*>(password.c_str()), static_cast<int>(password.size()), true);
    }

    const SlapdServer* server = nullptr;
};

TEST_P(Directory, TheUsersBindDecidesTheCheck)
{
    const struct {
        std::string userId, password;
        int check, facade;
    } cases[] = {
        {"alice", SlapdServer::kAlice.password, 0, 0},
        {"ALICE", SlapdServer::kAlice.password, 0, 0},
        {"alice", SlapdServer::kBob.password, -5003, 1},
        {"bob", SlapdServer::kBob.password, 0, 0},
        {"stranger", SlapdServer::kBob.password, -5003, 1},   // no entry in the directory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userId + "/" + c.password);
        EXPECT_EQ(storeCheck(c.userId, c.password), c.check);
        Credentials s;
        s.add("userid", c.userId.c_str(), static_cast<int32_t>(c.userId.size()));
        s.add("password", c.password.c_str(), static_cast<int32_t>(c.password.size()));
        EXPECT_EQ(AuthenticationImpl().login("", false, false, s, true).code_, c.facade);
    }
    // The directory decides: a lock on the stored row does not apply.
    run("UPDATE Credential SET TimeOfLockout = 5 WHERE fkEndUser = (SELECT pkid FROM EndUser WHERE UserID = ?)", {"bob"});
    EXPECT_EQ(storeCheck("bob", SlapdServer::kBob.password), 0);
    for (const std::string& line : program().trace->take())
        for (const char* secret : {SlapdServer::kAlice.password, SlapdServer::kBob.password, "Mgr-Test-Pass-9"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_P(Directory, AServerDownFallsThroughToTheNext)
{
    HeldPort down;   // bound, never listening: connects are refused
    configure(server->managerPassword,
              {{down.number(), true}, {server->ldapsPort, true}, {server->ldapPort, false}});
    authenticationLDAP ldap;
    EXPECT_EQ(bind(ldap, "alice", SlapdServer::kAlice.password), 0);
    EXPECT_EQ(ldap.mgrUrlCount, 1);
    EXPECT_TRUE(program().trace->contains("Connection # (0): failed"));
    EXPECT_TRUE(program().trace->contains("Connection # (1): sucessful"));
}

TEST_P(Directory, AWrongManagerPasswordEndsTheScanAtTheFirstServer)
{
    configure("Not-The-Manager-1", {{server->ldapsPort, true}, {server->ldapPort, false}});
    program().trace->take();
    EXPECT_EQ(bind("alice", SlapdServer::kAlice.password), -1);
    EXPECT_TRUE(program().trace->contains("LDAP authentication bind failed: INVALID_CREDENTIALS"));
    EXPECT_FALSE(program().trace->contains("Authenticating with SSL not enabled (1)"));
}

TEST_P(Directory, SpecialCharactersAreEscapedAndCannotWidenTheSearch)
{
    program().trace->take();
    EXPECT_EQ(bind(SlapdServer::kTricky.uid, SlapdServer::kTricky.password), 0);
    EXPECT_TRUE(program().trace->contains(
        "Retrieve the specified user entry: (&(objectclass=inetOrgPerson)(uid=a\\28b\\29\\2ac\\5cd))"));
    EXPECT_EQ(bind("*", SlapdServer::kAlice.password), -5003);
    EXPECT_EQ(bind("alice)(uid=*", SlapdServer::kAlice.password), -5003);
    EXPECT_EQ(bind(std::string("alice\0zzz", 9), SlapdServer::kAlice.password), -2000);
    EXPECT_EQ(storeCheck(std::string("alice\0zzz", 9), SlapdServer::kAlice.password), -2000);
    EXPECT_EQ(bind(std::string(1025, 'a'), SlapdServer::kAlice.password), -2000);
}

TEST_P(Directory, PasswordLimitIs128Characters)
{
    EXPECT_EQ(bind("alice", std::string(128, 'p')), -5003);
    EXPECT_EQ(bind("alice", std::string(129, 'p')), -5000);
    EXPECT_EQ(bind("alice", ""), -5000);
}

TEST_P(Directory, UserPrincipalNamesSearchTheirOwnDomain)
{
    exec("UPDATE LDAPSystemConfig SET UserIDAttributeName = 'userPrincipalName'");
    configure(server->managerPassword, {{server->ldapsPort, true}}, "ou=nowhere,dc=plexor,dc=test");
    program().trace->take();
    EXPECT_EQ(bind(SlapdServer::kAlice.upn, SlapdServer::kAlice.password), 0);
    EXPECT_TRUE(program().trace->contains("LDAP Search for User base: 'dc=plexor, dc=test'"));
    endUser("x@a,b.c+d", "unused", 3, 1, "\x01", kPlainPolicy, true);
    EXPECT_EQ(bind("x@a,b.c+d", "whatever"), -5005);   // no such base
    EXPECT_TRUE(program().trace->contains("LDAP Search for User base: 'dc=a\\,b, dc=c\\+d'"));
}

TEST_P(Directory, EachLoginStartsFromAClearedFilter)
{
    EXPECT_EQ(bind("alice", SlapdServer::kAlice.password), 0);
    exec("DELETE FROM Credential WHERE fkEndUser = (SELECT pkid FROM EndUser WHERE UserID = 'bob')");
    exec("DELETE FROM EndUser WHERE UserID = 'bob'");
    EXPECT_EQ(bind("bob", SlapdServer::kBob.password), -1);   // searched with alice's filter before
}

TEST_P(Directory, AFailedRefreshKeepsTheConfigurationWhole)
{
    authenticationLDAPConfig& config = authenticationLDAPConfig::getInstance();
    ASSERT_EQ(config.available_servers, 1);
    exec("UPDATE LDAPAuthentication SET LDAPDN = 'cn=other', UserBase = ''");
    AuthenticationImpl().readLDAPServerDetails();
    EXPECT_EQ(config.mgrDN.value_or(""), server->managerDN);
    EXPECT_EQ(config.userBase.value_or(""), server->peopleDN);
    EXPECT_TRUE(program().trace->contains("UserBase not defined "));
    EXPECT_EQ(bind("alice", SlapdServer::kAlice.password), 0);
    exec("DELETE FROM LDAPAuthentication");   // no row keeps the manager, base and servers
    AuthenticationImpl().readLDAPServerDetails();
    EXPECT_EQ(config.mgrDN.value_or(""), server->managerDN);
    EXPECT_EQ(config.available_servers, 1);
}

TEST_P(Directory, PlainServersRaiseAnAlarmAtLoadAndTimeoutsDefaultToTenSeconds)
{
    configure(server->managerPassword, {{server->ldapsPort, true}, {server->ldapPort, false}});
    program().alarms.take();
    program().trace->take();
    EXPECT_EQ(bind("alice", SlapdServer::kAlice.password), 0);
    EXPECT_EQ(program().alarms.take(),
              (std::vector<std::string>{"authLdapInsecure Server=127.0.0.1:" + std::to_string(server->ldapPort)}));
    EXPECT_TRUE(program().trace->contains("option set to 10 seconds"));
    exec("INSERT INTO ProcessConfig (pkid, fkProcessNode, tkService, ParamName, ParamValue, tkParam) VALUES "
         "('00000000-0000-4000-8000-00000000e001', '00000000-1111-0000-0000-000000000000', 20, "
         "'LDAPConnectionTimeout', '3', 2)");
    EXPECT_EQ(bind("alice", SlapdServer::kAlice.password), 0);
    EXPECT_TRUE(program().trace->contains("option set to 3 seconds"));
}

TEST_P(Directory, ReferralsAreFollowedOnlyToConfiguredLdapsServers)
{
    configure(server->managerPassword, {{server->ldapsPort, true}, {server->ldapPort, false}});
    const authenticationLDAPConfig& config = authenticationLDAPConfig::getInstance();
    const std::string ldaps = "ldaps://127.0.0.1:" + std::to_string(server->ldapsPort);
    EXPECT_TRUE(authenticationLDAP::referralAllowed(config, (ldaps + "/dc=plexor,dc=test").c_str()));
    EXPECT_TRUE(authenticationLDAP::referralAllowed(config, ldaps.c_str()));
    EXPECT_FALSE(authenticationLDAP::referralAllowed(config, ("ldap://127.0.0.1:" + std::to_string(server->ldapPort)).c_str()));
    EXPECT_FALSE(authenticationLDAP::referralAllowed(config, "ldaps://elsewhere.example:636/"));
    EXPECT_FALSE(authenticationLDAP::referralAllowed(config, "ldaps://127.0.0.1:1/"));
    EXPECT_FALSE(authenticationLDAP::referralAllowed(config, "not a url"));
    EXPECT_FALSE(authenticationLDAP::referralAllowed(config, nullptr));
}

PLEXOR_INSTANTIATE_BACKENDS(Directory);

}  // namespace
