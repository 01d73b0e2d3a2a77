/*
 * Opens the listener, with TLS if a certificate is configured, and spreads connections over the io
 * contexts. start() only queues the first accept; nothing is served until run() drives the
 * contexts. Handlers hold the shared State, so it can outlive the Server, and stop() makes run()
 * return by stopping each context.
 */
#include "tools/gateway/Server.h"

// The listener and the io threads; each accepted connection served by one
// of them, in turn (Edge.h).

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

#include <thread>
#include <vector>

#include "tools/gateway/Edge.h"
#include "tools/gateway/Schema.h"

namespace gateway {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace {

// Keeps one accept pending, each completion starting the next. The socket belongs to the context
// picked beforehand, while this handler runs on the first one, where the acceptor lives.
void accept(const std::shared_ptr<Server::State>& state)
{
    state->acceptor.async_accept(state->pick(), [state](beast::error_code ec, tcp::socket socket) {
        // Closing the acceptor in stop() ends the chain here; after other errors accepting goes
        // on.
        if (ec == net::error::operation_aborted) return;
        if (!ec) {
            beast::error_code ignored;
            // Events are small messages sent one by one: none waits for the
            // peer's acknowledgement of the one before (Nagle).
            socket.set_option(tcp::no_delay(true), ignored);
            const auto remote = socket.remote_endpoint(ignored);
            std::string peer = remote.address().to_string() + ":" + std::to_string(remote.port());
            // Served from here on by its own context's thread.
            const auto on = socket.get_executor();
            // The executor was fetched first, because the socket is moved into this handler.
            net::post(on, [state, socket = std::move(socket), peer = std::move(peer)]() mutable {
                serveHttp(state, std::move(socket), std::move(peer));
            });
        }
        accept(state);
    });
}

}  // namespace

Server::Server(GatewayOptions options) : mState(std::make_shared<State>(std::move(options))) {}

// Only queues the shutdown. run() uses this object, so it must have returned before destruction.
Server::~Server() { stop(); }

bool Server::start(std::string& error)
{
    State& s = *mState;
    s.schema = schemaDocument();
    s.asyncapi = asyncApiDocument();
    try {
        if (!s.options.tlsCertificate.empty()) {
            s.tls.emplace(ssl::context::tls_server);
            // Leaves TLS 1.2 and newer.
            s.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                               ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
            const std::string& cert = s.options.tlsCertificate;
            // A DER file holds one certificate, while the PEM branch can load a whole chain. The
            // suffix test is case-sensitive.
            if (cert.size() > 4 && cert.compare(cert.size() - 4, 4, ".der") == 0)
                s.tls->use_certificate_file(cert, ssl::context::asn1);
            else
                s.tls->use_certificate_chain_file(cert);
            s.tls->use_private_key_file(s.options.tlsKey, ssl::context::pem);
            if (!s.options.tlsClientCa.empty()) {
                s.tls->load_verify_file(s.options.tlsClientCa);
                // verify_peer alone would still admit a client that presents no certificate.
                s.tls->set_verify_mode(ssl::verify_peer | ssl::verify_fail_if_no_peer_cert);
            }
        }
        // Takes a numeric address; a host name throws and is reported through error.
        const tcp::endpoint at(net::ip::make_address(s.options.address), s.options.port);
        s.acceptor.open(at.protocol());
        // Must precede bind() to have an effect on it.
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

// Gives 0 when the acceptor is not open.
uint16_t Server::port() const
{
    beast::error_code ignored;
    return mState->acceptor.local_endpoint(ignored).port();
}

size_t Server::sockets() const { return mState->sockets; }

void Server::run()
{
    std::vector<std::thread> threads;
    // Starts at 1 because the caller runs the first context: four contexts need three new threads.
    for (size_t i = 1; i < mState->loops.size(); ++i) threads.emplace_back([this, i] { mState->loops[i]->run(); });
    mState->loops.front()->run();
    for (auto& t : threads) t.join();
}

void Server::stop()
{
    // Posted so that the acceptor is closed on the thread that uses it.
    net::post(*mState->loops.front(), [state = mState] {
        beast::error_code ignored;
        state->acceptor.close(ignored);
        for (auto& loop : state->loops) loop->stop();
    });
}

}  // namespace gateway
