// links: plexorclient sim qbetestclient auth platform AlarmInterface
// The WebSocket gateway's added latency: a server (on two cores) with its
// stand-in, this program linked to the stand-in as a node to drive its
// load mode, plexor-gateway in front of the server, and 100 WebSocket
// sockets of the demo user that share the load's lines among them. Beside
// them, in the same run, client-library sessions (each with its reader
// thread) have the same lines open, so each event the stand-in causes
// reaches this program through the libraries' readers and as a WebSocket
// message (this program's readers run real-time where the system allows
// it, so their own waits for a core are in none; this program and the
// stand-in keep off the server's and the gateway's cores). Each event is
// paired by its line, its name and its place among that line's events of
// that name; its added latency is the WebSocket message's arrival minus a
// library's. The stand-in's part and the server's are in both and cancel
// out, as far as the library sits where the gateway's session sits in the
// server's fan-out: the server writes a line's event to its openers in
// the order they opened it, and the frames of one run of handlings in the
// order their connections were first written in it.
// Two ways to sit there, both measured in the same run:
// - beside each socket, a library session with the socket's lines, opened
//   just before the socket (even sockets) or just after it (odd ones): in
//   the server's runs it is written next to the gateway's session, ahead of
//   it for half the lines and behind it for the other half, like a library
//   application in the socket's place; the goal is judged on this first;
// - two library sessions with every line, one opened before the sockets
//   and one after: the midpoint of their two arrivals, with the figures
//   against each and the fan-out between them (last - first). A session
//   with every line is written first in every run it has a frame in, ahead
//   of the gateway's sessions written later in the same run, which this
//   midpoint does not cancel.
// The midpoint's added time is split by the wall-clock stamps the client
// library puts on what it reads: the gateway's session reading the frame
// after the libraries' readers did (the server's delivery, and the
// gateway's wait to read), and the rest (the gateway's own part and its
// WebSocket hop).
// At each rate of events per second (the load's calls a second from the
// events one call makes, measured first): p50 and p99 of the added
// latency, the events per second the sockets got, and the pairs found;
// min / median / max over the rounds; verdicts against the goal of a p99
// added of at most 0.5 ms at 1,000 events/s.
// Options: --rates=R1,R2,... (1000,8000), --sockets=N (100), --pairs=N
// (100), --seconds=S (5), --rounds=N (3), --talk-ms=MS (50), --twins=0
// (no library session beside each socket), --gateway-threads=N (2: the
// gateway's io threads, on cores 2 to 1 + N), --server-cores=A,B (0,1),
// --gateway-cores=A,B,... (the gateway's cores instead of 2 to 1 + N; they
// may be the server's when the machine lends no more).
// PLEXOR_BENCH_GATEWAY names another build's plexor-gateway to measure.

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "bench/BenchCallSetup.h"
#include "bench/BenchRounds.h"
#include "client/PlexorClient.h"
#include "support/certs/TestCerts.h"

namespace {

using namespace plexor::bench;
namespace net = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;
using plexorclient::Failure;

constexpr auto kWait = std::chrono::milliseconds(kAnswerMs);
constexpr double kGoalMicros = 500;
constexpr int kGoalRate = 1000;
constexpr unsigned kSocketReaders = 4;
// Sockets logging in at once, and the tries each gets: every login of the
// user tells each of its sessions of its devices again, which a loaded
// server may answer later than the login's time-out.
constexpr int kOpeners = 2;
constexpr int kLoginTries = 3;
// The gateway's wait for the server's answers, a login's above all: a
// login given up half done costs the loaded server more than it saves.
constexpr std::chrono::milliseconds kLoginWait{60000};
// The gateway's first core unless its cores are named; it has as many as
// it has threads.
constexpr int kGatewayFirstCore = 2;
constexpr const char* kChrt = "/usr/bin/chrt";

std::vector<int> gatewayCores(int threads, const std::vector<int>& named)
{
    if (!named.empty()) return named;
    std::vector<int> cores;
    for (int i = 0; i < threads; ++i) cores.push_back(kGatewayFirstCore + i);
    return cores;
}

// This program, its readers and the stand-in it starts kept off the
// server's and the gateway's cores: a reader of either side that runs on
// the gateway's core would hold the gateway back at its own priority.
// Where that leaves fewer than two, they share the measured cores.
void keepOffMeasuredCores(const std::vector<int>& gateway)
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return;
    for (int c : serverCores()) CPU_CLR(c, &set);
    for (int c : gateway) CPU_CLR(c, &set);
    if (CPU_COUNT(&set) >= 2) sched_setaffinity(0, sizeof set, &set);
    else std::printf("this program and its readers share the server's and the gateway's cores\n");
}

struct Settings {
    std::vector<int> rates = {1000, 8000};
    int sockets = 100;
    int pairs = 100;
    int seconds = 5;
    int rounds = 3;
    int talkMs = 50;
    int twins = 1;
    // The gateway's io threads, each with a core of its own unless cores are named.
    int gatewayThreads = 2;
    std::vector<int> gatewayCores;
};

// The arrival times of each line's events by name, as one side heard them.
// An event as one side heard it: when its reader had it (the steady clock
// for the figure; the wall clock beside it), and when the client library
// beneath that side read its frame from the server (the wall clock the
// library stamps events with): the split of the added time between the
// server's delivery and the gateway's own part.
struct Arrival {
    Clock::time_point at;
    int64_t heardUs = 0;
    int64_t receivedUs = 0;
};

int64_t wallMicros(std::chrono::system_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// "2026-12-29T13:19:06.955123Z" in microseconds since the epoch; 0 when not that.
int64_t isoMicros(const std::string& text)
{
    std::tm tm{};
    long micros = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%6ldZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &micros) != 7)
        return 0;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return static_cast<int64_t>(timegm(&tm)) * 1000000 + micros;
}

class Arrivals {
public:
    void note(const std::string& line, const std::string& event, const Arrival& arrival)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mAt[line + '/' + event].push_back(arrival);
        ++mCount;
    }
    // A WebSocket message of a line's event, kept as its text and read at
    // take(): a reader thread serves many sockets, and parsing one
    // message's JSON before reading the next socket would add this
    // program's own work to the next message's arrival.
    void noteText(std::string text, const Arrival& arrival)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTexts.emplace_back(std::move(text), arrival);
        ++mCount;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mAt.clear();
        mTexts.clear();
        mCount = 0;
    }
    size_t count() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCount;
    }
    // Every message heard, the devices' events and the answers among them.
    void heardAny() { ++mAny; }
    size_t anyCount() const { return mAny; }
    std::map<std::string, std::vector<Arrival>> take()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // In the order noted: each line's messages came on one socket, in order.
        for (auto& [text, arrival] : mTexts) {
            const auto m = nlohmann::json::parse(text, nullptr, false);
            if (!m.is_object() || !m.contains("event") || !m["event"].is_string() || !m.contains("line") ||
                !m["line"].is_string())
                continue;
            if (m.contains("time") && m["time"].is_string()) arrival.receivedUs = isoMicros(m["time"].get<std::string>());
            mAt[m["line"].get<std::string>() + '/' + m["event"].get<std::string>()].push_back(arrival);
        }
        mTexts.clear();
        mCount = 0;
        return std::exchange(mAt, {});
    }

private:
    mutable std::mutex mMutex;
    std::map<std::string, std::vector<Arrival>> mAt;
    std::vector<std::pair<std::string, Arrival>> mTexts;
    size_t mCount = 0;
    std::atomic<size_t> mAny{0};
};

using Socket = websocket::stream<tcp::socket>;

// Sends a request and reads past events to its answer; the answer, or
// null when the socket failed or the answer is an error.
std::optional<nlohmann::json> ask(Socket& ws, const nlohmann::json& request)
{
    boost::system::error_code ec;
    ws.write(net::buffer(request.dump()), ec);
    // Every login of the user tells each of its sessions of its devices again.
    for (int frames = 0; !ec && frames < 1000000; ++frames) {
        boost::beast::flat_buffer buffer;
        ws.read(buffer, ec);
        if (ec) break;
        auto answer = nlohmann::json::parse(boost::beast::buffers_to_string(buffer.data()), nullptr, false);
        if (!answer.is_object() || !answer.contains("id") || answer["id"] != request["id"]) continue;
        if (answer.contains("result")) return answer;
        std::printf("gateway: %s answered %s\n", request.value("op", "").c_str(), answer.dump().c_str());
        return std::nullopt;
    }
    return std::nullopt;
}

// A socket logged in with its lines open, or null.
std::unique_ptr<Socket> openSocket(net::io_context& io, unsigned port, const std::string& password,
                                   const std::vector<PhoneLine>& lines)
{
    auto ws = std::make_unique<Socket>(io);
    boost::system::error_code ec;
    ws->next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    if (!ec) ws->handshake("127.0.0.1", "/api/v1/ws", ec);
    if (ec) return nullptr;
    ws->next_layer().set_option(tcp::no_delay(true), ec);
    int id = 1;
    if (!ask(*ws, {{"id", id++}, {"op", "login"}, {"user", "ctiapp"}, {"password", password}})) return nullptr;
    for (const PhoneLine& l : lines)
        if (!ask(*ws, {{"id", id++}, {"op", "line.open"}, {"line", l.device + ":" + l.number}})) return nullptr;
    return ws;
}

// Reads one socket's messages until it fails, each event's arrival noted.
class SocketReader : public std::enable_shared_from_this<SocketReader> {
public:
    SocketReader(Socket& ws, Arrivals& arrivals) : mWs(ws), mArrivals(arrivals) {}
    void read()
    {
        mWs.async_read(mBuffer, [self = shared_from_this()](boost::system::error_code ec, size_t) {
            if (ec) return;
            const Arrival arrival{Clock::now(), wallMicros(std::chrono::system_clock::now())};
            std::string text = boost::beast::buffers_to_string(self->mBuffer.data());
            self->mBuffer.consume(self->mBuffer.size());
            self->read();
            self->mArrivals.heardAny();
            // Answers and device events name no line; a line's event is counted now, read later.
            if (text.find("\"event\"") != std::string::npos && text.find("\"line\"") != std::string::npos)
                self->mArrivals.noteText(std::move(text), arrival);
        });
    }

private:
    Socket& mWs;
    Arrivals& mArrivals;
    boost::beast::flat_buffer mBuffer;
};

// A client-library application with every line open, and what it heard.
struct Peer {
    explicit Peer(const char* place) : name(place) {}
    const char* name;  // its place among a line's openers: "first", "last"
    plexorclient::Session session;
    Arrivals heard;
};

struct Bench {
    Settings settings;
    ServerCluster cluster;
    std::unique_ptr<SimNode> node;
    std::vector<PhoneLine> lines;
    // Opened before the sockets, and after them.
    Peer first{"first"}, last{"last"};
    // One a socket, with the socket's lines, opened just before it (even
    // sockets) or just after it (odd ones).
    std::vector<std::unique_ptr<Peer>> twins;
    Arrivals viaGateway;
    pid_t gateway = -1;
    // One context a reader thread, as the gateway serves its sockets: a
    // message read is timed by the thread that waited for it, with no
    // hand-over to another thread first.
    struct Reader {
        net::io_context io{1};
        net::executor_work_guard<net::io_context::executor_type> working = net::make_work_guard(io);
    };
    std::vector<std::unique_ptr<Reader>> contexts;
    std::vector<std::unique_ptr<Socket>> sockets;
    std::vector<std::thread> readers;

    Bench()
    {
        for (unsigned t = 0; t < kSocketReaders; ++t) contexts.push_back(std::make_unique<Reader>());
    }
    ~Bench()
    {
        stopReaders();
        stopChild(gateway);
    }
    void stopReaders()
    {
        for (auto& c : contexts) c->io.stop();
        for (auto& t : readers) t.join();
        readers.clear();
    }
    net::io_context& readerOf(size_t socket) { return contexts[socket % contexts.size()]->io; }

    std::string start()
    {
        ServerCluster::Options o;
        const int connections = (settings.twins ? 2 : 1) * settings.sockets + 100;
        o.statements = {"UPDATE ProcessConfigDefaults SET ParamValue = '" + std::to_string(connections) +
                        "' WHERE ParamName = 'MaxCTIConnections' AND tkService = 4"};
        std::vector<PhoneLine> all;
        if (std::string failed = startPairsCluster(cluster, node, settings.pairs, all, o); !failed.empty()) return failed;
        lines.assign(all.begin(), all.begin() + 2 * settings.pairs);
        std::printf("MaxCTIConnections %d for this run; %d sockets, %zu lines%s\n", connections, settings.sockets,
                    lines.size(), settings.twins ? ", a library session beside each socket" : "");
        std::string password = servertest::demoPassword(cluster.root());
        std::string failed = startPeer(first, password, lines);
        if (failed.empty()) failed = startGateway(password);
        if (failed.empty()) failed = startPeer(last, password, lines);
        std::fill(password.begin(), password.end(), '\0');
        return failed;
    }

    std::string startPeer(Peer& p, const std::string& password, const std::vector<PhoneLine>& its, bool told = true)
    {
        plexorclient::Options options;
        options.port = cluster.tcpPort();
        options.timeout = kWait;
        options.applicationName = std::string("bench-peer-") + p.name;
        plexorclient::Session& peer = p.session;
        if (!peer.open(options, {"ctiapp", password})) return "the library's login failed: " + peer.failure().text;
        const auto t0 = Clock::now();
        for (const PhoneLine& l : its) {
            bool opened = false;
            eventually([&] {
                // The filter the gateway's sockets open their lines with.
                CCtiApiLineOpenRequest open = everyEventOpen(l, 0xFFFFFFFF);
                auto r = peer.call<CCtiApiLineOpenResponse>(open);
                opened = static_cast<bool>(r);
                return r || r.failure().kind != Failure::Kind::Refused;
            }, 10 * kAnswerMs, std::chrono::milliseconds(200));
            if (!opened) return "the library did not open line " + l.number;
        }
        while (peer.nextEvent(std::chrono::milliseconds(0))) {
        }
        peer.onEnvelope([&heard = p.heard](plexorclient::Envelope e) {
            const Arrival arrival{Clock::now(), wallMicros(std::chrono::system_clock::now()), wallMicros(e.info.received)};
            // The library's reader, like the sockets' readers, times promptly.
            static thread_local bool prompt = (promptTimingThread(), true);
            (void)prompt;
            heard.heardAny();
            if (!e.info.lineName.empty())
                heard.note(e.info.lineName, CtiApiObjects::messageName(e.event->mApiObjectID), arrival);
        });
        if (told)
            std::printf("the library's session %s in the lines' openers opened %zu lines in %.1f s\n", p.name, its.size(),
                        seconds(Clock::now() - t0));
        return "";
    }

    std::string startGateway(const std::string& password)
    {
        const unsigned port = qbetest::freePort();
        const char* other = std::getenv("PLEXOR_BENCH_GATEWAY");
        std::vector<std::string> args = {other ? other : plexor::test::buildDir() + "/tools/gateway/plexor-gateway",
                                         "--port", std::to_string(port), "--server-port",
                                         std::to_string(cluster.tcpPort()), "--max-sockets",
                                         std::to_string(settings.sockets + 10), "--timeout",
                                         std::to_string(kLoginWait.count()), "--threads",
                                         std::to_string(settings.gatewayThreads)};
        // The gateway reads the server's events as promptly as the
        // library's reader does: real-time where the system allows it, on
        // cores of its own (as the server has), apart from this program's
        // readers and the stand-in.
        const bool realTime = getuid() == 0 && access(kChrt, X_OK) == 0;
        if (realTime) args.insert(args.begin(), {kChrt, "--fifo", "1"});
        const std::vector<int> cores = gatewayCores(settings.gatewayThreads, settings.gatewayCores);
        gateway = spawn(args, cluster.root() + "/gateway-output.txt", cores);
        std::printf("the gateway with %d threads on cores %s, the server on %s%s\n", settings.gatewayThreads,
                    coreList(cores).c_str(), coreList(serverCores()).c_str(),
                    realTime ? ", real-time like the library's reader" : "");
        if (gateway <= 0 || !eventually([&] {
                tcp::socket s(readerOf(0));
                boost::system::error_code ec;
                s.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
                return !ec;
            }, kAnswerMs, std::chrono::milliseconds(50)))
            return "the gateway does not listen; see " + cluster.root() + "/gateway-output.txt";
        // Each socket is read from its setup on: the logins after it send it
        // their devices' events, more than the gateway holds for a socket
        // that reads nothing.
        for (auto& c : contexts)
            readers.emplace_back([&io = c->io] {
                promptTimingThread();
                io.run();
            });
        // Socket k has lines k, k + sockets, ...: a call's two ends on two sockets.
        const auto t0 = Clock::now();
        sockets.resize(static_cast<size_t>(settings.sockets));
        if (settings.twins)
            for (int k = 0; k < settings.sockets; ++k) twins.push_back(std::make_unique<Peer>("beside a socket"));
        std::atomic<int> next{0}, failures{0};
        std::vector<std::thread> openers;
        for (int t = 0; t < kOpeners; ++t)
            openers.emplace_back([&] {
                for (int k; (k = next++) < settings.sockets;) {
                    std::vector<PhoneLine> mine;
                    for (size_t i = static_cast<size_t>(k); i < lines.size(); i += static_cast<size_t>(settings.sockets))
                        mine.push_back(lines[i]);
                    auto& ws = sockets[static_cast<size_t>(k)];
                    const bool twinFirst = k % 2 == 0;
                    const auto openTwin = [&] {
                        if (!settings.twins) return;
                        const std::string failed = startPeer(*twins[static_cast<size_t>(k)], password, mine, false);
                        if (!failed.empty()) {
                            std::printf("socket %d's library session: %s\n", k, failed.c_str());
                            ++failures;
                        }
                    };
                    if (twinFirst) openTwin();
                    for (int tries = 0; !ws && tries < kLoginTries; ++tries) ws = openSocket(readerOf(static_cast<size_t>(k)), port, password, mine);
                    if (ws) std::make_shared<SocketReader>(*ws, viaGateway)->read();
                    else ++failures;
                    if (!twinFirst) openTwin();
                }
            });
        for (auto& t : openers) t.join();
        if (failures) return std::to_string(failures.load()) + " sockets did not log in and open their lines";
        std::printf("%d sockets%s logged in and opened their lines in %.1f s\n", settings.sockets,
                    settings.twins ? " and their library sessions" : "", seconds(Clock::now() - t0));
        return "";
    }

    // Waits until no message of any kind has come for a while on either
    // side (the logins' device events go on well after the last login is
    // answered); the seconds it waited.
    double quiet()
    {
        const auto t0 = Clock::now();
        const auto counts = [&] {
            size_t twinsAny = 0;
            for (const auto& t : twins) twinsAny += t->heard.anyCount();
            return std::array<size_t, 4>{first.heard.anyCount(), last.heard.anyCount(), viaGateway.anyCount(),
                                         twinsAny};
        };
        auto seen = counts();
        for (int i = 0; i < 300; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const auto now = counts();
            if (now == seen) break;
            seen = now;
        }
        return seconds(Clock::now() - t0);
    }
    void clear()
    {
        first.heard.clear();
        last.heard.clear();
        viaGateway.clear();
        for (auto& t : twins) t->heard.clear();
    }
    size_t twinsHeard() const
    {
        size_t n = 0;
        for (const auto& t : twins) n += t->heard.count();
        return n;
    }
    // Each twin has lines of its own: their events by line and name.
    std::map<std::string, std::vector<Arrival>> takeTwins()
    {
        std::map<std::string, std::vector<Arrival>> all;
        for (auto& t : twins) all.merge(t->heard.take());
        return all;
    }

    // A load for the seconds at the calls rate; the calls completed.
    uint64_t load(int callsPerSecond, int secs)
    {
        const auto before = node->figures(kClusterNode);
        node->load(kClusterNode, static_cast<uint32_t>(settings.pairs), static_cast<uint32_t>(callsPerSecond),
                   static_cast<uint32_t>(settings.talkMs));
        std::this_thread::sleep_for(std::chrono::seconds(secs));
        const auto after = node->load(kClusterNode, 0, 0, 0);
        // Every event of the cleared calls reaches both sides.
        eventually([&] {
            const size_t n = first.heard.count();
            return viaGateway.count() >= n && last.heard.count() >= n && (twins.empty() || twinsHeard() >= n);
        }, kAnswerMs, std::chrono::milliseconds(20));
        quiet();
        return before && after ? after->completed() - before->completed() : 0;
    }
};

// The figures of a round, each over its events (sorted, microseconds).
enum Figure : size_t { kAdded, kAddedFirst, kAddedLast, kFanOut, kServer, kOwn, kAddedTwin, kFigures };
struct FigureRow {
    Figure figure;
    const char* text;
};
constexpr FigureRow kFigureRows[] = {
    {.figure = kAdded, .text = "gateway's added latency (WebSocket - libraries' midpoint)"},
    {.figure = kAddedFirst, .text = "  against the library opened first (WebSocket - first)"},
    {.figure = kAddedLast, .text = "  against the library opened last (WebSocket - last)"},
    {.figure = kFanOut, .text = "  the server's fan-out across it (last - first)"},
    {.figure = kServer, .text = "  of it the server's delivery (gateway's session - midpoint)"},
    {.figure = kOwn, .text = "  of it the gateway's own part (WebSocket - gateway's session)"},
    {.figure = kAddedTwin, .text = "gateway's added latency (WebSocket - library session in the socket's place)"},
};

struct Paired {
    std::array<std::vector<double>, kFigures> micros;
    size_t unpaired = 0;
    size_t count() const { return micros[kAdded].size(); }
};

using Heard = std::map<std::string, std::vector<Arrival>>;

// Halfway between two arrivals of one event.
Arrival midpoint(const Arrival& a, const Arrival& b)
{
    Arrival m{a.at + (b.at - a.at) / 2, (a.heardUs + b.heardUs) / 2, 0};
    if (a.receivedUs && b.receivedUs) m.receivedUs = (a.receivedUs + b.receivedUs) / 2;
    return m;
}

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Each line's events by name matched in order across the three readers.
Paired pair(const Heard& first, const Heard& last, const Heard& gateway, const Heard& twins)
{
    Paired out;
    for (const auto& [key, at] : twins) {
        const auto ws = gateway.find(key);
        if (ws == gateway.end()) continue;
        for (size_t i = 0; i < std::min(at.size(), ws->second.size()); ++i)
            out.micros[kAddedTwin].push_back(micros(ws->second[i].at - at[i].at));
    }
    const auto sizeOf = [](const Heard& h, const std::string& key) {
        const auto it = h.find(key);
        return it == h.end() ? size_t{0} : it->second.size();
    };
    std::set<std::string> keys;
    for (const Heard* h : {&first, &last, &gateway})
        for (const auto& entry : *h) keys.insert(entry.first);
    for (const std::string& key : keys) {
        const size_t n = std::min({sizeOf(first, key), sizeOf(last, key), sizeOf(gateway, key)});
        out.unpaired += sizeOf(first, key) + sizeOf(last, key) + sizeOf(gateway, key) - 3 * n;
        for (size_t i = 0; i < n; ++i) {
            const Arrival& a = first.at(key)[i];
            const Arrival& l = last.at(key)[i];
            const Arrival& ws = gateway.at(key)[i];
            const Arrival lib = midpoint(a, l);
            out.micros[kAdded].push_back(micros(ws.at - lib.at));
            out.micros[kAddedFirst].push_back(micros(ws.at - a.at));
            out.micros[kAddedLast].push_back(micros(ws.at - l.at));
            out.micros[kFanOut].push_back(micros(l.at - a.at));
            if (lib.receivedUs && ws.receivedUs) {
                out.micros[kServer].push_back(static_cast<double>(ws.receivedUs - lib.receivedUs));
                out.micros[kOwn].push_back(
                    static_cast<double>((ws.heardUs - ws.receivedUs) - (lib.heardUs - lib.receivedUs)));
            }
        }
    }
    for (auto& v : out.micros) std::sort(v.begin(), v.end());
    return out;
}

double at(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(static_cast<double>(sorted.size()) * fraction))];
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Bench b;
    Settings& s = b.settings;
    for (int i = 1; i < argc; ++i)
        if (!listOption(argv[i], "--rates", s.rates) && !option(argv[i], "--sockets", s.sockets) &&
            !option(argv[i], "--pairs", s.pairs) && !option(argv[i], "--seconds", s.seconds) &&
            !option(argv[i], "--rounds", s.rounds) && !option(argv[i], "--talk-ms", s.talkMs) &&
            !option(argv[i], "--twins", s.twins) && !option(argv[i], "--gateway-threads", s.gatewayThreads) &&
            !coresOption(argv[i], "--server-cores", serverCores()) &&
            !coresOption(argv[i], "--gateway-cores", s.gatewayCores)) {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    s.sockets = std::max(1, s.sockets);
    s.pairs = std::max(1, s.pairs);
    s.rounds = std::max(1, s.rounds);
    // Cores 0-1 the server's, the gateway's from 2 unless named, at least two left for this program.
    s.gatewayThreads = std::clamp(s.gatewayThreads, 1, 8);
    if (serverCores().empty()) serverCores() = {0, 1};
    keepOffMeasuredCores(gatewayCores(s.gatewayThreads, s.gatewayCores));
    if (std::string failed = b.start(); !failed.empty()) {
        std::printf("bench_gateway_latency: %s (root %s)\n", failed.c_str(), b.cluster.root().c_str());
        testcerts::removeNow();
        return 1;
    }
    std::printf("after the logins, every side quiet in %.1f s\n", b.quiet());
    // The events one call makes on its two lines, as each side hears them.
    b.clear();
    const uint64_t calls = b.load(50, 2);
    const double perCall = calls ? static_cast<double>(b.first.heard.count()) / static_cast<double>(calls) : 0;
    std::printf("one call makes %.1f events on its two lines (%llu calls measured)\n", perCall,
                static_cast<unsigned long long>(calls));
    if (perCall <= 0) {
        std::printf("bench_gateway_latency: the load made no events; see %s\n", b.cluster.root().c_str());
        return 1;
    }
    std::map<int, std::vector<double>> p99s, twinP99s;
    for (int rate : s.rates) {
        const int callsPerSecond = std::max(1, static_cast<int>(rate / perCall + 0.5));
        std::array<std::vector<double>, kFigures> p50, p99;
        std::vector<double> perSecond, pairedCounts, unpairedCounts;
        for (int round = 0; round < s.rounds; ++round) {
            b.clear();
            b.load(callsPerSecond, s.seconds);
            const Paired paired = pair(b.first.heard.take(), b.last.heard.take(), b.viaGateway.take(), b.takeTwins());
            if (paired.count() == 0) continue;
            for (size_t f = 0; f < kFigures; ++f) {
                if (paired.micros[f].empty()) continue;
                p50[f].push_back(at(paired.micros[f], 0.5));
                p99[f].push_back(at(paired.micros[f], 0.99));
            }
            perSecond.push_back(static_cast<double>(paired.count()) / s.seconds);
            pairedCounts.push_back(static_cast<double>(paired.count()));
            unpairedCounts.push_back(static_cast<double>(paired.unpaired));
            std::printf("  %d events/s round %d: %zu events paired (%zu unpaired), added p50 %.0f us p99 %.0f us"
                        " (against the first library p99 %.0f us, the last %.0f us",
                        rate, round, paired.count(), paired.unpaired, p50[kAdded].back(), p99[kAdded].back(),
                        p99[kAddedFirst].back(), p99[kAddedLast].back());
            if (!paired.micros[kAddedTwin].empty())
                std::printf("; against the socket's library session p50 %.0f us p99 %.0f us", p50[kAddedTwin].back(),
                            p99[kAddedTwin].back());
            std::printf(")\n");
        }
        std::printf("at %d events/s asked (%d calls/s over %d pairs, %d sockets):\n", rate, callsPerSecond, s.pairs,
                    s.sockets);
        printSpread("  events/s the sockets got", perSecond, "/s");
        printSpread("  events paired a round", pairedCounts, "");
        printSpread("  events unpaired a round", unpairedCounts, "");
        for (const FigureRow& row : kFigureRows) {
            const std::string text = std::string("  ") + row.text;
            printSpread((text + " p50").c_str(), p50[row.figure], "us");
            printSpread((text + " p99").c_str(), p99[row.figure], "us");
        }
        p99s[rate] = p99[kAdded];
        twinP99s[rate] = p99[kAddedTwin];
        for (const Figure f : {kAdded, kAddedFirst, kAddedTwin}) {
            if (p99[f].empty()) continue;
            std::printf("added latency at %d events/s %s: p50 %.0f us, p99 %.0f us (medians of %zu rounds)\n", rate,
                        f == kAdded        ? "against the libraries' midpoint"
                        : f == kAddedFirst ? "against the library opened first"
                                           : "against the socket's library session",
                        middle(p50[f]), middle(p99[f]), p99[f].size());
        }
    }
    const auto verdict = [&](std::map<int, std::vector<double>>& figures, const char* against) {
        if (figures[kGoalRate].empty()) return;
        const double p99 = middle(figures[kGoalRate]);
        std::printf("verdict %s: p99 added %.0f us at %d events/s against the goal of %.0f us: %s\n", against, p99,
                    kGoalRate, kGoalMicros, p99 <= kGoalMicros ? "met" : "missed");
    };
    if (p99s[kGoalRate].empty()) std::printf("verdict: no figure at %d events/s\n", kGoalRate);
    verdict(twinP99s, "against the socket's library session");
    verdict(p99s, "against the libraries' midpoint");
    std::printf("load %s", loadAverage().c_str());
    std::fflush(nullptr);
    b.first.session.close();
    b.last.session.close();
    for (auto& t : b.twins) t->session.close();
    b.stopReaders();
    stopChild(b.gateway);
    b.cluster.stop();
    testcerts::removeNow();
    _exit(0);
}
