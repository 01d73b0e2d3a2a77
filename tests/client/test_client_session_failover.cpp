// A session alone (no call model) with failover on: at the loss of its
// server the library tells the application once that the session is
// suspended, refuses requests meanwhile, logs in to the backup, opens
// there again every line and device the application had open (a line the
// backup refuses named with its code), lets each reopened line list its
// calls, and then tells the application the session is resumed, with each
// line's handle before and now.

#include "tests/client/FailoverCluster.h"

namespace {

using namespace clienttest;
using plexorclient::Envelope;
using plexorclient::SessionChange;

// Every envelope the session hands to the callback, in order.
class Envelopes {
public:
    void operator()(Envelope e)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mAll.push_back(std::move(e));
        mChanged.notify_all();
    }
    bool waitFor(SessionChange::Kind kind, int times = 1)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, kWait, [&] {
            return std::count_if(mAll.begin(), mAll.end(), [&](const Envelope& e) {
                       return e.change && e.change->kind == kind;
                   }) >= times;
        });
    }
    // The library's changes so far, in order.
    std::vector<SessionChange> changes() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<SessionChange> out;
        for (const Envelope& e : mAll)
            if (e.change) out.push_back(*e.change);
        return out;
    }
    // The envelopes from the first Suspended change on.
    std::vector<const Envelope*> sinceLoss() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<const Envelope*> out;
        bool lost = false;
        for (const Envelope& e : mAll) {
            lost = lost || (e.change && e.change->kind == SessionChange::Kind::Suspended);
            if (lost) out.push_back(&e);
        }
        return out;
    }

private:
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Envelope> mAll;
};

std::string toldOf(const Envelope& e)
{
    if (e.change) return e.change->kind == SessionChange::Kind::Suspended ? "Suspended" : "Resumed";
    return e.event->apiObjectName();
}

TEST_F(FailoverTest, ASessionAloneIsSuspendedThenResumedWithItsLinesOpenedAgain)
{
    // The calls are made by a provider of their own, which fails over too.
    plexorclient::Provider maker;
    ASSERT_TRUE(openFailover(maker, failoverOptions()));
    const auto a = open(maker, e2e::kPhoneA, e2e::kLineA);
    const auto b = open(maker, e2e::kPhoneB, e2e::kLineB);
    ASSERT_TRUE(a && b);

    Envelopes heard;  // outlives the session that tells it
    plexorclient::Session s;
    ASSERT_TRUE(eventually([&] { return s.open(failoverOptions(), {"ctiapp", mPassword}); }, servertest::kListeningMs, 200ms))
        << s.failure().text;
    // Opened with a filter of the application's own: no existing calls asked for.
    std::map<std::string, CCtiApiLineHandle> handles;
    CCtiApiLineEventFilter filter;
    filter.bCallStateChanged = true;
    filter.bNewCallEvent = true;
    for (const auto& [phone, line] : {std::pair{e2e::kPhoneA, e2e::kLineA}, std::pair{e2e::kPhoneB, e2e::kLineB},
                                      std::pair{e2e::kPhoneC, e2e::kLineC}}) {
        CCtiApiLineOpenRequest q;
        q.mDeviceName = phone;
        q.mLineName = line;
        q.mLineEventFilter = filter;
        auto r = s.call<CCtiApiLineOpenResponse>(q);
        ASSERT_TRUE(r) << line << ": " << r.failure().text;
        handles[line] = r->mApiLineHandle;
    }
    const auto [call, atB] = connect(*a, *b);
    ASSERT_TRUE(call && atB);
    s.onEnvelope(std::ref(heard));

    killPrimary();
    ASSERT_TRUE(heard.waitFor(SessionChange::Kind::Suspended));
    EXPECT_TRUE(s.suspended());
    EXPECT_FALSE(s.isOpen());
    EXPECT_FALSE(s.failure()) << s.failure().text;
    // Meanwhile a request is refused at once, saying why.
    CCtiApiLineGetInfoRequest info;
    info.mApiLineHandle = handles[e2e::kLineA];
    const auto refused = s.request(info);
    EXPECT_EQ(refused.failure().kind, Failure::Kind::Closed);
    EXPECT_NE(refused.failure().text.find("suspended"), std::string::npos) << refused.failure().text;

    // The backup no longer lets the user have 1003's phone.
    ASSERT_TRUE(change({std::string("DELETE FROM ApplicationUserDeviceMap WHERE fkDevice = (SELECT pkid FROM Device "
                                    "WHERE Name = '") + e2e::kPhoneC + "')"}));
    std::unique_ptr<Forwarder> forwarder;
    ASSERT_NO_FATAL_FAILURE(startBackup(forwarder, {}, {{e2e::kPhoneA, e2e::kLineA}, {e2e::kPhoneB, e2e::kLineB}}));
    ASSERT_TRUE(heard.waitFor(SessionChange::Kind::Resumed)) << output();
    EXPECT_TRUE(s.isOpen());
    EXPECT_FALSE(s.suspended());
    EXPECT_EQ(s.server(), 1u);

    // Event by event: the loss, then each reopened line's call listed and
    // its listing complete under its new handle, then the resumption.
    const auto events = heard.sinceLoss();
    ASSERT_GE(events.size(), 2u);
    const SessionChange& lost = *events.front()->change;
    EXPECT_EQ(lost.cause.kind, Failure::Kind::Closed) << lost.cause.text;
    EXPECT_EQ(lost.server, 0u);
    const auto resumedAt = std::find_if(events.begin(), events.end(), [](const Envelope* e) {
        return e->change && e->change->kind == SessionChange::Kind::Resumed;
    });
    ASSERT_NE(resumedAt, events.end());
    const SessionChange& resumed = *(*resumedAt)->change;
    EXPECT_EQ(resumed.server, 1u);
    ASSERT_EQ(resumed.unopened.size(), 1u);
    EXPECT_EQ(resumed.unopened[0].line, e2e::kLineC);
    EXPECT_EQ(resumed.unopened[0].device, e2e::kPhoneC);
    EXPECT_NE(resumed.unopened[0].code, 0u) << resumed.unopened[0].text;
    ASSERT_EQ(resumed.reopened.size(), 2u);
    for (const auto& r : resumed.reopened) {
        SCOPED_TRACE(r.line);
        ASSERT_TRUE(handles.count(r.line));
        EXPECT_EQ(r.lineWas.mApiLineId, handles[r.line].mApiLineId);
        EXPECT_EQ(r.lineWas.mCtiHandlerId, handles[r.line].mCtiHandlerId);
        EXPECT_NE(r.lineNow.mApiLineId, 0u);
        std::string told;
        for (auto it = events.begin() + 1; it != resumedAt; ++it) {
            const auto* l = dynamic_cast<const CCtiApiObject_LineEvent*>((*it)->event.get());
            if (l && l->mApiLineHandle.mApiLineId == r.lineNow.mApiLineId &&
                l->mApiLineHandle.mCtiHandlerId == r.lineNow.mCtiHandlerId) {
                told += toldOf(**it) + "; ";
                EXPECT_EQ((*it)->info.lineName, r.line);
            }
        }
        EXPECT_EQ(told, "LineInServiceEvent; LineExistingCallEvent; ExistingCallCompletedEvent; ");
    }
    // Sequence numbers go on across the loss (the new login's own outcome
    // takes one).
    for (size_t i = 1; i < events.size(); ++i) EXPECT_GT(events[i]->info.sequence, events[i - 1]->info.sequence);

    // The session works on the backup under the new handles.
    const auto nowA = std::find_if(resumed.reopened.begin(), resumed.reopened.end(),
                                   [](const auto& r) { return r.line == e2e::kLineA; });
    ASSERT_NE(nowA, resumed.reopened.end());
    info.mApiLineHandle = nowA->lineNow;
    const auto answered = s.call<CCtiApiLineGetInfoResponse>(info);
    EXPECT_TRUE(answered) << answered.failure().text;
    // The calls work on the backup too.
    ASSERT_TRUE(eventually([&] { return !maker.suspended(); }, 30000, 20ms));
    ASSERT_TRUE(call->drop());
    ASSERT_TRUE(atB->waitForEnd(kWait));
    s.close();
    maker.close();
}

// The backup lost while the session opens its lines there again (cut
// after the second of three opens): the session goes round the list again,
// and the application hears one Suspended and one Resumed, every line
// reopened with the handle it had before the first loss.
TEST_F(FailoverTest, ASessionAloneLostMidReopenResumesOnce)
{
    Envelopes heard;  // outlives the session that tells it
    plexorclient::Session s;
    ASSERT_TRUE(eventually([&] { return s.open(failoverOptions(), {"ctiapp", mPassword}); }, servertest::kListeningMs, 200ms))
        << s.failure().text;
    std::map<std::string, CCtiApiLineHandle> handles;
    for (const auto& [phone, line] : {std::pair{e2e::kPhoneA, e2e::kLineA}, std::pair{e2e::kPhoneB, e2e::kLineB},
                                      std::pair{e2e::kPhoneC, e2e::kLineC}}) {
        CCtiApiLineOpenRequest q;
        q.mDeviceName = phone;
        q.mLineName = line;
        q.mLineEventFilter.bCallStateChanged = true;
        ASSERT_TRUE(eventually([&] {
            auto r = s.call<CCtiApiLineOpenResponse>(q);
            if (r) handles[line] = r->mApiLineHandle;
            return static_cast<bool>(r);
        }, servertest::kListeningMs, 200ms)) << line;
    }
    s.onEnvelope(std::ref(heard));
    killPrimary();
    ASSERT_TRUE(heard.waitFor(SessionChange::Kind::Suspended));
    std::unique_ptr<Forwarder> forwarder;
    ASSERT_NO_FATAL_FAILURE(startBackup(forwarder, {}, {{e2e::kPhoneA, e2e::kLineA}, {e2e::kPhoneB, e2e::kLineB},
                                                        {e2e::kPhoneC, e2e::kLineC}}, 2));
    ASSERT_TRUE(heard.waitFor(SessionChange::Kind::Resumed)) << output();
    EXPECT_GE(forwarder->accepted(), 2);
    EXPECT_EQ(s.server(), 1u);
    EXPECT_TRUE(s.isOpen());
    int suspended = 0, resumed = 0;
    const SessionChange* last = nullptr;
    for (const Envelope* e : heard.sinceLoss()) {
        if (!e->change) continue;
        (e->change->kind == SessionChange::Kind::Suspended ? suspended : resumed) += 1;
        last = e->change.get();
    }
    EXPECT_EQ(suspended, 1);
    EXPECT_EQ(resumed, 1);
    ASSERT_TRUE(last && last->kind == SessionChange::Kind::Resumed);
    EXPECT_TRUE(last->unopened.empty());
    ASSERT_EQ(last->reopened.size(), 3u);
    for (const auto& r : last->reopened) {
        EXPECT_EQ(r.lineWas.mApiLineId, handles[r.line].mApiLineId) << r.line;
        CCtiApiLineGetInfoRequest info;
        info.mApiLineHandle = r.lineNow;
        const auto answered = s.call<CCtiApiLineGetInfoResponse>(info);
        EXPECT_TRUE(answered) << r.line << ": " << answered.failure().text;
    }
    s.close();
}

// With the fall-back option a session alone returns to the primary once it
// answers again, and only while no line of the session has a call up:
// suspended with no cause, its lines opened again there under new handles,
// resumed on the primary. A session without the option stays.
TEST_F(FailoverTest, ASessionAloneFallsBackToThePrimaryOnlyWhenAskedAndNoCallIsUp)
{
    plexorclient::Provider maker;
    ASSERT_TRUE(openFailover(maker, failoverOptions()));
    const auto a = open(maker, e2e::kPhoneA, e2e::kLineA);
    const auto b = open(maker, e2e::kPhoneB, e2e::kLineB);
    ASSERT_TRUE(a && b);

    plexorclient::Options stays = failoverOptions();
    stays.fallBackEvery = 100ms;
    plexorclient::Options returns = stays;
    returns.fallBack = true;
    Envelopes backHeard, keptHeard;  // outlive the sessions that tell them
    plexorclient::Session back, kept;
    for (const auto& [s, o] : {std::pair{&back, &returns}, std::pair{&kept, &stays}})
        ASSERT_TRUE(eventually([&] { return s->open(*o, {"ctiapp", mPassword}); }, servertest::kListeningMs, 200ms))
            << s->failure().text;
    for (plexorclient::Session* s : {&back, &kept})
        for (const auto& [phone, line] : {std::pair{e2e::kPhoneA, e2e::kLineA}, std::pair{e2e::kPhoneB, e2e::kLineB}}) {
            CCtiApiLineOpenRequest q;
            q.mDeviceName = phone;
            q.mLineName = line;
            q.mLineEventFilter.bCallStateChanged = true;
            ASSERT_TRUE(s->call<CCtiApiLineOpenResponse>(q)) << line;
        }
    const auto [call, atB] = connect(*a, *b);
    ASSERT_TRUE(call && atB);
    back.onEnvelope(std::ref(backHeard));
    kept.onEnvelope(std::ref(keptHeard));

    killPrimary();
    std::unique_ptr<Forwarder> toBackup;
    ASSERT_NO_FATAL_FAILURE(startBackup(toBackup));
    for (Envelopes* h : {&backHeard, &keptHeard}) ASSERT_TRUE(h->waitFor(SessionChange::Kind::Resumed)) << output();
    ASSERT_TRUE(eventually([&] { return !maker.suspended(); }, 30000, 20ms));
    EXPECT_EQ(back.server(), 1u);

    // The primary's address answers again; while the call is up the
    // session stays, through two of its logins there to try it.
    Forwarder primary(mTcpPort, mBackupServerPort);
    ASSERT_TRUE(primary.start());
    ASSERT_TRUE(eventually([&] { return primary.accepted() >= 2; }, servertest::kListeningMs, 10ms));
    EXPECT_EQ(back.server(), 1u);
    EXPECT_EQ(backHeard.changes().size(), 2u) << "no fall-back with a call up";
    ASSERT_TRUE(call->drop());
    ASSERT_TRUE(atB->waitForEnd(kWait));

    ASSERT_TRUE(backHeard.waitFor(SessionChange::Kind::Resumed, 2)) << output();
    EXPECT_EQ(back.server(), 0u);
    EXPECT_TRUE(back.isOpen());
    const auto changes = backHeard.changes();
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[2].kind, SessionChange::Kind::Suspended);
    EXPECT_FALSE(changes[2].cause) << changes[2].cause.text;
    EXPECT_EQ(changes[2].server, 1u);
    const SessionChange& home = changes[3];
    EXPECT_EQ(home.kind, SessionChange::Kind::Resumed);
    EXPECT_EQ(home.server, 0u);
    EXPECT_TRUE(home.unopened.empty());
    ASSERT_EQ(home.reopened.size(), 2u);
    for (const auto& r : home.reopened) {
        SCOPED_TRACE(r.line);
        // Named by the handle it had on the backup.
        const auto was = std::find_if(changes[1].reopened.begin(), changes[1].reopened.end(),
                                      [&](const auto& x) { return x.line == r.line; });
        ASSERT_NE(was, changes[1].reopened.end());
        EXPECT_EQ(r.lineWas.mApiLineId, was->lineNow.mApiLineId);
        EXPECT_EQ(r.lineWas.mCtiHandlerId, was->lineNow.mCtiHandlerId);
        CCtiApiLineGetInfoRequest info;
        info.mApiLineHandle = r.lineNow;
        const auto answered = back.call<CCtiApiLineGetInfoResponse>(info);
        EXPECT_TRUE(answered) << answered.failure().text;
    }

    // The default stays where it is.
    EXPECT_EQ(kept.server(), 1u);
    EXPECT_EQ(keptHeard.changes().size(), 2u);
    EXPECT_TRUE(kept.isOpen());
    back.close();
    kept.close();
    maker.close();
}

}  // namespace
