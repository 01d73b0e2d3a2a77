// Random bytes from a server, cut into frames as the library's reader cuts
// them (the first word of the 8-byte prefix is the length that follows,
// refused below the header or above the largest frame), and each frame
// read as the session reads it: its sizes checked, then decoded into its
// object, whose members are then visited, named and printed as JSON.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientObjects.h"
#include "client/ClientTransport.h"
#include "qbe/QbeClientCodec.h"
#include "qbe/QbeFrame.h"

namespace {
void readOne(const std::vector<char>& frame)
{
    if (!Qbe::sizesAgree(frame.data(), frame.size())) return;
    std::unique_ptr<CCtiApiObject> object;
    if (QbeClientCodec::parseMessage(frame.data(), frame.size(), object) != 0 || !object) return;
    const std::string json = plexorclient::toJson(*object);
    (void)json;
    (void)plexorclient::callStateOf(*object);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (size_t at = 0; size - at >= Qbe::kPrefixSize;) {
        const uint32_t length = Qbe::load32(data + at);
        if (length < Qbe::kHeaderSize - Qbe::kPrefixSize || length > plexorclient::ClientTransport::kMaxFrame) break;
        if (size - at - Qbe::kPrefixSize < length) break;
        // An exact copy, so a read past the frame is caught.
        const std::vector<char> frame(data + at, data + at + Qbe::kPrefixSize + length);
        at += frame.size();
        readOne(frame);
    }
    return 0;
}
