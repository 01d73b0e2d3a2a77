#pragma once
// Station family: call park, park-number monitoring and call pickup. The
// line requests go to the station of the line; the monitoring traffic runs
// between the sessions, the park manager, the database worker and call
// control's park process; pickup registrations stay with the pickup manager.

#include "signals/SignalsZQStationCall.h"

#define CTI_STATION(Cls) CTI_SIGNAL(Cls, SdlSignal, 0x8000)
#define ST_LH(m) " LH=", &Self::m
#define ST_RESULT(m) CtiSig::hexOn, &Self::m, CtiSig::hexOff

enum CtiCallParkType : uint32_t { CtiCallParkType_NonDirected = 0, CtiCallParkType_Directed = 1 };
enum CtiCallPickupType : uint32_t {
    CtiCallPickupType_Pickup = 0,
    CtiCallPickupType_GroupPickup = 1,
    CtiCallPickupType_OtherPickup = 2,
    CtiCallPickupType_DirectedPickup = 3,
    CtiCallPickupType_None = 255,
};
enum ParkEventType : uint32_t {
    ParkedCall_New = 0,
    ParkedCall_Existing = 1,
    ParkedCall_Disc = 2,
    ParkedCall_Reversion = 3,
    ParkedCall_Retrieve = 4,
};
enum CtiLineParkStatus : uint32_t {
    CtiLineParkStatus_Invalid = 0,
    CtiLineParkStatus_Parked = 2,
    CtiLineParkStatus_Reminder = 3,
    CtiLineParkStatus_Retrieved = 4,
    CtiLineParkStatus_Abandoned = 5,
    CtiLineParkStatus_Forwarded = 6,
};

// ---------------------------------------------------------------- line requests

class CtiLineCallParkReq : public SdlSignal {
    CTI_STATION(CtiLineCallParkReq)
    SdlProcessId mCtiInterface;
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mLineHandle;
    CCtiApiCtiLineDir mCallParkDN;
    CtiCallParkType mCallParkType = CtiCallParkType_NonDirected;
    CtiAsyncResp mAsyncResp = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<100>(&Self::mCtiInterface, &Self::mCallHandle, &Self::mLineHandle, CtiSig::cut(&Self::mCallParkDN),
                                &Self::mCallParkType, &Self::mAsyncResp);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, ST_LH(mLineHandle), " mCallParkDN=", &Self::mCallParkDN,
                            " mCallParkType=", &Self::mCallParkType);
    }
};

class CtiLineCallParkRes : public SdlSignal {
    CTI_STATION(CtiLineCallParkRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiCtiLineDir mCallParkDN;
    CCtiApiPartition mParkPartition;
    uint32_t mResult = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<136>(&Self::mAsyncResp, CtiSig::cut(&Self::mCallParkDN), CtiSig::cut(&Self::mParkPartition), &Self::mResult);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " mResult=", ST_RESULT(mResult), " mCallParkDN=",
                            &Self::mCallParkDN, " parkPartition = ", &Self::mParkPartition);
    }
};

class CtiLineCallUnParkReq : public SdlSignal {
    CTI_STATION(CtiLineCallUnParkReq)
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CCtiApiGlobalCallHandle mGCH;
    CtiAsyncResp mAsyncResp = 0;
    CtiCallParmsSigs mCallParms;
    uint32_t statedDataSize() const { return kHeaderSize + 40 + 1552 + textBytes(mCallParms); }
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<40>(&Self::mCtiInterface, &Self::mLineHandle, &Self::mGCH, &Self::mAsyncResp),
                            CtiSig::fields(&Self::mCallParms));
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, ST_LH(mLineHandle), " GCH=", &Self::mGCH, " CalledParty = ",
                            CtiSig::at(&Self::mCallParms, &CtiCallParmsSigs::calledParty));
    }
};

class CtiLineCallUnParkRes : public SdlSignal {
    CTI_STATION(CtiLineCallUnParkRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mLineHandle;
    uint32_t mResult = 0;
    static constexpr auto wire() { return CtiSig::raw<24>(&Self::mAsyncResp, &Self::mCallHandle, &Self::mLineHandle, &Self::mResult); }
    static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " Result=0x", ST_RESULT(mResult)); }
};

class CtiLineCallPickupRequest : public SdlSignal {
    CTI_STATION(CtiLineCallPickupRequest)
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CCtiApiCtiLineDir mPickupGroupDN;
    CtiCallPickupType mPickupType = CtiCallPickupType_Pickup;
    CtiAsyncResp mAsyncResp = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<92>(&Self::mCtiInterface, &Self::mLineHandle, CtiSig::cut(&Self::mPickupGroupDN), &Self::mPickupType,
                               &Self::mAsyncResp);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, ST_LH(mLineHandle), " mPickupGroupDN=", &Self::mPickupGroupDN,
                            " mPickupType=", &Self::mPickupType);
    }
};

class CtiLineCallPickupResponse : public SdlSignal {
    CTI_STATION(CtiLineCallPickupResponse)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiLineHandle mLineHandle;
    CCtiApiGlobalCallHandle mGlobalCallHandle;
    uint32_t mResult = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<24>(&Self::mAsyncResp, &Self::mLineHandle, &Self::mGlobalCallHandle, &Self::mResult);
    }
    static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " mResult=", ST_RESULT(mResult)); }
};

// ---------------------------------------------------------------- park notices

struct CtiLineParkStatusEventSigs {
    CCtiApiLineHandle mLineHandle;
    CCtiApiGlobalCallHandle mGlobalCallHandle;
    CCtiApiString_CaseInSensitive<100> mTransactionId;
    CtiLineParkStatus mLineParkStatus = CtiLineParkStatus_Invalid;
    CCtiApiCtiLineDir mParkSlotDN;
    CCtiApiPartition mParkSlotPartition;
    CCtiApiCtiLineDir mParkedPartyDN;
    CCtiApiPartition mParkedPartyPartition;
    bool mbExisting = false;
    static constexpr auto wire()
    {
        typedef CtiLineParkStatusEventSigs R;
        return CtiSig::raw<388>(&R::mLineHandle, &R::mGlobalCallHandle, CtiSig::cut(&R::mTransactionId), &R::mLineParkStatus,
                                CtiSig::cut(&R::mParkSlotDN), CtiSig::cut(&R::mParkSlotPartition), CtiSig::cut(&R::mParkedPartyDN),
                                CtiSig::cut(&R::mParkedPartyPartition), &R::mbExisting);
    }
};
class CtiLineParkStatusEventNotify : public SdlSignal, public CtiLineParkStatusEventSigs {
    CTI_STATION(CtiLineParkStatusEventNotify)
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(mLineHandle), " GCH=", &Self::mGlobalCallHandle, " Transaction Id=", &Self::mTransactionId,
                            " lineParkStatus=", &Self::mLineParkStatus, " parkSlotDN=", &Self::mParkSlotDN,
                            " parkSlotPartition=", &Self::mParkSlotPartition, " parkedPartyDN= ", &Self::mParkedPartyDN,
                            " parkedPartyPartition=", &Self::mParkedPartyPartition, " bExisting=", &Self::mbExisting);
    }
};

class CtiCallParkNotify : public SdlSignal {
    CTI_STATION(CtiCallParkNotify)
    uint32_t mDorvaneId = 0;
    CCtiApiLineHandle mLineHandle;
    CCtiApiGlobalCallHandle mGlobalCallHandle;
    CCtiApiCallHandle mCallHandle;
    CCtiApiPartyDnInfo mCallingPartyInfo;
    CCtiApiPartyDnInfo mCalledPartyInfo;
    CCtiApiPartyDnInfo mOriginalCalledPartyInfo;
    CCtiApiPartyDnInfo mLastRedirectingNumberInfo;
    CtiNameInfo mCallingPartyNameInfo;
    CtiNameInfo mCalledPartyNameInfo;
    CtiNameInfo mOriginalCalledPartyNameInfo;
    CtiNameInfo mLastRedirectingPartyNameInfo;
    CCtiApiDeviceName mCallingPartyDeviceName;
    ParkEventType mParkEventType = ParkedCall_New;
    CtiApiHuntMemberInfo cgpnHuntMemberInfo;
    CtiApiHuntMemberInfo cdpnHuntMemberInfo;
    CtiApiPatternUsage cgpnPath = 0;
    CtiApiPatternUsage cdpnPath = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<4400>(&Self::mDorvaneId, &Self::mLineHandle, &Self::mGlobalCallHandle, &Self::mCallHandle,
                                 &Self::mCallingPartyInfo, &Self::mCalledPartyInfo, &Self::mOriginalCalledPartyInfo,
                                 &Self::mLastRedirectingNumberInfo, &Self::mCallingPartyNameInfo, &Self::mCalledPartyNameInfo,
                                 &Self::mOriginalCalledPartyNameInfo, &Self::mLastRedirectingPartyNameInfo,
                                 CtiSig::cut(&Self::mCallingPartyDeviceName), &Self::mParkEventType, &Self::cgpnHuntMemberInfo,
                                 &Self::cdpnHuntMemberInfo, &Self::cgpnPath, &Self::cdpnPath);
    }
    static constexpr auto bufferDump()
    {
        typedef CtiApiHuntMemberInfo H;
        return CtiSig::dump(&Self::mDorvaneId, " LH=", &Self::mLineHandle, " GCH=", &Self::mGlobalCallHandle, " CH=",
                            &Self::mCallHandle, " ParkEventType = ", &Self::mParkEventType, " cgpnPU=", &Self::cgpnPath,
                            " cdpnPU=", &Self::cdpnPath, " cgpnHM-DN=", CtiSig::at(&Self::cgpnHuntMemberInfo, &H::mDn),
                            " cgpnHM-Part=", CtiSig::at(&Self::cgpnHuntMemberInfo, &H::mPartition), " cdpnHM-DN=",
                            CtiSig::at(&Self::cdpnHuntMemberInfo, &H::mDn), " cdpnHM-Part=",
                            CtiSig::at(&Self::cdpnHuntMemberInfo, &H::mPartition));
    }
};

// ---------------------------------------------------------------- park-number monitoring

class CtiCallParkMonitorDNInfoReq : public SdlSignal {
    CTI_STATION(CtiCallParkMonitorDNInfoReq)
    CtiAsyncResp mAsyncResp = 0;
    CtiMonitorDNType mMonitorDNType = static_cast<CtiMonitorDNType>(0);
    static constexpr auto wire() { return CtiSig::raw<8>(&Self::mAsyncResp, &Self::mMonitorDNType); }
    static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " mMonitorDNType=", &Self::mMonitorDNType); }
};

class CtiCallParkMonitorDNFetchReq : public SdlSignal {
    CTI_STATION(CtiCallParkMonitorDNFetchReq)
    uint32_t mEnumerationHandle = 0;
    uint32_t mNumDevices = 0;
    CtiAsyncResp mAsyncResp = 0;
    static constexpr auto wire() { return CtiSig::raw<12>(&Self::mEnumerationHandle, &Self::mNumDevices, &Self::mAsyncResp); }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " mEnumerationHandle=", &Self::mEnumerationHandle,
                            " mNumDevices=", &Self::mNumDevices);
    }
};

class CtiCallParkMonitorDNCloseReq : public SdlSignal {
    CTI_STATION(CtiCallParkMonitorDNCloseReq)
    uint32_t mEnumerationHandle = 0;
    CtiAsyncResp mAsyncResp = 0;
    static constexpr auto wire() { return CtiSig::raw<8>(&Self::mEnumerationHandle, &Self::mAsyncResp); }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("mEnumerationHandle=", &Self::mEnumerationHandle, " AsynsResponse = ", &Self::mAsyncResp);
    }
};

// A timer: its enumeration handle stays in the process; only the header travels.
class CtiCallParkMonitorDNListFetchTimeout : public SdlTimer {
    CTI_SIGNAL(CtiCallParkMonitorDNListFetchTimeout, SdlTimer, 0x8000)
    uint32_t mEnumerationHandle = 0;
    static constexpr auto bufferDump() { return CtiSig::dump("mEnumerationHandle=", &Self::mEnumerationHandle); }
};

class CtiCallParkRetrieveParkDNReq : public SdlSignal {
    CTI_STATION(CtiCallParkRetrieveParkDNReq)
    uint32_t mEnumerationHandle = 0;
    uint32_t mNumDevices = 0;
    static constexpr auto wire() { return CtiSig::raw<8>(&Self::mEnumerationHandle, &Self::mNumDevices); }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(" mEnumerationHandle=", &Self::mEnumerationHandle, " mNumDevices=", &Self::mNumDevices);
    }
};

// A page of park numbers: the count read is kept at most the page.
class CtiCallParkRetrieveParkDNRes : public SdlSignal {
    CTI_STATION(CtiCallParkRetrieveParkDNRes)
    static constexpr uint32_t kPage = 50;
    uint32_t mEnumerationHandle = 0;
    CCtiApiCtiLineDir mParkDNList[kPage];
    uint32_t mNodeIdList[kPage] = {};
    CCtiApiPartition mPartitionList[kPage];
    uint32_t mUniqueIdentifierList[kPage] = {};
    uint32_t mNumDevices = 0;
    bool mbMore = false;
    uint32_t mResult = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<6816>(&Self::mEnumerationHandle, &Self::mParkDNList, &Self::mNodeIdList, &Self::mPartitionList,
                                 &Self::mUniqueIdentifierList, CtiSig::clamped<kPage>(&Self::mNumDevices), &Self::mbMore,
                                 &Self::mResult);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("mEnumerationHandle=", &Self::mEnumerationHandle, " mNumDevices = ", &Self::mNumDevices, " mbMore=",
                            &Self::mbMore);
    }
};

struct StationParkMonitorResult {
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiLineHandle mLineHandle;
    uint32_t mResult = 0;
    static constexpr auto wire()
    {
        typedef StationParkMonitorResult R;
        return CtiSig::raw<16>(&R::mAsyncResp, &R::mLineHandle, &R::mResult);
    }
};
class CtiRegisterParkDNMonitorRes : public SdlSignal, public StationParkMonitorResult {
    CTI_STATION(CtiRegisterParkDNMonitorRes)
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " mResult=0x", ST_RESULT(mResult), ST_LH(mLineHandle));
    }
};
class CtiUnRegisterParkDNMonitorRes : public SdlSignal, public StationParkMonitorResult {
    CTI_STATION(CtiUnRegisterParkDNMonitorRes)
    static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " mResult=0x", ST_RESULT(mResult)); }
};

class CtiSubscribeForParkDNMonitoringInd : public SdlSignal {
    CTI_STATION(CtiSubscribeForParkDNMonitoringInd)
    SdlProcessId mCtiCallParkMgrPID;
    static constexpr auto wire() { return CtiSig::raw<20>(&Self::mCtiCallParkMgrPID); }
    static constexpr auto bufferDump() { return CtiSig::dump(); }
};
class CtiUnSubscribeForParkDNMonitoringInd : public SdlSignal {
    CTI_STATION(CtiUnSubscribeForParkDNMonitoringInd)
    static constexpr auto bufferDump() { return CtiSig::dump(); }
};

// ---------------------------------------------------------------- pickup notification

struct StationPickupRegistration {
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiCtiLineDir mPickupGroupDN;
    CCtiApiPartition mPickupGroupPartition;
    SdlProcessId mCtiHandlerPid;
    static constexpr auto wire()
    {
        typedef StationPickupRegistration R;
        return CtiSig::raw<152>(&R::mAsyncResp, CtiSig::cut(&R::mPickupGroupDN), CtiSig::cut(&R::mPickupGroupPartition),
                                &R::mCtiHandlerPid);
    }
    static constexpr auto bufferDump()
    {
        typedef StationPickupRegistration R;
        return CtiSig::dump("AsyncResponse=", &R::mAsyncResp, "mPickupGroupDN=", &R::mPickupGroupDN, "mPickupGroupPartition=",
                            &R::mPickupGroupPartition);
    }
};
class CtiProviderPickupNotificationRegisterRequest : public SdlSignal, public StationPickupRegistration {
    CTI_STATION(CtiProviderPickupNotificationRegisterRequest)
};
class CtiProviderPickupNotificationUnRegisterRequest : public SdlSignal, public StationPickupRegistration {
    CTI_STATION(CtiProviderPickupNotificationUnRegisterRequest)
};

// The two answers differ only in the name of their process field.
class CtiProviderPickupNotificationRegisterResponse : public SdlSignal {
    CTI_STATION(CtiProviderPickupNotificationRegisterResponse)
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mCtiHandlerPid;
    uint32_t mResult = 0;
    static constexpr auto wire() { return CtiSig::raw<28>(&Self::mAsyncResp, &Self::mCtiHandlerPid, &Self::mResult); }
    static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " Result=0x", ST_RESULT(mResult)); }
};
// Registered under a shorter name.
class CtiProviderPickupNotificationUnRegisterResponse : public SdlSignal, public StationCallResult {
    CTI_STATION(CtiProviderPickupNotificationUnRegisterResponse)
    static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &Self::mAsyncResp, " Result=0x", ST_RESULT(mResult)); }
};

class CtiProviderPickupNotificationRegistrationClosedEvent : public SdlSignal {
    CTI_STATION(CtiProviderPickupNotificationRegistrationClosedEvent)
    CCtiApiCtiLineDir mPickupGroupDN;
    CCtiApiPartition mPickupGroupPartition;
    uint32_t mReason = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<132>(CtiSig::cut(&Self::mPickupGroupDN), CtiSig::cut(&Self::mPickupGroupPartition), &Self::mReason);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump("pkGpDN =", &Self::mPickupGroupDN, "pkupPart =", &Self::mPickupGroupPartition, "reason=", &Self::mReason);
    }
};

class CtiProviderPickupAlertNotify : public SdlSignal {
    CTI_STATION(CtiProviderPickupAlertNotify)
    CCtiApiPartyDnInfo mCallingPartyInfo;
    CtiNameInfo mCallingPartyNameInfo;
    CCtiApiPartyDnInfo mCalledPartyInfo;
    CtiNameInfo mCalledPartyNameInfo;
    CCtiApiCtiLineDir mCallPickupGroupNumber;
    CCtiApiPartition mCallPickupGroupPartition;
    CCtiApiGlobalCallHandle mGlobalCallHandle;
    CtiEndpointType mFarEndPointType = CtiEndpointType_Unknown;
    int32_t mTransactionId = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<2128>(&Self::mCallingPartyInfo, &Self::mCallingPartyNameInfo, &Self::mCalledPartyInfo,
                                 &Self::mCalledPartyNameInfo, CtiSig::cut(&Self::mCallPickupGroupNumber),
                                 CtiSig::cut(&Self::mCallPickupGroupPartition), &Self::mGlobalCallHandle,
                                 &Self::mFarEndPointType, &Self::mTransactionId);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(" pickupGroupDN =", &Self::mCallPickupGroupNumber, " pickupGroupPartition =",
                            &Self::mCallPickupGroupPartition, " farEndPointType = ", &Self::mFarEndPointType);
    }
};

#undef ST_LH
#undef ST_RESULT
#undef CTI_STATION
