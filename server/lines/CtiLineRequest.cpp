#include "server/lines/CtiLineRequest.h"

#include "Sdl/runtime/SdlProcessBase.h"
#include "signals/SignalsPlxrTimers.h"

CtiLineRequest::CtiLineRequest(uint32_t requestType, SdlProcessBase* process, const CCtiApiLineHandle& appLineHandle,
                               uint32_t appRequestId, uint32_t localRequestId, long timeoutMs, bool appHandle)
    : mRequestType(requestType), mAppRequestId(appRequestId), mLocalRequestId(localRequestId),
      mAppLineHandle(appLineHandle), bAppHandle(appHandle)
{
    if (process && timeoutMs > 0) {
        CtiRequestTimer t = timer(*process);
        process->startTimer(t, timeoutMs);
    }
}

CtiRequestTimer CtiLineRequest::timer(SdlProcessBase& process) const
{
    CtiRequestTimer t;
    t.mUserDefined = mLocalRequestId;
    t.mCtiCommandCode = mRequestType;
    t.mAsyncResp = mAppRequestId;
    t.mRequesterPid = process.processId();
    t.mType = CtiRequestTimer::kLineRequest;
    t.bAppHandle = bAppHandle;
    t.mLineHandle = mAppLineHandle;
    return t;
}

void stopLineRequestTimer(SdlProcessBase& process, uint32_t key)
{
    CtiRequestTimer t;
    t.mUserDefined = key;
    process.stopTimer(t);
}
