/*
 * Answers logins and credential maintenance by way of authenticationDB. retrieveCredential picks
 * and, where needed, decrypts the credential, the store checks it, and setResults turns the
 * store's check code into the caller's result and an audit entry. Operations that need the store
 * build an authenticationDB of their own on the shared procedures, so the expiry values read after
 * a check belong to that check. The maintenance operations answer 0 for success and a nonzero code
 * for failure.
 */
#include "auth/AuthenticationImpl.h"

#include <cstdio>
#include <cstring>

#include "auth/DVNEncryption.h"
#include "auth/authException.h"
#include "auth/authenticationLDAPConfig.h"

using Trace = authenticationUtils;

namespace {

// The facade's answer for each check code; any other code is a failure.
struct ResultRow {
    // check is the store's code, while code is what the caller sees. Two checks may share an alarm
    // and still differ in code: kInactive gives 4 and kEndUserInactive gives 27, both under
    // authInactiveLock.
    int check;
    bool success;
    int code;
    const char* alarm;
};

constexpr ResultRow kResults[] = {
    {CredCode::kAccepted, true, 0, "authSuccess"},
    {CredCode::kAdminLock, false, 2, "authAdminLock"},
    {CredCode::kHackLock, false, 3, "authHackLock"},
    {CredCode::kInactive, false, 4, "authInactiveLock"},
    {CredCode::kExpired, false, 5, "authExpired"},
    {CredCode::kLdapInactive, false, 7, "authLdapInactive"},
    {CredCode::kMustChange, false, 8, "authMustChange"},
    {CredCode::kEndUserInactive, false, 27, "authInactiveLock"},
};
// Kept outside kResults, so its -1 is not compared with a check code; resultFor falls back to it.
constexpr ResultRow kFailure = {-1, false, 1, "authFail"};

const ResultRow& resultFor(int check)
{
    for (const ResultRow& row : kResults)
        if (row.check == check)
            return row;
    return kFailure;
}

// Longest user id, in bytes, that the two credential getters pass on to the store: 128 is
// accepted, 129 gets an empty answer.
constexpr size_t kMaxStoredUserId = 128;

}  // namespace

// Looks for encryptedpassword, then password, then pin, and takes the first one present. There are
// three outcomes: true with the credential filled in, false with a failed result when decryption
// fails, and an IMSexception when the credentials can't be read or none of the three is there.
// userId is set before the credential is looked at, so callers can name the user after a false
// return.
bool AuthenticationImpl::retrieveCredential(const Credentials& credentials, std::string& userId, SecretText& credential,
                                            bool& isPin, int& length, LoginResult& result)
{
    Trace::traceStep("AuthenticationImpl::retrieveCredential:enter");
    try {
        const char* id = credentials.getCredential("userid");
        // Constructing a std::string from a null pointer is undefined, so a missing user id
        // becomes an empty one.
        userId = id ? id : "";
        Trace::traceStep("userid is %s", userId.c_str());
    } catch (const IMSexception&) {
        Trace::trace("AuthenticationImpl::login Exception");
        // An IMSexception keeps its own code; the handler below turns everything else into the
        // general one, so callers have a single type to catch.
        throw;
    } catch (...) {
        Trace::trace("AuthenticationImpl::login generic Exception");
        throw IMSexception(1, IMSexceptionCodes::IMS_GENERAL_EXCEPTION);
    }
    try {
        if (credentials.has("encryptedpassword")) {
            length = credentials.getCredentialLength("encryptedpassword");
            const auto* data = reinterpret_cast<const unsigned char*>(credentials.getCredential("encryptedpassword"));
            DVNEncryption crypt;
            // The length is tested before the cast, because a negative int would turn into a huge
            // size_t.
            if (length <= 0 || !crypt.DecryptText(data, static_cast<size_t>(length), credential)) {
                Trace::trace("DecryptText failed");
                result.result_ = false;
                result.code_ = 1;
                return false;
            }
            isPin = false;
            // Until here length counted the encrypted bytes. The store's check is given the
            // decrypted text, so the length has to be that of the text.
            length = static_cast<int>(credential.size());
            return true;
        }
        Trace::trace("AuthenticationImpl::login - no encryptedpassword Credential, look for password");
        const char* name = "password";
        if (!credentials.has(name)) {
            Trace::trace("AuthenticationImpl::login - look for pin");
            name = "pin";
        }
        if (credentials.has(name)) {
            length = credentials.getCredentialLength(name);
            credential = enteredText(reinterpret_cast<const unsigned char*>(credentials.getCredential(name)), length);
            // name still holds whichever key was found, so a PIN is recognised only when no
            // password was supplied.
            isPin = std::strcmp(name, "pin") == 0;
            return true;
        }
    } catch (...) {
        // Failures while reading or decrypting also end as the general exception, whatever their
        // type was.
        Trace::trace("AuthenticationImpl::login");
        throw IMSexception(1, IMSexceptionCodes::IMS_GENERAL_EXCEPTION);
    }
    std::printf("Error Retrieving the PIN Credential\n");
    // Reached only when none of the three credentials is present.
    throw IMSexception(1, IMSexceptionCodes::IMS_GENERAL_EXCEPTION);
}

// store must be the object that has just run the check, because the expiry values are taken from
// it. A check code of kExpired, for example, gives result_ false, code_ 5 and the authExpired
// audit entry; a code without a row gives code_ 1 and authFail.
void AuthenticationImpl::setResults(const std::string& userId, int code, const authenticationDB& store,
                                    LoginResult& result)
{
    Trace::traceStep("AuthenticationImpl::setResults:enter");
    Trace::traceStep("AuthenticationImpl::setResults  retCode= %d", code);
    const ResultRow& row = resultFor(code);
    result.result_ = row.success;
    result.code_ = row.code;
    // Both expiry values are copied for refused logins as well, so they say nothing about success
    // by themselves.
    result.daysToExpiry_ = store.daysToExpiry;
    result.warnUser_ = store.useExpiryWarning;
    Trace::traceStep("AuthenticationImpl::setResults daysToExpiry= %d", result.daysToExpiry_);
    Trace::traceStep("AuthenticationImpl::setResults WarnUser= %d", result.warnUser_);
    authenticationUtils::authlog(row.alarm, "UserID", userId);
}

// The context and the two unnamed flags have no influence on the outcome. Exceptions from
// retrieveCredential pass through to the caller; a failed decryption comes back as an ordinary
// refusal.
LoginResult AuthenticationImpl::login(const char*, bool, bool, Credentials credentials, bool periodicReset)
{
    Trace::traceStep("AuthenticationImpl::login:enter");
    LoginResult result;
    std::string userId;
    SecretText credential;
    bool isPin = false;
    int length = 0;
    // result already carries the refusal with code 1, so the store isn't asked.
    if (!retrieveCredential(credentials, userId, credential, isPin, length, result))
        return result;
    authenticationDB store(*mProcedures);
    // Points into credential's own buffer, so credential must stay alive and unchanged until the
    // check below has returned.
    const auto* bytes = reinterpret_cast<const unsigned char*>(credential.c_str());
    int rc = 0;
    if (isPin) {
        Trace::trace("AuthenticationImpl::login (Auth with PIN. Calling authenticateUserWithPIN)");
        rc = store.authenticateUserWithPIN(userId, bytes, length, periodicReset, true);
        Trace::trace("AuthenticationImpl::login Auth with PIN. rc= %d", rc);
    } else {
        Trace::traceStep("AuthenticationImpl::login (Auth with password. Calling authenticateUserWithPassword)");
        rc = store.authenticateUserWithPassword(userId, bytes, length, periodicReset);
    }
    setResults(userId, rc, store, result);
    return result;
}

// Touches neither the store nor any session: the answer has result_ false whatever the arguments
// are.
LoginResult AuthenticationImpl::logout(const char*, bool)
{
    LoginResult result;
    result.result_ = false;
    return result;
}

void AuthenticationImpl::readLDAPServerDetails()
{
    try {
        // A failed read is traced and then dropped, so the caller isn't told of it. Only
        // authException is handled; other exceptions go on to the caller.
        authenticationLDAPConfig::getInstance().readLDAPServerDetailsFromDB();
    } catch (const authException& e) {
        Trace::trace("AuthenticationImpl:readLDAPServerDetails: exception: ");
        Trace::trace("%s", e.getErrorMessage());
    }
}

LoginResult AuthenticationImpl::validateUser(const std::string& userId)
{
    Trace::trace("AuthenticationImpl::validateUser:enter");
    authenticationDB store(*mProcedures);
    // Takes no credential, only the user id, but its code goes through the same table as a login,
    // so the result codes and audit names are the same.
    const int rc = store.validateUserDB(userId);
    Trace::trace("AuthenticationImpl::validateUser rc= %d", rc);
    LoginResult result;
    setResults(userId, rc, store, result);
    return result;
}

int AuthenticationImpl::readCredential(const std::string& userId, const std::string& type, CredentialResult& out)
{
    Trace::trace("AuthenticationImpl::readCredential:enter");
    Trace::trace("AuthenticationImpl::readCredential:Read DB credential for %s", userId.c_str());
    authenticationDB store(*mProcedures);
    // A true answer from readDbCredential means failure and becomes 1. Any type other than "pin"
    // is read as a password.
    const int rc = store.readDbCredential(userId, type == "pin", out) ? 1 : 0;
    if (rc != 0)
        Trace::trace("AuthenticationImpl::readCredential:Error reading credential.");
    authenticationUtils::authlog(rc != 0 ? "credReadFailure" : "credReadSuccess", "UserID", userId);
    return rc;
}

int AuthenticationImpl::readCredentialPolicy(const std::string& policyOID, CredentialPolicyResult& out)
{
    Trace::trace("AuthenticationImpl::readCredential:enter");
    authenticationDB store(*mProcedures);
    // The store's true becomes 1 and its false 0, as in readCredential; no audit entry is written
    // for policies.
    return store.readDbPolicy(policyOID, out) ? 1 : 0;
}

int AuthenticationImpl::updateCredential(Credentials credentials, const std::string& callersID, bool validateOnly)
{
    Trace::trace("AuthenticationImpl::updateCredential:enter");
    std::string userId;
    SecretText credential;
    bool isPin = false;
    int length = 0;
    // Only there because retrieveCredential needs a result to fill in; this method reports through
    // its return value.
    LoginResult scratch;
    if (!retrieveCredential(credentials, userId, credential, isPin, length, scratch)) {
        Trace::trace("AuthenticationImpl::updateCredential:Error retrieving credential.");
        authenticationUtils::authlog("credUpdateFailure", "UserID", userId);
        return 1;
    }
    // retrieveCredential doesn't test the text for emptiness, so an empty one is turned away here
    // before the store is involved.
    if (credential.empty()) {
        Trace::trace("AuthenticationImpl::updateCredential: invalid credential (null).");
        authenticationUtils::authlog("credUpdateFailure", "UserID", userId);
        return 1;
    }
    Trace::trace("AuthenticationImpl::updateCredential:update DB credential.");
    authenticationDB store(*mProcedures);
    // validateOnly goes down to the store together with the new credential. The store's own code
    // is returned unchanged, so callers can tell its refusals apart, though 1 also stands for the
    // two failures above.
    const int rc = store.updateDbCredential(userId, reinterpret_cast<const unsigned char*>(credential.c_str()), isPin,
                                            callersID, validateOnly);
    if (rc != 0)
        Trace::trace("AuthenticationImpl::updateCredential:Error updating credential: %d", rc);
    authenticationUtils::authlog(rc != 0 ? "credUpdateFailure" : "credUpdateSuccess", "UserID", userId);
    return rc;
}

int AuthenticationImpl::verifyCredential(Credentials credentials, const std::string& callersID)
{
    // Takes the whole update path with validateOnly set, so a check also leaves a
    // credUpdateSuccess or credUpdateFailure audit entry.
    return updateCredential(credentials, callersID, true);
}

int AuthenticationImpl::updateFullCredential(const std::string& credentialOID, int userCantChange, int mustChange,
                                             int doesNotExpire, const std::string& policyOID, int isInactive,
                                             int adminLock, int hackLock)
{
    Trace::trace("AuthenticationImpl::updateFullCredential:enter");
    Trace::trace("AuthenticationImpl::updateFullCredential:calling update Full DB credential.");
    authenticationDB store(*mProcedures);
    const int rc = store.updateFullDbCredential(credentialOID, userCantChange, mustChange, doesNotExpire, policyOID,
                                                isInactive, adminLock, hackLock);
    if (rc != 0)
        Trace::trace("AuthenticationImpl::updateFullCredential:Error updating credential.");
    // The call knows the credential's id but no user id, hence the empty Message in place of
    // UserID.
    authenticationUtils::authlog(rc != 0 ? "credFullUpdateFailure" : "credFullUpdateSuccess", "Message", "");
    return rc;
}

std::string AuthenticationImpl::getEncryptedPassword(const std::string& userId)
{
    // Empty and overlong ids are answered with an empty string before a store is built.
    if (userId.empty() || userId.size() > kMaxStoredUserId)
        return std::string();
    authenticationDB store(*mProcedures);
    return store.getDbEncryptedPassword(userId);
}

std::string AuthenticationImpl::getApplicationCredential(const std::string& userId)
{
    // The same bounds as in getEncryptedPassword; the difference lies in which store method
    // supplies the value.
    if (userId.empty() || userId.size() > kMaxStoredUserId)
        return std::string();
    authenticationDB store(*mProcedures);
    return store.getDbCredential(userId);
}
