#pragma once
// The line's and the opened line's requests that are not call requests of
// CallRequests.h but are gated, forwarded, refused and answered the same
// way: each described once by its signals and its line row. Shared code in
// ServerLineRelays.cpp and ServerOpenedLineRequests.cpp reads the row of
// either kind as Call::row.line.

#include "server/objects/CallRequests.h"

class CtiLineCallParkReq; class CtiLineCallParkRes; class CtiLineCallUnParkReq; class CtiLineCallUnParkRes;
class CtiLinePlayDTMF; class CtiLinePlayDTMFRes; class CtiLineRingerReq; class CtiLineRingerResp;
class CtiLineInfoReq; class CtiLineInfoRes; class CtiLineCallPickupRequest; class CtiLineCallPickupResponse;
class CtiLineCreatePersistentConnectionReq; class CtiLineCreatePersistentConnectionRes;
class CtiLineDisconnectPersistentConnectionReq; class CtiLineDisconnectPersistentConnectionRes;
class CtiLineChangeIntercomSpeeddialReq; class CtiLineChangeIntercomSpeeddialRes;

namespace callrequest {

struct ParkCall : CallSignals<CtiLineCallParkReq, CtiLineCallParkRes> {
    static constexpr CallRequest row{
        .entry = "parkCall", .answerEntry = "parkCallResp",
        .line = {.gate = Gate::None, .usageCheck = true, .refusalTo = To::Sender, .refusalTrace = Trace::Named},
    };
};
struct UnparkCall : CallSignals<CtiLineCallUnParkReq, CtiLineCallUnParkRes> {
    static constexpr CallRequest row{
        .entry = "unparkCall", .answerEntry = "unparkCallResp",
        .line = {.gate = Gate::Intercom, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = true},
    };
};
struct PlayDigits : CallSignals<CtiLinePlayDTMF, CtiLinePlayDTMFRes> {
    static constexpr CallRequest row{
        .entry = "playDTMF", .answerEntry = "playDTMFResp",
        .line = {.gate = Gate::Intercom, .refusalTo = To::Sender, .texts = answertexts::Digits},
    };
};
struct SetRinger : CallSignals<CtiLineRingerReq, CtiLineRingerResp> {
    static constexpr CallRequest row{
        .entry = "setRinger", .answerEntry = "setRingerResp",
        .line = {.answerFields = LH, .gate = Gate::Intercom, .refusalFields = LH, .refusalTo = To::Sender,
                 .restoresLineHandle = true},
    };
};
struct LineInfo : CallSignals<CtiLineInfoReq, CtiLineInfoRes> {
    static constexpr CallRequest row{
        .entry = "lineInfo", .answerEntry = "lineInfoResp",
        .line = {.answerFields = LH, .gate = Gate::None, .refusalFields = LH, .refusalTo = To::Client,
                 .restoresLineHandle = true},
    };
};
struct PickupCall : CallSignals<CtiLineCallPickupRequest, CtiLineCallPickupResponse> {
    static constexpr CallRequest row{
        .entry = "pickupCall", .answerEntry = "pickupCallResp",
        .line = {.gate = Gate::None, .usageCheck = true, .refusalTo = To::Sender, .refusalTrace = Trace::Named,
                 .restoresLineHandle = true},
    };
};
// The three whose entries take more than the request.
struct CreatePersistentConnection
    : CallSignals<CtiLineCreatePersistentConnectionReq, CtiLineCreatePersistentConnectionRes> {
    static constexpr CallRequest row{
        .entry = "createPersistentConnection", .answerEntry = "createPersistentConnectionResp",
        .line = {.answerFields = SH, .gate = Gate::Remote, .refusalFields = LH, .refusalTo = To::Sender,
                 .restoresLineHandle = true, .answerObjectTrace = true, .texts = answertexts::PersistentCreate},
    };
};
struct DisconnectPersistentConnection
    : CallSignals<CtiLineDisconnectPersistentConnectionReq, CtiLineDisconnectPersistentConnectionRes> {
    static constexpr CallRequest row{
        .entry = "disconnectPersistentConnection", .answerEntry = "disconnectPersistentConnectionResp",
        .line = {.answerFields = CH | LH, .gate = Gate::Remote, .refusalFields = CH | LH, .refusalTo = To::Sender,
                 .restoresLineHandle = true, .answerObjectTrace = true,
                 .texts = answertexts::PersistentDisconnect},
    };
};
struct ChangeIntercomSpeeddial : CallSignals<CtiLineChangeIntercomSpeeddialReq, CtiLineChangeIntercomSpeeddialRes> {
    static constexpr CallRequest row{
        .entry = "changeIntercomSpeeddialReq", .answerEntry = "changeIntercomSpeeddialRes",
        .line = {.answerFields = LH | SH, .gate = Gate::NotIntercom, .refusalFields = SH | LH,
                 .refusalTo = To::Carried, .restoresLineHandle = true, .answerObjectTrace = true,
                 .texts = answertexts::OnLineUnsent},
    };
};

}  // namespace callrequest
