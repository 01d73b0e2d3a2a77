#pragma once
// Holds back the readers of outside input while the queues their signals go
// to are long: a socket stops reading at the high-water mark and reads again
// once every queue is below the low one, so a peer that sends faster than the
// application handles is held back by its own connection and nothing it sends
// is refused by a full queue. The queues are the router's and the link
// control's, whose entries each count for the link messages recent entries
// carried.

#include <cstddef>
#include <cstdint>

#include "Sdl/runtime/SdlProcessId.h"

class SdlIntakeGate {
public:
    static constexpr int32_t kPauseAt = 8192;
    static constexpr int32_t kResumeBelow = 2048;

    // Whether the connection may read now. paused is the connection's own
    // mark: set while it waits, when it gets SdlProtocolWakeup once every
    // queue is below the low mark.
    static bool mayRead(const SdlProcessId& connection, bool& paused);
    // The connection ends: it is woken no more.
    static void forget(const SdlProcessId& connection);
    // Times a connection stopped reading, since the program started.
    static uint64_t pauses();
    // What one entry of the link control's queue counts for, in link
    // messages (1 until the link control says otherwise).
    static void weighLinkQueue(int32_t messagesPerEntry);
    // An entry handed to the link control carried this many messages. The
    // weight rises at once to a larger entry and falls slowly towards
    // smaller ones: a busy reader hands on a few messages at a time, and
    // counting each of those entries as a full run paused it with the
    // queue mostly empty.
    static void noteLinkEntry(size_t messages);
    static int32_t linkWeight();
};
