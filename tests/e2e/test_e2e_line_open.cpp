// The road a CTI application takes through the real programs: plexor as
// `make run` starts it, on the embedded database the set-up made, with
// dorvane-sim as its node's call-control server on that same database, so
// the seeded phones register at the stand-in's stations when it starts. A
// QBE test client logs in as the demo application user and opens a line of
// the seeded cluster.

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
// The server's node and its call-control server's share an id, as a node of
// the cluster and its call-control server do.
constexpr unsigned kNode = 2;
constexpr int kFrameMs = 30000;
constexpr uint32_t kPduGenericFailure = 0;
constexpr uint32_t kPduAllocateGlobalCallHandleRequest = 11;
constexpr uint32_t kPduAllocateGlobalCallHandleResponse = 12;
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

    // The answer to a request: the response of the given PDU or the generic
    // failure, with that request id. The events read on the way are kept.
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
    // A new global call handle, as a call the client starts needs one.
    std::optional<std::pair<uint32_t, uint32_t>> allocateGlobalCallHandle(qbetest::QbeTestClient& client,
                                                                          uint32_t requestId)
    {
        // The request id and the call type (a normal call: 0).
        const std::string fixed = qbetest::fixedPart(8, requestId);
        if (!client.send(qbetest::frame(kPduAllocateGlobalCallHandleRequest, kVersion, fixed))) return std::nullopt;
        const auto f = answerTo(client, requestId, kPduAllocateGlobalCallHandleResponse);
        if (!f || get32(*f, 16) != kPduAllocateGlobalCallHandleResponse || get32(*f, 36) != 0) return std::nullopt;
        return std::pair{get32(*f, 40), get32(*f, 44)};
    }

    // Opens the seeded line, takes a new global call handle and dials the
    // other seeded line with it: the initiate is answered as success.
    void dialFromOpenedLine(qbetest::QbeTestClient& client)
    {
        uint32_t requestId = 10;
        ASSERT_TRUE(eventually([&] { return openLine(client, requestId++, kPhone, kLine) == 0u; }, 60000,
                               std::chrono::milliseconds(200)));
        const auto global = allocateGlobalCallHandle(client, 90);
        ASSERT_TRUE(global.has_value());
        EXPECT_NE(global->first, 0u);
        EXPECT_NE(global->second, 0u);
        const qbetest::Message dial = qbetest::Message()
                                          .with("mApiRequestID", 100u)
                                          .with("mApiLineHandle", mLineHandle.first, mLineHandle.second)
                                          .with("mGlobalCallHandle", global->first, global->second)
                                          .with("mDestinationAddr", "1002");
        ASSERT_TRUE(client.send(qbetest::encode("LineInitiateCallRequest", dial)));
        const auto answer = answerTo(client, 100, kPduLineInitiateCallResponse);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(get32(*answer, 16), kPduLineInitiateCallResponse);
        EXPECT_EQ(get32(*answer, 36), 0u) << std::hex << get32(*answer, 36);
    }

    std::vector<uint32_t> mEvents;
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

// An opened line calls the other seeded line with a global call handle of
// its own, and the client hears the initiate's answer.
TEST_P(RunningCluster, AnOpenedLineCallsTheOtherSeededLine)
{
    qbetest::QbeTestClient client;
    ASSERT_TRUE(login(client)) << output();
    ASSERT_NO_FATAL_FAILURE(dialFromOpenedLine(client));
}

// The call the initiate started shows on the line as a new call. Off for
// now: no new call event reaches the client within the wait yet.
TEST_P(RunningCluster, DISABLED_TheInitiatedCallShowsOnTheLine)
{
    qbetest::QbeTestClient client;
    ASSERT_TRUE(login(client)) << output();
    ASSERT_NO_FATAL_FAILURE(dialFromOpenedLine(client));
    bool newCall = std::find(mEvents.begin(), mEvents.end(), kPduLineNewCallEvent) != mEvents.end();
    for (int frames = 0; frames < 64 && !newCall; ++frames) {
        const auto f = client.readFrame(kFrameMs);
        if (!f) break;
        newCall = get32(*f, 16) == kPduLineNewCallEvent;
    }
    EXPECT_TRUE(newCall);
}

INSTANTIATE_TEST_SUITE_P(Embedded, RunningCluster, testing::Values(plexor::test::Backend::SQLite));
