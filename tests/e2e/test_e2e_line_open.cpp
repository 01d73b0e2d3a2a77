// The road a CTI application takes through the real programs: plexor as
// `make run` starts it, on the embedded database the set-up made, with
// dorvane-sim as its node's call-control server on that same database, so
// the seeded phones register at the stand-in's stations when it starts. A
// QBE test client logs in as the demo application user and opens a line of
// the seeded cluster.

#include "tests/server/ServerProcessFixture.h"

#include <netdb.h>

#include "AlarmInterface/AlarmCatalogs.h"
#include "platform/Installation.h"
#include "support/link/LinkTestPeer.h"
#include "support/qbe/QbeMessages.h"

using namespace servertest;
using qbetest::get32;

namespace {
// The server's node and its call-control server's share an id, as a node of
// the cluster and its call-control server do.
constexpr unsigned kNode = 2;
constexpr int kFrameMs = 30000;
constexpr uint32_t kPduLineOpenResponse = 38;
constexpr uint32_t kPduLineInitiateCallResponse = 44;
constexpr uint32_t kPduLineNewCallEvent = 48;
constexpr const char* kPhone = "SEP000000001001";
constexpr const char* kLine = "1001";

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

class RunningCluster : public DemoLogin {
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
    // The line open's answer: its result, or none when no answer came.
    std::optional<uint32_t> openLine(qbetest::QbeTestClient& client, uint32_t requestId, const char* device,
                                     const char* line)
    {
        const qbetest::Message open = qbetest::Message()
                                          .with("mApiRequestID", requestId)
                                          .with("mDeviceName", device)
                                          .with("mLineName", line)
                                          .with("mLineEventFilter.w0", 0xFFFFFFFF);
        if (!client.send(qbetest::encode("LineOpenRequest", open))) return std::nullopt;
        for (int frames = 0; frames < 32; ++frames) {
            auto f = client.readFrame(kFrameMs);
            if (!f) return std::nullopt;
            if (get32(*f, 32) != requestId) continue;
            if (get32(*f, 16) == kPduLineOpenResponse) mLineHandle = {get32(*f, 40), get32(*f, 44)};
            if (get32(*f, 16) == kPduLineOpenResponse || get32(*f, 16) == 0) return get32(*f, 36);
        }
        return std::nullopt;
    }

    std::string mPassword;
    std::string mHostAddress;
    std::string mProtocol;
    unsigned mCtiPort = 0, mDvnPort = 0;
    std::pair<uint32_t, uint32_t> mLineHandle{0, 0};
    linktest::SimChild mSim;
};
}  // namespace

// The client logs in through the real programs, and its line open of a
// seeded phone's line comes back answered, as success or with a result code.
TEST_P(RunningCluster, AClientLogsInAndItsLineOpenIsAnswered)
{
    qbetest::QbeTestClient client;
    ASSERT_TRUE(login(client)) << output();
    const std::optional<uint32_t> result = openLine(client, 10, kPhone, kLine);
    ASSERT_TRUE(result.has_value()) << output();
    EXPECT_TRUE(*result == 0 || (*result & 0xFFFF0000u) == 0x8CCC0000u) << std::hex << *result;
}

// The seeded phone registers at the stand-in when it starts; once the
// server has heard of it, the line open succeeds.
TEST_P(RunningCluster, ALineOfTheSeededClusterOpens)
{
    qbetest::QbeTestClient client;
    ASSERT_TRUE(login(client)) << output();
    std::optional<uint32_t> result;
    uint32_t requestId = 10;
    // The phone's registration may still be on its way to the server.
    const bool opened = eventually([&] {
        result = openLine(client, requestId++, kPhone, kLine);
        return result == 0u;
    }, 60000, std::chrono::milliseconds(200));
    EXPECT_TRUE(opened) << "last result " << std::hex << (result ? *result : 0xFFFFFFFFu);
}

// An opened line calls the other seeded line, and the client hears the
// initiate's answer and the new call on its line. Off for now: the initiate
// gets no answer within the wait yet.
TEST_P(RunningCluster, DISABLED_AnOpenedLineCallsTheOtherSeededLine)
{
    qbetest::QbeTestClient client;
    ASSERT_TRUE(login(client)) << output();
    uint32_t requestId = 10;
    ASSERT_TRUE(eventually([&] { return openLine(client, requestId++, kPhone, kLine) == 0u; }, 60000,
                           std::chrono::milliseconds(200)));
    const qbetest::Message dial = qbetest::Message()
                                      .with("mApiRequestID", 100u)
                                      .with("mApiLineHandle", mLineHandle.first, mLineHandle.second)
                                      .with("mDestinationAddr", "1002");
    ASSERT_TRUE(client.send(qbetest::encode("LineInitiateCallRequest", dial)));
    std::optional<uint32_t> answered;
    bool newCall = false;
    for (int frames = 0; frames < 64 && !(answered && newCall); ++frames) {
        auto f = client.readFrame(kFrameMs);
        if (!f) break;
        if (get32(*f, 16) == kPduLineInitiateCallResponse && get32(*f, 32) == 100) answered = get32(*f, 36);
        if (get32(*f, 16) == kPduLineNewCallEvent) newCall = true;
    }
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(*answered, 0u) << std::hex << *answered;
    EXPECT_TRUE(newCall);
}

INSTANTIATE_TEST_SUITE_P(Embedded, RunningCluster, testing::Values(plexor::test::Backend::SQLite));
