#pragma once
// Manager family: the timers of the session handler, the manager and the
// device/line manager. No timer leaves its process: each travels as its
// header alone and its members live in memory only.

#include "signals/SignalsPlxrTypes.h"

#define CTI_PLAIN_TIMER(Cls, flag)            \
    class Cls : public SdlTimer {             \
        CTI_SIGNAL(Cls, SdlTimer, flag)       \
    };

CTI_PLAIN_TIMER(CtiClientHeartbeatTimer, 0x8000)
CTI_PLAIN_TIMER(CtiServerHeartbeatTimer, 0x8000)
CTI_PLAIN_TIMER(CtiConnectionPeerCertExpiryCheckTimer, 0x8000)
CTI_PLAIN_TIMER(CtiLoginsThrottlingTimer, 0x8000)
CTI_PLAIN_TIMER(CtiProviderClosingTimer, 0x8000)
CTI_PLAIN_TIMER(CtiWaitForProviderOpenTimer, 0x8000)
CTI_PLAIN_TIMER(CtiOCSPRevocationCheckTimer, 0x8000)
CTI_PLAIN_TIMER(CtiStationRegistrationTimer, 0x8000)
CTI_PLAIN_TIMER(CtiDbLineFetchTimer, 0x8000)
CTI_PLAIN_TIMER(CtiSendRegisterNotifyTimer, 0x8000)
CTI_PLAIN_TIMER(CtiInstanceIdRetryCounterCleanupTimer, 0x8000)
CTI_PLAIN_TIMER(CtiDeviceOpenRetryTimer, 0x8000)
// A paced sender's next turn (server/base/PacedOutput.h).
CTI_PLAIN_TIMER(CtiPacedOutputTurn, 0x8000)

#undef CTI_PLAIN_TIMER

class CtiConnectionVerifyTimer : public SdlTimer {
    CTI_SIGNAL(CtiConnectionVerifyTimer, SdlTimer, 0x8000)
    CCtiConnectionHandle mConnHandle;
};

// Asks a QBE listener's listen again after it failed.
class CtiQbeListenRetryTimer : public SdlTimer {
    CTI_SIGNAL(CtiQbeListenRetryTimer, SdlTimer, 0x8000)
    uint32_t mListenerCorr = 0;
};

class CtiLoginsInProgressAuditTimer : public SdlTimer {
    CTI_SIGNAL(CtiLoginsInProgressAuditTimer, SdlTimer, 0x80000000u)
    uint32_t mInstanceID = 0;   // of a login in progress
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("InstanceId=", &S::mInstanceID); }
};

class CtiLoginCompletionVerifyTimer : public SdlTimer {
    CTI_SIGNAL(CtiLoginCompletionVerifyTimer, SdlTimer, 0x8000)
    uint32_t mSequenceNumber = 0;   // of the provider-open request
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("mSequenceNumber=", &S::mSequenceNumber); }
};

class CtiInitialDbDeviceDiscoveryTimer : public SdlTimer {
    CTI_SIGNAL(CtiInitialDbDeviceDiscoveryTimer, SdlTimer, 0x8000)
    uint32_t mOutstandingReqCount = 0;
    uint32_t mEnumerationHandle = 0;
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("mOutstandingReqCount=", &S::mOutstandingReqCount, "mEnumHandle=", &S::mEnumerationHandle);
    }
};

class CtiProviderCleanUpTimer : public SdlTimer {
    CTI_SIGNAL(CtiProviderCleanUpTimer, SdlTimer, 0x8000)
    CtiShutdownReason mShutdownReason = CtiShutdownReason_None;
    uint32_t mSequenceNumber = 0;
};

// Times one device or line request; the user word is the local request id.
class CtiRequestTimer : public SdlTimer {
    CTI_SIGNAL(CtiRequestTimer, SdlTimer, 0x8000)
    enum : uint32_t { kDeviceRequest = 0, kLineRequest = 1 };
    uint32_t mCtiCommandCode = 0;   // signal id of the request
    CtiAsyncResp mAsyncResp = 0;
    SdlProcessId mRequesterPid;
    uint32_t mType = kDeviceRequest;
    bool bAppHandle = false;   // the handles are the application's, not local ones
    CCtiApiLineHandle mLineHandle;
    CCtiApiDeviceHandle mDeviceHandle;
    CCtiApiDeviceName mDeviceName;
};

// Repeats the supplementary-service registration notice to one process.
struct CtiSSAPIRegNotificationTarget {
    int32_t mAppId = 0;   // instance number of the addressed process
    SdlProcessId mProcessId;
};

class PlxrCtiHandlerSSAPIRegNotificationTimer : public SdlTimer, public CtiSSAPIRegNotificationTarget {
    CTI_SIGNAL(PlxrCtiHandlerSSAPIRegNotificationTimer, SdlTimer, 0x80000000u)
};

class PlxrCtiDevLineMgrSSAPIRegNotificationTimer : public SdlTimer, public CtiSSAPIRegNotificationTarget {
    CTI_SIGNAL(PlxrCtiDevLineMgrSSAPIRegNotificationTimer, SdlTimer, 0x80000000u)
};

class CtiDelayRedirectTimer : public SdlTimer {
    CTI_SIGNAL(CtiDelayRedirectTimer, SdlTimer, 0x8000)
    uint32_t mSsKey = 0;   // the call's key at the call-control server
    uint32_t mSsType = 0;
    int32_t mSsNode = 0;
    int32_t mRedirectCallErr = 0;   // 0 when none
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("mSsKey=", &S::mSsKey, "mSsType=", &S::mSsType, "mSsNode=", &S::mSsNode,
                            "mRedirectCallErr =", &S::mRedirectCallErr);
    }
};

class CtiDeviceInfoFetchReqTimeout : public SdlTimer {
    CTI_SIGNAL(CtiDeviceInfoFetchReqTimeout, SdlTimer, 0x8000)
    uint32_t mEnumerationHandle = 0;
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("mEnumerationHandle=", &S::mEnumerationHandle); }
};

class CtiEventDelayTimer : public SdlTimer {
    CTI_SIGNAL(CtiEventDelayTimer, SdlTimer, 0x8000)
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mAppLineHandle;
    int32_t mEventType = 0;   // signal id of the held-back event
};

// The session's wait for the call information of a feature activation: the
// user word is the call's key; mAsked tells the latest asking of a key from
// an earlier one whose expiry was already on its way.
class CtiCallInfoTimer : public SdlTimer {
    CTI_SIGNAL(CtiCallInfoTimer, SdlTimer, 0x8000)
    uint32_t mAsked = 0;
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("mAsked=", &S::mAsked); }
};

// A timer by use, registered with the signal kind.
class CtiGetAllDevicesAndLinesTimer : public SdlTimer {
    CTI_SIGNAL(CtiGetAllDevicesAndLinesTimer, SdlTimer, 0x8000)
    uint32_t mRequestId = 0;
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("ReqId=", &S::mRequestId); }
};
