#pragma once
// The protocol engine of one link: connects or waits for the peer, exchanges
// the connection attempt and the version information, polls and answers
// polls, puts the link in and out of service, marshals signals out and
// unmarshals them in, and reconnects after failures. It runs under the link
// control's lock (on the control's thread, or a sender's for signals out)
// and sends in the link control's name.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Sdl/link/SdlLinkMessages.h"
#include "Sdl/link/SdlLinkTypeMemo.h"
#include "Sdl/runtime/SdlProcessId.h"

class SdlLink;
class SdlLinkControl;
class SdlSignal;
class SdlSignalType;
class SdlConnectionInd;
class SdlConnectRsp;
class SdlConnectErrRsp;
class SdlReConnectTimer;
class SdlGetHostByNameRsp;
class SdlGetHostByNameErr;
class SdlGetHostByNameTimer;
class SdlDataInd;
class SdlPollReqTimer;
class SdlCloseInd;
class SdlLinkWriteLane;

class SdlLinkHandler {
public:
    typedef SdlLinkMsg::MsgHeader MsgHeader;
    typedef SdlLinkMsg::MsgType MsgType;

    enum LinkState : int32_t { NotStarted = 0, Connecting = 1, Connected = 2, InService = 3, Closing = 4, CloseComplete = 5 };
    static const char* linkStateName(int32_t state);

    static SdlLinkHandler* create(SdlLink* link, unsigned nodeId, unsigned appId, const char* host, int port,
                                  bool serverFlag, SdlLinkControl* parent);
    ~SdlLinkHandler();

    void start();
    bool acceptConnectionAttempt(SdlConnectionInd& indication);
    bool process(SdlConnectRsp& response);
    void process(SdlConnectErrRsp& response);
    void process(SdlReConnectTimer& timer);
    void process(SdlGetHostByNameRsp& response);
    void process(SdlGetHostByNameErr& response);
    void process(SdlGetHostByNameTimer& timer);
    // Every link message in the indication, in order, until one takes the link down.
    void process(SdlDataInd& indication);
    // The same for messages side by side in a buffer.
    void process(const char* data, int length);
    void process(SdlPollReqTimer& timer);
    void process(SdlCloseInd& indication);
    // The sender's thread, under the link control's lock: takes the signal when in service.
    bool enqueue(SdlSignal* signal);
    void deleteLink();

    // The body of a signal message; 0 when it does not fit the buffer (traced).
    static int toByteStream(const SdlSignal* signal, char* buffer, int bufferSize);
    // The same body appended to `out`; false (traced, `out` as it was) when
    // it is not shorter than bufferSize.
    static bool appendByteStream(const SdlSignal* signal, std::string& out, int bufferSize);
    // The signal of a received body, or null (traced) for a bad name length,
    // an unknown name or a payload that does not read.
    static SdlSignal* fromByteStream(const char* body, int length);
    // The signal name at the start of a body; false when its length is bad.
    static bool peekSignalName(const char* body, int length, std::string& name);
    // A received body whose name is read, and the rest still to read.
    struct ReceivedBody {
        std::string_view name;   // into the body
        const char* body = nullptr;
        int length = 0;
        size_t afterName = 0;
    };
    static bool readSignalName(const char* body, int length, ReceivedBody& out);
    // The signal of a body whose name was read, as the type found for that
    // name (null when none) makes it; null (traced) as fromByteStream.
    static SdlSignal* fromByteStream(const ReceivedBody& received, const SdlSignalType* type);

    LinkState linkState() const { return mLinkState; }
    bool isServer() const { return serverFlag; }
    unsigned backoffFactor() const { return mGetHostByNameBackoffTimer; }
    const char* remoteIPAddress() const { return remoteIPAddr; }
    const SdlProcessId& tcpPid() const { return mTCPPid; }
    int pollRequestsSent() const { return pollReqSent; }

    static constexpr int PollTraceThrottle = 0;

private:
    SdlLinkHandler(SdlLink* link, unsigned nodeId, unsigned appId, const char* host, int port, bool serverFlag,
                   SdlLinkControl* parent);
    void waitForConnection();
    void connectToPeer();
    void enterConnecting();
    void enterConnected(const SdlProcessId& tcpPid);
    void startGetHostByNameTimer();
    void processMessage(const char* message, int length);
    bool read(const char* message, int length, char* out, int bytes);
    void handlePollRequest(const SdlLinkMsg::LinkIds& ids);
    void handlePollResponse(const SdlLinkMsg::LinkIds& ids);
    void handleVersionInfo(const char* body, int length);
    void handleSdlSignal(const char* body, int length);
    void sendPollRequest();
    // Whether this side's reading of the connection was held back since the
    // last look: a poll answer may then wait unread in the socket.
    bool readingHeldBack();
    // The write lane of the connection now, or null.
    SdlLinkWriteLane* lane();
    void attemptToSetLinkInService();
    void closeConnection(const char* reason, bool adminClose);
    void send(SdlSignal* signal);
    void send(const std::string& message);
    bool numericRemote() const;

    void errorTrace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void stateTrace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void debugTrace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void pollInTrace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void pollOutTrace(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::string pollReqMsg;
    std::string pollRspMsg;
    std::string connectionAttemptMsg;
    std::string versionInfoMsg;
    int pollReqSent = 0;
    int pollRspReceived = 0;
    int localPollThrottleCnt = 0;
    int peerPollThrottleCnt = 0;
    bool initialLocalPollCompleted = false;
    bool initialRemotePollCompleted = false;
    int messagesSent = 0;
    long totalBytesSent = 0;
    bool activeSinceLastPoll = false;
    SdlProcessId mTCPPid;
    // The write lane of the connection named beside it.
    std::shared_ptr<SdlLinkWriteLane> mLane;
    SdlProcessId mLanePid;
    uint64_t mReadHoldMark = 0;
    std::string peerIPAddress;
    unsigned peerPort = 0;
    unsigned localPort = 0;
    LinkState mLinkState = NotStarted;
    SdlLink* sdlLink;
    unsigned remoteNodeId;
    unsigned remoteAppId;
    char remoteHostName[255];
    char remoteIPAddr[257];
    int remotePortNumber;
    bool serverFlag;
    SdlLinkControl* mParent;
    unsigned mGetHostByNameBackoffTimer = 1;
    size_t mReadOffset = 0;
    // The types this link's signals were named by, read as the handler is.
    SdlLinkTypeMemo mTypes;
};
