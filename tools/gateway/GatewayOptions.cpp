/*
 * Turns the command line into a GatewayOptions in two passes. The loop reads each argument and
 * checks single values for range; the checks after it concern options that depend on each other,
 * so the order on the command line does not matter to them. The first failure fills the error text
 * and returns nullopt, so a caller never gets half-read settings. Plain connections are accepted
 * only where isLoopback agrees, both for the address listened on and for the servers reached.
 */
#include "tools/gateway/GatewayOptions.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace gateway {

const char* const kUsage =
    "usage: plexor-gateway [--listen ADDRESS] [--port N] [--tls-cert FILE --tls-key FILE [--tls-client-ca FILE]]\n"
    "         [--origin ORIGIN]... [--web DIR] [--threads N] [--max-sockets N]\n"
    "         [--max-message BYTES] [--rate N] [--close-rate N] [--max-unsent N] [--max-pending N]\n"
    "         [--server HOST] [--server-port N] [--servers HOST[:PORT],...] [--server-tls --server-ca FILE\n"
    "          [--server-cert FILE --server-key FILE]] [--timeout MS]\n"
    "Serves Plexor's client API as JSON over WebSocket (/api/v1/ws), its schema (/api/v1/schema,\n"
    "/api/v1/asyncapi) and the agent desktop page (/). Loopback by default; any other address\n"
    "needs TLS. Each socket logs in with its first message.\n";

bool isLoopback(const std::string& a)
{
    // Compares the text alone and looks up no name, so another spelling of the same address, such
    // as 0:0:0:0:0:0:0:1, does not count as loopback.
    return a == "::1" || a == "localhost" || a.rfind("127.", 0) == 0;
}

namespace {
bool number(const char* text, uint64_t low, uint64_t high, uint64_t& out)
{
    // A null text is how an option at the end of the command line, with no value after it, arrives
    // here.
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    // "12x" fails because the end pointer stops at the x. The minus sign is tested because
    // strtoull accepts "-1" and wraps it to a huge value. out is written only on success.
    if (errno || *end || text[0] == '-' || v < low || v > high) return false;
    out = v;
    return true;
}
}  // namespace

std::optional<GatewayOptions> parseOptions(int argc, char** argv, std::string& error)
{
    GatewayOptions o;
    std::string servers;
    o.server.applicationName = "plexor-gateway";
    // The user's lines are listed by the enumeration requests.
    o.server.oldDeviceLineFetch = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Only a look ahead: the argument is consumed when take or text advances i, so a flag such
        // as --server-tls leaves the next one to be read as an option.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        uint64_t n = 0;
        // Reads the value into n and steps past it. "--port 70000" fails with "--port takes a
        // number from 1 to 65535". The ranges given below also keep the narrowing casts from
        // losing bits.
        const auto take = [&](uint64_t low, uint64_t high) {
            if (!number(v, low, high, n)) {
                error = a + " takes a number from " + std::to_string(low) + " to " + std::to_string(high);
                return false;
            }
            ++i;
            return true;
        };
        const auto text = [&](std::string& out) {
            if (!v) {
                error = a + " takes a value";
                return false;
            }
            out = v;
            ++i;
            return true;
        };
        // Holds one origin until it is appended: --origin may be repeated and adds up, while for
        // the other options with a value the last one given wins.
        std::string s;
        if (a == "--listen") { if (!text(o.address)) return std::nullopt; }
        else if (a == "--port") { if (!take(1, 65535)) return std::nullopt; o.port = static_cast<uint16_t>(n); }
        else if (a == "--tls-cert") { if (!text(o.tlsCertificate)) return std::nullopt; }
        else if (a == "--tls-key") { if (!text(o.tlsKey)) return std::nullopt; }
        else if (a == "--tls-client-ca") { if (!text(o.tlsClientCa)) return std::nullopt; }
        else if (a == "--origin") { if (!text(s)) return std::nullopt; o.origins.push_back(s); }
        else if (a == "--web") { if (!text(o.webRoot)) return std::nullopt; }
        else if (a == "--threads") { if (!take(1, 64)) return std::nullopt; o.threads = unsigned(n); }
        else if (a == "--max-sockets") { if (!take(1, 1000000)) return std::nullopt; o.maxSockets = n; }
        else if (a == "--max-message") { if (!take(256, 16 << 20)) return std::nullopt; o.limits.maxMessageBytes = n; }
        else if (a == "--rate") { if (!take(1, 100000)) return std::nullopt; o.limits.messagesPerSecond = unsigned(n); }
        else if (a == "--close-rate") { if (!take(1, 1000000)) return std::nullopt; o.limits.closePerSecond = unsigned(n); }
        else if (a == "--max-unsent") { if (!take(1, 1000000)) return std::nullopt; o.limits.maxUnsent = n; }
        else if (a == "--max-pending") { if (!take(1, 1000)) return std::nullopt; o.limits.maxPending = unsigned(n); }
        else if (a == "--server") { if (!text(o.server.host)) return std::nullopt; }
        else if (a == "--servers") { if (!text(servers)) return std::nullopt; }
        else if (a == "--server-port") { if (!take(1, 65535)) return std::nullopt; o.server.port = unsigned(n); }
        else if (a == "--server-tls") o.server.tls = true;
        else if (a == "--server-ca") { if (!text(o.server.tlsFiles.caFile)) return std::nullopt; }
        else if (a == "--server-cert") { if (!text(o.server.tlsFiles.certFile)) return std::nullopt; }
        else if (a == "--server-key") { if (!text(o.server.tlsFiles.keyFile)) return std::nullopt; }
        else if (a == "--timeout") {
            if (!take(100, 600000)) return std::nullopt;
            o.server.timeout = std::chrono::milliseconds(n);
        } else {
            // Arguments that are not options land here too, since no positional ones are taken.
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // The close bound must not lie below the rate. "--rate 500" alone would leave it at 200,
    // closing sockets well within their rate, so it is raised to 500; the 501st message in a
    // window then closes the socket with no error answers before it.
    if (o.limits.closePerSecond < o.limits.messagesPerSecond) o.limits.closePerSecond = o.limits.messagesPerSecond;
    // A list of servers, tried in order at each login, each reached as the
    // options above say (TLS and its files).
    if (!servers.empty()) {
        // Parsed only after the loop, so that a --server-port, --server-tls or --server-ca
        // standing after --servers still applies to the list.
        std::vector<plexorclient::Server> list;
        if (!plexorclient::parseServers(servers, o.server.port, list, error)) return std::nullopt;
        for (plexorclient::Server& server : list) {
            server.tls = o.server.tls;
            server.tlsFiles = o.server.tlsFiles;
            // Each entry is checked by itself: one remote host in a list of loopback ones is
            // enough to require TLS.
            if (!server.tls && !isLoopback(server.host)) {
                error = "reaching the server at " + server.host + " needs --server-tls";
                return std::nullopt;
            }
        }
        // A socket's lost server is recovered from on the next of the list.
        o.server.failover = list.size() > 1;
        // Moved last, because the failover setting above still needs the list's size.
        o.server.servers = std::move(list);
    }
    // Either file alone counts as asking for TLS, so that a forgotten --tls-key is reported and
    // does not quietly lead to plain listening.
    const bool tls = !o.tlsCertificate.empty() || !o.tlsKey.empty();
    if (tls && (o.tlsCertificate.empty() || o.tlsKey.empty())) {
        error = "--tls-cert and --tls-key go together";
        return std::nullopt;
    }
    if (!tls && !isLoopback(o.address)) {
        error = "listening on " + o.address + " needs TLS (--tls-cert and --tls-key)";
        return std::nullopt;
    }
    // Client certificates are asked for in the TLS handshake, so without TLS the CA would have no
    // effect; that is an error here and not ignored.
    if (!tls && !o.tlsClientCa.empty()) {
        error = "--tls-client-ca needs --tls-cert and --tls-key";
        return std::nullopt;
    }
    // The server is reached over loopback, or over TLS.
    if (!o.server.tls && !isLoopback(o.server.host)) {
        // The single host is checked even when --servers gave a list.
        error = "reaching the server at " + o.server.host + " needs --server-tls";
        return std::nullopt;
    }
    // The certificate, key and CA paths are passed on as given; no file has been opened yet.
    return o;
}

}  // namespace gateway
