#include "platform/IpPrefsService.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
constexpr int kBacklog = 16;
constexpr int32_t kMaxRequest = 4096;
constexpr int kRequestsPerConnection = 10;
// A client silent this long is let go; the server's client waits 5 s for a
// reply and closes right after its last one.
constexpr time_t kIdleSeconds = 30;
constexpr size_t kMaxClients = 16;
}  // namespace

IpPrefsService::IpPrefsService(const std::string& path, std::string reply, bool closeAtOnce)
    : mPath(path), mReply(std::move(reply)), mCloseAtOnce(closeAtOnce)
{
    unlink(mPath.c_str());
    mFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, mPath.c_str(), sizeof a.sun_path - 1);
    if (mFd >= 0 && (bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(mFd, kBacklog) != 0)) {
        close(mFd);
        mFd = -1;
    }
    if (mFd >= 0) mThread = std::thread([this] { run(); });
}

IpPrefsService::~IpPrefsService()
{
    mStop = true;
    if (mFd >= 0) shutdown(mFd, SHUT_RDWR);
    if (mThread.joinable()) mThread.join();
    if (mFd >= 0) close(mFd);
    endClients();
    unlink(mPath.c_str());
}

void IpPrefsService::endClients()
{
    {
        std::lock_guard<std::mutex> g(mMutex);
        for (int c : mClients) shutdown(c, SHUT_RDWR);
    }
    for (ClientThread& t : mClientThreads) t.thread.join();
    mClientThreads.clear();
}

std::vector<std::string> IpPrefsService::requests()
{
    std::lock_guard<std::mutex> g(mMutex);
    return mRequests;
}

void IpPrefsService::run()
{
    while (!mStop) {
        const int c = accept4(mFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        bool room;
        {
            std::lock_guard<std::mutex> g(mMutex);
            room = !mCloseAtOnce && !mStop && mClients.size() < kMaxClients;
            if (room) mClients.push_back(c);
        }
        if (!room) {
            close(c);
            continue;
        }
        // The threads of clients that have gone are joined as new ones come.
        for (auto it = mClientThreads.begin(); it != mClientThreads.end();) {
            if (!it->ended->load()) {
                ++it;
                continue;
            }
            it->thread.join();
            it = mClientThreads.erase(it);
        }
        auto ended = std::make_shared<std::atomic<bool>>(false);
        mClientThreads.push_back({std::thread([this, c, ended] {
                                      serve(c);
                                      {
                                          std::lock_guard<std::mutex> g(mMutex);
                                          mClients.erase(std::find(mClients.begin(), mClients.end(), c));
                                          close(c);
                                      }
                                      *ended = true;
                                  }),
                                  ended});
    }
}

void IpPrefsService::serve(int c)
{
    timeval tv{kIdleSeconds, 0};
    setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    for (int i = 0; i < kRequestsPerConnection; ++i) {
        int32_t len;
        if (recv(c, &len, sizeof len, MSG_WAITALL) != static_cast<ssize_t>(sizeof len) || len < 0 || len > kMaxRequest)
            return;
        std::string body(static_cast<size_t>(len), '\0');
        if (len && recv(c, body.data(), body.size(), MSG_WAITALL) != len) return;
        {
            std::lock_guard<std::mutex> g(mMutex);
            mRequests.push_back(std::string(reinterpret_cast<char*>(&len), sizeof len) + body);
        }
        if (send(c, mReply.data(), mReply.size(), MSG_NOSIGNAL) < 0) return;
    }
}
