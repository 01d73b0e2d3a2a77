#pragma once
// The network-service signal set: what owners and socket processes say to
// each other. This file holds the shared byte-form machinery and the control
// signals (listen, connect, accept, close, hand-over); the data and the
// name-resolution signals have files of their own. All 35 type objects are
// registered, in the set's order, by SdlNetSignals.cpp.

#include <type_traits>
#include <utility>

#include "Sdl/net/SdlNetBuffers.h"
#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlSignal.h"

typedef struct ssl_st SSL;

constexpr uint32_t kNetDataTraceFlag = 0x10000000u;
constexpr uint32_t kNetEventTraceFlag = 0x20000000u;

// A flag carried in 4 bytes (the flag in the first).
struct SdlFlag4 {
    bool& value;
};
// Raw bytes carried as they are.
struct SdlRawBytes {
    void* data;
    size_t size;
};

// Writes the fields of a byte form in order.
struct SdlNetWireOut {
    SdlByteWriter& w;
    void operator()(uint32_t& v) { w.put32(v); }
    void operator()(int32_t& v) { w.put32(static_cast<uint32_t>(v)); }
    void operator()(bool& v) { w.put8(v ? 1 : 0); }
    void operator()(SdlDataBuffer& v) { v.insert(w); }
    void operator()(SdlProcessId& v) { v.writeImage(w); }
    void operator()(SdlTCPKeepalive& v) { v.insert(w); }
    void operator()(ACE_INET_Addr& v) { SdlNetworkServiceSigs::insertAddr(w, v); }
    void operator()(SdlFlag4 v)
    {
        w.put8(v.value ? 1 : 0);
        w.putZeros(3);
    }
    void operator()(SdlRawBytes v) { w.putBytes(v.data, v.size); }
};

// Reads them back; after the first failure nothing more is read.
struct SdlNetWireIn {
    SdlByteReader& r;
    void operator()(uint32_t& v)
    {
        if (!r.failed()) r.get32(v);
    }
    void operator()(int32_t& v)
    {
        uint32_t u;
        if (!r.failed() && r.get32(u)) v = static_cast<int32_t>(u);
    }
    void operator()(bool& v)
    {
        uint8_t u;
        if (!r.failed() && r.get8(u)) v = u != 0;
    }
    void operator()(SdlDataBuffer& v)
    {
        if (!r.failed()) v.extract(r);
    }
    void operator()(SdlProcessId& v)
    {
        if (!r.failed()) v.readImage(r);
    }
    void operator()(SdlTCPKeepalive& v)
    {
        if (!r.failed()) v.extract(r);
    }
    void operator()(ACE_INET_Addr& v)
    {
        if (!r.failed()) SdlNetworkServiceSigs::extractAddr(r, v);
    }
    void operator()(SdlFlag4 v)
    {
        uint8_t b[4];
        if (!r.failed() && r.getBytes(b, 4)) v.value = b[0] != 0;
    }
    void operator()(SdlRawBytes v)
    {
        if (!r.failed()) r.getBytes(v.data, v.size);
    }
};

template <class F, class... T>
inline void sdlNetEach(F& f, T&&... fields)
{
    (f(std::forward<T>(fields)), ...);
}

// The pattern of the set: type object, trace flag, dump, data size 0.
#define SDL_NET_SIGNAL_KEEPSIZE(Cls, Flag)                      \
    SDL_SIGNAL_CLASS(Cls, SdlSignal)                            \
    uint32_t traceFlag() const override { return Flag; }        \
    void dumpData(SdlDumpDataBuffer& b) const override;
#define SDL_NET_SIGNAL(Cls, Flag)          \
    SDL_NET_SIGNAL_KEEPSIZE(Cls, Flag)     \
    uint32_t dataSize() const override { return 0; }

// The fields of a byte form, in order, for a signal or a field group.
#define SDL_NET_WIRE_FIELDS(...)    \
    template <class F>              \
    void wireFields(F& f)           \
    {                               \
        sdlNetEach(f, __VA_ARGS__); \
    }
// The byte form: the header image, then the fields wireFields lists.
#define SDL_NET_WIRE_CODE                                                                               \
    void insert(SdlByteWriter& out) const override                                                      \
    {                                                                                                   \
        insertHeader(out);                                                                              \
        SdlNetWireOut f{out};                                                                           \
        const_cast<std::remove_const_t<std::remove_pointer_t<decltype(this)>>*>(this)->wireFields(f); \
    }                                                                                                   \
    bool extract(SdlByteReader& in) override                                                            \
    {                                                                                                   \
        if (!extractHeader(in)) return false;                                                           \
        SdlNetWireIn f{in};                                                                             \
        wireFields(f);                                                                                  \
        return !in.failed();                                                                            \
    }
// The byte form: the header image, then the listed fields in order.
#define SDL_NET_WIRE(...)            \
    SDL_NET_WIRE_FIELDS(__VA_ARGS__) \
    SDL_NET_WIRE_CODE
// The byte form is that of the field group the signal derives from.
#define SDL_NET_WIRE_OF(Group) \
    using Group::wireFields;   \
    SDL_NET_WIRE_CODE

namespace SdlNetworkServiceSigs {
// One labelled value of a trace text: the label, then the value.
void dumpField(SdlDumpDataBuffer& b, const char* label, const SdlStringBuffer& v);
void dumpField(SdlDumpDataBuffer& b, const char* label, uint32_t v);
void dumpField(SdlDumpDataBuffer& b, const char* label, int32_t v);
// A flag as T or F.
void dumpFlag(SdlDumpDataBuffer& b, const char* label, bool v);
}  // namespace SdlNetworkServiceSigs

class SdlListenReq : public SdlSignal {
    SDL_NET_SIGNAL(SdlListenReq, kNetEventTraceFlag)
    SDL_NET_WIRE(listenAddress, protocolName, portTag, listenPort, appCorr, listenBacklog, tos, tcpNoDelay,
                 mTCPKeepalive, privateKeyPhraseOnWire(), cipherStr, rootCACertPath, rootCACRLFilePath,
                 certificateFolderPath, mDoSInterval, mDoSConnsAllowed, mDoSReset, mFamily, mProtocol)

    SdlListenReq(unsigned appCorr, const char* portTag, unsigned listenPort, const char* listenAddress,
                 const char* protocolName, int listenBacklog, bool tcpNoDelay, int tos, bool keepalive,
                 const char* certPath, const char* keyPath, const char* privateKeyPhrase, const char* cipherStr,
                 const char* rootCACertPath, const char* rootCACRLFilePath, const char* certificateFolderPath,
                 unsigned dosInterval, unsigned dosConnsAllowed, int family);
    ~SdlListenReq() override;

    bool hasSrpSettings() const
    {
        return !srpVerifierFilePath.empty() || !srpDefaultUserSalt.empty() || srpTransientUserCallback;
    }

    SdlStringBuffer portTag;
    SdlStringBuffer listenAddress;
    SdlStringBuffer protocolName;
    uint32_t listenPort = 0;
    uint32_t appCorr = 0;
    int32_t listenBacklog = 5;
    int32_t tos = 0;
    bool tcpNoDelay = true;
    SdlStringBufferList mCerts;
    SdlStringBufferList mKeys;
    // Kept in the process only: never in the byte form or a trace.
    SdlStringBuffer privateKeyPhrase;
    SdlStringBuffer cipherStr;
    SdlStringBuffer rootCACertPath;
    SdlStringBuffer rootCACRLFilePath;
    SdlStringBuffer certificateFolderPath;
    bool mVerifyPeer = true;
    SdlStringBuffer srpVerifierFilePath;
    SdlStringBuffer srpDefaultUserSalt;
    void* srpTransientUserCallback = nullptr;
    uint32_t mDoSInterval = 0;
    uint32_t mDoSConnsAllowed = 1;
    bool mDoSReset = false;
    int32_t mFamily = 2;
    int32_t mProtocol = 6;
    uint32_t mDataRateInterval = 0;
    uint32_t mDataRateAllowed = 1;
    SdlTCPKeepalive mTCPKeepalive;
    uint32_t mMinTlsVersion = 0;

private:
    // The pass phrase's place in the byte form carries an empty text.
    SdlStringBuffer& privateKeyPhraseOnWire()
    {
        mNoPhrase.clear();
        return mNoPhrase;
    }
    SdlStringBuffer mNoPhrase;
};

// What both answers to a listen request carry, and their byte form.
struct SdlListenAnswer {
    SDL_NET_WIRE_FIELDS(listenAddress, listenPort, appCorr, mFamily)
    SdlStringBuffer listenAddress;
    uint32_t listenPort = 0;
    uint32_t appCorr = 0;
    int32_t mFamily = 0;
};

class SdlListenRsp : public SdlSignal, public SdlListenAnswer {
    SDL_NET_SIGNAL(SdlListenRsp, kNetEventTraceFlag)
    SDL_NET_WIRE_OF(SdlListenAnswer)
};

class SdlListenErrRsp : public SdlSignal, public SdlListenAnswer {
    SDL_NET_SIGNAL(SdlListenErrRsp, kNetEventTraceFlag)
    SDL_NET_WIRE_OF(SdlListenAnswer)
    int32_t mErrno = 0;
};

class SdlConnectReq : public SdlSignal {
    SDL_NET_SIGNAL(SdlConnectReq, kNetEventTraceFlag)
    SDL_NET_WIRE(localAddress, peerAddress, protocolName, peerPort, localPort, appCorr, tos, tcpNoDelay,
                 mTCPKeepalive, certificateFolderPath, cipherStr, mFamily, mProtocol)
    ~SdlConnectReq() override;

    SdlStringBuffer peerAddress;
    uint32_t peerPort = 0;
    uint32_t appCorr = 0;
    SdlStringBuffer localAddress;
    uint32_t localPort = 0;
    int32_t tos = 0;
    bool tcpNoDelay = false;
    SdlStringBuffer protocolName;
    SdlStringBuffer peerHostname;
    SdlStringBufferList mCerts;
    SdlStringBufferList mKeys;
    SdlStringBuffer certificateFolderPath;
    SdlStringBuffer cipherStr;
    SdlStringBuffer srpuser;
    SdlStringBuffer srppwd;   // never in the byte form or a trace
    int32_t mFamily = 0;
    int32_t mProtocol = 0;
    uint32_t mTimeout = 0;
    uint32_t mDataRateInterval = 0;
    uint32_t mDataRateAllowed = 0;
    SdlTCPKeepalive mTCPKeepalive;
    uint32_t mMinTlsVersion = 0;
};

// The two ends of an open connection as its owner is told them, with their
// byte form and text.
struct SdlConnectionEnds {
    SDL_NET_WIRE_FIELDS(peerIPAddress, peerPort, localIPAddress, localPort, appCorr, mFamily)
    SdlStringBuffer peerIPAddress;
    uint32_t peerPort = 0;
    SdlStringBuffer localIPAddress;
    uint32_t localPort = 0;
    uint32_t appCorr = 0;
    int32_t mFamily = 0;
    void dumpEnds(SdlDumpDataBuffer& b) const;
};

class SdlConnectRsp : public SdlSignal, public SdlConnectionEnds {
    SDL_NET_SIGNAL(SdlConnectRsp, kNetEventTraceFlag)
    SDL_NET_WIRE_OF(SdlConnectionEnds)
    SSLInfo sslInfo;
};

class SdlConnectErrRsp : public SdlSignal {
    SDL_NET_SIGNAL(SdlConnectErrRsp, kNetEventTraceFlag)
    SDL_NET_WIRE(localAddress, peerAddress, peerPort, appCorr, mFamily)
    SdlConnectErrRsp(const SdlConnectReq& req, int family, int err, int sslError, SSL* ssl);

    SdlStringBuffer localAddress;
    SdlStringBuffer peerAddress;
    uint32_t peerPort = 0;
    uint32_t appCorr = 0;
    int32_t mFamily = 0;
    int32_t mErrno = 0;
    int32_t mSSLError = 0;
    SdlX509Certificate mPeerCert;
};

class SdlConnectionInd : public SdlSignal {
    SDL_NET_SIGNAL(SdlConnectionInd, kNetEventTraceFlag)
    SDL_NET_WIRE(peerIPAddress, peerPort, localPort, listenIPAddress, listenPort, listenAppCorr, mFamily, mProtocol,
                 listenPID)
    SSLInfo sslInfo;
    SdlStringBuffer peerIPAddress;
    uint32_t peerPort = 0;
    uint32_t localPort = 0;
    SdlProcessId listenPID;
    SdlStringBuffer listenIPAddress;
    uint32_t listenPort = 0;
    uint32_t listenAppCorr = 0;
    int32_t mFamily = 0;
    int32_t mProtocol = 0;
};

class SdlConnectionErrInd : public SdlSignal {
    SDL_NET_SIGNAL(SdlConnectionErrInd, kNetEventTraceFlag)
    SDL_NET_WIRE(peerIPAddress, peerPort, listenPort)
    SdlStringBuffer peerIPAddress;
    uint32_t listenPort = 0;
    uint32_t peerPort = 0;
    int32_t mSSLError = 0;
};

class SdlConnectionRej : public SdlSignal {
    SDL_NET_SIGNAL_KEEPSIZE(SdlConnectionRej, kNetEventTraceFlag)
};

class SdlConnectionAck : public SdlSignal {
    SDL_NET_SIGNAL(SdlConnectionAck, kNetEventTraceFlag)
    SDL_NET_WIRE(appCorr)
    uint32_t appCorr = 0;
    bool mDoSIgnore = false;
};

class SdlCloseInd : public SdlSignal {
    SDL_NET_SIGNAL(SdlCloseInd, kNetEventTraceFlag)
    SDL_NET_WIRE(appCorr)
    uint32_t appCorr = 0;
    int32_t mErrno = 0;
};

// Carries nothing at all, not even the header.
class SdlCloseAck : public SdlSignal {
    SDL_NET_SIGNAL_KEEPSIZE(SdlCloseAck, kNetEventTraceFlag)
    void insert(SdlByteWriter&) const override {}
    bool extract(SdlByteReader&) override { return true; }
};

class SdlCloseRsp : public SdlSignal {
    SDL_NET_SIGNAL(SdlCloseRsp, kNetEventTraceFlag)
    SDL_NET_WIRE(appCorr)
    uint32_t appCorr = 0;
};

class SdlCloseReq : public SdlSignal {
    SDL_NET_SIGNAL_KEEPSIZE(SdlCloseReq, kNetEventTraceFlag)
};

class SdlReassociateReq : public SdlSignal {
    SDL_NET_SIGNAL(SdlReassociateReq, kNetEventTraceFlag)
    SDL_NET_WIRE(newHandlePID)
    SdlProcessId newHandlePID;
};

class SdlReassociateRsp : public SdlSignal {
    SDL_NET_SIGNAL(SdlReassociateRsp, kNetEventTraceFlag)
    SDL_NET_WIRE(newOwnerPid, origOwnerPid)
    SdlProcessId origOwnerPid;
    SdlProcessId newOwnerPid;
};

class SdlReassociateInd : public SdlSignal, public SdlConnectionEnds {
    SDL_NET_SIGNAL(SdlReassociateInd, kNetEventTraceFlag)
    SDL_NET_WIRE_OF(SdlConnectionEnds)
};

class SdlReassociateAck : public SdlSignal {
    SDL_NET_SIGNAL(SdlReassociateAck, kNetEventTraceFlag)
    SDL_NET_WIRE(appCorr, SdlFlag4{mModifyAppCorr})
    uint32_t appCorr = 0;
    bool mModifyAppCorr = false;
};

// Writes " [" application ":" node ":" process ":" instance, as the
// hand-over texts show an id.
void sdlNetDumpPid(SdlDumpDataBuffer& b, const SdlProcessId& pid);
