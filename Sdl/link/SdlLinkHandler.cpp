/*
 * Runs the connection of one link: it resolves the host, connects or waits for the peer, trades
 * version and poll messages, and then carries signals both ways. mLinkState decides what is
 * accepted at any moment, and the link goes InService once both sides' first polls have been seen
 * to work. Received bytes pass through processMessage() to the router; outgoing signals pass
 * through enqueue() and send() to the write lane or the TCP connection. Failures meet in
 * closeConnection(), which starts over unless the close is administrative. Requests and timers go
 * out through mParent with the link's key.
 */
#include "Sdl/link/SdlLinkHandler.h"

#include <arpa/inet.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Sdl/link/SdlLink.h"
#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/link/SdlLinkFamilies.h"
#include "Sdl/link/SdlLinkProtocol.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetResolveSignals.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

using namespace SdlLinkMsg;

namespace {
SdlSystemLog* log() { return sdlRuntime().systemLog(); }

// All the given bits must be set, so debugTrace(), which asks for two, stays silent when only one
// is on. False also when there is no system log, which lets the callers use log() afterwards
// without a test.
bool traceBits(uint32_t bits)
{
    return log() && sdlRuntime().trace().on && (sdlRuntime().trace().dataFlags & bits) == bits;
}

// inet_pton takes only four dotted decimal numbers, so host names, shortened forms and IPv6 text
// are all false and go to the resolver.
bool isNumericV4(const char* text)
{
    in_addr a;
    return text && inet_pton(AF_INET, text, &a) == 1;
}

// The size is fixed here, so text must have room for 1024 bytes, as the buffer of LINK_TRACE_BODY
// has. Longer output is cut.
void format(char* text, const char* fmt, va_list ap) { std::vsnprintf(text, 1024, fmt, ap); }
}  // namespace

// A macro because va_start must stand in the variadic function itself. It declares text for the
// lines after it, and is placed behind the trace test so that nothing is formatted for a trace
// that is off.
#define LINK_TRACE_BODY(fmt)  \
    char text[1024];          \
    va_list ap;               \
    va_start(ap, fmt);        \
    format(text, fmt, ap);    \
    va_end(ap)

void SdlLinkHandler::errorTrace(const char* fmt, ...)
{
    if (!log()) return;
    LINK_TRACE_BODY(fmt);
    log()->sdlErrorTrace(text, nullptr, nullptr);
}

void SdlLinkHandler::stateTrace(const char* fmt, ...)
{
    if (!traceBits(SdlSystemLog::traceSdlLinkState)) return;
    LINK_TRACE_BODY(fmt);
    log()->sdlLinkStateTrace(text);
}

void SdlLinkHandler::debugTrace(const char* fmt, ...)
{
    if (!traceBits(SdlSystemLog::traceSdlLinkState | SdlSystemLog::traceSdlLinkMsg)) return;
    LINK_TRACE_BODY(fmt);
    log()->sdlLinkStateTrace(text);
}

void SdlLinkHandler::pollInTrace(const char* fmt, ...)
{
    if (!traceBits(SdlSystemLog::traceSdlLinkPoll)) return;
    LINK_TRACE_BODY(fmt);
    log()->sdlLinkPollInTrace(text);
}

void SdlLinkHandler::pollOutTrace(const char* fmt, ...)
{
    if (!traceBits(SdlSystemLog::traceSdlLinkPoll)) return;
    LINK_TRACE_BODY(fmt);
    log()->sdlLinkPollOutTrace(text);
}

// The state is the index, so the names must keep the order of the states, with CloseComplete last.
const char* SdlLinkHandler::linkStateName(int32_t state)
{
    static const char* const names[] = {"NotStarted", "Connecting", "Connected", "InService", "Closing", "CloseComplete"};
    return state >= 0 && state <= CloseComplete ? names[state] : "Unknown";
}

SdlLinkHandler* SdlLinkHandler::create(SdlLink* link, unsigned nodeId, unsigned appId, const char* host, int port,
                                       bool serverFlag, SdlLinkControl* parent)
{
    return new SdlLinkHandler(link, nodeId, appId, host, port, serverFlag, parent);
}

SdlLinkHandler::SdlLinkHandler(SdlLink* link, unsigned nodeId, unsigned appId, const char* host, int port,
                               bool server, SdlLinkControl* parent)
    : sdlLink(link), remoteNodeId(nodeId), remoteAppId(appId), remotePortNumber(port), serverFlag(server),
      mParent(parent)
{
    std::snprintf(remoteHostName, sizeof remoteHostName, "%s", host ? host : "");
    // Holds the configured name until a resolver answer overwrites it. numericRemote() looks at
    // this text to tell whether resolving is still to be done.
    std::snprintf(remoteIPAddr, sizeof remoteIPAddr, "%s", remoteHostName);
    const uint32_t node = sdlRuntime().nodeId(), app = sdlRuntime().appId();
    // These four messages carry only this application's own data, so they are built once and sent
    // again unchanged.
    pollReqMsg = buildControl(PollReq, node, app);
    pollRspMsg = buildControl(PollRsp, node, app);
    connectionAttemptMsg = buildControl(ConnectionAttempt, node, app);
    versionInfoMsg = buildVersionInfo(node, app, sdlRuntime().identity().appVersion.c_str(),
                                      sdlRuntime().identity().protocolVersion.c_str());
}

SdlLinkHandler::~SdlLinkHandler() = default;

bool SdlLinkHandler::numericRemote() const { return isNumericV4(remoteIPAddr); }

// May run twice for one start: the first pass only asks the resolver, and its answer calls this
// again with a numeric address. The server side resolves too, because acceptConnectionAttempt()
// compares the peer's address with the result.
void SdlLinkHandler::start()
{
    if (!numericRemote()) {
        SdlGetHostByNameReq req;
        // The key leads the answer back to this link through the link control.
        req.appCorr = sdlLink->key();
        req.hostname = remoteIPAddr;
        req.mFamily = 2;
        req.mProtocol = 0;
        mParent->output(req, SdlResolverServicePID());
        return;
    }
    if (serverFlag)
        waitForConnection();
    else
        connectToPeer();
}

// No request and no timer: the link stays in Connecting until acceptConnectionAttempt() brings a
// connection.
void SdlLinkHandler::waitForConnection()
{
    debugTrace("<SdlLinkHandler: - Waiting for connection> NodeId: %d, AppId: %d, TCPAddr[%s:%d]", remoteNodeId,
               remoteAppId, remoteHostName, remotePortNumber);
    mLinkState = Connecting;
}

void SdlLinkHandler::connectToPeer()
{
    debugTrace("<Attempting Connection> Remote NodeId: %d, AppId: %d, TCPAddr[%s:%d]", remoteNodeId, remoteAppId,
               remoteHostName, remotePortNumber);
    // Set before the request goes out, because the connect response is taken only in this state.
    mLinkState = Connecting;
    SdlConnectReq req;
    req.appCorr = sdlLink->key();
    req.peerAddress = remoteIPAddr;
    req.peerPort = static_cast<uint32_t>(remotePortNumber);
    // A node binds its own address, so the peer sees the address it configured for us.
    req.localAddress = SdlNetworkServiceSigs::addrText(mParent->serverAddr()).c_str();
    req.localPort = 0;
    req.tos = sdlRuntime().linkTOS();
    req.tcpNoDelay = true;
    req.protocolName = "SdlLinkProtocol";
    req.mFamily = 2;
    req.mProtocol = 6;
    req.mTimeout = 0;
    req.mDataRateInterval = 0;
    req.mDataRateAllowed = 1;
    mParent->output(req, SdlService::getSdlTCPService());
}

void SdlLinkHandler::process(SdlGetHostByNameRsp& rsp)
{
    // Only the first address is used. An empty answer, or one that is not IPv4 text, is treated
    // like a resolver error and tried again later.
    std::string first = rsp.hostaddrs.empty() ? std::string() : rsp.hostaddrs.front().str();
    if (!first.empty() && isNumericV4(first.c_str())) {
        std::snprintf(remoteIPAddr, 256, "%s", first.c_str());
        debugTrace("<SdlLinkHandler> - remoteHostName resolved - Remote NodeId[%d], Remote AppId[%d] Remote "
                   "Hostname[%s], Remote IPAddr[%s]",
                   remoteNodeId, remoteAppId, remoteHostName, remoteIPAddr);
        // The address is numeric now, so this call goes on to waiting or connecting instead of
        // resolving again.
        start();
        return;
    }
    errorTrace("<SdlLinkHandler> - remoteHostName failed to resolved - Remote NodeId[%d], Remote AppId[%d] Remote "
               "Hostname[%s], Remote IPAddr[%s]",
               remoteNodeId, remoteAppId, remoteHostName, remoteIPAddr);
    startGetHostByNameTimer();
}

void SdlLinkHandler::process(SdlGetHostByNameErr&)
{
    errorTrace("<SdlLinkHandler> - remoteHostName failed to resolved - Remote NodeId[%d], Remote AppId[%d] Remote "
               "Hostname[%s], Remote IPAddr[%s]",
               remoteNodeId, remoteAppId, remoteHostName, remoteIPAddr);
    startGetHostByNameTimer();
}

void SdlLinkHandler::startGetHostByNameTimer()
{
    // Half a minute per unit of the factor: 30 s, 1, 2, 4, 8 and then 16 minutes.
    errorTrace("<SdlLinkHandler> - starting get host name timer - Remote NodeId[%d], Remote AppId[%d] Remote "
               "Hostname[%s], Remote IPAddr[%s] Timeout[%d minutes]",
               remoteNodeId, remoteAppId, remoteHostName, remoteIPAddr, mGetHostByNameBackoffTimer);
    SdlGetHostByNameTimer t(sdlLink->key());
    mParent->startTimer(t, SdlLinkControl::scaled(30000L * mGetHostByNameBackoffTimer));
    // A factor of 16 still doubles to 32, which fails the test from then on, so the wait stays at
    // 32 x 30 s = 16 minutes before scaling.
    if (mGetHostByNameBackoffTimer <= 31) mGetHostByNameBackoffTimer *= 2;
}

void SdlLinkHandler::process(SdlGetHostByNameTimer&)
{
    errorTrace("<SdlLinkHandler> - get host by name timer expired - Remote NodeId[%d], Remote AppId[%d] Remote "
               "Hostname[%s], Remote IPAddr[%s]",
               remoteNodeId, remoteAppId, remoteHostName, remoteIPAddr);
    // remoteIPAddr still holds the unresolved name, so this sends the resolver request once more.
    start();
}

// False tells the caller that this link did not take the connection; nothing of the handler has
// been changed then.
bool SdlLinkHandler::process(SdlConnectRsp& rsp)
{
    debugTrace("<LinkConnected> - Connection Accepted Waiting to go InService - Remote NodeId: %d, Remote AppId: %d "
               "Hostname: [%s], TCP Connection (%d,%d)",
               remoteNodeId, remoteAppId, remoteHostName, rsp.mSenderPid.mSdlProcessNumber,
               rsp.mSenderPid.mSdlProcessInstance);
    if (mLinkState != Connecting || serverFlag) {
        // A late answer to an earlier attempt: the link has moved on.
        errorTrace("<SdlLinkHandler> - connect response in state %s ignored. NodeId: %d, AppId: %d",
                   linkStateName(mLinkState), remoteNodeId, remoteAppId);
        return false;
    }
    // The peer's address is stored before enterConnected(), whose traces print it.
    peerIPAddress = rsp.peerIPAddress.str();
    peerPort = rsp.peerPort;
    localPort = rsp.localPort;
    enterConnected(rsp.mSenderPid);
    return true;
}

// Goes through enterConnecting() to the reconnect timer. The wait is the same after each failure,
// unlike the growing one for name resolution.
void SdlLinkHandler::process(SdlConnectErrRsp&)
{
    errorTrace("<Connection Error> - Unable to connect to peer. Remote NodeId: %d, Remote AppId: %d, Configured Host "
               "Address: %s",
               remoteNodeId, remoteAppId, remoteHostName);
    enterConnecting();
}

void SdlLinkHandler::process(SdlReConnectTimer&)
{
    // A timer that fires while a connect is under way or the link is up is ignored; otherwise a
    // second connection would be opened beside the first.
    if (mLinkState == CloseComplete && !serverFlag) connectToPeer();
}

bool SdlLinkHandler::acceptConnectionAttempt(SdlConnectionInd& ind)
{
    debugTrace("<acceptConnection> - Connection Attempt from Remote NodeId: %d, Remote AppId: %d Hostname: [%s], TCP "
               "Connection (%d,%d)",
               remoteNodeId, remoteAppId, remoteHostName, ind.mSenderPid.mSdlProcessNumber,
               ind.mSenderPid.mSdlProcessInstance);
    // A link that already has a connection is no longer in Connecting, so a second attempt for the
    // same node is refused and the first connection stays.
    if (!(serverFlag && mLinkState == Connecting)) {
        errorTrace("<SdlLinkHandler - acceptConnectionAttempt Failed.> !(isServer() && linkState = Connecting)");
        return false;
    }
    // Only the configured node's resolved address may link as that node.
    const std::string from = ind.peerIPAddress.str();
    // The addresses are compared as text. While the host name is unresolved there is nothing to
    // compare with, so the attempt is refused.
    if (!numericRemote() || from != remoteIPAddr) {
        errorTrace("<SdlLinkHandler - acceptConnectionAttempt Failed.> peer address %s is not the address %s of "
                   "NodeId: %d, AppId: %d",
                   from.c_str(), remoteIPAddr, remoteNodeId, remoteAppId);
        return false;
    }
    peerIPAddress = from;
    peerPort = ind.peerPort;
    localPort = ind.localPort;
    enterConnected(ind.mSenderPid);
    return true;
}

// Starts a connection with fresh poll state, so that requests left unanswered on an earlier one do
// not count against it. State and mTCPPid have to be set before the sends below, as send() drops
// messages without them.
void SdlLinkHandler::enterConnected(const SdlProcessId& tcpPid)
{
    mLinkState = Connected;
    initialLocalPollCompleted = false;
    initialRemotePollCompleted = false;
    // The first poll tick then only clears the flag, which gives the new connection a full period
    // before silence leads to a poll.
    activeSinceLastPoll = true;
    mTCPPid = tcpPid;
    mReadHoldMark = 0;
    pollReqSent = pollRspReceived = localPollThrottleCnt = peerPollThrottleCnt = 0;
    if (!serverFlag) {
        stateTrace("<SdlLinkHandler::receivedThread - Sending LinkConnectionAttempt Message> NodeId: %d, AppId %d, "
                   "TCPAddr[%s:%d]",
                   remoteNodeId, remoteAppId, peerIPAddress.c_str(), peerPort);
        // Goes first because the listening side learns from the first message which link the
        // connection belongs to. Both sides then send their version.
        send(connectionAttemptMsg);
    }
    send(versionInfoMsg);
}

// Checks that the next bytes lie within the message and moves mReadOffset past them. A null out
// only checks and skips, for bodies used in place. A negative count is refused first, since the
// cast would turn it into a huge one.
bool SdlLinkHandler::read(const char* message, int length, char* out, int bytes)
{
    if (bytes < 0 || mReadOffset + static_cast<size_t>(bytes) > static_cast<size_t>(length)) {
        debugTrace("SdlLinkHandler::read() - offset(%d) + _bytesExpected(%d) > bufLen(%d)", static_cast<int>(mReadOffset),
                   bytes, length);
        return false;
    }
    debugTrace("SdlLinkHandler::read() - offset(%d) + _bytesExpected(%d) <= bufLen(%d)", static_cast<int>(mReadOffset),
               bytes, length);
    if (out && bytes) std::memcpy(out, message + mReadOffset, static_cast<size_t>(bytes));
    mReadOffset += static_cast<size_t>(bytes);
    return true;
}

void SdlLinkHandler::process(SdlDataInd& ind) { process(ind.sdlDataBuffer.data(), ind.sdlDataBuffer.length()); }

void SdlLinkHandler::process(const char* data, int size)
{
    // The messages side by side, each with its header; one that runs past
    // the bytes is taken as far as they go.
    const char* at = data;
    int left = size;
    do {
        MsgHeader h;
        int length = left;
        // With 100 bytes left and a valid size of 40, one message of 40 is taken and 60 remain. A
        // bad header, or a size reaching to the end or beyond, takes all the remaining bytes,
        // which ends the loop.
        if (readHeader(at, left, h) && h.totalSize >= static_cast<uint32_t>(kHeaderSize) &&
            h.totalSize < static_cast<uint32_t>(left))
            length = static_cast<int>(h.totalSize);
        processMessage(at, length);
        at += length;
        left -= length;
    } while (left > 0 && (mLinkState == Connected || mLinkState == InService));
}

void SdlLinkHandler::processMessage(const char* message, int length)
{
    // Any message counts as a sign of life, not only poll responses, so a busy link is not polled
    // by the timer.
    activeSinceLastPoll = true;
    if (!(mLinkState == Connected || mLinkState == InService)) {
        debugTrace("<SdlLinkHandler:recv()> !(linkState == SdlLink::Connected || linkState == SdlLink::InService)");
        return;
    }
    debugTrace("<SdlLinkHandler:recv()> (linkState == SdlLink::Connected || linkState == SdlLink::InService)");
    mReadOffset = 0;
    char head[kHeaderSize];
    if (!read(message, length, head, kHeaderSize)) return;
    MsgHeader h;
    readHeader(head, kHeaderSize, h);
    const char* rest = message + kHeaderSize;
    switch (h.msgType) {
    case PollReq:
    case PollRsp: {
        char body[8];
        // A poll cut short is ignored, whereas a short version message further down closes the
        // link.
        if (!read(message, length, body, 8)) return;
        LinkIds ids;
        readIds(body, 8, ids);
        if (h.msgType == PollReq) {
            debugTrace("<SdlLinkHandler::process(SdlDataInd&) - PollReq");
            handlePollRequest(ids);
        } else {
            debugTrace("<SdlLinkHandler::process(SdlDataInd&) - PollRsp");
            handlePollResponse(ids);
        }
        return;
    }
    case SdlSig: {
        uint32_t n = 0;
        if (!bodySize(h, n) || n > static_cast<uint32_t>(kMaxSignalBody)) {
            errorTrace("SdlLinkHandler::receiveThread - SdlDataSize > bufferSize. Link Going Down. MsgDataSize %u "
                       "bufferSize: %d This Error should NEVER happen.",
                       h.totalSize, kMaxBodyRead);
            closeConnection("SdlLinkHandler::receiveThread - SdlDataSize Error.", false);
            return;
        }
        // Only checks that the announced body is all there; it is decoded in place through rest. A
        // shortened signal is dropped without closing the link.
        if (!read(message, length, nullptr, static_cast<int>(n))) return;
        handleSdlSignal(rest, static_cast<int>(n));
        return;
    }
    case VersionInfo: {
        const int have = length - kHeaderSize;
        if (!read(message, length, nullptr, kVersionBodySize)) {
            errorTrace("SdlLinkHandler::receiveThread - bytesReceived != sizeof(LinkVersionInfo). Link Going Down. "
                       "MsgDataSize %d bufferSize: %d This Error should NEVER happen.",
                       have, kVersionBodySize);
            closeConnection("SdlLinkHandler::receiveThread - SdlDataSize Error.", false);
            return;
        }
        handleVersionInfo(rest, kVersionBodySize);
        return;
    }
    // A connection attempt has no case here: the link control reads it to find the link before the
    // handler gets the connection. One arriving later closes the link like an unknown type.
    default:
        errorTrace("SdlLinkHandler::receiveThread - Message received with illegal message type of value: %d - This "
                   "Error should NEVER happen.",
                   h.msgType);
        closeConnection("SdlLinkHandler::receiveThread - Message Type Error.", false);
        return;
    }
}

// The application decides through its completor whether the peer may link, and without a completor
// the link is refused. Acceptance sends the first poll at once rather than waiting for a tick. A
// refusal is not an administrative close, so the connecting side tries again after the reconnect
// delay.
void SdlLinkHandler::handleVersionInfo(const char* body, int length)
{
    LinkVersionInfo info;
    readVersionInfo(body, length, info);
    SdlLinkCompletor* completor = sdlRuntime().linkCompletor();
    if (!completor) {
        errorTrace("SdlLinkHandler::receiveThread - no SdlLinkCompletor installed: link refused. SdlNodeId: %d "
                   "SdlAppId: %d",
                   info.sdlNodeId, info.sdlAppId);
        closeConnection("SdlLinkHandler::receiveThread - This application refused this link connection attempt.",
                        false);
        return;
    }
    if (completor->allowLinkConnection(info.sdlNodeId, info.sdlAppId, info.appVersion.c_str(),
                                       info.appProtocolVersion.c_str())) {
        debugTrace("<SdlLinkHandler::process(SdlDataInd&) - VersionInfo");
        sendPollRequest();
        return;
    }
    errorTrace("SdlLinkHandler::receiveThread - This application refused the link connection in the "
               "SdlLinkCompletor. SdlNodeId: %d SdlAppId: %d, SdlAppVersion: %s, SdlAppProtocolVersion: %s",
               info.sdlNodeId, info.sdlAppId, info.appVersion.c_str(), info.appProtocolVersion.c_str());
    closeConnection("SdlLinkHandler::receiveThread - This application refused this link connection attempt.", false);
}

void SdlLinkHandler::handleSdlSignal(const char* body, int n)
{
    // The type and whether it crosses are found once per name this link
    // brings, by the name's bytes in place.
    ReceivedBody received;
    const bool named = readSignalName(body, n, received);
    const SdlLinkTypeMemo::Found found = named ? mTypes.find(received.name) : SdlLinkTypeMemo::Found{};
    const SdlSignalType* type = found.type;
    // Tested before decoding, so a signal that may not cross is never built. When the memo has no
    // type for the name, the families are asked by name.
    if (named && !(type ? found.crosses : SdlLinkFamilies::crosses(std::string(received.name).c_str()))) {
        errorTrace("SdlLinkHandler - signal %s from NodeId: %d, AppId: %d does not cross nodes: dropped",
                   std::string(received.name).c_str(), remoteNodeId, remoteAppId);
        return;
    }
    SdlSignal* signal = named ? fromByteStream(received, type) : fromByteStream(body, n);
    // A body that cannot be decoded takes the whole link down, while a signal refused by the tests
    // around this one is only dropped.
    if (!signal) {
        closeConnection("SdlSignal marshalling error.", false);
        return;
    }
    if (traceBits(SdlSystemLog::traceSdlLinkMsg)) {
        char text[1024];
        std::snprintf(text, sizeof text, "SignalName: %-30s RawDataSize: %d, NodeId: %d, AppId: %d, TCPAddr[%s:%d]",
                      signal->mSignalName, n, remoteNodeId, remoteAppId, peerIPAddress.c_str(), peerPort);
        log()->sdlLinkMsgRcvTrace(text);
    }
    // A link carries signals from its peer to this application only.
    if (!signal->mDestinationPid.isLocal() || signal->mSenderPid.mSdlNodeId != remoteNodeId ||
        signal->mSenderPid.mSdlAppId != remoteAppId) {
        errorTrace("SdlLinkHandler - signal %s with sender (%u,%u) and destination (%u,%u) on the link of NodeId: "
                   "%d, AppId: %d: dropped",
                   signal->mSignalName, signal->mSenderPid.mSdlNodeId, signal->mSenderPid.mSdlAppId,
                   signal->mDestinationPid.mSdlNodeId, signal->mDestinationPid.mSdlAppId, remoteNodeId, remoteAppId);
        // The signal belongs to this method from its decoding until the router takes it, so the
        // paths that drop it must delete it.
        delete signal;
        return;
    }
    // The priority was chosen by the peer. One outside the range becomes normal, and the signal is
    // still delivered.
    if (signal->mPriority < kHighPriority || signal->mPriority > kDbUpdatePriority) signal->mPriority = kNormalPriority;
    // The same instance number that getLinkServiceState() compares with the one asked for.
    signal->mLinkInstance = sdlLink->instance();
    if (sdlRuntime().router())
        sdlRuntime().router()->enqueueSignal(signal);
    else
        delete signal;
}

// Polls only after a whole period of silence. A message in period 1 makes the tick only clear the
// flag; if period 2 stays silent, its tick sends a poll. The answer sets the flag again. Without
// one, the next tick finds the poll unanswered and the link may be closed.
void SdlLinkHandler::process(SdlPollReqTimer&)
{
    if (!(mLinkState == Connected || mLinkState == InService)) return;
    if (!activeSinceLastPoll) sendPollRequest();
    activeSinceLastPoll = false;
}

void SdlLinkHandler::sendPollRequest()
{
    // Equal counts mean that no request is open. With 3 sent and 2 answered nothing is sent: the
    // link either gets another period or is closed.
    if (pollReqSent == pollRspReceived) {
        // The counter is set back by handlePollResponse(), not here, so that the response to a
        // traced request is traced as well.
        if (++localPollThrottleCnt > PollTraceThrottle)
            pollOutTrace("<PollRequest> NodeId: %d, AppId: %d, TCPAddr[%s:%d]", remoteNodeId, remoteAppId,
                         peerIPAddress.c_str(), peerPort);
        ++pollReqSent;
        // Holds count from this request on.
        readingHeldBack();
        send(pollReqMsg);
        return;
    }
    // The answer may be in the socket, unread while this side's own queues
    // were long: the peer is given the next period.
    if (readingHeldBack()) {
        stateTrace("<SdlLinkHandler::sendPollRequest - Poll Response not read yet: reading held back by this side's "
                   "queues> NodeId: %d, AppId: %d, TCPAddr[%s:%d]",
                   remoteNodeId, remoteAppId, peerIPAddress.c_str(), peerPort);
        return;
    }
    errorTrace("SdlLinkHandler::sendPollRequest - Did not receive Poll Response. Going Down. NodeId: %d, AppId: %d, "
               "TCPAddr[%s:%d]",
               remoteNodeId, remoteAppId, peerIPAddress.c_str(), peerPort);
    closeConnection("SdlLinkHandler::sendPollRequest - Poll Response Missed", false);
}

// Looks the lane up once per connection and keeps the result, even a null one, until mTCPPid
// changes. mLane owns the lane, so the returned pointer must not be kept beyond that.
SdlLinkWriteLane* SdlLinkHandler::lane()
{
    if (mLanePid != mTCPPid) {
        mLane = SdlLinkProtocol::laneOf(mTCPPid);
        mLanePid = mTCPPid;
    }
    return mLane.get();
}

// Without a lane the answer is false, and a missing poll response is then put down to the peer.
bool SdlLinkHandler::readingHeldBack()
{
    SdlLinkWriteLane* l = lane();
    return l && l->readingHeldSince(mReadHoldMark);
}

void SdlLinkHandler::handlePollRequest(const LinkIds& ids)
{
    // The ids must be those this link was configured with. A mismatch means that the two sides
    // disagree about who is connected, so the link is closed rather than the poll ignored.
    if (ids.sdlNodeId != remoteNodeId || ids.sdlAppId != remoteAppId) {
        errorTrace("Illegal Poll Request received. Database out of sync? NodeIdSent: %d, ExpectedNodeId: %d, AppIdSent: "
                   "%d, Expected AppId: %d, TCPAddr[%s:%d]",
                   ids.sdlNodeId, remoteNodeId, ids.sdlAppId, remoteAppId, peerIPAddress.c_str(), peerPort);
        closeConnection("SdlLinkHandler::handlePollRequest - IllegalPollRequestReceived", false);
        return;
    }
    if (++peerPollThrottleCnt > PollTraceThrottle) {
        peerPollThrottleCnt = 0;
        pollInTrace("<PollRequest> NodeId: %d, AppId: %d, TCPAddr[%s:%d]", remoteNodeId, remoteAppId,
                    peerIPAddress.c_str(), peerPort);
        pollOutTrace("<PollResponse> NodeId: %d, AppId: %d, TCPAddr[%s:%d]", remoteNodeId, remoteAppId,
                     peerIPAddress.c_str(), peerPort);
    }
    // Only the first poll of a connection can change the state. If it completes the pair, the link
    // is InService before the response leaves, ready for signals the peer may send on receiving
    // it.
    if (!initialRemotePollCompleted) {
        initialRemotePollCompleted = true;
        attemptToSetLinkInService();
    }
    send(pollRspMsg);
}

void SdlLinkHandler::handlePollResponse(const LinkIds& ids)
{
    if (ids.sdlNodeId != remoteNodeId || ids.sdlAppId != remoteAppId) {
        errorTrace("Illegal Poll Response received. Database out of sync? NodeIdSent: %d, ExpectedNodeId: %d, "
                   "AppIdSent: %d, Expected AppId: %d, TCPAddr[%s:%d]",
                   ids.sdlNodeId, remoteNodeId, ids.sdlAppId, remoteAppId, peerIPAddress.c_str(), peerPort);
        closeConnection("SdlLinkHandler::handlePollResponse - IllegalPollResponseReceived", false);
        return;
    }
    // Evens the counts again, which lets sendPollRequest() send the next request.
    ++pollRspReceived;
    if (localPollThrottleCnt > PollTraceThrottle) {
        localPollThrottleCnt = 0;
        pollInTrace("<PollResponse> NodeId: %d, AppId: %d, TCPAddr[%s:%d]", remoteNodeId, remoteAppId,
                    peerIPAddress.c_str(), peerPort);
    }
    if (!initialLocalPollCompleted) {
        initialLocalPollCompleted = true;
        attemptToSetLinkInService();
    }
}

// Called from both poll handlers because the two events may come in either order. Together they
// show that messages pass in both directions. The test for Connected keeps the in-service notice
// to one per connection.
void SdlLinkHandler::attemptToSetLinkInService()
{
    if (mLinkState == Connected && initialLocalPollCompleted && initialRemotePollCompleted) {
        mLinkState = InService;
        sdlLink->sendLinkISV();
    }
}

// True means the signal has been taken over and deleted, not that the peer received it. On false
// the caller still owns it.
bool SdlLinkHandler::enqueue(SdlSignal* signal)
{
    if (mLinkState != InService) return false;
    debugTrace("<SdlLinkHandler::enqueue(%s)>", signal->mSignalName);
    // Written at once, on the caller's thread and under the link control's
    // lock: the order stays that of the calls, and no other thread needs waking.
    send(signal);
    delete signal;
    return true;
}

void SdlLinkHandler::send(SdlSignal* signal)
{
    // The body is written behind room for the header, which follows once its size is known.
    std::string message(static_cast<size_t>(kHeaderSize), '\0');
    // A signal that cannot be written within kMarshalBufferSize is not sent; no partial message
    // goes out and the link stays up.
    if (!appendByteStream(signal, message, kMarshalBufferSize)) return;
    const int n = static_cast<int>(message.size()) - kHeaderSize;
    // The announced size includes the header, as the receiving side's totalSize check expects.
    message.replace(0, kHeaderSize, buildHeader(static_cast<uint32_t>(message.size()), SdlSig));
    if (traceBits(SdlSystemLog::traceSdlLinkMsg)) {
        char text[1024];
        std::snprintf(text, sizeof text, "SignalName: %-30s RawDataSize: %d, NodeId: %d, AppId: %d, TCPAddr[%s:%d]",
                      signal->mSignalName, n, remoteNodeId, remoteAppId, peerIPAddress.c_str(), peerPort);
        log()->sdlLinkMsgSentTrace(text);
    }
    send(message);
}

void SdlLinkHandler::send(const std::string& message)
{
    // Without a usable connection the message is dropped silently and not counted; enqueue() tests
    // for InService beforehand.
    if (!(mLinkState == Connected || mLinkState == InService) || mTCPPid.isNull()) return;
    // Straight to the socket when nothing is before it; else through the connection.
    SdlLinkWriteLane* l = lane();
    const SdlLinkWriteLane::Outcome done = l ? l->write(message.data(), message.size()) : SdlLinkWriteLane::HandOver;
    if (done != SdlLinkWriteLane::Written) {
        // HandOver, also used when there is no lane, puts the whole message into the write
        // request. For other outcomes the request goes out empty, so the message is not passed on
        // in it a second time.
        const bool whole = done == SdlLinkWriteLane::HandOver;
        SdlWriteReq req(whole ? message.data() : "", whole ? static_cast<int32_t>(message.size()) : 0);
        req.appCorr = sdlLink->key();
        mParent->output(req, mTCPPid);
    }
    ++messagesSent;
    totalBytesSent += static_cast<long>(message.size());
    mParent->countMessageSent();
}

// Acts only on a connection that is up, so a second call for the same failure changes nothing but
// the activity flag. adminClose decides whether the link rests afterwards or tries again.
void SdlLinkHandler::closeConnection(const char* reason, bool adminClose)
{
    activeSinceLastPoll = false;
    if (!(mLinkState == Connected || mLinkState == InService)) return;
    if (!mTCPPid.isNull()) {
        char pid[64];
        mTCPPid.printBrief(pid, sizeof pid);
        debugTrace("<Closing Connection> TCPPid[%s], Reason: %s, NodeId: %d, AppId: %d, TCPAddr[%s:%d]", pid, reason,
                   remoteNodeId, remoteAppId, peerIPAddress.c_str(), peerPort);
    } else {
        debugTrace("<Closing Connection> Reason: %s, NodeId: %d, AppId: %d, TCPAddr[%s:%d]", reason, remoteNodeId,
                   remoteAppId, peerIPAddress.c_str(), peerPort);
    }
    // Left before the out-of-service notice goes out, so that enqueue() refuses signals from then
    // on. A link that was only Connected was never announced as in service and sends no notice.
    if (mLinkState == InService) {
        mLinkState = Closing;
        sdlLink->sendLinkOOS();
    }
    if (!mTCPPid.isNull()) {
        // The id is copied and cleared before the close is asked for, so nothing called from there
        // can still send on this connection or close it twice.
        SdlProcessId tcp = mTCPPid;
        mTCPPid.reset();
        sdlLink->closeConnection(tcp);
    }
    if (adminClose)
        mLinkState = CloseComplete;
    else
        enterConnecting();
}

// The server side is ready for a new connection at once. The connecting side rests in
// CloseComplete, the one state in which process(SdlReConnectTimer&) connects again.
void SdlLinkHandler::enterConnecting()
{
    if (serverFlag) {
        waitForConnection();
        return;
    }
    stateTrace("<SdlLinkHandler:: - Going to CloseComplete> NodeId: %d, AppId: %d, TCPAddr[%s:%d]", remoteNodeId,
               remoteAppId, remoteHostName, remotePortNumber);
    mLinkState = CloseComplete;
    SdlReConnectTimer t(sdlLink->key());
    mParent->startTimer(t, SdlLinkControl::reconnectDelay());
}

void SdlLinkHandler::process(SdlCloseInd&)
{
    // The connection has already ended, so its id is cleared first and closeConnection() does not
    // ask for another close. The out-of-service notice and the new attempt still follow.
    mTCPPid.reset();
    closeConnection("recv'd SdlCloseInd", false);
}

// Frees nothing: this is the administrative close, after which no reconnect timer is set. Without
// a connection that is up it leaves the state as it is.
void SdlLinkHandler::deleteLink() { closeConnection("Admin Close", true); }
