#pragma once
// Bounded text appender into which signals write their dumps: a fixed text
// area, no allocation, no printf for numbers. Text that does not fit is cut
// at the room left; once the room is 0 every append writes nothing.
// The area is not terminated: read it through text() or head() and count().

#include <string>
#include <string_view>

class SdlDumpDataBuffer {
public:
    SdlDumpDataBuffer(char* area, int size);

    // length <= 0: the text up to its NUL (at most the room). Blank padding
    // up to width; a text whose padding does not fit is cut and fills the rest.
    void addData(const char* text, int length = 0, int width = 0);
    void addData(const unsigned char* text, int length = 0, int width = 0);
    void addData(const std::string& s);
    void addData(char c);

    // Decimal, zero-filled to width. When digits plus width do not fit, the
    // rest of the room is filled with blanks and the buffer is full.
    void uLongToA(unsigned long value, int width = 0);

    // Decimal, or hexadecimal when mHex is set (int and unsigned as their
    // 32-bit pattern, long and unsigned long as all their 64 bits).
    void addData(int value, int width = 0);
    void addData(long value, int width = 0);
    void addData(unsigned value, int width = 0);
    void addData(unsigned long value, int width = 0);

    // Lower-case hexadecimal without "0x"; leading zeros only when width is
    // not 0 (8 digits, or 16 for a value above 32 bits). 0 writes "0".
    void hexDump(unsigned long value, int width = 0);
    void hexDump(unsigned value, int width = 0);
    // Bytes from `from` down to `to` (both included), two digits per byte;
    // leading zero digits are skipped until one is written, unless started.
    void _hexDump(unsigned char* from, unsigned char* to, int started);

    const char* head() const { return mHead; }
    int count() const { return mCount; }
    int room() const { return mSize; }
    std::string_view text() const { return std::string_view(mHead, static_cast<size_t>(mBuffer - mHead)); }

    bool mHex = false;

protected:
    // Points the buffer at a new area, empty.
    void setArea(char* area, int size);

    char* mHead;
    char* mBuffer;
    int mSize;
    int mCount;

private:
    void append(const char* text, int n);
    void fill(char c, int n);
};
