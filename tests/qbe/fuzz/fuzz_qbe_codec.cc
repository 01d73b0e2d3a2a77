// Random frames into the codec: every parse and a build of the failure
// answer must stay inside the bytes given, under the sanitizers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "qbe/CQBEInterface.h"
#include "qbe/QbeCodec.h"

namespace {
// Every PDU a message group reads.
const std::vector<uint32_t>& requestPdus()
{
    static const std::vector<uint32_t> all = [] {
        std::vector<uint32_t> v;
        for (const auto* group : QbeCodec::parseGroups())
            for (const QbeParseEntry& e : *group) v.push_back(e.pdu);
        return v;
    }();
    return all;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so any read past the frame is caught.
    std::vector<uint8_t> frame(data, data + size);
    // Mostly well-formed headers, so the fuzzer reaches the message parsers:
    // the first byte picks raw, or a good cookie with an accepted version; a
    // PDU the codec does not read becomes one it does (seeds keep theirs).
    if (size >= 32 && data[0] % 8 != 0) {
        Qbe::store32(frame.data() + Qbe::kOffCookie, Qbe::kMagicCookie);
        uint32_t v = Qbe::kAcceptedVersions[data[1] % std::size(Qbe::kAcceptedVersions)];
        Qbe::store32(frame.data() + Qbe::kOffVersion, v);
        const std::vector<uint32_t>& pdus = requestPdus();
        uint32_t pdu = Qbe::load32(frame.data() + Qbe::kOffPdu);
        if (data[0] % 8 != 1 && std::find(pdus.begin(), pdus.end(), pdu) == pdus.end())
            Qbe::store32(frame.data() + Qbe::kOffPdu, pdus[data[2] % pdus.size()]);
    }
    static CQBEInterface codec;
    static QbeRequestArea area;
    static CCtiInterfaceMsgBuffer out;
    uint32_t result = codec.Parse(frame.data(), frame.size(), area);
    if (result != 0) codec.BuildFailureResponse(&out, frame.data(), frame.size(), result, "fuzz");
    codec.adaptToClientProtocolVersion(Qbe::kServerVersion);
    return 0;
}
