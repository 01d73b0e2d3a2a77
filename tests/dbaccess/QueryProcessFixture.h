#pragma once
// The query process on a seeded database of either driver, with probes in
// the roles of its requesters and of the processes it names. A request is
// sent from the requester; a bridge request sent after it marks the end of
// its answers, since the process handles requests in arrival order.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlRouter.h"
#include "dbaccess/DbQueryProcess.h"
#include "support/Eventually.h"
#include "tests/db/DbTestFixture.h"

namespace dbquery {

// A process under a name of its own that keeps a copy of what it receives.
class Probe : public SdlProcess {
public:
    explicit Probe(const char* name) : SdlProcess(typeNamed(name), SdlProcessId()) {}
    // The one instance of its name, so an id made from the name reaches it.
    void start()
    {
        SdlProcessControl::setNextInstanceId(getProcessNumber(), 1);
        startProcess();
    }
    void fireSignal(SdlSignal& s) override { received.emplace_back(s.createCopy()); }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& s : received) out.emplace_back(s->mSignalName);
        return out;
    }
    template <class T>
    std::vector<const T*> all() const
    {
        std::vector<const T*> out;
        for (const auto& s : received)
            if (s->mSignalId == T::myType.id) out.push_back(static_cast<const T*>(s.get()));
        return out;
    }
    template <class T>
    const T& only() const
    {
        const std::vector<const T*> found = all<T>();
        if (found.size() != 1) throw std::runtime_error(std::string("not exactly one ") + T::myType.name());
        return *found[0];
    }

    std::vector<std::unique_ptr<SdlSignal>> received;

private:
    static const SdlProcessType& typeNamed(const char* name)
    {
        static std::map<std::string, SdlProcessType> types;
        auto it = types.find(name);
        if (it == types.end())
            it = types.emplace(name, SdlProcessControl::createProcessType(name, StartSignalNotRequired, SaveOnStop, 0))
                     .first;
        return it->second;
    }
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
        for (Probe* p : {&requester, &cacheProcess, &pickupManager}) p->start();
        SdlProcessControl::setNextInstanceId(Db::myType()->sdlProcessNumber, 1);
        dbPid = Db::create(SdlProcessId(), procs);
        ASSERT_FALSE(dbPid.isNull());
        ASSERT_TRUE(eventually([&] {
            router.deliverOne();
            return db() && db()->currentState() != SdlState::start;
        }));
    }
    void TearDown() override
    {
        if (Db* p = db()) p->stopProcess();
        EXPECT_TRUE(eventually([&] {
            drain();
            return Db::myType()->numOfCurrentInstances.load() == 0;
        }));
        for (Probe* p : {&requester, &cacheProcess, &pickupManager}) p->stopProcess();
        drain();
        DbTest::TearDown();
    }

    Db* db() { return static_cast<Db*>(SdlProcessControl::getProcessInstance(dbPid)); }
    void drain()
    {
        for (int i = 0; i < 100000 && router.queue().size(kHighPriority) + router.queue().size(kNormalPriority) > 0;
             ++i)
            router.deliverOne();
    }
    void send(const SdlSignal& request) { requester.output(request, dbPid); }
    // Sends the mark and delivers until its answer is in: every answer to
    // what was sent before it has then arrived. The mark's answer is taken out.
    void settle()
    {
        DbBridgeInfoReq mark;
        mark.mSeqNumb = kMark;
        send(mark);
        ASSERT_TRUE(eventually([&] {
            drain();
            for (const DbBridgeInfoRes* r : requester.all<DbBridgeInfoRes>())
                if (r->mAsyncResp == kMark) return true;
            return false;
        }));
        auto& got = requester.received;
        for (auto it = got.begin(); it != got.end(); ++it)
            if ((*it)->mSignalId == DbBridgeInfoRes::myType.id &&
                static_cast<const DbBridgeInfoRes&>(**it).mAsyncResp == kMark) {
                got.erase(it);
                break;
            }
    }
    void clearReceived()
    {
        for (Probe* p : {&requester, &cacheProcess, &pickupManager}) p->received.clear();
    }

    SdlRouter router{kMsgQueueCirc, nullptr};
    plexor::test::InstalledRuntime installed;
    Probe requester{"DbTestRequester"};
    Probe cacheProcess{Db::kCacheProcessName};
    Probe pickupManager{"CTIPickupMgr"};
    SdlProcessId dbPid;
};

}  // namespace dbquery
