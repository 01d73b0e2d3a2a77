#pragma once
// What the counter library's tests share: a private installation root, a
// child process that serves commands over pipes (writer and reader of a
// class must be two processes: record locks belong to the process), raw
// views of the regions and files by byte offset, and a capture of the
// library's diagnostics.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "SDITrace/ITrace.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "platform/DebugLog.h"
#include "platform/MMFList.h"
#include "support/Eventually.h"
#include "support/ScopedEnv.h"

namespace pitest {

// A temporary installation root for one test; removes its files and the
// shared-memory regions named in it when the test ends.
class PrivateRoot {
public:
    PrivateRoot()
    {
        char pattern[] = "/tmp/plexor-pi-XXXXXX";
        mPath = ::mkdtemp(pattern);
        mEnv = std::make_unique<plexor::test::ScopedEnv>("PLEXOR_ROOT", mPath.c_str());
        std::filesystem::create_directories(mPath + "/dev/shm");
    }
    ~PrivateRoot()
    {
        for (const auto& name : mRegions) MMFList::removeMem(name.c_str());
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    // Remembers a region name to remove at the end.
    void region(const std::string& name)
    {
        mRegions.push_back(name);
        mRegions.push_back(name + "_tracker");
    }
    const std::string& path() const { return mPath; }
    std::string file(const std::string& absolute) const { return mPath + absolute; }

private:
    std::string mPath;
    std::unique_ptr<plexor::test::ScopedEnv> mEnv;
    std::vector<std::string> mRegions;
};

// A forked process that answers one line per command line.
class Child {
public:
    using Handler = std::function<std::string(const std::string&)>;

    // setup runs first in the child and returns its handler.
    explicit Child(std::function<Handler()> setup)
    {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0) return;
        mPid = ::fork();
        if (mPid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            serve(down[0], up[1], setup);
            ::_exit(0);
        }
        ::close(down[0]);
        ::close(up[1]);
        mOut = down[1];
        mIn = up[0];
        ready = ask("ready");
    }
    ~Child()
    {
        if (mPid > 0) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
        if (mOut >= 0) ::close(mOut);
        if (mIn >= 0) ::close(mIn);
    }

    // The reply, or "<timeout>" / "<gone>".
    std::string ask(const std::string& command)
    {
        std::string line = command + "\n";
        if (::write(mOut, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "<gone>";
        std::string reply;
        const auto deadline = testwait::deadlineIn(testwait::kWaitMs * 2);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - testwait::Clock::now());
            if (left.count() <= 0) return "<timeout>";
            struct pollfd p {mIn, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char c;
            if (::read(mIn, &c, 1) != 1) return "<gone>";
            if (c == '\n') return reply;
            reply.push_back(c);
        }
    }

    // Ends the child with SIGKILL: nothing of it is cleaned up.
    void kill9()
    {
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
        mPid = -1;
    }
    // Asks the child to end normally (its objects destroyed) and waits.
    int quit()
    {
        ask("quit");
        int status = 0;
        ::waitpid(mPid, &status, 0);
        mPid = -1;
        return status;
    }
    pid_t pid() const { return mPid; }
    std::string ready;

private:
    static void serve(int in, int out, const std::function<Handler()>& setup)
    {
        Handler handler = setup();
        std::string line;
        auto reply = [&](const std::string& text) {
            std::string l = text + "\n";
            (void)!::write(out, l.data(), l.size());
        };
        char c;
        while (::read(in, &c, 1) == 1) {
            if (c != '\n') {
                line.push_back(c);
                continue;
            }
            if (line == "quit") {
                handler = nullptr;  // the child's objects end here
                reply("bye");
                return;
            }
            reply(line == "ready" ? std::string("ready") : handler(line));
            line.clear();
        }
    }

    pid_t mPid = -1;
    int mOut = -1;
    int mIn = -1;
};

// The bytes of a region as they are now, read through its own mapping.
inline std::vector<uint8_t> regionBytes(const std::string& name)
{
    std::vector<uint8_t> out;
    int fd = ::shm_open(plexorShmName(name).c_str(), O_RDONLY, 0);
    if (fd < 0) return out;
    struct stat st {};
    ::fstat(fd, &st);
    out.resize(static_cast<size_t>(st.st_size));
    if (!out.empty() && ::pread(fd, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size())) out.clear();
    ::close(fd);
    return out;
}

inline std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::vector<uint8_t> out;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return out;
    struct stat st {};
    ::fstat(fd, &st);
    out.resize(static_cast<size_t>(st.st_size));
    if (!out.empty() && ::pread(fd, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size())) out.clear();
    ::close(fd);
    return out;
}

inline uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    if (at + 4 > b.size()) return 0xDEADBEEF;
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

inline uint16_t u16(const std::vector<uint8_t>& b, size_t at)
{
    if (at + 2 > b.size()) return 0xDEAD;
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// The wide text of n 4-byte characters at an offset, up to a NUL.
inline std::wstring wide(const std::vector<uint8_t>& b, size_t at, size_t n)
{
    std::wstring out;
    for (size_t k = 0; k < n; ++k) {
        uint32_t c = u32(b, at + 4 * k);
        if (c == 0) break;
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

// Records the platform debug lines while it lives.
class DebugCapture {
public:
    DebugCapture()
    {
        mOld = plexor::debuglog::setSink([this](plexor::debuglog::Level, const std::string& line) {
            std::lock_guard<std::mutex> lock(mMutex);
            mLines.push_back(line);
        });
    }
    ~DebugCapture() { plexor::debuglog::setSink(std::move(mOld)); }
    bool has(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& l : mLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.clear();
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
    plexor::debuglog::Sink mOld;
};

// A trace object that keeps its lines.
class RecordingTrace : public ITrace {
public:
    using ITrace::trace;
    void trace(int level, const char* text) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        lines.push_back(std::to_string(level) + ":" + text);
    }
    bool has(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return lines.size();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        lines.clear();
    }
    std::vector<std::string> lines;

private:
    std::mutex mMutex;
};

}  // namespace pitest
