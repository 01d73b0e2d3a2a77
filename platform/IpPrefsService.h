#pragma once
// A stand-in of the platform's IP-preferences (firewall) service: a Unix
// stream socket that records each length-prefixed request and answers the
// ones that wait with a fixed reply. It changes no firewall rule; `make run`
// and the tests run it where the server expects the service. Each client is
// served on a thread of its own for as long as it keeps its connection, so
// a slow client neither loses its connection nor holds up the others.

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class IpPrefsService {
public:
    // reply: what each request is answered; closeAtOnce: close without a reply.
    explicit IpPrefsService(const std::string& path, std::string reply = "success", bool closeAtOnce = false);
    ~IpPrefsService();
    IpPrefsService(const IpPrefsService&) = delete;
    IpPrefsService& operator=(const IpPrefsService&) = delete;

    bool listening() const { return mFd >= 0; }
    // Each request as received: its 4-byte length, then its body.
    std::vector<std::string> requests();

private:
    void run();
    void serve(int connection);
    // Ends the clients' connections and waits for their threads.
    void endClients();

    std::string mPath;
    std::string mReply;
    bool mCloseAtOnce;
    int mFd = -1;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::mutex mMutex;
    std::vector<std::string> mRequests;
    std::vector<int> mClients;   // open connections, under mMutex
    // Each client's thread and whether it has ended; the accept thread's alone.
    struct ClientThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    std::list<ClientThread> mClientThreads;
};
