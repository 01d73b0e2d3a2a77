// Remote-destination changes through the manager and the server's own
// router: the dial-rule query to "CTIDbAccess", call control's digit
// analysis at the current node, the write through "Db", the answers to the
// session and the owner of the active destination that each change notice
// tells the acquiring sessions. Timers run on the driven clock.

#include "db/MmmanService.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsSupplementaryDigitAnalysis.h"
#include "tests/server/devicelinemgr/DlmRealObjects.h"

namespace dlmtest {
namespace {

constexpr uint32_t kRemoteType = 635;
constexpr uint32_t kPhoneType = 7;
constexpr unsigned kTimeoutSeconds = 5;
constexpr uint32_t kTimedOut = 0x8CCC0001;
constexpr uint32_t kUnreachable = 0x8CCC0131;
constexpr uint32_t kPending = 0x8CCC0109;
constexpr const char* kDevice = "CTIRDBOB";

enum Kind { Add, Update, Remove };

class RemoteDestinations : public DlmRealObjects {
public:
    void SetUp() override
    {
        DlmRealObjects::SetUp();
        MmmanService::setCTIRequestTimeout(kTimeoutSeconds);
        link(2, true);
        acquireRemote(kDevice, kRemoteType);
    }

    // Sessions 0 and 1 acquire the device, read with that type.
    void acquireRemote(const char* device, uint32_t type)
    {
        acquire(0, device);
        acquire(1, device);
        answerConfig(device, true, type, {2});
        ASSERT_NE(router(device), nullptr);
    }
    DeviceEventRouterImpl* router(const char* device = kDevice)
    {
        return dynamic_cast<DeviceEventRouterImpl*>(mgr().findDeviceEventRouter(CCtiApiDeviceName(device)));
    }

    // A change from session k; number is the old one of an update.
    void change(Kind kind, const std::string& number, const std::string& newNumber = "", bool active = false,
                int k = 0, uint32_t asyncId = 31, const char* device = kDevice)
    {
        if (kind == Add) {
            CtiDbAddRemoteDestinationReq r;
            r.mAsyncResp = asyncId;
            r.mCtiRemoteDeviceName = device;
            r.mRemoteDestinationNumber = number.c_str();
            r.mRemoteDestinationName = L"mobile";
            r.mIsActiveRd = active;
            from(app(k), r);
        } else if (kind == Update) {
            CtiDbUpdateRemoteDestinationReq r;
            r.mAsyncResp = asyncId;
            r.mCtiRemoteDeviceName = device;
            r.mRemoteDestinationNumber = number.c_str();
            r.mNewRemoteDestinationNumber = newNumber.c_str();
            r.mRemoteDestinationName = L"mobile";
            r.mIsActiveRd = active;
            from(app(k), r);
        } else {
            CtiDbRemoveRemoteDestinationReq r;
            r.mAsyncResp = asyncId;
            r.mCtiRemoteDeviceName = device;
            r.mRemoteDestinationNumber = number.c_str();
            from(app(k), r);
        }
    }
    // The results session k was answered with, of every kind, in order.
    std::vector<std::pair<Kind, uint32_t>> results(int k) const
    {
        std::vector<std::pair<Kind, uint32_t>> out;
        for (const auto& s : apps[k]->received) {
            const std::string name = s->mSignalName;
            const auto* r = dynamic_cast<const CtiDbRemoteDestinationResult*>(s.get());
            if (!r) continue;
            const Kind kind = name == "CtiDbAddRemoteDestinationRes"      ? Add
                              : name == "CtiDbUpdateRemoteDestinationRes" ? Update
                                                                          : Remove;
            out.emplace_back(kind, r->mResult);
        }
        return out;
    }

    std::vector<const CtiDbApplyADRAndQueryRerouteCSSReq*> queries() const
    {
        std::vector<const CtiDbApplyADRAndQueryRerouteCSSReq*> out;
        for (const SdlSignal* s : dbAccess->named("CtiDbApplyADRAndQueryRerouteCSSReq"))
            out.push_back(static_cast<const CtiDbApplyADRAndQueryRerouteCSSReq*>(s));
        return out;
    }
    // The database side's answer to the last query: the number after the
    // dial rules, the reroute search space, the outcome.
    void answerQuery(const std::string& dialled, const std::string& css = "", bool ok = true)
    {
        ASSERT_FALSE(queries().empty()) << "no dial-rule query was sent";
        CtiDbApplyADRAndQueryRerouteCSSRes a;
        static_cast<DbApplyADRAndQueryRerouteCSSMsg&>(a.varDbApplyADRAndQueryRerouteCSSRes) =
            queries().back()->varDbApplyADRAndQueryRerouteCSSReq;
        a.varDbApplyADRAndQueryRerouteCSSRes.ctiRemoteDestinationNumber = dialled.c_str();
        a.varDbApplyADRAndQueryRerouteCSSRes.rerouteCSS = css.c_str();
        a.varDbApplyADRAndQueryRerouteCSSRes.bResult = ok;
        from(dbAccess->processId(), a);
    }
    static SdlProcessId da() { return SdlProcessId(2, kCc, "Da", 0, 1); }
    std::vector<const DaReq*> daRequests() const { return links.toProcess<DaReq>(da()); }
    void answerDa(uint32_t requestId, DaAction action)
    {
        DaRes r;
        r.varDaResMsg.requestID = requestId;
        r.varDaResMsg.result = action;
        from(da(), r);
    }
    void answerLastDa(DaAction action)
    {
        ASSERT_FALSE(daRequests().empty()) << "no digit analysis was asked";
        answerDa(daRequests().back()->varDaReqMsg.requestID, action);
    }
    // The writes "Db" was asked for, of any kind.
    size_t writes() const
    {
        return db->named("CtiDbAddRemoteDestinationReq").size() + db->named("CtiDbUpdateRemoteDestinationReq").size() +
               db->named("CtiDbRemoveRemoteDestinationReq").size();
    }
    uint32_t pendingTransaction() { return router()->pendingRemoteDestinationTransaction(); }
    // A change notice of the device: the active transaction in the
    // database, the transaction of the change, one destination.
    void notice(uint32_t active, uint32_t change, bool activeSet = false, bool reset = false)
    {
        CtiRemoteDestinationData d;
        d.isActiveRD = activeSet;
        d.remoteDestinationNumber = "5551234";
        CtiDbRdConfigChangeNotify n(CCtiApiDeviceName(kDevice), active, {d}, reset, change);
        from(dbAccess->processId(), n);
    }
    template <class Answer>
    void dbAnswer(uint32_t transactionId, uint32_t result)
    {
        Answer a;
        a.mAsyncResp = 0;
        a.mTransactionId = transactionId;
        a.mCtiRemoteDeviceName = kDevice;
        a.mResult = result;
        from(db->processId(), a);
    }
    void advanceThroughTimeout()
    {
        rt.clock.advanceMs(int64_t(kTimeoutSeconds) * 1000 + rt.timers.periodMicros() / 1000);
        rt.timers.poll();
        rt.drain();
    }
    std::vector<const CtiDbRdConfigChangeNotify*> noticesTo(int k) const
    {
        std::vector<const CtiDbRdConfigChangeNotify*> out;
        for (const SdlSignal* s : apps[k]->named("CtiDbRdConfigChangeNotify"))
            out.push_back(static_cast<const CtiDbRdConfigChangeNotify*>(s));
        return out;
    }
    uint32_t node() { return mgr().processId().nodeId(); }
};

// Each kind of change on its way: which steps run, what "Db" is asked to
// write and how the session hears the outcome. A write is confirmed by the
// change notice carrying the change's transaction id.
TEST_F(RemoteDestinations, EachChangeRunsItsStepsAndIsConfirmedByItsNotice)
{
    struct Case {
        const char* name;
        Kind kind;
        const char* number;
        const char* newNumber;
        bool checked;     // dial-rule query and digit analysis
        const char* written;
    };
    const Case cases[] = {
        {"add", Add, "5551234", "", true, "CtiDbAddRemoteDestinationReq"},
        {"update of the number", Update, "5551234", "5559876", true, "CtiDbUpdateRemoteDestinationReq"},
        {"update of the letter case", Update, "bob@example.com", "BOB@Example.com", false,
         "CtiDbUpdateRemoteDestinationReq"},
        {"remove", Remove, "5551234", "", false, "CtiDbRemoveRemoteDestinationReq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t queriesBefore = queries().size(), daBefore = daRequests().size();
        const size_t writtenBefore = db->named(c.written).size();
        apps[0]->received.clear();
        change(c.kind, c.number, c.newNumber);
        const uint32_t t = pendingTransaction();
        ASSERT_NE(t, 0u);
        if (c.checked) {
            ASSERT_EQ(queries().size(), queriesBefore + 1);
            const DbApplyADRAndQueryRerouteCSSMsg& q = queries().back()->varDbApplyADRAndQueryRerouteCSSReq;
            EXPECT_STREQ(q.ctiRemoteDeviceName.c_str(), kDevice);
            EXPECT_STREQ(q.ctiRemoteDestinationNumber.c_str(), c.kind == Add ? c.number : c.newNumber);
            EXPECT_EQ(q.mTransactionId, t);
            EXPECT_EQ(db->named(c.written).size(), writtenBefore) << "written before it was checked";
            answerQuery(std::string("9") + (c.kind == Add ? c.number : c.newNumber), "css-pkid");
            ASSERT_EQ(daRequests().size(), daBefore + 1);
            const DaReqMsg& m = daRequests().back()->varDaReqMsg;
            EXPECT_EQ(m.ci, 0x8CCC0002u);
            EXPECT_EQ(m.requestID, q.mAsyncResp);
            EXPECT_STREQ(m.dialedDigits.digits(), (std::string("9") + (c.kind == Add ? c.number : c.newNumber)).c_str());
            EXPECT_STREQ(m.partitionSearchSpace.c_str(), "css-pkid");
            EXPECT_EQ(m.ignoreInt, 0xFFFFFFFFu);
            answerLastDa(DA_DIAL);
        } else {
            EXPECT_EQ(queries().size(), queriesBefore);
            EXPECT_EQ(daRequests().size(), daBefore);
        }
        ASSERT_EQ(db->named(c.written).size(), writtenBefore + 1);
        const SdlSignal* w = db->named(c.written).back();
        // The number written is the application's, with the router's transaction.
        if (c.kind == Add) {
            const auto* a = static_cast<const CtiDbAddRemoteDestinationReq*>(w);
            EXPECT_STREQ(a->mRemoteDestinationNumber.c_str(), c.number);
            EXPECT_EQ(a->mTransactionId, t);
            EXPECT_EQ(a->mAsyncResp, 31u);
        } else if (c.kind == Update) {
            const auto* u = static_cast<const CtiDbUpdateRemoteDestinationReq*>(w);
            EXPECT_STREQ(u->mRemoteDestinationNumber.c_str(), c.number);
            EXPECT_STREQ(u->mNewRemoteDestinationNumber.c_str(), c.newNumber);
            EXPECT_EQ(u->mTransactionId, t);
        } else {
            const auto* r = static_cast<const CtiDbRemoveRemoteDestinationReq*>(w);
            EXPECT_STREQ(r->mRemoteDestinationNumber.c_str(), c.number);
            EXPECT_EQ(r->mTransactionId, t);
        }
        EXPECT_TRUE(results(0).empty()) << "answered before the database confirmed";
        notice(0, t + 1);
        EXPECT_TRUE(results(0).empty()) << "another change's notice confirmed it";
        notice(0, t);
        ASSERT_EQ(results(0).size(), 1u);
        EXPECT_EQ(results(0)[0], std::make_pair(c.kind, 0u));
        // The answer, before the notice that follows it to the session.
        const CtiDbRemoteDestinationResult* answer = nullptr;
        for (const auto& s : apps[0]->received)
            if (const auto* r = dynamic_cast<const CtiDbRemoteDestinationResult*>(s.get())) answer = r;
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->mAsyncResp, 31u);
        EXPECT_EQ(answer->mTransactionId, t);
        EXPECT_EQ(pendingTransaction(), 0u);
        EXPECT_TRUE(router()->mDaResP.empty());
    }
}

// Transaction ids: an active destination and every remove draw a unique
// one tagged with this node in the top byte; any other change takes the
// node id itself.
TEST_F(RemoteDestinations, TransactionIdsCarryTheNode)
{
    struct Case {
        Kind kind;
        bool active;
        bool unique;
    };
    for (const Case& c : {Case{Add, false, false}, Case{Add, true, true}, Case{Update, false, false},
                          Case{Update, true, true}, Case{Remove, false, true}}) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.active ? " active" : ""));
        change(c.kind, "5551234", "5559876", c.active);
        const uint32_t t = pendingTransaction();
        if (c.unique) {
            EXPECT_EQ(t >> 24, node());
            EXPECT_NE(t & 0xFFFFFFu, 0u);
            EXPECT_NE(t & 0xFFFFFFu, 0xFFFFFFu);
        } else {
            EXPECT_EQ(t, node());
        }
        advanceThroughTimeout();
        ASSERT_EQ(pendingTransaction(), 0u);
    }
}

// Every way a change fails, with the result the session gets and whether
// anything was written.
TEST_F(RemoteDestinations, FailedChangesAreAnsweredWithTheirResult)
{
    struct Case {
        const char* name;
        Kind kind;
        std::function<void(RemoteDestinations&)> run;
        uint32_t result;
        bool written;
    };
    const Case cases[] = {
        {"unreachable add", Add, [](RemoteDestinations& t) { t.answerQuery("95551234"); t.answerLastDa(DA_BLOCK); },
         kUnreachable, false},
        {"unreachable update", Update,
         [](RemoteDestinations& t) { t.answerQuery("95559876"); t.answerLastDa(DA_BLOCK); }, kUnreachable, false},
        {"failed dial-rule query", Add, [](RemoteDestinations& t) { t.answerQuery("", "", false); }, kTimedOut, false},
        {"lost dial-rule query", Add, [](RemoteDestinations& t) { t.advanceThroughTimeout(); }, kTimedOut, false},
        {"digit analysis silent", Update,
         [](RemoteDestinations& t) { t.answerQuery("95559876"); t.advanceThroughTimeout(); }, kTimedOut, false},
        {"database silent", Add,
         [](RemoteDestinations& t) { t.answerQuery("95551234"); t.answerLastDa(DA_DIAL); t.advanceThroughTimeout(); },
         kTimedOut, true},
        {"database refuses the add", Add,
         [](RemoteDestinations& t) {
             t.answerQuery("95551234");
             t.answerLastDa(DA_DIAL);
             t.dbAnswer<CtiDbAddRemoteDestinationRes>(t.pendingTransaction(), 0x8CCC0123);
         },
         0x8CCC0123, true},
        {"database answers the remove", Remove,
         [](RemoteDestinations& t) {
             t.dbAnswer<CtiDbRemoveRemoteDestinationRes>(t.pendingTransaction(), 0x8CCC0121);
         },
         0x8CCC0121, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apps[0]->received.clear();
        const size_t writtenBefore = writes();
        change(c.kind, "5551234", "5559876");
        c.run(*this);
        ASSERT_EQ(results(0).size(), 1u);
        EXPECT_EQ(results(0)[0], std::make_pair(c.kind, c.result));
        EXPECT_EQ(writes(), writtenBefore + (c.written ? 1 : 0));
        EXPECT_EQ(pendingTransaction(), 0u);
        // Nothing of it is left: a later expiry answers nothing more.
        advanceThroughTimeout();
        EXPECT_EQ(results(0).size(), 1u);
    }
}

// A failed dial-rule query ends the change at once, also when no request
// timer runs: the device takes the next change.
TEST_F(RemoteDestinations, AFailedQueryWithoutRequestTimerLeavesTheDeviceFree)
{
    MmmanService::setCTIRequestTimeout(0);
    change(Add, "5551234");
    answerQuery("", "", false);
    ASSERT_EQ(results(0).size(), 1u);
    EXPECT_EQ(results(0)[0], std::make_pair(Add, kTimedOut));
    change(Add, "5551235", "", false, 0, 32);
    EXPECT_EQ(results(0).size(), 1u) << "the next change was refused";
    EXPECT_NE(pendingTransaction(), 0u);
}

// A digit-analysis answer that comes after its change timed out is not
// applied to the next change of the device: nothing unchecked is written.
TEST_F(RemoteDestinations, ALateDigitAnalysisAnswerIsDropped)
{
    change(Add, "5551234");
    answerQuery("95551234");
    const uint32_t late = daRequests().back()->varDaReqMsg.requestID;
    advanceThroughTimeout();
    ASSERT_EQ(results(0).size(), 1u);
    change(Add, "5550000", "", false, 0, 32);
    answerDa(late, DA_DIAL);
    EXPECT_EQ(writes(), 0u) << "a number digit analysis never saw was written";
    DaRes again;
    again.varDaResMsg.requestID = late;
    again.varDaResMsg.result = DA_DIAL;
    router()->daRes(again, CCtiApiDeviceName(kDevice));
    EXPECT_EQ(traced("No Pending Da requests with RequestID=" + std::to_string(late)), 1);
    EXPECT_EQ(writes(), 0u);
    // The change that is pending goes on as its own.
    answerQuery("95550000");
    answerLastDa(DA_DIAL);
    ASSERT_EQ(db->named("CtiDbAddRemoteDestinationReq").size(), 1u);
    EXPECT_STREQ(static_cast<const CtiDbAddRemoteDestinationReq*>(db->named("CtiDbAddRemoteDestinationReq")[0])
                     ->mRemoteDestinationNumber.c_str(),
                 "5550000");
}

// A dial-rule answer that comes after its change timed out starts no
// digit analysis for the next change of the device.
TEST_F(RemoteDestinations, ALateDialRuleAnswerIsDropped)
{
    change(Add, "5551234");
    const DbApplyADRAndQueryRerouteCSSMsg late = queries().back()->varDbApplyADRAndQueryRerouteCSSReq;
    advanceThroughTimeout();
    ASSERT_EQ(results(0).size(), 1u);
    change(Add, "5550000", "", false, 0, 32);
    CtiDbApplyADRAndQueryRerouteCSSRes a;
    static_cast<DbApplyADRAndQueryRerouteCSSMsg&>(a.varDbApplyADRAndQueryRerouteCSSRes) = late;
    a.varDbApplyADRAndQueryRerouteCSSRes.bResult = true;
    from(dbAccess->processId(), a);
    EXPECT_TRUE(daRequests().empty()) << "digit analysis was asked about the earlier number";
    EXPECT_EQ(results(0).size(), 1u);
    answerQuery("95550000");
    ASSERT_EQ(daRequests().size(), 1u);
    EXPECT_STREQ(daRequests()[0]->varDaReqMsg.dialedDigits.digits(), "95550000");
}

// A second dial-rule answer of the same query asks digit analysis once.
TEST_F(RemoteDestinations, ARepeatedQueryAnswerAsksDigitAnalysisOnce)
{
    change(Add, "5551234");
    answerQuery("95551234");
    answerQuery("95551234");
    EXPECT_EQ(daRequests().size(), 1u);
}

// A remove whose change notice overtakes the database's answer is answered
// there; the answer that follows finds nothing pending.
TEST_F(RemoteDestinations, ARemoveOvertakenByItsNoticeIsAnswered)
{
    change(Remove, "5551234");
    const uint32_t t = pendingTransaction();
    notice(0, t);
    ASSERT_EQ(results(0).size(), 1u);
    EXPECT_EQ(results(0)[0], std::make_pair(Remove, 0u));
    dbAnswer<CtiDbRemoveRemoteDestinationRes>(t, 0);
    advanceThroughTimeout();
    EXPECT_EQ(results(0).size(), 1u);
}

// The manager's refusals, with the server's router: another change pending
// refuses, the owner of the active destination does not.
TEST_F(RemoteDestinations, TheManagerRefusesOnlyWhileAChangeIsPending)
{
    acquireRemote("SEPNOTREMOTE01", kPhoneType);
    change(Add, "5551234", "", false, 0, 40, "SEPNOTREMOTE01");
    change(Add, "5551234", "", false, 0, 41, "NOSUCHDEVICE");
    change(Add, "5551234", "", true, 0, 42);
    change(Update, "5551234", "5559876", false, 1, 43);
    const std::vector<std::pair<Kind, uint32_t>> refused = {{Add, 0x8CCC009D}, {Add, 0x8CCC0022}};
    EXPECT_EQ(results(0), refused);
    ASSERT_EQ(results(1).size(), 1u);
    EXPECT_EQ(results(1)[0], std::make_pair(Update, kPending));
    // Confirmed: session 0 owns the active destination, and the device is free.
    answerQuery("95551234");
    answerLastDa(DA_DIAL);
    const uint32_t t = pendingTransaction();
    notice(t, t, true);
    EXPECT_EQ(router()->mActiveTransactionId, t);
    EXPECT_EQ(router()->mActiveCTIHandlerPid, app(0));
    change(Update, "5551234", "5559876", false, 1, 44);
    EXPECT_EQ(results(1).size(), 1u) << "refused while nothing was pending";
    EXPECT_NE(pendingTransaction(), 0u);
}

// The owner of the active destination as each notice tells the acquiring
// sessions.
TEST_F(RemoteDestinations, NoticesTellEachSessionWhetherItSetTheActiveDestination)
{
    change(Add, "5551234", "", true, 0);
    answerQuery("95551234");
    answerLastDa(DA_DIAL);
    const uint32_t t = pendingTransaction();
    struct Step {
        const char* name;
        uint32_t active;
        uint32_t change;
        bool reset;
        bool activeSet;
        bool owner0;   // what session 0 is told; session 1 is never the owner
        bool reaches;
        bool activeSetAfter;
    };
    const Step steps[] = {
        {"the add's own notice", t, t, false, true, true, true, true},
        {"a later notice of the same owner", t, 0, false, true, true, true, true},
        {"the database's reset", 0, 0, true, false, false, false, false},
        {"a notice after the reset", 0, 0, false, false, false, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const size_t to0 = noticesTo(0).size(), to1 = noticesTo(1).size();
        notice(s.active, s.change, s.activeSet, s.reset);
        EXPECT_EQ(router()->mIsActiveRDSet, s.activeSetAfter);
        EXPECT_EQ(router()->mActiveCTIHandlerPid == app(0), s.owner0);
        if (!s.reaches) {
            EXPECT_EQ(noticesTo(0).size(), to0);
            EXPECT_EQ(noticesTo(1).size(), to1);
            continue;
        }
        ASSERT_EQ(noticesTo(0).size(), to0 + 1);
        ASSERT_EQ(noticesTo(1).size(), to1 + 1);
        EXPECT_EQ(noticesTo(0).back()->mIsMyAppLastToSetActiveRD, s.owner0);
        EXPECT_FALSE(noticesTo(1).back()->mIsMyAppLastToSetActiveRD);
        ASSERT_EQ(noticesTo(0).back()->mRdInfo.size(), 1u);
        EXPECT_EQ(noticesTo(0).back()->mRdInfo[0].isActiveRD, s.activeSet);
    }
    ASSERT_EQ(results(0).size(), 1u);
    EXPECT_EQ(results(0)[0], std::make_pair(Add, 0u));
}

}  // namespace
}  // namespace dlmtest
