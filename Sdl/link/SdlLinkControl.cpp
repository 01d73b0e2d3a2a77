/*
 * Runs this node's links as one state machine process: it listens, assigns TCP connections to
 * links and passes network answers and timers to the handler of the link concerned. An incoming
 * connection waits in mWaitingConnectionMap until its first read names a link, then moves to
 * mTCPPid2SdlLinkMap; an outgoing one enters that map once the handler takes its connect answer.
 * Reads reach a handler directly through decodeHere() or queued as SdlDataInd, and mQueuedReads
 * keeps the two paths in order. Transitions and calls from outside share these tables under
 * processMutex(). Nothing listens until startAcceptor() is called, and polling begins with the
 * listen answer.
 */
#include "Sdl/link/SdlLinkControl.h"

#include "Sdl/net/SdlNetNumbers.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Sdl/link/SdlLink.h"
#include "Sdl/link/SdlLinkMessages.h"
#include "Sdl/link/SdlLinkProtocol.h"
#include "Sdl/link/SdlLinkReader.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/net/SdlIntakeGate.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetResolveSignals.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

double SdlLinkControl::mTimeScale = 1.0;
long SdlLinkControl::mReconnectMs = SdlLinkControl::kReconnectMs;
// While this is empty, sendListenReq() uses the application's name as the port tag.
std::string SdlLinkControl::mListenPortTag;

namespace {
SdlSystemLog* log() { return sdlRuntime().systemLog(); }

// Between two polls of a link. Not scaled: a poll unanswered by the next
// one takes the link down, and a peer held back that long by a busy
// machine is still alive.
constexpr long kPollPeriodMs = 10000;

bool traceBits(uint32_t bits)
{
    // Every requested bit must be set, so debugOn(), which asks for two, is true only when link
    // state and link message tracing are both on.
    return log() && sdlRuntime().trace().on && (sdlRuntime().trace().dataFlags & bits) == bits;
}

const SdlState& waitState()
{
    static SdlState s("wait");
    return s;
}

SdlMutex& creationLock()
{
    static SdlMutex m;
    return m;
}

std::string brief(const SdlProcessId& pid)
{
    std::string s;
    pid.printBrief(s);
    return s;
}
}  // namespace

// A macro and not a function, because va_start must run in the variadic function itself. It
// declares text in the caller's scope and cuts a line after 1023 characters.
#define LC_TRACE_BODY(fmt)              \
    char text[1024];                    \
    va_list ap;                         \
    va_start(ap, fmt);                  \
    std::vsnprintf(text, sizeof text, fmt, ap); \
    va_end(ap)

void SdlLinkControl::errorTrace(const char* fmt, ...)
{
    if (!log()) return;
    LC_TRACE_BODY(fmt);
    log()->sdlErrorTrace(text, nullptr, nullptr);
}

void SdlLinkControl::stateTrace(const char* fmt, ...)
{
    if (!traceBits(SdlSystemLog::traceSdlLinkState)) return;
    LC_TRACE_BODY(fmt);
    log()->sdlLinkStateTrace(text);
}

bool SdlLinkControl::debugOn() const
{
    return traceBits(SdlSystemLog::traceSdlLinkState | SdlSystemLog::traceSdlLinkMsg);
}

void SdlLinkControl::debugTrace(const char* fmt, ...)
{
    if (!debugOn()) return;
    LC_TRACE_BODY(fmt);
    log()->sdlLinkStateTrace(text);
}

const SdlProcessType& SdlLinkControl::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("SdlLinkControl", sizeof(SdlLinkControl));
    return t;
}

// A scale of zero or less would make the timers meaningless, so it selects the normal scale of
// 1.0.
void SdlLinkControl::setTimeScale(double scale) { mTimeScale = scale > 0 ? scale : 1.0; }

long SdlLinkControl::scaled(long ms)
{
    long v = static_cast<long>(static_cast<double>(ms) * mTimeScale);
    // The product is cut to whole milliseconds and kept at 1 or more: with a scale of 0.5, 5000
    // becomes 2500, while 1 becomes 0 and is raised to 1.
    return v < 1 ? 1 : v;
}

void SdlLinkControl::setReconnectMs(long ms) { mReconnectMs = ms > 0 ? ms : kReconnectMs; }

long SdlLinkControl::reconnectDelay() { return scaled(mReconnectMs); }

void SdlLinkControl::setListenPortTag(const char* tag) { mListenPortTag = tag ? tag : ""; }

SdlLinkControl::SdlLinkControl(const SdlProcessId& parent, const ACE_INET_Addr& listenAddress)
    : SdlThreadedProcess(myType(), parent, true), serverAddress(listenAddress),
      mReaders(std::make_shared<SdlLinkReaders>(*this))
{
    setNoThrYield(true);
    // Every signal from another node is decoded on this thread; a read's
    // signals wake the router once, not one by one as it catches up.
    takeShortTurns();
    holdWakesPerSignal();
    // The static makes the protocol factory register once for the whole program, however many link
    // controls are constructed.
    static bool registered = SdlNetworkService::addProtocolFactory(&SdlLinkProtocolFactory::instance());
    (void)registered;
    // Each indication in this queue carries a run of link messages.
    SdlIntakeGate::weighLinkQueue(static_cast<int32_t>(SdlLinkProtocol::kMessagesPerInd));
    // Builds the shared state table now, so an SdlExceptionStateMachine raised by its definition
    // leaves the constructor and is caught in create(), before the process starts.
    FSM();
    sdlRuntime().registerServiceProcess(myType()->sdlProcessNumber, kRouteLinkControl);
}

SdlLinkControl::~SdlLinkControl()
{
    // The thread ends first, so no transition is running while the readers are detached and the
    // links are deleted.
    endThread();
    mReaders->detach();
    sdlRuntime().dropLinkControl(this);
    sdlRuntime().unregisterServiceProcess(myType()->sdlProcessNumber, kRouteLinkControl);
    // sdlLinks owns the links; mLinkKeys and mTCPPid2SdlLinkMap only point at them and are cleared
    // right after, before anything can follow a dead pointer.
    for (auto& l : sdlLinks) delete l.second;
    sdlLinks.clear();
    mLinkKeys.clear();
    mTCPPid2SdlLinkMap.clear();
    mWaitingConnectionMap.clear();
}

SdlLinkControl* SdlLinkControl::create(const SdlProcessId& parent, SdlProcessId& pid,
                                       const ACE_INET_Addr& listenAddress)
{
    // Creations run one at a time. On an SdlExceptionStateMachine the caller gets null and pid
    // keeps its old value.
    SdlMutexGuard g(creationLock());
    SdlLinkControl* p = nullptr;
    try {
        p = new SdlLinkControl(parent, listenAddress);
    } catch (const SdlExceptionStateMachine& e) {
        if (log()) log()->sdlError(e, SdlProcessId());
        return nullptr;
    }
    pid = p->startProcess();
    return p;
}

void SdlLinkControl::registerWithService()
{
    // The runtime creates the link control through this function, so it needs only the interface
    // and not this class.
    sdlRuntime().setLinkControlFactory(
        [](const SdlProcessId& parent, SdlProcessId& created, const ACE_INET_Addr& address) -> SdlLinkControlInterface* {
            return SdlLinkControl::create(parent, created, address);
        });
}

SdlStateMachine<SdlLinkControl>& SdlLinkControl::FSM()
{
    // One table serves all instances; it is built on the first call and never freed.
    static SdlStateMachine<SdlLinkControl>* m = [] {
        typedef SdlLinkControl C;
        auto* f = new SdlStateMachine<C>("SdlLinkControl", myType()->sdlProcessNumber);
        const SdlState& wait = waitState();
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
            // Answers can overtake the start signal (it comes through the
            // router, they come straight to this queue): kept for the wait state.
            {SdlState::start, kAllSignals, SdlSignalFate::save},
            {wait, SdlGetHostByNameRsp::myType.id, &C::wait_SdlGetHostByNameRsp},
            {wait, SdlGetHostByNameErr::myType.id, &C::wait_SdlGetHostByNameErr},
            {wait, SdlGetHostByNameTimer::myType.id, &C::wait_SdlGetHostByNameTimer},
            {wait, SdlListenRsp::myType.id, &C::wait_SdlListenRsp},
            {wait, SdlListenErrRsp::myType.id, &C::wait_SdlListenErrRsp},
            {wait, SdlListenTimer::myType.id, &C::wait_SdlListenTimer},
            {wait, SdlConnectionInd::myType.id, &C::wait_SdlConnectionInd},
            {wait, SdlConnectRsp::myType.id, &C::wait_SdlConnectRsp},
            {wait, SdlConnectErrRsp::myType.id, &C::wait_SdlConnectErrRsp},
            {wait, SdlReConnectTimer::myType.id, &C::wait_SdlReConnectTimer},
            {wait, SdlPollReqTimer::myType.id, &C::wait_SdlPollReqTimer},
            {wait, SdlLinkDoSTimer::myType.id, &C::wait_SdlLinkDoSTimer},
            {wait, SdlCloseInd::myType.id, &C::wait_SdlCloseInd},
            {wait, SdlCloseRsp::myType.id, &C::wait_SdlCloseRsp},
            {wait, SdlDataInd::myType.id, &C::wait_SdlDataInd},
        });
        f->definitionDone();
        return f;
    }();
    return *m;
}

void SdlLinkControl::fireSignal(SdlSignal& signal)
{
    // Holding the process mutex for the whole transition keeps send(), startAcceptor() and
    // decodeHere() on other threads away from half-changed tables. It is recursive because a
    // handler called from a transition may come back through closeConnection().
    SdlRecursiveMutexGuard g(processMutex());
    sdlFireSignal(this, FSM(), signal);
}

// Polls and link control messages go ahead of application signals. Otherwise a long backlog of
// SdlSig reads could hold a poll or its answer back beyond the poll period and take down a working
// link.
SignalPriority SdlLinkControl::priorityOf(const SdlSignal& signal)
{
    const uint32_t id = signal.mSignalId;
    if (id == SdlPollReqTimer::myType.id || id == SdlLinkDoSTimer::myType.id) return kHighPriority;
    if (id == SdlDataInd::myType.id) {
        const SdlDataBuffer& b = static_cast<const SdlDataInd&>(signal).sdlDataBuffer;
        return SdlLinkMsg::messageType(b.data(), b.length()) == SdlLinkMsg::SdlSig ? kLowPriority : kHighPriority;
    }
    return kNormalPriority;
}

void SdlLinkControl::enqueueSignal(SdlSignal* signal)
{
    // Replaces whatever priority the sender had set; the queue below orders by this value.
    signal->mPriority = priorityOf(*signal);
    SdlThreadedProcess::inputSignal(signal, SignalThreadedWithPriorities, SdlQueueCounts());
}

// An answer or timer carries the key instead of a pointer, so one whose key is no longer in the
// table yields null here and is dropped by the caller.
SdlLink* SdlLinkControl::findLink(uint32_t key)
{
    auto it = mLinkKeys.find(key);
    return it == mLinkKeys.end() ? nullptr : it->second;
}

void SdlLinkControl::StartTransition(SdlSignal&)
{
    // On this process's thread, before any link connects: from now on its
    // links' readiness comes here; and once the router runs its own thread,
    // there, which decodes what it reads into its own queue with no hop
    // through this one.
    if (!mReaders->attachThisThread()) {
        stateTrace("SdlLinkControl - links are read on the network service's thread");
    } else if (SdlRouter* router = sdlRuntime().router()) {
        mReaders->attachRouter(*router, *this);
    }
    nextState(waitState());
}

// Decodes a read on the calling thread, without the queue. False means that the caller must queue
// the read as an SdlDataInd, which has already been counted here and is counted down in
// wait_SdlDataInd().
bool SdlLinkControl::decodeHere(const SdlProcessId& connection, const char* data, size_t length)
{
    SdlRecursiveMutexGuard g(processMutex());
    auto queued = mQueuedReads.find(connection);
    auto known = mTCPPid2SdlLinkMap.find(connection);
    // A read may not overtake earlier ones still in the queue. With two queued, a third is queued
    // as well (count 3), and direct decoding resumes only when the count is back to zero. The
    // first read of an incoming connection also goes this way, since its link is not known yet.
    if (queued != mQueuedReads.end() || known == mTCPPid2SdlLinkMap.end() || !known->second->handler()) {
        ++mQueuedReads[connection];
        return false;
    }
    if (debugOn())
        debugTrace("SdlLinkControl::decodeHere()- found sender(%s) in TCPPid2SdlLinkMap", brief(connection).c_str());
    known->second->handler()->process(data, static_cast<int>(length));
    return true;
}

void SdlLinkControl::takeOutside(uint64_t bits) { mReaders->readReady(bits); }

// --- listening ---

bool SdlLinkControl::startAcceptor()
{
    SdlRecursiveMutexGuard g(processMutex());
    // Only the first call sends a listen request; later ones return false.
    if (activeFlag) return false;
    stateTrace("<Listening> SdlLinkControl is listening at the following address: [%s:%d]",
               SdlNetworkServiceSigs::addrText(serverAddress).c_str(), serverAddress.get_port_number());
    activeFlag = true;
    sendListenReq();
    return true;
}

// Used for the first attempt and for each retry from wait_SdlListenTimer(), so every attempt asks
// for the same address and port.
void SdlLinkControl::sendListenReq()
{
    SdlListenReq req;
    req.portTag = mListenPortTag.empty() ? sdlRuntime().identity().appName.c_str() : mListenPortTag.c_str();
    // A node listens on its own address only: several nodes share one machine.
    req.listenAddress = SdlNetworkServiceSigs::addrText(serverAddress).c_str();
    req.protocolName = "SdlLinkProtocol";
    req.listenPort = serverAddress.get_port_number();
    req.appCorr = 0;
    req.listenBacklog = 5;
    req.tos = sdlRuntime().linkTOS();
    req.tcpNoDelay = true;
    req.mVerifyPeer = true;
    req.mDoSInterval = 0;
    req.mDoSConnsAllowed = 1;
    req.mDoSReset = false;
    req.mFamily = kSdlFamilyIPv4;
    req.mProtocol = kSdlProtocolTCP;
    req.mDataRateInterval = 0;
    req.mDataRateAllowed = 1;
    output(req, SdlService::getSdlTCPService());
}

void SdlLinkControl::wait_SdlListenRsp(SdlSignal& s)
{
    SdlListenRsp& rsp = static_cast<SdlListenRsp&>(s);
    mListenPID = rsp.mSenderPid;
    mIpAddress = rsp.listenAddress;
    // Listening has succeeded, so the retry timer is no longer needed. The first poll timer starts
    // here, and wait_SdlPollReqTimer() then renews it.
    SdlListenTimer lt;
    stopTimer(lt);
    SdlPollReqTimer pt;
    startTimer(pt, kPollPeriodMs);
}

void SdlLinkControl::wait_SdlListenErrRsp(SdlSignal& s)
{
    errorTrace("SdlLinkControl::wait_SdlListenErrRsp - error on acceptor. ErrorCode: %d",
               static_cast<SdlListenErrRsp&>(s).mErrno);
    // During shutdown no retry is armed; otherwise the request is repeated after 10 seconds,
    // multiplied by the time scale.
    if (mShutdown) return;
    SdlListenTimer t;
    startTimer(t, scaled(10000));
}

void SdlLinkControl::wait_SdlListenTimer(SdlSignal&)
{
    if (!mShutdown) sendListenReq();
}

// --- connections ---

void SdlLinkControl::wait_SdlConnectionInd(SdlSignal& s)
{
    SdlConnectionInd& ind = static_cast<SdlConnectionInd&>(s);
    debugTrace("SdlLinkControl::SdlConnectionInd()- accepting TCP connection from IP=%s, Port=%d",
               ind.peerIPAddress.c_str(), ind.peerPort);
    const unsigned instance = ind.mSenderPid.mSdlProcessInstance;
    // Stored, with its timer running, before the acknowledgement goes out, so the first read finds
    // the entry. The TCP process's instance number is both the map key and the timer's user value,
    // which is how wait_SdlLinkDoSTimer() finds the connection again.
    mWaitingConnectionMap[instance] = ind;
    SdlLinkDoSTimer t(instance);
    startTimer(t, scaled(5000));
    SdlConnectionAck ack;
    ack.appCorr = 0;
    output(ack, ind.mSenderPid);
}

bool SdlLinkControl::readConnectionAttempt(SdlDataInd& data, SdlLinkId& link)
{
    const SdlDataBuffer& b = data.sdlDataBuffer;
    SdlLinkMsg::LinkIds ids;
    // The read must hold exactly one control message: a shorter or longer one is refused even if
    // it begins with a valid attempt. link is written only on success.
    if (b.length() != SdlLinkMsg::kControlSize ||
        SdlLinkMsg::messageType(b.data(), b.length()) != SdlLinkMsg::ConnectionAttempt ||
        !SdlLinkMsg::readIds(b.data() + SdlLinkMsg::kHeaderSize, b.length() - SdlLinkMsg::kHeaderSize, ids))
        return false;
    link.nodeId = ids.sdlNodeId;
    link.appId = ids.sdlAppId;
    return true;
}

// Turns a waiting connection into one of a link. Any false return makes wait_SdlDataInd() close
// the connection.
bool SdlLinkControl::wait_Connection(SdlConnectionInd& stored, SdlDataInd& data)
{
    const char* peer = stored.peerIPAddress.c_str();
    const int port = serverAddress.get_port_number();
    SdlLinkId id;
    if (!readConnectionAttempt(data, id)) {
        errorTrace("<SdlLinkControl::readConnectionAttempt - Error trying to read ConnectionAttempt message.> "
                   "TCPAddress: [%s:%d]",
                   peer, port);
        return false;
    }
    stateTrace("<SdlLinkControl - Link Connection Attempt Message Received.> SdlNodeId: %d, SdlAppId: %d TCPAddress: "
               "[%s:%d]",
               id.nodeId, id.appId, peer, port);
    // The peer names itself by node and application; only a pair for which a link is found can go
    // on.
    SdlLink* link = getValidSdlLink(id.nodeId, id.appId);
    if (!link) {
        errorTrace("<Unknown SdlLink Connection attempt rejected by this node. Check database.> TCPAddress: [%s:%d]",
                   peer, port);
        return false;
    }
    if (!link->handler() || !link->handler()->acceptConnectionAttempt(stored)) {
        errorTrace("<SdlLinkControl - acceptConnectAttempt() Failed.> TCPAddress: [%s:%d]", peer, port);
        return false;
    }
    debugTrace("<SdlLinkControl - acceptConnectAttempt() Succeeded.> TCPAddress: [%s:%d]", peer, port);
    // Entered only after the handler has accepted, so later reads of this connection go straight
    // to that handler.
    mTCPPid2SdlLinkMap[stored.mSenderPid] = link;
    return true;
}

void SdlLinkControl::wait_SdlDataInd(SdlSignal& s)
{
    SdlDataInd& ind = static_cast<SdlDataInd&>(s);
    auto queued = mQueuedReads.find(ind.mSenderPid);
    // Takes back the count made in decodeHere(). Erasing the entry at zero is what lets the next
    // read be decoded directly again.
    if (queued != mQueuedReads.end() && --queued->second == 0) mQueuedReads.erase(queued);
    auto known = mTCPPid2SdlLinkMap.find(ind.mSenderPid);
    if (known != mTCPPid2SdlLinkMap.end()) {
        // Every link read comes through here: the sender is named only when
        // the line is written.
        if (debugOn())
            debugTrace("SdlLinkControl::wait_SdlDataInd()- found sender(%s) in TCPPid2SdlLinkMap",
                       brief(ind.mSenderPid).c_str());
        if (known->second->handler()) known->second->handler()->process(ind);
        return;
    }
    auto waiting = mWaitingConnectionMap.find(ind.mSenderPid.mSdlProcessInstance);
    // The map is keyed by instance number alone, so the full process id is compared before the
    // read is taken as belonging to this connection.
    if (waiting != mWaitingConnectionMap.end() && waiting->second.mSenderPid == ind.mSenderPid) {
        debugTrace("SdlLinkControl::wait_SdlDataInd()- found sender(%s) in WaitingConnectionMap",
                   brief(ind.mSenderPid).c_str());
        SdlLinkDoSTimer t(waiting->first);
        stopTimer(t);
        // The entry is copied because the erase on the next line destroys it, while
        // wait_Connection() still needs the peer's address and process id.
        SdlConnectionInd stored = waiting->second;
        mWaitingConnectionMap.erase(waiting);
        if (!wait_Connection(stored, ind)) sendClose(ind.mSenderPid);
        return;
    }
    errorTrace("SdlLinkControl::wait_SdlDataInd()- sender(%s) not found in WaitingConnectionMap",
               brief(ind.mSenderPid).c_str());
    sendClose(ind.mSenderPid);
}

void SdlLinkControl::wait_SdlLinkDoSTimer(SdlSignal& s)
{
    auto it = mWaitingConnectionMap.find(static_cast<SdlTimer&>(s).mUserDefined);
    // The first read or a close came before the timer and removed the entry, so there is nothing
    // left to do.
    if (it == mWaitingConnectionMap.end()) return;
    errorTrace("SdlLinkControl - connection from [%s:%d] sent no connection attempt in time: closed",
               it->second.peerIPAddress.c_str(), it->second.peerPort);
    sendClose(it->second.mSenderPid);
    mWaitingConnectionMap.erase(it);
}

void SdlLinkControl::wait_SdlConnectRsp(SdlSignal& s)
{
    SdlConnectRsp& rsp = static_cast<SdlConnectRsp&>(s);
    SdlLink* link = findLink(rsp.appCorr);
    // appCorr holds the key of the link that asked for the connection. The connection is recorded
    // only if the handler takes it; a missing link, a missing handler or a refusal ends in the
    // close below.
    if (link && link->handler() && link->handler()->process(rsp)) {
        mTCPPid2SdlLinkMap[rsp.mSenderPid] = link;
        return;
    }
    // Nobody wants this connection any more.
    sendClose(rsp.mSenderPid);
}

void SdlLinkControl::wait_SdlCloseInd(SdlSignal& s)
{
    const SdlProcessId& from = s.mSenderPid;
    // No count may outlive its connection, or reads under the same process id would be sent
    // through the queue without need.
    mQueuedReads.erase(from);
    auto known = mTCPPid2SdlLinkMap.find(from);
    if (known != mTCPPid2SdlLinkMap.end()) {
        SdlLink* link = known->second;
        // Removed before the handler is told, so a closeConnection() call from the handler finds
        // no entry and sends no close request for a connection that is already closing.
        mTCPPid2SdlLinkMap.erase(known);
        if (link->handler()) link->handler()->process(static_cast<SdlCloseInd&>(s));
    } else {
        auto waiting = mWaitingConnectionMap.find(from.mSdlProcessInstance);
        if (waiting != mWaitingConnectionMap.end()) {
            SdlLinkDoSTimer t(waiting->first);
            stopTimer(t);
            mWaitingConnectionMap.erase(waiting);
        }
    }
    // The closing is acknowledged whether or not the connection was known here.
    SdlCloseAck ack;
    output(ack, from);
}

// The answer to sendClose() needs no work, but it has a row in the state table so that it is an
// expected signal in the wait state.
void SdlLinkControl::wait_SdlCloseRsp(SdlSignal&) {}

void SdlLinkControl::sendClose(const SdlProcessId& tcpPid)
{
    SdlCloseReq req;
    output(req, tcpPid);
}

void SdlLinkControl::closeConnection(const SdlProcessId& tcpPid)
{
    SdlRecursiveMutexGuard g(processMutex());
    auto waiting = mWaitingConnectionMap.find(tcpPid.mSdlProcessInstance);
    if (waiting != mWaitingConnectionMap.end() && waiting->second.mSenderPid == tcpPid)
        mWaitingConnectionMap.erase(waiting);
    auto it = mTCPPid2SdlLinkMap.find(tcpPid);
    if (it == mTCPPid2SdlLinkMap.end()) return;
    // Erasing before the request makes a repeated call harmless: the second one finds no entry and
    // returns without sending another SdlCloseReq.
    mTCPPid2SdlLinkMap.erase(it);
    sendClose(tcpPid);
}

// --- events passed to the link named by a key ---

#define PASS_TO_LINK(Handler, Signal, keyOf)                                \
    void SdlLinkControl::Handler(SdlSignal& s)                              \
    {                                                                       \
        Signal& sig = static_cast<Signal&>(s);                              \
        SdlLink* link = findLink(keyOf);                                    \
        if (link && link->handler()) link->handler()->process(sig);         \
    }

// Network answers bring the link's key back in appCorr, timers in mUserDefined. If the key is
// unknown or the link has no handler, the signal is dropped.
PASS_TO_LINK(wait_SdlGetHostByNameRsp, SdlGetHostByNameRsp, sig.appCorr)
PASS_TO_LINK(wait_SdlGetHostByNameErr, SdlGetHostByNameErr, sig.appCorr)
PASS_TO_LINK(wait_SdlGetHostByNameTimer, SdlGetHostByNameTimer, sig.mUserDefined)
PASS_TO_LINK(wait_SdlConnectErrRsp, SdlConnectErrRsp, sig.appCorr)
PASS_TO_LINK(wait_SdlReConnectTimer, SdlReConnectTimer, sig.mUserDefined)
#undef PASS_TO_LINK

void SdlLinkControl::wait_SdlPollReqTimer(SdlSignal& s)
{
    SdlPollReqTimer& t = static_cast<SdlPollReqTimer&>(s);
    // One timer drives the polls of all links. The loop walks mLinkKeys itself, so a handler must
    // not remove its own link from the table during process().
    for (auto& l : mLinkKeys)
        if (l.second->handler()) l.second->handler()->process(t);
    // The links still get this tick during shutdown, but without a new timer it is the last one.
    if (mShutdown) return;
    SdlPollReqTimer next;
    startTimer(next, kPollPeriodMs);
}

// --- the router's side ---

int32_t SdlLinkControl::send(SdlSignal* signal)
{
    SdlRecursiveMutexGuard g(processMutex());
    // The link is chosen by the destination's node and application, not by its process. NotFound
    // means that there is no such link; SendFailed means that the link has no handler yet or that
    // the handler did not take the signal.
    SdlLink* link = getValidSdlLink(signal->mDestinationPid.mSdlNodeId, signal->mDestinationPid.mSdlAppId);
    if (!link) return NotFound;
    return link->send(signal) ? Ok : SendFailed;
}
