#pragma once
// The columns of a call request's row (CallRequests.h): the session's, the
// manager's, the line's and the time-out's, each named, and the row itself.

#include <cstddef>
#include <cstdint>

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
