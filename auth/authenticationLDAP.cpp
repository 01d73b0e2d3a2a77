#include "auth/authenticationLDAP.h"

#include <ldap.h>
#include <strings.h>

#include <cctype>
#include <cstring>

#include "Sdl/runtime/PlexorRoot.h"

using Trace = authenticationUtils;

namespace {

constexpr int kAttemptFailed = -1000;
constexpr const char* kTrustFolder = "/usr/local/zq/.security/Dorvane/trust-certs/";
constexpr const char* kActiveDirectoryDisabledOid = "1.2.840.113556.1.4.803";
constexpr const char* kUpnAttribute = "userPrincipalName";
constexpr int kTls12 = LDAP_OPT_X_TLS_PROTOCOL_TLS1_2;
const std::string kRule(72, '-');

bool unusable(int rc) { return rc == LDAP_SERVER_DOWN || rc == LDAP_CONNECT_ERROR || rc == LDAP_BUSY; }

// The manager's bind for a referral the library follows, only where allowed.
int rebindAsManager(LDAP* ld, LDAP_CONST char* url, ber_tag_t, ber_int_t, void* params)
{
    Trace::trace("orvex_ldap_rebind:enter");
    const auto* config = static_cast<const authenticationLDAPConfig*>(params);
    if (!authenticationLDAP::referralAllowed(*config, url)) {
        Trace::trace("orvex_ldap_rebind: referral to %s ignored: not a configured ldaps server", url ? url : "");
        return LDAP_REFERRAL;
    }
    Trace::trace("orvex_ldap_rebind:calling simple bind.");
    berval cred{static_cast<ber_len_t>(config->mgrPW.size()), const_cast<char*>(config->mgrPW.c_str())};
    const int rc = ldap_sasl_bind_s(ld, config->mgrDN ? config->mgrDN->c_str() : "", LDAP_SASL_SIMPLE, &cred,
                                    nullptr, nullptr, nullptr);
    Trace::trace("rebind return: %d", rc);
    return rc;
}

std::string lowerCase(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

void LdapHandleCloser::operator()(LDAP* handle) const
{
    if (handle)
        ldap_unbind_ext_s(handle, nullptr, nullptr);
}

authenticationLDAP::authenticationLDAP() : util(authenticationLDAPConfig::getInstance()) {}

authenticationLDAP::~authenticationLDAP() { disconnect(); }

bool authenticationLDAP::referralAllowed(const authenticationLDAPConfig& config, const char* url)
{
    LDAPURLDesc* desc = nullptr;
    if (!url || ldap_url_parse(url, &desc) != LDAP_URL_SUCCESS)
        return false;
    bool allowed = false;
    if (desc->lud_scheme && strcasecmp(desc->lud_scheme, "ldaps") == 0 && desc->lud_host) {
        const int port = desc->lud_port ? desc->lud_port : LDAPS_PORT;
        for (short i = 0; i < config.available_servers && !allowed; ++i) {
            const authenticationLDAPConfig::config& entry = config.ldapConfig[static_cast<size_t>(i)];
            allowed = strcasecmp(entry.ldapHost.c_str(), desc->lud_host) == 0 && entry.ldapPort == port;
        }
    }
    ldap_free_urldesc(desc);
    return allowed;
}

int authenticationLDAP::ldapErrorCodeMapping(int ldapCode)
{
    return ldapCode == LDAP_BUSY || ldapCode == LDAP_UNAVAILABLE ? AuthResult::kDirectoryBusy
                                                                 : AuthResult::kDirectoryError;
}

bool authenticationLDAP::setOptions(LDAP* handle, bool tls)
{
    if (tls) {
        Trace::trace("setting LDAP option LDAP_OPT_X_TLS_HARD");
        const int hard = LDAP_OPT_X_TLS_HARD;
        const std::string trust = plexorPath(kTrustFolder);
        const int fresh = 0;
        if (ldap_set_option(handle, LDAP_OPT_X_TLS_REQUIRE_CERT, &hard) != LDAP_OPT_SUCCESS ||
            ldap_set_option(handle, LDAP_OPT_X_TLS_CACERTDIR, trust.c_str()) != LDAP_OPT_SUCCESS ||
            ldap_set_option(handle, LDAP_OPT_X_TLS_PROTOCOL_MIN, &kTls12) != LDAP_OPT_SUCCESS ||
            ldap_set_option(handle, LDAP_OPT_X_TLS_NEWCTX, &fresh) != LDAP_OPT_SUCCESS) {
            Trace::trace("LDAP set TLS options failed");
            return false;
        }
    }
    int seconds = util.getLDAPConnectionTimeout();
    if (seconds <= 0)
        seconds = kDefaultConnectTimeout;
    timeval network{seconds, 0};
    int rc = ldap_set_option(handle, LDAP_OPT_NETWORK_TIMEOUT, &network);
    Trace::trace("LDAP set LDAP_OPT_NETWORK_TIMEOUT option set to %d seconds", seconds);
    if (rc != LDAP_OPT_SUCCESS) {
        Trace::trace("LDAP set LDAP_OPT_NETWORK_TIMEOUT option error:%d : %s", rc, ldap_err2string(rc));
        return false;
    }
    timeval operation{kOperationTimeout, 0};
    rc = ldap_set_option(handle, LDAP_OPT_TIMEOUT, &operation);
    const int version = LDAP_VERSION3;
    if (rc == LDAP_OPT_SUCCESS)
        rc = ldap_set_option(handle, LDAP_OPT_PROTOCOL_VERSION, &version);
    if (rc != LDAP_OPT_SUCCESS) {
        Trace::trace("LDAP set version option error:%d : %s", rc, ldap_err2string(rc));
        return false;
    }
    const int deref = LDAP_DEREF_ALWAYS;
    rc = ldap_set_option(handle, LDAP_OPT_DEREF, &deref);
    if (rc != LDAP_OPT_SUCCESS) {
        Trace::trace("LDAP set option LDAP_OPT_DEREF error:%d : %s", rc, ldap_err2string(rc));
        return false;
    }
    ldap_set_option(handle, LDAP_OPT_REFERRALS, LDAP_OPT_ON);
    Trace::trace("Setting the REBIND function");
    ldap_set_rebind_proc(handle, rebindAsManager, &util);
    return true;
}

int authenticationLDAP::attempt(int i, const std::string& dn, const SecretText& password, LdapHandle& handle,
                                bool& unusableServer)
{
    unusableServer = false;
    const authenticationLDAPConfig::config& entry = util.ldapConfig[static_cast<size_t>(i)];
    const std::string url =
        std::string(entry.sslEnabled ? "ldaps://" : "ldap://") + entry.ldapHost + ":" + std::to_string(entry.ldapPort);
    Trace::trace(entry.sslEnabled ? "Authenticating with SSL enabled (%d)-(%s)" : "Authenticating with SSL not enabled (%d)-(%s)",
                 i, url.c_str());
    handle.reset();
    if (url.size() > kMaxUrl) {
        Trace::trace("Can not initialize this server.");
        return kAttemptFailed;
    }
    LDAP* raw = nullptr;
    const int init = ldap_initialize(&raw, url.c_str());
    Trace::trace(entry.sslEnabled ? "LDAP initialize with SSL Return Code (%d)" : "LDAP initialize non-SSL Return Code (%d)",
                 init);
    handle.reset(raw);
    if (init != LDAP_SUCCESS || !raw) {
        Trace::trace("Can not initialize this server.");
        return kAttemptFailed;
    }
    if (!setOptions(raw, entry.sslEnabled)) {
        handle.reset();
        return kAttemptFailed;
    }
    berval cred{static_cast<ber_len_t>(password.size()), const_cast<char*>(password.c_str())};
    const int rc = ldap_sasl_bind_s(raw, dn.c_str(), LDAP_SASL_SIMPLE, &cred, nullptr, nullptr, nullptr);
    if (rc == LDAP_SUCCESS) {
        Trace::trace("LDAP authentication bind SUCCESS for %s", dn.c_str());
    } else if (rc == LDAP_INVALID_CREDENTIALS) {
        Trace::trace("LDAP authentication bind failed: INVALID_CREDENTIALS");
        Trace::trace("LDAP authentication bind failed.  LDAP code: %d", rc);
    } else if (unusable(rc)) {
        Trace::trace("LDAP authentication bind failed.  LDAP code: %d", rc);
        Trace::trace("Connection # (%d): failed (%d) (%s)", i, rc, ldap_err2string(rc));
        Trace::trace("Details :: %s %d", entry.ldapHost.c_str(), entry.ldapPort);
        Trace::trace("%s", kRule.c_str());
        char* diagnostic = nullptr;
        if (ldap_get_option(raw, LDAP_OPT_DIAGNOSTIC_MESSAGE, &diagnostic) == LDAP_OPT_SUCCESS && diagnostic) {
            Trace::trace("Failed Due To : %s", diagnostic);
            ldap_memfree(diagnostic);
        }
        handle.reset();
        unusableServer = true;
        return kAttemptFailed;
    } else {
        Trace::trace("LDAP authentication bind failed. LDAP code: %d", rc);
        Trace::trace("LDAP authentication bind failed. LDAP message: %s", ldap_err2string(rc));
    }
    return rc;
}

int authenticationLDAP::authenticate(const std::string& dn, const SecretText& password, LdapHandle& handle)
{
    Trace::trace("authenticationLDAP::Authenticate():enter");
    Trace::trace("Available Servers (%d)", util.available_servers);
    int i = ldapInitialized && mgrUrlCount >= 1 && mgrUrlCount < util.available_servers ? mgrUrlCount : 0;
    while (i < util.available_servers) {
        bool unusableServer = false;
        const int rc = attempt(i, dn, password, handle, unusableServer);
        if (rc == kAttemptFailed) {
            // The user bind's own server going down restarts the scan once.
            if (unusableServer && mgrUrlCount > 0 && mgrUrlCount == i) {
                mgrUrlCount = -1;
                i = 0;
            } else {
                ++i;
            }
            continue;
        }
        const authenticationLDAPConfig::config& entry = util.ldapConfig[static_cast<size_t>(i)];
        Trace::trace("Connection # (%d): sucessful", i);
        Trace::trace("Details :: %s %d", entry.ldapHost.c_str(), entry.ldapPort);
        Trace::trace("%s", kRule.c_str());
        if (!ldapInitialized)
            mgrUrlCount = static_cast<short>(i);
        Trace::trace("authenticationLDAP::Authenticate():mgrUrlCount(%d), count(%d)", mgrUrlCount, i + 1);
        Trace::trace("authenticationLDAP::Authenticate():exit(%d)", rc);
        return rc;
    }
    Trace::trace("authenticationLDAP::Authenticate():exit AUTH_NOT_INITIALIZED");
    return -1;
}

int authenticationLDAP::connect()
{
    Trace::trace("authenticationLDAP::connect():enter");
    const int rc = authenticate(util.mgrDN.value_or(""), util.mgrPW, ldAdmin);
    if (rc == 0) {
        Trace::trace("Authentication of LDAP administrator successful.");
        ldapInitialized = true;
        Trace::trace("authenticationLDAP::connection(): OK.  LDAP Code: %d", rc);
        return 0;
    }
    Trace::trace("authenticationLDAP::connect(): LDAP Code: %d", rc);
    ldAdmin.reset();
    Trace::trace("authenticationLDAP::connect():Exit on Error");
    return -1;
}

int authenticationLDAP::resetConnection()
{
    ldAdmin.reset();
    ldapInitialized = false;
    mgrUrlCount = -1;
    const int rc = connect();
    Trace::trace("authenticationLDAP::ResetConnection(): LDAP Code: %d", rc);
    return rc;
}

void authenticationLDAP::disconnect()
{
    ldAdmin.reset();
    ldapInitialized = false;
}

std::string authenticationLDAP::searchBase(const std::string& userId) const
{
    if (util.userIdAttrName != std::string(kUpnAttribute))
        return util.userBase.value_or("");
    const size_t at = userId.find('@');
    if (at == std::string::npos)
        return std::string();
    std::string base;
    const std::string domain = userId.substr(at + 1);
    size_t start = 0;
    while (start <= domain.size()) {
        const size_t dot = std::min(domain.find('.', start), domain.size());
        std::string piece;
        authenticationUtils::escapeLDAPSpecialChars(domain.substr(start, dot - start), piece);
        Trace::trace("result token : %s", piece.c_str());
        base += (base.empty() ? "dc=" : ", dc=") + piece;
        start = dot + 1;
    }
    return base;
}

std::string authenticationLDAP::searchFilter(const std::string& escapedUserId) const
{
    const std::string attr = util.userIdAttrName.value_or("");
    const std::string& custom = *util.filter;
    if (custom.find(kActiveDirectoryDisabledOid) != std::string::npos && util.ldapServerType &&
        !util.ldapServerType->empty() && (*util.ldapServerType)[0] == '3')
        return "(&(&(objectclass=user)(!(objectclass=Computer)))(" + attr + "=" + escapedUserId + "))";
    return "(&" + custom + "(" + attr + "=" + escapedUserId + "))";
}

// 0 with the entry's DN, or the search's failure as the check's code.
int authenticationLDAP::findUser(const std::string& base, const std::string& filter, std::string& dn)
{
    timeval limit{kOperationTimeout, 0};
    LDAPMessage* result = nullptr;
    auto search = [&] {
        if (result)
            ldap_msgfree(result);
        result = nullptr;
        return ldap_search_ext_s(ldAdmin.get(), base.c_str(), LDAP_SCOPE_SUBTREE, filter.c_str(), nullptr, 0, nullptr,
                                 nullptr, &limit, 0, &result);
    };
    int rc = search();
    Trace::trace("LDAP Search complete. Code: %d", rc);
    int code = 0;
    if (rc != LDAP_SUCCESS) {
        Trace::trace("Failed to find user in directory: LDAP code: %d", rc);
        if (rc == LDAP_CONNECT_ERROR || rc == LDAP_SERVER_DOWN) {
            Trace::trace("Server connect error - attempting to reconnect to LDAP server.");
            if (resetConnection() != 0) {
                Trace::trace("Fail to reset connection.");
                Trace::trace("authenticationLDAP::authenticateUserWithPassword():reset error(%d)", AuthResult::kReconnectFailed);
                code = AuthResult::kReconnectFailed;
            } else {
                Trace::trace("Reconnected: second search for User base: '%s'", base.c_str());
                rc = search();
                if (rc != LDAP_SUCCESS) {
                    Trace::trace("2nd search failure getting user entry: %s", ldap_err2string(rc));
                    Trace::trace("authenticationLDAP::authenticateUserWithPassword():Exit on Error(%d)", ldapErrorCodeMapping(rc));
                    code = AuthResult::kDirectoryError;
                }
            }
        } else {
            Trace::trace("LDAP failure getting user entry: %s", ldap_err2string(rc));
            Trace::trace("authenticationLDAP::authenticateUserWithPassword():Exit on LDAP error(%d)", ldapErrorCodeMapping(rc));
            code = AuthResult::kDirectoryError;
        }
    }
    if (code == 0) {
        LDAPMessage* entry = ldap_first_entry(ldAdmin.get(), result);
        if (!entry) {
            Trace::trace("LDAP search failed.  Could not find user.");
            Trace::trace("authenticationLDAP::authenticateUserWithPassword():Exit on Error");
            code = AuthResult::kNotAccepted;
        } else {
            Trace::trace("Get DN of entry.");
            char* name = ldap_get_dn(ldAdmin.get(), entry);
            dn = name ? name : "";
            if (name)
                ldap_memfree(name);
            Trace::trace("Got DN: %s", dn.c_str());
        }
    }
    if (result)
        ldap_msgfree(result);
    return code;
}

// 0 with the password text and the escaped user id, else the check's code.
int authenticationLDAP::checkInputs(const std::string& userId, const unsigned char* password, int passwordLength,
                                    SecretText& text, std::string& escaped)
{
    if (passwordLength > kMaxPassword)
        return AuthResult::kBadPassword;
    // A user id is refused whole rather than cut at an embedded zero byte.
    if (userId.empty() || userId.find('\0') != std::string::npos) {
        Trace::trace("LDAP userid is NULL.");
        Trace::trace("authenticationLDAP::authenticateUserWithPassword():Exit on Null userid");
        return AuthResult::kBadUserId;
    }
    Trace::trace("LDAP userid is '%s'", userId.c_str());
    if (!password) {
        Trace::trace("Access is denied when password is NULL.");
        Trace::trace("authenticationLDAP::authenticateUserWithPassword():Exit on Null password");
        return AuthResult::kBadPassword;
    }
    text = enteredText(password, passwordLength);
    if (text.empty()) {
        Trace::trace("authenticationLDAP::authenticateUserWithPassword(): Access is denied when password is empty.");
        return AuthResult::kBadPassword;
    }
    if (authenticationUtils::escapeLDAPSpecialCharsForFilter(userId, escaped) != 1) {
        Trace::trace("authenticationLDAP::authenticateUserWithPassword(): Exit on Userid Length Error");
        return AuthResult::kBadUserId;
    }
    return AuthResult::kSuccess;
}

int authenticationLDAP::bindUser(const std::string& dn, const SecretText& password)
{
    Trace::trace("Attempt to authenticate DN: %s", dn.c_str());
    LdapHandle user;
    const int rc = authenticate(dn, password, user);
    if (rc == LDAP_INVALID_CREDENTIALS) {
        Trace::trace("authenticateUserWithPassword():Unable to authenticate. LDAP error: %d", rc);
        return AuthResult::kNotAccepted;
    }
    if (rc != 0) {
        Trace::trace("authenticateUserWithPassword():LDAP error %d", rc);
        Trace::trace("authenticateUserWithPassword():Exit on Error(%d)", ldapErrorCodeMapping(rc));
        return AuthResult::kDirectoryError;
    }
    Trace::trace("authenticationLDAP::authenticateUserWithPassword():Exit(%d)", 0);
    Trace::trace("Successfully authenticated user: %s", dn.c_str());
    return AuthResult::kSuccess;
}

int authenticationLDAP::authenticateUserWithPassword(const std::string& userId, const unsigned char* password,
                                                     int passwordLength, bool)
{
    Trace::trace("authenticationLDAP::authenticateUserWithPassword():enter");
    SecretText text;
    std::string escaped;
    const int input = checkInputs(userId, password, passwordLength, text, escaped);
    if (input != AuthResult::kSuccess)
        return input;
    if (!ldapInitialized) {
        Trace::trace("LDAP not initialized...connecting... ");
        const int rc = connect();
        Trace::trace("LDAP Connect: Returned from connect with rc: %d ", rc);
        if (rc != 0) {
            Trace::trace("Failure to initialize (connect) to LDAP server.");
            Trace::trace("authenticationLDAP::authenticateUserWithPassword():Exit on LDAP error: %d", rc);
            return AuthResult::kNotInitialized;
        }
    }
    Trace::trace("UTF8 userid is '%s' length '%d'", escaped.c_str(), static_cast<int>(escaped.size()));
    if (util.userIdAttrName)
        Trace::trace("util.userIdAttrName length '%d'", static_cast<int>(util.userIdAttrName->size()));
    else
        Trace::trace("util.userIdAttrName is null");
    const std::string lower = lowerCase(userId);
    Trace::trace("userId converted to lower case [%s]", lower.c_str());
    util.getUserFilter(lower);
    Trace::trace("custom filter returned: '%s'", util.filter ? util.filter->c_str() : "");
    if (!util.filter) {
        Trace::trace("util.filter is null; could be a DB issue");
        disconnect();
        return AuthResult::kNotInitialized;
    }
    util.getLDAPServerType();
    Trace::trace("util.ldapServerType: '%s'", util.ldapServerType ? util.ldapServerType->c_str() : "");
    const std::string filter = searchFilter(escaped);
    Trace::trace("Retrieve the specified user entry: %s", filter.c_str());
    const std::string base = searchBase(userId);
    Trace::trace("LDAP Search for User base: '%s'", base.c_str());
    std::string dn;
    int code = findUser(base, filter, dn);
    if (code == AuthResult::kSuccess)
        code = bindUser(dn, text);
    disconnect();
    return code;
}
