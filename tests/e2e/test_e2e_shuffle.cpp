// The basic call and the consult transfer under five orders of the node's
// answers and events (dorvane-sim --shuffle), on SQLite and on PostgreSQL:
// whatever order and spacing the node chooses within what a node may send,
// the application hears every call reach each of its states.

#include "E2eShared.h"

using namespace e2e;

namespace {

// One application with lines 1001, 1002 and 1003 open, at a stand-in that
// shuffles by the seed.
template <uint32_t Seed, plexor::test::Backend Db>
class ShuffledCluster : public ThreeLineCluster {
public:
    static constexpr uint32_t kSeed = Seed;
    static constexpr plexor::test::Backend kDb = Db;
    plexor::test::Backend backend() const override { return Db; }
    std::vector<std::string> simArguments() override { return {"--shuffle", std::to_string(Seed)}; }
};

constexpr auto kLite = plexor::test::Backend::SQLite;
constexpr auto kPg = plexor::test::Backend::PostgreSQL;

template <class Setup>
class Shuffled : public ThreeLineSuite<Setup> {};

struct ShuffleNames {
    template <class T>
    static std::string GetName(int)
    {
        return "Seed" + std::to_string(T::kSeed) + (T::kDb == kLite ? "Embedded" : "OnPostgres");
    }
};
using ShuffleSetups =
    testing::Types<ShuffledCluster<11, kLite>, ShuffledCluster<23, kLite>, ShuffledCluster<37, kLite>,
                   ShuffledCluster<41, kLite>, ShuffledCluster<59, kLite>, ShuffledCluster<11, kPg>,
                   ShuffledCluster<23, kPg>, ShuffledCluster<37, kPg>, ShuffledCluster<41, kPg>,
                   ShuffledCluster<59, kPg>>;
TYPED_TEST_SUITE(Shuffled, ShuffleSetups, ShuffleNames);

}  // namespace

// 1001 calls 1002, which answers; the call is held, retrieved and ended.
TYPED_TEST(Shuffled, ABasicCallReachesEveryStateWhateverTheOrder)
{
    auto& k = this->k();
    const auto calls = answeredCall(k.app, k.allocateGlobalCallHandle(k.app), k.a, k.b);
    ASSERT_TRUE(calls.has_value());
    callRequest(k.app, "LineCallHoldRequest", k.a, calls->first);
    EXPECT_TRUE(state(k.app, k.a, kOnhold, calls->first));
    callRequest(k.app, "LineCallUnHoldRequest", k.a, calls->first);
    EXPECT_TRUE(state(k.app, k.a, kConnected, calls->first));
    callRequest(k.app, "LineCallDisconnectRequest", k.b, calls->second);
    EXPECT_TRUE(state(k.app, k.b, kIdle, calls->second));
    EXPECT_TRUE(state(k.app, k.a, kIdle, calls->first));
}

// 1003 talks to 1001, consults 1002 and transfers: 1001 and 1002 talk,
// 1003's two calls go idle, and the call ends at both.
TYPED_TEST(Shuffled, AConsultTransferCompletesWhateverTheOrder)
{
    auto& k = this->k();
    const auto calls = answeredCall(k.app, k.allocateGlobalCallHandle(k.app), k.c, k.a);
    ASSERT_TRUE(calls.has_value());
    Handle atB{0, 0};
    const auto consult = consultCall(k.app, k.allocateGlobalCallHandle(k.app), "LineCallSetupTransferRequest", k.c,
                                     calls->first, k.b, &atB);
    ASSERT_TRUE(consult.has_value());
    callRequest(k.app, "LineCallCompleteTransferRequest", k.c, calls->first,
                qbetest::Message().with("mConsultCallHandle", consult->first, consult->second));
    const auto ended = k.app.awaitMessage("LineCallTransferEndedEvent");
    ASSERT_TRUE(ended) << kept(k.app);
    EXPECT_NE(ended->word("mbSuccess"), 0u);
    EXPECT_TRUE(state(k.app, k.c, kIdle, calls->first));
    EXPECT_TRUE(state(k.app, k.c, kIdle, *consult));
    callRequest(k.app, "LineCallDisconnectRequest", k.a, calls->second);
    EXPECT_TRUE(state(k.app, k.a, kIdle, calls->second));
    EXPECT_TRUE(state(k.app, k.b, kIdle, atB));
}
