#pragma once
// Checks an end user's password against the corporate directory: binds as
// the configured manager, finds the user's entry by user id and binds again
// with the entry's name and the password. One object per login; every
// directory handle it opens is released by the end of the call.

#include <memory>
#include <string>

#include "auth/authenticationLDAPConfig.h"

typedef struct ldap LDAP;

struct LdapHandleCloser {
    void operator()(LDAP* handle) const;
};
using LdapHandle = std::unique_ptr<LDAP, LdapHandleCloser>;

class authenticationLDAP {
public:
    static constexpr int kMaxPassword = 128;
    static constexpr size_t kMaxUserId = 1024;
    static constexpr size_t kMaxUrl = 1023;
    static constexpr int kDefaultConnectTimeout = 10;   // seconds, when none is configured
    static constexpr int kOperationTimeout = 30;        // seconds for one bind or search

    // Takes the configuration (which may throw its authException).
    authenticationLDAP();
    ~authenticationLDAP();

    int authenticateUserWithPassword(const std::string& userId, const unsigned char* password, int passwordLength,
                                     bool periodicReset);
    int authenticate(const std::string& dn, const SecretText& password, LdapHandle& handle);
    int connect();
    int resetConnection();
    void disconnect();
    static int ldapErrorCodeMapping(int ldapCode);

    // A referral is followed only over ldaps to a host and port of the configuration.
    static bool referralAllowed(const authenticationLDAPConfig& config, const char* url);
    int mgrUrlCount = -1;

private:
    // One attempt on server i: the bind's result, or kAttemptFailed (then
    // unusableServer tells a server down or busy from a failed set-up).
    int attempt(int i, const std::string& dn, const SecretText& password, LdapHandle& handle, bool& unusableServer);
    bool setOptions(LDAP* handle, bool tls);
    std::string searchBase(const std::string& userId) const;
    std::string searchFilter(const std::string& escapedUserId) const;
    int findUser(const std::string& base, const std::string& filter, std::string& dn);
    int checkInputs(const std::string& userId, const unsigned char* password, int passwordLength, SecretText& text,
                    std::string& escaped);
    int bindUser(const std::string& dn, const SecretText& password);

    authenticationLDAPConfig& util;
    bool ldapInitialized = false;
    LdapHandle ldAdmin;
};
