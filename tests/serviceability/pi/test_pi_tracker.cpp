// The instance pool and its update ring, writer and reader over the same
// regions (no locks are involved, so one process serves).
#include <gtest/gtest.h>

#include <sys/time.h>

#include "PiTestSupport.h"
#include "serviceability/pi/pbase/MemMgr.h"
#include "serviceability/pi/pbase/ObjectPool.h"
#include "serviceability/pi/pbase/ShmBytes.h"

using namespace pitest;

namespace {

constexpr uint32_t kObject = 1044 + 4;

struct Regions {
    PrivateRoot root;
    std::string name = "/Category_T_PIClass_R_MDB";
    MemMgr writerData{name};
    std::unique_ptr<ObjectPool_NonRecyclable> writer;
    MemMgr readerData{name};
    std::unique_ptr<ObjectPool_NonRecyclable> reader;
    tagTRACK_BASE_EX track;

    Regions(uint32_t initial, uint32_t incremental)
    {
        root.region(name);
        EXPECT_TRUE(writerData.create(initial, incremental, kObject, 4));
        writer = std::make_unique<ObjectPool_NonRecyclable>(writerData, false);
        writer->_buildMAPs();
        openReader();
    }
    void openReader()
    {
        reader.reset();
        EXPECT_TRUE(readerData.open(4, 1044));
        reader = std::make_unique<ObjectPool_NonRecyclable>(readerData, false);
        reader->_buildMAPs();
        track = reader->tracker()->info();
    }
    uint32_t ringSize() { return writer->tracker()->size(); }
};

TEST(CounterTracker, ReaderFollowsExactlyOneRingAndRebuildsPastIt)
{
    const uint32_t n = 160;  // 80 x (1 + 1)
    struct Case {
        uint32_t changes;
        int result;
        size_t listed;
    } cases[] = {{0, 0, 0}, {5, 0, 5}, {n, 1, n}, {n + 1, 2, 0}, {2 * n + 3, 2, 0}, {3 * n, 3, 0}};
    for (const auto& c : cases) {
        Regions r(1, 0);
        ASSERT_EQ(r.ringSize(), n);
        for (uint32_t k = 0; k < c.changes; ++k) {
            if (k % 2 == 0) {
                ASSERT_NE(r.writer->allocateAt(0), nullptr);
            } else {
                ASSERT_TRUE(r.writer->releaseAt(0));
            }
        }
        UpdateList list;
        EXPECT_EQ(r.reader->synchronize(r.track, list), c.result) << c.changes;
        EXPECT_EQ(list.size(), c.listed) << c.changes;
        // The reader's track is the writer's afterwards, whatever the result.
        EXPECT_EQ(r.track.m_nTick, c.changes);
        EXPECT_EQ(r.reader->indexMap().size(), c.changes == 0 ? 0u : 1u) << c.changes;
    }
}

TEST(CounterTracker, RingEntriesListInOrderWithTheirActions)
{
    Regions r(3, 0);
    ASSERT_NE(r.writer->allocateAt(0), nullptr);
    ASSERT_NE(r.writer->allocateAt(1), nullptr);
    ASSERT_TRUE(r.writer->releaseAt(0));
    UpdateList list;
    EXPECT_EQ(r.reader->synchronize(r.track, list), 0);
    EXPECT_EQ(list, (UpdateList{{0, ACTION_CREATE}, {1, ACTION_CREATE}, {0, ACTION_DELETE}}));
    EXPECT_EQ(r.reader->indexMap().size(), 2u);
    EXPECT_EQ(r.reader->freeSet().count(0), 0u);
    EXPECT_EQ(r.reader->freeSet().count(2), 1u);
    const tagTRACK_BASE_EX info = r.writer->tracker()->info();
    EXPECT_EQ(info.m_nUsedObjects, 2u);
    EXPECT_EQ(info.m_nInUseObjects, 1u);
    // Nothing new: nothing listed.
    EXPECT_EQ(r.reader->synchronize(r.track, list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(r.reader->tracker()->is_there_update(r.track));
}

TEST(CounterTracker, ReaderAheadOfTheWriterOrOfAnotherWriterRebuilds)
{
    Regions r(1, 0);
    ASSERT_NE(r.writer->allocateAt(0), nullptr);
    UpdateList list;
    tagTRACK_BASE_EX ahead = r.writer->tracker()->info();
    ahead.m_nRoundCount += 1;
    EXPECT_EQ(r.reader->synchronize(ahead, list), -1);
    tagTRACK_BASE_EX sameIndex = r.writer->tracker()->info();
    sameIndex.m_nIndex += 1;
    EXPECT_EQ(r.reader->tracker()->get_updated_object_index_list(sameIndex, list), -1);

    // A writer that starts again stamps a new time: a reader whose round and
    // index match still rebuilds.
    tagTRACK_BASE_EX old = r.writer->tracker()->info();
    ASSERT_TRUE(eventually([&] {
        struct timeval now {};
        ::gettimeofday(&now, nullptr);
        return now.tv_sec != old.stampSeconds || now.tv_usec / 1000 != old.stampMillis;
    }));
    Regions again(1, 0);
    ASSERT_NE(again.writer->allocateAt(0), nullptr);
    tagTRACK_BASE_EX fromOld = again.writer->tracker()->info();
    fromOld.stampSeconds = old.stampSeconds;
    fromOld.stampMillis = old.stampMillis;
    fromOld.m_nIndex = 0;
    EXPECT_EQ(again.reader->tracker()->get_updated_object_index_list(fromOld, list), 2147483647);
}

TEST(CounterTracker, PoolRefusesWhatItNeverHandedOutAndSkipsUnknownStates)
{
    Regions r(4, 0);
    DebugCapture debug;
    const uint32_t tick = r.writer->tracker()->info().m_nTick;
    EXPECT_FALSE(r.writer->releaseAt(2));
    EXPECT_TRUE(debug.has("releaseAt() index can not be found."));
    EXPECT_EQ(r.writer->tracker()->info().m_nTick, tick);
    EXPECT_EQ(r.reader->allocateAt(0), nullptr);  // a reader hands nothing out
    EXPECT_FALSE(r.reader->releaseAt(0));

    ASSERT_NE(r.writer->allocateAt(0), nullptr);
    EXPECT_EQ(r.writer->allocateAt(0), nullptr);  // in use
    ASSERT_TRUE(r.writer->releaseAt(0));
    EXPECT_EQ(r.writer->freeSet().count(0), 0u);  // never free again
    ASSERT_NE(r.writer->allocateAt(0), nullptr);  // re-created at its index

    pishm::st32(r.writerData.getUnit(1), 0, 5);
    debug.clear();
    r.openReader();
    EXPECT_TRUE(debug.has("_synchronizeMAP() unknown flag"));
    EXPECT_EQ(r.reader->indexMap().count(1), 0u);
    EXPECT_EQ(r.reader->freeSet().count(1), 0u);
    EXPECT_EQ(r.reader->indexMap().count(0), 1u);
    EXPECT_EQ(r.reader->freeSet().count(2), 1u);
}

TEST(CounterTracker, GrowthIsSeenByAReaderOnlyAfterItReopens)
{
    Regions r(1, 2);
    ASSERT_NE(r.writer->allocateAt(0), nullptr);
    ASSERT_NE(r.writer->allocateAt(1), nullptr);  // grows by 2
    EXPECT_EQ(r.writerData.currentUnits(), 3u);
    EXPECT_EQ(r.readerData.getUnit(1), nullptr);  // beyond the reader's mapping
    UpdateList list;
    EXPECT_EQ(r.reader->synchronize(r.track, list), 0);  // reopens to the new size
    EXPECT_NE(r.readerData.getUnit(1), nullptr);
    EXPECT_EQ(r.reader->indexMap().size(), 2u);
    EXPECT_EQ(r.reader->freeSet().count(2), 1u);
}

TEST(CounterTracker, ReaderRefusesAHeaderThatAnnouncesMoreThanItsMapping)
{
    PrivateRoot root;
    const std::string name = "/Category_T_PIClass_Forged_MDB";
    root.region(name);
    MemMgr writer(name);
    ASSERT_TRUE(writer.create(2, 0, kObject, 4));
    unsigned char* header = writer.at(0);
    struct Case {
        unsigned offset;
        uint32_t value;
        bool opens;
    } cases[] = {
        {12, 2, true},          {12, 3, false},         {20, 28 + 2 * 1052 + 1, false},
        {0, 1000000, false},    {16, 1000, false},      {16, 0xFFFFFFF0u, false},
    };
    for (const auto& c : cases) {
        const uint32_t saved = pishm::ld32(header, c.offset);
        pishm::st32(header, c.offset, c.value);
        MemMgr reader(name);
        EXPECT_EQ(reader.open(4, 1044), c.opens) << c.offset << "=" << c.value;
        pishm::st32(header, c.offset, saved);
    }
}

}  // namespace
