// dorvane-sim's supplementary-services process "Cc" over a real link: this
// test program as node 1 application 200 with a probe process in the place
// of the manager, dorvane-sim as node 2 application 100 on 127.0.0.2. It
// accepts or refuses registrations as scripted, sends a named process what
// a test asks for, tells what it received from which process, and drops and
// restores a link.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "Sdl/link/SdlLinkSignals.h"
#include "signals/SignalsSupplementary.h"
#include "signals/SignalsSupplementaryInfo.h"
#include "signals/SignalsSupplementaryManager.h"
#include "sim/SimSignals.h"
#include "support/link/LinkTestPeer.h"
#include "tests/signals/SignalTestBytes.h"
#include "support/net/LinkedTestNode.h"
#include "support/net/SignalKeeper.h"

using namespace linktest;

namespace {
const char* kProtocol = "plexor-link-1";
constexpr unsigned kSimNode = 2, kCallControlApp = 100, kCtiApp = 200;

class ManagerProbe
    : public SignalKeeper<ManagerProbe, "SimTestManager", SdlLinkISV, SdlLinkOOS, SsRegisterManagerRes,
                          SsRegisterManagerErr, SsRegisterFeatActRes, SsRegisterFeatActErr, SsInfoInd,
                          SimReceivedRes, SimLinkStateRes> {};
class SecondManager
    : public SignalKeeper<SecondManager, "SimTestSecondManager", SsRegisterManagerRes, SsInfoInd> {};

class SimSupplementary : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/plexor-sim-ss-XXXXXX";
        root = mkdtemp(templ);
        simAllowTestFamily();
        ASSERT_TRUE(supplementaryFamilyCrossesLinks());
        ASSERT_TRUE(node.start());
        probe = new ManagerProbe();
        probeId = probe->startProcess();
        ASSERT_TRUE(std::ifstream(SimChild::binary()).good()) << SimChild::binary();
        const int simPort = static_cast<int>(simHeld.number());
        ASSERT_EQ(node.links->add(kSimNode, kCallControlApp, "127.0.0.2", simPort), 0);
        node.links->registerLinkStatus(probeId, SdlLinkId{kSimNode, kCallControlApp});
        ASSERT_TRUE(node.links->startAllLinks());
        ASSERT_TRUE(sim.start(root, {"--node", std::to_string(kSimNode), "--address", "127.0.0.2", "--port",
                                     std::to_string(simPort), "--cti",
                                     "1,127.0.0.1," + std::to_string(node.port) + ",200", "--time-scale", "0.05",
                                     "--protocol-version", kProtocol}));
        ASSERT_TRUE(until([&] { return probe->count<SdlLinkISV>() == 1; }, 4 * testwait::kWaitMs));
    }
    void TearDown() override
    {
        sim.stop();
        if (probe) probe->stopProcess();
        node.stop();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    template <class F>
    bool until(F f, int ms = testwait::kWaitMs)
    {
        return node.until(f, ms);
    }
    static SdlProcessId at(const char* name) { return SdlProcessId(kSimNode, kCallControlApp, name, 0, 1); }
    void toCc(const SdlSignal& s) { probe->output(s, at("Cc")); }
    void script(uint32_t ssType, uint32_t managerError, uint32_t featureError)
    {
        SimSsScriptReq req;
        req.ssType() = ssType;
        req.managerError() = managerError;
        req.featureError() = featureError;
        toCc(req);
    }
    void registerManager()
    {
        SsRegisterManagerReq req;
        req.varSsRegisterManagerReqMsg.ssManager = probeId;
        req.varSsRegisterManagerReqMsg.ssManagerType = SsManagerType_Persistent;
        req.varSsRegisterManagerReqMsg.ssName = DVNString("CCtiLine");
        toCc(req);
    }
    void registerFeature(uint32_t feature)
    {
        SsRegisterFeatActReq req;
        req.varSsRegisterFeatActReqMsg.ssKey = feature;
        req.varSsRegisterFeatActReqMsg.fact.fid = feature;
        toCc(req);
    }
    // What "Cc" received, its lines in order, once it has answered.
    std::string received()
    {
        const int before = probe->count<SimReceivedRes>();
        toCc(SimReceivedReq());
        if (!until([&] { return probe->count<SimReceivedRes>() == before + 1; })) return "(no answer)";
        return probe->all<SimReceivedRes>().back()->lines;
    }
    // The received lines without their fields.
    std::string receivedSenders()
    {
        std::string out;
        for (const SimReceived& r : SimReceived::parse(received()))
            out += r.signal + " " + std::to_string(r.node) + "," + std::to_string(r.app) + " " + r.process + "," +
                   std::to_string(r.instance) + "\n";
        return out;
    }

    std::string root;
    LinkedTestNode node{kProtocol};
    HeldPort simHeld;
    ManagerProbe* probe = nullptr;
    SdlProcessId probeId;
    SimChild sim;
};
}  // namespace

TEST_F(SimSupplementary, RegistrationsAreAcceptedOrRefusedAsScriptedAndRecorded)
{
    registerManager();
    ASSERT_TRUE(until([&] { return probe->count<SsRegisterManagerRes>() == 1; }));
    EXPECT_EQ(probe->all<SsRegisterManagerRes>()[0]->varSsRegisterManagerResMsg.ssType, 1u);
    EXPECT_EQ(probe->all<SsRegisterManagerRes>()[0]->mSenderPid.nodeId(), kSimNode);
    registerFeature(40);
    ASSERT_TRUE(until([&] { return probe->count<SsRegisterFeatActRes>() == 1; }));
    EXPECT_EQ(probe->all<SsRegisterFeatActRes>()[0]->varSsRegisterFeatActResMsg.ssKey, 40u);

    script(9, 5, 11);
    registerManager();
    registerFeature(41);
    ASSERT_TRUE(until([&] { return probe->count<SsRegisterFeatActErr>() == 1; }));
    ASSERT_EQ(probe->count<SsRegisterManagerErr>(), 1);
    EXPECT_EQ(probe->all<SsRegisterManagerErr>()[0]->varSsRegisterManagerErrMsg.registerManagerErr, 5u);
    const auto& refused = probe->all<SsRegisterFeatActErr>()[0]->varSsRegisterFeatActErrMsg;
    EXPECT_EQ(refused.ssKey, 41u);
    EXPECT_EQ(refused.registerFeatActErr, 11u);

    script(9, 0, 0);
    registerManager();
    ASSERT_TRUE(until([&] { return probe->count<SsRegisterManagerRes>() == 2; }));
    EXPECT_EQ(probe->all<SsRegisterManagerRes>()[1]->varSsRegisterManagerResMsg.ssType, 9u);
    toCc(SsUnregisterManagerReq());
    const std::string from = " 1,200 SimTestManager," + std::to_string(probeId.instance()) + "\n";
    EXPECT_EQ(receivedSenders(), "SsRegisterManagerReq" + from + "SsRegisterFeatActReq" + from + "SsRegisterManagerReq" +
                                     from + "SsRegisterFeatActReq" + from + "SsRegisterManagerReq" + from +
                                     "SsUnregisterManagerReq" + from);
}

// Two processes of one node and application register alike: the lines tell
// them apart by process, and carry each registration's fields.
TEST_F(SimSupplementary, EachRegistrationIsRecordedWithItsSendingProcessAndFields)
{
    SecondManager* second = new SecondManager();
    const SdlProcessId secondId = second->startProcess();
    registerManager();
    SsRegisterManagerReq req;
    req.varSsRegisterManagerReqMsg.ssKey = 7;
    req.varSsRegisterManagerReqMsg.ssManager = secondId;
    req.varSsRegisterManagerReqMsg.ssName = DVNString("CCtiLine");
    second->output(req, at("Cc"));
    ASSERT_TRUE(until([&] { return probe->count<SsRegisterManagerRes>() == 1 && second->count<SsRegisterManagerRes>() == 1; }));
    const auto lines = SimReceived::parse(received());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].process, "SimTestManager");
    EXPECT_EQ(lines[1].process, "SimTestSecondManager");
    EXPECT_EQ(lines[0].instance, probeId.instance());
    EXPECT_EQ(lines[1].instance, secondId.instance());
    for (const SimReceived& r : lines) {
        EXPECT_EQ(r.signal, "SsRegisterManagerReq");
        EXPECT_EQ(r.node, 1u);
        EXPECT_EQ(r.app, kCtiApp);
        EXPECT_NE(r.fields.find("Name=CCtiLine"), std::string::npos) << r.fields;
    }
    EXPECT_NE(lines[1].fields.find("Key=7"), std::string::npos) << lines[1].fields;
    second->stopProcess();
}

// The script of a request kind: a result in place of the answer's, two
// answers, a late one, none; the default script takes it back.
TEST_F(SimSupplementary, ARequestKindIsAnsweredAsScripted)
{
    const struct {
        SimScriptReq script;
        int results, errors;
    } cases[] = {
        {SimScriptReq("SsRegisterManagerReq", 2), 2, 0},
        {SimScriptReq("SsRegisterManagerReq", 1).withResult(33), 0, 1},
        {SimScriptReq("SsRegisterManagerReq", 1, 150), 1, 0},
        {SimScriptReq("SsRegisterManagerReq", 1), 1, 0},
    };
    // A request never answered first: the next answer then is the next case's own.
    toCc(SimScriptReq("SsRegisterManagerReq", 0));
    registerManager();
    for (const auto& c : cases) {
        const int results = probe->count<SsRegisterManagerRes>(), errors = probe->count<SsRegisterManagerErr>();
        toCc(c.script);
        registerManager();
        ASSERT_TRUE(until([&] {
            return probe->count<SsRegisterManagerRes>() == results + c.results &&
                   probe->count<SsRegisterManagerErr>() == errors + c.errors;
        })) << c.script.answers() << " " << c.script.delayMs();
        if (c.errors) {
            EXPECT_EQ(probe->all<SsRegisterManagerErr>().back()->varSsRegisterManagerErrMsg.registerManagerErr, 33u);
        }
    }
    // Nothing more came than the cases asked for.
    received();
    EXPECT_EQ(probe->count<SsRegisterManagerRes>(), 4);
    EXPECT_EQ(probe->count<SsRegisterManagerErr>(), 1);
}

TEST_F(SimSupplementary, AnIndicationATestAsksForGoesToTheNamedProcess)
{
    SecondManager* second = new SecondManager();
    const SdlProcessId secondId = second->startProcess();
    SsInfoInd info;
    info.varSsInfoIndMsg.fact.fid = 40;
    SimSendSignalReq req;
    req.signalName = info.mSignalName;
    req.bytes = bytesOf(info);
    req.to(1, kCtiApp, "SimTestSecondManager", secondId.instance());
    toCc(req);
    ASSERT_TRUE(until([&] { return second->count<SsInfoInd>() == 1; }));
    EXPECT_EQ(second->all<SsInfoInd>()[0]->varSsInfoIndMsg.fact.fid, 40u);
    EXPECT_EQ(second->all<SsInfoInd>()[0]->mSenderPid.nodeId(), kSimNode);
    // Without a destination it goes back to the asker.
    req.to(0, 0, "");
    toCc(req);
    ASSERT_TRUE(until([&] { return probe->count<SsInfoInd>() == 1; }));
    EXPECT_EQ(second->count<SsInfoInd>(), 1);
    second->stopProcess();
}

TEST_F(SimSupplementary, ALinkDroppedOnRequestComesBackAndItsStateIsTold)
{
    // Whether a link is in service, as the stand-in sees it.
    auto inService = [&](uint32_t node, uint32_t app) -> std::optional<uint32_t> {
        const int before = probe->count<SimLinkStateRes>();
        SimLinkStateReq req;
        req.node() = node;
        req.app() = app;
        probe->output(req, at("SimEcho"));
        if (!until([&] { return probe->count<SimLinkStateRes>() == before + 1; })) return std::nullopt;
        const SimLinkStateRes* res = probe->all<SimLinkStateRes>().back();
        if (res->node() != node || res->app() != app) return std::nullopt;
        return res->inService();
    };
    EXPECT_TRUE(eventually([&] { return inService(1, kCtiApp) == std::optional<uint32_t>(1); }));
    EXPECT_EQ(inService(3, kCtiApp), std::optional<uint32_t>(0));
    SimLinkReq drop;
    drop.node() = 1;
    drop.app() = kCtiApp;
    drop.downMs() = 200;
    probe->output(drop, at("SimEcho"));
    ASSERT_TRUE(until([&] { return probe->count<SdlLinkOOS>() == 1; }, 4 * testwait::kWaitMs));
    ASSERT_TRUE(until([&] { return probe->count<SdlLinkISV>() == 2; }, 4 * testwait::kWaitMs));
    registerManager();
    EXPECT_TRUE(until([&] { return probe->count<SsRegisterManagerRes>() == 1; }));
    // The stand-in's own notice of the link may follow what came over it.
    EXPECT_TRUE(eventually([&] { return inService(1, kCtiApp) == std::optional<uint32_t>(1); }));
}

// A feature activated at a device goes to the process that registered the
// feature, keyed by the feature id; one nobody registered, or one
// unregistered since, goes nowhere. The device is in no call here, so the
// indication names no party.
TEST_F(SimSupplementary, AFeatureActivatedAtADeviceGoesToItsRegistrant)
{
    registerFeature(41);
    received();
    toCc(SimFeatureReq("SEP000000001001", 41));
    ASSERT_TRUE(until([&] { return probe->count<SsInfoInd>() == 1; }));
    const SsInfoIndMsg& m = probe->all<SsInfoInd>()[0]->varSsInfoIndMsg;
    EXPECT_EQ(m.fact.fid, 41u);
    EXPECT_EQ(m.ssKey, 41u);
    EXPECT_EQ(m.ss1, 0u);
    EXPECT_EQ(std::string(m.deviceName1.str()), "SEP000000001001");

    toCc(SimFeatureReq("SEP000000001001", 42));
    SsUnregisterFeatActReq unregister;
    unregister.varSsUnregisterFeatActReqMsg.ssKey = 41;
    unregister.varSsUnregisterFeatActReqMsg.fact.fid = 41;
    toCc(unregister);
    toCc(SimFeatureReq("SEP000000001001", 41));
    // Cc handles its signals in order: once it has answered what came
    // after, it has sent all it would.
    received();
    EXPECT_EQ(probe->count<SsInfoInd>(), 1);
}
