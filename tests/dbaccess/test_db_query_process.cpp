// The query process on both drivers: each request and its answer, client
// texts that find their rows, the packets of a device's lines, the cache feed
// of a device, the park-number pages and their re-read, the user-change
// notices, and the procedures kept to one thread at a time.

#include <functional>
#include <thread>

#include "db/MmmanService.h"
#include "tests/dbaccess/ParkSignals.h"
#include "tests/dbaccess/QueryProcessFixture.h"
#include "tests/signals/SignalTestBytes.h"

using namespace dbquery;

namespace {

// The result these tests expect when a read fails or finds nothing, for lines, cached devices and
// park numbers alike.
constexpr uint32_t kFailure = 0x8CCC0000;
// A result of its own for a destination the device does not have, apart from the general failure
// above.
constexpr uint32_t kRdNotFound = 0x8CCC0121;
constexpr int kFirstParkCtiId = 1000;   // above the seed's
// Belongs to the device named kPhone1Name; requests for its lines send both.
const char* const kPhone1Pkid = "5a1b6f00-0007-4000-8000-000000000001";

template <class ApiString>
ApiString text(const std::string& s)
{
    ApiString out;
    out = s.c_str();
    return out;
}

// The lines are read by the device's pkid, which the requesters send with its name.
DbDnReq dnRequest(const std::string& device, const std::string& pkid, CtiAsyncResp seq)
{
    DbDnReq r;
    r.mDeviceName = device.c_str();
    r.mDevicePkid = pkid.c_str();
    // The answer brings this number back, which is how a test ties it to its request.
    r.mSeqNumb = seq;
    return r;
}

// The user is fixed. The tests vary the certificate instance and whether it is said to be
// third-party, since these decide the result.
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
        // The pkid is the name with "dev-" in front; tests build it the same way when they ask for
        // the device's lines.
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
        // "from" lets a later call add numbers beside earlier ones: number i becomes 8000 + i with
        // the id kFirstParkCtiId + i, and its pkids hold i too, so the ranges of two calls must
        // not overlap.
        for (int i = from; i < from + n; ++i) {
            const std::string np = "park-np-" + std::to_string(i);
            exec("INSERT INTO NumPlan (pkid, DNOrPattern, fkDorvane) VALUES (?, ?, '5a1b6f00-0002-4000-8000-000000000001')",
                 {np, std::to_string(8000 + i)});
            exec("INSERT INTO CallPark (pkid, fkNumPlan, CtiID) VALUES (?, ?, ?)",
                 {"park-" + std::to_string(i), np, kFirstParkCtiId + i});
        }
    }
    // Sends one request, waits until the process is done with it and returns its pages in the
    // order they came. Earlier signals are dropped first, so the pages belong to this request.
    std::vector<ParkPage> parkPages(uint32_t perPage, uint32_t handle = 9)
    {
        clearReceived();
        send(*parkRequest(handle, perPage));
        settle();
        std::vector<ParkPage> out;
        for (const SdlSignal* r : requester.signals())
            if (isParkPage(*r)) out.push_back(parkPageOf(*r));
        return out;
    }
    // Reduces the pages to their counts, so a whole answer can be compared with a short list.
    static std::vector<uint32_t> sizes(const std::vector<ParkPage>& pages)
    {
        std::vector<uint32_t> out;
        for (const auto& p : pages) out.push_back(p.count);
        return out;
    }
};

// Runs a table of requests against one process and one database. Each row names the signals the
// requester and the pickup manager must get, in order, and then checks their content or the rows
// written.
TEST_P(QueryProcess, EachRequestHasItsAnswerOrNone)
{
    // The order of the rows matters: one row renames the destination 5551234 to 5554321, and later
    // rows update and add 5554321 again. Moving or removing the rename changes what those rows
    // meet.
    const struct {
        const char* name;
        std::function<void()> request;
        std::vector<std::string> toRequester;
        std::vector<std::string> toPickupManager;
        std::function<void()> check;
    } cases[] = {
        {"an empty device name is not read", [&] { send(dnRequest("", "", 5)); }, {"DbNoMoreDns"}, {},
         [&] { EXPECT_EQ(requester.only<DbNoMoreDns>().mSeqNumb, 5u); }},
        {"the lines of a device, at high priority", [&] { send(dnRequest(kPhone1Name, kPhone1Pkid, 6)); }, {"CtiDbDnRes"}, {},
         [&] {
             const CtiDbDnRes& r = requester.only<CtiDbDnRes>();
             EXPECT_EQ(r.mSeqNumb, 6u);
             EXPECT_EQ(r.mPriority, kHighPriority);
             // One line fits in one packet, so the total and the number sent so far agree and no
             // more is announced.
             EXPECT_EQ(r.varDbDnRes.mTotalLines, 1u);
             EXPECT_EQ(r.varDbDnRes.mLineInfoSentSoFar, 1u);
             EXPECT_FALSE(r.varDbDnRes.bMore);
             ASSERT_EQ(r.varDbDnRes.mLineInfo.size(), 1u);
             EXPECT_STREQ(r.varDbDnRes.mLineInfo[0].lineDir.c_str(), "1001");
         }},
        {"a device that reads as SQL is only a key that finds nothing",
         [&] { send(dnRequest("x' OR '1'='1", "x' OR '1'='1", 7)); }, {"CtiDbDnRes", "DbNoMoreDns"}, {},
         [&] {
             // The quotes stay part of the key, so the read finds no device and answers a failure
             // followed by the end signal. No traced SQLException shows that the text did not
             // break a statement either.
             EXPECT_EQ(requester.only<CtiDbDnRes>().varDbDnRes.mResult, kFailure);
             EXPECT_EQ(traced("SQLException"), 0u);
         }},
        {"one line of a device", [&] {
             CtiDbSingleLineInfoFetchReq r;
             // The device pkid "dev" is not the phone's. It comes back unchanged in the answer,
             // while the line is read by the map pkid below.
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
        {"the forward search spaces of a line that is not there", [&] {
             CtiDbQueryCFWCSSReq r;
             r.varDbQueryCFWCSSReq.szPkid = "no-such-line";
             // Sent as 2 so that the 0 in the answer can be told from an echo of the request.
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
             // The pkid of the number 1001 in the seed, the same one whose forward is written
             // further down.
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
             // The two ids have different values, so an answer that swapped them would fail.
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
             // The result differs from the third-party case below: here the instance is simply not
             // valid.
             const auto& a = requester.only<CtiDbVerifyUserLoginHistoryRes>();
             EXPECT_EQ(a.mResult, kCtiLoginCertNotValid);
             EXPECT_STREQ(a.mInstanceId.c_str(), "no-instance");
         }},
        {"a third-party certificate whose chain was not verified is not registered",
         [&] { send(loginHistory("tp-instance", true)); }, {"CtiDbVerifyUserLoginHistoryRes"}, {},
         [&] {
             EXPECT_EQ(requester.only<CtiDbVerifyUserLoginHistoryRes>().mResult, kCtiLoginThirdPartyNotRecorded);
             // The refusal is checked in the table as well, since an answer alone would not show
             // whether a row was written.
             EXPECT_EQ(one("SELECT COUNT(*) FROM enduserqlmxmap WHERE instanceid = 'tp-instance'"), "0");
         }},
        {"removing a destination the device does not have", [&] {
             CtiDbRemoveRemoteDestinationReq r;
             r.mAsyncResp = 51;
             r.mTransactionId = 52;
             r.mCtiRemoteDeviceName = kRemoteDeviceName;
             r.mRemoteDestinationNumber = "4449999";
             // The number is not on the device, so the answer carries kRdNotFound, together with
             // both ids and the device name of the request.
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
             // The name holds a quote and a statement. Stored as plain text it comes back
             // unchanged, and the device table is still there to be counted.
             r.mRemoteDestinationName = L"desk'); DROP TABLE Device; --";
             send(r);
         },
         {}, {},
         [&] {
             // With no answer to look at, success is read from the database. The name and the
             // number live in two tables, joined by the destination's pkid.
             EXPECT_EQ(one("SELECT r.Name FROM RemoteDestination r JOIN RemoteDestinationDynamic d ON "
                           "d.fkRemoteDestination = r.pkid WHERE d.Destination = '5550001'"),
                       "desk'); DROP TABLE Device; --");
             EXPECT_EQ(one("SELECT COUNT(*) FROM Device WHERE Name = ?", {kPhone1Name}), "1");
         }},
        {"a bridge's data", [&] {
             DbBridgeInfoReq r;
             // The request's mSeqNumb comes back under another name, mAsyncResp.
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
        {"a failed pickup subscription is answered to the pickup manager", [&] {
             // The answer goes to the pickup manager and not to the process that sent the request,
             // in failure as in success.
             DbPickupGroupUpdtReq r;
             r.subscription = true;
             r.asyncResp = 82;
             r.dn = "1100";   // its group has no row for this node
             r.dnPartition = "Demo_PT";
             send(r);
         },
         {}, {"DbPickupGroupUpdtRes"},
         [&] {
             const auto& a = pickupManager.only<DbPickupGroupUpdtRes>();
             EXPECT_EQ(a.asyncResp, 82u);
             EXPECT_EQ(a.mResult, 0x8CCC00FEu);
         }},
        {"a pickup subscription is answered to the pickup manager", [&] {
             DbPickupGroupUpdtReq r;
             r.subscription = true;
             r.asyncResp = 81;
             // Unlike 1100 above, the group of this number can be subscribed, so the result is 0
             // and the number comes back with it.
             r.dn = "3000";
             r.dnPartition = "Demo_PT";
             send(r);
         },
         {}, {"DbPickupGroupUpdtRes"},
         [&] {
             const auto& a = pickupManager.only<DbPickupGroupUpdtRes>();
             EXPECT_EQ(a.asyncResp, 81u);
             EXPECT_STREQ(a.dn.c_str(), "3000");
             EXPECT_EQ(a.mResult, 0u);
         }},
        {"a message-waiting lamp is written and not answered", [&] {
             // The line is found by its number and partition together. The effect is read from the
             // database, where the blinking state is stored as 5.
             DbVoiceMailUpdtReq r;
             r.partition = "Demo_PT";
             r.path = "1002";
             r.stateFlag = StateFlag_Blink;
             send(r);
         },
         {}, {},
         [&] {
             EXPECT_EQ(one("SELECT tkLampBlinkRate_MessageWaiting FROM NumPlan WHERE pkid = "
                           "'5a1b6f00-0008-4000-8000-000000000002'"),
                       "5");
         }},
        {"an update that changes a destination is not answered", [&] {
             // Changes the number 5551234 to 5554321. The rows after this one count on the new
             // number.
             CtiDbUpdateRemoteDestinationReq r;
             r.mAsyncResp = 91;
             r.mCtiRemoteDeviceName = kRemoteDeviceName;
             r.mRemoteDestinationNumber = "5551234";
             r.mNewRemoteDestinationNumber = "5554321";
             r.mRemoteDestinationName = L"alice mobile";
             send(r);
         },
         {}, {},
         [&] { EXPECT_EQ(one("SELECT COUNT(*) FROM RemoteDestinationDynamic WHERE Destination = '5554321'"), "1"); }},
        {"an update that would change nothing is answered", [&] {
             // The old and new numbers are equal and the name is the one set by the row before, so
             // there is nothing to write. The requester gets an answer here, unlike after a real
             // change.
             CtiDbUpdateRemoteDestinationReq r;
             r.mAsyncResp = 92;
             r.mTransactionId = 93;
             r.mCtiRemoteDeviceName = kRemoteDeviceName;
             r.mRemoteDestinationNumber = "5554321";
             r.mNewRemoteDestinationNumber = "5554321";
             r.mRemoteDestinationName = L"alice mobile";
             send(r);
         },
         {"CtiDbUpdateRemoteDestinationRes"}, {},
         [&] {
             const auto& a = requester.only<CtiDbUpdateRemoteDestinationRes>();
             EXPECT_EQ(a.mAsyncResp, 92u);
             EXPECT_EQ(a.mTransactionId, 93u);
             EXPECT_STREQ(a.mCtiRemoteDeviceName.c_str(), kRemoteDeviceName);
         }},
        {"an update of a destination the device does not have is answered with the failure", [&] {
             CtiDbUpdateRemoteDestinationReq r;
             r.mAsyncResp = 94;
             r.mCtiRemoteDeviceName = kRemoteDeviceName;
             r.mRemoteDestinationNumber = "4449999";
             r.mNewRemoteDestinationNumber = "4448888";
             r.mIsActiveRd = true;
             send(r);
         },
         {"CtiDbUpdateRemoteDestinationRes"}, {},
         [&] {
             const auto& a = requester.only<CtiDbUpdateRemoteDestinationRes>();
             EXPECT_EQ(a.mAsyncResp, 94u);
             // The exact code is left open; what counts is that the requester learns of the
             // failure under its own sequence.
             EXPECT_NE(a.mResult, 0u);
         }},
        {"adding a number the device has already is answered with the failure", [&] {
             CtiDbAddRemoteDestinationReq r;
             r.mAsyncResp = 62;
             r.mTransactionId = 63;
             r.mCtiRemoteDeviceName = kRemoteDeviceName;
             // On the device since the rename above, so this add meets a number that is already
             // there.
             r.mRemoteDestinationNumber = "5554321";
             r.mRemoteDestinationName = L"again";
             send(r);
         },
         {"CtiDbAddRemoteDestinationRes"}, {},
         [&] {
             const auto& a = requester.only<CtiDbAddRemoteDestinationRes>();
             EXPECT_EQ(a.mAsyncResp, 62u);
             EXPECT_EQ(a.mTransactionId, 63u);
             EXPECT_STREQ(a.mCtiRemoteDeviceName.c_str(), kRemoteDeviceName);
             EXPECT_NE(a.mResult, 0u);
         }},
        {"a forward write is answered under its sequence with its result", [&] {
             // One message is used for both requests: the second changes the sequence and the
             // number and keeps the rest.
             DbFwdUpdtMsg fwd;
             fwd.ssParty = 71;
             fwd.dn = "1001";
             fwd.dnPartition = "Demo_PT";
             fwd.CFAdn = "5000";
             send(DbFwdUpdtReq(fwd));
             fwd.ssParty = 72;
             fwd.dn = "1999";   // no forward row: no forward
             send(DbFwdUpdtReq(fwd));
         },
         {"DbFwdUpdtRes", "DbFwdUpdtRes"}, {},
         [&] {
             // The answers come in the order of the requests. Number 1999 has no forward row to
             // update, so its write fails while the one before it succeeds.
             const auto answers = requester.all<DbFwdUpdtRes>();
             ASSERT_EQ(answers.size(), 2u);
             EXPECT_EQ(answers[0]->mSequenceNumber, 71u);
             EXPECT_EQ(answers[0]->mResult, 0u);
             EXPECT_EQ(answers[1]->mSequenceNumber, 72u);
             EXPECT_EQ(answers[1]->mResult, 0x8CCC0000u);
             EXPECT_EQ(one("SELECT CFADestination FROM CallForwardDynamic WHERE fkNumPlan = "
                           "'5a1b6f00-0008-4000-8000-000000000001'"),
                       "5000");
         }},
        {"resets are not answered", [&] {
             // Four signals go out and none is answered. The checks shared by all rows do the work
             // here: no names are received and the process is back in its initialized state.
             CtiResetNodeIDandState reset;
             reset.varResetNodeIDandState.mNodeId = 2;
             reset.varResetNodeIDandState.mCTIRestart = true;
             send(reset);
             reset.varResetNodeIDandState.mCTIRestart = false;
             reset.varResetNodeIDandState.mInstanceId = "no-instance";
             send(reset);
             CtiDbResetIsActiveRdInd active;
             active.mDeviceName = kRemoteDeviceName;
             active.mTransactionId = 0x01000201;
             send(active);
             SdlProcessNE gone;
             send(gone);
         },
         {}, {}, [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Signals from the row before would otherwise be counted in this one.
        clearReceived();
        c.request();
        // A fatal failure inside settle() only leaves settle() itself; this wrapper ends the test
        // too, so no answers are read from a process that is still at work.
        ASSERT_NO_FATAL_FAILURE(settle());
        // The names are compared before the content, so a wrong or additional signal is reported
        // by name.
        EXPECT_EQ(requester.names(), c.toRequester);
        EXPECT_EQ(pickupManager.names(), c.toPickupManager);
        // None of these requests feeds the cache process.
        EXPECT_EQ(cacheProcess.count(), 0u);
        c.check();
        // Checked after each request: a process left in another state would meet the next row in
        // the wrong one.
        EXPECT_EQ(db()->currentState().name(), std::string("initialized"));
    }
}

// Gives a quote to a device name, a partition, a number and a forward target, and checks that each
// row is found and written. A text put into a statement without care would end at its quote.
TEST_P(QueryProcess, ClientTextsWithQuotesFindTheirRows)
{
    const std::string device = "SEP'QUOTE";
    deviceWithLines(device, 1);
    // The doubled quote is SQL's way of writing one quote inside a literal, so the stored name
    // holds a single one.
    exec("INSERT INTO RoutePartition (pkid, Name) VALUES ('pt-quote', 'O''Hare_PT')");
    exec("INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition) VALUES ('np-quote', '4001', 'pt-quote')");
    // The forward row has to exist beforehand, since a forward write to a number without one
    // fails.
    exec("INSERT INTO CallForwardDynamic (pkid, fkNumPlan, CFADestination, CFAVoiceMailEnabled) "
         "VALUES ('cfd-quote', 'np-quote', '', FALSE)");
    exec("INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, tkPatternUsage) "
         "VALUES ('np-pickup-quote', '4100', 'pt-quote', 4)");
    exec("INSERT INTO PickupGroup (pkid, Name, fkNumPlan_Pickup) VALUES ('pg-quote', 'O''Hare_PG', 'np-pickup-quote')");
    // Ties the group to this node; a subscription for a group without such a row fails. It starts
    // as FALSE so that the change to TRUE can be seen.
    exec("INSERT INTO PickupGroupProcessNodeMapDynamic (pkid, fkProcessNode, fkPickupGroup, AlertNotificationEnabled) "
         "VALUES ('pgd-quote', ?, 'pg-quote', FALSE)",
         {kNodePkid});
    exec("INSERT INTO Device (pkid, Name, tkModel, tkDeviceProtocol, tkClass, CtiID, fkCallingSearchSpace_Reroute) "
         "VALUES ('rd-quote', 'CTIRD_o''brien', 73, 20, 20, 103, '5a1b6f22-0001-4000-8000-000000000001')");

    const struct {
        const char* name;
        std::function<void()> request;
        std::function<void()> check;
    } cases[] = {
        {"a device for the cache", [&] {
             CtiAddDeviceLineInfoToCacheReq r;
             r.mDeviceName = device.c_str();
             send(r);
         },
         [&] {
             const auto& a = requester.only<CtiAddDeviceLineInfoToCacheRes>();
             EXPECT_EQ(a.mResult, 0u);
             // The answer gives the pkid the helper made from the name, quote included.
             EXPECT_EQ(a.mDevicePkid.c_str(), "dev-" + device);
         }},
        {"a forward in a partition", [&] {
             DbFwdUpdtMsg fwd;
             fwd.dn = "4001";
             fwd.dnPartition = "O'Hare_PT";
             // The value to be written has a quote as well, so the write is tried along with the
             // search.
             fwd.CFAdn = "9'5";
             send(DbFwdUpdtReq(fwd));
         },
         [&] { EXPECT_EQ(one("SELECT CFADestination FROM CallForwardDynamic WHERE pkid = 'cfd-quote'"), "9'5"); }},
        {"a lamp in a partition", [&] {
             DbVoiceMailUpdtReq r;
             r.partition = "O'Hare_PT";
             r.path = "4001";
             r.stateFlag = StateFlag_On;
             send(r);
         },
         [&] { EXPECT_EQ(one("SELECT tkLampBlinkRate_MessageWaiting FROM NumPlan WHERE pkid = 'np-quote'"), "2"); }},
        {"a pickup group in a partition", [&] {
             DbPickupGroupUpdtReq r;
             r.subscription = true;
             r.dn = "4100";
             r.dnPartition = "O'Hare_PT";
             send(r);
         },
         [&] {
             // The answer and the row are both checked: the result could be 0 without the flag
             // having been set.
             EXPECT_EQ(pickupManager.only<DbPickupGroupUpdtRes>().mResult, 0u);
             EXPECT_EQ(one("SELECT COUNT(*) FROM PickupGroupProcessNodeMapDynamic WHERE pkid = 'pgd-quote' AND "
                           "AlertNotificationEnabled = TRUE"),
                       "1");
         }},
        {"the reroute search space of a remote device", [&] {
             CtiDbApplyADRAndQueryRerouteCSSReq r;
             r.varDbApplyADRAndQueryRerouteCSSReq.ctiRemoteDeviceName = "CTIRD_o'brien";
             send(r);
         },
         [&] {
             const auto& a = requester.only<CtiDbApplyADRAndQueryRerouteCSSRes>().varDbApplyADRAndQueryRerouteCSSRes;
             EXPECT_TRUE(a.bResult);
             // The search space set on the device inserted above.
             EXPECT_STREQ(a.rerouteCSS.c_str(), "5a1b6f22-0001-4000-8000-000000000001");
         }},
        {"a destination added and removed by its number", [&] {
             CtiDbAddRemoteDestinationReq add;
             add.mCtiRemoteDeviceName = "CTIRD_o'brien";
             add.mRemoteDestinationNumber = "555'0003";
             add.mRemoteDestinationName = L"o'brien's desk";
             send(add);
             // Sent without waiting for the add. The process takes the requests in turn, so the
             // destination is there when the removal comes.
             CtiDbRemoveRemoteDestinationReq remove;
             remove.mCtiRemoteDeviceName = "CTIRD_o'brien";
             remove.mRemoteDestinationNumber = "555'0003";
             send(remove);
         },
         [&] {
             // One answer for two requests: an add that succeeds is not answered, a removal is.
             EXPECT_EQ(requester.names(), std::vector<std::string>{"CtiDbRemoveRemoteDestinationRes"});
             EXPECT_EQ(requester.only<CtiDbRemoveRemoteDestinationRes>().mResult, 0u);
             EXPECT_EQ(one("SELECT COUNT(*) FROM RemoteDestinationDynamic WHERE Destination = ?", {"555'0003"}), "0");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearReceived();
        c.request();
        ASSERT_NO_FATAL_FAILURE(settle());
        c.check();
    }
    // Covers the whole table: a statement that broke on a quote would leave a trace even where the
    // result looked right.
    EXPECT_EQ(traced("SQLException"), 0u);
}

// Makes a device for each line count and checks the packets of its answer one by one.
TEST_P(QueryProcess, LinesGoInPacketsOf36AndTheLastSaysNoMore)
{
    // The counts lie around the limit: 36 lines fill one packet and 37 need a second with one
    // line. 72 fill two exactly, with no empty third behind them. sentSoFar is a running total, so
    // 37 lines give 36 and then 37.
    const struct {
        int lines;
        std::vector<uint32_t> sentSoFar;
        std::vector<bool> more;
    } cases[] = {
        {1, {1}, {false}},
        {36, {36}, {false}},
        {37, {36, 37}, {true, false}},
        {72, {36, 72}, {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string name = "SEPLINES" + std::to_string(c.lines);
        deviceWithLines(name, c.lines);
        clearReceived();
        send(dnRequest(name, "dev-" + name, 90));
        ASSERT_NO_FATAL_FAILURE(settle());
        const auto packets = requester.all<CtiDbDnRes>();
        ASSERT_EQ(packets.size(), c.sentSoFar.size());
        // The last packet's bMore ends the list; the separate end signal does not follow a good
        // read.
        EXPECT_TRUE(requester.all<DbNoMoreDns>().empty());
        for (size_t i = 0; i < packets.size(); ++i) {
            const CtiDbDnResMsg& m = packets[i]->varDbDnRes;
            EXPECT_EQ(m.mLineInfoSentSoFar, c.sentSoFar[i]);
            EXPECT_EQ(m.bMore, c.more[i]);
            // The total is the same in every packet, so a receiver knows it from the first one.
            EXPECT_EQ(m.mTotalLines, static_cast<uint32_t>(c.lines));
            EXPECT_EQ(m.lineCountInThisPacket, m.mLineInfo.size());
            EXPECT_EQ(m.mResult, 0u);
        }
    }
}

TEST_P(QueryProcess, AFailedLineReadAnswersAFailureThenTheEnd)
{
    // Without the table the statement itself fails, which is another path than a device that is
    // not found.
    exec("ALTER TABLE DeviceNumPlanMap RENAME TO DeviceNumPlanMapAway");
    send(dnRequest(kPhone1Name, kPhone1Pkid, 12));
    ASSERT_NO_FATAL_FAILURE(settle());
    // Two signals, in this order: the failure first, then the end of the list, so a requester
    // waiting for the end gets one.
    EXPECT_EQ(requester.names(), (std::vector<std::string>{"CtiDbDnRes", "DbNoMoreDns"}));
    EXPECT_EQ(requester.only<CtiDbDnRes>().varDbDnRes.mResult, kFailure);
    // Gives the table its name back once the failure has been checked.
    exec("ALTER TABLE DeviceNumPlanMapAway RENAME TO DeviceNumPlanMap");
}

TEST_P(QueryProcess, ADeviceReadForTheCacheFeedsTheCacheBeforeTheAnswer)
{
    // The masks stand for the cache notices in the order sent. A device with remote destinations
    // gets its record alone, with the destinations in an event of their own, and an unknown device
    // sends the cache nothing.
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
        // Sent along so that its return in the answer can be checked, also when the device is not
        // found.
        r.mDeviceGroup = CtiDeviceGroup_Controllable;
        send(r);
        ASSERT_NO_FATAL_FAILURE(settle());
        std::vector<int32_t> masks;
        for (const auto* n : cacheProcess.all<CtiDeviceLineInfoUpdateCacheNotify>()) {
            masks.push_back(n->mEventContentMask);
            // A read asked for by this request is marked as acquired by an application.
            EXPECT_EQ(n->mReason, CtiAddToCache_AcquiredByApplication);
        }
        EXPECT_EQ(masks, c.masks);
        // Counted for each row, so a phone that sent a destinations event would fail as well.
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
        // The pkid is empty exactly when the result is a failure.
        EXPECT_EQ(res.mDevicePkid.isEmpty(), c.result != 0);
    }
}

TEST_P(QueryProcess, ParkNumbersAreReadOnceAndPagedAtMost50)
{
    // With the seed's two this makes 120 numbers, the total behind each list of sizes below.
    parkNumbers(118);
    // Page sizes of 0 and 200 both end up as 50, giving 50 + 50 + 20. The size 48 is below the
    // limit and is kept: 48 + 48 + 24.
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
            // More is announced on each page but the last.
            EXPECT_EQ(pages[i].more, i + 1 < pages.size());
            EXPECT_EQ(pages[i].handle, 9u);
            EXPECT_EQ(pages[i].result, 0u);
        }
    }
    // Read on the first request only, until a change asks for a new read.
    parkNumbers(1, 500);
    // The number just added is in the database but not in the answer, which still comes from the
    // first read.
    EXPECT_EQ(sizes(parkPages(50)), (std::vector<uint32_t>{50, 50, 20}));
    // Asks for the new read; the next request then finds 121 numbers, and the last page grows from
    // 20 to 21.
    db()->requestParkNumberRead();
    EXPECT_EQ(sizes(parkPages(50)), (std::vector<uint32_t>{50, 50, 21}));
}

TEST_P(QueryProcess, AFailedParkReadAnswersOnceAndTheNextRequestReadsAgain)
{
    exec("ALTER TABLE CallPark RENAME TO CallParkAway");
    const auto failed = parkPages(50);
    // A failed read still gives one page, empty and with nothing to follow, so the requester is
    // not left waiting.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].result, kFailure);
    EXPECT_EQ(failed[0].count, 0u);
    EXPECT_FALSE(failed[0].more);
    exec("ALTER TABLE CallParkAway RENAME TO CallPark");
    // No new read is asked for here. The failed one does not count as the first read, so this
    // request goes to the database again and finds the seed's two numbers.
    const auto read = parkPages(50);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].count, 2u);
    EXPECT_EQ(read[0].result, 0u);
    EXPECT_EQ(read[0].firstDn, "1201");
}

TEST_P(QueryProcess, StartReadsThePluginVersionsAndBindsTheProceduresTrace)
{
    // The start points the procedures' trace at the process, so what the procedures trace goes out
    // under it.
    EXPECT_EQ(procs.CtiTrace.mProcessPtr, db());
    // The start also gives the procedures the sender of user-change notices, which the next test
    // relies on.
    EXPECT_EQ(procs.mUserChangeSender != nullptr, true);
    for (PluginType kind : {Orvex_TSP_Plugin, Orvex_JTAPI_Plugin})
        EXPECT_EQ(MmmanService::getPluginVersion(kind), "Unknown");
}

// Maps a role to a group with one user more than a notice can hold, so the change has to be split.
TEST_P(QueryProcess, UserChangeNoticesGoToTheCacheProcessAtMost50Users)
{
    exec("INSERT INTO FunctionRole (pkid, Name) VALUES ('role-1', 'role-1')");
    exec("INSERT INTO DirGroup (pkid, Name) VALUES ('group-1', 'group-1')");
    exec("INSERT INTO FunctionRoleDirGroupMap (pkid, fkFunctionRole, fkDirGroup) VALUES ('frdg-1', 'role-1', 'group-1')");
    // One statement per table: a connection per row is slow on a busy server.
    const int users = DbCtiUserChangeNotifyMsg::kMaxUsers + 1;
    std::string userRows, mapRows;
    std::vector<plexor::test::Value> userValues, mapValues;
    for (int i = 0; i < users; ++i) {
        const std::string user = "eu-" + std::to_string(i);
        // Builds one "(?, ?)" for each user, with a comma before all but the first; the values are
        // collected in the same order.
        userRows += (i ? ", " : "") + std::string("(?, ?)");
        mapRows += (i ? ", " : "") + std::string("(?, ?, 'group-1')");
        userValues.insert(userValues.end(), {user, user});
        // The group is a literal in the row text, so two values for each row are enough.
        mapValues.insert(mapValues.end(), {"map-" + user, user});
    }
    exec("INSERT INTO EndUser (pkid, UserID) VALUES " + userRows, userValues);
    exec("INSERT INTO EndUserDirGroupMap (pkid, fkEndUser, fkDirGroup) VALUES " + mapRows, mapValues);
    {
        // As the change-notification task does: it has no process of its own to name.
        std::lock_guard<DbProceduresLock> use(db()->proceduresLock());
        CCtiApiPKID role, group;
        role = "role-1";
        group = "group-1";
        // The null sender stands for a caller without a process. The notices then name the query
        // process, as the sender check below shows.
        procs.processDbChangeForFunctionRoleDirGroupMap(nullptr, role, group);
    }
    ASSERT_NO_FATAL_FAILURE(settle());
    std::vector<uint32_t> counts;
    for (const auto* n : cacheProcess.all<DbCtiUserChangeNotify>()) {
        counts.push_back(n->mCount);
        EXPECT_EQ(n->mSenderPid, dbPid);
    }
    // A full notice and then one with the single user left over.
    EXPECT_EQ(counts, (std::vector<uint32_t>{DbCtiUserChangeNotifyMsg::kMaxUsers, 1}));
}

PLEXOR_INSTANTIATE_BACKENDS(QueryProcess);

// ---------------------------------------------------------------- the change-notification task's side

// Stands for the change-notification task: opened by the start transition
// with the process; runs work on a thread of its own, as the task does.
class TaskStandIn : public DbChangeTask {
public:
    explicit TaskStandIn(dBProcs& procs) : procs(procs) {}
    // Keeps the process so that later work can be run against it, and reports success.
    bool open(Db& process) override
    {
        owner = &process;
        return true;
    }
    // Runs the work on a new thread and returns when it has ended, so the work may use the
    // caller's local variables by reference.
    void runOnItsThread(const std::function<void(Db&, dBProcs&)>& work)
    {
        std::thread t([&] {
            // An exception that left the thread's function would end the whole test program; here
            // it becomes a failure of this test.
            try {
                work(*owner, procs);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the task's work threw: " << e.what();
            }
        });
        // The join also makes what the thread wrote visible to the caller, which reads it right
        // afterwards.
        t.join();
    }
    dBProcs& procs;
    // Null until open() has run.
    Db* owner = nullptr;
};

class QueryProcessWithTask : public QueryProcess {
protected:
    DbChangeTaskMaker changeTaskMaker() override
    {
        return [this](dBProcs& p) {
            auto made = std::make_unique<TaskStandIn>(p);
            // Taken before the return, which passes the ownership on.
            task = made.get();
            return made;
        };
    }
    TaskStandIn* task = nullptr;   // owned by the process
};

// Holds the procedures on the task's thread while a request arrives, and shows that the process
// waits, that the task can go on reading, and that the request is handled afterwards with the new
// data.
TEST_P(QueryProcessWithTask, TheTaskAndTheProcessTakeTurnsWithTheProcedures)
{
    // The rest of the test goes through this pointer, so it ends here if the start made no task.
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->owner, db());
    EXPECT_EQ(&task->procs, &procs);
    // Makes the first read of the park numbers now. Without it, the request below would read them
    // anyway, and the 3 at the end would not prove a second read.
    EXPECT_EQ(sizes(parkPages(50)), std::vector<uint32_t>{2});
    clearReceived();

    // These start with the values that fail, so the checks below also show that the work ran to
    // its end.
    bool processWaited = false, readMeanwhile = false;
    size_t answeredMeanwhile = 1;
    task->runOnItsThread([&](Db& process, dBProcs& p) {
        std::lock_guard<DbProceduresLock> use(process.proceduresLock());
        // Sent while this thread holds the lock, so handling it makes the process wait.
        send(*parkRequest(1, 50));
        // From here on the process is known to be waiting. Without this step the checks below
        // could pass merely because it had not begun yet.
        processWaited = eventually([&] { return process.proceduresLock().waiting() == 1; });
        // The procedures and their trace are this thread's while the process waits.
        std::vector<CtiDBLineInfo> lines;
        readMeanwhile = p.ReadLineInfoByDeviceNameOrPkid(kPhone1Name, kPhone1Pkid, lines) && lines.size() == 1;
        // Still zero, since the process has not got past the lock.
        answeredMeanwhile = requester.count();
        // Added, and the new read asked for, while the request waits, so that very request must
        // show the change.
        parkNumbers(1, 500);
        process.requestParkNumberRead();
    });
    EXPECT_TRUE(processWaited);
    EXPECT_TRUE(readMeanwhile);
    EXPECT_EQ(answeredMeanwhile, 0u);
    // Called after the lock is free; before that, the process could not finish the waiting
    // request.
    ASSERT_NO_FATAL_FAILURE(settle());
    // The waiting request was handled once the task let go, and read the park numbers again.
    std::vector<uint32_t> counts;
    for (const SdlSignal* r : requester.signals())
        if (isParkPage(*r)) counts.push_back(parkPageOf(*r).count);
    // The seed's two numbers and the one added by the task, on a single page.
    EXPECT_EQ(counts, std::vector<uint32_t>{3});
}

PLEXOR_INSTANTIATE_BACKENDS(QueryProcessWithTask);

// ---------------------------------------------------------------- notices without a database

class QueryProcessNotices : public QueryProcess {};

// Makes lines that differ in their number only, the prefix telling profile lines from device
// lines.
std::vector<CtiDBLineInfo> linesNamed(const char* prefix, int n)
{
    std::vector<CtiDBLineInfo> out(n);
    for (int i = 0; i < n; ++i) out[i].mLineInfo.lineDir = (prefix + std::to_string(i)).c_str();
    return out;
}

// Calls the feed directly with made-up lines, so the splitting can be checked without rows in the
// database.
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
            // The call comes from the test's thread and not from the process's own, so it takes
            // the lock first.
            std::lock_guard<DbProceduresLock> use(db()->proceduresLock());
            db()->sendDeviceLineAndProfileLineInfoUpdateCacheNotify(linesNamed("p", c.profileLines),
                                                                    linesNamed("d", c.deviceLines), device,
                                                                    static_cast<DBLTypeUserLocale>(1), "cdc", "cpc",
                                                                    c.reason);
        }
        ASSERT_NO_FATAL_FAILURE(settle());
        std::vector<int32_t> masks;
        std::vector<uint32_t> counts;
        for (const auto* n : cacheProcess.all<CtiDeviceLineInfoUpdateCacheNotify>()) {
            masks.push_back(n->mEventContentMask);
            counts.push_back(n->varDbFetchDeviceLineInfoEvMsg.lineCountInThisPacket);
            // The record travels in the first notice alone. Later ones leave the name and
            // configuration empty, while the device pkid is in each of them to tie them together.
            const bool record = n->mEventContentMask & CtiCacheContent_DeviceRecord;
            EXPECT_EQ(n->mDeviceName.c_str(), std::string(record ? "SEPFEED" : ""));
            EXPECT_EQ(n->mCommonDevConfigPkid.c_str(), std::string(record ? "cdc" : ""));
            EXPECT_STREQ(n->mDevicePkid.c_str(), "pk-1");
            EXPECT_EQ(n->mReason, c.reason);
            EXPECT_EQ(n->mSenderPid, dbPid);
        }
        // The row without lines still expects one notice, with the record and a count of 0.
        EXPECT_EQ(masks, c.masks);
        EXPECT_EQ(counts, c.counts);
    }
}

// Sends a count larger than the array, as a careless caller might, and checks that the notice is
// cut to the array's size.
TEST_P(QueryProcessNotices, AUserChangeNoticeNeverCarriesMoreThanItsArray)
{
    DbCtiUserChangeNotifyMsg notice;
    notice.mCount = 70;
    notice.mbEndUser = true;
    // The last entry of the array, marked to show that the cut does not take it away.
    notice.mUserSettings[49].mUserId = L"last";
    DbUserChangeNotices(*db()).sendUserChange(&requester, notice);
    ASSERT_NO_FATAL_FAILURE(settle());
    const auto& sent = cacheProcess.only<DbCtiUserChangeNotify>();
    EXPECT_EQ(sent.mCount, DbCtiUserChangeNotifyMsg::kMaxUsers);
    // A given sender is named in the notice, unlike the null one of the earlier test, where the
    // query process is named.
    EXPECT_EQ(sent.mSenderPid, requester.processId());
    EXPECT_TRUE(sent.mbEndUser);
    EXPECT_EQ(sent.mUserSettings[49].mUserId, notice.mUserSettings[49].mUserId);
}

// Builds the expected bytes by hand beside the records, so the form on the wire is checked apart
// from the code that writes it.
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
    // The form is the device pkid in 40 bytes, the count 3 and a zero, then for each destination
    // two pkids of 40 bytes, one byte for active, and the name and number with their lengths.
    Packed expected;
    expected.fixedText("dev-pk", 40).u32(3).u32(0);
    for (size_t i = 0; i < destinations.size(); ++i) {
        destinations[i].mRdPkid = rows[i].pkid;
        destinations[i].mRdDPkid = (std::string(rows[i].pkid) + "d").c_str();
        destinations[i].mRdInfo.isActiveRD = rows[i].active;
        // The wide name goes out as UTF-8: the one character U+00EB in the second row becomes the
        // two bytes C3 AB, so its length on the wire is 4 for 3 characters.
        destinations[i].mRdInfo.remoteDestinationName = rows[i].name;
        destinations[i].mRdInfo.remoteDestinationNumber = rows[i].number;
        expected.fixedText(rows[i].pkid, 40).fixedText(std::string(rows[i].pkid) + "d", 40);
        expected.u8(rows[i].active ? 1 : 0).counted(rows[i].nameUtf8).counted(rows[i].number);
    }
    {
        std::lock_guard<DbProceduresLock> use(db()->proceduresLock());
        db()->sendDbRdFetchEvent(destinations, "dev-pk");
    }
    ASSERT_NO_FATAL_FAILURE(settle());
    const auto& event = cacheProcess.only<CtiDbFetchDeviceRdInfoEvent>();
    // The signal's header is cut off and the body alone is compared.
    EXPECT_EQ(bytesOf(event).substr(SdlSignal::kHeaderSize), expected.b);
    // The records in the event are compared too, so their order and fields are checked as values
    // besides the bytes.
    EXPECT_EQ(event.mDbFetchDeviceRdInfoEvMsg.mRdInfo, destinations);
}

// Run on one driver, as the notices are made from values the tests hand over.
INSTANTIATE_TEST_SUITE_P(Drivers, QueryProcessNotices, ::testing::Values(plexor::test::Backend::SQLite),
                         plexor::test::backendName);

// ---------------------------------------------------------------- writes on the embedded file

class QueryProcessOnAFile : public QueryProcess {};

// The process's writes, each its own commit, make no checkpoint of the log on
// its thread while it runs, and every one is read after the process (and
// every connection of this one) has ended and another has started.
TEST_P(QueryProcessOnAFile, ForwardWritesAreEachReadAfterTheProcessIsStartedAgain)
{
    // More commits than the 1000 log pages after which SQLite makes a checkpoint by default. Each
    // write adds at least one page, so the default would be reached during the loop.
    constexpr int kWrites = 1200;
    const char* const kLastForward = "SELECT CFADestination FROM CallForwardDynamic WHERE fkNumPlan = "
                                     "'5a1b6f00-0008-4000-8000-000000000001'";
    for (int i = 0; i < kWrites; ++i) {
        DbFwdUpdtMsg fwd;
        fwd.ssParty = static_cast<uint32_t>(i);
        // Each write replaces the one before on the same number, so the last value shows whether
        // the end of the series was kept.
        fwd.dn = "1001";
        fwd.dnPartition = "Demo_PT";
        fwd.CFAdn = std::to_string(50000 + i).c_str();
        send(DbFwdUpdtReq(fwd));
    }
    ASSERT_NO_FATAL_FAILURE(settle());
    const auto answers = requester.all<DbFwdUpdtRes>();
    ASSERT_EQ(answers.size(), static_cast<size_t>(kWrites));
    // Stops at the first failed write and names its sequence, which is the number of the loop's
    // turn.
    for (const auto* a : answers) ASSERT_EQ(a->mResult, 0u) << a->mSequenceNumber;
    // The setting belongs to a connection, so this reads it on the test's own: 0 means that its
    // commits make no checkpoint either.
    EXPECT_EQ(one("PRAGMA wal_autocheckpoint"), "0") << "a commit on the file makes a checkpoint";

    db()->stopProcess();
    // The process ends on a thread of its own. The data sources may be reset only when no instance
    // is left to use them.
    ASSERT_TRUE(eventually([] { return Db::myType()->numOfCurrentInstances.load() == 0; }));
    dbl::DataSources::reset();
    // 1000 is SQLite's default. A new connection has it again once the process is gone, so the 0
    // seen before came with the running process.
    EXPECT_EQ(one("PRAGMA wal_autocheckpoint"), "1000") << "a checkpointer outlived its process";
    // The reset above dropped both sources, so they are set again before the next process is
    // created.
    dbl::DataSources::setLocal(connection);
    dbl::DataSources::setPublisher(connection);
    clearReceived();
    // The new process takes the place of the old one, and reading after its start shows what the
    // file kept.
    dbPid = Db::create(SdlProcessId(), procs, {});
    ASSERT_FALSE(dbPid.isNull());
    ASSERT_NO_FATAL_FAILURE(settle());
    // The last of 1200 writes carried 50000 + 1199 = 51199.
    EXPECT_EQ(one(kLastForward), std::to_string(50000 + kWrites - 1));
    // SQLite's own check of the file answers "ok" when it finds no damage.
    EXPECT_EQ(one("PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Drivers, QueryProcessOnAFile, ::testing::Values(plexor::test::Backend::SQLite),
                         plexor::test::backendName);

}  // namespace
