// The counter regions and files as monitoring readers see them: names under
// the installation root and every field at its stated offset.
#include <gtest/gtest.h>

#include <ctime>

#include "PiClassFixture.h"
#include "serviceability/pi/pbase/MemMgr.h"
#include "serviceability/pi/pbase/ObjectPool.h"

using namespace pitest;

namespace {

// Names pass through two steps: normalizeString() drops blanks but keeps a tab, and do_cast() then
// narrows the result, putting one '@' for a character it cannot express. The last row thus narrows
// to "Caf@@", and a name made of blanks alone becomes empty.
TEST(CounterNames, BlanksAreRemovedAndUnnarrowableCharactersBecomeAt)
{
    struct Case {
        std::wstring in;
        std::wstring normalized;
        std::string narrowed;
    } cases[] = {
        {L"  My  Cat ", L"MyCat", "MyCat"},
        {L"My Cat", L"MyCat", "MyCat"},
        {L"Tab\there", L"Tab\there", "Tab\there"},
        {L"   ", L"", ""},
        {L"Caf\u00e9\u4e2d", L"Caf\u00e9\u4e2d", "Caf@@"},
    };
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    for (const auto& c : cases) {
        EXPECT_EQ(normalizeString(c.in), c.normalized);
        EXPECT_EQ(do_cast(normalizeString(c.in)), c.narrowed);
    }
    // The hash is a base-31 polynomial over the character codes: 97 * 961 + 98 * 31 + 99 = 96354.
    // The layout test below finds the same number stored in the unit named "abc".
    EXPECT_EQ(piNameHash(L"abc"), 96354);
    EXPECT_EQ(piNameHash(L""), 0);
}

// A region's size is a 24-byte header, the extra header bytes given as third argument, and for
// each unit a 4-byte state word plus the object. Ten units with three counters give 24 + 4 + 10 *
// (4 + 1044 + 12) = 10628.
TEST(CounterSizes, RegionSizesFollowUnitsAndCountersAndRefuseWhatDoesNotFit32Bits)
{
    struct Case {
        uint64_t initial, counters;
        uint32_t total;
    } cases[] = {
        {1, 0, 28 + 1048},
        {10, 3, 10628},
        {1, 2, 1084},
    };
    for (const auto& c : cases) {
        uint32_t total = 0;
        ASSERT_TRUE(piregion::creationTotal(c.initial, 1044 + 4 * c.counters, 4, total));
        EXPECT_EQ(total, c.total);
    }
    struct Ring {
        uint64_t initial;
        uint32_t entries, total;
    } rings[] = {{1, 160, 1976}, {100, 8080, 97016}};
    // The tracker ring has 80 * (initial + 1) entries, so an initial size of 100 gives 8080. With
    // 8-byte objects and 32 extra header bytes the region takes 56 + 12 * 8080 = 97016 bytes.
    for (const auto& r : rings) {
        uint32_t n = 0, total = 0;
        ASSERT_TRUE(ObjectPool_NonRecyclable::trackerEntries(r.initial, n));
        EXPECT_EQ(n, r.entries);
        ASSERT_TRUE(piregion::creationTotal(n, 8, 32, total));
        EXPECT_EQ(total, r.total);
    }
    uint32_t n = 0, total = 0;
    // 80 x 4,473,925 entries of 12 bytes wrap 32 bits.
    EXPECT_FALSE(ObjectPool_NonRecyclable::trackerEntries(4473924, n));
    // The data region overflows at this size as well: 4473924 * 1048 is 4,688,672,352, which is
    // more than 32 bits hold.
    EXPECT_FALSE(piregion::creationTotal(4473924, 1044, 4, total));
    // Growth at the 32-bit limit.
    uint32_t grown = 0;
    EXPECT_TRUE(piregion::grownTotal(UINT32_MAX - 1048, 1048, 1, grown));
    EXPECT_EQ(grown, UINT32_MAX);
    // One byte more than the accepted case: the sum would be exactly 2^32.
    EXPECT_FALSE(piregion::grownTotal(UINT32_MAX - 1047, 1048, 1, grown));
    // Growing by zero units is refused although the unchanged total of 28 would fit.
    EXPECT_FALSE(piregion::grownTotal(28, 1048, 0, grown));
}

TEST(CounterLayout, WriterRegionsAndCrashFileHoldEveryFieldAtItsOffset)
{
    PrivateRoot root;
    ClassSpec spec;
    spec.category = L"My Cat";
    spec.className = L"K 1";
    root.region(dataRegion(spec));
    auto writer = startWriter(spec);
    // Taken before the first change, so that the time stamp in the tracker header can be bounded
    // from both sides further down.
    const time_t before = std::time(nullptr);
    ASSERT_EQ(writer->ask("create 0 abc"), "0");
    ASSERT_EQ(writer->ask("set 0 0 7"), "0");
    ASSERT_EQ(writer->ask("set 0 2 4294967295"), "0");

    EXPECT_EQ(dataRegion(spec), "/Category_MyCat_PIClass_K1_MDB");
    auto data = regionBytes("/Category_MyCat_PIClass_K1_MDB");
    // The size is asserted rather than expected, because the reads below use fixed offsets and
    // must not run on a shorter region. It is 28 + 10 * 1060.
    ASSERT_EQ(data.size(), 10628u);
    const uint32_t header[] = {1, 10, 5, 10, 1056, 10628};
    for (unsigned k = 0; k < 6; ++k) EXPECT_EQ(u32(data, 4 * k), header[k]) << "header word " << k;
    EXPECT_EQ(u32(data, 24), static_cast<uint32_t>(writer->pid()));
    // Unit 0 follows the 24-byte header and the creator's process id. Offsets inside the unit
    // count from its state word, so the object itself starts 4 bytes later.
    const size_t unit = 28;
    EXPECT_EQ(u32(data, unit), 1u);
    // The name takes 256 characters of 4 bytes, offsets 4 to 1027, which is why the next field
    // stands at 1028.
    EXPECT_EQ(wide(data, unit + 4, 256), L"abc");
    EXPECT_EQ(u32(data, unit + 4 + 12), 0u);  // the NUL after "abc"
    EXPECT_EQ(u32(data, unit + 1028), 0u);
    EXPECT_EQ(data[unit + 1032], 0);
    EXPECT_EQ(u32(data, unit + 1036), 96354u);
    EXPECT_EQ(u32(data, unit + 1040), 0xFFFFFFFFu);
    EXPECT_EQ(u32(data, unit + 1044), 0u);
    // Counter c stands at 1048 + 4 * c. Counter 1 was not set and must still read 0, which shows
    // that the neighbouring writes stayed in their own words.
    EXPECT_EQ(u32(data, unit + 1048), 7u);
    EXPECT_EQ(u32(data, unit + 1052), 0u);
    EXPECT_EQ(u32(data, unit + 1056), 0xFFFFFFFFu);
    EXPECT_EQ(u32(data, unit + 1060), 0u);  // unit 1 is free
    // A delete leaves the unit in place: its state goes from 1 to 2, the name gains the "-Rem-"
    // prefix, the byte at 1032 becomes 1 and the counters that were set return to 0.
    ASSERT_EQ(writer->ask("delete 0"), "0");
    data = regionBytes("/Category_MyCat_PIClass_K1_MDB");
    EXPECT_EQ(u32(data, unit), 2u);
    EXPECT_EQ(wide(data, unit + 4, 256), L"-Rem-abc");
    EXPECT_EQ(data[unit + 1032], 1);
    EXPECT_EQ(u32(data, unit + 1048), 0u);
    EXPECT_EQ(u32(data, unit + 1056), 0u);

    auto track = regionBytes("/Category_MyCat_PIClass_K1_MDB_tracker");
    const uint32_t n = 80 * 11;
    ASSERT_EQ(track.size(), 56 + 12 * n);
    const uint32_t theader[] = {1, n, 0, n, 8, 56 + 12 * n};
    for (unsigned k = 0; k < 6; ++k) EXPECT_EQ(u32(track, 4 * k), theader[k]) << "tracker header word " << k;
    EXPECT_EQ(u32(track, 24), 0u);  // round
    // The ring index points at the next free entry: the create and the delete have filled entries
    // 0 and 1.
    EXPECT_EQ(u32(track, 28), 2u);  // ring index
    EXPECT_EQ(u32(track, 32), 2u);  // tick
    // The seconds are stored as a signed 32-bit number, hence the two casts. The lower bound
    // allows two seconds of difference between the clock readings.
    const auto stamp = static_cast<time_t>(static_cast<int32_t>(u32(track, 36)));
    EXPECT_GE(stamp + 2, before);
    EXPECT_LE(stamp, std::time(nullptr));
    EXPECT_LT(u16(track, 40), 1000);
    EXPECT_EQ(u32(track, 48), 1u);  // units ever handed out
    EXPECT_EQ(u32(track, 52), 0u);  // units in use
    // One state word at 56 precedes the entries, which lie 8 bytes apart from 60 on, with the kind
    // of change in the second word. The create is at 60 and 64, the delete at 68 and 72, and 76
    // begins the unused entry 2.
    EXPECT_EQ(u32(track, 56), 0u);  // state word of unit 0
    EXPECT_EQ(u32(track, 60), 0u);
    EXPECT_EQ(u32(track, 64), 2u);  // create
    EXPECT_EQ(u32(track, 68), 0u);
    EXPECT_EQ(u32(track, 72), 3u);  // delete
    EXPECT_EQ(u32(track, 76), 0u);  // null

    // The crash file's name carries the category but no class, while the regions above carry both.
    auto crash = fileBytes(root.file("/dev/shm/Category_MyCat_Mutex_crash_checker_mmf"));
    ASSERT_EQ(crash.size(), 20u);
    EXPECT_EQ(u32(crash, 0), static_cast<uint32_t>(writer->pid()));
    EXPECT_EQ(u32(crash, 4), 1u);
    EXPECT_EQ(u32(crash, 8), 0u);
    EXPECT_EQ(u32(crash, 12), 0u);
    EXPECT_EQ(u32(crash, 16), 0u);
    struct stat st {};
    EXPECT_EQ(::stat(root.file("/dev/shm/Category_MyCat_Mutex_crash_checker").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(::stat(root.file("/dev/shm/Category_MyCat_PIClass_K1_Mutex").c_str(), &st), 0);

    // A category named without its blank names the same files.
    ClassSpec same = spec;
    same.category = L"MyCat";
    ClassSide reader(same, false);
    EXPECT_EQ(reader.cls->openMMF(), 0);
    EXPECT_EQ(reader.cls->isMmfOpened(), PI_MMF_OPENED);
    EXPECT_EQ(reader.cls->getCreatorPid(), writer->pid());
}

TEST(CounterLayout, AnotherRootSeesNoneOfTheRegions)
{
    PrivateRoot root;
    ClassSpec spec;
    root.region(dataRegion(spec));
    auto writer = startWriter(spec);
    ASSERT_EQ(writer->ask("create 0 abc"), "0");
    // Shows that the region exists under the first root, so that the empty result after the second
    // root is made can only come from the change of root.
    ASSERT_FALSE(regionBytes(dataRegion(spec)).empty());
    PrivateRoot other;
    EXPECT_TRUE(regionBytes(dataRegion(spec)).empty());
    ClassSide reader(spec, false);
    EXPECT_EQ(reader.cls->openMMF(), -1);
    EXPECT_EQ(reader.cls->isMmfOpened(), PI_MMF_CLOSED);
}

TEST(CounterLayout, SingletonAndEmptyClassesGetTheirStatedSizes)
{
    PrivateRoot root;
    struct Case {
        unsigned counters;
        bool singleton;
        unsigned initial;
        size_t data, tracker;
    } cases[] = {
        {2, true, 0, 1084, 1976},
        {0, false, 1, 28 + 1048, 1976},
        {3, false, 100, 28 + 100 * 1060, 97016},
    };
    int k = 0;
    for (const auto& c : cases) {
        ClassSpec spec;
        // A class name of its own gives each case its own regions, so no size can stem from an
        // earlier case.
        spec.className = L"S" + std::to_wstring(k++);
        spec.counters = c.counters;
        spec.singleton = c.singleton;
        spec.initial = c.initial;
        root.region(dataRegion(spec));
        ClassSide writer(spec, true);
        ASSERT_EQ(writer.created, 0);
        EXPECT_EQ(regionBytes(dataRegion(spec)).size(), c.data);
        EXPECT_EQ(regionBytes(dataRegion(spec) + "_tracker").size(), c.tracker);
    }
}

TEST(CounterLayout, HugeInitialSizeIsRefusedBeforeAnyRegionIsMade)
{
    PrivateRoot root;
    RecordingTrace trace;
    // The trace is registered under the category's name before the class is built, because the
    // failure is reported while the writer is being created.
    CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"Huge", &trace, true);
    ClassSpec spec;
    spec.category = L"Huge";
    spec.counters = 0;
    spec.initial = 4473924;
    root.region(dataRegion(spec));
    ClassSide writer(spec, true);
    EXPECT_EQ(writer.created, -1);
    EXPECT_TRUE(trace.has("Fatal Error, initialize MemMgr failed"));
    EXPECT_TRUE(regionBytes(dataRegion(spec)).empty());
    EXPECT_TRUE(regionBytes(dataRegion(spec) + "_tracker").empty());
    EXPECT_EQ(writer.cls->createInstance(0, L"x"), PI_RESULT_NOT_OPEN);
}

TEST(CounterLayout, SecondCreateFailsWithoutTouchingTheRegions)
{
    PrivateRoot root;
    RecordingTrace trace;
    CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"Twice", &trace, true);
    ClassSpec spec;
    spec.category = L"Twice";
    root.region(dataRegion(spec));
    ClassSide writer(spec, true);
    ASSERT_EQ(writer.created, 0);
    ASSERT_EQ(writer.cls->createInstance(0, L"kept"), 0);
    ASSERT_EQ(writer.cls->setValue(0, 1, 9, true), 0);
    const auto before = regionBytes(dataRegion(spec));
    const auto trackerBefore = regionBytes(dataRegion(spec) + "_tracker");
    // The instance and the value written above give the regions contents that a second creation
    // would lose. Comparing whole snapshots shows that no byte changed, and the read afterwards
    // that the first mapping still works.
    EXPECT_EQ(writer.cls->createMMF(), -1);
    EXPECT_TRUE(trace.has("how come this method is called twice"));
    EXPECT_EQ(regionBytes(dataRegion(spec)), before);
    EXPECT_EQ(regionBytes(dataRegion(spec) + "_tracker"), trackerBefore);
    unsigned v = 0;
    EXPECT_EQ(writer.cls->readValue(0, 1, v), 0);
    EXPECT_EQ(v, 9u);
}

}  // namespace
