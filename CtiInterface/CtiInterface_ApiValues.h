#pragma once
// Value records that the device and line API classes carry: the device and
// line descriptions, the event filters, and the fixed-room lists.

#include <vector>

#include "CtiInterface/CtiInterface_CommonTypes.h"

// One device as the device-information messages describe it.
struct CCtiApiDeviceInfo {
    CCtiApiDeviceName mDeviceName;
    CTI_UINT mDeviceType = 0;
    bool mbRegistrationAllowed = false;
    CTI_UINT mDeviceId = 0;
    CTI_UINT mDeviceLocale = 0;
    CTI_UINT mProtocol = 0;
    bool mbDeviceRestricted = false;
    CCtiApiAltScript mAltScript;
    CCtiApiLineDirName mDeviceTypeName;
    CTI_UINT mDNDOption = 0;
    CTI_UINT mOutboundCallRollOverMode = 0;
    bool mbBIBEnabled = false;
    CtiIpAddrMode mDeviceIpAddrMode = DeviceIpAddrMode_ipv4;
    CTI_UINT mDeviceSupportsFeature = 0;
    bool mbIsVisitingDevice = false;
    bool operator==(const CCtiApiDeviceInfo&) const = default;
};

// Which device events a client wants, in wire order.
#define CTI_DEVICE_EVENT_FILTER_FLAGS(X)                                                                       \
    X(bDeviceModeChanged) X(bKeyPressed) X(bFeatureButtonPressed) X(bLampModeChanged) X(bRingModeChanged)      \
    X(bDisplayChanged) X(bStartTransmission) X(bStopTransmission) X(bStartReception) X(bStopReception)         \
    X(bSoftkeyPressed) X(bOpenLogicalChannel) X(bDeviceData) X(bMediaResourceAllocated)                      \
    X(bMediaResourceDeallocated) X(bMediaResourceUpdated) X(bMediaConnectionAdded) X(bMediaConnectionRemoved) \
    X(bExistingMediaResource) X(bExistingMediaResourceCompleted) X(bSnapshotEvents) X(bReceptionKeyEvent)     \
    X(bTransmissionKeyEvent) X(bDeviceIdleState) X(bDeviceActiveState) X(bDeviceAlertingState)                \
    X(bDeviceHeldState) X(bDeviceWhisperState) X(bDeviceDNDStatusChange) X(bDeviceDNDOptionChange)            \
    X(bDeviceOpenMediaPortForCallEvent) X(bDeviceMultiMediaStreamsInfo) X(bDeviceHuntLogStatusChange)
struct CCtiApiDeviceEventFilter {
#define CTI_FILTER_FLAG(name) bool name = false;
    CTI_DEVICE_EVENT_FILTER_FLAGS(CTI_FILTER_FLAG)
#undef CTI_FILTER_FLAG
    bool operator==(const CCtiApiDeviceEventFilter&) const = default;
};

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

// The device's calls and their security, as a snapshot reports them.
struct CCtiApiSnapshotCall {
    CCtiApiCallHandle callHandle;
    CTI_UINT securityIndicator = 0;
    bool operator==(const CCtiApiSnapshotCall&) const = default;
};

// Lists with the room the objects give them; their counts are members of
// their own and never trusted beyond the room.
typedef CCtiApiMediaCapabilities CCtiApiMediaCapabilitiesList[18];
typedef CTI_UINT CCtiApiAlgorithmIdList[10];
typedef CCtiApiLineInfo CCtiApiLineInfoList[36];
typedef CCtiApiSnapshotCall CCtiApiSnapshotCallList[200];
typedef std::vector<CTIVideoInfo> CTIVideoInfoList;
typedef CCtiApiCallHandle CCtiApiLineCallHandleList[200];
typedef CCtiApiCallForwardInfo CCtiApiCallForwardInfoList[3];
typedef CCtiApiCallHandle CCtiApiIdleCallHandleList[16];
// The calls a join brings into one conference.
typedef CCtiApiCallHandle CCtiApiConsultCallHandleList[16];
typedef CCtiApiGlobalCallHandle CCtiApiSecondaryCallList[16];
typedef CTI_UINT CCtiApiSecondaryCallTypeList[16];
// The participants of a conference an event describes.
typedef CCtiApiParticipantInfo CCtiApiParticipantInfoList[16];
// The call ids of the calls connected to a media resource.
typedef CTI_UINT CCtiApiConnectionCiList[32];
