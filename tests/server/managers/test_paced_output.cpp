// A process's paced output: its signals go in the order sent, at once while
// the router has room, the rest in turns; a turn that finds the router full
// waits the timer service's tick, and nothing is refused.

#include <gtest/gtest.h>

#include "server/base/PacedOutput.h"
#include "tests/server/SessionFixture.h"

namespace {

using session_test::Probe;

// Sends count numbered signals through its paced output when asked.
class Burster : public SdlProcess {
public:
    Burster() : SdlProcess(type(), SdlProcessId()) {}
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("PacedBurster", sizeof(Burster));
        return t;
    }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    void start_Start(SdlSignal&) { nextState(SdlState("ready")); }
    void ready_Turn(SdlSignal&) { paced.turn(); }

    void burst(uint32_t count, const SdlProcessId& to)
    {
        for (uint32_t k = 1; k <= count; ++k) {
            CtiPacedOutputTurn numbered;   // any signal would do; numbered in its user value
            numbered.mUserDefined = k;
            paced.send(numbered, to);
        }
    }

    PacedOutput paced{*this};

private:
    static SdlStateMachine<Burster>& fsm()
    {
        static SdlStateMachine<Burster>* m = [] {
            auto* f = new SdlStateMachine<Burster>("PacedBurster", type()->sdlProcessNumber);
            f->rows({
                {SdlState::start, SdlStartSig::myType.id, &Burster::start_Start},
                {SdlState("ready"), CtiPacedOutputTurn::myType.id, &Burster::ready_Turn},
            });
            f->definitionDone();
            return f;
        }();
        return *m;
    }
};

const SdlProcessType& probeType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("PacedProbe", sizeof(Probe));
    return t;
}

class Paced : public testing::Test {
protected:
    void SetUp() override
    {
        sdlRuntime().trace().on = false;
        burster = new Burster();
        burster->startProcess();
        probe = new Probe(probeType());
        probe->startProcess();
        drainAll();
    }
    void TearDown() override
    {
        burster->stopProcess();
        probe->stopProcess();
        drainAll();
    }
    void drainAll()
    {
        for (int i = 0; i < 1000000 && rt.queued() > 0; ++i) rt.router.deliverOne();
    }
    // The user values the probe received, in order, checked to be 1..count.
    void expectInOrder(uint32_t count)
    {
        ASSERT_EQ(probe->received.size(), count);
        for (uint32_t k = 0; k < count; ++k)
            if (static_cast<const SdlTimer&>(*probe->received[k]).mUserDefined != k + 1) {
                ADD_FAILURE() << "signal " << k + 1 << " out of order";
                return;
            }
    }

    TestRuntime rt;
    Burster* burster = nullptr;
    Probe* probe = nullptr;
};

TEST_F(Paced, ABurstOfAnySizeArrivesWholeAndInOrder)
{
    const uint32_t sizes[] = {1, pacing::kRouterRoom - 1, pacing::kRouterRoom + 1, SdlMsgQueueCirc::kSlots + 10};
    for (uint32_t size : sizes) {
        SCOPED_TRACE(size);
        probe->received.clear();
        burster->burst(size, probe->processId());
        EXPECT_LE(rt.queued(), pacing::kRouterRoom + 1) << "the router holds the room and the turn at most";
        drainAll();
        EXPECT_EQ(rt.router.queue().refused(), 0u);
        expectInOrder(size);
        EXPECT_EQ(burster->paced.waiting(), 0u);
    }
}

TEST_F(Paced, ATurnThatFindsTheRouterFullWaitsTheTick)
{
    // Another process's signals fill the router, at a priority served after
    // the turn's.
    for (int32_t k = 0; k < pacing::kRouterRoom; ++k) {
        auto* s = new CtiPacedOutputTurn();
        s->mSenderPid = probe->processId();
        s->mDestinationPid = probe->processId();
        s->mPriority = kLazyPriority;
        rt.router.enqueueSignal(s);
    }
    burster->burst(10, probe->processId());
    EXPECT_EQ(burster->paced.waiting(), 10u);
    drainAll();
    probe->received.clear();
    EXPECT_EQ(burster->paced.waiting(), 10u) << "the turn found no room and waits the tick";
    // The wheel's slot of a one-tick timer comes within two ticks.
    rt.clock.advanceMs(2 * rt.timers.periodMicros() / 1000);
    rt.timers.poll();
    drainAll();
    expectInOrder(10);
    EXPECT_EQ(burster->paced.waiting(), 0u);
}

TEST_F(Paced, WhileSignalsWaitALaterOneWaitsBehindThemThoughThereIsRoom)
{
    burster->burst(pacing::kRouterRoom + 5, probe->processId());
    ASSERT_GT(burster->paced.waiting(), 0u);
    // The router empties of everything but the turn.
    for (int32_t k = 0; k < pacing::kRouterRoom; ++k) rt.router.deliverOne();
    ASSERT_TRUE(pacing::routerHasRoom());
    CtiPacedOutputTurn last;
    last.mUserDefined = pacing::kRouterRoom + 6;
    burster->paced.send(last, probe->processId());
    drainAll();
    expectInOrder(pacing::kRouterRoom + 6);
}

}  // namespace
