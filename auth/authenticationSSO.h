#pragma once
// Logins that carry a token instead of a password: the single-sign-on
// ticket or cookie, judged by the platform's single-sign-on client, and the
// OAuth access token, validated by the cluster's token service. Also the
// process-wide cache the token validation keeps its session in.

#include <map>
#include <mutex>
#include <string>
#include <vector>

enum identityType { SERVICE_TICKET = 0, SESSION_COOKIE = 1, OAUTH_TOKEN = 2 };

// Result codes of a token login (code_).
namespace SsoCode {
inline constexpr int kInternal = -1;
inline constexpr int kLoggedIn = 0;
inline constexpr int kFailed = 1;
inline constexpr int kServerUnreachable = 2;
inline constexpr int kDisabled = 3;
inline constexpr int kUserInactive = 4;
inline constexpr int kUserNotInDb = 5;
inline constexpr int kLdapUnreachable = 6;
inline constexpr int kServerConfiguration = 7;
inline constexpr int kBadCharacter = 8;
inline constexpr int kTokenValid = 10;
inline constexpr int kTokenMissing = 11;
inline constexpr int kNotAuthorized = 12;
inline constexpr int kNoHost = 13;
inline constexpr int kRequestFailed = 14;
inline constexpr int kBodyMissing = 15;
inline constexpr int kInvalidToken = 16;
inline constexpr int kNoAdministrator = 17;
inline constexpr int kOAuthInternal = 18;
}  // namespace SsoCode

struct LoginResultSSO {
    static constexpr size_t kUserNameSize = 128;

    // False (and nothing copied) for a name that does not fit.
    bool setUserName(const std::string& name);

    char userName[kUserNameSize] = {};
    std::vector<std::string> scope;
    std::string tokenType;
    bool result_ = false;
    int code_ = SsoCode::kFailed;
};

// The session cache of the token validation: cookies per endpoint host,
// the Basic authorization line and the local host name. Every access holds
// its lock for that access only.
class SsoSessionCache {
public:
    static constexpr const char* kHostName = "hostname";
    static constexpr const char* kAuthHeader = "authHeader";

    std::string get(const std::string& key);
    void put(const std::string& key, const std::string& value);
    // Everything goes, values wiped.
    void clear();

private:
    std::mutex mLock;
    std::map<std::string, std::string> mEntries;
};

SsoSessionCache& ssoCacheMap();

// What the deployment sets for token logins, in the platform preferences
// "sso": the single-sign-on client's program and fixed options, its time
// limit, and the token service's port.
struct SsoSettings {
    static constexpr int kDefaultClientSeconds = 30;
    static constexpr int kDefaultServicePort = 8443;

    std::vector<std::string> clientCommand;
    int clientSeconds = kDefaultClientSeconds;
    int servicePort = kDefaultServicePort;

    static SsoSettings read();
};

namespace ssoPaths {
inline constexpr const char* kSsoConfig = "/usr/local/platform/sso/conf/SSOConfig.xml";
inline constexpr const char* kTrustCerts = "/usr/local/platform/.security/tomcat/trust-certs";
}  // namespace ssoPaths

// A program run with an argument vector (no shell) and a time limit; its
// standard output up to maxOutput bytes. False when it could not start or
// was stopped at the limit.
bool runProgram(const std::vector<std::string>& argv, int seconds, size_t maxOutput, std::string& output);
