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

// The fixed seeds of `ctest -L randomized`, each run in windows of its
// steps (a fresh cluster for each, taking the seed's draws from the
// window's first step on), each window a test of its own, so that none
// runs long on two cores.
struct Seed {
    plexor::test::Backend backend;
    uint64_t seed;
    int steps;
    int window;
    bool failover = false;
};
constexpr int kWindow = 10;
const Seed kSeeds[] = {
    {plexor::test::Backend::SQLite, 2718, 40, kWindow},
    {plexor::test::Backend::SQLite, 31337, 40, kWindow},
    {plexor::test::Backend::PostgreSQL, 2024, 40, kWindow},
    // Its 17th step drops the link with a busy call up, which came back
    // announced again after it was told Idle: run whole, as the calls of
    // its first steps are what that step needs.
    {plexor::test::Backend::PostgreSQL, 1618, 20, 20},
    // The applications fail over between two servers: each of these kills
    // their server twice, with calls up.
    {plexor::test::Backend::SQLite, 1082, 10, kWindow, true},
    {plexor::test::Backend::PostgreSQL, 815, 8, 8, true},
};

// A seed from the environment (PLEXOR_RANDOM_SEED, PLEXOR_RANDOM_FIRST,
// PLEXOR_RANDOM_STEPS, PLEXOR_RANDOM_DB, PLEXOR_RANDOM_FAULTS,
// PLEXOR_RANDOM_FAILOVER): the replay of a failure, or a soak as long as
// asked.
class ReplayFromEnvironment : public RandomizedCluster {
public:
    ReplayFromEnvironment() : RandomizedCluster(fromEnv()) {}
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
    static RunPlan fromEnv()
    {
        const auto number = [](const char* name, long long otherwise) {
            const char* v = std::getenv(name);
            return v && *v ? std::strtoll(v, nullptr, 10) : otherwise;
        };
        const char* db = std::getenv("PLEXOR_RANDOM_DB");
        RunPlan run;
        run.backend = db && std::string(db) == "postgresql" ? plexor::test::Backend::PostgreSQL
                                                            : plexor::test::Backend::SQLite;
        run.seed = static_cast<uint64_t>(number("PLEXOR_RANDOM_SEED", 0));
        run.first = static_cast<int>(std::max(1LL, number("PLEXOR_RANDOM_FIRST", 1)));
        run.last = static_cast<int>(number("PLEXOR_RANDOM_STEPS", 100));
        // PLEXOR_RANDOM_FAULTS: the percent of steps that start a fault (0:
        // none); unset, the suite's own share.
        run.faultPercent = static_cast<int>(std::clamp(number("PLEXOR_RANDOM_FAULTS", kFaultPercent), 0LL, 100LL));
        run.failover = number("PLEXOR_RANDOM_FAILOVER", 0) != 0;
        return run;
    }

private:
    bool mRunning = false;
};

const bool kRegistered = [] {
    for (const Seed& s : kSeeds)
        for (int first = 1; first <= s.steps; first += s.window) {
            const RunPlan run{.backend = s.backend, .seed = s.seed, .first = first,
                              .last = std::min(s.steps, first + s.window - 1), .failover = s.failover};
            const std::string name = std::string(s.failover ? "Failover_" : "") +
                                     (s.backend == plexor::test::Backend::SQLite ? "SQLite" : "PostgreSQL") + "_" +
                                     std::to_string(s.seed) + "_from_" + std::to_string(first);
            testing::RegisterTest("Randomized", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                  [run]() -> testing::Test* { return new RandomizedCluster(run); });
        }
    testing::RegisterTest("ReplaySeed", "FromTheEnvironment", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> testing::Test* { return new ReplayFromEnvironment(); });
    return true;
}();

}  // namespace
