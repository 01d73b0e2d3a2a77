/*
 * Runs one listening port as a state machine. A listen request passes through the firewall, the
 * choice of address, and the opening, binding and starting of the socket; the owner then gets a
 * response and the listener becomes active, or a failed step leads to a single error answer. While
 * active, accept notices drive acceptOne, which checks each peer against the denial-of-service map
 * and hands its socket to createConnection. When descriptors run out, the listener gives up a
 * spare one to accept and close waiting connections, until a normal accept finds enough
 * descriptors free. The owner is told when this shedding starts and when it ends.
 */
#include "Sdl/net/SdlListenerBase.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include "Sdl/net/SdlFirewallClient.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"

SdlAcceptShedIndType SdlAcceptShedInd::myType;
SdlShedRetryTimerType SdlShedRetryTimer::myType;

void SdlAcceptShedInd::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData("AppCorr: ");
    b.addData(appCorr);
    b.addData(" ListenPort: ");
    b.addData(listenPort);
    b.addData(" Errno: ");
    b.addData(static_cast<uint32_t>(mErrno));
    // The indication that starts the shedding carries a count of zero, so the count is printed
    // only for the one that ends it.
    b.addData(shedding ? " Shedding" : " Accepting again, shed: ");
    if (!shedding) b.addData(shed);
}

namespace {
SdlNetworkService* net() { return SdlNetworkService::instance(); }
const SdlSignalTagBase& tag() { return SdlSystemLog::getCurSignalTag(); }

// The longest listen queue the system grants.
int systemListenQueue()
{
    int longest = 0;
    std::ifstream system("/proc/sys/net/core/somaxconn");
    // A file that cannot be read, or a value that is not positive, falls back to the compiled-in
    // SOMAXCONN.
    return system >> longest && longest > 0 ? longest : SOMAXCONN;
}

// The process (or the system) has no descriptor or memory left for another
// socket: the listening socket itself is sound.
bool outOfDescriptors(int err) { return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM; }

// An address that stands for every address of its family ("0.0.0.0", "::").
bool unspecified(const std::string& text)
{
    in6_addr v6{};
    in_addr v4{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return IN6_IS_ADDR_UNSPECIFIED(&v6);
    return inet_pton(AF_INET, text.c_str(), &v4) == 1 && v4.s_addr == htonl(INADDR_ANY);
}

// Faults of the listening socket itself, after which no accept can succeed.
bool socketUnusable(int err) { return err == EBADF || err == ENOTSOCK || err == EINVAL || err == EFAULT; }
}  // namespace

SdlListenerBase::SdlListenerBase(const SdlProcessType& type, const SdlProcessId& parent, const SdlProcessId& owner)
    : SdlNetworkBase(type, parent), mOwnerPid(owner)
{
}

SdlListenerBase::~SdlListenerBase()
{
    if (mListenHandle != -1) close(mListenHandle);
    if (mSpareFd != -1) close(mSpareFd);
}

// Finds a numeric address of this host by resolving its own name. For IPv6 it prefers the first
// address without a '%' scope, since a scoped one means something only on its own link; if all are
// scoped, the first is used. The text is appended to out, so out must come in empty.
int SdlListenerBase::getLocalHostname(int family, std::string& out)
{
    char host[256] = {};
    // The buffer is zeroed and one byte is held back, so the name stays terminated even when it is
    // cut.
    gethostname(host, sizeof host - 1);
    addrinfo hints{};
    hints.ai_family = family == 10 ? AF_INET6 : AF_INET;
    addrinfo* res = nullptr;
    int rc = getaddrinfo(host, nullptr, &hints, &res);
    if (rc != 0 || !res) {
        netErrorTrace("getaddrinfo failed: %d", rc);
        return -1;
    }
    std::string chosen;
    for (addrinfo* a = res; a; a = a->ai_next) {
        char text[NI_MAXHOST];
        if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) {
            // A failure on the first entry fails the whole call; later entries that cannot be
            // converted are just skipped.
            if (a == res) {
                freeaddrinfo(res);
                netErrorTrace("getname failed");
                return -1;
            }
            continue;
        }
        if (chosen.empty()) chosen = text;
        if (family != 10 || !std::strchr(text, '%')) {
            chosen = text;
            break;
        }
    }
    freeaddrinfo(res);
    out += chosen;
    return 0;
}

// Does nothing when no socket was opened, so listenFailed can call it after a failure at any step.
void SdlListenerBase::closeSocket()
{
    if (mListenHandle != -1 && net()) net()->asyncClose(mListenHandle, processId(), tag());
}

void SdlListenerBase::listenFailed(const SdlListenReq& req)
{
    closeSocket();
    SdlListenErrRsp err;
    // The answer repeats the address and port as requested, not those chosen so far, so the owner
    // can match it to its request.
    err.listenAddress = req.listenAddress;
    err.listenPort = req.listenPort;
    err.appCorr = req.appCorr;
    err.mFamily = mFamily;
    err.mErrno = mErrno;
    output(err, mOwnerPid);
    stopProcess(true);
    nextState(closing());
}

void SdlListenerBase::takeListenSettings(const SdlListenReq& req)
{
    mAppCorr = req.appCorr;
    // A request that names no queue length gets the longest, so that a burst
    // of connections waits in the queue rather than being refused.
    mListenBacklog = req.listenBacklog > 0 ? req.listenBacklog : systemListenQueue();
    // openFirewallPort reads mPort, so the settings must be taken before it runs.
    mPort = req.listenPort;
    if (!req.protocolName.empty()) mProtocolName = req.protocolName;
    mTcpNoDelay = req.tcpNoDelay;
    mTos = req.tos;
    mProtocol = req.mProtocol;
    mDataRateInterval = req.mDataRateInterval;
    mDataRateAllowed = req.mDataRateAllowed;
    mTCPKeepalive = req.mTCPKeepalive;
}

bool SdlListenerBase::openFirewallPort(const SdlListenReq& req)
{
    // With port 0 the system picks the number only at bind, so there is none yet to open. A
    // missing tag brings a warning and the tag "IGNORE" skips the service; in both cases listening
    // goes on.
    if (mPort != 0) {
        std::string portTag = req.portTag.str();
        if (portTag.empty()) {
            netEventTrace("Warning: no port tag supplied for firewall");
        } else if (portTag != "IGNORE") {
            std::string error;
            if (SdlFirewall::openPort(portTag.c_str(), static_cast<int>(mPort), error) != 0) {
                netErrorTrace("Firewall exception: %s on tag %s, port %d", error.c_str(), portTag.c_str(),
                              static_cast<int>(mPort));
                return false;
            }
            netEventTrace("Firewall updated for tag %s, port %d", portTag.c_str(), static_cast<int>(mPort));
        }
    }
    return true;
}

bool SdlListenerBase::chooseListenAddress(const std::string& address, bool anyV4, bool anyV6)
{
    if (anyV4 || anyV6) {
        mFamily = anyV6 ? 10 : 2;
        if (getLocalHostname(mFamily, mIPAddress) != 0) return false;
    } else {
        mFamily = address.find(':') != std::string::npos ? 10 : 2;
        unsigned char probe[sizeof(in6_addr)];
        if (inet_pton(mFamily == 10 ? AF_INET6 : AF_INET, address.c_str(), probe) != 1) {
            mErrno = EINVAL;
            netErrorTrace("Resolution of host name not supported.");
            return false;
        }
        mIPAddress = address;
    }
    return true;
}

bool SdlListenerBase::openListenSocket(int family)
{
    mListenHandle = mProtocol == 6 ? tcpsocket(family, mErrno, "listen") : udpsocket(family, mErrno, "listen");
    if (mListenHandle < 0) {
        // closeSocket and the destructor compare with exactly -1, so any other negative result is
        // brought to that value.
        mListenHandle = -1;
        return false;
    }
    // Address reuse has an effect on bind() only when set before it. From here on a failure leaves
    // mListenHandle set, and listenFailed asks for its close.
    if (setReuseAddr(mListenHandle, mErrno, "listen") != 0) return false;
    if (!net() || !net()->asyncOpen(mListenHandle, processId(), tag(), mProtocol,
                                    "SdlListenerBase::wfListenReq_SdlListenReq")) {
        mErrno = EBADF;
        return false;
    }
    return true;
}

bool SdlListenerBase::bindListenSocket(const SdlListenReq& req, int family, bool anyV4, bool anyV6)
{
    ACE_INET_Addr bindAddr;
    if (anyV4) {
        bindAddr.set(static_cast<u_short>(mPort), static_cast<ACE_UINT32>(INADDR_ANY));
        netErrorTrace("binding socket mPort(%u) family(%s) only.", mPort, SdlNetworkService::get_family(family));
    } else if (anyV6) {
        bindAddr.set(static_cast<u_short>(mPort), "::", 1, AF_INET6);
        netErrorTrace("binding socket mPort(%u) family(%s) and empty IPV6 address.", mPort,
                      SdlNetworkService::get_family(family));
    } else {
        bindAddr.set(static_cast<u_short>(mPort), mIPAddress.c_str(), 1, family);
        netErrorTrace("binding socket mPort(%u) family(%s) mIPAddress(%s).", mPort,
                      SdlNetworkService::get_family(family), mIPAddress.c_str());
    }
    // Every IPv6 address takes IPv4 peers as mapped addresses too, whatever
    // the host's default for new sockets (net.ipv6.bindv6only).
    if (family == AF_INET6 && (anyV6 || unspecified(mIPAddress))) {
        // This must come before the bind, as the option cannot be changed on a bound socket. A
        // failure is only traced and does not stop the listener.
        const int both = 0;
        if (setsockopt(mListenHandle, IPPROTO_IPV6, IPV6_V6ONLY, &both, sizeof both) != 0)
            netErrorTrace("Error clearing IPV6_V6ONLY on the listen socket");
    }
    int rc = mProtocol == 6 ? tcpbind(mListenHandle, bindAddr, mErrno) : udpbind(mListenHandle, bindAddr, mErrno);
    if (rc == -1) return false;
    if (mProtocol == 6 && setTcpNoDelay(mListenHandle, mTcpNoDelay, mErrno, true) != 0) return false;
    setTos(mListenHandle, mTos, bindAddr, mErrno, true);

    mLocalKnown = false;
    // On every address, each accepted socket says which one it came to.
    const bool oneAddress = !anyV4 && !anyV6 && !unspecified(mIPAddress);
    // Reads back what the system chose. With port 0 on one address, mPort takes the number given,
    // say 40123, and mLocalKnown is true. On any address mLocalKnown stays false even when the
    // port was named, and connectionSetup then leaves a stream's local address to be found later.
    // A failed read-back is traced and the listener goes on.
    if (req.listenPort == 0 || !oneAddress) {
        ACE_INET_Addr bound;
        if (getLocalAddress(mListenHandle, family, bound, mErrno, "listen") != 0) {
            netErrorTrace("Error getting local address.");
        } else {
            mPort = bound.get_port_number();
            if (oneAddress) mIPAddress = SdlNetworkServiceSigs::addrText(bound);
            mLocalAddress = bound;
            mLocalKnown = oneAddress;
        }
    } else {
        mLocalAddress = bindAddr;
        mLocalKnown = true;
    }

    return true;
}

bool SdlListenerBase::startListening(const SdlListenReq& req)
{
    // The map is set up before the socket starts to listen, so the first peer is already checked.
    // An interval of 0 leaves the protection off.
    if (req.mDoSInterval != 0)
        mDoSConnectionsMap.createDoSData(processId(), req.mDoSInterval, req.mDoSConnsAllowed, false, 0);
    else
        netEventTrace("DoS Protection not used on port %u", mPort);
    // openListenSocket has already found net() to be non-null, so it is not tested again.
    if (!net()->asyncListenRequest(mListenHandle, processId(), tag(), mListenBacklog, mProtocol)) {
        mErrno = errno;
        return false;
    }
    // Taken now, while descriptors can still be had, because shedWaiting needs one to give up
    // after they run out.
    if (mProtocol == kSdlProtocolTCP) reopenSpare();
    return true;
}

void SdlListenerBase::wfListenReq_SdlListenReq(SdlSignal& s)
{
    const SdlListenReq& req = static_cast<const SdlListenReq&>(s);
    takeListenSettings(req);
    if (!openFirewallPort(req)) return listenFailed(req);
    std::string address = req.listenAddress.str();
    const bool anyV4 = address.empty();
    const bool anyV6 = address == "::";
    if (!chooseListenAddress(address, anyV4, anyV6)) return listenFailed(req);
    const int family = mFamily == 10 ? AF_INET6 : AF_INET;
    // The order matters: each step uses the socket the one before it left, and the first failure
    // skips the rest.
    if (!openListenSocket(family) || !bindListenSocket(req, family, anyV4, anyV6) || !startListening(req))
        return listenFailed(req);
    SdlListenRsp rsp;
    // These are the values after the bind, so an owner that asked for port 0 learns the real port
    // here.
    rsp.listenAddress = mIPAddress;
    rsp.listenPort = mPort;
    rsp.appCorr = mAppCorr;
    rsp.mFamily = mFamily;
    output(rsp, mOwnerPid);
    nextState(active());
}

void SdlListenerBase::handleAcceptComplete(int, uint32_t notices, bool everyWaiting)
{
    SdlProcessGuard g(*this);
    // Each connection the system queues brings a notice of its own, and the
    // notices that came while a turn waited joined it: a burst costs one
    // turn, and no accept that would find nothing. A turn that stands for
    // lost notices takes every waiting connection. A long run is taken in
    // turns of kAcceptsPerTurn, so work queued meanwhile is not held
    // behind all of it.
    if (currentState() != active()) return;
    ++mAcceptTurns;
    // The state is looked at again in each round, because acceptOne can close the listener after a
    // fault of its socket.
    for (uint32_t taken = 0; currentState() == active() && (everyWaiting || taken < notices); ++taken) {
        // With five notices more than kAcceptsPerTurn, this turn takes kAcceptsPerTurn connections
        // and asks for another turn with the remaining five. In an everyWaiting turn the count has
        // no meaning and goes on as 0.
        if (taken == kAcceptsPerTurn) {
            if (net()) net()->acceptAgain(mListenHandle, processId(), everyWaiting ? 0 : notices - taken, everyWaiting);
            return;
        }
        if (!acceptOne()) return;
    }
}

// Returns true when another connection may be tried at once. It is false when the queue is empty,
// after shedding, after a fault of the socket itself, and for a datagram listener, which takes one
// datagram a call.
bool SdlListenerBase::acceptOne()
{
    sockaddr_storage peerSs{};
    socklen_t peerLen = sizeof peerSs;
    int fd = -1;
    std::vector<char> datagram;
    if (mProtocol == 6) {
        // An accepted socket does not inherit the non-blocking mode on Linux, so both flags are
        // asked for here, in the same step as the accept.
        fd = accept4(mListenHandle, reinterpret_cast<sockaddr*>(&peerSs), &peerLen, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) mErrno = errno;
    } else {
        // Larger than the longest UDP payload, so no datagram is cut.
        datagram.resize(65536);
        ssize_t n = recvfrom(mListenHandle, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&peerSs),
                             &peerLen);
        if (n < 0) {
            mErrno = errno;
        } else {
            datagram.resize(static_cast<size_t>(n));
            int family = mFamily == 10 ? AF_INET6 : AF_INET;
            // The datagram came in on the shared listening socket, so its peer gets a new socket
            // on a port the system picks. The datagram itself has been consumed by now and is
            // passed on to createConnection.
            fd = udpsocket(family, mErrno, "udp accept");
            ACE_INET_Addr fresh(static_cast<u_short>(0), mIPAddress.c_str(), family);
            if (fd >= 0 && (setReuseAddr(fd, mErrno, "udp accept") != 0 || udpbind(fd, fresh, mErrno) != 0)) {
                close(fd);
                fd = -1;
            }
        }
    }
    if (fd < 0) return acceptFailed(mErrno);
    // One successful accept does not end the shedding. Several descriptors must be free, or the
    // listener would swing between the two states and tell the owner each time.
    if (mShedding && descriptorsToSpare()) stopShedding();
    netEventTrace("Connection Attempt from peer.");
    ACE_INET_Addr peer, local;
    peer.set_addr(&peerSs, static_cast<int>(peerLen));
    // A listener on one address is every accepted socket's local end; on
    // any address, a stream asks its socket when its address is wanted
    // (seldom: the owner hears only the port), a datagram socket at once.
    if (mProtocol == kSdlProtocolTCP)
        local = mLocalAddress;
    else
        getLocalAddress(fd, mFamily, local, mErrno, "accepted");
    bool alarm = false;
    // A refused peer costs only its own socket: a stream listener goes on to the next one waiting.
    // The owner is told only when checkAddr raises the alarm.
    if (!mDoSConnectionsMap.checkAddr(peer, &alarm)) {
        std::string who = SdlNetworkServiceSigs::addrText(peer);
        netErrorTrace("Peer %s id rejected. Closing socket!", who.c_str());
        close(fd);
        if (alarm) {
            SdlDoSInd ind(mAppCorr, SdlStringBuffer(who));
            output(ind, mOwnerPid);
        }
        return mProtocol == 6;
    }
    // An accepted socket takes the listening socket's no-delay setting with it.
    setTos(fd, mTos, peer, mErrno, false);
    if (mProtocol == 6) {
        setKeepAlive(fd, mTCPKeepalive, mErrno, false);
        createConnection(fd, peer, local);
    } else if (!datagram.empty()) {
        createConnection(fd, peer, local, datagram.data(), static_cast<int>(datagram.size()));
    } else {
        // Reached for an empty datagram, which makes no connection, so the socket just opened for
        // it is closed again.
        close(fd);
    }
    return mProtocol == 6;
}

// Sorts an accept error and returns whether to go on accepting. An empty queue stops the turn, and
// a lack of descriptors sheds what waits. A fault of one connection, such as ECONNABORTED, is
// traced and a stream listener tries the next. A fault of the listening socket itself closes the
// listener.
bool SdlListenerBase::acceptFailed(int err)
{
    // An empty backlog is no fault: an earlier notice took what this one
    // stood for, or this one's last connection was taken.
    if (err == EAGAIN || err == EWOULDBLOCK) {
        ++mEmptyAccepts;
        return false;
    }
    if (mProtocol == kSdlProtocolTCP && outOfDescriptors(err)) {
        // Started once for each shortage, so the owner gets one indication however many notices
        // arrive during it.
        if (!mShedding) startShedding(err);
        shedWaiting();
        return false;
    }
    char b[1024];
    netErrorTrace("Accept error. errno: %s", errorStr(err, b));
    // A peer that went away before it was taken, or a network fault on its
    // way in, leaves the listener as it was.
    if (!socketUnusable(err)) return mProtocol == kSdlProtocolTCP;
    closeSocket();
    SdlCloseInd ind;
    ind.appCorr = mAppCorr;
    ind.mErrno = err;
    output(ind, mOwnerPid);
    // Outside the active state, accept notices that still arrive are dropped by
    // handleAcceptComplete.
    nextState(wfCloseAck());
    return false;
}

// Does nothing when the spare is already held. Returns whether it is held afterwards.
bool SdlListenerBase::reopenSpare()
{
    if (mSpareFd < 0) mSpareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    return mSpareFd >= 0;
}

// Without a free descriptor accept4 cannot take a connection off the queue, so each round frees
// the spare, accepts into its place, closes the connection and takes the spare back. With three
// waiting, three rounds close one each and add 3 to mShedCount; the fourth finds the queue empty
// and returns with the spare held. If the spare cannot be had again, the loop ends and the retry
// timer takes over.
void SdlListenerBase::shedWaiting()
{
    for (;;) {
        if (!reopenSpare()) break;
        close(std::exchange(mSpareFd, -1));
        const int fd = accept4(mListenHandle, nullptr, nullptr, SOCK_CLOEXEC);
        // Kept at once, since close() and the open() in reopenSpare may overwrite errno before it
        // is judged.
        const int err = errno;
        if (fd >= 0) {
            close(fd);
            ++mShedCount;
        }
        if (!reopenSpare()) break;
        if (fd >= 0) continue;
        if (err == EAGAIN || err == EWOULDBLOCK) return;
        // Another thread took the place the spare gave up.
        if (outOfDescriptors(err)) break;
        // An empty queue and a lack of descriptors are dealt with above, so acceptFailed cannot
        // lead back into this method.
        acceptFailed(err);
        return;
    }
    // Connections may still wait with no notice to come for them.
    if (!activeTimer(mShedRetry)) startTimer(mShedRetry, kShedRetryMs);
}

// Holds all the probes open together before closing them, which shows that this many are free at
// the same moment. Opening and closing them one by one would succeed with a single free
// descriptor.
bool SdlListenerBase::descriptorsToSpare()
{
    int probes[kFreeToAcceptAgain];
    int opened = 0;
    while (opened < kFreeToAcceptAgain && (probes[opened] = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0) ++opened;
    for (int i = 0; i < opened; ++i) close(probes[i]);
    return opened == kFreeToAcceptAgain;
}

void SdlListenerBase::startShedding(int err)
{
    mShedding = true;
    mShedCount = 0;
    char b[1024];
    netErrorTrace("Accept error. errno: %s. Out of descriptors: connections to port %u are closed as they come "
                  "until descriptors free up.",
                  errorStr(err, b), mPort);
    // tellShedding copies mShedding and mShedCount, so both must be set before the call. The same
    // holds in stopShedding.
    tellShedding(err);
}

void SdlListenerBase::stopShedding()
{
    mShedding = false;
    stopTimer(mShedRetry);
    netErrorTrace("Descriptors free again: port %u accepts connections; %u were closed meanwhile.", mPort,
                  mShedCount);
    tellShedding(0);
    // The spare may have been lost during the shortage; it is taken back now for the next one.
    reopenSpare();
}

void SdlListenerBase::tellShedding(int err)
{
    SdlAcceptShedInd ind;
    ind.appCorr = mAppCorr;
    ind.listenPort = mPort;
    ind.mErrno = err;
    ind.shedding = mShedding;
    ind.shed = mShedCount;
    output(ind, mOwnerPid);
}

// Takes what waits: a connection accepted normally ends the shedding.
void SdlListenerBase::active_SdlShedRetryTimer(SdlSignal&)
{
    // A timer signal that was already on its way when the shedding ended finds nothing to do.
    if (!mShedding) return;
    reopenSpare();
    // If descriptors are still short, acceptOne goes through acceptFailed into shedWaiting, which
    // starts the timer again if it cannot empty the queue.
    while (currentState() == active() && acceptOne()) {
    }
}

// The close and reassociate handlers ask this first. A request from any other process is traced
// and dropped without an answer.
bool SdlListenerBase::fromOwner(const SdlSignal& s, const char* what)
{
    if (s.mSenderPid == mOwnerPid) return true;
    netErrorTrace("Cannot %s this listen port. Not owner. OwnerPid: [%u,%u,%u,%u]", what, mOwnerPid.mSdlNodeId,
                  mOwnerPid.mSdlAppId, mOwnerPid.mSdlProcessNumber, mOwnerPid.mSdlProcessInstance);
    return false;
}

SdlConnectionSetup SdlListenerBase::connectionSetup(int fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local)
{
    SdlConnectionSetup setup(processId(), mOwnerPid, fd, peer, local);
    // A stream accepted on any address does not yet know which one the peer reached. The field is
    // left blank and marked, to be filled from the socket when wanted.
    if (mProtocol == kSdlProtocolTCP && !mLocalKnown) {
        setup.localAddress = SdlStringBuffer();
        setup.localAddressLater = true;
    }
    setup.protocolName = mProtocolName;
    setup.family = mFamily;
    setup.protocol = mProtocol;
    // Handed over by address: the connection works on this listener's own map, not on a copy.
    setup.dosMap = &mDoSConnectionsMap;
    setup.dataRateInterval = mDataRateInterval;
    setup.dataRateAllowed = mDataRateAllowed;
    setup.listenAddress = mIPAddress;
    setup.listenPort = mPort;
    setup.listenAppCorr = mAppCorr;
    return setup;
}

// Tells whether the peer is gone without leaving data to read. MSG_PEEK keeps any byte in place
// for the real reader. A result of 0 is an orderly end and gives true; EAGAIN means the peer is
// quiet but still connected and gives false; other errors, such as a reset, count as ended.
bool SdlListenerBase::endedSilently(int fd)
{
    char first;
    for (;;) {
        const ssize_t n = recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0) return true;
        if (n > 0) return false;
        if (errno != EINTR) return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}

// When it returns true, fd is closed and must not be used again; when false, fd is untouched and
// still the caller's. The peer is also taken out of the denial-of-service map if that is in use.
bool SdlListenerBase::closedSilentEnd(int fd, const ACE_INET_Addr& peer)
{
    if (!endedSilently(fd)) return false;
    if (mDoSConnectionsMap.data())
        mDoSConnectionsMap.removeAddr(SdlNetworkServiceSigs::addrText(peer).c_str(), mFamily);
    // Counted before the peer can see its close.
    ++mSilentEnds;
    close(fd);
    netEventTrace("Peer ended before it was taken, having sent nothing: closed.");
    return true;
}

void SdlListenerBase::announceConnection(const SdlProcessId& c, const SdlConnectionSetup& setup)
{
    // No connection process was made, so nobody else would close the accepted socket.
    if (c.isNull()) {
        close(setup.handle);
        return;
    }
    SdlConnectionInd ind;
    setup.fillIndication(ind);
    output(ind, c);
}

void SdlListenerBase::active_SdlCloseReq(SdlSignal& s)
{
    if (!fromOwner(s, "close")) return;
    closeSocket();
    SdlCloseRsp rsp;
    rsp.appCorr = mAppCorr;
    output(rsp, mOwnerPid);
    stopProcess(true);
    nextState(closing());
}

void SdlListenerBase::active_SdlReassociateReq(SdlSignal& s)
{
    if (!fromOwner(s, "reassociate")) return;
    SdlReassociateInd ind;
    // Address and port are those found at the bind, so they also hold for a listener that asked
    // for port 0.
    ind.localIPAddress = mIPAddress;
    ind.localPort = mPort;
    ind.appCorr = mAppCorr;
    ind.mFamily = mFamily;
    sdlReassociate(*this, mOwnerPid, static_cast<const SdlReassociateReq&>(s), ind);
}

void SdlListenerBase::active_SdlReassociateAck(SdlSignal& s)
{
    const SdlReassociateAck& ack = static_cast<const SdlReassociateAck&>(s);
    // Connections set up and indications sent from now on carry the new value, as mAppCorr is read
    // afresh for each.
    if (ack.mModifyAppCorr) mAppCorr = ack.appCorr;
}
