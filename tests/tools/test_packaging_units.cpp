// The package's systemd units: verified by systemd-analyze with their
// programs, their settings and security exposure held to what they are,
// and each unit's ExecStart run from the installed tree as the unit would
// run it (tests/tools/run-as-unit: a mount namespace with the tree's root
// at the unit's path, the unit's file-system settings, user, groups,
// capabilities and limits): the node set up with the README's commands, a
// login and a call through the server, a scrape, SIGTERM and clean stops.

#include "NotifySocket.h"
#include "PackagingFixture.h"
#include "support/qbe/QbeLoginFrames.h"
#include "support/qbe/QbeTestClient.h"
#include "support/server/ClusterStart.h"

#include <iostream>
#include <regex>

using namespace packagingtest;

namespace {

// A tree with what systemd-analyze needs beside the units: the system's
// own units and a shell.
void addSystemUnits(const std::string& tree)
{
    for (const auto& entry : fs::directory_iterator("/lib/systemd/system")) {
        const fs::path to = tree + "/lib/systemd/system/" + entry.path().filename().string();
        if (!fs::exists(to) && !fs::is_symlink(to)) fs::copy(entry.path(), to, fs::copy_options::copy_symlinks);
    }
    fs::create_directories(tree + "/bin");
    fs::copy_file("/bin/sh", tree + "/bin/sh", fs::copy_options::overwrite_existing);
}

std::string verify(const std::string& tree)
{
    // The manual pages are the package's, not yet the machine's.
    std::string command = "systemd-analyze --root='" + tree + "' verify --man=no";
    for (const char* unit : kUnits) command += " '" + tree + "/lib/systemd/system/" + unit + "'";
    const Ran r = runCommand(command + " 2>&1");
    return r.status == 0 ? "" : "status " + std::to_string(r.status) + ": " + r.out;
}

// systemd-analyze's overall exposure of a unit file, -1 when not found.
double exposure(const std::string& unitFile)
{
    const Ran r = runCommand("systemd-analyze security --offline=yes '" + unitFile + "' 2>&1");
    std::smatch m;
    static const std::regex overall("Overall exposure level for [^:]+: ([0-9.]+)");
    return std::regex_search(r.out, m, overall) ? std::stod(m[1]) : -1;
}

}  // namespace

TEST_F(Packaging, TheUnitsVerifyWithTheirProgramsAndFailWithoutOne)
{
    const std::string tree = unpacked("verify");
    addSystemUnits(tree);
    EXPECT_EQ(verify(tree), "");
    const std::string bin = tree + kRoot + "/usr/local/zq/bin/";
    for (const char* program : {"plexor", "plexor-ipprefs", "plexor-exporter"}) {
        SCOPED_TRACE(program);
        fs::rename(bin + program, bin + program + ".away");
        const std::string found = verify(tree);
        EXPECT_NE(found.find(std::string("/usr/local/zq/bin/") + program + " is not executable"), std::string::npos)
            << found;
        fs::rename(bin + program + ".away", bin + program);
    }
    EXPECT_EQ(verify(tree), "");
}

TEST_F(Packaging, TheUnitsSettingsAreWhatTheServiceNeeds)
{
    const std::string tree = unpacked("settings");
    const auto unit = [&](const char* name) { return readFile(tree + "/lib/systemd/system/" + name); };
    const std::string server = unit("plexor.service");
    struct Setting {
        const char* key;
        const char* value;
    };
    // The server: ready and watched, restarted on a failure but not after
    // a refusal of its own checks, as plexor with CAP_NET_ADMIN alone,
    // its limits set, real-time scheduling left to it.
    const Setting serverSettings[] = {
        {"Type", "notify"},
        {"NotifyAccess", "main"},
        {"WatchdogSec", "60"},
        {"Restart", "on-failure"},
        {"RestartSec", "5"},
        {"RestartPreventExitStatus", "1 10 11"},
        {"User", "plexor"},
        {"CapabilityBoundingSet", "CAP_NET_ADMIN"},
        {"AmbientCapabilities", "CAP_NET_ADMIN"},
        {"NoNewPrivileges", "yes"},
        {"KillSignal", "SIGTERM"},
        {"ProtectSystem", "strict"},
        {"LimitNOFILE", "65536"},
        {"LimitRTPRIO", "99"},
        {"RestrictRealtime", ""},
        {"Environment", "PLEXOR_ROOT=/var/lib/plexor"},
    };
    for (const Setting& s : serverSettings) EXPECT_EQ(unitValue(server, s.key), s.value) << s.key;
    // The server and the firewall service meet at the root's tmp, which
    // both may write (a private /tmp is another folder).
    for (const char* name : {"plexor.service", "plexor-ipprefs.service"})
        EXPECT_NE(unitValue(unit(name), "ReadWritePaths").find(std::string(kRoot) + "/tmp"), std::string::npos) << name;
    EXPECT_EQ(unitValue(unit("plexor-ipprefs.service"), "User"), "plexor-ipprefs");
    EXPECT_EQ(unitValue(unit("plexor-ipprefs.service"), "CapabilityBoundingSet"), "CAP_NET_ADMIN");
    EXPECT_EQ(unitValue(unit("plexor-exporter.service"), "CapabilityBoundingSet"), "");
    for (const char* name : {"plexor-ipprefs.service", "plexor-exporter.service"})
        EXPECT_EQ(unitValue(unit(name), "RestrictRealtime"), "yes") << name;
    for (const char* name : kUnits) {
        EXPECT_EQ(unitValue(unit(name), "UMask"), "0027") << name;
        EXPECT_FALSE(unitValues(unit(name), "Documentation").empty()) << name;
    }
    // The exit statuses kept from restarting are the start-up's refusals.
    const std::string rest = unitValue(server, "RestartPreventExitStatus");
    EXPECT_EQ(rest, "1 10 11");
}

TEST_F(Packaging, EachUnitsSecurityExposureStaysWithinItsBound)
{
    const std::string tree = unpacked("security");
    // The exposure systemd-analyze gives each unit now: a setting lost or
    // loosened raises it and fails here.
    for (const auto& [name, bound] : kExposureBounds) {
        const double found = exposure(tree + "/lib/systemd/system/" + name);
        std::cout << name << ": exposure " << found << "\n";
        EXPECT_GE(found, 0) << name;
        EXPECT_LE(found, bound + 1e-9) << name;
    }
}

namespace {

// run-as-unit with the unit file of the installed tree and the run's
// shared-memory folder; output to a file.
pid_t runAsUnit(const std::string& unit, const std::string& root, const std::string& shm, const std::string& output,
                std::vector<std::string> env = {}, const std::vector<std::string>& extra = {})
{
    plexor::test::SpawnSpec spec;
    spec.program = "/bin/bash";
    spec.setEnv = {{"RUN_AS_UNIT_SHM", shm}};
    spec.args = {plexor::test::sourceDir() + "/tests/tools/run-as-unit", unit, root};
    spec.args.insert(spec.args.end(), env.begin(), env.end());
    if (!extra.empty()) {
        spec.args.push_back("--");
        spec.args.insert(spec.args.end(), extra.begin(), extra.end());
    }
    spec.output = output;
    spec.outputStderr = true;
    return plexor::test::spawnProcess(spec);
}

// What a test started, stopped when it ends however it ends.
struct Started {
    std::vector<pid_t> pids;
    ~Started()
    {
        for (auto it = pids.rbegin(); it != pids.rend(); ++it) endWithSigterm(*it);
    }
    pid_t add(pid_t pid)
    {
        if (pid > 0) pids.push_back(pid);
        return pid;
    }
    // Stopped by the test itself: no second signal.
    int end(pid_t pid)
    {
        std::erase(pids, pid);
        return endWithSigterm(pid);
    }
};

std::string statusLine(pid_t pid, const std::string& key)
{
    std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

std::string settingsLines(const std::string& output)
{
    std::string out;
    std::istringstream in(readFile(output));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("run-as-unit ", 0) == 0) out += line + "\n";
    return out;
}

// Metric names in PromQL expressions: identifiers that are not functions,
// keywords or label names.
std::set<std::string> metricNamesIn(const std::string& text)
{
    static const std::set<std::string> words = {
        "rate", "irate", "increase", "sum", "by", "without", "max", "min", "avg", "count", "on", "ignoring", "and", "or",
        "unless", "absent", "delta", "deriv", "changes", "resets", "time", "topk", "bottomk", "histogram_quantile",
        "clamp_min", "clamp_max", "offset", "bool", "group_left", "group_right", "vector", "scalar", "max_over_time",
        "min_over_time", "avg_over_time", "label_replace", "sort_desc", "expr", "le"};
    std::set<std::string> out;
    static const std::regex name("plexor_[a-z0-9_]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
        if (!words.count(it->str())) out.insert(it->str());
    return out;
}

}  // namespace

TEST_F(Packaging, EachUnitsExecStartRunsFromTheInstalledTreeAsTheUnitWouldRunIt)
{
    InstalledRoot& t = InstalledRoot::of(sFolder, sDeb);
    ASSERT_EQ(t.status, 0) << t.installed;
    const auto plexor = userIn(t.sysroot + "/etc");
    ASSERT_TRUE(plexor.has_value());
    const std::string units = t.sysroot + "/lib/systemd/system/";

    // The node as the README sets it up: its call-control server (the
    // stand-in from the build tree), an application user and
    // the demo phones to call between. The link ports are free ones, so
    // that other tests may run beside this one.
    const unsigned tcp = qbetest::freePort(), tls = qbetest::freePort(), ctiLink = qbetest::freePort(),
                   ccLink = qbetest::freePort();
    Ran r = t.setup({"--call-control-id", "1", "--call-control-port", std::to_string(ccLink)});
    ASSERT_EQ(r.status, 0) << r.out;
    r = t.setup({"--user", "crm", "--password-file", "-", "--all-devices"}, "Crm-pass-1234\n");
    ASSERT_EQ(r.status, 0) << r.out;
    r = t.setup({"--demo"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string database = t.root + "/usr/local/zq/db/config.sqlite";
    for (const char* table : {"ProcessConfig", "ProcessConfigDefaults"})
        ASSERT_EQ(runCommand("sqlite3 '" + database + "' \"UPDATE " + table + " SET ParamValue = '" +
                             std::to_string(ctiLink) + "' WHERE ParamName = 'SdlListeningPort' AND tkService = 4\"")
                      .status,
                  0);
    const std::string passwordFile = sFolder + "/crm.password";
    std::ofstream(passwordFile) << "Crm-pass-1234\n";

    // The firewall service, then the server under a notify socket.
    const std::string ipprefsOut = sFolder + "/ipprefs.txt", serverOut = sFolder + "/server.txt",
                      exporterOut = sFolder + "/exporter.txt";
    // The units' shared memory, apart from other runs of this test and the
    // machine's own server, all of which name theirs after the one root path.
    char shm[] = "/dev/shm/plexor-units-XXXXXX";
    ASSERT_NE(::mkdtemp(shm), nullptr);
    ::chmod(shm, 01777);
    struct Removed {
        std::string folder;
        ~Removed()
        {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } shmRemoved{shm};
    Started started;
    const pid_t ipprefs = started.add(runAsUnit(units + "plexor-ipprefs.service", t.root, shm, ipprefsOut));
    ASSERT_GT(ipprefs, 0);
    EXPECT_TRUE(eventually([&] { return fs::is_socket(t.root + "/tmp/ipprefs.socket") || childEnded(ipprefs); }))
        << readFile(ipprefsOut);
    char run[] = "/run/plexor-notify-XXXXXX";
    ASSERT_NE(::mkdtemp(run), nullptr);
    ::chmod(run, 0755);
    notifytest::NotifySocket notices(std::string(run) + "/notify", tcp);
    ASSERT_TRUE(notices.bound());
    const pid_t server = started.add(
        runAsUnit(units + "plexor.service", t.root, shm, serverOut,
                  {"PLEXOR_QBE_TCP_PORT=" + std::to_string(tcp), "PLEXOR_QBE_TLS_PORT=" + std::to_string(tls),
                   "NOTIFY_SOCKET=" + std::string(run) + "/notify"}));
    ASSERT_GT(server, 0);
    ASSERT_TRUE(eventually([&] { return childEnded(server) || !notices.indexesOf("READY=1").empty(); }, 240000,
                           std::chrono::milliseconds(100)));
    ASSERT_FALSE(childEnded(server)) << readFile(serverOut) << readFile(ipprefsOut) << notices.said();
    EXPECT_NE(statusLine(server, "Uid").find("\t" + std::to_string(plexor->uid) + "\t"), std::string::npos);
    EXPECT_EQ(statusLine(server, "CapEff"), "\t0000000000001000");
    EXPECT_EQ(statusLine(server, "CapBnd"), "\t0000000000001000");

    // The stand-in on the server's database, once the server made its log.
    plexor::test::SpawnSpec sim;
    sim.program = plexor::test::buildDir() + "/sim/dorvane-sim";
    std::string protocol;
    std::getline(std::ifstream(plexor::test::buildDir() + "/platform/product.version"), protocol);
    // Where the server finds its node's call-control server: at the address
    // the node's name (this host's) resolves to.
    const std::string host = servertest::hostAddress();
    ASSERT_FALSE(host.empty());
    sim.args = servertest::simNodeArguments(1, host, ccLink, ctiLink, protocol, database);
    sim.output = sFolder + "/sim.txt";
    sim.outputStderr = true;
    const pid_t simPid = started.add(plexor::test::spawnProcess(sim));
    ASSERT_GT(simPid, 0);

    // A login as the user set up, and a call from 1001 to 1002 by the demo
    // user, whose phones they are.
    const auto ctlWaiting = [&](int seconds) {
        return "'" + plexor::test::buildDir() + "/tools/plexorctl' --port " + std::to_string(tcp) + " --timeout " +
               std::to_string(seconds) + " --password-file ";
    };
    const std::string ctl = ctlWaiting(20);
    const std::string asCrm = ctl + "'" + passwordFile + "' --user crm ";
    const std::string demo = "'" + t.root + "/usr/local/zq/.security/demo-user.password' --user ctiapp ";
    const std::string asDemo = ctl + demo;
    Ran login;
    EXPECT_TRUE(eventually([&] {
        login = runCommand(asCrm + "status 2>&1");
        return login.status == 0;
    }, 240000, std::chrono::milliseconds(500)))
        << login.out << readFile(serverOut);
    // A login refused: a wrong password.
    const std::string wrongFile = sFolder + "/wrong.password";
    std::ofstream(wrongFile) << "Not-the-password-1\n";
    EXPECT_NE(runCommand(ctl + "'" + wrongFile + "' --user crm status 2>&1").status, 0);
    // Nobody answers at 1002: the call command waits its whole time-out
    // and counts a call still ringing as made. A short one, then, and a
    // call that got no further than dialing by then is hung up and made
    // again.
    Ran call;
    EXPECT_TRUE(eventually([&] {
        call = runCommand(ctlWaiting(4) + demo + "call 1001 1002 2>&1");
        if (call.status == 0 && call.out.find("Ringback") != std::string::npos) return true;
        runCommand(asDemo + "hangup 1001 2>&1");
        return false;
    }, 240000, std::chrono::milliseconds(500)))
        << call.out << readFile(serverOut) << readFile(sim.output);
    EXPECT_NE(call.out.find("Ringback"), std::string::npos) << call.out;
    runCommand(asDemo + "hangup 1001 2>&1");

    // The exporter as a user of no files of its own in the group plexor.
    const pid_t exporter =
        started.add(runAsUnit(units + "plexor-exporter.service", t.root, shm, exporterOut, {},
                              {"--listen", "127.0.0.1:0"}));
    ASSERT_GT(exporter, 0);
    std::string address;
    ASSERT_TRUE(eventually([&] {
        const std::string out = readFile(exporterOut);
        const size_t at = out.find("listening on ");
        if (at == std::string::npos || out.find('\n', at) == std::string::npos) return childEnded(exporter);
        address = out.substr(at + 13, out.find('\n', at) - at - 13);
        return true;
    })) << readFile(exporterOut);
    std::map<std::string, double> m;
    std::string scraped;
    EXPECT_TRUE(eventually([&] {
        scraped = runCommand("curl -s --max-time 60 'http://" + address + "/metrics'").out;
        m = exportertest::samples(scraped);
        return m["plexor_up"] == 1 && m["plexor_logins_total"] >= 1 && m["plexor_calls_started_total"] >= 1;
    }, 240000, std::chrono::milliseconds(200)))
        << scraped << readFile(exporterOut);
    // Scrapes before the server made its tables count them as unread (a
    // loaded machine starts it slowly); once it serves, every scrape reads all.
    {
        const std::string again = runCommand("curl -s --max-time 60 'http://" + address + "/metrics'").out;
        auto next = exportertest::samples(again);
        for (const char* source : {"counters", "provider_table", "device_table", "line_table"}) {
            const std::string errors = std::string("plexor_exporter_read_errors_total{source=\"") + source + "\"}";
            EXPECT_EQ(next[errors], m[errors]) << source << "\n" << again;
        }
    }
    EXPECT_EQ(m["plexor_process_threads"] > 0, true) << scraped;
    // Every metric the shipped dashboard and alert rules read is in it.
    std::set<std::string> scrapedNames;
    {
        std::istringstream lines(scraped);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("# TYPE ", 0) == 0) scrapedNames.insert(line.substr(7, line.find(' ', 7) - 7));
    }
    EXPECT_GE(m["plexor_login_failures_total{reason=\"invalid_credentials\"}"], 1) << scraped;
    // The exposition as Prometheus' own checker reads it, after calls and logins.
    EXPECT_EQ(exportertest::promtoolFindings(sFolder, scraped), "") << scraped;
    const std::string monitoring = t.sysroot + "/usr/share/plexor/";
    for (const char* file : {"plexor-dashboard.json", "plexor.rules.yml"}) {
        const auto wanted = metricNamesIn(readFile(monitoring + file));
        EXPECT_FALSE(wanted.empty()) << file;
        for (const std::string& name : wanted)
            EXPECT_TRUE(scrapedNames.count(name) || scrapedNames.count(name + "_total")) << file << ": " << name;
    }
    std::cout << "metric names scraped:";
    for (const std::string& n : scrapedNames) std::cout << " " << n;
    std::cout << "\n";

    // SIGTERM stops each; the server stops cleanly and says so first.
    EXPECT_EQ(started.end(exporter), 0) << readFile(exporterOut);
    EXPECT_EQ(started.end(server), 0) << readFile(serverOut);
    EXPECT_NE(started.end(simPid), -1) << readFile(sim.output);
    EXPECT_EQ(started.end(ipprefs), 0) << readFile(ipprefsOut);
    EXPECT_TRUE(eventually([&] { return !notices.indexesOf("STOPPING=1").empty(); })) << notices.said();
    std::cout << settingsLines(ipprefsOut) << settingsLines(serverOut) << settingsLines(exporterOut);
    std::error_code ignored;
    fs::remove_all(run, ignored);
}
