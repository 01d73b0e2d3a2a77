#pragma once
// When the network service thread, working through a run of queued signals,
// stops to look for readiness and to send the writes asked meanwhile. A
// flush costs one write per connection that has frames waiting, and a write
// wakes its reader: the frames of one handed-on run of handlings leave
// together, up to as many as one gather write carries for each of two
// connections; a longer run is cut there, so frames never wait behind more
// than that many deliveries. A look that finds nothing costs a system call:
// readiness is looked at half as often as a flush is made. Deliveries that
// each take long (handshake steps) would hold frames and readiness for
// their whole count: neither waits longer than kLongestHold from the first
// delivery after the last flush or look.

#include <chrono>

class SdlServicePacing {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr unsigned kDeliveriesPerFlush = 128;
    static constexpr unsigned kDeliveriesPerLook = 64;
    static constexpr std::chrono::microseconds kLongestHold{500};

    struct Step {
        bool flush = false;
        bool look = false;
        bool operator==(const Step&) const = default;
    };

    // After a delivery that ended at `now`, with more still queued.
    Step delivered(Clock::time_point now)
    {
        Step s;
        s.flush = mFlush.counted(now, kDeliveriesPerFlush);
        s.look = mLook.counted(now, kDeliveriesPerLook);
        return s;
    }
    // The queue ran empty: its writes are flushed and the thread may sleep.
    void emptied() { mFlush = mLook = Window(); }

private:
    // Deliveries since the last step, and when the first of them ended.
    struct Window {
        unsigned count = 0;
        Clock::time_point first;

        bool counted(Clock::time_point now, unsigned most)
        {
            if (count++ == 0) first = now;
            if (count < most && now - first < kLongestHold) return false;
            count = 0;
            return true;
        }
    };
    Window mFlush, mLook;
};
