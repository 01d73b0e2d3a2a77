#pragma once
// Device-family API classes: device requests, responses and events.

#include "CtiInterface/CtiApiClasses_Device.h"
#include "CtiInterface/CtiApiObject.h"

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

typedef std::vector<CTIVideoInfo> CTIVideoInfoList;
#define DeviceCallMultiMediaStreamsInfoEvent_FIELDS(F) \
    F(CCtiApiCallHandle, mCallHandle)                  \
    F(CTI_UINT, mVideoStreamCount)                     \
    F(CTIVideoInfoList, mVideoStreamInfo)
CTI_API_FIELDS(DeviceCallMultiMediaStreamsInfoEvent, DeviceCallMultiMediaStreamsInfoEvent_FIELDS)

CTI_API_DEVICE_CLASSES(CTI_API_DECLARE_CLASS)
