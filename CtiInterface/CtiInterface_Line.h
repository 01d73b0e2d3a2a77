#pragma once
// Line-family API classes: line, line-call and call requests, responses and
// events.

#include "CtiInterface/CtiApiClasses_Line.h"
#include "CtiInterface/CtiApiObject.h"

#define LineOpenRequest_FIELDS(F)          \
    F(CCtiApiDeviceName, mDeviceName)      \
    F(CCtiApiCtiLineDir, mLineName)        \
    F(CTI_UINT, mAutoAcceptStatus)         \
    F(CCtiApiPartition, mPartition)
CTI_API_FIELDS(LineOpenRequest, LineOpenRequest_FIELDS)

#define LineOpenResponse_FIELDS(F) F(CTI_UINT, mAutoAcceptStatus)
CTI_API_FIELDS(LineOpenResponse, LineOpenResponse_FIELDS)

// The three events that carry a media session id.
#define LineCallSessionId_FIELDS(F) F(CCtiApiSessionID, mSessionId)
CTI_API_FIELDS(LineNewCallEvent, LineCallSessionId_FIELDS)
CTI_API_FIELDS(LineExistingCallEvent, LineCallSessionId_FIELDS)
CTI_API_FIELDS(LineCallPartyInfoChangedEvent, LineCallSessionId_FIELDS)

CTI_API_LINE_CLASSES(CTI_API_DECLARE_CLASS)
