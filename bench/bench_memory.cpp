// links: server sim qbetestclient auth platform AlarmInterface
// The server's memory, each figure on a line of its own that begins with
// its name, then its median over five rounds, min and max, and its peer:
// - idle anonymous resident, idle resident: plexor as `make run` starts it
//   (the demo database, dorvane-sim as its call-control server, trace
//   at warnings and errors), once its resident size has settled; five
//   readings a second apart, beside the idle stand-in's;
// - heap per idle client, resident per idle client: clients connected over
//   TCP that sent their provider init, left idle together;
// - the first login of the demo user (who controls every seeded phone), the
//   time until its open is answered, before it opens every line;
// - heap per device per session: the heap a further login of the demo user
//   (who controls every seeded phone) keeps once its discovery has settled,
//   beside a first session that holds the devices; the first's own beside;
// - heap per device, first session, resident per device, first session:
//   what a login of the demo user keeps per device while nobody else holds
//   the devices, beside the further session's; the first round is the
//   server's first login, before any line opens; each reading taken once
//   the server is idle after the login or logouts before it;
// - heap per open line, resident per open line: sessions each opening
//   lines of their own (as a user who controls their devices alone),
//   every line opened once, beside sizeof the line
//   objects and an entry of a plain hash map; read before and after the
//   opens once the server is idle (its trim after the logins, or after the
//   last open answered, made and its resident size still);
// - resident after opens and logouts: many sessions opening lines (each
//   line by several), then every session logged out; the resident size
//   once the server has let them go, as a percentage of what it held
//   before the first login; beside it on a line of its own, the same less
//   the growth of the server's shared memory (the line status table's
//   files, which keep their peak size while the server runs);
// - bytes allocated per request: what a client frame costs from the
//   connection's framing to the session, counted here, on the framing's
//   and the manager's own code, beside the frame's size.
// Resident figures come from the server's /proc, heap figures from the
// server's own report (SIGUSR2: its allocator's figures, written to
// "/tmp/plexor-memory.txt" under its root), less the signal blocks its
// pool keeps for reuse.
// Options: --phones=N (10000), --line-sessions=N (10, each opening
// phones / N lines), --sessions=N (50), --lines-per-session=N (1000),
// --idle-clients=N (1000), --rounds=N (5), --churn-rounds=N (1),
// --churn-in-flight=N (50: the opens each churn session leaves unanswered
// at most; all of them at once on a loaded host keep the server behind
// them for longer than it waits for a silent session, which it closes),
// --server-core=N (the server held to cores N and N+1; any core without),
// --kept-closed=N (the closed rows the status tables keep for their store
// period, at most; 3,000 when not set),
// --hold-seconds=S (the server kept running at the end for a look; the
// idle one with --loaded=0),
// --idle=0 / --loaded=0 (leave out the idle server / the server with the
// seeded phones), --clients=0, --devices=0, --lines=0, --churn=0 (leave
// out that part of the loaded server's), so that parts run on their own.

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "bench/BenchCallSetup.h"
#include "bench/BenchMemory.h"
#include "bench/BenchRouter.h"
#include "bench/BenchSupport.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "qbe/QbeFrame.h"
#include "server/lines/ServerLine.h"
#include "server/lines/ServerOpenedLine.h"
#include "server/manager/Plexor.h"
#include "signals/SignalsPlxr.h"
#include "support/certs/TestCerts.h"

namespace {

using namespace plexor::bench;

struct Settings {
    int phones = 10000;
    int lineSessions = 10;
    int sessions = 50;
    int linesPerSession = 1000;
    int idleClients = 1000;
    int rounds = kRounds;
    int churnRounds = 1;
    int churnInFlight = 50;
    int holdSeconds = 0;
    int serverCore = -1;
    int keptClosed = -1;
    int idle = 1, loaded = 1;
    int clients = 1, devices = 1, lines = 1, churn = 1;
};

std::string peerText(const char* format, double a, double b = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// An idle server hands back what its start-up's connections held some
// seconds after it starts, and a server whose sessions have ended what they
// held; each figure is read once the size has held still this long.
constexpr int kSteadySeconds = 5;
constexpr int kChurnSteadySeconds = 15;

void idleServer(const ServerCluster& cluster, const Settings& s)
{
    settleResident(cluster.serverPid(), kSteadySeconds);
    std::vector<double> anonymous, resident, simAnonymous, simResident, heap;
    for (int i = 0; i < s.rounds; ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::seconds(1));
        const ServerMemoryUse use = serverMemoryUse(cluster, false);
        anonymous.push_back(static_cast<double>(use.anonymousKb));
        resident.push_back(static_cast<double>(use.residentKb));
        heap.push_back(static_cast<double>(use.heapBytes) / 1024.0);
        simAnonymous.push_back(static_cast<double>(statusKb(cluster.simPid(), "RssAnon")));
        simResident.push_back(static_cast<double>(statusKb(cluster.simPid(), "VmRSS")));
    }
    printFigure("idle anonymous resident", anonymous, "KB",
                peerText("idle dorvane-sim %.0f KB; server heap in use %.0f KB", middle(simAnonymous), middle(heap)));
    printFigure("idle resident", resident, "KB", peerText("idle dorvane-sim %.0f KB", middle(simResident)));
    std::printf("  server threads %ld, file-backed resident %ld KB\n", statusKb(cluster.serverPid(), "Threads"),
                statusKb(cluster.serverPid(), "RssFile"));
    std::string largest;
    const auto mappings = residentByMapping(cluster.serverPid());
    for (size_t i = 0; i < mappings.size() && i < 12; ++i)
        largest += (i ? ", " : "") + mappings[i].first + " " + std::to_string(mappings[i].second);
    std::printf("  resident by mapping (KB): %s\n", largest.c_str());
}

// A plain server's idle connection: accepted and kept with a read buffer
// of 2 KB, in this program; its heap and resident bytes per connection.
struct PlainPeer {
    double heapBytes = 0;
    double residentBytes = 0;
};

PlainPeer plainIdleConnections(int count)
{
    unsigned port = 0;
    const int listener = loopbackListener(port, count);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const long residentBefore = statusKb(getpid(), "VmRSS");
    const size_t heapBefore = heapInUseBytes();
    struct Kept {
        int fd;
        std::unique_ptr<char[]> buffer;
    };
    std::vector<int> clients;
    std::vector<Kept> kept;
    for (int i = 0; i < count; ++i) {
        const int c = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(c);
            break;
        }
        clients.push_back(c);
        const int fd = accept(listener, nullptr, nullptr);
        auto buffer = std::make_unique<char[]>(2048);
        std::memset(buffer.get(), 0, 2048);
        kept.push_back({fd, std::move(buffer)});
    }
    PlainPeer peer;
    const int n = static_cast<int>(kept.size());
    peer.heapBytes = perItem(static_cast<long long>(heapBefore), static_cast<long long>(heapInUseBytes()), n);
    peer.residentBytes = perItemFromKb(residentBefore, statusKb(getpid(), "VmRSS"), n);
    for (Kept& k : kept) close(k.fd);
    for (int c : clients) close(c);
    close(listener);
    return peer;
}

void idleClients(const ServerCluster& cluster, const Settings& s)
{
    std::vector<double> heap, resident, peerHeap, peerResident;
    const long descriptors = processUse(cluster.serverPid()).descriptors;
    for (int round = 0; round < s.rounds; ++round) {
        IdleClientsRound r = idleClientsRound(cluster, s.idleClients);
        const int n = r.answered;
        if (n != s.idleClients) std::printf("  idle clients round %d: %d of %d answered\n", round, n, s.idleClients);
        heap.push_back(perItem(r.before.heapBytes, r.after.heapBytes, n));
        resident.push_back(perItemFromKb(r.before.residentKb, r.after.residentKb, n));
        r.clients.clear();
        eventually([&] { return processUse(cluster.serverPid()).descriptors <= descriptors; }, kAnswerMs,
                   std::chrono::milliseconds(100));
        const PlainPeer peer = plainIdleConnections(s.idleClients);
        peerHeap.push_back(peer.heapBytes);
        peerResident.push_back(peer.residentBytes);
    }
    printFigure("heap per idle client", heap, "B",
                peerText("a plain server's connection with a 2 KB buffer %.0f B", middle(peerHeap)));
    // Later rounds may take memory the allocator kept from the first.
    printFigure("resident per idle client", resident, "B",
                peerText("first round %.0f B; a plain server's connection with a 2 KB buffer %.0f B",
                         resident.empty() ? 0 : resident.front(), middle(peerResident)));
}

// Where a first session's resident growth went, per device: the heap its
// allocations hold, the allocator's free blocks kept, the signal pool's.
void printResidentParts(const ServerCluster& cluster, int round, double loginSeconds, int devices,
                        const ServerMemoryUse& before, const ServerMemoryUse& after, const std::string& reportBefore,
                        const std::vector<std::pair<std::string, long>>& byMappingBefore)
{
    const std::string report = serverReport(cluster.serverPid(), cluster.root()).value_or("");
    auto grew = [&](const char* name) {
        return perItem(reportValue(reportBefore, name), reportValue(report, name), devices);
    };
    std::printf("  first session round %d: %d devices, answered in %.1f s; per device: resident %.0f B, anonymous "
                "%.0f B; heap in use %.0f B, free held %.0f B, signal pool %.0f B (threads) %.0f B (depot); trims %lld\n",
                round, devices, loginSeconds, perItemFromKb(before.residentKb, after.residentKb, devices),
                perItemFromKb(before.anonymousKb, after.anonymousKb, devices), grew("heap in use"),
                grew("heap free held"), grew("signal pool kept by threads"), grew("signal pool depot"),
                reportValue(report, "trims") - reportValue(reportBefore, "trims"));
    std::printf("  first session round %d: by mapping (KB): %s\n", round,
                residentChange(byMappingBefore, residentByMapping(cluster.serverPid())).c_str());
}

// Each round a first session of the demo user (nobody else holds its
// devices: it makes what every session shares of a device, its router and
// its shared record), then a further session beside it, which shares them.
// Heap from the server's report, resident from its /proc. The first
// round is the server's first login; later rounds reuse what the allocator
// kept from the earlier ones, so their resident growth reads lower.
void devicesPerSession(const ServerCluster& cluster, const std::vector<PhoneLine>& lines, const Settings& s)
{
    const int devices = static_cast<int>(lines.size());
    const long descriptors = processUse(cluster.serverPid()).descriptors;
    std::vector<double> firstHeap, firstResident, laterHeap, laterResident;
    // Each figure is read once the server is idle after what came before it
    // (idleServerUse): the last round's logouts, a login's discovery.
    std::optional<Clock::time_point> closed;
    const auto none = [] {};
    for (int round = 0; round < s.rounds; ++round) {
        const ServerMemoryUse before = closed ? idleServerUse(cluster, *closed, none) : serverMemoryUse(cluster);
        const std::string reportBefore = serverReport(cluster.serverPid(), cluster.root()).value_or("");
        const auto byMappingBefore = residentByMapping(cluster.serverPid());
        auto first = std::make_unique<EventApp>();
        const auto asked = Clock::now();
        if (!first->login(cluster, 10)) {
            std::printf("  devices per session round %d: the first session did not log in\n", round);
            continue;
        }
        // Its heartbeats keep it (and the devices it holds) while the next logs in.
        const double loginSeconds = seconds(Clock::now() - asked);
        first->startReading();
        // What the discovery's load left for the allocator's trim goes first.
        const ServerMemoryUse withFirst = idleServerUse(cluster, Clock::now(), none);
        printResidentParts(cluster, round, loginSeconds, devices, before, withFirst, reportBefore, byMappingBefore);
        firstHeap.push_back(perItem(before.heapBytes, withFirst.heapBytes, devices));
        firstResident.push_back(perItemFromKb(before.residentKb, withFirst.residentKb, devices));
        auto later = std::make_unique<EventApp>();
        if (later->login(cluster, 10)) {
            // It reads nothing, as before; it beats while the server settles.
            auto beatAt = Clock::now() + std::chrono::seconds(10);
            const ServerMemoryUse withLater = idleServerUse(cluster, Clock::now(), [&] {
                if (Clock::now() < beatAt) return;
                later->heartbeat();
                beatAt = Clock::now() + std::chrono::seconds(10);
            });
            laterHeap.push_back(perItem(withFirst.heapBytes, withLater.heapBytes, devices));
            laterResident.push_back(perItemFromKb(withFirst.residentKb, withLater.residentKb, devices));
        } else {
            std::printf("  devices per session round %d: the further session did not log in\n", round);
        }
        later.reset();
        first.reset();
        eventually([&] { return processUse(cluster.serverPid()).descriptors <= descriptors; }, kAnswerMs,
                   std::chrono::milliseconds(100));
        closed = Clock::now();
    }
    const HashMapPeer peer = plainHashMapEntries(devices, devices);
    printFigure("heap per device per session", laterHeap, "B",
                peerText("%.0f devices, beside a session holding them; hash-map entry %.0f B",
                         static_cast<double>(devices), peer.heapBytes) +
                    peerText("; the first session %.0f B", middle(firstHeap)));
    printFigure("heap per device, first session", firstHeap, "B",
                peerText("a further session beside it %.0f B; hash-map entry %.0f B", middle(laterHeap),
                         peer.heapBytes));
    printFigure("resident per device, first session", firstResident, "B",
                peerText("first round %.0f B; a further session beside it %.0f B",
                         firstResident.empty() ? 0 : firstResident.front(), middle(laterResident)));
}

void openLines(const ServerCluster& cluster, const std::vector<PhoneLine>& lines, const Settings& s)
{
    std::vector<double> heap, resident, anonymous, mapHeap;
    const long sockets = socketCount(cluster.serverPid());
    const int perSession = static_cast<int>(lines.size()) / s.lineSessions;
    for (int round = 0; round < s.rounds; ++round) {
        OpenLinesRound r = openLinesRound(cluster, lines, s.lineSessions, perSession, 0, EventApp::kOpensInFlight,
                                          shareUser, RoundFigures::Idle);
        if (r.opened != s.lineSessions * perSession)
            std::printf("  open lines round %d: %d of %d opened\n", round, r.opened, s.lineSessions * perSession);
        heap.push_back(perItem(r.before.heapBytes, r.after.heapBytes, r.opened));
        resident.push_back(perItemFromKb(r.before.residentKb, r.after.residentKb, r.opened));
        anonymous.push_back(perItemFromKb(r.before.anonymousKb, r.after.anonymousKb, r.opened));
        std::printf("  open lines round %d: %.0f B per line (anonymous %.0f B); resident %ld -> %ld KB, heap in use "
                    "%lld -> %lld KB; by mapping (KB): %s\n", round, resident.back(), anonymous.back(),
                    r.before.residentKb, r.after.residentKb, r.before.heapBytes / 1024, r.after.heapBytes / 1024,
                    residentChange(r.beforeByMapping, r.afterByMapping).c_str());
        r.sessions.clear();
        eventually([&] { return socketCount(cluster.serverPid()) <= sockets; }, kAnswerMs,
                   std::chrono::milliseconds(100));
        mapHeap.push_back(plainHashMapEntries(r.opened, perSession).heapBytes);
    }
    char peer[256];
    std::snprintf(peer, sizeof peer, "%d sessions x %d lines; sizeof ServerLine %zu B, ServerOpenedLine %zu B; "
                  "hash-map entry %.0f B", s.lineSessions, perSession, sizeof(ServerLine), sizeof(ServerOpenedLine),
                  middle(mapHeap));
    printFigure("heap per open line", heap, "B", peer);
    char first[320];
    std::snprintf(first, sizeof first, "first round %.0f B; anonymous %.0f B; %s", resident.empty() ? 0 : resident.front(),
                  middle(anonymous), peer);
    printFigure("resident per open line", resident, "B", first);
}

// The server's resident size and its parts at one moment.
struct ResidentParts {
    long residentKb = 0, anonymousKb = 0, fileKb = 0, sharedKb = 0;
    std::vector<std::pair<std::string, long>> byMapping;
};

ResidentParts residentParts(pid_t pid)
{
    return {statusKb(pid, "VmRSS"), statusKb(pid, "RssAnon"), statusKb(pid, "RssFile"), statusKb(pid, "RssShmem"),
            residentByMapping(pid)};
}

void opensAndLogouts(const ServerCluster& cluster, const std::vector<PhoneLine>& lines, const Settings& s,
                     const ResidentParts& beforeLogin)
{
    const long residentBeforeLoginKb = beforeLogin.residentKb;
    std::vector<double> percent, lessTables, withLinesKb;
    const long sockets = socketCount(cluster.serverPid());
    for (int round = 0; round < s.churnRounds; ++round) {
        OpenLinesRound r = openLinesRound(cluster, lines, s.sessions, s.linesPerSession, round,
                                          static_cast<size_t>(std::max(1, s.churnInFlight)));
        withLinesKb.push_back(static_cast<double>(r.after.residentKb));
        r.sessions.clear();
        const auto closing = Clock::now();
        if (!eventually([&] { return socketCount(cluster.serverPid()) <= sockets; }, 2 * kAnswerMs,
                        std::chrono::milliseconds(100)))
            std::printf("  churn round %d: the server still held its sessions' sockets after %.0f s\n", round,
                        seconds(Clock::now() - closing));
        // The server hands memory back a little after its sessions end: what
        // they held is freed once the heap has stopped falling, and trimmed
        // once more when the trace fold's window after the load's last lines
        // has passed (it forgets their kinds then): the size is read once it
        // has held still for longer than that window.
        settledHeapBytes(cluster.serverPid(), cluster.root(), kAnswerMs);
        settleResident(cluster.serverPid(), kChurnSteadySeconds);
        std::printf("  churn round %d: settled %.0f s after the logouts\n", round, seconds(Clock::now() - closing));
        const ResidentParts parts = residentParts(cluster.serverPid());
        const long after = parts.residentKb;
        percent.push_back(100.0 * static_cast<double>(after) / static_cast<double>(residentBeforeLoginKb));
        // The line status table's files grow to the most rows it held and stay
        // so while the server runs (a reader maps them): their growth left out.
        const long tablesKb = parts.sharedKb - beforeLogin.sharedKb;
        lessTables.push_back(100.0 * static_cast<double>(after - tablesKb) / static_cast<double>(residentBeforeLoginKb));
        const ServerMemoryUse left = serverMemoryUse(cluster);
        if (r.opened != s.sessions * s.linesPerSession)
            std::printf("  churn round %d: %d of %d opened; %d refused (first 0x%08X), %d sessions closed under "
                        "their requests\n", round, r.opened, s.sessions * s.linesPerSession, r.refused, r.firstRefusal,
                        r.closed);
        std::printf("  churn round %d: %d logins in %.1f s, their opens in %.1f s\n", round, s.sessions, r.loginSeconds,
                    r.seconds);
        std::printf("  churn round %d: %d opens, resident %ld KB open, %ld KB after the logouts (heap in use %lld KB, "
                    "%lld KB with the lines open)\n",
                    round, r.opened, r.after.residentKb, after, left.heapBytes / 1024, r.after.heapBytes / 1024);
        std::printf("  churn round %d: before the first login -> after the logouts: anonymous %ld -> %ld KB, "
                    "file-backed %ld -> %ld KB, shared memory %ld -> %ld KB; by mapping (KB): %s\n",
                    round, beforeLogin.anonymousKb, parts.anonymousKb, beforeLogin.fileKb, parts.fileKb,
                    beforeLogin.sharedKb, parts.sharedKb, residentChange(beforeLogin.byMapping, parts.byMapping).c_str());
    }
    char peer[256];
    std::snprintf(peer, sizeof peer, "%d sessions x %d opens over %zu lines, %d in flight each; %ld KB before the "
                  "first login, %.0f KB with the lines open", s.sessions, s.linesPerSession, lines.size(),
                  s.churnInFlight, residentBeforeLoginKb, middle(withLinesKb));
    printFigure("resident after opens and logouts", percent, "%", peer);
    printFigure("resident after opens and logouts less the status tables' shared memory", lessTables, "%",
                "the server's shared memory growth (the line status table's files, kept at their peak rows) "
                "taken from the resident after the logouts");
}

// The phones register at the stand-in as it starts: one application asks
// for every line until each opens, then logs out.
bool everyLineOpens(const ServerCluster& cluster, const std::vector<PhoneLine>& lines, bool first)
{
    EventApp app;
    const auto asked = Clock::now();
    if (!app.login(cluster, 10)) {
        std::printf("bench_memory: no login\n");
        return false;
    }
    std::printf("  the %s login of a user with %zu devices answered in %.1f s\n", first ? "first" : "next",
                lines.size(), seconds(Clock::now() - asked));
    int opened = 0;
    const auto t0 = Clock::now();
    const bool all = eventually([&] {
        opened = app.openLines(lines, 1000);
        return opened == static_cast<int>(lines.size());
    }, 10 * kAnswerMs, std::chrono::milliseconds(500));
    std::printf("  one application opened %d of %zu lines in %.1f s (the stand-in registering its phones)\n", opened,
                lines.size(), seconds(Clock::now() - t0));
    return all;
}

// A client frame of the PDU with a fixed part of the size.
std::vector<unsigned char> clientFrame(uint32_t pdu, uint32_t fixed)
{
    std::vector<unsigned char> f(Qbe::kHeaderSize + fixed, 0x5A);
    const uint32_t header[] = {Qbe::kHeaderSize + fixed - Qbe::kPrefixSize, 0, Qbe::kMagicCookie, Qbe::kServerVersion,
                               pdu, Qbe::kHeaderSize, fixed, 0};
    for (size_t i = 0; i < 8; ++i) Qbe::store32(&f[i * 4], header[i]);
    return f;
}

// The carriage of one frame on a runtime this thread drives: the framing's
// data indication (as the connection hands it on) to a stand-in of the
// manager, which makes the session's signal with the manager's own code and
// hands it to a stand-in of the session.
void bytesPerRequest(const Settings& s)
{
    static DrivenRuntime* rt = new DrivenRuntime();
    static BenchSink* socketSide = BenchSink::started(SdlProcessControl::createProcessType("BenchFraming", sizeof(BenchSink)));
    static BenchSink* session = BenchSink::started(SdlProcessControl::createProcessType("BenchSession", sizeof(BenchSink)));
    static BenchSink* manager = [] {
        BenchSink* m = BenchSink::started(SdlProcessControl::createProcessType("BenchManager", sizeof(BenchSink)));
        m->onSignal = [](BenchSink& self, const SdlSignal& signal) {
            const auto& ind = static_cast<const SdlDataInd&>(signal);
            const auto* bytes = reinterpret_cast<const unsigned char*>(ind.sdlDataBuffer.data());
            const uint32_t length = ind.sdlDataBuffer.length();
            self.outputOwned(Plexor::frameSignal(bytes + Qbe::kPrefixSize, length - Qbe::kPrefixSize),
                             session->processId(), kLowPriority);
        };
        return m;
    }();
    rt->drain();
    struct Size {
        const char* name;
        uint32_t pdu, fixed;
    };
    const Size sizes[] = {{"a heartbeat", 120, 0}, {"a 200-byte request", 127, 168}, {"a 2 KB request", 127, 2016},
                          {"the largest frame", 127, Qbe::kMaxBody - 24}};
    for (const Size& size : sizes) {
        const std::vector<unsigned char> f = clientFrame(size.pdu, size.fixed);
        std::vector<double> bytes;
        for (int round = 0; round < s.rounds; ++round) {
            constexpr int kRequests = 1000;
            const long before = session->received;
            const uint64_t asked = allocatedBytes().load();
            for (int i = 0; i < kRequests; ++i) {
                auto ind = std::make_unique<SdlDataInd>();
                ind->sdlDataBuffer.modifyDataBlock(static_cast<int32_t>(f.size()),
                                                   reinterpret_cast<const char*>(f.data()));
                socketSide->outputOwned(std::move(ind), manager->processId(), kNormalPriority);
                rt->drain();
            }
            if (session->received - before != kRequests) std::printf("  frames lost on the way to the session\n");
            bytes.push_back(static_cast<double>(allocatedBytes().load() - asked) / kRequests);
        }
        char name[96], peer[96];
        std::snprintf(name, sizeof name, "bytes allocated per request");
        std::snprintf(peer, sizeof peer, "%s: the frame's own %zu B", size.name, f.size());
        printFigure(name, bytes, "B", peer);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    Settings s;
    for (int i = 1; i < argc; ++i) {
        if (!option(argv[i], "--phones", s.phones) && !option(argv[i], "--line-sessions", s.lineSessions) &&
            !option(argv[i], "--sessions", s.sessions) && !option(argv[i], "--lines-per-session", s.linesPerSession) &&
            !option(argv[i], "--idle-clients", s.idleClients) && !option(argv[i], "--rounds", s.rounds) &&
            !option(argv[i], "--churn-rounds", s.churnRounds) && !option(argv[i], "--hold-seconds", s.holdSeconds) &&
            !option(argv[i], "--churn-in-flight", s.churnInFlight) &&
            !option(argv[i], "--server-core", s.serverCore) && !option(argv[i], "--kept-closed", s.keptClosed) &&
            !option(argv[i], "--idle", s.idle) && !option(argv[i], "--loaded", s.loaded) &&
            !option(argv[i], "--clients", s.clients) && !option(argv[i], "--devices", s.devices) &&
            !option(argv[i], "--lines", s.lines) && !option(argv[i], "--churn", s.churn)) {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("load %s", loadAverage().c_str());
    bytesPerRequest(s);
    ServerCluster::Options o;
    if (s.serverCore >= 0) {
        o.serverCores = {s.serverCore, s.serverCore + 1};
        std::printf("server on cores %d-%d\n", s.serverCore, s.serverCore + 1);
    }
    o.prepare = [](const std::string& root) {
        return servertest::installCertificates(root) ? std::string() : std::string("certificates");
    };
    if (s.idle) {
        // The demo database alone, as `make run` seeds it.
        ServerCluster idle;
        if (std::string failed = idle.start(o); !failed.empty()) {
            std::printf("bench_memory: %s (root %s)\n", failed.c_str(), idle.root().c_str());
            return 1;
        }
        idleServer(idle, s);
        if (!s.loaded && s.holdSeconds > 0) {
            std::printf("server pid %d held for %d s\n", static_cast<int>(idle.serverPid()), s.holdSeconds);
            std::this_thread::sleep_for(std::chrono::seconds(s.holdSeconds));
        }
    }
    if (!s.loaded) {
        testcerts::removeNow();
        _exit(0);
    }

    ServerCluster cluster;
    o.phones = s.phones;
    // The line sessions log in as users of their own share of the phones:
    // a login of the whole node's devices before each would leave the heap
    // as its discovery did, different in each round, for the opens to fill.
    o.prepare = [&cluster, &s](const std::string& root) {
        if (!servertest::installCertificates(root)) return std::string("certificates");
        const std::vector<PhoneLine> all = phoneLines(cluster.database());
        const int perSession = static_cast<int>(all.size()) / std::max(1, s.lineSessions);
        std::string reason;
        if (!seedShareUsers(cluster.database(), all, s.lineSessions, perSession, perSession, reason))
            return "share users: " + reason;
        return std::string();
    };
    o.openFiles = 4 * (s.idleClients + s.sessions) + 1024;
    o.statements = {"UPDATE ProcessConfigDefaults SET ParamValue = '" +
                    std::to_string(2 * s.idleClients + s.sessions + 100) +
                    "' WHERE ParamName = 'MaxCTIConnections' AND tkService = 4"};
    if (s.keptClosed >= 0) {
        o.statements.push_back("INSERT INTO ProcessConfig (pkid, fkProcessNode, tkService, ParamName, ParamValue) "
                               "SELECT 'bench-kept-closed', pkid, 1, 'VtxMaxNumUnusedCTIRecords', '" +
                               std::to_string(s.keptClosed) + "' FROM ProcessNode LIMIT 1");
        std::printf("closed status rows kept at most: %d\n", s.keptClosed);
    }
    if (std::string failed = cluster.start(o); !failed.empty()) {
        std::printf("bench_memory: %s (root %s)\n", failed.c_str(), cluster.root().c_str());
        return 1;
    }
    const std::vector<PhoneLine> lines = phoneLines(cluster.database());
    if (s.clients) idleClients(cluster, s);
    settleResident(cluster.serverPid(), kSteadySeconds);
    const ResidentParts beforeLogin = residentParts(cluster.serverPid());
    std::printf("  before the first login: resident %ld KB, heap in use %lld KB\n", beforeLogin.residentKb,
                serverMemoryUse(cluster).heapBytes / 1024);
    const long socketsBeforeLogin = socketCount(cluster.serverPid());
    // The devices' rounds first: their first is the server's first login.
    if (s.devices) devicesPerSession(cluster, lines, s);
    if (!everyLineOpens(cluster, lines, !s.devices)) return 1;
    // A large node's first session takes a while to end: what follows is
    // measured once the server has let it go.
    eventually([&] { return socketCount(cluster.serverPid()) <= socketsBeforeLogin; }, kAnswerMs,
               std::chrono::milliseconds(100));
    settleResident(cluster.serverPid(), kSteadySeconds);
    if (s.lines) openLines(cluster, lines, s);
    if (s.churn) opensAndLogouts(cluster, lines, s, beforeLogin);
    std::printf("load %s", loadAverage().c_str());
    if (s.holdSeconds > 0) {
        std::printf("server pid %d held for %d s\n", static_cast<int>(cluster.serverPid()), s.holdSeconds);
        std::this_thread::sleep_for(std::chrono::seconds(s.holdSeconds));
    }
    std::fflush(nullptr);
    cluster.stop();
    testcerts::removeNow();
    _exit(0);
}
