// The search maps: keys that identify their objects, provider entries per
// connection id, unique string keys, and pattern searches.

#include <gtest/gtest.h>

#include "VTXDCAccess/VtxMaps.h"

TEST(StatusTableMaps, KeysIdentifyTheirObjects)
{
    EXPECT_NE(PlexorDeviceMap::buildkey("dev1", 17), PlexorDeviceMap::buildkey("dev11", 7));
    EXPECT_NE(PlexorLineMap::buildkey("dev1", "1000", 7), PlexorLineMap::buildkey("dev11", "000", 7));
    EXPECT_NE(PlexorLineMap::buildkey("dev", "11000", 7), PlexorLineMap::buildkey("dev1", "1000", 7));
    EXPECT_NE(PlexorLineMap::buildkey("d", "1", 23), PlexorLineMap::buildkey("d", "12", 3));
    PlexorDeviceMap devices;
    devices.insert(PlexorDeviceMap::buildkey("dev1", 17), {1, 10});
    devices.insert(PlexorDeviceMap::buildkey("dev11", 7), {2, 20});
    devices.insert(PlexorDeviceMap::buildkey("*x", 7), {3, 30});
    mmfIndexData v;
    ASSERT_TRUE(devices.IsThere("dev1", 17, v));
    EXPECT_EQ(v.offset, 1);
    ASSERT_TRUE(devices.IsThere("dev11", 7, v));
    EXPECT_EQ(v.offset, 2);
    ASSERT_TRUE(devices.IsThere("*x", 7, v));
    EXPECT_EQ(v.offset, 3);
    EXPECT_FALSE(devices.IsThere("x", 7, v));
    EXPECT_FALSE(devices.IsThere("*", 7, v));
    // A present key keeps its first entry.
    devices.insert(PlexorDeviceMap::buildkey("dev1", 17), {9, 90});
    ASSERT_TRUE(devices.IsThere("dev1", 17, v));
    EXPECT_EQ(v.offset, 1);
    EXPECT_EQ(v.seqNum, 10);
    devices.deleteFromMap("dev1", 17);
    EXPECT_FALSE(devices.IsThere("dev1", 17, v));
    devices.deleteFromMap("none", 1);
    EXPECT_EQ(devices.size(), 2u);

    PlexorLineMap lines;
    lines.insert(PlexorLineMap::buildkey("dev1", "1000", 7), {4, 40});
    EXPECT_TRUE(lines.IsThere("dev1", "1000", 7, v));
    EXPECT_FALSE(lines.IsThere("dev11", "000", 7, v));
    lines.deleteFromMap("dev1", "1000", 7);
    EXPECT_EQ(lines.size(), 0u);
}

TEST(StatusTableMaps, ProviderEntriesPerConnection)
{
    PlexorProviderMap map;
    map.insert(9, {1, 11});
    map.insert(9, {2, 22});
    map.insert(10, {3, 33});
    EXPECT_EQ(map.size(), 3u);
    mmfIndexData v;
    ASSERT_TRUE(map.IsThere(9, v));
    EXPECT_EQ(v.offset, 1);
    map.deleteFromMap(9);
    EXPECT_FALSE(map.IsThere(9, v));
    EXPECT_TRUE(map.IsThere(10, v));
    EXPECT_EQ(map.size(), 1u);
}

TEST(StatusTableMaps, PatternSearches)
{
    StrMapClass map;
    const char* keys[] = {"ab", "abc", "cab", "xaby", "zz", "a", ""};
    for (int i = 0; i < 7; ++i) map.insertItem(keys[i], {i + 1, 0});
    struct Case {
        const char* pattern;
        std::vector<int> offsets;  // in key order
    } cases[] = {
        {"*", {7, 6, 1, 2, 3, 4, 5}},
        {"ab*", {1, 2}},
        {"*ab", {1, 3}},
        {"*ab*", {1, 2, 3, 4}},
        {"ab", {1}},
        {"abc", {2}},
        {"q", {}},
        {"**", {7, 6, 1, 2, 3, 4, 5}},
    };
    // The same answers whichever entries outlive their sessions: none, some
    // (the first, the last and between), then all of them.
    const std::vector<std::vector<const char*>> keptRounds = {{}, {"", "abc", "zz"}, {"ab", "cab", "xaby", "a"}};
    for (const auto& kept : keptRounds) {
        for (const char* k : kept) map.keepItem(k);
        for (const auto& c : cases) {
            std::list<mmfIndexData> out;
            map.searchItems(c.pattern, out);
            std::vector<int> got;
            for (const auto& v : out) got.push_back(v.offset);
            EXPECT_EQ(got, c.offsets) << c.pattern << " with " << map.keptCount() << " kept";
        }
        EXPECT_EQ(map.size(), 7u);
    }
    EXPECT_EQ(map.keptCount(), 7u);
    // A long walk still finds everything.
    StrMapClass big;
    for (int i = 0; i < 500; ++i) big.insertItem("k" + std::to_string(i), {i, 0});
    std::list<mmfIndexData> out;
    big.searchItems("k*", out);
    EXPECT_EQ(out.size(), 500u);
}

TEST(StatusTableMaps, KeptEntriesAreFoundRemovedAndReopened)
{
    PlexorLineMap lines;
    const std::string a = PlexorLineMap::buildkey("SEP01", "1000", 7), b = PlexorLineMap::buildkey("SEP01", "1001", 7);
    lines.insert(a, {1, 10});
    lines.insert(b, {2, 20});
    lines.keep(a, true);
    lines.keep(a, true);  // kept once
    lines.keep(PlexorLineMap::buildkey("none", "1", 1), true);
    EXPECT_EQ(lines.strings().keptCount(), 1u);
    EXPECT_EQ(lines.size(), 2u);
    mmfIndexData v;
    ASSERT_TRUE(lines.IsThere("SEP01", "1000", 7, v));
    EXPECT_EQ(v.offset, 1);
    EXPECT_EQ(v.seqNum, 10);
    // A kept key is present: inserting it again keeps its entry.
    lines.insert(a, {9, 90});
    ASSERT_TRUE(lines.IsThere("SEP01", "1000", 7, v));
    EXPECT_EQ(v.offset, 1);
    EXPECT_EQ(lines.size(), 2u);
    // Open again, then kept and removed.
    lines.keep(a, false);
    EXPECT_EQ(lines.strings().keptCount(), 0u);
    ASSERT_TRUE(lines.IsThere("SEP01", "1000", 7, v));
    EXPECT_EQ(v.seqNum, 10);
    lines.keep(a, true);
    lines.deleteFromMap("SEP01", "1000", 7);
    EXPECT_FALSE(lines.IsThere("SEP01", "1000", 7, v));
    EXPECT_EQ(lines.strings().keptCount(), 0u);
    EXPECT_TRUE(lines.IsThere("SEP01", "1001", 7, v));
    EXPECT_EQ(lines.size(), 1u);
}
