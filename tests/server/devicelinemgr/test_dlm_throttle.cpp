// The throttle on the router's real normal-priority queue: above 30000
// signals the line open answer sends the manager into throttle, where
// everything is held until a 60-second check finds 4999 or fewer. What is
// held is served a few at a time, also while throttled once the load falls;
// what nobody waits for any more is dropped.

#include "tests/server/devicelinemgr/DlmFixture.h"

#include <functional>
#include <memory>

#include "db/MmmanService.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLineDevice.h"

using namespace dlmtest;

namespace {

class DlmThrottle : public Dlm {
protected:
    // Fills the normal queue with signals for the top process's probe.
    void fillNormalQueue(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto* s = new DbBridgeInfoRes();
            s->mSenderPid = db->processId();
            s->mDestinationPid = plexor->processId();
            s->mPriority = kNormalPriority;
            rt.router.enqueueSignal(s);
        }
    }
    int normalQueued() { return rt.router.queue().size(kNormalPriority); }
    // Delivers normal signals until n are left.
    void drainNormalTo(int n)
    {
        while (normalQueued() > n && rt.router.deliverOne()) {
        }
        plexor->received.clear();
    }
    // Handles one signal sent at high priority, ahead of the full queue.
    void urgent(const SdlProcessId& sender, const SdlSignal& s)
    {
        post(sender, s, kHighPriority);
        ASSERT_TRUE(rt.router.deliverOne());
    }
    // The check timer's period passes; its signal is handled.
    void checkPeriodPasses()
    {
        rt.clock.advanceMs(CtiDeviceLineMgrThrottle::kPeriodMs + rt.timers.periodMicros() / 1000);
        rt.timers.poll();
        ASSERT_GT(rt.router.queue().size(kHighPriority), 0);
        ASSERT_TRUE(rt.router.deliverOne());
    }
    CtiLineOpenLineRes openAnswer()
    {
        CtiLineOpenLineRes res;
        res.mLineHandle = CCtiApiLineHandle(manager.nodeId(), 999999);
        return res;
    }
    CtiLineOpenLineReq openRequest()
    {
        CtiLineOpenLineReq r;
        r.mAsyncResp = 5;
        r.mDeviceName = "SEPNOROUTER";
        return r;
    }
};

}  // namespace

TEST_F(DlmThrottle, AtTheBoundTheAnswerIsHandledAtOnce)
{
    fillNormalQueue(30000);
    urgent(SdlProcessId(5, kCc, "CTIRegistrar", 0, 1), openAnswer());
    EXPECT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::ready());
    EXPECT_EQ(traced("Could not find line"), 1);
    drainNormalTo(0);
}

TEST_F(DlmThrottle, AboveTheBoundEverythingWaitsUntilACheckFindsTheQueueLow)
{
    fillNormalQueue(30001);
    urgent(SdlProcessId(5, kCc, "CTIRegistrar", 0, 1), openAnswer());
    ASSERT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::throttle());
    EXPECT_EQ(mgr().saveQueueSize(), 1u);
    EXPECT_EQ(traced("Could not find line"), 0);
    urgent(app(0), openRequest());
    EXPECT_EQ(mgr().saveQueueSize(), 2u);
    EXPECT_TRUE(apps[0]->received.empty());

    checkPeriodPasses();
    EXPECT_EQ(traced("[CTI-INFO] [ProcessCTIDeviceLineMgr::throttle_CtiThrottleTimeout]     SdlRouter Normal Piority "
                     "Queue Size 30001  ::"),
              1);
    EXPECT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::throttle());

    drainNormalTo(5000);
    checkPeriodPasses();   // the timer was started again
    EXPECT_EQ(traced("SdlRouter Normal Piority Queue Size 5000 "), 1);
    EXPECT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::throttle());

    drainNormalTo(4999);
    checkPeriodPasses();
    EXPECT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::ready());
    // The saved signals ran in the order they were saved.
    const auto lines = rt.log.lines();
    size_t answer = lines.size(), request = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (answer == lines.size() && lines[i].find("Could not find line") != std::string::npos) answer = i;
        if (request == lines.size() && lines[i].find("DER not found for dev=SEPNOROUTER") != std::string::npos)
            request = i;
    }
    EXPECT_LT(answer, request);
    EXPECT_LT(request, lines.size());
    EXPECT_EQ(mgr().saveQueueSize(), 0u);
    drainNormalTo(0);   // the request's answer queued behind the rest
    ASSERT_EQ(answers<CtiLineOpenLineRes>(0).size(), 1u);
    EXPECT_EQ(answers<CtiLineOpenLineRes>(0)[0]->mResult, 0x8CCC0090u);
}

namespace {

// One signal under load: how it is built, the trace its handler writes for
// a device without router, and whether it waits for the throttle to end.
struct LoadCase {
    const char* name;
    std::function<std::unique_ptr<SdlSignal>()> make;
    const char* trace;
    bool waits;
};

std::vector<LoadCase> loadCases()
{
    return {
        {"unregistration",
         [] {
             auto n = std::make_unique<CtiDeviceUnRegisterNotify>();
             n->deviceName = "SEPLOADED";
             return n;
         },
         "could not find DER for: DevName = SEPLOADED", true},
        {"registration with line information",
         [] {
             auto n = std::make_unique<CtiDeviceRegisterNotifyWithLineInfo>();
             n->mDeviceAndLineInfoMsg.mDeviceName = "SEPLOADED";
             return n;
         },
         "could not find DER for: DevName = SEPLOADED", true},
        {"registration status notice",
         [] {
             auto n = std::make_unique<CtiDeviceRegistrationStatusNotify>();
             n->mDeviceName = CTIDeviceName("SEPLOADED");
             return n;
         },
         "Could not find DER for: DevName = SEPLOADED", true},
        {"registration status answer",
         [] {
             auto a = std::make_unique<CtiDeviceRegistrationStatusRes>();
             a->mDeviceName = CTIDeviceName("SEPLOADED");
             return a;
         },
         "Could not find DER for: DevName = SEPLOADED", false},
        {"database notice",
         [] {
             auto n = std::make_unique<CtiDbDeviceDNDOptionChangeNotify>();
             n->mDeviceName = "SEPLOADED";
             return n;
         },
         "Could not find DER object for devicename = SEPLOADED", false},
    };
}

}  // namespace

TEST_F(DlmThrottle, RegistrationNoticesWaitUnderLoadWhileAnswersAndDatabaseNoticesGoOn)
{
    for (const LoadCase& c : loadCases()) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The trace outlives one manager: count this case's lines only.
        const int before = traced(c.trace);
        fillNormalQueue(30001);
        urgent(SdlProcessId(5, kCc, "CTIRegistrar", 0, 1), *c.make());
        if (!c.waits) {
            EXPECT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::ready());
            EXPECT_EQ(traced(c.trace) - before, 1);
            drainNormalTo(0);
            continue;
        }
        ASSERT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::throttle());
        EXPECT_EQ(mgr().saveQueueSize(), 1u);
        EXPECT_EQ(traced(c.trace) - before, 0);
        drainNormalTo(4999);
        checkPeriodPasses();
        EXPECT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::ready());
        EXPECT_EQ(traced(c.trace) - before, 1);
        drainNormalTo(0);
    }
}

namespace {

AcquireDeviceReq acquireOf(const char* device, const SdlProcessId& session)
{
    AcquireDeviceReq r;
    r.mDeviceName = device;
    r.mCtiHandlerPid = session;
    return r;
}

DeAcquireDeviceReq deAcquireOf(const char* device, const SdlProcessId& session)
{
    DeAcquireDeviceReq r;
    r.mCtiHandlerPid = session;
    r.mDeviceList.deviceCount = 1;
    r.mDeviceList.mDeviceName[0] = device;
    return r;
}

// A signal held while throttled: who sends it, whether that session has
// ended before the throttle ends, the login time-out in force, and what
// serving it leaves in the doubles' journal.
struct HeldCase {
    const char* name;
    enum Sender { LiveSession, EndedSession } sender;
    unsigned loginTimeOutSeconds;
    std::function<std::unique_ptr<SdlSignal>(const SdlProcessId& session)> make;
    const char* journal;
    bool served;
    uint64_t droppedEnded, droppedLate;
};

std::vector<HeldCase> heldCases()
{
    auto acquire = [](const char* device) {
        return [device](const SdlProcessId& session) {
            return std::unique_ptr<SdlSignal>(acquireOf(device, session).createCopy());
        };
    };
    auto deAcquire = [](const SdlProcessId& session) {
        return std::unique_ptr<SdlSignal>(deAcquireOf("SEPKEPT", session).createCopy());
    };
    // The check comes 60 s after the throttle began.
    return {
        {"acquire of a live session", HeldCase::LiveSession, 0, acquire("SEPHELD"), "router SEPHELD acquireDevice",
         true, 0, 0},
        {"acquire of a live session within the login time-out", HeldCase::LiveSession, 90, acquire("SEPHELD"),
         "router SEPHELD acquireDevice", true, 0, 0},
        {"acquire held past the login time-out", HeldCase::LiveSession, 30, acquire("SEPHELD"),
         "router SEPHELD acquireDevice", false, 0, 1},
        {"acquire of an ended session", HeldCase::EndedSession, 0, acquire("SEPHELD"),
         "router SEPHELD acquireDevice", false, 1, 0},
        {"de-acquire of an ended session", HeldCase::EndedSession, 0, deAcquire, "router SEPKEPT deAcquireDevice",
         true, 0, 0},
        {"de-acquire past the login time-out", HeldCase::LiveSession, 30, deAcquire,
         "router SEPKEPT deAcquireDevice", true, 0, 0},
    };
}

}  // namespace

TEST_F(DlmThrottle, HeldSignalsNobodyWaitsForAreDroppedAndTheRestServed)
{
    for (const HeldCase& c : heldCases()) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        MmmanService::setCTILoginRequestTimeout(c.loginTimeOutSeconds);
        acquire(0, "SEPKEPT");
        Probe* session = new Probe(sessionType());
        const SdlProcessId sessionId = session->startProcess();
        rt.drain();
        const size_t before = script.with(c.journal).size();
        const int answered = traced("Could not find line");

        fillNormalQueue(30001);
        urgent(SdlProcessId(5, kCc, "CTIRegistrar", 0, 1), openAnswer());
        ASSERT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::throttle());
        urgent(sessionId, *c.make(sessionId));
        EXPECT_EQ(mgr().heldSignals(), 2u);
        if (c.sender == HeldCase::EndedSession)
            session->stopProcess();
        drainNormalTo(4999);
        checkPeriodPasses();
        rt.drain();

        EXPECT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::ready());
        EXPECT_EQ(mgr().heldSignals(), 0u);
        EXPECT_EQ(script.with(c.journal).size() - before, c.served ? 1u : 0u);
        EXPECT_EQ(mgr().droppedForEndedSenders(), c.droppedEnded);
        EXPECT_EQ(mgr().droppedPastLoginTimeOut(), c.droppedLate);
        // The answer that began the throttle was served all the same.
        EXPECT_EQ(traced("Could not find line") - answered, 1);
        if (c.sender != HeldCase::EndedSession) session->stopProcess();
        rt.drain();
    }
}

TEST_F(DlmThrottle, WhileThrottledTheHeldSignalsAreServedOnceTheRouterHasRoom)
{
    fillNormalQueue(30001);
    urgent(SdlProcessId(5, kCc, "CTIRegistrar", 0, 1), openAnswer());
    ASSERT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::throttle());
    urgent(app(0), acquireOf("SEPWAITS", app(0)));
    // Nothing is served while the normal queue is above the bound.
    EXPECT_EQ(script.with("router SEPWAITS acquireDevice").size(), 0u);

    drainNormalTo(0);
    rt.drain();
    // Still throttled (no check has come), yet the work went on.
    EXPECT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::throttle());
    EXPECT_EQ(script.with("router SEPWAITS acquireDevice").size(), 1u);
    EXPECT_EQ(traced("Could not find line"), 1);
    EXPECT_EQ(mgr().heldSignals(), 0u);

    // A signal that comes meanwhile is held and served the same way.
    post(app(0), acquireOf("SEPLATER", app(0)));
    rt.drain();
    EXPECT_EQ(script.with("router SEPLATER acquireDevice").size(), 1u);
    EXPECT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::throttle());

    checkPeriodPasses();
    EXPECT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::ready());
}

TEST_F(DlmThrottle, TheBacklogIsServedAFewAtATimeAndNewSignalsWaitBehindIt)
{
    const size_t held = ProcessCTIDeviceLineMgr::kServedPerTurn * 3 + 5;
    fillNormalQueue(30001);
    urgent(SdlProcessId(5, kCc, "CTIRegistrar", 0, 1), openAnswer());
    for (size_t i = 0; i < held; ++i)
        urgent(app(0), acquireOf(("SEPB" + std::to_string(i)).c_str(), app(0)));
    drainNormalTo(4999);
    checkPeriodPasses();
    // One turn: the answer that began the throttle and a bounded few.
    EXPECT_EQ(mgr().currentState(), ProcessCTIDeviceLineMgr::ready());
    EXPECT_EQ(script.with("acquireDevice").size(), ProcessCTIDeviceLineMgr::kServedPerTurn - 1);
    EXPECT_EQ(mgr().heldSignals(), held + 1 - ProcessCTIDeviceLineMgr::kServedPerTurn);

    // Arriving in ready behind the backlog, it is held and served last.
    post(app(0), acquireOf("SEPLAST", app(0)));
    rt.drain();
    EXPECT_EQ(mgr().heldSignals(), 0u);
    const auto acquired = script.with("acquireDevice");
    ASSERT_EQ(acquired.size(), held + 1);
    for (size_t i = 0; i < held; ++i) EXPECT_EQ(acquired[i], "router SEPB" + std::to_string(i) + " acquireDevice");
    EXPECT_EQ(acquired.back(), "router SEPLAST acquireDevice");

    // With the backlog gone a signal is handled at once again.
    post(app(0), acquireOf("SEPNOW", app(0)));
    ASSERT_TRUE(rt.router.deliverOne());
    EXPECT_EQ(script.with("router SEPNOW acquireDevice").size(), 1u);
}
