#pragma once
// What the LDAP bind needs of the corporate directory: the servers in
// connection order, the manager account, the search base and the user-id
// attribute, read from the configuration database; per login the user's
// filter and the server type. One object for the process, used on the
// directory thread. A refresh is built whole on a copy and then put in
// place, so a failed one leaves the configuration as it was.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "auth/authenticationUtils.h"

class authenticationLDAPConfig {
public:
    struct config {
        std::string ldapHost;
        int ldapPort = 389;
        bool sslEnabled = false;
    };
    static constexpr size_t kMaxServers = 64;
    static constexpr const char* kDefaultUserIdAttr = "sAMAccountName";
    // How the configuration database names the directory synchronisation service.
    static constexpr const char* kDirSyncServiceName = "Orvex DirSync";

    virtual ~authenticationLDAPConfig() = default;

    // Reads the configuration on first use; throws authException when that fails.
    static authenticationLDAPConfig& getInstance();
    // Forgets the object, so the next getInstance reads again.
    static void dropInstance();

    void readLDAPServerDetailsFromDB();
    int getLDAPConnectionTimeout();
    void getLDAPServerType();
    void getUserFilter(const std::string& lowerUserId);

    std::vector<config> ldapConfig;   // only the first available_servers are valid
    std::optional<std::string> mgrDN;
    SecretText mgrPW;
    std::optional<std::string> userBase;
    std::optional<std::string> userIdAttrName;
    std::optional<std::string> filter;
    std::optional<std::string> ldapServerType;
    short available_servers = 0;

private:
    authenticationLDAPConfig() : ldapConfig(kMaxServers) {}
    // The steps of a read, each into the copy being built.
    void readSystemConfig(authenticationLDAPConfig& next);
    bool readAuthentication(authenticationLDAPConfig& next);
    void readHosts(authenticationLDAPConfig& next);
    void warnOfPlainServers() const;

    static std::mutex sCreation;
    static std::unique_ptr<authenticationLDAPConfig> pConfig;
};
