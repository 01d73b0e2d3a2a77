#pragma once
// An installation root for the real plexor program beside the seeded demo
// user: more users with the demo user's password, the server's certificate,
// key and pass phrase, the trust folder and the revocation list from the
// test CA. Used by the login tests and the login benchmark.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dbl/Connector.h"
#include "support/certs/TestCerts.h"

namespace servertest {

inline constexpr const char* kSecurityFolder = "/usr/local/zq/.security/Dorvane";
inline constexpr const char* kServerCertificate = "/usr/local/zq/.security/Dorvane/certs/Dorvane.der";
// Named like the test client certificate's subject, so it logs in over TLS.
inline constexpr const char16_t* kSecureUser = u"plexor-client";

// Users beside the seeded demo user, each with the demo user's password:
// "lockedapp" locked by the administrator, "nocti" without CTI rights and
// "plexor-client" enabled for security.
inline const std::vector<std::string>& extraUsers()
{
    static const std::vector<std::string> statements = {
        "INSERT INTO ApplicationUser (pkid, Name, IsStandard) VALUES "
        "('5a1b6f00-000a-4000-8000-0000000000a1', 'lockedapp', FALSE), "
        "('5a1b6f00-000a-4000-8000-0000000000a2', 'nocti', FALSE), "
        "('5a1b6f00-000a-4000-8000-0000000000a3', 'plexor-client', FALSE)",
        "INSERT INTO Credential (pkid, fkApplicationUser, tkCredential, Credentials, fkCredentialPolicy, "
        "DoesNotExpire, TimeOfLockout) SELECT '5a1b6f00-0023-4000-8000-0000000000a' || u.n, u.pkid, 3, "
        "c.Credentials, c.fkCredentialPolicy, TRUE, u.lockout FROM Credential c, (SELECT '1' AS n, "
        "'5a1b6f00-000a-4000-8000-0000000000a1' AS pkid, 1 AS lockout UNION ALL SELECT '2', "
        "'5a1b6f00-000a-4000-8000-0000000000a2', 0 UNION ALL SELECT '3', "
        "'5a1b6f00-000a-4000-8000-0000000000a3', 0) u "
        "WHERE c.fkApplicationUser = '5a1b6f00-000a-4000-8000-000000000001'",
        "INSERT INTO FunctionRole (pkid, Name) VALUES ('5a1b6f22-0021-4000-8000-0000000000a1', 'Secure CTI')",
        "INSERT INTO FunctionRoleResourceMap (pkid, fkFunctionRole, tkResource, Permission) VALUES "
        "('5a1b6f22-0022-4000-8000-0000000000a1', '5a1b6f22-0021-4000-8000-0000000000a1', 6, 3)",
        "INSERT INTO DirGroup (pkid, Name) VALUES ('5a1b6f22-0023-4000-8000-0000000000a1', 'Secure CTI')",
        "INSERT INTO FunctionRoleDirGroupMap (pkid, fkFunctionRole, fkDirGroup) VALUES "
        "('5a1b6f22-0024-4000-8000-0000000000a1', '5a1b6f22-0021-4000-8000-0000000000a1', "
        "'5a1b6f22-0023-4000-8000-0000000000a1')",
        "INSERT INTO ApplicationUserDirGroupMap (pkid, fkApplicationUser, fkDirGroup) VALUES "
        "('5a1b6f22-0027-4000-8000-0000000000a1', '5a1b6f00-000a-4000-8000-0000000000a1', "
        "'5a1b6f22-0023-4000-8000-000000000001'), "
        "('5a1b6f22-0027-4000-8000-0000000000a3', '5a1b6f00-000a-4000-8000-0000000000a3', "
        "'5a1b6f22-0023-4000-8000-0000000000a1')",
    };
    return statements;
}

// An end user with CTI rights whose password the company directory checks:
// the directory's OpenLDAP schema, its manager (password sealed with the
// installation's key, in hex) and its ldaps host; the user's local
// credential matches no password.
template <class Directory>
std::vector<std::string> directoryUser(const Directory& d, const std::string& managerPasswordHex, const char* uid)
{
    return {
        "UPDATE LDAPSystemConfig SET UserIDAttributeName = 'uid', tkLDAPServer = 2",
        "INSERT INTO DirectoryPluginConfig (pkid, Name) VALUES ('5a1b6f00-00b0-4000-8000-000000000001', 'corp')",
        std::string("INSERT INTO EndUser (pkid, UserID, fkDirectoryPluginConfig) VALUES "
                    "('5a1b6f00-00b1-4000-8000-000000000001', '") + uid + "', '5a1b6f00-00b0-4000-8000-000000000001')",
        "INSERT INTO Credential (pkid, fkEndUser, tkCredential, Credentials, ImsInfo, fkCredentialPolicy, "
        "DoesNotExpire) VALUES ('5a1b6f00-00b2-4000-8000-000000000001', '5a1b6f00-00b1-4000-8000-000000000001', 3, "
        "'00', 1, '5a1b6f00-0021-4000-8000-000000000001', TRUE)",
        "INSERT INTO EndUserDirGroupMap (pkid, fkEndUser, fkDirGroup) VALUES "
        "('5a1b6f00-00b3-4000-8000-000000000001', '5a1b6f00-00b1-4000-8000-000000000001', "
        "'5a1b6f22-0023-4000-8000-000000000001')",
        "INSERT INTO LDAPAuthentication (pkid, LDAPDN, LDAPPassword, UserBase, AuthenticateWithCorpDir) VALUES "
        "('5a1b6f00-00b4-4000-8000-000000000001', '" + d.managerDN + "', '" + managerPasswordHex + "', '" +
            d.peopleDN + "', TRUE)",
        "INSERT INTO LDAPAuthenticationHost (pkid, HostName, PortNumber, SSLEnabled, Priority) VALUES "
        "('5a1b6f00-00b5-4000-8000-000000000001', '127.0.0.1', " + std::to_string(d.ldapsPort) + ", TRUE, 0)",
    };
}

// Runs the statements in one transaction; false with the reason on error.
inline bool runStatements(const std::string& connection, const std::vector<std::string>& statements,
                          std::string& reason)
{
    try {
        dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
        for (const std::string& s : statements) c.executeUpdate(s);
        c.commitTransaction();
    } catch (const std::exception& e) {
        reason = e.what();
        return false;
    }
    return true;
}

inline bool placeFile(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) return false;
    }
    return chmod(path.c_str(), mode) == 0;
}

// The test CA's server certificate (for "localhost" and 127.0.0.1), its key
// and pass phrase, the CA in a hashed trust folder and its revocation list,
// where the server reads them under the root.
inline bool installCertificates(const std::string& root)
{
    const testcerts::Certs& c = testcerts::get();
    const std::string security = root + kSecurityFolder;
    return c.ok && placeFile(root + kServerCertificate, testcerts::readFile(c.serverDer)) &&
           placeFile(security + "/keys/Dorvane_priv.pem", testcerts::readFile(c.serverKey), 0600) &&
           placeFile(security + "/keys/passphrase", c.phrase, 0600) &&
           placeFile(security + "/crl/OrvexCA.crl", testcerts::readFile(c.crlPem)) &&
           placeFile(security + "/trust-certs/ca.pem", testcerts::readFile(c.caPem)) &&
           testcerts::run({"openssl", "rehash", security + "/trust-certs"}, root + "/rehash.log") == 0;
}

}  // namespace servertest
