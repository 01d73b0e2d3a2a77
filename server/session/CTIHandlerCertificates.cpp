// The client's TLS certificate in the session: its fields read once at
// creation, the revocation check every day once the login is through, and
// the expiry check the manager asks for.

#include <ctime>
#include <random>

#include "server/session/CTIHandler.h"
#include "signals/SignalsCtiDirectory.h"
#include "signals/SignalsPlxr.h"

namespace {
// Detailed and error, in the server's category.
constexpr uint32_t kTraceExpiry = 0x410800;
constexpr long kMsPerSecond = 1000;
constexpr long kHalfDaySeconds = 43200;
constexpr long kDaySeconds = 2 * kHalfDaySeconds;
// At this many whole days left, or fewer, the expiry alarm is raised.
constexpr long kExpireSoonDays = 6;
}  // namespace

namespace session {
long firstRevocationCheckMs(unsigned draw)
{
    return (kHalfDaySeconds + static_cast<long>(draw % kHalfDaySeconds)) * kMsPerSecond;
}
}  // namespace session

void CTIHandler::parseThirdPartyCert(const SdlX509Certificate& cert)
{
    mPeerCertificate.parse(cert, [this](const char* method, const std::string& text) {
        traceInfo(tracelevel::kInfo, method, "%s", text.c_str());
    });
}

// Spread over the second half of the day, so that sessions opened together
// do not all ask at once.
void CTIHandler::startFirstRevocationCheck()
{
    std::random_device seed;
    CtiOCSPRevocationCheckTimer timer;
    startTimer(timer, session::firstRevocationCheckMs(seed()));
}

void CTIHandler::ready_CtiOCSPRevocationCheckTimer(SdlSignal&)
{
    CtiOCSPRevocationCheckReq check;
    check.mThirdPartyCert = mPeerCertificate.certificate();
    check.mOcsp_url = mPeerCertificate.ocspUrl();
    check.mIssuerName = mPeerCertificate.issuerCn();
    output(check, SdlProcessId("Directory"), kNormalPriority);
    CtiOCSPRevocationCheckTimer again;
    startTimer(again, kDaySeconds * kMsPerSecond);
}

// The directory answers only when the check failed.
void CTIHandler::ready_CtiOCSPRevocationCheckRes(SdlSignal&)
{
    traceError("ready_CtiOCSPRevocationCheckRes", "Peer certificate revocation check failed -- closing the provider");
    requestShutdown(CtiHandlerShutdownReason_CertificateRevocationCheckFailed, 0);
    nextState(shutting_down());
}

void CTIHandler::ready_CtiHandleExpiryCheckReq(SdlSignal& s)
{
    const auto& check = static_cast<const CtiHandleExpiryCheckReq&>(s);
    const CCtiConnectionHandle& h = check.mConnHandle;
    const int node = static_cast<int>(h.mConnectionPid.nodeId()), app = static_cast<int>(h.mConnectionPid.appId()),
              number = static_cast<int>(h.mConnectionPid.processNumber()),
              instance = static_cast<int>(h.mConnectionPid.instance());
    const peercert::TimeLeft left = peercert::timeLeft(check.mX509peerCert_notAfter, std::time(nullptr));
    if (!left.known) {
        traceInfo(kTraceExpiry, "ready_CtiHandleExpiryCheckReq",
                  "Plexor:: Peer certificate expiry time unreadable: [%d:%d:%d:%d]", node, app, number, instance);
        return;
    }
    if (left.expired) {
        traceInfo(kTraceExpiry, "ready_CtiHandleExpiryCheckReq",
                  "Plexor:: *** PEER CERTIFICATE EXPIRED *** SHUTTING DOWN THE PROVIDER CONNECTION: [%d:%d:%d:%d] ",
                  node, app, number, instance);
        appError("CTI Peer Certificate Expired -- Provider closing...");
        raiseAlarm("CtiProviderClosePeerCertExpired");
        requestShutdown(CtiHandlerShutdownReason_UnexpectedShutdown, 0);
        nextState(shutting_down());
        return;
    }
    traceInfo(kTraceExpiry, "ready_CtiHandleExpiryCheckReq",
              "Plexor:: Peer certificate of connection [%d:%d:%d:%d] expires %s: %ld days %ld hours left", node, app,
              number, instance, peercert::timeText(check.mX509peerCert_notAfter).c_str(), left.days, left.hours);
    if (left.days <= kExpireSoonDays) raiseAlarm("CtiProviderPeerCertExpireSoon");
}
