// Instances and values of a counter class on the writer side.
#include <gtest/gtest.h>

#include <functional>

#include "PiClassFixture.h"
#include "serviceability/pi/pbase/InstanceRecord.h"
#include "serviceability/pi/pbase/MemMgr.h"

using namespace pitest;

namespace {

struct WriterClass {
    PrivateRoot root;
    RecordingTrace trace;
    DebugCapture debug;
    ClassSpec spec;
    std::unique_ptr<ClassSide> side;

    explicit WriterClass(ClassSpec s) : spec(std::move(s))
    {
        CPITraceBase::instance().AddITraceObjWithAsssociatedName(spec.category, &trace, true);
        root.region(dataRegion(spec));
        side = std::make_unique<ClassSide>(spec, true);
    }
    ~WriterClass() { CPITraceBase::instance().RemoveITraceObjWithAsssociatedName(spec.category); }
    CPIClass& c() { return *side->cls; }
    unsigned value(unsigned instance, unsigned counter)
    {
        unsigned v = 12345;
        EXPECT_EQ(c().readValue(instance, counter, v), 0);
        return v;
    }
};

// One step of a sequence: an operation, its result and a text its trace holds.
struct Step {
    const char* what;
    std::function<int(CPIClass&)> op;
    int result;
    const char* text;  // "" for none to check
};

void runSteps(WriterClass& w, const std::vector<Step>& steps)
{
    for (const auto& s : steps) {
        w.trace.clear();
        w.debug.clear();
        EXPECT_EQ(s.op(w.c()), s.result) << s.what;
        if (*s.text != '\0') {
            EXPECT_TRUE(w.trace.has(s.text) || w.debug.has(s.text)) << s.what << ": " << s.text;
        }
    }
}

TEST(CounterInstances, CreationDeletionAndValuesFollowTheIndexRules)
{
    ClassSpec spec;
    spec.initial = 4;
    spec.incremental = 2;
    WriterClass w(spec);
    ASSERT_EQ(w.side->created, 0);
    std::vector<Step> steps = {
        {"instance 0 on a fresh class", [](CPIClass& c) { return c.createInstance(0, L"i0"); }, 0, ""},
        {"instance 2 skips 1", [](CPIClass& c) { return c.createInstance(2, L"i2"); }, -1, "> (m_nMaxCreatedInstanceIndex"},
        {"instance 1", [](CPIClass& c) { return c.createInstance(1, L"i1"); }, 0, ""},
        {"a second instance of a name", [](CPIClass& c) { return c.createInstance(2, L"i1"); }, -1,
         "Found another instance that has the same name"},
        {"instance 2", [](CPIClass& c) { return c.createInstance(2, L"i2"); }, 0, ""},
        {"instance 3", [](CPIClass& c) { return c.createInstance(3, L"i3"); }, 0, ""},
        {"instance 4 grows the region", [](CPIClass& c) { return c.createInstance(4, L"i4"); }, 0,
         "[IMPORTANT INFO,NOT ERROR] resize memory_mgr(/Category_TestCat_PIClass_K1_MDB) from 4268 to 6388 with unitsize=1060"},
        {"double create", [](CPIClass& c) { return c.createInstance(3, L"again"); }, -1, "allocate instance block"},
        {"set on 3", [](CPIClass& c) { return c.setValue(3, 0, 3, true); }, 0, ""},
        {"dec below 0", [](CPIClass& c) { return c.decValue(3, 0, 5, true); }, 0, ""},
        {"delete 3", [](CPIClass& c) { return c.deleteInstance(3); }, 0, ""},
        {"update on deleted 3", [](CPIClass& c) { return c.incValue(3, 0, 1, true); }, -1, "was already deleted"},
        {"delete 3 twice", [](CPIClass& c) { return c.deleteInstance(3); }, -1, "was already deleted"},
        {"delete beyond the highest", [](CPIClass& c) { return c.deleteInstance(5); }, -1, "inappropriate InstanceIndex[5]"},
        {"create 3 again", [](CPIClass& c) { return c.createInstance(3, L"i3b"); }, 0, ""},
        {"update beyond the highest", [](CPIClass& c) { return c.setValue(9, 0, 1, true); }, -1,
         "CPIClass::setValue(), Caller's error"},
        {"set on 4 to the top", [](CPIClass& c) { return c.setValue(4, 2, 4294967295u, false); }, 0, ""},
        {"inc wraps", [](CPIClass& c) { return c.incValue(4, 2, 1, true); }, 0, ""},
    };
    runSteps(w, steps);
    EXPECT_EQ(w.value(3, 0), 0u);
    EXPECT_EQ(w.value(4, 2), 0u);
    // The re-created 3 kept its unit (index 3 of the region) and is live again.
    const unsigned char* unit = w.c().getInstanceDefOf(3);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(pirecord::name(unit), L"i3b");
    EXPECT_EQ(pirecord::state(unit), 1u);
    EXPECT_FALSE(pirecord::deleted(unit));
    auto bytes = regionBytes(dataRegion(spec));
    EXPECT_EQ(u32(bytes, 12), 6u);  // current units after one growth of 2
    EXPECT_EQ(wide(bytes, 28 + 3 * 1060 + 4, 256), L"i3b");
}

TEST(CounterInstances, ClassThatCannotGrowRefusesTheUnitBeyondIt)
{
    ClassSpec spec;
    spec.initial = 2;
    spec.incremental = 0;
    WriterClass w(spec);
    runSteps(w, {
        {"0", [](CPIClass& c) { return c.createInstance(0, L"a"); }, 0, ""},
        {"1", [](CPIClass& c) { return c.createInstance(1, L"b"); }, 0, ""},
        {"2 needs growth", [](CPIClass& c) { return c.createInstance(2, L"c"); }, -1,
         "allocate instance block at 2 failed. Resize=true"},
    });
    EXPECT_FALSE(w.debug.has("resize memory_mgr"));
    EXPECT_EQ(regionBytes(dataRegion(spec)).size(), 28u + 2 * 1060);
}

TEST(CounterInstances, DuplicateNamesAreAllowedFromTwoHundredInstances)
{
    ClassSpec spec;
    spec.initial = 210;
    WriterClass w(spec);
    for (unsigned i = 0; i < 199; ++i) ASSERT_EQ(w.c().createInstance(i, (L"n" + std::to_wstring(i)).c_str()), 0);
    EXPECT_EQ(w.c().createInstance(199, L"n5"), -1);  // 199 instances: still checked
    ASSERT_EQ(w.c().createInstance(199, L"n199"), 0);
    EXPECT_EQ(w.c().createInstance(200, L"n5"), 0);   // 200 instances: no longer
    EXPECT_EQ(w.c().getNumOfInstances(false), 201u);
}

TEST(CounterInstances, ClearAllDeletesEveryInstanceAndCreationGoesOn)
{
    ClassSpec spec;
    WriterClass w(spec);
    ASSERT_EQ(w.c().createInstance(0, L"a"), 0);
    ASSERT_EQ(w.c().createInstance(1, L"b"), 0);
    ASSERT_EQ(w.c().setValue(1, 1, 5, true), 0);
    ASSERT_EQ(w.c().clearAll(true), 0);
    EXPECT_EQ(w.c().getNumOfInstances(false), 0u);
    std::list<tagPIInstanceNameIndex> all;
    ASSERT_EQ(w.c().getInstances(all, true), 0);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(std::wstring(all.back().instanceName), L"-Rem-b");
    EXPECT_TRUE(all.back().bIsdeleted);
    EXPECT_EQ(w.c().setValue(1, 1, 1, true), -1);
    EXPECT_EQ(w.c().createInstance(2, L"c"), 0);  // M + 1
    EXPECT_EQ(w.c().createInstance(0, L"a"), 0);  // a deleted index again
    std::list<tagPIInstanceNameIndex> live;
    ASSERT_EQ(w.c().getInstances(live, false), 0);
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live.front().instanceIndex, 0u);
    unsigned v = 12345;
    EXPECT_EQ(w.c().readValue(1, 1, v), -1);  // deleted: refused, nothing written
    EXPECT_EQ(v, 12345u);
}

TEST(CounterInstances, LongNamesAreCutAndNamesWithoutTheirClassFail)
{
    ClassSpec spec;
    WriterClass w(spec);
    const std::wstring longName(300, L'x');
    ASSERT_EQ(w.c().createInstance(0, longName.c_str()), 0);
    auto bytes = regionBytes(dataRegion(spec));
    EXPECT_EQ(wide(bytes, 28 + 4, 256), std::wstring(255, L'x'));
    EXPECT_EQ(u32(bytes, 28 + 4 + 255 * 4), 0u);
    EXPECT_NE(w.c().getInstanceDefOf(std::wstring(255, L'x')), nullptr);

    // A class that was never created is not open.
    ClassSpec other;
    other.className = L"Never";
    tagCPIClassCtrBlk def;
    CPIClass closed(nullptr, other.category, &def, nullptr);
    unsigned v = 0;
    EXPECT_EQ(closed.createInstance(0, L"a"), PI_RESULT_NOT_OPEN);
    EXPECT_EQ(closed.deleteInstance(0), PI_RESULT_NOT_OPEN);
    EXPECT_EQ(closed.setValue(0, 0, 1, true), PI_RESULT_NOT_OPEN);
    EXPECT_EQ(closed.clearAll(false), PI_RESULT_NOT_OPEN);
    EXPECT_EQ(closed.readValue(0, 0, v), -1);
}

TEST(CounterDefinitions, CounterIdsNumberFromTheClassIdAndCopiesAreBounded)
{
    ClassSpec spec;
    spec.classId = 100;
    spec.counters = 4;
    WriterClass w(spec);
    struct Case {
        unsigned id;
        int index;
    } cases[] = {{102, 0}, {108, 3}, {100, -1}, {101, -1}, {104, 1}};
    for (const auto& c : cases) EXPECT_EQ(w.c().getCounterIndexFromCounterId(c.id), c.index) << c.id;
    const int below = w.c().getCounterIndexFromCounterId(90);
    EXPECT_GT(below, 1000000);
    EXPECT_EQ(w.c().getPICounterDef(static_cast<unsigned>(below)), nullptr);
    EXPECT_EQ(w.c().getCounterIdFromCounterDisplayName(L"Counter 2"), 106);
    EXPECT_EQ(w.c().getCounterIdFromCounterDisplayName(L"nope"), -1);
    EXPECT_EQ(w.c().getCounterIdFromCounterDisplayName(nullptr), -1);

    wchar_t out[8];
    std::wmemset(out, L'#', 8);
    EXPECT_EQ(w.c().getDisplayName(out, 0), 0);
    EXPECT_EQ(out[0], L'#');
    EXPECT_EQ(w.c().getClassName(out, 3), 0);
    EXPECT_EQ(std::wstring(out), L"K ");
    std::wmemset(out, L'#', 8);
    EXPECT_EQ(w.c().getCounterDisplayNameOf(4, out, 8), -1);
    EXPECT_EQ(w.c().getCounterDisplayNameOf(static_cast<unsigned>(below), out, 8), -1);
    EXPECT_EQ(out[0], L'#');
    EXPECT_EQ(w.c().getCounterDisplayNameOf(1, out, 8), 0);
    EXPECT_EQ(std::wstring(out), L"Counter");
    wchar_t help[32];
    EXPECT_EQ(w.c().getCounterExplainTextOf(L"Counter 3", help, 32), 0);
    EXPECT_EQ(std::wstring(help), L"Help 3");
    EXPECT_EQ(w.c().getCounterExplainTextOf(L"missing", help, 32), -1);
    std::list<tagPICounterNameId> counters;
    EXPECT_EQ(w.c().getCounters(counters), 0);
    EXPECT_EQ(counters.size(), 4u);
}

}  // namespace
