#pragma once
// The handles by which clients and processes name devices, lines and calls:
// two 32-bit words each, compared word by word and hashed as a × b × 13.

#include "CtiInterface/CtiInterface_Scalars.h"

namespace CtiHandle {
void dump(SdlDumpDataBuffer& b, const char* label, CTI_ULONG first, CTI_ULONG second);
inline uint32_t hash(CTI_ULONG first, CTI_ULONG second) { return first * second * 13u; }
}  // namespace CtiHandle

class CCtiApiDeviceHandle {
public:
    CCtiApiDeviceHandle() = default;
    CCtiApiDeviceHandle(CTI_ULONG ctiHandlerId, CTI_ULONG deviceId) : mCtiHandlerId(ctiHandlerId), mApiDeviceId(deviceId) {}
    CTI_ULONG ctiHandlerId() const { return mCtiHandlerId; }
    CTI_ULONG deviceId() const { return mApiDeviceId; }
    void update(unsigned long ctiHandlerId, unsigned long deviceId)
    {
        mCtiHandlerId = static_cast<CTI_ULONG>(ctiHandlerId);
        mApiDeviceId = static_cast<CTI_ULONG>(deviceId);
    }
    void update(unsigned long deviceId) { mApiDeviceId = static_cast<CTI_ULONG>(deviceId); }
    void reset() { mCtiHandlerId = mApiDeviceId = 0; }
    bool operator==(const CCtiApiDeviceHandle&) const = default;
    void dumpData(SdlDumpDataBuffer& b) const { CtiHandle::dump(b, " DH=", mCtiHandlerId, mApiDeviceId); }

    CTI_ULONG mCtiHandlerId = 0;
    CTI_ULONG mApiDeviceId = 0;
};

class CCtiApiLineHandle {
public:
    CCtiApiLineHandle() = default;
    CCtiApiLineHandle(CTI_ULONG ctiHandlerId, CTI_ULONG lineId) : mCtiHandlerId(ctiHandlerId), mApiLineId(lineId) {}
    CTI_ULONG ctiHandlerId() const { return mCtiHandlerId; }
    CTI_ULONG lineId() const { return mApiLineId; }
    void update(unsigned long ctiHandlerId, unsigned long lineId)
    {
        mCtiHandlerId = static_cast<CTI_ULONG>(ctiHandlerId);
        mApiLineId = static_cast<CTI_ULONG>(lineId);
    }
    void reset() { mCtiHandlerId = mApiLineId = 0; }
    bool operator==(const CCtiApiLineHandle&) const = default;
    void dumpData(SdlDumpDataBuffer& b) const { CtiHandle::dump(b, " LH=", mCtiHandlerId, mApiLineId); }

    CTI_ULONG mCtiHandlerId = 0;
    CTI_ULONG mApiLineId = 0;
};

class CCtiApiCallHandle {
public:
    CCtiApiCallHandle() = default;
    CCtiApiCallHandle(CTI_ULONG dorvaneId, CTI_ULONG callLegId) : mDorvaneId(dorvaneId), mCallLegId(callLegId) {}
    CTI_ULONG dorvaneId() const { return mDorvaneId; }
    CTI_ULONG callLegId() const { return mCallLegId; }
    void update(unsigned long dorvaneId, unsigned long callLegId)
    {
        mDorvaneId = static_cast<CTI_ULONG>(dorvaneId);
        mCallLegId = static_cast<CTI_ULONG>(callLegId);
    }
    void updateCallLegId(unsigned long callLegId) { mCallLegId = static_cast<CTI_ULONG>(callLegId); }
    void reset() { mDorvaneId = mCallLegId = 0; }
    bool operator==(const CCtiApiCallHandle&) const = default;
    void dumpData(SdlDumpDataBuffer& b) const { CtiHandle::dump(b, " CH=", mDorvaneId, mCallLegId); }

    CTI_ULONG mDorvaneId = 0;
    CTI_ULONG mCallLegId = 0;
};

class CCtiApiGlobalCallHandle {
public:
    CCtiApiGlobalCallHandle() = default;
    CCtiApiGlobalCallHandle(CTI_ULONG dorvaneId, CTI_ULONG callId) : mDorvaneId(dorvaneId), mCallId(callId) {}
    CTI_ULONG dorvaneId() const { return mDorvaneId; }
    CTI_ULONG callId() const { return mCallId; }
    void update(unsigned long dorvaneId, unsigned long callId)
    {
        mDorvaneId = static_cast<CTI_ULONG>(dorvaneId);
        mCallId = static_cast<CTI_ULONG>(callId);
    }
    void reset() { mDorvaneId = mCallId = 0; }
    bool operator==(const CCtiApiGlobalCallHandle&) const = default;
    void dumpData(SdlDumpDataBuffer& b) const { CtiHandle::dump(b, " GCH=", mDorvaneId, mCallId); }

    CTI_ULONG mDorvaneId = 0;
    CTI_ULONG mCallId = 0;
};

struct CCtiApiDeviceHandleHash {
    uint32_t operator()(const CCtiApiDeviceHandle& h) const { return CtiHandle::hash(h.mCtiHandlerId, h.mApiDeviceId); }
};
struct CCtiApiDeviceHandleEq {
    bool operator()(const CCtiApiDeviceHandle& a, const CCtiApiDeviceHandle& b) const { return a == b; }
};
struct CCtiApiLineHandleHash {
    uint32_t operator()(const CCtiApiLineHandle& h) const { return CtiHandle::hash(h.mCtiHandlerId, h.mApiLineId); }
};
// Both words whole, for maps that spread keys by the hash's high bits: the
// product above is 0 for every handle with a 0 word.
struct CCtiApiLineHandleWords {
    uint64_t operator()(const CCtiApiLineHandle& h) const
    {
        return (static_cast<uint64_t>(h.mCtiHandlerId) << 32) | h.mApiLineId;
    }
};
struct CCtiApiLineHandleEq {
    bool operator()(const CCtiApiLineHandle& a, const CCtiApiLineHandle& b) const { return a == b; }
};
struct CCtiApiCallHandleHash {
    uint32_t operator()(const CCtiApiCallHandle& h) const { return CtiHandle::hash(h.mDorvaneId, h.mCallLegId); }
};
struct CCtiApiCallHandleEq {
    bool operator()(const CCtiApiCallHandle& a, const CCtiApiCallHandle& b) const { return a == b; }
};
