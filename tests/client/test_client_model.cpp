// The call model against the real server and the stand-in: the operations
// of a call's life with their typed results, a refusal's code and name,
// calls that change line (transfer, conference, redirect, pickup, park and
// unpark, a shared line answered elsewhere), the calls listed at a line's
// open, a call ended by the far side, and the events in arrival order.

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include "client/ClientObjects.h"
#include "tests/client/ModelCluster.h"

namespace {

using namespace clienttest;
using plexorclient::Call;
using plexorclient::Failure;
using plexorclient::ModelEvent;
using CallPtr = std::shared_ptr<Call>;

// Holds two helpers for the scenarios below: one answers a call while the test's own thread is
// held up inside an operation, the other empties the lines again, so that the next scenario can
// count calls from zero.
class CallModelTest : public ModelCluster {
protected:
    // Answers the next call offered on the line, on a thread of its own
    // (the operation that makes it waits meanwhile).
    std::thread answering(std::shared_ptr<plexorclient::Line> line)
    {
        // The lambda takes the shared_ptr by value, so the line lives as long as the thread. With
        // no call offered within kWait the thread ends without answering, so a join cannot hang on
        // a call that never comes.
        return std::thread([line] {
            if (auto c = line->waitForCall(kWait, CtiOfferingState)) c->answer();
        });
    }
    // Every call still up on the lines dropped, and gone.
    void clear(std::initializer_list<std::shared_ptr<plexorclient::Line>> lines)
    {
        // The drops are all asked for before the first wait, since dropping one end may end the
        // call on another line too. Their results are ignored for the same reason: what counts is
        // that each line's list runs empty.
        for (const auto& l : lines)
            for (const auto& c : l->calls()) c->drop();
        for (const auto& l : lines)
            EXPECT_TRUE(eventually([&] { return l->calls().empty(); }, kProcessMs)) << l->number() << " keeps calls";
    }
};

bool names(const plexorclient::Party& p, const char* number) { return p.number == number; }

TEST_F(CallModelTest, ACallsLifeThroughTheModelAndARefusalWithItsCodeAndName)
{
    // What the observers fill outlives the provider that calls them.
    std::mutex m;
    std::vector<std::string> seen;
    std::set<std::thread::id> threads;
    std::promise<Failure> fromObserver;
    plexorclient::Provider p;
    ASSERT_TRUE(openProvider(p));
    // The user's devices and their lines, listed at login.
    const auto phoneA = p.device(e2e::kPhoneA);
    ASSERT_TRUE(phoneA);
    EXPECT_EQ(phoneA->lines, std::vector<std::string>{e2e::kLineA});
    EXPECT_TRUE(p.device(kPhoneD));

    // Set before the lines are opened, so that no state change after the open is missed. It runs
    // on another thread than the test's, hence the lock round what it fills.
    p.onCallState([&](const ModelEvent& e) {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(e.line->number() + ":" + plexorclient::callStateName(e.state));
        threads.insert(std::this_thread::get_id());
    });
    const auto a = open(p, e2e::kPhoneA, e2e::kLineA);
    const auto b = open(p, e2e::kPhoneB, e2e::kLineB);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(p.line(e2e::kLineA), a);

    const auto dialled = a->dial(e2e::kLineB);
    ASSERT_TRUE(dialled) << dialled.failure().text;
    const CallPtr call = *dialled;
    const CallPtr atB = b->waitForCall(kWait, CtiOfferingState);
    ASSERT_TRUE(atB);
    EXPECT_TRUE(names(atB->parties().calling, e2e::kLineA));
    EXPECT_TRUE(names(atB->parties().called, e2e::kLineB));
    EXPECT_EQ(atB->line(), b);
    EXPECT_NE(call->globalHandle().mCallId, 0u);
    ASSERT_TRUE(atB->answer());
    ASSERT_TRUE(call->waitFor(CtiConnectedState, kWait));
    ASSERT_TRUE(atB->waitFor(CtiConnectedState, kWait));
    EXPECT_EQ(a->calls(), std::vector<CallPtr>{call});

    ASSERT_TRUE(call->hold());
    EXPECT_TRUE(call->waitFor(CtiOnholdState, kWait));
    ASSERT_TRUE(call->retrieve());
    EXPECT_TRUE(call->waitFor(CtiConnectedState, kWait));
    const auto digits = call->dtmf("12#");
    EXPECT_TRUE(digits) << digits.failure().text;
    // A character that is no key is expected back as a Usage failure, a different kind from the
    // Refused that the closed line brings further down.
    const auto noKey = call->dtmf("1x");
    EXPECT_EQ(noKey.failure().kind, Failure::Kind::Usage);

    // The far side hangs up: the call ends for the caller with its cause.
    ASSERT_TRUE(atB->drop());
    ASSERT_TRUE(call->waitForEnd(kWait));
    EXPECT_EQ(call->state(), CtiIdleState);
    EXPECT_TRUE(a->calls().empty());
    EXPECT_TRUE(atB->waitForEnd(kWait));
    {
        // The observer is still set and may be adding entries, so the reading needs the lock too.
        // The block ends the lock before the next operations; held longer, it would stall the
        // observer and the events behind it.
        std::lock_guard<std::mutex> lock(m);
        const std::vector<std::string> want = {"1001:Connected", "1001:Onhold", "1001:Connected", "1001:Idle"};
        // Keeps 1001's entries in order, less the four states passed through on the way to the
        // connection. Seen as 1001:Dialing, 1002:Offering, 1001:Ringback, 1001:Connected,
        // 1002:Connected, 1001:Onhold, the list leaves 1001:Connected, 1001:Onhold.
        std::vector<std::string> onA;
        for (const auto& s : seen)
            if (s.rfind("1001:", 0) == 0 && s != "1001:Dialtone" && s != "1001:Dialing" && s != "1001:Proceeding" &&
                s != "1001:Ringback")
                onA.push_back(s);
        EXPECT_EQ(onA, want) << testing::PrintToString(seen);
        EXPECT_EQ(threads.size(), 1u);
        EXPECT_FALSE(threads.count(std::this_thread::get_id()));
    }

    // Has to come before the line is closed below, as operations on a closed line are refused.
    for (const char* to : {e2e::kLineC, ""}) {
        const auto fwd = b->forward(to);
        EXPECT_TRUE(fwd) << fwd.failure().text;
    }

    // A closed line's handle is the server's no more: refused with its code and name.
    ASSERT_TRUE(b->close());
    EXPECT_FALSE(b->isOpen());
    const auto refused = b->dial(e2e::kLineA);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().kind, Failure::Kind::Refused);
    EXPECT_EQ(refused.failure().code, 0x8CCC0071u) << refused.failure().text;
    EXPECT_STREQ(refused.failure().name(), "CTIERR_INVALID_LINE_HANDLE");
    EXPECT_FALSE(refused.failure().text.empty());

    // An observer cannot wait on an operation: refused at once.
    p.onCallState([&](const ModelEvent& e) {
        static std::atomic<bool> once{false};
        // A promise takes one value and throws at a second, while a dial brings several state
        // changes. The exchange lets just the first of them through to the hold.
        if (!once.exchange(true)) fromObserver.set_value(e.call->hold().failure());
    });
    // Dialled only to bring state changes to the observer, so its outcome is not checked; the call
    // is dropped by clear at the end.
    [[maybe_unused]] const auto again = a->dial(e2e::kLineB);
    auto f = fromObserver.get_future();
    // The bounded wait turns an observer that was never called into a failed test; get() alone
    // would block for good.
    ASSERT_EQ(f.wait_for(kWait), std::future_status::ready);
    EXPECT_EQ(f.get().kind, Failure::Kind::Usage);
    p.onCallState(nullptr);
    clear({a});
}

// Each block is a scenario of its own on the same four open lines and ends with its calls gone,
// which the next one relies on: the first, for one, expects exactly one call at 1003. The shared
// line is 1001 again on a second device.
TEST_F(CallModelTest, CallsThatChangeLine)
{
    plexorclient::Provider p;
    ASSERT_TRUE(openProvider(p));
    const auto a = open(p, e2e::kPhoneA, e2e::kLineA);
    const auto b = open(p, e2e::kPhoneB, e2e::kLineB);
    const auto c = open(p, e2e::kPhoneC, e2e::kLineC);
    const auto shared = open(p, kPhoneD, e2e::kLineA);
    ASSERT_TRUE(a && b && c && shared);

    {
        SCOPED_TRACE("a consult transfer: 1002 and 1003 left talking, 1001's call gone");
        auto [atA, atB] = connect(*a, *b);
        ASSERT_TRUE(atA && atB);
        std::thread answer = answering(c);
        const auto done = atA->transfer(e2e::kLineC);
        // Joined before the result is asserted: a failed ASSERT returns from the test, and
        // destroying a thread that is still joinable ends the whole process.
        answer.join();
        ASSERT_TRUE(done) << done.failure().text;
        EXPECT_TRUE(atA->waitForEnd(kWait));
        // The list is filled by events, so it may lag behind the transfer's result. front() on the
        // next line is valid only because the size was seen to be 1.
        ASSERT_TRUE(eventually([&] { return c->calls().size() == 1; }, kProcessMs));
        const CallPtr atC = c->calls().front();
        EXPECT_TRUE(atC->waitFor(CtiConnectedState, kWait));
        EXPECT_TRUE(atB->waitFor(CtiConnectedState, kWait));
        // Both ends of the call that is left name each other, under one global call handle.
        EXPECT_TRUE(eventually([&] {
            const auto pb = atB->parties();
            // Which side 1003 appears on is left open: 1002 was the called party of the first
            // call, and the transfer may put the new partner in either place.
            return names(pb.called, e2e::kLineC) || names(pb.calling, e2e::kLineC);
        }, kProcessMs)) << atB->parties().calling.number << " " << atB->parties().called.number;
        // The two calls began apart, 1001 to 1002 and 1001 to 1003. One shared global handle shows
        // that they were joined into one.
        EXPECT_TRUE(eventually([&] { return atB->globalHandle() == atC->globalHandle(); }, kProcessMs));
        EXPECT_TRUE(a->calls().empty());
        ASSERT_TRUE(atC->drop());
        EXPECT_TRUE(atB->waitForEnd(kWait));
    }
    {
        SCOPED_TRACE("a conference of three");
        auto [atA, atB] = connect(*a, *b);
        ASSERT_TRUE(atA && atB);
        std::thread answer = answering(c);
        const auto done = atA->conference(e2e::kLineC);
        answer.join();
        ASSERT_TRUE(done) << done.failure().text;
        // Either sign will do: two or more parties listed at 1001, or 1002's call marked as in a
        // conference.
        EXPECT_TRUE(eventually([&] { return atA->conferenceParties().size() >= 2 || atB->inConference(); }, kProcessMs));
        clear({a, b, c});
    }
    {
        SCOPED_TRACE("a ringing call redirected from 1002 to 1003");
        const auto call = a->dial(e2e::kLineB);
        ASSERT_TRUE(call);
        const CallPtr atB = b->waitForCall(kWait, CtiOfferingState);
        ASSERT_TRUE(atB);
        const auto moved = atB->redirect(e2e::kLineC);
        ASSERT_TRUE(moved) << moved.failure().text;
        EXPECT_TRUE(atB->waitForEnd(kWait));
        const CallPtr atC = c->waitForCall(kWait, CtiOfferingState);
        ASSERT_TRUE(atC);
        // The redirect must not hide who dialled: 1001 stays the calling party, and 1002 shows up
        // as the one redirecting or the one first called.
        EXPECT_TRUE(names(atC->parties().calling, e2e::kLineA));
        EXPECT_TRUE(names(atC->parties().lastRedirecting, e2e::kLineB) ||
                    names(atC->parties().originalCalled, e2e::kLineB));
        clear({a, b, c});
    }
    {
        SCOPED_TRACE("a call ringing at 1002 picked up from 1001 of its pickup group");
        const auto call = c->dial(e2e::kLineB);
        ASSERT_TRUE(call);
        const CallPtr atB = b->waitForCall(kWait, CtiOfferingState);
        ASSERT_TRUE(atB);
        const auto picked = a->pickup("3000");
        ASSERT_TRUE(picked) << picked.failure().text;
        // The pickup gives a call object on the line that picked up. The one that rang at 1002
        // ends, while the caller's own object at 1003 goes on and becomes connected.
        EXPECT_EQ((*picked)->line(), a);
        EXPECT_TRUE(atB->waitForEnd(kWait));
        EXPECT_TRUE((*call)->waitFor(CtiConnectedState, kWait));
        clear({a, b, c});
    }
    {
        SCOPED_TRACE("a call parked by 1001 and taken back at 1003");
        auto [atA, atB] = connect(*a, *b);
        ASSERT_TRUE(atA && atB);
        const auto slot = atA->park();
        ASSERT_TRUE(slot) << slot.failure().text;
        EXPECT_FALSE(slot->empty());
        EXPECT_TRUE(atA->waitForEnd(kWait));
        // The slot is handed on just as park returned it. 1002 has not hung up, so its call is
        // what 1003 is connected to.
        const auto back = c->unpark(*slot);
        ASSERT_TRUE(back) << back.failure().text;
        EXPECT_EQ((*back)->line(), c);
        EXPECT_TRUE((*back)->waitFor(CtiConnectedState, kWait));
        clear({a, b, c});
    }
    {
        SCOPED_TRACE("a shared line rings at both appearances and is answered at one");
        const auto call = b->dial(e2e::kLineA);
        ASSERT_TRUE(call);
        // Both appearances are caught while ringing, before either is answered. After the answer
        // this one leaves the offering state, and a wait for that state would find nothing.
        const CallPtr here = a->waitForCall(kWait, CtiOfferingState);
        const CallPtr there = shared->waitForCall(kWait, CtiOfferingState);
        ASSERT_TRUE(here && there);
        ASSERT_TRUE(there->answer());
        EXPECT_TRUE(there->waitFor(CtiConnectedState, kWait));
        EXPECT_TRUE(here->waitFor(CtiRemoteInUseState, kWait)) << plexorclient::callStateName(here->state());
        // Answered elsewhere is not ended: the object stays, and ends only once the caller drops
        // the call.
        EXPECT_FALSE(here->ended());
        ASSERT_TRUE((*call)->drop());
        EXPECT_TRUE(here->waitForEnd(kWait));
        EXPECT_TRUE(there->waitForEnd(kWait));
    }
}

TEST_F(CallModelTest, CallsUpAtALinesOpenAreListedAndEventsComeInOrder)
{
    plexorclient::Provider first;
    ASSERT_TRUE(openProvider(first));
    const auto a = open(first, e2e::kPhoneA, e2e::kLineA);
    const auto b = open(first, e2e::kPhoneB, e2e::kLineB);
    ASSERT_TRUE(a && b);
    auto [atA, atB] = connect(*a, *b);
    ASSERT_TRUE(atA && atB);
    // The hold gives the two ends different states, on hold at 1001 and connected at 1002, so the
    // second application's listing has to get each line's state right.
    ASSERT_TRUE(atA->hold());
    ASSERT_TRUE(atA->waitFor(CtiOnholdState, kWait));

    // A second application starts while the call is up: it sees it at the open.
    // What its observer fills outlives it.
    std::mutex m;
    std::vector<ModelEvent> events;
    std::set<std::thread::id> threads;
    plexorclient::Provider second;
    ASSERT_TRUE(openProvider(second));
    // Set before the lines are opened, because the calls already up are reported during the open
    // itself.
    second.onEvent([&](const ModelEvent& e) {
        std::lock_guard<std::mutex> lock(m);
        events.push_back(e);
        threads.insert(std::this_thread::get_id());
    });
    const auto a2 = open(second, e2e::kPhoneA, e2e::kLineA);
    const auto b2 = open(second, e2e::kPhoneB, e2e::kLineB);
    ASSERT_TRUE(a2 && b2);
    ASSERT_EQ(a2->calls().size(), 1u);
    ASSERT_EQ(b2->calls().size(), 1u);
    const CallPtr listedA = a2->calls().front(), listedB = b2->calls().front();
    EXPECT_EQ(listedA->state(), CtiOnholdState);
    EXPECT_EQ(listedB->state(), CtiConnectedState);
    EXPECT_EQ(listedA->handle(), atA->handle());
    EXPECT_EQ(listedA->globalHandle(), atA->globalHandle());
    EXPECT_TRUE(names(listedB->parties().calling, e2e::kLineA));

    // The far side ends it: both applications see it end.
    ASSERT_TRUE(atB->drop());
    EXPECT_TRUE(listedA->waitForEnd(kWait));
    EXPECT_TRUE(listedB->waitForEnd(kWait));
    EXPECT_TRUE(atA->waitForEnd(kWait));

    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(threads.size(), 1u);
    // Each line: its calls listed, then ready; later events in order.
    std::vector<std::string> kinds;
    uint64_t last = 0;
    for (const auto& e : events) {
        // Equal numbers pass, so several model events may carry the same one: 5, 5, 6 is accepted,
        // 5, 4 is not.
        EXPECT_GE(e.info.sequence, last) << "sequence numbers go back";
        last = e.info.sequence;
        if (e.line) {
            EXPECT_EQ(e.info.lineName, e.line->number());
            EXPECT_EQ(e.info.deviceName, e.line->device());
            kinds.push_back(e.line->number() + ":" + plexorclient::modelEventName(e.kind));
        }
        EXPECT_TRUE(e.wire);
    }
    // The index of a kind's first occurrence, or kinds.size() if it never came. NewCall,
    // LineReady, CallEnded give 0, 1, 2; a missing left-hand kind gets the largest value and fails
    // its comparison.
    const auto at = [&](const std::string& k) { return std::find(kinds.begin(), kinds.end(), k) - kinds.begin(); };
    EXPECT_LT(at("1001:NewCall"), at("1001:LineReady")) << testing::PrintToString(kinds);
    EXPECT_LT(at("1001:LineReady"), at("1001:CallEnded")) << testing::PrintToString(kinds);
    EXPECT_LT(at("1002:NewCall"), at("1002:LineReady")) << testing::PrintToString(kinds);
}

// The wire level: each event in its envelope, numbered in arrival order,
// handed over in that order and on one thread at a time whatever the
// delivery, switched from the queue to a callback and back while the
// events stream in.
TEST_F(CallModelTest, EnvelopesArriveNumberedInOrderOnOneThreadAcrossASwitchOfDelivery)
{
    // The driver makes the calls through the model, while the plain session below only listens,
    // with the same two lines opened for itself.
    plexorclient::Provider driver;
    ASSERT_TRUE(openProvider(driver));
    const auto a = open(driver, e2e::kPhoneA, e2e::kLineA);
    const auto b = open(driver, e2e::kPhoneB, e2e::kLineB);
    ASSERT_TRUE(a && b);

    plexorclient::Session s;
    ASSERT_TRUE(openSession(s));
    for (const char* number : {e2e::kLineA, e2e::kLineB}) {
        CCtiApiLineOpenRequest open;
        open.mDeviceName = number == std::string(e2e::kLineA) ? e2e::kPhoneA : e2e::kPhoneB;
        open.mLineName = number;
        open.mLineEventFilter.bCallStateChanged = true;
        open.mLineEventFilter.bNewCallEvent = true;
        ASSERT_TRUE(s.call<CCtiApiLineOpenResponse>(open));
    }
    // The stream: a call held and taken back, over and over.
    auto [atA, atB] = connect(*a, *b);
    ASSERT_TRUE(atA && atB);
    std::atomic<bool> stop{false};
    std::thread stream([&] {
        // Up to 400 rounds, each with two state changes. A failed or late step ends the stream
        // early, and the waits for a count below then run out.
        for (int i = 0; i < 400 && !stop; ++i) {
            if (!atA->hold() || !atA->waitFor(CtiOnholdState, kWait)) break;
            if (!atA->retrieve() || !atA->waitFor(CtiConnectedState, kWait)) break;
        }
    });
    std::vector<uint64_t> order;
    std::mutex m;
    std::atomic<int> inside{0}, most{0};
    std::set<std::thread::id> threads;
    const auto take = [&](const plexorclient::Envelope& e, bool fromCallback) {
        // Counted outside the lock on purpose: inside it the mutex would let one thread in at a
        // time, and an overlap of two deliveries could never show.
        const int now = ++inside;
        most = std::max(most.load(), now);
        {
            std::lock_guard<std::mutex> lock(m);
            order.push_back(e.info.sequence);
            // Only callback threads are noted, since the queue is read on the test's own thread,
            // which the last check requires to be absent from the set.
            if (fromCallback) threads.insert(std::this_thread::get_id());
            if (e.info.line.mApiLineId) {
                EXPECT_TRUE(e.info.lineName == e2e::kLineA || e.info.lineName == e2e::kLineB) << e.info.lineName;
                EXPECT_FALSE(e.info.deviceName.empty());
            }
        }
        // Gives another delivery the chance to run while this one still counts as inside, so that
        // an overlap is more likely to be caught.
        std::this_thread::yield();
        --inside;
    };
    const auto fromQueue = [&](size_t count) {
        for (size_t i = 0; i < count; ++i) {
            auto e = s.nextEnvelope(kWait);
            ASSERT_TRUE(e);
            take(e, false);
        }
    };
    const auto count = [&] {
        std::lock_guard<std::mutex> lock(m);
        return order.size();
    };
    fromQueue(20);
    s.onEnvelope([&](plexorclient::Envelope e) { take(e, true); });
    ASSERT_TRUE(eventually([&] { return count() >= 120; }, kProcessMs));
    s.onEnvelope(nullptr);
    // Taken before the second read from the queue, whose 20 count towards the 80. From 125 the
    // queue brings it to 145, and the callback must bring the other 60 to reach 205.
    const size_t before = count();
    fromQueue(20);
    s.onEnvelope([&](plexorclient::Envelope e) { take(e, true); });
    ASSERT_TRUE(eventually([&] { return count() >= before + 80; }, kProcessMs));
    // Ends the stream after its current round instead of all 400, so that the join is short.
    stop = true;
    stream.join();
    s.onEnvelope(nullptr);

    std::lock_guard<std::mutex> lock(m);
    // The first number may be any, but each later one must be exactly one higher. A lost envelope
    // (7, 9), a repeated one (7, 7) or a swapped pair all fail, also where the delivery was
    // switched.
    for (size_t i = 1; i < order.size(); ++i) ASSERT_EQ(order[i], order[i - 1] + 1) << "at " << i;
    EXPECT_EQ(most.load(), 1);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));
    atA->drop();
}

}  // namespace
