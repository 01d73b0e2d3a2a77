#pragma once
// The exporter's HTTP side: one listening socket on an IPv4 or IPv6
// address, one connection at a time. A request is read up to a bounded size
// and time; GET /metrics is answered with the scrape, any other path with
// 404, any other method on it with 405, a request too long or malformed with
// 431 or 400. Every connection is closed after its answer.

#include <atomic>
#include <functional>
#include <string>

namespace exporter {

constexpr size_t kMaxRequestBytes = 8192;
constexpr int kRequestMs = 5000;

// "ADDR:PORT", "[V6]:PORT" or a bare IPv6 address with its port after the
// last colon; numeric addresses only. False with a reason otherwise.
struct ListenAddress {
    std::string host;
    std::string port;
};
bool parseListenAddress(const std::string& text, ListenAddress& out, std::string& reason);

// What a request asks, from its bytes so far: Incomplete until the header
// ends (or the bound is passed).
enum class Request { Incomplete, Metrics, NotFound, NotAllowed, TooLarge, Malformed };
Request classifyRequest(const std::string& bytes);

// The whole answer to a request of that kind.
std::string answer(Request request, const std::function<std::string()>& scrape);

class HttpServer {
public:
    HttpServer() = default;
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; false with a reason.
    bool listen(const ListenAddress& address, std::string& reason);
    // The bound address as "ADDR:PORT" ("[V6]:PORT" for IPv6).
    std::string boundAddress() const;
    // Serves until stop is set; the signals blocked by the caller are let in
    // only while it waits, so a stop is never missed.
    void serve(const std::function<std::string()>& scrape, const std::atomic<bool>& stop);

private:
    void handle(int fd, const std::function<std::string()>& scrape);
    int mFd = -1;
};

}  // namespace exporter
