// The line's state table: each operation in each state and its handler.
// A pair without a row is refused: traced, and a request answered out of
// service, so nothing an application asks goes unanswered.

#include "server/lines/LineTrace.h"
#include "server/lines/ServerLine.h"

// Gives the one table that all ServerLine objects share. It holds nothing of a single line, so a
// lookup needs the line's mState beside the operation, as in admits. Rows come in two forms: one
// names a member function that does the work for that pair, the other gives an Admit value and
// leaves the work to the method that asked. The table is a function-local static, so the reference
// stays valid between calls.
const ServerLine::Table& ServerLine::table()
{
    typedef ServerLine T;
    // Run sends the asking method on with its own work. The other three stop it and differ in what
    // else happens: Skip does nothing more, Hold leaves a trace, and Refuse leaves a trace and
    // calls the refusal the caller gave. Admit::Handle gets no short name because no row spells it
    // out; a row with a member function takes its place.
    constexpr Admit Run = Admit::Run, Skip = Admit::Skip, Refuse = Admit::Refuse, Hold = Admit::Hold;
    // Seven states, and kAny for rows not tied to one state. opOpenLine has a row for each of the
    // seven, so an open meets a handler in all of them; notReady_openLine serves three: getting
    // the registration status, unregistered, and waiting for the notice.
    constexpr uint32_t kStart = LineState_start, kRegStatus = LineState_gettingRegistrationStatus,
                       kUnreg = LineState_Unregistered, kOpening = LineState_opening, kReady = LineState_ready,
                       kWaiting = LineState_waitingForRegStatusNotify, kClosing = LineState_closing,
                       kAny = Table::kAnyState;
    // Built once, on the first call. Where an operation has both kinds of row, those for
    // particular states stand ahead of its kAny row, and a new row should keep that order. For
    // example, opSetMWI is Refuse while the line gets its registration status or waits for the
    // notice, and Run in the other five states. opCreatePersistentConnection has a row for kReady
    // alone, so in the other six it falls to refused, the second argument.
    static const Table t(
        {
            {opOpenLine, kStart, &T::start_openLine},
            {opOpenLine, kRegStatus, &T::notReady_openLine},
            {opOpenLine, kUnreg, &T::notReady_openLine},
            {opOpenLine, kOpening, &T::opening_openLine},
            {opOpenLine, kReady, &T::ready_openLine},
            {opOpenLine, kWaiting, &T::notReady_openLine},
            {opOpenLine, kClosing, &T::closing_openLine},
            {opOpenLineRes, kUnreg, &T::unregistered_openLineRes},
            {opOpenLineRes, kOpening, &T::opening_openLineRes},
            {opRegistrationStatusRes, kRegStatus, &T::gettingRegistrationStatus_registrationStatusRes},
            {opRegistrationStatusNotify, kUnreg, &T::unregistered_registrationStatusNotify},
            {opRegistrationStatusNotify, kOpening, &T::opening_registrationStatusNotify},
            {opRegistrationStatusNotify, kReady, &T::ready_registrationStatusNotify},
            {opRegistrationStatusNotify, kWaiting, &T::waiting_registrationStatusNotify},
            {opDeviceRegisterNotify, kUnreg, &T::unregistered_deviceRegisterNotify},
            {opDeviceUnRegisterNotify, kOpening, &T::opening_deviceUnRegisterNotify},
            {opDeviceUnRegisterNotify, kReady, &T::ready_deviceUnRegisterNotify},
            {opLinkOOS, kOpening, &T::opening_LinkOOS},
            {opLinkOOS, kReady, &T::ready_LinkOOS},
            // A close is answered in every state; before the first open and
            // after the last close no opened line is left to close.
            {opCloseLine, kStart, &T::closed_closeLine},
            {opCloseLine, kClosing, &T::closed_closeLine},
            {opCloseLine, kAny, &T::star_closeLine},
            {opUpdateLineFilter, kOpening, &T::opening_updateLineFilter},
            {opUpdateLineFilter, kAny, &T::star_updateLineFilter},
            {.op = opUpdateAutoAccept, .state = kAny, .admit = Run},

            // Call control's notices. While the line asks where its device is,
            // every notice is dropped; those marked so also while it waits for
            // the device's registration notice.
            {.op = opInServiceNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opInServiceNotify, .state = kAny, .admit = Run},
            {.op = opOutOfServiceNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opOutOfServiceNotify, .state = kAny, .admit = Run},
            {.op = opCloseNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opCloseNotify, .state = kAny, .admit = Run},
            {.op = opExistingCallNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opExistingCallNotify, .state = kAny, .admit = Run},
            {.op = opCallStateNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opCallStateNotify, .state = kAny, .admit = Run},
            {.op = opNewCallNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opNewCallNotify, .state = kAny, .admit = Run},
            {.op = opToneChangeNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opToneChangeNotify, .state = kAny, .admit = Run},
            {.op = opCcNodeIdChangedNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opCcNodeIdChangedNotify, .state = kAny, .admit = Run},
            {.op = opDtmfCompleteNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opDtmfCompleteNotify, .state = kAny, .admit = Run},
            {.op = opGcidNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opGcidNotify, .state = kAny, .admit = Run},
            {.op = opCallInfoChangeNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opCallInfoChangeNotify, .state = kAny, .admit = Run},
            {.op = opCallCloseNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opCallCloseNotify, .state = kAny, .admit = Run},
            {.op = opDtmfNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opDtmfNotify, .state = kAny, .admit = Run},
            {.op = opRingNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opRingNotify, .state = kAny, .admit = Run},
            {.op = opTransferStartedNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opTransferStartedNotify, .state = kAny, .admit = Run},
            {.op = opTransferEndedNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opTransferEndedNotify, .state = kAny, .admit = Run},
            {.op = opConferenceStartedNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opConferenceStartedNotify, .state = kAny, .admit = Run},
            {.op = opConferenceEndedNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opConferenceEndedNotify, .state = kWaiting, .admit = Refuse},
            {.op = opConferenceEndedNotify, .state = kAny, .admit = Run},
            {.op = opBargeStartedNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opBargeStartedNotify, .state = kWaiting, .admit = Refuse},
            {.op = opBargeStartedNotify, .state = kAny, .admit = Run},
            {.op = opBargeEndedNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opBargeEndedNotify, .state = kAny, .admit = Run},
            {.op = opCBargeStartedNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opCBargeStartedNotify, .state = kAny, .admit = Run},
            {.op = opCBargeEndedNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opCBargeEndedNotify, .state = kAny, .admit = Run},
            {.op = opCallPrivacyChangeNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opCallPrivacyChangeNotify, .state = kAny, .admit = Run},
            {.op = opCallSelectChangedNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opCallSelectChangedNotify, .state = kWaiting, .admit = Refuse},
            {.op = opCallSelectChangedNotify, .state = kAny, .admit = Run},
            {.op = opHoldReversionNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opHoldReversionNotify, .state = kWaiting, .admit = Refuse},
            {.op = opHoldReversionNotify, .state = kAny, .admit = Run},
            {.op = opConferenceStateChangedNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opConferenceStateChangedNotify, .state = kAny, .admit = Run},
            {.op = opCallSecurityStatusUpdateNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opCallSecurityStatusUpdateNotify, .state = kAny, .admit = Run},
            {.op = opCallPresentNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opCallPresentNotify, .state = kAny, .admit = Run},
            {.op = opCallFeatureCancelledNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opCallFeatureCancelledNotify, .state = kAny, .admit = Run},
            {.op = opParkStatusNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opParkStatusNotify, .state = kAny, .admit = Run},
            {.op = opHuntCallStatusNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opHuntCallStatusNotify, .state = kAny, .admit = Run},
            {.op = opMonitorTerminatedNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opMonitorTerminatedNotify, .state = kAny, .admit = Run},
            {.op = opIntercomSpeeddialChangeNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opIntercomSpeeddialChangeNotify, .state = kAny, .admit = Run},
            {.op = opIntercomSpeeddialRestorationFailedNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opIntercomSpeeddialRestorationFailedNotify, .state = kAny, .admit = Run},
            {.op = opAutoAcceptChangeNotify, .state = kRegStatus, .admit = Refuse},
            {.op = opAutoAcceptChangeNotify, .state = kWaiting, .admit = Refuse},
            {.op = opAutoAcceptChangeNotify, .state = kAny, .admit = Run},
            {.op = opCfwdInd, .state = kRegStatus, .admit = Refuse},
            {.op = opCfwdInd, .state = kAny, .admit = Run},

            // An application's requests: refused while the line asks where
            // its device is; message waiting also while it waits for the
            // registration notice; persistent connections served only while
            // the line is ready.
            {.op = opCallRequest, .state = kRegStatus, .admit = Refuse},
            {.op = opCallRequest, .state = kAny, .admit = Run},
            {.op = opChangeIntercomSpeeddial, .state = kRegStatus, .admit = Refuse},
            {.op = opChangeIntercomSpeeddial, .state = kAny, .admit = Run},
            {.op = opSetCFWD, .state = kRegStatus, .admit = Refuse},
            {.op = opSetCFWD, .state = kAny, .admit = Run},
            {.op = opGetCFWDInfo, .state = kRegStatus, .admit = Refuse},
            {.op = opGetCFWDInfo, .state = kAny, .admit = Run},
            {.op = opSetMWI, .state = kRegStatus, .admit = Refuse},
            {.op = opSetMWI, .state = kWaiting, .admit = Refuse},
            {.op = opSetMWI, .state = kAny, .admit = Run},
            {.op = opRedirectCall, .state = kRegStatus, .admit = Refuse},
            {.op = opRedirectCall, .state = kAny, .admit = Run},
            {.op = opCreatePersistentConnection, .state = kReady, .admit = Run},
            {.op = opDisconnectPersistentConnection, .state = kReady, .admit = Run},

            // The station's answers to what the line filed: while the line asks
            // where its device is, an answer waits for its request's timer;
            // those marked so also while it waits for the registration notice.
            {.op = opCallAnswer, .state = kRegStatus, .admit = Hold},
            {.op = opCallAnswer, .state = kAny, .admit = Run},
            {.op = opDaRes, .state = kRegStatus, .admit = Hold},
            {.op = opDaRes, .state = kAny, .admit = Run},
            {.op = opSsCallInfoRes, .state = kRegStatus, .admit = Hold},
            {.op = opSsCallInfoRes, .state = kAny, .admit = Run},
            {.op = opDevicePkidRes, .state = kRegStatus, .admit = Hold},
            {.op = opDevicePkidRes, .state = kAny, .admit = Run},
            {.op = opRestartNCATimerRes, .state = kRegStatus, .admit = Hold},
            {.op = opRestartNCATimerRes, .state = kAny, .admit = Run},
            {.op = opRedirectCallResponse, .state = kRegStatus, .admit = Hold},
            {.op = opRedirectCallResponse, .state = kAny, .admit = Run},
            {.op = opRedirectCallError, .state = kRegStatus, .admit = Hold},
            {.op = opRedirectCallError, .state = kAny, .admit = Run},
            {.op = opRetryRedirect, .state = kRegStatus, .admit = Hold},
            {.op = opRetryRedirect, .state = kAny, .admit = Run},
            {.op = opCallInfoError, .state = kRegStatus, .admit = Hold},
            {.op = opCallInfoError, .state = kWaiting, .admit = Hold},
            {.op = opCallInfoError, .state = kAny, .admit = Run},
            {.op = opExistingCallEventRes, .state = kRegStatus, .admit = Hold},
            {.op = opExistingCallEventRes, .state = kWaiting, .admit = Hold},
            {.op = opExistingCallEventRes, .state = kAny, .admit = Run},

            // What the line tells the station of its own reaches it only while
            // the line is ready; the filter union after a close is sent once
            // the line is open when it changes while the line opens, and only
            // kept in any other state.
            {.op = opRestoreIntercomSpeeddial, .state = kReady, .admit = Run},
            {.op = opRestoreIntercomSpeeddial, .state = kAny, .admit = Skip},
            {.op = opFilterUpdate, .state = kReady, .admit = Run},
            {.op = opFilterUpdate, .state = kAny, .admit = Skip},
            {.op = opAutoAcceptUpdate, .state = kReady, .admit = Run},
            {.op = opAutoAcceptUpdate, .state = kAny, .admit = Skip},
            {.op = opIntercomDefaultDeviceChange, .state = kReady, .admit = Run},
            {.op = opIntercomDefaultDeviceChange, .state = kAny, .admit = Skip},
            {opFilterUnion, kReady, &T::ready_filterUnion},
            {opFilterUnion, kOpening, &T::opening_filterUnion},
            {opFilterUnion, kAny, &T::star_filterUnion},
        },
        &T::refused);
    return t;
}

// Asks the table whether the calling method may do its own work for this operation in the line's
// present state. True means go on; false means that what was due has been done here, so the caller
// must return. For example, opCallRequest in the opening state finds its kAny row, Run, and gets
// true. While the line gets its registration status it finds Refuse: the call is traced, the
// refusal is called and the result is false.
bool ServerLine::admits(Op op, const char* operation, BorrowedWork refusal)
{
    // Most events run: the call record is made only for a refusal or handler.
    const Admit admit = table().admission(op, mState);
    if (admit == Admit::Run) return true;
    // The record lives in this stack frame and goes by reference to held, refused and dispatch, so
    // a handler that needs something from it later must take its own copy.
    LineObjectCall c(operation);
    c.refusal = refusal;
    switch (admit) {
    case Admit::Run: return true;
    // Leaves no trace and does not call the refusal. opFilterUpdate ends here while the line is
    // opening, but runs once it is ready.
    case Admit::Skip: return false;
    // Leaves a trace but does not call the refusal, because the request behind the answer is still
    // open. opCallInfoError ends here while the line waits for the registration notice;
    // opCallAnswer runs in that state.
    case Admit::Hold: held(c); return false;
    // This is the case that calls the refusal, so a caller that owes an application an answer
    // passes one in. opConferenceEndedNotify is turned down this way in two states,
    // opConferenceStartedNotify in one.
    case Admit::Refuse: refused(c); return false;
    // The handler does the operation's work, and false then keeps the caller from doing it a
    // second time. The result alone does not tell a caller whether the operation was handled,
    // skipped, held or refused.
    case Admit::Handle: dispatch(op, c); return false;
    }
    return false;
}

// Turns an operation down for a Refuse row, and is also the handler the table falls back on for a
// pair without a row, such as opLinkOOS while the line is closing. It sets no state itself, so the
// same operation can be admitted later, when the line has moved on.
void ServerLine::refused(LineObjectCall& c)
{
    // Traced before the refusal is called, so the text names the state in which the operation was
    // turned down, whatever the refusal does to the line afterwards.
    printSDLTraceInfo(linetrace::kArbitrary, c.operation, "%s refused in state %s", c.operation, stateText(mState));
    // The refusal may be empty, as for a notice that nobody expects an answer to; the test keeps
    // an empty one from being called.
    if (c.refusal) c.refusal();
}

// Stops an answer from the station without touching the request it belongs to: nothing is
// completed or erased here, and no copy of the answer is kept. For example, opDaRes arriving while
// the line gets its registration status is traced and goes no further, so the request stays open
// until its timer ends it.
void ServerLine::held(LineObjectCall& c)
{
    printSDLTraceInfo(linetrace::kArbitrary, c.operation, "%s held in state %s: its request waits for its timer",
                      c.operation, stateText(mState));
}
