#pragma once
// Input the router's own thread reads (sockets whose readiness is directed
// at it): looked at when the thread wakes, when its queue runs empty within
// a run and after each run; never once a signal.

#include <signal.h>

#include <cstdint>

class SdlRouterInput {
public:
    virtual ~SdlRouterInput() = default;
    // The signal the input's readiness reaches the router's thread as, 0
    // for none. The thread takes it only while it waits for work: whatever
    // else runs there (a handler's poll or connect) never sees it.
    virtual int noticeSignal() const { return 0; }
    // What a notice the thread took as it waited names: the bits to take
    // (it may pass the notice on elsewhere as well). With one, the thread
    // sleeps by taking its notices itself (no handler runs, no mask is
    // opened); without, the signal's own handler is let in around the wait.
    using NoticeBits = uint64_t (*)(const siginfo_t& notice);
    virtual NoticeBits noticeBits() const { return nullptr; }
    // On the router's thread, once, before its first take; the notice
    // signal is held back on the thread by then.
    virtual void attached() = 0;
    // On the router's thread: the input the bits name is ready (the bits of
    // every notice since the last take, or'ed).
    virtual void take(uint64_t bits) = 0;
};
