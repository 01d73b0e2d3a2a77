// Calls up when the call-control node dies: the node is killed while a
// call between two opened lines is connected, and the application hears
// each of its calls orphaned as the lines go out of service, then idle
// once the node has stayed away for the hold time; none is left
// "connected" at the client.

#include "E2eShared.h"

using namespace e2e;

namespace {

class NodeLoss : public Cluster {
protected:
    void SetUp() override
    {
        Cluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(login(app)) << output();
        for (auto [line, phone, number] : {std::tuple{&a, kPhoneA, kLineA}, std::tuple{&b, kPhoneB, kLineB}}) {
            const auto handle = openLineWhenRegistered(app, phone, number);
            ASSERT_TRUE(handle.has_value()) << output();
            *line = {*handle, number};
        }
    }
    // The next frame of the PDU for the call on the line.
    std::optional<std::string> heard(const char* pduName, const Line& line, Handle call)
    {
        const uint32_t want = pdu(pduName);
        return app.await([&](const std::string& f) {
            return pduOf(f) == want && lineOf(f) == line.handle && callOf(f) == call;
        });
    }

    App app;
    Line a, b;
};

constexpr uint32_t kOrphanPaused = 1;

}  // namespace

TEST_P(NodeLoss, CallsOfAKilledNodeAreReportedOrphanedThenIdle)
{
    const auto calls = answeredCall(app, allocateGlobalCallHandle(app), a, b);
    ASSERT_TRUE(calls.has_value()) << kept(app);
    mSim.stop(SIGKILL);
    for (const auto& [line, call] : {std::pair{a, calls->first}, std::pair{b, calls->second}}) {
        SCOPED_TRACE(line.number);
        const auto orphaned = heard("CallOrphanStatusEvent", line, call);
        ASSERT_TRUE(orphaned) << kept(app);
        EXPECT_EQ(get32(*orphaned, 48), kOrphanPaused);
        EXPECT_TRUE(state(app, line, kIdle, call));
        const uint32_t outOfService = pdu("LineOutOfServiceEvent");
        EXPECT_TRUE(app.await([&](const std::string& f) {
            return pduOf(f) == outOfService && lineOf(f) == line.handle;
        })) << kept(app);
    }
}

INSTANTIATE_TEST_SUITE_P(Embedded, NodeLoss, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, NodeLoss, testing::Values(plexor::test::Backend::PostgreSQL));
