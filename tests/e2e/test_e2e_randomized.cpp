// Randomized calls under faults: from one seed, applications of the client
// library make, answer, hold, retrieve, transfer, conference, redirect,
// park and forward calls between the lines of two stand-in nodes, close and
// reopen lines and devices and log in again, valid requests and invalid
// ones, while the seed also drops the node's link, stalls an application,
// kills the stand-in or the server, or stops the database. After every step
// the applications' events are held to the call model (RandomizedModel.h);
// each break is printed with the seed, the step and the command that
// replays it.

#include "tests/e2e/RandomizedDriver.h"

namespace {

using namespace randomized;

// The fixed seeds of `ctest -L randomized`: each bounded, all of them
// within minutes on two cores.
struct Seed {
    plexor::test::Backend backend;
    uint64_t seed;
    int steps;
};
const Seed kSeeds[] = {
    {plexor::test::Backend::SQLite, 2718, 40},
    {plexor::test::Backend::SQLite, 31337, 40},
    {plexor::test::Backend::PostgreSQL, 2024, 40},
    // Its 17th step drops the link with a busy call up, which came back
    // announced again after it was told Idle.
    {plexor::test::Backend::PostgreSQL, 1618, 20},
};

// A seed from the environment (PLEXOR_RANDOM_SEED, PLEXOR_RANDOM_STEPS,
// PLEXOR_RANDOM_DB, PLEXOR_RANDOM_FAULTS): the replay of a failure, or a
// soak as long as asked.
class ReplayFromEnvironment : public RandomizedCluster {
public:
    ReplayFromEnvironment() : RandomizedCluster(fromEnv().backend, fromEnv().seed, fromEnv().steps, faults()) {}
    void SetUp() override
    {
        if (!std::getenv("PLEXOR_RANDOM_SEED")) GTEST_SKIP() << "PLEXOR_RANDOM_SEED names the seed to run";
        mRunning = true;
        RandomizedCluster::SetUp();
    }
    void TearDown() override
    {
        if (mRunning) RandomizedCluster::TearDown();
    }
    static Seed fromEnv()
    {
        const char* seed = std::getenv("PLEXOR_RANDOM_SEED");
        const char* steps = std::getenv("PLEXOR_RANDOM_STEPS");
        const char* db = std::getenv("PLEXOR_RANDOM_DB");
        return {db && std::string(db) == "postgresql" ? plexor::test::Backend::PostgreSQL
                                                      : plexor::test::Backend::SQLite,
                seed ? std::strtoull(seed, nullptr, 10) : 0, steps ? std::atoi(steps) : 100};
    }
    // PLEXOR_RANDOM_FAULTS: the percent of steps that start a fault (0:
    // none); unset, the suite's own share.
    static int faults()
    {
        const char* f = std::getenv("PLEXOR_RANDOM_FAULTS");
        if (!f || !*f) return kFaultPercent;
        return std::clamp(std::atoi(f), 0, 100);
    }

private:
    bool mRunning = false;
};

const bool kRegistered = [] {
    for (const Seed& s : kSeeds) {
        const std::string name =
            std::string(s.backend == plexor::test::Backend::SQLite ? "SQLite" : "PostgreSQL") + "_" + std::to_string(s.seed);
        testing::RegisterTest("Randomized", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [s]() -> testing::Test* { return new RandomizedCluster(s.backend, s.seed, s.steps); });
    }
    testing::RegisterTest("ReplaySeed", "FromTheEnvironment", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> testing::Test* { return new ReplayFromEnvironment(); });
    return true;
}();

}  // namespace
