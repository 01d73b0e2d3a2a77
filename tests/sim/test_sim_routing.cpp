// Routing as a node does it, through the stations: the caller's calling
// search space (its line's, then its device's, read from the database),
// digits collected until the number is complete or the inter-digit time
// runs out, a call that leaves the cluster or goes on to another node, a
// second call waiting at a line in talk, and transfers, conferences and
// redirects that fail after they were accepted.

#include <filesystem>

#include "platform/dbl/Connector.h"
#include "platform/dbl/SchemaLoader.h"
#include "tests/sim/SimCallsFixture.h"

using namespace simtest;

#define PROCEEDING "9"
#define CALL_WAITING "15"
#define PROGRESSING "17"

namespace {
constexpr const char* kOtherPhone = "SEPOTHER";

// 1004 on a phone of its own in a partition of its own, not opened.
class Routing : public Calls {
protected:
    void SetUp() override
    {
        SimDevice& d = model.addDevice(kOtherPhone);
        model.addLine(d, "2004", "Other_PT");
        Calls::SetUp();
    }
    std::vector<std::string> atStart() override { return {kPhone1, kPhone2, kPhone3, kOtherPhone}; }

public:
    using SimNode::manager;
    void dialMore(int line, const char* digits)
    {
        CtiLineCallDialReq req;
        req.mCtiInterface = managerId;
        req.mLineHandle = lineHandle(line);
        req.mCallHandle = callOn(line);
        req.mLineDir = digits;
        toStation(line, req);
    }
    CtiCallStateChangeCause lastCause() { return last<CtiCallStateNotify>()->mCallStateEvent->stateChangeCause; }
    // Every call of the node ended: at the opened lines by their requests.
    void clearCalls()
    {
        for (uint32_t id : model.calls().legIds()) {
            const SimLeg* leg = model.calls().leg(id);
            if (!leg) continue;
            int opened = 0;
            for (int line : {1, 2, 3})
                if (leg->line && leg->line == model.openedLine(SimHandleKey::of(managerId, lineHandle(line)))) opened = line;
            if (opened)
                callRequest<CtiLineCallDisconnectReq>(opened, CCtiApiCallHandle(1, id));
            else
                model.calls().disconnect(quiet, id);
        }
    }
    // The handles of a call between two lines, taken before a clear.
    struct Talk {
        CCtiApiCallHandle one, two;
    };
    struct Quiet : SimEmitter {
        void emit(const SdlSignal&, const SdlProcessId&) override {}
    } quiet;
};
}  // namespace

// The demo phones call through the seeded search space; a line's search
// space comes before its device's, each in its members' order.
TEST(SimSearchSpaces, AreReadForDevicesAndLinesInTheirOrder)
{
    char templ[] = "/tmp/plexor-sim-css-XXXXXX";
    const std::string folder = mkdtemp(templ);
    const std::string db = dbl::SchemaLoader::ensureSqliteDatabase(folder + "/config.sqlite", "sim-node");
    {
        dbl::Connector c(db, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        for (const char* sql : {
                 "INSERT INTO RoutePartition (pkid, Name) VALUES ('pt-other', 'Other_PT')",
                 "INSERT INTO CallingSearchSpace (pkid, Name) VALUES ('css-two', 'Two_CSS')",
                 "INSERT INTO CallingSearchSpaceMember (pkid, fkCallingSearchSpace, fkRoutePartition, SortOrder) "
                 "VALUES ('m1', 'css-two', 'pt-other', 2)",
                 "INSERT INTO CallingSearchSpaceMember (pkid, fkCallingSearchSpace, fkRoutePartition, SortOrder) "
                 "VALUES ('m2', 'css-two', '5a1b6f00-0006-4000-8000-000000000001', 1)",
                 "UPDATE NumPlan SET fkCallingSearchSpace_SharedLineAppear = 'css-two' WHERE DNOrPattern = '1002'",
                 "UPDATE Device SET fkCallingSearchSpace = NULL WHERE Name = 'SEP000000001002'",
             })
            c.executeUpdate(c.prepareStatement(sql));
    }
    SimNodeModel model;
    std::string error;
    ASSERT_TRUE(model.load(db, error)) << error;
    const struct {
        const char* number;
        std::string line, device, caller;
    } cases[] = {
        {"1001", "", "Demo_PT", "Demo_PT"},
        {"1002", "Demo_PT:Other_PT", "", "Demo_PT:Other_PT"},
    };
    for (const auto& c : cases) {
        const SimLine* l = model.line(c.number);
        ASSERT_NE(l, nullptr) << c.number;
        EXPECT_EQ(l->searchSpace, c.line) << c.number;
        EXPECT_EQ(l->device->searchSpace, c.device) << c.number;
        EXPECT_EQ(SimNodeModel::searchSpaceOf(*l), c.caller) << c.number;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// A number rings when the caller's search space reaches its partition, and
// is unknown to a caller whose search space does not.
TEST_F(Routing, ACallReachesThePartitionsOfItsCallersSearchSpace)
{
    const struct {
        const char* name;
        std::string lineSpace, deviceSpace;
        bool reaches;
    } cases[] = {
        {"the seeded device search space only", "", "Demo_PT", false},
        {"the line's reaches it", "Other_PT", "Demo_PT", true},
        {"the device's reaches it", "", "Demo_PT:Other_PT", true},
        {"neither: every partition", "", "", true},
        {"the line's does not", "Demo_PT", "", false},
    };
    SimLine& caller = *model.line("1001");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        caller.searchSpace = c.lineSpace;
        caller.device->searchSpace = c.deviceSpace;
        manager->clear();
        dial(1, "2004");
        if (c.reaches) {
            EXPECT_EQ(eventsOf(1), kOutgoing);
            EXPECT_EQ(model.calls().legsAt(*model.line("2004")).size(), 1u);
        } else {
            EXPECT_EQ(eventsOf(1), "New(" DIALTONE ") State(" DIALING ") State(" DISCONNECTED ")");
            EXPECT_EQ(lastCause(), CtiUnallocatedNumber);
        }
        callRequest<CtiLineCallDisconnectReq>(1, callOn(1));
        EXPECT_EQ(model.calls().liveCalls(), 0u);
    }
}

// A number that needs more digits waits for them; each digit restarts the
// wait; the call goes on when the number is complete, and ends when it
// leads nowhere or its next digit does not come in time.
TEST_F(Routing, DigitsAreCollectedUntilTheNumberIsCompleteOrTheWaitRunsOut)
{
    model.calls().interDigitMs = 1000;
    model.addRoutePattern("9.1XXX", "");
    const std::string waiting = "New(" DIALTONE ") State(" DIALING ")";
    const struct {
        const char* name;
        std::function<void(Routing&)> more;
        std::string line1, line2;
        CtiCallStateChangeCause cause;
    } cases[] = {
        {"completed by the next digits",
         [](Routing& t) {
             t.advance(600);
             t.dialMore(1, "0");
             t.advance(600);
             EXPECT_EQ(t.eventsOf(2), "") << "the wait starts again with each digit";
             t.dialMore(1, "2");
         },
         kOutgoing, kIncoming, CtiCallStateChangeCause(0)},
        {"no digit in time",
         [](Routing& t) {
             t.advance(900);
             EXPECT_EQ(t.eventsOf(1), "New(" DIALTONE ") State(" DIALING ")");
             t.advance(200);
         },
         waiting + " State(" DISCONNECTED ")", "", CtiInvalidNumberFormat},
        {"a digit that leads nowhere", [](Routing& t) { t.dialMore(1, "77"); },
         waiting + " State(" DISCONNECTED ")", "", CtiUnallocatedNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->clear();
        dial(1, "10");
        EXPECT_EQ(eventsOf(1), waiting);
        EXPECT_EQ(last<CtiLineCallInitiateRes>()->mResult, simresult::kOk);
        c.more(*this);
        EXPECT_EQ(eventsOf(1), c.line1);
        EXPECT_EQ(eventsOf(2), c.line2);
        if (c.cause) { EXPECT_EQ(lastCause(), c.cause); }
        // A late timer of a finished number changes nothing.
        advance(1200);
        EXPECT_EQ(eventsOf(1), c.line1);
        clearCalls();
        EXPECT_EQ(model.calls().liveCalls(), 0u);
    }
}

// A number of a route pattern leaves the cluster: the caller hears the
// call proceed, then the far network's progress, until it hangs up.
TEST_F(Routing, ACallOutOfTheClusterProceedsThenProgresses)
{
    model.addRoutePattern("9.!", "");
    dial(1, "95551234");
    EXPECT_EQ(eventsOf(1), "New(" DIALTONE ") State(" DIALING ") State(" PROCEEDING ") State(" PROGRESSING ")");
    EXPECT_EQ(std::string(last<CtiCallStateNotify>()->mCallStateEvent->calledPartyInfo.mDN.c_str()), "95551234");
    const CCtiApiCallHandle call = callOn(1);
    manager->clear();
    callRequest<CtiLineCallDisconnectReq>(1, call);
    EXPECT_EQ(eventsOf(1), kEnd);
    EXPECT_EQ(model.calls().liveCalls(), 0u);
}

// A line talking on a call hears a second one waiting; the waiting call
// rings once the first is over, or, answered, puts the first on hold.
TEST_F(Routing, ASecondCallToALineInTalkWaits)
{
    const struct {
        const char* name;
        std::function<void(Routing&, const Talk& first, const CCtiApiCallHandle& waiting)> then;
        std::string line2;
    } cases[] = {
        {"the first call ends",
         [](Routing& t, const Talk& first, const CCtiApiCallHandle&) {
             t.callRequest<CtiLineCallDisconnectReq>(1, first.one);
         },
         kEnd + " State(" ACCEPTED ") Ringing"},
        {"the waiting call is answered",
         [](Routing& t, const Talk&, const CCtiApiCallHandle& waiting) { t.callRequest<CtiLineCallAnswerReq>(2, waiting); },
         "State(" ONHOLD ") State(" CONNECTED ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dial(1, "1002");
        answerOn(2);
        const Talk first{callOn(1), callOn(2)};
        manager->clear();
        dial(3, "1002");
        EXPECT_EQ(eventsOf(3), kOutgoing);
        EXPECT_EQ(eventsOf(2), "New(" OFFERING ") State(" CALL_WAITING ")");
        const CCtiApiCallHandle waiting = callOn(2);
        manager->clear();
        c.then(*this, first, waiting);
        EXPECT_EQ(eventsOf(2), c.line2);
        clearCalls();
        EXPECT_EQ(model.calls().liveCalls(), 0u);
    }
}

// Scripted to fail after they were accepted: the consult's far party drops
// once the setup is answered; a completion starts and ends without
// success, both calls as they were; a redirected call finds its
// destination out of order.
TEST_F(Routing, OperationsScriptedToFailAfterTheyWereAcceptedFail)
{
    // The consult from 1002 to 1003 of the call 1001-1002, answered at 1003.
    const auto consultAnswered = [](Routing& t, const Talk& talk, bool transfer) {
        CtiLineCallTransferSetupReq xfer;
        CtiLineCallConferenceSetupReq conf;
        auto setup = [&](auto& req) {
            req.mCtiInterface = t.managerId;
            req.mLineHandle = t.lineHandle(2);
            req.mCallHandle = talk.two;
            req.mCallParms.calledParty = "1003";
            t.toStation(2, req);
        };
        if (transfer)
            setup(xfer);
        else
            setup(conf);
        const CCtiApiCallHandle consult = t.callOn(2);
        t.answerOn(3);
        t.manager->clear();
        return consult;
    };
    const struct {
        const char* name;
        const char* request;
        std::function<void(Routing&, const Talk&)> run;
        std::string answer;
        std::string line1, line2, line3;
        std::vector<std::string> notices;
    } cases[] = {
        {"the consult's far party drops", "CtiLineCallTransferSetupReq",
         [](Routing& t, const Talk& talk) {
             CtiLineCallTransferSetupReq req;
             req.mCtiInterface = t.managerId;
             req.mLineHandle = t.lineHandle(2);
             req.mCallHandle = talk.two;
             req.mCallParms.calledParty = "1003";
             t.toStation(2, req);
         },
         "CtiLineCallTransferSetupRes", "",
         "State(" TRANSFER_ONHOLD_PENDING ") State(" TRANSFER_ONHOLD ") " + kOutgoing + " " + kEnd, kIncoming + " " + kEnd,
         {}},
        {"the transfer's completion fails", "CtiLineCallTransferCompleteReq",
         [&](Routing& t, const Talk& talk) {
             const CCtiApiCallHandle consult = consultAnswered(t, talk, true);
             t.callRequest<CtiLineCallTransferCompleteReq>(2, talk.two, consult);
         },
         "CtiLineCallTransferCompleteRes", "", "", "",
         {"CtiLineCallTransferStartedNotify", "CtiLineCallTransferFailedNotify", "CtiLineCallTransferEndedNotify"}},
        {"the conference's completion fails", "CtiLineCallConferenceCompleteReq",
         [&](Routing& t, const Talk& talk) {
             const CCtiApiCallHandle consult = consultAnswered(t, talk, false);
             t.callRequest<CtiLineCallConferenceCompleteReq>(2, talk.two, consult);
         },
         "CtiLineCallConferenceCompleteRes", "", "ConfEnded", "",
         {"CtiLineCallConferenceStartedNotify", "CtiLineCallConferenceFailedNotify", "CtiLineCallConferenceEndedNotify"}},
        {"the redirect's destination is out of order", "CtiLineCallRedirectReq",
         [](Routing& t, const Talk& talk) {
             t.callRequest<CtiLineCallDisconnectReq>(1, talk.one);
             t.dial(1, "1002");
             const CCtiApiCallHandle ringing = t.callOn(2);
             t.manager->clear();
             CtiLineCallRedirectReq req;
             req.mCtiInterface = t.managerId;
             req.mLineHandle = t.lineHandle(2);
             req.mCallHandle = ringing;
             req.mDestAddr = "1003";
             t.toStation(2, req);
         },
         "CtiLineCallRedirectRes", "State(" DISCONNECTED ")", kEnd, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dial(1, "1002");
        answerOn(2);
        const Talk talk{callOn(1), callOn(2)};
        send(SimScriptReq(c.request, 1).failingAfter(), stationOf(2));
        manager->clear();
        c.run(*this, talk);
        send(SimScriptReq(c.request, 1), stationOf(2));
        // Accepted: answered without a failure.
        EXPECT_EQ(answers(), c.answer);
        EXPECT_EQ(eventsOf(1), c.line1);
        EXPECT_EQ(eventsOf(2), c.line2);
        EXPECT_EQ(eventsOf(3), c.line3);
        std::vector<std::string> notices;
        for (const std::string& n : manager->names())
            if ((n.find("Transfer") != std::string::npos || n.find("Conference") != std::string::npos) &&
                n.find("StateChanged") == std::string::npos && n.size() > 6 && n.compare(n.size() - 6, 6, "Notify") == 0)
                notices.push_back(n);
        EXPECT_EQ(notices, c.notices);
        for (const auto* e : manager->all<CtiLineCallTransferEndedNotify>()) EXPECT_FALSE(e->bSuccess);
        for (const auto* e : manager->all<CtiLineCallConferenceEndedNotify>()) EXPECT_FALSE(e->bSuccess);
        if (std::string(c.request) == "CtiLineCallRedirectReq") { EXPECT_EQ(lastCause(), CtiDDestinationOutOfOrder); }
        clearCalls();
        EXPECT_EQ(model.calls().liveCalls(), 0u);
    }
}
