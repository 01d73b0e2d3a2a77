// The password, PIN and user checks of the credential store. A database
// that cannot be read gives no verdict on a credential: its failure is
// traced and goes on to the caller, which answers that the directory is
// unavailable, never that the credential was wrong.

#include <openssl/crypto.h>

#include <atomic>
#include <cstring>

#include "auth/DVNEncryption.h"
#include "auth/authenticationConnector.h"
#include "auth/authenticationDB.h"
#include "auth/authenticationLDAP.h"

using Trace = authenticationUtils;

namespace {

// Checks made with the periodic reset set: those that loaded a row, and the
// runs of the directory-setting query. Only the directory thread counts.
struct ResetCounters {
    std::atomic<unsigned> loads{0};
    std::atomic<unsigned> settingReads{0};
};

ResetCounters& resetCounters()
{
    static ResetCounters counters;
    return counters;
}

void advance(std::atomic<unsigned>& counter, dbl::Connector& fixed)
{
    if (++counter >= authenticationDB::kResetPeriod) {
        counter = 0;
        Trace::trace("DEBUG: Resetting Connector");
        fixed.setNotReusable(true);
    }
}

bool validUserId(const std::string& userId)
{
    return userId.size() <= authenticationDB::kMaxUserId && userId.find('\0') == std::string::npos;
}

bool validCredential(const SecretText& entered)
{
    return !entered.empty() && entered.size() <= authenticationDB::kMaxCredential;
}

// Traces an exception that leaves a check by its kind, and lets it go on.
template <class Body>
int guardedCheck(const char* name, Body&& body)
{
    try {
        return body();
    } catch (const odbc::SQLException&) {
        Trace::trace("odbc::SQLException");
        Trace::trace("authenticationDB::%s():exit: odbc::SQLException", name);
        throw;
    } catch (const std::exception&) {
        Trace::trace("std::exception");
        Trace::trace("authenticationDB::%s():exit: std::exception", name);
        throw;
    }
}

}  // namespace

bool authenticationDB::load(const std::string& userId, int type, bool withLoginTime)
{
    authenticationConnector c(authenticationConnector::READ);
    dbl::XResultSetPtr rs = mProcedures.readCredential(c, userId, type, true);
    try {
        if (!rs || !rs->next())
            return false;
        const odbc::ResultSet& r = *rs;
        credentialOID = r.getString("credentialOID");
        userOID = r.getString("userOID");
        userType = r.getInt("userType");
        encryptedCredential = r.getString("encryptedCredential");
        timeOfLockout = r.getInt("timeOfLockout");
        hackCount = r.getInt("hackCount");
        timeHackedLockout = r.getInt("timeHackedLockout");
        daysToExpiry = r.getInt("daysToExpiry");
        doesNotExpire = r.getBoolean("doesNotExpire");
        useExpiryWarning = r.getBoolean("useExpiryWarning");
        isInactive = r.getBoolean("isInactive");
        userMustChange = r.getBoolean("userMustChange");
        endUserStatus = r.getInt("endUserStatus");
        imsInfo = r.getInt("imsInfo");
        if (withLoginTime)
            lastSuccessfulLoginTime = r.getInt("lastSuccessfulLoginTime");
    } catch (const odbc::SQLException&) {
        c.setNotReusable(true);
        throw;
    }
    Trace::traceStep("Setting Fields");
    Trace::traceStep("userType is: %d", userType);
    Trace::traceStep("timeOfLockout is: %d", timeOfLockout);
    Trace::traceStep("timeHackedLockout is: %d", timeHackedLockout);
    Trace::traceStep("hackCount is: %d", hackCount);
    Trace::traceStep("daysToExpiry is: %d", daysToExpiry);
    Trace::traceStep("doesNotExpire is: %d", doesNotExpire);
    Trace::traceStep("useExpiryWarning is: %d", useExpiryWarning);
    Trace::traceStep("isInactive is: %d", isInactive);
    Trace::traceStep("userMustChange is: %d", userMustChange);
    Trace::traceStep("endUserStatus is: %d", endUserStatus);
    Trace::traceStep("imsInfo is: %d", imsInfo);
    if (withLoginTime)
        Trace::traceStep("lastSuccessfulLoginTime is: %d", lastSuccessfulLoginTime);
    return true;
}

// The end user's local test: the alternate hashes exactly, or the stored
// text beginning with the hex SHA-1 of the credential (salted when marked).
authenticationDB::Match authenticationDB::localMatch(const std::string& userId, const SecretText& entered,
                                                     bool isPassword)
{
    if (imsInfo & kInfoAltHash) {
        authenticationConnector c(authenticationConnector::READ);
        dbl::XResultSetPtr rs = mProcedures.getAlternateHash(c, credentialOID, entered);
        if (!rs || !rs->next()) {
            Trace::trace("No record found for %s", userId.c_str());
            return Match::NoAltRow;
        }
        Trace::traceStep("Setting Fields");
        altHash1 = rs->getString("AltHash1");
        altHash2 = rs->getString("AltHash2");
        const bool one = sameText(encryptedCredential, altHash1);
        const bool two = sameText(encryptedCredential, altHash2);
        wipeSecret(altHash1);
        wipeSecret(altHash2);
        if ((one || two) && isPassword)
            Trace::trace("Credential matches.");
        return one || two ? Match::Yes : Match::No;
    }
    const bool salted = (imsInfo & kInfoSalted) != 0;
    if (isPassword)
        Trace::trace(salted ? "authenticationDB::login IS using salt" : "authenticationDB::login NOT using salt");
    std::string hex = salted ? saltedHash(entered) : DVNEncryption::HashTextSHAHex(entered.str());
    if (hex.empty())
        return Match::No;
    if (!isPassword)
        Trace::trace("Authenticating PIN against EndUser Table");
    // Stored rows may carry more characters after the digest.
    const bool match = encryptedCredential.size() >= hex.size() &&
                       CRYPTO_memcmp(encryptedCredential.data(), hex.data(), hex.size()) == 0;
    wipeSecret(hex);
    return match ? Match::Yes : Match::No;
}

bool authenticationDB::corporateDirectoryOn(dbl::Connector& c, bool periodicReset)
{
    if (periodicReset)
        advance(resetCounters().settingReads, c);
    dbl::XResultSetPtr rs = c.executeQuery("SELECT authenticatewithcorpdir FROM LDAPAuthentication");
    return rs && rs->next() && rs->getBoolean("authenticatewithcorpdir");
}

int authenticationDB::checkApplicationUser(const std::string& userId, const SecretText& entered)
{
    Trace::traceStep("authenticationDB::authenticateUserWithPassword(): Found applicationuser");
    std::vector<unsigned char> bytes;
    SecretText stored;
    DVNEncryption crypt;
    const bool decoded = DVNEncryption::hexToPassword(encryptedCredential, bytes);
    Trace::traceStep("authenticationDB::authenticateUserWithPassword(): hexToPassword done");
    const bool ok = decoded && crypt.DecryptText(bytes.data(), bytes.size(), stored);
    wipeSecret(bytes.data(), bytes.size());
    if (!ok) {
        Trace::trace("authenticationDB::authenticateWithPW():exit: DecryptText of DB PW failed.");
        return AuthResult::kNotAccepted;
    }
    Trace::traceStep("authenticationDB::authenticateUserWithPassword(): DecrptText Successful");
    // Compared as zero-terminated texts: the stored text ends at its first zero byte.
    const std::string storedText(stored.c_str());
    const bool same = sameText(entered.str(), storedText);
    SecretText wipeCopy(storedText);
    if (!same) {
        Trace::trace("authenticationDB::authenticateWithPW():passwords not matched exit: FALSE");
        incrementHackCount(credentialOID);
        return AuthResult::kNotAccepted;
    }
    Trace::traceStep("authenticationDB::authenticateWithPW():passwords matched,exit: TRUE");
    if (expired()) return CredCode::kExpired;
    if (userMustChange) return CredCode::kMustChange;
    if (const int held = heldCredential(userId); held != CredCode::kAccepted) return held;
    resetLastLoginTime(credentialOID);
    return CredCode::kAccepted;
}

// An inactive, administrator-locked or hack-locked credential, or kAccepted;
// a hack-locked one counts the attempt.
int authenticationDB::heldCredential(const std::string& userId)
{
    if (isInactive) {
        Trace::trace("User is Inactive");
        return CredCode::kInactive;
    }
    if (timeOfLockout != 0) {
        Trace::trace("User is Admin Locked");
        return CredCode::kAdminLock;
    }
    if (timeHackedLockout != 0) {
        incrementHackCount(credentialOID);
        Trace::trace("User %s HACKED.", userId.c_str());
        return CredCode::kHackLock;
    }
    return CredCode::kAccepted;
}

int authenticationDB::checkEndUserPassword(const std::string& userId, const SecretText& entered, int passwordLength,
                                           bool periodicReset, dbl::Connector& fixed)
{
    if (endUserStatus == kInactiveStatus) {
        Trace::trace("Enduser Inactive - fail");
        if (isLdapUser(userId))
            return CredCode::kLdapInactive;
    }
    bool directoryOn = false;
    if (imsInfo & kInfoOverrideLdap) {
        Trace::trace("override LDAP bit set");
    } else {
        try {
            directoryOn = corporateDirectoryOn(fixed, periodicReset);
        } catch (const odbc::SQLException& e) {
            Trace::trace("SQL exception getting LDAP Auth setting, %d.  %s\n", e.getErrorCode(), e.what());
            throw;
        }
    }
    if (directoryOn && !getDirectorypluginconfig(userId).empty()) {
        Trace::trace("authenticationDB::login (Authenticating using LDAP)");
        authenticationLDAP ldap;
        const int rc = ldap.authenticateUserWithPassword(
            userId, reinterpret_cast<const unsigned char*>(entered.c_str()), passwordLength, periodicReset);
        Trace::trace("authenticationDB::login (Done Authenticating using LDAP)");
        if (rc != 0)
            Trace::trace("authenticationDB::login (LDAP FAILED) (%d)", rc);
        else
            Trace::trace("authenticationDB::login (LDAP SUCCESS)(%d)", rc);
        return rc;
    }
    const Match match = localMatch(userId, entered, true);
    if (match == Match::NoAltRow)
        return AuthResult::kNotAccepted;
    if (match == Match::No) {
        Trace::trace("authenticationDB::authenticateUserWithPassword():exit: FALSE");
        Trace::trace("authenticationDB::incrementHackCount() for user, %s", userId.c_str());
        incrementHackCount(credentialOID);
        Trace::trace("User %s HACKED.", userId.c_str());
        return AuthResult::kNotAccepted;
    }
    Trace::trace("authenticationDB::authenticateUserWithPassword():exit: TRUE");
    if (const int held = heldCredential(userId); held != CredCode::kAccepted) return held;
    if (endUserStatus == kInactiveStatus) return CredCode::kEndUserInactive;
    if (expired()) return CredCode::kExpired;
    if (userMustChange) return CredCode::kMustChange;
    resetLastLoginTime(credentialOID);
    return CredCode::kAccepted;
}

int authenticationDB::authenticateUserWithPassword(const std::string& userId, const unsigned char* password,
                                                   int passwordLength, bool periodicReset)
{
    Trace::traceStep("authenticationDB::authenticateUserWithPassword():enter");
    Trace::traceStep("Credential Length is: %d", passwordLength);
    const SecretText entered = enteredText(password, passwordLength);
    try {
        if (!validUserId(userId)) {
            Trace::trace("authenticationDB::authenticateUserWithPassword():exit: Invalid UserID Length");
            return AuthResult::kBadUserId;
        }
        if (!validCredential(entered)) {
            Trace::trace("authenticationDB::authenticateUserWithPassword():exit: Invalid PW Length");
            return AuthResult::kBadPassword;
        }
        try {
            if (!load(userId, ImsCredentialType::kPassword, true)) {
                Trace::trace("No record found for %s", userId.c_str());
                return AuthResult::kNotAccepted;
            }
        } catch (const odbc::SQLException& e) {
            Trace::trace("SQL exception getting PW credentials, %d.  %s\n", e.getErrorCode(), e.what());
            throw;
        }
        dbl::Connector fixed(authenticationConnector::kFixedConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        if (periodicReset)
            advance(resetCounters().loads, fixed);
        if (userType == TYPE_APP_USER)
            return checkApplicationUser(userId, entered);
        try {
            return checkEndUserPassword(userId, entered, static_cast<int>(entered.size()), periodicReset, fixed);
        } catch (const odbc::SQLException& e) {
            if (imsInfo & kInfoAltHash)
                Trace::trace("SQL exception getting Alternate Hashes, %d.  %s\n", e.getErrorCode(), e.what());
            throw;
        }
    } catch (const odbc::SQLException& e) {
        Trace::trace("authenticateUserWithPassword()odbc::SQLException, %d.  %s\n", e.getErrorCode(), e.what());
        Trace::trace("authenticationDB::authenticateUserWithPassword():exit: SQL Error");
        throw;
    } catch (const std::exception&) {
        Trace::trace("std::exception");
        Trace::trace("authenticationDB::authenticateUserWithPassword():exit: std::exception");
        throw;
    }
}

std::string authenticationDB::saltedHash(const SecretText& credential) const
{
    const SecretText salted(credential.str() + userOID);
    return DVNEncryption::HashTextSHAHex(salted.str());
}

int authenticationDB::loadEndUserPin(const std::string& userId, const char* badIdTrace, bool withLoginTime)
{
    if (!validUserId(userId)) {
        Trace::trace("%s", badIdTrace);
        return AuthResult::kBadUserId;
    }
    try {
        if (!load(userId, ImsCredentialType::kPin, withLoginTime)) {
            Trace::trace("authenticationDB::login no record found in database for PIN.");
            return AuthResult::kNotAccepted;
        }
    } catch (const odbc::SQLException& e) {
        Trace::trace("SQL exception getting PW credentials, %d.  %s\n", e.getErrorCode(), e.what());
        throw;
    }
    if (userType != TYPE_END_USER) {
        Trace::trace("Found appuser when looking for enduser");
        return AuthResult::kNotAccepted;
    }
    return CredCode::kAccepted;
}

int authenticationDB::pinFailure(const std::string& userId, bool hackCountIncrementEnabled)
{
    Trace::trace("authenticationDB::authenticateUserWithPIN():exit: FALSE");
    Trace::trace("authenticationDB::incrementHackCount() hackCountIncrementEnabled = %d", hackCountIncrementEnabled);
    if (hackCountIncrementEnabled) {
        Trace::trace("authenticationDB::incrementHackCount() for user, %s", userId.c_str());
        incrementHackCount(credentialOID);
        Trace::trace("Authentication for User %s hacked.", userId.c_str());
    } else {
        Trace::trace("Authentication for User %s Failed, but hack count is not increased.", userId.c_str());
    }
    return AuthResult::kNotAccepted;
}

int authenticationDB::pinAfterMatch(const std::string& userId, bool hackCountIncrementEnabled)
{
    if (endUserStatus == kInactiveStatus) return CredCode::kEndUserInactive;
    if (isInactive) {
        Trace::trace("Enduser is Inactive");
        return CredCode::kInactive;
    }
    if (timeOfLockout != 0) {
        Trace::trace("Enduser is Admin Locked");
        return CredCode::kAdminLock;
    }
    if (timeHackedLockout != 0) {
        if (!hackCountIncrementEnabled) {
            Trace::trace("User %s HACKED. But, not increasing the hack count further", userId.c_str());
            return pinFailure(userId, false);
        }
        incrementHackCount(credentialOID);
        Trace::trace("User %s HACKED.", userId.c_str());
        return CredCode::kHackLock;
    }
    if (expired()) return CredCode::kExpired;
    if (userMustChange) return CredCode::kMustChange;
    resetLastLoginTime(credentialOID);
    return CredCode::kAccepted;
}

int authenticationDB::authenticateUserWithPIN(const std::string& userId, const unsigned char* pin, int pinLength,
                                              bool periodicReset, bool hackCountIncrementEnabled)
{
    Trace::trace("authenticationDB::authenticateUserWithPIN():enter");
    const SecretText entered = enteredText(pin, pinLength);
    return guardedCheck("authenticateUserWithPIN", [&] {
        if (validUserId(userId) && !validCredential(entered)) {
            Trace::trace("authenticationDB::authenticateUserWithPIN():exit: Invalid Pin Length");
            return AuthResult::kBadPin;
        }
        const int rc = loadEndUserPin(userId, "authenticationDB::authenticateUserWithPIN():exit: Invalid USerID length", true);
        if (rc != CredCode::kAccepted)
            return rc;
        if (endUserStatus == kInactiveStatus) {
            Trace::trace("Enduser Inactive");
            if (isLdapUser(userId))
                return CredCode::kLdapInactive;
        }
        Match match = Match::No;
        try {
            match = localMatch(userId, entered, false);
        } catch (const odbc::SQLException& e) {
            Trace::trace("SQL exception getting Alternate Hashes, %d.  %s\n", e.getErrorCode(), e.what());
            throw;
        }
        if (match == Match::NoAltRow)
            return AuthResult::kNotAccepted;
        if (match == Match::No)
            return pinFailure(userId, hackCountIncrementEnabled);
        Trace::trace("authenticationDB::authenticateUserWithPIN():exit: TRUE");
        return pinAfterMatch(userId, hackCountIncrementEnabled);
    });
}

int authenticationDB::validateUserDB(const std::string& userId)
{
    Trace::trace("authenticationDB::validateUserDB():enter");
    return guardedCheck("validateUserDB", [&] {
        const int rc = loadEndUserPin(userId, "authenticationDB::validateUserDB():exit: Invalid USerID length", false);
        if (rc != CredCode::kAccepted)
            return rc;
        if (endUserStatus == kInactiveStatus) {
            Trace::trace("Enduser Inactive");
            return isLdapUser(userId) ? CredCode::kLdapInactive : CredCode::kEndUserInactive;
        }
        if (isInactive) {
            Trace::trace("Enduser is Inactive");
            return CredCode::kInactive;
        }
        if (timeOfLockout != 0) {
            Trace::trace("Enduser is Admin Locked");
            return CredCode::kAdminLock;
        }
        if (timeHackedLockout != 0) return CredCode::kHackLock;
        if (expired()) return CredCode::kExpired;
        if (userMustChange) return CredCode::kMustChange;
        Trace::trace("authenticationDB::validateUserDB():exit: Validated");
        return CredCode::kAccepted;
    });
}
