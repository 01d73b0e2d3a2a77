#pragma once
// Lines leave the query process in packets of at most kCtiMaxLinesPerPage:
// every packet says the lines sent so far, its own count and whether more
// follow; a list of exactly k packets' worth ends with a full packet whose
// more flag is false.

#include <cstdint>
#include <vector>

#include "signals/SignalsDeviceLineMgrTypes.h"

namespace dbaccess {

// Appends take(line) of each line to packet.mLineInfo and hands every full
// packet, and the last partial one, to send; the packet's lines are emptied
// after each send. Returns the lines sent.
template <class Packet, class Line, class Take, class Send>
uint32_t sendInPackets(const std::vector<Line>& lines, Packet& packet, Take take, Send send)
{
    const uint32_t total = static_cast<uint32_t>(lines.size());
    const uint32_t page = static_cast<uint32_t>(kCtiMaxLinesPerPage);
    uint32_t taken = 0;
    auto flush = [&](uint32_t count, bool more) {
        packet.mLineInfoSentSoFar = taken;
        packet.lineCountInThisPacket = count;
        packet.bMore = more;
        send(packet);
        packet.mLineInfo.clear();
    };
    for (const Line& line : lines) {
        packet.mLineInfo.push_back(take(line));
        ++taken;
        if (taken % page == 0) flush(page, taken < total);
    }
    if (taken % page != 0) flush(taken % page, false);
    return taken;
}

}  // namespace dbaccess
