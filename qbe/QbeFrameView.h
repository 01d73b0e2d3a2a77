#pragma once
// Bounded reading of one received frame. Every read is checked against the
// bytes received: a fixed-part word past the frame's fixed part or its end
// reads as 0, and texts, wide texts and byte items are cut at their item, at
// the destination's capacity and at the end of the bytes.

#include <algorithm>
#include <cstring>

#include "CtiInterface/CtiInterface_Types.h"
#include "qbe/QbeFrame.h"

class QbeFrameView {
public:
    QbeFrameView(const void* data, size_t length)
        : mData(static_cast<const unsigned char*>(data)), mLength(data ? length : 0),
          mHeader(QBE_Header::read(data, mLength)),
          mFixedEnd(std::min<uint64_t>(uint64_t{Qbe::kHeaderSize} + mHeader.dwFixedSize, mLength))
    {
    }

    const QBE_Header& header() const { return mHeader; }
    const unsigned char* data() const { return mData; }
    size_t length() const { return mLength; }
    uint32_t fixedSize() const { return mHeader.dwFixedSize; }

    // A word of the fixed part; 0 past 32 + dwFixedSize or past the bytes.
    uint32_t fixedWord(uint32_t offset) const
    {
        return uint64_t{offset} + 4 <= mFixedEnd ? Qbe::load32(mData + offset) : 0;
    }
    // A word anywhere in the bytes received (element structures); 0 past them.
    uint32_t word(uint64_t offset) const
    {
        return offset + 4 <= mLength ? Qbe::load32(mData + offset) : 0;
    }
    // 0 when the item lies wholly inside the variable part (the pair (0, 0)
    // always does), else 0x8CCC0052. The variable part ends where the header
    // says or where the bytes end, whichever comes first.
    uint32_t validate(uint32_t offset, uint32_t size) const
    {
        if (offset == 0 && size == 0) return QbeResult::kOk;
        uint64_t fixedEnd = uint64_t{Qbe::kHeaderSize} + mHeader.dwFixedSize;
        uint64_t end = std::min<uint64_t>(fixedEnd + mHeader.dwVariableSize, mLength);
        if (offset < fixedEnd || offset > end || size > end - offset) return QbeResult::kItemOutsideVariablePart;
        return QbeResult::kOk;
    }

    // An 8-bit text: cut at its first NUL, its size, maxChars and the bytes.
    template <unsigned N>
    void readText(uint32_t offset, uint32_t size, CCtiApiString<N>& out, uint32_t maxChars = N) const
    {
        // The store itself stops at the first NUL and at the capacity.
        uint32_t n = available(offset, size);
        out.set(reinterpret_cast<const char*>(mData + offset), std::min(n, maxChars));
    }
    // A wide text: 16-bit units until count, a zero unit or the capacity; never
    // past the item's byte size.
    template <unsigned N>
    void readWide(uint32_t offset, uint32_t arraySize, uint32_t count, CCtiApiUnicodeString<N>& out,
                  uint32_t maxChars = N) const
    {
        out.reset();
        uint32_t units = std::min(count, available(offset, arraySize) / 2);
        wchar_t text[N + 1];
        uint32_t len = 0;
        while (len < units && len < maxChars && len < N) {
            uint16_t u = static_cast<uint16_t>(mData[offset + 2 * len] | mData[offset + 2 * len + 1] << 8);
            if (u == 0) break;
            text[len++] = static_cast<wchar_t>(u);
        }
        if (len) out.set(text, len);
    }
    // A byte item: min(size, capacity) bytes.
    template <unsigned N>
    void readBytes(uint32_t offset, uint32_t size, CCtiApiByteArray<N>& out) const
    {
        out.set(mData + offset, std::min<uint32_t>(available(offset, size), N));
    }

private:
    uint32_t available(uint32_t offset, uint32_t size) const
    {
        if (size == 0 || offset >= mLength) return 0;
        return static_cast<uint32_t>(std::min<uint64_t>(size, mLength - offset));
    }

    const unsigned char* mData;
    size_t mLength;
    QBE_Header mHeader;
    // Where fixed-part words stop: the fixed part's end or the bytes', the
    // nearer.
    uint64_t mFixedEnd;
};
