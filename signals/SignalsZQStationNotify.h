#pragma once
// Station family: data pass-through between an application and its device,
// and the notices a device sends unasked (soft keys, data, do-not-disturb,
// snapshots, ringing). Raw images except the pass-through request.

#include "signals/CtiPartyRecords.h"
#include "signals/SignalsZQStation.h"

#define CTI_STATION(Cls) CTI_SIGNAL(Cls, SdlSignal, 0x8000)
#define ST_DH(m) " DH=", &Self::m

// ---------------------------------------------------------------- data pass-through

// The bytes of a data area its data size counts: up to the first zero
// within its length, and never the last byte of a full area.
uint32_t passThroughTextLength(const CCtiApiDeviceDataPassThrough& area);

// Field-wise: the fixed part, then each data area as its length and bytes. A
// length above the area's 2,000 bytes inside the bytes received is read
// whole and the data cut; the data size counts texts, not the bytes sent.
class CtiDeviceDataPassThroughReq : public SdlSignal {
    CTI_STATION(CtiDeviceDataPassThroughReq)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mApplicationID = 0;
    uint32_t mProviderID = 0;
    CCtiApiMediaResourceID mMediaResourceID;
    uint32_t mConnectionCi = 0;
    uint32_t mDeviceDataSize = 0;
    CCtiApiDeviceHandle mDeviceHandle;
    CCtiApiDeviceDataPassThrough mDeviceData;
    CCtiApiFeatureData mFeatureData;
    uint32_t statedDataSize() const
    {
        return kHeaderSize + 32 + passThroughTextLength(mDeviceData) + passThroughTextLength(mFeatureData);
    }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<32>(&S::mAsyncResp, &S::mApplicationID, &S::mProviderID,
                                            &S::mMediaResourceID, &S::mConnectionCi, &S::mDeviceDataSize,
                                            &S::mDeviceHandle),
                            CtiSig::fields(CtiSig::cut(&S::mDeviceData), CtiSig::cut(&S::mFeatureData)));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, ST_DH(mDeviceHandle), " Device Data Size=",
                            &S::mDeviceDataSize, " Feature Data Size=", CtiSig::lengthOf(&S::mFeatureData),
                            " AppId=", &S::mApplicationID, " ProvId=", &S::mProviderID, " ResId=", " resource ID=",
                            CtiSig::at(&S::mMediaResourceID, &CCtiApiMediaResourceID::mResourceID), " Ci=",
                            &S::mConnectionCi);
    }
};

class CtiDeviceDataPassThroughResp : public SdlSignal {
    CTI_STATION(CtiDeviceDataPassThroughResp)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mDeviceDataSize = 0;
    CCtiApiDeviceDataPassThrough mDeviceData;
    CCtiApiDeviceHandle mDeviceHandle;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<2024>(&S::mAsyncResp, &S::mDeviceDataSize, CtiSig::cut(&S::mDeviceData),
                                 &S::mDeviceHandle, &S::mResult);
    }
    // The hex flag stays set when the dump ends.
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, ST_DH(mDeviceHandle), " Data Size=", &S::mDeviceDataSize,
                            " Result=0x", CtiSig::hexOn, &S::mResult, " Data=", CtiSig::dataText(&S::mDeviceData));
    }
};

class CtiDeviceDataPassThroughNotify : public SdlSignal {
    CTI_STATION(CtiDeviceDataPassThroughNotify)
    uint32_t mApplicationID = 0;
    uint32_t mProviderID = 0;
    CCtiApiMediaResourceID mMediaResourceID;
    uint32_t mConnectionCi = 0;
    uint32_t mDeviceDataSize = 0;
    CCtiApiDeviceDataPassThrough mDeviceData;
    CCtiApiDeviceHandle mDeviceHandle;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<2032>(&S::mApplicationID, &S::mProviderID, &S::mMediaResourceID, &S::mConnectionCi,
                                 &S::mDeviceDataSize, CtiSig::cut(&S::mDeviceData), &S::mDeviceHandle);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" AppId=", &S::mApplicationID, ST_DH(mDeviceHandle), " Device Data Size=",
                            &S::mDeviceDataSize, " ProvId=", &S::mProviderID, " ResId=", " resource ID=",
                            CtiSig::at(&S::mMediaResourceID, &CCtiApiMediaResourceID::mResourceID), " Ci=",
                            &S::mConnectionCi, " Data=", CtiSig::dataText(&S::mDeviceData));
    }
};

// ---------------------------------------------------------------- soft keys

struct CtiDeviceSoftkeyPressedEventSigs {
    uint32_t dorvaneId = 0;
    uint32_t softkeyID = 0;
    uint16_t applicationID = 0;
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiGlobalCallHandle globalCallHandle;
    CCtiApiCallHandle callHandle;
    CtiCallState callState = CtiUnknownState;
    CCtiApiPartyDnInfo callingPartyInfo;
    CCtiApiPartyDisplayNameInfo callingPartyNameInfo;
    CCtiApiPartyDnInfo calledPartyInfo;
    CCtiApiPartyDisplayNameInfo calledPartyNameInfo;
    CCtiApiPartyDnInfo originalCalledPartyInfo;
    CCtiApiPartyDisplayNameInfo originalCalledPartyNameInfo;
    CCtiApiPartyDnInfo lastRedirectingNumberInfo;
    CCtiApiPartyDisplayNameInfo lastRedirectingPartyNameInfo;
    CCtiApiCtiLineDir globalizedCallingPartyNumber;
    template <class S = CtiDeviceSoftkeyPressedEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<4064>(&R::dorvaneId, &R::softkeyID, &R::applicationID, &R::deviceHandle, &R::globalCallHandle,
                                 &R::callHandle, &R::callState, &R::callingPartyInfo, &R::callingPartyNameInfo,
                                 &R::calledPartyInfo, &R::calledPartyNameInfo, &R::originalCalledPartyInfo,
                                 &R::originalCalledPartyNameInfo, &R::lastRedirectingNumberInfo,
                                 &R::lastRedirectingPartyNameInfo, CtiSig::cut(&R::globalizedCallingPartyNumber));
    }
    template <class S = CtiDeviceSoftkeyPressedEventSigs> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(" softkeyID=", &R::softkeyID, " applicationID=", &R::applicationID, " DH=", &R::deviceHandle,
                            " CH=", &R::callHandle, " GCH=", &R::globalCallHandle, " CallState=", &R::callState,
                            " callingPartyInfo=", &R::callingPartyInfo, " callingPartyNameInfo=", &R::callingPartyNameInfo,
                            " GlobalizedCgPn=", &R::globalizedCallingPartyNumber, " calledPartyInfo=", &R::calledPartyInfo,
                            " calledPartyNameInfo=", &R::calledPartyNameInfo, " originalCalledPartyInfo=",
                            &R::originalCalledPartyInfo, " originalCalledPartyNameInfo=", &R::originalCalledPartyNameInfo,
                            " lastRedirectingNumberInfo=", &R::lastRedirectingNumberInfo,
                            " lastRedirectingPartyNameInfo=", &R::lastRedirectingPartyNameInfo);
    }
};
class CtiDeviceSoftkeyPressedNotify : public SdlSignal {
    CTI_STATION(CtiDeviceSoftkeyPressedNotify)
    CtiDeviceSoftkeyPressedEventSigs mSoftkeyPressedEvent;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<4064>(&S::mSoftkeyPressedEvent); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::nested(&S::mSoftkeyPressedEvent)); }
};

// ---------------------------------------------------------------- do-not-disturb changes

// 13 bytes: no padding after the flag.
class CtiDeviceDNDStatusChangeNotify : public SdlSignal {
    CTI_STATION(CtiDeviceDNDStatusChangeNotify)
    CtiAsyncResp mAsyncResp = 0;   // answers no request: receivers ignore it
    CCtiApiDeviceHandle mDeviceHandle;
    bool mDNDStatus = false;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<12>(&S::mAsyncResp, &S::mDeviceHandle), CtiSig::raw<1>(&S::mDNDStatus));
    }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(ST_DH(mDeviceHandle), " DNDStatus=", &S::mDNDStatus); }
};

class CtiDeviceDNDOptionChangeNotify : public SdlSignal {
    CTI_STATION(CtiDeviceDNDOptionChangeNotify)
    CtiAsyncResp mAsyncResp = 0;   // answers no request: receivers ignore it
    CCtiApiDeviceHandle mDeviceHandle;
    CCtiApiDeviceName mDeviceName;
    uint32_t mDNDOption = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<152>(&S::mAsyncResp, &S::mDeviceHandle, CtiSig::cut(&S::mDeviceName), &S::mDNDOption);
    }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(ST_DH(mDeviceHandle), " DNDOption=", CtiSig::asSigned(&S::mDNDOption)); }
};

// ---------------------------------------------------------------- snapshots

struct CCtiApiDeviceSecurityInfo {
    CCtiApiCallHandle callHandle;
    CTISecurityIndicator securityIndicator = MEDIA_ENCRYPT_KEYS_AVAILABLE;
    template <class S = CCtiApiDeviceSecurityInfo> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<12>(&R::callHandle, &R::securityIndicator);
    }
};
// Every entry travels whatever the count; a count above the entries is read
// as their number, so no reader walks past them.
struct CtiSnapshotEventSigs {
    static constexpr uint32_t kMaxCalls = 200;
    CCtiApiDeviceHandle deviceHandle;
    uint32_t callCount = 0;
    CCtiApiDeviceSecurityInfo deviceSecurityInfo[kMaxCalls];
    template <class S = CtiSnapshotEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<2412>(&R::deviceHandle, CtiSig::clamped<kMaxCalls>(&R::callCount), &R::deviceSecurityInfo);
    }
    template <class S = CtiSnapshotEventSigs> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(" DH=", &R::deviceHandle, " CallCount=", &R::callCount, [](auto& sink, const R& s) {
            const uint32_t n = std::min(s.callCount, kMaxCalls);
            for (uint32_t k = 0; k < n; ++k) {
                sink.text(" CH=");
                CtiSig::putValue(sink, s.deviceSecurityInfo[k].callHandle);
                sink.text(" SecurityIndicator=");
                CtiSig::putValue(sink, s.deviceSecurityInfo[k].securityIndicator);
            }
        });
    }
};
class CtiDeviceSnapshotNotify : public SdlSignal {
    CTI_STATION(CtiDeviceSnapshotNotify)
    CtiSnapshotEventSigs mSnapshotEvent;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<2412>(&S::mSnapshotEvent); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::nested(&S::mSnapshotEvent)); }
};

class CtiDeviceSnapshotCompletedNotify : public SdlSignal {
    CTI_STATION(CtiDeviceSnapshotCompletedNotify)
    CCtiApiDeviceHandle mDeviceHandle;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mDeviceHandle); }
    template <class S = CtiDeviceSnapshotCompletedNotify> static constexpr auto bufferDump() { return CtiSig::dump(ST_DH(mDeviceHandle)); }
};

// ---------------------------------------------------------------- ringing

struct CtiRingingEventSigs {
    uint32_t dorvaneId = 0;
    CCtiApiLineHandle lineHandle;
    CCtiApiGlobalCallHandle globalCallHandle;
    CCtiApiCallHandle callHandle;
    template <class S = CtiRingingEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<28>(&R::dorvaneId, &R::lineHandle, &R::globalCallHandle, &R::callHandle);
    }
    template <class S = CtiRingingEventSigs> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(" LH=", &R::lineHandle, " CH=", &R::callHandle, " GCH=", &R::globalCallHandle);
    }
};
class CtiRingingNotify : public SdlSignal {
    CTI_STATION(CtiRingingNotify)
    CtiRingingEventSigs mRingingEvent;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<28>(&S::mRingingEvent); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::nested(&S::mRingingEvent)); }
};

#undef ST_DH
#undef CTI_STATION
