// The client ports of the real plexor program at their limits: a server out
// of descriptors keeps its port, closes what comes and serves a login once
// descriptors are free; connections that never open a provider do not lock
// real logins out; the ports listen on IPv6 and IPv4 when IPv6 is enabled;
// and a server with more than 1,100 descriptors still logs in a directory
// user and reaches its database, with no select() past descriptor 1,023.

#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AlarmInterface/AlarmCatalogs.h"
#include "server/DescriptorLimit.h"
#include "tests/server/ServerProcessFixture.h"
#include "support/certs/TestCerts.h"
#include "support/server/ServerInstallation.h"
#include "support/ldap/SlapdServer.h"

using namespace servertest;
using qbetest::get32;

namespace {

constexpr int kFrameMs = 30000;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kPlainListenerOnly = {
    "UPDATE ProcessConfig SET ParamValue = '0' WHERE ParamName = 'ClusterSecurityMode' AND tkService = 4",
    "UPDATE ProcessConfigDefaults SET ParamValue = '0' WHERE ParamName = 'ClusterSecurityMode' AND tkService = 4"};

// The n-th loopback address of a block (127.block.x.y), each a peer of its
// own for the listener's per-address rate guard.
std::string peerAddress(unsigned block, unsigned n)
{
    return "127." + std::to_string(block) + "." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
}

size_t descriptorsOf(pid_t pid)
{
    std::error_code ec;
    size_t n = 0;
    for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

// Whether a socket listens on the port, as ss -ltn lists it.
bool listensOn(unsigned port)
{
    char hexPort[8];
    std::snprintf(hexPort, sizeof hexPort, ":%04X", port);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (state == "0A" && local.size() > 5 && local.compare(local.size() - 5, 5, hexPort) == 0) return true;
        }
    }
    return false;
}

class ClientPortLimits : public DemoLogin {
protected:
    plexor::test::Backend backend() const override { return plexor::test::Backend::SQLite; }

    // Init and open on a connected client; the open's outcome code, or none.
    std::optional<uint32_t> logIn(qbetest::QbeTestClient& client, const std::string& open, uint32_t requestId)
    {
        // A step that ends without its answer says whether the server
        // closed the connection or stayed silent.
        auto stopped = [&] {
            mLoginStep += client.closedByServer(0) ? " (closed by the server)" : " (no answer)";
            return std::nullopt;
        };
        mLoginStep = "init sent";
        if (!client.send(qbetest::frame(kPduInit, kVersion, qbetest::fixedPart(36, requestId)))) return stopped();
        mLoginStep = "init answered";
        if (!frameOf(client, kPduInitResponse, kFrameMs)) return stopped();
        mLoginStep = "open sent";
        if (!client.send(open)) return stopped();
        mLoginStep = "open answered";
        const auto outcome = frameOf(client, kPduOpenOutcome, kFrameMs);
        if (!outcome) return stopped();
        mLoginStep = "done";
        return get32(*outcome, 32);
    }
    std::optional<uint32_t> logInFrom(const std::string& source, const std::u16string& user,
                                      const std::string& password, uint32_t requestId, const char* host = "127.0.0.1")
    {
        // Sealed before connecting, as a client has its open ready.
        const std::string open = providerOpen(requestId + 1, user, encryptedForClient(mRoot, password));
        qbetest::QbeTestClient client;
        const bool connected = source.empty() ? client.connect(host, mTcpPort, 5000)
                                              : client.connectFrom(source, host, mTcpPort, 5000);
        mLoginStep = "connected";
        if (!connected) return std::nullopt;
        return logIn(client, open, requestId);
    }
    // How far the last login came, for a failure's message.
    std::string mLoginStep;
    // The select guard preloaded into the server.
    void preloadGuard()
    {
        const std::string guard = plexor::test::buildDir() + "/support/selectguard/libplexor_select_guard.so";
        ASSERT_TRUE(fs::exists(guard)) << guard;
        const char* asan = std::getenv("ASAN_OPTIONS");
        mEnv.emplace_back("LD_PRELOAD", guard);
        mEnv.emplace_back("ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0");
        mEnv.emplace_back("PLEXOR_SELECT_GUARD_LOG", underRoot("/select-guard.log"));
    }
    void startListening()
    {
        writeFile(kCertificate, "certificate bytes");
        ASSERT_NO_FATAL_FAILURE(listenOnFreePorts());
        start();
        qbetest::QbeTestClient probe;
        ASSERT_TRUE(connectWhenListening(probe, mTcpPort)) << serverSaid();
    }
};

// Raw connections from addresses of their own, held open.
class HeldConnections {
public:
    ~HeldConnections() { closeAll(); }
    // False when the connection was refused (nothing listens).
    bool open(const std::string& source, unsigned port)
    {
        auto c = std::make_unique<qbetest::QbeTestClient>();
        if (!c->connectFrom(source, "127.0.0.1", port, 5000)) return false;
        mClients.push_back(std::move(c));
        return true;
    }
    qbetest::QbeTestClient& back() { return *mClients.back(); }
    // Connections the server has closed, looked at without waiting.
    size_t closedByServer()
    {
        size_t n = 0;
        for (auto& c : mClients) n += c->closedByServer(0);
        return n;
    }
    size_t size() const { return mClients.size(); }
    void closeAll() { mClients.clear(); }

private:
    std::vector<std::unique_ptr<qbetest::QbeTestClient>> mClients;
};

size_t countOf(const std::string& all, const std::string& what)
{
    size_t n = 0;
    for (size_t at = all.find(what); at != std::string::npos; at = all.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// Both descriptor limits at 128, so that raising the soft one to the hard
// one cannot hide it: the port keeps listening, closes each connection past
// the limit, raises its alarm once, and logs the demo user in once the
// connections are gone.
TEST_F(ClientPortLimits, OutOfDescriptorsThePortShedsConnectionsAndServesALoginOnceTheyAreFree)
{
    const std::string password = preparedPassword();
    ASSERT_FALSE(password.empty()) << output();
    ASSERT_TRUE(change(kPlainListenerOnly));
    {
        plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
        ASSERT_TRUE(installAlarmCatalogs());
    }
    LogSocket log(underRoot("/dev/log"));
    ASSERT_TRUE(log.ok());
    // Two descriptors held for the sanitizers' memory probe.
    ASSERT_NO_FATAL_FAILURE(preloadGuard());
    ASSERT_NO_FATAL_FAILURE(startListening());
    // A login first: the start-up has ended and the login's road is known.
    ASSERT_EQ(logInFrom(peerAddress(22, 1), u"ctiapp", password, 60), std::optional<uint32_t>(0)) << output();
    // And its end: the session's shutdown has run too before descriptors run
    // out (under the sanitizers, a type first checked then cannot be probed),
    // seen as the server's descriptors holding still.
    size_t settled = descriptorsOf(mPid);
    eventually([&] {
        const size_t now = descriptorsOf(mPid);
        const bool still = now == settled;
        settled = now;
        return still;
    }, 10000, std::chrono::milliseconds(1000));
    const size_t atStart = descriptorsOf(mPid);
    const rlimit low{128, 128};
    ASSERT_EQ(prlimit(mPid, RLIMIT_NOFILE, &low, nullptr), 0);

    HeldConnections held;
    constexpr unsigned kClients = 300;
    // While the listen queue is full of connections still to be shed, a
    // connect may time out; a port that is gone refuses every one of them.
    for (unsigned i = 0; i < kClients; ++i)
        ASSERT_TRUE(eventually([&] { return held.open(peerAddress(21, i), mTcpPort); }, 60000,
                               std::chrono::milliseconds(100)))
            << "connection " << i << " refused for a minute: the port is gone\n"
            << output();
    // Past the limit, connections are closed as they come.
    EXPECT_TRUE(eventually([&] { return held.closedByServer() > 0; }, 60000, std::chrono::milliseconds(50)))
        << output();
    std::string alarms;
    const std::string named = "CtiClientPortOutOfDescriptors";
    EXPECT_TRUE(eventually(
        [&] {
            for (const std::string& r : log.records()) alarms += r + "\n";
            return alarms.find(named) != std::string::npos;
        },
        30000, std::chrono::milliseconds(50)))
        << alarms;
    EXPECT_NE(alarms.find(std::to_string(mTcpPort)), std::string::npos) << alarms;
    EXPECT_TRUE(listensOn(mTcpPort));

    held.closeAll();
    ASSERT_TRUE(eventually([&] { return descriptorsOf(mPid) < atStart + 20; }, 60000, std::chrono::milliseconds(50)))
        << descriptorsOf(mPid) << " descriptors still open, " << atStart << " at the start\n"
        << output();
    // The closes may still be on their way through the server when the
    // count of its descriptors has fallen: a login is tried until one is
    // served, as a client would.
    unsigned attempt = 0;
    EXPECT_TRUE(eventually([&] { return logInFrom(peerAddress(22, attempt++ % 200), u"ctiapp", password, 20) ==
                                        std::optional<uint32_t>(0); },
                           90000, std::chrono::milliseconds(500)))
        << "stopped at " << mLoginStep << " after " << attempt << " tries\n"
        << output();
    EXPECT_TRUE(listensOn(mTcpPort));
    for (const std::string& r : log.records()) alarms += r + "\n";
    EXPECT_EQ(countOf(alarms, named), 1u) << "one alarm for one episode:\n" << alarms;
    stopServer();
}

// Connections that send a provider init and nothing more, from many
// addresses, again and again: each real login started meanwhile is
// answered, and promptly. PLEXOR_FLOOD_FULL=1 runs the full measure
// instead (2,000 connections every 2 s for 60 s against the seeded limit of
// 400, a login every second answered within 1 s) and prints its figures.
// PLEXOR_FLOOD_MIDBURST=1 starts each login while a burst is under way, a
// measure of how many logins a burst that passes the bound within their
// round trip closes; in the checked run a burst waits while a login is
// under way, as a host slowed past half a second would run them together.
TEST_F(ClientPortLimits, ConnectionsThatNeverOpenAProviderDoNotLockRealLoginsOut)
{
    const char* full = std::getenv("PLEXOR_FLOOD_FULL");
    const bool measure = full && std::string(full) == "1";
    const char* mid = std::getenv("PLEXOR_FLOOD_MIDBURST");
    const bool midBurst = mid && std::string(mid) == "1";
    const std::string password = preparedPassword();
    ASSERT_FALSE(password.empty()) << output();
    std::vector<std::string> statements = kPlainListenerOnly;
    // Room for 120, of which 90 for connections without an open.
    if (!measure) {
        statements.push_back("UPDATE ProcessConfigDefaults SET ParamValue = '120' WHERE ParamName = 'MaxCTIConnections'");
        statements.push_back("UPDATE ProcessConfig SET ParamValue = '120' WHERE ParamName = 'MaxCTIConnections'");
    }
    ASSERT_TRUE(change(statements));
    ASSERT_NO_FATAL_FAILURE(startListening());

    const unsigned kBursts = measure ? 30 : 5, kPerBurst = measure ? 2000 : 250, kLogins = measure ? 60 : 8;
    std::atomic<bool> flooding{true};
    std::atomic<unsigned> refused{0};
    // The flood's connections of the burst under way, none between bursts.
    std::atomic<unsigned> burstOpened{0};
    // A checked login under way: the burst waits for it, so that it meets
    // the connections held, not a race with 90 newcomers made during its
    // round trip, which a host slowed past half a second would otherwise
    // run (PLEXOR_FLOOD_MIDBURST measures that race).
    std::atomic<bool> loggingIn{false};
    const bool pauseForLogins = !measure && !midBurst;
    // The last two bursts held open by the flood.
    HeldConnections flood[2];
    std::thread flooder([&] {
        // Half a second behind the logins, so that they meet each burst at
        // another point of its course.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (unsigned b = 0; b < kBursts && flooding; ++b) {
            const Clock::time_point next = Clock::now() + std::chrono::seconds(2);
            HeldConnections& burst = flood[b % 2];
            burst.closeAll();
            for (unsigned i = 0; i < kPerBurst; ++i) {
                const Clock::time_point bound = Clock::now() + std::chrono::milliseconds(2 * kFrameMs);
                while (pauseForLogins && loggingIn && Clock::now() < bound)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                burstOpened = i + 1;
                if (!burst.open(peerAddress(100 + b, i), mTcpPort)) {
                    ++refused;
                    continue;
                }
                burst.back().send(qbetest::frame(kPduInit, kVersion, qbetest::fixedPart(36, 5000 + i)));
            }
            burstOpened = 0;
            while (flooding && Clock::now() < next) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    struct Login {
        std::optional<uint32_t> outcome;
        double seconds = 0;
        std::string step;
    };
    std::vector<Login> logins;
    for (unsigned n = 0; n < kLogins; ++n) {
        if (midBurst) {
            const Clock::time_point within = Clock::now() + std::chrono::seconds(3);
            while (burstOpened < 20 && Clock::now() < within) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const Clock::time_point started = Clock::now();
        Login l;
        loggingIn = true;
        l.outcome = logInFrom(peerAddress(40, n), u"ctiapp", password, 100 + 10 * n);
        loggingIn = false;
        l.step = mLoginStep;
        l.seconds = std::chrono::duration<double>(Clock::now() - started).count();
        logins.push_back(l);
        std::this_thread::sleep_until(started + std::chrono::seconds(1));
    }
    flooding = false;
    flooder.join();
    EXPECT_EQ(refused.load(), 0u) << "the port refused flood connections";
    // Answered within a bound that holds on a loaded machine; before, the
    // flood's connections held every place for their whole wait.
    const double kPromptSeconds = measure ? 1 : 10;
    double slowest = 0;
    size_t answered = 0;
    for (const Login& l : logins) {
        slowest = std::max(slowest, l.seconds);
        answered += l.outcome == std::optional<uint32_t>(0);
    }
    std::printf("flood of %u connections x %u bursts: %zu of %zu logins answered, slowest %.3f s\n", kPerBurst,
                kBursts, answered, logins.size(), slowest);
    for (size_t n = 0; n < logins.size(); ++n) {
        EXPECT_EQ(logins[n].outcome, std::optional<uint32_t>(0)) << "login " << n << " stopped at " << logins[n].step;
        EXPECT_LT(logins[n].seconds, kPromptSeconds) << "login " << n;
    }
    for (HeldConnections& burst : flood) burst.closeAll();
    stopServer();
}

namespace {
// Runs f on a thread of its own inside the network namespace of the process.
template <class F>
void inNetworkOf(pid_t pid, F f)
{
    std::thread t([&] {
        const int ns = open(("/proc/" + std::to_string(pid) + "/ns/net").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(ns, 0);
        ASSERT_EQ(setns(ns, CLONE_NEWNET), 0);
        close(ns);
        f();
    });
    t.join();
}
}  // namespace

// With "EnableIPV6" set as the README says, each client port listens on
// IPv6 and on IPv4 (mapped): a client of either family logs in, also on a
// host whose new IPv6 sockets take IPv6 alone (net.ipv6.bindv6only = 1, set
// in a network namespace of the server's own).
TEST_F(ClientPortLimits, WithIpv6EnabledTheClientPortServesIpv6AndIpv4)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace";
    const std::string password = preparedPassword();
    ASSERT_FALSE(password.empty()) << output();
    std::vector<std::string> statements = kPlainListenerOnly;
    statements.push_back("INSERT INTO ProcessConfigDefaults (pkid, tkService, ParamName, ParamValue, tkParam) "
                         "VALUES ('5a1b6f00-0105-4000-8000-0000000000f6', 4, 'EnableIPV6', 'T', 0)");
    ASSERT_TRUE(change(statements));
    writeFile(kCertificate, "certificate bytes");
    ASSERT_NO_FATAL_FAILURE(listenOnFreePorts());
    mEnv.emplace_back("PLEXOR_SERVER", mProgram);
    start("/usr/bin/unshare", {"--net", "/bin/sh", "-c",
                               "ip link set lo up && sysctl -qw net.ipv6.bindv6only=1 && exec \"$PLEXOR_SERVER\""});
    ASSERT_TRUE(eventually([&] { return catchesSigterm(); }, kListeningMs, std::chrono::milliseconds(20))) << output();
    inNetworkOf(mPid, [&] {
        qbetest::QbeTestClient probe;
        ASSERT_TRUE(eventually([&] { return probe.connect("::1", mTcpPort, 1000); }, kListeningMs,
                               std::chrono::milliseconds(50)))
            << output();
        probe.close();
        for (const char* host : {"::1", "127.0.0.1"}) {
            SCOPED_TRACE(host);
            EXPECT_EQ(logInFrom("", u"ctiapp", password, host[0] == ':' ? 80 : 90, host), std::optional<uint32_t>(0))
                << output();
        }
    });
    stopServer();
}

namespace {
// The directory user and its CA in place, on PostgreSQL, so that the
// logins' database work goes over sockets too.
class ManyDescriptors : public ClientPortLimits {
protected:
    plexor::test::Backend backend() const override { return plexor::test::Backend::PostgreSQL; }
    std::vector<std::string> directorySettings()
    {
        const plexor::test::SlapdServer& directory = plexor::test::slapd();
        const std::string trust = mRoot + kSecurityFolder + "/trust-certs";
        if (!placeFile(trust + "/slapd-ca.pem", testcerts::readFile(directory.caPem)) ||
            testcerts::run({"openssl", "rehash", trust}, mRoot + "/rehash.log") != 0) {
            ADD_FAILURE() << "the directory's CA is not trusted";
            return {};
        }
        const std::string sealed = encryptedForClient(mRoot, directory.managerPassword);
        return directoryUser(directory,
                             DVNEncryption::passwordToHex(reinterpret_cast<const unsigned char*>(sealed.data()),
                                                          sealed.size()),
                             plexor::test::SlapdServer::kAlice.uid);
    }
};

// Files the server inherits at its start, taking the descriptors up to
// past 1,023 but for a few below 1,024 its start-up may take; held until
// released.
class InheritedFiles {
public:
    InheritedFiles(const std::string& path, int upTo, int holes)
    {
        for (int fd = 0; fd < upTo && (fd = open(path.c_str(), O_RDONLY | O_CREAT, 0600)) >= 0;) mFds.push_back(fd);
        for (int i = 0; i < holes && !mFds.empty(); ++i) {
            close(mFds[mFds.size() / 2]);
            mFds.erase(mFds.begin() + static_cast<long>(mFds.size() / 2));
        }
    }
    ~InheritedFiles()
    {
        for (int fd : mFds) close(fd);
    }
    size_t size() const { return mFds.size(); }

private:
    std::vector<int> mFds;
};
}  // namespace

// Started as a service manager starts it (soft limit 1,024, the hard one
// higher), with 1,050 files: the server raises its soft limit, takes 100
// clients on top, and a directory user (its password checked by slapd) and
// the demo user (by the database) log in. No select() was given a
// descriptor past 1,023 meanwhile.
TEST_F(ManyDescriptors, PastDescriptor1023ADirectoryLoginAndTheDatabaseStillWork)
{
    rlimit own{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max < server::kLowDescriptorLimit) GTEST_SKIP() << "the hard descriptor limit is " << own.rlim_max;
    const std::string password = preparedPassword();
    ASSERT_FALSE(password.empty()) << output();
    ASSERT_TRUE(change(extraUsers()));
    ASSERT_TRUE(change(directorySettings()));
    ASSERT_TRUE(change(kPlainListenerOnly));
    writeFile(kCertificate, "certificate bytes");
    ASSERT_NO_FATAL_FAILURE(listenOnFreePorts());
    ASSERT_NO_FATAL_FAILURE(preloadGuard());
    {
        rlimit high = own;
        high.rlim_cur = std::min<rlim_t>(own.rlim_max, 4096);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &high), 0);
        InheritedFiles files(underRoot("/held-file"), 1050, 8);
        rlimit started = own;
        started.rlim_cur = 1024;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &started), 0);
        start();
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &own), 0);
    }
    qbetest::QbeTestClient probe;
    ASSERT_TRUE(connectWhenListening(probe, mTcpPort)) << serverSaid();
    probe.close();
    EXPECT_EQ(output().find("descriptor limit"), std::string::npos) << output();

    HeldConnections held;
    for (unsigned i = 0; i < 100; ++i) ASSERT_TRUE(held.open(peerAddress(50, i), mTcpPort)) << output();
    ASSERT_TRUE(eventually([&] { return descriptorsOf(mPid) > 1100; }, 60000, std::chrono::milliseconds(50)))
        << descriptorsOf(mPid) << " descriptors\n"
        << output();

    std::printf("the server holds %zu descriptors\n", descriptorsOf(mPid));
    EXPECT_EQ(logInFrom(peerAddress(51, 0), u"alice", plexor::test::SlapdServer::kAlice.password, 200),
              std::optional<uint32_t>(0))
        << output();
    EXPECT_EQ(logInFrom(peerAddress(51, 1), u"ctiapp", password, 210), std::optional<uint32_t>(0)) << output();
    std::ifstream refused(underRoot("/select-guard.log"));
    std::string line;
    EXPECT_FALSE(std::getline(refused, line)) << line;
    held.closeAll();
    stopServer();
}

// The limit's start-up line names it when it is low, and says nothing
// otherwise.
TEST(DescriptorLimit, TheStartUpLineNamesALowLimitOnly)
{
    server::DescriptorLimit low;
    low.before = 128;
    low.now = 128;
    low.hard = 128;
    const std::string line = server::descriptorLimitLine(low);
    EXPECT_NE(line.find("descriptor limit 128"), std::string::npos) << line;
    EXPECT_NE(line.find("LimitNOFILE"), std::string::npos) << line;
    server::DescriptorLimit ample;
    ample.before = 1024;
    ample.now = ample.hard = 524288;
    EXPECT_EQ(server::descriptorLimitLine(ample), "");
}
