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
    static constexpr auto wire()
    {
        return CtiSig::raw<32>(&Self::lineHandle, &Self::globalCallHandle, &Self::callHandle, &Self::canDelete, &Self::closeReason);
    }
    static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(lineHandle), ST_CH(callHandle), " Reason=", &Self::closeReason); }
};

class CtiDTMFNotify : public SdlSignal, public StationNodeHead {
    CTI_STATION(CtiDTMFNotify)
    uint32_t dtmfSignal = 0;
    static constexpr auto wire() { return CtiSig::raw<32>(ST_NODE_HEAD(Self), &Self::dtmfSignal); }
    static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(lineHandle), ST_CH(callHandle), " Digit=", &Self::dtmfSignal); }
};

class CtiToneChangeNotify : public SdlSignal, public StationNodeHead {
    CTI_STATION(CtiToneChangeNotify)
    uint32_t tone = 0;
    uint32_t mToneDirection = 0;
    uint32_t featureId = 0;
    uint32_t codesRequired = kCtiCodesRequiredNone;
    static constexpr auto wire()
    {
        return CtiSig::raw<44>(ST_NODE_HEAD(Self), &Self::tone, &Self::mToneDirection, &Self::featureId, &Self::codesRequired);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(lineHandle), ST_CH(callHandle), " Tone=", &Self::tone, " toneDir=", &Self::mToneDirection,
                            " Codes=", &Self::codesRequired);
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
    static constexpr auto wire()
    {
        return CtiSig::raw<36>(&Self::dorvaneId, &Self::globalCallHandle, &Self::callHandle, &Self::lineHandle,
                               &Self::dwSequenceNumber, &Self::dwResult);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(lineHandle), ST_CH(callHandle), " SeqNo=", &Self::dwSequenceNumber, " Result=0x", CtiSig::hexOn,
                            &Self::dwResult, CtiSig::hexOff);
    }
};

class CtiCallFeatureCancelledEventNotify : public SdlSignal, public StationLineCall {
    CTI_STATION(CtiCallFeatureCancelledEventNotify)
    CCtiApiCallHandle secondCallHandle;
    static constexpr auto wire() { return CtiSig::raw<24>(ST_LINE_CALL(Self), &Self::secondCallHandle); }
    static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " CH2=", &Self::secondCallHandle); }
};

// The line and call, then one flag or number: the shape of several notices.
template <class V, uint32_t Initial = 0>
struct StationLineCallValue : StationLineCall {
    V mValue = static_cast<V>(Initial);
    static constexpr auto wire()
    {
        typedef StationLineCallValue R;
        return CtiSig::raw<20>(&R::mLineHandle, &R::mCallHandle, &R::mValue);
    }
};
#define ST_VALUE_NOTIFY(Cls, V, initial, label)                                               \
    class Cls : public SdlSignal, public StationLineCallValue<V, initial> {                   \
        CTI_STATION(Cls)                                                                      \
        static constexpr auto bufferDump()                                                    \
        {                                                                                     \
            return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), label, &Self::mValue); \
        }                                                                                     \
    };
ST_VALUE_NOTIFY(CtiCallPresentEventNotify, bool, 0, " Presentable=")
ST_VALUE_NOTIFY(CtiCallSecurityStatusUpdateNotify, uint32_t, kCtiNotAuthenticated, " SecStat=")
ST_VALUE_NOTIFY(CtiCallWithEarlyAnnouncementNotify, bool, 0, " Ann=")
ST_VALUE_NOTIFY(CtiCallOrphanPauseNotify, bool, 0, " RedirectIfSuccess=")
#undef ST_VALUE_NOTIFY

struct StationLineCallOnlyNotice : StationLineCall {
    static constexpr auto wire()
    {
        typedef StationLineCallOnlyNotice R;
        return CtiSig::raw<16>(ST_LINE_CALL(R));
    }
    static constexpr auto bufferDump()
    {
        typedef StationLineCallOnlyNotice R;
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
    static constexpr auto wire() { return CtiSig::raw<20>(&Self::mDeviceHandle, &Self::mCallHandle, &Self::mMediaIpAddrMode); }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(" DH=", &Self::mDeviceHandle, ST_CH(mCallHandle), " IPAddrType=", &Self::mMediaIpAddrMode);
    }
};

class CtiExistingCallCompletedNotify : public SdlSignal {
    CTI_STATION(CtiExistingCallCompletedNotify)
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    static constexpr auto wire() { return CtiSig::raw<28>(&Self::mCtiInterface, &Self::mLineHandle); }
    static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(mLineHandle)); }
};

// ---------------------------------------------------------------- recording, monitoring, bridge media

class CtiCallRecordingEndedNotify : public SdlSignal, public StationLineCall {
    CTI_STATION(CtiCallRecordingEndedNotify)
    uint32_t mCause = 0;
    uint32_t mClearType = 0;
    static constexpr auto wire() { return CtiSig::raw<24>(ST_LINE_CALL(Self), &Self::mCause, &Self::mClearType); }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " Cause=", &Self::mCause, " CType=", &Self::mClearType);
    }
};

// The cause comes before the call.
class CtiCallRecordingFailedNotify : public SdlSignal, public StationLineCall {
    CTI_STATION(CtiCallRecordingFailedNotify)
    uint32_t mCause = 0;
    static constexpr auto wire() { return CtiSig::raw<20>(&Self::mLineHandle, &Self::mCause, &Self::mCallHandle); }
    static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " Cause=", &Self::mCause); }
};

struct StationMonitorModes : StationLineCall {
    uint32_t mMonitorMode = 0;
    uint32_t mActiveToneDirection = 0;
    static constexpr auto wire()
    {
        typedef StationMonitorModes R;
        return CtiSig::raw<24>(ST_LINE_CALL(R), &R::mMonitorMode, &R::mActiveToneDirection);
    }
    static constexpr auto bufferDump()
    {
        typedef StationMonitorModes R;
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
    static constexpr auto wire()
    {
        return CtiSig::raw<32>(ST_LINE_CALL(Self), &Self::mMonitorMode, &Self::mCause, &Self::mClearType, &Self::mActiveToneDirection);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " Mode=", &Self::mMonitorMode, " Cause=", &Self::mCause,
                            " CType=", &Self::mClearType, " toneDir=", &Self::mActiveToneDirection);
    }
};

// The success flag and clear type come before the call.
class CtiCallSendMediaToBIBEndedNotify : public SdlSignal, public StationLineCall {
    CTI_STATION(CtiCallSendMediaToBIBEndedNotify)
    bool mSuccess = false;
    uint32_t mClearType = 0;
    static constexpr auto wire() { return CtiSig::raw<24>(&Self::mLineHandle, &Self::mSuccess, &Self::mClearType, &Self::mCallHandle); }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " Success=", &Self::mSuccess, " CType=", &Self::mClearType);
    }
};

// ---------------------------------------------------------------- announcements

class CtiCallAnnouncementStartedNotify : public SdlSignal, public StationCallHead {
    CTI_STATION(CtiCallAnnouncementStartedNotify)
    CTIString<CTITypes::CaseSensitive, 128> mAnnId;
    uint32_t statedDataSize() const { return kHeaderSize + 40 + mAnnId.length(); }
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<40>(&Self::mCtiInterface, &Self::mCallHandle, &Self::mLineHandle, &Self::mAsyncResp),
                            CtiSig::fields(CtiSig::peerText(&Self::mAnnId)));
    }
    static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " AnnId=", &Self::mAnnId); }
};

class CtiCallAnnouncementEndedNotify : public SdlSignal, public StationCallHead {
    CTI_STATION(CtiCallAnnouncementEndedNotify)
    bool mSuccess = true;
    uint32_t mCause = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<48>(&Self::mCtiInterface, &Self::mCallHandle, &Self::mLineHandle, &Self::mAsyncResp, &Self::mSuccess,
                               &Self::mCause);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " Success=", &Self::mSuccess, " Cause=", &Self::mCause);
    }
};

class CtiCallAnnouncementErrorNotify : public SdlSignal, public StationCallHead {
    CTI_STATION(CtiCallAnnouncementErrorNotify)
    uint32_t mCause = 0;
    static constexpr auto wire()
    {
        return CtiSig::raw<44>(&Self::mCtiInterface, &Self::mCallHandle, &Self::mLineHandle, &Self::mAsyncResp, &Self::mCause);
    }
    static constexpr auto bufferDump() { return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " Cause=", &Self::mCause); }
};

// ---------------------------------------------------------------- barge, transfer and conference outcomes

// Transaction first, the line last.
struct StationFeatureEnded {
    uint32_t mTransactionId = 0;
    bool bSuccess = false;
    bool bRemoteInUse = false;
    CCtiApiLineHandle mLineHandle;
    static constexpr auto wire()
    {
        typedef StationFeatureEnded R;
        return CtiSig::raw<16>(&R::mTransactionId, &R::bSuccess, &R::bRemoteInUse, &R::mLineHandle);
    }
    static constexpr auto bufferDump()
    {
        typedef StationFeatureEnded R;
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
    static constexpr auto wire()
    {
        typedef StationFeatureFailed R;
        return CtiSig::raw<16>(&R::mTransactionId, &R::mReason, &R::mLineHandle);
    }
    static constexpr auto bufferDump()
    {
        typedef StationFeatureFailed R;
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
    static constexpr auto wire()
    {
        return CtiSig::raw<148>(&Self::mTransactionId, &Self::bSuccess, &Self::bRemoteInUse, &Self::mNumberOfIdleCallHandles,
                                &Self::mIdleCallHandle, &Self::mLineHandle);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(CtiSig::whenLine(&Self::mLineHandle, ST_LH(mLineHandle), " TransId=", &Self::mTransactionId,
                                             " Success=", &Self::bSuccess, " remoteInUse=", &Self::bRemoteInUse,
                                             " mNumberOfIdleCallHandles=", &Self::mNumberOfIdleCallHandles,
                                             CtiSig::firstHandles(&Self::mNumberOfIdleCallHandles, &Self::mIdleCallHandle, " ")));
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
    static constexpr auto wire()
    {
        return CtiSig::raw<560>(ST_LINE_CALL(Self), &Self::mCallAttribute, &Self::mbExistingCall, &Self::mCallID,
                                CtiSig::cut(&Self::mLinePattern), CtiSig::cut(&Self::mLinePartition), &Self::mTransactionId,
                                &Self::mMonitorMode, &Self::mActiveToneDirection, &Self::mCallRecordingType,
                                CtiSig::cut(&Self::mDeviceName), &Self::mForkingDeviceType, CtiSig::cut(&Self::mForkingDeviceName),
                                CtiSig::cut(&Self::mProtocolReferenceGUID), CtiSig::cut(&Self::mForkingClusterID));
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(mLineHandle), ST_CH(mCallHandle), " Attr=", &Self::mCallAttribute, " TransId=",
                            &Self::mTransactionId, " Mode=", &Self::mMonitorMode, " toneDir=", &Self::mActiveToneDirection);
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
    static constexpr auto wire()
    {
        typedef CtiCallPrivacyChangeEventSigs R;
        return CtiSig::raw<2076>(ST_PARTY_CHANGE(R), CtiSig::cut(&R::globalizedCallingPartyNumber));
    }
};
class CtiCallPrivacyChangeNotify : public SdlSignal, public CtiCallPrivacyChangeEventSigs {
    CTI_STATION(CtiCallPrivacyChangeNotify)
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(lineHandle), ST_CH(callHandle), " Reason=", &Self::callReason, " Privacy=", &Self::bPrivacy);
    }
};

struct CtiCallSelectChangedEventSigs : StationPartyChange {
    uint32_t callSelectStatus = 0;
    CCtiApiCtiLineDir globalizedCallingPartyNumber;
    static constexpr auto wire()
    {
        typedef CtiCallSelectChangedEventSigs R;
        return CtiSig::raw<2080>(ST_PARTY_CHANGE(R), &R::callSelectStatus, CtiSig::cut(&R::globalizedCallingPartyNumber));
    }
};
class CtiCallSelectChangedNotify : public SdlSignal, public CtiCallSelectChangedEventSigs {
    CTI_STATION(CtiCallSelectChangedNotify)
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(ST_LH(lineHandle), ST_CH(callHandle), " Reason=", &Self::callReason, " Select=", &Self::callSelectStatus);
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
    static constexpr auto wire()
    {
        typedef CtiBargeStartedEventSigs R;
        return CtiSig::raw<2016>(&R::lineHandle, &R::transactionId, &R::controllerNumber, &R::controllerName,
                                 &R::requestorNumber, &R::requestorName, &R::primaryGCId, &R::secondaryGCId, &R::bRemoteInUse);
    }
    static constexpr auto bufferDump()
    {
        typedef CtiBargeStartedEventSigs R;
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
    static constexpr auto wire()
    {
        typedef CtiLineCallTransferStartedEventSigs R;
        return CtiSig::raw<1312>(&R::lineHandle, &R::transactionId, &R::controllerNumberInfo, &R::controllerName,
                                 CtiSig::cut(&R::controllerDeviceName), &R::primaryCallGcId, &R::secondaryCallGcId,
                                 &R::primaryCallType, &R::secondaryCallType, &R::bRemoteInUse, &R::controllerHuntMemberInfo,
                                 &R::primaryCallHandle, &R::secondaryCallHandle);
    }
    static constexpr auto bufferDump()
    {
        typedef CtiLineCallTransferStartedEventSigs R;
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
    static constexpr auto wire()
    {
        typedef CtiLineCallConferenceStartedEventSigs R;
        return CtiSig::raw<2736>(&R::lineHandle, &R::transactionId, &R::controllerNumberInfo, &R::controllerName,
                                 CtiSig::cut(&R::controllerDeviceName), &R::requestorNumberInfo, &R::requestorName,
                                 CtiSig::cut(&R::requestorDeviceName), &R::primaryCallGcId, &R::secondaryCallGcId,
                                 &R::secondaryCallCount, &R::bRemoteInUse, &R::primaryCallType, &R::secondaryCallTypes,
                                 &R::controllerHuntMemberInfo, &R::requestorHuntMemberInfo);
    }
    static constexpr auto bufferDump()
    {
        typedef CtiLineCallConferenceStartedEventSigs R;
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
    static constexpr auto wire()
    {
        return CtiSig::raw<2660>(&Self::mTransactionId, &Self::controllerNumberInfo, &Self::controllerName,
                                 CtiSig::cut(&Self::controllerDeviceName), &Self::requestorNumberInfo, &Self::requestorName,
                                 CtiSig::cut(&Self::requestorDeviceName), &Self::bSuccess, &Self::bRemoteInUse,
                                 &Self::mNumberOfIdleCallHandles, &Self::mIdleCallHandle, &Self::mLineHandle,
                                 &Self::controllerHuntMemberInfo, &Self::requestorHuntMemberInfo);
    }
    static constexpr auto bufferDump()
    {
        return CtiSig::dump(CtiSig::whenLine(&Self::mLineHandle, ST_LH(mLineHandle), " TransId=", &Self::mTransactionId,
                                             " Success=", &Self::bSuccess, " remoteInUse=", &Self::bRemoteInUse,
                                             " mNumberOfIdleCallHandles=", &Self::mNumberOfIdleCallHandles,
                                             CtiSig::firstHandles(&Self::mNumberOfIdleCallHandles, &Self::mIdleCallHandle, " ")));
    }
};

#undef ST_PARTY_CHANGE
#undef ST_LINE_CALL
#undef ST_NODE_HEAD
#undef ST_LH
#undef ST_CH
#undef CTI_STATION
