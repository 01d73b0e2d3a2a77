// The road a CTI application takes through the real programs: it logs in as
// the demo application user and opens a line of the seeded cluster.

#include "E2eCluster.h"

using namespace e2e;

namespace {
class LineOpen : public Cluster {};
}  // namespace

// The client logs in through the real programs, and its line open of a
// seeded phone's line comes back answered, as success or with a result code.
TEST_P(LineOpen, AClientLogsInAndItsLineOpenIsAnswered)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    const std::optional<uint32_t> result = openLine(app, kPhoneA, kLineA);
    ASSERT_TRUE(result.has_value()) << output();
    EXPECT_TRUE(*result == 0 || (*result & 0xFFFF0000u) == 0x8CCC0000u) << std::hex << *result;
}

// The seeded phone registers at the stand-in when it starts; once the
// server has heard of it, the line open succeeds, with a handle.
TEST_P(LineOpen, ALineOfTheSeededClusterOpens)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    const auto handle = openLineWhenRegistered(app, kPhoneA, kLineA);
    ASSERT_TRUE(handle.has_value());
    EXPECT_NE(*handle, Handle(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Embedded, LineOpen, testing::Values(plexor::test::Backend::SQLite));
