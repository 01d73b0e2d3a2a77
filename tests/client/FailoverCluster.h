#pragma once
// A stand-in cluster for the failover tests: the primary server, killed or
// stopped by the test, and a backup, a second server process on the same
// root and node with a port of its own, started once the primary is gone.
// The backup's port answers through a forwarder the test opens once that
// server has its phones, so the library's tries before it are refused as a
// server that is down.
#include "client/ClientObjects.h"
#include "support/net/LoopbackRelay.h"
#include "tests/client/HeardEvents.h"
#include "tests/client/ModelCluster.h"

namespace clienttest {

using plexorclient::Failure;
using plexorclient::ModelEvent;

// The backup's port in front of its server (see support/net/LoopbackRelay.h).
using Forwarder = plexor::test::LoopbackRelay;

class FailoverTest : public ModelCluster {
protected:
    void SetUp() override
    {
        mBackupPort = servertest::freePort();
        mBackupServerPort = servertest::freePort();
        ModelCluster::SetUp();
    }
    plexorclient::Options failoverOptions() const
    {
        plexorclient::Options o = options();
        o.servers = {{"127.0.0.1", mTcpPort, false, {}}, {"127.0.0.1", mBackupPort, false, {}}};
        o.failover = true;
        o.failoverBackoff = 400ms;
        return o;
    }
    // Logged in with failover on, to the first server of the list that
    // answers (the primary).
    bool openFailover(plexorclient::Provider& p, const plexorclient::Options& o)
    {
        const bool opened = eventually([&] {
            if (p.open(o, {"ctiapp", mPassword})) return true;
            return p.failure().kind != Failure::Kind::Connect;
        }, servertest::kListeningMs, 200ms);
        EXPECT_TRUE(opened && p.isOpen()) << p.failure().text << output();
        EXPECT_EQ(p.session().server(), 0u);
        return p.isOpen();
    }
    // The primary killed, and the backup started on its own port on the
    // same root: reachable once it has its phones.
    void killPrimary()
    {
        ASSERT_GT(mPid, 0);
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
    }
    // What another application does on the backup before the library
    // reaches it.
    using Meanwhile = std::function<void(plexorclient::Provider&)>;
    void startBackup(std::unique_ptr<Forwarder>& forwarder, const Meanwhile& meanwhile = {},
                     std::vector<std::pair<const char*, const char*>> probed = {{e2e::kPhoneA, e2e::kLineA},
                                                                                {e2e::kPhoneB, e2e::kLineB},
                                                                                {e2e::kPhoneC, e2e::kLineC}},
                     int cutAfterLineOpens = 0)
    {
        for (auto& [name, value] : mEnv)
            if (name == "PLEXOR_QBE_TCP_PORT") value = std::to_string(mBackupServerPort);
        const unsigned primary = mTcpPort;
        start();
        mTcpPort = mBackupServerPort;
        {
            plexorclient::Provider probe;
            ASSERT_TRUE(openProvider(probe));
            for (const auto& [phone, line] : probed) ASSERT_TRUE(open(probe, phone, line)) << line;
            if (meanwhile) meanwhile(probe);
            probe.close();
        }
        mTcpPort = primary;
        forwarder = std::make_unique<Forwarder>(mBackupPort, mBackupServerPort, cutAfterLineOpens);
        ASSERT_TRUE(forwarder->start());
    }
    // A call left ringing rings for the node's full three minutes, not the
    // cluster's scaled time: the backup may be slow to be reached.
    std::vector<std::string> simArguments() override { return {"--alerting", "180"}; }
    unsigned mBackupPort = 0;
    unsigned mBackupServerPort = 0;
};

inline int count(const std::vector<ModelEvent>& events, ModelEvent::Kind kind)
{
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const ModelEvent& e) { return e.kind == kind; }));
}

// Heartbeats each second, so that a stopped server is found silent soon.
class SilentFailoverTest : public FailoverTest {
protected:
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out = FailoverTest::extraStatements();
        for (const char* table : {"ProcessConfig", "ProcessConfigDefaults"})
            for (const char* bound : {"ApplicationHeartbeatMinInterval", "ApplicationHeartbeatMaxInterval"})
                out.push_back(std::string("UPDATE ") + table + " SET ParamValue = '1' WHERE ParamName = '" + bound +
                              "' AND tkService = 4");
        return out;
    }
};

}  // namespace clienttest
