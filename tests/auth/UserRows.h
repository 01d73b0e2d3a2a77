#pragma once
// Users and credentials written straight into a test's configuration database.

#include "tests/auth/AuthTestSupport.h"

namespace authtest {

constexpr const char* kPlainPolicy = "00000000-0000-4000-8000-00000000a001";     // never locks, never expires
constexpr const char* kExpiringPolicy = "00000000-0000-4000-8000-00000000a002";  // one day
constexpr const char* kLockingPolicy = "00000000-0000-4000-8000-00000000a003";   // three failures
constexpr const char* kDirectoryAgreement = "00000000-0000-4000-8000-00000000b001";

class UserRowsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec("INSERT INTO CredentialPolicy (pkid, DisplayName, MaxHacks, MaxDays, LockoutDuration, MinLength, "
             "PrevCredCount, MinCharsToChange) VALUES "
             "('" + std::string(kPlainPolicy) + "', 'plain', 0, 0, 0, 0, 0, 0), "
             "('" + std::string(kExpiringPolicy) + "', 'expiring', 0, 1, 0, 0, 0, 0), "
             "('" + std::string(kLockingPolicy) + "', 'locking', 3, 0, 0, 0, 0, 0)");
        exec("INSERT INTO DirectoryPluginConfig (pkid, Name) VALUES ('" + std::string(kDirectoryAgreement) + "', 'corp')");
    }

    // An end user's credential row; the key of the row. The stored text is
    // the salted hex SHA-1 of secret unless given.
    std::string endUser(const std::string& userId, const std::string& secret, int type = 3, int imsInfo = 1,
                        const std::string& stored = "\x01", const char* policy = kPlainPolicy, bool directory = false)
    {
        const std::string user = newPkid();
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto u = c.prepareStatement(directory ? "INSERT INTO EndUser (pkid, UserID, fkDirectoryPluginConfig) VALUES (?, ?, ?)"
                                              : "INSERT INTO EndUser (pkid, UserID) VALUES (?, ?)");
        u->setString(1, user);
        u->setString(2, userId);
        if (directory)
            u->setString(3, kDirectoryAgreement);
        u->executeUpdate();
        const std::string text = stored != "\x01" ? stored : sha1Hex(secret + (imsInfo & 1 ? user : std::string()));
        return credential("fkEndUser", user, type, text, imsInfo, policy);
    }

    std::string appUser(const std::string& name, const std::string& stored, const char* policy = kPlainPolicy)
    {
        const std::string user = newPkid();
        run("INSERT INTO ApplicationUser (pkid, Name) VALUES (?, ?)", {user, name});
        return credential("fkApplicationUser", user, 3, stored, 0, policy);
    }

    std::string credential(const char* ownerColumn, const std::string& owner, int type, const std::string& stored,
                           int imsInfo, const char* policy)
    {
        const std::string key = newPkid();
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto s = c.prepareStatement(std::string("INSERT INTO Credential (pkid, ") + ownerColumn +
                                    ", tkCredential, Credentials, ImsInfo, fkCredentialPolicy) VALUES (?, ?, ?, ?, ?, ?)");
        s->setString(1, key);
        s->setString(2, owner);
        s->setInt(3, type);
        s->setString(4, stored);
        s->setInt(5, imsInfo);
        s->setString(6, policy);
        s->executeUpdate();
        return key;
    }

    // A fixed SET clause of the test's own on a credential row.
    void setColumns(const std::string& credentialKey, const std::string& clause)
    {
        if (!clause.empty())
            run("UPDATE Credential SET " + clause + " WHERE pkid = ?", {credentialKey});
    }
    int hackCount(const std::string& credentialKey)
    {
        return std::stoi(one("SELECT HackCount FROM Credential WHERE pkid = ?", credentialKey, "HackCount"));
    }
};

}  // namespace authtest
