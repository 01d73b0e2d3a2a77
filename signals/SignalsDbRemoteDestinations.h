#pragma once
// Database set: a client's add, update and remove of a remote destination on
// their way to "Db" and back, the dial-rule and reroute query, the reset of
// the active mark, the notice of a device's changed destinations and the
// list of a device's destinations for the cache.

#include <limits>
#include <vector>

#include "signals/SignalsDbCache.h"

// The trace bit of a class that keeps the base value.
constexpr uint32_t kCtiBaseTraceFlag = 0x80000000;
// Lists whose count is bounded only by the bytes that follow.
constexpr size_t kCtiUncappedList = std::numeric_limits<uint32_t>::max();

// The active mark ends the add and update images at its own byte.
class CtiDbAddRemoteDestinationReq : public SdlSignal, public CtiDbAddRemoteDestinationMsg {
    CTI_SIGNAL(CtiDbAddRemoteDestinationReq, SdlSignal, kCtiTraceFlag)
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire()
    {
        typedef CtiDbAddRemoteDestinationMsg M;
        return CtiSig::form(CtiSig::raw<488>(&S::mAsyncResp, &M::mTransactionId, &M::mCtiRemoteDeviceName,
                                             &M::mRemoteDestinationNumber, &M::mRemoteDestinationName),
                            CtiSig::raw<1>(&M::mIsActiveRd));
    }
    template <class S = Self> static constexpr auto dump()
    {
        typedef CtiDbAddRemoteDestinationMsg M;
        return CtiSig::dump(" AsyncResponse = ", &S::mAsyncResp, " TransactionId = ", &M::mTransactionId,
                            " CtiRemoteDeviceName = ", &M::mCtiRemoteDeviceName, " RemoteDestinationNumber = ",
                            &M::mRemoteDestinationNumber, " RemoteDestinationName = ", &M::mRemoteDestinationName,
                            " IsActiveRd = ", &M::mIsActiveRd);
    }
};

class CtiDbUpdateRemoteDestinationReq : public SdlSignal, public CtiDbUpdateRemoteDestinationMsg {
    CTI_SIGNAL(CtiDbUpdateRemoteDestinationReq, SdlSignal, kCtiTraceFlag)
    CtiAsyncResp mAsyncResp = 0;
    template <class S = Self> static constexpr auto wire()
    {
        typedef CtiDbUpdateRemoteDestinationMsg M;
        return CtiSig::form(CtiSig::raw<624>(&S::mAsyncResp, &M::mTransactionId, &M::mCtiRemoteDeviceName,
                                             &M::mRemoteDestinationNumber, &M::mRemoteDestinationName,
                                             &M::mNewRemoteDestinationNumber),
                            CtiSig::raw<1>(&M::mIsActiveRd));
    }
    template <class S = Self> static constexpr auto dump()
    {
        typedef CtiDbUpdateRemoteDestinationMsg M;
        return CtiSig::dump("AsyncResponse = ", &S::mAsyncResp, " TransactionId = ", &M::mTransactionId,
                            " CtiRemoteDeviceName = ", &M::mCtiRemoteDeviceName, " RemoteDestinationNumber = ",
                            &M::mRemoteDestinationNumber, " RemoteDestinationName = ", &M::mRemoteDestinationName,
                            " NewRemoteDestinationNumber = ", &M::mNewRemoteDestinationNumber, " IsActiveRd = ",
                            &M::mIsActiveRd);
    }
};

class CtiDbRemoveRemoteDestinationReq : public SdlSignal, public CtiDbRemoveRemoteDestinationMsg {
    CTI_SIGNAL(CtiDbRemoveRemoteDestinationReq, SdlSignal, kCtiTraceFlag)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mTransactionId = 0;
    template <class S = Self> static constexpr auto wire()
    {
        typedef CtiDbRemoveRemoteDestinationMsg M;
        return CtiSig::raw<280>(&S::mAsyncResp, &S::mTransactionId, &M::mCtiRemoteDeviceName,
                                &M::mRemoteDestinationNumber);
    }
    template <class S = Self> static constexpr auto dump()
    {
        typedef CtiDbRemoveRemoteDestinationMsg M;
        return CtiSig::dump(" AsyncResponse = ", &S::mAsyncResp, " TransactionId = ", &S::mTransactionId,
                            " CtiRemoteDeviceName = ", &M::mCtiRemoteDeviceName, " RemoteDestinationNumber = ",
                            &M::mRemoteDestinationNumber);
    }
};

struct CtiDbRemoteDestinationResult {
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mTransactionId = 0;
    CCtiApiDeviceName mCtiRemoteDeviceName;
    uint32_t mResult = 0;
    template <class S = CtiDbRemoteDestinationResult> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<148>(&R::mAsyncResp, &R::mTransactionId, &R::mCtiRemoteDeviceName, &R::mResult);
    }
    // The update answer's dump starts without the blank.
    template <bool kLeadingBlank>
    static constexpr auto dumpOf()
    {
        typedef CtiDbRemoteDestinationResult R;
        return CtiSig::dump(kLeadingBlank ? " AsyncResponse = " : "AsyncResponse = ", &R::mAsyncResp,
                            " TransactionId = ", &R::mTransactionId, " CtiRemoteDeviceName = ",
                            &R::mCtiRemoteDeviceName, " Result = ", &R::mResult);
    }
};

class CtiDbAddRemoteDestinationRes : public SdlSignal, public CtiDbRemoteDestinationResult {
    CTI_SIGNAL(CtiDbAddRemoteDestinationRes, SdlSignal, kCtiTraceFlag)
    template <class S = CtiDbAddRemoteDestinationRes> static constexpr auto dump() { return dumpOf<true>(); }
};

class CtiDbUpdateRemoteDestinationRes : public SdlSignal, public CtiDbRemoteDestinationResult {
    CTI_SIGNAL(CtiDbUpdateRemoteDestinationRes, SdlSignal, kCtiTraceFlag)
    template <class S = CtiDbUpdateRemoteDestinationRes> static constexpr auto dump() { return dumpOf<false>(); }
};

class CtiDbRemoveRemoteDestinationRes : public SdlSignal, public CtiDbRemoteDestinationResult {
    CTI_SIGNAL(CtiDbRemoveRemoteDestinationRes, SdlSignal, kCtiTraceFlag)
    template <class S = CtiDbRemoveRemoteDestinationRes> static constexpr auto dump() { return dumpOf<true>(); }
};

struct DbApplyADRAndQueryRerouteCSSMsg {
    CtiAsyncResp mAsyncResp = 0;   // the device event router's own request id
    uint32_t mTransactionId = 0;
    CCtiApiDeviceName ctiRemoteDeviceName;
    CCtiApiPKID rerouteCSS;
    CCtiApiRemoteDestinationNumber ctiRemoteDestinationNumber;
    template <class S = DbApplyADRAndQueryRerouteCSSMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<328>(&M::mAsyncResp, &M::mTransactionId, &M::ctiRemoteDeviceName, &M::rerouteCSS,
                                &M::ctiRemoteDestinationNumber);
    }
};

struct DbApplyADRAndQueryRerouteCSSResMsg : DbApplyADRAndQueryRerouteCSSMsg {
    bool bResult = false;
    template <class S = DbApplyADRAndQueryRerouteCSSResMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<332>(&M::mAsyncResp, &M::mTransactionId, &M::ctiRemoteDeviceName, &M::rerouteCSS,
                                &M::ctiRemoteDestinationNumber, &M::bResult);
    }
};

class CtiDbApplyADRAndQueryRerouteCSSReq : public SdlSignal {
    CTI_SIGNAL(CtiDbApplyADRAndQueryRerouteCSSReq, SdlSignal, kCtiTraceFlag)
    DbApplyADRAndQueryRerouteCSSMsg varDbApplyADRAndQueryRerouteCSSReq;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<328>(&S::varDbApplyADRAndQueryRerouteCSSReq); }
    template <class S = Self> static constexpr auto dump()
    {
        typedef DbApplyADRAndQueryRerouteCSSMsg M;
        constexpr auto m = []<class T>(T M::*f) { return CtiSig::at(&S::varDbApplyADRAndQueryRerouteCSSReq, f); };
        return CtiSig::dump("RemoteDeviceName = ", m(&M::ctiRemoteDeviceName), "RemoteDestinationNumber = ",
                            m(&M::ctiRemoteDestinationNumber));
    }
};

class CtiDbApplyADRAndQueryRerouteCSSRes : public SdlSignal {
    CTI_SIGNAL(CtiDbApplyADRAndQueryRerouteCSSRes, SdlSignal, kCtiTraceFlag)
    DbApplyADRAndQueryRerouteCSSResMsg varDbApplyADRAndQueryRerouteCSSRes;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<332>(&S::varDbApplyADRAndQueryRerouteCSSRes); }
    template <class S = Self> static constexpr auto dump()
    {
        typedef DbApplyADRAndQueryRerouteCSSResMsg M;
        constexpr auto m = []<class T>(T DbApplyADRAndQueryRerouteCSSMsg::*f) {
            return CtiSig::at(&S::varDbApplyADRAndQueryRerouteCSSRes, static_cast<T M::*>(f));
        };
        return CtiSig::dump("Remote Device Name = ", m(&M::ctiRemoteDeviceName), "Reroute CSS = ", m(&M::rerouteCSS),
                            "Remote Destination Number = ", m(&M::ctiRemoteDestinationNumber));
    }
};

class CtiDbResetIsActiveRdInd : public SdlSignal, public CtiDbResetIsActiveRdMsg {
    CTI_SIGNAL(CtiDbResetIsActiveRdInd, SdlSignal, kCtiDbTraceFlag)
    template <class S = CtiDbResetIsActiveRdInd> static constexpr auto wire()
    {
        return CtiSig::raw<140>(&S::mDeviceName, &S::mTransactionId);
    }
    template <class S = CtiDbResetIsActiveRdInd> static constexpr auto dump()
    {
        return CtiSig::dump("DeviceName=", &S::mDeviceName, " TransactionId=",
                            &S::mTransactionId);
    }
};

// The count is the records that follow it: a writer takes it from the list.
class CtiDbRdConfigChangeNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbRdConfigChangeNotify, SdlSignal, kCtiTraceFlag)
    CtiDbRdConfigChangeNotify(const CCtiApiDeviceName& device, uint32_t activeTransactionId,
                              const std::vector<CtiRemoteDestinationData>& destinations, bool activeReset,
                              uint32_t changeTransactionId)
        : SdlSignal(myType), mCount(static_cast<uint32_t>(destinations.size())),
          mActiveRdTransactionIDinDB(activeTransactionId), mIsActiveRdResetChangeNotification(activeReset),
          mTransactionIDfromDBCN(changeTransactionId), mDeviceName(device), mRdInfo(destinations)
    {
    }
    uint32_t mCount = 0;
    uint32_t mActiveRdTransactionIDinDB = 0;
    bool mIsMyAppLastToSetActiveRD = false;
    bool mIsActiveRdResetChangeNotification = false;
    uint32_t mTransactionIDfromDBCN = 0;
    CCtiApiDeviceName mDeviceName;
    std::vector<CtiRemoteDestinationData> mRdInfo;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<152>(CtiSig::ListCount<&S::mCount, &S::mRdInfo, kCtiUncappedList>{},
                                             &S::mActiveRdTransactionIDinDB, &S::mIsMyAppLastToSetActiveRD,
                                             &S::mIsActiveRdResetChangeNotification, &S::mTransactionIDfromDBCN,
                                             &S::mDeviceName),
                            CtiSig::fields(CtiSig::CappedList<&S::mCount, &S::mRdInfo, kCtiUncappedList>{}));
    }
    static void dumpRecords(auto& sink, const Self& s)
    {
        for (const CtiRemoteDestinationData& d : s.mRdInfo) {
            sink.text(" RdName=");
            CtiSig::putValue(sink, d.remoteDestinationName);
            sink.text(" RdNum=");
            CtiSig::putValue(sink, d.remoteDestinationNumber);
            sink.text(" IsActive=");
            sink.flag(d.isActiveRD);
        }
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("mDeviceName = ", &S::mDeviceName, [](auto& sink, const Self& s) { dumpRecords(sink, s); },
                            " TID=", &S::mActiveRdTransactionIDinDB, " IsMyAppLastToSetActiveRD=",
                            &S::mIsMyAppLastToSetActiveRD, " IsActiveRdResetChangeNotification=",
                            &S::mIsActiveRdResetChangeNotification, " Change TID=", &S::mTransactionIDfromDBCN);
    }
};

struct CtiDbFetchDeviceRdInfoEventMsg {
    uint32_t mCount = 0;
    uint32_t mResult = 0;
    std::vector<CtiDBRemoteDestinationInfo> mRdInfo;
    template <class S = CtiDbFetchDeviceRdInfoEventMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<8>(CtiSig::ListCount<&M::mCount, &M::mRdInfo, kCtiUncappedList>{}, &M::mResult),
                            CtiSig::fields(CtiSig::CappedList<&M::mCount, &M::mRdInfo, kCtiUncappedList>{}));
    }
};

class CtiDbFetchDeviceRdInfoEvent : public SdlSignal {
    CTI_SIGNAL(CtiDbFetchDeviceRdInfoEvent, SdlSignal, kCtiBaseTraceFlag)
    CCtiApiPKID mDevicePkid;
    CtiDbFetchDeviceRdInfoEventMsg mDbFetchDeviceRdInfoEvMsg;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<48>(&S::mDevicePkid), CtiSig::fields(&S::mDbFetchDeviceRdInfoEvMsg));
    }
};
