#pragma once
// Link test peers: a raw TCP end that speaks link messages packed by hand
// (bound to a loopback address of its own), and a dorvane-sim child process
// started with an argument vector and stopped at the end. Every wait is
// bounded.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/BuildDir.h"
#include "support/Eventually.h"
#include "support/Spawn.h"

namespace linktest {

inline std::string le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

inline uint32_t rd32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// {16, type, node, app}
inline std::string control(uint32_t type, uint32_t node, uint32_t app)
{
    return le32(16) + le32(type) + le32(node) + le32(app);
}

inline std::string text256(const std::string& t)
{
    std::string f = t.substr(0, 255);
    f.resize(256, '\0');
    return f;
}

inline std::string versionInfo(uint32_t node, uint32_t app, const std::string& version, const std::string& protocol)
{
    return le32(528) + le32(5) + le32(node) + le32(app) + text256(version) + text256(protocol);
}

class RawPeer {
public:
    // Connects from the local address to the link listener.
    bool connectTo(const char* from, const char* to, int port)
    {
        mFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in l{};
        l.sin_family = AF_INET;
        inet_pton(AF_INET, from, &l.sin_addr);
        if (bind(mFd, reinterpret_cast<sockaddr*>(&l), sizeof l) != 0) return false;
        sockaddr_in r{};
        r.sin_family = AF_INET;
        r.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, to, &r.sin_addr);
        return eventually([&] { return connect(mFd, reinterpret_cast<sockaddr*>(&r), sizeof r) == 0; }, 2000,
                          std::chrono::milliseconds(20));
    }
    ~RawPeer()
    {
        if (mFd >= 0) close(mFd);
    }
    bool sendBytes(const std::string& b) { return ::send(mFd, b.data(), b.size(), MSG_NOSIGNAL) == (ssize_t)b.size(); }

    // n bytes within ms, or fewer when the peer closed or time ran out.
    std::string readN(size_t n, int ms = testwait::kWaitMs)
    {
        std::string out;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (out.size() < n && std::chrono::steady_clock::now() < end) {
            if (pump) pump();
            pollfd p{mFd, POLLIN, 0};
            if (poll(&p, 1, pump ? 1 : 20) <= 0) continue;
            char buf[65536];
            ssize_t r = recv(mFd, buf, std::min(sizeof buf, n - out.size()), 0);
            if (r <= 0) {
                mClosed = true;
                break;
            }
            out.append(buf, static_cast<size_t>(r));
        }
        return out;
    }
    // One whole link message.
    std::string readMessage(int ms = testwait::kWaitMs)
    {
        std::string h = readN(8, ms);
        if (h.size() < 8) return h;
        uint32_t total = rd32(h, 0);
        if (total < 8 || total > 60000) return h;
        return h + readN(total - 8, ms);
    }
    // Reads (and drops) messages until the other end closes; bounded.
    bool closedWithin(int ms)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!mClosed && std::chrono::steady_clock::now() < end) readN(65536, 50);
        return mClosed;
    }
    bool closed() const { return mClosed; }
    int fd() const { return mFd; }
    // Ends the connection at once (what was sent before still arrives).
    void closeNow()
    {
        if (mFd >= 0) close(mFd);
        mFd = -1;
    }
    // Runs while the peer waits (a test that turns its runtime by hand).
    std::function<void()> pump;

private:
    int mFd = -1;
    bool mClosed = false;
};

// dorvane-sim as a child process.
class SimChild {
public:
    SimChild() = default;
    SimChild(const SimChild&) = delete;
    ~SimChild() { stop(); }

    static std::string binary()
    {
        return plexor::test::buildDir() + "/sim/dorvane-sim";
    }
    // With an output file named, its standard output and errors (a
    // sanitizer's report among them) go there.
    bool start(const std::string& root, const std::vector<std::string>& args, const std::string& output = "")
    {
        plexor::test::SpawnSpec spec;
        spec.program = binary();
        spec.args = args;
        spec.setEnv = {{"PLEXOR_ROOT", root}};
        // Under the root, one file a stand-in unless one is named: kept
        // with it for a look.
        static int started = 0;
        struct stat folder {};
        spec.output = !output.empty() ? output
                      : stat(root.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)
                          ? root + "/sim-output-" + std::to_string(++started) + ".txt"
                          : "/dev/null";
        spec.outputStderr = !output.empty();
        mPid = plexor::test::spawnProcess(spec);
        return mPid > 0;
    }
    // SIGTERM, then SIGKILL after a bounded wait.
    void stop(int sig = SIGTERM)
    {
        if (mPid <= 0) return;
        kill(mPid, sig);
        if (eventually([&] { return waitpid(mPid, nullptr, WNOHANG) == mPid; }, 3000)) {
            mPid = -1;
            return;
        }
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
    }
    bool running() const { return mPid > 0; }
    // Whether the stand-in has written its call-control version file under
    // the root before the wait ends: a server on the node reads it once, as
    // it starts, as an installation would have it before.
    static bool versionInstalled(const std::string& root, int ms = testwait::kWaitMs)
    {
        return eventually([&] {
            std::ifstream in(root + "/usr/local/platform/versions/master.version");
            std::string line;
            return std::getline(in, line) && !in.eof() && !line.empty();
        }, ms, std::chrono::milliseconds(20));
    }

private:
    pid_t mPid = -1;
};

}  // namespace linktest
