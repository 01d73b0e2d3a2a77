// links: Sdl
// What one burst from a socket costs the router's thread, the way a node
// link's burst reaches it: this thread writes a few bytes to a socket whose
// readiness is directed at the router's thread as a real-time signal, the
// router's input reads them and answers on a second socket this thread
// waits on. Per burst: the round trip, and the router thread's CPU by the
// scheduler's count (its system calls and its wake-up included), for an
// input whose notices the queue's sleep takes itself (as links are read)
// beside the same input whose notices run their handler, let in around the
// wait (as before). The two alternate in slices of one run, five rounds.
// Options: --bursts=N (2000 a slice), --slices=N (10 a round).

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlRouterInput.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "bench/BenchProcessTime.h"
#include "bench/BenchRounds.h"
#include "support/InstalledRuntime.h"

namespace {
using namespace plexor::bench;

int noticeSignal() { return SIGRTMAX - 5; }

SdlRouter* gRouter = nullptr;
// The handler's way: the notice notes the input ready and ends the wait.
void onNotice(int, siginfo_t*, void*) { gRouter->noteInputReady(1); }
uint64_t anyBits(const siginfo_t&) { return 1; }

// Reads what came on in and answers one byte on out, on the router's thread.
class SocketInput : public SdlRouterInput {
public:
    SocketInput(int in, int out, bool sleepTakes) : mIn(in), mOut(out), mSleepTakes(sleepTakes) {}
    int noticeSignal() const override { return ::noticeSignal(); }
    NoticeBits noticeBits() const override { return mSleepTakes ? &anyBits : nullptr; }
    void attached() override
    {
        thread = static_cast<pid_t>(syscall(SYS_gettid));
        f_owner_ex owner{};
        owner.type = F_OWNER_TID;
        owner.pid = thread;
        fcntl(mIn, F_SETSIG, ::noticeSignal());
        fcntl(mIn, F_SETOWN_EX, &owner);
        fcntl(mIn, F_SETFL, O_ASYNC | O_NONBLOCK);
    }
    void take(uint64_t) override
    {
        char chunk[4096];
        bool any = false;
        for (;;) {
            const ssize_t n = ::recv(mIn, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n <= 0) break;
            any = true;
            if (static_cast<size_t>(n) < sizeof chunk) break;
        }
        if (any && ::send(mOut, "a", 1, MSG_DONTWAIT) != 1) std::abort();
    }
    std::atomic<pid_t> thread{0};

private:
    const int mIn, mOut;
    const bool mSleepTakes;
};

struct Pair {
    int near = -1, far = -1;
    Pair()
    {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::abort();
        near = fds[0];
        far = fds[1];
    }
};

struct Slice {
    double roundTripUs = 0;
    double routerCpuUs = 0;
};

// Bursts of 64 bytes, each answered before the next: the router's thread
// sleeps before every one.
Slice runSlice(SdlRouter& router, bool sleepTakes, int bursts)
{
    Pair in, out;
    SocketInput input(in.far, out.far, sleepTakes);
    if (!router.attachInput(&input) || !router.startScheduler()) std::abort();
    for (int i = 0; i < 2000 && input.thread == 0; ++i) usleep(1000);
    if (input.thread == 0) std::abort();
    char block[64] = {};
    char answer;
    const auto burst = [&] {
        if (::send(in.near, block, sizeof block, 0) != static_cast<ssize_t>(sizeof block)) std::abort();
        if (::recv(out.near, &answer, 1, 0) != 1) std::abort();
    };
    for (int i = 0; i < 100; ++i) burst();
    const double cpu0 = threadRunNanoseconds(getpid(), input.thread);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < bursts; ++i) burst();
    const auto t1 = std::chrono::steady_clock::now();
    const double cpu1 = threadRunNanoseconds(getpid(), input.thread);
    router.stop();
    router.detachInput(&input);
    for (int fd : {in.near, in.far, out.near, out.far}) close(fd);
    Slice s;
    s.roundTripUs = std::chrono::duration<double, std::micro>(t1 - t0).count() / bursts;
    s.routerCpuUs = (cpu1 - cpu0) / 1e3 / bursts;
    return s;
}

int option(int argc, char** argv, const char* name, int fallback)
{
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return std::atoi(argv[i] + n + 1);
    return fallback;
}
}  // namespace

int main(int argc, char** argv)
{
    const int bursts = option(argc, argv, "--bursts", 2000);
    const int slices = option(argc, argv, "--slices", 10);
    SdlSystemLog log;
    SdlRouter router{kMsgQueueCirc, nullptr};
    sdlRuntime().setIdentity(plexor::test::testIdentity());
    plexor::test::useService(&SdlRuntimeServices::systemLog, &log);
    plexor::test::useService(&SdlRuntimeServices::router, &router);
    gRouter = &router;
    struct sigaction sa {};
    sa.sa_sigaction = onNotice;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    sigfillset(&sa.sa_mask);
    if (sigaction(noticeSignal(), &sa, nullptr) != 0) return 1;

    std::vector<double> trip[2], cpu[2], saved;
    for (int round = 0; round < kRounds; ++round) {
        double sums[2][2] = {};
        for (int s = 0; s < slices; ++s) {
            // Alternated, the order turned every slice.
            for (int k = 0; k < 2; ++k) {
                const int mode = (s + k) % 2;
                const Slice got = runSlice(router, mode == 1, bursts);
                sums[mode][0] += got.roundTripUs / slices;
                sums[mode][1] += got.routerCpuUs / slices;
            }
        }
        for (int mode = 0; mode < 2; ++mode) {
            trip[mode].push_back(sums[mode][0]);
            cpu[mode].push_back(sums[mode][1]);
        }
        saved.push_back(sums[0][1] - sums[1][1]);
    }
    std::printf("a burst from a socket whose notice wakes the router's thread, %d bursts a slice, %d slices a round, "
                "%d rounds:\n",
                bursts, slices, kRounds);
    printSpread("  round trip, notices taken by the sleep", trip[1], "us");
    printSpread("  round trip, notices through a handler", trip[0], "us");
    printSpread("  router thread cpu a burst, notices taken by the sleep", cpu[1], "us");
    printSpread("  router thread cpu a burst, notices through a handler", cpu[0], "us");
    printSpread("  router thread cpu a burst saved by the sleep", saved, "us");
    return 0;
}
