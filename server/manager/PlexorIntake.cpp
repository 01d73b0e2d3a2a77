// Client connections and their frames before a session takes them.

#include <errno.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetNumbers.h"
#include "Sdl/net/SdlNetSignals.h"
#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlTimers.h"
#include "db/MmmanService.h"
#include "db/dBProcs.h"
#include "qbe/QbeFrame.h"
#include "qbe/QbeTCPProtocol.h"
#include "server/base/ServerMetrics.h"
#include "server/base/ServerTrace.h"
#include "server/manager/Plexor.h"
#include "signals/SignalsPlxrProvider.h"

using namespace plexor_manager;
using server::kTraceDetailed;
using server::kTraceError;
using server::trace;

namespace {
constexpr uint32_t kTraceBoth = kTraceDetailed | kTraceError;
constexpr long kVerifyGraceMs = 5000;
constexpr long kMillisPerSecond = 1000;


void traceConnection(uint32_t mask, const char* method, const char* text, const CtiConnectionInfo& info)
{
    const HandleText h(info.mConnHandle);
    trace(mask, "%s - %s TCP Handle=[%d,%d,%d,%d] connection Id=%u peer=%s:%d listenPort=%d", method, text, h.node,
          h.app, h.number, h.instance, info.mConnectionId, info.mPeerIpAddr.c_str(), info.mPeerPort,
          info.mListenPort);
}

void countConnection(MmmanService::StatAction action)
{
    MmmanService::PlxrstatsUpdate(kConnectionsCounter, action, "", 1);
}
}  // namespace

void Plexor::raiseAlarm(const char* name, std::vector<AlarmValue> values)
{
    if (mSetup.alarm)
        mSetup.alarm(name, values);
    else if (pPlexorAlarmInstance)
        pPlexorAlarmInstance->send(name, AlarmDefStruct::CatalogSeverity, values);
}

// The connection's unsent frames went past their bound: it wrote the closed
// event last and closed.
void Plexor::raiseBacklogDropped(const CtiConnectionInfo& info)
{
    server::metrics::backlogDropped();
    traceConnection(kTraceError, "Plexor::ready_SdlCloseInd()",
                    "The application read too slowly: its unsent events were dropped and it was closed.", info);
    raiseAlarm("CtiConnectionBacklogDropped",
               {AlarmValue("CTIconnectionId", static_cast<long>(info.mConnectionId)),
                AlarmValue("IPAddress", info.mPeerIpAddr.c_str()),
                AlarmValue("UnsentLimit", static_cast<unsigned>(QbeTCPProtocolFactory::instance().unsentBound()))});
}

void Plexor::raiseLimitAlarm()
{
    raiseAlarm("CtiMaxConnectionReached", {AlarmValue("MaxCTIConnections", static_cast<int>(MmmanService::getMaxCTIConnections()))});
}

const char* Plexor::connectionType(const CtiConnectionInfo& info) const { return info.mTls ? "TLS" : "TCP"; }

void Plexor::raiseInvalidQbeMessage(uint32_t pdu, uint32_t instance, const CtiConnectionInfo& info)
{
    raiseAlarm("InvalidQBEMessage", {AlarmValue("PDUNumber", static_cast<unsigned>(pdu)),
                                     AlarmValue("InstanceNumber", static_cast<unsigned>(instance)),
                                     AlarmValue("CTIConnectionType", connectionType(info))});
}

namespace {
int64_t clockMicros()
{
    SdlTimers* timers = sdlRuntime().timers();
    return timers ? sdlMicros(timers->now()) : 0;
}
}  // namespace

// The timeout is one for all, so a deadline is nearly always the latest:
// it goes last, and the timer is left running for the first.
void Plexor::startVerifyTimer(const CCtiConnectionHandle& handle)
{
    const int64_t now = clockMicros();
    const int64_t due =
        now + (static_cast<int64_t>(MmmanService::getCTILoginRequestTimeout()) * kMillisPerSecond + kVerifyGraceMs) *
                  1000;
    auto later = [](int64_t d, const VerifyDue& e) { return d < e.dueUs; };
    const bool first = mVerifyDue.empty() || due < mVerifyDue.front().dueUs;
    if (mVerifyDue.empty() || due >= mVerifyDue.back().dueUs)
        mVerifyDue.push_back({due, handle});
    else
        mVerifyDue.insert(std::upper_bound(mVerifyDue.begin(), mVerifyDue.end(), due, later), {due, handle});
    if (first) armVerifyTimer(now);
}

void Plexor::armVerifyTimer(int64_t nowUs)
{
    if (mVerifyDue.empty()) {
        stopTimer(mVerifyTimer);
        return;
    }
    const int64_t waitMs = (mVerifyDue.front().dueUs - nowUs + 999) / 1000;
    mVerifyTimer.mConnHandle = mVerifyDue.front().handle;
    startTimer(mVerifyTimer, static_cast<long>(std::max<int64_t>(waitMs, 1)));
}

void Plexor::ready_SdlConnectionInd(SdlSignal& s)
{
    const auto& ind = static_cast<const SdlConnectionInd&>(s);
    CtiConnectionInfo info;
    info.mConnHandle = socketHandle(ind.mSenderPid);
    info.mPeerIpAddr = ind.peerIPAddress.str().substr(0, 60);
    info.mPeerPort = static_cast<int>(ind.peerPort);
    info.mListenPort = static_cast<int>(ind.listenPort);
    info.mTls = ind.listenAppCorr == kTlsListenerCorr;
    if (const CtiConnectionInfo* old = mCtiConnections.find(info.mConnHandle))
        traceConnection(kTraceError, "Plexor::ready_SdlConnectionInd()", "TCP handle duplication", *old);
    trace(kTraceDetailed, "*****Plexor::SdlConnectionInd: Setting connectionInfo:  peerPort=%d, listenPort=%d",
          info.mPeerPort, info.mListenPort);

    Family family = kFamilyV4;
    MappedResult mapped = kV4Mapped;
    if (ind.mFamily == kSdlFamilyIPv6) {
        mapped = isAddressV4Mapped(info.mPeerIpAddr);
        if (mapped == kUnparsable) trace(kTraceError, "Plexor::IsAddressV4Mapped(): address not parsable");
        if (mapped != kV4Mapped) family = kFamilyV6;
    } else if (ind.mFamily != kSdlFamilyIPv4) {
        // Refused, so the socket closes rather than waiting on an answer.
        trace(kTraceError, "*****ERROR Plexor:: Invalid Address Family of the SdlConnetion. Exiting out from "
                           "ready_SdlConnectionInd ");
        output(SdlConnectionRej(), ind.mSenderPid, kNormalPriority);
        return;
    }

    if (mapped != kUnparsable && makeRoom()) {
        const size_t inFamily = mCtiConnections.size(family);
        info.mConnectionId = inFamily == 0 ? 1 : static_cast<uint32_t>(inFamily);
        mCtiConnections.add(family, info);
        const HandleText h(info.mConnHandle);
        trace(kTraceDetailed, "Plexor: CtiConnections::add(): TCP Handle=[%d,%d,%d,%d]  instance ID=%u  total CTI "
                              "Connections=%zu",
              h.node, h.app, h.number, h.instance, info.mConnectionId, mCtiConnections.size());
        // A connection that ends tells the manager once and goes at once.
        SdlConnectionAck ack;
        ack.mClosesUnanswered = true;
        output(ack, ind.mSenderPid, kNormalPriority);
        countConnection(MmmanService::INCREMENT);
        traceConnection(kTraceDetailed, "Plexor::ready_SdlConnectionInd()", "New connection accepted", info);
        startVerifyTimer(info.mConnHandle);
        return;
    }
    trace(kTraceError, "Plexor: CtiConnections::add(): *** ERROR *** Maximum CTI connections reached. Total CTI "
                       "Connections=%zu",
          mCtiConnections.size());
    output(SdlConnectionRej(), ind.mSenderPid, kNormalPriority);
    if (mapped != kUnparsable) raiseLimitAlarm();
    traceConnection(kTraceError, "Plexor::ready_SdlConnectionInd()", "New connection rejected", info);
}

// Connections that never open a provider must not keep out those that do:
// when the newcomer would pass their bound, or the limit, the oldest of
// them is closed to make its place. A connection whose open has arrived
// is never closed for this; with the limit held by those alone, the
// newcomer is refused.
bool Plexor::makeRoom()
{
    const size_t limit = MmmanService::getMaxCTIConnections();
    const size_t bound = unopenedBound(limit);
    CCtiConnectionHandle oldest;
    while ((mCtiConnections.unopened() >= bound || mCtiConnections.size() >= limit) &&
           mCtiConnections.oldestUnopened(oldest)) {
        if (const CtiConnectionInfo* info = mCtiConnections.find(oldest))
            traceConnection(kTraceError, "Plexor::ready_SdlConnectionInd()",
                            "Closed to make room: no provider open was sent", *info);
        cleanupProviderInfo(oldest);
        // A handle without a record leaves the order all the same.
        mCtiConnections.remove(oldest);
    }
    return mCtiConnections.size() < limit;
}

void Plexor::ready_SdlDataInd(SdlSignal& s)
{
    const auto& ind = static_cast<const SdlDataInd&>(s);
    const CCtiConnectionHandle handle = socketHandle(ind.mSenderPid);
    const HandleText h(handle);
    const uint32_t length = ind.sdlDataBuffer.length();
    if (length <= Qbe::kPrefixSize) {
        trace(kTraceError,
              "Plexor::ready_SdlDataInd(): ConnHandle=[%d:%d:%d:%d] ***Error*** Invalid TCP message length=0x%x ",
              h.node, h.app, h.number, h.instance, length);
        return;
    }
    trace(kTraceDetailed, "Plexor::ready_SdlDataInd(): ConnHandle=[%d:%d:%d:%d] TCP message length=0x%x", h.node,
          h.app, h.number, h.instance, length);
    processIncomingCtiMessage(handle, reinterpret_cast<const unsigned char*>(ind.sdlDataBuffer.data()) +
                                          Qbe::kPrefixSize,
                              length - Qbe::kPrefixSize);
}

void Plexor::processIncomingCtiMessage(const CCtiConnectionHandle& handle, const unsigned char* body,
                                       uint32_t length)
{
    const HandleText h(handle);
    if (length < kMinFrameBody) {
        trace(kTraceBoth,
              "Plexor::processIncomingCtiMessage(): TcpHandle=[%d:%d:%d:%d] ***Error*** QBE message is too small "
              "HeaderSize=0x%x MessageSize=0x%x ",
              h.node, h.app, h.number, h.instance, kMinFrameBody, length);
        return;
    }
    CtiConnectionInfo* info = mCtiConnections.find(handle);
    if (!info) {
        trace(kTraceError, "Plexor::processIncomingCtiMessage() - Unknown connection TCP Handle=[%d,%d,%d,%d]",
              h.node, h.app, h.number, h.instance);
        return;
    }
    if (length > kMaxFrameBody) {
        raiseInvalidQbeMessage(0, handle.mConnectionPid.instance(), *info);
        trace(kTraceBoth,
              "Plexor::processIncomingCtiMessage(): TcpHandle=[%d:%d:%d:%d] ***Error*** QBE message is too long=0x%x ",
              h.node, h.app, h.number, h.instance, length);
        return;
    }
    mFrameInHand = frameSignal(body, length);
    const FrameView frame(mFrameInHand->frame(), static_cast<uint32_t>(mFrameInHand->frameLength()));
    handleFrame(handle, *info, frame);
    mFrameInHand.reset();
}

std::unique_ptr<CtiQbeGenericMessage> Plexor::frameSignal(const unsigned char* body, uint32_t length)
{
    std::vector<unsigned char> frame(Qbe::kPrefixSize + length);
    Qbe::store32(frame.data(), length);
    std::memcpy(frame.data() + Qbe::kPrefixSize, body, length);
    return std::make_unique<CtiQbeGenericMessage>(std::move(frame));
}

void Plexor::handleFrame(const CCtiConnectionHandle& handle, const CtiConnectionInfo& info, const FrameView& frame)
{
    const HandleText h(handle);
    const uint32_t length = frame.length() - Qbe::kPrefixSize;
    if (frame.statedBody() != length) {
        trace(kTraceBoth,
              "Plexor::processIncomingCtiMessage(): TcpHandle=[%d:%d:%d:%d] ***Error*** QBE message length is not "
              "specified right specified=0x%x actual=0x%x ",
              h.node, h.app, h.number, h.instance, frame.statedBody(), length);
        return;
    }
    if (frame.pdu() == kPduProviderInit) return processProviderInitRequest(handle, frame);
    if (frame.pdu() == kPduProviderOpen) return processProviderOpenRequest(handle, frame);

    const uint32_t result = frame.check();
    if (result != 0) return refuseHeader(result, frame, handle, frame.requestId());
    if (info.mCtiHandlerPid.isNull()) {
        generateQBEFailureResponse(handle, frame.requestId(), code::kProviderNotOpen,
                                   "Provider not open -- message rejected");
        return;
    }
    forwardFrame(info.mCtiHandlerPid, frame);
}

uint32_t Plexor::validateAndHandleQbeMessage(const FrameView& frame, const CCtiConnectionHandle& handle,
                                             uint32_t requestId)
{
    const uint32_t result = frame.check();
    if (result != 0) refuseHeader(result, frame, handle, requestId);
    return result;
}

// Answers a frame whose header failed and ends the connection.
void Plexor::refuseHeader(uint32_t result, const FrameView& frame, const CCtiConnectionHandle& handle,
                          uint32_t requestId)
{
    const CtiConnectionInfo* info = mCtiConnections.find(handle);
    if (!info) return;
    const HandleText h(handle);
    if (result == code::kIllegalHeader) {
        trace(kTraceBoth, "Plexor::processIncomingCtiMessage(): TcpHandle=[%d:%d:%d:%d] ***Error*** QBE message "
                          "Cookie Invalid",
              h.node, h.app, h.number, h.instance);
        generateQBEFailureResponse(handle, 0, code::kIllegalHeader, "Illegal QBE Header fields");
        raiseInvalidQbeMessage(frame.pdu(), 0, *info);
    } else if (result == code::kVersionNotSupported) {
        generateQBEFailureResponse(handle, requestId, code::kVersionNotSupported,
                                   versionRefusalText(frame.version()));
        Family family = kFamilyV4;
        mCtiConnections.find(handle, &family);
        const bool v6 = family == kFamilyV6;
        char current[16], message[16];
        std::snprintf(current, sizeof current, "0x%X", Qbe::kServerVersion);
        std::snprintf(message, sizeof message, "0x%X", frame.version());
        raiseAlarm("CtiIncompatibleProtocolVersion",
                   {AlarmValue("IPv6Address", v6 ? info->mPeerIpAddr : std::string()),
                    AlarmValue("IPAddress", v6 ? std::string() : info->mPeerIpAddr),
                    AlarmValue("ZQVersion", MmmanService::getZQVersion()), AlarmValue("CurrentVersion", current),
                    AlarmValue("CompatibleVersions", kCompatibleVersionsText), AlarmValue("MsgVersion", message)});
    } else {
        generateQBEFailureResponse(handle, 0, code::kUnknownFailure, "Unknown Failure");
    }
    cleanupProviderInfo(handle);
}

void Plexor::generateQBEFailureResponse(const CCtiConnectionHandle& handle, uint32_t requestId, uint32_t result,
                                        const std::string& text)
{
    trace(kTraceDetailed, "CTI   QBEFailureResponse  (seq#=%lu, errorCode=%lx errorMsgString=%s)",
          static_cast<unsigned long>(requestId), static_cast<unsigned long>(result), text.c_str());
    const std::string bytes = failureResponse(requestId, result, text);
    mClientWriter.write(*this, handle.mConnectionPid, bytes.data(), bytes.size());
}

// The frame in hand goes on in its own signal; any other is copied. A
// provider init, a new session's first frame, goes ahead of the newcomers'
// indications as the frame itself came: under a flood of connections, each
// of which may close the oldest that has not opened, its answer must not
// wait behind them.
void Plexor::forwardFrame(const SdlProcessId& session, const FrameView& frame)
{
    const SignalPriority priority = frame.pdu() == kPduProviderInit ? kNormalPriority : kLowPriority;
    if (mFrameInHand && mFrameInHand->frame() == frame.bytes()) {
        outputOwned(std::move(mFrameInHand), session, priority);
        return;
    }
    output(CtiQbeGenericMessage(frame.bytes(), frame.length()), session, priority);
}

void Plexor::ready_SdlCloseInd(SdlSignal& s)
{
    const auto& ind = static_cast<const SdlCloseInd&>(s);
    const CCtiConnectionHandle handle = socketHandle(s.mSenderPid);
    if (const CtiConnectionInfo* info = mCtiConnections.find(handle)) {
        if (ind.mErrno == ENOBUFS) raiseBacklogDropped(*info);
        if (!info->mCtiHandlerPid.isNull()) {
            traceConnection(kTraceError, "Plexor::ready_SdlCloseInd()",
                            "Connection closed indication. Shutting down provider.", *info);
            highPriorityOutput(CtiQbeProviderUnexpectedShutdown(), info->mCtiHandlerPid);
        } else {
            // No provider to shut down: a close before any open is ordinary
            // (and, under a flood of connections, one line each).
            traceConnection(kTraceDetailed, "Plexor::ready_SdlCloseInd()", "Connection closed indication.", *info);
            mCtiConnections.remove(handle);
            countConnection(MmmanService::DECREMENT);
        }
    } else {
        const HandleText h(handle);
        trace(kTraceError, "ready_SdlCloseInd() - Unknown TCP handle [%d,%d,%d,%d]", h.node, h.app, h.number,
              h.instance);
    }
    if (!ind.mFinished) output(SdlCloseAck(), s.mSenderPid, kNormalPriority);
}

void Plexor::ready_CtiConnectionVerifyTimer(SdlSignal&)
{
    const int64_t now = clockMicros();
    while (!mVerifyDue.empty() && mVerifyDue.front().dueUs <= now) {
        const CCtiConnectionHandle handle = mVerifyDue.front().handle;
        mVerifyDue.pop_front();
        const CtiConnectionInfo* info = mCtiConnections.find(handle);
        if (!info || !info->mCtiHandlerPid.isNull()) continue;
        output(SdlCloseReq(), handle.mConnectionPid, kNormalPriority);
        traceConnection(kTraceError, "Plexor::ready_CtiConnectionVerifyTimer()",
                        "Provider has not been opened in time", *info);
        mCtiConnections.remove(handle);
        countConnection(MmmanService::DECREMENT);
    }
    armVerifyTimer(now);
}

// Relayed frames have no connection record, so they only reach the trace.
void Plexor::ready_CtiQbeGenericMessage(SdlSignal& s)
{
    const auto& relayed = static_cast<const CtiQbeGenericMessage&>(s);
    CCtiConnectionHandle handle;
    handle.mConnectionPid = s.mSenderPid;
    handle.mConnectionType = kConnectionRelayed;
    if (relayed.frameLength() <= Qbe::kPrefixSize) return;
    processIncomingCtiMessage(handle, relayed.frame() + Qbe::kPrefixSize,
                              static_cast<uint32_t>(relayed.frameLength() - Qbe::kPrefixSize));
}
