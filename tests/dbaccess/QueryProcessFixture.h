#pragma once
// The query process on a seeded database of either driver, with probes in
// the roles of its requesters and of the processes it names. The router's
// own thread runs, as in the server: the query process's thread hands its
// answers to it and it delivers them to the probes. A request is sent from
// the requester; a bridge request sent after it marks the end of its
// answers, since the process handles requests in arrival order and the
// router delivers what it queued in order.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRouter.h"
#include "dbaccess/query/DbQueryProcess.h"
#include "support/Eventually.h"
#include "tests/db/DbTestFixture.h"
#include "support/RecordingProbe.h"

namespace dbquery {

using Probe = plexor::test::RecordingProbe;

// Keys of the demo cluster's seed.
inline const char* const kNodePkid = "5a1b6f00-0001-4000-8000-000000000001";
inline const char* const kPhone1Name = "SEP000000001001";
inline const char* const kPhone2Name = "SEP000000001002";
inline const char* const kPhone1LineMap = "5a1b6f00-0009-4000-8000-000000000001";
inline const char* const kRemoteDeviceName = "CTIRD_alice";
inline const char* const kRemoteDevicePkid = "5a1b6f00-0007-4000-8000-000000000102";

// How long the query process may take to start and answer.
constexpr int kStartMs = 60000;

// The end-of-answers mark: a bridge request with this sequence number.
constexpr CtiAsyncResp kMark = 0x4D41524B;

class QueryProcessTest : public plexor::test::DbTest {
protected:
    QueryProcessTest() = default;
    // Where the real cache process runs, the cache probe takes another name:
    // a probe's type would be the one its name keeps.
    explicit QueryProcessTest(const char* cacheProbeName) : cacheProcess(cacheProbeName) {}

    void SetUp() override
    {
        DbTest::SetUp();
        openDatabase("dbquery");
        procs.mNodeId = 1;
        procs.mHostPkid = kNodePkid;
        installed.use(&SdlRuntimeServices::router, &router);
        for (Probe* p : probes()) p->start();
        ASSERT_TRUE(router.startScheduler());
        SdlProcessControl::setNextInstanceId(Db::myType()->sdlProcessNumber, 1);
        dbPid = Db::create(SdlProcessId(), procs, changeTaskMaker());
        ASSERT_FALSE(dbPid.isNull());
        // Answered only once the start transition has run.
        ASSERT_NO_FATAL_FAILURE(settle());
    }
    void TearDown() override
    {
        if (Db* p = db()) p->stopProcess();
        // Its thread leaves and the router deletes it.
        EXPECT_TRUE(eventually([] { return Db::myType()->numOfCurrentInstances.load() == 0; }));
        router.stop();
        for (Probe* p : probes()) p->stopProcess();
        drain();
        DbTest::TearDown();
    }
    // The change-notification task the process is to start; none by default.
    virtual DbChangeTaskMaker changeTaskMaker() { return {}; }

    Db* db() { return static_cast<Db*>(SdlProcessControl::getProcessInstance(dbPid)); }
    void send(const SdlSignal& request) { requester.output(request, dbPid); }
    // Sends the mark and waits until its answer is in: every answer to what
    // was sent before it has then arrived. The mark's answer is taken out.
    void settle()
    {
        DbBridgeInfoReq mark;
        mark.mSeqNumb = kMark;
        send(mark);
        auto isMark = [](const SdlSignal& s) {
            return s.mSignalId == DbBridgeInfoRes::myType.id && static_cast<const DbBridgeInfoRes&>(s).mAsyncResp == kMark;
        };
        // Its start reads the whole configuration: slow on a busy machine.
        ASSERT_TRUE(eventually([&] { return requester.takeFirst(isMark); }, kStartMs))
            << "the query process did not answer";
    }
    void clearReceived()
    {
        for (Probe* p : probes()) p->clear();
    }
    virtual std::vector<Probe*> probes() { return {&requester, &cacheProcess, &pickupManager}; }

    SdlRouter router{kMsgQueueCirc, nullptr};
    plexor::test::InstalledRuntime installed;
    Probe requester{"DbTestRequester"};
    Probe cacheProcess{Db::kCacheProcessName};
    Probe pickupManager{"CTIPickupMgr"};
    SdlProcessId dbPid;

private:
    // What the router thread left queued when it stopped; deliverOne waits
    // when the queue is empty, so it is called only while something is queued.
    void drain()
    {
        auto queued = [&] {
            int32_t n = 0;
            for (int p = 0; p < kNumPriorities; ++p) n += router.queue().size(p);
            return n;
        };
        for (int i = 0; i < 100000 && queued() > 0; ++i) router.deliverOne();
    }
};

}  // namespace dbquery
