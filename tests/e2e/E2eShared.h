#pragma once
// A cluster shared by every test of a suite, started before its first test
// and stopped after its last, with the seeded phones' lines open for two
// applications; and a link of the test program's own to the stand-in, by
// which a test scripts call control (a request left unanswered, a dropped
// link) as a real node's failures would.

#include "E2eCalls.h"

#include "Sdl/link/SdlLinkSignals.h"
#include "signals/SignalsSupplementaryBulk.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationDevice.h"
#include "sim/SimSignals.h"
#include "tests/support/net/LinkedTestNode.h"
#include "tests/support/net/SignalKeeper.h"

namespace e2e {


class ScriptProbe : public SignalKeeper<ScriptProbe, "E2eCallControlScript", SdlLinkISV, SdlLinkOOS,
                                        CtiBulkDeviceRegistrationSubUnsubRes, SimLinkStateRes> {};

// The test program as node 1 with a link to the stand-in, which takes it
// as a second CTI peer.
class CallControlScript {
public:
    explicit CallControlScript(const std::string& protocol) : mNode(protocol) {}
    ~CallControlScript() { stop(); }

    bool start()
    {
        simAllowTestFamily();
        SignalsZQStationInit();
        if (!bulkRegistrationFamilyCrossesLinks() || !mNode.start()) return false;
        mProbe = new ScriptProbe();
        mProbeId = mProbe->startProcess();
        return true;
    }
    // The stand-in's arguments that make this program its peer.
    std::vector<std::string> simArguments() const
    {
        return {"--cti", std::to_string(plexor::test::kTestNode) + ",127.0.0.1," + std::to_string(mNode.port) + "," +
                             std::to_string(kCtiApp)};
    }
    // The link to the stand-in node at the address and port, in service.
    bool link(unsigned node, const std::string& address, unsigned port)
    {
        mSimNode = node;
        if (mNode.links->add(node, kCallControlApp, address.c_str(), static_cast<int>(port)) != 0) return false;
        mNode.links->registerLinkStatus(mProbeId, SdlLinkId{node, kCallControlApp});
        if (!mNode.links->startAllLinks()) return false;
        return mNode.until([&] { return mProbe->count<SdlLinkISV>() > 0; }, 60000);
    }
    void stop()
    {
        if (mProbe) mProbe->stopProcess();
        mProbe = nullptr;
        mNode.stop();
    }

    // A stand-in process by name.
    SdlProcessId at(const char* name) const { return SdlProcessId(mSimNode, kCallControlApp, name, 0, 1); }
    void send(const SdlSignal& s, const SdlProcessId& to)
    {
        mProbe->output(s, to);
        mNode.until([] { return true; }, 1000);
    }
    // The station process of a registered device, as the registrar tells a
    // subscriber; null when it did not.
    SdlProcessId stationOf(const char* device)
    {
        const int before = mProbe->count<CtiBulkDeviceRegistrationSubUnsubRes>();
        CtiBulkDeviceRegistrationSubUnsubReq req;
        req.mSubUnsubReqMsg.mCtiPid = mProbeId;
        SubUnsubToDVNReqInfo e;
        e.mSubscriptionType = SubscriptionToDVNType_Subscribe;
        e.mDeviceName = device;
        req.mSubUnsubReqMsg.mSubUnsubDeviceList.push_back(e);
        req.mSubUnsubReqMsg.mnNumDevices = 1;
        mProbe->output(req, at("CTIRegistrar"));
        if (!mNode.until([&] { return mProbe->count<CtiBulkDeviceRegistrationSubUnsubRes>() > before; })) return {};
        const auto* res = mProbe->all<CtiBulkDeviceRegistrationSubUnsubRes>().back();
        if (res->mSubUnsubResMsg.mSubUnsubDeviceList.empty()) return {};
        return res->mSubUnsubResMsg.mSubUnsubDeviceList.front().mStationPid;
    }
    // The stand-in drops its link to the server (node, application 200) for
    // downMs of its clock, or with 0 brings it back now.
    void serverLink(unsigned serverNode, uint32_t downMs)
    {
        SimLinkReq req;
        req.node() = serverNode;
        req.app() = kCtiApp;
        req.downMs() = downMs;
        send(req, at("SimEcho"));
    }
    // Whether the stand-in has its link to the server in service.
    bool serverLinkUp(unsigned serverNode)
    {
        const int before = mProbe->count<SimLinkStateRes>();
        SimLinkStateReq req;
        req.node() = serverNode;
        req.app() = kCtiApp;
        mProbe->output(req, at("SimEcho"));
        if (!mNode.until([&] { return mProbe->count<SimLinkStateRes>() > before; })) return false;
        return mProbe->all<SimLinkStateRes>().back()->inService() == 1;
    }

private:
    LinkedTestNode mNode;
    ScriptProbe* mProbe = nullptr;
    SdlProcessId mProbeId;
    unsigned mSimNode = 0;
};

// How a suite's cluster is made: a Cluster subclass whose overrides say
// the database, the connection kind and the stand-in's arguments.
template <class Setup>
class SharedCluster : public testing::Test {
protected:
    struct Host final : Setup {
        void TestBody() override {}
        void up()
        {
            Setup::SetUp();
            ready = !testing::Test::HasFatalFailure();
        }
        void down() { Setup::TearDown(); }
        bool ready = false;
    };

    static void SetUpTestSuite()
    {
        sHost = new Host();
        sHost->up();
    }
    static void TearDownTestSuite()
    {
        if (!sHost) return;
        sHost->down();
        delete sHost;
        sHost = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(sHost && sHost->ready) << "the suite's cluster did not start"; }
    Host& cluster() { return *sHost; }

    static inline Host* sHost = nullptr;
};

}  // namespace e2e
