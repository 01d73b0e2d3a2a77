// Credential changes: the local rules and their codes, the update
// procedure's own codes, trial runs, atomicity and the must-change clearing.

#include "auth/AuthenticationImpl.h"
#include "tests/auth/UserRows.h"

namespace {

using namespace authtest;

const std::string kOld = "Old-Password-1";

class CredentialChange : public UserRowsTest {
protected:
    int change(const std::string& userId, const std::string& value, const std::string& caller, bool trial = false,
               const char* kind = "password", CredentialProcedures& procedures = defaultCredentialProcedures())
    {
        Credentials s;
        s.add("userid", userId.c_str(), static_cast<int32_t>(userId.size()));
        s.add(kind, value.c_str(), static_cast<int32_t>(value.size()));
        return AuthenticationImpl(procedures).updateCredential(s, caller, trial);
    }
    int login(const std::string& userId, const std::string& password)
    {
        return authenticationDB().authenticateUserWithPassword(
            userId, reinterpret_cast<const unsigned char*>(password.c_str()), static_cast<int>(password.size()), true);
    }
    std::string stored(const std::string& key)
    {
        return one("SELECT Credentials FROM Credential WHERE pkid = ?", key, "Credentials");
    }
    std::string column(const std::string& key, const std::string& name)
    {
        return one("SELECT " + name + " FROM Credential WHERE pkid = ?", key, name);
    }
    void directoryOn()
    {
        exec("INSERT INTO LDAPAuthentication (pkid, LDAPDN, LDAPPassword, UserBase, AuthenticateWithCorpDir) "
             "VALUES ('00000000-0000-4000-8000-00000000c001', '', '', '', TRUE)");
    }
};

TEST_P(CredentialChange, LocalRulesAndProcedureCodes)
{
    struct Case {
        const char* name;
        bool app;
        const char* columns;
        std::string value;
        std::string caller;   // "=" means the user itself
        const char* kind;
        int expected;
    };
    const Case cases[] = {
        {"PIN with a letter", false, "", "12a4", "admin", "pin", 25},
        {"password with a space", false, "", "New Password", "admin", "password", 25},
        {"caller id of 129", false, "", "New-Password-2", std::string(129, 'c'), "password", 1},
        {"caller id of 128", false, "", "New-Password-2", std::string(128, 'c'), "password", 0},
        {"no caller", false, "", "New-Password-2", "", "password", 26},
        {"no caller is told before similarity", true, "", "Old-Password-2", "", "password", 26},
        {"may not change, own change", false, "UserCantChange = TRUE", "New-Password-2", "=", "password", 26},
        {"may not change, another caller", false, "UserCantChange = TRUE", "New-Password-2", "admin", "password", 0},
        {"application user, three positions differ", true, "", "Old-Passwxyz-1", "admin", "password", 0},
        {"application user, one position differs", true, "", "Old-Password-2", "admin", "password", 28},
        {"application user, three characters added", true, "", kOld + "abc", "admin", "password", 0},
        {"shorter than the policy minimum", false, "fkCredentialPolicy = '5a1b6f00-0021-4000-8000-000000000001'",
         "Short-1", "admin", "password", 31},
        {"PIN digits only", false, "", "0042", "admin", "pin", 0},
    };
    exec("UPDATE CredentialPolicy SET MinCharsToChange = 3 WHERE pkid = '" + std::string(kPlainPolicy) + "'");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string userId = "changer-" + std::to_string(n++);
        const int type = std::string(c.kind) == "pin" ? 4 : 3;
        const std::string key = c.app ? appUser(userId, encryptedHex(kOld)) : endUser(userId, kOld, type);
        setColumns(key, c.columns);
        EXPECT_EQ(change(userId, c.value, c.caller == "=" ? userId : c.caller, false, c.kind), c.expected);
    }
    EXPECT_EQ(change("nobody", "New-Password-2", "admin"), 1);
}

TEST_P(CredentialChange, AChangeIsStoredSaltedAndTheOldPasswordStopsWorking)
{
    const std::string key = endUser("eu-change", kOld, 3, 2 | 4,
                                    DVNEncryption::MD5_string(reinterpret_cast<const unsigned char*>(kOld.data()), kOld.size()));
    ASSERT_EQ(login("eu-change", kOld), 0);
    ASSERT_EQ(change("eu-change", "New-Password-2", "admin"), 0);
    EXPECT_EQ(column(key, "ImsInfo"), "5");   // salted, no alternate hashes, the override kept
    EXPECT_EQ(login("eu-change", "New-Password-2"), 0);
    EXPECT_EQ(login("eu-change", kOld), -5003);
    const std::string appKey = appUser("app-change", encryptedHex(kOld));
    ASSERT_EQ(change("app-change", "Fresh-Secret-9", "admin"), 0);
    EXPECT_EQ(AuthenticationImpl().getApplicationCredential("app-change"), "Fresh-Secret-9");
    for (const std::string& line : program().trace->take())
        for (const std::string& secret : {kOld, std::string("New-Password-2"), std::string("Fresh-Secret-9")})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_P(CredentialChange, DirectoryAuthenticationRefusesEndUserPasswordsUnlessOverridden)
{
    directoryOn();
    endUser("eu-corp", kOld);
    const std::string key = endUser("eu-override", kOld, 3, 1 | 4);
    endUser("eu-corp-pin", "1111", 4);
    EXPECT_EQ(change("eu-corp", "New-Password-2", "admin"), 18);
    EXPECT_EQ(change("eu-override", "New-Password-2", "admin"), 0);
    EXPECT_EQ(change("eu-corp-pin", "2222", "admin", false, "pin"), 0);
    EXPECT_EQ(column(key, "ImsInfo"), "5");
}

TEST_P(CredentialChange, HistoryRefusesARecentPassword)
{
    exec("UPDATE CredentialPolicy SET PrevCredCount = 2 WHERE pkid = '" + std::string(kPlainPolicy) + "'");
    endUser("eu-history", kOld);
    ASSERT_EQ(change("eu-history", "First-Change-1", "admin"), 0);
    ASSERT_EQ(change("eu-history", "Second-Change-2", "admin"), 0);
    EXPECT_EQ(change("eu-history", "First-Change-1", "admin"), 32);
    ASSERT_EQ(change("eu-history", "Third-Change-3", "admin"), 0);
    EXPECT_EQ(change("eu-history", "First-Change-1", "admin"), 0);   // now older than the last two
}

TEST_P(CredentialChange, ATrialRunLeavesTheDatabaseUnchanged)
{
    const std::string key = endUser("eu-trial", kOld);
    setColumns(key, "UserMustChange = TRUE");
    const std::string before = stored(key);
    Credentials s;
    s.add("userid", "eu-trial", 8);
    s.add("password", "Trial-Pass-5", 12);
    EXPECT_EQ(AuthenticationImpl().verifyCredential(s, "eu-trial"), 0);
    EXPECT_EQ(stored(key), before);
    EXPECT_NE(column(key, "UserMustChange"), "0");
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM CredentialHistory WHERE fkCredential = ?", key, "n"), "0");
    EXPECT_EQ(login("eu-trial", kOld), 8);
}

TEST_P(CredentialChange, TheUpdateIsAtomic)
{
    const std::string key = endUser("eu-atomic", kOld);
    const std::string before = stored(key);
    exec("DROP TABLE CredentialHistory");   // the second step of the update fails
    EXPECT_EQ(change("eu-atomic", "New-Password-2", "admin"), 1);
    EXPECT_EQ(stored(key), before);
    EXPECT_EQ(login("eu-atomic", kOld), 0);
}

TEST_P(CredentialChange, MustChangeIsClearedOnlyByTheUsersOwnChangeAndItsFailureKeepsTheChange)
{
    const std::string own = endUser("eu-own", kOld), other = endUser("eu-other", kOld), failing = endUser("eu-fail", kOld);
    for (const std::string& k : {own, other, failing})
        setColumns(k, "UserMustChange = TRUE");
    EXPECT_EQ(change("eu-own", "New-Password-2", "eu-own"), 0);
    EXPECT_EQ(login("eu-own", "New-Password-2"), 0);
    EXPECT_EQ(change("eu-other", "New-Password-2", "admin"), 0);
    EXPECT_EQ(login("eu-other", "New-Password-2"), 8);

    struct RefusingClear : DatabaseCredentialProcedures {
        void updateFullCredential(dbl::Connector&, const std::string&, const FullCredentialFlags&,
                                  const std::string&) override
        {
            throw odbc::SQLException("refused for the test");
        }
    } refusing;
    EXPECT_EQ(change("eu-fail", "New-Password-2", "eu-fail", false, "password", refusing), 0);
    EXPECT_EQ(login("eu-fail", "New-Password-2"), 8);   // changed, still marked
    EXPECT_TRUE(program().trace->contains("'mustChange' update failure"));
}

TEST_P(CredentialChange, FullUpdateRefusesFlagsOutsideTheThreeStates)
{
    const std::string key = endUser("eu-full", kOld);
    EXPECT_EQ(AuthenticationImpl().updateFullCredential(key, 3, 2, 2, "", 2, 2, 2), 1);
    EXPECT_EQ(AuthenticationImpl().updateFullCredential(key, 1, 1, 2, kExpiringPolicy, 2, 1, 2), 0);
    EXPECT_NE(column(key, "UserCantChange"), "0");
    EXPECT_NE(column(key, "TimeOfLockout"), "0");
    EXPECT_EQ(column(key, "fkCredentialPolicy"), kExpiringPolicy);
    EXPECT_EQ(login("eu-full", kOld), 2);
}

PLEXOR_INSTANTIATE_BACKENDS(CredentialChange);

}  // namespace
