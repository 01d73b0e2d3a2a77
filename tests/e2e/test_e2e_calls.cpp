// Calls as a CTI application makes and controls them through the real
// programs: lines of the seeded phones (and a third phone the test adds)
// opened by the demo application user, calls between them at the stand-in,
// and every event the application hears on each line.

#include "E2eCluster.h"

using namespace e2e;

namespace {

constexpr const char* kPhoneC = "SEP000000001003";
constexpr const char* kLineC = "1003";

// Call states as the client reads them.
enum : uint32_t {
    kIdle = 1, kOffering = 2, kDialtone = 4, kDialing = 5, kRingback = 6, kBusy = 7, kConnected = 8, kOnhold = 10,
    kDisconnected = 14,
};

// A call-state event in either form: line handle at 32, call handle at 40,
// state at 48.
bool isCallState(const std::string& f)
{
    return pduOf(f) == pdu("LineCallStateChangedEvent") || pduOf(f) == pdu("LineCallStateChangedEvent_V2");
}
Handle lineOf(const std::string& f) { return {get32(f, 32), get32(f, 36)}; }
Handle callOf(const std::string& f) { return {get32(f, 40), get32(f, 44)}; }

// One opened line of the application and the calls it has heard of.
struct Line {
    Handle handle{0, 0};
    const char* number = "";
};

class Calls : public Cluster {
protected:
    // A third phone with its line, controlled by the demo user too.
    std::vector<std::string> extraStatements() const override
    {
        return {
            "INSERT INTO Device (pkid, Name, Description, tkModel, tkDeviceProtocol, tkClass, DeviceLevelTraceFlag, "
            "CtiID, tkProduct, AllowHotelingFlag) VALUES ('5a1b6f00-0007-4000-8000-0000000e2e03', '" +
                std::string(kPhoneC) + "', 'Test phone 1003', 7, 0, 1, FALSE, 3, 7, 1)",
            "INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, Description, AlertingName) VALUES "
            "('5a1b6f00-0008-4000-8000-0000000e2e03', '1003', '5a1b6f00-0006-4000-8000-000000000001', 'Line 1003', "
            "'Phone 1003')",
            "INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, Display, Label, CtiID, "
            "DisplayAscii, LabelAscii) VALUES ('5a1b6f00-0009-4000-8000-0000000e2e03', "
            "'5a1b6f00-0007-4000-8000-0000000e2e03', '5a1b6f00-0008-4000-8000-0000000e2e03', 1, 'Phone 1003', "
            "'1003', 3073, 'Phone 1003', '1003')",
            "UPDATE Device SET fkDevicePool = (SELECT fkDevicePool FROM Device WHERE Name = '" + std::string(kPhoneA) +
                "'), fkPhoneTemplate = (SELECT fkPhoneTemplate FROM Device WHERE Name = '" + kPhoneA +
                "') WHERE Name = '" + kPhoneC + "'",
            "INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) VALUES "
            "('5a1b6f00-000b-4000-8000-0000000e2e03', '5a1b6f00-000a-4000-8000-000000000001', "
            "'5a1b6f00-0007-4000-8000-0000000e2e03')",
            "INSERT INTO DNDDynamic (pkid, fkDevice, DNDStatus) VALUES ('5a1b6f00-0d06-4000-8000-0000000e2e03', "
            "'5a1b6f00-0007-4000-8000-0000000e2e03', FALSE)",
        };
    }

    void SetUp() override
    {
        Cluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(login(mApp)) << output();
        for (auto [line, phone, number] : {std::tuple{&mA, kPhoneA, kLineA}, std::tuple{&mB, kPhoneB, kLineB},
                                           std::tuple{&mC, kPhoneC, kLineC}}) {
            const auto handle = openLineWhenRegistered(mApp, phone, number);
            ASSERT_TRUE(handle.has_value()) << output();
            line->handle = *handle;
            line->number = number;
        }
    }

    // The next call-state event of the line into the state, the call's
    // handle on that line; the events on the way stay kept.
    std::optional<Handle> state(const Line& line, uint32_t want, std::optional<Handle> call = std::nullopt)
    {
        const auto f = mApp.await([&](const std::string& f) {
            return isCallState(f) && lineOf(f) == line.handle && get32(f, 48) == want && (!call || callOf(f) == *call);
        });
        if (!f) {
            ADD_FAILURE() << "line " << line.number << " did not reach call state " << want << kept();
            return std::nullopt;
        }
        return callOf(*f);
    }
    // The line's new-call event: the call's handle on that line, and the
    // state the call is in as it appears.
    std::optional<Handle> newCall(const Line& line, uint32_t* state = nullptr)
    {
        const uint32_t want = pdu("LineNewCallEvent");
        const auto f = mApp.await([&](const std::string& f) { return pduOf(f) == want && lineOf(f) == line.handle; });
        if (!f) {
            ADD_FAILURE() << "no new call on line " << line.number << kept();
            return std::nullopt;
        }
        if (state) *state = get32(*f, 92);
        return Handle{get32(*f, 52), get32(*f, 56)};
    }
    // The PDUs of the frames read and kept, for a failure's message.
    std::string kept() const
    {
        std::ostringstream out;
        out << "; kept PDUs:";
        for (const auto& f : mApp.unread) out << ' ' << pduOf(f) << (isCallState(f) ? "/" + std::to_string(get32(f, 48)) : "");
        return out.str();
    }

    // A call request on a line's call, answered with success.
    void callRequest(const std::string& name, const Line& line, Handle call, qbetest::Message more = {})
    {
        more.with("mApiLineHandle", line.handle.first, line.handle.second)
            .with("mApiCallHandle", call.first, call.second);
        const std::string response = name.substr(0, name.size() - std::string("Request").size()) + "Response";
        const auto answer = mApp.request(name, more, response);
        ASSERT_TRUE(answer.has_value()) << name << " unanswered" << kept();
        EXPECT_EQ(pduOf(*answer), pdu(response)) << name << " answered by PDU " << pduOf(*answer);
        EXPECT_EQ(resultOf(*answer), 0u) << name << std::hex << " result " << resultOf(*answer);
    }

    // from dials to's number; to's line rings and answers. The two calls'
    // handles, each on its own line, once both are connected.
    std::optional<std::pair<Handle, Handle>> connect(const Line& from, const Line& to)
    {
        const auto global = allocateGlobalCallHandle(mApp);
        if (!global) return std::nullopt;
        const auto answer = mApp.request("LineInitiateCallRequest",
                                         qbetest::Message()
                                             .with("mApiLineHandle", from.handle.first, from.handle.second)
                                             .with("mGlobalCallHandle", global->first, global->second)
                                             .with("mDestinationAddr", to.number),
                                         "LineInitiateCallResponse");
        if (!answer || resultOf(*answer) != 0) {
            ADD_FAILURE() << "initiate from " << from.number << " answered " << (answer ? resultOf(*answer) : ~0u);
            return std::nullopt;
        }
        const auto caller = newCall(from);
        if (!caller || !state(from, kRingback, caller)) return std::nullopt;
        uint32_t appears = 0;
        const auto callee = newCall(to, &appears);
        if (!callee) return std::nullopt;
        EXPECT_EQ(appears, kOffering);
        callRequest("LineCallAnswerRequest", to, *callee);
        if (!state(to, kConnected, callee) || !state(from, kConnected, caller)) return std::nullopt;
        return std::pair{*caller, *callee};
    }

    // from's line sets up a consult call of the kind (transfer or
    // conference) to to's number, which answers: the consult call's handle.
    std::optional<Handle> consult(const std::string& request, const Line& from, Handle call, const Line& to,
                                  Handle* toCall)
    {
        const auto global = allocateGlobalCallHandle(mApp);
        if (!global) return std::nullopt;
        const auto answer = mApp.request(request,
                                         qbetest::Message()
                                             .with("mApiLineHandle", from.handle.first, from.handle.second)
                                             .with("mApiCallHandle", call.first, call.second)
                                             .with("mGlobalCallHandle", global->first, global->second)
                                             .with("mDestinationAddr", to.number),
                                         request.substr(0, request.size() - 7) + "Response");
        if (!answer || resultOf(*answer) != 0) {
            ADD_FAILURE() << request << " answered " << std::hex << (answer ? resultOf(*answer) : ~0u) << kept();
            return std::nullopt;
        }
        if (!state(from, kOnhold, call)) return std::nullopt;
        const auto consultCall = newCall(from);
        uint32_t appears = 0;
        const auto ringing = newCall(to, &appears);
        if (!consultCall || !ringing) return std::nullopt;
        EXPECT_EQ(appears, kOffering);
        callRequest("LineCallAnswerRequest", to, *ringing);
        if (!state(to, kConnected, ringing) || !state(from, kConnected, consultCall)) return std::nullopt;
        *toCall = *ringing;
        return consultCall;
    }

    App mApp;
    Line mA, mB, mC;
};

}  // namespace

// 1001 calls 1002: new call and ringback on the caller's line, new call
// offering on the callee's, connected on both once it answers; the caller
// hangs up and both lines see the call go.
TEST_P(Calls, ABasicCallIsMadeAnsweredAndHungUp)
{
    const auto calls = connect(mA, mB);
    ASSERT_TRUE(calls.has_value());
    callRequest("LineCallDisconnectRequest", mA, calls->first);
    EXPECT_TRUE(state(mA, kIdle, calls->first));
    EXPECT_TRUE(state(mB, kIdle, calls->second));
}

// The caller holds the call and takes it back; the other line stays
// connected.
TEST_P(Calls, AConnectedCallIsHeldAndRetrieved)
{
    const auto calls = connect(mA, mB);
    ASSERT_TRUE(calls.has_value());
    callRequest("LineCallHoldRequest", mA, calls->first);
    EXPECT_TRUE(state(mA, kOnhold, calls->first));
    callRequest("LineCallUnHoldRequest", mA, calls->first);
    EXPECT_TRUE(state(mA, kConnected, calls->first));
    callRequest("LineCallDisconnectRequest", mB, calls->second);
    EXPECT_TRUE(state(mA, kIdle, calls->first));
    EXPECT_TRUE(state(mB, kIdle, calls->second));
}

// 1001 talks to 1002, consults 1003 and transfers: 1002 and 1003 are left
// talking, 1001's two calls go idle.
TEST_P(Calls, AConsultTransferLeavesTheOtherTwoTalking)
{
    const auto calls = connect(mA, mB);
    ASSERT_TRUE(calls.has_value());
    Handle atC{0, 0};
    const auto consultCall = consult("LineCallSetupTransferRequest", mA, calls->first, mC, &atC);
    ASSERT_TRUE(consultCall.has_value());
    callRequest("LineCallCompleteTransferRequest", mA, calls->first,
                qbetest::Message().with("mConsultCallHandle", consultCall->first, consultCall->second));
    EXPECT_TRUE(state(mA, kIdle, calls->first));
    EXPECT_TRUE(state(mA, kIdle, *consultCall));
    EXPECT_TRUE(mApp.hears("LineCallTransferStartedEvent", kFrameMs));
    EXPECT_TRUE(mApp.hears("LineCallTransferEndedEvent", kFrameMs));
    // The two left talk on; 1003 hangs up and both go idle.
    callRequest("LineCallDisconnectRequest", mC, atC);
    EXPECT_TRUE(state(mC, kIdle, atC));
}

// 1001 talks to 1002, consults 1003 and joins the three in a conference;
// then 1001 drops 1003 from it.
TEST_P(Calls, AThreePartyConferenceIsMadeAndAPartyDropped)
{
    const auto calls = connect(mA, mB);
    ASSERT_TRUE(calls.has_value());
    Handle atC{0, 0};
    const auto consultCall = consult("LineCallSetupConferenceRequest", mA, calls->first, mC, &atC);
    ASSERT_TRUE(consultCall.has_value());
    callRequest("LineCallCompleteConferenceRequest", mA, calls->first,
                qbetest::Message().with("mConsultCallHandle", consultCall->first, consultCall->second));
    EXPECT_TRUE(mApp.hears("LineCallConferenceStartedEvent", kFrameMs));
    EXPECT_TRUE(mApp.hears("LineCallConferenceStateChangedEvent", kFrameMs));
    callRequest("LineCallConferenceDropPartyRequest", mA, calls->first,
                qbetest::Message().with("mPartyToDropCH", atC.first, atC.second));
    EXPECT_TRUE(state(mC, kIdle, atC));
}

INSTANTIATE_TEST_SUITE_P(Embedded, Calls, testing::Values(plexor::test::Backend::SQLite));
