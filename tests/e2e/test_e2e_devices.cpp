// A CTI application's devices through the real programs: plexor on the
// embedded database the set-up made, with dorvane-sim as its node's
// call-control server on that database, so the seeded phones register at the
// stand-in's stations. A QBE test client logs in as the demo application
// user, opens a seeded phone as a device, drives it and closes it.

#include "tests/server/ServerProcessFixture.h"

#include <netdb.h>

#include <algorithm>

#include "AlarmInterface/AlarmCatalogs.h"
#include "platform/Installation.h"
#include "support/link/LinkTestPeer.h"
#include "support/qbe/QbeMessages.h"

using namespace servertest;
using qbetest::get32;

namespace {
constexpr unsigned kNode = 2;
constexpr int kFrameMs = 30000;
constexpr uint32_t kPduGenericFailure = 0;
constexpr uint32_t kPduDeviceOpenResponse = 17;
constexpr uint32_t kPduDeviceCloseResponse = 23;
constexpr uint32_t kPduDeviceSetLampModeResponse = 29;
constexpr uint32_t kPduDeviceDisplayStringResponse = 27;
constexpr uint32_t kPduDeviceInServiceEvent = 112;
constexpr uint32_t kPduDeviceDNDSetResponse = 243;
constexpr const char* kPhone = "SEP000000001001";

// Where the server looks for its node's call-control server: the address
// this host's name resolves to.
std::string hostAddress()
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(dbl::SchemaLoader::localHostName().c_str(), nullptr, &hints, &found) != 0 || !found) return "";
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return text;
}

class DeviceCluster : public DemoLogin {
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
        ASSERT_TRUE(change(nodeSettings()));
        writeFile(kCertificate, "certificate bytes");
        listenOnFreePorts();
        {
            plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
            mProtocol = platform::getProductVersion();
            ASSERT_TRUE(installAlarmCatalogs());
        }
        ASSERT_TRUE(std::ifstream(linktest::SimChild::binary()).good()) << linktest::SimChild::binary();
        const std::string database = underRoot("/usr/local/zq/db/config.sqlite");
        ASSERT_TRUE(fs::exists(database)) << database;
        ASSERT_TRUE(mSim.start(mRoot, {"--node", std::to_string(kNode), "--address", mHostAddress, "--port",
                                      std::to_string(mDvnPort), "--cti",
                                      std::to_string(kNode) + "," + mHostAddress + "," + std::to_string(mCtiPort),
                                      "--time-scale", "0.05", "--protocol-version", mProtocol, "--database", database}));
        start();
    }
    void TearDown() override
    {
        stopServer();
        mSim.stop();
        DemoLogin::TearDown();
    }
    // The server's node id and its two link ports.
    std::vector<std::string> nodeSettings() const
    {
        std::vector<std::string> out;
        for (const auto& [service, port] : {std::pair{4, mCtiPort}, std::pair{0, mDvnPort}})
            for (const char* table : {"ProcessConfig", "ProcessConfigDefaults"})
                out.push_back(std::string("UPDATE ") + table + " SET ParamValue = '" + std::to_string(port) +
                              "' WHERE ParamName = 'SdlListeningPort' AND tkService = " + std::to_string(service));
        out.push_back("UPDATE Dorvane SET CtiID = " + std::to_string(kNode));
        return out;
    }
    // Init, its answer, then the provider open as the demo user.
    bool login(qbetest::QbeTestClient& client)
    {
        if (!connectOnceListening(client, mTcpPort)) return false;
        if (!client.send(qbetest::frame(kPduInit, kVersion, qbetest::fixedPart(36, 1)))) return false;
        if (!client.readFrame(kFrameMs)) return false;
        if (!client.send(providerOpen(2, u"ctiapp", encryptedForClient(mRoot, mPassword)))) return false;
        const auto outcome = frameOf(client, kPduOpenOutcome, kFrameMs);
        return outcome && get32(*outcome, 32) == 0;
    }
    // The open's answer: its result, or none when no answer came. Events
    // read on the way are kept.
    std::optional<uint32_t> openDevice(qbetest::QbeTestClient& client, uint32_t requestId, const char* device)
    {
        qbetest::Message open = qbetest::Message().with("mApiRequestID", requestId).with("mDeviceName", device);
        // Every device event the client can ask for.
        for (int w = 0; w < 33; ++w) open.with("mDeviceEventFilter.w" + std::to_string(w), 1u);
        if (!client.send(qbetest::encode("DeviceOpenRequest", open))) return std::nullopt;
        const auto f = answerTo(client, requestId, kPduDeviceOpenResponse);
        if (!f) return std::nullopt;
        if (get32(*f, 16) == kPduDeviceOpenResponse) mDeviceHandle = {get32(*f, 40), get32(*f, 44)};
        return get32(*f, 36);
    }
    // The answer to a request: the response of the given PDU or the generic
    // failure, with that request id.
    std::optional<std::string> answerTo(qbetest::QbeTestClient& client, uint32_t requestId, uint32_t pdu)
    {
        for (int frames = 0; frames < 64; ++frames) {
            auto f = client.readFrame(kFrameMs);
            if (!f) return std::nullopt;
            const uint32_t got = get32(*f, 16);
            if ((got == pdu || got == kPduGenericFailure) && get32(*f, 32) == requestId) return f;
            mEvents.push_back(got);
        }
        return std::nullopt;
    }
    // A request on the opened device: the PDU and the result of its answer.
    std::optional<std::pair<uint32_t, uint32_t>> onDevice(qbetest::QbeTestClient& client, const char* request,
                                                          qbetest::Message m, uint32_t requestId, uint32_t responsePdu)
    {
        m.with("mApiRequestID", requestId).with("mApiDeviceHandle", mDeviceHandle.first, mDeviceHandle.second);
        if (!client.send(qbetest::encode(request, m))) return std::nullopt;
        const auto f = answerTo(client, requestId, responsePdu);
        if (!f) return std::nullopt;
        return std::pair{get32(*f, 16), get32(*f, 36)};
    }
    bool heard(uint32_t pdu) const { return std::find(mEvents.begin(), mEvents.end(), pdu) != mEvents.end(); }

    std::vector<uint32_t> mEvents;
    std::string mPassword;
    std::string mHostAddress;
    std::string mProtocol;
    unsigned mCtiPort = 0, mDvnPort = 0;
    std::pair<uint32_t, uint32_t> mDeviceHandle{0, 0};
    linktest::SimChild mSim;
};
}  // namespace

// The seeded phone opens as a device once the server has heard of its
// registration; the client hears it in service, its lamp, display and
// do-not-disturb requests are answered, and it closes.
TEST_P(DeviceCluster, ASeededPhoneOpensAsADeviceAndAnswersItsRequests)
{
    qbetest::QbeTestClient client;
    ASSERT_TRUE(login(client)) << output();
    // A device the user does not have is refused by the session itself; the
    // demo user is a super provider, so it is told the device is not acquired.
    const auto refused = openDevice(client, 5, "SEPNOTSEEDED0001");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, 0x8CCC00D5u) << std::hex << *refused;

    std::optional<uint32_t> result;
    uint32_t requestId = 10;
    const bool opened = eventually([&] {
        result = openDevice(client, requestId++, kPhone);
        return result == 0u;
    }, 60000, std::chrono::milliseconds(200));
    ASSERT_TRUE(opened) << "last result " << std::hex << (result ? *result : 0xFFFFFFFFu) << output();
    EXPECT_NE(mDeviceHandle.second, 0u);

    // The station's open answer puts the device in service for the client.
    for (int frames = 0; frames < 16 && !heard(kPduDeviceInServiceEvent); ++frames) {
        const auto f = client.readFrame(kFrameMs);
        if (!f) break;
        mEvents.push_back(get32(*f, 16));
    }
    EXPECT_TRUE(heard(kPduDeviceInServiceEvent));

    using Answer = std::pair<uint32_t, uint32_t>;
    const auto lamp = onDevice(client, "DeviceSetLampModeRequest",
                               qbetest::Message().with("mLamp", 1u).with("mInstance", 1u).with("mLampMode", 2u), 100,
                               kPduDeviceSetLampModeResponse);
    EXPECT_EQ(lamp, (Answer{kPduDeviceSetLampModeResponse, 0}));
    const auto display = onDevice(client, "DeviceDisplayStringRequest",
                                  qbetest::Message().with("mDisplayString", "hello").with("mDisplayTimeout", 5u), 101,
                                  kPduDeviceDisplayStringResponse);
    EXPECT_EQ(display, (Answer{kPduDeviceDisplayStringResponse, 0}));
    // The seeded phone has no do-not-disturb feature: the refusal comes
    // inside the do-not-disturb response, not as a failure.
    const auto dnd = onDevice(client, "DeviceDNDSetRequest", qbetest::Message().with("mbDNDStatus", 1u), 102,
                              kPduDeviceDNDSetResponse);
    EXPECT_EQ(dnd, (Answer{kPduDeviceDNDSetResponse, 0x8CCC0099}));

    const auto closed = onDevice(client, "DeviceCloseRequest", qbetest::Message(), 103, kPduDeviceCloseResponse);
    EXPECT_EQ(closed, (Answer{kPduDeviceCloseResponse, 0}));
    // Closed, its handle is no longer the session's to name.
    const auto after = onDevice(client, "DeviceSetLampModeRequest",
                                qbetest::Message().with("mLamp", 1u).with("mInstance", 1u).with("mLampMode", 1u), 104,
                                kPduDeviceSetLampModeResponse);
    EXPECT_EQ(after, (Answer{kPduGenericFailure, 0x8CCC0004}));
}

INSTANTIATE_TEST_SUITE_P(Embedded, DeviceCluster, testing::Values(plexor::test::Backend::SQLite));
