// The session's call park and pickup: the park-number enumeration against a
// probe in the park manager's place, park-number lines registered there,
// park notices turned into call events, the park, unpark and pickup
// answers, park status events, pickup alerts and closed registrations.

#include <string>
#include <vector>

#include "CtiInterface/CtiInterface_Provider.h"
#include "db/DbSettings.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"
#include "support/qbe/QbeMessages.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

// Plays the client and the park manager around one session. Client requests go in mostly as
// signals, the probe records what the session asks of the park manager, and the tests send that
// manager's answers by hand. A fetch starts the query, pages then fill a queue in the session, and
// fetches are answered from it. Opening a park-number line depends on this, because the session
// accepts only numbers a page has brought; registeredLine() runs that whole path for the tests
// that start from an open line.
constexpr uint32_t kPduInfo = 146, kPduFetch = 148, kPduClose = 150;
constexpr uint32_t kPduLineOpen = 38, kPduLineClose = 42, kPduNewCall = 48, kPduExistingCall = 49;
// Call states as this client version gets them.
constexpr uint32_t kPduCallState = 281;
constexpr uint32_t kPduPark = 142, kPduUnpark = 144, kPduPickup = 258, kPduParkStatus = 254;
constexpr uint32_t kPduPickupClosed = 263, kPduPickupAlert = 264;
// A failed page reaches the client with this result, whatever code the park manager gave.
constexpr uint32_t kGenericFailure = 0x8CCC0000;
// Timeouts of 4 s (login) and 1 s (request) allow two list-fetch time-outs
// well within the client's heartbeat.
constexpr unsigned kLoginTimeoutSeconds = 4;
// The timer test divides this by 1000 to get whole seconds, so it has to stay a multiple of 1000.
constexpr int64_t kFetchTimeoutMs = 1000;

// A frame that does not decode fails the test with the reason and gives an empty optional, so
// callers check it before reading fields.
std::optional<qbetest::Message> decoded(const Written& w)
{
    std::string why;
    auto m = qbetest::decode(std::string(w.bytes.begin(), w.bytes.end()), &why);
    EXPECT_TRUE(m.has_value()) << why;
    return m;
}

// The monitor permission is on from the start; the first test turns it off for its denied case and
// back on afterwards.
class Park : public CallSession {
protected:
    void SetUp() override
    {
        CallSession::SetUp();
        session()->userSettings().mbCallParkDnMonitor = true;
    }
    // What the probe has received survives clearAll(), which drops only the session's own output.
    // Tests either clear received themselves or count requests cumulatively.
    Probe& parkManager() { return probe("CTICallParkManager"); }
    // Gives the new enumeration's handle, or 0 when no info answer was written. Handles start at
    // 1, so 0 cannot be mistaken for one.
    uint32_t openEnumeration(uint32_t requestId = 1)
    {
        CtiCallParkMonitorDNInfoReq r;
        r.mAsyncResp = requestId;
        sendSignal(r);
        const std::vector<Written> w = writtenWithPdu(kPduInfo);
        // The last answer is taken, since those of earlier enumerations may still be among the
        // written frames.
        return w.empty() ? 0 : w.back().word(40);
    }
    // Nothing is returned, because the answer may come at once, with a later page, at a timer
    // expiry or not at all. Read it with fetchAnswers() or failures().
    void fetch(uint32_t handle, uint32_t count, uint32_t requestId)
    {
        CtiCallParkMonitorDNFetchReq r;
        r.mEnumerationHandle = handle;
        r.mNumDevices = count;
        r.mAsyncResp = requestId;
        sendSignal(r);
    }
    // A page of numbers first, first + 1, ... on node 1 (odd) or 2 (even).
    void page(uint32_t handle, uint32_t first, uint32_t rows, bool more, uint32_t result = 0)
    {
        CtiCallParkRetrieveParkDNRes p;
        p.mEnumerationHandle = handle;
        // page(h, 1001, 2, false) gives 1001 on node 1 with identifier 0x400003E9 and 1002 on node
        // 2 with 0x400003EA. Callers keep rows at 50 or below.
        for (uint32_t i = 0; i < rows; ++i) {
            p.mParkDNList[i] = std::to_string(first + i).c_str();
            p.mNodeIdList[i] = (first + i) % 2 ? 1 : 2;
            p.mPartitionList[i] = "ParkPT";
            p.mUniqueIdentifierList[i] = 0x40000000 + first + i;
        }
        p.mNumDevices = rows;
        p.mbMore = more;
        // A result other than 0 makes it a failed page; those are sent with no rows.
        p.mResult = result;
        sendSignal(p);
    }
    // The fetch answers written so far: (request id, numbers, more).
    struct FetchAnswer {
        uint32_t requestId;
        std::vector<std::string> numbers;
        bool more;
    };
    // Lists only fetch responses, in the order written. A fetch that failed is found in failures()
    // instead.
    std::vector<FetchAnswer> fetchAnswers()
    {
        std::vector<FetchAnswer> out;
        for (const Written& w : writtenWithPdu(kPduFetch)) {
            const auto m = decoded(w);
            FetchAnswer a{w.requestId(), {}, w.word(56) != 0};
            // If the frame did not decode, the loop is skipped and the answer is still listed
            // without numbers, so the counts in the tests stay true.
            for (uint32_t i = 0; m && i < m->count("ApiParkDNInfo"); ++i)
                a.numbers.push_back(m->text("ApiParkDNInfo[" + std::to_string(i) + "].mParkDn"));
            out.push_back(a);
        }
        return out;
    }
    std::vector<Written> failures() { return writtenWithPdu(kPduFailure); }
    // Opens a park-number line as the client's frame would; the answer is the park manager's to give.
    void openParkLine(uint32_t requestId, const char* device, const char* dn, const char* partition)
    {
        // The session tells a park-number open from an ordinary one by the device name; number and
        // partition are then looked up among the pages received.
        CtiLineOpenLineReq r;
        r.mAsyncResp = requestId;
        r.mCtiInterface = sessionPid;
        r.mDeviceName = device;
        r.mLinePatt = dn;
        r.mLinePartition = partition;
        sendSignal(r);
    }
    // A registered park-number line for 1001 in ParkPT.
    CCtiApiLineHandle registeredLine()
    {
        // The page has to come before the open, or 1001 would be unknown and the open refused. It
        // holds 1001 and 1002.
        const uint32_t h = openEnumeration();
        fetch(h, 10, 2);
        page(h, 1001, 2, false);
        openParkLine(3, "CtiParkDevice", "1001", "ParkPT");
        const auto regs = parkManager().named("CtiRegisterParkDNMonitorReq");
        // EXPECT with an early return, since an ASSERT cannot be used in a function that returns a
        // value. On failure the caller gets an empty handle.
        EXPECT_EQ(regs.size(), 1u);
        if (regs.empty()) return {};
        // The session picks the line handle and sends it in the registration, so the answer must
        // repeat it for the line to be found.
        const auto line = static_cast<const CtiRegisterParkDNMonitorReq&>(*regs.back()).mLineHandle;
        CtiRegisterParkDNMonitorRes ok;
        ok.mAsyncResp = 3;
        ok.mLineHandle = line;
        sendSignal(ok);
        // Both records are emptied, so callers count registrations, unregistrations and frames
        // from zero.
        parkManager().received.clear();
        clearAll();
        return line;
    }
};

}  // namespace

// ---------------------------------------------------------------- enumeration

TEST_F(Park, AnInfoRequestIsRefusedForAnotherTypeOrWithoutThePermissionAndNumbersEachEnumeration)
{
    CtiCallParkMonitorDNInfoReq lss;
    lss.mAsyncResp = 7;
    // The permission is still on here, so only the type can be the cause.
    lss.mMonitorDNType = CtiMonitorDNType_LSS;
    sendSignal(lss);
    Written w = onlyFrame(kPduFailure);
    EXPECT_EQ(w.result(), 0x8CCC0084u);
    EXPECT_EQ(failureText(w), "invalid Monitor DN type.");

    clearAll();
    session()->userSettings().mbCallParkDnMonitor = false;
    CtiCallParkMonitorDNInfoReq denied;
    denied.mAsyncResp = 8;
    sendSignal(denied);
    w = onlyFrame(kPduFailure);
    EXPECT_EQ(w.result(), 0x8CCC0018u);
    EXPECT_EQ(failureText(w), "No Permission to monitor Park DN");

    // The two refused requests took no number: the first enumeration that is accepted gets 1 and
    // the next 2.
    session()->userSettings().mbCallParkDnMonitor = true;
    clearAll();
    EXPECT_EQ(openEnumeration(9), 1u);
    clearAll();
    EXPECT_EQ(openEnumeration(10), 2u);
}

TEST_F(Park, PagesOfThreeAnswerFetchesOfThreeAndTheLastAnswerEndsTheList)
{
    const uint32_t h = openEnumeration();
    // The first fetch starts the query, and its count becomes the page size asked for. This stays
    // the only request to the park manager; further pages arrive unasked, as the count near the
    // end shows.
    fetch(h, 3, 20);
    auto asks = parkManager().named("CtiCallParkRetrieveParkDNReq");
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(static_cast<const CtiCallParkRetrieveParkDNReq&>(*asks[0]).mNumDevices, 3u);
    EXPECT_EQ(static_cast<const CtiCallParkRetrieveParkDNReq&>(*asks[0]).mEnumerationHandle, h);
    EXPECT_TRUE(fetchAnswers().empty());

    page(h, 1000, 3, true);
    page(h, 1003, 3, true);   // only queued: no fetch waits
    fetch(h, 3, 21);          // waits for the next page
    // Numbers 1003 to 1005 are queued by now, yet fetch 21 has no answer: while the query still
    // runs, a fetch waits for the next page to arrive.
    EXPECT_EQ(fetchAnswers().size(), 1u);
    // This page releases fetch 21, which gets the queued 1003 to 1005. Its own 1006 and 1007 stay
    // behind, so that answer still says more.
    page(h, 1006, 2, false);
    fetch(h, 3, 22);   // the last page is in: answered at once
    // A fetch past the end is no error: it gets an empty list with more false.
    fetch(h, 3, 23);
    const auto answers = fetchAnswers();
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].requestId, 20u);
    EXPECT_EQ(answers[0].numbers, (std::vector<std::string>{"1000", "1001", "1002"}));
    EXPECT_TRUE(answers[0].more);
    EXPECT_EQ(answers[1].numbers, (std::vector<std::string>{"1003", "1004", "1005"}));
    EXPECT_TRUE(answers[1].more);
    EXPECT_EQ(answers[2].numbers, (std::vector<std::string>{"1006", "1007"}));
    EXPECT_FALSE(answers[2].more);
    EXPECT_EQ(answers[3].requestId, 23u);
    EXPECT_TRUE(answers[3].numbers.empty());
    EXPECT_FALSE(answers[3].more);
    EXPECT_EQ(parkManager().named("CtiCallParkRetrieveParkDNReq").size(), 1u);
    EXPECT_TRUE(failures().empty());
}

TEST_F(Park, FetchSizesAndEmptyLists)
{
    struct Case {
        const char* name;
        uint32_t asked;          // the fetch's count
        uint32_t pageAsked;      // what the park manager is asked for
        uint32_t numbers;        // numbers the park manager holds
        uint32_t firstAnswer;    // numbers in the first answer
        bool firstMore;
    };
    // The second case shows that an empty last page still answers the waiting fetch, with no
    // numbers and more false.
    const Case cases[] = {
        {"0 is read as 50", 0, 50, 50, 50, false},
        {"no park numbers", 10, 10, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The probe keeps requests from the case before, which would upset the count of one below.
        parkManager().received.clear();
        clearAll();
        // Each case needs its own enumeration, as the previous one's list has already ended.
        const uint32_t h = openEnumeration();
        fetch(h, c.asked, 30);
        const auto asks = parkManager().named("CtiCallParkRetrieveParkDNReq");
        ASSERT_EQ(asks.size(), 1u);
        EXPECT_EQ(static_cast<const CtiCallParkRetrieveParkDNReq&>(*asks[0]).mNumDevices, c.pageAsked);
        // The park manager's pages hold 50 at most; the fetch waits for them all here.
        uint32_t sent = 0;
        // The body runs once even for 0 numbers, because the empty page is what releases the
        // fetch. For 50 numbers it sends one page of 50 with more false, since 50 < 50 does not
        // hold.
        do {
            const uint32_t rows = std::min(c.numbers - sent, 50u);
            page(h, 2000 + sent, rows, sent + rows < c.numbers);
            sent += rows;
        } while (sent < c.numbers);
        const auto answers = fetchAnswers();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].numbers.size(), c.firstAnswer);
        EXPECT_EQ(answers[0].more, c.firstMore);
    }
}

TEST_F(Park, AFetchGetsAtMostAHundred)
{
    const uint32_t h = openEnumeration();
    // The limit of a hundred applies to the answer only; the park manager is asked for the full
    // 150.
    fetch(h, 150, 35);
    EXPECT_EQ(static_cast<const CtiCallParkRetrieveParkDNReq&>(*parkManager().named("CtiCallParkRetrieveParkDNReq")[0])
                  .mNumDevices,
              150u);
    // Four pages bring 2000 to 2199. The first releases fetch 35 with 50 numbers and 150 stay
    // queued: fetch 36 takes 100 of them and fetch 37 the last 50.
    for (uint32_t first = 0; first < 200; first += 50) page(h, 2000 + first, 50, first + 50 < 200);
    fetch(h, 150, 36);
    fetch(h, 150, 37);
    const auto answers = fetchAnswers();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].numbers.size(), 50u);   // the first page answered the waiting fetch
    EXPECT_EQ(answers[1].numbers.size(), 100u);
    EXPECT_TRUE(answers[1].more);
    EXPECT_EQ(answers[2].numbers.size(), 50u);
    EXPECT_FALSE(answers[2].more);
}

TEST_F(Park, ASecondFetchReplacesTheWaitingOne)
{
    const uint32_t h = openEnumeration();
    // Only one fetch waits per enumeration. Request 40 gets no fetch answer, and the page goes to
    // 41 alone.
    fetch(h, 5, 40);
    fetch(h, 5, 41);
    page(h, 1000, 2, false);
    const auto answers = fetchAnswers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].requestId, 41u);
}

TEST_F(Park, AFailedPageFailsTheWaitingFetchOnly)
{
    const uint32_t h = openEnumeration();
    fetch(h, 5, 50);
    page(h, 0, 0, false, 0x8CCC0001);
    Written w = onlyFrame(kPduFailure);
    EXPECT_EQ(w.requestId(), 50u);
    // The park manager's 0x8CCC0001 does not reach the client; the session puts its generic
    // failure in its place.
    EXPECT_EQ(w.result(), kGenericFailure);
    EXPECT_EQ(failureText(w), "Monitor DN retrieval failed - DB Error.");

    // With no fetch waiting a failed page answers nobody.
    const uint32_t h2 = openEnumeration(51);
    // The good page answers fetch 52 first, so nothing waits when the failed one arrives.
    fetch(h2, 2, 52);
    page(h2, 1000, 2, true);
    clearAll();
    page(h2, 0, 0, false, 0x8CCC0001);
    EXPECT_TRUE(written().empty());
}

TEST_F(Park, UnknownHandlesAndTheClose)
{
    // No enumeration has been opened yet, so any handle is unknown.
    fetch(99, 5, 60);
    Written w = onlyFrame(kPduFailure);
    EXPECT_EQ(w.result(), 0x8CCC0004u);
    EXPECT_EQ(failureText(w), "Error invalid EnumHandle");

    clearAll();
    const uint32_t h = openEnumeration();
    // This fetch is never answered. It only starts the query, so that the close meets one still
    // running.
    fetch(h, 5, 61);
    clearAll();
    CtiCallParkMonitorDNCloseReq close;
    close.mEnumerationHandle = h;
    close.mAsyncResp = 62;
    sendSignal(close);   // while the query runs
    w = onlyFrame(kPduClose);
    EXPECT_EQ(w.requestId(), 62u);
    EXPECT_EQ(w.result(), 0u);
    clearAll();
    // The late page belongs to a closed enumeration and must not turn into an answer for fetch 61.
    page(h, 1000, 2, false);   // only traced
    EXPECT_TRUE(written().empty());
    // The first close removed the handle, so the same request now fails like one with a handle
    // that never existed.
    sendSignal(close);
    EXPECT_EQ(onlyFrame(kPduFailure).result(), 0x8CCC0004u);
}

TEST_F(Park, ANewEnumerationEmptiesWhatTheLastOneLeft)
{
    // The first enumeration is deliberately not closed. It leaves 1002 and 1003 queued, and they
    // must not show up in front of 3000.
    const uint32_t first = openEnumeration();
    fetch(first, 2, 70);
    page(first, 1000, 2, true);
    page(first, 1002, 2, true);   // queued
    const uint32_t second = openEnumeration(71);
    fetch(second, 10, 72);
    page(second, 3000, 1, false);
    const auto answers = fetchAnswers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].numbers, (std::vector<std::string>{"3000"}));
}

TEST_F(Park, TheListFetchTimerAnswersEachFetchOnceAndGivesUpAtTheLastExpiry)
{
    // Both time-outs are set before the first fetch, which starts the timer.
    MmmanService::setCTILoginRequestTimeout(kLoginTimeoutSeconds);
    MmmanService::setCTIRequestTimeout(kFetchTimeoutMs / 1000);
    const uint32_t h = openEnumeration();
    fetch(h, 5, 80);
    // 900 ms pass without an answer; the 100 ms after it complete the 1000 ms of the request
    // time-out.
    advanceMs(kFetchTimeoutMs - 100);
    EXPECT_TRUE(fetchAnswers().empty());   // not early
    advanceThrough(100);
    // The first expiry runs the answer step: the fetch gets what has come.
    auto answers = fetchAnswers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].requestId, 80u);
    // No page has come, so the list is empty, but more is true: the client is told to ask again,
    // not that the list has ended.
    EXPECT_TRUE(answers[0].more);
    // A page after it answers nobody twice.
    page(h, 1000, 2, true);
    EXPECT_EQ(fetchAnswers().size(), 1u);
    EXPECT_TRUE(failures().empty());

    // A fetch now waits on a query marked timed out.
    clearAll();
    // A fresh enumeration is brought to the same point: its first expiry answers fetch 78 and
    // leaves the query timed out with nothing waiting.
    const uint32_t h2 = openEnumeration(79);
    fetch(h2, 5, 78);
    advanceThrough(kFetchTimeoutMs);
    ASSERT_EQ(fetchAnswers().size(), 1u);
    clearAll();
    advanceThrough(kFetchTimeoutMs);   // nothing waits: no timer runs
    EXPECT_TRUE(written().empty());
    // The fetch on the timed-out query starts the timer again. Its expiry now gives a failure,
    // where the first one gave an empty answer.
    fetch(h2, 5, 81);
    advanceThrough(kFetchTimeoutMs);
    Written w = onlyFrame(kPduFailure);
    EXPECT_EQ(w.requestId(), 81u);
    EXPECT_EQ(failureText(w), "Query timed-out");
    clearAll();
    // One more expiry ends the enumeration. Request 81 is named a second time, with the other
    // text, and fetch 82 then finds the handle unknown.
    advanceThrough(kFetchTimeoutMs);
    w = onlyFrame(kPduFailure);
    EXPECT_EQ(w.requestId(), 81u);
    EXPECT_EQ(failureText(w), "Monitor DN retrieval failed - timeout.");
    clearAll();
    fetch(h2, 5, 82);   // the enumeration is gone
    EXPECT_EQ(onlyFrame(kPduFailure).result(), 0x8CCC0004u);
}

// ---------------------------------------------------------------- park-number lines

TEST_F(Park, AParkNumberLineIsOpenedFromItsRegistration)
{
    const uint32_t h = openEnumeration();
    fetch(h, 10, 2);
    page(h, 1001, 2, false);
    clearAll();
    // The device name matches whatever its letter case. The partition does not, as the next test
    // shows.
    openParkLine(3, "ctiparkDEVICE", "1001", "ParkPT");
    auto regs = parkManager().named("CtiRegisterParkDNMonitorReq");
    ASSERT_EQ(regs.size(), 1u);
    const auto& reg = static_cast<const CtiRegisterParkDNMonitorReq&>(*regs[0]);
    EXPECT_EQ(reg.mCtiInterface, sessionPid);
    // The handle is built by the session: its first half is the provider's id, and the line half
    // is the session's own choice.
    EXPECT_EQ(reg.mLineHandle.mCtiHandlerId, session()->providerId());
    EXPECT_EQ(std::string(reg.mParkDNToMonitor.c_str()), "1001");
    EXPECT_EQ(std::string(reg.mParkPartition.c_str()), "ParkPT");
    EXPECT_EQ(reg.mAsyncResp, 3u);
    EXPECT_TRUE(written().empty());   // answered from the registration
    // A park-number line is known to the park manager alone; the open must not also go to the
    // ordinary line manager.
    EXPECT_TRUE(atManager("CtiLineOpenLineReq").empty());

    CtiRegisterParkDNMonitorRes ok;
    ok.mAsyncResp = 3;
    ok.mLineHandle = reg.mLineHandle;
    sendSignal(ok);
    Written w = onlyFrame(kPduLineOpen);
    EXPECT_EQ(w.requestId(), 3u);
    EXPECT_EQ(w.result(), 0u);
    // The open answer gives the client both halves of the handle, at offsets 40 and 44, for use in
    // later requests.
    EXPECT_EQ(w.word(40), reg.mLineHandle.mCtiHandlerId);
    EXPECT_EQ(w.word(44), reg.mLineHandle.mApiLineId);

    // A second open of the number is a second line.
    openParkLine(4, "CtiParkDevice", "1001", "ParkPT");
    // The count is cumulative, the first registration being still in the probe's record. The new
    // one must carry a handle of its own, or the two lines could not be closed separately.
    regs = parkManager().named("CtiRegisterParkDNMonitorReq");
    ASSERT_EQ(regs.size(), 2u);
    EXPECT_NE(static_cast<const CtiRegisterParkDNMonitorReq&>(*regs[1]).mLineHandle, reg.mLineHandle);
}

TEST_F(Park, OpensThatAreNoParkNumberLines)
{
    const uint32_t h = openEnumeration();
    fetch(h, 10, 2);
    // Only 1001 in ParkPT is known to the session from here on.
    page(h, 1001, 1, false);
    struct Case {
        const char* name;
        const char* device;
        const char* dn;
        const char* partition;
        uint32_t result;
    };
    // The first two cases carry the park device's name and fail on the lookup. The third has one
    // character too many, so it is no park open at all and is refused as a device the client may
    // not use, with another result.
    const Case cases[] = {
        {"unknown number", "CtiParkDevice", "9999", "ParkPT", 0x8CCC0082},
        {"partition differs in case", "CtiParkDevice", "1001", "ParkPt", 0x8CCC0082},
        {"fourteen characters: an ordinary open", "CtiParkDevice1", "1001", "ParkPT", 0x8CCC0018},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parkManager().received.clear();
        clearAll();
        openParkLine(5, c.device, c.dn, c.partition);
        const Written w = onlyFrame(kPduFailure);
        EXPECT_EQ(w.result(), c.result);
        // Only the lookup failure has the park text, so it is checked for those two cases alone.
        if (c.result == 0x8CCC0082) { EXPECT_EQ(failureText(w), "not a Call Park DN."); }
        EXPECT_TRUE(parkManager().named("CtiRegisterParkDNMonitorReq").empty());
    }
}

TEST_F(Park, ARefusedRegistrationFailsTheOpenOnceAndLeavesNoLine)
{
    const uint32_t h = openEnumeration();
    fetch(h, 10, 2);
    page(h, 1001, 1, false);
    openParkLine(6, "CtiParkDevice", "1001", "ParkPT");
    const auto regs = parkManager().named("CtiRegisterParkDNMonitorReq");
    ASSERT_EQ(regs.size(), 1u);
    const auto line = static_cast<const CtiRegisterParkDNMonitorReq&>(*regs[0]).mLineHandle;
    clearAll();
    // The refusal carries the line handle too, so a session that stored it without looking at the
    // result would be caught by the close below.
    CtiRegisterParkDNMonitorRes refused;
    refused.mAsyncResp = 6;
    refused.mLineHandle = line;
    refused.mResult = 0x8CCC0082;
    sendSignal(refused);
    Written w = onlyFrame(kPduFailure);
    EXPECT_EQ(w.requestId(), 6u);
    EXPECT_EQ(w.result(), 0x8CCC0082u);
    EXPECT_EQ(failureText(w), "RegisterParkDNMonitorRequest failed.");
    EXPECT_TRUE(writtenWithPdu(kPduLineOpen).empty());

    // The handle never became the session's.
    clearAll();
    // Closing the refused handle fails as an unknown line, and the park manager is not asked to
    // unregister something it never registered.
    CtiLineCloseLineReq close;
    close.mAsyncResp = 7;
    close.mLineHandle = line;
    sendSignal(close);
    EXPECT_EQ(onlyFrame(kPduFailure).result(), 0x8CCC0071u);
    EXPECT_TRUE(parkManager().named("CtiUnRegisterParkDNMonitorReq").empty());
}

TEST_F(Park, TheCloseFollowsTheUnregistration)
{
    const CCtiApiLineHandle line = registeredLine();
    // An ordinary line close is used; the session sees from the handle that the line is a
    // park-number one and sends the unregistration instead. The client hears nothing until that is
    // answered.
    CtiLineCloseLineReq close;
    close.mAsyncResp = 8;
    close.mLineHandle = line;
    sendSignal(close);
    auto unregs = parkManager().named("CtiUnRegisterParkDNMonitorReq");
    ASSERT_EQ(unregs.size(), 1u);
    EXPECT_EQ(static_cast<const CtiUnRegisterParkDNMonitorReq&>(*unregs[0]).mLineHandle, line);
    EXPECT_TRUE(written().empty());
    EXPECT_TRUE(atManager("CtiLineCloseLineReq").empty());

    // The refusal is passed on with its own result. No text comes with it, so an empty one or the
    // placeholder is accepted.
    CtiUnRegisterParkDNMonitorRes refused;
    refused.mAsyncResp = 8;
    refused.mLineHandle = line;
    refused.mResult = 0x8CCC0083;
    sendSignal(refused);
    Written w = onlyFrame(kPduFailure);
    EXPECT_EQ(w.result(), 0x8CCC0083u);
    const std::string text = failureText(w);
    EXPECT_TRUE(text.empty() || text == "<none>") << text;

    // The line stays: its close goes again, and this time succeeds.
    clearAll();
    // The same handle is closed again under a new id, which ties the final answer to this attempt.
    // The count of two includes the refused one.
    close.mAsyncResp = 9;
    sendSignal(close);
    EXPECT_EQ(parkManager().named("CtiUnRegisterParkDNMonitorReq").size(), 2u);
    CtiUnRegisterParkDNMonitorRes ok;
    ok.mAsyncResp = 9;
    ok.mLineHandle = line;
    sendSignal(ok);
    // Only a successful unregistration gives the line-close answer, with both halves of the
    // handle.
    w = onlyFrame(kPduLineClose);
    EXPECT_EQ(w.requestId(), 9u);
    EXPECT_EQ(w.word(40), line.mCtiHandlerId);
    EXPECT_EQ(w.word(44), line.mApiLineId);
}

TEST_F(Park, TheCleanUpUnregistersTheParkNumberLinesStillOpen)
{
    // The client never closes this line. Closing the provider has to unregister it, or the park
    // manager would go on sending notices for it.
    const CCtiApiLineHandle line = registeredLine();
    CtiProviderCloseReq close;
    sendSignal(close);
    const auto unregs = parkManager().named("CtiUnRegisterParkDNMonitorReq");
    ASSERT_EQ(unregs.size(), 1u);
    EXPECT_EQ(static_cast<const CtiUnRegisterParkDNMonitorReq&>(*unregs[0]).mLineHandle, line);
}

// Counter 4 counts the park-number line from its registration until it
// goes, once, whichever of the close and the clean-up sees it go.
TEST_F(Park, TheOpenLinesCounterCountsEachParkNumberLineOnce)
{
    // Keeps a running balance of variable 4 and ignores the others, so counting a line twice shows
    // as 2 and counting it out twice as a negative number.
    struct OpenLines : DbCounters {
        int statsInit(ITrace*, const char*, bool) override { return 0; }
        int statsUpdate(int, int variable, StatAction action, const char*, long value) override
        {
            if (variable == 4 && action == INCREMENT) open += value;
            if (variable == 4 && action == DECREMENT) open -= value;
            return 0;
        }
        long open = 0;
    } counters;
    // The installed pointer refers to a local object. The guard is declared after it and so
    // destroyed before it, which takes the pointer away in time even when an ASSERT leaves the
    // test early.
    DbCounters::install(&counters);
    struct Uninstall {
        ~Uninstall() { DbCounters::install(nullptr); }
    } uninstall;

    // A refused registration is never counted.
    const uint32_t h = openEnumeration();
    fetch(h, 10, 2);
    page(h, 1001, 2, false);
    openParkLine(3, "CtiParkDevice", "1001", "ParkPT");
    auto regs = parkManager().named("CtiRegisterParkDNMonitorReq");
    ASSERT_EQ(regs.size(), 1u);
    CtiRegisterParkDNMonitorRes refused;
    refused.mAsyncResp = 3;
    refused.mLineHandle = static_cast<const CtiRegisterParkDNMonitorReq&>(*regs[0]).mLineHandle;
    refused.mResult = 0x8CCC0082;
    sendSignal(refused);
    EXPECT_EQ(counters.open, 0);

    // Two lines registered: two counted.
    CCtiApiLineHandle lines[2];
    // Both lines are opened on 1001, so the counter has to follow lines and not numbers.
    for (uint32_t i = 0; i < 2; ++i) {
        // With the record emptied, regs[0] is this round's registration and not the first line's.
        parkManager().received.clear();
        openParkLine(4 + i, "CtiParkDevice", "1001", "ParkPT");
        regs = parkManager().named("CtiRegisterParkDNMonitorReq");
        ASSERT_EQ(regs.size(), 1u);
        lines[i] = static_cast<const CtiRegisterParkDNMonitorReq&>(*regs[0]).mLineHandle;
        CtiRegisterParkDNMonitorRes ok;
        ok.mAsyncResp = 4 + i;
        ok.mLineHandle = lines[i];
        sendSignal(ok);
    }
    EXPECT_EQ(counters.open, 2);

    // A refused close leaves the line counted; one that succeeds counts it out.
    CtiLineCloseLineReq close;
    // The first attempt is refused and the balance stays at 2; the second succeeds and brings it
    // to 1.
    close.mAsyncResp = 8;
    close.mLineHandle = lines[0];
    sendSignal(close);
    CtiUnRegisterParkDNMonitorRes unreg;
    unreg.mAsyncResp = 8;
    unreg.mLineHandle = lines[0];
    unreg.mResult = 0x8CCC0083;
    sendSignal(unreg);
    EXPECT_EQ(counters.open, 2);
    close.mAsyncResp = 9;
    sendSignal(close);
    unreg.mAsyncResp = 9;
    // The answer object is used again, so the refusal has to be reset to success.
    unreg.mResult = 0;
    sendSignal(unreg);
    EXPECT_EQ(counters.open, 1);

    // The other line's close is still with the park manager when the
    // provider closes: the clean-up counts it out, its late answer does not.
    close.mAsyncResp = 10;
    close.mLineHandle = lines[1];
    sendSignal(close);
    CtiProviderCloseReq providerClose;
    sendSignal(providerClose);
    EXPECT_EQ(counters.open, 0);
    // The result is still 0 from the previous answer, so this is a successful unregistration that
    // comes too late. Were it counted as well, the balance would be -1.
    unreg.mAsyncResp = 10;
    unreg.mLineHandle = lines[1];
    sendSignal(unreg);
    EXPECT_EQ(counters.open, 0);
}

// ---------------------------------------------------------------- park notices

TEST_F(Park, ParkNoticesBecomeCallEventsOnTheParkNumberLine)
{
    const CCtiApiLineHandle line = registeredLine();
    // The frame list has to match exactly and in order, so an extra event fails as well. State and
    // reason describe the last frame of the list.
    struct Case {
        ParkEventType type;
        std::vector<uint32_t> pdus;
        uint32_t state;    // of the last event
        uint32_t reason;
    };
    // Only a new call gives two events, the call itself and then its state. The last three named
    // types all end in state 1 and are told apart only by reason: 10, 15 or 16. The value 5 gives
    // no event.
    const Case cases[] = {
        {ParkedCall_New, {kPduNewCall, kPduCallState}, 10, 10},
        {ParkedCall_Existing, {kPduExistingCall}, 10, 10},
        {ParkedCall_Disc, {kPduCallState}, 1, 10},
        {ParkedCall_Reversion, {kPduCallState}, 1, 15},
        {ParkedCall_Retrieve, {kPduCallState}, 1, 16},
        {static_cast<ParkEventType>(5), {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        clearAll();
        CtiCallParkNotify n;
        n.mDorvaneId = 1;
        n.mLineHandle = line;
        n.mGlobalCallHandle = CCtiApiGlobalCallHandle(1, 0x77);
        n.mCallHandle = CCtiApiCallHandle(1, 0x01000005);
        n.mCallingPartyInfo.dn = "1002";
        n.mCalledPartyInfo.dn = "1001";
        n.mParkEventType = c.type;
        sendSignal(n);
        std::vector<uint32_t> pdus;
        for (const Written& w : written()) pdus.push_back(w.pdu());
        EXPECT_EQ(pdus, c.pdus);
        // The last frame is read next, and there is none for a type that gives no event.
        if (c.pdus.empty()) continue;
        const auto m = decoded(written().back());
        ASSERT_TRUE(m);
        EXPECT_EQ(m->handle("mApiLineHandle"), std::make_pair(line.mCtiHandlerId, line.mApiLineId));
        if (c.type == ParkedCall_New) {
            const auto first = decoded(written().front());
            ASSERT_TRUE(first);
            // The new-call event starts at state 2; the call-state event behind it moves the call
            // to the 10 in the table.
            EXPECT_EQ(first->word("mState"), 2u);
            EXPECT_EQ(first->word("mReason"), 10u);
            EXPECT_EQ(first->text("mDeviceName"), "CtiParkDevice");
            // Read as four words of eight hex digits: 0, then the second half of the global call
            // handle, 0x77, then that of the call handle, 0x01000005, then 0.
            EXPECT_EQ(first->text("mUniqueProtocolCallRef"), "00000000000000770100000500000000");
        }
    }
}

// ---------------------------------------------------------------- park, unpark, pickup answers

TEST_F(Park, ParkAndUnparkAnswers)
{
    CtiLineCallParkRes park;
    park.mAsyncResp = 90;
    park.mCallParkDN = "1201";
    park.mParkPartition = "ParkPT";
    sendSignal(park);
    auto m = decoded(onlyFrame(kPduPark));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->word("mApiRequestID"), 90u);
    EXPECT_EQ(m->text("mParkDN"), "1201");
    EXPECT_EQ(m->text("mParkPartition"), "ParkPT");

    clearAll();
    // The same answer goes out again with only the result changed. A failure becomes a failure
    // frame, not a park response with a result in it.
    park.mResult = 0x8CCC0001;
    sendSignal(park);
    Written w = onlyFrame(kPduFailure);
    EXPECT_EQ(w.result(), 0x8CCC0001u);
    EXPECT_EQ(failureText(w), "CallParkRequest failed.");

    clearAll();
    CtiLineCallUnParkRes unpark;
    unpark.mAsyncResp = 91;
    // The unpark answer names the line and the call, but the response is checked by request id and
    // result alone.
    unpark.mLineHandle = ownLine;
    unpark.mCallHandle = CCtiApiCallHandle(1, 0x01000009);
    sendSignal(unpark);
    w = onlyFrame(kPduUnpark);
    EXPECT_EQ(w.requestId(), 91u);
    EXPECT_EQ(w.result(), 0u);

    clearAll();
    // Unpark failures follow the same rule as park failures, with a text of their own.
    unpark.mResult = 0x8CCC0076;
    sendSignal(unpark);
    w = onlyFrame(kPduFailure);
    EXPECT_EQ(failureText(w), "LineCallUnParkRequest failed.");
}

TEST_F(Park, TheUnparkRequestKeepsOnlyAParkNumberOfDialableCharacters)
{
    struct Case {
        const char* dn;
        const char* sent;
    };
    // Digits, the letters A to D in upper case and the signs *, # and + are kept. One other
    // character, such as the space in "12 1" or the lower-case a in "12a", empties the whole
    // number instead of being cut out.
    const Case cases[] = {{"1201", "1201"}, {"*#+ABCD09", "*#+ABCD09"}, {"12 1", ""}, {"12a", ""}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dn);
        clearAll();
        // The request is encoded as a client frame, so the number passes through the session's own
        // reading of the message.
        const std::string f = qbetest::encode(
            "LineUnParkCallRequest", qbetest::Message()
                                         .with("mApiRequestID", 95u)
                                         .with("mApiLineHandle", ownLine.mCtiHandlerId, ownLine.mApiLineId)
                                         .with("mNewGlobalCallHandle", 5u, 900u)
                                         .with("mParkDN", c.dn));
        sendFrame(std::vector<unsigned char>(f.begin(), f.end()));
        const auto sent = atManager("CtiLineCallUnParkReq");
        // The request goes on even when the number was emptied; the manager then gets an empty
        // called party.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(std::string(static_cast<const CtiLineCallUnParkReq&>(*sent[0]).mCallParms.calledParty.c_str()), c.sent);
    }
    clearAll();
    // The number is a good one this time, so the refusal can come only from the global call
    // handle, whose second half is 0 where the cases above had 900.
    const std::string f = qbetest::encode("LineUnParkCallRequest",
                                          qbetest::Message()
                                              .with("mApiRequestID", 96u)
                                              .with("mApiLineHandle", ownLine.mCtiHandlerId, ownLine.mApiLineId)
                                              .with("mNewGlobalCallHandle", 5u, 0u)
                                              .with("mParkDN", "1201"));
    sendFrame(std::vector<unsigned char>(f.begin(), f.end()));
    const Written w = onlyFrame(kPduFailure);
    EXPECT_EQ(w.requestId(), 96u);
    EXPECT_EQ(w.result(), 0x8CCC00B4u);
    EXPECT_EQ(failureText(w), "Illegal Global Handle");
    EXPECT_TRUE(atManager("CtiLineCallUnParkReq").empty());
}

TEST_F(Park, TheParkStatusEventCarriesTheNoticesFields)
{
    // The notice answers no request, so the event is found by its type and checked against the
    // values set here.
    CtiLineParkStatusEventNotify n;
    n.mLineHandle = ownLine;
    n.mGlobalCallHandle = CCtiApiGlobalCallHandle(1, 0x55);
    n.mTransactionId = "tx-1";
    n.mLineParkStatus = CtiLineParkStatus_Parked;
    n.mParkSlotDN = "1201";
    n.mParkSlotPartition = "ParkPT";
    n.mParkedPartyDN = "1002";
    n.mbExisting = true;
    sendSignal(n);
    const auto m = decoded(onlyFrame(kPduParkStatus));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->handle("mLineHandle"), std::make_pair(ownLine.mCtiHandlerId, ownLine.mApiLineId));
    EXPECT_EQ(m->handle("mglobalCallHandle"), std::make_pair(1u, 0x55u));
    EXPECT_EQ(m->text("mtransactionId"), "tx-1");
    // The parked status goes out as the number 2.
    EXPECT_EQ(m->word("mLineParkStatus"), 2u);
    EXPECT_EQ(m->text("mParkSlotDN"), "1201");
    EXPECT_EQ(m->text("mParkSlotPartition"), "ParkPT");
    EXPECT_EQ(m->text("mParkedPartyDN"), "1002");
    EXPECT_NE(m->word("mExisting"), 0u);
}

TEST_F(Park, PickupAnswerAlertAndClosedRegistration)
{
    CtiLineCallPickupResponse r;
    r.mAsyncResp = 100;
    r.mLineHandle = ownLine;
    // The call handle is set although the pickup failed, and it has to reach the client along with
    // the failing result.
    r.mGlobalCallHandle = CCtiApiGlobalCallHandle(1, 0x66);
    r.mResult = 0x8CCC009D;   // a failure keeps its own response
    sendSignal(r);
    auto m = decoded(onlyFrame(kPduPickup));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->word("mApiResult"), 0x8CCC009Du);
    EXPECT_EQ(m->handle("mGlobalCallHandle"), std::make_pair(1u, 0x66u));

    clearAll();
    // The alert names no line: the client gets the pickup group, the call and both parties.
    CtiProviderPickupAlertNotify alert;
    alert.mTransactionId = 12;
    alert.mCallPickupGroupNumber = "3000";
    alert.mCallPickupGroupPartition = "PT";
    alert.mGlobalCallHandle = CCtiApiGlobalCallHandle(1, 0x67);
    alert.mCallingPartyInfo.dn = "1001";
    alert.mCalledPartyInfo.dn = "1002";
    alert.mFarEndPointType = static_cast<CtiEndpointType>(1);
    sendSignal(alert);
    m = decoded(onlyFrame(kPduPickupAlert));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->word("mTransactionId"), 12u);
    EXPECT_EQ(m->text("mPickupGroupDN"), "3000");
    EXPECT_EQ(m->text("mPickupGroupPartition"), "PT");
    EXPECT_EQ(m->handle("mGlobalCallHandle"), std::make_pair(1u, 0x67u));
    EXPECT_EQ(m->text("mCallingPartyInfo.dn"), "1001");
    EXPECT_EQ(m->text("mCalledPartyInfo.dn"), "1002");
    EXPECT_EQ(m->word("mFarEndPointType"), 1u);

    clearAll();
    // The event tells the client which group's registration ended. The reason is passed on
    // unchanged and is not treated as a failed request.
    CtiProviderPickupNotificationRegistrationClosedEvent closed;
    closed.mPickupGroupDN = "3000";
    closed.mPickupGroupPartition = "PT";
    closed.mReason = 0x8CCC0100;
    sendSignal(closed);
    m = decoded(onlyFrame(kPduPickupClosed));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->word("mReason"), 0x8CCC0100u);
    EXPECT_EQ(m->text("mPickupGroupDN"), "3000");
}
