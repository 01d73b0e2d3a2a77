// Calls across a node's outage: the stand-in's link to the server drops
// while a call is connected and comes back with the call still up at the
// node. The application was told the call ended; it is not told of it
// again under the handle it saw end, its line queries do not list it, and
// requests on that handle are refused.

#include "E2eCalls.h"
#include "E2eStandIn.h"

using namespace e2e;

namespace {

class OutageCalls : public ScriptedCluster {
protected:
    plexor::test::Backend backend() const override { return plexor::test::Backend::SQLite; }
    void SetUp() override
    {
        ScriptedCluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(login(app)) << output();
        for (auto [line, phone, number] : {std::tuple{&a, kPhoneA, kLineA}, std::tuple{&b, kPhoneB, kLineB}}) {
            const auto handle = openLineWhenRegistered(app, phone, number);
            ASSERT_TRUE(handle.has_value()) << output();
            *line = {*handle, number};
        }
    }
    // The next frame of the PDU on the line.
    std::optional<std::string> on(const char* name, const Line& line, int ms = kFrameMs)
    {
        const uint32_t want = pdu(name);
        return app.await([&](const std::string& f) { return pduOf(f) == want && lineOf(f) == line.handle; }, ms);
    }

    App app;
    Line a, b;
};

}  // namespace

TEST_F(OutageCalls, ACallEndedByTheOutageIsNotAnnouncedAgainWhenTheLinkReturns)
{
    const auto calls = answeredCall(app, allocateGlobalCallHandle(app), a, b);
    ASSERT_TRUE(calls.has_value()) << kept(app);
    dropServerLink();
    for (const auto& [line, call] : {std::pair{a, calls->first}, std::pair{b, calls->second}}) {
        SCOPED_TRACE(line.number);
        EXPECT_TRUE(state(app, line, kIdle, call));
        EXPECT_TRUE(on("LineOutOfServiceEvent", line)) << kept(app);
    }
    // What came before (the login's in-service events and snapshots) is
    // not what the return brings.
    app.unread.clear();
    restoreServerLink();
    for (const auto& [line, call] : {std::pair{a, calls->first}, std::pair{b, calls->second}}) {
        SCOPED_TRACE(line.number);
        ASSERT_TRUE(on("LineInServiceEvent", line, 60000)) << kept(app);
        // The snapshot the line asks for once in service again ends
        // without the call the node still holds.
        ASSERT_TRUE(on("ExistingCallCompletedEvent", line)) << kept(app);
        const uint32_t existing = pdu("LineExistingCallEvent");
        for (const std::string& f : app.unread) {
            if (pduOf(f) != existing) continue;
            const auto m = qbetest::decode(f);
            ASSERT_TRUE(m);
            EXPECT_FALSE(m->handle("mApiLineHandle") == line.handle && m->handle("mApiCallHandle") == call)
                << "the ended call was announced again";
        }
        const auto info = app.request("LineGetInfoRequest",
                                      qbetest::Message().with("mApiLineHandle", line.handle.first, line.handle.second),
                                      "LineGetInfoResponse");
        ASSERT_TRUE(info.has_value());
        ASSERT_EQ(pduOf(*info), pdu("LineGetInfoResponse")) << std::hex << resultOf(*info);
        EXPECT_EQ(qbetest::decode(*info)->word("mNumActiveCalls"), 0u);
        const auto held = callRequestAnswer(app, "LineCallHoldRequest", line, call);
        ASSERT_TRUE(held.has_value());
        EXPECT_NE(held->second, 0u) << "a hold on the ended call's handle succeeded";
    }
}
