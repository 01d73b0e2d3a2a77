#include "Sdl/link/SdlLinkSignals.h"

#include <cstdio>
#include <cstring>

#include "Sdl/runtime/SdlDumpDataBuffer.h"

SdlSignalTypeT<SdlLinkISV> SdlLinkISV::myType("SdlLinkISV");
SdlSignalTypeT<SdlLinkOOS> SdlLinkOOS::myType("SdlLinkOOS");
SdlGetHostByNameTimerType SdlGetHostByNameTimer::myType;
SdlListenTimerType SdlListenTimer::myType;
SdlReConnectTimerType SdlReConnectTimer::myType;
SdlPollReqTimerType SdlPollReqTimer::myType;
SdlLinkDoSTimerType SdlLinkDoSTimer::myType;

void SdlLinkStatusSignal::dumpData(SdlDumpDataBuffer& buffer) const
{
    unsigned char bytes[8];
    std::memcpy(bytes, &sdlLinkId.nodeId, 4);
    std::memcpy(bytes + 4, &sdlLinkId.appId, 4);
    char text[24];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x %02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3],
                  bytes[4], bytes[5], bytes[6], bytes[7]);
    buffer.addData(text);
}
