#pragma once
// Call event records built from call-control event parameters: every value
// is turned into its bounded CTI form, and every count from the parameters
// is bounded by its field's capacity before it indexes anything. The field
// groups the parameters and records share are taken over as they are.

#include "CtiInterface/CTIPartyInfo.h"
#include "CtiInterface/CtiNewCallEventDump.h"
#include "signals/ccvalues/CtiCallEventSigs.h"

// Fields shared by the three records: the call and its parties.
struct CtiCallEventMsgCommon : CtiCallEventIds {
    CTICallingPartyInfo callingPartyInfo;
    CTICalledPartyInfo calledPartyInfo;
    CTILastRedirectingPartyInfo lastRedirectingPartyInfo;
    CTIOriginalCalledPartyInfo originalCalledPartyInfo;

protected:
    CtiCallEventMsgCommon() = default;
    template <class Sigs>
    explicit CtiCallEventMsgCommon(const Sigs& p);
};

struct CtiNewCallEventMsg : CtiCallEventMsgCommon, CtiCallEventState, CtiCallEventMultiMedia {
    CtiNewCallEventMsg() = default;
    explicit CtiNewCallEventMsg(const CtiNewCallEventSigs& p);

    CCtiApiCallHandle heldCallHandle;
    CtiCallOrigin callOrigin = static_cast<CtiCallOrigin>(0);
    CtiUserToUserData userData;
    bool callPresentable = false;
    CTI_UINT featurePriority = 0;
    CCtiApiCallReference UniqueProtocolCallRef;
    CCtiApiIpv6Addr callingPartyIpAddrV6;
    CTIDeviceName deviceName;
    CCtiApiSessionID sessionId;

    // The record's own trace text; it leaves the buffer in hexadecimal.
    void dumpData(SdlDumpDataBuffer& b) const { dumpNewCallEvent(b, *this); }
};

struct CtiCallStateEventMsg : CtiCallEventMsgCommon, CtiCallEventState {
    CtiCallStateEventMsg() = default;
    explicit CtiCallStateEventMsg(const CtiCallStateEventSigs& p);

    CtiCallStateChangeCause stateChangeCause = CtiCauseNoError;
    CtiZqSsFeature zqSsFeature = 0;
    CtiOverallCallSecurityStatus OverallCallSecurityStatus = CtiOverallCallSecurityStatus_Unknown;
    CtiApiCallSelectStatus callSelectStatus = CtiCallSelectStatus_None;
    CtiApiHuntListCallClearedAtMember huntCallClearedAtMember = CtiApiHuntListCallClearedAtMember_NotApplicable;
    CCtiApiIpv6Addr callingPartyIpAddrV6;
    CTIRedirectDestinationPartyInfo redirectionDestinationInfo;
};

struct CtiCallInfoChangeEventMsg : CtiCallEventMsgCommon, CtiCallEventMultiMedia {
    CtiCallInfoChangeEventMsg() = default;
    explicit CtiCallInfoChangeEventMsg(const CtiCallInfoChangeEventSigs& p);

    CtiEndpointType farEndpointType = CtiEndpointType_Unknown;
    bool callingPartyInfoChange = false;
    bool calledPartyInfoChange = false;
    CCtiApiSessionID sessionId;
};
