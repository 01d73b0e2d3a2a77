#pragma once
// Station family: device close notices and the owner check, registration
// and state notices, the classes known by name only (reset, unregister,
// station registration, enable), and the registration update of a
// first-party device. Raw images unless a class says otherwise.

#include "CtiInterface/CtiInterface_ProviderDeviceMessages.h"
#include "signals/CtiBitMask.h"
#include "signals/SignalsZQStation.h"

#define CTI_STATION(Cls) CTI_SIGNAL(Cls, SdlSignal, 0x8000)
#define ST_DH(m) " DH=", &Self::m

// ---------------------------------------------------------------- close notices and the owner check

struct CtiDeviceCloseEventSigs {
    CCtiApiDeviceHandle deviceHandle;
    uint32_t closeReason = 0;
    bool bSingle = false;   // the 3 bytes after it count in the record
    template <class S = CtiDeviceCloseEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<16>(&R::deviceHandle, &R::closeReason, &R::bSingle);
    }
};
class CtiDeviceCloseNotify : public SdlSignal, public CtiDeviceCloseEventSigs {
    CTI_STATION(CtiDeviceCloseNotify)
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(ST_DH(deviceHandle), " Reason=", &S::closeReason); }
};

class CtiResetDeviceCloseNotify : public SdlSignal {
    CTI_STATION(CtiResetDeviceCloseNotify)
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mCloseReason = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::mDeviceHandle, &S::mCloseReason); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(ST_DH(mDeviceHandle), " Reason=", &S::mCloseReason); }
};

// A handle and nothing else: what the cleanup and unregister requests carry.
struct StationHandleData {
    CCtiApiDeviceHandle mDeviceHandle;
    template <class S = StationHandleData> static constexpr auto wire() { return CtiSig::raw<8>(&S::mDeviceHandle); }
    template <class S = StationHandleData> static constexpr auto bufferDump() { return CtiSig::dump(" DH=", &S::mDeviceHandle); }
};
class CtiCleanupHandlesReq : public SdlSignal, public StationHandleData {
    CTI_STATION(CtiCleanupHandlesReq)
};

// The pending open that call control holds while it asks for the owner.
struct CtiDeviceOpenReqSigs {
    static constexpr uint32_t kMaxIds = 10;
    CtiAsyncResp asyncResp = 0;
    SdlProcessId ctiInterface;
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiDeviceName deviceName;
    uint32_t deviceType = 0;
    uint32_t vtxClass = 0;
    uint32_t terminateMedia = 0;
    uint32_t requestType = 0;
    CCtiApiRTPDestination rtpDestination;
    int32_t mediaSpecificationTimeout = 0;
    CtiMediaCapabilities mediaCaps;
    StationDeviceFilterBitmap filterBitmap;
    uint32_t requestTimeout = 0;
    uint32_t applicationIdListCount = 0;
    uint32_t applicationIdList[kMaxIds] = {};
    uint32_t providerIdListCount = 0;
    uint32_t providerIdList[kMaxIds] = {};
    uint32_t mSoftKeyApplicationID = 0;
    uint32_t mAlgorithmIdCount = 0;
    uint32_t mAlgorithmIdList[kMaxIds] = {};
    CCtiApiLoginUserId appLoginUserId;
    bool isCTIC = false;
    uint32_t closeTimeout = 0;
    CCtiApiRTPDestinationV6 rtpDestinationV6;
    uint32_t applnIpAddrMode = 0;
    template <class S = CtiDeviceOpenReqSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<1120>(&R::asyncResp, &R::ctiInterface, &R::deviceHandle, CtiSig::cut(&R::deviceName),
                                 &R::deviceType, &R::vtxClass, &R::terminateMedia, &R::requestType, &R::rtpDestination,
                                 &R::mediaSpecificationTimeout, &R::mediaCaps, &R::filterBitmap, &R::requestTimeout,
                                 CtiSig::clamped<kMaxIds>(&R::applicationIdListCount), &R::applicationIdList,
                                 CtiSig::clamped<kMaxIds>(&R::providerIdListCount), &R::providerIdList,
                                 &R::mSoftKeyApplicationID, CtiSig::clamped<kMaxIds>(&R::mAlgorithmIdCount),
                                 &R::mAlgorithmIdList, CtiSig::cut(&R::appLoginUserId), &R::isCTIC, &R::closeTimeout,
                                 &R::rtpDestinationV6, &R::applnIpAddrMode);
    }
};

// Request and answer carry the same bytes: the answer is the request's copy.
struct CheckDeviceOwnerAliveData {
    CCtiApiDeviceHandle mMediaTerminatingDeviceHandle;
    bool mbOpenRequest = false;
    CtiDeviceOpenReqSigs mPendingReqParams;
    template <class S = CheckDeviceOwnerAliveData> static constexpr auto wire()
    {
        typedef S D;
        return CtiSig::raw<1132>(&D::mMediaTerminatingDeviceHandle, &D::mbOpenRequest, &D::mPendingReqParams);
    }
    template <class S = CheckDeviceOwnerAliveData> static constexpr auto bufferDump()
    {
        typedef S D;
        typedef CtiDeviceOpenReqSigs P;
        return CtiSig::dump(
            "mDeviceName=", CtiSig::at(&D::mPendingReqParams, &P::deviceName), " DH=", &D::mMediaTerminatingDeviceHandle,
            " mReturnDeviceHandle=", CtiSig::handleWords(CtiSig::at(&D::mPendingReqParams, &P::deviceHandle)),
            " mReturnCtiInterface.nodeId=", [](auto& sink, const auto& s) { sink.u(s.mPendingReqParams.ctiInterface.mSdlNodeId); },
            " mbOpenRequest=", &D::mbOpenRequest, " mAsyncResponse=", CtiSig::at(&D::mPendingReqParams, &P::asyncResp));
    }
};
class CheckDeviceOwnerAliveReq : public SdlSignal, public CheckDeviceOwnerAliveData {
    CTI_STATION(CheckDeviceOwnerAliveReq)
};
class CheckDeviceOwnerAliveRes : public SdlSignal, public CheckDeviceOwnerAliveData {
    CTI_STATION(CheckDeviceOwnerAliveRes)
};

// ---------------------------------------------------------------- registration and state

enum CtiApiDeviceUnRegisterReason : uint32_t {
    CtiDeviceUnRegisterReason_Unknown = 0,
    CtiDeviceUnRegisterReason_Reset = 1,
    CtiDeviceUnRegisterReason_Login = 2,
    CtiDeviceUnRegisterReason_Logout = 3,
    CtiDeviceUnRegisterReason_PowerSave = 4,
};
// " StationPid(" node "," application "," process "," instance ")".
#define ST_PID(label, m) label, CtiSig::pidTuple(&Self::m)

struct CtiDeviceRegisterEventSigs {
    static constexpr uint32_t kTerminateMediaOnCreate = 5;
    uint32_t dorvaneId = 0;
    uint32_t deviceType = 0;
    CCtiApiDeviceName deviceName;
    uint32_t dbDeviceId = 0;
    bool bHotelingAllowed = false;
    CCtiApiLoginUserId loginUserId;
    SdlProcessId StationPid;
    uint32_t terminateMedia = kTerminateMediaOnCreate;
    uint32_t mEncodingType = 0;
    uint32_t mDeviceLocale = 0;
    uint32_t mProtocol = 0;
    uint32_t mCtiControl = 0;
    bool mbDeviceRestricted = false;
    CCtiApiAltScript mAltScript;
    uint32_t mTransport = 0;
    uint32_t mOutboundCallRollOverMode = 0;
    bool mbBIBEnabled = false;
    uint32_t mDNDOption = 0;
    CCtiApiPKID mProfilePkid;
    uint32_t mIPv4Addr = 0;
    CCtiApiIpv6Addr mIPv6Addr;
    CtiIpAddrMode mActiveIpAddrMode = DeviceIpAddrMode_unknown;
    uint32_t mAppDeviceCapability = 0;
    uint32_t mUserDeviceCapability = 0;
    SdlProcessId mCTIHandlerPid;
    template <class S = CtiDeviceRegisterEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<864>(&R::dorvaneId, &R::deviceType, CtiSig::cut(&R::deviceName), &R::dbDeviceId,
                                &R::bHotelingAllowed, CtiSig::cut(&R::loginUserId), &R::StationPid, &R::terminateMedia,
                                &R::mEncodingType, &R::mDeviceLocale, &R::mProtocol, &R::mCtiControl,
                                &R::mbDeviceRestricted, CtiSig::cut(&R::mAltScript), &R::mTransport,
                                &R::mOutboundCallRollOverMode, &R::mbBIBEnabled, &R::mDNDOption,
                                CtiSig::cut(&R::mProfilePkid), &R::mIPv4Addr, CtiSig::cut(&R::mIPv6Addr),
                                &R::mActiveIpAddrMode, &R::mAppDeviceCapability, &R::mUserDeviceCapability,
                                &R::mCTIHandlerPid);
    }
};
class CtiDeviceRegisterNotify : public SdlSignal, public CtiDeviceRegisterEventSigs {
    CTI_STATION(CtiDeviceRegisterNotify)
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("deviceName=", &S::deviceName, " deviceType=", &S::deviceType, " deviceId=",
                            &S::dbDeviceId, " bHotelingAllowed=", &S::bHotelingAllowed, " loginUserId=",
                            CtiSig::utf8(&S::loginUserId), " Profile=", &S::mProfilePkid, ST_PID(" StationPid", StationPid),
                            " MediaTerminationType=", &S::terminateMedia, " Encoding=", &S::mEncodingType,
                            " Locale=", &S::mDeviceLocale, " Protocol=", &S::mProtocol, " Alt Script=",
                            &S::mAltScript, " Transport=", &S::mTransport, " Rollover=",
                            &S::mOutboundCallRollOverMode, " BIB=", &S::mbBIBEnabled, " DNDOption=",
                            &S::mDNDOption, " IPv4=", &S::mIPv4Addr, " IPv6=", CtiSig::ipv6Of(&S::mIPv6Addr),
                            " ActiveIpAddrMode=", &S::mActiveIpAddrMode, " AppPolicy=", &S::mAppDeviceCapability,
                            " UserPolicy=", &S::mUserDeviceCapability);
    }
};

struct CtiDeviceUnRegisterEventSigs {
    uint32_t deviceType = 0;
    CCtiApiDeviceName deviceName;
    SdlProcessId mStationPid;
    uint32_t dbDeviceId = 0;
    bool bHotelingAllowed = false;
    CCtiApiLoginUserId loginUserId;
    CtiApiDeviceUnRegisterReason unRegisterReason = CtiDeviceUnRegisterReason_Unknown;
    uint32_t mProtocol = 0;
    uint32_t mCtiControl = 0;
    uint32_t mOutboundCallRollOverMode = 0;
    bool mbBIBEnabled = false;
    uint32_t mDNDOption = 0;
    CCtiApiPKID mProfilePkid;
    DeviceLoginStatus mLoginStatus = DeviceLoginStatus_Unknown;
    template <class S = CtiDeviceUnRegisterEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<764>(&R::deviceType, CtiSig::cut(&R::deviceName), &R::mStationPid, &R::dbDeviceId,
                                &R::bHotelingAllowed, CtiSig::cut(&R::loginUserId), &R::unRegisterReason, &R::mProtocol,
                                &R::mCtiControl, &R::mOutboundCallRollOverMode, &R::mbBIBEnabled, &R::mDNDOption,
                                CtiSig::cut(&R::mProfilePkid), &R::mLoginStatus);
    }
};
class CtiDeviceUnRegisterNotify : public SdlSignal, public CtiDeviceUnRegisterEventSigs {
    CTI_STATION(CtiDeviceUnRegisterNotify)
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("deviceName=", &S::deviceName, " deviceType=", &S::deviceType, " deviceId=",
                            &S::dbDeviceId, " bHotelingAllowed=", &S::bHotelingAllowed, " Rollover=",
                            &S::mOutboundCallRollOverMode, " BIB=", &S::mbBIBEnabled, " loginUserId=",
                            CtiSig::utf8(&S::loginUserId), " Profile=", &S::mProfilePkid, " unRegisterReason=",
                            &S::unRegisterReason, " DNDOption=", &S::mDNDOption);
    }
};

// The record's first word is a table reference in the sender's memory: written
// 0 and never taken from the wire.
struct CtiUpdateDeviceRegisterInfo {
    CCtiApiDeviceName deviceName;
    SdlProcessId mStationPid;
    uint32_t mIPv4Addr = 0;
    CCtiApiIpv6Addr mIPv6Addr;
    CtiIpAddrMode mActiveIpAddrMode = DeviceIpAddrMode_unknown;
    template <class S = CtiUpdateDeviceRegisterInfo> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<188>(CtiSig::slot<4>(), CtiSig::cut(&R::deviceName), &R::mStationPid, &R::mIPv4Addr,
                                CtiSig::cut(&R::mIPv6Addr), &R::mActiveIpAddrMode);
    }
};
class CtiUpdateDeviceRegisterInfoNotify : public SdlSignal, public CtiUpdateDeviceRegisterInfo {
    CTI_STATION(CtiUpdateDeviceRegisterInfoNotify)
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("deviceName=", &S::deviceName, ST_PID(" StationPid", mStationPid), " IPv4=", &S::mIPv4Addr,
                            " IPv6=", CtiSig::ipv6Of(&S::mIPv6Addr), " ActiveIpAddrMode=", &S::mActiveIpAddrMode);
    }
};

enum CtiDeviceStateEventId : uint32_t {
    CtiDeviceState_ModeChanged = 0,
    CtiDeviceState_KeyPressed = 1,
    CtiDeviceState_FeatureButtonPressed = 2,
    CtiDeviceState_LampModeChanged = 3,
    CtiDeviceState_RingerModeChanged = 4,
    CtiDeviceState_DisplayChanged = 5,
    CtiDeviceState_HuntGroupLoginChanged = 6,
};
struct CtiDeviceStateSigs {
    CtiDeviceStateEventId eventId = CtiDeviceState_ModeChanged;
    uint32_t modeChangeType = 0;
    uint32_t keyPadButton = 0;
    uint32_t stimulusButton = 0;
    uint32_t stimulusButtonInstance = 0;
    uint32_t lampMode = 0;
    uint32_t ringMode = 0;
    CCtiApiDeviceDisplayString displayChange;
    CCtiApiUnicodeDeviceDisplayString unicodeDisplayChange;
    uint32_t huntLogStatus = 0;
    template <class S = CtiDeviceStateSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<368>(&R::eventId, &R::modeChangeType, &R::keyPadButton, &R::stimulusButton,
                                &R::stimulusButtonInstance, &R::lampMode, &R::ringMode, CtiSig::cut(&R::displayChange),
                                CtiSig::cut(&R::unicodeDisplayChange), &R::huntLogStatus);
    }
};
struct CtiDeviceStateEventSigs {
    uint32_t dorvaneId = 0;
    CCtiApiDeviceHandle deviceHandle;
    CtiDeviceStateSigs deviceState;
    template <class S = CtiDeviceStateEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<380>(&R::dorvaneId, &R::deviceHandle, &R::deviceState);
    }
};
class CtiDeviceStateNotify : public SdlSignal, public CtiDeviceStateEventSigs {
    CTI_STATION(CtiDeviceStateNotify)
    template <class S = CtiDeviceStateNotify> static constexpr auto bufferDump() { return CtiSig::dump(ST_DH(deviceHandle)); }
};

// ---------------------------------------------------------------- known by name only

class CtiDeviceUnRegisterReq : public SdlSignal, public StationHandleData {
    CTI_STATION(CtiDeviceUnRegisterReq)
};

class CtiDeviceResetReq : public SdlSignal {
    CTI_STATION(CtiDeviceResetReq)
    CCtiApiDeviceHandle deviceHandle;
    SdlProcessId mCtiInterface;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<28>(&S::deviceHandle, &S::mCtiInterface); }
    template <class S = CtiDeviceResetReq> static constexpr auto bufferDump() { return CtiSig::dump(ST_DH(deviceHandle)); }
};

class StationRegisterCTIDeviceReq : public SdlSignal {
    CTI_STATION(StationRegisterCTIDeviceReq)
    static constexpr uint32_t kMaxIds = 10;
    CCtiApiDeviceName mDeviceName;
    uint32_t mDeviceType = 0;
    uint32_t mVtxClass = 0;
    uint32_t mTerminateMedia = 0;
    uint32_t mRequestType = 0;
    CCtiApiRTPDestination mRtpDestination;
    uint32_t mAlgorithmIdCount = 0;
    uint32_t mAlgorithmIdList[kMaxIds] = {};
    bool mbTLSConnection = false;
    IpAddr mAppIPAddress;
    CtiMediaCapabilities mMediaCaps;
    CCtiApiRTPDestinationV6 mRtpDestinationV6;
    uint32_t mIpAddrMode = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<480>(CtiSig::cut(&S::mDeviceName), &S::mDeviceType, &S::mVtxClass,
                                &S::mTerminateMedia, &S::mRequestType, &S::mRtpDestination,
                                CtiSig::clamped<kMaxIds>(&S::mAlgorithmIdCount), &S::mAlgorithmIdList,
                                &S::mbTLSConnection, &S::mAppIPAddress, &S::mMediaCaps, &S::mRtpDestinationV6,
                                &S::mIpAddrMode);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("Name=", &S::mDeviceName, " Type=", &S::mDeviceType, " VtxClass=", &S::mVtxClass,
                            " TerminateMedia=", &S::mTerminateMedia, " RtpDestination",
                            CtiSig::at(&S::mRtpDestination, &CCtiApiRTPDestination::mIpAddr), "|",
                            CtiSig::at(&S::mRtpDestination, &CCtiApiRTPDestination::mRtpPortNumber), "TLSConn=",
                            &S::mbTLSConnection, "AppIPAddress: ", CtiSig::ipAddr(&S::mAppIPAddress),
                            " IpAddrMode=", &S::mIpAddrMode);
    }
};

class StationRegisterCTIDeviceRes : public SdlSignal {
    CTI_STATION(StationRegisterCTIDeviceRes)
    CCtiApiDeviceName mDeviceName;
    SdlProcessId mStationPid;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<160>(CtiSig::cut(&S::mDeviceName), &S::mStationPid, &S::mResult); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("Name=", &S::mDeviceName, ST_PID(" StationPid=", mStationPid), " mResult=0x", CtiSig::hexOn,
                            &S::mResult, CtiSig::hexOff);
    }
};

// One line of an enable request: its filter as text, then a raw block.
struct tagCtiEnableReqData {
    CtiBitMask<49> mLineFilter;
    CCtiApiLineHandle mLineHandle;
    uint32_t mLineNumber = 0;
    CtiCallState callState = CtiUnknownState;
    CtiApiCallSelectStatus callSelectStatus = CtiCallSelectStatus_None;
    SdlProcessId mCtiInterface;
    uint32_t mAutoAcceptCallStatus = 0;
    template <class S = tagCtiEnableReqData> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::form(CtiSig::fields(&R::mLineFilter),
                            CtiSig::raw<44>(&R::mLineHandle, &R::mLineNumber, &R::callState, &R::callSelectStatus,
                                            &R::mCtiInterface, &R::mAutoAcceptCallStatus));
    }
};
// User-to-user information: three bytes, then the string.
struct UserUserVar {
    uint8_t userUserId = 0;
    uint8_t length = 0;
    uint8_t protocolDiscriminator = 0;
    UserUserStringVar info;
    template <class S = UserUserVar> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::form(CtiSig::raw<3>(&R::userUserId, &R::length, &R::protocolDiscriminator), CtiSig::fields(&R::info));
    }
};
struct CtiEnableReqMsg {
    static constexpr uint32_t kEntries = 10;
    tagCtiEnableReqData mEnableReqData[kEntries];
    uint32_t mDataCount = 0;
    bool mbMore = true;
    bool mbConsultWithoutMedia = false;
    bool mbIsAgentGreetingActive = false;
    uint32_t mMediaTerminationType = 0;
    UserUserVar uu;
    // Every entry travels, used or not.
    template <class S = CtiEnableReqMsg> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::form(CtiSig::fields(&R::mEnableReqData, &R::uu),
                            CtiSig::raw<12>(&R::mDataCount, &R::mbMore, &R::mbConsultWithoutMedia,
                                            &R::mbIsAgentGreetingActive, &R::mMediaTerminationType));
    }
};
class CtiEnableReq : public SdlSignal, public CtiEnableReqMsg {
    CTI_STATION(CtiEnableReq)
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" mDataCount=", &S::mDataCount,
                            [](auto& sink, const auto& s) {
                                const uint32_t n = std::min(s.mDataCount, kEntries);
                                for (uint32_t k = 0; k < n; ++k) {
                                    sink.text(" LH=");
                                    CtiSig::putValue(sink, s.mEnableReqData[k].mLineHandle);
                                }
                            },
                            " mbMore=", &S::mbMore, " bConsultWithoutMedia=", &S::mbConsultWithoutMedia,
                            " mediaTerm=", &S::mMediaTerminationType);
    }
};

class CtiEnableRes : public SdlSignal {
    CTI_STATION(CtiEnableRes)
    CCtiApiCallHandle callHandle;
    CtiCallState callState = CtiUnknownState;
    CCtiApiLineHandle mLineHandle;
    SdlProcessId mCtiInterface;
    uint32_t mLine = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<44>(&S::callHandle, &S::callState, &S::mLineHandle, &S::mCtiInterface, &S::mLine);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" CH=", &S::callHandle, " CallState=", &S::callState, " LH=", &S::mLineHandle,
                            " Line=", &S::mLine);
    }
};

// ---------------------------------------------------------------- registration update of a first-party device

class CtiDeviceUpdateDeviceReq : public SdlSignal {
    CTI_STATION(CtiDeviceUpdateDeviceReq)
    static constexpr uint32_t kMaxIds = 10;
    StationDeviceFilterBitmap mFilterBitmap;
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiDeviceHandle mDeviceHandle;
    CCtiApiDeviceName mDeviceName;
    uint32_t mDeviceType = 0;
    uint32_t mVtxClass = 0;
    uint32_t mTerminateMedia = 0;
    CCtiApiRTPDestination mRtpDestination;
    int32_t mMediaSpecificationTimeout = 0;
    CtiMediaCapabilities mMediaCaps;
    uint32_t mRequestTimeout = 0;
    uint32_t mApplicationIdListCount = 0;
    uint32_t mApplicationIdList[kMaxIds] = {};
    uint32_t mProviderIdListCount = 0;
    uint32_t mProviderIdList[kMaxIds] = {};
    uint32_t mRequestType = 0;
    CCtiApiRTPDestinationV6 mRtpDestinationV6;
    uint32_t mApplnIpAddrMode = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(
            CtiSig::fields(&S::mFilterBitmap),
            CtiSig::raw<536>(&S::mAsyncResp, &S::mCtiInterface, &S::mDeviceHandle, CtiSig::cut(&S::mDeviceName),
                             &S::mDeviceType, &S::mVtxClass, &S::mTerminateMedia, &S::mRtpDestination,
                             &S::mMediaSpecificationTimeout, &S::mMediaCaps, &S::mRequestTimeout,
                             CtiSig::clamped<kMaxIds>(&S::mApplicationIdListCount), &S::mApplicationIdList,
                             CtiSig::clamped<kMaxIds>(&S::mProviderIdListCount), &S::mProviderIdList,
                             &S::mRequestType, &S::mRtpDestinationV6, &S::mApplnIpAddrMode));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(
            "AsyncResponse = ", &S::mAsyncResp, ST_DH(mDeviceHandle), " Name=", &S::mDeviceName, " Type=",
            &S::mDeviceType, " VtxClass=", &S::mVtxClass, " TerminateMedia=", &S::mTerminateMedia,
            " RtpDestination", CtiSig::at(&S::mRtpDestination, &CCtiApiRTPDestination::mIpAddr), "|",
            CtiSig::at(&S::mRtpDestination, &CCtiApiRTPDestination::mRtpPortNumber), " MediaCapCount=",
            CtiSig::at(&S::mMediaCaps, &CtiMediaCapabilities::capCount), " Filter Bitmap=", &S::mFilterBitmap,
            "Timeout=", &S::mRequestTimeout, " ApplnIpAddrMode=", &S::mApplnIpAddrMode,
            " ApplicationIDListCount = ", &S::mApplicationIdListCount, " ApplicationIds are ",
            CtiSig::idList(&S::mApplicationIdListCount, &S::mApplicationIdList), " ProviderIDListCount = ",
            &S::mProviderIdListCount, " ProviderIds are ", CtiSig::idList(&S::mProviderIdListCount, &S::mProviderIdList));
    }
};

class CtiDeviceUpdateDeviceRes : public SdlSignal {
    CTI_STATION(CtiDeviceUpdateDeviceRes)
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mStationPid;
    CCtiApiDeviceHandle mDeviceHandle;
    CCtiApiDeviceName mDeviceName;
    uint32_t mDeviceType = 0;
    bool mIsDeviceClosing = false;
    uint32_t mOpenResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<180>(&S::mAsyncResp, &S::mStationPid, &S::mDeviceHandle, CtiSig::cut(&S::mDeviceName),
                                &S::mDeviceType, &S::mIsDeviceClosing, &S::mOpenResult);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse = ", &S::mAsyncResp, ST_DH(mDeviceHandle), " Name=", &S::mDeviceName,
                            " Type=", &S::mDeviceType, ST_PID(" StationPid=", mStationPid), " Result=0x", CtiSig::hexOn,
                            &S::mOpenResult, CtiSig::hexOff);
    }
};

#undef ST_PID
#undef ST_DH
#undef CTI_STATION
