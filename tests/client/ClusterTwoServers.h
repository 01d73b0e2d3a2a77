#pragma once
// A cluster of two hosts, each a network namespace of its own: on host 1
// server 1 beside stand-in node 2, on host 2 server 2 beside stand-in node
// 3. Both servers read one PostgreSQL configuration database, each found by
// its host's name (its address) in a ProcessNode row of its own, each with
// an installation root of its own; both link to both nodes, so either can
// open every line. Phone 1001 (and its second appearance) registers at
// node 2, 1002 and 1003 at node 3. The client port is the same on both
// hosts, as a cluster has it; the application, in this program's
// namespace, reaches each host at its address.

#include <signal.h>
#include <sys/wait.h>

#include "client/ClientObjects.h"
#include "platform/IpPrefsService.h"
#include "support/server/RootSharedMemory.h"
#include "tests/client/HeardEvents.h"
#include "tests/client/ModelCluster.h"
#include "support/net/NetNamespaces.h"

namespace clienttest {

inline constexpr unsigned kClientPort = 2748, kClientTlsPort = 2749;

class TwoServerCluster : public ModelCluster {
public:
    static constexpr unsigned kHosts = 2;
    using ClientCluster::options;
    using ModelCluster::connect;
    using ModelCluster::open;

    plexor::test::Backend backend() const override { return plexor::test::Backend::PostgreSQL; }
    // Heartbeats as often as a server allows at the lowest, so that a
    // stopped server is found silent soon.
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out = ModelCluster::extraStatements();
        for (const char* table : {"ProcessConfig", "ProcessConfigDefaults"})
            out.push_back(std::string("UPDATE ") + table +
                          " SET ParamValue = '1' WHERE ParamName = 'ApplicationHeartbeatMinInterval' AND tkService = 4");
        return out;
    }

    void SetUp() override
    {
        servertest::DemoLogin::SetUp();
        if (HasFatalFailure()) return;
        if (!mNet.make(kHosts, mRoot)) {
            skipped = "network namespaces are refused here: " + mNet.why();
            return;
        }
        mPassword = preparedPassword();
        ASSERT_FALSE(mPassword.empty()) << output();
        mCtiPort = servertest::freePort();
        mDvnPort = servertest::freePort();
        ASSERT_TRUE(change(nodeSettings()));
        ASSERT_TRUE(change(extraStatements()));
        ASSERT_TRUE(change(hostStatements()));
        ASSERT_TRUE(servertest::installCertificates(mRoot));
        {
            plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
            mProtocol = platform::getProductVersion();
            ASSERT_TRUE(installAlarmCatalogs());
        }
        fs::create_directories(underRoot("/tmp"));
        writeFile("/demo-password", mPassword + "\n", 0600);
        mPasswordFile = underRoot("/demo-password");
        for (auto& [name, value] : mEnv)
            if (name == "PLEXOR_DB") mDatabase = value;
        ASSERT_FALSE(mDatabase.empty());
        // Host 2's root: the same installation (keys, certificates,
        // catalogs), before any program has run on either.
        char folder[] = "/tmp/plexor-server-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        hosts[0].root = mRoot;
        hosts[1].root = folder;
        fs::copy(mRoot, hosts[1].root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (unsigned k = 1; k <= kHosts; ++k) {
            Host& h = host(k);
            h.node = e2e::kNode + k - 1;
            h.firewall = std::make_unique<IpPrefsService>(h.root + "/tmp/ipprefs.socket");
            ASSERT_TRUE(h.firewall->listening());
        }
        for (unsigned k = 1; k <= kHosts; ++k) ASSERT_TRUE(startSim(k));
        for (unsigned k = 1; k <= kHosts; ++k)
            ASSERT_TRUE(linktest::SimChild::versionInstalled(host(k).root, servertest::kListeningMs))
                << "stand-in node " << host(k).node << " wrote no call-control version";
        for (unsigned k = 1; k <= kHosts; ++k) ASSERT_NO_FATAL_FAILURE(startServer(k));
    }
    void TearDown() override
    {
        for (unsigned k = 1; k <= kHosts; ++k) {
            Host& h = host(k);
            stopServer(k);
            end(h.sim, SIGTERM);
            h.firewall.reset();
        }
        mNet.remove();
        if (!hosts[1].root.empty()) {
            plexor::test::removeSharedMemoryOf(hosts[1].root);
            std::error_code ignored;
            if (!std::getenv("PLEXOR_TEST_KEEP_ROOT")) fs::remove_all(hosts[1].root, ignored);
        }
        servertest::DemoLogin::TearDown();
    }

    struct Host {
        unsigned node = 0;
        std::string root;
        pid_t server = -1, sim = -1;
        std::unique_ptr<IpPrefsService> firewall;
    };
    Host& host(unsigned k) { return hosts[k - 1]; }
    std::string address(unsigned k) const { return mNet.address(k); }

    // Server k started on its host; it listens once its start-up is done.
    void startServer(unsigned k)
    {
        Host& h = host(k);
        plexor::test::SpawnSpec spec;
        spec.program = mProgram;
        spec.setEnv = {{"PLEXOR_ROOT", h.root}, {"PLEXOR_DB", mDatabase},
                       {"PLEXOR_QBE_TCP_PORT", std::to_string(kClientPort)},
                       {"PLEXOR_QBE_TLS_PORT", std::to_string(kClientTlsPort)}, servertest::shortLinkReconnect()};
        spec.unsetEnv = {"PLEXOR_DB_PUBLISHER"};
        spec.output = h.root + "/server-output.txt";
        spec.outputStderr = true;
        // Stopped by a test: not hung up with this program's group.
        spec.ownGroup = true;
        h.server = plexor::test::spawnProcess(mNet.inside(k, spec));
        ASSERT_GT(h.server, 0);
    }
    // Killed (SIGKILL) and reaped.
    void killServer(unsigned k) { end(host(k).server, SIGKILL); }
    // Stopped as the service manager stops it: it ends with 0.
    void stopServer(unsigned k)
    {
        Host& h = host(k);
        if (h.server <= 0) return;
        kill(h.server, SIGCONT);
        kill(h.server, SIGTERM);
        int status = 0;
        if (eventually([&] { return waitpid(h.server, &status, WNOHANG) == h.server; }, servertest::kListeningMs,
                       10ms)) {
            h.server = -1;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "server " << k << ": " << status
                                                                       << serverOutput(k);
            return;
        }
        ADD_FAILURE() << "server " << k << " did not end" << serverOutput(k);
        end(h.server, SIGKILL);
    }
    std::string serverOutput(unsigned k) { return "\nserver " + std::to_string(k) + ":\n" + readAll(host(k).root + "/server-output.txt"); }

    // The servers, host 1's first unless `first` names another.
    plexorclient::Options clusterOptions(unsigned first = 1) const
    {
        plexorclient::Options o = options();
        for (unsigned i = 0; i < kHosts; ++i)
            o.servers.push_back({address((first - 1 + i) % kHosts + 1), kClientPort, false, {}});
        o.failover = true;
        o.failoverBackoff = 400ms;
        return o;
    }
    // Logged in to the first server of the options that answers, once one does.
    bool login(plexorclient::Provider& p, const plexorclient::Options& o)
    {
        const bool opened = eventually([&] {
            if (p.open(o, {"ctiapp", mPassword})) return true;
            return p.failure().kind != plexorclient::Failure::Kind::Connect;
        }, servertest::kListeningMs, 200ms);
        EXPECT_TRUE(opened && p.isOpen()) << p.failure().text << serverOutput(1) << serverOutput(2);
        return p.isOpen();
    }

    std::string skipped;   // why the cluster could not be made here
    Host hosts[kHosts];
    nettest::NetNamespaces mNet;

private:
    // Host k's stand-in node: its server and the other host's as CTI
    // peers, the other node as its peer node.
    bool startSim(unsigned k)
    {
        Host& h = host(k);
        const unsigned other = k % kHosts + 1;
        std::vector<std::string> args =
            servertest::simNodeArguments(h.node, address(k), mDvnPort, mCtiPort, mProtocol, mDatabase);
        const unsigned otherNode = e2e::kNode + other - 1;
        args.insert(args.end(),
                    {"--cti", std::to_string(otherNode) + "," + address(other) + "," + std::to_string(mCtiPort),
                     "--sim-peer", std::to_string(otherNode) + "," + address(other) + "," + std::to_string(mDvnPort),
                     "--time-scale", "0.05", "--register",
                     k == 1 ? std::string(e2e::kPhoneA) + "," + kPhoneD
                            : std::string(e2e::kPhoneB) + "," + e2e::kPhoneC});
        plexor::test::SpawnSpec spec;
        spec.program = linktest::SimChild::binary();
        spec.args = args;
        spec.setEnv = {{"PLEXOR_ROOT", h.root}};
        spec.output = h.root + "/sim-output.txt";
        spec.outputStderr = true;
        h.sim = plexor::test::spawnProcess(mNet.inside(k, spec));
        return h.sim > 0;
    }
    // The seeded node row named by host 1's address; node 3's by host 2's,
    // with the seeded node's services, settings and alarm monitors, its
    // call-control server in the seeded pool's group.
    std::vector<std::string> hostStatements() const
    {
        const std::string seeded = "(SELECT fkProcessNode FROM Dorvane WHERE CtiID = " + std::to_string(e2e::kNode) + ")";
        const std::string node3 = "'5a1b6f00-0001-4000-8000-0000000c1503'";
        const std::string copied = "'c' || SUBSTR(pkid, 2)";
        return {
            "UPDATE ProcessNode SET Name = '" + address(1) + "' WHERE pkid = " + seeded,
            "INSERT INTO ProcessNode (pkid, Name, Description) VALUES (" + node3 + ", '" + address(2) + "', 'Host 2')",
            "INSERT INTO ProcessNodeService (pkid, fkProcessNode, tkService, ServiceName, Enable, TraceLevel, "
            "UserCategories, NumFiles, NumLines, NumMinutes, MaxFileSize, FileTraceFlag, IncludeNonDeviceTraces, "
            "DeviceTypeMonitorFlag, DeviceNameMonitorFlag) SELECT " + copied + ", " + node3 + ", tkService, "
            "ServiceName, Enable, TraceLevel, UserCategories, NumFiles, NumLines, NumMinutes, MaxFileSize, "
            "FileTraceFlag, IncludeNonDeviceTraces, DeviceTypeMonitorFlag, DeviceNameMonitorFlag FROM "
            "ProcessNodeService WHERE fkProcessNode = " + seeded,
            "INSERT INTO AlarmConfig (pkid, fkProcessNodeService, tkMonitor, tkAlarmSeverity, MonitorStatus, Server, "
            "enableAlternativeLog) SELECT " + copied + ", 'c' || SUBSTR(fkProcessNodeService, 2), tkMonitor, "
            "tkAlarmSeverity, MonitorStatus, Server, enableAlternativeLog FROM AlarmConfig WHERE "
            "fkProcessNodeService IN (SELECT pkid FROM ProcessNodeService WHERE fkProcessNode = " + seeded + ")",
            "INSERT INTO ProcessConfig (pkid, fkProcessNode, tkService, ParamName, ParamValue, tkParam) SELECT " +
                copied + ", " + node3 + ", tkService, ParamName, ParamValue, tkParam FROM ProcessConfig WHERE "
                "fkProcessNode = " + seeded,
            "INSERT INTO Dorvane (pkid, Name, Description, fkProcessNode, CtiID, EthernetPhonePort) VALUES "
            "('5a1b6f00-0002-4000-8000-0000000c1503', 'Dorvane_" + std::to_string(e2e::kSecondNode) +
                "', 'Host 2 call control', " + node3 + ", " + std::to_string(e2e::kSecondNode) + ", 2000)",
            "INSERT INTO DorvaneGroupMember (pkid, fkDorvaneGroup, fkDorvane, Priority) SELECT "
            "'5a1b6f22-0012-4000-8000-0000000c1503', fkDorvaneGroup, '5a1b6f00-0002-4000-8000-0000000c1503', 2 "
            "FROM DevicePool WHERE pkid = '" + std::string(e2e::kSeededPool) + "'",
        };
    }
    static void end(pid_t& pid, int sig)
    {
        if (pid <= 0) return;
        // A stopped process ends at SIGKILL as it is; continued first, it
        // would run for a moment (and read what waits for it).
        if (sig != SIGKILL) kill(pid, SIGCONT);
        kill(pid, sig);
        if (!eventually([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 10000, 10ms)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }

    std::string mDatabase;
};

}  // namespace clienttest

namespace clienttest {

// The registrations one device of the provider was told of, in order.
inline std::string deviceTold(const std::vector<plexorclient::ModelEvent>& events, const std::string& device)
{
    std::string said;
    for (const auto& e : events)
        if (e.kind == plexorclient::ModelEvent::Kind::DeviceService && e.device == device)
            said += e.inService ? "in; " : "out; ";
    return said;
}

// The cluster started once for a suite's tests; each test finds both
// servers up (a server an earlier test killed is started again) and logs
// in afresh.
class ClusterSuite : public testing::Test {
protected:
    struct Made final : TwoServerCluster {
        void TestBody() override {}
        void up()
        {
            SetUp();
            ready = !testing::Test::HasFatalFailure();
        }
        void down() { TearDown(); }
        bool ready = false;
    };
    static void SetUpTestSuite()
    {
        sMade = new Made();
        sMade->up();
    }
    static void TearDownTestSuite()
    {
        if (!sMade) return;
        sMade->down();
        delete sMade;
        sMade = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(sMade);
        if (!sMade->skipped.empty()) GTEST_SKIP() << sMade->skipped;
        ASSERT_TRUE(sMade->ready) << "the cluster did not start";
        for (unsigned k = 1; k <= TwoServerCluster::kHosts; ++k) ASSERT_NO_FATAL_FAILURE(bringUp(k));
    }

    // Server k running, answering logins and with its lines' phones.
    void bringUp(unsigned host)
    {
        if (k().host(host).server <= 0) {
            ASSERT_NO_FATAL_FAILURE(k().startServer(host));
        }
        ASSERT_NO_FATAL_FAILURE(probe(k().address(host)));
    }
    // Another application logs in to the server at the address and opens
    // every line there, once it can.
    void probe(const std::string& address)
    {
        plexorclient::Provider p;
        ASSERT_TRUE(k().login(p, only(address)));
        for (const auto& [phone, line] : kPhones) ASSERT_TRUE(k().open(p, phone, line)) << line;
        p.close();
    }
    // The server at the address alone, without failover.
    plexorclient::Options only(const std::string& address)
    {
        plexorclient::Options o = k().options();
        o.host = address;
        o.port = kClientPort;
        return o;
    }
    // Logged in with failover, host 1's server first, and the lines of the
    // phones open; empty when not.
    std::vector<std::shared_ptr<plexorclient::Line>> openLines(plexorclient::Provider& p,
                                                               const std::vector<const char*>& phones,
                                                               plexorclient::Options o = {})
    {
        if (o.servers.empty()) o = k().clusterOptions(1);
        std::vector<std::shared_ptr<plexorclient::Line>> lines;
        if (!k().login(p, o)) return {};
        for (const char* phone : phones)
            for (const auto& [known, line] : kPhones)
                if (std::string(known) == phone) lines.push_back(k().open(p, phone, line));
        const bool all = lines.size() == phones.size() && std::all_of(lines.begin(), lines.end(), [](const auto& l) {
            return l != nullptr;
        });
        EXPECT_TRUE(all);
        return all ? lines : std::vector<std::shared_ptr<plexorclient::Line>>{};
    }
    // The sockets of this program's sessions at host k's client port.
    std::string fromApplication() const
    {
        return "dst " + k().address(0) + " sport = :" + std::to_string(kClientPort);
    }
    Made& k() const { return *sMade; }
    static constexpr std::pair<const char*, const char*> kPhones[] = {
        {e2e::kPhoneA, e2e::kLineA}, {e2e::kPhoneB, e2e::kLineB}, {e2e::kPhoneC, e2e::kLineC}};

    static inline Made* sMade = nullptr;
};

}  // namespace clienttest
