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

#include "server/objects/DeviceLineResults.h"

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

// How the session turns a call request's answer into the client's response.
enum class CallAnswerForm {
    Plain,           // a generic failure, or the response with the request id
    Handles,         // a generic failure, or the response with the answer's line and call handles
    CallOnly,        // a generic failure, or the response with the answer's call handle
    Always,          // the response with the answer's result, whatever it is
    AlwaysHandles,   // the same, with the answer's line and call handles
    Own,             // a handler of its own: ownAnswer(answer)
};

// The session's row that builds the request's signal (CTIHandlerRequestsCalls.cpp).
enum class SessionRow {
    PassedOnRow, LineInitiate, CallMedia, CallDial, CallSetupConference, CallSetupTransfer, CallDropParty,
    CallStartMonitoring, CallStartRecording, CallStopRecording, CallMonitorUpdate, CallStartMediaToBridge,
    LinePlayAnnouncement, CallHold, CallConsult, CallJoin, CallTone,
};

// Passed: the session's pass-on row sends it on; Checked: a handler
// ready_<request> of the session's own checks does.
enum class SessionCheck { Passed, Checked };

// The request fields the manager copies into its own failure answer when
// the line is not open; every other field stays zero, null or empty.
enum CallFailureField : uint32_t {
    kFailAsync = 1,     // mAsyncResp
    kFailCti = 2,       // mCtiInterface
    kFailCall = 4,      // mCallHandle
    kFailLine = 8,      // mLineHandle, the application's
    kFailParkDN = 16,   // mCallParkDN
};

namespace linefamily {

// Fields copied from a request into an answer built without the station:
// the call handle, the line handle, the session handler's process id and
// the global call handle.
enum Field : uint32_t { NoField = 0, CH = 1, LH = 2, SH = 4, GCH = 8 };

// The check an opened line makes before it looks at its own state.
enum class Gate {
    None,
    Intercom,      // refused on an intercom line
    NotIntercom,   // refused on any other line
    Remote,        // refused on any device but a CTI remote device
    Announcement,  // refused on any device but a CTI remote or Tavik remote device
};

// Where an opened line's refusal goes: the request's sender, the opened
// line's session, or the process id the request carries.
enum class To { Sender, Client, Carried };

// The error trace of a refusal: none, one naming the refusal, or the short one.
enum class Trace { None, Named, Short };

// The information trace of a request forwarded to the station: none, one
// with the request's line handle and the local async id, or one with the
// opened line's handle, with or without the async id.
enum class ForwardTrace { Quiet, LocalSeq, WithSeq, Plain };

// The line's traces when a station answer finds no record or no opened
// line, and once it is handed over (null: none); error-level or not.
struct AnswerTexts {
    const char* noRecord = "Could not find seq#%d in mOutstandingLineRequests";
    const char* noLine = "Could not find OpenLine %d|%d in mOpenedLines";
    const char* sent = "Sent request to OpenLine with AppLineHandle:%d|%d";
    bool error = false;
};

namespace answertexts {
inline constexpr const char* kLine = "Could not find Line %d|%d in mOpenedLines";
inline constexpr AnswerTexts Common{};
inline constexpr AnswerTexts OnLine{.noLine = kLine};
inline constexpr AnswerTexts OnLineUnsent{.noLine = kLine, .sent = nullptr};
inline constexpr AnswerTexts Digits{.noRecord = "Could not find seq no %d in mOutstandingLineRequests", .noLine = kLine,
                                    .sent = nullptr};
inline constexpr AnswerTexts PersistentCreate{.noLine = kLine, .sent = nullptr, .error = true};
inline constexpr AnswerTexts PersistentDisconnect{.error = true};
inline constexpr AnswerTexts Disconnect{
    .noLine = "Line::star_disconnectCallResponse: Could not find OpenLine %d|%d in mOpenedLines"};
inline constexpr AnswerTexts DirectTransfer{
    .noRecord = "Line::star_directTransferResponse: Could not find seq#%d in mOutstandingLineRequests",
    .noLine = "Line::star_directTransferResponse: Could not find OpenLine %d|%d in mOpenedLines"};
inline constexpr AnswerTexts SetupTransfer{
    .noRecord = "Line::star_setupTransferResponse: Could not find seq#%d in mOutstandingLineRequests",
    .noLine = "Line::star_setupTransferResponse: Could not find Line %d|%d in mOpenedLines"};
inline constexpr AnswerTexts SetupConference{
    .noRecord = "Line::star_setupConferenceResponse: Could not find seq#%d in mOutstandingLineRequests"};
inline constexpr AnswerTexts DropParty{
    .noRecord = "Line::star_dropPartyResponse: Could not find seq#%d in mOutstandingLineRequests"};
}  // namespace answertexts

// How the line and the opened line treat a request and its answer.
struct Row {
    uint32_t answerFields = NoField;   // the line's own answer, when no opened line is the application's
    Gate gate = Gate::None;
    bool usageCheck = false;           // the usage and device-type check runs before forwarding
    uint32_t refusalFields = NoField;  // the opened line's refusal, besides the request id
    To refusalTo = To::Sender;
    Trace refusalTrace = Trace::None;
    bool restoresLineHandle = false;   // the answer gets the application's line handle back
    bool answerObjectTrace = false;
    ForwardTrace forwardTrace = ForwardTrace::Quiet;
    AnswerTexts texts = answertexts::Common;   // the answer relay's
};

}  // namespace linefamily

// Where a request's time-out answer goes, and which line handle it carries:
// none, the application's, or the local one.
enum class TimeoutTo { Manager, Application };
enum class TimeoutHandle { None, Application, Local };

struct CallSessionColumns {
    SessionRow row;
    SessionCheck check;
    CallAnswerForm answer;
};

// The manager's answer when the application has not opened the line, and
// its traces of the relay (nullptr for none).
struct CallManagerColumns {
    uint32_t notOpenResult;
    uint32_t copiedFields;   // CallFailureField
    const char* requestTrace;
    const char* answerTrace;
};

struct CallTimeoutColumns {
    TimeoutTo to;
    TimeoutHandle handle;
    bool stationCleanup;   // the station is told to clean up the request
};

struct CallRequest {
    const char* entry;         // the line's name of the request, in traces
    const char* answerEntry;   // and of its answer
    CallSessionColumns session;
    CallManagerColumns manager;
    linefamily::Row line;
    CallTimeoutColumns timeout;
};

// A request's signals to the manager and back, and the client's request
// and response.
template <class Req, class Res, class ClientReq = void, class ClientRes = void>
struct CallSignals {
    using Request = Req;
    using Answer = Res;
    using ClientRequest = ClientReq;
    using ClientResponse = ClientRes;
};

namespace callrequest {
using namespace linefamily;

struct InitiateCall : CallSignals<CtiLineCallInitiateReq, CtiLineCallInitiateRes,
                            CCtiApiLineInitiateCallRequest, CCtiApiLineInitiateCallResponse> {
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
struct AcceptCall : CallSignals<CtiLineCallAcceptReq, CtiLineCallAcceptRes,
                            CCtiApiLineCallAcceptRequest, CCtiApiLineCallAcceptResponse> {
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
struct SetupConference : CallSignals<CtiLineCallConferenceSetupReq, CtiLineCallConferenceSetupRes,
                            CCtiApiLineCallSetupConferenceRequest, CCtiApiLineCallSetupConferenceResponse> {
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
struct PlayAnnouncement : CallSignals<CtiLinePlayAnnouncementReq, CtiLinePlayAnnouncementRes,
                            CCtiApiLinePlayAnnouncementRequest, CCtiApiLinePlayAnnouncementResponse> {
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

template <class... Calls>
struct CallList {
    static constexpr size_t size = sizeof...(Calls);
};

using CallRequestList = CallList<callrequest::InitiateCall, callrequest::AcceptCall, callrequest::AnswerCall, callrequest::DialCall, callrequest::SetupConference, callrequest::SetupTransfer, callrequest::DropParty, callrequest::StartMonitoring, callrequest::StartRecording, callrequest::StopRecording, callrequest::MonitorUpdate, callrequest::StartMediaToBridge, callrequest::PlayAnnouncement, callrequest::DisconnectCall, callrequest::HoldCall, callrequest::RetrieveCall, callrequest::CompleteConference, callrequest::JoinCalls, callrequest::DirectTransfer, callrequest::CompleteTransfer, callrequest::CloseCall, callrequest::CallInfo, callrequest::PlayTone, callrequest::Talkback, callrequest::StopMediaToBridge, callrequest::StopAnnouncement>;

// Every row, in the list's order, and each request's place in it.
template <class List>
struct CallRows;
template <class... Calls>
struct CallRows<CallList<Calls...>> {
    static constexpr CallRequest rows[] = {Calls::row...};
    template <class C>
    static constexpr size_t indexOf()
    {
        size_t i = 0;
        bool found = false;
        ((found = found || std::is_same_v<C, Calls>, i += found ? 0 : 1), ...);
        return i;
    }
};
inline constexpr const auto& kCallRequests = CallRows<CallRequestList>::rows;

template <class C>
constexpr size_t callIndex()
{
    constexpr size_t i = CallRows<CallRequestList>::indexOf<C>();
    static_assert(i < CallRequestList::size, "a call request of the list");
    return i;
}
// The row in kCallRequests, whose place names the request.
template <class C>
constexpr const CallRequest& callRow()
{
    return kCallRequests[callIndex<C>()];
}

// The place of a row in kCallRequests, or CallRequestList::size for a row
// of none.
inline size_t callPlace(const CallRequest& row)
{
    for (size_t i = 0; i < CallRequestList::size; ++i)
        if (&kCallRequests[i] == &row) return i;
    return CallRequestList::size;
}

// Calls f(std::type_identity<C>{}) for each request of the list, in order.
template <class... Calls, class F>
void forEachCall(CallList<Calls...>, F&& f)
{
    (f(std::type_identity<Calls>{}), ...);
}
