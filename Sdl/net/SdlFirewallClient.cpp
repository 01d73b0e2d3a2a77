/*
 * Builds one-line text requests, sends them over a Unix stream socket to the local firewall
 * service, and turns each refusal or socket failure into an IpPrefsModException. Constructing the
 * client connects it and destroying it closes the socket, so one object stands for one connection.
 * The port methods go through build, which checks the fields, and then send_request, which writes
 * a length and the text and reads the reply unless told not to wait. SdlFirewall::openPort wraps
 * one such connection and turns the exception into a return code and a text.
 */
#include "Sdl/net/SdlFirewallClient.h"

#include <errno.h>
#include <stdlib.h>
#include <strings.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "Sdl/runtime/PlexorRoot.h"

namespace ipprefs_mod {
namespace {
constexpr size_t kMaxReply = 500;
// Set as the receive time-out in client_conn, so a service that stays silent makes read() fail and
// raises the exception instead of blocking the caller.
constexpr int kReplyTimeoutSeconds = 5;

// Does not return, so the code after a call to it may rely on the checked condition.
void fail(const std::string& text) { throw IpPrefsModException(text); }

std::string err(int e) { return std::strerror(e); }

// A field may not break the line or the field list.
const std::string& field(const std::string& f)
{
    if (f.find_first_of(",\n") != std::string::npos) fail("field holds a comma or a line feed: refused");
    return f;
}

// build("change", {"web", "8080"}) gives "change,web,8080" and a line feed. A refused field throws
// here, before a byte has been sent.
std::string build(const char* command, const std::vector<std::string>& fields)
{
    std::string r = command;
    for (const std::string& f : fields) r += "," + field(f);
    return r + "\n";
}

// A null pointer becomes an empty field, so the fields after it keep their positions.
std::string text(const char* s) { return s ? s : ""; }
std::string flag(bool b) { return b ? "true" : "false"; }
}  // namespace

namespace {
// The firewall service runs as root, as the server's own user, or as its
// system user of its own.
constexpr const char* kServiceUser = "plexor-ipprefs";

bool trustedServiceUser(uid_t uid)
{
    if (uid == 0 || uid == geteuid()) return true;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    // getpwnam_r also returns 0 when there is no such user and then leaves found null, so both are
    // tested. An entry too long for the buffer counts as no match.
    return getpwnam_r(kServiceUser, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_uid == uid;
}
}  // namespace

std::string IpPrefsMod::serverPath() { return plexorPath("/tmp/ipprefs.socket"); }

IpPrefsMod::IpPrefsMod() { _serverFd = client_conn(serverPath().c_str()); }

IpPrefsMod::IpPrefsMod(const char* portTag) : _portTag(text(portTag)) { _serverFd = client_conn(serverPath().c_str()); }

IpPrefsMod::~IpPrefsMod()
{
    if (_serverFd >= 0) close(_serverFd);
}

int IpPrefsMod::client_conn(const char* server)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) fail("socket() failed: " + err(errno));
    // No object owns the descriptor until client_conn returns, and a constructor that throws runs
    // no destructor, so the failure paths close it here.
    auto closeAndFail = [fd](const std::string& t) {
        close(fd);
        fail(t);
    };
    std::string tmpl = plexorPath("/tmp/ippclient.XXXXXX");
    std::vector<char> path(tmpl.begin(), tmpl.end());
    path.push_back('\0');
    int tmp = mkstemp(path.data());
    if (tmp < 0) closeAndFail("mkstemp() failed");
    // mkstemp serves only to find an unused name. Its file has to go, because bind() creates the
    // socket file itself and fails on a path that exists.
    close(tmp);
    unlink(path.data());
    sockaddr_un me{};
    me.sun_family = AF_UNIX;
    // The terminating zero must fit too, hence >= rather than >.
    if (std::strlen(path.data()) >= sizeof me.sun_path) closeAndFail("bind() failed: path too long");
    std::strcpy(me.sun_path, path.data());
    if (bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me) != 0) closeAndFail("bind() failed: " + err(errno));
    if (chmod(path.data(), 0700) != 0) {
        // Saved first, as unlink() and close() may overwrite errno.
        int e = errno;
        unlink(path.data());
        closeAndFail(std::string("chmod() failed for ") + path.data() + ": " + err(e));
    }
    // The service's socket must be a socket (not a link) of root, of
    // ourselves or of the service's own system user.
    struct stat st;
    if (lstat(server, &st) == 0 && (!S_ISSOCK(st.st_mode) || !trustedServiceUser(st.st_uid))) {
        unlink(path.data());
        closeAndFail(std::string("connect() refused for ") + server + ": unexpected owner of the service socket");
    }
    sockaddr_un peer{};
    peer.sun_family = AF_UNIX;
    std::strncpy(peer.sun_path, server, sizeof peer.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        int e = errno;
        unlink(path.data());
        closeAndFail("connect() failed for fd " + std::to_string(fd) + ": " + err(e));
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    // The earlier check saw who owns the file; this one asks the kernel which user is at the other
    // end of the connection.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || !trustedServiceUser(cred.uid)) {
        unlink(path.data());
        closeAndFail("connect() refused for fd " + std::to_string(fd) + ": unexpected owner of the service");
    }
    // The client's socket file is ours alone and needed no longer.
    unlink(path.data());
    timeval tv{kReplyTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// The message is a four-byte length in host byte order, counting the line feed, and then the text.
// MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the program.
bool IpPrefsMod::send_request(const std::string& request, bool noWait) const
{
    int flags = MSG_NOSIGNAL | (noWait ? MSG_DONTWAIT : 0);
    int32_t len = static_cast<int32_t>(request.size());
    if (send(_serverFd, &len, sizeof len, flags) != static_cast<ssize_t>(sizeof len))
        fail("send() of length failed to server: " + err(errno));
    if (send(_serverFd, request.data(), request.size(), flags) != static_cast<ssize_t>(request.size()))
        fail("send() failed to server: " + err(errno));
    // Here true means only that the request was sent, not that the service accepted it.
    if (noWait) return true;
    char reply[kMaxReply + 1] = {};
    ssize_t n = read(_serverFd, reply, kMaxReply);
    if (n < 0) fail("read() failed from server: " + err(errno));
    if (n == 0) fail("read() failed from server: no reply");
    std::string r(reply, strnlen(reply, static_cast<size_t>(n)));
    if (strcasecmp(r.c_str(), "success") == 0) return true;
    // A refusal such as "error:unknown tag" raises "unknown tag"; one without a colon is raised
    // whole.
    size_t colon = r.find(':');
    fail(colon == std::string::npos ? r : r.substr(colon + 1));
    return false;
}

bool IpPrefsMod::addPort(const char* tag, const char* port, const char* t, bool f1, bool f2, const char* t1,
                         const char* t2, const char* t3, const char* t4) const
{
    return send_request(build("add", {text(tag), text(port), text(t), flag(f1), flag(f2), text(t1), text(t2),
                                      text(t3), text(t4)}),
                        false);
}

bool IpPrefsMod::addPort(const char* tag, int port, const char* t, bool f1, bool f2, const char* t1, const char* t2,
                         const char* t3, const char* t4) const
{
    return addPort(tag, std::to_string(port).c_str(), t, f1, f2, t1, t2, t3, t4);
}

bool IpPrefsMod::deletePort(const char* tag) const { return send_request(build("delete", {text(tag)}), false); }

bool IpPrefsMod::changePort(const char* tag, const char* port, bool noWait) const
{
    return send_request(build("change", {text(tag), text(port)}), noWait);
}

bool IpPrefsMod::changePort(const char* tag, int port, bool noWait) const
{
    return changePort(tag, std::to_string(port).c_str(), noWait);
}

bool IpPrefsMod::enablePort(const char* tag, bool noWait) const
{
    return send_request(build("enable", {text(tag)}), noWait);
}

bool IpPrefsMod::disablePort(const char* tag, bool noWait) const
{
    return send_request(build("disable", {text(tag)}), noWait);
}

}  // namespace ipprefs_mod

int SdlFirewall::openPort(const char* tag, int port, std::string& error)
{
    try {
        ipprefs_mod::IpPrefsMod client;
        // The number is set before the tag is enabled, and a refused change throws, so enable is
        // then not sent. The client's destructor closes the connection on either way out.
        client.changePort(tag, port, false);
        client.enablePort(tag, false);
        return 0;
    } catch (const ipprefs_mod::IpPrefsModException& e) {
        error = e.getMessage();
        return -1;
    }
}
