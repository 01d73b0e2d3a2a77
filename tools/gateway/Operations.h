#pragma once
// The operations a WebSocket client names in "op", beside every wire
// request by its message name: one row each, with the members it takes and
// those its result holds; and the gateway's own events. The request
// reader, the schema, the events sent and the page's documentation are
// made from these rows.

#include <cstddef>
#include <string_view>

namespace gateway {

enum class Op {
    Login, Logout, LinesList, LineOpen, LineClose, LineCalls, LineDial,
    CallAnswer, CallHold, CallRetrieve, CallHangup, CallDtmf, CallRedirect,
    CallTransfer, CallConference, CallCompleteTransfer, CallCompleteConference,
};

// What a member holds: free text, a line ("1001" or "DEVICE:1001"), a call
// handle ("DORVANEID:LEGID" or [dorvaneId, legId]), keypad digits, a list
// of lines or calls, a count, the lines a recovery could not open again.
enum class Kind { Text, Secret, Line, Call, Digits, Number, Lines, Calls, Flag, Unopened };

struct Member {
    const char* name = nullptr;
    Kind kind = Kind::Text;
    bool required = true;
};

inline constexpr size_t kMaxMembers = 5;
struct OpRow {
    Op op;
    const char* name;
    Member takes[kMaxMembers];
    Member gives[kMaxMembers];
    const char* meaning;
};

inline constexpr OpRow kOps[] = {
    {.op = Op::Login, .name = "login",
     .takes = {{"user", Kind::Text}, {"password", Kind::Secret}},
     .gives = {{"user", Kind::Text}, {"serverVersion", Kind::Text}, {"heartbeatSeconds", Kind::Number},
               {"lines", Kind::Lines}},
     .meaning = "the first message: logs in to the server with the user's password"},
    {.op = Op::Logout, .name = "logout", .takes = {}, .gives = {},
     .meaning = "closes the session; the gateway then closes the socket"},
    {.op = Op::LinesList, .name = "lines.list", .takes = {}, .gives = {{"lines", Kind::Lines}},
     .meaning = "the user's lines, read anew, with whether each is open and in service"},
    {.op = Op::LineOpen, .name = "line.open", .takes = {{"line", Kind::Line}},
     .gives = {{"line", Kind::Text}, {"device", Kind::Text}, {"calls", Kind::Calls}},
     .meaning = "opens a line; its existing calls follow as events"},
    {.op = Op::LineClose, .name = "line.close", .takes = {{"line", Kind::Line}}, .gives = {},
     .meaning = "closes a line"},
    {.op = Op::LineCalls, .name = "line.calls", .takes = {{"line", Kind::Line, false}},
     .gives = {{"calls", Kind::Calls}}, .meaning = "the calls the session tracks on a line, or on every line"},
    {.op = Op::LineDial, .name = "line.dial", .takes = {{"line", Kind::Line}, {"to", Kind::Digits}},
     .gives = {{"call", Kind::Text}}, .meaning = "makes a call from the line"},
    {.op = Op::CallAnswer, .name = "call.answer", .takes = {{"line", Kind::Line}, {"call", Kind::Call}},
     .gives = {}, .meaning = "answers an offered call"},
    {.op = Op::CallHold, .name = "call.hold", .takes = {{"line", Kind::Line}, {"call", Kind::Call}},
     .gives = {}, .meaning = "puts a call on hold"},
    {.op = Op::CallRetrieve, .name = "call.retrieve", .takes = {{"line", Kind::Line}, {"call", Kind::Call}},
     .gives = {}, .meaning = "takes a call off hold"},
    {.op = Op::CallHangup, .name = "call.hangup", .takes = {{"line", Kind::Line}, {"call", Kind::Call}},
     .gives = {}, .meaning = "clears a call"},
    {.op = Op::CallDtmf, .name = "call.dtmf",
     .takes = {{"line", Kind::Line}, {"call", Kind::Call}, {"digits", Kind::Digits}}, .gives = {},
     .meaning = "plays keypad digits (0-9, A-D, *, #) on a call"},
    {.op = Op::CallRedirect, .name = "call.redirect",
     .takes = {{"line", Kind::Line}, {"call", Kind::Call}, {"to", Kind::Digits}}, .gives = {},
     .meaning = "sends an offered or connected call elsewhere"},
    {.op = Op::CallTransfer, .name = "call.transfer",
     .takes = {{"line", Kind::Line}, {"call", Kind::Call}, {"to", Kind::Digits}},
     .gives = {{"consult", Kind::Text}},
     .meaning = "starts a transfer: holds the call and makes the consult call, completed by call.completeTransfer"},
    {.op = Op::CallConference, .name = "call.conference",
     .takes = {{"line", Kind::Line}, {"call", Kind::Call}, {"to", Kind::Digits}},
     .gives = {{"consult", Kind::Text}},
     .meaning = "starts a conference: holds the call and makes the consult call, completed by call.completeConference"},
    {.op = Op::CallCompleteTransfer, .name = "call.completeTransfer",
     .takes = {{"line", Kind::Line}, {"call", Kind::Call}, {"consult", Kind::Call}}, .gives = {},
     .meaning = "joins the held call and the consult call's party and leaves both"},
    {.op = Op::CallCompleteConference, .name = "call.completeConference",
     .takes = {{"line", Kind::Line}, {"call", Kind::Call}, {"consult", Kind::Call}}, .gives = {},
     .meaning = "joins the held call, the consult call's party and this line in a conference"},
};

// The gateway's own events, beside the server's: one row each, with the
// members they hold besides "event" and "time".
enum class SessionEvent { Suspended, Resumed };
struct EventRow {
    SessionEvent event;
    const char* name;
    Member gives[kMaxMembers];
    const char* meaning;
};

inline constexpr EventRow kSessionEvents[] = {
    {.event = SessionEvent::Suspended, .name = "session.suspended",
     .gives = {{"cause", Kind::Text}, {"server", Kind::Number}},
     .meaning = "the server (its place in the gateway's list) was lost: the session logs in to the next one and "
                "opens its lines there again; requests are refused until session.resumed"},
    {.event = SessionEvent::Resumed, .name = "session.resumed",
     .gives = {{"server", Kind::Number}, {"unopened", Kind::Unopened}},
     .meaning = "the session is logged in again (on the server at that place of the list), its lines open with "
                "their calls listed; unopened: those the server would not open again, now closed"},
};

inline const EventRow& eventRow(SessionEvent e)
{
    for (const EventRow& row : kSessionEvents)
        if (row.event == e) return row;
    return kSessionEvents[0];
}

// The row of an operation by name; null when none.
inline const OpRow* findOp(std::string_view name)
{
    for (const OpRow& row : kOps)
        if (name == row.name) return &row;
    return nullptr;
}

// Wire requests that open, close or re-configure the session itself: the
// gateway holds the session, so these are refused by name.
inline constexpr const char* kSessionRequests[] = {
    "ProviderOpenRequest", "ProviderCloseRequest", "ProviderInitRequest", "ProviderTimerChangeRequest",
    "ProviderChangeEventFilterRequest",
};

}  // namespace gateway
