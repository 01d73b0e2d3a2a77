// The WebSocket gateway's memory per idle session: a server and its
// stand-in as the other cluster benchmarks start them, plexor-gateway in
// front of the server, and sockets that log in through it and stay idle.
// Each round starts a fresh gateway, opens the sockets, waits for every
// login's answer, lets both processes settle, and reads the resident
// growth per session of the gateway, with the server's beside it (the same
// sessions seen from the server; its first round is its fair figure, as
// the later ones reuse what the first left).
//   bench_gateway_sessions [--sessions N] [--rounds N]
// PLEXOR_BENCH_GATEWAY_PRELOAD names a library preloaded into the gateway
// alone (a heap profiler's, to see where its memory goes);
// PLEXOR_BENCH_GATEWAY another build's plexor-gateway to measure instead.
// links: server sim qbetestclient auth platform AlarmInterface
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "bench/BenchCluster.h"
#include "bench/BenchRounds.h"
#include "support/certs/TestCerts.h"

using namespace plexor::bench;
namespace net = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;

namespace {

constexpr int kSteadySeconds = 3;
constexpr int kLoginThreads = 8;
constexpr double kGoalBytes = 16 * 1024;

struct Settings {
    int sessions = 1000;
    int rounds = 3;
};

// The socket logged in, or null: the login's answer read past any event.
std::unique_ptr<websocket::stream<tcp::socket>> loggedIn(net::io_context& io, unsigned port,
                                                         const std::string& password)
{
    auto ws = std::make_unique<websocket::stream<tcp::socket>>(io);
    boost::system::error_code ec;
    ws->next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return nullptr;
    ws->handshake("127.0.0.1", "/api/v1/ws", ec);
    if (ec) return nullptr;
    const nlohmann::json login{{"id", 1}, {"op", "login"}, {"user", "ctiapp"}, {"password", password}};
    ws->write(net::buffer(login.dump()), ec);
    for (int frames = 0; !ec && frames < 64; ++frames) {
        boost::beast::flat_buffer buffer;
        ws->read(buffer, ec);
        if (ec) break;
        const auto answer = nlohmann::json::parse(boost::beast::buffers_to_string(buffer.data()), nullptr, false);
        if (answer.is_object() && answer.value("id", 0) == 1) return answer.contains("result") ? std::move(ws) : nullptr;
    }
    return nullptr;
}

bool gatewayListens(unsigned port)
{
    net::io_context io;
    return eventually(
        [&] {
            tcp::socket s(io);
            boost::system::error_code ec;
            s.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
            return !ec;
        },
        kAnswerMs, std::chrono::milliseconds(50));
}

}  // namespace

int main(int argc, char** argv)
{
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--sessions" && i + 1 < argc) s.sessions = std::max(1, std::atoi(argv[++i]));
        else if (a == "--rounds" && i + 1 < argc) s.rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    const int maxConnections = 2 * s.sessions + 100;
    ServerCluster cluster;
    ServerCluster::Options o;
    o.openFiles = 4 * s.sessions + 1024;
    o.prepare = [](const std::string& root) {
        return servertest::installCertificates(root) ? std::string() : std::string("certificates");
    };
    o.statements = {"UPDATE ProcessConfigDefaults SET ParamValue = '" + std::to_string(maxConnections) +
                    "' WHERE ParamName = 'MaxCTIConnections' AND tkService = 4"};
    if (std::string failed = cluster.start(o); !failed.empty()) {
        std::printf("bench_gateway_sessions: %s (root %s)\n", failed.c_str(), cluster.root().c_str());
        testcerts::removeNow();
        return 1;
    }
    std::printf("MaxCTIConnections %d for this run; %d idle sessions a round, %d rounds\n", maxConnections,
                s.sessions, s.rounds);
    std::string password = servertest::demoPassword(cluster.root());
    std::vector<double> gatewayBytes, serverBytes;
    long gatewayThreads = 0;
    for (int round = 0; round < s.rounds; ++round) {
        // A fresh gateway each round: one that served a round keeps its memory for the next.
        const unsigned port = qbetest::freePort();
        const char* other = std::getenv("PLEXOR_BENCH_GATEWAY");
        pid_t gateway = spawn({other ? other : plexor::test::buildDir() + "/tools/gateway/plexor-gateway", "--port",
                               std::to_string(port), "--server-port", std::to_string(cluster.tcpPort()),
                               "--max-sockets", std::to_string(s.sessions + 100)},
                              cluster.root() + "/gateway-output.txt", {}, std::getenv("PLEXOR_BENCH_GATEWAY_PRELOAD"));
        if (gateway <= 0 || !gatewayListens(port)) {
            std::printf("bench_gateway_sessions: the gateway does not listen; see %s/gateway-output.txt\n",
                        cluster.root().c_str());
            return 1;
        }
        settleResident(gateway, kSteadySeconds);
        settleResident(cluster.serverPid(), kSteadySeconds);
        const long gatewayBefore = statusKb(gateway, "VmRSS"), serverBefore = statusKb(cluster.serverPid(), "VmRSS");
        net::io_context io;
        std::vector<std::unique_ptr<websocket::stream<tcp::socket>>> sockets;
        const auto started = std::chrono::steady_clock::now();
        // Logins from a few threads at once; the sockets then idle on one context.
        std::mutex made;
        std::vector<std::thread> loggers;
        std::atomic<int> next{0};
        for (int t = 0; t < kLoginThreads; ++t)
            loggers.emplace_back([&] {
                while (next++ < s.sessions)
                    if (auto ws = loggedIn(io, port, password)) {
                        std::lock_guard<std::mutex> lock(made);
                        sockets.push_back(std::move(ws));
                    }
            });
        for (auto& t : loggers) t.join();
        const double loginSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (static_cast<int>(sockets.size()) != s.sessions) {
            std::printf("  round %d: %zu of %d logins answered; see %s/gateway-output.txt\n", round, sockets.size(),
                        s.sessions, cluster.root().c_str());
            return 1;
        }
        settleResident(gateway, kSteadySeconds);
        settleResident(cluster.serverPid(), kSteadySeconds);
        const long gatewayAfter = statusKb(gateway, "VmRSS"), serverAfter = statusKb(cluster.serverPid(), "VmRSS");
        gatewayThreads = statusKb(gateway, "Threads");
        gatewayBytes.push_back((gatewayAfter - gatewayBefore) * 1024.0 / s.sessions);
        serverBytes.push_back((serverAfter - serverBefore) * 1024.0 / s.sessions);
        std::printf("  round %d: %d logins in %.1f s; gateway %ld -> %ld KB (%ld threads), server %ld -> %ld KB\n", round,
                    s.sessions, loginSeconds, gatewayBefore, gatewayAfter, gatewayThreads, serverBefore, serverAfter);
        for (auto& ws : sockets) {
            boost::system::error_code ec;
            ws->next_layer().close(ec);
        }
        sockets.clear();
        stopChild(gateway);
    }
    std::fill(password.begin(), password.end(), '\0');
    printSpread("gateway resident growth per idle WebSocket session", gatewayBytes, "B");
    printSpread("  peer: the server's per session (the same sessions)", serverBytes, "B");
    std::printf("  peer: the server's first round %.0f B per session\n", serverBytes.empty() ? 0 : serverBytes.front());
    std::printf("  gateway threads with %d sessions: %ld\n", s.sessions, gatewayThreads);
    const double median = middle(gatewayBytes);
    std::printf("verdict: gateway per idle session %.0f B against the goal of %.0f B: %s\n", median, kGoalBytes,
                median <= kGoalBytes ? "met" : "missed");
    std::printf("load %s", loadAverage().c_str());
    std::fflush(nullptr);
    cluster.stop();
    testcerts::removeNow();
    _exit(0);
}
