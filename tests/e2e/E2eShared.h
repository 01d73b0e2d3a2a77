#pragma once
// A cluster shared by every test of a suite, started before its first test
// and stopped after its last. Its suites open the seeded phones' lines for
// two applications and script call control through a StandInScript (a
// request left unanswered, a dropped link) as a real node's failures would.

#include "E2eCalls.h"
#include "E2eStandIn.h"

namespace e2e {

// How a suite's cluster is made: a Cluster subclass whose overrides say
// the database, the connection kind and the stand-in's arguments.
template <class Setup>
class SharedCluster : public testing::Test {
protected:
    struct Host final : Setup {
        void TestBody() override {}
        void up()
        {
            Setup::SetUp();
            ready = !testing::Test::HasFatalFailure();
        }
        void down() { Setup::TearDown(); }
        bool ready = false;
    };

    static void SetUpTestSuite()
    {
        sHost = new Host();
        sHost->up();
    }
    static void TearDownTestSuite()
    {
        if (!sHost) return;
        sHost->down();
        delete sHost;
        sHost = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(sHost && sHost->ready) << "the suite's cluster did not start"; }
    Host& cluster() { return *sHost; }

    static inline Host* sHost = nullptr;
};

}  // namespace e2e
