// Random bytes into the TFTP readers: a client's request datagram, an owner's
// transfer record and the client's acknowledgements of a transfer. A record
// that reads must write the bytes it was read from.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Sdl/net/tftp/SdlTftpServerProtocol.h"

namespace {
void crash(const char* what)
{
    std::fprintf(stderr, "fuzz_tftp_readers: %s\n", what);
    __builtin_trap();
}

std::string bytesOf(const SdlDataBuffer& b) { return std::string(b.data(), static_cast<size_t>(b.length())); }

void readRecord(const std::vector<char>& bytes)
{
    SdlDataBuffer in;
    in.modifyDataBlock(static_cast<int32_t>(bytes.size()), bytes.data());
    TFTPTransfer t;
    if (!t.readFrom(in)) return;
    SdlDataBuffer out;
    t.writeTo(out);
    TFTPTransfer back;
    if (!back.readFrom(out)) crash("a written record does not read back");
    SdlDataBuffer again;
    back.writeTo(again);
    if (bytesOf(again) != bytesOf(out)) crash("a record read back writes other bytes");
}

// The first 16 bits give the length of a buffer transfer; the rest are
// acknowledgements of four bytes each.
void acknowledge(const std::vector<char>& bytes)
{
    if (bytes.size() < 2) return;
    const size_t length = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8;
    const std::vector<unsigned char> file(length, 'f');
    TFTPTransfer t(file.data(), file.size());
    int size = 0;
    t.nextPacketFor(nullptr, 0, size);
    for (size_t at = 2; at + 4 <= bytes.size() && size > 0; at += 4) {
        const unsigned char* p = t.nextPacketFor(bytes.data() + at, 4, size);
        if (p && (size < 4 || size > TFTPTransfer::kPacketSize)) crash("a packet outside its size");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    // An exact copy, so a read past the bytes is caught.
    const std::vector<char> bytes(data + 1, data + size);
    switch (data[0] % 3) {
    case 0: {
        std::string name;
        TFTPTransfer::getRequest(bytes.data(), static_cast<int>(bytes.size()), name);
        break;
    }
    case 1:
        readRecord(bytes);
        break;
    default:
        acknowledge(bytes);
        break;
    }
    return 0;
}
