#pragma once
// The threads that serve every client-library session of the gateway, on
// the library's event-loop mode: each thread polls its sessions'
// descriptors and steps a session when its descriptor is ready or its
// deadline has come. No thread per session. Everything a session does runs
// as a task on its own thread; other threads hand tasks over with post().

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "client/PlexorClient.h"

namespace gateway {

class SessionLoop {
public:
    SessionLoop();
    ~SessionLoop();
    SessionLoop(const SessionLoop&) = delete;
    SessionLoop& operator=(const SessionLoop&) = delete;

    // Runs f on the loop's thread (at once when called there); after the
    // loop stopped, on the caller's.
    void post(std::function<void()> f);
    // On the loop's thread only: a started session is served until it ends
    // or is let go; a session let go is no longer stepped.
    void add(plexorclient::Session& session);
    void letGo(plexorclient::Session& session);
    bool serves(const plexorclient::Session& session) const;
    bool here() const { return std::this_thread::get_id() == mThread.get_id(); }
    size_t sessions() const;

private:
    void run();
    void wake();

    int mWake = -1;
    mutable std::mutex mMutex;
    std::deque<std::function<void()>> mTasks;
    bool mStop = false;
    bool mStopped = false;
    std::vector<plexorclient::Session*> mSessions;   // the loop thread's
    size_t mCount = 0;                               // guarded by mMutex
    std::thread mThread;
};

// A fixed number of loops, each new session on the next in turn.
class SessionLoops {
public:
    explicit SessionLoops(unsigned threads);
    SessionLoop& pick();
    size_t sessions() const;

private:
    std::vector<std::unique_ptr<SessionLoop>> mLoops;
    std::atomic<size_t> mNext{0};
};

}  // namespace gateway
