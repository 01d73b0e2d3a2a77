// The stop's console steps: nothing before a stop begins, then each step with
// its time, and a stop that does not end names the last step it passed.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "Sdl/runtime/SdlStopSteps.h"

TEST(StopSteps, StepsAreWrittenOnceAStopBeganAndAStuckStopNamesTheLastStepPassed)
{
    testing::internal::CaptureStdout();
    sdlstop::step("before any stop");
    sdlstop::reportStuck();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(sdlstop::sinceBeginMs(), -1);

    testing::internal::CaptureStdout();
    sdlstop::begin("SIGTERM taken");
    sdlstop::step("router stopped");
    sdlstop::step("trace writer stopped");
    sdlstop::reportStuck();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_match(said, std::regex("Stop: SIGTERM taken \\(\\+[0-9]+ ms\\)\n"
                                                  "Stop: router stopped \\(\\+[0-9]+ ms\\)\n"
                                                  "Stop: trace writer stopped \\(\\+[0-9]+ ms\\)\n"
                                                  "Stop: stuck after \"trace writer stopped\" \\(\\+[0-9]+ ms\\)\n")))
        << said;
    EXPECT_GE(sdlstop::sinceBeginMs(), 0);
}
