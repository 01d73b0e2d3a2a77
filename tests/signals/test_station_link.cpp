// A station signal crosses a real link: this test program as node 1
// application 200 with a probe process, dorvane-sim as node 2 application
// 100 on 127.0.0.2, scripted to send signals back. A station signal reaches
// the probe whole; a server-internal one sent the same way is dropped at the
// link with a trace line. This side's timers run on a clock the test turns;
// the stand-in runs its own at a twentieth of their length.

#include <gtest/gtest.h>

#include <ace/INET_Addr.h>

#include <filesystem>
#include <optional>
#include <fstream>

#include "Sdl/link/SdlLinkCompletor.h"
#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/net/SdlTCP.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLine.h"
#include "sim/SimSignals.h"
#include "support/link/LinkTestPeer.h"
#include "support/net/HeldPort.h"
#include "tests/signals/SignalTestBytes.h"
#include "support/net/NetTestService.h"
#include "support/net/SignalKeeper.h"
#include "support/InstalledRuntime.h"

using namespace linktest;

namespace {
const char* kProtocol = "plexor-link-1";
constexpr unsigned kSimNode = 2, kCallControlApp = 100;

class StationProbe
    : public SignalKeeper<StationProbe, "StationProbe", SdlLinkISV, CtiDeviceStateNotify, CtiClearSubscriptions,
                          CtiLineOpenLineRes, CtiLineCallHoldReq> {};

class StationLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/plexor-station-link-XXXXXX";
        root = mkdtemp(templ);
        simAllowTestFamily();
        netTestService();
        // The shared network runtime installs its own log, router and timers.
        SdlIdentity id = plexor::test::testIdentity("", "9.1");
        id.protocolVersion = kProtocol;
        installed.emplace(id);
        installed->use(&SdlRuntimeServices::systemLog, &log);
        installed->use(&SdlRuntimeServices::router, &router);
        installed->use(&SdlRuntimeServices::timers, &timers);
        installed->use(&SdlRuntimeServices::linkCompletor, &completor);
        traceEverySignal();
        SdlLinkControl::setListenPortTag("IGNORE");
        port = static_cast<int>(heldPort.number());
        ASSERT_NE(port, 0);
        ACE_INET_Addr a;
        a.set(static_cast<u_short>(port), "127.0.0.1", 1, AF_INET);
        SdlProcessId pid;
        lc = SdlLinkControl::create(SdlProcessId(), pid, a);
        ASSERT_NE(lc, nullptr);
        installed->use(&SdlRuntimeServices::linkControl, lc);
        probe = new StationProbe();
        probeId = probe->startProcess();
        ASSERT_TRUE(timers.startWheel());
        ASSERT_TRUE(lc->startAcceptor());
        ASSERT_TRUE(until([&] { return lc->listening(); }, 15000));
    }
    void TearDown() override
    {
        sim.stop();
        probe->stopProcess();
        lc->shutdown();
        // Socket processes still closing need this router to finish stopping.
        until([] {
            return SdlLinkControl::myType()->numOfCurrentInstances == 0 &&
                   SdlTCPConnection::myType()->numOfCurrentInstances == 0 &&
                   SdlTCPConnector::myType()->numOfCurrentInstances == 0 &&
                   SdlTCPListener::myType()->numOfCurrentInstances == 0;
        }, 10000);
        timers.stop();
        for (int i = 0; i < 100000 && queuedSignals(router) > 0; ++i) router.deliverOne();
        // The network service's threads live on: they get the shared runtime back.
        installed.reset();
        netTestRuntime();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The router and the timer wheel turn on this thread while the test waits.
    template <class F>
    bool until(F f, int ms = testwait::kWaitMs)
    {
        return eventually([&] {
            for (int n = 0; n < 10000 && queuedSignals(router) > 0; ++n) router.deliverOne();
            timers.poll();
            return f();
        }, ms);
    }
    // Starts dorvane-sim and waits until its link is in service.
    void linkToStandIn()
    {
        ASSERT_TRUE(std::ifstream(SimChild::binary()).good()) << SimChild::binary();
        const int simPort = static_cast<int>(simHeld.number());
        ASSERT_EQ(lc->add(kSimNode, kCallControlApp, "127.0.0.2", simPort), 0);
        lc->registerLinkStatus(probeId, SdlLinkId{kSimNode, kCallControlApp});
        ASSERT_TRUE(lc->startAllLinks());   // (2, 100) is the greater pair: it connects to us
        ASSERT_TRUE(sim.start(root, {"--node", std::to_string(kSimNode), "--address", "127.0.0.2", "--port",
                                     std::to_string(simPort), "--cti", "1,127.0.0.1," + std::to_string(port) + ",200",
                                     "--time-scale", "0.05", "--protocol-version", kProtocol}));
        ASSERT_TRUE(until([&] { return probe->count<SdlLinkISV>() == 1; }, 4 * testwait::kWaitMs));
    }
    // Asks the stand-in to send the probe this signal as it is packed.
    void scriptSend(const SdlSignal& s)
    {
        SimSendSignalReq req;
        req.signalName = s.mSignalName;
        req.bytes = bytesOf(s);
        probe->output(req, SdlProcessId(kSimNode, kCallControlApp, "SimEcho", 0, 1));
    }

    std::optional<plexor::test::InstalledRuntime> installed;
    std::string root;
    SdlLinkCompletorImpl completor{kProtocol};
    RecordingLog log;
    SdlRouter router{kMsgQueueCirc, nullptr};
    ManualClock clock;
    SdlTimers timers{&clock};
    HeldPort heldPort;
    HeldPort simHeld;
    SdlLinkControl* lc = nullptr;
    StationProbe* probe = nullptr;
    SdlProcessId probeId;
    int port = 0;
    SimChild sim;
};
}  // namespace

TEST_F(StationLink, AStationSignalCrossesFromTheStandInWhileAServerInternalOneIsDropped)
{
    ASSERT_NO_FATAL_FAILURE(linkToStandIn());

    CtiClearSubscriptions internal;
    internal.mCtiHandlerPid = SdlProcessId(1, 200, 7, 1);
    CtiDeviceStateNotify state;
    state.dorvaneId = kSimNode;
    state.deviceHandle = CCtiApiDeviceHandle(11, 12);
    state.deviceState.eventId = CtiDeviceState_DisplayChanged;
    state.deviceState.displayChange = "Hello";
    state.deviceState.unicodeDisplayChange = L"Hello";
    // In this order on the one link: once the notice is in, the internal one has been read.
    scriptSend(internal);
    scriptSend(state);
    ASSERT_TRUE(until([&] { return probe->count<CtiDeviceStateNotify>() == 1; }));
    const CtiDeviceStateNotify* got = probe->all<CtiDeviceStateNotify>()[0];
    EXPECT_EQ(got->deviceHandle, CCtiApiDeviceHandle(11, 12));
    EXPECT_EQ(got->deviceState.eventId, CtiDeviceState_DisplayChanged);
    EXPECT_STREQ(got->deviceState.displayChange.mData, "Hello");
    EXPECT_EQ(got->mSenderPid.mSdlNodeId, kSimNode);
    EXPECT_EQ(got->mSenderPid.mSdlAppId, kCallControlApp);
    EXPECT_EQ(got->mLinkInstance, 1u);
    EXPECT_EQ(bytesOf(*got).substr(SdlSignal::kHeaderSize), bytesOf(state).substr(SdlSignal::kHeaderSize));

    EXPECT_EQ(probe->count<CtiClearSubscriptions>(), 0);
    EXPECT_EQ(log.count("signal CtiClearSubscriptions from NodeId: 2, AppId: 100 does not cross nodes: dropped"), 1);
    EXPECT_EQ(lc->getLinkServiceState(kSimNode, kCallControlApp, 1), SdlLinkControl::InService);
}

TEST_F(StationLink, ALineAndACallSignalCrossFromTheStandInWhole)
{
    ASSERT_NO_FATAL_FAILURE(linkToStandIn());
    CtiLineOpenLineRes open;
    open.mAsyncResp = 9;
    open.mStationPid = SdlProcessId(kSimNode, kCallControlApp, 9, 1);
    open.mLineHandle = CCtiApiLineHandle(1, 3);
    open.mPath = "path";
    CtiLineCallHoldReq hold;
    hold.mCallHandle = CCtiApiCallHandle(kSimNode, 5);
    hold.mAsyncResp = 4;
    hold.mContentId = "music";
    scriptSend(open);
    scriptSend(hold);
    ASSERT_TRUE(until([&] { return probe->count<CtiLineCallHoldReq>() == 1 && probe->count<CtiLineOpenLineRes>() == 1; }));
    const CtiLineOpenLineRes* line = probe->all<CtiLineOpenLineRes>()[0];
    EXPECT_EQ(line->mStationPid, open.mStationPid);
    EXPECT_STREQ(line->mPath.c_str(), "path");
    EXPECT_EQ(bytesOf(*line).substr(SdlSignal::kHeaderSize), bytesOf(open).substr(SdlSignal::kHeaderSize));
    const CtiLineCallHoldReq* call = probe->all<CtiLineCallHoldReq>()[0];
    EXPECT_EQ(call->mContentId.str(), "music");
    EXPECT_EQ(call->mSenderPid.mSdlNodeId, kSimNode);
    EXPECT_EQ(bytesOf(*call).substr(SdlSignal::kHeaderSize), bytesOf(hold).substr(SdlSignal::kHeaderSize));
}
