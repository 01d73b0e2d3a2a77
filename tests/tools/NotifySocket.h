#pragma once
// A datagram socket a service manager would listen on for a service's
// notices (NOTIFY_SOCKET): every notice kept in order, with whether the
// client port answered at once when it said it was ready.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/qbe/QbeTestClient.h"

namespace notifytest {

// A datagram socket a service manager would listen on; every notice is
// kept with what the client port answered when it came.
class NotifySocket {
public:
    struct Notice {
        std::string text;
        bool portAnswered;
    };
    NotifySocket(const std::string& path, unsigned port) : mPath(path), mPort(port)
    {
        mFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
        mBound = mFd >= 0 && ::bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::chmod(path.c_str(), 0777) == 0;
        timeval wait{0, 200000};
        ::setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        if (mBound) mReader = std::thread([this] { read(); });
    }
    ~NotifySocket()
    {
        mStop = true;
        if (mReader.joinable()) mReader.join();
        if (mFd >= 0) ::close(mFd);
    }
    bool bound() const { return mBound; }
    std::vector<Notice> notices()
    {
        std::lock_guard<std::mutex> g(mLock);
        return mNotices;
    }
    // Notices that carry the assignment, in order.
    std::vector<size_t> indexesOf(const std::string& assignment)
    {
        std::vector<size_t> out;
        const auto all = notices();
        for (size_t i = 0; i < all.size(); ++i)
            if (("\n" + all[i].text + "\n").find("\n" + assignment + "\n") != std::string::npos) out.push_back(i);
        return out;
    }
    std::string said()
    {
        std::string out;
        for (const Notice& n : notices()) out += "[" + n.text + "]" + (n.portAnswered ? " (port answered)\n" : "\n");
        return out;
    }

private:
    void read()
    {
        char buf[4096];
        while (!mStop) {
            const ssize_t n = ::recv(mFd, buf, sizeof buf, 0);
            if (n <= 0) continue;
            std::string text(buf, static_cast<size_t>(n));
            const bool ready = text.find("READY=1") != std::string::npos;
            // The port is tried at once: ready means a client is taken now.
            bool answered = false;
            if (ready) {
                qbetest::QbeTestClient c;
                answered = c.connect("127.0.0.1", mPort, 5000);
            }
            std::lock_guard<std::mutex> g(mLock);
            mNotices.push_back({text, answered});
        }
    }
    std::string mPath;
    unsigned mPort;
    int mFd = -1;
    bool mBound = false;
    std::atomic<bool> mStop{false};
    std::thread mReader;
    std::mutex mLock;
    std::vector<Notice> mNotices;
};

}  // namespace notifytest
