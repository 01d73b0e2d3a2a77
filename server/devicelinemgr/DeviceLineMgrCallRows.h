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

// X(request, answer, the line operation of each, result when the line is not
//   open, copied fields, request trace and answer trace, nullptr for none)
#define DLM_CALL_ROWS(X)                                                                                               \
    X(CtiLineCallInitiateReq, CtiLineCallInitiateRes, initiateCall, initiateCallResp, CTIERR_ILLEGAL_HANDLE,           \
      kFailAsync | kFailCti, "initiateCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                             \
      "initiateCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                    \
    X(CtiLineCallAnswerReq, CtiLineCallAnswerRes, answerCall, answerCallResp, CTIERR_ILLEGAL_HANDLE, kFailAsync,       \
      "answerCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                      \
      "answerCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                      \
    X(CtiLineCallAcceptReq, CtiLineCallAcceptRes, acceptCall, acceptCallResp, CTIERR_ILLEGAL_HANDLE, kFailAsync,       \
      "acceptCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                      \
      "acceptCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                      \
    X(CtiLineCallDisconnectReq, CtiLineCallDisconnectRes, disconnectCall, disconnectCallResp, CTIERR_ILLEGAL_HANDLE,   \
      kFailAsync, "disconnectCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                                      \
      "disconnectCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                  \
    X(CtiLineCallHoldReq, CtiLineCallHoldRes, holdCall, holdCallResp, CTIERR_ILLEGAL_HANDLE, kFailAsync,               \
      "holdCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                        \
      "holdCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                        \
    X(CtiLineCallHoldRetrieveReq, CtiLineCallHoldRetrieveRes, retrieveCall, retrieveCallResp, CTIERR_ILLEGAL_HANDLE,   \
      kFailAsync, "retrieveCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                                        \
      "retrieveCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                    \
    X(CtiLineCallDialReq, CtiLineCallDialRes, dialCall, dialCallResp, CTIERR_ILLEGAL_HANDLE, kFailAsync,               \
      "dialCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                        \
      "dialCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                        \
    X(CtiLineCallConferenceSetupReq, CtiLineCallConferenceSetupRes, setupConference, setupConferenceResp,              \
      CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailCall | kFailCti,                                                        \
      "setupConference request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                 \
      "setupConferenceResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                 \
    X(CtiLineCallConferenceCompleteReq, CtiLineCallConferenceCompleteRes, completeConference, completeConferenceResp,  \
      CTIERR_ILLEGAL_HANDLE, kFailAsync, "completeConference request sent: LocalLineHandle: %d|%d, Seq#=%d",           \
      "completeConferenceResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                              \
    X(CtiLineCallJoinReq, CtiLineCallJoinRes, join, joinResp, CTIERR_ILLEGAL_HANDLE,                                   \
      kFailAsync | kFailCall | kFailCti, "join request sent: LocalLineHandle: %d|%d, Seq#=%d",                         \
      "joinResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                            \
    X(CtiLineCallDirectTransferReq, CtiLineCallDirectTransferRes, directTransfer, directTransferResp,                  \
      CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailCall | kFailCti,                                                        \
      "directTransfer request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                  \
      "directTransferResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                  \
    X(CtiLineCallTransferSetupReq, CtiLineCallTransferSetupRes, setupTransfer, setupTransferResp,                      \
      CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailCall | kFailCti,                                                        \
      "setupTransfer request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                   \
      "setupTransferResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                   \
    X(CtiLineCallTransferCompleteReq, CtiLineCallTransferCompleteRes, completeTransfer, completeTransferResp,          \
      CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailCall | kFailCti,                                                        \
      "completeTransfer request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                \
      "completeTransferResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                \
    X(CtiLineCloseCallReq, CtiLineCloseCallRes, callClose, callCloseResp, CTIERR_ILLEGAL_HANDLE,                       \
      kFailAsync | kFailCall | kFailCti | kFailLine, "callClose request sent: LocalLineHandle: %d|%d, Seq#=%d",        \
      "callCloseResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                       \
    X(CtiLineCallInfoReq, CtiLineCallInfoRes, callInfo, callInfoResp, CTIERR_ILLEGAL_HANDLE,                           \
      kFailAsync | kFailLine | kFailCall, "callInfo request sent: LocalLineHandle: %d|%d, Seq#=%d",                    \
      "callInfoResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                        \
    X(CtiLinePlayTone, CtiLinePlayToneRes, playTone, playToneResp, CTIERR_INVALID_LINE_HANDLE,                         \
      kFailAsync | kFailCall | kFailLine, "playTone request sent: LocalLineHandle: %d|%d, Seq#=%d",                    \
      "playToneResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                        \
    X(CtiLineCallParkReq, CtiLineCallParkRes, parkCall, parkCallResp, CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailParkDN, \
      "parkCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                        \
      "parkCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                        \
    X(CtiLineCallUnParkReq, CtiLineCallUnParkRes, unparkCall, unparkCallResp, CTIERR_ILLEGAL_HANDLE, kFailAsync,       \
      "unparkCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                      \
      "unparkCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                      \
    X(CtiLineCallPickupRequest, CtiLineCallPickupResponse, pickupCall, pickupCallResp, CTIERR_ILLEGAL_HANDLE,          \
      kFailAsync, "pickupCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                                          \
      "pickupCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d")                                                      \
    X(CtiLineCallTalkbackReq, CtiLineCallTalkbackRes, talkbackReq, talkbackRes, CTIERR_ILLEGAL_HANDLE,                 \
      kFailAsync | kFailCti | kFailCall | kFailLine, "talkbackReq  request sent: LocalLineHandle: %d|%d Seq#=%d",      \
      "talkbackRes sent: LocalLineHandle: %d|%d, Seq#=%d")                                                             \
    X(CtiLineCallConferenceDropPartyReq, CtiLineCallConferenceDropPartyRes, dropParty, dropPartyResp,                  \
      CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti | kFailLine,                                                   \
      "dropParty  request sent: LocalLineHandle: %d|%d Seq#=%d",                                                       \
      "dropPartyResp sent: LocalLineHandle: %d|%d, Seq#=%d")                                                           \
    X(CtiLineCallStartMonitoringReq, CtiLineCallStartMonitoringRes, lineCallStartMonitoringReq,                        \
      lineCallStartMonitoringRes, CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti | kFailLine,                       \
      "LineCallStartMonitoringReq  request sent: LocalLineHandle: %d|%d Seq#=%d",                                      \
      "lineCallStartMonitoringRes sent: LocalLineHandle: %d|%d, Seq#=%d")                                              \
    X(CtiCallStartRecordingReq, CtiCallStartRecordingRes, callStartRecordingReq, callStartRecordingRes,                \
      CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti,                                                               \
      "CallStartRecordingReq  request sent: LocalLineHandle: %d|%d Seq#=%d",                                           \
      "callStartRecordingRes sent: LocalLineHandle: %d|%d, Seq#=%d")                                                   \
    X(CtiCallStopRecordingReq, CtiCallStopRecordingRes, callStopRecordingReq, callStopRecordingRes,                    \
      CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti,                                                               \
      "CallStopRecordingReq  request sent: LocalLineHandle: %d|%d Seq#=%d",                                            \
      "callStopRecordingRes sent: LocalLineHandle: %d|%d, Seq#=%d")                                                    \
    X(CtiCallMonitorUpdateReq, CtiCallMonitorUpdateRes, callMonitorUpdateReq, callMonitorUpdateRes,                    \
      CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti,                                                               \
      "CallMonitorUpdateReq  request sent: LocalLineHandle: %d|%d Seq#=%d",                                            \
      "callMonitorUpdateRes sent: LocalLineHandle: %d|%d, Seq#=%d")                                                    \
    X(CtiCallStartSendMediaToBIBReq, CtiCallStartSendMediaToBIBRes, callStartSendMediaToBIBReq,                        \
      callStartSendMediaToBIBRes, CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti,                                   \
      "CallStartSendMediaToBIBReq  request sent: LocalLineHandle: %d|%d Seq#=%d",                                      \
      "callStartSendMediaToBIBRes sent: LocalLineHandle: %d|%d, Seq#=%d")                                              \
    X(CtiCallStopSendMediaToBIBReq, CtiCallStopSendMediaToBIBRes, callStopSendMediaToBIBReq,                           \
      callStopSendMediaToBIBRes, CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti,                                    \
      "CallStopSendMediaToBIBReq  request sent: LocalLineHandle: %d|%d Seq#=%d",                                       \
      "callStopSendMediaToBIBRes sent: LocalLineHandle: %d|%d, Seq#=%d")                                               \
    X(CtiLinePlayAnnouncementReq, CtiLinePlayAnnouncementRes, lineStartPlayAnnouncementReq,                            \
      lineStartPlayAnnouncementRes, CTIERR_INVALID_LINE_HANDLE, kFailCti | kFailLine | kFailAsync, nullptr, nullptr)   \
    X(CtiCallStopAnnouncementReq, CtiCallStopAnnouncementRes, lineStopPlayAnnouncementReq,                             \
      lineStopPlayAnnouncementRes, CTIERR_INVALID_LINE_HANDLE, kFailCti | kFailCall | kFailLine | kFailAsync, nullptr, \
      nullptr)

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
