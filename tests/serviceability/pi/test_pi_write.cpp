// The counter write interface over a category of the test root: binding,
// single updates, batches, clearing, the Ext forms and the heartbeat.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PiStoreSupport.h"
#include "serviceability/pi/pbase/AppCrashCheck.h"
#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/piwriter/PICategory.h"
#include "serviceability/pi/piwriter/PIClass.h"
#include "serviceability/pi/piwriter/PIWriter.h"

using namespace pitest;

namespace {

// Category "W" with class enum 1 (id 1, counters 3, 5, 7; instances), class
// enum 2 (id 0, a singleton of 2 counters) and class enum 3 (a NoLock
// singleton), flag as given; category "X" beside it.
struct Bound {
    PrivateRoot root;
    FreshSide side;
    RecordingTrace trace;
    int init = -99;
    explicit Bound(int flag = 1, bool callInit = true)
    {
        const std::string classes = classXml(1, 1, "Multi", 3, R"(HasInstance="true" InitialSize="4" IncrementalSize="4")") +
                                    classXml(2, 0, "Single", 2) + classXml(3, 10, "Free", 2, R"(LockType="NoLock")");
        writeText(root.file(std::string(kConf) + "PIStore.xml"),
                  indexXml(categoryEntry("W", "W.xml", "EnableFlag=\"" + std::to_string(flag) + "\"") +
                           categoryEntry("X", "X.xml")));
        writeText(root.file(std::string(kConf) + "W.xml"), categoryXml("W", classes));
        writeText(root.file(std::string(kConf) + "X.xml"), categoryXml("X", classXml(9, 0, "XK", 1)));
        for (const auto* k : {L"Multi", L"Single", L"Free"}) classRegions(root, L"W", k);
        classRegions(root, L"X", L"XK");
        if (callInit) init = statsInit(&trace, "W", false);
    }
    CPIClass& cls(int e) { return *CPISTOREBase::instance().writer()->getPICategory(L"W")->getPIClassByEnum(e); }
    unsigned value(int e, unsigned instance, unsigned counter)
    {
        unsigned v = 0xFFFFFFFF;
        EXPECT_EQ(cls(e).readValue(instance, counter, v), 0);
        return v;
    }
    std::vector<uint8_t> crashFile() { return fileBytes(root.file("/dev/shm/Category_W_Mutex_crash_checker_mmf")); }
};

}  // namespace

TEST(CounterWrite, UpdateBeforeInitTouchesNothing)
{
    Bound b(1, false);
    CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"W", &b.trace, true);
    EXPECT_EQ(statsUpdate(2, 0, 2, INCREMENT, nullptr, 1), -1);
    EXPECT_TRUE(b.trace.has("::checkWritingCategory() Fatal error,statsInit is not called or initialization failed"));
    EXPECT_TRUE(b.trace.has("::statsUpdate() Fatal error, can not get default category pointer."));
    EXPECT_EQ(statsClearAll(), -1);
    _StatData entries[100];
    ArrayBase<_StatData, 100> data{entries};
    EXPECT_EQ(BulkStatsUpdate(2, 0, data, 1), -1);
    EXPECT_TRUE(std::filesystem::is_empty(b.root.file("/dev/shm")));
}

TEST(CounterWrite, SingleUpdates)
{
    Bound b;
    ASSERT_EQ(b.init, 0);
    ASSERT_EQ(statsUpdate(1, 0, 3, CREATE_INSTANCE, "i0", 0), 0);
    ASSERT_EQ(statsUpdate(2, 0, 0, CREATE_INSTANCE, "s", 0), 0);
    struct Case {
        const char* what;
        int classEnum;
        unsigned instance, variable;
        int action;
        const char* text;
        unsigned value;
        int result;
        const char* traced;
    } cases[] = {
        {"inc index 2", 1, 0, 7, INCREMENT, nullptr, 5, 0, nullptr},
        {"set index 0", 1, 0, 3, SET_VALUE, nullptr, 40, 0, nullptr},
        {"dec index 0", 1, 0, 3, DECREMENT, nullptr, 4, 0, nullptr},
        {"counter id equal to the class id", 1, 0, 1, INCREMENT, nullptr, 1, -1, "inappropriate statVariable_ = 1  out range of PIClass(Enum=1)"},
        {"counter id past the last", 1, 0, 9, INCREMENT, nullptr, 1, -1, "out range"},
        {"action 6 valid counter", 1, 0, 5, 6, nullptr, 1, 0, nullptr},
        {"action 6 invalid counter", 1, 0, 99, 6, nullptr, 1, -1, nullptr},
        {"unknown class", 42, 0, 2, INCREMENT, nullptr, 1, 1, "inappropriate enum,unknown PIClass(Enum=42)"},
        {"create, out-of-range counter id", 1, 1, 999, CREATE_INSTANCE, "i1", 0, 0, nullptr},
        {"create with null name", 1, 2, 3, CREATE_INSTANCE, nullptr, 0, -1, "with a NULL or empty instance name"},
        {"create with empty name", 1, 2, 3, CREATE_INSTANCE, "", 0, -1, "with a NULL or empty instance name"},
        {"singleton twice", 2, 0, 0, CREATE_INSTANCE, "again", 0, 0, "CREATE_INSTANCE for a singleton twice"},
        {"clear", 2, 0, 2, CLEAR, nullptr, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        b.trace.clear();
        EXPECT_EQ(statsUpdate(c.classEnum, c.instance, c.variable, static_cast<StatAction>(c.action), c.text, c.value),
                  c.result)
            << c.what;
        if (c.traced) { EXPECT_TRUE(b.trace.has(c.traced)) << c.what; }
    }
    EXPECT_EQ(b.value(1, 0, 2), 5u);
    EXPECT_EQ(b.value(1, 0, 0), 36u);
    EXPECT_EQ(b.value(1, 0, 1), 0u);
    std::list<tagPIInstanceNameIndex> list;
    ASSERT_EQ(b.cls(2).getInstances(list, false), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(std::wstring(list.front().instanceName), L"s");
    list.clear();
    ASSERT_EQ(b.cls(1).getInstances(list, false), 0);
    EXPECT_EQ(list.size(), 2u);
    // The short form is class enum 1.
    EXPECT_EQ(statsUpdate(0u, 7u, INCREMENT, nullptr, 1u), 0);
    EXPECT_EQ(b.value(1, 0, 2), 6u);
    EXPECT_EQ(statsUpdate(1, 1, 0, DELETE_INSTANCE, nullptr, 0), 0);
}

TEST(CounterWrite, InitCases)
{
    Bound b;
    ASSERT_EQ(b.init, 0);
    EXPECT_TRUE(b.trace.has("[SIGNIFICANT]::statsInit() enable_flag=1"));
    EXPECT_EQ(statsInit(&b.trace, "W", false), 0);
    EXPECT_TRUE(b.trace.has("was already loaded"));
    RecordingTrace other;
    EXPECT_EQ(statsInit(&other, "Nope", false), -1);
    EXPECT_TRUE(b.trace.has("::statsInit() Fatal error, initialization failed with Category: Nope") ||
                other.has("::statsInit() Fatal error, initialization failed with Category: Nope"));
    int tid = 0;
    EXPECT_EQ(CPITraceBase::instance().GetITraceObjTidWithAsssociatedName(L"Nope", tid), -1);
    EXPECT_EQ(statsInit(&b.trace, nullptr, false), -1);
    EXPECT_EQ(statsDestroy(), -1);
    EXPECT_TRUE(CPISTOREBase::instance().writer()->isInitDone());
    EXPECT_NE(CPISTOREBase::instance().writer()->getPICategory(L"W"), nullptr);
    EXPECT_EQ(statsUpdate(2, 0, 0, CREATE_INSTANCE, "s", 0), 0);
}

TEST(CounterWrite, ManagedDestroyReleasesAndAllowsANewInit)
{
    Bound b(1, false);
    ASSERT_EQ(statsInit(&b.trace, "W", true), 0);
    EXPECT_EQ(statsDestroy(), 0);
    EXPECT_FALSE(CPISTOREBase::instance().writer()->isInitDone());
    EXPECT_FALSE(std::filesystem::exists(b.root.file("/dev/shm/Category_W_Mutex_crash_checker_mmf")));
    EXPECT_EQ(statsUpdate(2, 0, 0, CREATE_INSTANCE, "s", 0), -1);
}

TEST(CounterWrite, ExtForms)
{
    Bound b;
    ASSERT_EQ(b.init, 0);
    EXPECT_EQ(statsUpdateExt("X", 9, 0, 2, CREATE_INSTANCE, "x", 0), -1);
    EXPECT_TRUE(b.trace.has("::statsUpdateExt() Fatal error, can not get Category(X) trace mutex, Did you even call statsInit()??"));
    _StatData entries[100];
    ArrayBase<_StatData, 100> data{entries};
    EXPECT_EQ(BulkStatsUpdateExt("X", 9, 0, data, 0), -1);
    EXPECT_EQ(statsClearAllExt("X"), -1);
    EXPECT_EQ(statsUpdateExt(nullptr, 9, 0, 2, INCREMENT, nullptr, 1), -1);

    RecordingTrace xTrace;
    ASSERT_EQ(statsInit(&xTrace, "X", false), 0);
    EXPECT_EQ(CPISTOREBase::instance().writer()->getCurrentActiveCategoryName(), L"W");
    EXPECT_EQ(statsUpdateExt("X", 9, 0, 0, CREATE_INSTANCE, "x", 0), 0);
    EXPECT_EQ(statsUpdateExt("X", 9, 0, 2, SET_VALUE, nullptr, 17), 0);
    unsigned v = 0;
    CPIClass* x = CPISTOREBase::instance().writer()->getPICategory(L"X")->getPIClassByEnum(9);
    ASSERT_EQ(x->readValue(0, 0, v), 0);
    EXPECT_EQ(v, 17u);
    // The default forms stay on the first category: enum 9 is not in W.
    EXPECT_EQ(statsUpdate(9, 0, 2, INCREMENT, nullptr, 1), 1);
    int tid = -1;
    CPITraceBase::instance().GetITraceObjTidWithAsssociatedName(L"X", tid);
    EXPECT_EQ(tid, 0);
    entries[0] = {2, BULK_INCREMENT, 3};
    EXPECT_EQ(BulkStatsUpdateExt("X", 9, 0, data, 1), 0);
    ASSERT_EQ(x->readValue(0, 0, v), 0);
    EXPECT_EQ(v, 20u);
    EXPECT_EQ(statsClearAllExt("X"), 0);
    std::list<tagPIInstanceNameIndex> list;
    ASSERT_EQ(x->getInstances(list, false), 0);
    EXPECT_TRUE(list.empty());
}

TEST(CounterWrite, Batches)
{
    Bound b;
    ASSERT_EQ(b.init, 0);
    ASSERT_EQ(statsUpdate(1, 0, 3, CREATE_INSTANCE, "i0", 0), 0);
    _StatData entries[100];
    ArrayBase<_StatData, 100> data{entries};

    EXPECT_EQ(BulkStatsUpdate(1, 0, data, 0), 0);
    entries[0] = {3, BULK_SET_VALUE, 10};
    entries[1] = {1, BULK_INCREMENT, 1};  // counter id equal to the class id
    entries[2] = {5, BULK_INCREMENT, 4};
    EXPECT_EQ(BulkStatsUpdate(1, 0, data, 3), 0);
    EXPECT_EQ(b.value(1, 0, 0), 10u);
    EXPECT_EQ(b.value(1, 0, 1), 4u);
    EXPECT_TRUE(b.trace.has("inappropriate statVariable_ = 1  out range of PIClass(Enum=1)"));

    entries[0] = {3, static_cast<BulkStatAction>(9), 1};
    entries[1] = {3, BULK_DECREMENT, 3};
    entries[2] = {7, static_cast<BulkStatAction>(1), 1};
    EXPECT_EQ(BulkStatsUpdate(1, 0, data, 3), -1);
    EXPECT_TRUE(b.trace.has("inappropriate statAction_ = 9"));
    EXPECT_EQ(b.value(1, 0, 0), 7u);
    EXPECT_EQ(b.value(1, 0, 2), 0u);

    entries[0] = {5, BULK_CLEAR, 0};
    EXPECT_EQ(BulkStatsUpdate(1, 0, data, 1), 0);
    EXPECT_EQ(b.value(1, 0, 1), 0u);
    EXPECT_EQ(BulkStatsUpdate(77, 0, data, 1), 1);

    // Counts outside 0..100 are refused before any entry is applied.
    for (int i = 0; i < 100; ++i) entries[i] = {3, BULK_INCREMENT, 1};
    for (int count : {101, -1}) {
        b.trace.clear();
        EXPECT_EQ(BulkStatsUpdate(1, 0, data, count), -1) << count;
        EXPECT_TRUE(b.trace.has("inappropriate numOfElementsFilled_")) << count;
        EXPECT_EQ(b.value(1, 0, 0), 7u) << count;
    }
    EXPECT_EQ(BulkStatsUpdate(1, 0, data, 100), 0);
    EXPECT_EQ(b.value(1, 0, 0), 107u);
}

TEST(CounterWrite, BatchTakesTheWriteMutexEvenOfANoLockClass)
{
    Bound b;
    ASSERT_EQ(b.init, 0);
    ASSERT_EQ(statsUpdate(3, 0, 0, CREATE_INSTANCE, "f", 0), 0);
    _StatData entries[100];
    ArrayBase<_StatData, 100> data{entries};
    entries[0] = {12, BULK_INCREMENT, 1};
    std::atomic<int> result{99};
    std::unique_lock<std::recursive_mutex> held(b.cls(3).writeMutex());
    // A single update of a NoLock class does not wait for the mutex.
    EXPECT_EQ(statsUpdate(3, 0, 12, INCREMENT, nullptr, 1), 0);
    std::thread batch([&] { result = BulkStatsUpdate(3, 0, data, 1); });
    // Released only after the batch thread runs: it can't have finished
    // while the mutex was held.
    EXPECT_EQ(result.load(), 99);
    held.unlock();
    batch.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(b.value(3, 0, 0), 2u);
}

TEST(CounterWrite, ClearAllByFlag)
{
    for (int flag : {1, 2, 3}) {
        Bound b(flag);
        ASSERT_EQ(b.init, 0) << flag;
        if (flag == 3) {
            EXPECT_EQ(statsUpdate(2, 0, 0, CREATE_INSTANCE, "s", 0), -1);
            EXPECT_TRUE(b.trace.has("::checkWritingCategoryImpl_() Fatal error,category(W) is configured update"));
            EXPECT_EQ(statsClearAll(), -1);
            continue;
        }
        ASSERT_EQ(statsUpdate(2, 0, 0, CREATE_INSTANCE, "s", 0), 0);
        ASSERT_EQ(statsUpdate(2, 0, 2, SET_VALUE, nullptr, 8), 0);
        EXPECT_EQ(statsClearAll(), 0) << flag;
        std::list<tagPIInstanceNameIndex> list;
        ASSERT_EQ(b.cls(2).getInstances(list, false), 0);
        EXPECT_EQ(list.size(), flag == 1 ? 0u : 1u) << flag;
        if (flag == 2) { EXPECT_EQ(b.value(2, 0, 0), 8u); }
    }
}

TEST(CounterWrite, UninitialisedCategoryRefusesWrites)
{
    PrivateRoot root;
    FreshSide side;
    RecordingTrace trace;
    writeText(root.file(std::string(kConf) + "PIStore.xml"), indexXml(categoryEntry("W", "Missing.xml")));
    ASSERT_EQ(statsInit(&trace, "W", false), 0);
    EXPECT_EQ(statsUpdate(2, 0, 0, CREATE_INSTANCE, "s", 0), -1);
    EXPECT_TRUE(trace.has("::checkWritingCategoryImpl_() Fatal error,category(W) is not  initialized"));
}

TEST(CounterWrite, EveryWriteRaisesTheHeartbeatSeenByAnotherProcess)
{
    Bound b;
    ASSERT_EQ(b.init, 0);
    const std::string path = b.root.file("/dev/shm/Category_W_Mutex_crash_checker_mmf");
    Child reader([path]() -> Child::Handler {
        return [path](const std::string&) { return std::to_string(u32(fileBytes(path), picrash::kHeartBeat)); };
    });
    EXPECT_EQ(reader.ask("beat"), "1");
    ASSERT_EQ(statsUpdate(2, 0, 0, CREATE_INSTANCE, "s", 0), 0);
    EXPECT_EQ(statsUpdate(2, 0, 2, INCREMENT, nullptr, 1), 0);
    EXPECT_EQ(statsUpdate(2, 0, 99, INCREMENT, nullptr, 1), -1);  // a refused update beats too
    _StatData entries[100];
    ArrayBase<_StatData, 100> data{entries};
    entries[0] = {2, BULK_INCREMENT, 1};
    EXPECT_EQ(BulkStatsUpdate(2, 0, data, 1), 0);
    EXPECT_EQ(statsClearAll(), 0);
    EXPECT_EQ(reader.ask("beat"), "6");
}
