// Token logins: the checks every token passes, the single-sign-on ticket
// and cookie through the platform's client, and the session cache.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include "AlarmInterface/AlarmCatalogParser.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "auth/AuthenticationImpl.h"
#include "auth/authenticationConnector.h"
#include "platform/Preferences.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/SQLException.h"

extern char** environ;

using Trace = authenticationUtils;

namespace {

constexpr size_t kClientLine = 99;        // characters kept of each answer line
constexpr int kClientLines = 3;
constexpr size_t kMaxClientOutput = 4096;
constexpr size_t kMaxHostName = 255;
constexpr int kPollMs = 100;
constexpr const char* kActiveStatus = "1";
constexpr const char* kInactiveStatus = "2";

bool base64Character(unsigned char c) { return std::isalnum(c) || c == '/' || c == '+' || c == '='; }

// The token alphabet of OAuth tokens: nothing that could add a parameter to the request body.
bool tokenCharacter(unsigned char c)
{
    return std::isalnum(c) || std::strchr("+/=._~-", c) != nullptr;
}

template <class Allowed>
bool madeOf(const char* text, Allowed allowed)
{
    for (const char* p = text; *p; ++p)
        if (!allowed(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

std::string textOf(const XMLCh* text) { return xmlText(text); }

// Single sign-on is off only when the first ssostatus entry under
// properties reads exactly "false"; anything missing reads as on.
bool ssoEnabled(bool& readable)
{
    readable = true;
    std::string xml;
    {
        std::ifstream file(plexorPath(ssoPaths::kSsoConfig), std::ios::binary);
        if (!file)
            return true;
        std::stringstream s;
        s << file.rdbuf();
        xml = s.str();
    }
    CatalogParser parser;
    if (!parser.ok()) {
        readable = false;
        return true;
    }
    xercesc::DOMDocument* doc = parser.parse(xml.data(), xml.size(), "SSOConfig.xml");
    if (!doc)
        return true;
    bool enabled = true;
    const xercesc::DOMElement* root = doc->getDocumentElement();
    if (root && textOf(root->getTagName()) == "properties") {
        for (const xercesc::DOMNode* n = root->getFirstChild(); n; n = n->getNextSibling()) {
            if (n->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
                continue;
            const auto* e = static_cast<const xercesc::DOMElement*>(n);
            XMLCh* key = xercesc::XMLString::transcode("key");
            const std::string keyValue = textOf(e->getAttribute(key));
            xercesc::XMLString::release(&key);
            if (textOf(e->getTagName()) == "entry" && keyValue == "ssostatus") {
                enabled = textOf(e->getTextContent()) != "false";
                break;
            }
        }
    }
    doc->release();
    return enabled;
}

std::vector<std::string> answerLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (static_cast<int>(lines.size()) < kClientLines && std::getline(in, line))
        lines.push_back(line.substr(0, kClientLine));
    lines.resize(kClientLines);
    return lines;
}

std::string commandLine(const std::vector<std::string>& argv)
{
    std::string text;
    for (const std::string& a : argv)
        text += (text.empty() ? "" : " ") + a;
    return text;
}

struct ClientCode {
    int client;
    int code;   // 1 keeps the code as it is
    const char* trace;
    const char* alarm;
    const char* message;
};

constexpr ClientCode kClientCodes[] = {
    {1, SsoCode::kFailed, "AuthenticationImpl::login invalid ticket", "authFail", "invalid ticket"},
    {2, SsoCode::kServerUnreachable, "AuthenticationImpl::login authentication server unreachable",
     "SSOServerUnreachable", "authentication server could not be reached"},
    {6, SsoCode::kLdapUnreachable, "AuthenticationImpl::login authentication server unreachable",
     "LDAPServerUnreachable", "authentication server could not be reached"},
    {7, SsoCode::kServerConfiguration,
     "AuthenticationImpl::login AM Server Configuration Error. Contact your administrator", "authFail",
     "AM Server Configuration Error. Contact your administrator"},
    {-1, SsoCode::kInternal, "AuthenticationImpl::login internal error", "SSOInternal", "internal error"},
};

void applyClientCode(const std::string& line, LoginResultSSO& result)
{
    const int client = std::atoi(line.c_str());
    Trace::trace("AuthenticationImpl::login code = %d", client);
    for (const ClientCode& c : kClientCodes) {
        if (c.client != client)
            continue;
        if (c.code != SsoCode::kFailed)
            result.code_ = c.code;
        Trace::trace("%s", c.trace);
        authenticationUtils::authlog(c.alarm, "Message", c.message);
        return;
    }
}

// The user's status in the configuration database decides a ticket the client accepted.
void checkUserStatus(const std::string& userId, LoginResultSSO& result)
{
    dbl::Connector c(authenticationConnector::kFixedConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    auto stmt = c.prepareStatement("SELECT status FROM enduser WHERE userid = ?");
    stmt->setString(1, userId);
    dbl::XResultSetPtr rs = c.executeQuery(stmt);
    std::string status;
    bool found = false;
    try {
        while (rs && rs->next()) {
            status = rs->getString("status");
            found = true;
            Trace::trace("status = %s", status.c_str());
        }
    } catch (const odbc::SQLException&) {
        Trace::trace("AuthenticationImpl::login query failed");
        authenticationUtils::authlog("credReadFailure", "Message", "sql query failed");
    }
    if (!found) {
        result.result_ = false;
        result.code_ = SsoCode::kUserNotInDb;
        Trace::trace("AuthenticationImpl::login user not in db");
        authenticationUtils::authlog("SSOuserNotInDB", "Message", "user was not found in db");
    } else if (status == kActiveStatus && result.setUserName(userId)) {
        result.result_ = true;
        result.code_ = SsoCode::kLoggedIn;
        Trace::trace("AuthenticationImpl::login (user name = [%s], strlen = %d)", result.userName,
                     static_cast<int>(userId.size()));
        authenticationUtils::authlog("authSuccess", "UserID", userId);
    } else if (status == kInactiveStatus) {
        result.result_ = false;
        result.code_ = SsoCode::kUserInactive;
        Trace::trace("AuthenticationImpl::login user inactive");
        authenticationUtils::authlog("authLdapInactive", "Message", "inactive user");
    } else {
        // Only an active user logs in; any other status is no success.
        result.result_ = false;
        Trace::trace("AuthenticationImpl::login user status not usable");
    }
}

void internalFailure(LoginResultSSO& result, const char* trace, const char* message)
{
    Trace::trace("%s", trace);
    authenticationUtils::authlog("SSOInternal", "Message", message);
    result.result_ = false;
}

// The ticket or cookie judged by the single-sign-on client and the user's status.
void ticketLogin(identityType type, const char* token, LoginResultSSO& result)
{
    bool readable = true;
    const bool enabled = ssoEnabled(readable);
    if (!readable) {
        internalFailure(result, "AuthenticationImpl::error in fopen", "error in opening file");
        return;
    }
    if (!enabled) {
        result.result_ = false;
        result.code_ = SsoCode::kDisabled;
        Trace::trace("AuthenticationImpl::login (SSO disabled on DVNX)");
        authenticationUtils::authlog("SSODisabled", "Message", "SSO Disabled on DVNX");
        return;
    }
    const SsoSettings settings = SsoSettings::read();
    std::vector<std::string> argv = settings.clientCommand;
    argv.push_back(std::to_string(static_cast<int>(type)));
    Trace::trace("cmd :<%s>", commandLine(argv).c_str());
    argv.emplace_back(token);
    std::string output;
    const bool ran = !settings.clientCommand.empty() &&
                     runProgram(argv, settings.clientSeconds, kMaxClientOutput, output);
    wipeSecret(argv.back());
    if (!ran) {
        internalFailure(result, "AuthenticationImpl::error in fopen", "error in opening file");
        return;
    }
    const std::vector<std::string> lines = answerLines(output);
    for (const std::string& line : lines)
        Trace::trace("result :<%s>", line.c_str());
    if (lines[0] == "true") {
        if (lines[2].empty()) {
            // A success without a user name logs nobody in.
            result.result_ = false;
            Trace::trace("AuthenticationImpl::login no user id from the client");
        } else {
            checkUserStatus(lines[2], result);
        }
    }
    if (result.result_) {
        Trace::trace("AuthenticationImpl::login (result is true)");
    } else {
        Trace::trace("AuthenticationImpl::login (result is false)");
        applyClientCode(lines[1], result);
    }
}

}  // namespace

bool LoginResultSSO::setUserName(const std::string& name)
{
    if (name.size() >= kUserNameSize || name.find('\0') != std::string::npos)
        return false;
    std::memcpy(userName, name.c_str(), name.size() + 1);
    return true;
}

std::string SsoSessionCache::get(const std::string& key)
{
    std::lock_guard<std::mutex> guard(mLock);
    auto it = mEntries.find(key);
    return it == mEntries.end() ? std::string() : it->second;
}

void SsoSessionCache::put(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> guard(mLock);
    std::string& slot = mEntries[key];
    wipeSecret(slot);
    slot = value;
}

void SsoSessionCache::clear()
{
    std::lock_guard<std::mutex> guard(mLock);
    for (auto& entry : mEntries)
        wipeSecret(entry.second);
    mEntries.clear();
}

SsoSessionCache& ssoCacheMap()
{
    static SsoSessionCache cache;
    return cache;
}

SsoSettings SsoSettings::read()
{
    SsoSettings s;
    try {
        dvn::util::Preferences prefs(dvn::util::Preferences::PLATFORM, "sso");
        std::istringstream words(prefs.get("clientcommand", ""));
        for (std::string w; words >> w;)
            s.clientCommand.push_back(w);
        s.clientSeconds = std::atoi(prefs.get("clientseconds", std::to_string(kDefaultClientSeconds)).c_str());
        s.servicePort = std::atoi(prefs.get("oauthport", std::to_string(kDefaultServicePort)).c_str());
    } catch (const dvn::util::PreferencesException& e) {
        Trace::trace("AuthenticationImpl::sso preferences unreadable: %s", e.what());
    }
    if (s.clientSeconds <= 0)
        s.clientSeconds = kDefaultClientSeconds;
    if (s.servicePort <= 0 || s.servicePort > 65535)
        s.servicePort = kDefaultServicePort;
    return s;
}

bool runProgram(const std::vector<std::string>& argv, int seconds, size_t maxOutput, std::string& output)
{
    output.clear();
    if (argv.empty())
        return false;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool open = true, inTime = true;
    char chunk[512];
    while (open) {
        if (std::chrono::steady_clock::now() >= deadline) {
            inTime = false;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0)
            continue;
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0) {
            open = false;
        } else if (output.size() < maxOutput) {
            output.append(chunk, std::min(static_cast<size_t>(n), maxOutput - output.size()));
        }
    }
    close(out[0]);
    if (!inTime)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!inTime)
        Trace::trace("AuthenticationImpl::%s stopped after %d s", argv[0].c_str(), seconds);
    return inTime;
}

LoginResultSSO AuthenticationImpl::login(identityType type, const char* token, int length)
{
    LoginResultSSO result;
    Trace::trace("AuthenticationImpl::login (SSO):enter");
    const bool oauth = type == OAUTH_TOKEN;
    if (!token || !*token) {
        result.code_ = oauth ? SsoCode::kTokenMissing : SsoCode::kFailed;
        Trace::trace("AuthenticationImpl::login (service ticket is null)");
        authenticationUtils::authlog("SSONullTicket", "Message", "null ticket was sent");
        return result;
    }
    if (length < 0 || std::strlen(token) != static_cast<size_t>(length)) {
        result.code_ = oauth ? SsoCode::kOAuthInternal : SsoCode::kFailed;
        Trace::trace("AuthenticationImpl::login (id not matching with the length)");
        authenticationUtils::authlog("SSOIdLength", "Message", "Identity length mismatch");
        return result;
    }
    if (oauth) {
        if (!madeOf(token, tokenCharacter)) {
            Trace::trace("AuthenticationImpl::login - Invalid token input !");
            result.code_ = SsoCode::kInvalidToken;
            return result;
        }
        if (OAuth_Validate(token, result)) {
            Trace::trace("AuthenticationImpl::login (OAuth token is valid)");
        } else {
            result.result_ = false;
            Trace::trace("AuthenticationImpl::login (OAuth token is validation failed)");
        }
        return result;
    }
    if (!madeOf(token, base64Character)) {
        Trace::trace("AuthenticationImpl::login - Invalid token input !");
        result.code_ = SsoCode::kBadCharacter;
        return result;
    }
    ticketLogin(type, token, result);
    Trace::trace("AuthenticationImpl::login (return code = [%d])", result.code_);
    return result;
}

std::string AuthenticationImpl::getCookie(const std::string& host)
{
    Trace::trace("AuthenticationImpl::getCookie:enter");
    return ssoCacheMap().get(host);
}

std::string AuthenticationImpl::GetLocalHostName()
{
    std::string name = ssoCacheMap().get(SsoSessionCache::kHostName);
    if (!name.empty())
        return name;
    std::string output;
    if (!runProgram({"hostname", "--fqdn"}, SsoSettings::kDefaultClientSeconds, kMaxHostName + 1, output)) {
        Trace::trace("Could not get hostname");
        return std::string();
    }
    name = output.substr(0, output.find('\n'));
    ssoCacheMap().put(SsoSessionCache::kHostName, name);
    Trace::trace("Local HostName = %s", name.c_str());
    return name;
}
