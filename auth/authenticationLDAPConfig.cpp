#include "auth/authenticationLDAPConfig.h"

#include <cstdio>

#include "auth/DVNEncryption.h"
#include "auth/authException.h"
#include "auth/authenticationConnector.h"

using Trace = authenticationUtils;

namespace {

constexpr int kConfigError = AuthResult::kDirectoryError;
constexpr int kSqlError = AuthResult::kNotInitialized;

}  // namespace

std::mutex authenticationLDAPConfig::sCreation;
std::unique_ptr<authenticationLDAPConfig> authenticationLDAPConfig::pConfig;

authenticationLDAPConfig& authenticationLDAPConfig::getInstance()
{
    std::lock_guard<std::mutex> guard(sCreation);
    if (!pConfig) {
        std::unique_ptr<authenticationLDAPConfig> made(new authenticationLDAPConfig());
        made->readLDAPServerDetailsFromDB();
        pConfig = std::move(made);
    }
    return *pConfig;
}

void authenticationLDAPConfig::dropInstance()
{
    std::lock_guard<std::mutex> guard(sCreation);
    pConfig.reset();
}

void authenticationLDAPConfig::readSystemConfig(authenticationLDAPConfig& next)
{
    dbl::Connector c(authenticationConnector::kFixedConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    dbl::XResultSetPtr rs = c.executeQuery("SELECT * from ldapsystemconfig ;");
    while (rs && rs->next()) {
        std::string attr = rs->getString("useridattributename");
        next.userIdAttrName = attr.empty() ? std::string(kDefaultUserIdAttr) : attr;
        Trace::trace("userIdAttrName = %s", next.userIdAttrName->c_str());
    }
}

// False when there is no row: the manager, base and servers stay as they are.
bool authenticationLDAPConfig::readAuthentication(authenticationLDAPConfig& next)
{
    dbl::Connector c(authenticationConnector::kFixedConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    dbl::XResultSetPtr rs = c.executeQuery("SELECT * from LDAPAuthentication ;");
    if (!rs || !rs->next())
        return false;
    next.mgrDN = rs->getString("ldapdn");
    Trace::trace("mgrDN = %s", next.mgrDN->c_str());
    std::vector<unsigned char> bytes;
    SecretText password;
    DVNEncryption crypt;
    const bool ok = DVNEncryption::hexToPassword(rs->getString("ldappassword"), bytes) &&
                    crypt.DecryptText(bytes.data(), bytes.size(), password);
    wipeSecret(bytes.data(), bytes.size());
    if (!ok)
        throw authException(kConfigError, "Failed to decrypt LDAP Admin Password");
    next.mgrPW = password;
    const std::string base = rs->getString("userbase");
    if (base.empty())
        throw authException(kConfigError, "UserBase not defined ");
    next.userBase = base;
    Trace::trace("userBase = %s", base.c_str());
    return true;
}

void authenticationLDAPConfig::readHosts(authenticationLDAPConfig& next)
{
    dbl::Connector c(authenticationConnector::kFixedConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    dbl::XResultSetPtr rs = c.executeQuery("SELECT * from LDAPAuthenticationHost order by priority;");
    size_t n = 0;
    while (n < kMaxServers && rs && rs->next()) {
        config& entry = next.ldapConfig[n++];
        entry.ldapHost = rs->getString("hostname");
        entry.ldapPort = rs->getInt("portnumber");
        entry.sslEnabled = rs->getBoolean("sslenabled");
        Trace::trace("hostname = %s", entry.ldapHost.c_str());
        Trace::trace("SSL Enabled = %d", entry.sslEnabled);
        std::printf("LDAP HostName (%s)\nLDAP Port Number (%d)\n%s\n", entry.ldapHost.c_str(), entry.ldapPort,
                    entry.sslEnabled ? "SSL is enabled" : "SSL is disabled ");
    }
    next.available_servers = static_cast<short>(n);
    if (n == 0)
        throw authException(kConfigError, "Configuration Information not available");
}

// Plain ldap:// still works for stored configurations, but passwords then
// cross the network in clear: say so at every load.
void authenticationLDAPConfig::warnOfPlainServers() const
{
    for (short i = 0; i < available_servers; ++i) {
        const config& entry = ldapConfig[static_cast<size_t>(i)];
        if (!entry.sslEnabled) {
            Trace::trace("authenticationLDAPConfig: directory server %s:%d is configured without TLS",
                         entry.ldapHost.c_str(), entry.ldapPort);
            authenticationUtils::authlog("authLdapInsecure", "Server",
                                         entry.ldapHost + ":" + std::to_string(entry.ldapPort));
        }
    }
}

void authenticationLDAPConfig::readLDAPServerDetailsFromDB()
{
    Trace::trace("authenticationLDAPConfig::readLDAPServerDetailsFromDB():enter");
    authenticationLDAPConfig next(*this);
    try {
        readSystemConfig(next);
        if (readAuthentication(next))
            readHosts(next);
    } catch (const authException&) {
        throw;
    } catch (const odbc::SQLException& e) {
        Trace::traceError("authenticationLDAPConfig::readLDAPServerDetailsFromDB(): %d %s", e.getErrorCode(), e.what());
        throw authException(kSqlError, "SQL error");
    } catch (const std::bad_alloc&) {
        throw authException("Could not allocate memory");
    } catch (...) {
        throw authException(kConfigError, "Unknown error");
    }
    *this = next;
    warnOfPlainServers();
    Trace::trace("authenticationLDAPConfig::readLDAPServerDetailsFromDB():exit");
}

int authenticationLDAPConfig::getLDAPConnectionTimeout()
{
    dbl::Connector c(authenticationConnector::kFixedConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    auto stmt = c.prepareStatement("SELECT pc.ParamValue FROM ProcessConfig pc JOIN TypeService ts ON ts.enum = pc.tkService "
                                   "WHERE pc.ParamName = 'LDAPConnectionTimeout' AND ts.Name = ?");
    stmt->setString(1, kDirSyncServiceName);
    dbl::XResultSetPtr rs = c.executeQuery(stmt);
    int timeout = 0;
    while (rs && rs->next()) {
        timeout = rs->getInt("ParamValue");
        Trace::trace("ldapConnectionTimeout = %d", timeout);
    }
    return timeout;
}

void authenticationLDAPConfig::getLDAPServerType()
{
    dbl::Connector c(authenticationConnector::kFixedConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    dbl::XResultSetPtr rs = c.executeQuery("SELECT * from ldapsystemconfig ;");
    while (rs && rs->next()) {
        ldapServerType = rs->getString("tkldapserver");
        Trace::trace("ldapServerType = %s", ldapServerType->c_str());
    }
}

void authenticationLDAPConfig::getUserFilter(const std::string& lowerUserId)
{
    Trace::trace("getUserFilter for userID '%s'", lowerUserId.c_str());
    // Each login starts clean: a user without a row is never searched with another's filter.
    filter.reset();
    dbl::Connector c(authenticationConnector::kFixedConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    auto stmt = c.prepareStatement(
        "SELECT COALESCE(f.Filter, t.StandardIssueFilterString) AS enduserfilter FROM EndUser e "
        "LEFT JOIN DirectoryPluginConfig d ON d.pkid = e.fkDirectoryPluginConfig "
        "LEFT JOIN LDAPFilter f ON f.pkid = d.fkLDAPFilter "
        "LEFT JOIN LDAPSystemConfig s ON 1 = 1 "
        "LEFT JOIN TypeLDAPServer t ON t.enum = s.tkLDAPServer "
        "WHERE my_lower(e.UserID) = ?");
    stmt->setString(1, lowerUserId);
    dbl::XResultSetPtr rs = c.executeQuery(stmt);
    while (rs && rs->next()) {
        filter = rs->getString("enduserfilter");
        Trace::trace("enduserfilter = %s", filter->c_str());
    }
}
