/*
 * Brings up the manager process and runs its client listeners from first request to bound port or
 * final failure. create builds the process and its state table; the start transition asks the
 * database worker to load its caches, and the worker's answer sends the listen requests and moves
 * the process to ready. From there each listener's answer updates a slot in arrays indexed by its
 * correlator, 0 for plain and 1 for TLS, and those slots decide between a retry, giving up and the
 * one call that announces the server as listening. Environment ports, the state rows for the other
 * handlers and the out-of-descriptors alarm are set up here too.
 */
#include "server/manager/Plexor.h"

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

#include <ace/Sock_Connect.h>

#include "Sdl/net/SdlListenerBase.h"
#include "Sdl/net/SdlNetNumbers.h"
#include "Sdl/net/SdlNetSignals.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlService.h"
#include "db/MmmanService.h"
#include "db/dBProcs.h"
#include "qbe/QbeTCPProtocol.h"
#include "server/base/ServerTrace.h"
#include "signals/SignalsChangeNotifyPools.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsPlxrProvider.h"
#include "signals/SignalsSupplementary.h"

using namespace plexor_manager;
using server::kTraceDetailed;
using server::kTraceError;
using server::trace;

namespace {
constexpr const char* kTcpPortTag = "CTI-QBE-TCP";
constexpr const char* kTlsPortTag = "CTI-QBE-TLS";
constexpr const char* kAnyV4 = "0.0.0.0";
constexpr const char* kAnyV6 = "0::0.0.0.0";
constexpr unsigned kRateGuardIntervalMs = 5000;
constexpr unsigned kRateGuardConnections = 4;
constexpr unsigned kMinTlsVersionLimit = 3;
constexpr int kMillisPerSecond = 1000;
constexpr uint32_t kProtocolVersionCounter = 10;
constexpr uint32_t kSecureClusterMode = 1;

// Built on first use and returned by reference, so the table rows and the nextState calls name one
// and the same state object.
const SdlState& initializing()
{
    static SdlState s("initializing");
    return s;
}
const SdlState& ready()
{
    static SdlState s("ready");
    return s;
}

// The listen queue must hold a cluster's applications reconnecting at once
// after a node returns: the configured length, else (0) the system's longest.
int listenBacklog()
{
    // The clamp keeps the cast to int from turning negative: 3,000,000,000 becomes 2,147,483,647,
    // while 0 passes through unchanged.
    return static_cast<int>(std::min<unsigned>(MmmanService::getCTIListenBacklog(), INT_MAX));
}

// True for whatever stat can reach, a directory included; it does not tell whether the file can be
// opened. An empty path is false without a system call.
bool fileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}
}  // namespace

const SdlProcessType& Plexor::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("Plexor", sizeof(Plexor));
    return t;
}

namespace {
constexpr unsigned long kMaxPort = 65535;

// Takes the variable only when the whole text is a decimal number from 1 to 65535. "2750" gives
// 2750; "2750x" leaves end on the x, and "0" and "70000" are out of range, so these give the
// fallback. Port 0, the system's choice, can therefore be set in PlexorSetup but not through the
// environment.
unsigned portFromEnvironment(const char* name, unsigned fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const unsigned long port = std::strtoul(text, &end, 10);
    return *end == '\0' && port >= 1 && port <= kMaxPort ? static_cast<unsigned>(port) : fallback;
}
}  // namespace

// Only the two ports come from the environment; the other fields keep the defaults of PlexorSetup.
PlexorSetup PlexorSetup::fromEnvironment()
{
    PlexorSetup setup;
    setup.tcpPort = portFromEnvironment("PLEXOR_QBE_TCP_PORT", kTcpPort);
    setup.tlsPort = portFromEnvironment("PLEXOR_QBE_TLS_PORT", kTlsPort);
    return setup;
}

// Creations run one at a time, since the lock is held through both construction and start. A state
// machine exception from the constructor is logged and becomes the null id; other exceptions reach
// the caller.
SdlProcessId Plexor::create(const SdlProcessId& parent, const PlexorSetup& setup)
{
    static std::mutex creating;
    std::lock_guard<std::mutex> g(creating);
    Plexor* p = nullptr;
    try {
        // If the constructor throws, the language frees the memory itself, so the handler has
        // nothing to delete.
        p = new Plexor(parent, setup);
    } catch (const SdlExceptionStateMachine& e) {
        if (SdlSystemLog* log = sdlRuntime().systemLog()) log->sdlError(e, SdlProcessId());
        return SdlProcessId();
    }
    return p->startProcess();
}

Plexor::Plexor(const SdlProcessId& parent, const PlexorSetup& setup)
    : SdlProcess(myType(), parent), mSetup(setup)
{
    // Called for its side effect: the table is built now, so a faulty one throws inside create,
    // which catches it, and not when the first signal is fired.
    FSM();
    mSdlClockResolutionMSec = 100;
    MmmanService::PlxrstatsUpdate(kProtocolVersionCounter, MmmanService::SET_VALUE, "", Qbe::kServerVersion);
    if (!mSetup.alarm && !pPlexorAlarmInstance) trace(Qbe::kTraceAll, "pPlexorAlarmInstance is NULL");
    // Both listen requests name this factory by kName, so it is registered before either can be
    // sent. A failure is traced and construction goes on.
    if (!SdlNetworkService::addProtocolFactory(&QbeTCPProtocolFactory::instance()))
        trace(kTraceError, "Plexor::Plexor(): *** ERROR *** Unable to add QBE TCP Protocol Factory");
    // Call control's supplementary-services answers reach the manager over its links.
    supplementaryFamilyCrossesLinks();
}

void Plexor::fireSignal(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

// The table is built once by the lambda and shared by later calls; it holds member function
// pointers and no process data. If building throws, the static stays unset and the next call
// builds it again.
SdlStateMachine<Plexor>& Plexor::FSM()
{
    static SdlStateMachine<Plexor>* m = [] {
        typedef Plexor C;
        auto* f = new SdlStateMachine<C>("Plexor", myType()->sdlProcessNumber);
        // While initializing, signals other than the database's answer are saved, so early
        // arrivals are kept for a later state; in ready, a signal without a row of its own is
        // discarded. The rows of callControlRows are added after that catch-all, so the table
        // relies on a signal's own row winning over kAllSignals whatever the order.
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
            {initializing(), CtiDbAccessInitComplete::myType.id, &C::initializing_CtiDbAccessInitComplete},
            {initializing(), kAllSignals, SdlSignalFate::save},
            {ready(), CtiQbeProviderClosing::myType.id, &C::ready_CtiQbeProviderClosing},
            {ready(), CtiProviderOpenCompleted::myType.id, &C::ready_CtiProviderOpenCompleted},
            {ready(), CtiConnectionVerifyTimer::myType.id, &C::ready_CtiConnectionVerifyTimer},
            {ready(), CtiLoginsInProgressAuditTimer::myType.id, &C::ready_CtiLoginsInProgressAuditTimer},
            {ready(), CtiLoginsThrottlingTimer::myType.id, &C::ready_CtiLoginsThrottlingTimer},
            {ready(), CtiQbeGenericMessage::myType.id, &C::ready_CtiQbeGenericMessage},
            {ready(), CtiInstanceIdRetryCounterCleanupTimer::myType.id,
             &C::ready_CtiInstanceIdRetryCounterCleanupTimer},
            {ready(), SdlCertificateInfo::myType.id, &C::ready_SdlCertificateInfo},
            {ready(), CertificateValidityCheckChangeNotify::myType.id, &C::ready_CertificateValidityCheckChangeNotify},
            {ready(), CtiConnectionPeerCertExpiryCheckTimer::myType.id,
             &C::ready_CtiConnectionPeerCertExpiryCheckTimer},
            {ready(), SdlListenRsp::myType.id, &C::ready_SdlListenRsp},
            {ready(), SdlListenErrRsp::myType.id, &C::ready_SdlListenErrRsp},
            {ready(), CtiQbeListenRetryTimer::myType.id, &C::ready_CtiQbeListenRetryTimer},
            {ready(), SdlDataInd::myType.id, &C::ready_SdlDataInd},
            {ready(), SdlConnectionInd::myType.id, &C::ready_SdlConnectionInd},
            {ready(), SdlCloseRsp::myType.id, &C::ready_SdlCloseRsp},
            {ready(), SdlAcceptShedInd::myType.id, &C::ready_SdlAcceptShedInd},
            {ready(), SdlCloseInd::myType.id, &C::ready_SdlCloseInd},
            {ready(), kAllSignals, SdlSignalFate::discard},
        });
        // Supplementary services, change notices and link status.
        callControlRows(*f, ready());
        // Comes after the last row, those of callControlRows included, because it closes the
        // definition.
        f->definitionDone();
        return f;
    }();
    return *m;
}

void Plexor::StartTransition(SdlSignal&)
{
    // No port is opened yet: clients are let in only after the worker reports its caches loaded.
    output(CtiDbAccessInitCache(), SdlProcessId("CTIDbAccess"), kNormalPriority);
    nextState(initializing());
}

void Plexor::initializing_CtiDbAccessInitComplete(SdlSignal&)
{
    trace(kTraceDetailed,
          "*****Plexor::StartTransition:  clusterSecurityMode=%d, allowNonSecureCTIConnections=%d, ACE::Ipv6=%d, "
          "getEnableIpv6=%d ",
          static_cast<int>(MmmanService::getClusterSecurityMode()), 1, ACE::ipv6_enabled(),
          MmmanService::getEnableIpv6() ? 1 : 0);
    // Both requests go out within this transition, while their answers have rows only in ready,
    // which is entered at the end.
    sendListenRequests();
    mCtiActivated = true;
    registerLinkStatusNotices();

    CtiResetNodeIDandState reset;
    reset.varResetNodeIDandState.mNodeId = sdlRuntime().nodeId();
    reset.varResetNodeIDandState.mbEndUser = false;
    reset.varResetNodeIDandState.mCTIRestart = true;
    output(reset, SdlProcessId("Db"), kNormalPriority);
    nextState(ready());
}

// The TLS listener opens in a secure, restricted cluster; the plain one
// then only when non-secure connections are allowed.
void Plexor::sendListenRequests()
{
    // Every connection accepted from now on holds at most this many unsent bytes.
    constexpr size_t kBytesPerKB = 1024;
    // The cast comes before the multiplication, so the product is computed in size_t: a limit of
    // 64 gives 65,536 bytes.
    QbeTCPProtocolFactory::instance().setUnsentBound(
        static_cast<size_t>(MmmanService::getCTIConnectionUnsentLimitKB()) * kBytesPerKB);
    // Address and family are kept in members because a retry, which runs long after this method,
    // must bind the same place.
    mListenAddress = mSetup.bindAddress;
    mListenFamily = mSetup.bindFamily;
    // Without a configured address the family is chosen here as well, so bindFamily counts only
    // together with bindAddress. IPv6 needs both the ACE library's and the configuration's
    // consent.
    if (mListenAddress.empty()) {
        const bool v6 = ACE::ipv6_enabled() && MmmanService::getEnableIpv6();
        mListenAddress = v6 ? kAnyV6 : kAnyV4;
        mListenFamily = v6 ? kSdlFamilyIPv6 : kSdlFamilyIPv4;
    }
    // A configured address without a family is taken as IPv4.
    if (!mListenFamily) mListenFamily = kSdlFamilyIPv4;
    // Records that the TLS request was sent, not that the port listens. An insecure or
    // unrestricted cluster gets the plain port alone, whatever the non-secure setting says; a
    // secure, restricted one gets TLS, plus the plain port when allowed. If TLS fails later, the
    // plain port is not opened in its place.
    bool tlsOpened = false;
    if (MmmanService::getClusterSecurityMode() == kSecureClusterMode && !MmmanService::getIsUnRestrictedDVNY())
        tlsOpened = sendTlsListenRequest(mListenAddress, mListenFamily);
    if (!tlsOpened || MmmanService::getAllowNonSecureCTIConnections())
        sendTcpListenRequest(mListenAddress, mListenFamily);
}

// Used by the retry timer; a correlator other than kTlsListenerCorr means the plain listener.
void Plexor::sendListenRequest(uint32_t listenerCorr)
{
    if (listenerCorr == kTlsListenerCorr)
        sendTlsListenRequest(mListenAddress, mListenFamily);
    else
        sendTcpListenRequest(mListenAddress, mListenFamily);
}

void Plexor::sendTcpListenRequest(const std::string& address, int family)
{
    // The seven null pointers stand where the TLS request passes its certificate, key, phrase,
    // ciphers, CA path, revocation list and folder.
    SdlListenReq req(kTcpListenerCorr, kTcpPortTag, mSetup.tcpPort, address.c_str(), QbeTCPProtocolFactory::kName, listenBacklog(),
                     true, static_cast<int>(MmmanService::getDSCPForCTI2Apps()), false, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, kRateGuardIntervalMs, kRateGuardConnections, family);
    req.mVerifyPeer = true;
    // Marked before the request is sent, so noteListening waits for this listener's answer from
    // now on.
    mListenerState[kTcpListenerCorr] = ListenerState::Asked;
    trace(kTraceDetailed, "Plexor::StartTransition(): Sending Listen Request to SDL TCP Service for nonsecure port %d.",
          static_cast<int>(mSetup.tcpPort));
    output(req, SdlService::getSdlTCPService(), kNormalPriority);
}

bool Plexor::sendTlsListenRequest(const std::string& address, int family)
{
    // These strings live until the method returns, so the c_str() pointers given to the request
    // stay valid while it is built and sent.
    const std::string cert = MmmanService::getX509CertFilePath(), key = MmmanService::getPrivateKeyFilePath();
    const std::string ciphers = MmmanService::getEncryptionModeCipherStringforTLS_1_2_Server();
    // An empty path is passed to the request as a null pointer, not as an empty name.
    const std::string crl = MmmanService::getOrvexRootCACRLFilePath();
    const std::string folder = MmmanService::getCertificateFolderPath();
    // The TLS connections get the same marking as the plain ones.
    SdlListenReq req(kTlsListenerCorr, kTlsPortTag, mSetup.tlsPort, address.c_str(), QbeTCPProtocolFactory::kName, listenBacklog(),
                     true, static_cast<int>(MmmanService::getDSCPForCTI2Apps()), false, cert.c_str(), key.c_str(),
                     MmmanService::getPrivateKeyPhrase(), ciphers.c_str(), MmmanService::getOrvexRootCACertPath(),
                     crl.empty() ? nullptr : crl.c_str(), folder.c_str(), kRateGuardIntervalMs,
                     kRateGuardConnections, family);
    MmmanService::wipePrivateKeyPhrase();
    req.mVerifyPeer = true;
    // This is a setting of the network service and not a field of this request, so it is written
    // before the request goes out. The configured value is in seconds: 10 becomes 10,000.
    SdlNetworkService::mTLSHandshakeTimeout =
        static_cast<int>(MmmanService::getTLSHandshakeTimer()) * kMillisPerSecond;
    const std::string ecCert = MmmanService::getX509ECCertFilePath(), ecKey = MmmanService::getECPrivateKeyFilePath();
    // The EC certificate is optional and joins the one given above only when both its files exist;
    // half a pair is left out and the listener opens without it.
    if (fileExists(ecCert) && fileExists(ecKey)) {
        trace(kTraceDetailed, "Adding ECDSA Certificate for Secure Plexor");
        SdlNetworkServiceSigs::pushCertKey(req.mCerts, req.mKeys, ecCert.c_str(), ecKey.c_str());
    }
    const unsigned minTls = MmmanService::getMinTlsVersion();
    // 0, 1 and 2 pass through unchanged; 3 and above become 0.
    req.mMinTlsVersion = minTls < kMinTlsVersionLimit ? minTls : 0;
    mListenerState[kTlsListenerCorr] = ListenerState::Asked;
    output(req, SdlService::getSdlSSLTCPService(), kNormalPriority);
    trace(kTraceDetailed, "Plexor::StartTransision(): Sending Listen Request to TLS Listener for secure port");
    return true;
}

// Returns a copy made under the lock, so a caller can walk it while a listen answer is adding to
// the original.
std::vector<SdlProcessId> Plexor::listeners() const
{
    std::lock_guard<std::mutex> g(mListenersLock);
    return mListeners;
}

void Plexor::ready_SdlListenRsp(SdlSignal& s)
{
    const auto& rsp = static_cast<const SdlListenRsp&>(s);
    {
        std::lock_guard<std::mutex> g(mListenersLock);
        mListeners.push_back(rsp.mSenderPid);
    }
    // Folding unknown correlators to the plain listener keeps the index inside the two-element
    // arrays.
    const uint32_t corr = rsp.appCorr == kTlsListenerCorr ? kTlsListenerCorr : kTcpListenerCorr;
    // A success clears the count, so a later failure of this listener starts again with its full
    // number of tries.
    mListenFailures[corr] = 0;
    mListenerState[corr] = ListenerState::Listening;
    // Stores the port the answer reports, which is the real one when the setup asked for port 0.
    // The atomics let tcpPort and tlsPort be read without the listeners' lock.
    if (rsp.appCorr == kTlsListenerCorr)
        mBoundTlsPort.store(rsp.listenPort);
    else
        mBoundTcpPort.store(rsp.listenPort);
    noteListening();
}

// Runs after an answer that settles a listener. With TLS Listening and plain still Asked it
// returns; once plain is Listening or Failed it announces. An Unasked listener neither delays the
// call nor counts as listening.
void Plexor::noteListening()
{
    if (mListeningNoted) return;
    bool listens = false;
    for (ListenerState state : mListenerState) {
        if (state == ListenerState::Asked) return;
        listens = listens || state == ListenerState::Listening;
    }
    if (!listens) return;
    // Set before the callback, so the announcement cannot be made twice even if the callback leads
    // back here.
    mListeningNoted = true;
    if (mSetup.listening) mSetup.listening();
}

// A failed listen is asked again a few times (the port may be held for a
// moment, the firewall service may be slow to answer); after the last try
// the failure is reported, and the server's start-up ends the process.
void Plexor::ready_SdlListenErrRsp(SdlSignal& s)
{
    using Failure = PlexorSetup::ListenFailure;
    const auto& err = static_cast<const SdlListenErrRsp&>(s);
    const uint32_t corr = err.appCorr == kTlsListenerCorr ? kTlsListenerCorr : kTcpListenerCorr;
    const unsigned port = corr == kTlsListenerCorr ? mSetup.tlsPort : mSetup.tcpPort;
    // Counts this failure before the comparison: with 3 attempts allowed, failures 1 and 2 are
    // retried and the third is final.
    const unsigned attempt = ++mListenFailures[corr];
    Failure failure = Failure::Retrying;
    if (attempt >= mSetup.listenAttempts) {
        // Only a final failure changes the state. During a retry it stays Asked, which holds back
        // the listening announcement and lets the other listener, if it fails meanwhile, report
        // GivenUp and not NoListener.
        mListenerState[corr] = ListenerState::Failed;
        // The correlators are 0 and 1, so 1 - corr is the other listener.
        const ListenerState other = mListenerState[1 - corr];
        const bool otherLeft = other == ListenerState::Asked || other == ListenerState::Listening;
        failure = otherLeft ? Failure::GivenUp : Failure::NoListener;
    }
    trace(kTraceError,
          "Plexor::ready_SdlListenErrRsp(): *** ERROR *** Unable to perform TCP listen on port %d (try %u of %u, "
          "errno %d)%s",
          static_cast<int>(err.listenPort), attempt, mSetup.listenAttempts, static_cast<int>(err.mErrno),
          failure == Failure::Retrying ? ", trying again" : failure == Failure::GivenUp ? ", given up" : ", no listener left");
    if (mSetup.listenFailed) mSetup.listenFailed(port, attempt, failure);
    // This may have been the last answer awaited, so a listener already open is announced now.
    // With NoListener there is nothing to announce.
    if (failure == Failure::GivenUp) noteListening();
    if (failure != Failure::Retrying) return;
    // Timers are told apart by their user word: one per listener.
    mListenRetry[corr].mListenerCorr = corr;
    mListenRetry[corr].mUserDefined = corr;
    // With the defaults the second try follows the first failure by 2 seconds, and the third
    // follows the second failure by another 2.
    startTimer(mListenRetry[corr], static_cast<long>(mSetup.listenRetryMs));
}

// The timer brings back the correlator stored when it was started, which picks the listener to ask
// again.
void Plexor::ready_CtiQbeListenRetryTimer(SdlSignal& s)
{
    sendListenRequest(static_cast<const CtiQbeListenRetryTimer&>(s).mListenerCorr);
}

// The answer to a close changes none of the listener records.
void Plexor::ready_SdlCloseRsp(SdlSignal&) {}

// A client port out of descriptors keeps listening and closes what comes;
// the operator hears of it once each time it begins.
void Plexor::ready_SdlAcceptShedInd(SdlSignal& s)
{
    // The same signal marks both ends of an outage: shedding is true when it begins and false when
    // it is over, when the shed count is traced. The alarm is raised at the beginning only.
    const auto& ind = static_cast<const SdlAcceptShedInd&>(s);
    if (!ind.shedding) {
        trace(kTraceError, "Plexor::ready_SdlAcceptShedInd(): port %u accepts client connections again; %u were "
                           "closed while descriptors ran out",
              ind.listenPort, ind.shed);
        return;
    }
    trace(kTraceError, "Plexor::ready_SdlAcceptShedInd(): *** ERROR *** out of descriptors (errno %d): port %u "
                       "closes each new client connection until descriptors free up",
          static_cast<int>(ind.mErrno), ind.listenPort);
    raiseAlarm("CtiClientPortOutOfDescriptors",
               {AlarmValue("Port", static_cast<unsigned>(ind.listenPort)), AlarmValue("Errno", static_cast<int>(ind.mErrno))});
}
