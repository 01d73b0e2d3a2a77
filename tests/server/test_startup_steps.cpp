// The start-up thread's steps: their order, and the exit status each failing
// step ends the process with.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "server/ServerStartup.h"

using server::ExitStatus;
using server::StartupStep;

namespace {

// Fails the steps it is told to and records every step it was asked for.
class ScriptedActions : public server::StartupActions {
public:
    explicit ScriptedActions(std::set<StartupStep> failing = {}) : mFailing(std::move(failing)) {}
    bool run(StartupStep step) override
    {
        ran.push_back(step);
        return mFailing.count(step) == 0;
    }
    std::vector<StartupStep> ran;

private:
    std::set<StartupStep> mFailing;
};

const std::vector<StartupStep> kOrder = {
    StartupStep::ReadDefaults,  StartupStep::ConfigureLinks,   StartupStep::Watchdog,
    StartupStep::DbAccess,      StartupStep::Db,               StartupStep::Directory,
    StartupStep::Manager,       StartupStep::DeviceLineMgr,    StartupStep::PickupMgr,
    StartupStep::DeviceRegManager, StartupStep::CallParkManager, StartupStep::DorvaneCert,
    StartupStep::RuntimeStart,  StartupStep::StartLinks,
};

}  // namespace

TEST(StartupSteps, AllPassInTheirOrderAndTheProcessesExistBeforeTheRuntimeStarts)
{
    ScriptedActions actions;
    EXPECT_EQ(server::runStartupSteps(actions), server::kExitStopped);
    EXPECT_EQ(actions.ran, kOrder);
}

TEST(StartupSteps, EachFailureEndsWithItsOwnStatusAndRunsNothingAfterIt)
{
    const struct {
        StartupStep step;
        int status;
    } cases[] = {
        {StartupStep::ReadDefaults, 11},    {StartupStep::Watchdog, 2},      {StartupStep::DbAccess, 3},
        {StartupStep::Db, 3},               {StartupStep::Directory, 4},     {StartupStep::Manager, 5},
        {StartupStep::DeviceLineMgr, 6},    {StartupStep::PickupMgr, 7},     {StartupStep::DeviceRegManager, 9},
        {StartupStep::DorvaneCert, 10},     {StartupStep::RuntimeStart, 8},
    };
    for (const auto& c : cases) {
        ScriptedActions actions({c.step});
        EXPECT_EQ(static_cast<int>(server::runStartupSteps(actions)), c.status) << static_cast<int>(c.step);
        ASSERT_FALSE(actions.ran.empty());
        EXPECT_EQ(actions.ran.back(), c.step) << static_cast<int>(c.step);
    }
}

TEST(StartupSteps, StepsWhoseResultIsNotTestedNeverStopTheStart)
{
    ScriptedActions actions({StartupStep::ConfigureLinks, StartupStep::CallParkManager, StartupStep::StartLinks});
    EXPECT_EQ(server::runStartupSteps(actions), server::kExitStopped);
    EXPECT_EQ(actions.ran, kOrder);
}
