// A CTI application's devices through the real programs: it logs in as the
// demo application user, opens a seeded phone as a device, drives it and
// closes it.

#include "E2eCluster.h"

using namespace e2e;

namespace {

using Answer = std::pair<uint32_t, uint32_t>;   // PDU and result

class Devices : public Cluster {
protected:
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
// registration; the client hears it in service, its lamp, display and
// do-not-disturb requests are answered, and it closes.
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
    // The seeded phone has no do-not-disturb feature: the refusal comes
    // inside the do-not-disturb response, not as a failure.
    EXPECT_EQ(onDevice(app, "DeviceDNDSetRequest", qbetest::Message().with("mbDNDStatus", 1u), "DeviceDNDSetResponse"),
              (Answer{pdu("DeviceDNDSetResponse"), 0x8CCC0099}));

    EXPECT_EQ(onDevice(app, "DeviceCloseRequest", qbetest::Message(), "DeviceCloseResponse"),
              (Answer{pdu("DeviceCloseResponse"), 0}));
    // Closed, its handle is no longer the session's to name.
    EXPECT_EQ(onDevice(app, "DeviceSetLampModeRequest", lamp(1), "DeviceSetLampModeResponse"),
              (Answer{kPduGenericFailure, 0x8CCC0004}));
}

INSTANTIATE_TEST_SUITE_P(Embedded, Devices, testing::Values(plexor::test::Backend::SQLite));
