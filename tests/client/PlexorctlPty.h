#pragma once
// plexorctl driven through a pseudo-terminal as a user drives it: keys
// written to the terminal, what the terminal shows read back (with its
// escape sequences), the exit status at the end.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "support/Spawn.h"

namespace clienttest {

class PtyCtl {
public:
    explicit PtyCtl(const std::vector<std::string>& args)
    {
        const std::string program = plexor::test::buildDir() + "/tools/plexorctl";
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        winsize size{};
        size.ws_row = 50;
        size.ws_col = 200;
        mPid = forkpty(&mMaster, nullptr, nullptr, &size);
        if (mPid == 0) {
            for (const char* v : {"PLEXOR_PASSWORD", "PLEXOR_QBE_TCP_PORT", "PLEXOR_QBE_TLS_PORT"}) unsetenv(v);
            setenv("TERM", "xterm", 1);
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        if (mMaster >= 0) {
            fcntl(mMaster, F_SETFL, fcntl(mMaster, F_GETFL) | O_NONBLOCK);
            // The test's other children must not hold the terminal.
            fcntl(mMaster, F_SETFD, FD_CLOEXEC);
        }
    }
    ~PtyCtl()
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        if (mMaster >= 0) ::close(mMaster);
    }
    bool started() const { return mPid > 0 && mMaster >= 0; }
    void type(const std::string& keys)
    {
        size_t at = 0;
        while (at < keys.size()) {
            const ssize_t n = ::write(mMaster, keys.data() + at, keys.size() - at);
            if (n > 0) at += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR) return;
            drain(5);
        }
    }
    // Everything the terminal showed so far.
    const std::string& screen()
    {
        drain(0);
        return mScreen;
    }
    size_t shown()
    {
        drain(0);
        return mScreen.size();
    }
    // Waits until the text shows after the offset; where it starts, or npos.
    size_t waitFor(const std::string& text, size_t from = 0, int ms = 240000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const size_t at = mScreen.find(text, std::min(from, mScreen.size()));
            if (at != std::string::npos) return at;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                     std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::string::npos;
            if (!drain(static_cast<int>(std::min<long>(left.count(), 50))) && mEnded) return mScreen.find(text, from);
        }
    }
    // The exit status once it ended; -1 when it did not in time.
    int status(int ms = 240000)
    {
        if (mPid <= 0) return mStatus;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int s = 0;
        while (waitpid(mPid, &s, WNOHANG) != mPid) {
            drain(10);
            if (std::chrono::steady_clock::now() > deadline) return -1;
        }
        // What it wrote last may reach this side after its exit: read on
        // to the terminal's end.
        while (!mEnded && std::chrono::steady_clock::now() < deadline) drain(10);
        mPid = -1;
        mStatus = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + (WIFSIGNALED(s) ? WTERMSIG(s) : 0);
        return mStatus;
    }

private:
    // Reads what is there (waiting up to ms for the first bytes); false when nothing came.
    bool drain(int ms)
    {
        bool got = false;
        for (;;) {
            pollfd p{mMaster, POLLIN, 0};
            if (::poll(&p, 1, got ? 0 : ms) <= 0) return got;
            char buffer[4096];
            const ssize_t n = ::read(mMaster, buffer, sizeof buffer);
            // Only the end of the terminal ends the reading, not a signal.
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) return got;
            if (n <= 0) {
                mEnded = true;
                return got;
            }
            mScreen.append(buffer, static_cast<size_t>(n));
            got = true;
        }
    }
    int mMaster = -1;
    pid_t mPid = -1;
    int mStatus = -1;
    bool mEnded = false;
    std::string mScreen;
};

}  // namespace clienttest
