// An accepted connection's HTTP: the schema, the AsyncAPI document and the
// page's files, and the upgrade to a WebSocket behind the origin check.

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "tools/gateway/Edge.h"

namespace gateway {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

// Set before the TLS handshake and again before each read. A reply sets no limit of its own, so
// reading a request and writing its answer share the 30 seconds, and a kept-alive connection that
// stays idle that long is dropped.
constexpr std::chrono::seconds kHttpWithin{30};
constexpr size_t kHeaderLimit = 8192;

template <class Stream>
constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

// Matched by suffix, with case: "logo.png" is image/png, "logo.PNG" falls through to
// application/octet-stream. reply() sends nosniff, so browsers refuse a script or style sheet of
// the wrong type; a new kind of page file needs its line here.
const char* contentType(const std::string& name)
{
    const auto ends = [&](const char* e) {
        const size_t n = std::strlen(e);
        // The size is compared first, as name.size() - n would wrap for a name shorter than the
        // suffix. For "a.js" and ".js" the compare starts at 4 - 3 = 1.
        return name.size() >= n && name.compare(name.size() - n, n, e) == 0;
    };
    if (ends(".html")) return "text/html; charset=utf-8";
    if (ends(".js")) return "text/javascript; charset=utf-8";
    if (ends(".css")) return "text/css; charset=utf-8";
    if (ends(".json")) return "application/json";
    if (ends(".png")) return "image/png";
    if (ends(".svg")) return "image/svg+xml";
    return "application/octet-stream";
}

// A file of the page: one plain name, no folder, no dot first.
bool plainName(const std::string& name)
{
    // respond() appends the name to the web root, so the characters let through below leave out
    // the slash and the backslash: the name stays a single entry of that folder.
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
public:
    template <class... A>
    HttpSession(std::shared_ptr<Server::State> state, std::string peer, A&&... streamArgs)
        : mStream(std::forward<A>(streamArgs)...), mState(std::move(state)), mPeer(std::move(peer))
    {
    }
    // Needs a shared_ptr owner already, as the handlers take shared_from_this(). From here on the
    // pending operation's handler keeps the session alive; when a handler returns without starting
    // another operation, the session goes.
    void run()
    {
        if constexpr (kTls<Stream>) {
            beast::get_lowest_layer(mStream).expires_after(kHttpWithin);
            mStream.async_handshake(ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code ec) {
                                        if (!ec) self->read();
                                    });
        } else {
            read();
        }
    }

private:
    void read()
    {
        // A parser takes one message, so each request gets a new one. mBuffer stays, as it may
        // already hold the first bytes of the next request.
        mParser.emplace();
        mParser->header_limit(kHeaderLimit);
        mParser->body_limit(4096);
        beast::get_lowest_layer(mStream).expires_after(kHttpWithin);
        http::async_read(mStream, mBuffer, *mParser,
                         beast::bind_front_handler(&HttpSession::received, this->shared_from_this()));
    }
    void received(beast::error_code ec, size_t)
    {
        if (ec) return;
        http::request<http::string_body> request = mParser->release();
        const std::string target(request.target());
        // The target "/api/v1/ws?x=1" has its '?' at 10: path is "/api/v1/ws" and differs from
        // target, which tells upgrade() of a query. Without a '?', find gives npos and substr
        // takes the whole target.
        const std::string path = target.substr(0, target.find('?'));
        if (path == "/api/v1/ws") return upgrade(std::move(request), target != path);
        respond(request, path);
    }
    void upgrade(http::request<http::string_body> request, bool query)
    {
        if (!websocket::is_upgrade(request)) return fail(request, http::status::upgrade_required, "a WebSocket only");
        // Credentials never travel in a URL, where logs and histories keep them.
        if (query) return fail(request, http::status::bad_request, "no query here: the login is the first message");
        const std::string origin(request[http::field::origin]);
        // Browsers name the page's origin in a WebSocket handshake; a client that sends none goes
        // on to the socket count.
        if (!origin.empty() && !originAllowed(origin, std::string(request[http::field::host])))
            return fail(request, http::status::forbidden, "the origin " + origin.substr(0, 100) + " is not allowed");
        if (mState->sockets >= mState->options.maxSockets)
            return fail(request, http::status::service_unavailable, "too many sockets");
        // The stream moves out, so the session may not read or write after this; it starts nothing
        // more and is released once its handler is done.
        serveWebSocket(std::move(mStream), mState, mPeer, std::move(request));
    }
    bool originAllowed(const std::string& origin, const std::string& host) const
    {
        const std::string own = std::string(kTls<Stream> ? "https://" : "http://") + host;
        if (!host.empty() && origin == own) return true;
        for (const std::string& o : mState->options.origins)
            if (o == origin) return true;
        return false;
    }
    void respond(const http::request<http::string_body>& request, const std::string& path)
    {
        if (request.method() != http::verb::get && request.method() != http::verb::head)
            return fail(request, http::status::method_not_allowed, "GET only");
        if (path == "/api/v1/schema") return reply(request, http::status::ok, "application/schema+json", mState->schema);
        if (path == "/api/v1/asyncapi") return reply(request, http::status::ok, "application/json", mState->asyncapi);
        const std::string name = path == "/" ? "index.html" : path.substr(1);
        if (!plainName(name) || mState->options.webRoot.empty()) return fail(request, http::status::not_found, "no such page");
        std::ifstream in(mState->options.webRoot + "/" + name, std::ios::binary);
        if (!in) return fail(request, http::status::not_found, "no such page");
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        reply(request, http::status::ok, contentType(name), std::move(body));
    }
    void fail(const http::request<http::string_body>& request, http::status status, const std::string& why)
    {
        reply(request, status, "text/plain; charset=utf-8", why + "\n");
    }
    void reply(const http::request<http::string_body>& request, http::status status, const char* type, std::string body)
    {
        // Shared with the completion handler below, because async_write still reads the response
        // after this function has returned.
        auto response = std::make_shared<http::response<http::string_body>>(status, request.version());
        response->set(http::field::server, "plexor-gateway");
        response->set(http::field::content_type, type);
        response->set(http::field::cache_control, "no-store");
        response->set("X-Content-Type-Options", "nosniff");
        response->set("X-Frame-Options", "DENY");
        response->set("Referrer-Policy", "no-referrer");
        response->set("Content-Security-Policy",
                      "default-src 'self'; connect-src 'self'; img-src 'self' data:; frame-ancestors 'none'");
        // Only a 200 can keep the connection; an error answer is the last one on it.
        response->keep_alive(request.keep_alive() && status == http::status::ok);
        response->body() = request.method() == http::verb::head ? std::string() : std::move(body);
        response->prepare_payload();
        // A HEAD answer carries the length a GET would have. prepare_payload() has just set it
        // from the empty body, so this must come after; the text is still in body, as the branch
        // that moves it was not taken. A 1200-byte page gives 0, then 1200.
        if (request.method() == http::verb::head) response->content_length(body.size());
        http::async_write(mStream, *response,
                          [self = this->shared_from_this(), response](beast::error_code ec, size_t) {
                              if (ec) return;
                              if (response->keep_alive()) return self->read();
                              if constexpr (!kTls<Stream>) {
                                  beast::error_code ignored;
                                  self->mStream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                              }
                          });
    }

    Stream mStream;
    std::shared_ptr<Server::State> mState;
    std::string mPeer;
    beast::flat_buffer mBuffer;
    std::optional<http::request_parser<http::string_body>> mParser;
};

}  // namespace

void serveHttp(const std::shared_ptr<Server::State>& state, tcp::socket socket, std::string peer)
{
    if (state->tls)
        std::make_shared<HttpSession<TlsStream>>(state, std::move(peer), std::move(socket), *state->tls)->run();
    else
        std::make_shared<HttpSession<beast::tcp_stream>>(state, std::move(peer), std::move(socket))->run();
}

}  // namespace gateway
