/*
 * Describes the provider messages for enumeration, capabilities, timers, features and pickup
 * groups. Devices and park numbers are enumerated alike: a response hands out mEnumHandle, fetch
 * requests pass it back with a maximum, each fetch response brings a counted batch and mbMore, and
 * a close request names the same handle. Several classes share one field list, so an edit to
 * EnumHandle_FIELDS, for example, changes two responses and two close requests together. The
 * user-changed event repeats the capability fields of the capabilities response, some under other
 * member names, so a new capability may concern both lists.
 */
#pragma once
// Members of the provider-level request, response and event classes beyond
// the session ones: device and park-number enumeration, capabilities, the
// request timer, feature activation and pickup notification.

#include "CtiInterface/CtiApiObject.h"
#include "CtiInterface/CtiDeviceLineInfo.h"
#include "CtiInterface/CtiEnum.h"
#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_ProviderDeviceMessages.h"

// The request for monitored numbers stores mMonitorDNType as a plain CTI_UINT, so it can hold
// numbers other than these two. Code that reads it must not assume that whatever is not 0 is 1.
#define CtiMonitorDNType_VALUES(X)                             \
    X(CtiMonitorDNType_CallPark, 0) X(CtiMonitorDNType_LSS, 1)
CTI_ENUM(CtiMonitorDNType, CtiMonitorDNType_VALUES)

#define ProviderAllocateGlobalCallHandleRequest_FIELDS(F) F(CTI_UINT, mCallType)
CTI_API_FIELDS(ProviderAllocateGlobalCallHandleRequest, ProviderAllocateGlobalCallHandleRequest_FIELDS)
#define ProviderAllocateGlobalCallHandleResponse_FIELDS(F) F(CCtiApiGlobalCallHandle, mGlobalCallHandle)
CTI_API_FIELDS(ProviderAllocateGlobalCallHandleResponse, ProviderAllocateGlobalCallHandleResponse_FIELDS)

#define ProviderGetDeviceInfoRequest_FIELDS(F) F(CTI_UINT, mDeviceGroup)
CTI_API_FIELDS(ProviderGetDeviceInfoRequest, ProviderGetDeviceInfoRequest_FIELDS)
#define EnumHandle_FIELDS(F) F(CTI_UINT, mEnumHandle)
CTI_API_FIELDS(ProviderGetDeviceInfoResponse, EnumHandle_FIELDS)
CTI_API_FIELDS(GetDeviceInfoCloseRequest, EnumHandle_FIELDS)
CTI_API_FIELDS(ProviderGetMonitorDNInfoResponse, EnumHandle_FIELDS)
CTI_API_FIELDS(GetMonitorDNCloseRequest, EnumHandle_FIELDS)
#define GetDeviceInfoFetchRequest_FIELDS(F) F(CTI_UINT, mEnumHandle) F(CTI_UINT, mMaxDevicesInResponse)
CTI_API_FIELDS(GetDeviceInfoFetchRequest, GetDeviceInfoFetchRequest_FIELDS)
#define GetMonitorDNFetchRequest_FIELDS(F) F(CTI_UINT, mEnumHandle) F(CTI_UINT, mMaxDNsInResponse)
CTI_API_FIELDS(GetMonitorDNFetchRequest, GetMonitorDNFetchRequest_FIELDS)
#define ProviderGetMonitorDNInfoRequest_FIELDS(F) F(CTI_UINT, mMonitorDNType)
CTI_API_FIELDS(ProviderGetMonitorDNInfoRequest, ProviderGetMonitorDNInfoRequest_FIELDS)

#define DeviceNameRequest_FIELDS(F) F(CCtiApiDeviceName, mDeviceName)
CTI_API_FIELDS(ProviderGetSingleDeviceInfoRequest, DeviceNameRequest_FIELDS)
CTI_API_FIELDS(ProviderGetSingleDeviceAndLinesRequest, DeviceNameRequest_FIELDS)

#define TimerChange_FIELDS(F) F(CTI_UINT, mCtiRequestTimer)
CTI_API_FIELDS(ProviderTimerChangeRequest, TimerChange_FIELDS)
CTI_API_FIELDS(ProviderTimerChangeResponse, TimerChange_FIELDS)

#define ProviderGetCapabilitiesResponse_FIELDS(F) \
    F(bool, mbSuperProvider)                      \
    F(CTI_UINT, mMaxDevicesOpened)                \
    F(bool, mbMonitorParkDNs)                     \
    F(bool, mbModifyCallingParty)                 \
    F(bool, mbCallMonitoringAllowed)              \
    F(bool, mbCallRecordingAllowed)               \
    F(bool, mEnableIpv6)                          \
    F(CTI_UINT, mUserPermAndSysCapabilities)      \
    F(bool, mAutoCallPickupEnabled)
CTI_API_FIELDS(ProviderGetCapabilitiesResponse, ProviderGetCapabilitiesResponse_FIELDS)

#define AllDevicesCompleted_FIELDS(F) F(CtiProviderGetAllDevicesAndLinesCompletedMsg, mEventMsg)
CTI_API_FIELDS(ProviderGetAllDevicesAndLinesCompletedEvent, AllDevicesCompleted_FIELDS)
#define SingleDeviceCompleted_FIELDS(F) F(CtiProviderGetSingleDeviceAndLinesCompletedMsg, mEventMsg)
CTI_API_FIELDS(ProviderGetSingleDeviceAndLinesCompletedEvent, SingleDeviceCompleted_FIELDS)

#define FeatureActivationRequest_FIELDS(F) F(CTI_UINT, mFeatureId)
CTI_API_FIELDS(ProviderRegisterFeatureActivationRequest, FeatureActivationRequest_FIELDS)
CTI_API_FIELDS(ProviderUnRegisterFeatureActivationRequest, FeatureActivationRequest_FIELDS)
#define FeatureActivationUnRegistered_FIELDS(F) F(CTI_UINT, mFeatureID) F(CTI_UINT, mReason)
CTI_API_FIELDS(ProviderFeatureActivationUnRegisteredEvent, FeatureActivationUnRegistered_FIELDS)

#define PickupNotificationRequest_FIELDS(F) \
    F(CCtiApiCtiLineDir, mPickupGroupDN)    \
    F(CCtiApiPartition, mPickupGroupPartition)
CTI_API_FIELDS(ProviderPickupNotificationRegisterRequest, PickupNotificationRequest_FIELDS)
CTI_API_FIELDS(ProviderPickupNotificationUnRegisterRequest, PickupNotificationRequest_FIELDS)
#define PickupRegistrationClosed_FIELDS(F)  \
    F(CTI_UINT, mReason)                    \
    F(CCtiApiCtiLineDir, mPickupGroupDN)    \
    F(CCtiApiPartition, mPickupGroupPartition)
CTI_API_FIELDS(ProviderPickupNotificationRegistrationClosedEvent, PickupRegistrationClosed_FIELDS)

#define ProviderGetSingleDeviceInfoResponse_FIELDS(F) \
    F(CCtiApiDeviceInfo, mApiDeviceInfo)             \
    F(CTI_UINT, mDeviceControlFlags)
CTI_API_FIELDS(ProviderGetSingleDeviceInfoResponse, ProviderGetSingleDeviceInfoResponse_FIELDS)

// One monitored park number of a fetch.
struct CCtiApiParkDnInfo {
    // Zero until filled. Entries past the count of a fetch keep this value, but the count, not a
    // zero id, is what marks the end of the list.
    CTI_UINT mPermanentLineId = 0;
    // Keeps at most 49 characters and cuts the rest silently, so a number that was too long looks
    // like a shorter, valid one.
    CCtiApiCtiLineDir mParkDn;
    // Keeps at most 64 characters, and compares with case, as the number does.
    CCtiApiPartition mPartition;
    // Two entries are equal only if id, number and partition all match. The strings compare by
    // length and text, so an entry whose buffer once held a longer value still equals a fresh one
    // with the same text.
    bool operator==(const CCtiApiParkDnInfo&) const = default;
};
// Bounds the array below, not the request: mMaxDNsInResponse is a plain CTI_UINT and may ask for
// more. Code that fills a response must stop at the smaller of the two, so a request for 500 gets
// at most 100 entries.
constexpr CTI_UINT kCtiMaxParkDNsPerFetch = 100;
// The typedef is needed because a field list takes the type and the name as separate arguments,
// which leaves no place for an array bound after the name. The storage is inline: an entry takes 4
// bytes for the id, 60 for the number and 76 for the partition, 140 in all, so the list occupies
// 14000 bytes even when it is empty.
typedef CCtiApiParkDnInfo CCtiApiParkDnInfoList[kCtiMaxParkDNsPerFetch];
// Only the first mParkDNCount entries of ApiParkDNInfo carry data, so readers must loop to the
// count and not to the array's end. An enumeration of 250 numbers needs at least three responses,
// for instance 100, 100 and 50, with mbMore telling the client whether to fetch again.
#define GetMonitorDNFetchResponse_FIELDS(F) \
    F(CTI_UINT, mParkDNCount)               \
    F(bool, mbMore)                         \
    F(CCtiApiParkDnInfoList, ApiParkDNInfo)
CTI_API_FIELDS(GetMonitorDNFetchResponse, GetMonitorDNFetchResponse_FIELDS)

// One batch of a device enumeration: at most 100 devices.
typedef CCtiApiDeviceInfo CCtiApiDeviceInfoBatch[100];
// These entries hold no device name, so the index is the only link to a device: entry 7 here
// belongs to entry 7 of CCtiApiDeviceInfoBatch. Both arrays must keep the same bound and be filled
// in the same order.
typedef CCtiApiDeviceConfigInfo CCtiApiDeviceConfigInfoBatch[100];
// One count, mDeviceCnt, covers both arrays, although mbMore stands between them in the list. Code
// that skips a device while filling must skip it in both, or every later device gets its
// neighbour's address mode.
#define GetDeviceInfoFetchResponse_FIELDS(F)             \
    F(CTI_UINT, mDeviceCnt)                              \
    F(CCtiApiDeviceInfoBatch, m_apiDeviceInfo)           \
    F(bool, mbMore)                                      \
    F(CCtiApiDeviceConfigInfoBatch, mDeviceConfigInfo)
// Both arrays are held at full length, so a response with a single device is as large in memory as
// one with 100; copying it is costly.
CTI_API_FIELDS(GetDeviceInfoFetchResponse, GetDeviceInfoFetchResponse_FIELDS)

#define ProviderUserChangedEvent_FIELDS(F)       \
    F(CCtiApiDeviceInfo, mDeviceInfo)            \
    F(CTI_UINT, mTypeOfNotification)             \
    F(bool, mbSuperProvider)                     \
    F(CTI_UINT, mMaxDevicesOpened)               \
    F(bool, mbMonitorParkDNs)                    \
    F(bool, mbModifyCallingParty)                \
    F(bool, mbCallMonitoringEnabled)             \
    F(bool, mbCallRecordingEnabled)              \
    F(bool, mbEnableIPv6)                        \
    F(CTI_UINT, mUserPermAndSysCapabilities)     \
    F(bool, mbAutoCallPickupEnabled)             \
    F(CTI_UINT, mDeviceControlFlags)
CTI_API_FIELDS(ProviderUserChangedEvent, ProviderUserChangedEvent_FIELDS)

#define ProviderCallPickupAlertEvent_FIELDS(F)                        \
    F(CTI_UINT, mTransactionId)                                       \
    F(CCtiApiCtiLineDir, mPickupGroupDN)                              \
    F(CCtiApiPartition, mPickupGroupPartition)                        \
    F(CCtiApiGlobalCallHandle, mGlobalCallHandle)                     \
    F(CCtiApiPartyDnInfo, mCallingPartyInfo)                          \
    F(CCtiApiPartyDnInfo, mCalledPartyInfo)                           \
    F(CCtiApiPartyDisplayNameInfo, mCallingPartyDisplayNameInfo)      \
    F(CCtiApiPartyDisplayNameInfo, mCalledPartyDisplayNameInfo)       \
    F(CtiEndpointType, mFarEndPointType)
CTI_API_FIELDS(ProviderCallPickupAlertEvent, ProviderCallPickupAlertEvent_FIELDS)

// The four partitions after the redirection record are kept and not sent.
#define ProviderFeatureActivatedEvent_FIELDS(F)               \
    F(CTI_UINT, mFeatureID)                                   \
    F(CCtiApiGlobalCallHandle, mGlobalCallHandle)             \
    F(CCtiApiProviderDeviceName, mDeviceName)                 \
    F(CtiCallState, mCallState)                               \
    F(CCtiApiNumDigits, mDialedDigits)                        \
    F(CCtiApiCallHandle, mCallHandle)                         \
    F(CCtiApiPartyInfo, mCallingPartyInfo)                    \
    F(CCtiApiPartyInfo, mCalledPartyInfo)                     \
    F(CCtiApiRedirectPartyInfo, mRedirectPartyInfo)           \
    F(CCtiApiPartition, mCgPartition)                         \
    F(CCtiApiPartition, mCdPartition)                         \
    F(CCtiApiPartition, mOCdPartition)                        \
    F(CCtiApiPartition, mLRPartition)                         \
    F(CCtiApiCtiLineDir, mGlobalizedCallingPartyNumber)
CTI_API_FIELDS(ProviderFeatureActivatedEvent, ProviderFeatureActivatedEvent_FIELDS)
