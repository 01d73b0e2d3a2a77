/*
 * Declares signals whose fields are listed in compile-time tables: wire() names the fields of the
 * byte form in their order, and bufferDump() pairs labels with the fields shown in a trace. The
 * two lists are independent, so a new member appears in neither until it is added there. Write and
 * file requests share a base and thus a byte form, while the file transfer responses declare no
 * wire() of their own.
 */
#pragma once
// Network-service signals that move bytes between an owner and its
// connection: reads, received messages, writes, file transfers, the TFTP
// result and a TLS client's certificate data.

#include "Sdl/net/SdlNetSignals.h"

// The byte form starts with numBytes although appReadCorr is declared first: the order in wire()
// counts, not that of the members, and both ends must agree on it.
class SdlReadReq : public SdlSignal {
    SDL_NET_SIGNAL(SdlReadReq, kNetDataTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::numBytes, &S::appReadCorr, &S::allowPartialRead); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        // Labels and fields alternate; choice turns the flag into "Yes" or "No".
        return dump(" AppReadCorr: ", &S::appReadCorr, " NumBytesToRead: ", &S::numBytes,
                    " AllowPartialRead: ", choice(&S::allowPartialRead, "Yes", "No"));
    }
    uint32_t appReadCorr = 0;
    int32_t numBytes = 0;
    bool allowPartialRead = false;
};

// Here the address travels as a plain byte array with its length beside it, and the trace shows
// neither.
class SdlReadRsp : public SdlSignal {
    SDL_NET_SIGNAL(SdlReadRsp, kNetDataTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::sdlDataBuffer, &S::appCorr, &S::appReadCorr, &S::addr, &S::addrLen); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        return dump(" AppReadCorr: ", &S::appReadCorr, " - Read - Len: ", lengthOf(&S::sdlDataBuffer),
                    &S::sdlDataBuffer);
    }
    SdlDataBuffer sdlDataBuffer;
    uint32_t appReadCorr = 0;
    uint32_t appCorr = 0;
    // Starts zero-filled with addrLen at 0, so a response whose maker sets no address carries no
    // stray bytes.
    unsigned char addr[128] = {};
    uint32_t addrLen = 0;
};

// Unlike the read response this carries a typed address, which the trace writes through dumpAddr
// as " Addr: " and " Port: ". appReadCorr is in the byte form but not in the trace.
class SdlDataInd : public SdlSignal {
    SDL_NET_SIGNAL(SdlDataInd, kNetDataTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::sdlDataBuffer, &S::appCorr, &S::appReadCorr, &S::addr); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        return dump(" AppCorr: ", &S::appCorr, call(dumpAddr, &S::addr), " - Write - Len: ",
                    lengthOf(&S::sdlDataBuffer), &S::sdlDataBuffer);
    }
    uint32_t appCorr = 0;
    uint32_t appReadCorr = 0;
    SdlDataBuffer sdlDataBuffer;
    ACE_INET_Addr addr;
};

// Spelled out rather than made by the signal macro, with a protected constructor through which a
// derived request passes its own type.
class SdlWriteReq : public SdlSignal {
public:
    typedef SdlWriteReq Self;
    static SdlSignalTypeT<SdlWriteReq> myType;
    SdlWriteReq() : SdlSignal(myType) {}
    // Copies len bytes, so the caller may reuse data at once; null data with a positive len gives
    // that many zero bytes.
    SdlWriteReq(const char* data, int32_t len);
    SdlSignal* createCopy() const override { return new SdlWriteReq(*this); }
    uint32_t traceFlag() const override { return kNetDataTraceFlag; }
    void dumpData(SdlDumpDataBuffer& b) const override;
    // Counts none of the buffered bytes: the answer is 0 even for a frame of 1000.
    uint32_t dataSize() const override { return 0; }
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::sdlDataBuffer, &S::appCorr, &S::flags, &S::addr); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        return dump(" AppCorr: ", &S::appCorr, " Flags: ", &S::flags, call(dumpAddr, &S::addr),
                    " - Write - Len: ", lengthOf(&S::sdlDataBuffer), &S::sdlDataBuffer);
    }

    uint32_t appCorr = 0;
    int32_t flags = 0;
    SdlDataBuffer sdlDataBuffer;
    ACE_INET_Addr addr;

protected:
    // A derived class that used the public constructor would be known by the type of SdlWriteReq
    // instead of its own.
    explicit SdlWriteReq(const SdlSignalType& type) : SdlSignal(type) {}
};

// Its byte form is that of a write request; its own fields stay in the process.
class SdlSendfileReq : public SdlWriteReq {
public:
    // Hides the base's myType, so the name means this type within the class and in its
    // constructor.
    static SdlSignalTypeT<SdlSendfileReq> myType;
    SdlSendfileReq() : SdlWriteReq(myType) {}
    // Must be overridden again: the base's version would copy only the SdlWriteReq part and lose
    // the path and offset.
    SdlSignal* createCopy() const override { return new SdlSendfileReq(*this); }
    void dumpData(SdlDumpDataBuffer& b) const override;
    // The inherited Self still names SdlWriteReq, which has no mFilePath, so the default is
    // written out here.
    template <class S = SdlSendfileReq> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        // The inherited sdlDataBuffer is shown as the header of the file; when it is empty the
        // trace leaves out the header length altogether.
        constexpr auto header = [](const S& s) { return !s.sdlDataBuffer.empty(); };
        return dump(" AppCorr: ", &S::appCorr, " AppSendCorr: ", &S::appSendCorr, call(dumpAddr, &S::addr),
                    when(header, " Header Len: ", lengthOf(&S::sdlDataBuffer)), " File: ", &S::mFilePath,
                    " Offset: ", &S::mOffset);
    }

    uint32_t appSendCorr = 0;
    SdlStringBuffer mFilePath;
    uint32_t mOffset = 0;
    // Separate from the header bytes: the trace tests the buffer and not this flag.
    bool mHeaderFlag = false;
};

// Repeats the two correlators and the path found in the file request, so an answer can be matched
// to its transfer.
class SdlSendfileRsp : public SdlSignal {
    SDL_NET_SIGNAL_KEEPSIZE(SdlSendfileRsp, kNetDataTraceFlag)
    template <class S = Self> static constexpr auto bufferDump()
    {
        return SdlNetworkServiceSigs::dump(" AppCorr: ", &S::appCorr, " AppSendCorr: ", &S::appSendCorr,
                                           " File: ", &S::mFilePath);
    }
    uint32_t appCorr = 0;
    uint32_t appSendCorr = 0;
    SdlStringBuffer mFilePath;
};

// Has the fields of SdlSendfileRsp and the error number, as a type of its own, so a state table
// can give failure its own row.
class SdlSendfileErrRsp : public SdlSignal {
    SDL_NET_SIGNAL_KEEPSIZE(SdlSendfileErrRsp, kNetDataTraceFlag)
    template <class S = Self> static constexpr auto bufferDump()
    {
        return SdlNetworkServiceSigs::dump(" AppCorr: ", &S::appCorr, " AppSendCorr: ", &S::appSendCorr,
                                           " File: ", &S::mFilePath, " Errno: ", &S::mErrno);
    }
    uint32_t appCorr = 0;
    uint32_t appSendCorr = 0;
    SdlStringBuffer mFilePath;
    uint32_t mErrno = 0;
};

// The fixed 32-bit base keeps the size of a status the same for each compiler.
enum Write_Req_Status : int32_t { WRITESUCCESS = 0, WRITEFAILURE = 1 };

class SdlTFTPWriteRsp : public SdlSignal {
    SDL_NET_SIGNAL(SdlTFTPWriteRsp, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::appCorr); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        return SdlNetworkServiceSigs::dump(" AppCorr: ", &S::appCorr, " WriteReqStatus: ", &S::writeReqStatus);
    }
    uint32_t appCorr = 0;
    // Starts as failure, so success has to be set explicitly.
    Write_Req_Status writeReqStatus = WRITEFAILURE;
};

// Only the name and the cipher are in the byte form; the certificate handle and srpUser are not.
// The four members bear the same names as those of SSLInfo.
class SdlCertificateInfo : public SdlSignal {
    SDL_NET_SIGNAL(SdlCertificateInfo, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::x509Name, &S::cipher); }
    SDL_NET_WIRE_CODE
    template <class S = SdlCertificateInfo> static constexpr auto bufferDump() { return SdlNetworkServiceSigs::tlsDump<S>(); }
    SdlStringBuffer x509Name;
    SdlStringBuffer cipher;
    SdlX509Certificate x509Cert;
    SdlStringBuffer srpUser;
};
