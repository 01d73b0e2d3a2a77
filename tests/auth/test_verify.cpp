// Password and PIN checks of the credential store and the facade's codes, as
// tables, on SQLite and PostgreSQL.

#include <ctime>

#include "auth/AuthenticationImpl.h"
#include "tests/auth/UserRows.h"

namespace {

using namespace authtest;

const std::string kRight = "Right-Pass-1";
const std::string kLong127(127, 'L');
const std::string kLong128(128, 'L');

// How make() builds the row a case runs against. AppBroken stores a digest where encrypted text
// belongs, and None creates no row at all.
enum class Kind { EndUser, EndUserUnsalted, EndUserLonger, EndUserAltHash, Directory, AppUser, AppBroken, None };

struct Case {
    const char* name;
    Kind kind;
    std::string userId;
    std::string secret;      // the stored credential
    std::string entered;
    const char* columns;     // set on the row before the check
    // 0 accepts. Negative codes are refusals, and positive ones name a state of the account or
    // credential, such as 5 for expired.
    int check;               // the store's code
    // In this table a negative store code becomes 1, and 0 and the positive codes pass through
    // unchanged: -5003 gives 1, 8 stays 8.
    int facade;              // the facade's code_
    // HackCount after the store's check alone, before the facade's login; not looked at when the
    // case has no row.
    int failuresCounted;
};

const std::string kId128(128, 'u');
const std::string kId129(129, 'v');

// The rows also fix which state wins when several hold. For an end user an inactive credential
// comes before expiry (4), for an application user expiry comes first (5), and expiry comes before
// a due change. A hack lock counts a failure even for the right password. The strings used here
// are defined above in the same file, so they are initialised before the table copies them.
const Case kPasswordCases[] = {
    {"right", Kind::EndUser, "eu-right", kRight, kRight, "", 0, 0, 0},
    {"wrong", Kind::EndUser, "eu-wrong", kRight, "Wrong-Pass-1", "", -5003, 1, 1},
    {"case differs", Kind::EndUser, "eu-case", kRight, "right-pass-1", "", -5003, 1, 1},
    {"empty", Kind::EndUser, "eu-empty", kRight, "", "", -5000, 1, 0},
    {"127 characters", Kind::EndUser, "eu-127", kLong127, kLong127, "", 0, 0, 0},
    {"128 characters", Kind::EndUser, "eu-128", kLong128, kLong128, "", -5000, 1, 0},
    {"user id of 128", Kind::EndUser, kId128, kRight, kRight, "", 0, 0, 0},
    {"user id of 129", Kind::None, kId129, kRight, kRight, "", -2000, 1, 0},
    {"user id letter case", Kind::EndUser, "EU-Mixed", kRight, kRight, "", 0, 0, 0},
    {"unsalted", Kind::EndUserUnsalted, "eu-unsalted", kRight, kRight, "", 0, 0, 0},
    {"stored text longer than the digest", Kind::EndUserLonger, "eu-longer", kRight, kRight, "", 0, 0, 0},
    {"alternate hash", Kind::EndUserAltHash, "eu-alt", kRight, kRight, "", 0, 0, 0},
    {"alternate hash wrong", Kind::EndUserAltHash, "eu-alt-wrong", kRight, "Wrong", "", -5003, 1, 1},
    {"administrator lock", Kind::EndUser, "eu-admin", kRight, kRight, "TimeOfLockout = 5", 2, 2, 0},
    {"hack lock counts again", Kind::EndUser, "eu-hack", kRight, kRight, "TimeHackedLockout = 5", 3, 3, 1},
    {"inactive credential", Kind::EndUser, "eu-inactive", kRight, kRight, "IsInactive = TRUE", 4, 4, 0},
    {"inactive and expired end user", Kind::EndUser, "eu-inact-exp", kRight, kRight,
     "IsInactive = TRUE, TimeLastChanged = 1, fkCredentialPolicy = '00000000-0000-4000-8000-00000000a002'", 4, 4, 0},
    {"expired", Kind::EndUser, "eu-expired", kRight, kRight,
     "TimeLastChanged = 1, fkCredentialPolicy = '00000000-0000-4000-8000-00000000a002'", 5, 5, 0},
    {"expired and must change", Kind::EndUser, "eu-exp-must", kRight, kRight,
     "UserMustChange = TRUE, TimeLastChanged = 1, fkCredentialPolicy = '00000000-0000-4000-8000-00000000a002'", 5, 5, 0},
    {"must change", Kind::EndUser, "eu-must", kRight, kRight, "UserMustChange = TRUE", 8, 8, 0},
    {"inactive end user", Kind::EndUser, "eu-status", kRight, kRight, "", 27, 27, 0},
    {"inactive end user wrong", Kind::EndUser, "eu-status-wrong", kRight, "Wrong", "", -5003, 1, 1},
    {"inactive directory user", Kind::Directory, "eu-dir-inactive", kRight, "anything", "", 7, 7, 0},
    {"unknown user", Kind::None, "nobody", kRight, kRight, "", -5003, 1, 0},
    {"application user", Kind::AppUser, "app-right", kRight, kRight, "", 0, 0, 0},
    {"application user wrong", Kind::AppUser, "app-wrong", kRight, "Wrong-Pass-1", "", -5003, 1, 1},
    {"application user case", Kind::AppUser, "app-case", kRight, "RIGHT-PASS-1", "", -5003, 1, 1},
    {"application user inactive and expired", Kind::AppUser, "app-inact-exp", kRight, kRight,
     "IsInactive = TRUE, TimeLastChanged = 1, fkCredentialPolicy = '00000000-0000-4000-8000-00000000a002'", 5, 5, 0},
    {"application user must change", Kind::AppUser, "app-must", kRight, kRight, "UserMustChange = TRUE", 8, 8, 0},
    {"application user hack lock", Kind::AppUser, "app-hack", kRight, kRight, "TimeHackedLockout = 5", 3, 3, 1},
    {"application user admin lock", Kind::AppUser, "app-admin", kRight, kRight, "TimeOfLockout = 5", 2, 2, 0},
    {"application user undecryptable", Kind::AppBroken, "app-broken", kRight, kRight, "", -5003, 1, 0},
    {"seeded demo user has no password", Kind::None, "ctiapp", "", kRight, "", -5003, 1, 0},
};

class Verification : public UserRowsTest {
protected:
    // Returns the pkid of the Credential row, which the tests use to change and read it, or an
    // empty string when the case has none. Type 3 is a password, 4 a PIN.
    std::string make(const Case& c, int type = 3)
    {
        switch (c.kind) {
        case Kind::EndUser: {
            // The row is stored as "eu-mixed" while the case logs in as "EU-Mixed", so it passes
            // only if the lookup ignores letter case.
            const std::string key = endUser(c.userId == "EU-Mixed" ? "eu-mixed" : c.userId, c.secret, type);
            // Chosen by the start of the case's name: "inactive end user" and "inactive end user
            // wrong" match, "inactive and expired end user" does not. Renaming those two rows
            // would leave their users active and change the expected codes.
            if (std::string(c.name).find("inactive end user") == 0)
                run("UPDATE EndUser SET Status = 2 WHERE UserID = ?", {c.userId});
            return key;
        }
        case Kind::EndUserUnsalted: return endUser(c.userId, c.secret, type, 0);
        // With "extra" after the digest the right password must still pass, so the stored text as
        // a whole need not equal the computed digest.
        case Kind::EndUserLonger: return endUser(c.userId, c.secret, type, 0, sha1Hex(c.secret) + "extra");
        case Kind::EndUserAltHash:
            return endUser(c.userId, c.secret, type, 2,
                           DVNEncryption::MD5_string(reinterpret_cast<const unsigned char*>(c.secret.data()), c.secret.size()));
        case Kind::Directory: {
            // The arguments before the last are spelled out only to reach the final flag, which
            // marks the directory user. With the same Status = 2 as an inactive end user, the
            // expected code is 7, not 27.
            const std::string key = endUser(c.userId, c.secret, type, 1, "\x01", kPlainPolicy, true);
            run("UPDATE EndUser SET Status = 2 WHERE UserID = ?", {c.userId});
            return key;
        }
        case Kind::AppUser: return appUser(c.userId, encryptedHex(c.secret));
        // A digest is not encrypted text, so it cannot be decrypted. The login ends with -5003
        // like a wrong password, but no failure is counted.
        case Kind::AppBroken: return appUser(c.userId, sha1Hex(c.secret));
        case Kind::None: return std::string();
        }
        return std::string();
    }

    static Credentials set(const std::string& userId, const char* kind, const std::string& value)
    {
        Credentials s;
        s.add("userid", userId.c_str(), static_cast<int32_t>(userId.size()));
        s.add(kind, value.c_str(), static_cast<int32_t>(value.size()));
        return s;
    }
};

TEST_P(Verification, PasswordOutcomesAndTheFacadeCodes)
{
    // Each case is checked twice, by the store and then through the facade. The rows stay in the
    // database during the loop, which is why each case has a user id of its own.
    for (const Case& c : kPasswordCases) {
        SCOPED_TRACE(c.name);
        const std::string key = make(c);
        setColumns(key, c.columns);
        authenticationDB store;
        const int rc = store.authenticateUserWithPassword(
            c.userId, reinterpret_cast<const unsigned char*>(c.entered.c_str()), static_cast<int>(c.entered.size()), true);
        EXPECT_EQ(rc, c.check);
        if (!key.empty()) {
            EXPECT_EQ(hackCount(key), c.failuresCounted);
        }
        // The store's check may have counted a failure. Clearing it lets the facade start from the
        // same count, and has to come after the count was compared.
        setColumns(key, "HackCount = 0");
        const LoginResult result = AuthenticationImpl().login("", false, false, set(c.userId, "password", c.entered), true);
        EXPECT_EQ(result.code_, c.facade);
        // Only code 0 is a success: a right password that must be changed gives 8 and a false
        // result.
        EXPECT_EQ(result.result_, c.facade == 0);
    }
    // The entered passwords must not show up in the trace. Looking for the 127 characters also
    // finds the 128-character one, which contains them.
    for (const std::string& line : program().trace->take())
        for (const std::string& secret : {kRight, std::string("Wrong-Pass-1"), kLong127})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// A login that passes clears the failure count and the hack lock's time and
// stamps the login, whatever the row held; a row already stamped this
// second is left as it is.
TEST_P(Verification, AnAcceptedLoginLeavesTheRowClearedAndStampedNow)
{
    // The cases share one row and run in order. The last one changes no column and relies on the
    // login of the case before it having just stamped the row, so it cannot be moved to the front.
    const struct {
        const char* name;
        const char* columns;
    } cases[] = {
        {"never logged in", "LastSuccessfulLoginTime = 0, TimeLastAccessed = 0"},
        {"failures counted", "HackCount = 2"},
        {"an old login", "LastSuccessfulLoginTime = 5, TimeLastAccessed = 5"},
        {"a login stamped in the future", "LastSuccessfulLoginTime = 2147483000, TimeLastAccessed = 2147483000"},
        {"already stamped", ""},
    };
    const std::string key = make({"stamp", Kind::EndUser, "eu-stamp", kRight, kRight, "", 0, 0, 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setColumns(key, c.columns);
        // The clock is read on both sides of the call, so the stamp may fall in either second if
        // the time moves on meanwhile. The upper bound is what catches a stamp left in the future,
        // such as 2147483000.
        const long long before = static_cast<long long>(std::time(nullptr));
        authenticationDB store;
        EXPECT_EQ(store.authenticateUserWithPassword("eu-stamp", reinterpret_cast<const unsigned char*>(kRight.c_str()),
                                                     static_cast<int>(kRight.size()), false),
                  0);
        const long long after = static_cast<long long>(std::time(nullptr));
        EXPECT_EQ(hackCount(key), 0);
        for (const char* column : {"LastSuccessfulLoginTime", "TimeLastAccessed", "TimeHackedLockout"}) {
            // The column's name is joined into the text because a placeholder can stand for a
            // value only, not for a name.
            const long long value =
                std::stoll(one(std::string("SELECT ") + column + " FROM Credential WHERE pkid = ?", key, column));
            if (std::string(column) == "TimeHackedLockout") {
                EXPECT_EQ(value, 0) << column;
            } else {
                EXPECT_GE(value, before) << column;
                EXPECT_LE(value, after) << column;
            }
        }
    }
}

TEST_P(Verification, PinOutcomes)
{
    struct PinCase {
        const char* name;
        bool endUser;
        std::string entered;
        const char* columns;
        bool counting;
        int check;
        int counted;
    };
    const std::string pin = "482915";
    // An empty PIN and one of 128 digits are refused with -5001 and not counted, while 127 digits
    // are compared and counted as wrong. Without counting, a hack lock is reported as a plain
    // -5003 instead of 3. An application user's PIN is refused even when it is right.
    const PinCase cases[] = {
        {"right", true, pin, "", true, 0, 0},
        {"wrong", true, "111111", "", true, -5003, 1},
        {"empty", true, "", "", true, -5001, 0},
        {"127 digits", true, std::string(127, '7'), "", true, -5003, 1},
        {"128 digits", true, std::string(128, '7'), "", true, -5001, 0},
        {"hack lock counting", true, pin, "TimeHackedLockout = 5", true, 3, 1},
        {"hack lock not counting", true, pin, "TimeHackedLockout = 5", false, -5003, 0},
        {"wrong not counting", true, "111111", "", false, -5003, 0},
        {"expired", true, pin, "TimeLastChanged = 1, fkCredentialPolicy = '00000000-0000-4000-8000-00000000a002'", true,
         5, 0},
        {"application user", false, pin, "", true, -5003, 0},
    };
    int n = 0;
    for (const PinCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string userId = "pin-user-" + std::to_string(n++);
        std::string key;
        if (c.endUser) {
            key = endUser(userId, pin, 4);
        } else {
            // The user and its credential are inserted separately so that the credential can have
            // type 4, a PIN.
            const std::string user = newPkid();
            run("INSERT INTO ApplicationUser (pkid, Name) VALUES (?, ?)", {user, userId});
            key = credential("fkApplicationUser", user, 4, encryptedHex(pin), 0, kPlainPolicy);
        }
        setColumns(key, c.columns);
        authenticationDB store;
        EXPECT_EQ(store.authenticateUserWithPIN(userId, reinterpret_cast<const unsigned char*>(c.entered.c_str()),
                                                static_cast<int>(c.entered.size()), true, c.counting),
                  c.check);
        EXPECT_EQ(hackCount(key), c.counted);
    }
    // The facade takes the PIN when no password is given, counting failures.
    const std::string key = endUser("pin-facade", pin, 4);
    // Neither set has a password entry, so the facade falls back to the PIN. The accepted login
    // counts nothing and the wrong PIN once, which leaves 1.
    EXPECT_EQ(AuthenticationImpl().login("", false, false, set("pin-facade", "pin", pin), true).code_, 0);
    EXPECT_EQ(AuthenticationImpl().login("", false, false, set("pin-facade", "pin", "999"), true).code_, 1);
    EXPECT_EQ(hackCount(key), 1);
}

TEST_P(Verification, FailuresLockTheCredentialAtThePolicyLimitAndASuccessClearsTheCount)
{
    const std::string key = endUser("locker", kRight, 3, 1, "\x01", kLockingPolicy);
    authenticationDB store;
    // Each call uses a new store object, so the count and the lock can only carry over through the
    // database.
    const auto check = [&](const std::string& pw) {
        return authenticationDB().authenticateUserWithPassword("locker", reinterpret_cast<const unsigned char*>(pw.c_str()),
                                                               static_cast<int>(pw.size()), true);
    };
    // The policy allows three failures. The count goes to 1, back to 0 with the accepted login,
    // then 1, 2, 3, where the lock time is set. From then on even the right password gives 3.
    EXPECT_EQ(check("bad-1"), -5003);
    EXPECT_EQ(check(kRight), 0);
    EXPECT_EQ(hackCount(key), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(check("bad"), -5003);
    EXPECT_NE(one("SELECT TimeHackedLockout FROM Credential WHERE pkid = ?", key, "TimeHackedLockout"), "0");
    EXPECT_EQ(check(kRight), 3);
    EXPECT_EQ(AuthenticationImpl().updateFullCredential(key, 2, 2, 2, "", 2, 2, 0), 0);   // the administrator clears it
    EXPECT_EQ(check(kRight), 0);
    const auto alarms = program().alarms.take();
    // Searched for rather than compared with the whole list, since the logins before it can raise
    // alarms too.
    EXPECT_NE(std::find(alarms.begin(), alarms.end(), "credFullUpdateSuccess Message="), alarms.end());
}

TEST_P(Verification, FacadeChoosesTheEncryptedPasswordFirstAndRaisesItsAlarms)
{
    appUser("app-enc", encryptedHex(kRight));
    DVNEncryption crypt;
    std::vector<unsigned char> sealed;
    ASSERT_TRUE(crypt.EncryptText(reinterpret_cast<const unsigned char*>(kRight.data()), kRight.size(), sealed));
    const std::string id = "app-enc", wrong = "ignored-plain";
    Credentials s;
    s.add("userid", id.c_str(), 7);
    // The plain password is wrong and was added before the encrypted one, so code 0 proves that
    // the encrypted entry is chosen whatever the order.
    s.add("password", wrong.c_str(), static_cast<int32_t>(wrong.size()));
    s.add("encryptedpassword", reinterpret_cast<const char*>(sealed.data()), static_cast<int32_t>(sealed.size()));
    // Drops alarms left from earlier, because the list is compared as a whole below.
    program().alarms.take();
    EXPECT_EQ(AuthenticationImpl().login("", false, false, s, true).code_, 0);
    // A sealed text cut short never decrypts (a flipped byte would give valid
    // padding about once in 256 runs).
    sealed.pop_back();
    // Slot 2 is the third entry added. Its length must be set again along with the pointer, or the
    // login would still be given the full size.
    s.slots[2].value = reinterpret_cast<const char*>(sealed.data());
    s.credentialsLen[2] = static_cast<int32_t>(sealed.size());
    EXPECT_EQ(AuthenticationImpl().login("", false, false, s, true).code_, 1);
    // One alarm for two logins: the accepted one raises it, the refused one adds nothing.
    EXPECT_EQ(program().alarms.take(), (std::vector<std::string>{"authSuccess UserID=app-enc"}));

    // A set without any secret and a set without a user id both throw instead of returning a code,
    // but with different types: 1 is the general major code, 501 the authentication one.
    Credentials none;
    none.add("userid", id.c_str(), 7);
    try {
        AuthenticationImpl().login("", false, false, none, true);
        ADD_FAILURE() << "no exception";
    } catch (const IMSexception& e) {
        EXPECT_EQ(e.majorExceptionCode_, 1);
    }
    Credentials noUser;
    noUser.add("password", wrong.c_str(), 5);
    try {
        AuthenticationImpl().login("", false, false, noUser, true);
        ADD_FAILURE() << "no exception";
    } catch (const IMSexception& e) {
        EXPECT_EQ(e.majorExceptionCode_, 501);
    }
    EXPECT_FALSE(AuthenticationImpl().logout("", false).result_);
}

TEST_P(Verification, StoreReadsAndUserValidation)
{
    const std::string key = endUser("reader", kRight);
    setColumns(key, "UserMustChange = TRUE");
    CredentialResult read;
    EXPECT_EQ(AuthenticationImpl().readCredential("READER", "password", read), 0);
    EXPECT_EQ(read.credentialOID, key);
    EXPECT_TRUE(read.userMustChange);
    EXPECT_FALSE(read.isCredentialNull);
    EXPECT_EQ(AuthenticationImpl().readCredential("reader", "PIN", read), 0);   // upper case reads the password
    // At this point the user has only a password row, so asking for the PIN gives 1.
    EXPECT_EQ(AuthenticationImpl().readCredential("reader", "pin", read), 1);
    EXPECT_EQ(AuthenticationImpl().validateUser("reader").code_, 1);   // no PIN row
    // The user's pkid is needed because the PIN's digest is taken over the PIN followed by that
    // pkid.
    const std::string user = one("SELECT pkid FROM EndUser WHERE UserID = ?", "reader", "pkid");
    setColumns(credential("fkEndUser", user, 4, sha1Hex("1234" + user), 1, kPlainPolicy), "UserMustChange = TRUE");
    // Code 8 comes from the new PIN row's due change. The password row had the same flag when the
    // call above gave 1, so validateUser goes by the PIN.
    EXPECT_EQ(AuthenticationImpl().validateUser("reader").code_, 8);
    EXPECT_EQ(AuthenticationImpl().validateUser(std::string(129, 'r')).code_, 1);

    CredentialPolicyResult policy;
    EXPECT_EQ(AuthenticationImpl().readCredentialPolicy(kLockingPolicy, policy), 0);
    EXPECT_EQ(policy.maxHacks, 3);
    // This id, written with an upper-case A, is answered with 1, whereas the user id above was
    // found in either case.
    EXPECT_EQ(AuthenticationImpl().readCredentialPolicy("00000000-0000-4000-8000-00000000A003", policy), 1);

    appUser("app-read", encryptedHex(kRight));
    EXPECT_EQ(AuthenticationImpl().getApplicationCredential("app-read"), kRight);
    EXPECT_EQ(AuthenticationImpl().getApplicationCredential("reader"), "");   // a hash does not decrypt
    // An id over 128 characters and an unknown user both give an empty string, not an exception.
    EXPECT_EQ(AuthenticationImpl().getEncryptedPassword(std::string(129, 'x')), "");
    EXPECT_EQ(AuthenticationImpl().getEncryptedPassword("nobody"), "");
    EXPECT_TRUE(authenticationDB().isLdapUser("nobody") == false);
}

// TEST_P only defines the tests; this line makes them run, once for each database.
PLEXOR_INSTANTIATE_BACKENDS(Verification);

}  // namespace
