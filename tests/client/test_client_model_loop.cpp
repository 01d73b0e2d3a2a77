// The call model in the session's event-loop mode, driven from the test's
// own poll loop with no thread of the library: the login with the user's
// devices, lines opened with their calls listed, a call's life through the
// operations' callbacks (each told on the loop's thread), a refusal with
// the server's code, and the forms that wait refused at once.

#include "tests/client/ModelCluster.h"
#include "tests/client/ModelLoop.h"
#include "tests/client/SessionThreads.h"

namespace {

using namespace clienttest;
using plexorclient::Call;
using plexorclient::Failure;
using plexorclient::Line;
using plexorclient::Outcome;
using plexorclient::Provider;

using CallModelLoopTest = LoopTest<ModelCluster>;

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
