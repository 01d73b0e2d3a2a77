// The session against a server whose heartbeat interval is short: driven
// from the test's own poll loop with no thread of the library, kept open by
// its heartbeats and ended by the server without them, and an answer of
// another class than the one awaited taken as a broken frame; from a list
// of servers, the login at the first that answers.

#include <poll.h>

#include <set>

#include "tests/client/ClientCluster.h"
#include "tests/client/SessionThreads.h"
#include "support/certs/TestCerts.h"
#include "support/qbe/QbeLoginFrames.h"

namespace {

using namespace clienttest;
using plexorclient::Failure;
using plexorclient::Session;
using Clock = std::chrono::steady_clock;

constexpr unsigned kHeartbeatSeconds = 2;

class HeartbeatCluster : public ClientCluster {
protected:
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out = ClientCluster::extraStatements();
        for (const char* table : {"ProcessConfig", "ProcessConfigDefaults"})
            for (const char* bound : {"ApplicationHeartbeatMinInterval", "ApplicationHeartbeatMaxInterval"})
                out.push_back(std::string("UPDATE ") + table + " SET ParamValue = '" +
                              std::to_string(kHeartbeatSeconds) + "' WHERE ParamName = '" + bound + "' AND tkService = 4");
        return out;
    }
};

// The application's loop: poll on what the session wants until its
// deadline, then a step; until done() or the end.
struct Loop {
    Session& s;
    int mostThreads = 0;
    void until(const std::function<bool()>& done, Clock::time_point end)
    {
        while (!done() && Clock::now() < end) {
            pollfd p{s.descriptor(), s.wanted(), 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(s.deadline() - Clock::now()).count();
            poll(&p, p.fd >= 0 ? 1 : 0, static_cast<int>(std::clamp<long>(left, 0, 200)));
            s.step();
            mostThreads = std::max(mostThreads, sessionThreads());
        }
    }
};

TEST_F(HeartbeatCluster, ASessionDrivenFromItsApplicationsPollLoopLogsInOverTlsAndStaysOpenOnItsHeartbeats)
{
    plexorclient::Options o = options();
    o.port = mTlsPort;
    o.tls = true;
    o.tlsFiles.caFile = testcerts::get().caPem;
    o.tlsFiles.certFile = mResponder->pem("E2E1");
    o.tlsFiles.keyFile = testcerts::get().clientKey;
    o.heartbeatSeconds = kHeartbeatSeconds;
    // The user the client certificate maps to.
    std::string user;
    for (const char16_t* c = servertest::kSecureUser; *c; ++c) user += static_cast<char>(*c);
    Session s;
    Loop loop{s};
    const int before = sessionThreads();
    std::optional<Failure> opened;
    // Tried again while the server is not listening yet.
    ASSERT_TRUE(eventually([&] {
        opened.reset();
        if (s.start(o, {user, mPassword}, [&](const Failure& f) { opened = f; }))
            loop.until([&] { return opened.has_value(); }, Clock::now() + kWait);
        return opened && opened->kind != Failure::Kind::Connect;
    }, servertest::kListeningMs, std::chrono::milliseconds(200)));
    ASSERT_FALSE(*opened) << opened->text << output();
    EXPECT_TRUE(s.isOpen());
    EXPECT_EQ(s.info().heartbeatSeconds, kHeartbeatSeconds);

    // An answer through its callback, an event to the callback on this thread.
    std::vector<std::string> events;
    std::set<std::thread::id> on;
    s.onEnvelope([&](plexorclient::Envelope e) {
        events.push_back(e.event->apiObjectName());
        on.insert(std::this_thread::get_id());
    });
    std::optional<plexorclient::Result<CCtiApiObject>> answered;
    CCtiApiLineOpenRequest open;
    open.mDeviceName = e2e::kPhoneA;
    open.mLineName = e2e::kLineA;
    open.mLineEventFilter.bExistingCallEvent = true;
    open.mLineEventFilter.bExistingCallCompleted = true;
    s.request(open, [&](plexorclient::Result<CCtiApiObject> a) { answered.emplace(std::move(a)); });
    loop.until([&] { return answered.has_value(); }, Clock::now() + kWait);
    ASSERT_TRUE(answered && *answered) << (answered ? answered->failure().text : "no answer");
    EXPECT_EQ(answered->object()->mApiObjectID, CtiApiObjectID_LineOpenResponse);
    // A blocking request has no thread to wait on here: refused at once.
    CCtiApiAllocateGlobalCallHandleRequest blocking;
    EXPECT_EQ(s.request(blocking).failure().kind, Failure::Kind::Usage);

    // Three heartbeat intervals and more with nothing to do but the loop.
    loop.until([] { return false; }, Clock::now() + std::chrono::seconds(3 * kHeartbeatSeconds + 1));
    EXPECT_TRUE(s.isOpen()) << s.failure().text;
    EXPECT_EQ(loop.mostThreads, before) << "a thread ran beside the application's loop";
    EXPECT_TRUE(std::find(events.begin(), events.end(), "ExistingCallCompletedEvent") != events.end())
        << testing::PrintToString(events);
    EXPECT_EQ(on, std::set<std::thread::id>{std::this_thread::get_id()});
    s.close();
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(s.descriptor(), -1);
}

TEST_F(HeartbeatCluster, HeartbeatsKeepAnIdleSessionOpenTheServerEndsOneWithoutAndAnAnswerOfAnotherClassIsABrokenFrame)
{
    plexorclient::Options o = options();
    o.heartbeatSeconds = kHeartbeatSeconds;
    Session healthy, quiet;
    for (Session* s : {&healthy, &quiet}) {
        ASSERT_TRUE(eventually([&] {
            return s->open(o, {"ctiapp", mPassword}) || s->failure().kind != Failure::Kind::Connect;
        }, servertest::kListeningMs, std::chrono::milliseconds(200)));
        ASSERT_TRUE(s->isOpen()) << s->failure().text << output();
    }
    const auto interval = std::chrono::seconds(quiet.info().heartbeatSeconds);
    ASSERT_EQ(interval, std::chrono::seconds(kHeartbeatSeconds));
    quiet.stopHeartbeats();
    const auto stopped = Clock::now();
    // The server closes a provider on its second heartbeat tick in a row
    // without a frame: within three intervals of the last one.
    ASSERT_TRUE(eventually([&] { return !quiet.isOpen(); }, kProcessMs, std::chrono::milliseconds(50)));
    const auto took = Clock::now() - stopped;
    EXPECT_EQ(quiet.failure().kind, Failure::Kind::Closed) << quiet.failure().text;
    EXPECT_GE(took, interval);
    EXPECT_LT(took, 3 * interval + std::chrono::seconds(20)) << "the server's bound";
    // Idle meanwhile for more than two of the server's intervals: still open.
    while (Clock::now() < stopped + 3 * interval + std::chrono::seconds(1))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(healthy.isOpen()) << healthy.failure().text;

    // The server answers under the id the session waits on, with the answer
    // of the request it got, not the class the caller awaits.
    CCtiApiAllocateGlobalCallHandleRequest allocate;
    auto wrong = healthy.call<CCtiApiLineOpenResponse>(allocate);
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.failure().kind, Failure::Kind::BadFrame);
    EXPECT_NE(wrong.failure().text.find("AllocateGlobalCallHandleResponse"), std::string::npos) << wrong.failure().text;
    EXPECT_EQ(wrong.object(), nullptr);
    // The session goes on.
    EXPECT_TRUE(healthy.call<CCtiApiAllocateGlobalCallHandleResponse>(allocate));
}

TEST_F(HeartbeatCluster, FromAListOfServersTheLoopModeLogsInToTheFirstThatAnswersAndARefusalEndsTheRound)
{
    // Nothing listens on the first port: refused at once, the next is tried.
    plexorclient::Options o = options();
    o.servers = {{"127.0.0.1", static_cast<unsigned>(qbetest::freePort()), false, {}},
                 {"127.0.0.1", static_cast<unsigned>(mTcpPort), false, {}}};
    Session s;
    Loop loop{s};
    std::optional<Failure> opened;
    ASSERT_TRUE(eventually([&] {
        opened.reset();
        if (s.start(o, {"ctiapp", mPassword}, [&](const Failure& f) { opened = f; }))
            loop.until([&] { return opened.has_value(); }, Clock::now() + kWait);
        return opened && opened->kind != Failure::Kind::Connect;
    }, servertest::kListeningMs, std::chrono::milliseconds(200)));
    ASSERT_FALSE(*opened) << opened->text << output();
    EXPECT_TRUE(s.isOpen());
    EXPECT_EQ(s.server(), 1u);
    std::optional<plexorclient::Result<CCtiApiObject>> answered;
    CCtiApiAllocateGlobalCallHandleRequest allocate;
    s.request(allocate, [&](plexorclient::Result<CCtiApiObject> a) { answered.emplace(std::move(a)); });
    loop.until([&] { return answered.has_value(); }, Clock::now() + kWait);
    ASSERT_TRUE(answered);
    EXPECT_NE(answered->failure().kind, Failure::Kind::NotOpen) << answered->failure().text;
    s.close();

    // A refused login is refused by every server of the cluster: the round
    // ends at the first, with the server's word.
    o.servers = {{"127.0.0.1", static_cast<unsigned>(mTcpPort), false, {}},
                 {"127.0.0.1", static_cast<unsigned>(qbetest::freePort()), false, {}}};
    opened.reset();
    ASSERT_TRUE(s.start(o, {"ctiapp", "not the password"}, [&](const Failure& f) { opened = f; }));
    loop.until([&] { return opened.has_value(); }, Clock::now() + kWait);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->kind, Failure::Kind::Login) << opened->text;
    EXPECT_EQ(s.server(), 0u);

    // None answers: the last one's failure.
    o.servers = {{"127.0.0.1", static_cast<unsigned>(qbetest::freePort()), false, {}},
                 {"127.0.0.1", static_cast<unsigned>(qbetest::freePort()), false, {}}};
    opened.reset();
    if (s.start(o, {"ctiapp", mPassword}, [&](const Failure& f) { opened = f; }))
        loop.until([&] { return opened.has_value(); }, Clock::now() + kWait);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->kind, Failure::Kind::Connect) << opened->text;
    EXPECT_EQ(s.server(), 1u);
    EXPECT_FALSE(s.isOpen());
}

}  // namespace
