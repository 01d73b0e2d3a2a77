#pragma once
// Station family: a device's line assignments and line information, and
// the request that points a call's media at an RTP destination. A page of
// lines holds at most kMaxLinesPerPage records whatever its count says;
// remote destinations are read one by one as the bytes received hold them.

#include "signals/SignalsDeviceLineMgrTypes.h"
#include "signals/SignalsZQStationLine.h"

#define CTI_STATION(Cls) CTI_SIGNAL(Cls, SdlSignal, 0x8000)
#define ST_RESULT(m) CtiSig::hexOn, &Self::m, CtiSig::hexOff

constexpr uint32_t kMaxLinesPerPage = 36;
constexpr uint32_t kCtiLineDataMemorySize = 2180;   // counted per line by a page's stated size
constexpr uint32_t kCtiTerminateMediaNone = 5;
enum : CTI_UINT { CtiDeviceLineInfoContent_LineInfo = 0x08 };

// A device with its lines and remote destinations, from its stated defaults.
struct CtiDeviceLineRecord : CtiDeviceAndLineInfoMsg {
    CtiDeviceLineRecord();
    // The per-entry part of a carrier's stated size.
    uint32_t listBytes() const;
    template <class S = CtiDeviceLineRecord> static constexpr auto block()
    {
        return CtiSig::raw<856>(CtiSig::cut(&S::mDeviceName), &S::mEventContent, &S::mRegistrationStatus, &S::mTotalLines,
                                &S::mLineCount, &S::mRDCount, &S::mbMoreLines, &S::mDeviceInfoDynamic,
                                &S::mDeviceRegistrationInfo);
    }
};

// The block, then the lines and remote destinations its content bits name:
// at most kMaxLinesPerPage lines by the block's count; remote destinations
// by their count, each read only from bytes received.
template <>
struct CtiSig::Field<CtiDeviceLineRecord> {
    static constexpr size_t kLeast = 856;
    static void put(SdlByteWriter& w, const CtiDeviceLineRecord& v);
    static bool get(SdlByteReader& r, CtiDeviceLineRecord& v);
};

// ---------------------------------------------------------------- line assignments

class CtiDeviceLineAssignmentsReq : public SdlSignal {
    CTI_STATION(CtiDeviceLineAssignmentsReq)
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiDeviceName mDeviceName;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<160>(&S::mAsyncResp, &S::mCtiInterface, CtiSig::cut(&S::mDeviceName)); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " DeviceName", &S::mDeviceName); }
};

// One page of the lines of a device.
class CtiDeviceLineAssignmentsRes : public SdlSignal {
    CTI_STATION(CtiDeviceLineAssignmentsRes)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mLineListResult = 0;
    bool bMore = false;
    uint32_t mTotalLines = 0;
    uint32_t lineCountInThisPacket = 0;
    uint32_t mLineInfoSentSoFar = 0;
    std::vector<CtiLineData> mLineInfo;
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<24>(&S::mAsyncResp, &S::mLineListResult, &S::bMore, &S::mTotalLines,
                                            &S::lineCountInThisPacket, &S::mLineInfoSentSoFar),
                            CtiSig::fields(CtiSig::CappedList<&S::lineCountInThisPacket, &S::mLineInfo, kMaxLinesPerPage>{}));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " mTotalLines=", &S::mTotalLines, " mLineInfoSentSoFar=",
                            &S::mLineInfoSentSoFar, [](auto& sink, const auto& s) { putLines(sink, s.mLineInfo); },
                            " Result=0x", ST_RESULT(mLineListResult));
    }
    template <class K>
    static void putLines(K& sink, const std::vector<CtiLineData>& lines)
    {
        const size_t n = std::min<size_t>(lines.size(), kMaxLinesPerPage);
        for (size_t k = 0; k < n; ++k) {
            sink.text(" DN = ");
            CtiSig::putValue(sink, lines[k].lineDir);
            sink.text(" Part = ");
            CtiSig::putValue(sink, lines[k].linePartition);
            sink.text(" PkGpDN = ");
            CtiSig::putValue(sink, lines[k].pickupGroupDN);
            sink.text(" PkGpPart = ");
            CtiSig::putValue(sink, lines[k].pickupGroupPartition);
        }
    }
};

// ---------------------------------------------------------------- device and line information

class CtiGetDeviceAndLineInfoReq : public SdlSignal {
    CTI_STATION(CtiGetDeviceAndLineInfoReq)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceName mDeviceName;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<140>(&S::mAsyncResp, CtiSig::cut(&S::mDeviceName)); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " DeviceName", &S::mDeviceName); }
};

// The record's trace text.
void dumpDeviceLineRecord(SdlDumpDataBuffer& b, const CtiDeviceLineRecord& r);
namespace CtiSig {
template <class C>
constexpr auto deviceLineRecord(CtiDeviceLineRecord C::*m)
{
    return [m](auto& sink, const auto& s) {
        if constexpr (requires { sink.buffer; }) dumpDeviceLineRecord(sink.buffer, s.*m);
    };
}
}  // namespace CtiSig

class CtiGetDeviceAndLineInfoRes : public SdlSignal {
    CTI_STATION(CtiGetDeviceAndLineInfoRes)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mResult = 0;
    CtiDeviceLineRecord mResMsg;
    uint32_t statedDataSize() const { return kHeaderSize + 864 + mResMsg.listBytes(); }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<8>(&S::mAsyncResp, &S::mResult), CtiSig::fields(&S::mResMsg));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " Result=0x", ST_RESULT(mResult),
                            CtiSig::deviceLineRecord(&S::mResMsg));
    }
};

class CtiDeviceRegisterNotifyWithLineInfo : public SdlSignal {
    CTI_STATION(CtiDeviceRegisterNotifyWithLineInfo)
    SdlProcessId mStationPid;
    SdlProcessId mCtiHandlerPid;
    uint32_t mLoginStatus = 0;
    CtiDeviceLineRecord mDeviceAndLineInfoMsg;
    uint32_t statedDataSize() const { return kHeaderSize + 900 + mDeviceAndLineInfoMsg.listBytes(); }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<44>(&S::mStationPid, &S::mCtiHandlerPid, &S::mLoginStatus),
                            CtiSig::fields(&S::mDeviceAndLineInfoMsg));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(CtiSig::deviceLineRecord(&S::mDeviceAndLineInfoMsg), " StationPid",
                            CtiSig::pidTuple(&S::mStationPid));
    }
};

// ---------------------------------------------------------------- media destination of a call

class CtiDeviceSetRTPForCallReq : public SdlSignal {
    CTI_STATION(CtiDeviceSetRTPForCallReq)
    SdlProcessId mCtiInterface;
    CCtiApiDeviceHandle mDeviceHandle;
    CCtiApiCallHandle mCallHandle;
    CCtiApiRTPDestination mRtpDestination;
    CCtiApiRTPDestinationV6 mRtpDestinationV6;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<72>(&S::mCtiInterface, &S::mDeviceHandle, &S::mCallHandle, &S::mRtpDestination,
                               &S::mRtpDestinationV6, &S::mAsyncResp);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, "mCtiInterface", CtiSig::pidTuple(&S::mCtiInterface), " DH=",
                            &S::mDeviceHandle, " CH=", &S::mCallHandle, " RtpDestination",
                            CtiSig::at(&S::mRtpDestination, &CCtiApiRTPDestination::mIpAddr), "|",
                            CtiSig::at(&S::mRtpDestination, &CCtiApiRTPDestination::mRtpPortNumber));
    }
};

class CtiDeviceSetRTPForCallRes : public SdlSignal {
    CTI_STATION(CtiDeviceSetRTPForCallRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<16>(&S::mAsyncResp, &S::mDeviceHandle, &S::mResult); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " DH=", &S::mDeviceHandle, " Result=0x", ST_RESULT(mResult));
    }
};

#undef ST_RESULT
#undef CTI_STATION
