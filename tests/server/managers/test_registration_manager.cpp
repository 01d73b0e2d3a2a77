// The device registration manager against probes: subscriptions answered
// in each of their roads, bulk requests at the registrars and their
// folding, the status of a device by its stations, the paused rule, link
// loss and return, pool changes, relays, and the counts per application.

#include "tests/server/managers/RegManagerFixture.h"

#include <limits>

using namespace regtest;

namespace {
constexpr uint32_t kUnknownType = 0x8CCC0000;
constexpr uint32_t kDbFailed = 0x8CCC0011;

TEST_F(RegManager, RegistersForTheLinksOfEveryCallControlNode)
{
    ASSERT_EQ(links.registrations.size(), 1u);
    EXPECT_EQ(links.registrations[0].pid, manager);
    EXPECT_EQ(links.registrations[0].link.nodeId, 0u);
    EXPECT_EQ(links.registrations[0].link.appId, kCc);
}

TEST_F(RegManager, OneDeviceIsSubscribedAtItsNodeAndReportedOnceRegistered)
{
    link(2, true);
    subscribeDevice(0, "SEP0001");
    ASSERT_EQ(poolFetches().size(), 1u);
    EXPECT_STREQ(static_cast<const char*>(poolFetches()[0]->mDeviceName), "SEP0001");
    poolAnswer({2});
    ASSERT_EQ(bulk(2).size(), 1u);
    const auto& req = bulk(2)[0]->mSubUnsubReqMsg;
    EXPECT_EQ(req.mCtiPid, manager);
    EXPECT_EQ(req.mnNumDevices, 1u);
    EXPECT_EQ(bulk(2)[0]->mDestinationPid, registrar(2));
    EXPECT_EQ(sentEntries(2), std::vector<std::string>{"S:SEP0001"});
    EXPECT_TRUE(answers(0).empty());

    registrarAnswersLatest(2, station(2, 7));
    ASSERT_EQ(results(0), std::vector<uint32_t>{0});
    EXPECT_EQ(answers(0)[0]->mSubscriptionType, RegUnRegSubscription_Device);
    EXPECT_STREQ(answers(0)[0]->mDeviceName.c_str(), "SEP0001");
    const auto reports = reportsTo(station(2, 7));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->mReportDeviceRegisterIndMsg.mDestinationPid, SdlProcessId("CTIDeviceLineMgr"));
    EXPECT_TRUE(reports[0]->mReportDeviceRegisterIndMsg.mCtiHandlerPid.isNull());
    EXPECT_STREQ(reports[0]->mReportDeviceRegisterIndMsg.mDeviceName.c_str(), "SEP0001");
}

TEST_F(RegManager, SubscriptionAnswersInEachRoad)
{
    link(2, true);
    // Held already: answered at once, no database request.
    subscribed(0, "HELD", 2);
    const size_t fetches = poolFetches().size();
    subscribeDevice(1, "held");
    EXPECT_EQ(poolFetches().size(), fetches);
    ASSERT_EQ(results(1), std::vector<uint32_t>{0});
    EXPECT_TRUE(answers(1)[0]->mLoginUserId.isEmpty());

    // A type that is neither user nor device.
    subscribeDevice(1, "ODD", static_cast<RegUnRegSubscriptionType>(7));
    ASSERT_EQ(results(1).size(), 2u);
    EXPECT_EQ(results(1)[1], kUnknownType);
    EXPECT_EQ(answers(1)[1]->mSubscriptionType, RegUnRegSubscription_Device);

    // A user without devices: answered with the last, empty batch.
    subscribeUser(2, L"nobody");
    ASSERT_EQ(listFetches().size(), 1u);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(listFetches()[0]->mUserId)), L"nobody");
    listAnswer({}, {}, false);
    ASSERT_EQ(results(2), std::vector<uint32_t>{0});
    EXPECT_EQ(answers(2)[0]->mSubscriptionType, RegUnRegSubscription_User);
    EXPECT_EQ(answers(2)[0]->mLoginUserId.str(), L"nobody");
}

TEST_F(RegManager, AUserWhoseDevicesAreAllHeldIsAnsweredAfterTheLastBatchWithoutBulkRequests)
{
    link(2, true);
    subscribed(0, "A1", 2);
    subscribed(0, "A2", 2);
    const size_t sent = bulk(2).size();
    subscribeUser(1);
    listAnswer({"A1"}, {2}, true);
    EXPECT_TRUE(answers(1).empty());
    listAnswer({"A2"}, {2}, false);
    EXPECT_EQ(bulk(2).size(), sent);
    ASSERT_EQ(results(1), std::vector<uint32_t>{0});
}

TEST_F(RegManager, AFailedPoolFetchIsAnsweredOnceAndItsRequestEnds)
{
    link(2, true);
    subscribeDevice(0, "SEP1");
    poolAnswer({}, kDbFailed);
    ASSERT_EQ(results(0), std::vector<uint32_t>{kDbFailed});
    EXPECT_TRUE(bulk(2).empty());
    subscribeDevice(0, "SEP1");
    poolAnswer({2});
    registrarAnswersLatest(2);
    EXPECT_EQ(results(0), (std::vector<uint32_t>{kDbFailed, 0}));
    EXPECT_EQ(mgr().subscriptions().pendingRequests(), 0u);
}

TEST_F(RegManager, APoolWithoutNodeInServiceIsAnsweredAtOnceAndAgainWhenItsNodeReturns)
{
    subscribeDevice(0, "SEP1");
    poolAnswer({2});
    ASSERT_EQ(results(0), std::vector<uint32_t>{0});
    EXPECT_TRUE(bulk(2).empty());
    link(2, true);
    EXPECT_EQ(sentEntries(2), std::vector<std::string>{"S:SEP1"});
    EXPECT_EQ(results(0).size(), 1u);
    registrarAnswersLatest(2);
    EXPECT_EQ(results(0), (std::vector<uint32_t>{0, 0}));
}

TEST_F(RegManager, AnOutOfServiceSecondNodeDoesNotHoldTheAnswerBack)
{
    link(2, true);
    subscribeDevice(0, "SEP1");
    poolAnswer({2, 3});
    EXPECT_TRUE(bulk(3).empty());
    registrarAnswersLatest(2);
    EXPECT_EQ(results(0), std::vector<uint32_t>{0});
}

TEST_F(RegManager, AnAnswerBelongsToTheNodeThatSentIt)
{
    link(2, true);
    link(3, true);
    subscribeDevice(0, "SEP1");
    poolAnswer({2, 3});
    registrarAnswers(3, {{SubscriptionToDVNType_Subscribe, "SEP1", SdlProcessId()}});
    EXPECT_TRUE(answers(0).empty());
    // An answer naming another device leaves this one pending.
    registrarAnswers(2, {{SubscriptionToDVNType_Subscribe, "OTHER", SdlProcessId()}});
    EXPECT_TRUE(answers(0).empty());
    registrarAnswers(2, {{SubscriptionToDVNType_Subscribe, "SEP1", SdlProcessId()}});
    EXPECT_EQ(results(0), std::vector<uint32_t>{0});
}

TEST_F(RegManager, ADeviceListBatchIsReadAsAtMostItsHundredEntries)
{
    link(2, true);
    subscribeUser(0);
    listAnswer(names("D", 100), {2}, false, 250);
    ASSERT_EQ(bulk(2).size(), 1u);
    EXPECT_EQ(bulk(2)[0]->mSubUnsubReqMsg.mnNumDevices, 100u);
}

// 250 devices queued at once at one node go out 100 at a time, each batch
// after the registrar's next answer.
TEST_F(RegManager, ALongQueueGoesOutInBatchesOfAHundredAfterEachAnswer)
{
    link(2, true);
    subscribeUser(0);
    for (int b = 0; b < 3; ++b) {
        listAnswer(names("D", b == 2 ? 50 : 100, b * 100), {2}, b < 2);
        registrarAnswersLatest(2);
    }
    ASSERT_EQ(results(0), std::vector<uint32_t>{0});
    link(2, false);
    link(2, true);
    ASSERT_EQ(bulk(2).size(), 4u);
    EXPECT_EQ(bulk(2)[3]->mSubUnsubReqMsg.mnNumDevices, 100u);
    registrarAnswersLatest(2);
    ASSERT_EQ(bulk(2).size(), 5u);
    EXPECT_EQ(bulk(2)[4]->mSubUnsubReqMsg.mnNumDevices, 100u);
    registrarAnswersLatest(2);
    ASSERT_EQ(bulk(2).size(), 6u);
    EXPECT_EQ(bulk(2)[5]->mSubUnsubReqMsg.mnNumDevices, 50u);
    registrarAnswersLatest(2);
    EXPECT_EQ(bulk(2).size(), 6u);
}

TEST_F(RegManager, ASecondSubscriptionOfAQueuedDeviceFetchesNoPoolAndIsAnsweredWithTheBulkAnswers)
{
    link(2, true);
    subscribeUser(0);
    listAnswer(names("D", 100), {2}, true);
    listAnswer(names("D", 50, 100), {2}, false);
    // Lost before any answer, and back: 150 queued, 100 sent, the rest waits.
    link(2, false);
    link(2, true);
    ASSERT_EQ(bulk(2).size(), 3u);
    const auto& resent = bulk(2)[2]->mSubUnsubReqMsg.mSubUnsubDeviceList;
    std::string waiting;
    for (const std::string& d : names("D", 150))
        if (std::none_of(resent.begin(), resent.end(), [&](const SubUnsubToDVNReqInfo& e) { return e.mDeviceName.str() == d; }))
            waiting = d;
    ASSERT_FALSE(waiting.empty());
    const size_t fetches = poolFetches().size();
    subscribeDevice(1, waiting);
    EXPECT_EQ(poolFetches().size(), fetches);
    EXPECT_TRUE(answers(1).empty());
    registrarAnswersRequest(2, 2);
    ASSERT_EQ(bulk(2).size(), 4u);
    EXPECT_EQ(bulk(2)[3]->mSubUnsubReqMsg.mnNumDevices, 50u);
    EXPECT_TRUE(answers(1).empty());
    registrarAnswersRequest(2, 3);
    EXPECT_EQ(results(1), std::vector<uint32_t>{0});
    EXPECT_EQ(results(0), std::vector<uint32_t>{0});
}

// ---------------------------------------------------------------- folding at one node

struct FoldCase {
    const char* name;
    std::vector<char> steps;   // 'S' subscribe, 'U' unsubscribe
    std::vector<std::string> sent;
    bool subscribedAfter;
};

// The subscription table on its own, with what it sends recorded.
template <class Base>
class TablesOf : public Base {
protected:
    class Out : public regmgr::RegOutput {
    public:
        void send(const SdlSignal& s, const SdlProcessId& to) override
        {
            if (std::strcmp(s.mSignalName, "CtiBulkDeviceRegistrationSubUnsubReq") != 0) return;
            for (const auto& e : static_cast<const CtiBulkDeviceRegistrationSubUnsubReq&>(s).mSubUnsubReqMsg.mSubUnsubDeviceList)
                sent.push_back(std::string(e.mSubscriptionType == SubscriptionToDVNType_Subscribe ? "S:" : "U:") +
                               e.mDeviceName.c_str() + "@" + std::to_string(to.nodeId()));
        }
        SdlProcessId self() const override { return SdlProcessId(1, 200, 5, 1); }
        std::vector<std::string> sent;
    };
    TestRuntime rt;
    CtiLogStream trace;
    Out out;
};
class Folding : public TablesOf<testing::TestWithParam<FoldCase>> {};
class DeviceTables : public TablesOf<testing::Test> {};

TEST_P(Folding, OneEntryPerDeviceAndNodeGoesOut)
{
    regmgr::SubscriptionManager subs(trace, out);
    const CTIDeviceName device("SEP1");
    subs.UpdateNodeISV(2);
    const uint32_t nodes[regmgr::kPoolNodes] = {2};
    subs.AddOrUpdateDevicePoolForDevice(device, nodes);
    for (char step : GetParam().steps) {
        if (step == 'S') {
            EXPECT_TRUE(subs.SubscribeDeviceToDVN(2, device));
        }
        else EXPECT_TRUE(subs.UnsubscribeDeviceToDVN(2, device));
    }
    subs.InitiateSubscriptionToDVN();
    EXPECT_EQ(out.sent, GetParam().sent);
    EXPECT_EQ(subs.IsDeviceSubscribedToDVN(device, 2), GetParam().subscribedAfter);
    EXPECT_FALSE(subs.SubscribeDeviceToDVN(3, device)) << "a node counts only once its link reported in service";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Folding,
    testing::Values(FoldCase{"SubscribeThenUnsubscribeCancel", {'S', 'U'}, {}, false},
                    FoldCase{"TwoSubscribesOneUnsubscribe", {'S', 'S', 'U'}, {"S:SEP1@2"}, false},
                    FoldCase{"UnsubscribeThenSubscribeStaysSubscribed", {'U', 'S'}, {}, true},
                    FoldCase{"TwoUnsubscribesSendOne", {'U', 'U'}, {"U:SEP1@2"}, false},
                    FoldCase{"OneSubscribe", {'S'}, {"S:SEP1@2"}, false}),
    [](const testing::TestParamInfo<FoldCase>& i) { return std::string(i.param.name); });

// An application's devices list in the order it took them, also when the
// numbers that order them run out and start again; a device taken again
// after it was let go counts as taken last.
TEST(AppDevices, ListInTheOrderTakenAcrossTheEndOfTheirNumbers)
{
    for (const uint32_t first : {0u, std::numeric_limits<uint32_t>::max() - 2}) {
        SCOPED_TRACE(first);
        regmgr::AppDevices held(first);
        for (const char* d : {"SEPA", "SEPB", "SEPC", "SEPD", "SEPE"}) EXPECT_TRUE(held.add(CTIDeviceName(d)));
        EXPECT_FALSE(held.add(CTIDeviceName("SEPB")));
        EXPECT_TRUE(held.takeOne(CTIDeviceName("SEPA")));
        EXPECT_TRUE(held.add(CTIDeviceName("SEPA")));
        std::vector<std::string> order;
        for (const auto& [device, count] : held.inOrder())
            order.push_back(std::string(device.c_str()) + ":" + std::to_string(count));
        EXPECT_EQ(order, (std::vector<std::string>{"SEPB:2", "SEPC:1", "SEPD:1", "SEPE:1", "SEPA:1"}));
    }
}

// A device's subscription count and its pool nodes are kept together, and
// each lasts as long as its own road says: the pool's going takes no count,
// the last count's going takes the pool with the device, and a device
// known by its pool alone outlives another device's holders.
TEST_F(DeviceTables, ADevicesCountAndPoolNodesEachLastTheirOwnTime)
{
    regmgr::SubscriptionManager subs(trace, out);
    regmgr::RegistrationManager reg(trace, subs, out);
    const CTIDeviceName held("SEPHELD"), pooledOnly("SEPPOOLONLY");
    const SdlProcessId app(1, 200, 9, 1);
    const uint32_t nodes[regmgr::kPoolNodes] = {2, 3};
    regmgr::PoolNodes read{};
    subs.UpdateNodeISV(2);
    subs.TrackApplication(app);
    subs.AddDeviceToAppSubscribedList(app, held);
    subs.AddDeviceToAppSubscribedList(app, held);
    EXPECT_EQ(subs.GetAppInstanceCount(held), 2u);
    EXPECT_FALSE(subs.GetDevicePoolInfo(held, read)) << "no pool before it is known";
    EXPECT_TRUE(subs.IsSubscriptionCompleteToAllNodes(held));
    subs.AddOrUpdateDevicePoolForDevice(held, nodes);
    subs.AddOrUpdateDevicePoolForDevice(pooledOnly, nodes);
    ASSERT_TRUE(subs.GetDevicePoolInfo(held, read));
    EXPECT_EQ(read[1], 3u);
    EXPECT_FALSE(subs.IsSubscriptionCompleteToAllNodes(held)) << "node 2 is in service and not subscribed";
    subs.UpdateDeviceSubScriptionStatus(held, 2, regmgr::DeviceSubscriptionToDVN_Subscribed);
    EXPECT_TRUE(subs.IsDeviceSubscribedToDVN(held, 2));
    EXPECT_FALSE(subs.IsDeviceSubscribedToDVN(pooledOnly, 2)) << "each device keeps its own statuses";
    subs.RemoveDeviceAndDevicePool(held);
    EXPECT_FALSE(subs.IsDevicePoolInfoFound(held));
    EXPECT_FALSE(subs.IsDeviceSubscribedToDVN(held, 2));
    EXPECT_EQ(subs.GetAppInstanceCount(held), 2u) << "the pool's going takes no count";
    subs.AddOrUpdateDevicePoolForDevice(held, nodes);
    EXPECT_FALSE(subs.IsDeviceSubscribedToDVN(held, 2)) << "a pool known again starts unsubscribed";
    subs.RemoveApplication(app, reg);
    EXPECT_EQ(subs.GetAppInstanceCount(held), 0u);
    EXPECT_FALSE(subs.IsDevicePoolInfoFound(held)) << "the last holder's going forgets the device";
    EXPECT_TRUE(subs.IsDevicePoolInfoFound(pooledOnly));
    EXPECT_EQ(subs.SubscribeDevicesForISVNode(2), 1u) << "only the device whose pool is known";
}

// ---------------------------------------------------------------- status

TEST_F(RegManager, StatusFollowsTheNumberOfStations)
{
    link(2, true);
    link(3, true);
    struct Row {
        const char* what;
        DeviceRegistrationStatus status;
        SdlProcessId station;
        DeviceLoginStatus login;
    };
    auto check = [&](const Row& r) {
        query("SEP1", false, false);
        EXPECT_EQ(lastStatus().mRegistrationStatus, r.status) << r.what;
        EXPECT_EQ(lastStatus().mStationPid, r.station) << r.what;
        CtiDeviceLoginStatusReq l;
        l.mDeviceName = "SEP1";
        from(lineMgr->processId(), l);
        const auto& res = *static_cast<const CtiDeviceLoginStatusRes*>(lineMgr->named("CtiDeviceLoginStatusRes").back());
        EXPECT_EQ(res.mLoginStatus, r.login) << r.what;
        EXPECT_EQ(res.mRegistrationStatus, r.status) << r.what;
    };
    check({"nobody subscribed", DeviceRegistration_Unregistered, SdlProcessId(), DeviceLoginStatus_Unknown});
    subscribed(0, "SEP1", 2);
    registers(station(2, 1), "SEP1");
    check({"one station", DeviceRegistration_Registered, station(2, 1), DeviceLoginStatus_Login});
    registers(station(3, 1), "SEP1");
    check({"two stations", DeviceRegistration_Paused, SdlProcessId(), DeviceLoginStatus_Unknown});
}

// ---------------------------------------------------------------- the paused rule

struct PausedRoad {
    const char* name;
    bool subscribed;   // a registration-status subscription
    bool oneTime;      // a one-time notice asked for while paused
    bool linkLoss;     // A leaves by its node's link, not by its notice
    std::vector<std::string> heard;
};

class PausedRule : public RegManager, public testing::WithParamInterface<PausedRoad> {};

TEST_P(PausedRule, TheSecondStationIsHeldBackUntilTheFirstLeaves)
{
    const PausedRoad& r = GetParam();
    link(2, true);
    link(3, true);
    subscribed(0, "SEP1", 2);
    if (r.subscribed) query("SEP1", false, true);
    registers(station(2, 1), "SEP1", 11);
    registers(station(3, 1), "SEP1", 22);
    if (r.oneTime) query("SEP1", true, false);
    if (r.linkLoss) link(2, false);
    else unregisters(station(2, 1), "SEP1");
    EXPECT_EQ(heard(), r.heard);
    if (r.subscribed) {
        const auto notices = lineMgr->named("CtiDeviceRegistrationStatusNotify");
        EXPECT_EQ(static_cast<const CtiDeviceRegistrationStatusNotify&>(*notices.back()).mStationPid, station(3, 1));
    }
    query("SEP1", false, false);
    EXPECT_EQ(lastStatus().mStationPid, station(3, 1));
    EXPECT_EQ(mgr().registrations().heldNotices(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, PausedRule,
    testing::Values(
        PausedRoad{"UnregisterNotSubscribed", false, false, false, {"Register:11", "Unregister", "Register:22"}},
        PausedRoad{"UnregisterSubscribed", true, false, false,
                   {"Register:11", "Status:3/2", "Status:1/2", "Unregister", "Register:22"}},
        PausedRoad{"UnregisterSubscribedOneTime", true, true, false,
                   {"Register:11", "Status:3/2", "Status:1/2", "Status:1/1", "Unregister", "Register:22"}},
        PausedRoad{"LinkLossSubscribedOneTime", true, true, true,
                   {"Register:11", "Status:3/2", "Status:1/2", "Status:1/1", "Register:22"}},
        PausedRoad{"LinkLossNotSubscribed", false, false, true, {"Register:11", "Register:22"}}),
    [](const testing::TestParamInfo<PausedRoad>& i) { return std::string(i.param.name); });

// A one-time notice is taken only while the device is paused: asked while
// it is unregistered or registered at one station, none is sent when a
// later pause ends.
struct OneTimeAsked {
    const char* name;
    bool registered;   // registered at one station when asked
    DeviceRegistrationStatus status;
};

class OneTimeOutsideAPause : public RegManager, public testing::WithParamInterface<OneTimeAsked> {};

TEST_P(OneTimeOutsideAPause, IsNeverSent)
{
    const OneTimeAsked& r = GetParam();
    link(2, true);
    link(3, true);
    subscribed(0, "SEP1", 2);
    if (r.registered) registers(station(2, 1), "SEP1", 11);
    query("SEP1", true, false);
    EXPECT_EQ(lastStatus().mRegistrationStatus, r.status);
    if (!r.registered) registers(station(2, 1), "SEP1", 11);
    registers(station(3, 1), "SEP1", 22);
    unregisters(station(2, 1), "SEP1");
    EXPECT_EQ(heard(), (std::vector<std::string>{"Register:11", "Unregister", "Register:22"}));
    for (const SdlSignal* s : lineMgr->named("CtiDeviceRegistrationStatusNotify"))
        EXPECT_NE(static_cast<const CtiDeviceRegistrationStatusNotify&>(*s).mRegStatusReason, DeviceRegReason_PausedOneTime);
}

INSTANTIATE_TEST_SUITE_P(Asked, OneTimeOutsideAPause,
                         testing::Values(OneTimeAsked{"Unregistered", false, DeviceRegistration_Unregistered},
                                         OneTimeAsked{"Registered", true, DeviceRegistration_Registered}),
                         [](const testing::TestParamInfo<OneTimeAsked>& i) { return std::string(i.param.name); });

TEST_F(RegManager, WithoutAHeldNoticeTheRemainingStationIsAskedToReport)
{
    link(2, true);
    link(3, true);
    subscribeDevice(0, "SEP1");
    poolAnswer({2, 3});
    registrarAnswers(2, {{SubscriptionToDVNType_Subscribe, "SEP1", station(2, 1)}});
    registrarAnswers(3, {{SubscriptionToDVNType_Subscribe, "SEP1", station(3, 1)}});
    query("SEP1", false, false);
    EXPECT_EQ(lastStatus().mRegistrationStatus, DeviceRegistration_Paused);
    const size_t before = reportsTo(station(3, 1)).size();
    unregisters(station(2, 1), "SEP1");
    EXPECT_EQ(heard(), std::vector<std::string>{"Unregister"});
    ASSERT_EQ(reportsTo(station(3, 1)).size(), before + 1);
    EXPECT_TRUE(reportsTo(station(3, 1)).back()->mReportDeviceRegisterIndMsg.mCtiHandlerPid.isNull());
}

TEST_F(RegManager, ALinkLossReportsOnlyDevicesRegisteredThereAlone)
{
    link(2, true);
    link(3, true);
    link(4, true);
    for (bool subscribe : {false, true}) {
        const std::string d = subscribe ? "SUBD" : "PLAIN";
        subscribed(0, d, 2);
        if (subscribe) query(d, false, true);
        registers(station(2, subscribe ? 2 : 1), d);
    }
    // Three stations: one leaving keeps it paused, without a notice.
    subscribed(0, "TRIO", 3);
    query("TRIO", false, true);
    registers(station(3, 5), "TRIO");
    registers(station(4, 5), "TRIO");
    registers(station(4, 6), "TRIO");
    lineMgr->received.clear();
    unregisters(station(4, 6), "TRIO");
    EXPECT_TRUE(heard().empty());

    link(2, false);
    const auto notices = lineMgr->named("CtiDeviceRegistrationStatusNotify");
    ASSERT_EQ(notices.size(), 2u);
    for (const SdlSignal* s : notices) {
        const auto& n = static_cast<const CtiDeviceRegistrationStatusNotify&>(*s);
        EXPECT_EQ(n.mRegistrationStatus, DeviceRegistration_Unregistered);
        EXPECT_EQ(n.mRegStatusReason, DeviceRegReason_LinkOutOfService);
        EXPECT_TRUE(n.mStationPid.isNull());
    }
    EXPECT_TRUE(lineMgr->named("CtiDeviceUnRegisterNotify").empty());
}

TEST_F(RegManager, AOneTimeNoticeIsSentOnceAndASubscriptionKeepsReporting)
{
    link(2, true);
    link(3, true);
    subscribed(0, "SEP1", 2);
    query("SEP1", false, true);
    for (int round = 0; round < 2; ++round) {
        registers(station(2, 1), "SEP1");
        registers(station(3, 1), "SEP1");
        if (round == 0) query("SEP1", true, false);
        unregisters(station(3, 1), "SEP1");
    }
    size_t oneTime = 0, subscription = 0;
    for (const SdlSignal* s : lineMgr->named("CtiDeviceRegistrationStatusNotify")) {
        const auto reason = static_cast<const CtiDeviceRegistrationStatusNotify&>(*s).mRegStatusReason;
        oneTime += reason == DeviceRegReason_PausedOneTime;
        subscription += reason == DeviceRegReason_Subscription;
    }
    EXPECT_EQ(oneTime, 1u);
    EXPECT_EQ(subscription, 4u);
}

// A station that leaves takes its held notice along, whichever way it
// leaves, so the next paused spell there holds (and later relays) its own.
TEST_F(RegManager, AHeldNoticeLeavesWithItsStation)
{
    link(2, true);
    link(3, true);
    link(4, true);
    subscribed(0, "SEP1", 2);
    const SdlProcessId a = station(2, 1), b = station(3, 1), c = station(4, 1);
    struct Road {
        const char* name;
        std::function<void()> leave;
    };
    const Road roads[] = {
        {"unregister of two of three", [&] {
             registers(c, "SEP1", 90);
             unregisters(b, "SEP1");
             unregisters(c, "SEP1");
         }},
        {"link loss", [&] {
             link(3, false);
             link(3, true);
         }},
    };
    for (const Road& road : roads) {
        registers(a, "SEP1", 10);
        registers(b, "SEP1", 20);   // held
        road.leave();
        lineMgr->received.clear();
        registers(b, "SEP1", 30);   // paused again: this one is held
        unregisters(a, "SEP1");
        EXPECT_EQ(heard(), (std::vector<std::string>{"Unregister", "Register:30"})) << road.name;
        unregisters(b, "SEP1");
    }
    // The device leaving the table takes its stations' held notices too.
    registers(a, "SEP1", 40);
    registers(b, "SEP1", 50);
    EXPECT_EQ(mgr().registrations().heldNotices(), 1u);
    unsubscribeDevice(0, "SEP1");
    EXPECT_EQ(mgr().registrations().heldNotices(), 0u);
}

// ---------------------------------------------------------------- links

TEST_F(RegManager, ALinkLossDropsTheNodeAndItsReturnSubscribesAgain)
{
    link(2, true);
    subscribed(0, "SEP1", 2, station(2, 1));
    subscribeDevice(1, "SEP2");
    poolAnswer({2});
    link(2, false);
    query("SEP1", false, false);
    EXPECT_EQ(lastStatus().mRegistrationStatus, DeviceRegistration_Unregistered);
    EXPECT_TRUE(answers(1).empty());
    const size_t sent = bulk(2).size();
    link(2, true);
    ASSERT_EQ(bulk(2).size(), sent + 1);
    auto entries = sentEntries(2);
    std::sort(entries.end() - 2, entries.end());
    EXPECT_EQ(std::vector<std::string>(entries.end() - 2, entries.end()),
              (std::vector<std::string>{"S:SEP1", "S:SEP2"}));
    registrarAnswersLatest(2);
    EXPECT_EQ(results(1), std::vector<uint32_t>{0});
}

// ---------------------------------------------------------------- notices and relays

TEST_F(RegManager, NoticesForADeviceWithoutPoolAreDropped)
{
    registers(station(2, 1), "STRANGER");
    unregisters(station(2, 1), "STRANGER");
    EXPECT_TRUE(lineMgr->received.empty());
    EXPECT_FALSE(rt.log.with("NOT subscribed").empty());
}

TEST_F(RegManager, AnUnregisterNoticeNameIsCutToFifteenCharacters)
{
    link(2, true);
    subscribed(0, "ABCDEFGHIJKLMNO", 2);
    registers(station(2, 1), "ABCDEFGHIJKLMNO");
    unregisters(station(2, 1), "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(heard(), (std::vector<std::string>{"Register:0", "Unregister"}));
}

TEST_F(RegManager, RegistrationInformationIsReportedByTheStations)
{
    link(2, true);
    subscribed(0, "SEP1", 2, station(2, 1));
    subscribed(0, "SEP2", 2);
    const size_t before = reportsTo(station(2, 1)).size();
    struct Row {
        const char* what;
        const char* device;
        const wchar_t* user;
        size_t reports;
        bool answered;
        RegistrationInfoReqType type;
    };
    const Row rows[] = {
        {"one device", "SEP1", L"", 1, true, RegistrationInfoReq_Device},
        {"unregistered device", "SEP2", L"", 0, true, RegistrationInfoReq_Device},
        {"every device of the application", "", L"demo", 1, true, RegistrationInfoReq_User},
        {"neither", "", L"", 0, false, RegistrationInfoReq_Unknown},
    };
    size_t reports = before;
    for (const Row& r : rows) {
        CtiRegistrationInfoReq req;
        req.mCtiHandlerPid = app(0);
        req.mDeviceName = r.device;
        req.mLoginUserId = r.user;
        const size_t answers = apps[1]->named("CtiRegistrationInfoRes").size();
        from(app(1), req);
        reports += r.reports;
        ASSERT_EQ(reportsTo(station(2, 1)).size(), reports) << r.what;
        if (r.reports) {
            EXPECT_EQ(reportsTo(station(2, 1)).back()->mReportDeviceRegisterIndMsg.mCtiHandlerPid, app(0));
        }
        const auto got = apps[1]->named("CtiRegistrationInfoRes");
        ASSERT_EQ(got.size(), answers + (r.answered ? 1 : 0)) << r.what;
        if (r.answered) { EXPECT_EQ(static_cast<const CtiRegistrationInfoRes&>(*got.back()).mRegInfoReqType, r.type); }
    }
}

TEST_F(RegManager, RelaysGoUnchangedWhereTheyBelong)
{
    link(2, true);
    subscribed(0, "SEP1", 2, station(2, 1));
    subscribed(0, "SEP2", 2);
    CtiDeviceRegisterNotify reg;
    reg.mCTIHandlerPid = app(1);
    reg.dbDeviceId = 77;
    from(station(2, 1), reg);
    ASSERT_EQ(apps[1]->named("CtiDeviceRegisterNotify").size(), 1u);
    EXPECT_EQ(static_cast<const CtiDeviceRegisterNotify&>(*apps[1]->named("CtiDeviceRegisterNotify")[0]).dbDeviceId, 77u);
    from(station(2, 1), CtiUpdateDeviceRegisterInfoNotify());
    from(station(2, 1), CtiUpdateDeviceMultiMediaCapabilityInfoNotify());
    EXPECT_EQ(lineMgr->named("CtiUpdateDeviceRegisterInfoNotify").size(), 1u);
    EXPECT_EQ(lineMgr->named("CtiUpdateDeviceMultiMediaCapabilityNotifyInfo").size(), 1u);

    // Extension-mobility changes only for a known device not registered at one station.
    for (const char* d : {"SEP1", "SEP2", "UNKNOWN"}) {
        CtiDeviceEMLoginStatusChangeNotify em;
        em.mDeviceName = d;
        em.mEMStatus = DeviceLoginStatus_Logout;
        from(dbAccess->processId(), em);
    }
    const auto em = lineMgr->named("CtiDeviceEMLoginStatusChangeNotify");
    ASSERT_EQ(em.size(), 1u);
    EXPECT_STREQ(static_cast<const char*>(static_cast<const CtiDeviceEMLoginStatusChangeNotify&>(*em[0]).mDeviceName),
                 "SEP2");
}

TEST_F(RegManager, APoolChangeMovesTheSubscriptionsOfItsDevices)
{
    link(2, true);
    link(3, true);
    subscribed(0, "STAY", 2, station(2, 1));
    subscribed(0, "MOVE", 2);
    const size_t at2 = sentEntries(2).size();
    CtiDbDevicePoolChangeNotify n;
    n.mNodeIds[0] = 3;
    for (const char* d : {"STAY", "MOVE", "UNTRACKED"}) n.mDeviceNames.emplace_back(d);
    n.mDeviceCount = 3;
    from(dbAccess->processId(), n);
    auto at3 = sentEntries(3);
    std::sort(at3.begin(), at3.end());
    EXPECT_EQ(at3, (std::vector<std::string>{"S:MOVE", "S:STAY"}));
    const auto at2Now = sentEntries(2);
    EXPECT_EQ(std::vector<std::string>(at2Now.begin() + at2, at2Now.end()), std::vector<std::string>{"U:MOVE"});
    unregisters(station(2, 1), "STAY");
    EXPECT_EQ(sentEntries(2).back(), "U:STAY");
}

// ---------------------------------------------------------------- counts per application

TEST_F(RegManager, EachApplicationTakesBackOnlyItsOwnCounts)
{
    link(2, true);
    // Session 0 holds the device through its user and alone; session 1 once.
    subscribeUser(0);
    listAnswer({"SEP1"}, {2}, false);
    registrarAnswersLatest(2);
    subscribeDevice(0, "SEP1");
    subscribeDevice(1, "SEP1");
    // An unsubscription from a session that does not hold it changes nothing.
    unsubscribeDevice(2, "SEP1");
    appGone(2);
    EXPECT_EQ(mgr().subscriptions().GetAppInstanceCount(CTIDeviceName("SEP1")), 3u);
    unsubscribeDevice(1, "SEP1");
    EXPECT_EQ(sentEntries(2), std::vector<std::string>{"S:SEP1"});
    appGone(0);
    EXPECT_EQ(sentEntries(2), (std::vector<std::string>{"S:SEP1", "U:SEP1"}));
    EXPECT_FALSE(mgr().registrations().IsDeviceSubscribed(CTIDeviceName("SEP1")));
    EXPECT_FALSE(mgr().subscriptions().IsDevicePoolInfoFound(CTIDeviceName("SEP1")));
}

TEST_F(RegManager, TwoSubscriptionsOfOneApplicationNeedTwoUnsubscriptions)
{
    link(2, true);
    subscribed(0, "SEP1", 2);
    subscribeDevice(0, "SEP1");
    unsubscribeDevice(0, "SEP1");
    EXPECT_EQ(sentEntries(2), std::vector<std::string>{"S:SEP1"});
    EXPECT_TRUE(mgr().registrations().IsDeviceSubscribed(CTIDeviceName("SEP1")));
    unsubscribeDevice(0, "SEP1");
    EXPECT_EQ(sentEntries(2), (std::vector<std::string>{"S:SEP1", "U:SEP1"}));
    EXPECT_FALSE(mgr().registrations().IsDeviceSubscribed(CTIDeviceName("SEP1")));
}

TEST_F(RegManager, ALateAnswerForADeviceNobodyHoldsChangesNothing)
{
    link(2, true);
    subscribeUser(0);
    listAnswer({"SEP1"}, {2}, false);
    appGone(0);
    registrarAnswersLatest(2, station(2, 1));
    EXPECT_FALSE(mgr().registrations().IsDeviceSubscribed(CTIDeviceName("SEP1")));
    subscribeUser(1);
    listAnswer({"SEP1"}, {2}, false);
    EXPECT_EQ(sentEntries(2), (std::vector<std::string>{"S:SEP1", "S:SEP1"}));
    registrarAnswersLatest(2);
    registers(station(2, 1), "SEP1", 5);
    EXPECT_EQ(heard(), std::vector<std::string>{"Register:5"});
    EXPECT_EQ(results(1), std::vector<uint32_t>{0});
}

// A subscription that cancels an unsubscription still queued finds call
// control holding the device: nothing goes out for it and it is answered.
TEST_F(RegManager, ASubscriptionCancellingAQueuedUnsubscriptionIsAnswered)
{
    link(2, true);
    subscribeUser(0);
    listAnswer(names("D", 100), {2}, true);
    listAnswer(names("D", 50, 100), {2}, false);
    registrarAnswersRequest(2, 0);
    registrarAnswersRequest(2, 1);
    ASSERT_EQ(results(0), std::vector<uint32_t>{0});
    appGone(0);
    ASSERT_EQ(bulk(2).size(), 3u);
    EXPECT_EQ(bulk(2)[2]->mSubUnsubReqMsg.mnNumDevices, 100u);
    subscribeDevice(1, "D140");
    poolAnswer({2});
    EXPECT_EQ(results(1), std::vector<uint32_t>{0});
    registrarAnswersLatest(2);
    ASSERT_EQ(bulk(2).size(), 4u);
    EXPECT_EQ(bulk(2)[3]->mSubUnsubReqMsg.mnNumDevices, 49u);
    const auto all = sentEntries(2);
    EXPECT_EQ(std::count(all.begin(), all.end(), "U:D140"), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "S:D140"), 1) << "only its first subscription";
}

TEST_F(RegManager, SignalsBeforeTheStartAreKeptAndOthersConsumed)
{
    link(2, true);
    from(app(0), CtiDeviceLoginStatusRes());
    from(app(0), SdlProcessNE());
    query("SEP1", false, false);
    EXPECT_EQ(lastStatus().mRegistrationStatus, DeviceRegistration_Unregistered);
}

}  // namespace
