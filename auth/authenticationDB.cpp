#include "auth/authenticationDB.h"

#include <openssl/crypto.h>

#include <cstring>

#include "auth/DVNEncryption.h"
#include "auth/authenticationConnector.h"

using Trace = authenticationUtils;

bool sameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

authenticationDB::authenticationDB(CredentialProcedures& procedures) : mProcedures(procedures) {}

std::string authenticationDB::passwordToHex(const unsigned char* data, int length)
{
    return DVNEncryption::passwordToHex(data, length > 0 ? static_cast<size_t>(length) : 0);
}

bool authenticationDB::hexToPassword(const std::string& hexText, std::vector<unsigned char>& out)
{
    return DVNEncryption::hexToPassword(hexText, out);
}

std::string authenticationDB::getDecryptCredential(const std::string& hexText)
{
    std::vector<unsigned char> bytes;
    SecretText plain;
    DVNEncryption crypt;
    const bool ok = DVNEncryption::hexToPassword(hexText, bytes) && crypt.DecryptText(bytes.data(), bytes.size(), plain);
    wipeSecret(bytes.data(), bytes.size());
    if (!ok) {
        Trace::trace("authenticationDB::getDbCredential():exit: DecryptText of DB PW failed.");
        return std::string();
    }
    return plain.str();
}

// The stored credential text of a user's password row; empty when there is none or the database failed.
std::string authenticationDB::readStoredCredential(const std::string& userId, const char* operation)
{
    try {
        authenticationConnector c(authenticationConnector::READ);
        try {
            dbl::XResultSetPtr rs = mProcedures.readCredential(c, userId, ImsCredentialType::kPassword, false);
            if (!rs || !rs->next()) {
                Trace::trace("No record found for %s", userId.c_str());
                return std::string();
            }
            return rs->getString("encryptedCredential");
        } catch (const odbc::SQLException& e) {
            Trace::trace("SQL exception getting PW credentials, %d.  %s\n", e.getErrorCode(), e.what());
            c.setNotReusable(true);
            return std::string();
        }
    } catch (const odbc::SQLException&) {
        Trace::trace("odbc::SQLException");
        Trace::trace("authenticationDB::%s():exit: SQL Error", operation);
        return std::string();
    }
}

std::string authenticationDB::getDbCredential(const std::string& userId)
{
    const std::string stored = readStoredCredential(userId, "getDbCredential");
    return stored.empty() ? stored : getDecryptCredential(stored);
}

std::string authenticationDB::getDbEncryptedPassword(const std::string& userId)
{
    return readStoredCredential(userId, "getDbEncryptedPassword");
}

bool authenticationDB::readDbCredential(const std::string& userId, bool isPin, CredentialResult& out)
{
    try {
        authenticationConnector c(authenticationConnector::READ);
        try {
            dbl::XResultSetPtr rs = mProcedures.readCredential(
                c, userId, isPin ? ImsCredentialType::kPin : ImsCredentialType::kPassword, false);
            if (!rs || !rs->next()) {
                Trace::trace("No record found for %s", userId.c_str());
                return true;
            }
            const odbc::ResultSet& r = *rs;
            out.credentialOID = r.getString("credentialOID");
            out.userOID = r.getString("userOID");
            out.userType = r.getInt("userType");
            out.userCantChange = r.getBoolean("userCantChange");
            out.userMustChange = r.getBoolean("userMustChange");
            out.doesNotExpire = r.getBoolean("doesNotExpire");
            out.isCredentialNull = r.getString("encryptedCredential").empty();
            out.credentialPolicyOID = r.getString("credentialPolicyOID");
            out.hackCount = r.getInt("hackCount");
            out.timeOfLockout = r.getInt("timeOfLockout");
            out.timeLastChanged = r.getInt("timeLastChanged");
            out.timeHackedLockout = r.getInt("timeHackedLockout");
            out.timeLastHacked = r.getInt("timeLastHacked");
            out.endUserStatus = r.getInt("endUserStatus");
            out.isInactive = r.getBoolean("isInactive");
            out.daysToExpiry = r.getInt("daysToExpiry");
            out.timeLastAccessed = r.getInt("timeLastAccessed");
            out.lastSuccessfulLoginTime = r.getInt("lastSuccessfulLoginTime");
            return false;
        } catch (const odbc::SQLException& e) {
            Trace::trace("SQL exception getting credentials, %d.  %s\n", e.getErrorCode(), e.what());
            c.setNotReusable(true);
            return true;
        }
    } catch (const odbc::SQLException&) {
        Trace::trace("odbc::SQLException");
        Trace::trace("authenticationDB::readDbCredential():exit: SQL Error");
        return true;
    }
}

bool authenticationDB::readDbPolicy(const std::string& policyOID, CredentialPolicyResult& out)
{
    try {
        authenticationConnector c(authenticationConnector::READ);
        Trace::trace("Executing Procedure: %s", "execute procedure ImsReadCredentialPolicies()");
        try {
            dbl::XResultSetPtr rs = mProcedures.readCredentialPolicies(c);
            while (rs && rs->next()) {
                const odbc::ResultSet& r = *rs;
                if (r.getString("credentialPolicyOID") != policyOID)
                    continue;
                out.policyOID = policyOID;
                out.displayName = r.getString("displayName");
                out.lockoutDuration = r.getInt("lockoutDuration");
                out.maxDays = r.getInt("maxDays");
                out.maxHacks = r.getInt("maxHacks");
                out.minDuration = r.getInt("minDuration");
                out.minLength = r.getInt("minLength");
                out.prevCredCount = r.getInt("prevCredCount");
                out.trivialCredChecking = r.getInt("trivialCredChecking") != 0;
                out.expiryWarningDays = r.getInt("expiryWarningDays");
                out.isStandard = r.getInt("isStandard") != 0;
                out.maxInactiveDays = r.getInt("maxInactiveDays");
                out.minCharsToChange = r.getInt("minCharsToChange");
                return false;
            }
            Trace::trace("No record found for %s", policyOID.c_str());
            return true;
        } catch (const odbc::SQLException& e) {
            Trace::trace("SQL exception getting credential policy, %d.  %s\n", e.getErrorCode(), e.what());
            c.setNotReusable(true);
            return true;
        }
    } catch (const odbc::SQLException&) {
        Trace::trace("odbc::SQLException");
        Trace::trace("authenticationDB::getDbPolicy():exit: SQL Error");
        return true;
    }
}

std::string authenticationDB::getAdminUserName()
{
    try {
        authenticationConnector c(authenticationConnector::READ);
        dbl::XResultSetPtr rs = mProcedures.readAdminUsername(c);
        if (!rs || !rs->next()) {
            Trace::trace("No admin record found");
            return std::string();
        }
        const std::string name = rs->getString("adminUserName");
        Trace::trace("Admin User name - %s", name.c_str());
        return name;
    } catch (const odbc::SQLException& e) {
        Trace::trace("SQl exception getting admin user name, %d. %s\n", e.getErrorCode(), e.what());
        return std::string();
    }
}

std::string authenticationDB::getHostName(const std::string& nodeId)
{
    try {
        authenticationConnector c(authenticationConnector::READ);
        auto stmt = c.prepareStatement("SELECT name FROM processnode WHERE pkid = ?");
        stmt->setString(1, nodeId);
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        if (!rs || !rs->next()) {
            Trace::trace("No OAuth server found");
            return std::string();
        }
        const std::string name = rs->getString("name");
        Trace::trace("host name - %s", name.c_str());
        return name;
    } catch (const odbc::SQLException& e) {
        Trace::trace("SQl exception reading hostname, %d. %s\n", e.getErrorCode(), e.what());
        return std::string();
    }
}

std::string authenticationDB::directoryPluginOf(const std::string& userId, const char* operation, bool& found)
{
    dbl::Connector c(authenticationConnector::kFixedConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    auto stmt = c.prepareStatement("SELECT fkdirectorypluginconfig FROM enduser WHERE MY_LOWER(userid) = MY_LOWER(?)");
    stmt->setString(1, userId);
    dbl::XResultSetPtr rs = c.executeQuery(stmt);
    found = false;
    try {
        if (!rs || !rs->next())
            return std::string();
        found = true;
        return rs->getString("fkdirectorypluginconfig");
    } catch (const odbc::SQLException&) {
        Trace::trace("AuthenticationImpl::%s DB query exception", operation);
        authenticationUtils::authlog(operation, "Message", "sql query failed");
        c.setNotReusable(true);
        found = false;
        return std::string();
    }
}

bool authenticationDB::isLdapUser(const std::string& userId)
{
    bool found = false;
    return !directoryPluginOf(userId, "isLdapUser", found).empty();
}

std::string authenticationDB::getDirectorypluginconfig(const std::string& userId)
{
    bool found = false;
    std::string plugin = directoryPluginOf(userId, "getDirectorypluginconfig", found);
    if (!found)
        Trace::trace("AuthenticationImpl::getDirectorypluginconfig Null resultset for query:%s",
                     "SELECT fkdirectorypluginconfig FROM enduser WHERE MY_LOWER(userid) = MY_LOWER(?)");
    return plugin;
}

void authenticationDB::incrementHackCount(const std::string& oid)
{
    Trace::trace("Executing ImsIncrementHackCount");
    authenticationConnector c(authenticationConnector::READ);
    try {
        mProcedures.incrementHackCount(c, oid);
    } catch (const odbc::SQLException& e) {
        Trace::trace("authenticationDB::incrementHackCount(): Exception thrown: %s", e.what());
        Trace::trace("authenticationDB::incrementHackCount(): FAILED!");
    }
}

void authenticationDB::resetLastLoginTime(const std::string& oid)
{
    Trace::traceStep("authenticationDB::resetLastLoginTime: Enter");
    authenticationConnector c(authenticationConnector::READ);
    try {
        mProcedures.updateSuccessfulLoginTime(c, oid);
    } catch (const odbc::SQLException& e) {
        Trace::trace("authenticationDB::resetLastLoginTime(): Exception thrown: %s", e.what());
        Trace::trace("authenticationDB::resetLastLoginTime(): FAILED!");
    }
}
