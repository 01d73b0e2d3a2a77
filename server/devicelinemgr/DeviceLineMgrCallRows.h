#pragma once
// The call signals the device/line manager relays, each described once: the
// handler declarations, the state-table rows and the relay code are all
// made from these lists.

#include <cstdint>

#include "server/objects/CallRequests.h"

// X(request, answer, the line operation of each, result when the line is not
//   open, copied fields, request trace and answer trace): park, unpark and
// pickup, whose session and line steps are their own; the call requests of
// CallRequests.h have their handlers made from their rows.
#define DLM_OWN_CALL_ROWS(X)                                                                                           \
    X(CtiLineCallParkReq, CtiLineCallParkRes, parkCall, parkCallResp, CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailParkDN, \
      "parkCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                        \
      "parkCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                        \
    X(CtiLineCallUnParkReq, CtiLineCallUnParkRes, unparkCall, unparkCallResp, CTIERR_ILLEGAL_HANDLE, kFailAsync,       \
      "unparkCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                      \
      "unparkCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                      \
    X(CtiLineCallPickupRequest, CtiLineCallPickupResponse, pickupCall, pickupCallResp, CTIERR_ILLEGAL_HANDLE,          \
      kFailAsync, "pickupCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                                          \
      "pickupCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")

// Call events handed to the line of their local line handle, without a step
// of the manager's own. X(event, line operation)
#define DLM_CALL_EVENT_ROWS(X)                                                     \
    X(CtiCallCloseNotify, callCloseNotify)                                         \
    X(CtiCallInfoChangeNotify, callInfoChangeNotify)                               \
    X(CtiGlobalCallHandleChangeNotify, gcidNotify)                                 \
    X(CtiRingingNotify, ringNotify)                                                \
    X(CtiDTMFNotify, dtmfNotify)                                                   \
    X(CtiLinePlayDTMFCompleteNotify, dtmfCompleteNotify)                           \
    X(CtiNewCallNotify, newCallNotify)                                             \
    X(CtiExistingCallNotify, existingCallNotify)                                   \
    X(CtiCallConferenceStateChangedNotify, conferenceStateChangedNotify)           \
    X(CtiLineCallTransferStartedNotify, lineCallTransferStartedNotify)             \
    X(CtiLineCallTransferEndedNotify, lineCallTransferEndedNotify)                 \
    X(CtiLineCallConferenceStartedNotify, lineCallConferenceStartedNotify)         \
    X(CtiLineCallConferenceEndedNotify, lineCallConferenceEndedNotify)             \
    X(CtiLineCallHoldReversionNotify, lineCallHoldReversionNotify)                 \
    X(CtiBargeStartedNotify, bargeStartedNotify)                                   \
    X(CtiBargeEndedNotify, bargeEndedNotify)                                       \
    X(CtiCBargeStartedNotify, cBargeStartedNotify)                                 \
    X(CtiCBargeEndedNotify, cBargeEndedNotify)                                     \
    X(CtiCallPrivacyChangeNotify, callPrivacyChangeNotify)                         \
    X(CtiCallSelectChangedNotify, callSelectChangedNotify)                         \
    X(CtiCallSecurityStatusUpdateNotify, CallSecurityStatusUpdateNotify)           \
    X(CtiCallPresentEventNotify, CallPresentEventNotify)                           \
    X(CtiCallFeatureCancelledEventNotify, CtiCallFeatureCancelledEventNotify)      \
    X(CtiLineParkStatusEventNotify, lineParkStatusEventNotify)                     \
    X(CtiLineMonitorTerminatedEventNotify, lineMonitorTerminatedEventNotify)

// Media events the manager fans out itself to each application that knows
// the call and set the bit. X(event, filter bit)
#define DLM_MEDIA_EVENT_ROWS(X)                       \
    X(CtiCallMonitoringStartedNotify, 31)             \
    X(CtiCallMonitoringEndedNotify, 32)               \
    X(CtiCallRecordingStartedNotify, 33)              \
    X(CtiCallRecordingEndedNotify, 34)                \
    X(CtiCallAttributeInfoNotify, 35)                 \
    X(CtiCallMonitorUpdatedNotify, 45)                \
    X(CtiCallSendMediaToBIBStartedNotify, 46)         \
    X(CtiCallSendMediaToBIBEndedNotify, 46)           \
    X(CtiCallRecordingFailedNotify, 48)               \
    X(CtiCallAnnouncementStartedNotify, 47)           \
    X(CtiCallAnnouncementEndedNotify, 47)             \
    X(CtiCallAnnouncementErrorNotify, 47)

// Accepted in ready and dropped: no lookup, no trace.
#define DLM_CALL_DROPPED_ROWS(X)               \
    X(CtiLineCallTransferFailedNotify)         \
    X(CtiLineCallConferenceFailedNotify)       \
    X(CtiRegisterParkDNMonitorRes)             \
    X(CtiUnRegisterParkDNMonitorRes)           \
    X(CtiCallParkNotify)
