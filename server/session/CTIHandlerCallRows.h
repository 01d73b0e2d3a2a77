#pragma once
// The session's call rows, each written once: X(state, signal, handler),
// the state ready or star (every state). The session declares a handler
// for each and its table holds a row for each (CTIHandlerCallRows.cpp);
// the handlers live in CTIHandlerCall*.cpp. The call requests of their one
// description (server/objects/CallRequests.h) get their rows from it: a
// checked request a handler ready_<signal> of its checks, which passes it
// on; every answer one handler, by its form.

#include "server/objects/CallRequests.h"

// How the session turns a call request's answer into the client's response.
enum class CallAnswerForm {
    Plain,           // a generic failure, or the response with the request id
    Handles,         // a generic failure, or the response with the answer's line and call handles
    CallOnly,        // a generic failure, or the response with the answer's call handle
    Always,          // the response with the answer's result, whatever it is
    AlwaysHandles,   // the same, with the answer's line and call handles
    Own,             // a handler of its own: ownAnswer(answer)
};

// A described request's handler of its own checks, when it has one.
#define CTI_SESSION_CHECK_Checked(Sig) void ready_##Sig(SdlSignal& s);
#define CTI_SESSION_CHECK_Passed(Sig)
#define CTI_SESSION_CHECKED_ROW_Checked(Sig) R(ready, Sig::myType.id, &C::ready_##Sig),
#define CTI_SESSION_CHECKED_ROW_Passed(Sig)

// Other requests with checks of their own; the rest go through the pass-on row.
#define CTI_SESSION_CALL_REQUESTS(X) \
    X(star, CtiLineCreatePersistentConnectionReq, star_CtiLineCreatePersistentConnectionReq) \
    X(star, CtiLineDisconnectPersistentConnectionReq, star_CtiLineDisconnectPersistentConnectionReq)

// The other answers the session turns into the client's responses.
#define CTI_SESSION_CALL_ANSWERS(X) \
    X(ready, CtiLinePlayDTMFRes, ready_CtiLineCallPlayDTMFRes) \
    X(star, CtiLineCreatePersistentConnectionRes, star_CtiLineCreatePersistentConnectionRes) \
    X(star, CtiLineDisconnectPersistentConnectionRes, star_CtiLineDisconnectPersistentConnectionRes)

// The call, conference, transfer and feature events the client hears.
#define CTI_SESSION_CALL_EVENTS(X) \
    X(ready, CtiNewCallNotify, ready_CtiNewCallNotify) \
    X(ready, CtiCallStateNotify, ready_CtiCallStateNotify) \
    X(ready, CtiCallInfoChangeNotify, ready_CtiCallInfoChangeNotify) \
    X(ready, CtiExistingCallNotify, ready_CtiExistingCallNotify) \
    X(ready, CtiLineCallTransferStartedNotify, ready_CtiLineCallTransferStartedNotify) \
    X(ready, CtiLineCallTransferEndedNotify, ready_CtiLineCallTransferEndedNotify) \
    X(ready, CtiLineCallTransferFailedNotify, ready_CtiLineCallTransferFailedNotify) \
    X(ready, CtiLineCallConferenceStartedNotify, ready_CtiLineCallConferenceStartedNotify) \
    X(ready, CtiLineCallConferenceEndedNotify, ready_CtiLineCallConferenceEndedNotify) \
    X(ready, CtiLineCallConferenceFailedNotify, ready_CtiLineCallConferenceFailedNotify) \
    X(ready, CtiCallConferenceStateChangedNotify, ready_CtiCallConferenceStateChangedNotify) \
    X(ready, CtiBargeStartedNotify, ready_CtiBargeStartedNotify) \
    X(ready, CtiBargeEndedNotify, ready_CtiBargeEndedNotify) \
    X(ready, CtiCBargeStartedNotify, ready_CtiCBargeStartedNotify) \
    X(ready, CtiCBargeEndedNotify, ready_CtiCBargeEndedNotify) \
    X(ready, CtiCallPrivacyChangeNotify, ready_CtiCallPrivacyChangeNotify) \
    X(ready, CtiCallSelectChangedNotify, ready_CtiCallSelectChangedNotify) \
    X(ready, CtiCallMonitoringStartedNotify, ready_CtiCallMonitoringStartedNotify) \
    X(ready, CtiCallMonitoringEndedNotify, ready_CtiCallMonitoringEndedNotify) \
    X(ready, CtiCallMonitorUpdatedNotify, ready_CtiCallMonitorUpdatedNotify) \
    X(ready, CtiLineMonitorTerminatedEventNotify, ready_CtiLineMonitorTerminatedEventNotify) \
    X(ready, CtiCallRecordingStartedNotify, ready_CtiCallRecordingStartedNotify) \
    X(ready, CtiCallRecordingEndedNotify, ready_CtiCallRecordingEndedNotify) \
    X(ready, CtiCallRecordingFailedNotify, ready_CtiCallRecordingFailedNotify) \
    X(ready, CtiCallAttributeInfoNotify, ready_CtiCallAttributeInfoNotify) \
    X(ready, CtiCallAnnouncementStartedNotify, ready_CtiCallAnnouncementStartedNotify) \
    X(ready, CtiCallAnnouncementEndedNotify, ready_CtiCallAnnouncementEndedNotify) \
    X(ready, CtiCallAnnouncementErrorNotify, ready_CtiCallAnnouncementErrorNotify) \
    X(ready, CtiCallSendMediaToBIBStartedNotify, ready_CtiCallSendMediaToBIBStartedNotify) \
    X(ready, CtiCallSendMediaToBIBEndedNotify, ready_CtiCallSendMediaToBIBEndedNotify) \
    X(ready, CtiToneChangeNotify, ready_CtiToneChangeNotify) \
    X(ready, CtiDTMFNotify, ready_CtiDTMFNotify) \
    X(ready, CtiLinePlayDTMFCompleteNotify, ready_CtiLineCallPlayDTMFCompleteNotify) \
    X(ready, CtiRingingNotify, ready_CtiRingingNotify) \
    X(ready, CtiLineHuntCallStatusNotify, ready_CtiLineHuntCallStatusNotify) \
    X(ready, CtiCallFeatureCancelledEventNotify, ready_CtiCallFeatureCancelledEventNotify) \
    X(ready, CtiCallPresentEventNotify, ready_CtiCallPresentEventNotify) \
    X(ready, CtiCallSecurityStatusUpdateNotify, ready_CtiCallSecurityStatusUpdateNotify) \
    X(ready, CtiLineCallHoldReversionNotify, ready_CtiLineCallHoldReversionNotify)
