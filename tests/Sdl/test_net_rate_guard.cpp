// The per-peer rate guard: windows, allowances, alarms and removals.

#include <gtest/gtest.h>

#include "Sdl/net/SdlConnectionRateGuard.h"
#include "Sdl/net/SdlNetworkService.h"
#include "support/runtime/SdlTestRuntime.h"

namespace {
class RateGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        SdlDoSConnectionsMap::setClock(&clock);
        SdlNetworkService::mDoSFlag = true;
    }
    void TearDown() override
    {
        SdlNetworkService::mDoSFlag = false;
        SdlDoSConnectionsMap::setClock(nullptr);
    }
    static ACE_INET_Addr peer(const char* a, u_short port = 1000) { return ACE_INET_Addr(port, a, AF_INET); }
    TestRuntime rt;
    ManualClock clock;
};
}  // namespace

TEST_F(RateGuard, WindowOfFourAdmitsFourThenRefusesWithOneAlarm)
{
    SdlDoSConnectionsMap g;
    ASSERT_TRUE(g.createDoSData(SdlProcessId(), 5000, 4, false, 0));
    EXPECT_FALSE(g.createDoSData(SdlProcessId(), 1, 1, false, 0));
    struct Step {
        int64_t advanceMs;
        bool admitted;
        bool alarm;
    } steps[] = {{0, true, false},   {10, true, false}, {10, true, false}, {10, true, false},
                 {10, false, true},  {10, false, false},
                 {4960, true, false},   // 5,000 ms after the window began: a new window
                 {1, true, false}};
    for (const Step& s : steps) {
        clock.advanceMs(s.advanceMs);
        bool alarm = true;
        EXPECT_EQ(g.checkAddr(peer("10.1.1.1"), &alarm), s.admitted);
        EXPECT_EQ(alarm, s.alarm);
    }
    EXPECT_EQ(rt.log.count("Potential DoS Attacker 10.1.1.1 (40:4)"), 1);
    DoSConnectionRecord r;
    ASSERT_TRUE(g.data()->record("10.1.1.1", 2, r));
    EXPECT_EQ(r.attempts, 2u);
    EXPECT_EQ(r.count, 6u);
}

TEST_F(RateGuard, TableCases)
{
    // Allowance 0: the first is admitted, all later ones in the window refused.
    {
        SdlDoSConnectionsMap g;
        g.createDoSData(SdlProcessId(), 1000, 0, false, 0);
        EXPECT_TRUE(g.checkAddr(peer("10.0.0.1"), nullptr));
        EXPECT_FALSE(g.checkAddr(peer("10.0.0.1"), nullptr));
        EXPECT_EQ(rt.log.count("Potential DoS Attacker 10.0.0.1 (0:0)"), 1);
    }
    // Bytes: 900 and 900 are admitted (900 is below 1,000), the third refused.
    {
        SdlDoSConnectionsMap g;
        g.createDoSData(SdlProcessId(), 1000, 1000, false, 0);
        EXPECT_TRUE(g.checkAddr(peer("10.0.0.2"), 900, nullptr));
        EXPECT_TRUE(g.checkAddr(peer("10.0.0.2"), 900, nullptr));
        EXPECT_FALSE(g.checkAddr(peer("10.0.0.2"), 900, nullptr));
    }
    // A full table is cleared before the check that finds it full.
    {
        SdlDoSConnectionsMap g;
        g.createDoSData(SdlProcessId(), 1000, 1, false, 2);
        g.checkAddr(peer("10.0.0.3"), nullptr);
        g.checkAddr(peer("10.0.0.4"), nullptr);
        g.checkAddr(peer("10.0.0.3"), nullptr);
        EXPECT_EQ(g.data()->size(), 1u);
        EXPECT_EQ(rt.log.count("DoSConnectionsMap at limit size = 2. clearing.."), 1);
    }
    // Exempt peers pass; ports do not matter; the last removal forgets the peer.
    {
        SdlDoSConnectionsMap g;
        g.createDoSData(SdlProcessId(), 1000, 0, false, 0);
        EXPECT_TRUE(g.checkAddr(peer("10.0.0.5", 1000), nullptr));
        EXPECT_FALSE(g.checkAddr(peer("10.0.0.5", 2000), nullptr));
        g.ignoreAddr("10.0.0.5", 2);
        EXPECT_TRUE(g.checkAddr(peer("10.0.0.5", 3000), nullptr));
        DoSConnectionRecord r;
        ASSERT_TRUE(g.data()->record("10.0.0.5", 2, r));
        EXPECT_EQ(r.count, 2u);
        g.removeAddr("10.0.0.5", 2);
        g.removeAddr("10.0.0.5", 2);
        EXPECT_FALSE(g.data()->record("10.0.0.5", 2, r));
        EXPECT_TRUE(g.checkAddr(peer("10.0.0.5"), nullptr));
    }
    // With the rate check off every check is admitted and counted.
    {
        SdlNetworkService::mDoSFlag = false;
        SdlDoSConnectionsMap g;
        g.createDoSData(SdlProcessId(), 1000, 0, false, 0);
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(g.checkAddr(peer("10.0.0.6"), nullptr));
        DoSConnectionRecord r;
        ASSERT_TRUE(g.data()->record("10.0.0.6", 2, r));
        EXPECT_EQ(r.count, 5u);
    }
    // A handle without data admits everything.
    SdlDoSConnectionsMap none;
    EXPECT_TRUE(none.checkAddr(peer("10.0.0.7"), nullptr));
}

TEST_F(RateGuard, SharedDataLivesUntilTheLastHandle)
{
    SdlDoSConnectionsMap* a = new SdlDoSConnectionsMap();
    a->createDoSData(SdlProcessId(), 1000, 1, false, 0);
    SdlDoSConnectionsMap b(*a);
    EXPECT_EQ(a->data(), b.data());
    EXPECT_EQ(b.data()->mRefCount, 2u);
    delete a;
    EXPECT_EQ(b.data()->mRefCount, 1u);
    EXPECT_TRUE(b.checkAddr(peer("10.0.0.8"), nullptr));
}
