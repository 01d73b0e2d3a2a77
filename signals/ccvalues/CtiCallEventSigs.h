#pragma once
// Call-control event parameters of the new-call, call-state and
// call-information-change events, in the API's fixed-array values.

#include "CtiInterface/CtiInterface_CommonTypes.h"
#include "Utilities/CtiZqList.h"

// Fields shared by the three parameter records.
struct CtiCallEventSigsCommon {
    SdlNodeId dorvaneId = 0;
    CCtiApiLineHandle lineHandle;
    CCtiApiGlobalCallHandle globalCallHandle;
    CCtiApiCallHandle callHandle;
    CtiCallReason callReason = static_cast<CtiCallReason>(0);
    bool bRemoteInUse = false;
    bool bPrivacy = false;
    CtiFeature callWithFeature = 0;
    CCtiApiPartyDnInfo callingPartyInfo;
    CCtiApiPartyDnInfo calledPartyInfo;
    CCtiApiPartyDnInfo originalCalledPartyInfo;
    CCtiApiPartyDnInfo lastRedirectingNumberInfo;
    CCtiApiPartyDisplayNameInfo callingPartyNameInfo;
    CCtiApiPartyDisplayNameInfo calledPartyNameInfo;
    CCtiApiPartyDisplayNameInfo originalCalledPartyNameInfo;
    CCtiApiPartyDisplayNameInfo lastRedirectingPartyNameInfo;
    CCtiApiDeviceName callingPartyDeviceName;
    CCtiApiCtiLineDir globalizedCallingPartyNumber;
    CtiApiHuntMemberInfo cgpnHuntMemberInfo;
    CtiApiPatternUsage cgpnPath = 0;
    CtiApiPatternUsage cdpnPath = 0;
    CCtiApiDeviceName mediaDeviceName;
    CCtiApiMediaResourceID mediaResourceId;
};

struct CtiNewCallEventSigs : CtiCallEventSigsCommon {
    CCtiApiDeviceName deviceName;
    CCtiApiCallHandle heldCallHandle;
    CtiCallState callState = CtiUnknownState;
    CtiCallOrigin callOrigin = static_cast<CtiCallOrigin>(0);
    CtiUserToUserData userData;
    CTI_UINT auxilaryData = 0;
    SdlNodeId farEndpointDorvaneId = 0;
    CtiEndpointType endpointType = CtiEndpointType_Unknown;
    CtiApiCallAttributeTypes callAttributeType = 0;
    CTI_ULONG callingPartyIpAddr = 0;
    CCtiApiLineId lineId;
    bool callPresentable = false;
    CTI_UINT featurePriority = 0;
    CCtiApiIpv6Addr callingPartyIpAddrV6;
    CtiIpAddrMode ipAddrMode = DeviceIpAddrMode_ipv4;
    bool bIsC = false;
    CCtiApiCallReference UniqueProtocolCallRef;
    CCtiApiDeviceCallMultiMediaCap callingPartyMultiMediaCap;
    CCtiApiDeviceCallMultiMediaCap calledPartyMultiMediaCap;
    CTI_UINT callingPartyMultiMediaBitMask = 0;
    CTI_UINT calledPartyMultiMediaBitMask = 0;
    CCtiApiSessionID sessionId;
};

struct CtiCallStateEventSigs : CtiCallEventSigsCommon {
    CtiCallState callState = CtiUnknownState;
    CtiCallStateChangeCause stateChangeCause = CtiCauseNoError;
    CTI_UINT auxilaryData = 0;
    SdlNodeId farEndpointDorvaneId = 0;
    CtiEndpointType endpointType = CtiEndpointType_Unknown;
    CCtiApiPartyDnInfo redirectionDestinationCdpnInfo;
    CCtiApiPartyDisplayNameInfo redirectionDestinationPartyNameInfo;
    CtiZqSsFeature zqSsFeature = 0;
    CtiOverallCallSecurityStatus OverallCallSecurityStatus = CtiOverallCallSecurityStatus_Unknown;
    CtiApiCallSelectStatus callSelectStatus = CtiCallSelectStatus_None;
    CTI_ULONG callingPartyIpAddr = 0;
    CtiApiHuntListCallClearedAtMember huntCallClearedAtMember = CtiApiHuntListCallClearedAtMember_NotApplicable;
    CCtiApiIpv6Addr callingPartyIpAddrV6;
    CtiIpAddrMode ipAddrMode = DeviceIpAddrMode_ipv4;
    bool bIsC = false;
    CtiApiHuntMemberInfo cdpnHuntMemberInfo;
    CCtiApiDeviceName calledPartyDeviceName;
};

struct CtiCallInfoChangeEventSigs : CtiCallEventSigsCommon {
    bool callingPartyInfoChange = false;
    bool calledPartyInfoChange = false;
    CtiEndpointType farEndpointType = CtiEndpointType_Unknown;
    CCtiApiLineId lineId;
    CtiApiHuntMemberInfo cdpnHuntMemberInfo;
    CCtiApiDeviceName calledPartyDeviceName;
    CtiApiCallAttributeTypes callAttributeType = 0;
    CCtiApiDeviceCallMultiMediaCap callingPartyMultiMediaCap;
    CCtiApiDeviceCallMultiMediaCap calledPartyMultiMediaCap;
    CTI_UINT callingPartyMultiMediaBitMask = 0;
    CTI_UINT calledPartyMultiMediaBitMask = 0;
    CTI_UINT toneChange = 0;
    CTI_UINT tone = 0;
    CCtiApiSessionID sessionId;
};
