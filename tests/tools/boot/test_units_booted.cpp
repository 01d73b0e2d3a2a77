// The package's units under a real systemd as PID 1: a throw-away machine
// booted from this machine's own root (BootedMachine.h), the package
// installed there with dpkg (its postinst starts the units), the node set up
// with the README's commands and the stand-in from the build tree, then
// what systemd does with the units: ready only once the server listens, a
// login and a call through them, the confinement as the running processes
// have it, systemd-analyze security of the running units, a crash and a
// stall restarted, a clean stop.

#include "BootedMachine.h"
#include "tests/tools/PackagingFixture.h"

#include <unistd.h>

#include <iostream>
#include <regex>

using namespace packagingtest;
using boottest::BootedMachine;

namespace {

constexpr const char* kPassword = "Crm-pass-1234";
constexpr int kWaitMs = 240000;

// The watchdog in the machine: the unit's WatchdogSec (60) made short so a
// stall is seen in seconds; the server beats every two. Its RestartSec (5,
// checked with the unit's settings) made one second: what is seen here is
// that systemd starts the server again. The sanitizer build turns SIGSEGV
// into its report and exit status 1, which the unit reads as the identity
// refusal it does not restart: here the kernel's signal stands, as in the
// packaged (Release) build.
constexpr int kWatchdogSec = 10, kRestartSec = 1;
const std::string kDropIn = "[Service]\nWatchdogSec=" + std::to_string(kWatchdogSec) +
                            "\nRestartSec=" + std::to_string(kRestartSec) +
                            "\nEnvironment=ASAN_OPTIONS=handle_segv=0:handle_abort=0\n";

std::string lineOf(const std::string& text, const std::string& key)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return line.substr(key.size());
    return "";
}

// A limit of /proc/PID/limits (soft or hard), -1 for unlimited or none.
long limitOf(const std::string& limits, const std::string& name, int column)
{
    const std::string line = lineOf(limits, name);
    std::istringstream f(line);
    std::string soft, hard;
    f >> soft >> hard;
    const std::string& v = column == 0 ? soft : hard;
    return v.empty() || v == "unlimited" ? -1 : std::stol(v);
}
long softLimit(const std::string& limits, const std::string& name) { return limitOf(limits, name, 0); }
long hardLimit(const std::string& limits, const std::string& name) { return limitOf(limits, name, 1); }

}  // namespace

class Boot : public Packaging {
public:
    static void SetUpTestSuite()
    {
        if (::geteuid() != 0) {
            sSkip = "not root: systemd-nspawn needs root";
            return;
        }
        for (const char* tool : {"systemd-nspawn", "nsenter", "setpriv"})
            if (runCommand(std::string("command -v ") + tool).status != 0) {
                sSkip = std::string(tool) + " is not installed (tools/install-deps)";
                return;
            }
        Packaging::SetUpTestSuite();
        if (sDeb.empty()) return;
        // What make-deb staged the package from: the disk is the machine's
        // copy's now.
        std::error_code ignored;
        for (const char* made : {"/deb/stage", "/deb/shlibdeps"}) fs::remove_all(sFolder + made, ignored);
        sMachine = new BootedMachine("plexor-boot-" + std::to_string(::getpid()), sFolder + "/machine");
        const std::string why = sMachine->boot();
        if (!why.empty()) {
            // The machine itself could not boot systemd here: the kernel or
            // the container this runs in, not the package.
            sSkip = "systemd-nspawn --boot did not boot here: " + why;
            return;
        }
        install();
    }
    static void TearDownTestSuite()
    {
        if (sMachine != nullptr) {
            if (sSkip.empty()) {
                // What systemd logged of the package's units (but its debug
                // lines), as the machine's journal kept it.
                const Ran journal = sMachine->run(
                    "journalctl --no-pager -o short-monotonic -u plexor -u plexor-ipprefs -u plexor-exporter "
                    "-u plexor-gateway | grep 'systemd\\[1\\]' | grep -v -e 'Got notification message' "
                    "-e 'Job [0-9]' -e 'job plexor' -e 'Changed ' -e 'Child ' -e 'Control group' -e inotify "
                    "-e 'Will spawn' -e 'About to execute' -e 'Forked ' -e 'User lookup' -e 'not allowed' "
                    "| tail -n 60");
                std::cout << "systemd's journal of the units:\n" << journal.out;
            }
            const int off = sMachine->powerOff();
            EXPECT_EQ(off, 0) << "the machine did not power off cleanly:\n" << readFile(sMachine->console());
            // The folder goes only without the machine's bind of / in it
            // (it lives in the machine's mount namespace alone).
            struct stat root {}, bound {};
            if (::stat("/", &root) == 0 && ::stat((sMachine->work() + "/root").c_str(), &bound) == 0 &&
                root.st_dev == bound.st_dev && root.st_ino == bound.st_ino) {
                ADD_FAILURE() << sMachine->work() << "/root is this machine's / here: the folder is left";
                sFolder.clear();
            }
            delete sMachine;
            sMachine = nullptr;
        }
        Packaging::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        if (!sSkip.empty()) GTEST_SKIP() << sSkip;
        Packaging::SetUp();
        ASSERT_EQ(sInstalled, "") << "the package in the booted machine";
        // Each test starts from a server that runs; the starts of earlier
        // tests do not count towards its start limit.
        Ran r = in("systemctl reset-failed plexor.service; systemctl start plexor.service");
        ASSERT_EQ(r.status, 0) << r.out << journal("plexor");
    }

    static Ran in(const std::string& command) { return sMachine->run(command); }
    static std::string journal(const std::string& unit, int lines = 40)
    {
        return in("journalctl --no-pager -n " + std::to_string(lines) + " -u " + unit + " | grep -v ExObjectUpdate")
            .out;
    }
    static std::string mainPid(const std::string& unit = "plexor") { return sMachine->property(unit, "MainPID"); }
    static std::string login(const std::string& passwordFile)
    {
        const Ran r = in("plexorctl --user crm --password-file '" + passwordFile + "' --timeout 20 status");
        return r.status == 0 ? "" : "status " + std::to_string(r.status) + ": " + r.out;
    }
    // A login as the user set up, asked again until the server (started
    // again, or still taking its node's link) serves it; empty once it did.
    static std::string served()
    {
        std::string why;
        eventually([&] { return (why = login(sPasswordFile)).empty(); }, kWaitMs, std::chrono::milliseconds(500));
        return why;
    }
    // Whether systemd logged the server's notice (at debug level).
    static bool noticed(const std::string& pid, const std::string& notice)
    {
        return eventually(
            [&] {
                return in("journalctl --no-pager -u plexor | grep -q 'Got notification message from PID " + pid +
                          " (" + notice + "'")
                           .status == 0;
            },
            60000, std::chrono::milliseconds(100));
    }
    // The server started again by systemd after it ended unasked: a new
    // main process, active (ready) again; the seconds it took.
    static double awaitRestart(const std::string& oldPid, const std::string& restartsBefore)
    {
        const auto from = std::chrono::steady_clock::now();
        const bool back = eventually(
            [&] {
                const std::string pid = mainPid();
                return pid != oldPid && pid != "0" && sMachine->property("plexor", "ActiveState") == "active" &&
                       sMachine->property("plexor", "NRestarts") != restartsBefore;
            },
            kWaitMs, std::chrono::milliseconds(100));
        if (!back) return -1;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    }

    inline static BootedMachine* sMachine = nullptr;
    inline static std::string sSkip, sInstalled = "not installed", sPasswordFile;

private:
    // The package installed as an operator does (its postinst starts the
    // units), then the node set up with the README's commands.
    static void install()
    {
        const std::string share = sMachine->share();
        const std::string deb = share + "/" + fs::path(sDeb).filename().string();
        fs::create_hard_link(sDeb, deb);
        sPasswordFile = share + "/crm.password";
        std::ofstream(sPasswordFile) << kPassword << "\n";
        fs::permissions(sPasswordFile, fs::perms::owner_read | fs::perms::owner_write);
        // The host's own policy-rc.d (a container image's "start nothing")
        // would keep the postinst from starting the units.
        Ran r = in("rm -f /usr/sbin/policy-rc.d && dpkg -i '" + deb + "'");
        if (r.status != 0) {
            sInstalled = "dpkg -i: " + r.out;
            return;
        }
        for (const char* unit : {"plexor-ipprefs", "plexor", "plexor-exporter", "plexor-gateway"})
            if (sMachine->property(unit, "ActiveState") != "active") {
                sInstalled = std::string(unit) + " not started by the postinst:\n" + r.out + journal(unit);
                return;
            }
        // The README's commands, and the demo phones to call between.
        const std::string setup = "/var/lib/plexor/usr/local/zq/bin/plexor-setup";
        r = in(setup + " --call-control-id 1 && " + setup + " --user crm --password-file - --all-devices < '" +
               sPasswordFile + "' && " + setup + " --demo");
        if (r.status != 0) {
            sInstalled = "plexor-setup: " + r.out;
            return;
        }
        // The node's call-control server: the stand-in from the build tree,
        // a unit of the machine's, at the address the node's name (the
        // machine's host name) resolves to, on the seeded link ports.
        r = in("/usr/bin/python3 -c 'import socket; print(socket.gethostbyname(socket.gethostname()))'");
        const std::string address = r.out.substr(0, r.out.find('\n'));
        std::string protocol;
        std::getline(std::ifstream(plexor::test::buildDir() + "/platform/product.version"), protocol);
        r = in("ip -4 addr show dev lo | grep -q 'inet " + address + "/' || ip addr add " + address +
               "/32 dev lo; systemd-run --quiet --unit=dorvane-sim "
               "--property=Environment=ASAN_OPTIONS=detect_leaks=0 '" +
               plexor::test::buildDir() + "/sim/dorvane-sim' --node 1 --address " + address + " --port 8002 --cti 1," +
               address + ",8003 --protocol-version '" + protocol +
               "' --database /var/lib/plexor/usr/local/zq/db/config.sqlite");
        if (address.empty() || r.status != 0 ||
            !eventually([] { return in("ss -Hltn 'sport = :8002' | grep -q LISTEN").status == 0; }, kWaitMs,
                        std::chrono::milliseconds(100))) {
            sInstalled = "the stand-in at '" + address + "': " + r.out + journal("dorvane-sim");
            return;
        }
        r = in("mkdir -p /run/systemd/system/plexor.service.d && printf '%s' " + boottest::quoted(kDropIn) +
               " > /run/systemd/system/plexor.service.d/boot-check.conf && systemctl daemon-reload && "
               "systemctl restart plexor");
        sInstalled = r.status == 0 ? "" : "restart after the set-up: " + r.out + journal("plexor");
    }
};

TEST_F(Boot, TheServerIsStartedOnlyOnceItListensAndRunsAsItsUser)
{
    // systemd's debug lines name each notice the server sends.
    ASSERT_EQ(in("systemd-analyze log-level debug").status, 0);
    const Ran restarted = in("systemctl restart plexor && ss -Hltn");
    in("systemd-analyze log-level info");
    ASSERT_EQ(restarted.status, 0) << restarted.out << journal("plexor");
    // The start job ends at READY=1: both client ports listen by then.
    for (const char* port : {":2748 ", ":2749 "})
        EXPECT_NE(restarted.out.find(port), std::string::npos) << port << "\n" << restarted.out;
    const std::string pid = mainPid();
    EXPECT_TRUE(noticed(pid, "READY=1")) << journal("plexor", 200);

    const Ran status = in("systemctl status --no-pager plexor");
    EXPECT_NE(status.out.find("Active: active (running)"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("Status: \"Serving QBE clients\""), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("Main PID: " + pid + " (plexor)"), std::string::npos) << status.out;
    EXPECT_EQ(in("ps -o user= -p " + pid).out, "plexor\n");
    EXPECT_EQ(sMachine->property("plexor", "Type"), "notify");
    EXPECT_EQ(sMachine->property("plexor", "WatchdogUSec"), std::to_string(kWatchdogSec) + "s");

    const double ready = (std::stod(sMachine->property("plexor", "ActiveEnterTimestampMonotonic")) -
                          std::stod(sMachine->property("plexor", "ExecMainStartTimestampMonotonic"))) /
                         1e6;
    std::cout << "plexor.service: start to ready " << ready << " s\n";
}

TEST_F(Boot, ALoginWorksAgainstTheUnitsServerAndAWrongPasswordIsRefused)
{
    EXPECT_EQ(served(), "") << journal("plexor");
    const std::string wrong = sMachine->share() + "/wrong.password";
    std::ofstream(wrong) << "Not-the-password-1\n";
    EXPECT_NE(login(wrong), "");
}

TEST_F(Boot, ACallIsMadeAndAnsweredThroughTheGatewayAndTheServer)
{
    // The gateway's own example, as the demo user whose phones 1001 and
    // 1002 are: 1002 answers, 1001 hangs up once connected.
    const std::string example = plexor::test::sourceDir() + "/tools/gateway/examples/call.py";
    Ran call;
    EXPECT_TRUE(eventually(
        [&] {
            call = in("/usr/bin/python3 '" + example +
                      "' --user ctiapp --password-file /var/lib/plexor/usr/local/zq/.security/demo-user.password "
                      "--from 1001 --to 1002 --answer");
            return call.status == 0;
        },
        kWaitMs, std::chrono::milliseconds(500)))
        << call.out << journal("plexor-gateway") << journal("plexor") << journal("dorvane-sim");
    EXPECT_NE(call.out.find("1001 Connected"), std::string::npos) << call.out;
}

TEST_F(Boot, TheConfinementIsInEffectInTheRunningProcesses)
{
    const std::string pid = mainPid();
    const std::string status = in("cat /proc/" + pid + "/status").out;
    std::string uid = in("id -u plexor").out;
    if (!uid.empty()) uid.pop_back();
    EXPECT_EQ(lineOf(status, "Uid:\t"), uid + "\t" + uid + "\t" + uid + "\t" + uid) << status;
    // CAP_NET_ADMIN (bit 12) alone, no new privileges, a seccomp filter
    // (the system-call filter, architectures, MemoryDenyWriteExecute, the
    // address families, namespaces, realtime and personality).
    for (const char* key : {"CapEff:\t", "CapPrm:\t", "CapBnd:\t", "CapAmb:\t"})
        EXPECT_EQ(lineOf(status, key), "0000000000001000") << key;
    EXPECT_EQ(lineOf(status, "NoNewPrivs:\t"), "1");
    EXPECT_EQ(lineOf(status, "Seccomp:\t"), "2");
    EXPECT_GT(std::stoi("0" + lineOf(status, "Seccomp_filters:\t")), 0) << status;

    // The mounts as the server sees them (mount point and options).
    std::map<std::string, std::string> mounts;
    {
        std::istringstream lines(in("cat /proc/" + pid + "/mountinfo").out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream f(line);
            std::string id, parent, dev, root, point, options;
            f >> id >> parent >> dev >> root >> point >> options;
            const size_t dash = line.find(" - ");
            mounts[point] = options + (dash == std::string::npos ? "" : line.substr(dash));
        }
    }
    const auto readOnly = [&](const std::string& point) {
        return mounts.count(point) && ("," + mounts[point] + ",").find(",ro,") != std::string::npos;
    };
    // ProtectSystem=strict: the whole tree read-only, the root's too, but
    // the paths it writes; ProtectHome, PrivateDevices, PrivateTmp,
    // ProtectKernelTunables, ProtectKernelLogs, ProtectControlGroups.
    for (const char* point : {"/", "/var/lib/plexor", "/home", "/root", "/proc/sys", "/sys/fs/cgroup", "/proc/kmsg"})
        EXPECT_TRUE(readOnly(point)) << point << ": " << mounts[point];
    for (const char* point : {"/var/lib/plexor/usr/local/zq/db", "/var/lib/plexor/var/log", "/var/lib/plexor/tmp",
                              "/var/lib/plexor/dev/shm"})
        EXPECT_TRUE(mounts.count(point) && !readOnly(point)) << point << ": " << mounts[point];
    EXPECT_NE(mounts["/dev"].find(" - tmpfs "), std::string::npos) << mounts["/dev"];
    EXPECT_NE(in("nsenter -t " + pid + " -m ls /dev").out.find("null"), std::string::npos);
    EXPECT_EQ(in("nsenter -t " + pid + " -m ls /dev | grep -c -e '^vd' -e '^sd' -e '^kmsg$'").out, "0\n");
    EXPECT_NE(in("stat -c %i /tmp").out, in("nsenter -t " + pid + " -m stat -c %i /tmp").out) << "PrivateTmp";
    EXPECT_NE(mounts["/proc"].find("hidepid=invisible"), std::string::npos) << mounts["/proc"];
    // The limits it runs with: descriptors for its connections, the
    // real-time priority of its event threads; no more than the machine's
    // own hard limits, which a systemd without CAP_SYS_RESOURCE (a
    // container's) cannot raise.
    const std::string limits = in("cat /proc/" + pid + "/limits").out;
    const std::string machine = in("cat /proc/1/limits").out;
    for (const auto& [name, unitValue] : {std::pair<std::string, long>{"Max open files", 65536},
                                          std::pair<std::string, long>{"Max realtime priority", 99}}) {
        const long hard = hardLimit(machine, name);
        const long want = hard < 0 || hard >= unitValue ? unitValue : hard;
        if (want != unitValue)
            std::cout << name << ": the unit's " << unitValue << " clamped to the machine's " << hard << "\n";
        EXPECT_EQ(hardLimit(limits, name), want) << limits;
        EXPECT_EQ(softLimit(limits, name), want) << limits;
    }
    if (hardLimit(limits, "Max realtime priority") > 0)
        EXPECT_NE(in("ps -L -o cls= -p " + pid + " | grep -c FF").out, "0\n")
            << "no thread of the server runs real-time:\n" << in("ps -L -o tid,cls,rtprio,comm -p " + pid).out;

    // The other units: users of their own, no capability but the firewall
    // service's, the process subset of /proc only.
    struct Other {
        const char* unit;
        const char* caps;
    };
    for (const Other& o : {Other{"plexor-ipprefs", "0000000000001000"}, Other{"plexor-exporter", "0000000000000000"},
                           Other{"plexor-gateway", "0000000000000000"}}) {
        SCOPED_TRACE(o.unit);
        const std::string other = mainPid(o.unit);
        const std::string s = in("cat /proc/" + other + "/status").out;
        EXPECT_NE(lineOf(s, "Uid:\t").rfind("0\t", 0), 0u) << s;
        EXPECT_EQ(lineOf(s, "CapEff:\t"), o.caps);
        EXPECT_EQ(lineOf(s, "CapBnd:\t"), o.caps);
        EXPECT_EQ(lineOf(s, "NoNewPrivs:\t"), "1");
        EXPECT_EQ(lineOf(s, "Seccomp:\t"), "2");
        const std::string procMount = in("grep ' /proc ' /proc/" + other + "/mountinfo").out;
        EXPECT_NE(procMount.find("subset=pid"), std::string::npos) << procMount;
        EXPECT_NE(in("ps -o user= -p " + other).out, "root\n");
    }
    EXPECT_EQ(in("ps -o user= -p " + mainPid("plexor-ipprefs")).out, "plexor-ipprefs\n");

    // What systemd itself says it applies.
    const std::string shown =
        in("systemctl show plexor -p User -p NoNewPrivileges -p CapabilityBoundingSet -p AmbientCapabilities "
           "-p ProtectSystem -p ProtectHome -p PrivateTmp -p PrivateDevices -p MemoryDenyWriteExecute "
           "-p RestrictNamespaces -p UMask -p LimitNOFILE -p LimitRTPRIO")
            .out;
    for (const char* want :
         {"User=plexor\n", "NoNewPrivileges=yes\n", "CapabilityBoundingSet=cap_net_admin\n",
          "AmbientCapabilities=cap_net_admin\n", "ProtectSystem=strict\n", "ProtectHome=yes\n", "PrivateTmp=yes\n",
          "PrivateDevices=yes\n", "MemoryDenyWriteExecute=yes\n", "RestrictNamespaces=yes\n", "UMask=0027\n",
          "LimitNOFILE=65536\n", "LimitRTPRIO=99\n"})
        EXPECT_NE(shown.find(want), std::string::npos) << want << shown;
}

TEST_F(Boot, SystemdAnalyzeSecurityRatesTheRunningUnitsWithinTheirBounds)
{
    for (const auto& [unit, bound] : kExposureBounds) {
        const Ran r = in(std::string("systemd-analyze security --no-pager ") + unit);
        std::smatch m;
        static const std::regex overall("Overall exposure level for [^:]+: ([0-9.]+)");
        ASSERT_TRUE(std::regex_search(r.out, m, overall)) << r.out;
        const double found = std::stod(m[1]);
        std::cout << unit << ": exposure of the running unit " << found << "\n";
        EXPECT_LE(found, bound + 1e-9) << unit << "\n" << r.out;
    }
}

TEST_F(Boot, TheExporterAndTheGatewayServe)
{
    // The server's figures as its own files hold them, read by the
    // exporter's dynamic user: a login counted.
    ASSERT_EQ(served(), "");
    std::string scraped;
    EXPECT_TRUE(eventually(
        [&] {
            scraped = in("curl -s --max-time 30 http://127.0.0.1:9748/metrics").out;
            auto m = exportertest::samples(scraped);
            return m["plexor_up"] == 1 && m["plexor_logins_total"] >= 1;
        },
        kWaitMs, std::chrono::milliseconds(200)))
        << scraped << journal("plexor-exporter");
    const Ran page = in("curl -s --max-time 30 -o /dev/null -w '%{http_code}' http://127.0.0.1:8748/");
    EXPECT_EQ(page.out, "200") << journal("plexor-gateway");
}

TEST_F(Boot, ACrashedServerIsStartedAgain)
{
    const std::string pid = mainPid(), restarts = sMachine->property("plexor", "NRestarts");
    ASSERT_EQ(in("kill -SEGV " + pid).status, 0);
    const double took = awaitRestart(pid, restarts);
    ASSERT_GE(took, 0) << journal("plexor");
    EXPECT_NE(journal("plexor", 200).find("Main process exited, code=killed, status=11/SEGV"), std::string::npos);
    std::cout << "plexor.service: SIGSEGV to serving again " << took << " s (RestartSec=" << kRestartSec
              << " of it)\n";
    EXPECT_EQ(served(), "");
}

TEST_F(Boot, AStalledServerIsKilledByTheWatchdogAndStartedAgain)
{
    const std::string pid = mainPid(), restarts = sMachine->property("plexor", "NRestarts");
    ASSERT_EQ(in("kill -STOP " + pid).status, 0);
    const double took = awaitRestart(pid, restarts);
    ASSERT_GE(took, 0) << journal("plexor");
    const std::string log = journal("plexor", 200);
    EXPECT_NE(log.find("Watchdog timeout (limit " + std::to_string(kWatchdogSec) + "s)!"), std::string::npos) << log;
    EXPECT_NE(log.find("Failed with result 'watchdog'"), std::string::npos) << log;
    std::cout << "plexor.service: SIGSTOP to serving again " << took << " s (WatchdogSec=" << kWatchdogSec
              << " and RestartSec=" << kRestartSec << " of it)\n";
    EXPECT_EQ(served(), "");
}

TEST_F(Boot, AStopEndsTheServerCleanlyAfterItsStoppingNotice)
{
    const std::string pid = mainPid();
    ASSERT_EQ(in("systemd-analyze log-level debug").status, 0);
    const Ran stopped = in("systemctl stop plexor");
    in("systemd-analyze log-level info");
    ASSERT_EQ(stopped.status, 0) << stopped.out;
    EXPECT_EQ(sMachine->property("plexor", "ActiveState"), "inactive");
    EXPECT_EQ(sMachine->property("plexor", "Result"), "success");
    EXPECT_EQ(sMachine->property("plexor", "ExecMainStatus"), "0");
    EXPECT_TRUE(noticed(pid, "STOPPING=1")) << journal("plexor", 200);
    EXPECT_NE(journal("plexor", 60).find("Stop: main thread ended"), std::string::npos) << journal("plexor", 60);
}
