/*
 * Builds one compile-time table of rows and gives several ways into it. callIndex and callRow go
 * from a request's type to its place and row, callPlace goes from a row's address back to its
 * place, and forEachCall hands each type to a function in the same order. CallRequestList fixes
 * that order and with it the number of each request. The structs are used as types only; their
 * rows are copied into kCallRequests, and the address of the copy is the one that counts.
 */
#pragma once
// The call requests an application makes on an opened line, each described
// once, in a struct named after it: its signals, the client's request and
// response, and one row whose columns each layer reads by name: the
// session's row, check and answer form, the manager's failure answer and
// traces, the line's and the opened line's gate, refusal and traces, and
// the time-out. Each layer walks `CallRequestList` with ordinary templates,
// so adding a request is one struct here and its name in the list.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "server/objects/CallRequestColumns.h"
#include "server/objects/DeviceLineResults.h"

// Forward declarations are enough here, because CallSignals only makes aliases of these classes.
// Code that builds or reads one of the signals needs its full definition.
class CtiCallMonitorUpdateReq; class CtiCallMonitorUpdateRes; class CtiCallStartRecordingReq;
class CtiCallStartRecordingRes; class CtiCallStartSendMediaToBIBReq; class CtiCallStartSendMediaToBIBRes;
class CtiCallStopAnnouncementReq; class CtiCallStopAnnouncementRes; class CtiCallStopRecordingReq;
class CtiCallStopRecordingRes; class CtiCallStopSendMediaToBIBReq; class CtiCallStopSendMediaToBIBRes;
class CtiLineCallAcceptReq; class CtiLineCallAcceptRes; class CtiLineCallAnswerReq; class CtiLineCallAnswerRes;
class CtiLineCallConferenceCompleteReq; class CtiLineCallConferenceCompleteRes;
class CtiLineCallConferenceDropPartyReq; class CtiLineCallConferenceDropPartyRes;
class CtiLineCallConferenceSetupReq; class CtiLineCallConferenceSetupRes; class CtiLineCallDialReq;
class CtiLineCallDialRes; class CtiLineCallDirectTransferReq; class CtiLineCallDirectTransferRes;
class CtiLineCallDisconnectReq; class CtiLineCallDisconnectRes; class CtiLineCallHoldReq; class CtiLineCallHoldRes;
class CtiLineCallHoldRetrieveReq; class CtiLineCallHoldRetrieveRes; class CtiLineCallInfoReq;
class CtiLineCallInfoRes; class CtiLineCallInitiateReq; class CtiLineCallInitiateRes; class CtiLineCallJoinReq;
class CtiLineCallJoinRes; class CtiLineCallStartMonitoringReq; class CtiLineCallStartMonitoringRes;
class CtiLineCallTalkbackReq; class CtiLineCallTalkbackRes; class CtiLineCallTransferCompleteReq;
class CtiLineCallTransferCompleteRes; class CtiLineCallTransferSetupReq; class CtiLineCallTransferSetupRes;
class CtiLineCloseCallReq; class CtiLineCloseCallRes; class CtiLinePlayAnnouncementReq;
class CtiLinePlayAnnouncementRes; class CtiLinePlayTone; class CtiLinePlayToneRes;
class CCtiApiCallMonitorUpdateRequest; class CCtiApiCallMonitorUpdateResponse;
class CCtiApiCallStartRecordingRequest; class CCtiApiCallStartRecordingResponse;
class CCtiApiCallStartSendMediaToBIBRequest; class CCtiApiCallStartSendMediaToBIBResponse;
class CCtiApiCallStopAnnouncementRequest; class CCtiApiCallStopAnnouncementResponse;
class CCtiApiCallStopRecordingRequest; class CCtiApiCallStopRecordingResponse;
class CCtiApiCallStopSendMediaToBIBRequest; class CCtiApiCallStopSendMediaToBIBResponse;
class CCtiApiLineCallAcceptRequest; class CCtiApiLineCallAcceptResponse; class CCtiApiLineCallAnswerRequest;
class CCtiApiLineCallAnswerResponse; class CCtiApiLineCallCloseRequest; class CCtiApiLineCallCloseResponse;
class CCtiApiLineCallCompleteConferenceRequest; class CCtiApiLineCallCompleteConferenceResponse;
class CCtiApiLineCallCompleteTransferRequest; class CCtiApiLineCallCompleteTransferResponse;
class CCtiApiLineCallConferenceDropPartyRequest; class CCtiApiLineCallConferenceDropPartyResponse;
class CCtiApiLineCallDialRequest; class CCtiApiLineCallDialResponse; class CCtiApiLineCallDirectTransferRequest;
class CCtiApiLineCallDirectTransferResponse; class CCtiApiLineCallDisconnectRequest;
class CCtiApiLineCallDisconnectResponse; class CCtiApiLineCallGetInfoRequest; class CCtiApiLineCallGetInfoResponse;
class CCtiApiLineCallHoldRequest; class CCtiApiLineCallHoldResponse; class CCtiApiLineCallJoinRequest;
class CCtiApiLineCallJoinResponse; class CCtiApiLineCallPlayToneRequest; class CCtiApiLineCallPlayToneResponse;
class CCtiApiLineCallSetupConferenceRequest; class CCtiApiLineCallSetupConferenceResponse;
class CCtiApiLineCallSetupTransferRequest; class CCtiApiLineCallSetupTransferResponse;
class CCtiApiLineCallStartMonitoringRequest; class CCtiApiLineCallStartMonitoringResponse;
class CCtiApiLineCallTalkbackRequest; class CCtiApiLineCallTalkbackResponse; class CCtiApiLineCallUnHoldRequest;
class CCtiApiLineCallUnHoldResponse; class CCtiApiLineInitiateCallRequest; class CCtiApiLineInitiateCallResponse;
class CCtiApiLinePlayAnnouncementRequest; class CCtiApiLinePlayAnnouncementResponse;

namespace callrequest {
using namespace linefamily;

// The failure answer for an unopened line copies kFailAsync | kFailCti = 1 | 2 = 3, so its call
// handle stays zero. The Handles response shows the answer's line handle, and restoresLineHandle
// makes that the application's own. Forwarding is traced with the local async id, while the
// handing over of the answer is not traced.
struct InitiateCall : CallSignals<CtiLineCallInitiateReq, CtiLineCallInitiateRes,
                            CCtiApiLineInitiateCallRequest, CCtiApiLineInitiateCallResponse> {
    // Designated initialisers must follow the order in which CallRequest and its parts declare
    // their members, and a column left out silently takes its default or zero. A static constexpr
    // member is also inline, so this definition in a header is one object for the whole program.
    static constexpr CallRequest row{
        .entry = "initiateCall",
        .answerEntry = "initiateCallResp",
        .session = {.row = SessionRow::LineInitiate, .check = SessionCheck::Checked, .answer = CallAnswerForm::Handles},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync | kFailCti,
                    .requestTrace = "initiateCall request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "initiateCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = SH, .gate = Gate::None, .usageCheck = false,
                 .refusalFields = NoField, .refusalTo = To::Sender, .refusalTrace = Trace::None,
                 .restoresLineHandle = true, .answerObjectTrace = true, .forwardTrace = ForwardTrace::LocalSeq,
                 .texts = answertexts::OnLineUnsent},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// Shares the CallMedia row with AnswerCall. Apart from names and trace texts two columns differ:
// here the forwarding trace shows the async id, and a time-out does not tell the station to clean
// up. The line's own answer and the refusal carry no handles, and the Plain response shows none.
struct AcceptCall : CallSignals<CtiLineCallAcceptReq, CtiLineCallAcceptRes,
                            CCtiApiLineCallAcceptRequest, CCtiApiLineCallAcceptResponse> {
    // The manager's trace texts hold three %d, two for the line handle and one for the sequence
    // number. A new text has to keep that shape, since a printf-style format must match its
    // arguments.
    static constexpr CallRequest row{
        .entry = "acceptCall",
        .answerEntry = "acceptCallResp",
        .session = {.row = SessionRow::CallMedia, .check = SessionCheck::Checked, .answer = CallAnswerForm::Plain},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync,
                    .requestTrace = "acceptCall request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "acceptCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = NoField, .gate = Gate::None, .usageCheck = false,
                 .refusalFields = NoField, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = false, .answerObjectTrace = true, .forwardTrace = ForwardTrace::WithSeq,
                 .texts = answertexts::OnLine},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = false},
    };
};
// When the application has not opened the line, the manager answers CTIERR_ILLEGAL_HANDLE with
// only mAsyncResp copied. A time-out makes the station clean up. If the station's answer finds no
// opened line, the OnLine text says Line where the common one says OpenLine.
struct AnswerCall : CallSignals<CtiLineCallAnswerReq, CtiLineCallAnswerRes,
                            CCtiApiLineCallAnswerRequest, CCtiApiLineCallAnswerResponse> {
    static constexpr CallRequest row{
        .entry = "answerCall",
        .answerEntry = "answerCallResp",
        .session = {.row = SessionRow::CallMedia, .check = SessionCheck::Checked, .answer = CallAnswerForm::Plain},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync,
                    .requestTrace = "answerCall request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "answerCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = NoField, .gate = Gate::None, .usageCheck = false,
                 .refusalFields = NoField, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = false, .answerObjectTrace = true, .forwardTrace = ForwardTrace::Plain,
                 .texts = answertexts::OnLine},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// The CallOnly response shows the answer's call handle, and both the line's own answer and the
// opened line's refusal carry it: CH is 1 in the two columns. The manager's failure answer leaves
// it zero, as kFailCall is not set. Forwarding leaves no information trace, and a time-out brings
// no clean-up at the station.
struct DialCall : CallSignals<CtiLineCallDialReq, CtiLineCallDialRes,
                            CCtiApiLineCallDialRequest, CCtiApiLineCallDialResponse> {
    static constexpr CallRequest row{
        .entry = "dialCall",
        .answerEntry = "dialCallResp",
        .session = {.row = SessionRow::CallDial, .check = SessionCheck::Checked, .answer = CallAnswerForm::CallOnly},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync,
                    .requestTrace = "dialCall request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "dialCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = CH, .gate = Gate::None, .usageCheck = false,
                 .refusalFields = CH, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = false, .answerObjectTrace = true, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::Common},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = false},
    };
};
// The usage and device-type check runs before forwarding. The line's own answer and the refusal
// carry CH | SH = 1 | 4 = 5, the call handle and the session handler's process id. Own means that
// none of the shared forms builds the response: the session needs an ownAnswer for this answer
// type.
struct SetupConference : CallSignals<CtiLineCallConferenceSetupReq, CtiLineCallConferenceSetupRes,
                            CCtiApiLineCallSetupConferenceRequest, CCtiApiLineCallSetupConferenceResponse> {
    // The manager's and the line's columns number their bits differently: the call handle is
    // kFailCall = 4 in copiedFields but CH = 1 in answerFields. All these columns are plain
    // uint32_t, so the compiler accepts a flag of the wrong set.
    static constexpr CallRequest row{
        .entry = "setupConference",
        .answerEntry = "setupConferenceResp",
        .session = {.row = SessionRow::CallSetupConference, .check = SessionCheck::Checked, .answer = CallAnswerForm::Own},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync | kFailCall | kFailCti,
                    .requestTrace = "setupConference request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "setupConferenceResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = CH | SH, .gate = Gate::None, .usageCheck = true,
                 .refusalFields = CH | SH, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = false, .answerObjectTrace = false, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::SetupConference},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// The one row that uses GCH: the line's own answer copies CH | GCH | SH = 1 | 8 | 4 = 13, while
// the opened line's refusal copies 5, without the global call handle. That refusal goes to the
// opened line's session, not to the sender as in SetupConference. Both lookup failures have texts
// that name the line's function.
struct SetupTransfer : CallSignals<CtiLineCallTransferSetupReq, CtiLineCallTransferSetupRes,
                            CCtiApiLineCallSetupTransferRequest, CCtiApiLineCallSetupTransferResponse> {
    static constexpr CallRequest row{
        .entry = "setupTransfer",
        .answerEntry = "setupTransferResp",
        .session = {.row = SessionRow::CallSetupTransfer, .check = SessionCheck::Checked, .answer = CallAnswerForm::Own},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync | kFailCall | kFailCti,
                    .requestTrace = "setupTransfer request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "setupTransferResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = CH | GCH | SH, .gate = Gate::None, .usageCheck = true,
                 .refusalFields = CH | SH, .refusalTo = To::Client, .refusalTrace = Trace::Named,
                 .restoresLineHandle = false, .answerObjectTrace = false, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::SetupTransfer},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// AlwaysHandles sends the response whatever the result, so a failure shows handles too. The
// manager therefore copies 1 | 2 | 8 = 11, with kFailLine in it, and the line's two answers carry
// LH | SH = 2 | 4 = 6. Without restoresLineHandle the response would show the line handle the
// answer came with.
struct DropParty : CallSignals<CtiLineCallConferenceDropPartyReq, CtiLineCallConferenceDropPartyRes,
                            CCtiApiLineCallConferenceDropPartyRequest, CCtiApiLineCallConferenceDropPartyResponse> {
    static constexpr CallRequest row{
        .entry = "dropParty",
        .answerEntry = "dropPartyResp",
        .session = {.row = SessionRow::CallDropParty, .check = SessionCheck::Checked, .answer = CallAnswerForm::AlwaysHandles},
        .manager = {.notOpenResult = CTIERR_INVALID_LINE_HANDLE, .copiedFields = kFailAsync | kFailCti | kFailLine,
                    .requestTrace = "dropParty  request sent: LocalLineHandle: %d|%d Seq#=%d",
                    .answerTrace = "dropPartyResp sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = LH | SH, .gate = Gate::None, .usageCheck = false,
                 .refusalFields = SH | LH, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = true, .answerObjectTrace = false, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::DropParty},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// Copies the same fields as DropParty, 11 in the manager and 6 in the line, and has the same
// answer form. The traces differ: a refusal leaves none, forwarding shows the request's line
// handle with the local async id, and the null sent text of OnLineUnsent keeps a delivered answer
// quiet.
struct StartMonitoring : CallSignals<CtiLineCallStartMonitoringReq, CtiLineCallStartMonitoringRes,
                            CCtiApiLineCallStartMonitoringRequest, CCtiApiLineCallStartMonitoringResponse> {
    static constexpr CallRequest row{
        .entry = "lineCallStartMonitoringReq",
        .answerEntry = "lineCallStartMonitoringRes",
        .session = {.row = SessionRow::CallStartMonitoring, .check = SessionCheck::Checked, .answer = CallAnswerForm::AlwaysHandles},
        .manager = {.notOpenResult = CTIERR_INVALID_LINE_HANDLE, .copiedFields = kFailAsync | kFailCti | kFailLine,
                    .requestTrace = "LineCallStartMonitoringReq  request sent: LocalLineHandle: %d|%d Seq#=%d",
                    .answerTrace = "lineCallStartMonitoringRes sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = LH | SH, .gate = Gate::None, .usageCheck = false,
                 .refusalFields = SH | LH, .refusalTo = To::Sender, .refusalTrace = Trace::None,
                 .restoresLineHandle = true, .answerObjectTrace = true, .forwardTrace = ForwardTrace::LocalSeq,
                 .texts = answertexts::OnLineUnsent},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// Always sends the response with the answer's result, good or bad, but takes no handle from it.
// NoField in both line columns is therefore enough: a refused recording reaches the client as a
// result without handles. The manager copies 1 | 2 = 3, and the refusal leaves the short error
// trace.
struct StartRecording : CallSignals<CtiCallStartRecordingReq, CtiCallStartRecordingRes,
                            CCtiApiCallStartRecordingRequest, CCtiApiCallStartRecordingResponse> {
    static constexpr CallRequest row{
        .entry = "callStartRecordingReq",
        .answerEntry = "callStartRecordingRes",
        .session = {.row = SessionRow::CallStartRecording, .check = SessionCheck::Checked, .answer = CallAnswerForm::Always},
        .manager = {.notOpenResult = CTIERR_INVALID_LINE_HANDLE, .copiedFields = kFailAsync | kFailCti,
                    .requestTrace = "CallStartRecordingReq  request sent: LocalLineHandle: %d|%d Seq#=%d",
                    .answerTrace = "callStartRecordingRes sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = NoField, .gate = Gate::None, .usageCheck = false,
                 .refusalFields = NoField, .refusalTo = To::Sender, .refusalTrace = Trace::Short,
                 .restoresLineHandle = false, .answerObjectTrace = true, .forwardTrace = ForwardTrace::WithSeq,
                 .texts = answertexts::OnLine},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// Equals StartRecording in each column except the names, the trace texts and the session row.
// Nothing ties the two rows together, so a change to how one is refused, traced or timed out has
// to be made in both to keep them alike.
struct StopRecording : CallSignals<CtiCallStopRecordingReq, CtiCallStopRecordingRes,
                            CCtiApiCallStopRecordingRequest, CCtiApiCallStopRecordingResponse> {
    static constexpr CallRequest row{
        .entry = "callStopRecordingReq",
        .answerEntry = "callStopRecordingRes",
        .session = {.row = SessionRow::CallStopRecording, .check = SessionCheck::Checked, .answer = CallAnswerForm::Always},
        .manager = {.notOpenResult = CTIERR_INVALID_LINE_HANDLE, .copiedFields = kFailAsync | kFailCti,
                    .requestTrace = "CallStopRecordingReq  request sent: LocalLineHandle: %d|%d Seq#=%d",
                    .answerTrace = "callStopRecordingRes sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = NoField, .gate = Gate::None, .usageCheck = false,
                 .refusalFields = NoField, .refusalTo = To::Sender, .refusalTrace = Trace::Short,
                 .restoresLineHandle = false, .answerObjectTrace = true, .forwardTrace = ForwardTrace::WithSeq,
                 .texts = answertexts::OnLine},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// The manager's result and fields, the line's columns and the time-out are those of the recording
// rows; the session row sets it apart. With Gate::None and no usage check, neither column stops
// the request before the opened line looks at its own state.
struct MonitorUpdate : CallSignals<CtiCallMonitorUpdateReq, CtiCallMonitorUpdateRes,
                            CCtiApiCallMonitorUpdateRequest, CCtiApiCallMonitorUpdateResponse> {
    static constexpr CallRequest row{
        .entry = "callMonitorUpdateReq",
        .answerEntry = "callMonitorUpdateRes",
        .session = {.row = SessionRow::CallMonitorUpdate, .check = SessionCheck::Checked, .answer = CallAnswerForm::Always},
        .manager = {.notOpenResult = CTIERR_INVALID_LINE_HANDLE, .copiedFields = kFailAsync | kFailCti,
                    .requestTrace = "CallMonitorUpdateReq  request sent: LocalLineHandle: %d|%d Seq#=%d",
                    .answerTrace = "callMonitorUpdateRes sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = NoField, .gate = Gate::None, .usageCheck = false,
                 .refusalFields = NoField, .refusalTo = To::Sender, .refusalTrace = Trace::Short,
                 .restoresLineHandle = false, .answerObjectTrace = true, .forwardTrace = ForwardTrace::WithSeq,
                 .texts = answertexts::OnLine},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// Apart from names, trace texts and the session row, one column differs from the recording rows:
// usageCheck is on, so the usage and device-type check can stop the request before it is
// forwarded. With the Always form the client then gets this request's own response with the
// result, not a generic failure.
struct StartMediaToBridge : CallSignals<CtiCallStartSendMediaToBIBReq, CtiCallStartSendMediaToBIBRes,
                            CCtiApiCallStartSendMediaToBIBRequest, CCtiApiCallStartSendMediaToBIBResponse> {
    static constexpr CallRequest row{
        .entry = "callStartSendMediaToBIBReq",
        .answerEntry = "callStartSendMediaToBIBRes",
        .session = {.row = SessionRow::CallStartMediaToBridge, .check = SessionCheck::Checked, .answer = CallAnswerForm::Always},
        .manager = {.notOpenResult = CTIERR_INVALID_LINE_HANDLE, .copiedFields = kFailAsync | kFailCti,
                    .requestTrace = "CallStartSendMediaToBIBReq  request sent: LocalLineHandle: %d|%d Seq#=%d",
                    .answerTrace = "callStartSendMediaToBIBRes sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = NoField, .gate = Gate::None, .usageCheck = true,
                 .refusalFields = NoField, .refusalTo = To::Sender, .refusalTrace = Trace::Short,
                 .restoresLineHandle = false, .answerObjectTrace = true, .forwardTrace = ForwardTrace::WithSeq,
                 .texts = answertexts::OnLine},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// Two checks stand before the station: Gate::Announcement, which admits only remote devices, and
// the usage check. The gate's refusal carries LH alone, 2, while the line's own answer carries LH
// | SH = 6. The time-out answer holds the application's line handle, where a row with
// TimeoutHandle::None gives none.
struct PlayAnnouncement : CallSignals<CtiLinePlayAnnouncementReq, CtiLinePlayAnnouncementRes,
                            CCtiApiLinePlayAnnouncementRequest, CCtiApiLinePlayAnnouncementResponse> {
    // A null trace text makes the manager relay without a trace. Code that formats these columns
    // must test for nullptr first, because this row and StopAnnouncement have neither text.
    static constexpr CallRequest row{
        .entry = "lineStartPlayAnnouncementReq",
        .answerEntry = "lineStartPlayAnnouncementRes",
        .session = {.row = SessionRow::LinePlayAnnouncement, .check = SessionCheck::Checked, .answer = CallAnswerForm::AlwaysHandles},
        .manager = {.notOpenResult = CTIERR_INVALID_LINE_HANDLE, .copiedFields = kFailCti | kFailLine | kFailAsync,
                    .requestTrace = nullptr,
                    .answerTrace = nullptr},
        .line = {.answerFields = LH | SH, .gate = Gate::Announcement, .usageCheck = true,
                 .refusalFields = LH, .refusalTo = To::Sender, .refusalTrace = Trace::None,
                 .restoresLineHandle = true, .answerObjectTrace = true, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::OnLine},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::Application, .stationCleanup = true},
    };
};
// PassedOnRow with Passed means that the session has neither a signal row nor a ready_ handler of
// its own for it. Of the three relay texts only noLine is special, naming the line's function; the
// other two are the common ones. A time-out brings no clean-up at the station.
struct DisconnectCall : CallSignals<CtiLineCallDisconnectReq, CtiLineCallDisconnectRes,
                            CCtiApiLineCallDisconnectRequest, CCtiApiLineCallDisconnectResponse> {
    static constexpr CallRequest row{
        .entry = "disconnectCall",
        .answerEntry = "disconnectCallResp",
        .session = {.row = SessionRow::PassedOnRow, .check = SessionCheck::Passed, .answer = CallAnswerForm::Plain},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync,
                    .requestTrace = "disconnectCall request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "disconnectCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = NoField, .gate = Gate::None, .usageCheck = false,
                 .refusalFields = NoField, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = false, .answerObjectTrace = true, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::Disconnect},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = false},
    };
};
// The session's row and check are independent columns: CallHold builds the signal, yet Passed
// means that no ready_ handler looks at the request. The Intercom gate refuses it on an intercom
// line before the opened line considers its own state. The refusal holds the request id and none
// of the optional fields.
struct HoldCall : CallSignals<CtiLineCallHoldReq, CtiLineCallHoldRes,
                            CCtiApiLineCallHoldRequest, CCtiApiLineCallHoldResponse> {
    static constexpr CallRequest row{
        .entry = "holdCall",
        .answerEntry = "holdCallResp",
        .session = {.row = SessionRow::CallHold, .check = SessionCheck::Passed, .answer = CallAnswerForm::Handles},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync,
                    .requestTrace = "holdCall request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "holdCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = NoField, .gate = Gate::Intercom, .usageCheck = false,
                 .refusalFields = NoField, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = false, .answerObjectTrace = false, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::Common},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// The manager's fields, the line's columns and the time-out match HoldCall's, so the gate refuses
// hold and retrieve on the same lines. The session side differs: the general row builds the
// signal, and an ownAnswer takes the place of the Handles form.
struct RetrieveCall : CallSignals<CtiLineCallHoldRetrieveReq, CtiLineCallHoldRetrieveRes,
                            CCtiApiLineCallUnHoldRequest, CCtiApiLineCallUnHoldResponse> {
    static constexpr CallRequest row{
        .entry = "retrieveCall",
        .answerEntry = "retrieveCallResp",
        .session = {.row = SessionRow::PassedOnRow, .check = SessionCheck::Passed, .answer = CallAnswerForm::Own},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync,
                    .requestTrace = "retrieveCall request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "retrieveCallResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = NoField, .gate = Gate::Intercom, .usageCheck = false,
                 .refusalFields = NoField, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = false, .answerObjectTrace = false, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::Common},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// The two answers made without the station differ here: the line's own copies no field, while the
// opened line's refusal copies CH. The CallConsult row also serves DirectTransfer and
// CompleteTransfer, so a change to that row reaches three requests.
struct CompleteConference : CallSignals<CtiLineCallConferenceCompleteReq, CtiLineCallConferenceCompleteRes,
                            CCtiApiLineCallCompleteConferenceRequest, CCtiApiLineCallCompleteConferenceResponse> {
    static constexpr CallRequest row{
        .entry = "completeConference",
        .answerEntry = "completeConferenceResp",
        .session = {.row = SessionRow::CallConsult, .check = SessionCheck::Passed, .answer = CallAnswerForm::CallOnly},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync,
                    .requestTrace = "completeConference request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "completeConferenceResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = NoField, .gate = Gate::None, .usageCheck = true,
                 .refusalFields = CH, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = false, .answerObjectTrace = false, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::Common},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// The answers between the layers hold more than the client sees: the manager copies 1 | 4 | 2 = 7
// and the line CH | SH = 5, but the Plain response shows no handle. The refusal goes back to the
// request's sender; DirectTransfer, with the same fields, sends it to the opened line's session.
struct JoinCalls : CallSignals<CtiLineCallJoinReq, CtiLineCallJoinRes,
                            CCtiApiLineCallJoinRequest, CCtiApiLineCallJoinResponse> {
    static constexpr CallRequest row{
        .entry = "join",
        .answerEntry = "joinResp",
        .session = {.row = SessionRow::CallJoin, .check = SessionCheck::Passed, .answer = CallAnswerForm::Plain},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync | kFailCall | kFailCti,
                    .requestTrace = "join request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "joinResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = CH | SH, .gate = Gate::None, .usageCheck = true,
                 .refusalFields = CH | SH, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = false, .answerObjectTrace = false, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::Common},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// Uses the CallConsult row as CompleteConference does but answers in the Plain form, so the signal
// row does not settle the answer form. When the station's answer finds no record or no opened
// line, the texts name the line's function, and the trace tells which kind of answer was lost.
struct DirectTransfer : CallSignals<CtiLineCallDirectTransferReq, CtiLineCallDirectTransferRes,
                            CCtiApiLineCallDirectTransferRequest, CCtiApiLineCallDirectTransferResponse> {
    static constexpr CallRequest row{
        .entry = "directTransfer",
        .answerEntry = "directTransferResp",
        .session = {.row = SessionRow::CallConsult, .check = SessionCheck::Passed, .answer = CallAnswerForm::Plain},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync | kFailCall | kFailCti,
                    .requestTrace = "directTransfer request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "directTransferResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = CH | SH, .gate = Gate::None, .usageCheck = true,
                 .refusalFields = CH | SH, .refusalTo = To::Client, .refusalTrace = Trace::Named,
                 .restoresLineHandle = false, .answerObjectTrace = false, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::DirectTransfer},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// Two columns differ from DirectTransfer besides names and trace texts: CallOnly puts the answer's
// call handle into the response, and the relay uses the common texts. A lost answer is thus traced
// by its sequence number or line handle, without the name of the request.
struct CompleteTransfer : CallSignals<CtiLineCallTransferCompleteReq, CtiLineCallTransferCompleteRes,
                            CCtiApiLineCallCompleteTransferRequest, CCtiApiLineCallCompleteTransferResponse> {
    static constexpr CallRequest row{
        .entry = "completeTransfer",
        .answerEntry = "completeTransferResp",
        .session = {.row = SessionRow::CallConsult, .check = SessionCheck::Passed, .answer = CallAnswerForm::CallOnly},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync | kFailCall | kFailCti,
                    .requestTrace = "completeTransfer request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "completeTransferResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = CH | SH, .gate = Gate::None, .usageCheck = true,
                 .refusalFields = CH | SH, .refusalTo = To::Client, .refusalTrace = Trace::Named,
                 .restoresLineHandle = false, .answerObjectTrace = false, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::Common},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// The manager copies 1 | 4 | 2 | 8 = 15, each field but kFailParkDN. The line's own answer carries
// CH | LH = 3; the opened line's refusal adds SH, which makes 7, and goes to the opened line's
// session. The Handles response shows the line handle that restoresLineHandle puts back.
struct CloseCall : CallSignals<CtiLineCloseCallReq, CtiLineCloseCallRes,
                            CCtiApiLineCallCloseRequest, CCtiApiLineCallCloseResponse> {
    static constexpr CallRequest row{
        .entry = "callClose",
        .answerEntry = "callCloseResp",
        .session = {.row = SessionRow::PassedOnRow, .check = SessionCheck::Passed, .answer = CallAnswerForm::Handles},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync | kFailCall | kFailCti | kFailLine,
                    .requestTrace = "callClose request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "callCloseResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = CH | LH, .gate = Gate::None, .usageCheck = false,
                 .refusalFields = CH | SH | LH, .refusalTo = To::Client, .refusalTrace = Trace::Named,
                 .restoresLineHandle = true, .answerObjectTrace = false, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::OnLine},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = false},
    };
};
// Compared with CloseCall, the manager leaves out kFailCti, which gives 1 | 8 | 4 = 13, and the
// refusal leaves out SH, so it equals the line's own answer, CH | LH = 3. The session builds the
// response in an ownAnswer. A time-out brings no clean-up at the station in either row.
struct CallInfo : CallSignals<CtiLineCallInfoReq, CtiLineCallInfoRes,
                            CCtiApiLineCallGetInfoRequest, CCtiApiLineCallGetInfoResponse> {
    static constexpr CallRequest row{
        .entry = "callInfo",
        .answerEntry = "callInfoResp",
        .session = {.row = SessionRow::PassedOnRow, .check = SessionCheck::Passed, .answer = CallAnswerForm::Own},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync | kFailLine | kFailCall,
                    .requestTrace = "callInfo request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "callInfoResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = CH | LH, .gate = Gate::None, .usageCheck = false,
                 .refusalFields = CH | LH, .refusalTo = To::Client, .refusalTrace = Trace::Named,
                 .restoresLineHandle = true, .answerObjectTrace = false, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::Common},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = false},
    };
};
// The request signal is CtiLinePlayTone, without the Req ending of the other rows, so a search by
// that ending misses it. The line's own answer carries LH, 2, and the opened line's refusal CH |
// LH = 3. The request is refused on an intercom line, and the refusal leaves no error trace.
struct PlayTone : CallSignals<CtiLinePlayTone, CtiLinePlayToneRes,
                            CCtiApiLineCallPlayToneRequest, CCtiApiLineCallPlayToneResponse> {
    static constexpr CallRequest row{
        .entry = "playTone",
        .answerEntry = "playToneResp",
        .session = {.row = SessionRow::CallTone, .check = SessionCheck::Passed, .answer = CallAnswerForm::Handles},
        .manager = {.notOpenResult = CTIERR_INVALID_LINE_HANDLE, .copiedFields = kFailAsync | kFailCall | kFailLine,
                    .requestTrace = "playTone request sent: LocalLineHandle: %d|%d, Seq#=%d",
                    .answerTrace = "playToneResponse sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = LH, .gate = Gate::Intercom, .usageCheck = false,
                 .refusalFields = CH | LH, .refusalTo = To::Sender, .refusalTrace = Trace::None,
                 .restoresLineHandle = false, .answerObjectTrace = false, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::Common},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = false},
    };
};
// The one row with NotIntercom, the reverse of HoldCall's gate: it is refused on any line that is
// not an intercom line. The line's two answers carry CH | LH | SH = 1 | 2 | 4 = 7 and the
// manager's 15, though the Plain response shows no handle. The time-out answer holds the
// application's line handle, as in the announcement rows.
struct Talkback : CallSignals<CtiLineCallTalkbackReq, CtiLineCallTalkbackRes,
                            CCtiApiLineCallTalkbackRequest, CCtiApiLineCallTalkbackResponse> {
    static constexpr CallRequest row{
        .entry = "talkbackReq",
        .answerEntry = "talkbackRes",
        .session = {.row = SessionRow::PassedOnRow, .check = SessionCheck::Passed, .answer = CallAnswerForm::Plain},
        .manager = {.notOpenResult = CTIERR_ILLEGAL_HANDLE, .copiedFields = kFailAsync | kFailCti | kFailCall | kFailLine,
                    .requestTrace = "talkbackReq  request sent: LocalLineHandle: %d|%d Seq#=%d",
                    .answerTrace = "talkbackRes sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = CH | LH | SH, .gate = Gate::NotIntercom, .usageCheck = false,
                 .refusalFields = SH | CH | LH, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = false, .answerObjectTrace = true, .forwardTrace = ForwardTrace::Plain,
                 .texts = answertexts::OnLine},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::Application, .stationCleanup = true},
    };
};
// From the manager's result to the time-out this behaves as StartMediaToBridge does, so the usage
// check applies to stopping as well as to starting. The session side differs: the general row
// builds the signal, and no ready_ handler checks the request.
struct StopMediaToBridge : CallSignals<CtiCallStopSendMediaToBIBReq, CtiCallStopSendMediaToBIBRes,
                            CCtiApiCallStopSendMediaToBIBRequest, CCtiApiCallStopSendMediaToBIBResponse> {
    static constexpr CallRequest row{
        .entry = "callStopSendMediaToBIBReq",
        .answerEntry = "callStopSendMediaToBIBRes",
        .session = {.row = SessionRow::PassedOnRow, .check = SessionCheck::Passed, .answer = CallAnswerForm::Always},
        .manager = {.notOpenResult = CTIERR_INVALID_LINE_HANDLE, .copiedFields = kFailAsync | kFailCti,
                    .requestTrace = "CallStopSendMediaToBIBReq  request sent: LocalLineHandle: %d|%d Seq#=%d",
                    .answerTrace = "callStopSendMediaToBIBRes sent: LocalLineHandle: %d|%d, Seq#=%d"},
        .line = {.answerFields = NoField, .gate = Gate::None, .usageCheck = true,
                 .refusalFields = NoField, .refusalTo = To::Sender, .refusalTrace = Trace::Short,
                 .restoresLineHandle = false, .answerObjectTrace = true, .forwardTrace = ForwardTrace::WithSeq,
                 .texts = answertexts::OnLine},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::None, .stationCleanup = true},
    };
};
// Gate, usage check, answer form and time-out are those of PlayAnnouncement, but the call handle
// is copied as well. The manager's fields come to 2 | 4 | 8 | 1 = 15 instead of 11, the refusal's
// to 7 instead of 2, and the line's own answer takes CH | LH = 3 in place of LH | SH.
struct StopAnnouncement : CallSignals<CtiCallStopAnnouncementReq, CtiCallStopAnnouncementRes,
                            CCtiApiCallStopAnnouncementRequest, CCtiApiCallStopAnnouncementResponse> {
    static constexpr CallRequest row{
        .entry = "lineStopPlayAnnouncementReq",
        .answerEntry = "lineStopPlayAnnouncementRes",
        .session = {.row = SessionRow::PassedOnRow, .check = SessionCheck::Passed, .answer = CallAnswerForm::AlwaysHandles},
        .manager = {.notOpenResult = CTIERR_INVALID_LINE_HANDLE, .copiedFields = kFailCti | kFailCall | kFailLine | kFailAsync,
                    .requestTrace = nullptr,
                    .answerTrace = nullptr},
        .line = {.answerFields = CH | LH, .gate = Gate::Announcement, .usageCheck = true,
                 .refusalFields = SH | CH | LH, .refusalTo = To::Sender, .refusalTrace = Trace::None,
                 .restoresLineHandle = true, .answerObjectTrace = true, .forwardTrace = ForwardTrace::Quiet,
                 .texts = answertexts::OnLine},
        .timeout = {.to = TimeoutTo::Manager, .handle = TimeoutHandle::Application, .stationCleanup = true},
    };
};

}  // namespace callrequest

// Holds types and no data, so passing an object of it costs next to nothing. forEachCall takes one
// by value just to let the compiler deduce the types.
template <class... Calls>
struct CallList {
    // This is 26 for CallRequestList. It also serves as the not-found value, since valid places
    // run from 0 to size - 1.
    static constexpr size_t size = sizeof...(Calls);
};

using CallRequestList = CallList<
    callrequest::InitiateCall,
    callrequest::AcceptCall,
    callrequest::AnswerCall,
    callrequest::DialCall,
    callrequest::SetupConference,
    callrequest::SetupTransfer,
    callrequest::DropParty,
    callrequest::StartMonitoring,
    callrequest::StartRecording,
    callrequest::StopRecording,
    callrequest::MonitorUpdate,
    callrequest::StartMediaToBridge,
    callrequest::PlayAnnouncement,
    callrequest::DisconnectCall,
    callrequest::HoldCall,
    callrequest::RetrieveCall,
    callrequest::CompleteConference,
    callrequest::JoinCalls,
    callrequest::DirectTransfer,
    callrequest::CompleteTransfer,
    callrequest::CloseCall,
    callrequest::CallInfo,
    callrequest::PlayTone,
    callrequest::Talkback,
    callrequest::StopMediaToBridge,
    callrequest::StopAnnouncement>;

// Every row, in the list's order, and each request's place in it.
template <class List>
struct CallRows;
// The specialisation recovers the pack of types from the list. The general template has no
// definition, so using the rows of any other type does not compile.
template <class... Calls>
struct CallRows<CallList<Calls...>> {
    // The expansion copies each struct's row: rows[3] has the content of DialCall::row but lies at
    // another address. Both are constant, so the copies cannot drift apart.
    static constexpr CallRequest rows[] = {Calls::row...};
    // Runs a comma fold over the pack from left to right. For DialCall the first three types do
    // not match and raise i to 3; the fourth sets found, and i then stands still. A type listed
    // twice gets its first place, and an absent one gets the number of types in the list.
    template <class C>
    static constexpr size_t indexOf()
    {
        size_t i = 0;
        // Stays set after the first match. Without it the types behind the match would raise i
        // again.
        bool found = false;
        ((found = found || std::is_same_v<C, Calls>, i += found ? 0 : 1), ...);
        return i;
    }
};
// This is a reference to the array, not a second copy. Both are inline, so each source file that
// includes this header sees the same addresses, on which callPlace depends.
inline constexpr const auto& kCallRequests = CallRows<CallRequestList>::rows;

// Numbers a request at compile time: InitiateCall is 0, DialCall 3 and StopAnnouncement 25. A type
// inserted in the list shifts the numbers behind it, so an array indexed by them must follow the
// same list.
template <class C>
constexpr size_t callIndex()
{
    // It has to be constexpr, because static_assert accepts only a constant.
    constexpr size_t i = CallRows<CallRequestList>::indexOf<C>();
    // indexOf reports an unlisted type merely by returning size. The check turns that into a
    // compile error instead of an index one past the end of kCallRequests.
    static_assert(i < CallRequestList::size, "a call request of the list");
    return i;
}
// The row in kCallRequests, whose place names the request.
template <class C>
constexpr const CallRequest& callRow()
{
    // The reference leads to the table's own element. A copy would have another address, and
    // callPlace would not find it.
    return kCallRequests[callIndex<C>()];
}

// The place of a row in kCallRequests, or CallRequestList::size for a row
// of none.
inline size_t callPlace(const CallRequest& row)
{
    // Addresses are compared, not contents. callRow<DialCall>() therefore gives 3, while
    // DialCall::row, the struct's own object with the same content, gives 26.
    for (size_t i = 0; i < CallRequestList::size; ++i)
        if (&kCallRequests[i] == &row) return i;
    // This is one past the last row, so a caller must test for it before using the result as an
    // index.
    return CallRequestList::size;
}

// Calls f(std::type_identity<C>{}) for each request of the list, in order.
template <class... Calls, class F>
void forEachCall(CallList<Calls...>, F&& f)
{
    (f(std::type_identity<Calls>{}), ...);
}
