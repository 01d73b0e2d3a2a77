// Call forward, message waiting and their digit analysis in the line
// objects: the search-space query of the first set-forward, the digit
// analysis request and the database update with its answer, the refusals, the search
// spaces by policy, the message-waiting checks and indication, time-outs
// that leave nothing waiting, and call control's forward changes.

#include "db/MmmanService.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsSupplementaryDigitAnalysis.h"
#include "signals/SignalsSupplementaryInfo.h"
#include "signals/SignalsSupplementaryManager.h"
#include "tests/server/lines/LineFixture.h"

namespace linetest {
namespace {

// The application's own number for its request, which its answers must bring back in mAsyncResp.
// It is a different number from the one setCFWD and setMWI return, which ties the line to digit
// analysis and the database.
constexpr uint32_t kAppRequestId = 55;
// Tests pass this time plus 100 ms to expire, 5100 ms in all, so that the request timer has
// certainly run out.
constexpr int64_t kTimeoutMs = 5000;

// daRequests() looks for requests sent to this process, and daAnswers() names it as the sender, so
// both must go on using the same identity.
SdlProcessId digitAnalysis(uint32_t node = kStationNode) { return SdlProcessId(node, 100, "Da", 0, 1); }
// The node has no default here because the node an indication goes to is one of the things the
// tests check.
SdlProcessId callControl(uint32_t node) { return SdlProcessId(node, 100, "Cc", 0, 1); }

// The tests call the line's methods directly and hand it the answers of the database and digit
// analysis themselves, while the probes and links show what the line sent. Most helpers end in
// rt.drain(), so that the signals a call has queued are delivered before a test looks at them.
class ForwardTest : public LineTest {
public:
    // The probes must exist before prepare(), which takes the database access process id for its
    // answer and clears both probes. The current node is set here because, without one, switching
    // a forward on and setting a lamp are refused.
    void SetUp() override
    {
        LineTest::SetUp();
        dbAccess = Probe::startAs("CTIDbAccess");
        db = Probe::startAs("Db");
        host->zq.SetCurrentNode(kStationNode);
        prepare();
    }
    // The reverse of SetUp: the probes were started after the base class was set up, so they stop
    // before it is taken down.
    void TearDown() override
    {
        dbAccess->stopProcess();
        db->stopProcess();
        LineTest::TearDown();
    }
    // Makes a fresh line, opened by application 0 and in service, so tests that loop over a table
    // can call it at the start of a case. It replaces both line and appHandle, so pointers into
    // the former line must not be used after it.
    void prepare(LineEventFilterBitmap f = filter({3, 4, 7}))
    {
        line = std::make_unique<ServerLine>(host);
        appHandle = openReady(0, f);
        // The line asks for its row when it opens. Answering that question now keeps it apart from
        // the query of the first set-forward, which the tests count.
        keyAnswered();
        line->openedLine(appHandle)->mState = openedLineState_inService;
        line->mPath = "1000";
        line->mFullyQualifiedDirNum = "+14085551000";
        line->mPartitionSearchSpace = "PSS1:PSS2";
        line->mPartition = "Part1";
        // Drops what the opening itself sent and received, so that a test's counts begin at zero.
        links.sent.clear();
        dbAccess->received.clear();
        db->received.clear();
        for (Probe* p : apps) p->received.clear();
    }
    // The database's answer to the question for the line's row that the
    // line asks once it is open.
    void keyAnswered(bool ok = true, const char* pkid = "np-1000", const char* css = "")
    {
        // The same signal as spacesKnown() sends, but this one fills LinePkid, which that one
        // leaves alone. A set-forward waiting for the search spaces goes on waiting after this
        // answer.
        CtiDbQueryCFWCSSRes a;
        a.varDbQueryCFWCSSRes.LinePkid = ok ? pkid : "";
        a.varDbQueryCFWCSSRes.FWDCSS = css;
        a.varDbQueryCFWCSSRes.mLocalLineHandle = line->mLocalHandle;
        a.varDbQueryCFWCSSRes.bResult = ok;
        a.mSenderPid = dbAccess->processId();
        line->updateFwdCSS(a);
        rt.drain();
    }
    // The line's search spaces as the database answers them.
    void spacesKnown(const char* css = "CSS1", const char* secondary = "CSS2", int32_t policy = 1, bool ok = true)
    {
        CtiDbQueryCFWCSSRes a;
        a.varDbQueryCFWCSSRes.FWDCSS = css;
        a.varDbQueryCFWCSSRes.FWDsCSS = secondary;
        // With the default policy 1 the two spaces are joined for digit analysis, so the defaults
        // give "CSS1:CSS2".
        a.varDbQueryCFWCSSRes.tkCFACSSActivationPolicy = policy;
        a.varDbQueryCFWCSSRes.mLocalLineHandle = line->mLocalHandle;
        a.varDbQueryCFWCSSRes.bResult = ok;
        a.mSenderPid = dbAccess->processId();
        // A set-forward parked for the spaces goes on from here, and after the drain its digit
        // analysis request can be found with daRequests(). With ok false it stays parked.
        line->updateFwdCSS(a);
        rt.drain();
    }
    // Each entry is a forward type and a destination; type 1 switches forward-all on and type 0
    // switches it off. For k other than 0 the request uses second, so the test must have opened
    // that handle first.
    CtiLineSetForwardReq forwardRequest(std::vector<std::pair<uint32_t, const char*>> entries, int k = 0)
    {
        CtiLineSetForwardReq r;
        r.mAsyncResp = kAppRequestId;
        r.mLineHandle = k == 0 ? appHandle : second;
        r.mlength = static_cast<int32_t>(entries.size());
        // The copy stops at the size of the fixed entry array, while mlength above keeps the full
        // count of what was asked for.
        for (size_t i = 0; i < entries.size() && i < kCtiForwardEntries; ++i)
            r.mForwardInfo.entry[i] = {CCtiApiAddress(entries[i].second), entries[i].first};
        r.mSenderPid = app(k);
        return r;
    }
    // Returns the line's number for the request, or 0 when it was refused at once. The same number
    // comes back as requestID at digit analysis and as ssParty in the database update, and the
    // tests answer under it.
    uint32_t setForward(CtiLineSetForwardReq r)
    {
        const uint32_t id = line->setCFWD(r, host->zq);
        rt.drain();
        return id;
    }
    // Serves set-forward and message-waiting requests alike, since the line finds what waits by
    // the id. The dialing node matters to message waiting, where a dialled number's indication
    // goes to that node.
    void daAnswers(uint32_t id, DaAction result, const char* callable = "SEP0002", SdlNodeId dialingNode = 3,
                   const char* digits = "2000")
    {
        DaRes a;
        a.varDaResMsg.requestID = id;
        a.varDaResMsg.result = result;
        a.varDaResMsg.callableEPName = callable;
        a.varDaResMsg.dialingSdlProcessId = SdlProcessId(dialingNode, 100, 4242, 9);
        convertDialStringToPtyNumNoUnescape(digits, a.varDaResMsg.dialedDigits);
        a.mSenderPid = digitAnalysis();
        bool done = true;
        line->daRes(a, done);
        rt.drain();
    }
    // The database's answer to the forward-all write under the sequence; whether
    // the line let its request go.
    bool dbAnswers(uint32_t sequence, uint32_t result)
    {
        DbFwdUpdtRes a;
        a.mSequenceNumber = sequence;
        a.mResult = result;
        a.mSenderPid = db->processId();
        // Starts as false, so that a true return can have come only from the line.
        bool done = false;
        line->dbFwdUpdtRes(a, done);
        rt.drain();
        return done;
    }
    std::vector<const CtiLineSetForwardRes*> forwardAnswers(int k = 0) const { return toApp<CtiLineSetForwardRes>(k); }
    // With no answer at all this gives a value that is neither 0, the success result, nor one of
    // the refusal codes expected here, so a missing answer fails the comparison and is not
    // mistaken for success.
    uint32_t lastForwardResult(int k = 0) const
    {
        const auto got = forwardAnswers(k);
        return got.empty() ? 0xFFFFFFFF : got.back()->mResult;
    }
    // The pointers refer to the signals the probe holds, not to copies, so take them afresh after
    // a call that clears the probe.
    std::vector<const DbFwdUpdtReq*> updates() const
    {
        std::vector<const DbFwdUpdtReq*> out;
        for (const SdlSignal* s : db->named("DbFwdUpdtReq")) out.push_back(static_cast<const DbFwdUpdtReq*>(s));
        return out;
    }
    // Counts from the last clearing of links.sent, and sees only requests to digit analysis on the
    // station's node.
    std::vector<const DaReq*> daRequests() const { return links.toProcess<DaReq>(digitAnalysis()); }

    Probe* dbAccess = nullptr;
    Probe* db = nullptr;
    // Opened by the tests that need a second application; prepare() neither opens nor resets it.
    CCtiApiLineHandle second;
};

// ---------------------------------------------------------------- set forward

TEST_F(ForwardTest, TheFirstSetForwardWaitsForTheSearchSpacesThenAnalysesAndWrites)
{
    // The new line has not read its search spaces yet, so the request is parked and a query goes
    // out first.
    const uint32_t id = setForward(forwardRequest({{1, "2000"}}));
    ASSERT_NE(id, 0u);
    const auto queries = dbAccess->named("CtiDbQueryCFWCSSReq");
    ASSERT_EQ(queries.size(), 1u);
    const auto& q = static_cast<const CtiDbQueryCFWCSSReq*>(queries[0])->varDbQueryCFWCSSReq;
    EXPECT_STREQ(q.dn.c_str(), "1000");
    EXPECT_STREQ(q.dnPartition.c_str(), "Part1");
    EXPECT_EQ(q.mLocalLineHandle, line->mLocalHandle);
    // Digit analysis has to wait, because its request carries the very search spaces being asked
    // for.
    EXPECT_TRUE(daRequests().empty());

    // One set-forward waits per line, whichever application sends the next.
    second = open(1, filter({7}));
    line->openedLine(second)->mState = openedLineState_inService;
    // Refused at once with id 0, though it comes from another application: the waiting slot
    // belongs to the line. The first request is left as it was and goes on below.
    EXPECT_EQ(setForward(forwardRequest({{1, "3000"}}, 1)), 0u);
    EXPECT_EQ(lastForwardResult(1), 0x8CCC0073u);

    spacesKnown();
    const auto da = daRequests();
    ASSERT_EQ(da.size(), 1u);
    const DaReqMsg& m = da[0]->varDaReqMsg;
    EXPECT_EQ(m.ci, 0x8CCC0002u);
    EXPECT_EQ(m.requestID, id);
    EXPECT_EQ(m.ignoreInt, 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(m.overLapFlag), 1u);
    EXPECT_EQ(static_cast<uint32_t>(m.partitionSearchSpaceInstruction), 0u);
    EXPECT_STREQ(m.dialedDigits.digits(), "2000");
    // The calling number is the line's own, "1000" from mPath, not the destination.
    EXPECT_STREQ(m.callingNumber.digits(), "1000");
    // Policy 1 joins the two spaces of the answer with a colon: "CSS1" and "CSS2" give
    // "CSS1:CSS2".
    EXPECT_STREQ(m.partitionSearchSpace.c_str(), "CSS1:CSS2");
    EXPECT_TRUE(forwardAnswers(0).empty());

    daAnswers(id, DA_DIAL);
    ASSERT_EQ(updates().size(), 1u);
    EXPECT_STREQ(updates()[0]->CFAdn.c_str(), "2000");
    // The database gets the two spaces apart, although digit analysis got them joined.
    EXPECT_STREQ(updates()[0]->CFAcss.c_str(), "CSS1");
    EXPECT_STREQ(updates()[0]->sCFAcss.c_str(), "CSS2");
    EXPECT_STREQ(updates()[0]->dnPartition.c_str(), "Part1");
    // The update carries the request's id, so that the database's answer under the same sequence
    // finds the request again.
    EXPECT_EQ(updates()[0]->ssParty, id);
    // The application is answered once the database is.
    EXPECT_TRUE(forwardAnswers(0).empty());
    EXPECT_TRUE(dbAnswers(id, 0));
    ASSERT_EQ(forwardAnswers(0).size(), 1u);
    EXPECT_EQ(forwardAnswers(0)[0]->mResult, 0u);
    EXPECT_EQ(forwardAnswers(0)[0]->mAsyncResp, kAppRequestId);
    EXPECT_EQ(forwardAnswers(0)[0]->mLineHandle, appHandle);
    // Once answered, the request must be gone from the line's records as well as from both waiting
    // tables of the opened line.
    CtiLineRequest left;
    EXPECT_FALSE(line->findRequest(id, left));
    EXPECT_TRUE(line->openedLine(appHandle)->mSeldom.get().mDaResP.empty());
    EXPECT_TRUE(line->openedLine(appHandle)->mSeldom.get().mPendingCFwdReq.empty());

    // The spaces are known now: the next set-forward asks nothing more.
    dbAccess->received.clear();
    EXPECT_NE(setForward(forwardRequest({{1, "2001"}})), 0u);
    EXPECT_TRUE(dbAccess->received.empty());
    // The earlier request is still in links.sent, so two means that one more went out.
    EXPECT_EQ(daRequests().size(), 2u);
}

// Each row starts from a fresh line and ends in exactly one answer to the application, by one of
// three ways: refused at once, written at once, or written or refused after digit analysis.
TEST_F(ForwardTest, SetForwardOutcomesOnceTheSearchSpacesAreKnown)
{
    struct Case {
        const char* name;
        std::function<void(ForwardTest&)> setUp;
        std::vector<std::pair<uint32_t, const char*>> entries;
        // The marker is -2 because -1 is itself a length under test.
        int32_t length;          // -2: the entries' count
        int daAnswer;            // -1 none, else the DaAction
        const char* callable;
        uint32_t result;
        bool analysed;
        // An empty string is a write with an empty destination, which is how forward-all is
        // switched off; null means that no update may be sent.
        const char* written;     // null: nothing written
    };
    const auto none = [](ForwardTest&) {};
    // A request without entries counts as switching off, and the "2000" given with type 0 is not
    // written. A type other than 0 or 1 refuses the whole request, even beside a valid forward-all
    // entry. DA_BLOCK still succeeds if the answer names a callable end point. Switching off works
    // without a current node, since it needs no digit analysis, while switching on does not.
    const Case cases[] = {
        {"forward all on", none, {{1, "2000"}}, -2, DA_DIAL, "", 0, true, "2000"},
        {"forward all off: at once, no analysis", none, {{0, "2000"}}, -2, -1, "", 0, false, ""},
        {"no entries", none, {}, -2, -1, "", 0, false, ""},
        {"busy on", none, {{1, "2000"}, {2, "2001"}}, -2, -1, "", 0x8CCC00C9, false, nullptr},
        {"no answer off", none, {{5, ""}}, -2, -1, "", 0x8CCC00C9, false, nullptr},
        {"blocked without a callable end point", none, {{1, "2000"}}, -2, DA_BLOCK, "", 0x8CCC0074, true, nullptr},
        {"blocked with a callable end point", none, {{1, "2000"}}, -2, DA_BLOCK, "SEP0002", 0, true, "2000"},
        {"an intercom line", [](ForwardTest& t) { t.line->openedLine(t.appHandle)->mDnUsage = 1; }, {{1, "2000"}},
         -2, -1, "", 0x8CCC009D, false, nullptr},
        {"out of service", [](ForwardTest& t) { t.line->openedLine(t.appHandle)->mState = openedLineState_outOfService; },
         {{1, "2000"}}, -2, -1, "", 0x8CCC0076, false, nullptr},
        {"on without a current node", [](ForwardTest& t) { t.host->zq.SetCurrentNode(0); }, {{1, "2000"}}, -2, -1, "",
         0x8CCC0017, false, nullptr},
        {"off without a current node", [](ForwardTest& t) { t.host->zq.SetCurrentNode(0); }, {{0, ""}}, -2, -1, "", 0,
         false, ""},
        {"four entries", none, {{0, ""}}, 4, -1, "", 0x8CCC00C9, false, nullptr},
        {"a negative count", none, {{0, ""}}, -1, -1, "", 0x8CCC00C9, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A former row may have set the node to 0, so it is put back before the new line is
        // prepared.
        host->zq.SetCurrentNode(kStationNode);
        prepare();
        // Marks the spaces as already read, so the request goes straight on without a query; the
        // check on dbAccess below relies on this.
        line->mbFetchCFwdCSS = false;
        c.setUp(*this);
        CtiLineSetForwardReq r = forwardRequest(c.entries);
        // Overwritten after the entries are filled, so the count disagrees with them: 4 or -1
        // beside a single entry.
        if (c.length != -2) r.mlength = c.length;
        const uint32_t id = setForward(r);
        EXPECT_EQ(daRequests().size(), c.analysed ? 1u : 0u);
        EXPECT_TRUE(dbAccess->received.empty());
        if (c.daAnswer >= 0) {
            // A request that goes to digit analysis must stay unanswered and have an id, or there
            // would be nothing to answer under.
            ASSERT_NE(id, 0u);
            EXPECT_TRUE(forwardAnswers().empty());
            daAnswers(id, static_cast<DaAction>(c.daAnswer), c.callable);
        } else {
            // A write to make keeps the request until the database answers.
            EXPECT_EQ(id != 0, c.written != nullptr);
        }
        ASSERT_EQ(updates().size(), c.written ? 1u : 0u);
        if (c.written) {
            EXPECT_STREQ(updates()[0]->CFAdn.c_str(), c.written);
            EXPECT_EQ(updates()[0]->ssParty, id);
            EXPECT_TRUE(forwardAnswers().empty());
            EXPECT_TRUE(dbAnswers(id, 0));
        }
        // Checked at the very end, so that a second answer on any of the ways would show as well.
        ASSERT_EQ(forwardAnswers().size(), 1u);
        EXPECT_EQ(forwardAnswers()[0]->mResult, c.result);
        EXPECT_EQ(forwardAnswers()[0]->mAsyncResp, kAppRequestId);
        EXPECT_TRUE(line->openedLine(appHandle)->mSeldom.get().mDaResP.empty());
        EXPECT_TRUE(line->openedLine(appHandle)->mSeldom.get().mPendingCFwdReq.empty());
    }
}

// A forward whose write the database does not store (no row of the line)
// is refused with the database's failure, switched on or off; a second
// answer of the same write, or one under a sequence nobody waits on,
// changes nothing.
TEST_F(ForwardTest, TheAnswerCarriesTheWritesResult)
{
    const struct {
        const char* name;
        uint32_t type;
        uint32_t stored;
    } cases[] = {
        {"on, stored", 1, 0},
        {"on, no row", 1, 0x8CCC0000},
        {"off, stored", 0, 0},
        {"off, no row", 0, 0x8CCC0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        line->mbFetchCFwdCSS = false;
        const uint32_t id = setForward(forwardRequest({{c.type, "2000"}}));
        ASSERT_NE(id, 0u);
        // Only switching on passes through digit analysis; switching off has already sent its
        // update by now.
        if (c.type == 1) daAnswers(id, DA_DIAL);
        ASSERT_EQ(updates().size(), 1u);
        EXPECT_TRUE(forwardAnswers().empty());
        // An unknown sequence also gives true, so true means there is nothing left to wait for,
        // not that a request was found. The application's request is untouched, as the next line
        // shows.
        EXPECT_TRUE(dbAnswers(id + 1000, 0));   // nobody waits under it
        EXPECT_TRUE(forwardAnswers().empty());
        EXPECT_TRUE(dbAnswers(id, c.stored));
        ASSERT_EQ(forwardAnswers().size(), 1u);
        // The database's result is handed on unchanged: a write answered with 0x8CCC0000 gives the
        // application 0x8CCC0000, and 0 gives 0.
        EXPECT_EQ(forwardAnswers()[0]->mResult, c.stored);
        EXPECT_EQ(forwardAnswers()[0]->mAsyncResp, kAppRequestId);
        CtiLineRequest left;
        EXPECT_FALSE(line->findRequest(id, left));
        EXPECT_TRUE(line->openedLine(appHandle)->mSeldom.get().mPendingCFwdReq.empty());
        // The request went with the first answer, so the repeat finds nobody and the count stays
        // at one.
        EXPECT_TRUE(dbAnswers(id, 0));
        EXPECT_EQ(forwardAnswers().size(), 1u);
    }
}

// The search spaces by the effective policy: digit analysis's and the
// database update's.
TEST_F(ForwardTest, SearchSpacesByPolicy)
{
    // The first five fields go in: the line's policy, the service parameter, the two forward
    // spaces and the line's own search space. The last three come out: what digit analysis gets,
    // then the two spaces written to the database.
    struct Case {
        int32_t linePolicy;
        unsigned parameter;
        const char* css;
        const char* secondary;
        const char* pss;
        const char* toDa;
        const char* cfa;
        const char* scfa;
    };
    // A line policy other than 0 wins; 0 falls back to the parameter, and if both are 0 the spaces
    // are empty. Policy 1 joins the two forward spaces, leaving out an empty one and a second
    // equal to the first: "S1" with "S1" gives "S1". Policy 2 takes the line's own search space
    // and splits it at the first colon for the database: "P1:P2:P3" gives "P1" and "P2:P3", and
    // "P1" gives "P1" and nothing.
    const Case cases[] = {
        {1, 2, "S1", "S2", "P1:P2", "S1:S2", "S1", "S2"},
        {1, 2, "S1", "S1", "P1:P2", "S1", "S1", "S1"},
        {1, 2, "", "S2", "P1:P2", "S2", "", "S2"},
        {1, 2, "S1", "", "P1:P2", "S1", "S1", ""},
        {2, 1, "S1", "S2", "P1:P2:P3", "P1:P2:P3", "P1", "P2:P3"},
        {2, 1, "S1", "S2", "P1", "P1", "P1", ""},
        {0, 1, "S1", "S2", "P1:P2", "S1:S2", "S1", "S2"},
        {0, 2, "S1", "S2", "P1:P2", "P1:P2", "P1", "P2"},
        {0, 0, "S1", "S2", "P1:P2", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.linePolicy) + "/" + std::to_string(c.parameter) + " " + c.css + "," + c.secondary +
                     "," + c.pss);
        prepare();
        // Set through a static call and so shared beyond this line, which is why the initial
        // values are restored after the loop.
        MmmanService::setCfaCssActivationPolicy(c.parameter);
        line->mPartitionSearchSpace = c.pss;
        // The line is new in each round, so its set-forward is parked again and spacesKnown() can
        // deliver the row's spaces and policy to it.
        const uint32_t id = setForward(forwardRequest({{1, "2000"}}));
        spacesKnown(c.css, c.secondary, c.linePolicy);
        ASSERT_EQ(daRequests().size(), 1u);
        EXPECT_STREQ(daRequests()[0]->varDaReqMsg.partitionSearchSpace.c_str(), c.toDa);
        daAnswers(id, DA_DIAL);
        ASSERT_EQ(updates().size(), 1u);
        EXPECT_STREQ(updates()[0]->CFAcss.c_str(), c.cfa);
        EXPECT_STREQ(updates()[0]->sCFAcss.c_str(), c.scfa);
    }
    MmmanService::restoreInitialValues();
}

// A failed query is only traced: the waiting request ends on its timer,
// and the next set-forward asks again.
TEST_F(ForwardTest, AFailedSearchSpaceQueryEndsOnTheTimer)
{
    const uint32_t id = setForward(forwardRequest({{1, "2000"}}));
    ASSERT_NE(id, 0u);
    // The failed answer neither releases the parked request nor refuses it; the application hears
    // nothing until the timer ends.
    spacesKnown("", "", 0, false);
    EXPECT_TRUE(daRequests().empty());
    EXPECT_TRUE(forwardAnswers().empty());
    expire(kTimeoutMs + 100);
    EXPECT_EQ(lastForwardResult(), 0x8CCC0001u);
    dbAccess->received.clear();
    // Being accepted shows that the time-out also freed the line's waiting slot; otherwise this
    // would be refused with 0x8CCC0073. The new query shows that the failed one did not count as
    // having read the spaces.
    EXPECT_NE(setForward(forwardRequest({{1, "2000"}})), 0u);
    EXPECT_EQ(dbAccess->named("CtiDbQueryCFWCSSReq").size(), 1u);
}

// The application closed the line while its set-forward waited for the
// search spaces: nobody hears of it, and neither record nor timer is left.
TEST_F(ForwardTest, AParkedSetForwardOfAClosedApplicationEndsQuietly)
{
    // A second application keeps the line open, so that the line still takes the database's answer
    // after the first is gone.
    second = open(1, filter({7}));
    line->openedLine(second)->mState = openedLineState_inService;
    const uint32_t id = setForward(forwardRequest({{1, "2000"}}));
    ASSERT_NE(id, 0u);
    // Takes the opened line away underneath the parked request, so that the answer below finds a
    // request whose application is no longer there.
    line->mOpenedLines.erase(appHandle);
    // Taken after the erase: the same size later shows that looking for the closed handle did not
    // put a new entry into the map.
    const size_t lines = line->mOpenedLines.size();
    spacesKnown();
    EXPECT_EQ(line->mOpenedLines.size(), lines);
    EXPECT_TRUE(daRequests().empty());
    CtiLineRequest left;
    EXPECT_FALSE(line->findRequest(id, left));
    // Were this flag left set, later set-forwards of the other application would be refused as
    // long as it stood.
    EXPECT_FALSE(line->bPendingSetForwardRequest);
    expire(kTimeoutMs + 100);
    EXPECT_TRUE(forwardAnswers(0).empty());
    EXPECT_TRUE(forwardAnswers(1).empty());
}

// A digit analysis that stays silent: the time-out answers and takes what
// waited with it; a late answer then reaches nobody.
TEST_F(ForwardTest, ATimedOutSetForwardLeavesNothingWaiting)
{
    line->mbFetchCFwdCSS = false;
    const uint32_t id = setForward(forwardRequest({{1, "2000"}}));
    ASSERT_NE(id, 0u);
    // Two tables hold the request: mDaResP what waits for digit analysis, mPendingCFwdReq the
    // set-forward itself. The second keeps its entry after digit analysis has answered, until the
    // database does, so the time-out must clear both.
    EXPECT_EQ(line->openedLine(appHandle)->mSeldom.get().mDaResP.size(), 1u);
    EXPECT_EQ(line->openedLine(appHandle)->mSeldom.get().mPendingCFwdReq.size(), 1u);
    expire(kTimeoutMs + 100);
    EXPECT_EQ(lastForwardResult(), 0x8CCC0001u);
    EXPECT_TRUE(line->openedLine(appHandle)->mSeldom.get().mDaResP.empty());
    EXPECT_TRUE(line->openedLine(appHandle)->mSeldom.get().mPendingCFwdReq.empty());
    daAnswers(id, DA_DIAL);
    EXPECT_EQ(forwardAnswers().size(), 1u);
    // A late answer must not start a write either, as the application has already been told that
    // the request failed.
    EXPECT_TRUE(updates().empty());
}

// The line asks for its row once it is open at its station, so that the
// database's notices about the row, which name it by key, reach a line
// that never set forward; the answer gives the key alone, and the first
// set-forward still reads the search spaces itself.
TEST_F(ForwardTest, AnOpenLineLearnsItsKeyFromItsRow)
{
    struct Case {
        const char* name;
        bool found;
        bool setForwardFirst;   // a set-forward before the row's answer
        const char* key;        // the key learned
    };
    const Case cases[] = {
        {"found", true, false, "np-1001"},
        {"not found", false, false, ""},
        {"found while a set-forward waits", true, true, "np-1001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built by hand and not with prepare(), which would answer the question for the row that
        // this test is about.
        line = std::make_unique<ServerLine>(host);
        dbAccess->received.clear();
        appHandle = open(0, filter({3, 4, 7}));
        registered();
        // Being registered is not enough: the query needs the number and partition, which come
        // with the open response below.
        EXPECT_TRUE(dbAccess->received.empty());
        CtiLineOpenLineRes res;
        res.mLineHandle = line->mLocalHandle;
        // The response must carry the number of the open request the line sent to the registrar,
        // or it would not belong to that request.
        res.mAsyncResp = lastOpenAtRegistrar().mAsyncResp;
        res.mSenderPid = registrar(kStationNode);
        res.mPath = "1001";
        res.mPartition = "Part7";
        line->openLineResp(res);
        rt.drain();
        auto queries = dbAccess->named("CtiDbQueryCFWCSSReq");
        ASSERT_EQ(queries.size(), 1u);
        const auto& q = static_cast<const CtiDbQueryCFWCSSReq*>(queries[0])->varDbQueryCFWCSSReq;
        EXPECT_STREQ(q.dn.c_str(), "1001");
        EXPECT_STREQ(q.dnPartition.c_str(), "Part7");
        EXPECT_EQ(q.mLocalLineHandle, line->mLocalHandle);
        line->openedLine(appHandle)->mState = openedLineState_inService;

        uint32_t id = 0;
        if (c.setForwardFirst) {
            id = setForward(forwardRequest({{1, "2000"}}));
            ASSERT_NE(id, 0u);
            // The question for the row is still unanswered, yet the set-forward asks one of its
            // own, which makes two.
            EXPECT_EQ(dbAccess->named("CtiDbQueryCFWCSSReq").size(), 2u);
        }
        // The answer carries a search space on purpose; the checks below show that only the key is
        // taken, and that mCFWACSS stays empty and a waiting set-forward stays parked.
        keyAnswered(c.found, "np-1001", "ROWCSS");
        EXPECT_STREQ(line->mPKID.c_str(), c.key);
        EXPECT_STREQ(line->mCFWACSS.c_str(), "");
        EXPECT_TRUE(daRequests().empty());
        if (!c.setForwardFirst) {
            // The first set-forward reads the search spaces, as before.
            id = setForward(forwardRequest({{1, "2000"}}));
            ASSERT_NE(id, 0u);
            EXPECT_EQ(dbAccess->named("CtiDbQueryCFWCSSReq").size(), 2u);
            EXPECT_TRUE(daRequests().empty());
        }
        // This releases the set-forward in every row, also where the row was not found: lacking a
        // key does not hinder the analysis.
        spacesKnown();
        ASSERT_EQ(daRequests().size(), 1u);
        EXPECT_EQ(daRequests()[0]->varDaReqMsg.requestID, id);
        EXPECT_STREQ(line->mCFWACSS.c_str(), "CSS1");

        // A line that knows its key asks no more when it opens again.
        dbAccess->received.clear();
        // Set by hand so that the row without a found key can run this part too.
        line->mPKID = "np-1001";
        // Puts the line back to waiting for an open response from the station's node, so that the
        // same response can be given a second time.
        line->mState = LineState_opening;
        line->mPendingLineOpenNodeID = kStationNode;
        line->openLineResp(res);
        rt.drain();
        EXPECT_TRUE(dbAccess->received.empty());
        // This loop does not call prepare(), so the next row's count of digit analysis requests
        // needs the clearing here.
        links.sent.clear();
    }
}

// ---------------------------------------------------------------- message waiting

CtiLineSetMessageWaitingReq lampRequest(const CCtiApiLineHandle& h, const SdlProcessId& from, uint32_t lampMode)
{
    CtiLineSetMessageWaitingReq r;
    r.mAsyncResp = kAppRequestId;
    r.mLineHandle = h;
    r.mLineDir = "2000";
    r.mLampMode = lampMode;
    r.mSenderPid = from;
    return r;
}

// A refused request must give id 0 and one answer, with nothing sent over the links; an accepted
// one goes to digit analysis.
TEST_F(ForwardTest, MessageWaitingChecksInOrder)
{
    struct Case {
        const char* name;
        // Each count is a flag, the new messages and the old ones. The flag tells whether the
        // numbers count at all.
        CtiMessageCounts voice, voicePri, fax, faxPri;
        bool noNode;
        uint32_t code;   // 0: analysed
    };
    const CtiMessageCounts absent{};
    // New and old are limited to 65535 one by one, not as a sum: 65535 of each passes, 65536 of
    // either does not. With the flag false even 70000 passes. High-priority counts may not exceed
    // the total of their own kind, new against new and old against old: 3 new against 2 is
    // refused, as is 2 old against 1, while equal numbers pass.
    const Case cases[] = {
        {"no current node", absent, absent, absent, absent, true, 0x8CCC0017},
        {"65536 voice messages", {true, 65536, 0}, absent, absent, absent, false, 0x8CCC0028},
        {"65535 voice messages", {true, 65535, 65535}, absent, absent, absent, false, 0},
        {"any count without the flag", {false, 70000, 70000}, absent, absent, absent, false, 0},
        {"high priority above the total", {true, 2, 0}, {true, 3, 0}, absent, absent, false, 0x8CCC0029},
        {"old high priority above the total", {true, 2, 1}, {true, 1, 2}, absent, absent, false, 0x8CCC0029},
        {"fax", absent, absent, {true, 0, 65536}, absent, false, 0x8CCC002A},
        {"high-priority fax", absent, absent, {true, 1, 1}, {true, 2, 0}, false, 0x8CCC002B},
        {"high-priority fax within", absent, absent, {true, 2, 1}, {true, 2, 1}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        // Set after prepare(), so the missing node affects the request alone and not the opening
        // of the line.
        host->zq.SetCurrentNode(c.noNode ? 0 : kStationNode);
        CtiLineSetMessageWaitingReq r = lampRequest(appHandle, app(0), 2);
        r.mVoiceCounts = c.voice;
        r.mHighPriorityVoiceCounts = c.voicePri;
        r.mFaxCounts = c.fax;
        r.mHighPriorityFaxCounts = c.faxPri;
        const uint32_t id = line->setMWI(r, host->zq);
        rt.drain();
        if (c.code) {
            EXPECT_EQ(id, 0u);
            const auto got = toApp<CtiLineSetMessageWaitingRes>(0);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0]->mResult, c.code);
            EXPECT_TRUE(links.sent.empty());
        } else {
            EXPECT_NE(id, 0u);
            EXPECT_EQ(daRequests().size(), 1u);
        }
    }
    host->zq.SetCurrentNode(kStationNode);
}

// Follows a lamp request through digit analysis to the indication at call control, and checks both
// where it goes and what it carries.
TEST_F(ForwardTest, MessageWaitingIndicationGoesToCallControlOnceTheNumberIsKnown)
{
    struct Case {
        const char* name;
        uint32_t lampMode;
        DaAction result;
        const char* callable;
        uint32_t node;      // where the indication goes; 0: refused
        uint32_t status;
    };
    const Case cases[] = {
        {"lamp off, dialled on node 3", 1, DA_DIAL, "SEP0002", kOtherNode, kMessageWaitingOff},
        {"lamp on, dialled", 2, DA_DIAL, "SEP0002", kOtherNode, kMessageWaitingOn},
        {"lamp blinking, blocked with an end point: the station's node", 5, DA_BLOCK, "SEP0002", kStationNode,
         kMessageWaitingOn},
        {"blocked without an end point", 2, DA_BLOCK, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        CtiLineSetMessageWaitingReq r = lampRequest(appHandle, app(0), c.lampMode);
        r.mVoiceCounts = {true, 3, 1};
        const uint32_t id = line->setMWI(r, host->zq);
        rt.drain();
        ASSERT_NE(id, 0u);
        ASSERT_EQ(daRequests().size(), 1u);
        EXPECT_STREQ(daRequests()[0]->varDaReqMsg.dialedDigits.digits(), "2000");
        // Message waiting uses the line's own search space as it stands, not the forward's spaces,
        // so no query comes before the analysis.
        EXPECT_STREQ(daRequests()[0]->varDaReqMsg.partitionSearchSpace.c_str(), "PSS1:PSS2");
        // The answer names the other node in every row. In the blocked row the indication still
        // goes to the station's node, which shows that the dialing node counts only for DA_DIAL.
        daAnswers(id, c.result, c.callable, kOtherNode);
        // The application is answered as soon as digit analysis has, without waiting for a reply
        // from call control.
        const auto got = toApp<CtiLineSetMessageWaitingRes>(0);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]->mAsyncResp, kAppRequestId);
        EXPECT_EQ(got[0]->mLineHandle, appHandle);
        size_t indications = 0;
        // Summed over both nodes, so that an indication sent to the wrong node, or to both, is
        // noticed as well.
        for (uint32_t node : {kStationNode, kOtherNode}) indications += links.toProcess<SsInfoReq>(callControl(node)).size();
        if (c.node == 0) {
            EXPECT_EQ(got[0]->mResult, 0x8CCC0078u);
            EXPECT_EQ(indications, 0u);
            continue;
        }
        EXPECT_EQ(got[0]->mResult, 0u);
        ASSERT_EQ(indications, 1u);
        const auto sent = links.toProcess<SsInfoReq>(callControl(c.node));
        ASSERT_EQ(sent.size(), 1u);
        const SsInfoReqMsg& m = sent[0]->varSsInfoReqMsg;
        // The node also stands in the top byte of the type: node 3 gives 0x03000000.
        EXPECT_EQ(m.ssType, c.node << 24);
        EXPECT_EQ(m.ssNode, c.node);
        EXPECT_EQ(m.find.fid, 122u);
        EXPECT_EQ(m.find.sv, c.status);
        EXPECT_TRUE(m.emwiData.voiceMsgC);
        // The counts {true, 3, 1} of the request arrive as three new and one old.
        EXPECT_EQ(m.emwiData.numberOfVoiceMsgNew, 3u);
        EXPECT_EQ(m.emwiData.numberOfVoiceMsgOld, 1u);
        EXPECT_STREQ(m.dn.digits(), "2000");
        EXPECT_STREQ(m.partitionSearchSpace.c_str(), "PSS1:PSS2");
    }
}

TEST_F(ForwardTest, ATimedOutMessageWaitingRequestLeavesNothingWaiting)
{
    CtiLineSetMessageWaitingReq r = lampRequest(appHandle, app(0), 2);
    const uint32_t id = line->setMWI(r, host->zq);
    rt.drain();
    ASSERT_NE(id, 0u);
    expire(kTimeoutMs + 100);
    const auto got = toApp<CtiLineSetMessageWaitingRes>(0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->mResult, 0x8CCC0001u);
    EXPECT_TRUE(line->openedLine(appHandle)->mSeldom.get().mDaResP.empty());
    daAnswers(id, DA_DIAL);
    EXPECT_EQ(toApp<CtiLineSetMessageWaitingRes>(0).size(), 1u);
    // daAnswers() dials on node 3 by default, so this is where a wrongly sent indication would
    // turn up.
    EXPECT_TRUE(links.toProcess<SsInfoReq>(callControl(kOtherNode)).empty());
}

// An open makes its tables of requests waiting for digit analysis at its
// first such request. Before that, answers find nothing, reach nobody and
// make nothing; after it, an answer for another request leaves what waits,
// which still ends by its own answer, or by its time-out as before.
TEST_F(ForwardTest, WaitingTablesAreMadeAtTheFirstRequestAndKeepWhatWaits)
{
    struct Case {
        const char* name;
        bool answered;   // else the requests time out
        uint32_t result;
    };
    const Case cases[] = {{"answered", true, 0}, {"timed out", false, 0x8CCC0001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        // Valid until the next prepare() replaces the line, so it is fetched anew in each round.
        ServerOpenedLine* opened = line->openedLine(appHandle);
        // No request has the id 777. An unknown answer, forgetting an unknown id and the passing
        // of time must each get by without the tables.
        for (DaAction result : {DA_DIAL, DA_BLOCK}) daAnswers(777, result);
        opened->forgetDaRequest(777);
        expire(kTimeoutMs + 100);
        // A null from made() means that the tables do not exist yet; it turns non-null below after
        // the first request.
        EXPECT_EQ(opened->mSeldom.made(), nullptr);
        EXPECT_TRUE(forwardAnswers().empty());
        EXPECT_TRUE(toApp<CtiLineSetMessageWaitingRes>(0).empty());
        EXPECT_TRUE(updates().empty());
        EXPECT_TRUE(links.sent.empty());

        // Without a query in between, both requests wait for digit analysis at the same time: two
        // entries in mDaResP, but only the forward in mPendingCFwdReq.
        line->mbFetchCFwdCSS = false;
        const uint32_t forward = setForward(forwardRequest({{1, "2000"}}));
        CtiLineSetMessageWaitingReq lampOn = lampRequest(appHandle, app(0), 2);
        const uint32_t lamp = line->setMWI(lampOn, host->zq);
        rt.drain();
        ASSERT_NE(forward, 0u);
        ASSERT_NE(lamp, 0u);
        ASSERT_NE(opened->mSeldom.made(), nullptr);
        daAnswers(777, DA_DIAL);
        opened->forgetDaRequest(778);
        EXPECT_EQ(opened->mSeldom.get().mDaResP.size(), 2u);
        EXPECT_EQ(opened->mSeldom.get().mPendingCFwdReq.size(), 1u);
        EXPECT_TRUE(forwardAnswers().empty());
        EXPECT_TRUE(toApp<CtiLineSetMessageWaitingRes>(0).empty());

        if (c.answered) {
            daAnswers(forward, DA_DIAL);
            daAnswers(lamp, DA_DIAL);
            // The forward waits for its write; the lamp is answered.
            EXPECT_EQ(opened->mSeldom.get().mPendingCFwdReq.size(), 1u);
            EXPECT_TRUE(dbAnswers(forward, 0));
        } else {
            expire(kTimeoutMs + 100);
        }
        EXPECT_EQ(lastForwardResult(), c.result);
        const auto lamps = toApp<CtiLineSetMessageWaitingRes>(0);
        ASSERT_EQ(lamps.size(), 1u);
        EXPECT_EQ(lamps[0]->mResult, c.result);
        // Only the answered round writes to the database; a forward that timed out in digit
        // analysis must not.
        EXPECT_EQ(updates().size(), c.answered ? 1u : 0u);
        EXPECT_TRUE(opened->mSeldom.get().mDaResP.empty());
        EXPECT_TRUE(opened->mSeldom.get().mPendingCFwdReq.empty());
    }
}

// ---------------------------------------------------------------- forward changes and information

CFwdInd forwardChange(const CCtiApiLineHandle& local, const char* all, const char* busy, const char* noAnswer,
                      EventIndType type = EventType_Forward)
{
    CFwdInd k;
    k.mData.eventType = type;
    k.mData.mLineHandle = local;
    k.mData.mCFwdAllDestn = all;
    k.mData.mCFwdBusyDestn = busy;
    k.mData.mCFwdNoAnsDestn = noAnswer;
    return k;
}

TEST_F(ForwardTest, ForwardChangesReachApplicationsInServiceWithTheirBit)
{
    // This application lacks the filter bit for forward changes; although it is in service, it
    // must hear nothing.
    second = open(1, filter({3}));
    line->openedLine(second)->mState = openedLineState_inService;
    CFwdInd k = forwardChange(line->mLocalHandle, "2000", "", "2002");
    line->cfwdInd(k);
    rt.drain();
    const auto got = toApp<CtiLineCfwdNotify>(0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->mLineHandle, appHandle);
    // A change is told as three entries, in the order all, busy, no answer, with an empty
    // destination kept in its place. The types are 1, 3 and 4 here but 1, 2 and 5 in the
    // information answer below, so the two numberings must not be mixed up.
    EXPECT_EQ(got[0]->mlength, 3);
    const uint32_t types[] = {1, 3, 4};
    const char* destinations[] = {"2000", "", "2002"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[0]->mForwardInfo.entry[i].mcfwdType, types[i]) << i;
        EXPECT_STREQ(got[0]->mForwardInfo.entry[i].mForwardAddr.c_str(), destinations[i]) << i;
    }
    EXPECT_TRUE(toApp<CtiLineCfwdNotify>(1).empty());

    // Of another kind: nobody hears.
    CFwdInd other = forwardChange(line->mLocalHandle, "2100", "", "", static_cast<EventIndType>(1));
    line->cfwdInd(other);
    rt.drain();
    EXPECT_EQ(toApp<CtiLineCfwdNotify>(0).size(), 1u);

    // Out of service: nothing now, but the information shows the change.
    line->openedLine(appHandle)->mState = openedLineState_outOfService;
    CFwdInd later = forwardChange(line->mLocalHandle, "2200", "2201", "");
    line->cfwdInd(later);
    rt.drain();
    EXPECT_EQ(toApp<CtiLineCfwdNotify>(0).size(), 1u);
    CtiLineGetForwardInfoReq ask;
    ask.mAsyncResp = kAppRequestId;
    ask.mLineHandle = appHandle;
    ask.mSenderPid = app(0);
    line->getCFWDInfo(ask);
    rt.drain();
    const auto info = toApp<CtiLineGetForwardInfoRes>(0);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0]->mResult, 0u);
    EXPECT_EQ(info[0]->mlength, 3);
    EXPECT_STREQ(info[0]->mForwardInfo.entry[0].mForwardAddr.c_str(), "2200");
    EXPECT_EQ(info[0]->mForwardInfo.entry[0].mcfwdType, 1u);
    EXPECT_EQ(info[0]->mForwardInfo.entry[1].mcfwdType, 2u);
    EXPECT_EQ(info[0]->mForwardInfo.entry[2].mcfwdType, 5u);

    // An application without an opened line here.
    ask.mLineHandle = CCtiApiLineHandle(9, 9);
    line->getCFWDInfo(ask);
    rt.drain();
    ASSERT_EQ(toApp<CtiLineGetForwardInfoRes>(0).size(), 2u);
    EXPECT_EQ(toApp<CtiLineGetForwardInfoRes>(0)[1]->mResult, 0x8CCC0071u);
    EXPECT_EQ(toApp<CtiLineGetForwardInfoRes>(0)[1]->mlength, 0);
}

// There is no drain before the checks, so the line must have taken over the changes by the time
// the call returns.
TEST_F(ForwardTest, LineChangesOfTheDatabase)
{
    CtiDbLineInfoChangedNotify n;
    n.mLineCallFwdCSS = "NEW1";
    n.mLineCallFwdsCSS = "NEW2";
    // Each new value comes with its own flag, which tells the line that this field of the notice
    // has changed.
    n.mLineInfoChangedFlags.mbCallFwdCSSChanged = true;
    n.mLineInfoChangedFlags.mbCallFwdsCSSChanged = true;
    n.mLineInfoChangedFlags.mbIComDefDevChanged = true;
    // Starts as true so that the effect is visible: a notice with mbIComDefDevChanged has to turn
    // it to false.
    line->mIntercomActiveStatus = true;
    line->lineInfoChangedNotify(n);
    EXPECT_STREQ(line->mCFWACSS.c_str(), "NEW1");
    EXPECT_STREQ(line->mCFWAsCSS.c_str(), "NEW2");
    EXPECT_FALSE(line->mIntercomActiveStatus);
}

}  // namespace
}  // namespace linetest
