#include "Sdl/link/SdlLinkMessages.h"

#include "Sdl/runtime/SdlByteStream.h"

namespace SdlLinkMsg {

std::string buildHeader(uint32_t totalSize, int32_t msgType)
{
    SdlByteWriter w;
    w.put32(totalSize);
    w.put32(static_cast<uint32_t>(msgType));
    return w.bytes();
}

std::string buildControl(MsgType type, uint32_t nodeId, uint32_t appId)
{
    SdlByteWriter w;
    w.put32(kControlSize);
    w.put32(static_cast<uint32_t>(type));
    w.put32(nodeId);
    w.put32(appId);
    return w.bytes();
}

std::string buildVersionInfo(uint32_t nodeId, uint32_t appId, const char* appVersion, const char* protocolVersion)
{
    SdlByteWriter w;
    w.put32(kVersionSize);
    w.put32(VersionInfo);
    w.put32(nodeId);
    w.put32(appId);
    // At most 255 characters, so the field always ends with a zero.
    w.putFixedText(appVersion, kVersionTextSize - 1);
    w.putZeros(1);
    w.putFixedText(protocolVersion, kVersionTextSize - 1);
    w.putZeros(1);
    return w.bytes();
}

bool readHeader(const char* data, int length, MsgHeader& header)
{
    if (!data || length < kHeaderSize) return false;
    SdlByteReader r(data, static_cast<size_t>(length));
    uint32_t size = 0, type = 0;
    r.get32(size);
    r.get32(type);
    header.totalSize = size;
    header.msgType = static_cast<int32_t>(type);
    return true;
}

bool bodySize(const MsgHeader& header, uint32_t& body)
{
    if (header.totalSize < static_cast<uint32_t>(kHeaderSize)) return false;
    body = header.totalSize - static_cast<uint32_t>(kHeaderSize);
    return true;
}

int32_t messageType(const char* data, int length)
{
    MsgHeader h;
    return readHeader(data, length, h) ? h.msgType : NotValid;
}

bool readIds(const char* data, int length, LinkIds& ids)
{
    if (!data || length < 8) return false;
    SdlByteReader r(data, static_cast<size_t>(length));
    return r.get32(ids.sdlNodeId) && r.get32(ids.sdlAppId);
}

namespace {
std::string fixedText(SdlByteReader& r)
{
    char field[kVersionTextSize + 1] = {};
    if (!r.getBytes(field, kVersionTextSize)) return std::string();
    return std::string(field);   // ends at the first zero or at the field's end
}
}  // namespace

bool readVersionInfo(const char* data, int length, LinkVersionInfo& info)
{
    if (!data || length < kVersionBodySize) return false;
    SdlByteReader r(data, static_cast<size_t>(length));
    r.get32(info.sdlNodeId);
    r.get32(info.sdlAppId);
    info.appVersion = fixedText(r);
    info.appProtocolVersion = fixedText(r);
    return !r.failed();
}

}  // namespace SdlLinkMsg
