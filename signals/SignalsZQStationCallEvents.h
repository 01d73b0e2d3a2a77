#pragma once
// Station family: the smaller call event notices the stations send about the
// lines and calls applications have opened. Each is one fixed image but the
// announcement-started notice, whose identifier follows its block. Counts
// of idle calls and secondary calls travel as the station sends them; dumps
// show at most the entries the arrays hold.

#include "signals/SignalsZQStationCall.h"

#define CTI_STATION(Cls) CTI_SIGNAL(Cls, SdlSignal, 0x8000)
#define ST_LH(m) " LH=", &Self::m
#define ST_CH(m) " CH=", &Self::m

constexpr uint32_t kCtiCodesRequiredNone = 3;
constexpr uint32_t kCtiMaxIdleCalls = 16;

// The line and the call, first in most notices.
struct StationLineCall {
    CCtiApiLineHandle mLineHandle;
    CCtiApiCallHandle mCallHandle;
};
// The node, line, global call and call, first in the digit and tone notices.
struct StationNodeHead {
    uint32_t dorvaneId = 0;
    CCtiApiLineHandle lineHandle;
    CCtiApiGlobalCallHandle globalCallHandle;
    CCtiApiCallHandle callHandle;
};
#define ST_NODE_HEAD(R) &R::dorvaneId, &R::lineHandle, &R::globalCallHandle, &R::callHandle
#define ST_LINE_CALL(R) &R::mLineHandle, &R::mCallHandle

namespace CtiSig {
// Nothing when the API line id of the line handle is 0.
template <class C, class... A>
constexpr auto whenLine(CCtiApiLineHandle C::*line, A... items)
{
    return [line, d = dump(items...)](auto& sink, const auto& s) {
        CTI_ULONG words[2];
        std::memcpy(words, &(s.*line), sizeof words);
        if (words[1] != 0) d.put(sink, s);
    };
}
// A hunt member's DN and partition, only when the DN is not empty.
template <class C>
constexpr auto huntMember(CtiApiHuntMemberInfo C::*m, const char* dnLabel, const char* partLabel)
{
    return [m, dnLabel, partLabel](auto& sink, const auto& s) {
        const CtiApiHuntMemberInfo& h = s.*m;
        if (h.mDn.length() == 0) return;
        sink.text(dnLabel);
        putValue(sink, h.mDn);
        sink.text(partLabel);
        putValue(sink, h.mPartition);
    };
}
}  // namespace CtiSig

// ---------------------------------------------------------------- small notices

class CtiCallCloseNotify : public SdlSignal {
    CTI_STATION(CtiCallCloseNotify)
    CCtiApiLineHandle lineHandle;
    CCtiApiGlobalCallHandle globalCallHandle;
    CCtiApiCallHandle callHandle;
    bool canDelete = false;
    uint32_t closeReason = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<32>(&S::lineHandle, &S::globalCallHandle, &S::callHandle, &S::canDelete, &S::closeReason);
    }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(lineHandle), ST_CH(callHandle), " Reason=", &S::closeReason); }
};

class CtiDTMFNotify : public SdlSignal, public StationNodeHead {
    CTI_STATION(CtiDTMFNotify)
    uint32_t dtmfSignal = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<32>(ST_NODE_HEAD(Self), &S::dtmfSignal); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(lineHandle), ST_CH(callHandle), " Digit=", &S::dtmfSignal); }
};

class CtiToneChangeNotify : public SdlSignal, public StationNodeHead {
    CTI_STATION(CtiToneChangeNotify)
    uint32_t tone = 0;
    uint32_t mToneDirection = 0;
    uint32_t featureId = 0;
    uint32_t codesRequired = kCtiCodesRequiredNone;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<44>(ST_NODE_HEAD(Self), &S::tone, &S::mToneDirection, &S::featureId, &S::codesRequired);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(lineHandle), ST_CH(callHandle), " Tone=", &S::tone, " toneDir=", &S::mToneDirection,
                            " Codes=", &S::codesRequired);
    }
};

class CtiLinePlayDTMFCompleteNotify : public SdlSignal {
    CTI_STATION(CtiLinePlayDTMFCompleteNotify)
    uint32_t dorvaneId = 0;
    CCtiApiGlobalCallHandle globalCallHandle;
    CCtiApiCallHandle callHandle;
    CCtiApiLineHandle lineHandle;
    uint32_t dwSequenceNumber = 0;
    uint32_t dwResult = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<36>(&S::dorvaneId, &S::globalCallHandle, &S::callHandle, &S::lineHandle,
                               &S::dwSequenceNumber, &S::dwResult);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(lineHandle), ST_CH(callHandle), " SeqNo=", &S::dwSequenceNumber, " Result=0x", CtiSig::hexOn,
                            &S::dwResult, CtiSig::hexOff);
    }
};

class CtiCallFeatureCancelledEventNotify : public SdlSignal, public StationLineCall {
    CTI_STATION(CtiCallFeatureCancelledEventNotify)
    CCtiApiCallHandle secondCallHandle;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<24>(ST_LINE_CALL(Self), &S::secondCallHandle); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " CH2=", &S::secondCallHandle); }
};

// The line and call, then one flag or number: the shape of several notices.
template <class V, uint32_t Initial = 0>
struct StationLineCallValue : StationLineCall {
    V mValue = static_cast<V>(Initial);
    template <class S = StationLineCallValue> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<20>(&R::mLineHandle, &R::mCallHandle, &R::mValue);
    }
};
#define ST_VALUE_NOTIFY(Cls, V, initial, label)                                               \
    class Cls : public SdlSignal, public StationLineCallValue<V, initial> {                   \
        CTI_STATION(Cls)                                                                      \
        template <class S = Self> static constexpr auto bufferDump()                                                    \
        {                                                                                     \
            return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), label, &S::mValue); \
        }                                                                                     \
    };
ST_VALUE_NOTIFY(CtiCallPresentEventNotify, bool, 0, " Presentable=")
ST_VALUE_NOTIFY(CtiCallSecurityStatusUpdateNotify, uint32_t, kCtiNotAuthenticated, " SecStat=")
ST_VALUE_NOTIFY(CtiCallWithEarlyAnnouncementNotify, bool, 0, " Ann=")
ST_VALUE_NOTIFY(CtiCallOrphanPauseNotify, bool, 0, " RedirectIfSuccess=")
#undef ST_VALUE_NOTIFY

struct StationLineCallOnlyNotice : StationLineCall {
    template <class S = StationLineCallOnlyNotice> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<16>(ST_LINE_CALL(R));
    }
    template <class S = StationLineCallOnlyNotice> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(" LH=", &R::mLineHandle, " CH=", &R::mCallHandle);
    }
};
class CtiCallOrphanResumeNotify : public SdlSignal, public StationLineCallOnlyNotice {
    CTI_STATION(CtiCallOrphanResumeNotify)
};
class CtiLineCallHoldReversionNotify : public SdlSignal, public StationLineCallOnlyNotice {
    CTI_STATION(CtiLineCallHoldReversionNotify)
};
class CtiCallRecordingStartedNotify : public SdlSignal, public StationLineCallOnlyNotice {
    CTI_STATION(CtiCallRecordingStartedNotify)
};
class CtiCallSendMediaToBIBStartedNotify : public SdlSignal, public StationLineCallOnlyNotice {
    CTI_STATION(CtiCallSendMediaToBIBStartedNotify)
};

// Registered under its name with a trailing blank.
class CtiOpenMediaPortForCallNotify : public SdlSignal {
    CTI_STATION(CtiOpenMediaPortForCallNotify)
    CCtiApiDeviceHandle mDeviceHandle;
    CCtiApiCallHandle mCallHandle;
    CtiIpAddrMode mMediaIpAddrMode = static_cast<CtiIpAddrMode>(kCtiIpAddrModeUnknown);
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<20>(&S::mDeviceHandle, &S::mCallHandle, &S::mMediaIpAddrMode); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" DH=", &S::mDeviceHandle, ST_CH(mCallHandle), " IPAddrType=", &S::mMediaIpAddrMode);
    }
};

class CtiExistingCallCompletedNotify : public SdlSignal {
    CTI_STATION(CtiExistingCallCompletedNotify)
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<28>(&S::mCtiInterface, &S::mLineHandle); }
    template <class S = CtiExistingCallCompletedNotify> static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(mLineHandle)); }
};

// ---------------------------------------------------------------- recording, monitoring, bridge media

class CtiCallRecordingEndedNotify : public SdlSignal, public StationLineCall {
    CTI_STATION(CtiCallRecordingEndedNotify)
    uint32_t mCause = 0;
    uint32_t mClearType = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<24>(ST_LINE_CALL(Self), &S::mCause, &S::mClearType); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " Cause=", &S::mCause, " CType=", &S::mClearType);
    }
};

// The cause comes before the call.
class CtiCallRecordingFailedNotify : public SdlSignal, public StationLineCall {
    CTI_STATION(CtiCallRecordingFailedNotify)
    uint32_t mCause = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<20>(&S::mLineHandle, &S::mCause, &S::mCallHandle); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " Cause=", &S::mCause); }
};

struct StationMonitorModes : StationLineCall {
    uint32_t mMonitorMode = 0;
    uint32_t mActiveToneDirection = 0;
    template <class S = StationMonitorModes> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<24>(ST_LINE_CALL(R), &R::mMonitorMode, &R::mActiveToneDirection);
    }
    template <class S = StationMonitorModes> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(" LH=", &R::mLineHandle, " CH=", &R::mCallHandle, " Mode=", &R::mMonitorMode, " toneDir=",
                            &R::mActiveToneDirection);
    }
};
class CtiCallMonitoringStartedNotify : public SdlSignal, public StationMonitorModes {
    CTI_STATION(CtiCallMonitoringStartedNotify)
};
class CtiCallMonitorUpdatedNotify : public SdlSignal, public StationMonitorModes {
    CTI_STATION(CtiCallMonitorUpdatedNotify)
};

class CtiCallMonitoringEndedNotify : public SdlSignal, public StationLineCall {
    CTI_STATION(CtiCallMonitoringEndedNotify)
    uint32_t mMonitorMode = 0;
    uint32_t mCause = 0;
    uint32_t mClearType = 0;
    uint32_t mActiveToneDirection = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<32>(ST_LINE_CALL(Self), &S::mMonitorMode, &S::mCause, &S::mClearType, &S::mActiveToneDirection);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " Mode=", &S::mMonitorMode, " Cause=", &S::mCause,
                            " CType=", &S::mClearType, " toneDir=", &S::mActiveToneDirection);
    }
};

// The success flag and clear type come before the call.
class CtiCallSendMediaToBIBEndedNotify : public SdlSignal, public StationLineCall {
    CTI_STATION(CtiCallSendMediaToBIBEndedNotify)
    bool mSuccess = false;
    uint32_t mClearType = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<24>(&S::mLineHandle, &S::mSuccess, &S::mClearType, &S::mCallHandle); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " Success=", &S::mSuccess, " CType=", &S::mClearType);
    }
};

// ---------------------------------------------------------------- announcements

class CtiCallAnnouncementStartedNotify : public SdlSignal, public StationCallHead {
    CTI_STATION(CtiCallAnnouncementStartedNotify)
    CTIString<CTITypes::CaseSensitive, 128> mAnnId;
    uint32_t statedDataSize() const { return kHeaderSize + 40 + mAnnId.length(); }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<40>(&S::mCtiInterface, &S::mCallHandle, &S::mLineHandle, &S::mAsyncResp),
                            CtiSig::fields(CtiSig::peerText(&S::mAnnId)));
    }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " AnnId=", &S::mAnnId); }
};

class CtiCallAnnouncementEndedNotify : public SdlSignal, public StationCallHead {
    CTI_STATION(CtiCallAnnouncementEndedNotify)
    bool mSuccess = true;
    uint32_t mCause = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<48>(&S::mCtiInterface, &S::mCallHandle, &S::mLineHandle, &S::mAsyncResp, &S::mSuccess,
                               &S::mCause);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " Success=", &S::mSuccess, " Cause=", &S::mCause);
    }
};

class CtiCallAnnouncementErrorNotify : public SdlSignal, public StationCallHead {
    CTI_STATION(CtiCallAnnouncementErrorNotify)
    uint32_t mCause = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<44>(&S::mCtiInterface, &S::mCallHandle, &S::mLineHandle, &S::mAsyncResp, &S::mCause);
    }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " Cause=", &S::mCause); }
};

// ---------------------------------------------------------------- barge, transfer and conference outcomes

// Transaction first, the line last.
struct StationFeatureEnded {
    uint32_t mTransactionId = 0;
    bool bSuccess = false;
    bool bRemoteInUse = false;
    CCtiApiLineHandle mLineHandle;
    template <class S = StationFeatureEnded> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<16>(&R::mTransactionId, &R::bSuccess, &R::bRemoteInUse, &R::mLineHandle);
    }
    template <class S = StationFeatureEnded> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(CtiSig::whenLine(&R::mLineHandle, " LH=", &R::mLineHandle, " TransId=", &R::mTransactionId,
                                             " Success=", &R::bSuccess, " remoteInUse=", &R::bRemoteInUse));
    }
};
class CtiBargeEndedNotify : public SdlSignal, public StationFeatureEnded {
    CTI_STATION(CtiBargeEndedNotify)
};
class CtiCBargeEndedNotify : public SdlSignal, public StationFeatureEnded {
    CTI_STATION(CtiCBargeEndedNotify)
};

struct StationFeatureFailed {
    uint32_t mTransactionId = 0;
    uint32_t mReason = 0;
    CCtiApiLineHandle mLineHandle;
    template <class S = StationFeatureFailed> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<16>(&R::mTransactionId, &R::mReason, &R::mLineHandle);
    }
    template <class S = StationFeatureFailed> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(CtiSig::whenLine(&R::mLineHandle, " LH=", &R::mLineHandle, " TransId=", &R::mTransactionId,
                                             " Reason=", &R::mReason));
    }
};
class CtiLineCallTransferFailedNotify : public SdlSignal, public StationFeatureFailed {
    CTI_STATION(CtiLineCallTransferFailedNotify)
};
class CtiLineCallConferenceFailedNotify : public SdlSignal, public StationFeatureFailed {
    CTI_STATION(CtiLineCallConferenceFailedNotify)
};

class CtiLineCallTransferEndedNotify : public SdlSignal {
    CTI_STATION(CtiLineCallTransferEndedNotify)
    uint32_t mTransactionId = 0;
    bool bSuccess = false;
    bool bRemoteInUse = false;
    uint32_t mNumberOfIdleCallHandles = 0;
    CCtiApiCallHandle mIdleCallHandle[kCtiMaxIdleCalls];
    CCtiApiLineHandle mLineHandle;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<148>(&S::mTransactionId, &S::bSuccess, &S::bRemoteInUse, &S::mNumberOfIdleCallHandles,
                                &S::mIdleCallHandle, &S::mLineHandle);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(CtiSig::whenLine(&S::mLineHandle, ST_LH(mLineHandle), " TransId=", &S::mTransactionId,
                                             " Success=", &S::bSuccess, " remoteInUse=", &S::bRemoteInUse,
                                             " mNumberOfIdleCallHandles=", &S::mNumberOfIdleCallHandles,
                                             CtiSig::firstHandles(&S::mNumberOfIdleCallHandles, &S::mIdleCallHandle, " ")));
    }
};

// ---------------------------------------------------------------- call attributes, privacy, select

class CtiCallAttributeInfoNotify : public SdlSignal, public StationLineCall {
    CTI_STATION(CtiCallAttributeInfoNotify)
    uint32_t mCallAttribute = 0;
    bool mbExistingCall = false;
    uint32_t mCallID = 0;
    CCtiApiCtiLineDir mLinePattern;
    CCtiApiPartition mLinePartition;
    uint32_t mTransactionId = 0;
    uint32_t mMonitorMode = 0;
    uint32_t mActiveToneDirection = 0;
    uint32_t mCallRecordingType = 0;
    CCtiApiDeviceName mDeviceName;
    uint32_t mForkingDeviceType = 0;
    CCtiApiDeviceName mForkingDeviceName;
    CCtiApiCtiLineDir mProtocolReferenceGUID;
    CCtiApiCtiLineDir mForkingClusterID;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<560>(ST_LINE_CALL(Self), &S::mCallAttribute, &S::mbExistingCall, &S::mCallID,
                                CtiSig::cut(&S::mLinePattern), CtiSig::cut(&S::mLinePartition), &S::mTransactionId,
                                &S::mMonitorMode, &S::mActiveToneDirection, &S::mCallRecordingType,
                                CtiSig::cut(&S::mDeviceName), &S::mForkingDeviceType, CtiSig::cut(&S::mForkingDeviceName),
                                CtiSig::cut(&S::mProtocolReferenceGUID), CtiSig::cut(&S::mForkingClusterID));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " Attr=", &S::mCallAttribute, " TransId=",
                            &S::mTransactionId, " Mode=", &S::mMonitorMode, " toneDir=", &S::mActiveToneDirection);
    }
};

// The parties of a privacy or select change.
struct StationPartyChange : StationNodeHead {
    CCtiApiPartyDnInfo callingPartyInfo;
    CtiNameInfo callingPartyNameInfo;
    CCtiApiPartyDnInfo calledPartyInfo;
    CtiNameInfo calledPartyNameInfo;
    uint32_t callReason = kCtiUnknownCallReason;
    bool bPrivacy = false;
    bool bRemoteInUse = false;
};
#define ST_PARTY_CHANGE(R)                                                                                          \
    ST_NODE_HEAD(R), &R::callingPartyInfo, &R::callingPartyNameInfo, &R::calledPartyInfo, &R::calledPartyNameInfo, \
        &R::callReason, &R::bPrivacy, &R::bRemoteInUse

struct CtiCallPrivacyChangeEventSigs : StationPartyChange {
    CCtiApiCtiLineDir globalizedCallingPartyNumber;
    template <class S = CtiCallPrivacyChangeEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<2076>(ST_PARTY_CHANGE(R), CtiSig::cut(&R::globalizedCallingPartyNumber));
    }
};
class CtiCallPrivacyChangeNotify : public SdlSignal, public CtiCallPrivacyChangeEventSigs {
    CTI_STATION(CtiCallPrivacyChangeNotify)
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(lineHandle), ST_CH(callHandle), " Reason=", &S::callReason, " Privacy=", &S::bPrivacy);
    }
};

struct CtiCallSelectChangedEventSigs : StationPartyChange {
    uint32_t callSelectStatus = 0;
    CCtiApiCtiLineDir globalizedCallingPartyNumber;
    template <class S = CtiCallSelectChangedEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<2080>(ST_PARTY_CHANGE(R), &R::callSelectStatus, CtiSig::cut(&R::globalizedCallingPartyNumber));
    }
};
class CtiCallSelectChangedNotify : public SdlSignal, public CtiCallSelectChangedEventSigs {
    CTI_STATION(CtiCallSelectChangedNotify)
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(lineHandle), ST_CH(callHandle), " Reason=", &S::callReason, " Select=", &S::callSelectStatus);
    }
};

// ---------------------------------------------------------------- barge, transfer and conference started

struct CtiBargeStartedEventSigs {
    CCtiApiLineHandle lineHandle;
    uint32_t transactionId = 0;
    CCtiApiPartyDnInfo controllerNumber;
    CtiNameInfo controllerName;
    CCtiApiPartyDnInfo requestorNumber;
    CtiNameInfo requestorName;
    CCtiApiGlobalCallHandle primaryGCId;
    CCtiApiGlobalCallHandle secondaryGCId;
    bool bRemoteInUse = false;
    template <class S = CtiBargeStartedEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<2016>(&R::lineHandle, &R::transactionId, &R::controllerNumber, &R::controllerName,
                                 &R::requestorNumber, &R::requestorName, &R::primaryGCId, &R::secondaryGCId, &R::bRemoteInUse);
    }
    template <class S = CtiBargeStartedEventSigs> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(CtiSig::whenLine(&R::lineHandle, " LH=", &R::lineHandle, " TransId=", &R::transactionId,
                                             " GCH=", &R::primaryGCId, " GCH2=", &R::secondaryGCId, " remoteInUse=",
                                             &R::bRemoteInUse));
    }
};
class CtiBargeStartedNotify : public SdlSignal, public CtiBargeStartedEventSigs {
    CTI_STATION(CtiBargeStartedNotify)
};
class CtiCBargeStartedNotify : public SdlSignal, public CtiBargeStartedEventSigs {
    CTI_STATION(CtiCBargeStartedNotify)
};

// Call types are bit values of call control's feature calls, carried unchanged.
struct CtiLineCallTransferStartedEventSigs {
    CCtiApiLineHandle lineHandle;
    uint32_t transactionId = 0;
    CCtiApiPartyDnInfo controllerNumberInfo;
    CtiNameInfo controllerName;
    CCtiApiDeviceName controllerDeviceName;
    CCtiApiGlobalCallHandle primaryCallGcId;
    CCtiApiGlobalCallHandle secondaryCallGcId;
    uint32_t primaryCallType = 0;
    uint32_t secondaryCallType = 0;
    bool bRemoteInUse = false;
    CtiApiHuntMemberInfo controllerHuntMemberInfo;
    CCtiApiCallHandle primaryCallHandle;
    CCtiApiCallHandle secondaryCallHandle;
    template <class S = CtiLineCallTransferStartedEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<1312>(&R::lineHandle, &R::transactionId, &R::controllerNumberInfo, &R::controllerName,
                                 CtiSig::cut(&R::controllerDeviceName), &R::primaryCallGcId, &R::secondaryCallGcId,
                                 &R::primaryCallType, &R::secondaryCallType, &R::bRemoteInUse, &R::controllerHuntMemberInfo,
                                 &R::primaryCallHandle, &R::secondaryCallHandle);
    }
    template <class S = CtiLineCallTransferStartedEventSigs> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(CtiSig::whenLine(&R::lineHandle, " LH=", &R::lineHandle, " TransId=", &R::transactionId,
                                             " GCH=", &R::primaryCallGcId, " GCH2=", &R::secondaryCallGcId,
                                             CtiSig::huntMember(&R::controllerHuntMemberInfo, " HM-DN=", " HM-Part=")));
    }
};
class CtiLineCallTransferStartedNotify : public SdlSignal, public CtiLineCallTransferStartedEventSigs {
    CTI_STATION(CtiLineCallTransferStartedNotify)
};

struct CtiLineCallConferenceStartedEventSigs {
    CCtiApiLineHandle lineHandle;
    uint32_t transactionId = 0;
    CCtiApiPartyDnInfo controllerNumberInfo;
    CtiNameInfo controllerName;
    CCtiApiDeviceName controllerDeviceName;
    CCtiApiPartyDnInfo requestorNumberInfo;
    CtiNameInfo requestorName;
    CCtiApiDeviceName requestorDeviceName;
    CCtiApiGlobalCallHandle primaryCallGcId;
    CCtiApiGlobalCallHandle secondaryCallGcId[kCtiMaxIdleCalls];
    uint32_t secondaryCallCount = 0;
    bool bRemoteInUse = false;
    uint32_t primaryCallType = 0;
    uint32_t secondaryCallTypes[kCtiMaxIdleCalls] = {};
    CtiApiHuntMemberInfo controllerHuntMemberInfo;
    CtiApiHuntMemberInfo requestorHuntMemberInfo;
    template <class S = CtiLineCallConferenceStartedEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<2736>(&R::lineHandle, &R::transactionId, &R::controllerNumberInfo, &R::controllerName,
                                 CtiSig::cut(&R::controllerDeviceName), &R::requestorNumberInfo, &R::requestorName,
                                 CtiSig::cut(&R::requestorDeviceName), &R::primaryCallGcId, &R::secondaryCallGcId,
                                 &R::secondaryCallCount, &R::bRemoteInUse, &R::primaryCallType, &R::secondaryCallTypes,
                                 &R::controllerHuntMemberInfo, &R::requestorHuntMemberInfo);
    }
    template <class S = CtiLineCallConferenceStartedEventSigs> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(CtiSig::whenLine(&R::lineHandle, " LH=", &R::lineHandle, " TransId=", &R::transactionId,
                                             " GCH=", &R::primaryCallGcId,
                                             CtiSig::firstHandles(&R::secondaryCallCount, &R::secondaryCallGcId, " "),
                                             CtiSig::huntMember(&R::controllerHuntMemberInfo, " cHM-DN=", " cHM-Part="),
                                             CtiSig::huntMember(&R::requestorHuntMemberInfo, " rHM-DN=", " rHM-Part=")));
    }
};
class CtiLineCallConferenceStartedNotify : public SdlSignal, public CtiLineCallConferenceStartedEventSigs {
    CTI_STATION(CtiLineCallConferenceStartedNotify)
};

class CtiLineCallConferenceEndedNotify : public SdlSignal {
    CTI_STATION(CtiLineCallConferenceEndedNotify)
    uint32_t mTransactionId = 0;
    CCtiApiPartyDnInfo controllerNumberInfo;
    CtiNameInfo controllerName;
    CCtiApiDeviceName controllerDeviceName;
    CCtiApiPartyDnInfo requestorNumberInfo;
    CtiNameInfo requestorName;
    CCtiApiDeviceName requestorDeviceName;
    bool bSuccess = false;
    bool bRemoteInUse = false;
    uint32_t mNumberOfIdleCallHandles = 0;
    CCtiApiCallHandle mIdleCallHandle[kCtiMaxIdleCalls];
    CCtiApiLineHandle mLineHandle;
    CtiApiHuntMemberInfo controllerHuntMemberInfo;
    CtiApiHuntMemberInfo requestorHuntMemberInfo;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<2660>(&S::mTransactionId, &S::controllerNumberInfo, &S::controllerName,
                                 CtiSig::cut(&S::controllerDeviceName), &S::requestorNumberInfo, &S::requestorName,
                                 CtiSig::cut(&S::requestorDeviceName), &S::bSuccess, &S::bRemoteInUse,
                                 &S::mNumberOfIdleCallHandles, &S::mIdleCallHandle, &S::mLineHandle,
                                 &S::controllerHuntMemberInfo, &S::requestorHuntMemberInfo);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(CtiSig::whenLine(&S::mLineHandle, ST_LH(mLineHandle), " TransId=", &S::mTransactionId,
                                             " Success=", &S::bSuccess, " remoteInUse=", &S::bRemoteInUse,
                                             " mNumberOfIdleCallHandles=", &S::mNumberOfIdleCallHandles,
                                             CtiSig::firstHandles(&S::mNumberOfIdleCallHandles, &S::mIdleCallHandle, " ")));
    }
};

#undef ST_PARTY_CHANGE
#undef ST_LINE_CALL
#undef ST_NODE_HEAD
#undef ST_LH
#undef ST_CH
#undef CTI_STATION
