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

// One application logged in, with lines 1001, 1002 and the added third
// phone's 1003 open.
class ThreeLineCluster : public Cluster {
public:
    std::vector<std::string> extraStatements() const override { return thirdPhoneStatements(); }
    void SetUp() override
    {
        Cluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(login(app)) << output();
        for (auto [line, phone, number] : {std::tuple{&a, kPhoneA, kLineA}, std::tuple{&b, kPhoneB, kLineB},
                                           std::tuple{&c, kPhoneC, kLineC}}) {
            const auto handle = openLineInService(app, phone, number);
            ASSERT_TRUE(handle.has_value()) << output();
            *line = {*handle, number};
        }
    }
    using Cluster::allocateGlobalCallHandle;

    App app;
    Line a, b, c;
};

// A suite on a shared ThreeLineCluster: each test starts with nothing of
// the earlier ones left unread.
template <class Setup>
class ThreeLineSuite : public SharedCluster<Setup> {
protected:
    void SetUp() override
    {
        SharedCluster<Setup>::SetUp();
        if (this->HasFatalFailure()) return;
        k().app.unread.clear();
    }
    typename SharedCluster<Setup>::Host& k() { return this->cluster(); }
};

// The names of a suite's setups on the embedded database and on PostgreSQL.
template <class EmbeddedSetup>
struct BackendNames {
    template <class T>
    static std::string GetName(int)
    {
        return std::is_same_v<T, EmbeddedSetup> ? "Embedded" : "OnPostgres";
    }
};

}  // namespace e2e
