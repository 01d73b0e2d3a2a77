// The start-up thread's steps: their order, and the exit status each failing
// step ends the process with.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "server/ServerStartup.h"

using server::StandIn;
using server::StartupStep;

namespace {

// A step as the tests name it: the step, and the process it makes.
std::string nameOf(const server::StartupStepEntry& e)
{
    static const char* const kSteps[] = {"ReadDefaults", "ConfigureLinks", "Watchdog", "Create",
                                         "DorvaneCert",  "RuntimeStart",   "StartLinks"};
    const std::string step = kSteps[static_cast<int>(e.step)];
    return e.step == StartupStep::CreateProcess ? step + " " + server::standInName(e.process) : step;
}

// Fails the steps it is told to and records every step it was asked for.
class ScriptedActions : public server::StartupActions {
public:
    explicit ScriptedActions(std::set<std::string> failing = {}) : mFailing(std::move(failing)) {}
    bool run(const server::StartupStepEntry& step) override
    {
        ran.push_back(nameOf(step));
        return mFailing.count(ran.back()) == 0;
    }
    std::vector<std::string> ran;

private:
    std::set<std::string> mFailing;
};

const std::vector<std::string> kOrder = {
    "ReadDefaults",        "ConfigureLinks",         "Watchdog",
    "Create CTIDbAccess",  "Create Db",              "Create Directory",
    "Create Plexor",       "Create CTIDeviceLineMgr", "Create CTIPickupMgr",
    "Create CTIDeviceRegManager", "Create CTICallParkManager", "DorvaneCert",
    "RuntimeStart",        "StartLinks",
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
        const char* step;
        int status;
    } cases[] = {
        {"ReadDefaults", 11},
        {"Watchdog", 2},
        {"Create CTIDbAccess", 3},
        {"Create Db", 3},
        {"Create Directory", 4},
        {"Create Plexor", 5},
        {"Create CTIDeviceLineMgr", 6},
        {"Create CTIPickupMgr", 7},
        {"Create CTIDeviceRegManager", 9},
        {"DorvaneCert", 10},
        {"RuntimeStart", 8},
    };
    for (const auto& c : cases) {
        ScriptedActions actions({c.step});
        EXPECT_EQ(static_cast<int>(server::runStartupSteps(actions)), c.status) << c.step;
        ASSERT_FALSE(actions.ran.empty());
        EXPECT_EQ(actions.ran.back(), c.step);
    }
}

TEST(StartupSteps, StepsWhoseResultIsNotTestedNeverStopTheStart)
{
    ScriptedActions actions({"ConfigureLinks", "Create CTICallParkManager", "StartLinks"});
    EXPECT_EQ(server::runStartupSteps(actions), server::kExitStopped);
    EXPECT_EQ(actions.ran, kOrder);
}
