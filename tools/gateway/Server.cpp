#include "tools/gateway/Server.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "tools/gateway/Conversation.h"
#include "tools/gateway/Schema.h"
#include "tools/gateway/SessionLoops.h"

namespace gateway {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

struct Server::State {
    explicit State(GatewayOptions o)
        : options(std::move(o)), server(std::make_shared<const plexorclient::Options>(options.server)),
          loops(options.threads), workers(options.workers)
    {
    }
    GatewayOptions options;
    std::shared_ptr<const plexorclient::Options> server;
    // The sessions' own threads, outliving the workers that wait on them.
    SessionLoops loops;
    // Before the sockets: a socket's end hands its session to a worker.
    net::thread_pool workers;
    net::io_context ioc;
    std::optional<ssl::context> tls;
    tcp::acceptor acceptor{ioc};
    std::atomic<size_t> sockets{0};
    std::string schema;
    std::string asyncapi;
    Spawn spawn() { return [this](std::function<void()> f) { net::post(workers, std::move(f)); }; }
};

namespace {

constexpr std::chrono::seconds kHttpWithin{30};
constexpr std::chrono::seconds kHardCloseAfter{5};
constexpr size_t kHeaderLimit = 8192;
// Room for the messages to send that a socket keeps once they are sent.
constexpr size_t kQueueKept = 4;

template <class Stream>
constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

void note(const std::string& text) { std::fprintf(stderr, "plexor-gateway: %s\n", text.c_str()); }

const char* contentType(const std::string& name)
{
    const auto ends = [&](const char* e) {
        const size_t n = std::strlen(e);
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
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

template <class Stream>
class WsSession : public Outlet, public std::enable_shared_from_this<WsSession<Stream>> {
public:
    WsSession(Stream&& stream, std::shared_ptr<Server::State> state, std::string peer)
        : mWs(std::move(stream)), mState(std::move(state)), mPeer(std::move(peer)), mTick(mWs.get_executor()),
          mHardClose(mWs.get_executor())
    {
        ++mState->sockets;
    }
    ~WsSession() override { --mState->sockets; }

    void run(http::request<http::string_body> request)
    {
        mWs.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        mWs.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& r) { r.set(http::field::server, "plexor-gateway"); }));
        // Past the answered bound, up to four times it, a message gets an
        // error answer; past that the socket closes (1009).
        mWs.read_message_max(mState->options.limits.maxMessageBytes * 4);
        beast::get_lowest_layer(mWs).expires_never();
        mWs.async_accept(request, beast::bind_front_handler(&WsSession::accepted, this->shared_from_this()));
    }

    void send(std::string text) override
    {
        if (mClosing) return;
        mQueue.push_back(std::move(text));
        if (!mWriting) writeNext();
    }
    void close(uint16_t code, std::string reason, bool now) override
    {
        if (mClosing) return;
        mClosing = true;
        mReason = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
        if (now) {
            // The message being written stays; the rest are dropped.
            emptyQueue();
            // A peer that reads nothing never takes the close either.
            mHardClose.expires_after(kHardCloseAfter);
            mHardClose.async_wait([self = this->shared_from_this()](beast::error_code ec) {
                if (!ec) beast::get_lowest_layer(self->mWs).close();
            });
        }
        if (!mWriting) closeNow();
    }
    void post(std::function<void()> f) override { net::post(mWs.get_executor(), std::move(f)); }
    size_t unsent() const override { return mQueue.size() - mHead + (mWriting ? 1 : 0); }

private:
    void accepted(beast::error_code ec)
    {
        if (ec) return;
        note(mPeer + ": WebSocket opened");
        mConversation = std::make_shared<Conversation>(this->weak_from_this(), mState->spawn(), mState->loops,
                                                       mState->server, mState->options.limits, mPeer);
        tick();
        read();
    }
    void tick()
    {
        mTick.expires_after(std::chrono::seconds(1));
        mTick.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (ec || self->mDone) return;
            self->mConversation->tick();
            self->tick();
        });
    }
    void read()
    {
        mWs.async_read(mBuffer, beast::bind_front_handler(&WsSession::received, this->shared_from_this()));
    }
    void received(beast::error_code ec, size_t)
    {
        if (ec) return finish(ec);
        std::string text = beast::buffers_to_string(mBuffer.data());
        // A login's bytes held the password; an idle socket keeps no buffer.
        const net::mutable_buffer held = mBuffer.data();
        std::memset(held.data(), 0, held.size());
        mBuffer.consume(mBuffer.size());
        mBuffer.shrink_to_fit();
        if (!mWs.got_text())
            send(errorText(nullptr, refusal(Refusal::NotJson, "a binary message; the gateway reads JSON text")));
        else
            mConversation->onMessage(text);
        // A login's text held the password.
        std::fill(text.begin(), text.end(), '\0');
        read();
    }
    void writeNext()
    {
        mWriting = true;
        mOut = std::move(mQueue[mHead++]);
        if (mHead == mQueue.size()) emptyQueue();
        mWs.text(true);
        mWs.async_write(net::buffer(mOut), beast::bind_front_handler(&WsSession::written, this->shared_from_this()));
    }
    void written(beast::error_code ec, size_t)
    {
        mWriting = false;
        std::string().swap(mOut);
        if (ec) return finish(ec);
        if (mHead < mQueue.size()) return writeNext();
        if (mClosing) closeNow();
    }
    // Drained or dropped: a queue that grew in a burst gives its room back.
    void emptyQueue()
    {
        if (mQueue.capacity() > kQueueKept) std::vector<std::string>().swap(mQueue);
        else mQueue.clear();
        mHead = 0;
    }
    void closeNow()
    {
        if (mCloseSent) return;
        mCloseSent = true;
        mWs.async_close(mReason, [self = this->shared_from_this()](beast::error_code ec) { self->finish(ec); });
    }
    void finish(beast::error_code)
    {
        if (mDone) return;
        mDone = true;
        mTick.cancel();
        mHardClose.cancel();
        if (mConversation) mConversation->onClosed();
        note(mPeer + ": WebSocket closed");
    }

    websocket::stream<Stream> mWs;
    std::shared_ptr<Server::State> mState;
    std::string mPeer;
    net::steady_timer mTick;
    net::steady_timer mHardClose;
    beast::flat_buffer mBuffer;
    // The messages to send from mHead on, and the one being written.
    std::vector<std::string> mQueue;
    size_t mHead = 0;
    std::string mOut;
    std::shared_ptr<Conversation> mConversation;
    websocket::close_reason mReason;
    bool mWriting = false;
    bool mClosing = false;
    bool mCloseSent = false;
    bool mDone = false;
};

template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
public:
    template <class... A>
    HttpSession(std::shared_ptr<Server::State> state, std::string peer, A&&... streamArgs)
        : mStream(std::forward<A>(streamArgs)...), mState(std::move(state)), mPeer(std::move(peer))
    {
    }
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
        if (!origin.empty() && !originAllowed(origin, std::string(request[http::field::host])))
            return fail(request, http::status::forbidden, "the origin " + origin.substr(0, 100) + " is not allowed");
        if (mState->sockets >= mState->options.maxSockets)
            return fail(request, http::status::service_unavailable, "too many sockets");
        std::make_shared<WsSession<Stream>>(std::move(mStream), mState, mPeer)->run(std::move(request));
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
        auto response = std::make_shared<http::response<http::string_body>>(status, request.version());
        response->set(http::field::server, "plexor-gateway");
        response->set(http::field::content_type, type);
        response->set(http::field::cache_control, "no-store");
        response->set("X-Content-Type-Options", "nosniff");
        response->set("X-Frame-Options", "DENY");
        response->set("Referrer-Policy", "no-referrer");
        response->set("Content-Security-Policy",
                      "default-src 'self'; connect-src 'self'; img-src 'self' data:; frame-ancestors 'none'");
        response->keep_alive(request.keep_alive() && status == http::status::ok);
        response->body() = request.method() == http::verb::head ? std::string() : std::move(body);
        response->prepare_payload();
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

void accept(const std::shared_ptr<Server::State>& state)
{
    state->acceptor.async_accept(net::make_strand(state->ioc), [state](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;
        if (!ec) {
            beast::error_code ignored;
            // Events are small messages sent one by one: none waits for the
            // peer's acknowledgement of the one before (Nagle).
            socket.set_option(tcp::no_delay(true), ignored);
            const auto remote = socket.remote_endpoint(ignored);
            const std::string peer = remote.address().to_string() + ":" + std::to_string(remote.port());
            if (state->tls)
                std::make_shared<HttpSession<beast::ssl_stream<beast::tcp_stream>>>(state, peer, std::move(socket),
                                                                                    *state->tls)
                    ->run();
            else
                std::make_shared<HttpSession<beast::tcp_stream>>(state, peer, std::move(socket))->run();
        }
        accept(state);
    });
}

}  // namespace

Server::Server(GatewayOptions options) : mState(std::make_shared<State>(std::move(options))) {}

Server::~Server() { stop(); }

bool Server::start(std::string& error)
{
    State& s = *mState;
    s.schema = schemaDocument();
    s.asyncapi = asyncApiDocument();
    try {
        if (!s.options.tlsCertificate.empty()) {
            s.tls.emplace(ssl::context::tls_server);
            s.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                               ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
            const std::string& cert = s.options.tlsCertificate;
            if (cert.size() > 4 && cert.compare(cert.size() - 4, 4, ".der") == 0)
                s.tls->use_certificate_file(cert, ssl::context::asn1);
            else
                s.tls->use_certificate_chain_file(cert);
            s.tls->use_private_key_file(s.options.tlsKey, ssl::context::pem);
            if (!s.options.tlsClientCa.empty()) {
                s.tls->load_verify_file(s.options.tlsClientCa);
                s.tls->set_verify_mode(ssl::verify_peer | ssl::verify_fail_if_no_peer_cert);
            }
        }
        const tcp::endpoint at(net::ip::make_address(s.options.address), s.options.port);
        s.acceptor.open(at.protocol());
        s.acceptor.set_option(net::socket_base::reuse_address(true));
        s.acceptor.bind(at);
        s.acceptor.listen(net::socket_base::max_listen_connections);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    accept(mState);
    return true;
}

uint16_t Server::port() const
{
    beast::error_code ignored;
    return mState->acceptor.local_endpoint(ignored).port();
}

size_t Server::sockets() const { return mState->sockets; }

void Server::run()
{
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < mState->options.threads; ++i) threads.emplace_back([this] { mState->ioc.run(); });
    mState->ioc.run();
    for (auto& t : threads) t.join();
}

void Server::stop()
{
    net::post(mState->ioc, [state = mState] {
        beast::error_code ignored;
        state->acceptor.close(ignored);
        state->ioc.stop();
    });
}

}  // namespace gateway
