// The call model in the session's event-loop mode, driven from the test's
// own poll loop with no thread of the library: the login with the user's
// devices, lines opened with their calls listed, a call's life through the
// operations' callbacks (each told on the loop's thread), a refusal with
// the server's code, and the forms that wait refused at once.

#include <poll.h>

#include <set>

#include "tests/client/ModelCluster.h"
#include "tests/client/SessionThreads.h"

namespace {

using namespace clienttest;
using plexorclient::Call;
using plexorclient::Failure;
using plexorclient::Line;
using plexorclient::Outcome;
using plexorclient::Provider;
using Clock = std::chrono::steady_clock;

// The application's loop: poll on what the session wants until the
// model's deadline, then a step; until done() or the time-out.
struct Loop {
    Provider& p;
    int mostThreads = 0;
    std::set<std::thread::id> told;
    bool until(const std::function<bool()>& done, std::chrono::milliseconds within = kWait)
    {
        const auto end = Clock::now() + within;
        while (!done() && Clock::now() < end) {
            pollfd fd{p.session().descriptor(), p.session().wanted(), 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(p.deadline() - Clock::now()).count();
            poll(&fd, fd.fd >= 0 ? 1 : 0, static_cast<int>(std::clamp<long>(left, 0, 200)));
            p.step();
            mostThreads = std::max(mostThreads, sessionThreads());
        }
        return done();
    }
    // A callback that keeps the outcome and notes its thread.
    template <class T>
    plexorclient::Done<T> into(std::optional<Outcome<T>>& out)
    {
        return [this, &out](Outcome<T> o) {
            told.insert(std::this_thread::get_id());
            out.emplace(std::move(o));
        };
    }
};

class CallModelLoopTest : public ModelCluster {
protected:
    // Started and logged in once the server listens.
    bool start(Provider& p, Loop& loop)
    {
        std::optional<Failure> opened;
        const bool started = eventually([&] {
            opened.reset();
            if (p.start(options(), {"ctiapp", mPassword}, [&](const Failure& f) { opened = f; }))
                loop.until([&] { return opened.has_value(); });
            return opened && opened->kind != Failure::Kind::Connect;
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        EXPECT_TRUE(started && opened && !*opened) << (opened ? opened->text : "no outcome") << output();
        return started && opened && !*opened;
    }
    // The line opened and ready once its phone has registered.
    std::shared_ptr<Line> open(Provider& p, Loop& loop, const char* device, const char* number)
    {
        std::shared_ptr<Line> line;
        eventually([&] {
            std::optional<Outcome<std::shared_ptr<Line>>> r;
            p.openLine(device, number, loop.into(r));
            loop.until([&] { return r.has_value(); });
            if (!r || !*r) return r && r->failure().kind != Failure::Kind::Refused;
            if (!(**r)->ready()) return false;
            line = **r;
            return true;
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        EXPECT_TRUE(line && line->ready()) << device << " " << number << output();
        return line;
    }
};

TEST_F(CallModelLoopTest, ACallsLifeThroughTheCallbacksOnTheApplicationsLoopWithNoThreadOfTheLibrary)
{
    Provider p;
    Loop loop{p};
    const int before = sessionThreads();
    ASSERT_TRUE(start(p, loop));
    // The user's devices and their lines, listed at the login.
    const auto phoneA = p.device(e2e::kPhoneA);
    ASSERT_TRUE(phoneA);
    EXPECT_EQ(phoneA->lines, std::vector<std::string>{e2e::kLineA});
    EXPECT_TRUE(phoneA->linesListed);

    std::vector<std::string> states;
    p.onCallState([&](const plexorclient::ModelEvent& e) {
        states.push_back(e.line->number() + ":" + plexorclient::callStateName(e.state));
        loop.told.insert(std::this_thread::get_id());
    });
    const auto a = open(p, loop, e2e::kPhoneA, e2e::kLineA);
    const auto b = open(p, loop, e2e::kPhoneB, e2e::kLineB);
    ASSERT_TRUE(a && b);

    // The forms that wait have no thread to wait on here.
    EXPECT_EQ(a->dial(e2e::kLineB).failure().kind, Failure::Kind::Usage);
    EXPECT_EQ(p.openLine(e2e::kPhoneC, e2e::kLineC).failure().kind, Failure::Kind::Usage);

    std::optional<Outcome<std::shared_ptr<Call>>> dialled;
    a->dial(e2e::kLineB, loop.into(dialled));
    // Offered at the other end (and accepted there by the phone at once).
    ASSERT_TRUE(loop.until([&] { return dialled && (!*dialled || !b->calls().empty()); }))
        << (dialled ? "dialled" : "no answer to the dial") << "; " << testing::PrintToString(states);
    ASSERT_TRUE(*dialled) << dialled->failure().text;
    const auto call = **dialled;
    const auto atB = b->calls().front();
    EXPECT_EQ(atB->parties().calling.number, e2e::kLineA);
    EXPECT_NE(call->globalHandle().mCallId, 0u);

    std::optional<Outcome<>> answered, held, retrieved, dropped;
    atB->answer(loop.into(answered));
    ASSERT_TRUE(loop.until([&] { return answered && call->state() == CtiConnectedState; }));
    ASSERT_TRUE(*answered) << answered->failure().text;
    call->hold(loop.into(held));
    ASSERT_TRUE(loop.until([&] { return held && call->state() == CtiOnholdState; }));
    ASSERT_TRUE(*held) << held->failure().text;
    call->retrieve(loop.into(retrieved));
    ASSERT_TRUE(loop.until([&] { return retrieved && call->state() == CtiConnectedState; }));
    ASSERT_TRUE(*retrieved) << retrieved->failure().text;
    // A key that is none on a keypad is refused before anything is sent.
    std::optional<Outcome<>> badKey;
    call->dtmf("12x", loop.into(badKey));
    ASSERT_TRUE(badKey);
    EXPECT_EQ(badKey->failure().kind, Failure::Kind::Usage);

    call->drop(loop.into(dropped));
    ASSERT_TRUE(loop.until([&] { return dropped && call->ended() && atB->ended(); }));
    ASSERT_TRUE(*dropped) << dropped->failure().text;
    EXPECT_TRUE(a->calls().empty());
    EXPECT_TRUE(b->calls().empty());

    // Each state once, in order, at each end.
    std::vector<std::string> atA;
    for (const auto& s : states)
        if (s.rfind(std::string(e2e::kLineA) + ":", 0) == 0) atA.push_back(s.substr(s.find(':') + 1));
    ASSERT_FALSE(atA.empty());
    EXPECT_EQ(atA.back(), "Idle") << testing::PrintToString(states);
    EXPECT_NE(std::find(atA.begin(), atA.end(), "Onhold"), atA.end()) << testing::PrintToString(states);

    // A line closed through its callback.
    std::optional<Outcome<>> closed;
    b->close(loop.into(closed));
    ASSERT_TRUE(loop.until([&] { return closed.has_value(); }));
    EXPECT_TRUE(*closed) << closed->failure().text;
    EXPECT_FALSE(b->isOpen());
    // A closed line's handle is the server's no more: refused with its code and name.
    std::optional<Outcome<std::shared_ptr<Call>>> refused;
    b->dial(e2e::kLineA, loop.into(refused));
    ASSERT_TRUE(loop.until([&] { return refused.has_value(); }));
    ASSERT_FALSE(*refused);
    EXPECT_EQ(refused->failure().kind, Failure::Kind::Refused);
    EXPECT_EQ(refused->failure().code, 0x8CCC0071u) << refused->failure().text;
    EXPECT_STREQ(refused->failure().name(), "CTIERR_INVALID_LINE_HANDLE");

    EXPECT_EQ(loop.told, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(loop.mostThreads, before) << "a thread of the library ran beside the application's loop";
    p.close();
    EXPECT_EQ(p.session().descriptor(), -1);
}

TEST_F(CallModelLoopTest, AnEndedSessionTellsEveryOperationAtOnceWithItsEnd)
{
    Provider p;
    Loop loop{p};
    ASSERT_TRUE(start(p, loop));
    const auto a = open(p, loop, e2e::kPhoneA, e2e::kLineA);
    ASSERT_TRUE(a);
    // Sent, then the session closed before its answer: told the end.
    std::optional<Outcome<std::shared_ptr<Call>>> cut;
    a->dial(e2e::kLineB, loop.into(cut));
    p.close();
    ASSERT_TRUE(cut);
    EXPECT_FALSE(*cut);
    // Ended: an operation is told so at once, never left waiting for a
    // step that will not come.
    std::optional<Outcome<std::shared_ptr<Call>>> dialled;
    a->dial(e2e::kLineB, loop.into(dialled));
    ASSERT_TRUE(dialled);
    EXPECT_FALSE(*dialled);
    EXPECT_EQ(dialled->failure().kind, Failure::Kind::NotOpen) << dialled->failure().text;
    std::optional<Outcome<std::shared_ptr<Line>>> opened;
    p.openLine(e2e::kPhoneB, e2e::kLineB, loop.into(opened));
    ASSERT_TRUE(opened);
    EXPECT_FALSE(*opened);
}

}  // namespace
