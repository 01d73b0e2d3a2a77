// A cluster of two call-control nodes on one configuration database: phone
// 1001 registers at the server's own node, phone 1002 at a second node on
// an address of its own. The application opens a line on each and calls
// from one to the other.

#include "E2eShared.h"

using namespace e2e;

namespace {

class TwoNodeCluster : public Cluster {
public:
    plexor::test::Backend backend() const override { return plexor::test::Backend::SQLite; }
    std::vector<std::string> simArguments() override { return {"--register", kPhoneA}; }
    std::optional<std::vector<std::string>> secondNodeArguments() const override
    {
        return std::vector<std::string>{"--register", kPhoneB};
    }

    void SetUp() override
    {
        Cluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(login(app)) << output();
        for (auto [line, phone, number] : {std::tuple{&a, kPhoneA, kLineA}, std::tuple{&b, kPhoneB, kLineB}}) {
            const auto handle = openLineInService(app, phone, number);
            ASSERT_TRUE(handle.has_value()) << output();
            *line = {*handle, number};
        }
    }
    using Cluster::allocateGlobalCallHandle;

    App app;
    Line a, b;
};

class TwoNodes : public SharedCluster<TwoNodeCluster> {
protected:
    App& app() { return cluster().app; }
};

}  // namespace

// 1001 at the first node calls 1002 at the second; 1002 answers, holds and
// takes the call back, and hangs up: the application hears each step on
// both lines, whose requests reach the node each phone is at.
TEST_F(TwoNodes, ACallBetweenLinesOnTwoNodesIsHeardOnBoth)
{
    auto& k = cluster();
    const auto calls = answeredCall(app(), k.allocateGlobalCallHandle(app()), k.a, k.b);
    ASSERT_TRUE(calls.has_value());
    callRequest(app(), "LineCallHoldRequest", k.b, calls->second);
    EXPECT_TRUE(state(app(), k.b, kOnhold, calls->second));
    callRequest(app(), "LineCallUnHoldRequest", k.b, calls->second);
    EXPECT_TRUE(state(app(), k.b, kConnected, calls->second));
    callRequest(app(), "LineCallDisconnectRequest", k.b, calls->second);
    EXPECT_TRUE(state(app(), k.b, kIdle, calls->second));
    EXPECT_TRUE(state(app(), k.a, kIdle, calls->first));
}
