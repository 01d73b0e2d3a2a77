// The router's line enumeration (one query of the device's lines, from its
// station or the database, serving every open enumeration page by page)
// and its answer to requests for the device with its lines.

#include <functional>

#include "signals/SignalsDbWorker.h"
#include "signals/SignalsPlxrDevices.h"
#include "tests/server/devices/DeviceOwnerFixture.h"

namespace devtest {
namespace {

constexpr const char* kPhone = "SEPPHONE1";

CtiLineData line(uint32_t k)
{
    CtiLineData l;
    l.lineIdNumber = k;
    l.lineDir = ("1" + std::to_string(1000 + k)).c_str();
    return l;
}

// Ids run on without gaps from first, so lines(37, 36) gives 37 to 72, the second packet of a
// list. A count of 0 gives an empty vector.
std::vector<CtiLineData> lines(uint32_t first, uint32_t count)
{
    std::vector<CtiLineData> out;
    for (uint32_t k = 0; k < count; ++k) out.push_back(line(first + k));
    return out;
}

// A fetch response reduced to the values the tests compare. The defaulted equality lets a test
// check a session's whole page history at once, so an extra, missing or misordered page fails as
// surely as a wrong count.
struct Page {
    uint32_t requestId;
    uint32_t count;
    bool more;
    uint32_t result;
    uint32_t firstLine;   // line id of the first line, 0 when none
    bool operator==(const Page&) const = default;
};

// Lets a failed comparison print readable pages. std::hex stays set on the stream, so std::dec has
// to follow the result or the next page's counts would print in hexadecimal.
std::ostream& operator<<(std::ostream& o, const Page& p)
{
    return o << "{req " << p.requestId << ", " << p.count << " lines from " << p.firstLine << ", more " << p.more
             << ", 0x" << std::hex << p.result << std::dec << "}";
}

// Plays the parts around one acquired phone: the application sessions, the station and the
// database. Answers pile up until clearAll, so tests that loop over cases call it first. The
// router itself lives on between cases, so each case has to leave it with no query running, or the
// next startQuery would not see its registration status request.
class RouterEnumeration : public DeviceObjects {
protected:
    // The pkid is fixed here because the database query is expected to carry it. clearAll comes
    // last so that messages from the acquisition do not count in the tests.
    void SetUp() override
    {
        DeviceObjects::SetUp();
        acquirePhone(kPhone, [](DbSimpleDeviceServerRes& a) { a.mDevicePKID = "pkid-phone-1"; });
        clearAll();
    }

    // Session k opens an enumeration; the handle it is given.
    uint32_t openEnumeration(int k, uint32_t requestId = 1)
    {
        DeviceGetLinesReq q;
        q.mAsyncResp = requestId;
        q.mDeviceName = kPhone;
        fromApp(k, q);
        auto answers = toApp<DeviceGetLinesRes>(k);
        EXPECT_FALSE(answers.empty());
        // EXPECT does not leave the function, so the empty case needs its own return before back()
        // is used.
        if (answers.empty()) return 0;
        EXPECT_EQ(answers.back()->mAsyncResp, requestId);
        EXPECT_EQ(answers.back()->mResult, 0u);
        return answers.back()->mEnumerationHandle;
    }
    // Session k closes an enumeration; the result it is answered with.
    uint32_t closeEnumeration(int k, uint32_t handle, uint32_t requestId)
    {
        DeviceGetLinesCloseReq q;
        q.mAsyncResp = requestId;
        q.mEnumerationHandle = handle;
        fromApp(k, q);
        auto answers = toApp<DeviceGetLinesCloseRes>(k);
        if (answers.empty()) {
            ADD_FAILURE() << "the close was not answered";
            // All bits set cannot be mistaken for 0, the result a successful close gives.
            return ~0u;
        }
        EXPECT_EQ(answers.back()->mAsyncResp, requestId);
        return answers.back()->mResult;
    }
    // Asks for 100 lines, yet the pages expected in these tests hold at most 36: the page size
    // does not follow the requested count.
    void fetch(int k, uint32_t handle, uint32_t requestId)
    {
        DeviceGetLinesFetchReq q;
        q.mAsyncResp = requestId;
        q.mCount = 100;
        q.mEnumerationHandle = handle;
        fromApp(k, q);
    }
    // Returns the pages session k has received since the last clearAll, not just the new ones, and
    // checks on the way that each announced line count matches the list carried.
    std::vector<Page> pagesTo(int k)
    {
        std::vector<Page> out;
        for (const auto* p : toApp<DeviceGetLinesFetchRes>(k)) {
            EXPECT_EQ(p->mLineCountInThisPacket, p->LineInfolist.size());
            out.push_back({static_cast<uint32_t>(p->mAsyncResp), p->mLineCountInThisPacket, p->bMore, p->mResult,
                           p->LineInfolist.empty() ? 0u : p->LineInfolist.front().lineIdNumber});
        }
        return out;
    }
    size_t regStatusAsks() const { return regManager->named("CtiDeviceRegistrationStatusReq").size(); }
    std::vector<const DbDnReq*> dbQueries() const
    {
        std::vector<const DbDnReq*> out;
        // The cast is unchecked and relies on the name filter having picked out this signal type.
        for (const SdlSignal* s : dbAccess->named("DbDnReq")) out.push_back(static_cast<const DbDnReq*>(s));
        return out;
    }

    // Sends one packet of the station's line list. The tag is the handle of the enumeration the
    // query was sent for, and running is the cumulative count including this packet: the third
    // packet of a 100 line list carries 28 lines and says 100. The default count stands for the
    // real size of carried.
    void stationPacket(uint32_t tag, uint32_t total, uint32_t running, std::vector<CtiLineData> carried, bool more,
                       uint32_t count = 0xFFFFFFFF)
    {
        CtiDeviceLineAssignmentsRes a;
        a.mAsyncResp = tag;
        a.mTotalLines = total;
        a.mLineInfoSentSoFar = running;
        // The size must be read before the next statement moves the vector away.
        a.lineCountInThisPacket = count == 0xFFFFFFFF ? static_cast<uint32_t>(carried.size()) : count;
        a.mLineInfo = std::move(carried);
        a.bMore = more;
        fromStation(a);
    }
    // The database's counterpart of stationPacket. The tag travels in mSeqNumb instead of
    // mAsyncResp, and a nonzero result reports a failed read.
    void dbPacket(uint32_t tag, uint32_t total, uint32_t running, std::vector<CtiLineData> carried, bool more,
                  uint32_t result = 0)
    {
        CtiDbDnRes a;
        a.mSeqNumb = tag;
        a.varDbDnRes.mTotalLines = total;
        a.varDbDnRes.mLineInfoSentSoFar = running;
        // Taken before carried is moved from, as in stationPacket.
        a.varDbDnRes.lineCountInThisPacket = static_cast<uint32_t>(carried.size());
        a.varDbDnRes.mLineInfo = std::move(carried);
        a.varDbDnRes.bMore = more;
        a.varDbDnRes.mResult = result;
        from(dbAccess->processId(), a);
    }
    // The database's separate end-of-list signal. It carries no lines: alone it means a device
    // without lines, and the failed read cases send it after the packet with the error.
    void dbEnd(uint32_t tag)
    {
        DbNoMoreDns a;
        a.mSeqNumb = tag;
        from(dbAccess->processId(), a);
    }
    // A first fetch and the registration answer that starts the query.
    uint32_t startQuery(bool registered, uint32_t requestId = 11)
    {
        // This handle also becomes the tag of the query, so callers use the returned value both to
        // fetch and to tag the packets they send back.
        const uint32_t h = openEnumeration(0);
        fetch(0, h, requestId);
        // A first fetch does not go straight to a source: the router asks for the registration
        // status first. Exactly one request is expected, so earlier ones must have been cleared.
        EXPECT_EQ(regStatusAsks(), 1u);
        // The answer picks the source: a registered device's lines are asked of its station, an
        // unregistered one's of the database.
        answerRegStatus(kPhone, registered ? DeviceRegistration_Registered : DeviceRegistration_Unregistered);
        return h;
    }
    DeviceEventRouterImpl& router() { return *owner->router(kPhone); }
};

// ------------------------------------------------------------ pages

// An acquired device's router holds no enumeration record until one opens.
TEST_F(RouterEnumeration, ARouterMakesItsLineRecordAtItsFirstEnumeration)
{
    // made() yields null while there is no record, so this shows that acquiring the device alone
    // did not build one.
    EXPECT_EQ(router().mLineFetchTracker.made(), nullptr);
    const uint32_t h = startQuery(false);
    ASSERT_NE(router().mLineFetchTracker.made(), nullptr);
    EXPECT_EQ(router().mLineFetchTracker.get().mQueryTag, h);
}

// Fetch 11 is already waiting when the query starts and is answered by the first packet. Fetches
// 12 and 13 arrive when all 100 lines are held and are served from them, as 36 + 36 + 28.
TEST_F(RouterEnumeration, HundredLinesComeInPagesOf36FromTheDatabaseAndTheNextEnumerationQueriesAgain)
{
    const uint32_t h = startQuery(false);
    auto queries = dbQueries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(std::string(queries[0]->mDeviceName.c_str()), kPhone);
    EXPECT_EQ(std::string(queries[0]->mDevicePkid.c_str()), "pkid-phone-1");
    EXPECT_EQ(queries[0]->mSeqNumb, h);
    EXPECT_TRUE(links.to<CtiDeviceLineAssignmentsReq>(kNode).empty());

    dbPacket(h, 100, 36, lines(1, 36), true);
    dbPacket(h, 100, 72, lines(37, 36), true);
    dbPacket(h, 100, 100, lines(73, 28), false);
    fetch(0, h, 12);
    fetch(0, h, 13);
    EXPECT_EQ(pagesTo(0), (std::vector<Page>{{11, 36, true, 0, 1}, {12, 36, true, 0, 37}, {13, 28, false, 0, 73}}));
    // The last page alone takes the enumeration out of the table; the client has not closed it.
    EXPECT_TRUE(router().mLineFetchTracker.get().mEnumHandleToLineFetchInfoTable.empty());
    EXPECT_FALSE(router().mGetLinesQueryOutstanding);

    // The held lines are gone: the next enumeration asks again.
    const uint32_t next = openEnumeration(1, 2);
    fetch(1, next, 21);
    EXPECT_EQ(regStatusAsks(), 2u);
}

TEST_F(RouterEnumeration, TwoEnumerationsShareOneStationQueryEachAtItsOwnPosition)
{
    const uint32_t first = startQuery(true);
    auto asks = links.to<CtiDeviceLineAssignmentsReq>(kNode);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0]->mAsyncResp, first);
    EXPECT_EQ(asks[0]->mCtiInterface, owner->processId());
    EXPECT_EQ(std::string(asks[0]->mDeviceName.c_str()), kPhone);
    EXPECT_TRUE(dbQueries().empty());

    stationPacket(first, 100, 36, lines(1, 36), true);
    stationPacket(first, 100, 72, lines(37, 36), true);
    fetch(0, first, 12);
    const uint32_t second = openEnumeration(1, 3);
    fetch(1, second, 31);
    stationPacket(first, 100, 100, lines(73, 28), false);
    fetch(1, second, 32);
    fetch(1, second, 33);
    fetch(0, first, 13);

    EXPECT_EQ(links.to<CtiDeviceLineAssignmentsReq>(kNode).size(), 1u);
    EXPECT_EQ(regStatusAsks(), 1u);
    EXPECT_EQ(pagesTo(0), (std::vector<Page>{{11, 36, true, 0, 1}, {12, 36, true, 0, 37}, {13, 28, false, 0, 73}}));
    EXPECT_EQ(pagesTo(1), (std::vector<Page>{{31, 36, true, 0, 1}, {32, 36, true, 0, 37}, {33, 28, false, 0, 73}}));
}

// After page 11 all 36 received lines are delivered, but 50 are announced. Fetch 12 must neither
// get an empty page nor be taken as the end; the next packet answers it with the remaining 14.
TEST_F(RouterEnumeration, AFetchThatHasEveryReceivedLineWaitsForTheNextPacket)
{
    const uint32_t h = startQuery(true);
    stationPacket(h, 50, 36, lines(1, 36), true);
    fetch(0, h, 12);
    EXPECT_EQ(pagesTo(0).size(), 1u);
    stationPacket(h, 50, 50, lines(37, 14), false);
    EXPECT_EQ(pagesTo(0), (std::vector<Page>{{11, 36, true, 0, 1}, {12, 14, false, 0, 37}}));
}

// The two sources say "no lines" differently: the database by its end-of-list signal, the station
// by an empty packet with a total of 0 and no more to come. Either way both waiting fetches, of
// the two enumerations sharing the query, get one empty page marked as last.
TEST_F(RouterEnumeration, ADeviceWithoutLinesGetsOneEmptyLastPage)
{
    struct Case {
        const char* name;
        bool registered;
    };
    for (const Case& c : {Case{"database end of list", false}, Case{"station's empty list", true}}) {
        SCOPED_TRACE(c.name);
        clearAll();
        const uint32_t h = startQuery(c.registered);
        const uint32_t idle = openEnumeration(1, 4);
        fetch(1, idle, 41);
        if (c.registered)
            stationPacket(h, 0, 0, {}, false);
        else
            dbEnd(h);
        EXPECT_EQ(pagesTo(0), (std::vector<Page>{{11, 0, false, 0, 0}}));
        EXPECT_EQ(pagesTo(1), (std::vector<Page>{{41, 0, false, 0, 0}}));
        EXPECT_FALSE(router().mGetLinesQueryOutstanding);
        // A request left here could still time out after the query has ended.
        EXPECT_TRUE(router().mOutstandingDeviceRequests.empty());
    }
}

// The end is decided by the packet's "more" flag, not by the announced total. With 36 + 8 = 44
// lines held, fetch 12 gets the 8 as its last page; waiting for 80 would leave it without an
// answer.
TEST_F(RouterEnumeration, AQueryWhoseLastPacketLeavesFewerLinesThanAnnouncedEndsEveryEnumeration)
{
    // Total 80 announced, but the last packet ends the list at 44.
    const uint32_t h = startQuery(true);
    stationPacket(h, 80, 36, lines(1, 36), true);
    stationPacket(h, 80, 44, lines(37, 8), false);
    fetch(0, h, 12);
    EXPECT_EQ(pagesTo(0), (std::vector<Page>{{11, 36, true, 0, 1}, {12, 8, false, 0, 37}}));
    EXPECT_FALSE(router().mGetLinesQueryOutstanding);
}

TEST_F(RouterEnumeration, CloseAnswersZeroAndTheLastCloseDropsTheHeldLines)
{
    // This enumeration never fetches, so no query exists when it closes. Closing it first also
    // makes the later close of h the last one.
    const uint32_t never = openEnumeration(1, 5);
    EXPECT_EQ(closeEnumeration(1, never, 51), 0u);

    const uint32_t h = startQuery(true);
    stationPacket(h, 100, 36, lines(1, 36), true);
    // Only 36 of 100 lines have come, so this close ends a query that is still running.
    EXPECT_EQ(closeEnumeration(0, h, 52), 0u);
    EXPECT_FALSE(router().mGetLinesQueryOutstanding);
    EXPECT_TRUE(router().mLineFetchTracker.get().mLineInfo.empty());
}

TEST_F(RouterEnumeration, ClosingTheEnumerationAQueryIsTaggedWithAsksAgainForTheOthersStillOpen)
{
    for (const bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "station" : "database");
        clearAll();
        const uint32_t first = startQuery(registered);
        const uint32_t second = openEnumeration(1, 3);
        fetch(1, second, 31);
        // Hides the source so that both runs share one script; the announced total is 80
        // throughout.
        auto packet = [&](uint32_t tag, uint32_t running, std::vector<CtiLineData> carried, bool more) {
            if (registered)
                stationPacket(tag, 80, running, std::move(carried), more);
            else
                dbPacket(tag, 80, running, std::move(carried), more);
        };
        // Collects the tags of the queries sent so far in order of sending, from whichever source
        // this run uses.
        auto tags = [&] {
            std::vector<uint32_t> out;
            if (registered)
                for (const auto* a : links.to<CtiDeviceLineAssignmentsReq>(kNode)) out.push_back(a->mAsyncResp);
            else
                for (const DbDnReq* q : dbQueries()) out.push_back(q->mSeqNumb);
            return out;
        };
        packet(first, 36, lines(1, 36), true);
        fetch(1, second, 32);
        EXPECT_EQ(closeEnumeration(0, first, 19), 0u);
        // The packets tagged with the closed enumeration reach nobody now;
        // the lines are asked again under the one still open.
        EXPECT_EQ(tags(), (std::vector<uint32_t>{first, second}));
        // Cleared so that the check below sees only what the late packet adds.
        owner->unrouted.clear();
        packet(first, 72, lines(37, 36), true);
        EXPECT_FALSE(owner->unrouted.empty());

        packet(second, 36, lines(1, 36), true);
        packet(second, 72, lines(37, 36), true);
        packet(second, 80, lines(73, 8), false);
        fetch(1, second, 33);
        EXPECT_EQ(pagesTo(1), (std::vector<Page>{{31, 36, true, 0, 1}, {32, 36, true, 0, 37}, {33, 8, false, 0, 73}}));
        EXPECT_EQ(pagesTo(0), (std::vector<Page>{{11, 36, true, 0, 1}}));
        EXPECT_FALSE(router().mGetLinesQueryOutstanding);
    }
}

// ------------------------------------------------------------ failures

TEST_F(RouterEnumeration, PacketCountsThatDoNotFollowTheHeldLinesFailEveryEnumeration)
{
    // With 36 lines held, a packet's running count has to fit both them and what it carries. 73 is
    // 37 ahead, one more than a page; 30 is less than what is already held; 72 promises 36 new
    // lines while the packet carries 10.
    struct Case {
        const char* name;
        uint32_t running;
        uint32_t carried;
    };
    // After a first packet of 36 lines.
    for (const Case& c : {Case{"more than a page ahead", 36 + 37, 36}, Case{"behind the lines held", 30, 10},
                          Case{"ahead of what the packet carries", 36 + 36, 10}}) {
        SCOPED_TRACE(c.name);
        clearAll();
        const uint32_t h = startQuery(true);
        const uint32_t idle = openEnumeration(1, 6);
        // The first packet answers this fetch, so this enumeration has none waiting when the bad
        // packet arrives, whereas session 0 has fetch 12 waiting.
        fetch(1, idle, 61);
        stationPacket(h, 200, 36, lines(1, 36), true);
        fetch(0, h, 12);
        stationPacket(h, 200, c.running, lines(37, c.carried), true);
        // Both entries fail; the one without a waiting fetch at its next fetch.
        EXPECT_EQ(pagesTo(0), (std::vector<Page>{{11, 36, true, 0, 1}, {12, 0, false, 0x8CCC0001, 0}}));
        EXPECT_EQ(pagesTo(1), (std::vector<Page>{{61, 36, true, 0, 1}}));
        EXPECT_FALSE(router().mGetLinesQueryOutstanding);
        EXPECT_TRUE(router().mLineFetchTracker.get().mLineInfo.empty());
        // The failure was kept for this enumeration, so its next fetch gets the error code instead
        // of starting a new query.
        fetch(1, idle, 62);
        EXPECT_EQ(pagesTo(1), (std::vector<Page>{{61, 36, true, 0, 1}, {62, 0, false, 0x8CCC0001, 0}}));
    }
}

// An enumeration that had its last page, by lines or by a failure, stays
// ended until it closes: its fetches are refused and query nothing.
TEST_F(RouterEnumeration, AFetchAfterTheLastPageIsRefusedAndQueriesNothing)
{
    // Each way of ending is paired with the one page it should give to request 11. Every later
    // fetch is then refused with 0x8CCC0022, whether the end was lines, none or an error.
    struct Case {
        const char* name;
        std::function<void(uint32_t)> end;
        Page last;
    };
    const Case cases[] = {
        {"last page of lines", [this](uint32_t h) { dbPacket(h, 3, 3, lines(1, 3), false); },
         {11, 3, false, 0, 1}},
        {"device without lines", [this](uint32_t h) { dbEnd(h); }, {11, 0, false, 0, 0}},
        {"failed read",
         [this](uint32_t h) {
             dbPacket(h, 0, 0, {}, false, 0x8CCC0000);
             // The end of list that follows a failed read must not add a second page: request 11
             // is answered once, with the read's own error.
             dbEnd(h);
         },
         {11, 0, false, 0x8CCC0000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearAll();
        const uint32_t h = startQuery(false);
        c.end(h);
        fetch(0, h, 12);
        fetch(0, h, 13);
        EXPECT_EQ(pagesTo(0), (std::vector<Page>{c.last, {12, 0, false, 0x8CCC0022, 0}, {13, 0, false, 0x8CCC0022, 0}}));
        // Both counts stay at 1: the refused fetches asked for neither the registration status nor
        // the lines.
        EXPECT_EQ(regStatusAsks(), 1u);
        EXPECT_EQ(dbQueries().size(), 1u);
        EXPECT_TRUE(router().mLineFetchTracker.get().mEnumHandleToLineFetchInfoTable.empty());

        // The enumeration has already left the table, yet its close still answers 0 and clears the
        // memory of it having ended.
        EXPECT_EQ(closeEnumeration(0, h, 14), 0u);
        EXPECT_TRUE(router().mEndedLineEnumerations.empty());
    }
}

// A failure while an enumeration has no fetch waiting reaches it at its
// next fetch, under that fetch's request id; it is not restarted from line 0.
TEST_F(RouterEnumeration, AFailureWhileNoFetchWaitsAnswersTheNextFetch)
{
    // Every case first delivers 36 lines and then breaks the query. A running count of 30 is
    // behind those lines, and 36 + 37 = 73 is more than a page ahead. A failed database read
    // passes on its own code; the other failures give 0x8CCC0001.
    struct Case {
        const char* name;
        bool registered;
        std::function<void(uint32_t)> fail;
        uint32_t result;
    };
    const Case cases[] = {
        {"station count out of step", true,
         [this](uint32_t h) { stationPacket(h, 200, 30, lines(37, 10), true); }, 0x8CCC0001},
        {"station stops after a packet", true,
         [this](uint32_t) { advanceThroughRequestTimeout(); }, 0x8CCC0001},
        {"database count out of step", false,
         [this](uint32_t h) { dbPacket(h, 200, 36 + 37, lines(37, 36), true); }, 0x8CCC0001},
        {"database read failed", false,
         [this](uint32_t h) { dbPacket(h, 0, 0, {}, false, 0x8CCC0000); }, 0x8CCC0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearAll();
        const uint32_t h = startQuery(c.registered);
        if (c.registered)
            stationPacket(h, 200, 36, lines(1, 36), true);
        else
            dbPacket(h, 200, 36, lines(1, 36), true);
        // The page went out; no fetch waits when the query fails.
        ASSERT_EQ(pagesTo(0), (std::vector<Page>{{11, 36, true, 0, 1}}));
        c.fail(h);
        EXPECT_EQ(pagesTo(0).size(), 1u) << "a failure went out with no fetch to answer";
        EXPECT_FALSE(router().mGetLinesQueryOutstanding);

        // The first of these fetches collects the kept failure, which counts as the last page, so
        // the second is refused.
        fetch(0, h, 12);
        fetch(0, h, 13);
        EXPECT_EQ(pagesTo(0), (std::vector<Page>{{11, 36, true, 0, 1}, {12, 0, false, c.result, 0},
                                                 {13, 0, false, 0x8CCC0022, 0}}));
        // Still the request from startQuery: neither fetch began a new query.
        EXPECT_EQ(regStatusAsks(), 1u);
    }
}

// With nothing held, a running count of 73 is more than one page ahead, so the very first packet
// fails the query and ends its enumeration.
TEST_F(RouterEnumeration, AFailedStationPacketLeavesNoRequestToExpireLater)
{
    const uint32_t h = startQuery(true);
    stationPacket(h, 200, 36 + 37, lines(1, 36), true);
    ASSERT_EQ(pagesTo(0).back().result, 0x8CCC0001u);
    const uint32_t next = openEnumeration(1, 7);
    fetch(1, next, 71);
    advanceThroughRequestTimeout();
    // The new enumeration asked the registration status and nothing was
    // sent to the database for it by a stale time-out.
    EXPECT_TRUE(dbQueries().empty());
    // Fetch 71 is still waiting for a registration answer that the test does not give, and passing
    // the time-out does not fail it.
    EXPECT_TRUE(pagesTo(1).empty());
    EXPECT_EQ(regStatusAsks(), 2u);
}

// As long as the station has sent no packet, its time-out moves the query to the database under
// the same tag. The client's fetch 11 simply keeps waiting and is answered with the database's
// lines.
TEST_F(RouterEnumeration, ASilentStationIsReplacedByTheDatabaseWithoutAnErrorToTheClient)
{
    const uint32_t h = startQuery(true);
    advanceThroughRequestTimeout();
    auto queries = dbQueries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0]->mSeqNumb, h);
    EXPECT_TRUE(pagesTo(0).empty());
    dbPacket(h, 3, 3, lines(1, 3), false);
    EXPECT_EQ(pagesTo(0), (std::vector<Page>{{11, 3, false, 0, 1}}));
}

// A source that falls silent after its first packet fails the query, and so does a database that
// never answers. Only a station that has sent nothing is replaced by the database.
TEST_F(RouterEnumeration, TimeoutsAndFailedReadsFailEveryEntry)
{
    struct Case {
        const char* name;
        bool registered;
        bool packetFirst;
        uint32_t dbResult;   // 0: let the query time out
        uint32_t expected;
    };
    for (const Case& c : {Case{"station stops after a packet", true, true, 0, 0x8CCC0001},
                          Case{"database stops after a packet", false, true, 0, 0x8CCC0001},
                          Case{"database never answers", false, false, 0, 0x8CCC0001},
                          Case{"database read failed", false, false, 0x8CCC0000, 0x8CCC0000}}) {
        SCOPED_TRACE(c.name);
        clearAll();
        const uint32_t h = startQuery(c.registered);
        if (c.packetFirst) {
            if (c.registered)
                stationPacket(h, 100, 36, lines(1, 36), true);
            else
                dbPacket(h, 100, 36, lines(1, 36), true);
            // The packet has used up request 11, so another fetch must wait to receive the
            // failure. That is why the expected id below is 12 with a first packet and 11 without.
            fetch(0, h, 12);
        }
        if (c.dbResult) {
            dbPacket(h, 0, 0, {}, false, c.dbResult);
            dbEnd(h);
        } else {
            advanceThroughRequestTimeout();
        }
        auto pages = pagesTo(0);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.back(), (Page{c.packetFirst ? 12u : 11u, 0, false, c.expected, 0}));
        EXPECT_FALSE(router().mGetLinesQueryOutstanding);
        EXPECT_TRUE(router().mOutstandingDeviceRequests.empty());
        // Checked for the station only, as the other cases have queried the database from the
        // start.
        if (c.registered) { EXPECT_TRUE(dbQueries().empty()); }
    }
}

TEST_F(RouterEnumeration, WithoutARequestTimeoutTheFetchWaits)
{
    // Set before the query starts. With 0 there is no time-out, so an hour of silence brings
    // neither a failure nor a move to the database.
    MmmanService::setCTIRequestTimeout(0);
    startQuery(true);
    advanceMs(3600 * 1000);
    EXPECT_TRUE(pagesTo(0).empty());
    EXPECT_TRUE(dbQueries().empty());
    EXPECT_TRUE(router().mGetLinesQueryOutstanding);
}

// ------------------------------------------------------------ single device and lines

class RouterSingleDevice : public RouterEnumeration {
protected:
    // The type comes back in the response, where received() shows it as 0 for a single request and
    // 1 for CtiDeviceAndLines_PartOfAll.
    void ask(int k, uint32_t requestId, uint32_t type = CtiDeviceAndLines_Single)
    {
        CtiProviderGetSingleDeviceAndLinesRequest q;
        q.mRequestId = requestId;
        q.mDeviceName = kPhone;
        q.mReqType = static_cast<CtiDeviceAndLinesReqType>(type);
        fromApp(k, q);
    }
    // One part of a device answer, usable from the station or the database as both send the same
    // signal. Total is the size of the whole list, count only this part's share.
    CtiGetDeviceAndLineInfoRes answerPart(uint32_t content, uint32_t total, uint32_t first, uint32_t count, bool more)
    {
        CtiGetDeviceAndLineInfoRes a;
        a.mResMsg.mDeviceName = kPhone;
        a.mResMsg.mEventContent = content;
        a.mResMsg.mTotalLines = total;
        a.mResMsg.mLineCount = count;
        a.mResMsg.mLineInfo = lines(first, count);
        a.mResMsg.mbMoreLines = more;
        // An arbitrary mark by which a test can recognise that the router stored the dynamic
        // information.
        a.mResMsg.mDeviceInfoDynamic.mDeviceLocale = 9;
        return a;
    }
    // Notices and responses share this one shape so that their relative order can be compared too.
    // Content is a bit set: 2 for dynamic, 4 for registration and 8 for lines, so 14 is all three
    // and 10 is dynamic with lines.
    struct Notice {
        uint32_t requestId;
        uint32_t status;
        uint32_t registration;
        uint32_t content;
        uint32_t lines;
        bool more;
        bool operator==(const Notice&) const = default;
    };
    // What session k got, in order: notices as above, responses as
    // {id, result, 99, type, 0, false}.
    std::vector<Notice> received(int k)
    {
        std::vector<Notice> out;
        // Walks everything the session got in order of arrival and skips other signals. The signal
        // id is checked before each cast, which is what makes the cast valid.
        for (const auto& s : apps[k]->received) {
            if (s->mSignalId == CtiDeviceLineInfoNotify::myType.id) {
                const auto& n = static_cast<const CtiDeviceLineInfoNotify&>(*s);
                const CtiDeviceAndLineInfoMsg& m = n.mNotifyMsg.mDeviceAndLineInfoMsg;
                EXPECT_EQ(m.mLineCount, m.mLineInfo.size());
                out.push_back({n.mNotifyMsg.mRequestId, n.mNotifyMsg.mEventStatusCode, m.mRegistrationStatus,
                               m.mEventContent, m.mLineCount, m.mbMoreLines});
            } else if (s->mSignalId == CtiProviderGetSingleDeviceAndLinesResponse::myType.id) {
                const auto& r = static_cast<const CtiProviderGetSingleDeviceAndLinesResponse&>(*s).mResMsg;
                EXPECT_EQ(std::string(r.mDeviceName.c_str()), kPhone);
                out.push_back({static_cast<uint32_t>(r.mRequestId), r.mResult, 99, r.mReqType, 0, false});
            }
        }
        return out;
    }
    size_t infoAsksAtStation() const { return links.to<CtiGetDeviceAndLineInfoReq>(kNode).size(); }
    size_t infoAsksAtDb() const { return dbAccess->named("CtiGetDeviceAndLineInfoReq").size(); }
};

TEST_F(RouterSingleDevice, OutsideReadyAndGettingStatusTheRequestIsRefusedAtOnce)
{
    acquire(2, "SEPNEW", 3);   // the router waits for its configuration
    // Built by hand because ask() is tied to kPhone. The refusal must repeat the request's id,
    // type and device name.
    CtiProviderGetSingleDeviceAndLinesRequest q;
    q.mRequestId = 5;
    q.mDeviceName = "SEPNEW";
    q.mReqType = CtiDeviceAndLines_PartOfAll;
    fromApp(2, q);
    auto answers = toApp<CtiProviderGetSingleDeviceAndLinesResponse>(2);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->mResMsg.mRequestId, 5u);
    EXPECT_EQ(answers[0]->mResMsg.mResult, 0x8CCC0045u);
    EXPECT_EQ(answers[0]->mResMsg.mReqType, CtiDeviceAndLines_PartOfAll);
    EXPECT_EQ(std::string(answers[0]->mResMsg.mDeviceName.c_str()), "SEPNEW");
}

TEST_F(RouterSingleDevice, TheStationsAnswerGoesToEveryRequesterInPacketsThenTheResponse)
{
    ask(0, 1);
    // Joins while the first request still waits for the registration status, so the two share one
    // status request and one question to the station, each under its own request id and type.
    ask(1, 2, CtiDeviceAndLines_PartOfAll);
    EXPECT_EQ(regStatusAsks(), 1u);
    answerRegStatus(kPhone, DeviceRegistration_Registered);
    ASSERT_EQ(infoAsksAtStation(), 1u);
    EXPECT_EQ(infoAsksAtDb(), 0u);
    const uint32_t all = CtiDeviceContent_Dynamic | CtiDeviceContent_Registration | CtiDeviceContent_Lines;
    fromStation(answerPart(all, 80, 1, 36, true));
    fromStation(answerPart(CtiDeviceContent_Lines, 80, 37, 36, true));
    // The parts are gathered and nothing is passed on until the one without "more" arrives. Each
    // requester then gets notices of 36, 36 and 8 lines, followed by its response.
    EXPECT_TRUE(received(0).empty());
    fromStation(answerPart(CtiDeviceContent_Lines, 80, 73, 8, false));
    EXPECT_EQ(received(0), (std::vector<Notice>{{1, 0, 1, 14, 36, true}, {1, 0, 1, 8, 36, true}, {1, 0, 1, 8, 8, false},
                                                {1, 0, 99, 0, 0, false}}));
    EXPECT_EQ(received(1), (std::vector<Notice>{{2, 0, 1, 14, 36, true}, {2, 0, 1, 8, 36, true}, {2, 0, 1, 8, 8, false},
                                                {2, 0, 99, 1, 0, false}}));
    EXPECT_EQ(router().mDbDevInfoDynamic.mDeviceLocale, 9u);
    EXPECT_TRUE(router().mOutstandingDeviceRequests.empty());
}

TEST_F(RouterSingleDevice, FromTheDatabaseCacheTheDeviceIsUnregisteredWithDynamicContent)
{
    // No lines still gives one notice, with dynamic content only. Exactly 36 lines fill one packet
    // that is already marked as last, so no empty packet follows.
    struct Case {
        uint32_t lines;
        std::vector<Notice> expected;
    };
    for (const Case& c : {Case{0, {{1, 0, 2, 2, 0, false}, {1, 0, 99, 0, 0, false}}},
                          Case{36, {{1, 0, 2, 10, 36, false}, {1, 0, 99, 0, 0, false}}},
                          Case{5, {{1, 0, 2, 10, 5, false}, {1, 0, 99, 0, 0, false}}}}) {
        SCOPED_TRACE(c.lines);
        clearAll();
        ask(0, 1);
        answerRegStatus(kPhone, DeviceRegistration_Unregistered);
        ASSERT_EQ(infoAsksAtDb(), 1u);
        // The answer does not set the registration bit; the notices still report status 2,
        // unregistered.
        from(dbAccess->processId(),
             answerPart(CtiDeviceContent_Dynamic | (c.lines ? uint32_t{CtiDeviceContent_Lines} : 0u), c.lines, 1, c.lines, false));
        EXPECT_EQ(received(0), c.expected);
    }
}

TEST_F(RouterSingleDevice, FailuresAndTimeoutsGiveEachRequesterANoticeAndTheResponseWithTheCode)
{
    // A failed answer from the station ends the requests at once with its own code and is not
    // retried at the database. Silence is different: the database is asked next, and only its
    // time-out gives 0x8CCC0001.
    struct Case {
        const char* name;
        uint32_t answerResult;   // 0: let it time out
        uint32_t expected;
        size_t dbAsks;
    };
    for (const Case& c : {Case{"station's failed answer", 0x8CCC0090, 0x8CCC0090, 0},
                          Case{"station then database time out", 0, 0x8CCC0001, 1}}) {
        SCOPED_TRACE(c.name);
        clearAll();
        ask(0, 1);
        ask(1, 2);
        answerRegStatus(kPhone, DeviceRegistration_Registered);
        if (c.answerResult) {
            CtiGetDeviceAndLineInfoRes a = answerPart(0, 0, 0, 0, false);
            a.mResult = c.answerResult;
            fromStation(a);
        } else {
            // The first time-out only moves the question from the station to the database, so the
            // requester must have heard nothing yet. The second one fails the request.
            advanceThroughRequestTimeout();
            EXPECT_TRUE(received(0).empty());
            advanceThroughRequestTimeout();
        }
        EXPECT_EQ(infoAsksAtDb(), c.dbAsks);
        // Even a failure sends a notice before the response; both carry the code, and the notice
        // has no content and no lines.
        EXPECT_EQ(received(0), (std::vector<Notice>{{1, c.expected, 0, 0, 0, false}, {1, c.expected, 99, 0, 0, false}}));
        EXPECT_EQ(received(1), (std::vector<Notice>{{2, c.expected, 0, 0, 0, false}, {2, c.expected, 99, 0, 0, false}}));
        EXPECT_TRUE(router().mOutstandingDeviceRequests.empty());
    }
}

TEST_F(RouterSingleDevice, ARegistrationWhileTheDatabaseIsAskedAnswersTheRequestersInstead)
{
    ask(0, 1);   // session 0 also acquired the device
    answerRegStatus(kPhone, DeviceRegistration_Unregistered);
    ASSERT_EQ(infoAsksAtDb(), 1u);
    CtiDeviceRegisterNotifyWithLineInfo reg;
    reg.mStationPid = station();
    CtiDeviceLineRecord& m = reg.mDeviceAndLineInfoMsg;
    m.mDeviceName = kPhone;
    m.mEventContent = CtiDeviceContent_Dynamic | CtiDeviceContent_Registration | CtiDeviceContent_Lines;
    m.mTotalLines = 2;
    m.mLineCount = 2;
    m.mLineInfo = lines(1, 2);
    // Called directly on the router instead of arriving as a signal, so drain() is needed before
    // the sessions' messages can be checked.
    router().deviceRegisterNotifyWithLineInfo(reg);
    rt.drain();
    EXPECT_EQ(received(0), (std::vector<Notice>{{1, 0, 1, 14, 2, false}, {1, 0, 99, 0, 0, false}}));
    // Session 0 gets the registration's lines as the answer to its request, in place of the usual
    // notification. Session 1 asked for nothing and gets the notification.
    EXPECT_TRUE(toApp<CtiDeviceRegisterNotifyWithLineInfo>(0).empty());
    EXPECT_EQ(toApp<CtiDeviceRegisterNotifyWithLineInfo>(1).size(), 1u);
    // The database's answer comes later and is ignored.
    from(dbAccess->processId(), answerPart(CtiDeviceContent_Dynamic, 0, 0, 0, false));
    EXPECT_EQ(received(0).size(), 2u);
}

// The station announces 80 lines but ends the list after 36 + 8 = 44. The second notice is marked
// as last, and the response follows instead of a wait for the other 36.
TEST_F(RouterSingleDevice, AnAnswerHoldingFewerLinesThanAnnouncedSendsOnlyTheLinesHeld)
{
    ask(0, 1);
    answerRegStatus(kPhone, DeviceRegistration_Registered);
    const uint32_t all = CtiDeviceContent_Dynamic | CtiDeviceContent_Registration | CtiDeviceContent_Lines;
    fromStation(answerPart(all, 80, 1, 36, true));
    fromStation(answerPart(CtiDeviceContent_Lines, 80, 37, 8, false));
    EXPECT_EQ(received(0), (std::vector<Notice>{{1, 0, 1, 14, 36, true}, {1, 0, 1, 8, 8, false},
                                                {1, 0, 99, 0, 0, false}}));
    // Even the first notice says 44 rather than the announced 80, which is possible because
    // sending starts only when the list is complete.
    for (const auto* n : toApp<CtiDeviceLineInfoNotify>(0)) EXPECT_EQ(n->mNotifyMsg.mDeviceAndLineInfoMsg.mTotalLines, 44u);
}

}  // namespace
}  // namespace devtest
