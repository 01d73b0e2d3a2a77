#include "Sdl/link/SdlLinkMessages.h"

#include "Sdl/runtime/SdlByteStream.h"

namespace SdlLinkMsg {

namespace {
// The message's header, then its body.
template <class Body>
std::string message(uint32_t totalSize, int32_t msgType, const Body& body)
{
    SdlByteWriter w;
    MsgHeader::wire().put(w, MsgHeader{totalSize, msgType});
    Body::wire().put(w, body);
    return w.bytes();
}

template <class Body>
bool read(const char* data, int length, Body& body)
{
    if (!data || length < 0) return false;
    SdlByteReader r(data, static_cast<size_t>(length));
    return Body::wire().get(r, body);
}
}  // namespace

std::string buildHeader(uint32_t totalSize, int32_t msgType)
{
    SdlByteWriter w;
    MsgHeader::wire().put(w, MsgHeader{totalSize, msgType});
    return w.bytes();
}

std::string buildControl(MsgType type, uint32_t nodeId, uint32_t appId)
{
    return message(kControlSize, type, LinkIds{nodeId, appId});
}

std::string buildVersionInfo(uint32_t nodeId, uint32_t appId, const char* appVersion, const char* protocolVersion)
{
    return message(kVersionSize, VersionInfo,
                   LinkVersionInfo{nodeId, appId, appVersion ? appVersion : "", protocolVersion ? protocolVersion : ""});
}

bool readHeader(const char* data, int length, MsgHeader& header) { return read(data, length, header); }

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

bool readIds(const char* data, int length, LinkIds& ids) { return read(data, length, ids); }

bool readVersionInfo(const char* data, int length, LinkVersionInfo& info) { return read(data, length, info); }

}  // namespace SdlLinkMsg
