#pragma once
// The bytes the manager reads and writes itself: the header words of a
// client's first frames, their checks, the fields of provider init and open,
// and the failure response it answers refused frames with.

#include <cstdint>
#include <string>

#include "qbe/QbeFrame.h"

namespace plexor_manager {

namespace code {
constexpr uint32_t kUnknownFailure = QbeResult::kNullInput;
constexpr uint32_t kMaxProviders = 0x8CCC0047;
constexpr uint32_t kVersionNotSupported = QbeResult::kIncompatibleVersion;
constexpr uint32_t kIllegalHeader = QbeResult::kUnrecognizablePdu;
constexpr uint32_t kIllegalFormat = QbeResult::kItemOutsideVariablePart;
constexpr uint32_t kProviderNotOpen = 0x8CCC0061;
constexpr uint32_t kHandlerNotCreated = 0x8CCC00C5;
constexpr uint32_t kAlreadyInit = 0x8CCC013C;
constexpr uint32_t kInitNotDone = 0x8CCC013D;
}  // namespace code

// Lengths counted after the 8-byte prefix.
constexpr uint32_t kMinFrameBody = 24;
constexpr uint32_t kMaxFrameBody = 20504;

constexpr uint32_t kPduFailureResponse = 0;
constexpr uint32_t kPduProviderOpen = 3;
constexpr uint32_t kPduProviderInit = 310;
constexpr uint32_t kInitRequiredFrom = 0xF0000;
constexpr uint32_t kAuthTypeFrom = 0xC0000;

// Offsets from the start of the frame, prefix included.
namespace at {
constexpr uint32_t kRequestId = 32;
constexpr uint32_t kProviderName = 36;
constexpr uint32_t kInitApplicationName = 52;
constexpr uint32_t kLoginName = 52;
constexpr uint32_t kLoginNameSize = 56;
constexpr uint32_t kLoginNameUnits = 60;
constexpr uint32_t kOpenApplicationName = 88;
constexpr uint32_t kLoginPriority = 116;
constexpr uint32_t kAuthType = 132;
}  // namespace at

constexpr uint32_t kMaxLoginUnits = 129;
constexpr uint32_t kMaxNameChars = 255;

// A received frame rebuilt with its prefix: word 0 the length after the
// prefix, word 1 zero. Words past the end read as 0.
class FrameView {
public:
    FrameView(const unsigned char* bytes, uint32_t length) : mBytes(bytes), mLength(length) {}
    uint32_t word(uint32_t offset) const;
    uint32_t cookie() const;
    uint32_t version() const;
    uint32_t pdu() const;
    uint32_t headerSize() const;
    uint32_t fixedSize() const;
    uint32_t variableSize() const;
    uint32_t requestId() const { return word(at::kRequestId); }
    // The header's three sizes less the prefix (all unsigned).
    uint32_t statedBody() const { return headerSize() + fixedSize() + variableSize() - 8; }
    // 0, or kIllegalHeader for a bad cookie, kVersionNotSupported for a
    // version outside the accepted list.
    uint32_t check() const;
    // 0 when the reference (offset, size) lies inside the variable part.
    uint32_t checkReference(uint32_t offset, uint32_t size) const;
    // The zero-terminated text a valid reference names, at most max bytes.
    std::string text(uint32_t refAt, uint32_t max) const;
    const unsigned char* bytes() const { return mBytes; }
    uint32_t length() const { return mLength; }

private:
    const unsigned char* mBytes;
    uint32_t mLength;
};

// The whole failure response, prefix included.
std::string failureResponse(uint32_t requestId, uint32_t result, const std::string& text);

// The text of a version refusal.
std::string versionRefusalText(uint32_t clientVersion);
extern const char* const kCompatibleVersionsText;

}  // namespace plexor_manager
