// Line requests that are not calls, their answers, line events, the
// database's line notices and the request and event-delay timers.

#include "tests/server/devicelinemgr/DlmFixture.h"

#include <functional>

#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsSupplementaryManager.h"

using namespace dlmtest;

namespace {

class DlmLineRequests : public Dlm {
protected:
    void SetUp() override
    {
        Dlm::SetUp();
        script.deviceType = 72;   // a CTI port: its lines may change auto-accept
        acquire(0, "SEPONE");
        script.deviceType = 0;
        openLine(0, "SEPONE", "1000", "", 1);
    }
    CCtiApiLineHandle local() { return mgr().localLineOf(appLine(0, 1)).value(); }
    bool kept(uint32_t id) { return mgr().requestInFlight(id).has_value(); }
};

// One row per request: how to send it for a line id, the answer it gets
// when the handle is unknown (result, async id and handle read back), the
// line operation, and whether the number is kept when it is 0 and when not.
struct RequestRow {
    const char* name;
    std::function<void(Dlm&, int, uint32_t, uint32_t)> send;
    std::function<bool(Probe&, uint32_t&, uint32_t&, CCtiApiLineHandle&)> failure;
    const char* operation;
    bool keepsZero;
    bool keepsOther;
};

template <class Answer>
bool lastAnswer(Probe& p, uint32_t& result, uint32_t& asyncId, CCtiApiLineHandle& handle)
{
    auto got = p.named(Answer::myType.name());
    if (got.empty()) return false;
    const auto& a = *static_cast<const Answer*>(got.back());
    result = a.mResult;
    asyncId = a.mAsyncResp;
    handle = a.mLineHandle;
    return true;
}

// The request names the line by its application handle, under either name.
template <class Req>
std::function<void(Dlm&, int, uint32_t, uint32_t)> sender()
{
    return [](Dlm& t, int k, uint32_t lineId, uint32_t asyncId) {
        Req r;
        r.mAsyncResp = asyncId;
        const CCtiApiLineHandle h(t.apps[k]->processId().instance(), lineId);
        if constexpr (requires { r.mAppLineHandle; })
            r.mAppLineHandle = h;
        else
            r.mLineHandle = h;
        t.from(t.apps[k]->processId(), r);
    };
}

std::vector<RequestRow> requestRows()
{
    return {
        {"filter", sender<CtiUpdateLineFilterBitmapReq>(), lastAnswer<CtiUpdateLineFilterBitmapRes>, "updateLineFilter",
         false, true},
        {"forward info", sender<CtiLineGetForwardInfoReq>(), lastAnswer<CtiLineGetForwardInfoRes>, "getCFWDInfo", false,
         false},
        {"forward", sender<CtiLineSetForwardReq>(), lastAnswer<CtiLineSetForwardRes>, "setCFWD", true, true},
        {"message waiting", sender<CtiLineSetMessageWaitingReq>(), lastAnswer<CtiLineSetMessageWaitingRes>, "setMWI",
         true, true},
        {"ringer", sender<CtiLineRingerReq>(), lastAnswer<CtiLineRingerResp>, "setRinger", true, true},
        {"line info", sender<CtiLineInfoReq>(), lastAnswer<CtiLineInfoRes>, "lineInfo", true, true},
        {"intercom", sender<CtiLineChangeIntercomSpeeddialReq>(), lastAnswer<CtiLineChangeIntercomSpeeddialRes>, "changeIntercomSpeeddialReq", false, true},
        {"auto accept", sender<CtiLineUpdateAutoAcceptCallStatusReq>(), lastAnswer<CtiLineUpdateAutoAcceptCallStatusRes>,
         "updateLineAutoAccept", false, true},
        {"create persistent", sender<CtiLineCreatePersistentConnectionReq>(),
         lastAnswer<CtiLineCreatePersistentConnectionRes>, "createPersistentConnection", true, true},
        {"disconnect persistent", sender<CtiLineDisconnectPersistentConnectionReq>(),
         lastAnswer<CtiLineDisconnectPersistentConnectionRes>, "disconnectPersistentConnection", true, true},
    };
}

}  // namespace

TEST_F(DlmLineRequests, UnknownLineHandlesAreAnsweredWithTheRowsAnswer)
{
    // A handle never opened, and one whose line is gone.
    lostLine(1, 5);
    for (const RequestRow& row : requestRows()) {
        for (auto [k, lineId] : {std::pair{0, 9u}, std::pair{1, 5u}}) {
            SCOPED_TRACE(std::string(row.name) + " " + std::to_string(lineId));
            apps[k]->received.clear();
            row.send(*this, k, lineId, 33);
            uint32_t result = 0, asyncId = 0;
            CCtiApiLineHandle handle;
            ASSERT_TRUE(row.failure(*apps[k], result, asyncId, handle));
            EXPECT_EQ(result, 0x8CCC0004u);
            EXPECT_EQ(asyncId, 33u);
            EXPECT_EQ(handle, appLine(k, lineId));
        }
    }
    EXPECT_EQ(traced("Could not find OpenedLine AppLineHandle=" + text(appLine(0, 9)) +
                     " in mAppLineHandleToLocalLineHandle"),
              10);
    EXPECT_TRUE(script.with("line " + text(local()) + " set").empty());
}

TEST_F(DlmLineRequests, OpenLinesGetTheRequestAndKeepItsNumberAsTheRowSays)
{
    for (const RequestRow& row : requestRows()) {
        SCOPED_TRACE(row.name);
        for (uint32_t id : {0u, 70u}) {
            dropNumber(id);
            script.lineRequestId = id;
            const size_t calls = script.with(row.operation).size();
            row.send(*this, 0, 1, 44);
            EXPECT_EQ(script.with(row.operation).size(), calls + 1);
            EXPECT_EQ(kept(id), id == 0 ? row.keepsZero : row.keepsOther) << id;
            if (kept(id)) {
                EXPECT_EQ(mgr().requestInFlight(id).value(), local());
            }
        }
    }
    EXPECT_TRUE(apps[0]->named("CtiLineRingerResp").empty());
    EXPECT_EQ(traced("getCFWDInfo request sent: LocalLineHandle: " + text(local()) + ", Seq#=44"), 2);
    EXPECT_EQ(traced("ChangeIntercomSpeeddial request NOT sent: LocalLineHandle: " + text(local()) + " Seq#=0"), 1);
    EXPECT_EQ(script.with("changeIntercomSpeeddialReq local " + text(local())).size(), 2u);
    EXPECT_EQ(script.with("createPersistentConnection router SEPONE").size(), 2u);
}

TEST_F(DlmLineRequests, AutoAcceptChangesOnlyOnLinesOfCtiPortsAndRoutePoints)
{
    struct Case {
        std::vector<uint32_t> deviceTypes;
        bool forwarded;
    };
    const Case cases[] = {{{72}, true}, {{73}, true}, {{72, 73}, true}, {{72, 9}, false}, {{9}, false}};
    uint32_t lineId = 100;
    for (const Case& c : cases) {
        const std::string number = std::to_string(lineId);
        for (size_t d = 0; d < c.deviceTypes.size(); ++d) {
            script.deviceType = c.deviceTypes[d];
            const std::string device = "AA" + number + "_" + std::to_string(d);
            acquire(1, device.c_str());
            if (d == 0) {
                openLine(1, device.c_str(), number.c_str(), "", lineId);
                continue;
            }
            // The same line carried by another device of the table.
            mgr().carryLineOn(CCtiApiDeviceName(device.c_str()), CCtiApiCtiLineDir(number.c_str()),
                              mgr().localLineOf(appLine(1, lineId)).value());
        }
        const size_t calls = script.with("updateLineAutoAccept").size();
        apps[1]->received.clear();
        CtiLineUpdateAutoAcceptCallStatusReq r;
        r.mLineHandle = appLine(1, lineId);
        r.mAsyncResp = 55;
        r.mAutoAcceptCallStatus = static_cast<CtiAutoAcceptCallStatus>(0);
        from(app(1), r);
        SCOPED_TRACE(lineId);
        if (c.forwarded) {
            EXPECT_EQ(script.with("updateLineAutoAccept").size(), calls + 1);
        } else {
            EXPECT_EQ(script.with("updateLineAutoAccept").size(), calls);
            auto got = apps[1]->named("CtiLineUpdateAutoAcceptCallStatusRes");
            ASSERT_EQ(got.size(), 1u);
            const auto& a = *static_cast<const CtiLineUpdateAutoAcceptCallStatusRes*>(got[0]);
            EXPECT_EQ(a.mResult, 0x8CCC0099u);
            EXPECT_EQ(static_cast<uint32_t>(a.mAutoAcceptCallStatus), 1u);
            EXPECT_EQ(a.mAsyncResp, 55u);
            EXPECT_EQ(a.mLineHandle, appLine(1, lineId));
        }
        lineId += 10;
    }
}

TEST_F(DlmLineRequests, AnswersFindTheirLineByNumberOrByHandle)
{
    script.lineRequestId = 90;
    CtiLineInfoReq info;
    info.mLineHandle = appLine(0, 1);
    from(app(0), info);
    ASSERT_TRUE(kept(90));
    CtiLineInfoRes res;
    res.mAsyncResp = 90;
    from(SdlProcessId(5, kCc, 4242, 1), res);
    EXPECT_FALSE(kept(90));
    EXPECT_EQ(script.with("lineInfoResp").size(), 1u);
    EXPECT_EQ(traced("lineInfoResponse sent: LocalLineHandle: " + text(local()) + ", Seq#=90"), 1);
    from(SdlProcessId(5, kCc, 4242, 1), res);   // its entry is gone
    EXPECT_EQ(traced("Could not find Seq#=90"), 1);

    // After its line closed: the entry went with the line, the answer is
    // dropped as an unknown number.
    script.lineRequestId = 91;
    from(app(0), info);
    const CCtiApiLineHandle was = local();
    closeLine(0, 1);
    EXPECT_FALSE(kept(91));
    res.mAsyncResp = 91;
    from(SdlProcessId(5, kCc, 4242, 1), res);
    EXPECT_EQ(traced("Could not find Seq#=91"), 1);

    // The filter answer goes by its own handle, entry or not.
    openLine(0, "SEPONE", "1000", "", 1);
    CtiUpdateLineFilterBitmapRes filter;
    filter.mLineHandle = local();
    filter.mAsyncResp = 4711;
    from(SdlProcessId(5, kCc, 4242, 1), filter);
    EXPECT_EQ(script.with("updateLineFilterResp").size(), 1u);
    filter.mLineHandle = was;
    from(SdlProcessId(5, kCc, 4242, 1), filter);
    EXPECT_EQ(traced("Could not find Seq#=4711"), 1);
}

TEST_F(DlmLineRequests, EventsReachTheirLineOrAreTraced)
{
    const CCtiApiLineHandle gone(manager.nodeId(), 999999);
    auto both = [&](auto make, const char* operation, const std::string& missing) {
        SCOPED_TRACE(operation);
        const size_t calls = script.with(operation).size();
        from(SdlProcessId(5, kCc, 4242, 1), make(local()));
        EXPECT_EQ(script.with(operation).size(), calls + 1);
        from(SdlProcessId(5, kCc, 4242, 1), make(gone));
        EXPECT_EQ(traced(missing + text(gone)), 1) << missing;
    };
    both([](CCtiApiLineHandle h) { CtiLineInServiceNotify n; n.lineHandle = h; return n; }, "inServiceNotify",
         "ProcessCTIDeviceLineMgr::ready_CtiLineInServiceNotify: Could not find Line ");
    both([](CCtiApiLineHandle h) { CtiLineOutOfServiceNotify n; n.lineHandle = h; return n; }, "outOfServiceNotify",
         "ProcessCTIDeviceLineMgr::ready_CtiLineOutOfServiceNotify: Could not find Line ");
    both([](CCtiApiLineHandle h) { CtiLineAutoAcceptCallStatusChangeNotify n; n.mLineHandle = h; return n; },
         "autoAcceptChangeNotify", "ready_CtiLineAutoAcceptCallStatusChangeNotify]     Could not find Line ");
    both([](CCtiApiLineHandle h) { CtiLineIntercomSpeeddialChangeNotify n; n.mLineHandle = h; return n; },
         "IntercomSpeeddialChangeNotify", "ready_CtiLineIntercomSpeeddialChangeNotify]     Could not find Line ");
    both([](CCtiApiLineHandle h) { CtiLineIntercomSpeeddialRestorationFailedNotify n; n.mLineHandle = h; return n; },
         "IntercomSpeeddialRestorationFailedNotify",
         "ready_CtiLineIntercomSpeeddialRestorationFailedNotify]     Could not find Line ");
    both([](CCtiApiLineHandle h) { CtiCcNodeIdChangedNotify n; n.mLineHandle = h; return n; },
         "ctiCcNodeIdChangedNotify", "ready_CtiCcNodeIdChangedNotify]     Could not find Line ");
    both([](CCtiApiLineHandle h) { CtiLineHuntCallStatusNotify n; n.mLineHandle = h; return n; },
         "lineHuntCallStatusNotify", "ready_CtiLineHuntCallStatusNotify]     Could not find Line ");
    both([](CCtiApiLineHandle h) { HuntCallClearDelayTimer n; n.mLineHandle = h; return n; },
         "huntCallClearDelayTimer", "ready_HuntCallClearDelayTimer]     Could not find Line ");
    both([](CCtiApiLineHandle h) { CFwdInd n; n.mData.mLineHandle = h; return n; }, "cfwdInd",
         "[CTI-INFO] [ProcessCTIDeviceLineMgr::ready_CFwdInd]     not found in mLines, LocalLineHandle: ");
}

TEST_F(DlmLineRequests, DatabaseNoticesFindLinesByTheirDatabaseId)
{
    acquire(1, "SEPTWO");
    openLine(1, "SEPTWO", "1000", "", 2);   // the same line on another device
    for (auto& [h, line] : mgr().allLines()) line->mPKID = "line-pkid";

    CtiDbChangeNotify change;
    change.szPkid = "line-pkid";
    change.dnRestrict = true;
    for (auto type : {DbChangeNotify_ParkDN, DbChangeNotify_NumPlan}) {
        change.mChangeNotifyType = type;
        from(SdlProcessId("CTIDbAccess"), change);
        for (auto& [h, line] : mgr().allLines()) EXPECT_FALSE(line->mDNRestricted);
    }
    change.mChangeNotifyType = DbChangeNotify_DNRestricted;
    from(SdlProcessId("CTIDbAccess"), change);
    for (auto& [h, line] : mgr().allLines()) EXPECT_TRUE(line->mDNRestricted);

    // Every open line of that id hears of a changed line; with the intercom
    // default device changed, only through its old default device.
    CtiDbLineInfoChangedNotify info;
    info.mLinePkid = "line-pkid";
    from(SdlProcessId("CTIDbAccess"), info);
    EXPECT_EQ(script.with("lineInfoChangedNotify").size(), 2u);
    mgr().findDeviceEventRouter(CCtiApiDeviceName("SEPTWO"))->mDbDevInfoStatic.mDevicePKID = "old-default";
    info.mLineInfoChangedFlags.mbIComDefDevChanged = true;
    info.mOldIComDefDevPkid = "old-default";
    from(SdlProcessId("CTIDbAccess"), info);
    EXPECT_EQ(script.with("lineInfoChangedNotify").size(), 3u);
    EXPECT_EQ(traced("IntercomDefDev for acquired device =SEPTWO and lineInfoChangeNotifyfwded to line"), 1);
    EXPECT_EQ(traced("IntercomDefDev changed for a non-acquired device =SEPONE"), 1);

    CtiDbQueryCFWCSSRes css;
    css.varDbQueryCFWCSSRes.mLocalLineHandle = local();
    from(SdlProcessId("CTIDbAccess"), css);
    EXPECT_EQ(script.with("updateFwdCSS").size(), 1u);
    css.varDbQueryCFWCSSRes.mLocalLineHandle = CCtiApiLineHandle(manager.nodeId(), 999999);
    from(SdlProcessId("CTIDbAccess"), css);
    EXPECT_EQ(traced("Line Handle invalid: " + std::to_string(manager.nodeId()) + " | 999999"), 1);
}

TEST_F(DlmLineRequests, RequestTimersReachTheLineOrTheDeviceObjectThatStartedThem)
{
    openDevice(0, "SEPONE");
    CtiRequestTimer t;
    t.mCtiCommandCode = 77;
    t.mAsyncResp = 5;
    t.mType = CtiRequestTimer::kLineRequest;
    t.mLineHandle = local();
    from(manager, t, kHighPriority);
    EXPECT_EQ(traced("Timer Expired - ctiCommandCode:77, AsyncRspns:5"), 1);
    t.bAppHandle = true;
    t.mLineHandle = appLine(0, 1);
    from(manager, t, kHighPriority);
    t.mLineHandle = appLine(0, 9);   // closed or never open: the trace only
    from(manager, t, kHighPriority);
    EXPECT_EQ(script.with("line " + text(local()) + " requestTimer").size(), 2u);

    t.mType = CtiRequestTimer::kDeviceRequest;
    t.bAppHandle = true;
    t.mDeviceHandle = appHandle(0, "SEPONE");
    from(manager, t, kHighPriority);
    t.bAppHandle = false;
    t.mDeviceName = "SEPONE";
    from(manager, t, kHighPriority);
    t.mDeviceName = CCtiApiDeviceName();
    t.mDeviceHandle = localHandle("SEPONE");
    from(manager, t, kHighPriority);
    EXPECT_EQ(script.with("tp SEPONE requestTimer").size(), 2u);
    EXPECT_EQ(script.with("router SEPONE requestTimer").size(), 1u);
    t.mType = 7;
    from(manager, t, kHighPriority);
    EXPECT_EQ(traced("Timer Expired - ctiCommandCode:77"), 7);

    CtiEventDelayTimer d;
    d.mAppLineHandle = appLine(0, 1);
    from(manager, d, kHighPriority);
    d.mAppLineHandle = appLine(0, 9);
    from(manager, d, kHighPriority);
    EXPECT_EQ(script.with("eventDelayTimer").size(), 1u);
}

// A timed-out request's number stays until the answer under it is relayed:
// in the server that is the line's own time-out answer, which comes back
// through the manager after the timer. Once relayed, the number is gone.
TEST_F(DlmLineRequests, ATimedOutLineRequestsNumberGoesWithTheAnswerRelayedUnderIt)
{
    const size_t before = mgr().requestsInFlight();
    for (uint32_t id = 200; id < 210; ++id) {
        script.lineRequestId = id;
        CtiLineRingerReq r;
        r.mLineHandle = appLine(0, 1);
        r.mAsyncResp = id - 100;   // the application's own ids
        from(app(0), r);
    }
    // The application's request id 205 is also another pending request's number.
    script.lineRequestId = 105;
    CtiLineRingerReq other;
    other.mLineHandle = appLine(0, 1);
    from(app(0), other);
    for (uint32_t id = 200; id < 210; ++id) {
        CtiRequestTimer t;
        t.mType = CtiRequestTimer::kLineRequest;
        t.mLineHandle = local();
        t.mAsyncResp = id - 100;
        t.mUserDefined = id;
        from(manager, t, kHighPriority);
    }
    EXPECT_EQ(mgr().requestsInFlight(), before + 11);
    EXPECT_TRUE(kept(105));
    CtiLineRingerResp answer;
    answer.mAsyncResp = 203;
    from(SdlProcessId(5, kCc, 4242, 1), answer);
    EXPECT_EQ(script.with("setRingerResp").size(), 1u);
    EXPECT_EQ(mgr().requestsInFlight(), before + 10);
    from(SdlProcessId(5, kCc, 4242, 1), answer);
    EXPECT_EQ(traced("Could not find Seq#=203"), 1);
    answer.mAsyncResp = 105;
    from(SdlProcessId(5, kCc, 4242, 1), answer);
    EXPECT_EQ(script.with("setRingerResp").size(), 2u);
}
