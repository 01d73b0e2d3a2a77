#include "server/devices/CtiDeviceRequest.h"

#include <limits>

#include "Sdl/runtime/SdlProcessBase.h"
#include "db/MmmanService.h"
#include "signals/SignalsPlxrTimers.h"

CtiDeviceRequest::CtiDeviceRequest(uint32_t requestType, SdlProcessBase& owner,
                                   const CCtiApiDeviceHandle& appDeviceHandle, uint32_t appRequestId,
                                   uint32_t localRequestId, int timeoutMs, bool appHandle,
                                   const CCtiApiDeviceName& deviceName)
    : mRequestType(requestType),
      mAppRequestId(appRequestId),
      mLocalRequestId(localRequestId),
      mAppDeviceHandle(appDeviceHandle),
      mRequestTimeout(timeoutMs),
      bAppHandle(appHandle),
      mDeviceName(deviceName)
{
    if (timeoutMs == 0) return;
    CtiRequestTimer timer;
    timer.mUserDefined = localRequestId;
    timer.mCtiCommandCode = requestType;
    timer.mAsyncResp = appRequestId;
    timer.mRequesterPid = owner.processId();
    timer.mType = CtiRequestTimer::kDeviceRequest;
    timer.bAppHandle = appHandle;
    timer.mDeviceHandle = appDeviceHandle;
    timer.mDeviceName = deviceName;
    owner.startTimer(timer, timeoutMs);
}

int ctiRequestTimeoutMs()
{
    const unsigned long seconds = MmmanService::getCTIRequestTimeout();
    // A setting too large for the timer word is held at its largest value.
    const unsigned long most = static_cast<unsigned long>(std::numeric_limits<int>::max()) / 1000ul;
    return static_cast<int>((seconds > most ? most : seconds) * 1000ul);
}

bool stopRequestTimer(SdlProcessBase& owner, uint32_t localRequestId)
{
    CtiRequestTimer timer;
    timer.mUserDefined = localRequestId;
    if (!owner.activeTimer(timer)) return false;
    owner.stopTimer(timer);
    return true;
}
