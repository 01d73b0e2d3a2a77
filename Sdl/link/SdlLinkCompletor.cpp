/*
 * Decides whether a peer may connect by comparing its protocol version text with the one stored at
 * construction, and logs each refusal with both texts. The peer's application version is logged
 * but has no part in the decision.
 */
#include "Sdl/link/SdlLinkCompletor.h"

#include <cstdio>
#include <cstring>

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

SdlLinkCompletorImpl::SdlLinkCompletorImpl(const char* appProtocolVersion)
{
    std::snprintf(mAppProtocolVersion, sizeof mAppProtocolVersion, "%s", appProtocolVersion ? appProtocolVersion : "");
}

bool SdlLinkCompletorImpl::allowLinkConnection(unsigned nodeId, unsigned appId, const char* appVersion,
                                               const char* appProtocolVersion)
{
    SdlSystemLog* log = sdlRuntime().systemLog();
    // Null texts become empty ones, since they are passed to %s and strncmp below.
    const char* remoteVersion = appVersion ? appVersion : "";
    const char* remoteProtocol = appProtocolVersion ? appProtocolVersion : "";
    if (log)
        log->appTracef(nullptr, 0x80800u,
                       " SdlLinkCompletor::allowLinkConnection - RemoteNodeId: [%d], RemoteAppId: [%d], "
                       "RemoteAppVersion: %s, RemoteAppProtocolVersion: %s",
                       nodeId, appId, remoteVersion, remoteProtocol);
    // With no local version everyone is refused, even a peer whose text is empty too; the
    // comparison below would accept that peer.
    if (mAppProtocolVersion[0] == '\0') {
        if (log)
            log->appTracef(nullptr, 0x10800u,
                           " [Sdl Link Connection Refused] - no AppProtocol version defined. RemoteAppProtocolVersion: "
                           "%s, LocalAppProtocolVersion %s, RemoteNodeId: [%d], RemoteAppId: [%d], RemoteAppVersion: %s",
                           remoteProtocol, mAppProtocolVersion, nodeId, appId, remoteVersion);
        return false;
    }
    // The local text ends within 32 bytes, so this is a full comparison: "1.2" does not match
    // "1.20", and a peer's text of 32 or more characters never matches.
    if (std::strncmp(remoteProtocol, mAppProtocolVersion, 32) == 0) return true;
    if (log)
        log->appTracef(nullptr, 0x10800u,
                       " [Sdl Link Connection Refused] - AppProtocol version mismatch. RemoteAppProtocolVersion: %s, "
                       "LocalAppProtocolVersion %s, RemoteNodeId: [%d], RemoteAppId: [%d], RemoteAppVersion: %s",
                       remoteProtocol, mAppProtocolVersion, nodeId, appId, remoteVersion);
    return false;
}
