#include "qbe/QbeFrame.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Qbe {

bool isAcceptedVersion(uint32_t version)
{
    return std::find(std::begin(kAcceptedVersions), std::end(kAcceptedVersions), version) !=
           std::end(kAcceptedVersions);
}

bool sizesAgree(const void* frame, size_t length)
{
    QBE_Header h = QBE_Header::read(frame, length);
    if (length < kHeaderSize) return false;
    uint64_t total = uint64_t{kHeaderSize} + h.dwFixedSize + h.dwVariableSize;
    return total == length && uint64_t{h.dwLen} + kPrefixSize == length;
}

bool requestIdOf(const void* frame, size_t length, uint32_t& requestId)
{
    QBE_Header h = QBE_Header::read(frame, length);
    if (h.dwFixedSize < 4 || length < kHeaderSize + 4) return false;
    requestId = load32(static_cast<const unsigned char*>(frame) + kHeaderSize);
    return true;
}

}  // namespace Qbe

QBE_Header QBE_Header::read(const void* frame, size_t length)
{
    const auto* p = static_cast<const unsigned char*>(frame);
    auto at = [&](uint32_t off) { return p && off + 4 <= length ? Qbe::load32(p + off) : 0u; };
    QBE_Header h;
    h.dwLen = at(Qbe::kOffLen);
    h.dwType = at(Qbe::kOffType);
    h.dwMagicCookie = at(Qbe::kOffCookie);
    h.dwProtocolVersion = at(Qbe::kOffVersion);
    h.dwPDUNumber = at(Qbe::kOffPdu);
    h.dwHeaderSize = at(Qbe::kOffHeaderSize);
    h.dwFixedSize = at(Qbe::kOffFixedSize);
    h.dwVariableSize = at(Qbe::kOffVariableSize);
    return h;
}

void QBE_Header::write(unsigned char* out) const
{
    const uint32_t words[] = {dwLen, dwType, dwMagicCookie, dwProtocolVersion,
                              dwPDUNumber, dwHeaderSize, dwFixedSize, dwVariableSize};
    for (int i = 0; i < 8; ++i) Qbe::store32(out + 4 * i, words[i]);
}

QbeTCPPrefix QbeTCPPrefix::read(const unsigned char* bytes8)
{
    return {static_cast<int32_t>(Qbe::load32(bytes8)), static_cast<int32_t>(Qbe::load32(bytes8 + 4))};
}

