#pragma once
// Call event records built from call-control event parameters: every value
// is turned into its bounded CTI form, and every count from the parameters
// is bounded by its field's capacity before it indexes anything.

#include "CtiInterface/CTIPartyInfo.h"
#include "signals/ccvalues/CtiCallEventSigs.h"

struct CtiNewCallEventMsg {
    CtiNewCallEventMsg() = default;
    explicit CtiNewCallEventMsg(const CtiNewCallEventSigs& p);

    SdlNodeId dorvaneId = 0;
    CCtiApiLineHandle lineHandle;
    CCtiApiGlobalCallHandle globalCallHandle;
    CCtiApiCallHandle callHandle;
    CCtiApiCallHandle heldCallHandle;
    CtiCallState callState = CtiUnknownState;
    CtiCallReason callReason = static_cast<CtiCallReason>(0);
    CtiCallOrigin callOrigin = static_cast<CtiCallOrigin>(0);
    CtiUserToUserData userData;
    CTI_UINT auxilaryData = 0;
    SdlNodeId farEndpointDorvaneId = 0;
    CtiEndpointType endpointType = CtiEndpointType_Unknown;
    bool bRemoteInUse = false;
    bool bPrivacy = false;
    bool callPresentable = false;
    CTI_UINT featurePriority = 0;
    CtiFeature callWithFeature = 0;
    CtiApiCallAttributeTypes callAttributeType = 0;
    CCtiApiLineId lineId;
    CtiIpAddrMode ipAddrMode = DeviceIpAddrMode_ipv4;
    bool bIsC = false;
    CCtiApiCallReference UniqueProtocolCallRef;
    CTI_ULONG callingPartyIpAddr = 0;
    CCtiApiIpv6Addr callingPartyIpAddrV6;
    CCtiApiDeviceCallMultiMediaCap callingPartyMultiMediaCap;
    CCtiApiDeviceCallMultiMediaCap calledPartyMultiMediaCap;
    CTI_UINT callingPartyMultiMediaBitMask = 0;
    CTI_UINT calledPartyMultiMediaBitMask = 0;
    CTIDeviceName deviceName;
    CTICallingPartyInfo callingPartyInfo;
    CTICalledPartyInfo calledPartyInfo;
    CTILastRedirectingPartyInfo lastRedirectingPartyInfo;
    CTIOriginalCalledPartyInfo originalCalledPartyInfo;
    CCtiApiSessionID sessionId;
};

struct CtiCallStateEventMsg {
    CtiCallStateEventMsg() = default;
    explicit CtiCallStateEventMsg(const CtiCallStateEventSigs& p);

    SdlNodeId dorvaneId = 0;
    CCtiApiLineHandle lineHandle;
    CCtiApiGlobalCallHandle globalCallHandle;
    CCtiApiCallHandle callHandle;
    CtiCallState callState = CtiUnknownState;
    CtiCallReason callReason = static_cast<CtiCallReason>(0);
    CtiCallStateChangeCause stateChangeCause = CtiCauseNoError;
    CTI_UINT auxilaryData = 0;
    SdlNodeId farEndpointDorvaneId = 0;
    CtiEndpointType endpointType = CtiEndpointType_Unknown;
    CtiZqSsFeature zqSsFeature = 0;
    CtiOverallCallSecurityStatus OverallCallSecurityStatus = CtiOverallCallSecurityStatus_Unknown;
    bool bRemoteInUse = false;
    bool bPrivacy = false;
    CtiApiCallSelectStatus callSelectStatus = CtiCallSelectStatus_None;
    CtiFeature callWithFeature = 0;
    CtiApiHuntListCallClearedAtMember huntCallClearedAtMember = CtiApiHuntListCallClearedAtMember_NotApplicable;
    CtiIpAddrMode ipAddrMode = DeviceIpAddrMode_ipv4;
    bool bIsC = false;
    CTI_ULONG callingPartyIpAddr = 0;
    CCtiApiIpv6Addr callingPartyIpAddrV6;
    CTICallingPartyInfo callingPartyInfo;
    CTICalledPartyInfo calledPartyInfo;
    CTILastRedirectingPartyInfo lastRedirectingPartyInfo;
    CTIOriginalCalledPartyInfo originalCalledPartyInfo;
    CTIRedirectDestinationPartyInfo redirectionDestinationInfo;
};

struct CtiCallInfoChangeEventMsg {
    CtiCallInfoChangeEventMsg() = default;
    explicit CtiCallInfoChangeEventMsg(const CtiCallInfoChangeEventSigs& p);

    SdlNodeId dorvaneId = 0;
    CCtiApiLineHandle lineHandle;
    CCtiApiGlobalCallHandle globalCallHandle;
    CCtiApiCallHandle callHandle;
    CtiEndpointType farEndpointType = CtiEndpointType_Unknown;
    CtiCallReason callReason = static_cast<CtiCallReason>(0);
    bool bRemoteInUse = false;
    bool bPrivacy = false;
    CtiFeature callWithFeature = 0;
    CCtiApiLineId lineId;
    CtiApiCallAttributeTypes callAttributeType = 0;
    bool callingPartyInfoChange = false;
    bool calledPartyInfoChange = false;
    CCtiApiDeviceCallMultiMediaCap callingPartyMultiMediaCap;
    CCtiApiDeviceCallMultiMediaCap calledPartyMultiMediaCap;
    CTI_UINT callingPartyMultiMediaBitMask = 0;
    CTI_UINT calledPartyMultiMediaBitMask = 0;
    CTICallingPartyInfo callingPartyInfo;
    CTICalledPartyInfo calledPartyInfo;
    CTILastRedirectingPartyInfo lastRedirectingPartyInfo;
    CTIOriginalCalledPartyInfo originalCalledPartyInfo;
    CCtiApiSessionID sessionId;
};
