#pragma once
// The application's rule for accepting a peer after the version exchange:
// the peer's application protocol version text must equal ours.

#include "Sdl/runtime/SdlServiceInterfaces.h"

class SdlLinkCompletorImpl : public SdlLinkCompletor {
public:
    // At most 31 characters of the local protocol version are kept.
    explicit SdlLinkCompletorImpl(const char* appProtocolVersion);
    bool allowLinkConnection(unsigned nodeId, unsigned appId, const char* appVersion,
                             const char* appProtocolVersion) override;

    char mAppProtocolVersion[32];
};
