// The randomized driver's call model on its own: sequences an application
// may hear on one line pass, and each kind of break is named; a call ended
// at one application is held up at another only while it is the same call.

#include <gtest/gtest.h>

#include "RandomizedModel.h"
#include "sim/SimCallStates.h"

namespace {

using namespace randomized;

// Six kinds cover five event classes: New and Existing are the two ways a call is announced, while
// Paused and Resumed are one orphan-status event with a different status value.
enum class Kind { New, Existing, State, Ring, Paused, Resumed };
// The defaults describe one and the same call, so a row that names only a kind and a state stays
// on that call. Ring, Paused and Resumed ignore the state, and only New and Existing carry the
// global handle into an event.
struct Heard {
    Kind kind;
    uint32_t state = 0;
    uint32_t global = 7;
    uint32_t leg = 33554433;
};
// One row of the sequence test: events for a fresh book, in the order heard. Only the first
// violation is compared with the expected text, so what a broken sequence sets off afterwards does
// not matter.
struct Case {
    const char* name;
    std::vector<Heard> events;
    const char* broken;   // a text the first violation holds; "" when none
};

// An event of the line under the handle with that line id.
std::unique_ptr<CCtiApiObject> eventOf(const Heard& h, uint32_t lineId = 5)
{
    // The line id is part of the key the book files a call under. The failover test passes another
    // id to stand for the same line under its new handle.
    const CCtiApiLineHandle line(1, lineId);
    const CCtiApiCallHandle call(2, h.leg);
    // Each event class has its own field names for the same things, so each kind fills its own: a
    // new call has mCallHandle and mState where an existing one has mApiCallHandle and mCallState.
    // A kind added to the enum needs a case here, or the callers dereference the null returned at
    // the end.
    switch (h.kind) {
    case Kind::New: {
        auto e = std::make_unique<CCtiApiLineNewCallEvent>();
        e->mApiLineHandle = line;
        e->mCallHandle = call;
        e->mState = static_cast<CtiCallState>(h.state);
        // Only the two announcing events are given a global handle. For the later ones the book
        // has just the line and the leg to find the call by.
        e->mNewGlobalCallHandle = CCtiApiGlobalCallHandle(2, h.global);
        return e;
    }
    case Kind::Existing: {
        auto e = std::make_unique<CCtiApiLineExistingCallEvent>();
        e->mApiLineHandle = line;
        e->mApiCallHandle = call;
        e->mCallState = static_cast<CtiCallState>(h.state);
        e->mGlobalCallHandle = CCtiApiGlobalCallHandle(2, h.global);
        return e;
    }
    case Kind::State: {
        auto e = std::make_unique<CCtiApiLineCallStateChangedEvent_V2>();
        e->mApiLineHandle = line;
        e->mApiCallHandle = call;
        e->mCallState = static_cast<CtiCallState>(h.state);
        return e;
    }
    // A ring carries no state, so the book must leave the call in the state it had.
    case Kind::Ring: {
        auto e = std::make_unique<CCtiApiLineCallRingEvent>();
        e->mApiLineHandle = line;
        e->mApiCallHandle = call;
        return e;
    }
    // One event class serves both: status 1 pauses the call, 0 resumes it.
    case Kind::Paused:
    case Kind::Resumed: {
        auto e = std::make_unique<CCtiApiCallOrphanStatusEvent>();
        e->mApiLineHandle = line;
        e->mApiCallHandle = call;
        e->mOrphanStatus = h.kind == Kind::Paused ? 1 : 0;
        return e;
    }
    }
    return nullptr;
}

// Rows with an empty last text must pass whole; the others must break with that text. Two rows
// mark the rule on reused handles: after Idle, a New under the same handle starts another call and
// is taken, while an Existing there is the ended call come back and is a break.
const Case kCases[] = {
    {"a call made, answered, held, retrieved and hung up",
     {{Kind::New, kDialtone}, {Kind::State, kDialing}, {Kind::State, kRingback}, {Kind::State, kConnected},
      {Kind::State, kOnhold}, {Kind::State, kConnected}, {Kind::State, kIdle}},
     ""},
    {"a call offered, rung and answered at another appearance",
     {{Kind::New, kOffering}, {Kind::Ring}, {Kind::State, kRemoteInUse}, {Kind::State, kIdle}}, ""},
    {"a transfer's first call through its pending states",
     {{Kind::New, kDialtone}, {Kind::State, kDialing}, {Kind::State, kRingback}, {Kind::State, kConnected},
      {Kind::State, kTransferOnholdPending}, {Kind::State, kTransferOnHold}, {Kind::State, kIdle}},
     ""},
    {"a call waiting at a phone in talk, taken once the other ends",
     {{Kind::New, kOffering}, {Kind::State, kCallWaiting}, {Kind::State, kAccepted}, {Kind::State, kConnected},
      {Kind::State, kIdle}},
     ""},
    {"a call routed on to another node", {{Kind::New, kDialtone}, {Kind::State, kDialing}, {Kind::State, kProceeding},
                                          {Kind::State, kRingback}, {Kind::State, kConnected}},
     ""},
    {"a call leaving the cluster", {{Kind::New, kDialtone}, {Kind::State, kDialing}, {Kind::State, kProceeding},
                                    {Kind::State, kProgressing}, {Kind::State, kIdle}},
     ""},
    {"a busy number", {{Kind::New, kDialtone}, {Kind::State, kDialing}, {Kind::State, kBusy}, {Kind::State, kIdle}}, ""},
    {"an existing call found at a line's open", {{Kind::Existing, kConnected}, {Kind::State, kIdle}}, ""},
    {"a node started again makes a new call under an ended call's handle",
     {{Kind::New, kDialtone}, {Kind::State, kIdle}, {Kind::New, kOffering}, {Kind::State, kConnected}}, ""},
    {"a state before the new call", {{Kind::State, kConnected}}, "before its new-call or existing-call event"},
    {"an event after Idle", {{Kind::New, kOffering}, {Kind::State, kIdle}, {Kind::Ring}}, "after Idle"},
    {"a call announced again after Idle under its handle",
     {{Kind::New, kDialtone}, {Kind::State, kDialing}, {Kind::State, kBusy}, {Kind::State, kIdle},
      {Kind::Existing, kBusy}},
     "after Idle"},
    {"a call announced twice", {{Kind::New, kOffering}, {Kind::Existing, kOffering}}, "already had"},
    {"a call that appears Idle", {{Kind::New, kIdle}}, "appears Idle"},
    {"a held call that rings back", {{Kind::New, kOffering}, {Kind::State, kConnected}, {Kind::State, kOnhold},
                                     {Kind::State, kRingback}},
     "may not follow"},
    {"a dialling call answered as if offered", {{Kind::New, kDialtone}, {Kind::State, kAccepted}}, "may not follow"},
    {"a call across its node's outage, resumed in a new state",
     {{Kind::New, kDialtone}, {Kind::State, kDialing}, {Kind::State, kRingback}, {Kind::Paused}, {Kind::Resumed},
      {Kind::State, kConnected}, {Kind::State, kIdle}},
     ""},
    {"a call that ended during its node's outage", {{Kind::New, kOffering}, {Kind::Paused}, {Kind::State, kIdle}}, ""},
    {"a call paused twice", {{Kind::New, kOffering}, {Kind::Paused}, {Kind::Paused}}, "already paused"},
    {"a call resumed that was not paused", {{Kind::New, kOffering}, {Kind::Resumed}}, "not paused"},
    {"a pause after Idle", {{Kind::New, kOffering}, {Kind::State, kIdle}, {Kind::Paused}}, "after Idle"},
};

// Feeds each row to the book event by event, then looks at the violations gathered over the whole
// sequence.
TEST(RandomizedModel, EachSequenceIsTakenOrNamedAsBroken)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The rows share one line and leg, so each needs its own book: a call left up by the row
        // before would turn the next New into one "already had".
        CallBook book(0);
        std::vector<std::string> violations;
        for (const Heard& h : c.events) book.take(*eventOf(h), 0, violations);
        if (*c.broken == '\0') {
            EXPECT_TRUE(violations.empty()) << violations.front();
        } else {
            // This has to stop the test, as front() on an empty vector is undefined. It also means
            // that a broken row which passes unnoticed keeps the rows after it from running.
            ASSERT_FALSE(violations.empty());
            EXPECT_NE(violations.front().find(c.broken), std::string::npos) << violations.front();
        }
    }
}

// What the driver waits on after a node's outage: a call stays paused
// until it is resumed or ends.
TEST(RandomizedModel, APausedCallStaysPausedUntilResumedOrIdle)
{
    // The third row shows that an event other than a resume or Idle, here a ring, leaves the pause
    // in place. The last shows Idle clearing it without any Resumed.
    const std::pair<std::vector<Heard>, bool> cases[] = {
        {{{Kind::New, kOffering}}, false},
        {{{Kind::New, kOffering}, {Kind::Paused}}, true},
        {{{Kind::New, kOffering}, {Kind::Paused}, {Kind::Ring}}, true},
        {{{Kind::New, kOffering}, {Kind::Paused}, {Kind::Resumed}}, false},
        {{{Kind::New, kOffering}, {Kind::Paused}, {Kind::State, kIdle}}, false},
    };
    for (const auto& [events, paused] : cases) {
        CallBook book(0);
        std::vector<std::string> violations;
        for (const Heard& h : events) book.take(*eventOf(h), 0, violations);
        EXPECT_TRUE(violations.empty());
        // An ended call keeps its record, so even the row ending in Idle has one call to look at.
        // The check also guards the begin() that follows.
        ASSERT_EQ(book.calls().size(), 1u);
        EXPECT_EQ(book.calls().begin()->second.paused, paused) << events.size() << " events";
    }
}

// Every state a call may reach is one it may leave, but Idle; nothing
// follows Idle.
TEST(RandomizedModel, IdleEndsEveryPathAndEndsIt)
{
    // Walks the driver's table row by row. Together the checks make it closed: a call can go to
    // Idle in one step from each row, and a step to another state lands on a state with a row of
    // its own.
    for (const auto& [from, next] : transitions()) {
        EXPECT_NE(from, uint32_t{kIdle});
        EXPECT_TRUE(next.count(kIdle)) << plexorclient::callStateName(from) << " cannot end";
        for (uint32_t to : next)
            EXPECT_TRUE(to == kIdle || transitions().count(to)) << plexorclient::callStateName(to) << " has no row";
    }
    // Idle has no row, and a repeat of it is refused as well: an application is told once that a
    // call ended.
    EXPECT_FALSE(mayFollow(kIdle, kIdle));
    EXPECT_FALSE(mayFollow(kIdle, kConnected));
}

// What one application heard on one of the driver's lines, so many seconds
// into the run; a close forgets the line's calls.
struct HeardAt {
    // Index into the test's two books: 0 or 1.
    int app;
    // The driver's number for the line, passed to the book beside the event. The events themselves
    // carry line id 5 whichever line this names, so rows that use two lines give the calls
    // different legs.
    int line;
    Heard heard;
    int second;
    // When set, the heard event is a placeholder and is not given to the book.
    bool close = false;
};
// One row of the test on ends: what both applications heard, the second at which the books are
// compared, and the calls that should by then be reported as still up.
struct EndCase {
    const char* name;
    std::vector<HeardAt> events;
    int checkedAt;
    std::vector<std::pair<int, uint32_t>> leftUp;   // application and leg reported
};

// A second leg of the same call: the rows using it keep global handle 7, so an end must be matched
// by leg and not by the call's global handle alone.
constexpr uint32_t kOtherLeg = 33554435;
// How long one application may lag behind another in hearing an end. With the end at second 1, a
// check at 5 is 4 seconds on and reports nothing; a check at 20 is 19 seconds on and reports the
// call.
constexpr auto kEndBound = std::chrono::seconds(10);

// The rows on reused handles turn on what follows the end. In the late one, application 0 hears
// Idle at 1 and a new call at 3, and application 1 hears the old Idle only at 4 and the new call
// at 5. That Idle at 4 must not count as the end of application 0's new call, so nothing is
// reported at 20. In the last row the reopened line hears Existing, not New, so it is still the
// call that ended at 1 and is reported.
const EndCase kEndCases[] = {
    {"a call ended at one application and left up at another",
     {{0, 1, {Kind::New, kDialtone}, 0}, {1, 1, {Kind::New, kDialtone}, 0}, {0, 1, {Kind::State, kIdle}, 1}},
     20, {{1, 33554433}}},
    {"one still within the bound",
     {{0, 1, {Kind::New, kDialtone}, 0}, {1, 1, {Kind::New, kDialtone}, 0}, {0, 1, {Kind::State, kIdle}, 1}},
     5, {}},
    {"a call ended at both",
     {{0, 1, {Kind::New, kDialtone}, 0}, {1, 1, {Kind::New, kDialtone}, 0}, {0, 1, {Kind::State, kIdle}, 1},
      {1, 1, {Kind::State, kIdle}, 2}},
     20, {}},
    {"a node started again makes a new call under the ended call's handles",
     {{0, 1, {Kind::New, kDialtone}, 0}, {1, 1, {Kind::New, kDialtone}, 0}, {0, 1, {Kind::State, kIdle}, 1},
      {1, 1, {Kind::State, kIdle}, 1}, {0, 1, {Kind::New, kDialtone}, 3}, {0, 1, {Kind::State, kDialing}, 3},
      {0, 1, {Kind::State, kBusy}, 3}, {1, 1, {Kind::New, kDialtone}, 3}, {1, 1, {Kind::State, kDialing}, 3},
      {1, 1, {Kind::State, kBusy}, 3}},
     20, {}},
    {"that new call's end is waited for in its turn",
     {{0, 1, {Kind::New, kDialtone}, 0}, {1, 1, {Kind::New, kDialtone}, 0}, {0, 1, {Kind::State, kIdle}, 1},
      {1, 1, {Kind::State, kIdle}, 1}, {0, 1, {Kind::New, kDialtone}, 3}, {1, 1, {Kind::New, kDialtone}, 3},
      {0, 1, {Kind::State, kIdle}, 5}},
     20, {{1, 33554433}}},
    {"the old call's end heard late does not stand for the new call's",
     {{0, 1, {Kind::New, kDialtone}, 0}, {1, 1, {Kind::New, kDialtone}, 0}, {0, 1, {Kind::State, kIdle}, 1},
      {0, 1, {Kind::New, kDialtone}, 3}, {1, 1, {Kind::State, kIdle}, 4}, {1, 1, {Kind::New, kDialtone}, 5}},
     20, {}},
    {"one leg of a call with two on the line ended",
     {{0, 1, {Kind::New, kDialtone}, 0}, {0, 1, {Kind::New, kOffering, 7, kOtherLeg}, 0},
      {1, 1, {Kind::New, kDialtone}, 0}, {1, 1, {Kind::New, kOffering, 7, kOtherLeg}, 0},
      {0, 1, {Kind::State, kIdle}, 1}, {1, 1, {Kind::State, kIdle}, 1}},
     20, {}},
    {"the call ended on one line and up on another",
     {{0, 1, {Kind::New, kDialtone}, 0}, {0, 2, {Kind::New, kOffering, 7, kOtherLeg}, 0},
      {1, 1, {Kind::New, kDialtone}, 0}, {1, 2, {Kind::New, kOffering, 7, kOtherLeg}, 0},
      {0, 1, {Kind::State, kIdle}, 1}, {1, 1, {Kind::State, kIdle}, 1}},
     20, {}},
    {"an ended call announced again as existing at a line opened after",
     {{0, 1, {Kind::New, kDialtone}, 0}, {1, 1, {Kind::New, kDialtone}, 0}, {0, 1, {Kind::State, kIdle}, 1},
      {1, 1, {}, 2, true}, {1, 1, {Kind::Existing, kDialing}, 3}},
     20, {{1, 33554433}}},
};

// Replays each row into two books that share one record of ends, then asks that record which calls
// either book still has up past the bound.
TEST(RandomizedModel, ACallEndedAtOneApplicationIsHeldUpAtAnotherOnlyWhileItIsTheSameCall)
{
    // Any fixed origin will do, as the times are only compared with each other; the test never
    // reads the real clock or sleeps.
    const Clock::time_point start{};
    for (const EndCase& c : kEndCases) {
        SCOPED_TRACE(c.name);
        std::vector<CallBook> books{CallBook(0), CallBook(1)};
        // Shared by both books: an end noted from one application is what the other's calls are
        // measured against.
        EndedCalls ended;
        std::vector<std::string> violations;
        for (const HeardAt& h : c.events) {
            CallBook& book = books[static_cast<size_t>(h.app)];
            if (h.close) {
                // Without this the Existing after the reopening would break as a call "already
                // had", since that application never heard the call's Idle.
                book.forgetLine(h.line);
                continue;
            }
            const auto at = start + std::chrono::seconds(h.second);
            // The book takes the event before the end is noted below, so the record handed on is
            // already Idle.
            book.take(*eventOf(h.heard), h.line, violations, at);
            // The state event names no global handle, so the end is noted from the book's record,
            // found by the driver's line and the leg. This relies on the book keeping ended calls.
            if (h.heard.kind == Kind::State && h.heard.state == kIdle)
                for (const auto& [key, r] : book.calls())
                    if (r.line == h.line && r.handle[1] == h.heard.leg) ended.ended(r, at);
        }
        // The rows must be sound sequences for each application by itself; otherwise a wrong list
        // of calls left up could come from a broken row.
        ASSERT_TRUE(violations.empty()) << violations.front();
        const auto now = start + std::chrono::seconds(c.checkedAt);
        // Filled from application 0's book first, then application 1's, and compared in that
        // order, so a row expecting several calls must list them the same way.
        std::vector<std::pair<int, uint32_t>> leftUp;
        for (const CallBook& book : books)
            for (const CallRecord& r : ended.unended(book, now, kEndBound))
                leftUp.push_back({&book == &books[0] ? 0 : 1, r.handle[1]});
        EXPECT_EQ(leftUp, c.leftUp);
        // Each is reported once: past the bound the end is forgotten.
        ended.expire(now, kEndBound);
        // Asked again at the same moment, the books must yield nothing, though the calls are still
        // up in them.
        for (const CallBook& book : books) EXPECT_TRUE(ended.unended(book, now, kEndBound).empty());
    }
}

// The driver's table of the changes a client may see on a line is the
// stand-in's table of the changes it sends, state by state: a change the
// stand-in learns fails here until the driver knows it too, and the other
// way round.
TEST(RandomizedTable, IsTheStandInsTableOfStateChanges)
{
    std::map<uint32_t, std::set<uint32_t>> standIn;
    for (const simcallstates::Change& c : simcallstates::kChanges) {
        std::set<uint32_t>& to = standIn[static_cast<uint32_t>(c.from)];
        for (CtiCallState s : c.to)
            if (s != CtiUnknownState) to.insert(static_cast<uint32_t>(s));
    }
    for (const auto& [from, to] : standIn) {
        const auto it = transitions().find(from);
        // Stops the test before the iterator is used, since a missing row leaves nothing to
        // compare.
        ASSERT_NE(it, transitions().end()) << "the driver has no changes from " << plexorclient::callStateName(from);
        for (uint32_t s : to)
            EXPECT_TRUE(it->second.count(s)) << "the stand-in sends " << plexorclient::callStateName(s) << " after "
                                             << plexorclient::callStateName(from) << "; the driver does not know it";
        for (uint32_t s : it->second)
            EXPECT_TRUE(to.count(s)) << "the driver takes " << plexorclient::callStateName(s) << " after "
                                     << plexorclient::callStateName(from) << "; the stand-in never sends it";
    }
    for (const auto& [from, to] : transitions())
        EXPECT_TRUE(standIn.count(from)) << "the stand-in has no changes from " << plexorclient::callStateName(from);
    // Both read a repeat and Idle alike.
    for (uint32_t s = kIdle; s <= kProgressing; ++s) {
        // Asks the two functions instead of the tables, as a repeat may be allowed without
        // standing in a row. Only agreement is checked here, not which answer is right. The loop
        // goes by number from kIdle to kProgressing, so a state numbered outside that range is not
        // compared.
        EXPECT_EQ(mayFollow(s, s), simcallstates::mayFollow(static_cast<CtiCallState>(s), static_cast<CtiCallState>(s)));
        EXPECT_EQ(mayFollow(s, kIdle),
                  simcallstates::mayFollow(static_cast<CtiCallState>(s), CtiIdleState));
    }
}

}  // namespace

namespace {

// A failover: line 0's calls heard under its old handle (line id 5), then
// listed by the new server under the line's new handle (line id 9), then
// what it hears there.
constexpr uint32_t kNewLineId = 9;
// kLegA is the leg a Heard has by default, so rows that name no leg speak of this call. The order
// of the numbers matters too: the book's calls are read in key order, which puts kLegB before
// kLegD in the expected lists.
constexpr uint32_t kLegA = 33554433, kLegB = 33554440, kLegC = 33554441, kLegD = 33554442;
struct Listed {
    uint32_t leg, global, state;
};
// One row of the failover test. Fields left out stand for nothing heard, listed, moved, ended or
// appeared, and each is still checked: an unexpected call or end fails the row.
struct ReconcileCase {
    const char* name;
    std::vector<Heard> before;
    std::vector<Listed> listed;
    std::vector<Heard> after;
    // Set to the old id, 5, by the row that checks that the line's former handle is dead after the
    // failover.
    uint32_t afterLineId = kNewLineId;
    // The line's calls up at the end, by leg and state; old leg to new leg
    // of each continued call; how many ended, how many appeared.
    std::vector<std::pair<uint32_t, uint32_t>> up;
    // In the order in which the new server lists the calls, not the order in which the line first
    // heard them.
    std::vector<std::pair<uint32_t, uint32_t>> moved;
    size_t ended = 0;
    int appeared = 0;
    const char* broken = "";
};

// The row with two held calls shows why state cannot tell them apart: both are on hold, and the
// list gives global 8 as kLegD before global 7 as kLegB. Matching by global handle yields C to D
// and A to B; matching by state or position could swap them. The broken rows also fix what remains
// after a break: a call listed in a state that may not follow still takes that state, and one
// listed twice is moved once.
const ReconcileCase kReconcileCases[] = {
    {.name = "a call listed under its own leg goes on in its state",
     .before = {{Kind::New, kDialtone}, {Kind::State, kDialing}, {Kind::State, kConnected}},
     .listed = {{kLegA, 7, kConnected}},
     .up = {{kLegA, kConnected}},
     .moved = {{kLegA, kLegA}}},
    {.name = "a call listed under a new leg is told by its global handle",
     .before = {{Kind::New, kOffering}, {Kind::State, kConnected}, {Kind::State, kOnhold}},
     .listed = {{kLegB, 7, kOnhold}},
     .after = {{Kind::State, kConnected, 7, kLegB}, {Kind::State, kIdle, 7, kLegB}},
     .moved = {{kLegA, kLegB}}},
    {.name = "two held calls on one line told apart by their identity, not their state",
     .before = {{Kind::New, kOffering, 7, kLegA}, {Kind::State, kConnected, 7, kLegA}, {Kind::State, kOnhold, 7, kLegA},
                {Kind::New, kOffering, 8, kLegC}, {Kind::State, kConnected, 8, kLegC}, {Kind::State, kOnhold, 8, kLegC}},
     .listed = {{kLegD, 8, kOnhold}, {kLegB, 7, kOnhold}},
     .up = {{kLegB, kOnhold}, {kLegD, kOnhold}},
     .moved = {{kLegC, kLegD}, {kLegA, kLegB}}},
    {.name = "a call in a new state it may have reached meanwhile",
     .before = {{Kind::New, kOffering}},
     .listed = {{kLegA, 7, kConnected}},
     .up = {{kLegA, kConnected}},
     .moved = {{kLegA, kLegA}}},
    {.name = "a call not listed ends",
     .before = {{Kind::New, kDialtone}, {Kind::State, kDialing}},
     .ended = 1},
    {.name = "a call not listed ends and its old handle hears nothing more",
     .before = {{Kind::New, kDialtone}},
     .after = {{Kind::State, kIdle}},
     .afterLineId = 5,
     .ended = 1,
     .broken = "before its new-call or existing-call event"},
    {.name = "a call ended before the loss is forgotten, not ended again",
     .before = {{Kind::New, kDialtone}, {Kind::State, kIdle}}},
    {.name = "a listed call the line did not have appears",
     .listed = {{kLegA, 9, kOffering}},
     .up = {{kLegA, kOffering}},
     .appeared = 1},
    {.name = "a continued call listed in a state that may not follow its own",
     .before = {{Kind::New, kDialtone}, {Kind::State, kDialing}},
     .listed = {{kLegA, 7, kOnhold}},
     .up = {{kLegA, kOnhold}},
     .moved = {{kLegA, kLegA}},
     .broken = "may not follow"},
    {.name = "a call listed twice",
     .before = {{Kind::New, kOffering}},
     .listed = {{kLegA, 7, kOffering}, {kLegA, 7, kOffering}},
     .up = {{kLegA, kOffering}},
     .moved = {{kLegA, kLegA}},
     .broken = "twice"},
    {.name = "a continued call listed Idle",
     .before = {{Kind::New, kOffering}},
     .listed = {{kLegA, 7, kIdle}},
     .moved = {{kLegA, kLegA}},
     .broken = "after the failover Idle"},
};

// Each row goes through three stages on one book: calls heard under the old handle, the new
// server's list reconciled in one go, then events under the handle the row names.
TEST(RandomizedModel, AFailedOverLineKeepsEachListedCallByItsIdentityAndEndsTheRest)
{
    for (const ReconcileCase& c : kReconcileCases) {
        SCOPED_TRACE(c.name);
        CallBook book(0);
        std::vector<std::string> violations;
        for (const Heard& h : c.before) book.take(*eventOf(h), 0, violations);
        // Checked before the reconcile, so that a violation found later comes from the list or
        // from what was heard after it.
        ASSERT_TRUE(violations.empty()) << violations.front();
        // Owns the listed events; the vector beside it only borrows them. The pointers survive the
        // vector's growth, as only the unique_ptrs move, and both vectors must outlive the
        // reconcile.
        std::vector<std::unique_ptr<CCtiApiObject>> events;
        std::vector<const CCtiApiLineExistingCallEvent*> listed;
        for (const Listed& l : c.listed) {
            events.push_back(eventOf({Kind::Existing, l.state, l.global, l.leg}, kNewLineId));
            // The cast holds because eventOf builds exactly this class for Kind::Existing.
            listed.push_back(static_cast<const CCtiApiLineExistingCallEvent*>(events.back().get()));
        }
        // The list must be handed over whole: a call missing from it is one that ended, which
        // cannot be told from a part of the list.
        const auto r = book.reconcile(0, kNewLineId, listed, violations);
        for (const Heard& h : c.after) book.take(*eventOf(h, c.afterLineId), 0, violations);
        if (*c.broken == '\0') {
            EXPECT_TRUE(violations.empty()) << violations.front();
        } else {
            ASSERT_FALSE(violations.empty());
            EXPECT_NE(violations.front().find(c.broken), std::string::npos) << violations.front();
        }
        std::vector<std::pair<uint32_t, uint32_t>> up, moved;
        for (const auto& [key, call] : book.calls()) {
            // Asked of Idle records too, so a call that ended before the loss must be gone from
            // the book and not merely left out of the new line's calls.
            EXPECT_EQ(std::get<1>(key), kNewLineId) << "a call left under the line's old handle";
            // A call that ended after the failover is still in the book, so it is skipped here.
            // The row whose call moves to kLegB and then goes Idle expects a move but no call up.
            if (!call.idle()) up.emplace_back(call.handle[1], call.state());
        }
        for (const auto& [was, is] : r.moved) moved.emplace_back(was.mCallLegId, is.mCallLegId);
        EXPECT_EQ(up, c.up);
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(r.ended.size(), c.ended);
        // The book itself ends the calls that were not listed: no Idle event arrives for them, yet
        // the records it returns must already be Idle.
        for (const CallRecord& e : r.ended) EXPECT_TRUE(e.idle());
        EXPECT_EQ(r.appeared, c.appeared);
    }
}

}  // namespace
