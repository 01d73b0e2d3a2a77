// The open-addressing map: the same answers as an ordered map through any
// mix of insertions and erasures, also when every key probes from one slot,
// and walks that erase as they go.

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>

#include "CtiInterface/CtiInterface_Handles.h"
#include "CtiInterface/CtiOpenMap.h"

namespace {

// Hashes that crowd keys together, so probe runs cross erased entries and
// wrap past the last slot.
struct SameHash {
    uint64_t operator()(const CCtiApiLineHandle&) const { return 7; }
};
struct FewHashes {
    uint64_t operator()(const CCtiApiLineHandle& h) const { return h.mApiLineId % 3; }
};
using Words = CCtiApiLineHandleWords;

using Reference = std::map<std::pair<uint32_t, uint32_t>, int>;

template <class Map>
void expectSame(const Map& map, const Reference& want)
{
    ASSERT_EQ(map.size(), want.size());
    Reference seen;
    for (const auto& [key, value] : map)
        EXPECT_TRUE(seen.emplace(std::make_pair(key.mCtiHandlerId, key.mApiLineId), value).second) << "entry walked twice";
    EXPECT_EQ(seen, want);
    for (const auto& [key, value] : want) {
        int found = -1;
        EXPECT_TRUE(map.findValue(CCtiApiLineHandle(key.first, key.second), found));
        EXPECT_EQ(found, value);
    }
}

template <class Hash>
void replay(unsigned seed, uint32_t keyRange)
{
    CtiOpenMap<CCtiApiLineHandle, int, Hash, CCtiApiLineHandleEq> map;
    Reference want;
    std::mt19937 random(seed);
    for (int step = 0; step < 4000; ++step) {
        const CCtiApiLineHandle key(random() % 2, random() % keyRange);
        const auto ref = std::make_pair(key.mCtiHandlerId, key.mApiLineId);
        switch (random() % 4) {
        case 0:
        case 1:
            map[key] = step;
            want[ref] = step;
            break;
        case 2:
            EXPECT_EQ(map.erase(key), want.erase(ref));
            break;
        default:
            EXPECT_EQ(map.contains(key), want.count(ref) == 1);
            EXPECT_EQ(map.find(key) == map.end(), want.count(ref) == 0);
            break;
        }
        if (step % 500 == 0) expectSame(map, want);
    }
    expectSame(map, want);
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(map.contains(CCtiApiLineHandle(0, 1)));
}

// A burst of entries, all but a few erased, the table made to fit: what
// it kept is found, what went is not, and it grows again for the next.
template <class Hash>
void burstAndFit()
{
    CtiOpenMap<CCtiApiLineHandle, int, Hash, CCtiApiLineHandleEq> map;
    constexpr uint32_t kBurst = 3000, kKept = 40;
    for (uint32_t i = 0; i < kBurst; ++i) map[CCtiApiLineHandle(1, i)] = static_cast<int>(i);
    const size_t peak = map.bucket_count();
    ASSERT_GE(peak, size_t{kBurst});
    for (uint32_t i = kKept; i < kBurst; ++i) ASSERT_EQ(map.erase(CCtiApiLineHandle(1, i)), 1u);
    EXPECT_EQ(map.bucket_count(), peak) << "erasing alone moves no entry";
    map.rehash(0);
    EXPECT_LE(map.bucket_count(), size_t{4 * kKept});
    ASSERT_EQ(map.size(), size_t{kKept});
    for (uint32_t i = 0; i < kBurst; ++i) {
        int found = -1;
        EXPECT_EQ(map.findValue(CCtiApiLineHandle(1, i), found), i < kKept) << i;
        if (i < kKept) EXPECT_EQ(found, static_cast<int>(i));
    }
    for (uint32_t i = kKept; i < kBurst; ++i) map[CCtiApiLineHandle(2, i)] = -1;
    EXPECT_EQ(map.size(), size_t{kBurst});
    EXPECT_EQ(map.at(CCtiApiLineHandle(1, 7)), 7);
    EXPECT_EQ(map.at(CCtiApiLineHandle(2, kBurst - 1)), -1);
    // Emptied by erasures, it keeps no slots; asked for room, at least that.
    for (auto it = map.begin(); it != map.end();) it = map.erase(it);
    map.rehash(0);
    EXPECT_EQ(map.bucket_count(), 0u);
    EXPECT_FALSE(map.contains(CCtiApiLineHandle(1, 7)));
    map.rehash(100);
    EXPECT_GE(map.bucket_count(), 100u);
    map[CCtiApiLineHandle(3, 3)] = 33;
    EXPECT_EQ(map.at(CCtiApiLineHandle(3, 3)), 33);
    EXPECT_EQ(map.size(), 1u);
}

}  // namespace

TEST(CtiOpenMap, AnswersAsAnOrderedMapThroughInsertionsAndErasures)
{
    struct Case {
        const char* hash;
        void (*run)(unsigned, uint32_t);
        uint32_t keyRange;
    };
    const Case cases[] = {
        {"both words", &replay<Words>, 5000},
        {"both words, few keys", &replay<Words>, 40},
        {"few hashes", &replay<FewHashes>, 300},
        {"one hash for all", &replay<SameHash>, 200},
    };
    for (const Case& c : cases)
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << c.hash << " seed " << seed);
            c.run(seed, c.keyRange);
        }
}

// Handles with a 0 word all have the same product hash; whole words keep
// them apart, and the line handle's hash stays what other tables use.
TEST(CtiOpenMap, HandleWordsKeepEveryWord)
{
    std::set<uint64_t> hashes;
    for (uint32_t i = 0; i < 100; ++i) {
        hashes.insert(Words()(CCtiApiLineHandle(0, i)));
        hashes.insert(Words()(CCtiApiLineHandle(i + 1, 0)));
    }
    EXPECT_EQ(hashes.size(), 200u);
    EXPECT_NE(Words()(CCtiApiLineHandle(1, 2)), Words()(CCtiApiLineHandle(2, 1)));
}

// A table that saw many more keys come and go than it holds still ends a
// lookup of an absent key, and still finds what it holds.
TEST(CtiOpenMap, KeysThatComeAndGoLeaveLookupsBounded)
{
    CtiOpenMap<CCtiApiLineHandle, int, Words, CCtiApiLineHandleEq> map;
    map[CCtiApiLineHandle(9, 9)] = 99;
    for (uint32_t i = 0; i < 20000; ++i) {
        map[CCtiApiLineHandle(1, i)] = static_cast<int>(i);
        ASSERT_EQ(map.erase(CCtiApiLineHandle(1, i)), 1u);
    }
    EXPECT_FALSE(map.contains(CCtiApiLineHandle(1, 20000)));
    EXPECT_EQ(map.at(CCtiApiLineHandle(9, 9)), 99);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_THROW(map.at(CCtiApiLineHandle(1, 5)), std::out_of_range);
}

// A walk that erases entries it passes sees every entry once, and the
// entries it keeps stay where their iterators point.
TEST(CtiOpenMap, WalkThatErasesSeesEachEntryOnce)
{
    CtiOpenMap<CCtiApiLineHandle, std::unique_ptr<int>, FewHashes, CCtiApiLineHandleEq> map;
    for (uint32_t i = 0; i < 60; ++i) map[CCtiApiLineHandle(1, i)] = std::make_unique<int>(static_cast<int>(i));
    auto kept = map.find(CCtiApiLineHandle(1, 7));
    int* keptValue = kept->second.get();
    std::set<uint32_t> seen;
    for (auto it = map.begin(); it != map.end();) {
        EXPECT_TRUE(seen.insert(it->first.mApiLineId).second);
        it = it->first.mApiLineId % 2 == 0 ? map.erase(it) : std::next(it);
    }
    EXPECT_EQ(seen.size(), 60u);
    EXPECT_EQ(map.size(), 30u);
    EXPECT_EQ(kept->second.get(), keptValue);
    EXPECT_EQ(*kept->second, 7);
    for (uint32_t i = 0; i < 60; ++i) EXPECT_EQ(map.contains(CCtiApiLineHandle(1, i)), i % 2 == 1) << i;
}

// A value whose destructor reads the map finds its own entry already gone.
TEST(CtiOpenMap, ErasedValueIsDestroyedAfterItsEntryLeaves)
{
    struct Probe;
    using Map = CtiOpenMap<CCtiApiLineHandle, std::unique_ptr<Probe>, Words, CCtiApiLineHandleEq>;
    struct Probe {
        Map* map = nullptr;
        bool* sawItself = nullptr;
        ~Probe() { *sawItself = map->contains(CCtiApiLineHandle(1, 1)); }
    };
    Map map;
    bool sawItself = true;
    auto probe = std::make_unique<Probe>();
    probe->map = &map;
    probe->sawItself = &sawItself;
    map[CCtiApiLineHandle(1, 1)] = std::move(probe);
    EXPECT_EQ(map.erase(CCtiApiLineHandle(1, 1)), 1u);
    EXPECT_FALSE(sawItself);
    EXPECT_TRUE(map.empty());
}

// A table a burst grew gives its slots back once it is made to fit, also
// with crowded hashes, whose probe runs the fit lays out anew.
TEST(CtiOpenMap, RehashAfterABurstGivesSlotsBack)
{
    struct Case {
        const char* hash;
        void (*run)();
    };
    const Case cases[] = {
        {"both words", &burstAndFit<Words>},
        {"few hashes", &burstAndFit<FewHashes>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hash);
        c.run();
    }
}
