#pragma once
// The cache process on a runtime of the test's own over a seeded database:
// probes registered as the processes it answers ("Plexor",
// "CTIDeviceLineMgr", "Db") and one in a session's role keep a copy of
// every signal they get, with its priority; the router runs on its own
// thread, so every wait has a deadline.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlProcessControl.h"
#include "db/MmmanService.h"
#include "dbaccess/cache/CTIDbAccess.h"
#include "signals/SignalsDbCache.h"
#include "support/runtime/SdlTestRuntime.h"
#include "tests/db/DbTestFixture.h"
#include "support/RecordingProbe.h"

namespace cacheprocess {

using plexor::test::RecordingProbe;

inline constexpr char kManager[] = "Plexor";
inline constexpr char kDeviceLineMgr[] = "CTIDeviceLineMgr";
inline constexpr char kQuery[] = "Db";
inline constexpr char kSession[] = "CacheTestSession";

class CacheProcessTest : public plexor::test::DbTest {
protected:
    // The seeded database after the statements, the probes and the process,
    // with the caches filled.
    void start(const char* prefix, const std::vector<std::string>& statements = {}, bool fill = true)
    {
        openDatabase(prefix);
        bindTrace();
        for (const std::string& sql : statements) exec(sql);
        MmmanService::setCTIDatabaseQueryInterval(0);
        rt = std::make_unique<TestRuntime>();
        manager.start();
        deviceLineMgr.start();
        query.start();
        sessionPid = session.start();
        process = CTIDbAccess::create(SdlProcessId(), procs);
        ASSERT_FALSE(process.isNull());
        ASSERT_TRUE(rt->router.startScheduler());
        if (fill) {
            send(CtiDbAccessInitCache());
            ASSERT_TRUE(eventually([&] { return manager.count() >= 1; })) << "the caches were not filled";
        }
    }
    void TearDown() override
    {
        if (rt) {
            if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(process)) p->stopProcess();
            eventually([] { return CTIDbAccess::myType()->numOfCurrentInstances.load() == 0; });
            rt->router.stop();
            for (SdlProcess* p : std::initializer_list<SdlProcess*>{&manager, &deviceLineMgr, &query, &session})
                p->stopProcess();
            rt->drain();
            rt.reset();
        }
        plexor::test::DbTest::TearDown();
    }

    void send(const SdlSignal& s) { session.output(s, process); }
    template <class P>
    bool gets(P& probe, size_t n)
    {
        return eventually([&] { return probe.count() >= n; });
    }
    // The answers of one class the session has after n signals arrived.
    template <class S>
    std::vector<S> answers(size_t n)
    {
        EXPECT_TRUE(gets(session, n)) << "only " << session.count() << " of " << n << " answers";
        return session.copies<S>();
    }

    std::unique_ptr<TestRuntime> rt;
    RecordingProbe manager{kManager};
    RecordingProbe deviceLineMgr{kDeviceLineMgr};
    RecordingProbe query{kQuery};
    RecordingProbe session{kSession};
    SdlProcessId sessionPid;
    SdlProcessId process;
};

}  // namespace cacheprocess
