#pragma once
// Device-family API classes: device requests, responses and events.

#include "CtiInterface/CtiApiClasses_Device.h"
#include "CtiInterface/CtiApiObject.h"

typedef std::vector<CTIVideoInfo> CTIVideoInfoList;
#define DeviceCallMultiMediaStreamsInfoEvent_FIELDS(F) \
    F(CCtiApiCallHandle, mCallHandle)                  \
    F(CTI_UINT, mVideoStreamCount)                     \
    F(CTIVideoInfoList, mVideoStreamInfo)
CTI_API_FIELDS(DeviceCallMultiMediaStreamsInfoEvent, DeviceCallMultiMediaStreamsInfoEvent_FIELDS)

CTI_API_DEVICE_CLASSES(CTI_API_DECLARE_CLASS)
