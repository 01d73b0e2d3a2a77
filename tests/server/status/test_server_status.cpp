// The real plexor program publishes its counters and its status tables:
// reader programs, processes of their own, read them while clients connect,
// log in and out and the call-control stand-in comes and goes; a normal stop
// and a crash are told apart.

#include "tests/server/ServerProcessFixture.h"


#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

#include "AlarmInterface/AlarmCatalogs.h"
#include "VTXDCAccess/StatusFiles.h"
#include "serviceability/pi/piwriter/PlexorCounters.h"
#include "platform/Installation.h"
#include "support/link/LinkTestPeer.h"

using namespace servertest;
using qbetest::get32;

namespace {

constexpr unsigned kServerNode = 2;
constexpr uint32_t kPduClose = 9, kPduCloseResponse = 10;
constexpr int kFrameMs = 30000;

// A reader program's report; empty when it did not end with status 0, so
// that no wait on its values passes on a reader that failed.
std::string run(const std::string& root, const std::string& program, const std::string& args)
{
    const std::string command = "PLEXOR_ROOT='" + root + "' " + plexor::test::buildDir() + "/tools/" + program + " " + args;
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return "";
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
}

// Counter values of class 1 instance 0 of the server's own category
// ("Plexor"; its metrics category is another) by counter index
// ("c<index>"), from the reader program's report; the open's result under "open". A value the
// reader failed to read is there without a value; a report without its
// closing "end" line gives nothing, so a missing key never reads as 0.
std::map<std::string, std::optional<long>> counters(const std::string& report)
{
    std::map<std::string, std::optional<long>> out;
    bool ended = false;
    bool own = true;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "category") {
            std::string name;
            words >> name;
            own = name == "Plexor";
        } else if (kind == "end") {
            ended = true;
        } else if (!own) {
            continue;
        } else if (kind == "class") {
            std::string e, open, result, state, st;
            words >> e >> open >> result >> state >> st;
            out["open"] = std::stol(result);
            out["state"] = std::stol(st);
        } else if (kind == "instance") {
            std::string index, name;
            words >> index >> name;
            out["instance " + index + " " + name] = 1;
        } else if (kind == "value") {
            std::string instance, counter, value;
            words >> instance >> counter >> value;
            if (instance != "0") continue;
            out["c" + counter] = value == "failed" ? std::nullopt : std::optional<long>(std::stol(value));
        }
    }
    return ended ? out : std::map<std::string, std::optional<long>>();
}

std::string joined(const std::vector<std::string>& names)
{
    std::string all;
    for (const std::string& n : names) all += n + "\n";
    return all;
}

class ServerStatus : public DemoLogin {
protected:
    void SetUp() override
    {
        DemoLogin::SetUp();
        mPassword = preparedPassword();
        ASSERT_FALSE(mPassword.empty()) << output();
        {
            plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
            ASSERT_TRUE(installCertificates(mRoot));
            // As the set-up installs them (PostgreSQL roots skip plexor-initdb).
            ASSERT_TRUE(installAlarmCatalogs());
            ASSERT_TRUE(installCounterCatalogs());
            mProtocol = platform::getProductVersion();
        }
        mHost = hostAddress();
        mCtiPort = freePort();
        mDvnPort = freePort();
        ASSERT_TRUE(change(nodeSettings(kServerNode, mCtiPort, mDvnPort)));
        ASSERT_NO_FATAL_FAILURE(listenOnFreePorts());
    }
    void TearDown() override
    {
        stopServer();
        mSim.stop();
        DemoLogin::TearDown();
    }
    std::map<std::string, std::optional<long>> read() { return counters(run(mRoot, "plexor-pireader", "")); }
    std::string providers() { return run(mRoot, "plexor-vtxreader", "provider"); }
    template <class F>
    bool until(F f)
    {
        return eventually(f, 60000, std::chrono::milliseconds(50));
    }
    void startStandIn()
    {
        std::vector<std::string> args = simNodeArguments(kServerNode, mHost, mDvnPort, mCtiPort, mProtocol);
        args.insert(args.end(), {"--time-scale", "0.05"});
        ASSERT_TRUE(mSim.start(mRoot, args));
    }
    std::optional<std::string> login(qbetest::QbeTestClient& client, const std::string& password, uint32_t id)
    {
        OpenForm open{u"ctiapp", encryptedForClient(mRoot, password), "", kVersion};
        if (!client.send(qbetest::frame(kPduInit, kVersion, qbetest::fixedPart(36, id)))) return std::nullopt;
        if (!frameOf(client, kPduInitResponse)) return std::nullopt;
        if (!client.send(providerOpen(id + 1, open))) return std::nullopt;
        return frameOf(client, kPduOpenOutcome);
    }

    std::string mPassword, mProtocol, mHost;
    unsigned mCtiPort = 0, mDvnPort = 0;
    linktest::SimChild mSim;
};

}  // namespace

TEST_P(ServerStatus, CountersFollowClientsAndTheCallControlLink)
{
    start();
    ASSERT_TRUE(until([&] {
        auto c = read();
        return c["c4"] == 0x100000 && c.count("instance 0 Plexor");
    })) << run(mRoot, "plexor-pireader", "") << output();
    auto c = read();
    EXPECT_EQ(c["open"], 0);
    EXPECT_EQ(c["c2"], 0);
    EXPECT_EQ(c["c3"], 0);
    startStandIn();
    EXPECT_TRUE(until([&] { return read()["c3"] == 1; })) << run(mRoot, "plexor-pireader", "");
    {
        qbetest::QbeTestClient first, second;
        ASSERT_TRUE(connectWhenListening(first, mTcpPort)) << serverSaid();
        EXPECT_TRUE(until([&] { return read()["c2"] == 1; }));
        ASSERT_TRUE(connectWhenListening(second, mTcpPort)) << serverSaid();
        EXPECT_TRUE(until([&] { return read()["c2"] == 2; }));
    }
    EXPECT_TRUE(until([&] { return read()["c2"] == 0; }));
    mSim.stop();
    EXPECT_TRUE(until([&] { return read()["c3"] == 0; })) << run(mRoot, "plexor-pireader", "");
    // A normal stop is not a crash.
    stopServer();
    c = read();
    EXPECT_EQ(c["open"], 0);
    EXPECT_EQ(c["state"], 3);  // the writer ended normally
}

// A stop by SIGTERM removes the status table and its lock; the counters'
// regions and their lock files stay by design (two of each), marked as
// ended normally, so that their readers tell a clean stop from a crash. A
// killed server's status still reads as crashed.
TEST_P(ServerStatus, ASigtermStopLeavesOnlyTheCountersRegionsAndLocksAndAKillLeavesACrash)
{
    start();
    int32_t startTime = 0, stateId = 0;
    const auto up = [&] {
        plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
        return mmfControl::PlexorisUp(startTime, stateId);
    };
    ASSERT_TRUE(until(up)) << output();
    ASSERT_TRUE(until([&] { return read()["c4"] == 0x100000; })) << output();
    qbetest::QbeTestClient client;
    ASSERT_TRUE(connectWhenListening(client, mTcpPort)) << serverSaid();
    ASSERT_FALSE(sharedObjects().empty());
    stopServer();
    EXPECT_FALSE(up());
    // Only the counters' regions and their locks stay; the status table and
    // its lock are gone.
    std::vector<std::string> stayed = sharedObjects();
    const auto ends = [](const std::string& n, const std::string& tail) {
        return n.size() >= tail.size() && n.compare(n.size() - tail.size(), tail.size(), tail) == 0;
    };
    const auto counters = std::count_if(stayed.begin(), stayed.end(), [&](const std::string& n) {
        return n.find("Category_") != std::string::npos && ends(n, "_MDB");
    });
    const auto locks = std::count_if(stayed.begin(), stayed.end(), [&](const std::string& n) {
        return n.find("Category_") != std::string::npos && ends(n, "_Mutex");
    });
    EXPECT_GE(counters, 1) << joined(stayed);
    EXPECT_GE(locks, 1) << joined(stayed);
    stayed.erase(std::remove_if(stayed.begin(), stayed.end(),
                                [](const std::string& n) { return n.find("Category_") != std::string::npos; }),
                 stayed.end());
    EXPECT_EQ(joined(stayed), "");
    auto c = read();
    EXPECT_EQ(c["open"], 0);

    ASSERT_NO_FATAL_FAILURE(listenOnFreePorts());
    start();
    ASSERT_TRUE(until(up)) << output();
    // Killed only once its counters are made, so that they can read as crashed.
    ASSERT_TRUE(until([&] { return read()["c4"] == 0x100000; })) << output();
    ::kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
    mPid = -1;
    EXPECT_FALSE(up());
    const std::vector<std::string> left = sharedObjects();
    const auto named = [&](const std::string& part) {
        return std::any_of(left.begin(), left.end(), [&](const std::string& n) { return n.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(named("DVN_PlexorstatusFile")) << joined(left);
    EXPECT_TRUE(named("DVN_PlexorstatusLock")) << joined(left);
    EXPECT_EQ(read()["open"], -5000);
}

TEST_P(ServerStatus, AKilledServerReadsAsCrashedAndARestartAsANewWriter)
{
    start();
    ASSERT_TRUE(until([&] { return read()["c4"] == 0x100000; })) << output();
    ::kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
    mPid = -1;
    EXPECT_EQ(read()["open"], -5000);
    start();
    EXPECT_TRUE(until([&] {
        auto c = read();
        return c["open"] == 0 && c.count("instance 0 Plexor") && c["c4"] == 0x100000;
    })) << run(mRoot, "plexor-pireader", "");
    // Stopped once it serves (not in the middle of its start).
    qbetest::QbeTestClient client;
    EXPECT_TRUE(connectWhenListening(client, mTcpPort)) << serverSaid();
}

TEST_P(ServerStatus, WithoutTheIndexFileTheServerStillServesALogin)
{
    fs::remove(underRoot("/usr/local/zq/conf/PIStore.xml"));
    start();
    qbetest::QbeTestClient client;
    ASSERT_TRUE(connectWhenListening(client, mTcpPort)) << serverSaid();
    const auto outcome = login(client, mPassword, 100);
    ASSERT_TRUE(outcome.has_value()) << output();
    EXPECT_EQ(get32(*outcome, 32), 0u);
}

TEST_P(ServerStatus, ALoginAndItsCloseTurnOneProviderRow)
{
    start();
    int32_t startTime = 0, stateBefore = 0;
    {
        plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
        ASSERT_TRUE(until([&] { return mmfControl::PlexorisUp(startTime, stateBefore); })) << output();
    }
    qbetest::QbeTestClient client;
    ASSERT_TRUE(connectWhenListening(client, mTcpPort)) << serverSaid();
    const auto outcome = login(client, mPassword, 200);
    ASSERT_TRUE(outcome.has_value()) << output();
    ASSERT_EQ(get32(*outcome, 32), 0u);
    ASSERT_TRUE(until([&] { return providers().find("status 1") != std::string::npos; })) << providers();
    const std::string open = providers();
    EXPECT_NE(open.find("registered 1 unregistered 0"), std::string::npos) << open;
    EXPECT_NE(open.find("row 1 seq 1"), std::string::npos) << open;
    EXPECT_NE(open.find("ip '127.0.0.1'"), std::string::npos) << open;
    EXPECT_NE(open.find("ipaddr 127.0.0.1"), std::string::npos) << open;
    EXPECT_NE(open.find("user 'ctiapp'"), std::string::npos) << open;
    EXPECT_NE(open.find("reason 0"), std::string::npos) << open;
    int32_t stateOpen = 0;
    {
        plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
        ASSERT_TRUE(mmfControl::PlexorisUp(startTime, stateOpen));
    }
    EXPECT_GT(stateOpen, 0);
    ASSERT_TRUE(client.send(qbetest::frame(kPduClose, kVersion, qbetest::fixedPart(4, 300))));
    ASSERT_TRUE(frameOf(client, kPduCloseResponse, kFrameMs).has_value());
    ASSERT_TRUE(until([&] { return providers().find("status 2") != std::string::npos; })) << providers();
    const std::string closed = providers();
    EXPECT_NE(closed.find("registered 0 unregistered 1"), std::string::npos) << closed;
    EXPECT_NE(closed.find("row 1 seq 1"), std::string::npos) << closed;
    EXPECT_NE(closed.find("reason 3"), std::string::npos) << closed;
    int32_t stateClosed = 0;
    {
        plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
        ASSERT_TRUE(mmfControl::PlexorisUp(startTime, stateClosed));
    }
    EXPECT_GT(stateClosed, stateOpen);
}

TEST_P(ServerStatus, ARefusedLoginLeavesAFailedRowThatItsShutdownCloses)
{
    start();
    qbetest::QbeTestClient client;
    ASSERT_TRUE(connectWhenListening(client, mTcpPort)) << serverSaid();
    const auto outcome = login(client, mPassword + "x", 400);
    ASSERT_TRUE(outcome.has_value()) << output();
    ASSERT_EQ(get32(*outcome, 32), 0x8CCC0060u);
    EXPECT_TRUE(client.closedByServer(kFrameMs));
    // The failed row, then the same row closed by the session's shutdown.
    ASSERT_TRUE(until([&] { return providers().find("status 2") != std::string::npos; })) << providers();
    const std::string rows = providers();
    EXPECT_NE(rows.find("row 1 seq 1"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("row 2 "), std::string::npos) << rows;
    EXPECT_NE(rows.find("rejected 0"), std::string::npos) << rows;
    EXPECT_NE(rows.find("ip '127.0.0.1'"), std::string::npos) << rows;
}

PLEXOR_INSTANTIATE_BACKENDS(ServerStatus);
