#pragma once
// Expected outgoing frames, packed by hand from the stated layouts with the
// same HandFrame the request tests use (the server's header: version
// 0x100000, type 0), and the built frame's bytes to compare them with.

#include <string>
#include <vector>

#include "CtiInterface/CtiApiObject.h"
#include "qbe/CQBEInterface.h"
#include "tests/qbe/QbeHandFrames.h"

inline std::vector<uint8_t> bytesOf(const CCtiInterfaceMsgBuffer& out) { return {out.mBuffer, out.mBuffer + out.mMsgSize}; }

// n zero bytes appended; their offset.
inline uint32_t reserveZeros(HandFrame& f, uint32_t n)
{
    std::string z(n, '\0');
    return f.item(z.data(), n);
}
// {offset, size up to the frame's end, fixed size} at refOff.
inline void structRef(HandFrame& f, uint32_t refOff, uint32_t at, uint32_t fixed)
{
    f.word(refOff, at);
    f.word(refOff + 4, static_cast<uint32_t>(f.size()) - at);
    f.word(refOff + 8, fixed);
}
// {offset, size, count, element size} at refOff.
inline void arrayRef(HandFrame& f, uint32_t refOff, uint32_t at, uint32_t size, uint32_t count, uint32_t element)
{
    f.word(refOff, at);
    f.word(refOff + 4, size);
    f.word(refOff + 8, count);
    f.word(refOff + 12, element);
}
inline uint32_t boolWord(bool b) { return b ? 0xFFFFFFFFu : 0u; }

// The frame built from object for a client of the given version.
inline std::vector<uint8_t> built(const CCtiApiObject& object, uint32_t version = Qbe::kServerVersion)
{
    CQBEInterface codec;
    codec.adaptToClientProtocolVersion(version);
    CCtiInterfaceMsgBuffer out;
    if (codec.Build(&out, &object) != 0) return {};
    return bytesOf(out);
}
