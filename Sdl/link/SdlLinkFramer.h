#pragma once
// Splits the byte stream of one link into whole messages. The bytes come in
// chunks of any size; what is taken out is a run of signal messages side by
// side (at most a given count), or one control message alone, so a run
// travels to the link control as one signal while a control message keeps
// its own priority there.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Sdl/link/SdlLinkMessages.h"

class SdlLinkFramer {
public:
    enum Kind { None, Signals, Control, Bad };

    struct Piece {
        Kind kind = None;
        const char* data = nullptr;   // whole messages, headers included
        size_t length = 0;
        size_t messages = 0;
        // For Bad: the header that announced a size outside the bounds.
        SdlLinkMsg::MsgHeader header;
    };

    // The received bytes, behind those not yet taken.
    void append(const char* data, size_t length);
    // The messages at the front, taken: valid until the next append or
    // compact. None when no whole message waits; Bad (and nothing more
    // after it) when a header's size is below its own or its body above
    // the largest read.
    Piece next(size_t maxMessages);
    // Whether a whole message (or a bad header) waits.
    bool hasMessage() const;
    // The bytes taken are let go of.
    void compact();
    size_t buffered() const { return mBytes.size() - mAt; }

private:
    // The size of the message at offset at, 0 when its header is not whole
    // yet; false when its header is bad.
    bool sizeAt(size_t at, SdlLinkMsg::MsgHeader& header, uint32_t& total) const;

    std::string mBytes;
    size_t mAt = 0;
    bool mBad = false;
};
