#pragma once
// A call the session makes up itself (a parked call it watches): the
// values a station's notice would carry, which the session turns into a
// station-style notice for its own call events.

#include <cstdint>

#include "CtiInterface/CtiInterface_CommonTypes.h"

namespace session {

// A presentation indicator; 2 is restricted.
using PresInd = uint32_t;
constexpr PresInd kPresentationRestricted = 2;

struct FabricatedCall {
    unsigned long dorvaneId = 0;
    CCtiApiGlobalCallHandle globalCallHandle;
    CCtiApiLineHandle lineHandle;
    CCtiApiCallHandle callHandle;

    CCtiApiCtiLineDir callingParty, calledParty, originalCalledParty, lastRedirectingParty;
    CCtiApiCtiLineDir calledPartyVMbox, originalCalledPartyVMbox, lastRedirectingPartyVMbox;

    CCtiApiPartyDisplayNameInfo callingPartyName, calledPartyName, originalCalledPartyName, lastRedirectingPartyName;
    CCtiApiDeviceName callingdeviceName;
    CtiCallState callState = CtiUnknownState;

    CCtiApiCtiLineDir uCgPn, uCdPn, uOCdPn, uLRPn;
    PresInd cgpnPi = 0, cdpnPi = 0, ocdpnPi = 0, lrpnPi = 0;
    uint32_t callReason = 0;
    CCtiApiPartition cgPartition, cdPartition, oCdPartition, lrpPartition;

    CtiApiHuntMemberInfo cgpnHMInfo, cdpnHMInfo;
    CtiApiPatternUsage cgpnPU = 0, cdpnPU = 0;
};

}  // namespace session
