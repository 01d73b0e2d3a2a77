// The call model's failover in the session's event-loop mode, driven from
// the test's own poll loop with no thread of the library: the primary
// killed with a call up, the backup not yet answering at the loss (the
// tries round the list and their pauses are the model's deadlines), then
// the session resumed on the backup with its lines opened again and the
// call reconciled, the same objects under the backup's handles. And the
// same seen through plexor-gateway, whose sessions run in that mode: its
// socket told session.suspended, then session.resumed, and kept open.

#include <sys/wait.h>

#include <atomic>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "support/BuildDir.h"
#include "support/Spawn.h"
#include "tests/client/FailoverCluster.h"
#include "tests/client/ModelLoop.h"

namespace {

using namespace clienttest;
using plexorclient::Call;
using plexorclient::Failure;
using plexorclient::Line;
using plexorclient::ModelEvent;
using plexorclient::Outcome;
using plexorclient::Provider;
using CallPtr = std::shared_ptr<Call>;

using LoopFailoverTest = LoopTest<FailoverTest>;

bool resumed(const Heard& heard)
{
    const auto events = heard.events();
    return std::any_of(events.begin(), events.end(), [](const ModelEvent& e) { return e.kind == ModelEvent::Kind::Resumed; });
}

TEST_F(LoopFailoverTest, KilledPrimaryResumedOnTheBackupWithItsLinesAndCallAtTheLoopsSteps)
{
    Heard heard;  // outlives the provider that tells it
    Provider p;
    Loop loop{p};
    const int before = sessionThreads();
    ASSERT_TRUE(start(p, loop, failoverOptions()));
    EXPECT_EQ(p.session().server(), 0u);
    const auto a = open(p, loop, e2e::kPhoneA, e2e::kLineA);
    const auto b = open(p, loop, e2e::kPhoneB, e2e::kLineB);
    ASSERT_TRUE(a && b);
    std::optional<Outcome<CallPtr>> dialled;
    a->dial(e2e::kLineB, loop.into(dialled));
    ASSERT_TRUE(loop.until([&] { return dialled && (!*dialled || !b->calls().empty()); }));
    ASSERT_TRUE(*dialled) << dialled->failure().text;
    const CallPtr call = **dialled;
    const CallPtr atB = b->calls().front();
    std::optional<Outcome<>> answered;
    atB->answer(loop.into(answered));
    ASSERT_TRUE(loop.until([&] { return answered && call->state() == CtiConnectedState; }));
    p.onEvent(std::ref(heard));

    killPrimary();
    // At the next steps: the provider, the lines and the call suspended;
    // the session not ended for the application.
    ASSERT_TRUE(loop.until([&] { return p.suspended() && call->suspended(); })) << output();
    EXPECT_FALSE(p.failure()) << p.failure().text;
    EXPECT_FALSE(a->inService());
    const ModelEvent lost = heard.events().front();
    EXPECT_EQ(lost.kind, ModelEvent::Kind::Suspended);
    EXPECT_EQ(lost.cause, static_cast<uint32_t>(Failure::Kind::Closed));
    EXPECT_EQ(lost.server, 0u);
    // An operation meanwhile is refused at once.
    std::optional<Outcome<>> refused;
    call->hold(loop.into(refused));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->failure().kind, Failure::Kind::Closed) << refused->failure().text;

    // The backup down at the loss: the loop steps on (round the list,
    // pausing between rounds) while the backup starts, beside the threads
    // of the backup's probe (so not counted).
    std::atomic<bool> started{false};
    Loop meanwhile{p};
    std::thread stepping([&] { meanwhile.until([&] { return started.load() || resumed(heard); }, 10 * kWait); });
    std::unique_ptr<Forwarder> forwarder;
    startBackup(forwarder);
    started = true;
    stepping.join();
    ASSERT_TRUE(forwarder);
    ASSERT_TRUE(loop.until([&] { return resumed(heard); }, 3 * kWait)) << output();
    EXPECT_FALSE(p.suspended());
    EXPECT_EQ(p.session().server(), 1u);
    EXPECT_TRUE(p.session().isOpen());

    const auto events = heard.events();
    EXPECT_EQ(toldOf(events, nullptr), "Suspended; Resumed; ");
    for (const auto& line : {a, b})
        EXPECT_EQ(toldOf(events, line), "LineService out; Suspended Connected; CallChanged Connected; LineService in; "
                                        "LineReady; ") << line->number();
    EXPECT_EQ(events.back().kind, ModelEvent::Kind::Resumed);
    EXPECT_TRUE(events.back().unopened.empty());
    EXPECT_EQ(events.back().server, 1u);
    EXPECT_EQ(a->calls(), std::vector<CallPtr>{call});
    EXPECT_EQ(b->calls(), std::vector<CallPtr>{atB});
    EXPECT_FALSE(call->suspended() || call->ended());
    for (const auto& line : {a, b}) EXPECT_TRUE(line->inService() && line->ready() && !line->suspended());
    // The call works on the backup: the stand-in holds it.
    std::optional<Outcome<>> dropped;
    call->drop(loop.into(dropped));
    ASSERT_TRUE(loop.until([&] { return dropped && atB->ended(); }));
    EXPECT_TRUE(*dropped) << dropped->failure().text;
    EXPECT_EQ(loop.mostThreads, before) << "a thread of the library ran beside the application's loop";
    p.close();
}

// A WebSocket client of the gateway whose every wait is bounded.
class GatewayClient {
public:
    bool connect(unsigned port)
    {
        boost::system::error_code ec;
        mWs.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
        if (ec) return false;
        bool done = false;
        mWs.async_handshake("127.0.0.1", "/api/v1/ws", [&](boost::system::error_code e) {
            ec = e;
            done = true;
        });
        return run(done, kWait) && !ec;
    }
    bool send(const nlohmann::json& message)
    {
        bool done = false;
        boost::system::error_code ec;
        const std::string text = message.dump();
        mWs.async_write(boost::asio::buffer(text), [&](boost::system::error_code e, size_t) {
            ec = e;
            done = true;
        });
        return run(done, kWait) && !ec;
    }
    // The messages read until one matches, within the time; the match.
    std::optional<nlohmann::json> until(const std::function<bool(const nlohmann::json&)>& match,
                                        std::chrono::milliseconds within)
    {
        const auto end = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < end) {
            boost::beast::flat_buffer buffer;
            bool done = false;
            boost::system::error_code ec;
            mWs.async_read(buffer, [&](boost::system::error_code e, size_t) {
                ec = e;
                done = true;
            });
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (!run(done, std::max(left, std::chrono::milliseconds(1))) || ec) {
                closed = ec ? ec.message() : "no message in time";
                return std::nullopt;
            }
            nlohmann::json m = nlohmann::json::parse(boost::beast::buffers_to_string(buffer.data()), nullptr, false);
            seen.push_back(m);
            if (match(m)) return m;
        }
        return std::nullopt;
    }
    std::optional<nlohmann::json> answer(int id, std::chrono::milliseconds within = kWait)
    {
        return until([id](const nlohmann::json& m) { return m.value("id", 0) == id; }, within);
    }
    std::optional<nlohmann::json> event(const char* name, std::chrono::milliseconds within)
    {
        return until([name](const nlohmann::json& m) { return m.value("event", "") == name; }, within);
    }
    std::vector<nlohmann::json> seen;
    std::string closed;

private:
    // The operation run until it is done or the time is up (then cancelled).
    bool run(bool& done, std::chrono::milliseconds within)
    {
        mIo.restart();
        const auto end = std::chrono::steady_clock::now() + within;
        while (!done && std::chrono::steady_clock::now() < end) mIo.run_one_for(std::chrono::milliseconds(50));
        if (done) return true;
        boost::system::error_code ignored;
        mWs.next_layer().cancel(ignored);
        mIo.restart();
        mIo.run_for(std::chrono::milliseconds(500));
        return false;
    }
    boost::asio::io_context mIo;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> mWs{mIo};
};

class GatewayFailoverTest : public FailoverTest {
protected:
    void TearDown() override
    {
        if (mGateway > 0) {
            kill(mGateway, SIGTERM);
            waitpid(mGateway, nullptr, 0);
        }
        FailoverTest::TearDown();
    }
    // plexor-gateway with the primary and the backup as its list.
    bool startGateway()
    {
        mGatewayPort = servertest::freePort();
        plexor::test::SpawnSpec spec;
        spec.program = plexor::test::buildDir() + "/tools/gateway/plexor-gateway";
        spec.args = {"--port", std::to_string(mGatewayPort), "--servers",
                     "127.0.0.1:" + std::to_string(mTcpPort) + ",127.0.0.1:" + std::to_string(mBackupPort)};
        spec.output = underRoot("/gateway-output.txt");
        spec.outputStderr = true;
        mGateway = plexor::test::spawnProcess(spec);
        return mGateway > 0;
    }
    std::string gatewayOutput() const { return readAll(underRoot("/gateway-output.txt")); }
    pid_t mGateway = -1;
    unsigned mGatewayPort = 0;
};

TEST_F(GatewayFailoverTest, ASocketHearsItsSessionSuspendedThenResumedOnTheBackupAndStaysOpen)
{
    ASSERT_TRUE(startGateway());
    // Logged in once the gateway and the primary listen (a refused login closes its socket).
    std::unique_ptr<GatewayClient> client;
    std::optional<nlohmann::json> login;
    eventually([&] {
        client = std::make_unique<GatewayClient>();
        if (!client->connect(mGatewayPort) ||
            !client->send({{"id", 1}, {"op", "login"}, {"user", "ctiapp"}, {"password", mPassword}}))
            return false;
        login = client->answer(1, 3 * kWait);
        return login && login->contains("result");
    }, servertest::kListeningMs, 200ms);
    ASSERT_TRUE(login && login->contains("result")) << (login ? login->dump() : client->closed) << gatewayOutput();
    GatewayClient& ws = *client;
    const std::string lineA = std::string(e2e::kPhoneA) + ":" + e2e::kLineA;
    ASSERT_TRUE(ws.send({{"id", 2}, {"op", "line.open"}, {"line", lineA}}));
    const auto opened = ws.answer(2, 3 * kWait);
    ASSERT_TRUE(opened && opened->contains("result")) << (opened ? opened->dump() : ws.closed) << gatewayOutput();

    killPrimary();
    const auto suspended = ws.event("session.suspended", 2 * kWait);
    ASSERT_TRUE(suspended) << ws.closed << gatewayOutput();
    EXPECT_EQ((*suspended)["server"], 0);
    EXPECT_TRUE((*suspended)["cause"].is_string());
    // Meanwhile an operation is refused, the socket kept.
    ASSERT_TRUE(ws.send({{"id", 3}, {"op", "line.dial"}, {"line", lineA}, {"to", e2e::kLineB}}));
    const auto refused = ws.answer(3);
    ASSERT_TRUE(refused && refused->contains("error")) << (refused ? refused->dump() : ws.closed);

    std::unique_ptr<Forwarder> forwarder;
    startBackup(forwarder);
    ASSERT_TRUE(forwarder);
    const auto resumed = ws.event("session.resumed", 3 * kWait);
    ASSERT_TRUE(resumed) << ws.closed << gatewayOutput();
    EXPECT_EQ((*resumed)["server"], 1);
    EXPECT_EQ((*resumed)["unopened"], nlohmann::json::array());
    // The line is open on the backup: the socket asks about it there.
    ASSERT_TRUE(ws.send({{"id", 4}, {"op", "lines.list"}}));
    const auto listed = ws.answer(4);
    ASSERT_TRUE(listed && listed->contains("result")) << (listed ? listed->dump() : ws.closed);
    bool open = false;
    for (const auto& l : (*listed)["result"]["lines"])
        if (l["line"] == e2e::kLineA && l["device"] == e2e::kPhoneA) open = l["open"].get<bool>();
    EXPECT_TRUE(open) << listed->dump();
    // Suspended once, resumed once, in that order, and no close between.
    int suspensions = 0, resumptions = 0;
    for (const auto& m : ws.seen) {
        suspensions += m.value("event", "") == "session.suspended";
        resumptions += m.value("event", "") == "session.resumed";
    }
    EXPECT_EQ(suspensions, 1);
    EXPECT_EQ(resumptions, 1);
}

}  // namespace
