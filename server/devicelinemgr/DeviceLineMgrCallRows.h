#pragma once
// The call signals the device/line manager relays, each described once: the
// handler declarations, the state-table rows and the relay code are all
// made from these lists.

#include <cstdint>

// The request fields the manager copies into its own failure answer when
// the line is not open; every other field stays zero, null or empty.
enum CallFailureField : uint32_t {
    kFailAsync = 1,     // mAsyncResp
    kFailCti = 2,       // mCtiInterface
    kFailCall = 4,      // mCallHandle
    kFailLine = 8,      // mLineHandle, the application's
    kFailParkDN = 16,   // mCallParkDN
};

// X(request, answer, line operation, result when the line is not open,
//   copied fields, request trace or nullptr for none)
#define DLM_CALL_REQUEST_ROWS(X)                                                                                  \
    X(CtiLineCallInitiateReq, CtiLineCallInitiateRes, initiateCall, CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailCti,  \
      "initiateCall request sent: LocalLineHandle: %d|%d, Seq#=%d")                                               \
    X(CtiLineCallAnswerReq, CtiLineCallAnswerRes, answerCall, CTIERR_ILLEGAL_HANDLE, kFailAsync,                  \
      "answerCall request sent: LocalLineHandle: %d|%d, Seq#=%d")                                                 \
    X(CtiLineCallAcceptReq, CtiLineCallAcceptRes, acceptCall, CTIERR_ILLEGAL_HANDLE, kFailAsync,                  \
      "acceptCall request sent: LocalLineHandle: %d|%d, Seq#=%d")                                                 \
    X(CtiLineCallDisconnectReq, CtiLineCallDisconnectRes, disconnectCall, CTIERR_ILLEGAL_HANDLE, kFailAsync,      \
      "disconnectCall request sent: LocalLineHandle: %d|%d, Seq#=%d")                                             \
    X(CtiLineCallHoldReq, CtiLineCallHoldRes, holdCall, CTIERR_ILLEGAL_HANDLE, kFailAsync,                        \
      "holdCall request sent: LocalLineHandle: %d|%d, Seq#=%d")                                                   \
    X(CtiLineCallHoldRetrieveReq, CtiLineCallHoldRetrieveRes, retrieveCall, CTIERR_ILLEGAL_HANDLE, kFailAsync,    \
      "retrieveCall request sent: LocalLineHandle: %d|%d, Seq#=%d")                                               \
    X(CtiLineCallDialReq, CtiLineCallDialRes, dialCall, CTIERR_ILLEGAL_HANDLE, kFailAsync,                        \
      "dialCall request sent: LocalLineHandle: %d|%d, Seq#=%d")                                                   \
    X(CtiLineCallConferenceSetupReq, CtiLineCallConferenceSetupRes, setupConference, CTIERR_ILLEGAL_HANDLE,       \
      kFailAsync | kFailCall | kFailCti, "setupConference request sent: LocalLineHandle: %d|%d, Seq#=%d")         \
    X(CtiLineCallConferenceCompleteReq, CtiLineCallConferenceCompleteRes, completeConference,                     \
      CTIERR_ILLEGAL_HANDLE, kFailAsync, "completeConference request sent: LocalLineHandle: %d|%d, Seq#=%d")      \
    X(CtiLineCallJoinReq, CtiLineCallJoinRes, join, CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailCall | kFailCti,     \
      "join request sent: LocalLineHandle: %d|%d, Seq#=%d")                                                       \
    X(CtiLineCallDirectTransferReq, CtiLineCallDirectTransferRes, directTransfer, CTIERR_ILLEGAL_HANDLE,          \
      kFailAsync | kFailCall | kFailCti, "directTransfer request sent: LocalLineHandle: %d|%d, Seq#=%d")          \
    X(CtiLineCallTransferSetupReq, CtiLineCallTransferSetupRes, setupTransfer, CTIERR_ILLEGAL_HANDLE,             \
      kFailAsync | kFailCall | kFailCti, "setupTransfer request sent: LocalLineHandle: %d|%d, Seq#=%d")           \
    X(CtiLineCallTransferCompleteReq, CtiLineCallTransferCompleteRes, completeTransfer, CTIERR_ILLEGAL_HANDLE,    \
      kFailAsync | kFailCall | kFailCti, "completeTransfer request sent: LocalLineHandle: %d|%d, Seq#=%d")        \
    X(CtiLineCloseCallReq, CtiLineCloseCallRes, callClose, CTIERR_ILLEGAL_HANDLE,                                 \
      kFailAsync | kFailCall | kFailCti | kFailLine, "callClose request sent: LocalLineHandle: %d|%d, Seq#=%d")   \
    X(CtiLineCallInfoReq, CtiLineCallInfoRes, callInfo, CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailLine | kFailCall, \
      "callInfo request sent: LocalLineHandle: %d|%d, Seq#=%d")                                                   \
    X(CtiLinePlayTone, CtiLinePlayToneRes, playTone, CTIERR_INVALID_LINE_HANDLE,                                  \
      kFailAsync | kFailCall | kFailLine, "playTone request sent: LocalLineHandle: %d|%d, Seq#=%d")               \
    X(CtiLineCallParkReq, CtiLineCallParkRes, parkCall, CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailParkDN,          \
      "parkCall request sent: LocalLineHandle: %d|%d, Seq#=%d")                                                   \
    X(CtiLineCallUnParkReq, CtiLineCallUnParkRes, unparkCall, CTIERR_ILLEGAL_HANDLE, kFailAsync,                  \
      "unparkCall request sent: LocalLineHandle: %d|%d, Seq#=%d")                                                 \
    X(CtiLineCallPickupRequest, CtiLineCallPickupResponse, pickupCall, CTIERR_ILLEGAL_HANDLE, kFailAsync,         \
      "pickupCall request sent: LocalLineHandle: %d|%d, Seq#=%d")                                                 \
    X(CtiLineCallTalkbackReq, CtiLineCallTalkbackRes, talkbackReq, CTIERR_ILLEGAL_HANDLE,                         \
      kFailAsync | kFailCti | kFailCall | kFailLine, "talkbackReq  request sent: LocalLineHandle: %d|%d Seq#=%d") \
    X(CtiLineCallConferenceDropPartyReq, CtiLineCallConferenceDropPartyRes, dropParty, CTIERR_INVALID_LINE_HANDLE, \
      kFailAsync | kFailCti | kFailLine, "dropParty  request sent: LocalLineHandle: %d|%d Seq#=%d")               \
    X(CtiLineCallStartMonitoringReq, CtiLineCallStartMonitoringRes, lineCallStartMonitoringReq,                   \
      CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti | kFailLine,                                              \
      "LineCallStartMonitoringReq  request sent: LocalLineHandle: %d|%d Seq#=%d")                                 \
    X(CtiCallStartRecordingReq, CtiCallStartRecordingRes, callStartRecordingReq, CTIERR_INVALID_LINE_HANDLE,      \
      kFailAsync | kFailCti, "CallStartRecordingReq  request sent: LocalLineHandle: %d|%d Seq#=%d")               \
    X(CtiCallStopRecordingReq, CtiCallStopRecordingRes, callStopRecordingReq, CTIERR_INVALID_LINE_HANDLE,         \
      kFailAsync | kFailCti, "CallStopRecordingReq  request sent: LocalLineHandle: %d|%d Seq#=%d")                \
    X(CtiCallMonitorUpdateReq, CtiCallMonitorUpdateRes, callMonitorUpdateReq, CTIERR_INVALID_LINE_HANDLE,         \
      kFailAsync | kFailCti, "CallMonitorUpdateReq  request sent: LocalLineHandle: %d|%d Seq#=%d")                \
    X(CtiCallStartSendMediaToBIBReq, CtiCallStartSendMediaToBIBRes, callStartSendMediaToBIBReq,                   \
      CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti,                                                          \
      "CallStartSendMediaToBIBReq  request sent: LocalLineHandle: %d|%d Seq#=%d")                                 \
    X(CtiCallStopSendMediaToBIBReq, CtiCallStopSendMediaToBIBRes, callStopSendMediaToBIBReq,                      \
      CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti,                                                          \
      "CallStopSendMediaToBIBReq  request sent: LocalLineHandle: %d|%d Seq#=%d")                                  \
    X(CtiLinePlayAnnouncementReq, CtiLinePlayAnnouncementRes, lineStartPlayAnnouncementReq,                       \
      CTIERR_INVALID_LINE_HANDLE, kFailCti | kFailLine | kFailAsync, nullptr)                                     \
    X(CtiCallStopAnnouncementReq, CtiCallStopAnnouncementRes, lineStopPlayAnnouncementReq,                        \
      CTIERR_INVALID_LINE_HANDLE, kFailCti | kFailCall | kFailLine | kFailAsync, nullptr)

// X(answer, line operation, trace after it reached the line or nullptr)
#define DLM_CALL_ANSWER_ROWS(X)                                                                                   \
    X(CtiLineCallInitiateRes, initiateCallResp, "initiateCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")     \
    X(CtiLineCallAnswerRes, answerCallResp, "answerCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")           \
    X(CtiLineCallAcceptRes, acceptCallResp, "acceptCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")           \
    X(CtiLineCallDisconnectRes, disconnectCallResp,                                                               \
      "disconnectCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                             \
    X(CtiLineCallHoldRes, holdCallResp, "holdCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                 \
    X(CtiLineCallHoldRetrieveRes, retrieveCallResp, "retrieveCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d") \
    X(CtiLineCallDialRes, dialCallResp, "dialCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                 \
    X(CtiLineCallConferenceSetupRes, setupConferenceResp,                                                         \
      "setupConferenceResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                            \
    X(CtiLineCallConferenceCompleteRes, completeConferenceResp,                                                   \
      "completeConferenceResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                         \
    X(CtiLineCallJoinRes, joinResp, "joinResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                         \
    X(CtiLineCallDirectTransferRes, directTransferResp,                                                           \
      "directTransferResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                             \
    X(CtiLineCallTransferSetupRes, setupTransferResp, "setupTransferResponse sent: LocalLineHandle: %d|%d, Seq#=%d") \
    X(CtiLineCallTransferCompleteRes, completeTransferResp,                                                       \
      "completeTransferResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                           \
    X(CtiLineCloseCallRes, callCloseResp, "callCloseResponse sent: LocalLineHandle: %d|%d, Seq#=%d")              \
    X(CtiLineCallInfoRes, callInfoResp, "callInfoResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                 \
    X(CtiLinePlayToneRes, playToneResp, "playToneResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                 \
    X(CtiLineCallParkRes, parkCallResp, "parkCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                 \
    X(CtiLineCallUnParkRes, unparkCallResp, "unparkCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")           \
    X(CtiLineCallPickupResponse, pickupCallResp, "pickupCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")      \
    X(CtiLineCallTalkbackRes, talkbackRes, "talkbackRes sent: LocalLineHandle: %d|%d, Seq#=%d")                   \
    X(CtiLineCallConferenceDropPartyRes, dropPartyResp, "dropPartyResp sent: LocalLineHandle: %d|%d, Seq#=%d")    \
    X(CtiLineCallStartMonitoringRes, lineCallStartMonitoringRes,                                                  \
      "lineCallStartMonitoringRes sent: LocalLineHandle: %d|%d, Seq#=%d")                                         \
    X(CtiCallStartRecordingRes, callStartRecordingRes, "callStartRecordingRes sent: LocalLineHandle: %d|%d, Seq#=%d") \
    X(CtiCallStopRecordingRes, callStopRecordingRes, "callStopRecordingRes sent: LocalLineHandle: %d|%d, Seq#=%d") \
    X(CtiCallMonitorUpdateRes, callMonitorUpdateRes, "callMonitorUpdateRes sent: LocalLineHandle: %d|%d, Seq#=%d") \
    X(CtiCallStartSendMediaToBIBRes, callStartSendMediaToBIBRes,                                                  \
      "callStartSendMediaToBIBRes sent: LocalLineHandle: %d|%d, Seq#=%d")                                         \
    X(CtiCallStopSendMediaToBIBRes, callStopSendMediaToBIBRes,                                                    \
      "callStopSendMediaToBIBRes sent: LocalLineHandle: %d|%d, Seq#=%d")                                          \
    X(CtiLinePlayAnnouncementRes, lineStartPlayAnnouncementRes, nullptr)                                          \
    X(CtiCallStopAnnouncementRes, lineStopPlayAnnouncementRes, nullptr)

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
