#pragma once
// Calls as an application sees them: its opened lines, the call events it
// hears on each, and the requests that make and control calls.

#include "E2eCluster.h"

#include <sstream>

namespace e2e {

inline constexpr const char* kPhoneC = "SEP000000001003";
inline constexpr const char* kLineC = "1003";

// Call states as the client reads them.
enum : uint32_t {
    kIdle = 1, kOffering = 2, kDialtone = 4, kDialing = 5, kRingback = 6, kBusy = 7, kConnected = 8, kOnhold = 10,
    kOnholdPending = 11, kTransferOnHold = 12, kTransferOnholdPending = 13, kDisconnected = 14, kRemoteInUse = 16,
};

// A third phone with its line, controlled by the demo user too.
inline std::vector<std::string> thirdPhoneStatements()
{
    const std::string c = kPhoneC, a = kPhoneA;
    return {
        "INSERT INTO Device (pkid, Name, Description, tkModel, tkDeviceProtocol, tkClass, DeviceLevelTraceFlag, "
        "CtiID, tkProduct, AllowHotelingFlag) VALUES ('5a1b6f00-0007-4000-8000-0000000e2e03', '" + c +
            "', 'Test phone 1003', 7, 0, 1, FALSE, 3, 7, 1)",
        "INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, Description, AlertingName) VALUES "
        "('5a1b6f00-0008-4000-8000-0000000e2e03', '1003', '5a1b6f00-0006-4000-8000-000000000001', 'Line 1003', "
        "'Phone 1003')",
        "INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, Display, Label, CtiID, "
        "DisplayAscii, LabelAscii) VALUES ('5a1b6f00-0009-4000-8000-0000000e2e03', "
        "'5a1b6f00-0007-4000-8000-0000000e2e03', '5a1b6f00-0008-4000-8000-0000000e2e03', 1, 'Phone 1003', "
        "'1003', 3073, 'Phone 1003', '1003')",
        "UPDATE Device SET fkDevicePool = (SELECT fkDevicePool FROM Device WHERE Name = '" + a +
            "'), fkPhoneTemplate = (SELECT fkPhoneTemplate FROM Device WHERE Name = '" + a + "') WHERE Name = '" +
            c + "'",
        "INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) VALUES "
        "('5a1b6f00-000b-4000-8000-0000000e2e03', '5a1b6f00-000a-4000-8000-000000000001', "
        "'5a1b6f00-0007-4000-8000-0000000e2e03')",
        "INSERT INTO DNDDynamic (pkid, fkDevice, DNDStatus) VALUES ('5a1b6f00-0d06-4000-8000-0000000e2e03', "
        "'5a1b6f00-0007-4000-8000-0000000e2e03', FALSE)",
    };
}

// A call-state event in either form: line handle at 32, call handle at 40,
// state at 48.
inline bool isCallState(const std::string& f)
{
    return pduOf(f) == pdu("LineCallStateChangedEvent") || pduOf(f) == pdu("LineCallStateChangedEvent_V2");
}
inline Handle lineOf(const std::string& f) { return {get32(f, 32), get32(f, 36)}; }
inline Handle callOf(const std::string& f) { return {get32(f, 40), get32(f, 44)}; }

// One opened line of an application.
struct Line {
    Handle handle{0, 0};
    const char* number = "";
};

// The PDUs of the frames an application read and kept, for a failure's
// message.
inline std::string kept(const App& app)
{
    std::ostringstream out;
    out << "; kept PDUs:";
    for (const auto& f : app.unread)
        out << ' ' << pduOf(f) << (isCallState(f) ? "/" + std::to_string(get32(f, 48)) : "");
    return out.str();
}

// The next call-state event of the line into the state, the call's handle
// on that line; the events on the way stay kept.
inline std::optional<Handle> state(App& app, const Line& line, uint32_t want, std::optional<Handle> call = std::nullopt)
{
    const auto f = app.await([&](const std::string& f) {
        return isCallState(f) && lineOf(f) == line.handle && get32(f, 48) == want && (!call || callOf(f) == *call);
    });
    if (!f) {
        ADD_FAILURE() << "line " << line.number << " did not reach call state " << want << kept(app);
        return std::nullopt;
    }
    return callOf(*f);
}
// The line's next new-call event, of the call with that global call handle
// when one is given: the call's handle on that line, the state it appears
// in, why it came and its parties' numbers.
struct NewCall {
    Handle call{0, 0};
    uint32_t state = 0;
    uint32_t reason = 0;
    std::string calling, called, lastRedirecting;
};
inline std::optional<NewCall> newCallOf(App& app, const Line& line, std::optional<Handle> global = std::nullopt)
{
    const uint32_t want = pdu("LineNewCallEvent");
    const auto f = app.await([&](const std::string& f) {
        return pduOf(f) == want && lineOf(f) == line.handle && (!global || Handle{get32(f, 60), get32(f, 64)} == *global);
    });
    const auto m = f ? qbetest::decode(*f) : std::nullopt;
    if (!m) {
        ADD_FAILURE() << "no new call on line " << line.number << kept(app);
        return std::nullopt;
    }
    return NewCall{m->handle("mCallHandle"), m->word("mState"), m->word("mReason"),
                   m->text("mCallingPartyInfo.dn"), m->text("mCalledPartyInfo.dn"),
                   m->text("mLastRedirectingPartyInfo.dn")};
}
// The handle of the call with that global call handle on the line, as its
// new-call event gives it.
inline std::optional<Handle> callOn(App& app, const Line& line, std::optional<Handle> global)
{
    if (!global) return std::nullopt;
    const auto n = newCallOf(app, line, global);
    if (!n) return std::nullopt;
    return n->call;
}
// The same, its handle and the state it appears in.
inline std::optional<Handle> newCall(App& app, const Line& line, uint32_t* appears = nullptr)
{
    const auto n = newCallOf(app, line);
    if (!n) return std::nullopt;
    if (appears) *appears = n->state;
    return n->call;
}

// A call request on a line's call: its answer's PDU and result, or none.
inline std::optional<std::pair<uint32_t, uint32_t>> callRequestAnswer(App& app, const std::string& name,
                                                                       const Line& line, Handle call,
                                                                       qbetest::Message more = {})
{
    more.with("mApiLineHandle", line.handle.first, line.handle.second).with("mApiCallHandle", call.first, call.second);
    const std::string response = name.substr(0, name.size() - std::string("Request").size()) + "Response";
    const auto answer = app.request(name, more, response);
    if (!answer) return std::nullopt;
    return std::pair{pduOf(*answer), resultOf(*answer)};
}
// A call request answered with success.
inline void callRequest(App& app, const std::string& name, const Line& line, Handle call, qbetest::Message more = {})
{
    const std::string response = name.substr(0, name.size() - std::string("Request").size()) + "Response";
    const auto answer = callRequestAnswer(app, name, line, call, std::move(more));
    ASSERT_TRUE(answer.has_value()) << name << " unanswered" << kept(app);
    EXPECT_EQ(answer->first, pdu(response)) << name << " answered by PDU " << answer->first;
    EXPECT_EQ(answer->second, 0u) << name << std::hex << " result " << answer->second;
}

// The initiate request from a line to a number: its answer's result, or
// none when no answer came.
inline std::optional<uint32_t> initiate(App& app, Handle global, const Line& from, const char* number)
{
    const auto answer = app.request("LineInitiateCallRequest",
                                    qbetest::Message()
                                        .with("mApiLineHandle", from.handle.first, from.handle.second)
                                        .with("mGlobalCallHandle", global.first, global.second)
                                        .with("mDestinationAddr", number),
                                    "LineInitiateCallResponse");
    if (!answer) return std::nullopt;
    return resultOf(*answer);
}

// from dials to's number under the global call handle and it rings there:
// the call's handle on each line, the caller hearing ringback.
inline std::optional<std::pair<Handle, Handle>> ringingCall(App& app, std::optional<Handle> global, const Line& from,
                                                            const Line& to)
{
    if (!global) {
        ADD_FAILURE() << "no global call handle for a call from " << from.number;
        return std::nullopt;
    }
    const auto result = initiate(app, *global, from, to.number);
    if (result != 0u) {
        ADD_FAILURE() << "initiate from " << from.number << " answered " << std::hex << result.value_or(~0u);
        return std::nullopt;
    }
    const auto caller = newCall(app, from);
    if (!caller || !state(app, from, kRingback, caller)) return std::nullopt;
    uint32_t appears = 0;
    const auto callee = newCall(app, to, &appears);
    if (!callee) return std::nullopt;
    EXPECT_EQ(appears, kOffering);
    return std::pair{*caller, *callee};
}

// from dials to's number under the global call handle and to answers: the
// call's handle on each line once both are connected.
inline std::optional<std::pair<Handle, Handle>> answeredCall(App& app, std::optional<Handle> global, const Line& from,
                                                             const Line& to)
{
    const auto calls = ringingCall(app, global, from, to);
    if (!calls) return std::nullopt;
    callRequest(app, "LineCallAnswerRequest", to, calls->second);
    if (!state(app, to, kConnected, calls->second) || !state(app, from, kConnected, calls->first)) return std::nullopt;
    return calls;
}

// The line's call redirected to a number, for the reason (0 a deflection,
// 1 a blind transfer): the answer's PDU and result, or none.
inline std::optional<std::pair<uint32_t, uint32_t>> redirect(App& app, const Line& line, Handle call,
                                                             const char* number, uint32_t reason)
{
    return callRequestAnswer(app, "LineCallRedirectRequest", line, call,
                             qbetest::Message()
                                 .with("mDestinationAddr", number)
                                 .with("mRedirectReason", reason)
                                 .with("mFeaturePriority", 1u));
}

// from's line sets up a consult call of the request's kind (transfer or
// conference) from its call to to's number under the global call handle,
// and to answers: the consult call's handle, and to's in toCall.
inline std::optional<Handle> consultCall(App& app, std::optional<Handle> global, const std::string& request,
                                         const Line& from, Handle call, const Line& to, Handle* toCall)
{
    if (!global) {
        ADD_FAILURE() << "no global call handle for a consult call from " << from.number;
        return std::nullopt;
    }
    const std::string response = request.substr(0, request.size() - std::string("Request").size()) + "Response";
    const auto answer = app.request(request,
                                    qbetest::Message()
                                        .with("mApiLineHandle", from.handle.first, from.handle.second)
                                        .with("mApiCallHandle", call.first, call.second)
                                        .with("mGlobalCallHandle", global->first, global->second)
                                        .with("mDestinationAddr", to.number),
                                    response);
    if (!answer || resultOf(*answer) != 0) {
        ADD_FAILURE() << request << " answered " << std::hex << (answer ? resultOf(*answer) : ~0u) << kept(app);
        return std::nullopt;
    }
    // A transfer's first call is held for the transfer, a conference's plainly.
    const bool transfer = request.find("Transfer") != std::string::npos;
    if (!state(app, from, transfer ? kTransferOnHold : kOnhold, call)) return std::nullopt;
    const auto consult = newCall(app, from);
    uint32_t appears = 0;
    const auto ringing = newCall(app, to, &appears);
    if (!consult || !ringing) return std::nullopt;
    EXPECT_EQ(appears, kOffering);
    callRequest(app, "LineCallAnswerRequest", to, *ringing);
    if (!state(app, to, kConnected, ringing) || !state(app, from, kConnected, consult)) return std::nullopt;
    *toCall = *ringing;
    return consult;
}

}  // namespace e2e
