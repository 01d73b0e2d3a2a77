#pragma once
// Holds back the readers of outside input while the queues their signals go
// to are long: a socket stops reading at the high-water mark and reads again
// once every queue is below the low one, so a peer that sends faster than the
// application handles is held back by its own connection and nothing it sends
// is refused by a full queue. The queues are the router's and the link
// control's, whose entries each count for the most link messages one carries.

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
    // The most link messages one entry of the link control's queue carries
    // (1 until the link control says otherwise).
    static void weighLinkQueue(int32_t messagesPerEntry);
};
