#pragma once
// Line-family API classes: line, line-call and call requests, responses and
// events.

#include "CtiInterface/CtiApiClasses_Line.h"
#include "CtiInterface/CtiApiObject.h"

// One line as the line-information messages describe it.
struct CCtiApiLineInfo {
    CCtiApiCtiLineDir mDN;
    CCtiApiLineDirName mDisplayName;
    CTI_UINT mPermanentLineId = 0;
    CTI_UINT mMaxNumCalls = 0;
    CTI_UINT mLineInstance = 0;
    CTI_UINT mBusyTrigger = 0;
    CCtiApiUnicodeLineDirName mUnicodeDisplayName;
    CCtiApiPartition mPartition;
    bool mbDNRestricted = false;
    CTI_UINT mAutoAnswer = 0;
    CTI_UINT mDNUsage = 0;
    CCtiApiIntercomSpeeddial mIntercomSpeeddial;
    CTI_UINT mRecordingFlag = 0;
    CCtiApiLineDirName mLineLabel;
    CCtiApiUnicodeLineDirName mUnicodeLineLabel;
    CCtiApiCtiLineDir mVMPilotDir;
    CCtiApiCtiLineDir mPickupGroupDN;
    CCtiApiPartition mPickupGroupPartition;
    bool operator==(const CCtiApiLineInfo&) const = default;
};

// Which line and call events a client wants: 40 flags in wire order, with
// the tone number at word 3.
#define CTI_LINE_EVENT_FILTER_FLAGS(X)                                                                        \
    X(bCallStateChanged) X(bDtmf) X(bRing) X(bGlobalCallHandleChanged) X(bPartyInfoChanged)                  \
    X(bExistingCallEvent) X(bNewCallEvent) X(bLineForwardStatus) X(bTransferStarted) X(bTransferEnded)      \
    X(bTransferFailed) X(bConferenceStarted) X(bConferenceEnded) X(bConferenceFailed) X(bBargeStarted)      \
    X(bBargeEnded) X(bCBargeStarted) X(bCBargeEnded) X(bPrivacyChanged) X(bCallSelectChanged)               \
    X(bExistingCallCompleted) X(bHoldReversion) X(bFlag28) X(bFlag29) X(bMonitoringStarted)                 \
    X(bMonitoringEnded) X(bRecordingStarted) X(bRecordingEnded) X(bCallAttributeInfo)                       \
    X(bCallSecurityStatusUpdate) X(bCallPresentEvent) X(bCallFeatureCancelledEvent) X(bLineParkStatusEvent) \
    X(bLineHuntCallStatusEvent) X(bMonitorTerminatedEvent) X(bCallOrphanStatusEvent)                        \
    X(bCallMonitorUpdatedEvent) X(bSendMediaToBIBEvents) X(bPlayAnnouncementEvents) X(bCallRecordingFailedEvent)
struct CCtiApiLineEventFilter {
#define CTI_FILTER_FLAG(name) bool name = false;
    CTI_LINE_EVENT_FILTER_FLAGS(CTI_FILTER_FLAG)
#undef CTI_FILTER_FLAG
    CTI_UINT dwToneChanged = 0;
    bool operator==(const CCtiApiLineEventFilter&) const = default;
};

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
