// Call events: ringing, digits, tones, hold reversion, play-DTMF completion,
// the end of the existing-call series, monitoring, recording, media to the
// built-in bridge, announcements, attributes, security, orphan status,
// cancelled features and presentability.

#include "CtiInterface/CtiInterface_Line.h"
#include "qbe/QbeCodec.h"
#include "qbe/QbeElements.h"

namespace {

using namespace QbeWire;

// The active tone direction is known to clients from 12.0 on.
constexpr Versions kToneDirection = since(QbeVersion::kC_0);

template <class C>
constexpr auto callHandles()
{
    return QbeWire::list(handle(32, &C::mApiLineHandle), handle(40, &C::mApiCallHandle));
}
// The line and call handles, and fields from 48.
template <class C, uint32_t Pdu, uint32_t Fixed, auto... More>
struct CallEvent {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = Fixed;
    static constexpr auto fields = QbeWire::join(callHandles<C>(), QbeWire::list(More...));
};
// Events whose classes hold a line and call handle of their own.
template <class C, uint32_t Pdu, uint32_t Fixed, auto... More>
struct OwnHandlesEvent {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = Fixed;
    static constexpr auto fields =
        QbeWire::list(handle(32, &C::mLineHandle), handle(40, &C::mCallHandle), More...);
};

using Ring = CallEvent<CCtiApiLineCallRingEvent, 87, 48>;
using RecordingStarted = CallEvent<CCtiApiCallRecordingStartedEvent, 239, 48>;
using BibStarted = CallEvent<CCtiApiCallSendMediaToBIBStartedEvent, 271, 48>;

struct QbeMsg_ExistingCallCompletedEvent {
    using Class = CCtiApiExistingCallCompletedEvent;
    static constexpr uint32_t kPdu = 204, kFixedPart = 40;
    static constexpr auto fields = QbeWire::list(handle(32, &Class::mApiLineHandle));
};

using DtmfCompleted = CCtiApiLineCallPlayDTMFCompletedEvent;
using Dtmf = CCtiApiLineCallDTMFEvent;
using Tone = CCtiApiLineCallToneChangedEvent;
using MonitoringStarted = CCtiApiCallMonitoringStartedEvent;
using MonitoringEnded = CCtiApiCallMonitoringEndedEvent;
using MonitorUpdated = CCtiApiCallMonitorUpdatedEvent;
using RecordingEnded = CCtiApiCallRecordingEndedEvent;
using RecordingFailed = CCtiApiCallRecordingFailedEvent;
using BibEnded = CCtiApiCallSendMediaToBIBEndedEvent;
using AnnouncementEnded = CCtiApiCallAnnouncementEndedEvent;
using AnnouncementError = CCtiApiCallAnnouncementErrorEvent;
using Orphan = CCtiApiCallOrphanStatusEvent;
using Cancelled = CCtiApiCallFeatureCancelledEvent;
using Security = CCtiApiCallSecurityStatusUpdateEvent;
using Present = CCtiApiCallPresentEvent;

struct QbeMsg_LineCallHoldReversionEvent
    : OwnHandlesEvent<CCtiApiLineCallHoldReversionEvent, 223, 48> {
    static constexpr const char* kTraceEntry = "CQBEBuilder::build_LineCallHoldReversionEvent()";
};
struct QbeMsg_CallSecurityStatusUpdateEvent
    : OwnHandlesEvent<Security, 245, 52, word(48, &Security::mOverallCallSecurityStatus)> {
    static constexpr const char* kTraceEntry = "CQBEBuilder::build_CallSecurityStatusUpdateEvent()";
};

// The id, its NUL and one more zero byte that the reference does not count.
struct QbeMsg_CallAnnouncementStartedEvent {
    using Class = CCtiApiCallAnnouncementStartedEvent;
    static constexpr uint32_t kPdu = 307, kFixedPart = 56;
    static void trailingZero(BuildContext& c, uint64_t, const Class&)
    {
        uint32_t at;
        c.w.reserve(1, at);
    }
    static constexpr auto fields =
        QbeWire::join(callHandles<Class>(), QbeWire::list(text(48, &Class::mAnnId), custom<Class>(&trailingZero)));
};

// The monitor mode is not sent.
struct QbeMsg_CallAttributeInfoEvent {
    using Class = CCtiApiCallAttributeInfoEvent;
    static constexpr uint32_t kPdu = 241, kFixedPart = 124;
    static constexpr auto fields = QbeWire::join(
        callHandles<Class>(),
        QbeWire::list(word(48, &Class::mCallAttributeType), word(52, &Class::mCallID), text(56, &Class::mDN),
                        text(64, &Class::mPartition), text(72, &Class::mDeviceName), flag(80, &Class::mbExistingCall),
                        word(84, &Class::mTransactionId), word(88, &Class::mActiveToneDirection),
                        word(92, &Class::mCallRecordingType), word(96, &Class::mForkingDeviceType),
                        text(100, &Class::mForkingDeviceName), text(108, &Class::mProtocolReferenceGUID),
                        text(116, &Class::mForkingClusterID)));
};

}  // namespace

namespace QbeCallEvents {

const std::vector<QbeBuildEntry>& builders()
{
    static const std::vector<QbeBuildEntry> all = {
        QbeCodec::builder<Ring>(),
        QbeCodec::builder<RecordingStarted>(),
        QbeCodec::builder<BibStarted>(),
        QbeCodec::builder<QbeMsg_ExistingCallCompletedEvent>(),
        QbeCodec::builder<CallEvent<DtmfCompleted, 106, 56, word(48, &DtmfCompleted::mApiRequestID),
                                    word(52, &DtmfCompleted::mApiResult)>>(),
        QbeCodec::builder<CallEvent<Dtmf, 86, 52, word(48, &Dtmf::mDigit)>>(),
        QbeCodec::builder<CallEvent<Tone, 89, 64, word(48, &Tone::mTone), word(52, &Tone::mFeatureId),
                                    word(56, &Tone::mCodeRequired), word(60, &Tone::mToneDirection)>>(),
        QbeCodec::builder<QbeMsg_LineCallHoldReversionEvent>(),
        QbeCodec::builder<CallEvent<MonitoringStarted, 237, 56, word(48, &MonitoringStarted::mMonitorMode),
                                    word(52, &MonitoringStarted::mActiveToneDirection, kToneDirection)>>(),
        QbeCodec::builder<CallEvent<MonitoringEnded, 238, 64, word(48, &MonitoringEnded::mMonitorMode),
                                    word(52, &MonitoringEnded::mCause), word(56, &MonitoringEnded::mClearType),
                                    word(60, &MonitoringEnded::mActiveToneDirection, kToneDirection)>>(),
        QbeCodec::builder<CallEvent<MonitorUpdated, 275, 56, word(48, &MonitorUpdated::mMonitorMode),
                                    word(52, &MonitorUpdated::mActiveToneDirection)>>(),
        QbeCodec::builder<CallEvent<RecordingEnded, 240, 56, word(48, &RecordingEnded::mCause),
                                    word(52, &RecordingEnded::mClearType)>>(),
        QbeCodec::builder<CallEvent<RecordingFailed, 312, 52, word(48, &RecordingFailed::mCause)>>(),
        QbeCodec::builder<CallEvent<BibEnded, 272, 56, flag(48, &BibEnded::mbSuccess),
                                    word(52, &BibEnded::mClearType)>>(),
        QbeCodec::builder<QbeMsg_CallAnnouncementStartedEvent>(),
        QbeCodec::builder<CallEvent<AnnouncementEnded, 308, 56, flag(48, &AnnouncementEnded::mbSuccess),
                                    word(52, &AnnouncementEnded::mCause)>>(),
        QbeCodec::builder<CallEvent<AnnouncementError, 309, 52, word(48, &AnnouncementError::mCause)>>(),
        QbeCodec::builder<CallEvent<Orphan, 266, 52, word(48, &Orphan::mOrphanStatus)>>(),
        QbeCodec::builder<CallEvent<Cancelled, 251, 56, handle(48, &Cancelled::mCancelledCallHandle)>>(),
        QbeCodec::builder<QbeMsg_CallSecurityStatusUpdateEvent>(),
        QbeCodec::builder<OwnHandlesEvent<Present, 249, 52, flag(48, &Present::mbCallPresentable)>>(),
        QbeCodec::builder<QbeMsg_CallAttributeInfoEvent>(),
    };
    return all;
}

}  // namespace QbeCallEvents
