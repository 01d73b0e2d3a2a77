// A CTI application's devices through the real programs: it logs in as the
// demo application user, opens a seeded phone as a device, drives it and
// closes it.

#include "E2eCluster.h"
#include "E2eTraceFiles.h"

using namespace e2e;

namespace {

using Answer = std::pair<uint32_t, uint32_t>;   // PDU and result

// A phone of the cluster that is not in the demo user's list.
constexpr const char* kPhoneOutside = "SEP000000001009";

class Devices : public Cluster {
protected:
    std::vector<std::string> extraStatements() const override
    {
        return {
            "INSERT INTO Device (pkid, Name, Description, tkModel, tkDeviceProtocol, tkClass, DeviceLevelTraceFlag, "
            "CtiID, tkProduct, AllowHotelingFlag) VALUES ('5a1b6f00-0007-4000-8000-0000000e2e09', '" +
                std::string(kPhoneOutside) + "', 'Phone outside the list', 7, 0, 1, FALSE, 9, 7, 1)",
            "UPDATE Device SET fkDevicePool = (SELECT fkDevicePool FROM Device WHERE Name = '" + std::string(kPhoneA) +
                "'), fkPhoneTemplate = (SELECT fkPhoneTemplate FROM Device WHERE Name = '" + kPhoneA +
                "') WHERE Name = '" + kPhoneOutside + "'",
        };
    }
    // The PDU and result of the answer to an acquire or de-acquire.
    std::optional<Answer> byName(App& app, const char* request, const char* device, const char* response)
    {
        const auto f = app.request(request, qbetest::Message().with("mDeviceName", device), response);
        if (!f) return std::nullopt;
        return Answer{pduOf(*f), resultOf(*f)};
    }
    // The open's result, or none when no answer came.
    std::optional<uint32_t> openDevice(App& app, const char* device)
    {
        qbetest::Message open = qbetest::Message().with("mDeviceName", device);
        // Every device event the client can ask for.
        for (int w = 0; w < 33; ++w) open.with("mDeviceEventFilter.w" + std::to_string(w), 1u);
        const auto f = app.request("DeviceOpenRequest", open, "DeviceOpenResponse");
        if (!f) return std::nullopt;
        if (pduOf(*f) == pdu("DeviceOpenResponse")) mDevice = {get32(*f, 40), get32(*f, 44)};
        return resultOf(*f);
    }
    // A request on the opened device: the PDU and the result of its answer.
    std::optional<Answer> onDevice(App& app, const char* request, qbetest::Message m, const char* response)
    {
        m.with("mApiDeviceHandle", mDevice.first, mDevice.second);
        const auto f = app.request(request, m, response);
        if (!f) return std::nullopt;
        return Answer{pduOf(*f), resultOf(*f)};
    }
    qbetest::Message lamp(uint32_t mode) const
    {
        return qbetest::Message().with("mLamp", 1u).with("mInstance", 1u).with("mLampMode", mode);
    }

    Handle mDevice{0, 0};
};

}  // namespace

// A device outside the user's list is refused by the session itself (the
// demo user is a super provider: it is told the device is not acquired).
// The seeded phone opens as a device once the server has heard of its
// registration; the client hears it in service, its lamp, display,
// pass-through, snapshot and do-not-disturb requests are answered by the
// station, and it closes.
TEST_P(Devices, ASeededPhoneOpensAsADeviceAndAnswersItsRequests)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    EXPECT_EQ(openDevice(app, "SEPNOTSEEDED0001"), 0x8CCC00D5u);

    std::optional<uint32_t> result;
    const bool opened = eventually([&] {
        result = openDevice(app, kPhoneA);
        return result == 0u;
    }, 60000, std::chrono::milliseconds(200));
    ASSERT_TRUE(opened) << "last result " << std::hex << (result ? *result : 0xFFFFFFFFu) << output();
    EXPECT_NE(mDevice.second, 0u);
    // The station's open answer puts the device in service for the client.
    EXPECT_TRUE(app.hears("DeviceInServiceEvent", kFrameMs));

    EXPECT_EQ(onDevice(app, "DeviceSetLampModeRequest", lamp(2), "DeviceSetLampModeResponse"),
              (Answer{pdu("DeviceSetLampModeResponse"), 0}));
    EXPECT_EQ(onDevice(app, "DeviceDisplayStringRequest",
                       qbetest::Message().with("mDisplayString", "hello").with("mDisplayTimeout", 5u),
                       "DeviceDisplayStringResponse"),
              (Answer{pdu("DeviceDisplayStringResponse"), 0}));
    EXPECT_EQ(onDevice(app, "DeviceDataPassThroughRequest", qbetest::Message().with("mDataPassThrough", "<xml/>"),
                       "DeviceDataPassThroughResponse"),
              (Answer{pdu("DeviceDataPassThroughResponse"), 0}));
    // The station answers a snapshot under the device's local handle; the
    // client gets it under its own.
    const auto snapshot = app.request("DeviceGetSnapshotRequest",
                                      qbetest::Message().with("mDeviceHandle", mDevice.first, mDevice.second),
                                      "DeviceGetSnapshotResponse");
    ASSERT_TRUE(snapshot) << output();
    EXPECT_EQ((Answer{pduOf(*snapshot), resultOf(*snapshot)}), (Answer{pdu("DeviceGetSnapshotResponse"), 0}));
    // The seeded phone has no do-not-disturb feature: the refusal comes
    // inside the do-not-disturb response, not as a failure.
    EXPECT_EQ(onDevice(app, "DeviceDNDSetRequest", qbetest::Message().with("mbDNDStatus", 1u), "DeviceDNDSetResponse"),
              (Answer{pdu("DeviceDNDSetResponse"), 0x8CCC0099}));
    // No conference bridge serves media resources: the manager refuses them.
    EXPECT_EQ(onDevice(app, "DeviceAllocateMediaResourceRequest",
                       qbetest::Message().with("mMediaResourceName", "conf").with("mNumberOfPorts", 4u),
                       "DeviceAllocateMediaResourceResponse"),
              (Answer{kPduGenericFailure, 0x8CCC009D}));

    EXPECT_EQ(onDevice(app, "DeviceCloseRequest", qbetest::Message(), "DeviceCloseResponse"),
              (Answer{pdu("DeviceCloseResponse"), 0}));
    // Closed, its handle is no longer the session's to name.
    EXPECT_EQ(onDevice(app, "DeviceSetLampModeRequest", lamp(1), "DeviceSetLampModeResponse"),
              (Answer{kPduGenericFailure, 0x8CCC0004}));
}

// A request the codec refuses is answered with the codec's code, and the
// codec's own error line reaches the server's trace file: the seeded trace
// level takes the error mask (0x10800) and leaves out the codec's detailed
// lines (0x400800), which are asked of the trace before they are formatted.
TEST_P(Devices, TheCodecsRefusalOfALongResourceNameReachesTheServersTrace)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    const std::string name(33, 'm');
    EXPECT_EQ(onDevice(app, "DeviceAllocateMediaResourceRequest",
                       qbetest::Message().with("mMediaResourceName", name.c_str()).with("mNumberOfPorts", 4u),
                       "DeviceAllocateMediaResourceResponse"),
              (Answer{kPduGenericFailure, 0x8CCC0024}));
    const std::string line = "CQBEParser::parse_DeviceAllocateMediaResourceRequest() caught exception error=2362179620";
    const TraceFiles trace(underRoot("/var/log"));
    EXPECT_TRUE(eventually([&] { return trace.all().find(line) != std::string::npos; }, servertest::kListeningMs,
                           std::chrono::milliseconds(200)))
        << output();
    EXPECT_EQ(TraceFiles::count(trace.all(), "CQBEParser::ParseQbeMessage: PDU#="), 0u);
}

// The demo user is a super provider: a device of its list is acquired at
// once, an unknown one is refused by name, and a phone outside its list
// opens only once acquired and no longer once de-acquired.
TEST_P(Devices, ASuperProviderAcquiresAPhoneOutsideItsListAndOpensIt)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    const Answer acquired{pdu("DeviceAcquireResponse"), 0};
    EXPECT_EQ(byName(app, "DeviceAcquireRequest", kPhoneA, "DeviceAcquireResponse"), acquired);
    EXPECT_EQ(byName(app, "DeviceAcquireRequest", "SEPNOTSEEDED0001", "DeviceAcquireResponse"),
              (Answer{kPduGenericFailure, 0x8CCC0022}));

    EXPECT_EQ(openDevice(app, kPhoneOutside), 0x8CCC00D5u);
    EXPECT_EQ(byName(app, "DeviceAcquireRequest", kPhoneOutside, "DeviceAcquireResponse"), acquired);
    EXPECT_EQ(openDevice(app, kPhoneOutside), 0u);
    EXPECT_EQ(onDevice(app, "DeviceCloseRequest", qbetest::Message(), "DeviceCloseResponse"),
              (Answer{pdu("DeviceCloseResponse"), 0}));

    EXPECT_EQ(byName(app, "DeviceDeAcquireRequest", kPhoneOutside, "DeviceDeAcquireResponse"),
              (Answer{pdu("DeviceDeAcquireResponse"), 0}));
    EXPECT_EQ(openDevice(app, kPhoneOutside), 0x8CCC00D5u);
    // A device of the list stays after its de-acquire.
    EXPECT_EQ(byName(app, "DeviceDeAcquireRequest", kPhoneA, "DeviceDeAcquireResponse"),
              (Answer{pdu("DeviceDeAcquireResponse"), 0}));
    EXPECT_EQ(byName(app, "DeviceDeAcquireRequest", "SEPNOTSEEDED0001", "DeviceDeAcquireResponse"),
              (Answer{kPduGenericFailure, 0x8CCC0018}));
}

INSTANTIATE_TEST_SUITE_P(Embedded, Devices, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, Devices, testing::Values(plexor::test::Backend::PostgreSQL));
