#pragma once
// Call-control event parameters of the new-call, call-state and
// call-information-change events, in the API's fixed-array values.

#include "CtiInterface/CtiInterface_CommonTypes.h"
#include "Utilities/CtiZqList.h"

// Field groups that the parameters and the records built from them hold
// alike; a record takes each group over as it is.

// The call and its presentation, in every event.
struct CtiCallEventIds {
    SdlNodeId dorvaneId = 0;
    CCtiApiLineHandle lineHandle;
    CCtiApiGlobalCallHandle globalCallHandle;
    CCtiApiCallHandle callHandle;
    CtiCallReason callReason = static_cast<CtiCallReason>(0);
    bool bRemoteInUse = false;
    bool bPrivacy = false;
    CtiFeature callWithFeature = 0;
};

// The call's state and far end, in the new-call and call-state events.
struct CtiCallEventState {
    CtiCallState callState = CtiUnknownState;
    CTI_UINT auxilaryData = 0;
    SdlNodeId farEndpointDorvaneId = 0;
    CtiEndpointType endpointType = CtiEndpointType_Unknown;
    CtiIpAddrMode ipAddrMode = DeviceIpAddrMode_ipv4;
    bool bIsC = false;
    CTI_ULONG callingPartyIpAddr = 0;
};

// The line and the parties' multimedia capabilities, in the new-call and
// call-information-change events.
struct CtiCallEventMultiMedia {
    CtiApiCallAttributeTypes callAttributeType = 0;
    CCtiApiLineId lineId;
    CCtiApiDeviceCallMultiMediaCap callingPartyMultiMediaCap;
    CCtiApiDeviceCallMultiMediaCap calledPartyMultiMediaCap;
    CTI_UINT callingPartyMultiMediaBitMask = 0;
    CTI_UINT calledPartyMultiMediaBitMask = 0;
};

// Fields shared by the three parameter records.
struct CtiCallEventSigsCommon : CtiCallEventIds {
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

struct CtiNewCallEventSigs : CtiCallEventSigsCommon, CtiCallEventState, CtiCallEventMultiMedia {
    CCtiApiDeviceName deviceName;
    CCtiApiCallHandle heldCallHandle;
    CtiCallOrigin callOrigin = static_cast<CtiCallOrigin>(0);
    CtiUserToUserData userData;
    bool callPresentable = false;
    CTI_UINT featurePriority = 0;
    CCtiApiIpv6Addr callingPartyIpAddrV6;
    CCtiApiCallReference UniqueProtocolCallRef;
    CCtiApiSessionID sessionId;
};

struct CtiCallStateEventSigs : CtiCallEventSigsCommon, CtiCallEventState {
    CtiCallStateChangeCause stateChangeCause = CtiCauseNoError;
    CCtiApiPartyDnInfo redirectionDestinationCdpnInfo;
    CCtiApiPartyDisplayNameInfo redirectionDestinationPartyNameInfo;
    CtiZqSsFeature zqSsFeature = 0;
    CtiOverallCallSecurityStatus OverallCallSecurityStatus = CtiOverallCallSecurityStatus_Unknown;
    CtiApiCallSelectStatus callSelectStatus = CtiCallSelectStatus_None;
    CtiApiHuntListCallClearedAtMember huntCallClearedAtMember = CtiApiHuntListCallClearedAtMember_NotApplicable;
    CCtiApiIpv6Addr callingPartyIpAddrV6;
    CtiApiHuntMemberInfo cdpnHuntMemberInfo;
    CCtiApiDeviceName calledPartyDeviceName;
};

struct CtiCallInfoChangeEventSigs : CtiCallEventSigsCommon, CtiCallEventMultiMedia {
    bool callingPartyInfoChange = false;
    bool calledPartyInfoChange = false;
    CtiEndpointType farEndpointType = CtiEndpointType_Unknown;
    CtiApiHuntMemberInfo cdpnHuntMemberInfo;
    CCtiApiDeviceName calledPartyDeviceName;
    CTI_UINT toneChange = 0;
    CTI_UINT tone = 0;
    CCtiApiSessionID sessionId;
};
