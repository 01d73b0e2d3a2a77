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
    static constexpr auto block()
    {
        typedef CtiDeviceAndLineInfoMsg R;
        return CtiSig::raw<856>(CtiSig::cut(&R::mDeviceName), &R::mEventContent, &R::mRegistrationStatus, &R::mTotalLines,
                                &R::mLineCount, &R::mRDCount, &R::mbMoreLines, &R::mDeviceInfoDynamic,
                                &R::mDeviceRegistrationInfo);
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
    static constexpr auto wire() { return CtiSig::raw<160>(&Self::mAsyncResp, &Self::mCtiInterface, CtiSig::cut(&Self::mDeviceName)); }
    static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " DeviceName", &Self::mDeviceName); }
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
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<24>(&Self::mAsyncResp, &Self::mLineListResult, &Self::bMore, &Self::mTotalLines,
                                            &Self::lineCountInThisPacket, &Self::mLineInfoSentSoFar),
                            CtiSig::fields(CtiSig::CappedList<&Self::lineCountInThisPacket, &Self::mLineInfo, kMaxLinesPerPage>{}));
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " mTotalLines=", &Self::mTotalLines, " mLineInfoSentSoFar=",
                            &Self::mLineInfoSentSoFar, [](auto& sink, const auto& s) { putLines(sink, s.mLineInfo); },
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
    static constexpr auto wire() { return CtiSig::raw<140>(&Self::mAsyncResp, CtiSig::cut(&Self::mDeviceName)); }
    static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " DeviceName", &Self::mDeviceName); }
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
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<8>(&Self::mAsyncResp, &Self::mResult), CtiSig::fields(&Self::mResMsg));
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " Result=0x", ST_RESULT(mResult),
                            CtiSig::deviceLineRecord(&Self::mResMsg));
    }
};

class CtiDeviceRegisterNotifyWithLineInfo : public SdlSignal {
    CTI_STATION(CtiDeviceRegisterNotifyWithLineInfo)
    SdlProcessId mStationPid;
    SdlProcessId mCtiHandlerPid;
    uint32_t mLoginStatus = 0;
    CtiDeviceLineRecord mDeviceAndLineInfoMsg;
    uint32_t statedDataSize() const { return kHeaderSize + 900 + mDeviceAndLineInfoMsg.listBytes(); }
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<44>(&Self::mStationPid, &Self::mCtiHandlerPid, &Self::mLoginStatus),
                            CtiSig::fields(&Self::mDeviceAndLineInfoMsg));
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(CtiSig::deviceLineRecord(&Self::mDeviceAndLineInfoMsg), " StationPid",
                            CtiSig::pidTuple(&Self::mStationPid));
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
    static constexpr auto wire()
    {
        return CtiSig::raw<72>(&Self::mCtiInterface, &Self::mDeviceHandle, &Self::mCallHandle, &Self::mRtpDestination,
                               &Self::mRtpDestinationV6, &Self::mAsyncResp);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, "mCtiInterface", CtiSig::pidTuple(&Self::mCtiInterface), " DH=",
                            &Self::mDeviceHandle, " CH=", &Self::mCallHandle, " RtpDestination",
                            CtiSig::at(&Self::mRtpDestination, &CCtiApiRTPDestination::mIpAddr), "|",
                            CtiSig::at(&Self::mRtpDestination, &CCtiApiRTPDestination::mRtpPortNumber));
    }
};

class CtiDeviceSetRTPForCallRes : public SdlSignal {
    CTI_STATION(CtiDeviceSetRTPForCallRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mResult = 0;
    static constexpr auto wire() { return CtiSig::raw<16>(&Self::mAsyncResp, &Self::mDeviceHandle, &Self::mResult); }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " DH=", &Self::mDeviceHandle, " Result=0x", ST_RESULT(mResult));
    }
};

#undef ST_RESULT
#undef CTI_STATION
