/*
 * Describes the data members of device requests, responses and events as macro lists of type and
 * name pairs, and binds each list to its message classes through CTI_API_FIELDS. A list takes a
 * macro F and applies it to its pairs in the written order, so one list can serve several
 * expansions. Classes with the same members share a list, so an edit to DeviceDNDStatus_FIELDS
 * changes both a request and an event. Line enumeration is tied together by mEnumHandle, which
 * appears in DeviceGetLineInfoResponse and in the fetch and close requests. Arrays and their
 * element counts are separate members.
 */
#pragma once
// Members of the device-family API classes, one field list per class (or per
// group of classes that carry the same members).

#include "CtiInterface/CtiApiObject.h"
#include "CtiInterface/CtiInterface_ApiValues.h"

// ---------------------------------------------------------------- requests

#define DeviceOpenRequest_FIELDS(F)                    \
    F(CCtiApiDeviceName, mDeviceName)                  \
    F(CCtiApiDeviceEventFilter, mDeviceEventFilter)    \
    F(CTI_UINT, mSoftkeysApplicationID)
// The list is passed by name without parentheses, so the preprocessor leaves it unexpanded until
// it is given an F. If F(T, N) produced "T N;", this list would give three declarations:
// mDeviceName, mDeviceEventFilter and mSoftkeysApplicationID. A type containing a top-level comma
// would be split into two macro arguments, so such a type needs a typedef first. Member spelling
// differs between lists and must be matched exactly: the pass-through request has
// mMediaResourceID, the allocate response mMediaResourceId. Order differs too: the start-reception
// event lists mBitRate before mMillisecondPacketSize, the start-transmission event after it.
CTI_API_FIELDS(DeviceOpenRequest, DeviceOpenRequest_FIELDS)

#define DeviceRegisterRequest_FIELDS(F)                      \
    F(CCtiApiDeviceName, mDeviceName)                        \
    F(CCtiApiRTPDestination, mRtpDestination)                \
    F(CTI_UINT, mMediaSpecificationTimeout)                  \
    F(CTI_UINT, mMediaCapsCount)                             \
    F(CCtiApiMediaCapabilitiesList, mMediaCapabilities)      \
    F(CCtiApiDeviceEventFilter, mDeviceEventFilter)          \
    F(CtiApiMediaTerminationType, mMediaTerminationType)     \
    F(CTI_UINT, mFailureCloseDelay)                          \
    F(CTI_UINT, mAlgorithmIdCount)                           \
    F(CCtiApiAlgorithmIdList, mAlgorithmIDArray)             \
    F(CCtiApiRTPDestinationV6, mRtpDestinationV6)            \
    F(CtiIpAddrMode, mIpAddrMode)
CTI_API_FIELDS(DeviceRegisterRequest, DeviceRegisterRequest_FIELDS)

#define DeviceChangeEventFilterRequest_FIELDS(F) F(CCtiApiDeviceEventFilter, mDeviceEventFilter)
CTI_API_FIELDS(DeviceChangeEventFilterRequest, DeviceChangeEventFilterRequest_FIELDS)

#define DeviceNamedRequest_FIELDS(F) F(CCtiApiDeviceName, mDeviceName)
CTI_API_FIELDS(DeviceGetLineInfoRequest, DeviceNamedRequest_FIELDS)
CTI_API_FIELDS(DeviceGetConfigInfoRequest, DeviceNamedRequest_FIELDS)

#define DeviceDisplayStringRequest_FIELDS(F)                       \
    F(CCtiApiDeviceDisplayString, mDisplayString)                  \
    F(CTI_UINT, mDisplayTimeout)                                   \
    F(CCtiApiUnicodeDeviceDisplayString, mUnicodeDisplayString)
CTI_API_FIELDS(DeviceDisplayStringRequest, DeviceDisplayStringRequest_FIELDS)

#define DeviceSetLampModeRequest_FIELDS(F) F(CTI_UINT, mLamp) F(CTI_UINT, mInstance) F(CTI_UINT, mLampMode)
CTI_API_FIELDS(DeviceSetLampModeRequest, DeviceSetLampModeRequest_FIELDS)

#define GetLineInfoFetchRequest_FIELDS(F) F(CTI_UINT, mEnumHandle) F(CTI_UINT, mMaxLinesInResponse)
CTI_API_FIELDS(GetLineInfoFetchRequest, GetLineInfoFetchRequest_FIELDS)

#define DeviceEnumHandle_FIELDS(F) F(CTI_UINT, mEnumHandle)
CTI_API_FIELDS(GetLineInfoCloseRequest, DeviceEnumHandle_FIELDS)
CTI_API_FIELDS(DeviceGetLineInfoResponse, DeviceEnumHandle_FIELDS)

#define DeviceSetRTPForCallRequest_FIELDS(F)         \
    F(CCtiApiCallHandle, mCallHandle)                \
    F(CCtiApiRTPDestination, mRtpDestination)        \
    F(CCtiApiRTPDestinationV6, mRtpDestinationV6)
CTI_API_FIELDS(DeviceSetRTPForCallRequest, DeviceSetRTPForCallRequest_FIELDS)

#define DeviceDataPassThroughRequest_FIELDS(F)              \
    F(CCtiApiDeviceDataPassThrough, mDataPassThrough)       \
    F(CCtiApiMediaResourceID, mMediaResourceID)             \
    F(CCtiApiFeatureData, mFeatureData)
CTI_API_FIELDS(DeviceDataPassThroughRequest, DeviceDataPassThroughRequest_FIELDS)

// ---- the media resources of a conference-bridge device

#define DeviceAllocateMediaResourceRequest_FIELDS(F)        \
    F(CTI_UINT, mMediaResourceType)                         \
    F(CCtiApiMediaResourceName, mMediaResourceName)         \
    F(CTI_UINT, mNumberOfPorts)                             \
    F(CCtiApiApplicationData, mApplicationData)             \
    F(CCtiApiDeviceDataPassThrough, mDeviceData)
CTI_API_FIELDS(DeviceAllocateMediaResourceRequest, DeviceAllocateMediaResourceRequest_FIELDS)

#define DeviceUpdateMediaResourceRequest_FIELDS(F)          \
    F(CCtiApiMediaResourceID, mMediaResourceId)             \
    F(CTI_UINT, mNumberOfPorts)                             \
    F(CCtiApiApplicationData, mApplicationData)             \
    F(CCtiApiDeviceDataPassThrough, mDeviceData)
CTI_API_FIELDS(DeviceUpdateMediaResourceRequest, DeviceUpdateMediaResourceRequest_FIELDS)

#define DeviceMediaResource_FIELDS(F) F(CCtiApiMediaResourceID, mMediaResourceId)
CTI_API_FIELDS(DeviceDeallocateMediaResourceRequest, DeviceMediaResource_FIELDS)

#define DeviceRemoveMediaConnectionRequest_FIELDS(F) F(CCtiApiMediaResourceID, mMediaResourceId) F(CTI_UINT, mConnectionCi)
CTI_API_FIELDS(DeviceRemoveMediaConnectionRequest, DeviceRemoveMediaConnectionRequest_FIELDS)

#define DeviceExistingMediaResourceRequest_FIELDS(F) F(bool, mAllResources) F(CCtiApiMediaResourceID, mMediaResourceId)
CTI_API_FIELDS(DeviceExistingMediaResourceRequest, DeviceExistingMediaResourceRequest_FIELDS)

// The snapshot messages name their device in a member of their own.
#define DeviceSnapshotDevice_FIELDS(F) F(CCtiApiDeviceHandle, mDeviceHandle)
CTI_API_FIELDS(DeviceGetSnapshotRequest, DeviceSnapshotDevice_FIELDS)
CTI_API_FIELDS(DeviceGetSnapshotResponse, DeviceSnapshotDevice_FIELDS)
CTI_API_FIELDS(DeviceSnapshotCompletedEvent, DeviceSnapshotDevice_FIELDS)

#define DeviceDNDStatus_FIELDS(F) F(bool, mbDNDStatus)
CTI_API_FIELDS(DeviceDNDSetRequest, DeviceDNDStatus_FIELDS)
CTI_API_FIELDS(DeviceDNDStatusChangedEvent, DeviceDNDStatus_FIELDS)

#define DeviceSetGetPortSupportRequest_FIELDS(F) F(bool, mbGetPortEnabled)
CTI_API_FIELDS(DeviceSetGetPortSupportRequest, DeviceSetGetPortSupportRequest_FIELDS)

#define DeviceHuntLogStatusUpdateRequest_FIELDS(F) F(CTI_UINT, mHuntLogStatus)
CTI_API_FIELDS(DeviceHuntLogStatusUpdateRequest, DeviceHuntLogStatusUpdateRequest_FIELDS)

// ---------------------------------------------------------------- responses

#define DeviceInfoResponse_FIELDS(F) F(CCtiApiDeviceInfo, mApiDeviceInfo)
CTI_API_FIELDS(DeviceOpenResponse, DeviceInfoResponse_FIELDS)
CTI_API_FIELDS(DeviceRegisterResponse, DeviceInfoResponse_FIELDS)

#define GetLineInfoFetchResponse_FIELDS(F) \
    F(bool, mbMore)                        \
    F(CTI_UINT, mLineCount)                \
    F(CCtiApiLineInfoList, pApiLineInfo)
CTI_API_FIELDS(GetLineInfoFetchResponse, GetLineInfoFetchResponse_FIELDS)

#define DeviceDNDOption_FIELDS(F) F(CTI_UINT, mDNDOption)
CTI_API_FIELDS(DeviceGetDNDOptionResponse, DeviceDNDOption_FIELDS)
CTI_API_FIELDS(DeviceDNDOptionChangedEvent, DeviceDNDOption_FIELDS)

#define DeviceDataPassThroughResponse_FIELDS(F) F(CCtiApiDeviceDataPassThrough, mDataPassThrough)
CTI_API_FIELDS(DeviceDataPassThroughResponse, DeviceDataPassThroughResponse_FIELDS)

#define DeviceGetConfigInfoResponse_FIELDS(F) F(CTI_UINT, mDeviceType) F(CTI_UINT, mNumberOfPorts)
CTI_API_FIELDS(DeviceGetConfigInfoResponse, DeviceGetConfigInfoResponse_FIELDS)

#define DeviceGetDeviceStateResponse_FIELDS(F) F(CTI_UINT, mDeviceState)
CTI_API_FIELDS(DeviceGetDeviceStateResponse, DeviceGetDeviceStateResponse_FIELDS)

#define DeviceAllocateMediaResourceResponse_FIELDS(F) \
    F(CCtiApiMediaResourceID, mMediaResourceId)       \
    F(CCtiApiDeviceDataPassThrough, mDeviceData)
CTI_API_FIELDS(DeviceAllocateMediaResourceResponse, DeviceAllocateMediaResourceResponse_FIELDS)

#define DeviceUpdateMediaResourceResponse_FIELDS(F) F(CCtiApiDeviceDataPassThrough, mDeviceData)
CTI_API_FIELDS(DeviceUpdateMediaResourceResponse, DeviceUpdateMediaResourceResponse_FIELDS)

// ---------------------------------------------------------------- events

#define DeviceReason_FIELDS(F) F(CTI_UINT, mReason)
CTI_API_FIELDS(DeviceClosedEvent, DeviceReason_FIELDS)
CTI_API_FIELDS(DeviceOutOfServiceEvent, DeviceReason_FIELDS)

#define DeviceModeChangedEvent_FIELDS(F) F(CTI_UINT, mStateModeChangeType)
CTI_API_FIELDS(DeviceModeChangedEvent, DeviceModeChangedEvent_FIELDS)

#define DeviceDisplayChangedEvent_FIELDS(F)                        \
    F(CCtiApiDeviceDisplayString, mDisplayString)                  \
    F(CCtiApiUnicodeDeviceDisplayString, mUnicodeDisplayString)
CTI_API_FIELDS(DeviceDisplayChangedEvent, DeviceDisplayChangedEvent_FIELDS)

#define DeviceFeatureButtonPressedEvent_FIELDS(F) F(CTI_UINT, mButton) F(CTI_UINT, mInstance)
CTI_API_FIELDS(DeviceFeatureButtonPressedEvent, DeviceFeatureButtonPressedEvent_FIELDS)

#define DeviceKeyPressedEvent_FIELDS(F) F(CTI_UINT, mKeyPadButton)
CTI_API_FIELDS(DeviceKeyPressedEvent, DeviceKeyPressedEvent_FIELDS)

#define DeviceLampModeChangedEvent_FIELDS(F) F(CTI_UINT, mLamp) F(CTI_UINT, mMode) F(CTI_UINT, mInstance)
CTI_API_FIELDS(DeviceLampModeChangedEvent, DeviceLampModeChangedEvent_FIELDS)

#define DeviceRingModeChangedEvent_FIELDS(F) F(CTI_UINT, mRingMode)
CTI_API_FIELDS(DeviceRingModeChangedEvent, DeviceRingModeChangedEvent_FIELDS)

#define DeviceCallStartReceptionEvent_FIELDS(F)            \
    F(CCtiApiCallHandle, mCallHandle)                      \
    F(CCtiApiRTPDestination, mRtpDestination)              \
    F(CTI_UINT, mCompressionType)                          \
    F(CTI_UINT, mBitRate)                                  \
    F(CTI_UINT, mMillisecondPacketSize)                    \
    F(bool, mbUseEchoCancellation)                         \
    F(CCtiApiMediaResourceID, mMediaResourceID)            \
    F(CCtiApiDeviceName, mMediaDeviceName)                 \
    F(CTI_UINT, mMediaConnectionType)                      \
    F(CCtiApiRTPDestinationV6, mRtpDestinationV6)          \
    F(CtiIpAddrMode, mMediaIPAddrMode)
CTI_API_FIELDS(DeviceCallStartReceptionEvent, DeviceCallStartReceptionEvent_FIELDS)

#define DeviceCallStartTransmissionEvent_FIELDS(F)         \
    F(CCtiApiCallHandle, mCallHandle)                      \
    F(CCtiApiRTPDestination, mRtpDestination)              \
    F(CTI_UINT, mCompressionType)                          \
    F(CTI_UINT, mMillisecondPacketSize)                    \
    F(CTI_UINT, mBitRate)                                  \
    F(CTI_UINT, mPrecedenceValue)                          \
    F(CTI_UINT, mMaxFramesPerPacket)                       \
    F(bool, mbUseSilenceCancellation)                      \
    F(CCtiApiMediaResourceID, mMediaResourceID)            \
    F(CCtiApiDeviceName, mMediaDeviceName)                 \
    F(CTI_UINT, mMediaConnectionType)                      \
    F(CCtiApiRTPDestinationV6, mRtpDestinationV6)          \
    F(CtiIpAddrMode, mMediaIPAddrMode)
CTI_API_FIELDS(DeviceCallStartTransmissionEvent, DeviceCallStartTransmissionEvent_FIELDS)

#define DeviceCallStopMedia_FIELDS(F)                      \
    F(CCtiApiCallHandle, mCallHandle)                      \
    F(CCtiApiMediaResourceID, mMediaResourceID)            \
    F(CCtiApiDeviceName, mMediaDeviceName)                 \
    F(CTI_UINT, mMediaConnectionType)
CTI_API_FIELDS(DeviceCallStopReceptionEvent, DeviceCallStopMedia_FIELDS)
CTI_API_FIELDS(DeviceCallStopTransmissionEvent, DeviceCallStopMedia_FIELDS)

#define DeviceInServiceEvent_FIELDS(F) \
    F(CTI_UINT, mDeviceLocale)         \
    F(CTI_UINT, mEncodingType)         \
    F(CCtiApiAltScript, mAltScript)    \
    F(bool, mDNDStatus)                \
    F(CTI_UINT, mDNDOption)
CTI_API_FIELDS(DeviceInServiceEvent, DeviceInServiceEvent_FIELDS)

#define DeviceSoftkeyPressedEvent_FIELDS(F)                          \
    F(CTI_UINT, mSoftkeyID)                                          \
    F(CCtiApiGlobalCallHandle, mGlobalCallHandle)                    \
    F(CCtiApiCallHandle, mCallHandle)                                \
    F(CTI_UINT, mCallState)                                          \
    F(CCtiApiPartyDisplayNameInfo, mCallingPartyName)                \
    F(CCtiApiPartyDisplayNameInfo, mCalledPartyName)                 \
    F(CCtiApiPartyDisplayNameInfo, mOriginalCalledPartyName)         \
    F(CCtiApiPartyDisplayNameInfo, mLastRedirectingDisplayName)      \
    F(CCtiApiPartyDnInfo, mCallingPartyInfo)                         \
    F(CCtiApiPartyDnInfo, mCalledPartyInfo)                          \
    F(CCtiApiPartyDnInfo, mOriginalCalledPartyInfo)                  \
    F(CCtiApiPartyDnInfo, mLastRedirectingPartyInfo)                 \
    F(CCtiApiCtiLineDir, mGlobalizedCallingPartyNumber)
CTI_API_FIELDS(DeviceSoftkeyPressedEvent, DeviceSoftkeyPressedEvent_FIELDS)

#define DeviceDataPassThroughEvent_FIELDS(F)                \
    F(CCtiApiDeviceDataPassThrough, mDataPassThrough)       \
    F(CCtiApiMediaResourceID, mMediaResourceID)
CTI_API_FIELDS(DeviceDataPassThroughEvent, DeviceDataPassThroughEvent_FIELDS)

#define DeviceOpenLogicalChannelEvent_FIELDS(F) \
    F(CCtiApiCallHandle, mApiCallHandle)        \
    F(CTI_UINT, mMillisecondPacketSize)         \
    F(CTI_UINT, mCompressionType)               \
    F(CTI_UINT, mMediaConnectionType)           \
    F(CtiIpAddrMode, mMediaIPAddrMode)          \
    F(bool, mbSetRTP)
CTI_API_FIELDS(DeviceOpenLogicalChannelEvent, DeviceOpenLogicalChannelEvent_FIELDS)

#define DeviceSnapshotEvent_FIELDS(F)      \
    F(CCtiApiDeviceHandle, mDeviceHandle)  \
    F(CTI_UINT, mCallCount)                \
    F(CCtiApiSnapshotCallList, mDeviceSecurityInfo)
CTI_API_FIELDS(DeviceSnapshotEvent, DeviceSnapshotEvent_FIELDS)

// One direction's key; of it only the indicator and the algorithm are ever
// printed.
#define DeviceCallKeyEvent_FIELDS(F)   \
    F(CCtiApiCallHandle, mCallHandle)  \
    F(CtiMediaEncryptionKeyInfo, mCtiMediaEncryptionKeyInfo)
CTI_API_FIELDS(DeviceCallTransmissionKeyEvent, DeviceCallKeyEvent_FIELDS)
CTI_API_FIELDS(DeviceCallReceptionKeyEvent, DeviceCallKeyEvent_FIELDS)

#define DeviceOpenMediaPortForCallEvent_FIELDS(F) \
    F(CCtiApiCallHandle, mApiCallHandle)          \
    F(CtiIpAddrMode, mMediaIPAddrMode)
CTI_API_FIELDS(DeviceOpenMediaPortForCallEvent, DeviceOpenMediaPortForCallEvent_FIELDS)

#define DeviceCallMultiMediaStreamsInfoEvent_FIELDS(F) \
    F(CCtiApiCallHandle, mCallHandle)                  \
    F(CTI_UINT, mVideoStreamCount)                     \
    F(CTIVideoInfoList, mVideoStreamInfo)
CTI_API_FIELDS(DeviceCallMultiMediaStreamsInfoEvent, DeviceCallMultiMediaStreamsInfoEvent_FIELDS)

// ---- the media resources of a conference-bridge device

#define DeviceMediaResourceAllocated_FIELDS(F)          \
    F(CCtiApiMediaResourceID, mMediaResourceId)         \
    F(CTI_UINT, mMediaResourceType)                     \
    F(CCtiApiMediaResourceName, mMediaResourceName)     \
    F(CTI_UINT, mNumberOfPorts)                         \
    F(CCtiApiApplicationData, mApplicationData)         \
    F(CTI_UINT, mApplicationId)                         \
    F(CTI_UINT, mProviderId)
CTI_API_FIELDS(DeviceMediaResourceAllocatedEvent, DeviceMediaResourceAllocated_FIELDS)

#define DeviceMediaResourceUpdatedEvent_FIELDS(F)       \
    F(CCtiApiMediaResourceID, mMediaResourceId)         \
    F(CTI_UINT, mMediaResourceType)                     \
    F(CCtiApiMediaResourceName, mMediaResourceName)     \
    F(CTI_UINT, mNumberOfPorts)                         \
    F(CCtiApiApplicationData, mApplicationData)         \
    F(CTI_UINT, mReason)                                \
    F(CTI_UINT, mApplicationId)                         \
    F(CTI_UINT, mProviderId)
CTI_API_FIELDS(DeviceMediaResourceUpdatedEvent, DeviceMediaResourceUpdatedEvent_FIELDS)

#define DeviceMediaResourceDeallocatedEvent_FIELDS(F) F(CCtiApiMediaResourceID, mMediaResourceId) F(CTI_UINT, mReason)
CTI_API_FIELDS(DeviceMediaResourceDeallocatedEvent, DeviceMediaResourceDeallocatedEvent_FIELDS)

#define DeviceMediaConnection_FIELDS(F)                 \
    F(CCtiApiMediaResourceID, mMediaResourceId)         \
    F(CTI_UINT, mConnectionCi)                          \
    F(CTI_UINT, mReason)
CTI_API_FIELDS(DeviceMediaConnectionAddedEvent, DeviceMediaConnection_FIELDS)
CTI_API_FIELDS(DeviceMediaConnectionRemovedEvent, DeviceMediaConnection_FIELDS)

#define DeviceExistingMediaResourceEvent_FIELDS(F)      \
    F(CCtiApiMediaResourceID, mMediaResourceId)         \
    F(CTI_UINT, mMediaResourceType)                     \
    F(CCtiApiMediaResourceName, mMediaResourceName)     \
    F(CTI_UINT, mNumberOfPorts)                         \
    F(CCtiApiApplicationData, mApplicationData)         \
    F(CTI_UINT, mApplicationId)                         \
    F(CTI_UINT, mNumberOfConnections)                   \
    F(CCtiApiConnectionCiList, mConnectionCiList)       \
    F(CTI_UINT, mConnectionCISize)
CTI_API_FIELDS(DeviceExistingMediaResourceEvent, DeviceExistingMediaResourceEvent_FIELDS)

#define DeviceHuntLogStatusChangedEvent_FIELDS(F) F(CTI_UINT, mHuntLogStatusChangeType)
CTI_API_FIELDS(DeviceHuntLogStatusChangedEvent, DeviceHuntLogStatusChangedEvent_FIELDS)

// ---------------------------------------------------------------- registration events (provider group)

#define DeviceRegisteredEvent_FIELDS(F)                      \
    F(CCtiApiDeviceInfo, mDeviceInfo)                        \
    F(bool, mbInCtrlList)                                    \
    F(bool, mbHotelingAllowed)                               \
    F(CCtiApiLoginUserId, mLoginUserId)                      \
    F(CTI_UINT, mReason)                                     \
    F(CtiMediaTerminationType, mTerminateMedia)              \
    F(CTI_UINT, mEncodingType)                               \
    F(CTI_UINT, mCtiControl)                                 \
    F(CTI_UINT, mDeviceControlFlags)                         \
    F(CTI_ULONG, mIPv4Addr)                                  \
    F(CCtiApiIpv6Addr, mIPv6Addr)                            \
    F(CtiIpAddrMode, mActiveIpAddrMode)                      \
    F(CTI_UINT, mAppDeviceCapabilityPolicy)                  \
    F(CTI_UINT, mUserDeviceCapabilityPolicy)
CTI_API_FIELDS(DeviceRegisteredEvent, DeviceRegisteredEvent_FIELDS)

#define DeviceUnRegisteredEvent_FIELDS(F)     \
    F(CCtiApiDeviceInfo, mDeviceInfo)         \
    F(bool, mbInCtrlList)                     \
    F(CCtiApiLoginUserId, mLoginUserId)       \
    F(CTI_UINT, mReason)                      \
    F(CTI_UINT, mDeviceControlFlags)
CTI_API_FIELDS(DeviceUnRegisteredEvent, DeviceUnRegisteredEvent_FIELDS)

#define DeviceLineAssociatedInfoEvent_FIELDS(F) \
    F(CCtiApiDeviceName, mDeviceName)           \
    F(CCtiApiCtiLineDir, mLineDir)              \
    F(CCtiApiPartition, mLinePartition)         \
    F(CCtiApiCtiLineDir, mVMPilotDir)
CTI_API_FIELDS(DeviceLineAssociatedInfoEvent, DeviceLineAssociatedInfoEvent_FIELDS)
