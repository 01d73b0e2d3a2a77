#pragma once
// The gateway's messages on a WebSocket: a request read from its text and
// checked against the operation's row (or, for a wire request, against its
// class's members), and the texts of answers and errors. Every refusal names
// what is wrong.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "CtiInterface/CtiApiObjects.h"
#include "tools/gateway/Operations.h"

namespace gateway {

// The gateway's own refusals, one row each, with codes of their own (the
// server's codes start at 0x8CCC0000).
enum class Refusal {
    NotJson, NotObject, BadId, NoOp, UnknownOp, BadMember, MissingMember, TooLarge, TooFast,
    NotLoggedIn, AlreadyLoggedIn, LoginPending, SessionRequest, Busy, NoLine, NoCall, Ended, Failed,
};
struct RefusalRow {
    Refusal what;
    uint32_t code;
    const char* name;
};
inline constexpr RefusalRow kRefusals[] = {
    {Refusal::NotJson, 0x47570001, "GW_NOT_JSON"},
    {Refusal::NotObject, 0x47570002, "GW_NOT_AN_OBJECT"},
    {Refusal::BadId, 0x47570003, "GW_BAD_ID"},
    {Refusal::NoOp, 0x47570004, "GW_NO_OP"},
    {Refusal::UnknownOp, 0x47570005, "GW_UNKNOWN_OP"},
    {Refusal::BadMember, 0x47570006, "GW_BAD_MEMBER"},
    {Refusal::MissingMember, 0x47570007, "GW_MISSING_MEMBER"},
    {Refusal::TooLarge, 0x47570008, "GW_MESSAGE_TOO_LARGE"},
    {Refusal::TooFast, 0x47570009, "GW_TOO_MANY_MESSAGES"},
    {Refusal::NotLoggedIn, 0x4757000A, "GW_NOT_LOGGED_IN"},
    {Refusal::AlreadyLoggedIn, 0x4757000B, "GW_ALREADY_LOGGED_IN"},
    {Refusal::LoginPending, 0x4757000C, "GW_LOGIN_PENDING"},
    {Refusal::SessionRequest, 0x4757000D, "GW_SESSION_REQUEST"},
    {Refusal::Busy, 0x4757000E, "GW_TOO_MANY_PENDING"},
    {Refusal::NoLine, 0x4757000F, "GW_NO_SUCH_LINE"},
    {Refusal::NoCall, 0x47570010, "GW_NO_SUCH_CALL"},
    {Refusal::Ended, 0x47570011, "GW_SESSION_ENDED"},
    {Refusal::Failed, 0x47570012, "GW_FAILED"},
};

struct Error {
    uint32_t code = 0;
    std::string name;
    std::string text;
};
Error refusal(Refusal what, std::string text);

// An operation's outcome: a result (JSON, or a wire response's own JSON
// text), or an error.
struct Outcome {
    std::optional<Error> error;
    nlohmann::json result = nlohmann::json::object();
    std::string wireResult;   // set for a wire request
};
inline Outcome failed(Error e)
{
    Outcome o;
    o.error = std::move(e);
    return o;
}

// Close codes of the gateway's own (4000-4999 are the application's).
enum CloseCode : uint16_t {
    kCloseSessionEnded = 4000,
    kCloseLoginRefused = 4001,
    kCloseBacklog = 4002,
    kCloseTooFast = 4003,
    kCloseLoginTimeout = 4004,
    kCloseLogout = 1000,
};

// A request as read: its id (a number or a string, null when it had none
// usable), its operation's row or the wire request it names, and its body.
struct Request {
    nlohmann::json id;
    const OpRow* op = nullptr;
    std::unique_ptr<CCtiApiObject> wire;   // for a wire request
    nlohmann::json body;
};
struct ReadOutcome {
    std::optional<Request> request;
    nlohmann::json id;       // for the error's answer
    Error error;
};
// At most maxBytes of text (the socket's bound stops longer ones first).
ReadOutcome readRequest(std::string_view text, size_t maxBytes = 65536);

// The answer texts: {"id":…,"result":…} and {"id":…,"error":{"code","name","text"}}.
std::string resultText(const nlohmann::json& id, const nlohmann::json& result);
// A wire request's answer: the response object as the client library writes it.
std::string resultText(const nlohmann::json& id, const std::string& resultJson);
std::string errorText(const nlohmann::json& id, const Error& error);

// A line argument split: "1001" or "DEVICE:1001".
struct LineName {
    std::string device;
    std::string number;
};
LineName splitLine(const std::string& text);

}  // namespace gateway
