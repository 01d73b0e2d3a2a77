#pragma once
// Manager family: device and line service notices, device state, the
// auto-accept setting of a line, device acquisition, the device information
// enumeration, the device-and-lines fetch, the registration of a CTI
// controlled device and the remote-destination requests.

#include "CtiInterface/CtiInterface_CommonTypes.h"
#include "signals/ChangeNoticeTypes.h"
#include "signals/CtiBitMask.h"
#include "signals/CtiMediaCapabilities.h"
#include "signals/SignalsPlxrTypes.h"

enum CtiOutOfServiceReason : uint32_t {
    CtiOutOfService_Unknown = 0,
    CtiOutOfService_CallControlFailure = 1,
    CtiOutOfService_RehomedToHigherPriority = 2,
    CtiOutOfService_NoCallControlAvailable = 3,
    CtiOutOfService_DeviceFailure = 4,
    CtiOutOfService_DeviceUnregistered = 5,
    CtiOutOfService_PowerSavePlus = 6,
};

enum CtiDeviceState : uint32_t {
    CtiDeviceState_Idle = 0,
    CtiDeviceState_Active = 1,
    CtiDeviceState_Alerting = 2,
    CtiDeviceState_Held = 3,
    CtiDeviceState_Unknown = 4,
    CtiDeviceState_Whisper = 5,
};

enum CtiAutoAcceptCallStatus : uint32_t {
    CtiAutoAccept_Default = 0,
    CtiAutoAccept_On = 1,
};

constexpr uint32_t kCtiGenericFailure = 0x8CCC0000;

// ---------------------------------------------------------------- service notices

class CtiDeviceInServiceNotify : public SdlSignal {
    CTI_SIGNAL(CtiDeviceInServiceNotify, SdlSignal, 0x8000)
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiDeviceHandle appDeviceHandle;   // the application's handle of the device
    CCtiApiDeviceName deviceName;
    uint32_t mEncodingType = 0;   // 0 unknown, 1 not applicable, 2 ASCII, 3 UCS-2
    uint32_t mDeviceLocale = 0;
    CCtiApiAltScript mAltScript;
    bool mDNDStatus = false;
    uint32_t mDNDOption = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<196>(&S::deviceHandle, &S::appDeviceHandle, &S::deviceName, &S::mEncodingType,
                                &S::mDeviceLocale, &S::mAltScript, &S::mDNDStatus, &S::mDNDOption);
    }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" DH=", &S::deviceHandle); }
};

class CtiDeviceOutOfServiceNotify : public SdlSignal {
    CTI_SIGNAL(CtiDeviceOutOfServiceNotify, SdlSignal, 0x8000)
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiDeviceHandle appDeviceHandle;
    CCtiApiDeviceName deviceName;
    CtiOutOfServiceReason outOfServiceReason = CtiOutOfService_Unknown;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<156>(&S::deviceHandle, &S::appDeviceHandle, &S::deviceName, &S::outOfServiceReason);
    }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" DH=", &S::deviceHandle); }
};

class CtiDeviceStateChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDeviceStateChangedNotify, SdlSignal, 0x8000)
    CtiDeviceState deviceState = CtiDeviceState_Idle;
    CCtiApiDeviceHandle deviceHandle;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::deviceState, &S::deviceHandle); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(" DH=", &S::deviceHandle, " deviceState=", &S::deviceState); }
};

class CtiLineInServiceNotify : public SdlSignal {
    CTI_SIGNAL(CtiLineInServiceNotify, SdlSignal, 0x8000)
    CCtiApiLineHandle lineHandle;
    CCtiApiIntercomSpeeddial mConfiguredIntercomSpeeddial;
    CCtiApiIntercomSpeeddial mIntercomSpeeddial;   // the record in force
    bool mbIntercomSpeeddialOverridden = false;    // an application set the record in force
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<1548>(&S::lineHandle, &S::mConfiguredIntercomSpeeddial, &S::mIntercomSpeeddial,
                                 &S::mbIntercomSpeeddialOverridden);
    }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" LH=", &S::lineHandle); }
};

class CtiLineOutOfServiceNotify : public SdlSignal {
    CTI_SIGNAL(CtiLineOutOfServiceNotify, SdlSignal, 0x8000)
    CCtiApiLineHandle lineHandle;
    CtiOutOfServiceReason outOfServiceReason = CtiOutOfService_Unknown;
    CCtiApiCtiLineDir lineDir;
    CCtiApiDeviceName deviceName;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<204>(&S::lineHandle, &S::outOfServiceReason, &S::lineDir, &S::deviceName);
    }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" LH=", &S::lineHandle, " Reason=", &S::outOfServiceReason); }
};

// ---------------------------------------------------------------- auto-accept

// The three signals that travel to and from a line's call-control node.
class CtiLineUpdateAutoAcceptCallStatusReq : public SdlSignal {
    CTI_SIGNAL(CtiLineUpdateAutoAcceptCallStatusReq, SdlSignal, 0x8000)
    CtiLineUpdateAutoAcceptCallStatusReq(const SdlProcessId& requester, const CCtiApiLineHandle& line,
                                         CtiAutoAcceptCallStatus status, CtiAsyncResp asyncResp)
        : SdlSignal(myType), mRequesterPid(requester), mLineHandle(line), mAutoAcceptCallStatus(status), mAsyncResp(asyncResp)
    {
    }
    static uint32_t id() { return myType.signalId(); }
    SdlProcessId mRequesterPid;
    CCtiApiLineHandle mLineHandle;
    CtiAutoAcceptCallStatus mAutoAcceptCallStatus = CtiAutoAccept_Default;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<36>(&S::mRequesterPid, &S::mLineHandle, &S::mAutoAcceptCallStatus, &S::mAsyncResp);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " LH=", &S::mLineHandle, " AutoAccept=",
                            &S::mAutoAcceptCallStatus);
    }
};

class CtiLineUpdateAutoAcceptCallStatusRes : public SdlSignal {
    CTI_SIGNAL(CtiLineUpdateAutoAcceptCallStatusRes, SdlSignal, 0x8000)
    CtiLineUpdateAutoAcceptCallStatusRes(uint32_t result, const CCtiApiLineHandle& line, CtiAutoAcceptCallStatus status,
                                         CtiAsyncResp asyncResp)
        : SdlSignal(myType), mResult(result), mLineHandle(line), mAutoAcceptCallStatus(status), mAsyncResp(asyncResp)
    {
    }
    uint32_t mResult = 0;
    CCtiApiLineHandle mLineHandle;
    CtiAutoAcceptCallStatus mAutoAcceptCallStatus = CtiAutoAccept_Default;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<20>(&S::mResult, &S::mLineHandle, &S::mAutoAcceptCallStatus, &S::mAsyncResp);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        // The result is a code: always hexadecimal, and the buffer is left in decimal.
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " LH=", &S::mLineHandle, " AutoAccept=",
                            &S::mAutoAcceptCallStatus, " Result=0x", [](CtiSig::BufferSink& sink, const Self& s) {
                                sink.buffer.hexDump(s.mResult);
                                sink.buffer.mHex = false;
                            });
    }
};

class CtiLineAutoAcceptCallStatusChangeNotify : public SdlSignal {
    CTI_SIGNAL(CtiLineAutoAcceptCallStatusChangeNotify, SdlSignal, 0x8000)
    CCtiApiLineHandle mLineHandle;
    CtiAutoAcceptCallStatus mAutoAcceptCallStatus = CtiAutoAccept_Default;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::mLineHandle, &S::mAutoAcceptCallStatus); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" LH=", &S::mLineHandle, " AutoAccept=", &S::mAutoAcceptCallStatus);
    }
};

// Names of the three, the only signals of this family that cross nodes.
inline constexpr const char* kCtiAutoAcceptCrossingNames[] = {
    "CtiLineUpdateAutoAcceptCallStatusReq",
    "CtiLineUpdateAutoAcceptCallStatusRes",
    "CtiLineAutoAcceptCallStatusChangeNotify",
};

// ---------------------------------------------------------------- acquisition

struct CtiDeviceNameRequest {
    CtiAsyncResp mRequestId = 0;
    CCtiApiDeviceName mDeviceName;
    template <class S = CtiDeviceNameRequest> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<140>(&R::mRequestId, &R::mDeviceName);
    }
    template <class S = CtiDeviceNameRequest> static constexpr auto dump()
    {
        typedef S R;
        return CtiSig::dump("RequestId=", &R::mRequestId, "DeviceName=", &R::mDeviceName);
    }
};

class ProviderAcquireDeviceReq : public SdlSignal, public CtiDeviceNameRequest {
    CTI_SIGNAL(ProviderAcquireDeviceReq, SdlSignal, 0x8000)
};

class ProviderDeAcquireDeviceReq : public SdlSignal, public CtiDeviceNameRequest {
    CTI_SIGNAL(ProviderDeAcquireDeviceReq, SdlSignal, 0x8000)
};

// ---------------------------------------------------------------- device information enumeration

enum CtiDeviceGroup : uint32_t {
    CtiDeviceGroup_None = 0,
    CtiDeviceGroup_Controllable = 1,
    CtiDeviceGroup_Registrable = 2,
    CtiDeviceGroup_LoggedIn = 3,
    CtiDeviceGroup_PendingQuery = 5,
    CtiDeviceGroup_Reset = 6,
    CtiDeviceGroup_LoggedInReset = 7,
    CtiDeviceGroup_Unregistered = 8,
    CtiDeviceGroup_AcquiredByApplication = 9,
    CtiDeviceGroup_ProfileLoggedIn = 10,
    CtiDeviceGroup_UserLoggedIn = 11,
};

class CtiProviderGetDeviceInfoReq : public SdlSignal {
    CTI_SIGNAL(CtiProviderGetDeviceInfoReq, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    CtiDeviceGroup mDeviceGroup = CtiDeviceGroup_None;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mAsyncResp, &S::mDeviceGroup); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Seq#=", &S::mAsyncResp, " DeviceGroup=", &S::mDeviceGroup); }
};

class CtiProviderGetSingleDeviceInfoReq : public SdlSignal {
    CTI_SIGNAL(CtiProviderGetSingleDeviceInfoReq, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceName mDeviceName;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<140>(&S::mAsyncResp, &S::mDeviceName); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Async Response=", &S::mAsyncResp, " DeviceName=", &S::mDeviceName); }
};

class CtiGetDeviceInfoFetchReq : public SdlSignal {
    CTI_SIGNAL(CtiGetDeviceInfoFetchReq, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mCount = 0;   // records the client wants
    uint32_t mEnumerationHandle = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::mAsyncResp, &S::mCount, &S::mEnumerationHandle); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("seq#=", &S::mAsyncResp, " enumHandle=", &S::mEnumerationHandle, " count=", &S::mCount);
    }
};

class CtiGetDeviceInfoCloseReq : public SdlSignal {
    CTI_SIGNAL(CtiGetDeviceInfoCloseReq, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mEnumerationHandle = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mAsyncResp, &S::mEnumerationHandle); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Async Response=", &S::mAsyncResp, "EnumHandle=", &S::mEnumerationHandle); }
};

// ---------------------------------------------------------------- devices with their lines (header only)

enum CtiDeviceAndLinesReqType : uint32_t {
    CtiDeviceAndLines_Single = 0,
    CtiDeviceAndLines_PartOfAll = 1,
};

struct CtiProviderGetAllDevicesAndLinesResMsg {
    CtiAsyncResp mRequestId = 0;
    uint32_t mResult = kCtiGenericFailure;
};

struct CtiProviderGetSingleDeviceAndLinesResMsg {
    CtiAsyncResp mRequestId = 0;
    uint32_t mResult = kCtiGenericFailure;
    CtiDeviceAndLinesReqType mReqType = CtiDeviceAndLines_Single;
    CCtiApiDeviceName mDeviceName;
};

class CtiProviderGetAllDevicesAndLinesRequest : public SdlSignal {
    CTI_SIGNAL(CtiProviderGetAllDevicesAndLinesRequest, SdlSignal, 0x8000)
    CtiAsyncResp mRequestId = 0;
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" ReqId=", &S::mRequestId); }
};

class CtiProviderGetAllDevicesAndLinesResponse : public SdlSignal {
    CTI_SIGNAL(CtiProviderGetAllDevicesAndLinesResponse, SdlSignal, 0x8000)
    CtiProviderGetAllDevicesAndLinesResMsg mResMsg;
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" ResId=", CtiSig::at(&S::mResMsg, &CtiProviderGetAllDevicesAndLinesResMsg::mRequestId));
    }
};

class CtiProviderGetSingleDeviceAndLinesRequest : public SdlSignal {
    CTI_SIGNAL(CtiProviderGetSingleDeviceAndLinesRequest, SdlSignal, 0x8000)
    CtiAsyncResp mRequestId = 0;
    CCtiApiDeviceName mDeviceName;
    CtiDeviceAndLinesReqType mReqType = CtiDeviceAndLines_Single;
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" ReqId=", &S::mRequestId, " DevName=", &S::mDeviceName, " ReqType=", &S::mReqType);
    }
};

class CtiProviderGetSingleDeviceAndLinesResponse : public SdlSignal {
    CTI_SIGNAL(CtiProviderGetSingleDeviceAndLinesResponse, SdlSignal, 0x8000)
    CtiProviderGetSingleDeviceAndLinesResMsg mResMsg;
    template <class S = Self> static constexpr auto dump()
    {
        typedef CtiProviderGetSingleDeviceAndLinesResMsg M;
        return CtiSig::dump(" ReqId=", CtiSig::at(&S::mResMsg, &M::mRequestId), " ReqType=",
                            CtiSig::at(&S::mResMsg, &M::mReqType));
    }
};

// ---------------------------------------------------------------- registration of a CTI controlled device

typedef CtiBitMask<34> DeviceEventFilterBitmap;

struct CtiRtpDestination {
    uint32_t ipAddr = 0;
    uint32_t rtpPortNumber = 0;
    template <class S = CtiRtpDestination> static constexpr auto wire() { return CtiSig::raw<8>(&S::ipAddr, &S::rtpPortNumber); }
};


class CtiDeviceRegisterDeviceReq : public SdlSignal {
    CTI_SIGNAL(CtiDeviceRegisterDeviceReq, SdlSignal, 0x8000)
    DeviceEventFilterBitmap mFilterBitmap;
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mRequesterPid;   // the requesting session handler
    CCtiApiDeviceHandle mDeviceHandle;
    CCtiApiDeviceName mDeviceName;
    uint32_t mDeviceType = 0;
    uint32_t mVtxClass = 0;   // class of the device in the real-time information service
    bool mTerminateMedia = false;
    CtiRtpDestination mRtpDestination;
    int32_t mMediaSpecificationTimeout = 0;
    CtiMediaCapabilities mMediaCaps;
    uint32_t mApplicationID = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::fields(&S::mFilterBitmap),
                            CtiSig::raw<416>(&S::mAsyncResp, &S::mRequesterPid, &S::mDeviceHandle,
                                             &S::mDeviceName, &S::mDeviceType, &S::mVtxClass,
                                             &S::mTerminateMedia, &S::mRtpDestination,
                                             &S::mMediaSpecificationTimeout, &S::mMediaCaps, &S::mApplicationID));
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" DH=", &S::mDeviceHandle, " Name=", &S::mDeviceName, " Type=", &S::mDeviceType,
                            " VtxClass=", &S::mVtxClass, " TerminateMedia=", &S::mTerminateMedia,
                            " RTP Dest Port=", CtiSig::at(&S::mRtpDestination, &CtiRtpDestination::rtpPortNumber),
                            " RTP Dest Addr=", CtiSig::at(&S::mRtpDestination, &CtiRtpDestination::ipAddr),
                            " Filter Bitmap=", &S::mFilterBitmap, " Application ID=", &S::mApplicationID);
    }
};

// ---------------------------------------------------------------- remote destinations

// The active mark ends the image at its own byte: the block carries no
// padding after it.
struct CtiRemoteDestinationAddFields {
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceName mCtiRemoteDeviceName;
    CCtiApiRemoteDestinationNumber mRemoteDestinationNumber;
    CCtiApiRemoteDestinationName mRemoteDestinationName;
};

class CtiProviderDeviceAddRemoteDestinationReq : public SdlSignal, public CtiRemoteDestinationAddFields {
    CTI_SIGNAL(CtiProviderDeviceAddRemoteDestinationReq, SdlSignal, 0x8000)
    bool mIsActiveRd = false;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<484>(&S::mAsyncResp, &S::mCtiRemoteDeviceName, &S::mRemoteDestinationNumber,
                                             &S::mRemoteDestinationName),
                            CtiSig::raw<1>(&S::mIsActiveRd));
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response = ", &S::mAsyncResp, " CtiRemoteDeviceName = ", &S::mCtiRemoteDeviceName,
                            " RemoteDestinationNumber = ", &S::mRemoteDestinationNumber, " RemoteDestinationName = ",
                            &S::mRemoteDestinationName, " IsActiveRd = ", &S::mIsActiveRd);
    }
};

class CtiProviderDeviceUpdateRemoteDestinationReq : public SdlSignal, public CtiRemoteDestinationAddFields {
    CTI_SIGNAL(CtiProviderDeviceUpdateRemoteDestinationReq, SdlSignal, 0x8000)
    CCtiApiRemoteDestinationNumber mNewRemoteDestinationNumber;
    bool mIsActiveRd = false;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<620>(&S::mAsyncResp, &S::mCtiRemoteDeviceName, &S::mRemoteDestinationNumber,
                                             &S::mRemoteDestinationName, &S::mNewRemoteDestinationNumber),
                            CtiSig::raw<1>(&S::mIsActiveRd));
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response = ", &S::mAsyncResp, " CtiRemoteDeviceName = ", &S::mCtiRemoteDeviceName,
                            " RemoteDestinationNumber = ", &S::mRemoteDestinationNumber, " RemoteDestinationName = ",
                            &S::mRemoteDestinationName, " NewRemoteDestinationNumber = ",
                            &S::mNewRemoteDestinationNumber, " IsActiveRd = ", &S::mIsActiveRd);
    }
};

class CtiProviderDeviceRemoveRemoteDestinationReq : public SdlSignal {
    CTI_SIGNAL(CtiProviderDeviceRemoveRemoteDestinationReq, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceName mCtiRemoteDeviceName;
    CCtiApiRemoteDestinationNumber mRemoteDestinationNumber;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<276>(&S::mAsyncResp, &S::mCtiRemoteDeviceName, &S::mRemoteDestinationNumber);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response = ", &S::mAsyncResp, " CtiRemoteDeviceName = ", &S::mCtiRemoteDeviceName,
                            " RemoteDestinationNumber = ", &S::mRemoteDestinationNumber);
    }
};

struct CtiRemoteDestinationResult {
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mResult = 0;
    template <class S = CtiRemoteDestinationResult> static constexpr auto wire()
    {
        return CtiSig::raw<8>(&S::mAsyncResp, &S::mResult);
    }
    template <class S = CtiRemoteDestinationResult> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response = ", &S::mAsyncResp, " Result = ",
                            &S::mResult);
    }
};

class CtiProviderDeviceAddRemoteDestinationRes : public SdlSignal, public CtiRemoteDestinationResult {
    CTI_SIGNAL(CtiProviderDeviceAddRemoteDestinationRes, SdlSignal, 0x8000)
};

class CtiProviderDeviceUpdateRemoteDestinationRes : public SdlSignal, public CtiRemoteDestinationResult {
    CTI_SIGNAL(CtiProviderDeviceUpdateRemoteDestinationRes, SdlSignal, 0x8000)
};

class CtiProviderDeviceRemoveRemoteDestinationRes : public SdlSignal, public CtiRemoteDestinationResult {
    CTI_SIGNAL(CtiProviderDeviceRemoveRemoteDestinationRes, SdlSignal, 0x8000)
};
