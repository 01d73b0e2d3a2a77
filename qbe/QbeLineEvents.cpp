// Line events: closure and service state, auto-accept, the intercom speed
// dial, forwarding, park status, hunt-list disposition and the end of
// monitoring. Classes with a line handle of their own send that one.

#include "CtiInterface/CtiInterface_Line.h"
#include "qbe/QbeCodec.h"
#include "qbe/QbeElements.h"

namespace {

using namespace QbeWire;

// The line handle and one word at 40.
template <class C, uint32_t Pdu, auto Word, WordMap Map = nullptr>
struct LineWordEvent {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 44;
    static constexpr auto fields = QbeWire::list(handle(32, &Class::mApiLineHandle), word(40, Word, kAll, Map));
};

// Any reason but 0 goes out as 1.
constexpr uint32_t anyReason(uint32_t value, uint32_t) { return value ? 1 : 0; }

// Two speed-dial records, each its element and then its items.
template <class C, uint32_t Pdu, auto Overridden>
struct SpeeddialEvent {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 68;
    static constexpr auto fields =
        QbeWire::list(handle(32, &Class::mApiLineHandle),
                        element<QbeElem_IntercomSpeeddialInfo>(40, &Class::mDBIntercomSpeeddial),
                        element<QbeElem_IntercomSpeeddialInfo>(52, &Class::mCurrentIntercomSpeeddial),
                        flag(64, Overridden));
};

// The first forward entry as one element at 56, its destination at 68.
struct QbeMsg_LineSetForwardEvent {
    using Class = CCtiApiLineSetForwardEvent;
    static constexpr uint32_t kPdu = 123, kFixedPart = 56;
    static constexpr auto fields =
        QbeWire::list(handle(32, &Class::mLineHandle),
                        firstOf<QbeElem_ForwardInfo>(40, &Class::mCallForwardInfo, ArraySize::ElementsOnly));
};

struct QbeMsg_LineParkStatusEvent {
    using Class = CCtiApiLineParkStatusEvent;
    static constexpr uint32_t kPdu = 254, kFixedPart = 96;
    static constexpr auto fields = QbeWire::list(
        handle(32, &Class::mLineHandle), handle(40, &Class::mglobalCallHandle), text(48, &Class::mtransactionId),
        word(56, &Class::mLineParkStatus), text(60, &Class::mParkSlotDN), text(68, &Class::mParkSlotPartition),
        text(76, &Class::mParkedPartyDN), text(84, &Class::mParkedPartyPartition), flag(92, &Class::mExisting));
};

struct QbeMsg_LineHuntCallStatusEvent {
    using Class = CCtiApiLineHuntCallStatusEvent;
    static constexpr uint32_t kPdu = 255, kFixedPart = 68;
    static constexpr auto fields =
        QbeWire::list(handle(32, &Class::mLineHandle), handle(40, &Class::mCallHandle),
                        word(48, &Class::mHLCallDisposition), text(52, &Class::mCallRerouteDN),
                        text(60, &Class::mCallReroutePartition));
};

struct QbeMsg_LineMonitorTerminatedEvent {
    using Class = CCtiApiLineMonitorTerminatedEvent;
    static constexpr uint32_t kPdu = 265, kFixedPart = 80;
    static constexpr auto fields = QbeWire::list(
        handle(32, &Class::mLineHandle), word(40, &Class::mTransactionId), word(44, &Class::mCause),
        text(48, &Class::mTargetDN), text(56, &Class::mTargetPartition), handle(64, &Class::mTargetCallHandle),
        text(72, &Class::mOrigSupervisorDeviceName));
};

}  // namespace

namespace QbeLineEvents {

const std::vector<QbeBuildEntry>& builders()
{
    using AutoAccept = CCtiApiLineChangeAutoAcceptCallStatusEvent;
    using Restoration = CCtiApiLineIntercomSpeeddialRestorationFailedEvent;
    using InService = CCtiApiLineInServiceEvent;
    using Changed = CCtiApiLineIntercomSpeeddialChangedEvent;
    static const std::vector<QbeBuildEntry> all = {
        QbeCodec::builder<LineWordEvent<CCtiApiLineClosedEvent, 47, &CCtiApiLineClosedEvent::mReason>>(),
        QbeCodec::builder<LineWordEvent<CCtiApiLineOutOfServiceEvent, 113, &CCtiApiLineOutOfServiceEvent::mReason>>(),
        QbeCodec::builder<LineWordEvent<AutoAccept, 203, &AutoAccept::mAutoAcceptCallStatus>>(),
        QbeCodec::builder<LineWordEvent<Restoration, 227, &Restoration::mReason, &anyReason>>(),
        QbeCodec::builder<SpeeddialEvent<InService, 114, &InService::mbIntercomSpeeddialOverridden>>(),
        QbeCodec::builder<SpeeddialEvent<Changed, 226, &Changed::mbIsIntercomSpeeddialOverridden>>(),
        QbeCodec::builder<QbeMsg_LineSetForwardEvent>(),
        QbeCodec::builder<QbeMsg_LineParkStatusEvent>(),
        QbeCodec::builder<QbeMsg_LineHuntCallStatusEvent>(),
        QbeCodec::builder<QbeMsg_LineMonitorTerminatedEvent>(),
    };
    return all;
}

}  // namespace QbeLineEvents
