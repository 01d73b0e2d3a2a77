#pragma once
// The query process on a seeded database of either driver, with probes in
// the roles of its requesters and of the processes it names. The router's
// own thread runs, as in the server: the query process's thread hands its
// answers to it and it delivers them to the probes. A request is sent from
// the requester; a bridge request sent after it marks the end of its
// answers, since the process handles requests in arrival order and the
// router delivers what it queued in order.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRouter.h"
#include "dbaccess/DbQueryProcess.h"
#include "support/Eventually.h"
#include "tests/db/DbTestFixture.h"

namespace dbquery {

// A process under a name of its own that keeps a copy of what it receives.
// The router's thread delivers to it while the test reads it: every access
// holds its lock. What it holds stays put until clear().
class Probe : public SdlProcess {
public:
    explicit Probe(const char* name) : SdlProcess(typeNamed(name), SdlProcessId()) {}
    // The one instance of its name, so an id made from the name reaches it.
    void start()
    {
        SdlProcessControl::setNextInstanceId(getProcessNumber(), 1);
        startProcess();
    }
    void fireSignal(SdlSignal& s) override
    {
        std::lock_guard<std::mutex> g(mLock);
        mReceived.emplace_back(s.createCopy());
    }

    std::vector<std::string> names() const
    {
        std::lock_guard<std::mutex> g(mLock);
        std::vector<std::string> out;
        for (const auto& s : mReceived) out.emplace_back(s->mSignalName);
        return out;
    }
    std::vector<const SdlSignal*> signals() const
    {
        std::lock_guard<std::mutex> g(mLock);
        std::vector<const SdlSignal*> out;
        for (const auto& s : mReceived) out.push_back(s.get());
        return out;
    }
    template <class T>
    std::vector<const T*> all() const
    {
        std::vector<const T*> out;
        for (const SdlSignal* s : signals())
            if (s->mSignalId == T::myType.id) out.push_back(static_cast<const T*>(s));
        return out;
    }
    template <class T>
    const T& only() const
    {
        const std::vector<const T*> found = all<T>();
        if (found.size() != 1) throw std::runtime_error(std::string("not exactly one ") + T::myType.name());
        return *found[0];
    }
    size_t count() const
    {
        std::lock_guard<std::mutex> g(mLock);
        return mReceived.size();
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(mLock);
        mReceived.clear();
    }
    // Takes out the first signal that matches; false when there is none.
    template <class Match>
    bool takeFirst(Match match)
    {
        std::lock_guard<std::mutex> g(mLock);
        for (auto it = mReceived.begin(); it != mReceived.end(); ++it)
            if (match(**it)) {
                mReceived.erase(it);
                return true;
            }
        return false;
    }

private:
    static const SdlProcessType& typeNamed(const char* name)
    {
        static std::mutex lock;
        static std::map<std::string, SdlProcessType> types;
        std::lock_guard<std::mutex> g(lock);
        auto it = types.find(name);
        if (it == types.end())
            it = types.emplace(name, SdlProcessControl::createProcessType(name, StartSignalNotRequired, SaveOnStop, 0))
                     .first;
        return it->second;
    }

    mutable std::mutex mLock;
    std::vector<std::unique_ptr<SdlSignal>> mReceived;
};

// Keys of the demo cluster's seed.
inline const char* const kNodePkid = "5a1b6f00-0001-4000-8000-000000000001";
inline const char* const kPhone1Name = "SEP000000001001";
inline const char* const kPhone2Name = "SEP000000001002";
inline const char* const kPhone1LineMap = "5a1b6f00-0009-4000-8000-000000000001";
inline const char* const kRemoteDeviceName = "CTIRD_alice";
inline const char* const kRemoteDevicePkid = "5a1b6f00-0007-4000-8000-000000000102";

// The end-of-answers mark: a bridge request with this sequence number.
constexpr CtiAsyncResp kMark = 0x4D41524B;

class QueryProcessTest : public plexor::test::DbTest {
protected:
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
        ASSERT_TRUE(eventually([&] { return requester.takeFirst(isMark); })) << "the query process did not answer";
    }
    void clearReceived()
    {
        for (Probe* p : probes()) p->clear();
    }
    std::vector<Probe*> probes() { return {&requester, &cacheProcess, &pickupManager}; }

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
