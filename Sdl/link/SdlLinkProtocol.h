#pragma once
// The socket protocol of links: frames the TCP stream into whole link
// messages (one SdlDataInd to the owner per message, header included) and
// writes the messages the link handler sends, control messages ahead of
// queued signals.

#include <list>

#include "Sdl/link/SdlLinkMessages.h"
#include "Sdl/net/SdlSocketProtocol.h"
#include "Sdl/runtime/SdlOS.h"

class SdlLinkProtocol : public SdlSocketProtocol {
public:
    SdlLinkProtocol(SdlSocket* socket, SdlSocketProtocolFactory* factory);
    ~SdlLinkProtocol() override;

    void start() override;
    void start(const char*, int, const sockaddr_storage*, unsigned) override {}
    void handleWriteReq(SdlWriteReq& request) override;
    void handleReadComplete(const char* data, int length) override;
    void handleReadComplete(const char*, int, const sockaddr_storage*, unsigned) override {}
    void handleWriteComplete() override;
    void cleanupWriteSignal();

    // The requests waiting to be written, in order (for tests).
    size_t queuedWrites();

    static bool mInitialized;

private:
    void readHeader();
    void deliver(const char* data, int length);
    void write(SdlWriteReq* request);

    SdlLinkMsg::MsgHeader mCurHeader;
    bool mReadingHeader = true;
    SdlMutex mWriteMutex;
    std::list<SdlWriteReq*> mWriteQueue;
    SdlWriteReq* mCurWriteSignal = nullptr;
};

class SdlLinkProtocolFactory : public SdlSocketProtocolFactory {
public:
    SdlLinkProtocolFactory() : SdlSocketProtocolFactory("SdlLinkProtocol") {}
    SdlSocketProtocol* createCopy(SdlSocket* socket) override { return new SdlLinkProtocol(socket, this); }
    // The program's one factory.
    static SdlLinkProtocolFactory& instance();
};
