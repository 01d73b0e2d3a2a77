/*
 * The constructor binds the socket and starts one thread, which serves clients one after another
 * until the destructor ends it. Each request is stored under a mutex before its reply goes out, so
 * a test that has its answer can already find the request through requests(), which returns a
 * copy.
 */
#pragma once
// A stand-in of the platform's IP-preferences service: a Unix stream socket
// at the given path that records each length-prefixed request and answers
// the requests that wait with a scripted reply.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FirewallService {
public:
    // reply: what each request is answered; closeAtOnce: close without a reply.
    FirewallService(const std::string& path, std::string reply = "success", bool closeAtOnce = false)
        : mPath(path), mReply(std::move(reply)), mCloseAtOnce(closeAtOnce)
    {
        // A socket file left at the path would make bind fail.
        unlink(mPath.c_str());
        mFd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, mPath.c_str(), sizeof a.sun_path - 1);
        bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(mFd, 4);
        // Started last, once the socket listens and the members declared after mThread, which
        // run() uses, are initialised.
        mThread = std::thread([this] { run(); });
    }
    ~FirewallService()
    {
        mStop = true;
        // Wakes a thread blocked in accept, which then fails and lets run() return, so that join
        // can finish.
        shutdown(mFd, SHUT_RDWR);
        close(mFd);
        mThread.join();
        unlink(mPath.c_str());
    }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> g(mMutex);
        return mRequests;
    }

private:
    void run()
    {
        while (!mStop) {
            int c = accept(mFd, nullptr, nullptr);
            if (c < 0) return;
            if (mCloseAtOnce) {
                close(c);
                continue;
            }
            timeval tv{0, 200000};
            // A client silent for 200 ms ends its loop, and the next one gets its turn.
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            for (int i = 0; i < 10; ++i) {
                int32_t len;
                if (recv(c, &len, 4, MSG_WAITALL) != 4 || len < 0 || len > 4096) break;
                std::string body(static_cast<size_t>(len), '\0');
                if (len && recv(c, body.data(), body.size(), MSG_WAITALL) != len) break;
                {
                    std::lock_guard<std::mutex> g(mMutex);
                    // The entry keeps the raw length bytes: a 5-byte body is stored as 9 bytes.
                    mRequests.push_back(std::string(reinterpret_cast<char*>(&len), 4) + body);
                }
                if (send(c, mReply.data(), mReply.size(), MSG_NOSIGNAL) < 0) break;
            }
            close(c);
        }
    }

    std::string mPath;
    std::string mReply;
    bool mCloseAtOnce;
    int mFd = -1;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::mutex mMutex;
    std::vector<std::string> mRequests;
};
