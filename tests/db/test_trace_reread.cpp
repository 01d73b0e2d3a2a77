// The trace level of the server's ProcessNodeService row as the database
// procedures apply it: at the start, and again when a change makes them
// read the settings anew (the trace-settings re-read and the full re-read of
// the service parameters). Each road gives the base trace object the same
// settings for the same row, and a component's Detailed line is written
// exactly when the level holds the detailed bit.

#include <gtest/gtest.h>

#include <map>

#include "SDITrace/CtiLogStream.h"
#include "tests/db/StartupFixture.h"

using namespace startup_test;

namespace {

struct LevelCase {
    uint32_t level;
    bool detailed;
};
// Cumulative levels below Detailed, the detailed bit alone, and all.
constexpr LevelCase kLevels[] = {{1, false}, {15, false}, {31, false}, {63, false}, {64, true}, {127, true}};

// What the base trace object was given.
struct Applied {
    SDI_SystemBitType mask, level, categories;
    bool enabled;
    bool operator==(const Applied&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Applied& a)
{
    return out << std::hex << "mask=" << a.mask << " level=" << a.level << " categories=" << a.categories
               << " enabled=" << a.enabled;
}

class TraceReread : public StartupTest {
protected:
    Applied applied() const
    {
        return {intercept->mask(), intercept->traceLevel(), intercept->userCategory(), intercept->enabled()};
    }
    void setLevel(uint32_t level)
    {
        exec("UPDATE ProcessNodeService SET TraceLevel = ? WHERE tkService = 4", {static_cast<long long>(level)});
    }
    // Whether a component's Detailed line reaches the trace now.
    bool writesDetailed()
    {
        const std::string text = "detailed line " + std::to_string(++mProbes);
        CtiLogStream s;
        s.mProcessPtr = &owner;
        s << sdiTraceDetailed << text;
        WriteTraceToFile(s);
        return traced(text) != 0;
    }

private:
    int mProbes = 0;
};

}  // namespace

TEST_P(TraceReread, EveryRoadAppliesALevelAsTheStartDoes)
{
    // What the start applies for each level, each from a start of its own.
    std::map<uint32_t, Applied> atStart;
    for (const LevelCase& c : kLevels) {
        SCOPED_TRACE(c.level);
        setLevel(c.level);
        dBProcs started;
        started.setStartupEnvironment(&env);
        ASSERT_STREQ(started.open(), "");
        atStart[c.level] = applied();
        EXPECT_EQ(atStart[c.level].level, c.level);
        EXPECT_EQ(writesDetailed(), c.detailed);
        started.close();
    }

    ASSERT_STREQ(procs.open(), "");
    // Levels in the order of the table, then back the other way, so each
    // follows a level with and one without the detailed bit.
    std::vector<LevelCase> order(std::begin(kLevels), std::end(kLevels));
    order.insert(order.end(), std::rbegin(kLevels), std::rend(kLevels));
    const struct {
        const char* road;
        void (*reread)(dBProcs&);
    } roads[] = {
        {"trace settings", [](dBProcs& p) { p.ReadSDITraceConfig(); }},
        {"service parameters", [](dBProcs& p) { p.ReadTraceConfigReq(CDBString()); }},
    };
    for (const auto& road : roads) {
        for (const LevelCase& c : order) {
            SCOPED_TRACE(std::string(road.road) + " level " + std::to_string(c.level));
            setLevel(c.level);
            road.reread(procs);
            EXPECT_EQ(applied(), atStart[c.level]);
            EXPECT_EQ(writesDetailed(), c.detailed);
        }
    }
}

PLEXOR_INSTANTIATE_BACKENDS(TraceReread);
