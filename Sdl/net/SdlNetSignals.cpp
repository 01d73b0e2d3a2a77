/*
 * Holds the out-of-line code of the whole signal set. The type objects come first, in the order
 * that fixes their ids. The two macro lists after them define, class by class, the dump and the
 * insert and extract members, which hand the object to the SdlFields engine. The rest is written
 * by hand: a listen request filled from plain arguments, a connect error built from the request
 * that failed, and destructors that overwrite secret texts.
 */
#include "Sdl/net/SdlNetSignals.h"

#include <openssl/ssl.h>

#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetResolveSignals.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"

using namespace SdlNetworkServiceSigs;

// The set's registration, in its order: ids follow this order.
SdlSignalTypeT<SdlGetHostByNameReq> SdlGetHostByNameReq::myType("SdlGetHostByNameReq");
// Objects of one translation unit are initialised from top to bottom, so moving, inserting or
// dropping a line here changes the ids after it. The macro lists further down have no such order
// to keep.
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
// The order is not request before answer throughout: the read answer precedes its request, and the
// close group runs indication, acknowledgement, answer, request. Sorting such groups would change
// ids.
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

// The set's dumps and byte forms.
SDL_NET_DUMP_CODE(SdlListenReq)
SDL_NET_DUMP_CODE(SdlListenRsp)
SDL_NET_DUMP_CODE(SdlListenErrRsp)
SDL_NET_DUMP_CODE(SdlConnectReq)
SDL_NET_DUMP_CODE(SdlConnectRsp)
SDL_NET_DUMP_CODE(SdlConnectErrRsp)
SDL_NET_DUMP_CODE(SdlConnectionInd)
SDL_NET_DUMP_CODE(SdlConnectionErrInd)
SDL_NET_DUMP_CODE(SdlConnectionRej)
SDL_NET_DUMP_CODE(SdlConnectionAck)
SDL_NET_DUMP_CODE(SdlCloseInd)
SDL_NET_DUMP_CODE(SdlCloseAck)
SDL_NET_DUMP_CODE(SdlCloseRsp)
SDL_NET_DUMP_CODE(SdlCloseReq)
SDL_NET_DUMP_CODE(SdlReassociateReq)
SDL_NET_DUMP_CODE(SdlReassociateRsp)
SDL_NET_DUMP_CODE(SdlReassociateInd)
SDL_NET_DUMP_CODE(SdlReassociateAck)
SDL_NET_DUMP_CODE(SdlReadReq)
SDL_NET_DUMP_CODE(SdlReadRsp)
SDL_NET_DUMP_CODE(SdlDataInd)
SDL_NET_DUMP_CODE(SdlWriteReq)
SDL_NET_DUMP_CODE(SdlSendfileReq)
SDL_NET_DUMP_CODE(SdlSendfileRsp)
SDL_NET_DUMP_CODE(SdlSendfileErrRsp)
SDL_NET_DUMP_CODE(SdlTFTPWriteRsp)
SDL_NET_DUMP_CODE(SdlCertificateInfo)
SDL_NET_DUMP_CODE(SdlGetHostByNameReq)
SDL_NET_DUMP_CODE(SdlGetHostByNameRsp)
SDL_NET_DUMP_CODE(SdlGetHostByNameErr)
SDL_NET_DUMP_CODE(SdlGetHostByAddrReq)
SDL_NET_DUMP_CODE(SdlGetHostByAddrRsp)
SDL_NET_DUMP_CODE(SdlGetHostByAddrErr)
SDL_NET_DUMP_CODE(SdlDnsSrvRecordReq)
SDL_NET_DUMP_CODE(SdlDnsSrvRecordRsp)
SDL_NET_WIRE_DEFINITIONS(SdlListenReq)
SDL_NET_WIRE_DEFINITIONS(SdlListenRsp)
SDL_NET_WIRE_DEFINITIONS(SdlListenErrRsp)
SDL_NET_WIRE_DEFINITIONS(SdlConnectReq)
SDL_NET_WIRE_DEFINITIONS(SdlConnectRsp)
SDL_NET_WIRE_DEFINITIONS(SdlConnectErrRsp)
SDL_NET_WIRE_DEFINITIONS(SdlConnectionInd)
SDL_NET_WIRE_DEFINITIONS(SdlConnectionErrInd)
SDL_NET_WIRE_DEFINITIONS(SdlConnectionAck)
SDL_NET_WIRE_DEFINITIONS(SdlCloseInd)
SDL_NET_WIRE_DEFINITIONS(SdlCloseRsp)
SDL_NET_WIRE_DEFINITIONS(SdlReassociateReq)
SDL_NET_WIRE_DEFINITIONS(SdlReassociateRsp)
SDL_NET_WIRE_DEFINITIONS(SdlReassociateInd)
SDL_NET_WIRE_DEFINITIONS(SdlReassociateAck)
SDL_NET_WIRE_DEFINITIONS(SdlReadReq)
SDL_NET_WIRE_DEFINITIONS(SdlReadRsp)
SDL_NET_WIRE_DEFINITIONS(SdlDataInd)
SDL_NET_WIRE_DEFINITIONS(SdlWriteReq)
SDL_NET_WIRE_DEFINITIONS(SdlTFTPWriteRsp)
SDL_NET_WIRE_DEFINITIONS(SdlCertificateInfo)
SDL_NET_WIRE_DEFINITIONS(SdlGetHostByNameReq)
SDL_NET_WIRE_DEFINITIONS(SdlGetHostByNameRsp)
SDL_NET_WIRE_DEFINITIONS(SdlGetHostByNameErr)
SDL_NET_WIRE_DEFINITIONS(SdlGetHostByAddrReq)
SDL_NET_WIRE_DEFINITIONS(SdlGetHostByAddrRsp)
SDL_NET_WIRE_DEFINITIONS(SdlGetHostByAddrErr)
SDL_NET_WIRE_DEFINITIONS(SdlDnsSrvRecordReq)
SDL_NET_WIRE_DEFINITIONS(SdlDnsSrvRecordRsp)


SdlListenReq::SdlListenReq(unsigned corr, const char* tag, unsigned port, const char* address, const char* protocol,
                           int backlog, bool noDelayOn, int tosValue, bool keepalive, const char* certPath,
                           const char* keyPath, const char* phrase, const char* ciphers, const char* caPath,
                           const char* crlPath, const char* folderPath, unsigned dosInterval,
                           unsigned dosConnsAllowed, int family)
    : SdlListenReq()
{
    // The delegated default constructor has already run, so each member not assigned below keeps
    // its declared default: mVerifyPeer stays true, mDataRateAllowed stays 1 and the SRP settings
    // stay unset. A caller that wants other values sets them afterwards.
    appCorr = corr;
    portTag = tag;
    listenPort = port;
    listenAddress = address;
    protocolName = protocol;
    listenBacklog = backlog;
    tcpNoDelay = noDelayOn;
    tos = tosValue;
    // Only the switch is set; the keepalive counts stay as SdlTCPKeepalive starts them.
    mTCPKeepalive.enableKeepalive = keepalive;
    // Both lists go into one call with both paths, because certificates and keys belong together;
    // the dump likewise hands over the two lists as a pair.
    pushCertKey(mCerts, mKeys, certPath, keyPath);
    privateKeyPhrase = phrase;
    cipherStr = ciphers;
    rootCACertPath = caPath;
    rootCACRLFilePath = crlPath;
    certificateFolderPath = folderPath;
    mDoSInterval = dosInterval;
    mDoSConnsAllowed = dosConnsAllowed;
    mFamily = family;
    // The number is TCP whatever text came in as protocolName, and it is this number, not the
    // text, that selects the TCP part of the dump.
    mProtocol = kSdlProtocolTCP;
}

namespace {
// Takes the base type, so text buffers can be passed as well as plain ones. The buffer keeps its
// length and storage; just its bytes are filled.
void wipe(SdlDataBuffer& b)
{
    // A buffer without storage has a null mBuffer and is skipped.
    if (b.mBuffer) std::fill(b.mBuffer, b.mBuffer + b.length(), '\0');
}
}  // namespace

SdlListenReq::~SdlListenReq()
{
    // A destructor body runs before the members are destroyed, so both buffers still own their
    // bytes here. The salt is treated like the phrase, and neither is printed by the dump.
    wipe(privateKeyPhrase);
    wipe(srpDefaultUserSalt);
}

// The user name srpuser is not filled, as it is no secret to the trace, which prints it.
SdlConnectReq::~SdlConnectReq() { wipe(srppwd); }

// Delegates first so that the error starts from its defaults, then copies from the request what
// its owner needs to recognise it. The family comes as an argument of its own, and req.mFamily is
// not consulted.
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
    // SSL_get1_peer_certificate returns a reference of the caller's own, or null if the peer
    // presented no certificate, so the result does not depend on ssl staying alive. Without a TLS
    // session ssl is null and mPeerCert keeps its default.
    if (ssl) mPeerCert = SdlX509Certificate(SSL_get1_peer_certificate(ssl));
}
