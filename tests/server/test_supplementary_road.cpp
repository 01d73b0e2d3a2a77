// The manager's supplementary-services registration and a client's feature
// activation end to end: the real plexor program links to dorvane-sim as
// its node's call-control server, and to a second dorvane-sim as a second
// node of the cluster where a test needs one; this test program is a node of
// its own linked to each stand-in, from where it scripts the stand-ins'
// answers, reads back what they received and drops the server's links.

#include "tests/server/ServerProcessFixture.h"


#include <sstream>

#include "AlarmInterface/AlarmCatalogs.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "platform/Installation.h"
#include "platform/IpPrefsService.h"
#include "sim/SimSignals.h"
#include "support/link/LinkTestPeer.h"
#include "support/server/SecondNode.h"
#include "support/server/ServerInstallation.h"
#include "support/net/LinkedTestNode.h"
#include "support/net/SignalKeeper.h"

using namespace servertest;
using qbetest::get32;

namespace {
// The server is node 2 (its call-control server, the stand-in, too); the
// second node of the cluster is node 3 on its own loopback address; the
// test is the node of the shared network service.
constexpr unsigned kServerNode = 2, kSecondNode = 3, kCallControlApp = 100, kCtiApp = 200;
const char* const kSecondNodeAddress = secondNodeAddress();
constexpr uint32_t kPduRegisterFeature = 152, kPduRegisterFeatureResponse = 153, kPduFeatureUnregistered = 154;
constexpr uint32_t kPduHeartbeat = 120;
constexpr uint32_t kRefusedFeature = 27;
constexpr uint32_t kAlreadyRegistered = 0x8CCC00BD;
constexpr int kFrameMs = 30000;
constexpr unsigned kRestoreAfterMs = 300;
constexpr const char* kLineManager = "CTIDeviceLineMgr";

class RoadProbe
    : public SignalKeeper<RoadProbe, "SupRoadProbe", SdlLinkISV, SdlLinkOOS, SimReceivedRes, SimLinkStateRes> {};

class SupplementaryRoad : public DemoLogin {
protected:
    void SetUp() override
    {
        DemoLogin::SetUp();
        mPassword = preparedPassword();
        ASSERT_FALSE(mPassword.empty()) << output();
        mHostAddress = hostAddress();
        ASSERT_FALSE(mHostAddress.empty());
        mCtiPort = freePort();
        mDvnPort = freePort();
        ASSERT_TRUE(change(sdlPorts()));
        writeFile(kCertificate, "certificate bytes");
        fs::create_directories(underRoot("/tmp"));
        mFirewall = std::make_unique<IpPrefsService>(underRoot("/tmp/ipprefs.socket"));
        ASSERT_TRUE(mFirewall->listening());
        mTcpPort = freePort();
        mEnv.emplace_back("PLEXOR_QBE_TCP_PORT", std::to_string(mTcpPort));
        mEnv.emplace_back("PLEXOR_QBE_TLS_PORT", std::to_string(freePort()));
        mEnv.push_back(shortLinkReconnect());
        {
            plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
            mProtocol = platform::getProductVersion();
            ASSERT_TRUE(installAlarmCatalogs());
        }
        mLog.emplace(underRoot("/dev/log"));
        ASSERT_TRUE(mLog->ok());
        simAllowTestFamily();
        mNode.emplace(mProtocol);
        ASSERT_TRUE(mNode->start());
        mProbe = new RoadProbe();
        mProbeId = mProbe->startProcess();
    }
    void TearDown() override
    {
        if (mPid > 0 && kill(mPid, SIGTERM) == 0) {
            EXPECT_EQ(exitStatus(), 0) << output();
        }
        mSim.stop();
        mSecondSim.stop();
        if (mProbe) mProbe->stopProcess();
        if (mNode) mNode->stop();
        mFirewall.reset();
        DemoLogin::TearDown();
    }

    // The server's node id and its two link ports.
    std::vector<std::string> sdlPorts() const { return nodeSettings(kServerNode, mCtiPort, mDvnPort); }

    template <class F>
    bool until(F f, int ms = testwait::kWaitMs)
    {
        return mNode->until(f, ms);
    }

    // dorvane-sim as the server's call-control server, linked to the server
    // and to this test; once its link to this test is in service.
    void startStandIn()
    {
        ASSERT_TRUE(std::ifstream(linktest::SimChild::binary()).good()) << linktest::SimChild::binary();
        ASSERT_EQ(mNode->links->add(kServerNode, kCallControlApp, mHostAddress.c_str(), static_cast<int>(mDvnPort)), 0);
        mNode->links->registerLinkStatus(mProbeId, SdlLinkId{kServerNode, kCallControlApp});
        ASSERT_TRUE(mNode->links->startAllLinks());
        std::vector<std::string> args = simNodeArguments(kServerNode, mHostAddress, mDvnPort, mCtiPort, mProtocol);
        args.insert(args.end(), {"--cti", std::to_string(plexor::test::kTestNode) + ",127.0.0.1," +
                                              std::to_string(mNode->port), "--time-scale", "0.05"});
        ASSERT_TRUE(mSim.start(mRoot, args));
        ASSERT_TRUE(until([&] { return mProbe->count<SdlLinkISV>() >= 1; }, 4 * testwait::kWaitMs));
    }
    // The cluster's second node beside the server's: its own call-control
    // server on its own loopback address, linked to the server and to this
    // test, once its link to this test is in service.
    static std::vector<std::string> secondNode()
    {
        return {"INSERT INTO ProcessNode (pkid, Name, Description) VALUES "
                "('5a1b6f00-0001-4000-8000-000000000003', '" + std::string(kSecondNodeAddress) + "', 'Second node')",
                "INSERT INTO Dorvane (pkid, Name, Description, fkProcessNode, CtiID) VALUES "
                "('5a1b6f00-0002-4000-8000-000000000003', 'Dorvane_3', 'Second call-control server', "
                "'5a1b6f00-0001-4000-8000-000000000003', " + std::to_string(kSecondNode) + ")"};
    }
    void startSecondStandIn()
    {
        const std::string root = mRoot + "/second-node";
        fs::create_directories(root);
        ASSERT_EQ(mNode->links->add(kSecondNode, kCallControlApp, kSecondNodeAddress, static_cast<int>(mDvnPort)), 0);
        mNode->links->registerLinkStatus(mProbeId, SdlLinkId{kSecondNode, kCallControlApp});
        const int before = mProbe->count<SdlLinkISV>();
        ASSERT_EQ(mNode->links->startLink(kSecondNode, kCallControlApp), SdlLinkControl::Ok);
        ASSERT_TRUE(mSecondSim.start(
            root, {"--node", std::to_string(kSecondNode), "--address", kSecondNodeAddress, "--port",
                   std::to_string(mDvnPort), "--cti",
                   std::to_string(kServerNode) + "," + mHostAddress + "," + std::to_string(mCtiPort), "--cti",
                   std::to_string(plexor::test::kTestNode) + ",127.0.0.1," + std::to_string(mNode->port),
                   "--time-scale", "0.05", "--protocol-version", mProtocol}));
        ASSERT_TRUE(until([&] { return mProbe->count<SdlLinkISV>() > before; }, 4 * testwait::kWaitMs));
    }
    SdlProcessId standIn(const char* name, unsigned node = kServerNode) const
    {
        return SdlProcessId(node, kCallControlApp, name, 0, 1);
    }
    // Whether the stand-in of the node has its link to the server in service.
    bool serverLinkInService(unsigned node)
    {
        const int before = mProbe->count<SimLinkStateRes>();
        SimLinkStateReq req;
        req.node() = kServerNode;
        req.app() = kCtiApp;
        mProbe->output(req, standIn("SimEcho", node));
        return until([&] { return mProbe->count<SimLinkStateRes>() == before + 1; }) &&
               mProbe->all<SimLinkStateRes>().back()->inService() == 1;
    }
    void script(uint32_t managerError, uint32_t featureError)
    {
        SimSsScriptReq req;
        req.ssType() = 1;
        req.managerError() = managerError;
        req.featureError() = featureError;
        mProbe->output(req, standIn("Cc"));
        // Taken once the stand-in has answered what comes after it.
        received();
    }
    // What the stand-in's "Cc" received from the server's top process, one
    // name a line: the device/line manager registers from the same node and
    // application, and counts its own.
    std::string received(unsigned node = kServerNode, const char* process = "Plexor")
    {
        const int before = mProbe->count<SimReceivedRes>();
        mProbe->output(SimReceivedReq(), standIn("Cc", node));
        if (!until([&] { return mProbe->count<SimReceivedRes>() == before + 1; })) return "(no answer)";
        std::string fromServer;
        for (const SimReceived& r : SimReceived::parse(mProbe->all<SimReceivedRes>().back()->lines))
            if (r.node == kServerNode && r.app == kCtiApp && r.process == process) fromServer += r.signal + "\n";
        return fromServer;
    }
    bool receivedBecomes(const std::string& expected, unsigned node = kServerNode, const char* process = "Plexor")
    {
        std::string last;
        const bool ok = eventually([&] { return (last = received(node, process)) == expected; }, 60000,
                                   std::chrono::milliseconds(100));
        EXPECT_EQ(last, expected);
        return ok;
    }
    void dropServerLink()
    {
        SimLinkReq drop;
        drop.node() = kServerNode;
        drop.app() = kCtiApp;
        drop.downMs() = kRestoreAfterMs;
        mProbe->output(drop, standIn("SimEcho"));
    }

    // ---------------------------------------------------------------- the client
    // Init, its answer, then the open.
    bool login(qbetest::QbeTestClient& client)
    {
        if (!connectOnceListening(client, mTcpPort)) return false;
        if (!client.send(qbetest::frame(kPduInit, kVersion, qbetest::fixedPart(36, 1)))) return false;
        if (!client.readFrame(kFrameMs)) return false;
        if (!client.send(providerOpen(2, u"ctiapp", encryptedForClient(mRoot, mPassword)))) return false;
        const auto outcome = frameOf(client, kPduOpenOutcome);
        return outcome && get32(*outcome, 32) == 0;
    }
    static std::optional<std::string> frameOf(qbetest::QbeTestClient& client, uint32_t pdu)
    {
        for (int frames = 0; frames < 16; ++frames) {
            auto f = client.readFrame(kFrameMs);
            if (!f || get32(*f, 16) == pdu) return f;
        }
        return std::nullopt;
    }
    // The answer's result, or none.
    std::optional<uint32_t> registerFeature(qbetest::QbeTestClient& client, uint32_t requestId, uint32_t feature)
    {
        std::string fixed = qbetest::fixedPart(8, requestId);
        qbetest::put32(fixed, 4, feature);
        if (!client.send(qbetest::frame(kPduRegisterFeature, kVersion, fixed))) return std::nullopt;
        for (int frames = 0; frames < 16; ++frames) {
            auto f = client.readFrame(kFrameMs);
            if (!f) return std::nullopt;
            if (get32(*f, 32) != requestId) continue;
            if (get32(*f, 16) == kPduRegisterFeatureResponse || get32(*f, 16) == 0) return get32(*f, 36);
        }
        return std::nullopt;
    }
    // A feature registered for the client: the announcement may still be on
    // its way to the new session; a feature refused before it is registered
    // at it, so a later request finds it registered.
    bool featureRegistered(qbetest::QbeTestClient& client, uint32_t feature)
    {
        std::optional<uint32_t> result;
        uint32_t requestId = 10;
        const bool ok = eventually([&] {
            result = registerFeature(client, requestId++, feature);
            return result == 0u || result == kAlreadyRegistered;
        }, 60000, std::chrono::milliseconds(200));
        EXPECT_TRUE(ok) << (result ? *result : 0xFFFFFFFF);
        return ok;
    }
    // The server registered at the stand-in, and a client logged in with
    // the feature registered.
    void clientWithFeature(qbetest::QbeTestClient& client, uint32_t feature)
    {
        ASSERT_NO_FATAL_FAILURE(startStandIn());
        start();
        ASSERT_TRUE(receivedBecomes("SsRegisterManagerReq\n")) << output();
        ASSERT_TRUE(login(client)) << output();
        ASSERT_TRUE(featureRegistered(client, feature));
    }
    // Every syslog record so far, one a line.
    std::string syslog()
    {
        for (const std::string& r : mLog->records()) mSyslog += r + "\n";
        return mSyslog;
    }

    std::string mPassword;
    std::string mHostAddress;
    std::string mProtocol;
    unsigned mCtiPort = 0, mDvnPort = 0, mTcpPort = 0;
    std::unique_ptr<IpPrefsService> mFirewall;
    std::optional<LinkedTestNode> mNode;
    RoadProbe* mProbe = nullptr;
    SdlProcessId mProbeId;
    linktest::SimChild mSim;
    linktest::SimChild mSecondSim;
    std::optional<LogSocket> mLog;
    std::string mSyslog;
};
}  // namespace

// The server registers once when its call-control link comes in service, a
// refusal raises its alarm and leaves it unregistered until the link comes
// back, and a lost link registers again once it is restored.
TEST_P(SupplementaryRoad, TheServerRegistersAtItsCallControlNodeAndAgainAfterALostLink)
{
    ASSERT_NO_FATAL_FAILURE(startStandIn());
    script(5, 0);
    start();
    ASSERT_TRUE(receivedBecomes("SsRegisterManagerReq\n")) << output();
    // The catalogued alarm (severity 3, error) with the node that refused.
    EXPECT_TRUE(eventually([&] {
        return syslog().find("-3-UnableToRegisterwithDorvaneService: %[ZqNodeID=" + std::to_string(kServerNode) +
                             "]") != std::string::npos;
    }, 60000, std::chrono::milliseconds(50))) << syslog();
    // Refused: nothing is tried again until the link is lost and restored.
    script(0, 0);
    dropServerLink();
    ASSERT_TRUE(receivedBecomes("SsRegisterManagerReq\nSsRegisterManagerReq\n")) << output();
    // Accepted now; a lost registration node has no other node in service to
    // unregister at, and registers again when it is back.
    dropServerLink();
    ASSERT_TRUE(receivedBecomes("SsRegisterManagerReq\nSsRegisterManagerReq\nSsRegisterManagerReq\n")) << output();
}

// A logged-in client registers a feature activator through the manager at
// call control; a feature call control refuses comes back as the
// unregistered event with call control's error as reason.
TEST_P(SupplementaryRoad, AClientsFeatureRegistrationReachesCallControlAndItsRefusalTheClient)
{
    qbetest::QbeTestClient client;
    ASSERT_NO_FATAL_FAILURE(clientWithFeature(client, 40));
    ASSERT_TRUE(receivedBecomes("SsRegisterManagerReq\nSsRegisterFeatActReq\n")) << output();

    script(0, kRefusedFeature);
    ASSERT_EQ(registerFeature(client, 30, 41), std::optional<uint32_t>(0));
    const auto unregistered = frameOf(client, kPduFeatureUnregistered);
    ASSERT_TRUE(unregistered.has_value()) << output();
    EXPECT_EQ(get32(*unregistered, 32), 41u);
    EXPECT_EQ(get32(*unregistered, 36), kRefusedFeature);
}

// Two call-control nodes: losing the link to the node that holds the
// registration unregisters the manager at the node still in service,
// registers there at once and, the feature lists emptied, the session's
// feature again. The lost node, back in service, is left alone.
TEST_P(SupplementaryRoad, LosingTheRegistrationNodeMovesTheRegistrationToTheNodeInService)
{
    ASSERT_TRUE(change(secondNode()));
    qbetest::QbeTestClient client;
    ASSERT_NO_FATAL_FAILURE(clientWithFeature(client, 40));
    ASSERT_TRUE(receivedBecomes("SsRegisterManagerReq\nSsRegisterFeatActReq\n")) << output();

    ASSERT_NO_FATAL_FAILURE(startSecondStandIn());
    ASSERT_TRUE(eventually([&] { return serverLinkInService(kSecondNode); }, 60000,
                           std::chrono::milliseconds(100))) << output();
    EXPECT_EQ(received(kSecondNode), "");
    dropServerLink();
    ASSERT_TRUE(receivedBecomes("SsUnregisterManagerReq\nSsRegisterManagerReq\nSsRegisterFeatActReq\n", kSecondNode))
        << output();
    ASSERT_TRUE(eventually([&] { return serverLinkInService(kServerNode); }, 60000, std::chrono::milliseconds(100)))
        << output();
    EXPECT_EQ(received(kSecondNode), "SsUnregisterManagerReq\nSsRegisterManagerReq\nSsRegisterFeatActReq\n");
    EXPECT_EQ(received(), "SsRegisterManagerReq\nSsRegisterFeatActReq\n");
    // The device/line manager moved its own registration the same way.
    EXPECT_EQ(received(kSecondNode, kLineManager), "SsUnregisterManagerReq\nSsRegisterManagerReq\n");
    EXPECT_EQ(received(kServerNode, kLineManager), "SsRegisterManagerReq\n");
}

// The device/line manager registers at its node's call control on its own,
// beside the top process, and again once a lost link is back.
TEST_P(SupplementaryRoad, TheDeviceLineManagerRegistersOfItsOwnAndAgainAfterALostLink)
{
    ASSERT_NO_FATAL_FAILURE(startStandIn());
    start();
    ASSERT_TRUE(receivedBecomes("SsRegisterManagerReq\n", kServerNode, kLineManager)) << output();
    ASSERT_TRUE(receivedBecomes("SsRegisterManagerReq\n")) << output();
    dropServerLink();
    ASSERT_TRUE(receivedBecomes("SsRegisterManagerReq\nSsRegisterManagerReq\n", kServerNode, kLineManager)) << output();
}

PLEXOR_INSTANTIATE_BACKENDS(SupplementaryRoad);
