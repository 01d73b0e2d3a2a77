// links: Sdl
// Signals per second from a process on this node (1, 200) to the echo
// process of a dorvane-sim child (2, 100) over a real loopback link, and the
// round-trip time of a ping-pong, beside the round trip of a plain blocking
// loopback socket pair with an echo thread. The child is found beside this program's
// build folder (sim/dorvane-sim) or through DORVANE_SIM.

#include <benchmark/benchmark.h>

#include <ace/INET_Addr.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Sdl/link/SdlLinkCompletor.h"
#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlTimers.h"
#include "Sdl/SdlNetServiceFactories.h"
#include "sim/SimSignals.h"
#include "support/link/LinkTestPeer.h"
#include "support/net/HeldPort.h"
#include "support/InstalledRuntime.h"
#include "BenchRounds.h"
#include "support/certs/TestCerts.h"

namespace {
const char* kProtocol = "plexor-link-1";

std::atomic<long> echoes{0};
// The echo count at which a chain of ping-pongs ends: below it, the pinger
// answers each echo with the next ping itself, as a peer process would.
std::atomic<long> chainEnd{0};

// Sleeps until the echoes reach the target, as a blocking client would: a
// thread that spins here takes a core from the runtimes it measures.
void awaitEchoes(long target)
{
    for (long seen = echoes.load(); seen < target; seen = echoes.load()) echoes.wait(seen);
}
std::atomic<bool> linkUp{false};

class Pinger : public SdlProcess {
public:
    Pinger() : SdlProcess(type(), SdlProcessId()) { fsm(); }
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("BenchPinger", sizeof(Pinger));
        return t;
    }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    void start_Start(SdlSignal&) { nextState(SdlState("ready")); }
    void ready_Echo(SdlSignal& s)
    {
        const long seen = ++echoes;
        if (seen < chainEnd.load()) {
            ping(static_cast<const SimEchoData&>(s).seq + 1);
            return;
        }
        echoes.notify_all();
    }
    void ping(uint32_t seq)
    {
        SimEchoData d;
        d.seq = seq;
        d.data = "0123456789abcdef0123456789abcdef";
        output(d, SdlProcessId(2, 100, "SimEcho", 0, 1));
    }
    void ready_Up(SdlSignal&) { linkUp = true; }
    void ready_Down(SdlSignal&) { linkUp = false; }

private:
    static SdlStateMachine<Pinger>& fsm()
    {
        static SdlStateMachine<Pinger>* m = [] {
            auto* f = new SdlStateMachine<Pinger>("BenchPinger", type()->sdlProcessNumber);
            const SdlState ready("ready");
            f->rows({
                {SdlState::start, SdlStartSig::myType.id, &Pinger::start_Start},
                {ready, SimEchoData::myType.id, &Pinger::ready_Echo},
                {ready, SdlLinkISV::myType.id, &Pinger::ready_Up},
                {ready, SdlLinkOOS::myType.id, &Pinger::ready_Down},
                {ready, kAllSignals, SdlSignalFate::discard},
            });
            f->definitionDone();
            return f;
        }();
        return *m;
    }
};

std::string simBinary()
{
    if (const char* p = std::getenv("DORVANE_SIM")) return p;
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "sim" / "dorvane-sim").string();
}

struct Runtime {
    std::string root;
    SdlLinkCompletorImpl completor{kProtocol};
    std::unique_ptr<SdlSystemLog> log;
    SdlRouter router{kMsgQueueCirc, nullptr};
    SdlTimers timers;
    SdlNetworkService* net = nullptr;
    SdlLinkControl* lc = nullptr;
    Pinger* pinger = nullptr;
    linktest::SimChild sim;
    HeldPort heldPort, heldSimPort;
    bool ready = false;

    Runtime()
    {
        char templ[] = "/tmp/plexor-bench-link-XXXXXX";
        root = mkdtemp(templ);
        setenv("PLEXOR_ROOT", root.c_str(), 1);
        SdlIdentity id = plexor::test::testIdentity("", "bench");
        id.protocolVersion = kProtocol;
        sdlRuntime().setIdentity(id);
        plexor::test::useService(&SdlRuntimeServices::linkCompletor, &completor);
        log = std::make_unique<SdlSystemLog>(1000, 5000);
        log->disableFileWrites();
        log->init();
        plexor::test::useService(&SdlRuntimeServices::systemLog, log.get());
        plexor::test::useService(&SdlRuntimeServices::router, &router);
        plexor::test::useService(&SdlRuntimeServices::timers, &timers);
        simAllowTestFamily();
        SdlNetServiceFactories::plugInSocketLayers();
        net = new SdlNetworkService(kMsgQueueCirc);
        plexor::test::useService(&SdlRuntimeServices::networkService, net);
        if (!net->init()) return;
        SdlLinkControl::setListenPortTag("IGNORE");
        int port = static_cast<int>(heldPort.number());
        int simPort = static_cast<int>(heldSimPort.number());
        ACE_INET_Addr a;
        a.set(static_cast<u_short>(port), "127.0.0.1", 1, AF_INET);
        SdlProcessId pid;
        lc = SdlLinkControl::create(SdlProcessId(), pid, a);
        if (!lc) return;
        plexor::test::useService(&SdlRuntimeServices::linkControl, lc);
        pinger = new Pinger();
        pinger->startProcess();
        if (!timers.start() || !router.startScheduler() || !lc->startAcceptor()) return;
        lc->add(2, 100, "127.0.0.2", simPort);
        lc->registerLinkStatus(pinger->processId(), SdlLinkId{2, 100});
        setenv("PLEXOR_TEST_BUILD_DIR", std::filesystem::path(simBinary()).parent_path().parent_path().c_str(), 1);
        if (!sim.start(root + "/sim", {"--node", "2", "--address", "127.0.0.2", "--port", std::to_string(simPort),
                                       "--cti", "1,127.0.0.1," + std::to_string(port) + ",200", "--protocol-version",
                                       kProtocol, "--trace", "off"}))
            return;
        lc->startAllLinks();
        for (int i = 0; i < 20000 && !linkUp; ++i) SdlOS::yield(), usleep(1000);
        ready = linkUp;
    }
};

Runtime* gRuntime = nullptr;

Runtime& runtime()
{
    if (!gRuntime) gRuntime = new Runtime();
    return *gRuntime;
}

// Microseconds per round trip, one figure per round; the runs that only size
// the rounds come first and are dropped.
std::map<bool, std::vector<double>> gRoundTripMicros;   // over the link -> rounds
// Every ping-pong over the link, so that a run's system counters can be put per round trip.
long gLinkRoundTrips = 0;

void noteRoundTrip(bool overLink, int64_t iterations, std::chrono::steady_clock::time_point t0)
{
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (iterations <= 0) return;
    std::vector<double>& v = gRoundTripMicros[overLink];
    v.push_back(secs * 1e6 / static_cast<double>(iterations));
    if (v.size() > static_cast<size_t>(plexor::bench::kRounds)) v.erase(v.begin());
    if (overLink) gLinkRoundTrips += iterations;
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void send(Runtime& rt, uint32_t seq) { rt.pinger->ping(seq); }

void BM_SignalsAcrossTheLink(benchmark::State& state)
{
    Runtime& rt = runtime();
    if (!rt.ready) {
        state.SkipWithError("link to dorvane-sim did not come in service");
        return;
    }
    const int batch = 1000;
    for (auto _ : state) {
        long target = echoes + batch;
        for (int i = 0; i < batch; ++i) send(rt, static_cast<uint32_t>(i));
        awaitEchoes(target);
    }
    // Each echo is one signal out and one back.
    state.SetItemsProcessed(state.iterations() * batch * 2);
    state.SetLabel("signals crossing the link");
}
void fiveRounds(benchmark::internal::Benchmark* b) { plexor::bench::inRounds(b); }
BENCHMARK(BM_SignalsAcrossTheLink)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(fiveRounds);

void BM_PingPongRoundTrip(benchmark::State& state)
{
    Runtime& rt = runtime();
    if (!rt.ready) {
        state.SkipWithError("link to dorvane-sim did not come in service");
        return;
    }
    // The pinger sends each ping on its echo, so a round trip is the two
    // nodes' routers and links only, as between two processes; this thread
    // starts the chain of the run's round trips in the first iteration and
    // sleeps until its last echo.
    auto t0 = std::chrono::steady_clock::now();
    bool started = false;
    for (auto _ : state) {
        if (started) continue;
        started = true;
        const long target = echoes + static_cast<long>(state.max_iterations);
        chainEnd = target;
        send(rt, 1);
        awaitEchoes(target);
        chainEnd = 0;
    }
    noteRoundTrip(true, state.iterations(), t0);
    state.SetLabel("one round trip per iteration");
}
BENCHMARK(BM_PingPongRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Apply(fiveRounds);

// A connected TCP pair on loopback, without delayed small writes.
bool loopbackPair(int pair[2])
{
    int l = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (l < 0 || bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(l, 1) != 0 ||
        getsockname(l, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (l >= 0) close(l);
        return false;
    }
    pair[0] = socket(AF_INET, SOCK_STREAM, 0);
    bool ok = connect(pair[0], reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    pair[1] = ok ? accept(l, nullptr, nullptr) : -1;
    close(l);
    int on = 1;
    for (int i = 0; i < 2; ++i)
        if (pair[i] >= 0) setsockopt(pair[i], IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return ok && pair[1] >= 0;
}

// The peer: a frame of about the link's size over a loopback TCP connection,
// echoed back by a thread with blocking reads and writes.
void BM_PlainSocketRoundTrip(benchmark::State& state)
{
    constexpr size_t kFrame = 96;
    int pair[2];
    if (!loopbackPair(pair)) {
        state.SkipWithError("no loopback connection");
        return;
    }
    std::thread echo([fd = pair[1]] {
        char buf[kFrame];
        for (;;) {
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0 || ::send(fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
        }
    });
    char out[kFrame] = {}, in[kFrame];
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (::send(pair[0], out, kFrame, MSG_NOSIGNAL) != static_cast<ssize_t>(kFrame)) break;
        size_t got = 0;
        while (got < kFrame) {
            ssize_t n = recv(pair[0], in + got, kFrame - got, 0);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
    }
    noteRoundTrip(false, state.iterations(), t0);
    shutdown(pair[0], SHUT_RDWR);
    echo.join();
    close(pair[0]);
    close(pair[1]);
    state.SetLabel("one round trip per iteration");
}
BENCHMARK(BM_PlainSocketRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Apply(fiveRounds);
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (gRoundTripMicros.count(true) && gRoundTripMicros.count(false) && median(gRoundTripMicros[false]) > 0) {
        const std::vector<double>& link = gRoundTripMicros[true];
        const std::vector<double>& plain = gRoundTripMicros[false];
        std::printf("round trip, us: link min %.1f / median %.1f / max %.1f; plain socket pair min %.1f / median %.1f / "
                    "max %.1f; ratio %.2f\n",
                    plexor::bench::smallest(link), median(link), plexor::bench::largest(link),
                    plexor::bench::smallest(plain), median(plain), plexor::bench::largest(plain),
                    median(link) / median(plain));
    }
    std::printf("ping-pongs over the link in this run: %ld\n", gLinkRoundTrips);
    benchmark::Shutdown();
    // The child and the private root go with the run.
    if (gRuntime) {
        gRuntime->sim.stop();
        std::error_code ec;
        std::filesystem::remove_all(gRuntime->root, ec);
    }
    std::fflush(nullptr);
    testcerts::removeNow();
    _exit(0);
}
