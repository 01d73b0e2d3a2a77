// A CTI port registered by its application through the real programs: the
// client registers it as first party, the stand-in's registrar registers
// it and the port comes in service; the client hears a call on the port's
// line; the link to the node the port is registered at goes down, the line
// goes out of service for the lost link, and the port moves to the pool's
// other node and comes back in service there.

#include "E2eShared.h"

using namespace e2e;

namespace {

// The CTI port, controlled by the demo user, in the seeded phones' pool,
// with one line.
constexpr const char* kPort = "CTIPORTE2E0001";
constexpr const char* kPortLine = "4001";
constexpr uint32_t kPortType = 72;
// Out-of-service reasons: a line whose link went, a device that is paused.
constexpr uint32_t kLineLinkLost = 1, kDeviceUnregistered = 5;
// Media terminated by the application, RTP given per call.
constexpr uint32_t kDynamicMedia = 2;

std::vector<std::string> portStatements()
{
    const std::string port = kPort, a = kPhoneA;
    const std::string device = "'5a1b6f00-0007-4000-8000-0000000e2ef1'";
    return {
        "INSERT INTO TypeModel (enum, Name) VALUES (" + std::to_string(kPortType) + ", 'CTI Port')",
        // A model the server takes for CTI controllable.
        "INSERT INTO ProductSupportsFeature (pkid, tkModel, tkDeviceProtocol, tkProduct, tkSupportsFeature, Param) "
        "VALUES ('5a1b6f00-0d01-4000-8000-0000000e2ef1', " + std::to_string(kPortType) + ", 0, " +
            std::to_string(kPortType) + ", 15, '')",
        "INSERT INTO Device (pkid, Name, Description, tkModel, tkDeviceProtocol, tkClass, DeviceLevelTraceFlag, "
        "CtiID, tkProduct, AllowHotelingFlag) VALUES (" + device + ", '" + port + "', 'Test CTI port', " +
            std::to_string(kPortType) + ", 0, 10, FALSE, 40, " + std::to_string(kPortType) + ", 0)",
        "UPDATE Device SET fkDevicePool = (SELECT fkDevicePool FROM Device WHERE Name = '" + a + "') WHERE Name = '" +
            port + "'",
        "INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, Description, AlertingName) VALUES "
        "('5a1b6f00-0008-4000-8000-0000000e2ef1', '" + std::string(kPortLine) +
            "', '5a1b6f00-0006-4000-8000-000000000001', 'Port line', 'CTI port')",
        "INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, Display, Label, CtiID, "
        "DisplayAscii, LabelAscii) VALUES ('5a1b6f00-0009-4000-8000-0000000e2ef1', " + device +
            ", '5a1b6f00-0008-4000-8000-0000000e2ef1', 1, 'CTI port', '4001', 40961, 'CTI port', '4001')",
        "INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) VALUES "
        "('5a1b6f00-000b-4000-8000-0000000e2ef1', '5a1b6f00-000a-4000-8000-000000000001', " + device + ")",
    };
}

// Two call-control nodes; the test links to the first, where the port
// registers first, and drops that node's link to the server.
class FirstPartyCluster : public Cluster {
public:
    plexor::test::Backend backend() const override { return plexor::test::Backend::SQLite; }
    std::vector<std::string> extraStatements() const override { return portStatements(); }
    std::vector<std::string> simArguments() override { return mScript.simArguments(); }
    std::optional<std::vector<std::string>> secondNodeArguments() const override
    {
        // The phones register at the first node only.
        return std::vector<std::string>{"--register", "none"};
    }
    void SetUp() override
    {
        ASSERT_TRUE(mScript.start());
        Cluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(mScript.link(kNode, mHostAddress, mDvnPort)) << "no link to the stand-in";
        // A port registers at the first node of its pool whose link is in
        // service: the first node's link to the server may still be coming up.
        ASSERT_TRUE(eventually([&] { return mScript.serverLinkUp(kNode); }, servertest::kListeningMs,
                               std::chrono::milliseconds(200)))
            << "the first node never linked to the server";
    }
    void TearDown() override
    {
        Cluster::TearDown();
        mScript.stop();
    }
    using Cluster::allocateGlobalCallHandle;
    using Cluster::login;
    using Cluster::openLine;
    using Cluster::openLineWhenRegistered;
    using Cluster::output;

    StandInScript mScript{mProtocol.empty() ? platform::getProductVersion() : mProtocol};
};

class FirstPartyPort : public SharedCluster<FirstPartyCluster> {
protected:
    // Logged in, with the port acquired: a port no one registered yet is
    // not in the session's device table until the (super provider)
    // application acquires it.
    void loginWithPort(App& app)
    {
        ASSERT_TRUE(cluster().login(app)) << cluster().output();
        const auto acquired =
            app.request("DeviceAcquireRequest", qbetest::Message().with("mDeviceName", kPort), "DeviceAcquireResponse");
        ASSERT_TRUE(acquired.has_value()) << cluster().output();
        ASSERT_EQ(pduOf(*acquired), pdu("DeviceAcquireResponse")) << std::hex << resultOf(*acquired);
        ASSERT_EQ(resultOf(*acquired), 0u);
    }
    // The register request's answer: its PDU and result; the port's handle
    // on success.
    std::optional<std::pair<uint32_t, uint32_t>> registerPort(App& app, Handle* handle)
    {
        qbetest::Message m = qbetest::Message()
                                 .with("mDeviceName", kPort)
                                 .with("mMediaTerminationType", kDynamicMedia)
                                 .with("mMediaSpecificationTimeout", 5u)
                                 .with("mIpAddrMode", 0u);
        for (int w = 0; w < 33; ++w) m.with("mDeviceEventFilter.w" + std::to_string(w), 1u);
        const auto f = app.request("DeviceRegisterRequest", m, "DeviceRegisterResponse");
        if (!f) return std::nullopt;
        if (pduOf(*f) == pdu("DeviceRegisterResponse")) *handle = {get32(*f, 40), get32(*f, 44)};
        return std::pair{pduOf(*f), resultOf(*f)};
    }
    bool deviceInService(App& app, Handle port)
    {
        const auto m = app.awaitMessage("DeviceInServiceEvent", "", 0, 120000);
        return m && m->handle("mApiDeviceHandle") == port;
    }
    std::optional<uint32_t> deviceOutOfService(App& app, Handle port)
    {
        const auto m = app.awaitMessage("DeviceOutOfServiceEvent");
        if (!m) return std::nullopt;
        EXPECT_EQ(m->handle("mApiDeviceHandle"), port);
        return m->word("mReason");
    }
    std::optional<uint32_t> lineOutOfService(App& app, const Line& line)
    {
        const auto m = app.awaitMessage("LineOutOfServiceEvent");
        if (!m) return std::nullopt;
        EXPECT_EQ(m->handle("mApiLineHandle"), line.handle);
        return m->word("mReason");
    }
    bool lineInService(App& app, const Line& line)
    {
        const auto m = app.awaitMessage("LineInServiceEvent", "", 0, 120000);
        return m && m->handle("mApiLineHandle") == line.handle;
    }
};

}  // namespace

// The whole road of one registered port, on one cluster: registration and
// service, a call heard on its line, the lost link and the move to the
// other node.
TEST_F(FirstPartyPort, APortRegistersHearsACallAndMovesToTheOtherNodeWhenItsLinkGoes)
{
    auto& k = cluster();
    App app;
    ASSERT_NO_FATAL_FAILURE(loginWithPort(app));

    Handle port{0, 0};
    const auto registered = registerPort(app, &port);
    ASSERT_TRUE(registered.has_value()) << k.output();
    ASSERT_EQ(*registered, (std::pair{pdu("DeviceRegisterResponse"), 0u})) << std::hex << registered->second;
    EXPECT_NE(port.second, 0u);
    // In service once the registrar of the first node registered it.
    ASSERT_TRUE(deviceInService(app, port)) << k.output();
    ASSERT_TRUE(k.mScript.stationOf(kPort).nodeId() == kNode) << "the port is not registered at the first node";

    const auto portHandle = k.openLineWhenRegistered(app, kPort, kPortLine);
    ASSERT_TRUE(portHandle.has_value()) << k.output();
    const Line portLine{*portHandle, kPortLine};
    ASSERT_TRUE(lineInService(app, portLine));
    const auto phoneHandle = k.openLineWhenRegistered(app, kPhoneA, kLineA);
    ASSERT_TRUE(phoneHandle.has_value()) << k.output();
    const Line phoneLine{*phoneHandle, kLineA};
    ASSERT_TRUE(lineInService(app, phoneLine));

    {
        SCOPED_TRACE("a call to the port's line");
        const auto global = k.allocateGlobalCallHandle(app);
        ASSERT_TRUE(global.has_value());
        EXPECT_EQ(initiate(app, *global, phoneLine, kPortLine), 0u);
        const auto call = newCall(app, portLine);
        ASSERT_TRUE(call.has_value());
        const auto caller = state(app, phoneLine, kRingback);
        ASSERT_TRUE(caller.has_value());
        callRequest(app, "LineCallDisconnectRequest", phoneLine, *caller);
        EXPECT_TRUE(state(app, portLine, kIdle, *call));
    }
    {
        SCOPED_TRACE("the first node's link goes; the port moves to the second");
        k.mScript.serverLink(kNode, 10 * 60 * 1000);
        EXPECT_EQ(lineOutOfService(app, portLine), kLineLinkLost) << k.output();
        EXPECT_EQ(deviceOutOfService(app, port), kDeviceUnregistered);
        // After the pause it registers at the pool's next node in service:
        // with the first node's link down, only the second can have it.
        EXPECT_TRUE(deviceInService(app, port)) << k.output();
        EXPECT_TRUE(lineInService(app, portLine)) << k.output();
        // The first node let the port go when its owner's link went (asked
        // before the link is back, when the port may fail back there).
        EXPECT_TRUE(k.mScript.stationOf(kPort).isNull());
        k.mScript.serverLink(kNode, 0);
        EXPECT_TRUE(eventually([&] { return k.mScript.serverLinkUp(kNode); }));
    }
    const auto closed = app.request("DeviceCloseRequest", qbetest::Message().with("mApiDeviceHandle", port.first, port.second),
                                    "DeviceCloseResponse");
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(pduOf(*closed), pdu("DeviceCloseResponse"));
    EXPECT_EQ(resultOf(*closed), 0u);
}
