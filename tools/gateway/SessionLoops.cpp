/*
 * Runs client sessions on polling threads. Other threads reach a loop through its task queue and
 * an eventfd that interrupts poll(). The mutex guards the queue, the stop flags and the count,
 * while the session list belongs to the loop's thread and needs no lock. On shutdown queued tasks
 * run first, then the remaining sessions are closed.
 */
#include "tools/gateway/SessionLoops.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace gateway {

namespace {
using Clock = plexorclient::Clock;
// Upper bound on one poll, even with no session to serve.
constexpr std::chrono::milliseconds kLongestWait{1000};
}  // namespace

// mThread is declared last, so the other members exist before run() starts. If eventfd() fails,
// poll() ignores the -1 and tasks wait for the timeout.
SessionLoop::SessionLoop() : mWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), mThread([this] { run(); }) {}

// Must run on another thread, as a thread cannot join itself. The descriptor is closed after the
// join because run() still reads it.
SessionLoop::~SessionLoop()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    wake();
    if (mThread.joinable()) mThread.join();
    if (mWake >= 0) ::close(mWake);
}

void SessionLoop::wake()
{
    // Writes add up in the counter, so several wakes before a read count as one.
    const uint64_t one = 1;
    if (mWake >= 0) [[maybe_unused]] const ssize_t n = ::write(mWake, &one, sizeof one);
}

void SessionLoop::post(std::function<void()> f)
{
    if (here()) return f();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mStopped) {
            mTasks.push_back(std::move(f));
            // A moved-from function has an unspecified state; clearing it marks the task as
            // queued.
            f = nullptr;
        }
    }
    if (f) return f();
    wake();
}

void SessionLoop::add(plexorclient::Session& session)
{
    if (serves(session)) return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mStopped) return session.close();
        // Counted before the push, which is fine since only this thread changes the list.
        mCount = mSessions.size() + 1;
    }
    mSessions.push_back(&session);
}

void SessionLoop::letGo(plexorclient::Session& session)
{
    std::erase(mSessions, &session);
    std::lock_guard<std::mutex> lock(mMutex);
    mCount = mSessions.size();
}

bool SessionLoop::serves(const plexorclient::Session& session) const
{
    return std::find(mSessions.begin(), mSessions.end(), &session) != mSessions.end();
}

size_t SessionLoop::sessions() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCount;
}

void SessionLoop::run()
{
    std::vector<pollfd> polled;
    std::vector<plexorclient::Session*> stepped;
    for (;;) {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            tasks.swap(mTasks);
            // Set under the lock post() checks, and only with the queue empty, so no accepted task
            // is lost.
            if (mStop && tasks.empty()) mStopped = true;
        }
        for (auto& task : tasks) task();
        if (!tasks.empty()) continue;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStopped) break;
        }
        // Each session's descriptor and deadline, the wake-up first.
        polled.assign(1, pollfd{mWake, POLLIN, 0});
        Clock::time_point due = Clock::now() + kLongestWait;
        for (plexorclient::Session* s : mSessions) {
            polled.push_back(pollfd{s->descriptor(), s->wanted(), 0});
            due = std::min(due, s->deadline());
        }
        // Rounded up, or a deadline 0.4 ms away would make poll() spin with a zero wait. Negative
        // waits become 0, as poll() takes them as endless.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
        if (::poll(polled.data(), polled.size(), static_cast<int>(std::max<int64_t>(wait, 0))) < 0 && errno != EINTR)
            continue;
        if (polled[0].revents) {
            uint64_t n;
            // Resets the counter; otherwise each later poll would return at once.
            [[maybe_unused]] const ssize_t got = ::read(mWake, &n, sizeof n);
        }
        const Clock::time_point now = Clock::now();
        stepped.clear();
        // Entry i + 1 matches session i only until a step changes the list, so the due sessions
        // are collected first.
        for (size_t i = 0; i < mSessions.size(); ++i)
            if (polled[i + 1].revents || mSessions[i]->deadline() <= now) stepped.push_back(mSessions[i]);
        for (plexorclient::Session* s : stepped) {
            // A callback of an earlier step may have let this one go.
            if (!serves(*s)) continue;
            s->step();
            if (s->failure()) letGo(*s);
        }
    }
    // Stopped: every session still served ends.
    for (plexorclient::Session* s : std::vector<plexorclient::Session*>(mSessions)) {
        // The loop walks a copy, because this call erases from mSessions.
        letGo(*s);
        s->close();
    }
}

SessionLoops::SessionLoops(unsigned threads)
{
    // At least one loop, so pick() never divides by zero.
    for (unsigned i = 0; i < std::max(threads, 1u); ++i) mLoops.push_back(std::make_unique<SessionLoop>());
}

SessionLoop& SessionLoops::pick() { return *mLoops[mNext++ % mLoops.size()]; }

size_t SessionLoops::sessions() const
{
    size_t n = 0;
    for (const auto& l : mLoops) n += l->sessions();
    return n;
}

}  // namespace gateway
