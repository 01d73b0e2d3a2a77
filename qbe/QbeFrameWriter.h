#pragma once
// Bounded writing of one frame into the output buffer. Fixed-part words go
// to their offsets; variable items are appended at the running position. An
// item that would not fit is not written, and neither is any item after it:
// the frame ends at its last whole item and cut() tells the builder to trace.
// A measuring writer has no buffer and only counts, so the builder can size
// array elements before placing them.

#include <algorithm>
#include <cstdint>

#include "qbe/QbeFrame.h"

class QbeFrameWriter {
public:
    explicit QbeFrameWriter(CCtiInterfaceMsgBuffer& out)
        : mBuffer(out.mBuffer), mCapacity(out.mBufferSize < Qbe::kOutputBufferSize ? out.mBufferSize
                                                                                   : Qbe::kOutputBufferSize)
    {
    }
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
        if (mCut || n > room()) {
            mCut = true;
            return false;
        }
        at = mPosition;
        if (mBuffer && n) std::fill(mBuffer + at, mBuffer + at + n, 0);
        mPosition += n;
        return true;
    }
    bool appendBytes(const void* data, uint32_t n, uint32_t& at)
    {
        if (!reserve(n, at)) return false;
        if (mBuffer && n) std::copy_n(static_cast<const unsigned char*>(data), n, mBuffer + at);
        return true;
    }
    // len characters and a NUL.
    bool appendText(const char* text, uint32_t len, uint32_t& at)
    {
        if (!reserve(len + 1, at)) return false;
        if (mBuffer && len) std::copy_n(reinterpret_cast<const unsigned char*>(text), len, mBuffer + at);
        return true;
    }
    // len wide characters as their low 16 bits, and a zero unit.
    bool appendWide(const wchar_t* text, uint32_t len, uint32_t& at)
    {
        if (!reserve(2 * (len + 1), at)) return false;
        if (mBuffer)
            for (uint32_t i = 0; i < len; ++i) {
                uint32_t u = static_cast<uint32_t>(text[i]) & 0xFFFF;
                mBuffer[at + 2 * i] = static_cast<unsigned char>(u);
                mBuffer[at + 2 * i + 1] = static_cast<unsigned char>(u >> 8);
            }
        return true;
    }

private:
    QbeFrameWriter() : mBuffer(nullptr), mCapacity(UINT32_MAX) {}

    unsigned char* mBuffer;
    uint32_t mCapacity;
    uint32_t mPosition = 0;
    bool mCut = false;
};
