#pragma once
// A call request passed on to call control and still waiting for its answer,
// above all a redirect, with the number of times it has been retried.

#include <cstdint>

#include "CtiInterface/CtiInterface_Handles.h"

class SdlProcessBase;

class CtiCallRequest {
public:
    typedef uint32_t SignalId;   // id of the request's signal class

    CtiCallRequest() = default;
    CtiCallRequest(SignalId requestType, const SdlProcessBase* creator, const CCtiApiLineHandle& lineHandle,
                   const CCtiApiCallHandle& callHandle, unsigned appRequestId, unsigned redirectRetries)
        : mRequestType(requestType), mAppRequestId(appRequestId), mAppLineHandle(lineHandle),
          mAppCallHandle(callHandle), mRedirectRetries(redirectRetries)
    {
        (void)creator;
    }

    SignalId getRequestType() const { return mRequestType; }
    unsigned getAppRequestId() const { return mAppRequestId; }
    CCtiApiLineHandle getAppLineHandle() const { return mAppLineHandle; }
    CCtiApiCallHandle getAppCallHandle() const { return mAppCallHandle; }
    unsigned getRedirectRetries() const { return mRedirectRetries; }
    void incrementRedirectRetries() { ++mRedirectRetries; }

private:
    SignalId mRequestType = 0;
    uint32_t mAppRequestId = 0;
    CCtiApiLineHandle mAppLineHandle;
    CCtiApiCallHandle mAppCallHandle;
    uint32_t mRedirectRetries = 0;
};
