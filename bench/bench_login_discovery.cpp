// links: sim qbetestclient auth platform AlarmInterface
// Logins and registration notices through the real programs: plexor with
// dorvane-sim as its node's call-control server, and this program as a
// node linked to the stand-in to reset a device.
// - Discovery: users whose control lists hold 1, 1,000 and 10,000 seeded
//   phones log in, each once the server's CPU clock stood still; the time
//   from the provider open to the open's completed event, which comes once
//   every device is acquired, and the server's CPU time meanwhile (from its
//   /proc/PID/stat), per device, and the login's cost split into a fixed
//   part and a part per device; beside them the demo user's login (its
//   devices only), one after another.
// - Sessions: the server's anonymous resident memory that each further
//   session of the 10,000-device user takes, per device.
// - Registration notices: 10 sessions of the demo user with the provider's
//   registration events on; one demo phone reset at the stand-in at a time
//   (unregister, register again with its lines), timed until every session
//   has its ProviderDeviceRegisteredWithLineInfoEvent; beside a bare request
//   round trip of the same sessions (see BenchSessions.h: the heartbeat has
//   no answer, so a refused line close), one request per session at once.
// Each figure is min / median / max over the rounds.
// Options: --detailed-trace=1 (the server's detailed trace, for a look at
// where a login waits, not for figures), --devices=N (10000), --rounds=N (5), --sessions=N (10),
// --resets=N (50, per round), --parts=N (the parts run, a sum of 1 the
// many-device logins, 2 the demo user's logins, 4 the sessions' memory,
// 8 the registration notices; 15, all).

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "bench/BenchSessions.h"

namespace {

using namespace plexor::bench;

// ProviderDeviceRegisteredWithLineInfoEvent, as the server numbers it.
constexpr uint32_t kPduRegisteredWithLineInfo = 280;
constexpr size_t kTotalDevicesAt = 100;
const char* const kResetPhone = "SEP000000001001";

enum Part { kManyDevices = 1, kDemoLogins = 2, kSessionMemory = 4, kRegistrations = 8, kAllParts = 15 };

struct Settings {
    int devices = 10000;
    int rounds = kRounds;
    int sessions = 10;
    int resets = 50;
    // 1: the server writes its detailed SDL trace (every signal, with its
    // time), to see where a login waits; it costs the figures their worth.
    int detailedTrace = 0;
    int parts = kAllParts;
};

// The server's SDL trace with every signal, state and process line.
std::vector<std::string> detailedTraceSettings()
{
    std::vector<std::string> out = {"DELETE FROM ProcessConfigDefaults WHERE tkService = 4 AND ParamName IN "
                                    "('SdlTraceFlag', 'SdlLogAppTraceToSdlLogFlag', 'SdlTraceTypeFlags', "
                                    "'SdlTraceMaxFileSize', 'SdlTraceTotalNumFiles')"};
    // Files large enough that a login of many devices stays in the trace whole.
    for (const char* setting : {"'SdlTraceFlag', '1'", "'SdlLogAppTraceToSdlLogFlag', '1'", "'SdlTraceTypeFlags', '4294967295'",
                                "'SdlTraceMaxFileSize', '200'", "'SdlTraceTotalNumFiles', '10'"})
        out.push_back(std::string("INSERT INTO ProcessConfigDefaults (pkid, tkService, ParamName, ParamValue, tkParam) "
                                  "SELECT lower(hex(randomblob(16))), 4, ") + setting + ", 2");
    return out;
}

// A user with the demo user's password and groups; its pkids end in tag.
std::vector<std::string> userLike(const std::string& name, const std::string& tag, char prefix)
{
    const std::string user = "'5a1b6f00-000a-4000-8000-0000000000" + tag + "'";
    const std::string demo = "'5a1b6f00-000a-4000-8000-000000000001'";
    return {
        "INSERT INTO ApplicationUser (pkid, Name, IsStandard) VALUES (" + user + ", '" + name + "', FALSE)",
        "INSERT INTO Credential (pkid, fkApplicationUser, tkCredential, Credentials, fkCredentialPolicy, "
        "DoesNotExpire, TimeOfLockout) SELECT '5a1b6f00-0023-4000-8000-0000000000" + tag + "', " + user +
            ", 3, Credentials, fkCredentialPolicy, TRUE, 0 FROM Credential WHERE fkApplicationUser = " + demo,
        "INSERT INTO ApplicationUserDirGroupMap (pkid, fkApplicationUser, fkDirGroup) SELECT '" +
            std::string(1, prefix) + "' || SUBSTR(pkid, 2), " + user +
            ", fkDirGroup FROM ApplicationUserDirGroupMap WHERE fkApplicationUser = " + demo,
    };
}

// Three users holding the seeded phones: "benchmany" every "SEPBE" phone,
// moved from the demo user's list to its, "benchthousand" the first
// thousand of them as well, and "benchone" the first alone.
std::vector<std::string> manyDevicesUsers()
{
    std::vector<std::string> out = userLike("benchmany", "b1", 'b');
    for (std::string& s : userLike("benchthousand", "b2", 'd')) out.push_back(s);
    for (std::string& s : userLike("benchone", "b3", 'e')) out.push_back(s);
    out.push_back("UPDATE ApplicationUserDeviceMap SET fkApplicationUser = '5a1b6f00-000a-4000-8000-0000000000b1'"
                  " WHERE fkDevice IN (SELECT pkid FROM Device WHERE Name LIKE 'SEPBE%')");
    out.push_back("INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) SELECT 'c' || "
                  "SUBSTR(pkid, 2), '5a1b6f00-000a-4000-8000-0000000000b2', fkDevice FROM ApplicationUserDeviceMap "
                  "WHERE fkDevice IN (SELECT pkid FROM Device WHERE Name LIKE 'SEPBE%' AND Name <= 'SEPBE0001000')");
    out.push_back("INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) SELECT 'f' || "
                  "SUBSTR(pkid, 2), '5a1b6f00-000a-4000-8000-0000000000b3', fkDevice FROM ApplicationUserDeviceMap "
                  "WHERE fkApplicationUser = '5a1b6f00-000a-4000-8000-0000000000b1' AND fkDevice IN "
                  "(SELECT pkid FROM Device WHERE Name = 'SEPBE0000001')");
    return out;
}

// The CPU time a process has used so far, all its threads, user and system.
double cpuMs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string skip;
    // Fields 3 to 13, then utime and stime (14 and 15).
    for (int i = 3; i <= 13; ++i) fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A line of /proc/PID/status in kB (RssAnon, VmRSS), or -1.
long statusKb(pid_t pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return -1;
}

// The provider event filter with the registered and unregistered events on.
std::string registrationFilter()
{
    std::string words(6 * 4, '\0');
    qbetest::put32(words, 0, 0xFFFFFFFF);
    qbetest::put32(words, 4, 0xFFFFFFFF);
    return words;
}

struct Login {
    double seconds = 0;
    uint32_t totalDevices = 0;
    // The server's CPU time from the open to the completed event.
    double serverCpuMs = 0;
};

// Connect and init, then the provider open timed until its completed
// event; none when any step failed.
std::optional<Login> timedLogin(qbetest::QbeTestClient& client, const ServerCluster& cluster, const std::u16string& user,
                                const std::string& filter = {})
{
    if (!client.connect("127.0.0.1", cluster.tcpPort(), kAnswerMs)) return std::nullopt;
    if (!client.send(qbetest::frame(qbetest::kPduInit, qbetest::kVersion, qbetest::fixedPart(36, 1)))) return std::nullopt;
    auto init = client.readFrame(kAnswerMs);
    if (!init || qbetest::get32(*init, 16) != qbetest::kPduInitResponse) return std::nullopt;
    qbetest::OpenForm form{user, cluster.sealedPassword(), "", qbetest::kVersion};
    form.providerFilter = filter;
    const double cpu0 = cpuMs(cluster.serverPid());
    const auto t0 = Clock::now();
    if (!client.send(qbetest::providerOpen(2, form))) return std::nullopt;
    for (int frames = 0; frames < 64; ++frames) {
        auto f = client.readFrame(kAnswerMs);
        if (!f) return std::nullopt;
        if (qbetest::get32(*f, 16) != qbetest::kPduOpenOutcome) continue;
        if (qbetest::get32(*f, 32) != 0) return std::nullopt;
        const double wall = seconds(Clock::now() - t0);
        return Login{wall, qbetest::get32(*f, kTotalDevicesAt), cpuMs(cluster.serverPid()) - cpu0};
    }
    return std::nullopt;
}

// Waits until the server's CPU use rests (a logout's releases done), at
// most limitMs.
void untilServerRests(const ServerCluster& cluster, int limitMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    double last = cpuMs(cluster.serverPid());
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const double now = cpuMs(cluster.serverPid());
        if (now - last < 20) return;
        last = now;
    }
}

struct Figures {
    std::vector<double> wallMs, cpuMs;
    uint32_t devices = 0;
    int failed = 0;
    void add(const std::optional<Login>& login)
    {
        if (!login) {
            ++failed;
            return;
        }
        wallMs.push_back(login->seconds * 1000.0);
        cpuMs.push_back(login->serverCpuMs);
        devices = login->totalDevices;
    }
    void print(const char* who) const
    {
        const std::string n = std::to_string(devices) + " devices";
        printSpread(("  " + std::string(who) + ", " + n + ": provider open -> completed").c_str(), wallMs, "ms");
        printSpread(("  " + std::string(who) + ", " + n + ": server CPU").c_str(), cpuMs, "ms");
        if (devices == 0) return;
        std::vector<double> wall, cpu;
        for (double w : wallMs) wall.push_back(w / devices);
        for (double c : cpuMs) cpu.push_back(c / devices);
        printSpread(("  " + std::string(who) + ": wall per device").c_str(), wall, "ms");
        printSpread(("  " + std::string(who) + ": server CPU per device").c_str(), cpu, "ms");
    }
};

// Waits until the server's CPU clock stands still for kSettledMs (a
// logout's work done), at most kSettleLimitMs.
constexpr int kSettledMs = 100;
constexpr int kSettleLimitMs = 3000;
void untilServerSettles(const ServerCluster& cluster)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(kSettleLimitMs);
    while (Clock::now() < deadline) {
        const double before = cpuMs(cluster.serverPid());
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettledMs));
        if (cpuMs(cluster.serverPid()) == before) return;
    }
}

// The demo user's logins one after another: the server's CPU of one is
// below the clock's tick, so it is taken over several. One after another,
// each login's window also holds the last one's logout; settled, it holds
// the login alone.
constexpr int kDemoRound = 20;
Figures demoLogins(const ServerCluster& cluster, const Settings& s, bool settle, const char16_t* user = u"ctiapp")
{
    Figures demo;
    for (int round = 0; round < s.rounds; ++round) {
        double wall = 0, cpu = 0;
        int done = 0;
        for (int k = 0; k < kDemoRound; ++k) {
            if (settle) untilServerSettles(cluster);
            qbetest::QbeTestClient client;
            const auto login = timedLogin(client, cluster, user);
            client.close();
            if (!login) continue;
            ++done;
            wall += login->seconds * 1000.0;
            cpu += login->serverCpuMs;
            demo.devices = login->totalDevices;
        }
        demo.failed += kDemoRound - done;
        if (done == 0) continue;
        demo.wallMs.push_back(wall / done);
        demo.cpuMs.push_back(cpu / done);
    }
    return demo;
}

// A login's server CPU as a fixed part and a part per device, from the
// medians of the one-device login (its fixed part) and of the 10,000-device
// one; beside them what the 1,000-device login would cost by that rule.
void printSplit(const Figures& one, const Figures& thousand, const Figures& many)
{
    if (one.cpuMs.empty() || many.cpuMs.empty() || thousand.cpuMs.empty() || many.devices <= one.devices) return;
    const double fixed = middle(one.cpuMs);
    const double perDevice = (middle(many.cpuMs) - fixed) / (many.devices - one.devices);
    std::printf("  login's server CPU split: fixed %.2f ms, per device %.4f ms (1 and %u devices); at %u devices "
                "by that rule %.1f ms, measured %.1f ms\n",
                fixed, perDevice, many.devices, thousand.devices, fixed + perDevice * thousand.devices,
                middle(thousand.cpuMs));
}

void discovery(const ServerCluster& cluster, const Settings& s)
{
    Figures many, thousand, one;
    for (int round = 0; round < s.rounds && (s.parts & kManyDevices); ++round) {
        for (auto [figures, user] : {std::pair{&thousand, u"benchthousand"}, std::pair{&many, u"benchmany"}}) {
            // The last logout's releases done, so the window holds this login alone.
            untilServerRests(cluster, 30000);
            untilServerSettles(cluster);
            qbetest::QbeTestClient client;
            figures->add(timedLogin(client, cluster, user));
            client.close();
        }
    }
    untilServerRests(cluster, 30000);
    // Below the CPU clock's tick: the mean of a round of settled logins.
    if (s.parts & kManyDevices) one = demoLogins(cluster, s, true, u"benchone");
    Figures demo, settled;
    if (s.parts & kDemoLogins) {
        demo = demoLogins(cluster, s, false);
        settled = demoLogins(cluster, s, true);
    }
    std::printf("login with initial device discovery (%d rounds, %d failed logins):\n", s.rounds,
                many.failed + thousand.failed + one.failed + demo.failed + settled.failed);
    std::printf("  load now %s", loadAverage().c_str());
    if (s.parts & kManyDevices) {
        one.print("benchone (settled, mean of 20 a round)");
        thousand.print("benchthousand");
        many.print("benchmany");
        printSplit(one, thousand, many);
    }
    if (!(s.parts & kDemoLogins)) return;
    std::printf("  the demo user, %d logins one after another per round (mean of each round):\n", kDemoRound);
    printSpread("  demo user: provider open -> completed", demo.wallMs, "ms");
    printSpread("  demo user: server CPU per login", demo.cpuMs, "ms");
    std::printf("  the same, each login once the server's CPU clock has stood still for %d ms after the last logout:\n",
                kSettledMs);
    printSpread("  demo user, settled: provider open -> completed", settled.wallMs, "ms");
    printSpread("  demo user, settled: server CPU per login", settled.cpuMs, "ms");
    // What the server spends with no client at all (its timers, the change
    // poll), beside a login's window of the same length.
    untilServerSettles(cluster);
    constexpr int kRestSeconds = 5;
    const double rest0 = cpuMs(cluster.serverPid());
    std::this_thread::sleep_for(std::chrono::seconds(kRestSeconds));
    const double restPerSecond = (cpuMs(cluster.serverPid()) - rest0) / kRestSeconds;
    std::printf("  server CPU at rest: %.1f ms per second, %.2f ms in a settled login's median window\n", restPerSecond,
                restPerSecond * middle(settled.wallMs) / 1000.0);
}

// The server's anonymous resident memory taken by one more session of the
// user with every seeded phone, per device: sessions after the first find
// every device object made, so the growth is what a session holds itself.
void sessionMemory(const ServerCluster& cluster, const Settings& s)
{
    std::vector<std::unique_ptr<qbetest::QbeTestClient>> sessions;
    std::vector<double> perDevice;
    uint32_t devices = 0;
    auto open = [&] {
        sessions.push_back(std::make_unique<qbetest::QbeTestClient>());
        const auto login = timedLogin(*sessions.back(), cluster, u"benchmany");
        if (login) devices = login->totalDevices;
        untilServerRests(cluster, 30000);
        return login.has_value();
    };
    if (!open()) return;
    long before = statusKb(cluster.serverPid(), "RssAnon");
    for (int k = 0; k < s.rounds && devices > 0; ++k) {
        if (!open()) break;
        const long after = statusKb(cluster.serverPid(), "RssAnon");
        perDevice.push_back(static_cast<double>(after - before) * 1024.0 / devices);
        before = after;
    }
    std::printf("sessions of one user with %u devices, each after the first:\n", devices);
    printSpread("  anonymous resident per device per session", perDevice, "B");
}

// Frames of the session read until one with the PDU; false on a deadline.
bool readUntil(qbetest::QbeTestClient& client, uint32_t pdu)
{
    for (;;) {
        auto f = client.readFrame(kAnswerMs);
        if (!f) return false;
        if (qbetest::get32(*f, 16) == pdu) return true;
    }
}

void registrations(const ServerCluster& cluster, SimNode& node, const Settings& s)
{
    std::vector<std::unique_ptr<Session>> sessions;
    for (int k = 0; k < s.sessions; ++k) {
        auto session = std::make_unique<Session>();
        if (!timedLogin(session->app.client, cluster, u"ctiapp", registrationFilter())) {
            std::printf("registration notices: session %d did not log in\n", k);
            return;
        }
        sessions.push_back(std::move(session));
    }
    auto reset = [&] {
        node.listener->output(SimDeviceReq(kResetPhone, SimDeviceReq::Reset), SimNode::at(kClusterNode, "CTIRegistrar"));
    };
    // The first reset also waits out the phones' registrations at start.
    reset();
    for (auto& x : sessions)
        if (!readUntil(x->app.client, kPduRegisteredWithLineInfo)) {
            std::printf("registration notices: no ProviderDeviceRegisteredWithLineInfoEvent reached a session\n");
            return;
        }
    std::vector<double> noticesPerSecond, cycleMicros, barePerSecond, bareMicros;
    int lost = 0;
    for (int round = 0; round < s.rounds && !lost; ++round) {
        std::vector<double> cycles, bares;
        for (int r = 0; r < s.resets && !lost; ++r) {
            const auto t0 = Clock::now();
            reset();
            for (auto& x : sessions) lost += !readUntil(x->app.client, kPduRegisteredWithLineInfo);
            cycles.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            // The same sessions' bare requests, one each at once.
            const auto b0 = Clock::now();
            std::vector<uint32_t> firsts;
            for (auto& x : sessions) {
                firsts.push_back(x->takeRequests(1));
                x->app.client.send(closeFrame({kClusterNode, 0x7FFFFFF1u}, firsts.back()));
            }
            for (size_t k = 0; k < sessions.size(); ++k)
                for (;;) {
                    auto f = sessions[k]->app.client.readFrame(kAnswerMs);
                    if (!f) {
                        ++lost;
                        break;
                    }
                    if (qbetest::get32(*f, 32) == firsts[k] &&
                        (qbetest::get32(*f, 16) == kPduFailure || qbetest::get32(*f, 16) == lineCloseResponsePdu()))
                        break;
                }
            bares.push_back(std::chrono::duration<double, std::micro>(Clock::now() - b0).count());
        }
        double total = 0, bareTotal = 0;
        for (double c : cycles) total += c;
        for (double c : bares) bareTotal += c;
        if (total > 0) noticesPerSecond.push_back(static_cast<double>(cycles.size() * sessions.size()) / total * 1e6);
        if (bareTotal > 0) barePerSecond.push_back(static_cast<double>(bares.size() * sessions.size()) / bareTotal * 1e6);
        cycleMicros.push_back(middle(cycles));
        bareMicros.push_back(middle(bares));
    }
    std::printf("registration notices to %d sessions, one reset of %s at a time, %d per round%s:\n", s.sessions,
                kResetPhone, s.resets, lost ? " (a session missed an answer)" : "");
    std::printf("  load now %s", loadAverage().c_str());
    printSpread("  registered events delivered per second, all sessions", noticesPerSecond, "events/s");
    printSpread("  bare requests answered per second (refused close)", barePerSecond, "requests/s");
    printSpread("  one reset -> the event at every session, median", cycleMicros, "us");
    printSpread("  one bare request at every session, median", bareMicros, "us");
}

}  // namespace

int main(int argc, char** argv)
{
    Settings s;
    if (!takeOptions(argc, argv,
                     {{"--devices", &s.devices}, {"--rounds", &s.rounds}, {"--sessions", &s.sessions}, {"--resets", &s.resets},
                      {"--detailed-trace", &s.detailedTrace}, {"--parts", &s.parts}}))
        return 2;
    SimNode node(platform::getProductVersion());
    ServerCluster cluster;
    ServerCluster::Options options;
    options.phones = s.devices;
    options.prepare = [](const std::string& root) {
        return servertest::installCertificates(root) ? std::string() : std::string("certificates");
    };
    options.statements = manyDevicesUsers();
    if (s.detailedTrace)
        for (std::string& t : detailedTraceSettings()) options.statements.push_back(t);
    options.simPeers = {node.peerEntry()};
    if (std::string failed = cluster.start(options); !failed.empty()) {
        std::printf("the programs did not start: %s\n", failed.c_str());
        return 1;
    }
    if (!node.link(kClusterNode, cluster.host(), cluster.dvnPort(), kAnswerMs)) {
        std::printf("no link to the stand-in\n");
        return 1;
    }
    if (s.detailedTrace)
        std::printf("the server's detailed trace is under %s (PLEXOR_BENCH_KEEP_ROOT=1 keeps it)\n", cluster.root().c_str());
    if (s.parts & (kManyDevices | kDemoLogins)) discovery(cluster, s);
    if (s.parts & kSessionMemory) sessionMemory(cluster, s);
    if (s.parts & kRegistrations) registrations(cluster, node, s);
    cluster.stop();
    return 0;
}
