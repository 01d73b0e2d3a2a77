// Credential changes of the credential store.

#include <cstdlib>
#include <cstring>

#include "auth/DVNEncryption.h"
#include "auth/authenticationConnector.h"
#include "auth/authenticationDB.h"

using Trace = authenticationUtils;

namespace {

bool allDigits(const std::string& text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace

bool authenticationDB::minCharToChangePolicy(const std::string&, const unsigned char* newCredential,
                                             const std::string& storedCredential, int& minCharsToChange)
{
    const SecretText old(getDecryptCredential(storedCredential));
    const std::string fresh(reinterpret_cast<const char*>(newCredential));
    const size_t oldLength = std::strlen(old.c_str());
    const long long m = minCharsToChange;
    const long long d = std::llabs(static_cast<long long>(fresh.size()) - static_cast<long long>(oldLength));
    long long differing = 0;
    const size_t n = std::min(fresh.size(), oldLength);
    for (size_t i = 0; i < n; ++i)
        differing += fresh[i] != old.c_str()[i] ? 1 : 0;
    SecretText wipeFresh(fresh);
    if (d >= m || differing + d >= m) {
        Trace::trace("minCharToChangePolicy: Minimum character change between successive password validation successfull ");
        return true;
    }
    Trace::trace("minCharToChangePolicy:: New and Old passwords are too similar. minumum character difference should be , %d",
                 minCharsToChange);
    return false;
}

int authenticationDB::updateFullDbCredential(const std::string& oid, int userCantChange, int mustChange,
                                             int doesNotExpireFlag, const std::string& policyOID, int inactive,
                                             int adminLock, int hackLock)
{
    Trace::trace("authenticationDB::updateFullDbCredential():enter");
    const FullCredentialFlags flags = {userCantChange, mustChange, doesNotExpireFlag, inactive, adminLock, hackLock};
    for (int f : flags) {
        if (f != ImsFlag::kFalse && f != ImsFlag::kTrue && f != ImsFlag::kKeep) {
            Trace::trace("authenticationDB::updateFullDbCredential():Invalid Input");
            return CredCode::kFailed;
        }
    }
    try {
        authenticationConnector c(authenticationConnector::WRITE);
        try {
            mProcedures.updateFullCredential(c, oid, flags, policyOID);
            return CredCode::kAccepted;
        } catch (const odbc::SQLException&) {
            Trace::trace("SQL exception setting Full Credential.");
            return CredCode::kFailed;
        }
    } catch (const odbc::SQLException&) {
        Trace::trace("odbc::SQLException");
        Trace::trace("authenticationDB::updateFullDbCredential():exit: SQL Error");
        return CredCode::kFailed;
    }
}

// Runs the update procedure (inside a rolled-back transaction for a trial)
// and, after a real change the user made of a credential they had to
// change, clears the must-change flag; that clearing never undoes the change.
int authenticationDB::runUpdate(const CredentialUpdate& update, bool validateOnly, bool clearMustChange,
                                const std::string& policyOID)
{
    int result = CredCode::kFailed;
    {
        authenticationConnector c(authenticationConnector::WRITE);
        try {
            if (validateOnly)
                c.beginTransaction();
            dbl::XResultSetPtr rs = mProcedures.updateCredential(c, update);
            if (rs && rs->next()) {
                result = rs->getInt("errorCode");
                Trace::trace("dbReturn is: %d", result);
                if (result != 0)
                    Trace::trace("updateCred failed, retcode: %d", result);
                else
                    Trace::trace("updateCred success");
            }
        } catch (const odbc::SQLException& e) {
            Trace::trace("odbc::SQLException");
            Trace::trace("SQL exception authenticationDB::updateDbCredential() attempting imsUpdateCredential, %d.  %s\n",
                         e.getErrorCode(), e.what());
            result = CredCode::kFailed;
        }
        if (validateOnly)
            c.rollbackTransaction();
    }
    if (result == CredCode::kAccepted && !validateOnly && clearMustChange) {
        const int cleared = updateFullDbCredential(update.credentialOID, ImsFlag::kKeep, ImsFlag::kFalse, ImsFlag::kKeep,
                                                   policyOID, ImsFlag::kKeep, ImsFlag::kKeep, ImsFlag::kKeep);
        Trace::trace(cleared == 0 ? "'mustChange' update success" : "'mustChange' update failure");
    }
    return result;
}

// 25 for a PIN with a non-digit or a password with a space, else 0 with the credential type.
int authenticationDB::checkNewCredential(const SecretText& fresh, bool isPin, int& type)
{
    if (isPin) {
        Trace::trace("Updating PIN credential");
        if (!allDigits(fresh.str())) {
            Trace::trace("Invalid Pin, must be numeric");
            return CredCode::kBadCharacters;
        }
        type = ImsCredentialType::kPin;
        return CredCode::kAccepted;
    }
    if (fresh.str().find(' ') != std::string::npos) {
        Trace::trace("Invalid Password, must not contain space");
        return CredCode::kBadCharacters;
    }
    Trace::trace("Updating Password credential");
    type = ImsCredentialType::kPassword;
    return CredCode::kAccepted;
}

// Loads the row's keys into the store and the rest into row; 1 when there is none or the database failed.
int authenticationDB::readChangeRow(const std::string& userId, int type, ChangeRow& row)
{
    try {
        authenticationConnector c(authenticationConnector::WRITE);
        try {
            dbl::XResultSetPtr rs = mProcedures.readCredential(c, userId, type, false);
            if (!rs || !rs->next()) {
                Trace::trace("No record found for %s", userId.c_str());
                return CredCode::kFailed;
            }
            Trace::trace("Retrieving credentialOID, userOID, and usertype");
            credentialOID = rs->getString("credentialOID");
            userOID = rs->getString("userOID");
            userType = rs->getInt("userType");
            row.policyOID = rs->getString("credentialPolicyOID");
            row.cantChange = rs->getBoolean("usercantchange");
            row.mustChange = rs->getBoolean("usermustchange");
            row.imsInfo = rs->getInt("imsInfo");
            row.minCharsToChange = rs->getInt("minCharsToChange");
            row.stored = rs->getString("encryptedCredential");
            return CredCode::kAccepted;
        } catch (const odbc::SQLException& e) {
            Trace::trace("SQL exception getting PW credentials, %d.  %s\n", e.getErrorCode(), e.what());
            c.setNotReusable(true);
            return CredCode::kFailed;
        }
    } catch (const odbc::SQLException&) {
        Trace::trace("odbc::SQLException");
        Trace::trace("authenticationDB::updateDbCredential():exit: SQL Error");
        return CredCode::kFailed;
    }
}

// The new stored form: an end user's salted hash (refused with 18 for a
// password while the directory authenticates), an application user's
// encrypted form; 1 when that cannot be made.
int authenticationDB::newStoredForm(const SecretText& fresh, bool isPin, const ChangeRow& row, CredentialUpdate& update)
{
    if (userType != TYPE_END_USER) {
        DVNEncryption crypt;
        std::vector<unsigned char> encrypted;
        if (!crypt.EncryptText(reinterpret_cast<const unsigned char*>(fresh.c_str()), fresh.size(), encrypted)) {
            Trace::trace("Failure encrypting credential");
            return CredCode::kFailed;
        }
        update.newStored = DVNEncryption::passwordToHex(encrypted.data(), encrypted.size());
        return CredCode::kAccepted;
    }
    if (!isPin) {
        Trace::trace("Updating Password");
        if (!(row.imsInfo & kInfoOverrideLdap)) {
            try {
                authenticationConnector c(authenticationConnector::READ);
                if (corporateDirectoryOn(c, false)) {
                    Trace::trace("authenticationDB::updateDbCredential():Attempt to update credential while using LDAP");
                    return CredCode::kDirectoryManaged;
                }
            } catch (const odbc::SQLException& e) {
                Trace::trace("odbc::SQLException");
                Trace::trace("SQL exception authenticationDB::updateDbCredential() in LDAP auth, %d.  %s\n",
                             e.getErrorCode(), e.what());
                return CredCode::kFailed;
            }
        }
    }
    update.newStored = update.newHash;
    return CredCode::kAccepted;
}

int authenticationDB::updateDbCredential(const std::string& userId, const unsigned char* newCredential, bool isPin,
                                         const std::string& callersID, bool validateOnly)
{
    Trace::trace("authenticationDB::updateDbCredential():enter");
    if (callersID.size() > kMaxUserId || callersID.find('\0') != std::string::npos)
        return CredCode::kFailed;
    const SecretText fresh(newCredential ? reinterpret_cast<const char*>(newCredential) : "");
    int type = ImsCredentialType::kPassword;
    ChangeRow row;
    int rc = checkNewCredential(fresh, isPin, type);
    if (rc == CredCode::kAccepted)
        rc = readChangeRow(userId, type, row);
    if (rc != CredCode::kAccepted)
        return rc;
    // Who asks is checked before anything about the old credential is told.
    if (callersID.empty()) {
        Trace::trace("AuthenticationImpl::updateDbCredential:CallersID not provided");
        return CredCode::kMayNotChange;
    }
    if (row.cantChange && userId == callersID) {
        Trace::trace("AuthenticationImpl::updateDbCredential:returning User Can't Change");
        return CredCode::kMayNotChange;
    }
    if (userType != TYPE_END_USER && !isPin && !isLdapUser(userId)) {
        Trace::trace("minimumChartoChange value set in database, %d\n", row.minCharsToChange);
        if (!minCharToChangePolicy(userId, reinterpret_cast<const unsigned char*>(fresh.c_str()), row.stored,
                                   row.minCharsToChange))
            return CredCode::kTooSimilar;
    }
    if (userOID.empty()) {
        Trace::trace("Failure retrieving userOID");
        return CredCode::kFailed;
    }
    CredentialUpdate update;
    update.credentialOID = credentialOID;
    update.entered = fresh;
    update.callersID = callersID;
    update.newHash = saltedHash(fresh);
    if (update.newHash.empty())
        return CredCode::kFailed;
    if (row.imsInfo & kInfoOverrideLdap)
        Trace::trace("override LDAP bit set");
    rc = newStoredForm(fresh, isPin, row, update);
    if (rc == CredCode::kAccepted) {
        update.imsInfo = (row.imsInfo | kInfoSalted) & ~kInfoAltHash;
        rc = runUpdate(update, validateOnly, row.mustChange && userId == callersID, row.policyOID);
    }
    wipeSecret(update.newHash);
    wipeSecret(update.newStored);
    return rc;
}
