// What reaches an application of the events call control reports on its
// line: the delivery rule of each event, and the upkeep of the calls the
// application has been told of.

#include "Sdl/runtime/SdlProcessBase.h"
#include "server/lines/LineTrace.h"
#include "server/lines/ServerOpenedLine.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLine.h"

namespace {

constexpr uint32_t kArbitrary = linetrace::kArbitrary;
// Two tests rest on this value: an existing call is live only above it, so states 0 and 1 are both
// skipped, while a state event ends a call only when equal to it.
constexpr uint32_t kIdleState = 1;
// Tested as one bit of callAttributeType, so other attributes may be set beside it: 0x21 counts as
// chaperone, 0x01 does not.
constexpr uint32_t kChaperoneAttribute = 0x20;

// A field of an event record when the record has it, else the default.
#define LINE_FIELD_OR(rec, field, otherwise)                     \
    [&](const auto& r) {                                         \
        if constexpr (requires { r.field; })                     \
            return static_cast<uint32_t>(r.field);               \
        else                                                     \
            return static_cast<uint32_t>(otherwise);             \
    }(rec)

}  // namespace

// Combines up to three tests: the state table's row for rule events, the rule's filter bit and,
// where the rule asks, a call in the application's table. bitFirst changes only which of the first
// two runs first. The outcome is the same, but the first refusal skips the other test and so
// decides which trace is written.
bool ServerOpenedLine::passes(const linedelivery::Rule& rule, const CCtiApiCallHandle* call)
{
    using linedelivery::State;
    auto stateOk = [&] {
        if (admits(opRuleEvent, rule.name)) return true;
        if (rule.state == State::Traced) {
            // A rule's stateText is itself the format string, so it must take these arguments in
            // this order: handler id, line id, state and filter text.
            if (rule.stateText)
                printSDLTraceInfo(kArbitrary, rule.name, rule.stateText, mAppLineHandle.mCtiHandlerId,
                                  mAppLineHandle.mApiLineId, mState, mLineFilter.text().c_str());
            else
                printSDLTraceInfo(kArbitrary, rule.name, "OpenedLine App%d|%d- %s state = %d - event not sent",
                                  mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, rule.name, mState);
        }
        return false;
    };
    auto bitOk = [&] {
        // A negative bit means that no filter bit guards the event. It has to be tested before the
        // cast, which would turn -1 into a huge index.
        if (rule.bit < 0 || mLineFilter.test(static_cast<size_t>(rule.bit))) return true;
        if (rule.bitWord)
            printSDLTraceInfo(kArbitrary, rule.name, "%s filter off - event not sent to mAppLineHandle=%d|%d",
                              rule.bitWord, mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId);
        return false;
    };
    if (rule.bitFirst ? !(bitOk() && stateOk()) : !(stateOk() && bitOk())) return false;
    // A rule that needs a known call also refuses an event that carries no call handle.
    return !rule.knownCall || (call && knowsCall(*call));
}

// ---------------------------------------------------------------- the calls the application knows

template <class Rec>
static CCtiApiCtiCallInfo callInfoFrom(const Rec& r, bool chaperone)
{
    // Fields the record type lacks take their defaults, which lets one template serve both
    // new-call and existing-call records. The call state stays 0 for the caller to set.
    CCtiApiCtiCallInfo info;
    info.mCallWithFeature = LINE_FIELD_OR(r, callWithFeature, CCtiApiCtiCallInfo::kUndefinedFeature);
    info.bCallIsRemoteInUse = LINE_FIELD_OR(r, bRemoteInUse, 0) != 0;
    info.mCcNodeId = LINE_FIELD_OR(r, dorvaneId, 0);
    info.mbInvolvedInChaperoneConf = chaperone;
    info.mCallAttribute = LINE_FIELD_OR(r, callAttributeType, 0);
    return info;
}

template <class Rec>
bool ServerOpenedLine::chaperoneOf(const Rec& r, bool& heldKnown) const
{
    // A call counts as chaperone by its own attribute bit or through its held call's entry below.
    // As newCallNotify and existingCallNotify store the result, the mark passes on to a later call
    // that names this one as held.
    bool chaperone = (LINE_FIELD_OR(r, callAttributeType, 0) & kChaperoneAttribute) != 0;
    heldKnown = true;
    if constexpr (requires { r.heldCallHandle; }) {
        // Leg id 0 stands for no held call, which leaves heldKnown true; only a real handle
        // missing from the table makes it false.
        if (r.heldCallHandle.mCallLegId != 0) {
            CCtiApiCtiCallInfo held;
            if (mCallHandleToCtiCallInfo.findValue(r.heldCallHandle, held)) {
                if (held.mbInvolvedInChaperoneConf) chaperone = true;
            } else {
                heldKnown = false;
            }
        }
    }
    return chaperone;
}

void ServerOpenedLine::newCallNotify(CtiNewCallNotify& event)
{
    if (!assertOpenedLine("newCallNotify")) return;
    printObjectInfo("newCallNotify", "CtiNewCallNotify");
    if (!admits(opNewCallNotify, "newCallNotify")) return;
    const CtiNewCallRecord& r = *event.mNewCallEvent;
    // A node started again numbers its calls anew: a held call under this
    // handle is gone.
    if (heldOverOutage(r.callHandle)) endHeldCall(r.callHandle, "its handle is a new call's");
    // The handle now names a new call. Were it still marked as ended, callStateNotify would
    // swallow the new call's events.
    forgetEndedForApp(r.callHandle);
    bool heldKnown = true;
    const bool chaperone = chaperoneOf(r, heldKnown);
    if (!heldKnown)
        [](auto& rec) {
            if constexpr (requires { rec.bIsCallRelatedAcrossLines; }) rec.bIsCallRelatedAcrossLines = true;
        }(r);
    CCtiApiCtiCallInfo info = callInfoFrom(r, chaperone);
    info.mCtiCallState = 0;
    // Stored before the filter is looked at: an application that filters out new-call events still
    // knows the call, so its later state events find an entry. An older entry under the same
    // handle is overwritten.
    mCallHandleToCtiCallInfo[r.callHandle] = info;
    printSDLTraceInfo(kArbitrary, "inService_newCallNotify", "Saving Dorvane node id %d for call handle %d|%d",
                      info.mCcNodeId, r.callHandle.mDorvaneId, r.callHandle.mCallLegId);
    if (mLineFilter.test(LINE_EVENT_FILTER_NewCallEvent)) deliverEvent(event);
}

void ServerOpenedLine::existingCallNotify(CtiExistingCallNotify& event)
{
    if (!assertOpenedLine("existingCallNotify")) return;
    printObjectInfo("existingCallNotify", "CtiExistingCallNotify");
    auto& r = event.mExistingCallEvent;
    // The state table is asked only for states above idle, so an idle record causes no refusal
    // trace.
    const bool live = static_cast<uint32_t>(r.callState) > kIdleState && admits(opExistingCallNotify, "existingCallNotify");
    // Tested ahead of the other branches, so a held call is resumed whatever the existing-call
    // filter bit says.
    if (live && heldOverOutage(r.callHandle)) {
        resumeHeldCall(r.callHandle, static_cast<uint32_t>(r.callState));
    } else if (endedForApp(r.callHandle)) {
        printSDLTraceInfo(kArbitrary, "existingCallNotify", "call %d|%d ended for the application: not announced again",
                          r.callHandle.mDorvaneId, r.callHandle.mCallLegId);
    } else if (live && !knowsCall(r.callHandle) && mLineFilter.test(LINE_EVENT_FILTER_ExistingCallEvent)) {
        bool heldKnown = true;
        CCtiApiCtiCallInfo info = callInfoFrom(r, chaperoneOf(r, heldKnown));
        info.mCtiCallState = static_cast<uint32_t>(r.callState);
        info.mbOrphanedPauseCallLeg = LINE_FIELD_OR(r, bOrphanPausedCall, 0) != 0;
        info.mbCallWithEarlyAnnouncement = LINE_FIELD_OR(r, bCallWithEarlyAnnouncement, 0) != 0;
        // Unlike a new call, an existing call is stored only when its filter bit is on. With the
        // bit off it stays unknown, and callStateNotify drops its later events.
        mCallHandleToCtiCallInfo[r.callHandle] = info;
        printSDLTraceInfo(kArbitrary, "inService_existingCallNotify", "Saving Dorvane node id %d for call handle %d|%d",
                          info.mCcNodeId, r.callHandle.mDorvaneId, r.callHandle.mCallLegId);
        deliverEvent(event);
    }
    // Stands outside the branches because the last record closes the snapshot even when its own
    // call is idle, already known or filtered out.
    if (!r.more) snapshotEnded();
}

// The call is looked up once: its entry is changed or removed in place.
void ServerOpenedLine::callStateNotify(CtiCallStateNotify& event)
{
    if (!assertOpenedLine("callStateNotify")) return;
    printObjectInfo("callStateNotify", "CtiCallStateNotify");
    if (!admits(opCallStateNotify, "callStateNotify")) return;
    const CtiCallStateRecord& r = *event.mCallStateEvent;
    // A copy, because the handle is still needed after deliverEvent, which may hand on the event
    // itself.
    const CCtiApiCallHandle call = r.callHandle;
    // The application was told this call ended: call control's end of it
    // is the last the line hears of it.
    if (endedForApp(call)) {
        if (static_cast<uint32_t>(r.callState) == kIdleState) forgetEndedForApp(call);
        return;
    }
    // Call control still has a held call: it is resumed before its news.
    if (heldOverOutage(call) && static_cast<uint32_t>(r.callState) != kIdleState) {
        // The resume gets the last stored state, not this event's. The new state is stored and
        // delivered further down, after the resume.
        CCtiApiCtiCallInfo was;
        mCallHandleToCtiCallInfo.findValue(call, was);
        resumeHeldCall(call, was.mCtiCallState);
    }
    // Looked up only now, so the iterator need not survive the resume above.
    const auto entry = mCallHandleToCtiCallInfo.find(call);
    if (entry == mCallHandleToCtiCallInfo.end()) return;
    if (static_cast<uint32_t>(r.callState) == kIdleState) {
        // Read before the erase, which invalidates the entry; the trace below still needs it.
        const uint32_t node = entry->second.mCcNodeId;
        mCallHandleToCtiCallInfo.erase(entry);
        if (mLineFilter.test(LINE_EVENT_FILTER_CallStateEvent)) deliverEvent(event);
        printSDLTraceInfo(kArbitrary, "inService_callStateNotify", "Removing call handle %d|%d, DVN node id %d from mCallHandles",
                          call.mDorvaneId, call.mCallLegId, node);
        if (SeldomTables* t = mSeldom.made()) {
            for (auto it = t->mPausedCallsReportedToApp.begin(); it != t->mPausedCallsReportedToApp.end(); ++it)
                if (*it == call) {
                    t->mPausedCallsReportedToApp.erase(it);
                    break;
                }
            // With its saved notice gone, a pause timer still running for this call finds nothing
            // in eventDelayTimer and sends nothing.
            t->mDelayedOrphanPauseNotifyMap.eraseIt(call);
            std::erase(t->mHeldOverOutage, call);
        }
        // With no held call left, the hold timer has nothing more to end.
        if (mSeldom.get().mHeldOverOutage.empty()) stopOutageTimer();
        return;
    }
    CCtiApiCtiCallInfo& info = entry->second;
    // A record without a node id keeps the stored one, whereas one without the remote-in-use field
    // resets that flag to false.
    info.mCcNodeId = LINE_FIELD_OR(r, dorvaneId, info.mCcNodeId);
    info.bCallIsRemoteInUse = LINE_FIELD_OR(r, bRemoteInUse, 0) != 0;
    info.mCtiCallState = static_cast<uint32_t>(r.callState);
    const uint32_t feature = LINE_FIELD_OR(r, callWithFeature, CCtiApiCtiCallInfo::kUndefinedFeature);
    // An undefined feature does not wipe a known one: a stored 23 stays 23 when the event brings
    // 137.
    if (feature != CCtiApiCtiCallInfo::kUndefinedFeature) info.mCallWithFeature = feature;
    // Read before the event goes: the last application is handed the event itself.
    if (mLineFilter.test(LINE_EVENT_FILTER_CallStateEvent)) deliverEvent(event);
}

void ServerOpenedLine::toneChangeNotify(CtiToneChangeNotify& event)
{
    if (!assertOpenedLine("toneChangeNotify")) return;
    if (!admits(opToneChangeNotify, "toneChangeNotify")) {
        printSDLTraceInfo(kArbitrary, "toneChangeNotify", "OpenedLine App%d|%d- %s state = %d - event not sent",
                          mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, "toneChangeNotify", mState);
        return;
    }
    constexpr uint32_t kFacCmcFeature = 121, kCallWaitingTone = 45, kIntercomFeature = 23;
    // Bit 10 lets every tone through; the others each admit one kind. With only bit 26 set, tone
    // 45 is sent whatever its feature, and tone 44 is not. The call need not be in the
    // application's table.
    const bool wanted = mLineFilter.test(10) || (mLineFilter.test(25) && event.featureId == kFacCmcFeature) ||
                        (mLineFilter.test(26) && event.tone == kCallWaitingTone) ||
                        (mLineFilter.test(28) && event.featureId == kIntercomFeature);
    if (wanted) deliverEvent(event);
}

void ServerOpenedLine::intercomSpeeddialChangeNotify(CtiLineIntercomSpeeddialChangeNotify& event)
{
    // With both flags false and both texts null, the state is tested before bit 29, no known call
    // is required, and passes adds no trace of its own to a refusal.
    static const linedelivery::Rule rule{"intercomSpeeddialChangeNotify", 29, nullptr, false,
                                         linedelivery::State::Silent, false, nullptr};
    deliverByRule(event, rule);
}

void ServerOpenedLine::intercomSpeeddialRestorationFailedNotify(CtiLineIntercomSpeeddialRestorationFailedNotify& event)
{
    static const linedelivery::Rule rule{"intercomSpeeddialRestorationFailedNotify", 30, nullptr, false,
                                         linedelivery::State::Silent, false, nullptr};
    deliverByRule(event, rule);
}

// Call control moved the call to another node; the application is not told.
void ServerOpenedLine::ctiCcNodeIdChangedNotify(CtiCcNodeIdChangedNotify& event)
{
    if (!assertOpenedLine("ctiCcNodeIdChangedNotify")) return;
    printObjectInfo("ctiCcNodeIdChangedNotify", "CtiCcNodeIdChangedNotify");
    CCtiApiCtiCallInfo info;
    if (!mCallHandleToCtiCallInfo.findValue(event.mCallHandle, info)) {
        printSDLTraceError("star_ctiCcNodeIdChangedNotify", "Did not find call handle %d|%d in mCallHandles table",
                           event.mCallHandle.mDorvaneId, event.mCallHandle.mCallLegId);
        return;
    }
    // Only the node changes in the copy that is written back, so the call's state, feature and
    // flags survive the move.
    info.mCcNodeId = event.mCcNodeId;
    mCallHandleToCtiCallInfo[event.mCallHandle] = info;
    printSDLTraceInfo(kArbitrary, "star_ctiCcNodeIdChangedNotify", "Saving Dorvane node id %d for call handle %d|%d",
                      event.mCcNodeId, event.mCallHandle.mDorvaneId, event.mCallHandle.mCallLegId);
}

void ServerOpenedLine::callWithEarlyAnnouncementNotify(CtiCallWithEarlyAnnouncementNotify& event)
{
    // Updates the stored flag whatever the line's state; nothing is sent, and an unknown call is
    // ignored without a trace.
    CCtiApiCtiCallInfo info;
    if (!mCallHandleToCtiCallInfo.findValue(event.mCallHandle, info)) return;
    info.mbCallWithEarlyAnnouncement = event.mValue;
    mCallHandleToCtiCallInfo[event.mCallHandle] = info;
}

// Held orphan-pause notices are delayed: the call stayed paused, so the
// application hears of it now. The outage's hold timer ends the calls
// the node did not come back with.
void ServerOpenedLine::eventDelayTimer(CtiEventDelayTimer& timer)
{
    if (!assertOpenedLine("eventDelayTimer")) return;
    // The out-of-service notice's signal id marks the hold timer; any other event type is taken as
    // an orphan-pause timer.
    if (timer.mEventType == static_cast<int32_t>(CtiLineOutOfServiceNotify::myType.id)) {
        // An expiry counts only for the timer now running: if 8 has replaced 7, a late 7 is
        // ignored. The zero test keeps a user word of 0 from matching when no timer runs.
        if (timer.mUserDefined != mOutageTimerParam || mOutageTimerParam == 0) return;
        mOutageTimerParam = 0;
        mOutageSnapshotOpen = false;
        // Passing true says the node may still list these calls, so that its later events of them
        // are kept from the application.
        endHeldCalls("its node did not come back in time", true);
        return;
    }
    SavedOrphanPauseNotify saved;
    // The user word must match too, so an old timer cannot release a notice saved under a later
    // one.
    if (!mSeldom.get().mDelayedOrphanPauseNotifyMap.findValue(timer.mCallHandle, saved) ||
        saved.mTimerParam != timer.mUserDefined)
        return;
    SeldomTables& t = mSeldom.edit();
    t.mDelayedOrphanPauseNotifyMap.eraseIt(timer.mCallHandle);
    if (mLineFilter.test(LINE_EVENT_FILTER_CallOrphanStatusEvent)) send(saved.mOrphanPauseSig, mClientPid);
    // Recorded even when the filter bit kept the notice back; callStateNotify removes the entry
    // when the call ends.
    t.mPausedCallsReportedToApp.push_back(timer.mCallHandle);
}
