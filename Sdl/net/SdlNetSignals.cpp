#include "Sdl/net/SdlNetSignals.h"

#include <openssl/ssl.h>

#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetResolveSignals.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"

using namespace SdlNetworkServiceSigs;

// The set's registration, in its order: ids follow this order.
SdlSignalTypeT<SdlGetHostByNameReq> SdlGetHostByNameReq::myType("SdlGetHostByNameReq");
SdlSignalTypeT<SdlGetHostByNameRsp> SdlGetHostByNameRsp::myType("SdlGetHostByNameRsp");
SdlSignalTypeT<SdlGetHostByNameErr> SdlGetHostByNameErr::myType("SdlGetHostByNameErr");
SdlSignalTypeT<SdlListenReq> SdlListenReq::myType("SdlListenReq");
SdlSignalTypeT<SdlListenRsp> SdlListenRsp::myType("SdlListenRsp");
SdlSignalTypeT<SdlListenErrRsp> SdlListenErrRsp::myType("SdlListenErrRsp");
SdlSignalTypeT<SdlConnectReq> SdlConnectReq::myType("SdlConnectReq");
SdlSignalTypeT<SdlConnectRsp> SdlConnectRsp::myType("SdlConnectRsp");
SdlSignalTypeT<SdlConnectErrRsp> SdlConnectErrRsp::myType("SdlConnectErrRsp");
SdlSignalTypeT<SdlConnectionInd> SdlConnectionInd::myType("SdlConnectionInd");
SdlSignalTypeT<SdlConnectionErrInd> SdlConnectionErrInd::myType("SdlConnectionErrInd");
SdlSignalTypeT<SdlConnectionRej> SdlConnectionRej::myType("SdlConnectionRej");
SdlSignalTypeT<SdlConnectionAck> SdlConnectionAck::myType("SdlConnectionAck");
SdlSignalTypeT<SdlCloseInd> SdlCloseInd::myType("SdlCloseInd");
SdlSignalTypeT<SdlCloseAck> SdlCloseAck::myType("SdlCloseAck");
SdlSignalTypeT<SdlCloseRsp> SdlCloseRsp::myType("SdlCloseRsp");
SdlSignalTypeT<SdlCloseReq> SdlCloseReq::myType("SdlCloseReq");
SdlSignalTypeT<SdlReadRsp> SdlReadRsp::myType("SdlReadRsp");
SdlSignalTypeT<SdlReadReq> SdlReadReq::myType("SdlReadReq");
SdlSignalTypeT<SdlDataInd> SdlDataInd::myType("SdlDataInd");
SdlSignalTypeT<SdlWriteReq> SdlWriteReq::myType("SdlWriteReq");
SdlSignalTypeT<SdlTFTPWriteRsp> SdlTFTPWriteRsp::myType("SdlTFTPWriteRsp");
SdlSignalTypeT<SdlSendfileReq> SdlSendfileReq::myType("SdlSendfileReq");
SdlSignalTypeT<SdlSendfileRsp> SdlSendfileRsp::myType("SdlSendfileRsp");
SdlSignalTypeT<SdlSendfileErrRsp> SdlSendfileErrRsp::myType("SdlSendfileErrRsp");
SdlSignalTypeT<SdlReassociateReq> SdlReassociateReq::myType("SdlReassociateReq");
SdlSignalTypeT<SdlReassociateRsp> SdlReassociateRsp::myType("SdlReassociateRsp");
SdlSignalTypeT<SdlReassociateInd> SdlReassociateInd::myType("SdlReassociateInd");
SdlSignalTypeT<SdlReassociateAck> SdlReassociateAck::myType("SdlReassociateAck");
SdlSignalTypeT<SdlDnsSrvRecordReq> SdlDnsSrvRecordReq::myType("SdlDnsSrvRecordReq");
SdlSignalTypeT<SdlDnsSrvRecordRsp> SdlDnsSrvRecordRsp::myType("SdlDnsSrvRecordRsp");
SdlSignalTypeT<SdlCertificateInfo> SdlCertificateInfo::myType("SdlCertificateInfo");
SdlSignalTypeT<SdlGetHostByAddrReq> SdlGetHostByAddrReq::myType("SdlGetHostByAddrReq");
SdlSignalTypeT<SdlGetHostByAddrRsp> SdlGetHostByAddrRsp::myType("SdlGetHostByAddrRsp");
SdlSignalTypeT<SdlGetHostByAddrErr> SdlGetHostByAddrErr::myType("SdlGetHostByAddrErr");

void SdlNetworkServiceSigs::dumpField(SdlDumpDataBuffer& b, const char* label, const SdlStringBuffer& v)
{
    b.addData(label);
    b.addData(v.c_str());
}
void SdlNetworkServiceSigs::dumpField(SdlDumpDataBuffer& b, const char* label, uint32_t v)
{
    b.addData(label);
    b.addData(v);
}
void SdlNetworkServiceSigs::dumpField(SdlDumpDataBuffer& b, const char* label, int32_t v)
{
    b.addData(label);
    b.addData(v);
}
void SdlNetworkServiceSigs::dumpFlag(SdlDumpDataBuffer& b, const char* label, bool v)
{
    b.addData(label);
    b.addData(v ? 'T' : 'F');
}

namespace {
void noDelay(SdlDumpDataBuffer& b, bool v) { b.addData(v ? " TCP No Delay is true." : " TCP No Delay is false."); }
}  // namespace

void sdlNetDumpPid(SdlDumpDataBuffer& b, const SdlProcessId& pid)
{
    b.addData(pid.mSdlAppId);
    b.addData(":");
    b.addData(pid.mSdlNodeId);
    b.addData(":");
    b.addData(pid.mSdlProcessNumber);
    b.addData(":");
    b.addData(pid.mSdlProcessInstance);
}

SdlListenReq::SdlListenReq(unsigned corr, const char* tag, unsigned port, const char* address, const char* protocol,
                           int backlog, bool noDelayOn, int tosValue, bool keepalive, const char* certPath,
                           const char* keyPath, const char* phrase, const char* ciphers, const char* caPath,
                           const char* crlPath, const char* folderPath, unsigned dosInterval,
                           unsigned dosConnsAllowed, int family)
    : SdlListenReq()
{
    appCorr = corr;
    portTag = tag;
    listenPort = port;
    listenAddress = address;
    protocolName = protocol;
    listenBacklog = backlog;
    tcpNoDelay = noDelayOn;
    tos = tosValue;
    mTCPKeepalive.enableKeepalive = keepalive;
    pushCertKey(mCerts, mKeys, certPath, keyPath);
    privateKeyPhrase = phrase;
    cipherStr = ciphers;
    rootCACertPath = caPath;
    rootCACRLFilePath = crlPath;
    certificateFolderPath = folderPath;
    mDoSInterval = dosInterval;
    mDoSConnsAllowed = dosConnsAllowed;
    mFamily = family;
    mProtocol = 6;
}

namespace {
void wipe(SdlDataBuffer& b)
{
    if (b.mBuffer) std::fill(b.mBuffer, b.mBuffer + b.length(), '\0');
}
}  // namespace

SdlListenReq::~SdlListenReq()
{
    wipe(privateKeyPhrase);
    wipe(srpDefaultUserSalt);
}

void SdlListenReq::dumpData(SdlDumpDataBuffer& b) const
{
    dumpField(b, " Listening Address: ", listenAddress);
    dumpField(b, " Listen Port: ", listenPort);
    dumpField(b, " ProtocolName: ", protocolName);
    dumpField(b, " Appl Corr Info: ", appCorr);
    dumpField(b, " Port Tag: ", portTag);
    dumpField(b, " Socket Type of Service Option: ", tos);
    if (mProtocol == 6) {
        dumpField(b, " TCP listen backlog: ", listenBacklog);
        noDelay(b, tcpNoDelay);
        mTCPKeepalive.dumpData(b);
        if (hasSrpSettings()) {
            dumpFlag(b, " Verify Peer:", mVerifyPeer);
            dumpField(b, " CipherStr: ", cipherStr);
            dumpField(b, " SRP Verifier File: ", srpVerifierFilePath);
            dumpFlag(b, " SRP Transient Users: ", srpTransientUserCallback != nullptr);
        } else if (!mCerts.empty()) {
            dumpFlag(b, " Verify Peer:", mVerifyPeer);
            dumpCertsKeys(b, mCerts, mKeys);
            dumpField(b, " CipherStr: ", cipherStr);
            dumpField(b, " RootCACertPath: ", rootCACertPath);
            dumpField(b, " RootCACRLFilePath: ", rootCACRLFilePath);
            dumpField(b, " CertificateFolderPath: ", certificateFolderPath);
        }
    } else {
        dumpField(b, " UDP listen backlog: ", listenBacklog);
    }
    dumpField(b, " DoS Protection Interval: ", mDoSInterval);
    dumpField(b, " Connections Allowed: ", mDoSConnsAllowed);
    dumpFamily(b, mFamily);
    dumpProtocol(b, mProtocol);
    dumpDataRateLimit(b, mDataRateInterval, mDataRateAllowed);
}

void SdlListenRsp::dumpData(SdlDumpDataBuffer& b) const
{
    dumpField(b, " AppCorr: ", appCorr);
    dumpField(b, " ListenIPAddr: ", listenAddress);
    dumpField(b, " ListenPort: ", listenPort);
    dumpFamily(b, mFamily);
}

void SdlListenErrRsp::dumpData(SdlDumpDataBuffer& b) const
{
    dumpField(b, " Listening Address: ", listenAddress);
    dumpField(b, " Listen Port: ", listenPort);
    dumpField(b, " Appl Corr Info: ", appCorr);
    dumpFamily(b, mFamily);
    if (mErrno != 0) dumpField(b, " errno: ", mErrno);
}

SdlConnectReq::~SdlConnectReq() { wipe(srppwd); }

void SdlConnectReq::dumpData(SdlDumpDataBuffer& b) const
{
    dumpField(b, " PeerAddress: ", peerAddress);
    dumpField(b, " PeerPort: ", peerPort);
    dumpField(b, " LocalAddress: ", localAddress);
    dumpField(b, " ProtocolName: ", protocolName);
    dumpField(b, " appCorr: ", appCorr);
    dumpField(b, " Socket type of Service: ", tos);
    if (mProtocol == 6) {
        noDelay(b, tcpNoDelay);
        mTCPKeepalive.dumpData(b);
        if (srpuser.empty() && !mCerts.empty()) {
            dumpCertsKeys(b, mCerts, mKeys);
            dumpField(b, " CertificateFolderPath: ", certificateFolderPath);
            dumpField(b, " CipherStr: ", cipherStr);
        } else {
            dumpField(b, " SRP User: ", srpuser);
        }
    }
    dumpFamily(b, mFamily);
    dumpProtocol(b, mProtocol);
    if (mTimeout != 0) dumpField(b, " Timeout: ", mTimeout);
    dumpDataRateLimit(b, mDataRateInterval, mDataRateAllowed);
}

void SdlConnectionEnds::dumpEnds(SdlDumpDataBuffer& b) const
{
    dumpField(b, " AppCorr: ", appCorr);
    dumpField(b, " PeerIPAddr: ", peerIPAddress);
    dumpField(b, " PeerPort: ", peerPort);
    dumpField(b, " LocalIPAddr: ", localIPAddress);
    dumpField(b, " LocalPort: ", localPort);
    dumpFamily(b, mFamily);
}

void SdlConnectRsp::dumpData(SdlDumpDataBuffer& b) const
{
    dumpEnds(b);
    sslInfo.dumpData(b);
}

SdlConnectErrRsp::SdlConnectErrRsp(const SdlConnectReq& req, int family, int err, int sslError, SSL* ssl)
    : SdlConnectErrRsp()
{
    peerAddress = req.peerAddress;
    peerPort = req.peerPort;
    appCorr = req.appCorr;
    localAddress = req.localAddress;
    mFamily = family;
    mErrno = err;
    mSSLError = sslError;
    if (ssl) mPeerCert = SdlX509Certificate(SSL_get1_peer_certificate(ssl));
}

void SdlConnectErrRsp::dumpData(SdlDumpDataBuffer& b) const
{
    dumpField(b, " PeerAddress: ", peerAddress);
    dumpField(b, " PeerPort: ", peerPort);
    dumpField(b, " LocalAddress: ", localAddress);
    dumpField(b, " appCorr: ", appCorr);
    dumpFamily(b, mFamily);
    if (mErrno != 0 || mSSLError != 0) {
        dumpField(b, " errno: ", mErrno);
        dumpField(b, " SSL error: ", mSSLError);
    }
}

void SdlConnectionInd::dumpData(SdlDumpDataBuffer& b) const
{
    dumpField(b, " ListenAppCorr: ", listenAppCorr);
    dumpField(b, " PeerIPAddr: ", peerIPAddress);
    dumpField(b, " PeerPort: ", peerPort);
    dumpField(b, " LocalPort: ", localPort);
    dumpField(b, " ListenIPAddr: ", listenIPAddress);
    dumpField(b, " ListenPort: ", listenPort);
    dumpFamily(b, mFamily);
    dumpProtocol(b, mProtocol);
    b.addData(" Listen PID: [");
    sdlNetDumpPid(b, listenPID);
    b.addData("]");
    sslInfo.dumpData(b);
}

void SdlConnectionErrInd::dumpData(SdlDumpDataBuffer& b) const
{
    dumpField(b, " PeerIPAddress: ", peerIPAddress);
    dumpField(b, " PeerPort: ", peerPort);
    dumpField(b, " ListenPort: ", listenPort);
}

void SdlConnectionRej::dumpData(SdlDumpDataBuffer&) const {}
void SdlCloseReq::dumpData(SdlDumpDataBuffer&) const {}
void SdlCloseAck::dumpData(SdlDumpDataBuffer&) const {}

void SdlConnectionAck::dumpData(SdlDumpDataBuffer& b) const { dumpField(b, " AppCorr: ", appCorr); }
void SdlCloseRsp::dumpData(SdlDumpDataBuffer& b) const { dumpField(b, " AppCorr: ", appCorr); }

void SdlCloseInd::dumpData(SdlDumpDataBuffer& b) const
{
    dumpField(b, " AppCorr: ", appCorr);
    if (mErrno != 0) dumpField(b, " errno: ", mErrno);
}

void SdlReassociateReq::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" New Handler PID: [");
    sdlNetDumpPid(b, newHandlePID);
}

void SdlReassociateRsp::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" Original Owner PID: [");
    sdlNetDumpPid(b, origOwnerPid);
    b.addData(" New Owner PID: [");
    sdlNetDumpPid(b, newOwnerPid);
}

void SdlReassociateInd::dumpData(SdlDumpDataBuffer& b) const { dumpEnds(b); }

void SdlReassociateAck::dumpData(SdlDumpDataBuffer& b) const
{
    if (!mModifyAppCorr)
        b.addData(" Using Original Application Network Correlation Id.");
    else
        dumpField(b, " AppCorr: ", appCorr);
}
