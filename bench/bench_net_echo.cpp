// links: Sdl
// Loopback echo through the network service (an owner process on the router
// thread and its connection process), beside a plain blocking-socket echo
// measured in the same run: round trips and bytes per second, and the ratio;
// and connections accepted per second from a burst of clients, through the
// service's listener and through a plain accept loop with the same backlog.

#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/net/SdlTCP.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlTimers.h"
#include "support/InstalledRuntime.h"
#include "BenchRounds.h"

namespace {
// Written on the router thread when the listen response arrives and read by the benchmark thread.
// Zero means no listener yet, which is what the startup wait and the benchmarks test for.
std::atomic<unsigned> gEchoPort{0};
// These two totals only grow and are never reset between rounds, so a burst measures its progress
// from the value it finds at its start.
std::atomic<long> gServiceAccepted{0};
std::atomic<long> gPlainAccepted{0};
// A listen request's default backlog, given to the plain listener too.
constexpr int kBacklog = 5;

// Owner of the echo listener: acknowledges each connection, keeps one read
// pending and writes back whatever it reads.
class EchoOwner : public SdlProcess {
public:
    // Calling fsm() here builds the shared transition table before this process can be handed its
    // first signal.
    EchoOwner() : SdlProcess(type(), SdlProcessId()) { fsm(); }
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("BenchEchoOwner", sizeof(EchoOwner));
        return t;
    }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    void start_Start(SdlSignal&)
    {
        // The state changes before the request goes out, because the row for the listen response
        // exists only under "echo".
        nextState(SdlState("echo"));
        SdlListenReq req;
        req.listenAddress = "127.0.0.1";
        req.portTag = "IGNORE";
        output(req, SdlService::getSdlTCPService());
    }
    // Publishing the port is what releases the wait in Runtime's constructor.
    void echo_ListenRsp(SdlSignal& s) { gEchoPort = static_cast<SdlListenRsp&>(s).listenPort; }
    // The sender of the indication is the connection process, so the acknowledgement and the first
    // read both go to it. The connection is counted last, after both have been sent, and
    // acceptBurst waits on that count.
    void echo_ConnectionInd(SdlSignal& s)
    {
        SdlConnectionAck ack;
        output(ack, s.mSenderPid);
        readFrom(s.mSenderPid);
        ++gServiceAccepted;
    }
    // One read request yields one response, so each response must ask for the next read or the
    // connection would go quiet after its first message. The echo is requested before that read.
    void echo_ReadRsp(SdlSignal& s)
    {
        SdlReadRsp& r = static_cast<SdlReadRsp&>(s);
        SdlWriteReq w(r.sdlDataBuffer.data(), r.sdlDataBuffer.length());
        output(w, s.mSenderPid);
        readFrom(s.mSenderPid);
    }
    // Acknowledges the close and posts no further read, which ends the read and write cycle for
    // this connection.
    void echo_CloseInd(SdlSignal& s)
    {
        SdlCloseAck ack;
        output(ack, s.mSenderPid);
    }
    // Takes signals that need no answer. A listen error also ends here, leaving gEchoPort at zero,
    // so the benchmarks report that the listener did not start.
    void ignore(SdlSignal&) {}

private:
    void readFrom(const SdlProcessId& conn)
    {
        SdlReadReq r;
        // An upper limit per read, larger than either echo size used below. Partial reads matter
        // because the client sends nothing more until its echo returns: a read holding out for all
        // 16384 bytes would stall both sides after a 64-byte message.
        r.numBytes = 16384;
        r.allowPartialRead = true;
        output(r, conn);
    }
    static SdlStateMachine<EchoOwner>& fsm()
    {
        // Built once, on first use, and shared by every EchoOwner. It is not deleted, so it stays
        // valid as long as the process runs.
        static SdlStateMachine<EchoOwner>* m = [] {
            auto* f = new SdlStateMachine<EchoOwner>("BenchEchoOwner", type()->sdlProcessNumber);
            typedef EchoOwner E;
            const SdlState echo("echo");
            f->rows({
                {SdlState::start, SdlStartSig::myType.id, &E::start_Start},
                {echo, SdlListenRsp::myType.id, &E::echo_ListenRsp},
                {echo, SdlConnectionInd::myType.id, &E::echo_ConnectionInd},
                {echo, SdlReadRsp::myType.id, &E::echo_ReadRsp},
                {echo, SdlCloseInd::myType.id, &E::echo_CloseInd},
                {echo, SdlListenErrRsp::myType.id, &E::ignore},
                {echo, SdlCloseRsp::myType.id, &E::ignore},
            });
            f->definitionDone();
            return f;
        }();
        return *m;
    }
};

// Holds the router, timers and network service that the echo owner needs, and brings them up in
// its constructor. The registered pointers refer to its own members, so the object has to outlive
// all use of the services.
struct Runtime {
    Runtime() : router(kMsgQueueCirc, nullptr), net(kMsgQueueCirc)
    {
        // Identity and service pointers are set before the timer wheel, the network service and
        // the scheduler start, and the owner process is started only after all of them.
        sdlRuntime().setIdentity(plexor::test::testIdentity());
        plexor::test::useService(&SdlRuntimeServices::router, &router);
        plexor::test::useService(&SdlRuntimeServices::timers, &timers);
        plexor::test::useService(&SdlRuntimeServices::networkService, &net);
        timers.startWheel();
        net.init();
        router.startScheduler();
        (new EchoOwner())->startProcess();
        // Polls every millisecond for at least five seconds in total (5000 x 1 ms). On timeout it
        // simply returns, and the caller finds the port still zero.
        for (int i = 0; i < 5000 && gEchoPort == 0; ++i) usleep(1000);
    }
    SdlRouter router;
    SdlTimers timers;
    SdlNetworkService net;
};

Runtime& runtime()
{
    // Started by the first benchmark that goes through the service and reused by later rounds. It
    // is deliberately kept in a pointer with no delete, so no destructor runs at exit.
    static Runtime* r = new Runtime();
    return *r;
}

// A plain listener on a free loopback port; port gets its number.
int plainListener(int backlog, unsigned& port)
{
    // The address is zeroed and sin_port left at 0, which makes bind pick a free port; getsockname
    // then reads back the number chosen, in network byte order.
    int l = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(l, backlog);
    socklen_t len = sizeof a;
    getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
    port = static_cast<unsigned>(ntohs(a.sin_port));
    return l;
}

unsigned plainEchoPort()
{
    // The static initialiser runs once, so all rounds and sizes share one listener and one accept
    // thread. Each connection gets its own detached thread.
    static unsigned port = [] {
        unsigned number = 0;
        int l = plainListener(8, number);
        std::thread([l] {
            for (;;) {
                int c = accept(l, nullptr, nullptr);
                if (c < 0) return;
                int on = 1;
                // Set on both ends of the plain echo, so that small messages are not held back by
                // Nagle's algorithm.
                setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                std::thread([c] {
                    char buf[16384];
                    for (;;) {
                        ssize_t n = recv(c, buf, sizeof buf, 0);
                        // Ends the connection on end of stream, on an error or on a short send.
                        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead
                        // of a SIGPIPE that would kill the benchmark.
                        if (n <= 0 || send(c, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
                    }
                    close(c);
                }).detach();
            }
        }).detach();
        return number;
    }();
    return port;
}

int connectTo(unsigned port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// One figure per round.
using Rounds = std::vector<double>;
// Size is part of the key because rates for 64 and 4096 bytes are not comparable and must not
// share a median.
std::map<std::pair<bool, int64_t>, Rounds> gRoundTrips;   // (through the service, size) -> per second
// Every echo made through the service, so that a run's system counters can be put per round trip.
std::atomic<long> gServiceRoundTrips{0};

// Each round's figure; the runs that only size the rounds come first and are dropped.
void note(Rounds& v, double figure)
{
    v.push_back(figure);
    // Drops the oldest figure once there are more than kRounds. If kRounds were 5 and seven
    // figures came in, the first two would go and the last five remain.
    if (v.size() > static_cast<size_t>(plexor::bench::kRounds)) v.erase(v.begin());
}

// Takes a copy, so sorting leaves the caller's rounds in order of arrival. An even count gives the
// upper middle value: 10, 20, 30, 40 has index 4 / 2 = 2, hence 30. No rounds gives 0, which main
// treats as nothing to compare.
double median(Rounds v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// "min a / median b / max c" of a figure's rounds.
std::string spread(const Rounds& v)
{
    char text[96];
    std::snprintf(text, sizeof text, "min %.0f / median %.0f / max %.0f", plexor::bench::smallest(v), median(v),
                  plexor::bench::largest(v));
    return text;
}

void echo(benchmark::State& state, bool throughService)
{
    // The comma makes runtime() finish its startup before the port is loaded. The plain variant
    // does not start the service.
    unsigned port = throughService ? (runtime(), gEchoPort.load()) : plainEchoPort();
    if (port == 0) {
        state.SkipWithError("echo listener did not start");
        return;
    }
    const size_t size = static_cast<size_t>(state.range(0));
    int fd = connectTo(port);
    std::string out(size, 'e'), in(size, '\0');
    // Connecting is done before the clock starts and closing after it is read, so only the round
    // trips are timed.
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (send(fd, out.data(), size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) break;
        size_t got = 0;
        // TCP keeps no message boundaries, so a 4096-byte echo may arrive as, say, 1000 and then
        // 3096 bytes. The loop appends at offset got until the whole size is back.
        while (got < size) {
            ssize_t n = recv(fd, in.data() + got, size - got, 0);
            if (n <= 0) {
                state.SkipWithError("echo connection lost");
                break;
            }
            got += static_cast<size_t>(n);
        }
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    close(fd);
    // Includes the sizing runs that note() later drops, so this total can exceed what the reported
    // rounds add up to.
    if (throughService) gServiceRoundTrips += static_cast<long>(state.iterations());
    state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Payload is counted once per round trip, not once for each direction.
    state.counters["bytes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * size), benchmark::Counter::kIsRate);
    // For example, 20000 round trips in 0.5 seconds are noted as 40000 per second.
    if (secs > 0) note(gRoundTrips[{throughService, state.range(0)}], static_cast<double>(state.iterations()) / secs);
}

void BM_EchoNetworkService(benchmark::State& state) { echo(state, true); }
void BM_EchoPlainSockets(benchmark::State& state) { echo(state, false); }

std::map<bool, Rounds> gAcceptRates;   // through the service -> connections per second

// The accept peer: a blocking accept loop that closes what it takes.
unsigned plainAcceptPort()
{
    static unsigned port = [] {
        unsigned number = 0;
        int l = plainListener(kBacklog, number);
        std::thread([l] {
            for (;;) {
                int c = accept(l, nullptr, nullptr);
                if (c < 0) return;
                close(c);
                ++gPlainAccepted;
            }
        }).detach();
        return number;
    }();
    return port;
}

// Starts a connect without waiting for it.
int startConnect(unsigned port)
{
    // SOCK_NONBLOCK makes connect return while the handshake is still in progress, so the whole
    // burst can be under way together. Its result is not examined here; the listener's count shows
    // whether the connections arrived.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

// A burst of clients, as many as the backlog holds, connects at once; an
// iteration ends when the listener has taken every one of them.
void acceptBurst(benchmark::State& state, bool throughService)
{
    const unsigned port = throughService ? (runtime(), gEchoPort.load()) : plainAcceptPort();
    // Bound to the counter that the chosen listener increments on its own thread.
    std::atomic<long>& accepted = throughService ? gServiceAccepted : gPlainAccepted;
    if (port == 0) {
        state.SkipWithError("listener did not start");
        return;
    }
    const int burst = static_cast<int>(state.range(0));
    const auto deadline = std::chrono::seconds(10);
    std::vector<int> clients;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The target is relative to the running total: with 40 already accepted and a burst of 5,
        // the iteration waits for 45.
        const long target = accepted + burst;
        for (int i = 0; i < burst; ++i) clients.push_back(startConnect(port));
        // Keeps a stuck listener from hanging the run. The wait polls with sleeps of 100
        // microseconds, and that granularity is part of the measured time for both listeners.
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (accepted < target && std::chrono::steady_clock::now() < until) usleep(100);
        if (accepted < target) state.SkipWithError("the burst was not accepted within ten seconds");
        // Closing each burst before the next keeps the number of open descriptors bounded. The
        // closes fall inside the timed loop for both variants.
        for (int fd : clients) close(fd);
        clients.clear();
        if (accepted < target) break;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Iterations are turned into connections: 200 bursts of 5 in 0.25 seconds give 4000 per
    // second.
    if (secs > 0) note(gAcceptRates[throughService], static_cast<double>(state.iterations() * burst) / secs);
    state.SetItemsProcessed(state.iterations() * burst);
    state.SetLabel("connections accepted");
}

void BM_AcceptNetworkService(benchmark::State& state) { acceptBurst(state, true); }
void BM_AcceptPlainLoop(benchmark::State& state) { acceptBurst(state, false); }
}  // namespace

void fiveRounds(benchmark::internal::Benchmark* b) { plexor::bench::inRounds(b); }
// Real time is used because much of the work happens on other threads, which the benchmark
// thread's CPU time would leave out. The two sizes are repeated in main's summary loop, so a size
// added here must be added there to be printed.
BENCHMARK(BM_EchoNetworkService)->Arg(64)->Arg(4096)->UseRealTime()->Apply(fiveRounds);
BENCHMARK(BM_EchoPlainSockets)->Arg(64)->Arg(4096)->UseRealTime()->Apply(fiveRounds);
BENCHMARK(BM_AcceptNetworkService)
    ->Arg(kBacklog)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(fiveRounds);
BENCHMARK(BM_AcceptPlainLoop)
    ->Arg(kBacklog)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(fiveRounds);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Fills the maps that the summary below reads, so it has to come first.
    benchmark::RunSpecifiedBenchmarks();
    // Each figure over its rounds; the ratio is of the medians.
    for (int64_t size : {64, 4096}) {
        // A filter on the command line can leave out one side or both. That size is then skipped,
        // as is a zero plain median, which would be a zero divisor.
        auto sv = gRoundTrips.find({true, size});
        auto pl = gRoundTrips.find({false, size});
        if (sv == gRoundTrips.end() || pl == gRoundTrips.end() || median(pl->second) <= 0) continue;
        // A ratio below one means the service was slower: medians of 30000 and 60000 print 0.500.
        std::printf("echo %lld bytes, round trips/s: network service %s; plain sockets %s; ratio %.3f\n",
                    static_cast<long long>(size), spread(sv->second).c_str(), spread(pl->second).c_str(),
                    median(sv->second) / median(pl->second));
    }
    // count() is tested first because operator[] would insert an empty entry for a variant that
    // did not run.
    if (gAcceptRates.count(true) && gAcceptRates.count(false) && median(gAcceptRates[false]) > 0)
        std::printf("accept, connections/s: network service %s; plain accept loop %s; ratio %.3f\n",
                    spread(gAcceptRates[true]).c_str(), spread(gAcceptRates[false]).c_str(),
                    median(gAcceptRates[true]) / median(gAcceptRates[false]));
    std::printf("echo round trips through the network service in this run: %ld\n", gServiceRoundTrips.load());
    benchmark::Shutdown();
    return 0;
}
