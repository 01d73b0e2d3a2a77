#pragma once
// A stand-in cluster for the failover tests: the primary server, killed or
// stopped by the test, and a backup, a second server process on the same
// root and node with a port of its own, started once the primary is gone.
// The backup's port answers through a forwarder the test opens once that
// server has its phones, so the library's tries before it are refused as a
// server that is down.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "client/ClientObjects.h"
#include "tests/client/HeardEvents.h"
#include "tests/client/ModelCluster.h"

namespace clienttest {

using plexorclient::Failure;
using plexorclient::ModelEvent;

// Loopback connections to one port handed to another, both ways, until
// either end closes; listens from the start() on. With cutAfterLineOpens,
// the first connection is closed once the client has sent that many line
// opens through it (a server lost while the library opens its lines).
class Forwarder {
public:
    Forwarder(unsigned from, unsigned to, int cutAfterLineOpens = 0)
        : mFrom(from), mTo(to), mCutAfter(cutAfterLineOpens)
    {
    }
    int accepted() const { return mAccepted; }
    ~Forwarder()
    {
        mStop = true;
        if (mAccepting.joinable()) mAccepting.join();
        for (auto& t : mPumps) t.join();
        if (mListener >= 0) ::close(mListener);
    }
    bool start()
    {
        mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a = address(mFrom);
        if (::bind(mListener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(mListener, 8) != 0)
            return false;
        mAccepting = std::thread([this] { accept(); });
        return true;
    }

private:
    static sockaddr_in address(unsigned port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    void accept()
    {
        while (!mStop) {
            pollfd p{mListener, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const int in = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (in < 0) continue;
            const int out = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = address(mTo);
            if (::connect(out, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(in);
                ::close(out);
                continue;
            }
            const bool cut = mAccepted++ == 0 && mCutAfter > 0;
            mPumps.emplace_back([this, in, out, cut] { pump(in, out, cut); });
        }
    }
    // The frames a client sent: their length past the first 8 bytes, then
    // the PDU at 16.
    static constexpr uint32_t kPduLineOpen = 37;
    static uint32_t word(const std::string& bytes, size_t at)
    {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
        return v;
    }
    void pump(int a, int b, bool cut)
    {
        char bytes[65536];
        std::string sent;
        int opens = 0;
        while (!mStop) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (poll(p, 2, 100) <= 0) continue;
            bool closed = false;
            for (int i = 0; i < 2 && !closed; ++i) {
                if (!p[i].revents) continue;
                const ssize_t n = ::read(p[i].fd, bytes, sizeof bytes);
                closed = n <= 0 || ::send(p[1 - i].fd, bytes, static_cast<size_t>(n), MSG_NOSIGNAL) != n;
                if (closed || !cut || i != 0) continue;
                sent.append(bytes, static_cast<size_t>(n));
                while (sent.size() >= 20 && sent.size() >= word(sent, 0) + 8) {
                    if (word(sent, 16) == kPduLineOpen) ++opens;
                    sent.erase(0, word(sent, 0) + 8);
                }
                closed = opens >= mCutAfter;
            }
            if (closed) break;
        }
        ::close(a);
        ::close(b);
    }
    const unsigned mFrom, mTo;
    const int mCutAfter;
    std::atomic<int> mAccepted{0};
    int mListener = -1;
    std::atomic<bool> mStop{false};
    std::thread mAccepting;
    std::vector<std::thread> mPumps;
};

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
