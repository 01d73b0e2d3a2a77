#pragma once
// The link message format: an 8-byte header {totalSize, msgType}, the
// 16-byte control messages (poll request and response, connection attempt),
// the 528-byte version information and the limits of both sides. Integers
// are 32-bit little-endian, written and read field by field.

#include <cstdint>
#include <string>

#include "Sdl/link/SdlLinkFields.h"

namespace SdlLinkMsg {

enum MsgType : int32_t {
    NotValid = 0,
    PollReq = 1,
    PollRsp = 2,
    SdlSig = 3,
    ConnectionAttempt = 4,
    VersionInfo = 5,
    MaxMsgType = 6,
};

constexpr int32_t kHeaderSize = 8;
constexpr int32_t kControlSize = 16;
constexpr int32_t kVersionTextSize = 256;
constexpr int32_t kVersionBodySize = 520;
constexpr int32_t kVersionSize = 528;

struct MsgHeader {
    uint32_t totalSize = 0;   // the header's 8 bytes included
    int32_t msgType = NotValid;
    template <class S = MsgHeader> static constexpr auto wire() { return SdlLinkFields::raw<kHeaderSize>(&S::totalSize, &S::msgType); }
};

// Node and application of the sender, the body of every control message.
struct LinkIds {
    uint32_t sdlNodeId = 0;
    uint32_t sdlAppId = 0;
    template <class S = LinkIds> static constexpr auto wire()
    {
        return SdlLinkFields::raw<kControlSize - kHeaderSize>(&S::sdlNodeId, &S::sdlAppId);
    }
};

// Each text cut to 255 characters and zero-filled to 256; read back up to
// its first zero.
struct LinkVersionInfo {
    uint32_t sdlNodeId = 0;
    uint32_t sdlAppId = 0;
    std::string appVersion;
    std::string appProtocolVersion;
    template <class S = LinkVersionInfo> static constexpr auto wire()
    {
        typedef S V;
        return SdlLinkFields::raw<kVersionBodySize>(&V::sdlNodeId, &V::sdlAppId,
                                                    SdlFields::fixedText<kVersionTextSize>(&V::appVersion),
                                                    SdlFields::fixedText<kVersionTextSize>(&V::appProtocolVersion));
    }
};
constexpr int32_t kMaxBodyRead = 50000;        // largest body the protocol reads
constexpr int32_t kMaxSignalBody = 49999;      // largest signal body the handler takes
constexpr int32_t kMarshalBufferSize = 49992;  // a marshalled signal must be shorter
constexpr int32_t kHugeMarshalSize = 40000;    // above this the sender traces
constexpr uint32_t kMaxNameLength = 254;

std::string buildHeader(uint32_t totalSize, int32_t msgType);
// {16, type, node, application}
std::string buildControl(MsgType type, uint32_t nodeId, uint32_t appId);
// {528, 5, node, application, version text, protocol version text}.
std::string buildVersionInfo(uint32_t nodeId, uint32_t appId, const char* appVersion, const char* protocolVersion);

// False when fewer bytes than a header were given.
bool readHeader(const char* data, int length, MsgHeader& header);
// The bytes after the header that a received header announces; false when
// its total is smaller than the header itself.
bool bodySize(const MsgHeader& header, uint32_t& body);
// The message type at offset 4, NotValid when the message is shorter.
int32_t messageType(const char* data, int length);
bool readIds(const char* data, int length, LinkIds& ids);
bool readVersionInfo(const char* data, int length, LinkVersionInfo& info);

}  // namespace SdlLinkMsg
