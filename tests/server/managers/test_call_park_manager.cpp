// The call park manager against probes: "Db" answers its park number pages,
// a session probe registers lines and enumerates, "Plexor" takes the
// forwarded change notice, and the park processes of the nodes are remote
// ids whose signals the recording link control keeps.

#include <gtest/gtest.h>

#include "Sdl/link/SdlLinkSignals.h"
#include "db/MmmanService.h"
#include "server/parkmgr/CTICallParkManager.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStation.h"
#include "tests/server/SessionFixture.h"
#include "tests/server/managers/RecordingLinks.h"

using session_test::Probe;

namespace {
constexpr uint32_t kCc = 100;

struct Row {
    uint32_t node;
    std::string dn;
    std::string partition;
    uint32_t id;
};

SdlProcessId parkProcess(uint32_t node) { return SdlProcessId(node, kCc, "CallParkManager", 0, 1); }

const SdlProcessType& sessionType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("ParkTestSession", sizeof(Probe));
    return t;
}

class ParkManager : public testing::Test {
protected:
    void SetUp() override { rt.installed.use(&SdlRuntimeServices::linkControl, &links); }
    void TearDown() override
    {
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(manager)) p->stopProcess();
        for (Probe* p : {db, plexor, session, other})
            if (p) p->stopProcess();
        rt.drain();
        MmmanService::restoreInitialValues();
    }
    // The manager, loaded with these rows in pages of 50.
    void start(const std::vector<Row>& rows, bool clusterWide = false)
    {
        MmmanService::setGlobalCallPark(clusterWide);
        db = Probe::startAs("Db");
        plexor = Probe::startAs("Plexor");
        session = new Probe(sessionType());
        session->startProcess();
        other = new Probe(sessionType());
        other->startProcess();
        manager = CTICallParkManager::create(SdlProcessId());
        ASSERT_FALSE(manager.isNull());
        rt.drain();
        answerPages(rows);
    }
    void answerPages(const std::vector<Row>& rows, uint32_t result = 0)
    {
        size_t at = 0;
        do {
            CtiCallParkRetrieveParkDNRes page;
            uint32_t n = 0;
            for (; at < rows.size() && n < 50; ++at, ++n) {
                page.mParkDNList[n] = rows[at].dn.c_str();
                page.mPartitionList[n] = rows[at].partition.c_str();
                page.mNodeIdList[n] = rows[at].node;
                page.mUniqueIdentifierList[n] = rows[at].id;
            }
            page.mNumDevices = n;
            page.mbMore = at < rows.size();
            page.mResult = result;
            from(db->processId(), page);
        } while (at < rows.size());
    }
    void from(const SdlProcessId& sender, const SdlSignal& s)
    {
        SdlSignal* c = s.createCopy();
        c->mSenderPid = sender;
        c->mDestinationPid = manager;
        c->mPriority = kNormalPriority;
        rt.router.enqueueSignal(c);
        rt.drain();
    }
    void link(uint32_t node, bool up)
    {
        if (up) {
            SdlLinkISV s;
            s.sdlLinkId = SdlLinkId{node, kCc};
            from(db->processId(), s);
        } else {
            SdlLinkOOS s;
            s.sdlLinkId = SdlLinkId{node, kCc};
            from(db->processId(), s);
        }
    }
    static CCtiApiLineHandle line(uint32_t id)
    {
        CCtiApiLineHandle h;
        h.mCtiHandlerId = 7;
        h.mApiLineId = id;
        return h;
    }
    void registerLine(uint32_t lineId, const std::string& dn, const std::string& partition = "", Probe* by = nullptr)
    {
        by = by ? by : session;
        CtiRegisterParkDNMonitorReq r;
        r.mCtiInterface = by->processId();
        r.mLineHandle = line(lineId);
        r.mParkDNToMonitor = dn.c_str();
        r.mParkPartition = partition.c_str();
        r.mAsyncResp = 100 + lineId;
        from(by->processId(), r);
    }
    void unregisterLine(uint32_t lineId, Probe* by = nullptr)
    {
        by = by ? by : session;
        CtiUnRegisterParkDNMonitorReq r;
        r.mCtiInterface = by->processId();
        r.mLineHandle = line(lineId);
        r.mAsyncResp = 200 + lineId;
        from(by->processId(), r);
    }
    void parkNotice(uint32_t node, uint32_t call, const std::string& dn, ParkEventType type)
    {
        CtiCallParkNotify n;
        n.mCallHandle.mDorvaneId = node;
        n.mCallHandle.mCallLegId = call;
        n.mCalledPartyInfo.dn = dn.c_str();
        n.mParkEventType = type;
        from(parkProcess(node), n);
    }
    std::vector<const CtiCallParkRetrieveParkDNRes*> enumerate(uint32_t perPage, uint32_t handle = 9)
    {
        const size_t before = session->named("CtiCallParkRetrieveParkDNRes").size();
        CtiCallParkRetrieveParkDNReq r;
        r.mEnumerationHandle = handle;
        r.mNumDevices = perPage;
        from(session->processId(), r);
        std::vector<const CtiCallParkRetrieveParkDNRes*> out;
        const auto all = session->named("CtiCallParkRetrieveParkDNRes");
        for (size_t k = before; k < all.size(); ++k) out.push_back(static_cast<const CtiCallParkRetrieveParkDNRes*>(all[k]));
        return out;
    }
    template <class S>
    std::vector<const S*> at(Probe* p) const
    {
        std::vector<const S*> out;
        for (const SdlSignal* s : p->named(S::myType.name())) out.push_back(static_cast<const S*>(s));
        return out;
    }
    // What the session heard past its answers: "ISV:<line>", "OOS:<line>", "Park:<line>/<type>".
    std::vector<std::string> heard(Probe* p = nullptr) const
    {
        std::vector<std::string> out;
        for (const auto& s : (p ? p : session)->received) {
            const std::string name = s->mSignalName;
            if (name == "CtiLineInServiceNotify")
                out.push_back("ISV:" + std::to_string(static_cast<const CtiLineInServiceNotify&>(*s).lineHandle.mApiLineId));
            else if (name == "CtiLineOutOfServiceNotify")
                out.push_back("OOS:" +
                              std::to_string(static_cast<const CtiLineOutOfServiceNotify&>(*s).lineHandle.mApiLineId));
            else if (name == "CtiCallParkNotify") {
                const auto& n = static_cast<const CtiCallParkNotify&>(*s);
                out.push_back("Park:" + std::to_string(n.mLineHandle.mApiLineId) + "/" +
                              std::to_string(n.mParkEventType));
            }
        }
        return out;
    }
    size_t subscriptions(uint32_t node) const
    {
        return links.toProcess<CtiSubscribeForParkDNMonitoringInd>(parkProcess(node)).size();
    }
    size_t unsubscriptions(uint32_t node) const
    {
        return links.toProcess<CtiUnSubscribeForParkDNMonitoringInd>(parkProcess(node)).size();
    }
    const CTICallParkManager& mgr()
    {
        return *static_cast<CTICallParkManager*>(SdlProcessControl::getProcessInstance(manager));
    }

    TestRuntime rt;
    servertest::RecordingLinks links;
    Probe* db = nullptr;
    Probe* plexor = nullptr;
    Probe* session = nullptr;
    Probe* other = nullptr;
    SdlProcessId manager;
};

std::vector<Row> numbered(int count, uint32_t node = 1)
{
    std::vector<Row> rows;
    for (int k = 0; k < count; ++k) rows.push_back(Row{node, std::to_string(5000 + k), "", static_cast<uint32_t>(k + 1)});
    return rows;
}

TEST_F(ParkManager, StartsByAskingDbForEveryParkNumber)
{
    start({});
    ASSERT_EQ(db->named("CtiCallParkRetrieveParkDNReq").size(), 1u);
    const auto& req = static_cast<const CtiCallParkRetrieveParkDNReq&>(*db->named("CtiCallParkRetrieveParkDNReq")[0]);
    EXPECT_EQ(req.mEnumerationHandle, 0u);
    EXPECT_EQ(req.mNumDevices, 50u);
    ASSERT_EQ(links.registrations.size(), 1u);
    EXPECT_EQ(links.registrations[0].link.nodeId, 0u);
    EXPECT_EQ(links.registrations[0].link.appId, kCc);
    // An empty table: one empty page for every enumeration.
    for (uint32_t perPage : {50u, 0u}) {
        const auto pages = enumerate(perPage);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0]->mNumDevices, 0u);
        EXPECT_FALSE(pages[0]->mbMore);
        EXPECT_EQ(pages[0]->mEnumerationHandle, 9u);
    }
}

TEST_F(ParkManager, EnumerationPages)
{
    start(numbered(120));
    struct Case {
        uint32_t perPage;
        std::vector<uint32_t> sizes;
    };
    for (const Case& c : {Case{50, {50, 50, 20}}, Case{200, {50, 50, 20}}, Case{0, {50, 50, 20}}, Case{30, {30, 30, 30, 30}}}) {
        const auto pages = enumerate(c.perPage);
        ASSERT_EQ(pages.size(), c.sizes.size()) << c.perPage;
        std::string last;
        for (size_t k = 0; k < pages.size(); ++k) {
            EXPECT_EQ(pages[k]->mNumDevices, c.sizes[k]);
            EXPECT_EQ(pages[k]->mbMore, k + 1 < pages.size());
            EXPECT_EQ(pages[k]->mResult, 0u);
            for (uint32_t r = 0; r < pages[k]->mNumDevices; ++r) {
                const std::string dn = static_cast<const char*>(pages[k]->mParkDNList[r]);
                EXPECT_LT(last, dn) << "key order";
                last = dn;
                EXPECT_EQ(pages[k]->mUniqueIdentifierList[r], parkmgr::rowBase(std::stoi(dn) - 5000 + 1));
                EXPECT_EQ(pages[k]->mNodeIdList[r], 1u);
            }
        }
    }
}

TEST_F(ParkManager, APageClaimingMoreRowsThanItHoldsIsReadAsFifty)
{
    start({});
    CtiDbChangeNotify change;
    from(db->processId(), change);
    CtiCallParkRetrieveParkDNRes page;
    for (uint32_t n = 0; n < 50; ++n) page.mParkDNList[n] = std::to_string(7000 + n).c_str();
    page.mNumDevices = 80;
    from(db->processId(), page);
    EXPECT_EQ(mgr().parkNumbers().size(), 50u);
}

TEST_F(ParkManager, AFailedReadLeavesItReadyWithAnEmptyMapUntilTheNextChange)
{
    MmmanService::setGlobalCallPark(false);
    db = Probe::startAs("Db");
    plexor = Probe::startAs("Plexor");
    session = new Probe(sessionType());
    session->startProcess();
    manager = CTICallParkManager::create(SdlProcessId());
    rt.drain();
    answerPages({}, 0x8CCC0000);
    EXPECT_FALSE(rt.log.with("got error from DB").empty());
    registerLine(1, "5000");
    ASSERT_EQ(at<CtiRegisterParkDNMonitorRes>(session).size(), 1u);
    EXPECT_EQ(at<CtiRegisterParkDNMonitorRes>(session)[0]->mResult, CTICallParkManager::kNotAParkNumber);
    CtiDbChangeNotify change;
    from(db->processId(), change);
    EXPECT_EQ(db->named("CtiCallParkRetrieveParkDNReq").size(), 2u);
    answerPages(numbered(3));
    EXPECT_EQ(enumerate(50)[0]->mNumDevices, 3u);
}

TEST_F(ParkManager, RegistrationErrors)
{
    start(numbered(2));
    registerLine(1, "9999");
    registerLine(2, "5000", "WrongPartition");
    unregisterLine(3);
    const auto reg = at<CtiRegisterParkDNMonitorRes>(session);
    ASSERT_EQ(reg.size(), 2u);
    for (const auto* r : reg) EXPECT_EQ(r->mResult, CTICallParkManager::kNotAParkNumber);
    EXPECT_EQ(reg[0]->mAsyncResp, 101u);
    EXPECT_EQ(reg[1]->mLineHandle, line(2));
    const auto unreg = at<CtiUnRegisterParkDNMonitorRes>(session);
    ASSERT_EQ(unreg.size(), 1u);
    EXPECT_EQ(unreg[0]->mResult, CTICallParkManager::kNoRegistration);
    EXPECT_EQ(unreg[0]->mAsyncResp, 203u);
    EXPECT_EQ(subscriptions(1), 0u);
}

TEST_F(ParkManager, PerNodeMonitoring)
{
    start({{1, "5000", "", 1}, {1, "5001", "", 2}, {2, "6000", "", 3}});
    link(1, true);
    registerLine(1, "5000");
    EXPECT_EQ(at<CtiRegisterParkDNMonitorRes>(session).back()->mResult, 0u);
    ASSERT_EQ(subscriptions(1), 1u);
    EXPECT_EQ(links.toProcess<CtiSubscribeForParkDNMonitoringInd>(parkProcess(1))[0]->mCtiCallParkMgrPID, manager);
    EXPECT_EQ(heard(), std::vector<std::string>{"ISV:1"});

    // A call parked on 5001, then a line registered there: it hears of the call.
    parkNotice(1, 77, "5001", ParkedCall_New);
    registerLine(2, "5001");
    EXPECT_EQ(subscriptions(1), 1u);
    EXPECT_EQ(heard(), (std::vector<std::string>{"ISV:1", "ISV:2", "Park:2/1"}));

    // Node 2 down: answered, nothing else; back: subscribed, its lines in service.
    registerLine(3, "6000");
    EXPECT_EQ(at<CtiRegisterParkDNMonitorRes>(session).back()->mResult, 0u);
    EXPECT_EQ(subscriptions(2), 0u);
    EXPECT_EQ(heard().size(), 3u);
    link(2, true);
    EXPECT_EQ(subscriptions(2), 1u);
    EXPECT_EQ(heard().back(), "ISV:3");

    // Node 1 lost: its call reported ended, its lines out of service.
    session->received.clear();
    link(1, false);
    EXPECT_EQ(heard(), (std::vector<std::string>{"Park:2/2", "OOS:1", "OOS:2"}));
    const auto oos = at<CtiLineOutOfServiceNotify>(session);
    EXPECT_EQ(oos[0]->outOfServiceReason, CtiOutOfService_CallControlFailure);
    EXPECT_EQ(std::string(static_cast<const char*>(oos[0]->lineDir)), "");
    EXPECT_EQ(mgr().storedNotices(), 0u);
}

TEST_F(ParkManager, ClusterWideMonitoring)
{
    start({{1, "5000", "", 1}, {2, "6000", "", 2}}, true);
    link(1, true);
    link(2, true);
    registerLine(1, "6000");
    EXPECT_EQ(subscriptions(1), 1u);
    EXPECT_EQ(subscriptions(2), 1u);
    EXPECT_EQ(heard(), std::vector<std::string>{"ISV:1"});
    parkNotice(1, 10, "6000", ParkedCall_New);
    parkNotice(2, 20, "6000", ParkedCall_New);
    session->received.clear();
    link(1, false);
    EXPECT_EQ(heard(), std::vector<std::string>{"Park:1/2"}) << "only node 1's call, no line out of service";
    EXPECT_EQ(mgr().storedNotices(), 1u);
    link(2, false);
    EXPECT_EQ(heard(), (std::vector<std::string>{"Park:1/2", "Park:1/2", "OOS:1"}));
}

TEST_F(ParkManager, NoticesAreStoredOnceRelayedToEachLineAndDroppedWithTheLast)
{
    start({{1, "5000", "ParkPT", 1}});
    link(1, true);
    // Nobody registered: nothing stored, nothing relayed.
    parkNotice(1, 5, "5000", ParkedCall_New);
    EXPECT_EQ(mgr().storedNotices(), 0u);
    registerLine(1, "5000", "ParkPT");
    registerLine(2, "5000", "ParkPT", other);
    session->received.clear();
    other->received.clear();
    struct Step {
        uint32_t call;
        ParkEventType type;
        size_t stored;
    };
    for (const Step& s : {Step{1, ParkedCall_New, 1}, Step{1, ParkedCall_New, 1}, Step{2, ParkedCall_Existing, 2},
                          Step{1, ParkedCall_Retrieve, 1}, Step{2, ParkedCall_Reversion, 0}, Step{3, ParkedCall_New, 1},
                          Step{3, ParkedCall_Disc, 0}, Step{4, ParkedCall_New, 1}}) {
        CtiCallParkNotify n;
        n.mCallHandle.mCallLegId = s.call;
        n.mCalledPartyInfo.dn = "5000";
        n.mCalledPartyInfo.partition = "ParkPT";
        n.mParkEventType = s.type;
        from(parkProcess(1), n);
        EXPECT_EQ(mgr().storedNotices(), s.stored) << s.call << "/" << s.type;
        EXPECT_EQ(heard().back(), "Park:1/" + std::to_string(s.type));
        EXPECT_EQ(heard(other).back(), "Park:2/" + std::to_string(s.type));
    }
    // The first copy of call 1 stayed: its replay would carry its own data.
    unregisterLine(2, other);
    EXPECT_EQ(unsubscriptions(1), 0u);
    unregisterLine(1);
    EXPECT_EQ(unsubscriptions(1), 1u);
    EXPECT_EQ(mgr().storedNotices(), 0u);
    EXPECT_EQ(at<CtiUnRegisterParkDNMonitorRes>(session).back()->mResult, 0u);
    const size_t before = session->received.size();
    parkNotice(1, 9, "5000", ParkedCall_New);
    EXPECT_EQ(session->received.size(), before);
}

TEST_F(ParkManager, LongNumbersAreCutBeforeTheLookup)
{
    const std::string long49(49, '7');
    start({{1, long49, std::string(64, 'P'), 1}});
    link(1, true);
    registerLine(1, long49 + "99", std::string(64, 'P') + "QQ");
    EXPECT_EQ(at<CtiRegisterParkDNMonitorRes>(session).back()->mResult, 0u);
}

TEST_F(ParkManager, AChangeNoticeReloadsTheMapAndKeepsTheRegistrations)
{
    start({{1, "5000", "", 1}});
    link(1, true);
    registerLine(1, "5000");
    parkNotice(1, 3, "5000", ParkedCall_New);
    CtiDbChangeNotify restricted;
    restricted.mChangeNotifyType = DbChangeNotify_DNRestricted;
    from(db->processId(), restricted);
    EXPECT_EQ(db->named("CtiCallParkRetrieveParkDNReq").size(), 1u);
    EXPECT_TRUE(plexor->named("CtiDbChangeNotify").empty());

    CtiDbChangeNotify change;
    change.szPkid = "abc";
    from(db->processId(), change);
    EXPECT_EQ(db->named("CtiCallParkRetrieveParkDNReq").size(), 2u);
    ASSERT_EQ(plexor->named("CtiDbChangeNotify").size(), 1u);
    const auto& fwd = static_cast<const CtiDbChangeNotify&>(*plexor->named("CtiDbChangeNotify")[0]);
    EXPECT_EQ(fwd.mChangeNotifyType, DbChangeNotify_ParkDN);
    EXPECT_FALSE(fwd.dnRestrict);
    EXPECT_STREQ(static_cast<const char*>(fwd.szPkid), "");
    // Waits for the new map; a lost link is handled at once.
    registerLine(2, "5100");
    EXPECT_EQ(at<CtiRegisterParkDNMonitorRes>(session).size(), 1u);
    link(1, false);
    EXPECT_EQ(heard().back(), "Park:1/2") << "handled at once: the node's call reported ended";
    answerPages({{1, "5100", "", 2}});
    ASSERT_EQ(at<CtiRegisterParkDNMonitorRes>(session).size(), 2u);
    EXPECT_EQ(at<CtiRegisterParkDNMonitorRes>(session).back()->mResult, 0u);
    EXPECT_EQ(mgr().parkNumbers().size(), 1u);
}

}  // namespace
