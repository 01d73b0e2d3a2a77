// links: qbetestclient auth platform AlarmInterface Sdl
// The real plexor program on an installation of its own (embedded database,
// test CA), 200 clients at once: connections accepted, provider inits
// answered and complete logins (init, open with the demo user's database
// password, completed event) per second, over TCP and over TLS (each TLS
// client with a certificate of its own that an `openssl ocsp` responder
// knows, its answers signed with a P-256 key the CA certified for them),
// beside a bare accept loop and bare TLS handshakes with
// the server's own TLS context in the same run; then the server's resident memory
// per idle connected client, 5,000 of them.
// Each round's CPU time of the server, and of the peer's serving thread,
// per item is shown beside its rate (server_us, peer_us). A plain accept
// is counted when the server (or the bare loop) has closed the connection
// after the client ended its side. A plain accept round is short, so a
// repetition holds ten of them: one stall of the machine does not make a
// repetition. BM_AcceptsOverTcpBesideBare alternates thirty rounds of ours
// with thirty bare ones and gives their ratio within each repetition
// (same_run; its min row is the worst repetition's), with each side's
// slowest and fastest round; BM_LoginsOverTlsBesidePeer does the same for
// TLS logins and the one-thread TLS peer's handshakes.
// Options: --max-logins=N sets the logins the server lets run at once (the
// installation's own setting when absent), to look past its throttle;
// --rsa-responder has the revocation responder sign with the CA's RSA-2048
// key rather than with a P-256 key the CA certified for it (about three times
// the responder's work, which shares the cores with the server unless
// --server-cores parts them);
// --server-cores=N puts the server and the bare peers on the last N cores the
// program may use (taskset's) and the clients (and the revocation responder)
// on the others; --server-cores=A,B,... (or A-B) names the server's cores, and
// the clients take the other cores this program may run on. On a machine
// loaded beyond its cores that starves the one-thread peers, so by default no
// cores are chosen.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "bench/BenchBareTls.h"
#include "bench/BenchCluster.h"
#include "bench/BenchMemory.h"
#include "bench/BenchProcessTime.h"
#include "bench/BenchSupport.h"
#include "support/Eventually.h"
#include "support/qbe/QbeLoginFrames.h"
#include "support/qbe/QbeTestClient.h"

namespace {

constexpr int kClients = 200;
constexpr int kIdleClients = 5000;
constexpr int kFrameMs = 60000;
using qbetest::kPduInit;
using qbetest::kPduInitResponse;
using qbetest::kPduOpenOutcome;
using qbetest::kVersion;

std::vector<int> coresBeside(const std::vector<int>& server);

// The server's "MaxSimultaneousCTILogins"; 0 keeps the seeded one.
int gMaxLogins = 0;

// Who signs the revocation responder's answers: a stand-in for a service of
// its own, it shares the server's cores unless --server-cores parts them.
testcerts::CertifiedByResponder::Signer gResponderSigner = testcerts::CertifiedByResponder::Signer::DelegatedP256;

// The cores of the server and the peers, and the clients'; both empty:
// anywhere.
std::vector<int> gServerCores;
std::vector<int> gClientCores;

// The installation and the running server, made on first use and stopped
// when the program ends.
class Installation {
public:
    static Installation& get()
    {
        static Installation installation;
        return installation;
    }
    bool ready() const { return mError.empty(); }
    const std::string& error() const { return mError; }
    unsigned tcpPort() const { return mCluster.tcpPort(); }
    unsigned tlsPort() const { return mCluster.tlsPort(); }
    pid_t pid() const { return mCluster.serverPid(); }
    const std::string& sealedPassword() const { return mCluster.sealedPassword(); }
    // The certificate of TLS client i.
    std::string certificate(int i) const { return mCertified->pem(serialOf(i)); }
    static std::string serialOf(int i) { return std::to_string(30000 + i); }
    const plexor::bench::ServerCluster& cluster() const { return mCluster; }
    // The revocation responder's CPU nanoseconds so far.
    double responderRanNs() const
    {
        return mCertified && mCertified->responderPid() > 0
                   ? plexor::bench::processRunNanoseconds(mCertified->responderPid())
                   : 0;
    }

private:
    Installation()
    {
        plexor::bench::ServerCluster::Options o;
        o.withSim = false;
        o.serverCores = gServerCores;
        o.statements = servertest::extraUsers();
        o.statements.push_back("UPDATE ProcessConfigDefaults SET ParamValue = '" + std::to_string(2 * kIdleClients) +
                               "' WHERE ParamName = 'MaxCTIConnections' AND tkService = 4");
        if (gMaxLogins > 0)
            o.statements.push_back("UPDATE ProcessConfigDefaults SET ParamValue = '" + std::to_string(gMaxLogins) +
                                   "' WHERE ParamName = 'MaxSimultaneousCTILogins' AND tkService = 4");
        // Room for every idle client's socket, here and in the server.
        o.openFiles = 4 * kIdleClients;
        o.prepare = [this](const std::string& root) -> std::string {
            if (!servertest::installCertificates(root)) return "certificates";
            std::vector<testcerts::CertifiedByResponder::Serial> serials;
            for (int i = 0; i < kClients; ++i) serials.push_back({serialOf(i), false});
            std::filesystem::create_directories(root + "/ocsp");
            mCertified = std::make_unique<testcerts::CertifiedByResponder>(root + "/ocsp", serials, gResponderSigner);
            return mCertified->ok ? "" : "client certificates: " + mCertified->log();
        };
        mError = mCluster.start(o);
    }

    std::unique_ptr<testcerts::CertifiedByResponder> mCertified;
    plexor::bench::ServerCluster mCluster;
    std::string mError = "not started";
};

enum class Step { Accept, Init, Login };

// Client i of a round; over TLS with its own certificate.
bool connectTo(qbetest::QbeTestClient& client, bool tls, int i)
{
    Installation& in = Installation::get();
    const testcerts::Certs& c = testcerts::get();
    return tls ? client.connectTls("127.0.0.1", in.tlsPort(), {c.caPem, in.certificate(i), c.clientKey}, kFrameMs)
               : client.connect("127.0.0.1", in.tcpPort(), kFrameMs);
}

// A plain connection's connect ends in the kernel's handshake, before any
// server has taken it: a plain accept counts once the server has finished
// with the connection. The client ends its side and waits for the server's
// close, so a round's work is all in the round and none is left to the next.
bool servedToItsClose(qbetest::QbeTestClient& client)
{
    return client.endSending() && client.closedByServer(kFrameMs);
}

// Client i up to the step: true when the server answered as it should.
bool runTo(Step step, bool tls, int i, uint32_t requestId)
{
    qbetest::QbeTestClient client;
    if (!connectTo(client, tls, i)) return false;
    if (step == Step::Accept) return tls || servedToItsClose(client);
    if (!client.send(qbetest::frame(kPduInit, kVersion, qbetest::fixedPart(36, requestId)))) return false;
    auto init = client.readFrame(kFrameMs);
    if (!init || qbetest::get32(*init, 16) != kPduInitResponse) return false;
    if (step == Step::Init) return true;
    const std::u16string user = tls ? servertest::kSecureUser : u"ctiapp";
    if (!client.send(qbetest::providerOpen(requestId + 1, user, Installation::get().sealedPassword()))) return false;
    for (int frames = 0; frames < 16; ++frames) {
        auto f = client.readFrame(kFrameMs);
        if (!f) return false;
        if (qbetest::get32(*f, 16) == kPduOpenOutcome) return qbetest::get32(*f, 32) == 0;
    }
    return false;
}

// The round's items and failures, and the CPU time a server took per item.
void countItems(benchmark::State& state, int clients, int failed, const char* cpuName, double ranNs)
{
    const long long items = static_cast<long long>(state.iterations()) * clients - failed;
    state.counters["failed"] = failed;
    state.counters[cpuName] = items > 0 ? ranNs / 1000.0 / static_cast<double>(items) : 0;
    state.SetItemsProcessed(items);
}

// Workers at once (kClients unless fewer are asked for), each running the
// job once; the failures.
template <class Job>
int concurrently(Job job, int clients = kClients)
{
    std::atomic<int> failed{0};
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(clients));
    for (int i = 0; i < clients; ++i)
        workers.emplace_back([&, i] {
            if (!job(i)) failed.fetch_add(1);
        });
    for (std::thread& t : workers) t.join();
    return failed.load();
}

void toStep(benchmark::State& state, Step step, bool tls, int clients = kClients)
{
    Installation& in = Installation::get();
    if (!in.ready()) return state.SkipWithError(in.error().c_str());
    int failed = 0;
    uint32_t round = 0;
    const double ranBefore = plexor::bench::processRunNanoseconds(in.pid());
    for (auto _ : state) {
        ++round;
        failed += concurrently(
            [&](int i) { return runTo(step, tls, i, round * 1000 + static_cast<uint32_t>(i) * 2); }, clients);
    }
    countItems(state, clients, failed, "server_us", plexor::bench::processRunNanoseconds(in.pid()) - ranBefore);
}

void BM_AcceptsOverTcp(benchmark::State& state) { toStep(state, Step::Accept, false); }
void BM_AcceptsOverTls(benchmark::State& state) { toStep(state, Step::Accept, true); }
void BM_InitsOverTcp(benchmark::State& state) { toStep(state, Step::Init, false); }
void BM_InitsOverTls(benchmark::State& state) { toStep(state, Step::Init, true); }
void BM_LoginsOverTcp(benchmark::State& state) { toStep(state, Step::Login, false); }
// As many clients at once as the peer's handshake rounds take.
void BM_LoginsOverTls(benchmark::State& state) { toStep(state, Step::Login, true); }

// The server's own default backlog, the system's largest, so a peer slow to
// accept is not also refused connections the server would have queued.
int loopbackListener(unsigned& port) { return plexor::bench::loopbackListener(port, SOMAXCONN); }

// The plain peers: loopback listeners on one thread each. The judged one
// does with a connection what the server does with one that sends nothing:
// it takes every waiting connection (non-blocking, no further flag to set),
// marks it as the server marks its own (no delay, from the listener; the
// installation sets no traffic class), waits for the client's end, reads it
// and closes; so the kernel's teardown of both loopback ends falls in its close
// as in the server's. The other closes each connection as soon as it is
// taken, before the client ends: shown beside, not judged against.
class BareAcceptServer {
public:
    enum class Close { AtClientEnd, AtOnce };
    explicit BareAcceptServer(Close when) : mWhen(when)
    {
        mFd = loopbackListener(mPort);
        const int on = 1;
        setsockopt(mFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        mThread = std::thread([this] {
            const plexor::bench::PinnedThread onServerCores(gServerCores);
            mTid = gettid();
            if (mWhen == Close::AtOnce)
                closeAtOnce();
            else
                closeAtClientEnd();
        });
    }
    ~BareAcceptServer()
    {
        mStop = true;
        shutdown(mFd, SHUT_RDWR);
        mThread.join();
        close(mFd);
    }
    unsigned port() const { return mPort; }
    double ranNs() const { return plexor::bench::threadRunNanoseconds(getpid(), mTid); }

private:
    void closeAtOnce()
    {
        while (!mStop) {
            const int fd = accept(mFd, nullptr, nullptr);
            if (fd >= 0) close(fd);
        }
    }
    void closeAtClientEnd()
    {
        const int poller = epoll_create1(EPOLL_CLOEXEC);
        fcntl(mFd, F_SETFL, O_NONBLOCK);
        epoll_event listen{};
        listen.events = EPOLLIN;
        listen.data.fd = mFd;
        epoll_ctl(poller, EPOLL_CTL_ADD, mFd, &listen);
        epoll_event ready[256];
        char sink[64];
        while (!mStop) {
            const int n = epoll_wait(poller, ready, 256, 100);
            for (int i = 0; i < n; ++i) {
                const int fd = ready[i].data.fd;
                if (fd != mFd) {
                    const ssize_t n = read(fd, sink, sizeof sink);
                    if (n == 0 || (n < 0 && errno != EAGAIN)) close(fd);
                    continue;
                }
                for (int c; (c = accept4(mFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                    epoll_event e{};
                    e.events = EPOLLIN;
                    e.data.fd = c;
                    epoll_ctl(poller, EPOLL_CTL_ADD, c, &e);
                }
            }
        }
        close(poller);
    }

    const Close mWhen;
    int mFd = -1;
    unsigned mPort = 0;
    std::atomic<pid_t> mTid{0};
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

BareAcceptServer& bareAcceptServer()
{
    static BareAcceptServer server(BareAcceptServer::Close::AtClientEnd);
    return server;
}

BareAcceptServer& bareCloseAtOnceServer()
{
    static BareAcceptServer server(BareAcceptServer::Close::AtOnce);
    return server;
}

// A round of plain accepts at the bare loop; the failures.
int bareAcceptRound(BareAcceptServer& server)
{
    return concurrently([&](int) {
        qbetest::QbeTestClient client;
        return client.connect("127.0.0.1", server.port(), kFrameMs) && servedToItsClose(client);
    });
}

void bareAccepts(benchmark::State& state, BareAcceptServer& server)
{
    int failed = 0;
    const double ranBefore = server.ranNs();
    for (auto _ : state) failed += bareAcceptRound(server);
    countItems(state, kClients, failed, "peer_us", server.ranNs() - ranBefore);
}

void BM_BareAccepts(benchmark::State& state) { bareAccepts(state, bareAcceptServer()); }
void BM_BareAcceptsClosingAtOnce(benchmark::State& state) { bareAccepts(state, bareCloseAtOnceServer()); }

// The rounds of one side within a repetition: their time together, and
// the fastest and slowest round's rate (accepts per second).
class RoundsTimed {
public:
    using Clock = std::chrono::steady_clock;
    template <class Round>
    int run(Round round, int clients)
    {
        const Clock::time_point start = Clock::now();
        const int failed = round();
        const Clock::duration took = Clock::now() - start;
        mTotal += took;
        const double seconds = std::chrono::duration<double>(took).count();
        if (seconds > 0) {
            const double rate = (clients - failed) / seconds;
            mSlowest = mRounds == 0 ? rate : std::min(mSlowest, rate);
            mFastest = std::max(mFastest, rate);
        }
        ++mRounds;
        return failed;
    }
    Clock::duration total() const { return mTotal; }
    // The spread as counters: name_lo and name_hi, in thousands per second.
    void report(benchmark::State& state, const std::string& name) const
    {
        state.counters[name + "_lo"] = mSlowest / 1000.0;
        state.counters[name + "_hi"] = mFastest / 1000.0;
    }

private:
    Clock::duration mTotal{};
    int mRounds = 0;
    double mSlowest = 0, mFastest = 0;
};

// Plain accepts with a bare round beside each of ours, outside the timing,
// the two in turns of either order: same_run is the bare rounds' time over
// ours within the one repetition, so a stall of the loaded machine weighs on
// both sides of it rather than on one repetition of one of them; bare_us is
// the bare loop's CPU time per accept in the same repetition, and cpu_ratio
// the server's over it. ours_lo/ours_hi and bare_lo/bare_hi are the slowest
// and fastest round's rate of each side (k/s): a stall shows as one slow round.
void BM_AcceptsOverTcpBesideBare(benchmark::State& state)
{
    Installation& in = Installation::get();
    if (!in.ready()) return state.SkipWithError(in.error().c_str());
    BareAcceptServer& bare = bareAcceptServer();
    int failed = 0, bareFailed = 0;
    uint32_t round = 0;
    RoundsTimed ours, theirs;
    auto ourRound = [&] {
        ++round;
        failed += ours.run(
            [&] {
                return concurrently([&](int i) {
                    return runTo(Step::Accept, false, i, round * 1000 + static_cast<uint32_t>(i) * 2);
                });
            },
            kClients);
    };
    auto bareRound = [&] {
        state.PauseTiming();
        bareFailed += theirs.run([&] { return bareAcceptRound(bare); }, kClients);
        state.ResumeTiming();
    };
    const double ranBefore = plexor::bench::processRunNanoseconds(in.pid());
    const double bareRanBefore = bare.ranNs();
    for (auto _ : state) {
        if (round % 2 == 0) {
            ourRound();
            bareRound();
        } else {
            bareRound();
            ourRound();
        }
    }
    countItems(state, kClients, failed, "server_us", plexor::bench::processRunNanoseconds(in.pid()) - ranBefore);
    const long long bareItems = static_cast<long long>(state.iterations()) * kClients - bareFailed;
    const double bareUs = bareItems > 0 ? (bare.ranNs() - bareRanBefore) / 1000.0 / static_cast<double>(bareItems) : 0;
    state.counters["bare_us"] = bareUs;
    state.counters["cpu_ratio"] = bareUs > 0 ? state.counters["server_us"] / bareUs : 0;
    state.counters["bare_failed"] = bareFailed;
    state.counters["same_run"] =
        ours.total().count() > 0 ? static_cast<double>(theirs.total().count()) / ours.total().count() : 0;
    ours.report(state, "ours");
    theirs.report(state, "bare");
}

// The peers (bench/BenchBareTls.h): OpenSSL with the server's own context
// and certificates; the one judged against serves every connection on one
// thread with many handshakes in flight, as the server does; the one that
// starts a thread per connection is shown beside it. After each round, out
// of the timing, the key work of a handshake is timed on the peers' cores:
// key_us, and key_ratio the peer's CPU time per handshake over it.
// bench_tls_handshake splits one handshake's CPU into that key work and the
// library's other pieces.
constexpr int kKeyWorkPairs = 25;

// A round of handshakes at a peer, each client with the test client
// certificate; the failures.
template <class Peer>
int bareTlsRound(const Peer& server)
{
    const testcerts::Certs& c = testcerts::get();
    return concurrently([&](int) {
        qbetest::QbeTestClient client;
        return client.connectTls("127.0.0.1", server.port(), {c.caPem, c.clientPem, c.clientKey}, kFrameMs);
    });
}

template <class Peer>
void bareTlsHandshakes(benchmark::State& state, Peer& server)
{
    if (!server.ready()) {
        state.SkipWithError("the peer's TLS context could not be made");
        return;
    }
    static const plexor::bench::HandshakeKeyWork keyWork;
    int failed = 0, rounds = 0;
    double keyUs = 0;
    const double ranBefore = server.ranNs();
    for (auto _ : state) {
        failed += bareTlsRound(server);
        state.PauseTiming();
        keyUs += keyWork.microseconds(gServerCores, kKeyWorkPairs);
        ++rounds;
        state.ResumeTiming();
    }
    countItems(state, kClients, failed, "peer_us", server.ranNs() - ranBefore);
    state.counters["key_us"] = rounds > 0 ? keyUs / rounds : 0;
    state.counters["key_ratio"] = keyUs > 0 ? state.counters["peer_us"] / (keyUs / rounds) : 0;
}

plexor::bench::BareTlsOneThread& bareTlsOneThread()
{
    static plexor::bench::BareTlsOneThread server(gServerCores);
    return server;
}

void BM_BareTlsHandshakes(benchmark::State& state) { bareTlsHandshakes(state, bareTlsOneThread()); }

// TLS logins beside the one-thread peer: every iteration is a round of
// logins and, out of the timing, a round of the peer's handshakes, the two
// in turns of either order, as many clients at once in each. A login round
// is long and one of them makes a repetition of BM_LoginsOverTls, so a stall
// of the shared machine or a change of its load while it runs moves that
// repetition's ratio to the peer's median; here it weighs on both sides of
// the same run. same_run: the peer rounds' time over ours in the repetition
// (logins per second over handshakes per second); pair_lo: the lowest ratio
// of one login round to the peer round beside it; ours_lo/hi, peer_lo/hi:
// each side's slowest and fastest round (k/s). CPU per login and per
// handshake in the repetition: server_us and peer_us, the clients' of each
// side (clients_us, peer_clients_us) and the revocation responder's
// (responder_us); on cores that all of them share, the ratio follows their
// sums. ours_busy, peer_busy: the share of the run's cores busy during each
// side's rounds (the rest waited), ours_stolen, peer_stolen: the share the
// host gave to something else.
void BM_LoginsOverTlsBesidePeer(benchmark::State& state)
{
    Installation& in = Installation::get();
    if (!in.ready()) return state.SkipWithError(in.error().c_str());
    plexor::bench::BareTlsOneThread& peer = bareTlsOneThread();
    if (!peer.ready()) return state.SkipWithError("the peer's TLS context could not be made");
    int failed = 0, peerFailed = 0;
    uint32_t round = 0;
    RoundsTimed ours, theirs;
    double pairLo = 0;
    // The CPU of this program's threads but the peer's: the clients.
    double ourClientsNs = 0, peerClientsNs = 0;
    const auto clientsNs = [&] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec) - peer.ranNs();
    };
    // The cores the run's threads may take, and what each side's rounds saw of them.
    std::vector<int> cores = gServerCores;
    cores.insert(cores.end(), gClientCores.begin(), gClientCores.end());
    if (cores.empty()) cores = coresBeside({});
    plexor::bench::CoresTime ourCores, peerCores;
    // One round of a side: its rate (items per second).
    auto timedRound = [&](RoundsTimed& side, int& failures, double& clients, plexor::bench::CoresTime& seen,
                          auto job) {
        const RoundsTimed::Clock::duration before = side.total();
        const double clientsBefore = clientsNs();
        const plexor::bench::CoresTime coresBefore = plexor::bench::coresTime(cores);
        const int f = side.run(job, kClients);
        const plexor::bench::CoresTime coresAfter = plexor::bench::coresTime(cores);
        seen.busy += coresAfter.busy - coresBefore.busy;
        seen.stolen += coresAfter.stolen - coresBefore.stolen;
        clients += clientsNs() - clientsBefore;
        failures += f;
        const double seconds = std::chrono::duration<double>(side.total() - before).count();
        return seconds > 0 ? (kClients - f) / seconds : 0.0;
    };
    auto loginRound = [&] {
        ++round;
        return timedRound(ours, failed, ourClientsNs, ourCores, [&] {
            return concurrently(
                [&](int i) { return runTo(Step::Login, true, i, round * 1000 + static_cast<uint32_t>(i) * 2); });
        });
    };
    auto peerRound = [&] {
        state.PauseTiming();
        const double rate =
            timedRound(theirs, peerFailed, peerClientsNs, peerCores, [&] { return bareTlsRound(peer); });
        state.ResumeTiming();
        return rate;
    };
    const double ranBefore = plexor::bench::processRunNanoseconds(in.pid());
    const double peerRanBefore = peer.ranNs();
    const double responderBefore = in.responderRanNs();
    bool first = true;
    for (auto _ : state) {
        double ourRate = 0, peerRate = 0;
        if (round % 2 == 0) {
            ourRate = loginRound();
            peerRate = peerRound();
        } else {
            peerRate = peerRound();
            ourRate = loginRound();
        }
        const double pair = peerRate > 0 ? ourRate / peerRate : 0;
        pairLo = first ? pair : std::min(pairLo, pair);
        first = false;
    }
    countItems(state, kClients, failed, "server_us", plexor::bench::processRunNanoseconds(in.pid()) - ranBefore);
    const long long peerItems = static_cast<long long>(state.iterations()) * kClients - peerFailed;
    state.counters["peer_us"] =
        peerItems > 0 ? (peer.ranNs() - peerRanBefore) / 1000.0 / static_cast<double>(peerItems) : 0;
    state.counters["peer_failed"] = peerFailed;
    const long long items = static_cast<long long>(state.iterations()) * kClients - failed;
    state.counters["clients_us"] = items > 0 ? ourClientsNs / 1000.0 / static_cast<double>(items) : 0;
    state.counters["peer_clients_us"] = peerItems > 0 ? peerClientsNs / 1000.0 / static_cast<double>(peerItems) : 0;
    state.counters["responder_us"] =
        items > 0 ? (in.responderRanNs() - responderBefore) / 1000.0 / static_cast<double>(items) : 0;
    state.counters["same_run"] =
        ours.total().count() > 0 ? static_cast<double>(theirs.total().count()) / ours.total().count() : 0;
    state.counters["pair_lo"] = pairLo;
    const auto share = [&](double seconds, const RoundsTimed& side) {
        const double coreSeconds = std::chrono::duration<double>(side.total()).count() * static_cast<double>(cores.size());
        return coreSeconds > 0 ? seconds / coreSeconds : 0;
    };
    state.counters["ours_busy"] = share(ourCores.busy, ours);
    state.counters["peer_busy"] = share(peerCores.busy, theirs);
    state.counters["ours_stolen"] = share(ourCores.stolen, ours);
    state.counters["peer_stolen"] = share(peerCores.stolen, theirs);
    ours.report(state, "ours");
    theirs.report(state, "peer");
}

void BM_BareTlsHandshakesThreadPerConnection(benchmark::State& state)
{
    static plexor::bench::BareTlsThreadPerConnection server(gServerCores);
    bareTlsHandshakes(state, server);
}

// A counter of the network namespace's TCP statistics (/proc/net/netstat), or -1.
long tcpExtCounter(const std::string& name)
{
    std::ifstream in("/proc/net/netstat");
    for (std::string names, values; std::getline(in, names) && std::getline(in, values);) {
        if (names.rfind("TcpExt:", 0) != 0) continue;
        std::istringstream n(names), v(values);
        for (std::string key, value; n >> key && v >> value;)
            if (key == name) return std::strtol(value.c_str(), nullptr, 10);
    }
    return -1;
}

// The cores a list names ("6,7", "6-7"); empty when it names none or is
// not a list.
std::vector<int> coresNamed(std::string_view list)
{
    std::vector<int> out;
    std::istringstream items{std::string(list)};
    for (std::string item; std::getline(items, item, ',');) {
        int first = 0, last = 0;
        char dash = 0;
        std::istringstream range(item);
        if (!(range >> first)) return {};
        if (range >> dash) {
            if (dash != '-' || !(range >> last)) return {};
        } else {
            last = first;
        }
        for (int c = first; c <= last; ++c) out.push_back(c);
    }
    return out;
}

// The cores this program may run on, but the server's.
std::vector<int> coresBeside(const std::vector<int>& server)
{
    std::vector<int> out;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return out;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed) && std::find(server.begin(), server.end(), c) == server.end()) out.push_back(c);
    return out;
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maximum(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

#define PLEXOR_INTAKE_ROUNDS(name, rounds)                                                                            \
    BENCHMARK(name)->Iterations(rounds)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMillisecond)               \
        ->ComputeStatistics("min", minimum)->ComputeStatistics("max", maximum)
#define PLEXOR_INTAKE_BENCH(name) PLEXOR_INTAKE_ROUNDS(name, 2)
constexpr int kAcceptRounds = 10;
// Beside the bare loop each repetition alternates thirty rounds of each
// side: a stall of the shared machine, which hits a round or two, weighs a
// thirtieth of either side's time.
constexpr int kBesideBareRounds = 30;
PLEXOR_INTAKE_ROUNDS(BM_BareAccepts, kAcceptRounds);
PLEXOR_INTAKE_ROUNDS(BM_BareAcceptsClosingAtOnce, kAcceptRounds);
PLEXOR_INTAKE_ROUNDS(BM_AcceptsOverTcp, kAcceptRounds);
PLEXOR_INTAKE_ROUNDS(BM_AcceptsOverTcpBesideBare, kBesideBareRounds);
PLEXOR_INTAKE_BENCH(BM_BareTlsHandshakes);
PLEXOR_INTAKE_BENCH(BM_BareTlsHandshakesThreadPerConnection);
PLEXOR_INTAKE_BENCH(BM_AcceptsOverTls);
PLEXOR_INTAKE_BENCH(BM_InitsOverTcp);
PLEXOR_INTAKE_BENCH(BM_InitsOverTls);
PLEXOR_INTAKE_BENCH(BM_LoginsOverTcp);
BENCHMARK(BM_LoginsOverTls)->Iterations(1)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", minimum)->ComputeStatistics("max", maximum);
PLEXOR_INTAKE_BENCH(BM_LoginsOverTlsBesidePeer);

// The server's resident memory per idle client: kIdleClients connections
// that sent provider init, held open together.
void printIdleMemory()
{
    Installation& in = Installation::get();
    if (!in.ready()) return;
    const plexor::bench::IdleClientsRound r = plexor::bench::idleClientsRound(in.cluster(), kIdleClients, false);
    const int clients = static_cast<int>(r.clients.size());
    std::printf("idle clients %d (init answered %d): server resident %ld KB before, %ld KB after, %.1f KB per client\n",
                clients, r.answered, r.before.residentKb, r.after.residentKb,
                plexor::bench::perItemFromKb(r.before.residentKb, r.after.residentKb, clients) / 1024.0);
}

// What one full handshake's private-key work costs on the peers' cores: one
// RSA-2048 signature and one P-256 exchange, as `openssl speed` measures them.
void printHandshakeCryptoCost()
{
    int out[2];
    if (pipe(out) != 0) return;
    const pid_t child = fork();
    if (child == 0) {
        if (!gServerCores.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int core : gServerCores) CPU_SET(core, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        char* const args[] = {const_cast<char*>("openssl"), const_cast<char*>("speed"), const_cast<char*>("-seconds"),
                              const_cast<char*>("2"), const_cast<char*>("rsa2048"), const_cast<char*>("ecdhp256"),
                              nullptr};
        execvp("openssl", args);
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    double signs = 0, exchanges = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        // "rsa 2048 bits <sign s> <verify s> <sign/s> <verify/s>", "256 bits ecdh (nistp256) <s> <op/s>"
        if (w.size() == 7 && w[0] == "rsa" && w[1] == "2048") signs = std::atof(w[5].c_str());
        if (w.size() == 6 && w[2] == "ecdh" && w[3] == "(nistp256)") exchanges = std::atof(w[5].c_str());
    }
    if (signs <= 0 || exchanges <= 0) {
        std::printf("openssl speed rsa2048 ecdhp256: not measured\n");
        return;
    }
    std::printf("openssl speed -seconds 2 rsa2048 ecdhp256 on the peers' cores: %.1f signs/s, %.1f exchanges/s: "
                "%.1f us of key work per handshake, after the run (key_us: the same work beside each peer round)\n",
                signs, exchanges, 1e6 / signs + 1e6 / exchanges);
}

}  // namespace

int main(int argc, char** argv)
{
    // A peer that closes while a handshake writes ends that write, not the run.
    signal(SIGPIPE, SIG_IGN);
    constexpr std::string_view kMaxLogins = "--max-logins=", kServerCoresOption = "--server-cores=",
                               kRsaResponder = "--rsa-responder";
    int serverCores = 0;
    std::vector<int> namedCores;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg.substr(0, kMaxLogins.size()) == kMaxLogins)
            gMaxLogins = std::atoi(argv[i] + kMaxLogins.size());
        else if (arg == kRsaResponder)
            gResponderSigner = testcerts::CertifiedByResponder::Signer::Authority;
        else if (arg.substr(0, kServerCoresOption.size()) == kServerCoresOption) {
            const std::string_view value = arg.substr(kServerCoresOption.size());
            if (value.find_first_of(",-") != std::string_view::npos)
                namedCores = coresNamed(value);
            else
                serverCores = std::atoi(argv[i] + kServerCoresOption.size());
        }
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // The manager's login throttle lets at most (M / 2 + 1) / 2 logins of a
    // family start per 125 ms tick, and M / 2 be under way.
    if (gMaxLogins > 0)
        std::printf("MaxSimultaneousCTILogins: %d: logins over IPv4 start at %d per second at most\n", gMaxLogins,
                    8 * ((gMaxLogins / 2 + 1) / 2));
    else
        std::printf("MaxSimultaneousCTILogins: seeded (20 lets logins start at 40 per second at most; "
                    "--max-logins=N to look past it)\n");
    std::printf("revocation responder signs with %s\n",
                gResponderSigner == testcerts::CertifiedByResponder::Signer::DelegatedP256
                    ? "a delegated P-256 key (--rsa-responder: the CA's RSA-2048 key)"
                    : "the CA's RSA-2048 key (--rsa-responder)");
    // The cores this program may use (taskset's), the last N of them the server's.
    std::vector<int> allowed;
    cpu_set_t mine;
    if (sched_getaffinity(0, sizeof mine, &mine) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &mine)) allowed.push_back(c);
    const int cores = static_cast<int>(allowed.size());
    if (!namedCores.empty()) {
        gServerCores = namedCores;
        gClientCores = coresBeside(namedCores);
        std::printf("server and peers on cores %d-%d, clients on %zu other cores\n", gServerCores.front(),
                    gServerCores.back(), gClientCores.size());
    } else if (serverCores > 0 && serverCores < cores) {
        gServerCores.assign(allowed.end() - serverCores, allowed.end());
        gClientCores.assign(allowed.begin(), allowed.end() - serverCores);
        std::printf("server and peers on cores %d-%d, clients on cores %d-%d\n", gServerCores.front(),
                    gServerCores.back(), gClientCores.front(), gClientCores.back());
    } else {
        std::printf("no cores chosen (--server-cores=N: the server and the peers on the last N allowed)\n");
    }
    // Every thread made from here on (clients, the responder) starts on the clients' cores.
    std::optional<plexor::bench::PinnedThread> onClientCores;
    if (!gClientCores.empty()) onClientCores.emplace(gClientCores);
    const std::string two = "/iterations:2/repeats:5/real_time_", one = "/iterations:1/repeats:5/real_time_",
                      accepts = "/iterations:" + std::to_string(kAcceptRounds) + "/repeats:5/real_time_";
    auto named = [](const std::string& name, const std::string& form, const char* statistic) {
        return name + form + statistic;
    };
    const std::string bareTls = named("BM_BareTlsHandshakes", two, "median");
    static const std::vector<std::pair<std::string, std::string>> pairs = {
        {named("BM_AcceptsOverTcp", accepts, "median"), named("BM_BareAccepts", accepts, "median")},
        // The slowest repetition of ours against the peer's median.
        {named("BM_AcceptsOverTcp", accepts, "min"), named("BM_BareAccepts", accepts, "median")},
        {named("BM_AcceptsOverTls", two, "median"), bareTls},
        {named("BM_AcceptsOverTls", two, "median"), named("BM_BareTlsHandshakesThreadPerConnection", two, "median")},
        {named("BM_LoginsOverTls", one, "median"), bareTls},
        {named("BM_LoginsOverTls", one, "min"), bareTls},
        {named("BM_LoginsOverTcp", two, "median"), bareTls},
    };
    std::vector<plexor::bench::Ratio> ratios;
    for (const auto& p : pairs) ratios.push_back({p.first.c_str(), p.second.c_str()});
    const long overflowsBefore = tcpExtCounter("ListenOverflows");
    const int status = plexor::bench::runWithRatios(argc, argv, ratios);
    const long overflowsAfter = tcpExtCounter("ListenOverflows");
    std::printf("TcpExtListenOverflows: %ld before, %ld after, %+ld across the benchmark\n", overflowsBefore,
                overflowsAfter, overflowsAfter - overflowsBefore);
    printHandshakeCryptoCost();
    printIdleMemory();
    return status;
}
