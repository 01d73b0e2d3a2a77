// The body of a signal message: name, destination name, sender name (each a
// 32-bit length and the bytes), then the signal's own byte form.

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "Sdl/link/SdlLinkHandler.h"
#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSignal.h"
#include "Sdl/runtime/SdlSystemLog.h"

using namespace SdlLinkMsg;

namespace {
void error(const char* text)
{
    if (sdlRuntime().systemLog()) sdlRuntime().systemLog()->sdlErrorTrace(text, nullptr, nullptr);
}

void putName(SdlByteWriter& w, const char* name)
{
    const size_t n = name ? std::strlen(name) : 0;
    w.put32(static_cast<uint32_t>(n));
    w.putBytes(name, n);
}

// A length of at most 254 and its bytes, seen up to their first zero as
// a text would be; false otherwise. The view is into the body.
bool getName(SdlByteReader& r, std::string_view& out)
{
    if (!r.getCountedView(out, kMaxNameLength)) return false;
    out = out.substr(0, out.find('\0'));
    return true;
}
}  // namespace

bool SdlLinkHandler::appendByteStream(const SdlSignal* signal, std::string& out, int bufferSize)
{
    const size_t before = out.size();
    SdlByteWriter w(out);
    putName(w, signal->mSignalName);
    const SdlProcessId& d = signal->mDestinationPid;
    putName(w, d.hasName() ? d.processName() : nullptr);
    putName(w, d.mSdlAppId == sdlRuntime().appId() ? nullptr : signal->mSenderPid.processName());
    signal->insert(w);
    const int n = static_cast<int>(out.size() - before);
    char text[1024];
    if (n < bufferSize) {
        if (n > kHugeMarshalSize && sdlRuntime().systemLog() && sdlRuntime().trace().on &&
            (sdlRuntime().trace().dataFlags & (SdlSystemLog::traceSdlLinkState | SdlSystemLog::traceSdlLinkMsg))) {
            std::snprintf(text, sizeof text,
                          "Marshalled Data Size is huge. Marshalled Data Size: %d, MarshallDataBuffer: %d", n,
                          bufferSize);
            sdlRuntime().systemLog()->sdlLinkStateTrace(text);
        }
        return true;
    }
    out.resize(before);
    std::snprintf(text, sizeof text,
                  "!!!! Marshalled data size >= Marshal buffer size. MsgName: %s, MsgSize: %d, MarshallDataBuffer: %d",
                  signal->mSignalName, n, bufferSize);
    error(text);
    if (sdlRuntime().systemLog()) sdlRuntime().systemLog()->errAlarmEvent("AlarmClass", "AlarmName", "Error", text);
    return false;
}

int SdlLinkHandler::toByteStream(const SdlSignal* signal, char* buffer, int bufferSize)
{
    std::string body;
    if (!appendByteStream(signal, body, bufferSize)) return 0;
    std::memcpy(buffer, body.data(), body.size());
    return static_cast<int>(body.size());
}

bool SdlLinkHandler::peekSignalName(const char* body, int length, std::string& name)
{
    if (!body || length < 0) return false;
    SdlByteReader r(body, static_cast<size_t>(length));
    std::string_view view;
    if (!getName(r, view)) return false;
    name.assign(view);
    return true;
}

bool SdlLinkHandler::readSignalName(const char* body, int length, ReceivedBody& out)
{
    if (!body || length < 0) return false;
    SdlByteReader r(body, static_cast<size_t>(length));
    if (!getName(r, out.name)) return false;
    out.body = body;
    out.length = length;
    out.afterName = r.position();
    return true;
}

SdlSignal* SdlLinkHandler::fromByteStream(const char* body, int length)
{
    ReceivedBody received;
    if (!readSignalName(body, length, received)) {
        error("SdlLinkHandler::fromByteStream - signal name len error. SHOULD NEVER HAPPEN.");
        return nullptr;
    }
    return fromByteStream(received, SdlSignalType::find(received.name));
}

SdlSignal* SdlLinkHandler::fromByteStream(const ReceivedBody& received, const SdlSignalType* type)
{
    SdlByteReader r(received.body + received.afterName, static_cast<size_t>(received.length) - received.afterName);
    std::string_view destination, sender;
    if (!getName(r, destination)) {
        error("SdlLinkHandler::fromByteStream - Destination Process Name len error. SHOULD NEVER HAPPEN.");
        return nullptr;
    }
    if (!getName(r, sender)) {
        error("SdlLinkHandler::fromByteStream - Source Process Name len error. SHOULD NEVER HAPPEN.");
        return nullptr;
    }
    char text[1024];
    SdlSignal* signal = type ? type->create() : nullptr;
    if (!signal) {
        std::snprintf(text, sizeof text, "Signal not supported by this node. SignalName: %-30s",
                      std::string(received.name).c_str());
        error(text);
        return nullptr;
    }
    SdlByteReader payload(received.body + received.afterName + r.position(), r.remaining());
    if (!signal->extract(payload)) {
        std::snprintf(text, sizeof text, "SdlLinkHandler::fromByteStream - byte form of %s does not read: dropped",
                      signal->mSignalName);
        error(text);
        delete signal;
        return nullptr;
    }
    SdlSignal::resolve(*signal, destination, sender);
    return signal;
}
