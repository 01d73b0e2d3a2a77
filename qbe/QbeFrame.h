#pragma once
// The QBE frame: its 32-byte header, the TCP prefix the framing reads first,
// the output buffer frames are built into, the accepted protocol versions and
// the codec's result codes. Every field is read and written little-endian at
// its offset, never by copying a C++ object.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace QbeResult {
constexpr uint32_t kOk = 0;
constexpr uint32_t kNullInput = 0x8CCC0000;
constexpr uint32_t kDataTooLong = 0x8CCC001F;
constexpr uint32_t kDeviceNameTooLong = 0x8CCC0022;
constexpr uint32_t kIncompatibleVersion = 0x8CCC0050;
constexpr uint32_t kUnrecognizablePdu = 0x8CCC0051;
constexpr uint32_t kItemOutsideVariablePart = 0x8CCC0052;
constexpr uint32_t kVersionBelow5 = 0x8CCC0053;
constexpr uint32_t kItemAboveLimit = 0x8CCC0054;
constexpr uint32_t kFixedPartTooLarge = 0x8CCC0055;
constexpr uint32_t kRequestAreaTooSmall = 0x8CCC0056;
constexpr uint32_t kEventFilterMissing = 0x8CCC0057;
constexpr uint32_t kUnknownAuthenticationType = 0x8CCC011A;
constexpr uint32_t kSsoTokenTooLong = 0x8CCC0135;
}  // namespace QbeResult

namespace Qbe {
constexpr uint32_t kMagicCookie = 0xFFFFDDDD;
constexpr uint32_t kServerVersion = 0x100000;
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kPrefixSize = 8;
// Bytes the framing reads after the prefix, at most.
constexpr uint32_t kMaxBody = 20480;
// Bytes of a received frame at most: header and 20,480 bytes.
constexpr uint32_t kReceivedFrameSize = 20512;
constexpr uint32_t kOutputBufferSize = 16384;
constexpr uint32_t kTrue = 0xFFFFFFFF;

// Offsets of the header fields.
constexpr uint32_t kOffLen = 0;
constexpr uint32_t kOffType = 4;
constexpr uint32_t kOffCookie = 8;
constexpr uint32_t kOffVersion = 12;
constexpr uint32_t kOffPdu = 16;
constexpr uint32_t kOffHeaderSize = 20;
constexpr uint32_t kOffFixedSize = 24;
constexpr uint32_t kOffVariableSize = 28;

// Trace masks: the server's category at the detailed and the error level.
constexpr uint32_t kTraceDetailed = 0x400800;
constexpr uint32_t kTraceError = 0x10800;
constexpr uint32_t kTraceAll = 0x0FFFFFFF;

// The 18 client versions accepted, oldest first.
constexpr uint32_t kAcceptedVersions[] = {0x80000, 0x80001, 0x90000, 0x90001, 0x90002, 0xA0000,
                                          0xA0001, 0xA0002, 0xA0003, 0xB0000, 0xC0000, 0xD0000,
                                          0xD0001, 0xE0000, 0xF0000, 0xF0001, 0xF0002, 0x100000};
bool isAcceptedVersion(uint32_t version);

inline uint32_t load32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
// On a little-endian host one store typed as a word: a store of bytes may
// alias anything, so after each the builders would load their own state
// again.
struct [[gnu::packed]] StoredWord {
    uint32_t v;
};
inline void store32(unsigned char* p, uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        reinterpret_cast<StoredWord*>(p)->v = v;
    else
        for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
}  // namespace Qbe

// The header as values; read from and written to bytes field by field.
struct QBE_Header {
    uint32_t dwLen = 0;
    uint32_t dwType = 0;
    uint32_t dwMagicCookie = 0;
    uint32_t dwProtocolVersion = 0;
    uint32_t dwPDUNumber = 0;
    uint32_t dwHeaderSize = 0;
    uint32_t dwFixedSize = 0;
    uint32_t dwVariableSize = 0;

    // Fields past length read as 0.
    static QBE_Header read(const void* frame, size_t length);
    // Writes the 32 bytes at out.
    void write(unsigned char* out) const;
};

// The first eight bytes of every frame as the framing sees them.
struct QbeTCPPrefix {
    int32_t msgSize = 0;
    int32_t reserved = 0;
    static QbeTCPPrefix read(const unsigned char* bytes8);
};

// The session handler's output buffer; the codec builds one frame into it.
struct CCtiInterfaceMsgBuffer {
    uint32_t mBufferSize = Qbe::kOutputBufferSize;
    uint32_t mMsgSize = 0;
    unsigned char mBuffer[Qbe::kOutputBufferSize] = {};
};

namespace Qbe {
// The header's sizes agree with the bytes received: total = 32 + fixed +
// variable and dwLen = total - 8 (the receiver's check before parsing).
bool sizesAgree(const void* frame, size_t length);
// The request id at 32 when the frame's fixed part holds one.
bool requestIdOf(const void* frame, size_t length, uint32_t& requestId);
}  // namespace Qbe
