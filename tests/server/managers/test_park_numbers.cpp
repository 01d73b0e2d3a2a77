// The park number map: patterns expanded in their order, the rows that add
// nothing, keys and identifiers.

#include <gtest/gtest.h>

#include "server/parkmgr/CtiParkDNParser.h"
#include "server/parkmgr/CtiParkLine.h"

using namespace parkmgr;

namespace {

std::vector<std::string> expand(const std::string& pattern)
{
    std::vector<std::string> out;
    CtiParkDNParser p(pattern);
    if (!p.expanded()) return out;
    for (uint32_t k = 0; k < p.numberOfParkDNs(); ++k) out.push_back(p.next());
    return out;
}

std::vector<std::string> range(int from, int to, int width)
{
    std::vector<std::string> out;
    for (int k = from; k <= to; ++k) {
        std::string s = std::to_string(k);
        out.push_back(std::string(width - s.size(), '0') + s);
    }
    return out;
}

struct PatternCase {
    const char* pattern;
    std::vector<std::string> numbers;
    bool traced;   // a refused row says why
};

class Patterns : public testing::TestWithParam<PatternCase> {};

TEST_P(Patterns, ExpandInOrder)
{
    const PatternCase& c = GetParam();
    EXPECT_EQ(expand(c.pattern), c.numbers) << c.pattern;
    std::vector<std::string> traces;
    CtiParkLine map([&](uint32_t, const std::string& t) {
        if (t.find("refused") != std::string::npos) traces.push_back(t);
    });
    map.loadRow(1, c.pattern, "", 5);
    EXPECT_EQ(map.size(), c.numbers.size()) << c.pattern;
    EXPECT_EQ(traces.size(), c.traced ? 1u : 0u) << c.pattern;
}

std::vector<std::string> x5()
{
    std::vector<std::string> out;
    for (char d = '0'; d <= '9'; ++d) out.push_back(std::string(1, d) + "5");
    return out;
}
std::vector<std::string> eighty()
{
    std::vector<std::string> out;
    for (int t = 1; t <= 3; ++t)
        for (int u = 0; u <= 9; ++u) out.push_back("80" + std::to_string(t) + std::to_string(u));
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Patterns,
    testing::Values(PatternCase{"8001", {"8001"}, false}, PatternCase{"80X", range(800, 809, 3), false},
                    PatternCase{"x5", x5(), false}, PatternCase{"X5", x5(), false},
                    PatternCase{"[3-1]7", {"17", "27", "37"}, false}, PatternCase{"[^1-8]", {"0", "9"}, false},
                    PatternCase{"[1-35]", {"1", "2", "3", "5"}, false},
                    PatternCase{"[5-73-6]", {"5", "6", "7", "3", "4"}, false}, PatternCase{"[^5]", {"5"}, false},
                    PatternCase{"[*#]1", {"*1", "#1"}, false}, PatternCase{"[12", {"1", "2"}, false},
                    PatternCase{"80[1-3]X", eighty(), false}, PatternCase{"[1-]", {}, false},
                    PatternCase{"[-1]", {}, false}, PatternCase{"8-1", {}, false}, PatternCase{"80!", {}, false},
                    PatternCase{"8 1", {}, false}, PatternCase{"]", {}, false}, PatternCase{"", {}, false},
                    // Rows that would build numbers from nothing, overrun a position or ask too much.
                    PatternCase{"[]", {}, true}, PatternCase{"8[^0-9]", {}, true}, PatternCase{"8[^", {}, true},
                    PatternCase{"[012345678901234567890]", {}, true}, PatternCase{"XXXXX", {}, true},
                    PatternCase{"XXXXXXXXX", {}, true}, PatternCase{"XXXX", range(0, 9999, 4), false}));

TEST(ParkNumberMap, KeysIdentifiersAndReplacement)
{
    EXPECT_EQ(rowBase(5), 0x40000000u + 5 * 256);
    EXPECT_EQ(rowBase((1u << 22) + 5), rowBase(5));
    CtiParkLine map;
    EXPECT_EQ(map.createKey("ParkPT", "8001"), "ParkPT:8001");
    EXPECT_EQ(map.createKey("", "8001"), ":8001");
    map.loadRow(1, "80X", "ParkPT", 5);
    for (int k = 0; k < 10; ++k) {
        const CtiParkLineEntry* e = map.find("ParkPT:80" + std::to_string(k));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->mUniqueIdentifier, rowBase(5) + k);
        EXPECT_EQ(e->mSdlNodeId, 1u);
        EXPECT_TRUE(e->mActive);
        EXPECT_FALSE(e->mLineInService);
    }
    map.loadRow(2, "805", "ParkPT", 9);
    EXPECT_EQ(map.find("ParkPT:805")->mSdlNodeId, 2u);
    EXPECT_EQ(map.find("ParkPT:805")->mUniqueIdentifier, rowBase(9));
    map.loadRow(3, "805", "Other", 10);
    EXPECT_EQ(map.size(), 11u);
    // Keys compare as bytes: shorter first on a common prefix.
    map.loadRow(3, "80", "", 11);
    EXPECT_EQ(map.entries().begin()->first, ":80");
}

TEST(ParkNumberMap, ARowOfMoreThanItsIdentifiersKeepsThemAndSaysSo)
{
    std::vector<std::string> traces;
    CtiParkLine map([&](uint32_t mask, const std::string& t) {
        if (t.find("identifiers") == std::string::npos) return;
        traces.push_back(t);
        EXPECT_EQ(mask, 0x10800u);
    });
    map.loadRow(1, "8XXX", "", 5);
    ASSERT_EQ(map.size(), 1000u);
    EXPECT_EQ(map.find(":8999")->mUniqueIdentifier, 0x40000500u + 999);
    EXPECT_EQ(map.find(":8999")->mUniqueIdentifier, 0x400008E7u);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("row 5"), std::string::npos);
    EXPECT_NE(traces[0].find("1000"), std::string::npos);
}

}  // namespace
