// The throttle on the router's real normal-priority queue: above 30000
// signals the line open answer sends the manager into throttle, where
// everything waits until a 60-second check finds 4999 or fewer.

#include "tests/server/devicelinemgr/DlmFixture.h"

#include <functional>
#include <memory>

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
