#pragma once
// Bounded writing of one frame into the output buffer. Fixed-part words go
// to their offsets; variable items are appended at the running position. An
// item that would not fit is not written, and neither is any item after it:
// the frame ends at its last whole item and cut() tells the builder to trace.
// A measuring writer has no buffer and only counts, so the builder can size
// array elements before placing them.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "qbe/QbeFrame.h"

class QbeFrameWriter {
public:
    explicit QbeFrameWriter(CCtiInterfaceMsgBuffer& out)
        : mBuffer(out.mBuffer), mCapacity(out.mBufferSize < Qbe::kOutputBufferSize ? out.mBufferSize
                                                                                   : Qbe::kOutputBufferSize)
    {
    }
    // Over a whole frame already built: its words can be written again.
    QbeFrameWriter(unsigned char* frame, uint32_t length) : mBuffer(frame), mCapacity(length), mPosition(length) {}
    static QbeFrameWriter measuring() { return QbeFrameWriter(); }

    bool isMeasuring() const { return mBuffer == nullptr; }
    uint32_t position() const { return mPosition; }
    void setPosition(uint32_t p) { mPosition = p; }
    uint32_t room() const { return mPosition < mCapacity ? mCapacity - mPosition : 0; }
    bool cut() const { return mCut; }
    void markCut() { mCut = true; }

    void put32(uint64_t offset, uint32_t value)
    {
        if (mBuffer && offset + 4 <= mCapacity) Qbe::store32(mBuffer + offset, value);
    }
    // Zero-filled room for n bytes at the position; false (and cut) when it
    // does not fit.
    bool reserve(uint32_t n, uint32_t& at)
    {
        if (!take(n, at)) return false;
        if (mBuffer && n) std::memset(mBuffer + at, 0, n);
        return true;
    }
    bool appendBytes(const void* data, uint32_t n, uint32_t& at)
    {
        if (!take(n, at)) return false;
        if (mBuffer && n) std::memcpy(mBuffer + at, data, n);
        return true;
    }
    // len characters and a NUL, each byte written once.
    bool appendText(const char* text, uint32_t len, uint32_t& at)
    {
        if (!take(len + 1, at)) return false;
        if (mBuffer) {
            if (len) std::memcpy(mBuffer + at, text, len);
            mBuffer[at + len] = 0;
        }
        return true;
    }
    // len wide characters as their low 16 bits, and a zero unit.
    bool appendWide(const wchar_t* text, uint32_t len, uint32_t& at)
    {
        if (!take(2 * (len + 1), at)) return false;
        if (mBuffer) {
            unsigned char* out = mBuffer + at;
            for (uint32_t i = 0; i < len; ++i) {
                const uint32_t u = static_cast<uint32_t>(text[i]);
                out[2 * i] = static_cast<unsigned char>(u);
                out[2 * i + 1] = static_cast<unsigned char>(u >> 8);
            }
            out[2 * len] = 0;
            out[2 * len + 1] = 0;
        }
        return true;
    }
    // Zeros over [from, to) of what is already placed.
    void zero(uint32_t from, uint32_t to)
    {
        if (!mBuffer || from >= to) return;
        if (to > mCapacity) to = mCapacity;
        if (from < to) std::memset(mBuffer + from, 0, to - from);
    }

private:
    // n bytes at the position, their contents left to the caller; false (and
    // cut) when they do not fit.
    bool take(uint32_t n, uint32_t& at)
    {
        if (mCut || n > room()) {
            mCut = true;
            return false;
        }
        at = mPosition;
        mPosition += n;
        return true;
    }

    QbeFrameWriter() : mBuffer(nullptr), mCapacity(UINT32_MAX) {}

    unsigned char* mBuffer;
    uint32_t mCapacity;
    uint32_t mPosition = 0;
    bool mCut = false;
};
