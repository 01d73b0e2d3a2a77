/*
 * Describes each signal by lists of its members, from which both its bytes and its trace text are
 * made. wire() names the members in byte order; bufferDump() mixes labels, members and conditional
 * groups. The macros declare the virtual overrides, whose definitions pass the object to the
 * SdlFields engine, and Codecs tells that engine how a member type is written, read and printed. A
 * member that wire() does not name stays in the process: a signal rebuilt from bytes has its
 * default there. Fields common to several signals sit in plain structs that they inherit together
 * with the lists.
 */
#pragma once
// The network-service signal set: what owners and socket processes say to
// each other. This file holds the shared byte-form machinery and the control
// signals (listen, connect, accept, close, hand-over); the data and the
// name-resolution signals have files of their own. All 35 type objects are
// registered, in the set's order, by SdlNetSignals.cpp.

#include <type_traits>
#include <utility>

#include "Sdl/net/SdlNetBuffers.h"
#include "Sdl/net/SdlNetNumbers.h"
#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlFieldList.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlSignal.h"

// Repeats OpenSSL's own typedef, which C++ allows, so that users of this header need not include
// the OpenSSL headers for one pointer parameter.
typedef struct ssl_st SSL;

// The two flags are separate single bits, 28 and 29, so a trace mask can select data and events
// independently. The control signals below all report the event bit.
constexpr uint32_t kNetDataTraceFlag = 0x10000000u;
constexpr uint32_t kNetEventTraceFlag = 0x20000000u;

namespace SdlNetworkServiceSigs {
// Declared ahead of Codecs, whose aliases name all four, while Raw and Field in turn need Codecs
// as a base argument.
template <class T> struct Raw;
template <class T> struct Field;
// The primary template is empty on purpose of use: a struct has a record layout only where a
// specialisation supplies wire(), as SdlTCPKeepalive's does below.
template <class T> struct Record {};
template <class T> struct DumpValue;

// The codec family of the network signals, as the field-list engine sees it.
struct Codecs {
    // The qualified name on the right is needed, since the alias has the same name as the template
    // it refers to.
    template <class T> using Raw = SdlNetworkServiceSigs::Raw<T>;
    template <class T> using Field = SdlNetworkServiceSigs::Field<T>;
    template <class T> using Record = SdlNetworkServiceSigs::Record<T>;
    template <class T> using DumpValue = SdlNetworkServiceSigs::DumpValue<T>;
};

// Types without a specialisation here fall back to the engine's codecs. Passing Codecs along lets
// the engine come back to this namespace for the types that do have one.
template <class T> struct Raw : SdlFields::Raw<Codecs, T> {};
template <class T> struct Field : SdlFields::Field<Codecs, T> {};

// Byte and text buffers: 32-bit length, then the bytes.
template <class T> requires std::is_base_of_v<SdlDataBuffer, T>
struct Field<T> {
    // The least size is that of the length alone, which is the whole form of an empty buffer. The
    // constraint also takes in derived classes, so SdlStringBuffer needs no codec of its own.
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const T& v) { v.insert(w); }
    static bool get(SdlByteReader& r, T& v) { return v.extract(r); }
};
template <>
struct Field<ACE_INET_Addr> {
    // An address has no length in front of it; its least size is that of its image.
    static constexpr size_t kLeast = kAddrImageSize;
    static void put(SdlByteWriter& w, const ACE_INET_Addr& v) { insertAddr(w, v); }
    static bool get(SdlByteReader& r, ACE_INET_Addr& v) { return extractAddr(r, v); }
};
// Two flags, two bytes that carry nothing of ours, three counts: 16 bytes.
template <>
struct Record<SdlTCPKeepalive> {
    // As a template, wire() is instantiated only when used, and the member pointers are formed
    // through S at that point. The signal classes below follow the same pattern.
    template <class S = SdlTCPKeepalive> static constexpr auto wire()
    {
        // The 16 is the sum of the parts: 1 + 1 for the flags, 2 for mPad and 3 * 4 for the
        // counts. mPad has to stay in the list, or the counts would move forward by two bytes.
        return SdlFields::raw<Codecs, 16>(&S::enableKeepalive, &S::mUseOpts,
                                         &S::mPad, &S::mCNT, &S::mIDLE,
                                         &S::mINTVL);
    }
};

// This and the next wrappers fix the codec family, so that a signal's lists need not repeat Codecs
// and cannot mix in another family by accident.
template <class... A>
constexpr auto fields(A... a)
{
    return SdlFields::fields<Codecs>(a...);
}
template <class... A>
constexpr auto dump(A... a)
{
    return SdlFields::dump<Codecs>(a...);
}
// The first member is only tested, not printed; to show its value it must be named again among the
// rest, as the errno entries do.
template <class A, class... R>
constexpr auto nonZero(A member, R... rest)
{
    return SdlFields::nonZero<Codecs>(member, rest...);
}
// The test is given the whole signal, so a group can depend on several members at once. Groups may
// be nested, and an inner one is reached only if the outer test holds.
template <class P, class... R>
constexpr auto when(P test, R... rest)
{
    return SdlFields::when<Codecs>(test, rest...);
}
template <class... A>
constexpr auto raw(A... a)
{
    return SdlFields::raw<Codecs>(a...);
}
using SdlFields::call;
using SdlFields::choice;
using SdlFields::form;
using SdlFields::hexFromHere;
using SdlFields::lengthOf;
using SdlFields::slot;
using SdlFields::withheld;

// Texts as they are, byte blocks in hex, an id as
// application:node:process:instance.
template <class T> requires std::is_base_of_v<SdlStringBuffer, T>
struct DumpValue<T> {
    // Serves SdlStringBuffer and classes derived from it, which are printed as text.
    template <class K> static void put(K& sink, const T& v) { sink.text(v.c_str()); }
};
template <>
struct DumpValue<SdlDataBuffer> {
    // This specialisation matches the exact type only. A SdlStringBuffer, though derived from
    // SdlDataBuffer, takes the text form above and not the hex one.
    template <class K> static void put(K& sink, const SdlDataBuffer& v) { sink.text(bufferText(v)); }
};
template <>
struct DumpValue<SdlProcessId> {
    template <class K> static void put(K& sink, const SdlProcessId& v) { SdlFields::putPid(sink, v, SdlFields::PidOrder::kAppFirst); }
};
template <>
struct DumpValue<SdlTCPKeepalive> {
    // The keepalive settings write their own text straight into the sink's buffer, so they stand
    // in a dump list without a label.
    template <class K> static void put(K& sink, const SdlTCPKeepalive& v) { v.dumpData(sink.buffer); }
};

// The TLS session texts, as a connection record and the certificate signal show them.
template <class S>
constexpr auto tlsDump()
{
    // S needs only members of these three names; the types that share this text need no common
    // base.
    return dump(" X509Name: ", &S::x509Name, " Cipher: ", &S::cipher, " SRP User: ", &S::srpUser);
}
template <>
struct DumpValue<SSLInfo> {
    // Lets a signal list its sslInfo as a single entry, which unfolds into the three labelled
    // texts.
    template <class K> static void put(K& sink, const SSLInfo& v) { tlsDump<SSLInfo>().put(sink, v); }
};

// The labelled family and protocol numbers, named when known.
template <class A>
constexpr auto family(A member)
{
    // The label comes from dumpFamily itself, so callers put no text in front of this entry;
    // protocol() works the same way with dumpProtocol.
    return call(dumpFamily, member);
}
template <class A>
constexpr auto protocol(A member)
{
    return call(dumpProtocol, member);
}
// Generic lambdas, usable on any signal with an mProtocol. The two are exact opposites: 6 passes
// the first, while 17 and an unset 0 both pass the second.
inline constexpr auto tcpOnly = [](const auto& s) { return s.mProtocol == kSdlProtocolTCP; };
inline constexpr auto notTcp = [](const auto& s) { return s.mProtocol != kSdlProtocolTCP; };
template <class A>
constexpr auto noDelay(A member)
{
    return choice(member, " TCP No Delay is true.", " TCP No Delay is false.");
}
// Both members go to one function, because the limit is an amount per interval and neither number
// says much alone.
template <class A, class B>
constexpr auto dataRate(A interval, B amount)
{
    return call(dumpDataRateLimit, interval, amount);
}
}  // namespace SdlNetworkServiceSigs

// The pattern of the set: type object, trace flag, dump from the class's
// bufferDump() (none: empty), data size 0.
#define SDL_NET_SIGNAL_KEEPSIZE(Cls, Flag)                                                          \
    SDL_SIGNAL_CLASS(Cls, SdlSignal)                                                                \
    typedef Cls Self;                                                                               \
    uint32_t traceFlag() const override { return Flag; }                                            \
    void dumpData(SdlDumpDataBuffer& b) const override;
// Adds the zero data size to the common pattern. Classes that use the KEEPSIZE form directly get
// no dataSize() override from it.
#define SDL_NET_SIGNAL(Cls, Flag)          \
    SDL_NET_SIGNAL_KEEPSIZE(Cls, Flag)     \
    uint32_t dataSize() const override { return 0; }
// The byte form: the header image, then what wire() lists.
#define SDL_NET_WIRE_CODE                           \
    void insert(SdlByteWriter& out) const override; \
    bool extract(SdlByteReader& in) override;
// Dumps and byte forms are defined once, in the set's unit, not in every
// unit that makes or reads one of its signals.
#define SDL_NET_DUMP_CODE(Cls) \
    void Cls::dumpData(SdlDumpDataBuffer& b) const { SdlFields::dumpBuffer(*this, b); }
// A class that declares SDL_NET_WIRE_CODE needs this line in SdlNetSignals.cpp too: the members
// are virtual, and the program does not link without their definitions. A false result of the
// engine's extract is passed on to the caller.
#define SDL_NET_WIRE_DEFINITIONS(Cls)                                             \
    void Cls::insert(SdlByteWriter& out) const { SdlFields::insert(*this, out); } \
    bool Cls::extract(SdlByteReader& in) { return SdlFields::extract(*this, in); }

// Asks for a listening socket, with its TCP, TLS and limit settings. TLS comes in two kinds, SRP
// or certificates, and SRP takes precedence in the dump when both are set.
class SdlListenReq : public SdlSignal {
    SDL_NET_SIGNAL(SdlListenReq, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire()
    {
        using namespace SdlNetworkServiceSigs;
        // The order here is the byte order, so entries cannot be swapped without changing the
        // form. withheld() keeps a place before cipherStr without naming a member. The certificate
        // and key lists, mVerifyPeer, the SRP settings, the data rate and mMinTlsVersion are not
        // listed and so do not travel.
        return fields(&S::listenAddress, &S::protocolName, &S::portTag, &S::listenPort, &S::appCorr,
                      &S::listenBacklog, &S::tos, &S::tcpNoDelay, &S::mTCPKeepalive, withheld(),
                      &S::cipherStr, &S::rootCACertPath, &S::rootCACRLFilePath, &S::certificateFolderPath,
                      &S::mDoSInterval, &S::mDoSConnsAllowed, &S::mDoSReset, &S::mFamily, &S::mProtocol);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        // At most one of the two tests holds. With a verifier file and one certificate, only the
        // SRP group is printed; with neither, no TLS text appears at all.
        constexpr auto srp = [](const Self& s) { return s.hasSrpSettings(); };
        constexpr auto certs = [](const Self& s) { return !s.hasSrpSettings() && !s.mCerts.empty(); };
        // The TLS groups are nested in the TCP group, so a UDP listener never shows them. The
        // backlog is printed once in either case, under the label that fits the protocol.
        return dump(" Listening Address: ", &S::listenAddress, " Listen Port: ", &S::listenPort,
                    " ProtocolName: ", &S::protocolName, " Appl Corr Info: ", &S::appCorr, " Port Tag: ",
                    &S::portTag, " Socket Type of Service Option: ", &S::tos,
                    when(tcpOnly, " TCP listen backlog: ", &S::listenBacklog, noDelay(&S::tcpNoDelay),
                         &S::mTCPKeepalive,
                         when(srp, " Verify Peer:", &S::mVerifyPeer, " CipherStr: ", &S::cipherStr,
                              " SRP Verifier File: ", &S::srpVerifierFilePath, " SRP Transient Users: ",
                              choice(&S::srpTransientUserCallback, "T", "F")),
                         when(certs, " Verify Peer:", &S::mVerifyPeer, call(dumpCertsKeys, &S::mCerts, &S::mKeys),
                              " CipherStr: ", &S::cipherStr, " RootCACertPath: ", &S::rootCACertPath,
                              " RootCACRLFilePath: ", &S::rootCACRLFilePath, " CertificateFolderPath: ",
                              &S::certificateFolderPath)),
                    when(notTcp, " UDP listen backlog: ", &S::listenBacklog), " DoS Protection Interval: ",
                    &S::mDoSInterval, " Connections Allowed: ", &S::mDoSConnsAllowed, family(&S::mFamily),
                    protocol(&S::mProtocol), dataRate(&S::mDataRateInterval, &S::mDataRateAllowed));
    }
    SDL_NET_WIRE_CODE

    SdlListenReq(unsigned appCorr, const char* portTag, unsigned listenPort, const char* listenAddress,
                 const char* protocolName, int listenBacklog, bool tcpNoDelay, int tos, bool keepalive,
                 const char* certPath, const char* keyPath, const char* privateKeyPhrase, const char* cipherStr,
                 const char* rootCACertPath, const char* rootCACRLFilePath, const char* certificateFolderPath,
                 unsigned dosInterval, unsigned dosConnsAllowed, int family);
    // Defined in SdlNetSignals.cpp, where it overwrites the phrase and the salt.
    ~SdlListenReq() override;

    // Any one of the three settings is enough. The salt can therefore select the SRP group of the
    // dump although the dump never prints it.
    bool hasSrpSettings() const
    {
        return !srpVerifierFilePath.empty() || !srpDefaultUserSalt.empty() || srpTransientUserCallback;
    }

    SdlStringBuffer portTag;
    SdlStringBuffer listenAddress;
    SdlStringBuffer protocolName;
    uint32_t listenPort = 0;
    uint32_t appCorr = 0;
    // The defaults from here on matter to a request made without arguments; the long constructor
    // overwrites those it has a parameter for.
    int32_t listenBacklog = 5;
    int32_t tos = 0;
    // On by default here, but off by default in SdlConnectReq.
    bool tcpNoDelay = true;
    // Paths of certificates and of their keys, filled together by pushCertKey. Neither list is in
    // the byte form.
    SdlStringBufferList mCerts;
    SdlStringBufferList mKeys;
    // Kept in the process only: never in the byte form or a trace.
    SdlStringBuffer privateKeyPhrase;
    SdlStringBuffer cipherStr;
    SdlStringBuffer rootCACertPath;
    SdlStringBuffer rootCACRLFilePath;
    SdlStringBuffer certificateFolderPath;
    // The long constructor has no parameter for it, so peers are verified unless the flag is
    // cleared afterwards.
    bool mVerifyPeer = true;
    SdlStringBuffer srpVerifierFilePath;
    SdlStringBuffer srpDefaultUserSalt;
    // A pointer has meaning in this process alone, so it stays out of the byte form, and the trace
    // shows just T or F for set or null.
    void* srpTransientUserCallback = nullptr;
    uint32_t mDoSInterval = 0;
    uint32_t mDoSConnsAllowed = 1;
    // Travels in the byte form but is not shown in the trace.
    bool mDoSReset = false;
    int32_t mFamily = kSdlFamilyIPv4;
    int32_t mProtocol = kSdlProtocolTCP;
    // The rate pair is the reverse case: traced, but not in the byte form.
    uint32_t mDataRateInterval = 0;
    uint32_t mDataRateAllowed = 1;
    SdlTCPKeepalive mTCPKeepalive;
    // In neither the byte form nor the trace.
    uint32_t mMinTlsVersion = 0;
};

// What both answers to a listen request carry, and their byte form.
struct SdlListenAnswer {
    // Both answers inherit this list, and the engine finds it through either class. A field added
    // to one answer alone, like mErrno, stays outside it.
    template <class S = SdlListenAnswer> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::listenAddress, &S::listenPort, &S::appCorr, &S::mFamily); }
    SdlStringBuffer listenAddress;
    uint32_t listenPort = 0;
    uint32_t appCorr = 0;
    // Zero is neither of the two family numbers, so it marks a family not yet filled in.
    int32_t mFamily = 0;
};

class SdlListenRsp : public SdlSignal, public SdlListenAnswer {
    SDL_NET_SIGNAL(SdlListenRsp, kNetEventTraceFlag)
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        return dump(" AppCorr: ", &S::appCorr, " ListenIPAddr: ", &S::listenAddress, " ListenPort: ",
                    &S::listenPort, family(&S::mFamily));
    }
};

class SdlListenErrRsp : public SdlSignal, public SdlListenAnswer {
    SDL_NET_SIGNAL(SdlListenErrRsp, kNetEventTraceFlag)
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        return dump(" Listening Address: ", &S::listenAddress, " Listen Port: ", &S::listenPort,
                    " Appl Corr Info: ", &S::appCorr, family(&S::mFamily), nonZero(&S::mErrno, " errno: ", &S::mErrno));
    }
    // Not carried in bytes: an error answer that was read back has 0 here, and its dump leaves the
    // errno text out.
    int32_t mErrno = 0;
};

// Asks for an outgoing connection. Unlike the listen request it starts with family and protocol 0,
// so its maker has to fill in both.
class SdlConnectReq : public SdlSignal {
    SDL_NET_SIGNAL(SdlConnectReq, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::localAddress, &S::peerAddress, &S::protocolName, &S::peerPort, &S::localPort, &S::appCorr, &S::tos, &S::tcpNoDelay, &S::mTCPKeepalive, &S::certificateFolderPath, &S::cipherStr, &S::mFamily, &S::mProtocol); }
    // The list above leaves out peerHostname, the certificate and key lists, the SRP user, the
    // timeout, the data rate and mMinTlsVersion; those serve only a receiver in the same process.
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        // The two tests are opposites, so a TCP request always prints one of the groups. With no
        // user and no certificate it is the SRP group, with an empty name; a user together with
        // certificates also gives the SRP group.
        constexpr auto certs = [](const Self& s) { return s.srpuser.empty() && !s.mCerts.empty(); };
        constexpr auto srp = [](const Self& s) { return !s.srpuser.empty() || s.mCerts.empty(); };
        return dump(" PeerAddress: ", &S::peerAddress, " PeerPort: ", &S::peerPort, " LocalAddress: ",
                    &S::localAddress, " ProtocolName: ", &S::protocolName, " appCorr: ", &S::appCorr,
                    " Socket type of Service: ", &S::tos,
                    when(tcpOnly, noDelay(&S::tcpNoDelay), &S::mTCPKeepalive,
                         when(certs, call(dumpCertsKeys, &S::mCerts, &S::mKeys), " CertificateFolderPath: ",
                              &S::certificateFolderPath, " CipherStr: ", &S::cipherStr),
                         when(srp, " SRP User: ", &S::srpuser)),
                    family(&S::mFamily), protocol(&S::mProtocol), nonZero(&S::mTimeout, " Timeout: ", &S::mTimeout),
                    dataRate(&S::mDataRateInterval, &S::mDataRateAllowed));
    }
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
    // While this is 0 the dump omits the whole TCP part, because tcpOnly asks for exactly 6.
    int32_t mProtocol = 0;
    // Printed only when set; 0 leaves the entry out of the trace.
    uint32_t mTimeout = 0;
    uint32_t mDataRateInterval = 0;
    uint32_t mDataRateAllowed = 0;
    SdlTCPKeepalive mTCPKeepalive;
    uint32_t mMinTlsVersion = 0;
};

// The two ends of an open connection as its owner is told them, with their
// byte form and text.
struct SdlConnectionEnds {
    // SdlConnectRsp and SdlReassociateInd both inherit this list, so a change here alters the
    // bytes of both.
    template <class S = SdlConnectionEnds> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::peerIPAddress, &S::peerPort, &S::localIPAddress, &S::localPort, &S::appCorr, &S::mFamily); }
    SdlStringBuffer peerIPAddress;
    uint32_t peerPort = 0;
    SdlStringBuffer localIPAddress;
    uint32_t localPort = 0;
    uint32_t appCorr = 0;
    int32_t mFamily = 0;
    // Serves SdlReassociateInd as it stands, while SdlConnectRsp hides it with a list of its own
    // that begins with this one.
    template <class S = SdlConnectionEnds> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        using E = S;
        return dump(" AppCorr: ", &E::appCorr, " PeerIPAddr: ", &E::peerIPAddress, " PeerPort: ", &E::peerPort,
                    " LocalIPAddr: ", &E::localIPAddress, " LocalPort: ", &E::localPort, family(&E::mFamily));
    }
};

class SdlConnectRsp : public SdlSignal, public SdlConnectionEnds {
    SDL_NET_SIGNAL(SdlConnectRsp, kNetEventTraceFlag)
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump() { return SdlNetworkServiceSigs::dump(SdlConnectionEnds::bufferDump(), &S::sslInfo); }
    // Appended to the trace text but not to the bytes, which end with the shared fields.
    SSLInfo sslInfo;
};

class SdlConnectErrRsp : public SdlSignal {
    SDL_NET_SIGNAL(SdlConnectErrRsp, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::localAddress, &S::peerAddress, &S::peerPort, &S::appCorr, &S::mFamily); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        // One non-zero number is enough to print both. With mErrno 111 and mSSLError 0 the text
        // ends in " errno: 111 SSL error: 0", which shows that TLS was not the cause.
        constexpr auto failed = [](const Self& s) { return s.mErrno != 0 || s.mSSLError != 0; };
        return dump(" PeerAddress: ", &S::peerAddress, " PeerPort: ", &S::peerPort, " LocalAddress: ",
                    &S::localAddress, " appCorr: ", &S::appCorr, family(&S::mFamily),
                    when(failed, " errno: ", &S::mErrno, " SSL error: ", &S::mSSLError));
    }
    // ssl may be null, for a failure before any TLS session existed; the certificate is then left
    // unset.
    SdlConnectErrRsp(const SdlConnectReq& req, int family, int err, int sslError, SSL* ssl);

    SdlStringBuffer localAddress;
    SdlStringBuffer peerAddress;
    uint32_t peerPort = 0;
    uint32_t appCorr = 0;
    int32_t mFamily = 0;
    int32_t mErrno = 0;
    int32_t mSSLError = 0;
    // Available only in the process: neither the byte form nor the trace includes it.
    SdlX509Certificate mPeerCert;
};

// Tells of a newly accepted connection and names the listener it came through by process id,
// address, port and correlator.
class SdlConnectionInd : public SdlSignal {
    SDL_NET_SIGNAL(SdlConnectionInd, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::peerIPAddress, &S::peerPort, &S::localPort, &S::listenIPAddress, &S::listenPort, &S::listenAppCorr, &S::mFamily, &S::mProtocol, &S::listenPID); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        return dump(" ListenAppCorr: ", &S::listenAppCorr, " PeerIPAddr: ", &S::peerIPAddress, " PeerPort: ",
                    &S::peerPort, " LocalPort: ", &S::localPort, " ListenIPAddr: ", &S::listenIPAddress,
                    " ListenPort: ", &S::listenPort, family(&S::mFamily), protocol(&S::mProtocol),
                    " Listen PID: [", &S::listenPID, "]", &S::sslInfo);
    }
    // Shown at the end of the trace, but absent from the byte form.
    SSLInfo sslInfo;
    SdlStringBuffer peerIPAddress;
    uint32_t peerPort = 0;
    uint32_t localPort = 0;
    SdlProcessId listenPID;
    SdlStringBuffer listenIPAddress;
    uint32_t listenPort = 0;
    // This is the listener's number; SdlConnectionAck has an appCorr of its own.
    uint32_t listenAppCorr = 0;
    int32_t mFamily = 0;
    int32_t mProtocol = 0;
};

class SdlConnectionErrInd : public SdlSignal {
    SDL_NET_SIGNAL(SdlConnectionErrInd, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::peerIPAddress, &S::peerPort, &S::listenPort); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        return SdlNetworkServiceSigs::dump(" PeerIPAddress: ", &S::peerIPAddress, " PeerPort: ", &S::peerPort,
                                           " ListenPort: ", &S::listenPort);
    }
    SdlStringBuffer peerIPAddress;
    uint32_t listenPort = 0;
    uint32_t peerPort = 0;
    // In neither list, so only a receiver in the same process sees it.
    int32_t mSSLError = 0;
};

// Has no fields and no lists: its dump is empty, and the pattern adds no byte form to what
// SdlSignal provides.
class SdlConnectionRej : public SdlSignal {
    SDL_NET_SIGNAL_KEEPSIZE(SdlConnectionRej, kNetEventTraceFlag)
};

class SdlConnectionAck : public SdlSignal {
    SDL_NET_SIGNAL(SdlConnectionAck, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::appCorr); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump() { return SdlNetworkServiceSigs::dump(" AppCorr: ", &S::appCorr); }
    uint32_t appCorr = 0;
    // Like mClosesUnanswered below, it is not in wire(), so an acknowledgement read from bytes has
    // both flags false.
    bool mDoSIgnore = false;
    // The owner acknowledges no close: a connection that ends goes at once,
    // its close indication flagged as finished.
    bool mClosesUnanswered = false;
};

class SdlCloseInd : public SdlSignal {
    SDL_NET_SIGNAL(SdlCloseInd, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::appCorr); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        return dump(" AppCorr: ", &S::appCorr, nonZero(&S::mErrno, " errno: ", &S::mErrno));
    }
    uint32_t appCorr = 0;
    // Only appCorr travels. After a trip through bytes this is 0 and mFinished is false, whatever
    // the sender had set.
    int32_t mErrno = 0;
    // The connection is gone already: no close acknowledgement is awaited.
    bool mFinished = false;
};

// Carries nothing at all, not even the header.
class SdlCloseAck : public SdlSignal {
    SDL_NET_SIGNAL_KEEPSIZE(SdlCloseAck, kNetEventTraceFlag)
    void insert(SdlByteWriter&) const override {}
    // Reads nothing and so succeeds even on empty input, leaving the reader where it was. That
    // matches insert, which writes nothing; the two must change together.
    bool extract(SdlByteReader&) override { return true; }
};

class SdlCloseRsp : public SdlSignal {
    SDL_NET_SIGNAL(SdlCloseRsp, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::appCorr); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump() { return SdlNetworkServiceSigs::dump(" AppCorr: ", &S::appCorr); }
    uint32_t appCorr = 0;
};

// As bare as SdlConnectionRej: the signal itself is the whole message.
class SdlCloseReq : public SdlSignal {
    SDL_NET_SIGNAL_KEEPSIZE(SdlCloseReq, kNetEventTraceFlag)
};

class SdlReassociateReq : public SdlSignal {
    SDL_NET_SIGNAL(SdlReassociateReq, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::newHandlePID); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump() { return SdlNetworkServiceSigs::dump(" New Handler PID: [", &S::newHandlePID); }
    // The process that is to take over the connection.
    SdlProcessId newHandlePID;
};

class SdlReassociateRsp : public SdlSignal {
    SDL_NET_SIGNAL(SdlReassociateRsp, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::newOwnerPid, &S::origOwnerPid); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        // The trace names the original owner first, whereas the byte form puts the new owner
        // first; neither order can be inferred from the other.
        return SdlNetworkServiceSigs::dump(" Original Owner PID: [", &S::origOwnerPid, " New Owner PID: [",
                                           &S::newOwnerPid);
    }
    SdlProcessId origOwnerPid;
    SdlProcessId newOwnerPid;
};

// Gives the connection's ends in the same bytes and text as the shared struct, with no list of its
// own.
class SdlReassociateInd : public SdlSignal, public SdlConnectionEnds {
    SDL_NET_SIGNAL(SdlReassociateInd, kNetEventTraceFlag)
    SDL_NET_WIRE_CODE
};

class SdlReassociateAck : public SdlSignal {
    SDL_NET_SIGNAL(SdlReassociateAck, kNetEventTraceFlag)
    // The flag takes 4 bytes, the flag in the first.
    template <class S = Self> static constexpr auto wire()
    {
        // slot<3>() fills up the flag's one byte to 4. With 4 bytes of appCorr before it, the
        // fields take 4 + 1 + 3 = 8 bytes after the header image.
        return SdlNetworkServiceSigs::fields(&S::appCorr, &S::mModifyAppCorr, SdlNetworkServiceSigs::slot<3>());
    }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        // The two groups exclude each other, so appCorr is printed only when it is meant to
        // replace the number in use.
        constexpr auto keeps = [](const Self& s) { return !s.mModifyAppCorr; };
        return dump(when(keeps, " Using Original Application Network Correlation Id."),
                    nonZero(&S::mModifyAppCorr, " AppCorr: ", &S::appCorr));
    }
    uint32_t appCorr = 0;
    // While false, the original correlator remains in use and the value in appCorr does not count.
    bool mModifyAppCorr = false;
};

