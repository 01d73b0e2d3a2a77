#include "Sdl/SdlNetSignals.h"

#include <openssl/ssl.h>

#include "Sdl/SdlDumpDataBuffer.h"
#include "Sdl/SdlNetDataSignals.h"
#include "Sdl/SdlNetResolveSignals.h"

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

namespace {
void text(SdlDumpDataBuffer& b, const char* label, const SdlStringBuffer& s)
{
    b.addData(label);
    b.addData(s.c_str());
}
void num(SdlDumpDataBuffer& b, const char* label, unsigned v)
{
    b.addData(label);
    b.addData(v);
}
void snum(SdlDumpDataBuffer& b, const char* label, int v)
{
    b.addData(label);
    b.addData(v);
}
void flagTF(SdlDumpDataBuffer& b, const char* label, bool v)
{
    b.addData(label);
    b.addData(v ? 'T' : 'F');
}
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
    text(b, " Listening Address: ", listenAddress);
    num(b, " Listen Port: ", listenPort);
    text(b, " ProtocolName: ", protocolName);
    num(b, " Appl Corr Info: ", appCorr);
    text(b, " Port Tag: ", portTag);
    snum(b, " Socket Type of Service Option: ", tos);
    if (mProtocol == 6) {
        snum(b, " TCP listen backlog: ", listenBacklog);
        noDelay(b, tcpNoDelay);
        mTCPKeepalive.dumpData(b);
        if (hasSrpSettings()) {
            flagTF(b, " Verify Peer:", mVerifyPeer);
            text(b, " CipherStr: ", cipherStr);
            text(b, " SRP Verifier File: ", srpVerifierFilePath);
            flagTF(b, " SRP Transient Users: ", srpTransientUserCallback != nullptr);
        } else if (!mCerts.empty()) {
            flagTF(b, " Verify Peer:", mVerifyPeer);
            dumpCertsKeys(b, mCerts, mKeys);
            text(b, " CipherStr: ", cipherStr);
            text(b, " RootCACertPath: ", rootCACertPath);
            text(b, " RootCACRLFilePath: ", rootCACRLFilePath);
            text(b, " CertificateFolderPath: ", certificateFolderPath);
        }
    } else {
        snum(b, " UDP listen backlog: ", listenBacklog);
    }
    num(b, " DoS Protection Interval: ", mDoSInterval);
    num(b, " Connections Allowed: ", mDoSConnsAllowed);
    dumpFamily(b, mFamily);
    dumpProtocol(b, mProtocol);
    dumpDataRateLimit(b, mDataRateInterval, mDataRateAllowed);
}

void SdlListenRsp::dumpData(SdlDumpDataBuffer& b) const
{
    num(b, " AppCorr: ", appCorr);
    text(b, " ListenIPAddr: ", listenAddress);
    num(b, " ListenPort: ", listenPort);
    dumpFamily(b, mFamily);
}

void SdlListenErrRsp::dumpData(SdlDumpDataBuffer& b) const
{
    text(b, " Listening Address: ", listenAddress);
    num(b, " Listen Port: ", listenPort);
    num(b, " Appl Corr Info: ", appCorr);
    dumpFamily(b, mFamily);
    if (mErrno != 0) snum(b, " errno: ", mErrno);
}

SdlConnectReq::~SdlConnectReq() { wipe(srppwd); }

void SdlConnectReq::dumpData(SdlDumpDataBuffer& b) const
{
    text(b, " PeerAddress: ", peerAddress);
    num(b, " PeerPort: ", peerPort);
    text(b, " LocalAddress: ", localAddress);
    text(b, " ProtocolName: ", protocolName);
    num(b, " appCorr: ", appCorr);
    snum(b, " Socket type of Service: ", tos);
    if (mProtocol == 6) {
        noDelay(b, tcpNoDelay);
        mTCPKeepalive.dumpData(b);
        if (srpuser.empty() && !mCerts.empty()) {
            dumpCertsKeys(b, mCerts, mKeys);
            text(b, " CertificateFolderPath: ", certificateFolderPath);
            text(b, " CipherStr: ", cipherStr);
        } else {
            text(b, " SRP User: ", srpuser);
        }
    }
    dumpFamily(b, mFamily);
    dumpProtocol(b, mProtocol);
    if (mTimeout != 0) num(b, " Timeout: ", mTimeout);
    dumpDataRateLimit(b, mDataRateInterval, mDataRateAllowed);
}

void SdlConnectRsp::dumpData(SdlDumpDataBuffer& b) const
{
    num(b, " AppCorr: ", appCorr);
    text(b, " PeerIPAddr: ", peerIPAddress);
    num(b, " PeerPort: ", peerPort);
    text(b, " LocalIPAddr: ", localIPAddress);
    num(b, " LocalPort: ", localPort);
    dumpFamily(b, mFamily);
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
    text(b, " PeerAddress: ", peerAddress);
    num(b, " PeerPort: ", peerPort);
    text(b, " LocalAddress: ", localAddress);
    num(b, " appCorr: ", appCorr);
    dumpFamily(b, mFamily);
    if (mErrno != 0 || mSSLError != 0) {
        snum(b, " errno: ", mErrno);
        snum(b, " SSL error: ", mSSLError);
    }
}

void SdlConnectionInd::dumpData(SdlDumpDataBuffer& b) const
{
    num(b, " ListenAppCorr: ", listenAppCorr);
    text(b, " PeerIPAddr: ", peerIPAddress);
    num(b, " PeerPort: ", peerPort);
    num(b, " LocalPort: ", localPort);
    text(b, " ListenIPAddr: ", listenIPAddress);
    num(b, " ListenPort: ", listenPort);
    dumpFamily(b, mFamily);
    dumpProtocol(b, mProtocol);
    b.addData(" Listen PID: [");
    sdlNetDumpPid(b, listenPID);
    b.addData("]");
    sslInfo.dumpData(b);
}

void SdlConnectionErrInd::dumpData(SdlDumpDataBuffer& b) const
{
    text(b, " PeerIPAddress: ", peerIPAddress);
    num(b, " PeerPort: ", peerPort);
    num(b, " ListenPort: ", listenPort);
}

void SdlConnectionRej::dumpData(SdlDumpDataBuffer&) const {}
void SdlCloseReq::dumpData(SdlDumpDataBuffer&) const {}
void SdlCloseAck::dumpData(SdlDumpDataBuffer&) const {}

void SdlConnectionAck::dumpData(SdlDumpDataBuffer& b) const { num(b, " AppCorr: ", appCorr); }
void SdlCloseRsp::dumpData(SdlDumpDataBuffer& b) const { num(b, " AppCorr: ", appCorr); }

void SdlCloseInd::dumpData(SdlDumpDataBuffer& b) const
{
    num(b, " AppCorr: ", appCorr);
    if (mErrno != 0) snum(b, " errno: ", mErrno);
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

void SdlReassociateInd::dumpData(SdlDumpDataBuffer& b) const
{
    num(b, " AppCorr: ", appCorr);
    text(b, " PeerIPAddr: ", peerIPAddress);
    num(b, " PeerPort: ", peerPort);
    text(b, " LocalIPAddr: ", localIPAddress);
    num(b, " LocalPort: ", localPort);
    dumpFamily(b, mFamily);
}

void SdlReassociateAck::dumpData(SdlDumpDataBuffer& b) const
{
    if (!mModifyAppCorr)
        b.addData(" Using Original Application Network Correlation Id.");
    else
        num(b, " AppCorr: ", appCorr);
}
