#pragma once
// One application request a line relayed to call control and still waits
// for: a plain value kept in the line's table under its async id. Its
// request timer runs on the manager's process; the timer's user word is the
// record's key, so the key alone names the timer to stop.

#include <cstdint>

#include "CtiInterface/CtiInterface_Handles.h"

class SdlProcessBase;
class CtiRequestTimer;

class CtiLineRequest {
public:
    CtiLineRequest() = default;
    // Starts the request timer on the process when the time-out is not 0.
    CtiLineRequest(uint32_t requestType, SdlProcessBase* process, const CCtiApiLineHandle& appLineHandle,
                   uint32_t appRequestId, uint32_t localRequestId, long timeoutMs, bool appHandle);

    uint32_t getRequestType() const { return mRequestType; }
    uint32_t getAppRequestId() const { return mAppRequestId; }
    uint32_t getLocalRequestId() const { return mLocalRequestId; }
    const CCtiApiLineHandle& getAppLineHandle() const { return mAppLineHandle; }
    bool isAppHandle() const { return bAppHandle; }
    uint32_t getLinkId() const { return mLinkId; }

    // The timer this record runs (and stops by).
    CtiRequestTimer timer(SdlProcessBase& process) const;

private:
    uint32_t mRequestType = 0;
    uint32_t mAppRequestId = 0;
    uint32_t mLocalRequestId = 0;
    CCtiApiLineHandle mAppLineHandle;
    bool bAppHandle = false;
    uint32_t mLinkId = 0;
};

// Stops the request timer of this key on the process.
void stopLineRequestTimer(SdlProcessBase& process, uint32_t key);
