// The line-key hashes spread a node's numbered lines: the line-id table of
// the device/line manager and the pickup map, over the keys bench_calls
// seeds (the two demo phones, then 2,000 bench phones "SEPBE<n>" on number
// 600000+n, all in the demo partition).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "CtiInterface/CtiHashMap.h"

namespace {

struct SeededLine {
    std::string device, number, partition;
};

std::vector<SeededLine> seededLines()
{
    std::vector<SeededLine> lines = {{"SEP000000001001", "1001", "Demo_PT"}, {"SEP000000001002", "1002", "Demo_PT"}};
    for (int n = 1; n <= 2000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "SEPBE%07d", n);
        lines.push_back({name, std::to_string(600000 + n), "Demo_PT"});
    }
    return lines;
}

DeviceLineId lineId(const SeededLine& l)
{
    DeviceLineId k;
    k.mDeviceName = l.device.c_str();
    k.mLineDN = l.number.c_str();
    k.mLinePartition = l.partition.c_str();
    return k;
}

CCtiApiLineDNPartition pickupKey(const SeededLine& l)
{
    return CCtiApiLineDNPartition{l.number.c_str(), l.partition.c_str()};
}

struct Spread {
    size_t distinct = 0;
    size_t longestBucket = 0;
};

// The distinct hash values of the keys, and the fullest bucket of a map
// that holds them all.
template <class Key, class Hash, class Eq, class Make>
Spread spreadOf(const std::vector<SeededLine>& lines, Make make)
{
    std::set<uint32_t> values;
    CtiHashMap<Key, int, Hash, Eq> map;
    for (const SeededLine& l : lines) {
        values.insert(Hash()(make(l)));
        map.insertKeyAndValue(make(l), 0);
    }
    Spread s{values.size(), 0};
    for (size_t b = 0; b < map.bucket_count(); ++b) s.longestBucket = std::max(s.longestBucket, map.bucket_size(b));
    EXPECT_EQ(map.size(), lines.size());
    return s;
}

}  // namespace

TEST(LineKeyHash, SeededLineKeysSpreadOverDistinctValuesAndShortBuckets)
{
    const std::vector<SeededLine> lines = seededLines();
    ASSERT_EQ(lines.size(), 2002u);
    struct Case {
        const char* table;
        Spread spread;
    };
    const Case cases[] = {
        {"line-id table", spreadOf<DeviceLineId, DeviceLineIdHash, DeviceLineIdEq>(lines, lineId)},
        {"pickup map", spreadOf<CCtiApiLineDNPartition, CtiApiLineDNPartitionHash, CtiApiLineDNPartitionEq>(
                           lines, pickupKey)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        std::printf("%s: %zu distinct hashes of %zu keys, longest bucket %zu\n", c.table, c.spread.distinct,
                    lines.size(), c.spread.longestBucket);
        EXPECT_GE(c.spread.distinct, 1990u);
        EXPECT_LE(c.spread.longestBucket, 8u);
    }
}

// Equal keys hash alike (the device name without regard to case), and a
// character moved from one part to the next, or parts swapped, do not.
TEST(LineKeyHash, EqualKeysHashAlikeAndMovedTextDoesNot)
{
    const DeviceLineIdHash hash;
    struct Case {
        const char* what;
        SeededLine a, b;
        bool same;
    };
    const Case cases[] = {
        {"device name case", {"sepbe0000001", "600001", "Demo_PT"}, {"SEPBE0000001", "600001", "Demo_PT"}, true},
        {"number case kept", {"SEPBE0000001", "60000a", "PT"}, {"SEPBE0000001", "60000A", "PT"}, false},
        {"character moved to the number", {"SEPBE00000016", "00001", "PT"}, {"SEPBE0000001", "600001", "PT"}, false},
        {"number and partition swapped", {"SEP1", "1001", "2002"}, {"SEP1", "2002", "1001"}, false},
        {"digits in another order", {"SEPBE0000005", "600005", ""}, {"SEPBE0000010", "600010", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hash(lineId(c.a)) == hash(lineId(c.b)), c.same);
        EXPECT_EQ(DeviceLineIdEq()(lineId(c.a), lineId(c.b)), c.same);
    }
}
