#pragma once
// The session's call rows, each written once: X(state, signal, handler),
// the state ready or star (every state). The session declares a handler
// for each and its table holds a row for each (CTIHandlerCallRows.cpp);
// the handlers live in CTIHandlerCall*.cpp. The call requests of their one
// description (server/objects/CallRequests.h) get their answer rows from
// it, one handler by the row's answer form.

#include "server/objects/CallRequests.h"

// The described requests the session checks itself, each by a handler
// ready_<request> (CTIHandlerCallRequests.cpp) that passes it on or refuses
// it; their rows say SessionCheck::Checked.
#define CTI_SESSION_CHECKED_REQUESTS(X)                                              \
    X(ready, CtiLineCallInitiateReq, ready_CtiLineCallInitiateReq)                   \
    X(ready, CtiLineCallAcceptReq, ready_CtiLineCallAcceptReq)                       \
    X(ready, CtiLineCallAnswerReq, ready_CtiLineCallAnswerReq)                       \
    X(ready, CtiLineCallDialReq, ready_CtiLineCallDialReq)                           \
    X(ready, CtiLineCallConferenceSetupReq, ready_CtiLineCallConferenceSetupReq)     \
    X(ready, CtiLineCallTransferSetupReq, ready_CtiLineCallTransferSetupReq)         \
    X(ready, CtiLineCallConferenceDropPartyReq, ready_CtiLineCallConferenceDropPartyReq) \
    X(ready, CtiLineCallStartMonitoringReq, ready_CtiLineCallStartMonitoringReq)     \
    X(ready, CtiCallStartRecordingReq, ready_CtiCallStartRecordingReq)               \
    X(ready, CtiCallStopRecordingReq, ready_CtiCallStopRecordingReq)                 \
    X(ready, CtiCallMonitorUpdateReq, ready_CtiCallMonitorUpdateReq)                 \
    X(ready, CtiCallStartSendMediaToBIBReq, ready_CtiCallStartSendMediaToBIBReq)     \
    X(ready, CtiLinePlayAnnouncementReq, ready_CtiLinePlayAnnouncementReq)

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
