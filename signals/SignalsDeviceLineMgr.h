#pragma once
// Device/line manager family: what the session handlers "CTIHandler" and the
// device/line manager "CTIDeviceLineMgr" exchange to acquire and release
// devices, enumerate lines, query devices, set line features, and the
// manager's timers. None of it crosses nodes.

#include "signals/SignalsDeviceLineMgrTypes.h"
#include "signals/SignalsPlxrTypes.h"
#include "signals/ccvalues/DVNString.h"

// The family registers before main; a program that rebuilds its signals by
// name calls this so the family unit is linked in.
void SignalsDeviceLineMgrInit();

constexpr size_t kCtiMaxDeAcquireDevices = 100;

struct IpAddr;

// ---------------------------------------------------------------- acquisition and release

class AcquireDeviceReq : public SdlSignal {
    CTI_SIGNAL(AcquireDeviceReq, SdlSignal, 0x8000)
    AcquireDeviceReq(CtiAsyncResp requestId, const CCtiApiDeviceName& deviceName,
                     const CCtiApiProviderEventFilter& filter, const SdlProcessId& ctiHandlerPid, uint32_t emTypes,
                     uint32_t deviceGroup, const CCtiApiPKID& devicePkid);
    CtiAsyncResp mRequestId = 0;
    CCtiApiDeviceName mDeviceName;
    bool mbSubscribeForDeviceRegist = false;
    SdlProcessId mCtiHandlerPid;
    uint32_t mDeviceGroup = 0;   // CtiDeviceGroup
    CCtiApiPKID mDevicePkid;
    CCtiApiProviderEventFilter mFilterBitmap;
    uint32_t mEMTypes = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<228>(&S::mRequestId, &S::mDeviceName, &S::mbSubscribeForDeviceRegist,
                                &S::mCtiHandlerPid, &S::mDeviceGroup, &S::mDevicePkid, &S::mFilterBitmap,
                                &S::mEMTypes);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("RequestId=", &S::mRequestId, " DeviceName=", &S::mDeviceName, " Pkid=", &S::mDevicePkid,
                            "SubscribeForDRE=", &S::mbSubscribeForDeviceRegist, " DeviceGroup=", &S::mDeviceGroup,
                            " EMTypes=", &S::mEMTypes);
    }
};

// The payload up to its last one-byte field: the alignment after it is not sent.
class AcquireDeviceRes : public SdlSignal {
    CTI_SIGNAL(AcquireDeviceRes, SdlSignal, 0x8000)
    uint32_t mRequestId = 0;
    CCtiApiDeviceName mDeviceName;
    uint32_t mDeviceType = 0;
    CCtiApiLineDirName mDeviceTypeName;
    uint32_t mDbDeviceId = 0;
    CCtiApiDeviceHandle mLocalHandle;
    bool mHotelingFlag = false;
    CCtiApiLoginUserId mLoginUserId;
    uint32_t mDeviceLocale = 0;
    CCtiApiPKID mDevicePkId;
    uint32_t mDeviceGroup = 0;
    uint32_t mAcquireResult = 0;
    uint32_t mProtocol = 0;
    uint32_t mCtiControl = 0;
    CCtiApiAltScript mAltScript;
    uint32_t mOutboundCallRollOverMode = 0;
    bool mbBIBEnabled = false;
    uint32_t mDNDOption = 0;
    bool mbDeviceRestricted = false;
    uint32_t mIpAddrMode = 0;
    uint32_t mCtiDeviceSupportsFeature = 0;
    uint32_t mEMTypes = 0;
    bool mbIsVisitingDevice = false;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(
            CtiSig::raw<908>(&S::mRequestId, &S::mDeviceName, &S::mDeviceType, &S::mDeviceTypeName,
                             &S::mDbDeviceId, &S::mLocalHandle, &S::mHotelingFlag, &S::mLoginUserId,
                             &S::mDeviceLocale, &S::mDevicePkId, &S::mDeviceGroup, &S::mAcquireResult,
                             &S::mProtocol, &S::mCtiControl, &S::mAltScript, &S::mOutboundCallRollOverMode,
                             &S::mbBIBEnabled, &S::mDNDOption, &S::mbDeviceRestricted, &S::mIpAddrMode,
                             &S::mCtiDeviceSupportsFeature, &S::mEMTypes),
            CtiSig::raw<1>(&S::mbIsVisitingDevice));
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("RequestId=", &S::mRequestId, " DeviceName=", &S::mDeviceName, " Pkid=", &S::mDevicePkId,
                            " Type=", &S::mDeviceType, "TypeName=", &S::mDeviceTypeName, " DeviceId=", &S::mDbDeviceId,
                            " mLocalHandle=", " DH=", &S::mLocalHandle, " HotelingFlag=", &S::mHotelingFlag,
                            " LoginUserId=", &S::mLoginUserId, " Locale=", &S::mDeviceLocale,
                            " DeviceGroup=", &S::mDeviceGroup, " Result=", &S::mAcquireResult,
                            " DeviceRestricted=", &S::mbDeviceRestricted, " protocol=", &S::mProtocol,
                            " control=", &S::mCtiControl, " AltScript=", &S::mAltScript,
                            " Rollover=", &S::mOutboundCallRollOverMode, " BIB=", &S::mbBIBEnabled,
                            " DNDOption=", &S::mDNDOption, "IpAddrMode=", &S::mIpAddrMode,
                            " devSuppFeature=", &S::mCtiDeviceSupportsFeature, " EMTYpes=", &S::mEMTypes,
                            " Visiting=", &S::mbIsVisitingDevice);
    }
};

// Up to 100 devices to release; every slot travels, the count says how many mean something.
struct CtiDeAcquireDeviceSigs {
    int32_t deviceCount = 0;
    CCtiApiDeviceHandle mLocalDeviceHandles[kCtiMaxDeAcquireDevices] = {};
    CCtiApiDeviceName mDeviceName[kCtiMaxDeAcquireDevices];
    template <class S = CtiDeAcquireDeviceSigs> static constexpr auto wire()
    {
        typedef S D;
        return CtiSig::raw<14404>(CtiSig::CappedCount<&D::deviceCount, kCtiMaxDeAcquireDevices>{}, &D::mLocalDeviceHandles,
                                  &D::mDeviceName);
    }
};

class DeAcquireDeviceReq : public SdlSignal {
    CTI_SIGNAL(DeAcquireDeviceReq, SdlSignal, 0x8000)
    DeAcquireDeviceReq(CtiAsyncResp requestId, const CtiDeAcquireDeviceSigs& devices, const SdlProcessId& ctiHandlerPid,
                       const IpAddr& appIpAddress, bool delayRelease);
    CtiDeAcquireDeviceSigs mDeviceList;
    SdlProcessId mCtiHandlerPid;
    unsigned char mAppIPAddress[24] = {};   // IpAddr image of the client application
    bool mDelayRelease = false;
    CtiAsyncResp mRequestId = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<14456>(&S::mDeviceList, &S::mCtiHandlerPid, &S::mAppIPAddress, &S::mDelayRelease,
                                  &S::mRequestId);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" RequestId=", &S::mRequestId, " Num of Devices=",
                            CtiSig::at(&S::mDeviceList, &CtiDeAcquireDeviceSigs::deviceCount), " Delay=", &S::mDelayRelease);
    }
};

// A device handle, its name and the request id.
struct CtiDeviceHandleNotice {
    CCtiApiDeviceHandle mLocalDeviceHandle;
    CCtiApiDeviceName mDeviceName;
    CtiAsyncResp mRequestId = 0;
    template <class S = CtiDeviceHandleNotice> static constexpr auto wire()
    {
        typedef S N;
        return CtiSig::raw<148>(&N::mLocalDeviceHandle, &N::mDeviceName, &N::mRequestId);
    }
    template <class S = CtiDeviceHandleNotice> static constexpr auto dump()
    {
        typedef S N;
        return CtiSig::dump(" RequestId=", &N::mRequestId, " mLocalDeviceHandle=", " DH=", &N::mLocalDeviceHandle,
                            " deviceName=", &N::mDeviceName);
    }
};

class DeAcquireDeviceNotify : public SdlSignal, public CtiDeviceHandleNotice {
    CTI_SIGNAL(DeAcquireDeviceNotify, SdlSignal, 0x8000)
};

class DeviceLineClosedNotify : public SdlSignal, public CtiDeviceHandleNotice {
    CTI_SIGNAL(DeviceLineClosedNotify, SdlSignal, 0x8000)
};

class DeleteDeviceNotify : public SdlSignal {
    CTI_SIGNAL(DeleteDeviceNotify, SdlSignal, 0x8000)
    CCtiApiDeviceHandle mDeviceHandle;
    CCtiApiDeviceName mDeviceName;
    CtiAsyncResp mRequestId = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<148>(&S::mDeviceHandle, &S::mDeviceName, &S::mRequestId); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" RequestId=", &S::mRequestId, " mDeviceHandle=", " DH=", &S::mDeviceHandle,
                            " deviceName=", &S::mDeviceName);
    }
};

// Travels as its header alone.
class DeAcquireDeviceRes : public SdlSignal {
    CTI_SIGNAL(DeAcquireDeviceRes, SdlSignal, 0x8000)
    CtiAsyncResp mRequestId = 0;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("RequestId=", &S::mRequestId, " Result=", &S::mResult); }
};

class CtiCloseDeviceAndLineReq : public SdlSignal {
    CTI_SIGNAL(CtiCloseDeviceAndLineReq, SdlSignal, 0x8000)
    CtiCloseDeviceAndLineReq(CtiAsyncResp requestId, const CCtiApiDeviceName& deviceName,
                             const SdlProcessId& ctiHandlerPid);
    CtiAsyncResp mRequestId = 0;
    CCtiApiDeviceName mDeviceName;
    SdlProcessId mCtiHandlerPid;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<160>(&S::mRequestId, &S::mDeviceName, &S::mCtiHandlerPid); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" RequestId=", &S::mRequestId, " devName=", &S::mDeviceName); }
};

// Sent by a device object to its own process; the header alone travels.
struct CtiCleanupDevice {
    CCtiApiDeviceName mDeviceName;
    template <class S = CtiCleanupDevice> static constexpr auto dump() { return CtiSig::dump(" mDeviceName = ", &S::mDeviceName); }
};

class CtiCleanupFirstPartyDevice : public SdlSignal, public CtiCleanupDevice {
    CTI_SIGNAL(CtiCleanupFirstPartyDevice, SdlSignal, 0x8000)
};

class CtiCleanupThirdPartyDevice : public SdlSignal, public CtiCleanupDevice {
    CTI_SIGNAL(CtiCleanupThirdPartyDevice, SdlSignal, 0x8000)
};

// ---------------------------------------------------------------- device queries and line enumeration

class DeviceGetConfigReq : public SdlSignal {
    CTI_SIGNAL(DeviceGetConfigReq, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceName mDeviceName;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<140>(&S::mAsyncResp, &S::mDeviceName); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Async Response=", &S::mAsyncResp, "DeviceName=", &S::mDeviceName); }
};

class DeviceGetConfigRes : public SdlSignal {
    CTI_SIGNAL(DeviceGetConfigRes, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mDeviceType = 0;
    uint32_t mNumberOfPorts = 0;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<16>(&S::mAsyncResp, &S::mDeviceType, &S::mNumberOfPorts, &S::mResult);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, "DeviceType=", &S::mDeviceType,
                            " NumPorts=", &S::mNumberOfPorts, " Result=", &S::mResult);
    }
};

class DeviceGetDeviceStateReq : public SdlSignal {
    CTI_SIGNAL(DeviceGetDeviceStateReq, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::mAsyncResp, &S::mDeviceHandle); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, "DeviceHandle=", " DH=", &S::mDeviceHandle);
    }
};

class DeviceGetDeviceStateRes : public SdlSignal {
    CTI_SIGNAL(DeviceGetDeviceStateRes, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mDeviceState = 0;   // DSSDeviceState
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<20>(&S::mAsyncResp, &S::mDeviceHandle, &S::mDeviceState, &S::mResult);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, "DeviceHandle=", " DH=", &S::mDeviceHandle,
                            " DeviceState=", &S::mDeviceState, " Result=", &S::mResult);
    }
};

class DeviceGetLinesReq : public SdlSignal {
    CTI_SIGNAL(DeviceGetLinesReq, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceName mDeviceName;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<140>(&S::mAsyncResp, &S::mDeviceName); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Async Response=", &S::mAsyncResp, " DeviceName=", &S::mDeviceName); }
};

class DeviceGetLinesRes : public SdlSignal {
    CTI_SIGNAL(DeviceGetLinesRes, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mEnumerationHandle = 0;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::mAsyncResp, &S::mEnumerationHandle, &S::mResult); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, " EnumHandle=", &S::mEnumerationHandle,
                            " Result=", &S::mResult);
    }
};

class DeviceGetLinesFetchReq : public SdlSignal {
    CTI_SIGNAL(DeviceGetLinesFetchReq, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mCount = 0;   // lines asked for; a page holds at most 36 whatever it says
    uint32_t mEnumerationHandle = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::mAsyncResp, &S::mCount, &S::mEnumerationHandle); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, " EnumHandle=", &S::mEnumerationHandle,
                            " Count=", &S::mCount);
    }
};

// One page of lines. The count may exceed the 36 lines a page carries; the
// receiver keeps the sender's count.
class DeviceGetLinesFetchRes : public SdlSignal {
    CTI_SIGNAL(DeviceGetLinesFetchRes, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mLineCountInThisPacket = 0;
    bool bMore = false;
    uint32_t mResult = 0;
    std::vector<CtiLineData> LineInfolist;
    uint32_t statedDataSize() const { return SdlSignal::kHeaderSize + 16 + kCtiLineDataImageSize * mLineCountInThisPacket; }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<16>(&S::mAsyncResp, &S::mLineCountInThisPacket, &S::bMore, &S::mResult),
                            CtiSig::fields(CtiSig::CappedList<&S::mLineCountInThisPacket, &S::LineInfolist,
                                                              kCtiMaxLinesPerPage>{}));
    }
    static void dumpLines(auto& sink, const Self& s);
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, " Count=", &S::mLineCountInThisPacket, " bMore=", &S::bMore,
                            " Result=", &S::mResult, [](auto& sink, const Self& s) { dumpLines(sink, s); });
    }
};

inline void DeviceGetLinesFetchRes::dumpLines(auto& sink, const Self& s)
{
    size_t n = std::min({static_cast<size_t>(s.mLineCountInThisPacket), kCtiMaxLinesPerPage, s.LineInfolist.size()});
    for (size_t i = 0; i < n; ++i) {
        const CtiLineData& l = s.LineInfolist[i];
        sink.text(" LineDir:LineDirName:LineIdNumber:LineInstance:MaxNumCalls:BusyTrigger:Partition:RecFlag:Label:VMPilot=");
        CtiSig::putValue(sink, l.lineDir);
        sink.text(":");
        CtiSig::putValue(sink, l.lineDisplayName);
        sink.text(":");
        sink.u(l.lineIdNumber);
        sink.text(":");
        sink.u(l.lineInstance);
        sink.text(":");
        sink.u(l.maxNumCalls);
        sink.text(":");
        sink.u(l.busyTrigger);
        sink.text(":");
        CtiSig::putValue(sink, l.linePartition);
        sink.text(":");
        sink.u(l.recordingFlag);
        sink.text(":");
        CtiSig::putValue(sink, l.lineLabel);
        sink.text(":");
        CtiSig::putValue(sink, l.lineVMPilot);
        sink.text(" ");
    }
}

enum CtiDeviceLineFetchReqType : uint32_t {
    CtiDeviceLineFetch_SingleDevice = 0,
    CtiDeviceLineFetch_AllDevices = 1,
};

// A device's information for a provider that waits for it. Its type reports
// the timer kind though it is sent as a signal; it travels as the record's
// form alone, without the header, the request id, the status or the type.
class CtiDeviceLineInfoNotify : public SdlSignal {
    CTI_SIGNAL(CtiDeviceLineInfoNotify, SdlSignal, 0x8000)
    static constexpr bool kNoHeader = true;
    static constexpr uint32_t kDataSize = SdlSignal::kHeaderSize;
    CtiDeviceLineInfoNotifyMsg mNotifyMsg;
    CtiDeviceLineFetchReqType mReqType = CtiDeviceLineFetch_SingleDevice;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::fields(CtiSig::at(&S::mNotifyMsg, &CtiDeviceLineInfoNotifyMsg::mDeviceAndLineInfoMsg));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        typedef CtiDeviceLineInfoNotifyMsg M;
        return CtiSig::dump(" ReqType=", &S::mReqType, "RequestId=",
                            [](auto& sink, const Self& s) { sink.i(static_cast<int32_t>(s.mNotifyMsg.mRequestId)); },
                            " EvStatusCode=", CtiSig::at(&S::mNotifyMsg, &M::mEventStatusCode),
                            CtiSig::at(&S::mNotifyMsg, &M::mDeviceAndLineInfoMsg));
    }
};

class DeviceGetLinesCloseReq : public SdlSignal {
    CTI_SIGNAL(DeviceGetLinesCloseReq, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mEnumerationHandle = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mAsyncResp, &S::mEnumerationHandle); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, "EnumHandle=", &S::mEnumerationHandle);
    }
};

class DeviceGetLinesCloseRes : public SdlSignal {
    CTI_SIGNAL(DeviceGetLinesCloseRes, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mAsyncResp, &S::mResult); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Async Response=", &S::mAsyncResp, " Result=", &S::mResult); }
};

// ---------------------------------------------------------------- line features

// The first forward entry of a list, as the dumps show it.
template <class S>
void dumpFirstForward(auto& sink, const S& s, const char* typeLabel)
{
    CtiSig::putValue(sink, s.mForwardInfo.entry[0].mForwardAddr);
    sink.text(typeLabel);
    sink.u(s.mForwardInfo.entry[0].mcfwdType);
}

class CtiLineSetForwardReq : public SdlSignal {
    CTI_SIGNAL(CtiLineSetForwardReq, SdlSignal, 0x8000)
    static uint32_t id() { return myType.signalId(); }
    CtiAsyncResp mAsyncResp = 0;
    int32_t mlength = 0;   // meaningful entries, from the first
    CtiForwardEntries mForwardInfo;
    CCtiApiLineHandle mLineHandle;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<808>(&S::mAsyncResp, CtiSig::CappedCount<&S::mlength, kCtiForwardEntries>{},
                                &S::mForwardInfo, &S::mLineHandle);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, " mLength=", &S::mlength, " LH=", &S::mLineHandle,
                            " CFWD=", [](auto& sink, const Self& s) { dumpFirstForward(sink, s, " TYPE="); });
    }
};

class CtiLineSetForwardRes : public SdlSignal {
    CTI_SIGNAL(CtiLineSetForwardRes, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mResult = 0;
    CCtiApiLineHandle mLineHandle;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<16>(&S::mAsyncResp, &S::mResult, &S::mLineHandle); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, " LH=", &S::mLineHandle, " Result=", &S::mResult);
    }
};

class CtiLineGetForwardInfoReq : public SdlSignal {
    CTI_SIGNAL(CtiLineGetForwardInfoReq, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiLineHandle mLineHandle;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::mAsyncResp, &S::mLineHandle); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Async Response=", &S::mAsyncResp, " LH=", &S::mLineHandle); }
};

class CtiLineGetForwardInfoRes : public SdlSignal {
    CTI_SIGNAL(CtiLineGetForwardInfoRes, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    int32_t mlength = 0;
    uint32_t mResult = 0;
    CtiForwardEntries mForwardInfo;
    CCtiApiLineHandle mLineHandle;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<812>(&S::mAsyncResp, CtiSig::CappedCount<&S::mlength, kCtiForwardEntries>{}, &S::mResult,
                                &S::mForwardInfo, &S::mLineHandle);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, " LH=", &S::mLineHandle, " CFWD=",
                            [](auto& sink, const Self& s) { dumpFirstForward(sink, s, "TYPE="); }, "Result=", &S::mResult);
    }
};

class CtiLineCfwdNotify : public SdlSignal {
    CTI_SIGNAL(CtiLineCfwdNotify, SdlSignal, 0x8000)
    int32_t mlength = 0;
    CtiForwardEntries mForwardInfo;
    CCtiApiLineHandle mLineHandle;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<804>(CtiSig::CappedCount<&S::mlength, kCtiForwardEntries>{}, &S::mForwardInfo,
                                &S::mLineHandle);
    }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" length=", &S::mlength, " LH=", &S::mLineHandle); }
};

// Counts of one kind of message, present or not.
struct CtiMessageCounts {
    bool mPresent = false;
    uint32_t mNew = 0;
    uint32_t mOld = 0;
    bool operator==(const CtiMessageCounts&) const = default;
    template <class S = CtiMessageCounts> static constexpr auto wire()
    {
        return CtiSig::raw<12>(&S::mPresent, &S::mNew, &S::mOld);
    }
};

namespace CtiSig {
template <>
struct DumpValue<CtiMessageCounts> {
    template <class K>
    static void put(K& sink, const CtiMessageCounts& c)
    {
        sink.flag(c.mPresent);
        sink.text("-");
        sink.u(c.mNew);
        sink.text("-");
        sink.u(c.mOld);
    }
};
}  // namespace CtiSig

class CtiLineSetMessageWaitingReq : public SdlSignal {
    CTI_SIGNAL(CtiLineSetMessageWaitingReq, SdlSignal, 0x8000)
    static uint32_t id() { return myType.signalId(); }
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiCtiLineDir mLineDir;
    uint32_t mLampMode = 0;   // StationLampMode
    CtiMessageCounts mVoiceCounts;   // mTotalNewVoiceMsgs, mTotalOldVoiceMsgs
    CtiMessageCounts mHighPriorityVoiceCounts;
    CtiMessageCounts mFaxCounts;
    CtiMessageCounts mHighPriorityFaxCounts;
    CCtiApiLineHandle mLineHandle;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<120>(&S::mAsyncResp, &S::mLineDir, &S::mLampMode, &S::mVoiceCounts,
                                &S::mHighPriorityVoiceCounts, &S::mFaxCounts, &S::mHighPriorityFaxCounts,
                                &S::mLineHandle);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, " LH=", &S::mLineHandle, "LampMode=", &S::mLampMode,
                            "Line=", &S::mLineDir, " VoiceCounts(bool-new-old)=", &S::mVoiceCounts,
                            " HighPriorityVoiceCounts(bool-new-old)=", &S::mHighPriorityVoiceCounts,
                            " FaxCounts(bool-new-old)=", &S::mFaxCounts,
                            " HighPriorityFaxCounts(bool-new-old)=", &S::mHighPriorityFaxCounts);
    }
};

class CtiLineSetMessageWaitingRes : public SdlSignal {
    CTI_SIGNAL(CtiLineSetMessageWaitingRes, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mResult = 0;
    CCtiApiLineHandle mLineHandle;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<16>(&S::mAsyncResp, &S::mResult, &S::mLineHandle); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, " LH=", &S::mLineHandle, "Result=", &S::mResult);
    }
};

// ---------------------------------------------------------------- timers (the header alone travels)

class CtiThrottleTimeout : public SdlTimer {
    CTI_SIGNAL(CtiThrottleTimeout, SdlTimer, 0x8000)
};

class CtiPauseTimeout : public SdlTimer {
    CTI_SIGNAL(CtiPauseTimeout, SdlTimer, 0x8000)
    CCtiApiDeviceHandle mDeviceHandle;
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("mDeviceHandle=", " DH=", &S::mDeviceHandle); }
};

class HuntCallClearDelayTimer : public SdlTimer {
    CTI_SIGNAL(HuntCallClearDelayTimer, SdlTimer, 0x8000)
    CCtiApiLineHandle mLineHandle;
    CCtiApiCallHandle mCallHandle;
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" LH=", &S::mLineHandle, " CH=", &S::mCallHandle); }
};

class CtiDRRTimeout : public SdlTimer {
    CTI_SIGNAL(CtiDRRTimeout, SdlTimer, 0x8000)
    uint32_t mSequenceNumber = 0;
    CCtiApiDeviceName mDeviceName;
    CCtiApiDeviceHandle mAppDeviceHandle;
    SdlProcessId mCtiHandlerPid;
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("mSequenceNumber=", &S::mSequenceNumber); }
};

// ---------------------------------------------------------------- subscriptions (no sender in this server)

typedef CiDVNString CepnString;
typedef DVNString MediumScmString;

// dataSize counts the texts' bytes, not their length words.
struct CtiSubscription {
    CepnString varCallableEndpointName;
    MediumScmString varSubState;
    uint32_t statedDataSize() const
    {
        return SdlSignal::kHeaderSize + static_cast<uint32_t>(varCallableEndpointName.length() + varSubState.length());
    }
    template <class S = CtiSubscription> static constexpr auto wire()
    {
        return CtiSig::fields(&S::varCallableEndpointName, &S::varSubState);
    }
    template <class S = CtiSubscription> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" Cepn=", &S::varCallableEndpointName, " Type=", &S::varSubState);
    }
};

class DmSubscribeReq : public SdlSignal, public CtiSubscription {
    CTI_SIGNAL(DmSubscribeReq, SdlSignal, 0x80000000u)
};

class DmUnSubscribeReq : public SdlSignal, public CtiSubscription {
    CTI_SIGNAL(DmUnSubscribeReq, SdlSignal, 0x80000000u)
};

class DmNotifyInd : public SdlSignal {
    CTI_SIGNAL(DmNotifyInd, SdlSignal, 0x80000000u)
    static constexpr size_t kDeviceNameBytes = 129;   // with its terminator
    uint32_t varDeviceType = 0;
    char varDeviceName[kDeviceNameBytes] = {};
    SdlProcessId varDevicePid;
    MediumScmString varSubState;
    MediumScmString varSubValue;
    CepnString varCallableEndpointName;
    uint32_t statedDataSize() const
    {
        return SdlSignal::kHeaderSize + 156 +
               static_cast<uint32_t>(varSubState.length() + varSubValue.length() + varCallableEndpointName.length());
    }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<156>(&S::varDeviceType, &S::varDeviceName, &S::varDevicePid),
                            CtiSig::fields(&S::varSubState, &S::varSubValue, &S::varCallableEndpointName));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" CallableEndpointName=", &S::varCallableEndpointName, " Subscribed Type=", &S::varSubState,
                            " Value=", &S::varSubValue, " Type=", &S::varDeviceType, " Pid=",
                            [](auto& sink, const Self& s) {
                                const SdlProcessId& p = s.varDevicePid;
                                sink.u(p.mSdlAppId);
                                sink.text(",");
                                sink.u(p.mSdlNodeId);
                                sink.text(",");
                                sink.u(p.mSdlProcessNumber);
                                sink.text(",");
                                sink.u(p.mSdlProcessInstance);
                            });
    }
};
