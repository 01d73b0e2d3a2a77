/*
 * Answers HTTP scrapes over one listening socket. listen must succeed before serve, which waits in
 * ppoll, accepts a client and hands it to handle; handle gathers bytes until classifyRequest
 * reaches a verdict, and answer turns that verdict into a whole reply. The scrape callback runs
 * inside this path, so a slow scrape or a slow client holds up the next one. Reading the request
 * and draining the rest share one deadline of kRequestMs, while sendAll starts its own.
 */
#include "tools/exporter/HttpServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace exporter {

namespace {

// extra is put in as it stands, so it is either empty or whole header lines that each end in their
// own line break.
std::string status(int code, const char* reason, const std::string& extra, const std::string& type,
                   const std::string& body)
{
    return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra + "Connection: close\r\n\r\n" + body;
}

// A send may take only part of the bytes, so sent moves on by what each call took, and a full
// socket buffer is waited out with poll until the deadline. After false the client may hold a part
// of the answer.
bool sendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestMs);
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a client that hung up an error return; otherwise SIGPIPE would by
        // default end the process. MSG_DONTWAIT leaves the waiting to poll, which knows the
        // deadline.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    }
    return true;
}

}  // namespace

// Splits at the last colon, so "::1:9100" gives host "::1" and port "9100". out is written only
// once both parts have passed.
bool parseListenAddress(const std::string& text, ListenAddress& out, std::string& reason)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        reason = "expected ADDR:PORT";
        return false;
    }
    std::string host = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // The length and digit checks come first because stoul throws on text that is no number or
    // overflows; five digits reach 99999 at most, which the last test cuts to 65535.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos || std::stoul(port) > 65535) {
        reason = "the port is not a number from 0 to 65535";
        return false;
    }
    in_addr v4{};
    in6_addr v6{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) != 1 && ::inet_pton(AF_INET6, host.c_str(), &v6) != 1) {
        reason = "the address is not a numeric IPv4 or IPv6 address";
        return false;
    }
    out.host = host;
    out.port = port;
    return true;
}

// Judges all bytes received so far from the start each time, so it keeps no state between calls.
// The size bound covers the header with its closing blank line.
Request classifyRequest(const std::string& bytes)
{
    const size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) {
        if (bytes.size() >= kMaxRequestBytes) return Request::TooLarge;
        return Request::Incomplete;
    }
    if (end + 4 > kMaxRequestBytes) return Request::TooLarge;
    const size_t lineEnd = bytes.find("\r\n");
    const std::string line = bytes.substr(0, lineEnd);
    const size_t a = line.find(' ');
    // For "GET /metrics?x=1 HTTP/1.1" a is 3 and b is 16; the target between them is cut at the
    // "?" to "/metrics".
    const size_t b = a == std::string::npos ? std::string::npos : line.find(' ', a + 1);
    if (a == std::string::npos || b == std::string::npos || line.compare(b + 1, 5, "HTTP/") != 0)
        return Request::Malformed;
    const std::string method = line.substr(0, a);
    std::string target = line.substr(a + 1, b - a - 1);
    if (target.empty() || target.find(' ') != std::string::npos) return Request::Malformed;
    const size_t query = target.find('?');
    if (query != std::string::npos) target.resize(query);
    // The path is judged before the method: POST to another path gets 404, POST to /metrics gets
    // 405.
    if (target != "/metrics") return Request::NotFound;
    return method == "GET" ? Request::Metrics : Request::NotAllowed;
}

// scrape is called for Metrics alone, so refused requests cost no reading of the counters.
std::string answer(Request request, const std::function<std::string()>& scrape)
{
    const std::string plain = "text/plain; charset=utf-8";
    switch (request) {
    case Request::Metrics: return status(200, "OK", "", "text/plain; version=0.0.4; charset=utf-8", scrape());
    case Request::NotFound: return status(404, "Not Found", "", plain, "Not found: the metrics are at /metrics\n");
    case Request::NotAllowed: return status(405, "Method Not Allowed", "Allow: GET\r\n", plain, "Only GET\n");
    case Request::TooLarge:
        return status(431, "Request Header Fields Too Large", "", plain, "Request too large\n");
    case Request::Malformed:
    case Request::Incomplete: break;
    }
    return status(400, "Bad Request", "", plain, "Bad request\n");
}

HttpServer::~HttpServer()
{
    if (mFd >= 0) ::close(mFd);
}

bool HttpServer::listen(const ListenAddress& address, std::string& reason)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found); rc != 0) {
        reason = ::gai_strerror(rc);
        return false;
    }
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        reason = std::strerror(errno);
        ::freeaddrinfo(found);
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Keeps an IPv6 socket to IPv6 traffic, so "[::]:9100" takes no IPv4 clients and leaves that
    // port free for an IPv4 socket.
    if (found->ai_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    const bool bound = ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, 16) == 0;
    ::freeaddrinfo(found);
    if (!bound) {
        reason = std::strerror(errno);
        ::close(fd);
        return false;
    }
    // mFd is set only after bind and listen both succeeded; from here the destructor closes it.
    mFd = fd;
    return true;
}

// Asks the kernel rather than repeating the configured text, so a listen on port 0 shows the port
// that was really assigned. Empty before a successful listen.
std::string HttpServer::boundAddress() const
{
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    if (mFd < 0 || ::getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &n) != 0) return "";
    char host[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
        return "[" + std::string(host) + "]:" + std::to_string(ntohs(v6->sin6_port));
    }
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
    ::inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(v4->sin_port));
}

void HttpServer::serve(const std::function<std::string()>& scrape, const std::atomic<bool>& stop)
{
    sigset_t waiting;
    ::sigemptyset(&waiting);
    while (!stop.load()) {
        pollfd p{mFd, POLLIN, 0};
        // ppoll swaps in the empty mask and waits as one step. A signal that arrives after the
        // stop check stays pending while blocked, then interrupts this wait, and the loop reads
        // stop again. With plain poll and unblocked signals it could land between the two and be
        // slept through.
        const int ready = ::ppoll(&p, 1, nullptr, &waiting);
        if (ready <= 0) continue;
        const int client = ::accept4(mFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) continue;
        handle(client, scrape);
        ::close(client);
    }
}

// Leaves without an answer when the client closes, fails or runs out of time before its header is
// complete; serve closes fd in every case.
void HttpServer::handle(int fd, const std::function<std::string()>& scrape)
{
    std::string bytes;
    Request request = Request::Incomplete;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestMs);
    char buf[2048];
    while (request == Request::Incomplete) {
        // Worked out anew each round, so a client sending one byte at a time still gets kRequestMs
        // in total.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;
        bytes.append(buf, static_cast<size_t>(n));
        request = classifyRequest(bytes);
    }
    if (!sendAll(fd, answer(request, scrape))) return;
    // What the client still sends is read and dropped before the close, so
    // the answer is not lost to a reset; bounded like the request.
    ::shutdown(fd, SHUT_WR);
    size_t drained = 0;
    // At most about 128 KiB (16 * 8192) is dropped, and only within what remains of the request's
    // deadline.
    while (drained < 16 * kMaxRequestBytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        drained += static_cast<size_t>(n);
    }
}

}  // namespace exporter
