// The device/line manager's frame: its state table, start, trace lines, the
// manager's own notices, and its registration at call control's
// supplementary services as the links come and go.

#include "tests/server/devicelinemgr/DlmFixture.h"

#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsPlxrProvider.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsSupplementaryDigitAnalysis.h"
#include "signals/SignalsSupplementaryRedirect.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"

using namespace dlmtest;

namespace {

typedef ProcessCTIDeviceLineMgr C;
// Handlers are compared as pointers to members of C, so saveSignal and consumeSignal are cast to
// this one type before they can stand in the table beside the other handlers.
typedef SdlStateMachine<C>::Handler H;

H saved() { return static_cast<H>(&C::saveSignal); }
H held() { return &C::throttle_holdSignal; }
H consumed() { return static_cast<H>(&C::consumeSignal); }

}  // namespace

// Looks rows up with findRow and sends no signal, so it pins which handler a state and signal pair
// selects, not what that handler does. The state matters as much as the signal: SdlLinkISV is
// saved in start, handled in ready and consumed in shutting_down, while CtiPauseTimeout is held in
// throttle and handled in ready.
TEST_F(Dlm, StateTableRowsSaveConsumeOrHandleAsDeclared)
{
    struct Row {
        const SdlState& state;
        uint32_t signal;
        H handler;
    };
    const Row rows[] = {
        {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
        {SdlState::start, CtiLineOpenLineReq::myType.id, saved()},
        {SdlState::start, SdlLinkISV::myType.id, saved()},
        {C::throttle(), CtiThrottleTimeout::myType.id, &C::throttle_CtiThrottleTimeout},
        {C::throttle(), CtiLineOpenLineRes::myType.id, held()},
        {C::throttle(), CtiPauseTimeout::myType.id, held()},
        {C::ready(), DirDeviceChangeNotify::myType.id, &C::ready_DirDeviceChangeNotify},
        {C::ready(), CtiStationShutdownNotify::myType.id, &C::ready_CtiStationShutdownNotify},
        {C::ready(), CtiPauseTimeout::myType.id, &C::ready_CtiPauseTimeout},
        {C::ready(), CheckDeviceOwnerAliveReq::myType.id, &C::ready_CheckDeviceOwnerAliveReq},
        {C::ready(), DbBridgeInfoRes::myType.id, &C::ready_DbBridgeInfoRes},
        {C::ready(), SdlLinkISV::myType.id, &C::ready_SdlLinkISV},
        {C::ready(), SdlLinkOOS::myType.id, &C::ready_SdlLinkOOS},
        {C::ready(), SsRegisterManagerRes::myType.id, &C::ready_SsRegisterManagerRes},
        {C::ready(), SsRegisterManagerErr::myType.id, &C::ready_SsRegisterManagerErr},
        {C::ready(), CtiLineOpenLineRes::myType.id, &C::ready_CtiLineOpenLineRes},
        {C::ready(), CtiDbDnRes::myType.id, &C::ready_DbDnRes},
        {C::ready(), AcquireDeviceReq::myType.id, &C::ready_AcquireDeviceReq},
        {C::ready(), StationDeviceNotificationRegResp::myType.id, consumed()},
        {C::ready(), StationDeviceNotificationUnRegResp::myType.id, consumed()},
        {C::ready(), SdlProcessNE::myType.id, consumed()},
        {C::ready(), CtiResetLineCloseNotify::myType.id, consumed()},
        {C::ready(), SSAPIRegistrationNotificationReq::myType.id, consumed()},
        {C::ready(), CtiLineCloseNotify::myType.id, &C::ready_CtiLineCloseNotify},
        {C::ready(), CtiResetLineCloseNotify::myType.id, consumed()},
        {C::ready(), CtiLineCallHoldReq::myType.id, &C::ready_callRequest<callrequest::HoldCall>},
        {C::ready(), DaRes::myType.id, &C::ready_daRes},
        {C::ready(), CtiCallParkNotify::myType.id, consumed()},
        {C::ready(), CtiLineCallTransferFailedNotify::myType.id, consumed()},
        {C::throttle(), CtiDelayRedirectTimer::myType.id, held()},
        {SdlState::start, SsRedirectCallRes::myType.id, saved()},
        {C::shutting_down(), CtiCallRecordingStartedNotify::myType.id, consumed()},
        {C::ready(), CtiThrottleTimeout::myType.id, &C::ready_CtiThrottleTimeout},
        {C::shutting_down(), AcquireDeviceReq::myType.id, consumed()},
        {C::shutting_down(), SdlLinkISV::myType.id, consumed()},
    };
    for (const Row& r : rows) {
        const auto& t = C::FSM().findRow(r.state, r.signal);
        // The pointers are compared inside EXPECT_TRUE, which prints no operands, so the streamed
        // state name and signal id are what identify the failing row.
        EXPECT_TRUE(t.handler == r.handler) << r.state.name() << " " << r.signal;
        EXPECT_EQ(t.traceFlag, 1) << r.state.name() << " " << r.signal;
    }
}

// Each signal must end in the manager: no answer to the application, nothing over a link, nothing
// passed to plexor and no state change. The link messages are compared with a count taken first,
// so traffic from the setup does not matter, while the two received lists must be empty outright.
TEST_F(Dlm, NoticesNobodyWaitsForAreConsumedWithoutAnswer)
{
    const size_t sentBefore = links.sent.size();
    from(app(0), SSAPIRegistrationNotificationReq());
    from(app(0), CtiLineCloseNotify());
    from(app(0), CtiLineSetMessageWaitingRes());
    from(app(0), CtiProviderTimerChangeReq());
    from(app(0), CtiResetLineCloseNotify());
    EXPECT_TRUE(apps[0]->received.empty());
    EXPECT_EQ(links.sent.size(), sentBefore);
    EXPECT_TRUE(plexor->received.empty());
    EXPECT_EQ(mgr().currentState(), C::ready());
}

// The subscription must name the manager as receiver and kCc as the application, and the cluster
// object must rank the manager's own node highest. The second half shows that a signal reaching a
// manager in its start state is kept for later and not lost.
TEST_F(Dlm, StartSubscribesToCallControlLinksAndHandlesWhatCameBefore)
{
    ASSERT_FALSE(links.registrations.empty());
    EXPECT_EQ(links.registrations.back().pid, manager);
    EXPECT_EQ(links.registrations.back().link.nodeId, 0u);
    EXPECT_EQ(links.registrations.back().link.appId, kCc);
    EXPECT_EQ(mgr().zqClust().GetHighestPriorityNode(), manager.nodeId());

    // A second manager, sent a notice before its start signal is handled.
    SdlProcessId second = ProcessCTIDeviceLineMgr::create(SdlProcessId(), DeviceLineMgrSetup{&factory, {}, {}, {}});
    ASSERT_FALSE(second.isNull());
    DirDeviceChangeNotify early;
    early.mSenderPid = app(0);
    early.mDestinationPid = second;
    early.mPriority = kHighPriority;
    // Nothing is drained between create and this call, so the notice meets a manager that has not
    // started yet. The drain then works through both, and exactly one DirDeviceChangeNotify at
    // plexor shows that the kept notice was replayed once. A copy is queued because early is a
    // local object.
    rt.router.enqueueSignal(early.createCopy());
    rt.drain();
    EXPECT_EQ(plexor->named("DirDeviceChangeNotify").size(), 1u);
    // The test created this second manager itself, so it also stops it, and the drain handles
    // whatever the stop leaves queued.
    SdlProcessControl::getProcessInstance(second)->stopProcess();
    rt.drain();
}

// The level picks the tag, and a level without a tag of its own, such as 0x10, gets CTI-UNKNOWN.
// The table counts follow the text after the double colon; the 0x8000 row spells out all nine,
// which are zero while the manager holds nothing.
TEST_F(Dlm, TraceLinesCarryTagLabelTextAndTableCounts)
{
    struct Case {
        uint32_t level;
        const char* expected;
    };
    const Case cases[] = {
        {0x8000, "[CTI-SDL] [ProcessCTIDeviceLineMgr::op]     hello x :: T1=0, T2=0, T3=0, T4=0, T5=0, T6=0, T7=0, "
                 "T8=0, T9=0"},
        {0x100000, "[CTI-APP] [ProcessCTIDeviceLineMgr::op]     hello x ::"},
        {0x200000, "[CTI-INFO] [ProcessCTIDeviceLineMgr::op]     hello x ::"},
        {0x400000, "[CTI-WARNING] [ProcessCTIDeviceLineMgr::op]     hello x ::"},
        {0x800000, "[CTI-ERROR] [ProcessCTIDeviceLineMgr::op]     hello x ::"},
        {0x10, "[CTI-UNKNOWN] [ProcessCTIDeviceLineMgr::op]     hello x ::"},
    };
    for (const Case& c : cases) {
        // Starts as true so that the check below fails unless traceLine itself clears the flag for
        // a text that fits.
        bool truncated = true;
        const std::string line = mgr().traceLine(c.level, "op", truncated, "hello %s", "x");
        EXPECT_FALSE(truncated);
        // rfind with position 0 can match only at the start of the line, so this is a prefix test
        // and whatever follows the expected text is left open.
        EXPECT_EQ(line.rfind(c.expected, 0), 0u) << line;
    }
    // Peer text goes in as an argument only.
    mgr().printSDLTraceInfo(0x200000, "op", "Device=%s", "%s%n");
    EXPECT_EQ(traced("[CTI-INFO] [ProcessCTIDeviceLineMgr::op]     Device=%s%n ::"), 1);

    // The counts follow the tables.
    acquire(0, "SEP1");
    DeviceGetLinesReq lines;
    lines.mDeviceName = "SEP1";
    from(app(0), lines);
    // The array counts from 0 and the labels from 1, so index 7 is the number printed as T8. The
    // lines request fills that table with one entry, which gives T8=1 in the trace line below.
    ASSERT_EQ(mgr().tableCounts()[7], 1u);
    bool truncated = false;
    EXPECT_NE(mgr().traceLine(0x200000, "op", truncated, "t").find("T8=1, T9=0"), std::string::npos);
}

// Two different limits are at work. A format string that is itself too long is dropped whole,
// while a short format whose expanded text is too long is written in part together with a
// truncation notice.
TEST_F(Dlm, TraceLinesKeepTheirBoundsAndTheMask)
{
    const std::string tooLong(2049, 'f');
    const int before = static_cast<int>(rt.log.lines().size());
    mgr().printSDLTraceError("op", "%s", "x");   // written whatever the mask
    mgr().printSDLTraceInfo(0x200000, "op", tooLong.c_str(), 0);
    mgr().printSDLTraceError("op", tooLong.c_str(), 0);
    // Three calls add one line: the short error text is written, and both calls whose format is
    // 2049 characters long, against a maximum of 2048, write nothing. Not even an error line is
    // exempt from that limit.
    EXPECT_EQ(static_cast<int>(rt.log.lines().size()), before + 1);

    // A text that does not fit: the truncation line and the partial text.
    const std::string wide(3000, 'w');
    mgr().printSDLTraceInfo(0x200000, "op", "%s", wide.c_str());
    const auto lines = rt.log.lines();
    ASSERT_GE(lines.size(), 2u);
    // For an info line the truncation notice comes first and the partial text last. The partial
    // text carries no table counts, which is why the T1= label must be missing from it.
    EXPECT_NE(lines[lines.size() - 2].find("Error : SDL trace information truncated. It exceeds the maximum size of 2048"),
              std::string::npos);
    EXPECT_NE(lines.back().find("[CTI-INFO] [ProcessCTIDeviceLineMgr::op]     www"), std::string::npos);
    EXPECT_EQ(lines.back().find(":: T1="), std::string::npos);
    mgr().printSDLTraceError("op", "%s", wide.c_str());
    const auto after = rt.log.lines();
    // For an error line the order is reversed: the partial text comes first and the truncation
    // notice last. Code that searches the log by position has to allow for both orders.
    EXPECT_NE(after[after.size() - 2].find("[CTI-ERROR] [ProcessCTIDeviceLineMgr::op]     www"), std::string::npos);
    EXPECT_NE(after.back().find("Error : SDL trace information truncated."), std::string::npos);

    // An info line outside the mask writes nothing; an error line still does.
    sdlRuntime().trace().typeFlags = 0x800000;
    const size_t masked = rt.log.lines().size();
    mgr().printSDLTraceInfo(0x200000, "op", "quiet");
    EXPECT_EQ(rt.log.lines().size(), masked);
    mgr().printSDLTraceError("op", "loud");
    EXPECT_EQ(rt.log.lines().size(), masked + 1);
}

// Although the content is passed on, the envelope is the manager's own: plexor sees the manager as
// sender and normal priority. The bridge answer that follows is handled in ready as well but must
// not be forwarded, so the count stays at 1.
TEST_F(Dlm, DirectoryChangeGoesToTheTopProcessUnchanged)
{
    DirDeviceChangeNotify n;
    from(app(0), n);
    ASSERT_EQ(plexor->named("DirDeviceChangeNotify").size(), 1u);
    EXPECT_EQ(plexor->received.back()->mSenderPid, manager);
    EXPECT_EQ(plexor->received.back()->mPriority, kNormalPriority);
    from(db->processId(), DbBridgeInfoRes());
    EXPECT_EQ(plexor->received.size(), 1u);
}

// Three notices are each sent for a device with a first party, a device opened without one, and a
// handle the manager does not know. The reaction to the last two differs by notice: shutdown
// traces both, pause traces the unknown handle alone, and the owner check traces neither. The
// signals come from app(1), which acquired nothing, so the handle decides and not the sender.
TEST_F(Dlm, ManagerNoticesReachTheFirstPartyOrAreTraced)
{
    acquire(0, "SEPFIRST");
    // The register request is what gives this device a first party; the default open of SEPTHIRD
    // below leaves it without one.
    openDevice(0, "SEPFIRST", DEVICE_REGISTER_REQUEST);
    acquire(0, "SEPTHIRD");
    openDevice(0, "SEPTHIRD");
    const CCtiApiDeviceHandle first = localHandle("SEPFIRST"), third = localHandle("SEPTHIRD");
    const CCtiApiDeviceHandle unknown(manager.nodeId(), 999999);
    ASSERT_NE(first.mApiDeviceId, 0u);
    ASSERT_NE(third.mApiDeviceId, 0u);

    auto shutdown = [&](const CCtiApiDeviceHandle& h) {
        CtiStationShutdownNotify n;
        n.mDeviceHandle = h;
        from(app(1), n);
    };
    shutdown(first);
    shutdown(third);
    shutdown(unknown);
    EXPECT_EQ(script.with("stationShutdownNotify"), std::vector<std::string>{"fp SEPFIRST stationShutdownNotify"});
    EXPECT_EQ(traced("ProcessCTIDeviceLineMgr::ready_CtiStationShutdownNotify]     Party object does not exist return"), 1);
    EXPECT_EQ(traced("couldn't find device in mDeviceHandleToDeviceObjectRef table localDeviceHandle " +
                     std::to_string(unknown.mCtiHandlerId) + "|999999  ::"),
              1);

    auto pause = [&](const CCtiApiDeviceHandle& h) {
        CtiPauseTimeout t;
        t.mDeviceHandle = h;
        from(app(1), t);
    };
    // Taken after the shutdown notices, which have already written lines, so that silence can be
    // checked as an unchanged count.
    const int linesBefore = managerLines();
    pause(third);
    EXPECT_EQ(managerLines(), linesBefore);   // nothing and no trace
    pause(first);
    pause(unknown);
    EXPECT_EQ(script.with("pauseTimerExpired").size(), 1u);
    EXPECT_EQ(traced("ProcessCTIDeviceLineMgr::ready_CtiPauseTimeout: processed for device handle " + text(first)), 1);
    EXPECT_EQ(traced("DeviceObject not found for deviceHandle " + text(unknown)), 1);

    auto alive = [&](const CCtiApiDeviceHandle& h) {
        CheckDeviceOwnerAliveReq r;
        r.mMediaTerminatingDeviceHandle = h;
        from(app(1), r);
    };
    const int quiet = managerLines();
    alive(third);
    alive(unknown);
    EXPECT_EQ(managerLines(), quiet);
    alive(first);
    EXPECT_EQ(script.with("checkDeviceOwnerAliveReq").size(), 1u);
}

// ---------------------------------------------------------------- registration

namespace {
// Returns null when nothing was registered at the node. The vector is local, but the signal
// pointed at is kept by links, so the result outlives this call.
const SsRegisterManagerReq* lastRegistration(const servertest::RecordingLinks& links, uint32_t node)
{
    auto r = links.to<SsRegisterManagerReq>(node);
    return r.empty() ? nullptr : r.back();
}
}  // namespace

// While node 5 has a request pending, the link to node 6 must not cause a second one, hence the
// sum of 1 over both nodes. The pending node does not tie the answer down: node 6 replies, becomes
// the active node, and the pending node returns to 0.
TEST_F(Dlm, FirstLinkInServiceRegistersOnceAtThatNodesServices)
{
    link(5, true);
    ASSERT_EQ(links.to<SsRegisterManagerReq>(5).size(), 1u);
    const SsRegisterManagerReq& r = *lastRegistration(links, 5);
    EXPECT_EQ(r.mDestinationPid, SdlProcessId(5, kCc, "Cc", 0, 1));
    EXPECT_EQ(r.varSsRegisterManagerReqMsg.ssType, 0u);
    EXPECT_FALSE(r.varSsRegisterManagerReqMsg.updateSsType);
    EXPECT_EQ(r.varSsRegisterManagerReqMsg.ssKey, 0u);
    EXPECT_EQ(r.varSsRegisterManagerReqMsg.ssManager, manager);
    EXPECT_EQ(static_cast<uint32_t>(r.varSsRegisterManagerReqMsg.ssManagerType), 1u);
    EXPECT_EQ(std::string(r.varSsRegisterManagerReqMsg.ssName.c_str()), "CCtiLine");
    EXPECT_EQ(mgr().ssapiRegPendingNodeId(), 5u);
    link(6, true);
    EXPECT_EQ(links.to<SsRegisterManagerReq>(5).size() + links.to<SsRegisterManagerReq>(6).size(), 1u);

    // The answer from any node registers, with the sender's node active.
    SsRegisterManagerRes res;
    res.varSsRegisterManagerResMsg.ssType = 9;
    res.varSsRegisterManagerResMsg.ssKey = 44;
    from(SdlProcessId(6, kCc, "Cc", 0, 1), res);
    EXPECT_TRUE(mgr().isSSAPIRegistered());
    EXPECT_EQ(mgr().ssType(), 9u);
    // The answer carried key 44, yet the manager keeps 0 and also prints SsKey=0; just the type,
    // here 9, is taken from the answer.
    EXPECT_EQ(mgr().ssKey(), 0u);
    EXPECT_EQ(mgr().activeSSZQNodeId(), 6u);
    EXPECT_EQ(mgr().ssapiRegPendingNodeId(), 0u);
    EXPECT_EQ(traced("Received SsRegisterManagerResMsg from CC SsType=9, SsKey=0, ActiveSSZQNodeId=6"), 1);
}

// A refusal raises the alarm with the refusing node, clears the pending node and sends nothing by
// itself, so the count at node 5 is still 1. The next link coming into service is the trigger for
// another attempt.
TEST_F(Dlm, RefusalAlarmsAndWaitsForTheNextLinkInService)
{
    link(5, true);
    from(SdlProcessId(5, kCc, "Cc", 0, 1), SsRegisterManagerErr());
    ASSERT_EQ(alarmNames(), std::vector<std::string>{"UnableToRegisterwithDorvaneService"});
    EXPECT_EQ(alarms[0].params, (std::vector<std::pair<std::string, std::string>>{{"ZqNodeID", "5"}}));
    EXPECT_EQ(mgr().ssapiRegPendingNodeId(), 0u);
    EXPECT_EQ(traced("[CTI-ERROR] [ProcessCTIDeviceLineMgr::ready_SsRegisterManagerErr]     Unable to register CtiLine "
                     "with SSAPI"),
              1);
    EXPECT_EQ(links.to<SsRegisterManagerReq>(5).size(), 1u);
    // Any node's link in service asks the current node again.
    link(7, true);
    // The link that came up was node 7, but the request goes to node 5, which is still the current
    // node: the notice decides when to ask, not whom.
    EXPECT_EQ(links.to<SsRegisterManagerReq>(5).size(), 2u);
    EXPECT_TRUE(links.to<SsRegisterManagerReq>(7).empty());
}

// The order is to unregister at the nodes still in service, then register at the new current one.
// Node 5 gets no unregister request because its link is the one that went, and each request
// carries the receiving node's own number in ssNode with the type granted earlier, 3.
TEST_F(Dlm, LosingTheActiveNodeUnregistersEverywhereAndRegistersAtTheNewCurrentNode)
{
    link(5, true);
    link(6, true);
    link(7, true);
    SsRegisterManagerRes res;
    res.varSsRegisterManagerResMsg.ssType = 3;
    from(SdlProcessId(5, kCc, "Cc", 0, 1), res);
    ASSERT_TRUE(mgr().isSSAPIRegistered());

    link(5, false);
    for (uint32_t node : {6u, 7u}) {
        auto un = links.to<SsUnregisterManagerReq>(node);
        ASSERT_EQ(un.size(), 1u) << node;
        EXPECT_EQ(un[0]->varSsUnregisterManagerReqMsg.ssType, 3u);
        EXPECT_EQ(un[0]->varSsUnregisterManagerReqMsg.ssKey, 0u);
        EXPECT_EQ(un[0]->varSsUnregisterManagerReqMsg.ssNode, node);
        EXPECT_EQ(static_cast<uint32_t>(un[0]->varSsUnregisterManagerReqMsg.daUnregisterDnAction), 0u);
        EXPECT_EQ(traced("CtiHandler - SsUnregisterManagerReq. mSsType = 3, nodeId = " + std::to_string(node)), 1);
    }
    EXPECT_TRUE(links.to<SsUnregisterManagerReq>(5).empty());
    EXPECT_EQ(traced("CTI  SSAPI registration lost"), 1);
    // Read after the loss, because the cluster object picks the successor; the test accepts node 6
    // or 7 and does not depend on which.
    const SdlNodeId current = mgr().zqClust().GetCurrentNode();
    ASSERT_TRUE(current == 6 || current == 7);
    EXPECT_EQ(links.to<SsRegisterManagerReq>(current).size(), 1u);
    // The active node changes as soon as the request is sent, so it equals the pending node before
    // any answer. Whether the registration is valid must therefore be read from isSSAPIRegistered,
    // which is still false here.
    EXPECT_EQ(mgr().activeSSZQNodeId(), current);
    EXPECT_EQ(mgr().ssapiRegPendingNodeId(), current);
    EXPECT_FALSE(mgr().isSSAPIRegistered());
}

TEST_F(Dlm, OtherLinkLossesSendNothingAndTheLastOneClearsTheFields)
{
    link(5, true);
    link(6, true);
    const size_t sent = links.sent.size();
    link(6, false);   // neither active nor pending
    EXPECT_EQ(links.sent.size(), sent);

    // The pending node lost before any answer: unregister where still in
    // service; here none is, so the fields clear and nothing goes out.
    link(5, false);
    EXPECT_EQ(links.sent.size(), sent);
    EXPECT_EQ(mgr().ssapiRegPendingNodeId(), 0u);
    EXPECT_EQ(mgr().activeSSZQNodeId(), 0u);
    // A pending node left over from before would block this request, so its arrival confirms that
    // the fields were really cleared.
    link(6, true);
    EXPECT_EQ(links.to<SsRegisterManagerReq>(6).size(), 1u);
}

// No answer ever came from node 5, yet node 6 still gets an unregister request before it is asked
// to register. Losing a pending node is treated like losing an active one.
TEST_F(Dlm, PendingNodeLostUnregistersAtTheNodesStillInService)
{
    link(5, true);
    link(6, true);
    link(5, false);
    EXPECT_EQ(links.to<SsUnregisterManagerReq>(6).size(), 1u);
    EXPECT_EQ(links.to<SsRegisterManagerReq>(6).size(), 1u);
}

// The three devices cover the cases: SEPA has a first party and a line, SEPB no first party, SEPC
// a first party but no line. A link in service reaches the two first parties and not the line,
// giving 2, while a link out of service reaches the line too, giving 3.
TEST_F(Dlm, LinkNoticesReachEveryFirstPartyAndTheLinesOfItsDevice)
{
    acquire(0, "SEPA");
    openDevice(0, "SEPA", DEVICE_REGISTER_REQUEST);
    acquire(0, "SEPB");
    openDevice(0, "SEPB");
    acquire(0, "SEPC");
    openDevice(0, "SEPC", DEVICE_REGISTER_REQUEST);
    openLine(0, "SEPA", "1000", "", 1);
    // Opening the devices and the line has written to the journal; it is emptied so that the
    // counts below cover the link notices alone.
    script.journal.clear();

    link(9, true);
    EXPECT_EQ(script.with("LinkISV").size(), 2u);
    link(9, false);
    EXPECT_EQ(script.with("fp SEPA LinkOOS").size(), 1u);
    EXPECT_EQ(script.with("fp SEPC LinkOOS").size(), 1u);
    EXPECT_EQ(script.with("LinkOOS").size(), 3u);   // two devices and the one line
    EXPECT_EQ(traced("Device=SEPB No valid First Party Found"), 1);
    for (const char* d : {"SEPA", "SEPB", "SEPC"}) EXPECT_EQ(traced(std::string("Device=") + d + " LinkOOS"), 1) << d;
    EXPECT_EQ(traced("No Lines open for Device=SEPC"), 1);
    EXPECT_EQ(traced("No Lines open for Device=SEPA"), 0);
}

// The doubles register themselves in script.alive, so an empty set after the stop means that none
// was leaked. SEPC covers a device that has no party object at the time.
TEST_F(Dlm, DestroyedManagerDeletesEveryObjectItHolds)
{
    acquire(0, "SEPA");
    openDevice(0, "SEPA", DEVICE_REGISTER_REQUEST);
    acquire(1, "SEPB");
    openDevice(1, "SEPB");
    openLine(0, "SEPA", "1000", "", 1);
    acquire(1, "SEPC");   // acquired, never opened
    ASSERT_EQ(script.alive.size(), 5u);
    mgr().printSDLTraceInfo(ProcessCTIDeviceLineMgr::kLevelArbitrary, "op", "left behind");
    stopManager();
    EXPECT_TRUE(script.alive.empty());
    EXPECT_EQ(script.with("line ").back().find("destroyed") != std::string::npos, true);
    // Checked after the manager is gone, so a line traced before the stop must still reach the
    // log, and exactly once.
    EXPECT_EQ(traced("left behind"), 1);
}
