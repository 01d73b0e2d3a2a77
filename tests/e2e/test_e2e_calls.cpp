// Calls as a CTI application makes and controls them through the real
// programs, on one cluster for the suite: lines of the seeded phones (and a
// third phone the test adds) opened by the demo application user, calls
// between them at the stand-in, and every event the application hears on
// each line.

#include "E2eShared.h"

using namespace e2e;

namespace {

// The cluster of the calls, on the embedded database.
class CallsCluster : public ThreeLineCluster {
public:
    plexor::test::Backend backend() const override { return plexor::test::Backend::SQLite; }
};

class Calls : public ThreeLineSuite<CallsCluster> {
protected:
    App& app() { return cluster().app; }
    const Line& a() { return cluster().a; }
    const Line& b() { return cluster().b; }
    const Line& c() { return cluster().c; }

    // from dials to's number; to's line rings and answers.
    std::optional<std::pair<Handle, Handle>> connect(const Line& from, const Line& to)
    {
        return answeredCall(app(), cluster().allocateGlobalCallHandle(app()), from, to);
    }
    // from's line sets up a consult call of the kind (transfer or
    // conference) to to's number, which answers.
    std::optional<Handle> consult(const std::string& request, const Line& from, Handle call, const Line& to,
                                  Handle* toCall)
    {
        return consultCall(app(), cluster().allocateGlobalCallHandle(app()), request, from, call, to, toCall);
    }
};

}  // namespace

// 1001 calls 1002: new call and ringback on the caller's line, new call
// offering on the callee's, connected on both once it answers; the caller
// hangs up and both lines see the call go.
TEST_F(Calls, ABasicCallIsMadeAnsweredAndHungUp)
{
    const auto calls = connect(a(), b());
    ASSERT_TRUE(calls.has_value());
    callRequest(app(), "LineCallDisconnectRequest", a(), calls->first);
    EXPECT_TRUE(state(app(), a(), kIdle, calls->first));
    EXPECT_TRUE(state(app(), b(), kIdle, calls->second));
}

// The caller holds the call and takes it back; the other line stays
// connected.
TEST_F(Calls, AConnectedCallIsHeldAndRetrieved)
{
    const auto calls = connect(a(), b());
    ASSERT_TRUE(calls.has_value());
    callRequest(app(), "LineCallHoldRequest", a(), calls->first);
    EXPECT_TRUE(state(app(), a(), kOnhold, calls->first));
    callRequest(app(), "LineCallUnHoldRequest", a(), calls->first);
    EXPECT_TRUE(state(app(), a(), kConnected, calls->first));
    callRequest(app(), "LineCallDisconnectRequest", b(), calls->second);
    EXPECT_TRUE(state(app(), a(), kIdle, calls->first));
    EXPECT_TRUE(state(app(), b(), kIdle, calls->second));
}

// 1001 talks to 1002, consults 1003 and transfers: 1002 and 1003 are left
// talking, 1001's two calls go idle.
TEST_F(Calls, AConsultTransferLeavesTheOtherTwoTalking)
{
    const auto calls = connect(a(), b());
    ASSERT_TRUE(calls.has_value());
    Handle atC{0, 0};
    const auto consultCall = consult("LineCallSetupTransferRequest", a(), calls->first, c(), &atC);
    ASSERT_TRUE(consultCall.has_value());
    callRequest(app(), "LineCallCompleteTransferRequest", a(), calls->first,
                qbetest::Message().with("mConsultCallHandle", consultCall->first, consultCall->second));
    EXPECT_TRUE(state(app(), a(), kIdle, calls->first));
    EXPECT_TRUE(state(app(), a(), kIdle, *consultCall));
    EXPECT_TRUE(app().hears("LineCallTransferStartedEvent", kFrameMs));
    EXPECT_TRUE(app().hears("LineCallTransferEndedEvent", kFrameMs));
    // The two left talk on; 1003 hangs up and both go idle.
    callRequest(app(), "LineCallDisconnectRequest", c(), atC);
    EXPECT_TRUE(state(app(), c(), kIdle, atC));
    EXPECT_TRUE(state(app(), b(), kIdle));
}

// 1001 talks to 1002, consults 1003 and joins the three in a conference;
// then 1001 drops 1003 from it, and hangs up on 1002.
TEST_F(Calls, AThreePartyConferenceIsMadeAndAPartyDropped)
{
    const auto calls = connect(a(), b());
    ASSERT_TRUE(calls.has_value());
    Handle atC{0, 0};
    const auto consultCall = consult("LineCallSetupConferenceRequest", a(), calls->first, c(), &atC);
    ASSERT_TRUE(consultCall.has_value());
    callRequest(app(), "LineCallCompleteConferenceRequest", a(), calls->first,
                qbetest::Message().with("mConsultCallHandle", consultCall->first, consultCall->second));
    EXPECT_TRUE(app().hears("LineCallConferenceStartedEvent", kFrameMs));
    EXPECT_TRUE(app().hears("LineCallConferenceStateChangedEvent", kFrameMs));
    callRequest(app(), "LineCallConferenceDropPartyRequest", a(), calls->first,
                qbetest::Message().with("mPartyToDropCH", atC.first, atC.second));
    EXPECT_TRUE(state(app(), c(), kIdle, atC));
    callRequest(app(), "LineCallDisconnectRequest", b(), calls->second);
    EXPECT_TRUE(state(app(), b(), kIdle));
    EXPECT_TRUE(state(app(), a(), kIdle));
}
