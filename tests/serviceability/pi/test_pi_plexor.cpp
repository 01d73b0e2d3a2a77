// The server's counter writer with its shipped category, a writer process
// and a reader process: the clear-all that keeps instance 0, the missing
// index file, and the normal stop that readers tell from a crash.

#include <gtest/gtest.h>

#include <sstream>

#include "PiStoreSupport.h"
#include "serviceability/pi/pbase/AppCrashCheck.h"
#include "serviceability/pi/piwriter/PICategory.h"
#include "serviceability/pi/piwriter/PIClass.h"
#include "db/MmmanService.h"
#include "serviceability/pi/piwriter/PlexorCounters.h"

using namespace pitest;

namespace {

// The server's side: the writer bound to "Plexor" with instance 0, as the
// database procedures' start-up does it.
std::unique_ptr<Child> startServerSide()
{
    // The outer function runs once in the child and does the start-up; the handler it returns then
    // answers one request line at a time. A failed start-up therefore shows up in the answer to
    // "started", not as a missing child.
    return std::make_unique<Child>([]() -> Child::Handler {
        // The store and the trace registry are process-wide, so both are emptied before the writer
        // registers anything in this child.
        CPISTOREBase::instance().renew();
        CPITraceBase::instance().RemoveAllITraceObjs();
        auto trace = std::make_shared<CTraceImpl>();
        auto* writer = new PlexorCounterWriter;
        const int init = writer->statsInit(trace.get(), "Plexor", false);
        const int created = writer->statsUpdate(0, 0, DbCounters::CREATE_INSTANCE, "Plexor", 0);
        // MmmanService reaches the writer through this installation, so it must come before the
        // first "inc", "dec", "set" or "clearall".
        DbCounters::install(writer);
        // The handler holds the shared trace pointer because statsInit() was given only the raw
        // one; without this copy the trace would be destroyed when the start-up function returns.
        return [trace, writer, init, created](const std::string& line) -> std::string {
            std::istringstream in(line);
            std::string op;
            in >> op;
            if (op == "started") return std::to_string(init) + " " + std::to_string(created);
            if (op == "inc" || op == "dec" || op == "set") {
                unsigned variable = 0, value = 0;
                in >> variable >> value;
                const auto action = op == "inc" ? MmmanService::INCREMENT
                                    : op == "dec" ? MmmanService::DECREMENT
                                                  : MmmanService::SET_VALUE;
                return MmmanService::PlxrstatsUpdate(variable, action, "", value) ? "true" : "false";
            }
            if (op == "clearall") {
                MmmanService::PlxrstatsClearAll();
                return "done";
            }
            // The writer stays installed after its release, so a later "inc" still reaches it and
            // can be seen to answer "false".
            if (op == "release") {
                writer->release();
                return "released";
            }
            return "?";
        };
    });
}

// A monitoring reader in a process of its own: "read" answers the open's
// result, the class state, and the instances with their counters.
std::unique_ptr<Child> startReader()
{
    // The catalog is read once, at the child's start, while the class is opened anew on every
    // request. One reader can therefore follow a writer through a crash and a restart, but the
    // index file must be there before the reader starts.
    return std::make_unique<Child>([]() -> Child::Handler {
        CPISTOREBase::instance().renew();
        CPITraceBase::instance().RemoveAllITraceObjs();
        auto trace = std::make_shared<CTraceImpl>();
        CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"reader", trace.get(), false);
        CPIStore* store = CPISTOREBase::instance().reader();
        const int init = store->readInit();
        return [trace, store, init](const std::string&) -> std::string {
            if (init != 0) return "init " + std::to_string(init);
            CPICategory* category = store->getPICategory(L"Plexor");
            if (category == nullptr) return "no category";
            CPIClass* cls = category->getPIClassByEnum(1);
            if (cls == nullptr) return "no class";
            const int opened = cls->openMMF();
            std::string out = std::to_string(opened) + " " + std::to_string(cls->isMmfOpened());
            std::list<tagPIInstanceNameIndex> list;
            // After a crash or a normal stop the list stays empty, and the answer ends after the
            // open's result and the class state.
            cls->getInstances(list, false);
            for (const auto& i : list) {
                out += " " + std::to_string(i.instanceIndex) + ":" + do_cast(i.instanceName);
                for (unsigned c = 0; c < cls->getNumOfCounters(); ++c) {
                    unsigned v = 0;
                    // A counter that cannot be read yields ",?" and not a number, so a failed read
                    // cannot pass for a 0.
                    out += cls->readValue(i.instanceIndex, c, v) == 0 ? "," + std::to_string(v) : ",?";
                }
            }
            return out;
        };
    });
}

// The root member is built before the constructor's body runs, so the catalogs are installed below
// the private root. Without them the tests see a server whose index file is missing.
struct PlexorRoot {
    PrivateRoot root;
    PlexorRoot(bool withIndex = true)
    {
        if (withIndex) { EXPECT_TRUE(installCounterCatalogs()); }
        classRegions(root, L"Plexor", L"Plexor");
    }
};

}  // namespace

TEST(PlexorCounters, ShippedCategoryHoldsTheServersFiveCounters)
{
    PlexorRoot r;
    auto server = startServerSide();
    EXPECT_EQ(server->ask("started"), "0 0");
    // The server numbers its variables 2, 4, 6, 8 and 10 for counters 0 to 4. Variable 6 is thus
    // the third value in the reader's answer, and 12 lies past the last one.
    for (auto [variable, value] : {std::pair{2u, 3u}, {4u, 5u}, {6u, 1u}, {8u, 1u}, {10u, 0x100000u}})
        EXPECT_EQ(server->ask("set " + std::to_string(variable) + " " + std::to_string(value)), "true");
    EXPECT_EQ(server->ask("set 12 1"), "false");
    auto reader = startReader();
    EXPECT_EQ(reader->ask("read"), "0 1 0:Plexor,3,5,1,1,1048576");
    // A decrement below 0 leaves 0.
    EXPECT_EQ(server->ask("dec 6 2"), "true");
    EXPECT_EQ(reader->ask("read"), "0 1 0:Plexor,3,5,0,1,1048576");
}

TEST(PlexorCounters, ClearAllKeepsInstanceZeroCounting)
{
    PlexorRoot r;
    auto server = startServerSide();
    ASSERT_EQ(server->ask("started"), "0 0");
    // Gives counter 2 a value other than 0, so that the zeros read after the clear prove
    // something.
    EXPECT_EQ(server->ask("inc 6 1"), "true");
    EXPECT_EQ(server->ask("clearall"), "done");
    auto reader = startReader();
    EXPECT_EQ(reader->ask("read"), "0 1 0:Plexor,0,0,0,0,0");
    // The increment succeeds without a new create, which shows that instance 0 itself survived the
    // clear.
    EXPECT_EQ(server->ask("inc 6 1"), "true");
    EXPECT_EQ(reader->ask("read"), "0 1 0:Plexor,0,0,1,0,0");
}

TEST(PlexorCounters, WithoutTheIndexFileEveryUpdateFails)
{
    PlexorRoot r(false);
    auto server = startServerSide();
    EXPECT_EQ(server->ask("started"), "-1 -1");
    EXPECT_EQ(server->ask("inc 6 1"), "false");
    // Clearing has no result to report, so "done" only shows that the call returns when no
    // category was loaded.
    EXPECT_EQ(server->ask("clearall"), "done");
}

TEST(PlexorCounters, NormalStopIsToldFromACrash)
{
    PlexorRoot r;
    const std::string crashFile = r.root.file("/dev/shm/Category_Plexor_Mutex_crash_checker_mmf");
    {
        auto server = startServerSide();
        ASSERT_EQ(server->ask("started"), "0 0");
        ASSERT_TRUE(std::filesystem::exists(crashFile));
        // The release removes the crash file while the process still runs. The kill at the end of
        // this block therefore leaves nothing that looks like a crash.
        EXPECT_EQ(server->ask("release"), "released");
        EXPECT_FALSE(std::filesystem::exists(crashFile));
        EXPECT_EQ(server->ask("inc 6 1"), "false");
        auto reader = startReader();
        EXPECT_EQ(reader->ask("read"), "0 " + std::to_string(PI_MMF_NOEXIST));
        server->kill9();
    }
    auto server = startServerSide();
    ASSERT_EQ(server->ask("started"), "0 0");
    auto reader = startReader();
    // This reader has the class open before the writer is killed, so the next request shows the
    // change from opened to crashed within one reader.
    EXPECT_EQ(reader->ask("read"), "0 1 0:Plexor,0,0,0,0,0");
    server->kill9();
    EXPECT_EQ(reader->ask("read"), std::to_string(PI_RESULT_WRITER_CRASHED) + " " + std::to_string(PI_MMF_CRASHED));
    // After a restart the reader's next open sees the new writer.
    auto again = startServerSide();
    ASSERT_EQ(again->ask("started"), "0 0");
    EXPECT_EQ(again->ask("set 6 4"), "true");
    EXPECT_EQ(reader->ask("read"), "0 1 0:Plexor,0,0,4,0,0");
}
