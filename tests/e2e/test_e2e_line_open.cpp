// The road a CTI application takes through the real programs, on one
// cluster for the suite: it logs in as the demo application user and opens
// a line of the seeded cluster.

#include "E2eShared.h"

using namespace e2e;

namespace {
struct LineOpenCluster : Cluster {
    plexor::test::Backend backend() const override { return plexor::test::Backend::SQLite; }
    using Cluster::login;
    using Cluster::openLine;
    using Cluster::openLineWhenRegistered;
    using Cluster::output;
};
class LineOpen : public SharedCluster<LineOpenCluster> {};
}  // namespace

// The client logs in through the real programs, and its line open of a
// seeded phone's line comes back answered, as success or with a result code.
TEST_F(LineOpen, AClientLogsInAndItsLineOpenIsAnswered)
{
    App app;
    ASSERT_TRUE(cluster().login(app)) << cluster().output();
    const std::optional<uint32_t> result = cluster().openLine(app, kPhoneA, kLineA);
    ASSERT_TRUE(result.has_value()) << cluster().output();
    EXPECT_TRUE(*result == 0 || (*result & 0xFFFF0000u) == 0x8CCC0000u) << std::hex << *result;
}

// The seeded phone registers at the stand-in when it starts; once the
// server has heard of it, the line open succeeds, with a handle.
TEST_F(LineOpen, ALineOfTheSeededClusterOpens)
{
    App app;
    ASSERT_TRUE(cluster().login(app)) << cluster().output();
    const auto handle = cluster().openLineWhenRegistered(app, kPhoneA, kLineA);
    ASSERT_TRUE(handle.has_value());
    EXPECT_NE(*handle, Handle(0, 0));
}
