// Calls across an outage of the link to a node: phone 1001 is at the node
// whose link to the server drops, 1002 at a second node that stays linked.
// The application hears the call paused on 1001's line while the link is
// down. When it returns, a call the node kept resumes and can be ended as
// before; a call that ended meanwhile (hung up at 1002) goes Idle on 1001's
// line and is not announced again under its handle. A call the node kept
// through an outage longer than the server's hold (shortened here) ends
// at the hold and stays ended when the node lists it again.

#include "E2eShared.h"

using namespace e2e;

namespace {

constexpr uint32_t kPaused = 1, kResumed = 0;
// The server's hold of a node's calls over its outage, for these tests.
constexpr int kHoldMs = 12000;

class OutageCalls : public ScriptedCluster {
protected:
    std::vector<std::string> simArguments() override
    {
        std::vector<std::string> args = ScriptedCluster::simArguments();
        args.insert(args.end(), {"--register", kPhoneA});
        return args;
    }
    std::optional<std::vector<std::string>> secondNodeArguments() const override
    {
        return std::vector<std::string>{"--register", kPhoneB};
    }
    void SetUp() override
    {
        mEnv.emplace_back("PLEXOR_OUTAGE_HOLD_MS", std::to_string(kHoldMs));
        ScriptedCluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(login(app)) << output();
        for (auto [line, phone, number] : {std::tuple{&a, kPhoneA, kLineA}, std::tuple{&b, kPhoneB, kLineB}}) {
            const auto handle = openLineWhenRegistered(app, phone, number);
            ASSERT_TRUE(handle.has_value()) << output();
            *line = {*handle, number};
        }
        // A call placed before its line is in service would reach it as an
        // existing call.
        for (const Line* line : {&a, &b})
            ASSERT_TRUE(on("LineInServiceEvent", *line, std::nullopt, 60000)) << line->number << kept(app);
    }
    // The next frame of the PDU on the line, of the call when one is named.
    std::optional<std::string> on(const char* name, const Line& line, std::optional<Handle> call = std::nullopt,
                                  int ms = kFrameMs)
    {
        const uint32_t want = pdu(name);
        return app.await(
            [&](const std::string& f) { return pduOf(f) == want && lineOf(f) == line.handle && (!call || callOf(f) == *call); },
            ms);
    }
    // The call at 1001 hears the link drop: paused, then the line out of service.
    void linkDrops(Handle call)
    {
        // What the call's set-up left unread is not what the outage brings.
        app.unread.clear();
        dropServerLink();
        const auto paused = on("CallOrphanStatusEvent", a, call);
        ASSERT_TRUE(paused) << kept(app);
        EXPECT_EQ(get32(*paused, 48), kPaused);
        ASSERT_TRUE(on("LineOutOfServiceEvent", a)) << kept(app);
    }
    // The link is back and 1001's line in service with its snapshot done.
    void linkReturns()
    {
        restoreServerLink();
        ASSERT_TRUE(on("LineInServiceEvent", a, std::nullopt, 60000)) << kept(app);
        ASSERT_TRUE(on("ExistingCallCompletedEvent", a)) << kept(app);
    }
    // No frame kept for the call on 1001's line announces it again.
    void notAnnouncedAgain(Handle call)
    {
        for (const std::string& f : app.unread)
            EXPECT_FALSE(lineOf(f) == a.handle && callOf(f) == call &&
                         (pduOf(f) == pdu("LineExistingCallEvent") || pduOf(f) == pdu("LineNewCallEvent") ||
                          isCallState(f)))
                << "PDU " << pduOf(f) << " for the call after the outage" << kept(app);
    }
    uint32_t activeCalls(const Line& line)
    {
        const auto info = app.request("LineGetInfoRequest",
                                      qbetest::Message().with("mApiLineHandle", line.handle.first, line.handle.second),
                                      "LineGetInfoResponse");
        if (!info || pduOf(*info) != pdu("LineGetInfoResponse")) {
            ADD_FAILURE() << "no line information" << kept(app);
            return 0xFFFFFFFF;
        }
        return qbetest::decode(*info)->word("mNumActiveCalls");
    }

    App app;
    Line a, b;
};

}  // namespace

TEST_P(OutageCalls, ACallTheNodeKeptResumesAndEndsAsBefore)
{
    const auto calls = answeredCall(app, allocateGlobalCallHandle(app), a, b);
    ASSERT_TRUE(calls.has_value()) << kept(app);
    linkDrops(calls->first);
    // Out of service, the call's requests are refused by the server itself.
    const auto refused = callRequestAnswer(app, "LineCallHoldRequest", a, calls->first);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->second, 0u);
    linkReturns();
    const auto resumed = on("CallOrphanStatusEvent", a, calls->first);
    ASSERT_TRUE(resumed) << kept(app);
    EXPECT_EQ(get32(*resumed, 48), kResumed);
    notAnnouncedAgain(calls->first);
    EXPECT_EQ(activeCalls(a), 1u);
    const auto hungUp = callRequestAnswer(app, "LineCallDisconnectRequest", a, calls->first);
    ASSERT_TRUE(hungUp);
    EXPECT_EQ(hungUp->second, 0u) << std::hex << hungUp->second;
    EXPECT_TRUE(state(app, a, kIdle, calls->first));
    EXPECT_TRUE(state(app, b, kIdle, calls->second));
}

TEST_P(OutageCalls, ACallEndedWhileTheLinkWasDownGoesIdleAndStaysEnded)
{
    const auto calls = answeredCall(app, allocateGlobalCallHandle(app), a, b);
    ASSERT_TRUE(calls.has_value()) << kept(app);
    linkDrops(calls->first);
    // 1002's node is still linked: the call ends there, and at 1001's node
    // through their own link, while the server cannot hear 1001's.
    callRequest(app, "LineCallDisconnectRequest", b, calls->second);
    EXPECT_TRUE(state(app, b, kIdle, calls->second));
    linkReturns();
    EXPECT_TRUE(state(app, a, kIdle, calls->first));
    notAnnouncedAgain(calls->first);
    EXPECT_EQ(activeCalls(a), 0u);
    const auto held = callRequestAnswer(app, "LineCallHoldRequest", a, calls->first);
    ASSERT_TRUE(held);
    EXPECT_NE(held->second, 0u) << "a hold on the ended call's handle succeeded";
    // The line works again.
    const auto again = answeredCall(app, allocateGlobalCallHandle(app), a, b);
    ASSERT_TRUE(again.has_value()) << kept(app);
    callRequest(app, "LineCallDisconnectRequest", a, again->first);
    EXPECT_TRUE(state(app, a, kIdle, again->first));
    EXPECT_TRUE(state(app, b, kIdle, again->second));
}

TEST_P(OutageCalls, ACallTheHoldEndedStaysEndedWhenItsNodeListsItAgain)
{
    const auto calls = answeredCall(app, allocateGlobalCallHandle(app), a, b);
    ASSERT_TRUE(calls.has_value()) << kept(app);
    linkDrops(calls->first);
    // The node keeps the call; the hold ends it for the application.
    EXPECT_TRUE(state(app, a, kIdle, calls->first)) << kept(app);
    app.unread.clear();
    linkReturns();
    notAnnouncedAgain(calls->first);
    EXPECT_EQ(activeCalls(a), 0u) << "the line query lists the ended call";
    // 1002 still has it; once it hangs up, 1001's line hears nothing more of it.
    callRequest(app, "LineCallDisconnectRequest", b, calls->second);
    EXPECT_TRUE(state(app, b, kIdle, calls->second));
    EXPECT_EQ(activeCalls(a), 0u);
    notAnnouncedAgain(calls->first);
}

INSTANTIATE_TEST_SUITE_P(Embedded, OutageCalls, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, OutageCalls, testing::Values(plexor::test::Backend::PostgreSQL));
