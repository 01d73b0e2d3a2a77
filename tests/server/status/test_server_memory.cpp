// When the server hands freed memory back: the trim waits for releases to
// pause, but never longer than its longest wait after the first.

#include <gtest/gtest.h>

#include <vector>

#include "server/ServerMemory.h"

namespace {

using server::TrimSchedule;

TEST(TrimSchedule, DueAfterReleasesPauseWithinTheLongestWait)
{
    using ms = std::chrono::milliseconds;
    const ms delay = server::kTrimDelay, longest = server::kTrimLongestWait;
    struct Case {
        const char* name;
        std::vector<ms> releases;   // after the first, in order
        ms due;                     // after the first
    };
    const Case cases[] = {
        {"one release", {ms(0)}, delay},
        {"a later release moves it", {ms(0), delay / 2}, delay / 2 + delay},
        {"releases in a row move it each time", {ms(0), ms(500), ms(1000), ms(1500)}, ms(1500) + delay},
        {"a steady stream trims at the longest wait", {ms(0), longest - ms(100), longest - ms(50)}, longest},
    };
    const TrimSchedule::Clock::time_point t0{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrimSchedule s;
        EXPECT_FALSE(s.due().has_value());
        for (ms at : c.releases) s.released(t0 + at);
        ASSERT_TRUE(s.due().has_value());
        EXPECT_EQ(*s.due() - t0, c.due);
    }
}

TEST(TrimSchedule, ATrimStartsAfresh)
{
    using ms = std::chrono::milliseconds;
    const TrimSchedule::Clock::time_point t0{};
    TrimSchedule s;
    s.released(t0);
    s.trimmed();
    EXPECT_FALSE(s.due().has_value());
    // The longest wait counts from the first release after the trim.
    const auto later = t0 + server::kTrimLongestWait + ms(5000);
    s.released(later);
    ASSERT_TRUE(s.due().has_value());
    EXPECT_EQ(*s.due(), later + server::kTrimDelay);
}

}  // namespace
