#pragma once
// A new call as a call between two phones gives it: short numbers and
// names, the device names, most items empty.

#include "CtiInterface/CtiInterface_Line.h"

namespace plexor::bench {

inline CCtiApiLineNewCallEvent typicalNewCall()
{
    CCtiApiLineNewCallEvent e;
    e.mApiLineHandle = CCtiApiLineHandle(1, 2);
    e.mbLineHandleSpecified = true;
    e.mCallHandle = CCtiApiCallHandle(3, 4);
    e.mState = static_cast<CtiCallState>(2);
    e.mDeviceName = "SEP000000001234";
    e.mCallingPartyInfo.dn = e.mCallingPartyInfo.unmodifiedDn = "1234";
    e.mCalledPartyInfo.dn = e.mCalledPartyInfo.unmodifiedDn = "5678";
    e.mOriginalCalledPartyInfo.dn = e.mOriginalCalledPartyInfo.unmodifiedDn = "5678";
    e.mCallingPartyName.displayName = "Caller 1234";
    e.mCallingPartyName.unicodeDisplayName = L"Caller 1234";
    e.mCalledPartyName.displayName = "Callee 5678";
    e.mCallingPartyDeviceName = "SEP000000001234";
    e.mGlobalizedCallingPartyNumber = "1234";
    e.mLineId.mLineDir = "1234";
    e.mUniqueProtocolCallRef = "0000000000000001";
    return e;
}

}  // namespace plexor::bench
