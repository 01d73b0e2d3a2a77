// OAuth token validation: the token posted over HTTPS to the token service
// of the node that issued it, the session cookies and Basic line kept in
// the session cache, and the answer read through the response records.

#include <curl/curl.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "Sdl/runtime/PlexorRoot.h"
#include "auth/AuthenticationImpl.h"
#include "auth/json/IMSJsonParser_Validate.h"

using Trace = authenticationUtils;

namespace {

constexpr const char* kValidatePath = "/ssosp/token/validate";
constexpr const char* kBodyPrefix = "access_token=";
constexpr const char* kContentType = "Content-Type: application/x-www-form-urlencoded";
constexpr const char* kAuthPrefix = "Authorization:Basic ";
constexpr long kConnectTimeoutMs = 10000;
constexpr long kTotalTimeoutMs = 30000;
constexpr size_t kMaxBody = 1 << 20;      // a token answer is small; more is refused
constexpr size_t kCookieNameField = 5;    // cookie-file layout: tab-separated, name then value
constexpr long kStatusOk = 200, kStatusBadRequest = 400, kStatusUnauthorized = 401, kStatusNotAllowed = 405;
const char* const kSessionCookies[] = {"JSESSIONID", "JSESSIONIDSSO"};

// The response body, bounded.
struct MemoryStruct {
    std::string memory;
};

size_t writeCallback(char* data, size_t size, size_t count, void* buffer)
{
    auto* body = static_cast<MemoryStruct*>(buffer);
    const size_t n = size * count;
    if (body->memory.size() + n > kMaxBody) {
        Trace::trace("not enough memory (realloc returned NULL)\n");
        return 0;
    }
    body->memory.append(data, n);
    return n;
}

bool hostNameText(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '.' && c != '-')
            return false;
    return true;
}

int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard Base64 with padding; text that is not Base64 decodes to empty text.
std::string b64_decode(const std::string& text)
{
    Trace::trace("AuthenticationImpl::b64_decode:enter");
    if (text.size() % 4 != 0)
        return std::string();
    std::string out;
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            const bool last = i + 4 == text.size();
            if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
                v[k] = 0;
                ++pad;
            } else if ((v[k] = base64Value(c)) < 0 || pad) {
                return std::string();
            }
        }
        const unsigned triple = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>(triple >> 16));
        if (pad < 2) out.push_back(static_cast<char>((triple >> 8) & 0xFF));
        if (pad < 1) out.push_back(static_cast<char>(triple & 0xFF));
    }
    return out;
}

std::string b64_encode(const std::string& text)
{
    Trace::trace("AuthenticationImpl::b64_encode:enter");
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3) {
        unsigned triple = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) triple |= static_cast<unsigned char>(text[i + 1]) << 8;
        if (i + 2 < text.size()) triple |= static_cast<unsigned char>(text[i + 2]);
        out.push_back(kAlphabet[(triple >> 18) & 0x3F]);
        out.push_back(kAlphabet[(triple >> 12) & 0x3F]);
        out.push_back(i + 1 < text.size() ? kAlphabet[(triple >> 6) & 0x3F] : '=');
        out.push_back(i + 2 < text.size() ? kAlphabet[triple & 0x3F] : '=');
    }
    return out;
}

// The endpoint host of a token: this node for the new format, the issuing node for the old one.
bool endpointHost(AuthenticationImpl& auth, const char* token, std::string& host, LoginResultSSO& result)
{
    if (std::strchr(token, '.')) {
        Trace::trace("AuthenticationImpl:: new token format, send request to same node");
        host = auth.GetLocalHostName();
        return true;
    }
    Trace::trace("AuthenticationImpl:: old token format");
    SecretText decoded(b64_decode(token));
    const size_t colon = decoded.str().find(':');
    if (colon == std::string::npos) {
        Trace::trace("AuthenticationImpl::Invalid token");
        result.code_ = SsoCode::kInvalidToken;
        return false;
    }
    // The first non-empty field before a ':'.
    const std::string& text = decoded.str();
    size_t start = 0;
    while (start < text.size() && text[start] == ':')
        ++start;
    const std::string serviceId = text.substr(start, text.find(':', start) - start);
    Trace::trace("AuthenticationImpl:: serviceId %s", serviceId.c_str());
    host = authenticationDB().getHostName(serviceId);
    return true;
}

// One exchange's client state, released on every path.
CURL* newHandle()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready ? curl_easy_init() : nullptr;
}

struct Exchange {
    CURL* handle = newHandle();
    curl_slist* headers = nullptr;
    MemoryStruct body;
    SecretText post;
    char error[CURL_ERROR_SIZE] = {};
    ~Exchange()
    {
        curl_slist_free_all(headers);
        if (handle)
            curl_easy_cleanup(handle);
    }
    void useHeaders(const std::string& authorization)
    {
        curl_slist_free_all(headers);
        headers = nullptr;
        if (!authorization.empty())
            headers = curl_slist_append(headers, authorization.c_str());
        headers = curl_slist_append(headers, kContentType);
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    }
};

void prepare(Exchange& x, const std::string& host, const char* token)
{
    const std::string url = "https://" + host + ":" + std::to_string(SsoSettings::read().servicePort) + kValidatePath;
    curl_easy_setopt(x.handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(x.handle, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(x.handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(x.handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(x.handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(x.handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(x.handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(x.handle, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(x.handle, CURLOPT_CAPATH, plexorPath(ssoPaths::kTrustCerts).c_str());
    curl_easy_setopt(x.handle, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(x.handle, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
    std::string body;
    body.reserve(std::strlen(kBodyPrefix) + std::strlen(token));
    body.append(kBodyPrefix).append(token);
    x.post = SecretText(std::move(body));
    curl_easy_setopt(x.handle, CURLOPT_POSTFIELDS, x.post.c_str());
    curl_easy_setopt(x.handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(x.post.size()));
    Trace::trace("AuthentionImpl:: Added access token as post param");
    curl_easy_setopt(x.handle, CURLOPT_ERRORBUFFER, x.error);
    curl_easy_setopt(x.handle, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt(x.handle, CURLOPT_WRITEDATA, &x.body);
}

// Each cached cookie handed to the cookie engine on its own, bound to the
// endpoint host and to https, so both travel and only there.
void setCachedCookies(Exchange& x, const std::string& cookies, const std::string& host)
{
    Trace::trace("AuthenticationImpl:: setting cookies for host %s", host.c_str());
    std::istringstream parts(cookies);
    for (std::string cookie; std::getline(parts, cookie, ';');) {
        const size_t equals = cookie.find('=');
        if (equals == std::string::npos)
            continue;
        SecretText line(host + "\tFALSE\t/\tTRUE\t0\t" + cookie.substr(0, equals) + "\t" + cookie.substr(equals + 1));
        wipeSecret(cookie);
        const CURLcode rc = curl_easy_setopt(x.handle, CURLOPT_COOKIELIST, line.c_str());
        if (rc != CURLE_OK)
            Trace::trace("curl set cookie failed - %s", curl_easy_strerror(rc));
        else
            Trace::trace("AuthenticationImpl::Added Cookie header");
    }
}

bool executeCurl(AuthenticationImpl& auth, Exchange& x, long& status, const std::string& host, bool saveCookies)
{
    x.body.memory.clear();
    const CURLcode rc = curl_easy_perform(x.handle);
    status = 0;
    curl_easy_getinfo(x.handle, CURLINFO_RESPONSE_CODE, &status);
    if (rc != CURLE_OK) {
        Trace::trace("Error: HTTP post request unsuccessful - %d", static_cast<int>(rc));
        Trace::trace("AuthenticationImpl:: %s", x.error);
        return false;
    }
    Trace::trace("HTTP Post operation successful");
    if (saveCookies) {
        auth.addCookiesToCache(x.handle, host);
        Trace::trace("AuthenticationImpl:: cookies stored for host %s", host.c_str());
    }
    return true;
}

bool htmlAnswer(Exchange& x)
{
    char* type = nullptr;
    curl_easy_getinfo(x.handle, CURLINFO_CONTENT_TYPE, &type);
    return type && std::strstr(type, "html");
}

void successAnswer(const std::string& body, LoginResultSSO& result)
{
    IMSJsonParser_Validate_API_ResponseCfg r;
    r.parseBuffer(r.mParser, body.c_str(), "");
    // A valid token names its user; one without a name, or with a name
    // longer than the field holds, logs nobody in.
    if (r.user_id.m.empty() || !result.setUserName(r.user_id.m)) {
        Trace::trace("AuthenticationImpl:: user_id missing or too long (%d)", static_cast<int>(r.user_id.m.size()));
        result.code_ = SsoCode::kOAuthInternal;
        result.result_ = false;
        return;
    }
    result.result_ = true;
    result.code_ = SsoCode::kTokenValid;
    result.tokenType = r.token_type.m;
    for (const CJSONString& s : r.scope.elems) {
        Trace::trace("scope is: %s", s.m.c_str());
        result.scope.push_back(s.m);
    }
}

struct Description {
    const char* text;
    int code;
};
constexpr Description kDescriptions[] = {{"Missing access token", SsoCode::kTokenMissing},
                                         {"Missing request body", SsoCode::kBodyMissing},
                                         {"Invalid access token ", SsoCode::kInvalidToken}};

void errorAnswer(const std::string& body, LoginResultSSO& result)
{
    IMSJsonParser_Validate_API_Error_ResponseCfg r;
    r.parseBuffer(r.mParser, body.c_str(), "");
    Trace::trace("Error description -  %s", r.error_description.m.c_str());
    for (const Description& d : kDescriptions)
        if (r.error_description.m == d.text)
            result.code_ = d.code;
}

bool judge(long status, const std::string& body, LoginResultSSO& result)
{
    switch (status) {
    case kStatusOk:
        Trace::trace("HTTP 200:");
        successAnswer(body, result);
        return result.result_;
    case kStatusBadRequest:
        Trace::trace("HTTP 400:");
        errorAnswer(body, result);
        return false;
    case kStatusUnauthorized:
        Trace::trace("HTTP 401:");
        result.code_ = SsoCode::kNotAuthorized;
        return false;
    case kStatusNotAllowed:
        Trace::trace("HTTP 405:");
        result.code_ = SsoCode::kOAuthInternal;
        return false;
    default:
        Trace::trace("unknown HTTP code - %d", static_cast<int>(status));
        result.code_ = SsoCode::kOAuthInternal;
        return false;
    }
}

}  // namespace

std::string AuthenticationImpl::getAuthHeader(LoginResultSSO& result)
{
    Trace::trace("AuthenticationImpl::getAuthHeader:enter");
    std::string cached = ssoCacheMap().get(SsoSessionCache::kAuthHeader);
    if (!cached.empty()) {
        Trace::trace("AuthenticationImpl:: reading auth header from cache");
        return cached;
    }
    authenticationDB store(*mProcedures);
    const std::string admin = store.getAdminUserName();
    if (admin.empty()) {
        result.code_ = SsoCode::kNoAdministrator;
        return std::string();
    }
    SecretText credential(store.getDbCredential(admin));
    SecretText pair(admin + ":" + credential.str());
    SecretText encoded(b64_encode(pair.str()));
    if (encoded.empty()) {
        Trace::trace("AuthenticationImpl:: header encode error - %d", errno);
        result.code_ = SsoCode::kOAuthInternal;
        return std::string();
    }
    Trace::trace("AuthenticationImpl::encoded data successfully");
    const std::string line = kAuthPrefix + encoded.str();
    ssoCacheMap().put(SsoSessionCache::kAuthHeader, line);
    return line;
}

void AuthenticationImpl::addCookiesToCache(void* handle, const std::string& host)
{
    Trace::trace("AuthenticationImpl::addCookiesToCache");
    curl_slist* cookies = nullptr;
    const CURLcode rc = curl_easy_getinfo(static_cast<CURL*>(handle), CURLINFO_COOKIELIST, &cookies);
    if (rc != CURLE_OK) {
        Trace::trace("Curl curl_easy_getinfo failed: %s\n", curl_easy_strerror(rc));
        return;
    }
    SecretText text;
    for (curl_slist* c = cookies; c; c = c->next) {
        std::vector<std::string> fields;
        std::istringstream line(c->data);
        for (std::string f; std::getline(line, f, '\t');)
            fields.push_back(f);
        if (fields.size() <= kCookieNameField + 1)
            continue;
        for (const char* name : kSessionCookies)
            if (fields[kCookieNameField] == name)
                text = SecretText(text.str() + (text.empty() ? "" : ";") + name + "=" + fields[kCookieNameField + 1]);
        for (std::string& f : fields)
            wipeSecret(f);
    }
    curl_slist_free_all(cookies);
    if (!text.empty())
        ssoCacheMap().put(host, text.str());
}

bool AuthenticationImpl::OAuth_Validate(const char* token, LoginResultSSO& result)
{
    Trace::trace("AuthenticationImpl::OAuth_Validate:enter");
    std::string host;
    if (!endpointHost(*this, token, host, result))
        return false;
    if (!hostNameText(host)) {
        Trace::trace("AuthenticationImpl:: no usable endpoint host (%d characters)", static_cast<int>(host.size()));
        result.code_ = SsoCode::kNoHost;
        return false;
    }
    Exchange x;
    if (!x.handle) {
        result.code_ = SsoCode::kOAuthInternal;
        return false;
    }
    Trace::trace("AuthenticationImpl::initialized curl successfully");
    prepare(x, host, token);
    const std::string cookies = getCookie(host);
    SecretText authorization;
    if (cookies.empty()) {
        authorization = SecretText(getAuthHeader(result));
        if (authorization.empty())
            return false;
        Trace::trace("AuthenticationImpl::Added Authorization header");
    } else {
        setCachedCookies(x, cookies, host);
    }
    x.useHeaders(authorization.str());
    long status = 0;
    if (!executeCurl(*this, x, status, host, cookies.empty())) {
        result.code_ = SsoCode::kRequestFailed;
        return false;
    }
    if (status == kStatusUnauthorized && htmlAnswer(x)) {
        Trace::trace("AuthentionImpl::Cookies expired, resending curl request with authentication header");
        ssoCacheMap().clear();
        curl_easy_setopt(x.handle, CURLOPT_COOKIELIST, "ALL");
        authorization = SecretText(getAuthHeader(result));
        if (authorization.empty())
            return false;
        x.useHeaders(authorization.str());
        Trace::trace("AuthenticationImpl::added Authorization header");
        if (!executeCurl(*this, x, status, host, true)) {
            result.code_ = SsoCode::kRequestFailed;
            return false;
        }
    }
    if (x.body.memory.size() <= 1) {
        Trace::trace("empty response");
        result.code_ = SsoCode::kOAuthInternal;
        return false;
    }
    return judge(status, x.body.memory, result);
}
