#pragma once
// Station family: the line signals. Lines are opened and closed through the
// registrar, their requests go to the station that serves them, and the
// station reports line notices. Their byte forms are a contract with the
// call-control node; each class writes its buffer dump only.

#include "signals/CtiBitMask.h"
#include "signals/LocationCACInfo.h"
#include "signals/ChangeNoticeTypes.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStationCallTypes.h"

#define CTI_STATION(Cls) CTI_SIGNAL(Cls, SdlSignal, 0x8000)
#define ST_LH(m) " LH=", &Self::m
#define ST_CH(m) " CH=", &Self::m
#define ST_RESULT(m) CtiSig::hexOn, &Self::m, CtiSig::hexOff

// The application's line event filter: 49 bits, travelling as its text.
typedef CtiBitMask<49> LineEventFilterBitmap;

enum CtiLineCloseReason : uint32_t {
    CtiLineCloseReason_Unknown = 0,
    CtiLineCloseReason_DorvaneFailure = 1,
    CtiLineCloseReason_DeviceUnregistered = 2,
    CtiLineCloseReason_ReHomingFailure = 3,
    CtiLineCloseReason_UndefinedLine = 4,
    CtiLineCloseReason_DeviceRemoved = 5,
    CtiLineCloseReason_ProviderClosing = 6,
    CtiLineCloseReason_unsupported_protocol = 7,
    CtiLineCloseReason_LineRestricted = 8,
    CtiLineCloseReason_DeviceRegistrationFailedNotSupportedMediaType = 9,
    CtiLineCloseReason_StationResetTimerExpired = 10,
};
enum CtiRingOverride : uint32_t {
    CtiRingOverride_Default = 0,
    CtiRingOverride_Disable = 1,
    CtiRingOverride_Enable = 2,
    CtiRingOverride_DoNotReset = 3,
};
enum CtiAutoAnswer : uint32_t {
    CtiAutoAnswer_Off = 0,
    CtiAutoAnswer_WithHeadSet = 1,
    CtiAutoAnswer_WithSpeakerPhone = 2,
    CtiAutoAnswer_Unknown = 3,
};

// A speed dial with the application's and the local line and its override.
struct CCtiApiIntercomSpeeddialInfo {
    CCtiApiIntercomSpeeddial mIntercomSpeeddial;
    CCtiApiLineHandle mAppLineHandle;
    CCtiApiLineHandle mLocalLineHandle;
    bool mbOverride = false;
    template <class S = CCtiApiIntercomSpeeddialInfo> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<788>(&R::mIntercomSpeeddial, &R::mAppLineHandle, &R::mLocalLineHandle, &R::mbOverride);
    }
};

namespace CtiSig {
// " SDDN=", " SDName=", " SDUnicodeName=" of a speed dial member.
template <class C>
constexpr auto speeddial(CCtiApiIntercomSpeeddial C::*m)
{
    return [m](auto& sink, const auto& s) {
        const CCtiApiIntercomSpeeddial& d = s.*m;
        sink.text(" SDDN=");
        putValue(sink, d.mSpeeddial);
        sink.text(" SDName=");
        putValue(sink, d.mSpeeddialName);
        sink.text(" SDUnicodeName=");
        putValue(sink, d.mSpeeddialUnicodeName);
    };
}
}  // namespace CtiSig

// ---------------------------------------------------------------- open and close

class CtiLineOpenLineReq : public SdlSignal {
    CTI_STATION(CtiLineOpenLineReq)
    LineEventFilterBitmap mLineFilterBitmap;
    DVNString mLinePartition;
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiDeviceName mDeviceName;
    CCtiApiCtiLineDir mLinePatt;
    CtiRingOverride mRingOverride = CtiRingOverride_Default;
    CCtiApiLineHandle mLineHandle;
    uint32_t mRequestTimeout = 0;
    CtiAutoAcceptCallStatus mAutoAcceptCallStatus = CtiAutoAccept_Default;
    CCtiApiLineHandle mAppLineHandle;
    CCtiApiIntercomSpeeddial mAppIntercomSpeeddial;
    bool mbOverrideIntercomSpeeddial = false;
    // The partition's length word is not counted.
    uint32_t statedDataSize() const { return kHeaderSize + 4 + 49 + static_cast<uint32_t>(mLinePartition.length()) + 1013; }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::fields(&S::mLineFilterBitmap, &S::mLinePartition),
                            CtiSig::raw<1012>(&S::mAsyncResp, &S::mCtiInterface, CtiSig::cut(&S::mDeviceName),
                                              CtiSig::cut(&S::mLinePatt), &S::mRingOverride, &S::mLineHandle,
                                              &S::mRequestTimeout, &S::mAutoAcceptCallStatus, &S::mAppLineHandle,
                                              &S::mAppIntercomSpeeddial),
                            CtiSig::raw<1>(&S::mbOverrideIntercomSpeeddial));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" mAsyncResponse = ", &S::mAsyncResp, " Name=", &S::mDeviceName, ST_LH(mLineHandle),
                            " Line=", &S::mLinePatt, " Partition=", &S::mLinePartition, " TimeOut=",
                            &S::mRequestTimeout, " FilterBitmap=", &S::mLineFilterBitmap, " Auto Accept Status=",
                            &S::mAutoAcceptCallStatus);
    }
};

struct CtiLineOpenLineResMsg {
    CtiAsyncResp mAsyncResp = 0;
    bool mIsPrimaryLine = false;
    bool mIsCFwdAllActive = false;
    CCtiApiAddress mCFwdAllDestn;
    SdlProcessId mCtiInterface;
    SdlProcessId mStationPid;
    CCtiApiDeviceName mDeviceName;
    uint32_t mDeviceType = 0;
    CCtiApiLineHandle mLineHandle;
    uint32_t mResult = 0;
    CtiAutoAcceptCallStatus mAutoAcceptCallStatus = CtiAutoAccept_Default;
    CtiAutoAnswer mAutoAnswer = CtiAutoAnswer_Off;
    CtiApiPatternUsage mFeatureID = 0;
    int32_t mIntercomValue = 0;
    CCtiApiIntercomSpeeddial mIntercomSpeeddial;
    CCtiApiIntercomSpeeddialInfo mIntercomSpeeddialInfo;
    DVNString mPartitionSearchSpace;
    DVNString mFullyQualifiedDirNum;
    DVNString mPartition;
    DVNString mPath;

    CtiLineOpenLineResMsg() = default;
    CtiLineOpenLineResMsg(CtiAsyncResp async, const SdlProcessId& cti, const CCtiApiDeviceName& device, uint32_t deviceType,
                          const DVNString& fullyQualifiedDirNum, const DVNString& partitionSearchSpace, const DVNString& path,
                          const DVNString& partition, bool primary, bool forwardAll, const CCtiApiAddress& forwardAllDestn,
                          const CCtiApiLineHandle& line, uint32_t result, const SdlProcessId& station,
                          CtiAutoAcceptCallStatus autoAccept);
    uint32_t stringBytes() const
    {
        return static_cast<uint32_t>(mPartitionSearchSpace.length() + mFullyQualifiedDirNum.length() + mPartition.length() +
                                     mPath.length());
    }
    template <class S = CtiLineOpenLineResMsg> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::form(CtiSig::raw<2032>(&R::mAsyncResp, &R::mIsPrimaryLine, &R::mIsCFwdAllActive,
                                              CtiSig::cut(&R::mCFwdAllDestn), &R::mCtiInterface, &R::mStationPid,
                                              CtiSig::cut(&R::mDeviceName), &R::mDeviceType, &R::mLineHandle, &R::mResult,
                                              &R::mAutoAcceptCallStatus, &R::mAutoAnswer, &R::mFeatureID, &R::mIntercomValue,
                                              &R::mIntercomSpeeddial, &R::mIntercomSpeeddialInfo),
                            CtiSig::fields(&R::mPartitionSearchSpace, &R::mFullyQualifiedDirNum, &R::mPartition, &R::mPath));
    }
};

class CtiLineOpenLineRes : public SdlSignal, public CtiLineOpenLineResMsg {
    CTI_STATION(CtiLineOpenLineRes)
    explicit CtiLineOpenLineRes(const CtiLineOpenLineResMsg& m) : SdlSignal(myType), CtiLineOpenLineResMsg(m) {}
    uint32_t statedDataSize() const { return kHeaderSize + 2032 + stringBytes(); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " Name=", &S::mDeviceName, ST_LH(mLineHandle),
                            " Result=0x", ST_RESULT(mResult), " Auto Accept Status=", &S::mAutoAcceptCallStatus);
    }
};

class CtiLineCloseLineReq : public SdlSignal {
    CTI_STATION(CtiLineCloseLineReq)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiLineHandle mLineHandle;
    int32_t mLineCloseReason = CtiLineCloseReason_Unknown;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<16>(&S::mAsyncResp, &S::mLineHandle, &S::mLineCloseReason); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse = ", &S::mAsyncResp, ST_LH(mLineHandle), "closeReason= ", &S::mLineCloseReason);
    }
};

class CtiLineCloseLineRes : public SdlSignal {
    CTI_STATION(CtiLineCloseLineRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiLineHandle mLineHandle;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<16>(&S::mAsyncResp, &S::mLineHandle, &S::mResult); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse = ", &S::mAsyncResp, ST_LH(mLineHandle), " mResult=0x", ST_RESULT(mResult));
    }
};

struct CtiLineCloseEventSigs {
    CCtiApiLineHandle lineHandle;
    CtiLineCloseReason closeReason = CtiLineCloseReason_Unknown;
    template <class S = CtiLineCloseEventSigs> static constexpr auto wire() { return CtiSig::raw<12>(&S::lineHandle, &S::closeReason); }
};

class CtiLineCloseNotify : public SdlSignal, public CtiLineCloseEventSigs {
    CTI_STATION(CtiLineCloseNotify)
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(lineHandle), " Reason=", &S::closeReason); }
};

class CtiResetLineCloseNotify : public SdlSignal {
    CTI_STATION(CtiResetLineCloseNotify)
    CCtiApiLineHandle mLineHandle;
    CtiLineCloseReason mCloseReason = CtiLineCloseReason_Unknown;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::mLineHandle, &S::mCloseReason); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(mLineHandle), " Reason=", &S::mCloseReason); }
};

// ---------------------------------------------------------------- line information and settings

struct CtiLineInfoSigs {
    static constexpr uint32_t kMaxCalls = 200;
    CCtiApiDeviceName deviceName;
    CCtiApiCtiLineDir lineDir;
    int32_t MaxActiveCalls = 0;
    int32_t MaxCallsOnHold = 0;
    int32_t MaxHoldPending = 0;
    bool transfer = false;
    bool blindtransfer = false;
    bool hold = false;
    bool callPark = false;
    bool conf = false;
    bool callCompletion = false;
    bool callForward = false;
    uint32_t messageWaitingLampMode = 0;
    uint32_t numCalls = 0;
    int32_t numCallsOnHold = 0;
    int32_t numHoldPending = 0;
    CCtiApiCallHandle callHandle[kMaxCalls];
    CCtiApiGlobalCallHandle globalCallHandle[2];
    bool forwardAllActive = false;
    CCtiApiAddress cFwdAllDestn;
    bool forwardBusyActive = false;
    CCtiApiAddress cFwdBusyDestn;
    bool forwardNoAnsActive = false;
    CCtiApiAddress cFwdNoAnsDestn;
    int32_t numParkedCalls = 0;
    CCtiApiPartition partition;
    template <class S = CtiLineInfoSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<2712>(CtiSig::cut(&R::deviceName), CtiSig::cut(&R::lineDir), &R::MaxActiveCalls, &R::MaxCallsOnHold,
                                 &R::MaxHoldPending, &R::transfer, &R::blindtransfer, &R::hold, &R::callPark, &R::conf,
                                 &R::callCompletion, &R::callForward, &R::messageWaitingLampMode, &R::numCalls,
                                 &R::numCallsOnHold, &R::numHoldPending, &R::callHandle, &R::globalCallHandle,
                                 &R::forwardAllActive, CtiSig::cut(&R::cFwdAllDestn), &R::forwardBusyActive,
                                 CtiSig::cut(&R::cFwdBusyDestn), &R::forwardNoAnsActive, CtiSig::cut(&R::cFwdNoAnsDestn),
                                 &R::numParkedCalls, CtiSig::cut(&R::partition));
    }
};


class CtiLineInfoReq : public SdlSignal {
    CTI_STATION(CtiLineInfoReq)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiLineHandle mLineHandle;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::mAsyncResp, &S::mLineHandle); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse= ", &S::mAsyncResp, ST_LH(mLineHandle)); }
};

class CtiLineInfoRes : public SdlSignal {
    CTI_STATION(CtiLineInfoRes)
    CtiLineInfoRes(CtiAsyncResp async, const CCtiApiLineHandle& line, const CtiLineInfoSigs& info, uint32_t result)
        : SdlSignal(myType), mAsyncResp(async), mLineHandle(line), mLineInfo(info), mResult(result)
    {
    }
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiLineHandle mLineHandle;
    CtiLineInfoSigs mLineInfo;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<2728>(&S::mAsyncResp, &S::mLineHandle, &S::mLineInfo, &S::mResult); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        typedef CtiLineInfoSigs I;
        return CtiSig::dump("AsyncResponse = ", &S::mAsyncResp, ST_LH(mLineHandle), " Result=0x", ST_RESULT(mResult),
                            " HoldCalls=", CtiSig::at(&S::mLineInfo, &I::numCallsOnHold), " ActiveCalls",
                            CtiSig::at(&S::mLineInfo, &I::numCalls), " FwdAllActive=",
                            CtiSig::at(&S::mLineInfo, &I::forwardAllActive), " FwdAllDN=",
                            CtiSig::at(&S::mLineInfo, &I::cFwdAllDestn), " Partition=",
                            CtiSig::at(&S::mLineInfo, &I::partition), [](auto& sink, const auto& s) {
                                const CtiLineInfoSigs& i = s.mLineInfo;
                                CtiSig::firstHandles(&I::numCalls, &I::callHandle, " CH=")(sink, i);
                            });
    }
};

class CtiUpdateLineFilterBitmapReq : public SdlSignal {
    CTI_STATION(CtiUpdateLineFilterBitmapReq)
    CtiUpdateLineFilterBitmapReq(const SdlProcessId& cti, const CCtiApiLineHandle& line, const LineEventFilterBitmap& mask,
                                 CtiAsyncResp async)
        : SdlSignal(myType), mLineFilterBitmap(mask), mCtiInterface(cti), mLineHandle(line), mAsyncResp(async)
    {
    }
    LineEventFilterBitmap mLineFilterBitmap;
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::fields(&S::mLineFilterBitmap),
                            CtiSig::raw<32>(&S::mCtiInterface, &S::mLineHandle, &S::mAsyncResp));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), " mLineFilterBitmap=", &S::mLineFilterBitmap);
    }
};

class CtiUpdateLineFilterBitmapRes : public SdlSignal {
    CTI_STATION(CtiUpdateLineFilterBitmapRes)
    CtiUpdateLineFilterBitmapRes(uint32_t result, CtiAsyncResp async, const LineEventFilterBitmap& mask,
                                 const CCtiApiLineHandle& line)
        : SdlSignal(myType), mLineFilterBitmap(mask), mResult(result), mLineHandle(line), mAsyncResp(async)
    {
    }
    LineEventFilterBitmap mLineFilterBitmap;
    uint32_t mResult = 0;
    CCtiApiLineHandle mLineHandle;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::fields(&S::mLineFilterBitmap),
                            CtiSig::raw<16>(&S::mResult, &S::mLineHandle, &S::mAsyncResp));
    }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " Result=0x", ST_RESULT(mResult)); }
};

class CtiLineRingerReq : public SdlSignal {
    CTI_STATION(CtiLineRingerReq)
    CtiAsyncResp mAsyncResp = 0;
    CtiRingOverride mRingOverride = CtiRingOverride_Default;
    CCtiApiLineHandle mLineHandle;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<16>(&S::mAsyncResp, &S::mRingOverride, &S::mLineHandle); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), " RingOverride=", &S::mRingOverride);
    }
};

class CtiLineRingerResp : public SdlSignal {
    CTI_STATION(CtiLineRingerResp)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mResult = 0;
    CCtiApiLineHandle mLineHandle;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<16>(&S::mAsyncResp, &S::mResult, &S::mLineHandle); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), " Result=0x", ST_RESULT(mResult));
    }
};

// ---------------------------------------------------------------- intercom

class CtiLineChangeIntercomSpeeddialReq : public SdlSignal {
    CTI_STATION(CtiLineChangeIntercomSpeeddialReq)
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    int32_t mLineNumber = 0;
    CCtiApiLineHandle mAppLineHandle;
    CCtiApiLineHandle mLocalLineHandle;
    CCtiApiIntercomSpeeddial mIntercomSpeeddial;
    bool mbOverrideIntercomSpeeddial = false;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<816>(&S::mAsyncResp, &S::mCtiInterface, &S::mLineNumber, &S::mAppLineHandle,
                                &S::mLocalLineHandle, &S::mIntercomSpeeddial, &S::mbOverrideIntercomSpeeddial);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mAppLineHandle), " localLH=", &S::mLocalLineHandle,
                            " IntercomSpeeddial=", CtiSig::speeddial(&S::mIntercomSpeeddial),
                            " mbOverrideIntercomSpeeddial=", &S::mbOverrideIntercomSpeeddial);
    }
};

class CtiLineChangeIntercomSpeeddialRes : public SdlSignal {
    CTI_STATION(CtiLineChangeIntercomSpeeddialRes)
    CtiLineChangeIntercomSpeeddialRes(CtiAsyncResp async, const SdlProcessId& cti, uint32_t result)
        : SdlSignal(myType), mAsyncResp(async), mCtiInterface(cti), mResult(result)
    {
    }
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CCtiApiIntercomSpeeddial mCurrSpeeddial;
    bool mbAppOverrideIntercomSpeeddial = false;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<808>(&S::mAsyncResp, &S::mCtiInterface, &S::mLineHandle, &S::mCurrSpeeddial,
                                &S::mbAppOverrideIntercomSpeeddial, &S::mResult);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), " CurrIComSD=",
                            CtiSig::speeddial(&S::mCurrSpeeddial), " mbOverrideIComSD=",
                            &S::mbAppOverrideIntercomSpeeddial, " Result=0x", ST_RESULT(mResult));
    }
};

// The image ends at the flag: the record's padding is not sent.
class CtiLineIntercomSpeeddialChangeNotify : public SdlSignal {
    CTI_STATION(CtiLineIntercomSpeeddialChangeNotify)
    CCtiApiLineHandle mLineHandle;
    CCtiApiIntercomSpeeddial mDbIntercomSpeeddial;
    CCtiApiIntercomSpeeddial mCurrIntercomSpeeddial;
    bool mbAppOverride = false;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<1544>(&S::mLineHandle, &S::mDbIntercomSpeeddial, &S::mCurrIntercomSpeeddial),
                            CtiSig::raw<1>(&S::mbAppOverride));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("LH=", &S::mLineHandle, " DBSD= ", CtiSig::speeddial(&S::mDbIntercomSpeeddial), " CurrSD= ",
                            CtiSig::speeddial(&S::mCurrIntercomSpeeddial), " bAppOverride=", &S::mbAppOverride);
    }
};

class CtiLineIntercomSpeeddialRestorationFailedNotify : public SdlSignal {
    CTI_STATION(CtiLineIntercomSpeeddialRestorationFailedNotify)
    CCtiApiLineHandle mLineHandle;
    CCtiApiLineHandle mAppLineHandle;
    int32_t mReason = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<20>(&S::mLineHandle, &S::mAppLineHandle, &S::mReason); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("LH=", &S::mLineHandle, "APP_LH", &S::mAppLineHandle, "Reason=", &S::mReason);
    }
};

// ---------------------------------------------------------------- persistent connection

class CtiLineCreatePersistentConnectionReq : public SdlSignal {
    CTI_STATION(CtiLineCreatePersistentConnectionReq)
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CCtiApiGlobalCallHandle mGCH;
    CCtiApiCtiLineDir mCallingPartyDN;
    CCtiApiLineDirName mCallingPartyName;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<200>(&S::mCtiInterface, &S::mLineHandle, &S::mGCH, CtiSig::cut(&S::mCallingPartyDN),
                                CtiSig::cut(&S::mCallingPartyName), &S::mAsyncResp);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, "mCtiInterface=", &S::mCtiInterface, ST_LH(mLineHandle),
                            " GCH=", &S::mGCH);
    }
};

class CtiLineCreatePersistentConnectionRes : public SdlSignal {
    CTI_STATION(CtiLineCreatePersistentConnectionRes)
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CCtiApiCallHandle mCallHandle;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<44>(&S::mAsyncResp, &S::mCtiInterface, &S::mLineHandle, &S::mCallHandle, &S::mResult);
    }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " Result=0x", ST_RESULT(mResult)); }
};

class CtiLineDisconnectPersistentConnectionReq : public SdlSignal {
    CTI_STATION(CtiLineDisconnectPersistentConnectionReq)
    SdlProcessId mCtiInterface;
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mLineHandle;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<40>(&S::mCtiInterface, &S::mCallHandle, &S::mLineHandle, &S::mAsyncResp); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" mAsyncResponse=", &S::mAsyncResp, ST_CH(mCallHandle), ST_LH(mLineHandle));
    }
};

class CtiLineDisconnectPersistentConnectionRes : public SdlSignal {
    CTI_STATION(CtiLineDisconnectPersistentConnectionRes)
    CtiLineDisconnectPersistentConnectionRes(CtiAsyncResp async, const CCtiApiCallHandle& call, const CCtiApiLineHandle& line,
                                             const SdlProcessId& cti, uint32_t result)
        : SdlSignal(myType), mAsyncResp(async), mCallHandle(call), mLineHandle(line), mCtiInterface(cti), mResult(result)
    {
    }
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mLineHandle;
    SdlProcessId mCtiInterface;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<44>(&S::mAsyncResp, &S::mCallHandle, &S::mLineHandle, &S::mCtiInterface, &S::mResult);
    }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " mResult=0x", ST_RESULT(mResult)); }
};

// ---------------------------------------------------------------- line notices

// Its stream dump is its trace text, and the buffer dump copies it.
class CtiLineHuntCallStatusNotify : public SdlSignal {
    CTI_STATION(CtiLineHuntCallStatusNotify)
    CCtiApiLineHandle mLineHandle;
    CCtiApiCallHandle mCallHandle;
    CtiApiHuntListCallDispositionType mHLCallDisposition = static_cast<CtiApiHuntListCallDispositionType>(0);
    CCtiApiCtiLineDir mCallRerouteDN;
    CCtiApiPartition mCallReroutePartition;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<148>(&S::mLineHandle, &S::mCallHandle, &S::mHLCallDisposition,
                                CtiSig::cut(&S::mCallRerouteDN), CtiSig::cut(&S::mCallReroutePartition));
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " CallDisp=", &S::mHLCallDisposition, " RRDN=",
                            &S::mCallRerouteDN, " RRPart=", &S::mCallReroutePartition);
    }
    template <class S = CtiLineHuntCallStatusNotify> static constexpr auto bufferDump() { return dump(); }
};

struct CtiLineMonitorTerminatedEventSigs {
    CCtiApiLineHandle mLineHandle;
    CCtiApiCtiLineDir mTargetDn;
    CCtiApiPartition mTargetPartition;
    CCtiApiCallHandle mTargetCallHandle;
    CCtiApiDeviceName mOrigSupervisorDeviceName;
    uint32_t mTransactionId = 0;
    CtiCallStateChangeCause mCause = static_cast<CtiCallStateChangeCause>(0);
    template <class S = CtiLineMonitorTerminatedEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<288>(&R::mLineHandle, CtiSig::cut(&R::mTargetDn), CtiSig::cut(&R::mTargetPartition),
                                &R::mTargetCallHandle, CtiSig::cut(&R::mOrigSupervisorDeviceName), &R::mTransactionId,
                                &R::mCause);
    }
};

class CtiLineMonitorTerminatedEventNotify : public SdlSignal, public CtiLineMonitorTerminatedEventSigs {
    CTI_STATION(CtiLineMonitorTerminatedEventNotify)
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("Dn=", &S::mTargetDn, "Partition=", &S::mTargetPartition, "SupervisorDevName= ",
                            &S::mOrigSupervisorDeviceName, "TransId=", &S::mTransactionId, "Cause=", &S::mCause);
    }
};

// ---------------------------------------------------------------- values kept or forwarded by other parts

// The forward state of one line, kept by its line object; it never travels alone.
struct LineCallForwardInfo {
    LineCallForwardInfo() = default;
    LineCallForwardInfo(const DVNString& fullyQualifiedDirNum, const DVNString& path, const DVNString& partition,
                        const DVNString& partitionSearchSpace, const CCtiApiPKID& fwdAllCss, const CCtiApiPKID& fwdAllSecondaryCss,
                        int32_t cfaCssActivationPolicy, bool cfwdAll, const CCtiApiAddress& cfwdAllDestn, bool cfwdBusy,
                        const CCtiApiAddress& cfwdBusyDestn, bool cfwdNoAns, const CCtiApiAddress& cfwdNoAnsDestn,
                        const CCtiApiCtiLineDir& directoryNumber)
        : mFullyQualifiedDirNum(fullyQualifiedDirNum), mPath(path), mPartition(partition),
          mPartitionSearchSpace(partitionSearchSpace), mFWDAllCSS(fwdAllCss), mFWDAllSecondaryCSS(fwdAllSecondaryCss),
          mtkCFACSSActivationPolicy(cfaCssActivationPolicy), mIsCFwdAllActive(cfwdAll), mCfwdAllDestn(cfwdAllDestn),
          mIsCFwdBusyActive(cfwdBusy), mCfwdBusyDestn(cfwdBusyDestn), mIsCFwdNoAnsActive(cfwdNoAns),
          mCfwdNoAnsDestn(cfwdNoAnsDestn), mDirectoryNumber(directoryNumber)
    {
    }
    DVNString mFullyQualifiedDirNum;
    DVNString mPath;
    DVNString mPartition;
    DVNString mPartitionSearchSpace;
    CCtiApiPKID mFWDAllCSS;
    CCtiApiPKID mFWDAllSecondaryCSS;
    int32_t mtkCFACSSActivationPolicy = 0;
    bool mIsCFwdAllActive = false;
    CCtiApiAddress mCfwdAllDestn;
    bool mIsCFwdBusyActive = false;
    CCtiApiAddress mCfwdBusyDestn;
    bool mIsCFwdNoAnsActive = false;
    CCtiApiAddress mCfwdNoAnsDestn;
    CCtiApiCtiLineDir mDirectoryNumber;
};


#undef ST_LH
#undef ST_CH
#undef ST_RESULT
#undef CTI_STATION
