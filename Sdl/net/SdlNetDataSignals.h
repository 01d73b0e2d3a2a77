#pragma once
// Network-service signals that move bytes between an owner and its
// connection: reads, received messages, writes, file transfers, the TFTP
// result and a TLS client's certificate data.

#include "Sdl/net/SdlNetSignals.h"

class SdlReadReq : public SdlSignal {
    SDL_NET_SIGNAL(SdlReadReq, kNetDataTraceFlag)
    static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&Self::numBytes, &Self::appReadCorr, &Self::allowPartialRead); }
    SDL_NET_WIRE_CODE
    static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        return dump(" AppReadCorr: ", &Self::appReadCorr, " NumBytesToRead: ", &Self::numBytes,
                    " AllowPartialRead: ", choice(&Self::allowPartialRead, "Yes", "No"));
    }
    uint32_t appReadCorr = 0;
    int32_t numBytes = 0;
    bool allowPartialRead = false;
};

class SdlReadRsp : public SdlSignal {
    SDL_NET_SIGNAL(SdlReadRsp, kNetDataTraceFlag)
    static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&Self::sdlDataBuffer, &Self::appCorr, &Self::appReadCorr, &Self::addr, &Self::addrLen); }
    SDL_NET_WIRE_CODE
    static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        return dump(" AppReadCorr: ", &Self::appReadCorr, " - Read - Len: ", lengthOf(&Self::sdlDataBuffer),
                    &Self::sdlDataBuffer);
    }
    SdlDataBuffer sdlDataBuffer;
    uint32_t appReadCorr = 0;
    uint32_t appCorr = 0;
    unsigned char addr[128] = {};
    uint32_t addrLen = 0;
};

class SdlDataInd : public SdlSignal {
    SDL_NET_SIGNAL(SdlDataInd, kNetDataTraceFlag)
    static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&Self::sdlDataBuffer, &Self::appCorr, &Self::appReadCorr, &Self::addr); }
    SDL_NET_WIRE_CODE
    static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        return dump(" AppCorr: ", &Self::appCorr, call(dumpAddr, &Self::addr), " - Write - Len: ",
                    lengthOf(&Self::sdlDataBuffer), &Self::sdlDataBuffer);
    }
    uint32_t appCorr = 0;
    uint32_t appReadCorr = 0;
    SdlDataBuffer sdlDataBuffer;
    ACE_INET_Addr addr;
};

class SdlWriteReq : public SdlSignal {
public:
    typedef SdlWriteReq Self;
    static SdlSignalTypeT<SdlWriteReq> myType;
    SdlWriteReq() : SdlSignal(myType) {}
    SdlWriteReq(const char* data, int32_t len);
    SdlSignal* createCopy() const override { return new SdlWriteReq(*this); }
    uint32_t traceFlag() const override { return kNetDataTraceFlag; }
    void dumpData(SdlDumpDataBuffer& b) const override { SdlFields::dumpBuffer(*this, b); }
    uint32_t dataSize() const override { return 0; }
    static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&Self::sdlDataBuffer, &Self::appCorr, &Self::flags, &Self::addr); }
    SDL_NET_WIRE_CODE
    static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        return dump(" AppCorr: ", &Self::appCorr, " Flags: ", &Self::flags, call(dumpAddr, &Self::addr),
                    " - Write - Len: ", lengthOf(&Self::sdlDataBuffer), &Self::sdlDataBuffer);
    }

    uint32_t appCorr = 0;
    int32_t flags = 0;
    SdlDataBuffer sdlDataBuffer;
    ACE_INET_Addr addr;

protected:
    explicit SdlWriteReq(const SdlSignalType& type) : SdlSignal(type) {}
};

// Its byte form is that of a write request; its own fields stay in the process.
class SdlSendfileReq : public SdlWriteReq {
public:
    static SdlSignalTypeT<SdlSendfileReq> myType;
    SdlSendfileReq() : SdlWriteReq(myType) {}
    SdlSignal* createCopy() const override { return new SdlSendfileReq(*this); }
    void dumpData(SdlDumpDataBuffer& b) const override { SdlFields::dumpBuffer(*this, b); }
    static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        using S = SdlSendfileReq;
        constexpr auto header = [](const S& s) { return !s.sdlDataBuffer.empty(); };
        return dump(" AppCorr: ", &S::appCorr, " AppSendCorr: ", &S::appSendCorr, call(dumpAddr, &S::addr),
                    when(header, " Header Len: ", lengthOf(&S::sdlDataBuffer)), " File: ", &S::mFilePath,
                    " Offset: ", &S::mOffset);
    }

    uint32_t appSendCorr = 0;
    SdlStringBuffer mFilePath;
    uint32_t mOffset = 0;
    bool mHeaderFlag = false;
};

class SdlSendfileRsp : public SdlSignal {
    SDL_NET_SIGNAL_KEEPSIZE(SdlSendfileRsp, kNetDataTraceFlag)
    static constexpr auto bufferDump()
    {
        return SdlNetworkServiceSigs::dump(" AppCorr: ", &Self::appCorr, " AppSendCorr: ", &Self::appSendCorr,
                                           " File: ", &Self::mFilePath);
    }
    uint32_t appCorr = 0;
    uint32_t appSendCorr = 0;
    SdlStringBuffer mFilePath;
};

class SdlSendfileErrRsp : public SdlSignal {
    SDL_NET_SIGNAL_KEEPSIZE(SdlSendfileErrRsp, kNetDataTraceFlag)
    static constexpr auto bufferDump()
    {
        return SdlNetworkServiceSigs::dump(" AppCorr: ", &Self::appCorr, " AppSendCorr: ", &Self::appSendCorr,
                                           " File: ", &Self::mFilePath, " Errno: ", &Self::mErrno);
    }
    uint32_t appCorr = 0;
    uint32_t appSendCorr = 0;
    SdlStringBuffer mFilePath;
    uint32_t mErrno = 0;
};

enum Write_Req_Status : int32_t { WRITESUCCESS = 0, WRITEFAILURE = 1 };

class SdlTFTPWriteRsp : public SdlSignal {
    SDL_NET_SIGNAL(SdlTFTPWriteRsp, kNetEventTraceFlag)
    static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&Self::appCorr); }
    SDL_NET_WIRE_CODE
    static constexpr auto bufferDump()
    {
        return SdlNetworkServiceSigs::dump(" AppCorr: ", &Self::appCorr, " WriteReqStatus: ", &Self::writeReqStatus);
    }
    uint32_t appCorr = 0;
    Write_Req_Status writeReqStatus = WRITEFAILURE;
};

class SdlCertificateInfo : public SdlSignal {
    SDL_NET_SIGNAL(SdlCertificateInfo, kNetEventTraceFlag)
    static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&Self::x509Name, &Self::cipher); }
    SDL_NET_WIRE_CODE
    static constexpr auto bufferDump() { return SdlNetworkServiceSigs::tlsDump<Self>(); }
    SdlStringBuffer x509Name;
    SdlStringBuffer cipher;
    SdlX509Certificate x509Cert;
    SdlStringBuffer srpUser;
};
