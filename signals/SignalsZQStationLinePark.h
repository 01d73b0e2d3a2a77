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
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<100>(&S::mCtiInterface, &S::mCallHandle, &S::mLineHandle, CtiSig::cut(&S::mCallParkDN),
                                &S::mCallParkType, &S::mAsyncResp);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), " mCallParkDN=", &S::mCallParkDN,
                            " mCallParkType=", &S::mCallParkType);
    }
};

class CtiLineCallParkRes : public SdlSignal {
    CTI_STATION(CtiLineCallParkRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiCtiLineDir mCallParkDN;
    CCtiApiPartition mParkPartition;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<136>(&S::mAsyncResp, CtiSig::cut(&S::mCallParkDN), CtiSig::cut(&S::mParkPartition), &S::mResult);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " mResult=", ST_RESULT(mResult), " mCallParkDN=",
                            &S::mCallParkDN, " parkPartition = ", &S::mParkPartition);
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
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<40>(&S::mCtiInterface, &S::mLineHandle, &S::mGCH, &S::mAsyncResp),
                            CtiSig::fields(&S::mCallParms));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), " GCH=", &S::mGCH, " CalledParty = ",
                            CtiSig::at(&S::mCallParms, &CtiCallParmsSigs::calledParty));
    }
};

class CtiLineCallUnParkRes : public SdlSignal {
    CTI_STATION(CtiLineCallUnParkRes)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mLineHandle;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<24>(&S::mAsyncResp, &S::mCallHandle, &S::mLineHandle, &S::mResult); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " Result=0x", ST_RESULT(mResult)); }
};

class CtiLineCallPickupRequest : public SdlSignal {
    CTI_STATION(CtiLineCallPickupRequest)
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    CCtiApiCtiLineDir mPickupGroupDN;
    CtiCallPickupType mPickupType = CtiCallPickupType_Pickup;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<92>(&S::mCtiInterface, &S::mLineHandle, CtiSig::cut(&S::mPickupGroupDN), &S::mPickupType,
                               &S::mAsyncResp);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, ST_LH(mLineHandle), " mPickupGroupDN=", &S::mPickupGroupDN,
                            " mPickupType=", &S::mPickupType);
    }
};

class CtiLineCallPickupResponse : public SdlSignal {
    CTI_STATION(CtiLineCallPickupResponse)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiLineHandle mLineHandle;
    CCtiApiGlobalCallHandle mGlobalCallHandle;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<24>(&S::mAsyncResp, &S::mLineHandle, &S::mGlobalCallHandle, &S::mResult);
    }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " mResult=", ST_RESULT(mResult)); }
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
    template <class S = CtiLineParkStatusEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<388>(&R::mLineHandle, &R::mGlobalCallHandle, CtiSig::cut(&R::mTransactionId), &R::mLineParkStatus,
                                CtiSig::cut(&R::mParkSlotDN), CtiSig::cut(&R::mParkSlotPartition), CtiSig::cut(&R::mParkedPartyDN),
                                CtiSig::cut(&R::mParkedPartyPartition), &R::mbExisting);
    }
};
class CtiLineParkStatusEventNotify : public SdlSignal, public CtiLineParkStatusEventSigs {
    CTI_STATION(CtiLineParkStatusEventNotify)
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(mLineHandle), " GCH=", &S::mGlobalCallHandle, " Transaction Id=", &S::mTransactionId,
                            " lineParkStatus=", &S::mLineParkStatus, " parkSlotDN=", &S::mParkSlotDN,
                            " parkSlotPartition=", &S::mParkSlotPartition, " parkedPartyDN= ", &S::mParkedPartyDN,
                            " parkedPartyPartition=", &S::mParkedPartyPartition, " bExisting=", &S::mbExisting);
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
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<4400>(&S::mDorvaneId, &S::mLineHandle, &S::mGlobalCallHandle, &S::mCallHandle,
                                 &S::mCallingPartyInfo, &S::mCalledPartyInfo, &S::mOriginalCalledPartyInfo,
                                 &S::mLastRedirectingNumberInfo, &S::mCallingPartyNameInfo, &S::mCalledPartyNameInfo,
                                 &S::mOriginalCalledPartyNameInfo, &S::mLastRedirectingPartyNameInfo,
                                 CtiSig::cut(&S::mCallingPartyDeviceName), &S::mParkEventType, &S::cgpnHuntMemberInfo,
                                 &S::cdpnHuntMemberInfo, &S::cgpnPath, &S::cdpnPath);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        typedef CtiApiHuntMemberInfo H;
        return CtiSig::dump(&S::mDorvaneId, " LH=", &S::mLineHandle, " GCH=", &S::mGlobalCallHandle, " CH=",
                            &S::mCallHandle, " ParkEventType = ", &S::mParkEventType, " cgpnPU=", &S::cgpnPath,
                            " cdpnPU=", &S::cdpnPath, " cgpnHM-DN=", CtiSig::at(&S::cgpnHuntMemberInfo, &H::mDn),
                            " cgpnHM-Part=", CtiSig::at(&S::cgpnHuntMemberInfo, &H::mPartition), " cdpnHM-DN=",
                            CtiSig::at(&S::cdpnHuntMemberInfo, &H::mDn), " cdpnHM-Part=",
                            CtiSig::at(&S::cdpnHuntMemberInfo, &H::mPartition));
    }
};

// ---------------------------------------------------------------- park-number monitoring

class CtiCallParkMonitorDNInfoReq : public SdlSignal {
    CTI_STATION(CtiCallParkMonitorDNInfoReq)
    CtiAsyncResp mAsyncResp = 0;
    CtiMonitorDNType mMonitorDNType = static_cast<CtiMonitorDNType>(0);
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mAsyncResp, &S::mMonitorDNType); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " mMonitorDNType=", &S::mMonitorDNType); }
};

class CtiCallParkMonitorDNFetchReq : public SdlSignal {
    CTI_STATION(CtiCallParkMonitorDNFetchReq)
    uint32_t mEnumerationHandle = 0;
    uint32_t mNumDevices = 0;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::mEnumerationHandle, &S::mNumDevices, &S::mAsyncResp); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " mEnumerationHandle=", &S::mEnumerationHandle,
                            " mNumDevices=", &S::mNumDevices);
    }
};

class CtiCallParkMonitorDNCloseReq : public SdlSignal {
    CTI_STATION(CtiCallParkMonitorDNCloseReq)
    uint32_t mEnumerationHandle = 0;
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mEnumerationHandle, &S::mAsyncResp); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("mEnumerationHandle=", &S::mEnumerationHandle, " AsynsResponse = ", &S::mAsyncResp);
    }
};

// A timer: its enumeration handle stays in the process; only the header travels.
class CtiCallParkMonitorDNListFetchTimeout : public SdlTimer {
    CTI_SIGNAL(CtiCallParkMonitorDNListFetchTimeout, SdlTimer, 0x8000)
    uint32_t mEnumerationHandle = 0;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("mEnumerationHandle=", &S::mEnumerationHandle); }
};

class CtiCallParkRetrieveParkDNReq : public SdlSignal {
    CTI_STATION(CtiCallParkRetrieveParkDNReq)
    uint32_t mEnumerationHandle = 0;
    uint32_t mNumDevices = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mEnumerationHandle, &S::mNumDevices); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" mEnumerationHandle=", &S::mEnumerationHandle, " mNumDevices=", &S::mNumDevices);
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
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<6816>(&S::mEnumerationHandle, &S::mParkDNList, &S::mNodeIdList, &S::mPartitionList,
                                 &S::mUniqueIdentifierList, CtiSig::clamped<kPage>(&S::mNumDevices), &S::mbMore,
                                 &S::mResult);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("mEnumerationHandle=", &S::mEnumerationHandle, " mNumDevices = ", &S::mNumDevices, " mbMore=",
                            &S::mbMore);
    }
};

struct StationParkMonitorResult {
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiLineHandle mLineHandle;
    uint32_t mResult = 0;
    template <class S = StationParkMonitorResult> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<16>(&R::mAsyncResp, &R::mLineHandle, &R::mResult);
    }
};
class CtiRegisterParkDNMonitorRes : public SdlSignal, public StationParkMonitorResult {
    CTI_STATION(CtiRegisterParkDNMonitorRes)
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " mResult=0x", ST_RESULT(mResult), ST_LH(mLineHandle));
    }
};
class CtiUnRegisterParkDNMonitorRes : public SdlSignal, public StationParkMonitorResult {
    CTI_STATION(CtiUnRegisterParkDNMonitorRes)
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " mResult=0x", ST_RESULT(mResult)); }
};

class CtiSubscribeForParkDNMonitoringInd : public SdlSignal {
    CTI_STATION(CtiSubscribeForParkDNMonitoringInd)
    SdlProcessId mCtiCallParkMgrPID;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<20>(&S::mCtiCallParkMgrPID); }
    template <class S = CtiSubscribeForParkDNMonitoringInd> static constexpr auto bufferDump() { return CtiSig::dump(); }
};
class CtiUnSubscribeForParkDNMonitoringInd : public SdlSignal {
    CTI_STATION(CtiUnSubscribeForParkDNMonitoringInd)
    template <class S = CtiUnSubscribeForParkDNMonitoringInd> static constexpr auto bufferDump() { return CtiSig::dump(); }
};

// ---------------------------------------------------------------- pickup notification

struct StationPickupRegistration {
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiCtiLineDir mPickupGroupDN;
    CCtiApiPartition mPickupGroupPartition;
    SdlProcessId mCtiHandlerPid;
    template <class S = StationPickupRegistration> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<152>(&R::mAsyncResp, CtiSig::cut(&R::mPickupGroupDN), CtiSig::cut(&R::mPickupGroupPartition),
                                &R::mCtiHandlerPid);
    }
    template <class S = StationPickupRegistration> static constexpr auto bufferDump()
    {
        typedef S R;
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
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<28>(&S::mAsyncResp, &S::mCtiHandlerPid, &S::mResult); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " Result=0x", ST_RESULT(mResult)); }
};
// Registered under a shorter name.
class CtiProviderPickupNotificationUnRegisterResponse : public SdlSignal, public StationCallResult {
    CTI_STATION(CtiProviderPickupNotificationUnRegisterResponse)
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("AsyncResponse=", &S::mAsyncResp, " Result=0x", ST_RESULT(mResult)); }
};

class CtiProviderPickupNotificationRegistrationClosedEvent : public SdlSignal {
    CTI_STATION(CtiProviderPickupNotificationRegistrationClosedEvent)
    CCtiApiCtiLineDir mPickupGroupDN;
    CCtiApiPartition mPickupGroupPartition;
    uint32_t mReason = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<132>(CtiSig::cut(&S::mPickupGroupDN), CtiSig::cut(&S::mPickupGroupPartition), &S::mReason);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("pkGpDN =", &S::mPickupGroupDN, "pkupPart =", &S::mPickupGroupPartition, "reason=", &S::mReason);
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
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<2128>(&S::mCallingPartyInfo, &S::mCallingPartyNameInfo, &S::mCalledPartyInfo,
                                 &S::mCalledPartyNameInfo, CtiSig::cut(&S::mCallPickupGroupNumber),
                                 CtiSig::cut(&S::mCallPickupGroupPartition), &S::mGlobalCallHandle,
                                 &S::mFarEndPointType, &S::mTransactionId);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" pickupGroupDN =", &S::mCallPickupGroupNumber, " pickupGroupPartition =",
                            &S::mCallPickupGroupPartition, " farEndPointType = ", &S::mFarEndPointType);
    }
};

#undef ST_LH
#undef ST_RESULT
#undef CTI_STATION
