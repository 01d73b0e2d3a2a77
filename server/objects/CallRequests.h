#pragma once
// The call requests an application makes on an opened line, each described
// once: the session's request row, its checks and the client's response, the
// manager's relay, the line's entry, the opened line's gate and refusal, the
// answer, the time-out and the traces. Each layer's table is made from this
// list by the picker of its part (below), so adding a request is one row; a
// layer lists beside it only the requests it treats in a way of its own.
//
// X(M, request, answer, line entry, line answer entry,
//   (client request, session row, session check, client response, session answer),
//   (manager's result when the line is not open, fields it copies, request
//    trace, answer trace; nullptr for none),
//   (line's own answer fields, opened line's gate, usage check, refusal
//    fields, refusal to, refusal trace, restores the line handle, answer
//    trace, forward trace, answer-relay texts),
//   (time-out answer to, its line handle, station clean-up))
//
// The names in each group are those of the layer that reads it: the session
// row is a template of CTIHandlerRequestsCalls.cpp over (client request,
// signal); the session check Passed (the pass-on row) or Checked (a handler
// ready_<request> of the session's own checks); the session answer a
// `CallAnswerForm`; the manager's fields `CallFailureField`s; the line's
// columns `linefamily` names; the time-out's those of ServerLineRequests.cpp.

#define CALL_REQUESTS(X, M)                                                                                                    \
    X(M, CtiLineCallInitiateReq, CtiLineCallInitiateRes, initiateCall, initiateCallResp,                                       \
      (CCtiApiLineInitiateCallRequest, LineInitiate, Checked, CCtiApiLineInitiateCallResponse, Handles),                       \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailCti,                                                                           \
       "initiateCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                           \
       "initiateCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                          \
      (SH, None, false, NoField, Sender, None, true, true, LocalSeq, OnLineUnsent),                                            \
      (Manager, None, true))                                                                                                   \
    X(M, CtiLineCallAcceptReq, CtiLineCallAcceptRes, acceptCall, acceptCallResp,                                               \
      (CCtiApiLineCallAcceptRequest, CallMedia, Checked, CCtiApiLineCallAcceptResponse, Plain),                                \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync, "acceptCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                          \
       "acceptCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                            \
      (NoField, None, false, NoField, Sender, Named, false, true, WithSeq, OnLine),                                            \
      (Manager, None, false))                                                                                                  \
    X(M, CtiLineCallAnswerReq, CtiLineCallAnswerRes, answerCall, answerCallResp,                                               \
      (CCtiApiLineCallAnswerRequest, CallMedia, Checked, CCtiApiLineCallAnswerResponse, Plain),                                \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync, "answerCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                          \
       "answerCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                            \
      (NoField, None, false, NoField, Sender, Named, false, true, Plain, OnLine),                                              \
      (Manager, None, true))                                                                                                   \
    X(M, CtiLineCallDialReq, CtiLineCallDialRes, dialCall, dialCallResp,                                                       \
      (CCtiApiLineCallDialRequest, CallDial, Checked, CCtiApiLineCallDialResponse, CallOnly),                                  \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync, "dialCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                            \
       "dialCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                              \
      (CH, None, false, CH, Sender, Named, false, true, Quiet, Common),                                                        \
      (Manager, None, false))                                                                                                  \
    X(M, CtiLineCallConferenceSetupReq, CtiLineCallConferenceSetupRes, setupConference, setupConferenceResp,                   \
      (CCtiApiLineCallSetupConferenceRequest, CallSetupConference, Checked,                                                    \
       CCtiApiLineCallSetupConferenceResponse, Own),                                                                           \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailCall | kFailCti,                                                               \
       "setupConference request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                        \
       "setupConferenceResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                       \
      (CH | SH, None, true, CH | SH, Sender, Named, false, false, Quiet, SetupConference),                                     \
      (Manager, None, true))                                                                                                   \
    X(M, CtiLineCallTransferSetupReq, CtiLineCallTransferSetupRes, setupTransfer, setupTransferResp,                           \
      (CCtiApiLineCallSetupTransferRequest, CallSetupTransfer, Checked, CCtiApiLineCallSetupTransferResponse,                  \
       Own),                                                                                                                   \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailCall | kFailCti,                                                               \
       "setupTransfer request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                          \
       "setupTransferResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                         \
      (CH | GCH | SH, None, true, CH | SH, Client, Named, false, false, Quiet, SetupTransfer),                                 \
      (Manager, None, true))                                                                                                   \
    X(M, CtiLineCallConferenceDropPartyReq, CtiLineCallConferenceDropPartyRes, dropParty, dropPartyResp,                       \
      (CCtiApiLineCallConferenceDropPartyRequest, CallDropParty, Checked,                                                      \
       CCtiApiLineCallConferenceDropPartyResponse, AlwaysHandles),                                                             \
      (CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti | kFailLine,                                                          \
       "dropParty  request sent: LocalLineHandle: %d|%d Seq#=%d",                                                              \
       "dropPartyResp sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                                 \
      (LH | SH, None, false, SH | LH, Sender, Named, true, false, Quiet, DropParty),                                           \
      (Manager, None, true))                                                                                                   \
    X(M, CtiLineCallStartMonitoringReq, CtiLineCallStartMonitoringRes, lineCallStartMonitoringReq, lineCallStartMonitoringRes, \
      (CCtiApiLineCallStartMonitoringRequest, CallStartMonitoring, Checked,                                                    \
       CCtiApiLineCallStartMonitoringResponse, AlwaysHandles),                                                                 \
      (CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti | kFailLine,                                                          \
       "LineCallStartMonitoringReq  request sent: LocalLineHandle: %d|%d Seq#=%d",                                             \
       "lineCallStartMonitoringRes sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                    \
      (LH | SH, None, false, SH | LH, Sender, None, true, true, LocalSeq, OnLineUnsent),                                       \
      (Manager, None, true))                                                                                                   \
    X(M, CtiCallStartRecordingReq, CtiCallStartRecordingRes, callStartRecordingReq, callStartRecordingRes,                     \
      (CCtiApiCallStartRecordingRequest, CallStartRecording, Checked, CCtiApiCallStartRecordingResponse,                       \
       Always),                                                                                                                \
      (CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti,                                                                      \
       "CallStartRecordingReq  request sent: LocalLineHandle: %d|%d Seq#=%d",                                                  \
       "callStartRecordingRes sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                         \
      (NoField, None, false, NoField, Sender, Short, false, true, WithSeq, OnLine),                                            \
      (Manager, None, true))                                                                                                   \
    X(M, CtiCallStopRecordingReq, CtiCallStopRecordingRes, callStopRecordingReq, callStopRecordingRes,                         \
      (CCtiApiCallStopRecordingRequest, CallStopRecording, Checked, CCtiApiCallStopRecordingResponse, Always),                 \
      (CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti,                                                                      \
       "CallStopRecordingReq  request sent: LocalLineHandle: %d|%d Seq#=%d",                                                   \
       "callStopRecordingRes sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                          \
      (NoField, None, false, NoField, Sender, Short, false, true, WithSeq, OnLine),                                            \
      (Manager, None, true))                                                                                                   \
    X(M, CtiCallMonitorUpdateReq, CtiCallMonitorUpdateRes, callMonitorUpdateReq, callMonitorUpdateRes,                         \
      (CCtiApiCallMonitorUpdateRequest, CallMonitorUpdate, Checked, CCtiApiCallMonitorUpdateResponse, Always),                 \
      (CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti,                                                                      \
       "CallMonitorUpdateReq  request sent: LocalLineHandle: %d|%d Seq#=%d",                                                   \
       "callMonitorUpdateRes sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                          \
      (NoField, None, false, NoField, Sender, Short, false, true, WithSeq, OnLine),                                            \
      (Manager, None, true))                                                                                                   \
    X(M, CtiCallStartSendMediaToBIBReq, CtiCallStartSendMediaToBIBRes, callStartSendMediaToBIBReq, callStartSendMediaToBIBRes, \
      (CCtiApiCallStartSendMediaToBIBRequest, CallStartMediaToBridge, Checked,                                                 \
       CCtiApiCallStartSendMediaToBIBResponse, Always),                                                                        \
      (CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti,                                                                      \
       "CallStartSendMediaToBIBReq  request sent: LocalLineHandle: %d|%d Seq#=%d",                                             \
       "callStartSendMediaToBIBRes sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                    \
      (NoField, None, true, NoField, Sender, Short, false, true, WithSeq, OnLine),                                             \
      (Manager, None, true))                                                                                                   \
    X(M, CtiLinePlayAnnouncementReq, CtiLinePlayAnnouncementRes, lineStartPlayAnnouncementReq, lineStartPlayAnnouncementRes,   \
      (CCtiApiLinePlayAnnouncementRequest, LinePlayAnnouncement, Checked, CCtiApiLinePlayAnnouncementResponse,                 \
       AlwaysHandles),                                                                                                         \
      (CTIERR_INVALID_LINE_HANDLE, kFailCti | kFailLine | kFailAsync, nullptr, nullptr),                                       \
      (LH | SH, Announcement, true, LH, Sender, None, true, true, Quiet, OnLine),                                              \
      (Manager, Application, true))                                                                                            \
    X(M, CtiLineCallDisconnectReq, CtiLineCallDisconnectRes, disconnectCall, disconnectCallResp,                               \
      (CCtiApiLineCallDisconnectRequest, PassedOnRow, Passed, CCtiApiLineCallDisconnectResponse, Plain),                       \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync, "disconnectCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                      \
       "disconnectCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                        \
      (NoField, None, false, NoField, Sender, Named, false, true, Quiet, Disconnect),                                          \
      (Manager, None, false))                                                                                                  \
    X(M, CtiLineCallHoldReq, CtiLineCallHoldRes, holdCall, holdCallResp,                                                       \
      (CCtiApiLineCallHoldRequest, CallHold, Passed, CCtiApiLineCallHoldResponse, Handles),                                    \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync, "holdCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                            \
       "holdCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                              \
      (NoField, Intercom, false, NoField, Sender, Named, false, false, Quiet, Common),                                         \
      (Manager, None, true))                                                                                                   \
    X(M, CtiLineCallHoldRetrieveReq, CtiLineCallHoldRetrieveRes, retrieveCall, retrieveCallResp,                               \
      (CCtiApiLineCallUnHoldRequest, PassedOnRow, Passed, CCtiApiLineCallUnHoldResponse, Own),                                 \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync, "retrieveCall request sent: LocalLineHandle: %d|%d, Seq#=%d",                        \
       "retrieveCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                          \
      (NoField, Intercom, false, NoField, Sender, Named, false, false, Quiet, Common),                                         \
      (Manager, None, true))                                                                                                   \
    X(M, CtiLineCallConferenceCompleteReq, CtiLineCallConferenceCompleteRes, completeConference, completeConferenceResp,       \
      (CCtiApiLineCallCompleteConferenceRequest, CallConsult, Passed, CCtiApiLineCallCompleteConferenceResponse,               \
       CallOnly),                                                                                                              \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync, "completeConference request sent: LocalLineHandle: %d|%d, Seq#=%d",                  \
       "completeConferenceResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                    \
      (NoField, None, true, CH, Sender, Named, false, false, Quiet, Common),                                                   \
      (Manager, None, true))                                                                                                   \
    X(M, CtiLineCallJoinReq, CtiLineCallJoinRes, join, joinResp,                                                               \
      (CCtiApiLineCallJoinRequest, CallJoin, Passed, CCtiApiLineCallJoinResponse, Plain),                                      \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailCall | kFailCti,                                                               \
       "join request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                                   \
       "joinResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                                  \
      (CH | SH, None, true, CH | SH, Sender, Named, false, false, Quiet, Common),                                              \
      (Manager, None, true))                                                                                                   \
    X(M, CtiLineCallDirectTransferReq, CtiLineCallDirectTransferRes, directTransfer, directTransferResp,                       \
      (CCtiApiLineCallDirectTransferRequest, CallConsult, Passed, CCtiApiLineCallDirectTransferResponse, Plain),               \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailCall | kFailCti,                                                               \
       "directTransfer request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                         \
       "directTransferResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                        \
      (CH | SH, None, true, CH | SH, Client, Named, false, false, Quiet, DirectTransfer),                                      \
      (Manager, None, true))                                                                                                   \
    X(M, CtiLineCallTransferCompleteReq, CtiLineCallTransferCompleteRes, completeTransfer, completeTransferResp,               \
      (CCtiApiLineCallCompleteTransferRequest, CallConsult, Passed, CCtiApiLineCallCompleteTransferResponse,                   \
       CallOnly),                                                                                                              \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailCall | kFailCti,                                                               \
       "completeTransfer request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                       \
       "completeTransferResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                      \
      (CH | SH, None, true, CH | SH, Client, Named, false, false, Quiet, Common),                                              \
      (Manager, None, true))                                                                                                   \
    X(M, CtiLineCloseCallReq, CtiLineCloseCallRes, callClose, callCloseResp,                                                   \
      (CCtiApiLineCallCloseRequest, PassedOnRow, Passed, CCtiApiLineCallCloseResponse, Handles),                               \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailCall | kFailCti | kFailLine,                                                   \
       "callClose request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                              \
       "callCloseResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                             \
      (CH | LH, None, false, CH | SH | LH, Client, Named, true, false, Quiet, OnLine),                                         \
      (Manager, None, false))                                                                                                  \
    X(M, CtiLineCallInfoReq, CtiLineCallInfoRes, callInfo, callInfoResp,                                                       \
      (CCtiApiLineCallGetInfoRequest, PassedOnRow, Passed, CCtiApiLineCallGetInfoResponse, Own),                               \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailLine | kFailCall,                                                              \
       "callInfo request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                               \
       "callInfoResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                              \
      (CH | LH, None, false, CH | LH, Client, Named, true, false, Quiet, Common),                                              \
      (Manager, None, false))                                                                                                  \
    X(M, CtiLinePlayTone, CtiLinePlayToneRes, playTone, playToneResp,                                                          \
      (CCtiApiLineCallPlayToneRequest, CallTone, Passed, CCtiApiLineCallPlayToneResponse, Handles),                            \
      (CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCall | kFailLine,                                                         \
       "playTone request sent: LocalLineHandle: %d|%d, Seq#=%d",                                                               \
       "playToneResponse sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                              \
      (LH, Intercom, false, CH | LH, Sender, None, false, false, Quiet, Common),                                               \
      (Manager, None, false))                                                                                                  \
    X(M, CtiLineCallTalkbackReq, CtiLineCallTalkbackRes, talkbackReq, talkbackRes,                                             \
      (CCtiApiLineCallTalkbackRequest, PassedOnRow, Passed, CCtiApiLineCallTalkbackResponse, Plain),                           \
      (CTIERR_ILLEGAL_HANDLE, kFailAsync | kFailCti | kFailCall | kFailLine,                                                   \
       "talkbackReq  request sent: LocalLineHandle: %d|%d Seq#=%d",                                                            \
       "talkbackRes sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                                   \
      (CH | LH | SH, NotIntercom, false, SH | CH | LH, Sender, Named, false, true, Plain, OnLine),                             \
      (Manager, Application, true))                                                                                            \
    X(M, CtiCallStopSendMediaToBIBReq, CtiCallStopSendMediaToBIBRes, callStopSendMediaToBIBReq, callStopSendMediaToBIBRes,     \
      (CCtiApiCallStopSendMediaToBIBRequest, PassedOnRow, Passed, CCtiApiCallStopSendMediaToBIBResponse,                       \
       Always),                                                                                                                \
      (CTIERR_INVALID_LINE_HANDLE, kFailAsync | kFailCti,                                                                      \
       "CallStopSendMediaToBIBReq  request sent: LocalLineHandle: %d|%d Seq#=%d",                                              \
       "callStopSendMediaToBIBRes sent: LocalLineHandle: %d|%d, Seq#=%d"),                                                     \
      (NoField, None, true, NoField, Sender, Short, false, true, WithSeq, OnLine),                                             \
      (Manager, None, true))                                                                                                   \
    X(M, CtiCallStopAnnouncementReq, CtiCallStopAnnouncementRes, lineStopPlayAnnouncementReq, lineStopPlayAnnouncementRes,     \
      (CCtiApiCallStopAnnouncementRequest, PassedOnRow, Passed, CCtiApiCallStopAnnouncementResponse,                           \
       AlwaysHandles),                                                                                                         \
      (CTIERR_INVALID_LINE_HANDLE, kFailCti | kFailCall | kFailLine | kFailAsync, nullptr, nullptr),                           \
      (CH | LH, Announcement, true, SH | CH | LH, Sender, None, true, true, Quiet, OnLine),                                    \
      (Manager, Application, true))

// ------------------------------------------------------------ each layer's part

#define CALL_REQUEST_APPLY(m, ...) m(__VA_ARGS__)
#define CALL_REQUEST_OPEN(...) __VA_ARGS__

// The session's: M(request, answer, client request, session row, session check, client response,
// session answer).
#define CALL_REQUEST_SESSION(M, Req, Res, op, answerOp, session_, manager_, line_, timeout_) \
    CALL_REQUEST_APPLY(M, Req, Res, CALL_REQUEST_OPEN session_)
// The manager's: M(request, answer, line entry, line answer entry, result, fields, trace, answer trace).
#define CALL_REQUEST_MANAGER(M, Req, Res, op, answerOp, session_, manager_, line_, timeout_) \
    CALL_REQUEST_APPLY(M, Req, Res, op, answerOp, CALL_REQUEST_OPEN manager_)
// The line interface's entries: M(line entry, request) and M(line answer entry, answer).
#define CALL_REQUEST_ENTRY(M, Req, Res, op, answerOp, ...) M(op, Req)
#define CALL_REQUEST_ANSWER_ENTRY(M, Req, Res, op, answerOp, ...) M(answerOp, Res)
// The line's and the opened line's: M(line entry, request, line answer entry, answer, line columns...).
#define CALL_REQUEST_LINE(M, Req, Res, op, answerOp, session_, manager_, line_, timeout_) \
    CALL_REQUEST_APPLY(M, op, Req, answerOp, Res, CALL_REQUEST_OPEN line_)
// The line's time-out: M(request, answer, to, handle, clean-up).
#define CALL_REQUEST_TIMEOUT(M, Req, Res, op, answerOp, session_, manager_, line_, timeout_) \
    CALL_REQUEST_APPLY(M, Req, Res, CALL_REQUEST_OPEN timeout_)
