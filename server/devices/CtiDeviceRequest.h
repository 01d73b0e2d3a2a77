#pragma once
// A device request relayed to a station, or a query a router sent for a
// client, remembered until its answer comes or its time runs out. The
// record starts its CtiRequestTimer on the owning process when it is made
// (the timer's user word is the local request id, which names exactly one
// timer in the process); releasing a record never stops that timer.

#include <cstdint>

#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiInterface_Handles.h"
#include "CtiInterface/CtiInterface_Types.h"

class SdlProcessBase;

class CtiDeviceRequest {
public:
    CtiDeviceRequest() = default;
    // Starts the request timer for timeoutMs when it is not 0.
    CtiDeviceRequest(uint32_t requestType, SdlProcessBase& owner, const CCtiApiDeviceHandle& appDeviceHandle,
                     uint32_t appRequestId, uint32_t localRequestId, int timeoutMs, bool appHandle,
                     const CCtiApiDeviceName& deviceName);

    uint32_t getRequestType() const { return mRequestType; }
    uint32_t getAppRequestId() const { return mAppRequestId; }
    uint32_t getLocalRequestId() const { return mLocalRequestId; }
    const CCtiApiDeviceHandle& getAppDeviceHandle() const { return mAppDeviceHandle; }
    bool isAppHandle() const { return bAppHandle; }
    uint32_t getLinkId() const { return mLinkId; }
    const CCtiApiDeviceName& getDeviceName() const { return mDeviceName; }
    int getRequestTimeout() const { return mRequestTimeout; }

private:
    uint32_t mRequestType = 0;   // signal id of the request class
    uint32_t mAppRequestId = 0;
    uint32_t mLocalRequestId = 0;
    CCtiApiDeviceHandle mAppDeviceHandle;
    int mRequestTimeout = 0;
    bool bAppHandle = false;
    uint32_t mLinkId = 0;
    CCtiApiDeviceName mDeviceName;
};

typedef CtiHashMap<uint32_t, CtiDeviceRequest, UINT32Hash> CtiOutstandingDeviceRequestsMap;

// The request time-out of the settings, in milliseconds (0: no timer).
int ctiRequestTimeoutMs();
// Stops the running request timer of that local id, when there is one;
// whether one ran.
bool stopRequestTimer(SdlProcessBase& owner, uint32_t localRequestId);
