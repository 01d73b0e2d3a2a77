#pragma once
// Splits the byte stream of one link into whole messages. The bytes come in
// chunks of any size; what is taken out is a run of signal messages side by
// side (at most a given count), or one control message alone, so a run
// travels to the link control as one signal while a control message keeps
// its own priority there. A burst's buffer is let go of once the burst's
// messages are taken, so an idle link keeps a few KB, not its largest read.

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
    // The messages at the front, taken: valid until the next call of any
    // other member. None when no whole message waits; Bad (and nothing more
    // after it) when a header's size is below its own or its body above
    // the largest read.
    Piece next(size_t maxMessages);
    // Whether a whole message (or a bad header) waits. When none does, a
    // buffer grown past kKeptBytes is given back, the unfinished message
    // (under half that) moved to one of its own size: once per read at
    // most, never per message.
    bool hasMessage();
    // The bytes taken are let go of.
    void compact();
    size_t buffered() const { return mBytes.size() - mAt; }
    // The bytes the buffer holds room for.
    size_t capacity() const { return mBytes.capacity(); }

    static constexpr size_t kKeptBytes = 16384;

private:
    // The size of the message at offset at, 0 when its header is not whole
    // yet; false when its header is bad.
    bool sizeAt(size_t at, SdlLinkMsg::MsgHeader& header, uint32_t& total) const;
    bool wholeMessageWaits() const;
    void fitAfterBurst();

    std::string mBytes;
    size_t mAt = 0;
    bool mBad = false;
};
