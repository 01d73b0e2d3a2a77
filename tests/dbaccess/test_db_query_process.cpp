// The query process on both drivers: each request and its answer, the
// packets of a device's lines, the cache feed of a device, the park-number
// pages and their re-read, and the procedures kept to one thread at a time.

#include <functional>
#include <thread>

#include "db/MmmanService.h"
#include "tests/dbaccess/ParkSignals.h"
#include "tests/dbaccess/QueryProcessFixture.h"
#include "tests/signals/SignalTestBytes.h"

using namespace dbquery;

namespace {

constexpr uint32_t kFailure = 0x8CCC0000;
constexpr uint32_t kRdNotFound = 0x8CCC0121;

template <class ApiString>
ApiString text(const std::string& s)
{
    ApiString out;
    out = s.c_str();
    return out;
}

DbDnReq dnRequest(const std::string& device, CtiAsyncResp seq)
{
    DbDnReq r;
    r.mDeviceName = device.c_str();
    r.mSeqNumb = seq;
    return r;
}

CtiDbVerifyUserLoginHistory loginHistory(const char* instance, bool thirdParty)
{
    CtiDbVerifyUserLoginHistory r;
    r.varDbVerifyUserLoginHistory.mInstanceId = instance;
    r.varDbVerifyUserLoginHistory.mAppLoginUserId = L"alice";
    r.varDbVerifyUserLoginHistory.mIsThirdPartyCert = thirdParty;
    return r;
}

class QueryProcess : public QueryProcessTest {
protected:
    // A device of its own with n plain lines, numbered from 7001.
    void deviceWithLines(const std::string& name, int n)
    {
        const std::string device = "dev-" + name;
        exec("INSERT INTO Device (pkid, Name, tkModel, tkProduct, CtiID, AllowHotelingFlag) VALUES (?, ?, 7, 7, 77, 1)",
             {device, name});
        for (int i = 1; i <= n; ++i) {
            const std::string line = device + "-np" + std::to_string(i);
            exec("INSERT INTO NumPlan (pkid, DNOrPattern, tkPatternUsage) VALUES (?, ?, 2)",
                 {line, std::to_string(7000 + i)});
            exec("INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, CtiID) VALUES (?, ?, ?, ?, 0)",
                 {line + "-map", device, line, i});
        }
    }
    // Park numbers beyond the seed's two, on the demo call-control server.
    void parkNumbers(int n, int from = 0)
    {
        for (int i = from; i < from + n; ++i) {
            const std::string np = "park-np-" + std::to_string(i);
            exec("INSERT INTO NumPlan (pkid, DNOrPattern, fkDorvane) VALUES (?, ?, '5a1b6f00-0002-4000-8000-000000000001')",
                 {np, std::to_string(8000 + i)});
            exec("INSERT INTO CallPark (pkid, fkNumPlan, CtiID) VALUES (?, ?, 1)", {"park-" + std::to_string(i), np});
        }
    }
    std::vector<ParkPage> parkPages(uint32_t perPage, uint32_t handle = 9)
    {
        clearReceived();
        send(*parkRequest(handle, perPage));
        settle();
        std::vector<ParkPage> out;
        for (const auto& r : requester.received)
            if (isParkPage(*r)) out.push_back(parkPageOf(*r));
        return out;
    }
    static std::vector<uint32_t> sizes(const std::vector<ParkPage>& pages)
    {
        std::vector<uint32_t> out;
        for (const auto& p : pages) out.push_back(p.count);
        return out;
    }
};

TEST_P(QueryProcess, EachRequestHasItsAnswerOrNone)
{
    const struct {
        const char* name;
        std::function<void()> request;
        std::vector<std::string> toRequester;
        std::vector<std::string> toPickupManager;
        std::function<void()> check;
    } cases[] = {
        {"an empty device name is not read", [&] { send(dnRequest("", 5)); }, {"DbNoMoreDns"}, {},
         [&] { EXPECT_EQ(requester.only<DbNoMoreDns>().mSeqNumb, 5u); }},
        {"the lines of a device, at high priority", [&] { send(dnRequest(kPhone1Name, 6)); }, {"CtiDbDnRes"}, {},
         [&] {
             const CtiDbDnRes& r = requester.only<CtiDbDnRes>();
             EXPECT_EQ(r.mSeqNumb, 6u);
             EXPECT_EQ(r.mPriority, kHighPriority);
             EXPECT_EQ(r.varDbDnRes.mTotalLines, 1u);
             EXPECT_EQ(r.varDbDnRes.mLineInfoSentSoFar, 1u);
             EXPECT_FALSE(r.varDbDnRes.bMore);
             ASSERT_EQ(r.varDbDnRes.mLineInfo.size(), 1u);
             EXPECT_STREQ(r.varDbDnRes.mLineInfo[0].lineDir.c_str(), "1001");
         }},
        {"a device name that reads as SQL is only a name", [&] { send(dnRequest("x' OR '1'='1", 7)); },
         {"DbNoMoreDns"}, {}, [&] { EXPECT_EQ(traced("SQLException"), 0u); }},
        {"one line of a device", [&] {
             CtiDbSingleLineInfoFetchReq r;
             r.mDevicePkid = "dev";
             r.mDevNumPlanPkid = kPhone1LineMap;
             send(r);
         },
         {"CtiDbChangeLineAddedToDeviceNotify"}, {},
         [&] {
             const auto& n = requester.only<CtiDbChangeLineAddedToDeviceNotify>();
             EXPECT_STREQ(n.mDevicePkid.c_str(), "dev");
             EXPECT_STREQ(n.mDeviceNumPlanPkid.c_str(), kPhone1LineMap);
             EXPECT_STREQ(n.mSingleLineInfo.mLineInfo.lineDir.c_str(), "1001");
         }},
        {"a line that is not there is not answered", [&] {
             CtiDbSingleLineInfoFetchReq r;
             r.mDevNumPlanPkid = "no-such-map";
             send(r);
         },
         {}, {}, [] {}},
        {"the forward search spaces of a line that is not there", [&] {
             CtiDbQueryCFWCSSReq r;
             r.varDbQueryCFWCSSReq.szPkid = "no-such-line";
             r.varDbQueryCFWCSSReq.tkCFACSSActivationPolicy = 2;
             send(r);
         },
         {"CtiDbQueryCFWCSSRes"}, {},
         [&] {
             const DbQueryCFWCSSResMsg& a = requester.only<CtiDbQueryCFWCSSRes>().varDbQueryCFWCSSRes;
             EXPECT_FALSE(a.bResult);
             EXPECT_EQ(a.tkCFACSSActivationPolicy, 0);
         }},
        {"the forward search spaces of a line", [&] {
             CtiDbQueryCFWCSSReq r;
             r.varDbQueryCFWCSSReq.szPkid = "5a1b6f00-0008-4000-8000-000000000001";
             send(r);
         },
         {"CtiDbQueryCFWCSSRes"}, {},
         [&] {
             const DbQueryCFWCSSResMsg& a = requester.only<CtiDbQueryCFWCSSRes>().varDbQueryCFWCSSRes;
             EXPECT_TRUE(a.bResult);
             EXPECT_STREQ(a.LinePkid.c_str(), "5a1b6f00-0008-4000-8000-000000000001");
         }},
        {"the reroute search space of a remote device", [&] {
             CtiDbApplyADRAndQueryRerouteCSSReq r;
             r.varDbApplyADRAndQueryRerouteCSSReq.mAsyncResp = 41;
             r.varDbApplyADRAndQueryRerouteCSSReq.mTransactionId = 42;
             r.varDbApplyADRAndQueryRerouteCSSReq.ctiRemoteDeviceName = kRemoteDeviceName;
             r.varDbApplyADRAndQueryRerouteCSSReq.ctiRemoteDestinationNumber = "95551234";
             send(r);
         },
         {"CtiDbApplyADRAndQueryRerouteCSSRes"}, {},
         [&] {
             const auto& a = requester.only<CtiDbApplyADRAndQueryRerouteCSSRes>().varDbApplyADRAndQueryRerouteCSSRes;
             EXPECT_EQ(a.mAsyncResp, 41u);
             EXPECT_EQ(a.mTransactionId, 42u);
             EXPECT_STREQ(a.ctiRemoteDeviceName.c_str(), kRemoteDeviceName);
             EXPECT_STREQ(a.ctiRemoteDestinationNumber.c_str(), "95551234");
             EXPECT_TRUE(a.bResult);
         }},
        {"a missing certificate instance that is not third-party", [&] { send(loginHistory("no-instance", false)); },
         {"CtiDbVerifyUserLoginHistoryRes"}, {},
         [&] {
             const auto& a = requester.only<CtiDbVerifyUserLoginHistoryRes>();
             EXPECT_EQ(a.mResult, kCtiLoginCertNotValid);
             EXPECT_STREQ(a.mInstanceId.c_str(), "no-instance");
         }},
        {"a third-party certificate whose chain was not verified is not registered",
         [&] { send(loginHistory("tp-instance", true)); }, {"CtiDbVerifyUserLoginHistoryRes"}, {},
         [&] {
             EXPECT_EQ(requester.only<CtiDbVerifyUserLoginHistoryRes>().mResult, kCtiLoginThirdPartyNotRecorded);
             EXPECT_EQ(one("SELECT COUNT(*) FROM enduserqlmxmap WHERE instanceid = 'tp-instance'"), "0");
         }},
        {"removing a destination the device does not have", [&] {
             CtiDbRemoveRemoteDestinationReq r;
             r.mAsyncResp = 51;
             r.mTransactionId = 52;
             r.mCtiRemoteDeviceName = kRemoteDeviceName;
             r.mRemoteDestinationNumber = "4449999";
             send(r);
         },
         {"CtiDbRemoveRemoteDestinationRes"}, {},
         [&] {
             const auto& a = requester.only<CtiDbRemoveRemoteDestinationRes>();
             EXPECT_EQ(a.mAsyncResp, 51u);
             EXPECT_EQ(a.mTransactionId, 52u);
             EXPECT_STREQ(a.mCtiRemoteDeviceName.c_str(), kRemoteDeviceName);
             EXPECT_EQ(a.mResult, kRdNotFound);
         }},
        {"adding a destination that succeeds is not answered", [&] {
             CtiDbAddRemoteDestinationReq r;
             r.mAsyncResp = 61;
             r.mTransactionId = 0x01000201;
             r.mCtiRemoteDeviceName = kRemoteDeviceName;
             r.mRemoteDestinationNumber = "5550001";
             r.mRemoteDestinationName = L"desk'); DROP TABLE Device; --";
             send(r);
         },
         {}, {},
         [&] {
             EXPECT_EQ(one("SELECT r.Name FROM RemoteDestination r JOIN RemoteDestinationDynamic d ON "
                           "d.fkRemoteDestination = r.pkid WHERE d.Destination = '5550001'"),
                       "desk'); DROP TABLE Device; --");
             EXPECT_EQ(one("SELECT COUNT(*) FROM Device WHERE Name = ?", {kPhone1Name}), "1");
         }},
        {"a bridge's data", [&] {
             DbBridgeInfoReq r;
             r.mSeqNumb = 71;
             r.mDeviceName = "CFB_1";
             send(r);
         },
         {"DbBridgeInfoRes"}, {},
         [&] {
             const auto& a = requester.only<DbBridgeInfoRes>();
             EXPECT_EQ(a.mAsyncResp, 71u);
             EXPECT_STREQ(a.mDeviceName.c_str(), "CFB_1");
             EXPECT_EQ(a.mResult, 0u);
             EXPECT_EQ(a.mNumPorts, 0u);
         }},
        {"a pickup subscription is answered to the pickup manager", [&] {
             DbPickupGroupUpdtReq r;
             r.subscription = true;
             r.asyncResp = 81;
             r.dn = "1100";
             r.dnPartition = "Demo_PT";
             send(r);
         },
         {}, {"DbPickupGroupUpdtRes"},
         [&] {
             const auto& a = pickupManager.only<DbPickupGroupUpdtRes>();
             EXPECT_EQ(a.asyncResp, 81u);
             EXPECT_STREQ(a.dn.c_str(), "1100");
             EXPECT_EQ(a.mResult, 0u);
         }},
        {"writes and resets are not answered", [&] {
             DbFwdUpdtMsg fwd;
             fwd.dn = "1001";
             fwd.dnPartition = "Demo_PT";
             fwd.CFAdn = "5000";
             send(DbFwdUpdtReq(fwd));
             CtiResetNodeIDandState reset;
             reset.varResetNodeIDandState.mNodeId = 2;
             reset.varResetNodeIDandState.mCTIRestart = true;
             send(reset);
             CtiDbResetIsActiveRdInd active;
             active.mDeviceName = kRemoteDeviceName;
             active.mTransactionId = 0x01000201;
             send(active);
             SdlProcessNE gone;
             send(gone);
         },
         {}, {},
         [&] {
             EXPECT_EQ(one("SELECT CFADestination FROM CallForwardDynamic WHERE fkNumPlan = "
                           "'5a1b6f00-0008-4000-8000-000000000001'"),
                       "5000");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearReceived();
        c.request();
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_EQ(requester.names(), c.toRequester);
        EXPECT_EQ(pickupManager.names(), c.toPickupManager);
        EXPECT_TRUE(cacheProcess.received.empty());
        c.check();
        EXPECT_EQ(db()->currentState().name(), std::string("initialized"));
    }
}

TEST_P(QueryProcess, LinesGoInPacketsOf36AndOnlyAnEmptyAnswerEndsWithNoMoreDns)
{
    const struct {
        int lines;
        std::vector<uint32_t> sentSoFar;
        std::vector<bool> more;
    } cases[] = {
        {0, {}, {}},
        {36, {36}, {false}},
        {37, {36, 37}, {true, false}},
        {72, {36, 72}, {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string name = "SEPLINES" + std::to_string(c.lines);
        deviceWithLines(name, c.lines);
        clearReceived();
        send(dnRequest(name, 90));
        ASSERT_NO_FATAL_FAILURE(settle());
        const auto packets = requester.all<CtiDbDnRes>();
        ASSERT_EQ(packets.size(), c.sentSoFar.size());
        EXPECT_EQ(requester.all<DbNoMoreDns>().size(), c.lines == 0 ? 1u : 0u);
        for (size_t i = 0; i < packets.size(); ++i) {
            const CtiDbDnResMsg& m = packets[i]->varDbDnRes;
            EXPECT_EQ(m.mLineInfoSentSoFar, c.sentSoFar[i]);
            EXPECT_EQ(m.bMore, c.more[i]);
            EXPECT_EQ(m.mTotalLines, static_cast<uint32_t>(c.lines));
            EXPECT_EQ(m.lineCountInThisPacket, m.mLineInfo.size());
            EXPECT_EQ(m.mResult, 0u);
        }
    }
}

TEST_P(QueryProcess, AFailedLineReadAnswersAFailureThenTheEnd)
{
    exec("ALTER TABLE DeviceNumPlanMap RENAME TO DeviceNumPlanMapAway");
    send(dnRequest(kPhone1Name, 12));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(requester.names(), (std::vector<std::string>{"CtiDbDnRes", "DbNoMoreDns"}));
    EXPECT_EQ(requester.only<CtiDbDnRes>().varDbDnRes.mResult, kFailure);
    exec("ALTER TABLE DeviceNumPlanMapAway RENAME TO DeviceNumPlanMap");
}

TEST_P(QueryProcess, ADeviceReadForTheCacheFeedsTheCacheBeforeTheAnswer)
{
    const struct {
        const char* device;
        std::vector<int32_t> masks;
        bool destinations;
        uint32_t result;
    } cases[] = {
        // alice's profile is logged in on phone 2: its line first, then the phone's own.
        {kPhone2Name, {CtiCacheContent_DeviceRecord | CtiCacheContent_Lines, CtiCacheContent_Lines}, false, 0},
        {kRemoteDeviceName, {CtiCacheContent_DeviceRecord}, true, 0},
        {"SEPNOSUCHDEVICE", {}, false, kFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        clearReceived();
        CtiAddDeviceLineInfoToCacheReq r;
        r.mDeviceName = c.device;
        r.mDeviceGroup = CtiDeviceGroup_Controllable;
        send(r);
        ASSERT_NO_FATAL_FAILURE(settle());
        std::vector<int32_t> masks;
        for (const auto* n : cacheProcess.all<CtiDeviceLineInfoUpdateCacheNotify>()) {
            masks.push_back(n->mEventContentMask);
            EXPECT_EQ(n->mReason, CtiAddToCache_AcquiredByApplication);
        }
        EXPECT_EQ(masks, c.masks);
        EXPECT_EQ(cacheProcess.all<CtiDbFetchDeviceRdInfoEvent>().size(), c.destinations ? 1u : 0u);
        if (c.destinations) {
            const auto& rd = cacheProcess.only<CtiDbFetchDeviceRdInfoEvent>();
            EXPECT_STREQ(rd.mDevicePkid.c_str(), kRemoteDevicePkid);
            ASSERT_EQ(rd.mDbFetchDeviceRdInfoEvMsg.mCount, 1u);
            EXPECT_STREQ(rd.mDbFetchDeviceRdInfoEvMsg.mRdInfo[0].mRdInfo.remoteDestinationNumber.c_str(), "5551234");
        }
        const auto& res = requester.only<CtiAddDeviceLineInfoToCacheRes>();
        EXPECT_STREQ(res.mDeviceName.c_str(), c.device);
        EXPECT_EQ(res.mDeviceGroup, CtiDeviceGroup_Controllable);
        EXPECT_EQ(res.mResult, c.result);
        EXPECT_EQ(res.mDevicePkid.isEmpty(), c.result != 0);
    }
}

TEST_P(QueryProcess, ParkNumbersAreReadOnceAndPagedAtMost50)
{
    parkNumbers(118);
    const struct {
        uint32_t perPage;
        std::vector<uint32_t> sizes;
    } cases[] = {
        {50, {50, 50, 20}},
        {0, {50, 50, 20}},   // a page of none would never end the list
        {200, {50, 50, 20}},
        {48, {48, 48, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perPage);
        const auto pages = parkPages(c.perPage);
        EXPECT_EQ(sizes(pages), c.sizes);
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].more, i + 1 < pages.size());
            EXPECT_EQ(pages[i].handle, 9u);
            EXPECT_EQ(pages[i].result, 0u);
        }
    }
    // Read on the first request only, until a change asks for a new read.
    parkNumbers(1, 500);
    EXPECT_EQ(sizes(parkPages(50)), (std::vector<uint32_t>{50, 50, 20}));
    db()->requestParkNumberRead();
    EXPECT_EQ(sizes(parkPages(50)), (std::vector<uint32_t>{50, 50, 21}));
}

TEST_P(QueryProcess, AFailedParkReadAnswersOnceAndTheNextRequestReadsAgain)
{
    exec("ALTER TABLE CallPark RENAME TO CallParkAway");
    const auto failed = parkPages(50);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].result, kFailure);
    EXPECT_EQ(failed[0].count, 0u);
    EXPECT_FALSE(failed[0].more);
    exec("ALTER TABLE CallParkAway RENAME TO CallPark");
    const auto read = parkPages(50);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].count, 2u);
    EXPECT_EQ(read[0].result, 0u);
    EXPECT_EQ(read[0].firstDn, "1201");
}

TEST_P(QueryProcess, TheProceduresServeOneThreadAtATime)
{
    // This thread stands for the change-notification task in the middle of its work.
    std::unique_lock<DbProceduresLock> held(db()->proceduresLock());
    send(*parkRequest(1, 50));
    ASSERT_TRUE(eventually([&] {
        drain();
        return db()->proceduresLock().waiting() == 1;
    }));
    procs.traceDetail("held by the other thread");
    drain();
    EXPECT_TRUE(requester.received.empty());
    held.unlock();
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(requester.names(), std::vector<std::string>{"CtiCallParkRetrieveParkDNRes"});
}

TEST_P(QueryProcess, StartReadsThePluginVersionsAndBindsTheProceduresTrace)
{
    EXPECT_EQ(procs.CtiTrace.mProcessPtr, db());
    EXPECT_EQ(procs.mUserChangeSender != nullptr, true);
    for (PluginType kind : {Orvex_TSP_Plugin, Orvex_JTAPI_Plugin})
        EXPECT_EQ(MmmanService::getPluginVersion(kind), "Unknown");
}

PLEXOR_INSTANTIATE_BACKENDS(QueryProcess);

// ---------------------------------------------------------------- notices without a database

class QueryProcessNotices : public QueryProcess {};

std::vector<CtiDBLineInfo> linesNamed(const char* prefix, int n)
{
    std::vector<CtiDBLineInfo> out(n);
    for (int i = 0; i < n; ++i) out[i].mLineInfo.lineDir = (prefix + std::to_string(i)).c_str();
    return out;
}

TEST_P(QueryProcessNotices, EachNoticeSaysWhetherItCarriesTheRecordAndWhoseLines)
{
    const struct {
        const char* name;
        int profileLines, deviceLines;
        CtiDeviceAddToCacheReason reason;
        std::vector<int32_t> masks;
        std::vector<uint32_t> counts;
    } cases[] = {
        {"login: profile lines are the profile's", 40, 10, CtiAddToCache_EMLoginLogout, {5, 4, 2}, {36, 4, 10}},
        {"acquired: every line is a device line", 40, 10, CtiAddToCache_AcquiredByApplication, {3, 2, 2}, {36, 4, 10}},
        {"no lines: the record alone", 0, 0, CtiAddToCache_AddedToControlList, {1}, {0}},
        {"device lines only", 0, 37, CtiAddToCache_AddedToControlList, {3, 2}, {36, 1}},
    };
    CtiDBDeviceInfo device;
    device.mDBpkID = "pk-1";
    device.mDBDeviceName = "SEPFEED";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearReceived();
        {
            std::lock_guard<DbProceduresLock> use(db()->proceduresLock());
            db()->sendDeviceLineAndProfileLineInfoUpdateCacheNotify(linesNamed("p", c.profileLines),
                                                                    linesNamed("d", c.deviceLines), device,
                                                                    static_cast<DBLTypeUserLocale>(1), "cdc", "cpc",
                                                                    c.reason);
        }
        drain();
        std::vector<int32_t> masks;
        std::vector<uint32_t> counts;
        for (const auto* n : cacheProcess.all<CtiDeviceLineInfoUpdateCacheNotify>()) {
            masks.push_back(n->mEventContentMask);
            counts.push_back(n->varDbFetchDeviceLineInfoEvMsg.lineCountInThisPacket);
            const bool record = n->mEventContentMask & CtiCacheContent_DeviceRecord;
            EXPECT_EQ(n->mDeviceName.c_str(), std::string(record ? "SEPFEED" : ""));
            EXPECT_EQ(n->mCommonDevConfigPkid.c_str(), std::string(record ? "cdc" : ""));
            EXPECT_STREQ(n->mDevicePkid.c_str(), "pk-1");
            EXPECT_EQ(n->mReason, c.reason);
            EXPECT_EQ(n->mSenderPid, dbPid);
        }
        EXPECT_EQ(masks, c.masks);
        EXPECT_EQ(counts, c.counts);
    }
}

TEST_P(QueryProcessNotices, AUserChangeNoticeNeverCarriesMoreThanItsArray)
{
    DbCtiUserChangeNotifyMsg notice;
    notice.mCount = 70;
    notice.mbEndUser = true;
    notice.mUserSettings[49].mUserId = L"last";
    DbUserChangeNotices().sendUserChange(&requester, notice);
    drain();
    const auto& sent = cacheProcess.only<DbCtiUserChangeNotify>();
    EXPECT_EQ(sent.mCount, DbCtiUserChangeNotifyMsg::kMaxUsers);
    EXPECT_TRUE(sent.mbEndUser);
    EXPECT_EQ(sent.mUserSettings[49].mUserId, notice.mUserSettings[49].mUserId);
}

TEST_P(QueryProcessNotices, ADevicesDestinationsTravelInOrderInTheirStatedForm)
{
    std::vector<CtiDBRemoteDestinationInfo> destinations(3);
    const struct {
        const char* pkid;
        const wchar_t* name;
        const char* nameUtf8;
        const char* number;
        bool active;
    } rows[] = {
        {"rd-1", L"desk", "desk", "5550001", false},
        {"rd-2", L"Zo\u00eb", "Zo\xc3\xab", "5550002", true},
        {"rd-3", L"", "", "", false},
    };
    Packed expected;
    expected.fixedText("dev-pk", 40).u32(3).u32(0);
    for (size_t i = 0; i < destinations.size(); ++i) {
        destinations[i].mRdPkid = rows[i].pkid;
        destinations[i].mRdDPkid = (std::string(rows[i].pkid) + "d").c_str();
        destinations[i].mRdInfo.isActiveRD = rows[i].active;
        destinations[i].mRdInfo.remoteDestinationName = rows[i].name;
        destinations[i].mRdInfo.remoteDestinationNumber = rows[i].number;
        expected.fixedText(rows[i].pkid, 40).fixedText(std::string(rows[i].pkid) + "d", 40);
        expected.u8(rows[i].active ? 1 : 0).counted(rows[i].nameUtf8).counted(rows[i].number);
    }
    {
        std::lock_guard<DbProceduresLock> use(db()->proceduresLock());
        db()->sendDbRdFetchEvent(destinations, "dev-pk");
    }
    drain();
    const auto& event = cacheProcess.only<CtiDbFetchDeviceRdInfoEvent>();
    EXPECT_EQ(bytesOf(event).substr(SdlSignal::kHeaderSize), expected.b);
    EXPECT_EQ(event.mDbFetchDeviceRdInfoEvMsg.mRdInfo, destinations);
}

INSTANTIATE_TEST_SUITE_P(Drivers, QueryProcessNotices, ::testing::Values(plexor::test::Backend::SQLite),
                         plexor::test::backendName);

}  // namespace
