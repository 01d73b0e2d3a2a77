// links: plexorclient sim qbetestclient auth platform AlarmInterface
// The client library's failover with many lines: an application of the
// demo user with 1,000 lines open (calls up on 100 of them) through the
// call model, failover on, whose server is lost. Figures, each beside its
// peer: the time from the loss to every line in service again on the
// other server with every call reconciled (the provider's Resumed), beside
// the same run's floor, a fresh login and the open of the same lines on
// that server with the same library code and the same opens in flight;
// the detection of a killed server (goal 1 s) and of a silent one (goal two
// heartbeat intervals plus the library's grace, with the interval the
// bench's root lowers through "ApplicationHeartbeatMinInterval").
//
// The two servers of the list are two relays in this program to one
// server: a killed server is its relay closing every connection at once
// (as the kernel closes a killed process's), a silent one its relay no
// longer passing bytes (as SIGSTOP leaves it). One root and one node hold
// one server; the server the library reaches is then also cleaning up the
// lost session's lines, so the recovery runs on a busier server than the
// floor.
//
// Options: --lines=N (1000), --calls=N (50 calls, each up on two lines),
// --in-flight=N (32), --heartbeat=S (1).

#include <poll.h>

#include <condition_variable>

#include "bench/BenchCallSetup.h"
#include "client/CallModel.h"
#include "support/certs/TestCerts.h"
#include "support/net/LoopbackRelay.h"

namespace {

using namespace plexor::bench;
using plexorclient::ModelEvent;

constexpr auto kWait = std::chrono::milliseconds(120000);
constexpr double kGraceSeconds = 5.0;
// The library finds a silent server when its silence runs out, from the
// last byte heard (at most the hush): its wake after that, allowed.
constexpr double kWakeSeconds = 0.010;

struct Settings {
    int lines = 1000;
    int calls = 50;
    int inFlight = 32;
    int heartbeat = 1;
};

// A server of the list: a relay to the one server, on a port of its own.
class Relay : public plexor::test::LoopbackRelay {
public:
    explicit Relay(unsigned to) : LoopbackRelay(0, to) {}
};

// When the provider's own Suspended and Resumed reached the application.
class Watch {
public:
    void operator()(const ModelEvent& e)
    {
        if (e.line || e.call) return;
        std::lock_guard<std::mutex> lock(mMutex);
        if (e.kind == ModelEvent::Kind::Suspended && !suspended) suspended = Clock::now();
        if (e.kind == ModelEvent::Kind::Resumed && !resumed) {
            resumed = Clock::now();
            unopened = e.unopened.size();
        }
        mChanged.notify_all();
    }
    bool waitResumed()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, kWait, [&] { return resumed.has_value(); });
    }
    bool waitSuspended()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, kWait, [&] { return suspended.has_value(); });
    }
    std::optional<Clock::time_point> suspended, resumed;
    size_t unopened = 0;

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
};

std::vector<std::pair<std::string, std::string>> names(const std::vector<PhoneLine>& lines)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const PhoneLine& l : lines) out.emplace_back(l.device, l.number);
    return out;
}

// Every line open and ready, asked again while the phones still register.
bool openAll(plexorclient::Provider& p, const std::vector<PhoneLine>& lines, std::string& why)
{
    const auto wanted = names(lines);
    size_t ready = 0;
    const bool all = eventually([&] {
        std::vector<std::pair<std::string, std::string>> missing;
        for (const auto& w : wanted) {
            const auto line = p.line(w.second);
            if (!line || !line->ready()) missing.push_back(w);
        }
        if (!missing.empty()) p.openLines(missing);
        ready = wanted.size() - missing.size();
        return missing.empty();
    }, 10 * kAnswerMs, std::chrono::milliseconds(500));
    if (!all) why = std::to_string(ready) + " of " + std::to_string(wanted.size()) + " lines ready";
    return all;
}

struct Bench {
    Settings settings;
    ServerCluster cluster;
    std::unique_ptr<SimNode> node;
    std::vector<PhoneLine> lines;
    std::string password;

    plexorclient::Options options(unsigned primary, unsigned backup) const
    {
        plexorclient::Options o;
        o.servers = {{"127.0.0.1", primary, false, {}}, {"127.0.0.1", backup, false, {}}};
        o.failover = true;
        o.failoverBackoff = std::chrono::milliseconds(1000);
        o.timeout = kWait;
        o.heartbeatSeconds = static_cast<unsigned>(settings.heartbeat);
        o.opensInFlight = static_cast<size_t>(settings.inFlight);
        o.applicationName = "bench-failover";
        return o;
    }

    std::string start()
    {
        ServerCluster::Options o;
        o.statements = {"UPDATE ProcessConfigDefaults SET ParamValue = '500' WHERE ParamName = 'MaxCTIConnections' "
                        "AND tkService = 4"};
        for (const char* table : {"ProcessConfig", "ProcessConfigDefaults"})
            o.statements.push_back(std::string("UPDATE ") + table + " SET ParamValue = '" +
                                   std::to_string(settings.heartbeat) +
                                   "' WHERE ParamName = 'ApplicationHeartbeatMinInterval' AND tkService = 4");
        if (std::string failed = startPairsCluster(cluster, node, (settings.lines + 1) / 2, lines, o); !failed.empty())
            return failed;
        lines.resize(static_cast<size_t>(settings.lines));
        password = servertest::demoPassword(cluster.root());
        return "";
    }

    // Calls from line 2k to line 2k+1, answered: up on two lines each.
    std::string makeCalls(plexorclient::Provider& p)
    {
        for (int k = 0; k < settings.calls; ++k) {
            const auto from = p.line(lines[2 * k].number), to = p.line(lines[2 * k + 1].number);
            auto call = from->dial(to->number());
            if (!call) return "a dial failed: " + call.failure().text;
            auto there = to->waitForCall(kWait, CtiOfferingState);
            if (!there || !there->answer()) return "a call was not answered";
            if (!(*call)->waitFor(CtiConnectedState, kWait)) return "a call did not connect";
        }
        return "";
    }

    int run()
    {
        Relay primary(cluster.tcpPort()), backup(cluster.tcpPort());
        primary.start();
        backup.start();
        plexorclient::Provider app;
        Watch watch;
        if (!eventually([&] { return app.open(options(primary.port(), backup.port()), {"ctiapp", password}); },
                        kAnswerMs, std::chrono::milliseconds(200))) {
            std::printf("the login failed: %s\n", app.failure().text.c_str());
            return 1;
        }
        std::string why;
        if (!openAll(app, lines, why)) {
            std::printf("the lines did not open: %s\n", why.c_str());
            return 1;
        }
        if (std::string failed = makeCalls(app); !failed.empty()) {
            std::printf("%s\n", failed.c_str());
            return 1;
        }
        app.onEvent(std::ref(watch));

        const auto killed = Clock::now();
        primary.cut();
        if (!watch.waitSuspended() || !watch.waitResumed()) {
            std::printf("the application did not resume within %lld s\n", static_cast<long long>(kWait.count() / 1000));
            return 1;
        }
        const double detection = seconds(*watch.suspended - killed);
        const double recovery = seconds(*watch.resumed - killed);
        size_t inService = 0, callsUp = 0, callsEnded = 0;
        for (const auto& line : app.lines()) {
            inService += line->inService() && line->ready() ? 1 : 0;
            for (const auto& c : line->calls()) (c->ended() ? callsEnded : callsUp) += 1;
        }

        // The floor: a fresh login, then the same lines opened, on the same server.
        const auto loginAt = Clock::now();
        plexorclient::Session login;
        plexorclient::Options alone = options(backup.port(), backup.port());
        alone.failover = false;
        alone.servers.resize(1);
        if (!login.open(alone, {"ctiapp", password})) {
            std::printf("the floor's login failed: %s\n", login.failure().text.c_str());
            return 1;
        }
        const double floorLogin = seconds(Clock::now() - loginAt);
        login.close();
        plexorclient::Provider fresh;
        if (!fresh.open(alone, {"ctiapp", password})) return 1;
        const auto openAt = Clock::now();
        const auto opened = fresh.openLines(names(lines));
        size_t freshReady = 0;
        for (const auto& o : opened) freshReady += o && o.value()->ready() ? 1 : 0;
        const double floorOpen = seconds(Clock::now() - openAt);
        const double floor = floorLogin + floorOpen;
        fresh.close();
        app.close();

        // A silent server: found by the heartbeats.
        Relay quiet(cluster.tcpPort()), other(cluster.tcpPort());
        quiet.start();
        other.start();
        plexorclient::Provider silentApp;
        Watch silentWatch;
        if (!silentApp.open(options(quiet.port(), other.port()), {"ctiapp", password})) return 1;
        const auto few = std::vector<PhoneLine>(lines.begin(), lines.begin() + std::min<size_t>(10, lines.size()));
        if (!openAll(silentApp, few, why)) return 1;
        silentApp.onEvent(std::ref(silentWatch));
        const auto hushed = Clock::now();
        quiet.hush();
        if (!silentWatch.waitSuspended()) return 1;
        const double silent = seconds(*silentWatch.suspended - hushed);
        silentWatch.waitResumed();
        silentApp.close();
        quiet.cut();

        const double silentGoal = 2.0 * settings.heartbeat + kGraceSeconds + kWakeSeconds;
        const double goal = 1.5 * floor + detection;
        std::printf("lines %d, calls up on %d of them, opens in flight %d, heartbeat interval %d s\n", settings.lines,
                    2 * settings.calls, settings.inFlight, settings.heartbeat);
        std::printf("recovery (loss to every line in service, every call reconciled): %.3f s   floor (fresh login %.3f s "
                    "+ open of the lines %.3f s): %.3f s   ratio %.2f\n",
                    recovery, floorLogin, floorOpen, floor, recovery / floor);
        std::printf("after the recovery: %zu of %zu lines in service and ready, %zu calls up, %zu ended, %zu unopened; "
                    "floor: %zu of %zu lines ready\n",
                    inService, lines.size(), callsUp, callsEnded, watch.unopened, freshReady, lines.size());
        std::printf("detection of a killed server: %.3f s   goal: 1.000 s\n", detection);
        std::printf("detection of a silent server: %.3f s   goal: 2 x %d s + %.0f s (+ %.3f s for the wake) = %.3f s\n",
                    silent, settings.heartbeat, kGraceSeconds, kWakeSeconds, silentGoal);
        const bool met = recovery <= goal && detection <= 1.0 && silent <= silentGoal &&
                         inService == lines.size() && callsUp == static_cast<size_t>(2 * settings.calls);
        std::printf("verdict: recovery %.3f s %s 1.5 x floor %.3f s + detection %.3f s = %.3f s; killed %s 1 s; "
                    "silent %s %.3f s: %s\n",
                    recovery, recovery <= goal ? "<=" : ">", floor, detection, goal, detection <= 1.0 ? "<=" : ">",
                    silent <= silentGoal ? "<=" : ">", silentGoal, met ? "met" : "NOT met");
        return met ? 0 : 2;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    Bench b;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!option(a, "--lines", b.settings.lines) && !option(a, "--calls", b.settings.calls) &&
            !option(a, "--in-flight", b.settings.inFlight) && !option(a, "--heartbeat", b.settings.heartbeat)) {
            std::fprintf(stderr, "unknown option %s\n", a);
            return 64;
        }
    }
    b.settings.calls = std::min(b.settings.calls, b.settings.lines / 2);
    int status = 1;
    if (std::string failed = b.start(); !failed.empty())
        std::printf("bench_failover: %s (root %s)\n", failed.c_str(), b.cluster.root().c_str());
    else
        status = b.run();
    std::fflush(nullptr);
    b.cluster.stop();
    // The runtime's threads end with the program.
    testcerts::removeNow();
    _exit(status);
}
