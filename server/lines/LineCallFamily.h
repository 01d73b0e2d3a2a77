/*
 * Binds each line request class to its answer class and to one constexpr row, so shared code can
 * pick a request's treatment at compile time from its type alone. A row is pure data: an entry
 * name for each direction, and a line column that tells which check applies, which fields an
 * answer or a refusal carries and where a refusal goes. Members a row leaves out take the defaults
 * of the row type, so what a row does not spell out still has a value. An edit to a row takes
 * effect in the shared code that reads it.
 */
#pragma once
// The line's and the opened line's requests that are not call requests of
// CallRequests.h but are gated, forwarded, refused and answered the same
// way: each described once by its signals and its line row. Shared code in
// ServerLineRelays.cpp and ServerOpenedLineRequests.cpp reads the row of
// either kind as Call::row.line.

#include "server/objects/CallRequests.h"

// Declarations are enough here because the classes only serve as template arguments; code that
// reads a signal's fields needs the full definition.
class CtiLineCallParkReq; class CtiLineCallParkRes; class CtiLineCallUnParkReq; class CtiLineCallUnParkRes;
class CtiLinePlayDTMF; class CtiLinePlayDTMFRes; class CtiLineRingerReq; class CtiLineRingerResp;
class CtiLineInfoReq; class CtiLineInfoRes; class CtiLineCallPickupRequest; class CtiLineCallPickupResponse;
class CtiLineCreatePersistentConnectionReq; class CtiLineCreatePersistentConnectionRes;
class CtiLineDisconnectPersistentConnectionReq; class CtiLineDisconnectPersistentConnectionRes;
class CtiLineChangeIntercomSpeeddialReq; class CtiLineChangeIntercomSpeeddialRes;

namespace callrequest {

// A line request has no session, manager or time-out columns: they stay empty.

struct ParkCall : CallSignals<CtiLineCallParkReq, CtiLineCallParkRes> {
    // Park has no gate but turns usageCheck on, as pickup does. It names no field masks and leaves
    // restoresLineHandle at its default.
    static constexpr CallRequest row{
        .entry = "parkCall", .answerEntry = "parkCallResp",
        .session = {}, .manager = {},
        .line = {.gate = Gate::None, .usageCheck = true, .refusalTo = To::Sender, .refusalTrace = Trace::Named},
        .timeout = {},
    };
};
// Unlike park, this row uses the intercom gate instead of the usage check and has the line handle
// restored.
struct UnparkCall : CallSignals<CtiLineCallUnParkReq, CtiLineCallUnParkRes> {
    static constexpr CallRequest row{
        .entry = "unparkCall", .answerEntry = "unparkCallResp",
        .session = {}, .manager = {},
        .line = {.gate = Gate::Intercom, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = true},
        .timeout = {},
    };
};
// The request id of digits is a sequence number: linefields::requestId takes mSequenceNumber where
// the class has one and mAsyncResp otherwise.
struct PlayDigits : CallSignals<CtiLinePlayDTMF, CtiLinePlayDTMFRes> {
    static constexpr CallRequest row{
        .entry = "playDTMF", .answerEntry = "playDTMFResp",
        .session = {}, .manager = {},
        .line = {.gate = Gate::Intercom, .refusalTo = To::Sender, .texts = answertexts::Digits},
        .timeout = {},
    };
};
struct SetRinger : CallSignals<CtiLineRingerReq, CtiLineRingerResp> {
    static constexpr CallRequest row{
        .entry = "setRinger", .answerEntry = "setRingerResp",
        .session = {}, .manager = {},
        .line = {.answerFields = LH, .gate = Gate::Intercom, .refusalFields = LH, .refusalTo = To::Sender,
                 .restoresLineHandle = true},
        .timeout = {},
    };
};
// This row alone sends its refusal to To::Client; the speed-dial change uses To::Carried and the
// others To::Sender.
struct LineInfo : CallSignals<CtiLineInfoReq, CtiLineInfoRes> {
    static constexpr CallRequest row{
        .entry = "lineInfo", .answerEntry = "lineInfoResp",
        .session = {}, .manager = {},
        .line = {.answerFields = LH, .gate = Gate::None, .refusalFields = LH, .refusalTo = To::Client,
                 .restoresLineHandle = true},
        .timeout = {},
    };
};
struct PickupCall : CallSignals<CtiLineCallPickupRequest, CtiLineCallPickupResponse> {
    static constexpr CallRequest row{
        .entry = "pickupCall", .answerEntry = "pickupCallResp",
        .session = {}, .manager = {},
        .line = {.gate = Gate::None, .usageCheck = true, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = true},
        .timeout = {},
    };
};
// The three whose entries take more than the request.
struct CreatePersistentConnection
    : CallSignals<CtiLineCreatePersistentConnectionReq, CtiLineCreatePersistentConnectionRes> {
    // The two masks differ on purpose of use: an answer carries SH, a refusal LH. In
    // linefields::answerFrom these bits select mCtiInterface and mLineHandle.
    static constexpr CallRequest row{
        .entry = "createPersistentConnection", .answerEntry = "createPersistentConnectionResp",
        .session = {}, .manager = {},
        .line = {.answerFields = SH, .gate = Gate::Remote, .refusalFields = LH, .refusalTo = To::Sender,
                 .restoresLineHandle = true, .answerObjectTrace = true, .texts = answertexts::PersistentCreate},
        .timeout = {},
    };
};
struct DisconnectPersistentConnection
    : CallSignals<CtiLineDisconnectPersistentConnectionReq, CtiLineDisconnectPersistentConnectionRes> {
    static constexpr CallRequest row{
        .entry = "disconnectPersistentConnection", .answerEntry = "disconnectPersistentConnectionResp",
        .session = {}, .manager = {},
        .line = {.answerFields = CH | LH, .gate = Gate::Remote, .refusalFields = CH | LH, .refusalTo = To::Sender,
                 .restoresLineHandle = true, .answerObjectTrace = true,
                 .texts = answertexts::PersistentDisconnect},
        .timeout = {},
    };
};
// The request keeps two line handles, and linefields::lineHandle prefers mAppLineHandle, so the LH
// bit yields the application's handle and not the local one.
struct ChangeIntercomSpeeddial : CallSignals<CtiLineChangeIntercomSpeeddialReq, CtiLineChangeIntercomSpeeddialRes> {
    static constexpr CallRequest row{
        .entry = "changeIntercomSpeeddialReq", .answerEntry = "changeIntercomSpeeddialRes",
        .session = {}, .manager = {},
        .line = {.answerFields = LH | SH, .gate = Gate::NotIntercom, .refusalFields = SH | LH,
                 .refusalTo = To::Carried, .restoresLineHandle = true, .answerObjectTrace = true,
                 .texts = answertexts::OnLineUnsent},
        .timeout = {},
    };
};

}  // namespace callrequest
