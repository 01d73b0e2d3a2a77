// The pickup manager on a runtime the test drives: probes stand for "Db"
// and for the sessions. Group membership, the database requests that set
// and clear the node's subscription, the answers (at once or with the
// database's), alerts fanned out, closing sessions and changed groups.

#include <gtest/gtest.h>

#include "server/pickup/CTIPickupMgr.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationLinePark.h"
#include "tests/server/SessionFixture.h"

using session_test::Probe;

namespace {
constexpr uint32_t kDbFailed = 0x8CCC00FE;

const SdlProcessType& sessionType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("PickupTestSession", sizeof(Probe));
    return t;
}

struct Group {
    const char* dn;
    const char* partition;
};
constexpr Group kSales{"5000", "Sales"};
constexpr Group kSupport{"6000", ""};

class PickupManager : public testing::Test {
protected:
    void SetUp() override
    {
        db = Probe::startAs("Db");
        for (Probe*& s : sessions) {
            s = new Probe(sessionType());
            s->startProcess();
        }
        manager = CTIPickupMgr::create(SdlProcessId());
        ASSERT_FALSE(manager.isNull());
        rt.drain();
    }
    void TearDown() override
    {
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(manager)) p->stopProcess();
        db->stopProcess();
        for (Probe* s : sessions) s->stopProcess();
        rt.drain();
    }

    template <class Request>
    void request(int session, const Group& g, CtiAsyncResp async)
    {
        Request r;
        r.mAsyncResp = async;
        r.mPickupGroupDN = g.dn;
        r.mPickupGroupPartition = g.partition;
        r.mCtiHandlerPid = sessions[session]->processId();
        sessions[session]->output(r, manager);
        rt.drain();
    }
    void registerFor(int session, const Group& g, CtiAsyncResp async = 1)
    {
        request<CtiProviderPickupNotificationRegisterRequest>(session, g, async);
    }
    void unregisterFrom(int session, const Group& g, CtiAsyncResp async = 2)
    {
        request<CtiProviderPickupNotificationUnRegisterRequest>(session, g, async);
    }
    std::vector<const DbPickupGroupUpdtReq*> dbRequests()
    {
        std::vector<const DbPickupGroupUpdtReq*> out;
        for (const SdlSignal* s : db->named("DbPickupGroupUpdtReq"))
            out.push_back(static_cast<const DbPickupGroupUpdtReq*>(s));
        return out;
    }
    // "Db" answers its latest request with the result.
    void dbAnswers(uint32_t result)
    {
        DbPickupGroupUpdtRes res;
        static_cast<DbPickupGroupUpdtMsg&>(res) = *dbRequests().back();
        res.mResult = result;
        db->output(res, manager);
        rt.drain();
    }
    template <class Answer>
    std::vector<uint32_t> results(int session)
    {
        std::vector<uint32_t> out;
        for (const SdlSignal* s : sessions[session]->named(Answer::myType.name()))
            out.push_back(static_cast<const Answer&>(*s).mResult);
        return out;
    }
    std::vector<uint32_t> registerResults(int session)
    {
        return results<CtiProviderPickupNotificationRegisterResponse>(session);
    }
    std::vector<uint32_t> unregisterResults(int session)
    {
        return results<CtiProviderPickupNotificationUnRegisterResponse>(session);
    }
    size_t alertsAt(int session) { return sessions[session]->named("CtiProviderPickupAlertNotify").size(); }
    void alert(const Group& g)
    {
        CtiProviderPickupAlertNotify a;
        a.mCallPickupGroupNumber = g.dn;
        a.mCallPickupGroupPartition = g.partition;
        a.mTransactionId = 77;
        db->output(a, manager);
        rt.drain();
    }
    void closeSession(int session)
    {
        CtiClearSubscriptions c;
        c.mCtiHandlerPid = sessions[session]->processId();
        sessions[session]->output(c, manager);
        rt.drain();
    }
    void groupChanged(const Group& old, const Group& now, const char* action)
    {
        CCtiApiCtiLineDir oldDn, newDn;
        oldDn = old.dn;
        newDn = now.dn;
        CCtiApiPartition oldPartition, newPartition;
        oldPartition = old.partition;
        newPartition = now.partition;
        db->output(CtiPickupGroupUpdatedFromDbNotify(oldDn, newDn, oldPartition, newPartition, action), manager);
        rt.drain();
    }

    TestRuntime rt;
    Probe* db = nullptr;
    Probe* sessions[3] = {};
    SdlProcessId manager;
};

void expectRequest(const DbPickupGroupUpdtReq& r, bool subscription, DbPickupReqType type, const Group& g)
{
    EXPECT_EQ(r.subscription, subscription);
    EXPECT_EQ(r.req, type);
    EXPECT_STREQ(r.dn.c_str(), g.dn);
    EXPECT_STREQ(r.dnPartition.c_str(), g.partition);
}
}  // namespace

TEST_F(PickupManager, AtStartTheNodesSubscriptionsAreCleared)
{
    ASSERT_EQ(dbRequests().size(), 1u);
    expectRequest(*dbRequests()[0], false, DbPickupReq_None, {"", ""});
    EXPECT_TRUE(dbRequests()[0]->ctiHandlerPid.isNull());
}

TEST_F(PickupManager, TheFirstRegistrationIsAnsweredWithTheDatabaseAndLaterOnesAtOnce)
{
    registerFor(0, kSales, 11);
    ASSERT_EQ(dbRequests().size(), 2u);
    expectRequest(*dbRequests()[1], true, DbPickupReq_Register, kSales);
    EXPECT_TRUE(registerResults(0).empty());
    dbAnswers(0);
    EXPECT_EQ(registerResults(0), std::vector<uint32_t>{0});
    const auto& answer = static_cast<const CtiProviderPickupNotificationRegisterResponse&>(
        *sessions[0]->named("CtiProviderPickupNotificationRegisterResponse")[0]);
    EXPECT_EQ(answer.mAsyncResp, 11);
    EXPECT_EQ(answer.mCtiHandlerPid, sessions[0]->processId());

    registerFor(1, kSales);
    EXPECT_EQ(registerResults(1), std::vector<uint32_t>{0});
    registerFor(1, kSales);
    EXPECT_EQ(registerResults(1), (std::vector<uint32_t>{0, CTIPickupMgr::kAlreadyRegistered}));
    EXPECT_EQ(dbRequests().size(), 2u);

    alert(kSales);
    alert(kSupport);
    EXPECT_EQ(alertsAt(0), 1u);
    EXPECT_EQ(alertsAt(1), 1u);
    EXPECT_EQ(static_cast<const CtiProviderPickupAlertNotify&>(
                  *sessions[1]->named("CtiProviderPickupAlertNotify")[0]).mTransactionId, 77);
    // The same number in a partition of another case is another group.
    registerFor(2, {"5000", "sales"});
    EXPECT_EQ(dbRequests().size(), 3u);
}

TEST_F(PickupManager, AFailedRecordingIsUndoneForEveryoneWhoWaitedForIt)
{
    registerFor(0, kSales);
    registerFor(1, kSales);
    EXPECT_TRUE(registerResults(1).empty());
    dbAnswers(kDbFailed);
    EXPECT_EQ(registerResults(0), std::vector<uint32_t>{kDbFailed});
    EXPECT_EQ(registerResults(1), std::vector<uint32_t>{kDbFailed});
    alert(kSales);
    EXPECT_EQ(alertsAt(0), 0u);
    // The group is new again: the next registration records it.
    registerFor(2, kSales);
    EXPECT_EQ(dbRequests().size(), 3u);
    dbAnswers(0);
    EXPECT_EQ(registerResults(2), std::vector<uint32_t>{0});
}

TEST_F(PickupManager, UnregisteringAnswersAtOnceUntilTheLastMemberLeaves)
{
    registerFor(0, kSales);
    dbAnswers(0);
    registerFor(1, kSales);
    // Not a member, and not a group at all.
    unregisterFrom(2, kSales);
    unregisterFrom(2, kSupport);
    EXPECT_EQ(unregisterResults(2), (std::vector<uint32_t>{CTIPickupMgr::kNotRegistered, CTIPickupMgr::kNotRegistered}));

    unregisterFrom(0, kSales);
    EXPECT_EQ(unregisterResults(0), std::vector<uint32_t>{0});
    EXPECT_EQ(dbRequests().size(), 2u);
    unregisterFrom(1, kSales, 21);
    EXPECT_TRUE(unregisterResults(1).empty());
    ASSERT_EQ(dbRequests().size(), 3u);
    expectRequest(*dbRequests()[2], false, DbPickupReq_Unregister, kSales);
    dbAnswers(kDbFailed);
    EXPECT_EQ(unregisterResults(1), std::vector<uint32_t>{kDbFailed});
    unregisterFrom(1, kSales);
    EXPECT_EQ(unregisterResults(1), (std::vector<uint32_t>{kDbFailed, CTIPickupMgr::kNotRegistered}));
}

TEST_F(PickupManager, AClosingSessionLeavesEveryGroupAndEmptiedGroupsAreCleared)
{
    registerFor(0, kSales);
    dbAnswers(0);
    registerFor(0, kSupport);
    dbAnswers(0);
    registerFor(1, kSales);
    closeSession(0);
    // One clear for the group it held alone.
    ASSERT_EQ(dbRequests().size(), 4u);
    expectRequest(*dbRequests()[3], false, DbPickupReq_None, kSupport);
    alert(kSales);
    alert(kSupport);
    EXPECT_EQ(alertsAt(0), 0u);
    EXPECT_EQ(alertsAt(1), 1u);
    // The emptied group is gone: a registration records it again.
    registerFor(2, kSupport);
    EXPECT_EQ(dbRequests().size(), 5u);
}

TEST_F(PickupManager, AChangedGroupClosesItsRegistrationsAndClearsOnlyThatGroup)
{
    struct Case {
        const char* action;
        Group now;
        uint32_t reason;
        Group cleared;
    };
    const Case cases[] = {
        {"U", {"5001", "Sales"}, CTIPickupMgr::kGroupChanged, {"5001", "Sales"}},
        {"D", {"", ""}, CTIPickupMgr::kGroupDeleted, kSales},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        registerFor(0, kSales);
        dbAnswers(0);
        registerFor(1, kSales);
        registerFor(2, kSupport);
        dbAnswers(0);
        const size_t before = dbRequests().size();
        groupChanged(kSales, c.now, c.action);
        ASSERT_EQ(dbRequests().size(), before + 1);
        expectRequest(*dbRequests().back(), false, DbPickupReq_None, c.cleared);
        for (int s : {0, 1}) {
            const auto closed = sessions[s]->named("CtiProviderPickupNotificationRegistrationClosedEvent");
            ASSERT_EQ(closed.size(), 1u);
            const auto& e = static_cast<const CtiProviderPickupNotificationRegistrationClosedEvent&>(*closed[0]);
            EXPECT_EQ(e.mReason, c.reason);
            EXPECT_STREQ(e.mPickupGroupDN.c_str(), kSales.dn);
            EXPECT_STREQ(e.mPickupGroupPartition.c_str(), kSales.partition);
        }
        EXPECT_TRUE(sessions[2]->named("CtiProviderPickupNotificationRegistrationClosedEvent").empty());
        alert(kSales);
        alert(c.now);
        EXPECT_EQ(alertsAt(0), 0u);
        // A group nobody registered for changes nothing.
        groupChanged(kSales, c.now, c.action);
        EXPECT_EQ(dbRequests().size(), before + 1);
        TearDown();
        SetUp();
    }
}
