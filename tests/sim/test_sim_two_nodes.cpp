// Two dorvane-sim nodes over real links, on one configuration database:
// node 2 on 127.0.0.2 registers the phones when it starts, node 3 on
// 127.0.0.3 registers nothing. This test program is the server (node 1,
// application 200) with a probe in the place of its managers. One device
// registers at both nodes at once and moves; a line opens where the device
// is; bytes that make no signal leave the node answering.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Sdl/link/SdlLinkSignals.h"
#include "platform/dbl/SchemaLoader.h"
#include "signals/SignalsSupplementaryBulk.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "sim/SimSignals.h"
#include "support/link/LinkTestPeer.h"
#include "tests/signals/SignalTestBytes.h"
#include "support/net/LinkedTestNode.h"
#include "support/net/SignalKeeper.h"

using namespace linktest;

namespace {
// This program's own node and, through --protocol-version, both simulator processes are started
// with this one value.
const char* kProtocol = "plexor-link-1";
constexpr unsigned kCallControlApp = 100;
constexpr const char* kPhone = "SEP000000001001";

// The tests read what this process received by signal kind, and each kind they count or read is in
// this list, so a test that waits for a further kind extends it. Kept signals add up over a test:
// a second pause notice of the same call makes the count 2.
class TwoNodeProbe
    : public SignalKeeper<TwoNodeProbe, "SimTwoNodeManager", SdlLinkISV, SdlLinkOOS, CtiBulkDeviceRegistrationSubUnsubRes,
                          CtiDeviceRegisterNotifyWithLineInfo, CtiDeviceUnRegisterNotify, CtiLineOpenLineRes,
                          SimReceivedRes, SimLinkStateRes, CtiNewCallNotify, CtiCallStateNotify, CtiCallCloseNotify,
                          CtiLineCallInitiateRes, CtiLineCallAnswerRes, CtiLineCallDisconnectRes,
                          CtiCallOrphanPauseNotify, CtiCallOrphanResumeNotify> {};

// One simulator node to start; registerAtStart is handed to it as the value of --register.
struct SimNodeAt {
    unsigned node;
    const char* address;
    const char* registerAtStart;
};
// The index here is also the index into held and sims, and SetUp finds the other node as 1 - k, so
// the table has to keep exactly two entries.
constexpr SimNodeAt kNodes[] = {{2, "127.0.0.2", "phones"}, {3, "127.0.0.3", "none"}};

// SetUp brings up this program's links to both simulator nodes. A test that needs the link between
// those two, or an opened line on each, calls calleeAtNode3 first.
class TwoNodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/plexor-sim-two-XXXXXX";
        root = mkdtemp(templ);
        const std::string file = root + "/config.sqlite";
        // The database has to exist before the loop below starts the simulator processes, as both
        // are given its path.
        dbl::SchemaLoader::ensureSqliteDatabase(file, "sim-node");
        simAllowTestFamily();
        SignalsZQStationInit();
        ASSERT_TRUE(bulkRegistrationFamilyCrossesLinks());
        ASSERT_TRUE(node.start());
        probe = new TwoNodeProbe();
        // The probe runs before any link is added, because its process id is where the status of
        // each link is reported.
        probeId = probe->startProcess();
        for (size_t k = 0; k < 2; ++k) {
            const int port = static_cast<int>(held[k].number());
            const size_t o = 1 - k;
            const std::string peer = std::to_string(kNodes[o].node) + "," + kNodes[o].address + "," +
                                     std::to_string(held[o].number());
            ASSERT_EQ(node.links->add(kNodes[k].node, kCallControlApp, kNodes[k].address, port), 0);
            // Registered before startAllLinks, so that the in-service signal of each link reaches
            // the probe and the wait for two of them can end.
            node.links->registerLinkStatus(probeId, SdlLinkId{kNodes[k].node, kCallControlApp});
            ASSERT_TRUE(sims[k].start(root, {"--node", std::to_string(kNodes[k].node), "--address", kNodes[k].address,
                                             "--port", std::to_string(port), "--cti",
                                             "1,127.0.0.1," + std::to_string(node.port) + ",200", "--time-scale",
                                             "0.05", "--protocol-version", kProtocol, "--database", file, "--register",
                                             kNodes[k].registerAtStart, "--sim-peer", peer}));
        }
        ASSERT_TRUE(node.links->startAllLinks());
        // One in-service signal for each simulator node. The link between the two nodes is not
        // covered by this wait.
        ASSERT_TRUE(until([&] { return probe->count<SdlLinkISV>() == 2; }, 4 * testwait::kWaitMs));
    }
    void TearDown() override
    {
        // The simulator processes stop first, then the probe, then the node it runs on. The
        // directory goes last because it holds the database the processes use.
        for (SimChild& s : sims) s.stop();
        // TearDown also runs when an assertion ended SetUp early, and then the probe may not have
        // been created.
        if (probe) probe->stopProcess();
        node.stop();
        std::error_code ec;
        // With an error code passed in, a failed removal is not thrown out of TearDown.
        std::filesystem::remove_all(root, ec);
    }
    template <class F>
    bool until(F f, int ms = testwait::kWaitMs)
    {
        return node.until(f, ms);
    }
    // Whether node n's link to the other stand-in node is in service, as n sees it.
    bool simLinkUp(unsigned n, unsigned other)
    {
        // The count is taken before the request goes out, so an answer to an earlier poll is not
        // taken for this one.
        const int before = probe->count<SimLinkStateRes>();
        SimLinkStateReq req;
        req.node() = other;
        req.app() = kCallControlApp;
        probe->output(req, at(n, "SimEcho"));
        if (!until([&] { return probe->count<SimLinkStateRes>() == before + 1; })) return false;
        const SimLinkStateRes* res = probe->all<SimLinkStateRes>().back();
        // The answer has to be about the node asked for as well as say in service; a missing
        // answer has already counted as not up.
        return res->node() == other && res->inService() == 1;
    }
    // Phone 1002 (line handle 2) moves to node 3, 1001 (line handle 1) stays
    // at node 2, both lines opened, the stand-ins linked to each other.
    bool calleeAtNode3()
    {
        // The stand-ins' own link comes up after theirs to this program.
        if (!eventually([&] { return simLinkUp(2, 3) && simLinkUp(3, 2); }, 4 * testwait::kWaitMs)) return false;
        // The two requests go to processes on different nodes, so nothing orders one against the
        // other. The retries below allow for node 3 not having the phone yet.
        probe->output(SimDeviceReq("SEP000000001002", SimDeviceReq::Unregister), at(2, "CTIRegistrar"));
        probe->output(SimDeviceReq("SEP000000001002", SimDeviceReq::Register), at(3, "CTIRegistrar"));
        const CtiLineOpenLineRes* callee = nullptr;
        // Each attempt gets a number of its own, from 101 on. openLine finds its answer by that
        // number, so a reused one would return the earlier refusal for ever. The line handle is
        // passed as 2 and stays the same over the attempts.
        CtiAsyncResp attempt = 100;
        if (!until([&] {
                callee = openLine(3, ++attempt, "SEP000000001002", "1002", 2);
                return callee && callee->mResult == 0;
            }))
            return false;
        // Phone 1001 never moved, so one attempt is enough here.
        const CtiLineOpenLineRes* caller = openLine(2, 1, kPhone, "1001", 1);
        if (!caller || caller->mResult != 0) return false;
        // Calls are dialled, answered and hung up at these station processes, not at the
        // registrar, so the answers that name them are needed before any call.
        station2 = caller->mStationPid;
        station3 = callee->mStationPid;
        return true;
    }
    // Needs station2, which calleeAtNode3 sets. The async number identifies the call afterwards:
    // callerIn looks up the call handle by it, so each dial in a test takes a new one.
    void dial(CtiAsyncResp async)
    {
        CtiLineCallInitiateReq req;
        req.mAsyncResp = async;
        req.mLineHandle = CCtiApiLineHandle(1, 1);
        req.mCallParms.calledParty = "1002";
        probe->output(req, station2);
    }
    // The states reported at node 2 for the caller's call of an initiate request.
    bool callerIn(CtiAsyncResp async, CtiCallState state, uint32_t cause)
    {
        // The handle comes from the initiate answer with this async number, and the state notices
        // are then searched for that handle. While no answer has come, the handle is still the
        // default one and the result is false, so this can be polled.
        CCtiApiCallHandle call;
        for (const auto* r : probe->all<CtiLineCallInitiateRes>())
            if (r->mAsyncResp == async) call = r->mCallHandle;
        if (call == CCtiApiCallHandle()) return false;
        // The whole history is searched, so a state once reported still counts after the call has
        // moved on.
        for (const auto* n : probe->all<CtiCallStateNotify>())
            if (n->mSenderPid.nodeId() == 2 && n->mCallStateEvent->callHandle == call &&
                n->mCallStateEvent->callState == state && n->mCallStateEvent->stateChangeCause == cause)
                return true;
        return false;
    }
    int closesAt(unsigned n, uint32_t line)
    {
        int count = 0;
        for (const auto* c : probe->all<CtiCallCloseNotify>())
            count += c->mSenderPid.nodeId() == n && c->lineHandle == CCtiApiLineHandle(1, line);
        return count;
    }
    SdlProcessId station2, station3;

    // The call of dial 10 answered at node 3; its handle at node 2 and at node 3.
    std::pair<CCtiApiCallHandle, CCtiApiCallHandle> callInTalk()
    {
        dial(10);
        // A default handle stands for "no call seen yet", both in this wait and in what is
        // returned when a wait runs out; the caller has to check for it.
        CCtiApiCallHandle at3;
        if (!until([&] {
                for (const auto* n : probe->all<CtiNewCallNotify>())
                    if (n->mSenderPid.nodeId() == 3 && n->mNewCallEvent.lineHandle() == CCtiApiLineHandle(1, 2))
                        at3 = n->mNewCallEvent->callHandle;
                return at3 != CCtiApiCallHandle();
            }))
            return {};
        CtiLineCallAnswerReq answer;
        answer.mAsyncResp = 11;
        answer.mLineHandle = CCtiApiLineHandle(1, 2);
        answer.mCallHandle = at3;
        probe->output(answer, station3);
        CCtiApiCallHandle at2;
        if (!until([&] {
                // The last initiate answer is taken whatever its number, which is right only while
                // dial 10 is the test's sole call.
                for (const auto* r : probe->all<CtiLineCallInitiateRes>()) at2 = r->mCallHandle;
                return callerIn(10, CtiConnectedState, 0);
            }))
            return {};
        return {at2, at3};
    }
    // Only node 2 is asked, about its link to node 3. A down time of 0 brings the link back before
    // the long one has run out.
    void linkBetweenStandIns(bool up)
    {
        SimLinkReq req;
        req.node() = 3;
        req.app() = kCallControlApp;
        req.downMs() = up ? 0 : 600000;
        probe->output(req, at(2, "SimEcho"));
    }
    // Matches the sending node and the handle together, since the call has a separate handle at
    // each node: at2 is looked for at node 2, at3 at node 3.
    template <class Notice>
    int noticesAt(unsigned n, const CCtiApiCallHandle& call)
    {
        int count = 0;
        for (const auto* p : probe->all<Notice>()) count += p->mSenderPid.nodeId() == n && p->mCallHandle == call;
        return count;
    }

    static SdlProcessId at(unsigned n, const char* name) { return SdlProcessId(n, kCallControlApp, name, 0, 1); }
    void subscribe(unsigned n)
    {
        CtiBulkDeviceRegistrationSubUnsubReq req;
        // The registration notices are to come to the probe, which is also the sender of this
        // request.
        req.mSubUnsubReqMsg.mCtiPid = probeId;
        SubUnsubToDVNReqInfo e;
        e.mSubscriptionType = SubscriptionToDVNType_Subscribe;
        e.mDeviceName = kPhone;
        req.mSubUnsubReqMsg.mSubUnsubDeviceList.push_back(e);
        // The device count is set apart from the list and has to agree with its length, here one.
        req.mSubUnsubReqMsg.mnNumDevices = 1;
        probe->output(req, at(n, "CTIRegistrar"));
    }
    // Returns the answer whether the line was opened or refused, so callers look at mResult; null
    // means that no answer came in time. The async number must be new within the test, because the
    // first answer carrying it is returned, from whichever node.
    const CtiLineOpenLineRes* openLine(unsigned n, CtiAsyncResp async, const char* device = kPhone,
                                       const char* dn = "1001", uint32_t handle = 0)
    {
        CtiLineOpenLineReq req;
        req.mAsyncResp = async;
        req.mDeviceName = device;
        req.mLinePatt = dn;
        // Without a handle the async number serves as one: openLine(3, 30) opens the line as
        // handle (1, 30).
        req.mLineHandle = CCtiApiLineHandle(1, handle ? handle : async);
        probe->output(req, at(n, "CTIRegistrar"));
        if (!until([&] {
                for (const CtiLineOpenLineRes* r : probe->all<CtiLineOpenLineRes>())
                    if (r->mAsyncResp == async) return true;
                return false;
            }))
            return nullptr;
        for (const CtiLineOpenLineRes* r : probe->all<CtiLineOpenLineRes>())
            if (r->mAsyncResp == async) return r;
        return nullptr;
    }

    std::string root;
    LinkedTestNode node{kProtocol};
    HeldPort held[2];
    TwoNodeProbe* probe = nullptr;
    SdlProcessId probeId;
    SimChild sims[2];
};
}  // namespace

TEST_F(TwoNodes, ADeviceRegistersAtBothNodesAtOnceAndMovesBetweenThem)
{
    subscribe(2);
    subscribe(3);
    ASSERT_TRUE(until([&] { return probe->count<CtiBulkDeviceRegistrationSubUnsubRes>() == 2; }));
    SdlProcessId node2Station;
    // The two answers may come in either order, so they are told apart by the sending node.
    for (const auto* res : probe->all<CtiBulkDeviceRegistrationSubUnsubRes>()) {
        const SubUnsubToDVNResInfo& e = res->mSubUnsubResMsg.mSubUnsubDeviceList.front();
        if (res->mSenderPid.nodeId() == 2) {
            node2Station = e.mStationPid;
            EXPECT_EQ(e.mStationPid.nodeId(), 2u);
            EXPECT_EQ(e.mStationPid.appId(), kCallControlApp);
        } else {
            EXPECT_TRUE(e.mStationPid.isNull());
        }
    }
    // Later checks compare with this station, and a null one would make them meaningless.
    ASSERT_FALSE(node2Station.isNull());

    // Node 3 takes the phone as well: both register it now.
    probe->output(SimDeviceReq(kPhone, SimDeviceReq::Register), at(3, "CTIRegistrar"));
    ASSERT_TRUE(until([&] { return probe->count<CtiDeviceRegisterNotifyWithLineInfo>() == 1; }));
    const auto* registered = probe->all<CtiDeviceRegisterNotifyWithLineInfo>()[0];
    EXPECT_EQ(registered->mStationPid.nodeId(), 3u);
    EXPECT_EQ(registered->mSenderPid.nodeId(), 3u);
    EXPECT_EQ(std::string(registered->mDeviceAndLineInfoMsg.mLineInfo.at(0).lineDir.c_str()), "1001");
    const auto* on3 = openLine(3, 30);
    ASSERT_NE(on3, nullptr);
    EXPECT_EQ(on3->mResult, 0u);
    // The open answer names the same station as the register notice did, so both lead to one
    // process.
    EXPECT_EQ(on3->mStationPid, registered->mStationPid);
    // Node 2 still opens the line at its old station after node 3 took the phone.
    const auto* on2 = openLine(2, 20);
    ASSERT_NE(on2, nullptr);
    EXPECT_EQ(on2->mResult, 0u);
    EXPECT_EQ(on2->mStationPid, node2Station);

    // It leaves node 2: the unregister notice names node 2's station.
    probe->output(SimDeviceReq(kPhone, SimDeviceReq::Unregister), at(2, "CTIRegistrar"));
    ASSERT_TRUE(until([&] { return probe->count<CtiDeviceUnRegisterNotify>() == 1; }));
    EXPECT_EQ(probe->all<CtiDeviceUnRegisterNotify>()[0]->mStationPid, node2Station);
    // A new number, as 20 would find the successful answer from before the phone left.
    const auto* gone = openLine(2, 21);
    ASSERT_NE(gone, nullptr);
    EXPECT_NE(gone->mResult, 0u);
    EXPECT_EQ(openLine(3, 31)->mResult, 0u);
}

TEST_F(TwoNodes, BytesThatMakeNoSignalLeaveTheNodeAnswering)
{
    CtiLineOpenLineReq open;
    open.mDeviceName = kPhone;
    const std::string whole = bytesOf(open);
    // Half of a real request, four bytes of 0xff, and nothing at all, each sent under the name of
    // a signal that does exist.
    for (const std::string& bytes : {whole.substr(0, whole.size() / 2), std::string("\xff\xff\xff\xff", 4), std::string()}) {
        SimSendSignalReq req;
        req.signalName = "CtiLineOpenLineReq";
        req.bytes = bytes;
        req.to(2, kCallControlApp, "CTIRegistrar");
        probe->output(req, at(2, "SimEcho"));
    }
    // The opposite case: complete bytes under a name that no signal has.
    SimSendSignalReq unknown;
    unknown.signalName = "NoSuchSignal";
    unknown.bytes = whole;
    probe->output(unknown, at(2, "SimEcho"));
    const auto* res = openLine(2, 40);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->mResult, 0u);
    // The registrar saw only the whole request.
    probe->output(SimReceivedReq(), at(2, "CTIRegistrar"));
    ASSERT_TRUE(until([&] { return probe->count<SimReceivedRes>() == 1; }));
    const auto lines = SimReceived::parse(probe->all<SimReceivedRes>()[0]->lines);
    // The one line is the open request of number 40. None of the three broken ones was recorded,
    // nor is the question for the record itself.
    ASSERT_EQ(lines.size(), 1u) << probe->all<SimReceivedRes>()[0]->lines;
    // The sender is the probe, so the line did not come from SimEcho, which was asked to send the
    // broken ones.
    EXPECT_EQ(lines[0].process, "SimTwoNodeManager");
}

TEST_F(TwoNodes, LinesOnDevicesOfTwoNodesCallEachOther)
{
    ASSERT_TRUE(calleeAtNode3());
    dial(10);
    // The call rings at node 3.
    ASSERT_TRUE(until([&] {
        for (const auto* n : probe->all<CtiNewCallNotify>())
            if (n->mSenderPid.nodeId() == 3 && n->mNewCallEvent.lineHandle() == CCtiApiLineHandle(1, 2)) return true;
        return false;
    }));
    CCtiApiCallHandle ringing;
    for (const auto* n : probe->all<CtiNewCallNotify>())
        if (n->mNewCallEvent.lineHandle() == CCtiApiLineHandle(1, 2)) ringing = n->mNewCallEvent->callHandle;
    // The handle carries the number of the node where the call rings, not of the one where it was
    // dialled.
    EXPECT_EQ(ringing.mDorvaneId, 3u);
    // The caller heard its call go on to the other node, then ring there.
    const auto callerStates = [&] {
        std::vector<uint32_t> out;
        for (const auto* n : probe->all<CtiCallStateNotify>())
            if (n->mSenderPid.nodeId() == 2 && n->mCallStateEvent.lineHandle() == CCtiApiLineHandle(1, 1))
                out.push_back(n->mCallStateEvent->callState);
        return out;
    };
    // Waits for at least three states and then compares the whole list, so a repeated, extra or
    // misplaced state fails the test.
    ASSERT_TRUE(until([&] { return callerStates().size() >= 3; }));
    EXPECT_EQ(callerStates(), (std::vector<uint32_t>{CtiDialingState, CtiProceedingState, CtiRingbackState}));
    CtiLineCallAnswerReq answer;
    answer.mAsyncResp = 11;
    answer.mLineHandle = CCtiApiLineHandle(1, 2);
    answer.mCallHandle = ringing;
    probe->output(answer, station3);
    // Answered at node 3, the caller at node 2 talks.
    auto connected = [&](uint32_t node, uint32_t line) {
        for (const auto* n : probe->all<CtiCallStateNotify>())
            if (n->mSenderPid.nodeId() == node && n->mCallStateEvent.lineHandle() == CCtiApiLineHandle(1, line) &&
                n->mCallStateEvent->callState == CtiConnectedState)
                return true;
        return false;
    };
    ASSERT_TRUE(until([&] { return connected(2, 1) && connected(3, 2); }));

    CCtiApiCallHandle calling;
    // Only one call was dialled, so the last initiate answer is the one for it.
    for (const auto* r : probe->all<CtiLineCallInitiateRes>()) calling = r->mCallHandle;
    CtiLineCallDisconnectReq hangUp;
    hangUp.mAsyncResp = 12;
    hangUp.mLineHandle = CCtiApiLineHandle(1, 1);
    hangUp.mCallHandle = calling;
    probe->output(hangUp, station2);
    // Both ends close.
    ASSERT_TRUE(until([&] {
        // Either end may close first. Both flags are worked out anew from all notices at each
        // poll.
        bool one = false, two = false;
        for (const auto* c : probe->all<CtiCallCloseNotify>()) {
            one = one || (c->mSenderPid.nodeId() == 2 && c->lineHandle == CCtiApiLineHandle(1, 1));
            two = two || (c->mSenderPid.nodeId() == 3 && c->lineHandle == CCtiApiLineHandle(1, 2));
        }
        return one && two;
    }));
}

TEST_F(TwoNodes, ACallToTheOtherNodeFailsThereAsARealNodeWould)
{
    ASSERT_TRUE(calleeAtNode3());
    // Line 1002 is busy from its second call on (its busy trigger is 2).
    dial(10);
    dial(11);
    // Both calls have to be ringing at node 3 before the third is dialled, so that the third is
    // sure to find the line at its trigger.
    ASSERT_TRUE(until([&] {
        int ringing = 0;
        for (const auto* n : probe->all<CtiNewCallNotify>())
            ringing += n->mSenderPid.nodeId() == 3 && n->mNewCallEvent.lineHandle() == CCtiApiLineHandle(1, 2);
        return ringing == 2;
    }));
    dial(12);
    ASSERT_TRUE(until([&] { return callerIn(12, CtiBusyState, CtiUserBusy); }));

    // The link between the stand-ins goes: the calls with a party across it
    // end at both nodes, and a new call finds no node to ring at.
    SimLinkReq drop;
    drop.node() = 3;
    drop.app() = kCallControlApp;
    drop.downMs() = 600000;
    probe->output(drop, at(2, "SimEcho"));
    // Two closes at each node are those of dials 10 and 11, which were ringing and not answered.
    // The busy call of dial 12 adds none at node 2, or the count there would be 3.
    ASSERT_TRUE(until([&] { return closesAt(3, 2) == 2 && closesAt(2, 1) == 2; }, 2 * testwait::kWaitMs));
    dial(13);
    ASSERT_TRUE(until([&] { return callerIn(13, CtiDisconnectedState, CtiDDestinationOutOfOrder); }));
}

TEST_F(TwoNodes, ACallInTalkAcrossALostLinkIsPausedThenResumedOrCleared)
{
    ASSERT_TRUE(calleeAtNode3());
    const auto [at2, at3] = callInTalk();
    ASSERT_NE(at2, CCtiApiCallHandle());
    ASSERT_NE(at3, CCtiApiCallHandle());

    // Lost and back: paused at both nodes, then resumed; the call goes on.
    linkBetweenStandIns(false);
    ASSERT_TRUE(until([&] {
        return noticesAt<CtiCallOrphanPauseNotify>(2, at2) == 1 && noticesAt<CtiCallOrphanPauseNotify>(3, at3) == 1;
    }, 2 * testwait::kWaitMs));
    // A lost link only pauses a call in talk, where calls still ringing are closed.
    EXPECT_EQ(closesAt(2, 1) + closesAt(3, 2), 0);
    linkBetweenStandIns(true);
    ASSERT_TRUE(until([&] {
        return noticesAt<CtiCallOrphanResumeNotify>(2, at2) == 1 && noticesAt<CtiCallOrphanResumeNotify>(3, at3) == 1;
    }, 4 * testwait::kWaitMs));

    // Lost again, and the caller hangs up meanwhile: once the link is back,
    // the other node learns the call is gone and clears its side.
    linkBetweenStandIns(false);
    // The count includes the first loss, so 2 means the second pause. Waiting for it makes sure
    // node 3 has seen the link go before the caller hangs up.
    ASSERT_TRUE(until([&] { return noticesAt<CtiCallOrphanPauseNotify>(3, at3) == 2; }, 2 * testwait::kWaitMs));
    CtiLineCallDisconnectReq hangUp;
    hangUp.mAsyncResp = 12;
    hangUp.mLineHandle = CCtiApiLineHandle(1, 1);
    hangUp.mCallHandle = at2;
    probe->output(hangUp, station2);
    ASSERT_TRUE(until([&] { return closesAt(2, 1) == 1; }));
    // Node 3 cannot have heard of the hang-up yet, so its side is still open.
    EXPECT_EQ(closesAt(3, 2), 0);
    linkBetweenStandIns(true);
    ASSERT_TRUE(until([&] { return closesAt(3, 2) == 1; }, 4 * testwait::kWaitMs));
    // Still the one resume from the first loss: this time the call was cleared at node 3 without
    // being resumed.
    EXPECT_EQ(noticesAt<CtiCallOrphanResumeNotify>(3, at3), 1);
}
