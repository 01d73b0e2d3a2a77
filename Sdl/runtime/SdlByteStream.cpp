#include "Sdl/runtime/SdlByteStream.h"

void SdlByteWriter::put8(uint8_t v) { out().push_back(static_cast<char>(v)); }

void SdlByteWriter::put16(uint16_t v)
{
    char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out().append(b, 2);
}

void SdlByteWriter::put32(uint32_t v)
{
    char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    out().append(b, 4);
}

void SdlByteWriter::put64(uint64_t v)
{
    put32(static_cast<uint32_t>(v));
    put32(static_cast<uint32_t>(v >> 32));
}

void SdlByteWriter::putBytes(const void* p, size_t n)
{
    if (n) out().append(static_cast<const char*>(p), n);
}

void SdlByteWriter::putZeros(size_t n) { out().append(n, '\0'); }

void SdlByteWriter::putFixedText(const char* s, size_t n)
{
    size_t len = s ? strnlen(s, n) : 0;
    putBytes(s, len);
    putZeros(n - len);
}
