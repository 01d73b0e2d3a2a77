#pragma once
// The session's call rows, each written once: X(state, signal, handler),
// the state ready or star (every state). The session declares a handler
// for each and its table holds a row for each (CTIHandlerCallRows.cpp);
// the handlers live in CTIHandlerCall*.cpp. The answers to the pass-through
// call requests come from their one description (server/objects/CallRequests.h)
// and are turned into the client's responses by one handler, by their form.

#include "server/objects/CallRequests.h"

// How the session turns a pass-through request's answer into the client's
// response.
enum class CallAnswerForm {
    Plain,           // a generic failure, or the response with the request id
    Handles,         // a generic failure, or the response with the answer's line and call handles
    CallOnly,        // a generic failure, or the response with the answer's call handle
    Always,          // the response with the answer's result, whatever it is
    AlwaysHandles,   // the same, with the answer's line and call handles
    Own,             // a handler of its own: ownAnswer(answer)
};

// Requests with checks of their own; the rest go through the pass-on row.
#define CTI_SESSION_CALL_REQUESTS(X) \
    X(ready, CtiLineCallInitiateReq, ready_CtiLineCallInitiateReq) \
    X(ready, CtiLineCallAcceptReq, ready_CtiLineCallAcceptReq) \
    X(ready, CtiLineCallAnswerReq, ready_CtiLineCallAnswerReq) \
    X(ready, CtiLineCallDialReq, ready_CtiLineCallDialReq) \
    X(ready, CtiLineCallConferenceSetupReq, ready_CtiLineCallConferenceSetupReq) \
    X(ready, CtiLineCallTransferSetupReq, ready_CtiLineCallTransferSetupReq) \
    X(ready, CtiLineCallStartMonitoringReq, ready_CtiLineCallStartMonitoringReq) \
    X(ready, CtiCallStartRecordingReq, ready_CtiCallStartRecordingReq) \
    X(ready, CtiCallStopRecordingReq, ready_CtiCallStopRecordingReq) \
    X(ready, CtiLineCallConferenceDropPartyReq, ready_CtiLineCallConferenceDropPartyReq) \
    X(ready, CtiCallStartSendMediaToBIBReq, ready_CtiCallStartSendMediaToBIBReq) \
    X(ready, CtiCallMonitorUpdateReq, ready_CtiCallMonitorUpdateReq) \
    X(star, CtiLineCreatePersistentConnectionReq, star_CtiLineCreatePersistentConnectionReq) \
    X(star, CtiLineDisconnectPersistentConnectionReq, star_CtiLineDisconnectPersistentConnectionReq) \
    X(ready, CtiLinePlayAnnouncementReq, ready_CtiLinePlayAnnouncementReq)

// The other answers the session turns into the client's responses.
#define CTI_SESSION_CALL_ANSWERS(X) \
    X(ready, CtiLineCallDialRes, ready_CtiLineCallDialRes) \
    X(ready, CtiLinePlayDTMFRes, ready_CtiLineCallPlayDTMFRes) \
    X(ready, CtiLineCallConferenceSetupRes, ready_CtiLineCallConferenceSetupRes) \
    X(ready, CtiLineCallTransferSetupRes, ready_CtiLineCallTransferSetupRes) \
    X(ready, CtiLineCallAcceptRes, ready_CtiLineCallAcceptRes) \
    X(ready, CtiLineCallAnswerRes, ready_CtiLineCallAnswerRes) \
    X(ready, CtiLineCallInitiateRes, ready_CtiLineCallInitiateRes) \
    X(ready, CtiLinePlayAnnouncementRes, ready_CtiLinePlayAnnouncementRes) \
    X(ready, CtiLineCallStartMonitoringRes, ready_CtiLineCallStartMonitoringRes) \
    X(ready, CtiLineCallConferenceDropPartyRes, ready_CtiLineCallConferenceDropPartyRes) \
    X(star, CtiLineCreatePersistentConnectionRes, star_CtiLineCreatePersistentConnectionRes) \
    X(star, CtiLineDisconnectPersistentConnectionRes, star_CtiLineDisconnectPersistentConnectionRes) \
    X(ready, CtiCallStartRecordingRes, ready_CtiCallStartRecordingRes) \
    X(ready, CtiCallStopRecordingRes, ready_CtiCallStopRecordingRes) \
    X(ready, CtiCallStartSendMediaToBIBRes, ready_CtiCallStartSendMediaToBIBRes) \
    X(ready, CtiCallMonitorUpdateRes, ready_CtiCallMonitorUpdateRes)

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
