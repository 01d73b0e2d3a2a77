// The directory process answering a session's login checks on SQLite and
// PostgreSQL: the plain and the protected form, each failure of the
// protected form answered alike, the library's codes, requests it does not
// answer, an LDAP user, the secrets gone once the check is done, and the
// database stopped under it.

#include "auth/DVNEncryption.h"
#include "db/MmmanService.h"
#include "platform/dbl/DblUtil.h"
#include "signals/SignalsChangeNotifyPools.h"
#include "tests/auth/DirectoryFixture.h"
#include "tests/auth/UserRows.h"
#include "support/certs/TestCerts.h"
#include "support/ldap/SlapdServer.h"
#include "support/pg/PgServer.h"

namespace {

using namespace authtest;

// Also the text searched for in the log, so no expected trace line may contain it.
const std::string kPassword = "Right-Pass-1";
const std::string kNonce = "5d2c7a1e-0b44-4f3e-9c61-7a2f0e8d1b93";   // 36 characters
// Tests cut this to 15 and 14 bytes to probe the shortest key part that is still accepted.
const std::string kKey16 = "K3y-Of-16-Bytes!";
constexpr uint32_t kInvalid = 0x8CCC0060;
constexpr const char* kAuthFailed = "Directory login failed - authentication failed.";

// The pass phrase callback handed to MmmanService. On entry *length is the room in the buffer, on
// return the length of the phrase without its terminator.
int passPhrase(char* buffer, int* length)
{
    const std::string& phrase = testcerts::get().phrase;
    // Equal is refused too, because the terminator needs a byte of its own: a phrase of 8
    // characters needs a buffer of at least 9.
    if (*length <= static_cast<int>(phrase.size())) return -1;
    std::memcpy(buffer, phrase.c_str(), phrase.size() + 1);
    *length = static_cast<int>(phrase.size());
    return 0;
}

// Widens char by char without decoding, which is right for the ASCII user names used here and
// wrong for UTF-8 text.
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Fills what the login forms have in common. The callers add the password or ticket, and replace
// the authentication type where the user-name one does not fit.
CtiLoginCheckReq loginOf(const std::string& user, uint32_t sequence)
{
    CtiLoginCheckReq req;
    req.mLogin = wide(user).c_str();
    req.mSequenceNumber = sequence;
    req.mAuthType = AuthType_UserName;
    return req;
}

// The plain form: the password under the node's credential key.
CtiLoginCheckReq plainLogin(const std::string& user, const std::string& password, uint32_t sequence)
{
    CtiLoginCheckReq req = loginOf(user, sequence);
    std::vector<unsigned char> sealed;
    DVNEncryption crypt;
    // EXPECT and not ASSERT, since the ASSERT macros return without a value and cannot be used in
    // a function that returns the request.
    EXPECT_TRUE(crypt.EncryptText(reinterpret_cast<const unsigned char*>(password.data()), password.size(), sealed));
    req.mPassword.set(sealed.data(), static_cast<unsigned>(sealed.size()));
    return req;
}

// Fixture that runs a directory process for each test. A test adds its user rows, builds a request
// with plainLogin() or protectedLogin(), and passes it to check(), which sends it through the rig
// and takes the answer from the rig's probe. The rig also holds the log in which tests look for
// the step a check reached, because the answers to most failures look the same.
class DirectoryLogins : public UserRowsTest {
protected:
    void SetUp() override
    {
        UserRowsTest::SetUp();
        const testcerts::Certs& certs = testcerts::get();
        ASSERT_TRUE(certs.ok);
        // The key file has to be in place for the protected form: with the file gone, a check ends
        // in "Decrypting Key Failed".
        writeFile("/usr/local/zq/.security/Dorvane/keys/Dorvane_priv.pem", testcerts::readFile(certs.serverKey));
        // Installed before the rig starts, so the process finds the pass phrase source from its
        // first request on.
        MmmanService::setPassPhraseStore(&passPhrase);
        rig = std::make_unique<DirectoryRig>();
        ASSERT_TRUE(rig->started);
    }
    void TearDown() override
    {
        // The rig goes first, as it may still use the pass phrase callback and the database that
        // the next two lines take away.
        rig.reset();
        MmmanService::setPassPhraseStore(nullptr);
        UserRowsTest::TearDown();
    }

    // The clear nonce in the request stays kNonce, while the key part, the nonce inside the blob
    // and the key that encrypts the password can each be changed alone. A test thus breaks one
    // thing at a time: another blobNonce gives a nonce mismatch, another aesKey a password that
    // does not decrypt to the right text.
    CtiLoginCheckReq protectedLogin(const std::string& user, const std::string& keyPart, const std::string& blobNonce,
                                    const std::string& password, uint32_t sequence, const std::string& aesKey = kKey16)
    {
        CtiLoginCheckReq req = loginOf(user, sequence);
        req.mNonce = kNonce.c_str();
        const ProtectedLogin p = protect(testcerts::get().serverDer, keyPart, blobNonce, password, aesKey);
        req.mAsymmetricEncryptedKeyData.set(p.keyData.data(), static_cast<unsigned>(p.keyData.size()));
        req.mPassword.set(p.password.data(), static_cast<unsigned>(p.password.size()));
        return req;
    }

    // Sends the request and waits for its answer.
    std::unique_ptr<CtiLoginCheckRes> check(const CtiLoginCheckReq& req)
    {
        // Counted before sending, so an answer that arrives at once is not mistaken for an old
        // one. With 3 signals already received, the wait is for a total of 4 and the answer is
        // read at index 3.
        const size_t before = rig->probe->count();
        rig->send(req);
        // A missed answer is recorded here but does not stop the test; the callers therefore
        // assert the returned pointer before they use it.
        EXPECT_TRUE(rig->answers(before + 1));
        return rig->probe->at<CtiLoginCheckRes>(before);
    }

    std::unique_ptr<DirectoryRig> rig;
};

// Sends the table's requests one after another to the same directory process. Wrong password,
// unknown user and each broken protected form must give the same code and text, so that only the
// trace tells them apart.
TEST_P(DirectoryLogins, EachFormAndFailureGetsItsAnswer)
{
    endUser("alice", kPassword);
    const std::string key15 = kKey16.substr(0, 15);
    // 128 is the greatest password length the protected form passes on; 129 is the first one
    // stopped by the size check.
    const std::string pass128(128, 'L'), pass129(129, 'L');
    endUser("long", pass128);
    // The key part rows mark the lower limit. 15 bytes work when the password was encrypted under
    // those bytes plus one zero byte, which makes 16; 14 bytes are refused. With an empty key part
    // the blob is just the 36-character nonce, so a key of length 0 remains. The 128-byte row gets
    // through decryption, and its refusal comes from the password check after it.
    const struct {
        const char* name;
        CtiLoginCheckReq req;
        uint32_t result;
        const char* description;
        const char* trace;   // a line the check leaves, or null
    } cases[] = {
        {"plain form", plainLogin("alice", kPassword, 1), 0, "", nullptr},
        {"plain form, wrong password", plainLogin("alice", "Wrong-Pass", 2), kInvalid, kAuthFailed, nullptr},
        {"unknown user", plainLogin("nobody", kPassword, 3), kInvalid, kAuthFailed, nullptr},
        {"protected form", protectedLogin("alice", kKey16, kNonce, kPassword, 4), 0, "", "Nonce validation success"},
        {"protected, a longer key part", protectedLogin("alice", kKey16 + "xyz", kNonce, kPassword, 5), 0, "", nullptr},
        {"protected, a 15-byte key part", protectedLogin("alice", key15, kNonce, kPassword, 6, key15 + '\0'), 0, "", nullptr},
        {"protected, a 14-byte key part", protectedLogin("alice", key15.substr(0, 14), kNonce, kPassword, 7),
         kInvalid, kAuthFailed, "Session key too short - [14]"},
        {"protected, another nonce", protectedLogin("alice", kKey16, "00000000-0000-0000-0000-000000000000", kPassword, 8),
         kInvalid, kAuthFailed, "Nonce Validation Failed"},
        {"protected, the blob is the nonce", protectedLogin("alice", "", kNonce, kPassword, 9), kInvalid, kAuthFailed,
         "Session key too short - [0]"},
        {"protected, the password under another key", protectedLogin("alice", kKey16, kNonce, kPassword, 10, "another-key-16by"),
         kInvalid, kAuthFailed, nullptr},
        {"protected, wrong password", protectedLogin("alice", kKey16, kNonce, "Wrong-Pass", 11), kInvalid, kAuthFailed, nullptr},
        {"protected, 128 bytes go to the store", protectedLogin("long", kKey16, kNonce, pass128, 12), kInvalid, kAuthFailed,
         "Decrypted Password Status success - [128]"},
        {"protected, 129 bytes", protectedLogin("long", kKey16, kNonce, pass129, 13), kInvalid, kAuthFailed,
         "Password Size is greater than supported - 128"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = check(c.req);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->mResult, c.result);
        // The sequence number is what ties an answer to its request, so it has to come back
        // unchanged on failures as well.
        EXPECT_EQ(res->mSequenceNumber, c.req.mSequenceNumber);
        EXPECT_STREQ(res->mErrorDescription.c_str(), c.description);
        // This and the empty user id hold for each row, the successful logins included.
        EXPECT_EQ(res->mNoOfDaysPwdToExpire, 0xFFFFFFFFu);
        EXPECT_TRUE(res->mLoginUserID.isEmpty());
        if (c.trace) {
            // The log is not cleared between rows, so the count of one is taken right after the
            // row itself. The first protected login expects "Nonce validation success" here; the
            // next one could add a second such line, so its row has no trace to look for.
            EXPECT_EQ(rig->rt.log.count(c.trace), 1) << c.trace;
        }
    }
    // Looks through the lines of the whole table at the end. The search for the 128-character
    // password covers the 129-character one too, since that contains it.
    for (const std::string& line : rig->rt.log.lines())
        for (const std::string& secret : {kPassword, kKey16, pass128, testcerts::get().phrase})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// An OAuth token under a session key protected as the user-name login's
// key is: every failure of the protected form has that login's one answer,
// an empty token its own, and the library is asked only with a token.
TEST_P(DirectoryLogins, OAuthTokensAreCheckedStepByStepBeforeTheLibrary)
{
    // Builds the token request out of a protected login: the token is encrypted as if it were the
    // password, then moved to the single-sign-on field. This gives it the same session key and
    // nonce handling as the password form.
    auto oauth = [&](const std::string& blobNonce, const std::string& token, uint32_t sequence, bool withKey = true) {
        CtiLoginCheckReq req = protectedLogin("alice", kKey16, blobNonce, token, sequence);
        req.mAuthType = AuthType_encryptedSSOoAuthToken;
        // Has to come before the reset on the next line, which empties the field the token is
        // taken from.
        req.mEncryptedSingleSignOnData.set(req.mPassword.get(), req.mPassword.length());
        req.mPassword.reset();
        if (!withKey) req.mAsymmetricEncryptedKeyData.reset();
        return req;
    };
    // Takes the request by value, so the nonce is cleared in a copy that is then returned for the
    // table.
    auto noNonce = [](CtiLoginCheckReq req) {
        req.mNonce = "";
        return req;
    };
    // The rows follow the steps in which a check can stop: key data, nonce, then token. The last
    // row has an empty nonce on both sides, in the request and in the blob, which must not count
    // as a match.
    const struct {
        const char* name;
        CtiLoginCheckReq req;
        uint32_t result;
        const char* description;
        const char* trace;
    } cases[] = {
        // Every failure of the protected form has the password path's one
        // answer; only the trace names the step.
        {"no key data", oauth(kNonce, "a-token", 1, false), kInvalid, kAuthFailed, "Decrypting Key Failed"},
        {"another nonce", oauth("00000000-0000-0000-0000-000000000000", "a-token", 2), kInvalid, kAuthFailed,
         "Nonce Validation Failed"},
        {"an empty token", oauth(kNonce, "", 3), 0x8CCC00B4, "", "Token is empty"},
        {"no nonce, the whole blob a key", noNonce(oauth("", "a-token", 4)), kInvalid, kAuthFailed, "Nonce is Empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = check(c.req);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->mResult, c.result);
        EXPECT_STREQ(res->mErrorDescription.c_str(), c.description);
        EXPECT_TRUE(res->mLoginUserID.isEmpty());
        // At least one line is asked for, not exactly one.
        if (c.trace) { EXPECT_GE(rig->rt.log.count(c.trace), 1) << c.trace; }
    }
    // Only the empty token decrypts; no failed form gets as far as a token.
    EXPECT_EQ(rig->rt.log.count("Decrypted Token Status success"),
              rig->rt.log.count("Decrypted Token Status success - [0]"));
    // Includes the rows that fail, whose trace must name the step without quoting the token.
    for (const std::string& line : rig->rt.log.lines()) EXPECT_EQ(line.find("a-token"), std::string::npos) << line;
}

// A ticket goes to the library as the client sent it; with no single-sign-on
// client to ask, the answer is the library's refusal, never an acceptance.
TEST_P(DirectoryLogins, ATicketIsAnsweredByTheLibrary)
{
    CtiLoginCheckReq req = loginOf("alice", 1);
    // Replaces the user-name type set by loginOf(); the password stays unset, as the ticket is the
    // credential.
    req.mAuthType = AuthType_SingleSignOn;
    req.mSingleSignOnTicket = "ST-1-ticket";
    auto res = check(req);
    ASSERT_TRUE(res);
    // Any refusal will do, since the code is the library's own; the trace line below shows that
    // the library was asked.
    EXPECT_NE(res->mResult, 0u);
    EXPECT_GE(rig->rt.log.count("SERVICE_TICKET Return"), 1);
    for (const std::string& line : rig->rt.log.lines()) EXPECT_EQ(line.find("ST-1-ticket"), std::string::npos) << line;
}

// Sends three damaged requests through the same check and expects the answer of a wrong password
// for each. The trace counts at the end tell at which step they stopped.
TEST_P(DirectoryLogins, ABrokenKeyBlobAndAMissingNonceFailLikeEveryOtherProtectedFailure)
{
    endUser("alice", kPassword);
    CtiLoginCheckReq shortBlob = protectedLogin("alice", kKey16, kNonce, kPassword, 1);
    // Drops the last byte, so the blob no longer has the length the encryption gave it.
    shortBlob.mAsymmetricEncryptedKeyData.set(shortBlob.mAsymmetricEncryptedKeyData.get(),
                                              shortBlob.mAsymmetricEncryptedKeyData.length() - 1);
    CtiLoginCheckReq noNonce = protectedLogin("alice", kKey16, kNonce, kPassword, 2);
    noNonce.mNonce = "";
    removeFile("/usr/local/zq/.security/Dorvane/keys/Dorvane_priv.pem");
    // Can be built with the key file gone, since the encrypting side works from the certificate
    // data in testcerts and not from that file.
    CtiLoginCheckReq noKeyFile = protectedLogin("alice", kKey16, kNonce, kPassword, 3);
    for (const CtiLoginCheckReq* req : {&shortBlob, &noNonce, &noKeyFile}) {
        // The missing nonce is noticed only after the key has been decrypted, so the private key
        // must be back for this request to get that far.
        if (req == &noNonce)
            writeFile("/usr/local/zq/.security/Dorvane/keys/Dorvane_priv.pem", testcerts::readFile(testcerts::get().serverKey));
        // Taken away again while the directory runs: the file is needed at the time of the check,
        // not just at the start.
        if (req == &noKeyFile) removeFile("/usr/local/zq/.security/Dorvane/keys/Dorvane_priv.pem");
        auto res = check(*req);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->mResult, kInvalid);
        EXPECT_STREQ(res->mErrorDescription.c_str(), kAuthFailed);
    }
    // The request without a nonce adds nothing to this count; its key decrypts and it stops one
    // step later.
    EXPECT_EQ(rig->rt.log.count("Decrypting Key Failed"), 2);
    EXPECT_EQ(rig->rt.log.count("Nonce is Empty"), 1);
}

// Each user logs in with the right password, so the refusal can only come from the columns set for
// that user. The two kinds of lockout share the code 0x8CCC011F and differ in the text alone, and
// a forced change has the code of a wrong password with a text of its own.
TEST_P(DirectoryLogins, TheLibrarysCodesBecomeResultsAndTexts)
{
    const struct {
        const char* user;
        const char* columns;
        uint32_t result;
        const char* description;
    } cases[] = {
        {"locked", "TimeOfLockout = 5", 0x8CCC011F, "Directory login failed - locked by administrator."},
        {"hacked", "TimeHackedLockout = 5", 0x8CCC011F, "Directory login failed - locked due to too many attempts."},
        {"expired", "TimeLastChanged = 1, fkCredentialPolicy = '00000000-0000-4000-8000-00000000a002'", 0x8CCC011D,
         "Directory login failed - password expired; user must change password."},
        {"must-change", "UserMustChange = TRUE", kInvalid,
         "Directory login failed - user must change password at next login."},
    };
    uint32_t sequence = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // endUser() returns the key of the new row, which setColumns() uses to put the tested
        // state on this user only.
        setColumns(endUser(c.user, kPassword), c.columns);
        auto res = check(plainLogin(c.user, kPassword, ++sequence));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->mResult, c.result);
        EXPECT_STREQ(res->mErrorDescription.c_str(), c.description);
    }
}

// Sends four signals that must get no answer and then a login that must. The last answer shows
// that the directory still works, and the probe's list of names shows that nothing came back for
// the others.
TEST_P(DirectoryLogins, UnansweredRequestsLeaveATraceAndTheNextIsAnswered)
{
    endUser("alice", kPassword);
    CtiLoginCheckReq unknownType = plainLogin("alice", kPassword, 1);
    // The credentials are right, so the value 4 outside the handled types is the only reason for
    // the silence.
    unknownType.mAuthType = static_cast<CtiAuthenticationType>(4);
    rig->send(unknownType);
    // From a process that is gone by now.
    SdlProcessId gone = rig->probePid;
    // The other parts of the real probe's id are kept. The shifted instance number makes it the
    // address of a process that does not exist.
    gone.mSdlProcessInstance += 1000;
    CtiLoginCheckReq orphan = plainLogin("alice", kPassword, 2);
    // Routed directly, because the sender has to be the invented id, while rig->send() goes out
    // from the rig itself.
    sdlRuntime().router()->route(gone, rig->directory, SdlSignalTagBase(), kNormalPriority, orphan);
    SdlProcessNE notice;
    rig->send(notice);
    CtiOCSPRevocationCheckReq noCertificate;
    rig->send(noCertificate);
    auto res = check(plainLogin("alice", kPassword, 3));
    ASSERT_TRUE(res);
    // The number 3 proves that this is the answer to the last login and not a late one to request
    // 1 or 2.
    EXPECT_EQ(res->mSequenceNumber, 3u);
    EXPECT_EQ(rig->probe->names(), std::vector<std::string>{"CtiLoginCheckRes"});
    EXPECT_EQ(rig->rt.log.count("Incorrect authentication type"), 1);
    // The trace names the sender by process number and instance, so the expected line is put
    // together from the changed id.
    const std::string orphanLine = "ready_Check_login(): sender (1,200," + std::to_string(gone.mSdlProcessNumber) + "," +
                                   std::to_string(gone.mSdlProcessInstance) + ") does not exist";
    EXPECT_EQ(rig->rt.log.count(orphanLine), 1);
    EXPECT_EQ(rig->rt.log.count("OCSP Revocation Check"), 0);
    // The unanswered signals must be taken by a transition that ignores them, not dropped as
    // unexpected ones.
    EXPECT_EQ(rig->rt.log.count("FSM_NO_TRANSITION"), 0);
}

// Calls DirectoryChecks without the process, because the wipe happens in the request object that
// is passed in, and through the rig the test could not look at that object afterwards.
TEST_P(DirectoryLogins, TheSecretsAreWipedWhenTheCheckIsDone)
{
    endUser("alice", kPassword);
    DirectoryChecks checks;
    // The loop variable is a copy, since the elements of an initializer list are const and
    // checkLogin() changes its request.
    for (CtiLoginCheckReq req : {plainLogin("alice", kPassword, 1), protectedLogin("alice", kKey16, kNonce, kPassword, 2)}) {
        // Neither login form uses this field. It is filled so that its length of 0 after the check
        // can only come from the wipe.
        req.mEncryptedSingleSignOnData.set(reinterpret_cast<const unsigned char*>("token"), 5);
        CtiLoginCheckRes res;
        ASSERT_TRUE(checks.checkLogin(req, res));
        EXPECT_EQ(res.mResult, 0u);
        EXPECT_EQ(req.mPassword.length(), 0u);
        EXPECT_EQ(req.mAsymmetricEncryptedKeyData.length(), 0u);
        EXPECT_EQ(req.mEncryptedSingleSignOnData.length(), 0u);
        const CCtiApiPasswordString empty;
        // A length of 0 would also be seen if the bytes were still there. Comparing all 1024 bytes
        // with a fresh string shows that the buffer itself was cleared.
        EXPECT_EQ(std::memcmp(req.mPassword.get(), empty.get(), 1024), 0);
        EXPECT_EQ(std::memcmp(req.mAsymmetricEncryptedKeyData.get(), empty.get(), 1024), 0);
    }
}

TEST_P(DirectoryLogins, ADirectoryUserLogsInByItsBind)
{
    // A pointer, because slapd() returns a reference and may throw: the result has to outlive the
    // try block that turns the exception into a test failure.
    const plexor::test::SlapdServer* server = nullptr;
    try {
        server = &plexor::test::slapd();
    } catch (const std::exception& e) {
        FAIL() << "no slapd: " << e.what();
    }
    // The host row below switches SSL on, so the CA of the test server has to be among the trusted
    // certificates before the directory connects.
    writeFile("/usr/local/zq/.security/Dorvane/trust-certs/ca.pem", testcerts::readFile(server->caPem), 0644);
    exec("UPDATE LDAPSystemConfig SET UserIDAttributeName = 'uid', tkLDAPServer = 2");
    run("INSERT INTO LDAPAuthentication (pkid, LDAPDN, LDAPPassword, UserBase, AuthenticateWithCorpDir) "
        "VALUES ('00000000-0000-4000-8000-00000000d001', ?, ?, ?, TRUE)",
        {server->managerDN, encryptedHex(server->managerPassword), server->peopleDN});
    dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    auto host = c.prepareStatement("INSERT INTO LDAPAuthenticationHost (pkid, HostName, PortNumber, SSLEnabled, Priority) "
                                   "VALUES (?, '127.0.0.1', ?, TRUE, 0)");
    host->setString(1, newPkid());
    host->setInt(2, static_cast<int>(server->ldapsPort));
    host->executeUpdate();
    // The local password differs from the one on the LDAP server, so a login that succeeds below
    // can only have been decided by the bind.
    endUser("alice", "unused-local", 3, 1, "\x01", kPlainPolicy, true);
    // The directory re-reads its servers on the notice.
    rig->send(CtiDbLDAPConfigNotify());
    auto good = check(protectedLogin("alice", kKey16, kNonce, plexor::test::SlapdServer::kAlice.password, 1));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->mResult, 0u);
    // Bob's password is a real one on the same server, but the bind is made as alice and has to
    // fail.
    auto wrong = check(plainLogin("alice", plexor::test::SlapdServer::kBob.password, 2));
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->mResult, kInvalid);
    // One notice means one re-read; the two logins must not cause another.
    EXPECT_EQ(rig->rt.log.count("LDAP Configuration Chages - re-reading LDAP Server Details"), 1);
}

PLEXOR_INSTANTIATE_BACKENDS(DirectoryLogins);

// The configuration database stopped under the directory: no login gets a
// verdict on its credential, each is answered as the directory unavailable,
// nothing is counted against the user, and once the database is back the
// same logins get their verdicts again.
class DirectoryWithoutItsDatabase : public DirectoryLogins {};

// Sends the same six requests twice, first with the database paused and then with it running. In
// the first pass right, wrong and unknown credentials all get the one unavailable code, in the
// second pass each gets its own verdict.
TEST_P(DirectoryWithoutItsDatabase, EveryLoginIsAnsweredUnavailableAndTheVerdictsComeBack)
{
    plexor::test::PgServer& pg = plexor::test::PgServer::shared();
    const std::string alice = endUser("alice", kPassword);
    appUser("app", encryptedHex(kPassword));
    // Only the results of the second pass are listed. The requests are const and used again, so
    // the wipe at the end of a check must not reach them.
    const struct {
        const char* name;
        CtiLoginCheckReq req;
        uint32_t resultOnceBack;
        const char* descriptionOnceBack;
    } cases[] = {
        {"plain form", plainLogin("alice", kPassword, 1), 0, ""},
        {"plain form, wrong password", plainLogin("alice", "Wrong-Pass", 2), kInvalid, kAuthFailed},
        {"protected form", protectedLogin("alice", kKey16, kNonce, kPassword, 3), 0, ""},
        {"protected form, wrong password", protectedLogin("alice", kKey16, kNonce, "Wrong-Pass", 4), kInvalid,
         kAuthFailed},
        {"application user", plainLogin("app", kPassword, 5), 0, ""},
        {"unknown user", plainLogin("nobody", kPassword, 6), kInvalid, kAuthFailed},
    };
    // Started again whatever the test's outcome, for the tests after it.
    struct Restart {
        plexor::test::PgServer& pg;
        // Runs on an early return from a failed ASSERT as well. When the test goes through,
        // resume() is called twice, once in the body and once here, so it must accept a server
        // that is already running.
        ~Restart() { pg.resume(); }
    } restart{pg};
    pg.pause();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("stopped: ") + c.name);
        auto res = check(c.req);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->mResult, 0x8CCC005Eu);
        EXPECT_EQ(res->mSequenceNumber, c.req.mSequenceNumber);
        EXPECT_STREQ(res->mErrorDescription.c_str(), "");
    }
    // One line per login, six in all: no row is skipped and none is reported twice.
    EXPECT_EQ(rig->rt.log.count("Directory login failed, SQL exception"), static_cast<int>(std::size(cases)));
    pg.resume();
    // Read after the restart because the count is in the database, and before the second pass
    // because the wrong passwords there may raise it.
    EXPECT_EQ(hackCount(alice), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("back: ") + c.name);
        auto res = check(c.req);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->mResult, c.resultOnceBack);
        EXPECT_STREQ(res->mErrorDescription.c_str(), c.descriptionOnceBack);
    }
}

// Only a server of its own can be stopped under a test.
INSTANTIATE_TEST_SUITE_P(Drivers, DirectoryWithoutItsDatabase, ::testing::Values(plexor::test::Backend::PostgreSQL),
                         plexor::test::backendName);

// Calls the mapping functions directly, without a directory process or a database. Codes 27 and 14
// show that the login and token tables differ: 27 has a login text but is an internal error for
// tokens, 14 the other way round. 99 and -7 are in neither table.
TEST(DirectoryCodes, CodesOutsideTheTablesAreInternalErrors)
{
    const struct {
        int code;
        uint32_t login, token;
        const char *loginText, *tokenText;
    } cases[] = {
        {3, 0x8CCC011F, 0x8CCC0118, "Directory login failed - locked due to too many attempts.",
         "SSO disbaled in DVNY - authentication failed."},
        {27, 0x8CCC0145, kInvalid, "Directory login failed - credential has been disabled due to no activity.",
         "Directory login failed - internal error."},
        {14, kInvalid, 0x8CCC0144, "Directory login failed - internal error.",
         "Directory login failed - oauth server not reachable."},
        {99, kInvalid, kInvalid, "Directory login failed - internal error.", "Directory login failed - internal error."},
        {-7, kInvalid, kInvalid, "Directory login failed - internal error.", "Directory login failed - internal error."},
    };
    TestRuntime rt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        uint32_t login = 0, token = 0;
        CCtiApiDescriptionText loginText, tokenText;
        DirectoryChecks::mapAuthCodeToResultCode(c.code, login);
        DirectoryChecks::mapAuthCodeToErrDesc(c.code, loginText);
        // Takes the text before the code and fills both, whereas the login side has one function
        // for each.
        DirectoryChecks::mapAuthCodeToErrCodeForSSO(c.code, tokenText, token);
        EXPECT_EQ(login, c.login);
        EXPECT_EQ(token, c.token);
        EXPECT_STREQ(loginText.c_str(), c.loginText);
        EXPECT_STREQ(tokenText.c_str(), c.tokenText);
    }
    // The same code that logins get while the database is stopped.
    EXPECT_EQ(DirectoryChecks::mapIMSExceptiontoCTIError(-5004), 0x8CCC005Eu);
    EXPECT_EQ(DirectoryChecks::mapIMSExceptiontoCTIError(-1), 0x8CCC0063u);
    // Next to -5004 in number but without an entry of its own, so it falls back to the general
    // refusal.
    EXPECT_EQ(DirectoryChecks::mapIMSExceptiontoCTIError(-5003), kInvalid);
}

}  // namespace
