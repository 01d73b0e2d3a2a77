// Redirects under their supplementary-service key: the request, call
// control's and the database's answers, the delayed retries on the driven
// clock; and digit-analysis answers to a line or to a device.

#include "tests/server/devicelinemgr/DlmFixture.h"

#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryDigitAnalysis.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsSupplementaryRedirect.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"

using namespace dlmtest;

namespace {

const CCtiApiCallHandle kCall(5, 4321);
const SdlProcessId kCcPid(5, kCc, "Cc", 0, 1);
// Differs from the zero default so that its appearance in the lines' journal, as in "redirectCall
// ssType 23", shows that the registered type was passed on.
constexpr uint32_t kSsType = 23;

// Starts each test with a registered manager and one open line of application 0. The script
// decides how the line double reacts to a redirect, and the helpers read the result from two
// places: the manager's record under the key and the journal of calls the line received.
class DlmRedirects : public Dlm {
protected:
    void SetUp() override
    {
        // The base setup must come first, since the signals below need the running manager. The
        // registration answer follows before any redirect, because the type it carries is handed
        // to the line with each request.
        Dlm::SetUp();
        SsRegisterManagerRes registered;
        registered.varSsRegisterManagerResMsg.ssType = kSsType;
        from(kCcPid, registered);
        acquire(0, "SEPONE");
        openLine(0, "SEPONE", "1000", "", 1);
    }
    // Calls value() unchecked, so the line must still be open; lineDid depends on this too and
    // cannot be used once the line has been closed.
    CCtiApiLineHandle local() { return mgr().localLineOf(appLine(0, 1)).value(); }
    std::vector<std::string> lineDid(const std::string& op) { return script.with("line " + text(local()) + " " + op); }
    bool recorded(uint32_t key) { return mgr().redirectInFlight(key) != nullptr; }
    // Dereferences the record without a check: call it only while recorded(key) holds.
    unsigned retries(uint32_t key) { return mgr().redirectInFlight(key)->getRedirectRetries(); }

    void redirect(uint32_t lineId = 1, uint32_t asyncId = 66)
    {
        CtiLineCallRedirectReq r;
        r.mLineHandle = appLine(0, lineId);
        r.mCallHandle = kCall;
        r.mAsyncResp = asyncId;
        r.mCtiInterface = app(0);
        from(app(0), r);
    }
    // A redirect relayed under key.
    void recordUnder(uint32_t key)
    {
        // The key the line double reports for the relayed redirect; the manager files its record
        // under it. It stays set for later redirects until a test changes it, and 0 stands for a
        // redirect that was not relayed.
        script.redirectKey = key;
        redirect();
        // A failed ASSERT leaves this helper but not the calling test, which runs on without the
        // record.
        ASSERT_TRUE(recorded(key));
    }
    // Runs the clock past ms and handles the timers that expire.
    void elapse(long ms)
    {
        // The order matters: the clock has to move before poll can find expired timers, and drain
        // then delivers the signals those timers produced.
        rt.clock.advanceMs(ms);
        rt.timers.poll();
        rt.drain();
    }
    // The timer period in milliseconds, rounded up past the integer division so that a margin of
    // one period is never too short: 10000 microseconds give 10 + 1 = 11.
    long period() { return static_cast<long>(rt.timers.periodMicros() / 1000) + 1; }
    // The retry timer of key expires after ms, not a period before.
    void retryFiresAfter(long ms, size_t retriesBefore)
    {
        // Steps to one period before the due time, then to one period after it. With ms = 500 and
        // a period of 11, nothing may have fired at 489 and exactly one retry must have fired by
        // 511. The delay has to be longer than a period.
        elapse(ms - period());
        EXPECT_EQ(lineDid("retryRedirectRequest").size(), retriesBefore) << ms;
        elapse(2 * period());
        EXPECT_EQ(lineDid("retryRedirectRequest").size(), retriesBefore + 1) << ms;
    }
    // The latest redirect answer sent to application 0, or null if there is none, which is how the
    // tests recognise a redirect that is still under way.
    const CtiLineCallRedirectRes* lastRedirectAnswer()
    {
        auto got = answers<CtiLineCallRedirectRes>(0);
        return got.empty() ? nullptr : got.back();
    }

    static SsRedirectCallErr redirectError(uint32_t key, uint32_t error)
    {
        SsRedirectCallErr e;
        e.varSsRedirectCallErrMsg.ssKey = key;
        // Node 5 is set here and node 6 in callInfo, so the node printed with a retry shows which
        // of the two answers supplied it.
        e.varSsRedirectCallErrMsg.ssType = kSsType;
        e.varSsRedirectCallErrMsg.ssNode = 5;
        e.varSsRedirectCallErrMsg.redirectCallErr = error;
        return e;
    }
    static SsCallInfoRes callInfo(uint32_t key)
    {
        SsCallInfoRes a;
        a.varSsCallInfoResMsg.ssKey = key;
        a.varSsCallInfoResMsg.ssType = kSsType;
        a.varSsCallInfoResMsg.sideASsNode = 6;
        return a;
    }
};

}  // namespace

TEST_F(DlmRedirects, RedirectsOnLinesNotOpenAreAnsweredIllegalHandle)
{
    redirect(9, 71);
    const CtiLineCallRedirectRes* a = lastRedirectAnswer();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mResult, 0x8CCC0004u);
    EXPECT_EQ(a->mAsyncResp, 71u);
    EXPECT_TRUE(a->mCtiInterface == SdlProcessId());
    EXPECT_TRUE(a->mCallHandle == CCtiApiCallHandle());
    EXPECT_TRUE(a->mGCH == CCtiApiGlobalCallHandle());
    EXPECT_TRUE(mgr().redirectsInFlight() == 0);
    EXPECT_EQ(traced("Could not find OpenedLine AppLineHandle=" + text(appLine(0, 9)) +
                     " in mAppLineHandleToLocalLineHandle"),
              1);
}

TEST_F(DlmRedirects, RemoteDevicesWithoutAnActiveDestinationRefuseTheRedirect)
{
    script.redirectKey = 300;
    acquire(0, "RDPTWO");
    // The same line on three more devices: one remote, one without a router
    // entry, one whose entry holds none.
    for (const char* device : {"RDPTWO", "NOSUCHDEV", "NULLDEV"})
        mgr().carryLineOn(CCtiApiDeviceName(device), CCtiApiCtiLineDir("1000"), local());
    // Gives a device entry that exists but holds no router, unlike NOSUCHDEV, which has no entry
    // at all. The two cases are traced differently, and neither may stop a redirect.
    mgr().holdNoRouterFor(CCtiApiDeviceName("NULLDEV"));
    DeviceEventRouter* remote = mgr().findDeviceEventRouter(CCtiApiDeviceName("RDPTWO"));
    ASSERT_NE(remote, nullptr);
    remote->mDbDevInfoStatic.mProtocol = 3;

    struct Case {
        uint32_t protocol;
        bool activeSet;
        bool refused;
    };
    // Both conditions are needed for a refusal: protocol 3 and no active destination. Setting the
    // destination or changing the protocol to 1 lets the redirect through.
    const Case cases[] = {{3, false, true}, {3, true, false}, {1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.protocol) + (c.activeSet ? " active" : " none"));
        remote->mDbDevInfoStatic.mProtocol = c.protocol;
        remote->mIsActiveRDSet = c.activeSet;
        const size_t before = mgr().redirectsInFlight();
        apps[0]->received.clear();
        const size_t asked = lineDid("redirectCall").size();
        redirect();
        if (c.refused) {
            const CtiLineCallRedirectRes* a = lastRedirectAnswer();
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->mResult, 0x8CCC0124u);
            EXPECT_EQ(a->mAsyncResp, 66u);
            EXPECT_EQ(lineDid("redirectCall").size(), asked);
            EXPECT_EQ(mgr().redirectsInFlight(), before);
        } else {
            EXPECT_EQ(lastRedirectAnswer(), nullptr);
            // The journal count is the real proof of relaying here. The second and third cases use
            // the same key, so in the third the record under 300 already exists from the case
            // before.
            EXPECT_EQ(lineDid("redirectCall").size(), asked + 1);
            EXPECT_TRUE(recorded(300));
        }
    }
    EXPECT_EQ(traced("Redirect failed as ActiveRD is not set for this RemoteDevice AppLineHandle=" +
                     text(appLine(0, 1))),
              1);
    // At least one, not an exact number, since every redirect in the loop may pass these devices
    // again.
    EXPECT_GE(traced("Could not find DER for this device with AppLineHandle=" + text(appLine(0, 1))), 1);
    EXPECT_GE(traced("pDER = NULL for AppLineHandle=" + text(appLine(0, 1))), 1);
}

// A redirect is tracked by its supplementary-service key and not by a sequence number, so the
// in-flight request count must stay the same while the record keeps what a later answer needs:
// request type, async id, line handle and call handle.
TEST_F(DlmRedirects, RelayedRedirectsMakeARecordAndNoSequenceEntry)
{
    const size_t entries = mgr().requestsInFlight();
    recordUnder(400);
    const CtiCallRequest& r = *mgr().redirectInFlight(400);
    EXPECT_EQ(r.getRequestType(), CtiLineCallRedirectReq::myType.id);
    EXPECT_EQ(r.getAppRequestId(), 66u);
    EXPECT_EQ(r.getAppLineHandle(), appLine(0, 1));
    EXPECT_TRUE(r.getAppCallHandle() == kCall);
    EXPECT_EQ(r.getRedirectRetries(), 0u);
    EXPECT_EQ(mgr().requestsInFlight(), entries);
    EXPECT_EQ(lineDid("redirectCall ssType 23").size(), 1u);
    EXPECT_EQ(traced("redirectCall request sent: LocalLineHandle: " + text(local()) + " Seq#=400"), 1);

    // Not relayed: nothing kept.
    script.redirectKey = 0;
    redirect();
    // The one record left is that of key 400; the redirect that was not relayed added none.
    EXPECT_EQ(mgr().redirectsInFlight(), 1u);
    EXPECT_EQ(traced("failed to send RedirectRequest to OpneLine AppLineHandle=" + text(appLine(0, 1))), 1);

    // On an orphan-paused call: retried after 500 ms, the count unchanged.
    script.redirectDelayed = true;
    recordUnder(401);
    EXPECT_EQ(retries(401), 0u);
    retryFiresAfter(500, 0);
    // The retry timer carries the key, which is how the manager finds the record again. Node and
    // error are 0 because no error answer caused this retry, and for the same reason the retry
    // count is still 0.
    EXPECT_EQ(lineDid("retryRedirectRequest record app " + text(appLine(0, 1)) +
                      " req 66 retries 0 timer 401 key 401 type 23 node 0 err 0")
                  .size(),
              1u);
    EXPECT_TRUE(recorded(401));
    EXPECT_EQ(traced("retryRedirectRequest sent to LocalLineHandle: " + text(local()) + " mSsKey=401"), 1);
}

// The error code sets the delay, 200 ms for 10 and 1000 ms for 8, but all codes share one count.
// Mixing them as 10, 8, 10 shows both: the second error reports 2 retries although it is the first
// with code 8.
TEST_F(DlmRedirects, RedirectErrorsAreRetriedThreeTimesThenReachTheLine)
{
    struct Case {
        uint32_t error;
        long delay;
    };
    recordUnder(500);
    size_t fired = 0;
    for (const Case c : {Case{10, 200}, Case{8, 1000}, Case{10, 200}}) {
        from(kCcPid, redirectError(500, c.error));
        // The count rises when the error arrives, not when the timer fires, so it is already fired
        // + 1 before the clock moves.
        EXPECT_EQ(retries(500), fired + 1);
        EXPECT_TRUE(lineDid("redirectCallError").empty());
        retryFiresAfter(c.delay, fired);
        ++fired;
        EXPECT_EQ(lineDid("retryRedirectRequest").back().find(" err " + std::to_string(c.error)) != std::string::npos,
                  true);
        EXPECT_NE(lineDid("retryRedirectRequest").back().find(" node 5"), std::string::npos);
    }
    EXPECT_EQ(traced("ProcessCTIDeviceLineMgr::ready_SsRedirectCallErr: redirectCallErr=8, redirect has been retried "
                     "2 times"),
              1);
    // The fourth goes to the line and ends the record.
    from(kCcPid, redirectError(500, 10));
    EXPECT_EQ(lineDid("redirectCallError record app " + text(appLine(0, 1)) + " req 66 retries 3").size(), 1u);
    EXPECT_FALSE(recorded(500));
    EXPECT_EQ(traced("ProcessCTIDeviceLineMgr::ready_SsRedirectCallErr: Removing key 500 from mOutstandingCallRequests"),
              1);

    // Any other error goes to the line at once.
    recordUnder(501);
    // Error 3 is not one of the retried codes, so the record ends although its count is still 0.
    // The 2 below adds this call to the one made for key 500.
    from(kCcPid, redirectError(501, 3));
    EXPECT_FALSE(recorded(501));
    EXPECT_EQ(lineDid("redirectCallError").size(), 2u);
}

// Delayed call information and redirect errors draw on the same limit of three. After three delays
// the count is 3, so error 10, which would otherwise start a retry after 200 ms, goes straight to
// the line and ends the record.
TEST_F(DlmRedirects, DelayedCallInformationCountsAgainstTheRedirectRetries)
{
    recordUnder(600);
    script.callInfoDelayed = true;
    for (unsigned n = 1; n <= 3; ++n) {
        from(kCcPid, callInfo(600));
        EXPECT_EQ(retries(600), n);
        retryFiresAfter(200, n - 1);
        EXPECT_NE(lineDid("retryRedirectRequest").back().find(" node 6 err 8"), std::string::npos);
    }
    EXPECT_EQ(lineDid("ssCallInfoRes ssType 23 app " + text(appLine(0, 1)) + " req 66").size(), 3u);
    // The text says Retry=1 on all three passes, so it must not be read as the record's retry
    // count, which goes from 1 to 3 meanwhile.
    EXPECT_EQ(traced("ssCallInfoRes sent to openLine with appLineHandle " + text(appLine(0, 1)) + " Retry=1"), 3);
    // The error that would have been retried goes to the line.
    from(kCcPid, redirectError(600, 10));
    EXPECT_FALSE(recorded(600));
    EXPECT_EQ(lineDid("redirectCallError").size(), 1u);
}

// Sends each kind of answer that is found by key, once for a key with a record and once for a key
// without. The line must be called exactly once in the first case and not at all in the second.
TEST_F(DlmRedirects, AnswersByKeyKeepOrEndTheRecordAsTheLineSays)
{
    struct Case {
        const char* name;
        std::function<void(Dlm&, uint32_t)> send;
        const char* operation;
        bool* accept;   // null: the answer always ends the record
        bool keptWhenAccepted;
    };
    // Their values are never read; the addresses alone serve to tell which script flag a row
    // controls.
    bool pkid = true, nca = true;
    const Case cases[] = {
        {"call info", [](Dlm& t, uint32_t k) { t.from(kCcPid, DlmRedirects::callInfo(k)); }, "ssCallInfoRes", nullptr,
         true},
        {"call info error",
         [](Dlm& t, uint32_t k) {
             SsCallInfoErr e;
             e.varSsCallInfoErrMsg.ssKey = k;
             t.from(kCcPid, e);
         },
         "callInfoError", nullptr, false},
        {"device pkid",
         [](Dlm& t, uint32_t k) {
             CtiDbQueryDevicePkidRes a;
             a.mSsKey = k;
             t.from(SdlProcessId("CTIDbAccess"), a);
         },
         "ctiDbQueryDevicePkidRes app", &pkid, true},
        {"nca timer",
         [](Dlm& t, uint32_t k) {
             CtiRestartNCATimerRes a;
             a.mSsKey = k;
             t.from(kCcPid, a);
         },
         "restartNCATimerRes", &nca, true},
        {"redirect result",
         [](Dlm& t, uint32_t k) {
             SsRedirectCallRes a;
             a.varSsRedirectCallResMsg.ssKey = k;
             t.from(kCcPid, a);
         },
         "redirectCallResp", nullptr, false},
    };
    uint32_t key = 700;
    for (const Case& c : cases) {
        for (bool accepted : {true, false}) {
            // A row without a flag has no refusal to script, so it runs only the accepted pass.
            // That makes seven passes over the five rows, with keys 701 to 707.
            if (!c.accept && !accepted) continue;
            SCOPED_TRACE(std::string(c.name) + (accepted ? " accepted" : " refused"));
            // Both flags are set back on each pass, because a refusal scripted for one row would
            // otherwise carry over into the next.
            script.pkidAccepted = script.ncaAccepted = true;
            if (c.accept == &pkid) script.pkidAccepted = accepted;
            if (c.accept == &nca) script.ncaAccepted = accepted;
            ++key;
            recordUnder(key);
            const size_t calls = lineDid(c.operation).size();
            c.send(*this, key);
            EXPECT_EQ(lineDid(c.operation).size(), calls + 1);
            EXPECT_EQ(recorded(key), accepted && c.keptWhenAccepted);

            // No record for the key: traced and dropped, nothing made.
            const uint32_t unfiled = key + 1000;
            c.send(*this, unfiled);
            EXPECT_EQ(lineDid(c.operation).size(), calls + 1);
            EXPECT_FALSE(recorded(unfiled));
            EXPECT_GE(traced("could not find callRequest in OutStandingCallRequest for SSkey=" +
                             std::to_string(unfiled)),
                      1);
        }
    }
    // A refused call information answer ends the record.
    script.callInfoAccepted = 0;
    recordUnder(790);
    from(kCcPid, callInfo(790));
    EXPECT_FALSE(recorded(790));
    EXPECT_EQ(traced("ssCallInfoRes cannot be sent to openLine with appLineHandle " + text(appLine(0, 1))), 1);
}

// Covers both ways in which record and line can part. If the line is lost alone, the record stays
// until the next answer removes it, and no application hears of it; if the line is closed, its
// records go with it.
TEST_F(DlmRedirects, AnswersForRecordsWhoseLineIsGoneEndTheRecord)
{
    recordUnder(800);
    // The record outlives its line only when its handle is mapped elsewhere.
    openLineOnItsOwn(1, 4);
    redirectUnder(801, 1, 4, kCall, 3);
    ASSERT_TRUE(recorded(801));
    loseLine(1, 4);
    SsRedirectCallRes a;
    a.varSsRedirectCallResMsg.ssKey = 801;
    from(kCcPid, a);
    EXPECT_FALSE(recorded(801));
    EXPECT_EQ(traced("could not find Line for appLineHandle " + text(appLine(1, 4))), 1);
    for (Probe* p : apps) EXPECT_TRUE(p->named("CtiLineCallRedirectRes").empty());

    // A closed line takes its records along; a late answer and a late
    // retry find nothing.
    script.redirectDelayed = true;
    recordUnder(802);
    closeLine(0, 1);
    EXPECT_FALSE(recorded(800));
    EXPECT_FALSE(recorded(802));
    a.varSsRedirectCallResMsg.ssKey = 800;
    from(kCcPid, a);
    EXPECT_EQ(traced("could not find callRequest in OutStandingCallRequest for SSkey=800"), 1);
    // One period past the 500 ms delay is enough for the timer of key 802 to expire.
    elapse(500 + period());
    EXPECT_EQ(traced("Error !! could not find callRequest in OutStandingCallRequest for SSkey=802"), 1);
}

// The line's request timer of a redirect answers the application; the
// record under its key goes at that moment, and only a redirect's timer of
// the record's own line takes it.
TEST_F(DlmRedirects, ATimedOutRedirectLeavesNoRecord)
{
    recordUnder(950);
    struct Case {
        const char* what;
        uint32_t command;
        bool appHandle;
        CCtiApiLineHandle line;
        bool kept;
    };
    // All three run against the same record, so the two timers that must leave it alone come first
    // and the one that removes it comes last.
    const Case cases[] = {
        {"another request's timer", CtiLineCallHoldReq::myType.id, true, appLine(0, 1), true},
        {"a redirect timer of another line", CtiLineCallRedirectReq::myType.id, true, appLine(1, 4), true},
        {"the redirect's own timer", CtiLineCallRedirectReq::myType.id, true, appLine(0, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CtiRequestTimer t;
        t.mType = CtiRequestTimer::kLineRequest;
        t.mCtiCommandCode = c.command;
        // The timer carries the redirect's key here; the manager finds the record by it and then
        // compares command and line.
        t.mUserDefined = 950;
        t.mAsyncResp = 66;
        t.bAppHandle = c.appHandle;
        t.mLineHandle = c.line;
        // Sent from the manager to itself, as its own request timer would be.
        from(manager, t, kHighPriority);
        EXPECT_EQ(recorded(950), c.kept);
    }
    EXPECT_EQ(traced("redirect of SSkey=950 timed out: record removed"), 1);
    // A late call-information answer finds nothing to give the line.
    const size_t asked = lineDid("ssCallInfoRes").size();
    from(kCcPid, callInfo(950));
    EXPECT_EQ(lineDid("ssCallInfoRes").size(), asked);
    EXPECT_EQ(traced("could not find callRequest in OutStandingCallRequest for SSkey=950"), 1);
}

// The first send is delayed, so the record exists, and the line then fails the retry. The record
// has to end there, since a retry that was never sent brings no answer that could end it later.
TEST_F(DlmRedirects, RetriesTheLineCannotSendEndTheRecord)
{
    script.redirectDelayed = true;
    script.retrySent = false;
    recordUnder(900);
    elapse(500 + period());
    EXPECT_FALSE(recorded(900));
    EXPECT_EQ(traced("retryRedirectRequest failed: Removing key 900 from mOutstandingCallRequests"), 1);
}

// An answer is first looked up among the sequence numbers filed for lines and, failing that,
// offered to the routers of the devices waiting for verification.
TEST_F(DlmRedirects, DigitAnalysisAnswersGoToTheirLineOrToTheDeviceBeingVerified)
{
    // The parameter ends in an underscore because a plain from would hide the fixture's from,
    // which the body calls.
    auto da = [&](uint32_t id, const SdlProcessId& from_) {
        DaRes a;
        a.varDaResMsg.requestID = id;
        from(from_, a);
    };
    // To a line, the entry erased while the done flag stays set.
    fileNumber(31);
    // Confirms that number 31 leads to the open line before the answer arrives; otherwise a
    // missing entry afterwards would prove nothing.
    ASSERT_EQ(mgr().requestInFlight(31).value(), local());
    da(31, kCcPid);
    EXPECT_EQ(lineDid("daRes").size(), 1u);
    EXPECT_FALSE(mgr().requestInFlight(31).has_value());
    EXPECT_EQ(traced("daRes sent: LocalLineHandle: " + text(local()) + ", Seq#=31"), 1);
    // The line clears it: the entry stays.
    script.daClearsDone = true;
    fileNumber(32);
    da(32, kCcPid);
    EXPECT_TRUE(mgr().requestInFlight(32).has_value());
    EXPECT_EQ(traced("daRes sent: LocalLineHandle: " + text(local()) + ", Seq#=32"), 1);

    // No line and nobody pending: traced.
    da(33, kCcPid);
    EXPECT_EQ(traced("Could not find Seq#=33"), 1);

    // A device listed twice whose router holds the number gets it once and
    // leaves the list; a router that does not hold it is passed by.
    // The list as remote-destination changes make it; GONE's router goes
    // after its change, its name stays listed.
    script.deviceType = 635;
    acquire(0, "RDPONE");
    acquire(0, "RDPTWO");
    acquire(0, "GONE");
    script.deviceType = 0;
    // RDPTWO is entered twice in different case. Both spellings stand in the list, which is what
    // lets the test check that one answer removes both.
    for (const char* name : {"RDPONE", "rdptwo", "GONE", "RDPTWO"}) {
        CtiDbAddRemoteDestinationReq add;
        add.mCtiRemoteDeviceName = name;
        from(app(0), add);
    }
    // Makes the configuration of GONE fail so that its router is destroyed. The flag is restored
    // at once, and the list keeps a name for which no router can be found.
    script.dbSimpleOk = false;
    DbSimpleDeviceServerRes failed;
    failed.mDeviceName = "GONE";
    from(db->processId(), failed);
    script.dbSimpleOk = true;
    ASSERT_EQ(mgr().findDeviceEventRouter(CCtiApiDeviceName("GONE")), nullptr);
    ASSERT_EQ(mgr().devicesPendingVerify(),
              (std::list<CCtiApiDeviceName>{CCtiApiDeviceName("RDPONE"), CCtiApiDeviceName("rdptwo"),
                                            CCtiApiDeviceName("GONE"), CCtiApiDeviceName("RDPTWO")}));
    auto& holder = static_cast<RouterDouble&>(*mgr().findDeviceEventRouter(CCtiApiDeviceName("RDPTWO")));
    // Marks number 34 as requested by this router alone, so RDPONE, first in the list, has to be
    // asked and passed over.
    holder.mDaRequests.insert(34);
    da(34, kCcPid);
    EXPECT_EQ(script.with("router RDPTWO daRes").size(), 1u);
    EXPECT_TRUE(script.with("router RDPONE daRes").empty());
    // Names that did not take the answer stay listed, including GONE without its router; a missing
    // router must neither stop the search nor clear the entry.
    EXPECT_EQ(mgr().devicesPendingVerify(),
              (std::list<CCtiApiDeviceName>{CCtiApiDeviceName("RDPONE"), CCtiApiDeviceName("GONE")}));
    EXPECT_EQ(traced("processing daRes: Req id=34"), 1);
    // Nobody holds it: dropped without a trace.
    const int lines = managerLines();
    // Unlike number 33, which was traced while the list was empty, 35 arrives with RDPONE and GONE
    // still listed. The search runs, finds no holder and ends silently.
    da(35, kCcPid);
    EXPECT_EQ(managerLines(), lines);
}
