#pragma once
// The call and line requests an application makes on an opened line, as the
// line sees them: the line's entry and answer entry (the opened line's
// operations carry the same names), the fields of the answer the line builds
// when the application has no opened line, how the opened line gates,
// forwards, refuses and answers it, and the traces of both relays. Shared
// code in ServerLineRelays.cpp and ServerOpenedLineRequests.cpp does the rest.

#include <cstdint>

#include "server/objects/CallRequests.h"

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

struct Row {
    uint32_t lineFields;   // the line's own answer
    Gate gate;
    bool check;            // the usage and device-type check runs before forwarding
    uint32_t failFields;   // the opened line's refusal, besides the request id
    To failTo;
    Trace failTrace;
    bool restoreLineHandle;   // the answer gets the application's line handle back
    bool answerObjectTrace;
    ForwardTrace forwardTrace;
};

}  // namespace linefamily

// X(entry, request, answer entry, answer, line fields, gate, check, refusal
//   fields, refusal to, refusal trace, restores line handle, answer trace,
//   forward trace, answer-relay texts): the call requests from their one
//   description, and the members whose other layers do more.
#define LINE_CALL_FAMILY(X) CALL_REQUESTS(CALL_REQUEST_LINE, X) LINE_CALL_FAMILY_OWN(X)
#define LINE_CALL_FAMILY_OWN(X)                                                                                       \
    X(parkCall, CtiLineCallParkReq, parkCallResp, CtiLineCallParkRes, NoField, None, true, NoField, Sender, Named,    \
      false, false, Quiet, Common)                                                                                    \
    X(unparkCall, CtiLineCallUnParkReq, unparkCallResp, CtiLineCallUnParkRes, NoField, Intercom, false, NoField,      \
      Sender, Named, true, false, Quiet, Common)                                                                      \
    X(playDTMF, CtiLinePlayDTMF, playDTMFResp, CtiLinePlayDTMFRes, NoField, Intercom, false, NoField, Sender, None,   \
      false, false, Quiet, Digits)                                                                                    \
    X(setRinger, CtiLineRingerReq, setRingerResp, CtiLineRingerResp, LH, Intercom, false, LH, Sender, None, true,     \
      false, Quiet, Common)                                                                                           \
    X(lineInfo, CtiLineInfoReq, lineInfoResp, CtiLineInfoRes, LH, None, false, LH, Client, None, true, false, Quiet,  \
      Common)                                                                                                         \
    X(pickupCall, CtiLineCallPickupRequest, pickupCallResp, CtiLineCallPickupResponse, NoField, None, true, NoField,  \
      Sender, Named, true, false, Quiet, Common)

// The three members whose entries take more than the request (answers as above).
#define LINE_CALL_FAMILY_EXTRA(X)                                                                                     \
    X(createPersistentConnection, CtiLineCreatePersistentConnectionReq, createPersistentConnectionResp,               \
      CtiLineCreatePersistentConnectionRes, SH, Remote, false, LH, Sender, None, true, true, Quiet,                   \
      PersistentCreate)                                                                                               \
    X(disconnectPersistentConnection, CtiLineDisconnectPersistentConnectionReq, disconnectPersistentConnectionResp,   \
      CtiLineDisconnectPersistentConnectionRes, CH | LH, Remote, false, CH | LH, Sender, None, true, true, Quiet,     \
      PersistentDisconnect)                                                                                           \
    X(changeIntercomSpeeddialReq, CtiLineChangeIntercomSpeeddialReq, changeIntercomSpeeddialRes,                      \
      CtiLineChangeIntercomSpeeddialRes, LH | SH, NotIntercom, false, SH | LH, Carried, None, true, true, Quiet,      \
      OnLineUnsent)

#define LINE_FAMILY_ROW(lineFields, gate, check, failFields, failTo, failTrace, restoreLH, answerTrace, forwardTrace) \
    linefamily::Row                                                                                                  \
    {                                                                                                                \
        [] {                                                                                                         \
            using namespace linefamily;                                                                              \
            return static_cast<uint32_t>(lineFields);                                                                \
        }(),                                                                                                         \
            linefamily::Gate::gate, check,                                                                           \
            [] {                                                                                                     \
                using namespace linefamily;                                                                          \
                return static_cast<uint32_t>(failFields);                                                            \
            }(),                                                                                                     \
            linefamily::To::failTo, linefamily::Trace::failTrace, restoreLH, answerTrace,                            \
            linefamily::ForwardTrace::forwardTrace                                                                   \
    }
#define LINE_FAMILY_TEXTS(texts) linefamily::answertexts::texts
