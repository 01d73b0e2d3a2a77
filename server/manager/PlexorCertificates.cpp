// The client certificates of TLS connections: what their socket processes
// report, the instance id derived from them, and the periodic sweep that
// has every secure session check its certificate's expiry.

#include "Sdl/net/SdlNetDataSignals.h"
#include "db/MmmanService.h"
#include "server/base/ServerTrace.h"
#include "server/manager/Plexor.h"
#include "server/manager/PeerCertificate.h"
#include "signals/SignalsChangeNotifyPools.h"
#include "signals/SignalsPlxrProvider.h"

using namespace plexor_manager;
using server::kTraceDetailed;
using server::kTraceError;
using server::trace;

namespace {
constexpr size_t kInstanceIdChars = 256;
constexpr long kMsPerHour = 3600000;
// The longest period a timer's signed 32-bit milliseconds hold.
constexpr unsigned kMaxCheckHours = 596;
}  // namespace

std::string Plexor::getIssuer(X509* cert)
{
    const std::string issuer = peercert::issuerCommonName(cert);
    if (issuer.empty())
        trace(kTraceDetailed, "Plexor::getIssuer: No Issuer CN in certificate");
    else
        trace(kTraceDetailed, "Plexor::getIssuer: Issuer CN= %s", issuer.c_str());
    return issuer;
}

std::string Plexor::generateInstanceId(X509* cert)
{
    trace(kTraceDetailed, "Plexor::generateInstanceId");
    const std::string id = peercert::generatedInstanceId(cert);
    if (id.empty())
        trace(kTraceError, "Plexor::generateInstanceId: No issuer or serial in the certificate");
    else
        trace(kTraceDetailed, "Plexor::generateInstanceId: InstanceId is %s", id.c_str());
    return id;
}

// Issued by the proxy when signed by the proxy's certificate in the trust
// folder; a name that only looks like the proxy's proves nothing.
bool Plexor::proxyIssued(X509* cert) const
{
    const std::string path = MmmanService::getCertificateFolderPath() + kProxyCaCertFileName;
    const SdlX509Certificate proxy = peercert::loadCertificate(path);
    return !proxy.isEmpty() && peercert::issuedBy(cert, proxy.get());
}

void Plexor::ready_SdlCertificateInfo(SdlSignal& s)
{
    const auto& report = static_cast<const SdlCertificateInfo&>(s);
    const CCtiConnectionHandle handle = socketHandle(s.mSenderPid);
    CtiConnectionInfo* stored = mCtiConnections.find(handle);
    X509* cert = report.x509Cert.get();
    if (!stored || !cert) return;
    CtiConnectionInfo info = *stored;
    info.mCipher = report.cipher.str();
    info.mX509Name = report.x509Name.str();
    info.mX509peerCert_notAfter = CtiCertTime::of(X509_get0_notAfter(cert));
    if (getIssuer(cert).empty()) {
        trace(kTraceDetailed, "Plexor::ready_SdlCertificateInfo(): No issuer in certificate");
        return;
    }
    if (proxyIssued(cert)) {
        const std::string id = peercert::proxyInstanceId(cert, kInstanceIdChars);
        if (!id.empty()) {
            info.mInstanceId = id;
            trace(kTraceDetailed, "Plexor::ready_SdlCertificateInfo(): Parsed X509Name=%s, InstanceId=%s",
                  info.mX509Name.c_str(), id.c_str());
        }
    } else {
        info.mInstanceId = generateInstanceId(cert).substr(0, kInstanceIdChars);
        info.mX509peerCert = report.x509Cert;
    }
    *stored = info;
}

bool Plexor::startExpiryCheckTimer()
{
    unsigned hours = MmmanService::getCTIConnectionExpiryCheckTimeout();
    if (hours == 0) {
        trace(kTraceError, "Plexor: Certificate expiry check frequency is 0 hours -- no check is run");
        return false;
    }
    if (hours > kMaxCheckHours) {
        trace(kTraceError, "Plexor: Certificate expiry check frequency of %u hours is cut to %u", hours,
              kMaxCheckHours);
        hours = kMaxCheckHours;
    }
    startTimer(mExpiryCheckTimer, static_cast<long>(hours) * kMsPerHour);
    return true;
}

// The first completed open starts the sweep, once.
void Plexor::startExpiryCheckOnFirstOpen()
{
    if (mExpiryCheckStarted || !MmmanService::getCTIConnectionExpiryCheckStatus()) return;
    mExpiryCheckStarted = startExpiryCheckTimer();
}

void Plexor::ready_CertificateValidityCheckChangeNotify(SdlSignal&)
{
    const int hours = static_cast<int>(MmmanService::getCTIConnectionExpiryCheckTimeout());
    const bool running = activeTimer(mExpiryCheckTimer);
    if (!MmmanService::getCTIConnectionExpiryCheckStatus()) {
        if (!running) {
            trace(kTraceDetailed, "Plexor: Certificate Expiry Check service is already disabled.");
            return;
        }
        stopTimer(mExpiryCheckTimer);
        trace(kTraceDetailed, "Plexor: Disabled the Certificate Expiry Check Service. Stopped "
                              "ctiConnectionPeerCertExpiryCheckTimer ");
        return;
    }
    if (running) stopTimer(mExpiryCheckTimer);
    if (!startExpiryCheckTimer()) return;
    mExpiryCheckStarted = true;
    if (running)
        trace(kTraceDetailed, "Plexor: Updated Certificate Expiry Check Timer. Restarted "
                              "ctiConnectionPeerCertExpiryCheckTimer for %d hours", hours);
    else
        trace(kTraceDetailed, "Plexor: Enabled Certificate Expiry Check Service. Started "
                              "ctiConnectionPeerCertExpiryCheckTimer for %d hours", hours);
}

void Plexor::ready_CtiConnectionPeerCertExpiryCheckTimer(SdlSignal&)
{
    trace(kTraceDetailed, "Plexor: Checking Expiry date of all Secure CTI connections");
    mCtiConnections.forEach([this](const CtiConnectionInfo& info) {
        if (!info.mTls || info.mCtiHandlerPid.isNull()) return;
        CtiHandleExpiryCheckReq check;
        check.mX509peerCert_notAfter = info.mX509peerCert_notAfter;
        check.mConnHandle = info.mConnHandle;
        output(check, info.mCtiHandlerPid, kNormalPriority);
    });
    if (!MmmanService::getCTIConnectionExpiryCheckStatus() || !startExpiryCheckTimer()) return;
    trace(kTraceDetailed, "Plexor: Restarted ctiConnectionPeerCertExpiryCheckTimer for %d hours",
          static_cast<int>(MmmanService::getCTIConnectionExpiryCheckTimeout()));
}
