#pragma once
// Station family: the signals exchanged with the call-control registrar and
// station processes about providers and devices. Their registered names and
// byte forms are a contract with the call-control node. Each class writes
// its buffer dump only; the stream dump stays empty.

#include "signals/SignalsZQStationTypes.h"

#define CTI_STATION(Cls) CTI_SIGNAL(Cls, SdlSignal, 0x8000)
// Dump items shared by the family.
#define ST_DH(m) " DH=", &Self::m
#define ST_LH(m) " LH=", &Self::m
#define ST_CH(m) " CH=", &Self::m

// ---------------------------------------------------------------- provider, registration, subscription

class CtiCcNodeIdChangedNotify : public SdlSignal {
    CTI_STATION(CtiCcNodeIdChangedNotify)
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mLineHandle;
    uint32_t mCcNodeId = 0;
    static constexpr auto wire() { return CtiSig::raw<20>(&Self::mCallHandle, &Self::mLineHandle, &Self::mCcNodeId); }
    static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " CcNodeId=", &Self::mCcNodeId); }
};

class CtiStationShutdownNotify : public SdlSignal {
    CTI_STATION(CtiStationShutdownNotify)
    CCtiApiDeviceName mDeviceName;
    uint32_t mDLMNodeId = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    static constexpr auto wire() { return CtiSig::raw<148>(CtiSig::cut(&Self::mDeviceName), &Self::mDLMNodeId, &Self::mDeviceHandle); }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("deviceName=", &Self::mDeviceName, " DLMNodeId=", &Self::mDLMNodeId, ST_DH(mDeviceHandle));
    }
};

enum CtiLoginUserIdNotifyReason : uint32_t {
    CtiLoginUserIdNotifyReason_Unknown = 0,
    CtiLoginUserIdNotifyReason_DeviceRegistered = 1,
    CtiLoginUserIdNotifyReason_DeviceUnRegistered = 2,
};

class CtiLoginUserIdNotify : public SdlSignal {
    CTI_STATION(CtiLoginUserIdNotify)
    uint32_t mDeviceType = 0;
    CCtiApiDeviceName mDeviceName;
    CCtiApiLoginUserId mLoginUserId;
    uint32_t mDbDeviceId = 0;
    CtiLoginUserIdNotifyReason mReason = CtiLoginUserIdNotifyReason_Unknown;
    static constexpr auto wire()
    {
        return CtiSig::raw<668>(&Self::mDeviceType, CtiSig::cut(&Self::mDeviceName), CtiSig::cut(&Self::mLoginUserId),
                                &Self::mDbDeviceId, &Self::mReason);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("deviceType=", &Self::mDeviceType, " deviceName=", &Self::mDeviceName, " deviceId=",
                            &Self::mDbDeviceId, " loginUserId=", CtiSig::utf8(&Self::mLoginUserId), " reason=", &Self::mReason);
    }
};

struct StationDeviceNotificationReqData {
    CCtiApiDeviceName mDeviceName;
    static constexpr auto wire() { return CtiSig::raw<136>(CtiSig::cut(&StationDeviceNotificationReqData::mDeviceName)); }
    static constexpr auto bufferDump() { return CtiSig::dump("DeviceName=", &StationDeviceNotificationReqData::mDeviceName); }
};
struct StationDeviceNotificationRespData {
    CCtiApiDeviceName mDeviceName;
    uint32_t mSecond = 0;   // carried as received; its meaning is the peer's
    static constexpr auto wire()
    {
        typedef StationDeviceNotificationRespData D;
        return CtiSig::raw<140>(CtiSig::cut(&D::mDeviceName), &D::mSecond);
    }
    static constexpr auto bufferDump() { return CtiSig::dump("DeviceName=", &StationDeviceNotificationRespData::mDeviceName); }
};
class StationDeviceNotificationRegReq : public SdlSignal, public StationDeviceNotificationReqData {
    CTI_STATION(StationDeviceNotificationRegReq)
};
class StationDeviceNotificationUnRegReq : public SdlSignal, public StationDeviceNotificationReqData {
    CTI_STATION(StationDeviceNotificationUnRegReq)
};
class StationDeviceNotificationRegResp : public SdlSignal, public StationDeviceNotificationRespData {
    CTI_STATION(StationDeviceNotificationRegResp)
};
class StationDeviceNotificationUnRegResp : public SdlSignal, public StationDeviceNotificationRespData {
    CTI_STATION(StationDeviceNotificationUnRegResp)
};

enum UserLoginNotificationResult : uint32_t {
    UserLoginNotificationReg_Success = 0,
    UserLoginNotificationReg_AlreadyRegistered = 1,
    UserLoginNotificationUnReg_Success = 0,
    UserLoginNotificationUnReg_NotRegistered = 1,
};
struct UserLoginNotificationReqData {
    CCtiApiLoginUserId mLoginUserId;
    static constexpr auto wire() { return CtiSig::raw<520>(CtiSig::cut(&UserLoginNotificationReqData::mLoginUserId)); }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("login userId=", CtiSig::utf8(&UserLoginNotificationReqData::mLoginUserId));
    }
};
struct UserLoginNotificationRespData {
    CCtiApiLoginUserId mLoginUserId;
    UserLoginNotificationResult mResult = UserLoginNotificationReg_Success;
    static constexpr auto wire()
    {
        typedef UserLoginNotificationRespData D;
        return CtiSig::raw<524>(CtiSig::cut(&D::mLoginUserId), &D::mResult);
    }
    static constexpr auto bufferDump()
    {
        typedef UserLoginNotificationRespData D;
        return CtiSig::dump("login userId=", CtiSig::utf8(&D::mLoginUserId), " result=", CtiSig::hexOn, &D::mResult);
    }
};
class UserLoginNotificationRegReq : public SdlSignal, public UserLoginNotificationReqData {
    CTI_STATION(UserLoginNotificationRegReq)
};
class UserLoginNotificationUnRegReq : public SdlSignal, public UserLoginNotificationReqData {
    CTI_STATION(UserLoginNotificationUnRegReq)
};
class UserLoginNotificationRegResp : public SdlSignal, public UserLoginNotificationRespData {
    CTI_STATION(UserLoginNotificationRegResp)
};
class UserLoginNotificationUnRegResp : public SdlSignal, public UserLoginNotificationRespData {
    CTI_STATION(UserLoginNotificationUnRegResp)
};

class CtiClearSubscriptions : public SdlSignal {
    CTI_STATION(CtiClearSubscriptions)
    SdlProcessId mCtiHandlerPid;
    static constexpr auto wire() { return CtiSig::raw<20>(&Self::mCtiHandlerPid); }
    static constexpr auto bufferDump() { return CtiSig::dump(); }
};

class CtiRegisterParkDNMonitorReq : public SdlSignal {
    CTI_STATION(CtiRegisterParkDNMonitorReq)
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CCtiApiCtiLineDir mParkDNToMonitor;
    CCtiApiPartition mParkPartition;
    CtiAsyncResp mAsyncResp = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<160>(&Self::mCtiInterface, &Self::mLineHandle, CtiSig::cut(&Self::mParkDNToMonitor),
                                CtiSig::cut(&Self::mParkPartition), &Self::mAsyncResp);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " mParkDNToMonitor=", &Self::mParkDNToMonitor,
                            " Partition=", &Self::mParkPartition, ST_LH(mLineHandle));
    }
};

class CtiUnRegisterParkDNMonitorReq : public SdlSignal {
    CTI_STATION(CtiUnRegisterParkDNMonitorReq)
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CtiAsyncResp mAsyncResp = 0;
    static constexpr auto wire() { return CtiSig::raw<32>(&Self::mCtiInterface, &Self::mLineHandle, &Self::mAsyncResp); }
    static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, ST_LH(mLineHandle)); }
};

// ---------------------------------------------------------------- timers and housekeeping

class CtiRequestTimerCleanupReq : public SdlSignal {
    CTI_STATION(CtiRequestTimerCleanupReq)
    uint32_t mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    static constexpr auto wire() { return CtiSig::raw<32>(&Self::mAsyncResp, &Self::mCtiInterface, &Self::mLineHandle); }
    static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, ST_LH(mLineHandle)); }
};

class CtiRestartNCATimerReq : public SdlSignal {
    CTI_STATION(CtiRestartNCATimerReq)
    CtiRestartNCATimerReq(const SdlProcessId& sender, uint32_t ssKey, const CCtiApiLineHandle& line,
                          const CCtiApiCallHandle& call)
        : SdlSignal(myType), mCtiInterface(sender), mSsKey(ssKey), mLineHandle(line), mCallHandle(call)
    {
    }
    SdlProcessId mCtiInterface;
    uint32_t mSsKey = 0;
    CCtiApiLineHandle mLineHandle;
    CCtiApiCallHandle mCallHandle;
    static constexpr auto wire()
    {
        return CtiSig::raw<40>(&Self::mCtiInterface, &Self::mSsKey, &Self::mLineHandle, &Self::mCallHandle);
    }
    static constexpr auto bufferDump() { return CtiSig::dump(ST_CH(mCallHandle), ST_LH(mLineHandle), " mSsKey = ", &Self::mSsKey); }
};

class CtiRestartNCATimerRes : public SdlSignal {
    CTI_STATION(CtiRestartNCATimerRes)
    CCtiApiLineHandle mLineHandle;
    uint32_t mSsKey = 0;
    CCtiApiCallHandle mCallHandle;
    uint32_t mResult = 0;
    static constexpr auto wire() { return CtiSig::raw<24>(&Self::mLineHandle, &Self::mSsKey, &Self::mCallHandle, &Self::mResult); }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " mSsKey = ", &Self::mSsKey, " mResult=0x", CtiSig::hexOn,
                            &Self::mResult, CtiSig::hexOff);
    }
};

enum FarEndDeviceType : uint32_t { CTI_UNKNOWN = 0, CTI_IN_CLUSTER = 1, CTI_EXTERNAL = 2 };
struct CtiData {
    bool ctiActive = false;
    FarEndDeviceType farEndDeviceType = CTI_UNKNOWN;
    uint32_t dorvaneId = 0;
    static constexpr auto wire() { return CtiSig::raw<12>(&CtiData::ctiActive, &CtiData::farEndDeviceType, &CtiData::dorvaneId); }
};

// Registered only; its buffer dump is the inherited empty one.
class CtiSetupWaitReq : public SdlSignal {
    CTI_STATION(CtiSetupWaitReq)
    CtiData mCtiData;
    static constexpr auto wire() { return CtiSig::raw<12>(&Self::mCtiData); }
};

// Timers known by name only: the server never builds one.
#define CTI_STATION_NAMED_TIMER(Cls)                                            \
    class Cls : public SdlTimer {                                               \
        CTI_SIGNAL(Cls, SdlTimer, 0x8000)                                       \
    };
CTI_STATION_NAMED_TIMER(CtiLinePlayDTMFTimer)
CTI_STATION_NAMED_TIMER(CtiLineStopToneTimer)
CTI_STATION_NAMED_TIMER(CtiRingTimer)
CTI_STATION_NAMED_TIMER(CtiWaitForSetupResponseTimer)
CTI_STATION_NAMED_TIMER(CtiTransferResponseTimer)
CTI_STATION_NAMED_TIMER(CtiCommandResponseTimer)
CTI_STATION_NAMED_TIMER(CtiNewCallAcceptTimer)
CTI_STATION_NAMED_TIMER(CheckDeviceOwnerAliveTimeout)
#undef CTI_STATION_NAMED_TIMER

// ---------------------------------------------------------------- device open and close

enum CtiDeviceOpenRequestType : uint32_t { DEVICE_OPEN_REQUEST = 0, DEVICE_REGISTER_REQUEST = 1 };

class CtiDeviceOpenDeviceReq : public SdlSignal {
    CTI_STATION(CtiDeviceOpenDeviceReq)
    static constexpr uint32_t kMaxIds = 10;
    StationDeviceFilterBitmap mFilterBitmap;
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiDeviceHandle mDeviceHandle;
    CCtiApiDeviceName mDeviceName;
    uint32_t mDeviceType = 0;
    uint32_t mVtxClass = 0;
    uint32_t mTerminateMedia = 0;
    CtiDeviceOpenRequestType mRequestType = DEVICE_OPEN_REQUEST;
    CCtiApiRTPDestination mRtpDestination;
    int32_t mMediaSpecificationTimeout = 0;
    CtiMediaCapabilities mMediaCaps;
    uint32_t mRequestTimeout = 0;
    uint32_t mApplicationIdListCount = 0;
    uint32_t mApplicationIdList[kMaxIds] = {};
    uint32_t mProviderIdListCount = 0;
    uint32_t mProviderIdList[kMaxIds] = {};
    uint32_t mSoftKeyApplicationID = 0;
    uint32_t mAlgorithmIdCount = 0;
    uint32_t mAlgorithmIdList[kMaxIds] = {};
    CCtiApiLoginUserId mAppLoginUserId;
    IpAddr mAppIPAddress;
    bool mIsCTIC = false;
    CCtiApiRTPDestinationV6 mRtpDestinationV6;
    uint32_t mApplnIpAddrMode = 0;
    static constexpr uint32_t kDataSize = 1310;   // the filter's text, its length word and the block
    static constexpr auto wire()
    {
        return CtiSig::form(
            CtiSig::fields(&Self::mFilterBitmap),
            CtiSig::raw<1132>(&Self::mAsyncResp, &Self::mCtiInterface, &Self::mDeviceHandle, CtiSig::cut(&Self::mDeviceName),
                              &Self::mDeviceType, &Self::mVtxClass, &Self::mTerminateMedia, &Self::mRequestType,
                              &Self::mRtpDestination, &Self::mMediaSpecificationTimeout, &Self::mMediaCaps,
                              &Self::mRequestTimeout, CtiSig::clamped<kMaxIds>(&Self::mApplicationIdListCount),
                              &Self::mApplicationIdList, CtiSig::clamped<kMaxIds>(&Self::mProviderIdListCount),
                              &Self::mProviderIdList, &Self::mSoftKeyApplicationID,
                              CtiSig::clamped<kMaxIds>(&Self::mAlgorithmIdCount), &Self::mAlgorithmIdList,
                              CtiSig::cut(&Self::mAppLoginUserId), &Self::mAppIPAddress, &Self::mIsCTIC,
                              &Self::mRtpDestinationV6, &Self::mApplnIpAddrMode));
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(
            "AsyncResponse=", &Self::mAsyncResp, ST_DH(mDeviceHandle), " Name=", &Self::mDeviceName, " Type=",
            &Self::mDeviceType, " VtxClass=", &Self::mVtxClass, " TerminateMedia=", &Self::mTerminateMedia,
            " RequestType=", &Self::mRequestType, " RtpDestination", CtiSig::at(&Self::mRtpDestination, &CCtiApiRTPDestination::mIpAddr),
            "|", CtiSig::at(&Self::mRtpDestination, &CCtiApiRTPDestination::mRtpPortNumber), " ApplnIpAddrMode=",
            &Self::mApplnIpAddrMode, " Filter Bitmap=", &Self::mFilterBitmap, " AppLoginUserId=",
            CtiSig::utf8(&Self::mAppLoginUserId), " AppIPAddr= ", CtiSig::ipAddr(&Self::mAppIPAddress),
            " ApplicationIDListCount = ", &Self::mApplicationIdListCount, " ApplicationIds are ",
            CtiSig::idList(&Self::mApplicationIdListCount, &Self::mApplicationIdList), " mSoftKeyApplicationID = ",
            &Self::mSoftKeyApplicationID, " ProviderIDListCount = ", &Self::mProviderIdListCount, " ProviderIds are ",
            CtiSig::idList(&Self::mProviderIdListCount, &Self::mProviderIdList),
            CtiSig::idList(&Self::mAlgorithmIdCount, &Self::mAlgorithmIdList), " IsCTIConnectionTLS = ", &Self::mIsCTIC);
    }
};

class CtiDeviceOpenDeviceRes : public SdlSignal {
    CTI_STATION(CtiDeviceOpenDeviceRes)
    CtiAsyncResp mAsyncResp = 0;
    CtiDeviceOpenRequestType mRequestType = DEVICE_OPEN_REQUEST;
    SdlProcessId mCtiInterface;
    SdlProcessId mStationPid;
    CCtiApiDeviceHandle mDeviceHandle;
    CCtiApiDeviceName mDeviceName;
    uint32_t mDeviceType = 0;
    uint32_t mOpenResult = 0;
    uint32_t mEncodingType = 0;
    uint32_t mDNDOption = 0;
    uint32_t mDSSDeviceState = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<212>(&Self::mAsyncResp, &Self::mRequestType, &Self::mCtiInterface, &Self::mStationPid,
                                &Self::mDeviceHandle, CtiSig::cut(&Self::mDeviceName), &Self::mDeviceType, &Self::mOpenResult,
                                &Self::mEncodingType, &Self::mDNDOption, &Self::mDSSDeviceState);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(" mAsyncResponse = ", &Self::mAsyncResp, ST_DH(mDeviceHandle), " Name=", &Self::mDeviceName,
                            " Type=", &Self::mDeviceType, " StationPid=", CtiSig::pidTuple(&Self::mStationPid),
                            " mOpenResult=0x", CtiSig::hexOn, &Self::mOpenResult, CtiSig::hexOff, " mEncodingType=",
                            &Self::mEncodingType, " mRequestType=", &Self::mRequestType, " mDSSDeviceState = ",
                            &Self::mDSSDeviceState);
    }
};

class CtiDeviceCloseDeviceReq : public SdlSignal {
    CTI_STATION(CtiDeviceCloseDeviceReq)
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiDeviceHandle mDeviceHandle;
    bool mbCloseImmediate = true;
    IpAddr mAppIPAddress;
    int32_t mDeviceCloseReason = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<64>(&Self::mAsyncResp, &Self::mCtiInterface, &Self::mDeviceHandle, &Self::mbCloseImmediate,
                               &Self::mAppIPAddress, &Self::mDeviceCloseReason);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(" mAsyncResponse = ", &Self::mAsyncResp, ST_DH(mDeviceHandle), " CloseImmediate = ",
                            &Self::mbCloseImmediate);
    }
};

class CtiDeviceCloseDeviceRes : public SdlSignal {
    CTI_STATION(CtiDeviceCloseDeviceRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    bool mTerminateProcess = false;
    uint32_t mCloseResult = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<20>(&Self::mAsyncResp, &Self::mDeviceHandle, &Self::mTerminateProcess, &Self::mCloseResult);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(" mAsyncResponse = ", &Self::mAsyncResp, ST_DH(mDeviceHandle), " Result=0x", CtiSig::hexOn,
                            &Self::mCloseResult, CtiSig::hexOff, " TerminateProcess=", &Self::mTerminateProcess);
    }
};

// ---------------------------------------------------------------- device filter, update and change notices

class CtiUpdateDeviceFilterBitmapReq : public SdlSignal {
    CTI_STATION(CtiUpdateDeviceFilterBitmapReq)
    StationDeviceFilterBitmap mDeviceFilterBitmap;
    SdlProcessId mCtiInterface;
    CCtiApiDeviceHandle mDeviceHandle;
    CtiAsyncResp mAsyncResp = 0;
    static constexpr uint32_t kDataSize = 210;
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::fields(&Self::mDeviceFilterBitmap),
                            CtiSig::raw<32>(&Self::mCtiInterface, &Self::mDeviceHandle, &Self::mAsyncResp));
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, ST_DH(mDeviceHandle), " mDeviceFilterBitmap=",
                            &Self::mDeviceFilterBitmap);
    }
};

class CtiUpdateDeviceFilterBitmapRes : public SdlSignal {
    CTI_STATION(CtiUpdateDeviceFilterBitmapRes)
    StationDeviceFilterBitmap mDeviceFilterBitmap;
    uint32_t mResult = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    CtiAsyncResp mAsyncResp = 0;
    static constexpr uint32_t kDataSize = 194;
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::fields(&Self::mDeviceFilterBitmap),
                            CtiSig::raw<16>(&Self::mResult, &Self::mDeviceHandle, &Self::mAsyncResp));
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " Result=0x", CtiSig::hexOn, &Self::mResult, CtiSig::hexOff);
    }
};

enum CtiDbModificationType : uint32_t { CtiDbModification_Insert = 0, CtiDbModification_Delete = 1, CtiDbModification_Update = 2 };
enum CtiUserState : uint32_t { UserState_Initial = 1, UserState_Reconnect = 2, UserState_CertCompromised = 3 };

class CtiQLMXChangeNotify : public SdlSignal {
    CTI_STATION(CtiQLMXChangeNotify)
    CCtiApiInstanceId mInstanceId;
    CtiDbModificationType mDbModificationType = CtiDbModification_Insert;
    CtiUserState mUserState = static_cast<CtiUserState>(0);
    static constexpr auto wire()
    {
        return CtiSig::raw<272>(CtiSig::cut(&Self::mInstanceId), &Self::mDbModificationType, &Self::mUserState);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("InstanceId: ", &Self::mInstanceId, " | mDbModificationType: ", &Self::mDbModificationType,
                            " | mUserState: ", &Self::mUserState);
    }
};

enum DbChangeNotifyType : uint32_t { DbChangeNotify_ParkDN = 0, DbChangeNotify_NumPlan = 1, DbChangeNotify_DNRestricted = 2 };

class CtiDbChangeNotify : public SdlSignal {
    CTI_STATION(CtiDbChangeNotify)
    CCtiApiPKID szPkid;
    bool dnRestrict = false;
    DbChangeNotifyType mChangeNotifyType = DbChangeNotify_ParkDN;
    static constexpr auto wire() { return CtiSig::raw<56>(CtiSig::cut(&Self::szPkid), &Self::dnRestrict, &Self::mChangeNotifyType); }
    static constexpr auto bufferDump() { return CtiSig::dump("mChangeNotifyType=", &Self::mChangeNotifyType); }
};

// The record's first word is a table reference in the sender's memory: written
// 0 and never taken from the wire.
struct CtiUpdateDeviceMultiMediaCapabilityInfo {
    CCtiApiDeviceName deviceName;
    uint32_t mVideoCapability = 0;
    static constexpr auto wire()
    {
        typedef CtiUpdateDeviceMultiMediaCapabilityInfo R;
        return CtiSig::raw<144>(CtiSig::slot<4>(), CtiSig::cut(&R::deviceName), &R::mVideoCapability);
    }
};

class CtiUpdateDeviceMultiMediaCapabilityInfoNotify : public SdlSignal {
    CTI_STATION(CtiUpdateDeviceMultiMediaCapabilityInfoNotify)
    CtiUpdateDeviceMultiMediaCapabilityInfo mInfo;
    static constexpr auto wire() { return CtiSig::raw<144>(&Self::mInfo); }
    static constexpr auto bufferDump()
    {
        typedef CtiUpdateDeviceMultiMediaCapabilityInfo R;
        return CtiSig::dump("deviceName=", CtiSig::at(&Self::mInfo, &R::deviceName), " VideoCapability=",
                            CtiSig::at(&Self::mInfo, &R::mVideoCapability));
    }
};

// ---------------------------------------------------------------- device requests and responses

// Request id, device handle and result: the answer of most device requests.
struct StationDeviceResult {
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mResult = 0;
    static constexpr auto wire()
    {
        typedef StationDeviceResult D;
        return CtiSig::raw<16>(&D::mAsyncResp, &D::mDeviceHandle, &D::mResult);
    }
};
// Its dumps: the result in hexadecimal, the flag cleared after it or left set.
template <bool KeepHex>
struct StationHexResult : StationDeviceResult {
    static constexpr auto bufferDump()
    {
        typedef StationDeviceResult D;
        if constexpr (KeepHex)
            return CtiSig::dump("Async Response=", &D::mAsyncResp, " DH=", &D::mDeviceHandle, " Result=0x", CtiSig::hexOn, &D::mResult);
        else
            return CtiSig::dump(" AsyncResponse=", &D::mAsyncResp, " DH=", &D::mDeviceHandle, " Result=0x", CtiSig::hexOn,
                                &D::mResult, CtiSig::hexOff);
    }
};

class CtiDeviceDisplayStringReq : public SdlSignal {
    CTI_STATION(CtiDeviceDisplayStringReq)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mDisplayTimeout = 0;
    CCtiApiUnicodeString<64> mUnicodeDisplayString;
    CCtiApiString<64> mDisplayString;
    static constexpr auto wire()
    {
        return CtiSig::raw<352>(&Self::mAsyncResp, &Self::mDeviceHandle, &Self::mDisplayTimeout,
                                CtiSig::cut(&Self::mUnicodeDisplayString), CtiSig::cut(&Self::mDisplayString));
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(" AsyncResponse=", &Self::mAsyncResp, ST_DH(mDeviceHandle), " DispString=", &Self::mDisplayString,
                            " unicodeDisplayString=", &Self::mUnicodeDisplayString, " DisplayTimeout=", &Self::mDisplayTimeout);
    }
};

class CtiDeviceDisplayStringRes : public SdlSignal, public StationHexResult<false> {
    CTI_STATION(CtiDeviceDisplayStringRes)
};
class CtiSetLampRes : public SdlSignal, public StationHexResult<false> {
    CTI_STATION(CtiSetLampRes)
};
class CtiDeviceDNDSetRes : public SdlSignal, public StationHexResult<true> {
    CTI_STATION(CtiDeviceDNDSetRes)
};
class CtiDeviceHuntLogStatusUpdateResponse : public SdlSignal, public StationHexResult<true> {
    CTI_STATION(CtiDeviceHuntLogStatusUpdateResponse)
};

class CtiSetLampReq : public SdlSignal {
    CTI_STATION(CtiSetLampReq)
    uint32_t mDeviceStimulus = 0;
    uint32_t mLampMode = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mStimulusInstance = 0;
    CtiAsyncResp mAsyncResp = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<24>(&Self::mDeviceStimulus, &Self::mLampMode, &Self::mDeviceHandle, &Self::mStimulusInstance,
                               &Self::mAsyncResp);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, ST_DH(mDeviceHandle), " DeviceStimulus=",
                            &Self::mDeviceStimulus, " LampMode=", &Self::mLampMode);
    }
};

struct StationSoftKeyData {
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mApplicationID = 0;
    static constexpr auto wire()
    {
        typedef StationSoftKeyData D;
        return CtiSig::raw<16>(&D::mAsyncResp, &D::mDeviceHandle, &D::mApplicationID);
    }
    static constexpr auto bufferDump()
    {
        typedef StationSoftKeyData D;
        return CtiSig::dump("AsyncResponse=", &D::mAsyncResp, " DH=", &D::mDeviceHandle, " AppID=", &D::mApplicationID);
    }
};
class CtiDeviceEnableSoftKeyReq : public SdlSignal, public StationSoftKeyData {
    CTI_STATION(CtiDeviceEnableSoftKeyReq)
};
class CtiDeviceDisableSoftKeyReq : public SdlSignal, public StationSoftKeyData {
    CTI_STATION(CtiDeviceDisableSoftKeyReq)
};
// Soft-key answers show the result in decimal.
struct StationSoftKeyResult : StationDeviceResult {
    static constexpr auto bufferDump()
    {
        typedef StationDeviceResult D;
        return CtiSig::dump("AsyncResponse=", &D::mAsyncResp, " DH=", &D::mDeviceHandle, " Result=", &D::mResult);
    }
};
class CtiDeviceEnableSoftKeyRes : public SdlSignal, public StationSoftKeyResult {
    CTI_STATION(CtiDeviceEnableSoftKeyRes)
};
class CtiDeviceDisableSoftKeyRes : public SdlSignal, public StationSoftKeyResult {
    CTI_STATION(CtiDeviceDisableSoftKeyRes)
};

// The do-not-disturb switch: 33 bytes, no padding after the flag.
class CtiDeviceDNDSetReq : public SdlSignal {
    CTI_STATION(CtiDeviceDNDSetReq)
    SdlProcessId mCtiInterface;
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    bool mDNDStatus = false;
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<32>(&Self::mCtiInterface, &Self::mAsyncResp, &Self::mDeviceHandle),
                            CtiSig::raw<1>(&Self::mDNDStatus));
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " mCtiInterface", CtiSig::pidTuple(&Self::mCtiInterface),
                            ST_DH(mDeviceHandle), " DNDStatus=", &Self::mDNDStatus);
    }
};

// Answered inside the server: its members never travel.
class CtiDeviceGetDNDOptionReq : public SdlSignal {
    CTI_STATION(CtiDeviceGetDNDOptionReq)
    SdlProcessId mCtiInterface;
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " mCtiInterface", CtiSig::pidTuple(&Self::mCtiInterface),
                            ST_DH(mDeviceHandle));
    }
};

class CtiDeviceGetDNDOptionRes : public SdlSignal {
    CTI_STATION(CtiDeviceGetDNDOptionRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mDNDOption = 0;
    uint32_t mResult = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<20>(&Self::mAsyncResp, &Self::mDeviceHandle, &Self::mDNDOption, &Self::mResult);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("Async Response=", &Self::mAsyncResp, ST_DH(mDeviceHandle), " Result=0x", CtiSig::hexOn, &Self::mResult);
    }
};

class CtiDeviceGetSnapshotReq : public SdlSignal {
    CTI_STATION(CtiDeviceGetSnapshotReq)
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiDeviceHandle mDeviceHandle;
    static constexpr auto wire() { return CtiSig::raw<32>(&Self::mAsyncResp, &Self::mCtiInterface, &Self::mDeviceHandle); }
    static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, ST_DH(mDeviceHandle)); }
};

class CtiDeviceGetSnapshotRes : public SdlSignal {
    CTI_STATION(CtiDeviceGetSnapshotRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    int32_t mReturnCode = 0;
    static constexpr auto wire() { return CtiSig::raw<16>(&Self::mAsyncResp, &Self::mDeviceHandle, &Self::mReturnCode); }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, ST_DH(mDeviceHandle), "Return Code=", &Self::mReturnCode);
    }
};

class CtiDeviceSetGetPortSupportReq : public SdlSignal {
    CTI_STATION(CtiDeviceSetGetPortSupportReq)
    CCtiApiDeviceHandle mDeviceHandle;
    bool mbGetPortEnabled = false;
    CtiAsyncResp mAsyncResp = 0;
    static constexpr auto wire() { return CtiSig::raw<16>(&Self::mDeviceHandle, &Self::mbGetPortEnabled, &Self::mAsyncResp); }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncRes=", &Self::mAsyncResp, ST_DH(mDeviceHandle), "GetPortEnabled=", &Self::mbGetPortEnabled);
    }
};

class CtiDeviceSetGetPortSupportRes : public SdlSignal {
    CTI_STATION(CtiDeviceSetGetPortSupportRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    bool mbGetPortEnabled = false;
    uint32_t mResult = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<20>(&Self::mAsyncResp, &Self::mDeviceHandle, &Self::mbGetPortEnabled, &Self::mResult);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, ST_DH(mDeviceHandle), " Result=0x", CtiSig::hexOn,
                            &Self::mResult, CtiSig::hexOff);
    }
};

class CtiDeviceHuntLogStatusUpdateRequest : public SdlSignal {
    CTI_STATION(CtiDeviceHuntLogStatusUpdateRequest)
    SdlProcessId mCtiInterface;
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mHuntLogStatus = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<36>(&Self::mCtiInterface, &Self::mAsyncResp, &Self::mDeviceHandle, &Self::mHuntLogStatus);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " mCtiInterface", CtiSig::pidTuple(&Self::mCtiInterface),
                            ST_DH(mDeviceHandle), " HuntLogStatus=", &Self::mHuntLogStatus);
    }
};

class CtiAdminSetMsgWaitingReq : public SdlSignal {
    CTI_STATION(CtiAdminSetMsgWaitingReq)
    CCtiApiString<128> mLineDir;
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiLineHandle mLineHandle;
    uint32_t mLampMode = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<152>(CtiSig::cut(&Self::mLineDir), &Self::mAsyncResp, &Self::mLineHandle, &Self::mLampMode);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, "Dir=", &Self::mLineDir, " LampMode=", &Self::mLampMode);
    }
};

class CtiAdminSetMsgWaitingRes : public SdlSignal {
    CTI_STATION(CtiAdminSetMsgWaitingRes)
    CCtiApiLineHandle mLineHandle;
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mResult = 0;
    static constexpr auto wire() { return CtiSig::raw<16>(&Self::mLineHandle, &Self::mAsyncResp, &Self::mResult); }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, ST_LH(mLineHandle), " Result=0x", CtiSig::hexOn, &Self::mResult,
                            CtiSig::hexOff);
    }
};

class CtiDeviceChangeRtpDefaultsReq : public SdlSignal {
    CTI_STATION(CtiDeviceChangeRtpDefaultsReq)
    SdlProcessId mCtiInterface;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mDeviceType = 0;
    CCtiApiRTPDestination mRtpDestination;
    CtiAsyncResp mAsyncResp = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<44>(&Self::mCtiInterface, &Self::mDeviceHandle, &Self::mDeviceType, &Self::mRtpDestination,
                               &Self::mAsyncResp);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, ST_DH(mDeviceHandle), " RtpDestination",
                            CtiSig::at(&Self::mRtpDestination, &CCtiApiRTPDestination::mIpAddr), "|",
                            CtiSig::at(&Self::mRtpDestination, &CCtiApiRTPDestination::mRtpPortNumber));
    }
};

class CtiDeviceChangeRtpDefaultsRes : public SdlSignal {
    CTI_STATION(CtiDeviceChangeRtpDefaultsRes)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mResult = 0;
    static constexpr auto wire() { return CtiSig::raw<8>(&Self::mAsyncResp, &Self::mResult); }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " Result=0x", CtiSig::hexOn, &Self::mResult, CtiSig::hexOff);
    }
};

#undef ST_DH
#undef ST_LH
#undef ST_CH
#undef CTI_STATION

void SignalsZQStationInit();
