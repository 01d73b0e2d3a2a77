/*
 * Declares signal classes that hold their data as plain members and describe it twice: wire()
 * gives the byte layout, bufferDump() the labels and members for the trace. Both only return lists
 * of member pointers, which the CtiSig code walks to pack or print, so a class has no loop of its
 * own. Signals with equal bodies inherit one data struct beside SdlSignal. Where a request and its
 * answer both have mAsyncResp, that id ties them together. A new member has to be carried through
 * the wire() order, the block size and, if it is to be traced, the dump.
 */
#pragma once
// Station family: the signals exchanged with the call-control registrar and
// station processes about providers and devices. Their registered names and
// byte forms are a contract with the call-control node. Each class writes
// its buffer dump only; the stream dump stays empty.

#include "signals/SignalsZQStationTypes.h"

// Fixes the base class and the 0x8000 argument for the family. It is undefined at the end of the
// header, as the dump macros are, so none of them reaches code that includes this.
#define CTI_STATION(Cls) CTI_SIGNAL(Cls, SdlSignal, 0x8000)
// Dump items shared by the family.
#define ST_DH(m) " DH=", &Self::m
// Like ST_DH, this expands to two arguments, a label with its leading space and a member pointer,
// so it fits only inside a dump() list. It also needs Self, which is why the plain data structs
// below write their labels out.
#define ST_LH(m) " LH=", &Self::m
#define ST_CH(m) " CH=", &Self::m

// ---------------------------------------------------------------- provider, registration, subscription

class CtiCcNodeIdChangedNotify : public SdlSignal {
    CTI_STATION(CtiCcNodeIdChangedNotify)
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mLineHandle;
    uint32_t mCcNodeId = 0;
    // The order here is the byte order: 8 for the call handle, 8 for the line handle and 4 for the
    // node id make the 20 of raw<20>. As a template, the body is instantiated only when it is
    // used, with the class complete.
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<20>(&S::mCallHandle, &S::mLineHandle, &S::mCcNodeId); }
    // The dump order is independent of the wire order: here the line comes before the call.
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " CcNodeId=", &S::mCcNodeId); }
};

class CtiStationShutdownNotify : public SdlSignal {
    CTI_STATION(CtiStationShutdownNotify)
    CCtiApiDeviceName mDeviceName;
    uint32_t mDLMNodeId = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    // 136 for the device name, 4 for the node id and 8 for the handle make 148. Strings go through
    // CtiSig::cut, numbers and handles go in bare, and the name takes its 136 bytes whatever its
    // text.
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<148>(CtiSig::cut(&S::mDeviceName), &S::mDLMNodeId, &S::mDeviceHandle); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("deviceName=", &S::mDeviceName, " DLMNodeId=", &S::mDLMNodeId, ST_DH(mDeviceHandle));
    }
};

// The fixed uint32_t base gives the enum four bytes on the wire, and lets a number from a peer
// that is not in this list be held without undefined behaviour. The values are part of the byte
// form, so a new reason needs a new number and the present ones must stay.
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
    // In the order of declaration: 4 + 136 + 520 + 4 + 4 = 668.
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<668>(&S::mDeviceType, CtiSig::cut(&S::mDeviceName), CtiSig::cut(&S::mLoginUserId),
                                &S::mDbDeviceId, &S::mReason);
    }
    // The user id is printed through CtiSig::utf8, the device name as it is. The database id
    // appears as deviceId ahead of the user id, although it follows it on the wire.
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("deviceType=", &S::mDeviceType, " deviceName=", &S::mDeviceName, " deviceId=",
                            &S::mDbDeviceId, " loginUserId=", CtiSig::utf8(&S::mLoginUserId), " reason=", &S::mReason);
    }
};

// Body shared by the register and unregister requests, which differ only in their class and so in
// their registered name. It has no Self, so the struct's own name is the default for S.
struct StationDeviceNotificationReqData {
    CCtiApiDeviceName mDeviceName;
    template <class S = StationDeviceNotificationReqData> static constexpr auto wire() { return CtiSig::raw<136>(CtiSig::cut(&S::mDeviceName)); }
    template <class S = StationDeviceNotificationReqData> static constexpr auto bufferDump() { return CtiSig::dump("DeviceName=", &S::mDeviceName); }
};
// Body of both answers. No request id is carried, so the device name is what ties an answer to its
// request. The extra word follows it: 136 + 4 = 140.
struct StationDeviceNotificationRespData {
    CCtiApiDeviceName mDeviceName;
    uint32_t mSecond = 0;   // carried as received; its meaning is the peer's
    template <class S = StationDeviceNotificationRespData> static constexpr auto wire()
    {
        typedef S D;
        return CtiSig::raw<140>(CtiSig::cut(&D::mDeviceName), &D::mSecond);
    }
    // mSecond is left out, so a trace does not show what arrived in it.
    template <class S = StationDeviceNotificationRespData> static constexpr auto bufferDump() { return CtiSig::dump("DeviceName=", &S::mDeviceName); }
};
// Neither request class adds a member, so a change in the shared body changes the bytes of both.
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

// Register and unregister outcomes share the numbers 0 and 1, so a value can be read only together
// with its signal: 1 is AlreadyRegistered in a RegResp and NotRegistered in an UnRegResp. A switch
// cannot have a case for both names of one number.
enum UserLoginNotificationResult : uint32_t {
    UserLoginNotificationReg_Success = 0,
    UserLoginNotificationReg_AlreadyRegistered = 1,
    UserLoginNotificationUnReg_Success = 0,
    UserLoginNotificationUnReg_NotRegistered = 1,
};
struct UserLoginNotificationReqData {
    CCtiApiLoginUserId mLoginUserId;
    template <class S = UserLoginNotificationReqData> static constexpr auto wire() { return CtiSig::raw<520>(CtiSig::cut(&S::mLoginUserId)); }
    template <class S = UserLoginNotificationReqData> static constexpr auto bufferDump()
    {
        return CtiSig::dump("login userId=", CtiSig::utf8(&S::mLoginUserId));
    }
};
struct UserLoginNotificationRespData {
    CCtiApiLoginUserId mLoginUserId;
    // The default is 0, which is also UserLoginNotificationUnReg_Success, so it fits both answers.
    UserLoginNotificationResult mResult = UserLoginNotificationReg_Success;
    template <class S = UserLoginNotificationRespData> static constexpr auto wire()
    {
        typedef S D;
        // The user id fills 520 bytes however short its text is, so the result starts at offset
        // 520 and the block ends at 524.
        return CtiSig::raw<524>(CtiSig::cut(&D::mLoginUserId), &D::mResult);
    }
    template <class S = UserLoginNotificationRespData> static constexpr auto bufferDump()
    {
        typedef S D;
        // No hexOff follows the result, as in StationHexResult<true>; an item added after it has
        // to set the format it wants.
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
    // The body is one process id and nothing else, which gives the 20 bytes to use for a pid when
    // adding up the other blocks.
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<20>(&S::mCtiHandlerPid); }
    // The list is empty: the pid travels but is not traced.
    template <class S = CtiClearSubscriptions> static constexpr auto bufferDump() { return CtiSig::dump(); }
};

class CtiRegisterParkDNMonitorReq : public SdlSignal {
    CTI_STATION(CtiRegisterParkDNMonitorReq)
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CCtiApiCtiLineDir mParkDNToMonitor;
    CCtiApiPartition mParkPartition;
    CtiAsyncResp mAsyncResp = 0;
    // 20 for the pid, 8 for the line handle and 4 for the request id leave 128 of the 160 bytes
    // for the two strings together.
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<160>(&S::mCtiInterface, &S::mLineHandle, CtiSig::cut(&S::mParkDNToMonitor),
                                CtiSig::cut(&S::mParkPartition), &S::mAsyncResp);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " mParkDNToMonitor=", &S::mParkDNToMonitor,
                            " Partition=", &S::mParkPartition, ST_LH(mLineHandle));
    }
};

// Names no park number: the pid and the line handle are what the receiver has to find the monitor
// by.
class CtiUnRegisterParkDNMonitorReq : public SdlSignal {
    CTI_STATION(CtiUnRegisterParkDNMonitorReq)
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<32>(&S::mCtiInterface, &S::mLineHandle, &S::mAsyncResp); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle)); }
};

// ---------------------------------------------------------------- timers and housekeeping

class CtiRequestTimerCleanupReq : public SdlSignal {
    // Has the same members as CtiUnRegisterParkDNMonitorReq and the same 32 bytes, but here the
    // request id comes first. The equal size hides the difference, so neither layout can stand in
    // for the other.
    CTI_STATION(CtiRequestTimerCleanupReq)
    uint32_t mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<32>(&S::mAsyncResp, &S::mCtiInterface, &S::mLineHandle); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle)); }
};

class CtiRestartNCATimerReq : public SdlSignal {
    // This request has no mAsyncResp: the key, the line and the call are what its answer brings
    // back to identify it. The constructor takes the whole body at once.
    CTI_STATION(CtiRestartNCATimerReq)
    CtiRestartNCATimerReq(const SdlProcessId& sender, uint32_t ssKey, const CCtiApiLineHandle& line,
                          const CCtiApiCallHandle& call)
        : SdlSignal(myType), mCtiInterface(sender), mSsKey(ssKey), mLineHandle(line), mCallHandle(call)
    {
    }
    // C++ initialises the members in this order, whatever order the constructor lists them in, so
    // keep the two lists alike when adding one.
    SdlProcessId mCtiInterface;
    uint32_t mSsKey = 0;
    CCtiApiLineHandle mLineHandle;
    CCtiApiCallHandle mCallHandle;
    template <class S = Self> static constexpr auto wire()
    {
        // 20 + 4 + 8 + 8 = 40.
        return CtiSig::raw<40>(&S::mCtiInterface, &S::mSsKey, &S::mLineHandle, &S::mCallHandle);
    }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(ST_CH(mCallHandle), ST_LH(mLineHandle), " mSsKey = ", &S::mSsKey); }
};

// The sender's pid is not returned. Line, key and call come in another order than in the request,
// and the result goes last: 8 + 4 + 8 + 4 = 24.
class CtiRestartNCATimerRes : public SdlSignal {
    CTI_STATION(CtiRestartNCATimerRes)
    CCtiApiLineHandle mLineHandle;
    uint32_t mSsKey = 0;
    CCtiApiCallHandle mCallHandle;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<24>(&S::mLineHandle, &S::mSsKey, &S::mCallHandle, &S::mResult); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        // hexOff clears the flag again, so the hexadecimal form stays limited to the result.
        return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " mSsKey = ", &S::mSsKey, " mResult=0x", CtiSig::hexOn,
                            &S::mResult, CtiSig::hexOff);
    }
};

enum FarEndDeviceType : uint32_t { CTI_UNKNOWN = 0, CTI_IN_CLUSTER = 1, CTI_EXTERNAL = 2 };
struct CtiData {
    bool ctiActive = false;
    FarEndDeviceType farEndDeviceType = CTI_UNKNOWN;
    uint32_t dorvaneId = 0;
    // Inside a raw block a flag takes a whole word, so this is 4 + 4 + 4 = 12 and not 9.
    template <class S = CtiData> static constexpr auto wire() { return CtiSig::raw<12>(&S::ctiActive, &S::farEndDeviceType, &S::dorvaneId); }
};

// Registered only; its buffer dump is the inherited empty one.
class CtiSetupWaitReq : public SdlSignal {
    CTI_STATION(CtiSetupWaitReq)
    CtiData mCtiData;
    // A nested record counts with its own size. CtiData is the whole body here, so its 12 and this
    // 12 have to change together.
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::mCtiData); }
};

// Timers known by name only: the server never builds one.
#define CTI_STATION_NAMED_TIMER(Cls)                                            \
    class Cls : public SdlTimer {                                               \
        CTI_SIGNAL(Cls, SdlTimer, 0x8000)                                       \
    };
// The macro supplies the semicolon that closes each class, so these lines have none. The classes
// are empty and only their names matter, which makes renaming one more than a local edit.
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
    // One signal serves both opening and registering, and this value tells them apart. It defaults
    // to opening.
    CtiDeviceOpenRequestType mRequestType = DEVICE_OPEN_REQUEST;
    CCtiApiRTPDestination mRtpDestination;
    int32_t mMediaSpecificationTimeout = 0;
    CtiMediaCapabilities mMediaCaps;
    uint32_t mRequestTimeout = 0;
    // Counts the used slots of the array below it; the provider and algorithm lists are paired in
    // the same way. The count must not exceed kMaxIds, which is all the room the array has.
    uint32_t mApplicationIdListCount = 0;
    uint32_t mApplicationIdList[kMaxIds] = {};
    uint32_t mProviderIdListCount = 0;
    uint32_t mProviderIdList[kMaxIds] = {};
    uint32_t mSoftKeyApplicationID = 0;
    uint32_t mAlgorithmIdCount = 0;
    uint32_t mAlgorithmIdList[kMaxIds] = {};
    CCtiApiLoginUserId mAppLoginUserId;
    IpAddr mAppIPAddress;
    // The dump shows this flag under the label IsCTIConnectionTLS.
    bool mIsCTIC = false;
    CCtiApiRTPDestinationV6 mRtpDestinationV6;
    uint32_t mApplnIpAddrMode = 0;
    // 1310 - 1132 leaves 178 for the filter, the same as 210 - 32 and 194 - 16 in the two filter
    // update signals below. If the block grows, this number has to grow by the same amount.
    static constexpr uint32_t kDataSize = 1310;   // the filter's text, its length word and the block
    // The block has a fixed size, so a list of ten ids takes 40 bytes whether its count is 0 or
    // 10, and the members after it keep their offsets. The counts go through clamped<kMaxIds>
    // because the idList items of the dump read the arrays by them.
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(
            CtiSig::fields(&S::mFilterBitmap),
            CtiSig::raw<1132>(&S::mAsyncResp, &S::mCtiInterface, &S::mDeviceHandle, CtiSig::cut(&S::mDeviceName),
                              &S::mDeviceType, &S::mVtxClass, &S::mTerminateMedia, &S::mRequestType,
                              &S::mRtpDestination, &S::mMediaSpecificationTimeout, &S::mMediaCaps,
                              &S::mRequestTimeout, CtiSig::clamped<kMaxIds>(&S::mApplicationIdListCount),
                              &S::mApplicationIdList, CtiSig::clamped<kMaxIds>(&S::mProviderIdListCount),
                              &S::mProviderIdList, &S::mSoftKeyApplicationID,
                              CtiSig::clamped<kMaxIds>(&S::mAlgorithmIdCount), &S::mAlgorithmIdList,
                              CtiSig::cut(&S::mAppLoginUserId), &S::mAppIPAddress, &S::mIsCTIC,
                              &S::mRtpDestinationV6, &S::mApplnIpAddrMode));
    }
    // CtiSig::at reaches into a nested record, here for the address and port of the destination.
    // The media capabilities, both timeouts and the V6 destination are not listed, so a trace
    // cannot show what was sent in them.
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(
            "AsyncResponse=", &S::mAsyncResp, ST_DH(mDeviceHandle), " Name=", &S::mDeviceName, " Type=",
            &S::mDeviceType, " VtxClass=", &S::mVtxClass, " TerminateMedia=", &S::mTerminateMedia,
            " RequestType=", &S::mRequestType, " RtpDestination", CtiSig::at(&S::mRtpDestination, &CCtiApiRTPDestination::mIpAddr),
            "|", CtiSig::at(&S::mRtpDestination, &CCtiApiRTPDestination::mRtpPortNumber), " ApplnIpAddrMode=",
            &S::mApplnIpAddrMode, " Filter Bitmap=", &S::mFilterBitmap, " AppLoginUserId=",
            CtiSig::utf8(&S::mAppLoginUserId), " AppIPAddr= ", CtiSig::ipAddr(&S::mAppIPAddress),
            " ApplicationIDListCount = ", &S::mApplicationIdListCount, " ApplicationIds are ",
            CtiSig::idList(&S::mApplicationIdListCount, &S::mApplicationIdList), " mSoftKeyApplicationID = ",
            &S::mSoftKeyApplicationID, " ProviderIDListCount = ", &S::mProviderIdListCount, " ProviderIds are ",
            CtiSig::idList(&S::mProviderIdListCount, &S::mProviderIdList),
            CtiSig::idList(&S::mAlgorithmIdCount, &S::mAlgorithmIdList), " IsCTIConnectionTLS = ", &S::mIsCTIC);
    }
};

class CtiDeviceOpenDeviceRes : public SdlSignal {
    CTI_STATION(CtiDeviceOpenDeviceRes)
    CtiAsyncResp mAsyncResp = 0;
    // Says whether an open or a register is being answered, since both use this class.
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
    template <class S = Self> static constexpr auto wire()
    {
        // The two pids take 20 bytes each: 4 + 4 + 20 + 20 + 8 + 136 and five words of 4 make 212.
        return CtiSig::raw<212>(&S::mAsyncResp, &S::mRequestType, &S::mCtiInterface, &S::mStationPid,
                                &S::mDeviceHandle, CtiSig::cut(&S::mDeviceName), &S::mDeviceType, &S::mOpenResult,
                                &S::mEncodingType, &S::mDNDOption, &S::mDSSDeviceState);
    }
    // mCtiInterface and mDNDOption travel but are not printed.
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" mAsyncResponse = ", &S::mAsyncResp, ST_DH(mDeviceHandle), " Name=", &S::mDeviceName,
                            " Type=", &S::mDeviceType, " StationPid=", CtiSig::pidTuple(&S::mStationPid),
                            " mOpenResult=0x", CtiSig::hexOn, &S::mOpenResult, CtiSig::hexOff, " mEncodingType=",
                            &S::mEncodingType, " mRequestType=", &S::mRequestType, " mDSSDeviceState = ",
                            &S::mDSSDeviceState);
    }
};

class CtiDeviceCloseDeviceReq : public SdlSignal {
    CTI_STATION(CtiDeviceCloseDeviceReq)
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiDeviceHandle mDeviceHandle;
    // The default asks for an immediate close; a sender that wants anything else has to clear it.
    bool mbCloseImmediate = true;
    IpAddr mAppIPAddress;
    int32_t mDeviceCloseReason = 0;
    // 4 + 20 + 8 come before the flag, the flag takes a word and the reason 4, which leaves 24 of
    // the 64 bytes for the IP address.
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<64>(&S::mAsyncResp, &S::mCtiInterface, &S::mDeviceHandle, &S::mbCloseImmediate,
                               &S::mAppIPAddress, &S::mDeviceCloseReason);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" mAsyncResponse = ", &S::mAsyncResp, ST_DH(mDeviceHandle), " CloseImmediate = ",
                            &S::mbCloseImmediate);
    }
};

class CtiDeviceCloseDeviceRes : public SdlSignal {
    CTI_STATION(CtiDeviceCloseDeviceRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    bool mTerminateProcess = false;
    uint32_t mCloseResult = 0;
    // The flag again takes a word: 4 + 8 + 4 + 4 = 20. It stands between the handle and the
    // result, so the StationDeviceResult layout, where these two are neighbours, does not fit.
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<20>(&S::mAsyncResp, &S::mDeviceHandle, &S::mTerminateProcess, &S::mCloseResult);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" mAsyncResponse = ", &S::mAsyncResp, ST_DH(mDeviceHandle), " Result=0x", CtiSig::hexOn,
                            &S::mCloseResult, CtiSig::hexOff, " TerminateProcess=", &S::mTerminateProcess);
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
    template <class S = Self> static constexpr auto wire()
    {
        // The filter is described by fields() and not as part of a raw block, so form() is needed
        // to join the two pieces. Their order here is the wire order, filter first.
        return CtiSig::form(CtiSig::fields(&S::mDeviceFilterBitmap),
                            CtiSig::raw<32>(&S::mCtiInterface, &S::mDeviceHandle, &S::mAsyncResp));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_DH(mDeviceHandle), " mDeviceFilterBitmap=",
                            &S::mDeviceFilterBitmap);
    }
};

class CtiUpdateDeviceFilterBitmapRes : public SdlSignal {
    CTI_STATION(CtiUpdateDeviceFilterBitmapRes)
    StationDeviceFilterBitmap mDeviceFilterBitmap;
    uint32_t mResult = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    CtiAsyncResp mAsyncResp = 0;
    // 16 less than the 210 of the request, because a result of 4 bytes stands in place of the
    // 20-byte pid.
    static constexpr uint32_t kDataSize = 194;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::fields(&S::mDeviceFilterBitmap),
                            CtiSig::raw<16>(&S::mResult, &S::mDeviceHandle, &S::mAsyncResp));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        // The filter and the device handle come back on the wire but are not printed; the request
        // id leads to the request's own trace, which has both.
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " Result=0x", CtiSig::hexOn, &S::mResult, CtiSig::hexOff);
    }
};

enum CtiDbModificationType : uint32_t { CtiDbModification_Insert = 0, CtiDbModification_Delete = 1, CtiDbModification_Update = 2 };
enum CtiUserState : uint32_t { UserState_Initial = 1, UserState_Reconnect = 2, UserState_CertCompromised = 3 };

class CtiQLMXChangeNotify : public SdlSignal {
    CTI_STATION(CtiQLMXChangeNotify)
    CCtiApiInstanceId mInstanceId;
    CtiDbModificationType mDbModificationType = CtiDbModification_Insert;
    // 0 is none of the CtiUserState names, which start at 1, so a state that was not set cannot
    // pass for UserState_Initial. The cast is well defined because the enum has a fixed base.
    CtiUserState mUserState = static_cast<CtiUserState>(0);
    template <class S = Self> static constexpr auto wire()
    {
        // The two enums take 4 each, which leaves 264 of the 272 bytes for the instance id.
        return CtiSig::raw<272>(CtiSig::cut(&S::mInstanceId), &S::mDbModificationType, &S::mUserState);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("InstanceId: ", &S::mInstanceId, " | mDbModificationType: ", &S::mDbModificationType,
                            " | mUserState: ", &S::mUserState);
    }
};

enum DbChangeNotifyType : uint32_t { DbChangeNotify_ParkDN = 0, DbChangeNotify_NumPlan = 1, DbChangeNotify_DNRestricted = 2 };

class CtiDbChangeNotify : public SdlSignal {
    CTI_STATION(CtiDbChangeNotify)
    CCtiApiPKID szPkid;
    bool dnRestrict = false;
    DbChangeNotifyType mChangeNotifyType = DbChangeNotify_ParkDN;
    // The flag takes a word and the type 4, which leaves 48 of the 56 bytes for the key string.
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<56>(CtiSig::cut(&S::szPkid), &S::dnRestrict, &S::mChangeNotifyType); }
    // Only the kind of change is traced; neither the key nor the restriction flag appears.
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("mChangeNotifyType=", &S::mChangeNotifyType); }
};

// The record's first word is a table reference in the sender's memory: written
// 0 and never taken from the wire.
struct CtiUpdateDeviceMultiMediaCapabilityInfo {
    CCtiApiDeviceName deviceName;
    uint32_t mVideoCapability = 0;
    template <class S = CtiUpdateDeviceMultiMediaCapabilityInfo> static constexpr auto wire()
    {
        typedef S R;
        // slot<4> holds the place of the first word. Without it the name would start at offset 0
        // instead of 4, and the record would come to 136 + 4 = 140 bytes instead of 144.
        return CtiSig::raw<144>(CtiSig::slot<4>(), CtiSig::cut(&R::deviceName), &R::mVideoCapability);
    }
};

class CtiUpdateDeviceMultiMediaCapabilityInfoNotify : public SdlSignal {
    CTI_STATION(CtiUpdateDeviceMultiMediaCapabilityInfoNotify)
    CtiUpdateDeviceMultiMediaCapabilityInfo mInfo;
    // The record is the whole body, so this size and the one in the record's own wire() have to
    // stay equal.
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<144>(&S::mInfo); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        typedef CtiUpdateDeviceMultiMediaCapabilityInfo R;
        return CtiSig::dump("deviceName=", CtiSig::at(&S::mInfo, &R::deviceName), " VideoCapability=",
                            CtiSig::at(&S::mInfo, &R::mVideoCapability));
    }
};

// ---------------------------------------------------------------- device requests and responses

// Request id, device handle and result: the answer of most device requests.
struct StationDeviceResult {
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mResult = 0;
    // Six answers below inherit this layout through StationHexResult or StationSoftKeyResult, so a
    // change to its 4 + 8 + 4 = 16 bytes reaches them all.
    template <class S = StationDeviceResult> static constexpr auto wire()
    {
        typedef S D;
        return CtiSig::raw<16>(&D::mAsyncResp, &D::mDeviceHandle, &D::mResult);
    }
};
// Its dumps: the result in hexadecimal, the flag cleared after it or left set.
template <bool KeepHex>
struct StationHexResult : StationDeviceResult {
    template <class S = StationHexResult> static constexpr auto bufferDump()
    {
        // A plain if would not compile here: the two dump() lists have different types, and a
        // function with a deduced return type can have only one. With if constexpr the branch not
        // taken is discarded before the type is deduced.
        if constexpr (KeepHex)
            return CtiSig::dump("Async Response=", &S::mAsyncResp, " DH=", &S::mDeviceHandle, " Result=0x", CtiSig::hexOn, &S::mResult);
        else
            return CtiSig::dump(" AsyncResponse=", &S::mAsyncResp, " DH=", &S::mDeviceHandle, " Result=0x", CtiSig::hexOn,
                                &S::mResult, CtiSig::hexOff);
    }
};

class CtiDeviceDisplayStringReq : public SdlSignal {
    CTI_STATION(CtiDeviceDisplayStringReq)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mDisplayTimeout = 0;
    CCtiApiUnicodeString<64> mUnicodeDisplayString;
    CCtiApiString<64> mDisplayString;
    template <class S = Self> static constexpr auto wire()
    {
        // The id, the handle and the timeout take 4 + 8 + 4 = 16 bytes, and the two strings share
        // the other 336. The text travels in both forms, Unicode first, while the dump prints the
        // plain one first.
        return CtiSig::raw<352>(&S::mAsyncResp, &S::mDeviceHandle, &S::mDisplayTimeout,
                                CtiSig::cut(&S::mUnicodeDisplayString), CtiSig::cut(&S::mDisplayString));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" AsyncResponse=", &S::mAsyncResp, ST_DH(mDeviceHandle), " DispString=", &S::mDisplayString,
                            " unicodeDisplayString=", &S::mUnicodeDisplayString, " DisplayTimeout=", &S::mDisplayTimeout);
    }
};

// The layout comes from StationDeviceResult and the dump from StationHexResult, so the class
// itself adds only its name.
class CtiDeviceDisplayStringRes : public SdlSignal, public StationHexResult<false> {
    CTI_STATION(CtiDeviceDisplayStringRes)
};
class CtiSetLampRes : public SdlSignal, public StationHexResult<false> {
    CTI_STATION(CtiSetLampRes)
};
// The argument true does more than keep the flag set: it also selects the other first label,
// written Async Response with a space. Changing it therefore changes the trace text in two places.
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
    template <class S = Self> static constexpr auto wire()
    {
        // The handle stands third, after the stimulus and the lamp mode: 4 + 4 + 8 + 4 + 4 = 24.
        return CtiSig::raw<24>(&S::mDeviceStimulus, &S::mLampMode, &S::mDeviceHandle, &S::mStimulusInstance,
                               &S::mAsyncResp);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        // mStimulusInstance is not printed, so requests for two instances of one stimulus look
        // alike in the trace except for their request ids.
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_DH(mDeviceHandle), " DeviceStimulus=",
                            &S::mDeviceStimulus, " LampMode=", &S::mLampMode);
    }
};

// Has the same 16-byte shape as StationDeviceResult, but the last word is an application id and
// not a result, so bytes of one would be accepted as the other without any sign of a mix-up in the
// size.
struct StationSoftKeyData {
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mApplicationID = 0;
    template <class S = StationSoftKeyData> static constexpr auto wire()
    {
        typedef S D;
        return CtiSig::raw<16>(&D::mAsyncResp, &D::mDeviceHandle, &D::mApplicationID);
    }
    template <class S = StationSoftKeyData> static constexpr auto bufferDump()
    {
        typedef S D;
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
    // There is no hexOn here, so a result of 16 prints as 16, where StationHexResult prints 0x10.
    template <class S = StationSoftKeyResult> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " DH=", &S::mDeviceHandle, " Result=", &S::mResult);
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
    // The flag has a block of its own so that it takes one byte. Inside the first block it would
    // fill a word and make 36 bytes, as the flag of CtiDeviceSetGetPortSupportReq does in 8 + 4 +
    // 4 = 16.
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<32>(&S::mCtiInterface, &S::mAsyncResp, &S::mDeviceHandle),
                            CtiSig::raw<1>(&S::mDNDStatus));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " mCtiInterface", CtiSig::pidTuple(&S::mCtiInterface),
                            ST_DH(mDeviceHandle), " DNDStatus=", &S::mDNDStatus);
    }
};

// Answered inside the server: its members never travel.
class CtiDeviceGetDNDOptionReq : public SdlSignal {
    // With no wire() there is no block size to keep in step when a member is added. The answer
    // below does have a byte form.
    CTI_STATION(CtiDeviceGetDNDOptionReq)
    SdlProcessId mCtiInterface;
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " mCtiInterface", CtiSig::pidTuple(&S::mCtiInterface),
                            ST_DH(mDeviceHandle));
    }
};

class CtiDeviceGetDNDOptionRes : public SdlSignal {
    CTI_STATION(CtiDeviceGetDNDOptionRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mDNDOption = 0;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        // The option stands between the handle and the result, so this is a layout of its own and
        // not StationDeviceResult: 4 + 8 + 4 + 4 = 20.
        return CtiSig::raw<20>(&S::mAsyncResp, &S::mDeviceHandle, &S::mDNDOption, &S::mResult);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        // mDNDOption is not printed, and the hexadecimal flag is left set after the result.
        return CtiSig::dump("Async Response=", &S::mAsyncResp, ST_DH(mDeviceHandle), " Result=0x", CtiSig::hexOn, &S::mResult);
    }
};

class CtiDeviceGetSnapshotReq : public SdlSignal {
    CTI_STATION(CtiDeviceGetSnapshotReq)
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiInterface;
    CCtiApiDeviceHandle mDeviceHandle;
    // The request id leads and the pid follows; in CtiDeviceHuntLogStatusUpdateRequest it is the
    // other way round. Take the order from each class and not from a neighbour.
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<32>(&S::mAsyncResp, &S::mCtiInterface, &S::mDeviceHandle); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_DH(mDeviceHandle)); }
};

class CtiDeviceGetSnapshotRes : public SdlSignal {
    CTI_STATION(CtiDeviceGetSnapshotRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    // Signed and printed in decimal, unlike the unsigned result words of the other answers, so a
    // negative code keeps its sign in the trace.
    int32_t mReturnCode = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<16>(&S::mAsyncResp, &S::mDeviceHandle, &S::mReturnCode); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_DH(mDeviceHandle), "Return Code=", &S::mReturnCode);
    }
};

class CtiDeviceSetGetPortSupportReq : public SdlSignal {
    CTI_STATION(CtiDeviceSetGetPortSupportReq)
    CCtiApiDeviceHandle mDeviceHandle;
    bool mbGetPortEnabled = false;
    CtiAsyncResp mAsyncResp = 0;
    // The handle comes first, then the flag in a word of its own, then the id. The answer starts
    // with the id instead.
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<16>(&S::mDeviceHandle, &S::mbGetPortEnabled, &S::mAsyncResp); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncRes=", &S::mAsyncResp, ST_DH(mDeviceHandle), "GetPortEnabled=", &S::mbGetPortEnabled);
    }
};

class CtiDeviceSetGetPortSupportRes : public SdlSignal {
    CTI_STATION(CtiDeviceSetGetPortSupportRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    // The setting travels in the answer too, so the answer can be read without the request at
    // hand. It is not printed in the dump.
    bool mbGetPortEnabled = false;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<20>(&S::mAsyncResp, &S::mDeviceHandle, &S::mbGetPortEnabled, &S::mResult);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_DH(mDeviceHandle), " Result=0x", CtiSig::hexOn,
                            &S::mResult, CtiSig::hexOff);
    }
};

class CtiDeviceHuntLogStatusUpdateRequest : public SdlSignal {
    CTI_STATION(CtiDeviceHuntLogStatusUpdateRequest)
    SdlProcessId mCtiInterface;
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mHuntLogStatus = 0;
    template <class S = Self> static constexpr auto wire()
    {
        // 20 + 4 + 8 + 4 = 36.
        return CtiSig::raw<36>(&S::mCtiInterface, &S::mAsyncResp, &S::mDeviceHandle, &S::mHuntLogStatus);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " mCtiInterface", CtiSig::pidTuple(&S::mCtiInterface),
                            ST_DH(mDeviceHandle), " HuntLogStatus=", &S::mHuntLogStatus);
    }
};

class CtiAdminSetMsgWaitingReq : public SdlSignal {
    CTI_STATION(CtiAdminSetMsgWaitingReq)
    CCtiApiString<128> mLineDir;
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiLineHandle mLineHandle;
    uint32_t mLampMode = 0;
    template <class S = Self> static constexpr auto wire()
    {
        // The line is given both by its directory string and by its handle. The string takes 136
        // bytes, then 4 + 8 + 4 complete the 152.
        return CtiSig::raw<152>(CtiSig::cut(&S::mLineDir), &S::mAsyncResp, &S::mLineHandle, &S::mLampMode);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        // The line handle is not printed, so in the trace the string identifies the line, while
        // the trace of the answer shows only the handle. The request id joins the two.
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, "Dir=", &S::mLineDir, " LampMode=", &S::mLampMode);
    }
};

class CtiAdminSetMsgWaitingRes : public SdlSignal {
    CTI_STATION(CtiAdminSetMsgWaitingRes)
    CCtiApiLineHandle mLineHandle;
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mResult = 0;
    // 8 + 4 + 4 = 16 is the size of StationDeviceResult as well, but here the handle comes before
    // the id and belongs to a line, so that struct cannot be used.
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<16>(&S::mLineHandle, &S::mAsyncResp, &S::mResult); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), " Result=0x", CtiSig::hexOn, &S::mResult,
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
    template <class S = Self> static constexpr auto wire()
    {
        // 20 + 8 + 4 before the destination and 4 after it leave 8 of the 44 bytes for the
        // destination itself.
        return CtiSig::raw<44>(&S::mCtiInterface, &S::mDeviceHandle, &S::mDeviceType, &S::mRtpDestination,
                               &S::mAsyncResp);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        // Address and port are printed as two items with a bar between them, in the same form as
        // in CtiDeviceOpenDeviceReq.
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_DH(mDeviceHandle), " RtpDestination",
                            CtiSig::at(&S::mRtpDestination, &CCtiApiRTPDestination::mIpAddr), "|",
                            CtiSig::at(&S::mRtpDestination, &CCtiApiRTPDestination::mRtpPortNumber));
    }
};

// No device handle comes back, so the requester has to find the device through mAsyncResp alone.
// That makes the body the shortest of the answers here: 4 + 4 = 8.
class CtiDeviceChangeRtpDefaultsRes : public SdlSignal {
    CTI_STATION(CtiDeviceChangeRtpDefaultsRes)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mAsyncResp, &S::mResult); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " Result=0x", CtiSig::hexOn, &S::mResult, CtiSig::hexOff);
    }
};

#undef ST_DH
#undef ST_LH
#undef ST_CH
#undef CTI_STATION

// The first call builds the family's table; later calls find it built and change nothing.
void SignalsZQStationInit();
