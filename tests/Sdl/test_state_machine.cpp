/*
 * Builds small transition tables and checks which row a lookup takes, which errors a wrong
 * definition raises, and what a row carries. A table is filled by calls in the order state, input,
 * transition, or in one go with rows(), and is closed by definitionDone() before the first lookup.
 * Handlers here only record that they ran, so a test looks up a handler, calls it on a fresh
 * object and compares the recorded name. Failures arrive as SdlExceptionStateMachine, whose
 * numeric code the helpers turn into a return value.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlStateMachine.h"

namespace {
class SigA : public SdlSignal {
    SDL_SIGNAL_CLASS(SigA, SdlSignal)
};
class SigB : public SdlSignal {
    SDL_SIGNAL_CLASS(SigB, SdlSignal)
};
class SigC : public SdlSignal {
    SDL_SIGNAL_CLASS(SigC, SdlSignal)
};
// These names show up in error texts: the duplicate-transition message checked below contains
// Signal(FsmSigA), so renaming a type here changes that expected text.
SdlSignalTypeT<SigA> SigA::myType("FsmSigA");
SdlSignalTypeT<SigB> SigB::myType("FsmSigB");
SdlSignalTypeT<SigC> SigC::myType("FsmSigC");

const SdlState ready("ready");
const SdlState busy("busy");
const SdlState closing("closing");   // reached only as a next state: no rows of its own

// Each handler stores its own name, so a test can tell which row was taken without comparing
// member function pointers.
struct Target {
    std::string last;
    void start_Start(SdlSignal&) { last = "start_Start"; }
    void ready_SigA(SdlSignal&) { last = "ready_SigA"; }
    void ready_all(SdlSignal&) { last = "ready_all"; }
    void star_SigB(SdlSignal&) { last = "star_SigB"; }
    void busy_SigA(SdlSignal&) { last = "busy_SigA"; }
};
typedef SdlStateMachine<Target> Fsm;

// An input belongs to the latest state() call, and a transition to the latest input(). That is why
// ready takes two input and transition pairs after a single state() call.
void define(Fsm& fsm)
{
    fsm.state(SdlState::start);
    fsm.input(SdlStartSig::myType.id);
    fsm.transition(&Target::start_Start);
    fsm.state(ready);
    fsm.input(SigA::myType.id);
    // The 7 is this row's trace flag, which a lookup hands back through findTransition's optional
    // third argument.
    fsm.transition(&Target::ready_SigA, 7);
    fsm.input(kAllSignals);
    fsm.transition(&Target::ready_all);
    fsm.state(busy);
    fsm.input(SigA::myType.id);
    fsm.transition(&Target::busy_SigA);
    fsm.state(SdlState::star);
    fsm.input(SigB::myType.id);
    fsm.transition(&Target::star_SigB);
    fsm.definitionDone();
}

// The Target is new on each call, so the result can't be left over from an earlier one. The
// handler gets a SigA whatever sig says, which does no harm because the handlers ignore their
// argument. When no row fits, the exception from the lookup passes through to the caller.
std::string run(Fsm& fsm, const SdlState& s, uint32_t sig)
{
    Target t;
    SigA dummy;
    (t.*fsm.findTransition(s, sig))(dummy);
    return t.last;
}

// The error code a lookup fails with, 0 when it finds a row.
int lookupError(const Fsm& fsm, const SdlState& state, uint32_t signalId)
{
    try {
        // The row itself is dropped; only whether the lookup throws matters here.
        fsm.findRow(state, signalId);
    } catch (const SdlExceptionStateMachine& e) {
        return e.mErrorId;
    }
    return 0;
}

// Runs one faulty definition on a machine of its own, so rows from one case can't cause an error
// in the next. The parameter is a plain function pointer, so only lambdas without captures can be
// passed.
int codeOf(void (*f)(Fsm&))
{
    Fsm fsm("TestProcess", 6);
    try {
        f(fsm);
    } catch (const SdlExceptionStateMachine& e) {
        return e.mErrorId;
    }
    return 0;
}
}  // namespace

TEST(SdlStateMachine, PredefinedStatesAndSharedIds)
{
    EXPECT_EQ(SdlState::start.id(), 1u);
    EXPECT_EQ(SdlState::star.id(), 2u);
    EXPECT_EQ(SdlState::thisState.id(), 3u);
    EXPECT_GT(ready.id(), 3u);
    // A second state built from the same name gets the same id, so separately built objects
    // compare as one state in a table.
    EXPECT_EQ(SdlState("ready").id(), ready.id());
    EXPECT_STREQ(SdlState::nameForId(ready.id()), "ready");
}

// The cases fix the order of lookup: the state's own row for the signal, then the star row for it,
// then the state's all-signals row, then error 99. SigB in ready shows the middle step, since both
// the star row and the all-signals row would fit.
TEST(SdlStateMachine, OwnStarAndAllSignalsTransitions)
{
    Fsm fsm("TestProcess", 6);
    define(fsm);
    struct { const SdlState* state; uint32_t sig; const char* handler; } cases[] = {
        {&SdlState::start, SdlStartSig::myType.id, "start_Start"},
        {&ready, SigA::myType.id, "ready_SigA"},   // own transition wins
        {&ready, SigB::myType.id, "star_SigB"},    // star wins over all-signals
        {&ready, SigC::myType.id, "ready_all"},    // named nowhere in the table
        {&ready, SdlStartSig::myType.id, "ready_all"},
        {&busy, SigB::myType.id, "star_SigB"},
        {&busy, SigA::myType.id, "busy_SigA"},
        {&closing, SigB::myType.id, "star_SigB"},  // star rows apply in a state without rows
        {&ready, SigA::myType.id, "ready_SigA"},
    };
    for (auto& c : cases) EXPECT_EQ(run(fsm, *c.state, c.sig), c.handler) << c.state->name();
    int32_t flag = 0;
    fsm.findTransition(ready, SigA::myType.id, &flag);
    EXPECT_EQ(flag, 7);

    try {
        // busy has a row for SigA alone, the star state covers only SigB, and busy has no
        // all-signals row, so nothing is left for SigC.
        fsm.findTransition(busy, SigC::myType.id);
        FAIL();
    } catch (const SdlExceptionStateMachine& e) {
        EXPECT_EQ(e.mErrorId, 99);
        EXPECT_STREQ(e.mMessage, "FSM_NO_TRANSITION_DEFINED");
        EXPECT_EQ(e.mState.id(), busy.id());
        EXPECT_EQ(e.mSignalId, SigC::myType.id);
    }
}

TEST(SdlStateMachine, DefinitionErrorsCarryTheirCodes)
{
    // Each entry is a call sequence that ends in one definition error, paired with its code: 20
    // for an input without a state, 30 for two inputs in a row, 40 for a transition without an
    // input.
    struct { void (*f)(Fsm&); int code; } cases[] = {
        {[](Fsm& m) { m.input(SigA::myType.id); }, 20},
        {[](Fsm& m) { m.state(ready); m.input(SigA::myType.id); m.input(SigB::myType.id); }, 30},
        {[](Fsm& m) { m.state(ready); m.transition(&Target::ready_SigA); }, 40},
        {[](Fsm& m) {
             m.state(ready); m.input(SigA::myType.id); m.transition(&Target::ready_SigA);
             // Naming the state again is allowed; it is the second transition for the same state
             // and signal that gives 45.
             m.state(ready); m.input(SigA::myType.id); m.transition(&Target::ready_SigA);
         }, 45},
        {[](Fsm& m) { m.state(ready); m.input(SigA::myType.id); m.transition(&Target::ready_SigA);
                      // A lookup before definitionDone() is refused with 60, even though the row
                      // is already there.
                      m.findTransition(ready, SigA::myType.id); }, 60},
        {[](Fsm& m) { m.state(ready); m.input(SigA::myType.id); m.transition(&Target::ready_SigA);
                      // The table has a row but none for SdlState::start, which definitionDone()
                      // answers with 70.
                      m.definitionDone(); }, 70},
        {[](Fsm& m) { m.state(SdlState::start); m.input(SigA::myType.id); m.transition(&Target::start_Start);
                      // This table does have a start row, so 80 comes from the star state taking
                      // kAllSignals.
                      m.state(SdlState::star); m.input(kAllSignals); m.transition(&Target::ready_all);
                      m.definitionDone(); }, 80},
    };
    for (auto& c : cases) EXPECT_EQ(codeOf(c.f), c.code);

    Fsm fsm("TestProcess", 6);
    try {
        fsm.state(ready);
        fsm.input(SigA::myType.id);
        fsm.transition(&Target::ready_SigA);
        fsm.state(ready);
        fsm.input(SigA::myType.id);
        fsm.transition(&Target::ready_SigA);
        FAIL() << "a second transition for the same state and signal must be refused";
    } catch (const SdlExceptionStateMachine& e) {
        char expect[128];
        // The id of ready is assigned at run time, so the expected text is built from it instead
        // of being a literal. The leading space is part of the message.
        std::snprintf(expect, sizeof expect, " FSM_DUPLICATE_TRANSITION_DEFINED: State(%u,ready) Signal(FsmSigA)",
                      ready.id());
        EXPECT_STREQ(e.mMessage, expect);
        EXPECT_STREQ(e.description(), expect);
    }
    // For code 99, description() gives a fixed explanation, while for the duplicate above it
    // repeats the message.
    SdlExceptionStateMachine e99("FSM_NO_TRANSITION_DEFINED", 99, "P", ready, 1);
    EXPECT_STREQ(e99.description(),
                 " Description: A transition is not defined for the input signal. Check state machine definition in "
                 "initStateMachine().");
}

// Rows carry the next state the delivery enters after the handler; a row
// without one leaves the choice to the handler, and a repeated row is the
// same definition error as a repeated transition.
TEST(SdlStateMachine, RowsGiveHandlerAndNextState)
{
    Fsm fsm("RowProcess", 8);
    fsm.rows({
        {SdlState::start, SdlStartSig::myType.id, &Target::start_Start, ready},
        {ready, SigA::myType.id, &Target::ready_SigA},
        {ready, kAllSignals, &Target::ready_all, busy},
        {SdlState::star, SigB::myType.id, &Target::star_SigB, closing},
    });
    fsm.definitionDone();
    const struct {
        const SdlState* state;
        uint32_t sig;
        const char* handler;
        uint32_t next;
    } cases[] = {
        {&SdlState::start, SdlStartSig::myType.id, "start_Start", ready.id()},
        {&ready, SigA::myType.id, "ready_SigA", kThisStateId},
        {&ready, SigC::myType.id, "ready_all", busy.id()},
        {&busy, SigB::myType.id, "star_SigB", closing.id()},
    };
    for (auto& c : cases) {
        EXPECT_EQ(run(fsm, *c.state, c.sig), c.handler) << c.state->name();
        EXPECT_EQ(fsm.findRow(*c.state, c.sig).next.id(), c.next) << c.state->name();
    }
    EXPECT_EQ(codeOf([](Fsm& m) {
                  // The two rows differ in their handler and still clash: state and signal alone
                  // make a row a duplicate.
                  m.rows({{ready, SigA::myType.id, &Target::ready_SigA}, {ready, SigA::myType.id, &Target::busy_SigA}});
              }),
              45);
}

// A table far larger than its first allocation, with state and signal ids
// that differ only in their high or low bits: every row is found after the
// table has grown, each pair gives its own row, and pairs without a row fall
// to the star row, the all-signals row or the undefined-transition error.
TEST(SdlStateMachine, LargeTableFindsEveryRowAfterGrowing)
{
    Fsm fsm("LargeProcess", 9);
    fsm.state(SdlState::start);
    fsm.input(SdlStartSig::myType.id);
    fsm.transition(&Target::start_Start);
    constexpr uint32_t kStates = 40;
    constexpr uint32_t kSignals = 30;
    // The bases leave the low bits free for the index, so state s and signal s have equal low bits
    // and differ only in one high bit.
    const uint32_t firstState = 1u << 20;
    const uint32_t firstSignal = 1u << 24;
    // Gives each pair its own id, as g stays below kSignals: s=1, g=1 gives 100000 + 30 + 1 =
    // 100031. The largest is 101199, well below firstState, so no next state coincides with a
    // table state.
    auto nextFor = [](uint32_t s, uint32_t g) { return SdlState("next", 100000 + s * kSignals + g); };
    // Every other signal in each state; odd states also take every signal
    // they lack through an all-signals row.
    for (uint32_t s = 0; s < kStates; ++s) {
        // Starting at s % 2 gives even states the even signals and odd states the odd ones, 15
        // rows each. With the 20 all-signals rows, the start row and the star row, the table holds
        // 622 rows.
        for (uint32_t g = s % 2; g < kSignals; g += 2) {
            fsm.state(SdlState("large", firstState + s));
            fsm.input(firstSignal + g);
            fsm.transition(&Target::ready_SigA, nextFor(s, g), static_cast<int32_t>(s * kSignals + g));
        }
        if (s % 2 == 1) {
            fsm.state(SdlState("large", firstState + s));
            fsm.input(kAllSignals);
            fsm.transition(&Target::ready_all);
        }
    }
    fsm.state(SdlState::star);
    fsm.input(firstSignal + 1);
    fsm.transition(&Target::star_SigB);
    fsm.definitionDone();

    for (uint32_t s = 0; s < kStates; ++s) {
        const SdlState state("large", firstState + s);
        for (uint32_t g = 0; g < kSignals; ++g) {
            const uint32_t signal = firstSignal + g;
            if (g % 2 == s % 2) {
                const Fsm::Transition& t = fsm.findRow(state, signal);
                EXPECT_EQ(t.next.id(), nextFor(s, g).id()) << s << "," << g;
                EXPECT_EQ(t.traceFlag, static_cast<int32_t>(s * kSignals + g));
            } else if (g == 1) {
                EXPECT_EQ(run(fsm, state, signal), "star_SigB") << s;
            } else if (s % 2 == 1) {
                EXPECT_EQ(run(fsm, state, signal), "ready_all") << s << "," << g;
            } else {
                // Left over are even states with an odd signal from 3 up, which have no own, star
                // or all-signals row.
                EXPECT_EQ(lookupError(fsm, state, signal), FSM_NO_TRANSITION_DEFINED) << s << "," << g;
            }
        }
        // The state id with the signal id's bits, and the reverse, name no row.
        EXPECT_EQ(lookupError(fsm, SdlState("swapped", firstSignal + s), firstState + s),
                  FSM_NO_TRANSITION_DEFINED);
    }
}

// Each row keeps the place it was declared in, also after the table grew,
// and the listing gives every row once.
TEST(SdlStateMachine, EveryRowIsListedOnceWithThePlaceItWasDeclaredIn)
{
    Fsm fsm("ListedProcess", 10);
    fsm.state(SdlState::start);
    fsm.input(SdlStartSig::myType.id);
    fsm.transition(&Target::start_Start);
    constexpr uint32_t kStates = 12;
    constexpr uint32_t kSignals = 8;
    const uint32_t firstState = 1u << 21;
    const uint32_t firstSignal = 1u << 25;
    const char* places[] = {"first.cpp", "second.cpp", "third.cpp"};
    for (uint32_t s = 0; s < kStates; ++s) {
        // The place holds for the rows declared after this call until the next one. The start row
        // was declared before the first call, so it is listed with a null origin.
        fsm.origin(places[s % 3]);
        for (uint32_t g = 0; g < kSignals; ++g) {
            fsm.state(SdlState("listed", firstState + s));
            fsm.input(firstSignal + g);
            fsm.transition(&Target::ready_SigA);
        }
    }
    fsm.definitionDone();

    std::map<std::pair<uint32_t, uint32_t>, std::string> listed;
    size_t rows = 0;
    fsm.forEachRow([&](uint32_t state, uint32_t signal, const Fsm::Transition& t, const char* origin) {
        // The map keeps one entry per pair, so a row listed twice raises this count above the
        // map's size.
        ++rows;
        EXPECT_NE(t.handler, nullptr);
        listed[{state, signal}] = origin ? origin : "(none)";
    });
    EXPECT_EQ(rows, listed.size()) << "a row listed twice";
    EXPECT_EQ(listed.at({SdlState::start.id(), SdlStartSig::myType.id}), "(none)");
    for (uint32_t s = 0; s < kStates; ++s)
        for (uint32_t g = 0; g < kSignals; ++g) {
            const auto it = listed.find({firstState + s, firstSignal + g});
            ASSERT_NE(it, listed.end()) << s << "," << g;
            EXPECT_EQ(it->second, places[s % 3]) << s << "," << g;
        }
    EXPECT_EQ(listed.size(), 1 + kStates * kSignals);
}

// A process fired through two tables that both have a row for its state and
// the signal takes each table's own row, each time, in any order.
TEST(SdlStateMachine, AProcessFiredThroughTwoTablesTakesEachTablesRow)
{
    // sdlFireSignal is given a process, so this test needs a real SdlProcess where the others use
    // Target. Neither row names a next state and the handlers don't change it, so the process
    // stays in start and both tables keep finding their row.
    struct Twice : SdlProcess {
        Twice() : SdlProcess(SdlProcessControl::createProcessType("FsmTwice", sizeof(Twice)), SdlProcessId()) {}
        void fireSignal(SdlSignal&) override {}
        void first(SdlSignal&) { seen += "1"; }
        void second(SdlSignal&) { seen += "2"; }
        std::string seen;
    };
    SdlStateMachine<Twice> one("FsmTwiceOne", 0);
    SdlStateMachine<Twice> two("FsmTwiceTwo", 0);
    one.rows({{SdlState::start, SigA::myType.id, &Twice::first}});
    two.rows({{SdlState::start, SigA::myType.id, &Twice::second}});
    one.definitionDone();
    two.definitionDone();
    Twice p;
    SigA a;
    // The sequence both repeats a table and switches between them, so a row remembered from the
    // table used before would show up as a wrong digit.
    for (SdlStateMachine<Twice>* table : {&one, &one, &two, &one, &two, &two}) sdlFireSignal(&p, *table, a);
    EXPECT_EQ(p.seen, "112122");
}
