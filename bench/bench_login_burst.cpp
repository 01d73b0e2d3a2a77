// links: sim qbetestclient auth platform AlarmInterface
// A login burst on a user with many devices: 200 phones more than the demo
// phones, all controlled by the demo user, so every login acquires 202
// devices. Applications that watch calls (the stand-in's load makes calls
// between their lines) stay logged in while others log in and out for the
// length of the burst; then all stop and one login is tried every 10 s.
// Figures: when the first login after the burst succeeds, the server's
// resident memory then against its start, whether every login of the
// burst was answered (opened or refused) within the login time-out, and the
// trace's bytes a second during the burst (from the trace's own statistics
// lines, those its files still hold).
//
// --short: the moderate load (16 watching, 8 logging in and out) for a
// minute, run after run on a fresh server each; how many runs the watchdog
// ended, and the router's longest handling of one signal over all runs.
//
// The server gets the trace settings `make run` writes; --trace=detailed
// those of PLEXOR_TRACE=detailed.
// Options: --burst-seconds=N (600), --callers=N (100), --churners=N (24),
// --rate=CALLS_PER_SECOND (50), --after-seconds=N (600), --short, --runs=N
// (20), --run-seconds=N (60), --trace=detailed.

#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "bench/BenchCallSetup.h"
#include "bench/BenchMemory.h"
#include "support/certs/TestCerts.h"

namespace {

using namespace plexor::bench;

constexpr int kExtraPhones = 200;
// The seeded login time-out, and the slack a client gives the answer.
constexpr int kLoginTimeOutMs = 30000;
constexpr int kAnswerSlackMs = 5000;
constexpr int kTryEveryMs = 10000;

struct Settings {
    int burstSeconds = 600;
    int callers = 100;
    int churners = 24;
    int rate = 50;
    int afterSeconds = 600;
    bool shortRuns = false;
    int runs = 20;
    int runSeconds = 60;
    bool detailedTrace = false;
};

// The rows `make run` writes for the server's trace.
std::vector<std::string> traceSettings(bool detailed)
{
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"SdlTraceFlag", "1"},
        {"SdlLogAppTraceToSdlLogFlag", "1"},
        {"SdlTraceTypeFlags", detailed ? "4294967295" : "12582912"},
        {"SdlTraceDataFlags", "0"},
        {"SdlTraceMaxFileSize", "10"},
        {"SdlTraceTotalNumFiles", "20"},
    };
    std::vector<std::string> out = {"DELETE FROM ProcessConfigDefaults WHERE tkService = 4 AND "
                                    "ParamName = 'SdlTraceTypeFlags'"};
    int n = 0;
    for (const auto& [name, value] : rows)
        out.push_back("INSERT INTO ProcessConfigDefaults (pkid, tkService, ParamName, ParamValue, tkParam) SELECT "
                      "'5a1b6f00-0b0b-4000-8000-0000000000" + std::to_string(10 + n++) + "', 4, '" + name + "', '" +
                      value + "', 2 WHERE NOT EXISTS (SELECT 1 FROM ProcessConfigDefaults WHERE tkService = 4 AND "
                      "ParamName = '" + name + "')");
    return out;
}

enum class Outcome { Opened, Refused, Unanswered };

struct LoginTry {
    Outcome outcome = Outcome::Unanswered;
    double seconds = 0;
};

// Init and the provider open on a new connection, read until the open's
// outcome or the deadline.
LoginTry tryLogin(qbetest::QbeTestClient& client, const ServerCluster& cluster, uint32_t requestId)
{
    const auto t0 = Clock::now();
    const auto deadline = t0 + std::chrono::milliseconds(kLoginTimeOutMs + kAnswerSlackMs);
    auto left = [&] {
        return static_cast<int>(std::max<int64_t>(
            1, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    auto done = [&](Outcome o) { return LoginTry{o, seconds(Clock::now() - t0)}; };
    if (!client.connect("127.0.0.1", cluster.tcpPort(), left())) return done(Outcome::Unanswered);
    if (!client.send(qbetest::frame(qbetest::kPduInit, qbetest::kVersion, qbetest::fixedPart(36, requestId))))
        return done(Outcome::Unanswered);
    auto init = client.readFrame(left());
    if (!init || qbetest::get32(*init, 16) != qbetest::kPduInitResponse) return done(Outcome::Unanswered);
    if (!client.send(qbetest::providerOpen(requestId + 1, u"ctiapp", cluster.sealedPassword())))
        return done(Outcome::Unanswered);
    while (Clock::now() < deadline) {
        auto f = client.readFrame(left());
        if (!f) break;
        if (qbetest::get32(*f, 16) == qbetest::kPduOpenOutcome)
            return done(qbetest::get32(*f, 32) == 0 ? Outcome::Opened : Outcome::Refused);
    }
    return done(Outcome::Unanswered);
}

// Logins and logouts on a thread of their own until stopped.
class Churn {
public:
    explicit Churn(const ServerCluster& cluster) : mCluster(cluster)
    {
        mThread = std::thread([this] { run(); });
    }
    ~Churn() { stop(); }
    void stop()
    {
        mStop = true;
        if (mThread.joinable()) mThread.join();
    }
    std::atomic<uint64_t> opened{0}, refused{0}, unanswered{0}, late{0};

private:
    void run()
    {
        for (uint32_t round = 0; !mStop; ++round) {
            qbetest::QbeTestClient client;
            const LoginTry t = tryLogin(client, mCluster, 10 + round * 4);
            if (t.outcome == Outcome::Opened) ++opened;
            if (t.outcome == Outcome::Refused) ++refused;
            if (t.outcome == Outcome::Unanswered) ++unanswered;
            if (t.seconds * 1000 > kLoginTimeOutMs + kAnswerSlackMs) ++late;
            // The connection's end is the logout.
        }
    }
    const ServerCluster& mCluster;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// The server and stand-in with the 200 more phones, this program linked as a
// node that drives the stand-in's load.
struct Burst {
    ServerCluster cluster;
    std::unique_ptr<SimNode> node;
    std::vector<PhoneLine> lines;
    std::vector<std::unique_ptr<EventApp>> callers;

    std::string start(bool detailedTrace)
    {
        node = std::make_unique<SimNode>(platform::getProductVersion());
        ServerCluster::Options o;
        o.phones = kExtraPhones;
        o.prepare = [](const std::string& root) {
            return servertest::installCertificates(root) ? std::string() : std::string("certificates");
        };
        o.simPeers = {node->peerEntry()};
        o.statements = {"UPDATE ProcessConfigDefaults SET ParamValue = '500' WHERE ParamName = 'MaxCTIConnections' "
                        "AND tkService = 4"};
        for (std::string& s : traceSettings(detailedTrace)) o.statements.push_back(s);
        if (std::string failed = cluster.start(o); !failed.empty()) return failed;
        if (!node->link(kClusterNode, cluster.host(), cluster.dvnPort(), kAnswerMs)) return "no link to the stand-in";
        lines = phoneLines(cluster.database());
        return lines.size() < 2 ? "too few lines" : "";
    }

    // Applications logged in at once, each with one pair of lines open and
    // reading; the number that came up.
    int startCallers(int n)
    {
        callers.clear();
        for (int i = 0; i < n; ++i) callers.push_back(std::make_unique<EventApp>());
        std::atomic<int> up{0};
        std::vector<std::thread> logins;
        for (int i = 0; i < n; ++i)
            logins.emplace_back([&, i] {
                EventApp& app = *callers[i];
                if (!app.login(cluster, 10)) return;
                const size_t a = (2 * static_cast<size_t>(i)) % lines.size(), b = (a + 1) % lines.size();
                if (app.openLines({lines[a], lines[b]}, 1000) < 1) return;
                app.startReading();
                ++up;
            });
        for (std::thread& t : logins) t.join();
        return up.load();
    }
    void stopCallers()
    {
        for (auto& app : callers) app->stopReading();
        callers.clear();
    }
    // The server's wait status once it is stopped, and its output.
    std::pair<int, std::string> stopServer()
    {
        const int status = cluster.stopServer();
        std::ifstream in(cluster.root() + "/server-output.txt");
        std::stringstream text;
        text << in.rdbuf();
        return {status, text.str()};
    }
};

// "SDL Router longest handling: N ms" from the server's output; -1 without.
long longestHandlingMs(const std::string& output)
{
    const std::string mark = "SDL Router longest handling: ";
    const size_t at = output.rfind(mark);
    return at == std::string::npos ? -1 : std::strtol(output.c_str() + at + mark.size(), nullptr, 10);
}

bool watchdogAborted(int status, const std::string& output)
{
    return output.find("SDL Router Services Dead") != std::string::npos ||
           (status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
}

// The server's resident memory once it has come to rest: a session's end
// hands its memory back a few seconds later, and a burst's trace lines once
// the trace is quiet. Looked at every half second until it has not fallen
// for three seconds, or at the deadline; with the heap in use then.
ServerMemoryUse restingUse(const ServerCluster& cluster, const char* when)
{
    const pid_t pid = cluster.serverPid();
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    long lowest = statusKb(pid, "VmRSS");
    auto lowestAt = Clock::now();
    while (Clock::now() < deadline && Clock::now() - lowestAt < std::chrono::seconds(3)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (const long now = statusKb(pid, "VmRSS"); now < lowest - std::max(64L, lowest / 100)) {
            lowest = now;
            lowestAt = Clock::now();
        }
    }
    const ServerMemoryUse use = serverMemoryUse(cluster);
    std::printf("  %s: resident %ld KB (anonymous %ld KB), heap in use %lld KB\n", when, use.residentKb,
                use.anonymousKb, use.heapBytes / 1024);
    return use;
}

// The trace's statistics lines under the root: every few seconds the
// period, its lines and its bytes.
struct TraceRate {
    long seconds = 0;
    long long bytes = 0, lines = 0;
    double peakBytesPerSecond = 0;
};
TraceRate traceRate(const std::string& root)
{
    TraceRate r;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(root + "/var/log", ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(ec) || name.rfind("SDL", 0) != 0 || name.find("_200_") == std::string::npos) continue;
        std::ifstream in(it->path());
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("Period: ");
            long period = 0;
            long long lines = 0, bytes = 0;
            if (at == std::string::npos || line.find("SdlStat") == std::string::npos ||
                std::sscanf(line.c_str() + at, "Period: %lds #Lines: %lld #Bytes: %lld", &period, &lines, &bytes) != 3 ||
                period <= 0)
                continue;
            r.seconds += period;
            r.lines += lines;
            r.bytes += bytes;
            r.peakBytesPerSecond = std::max(r.peakBytesPerSecond, static_cast<double>(bytes) / period);
        }
    }
    return r;
}

int runBurst(const Settings& s)
{
    // Never destroyed: the runtime's threads use its node until the program
    // ends; the server and the stand-in are stopped at the end.
    Burst& b = *new Burst;
    if (std::string failed = b.start(s.detailedTrace); !failed.empty()) {
        std::printf("bench_login_burst: %s (root %s)\n", failed.c_str(), b.cluster.root().c_str());
        return 1;
    }
    // The start: a first login has acquired every device once.
    {
        qbetest::QbeTestClient first;
        if (tryLogin(first, b.cluster, 3).outcome != Outcome::Opened) {
            std::printf("bench_login_burst: the first login failed (root %s)\n", b.cluster.root().c_str());
            return 1;
        }
    }
    const long startKb = restingUse(b.cluster, "start").residentKb;
    std::printf("burst: %d callers (load %d calls/s), %d logging in and out, %d s; server resident %ld KB\n",
                s.callers, s.rate, s.churners, s.burstSeconds, startKb);
    const auto t0 = Clock::now();
    uint64_t opened = 0, refused = 0, unanswered = 0, late = 0;
    {
        std::vector<std::unique_ptr<Churn>> churn;
        for (int i = 0; i < s.churners; ++i) churn.push_back(std::make_unique<Churn>(b.cluster));
        const int up = b.startCallers(s.callers);
        std::printf("  %d of %d callers up after %.0f s\n", up, s.callers, seconds(Clock::now() - t0));
        b.node->load(kClusterNode, static_cast<uint32_t>(std::max(1, s.callers)), static_cast<uint32_t>(s.rate), 50);
        const auto end = t0 + std::chrono::seconds(s.burstSeconds);
        for (auto next = t0 + std::chrono::seconds(60); Clock::now() < end; next += std::chrono::seconds(60)) {
            while (Clock::now() < std::min(next, end)) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            uint64_t o = 0, r = 0;
            for (auto& c : churn) o += c->opened.load(), r += c->refused.load();
            std::printf("  %4.0f s: resident %ld KB, logins opened %llu, refused %llu\n", seconds(Clock::now() - t0),
                        processUse(b.cluster.serverPid()).residentKb, static_cast<unsigned long long>(o),
                        static_cast<unsigned long long>(r));
        }
        b.node->load(kClusterNode, 0, 0, 0);
        const TraceRate t = traceRate(b.cluster.root());
        std::printf("trace during the burst: %.2f MB/s, %.0f lines/s over the %ld s its files still hold; "
                    "peak %.2f MB/s\n",
                    t.seconds ? static_cast<double>(t.bytes) / t.seconds / 1e6 : 0.0,
                    t.seconds ? static_cast<double>(t.lines) / t.seconds : 0.0, t.seconds, t.peakBytesPerSecond / 1e6);
        for (auto& c : churn) c->stop();
        for (auto& c : churn) {
            opened += c->opened.load();
            refused += c->refused.load();
            unanswered += c->unanswered.load();
            late += c->late.load();
        }
        b.stopCallers();
    }
    // After: one login every 10 s until one opens.
    const auto stopped = Clock::now();
    double firstLogin = -1;
    for (uint32_t k = 0; seconds(Clock::now() - stopped) < s.afterSeconds; ++k) {
        const auto at = stopped + std::chrono::milliseconds(static_cast<int64_t>(k) * kTryEveryMs);
        while (Clock::now() < at) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        qbetest::QbeTestClient client;
        if (tryLogin(client, b.cluster, 1000 + k * 4).outcome == Outcome::Opened) {
            firstLogin = seconds(Clock::now() - stopped);
            break;
        }
    }
    const long firstKb = processUse(b.cluster.serverPid()).residentKb;
    std::printf("  at the first login: resident %ld KB\n", firstKb);
    const long afterKb = restingUse(b.cluster, "at rest after the burst").residentKb;
    const auto [status, output] = b.stopServer();
    const long longest = longestHandlingMs(output);
    if (firstLogin < 0)
        std::printf("first login after the burst: none within %d s\n", s.afterSeconds);
    else
        std::printf("first login after the burst: %.0f s\n", firstLogin);
    std::printf("resident after the burst: %.0f%% of the start (%ld KB of %ld KB)\n",
                startKb > 0 ? 100.0 * static_cast<double>(afterKb) / static_cast<double>(startKb) : 0.0, afterKb,
                startKb);
    std::printf("logins failed during the burst: %llu, each answered within its time-out: %s\n",
                static_cast<unsigned long long>(refused + unanswered), unanswered == 0 && late == 0 ? "yes" : "no");
    std::printf("  (logins opened %llu, refused %llu, unanswered %llu, later than %d s %llu; router longest "
                "handling %ld ms%s)\n",
                static_cast<unsigned long long>(opened), static_cast<unsigned long long>(refused),
                static_cast<unsigned long long>(unanswered), (kLoginTimeOutMs + kAnswerSlackMs) / 1000,
                static_cast<unsigned long long>(late), longest,
                watchdogAborted(status, output) ? "; the watchdog ended the server" : "");
    b.stopCallers();
    b.cluster.stop();
    return 0;
}

// One moderate run on a fresh server; its figures in one line the parent reads.
int runOneShort(const Settings& s)
{
    Burst& b = *new Burst;   // as in runBurst
    if (std::string failed = b.start(s.detailedTrace); !failed.empty()) {
        std::printf("run failed: %s\n", failed.c_str());
        return 1;
    }
    std::vector<std::unique_ptr<Churn>> churn;
    for (int i = 0; i < 8; ++i) churn.push_back(std::make_unique<Churn>(b.cluster));
    const int up = b.startCallers(16);
    b.node->load(kClusterNode, 16, static_cast<uint32_t>(s.rate), 50);
    const auto end = Clock::now() + std::chrono::seconds(s.runSeconds);
    while (Clock::now() < end && !plexor::bench::childEnded(b.cluster.serverPid()))
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    b.node->load(kClusterNode, 0, 0, 0, 2000);
    for (auto& c : churn) c->stop();
    b.stopCallers();
    const auto [status, output] = b.stopServer();
    uint64_t opened = 0, failed = 0;
    for (auto& c : churn) opened += c->opened.load(), failed += c->refused.load() + c->unanswered.load();
    std::printf("run: callers %d, logins %llu, failed %llu, aborted %d, longest %ld ms\n", up,
                static_cast<unsigned long long>(opened), static_cast<unsigned long long>(failed),
                watchdogAborted(status, output) ? 1 : 0, longestHandlingMs(output));
    b.cluster.stop();
    return 0;
}

// Each run in a child process of its own, for each brings up its own node.
int runShort(const Settings& s, const char* self)
{
    int aborts = 0, ran = 0;
    long longest = -1;
    char folder[] = "/tmp/plexor-burst-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    for (int run = 1; run <= s.runs; ++run) {
        const std::string out = std::string(folder) + "/run-" + std::to_string(run) + ".txt";
        std::vector<std::string> args = {self, "--one-run", "--rate=" + std::to_string(s.rate),
                                         "--run-seconds=" + std::to_string(s.runSeconds)};
        if (s.detailedTrace) args.push_back("--trace=detailed");
        pid_t child = spawn(args, out);
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
        std::ifstream in(out);
        std::string line, result;
        while (std::getline(in, line))
            if (line.rfind("run", 0) == 0) result = line.substr(line.find(' ') + 1);
        std::printf("run %d: %s\n", run, result.empty() ? "no result" : result.c_str());
        int aborted = 0;
        long ms = -1;
        const size_t at = result.find("aborted ");
        if (at == std::string::npos) continue;
        std::sscanf(result.c_str() + at, "aborted %d, longest %ld ms", &aborted, &ms);
        aborts += aborted;
        longest = std::max(longest, ms);
        ++ran;
    }
    std::filesystem::remove_all(folder);
    std::printf("watchdog aborts: %d of %d\n", aborts, ran);
    std::printf("router longest handling: %ld ms\n", longest);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    Settings s;
    bool oneRun = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0) {
            s.shortRuns = true;
        } else if (std::strcmp(argv[i], "--one-run") == 0) {
            oneRun = true;
        } else if (std::strcmp(argv[i], "--trace=detailed") == 0) {
            s.detailedTrace = true;
        } else if (!option(argv[i], "--burst-seconds", s.burstSeconds) && !option(argv[i], "--callers", s.callers) &&
                   !option(argv[i], "--churners", s.churners) && !option(argv[i], "--rate", s.rate) &&
                   !option(argv[i], "--after-seconds", s.afterSeconds) && !option(argv[i], "--runs", s.runs) &&
                   !option(argv[i], "--run-seconds", s.runSeconds)) {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (oneRun) {
        const int status = runOneShort(s);
        std::fflush(nullptr);
        testcerts::removeNow();
        _exit(status);
    }
    std::printf("load average: %s", loadAverage().c_str());
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const int status = s.shortRuns ? runShort(s, self.c_str()) : runBurst(s);
    std::fflush(nullptr);
    // The runtime's threads end with the program.
    testcerts::removeNow();
    _exit(status);
}
