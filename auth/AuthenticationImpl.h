#pragma once
// The authentication library's one entry: the login by user name with a
// password or a PIN, and the credential maintenance operations. A fresh
// object serves each check; all shared state lives below it.

#include <string>

#include "auth/CredentialProcedures.h"
#include "auth/Credentials.h"
#include "auth/authenticationDB.h"
#include "auth/authenticationSSO.h"

class Authentication {
public:
    virtual ~Authentication() = default;
    virtual LoginResult login(const char* context, bool, bool, Credentials credentials, bool periodicReset) = 0;
    virtual LoginResult logout(const char* context, bool) = 0;
    virtual void readLDAPServerDetails() = 0;
};

class AuthenticationImpl : public Authentication {
public:
    explicit AuthenticationImpl(CredentialProcedures& procedures = defaultCredentialProcedures())
        : mProcedures(&procedures)
    {
    }

    LoginResult login(const char* context, bool, bool, Credentials credentials, bool periodicReset) override;
    LoginResult logout(const char* context, bool) override;
    void readLDAPServerDetails() override;

    bool retrieveCredential(const Credentials& credentials, std::string& userId, SecretText& credential, bool& isPin,
                            int& length, LoginResult& result);
    void setResults(const std::string& userId, int code, const authenticationDB& store, LoginResult& result);
    LoginResult validateUser(const std::string& userId);
    int readCredential(const std::string& userId, const std::string& type, CredentialResult& out);
    int readCredentialPolicy(const std::string& policyOID, CredentialPolicyResult& out);
    // callersID is the id of the authenticated caller, never one taken from the request.
    int updateCredential(Credentials credentials, const std::string& callersID, bool validateOnly);
    int verifyCredential(Credentials credentials, const std::string& callersID);
    int updateFullCredential(const std::string& credentialOID, int userCantChange, int mustChange, int doesNotExpire,
                             const std::string& policyOID, int isInactive, int adminLock, int hackLock);
    std::string getEncryptedPassword(const std::string& userId);
    std::string getApplicationCredential(const std::string& userId);

    // Token logins (single-sign-on ticket or cookie, OAuth token) and the
    // token validation's session cache.
    LoginResultSSO login(identityType type, const char* token, int length);
    bool OAuth_Validate(const char* token, LoginResultSSO& result);
    std::string getCookie(const std::string& host);
    // The handle is the HTTP client's (a CURL handle).
    void addCookiesToCache(void* handle, const std::string& host);
    std::string GetLocalHostName();
    // The Basic authorization line, cached; empty with result's code set when none can be made.
    std::string getAuthHeader(LoginResultSSO& result);

private:
    CredentialProcedures* mProcedures;
};
