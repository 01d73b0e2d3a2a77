#pragma once
// When the network service thread, working through a run of queued signals,
// stops to look for readiness and to send the writes asked meanwhile. A
// flush costs one write per connection that has frames waiting, and a write
// wakes its reader: the frames of one handed-on run of handlings leave
// together, up to as many as one gather write carries for each of two
// connections; a longer run is cut there, so frames never wait behind more
// than that many deliveries. A look that finds nothing costs a system call:
// readiness is looked at half as often as a flush is made.

class SdlServicePacing {
public:
    static constexpr unsigned kDeliveriesPerFlush = 128;
    static constexpr unsigned kDeliveriesPerLook = 64;

    struct Step {
        bool flush = false;
        bool look = false;
        bool operator==(const Step&) const = default;
    };

    // After a delivery, with more still queued.
    Step delivered()
    {
        Step s;
        if (++mSinceFlush >= kDeliveriesPerFlush) {
            mSinceFlush = 0;
            s.flush = true;
        }
        if (++mSinceLook >= kDeliveriesPerLook) {
            mSinceLook = 0;
            s.look = true;
        }
        return s;
    }
    // The queue ran empty: its writes are flushed and the thread may sleep.
    void emptied() { mSinceFlush = mSinceLook = 0; }

private:
    unsigned mSinceFlush = 0;
    unsigned mSinceLook = 0;
};
