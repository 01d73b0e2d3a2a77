/*
 * Reads header words and text fields out of a received frame and builds the reply to a refused
 * one. Reads go through FrameView::word or the limits in text, so a short frame yields zeros or
 * shorter text. checkReference works from the sizes the frame states, and text adds the limit of
 * the bytes received.
 */
#include "server/manager/PlexorWire.h"

#include <cstdio>

#include "qbe/QbeFrame.h"

namespace plexor_manager {
namespace {
constexpr uint32_t kFailureFixedSize = 16;
constexpr uint32_t kFailureTextOffset = 48;
constexpr size_t kVersionTextChars = 200;
}  // namespace

// The header's extern declaration gives this const pointer external linkage; without it the name
// would be local to this source file.
const char* const kCompatibleVersionsText =
    "0x00080000, 0x00080001, 0x00090000, 0x00090001, 0x00090002, 0x000A0000, 0x000A0001, 0x000A0002, "
    "0x000A0003, 0x000B0000, 0x000C0000, 0x000D0000, 0x000D0001, 0x000E0000, 0x000F0000, 0x000F0001,0x000F0002, "
    "0x00100000";

uint32_t FrameView::word(uint32_t offset) const
{
    // Testing the offset first keeps mLength - offset from wrapping. With length 30, offset 28
    // leaves 2 bytes and reads as 0.
    if (offset > mLength || mLength - offset < 4) return 0;
    return Qbe::load32(mBytes + offset);
}
uint32_t FrameView::cookie() const { return word(Qbe::kOffCookie); }
uint32_t FrameView::version() const { return word(Qbe::kOffVersion); }
uint32_t FrameView::pdu() const { return word(Qbe::kOffPdu); }
uint32_t FrameView::headerSize() const { return word(Qbe::kOffHeaderSize); }
uint32_t FrameView::fixedSize() const { return word(Qbe::kOffFixedSize); }
uint32_t FrameView::variableSize() const { return word(Qbe::kOffVariableSize); }

uint32_t FrameView::check() const
{
    if (cookie() != Qbe::kMagicCookie) return code::kIllegalHeader;
    return Qbe::isAcceptedVersion(version()) ? 0 : code::kVersionNotSupported;
}

uint32_t FrameView::checkReference(uint32_t offset, uint32_t size) const
{
    if (offset == 0 && size == 0) return 0;
    // The sums are 64-bit because the frame states both sizes, and in 32 bits two large ones could
    // wrap to a small end.
    const uint64_t start = uint64_t{Qbe::kHeaderSize} + fixedSize();
    const uint64_t end = start + variableSize();
    if (offset < start || offset > end || size > end - offset) return code::kIllegalFormat;
    return 0;
}

std::string FrameView::text(uint32_t refAt, uint32_t max) const
{
    const uint32_t offset = word(refAt), size = word(refAt + 4);
    if (checkReference(offset, size) != 0 || size == 0) return std::string();
    std::string out;
    for (uint32_t i = 0; i < size && i < max && offset + i < mLength && mBytes[offset + i]; ++i)
        out.push_back(static_cast<char>(mBytes[offset + i]));
    return out;
}

std::string failureResponse(uint32_t requestId, uint32_t result, const std::string& text)
{
    // The size counts the terminating zero, which the zero-filled string already supplies: for
    // "abc" textSize is 4 and total is 52.
    const uint32_t textSize = static_cast<uint32_t>(text.size()) + 1;
    const uint32_t total = kFailureTextOffset + textSize;
    std::string out(total, '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    const uint32_t words[] = {total - Qbe::kPrefixSize, 0, Qbe::kMagicCookie, Qbe::kServerVersion,
                              kPduFailureResponse, Qbe::kHeaderSize, kFailureFixedSize, textSize,
                              requestId, result, kFailureTextOffset, textSize};
    // The twelve words fill bytes 0 to 47, so the text starts right after them at 48.
    for (size_t i = 0; i < sizeof words / sizeof words[0]; ++i) Qbe::store32(p + 4 * i, words[i]);
    text.copy(out.data() + kFailureTextOffset, text.size());
    return out;
}

std::string versionRefusalText(uint32_t clientVersion)
{
    // Formatted whole, then cut to its stated size.
    char buffer[2 * kVersionTextChars] = {};
    std::snprintf(buffer, sizeof buffer,
                  "Protocol version not supported - current version:%0X . compatible versions:%s - App version:%0X",
                  Qbe::kServerVersion, kCompatibleVersionsText, clientVersion);
    return std::string(buffer).substr(0, kVersionTextChars);
}

}  // namespace plexor_manager
