#pragma once
// Database set: one-off work for the two database workers. The lines of a
// device and their end, a bridge's ports, pickup subscription writes, a
// line's forward-all write and a message-waiting update.

#include "Sdl/runtime/SdlSystemLog.h"
#include "signals/ChangeNoticeTypes.h"
#include "signals/DbSignalRecords.h"
#include "signals/EmwiStruct.h"

// The trace bit of database worker and cache traffic.
constexpr uint32_t kCtiDbTraceFlag = 0x800;
// The trace bit of ordinary CTI signal traffic.
constexpr uint32_t kCtiTraceFlag = 0x8000;

class DbDnReq : public SdlSignal {
    CTI_SIGNAL(DbDnReq, SdlSignal, kCtiDbTraceFlag)
    CCtiApiDeviceName mDeviceName;
    CCtiApiPKID mDevicePkid;
    CtiAsyncResp mSeqNumb = 0;   // returned in every line packet and in the end of the list
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<188>(&S::mDeviceName, &S::mDevicePkid, &S::mSeqNumb); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("DeviceName=", &S::mDeviceName, " Pkid=", &S::mDevicePkid, " CtiAsyncResponseId=",
                            &S::mSeqNumb);
    }
};

class DbNoMoreDns : public SdlSignal {
    CTI_SIGNAL(DbNoMoreDns, SdlSignal, kCtiDbTraceFlag)
    CtiAsyncResp mSeqNumb = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<4>(&S::mSeqNumb); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("AsyncRespId=", &S::mSeqNumb); }
};

class DbBridgeInfoReq : public SdlSignal {
    CTI_SIGNAL(DbBridgeInfoReq, SdlSignal, kCtiDbTraceFlag)
    CtiAsyncResp mSeqNumb = 0;
    CCtiApiDeviceName mDeviceName;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<140>(&S::mSeqNumb, &S::mDeviceName); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" mAsyncResponse=", &S::mSeqNumb, " deviceName=", &S::mDeviceName);
    }
};

class DbBridgeInfoRes : public SdlSignal {
    CTI_SIGNAL(DbBridgeInfoRes, SdlSignal, kCtiDbTraceFlag)
    CtiAsyncResp mAsyncResp = 0;
    CTI_ULONG mNumPorts = 0;
    DeviceType mDeviceType = 0;
    CCtiApiDeviceName mDeviceName;
    uint32_t mResult = 0;   // 1 when the bridge's data was found
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<152>(&S::mAsyncResp, &S::mNumPorts, &S::mDeviceType, &S::mDeviceName,
                                &S::mResult);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" mAsyncResponse=", &S::mAsyncResp, " numPorts=", &S::mNumPorts, " result=",
                            &S::mResult, " devType=", &S::mDeviceType);
    }
};

class DbPickupGroupUpdtReq : public SdlSignal, public DbPickupGroupUpdtMsg {
    CTI_SIGNAL(DbPickupGroupUpdtReq, SdlSignal, kCtiDbTraceFlag)
    template <class S = DbPickupGroupUpdtReq> static constexpr auto dump()
    {
        return CtiSig::dump("DN=", &S::dn, " Par=", &S::dnPartition, " subscription=", &S::subscription, " ReqType=",
                            &S::req);
    }
};

class DbPickupGroupUpdtRes : public SdlSignal, public DbPickupGroupUpdtMsg {
    CTI_SIGNAL(DbPickupGroupUpdtRes, SdlSignal, kCtiDbTraceFlag)
    uint32_t mResult = 0;   // as the write returned it
    template <class S = Self> static constexpr auto wire() { return CtiSig::form(DbPickupGroupUpdtMsg::wire(), CtiSig::raw<4>(&S::mResult)); }
    template <class S = DbPickupGroupUpdtRes> static constexpr auto dump()
    {
        return CtiSig::dump("DN=", &S::dn, " Par=", &S::dnPartition, " subscription=", &S::subscription);
    }
};

// The flags block ends at the voice-mail flag: 9 bytes, then six short texts.
class DbFwdUpdtReq : public SdlSignal, public DbFwdUpdtMsg {
    CTI_SIGNAL(DbFwdUpdtReq, SdlSignal, kCtiDbTraceFlag)
    explicit DbFwdUpdtReq(const DbFwdUpdtMsg& msg) : SdlSignal(myType), DbFwdUpdtMsg(msg) {}
    static constexpr uint32_t kFlagBytes = 9;
    uint32_t statedDataSize() const
    {
        return static_cast<uint32_t>(SdlSignal::kHeaderSize + kFlagBytes + CFAdn.length() + CFAcss.length() +
                                     sCFAcss.length() + dn.length() + dnPartition.length() +
                                     fullyQualifiedDirectoryNumberMask.length());
    }
    template <class S = DbFwdUpdtReq> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<8>(&S::updateCSSFlag, &S::ssParty), CtiSig::raw<1>(&S::CFAVoiceMailEnable),
                            CtiSig::fields(&S::CFAdn, &S::CFAcss, &S::sCFAcss, &S::dn, &S::dnPartition,
                                           &S::fullyQualifiedDirectoryNumberMask));
    }
    template <class S = DbFwdUpdtReq> static constexpr auto dump()
    {
        return CtiSig::dump("DN=", &S::dn, " Par=", &S::dnPartition, " FwdAllDn=", &S::CFAdn, " pCSS=", &S::CFAcss,
                            " sCSS=", &S::sCFAcss);
    }
};

// The forward-all write's answer: the request's sequence (carried in its
// ssParty) and 0, or 0x8CCC0000 when the write failed or found no row.
class DbFwdUpdtRes : public SdlSignal {
    CTI_SIGNAL(DbFwdUpdtRes, SdlSignal, kCtiDbTraceFlag)
    uint32_t mSequenceNumber = 0;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mSequenceNumber, &S::mResult); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("SeqNo=", &S::mSequenceNumber, " result=", &S::mResult);
    }
};

enum StateFlag : uint32_t {
    StateFlag_Off = 1,
    StateFlag_On = 2,
    StateFlag_Wink = 3,
    StateFlag_Flash = 4,
    StateFlag_Blink = 5,
};


// The three texts are references inside the sending process: their slots
// carry nothing and a receiver has them empty.
struct DbVoiceMailUpdtMsg {
    StateFlag stateFlag = StateFlag_Off;
    EmwiStruct emwiData;
    bool is_from_change_notify = false;
    DVNString partition;
    DVNString path;
    DVNString mwi_numplan_pkid;
    template <class S = DbVoiceMailUpdtMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<56>(&M::stateFlag, &M::emwiData, &M::is_from_change_notify, CtiSig::slot<12>());
    }
};

class DbVoiceMailUpdtReq : public SdlSignal, public DbVoiceMailUpdtMsg {
    CTI_SIGNAL(DbVoiceMailUpdtReq, SdlSignal, kCtiDbTraceFlag)
    // The payload image in the system log's raw-data form.
    template <class S = DbVoiceMailUpdtReq> static constexpr auto dump()
    {
        return CtiSig::dump([](CtiSig::StreamSink& sink, const S& s) {
            SdlByteWriter image;
            DbVoiceMailUpdtMsg::wire().put(image, s);
            const std::string bytes = image.bytes();
            SdlSystemLog::dumpRawData(sink.out, reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
        });
    }
};
