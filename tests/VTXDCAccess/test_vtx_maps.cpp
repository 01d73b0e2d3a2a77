// The search maps: keys that identify their objects, provider entries per
// connection id, unique string keys, and pattern searches.

#include <gtest/gtest.h>

#include <memory_resource>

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
        {"q", {}},
        {"**", {7, 6, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        std::list<mmfIndexData> out;
        map.searchItems(c.pattern, out);
        std::vector<int> got;
        for (const auto& v : out) got.push_back(v.offset);
        EXPECT_EQ(got, c.offsets) << c.pattern;
    }
    // A long walk still finds everything.
    StrMapClass big;
    for (int i = 0; i < 500; ++i) big.insertItem("k" + std::to_string(i), {i, 0});
    std::list<mmfIndexData> out;
    big.searchItems("k*", out);
    EXPECT_EQ(out.size(), 500u);
}

namespace {
// An upstream that counts what it hands out.
class CountingResource : public std::pmr::memory_resource {
public:
    size_t blocks = 0, bytes = 0;

private:
    void* do_allocate(size_t n, size_t align) override
    {
        ++blocks;
        bytes += n;
        return std::pmr::new_delete_resource()->allocate(n, align);
    }
    void do_deallocate(void* p, size_t n, size_t align) override
    {
        --blocks;
        bytes -= n;
        std::pmr::new_delete_resource()->deallocate(p, n, align);
    }
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
};
}  // namespace

// Entries and their keys (longer than a string keeps inline) come from the
// map's own memory in a few large blocks, and the room of removed entries
// serves the next ones.
TEST(StatusTableMaps, EntriesLiveInTheirOwnMemory)
{
    CountingResource upstream;
    {
        StrMapClass map(&upstream);
        constexpr int kEntries = 5000;
        auto key = [](int i) { return PlexorLineMap::buildkey("SEPBE0000000000", std::to_string(600000 + i).c_str(), i); };
        for (int i = 0; i < kEntries; ++i) map.insertItem(key(i), {i, i});
        EXPECT_EQ(map.size(), static_cast<size_t>(kEntries));
        // Every entry's key is in the blocks, and they are few.
        EXPECT_GE(upstream.bytes, kEntries * key(0).size());
        EXPECT_LT(upstream.blocks, kEntries / 50u);
        mmfIndexData v;
        ASSERT_TRUE(map.find(key(1234), v));
        EXPECT_EQ(v.offset, 1234);
        const size_t held = upstream.bytes;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < kEntries; ++i) map.removeItem(key(i));
            EXPECT_EQ(map.size(), 0u);
            EXPECT_FALSE(map.find(key(1234), v));
            for (int i = 0; i < kEntries; ++i) map.insertItem(key(i), {i, round});
        }
        EXPECT_EQ(upstream.bytes, held);
        ASSERT_TRUE(map.find(key(17), v));
        EXPECT_EQ(v.seqNum, 2);
    }
    EXPECT_EQ(upstream.blocks, 0u);
}
