#pragma once
// bench_calls' peers on a bare loopback socket: one frame at a time, a
// stream of frames, and a write that wakes a sleeping reader.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "bench/BenchProcessTime.h"
#include "bench/BenchSupport.h"
#include "bench/bench_calls_setup.h"

namespace plexor::bench::calls {


// A connected loopback TCP pair, writes not held back: {writer, reader}.
inline std::pair<int, int> loopbackPair()
{
    int l = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(l, 1);
    getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
    const int out = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(out, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(out);
        close(l);
        return {-1, -1};
    }
    const int in = accept(l, nullptr, nullptr);
    close(l);
    const int on = 1;
    setsockopt(out, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return {out, in};
}

// Reads one whole frame; false when the connection ended.
inline bool readFrame(int in, std::vector<char>& frame)
{
    for (size_t got = 0; got < frame.size();) {
        const ssize_t n = recv(in, frame.data() + got, frame.size() - got, 0);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// The peer of the fan-out latency: frames of the size sent one at a time,
// a few milliseconds apart, over a bare loopback socket to a reader
// thread; each one's time from its send to its whole arrival, sorted.
inline std::vector<double> bareHopMicros(size_t frames, size_t size)
{
    constexpr auto kGap = std::chrono::milliseconds(5);
    const auto [out, in] = loopbackPair();
    if (out < 0) return {};
    std::vector<Clock::time_point> sent(frames), arrived(frames);
    std::atomic<size_t> read{0};
    // The reader times as the applications' readers do; the sender is
    // scheduled as the server's event threads are.
    std::thread reader([&, in = in] {
        const PinnedThread readerOnServerCores(kServerCores);
        promptTimingThread();
        std::vector<char> frame(size);
        for (size_t f = 0; f < frames && readFrame(in, frame); ++f) {
            arrived[f] = Clock::now();
            read.store(f + 1, std::memory_order_release);
        }
    });
    std::thread sender([&, out = out] {
        const PinnedThread senderOnServerCores(kServerCores);
        SdlOS::askShortTurns();
        std::vector<char> frame(size, 'e');
        for (size_t f = 0; f < frames; ++f) {
            sent[f] = Clock::now();
            if (send(out, frame.data(), size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) break;
            std::this_thread::sleep_for(kGap);
        }
        shutdown(out, SHUT_WR);
    });
    sender.join();
    reader.join();
    close(out);
    close(in);
    std::vector<double> micros;
    for (size_t f = 0; f < read.load(std::memory_order_acquire); ++f)
        micros.push_back(std::chrono::duration<double, std::micro>(arrived[f] - sent[f]).count());
    std::sort(micros.begin(), micros.end());
    return micros;
}

// Frames of the size through a loopback TCP connection, read frame by
// frame on another thread; seconds taken.
inline double bareSocketSeconds(uint64_t frames, size_t size)
{
    const PinnedThread onServerCores(kServerCores);
    const auto [out, in] = loopbackPair();
    if (out < 0) return 0;
    const auto t0 = Clock::now();
    std::thread reader([&, in = in] {
        const PinnedThread readerOnServerCores(kServerCores);
        std::vector<char> frame(size);
        for (uint64_t f = 0; f < frames && readFrame(in, frame); ++f) {
        }
    });
    std::vector<char> frame(size, 'e');
    for (uint64_t f = 0; f < frames; ++f)
        if (send(out, frame.data(), size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) break;
    reader.join();
    const double took = seconds(Clock::now() - t0);
    close(out);
    close(in);
    return took;
}

// The peer of the server's CPU per call: a thread on the server's cores
// writes a frame of the size every millisecond (the stand-in's beat, and
// about how often the router writes to each application at 2,000 calls/s)
// to a reader on the other cores that sleeps between frames, as the
// applications' readers do. The writer's CPU per write, its own wake for
// each included: what this machine charges a sender to wake a sleeping
// reader across cores.
inline double bareWakingWriteMicros(size_t writes, size_t size)
{
    constexpr auto kGap = std::chrono::milliseconds(1);
    const auto [out, in] = loopbackPair();
    if (out < 0) return 0;
    std::thread reader([&, in = in] {
        promptTimingThread();
        std::vector<char> frame(size);
        for (size_t f = 0; f < writes && readFrame(in, frame); ++f) {
        }
    });
    double ranNs = 0;
    size_t written = 0;
    std::thread writer([&, out = out] {
        const PinnedThread writerOnServerCores(kServerCores);
        SdlOS::askShortTurns();
        const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
        std::vector<char> frame(size, 'e');
        const double ran0 = threadRunNanoseconds(getpid(), self);
        for (; written < writes; ++written) {
            if (send(out, frame.data(), size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) break;
            std::this_thread::sleep_for(kGap);
        }
        ranNs = threadRunNanoseconds(getpid(), self) - ran0;
        shutdown(out, SHUT_WR);
    });
    writer.join();
    reader.join();
    close(out);
    close(in);
    return written ? ranNs / 1e3 / static_cast<double>(written) : 0;
}

}  // namespace plexor::bench::calls
