#include "Sdl/runtime/SdlDumpDataBuffer.h"

#include <cstring>

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

struct DigitTexts {
    char text[1000][4];
    unsigned char length[1000];
    constexpr DigitTexts() : text(), length()
    {
        for (int i = 0; i < 1000; ++i) {
            char d[3] = {char('0' + i / 100), char('0' + i / 10 % 10), char('0' + i % 10)};
            int skip = i >= 100 ? 0 : i >= 10 ? 1 : 2;
            for (int k = skip; k < 3; ++k) text[i][k - skip] = d[k];
            length[i] = static_cast<unsigned char>(3 - skip);
        }
    }
};

constexpr DigitTexts DigitArray;

void storeLittleEndian(unsigned long value, unsigned char* bytes, int n)
{
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

SdlDumpDataBuffer::SdlDumpDataBuffer(char* area, int size) { setArea(area, size); }

void SdlDumpDataBuffer::setArea(char* area, int size)
{
    mHead = area;
    mBuffer = area;
    mSize = area != nullptr && size > 0 ? size : 0;
    mCount = 0;
}

void SdlDumpDataBuffer::append(const char* text, int n)
{
    if (n <= 0 || mSize == 0) return;
    int take = n < mSize ? n : mSize;
    std::memcpy(mBuffer, text, static_cast<size_t>(take));
    mBuffer += take;
    mCount += take;
    mSize -= take;
}

void SdlDumpDataBuffer::fill(char c, int n)
{
    if (n <= 0 || mSize == 0) return;
    int take = n < mSize ? n : mSize;
    std::memset(mBuffer, c, static_cast<size_t>(take));
    mBuffer += take;
    mCount += take;
    mSize -= take;
}

void SdlDumpDataBuffer::addData(const char* text, int length, int width)
{
    if (text == nullptr) {
        text = "";
        length = 0;
    } else if (length <= 0) {
        length = static_cast<int>(strnlen(text, static_cast<size_t>(mSize)));
    }
    int padding = width > length ? width - length : 0;
    if (length + padding > mSize) {
        // cut: what there is of the text, the rest of the room blank
        int take = length < mSize ? length : mSize;
        append(text, take);
        fill(' ', mSize);
        return;
    }
    append(text, length);
    fill(' ', padding);
}

void SdlDumpDataBuffer::addData(const unsigned char* text, int length, int width)
{
    addData(reinterpret_cast<const char*>(text), length, width);
}

void SdlDumpDataBuffer::addData(const std::string& s)
{
    append(s.data(), s.size() < static_cast<size_t>(mSize) ? static_cast<int>(s.size()) : mSize);
}

void SdlDumpDataBuffer::addData(char c) { append(&c, 1); }

void SdlDumpDataBuffer::uLongToA(unsigned long value, int width)
{
    char digits[24];
    int n;
    if (value < 1000) {
        n = DigitArray.length[value];
        std::memcpy(digits, DigitArray.text[value], static_cast<size_t>(n));
    } else {
        char reversed[24];
        n = 0;
        while (value != 0) {
            reversed[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        for (int i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
    }
    if (width < 0) width = 0;
    if (n + width >= mSize) {
        fill(' ', mSize);
        return;
    }
    fill('0', width - n);
    append(digits, n);
}

void SdlDumpDataBuffer::addData(long value, int width)
{
    if (mHex) {
        hexDump(static_cast<unsigned long>(value), width);
    } else if (value < 0) {
        addData('-');
        uLongToA(0UL - static_cast<unsigned long>(value), width - 1);
    } else {
        uLongToA(static_cast<unsigned long>(value), width);
    }
}

void SdlDumpDataBuffer::addData(int value, int width)
{
    if (mHex)
        hexDump(static_cast<unsigned>(value), width);
    else
        addData(static_cast<long>(value), width);
}

void SdlDumpDataBuffer::addData(unsigned value, int width)
{
    if (mHex)
        hexDump(value, width);
    else
        uLongToA(value, width);
}

void SdlDumpDataBuffer::addData(unsigned long value, int width)
{
    if (mHex)
        hexDump(value, width);
    else
        uLongToA(value, width);
}

void SdlDumpDataBuffer::hexDump(unsigned value, int width)
{
    if (value == 0) {
        addData('0');
        return;
    }
    unsigned char bytes[4];
    storeLittleEndian(value, bytes, 4);
    _hexDump(bytes + 3, bytes, width != 0);
}

void SdlDumpDataBuffer::hexDump(unsigned long value, int width)
{
    if (value <= 0xffffffffUL) {
        hexDump(static_cast<unsigned>(value), width);
        return;
    }
    unsigned char bytes[8];
    storeLittleEndian(value, bytes, 8);
    _hexDump(bytes + 7, bytes, width != 0);
}

void SdlDumpDataBuffer::_hexDump(unsigned char* from, unsigned char* to, int started)
{
    if (from == nullptr || to == nullptr || from < to) return;
    for (long i = from - to; i >= 0; --i) {
        unsigned char b = to[i];
        unsigned high = b >> 4, low = b & 15;
        if (started || high != 0) {
            addData(HexDigits[high]);
            started = 1;
        }
        if (started || low != 0) {
            addData(HexDigits[low]);
            started = 1;
        }
    }
}
