// Call, park, pickup and media requests of the applications relayed to
// their line, and the station's answers back by sequence number.

#include "tests/server/devicelinemgr/DlmFixture.h"

#include <functional>

#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationLinePark.h"

using namespace dlmtest;

namespace {

const CCtiApiCallHandle kCall(5, 4321);
const SdlProcessId kStation(5, kCc, 4242, 1);
constexpr const char* kParkDN = "7001";

// The request fields a failure answer carries back.
enum : uint32_t { A = 1, C = 2, H = 4, L = 8, P = 16 };

struct Sent {
    uint32_t asyncId;
    SdlProcessId pid;
    CCtiApiLineHandle line;
};

class DlmCalls : public Dlm {
protected:
    void SetUp() override
    {
        Dlm::SetUp();
        acquire(0, "SEPONE");
        openLine(0, "SEPONE", "1000", "", 1);
    }
    CCtiApiLineHandle local(int k = 0, uint32_t lineId = 1)
    {
        return mgr().localLineOf(appLine(k, lineId)).value();
    }
    bool kept(uint32_t id) { return mgr().requestInFlight(id).has_value(); }
    LineDouble& line(int k = 0, uint32_t lineId = 1)
    {
        return static_cast<LineDouble&>(*mgr().lineAt(local(k, lineId)));
    }
};

template <class Req>
std::function<void(Dlm&, int, uint32_t, uint32_t)> requestSender()
{
    return [](Dlm& t, int k, uint32_t lineId, uint32_t asyncId) {
        Req r;
        r.mAsyncResp = asyncId;
        r.mLineHandle = CCtiApiLineHandle(t.app(k).instance(), lineId);
        r.mCtiInterface = t.app(k);
        if constexpr (requires { r.mCallHandle; }) r.mCallHandle = kCall;
        if constexpr (requires { r.mCallParkDN; }) r.mCallParkDN = kParkDN;
        t.from(t.app(k), r);
    };
}

template <class Ans>
std::function<void(Dlm&, uint32_t)> answerSender()
{
    return [](Dlm& t, uint32_t number) {
        Ans a;
        a.mAsyncResp = number;
        t.from(kStation, a);
    };
}

// The one failure answer the sender got: the result, the listed fields
// from the request and every other field as a new answer has it.
template <class Ans>
std::function<testing::AssertionResult(Probe&, const Sent&)> failureCheck(uint32_t result, uint32_t fields)
{
    return [=](Probe& p, const Sent& sent) -> testing::AssertionResult {
        auto got = p.named(Ans::myType.name());
        if (got.size() != 1) return testing::AssertionFailure() << got.size() << " answers";
        const Ans& a = *static_cast<const Ans*>(got[0]);
        const Ans fresh;
        if (a.mResult != result) return testing::AssertionFailure() << "result " << std::hex << a.mResult;
        if constexpr (requires { a.mAsyncResp; })
            if (static_cast<uint32_t>(a.mAsyncResp) != ((fields & A) ? sent.asyncId : 0u))
                return testing::AssertionFailure() << "async " << a.mAsyncResp;
        if constexpr (requires { a.mCtiInterface; })
            if (!(a.mCtiInterface == ((fields & C) ? sent.pid : fresh.mCtiInterface)))
                return testing::AssertionFailure() << "process id";
        if constexpr (requires { a.mCallHandle; })
            if (!(a.mCallHandle == ((fields & H) ? kCall : CCtiApiCallHandle())))
                return testing::AssertionFailure() << "call handle";
        if constexpr (requires { a.mLineHandle; })
            if (!(a.mLineHandle == ((fields & L) ? sent.line : CCtiApiLineHandle())))
                return testing::AssertionFailure() << "line handle";
        if constexpr (requires { a.mCallParkDN; })
            if (std::string(a.mCallParkDN.c_str()) != ((fields & P) ? kParkDN : ""))
                return testing::AssertionFailure() << "park DN";
        if constexpr (requires { a.mParkPartition; })
            if (a.mParkPartition.length() != 0) return testing::AssertionFailure() << "park partition";
        if constexpr (requires { a.mGCH; })
            if (!(a.mGCH == CCtiApiGlobalCallHandle())) return testing::AssertionFailure() << "global call handle";
        if constexpr (requires { a.mGlobalCallHandle; })
            if (!(a.mGlobalCallHandle == CCtiApiGlobalCallHandle()))
                return testing::AssertionFailure() << "global call handle";
        return testing::AssertionSuccess();
    };
}

// One request and answer pair: how to send each, the failure answer when
// the line is not open, the line's two operations and the trace texts
// (up to the local handle; null: no trace), with the separator before the
// number.
struct CallRow {
    const char* name;
    std::function<void(Dlm&, int, uint32_t, uint32_t)> send;
    std::function<testing::AssertionResult(Probe&, const Sent&)> failure;
    const char* operation;
    const char* requestTrace;
    const char* requestSeparator;
    std::function<void(Dlm&, uint32_t)> answer;
    const char* answerOperation;
    const char* answerTrace;
};

#define CALL_ROW(Req, Ans, result, fields, op, reqText, sep, ansOp, ansText)                                     \
    CallRow{#Req, requestSender<Req>(), failureCheck<Ans>(result, fields), op, reqText, sep, answerSender<Ans>(), \
            ansOp, ansText}

std::vector<CallRow> callRows()
{
    return {
        CALL_ROW(CtiLineCallInitiateReq, CtiLineCallInitiateRes, 0x8CCC0004u, A | C, "initiateCall",
                 "initiateCall request sent: LocalLineHandle: ", ", Seq#=", "initiateCallResp",
                 "initiateCallResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallAnswerReq, CtiLineCallAnswerRes, 0x8CCC0004u, A, "answerCall",
                 "answerCall request sent: LocalLineHandle: ", ", Seq#=", "answerCallResp",
                 "answerCallResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallAcceptReq, CtiLineCallAcceptRes, 0x8CCC0004u, A, "acceptCall",
                 "acceptCall request sent: LocalLineHandle: ", ", Seq#=", "acceptCallResp",
                 "acceptCallResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallDisconnectReq, CtiLineCallDisconnectRes, 0x8CCC0004u, A, "disconnectCall",
                 "disconnectCall request sent: LocalLineHandle: ", ", Seq#=", "disconnectCallResp",
                 "disconnectCallResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallHoldReq, CtiLineCallHoldRes, 0x8CCC0004u, A, "holdCall",
                 "holdCall request sent: LocalLineHandle: ", ", Seq#=", "holdCallResp",
                 "holdCallResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallHoldRetrieveReq, CtiLineCallHoldRetrieveRes, 0x8CCC0004u, A, "retrieveCall",
                 "retrieveCall request sent: LocalLineHandle: ", ", Seq#=", "retrieveCallResp",
                 "retrieveCallResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallDialReq, CtiLineCallDialRes, 0x8CCC0004u, A, "dialCall",
                 "dialCall request sent: LocalLineHandle: ", ", Seq#=", "dialCallResp",
                 "dialCallResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallConferenceSetupReq, CtiLineCallConferenceSetupRes, 0x8CCC0004u, A | H | C,
                 "setupConference", "setupConference request sent: LocalLineHandle: ", ", Seq#=",
                 "setupConferenceResp", "setupConferenceResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallConferenceCompleteReq, CtiLineCallConferenceCompleteRes, 0x8CCC0004u, A,
                 "completeConference", "completeConference request sent: LocalLineHandle: ", ", Seq#=",
                 "completeConferenceResp", "completeConferenceResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallJoinReq, CtiLineCallJoinRes, 0x8CCC0004u, A | H | C, "join",
                 "join request sent: LocalLineHandle: ", ", Seq#=", "joinResp", "joinResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallDirectTransferReq, CtiLineCallDirectTransferRes, 0x8CCC0004u, A | H | C, "directTransfer",
                 "directTransfer request sent: LocalLineHandle: ", ", Seq#=", "directTransferResp",
                 "directTransferResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallTransferSetupReq, CtiLineCallTransferSetupRes, 0x8CCC0004u, A | H | C, "setupTransfer",
                 "setupTransfer request sent: LocalLineHandle: ", ", Seq#=", "setupTransferResp",
                 "setupTransferResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallTransferCompleteReq, CtiLineCallTransferCompleteRes, 0x8CCC0004u, A | H | C,
                 "completeTransfer", "completeTransfer request sent: LocalLineHandle: ", ", Seq#=",
                 "completeTransferResp", "completeTransferResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCloseCallReq, CtiLineCloseCallRes, 0x8CCC0004u, A | H | C | L, "callClose",
                 "callClose request sent: LocalLineHandle: ", ", Seq#=", "callCloseResp",
                 "callCloseResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallInfoReq, CtiLineCallInfoRes, 0x8CCC0004u, A | L | H, "callInfo",
                 "callInfo request sent: LocalLineHandle: ", ", Seq#=", "callInfoResp",
                 "callInfoResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLinePlayTone, CtiLinePlayToneRes, 0x8CCC0071u, A | H | L, "playTone",
                 "playTone request sent: LocalLineHandle: ", ", Seq#=", "playToneResp",
                 "playToneResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallParkReq, CtiLineCallParkRes, 0x8CCC0004u, A | P, "parkCall",
                 "parkCall request sent: LocalLineHandle: ", ", Seq#=", "parkCallResp",
                 "parkCallResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallUnParkReq, CtiLineCallUnParkRes, 0x8CCC0004u, A, "unparkCall",
                 "unparkCall request sent: LocalLineHandle: ", ", Seq#=", "unparkCallResp",
                 "unparkCallResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallPickupRequest, CtiLineCallPickupResponse, 0x8CCC0004u, A, "pickupCall",
                 "pickupCall request sent: LocalLineHandle: ", ", Seq#=", "pickupCallResp",
                 "pickupCallResponse sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallTalkbackReq, CtiLineCallTalkbackRes, 0x8CCC0004u, A | C | H | L, "talkbackReq",
                 "talkbackReq  request sent: LocalLineHandle: ", " Seq#=", "talkbackRes",
                 "talkbackRes sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallConferenceDropPartyReq, CtiLineCallConferenceDropPartyRes, 0x8CCC0071u, A | C | L,
                 "dropParty", "dropParty  request sent: LocalLineHandle: ", " Seq#=", "dropPartyResp",
                 "dropPartyResp sent: LocalLineHandle: "),
        CALL_ROW(CtiLineCallStartMonitoringReq, CtiLineCallStartMonitoringRes, 0x8CCC0071u, A | C | L,
                 "lineCallStartMonitoringReq", "LineCallStartMonitoringReq  request sent: LocalLineHandle: ", " Seq#=",
                 "lineCallStartMonitoringRes", "lineCallStartMonitoringRes sent: LocalLineHandle: "),
        CALL_ROW(CtiCallStartRecordingReq, CtiCallStartRecordingRes, 0x8CCC0071u, A | C, "callStartRecordingReq",
                 "CallStartRecordingReq  request sent: LocalLineHandle: ", " Seq#=", "callStartRecordingRes",
                 "callStartRecordingRes sent: LocalLineHandle: "),
        CALL_ROW(CtiCallStopRecordingReq, CtiCallStopRecordingRes, 0x8CCC0071u, A | C, "callStopRecordingReq",
                 "CallStopRecordingReq  request sent: LocalLineHandle: ", " Seq#=", "callStopRecordingRes",
                 "callStopRecordingRes sent: LocalLineHandle: "),
        CALL_ROW(CtiCallMonitorUpdateReq, CtiCallMonitorUpdateRes, 0x8CCC0071u, A | C, "callMonitorUpdateReq",
                 "CallMonitorUpdateReq  request sent: LocalLineHandle: ", " Seq#=", "callMonitorUpdateRes",
                 "callMonitorUpdateRes sent: LocalLineHandle: "),
        CALL_ROW(CtiCallStartSendMediaToBIBReq, CtiCallStartSendMediaToBIBRes, 0x8CCC0071u, A | C,
                 "callStartSendMediaToBIBReq", "CallStartSendMediaToBIBReq  request sent: LocalLineHandle: ", " Seq#=",
                 "callStartSendMediaToBIBRes", "callStartSendMediaToBIBRes sent: LocalLineHandle: "),
        CALL_ROW(CtiCallStopSendMediaToBIBReq, CtiCallStopSendMediaToBIBRes, 0x8CCC0071u, A | C,
                 "callStopSendMediaToBIBReq", "CallStopSendMediaToBIBReq  request sent: LocalLineHandle: ", " Seq#=",
                 "callStopSendMediaToBIBRes", "callStopSendMediaToBIBRes sent: LocalLineHandle: "),
        CALL_ROW(CtiLinePlayAnnouncementReq, CtiLinePlayAnnouncementRes, 0x8CCC0071u, C | L | A,
                 "lineStartPlayAnnouncementReq", nullptr, nullptr, "lineStartPlayAnnouncementRes", nullptr),
        CALL_ROW(CtiCallStopAnnouncementReq, CtiCallStopAnnouncementRes, 0x8CCC0071u, C | H | L | A,
                 "lineStopPlayAnnouncementReq", nullptr, nullptr, "lineStopPlayAnnouncementRes", nullptr),
    };
}

#undef CALL_ROW

}  // namespace

TEST_F(DlmCalls, RequestsForLinesNotOpenGetTheRowsAnswerAndRecordNothing)
{
    // A handle never opened, and one whose line has gone.
    lostLine(1, 5);
    for (const CallRow& row : callRows()) {
        for (auto [k, lineId] : {std::pair{0, 9u}, std::pair{1, 5u}}) {
            SCOPED_TRACE(std::string(row.name) + " " + std::to_string(lineId));
            apps[k]->received.clear();
            const size_t entries = mgr().requestsInFlight();
            const int lines = managerLines();
            row.send(*this, k, lineId, 33);
            EXPECT_TRUE(row.failure(*apps[k], Sent{33, app(k), appLine(k, lineId)}));
            EXPECT_EQ(mgr().requestsInFlight(), entries);
            const std::string trace = "Could not find OpenedLine AppLineHandle=" + text(appLine(k, lineId)) +
                                      " in mAppLineHandleToLocalLineHandle";
            if (row.requestTrace) {
                EXPECT_EQ(traced("[ProcessCTIDeviceLineMgr::ready_" + std::string(row.name) + "]     " + trace), 1);
            } else {
                EXPECT_EQ(managerLines(), lines);
            }
        }
        EXPECT_TRUE(script.with(std::string("line ") + text(local()) + " " + row.operation).empty());
    }
    EXPECT_TRUE(apps[2]->received.empty());
}

TEST_F(DlmCalls, OpenLinesGetTheRequestAndTheirAnswerComesBackByNumber)
{
    acquire(1, "SEPTWO");
    openLine(1, "SEPTWO", "2000", "", 2);
    uint32_t number = 70;
    for (const CallRow& row : callRows()) {
        SCOPED_TRACE(row.name);
        const std::string opLine = std::string("line ") + text(local()) + " " + row.operation;
        // A line that relays nothing still leaves its 0.
        ASSERT_FALSE(kept(0));
        script.lineRequestId = 0;
        row.send(*this, 0, 1, 44);
        EXPECT_EQ(script.with(opLine).size(), 1u);
        EXPECT_TRUE(kept(0));
        EXPECT_EQ(mgr().requestInFlight(0).value(), local());
        // The other line's request under the same number is replaced.
        script.lineRequestId = ++number;
        row.send(*this, 1, 2, 45);
        ASSERT_EQ(mgr().requestInFlight(number).value(), local(1, 2));
        const int lines = managerLines();
        row.send(*this, 0, 1, 44);
        EXPECT_EQ(script.with(opLine).size(), 2u);
        ASSERT_TRUE(kept(number));
        EXPECT_EQ(mgr().requestInFlight(number).value(), local());
        if (row.requestTrace) {
            EXPECT_EQ(traced(row.requestTrace + text(local()) + row.requestSeparator + std::to_string(number)), 1);
        } else {
            EXPECT_EQ(managerLines(), lines);
        }
        EXPECT_TRUE(apps[0]->received.empty());

        // The answer finds its line once; the entry goes before the line
        // hears of it.
        const std::string answerLine = std::string("line ") + text(local()) + " " + row.answerOperation;
        row.answer(*this, number);
        EXPECT_EQ(script.with(answerLine).size(), 1u);
        EXPECT_FALSE(kept(number));
        if (row.answerTrace) {
            EXPECT_EQ(traced(row.answerTrace + text(local()) + ", Seq#=" + std::to_string(number)), 1);
        }
        row.answer(*this, number);
        EXPECT_EQ(script.with(answerLine).size(), 1u);
        EXPECT_EQ(traced("Could not find Seq#=" + std::to_string(number)), 1);
        // The 0 goes with its answer too, before the next row.
        row.answer(*this, 0);
        EXPECT_FALSE(kept(0));
    }
}

TEST_F(DlmCalls, AnswersOnTwoLinesInTheOtherOrderEachReachTheirOwnLine)
{
    acquire(1, "SEPTWO");
    openLine(1, "SEPTWO", "2000", "", 2);
    script.lineRequestId = 501;
    requestSender<CtiLineCallHoldReq>()(*this, 0, 1, 1);
    script.lineRequestId = 502;
    requestSender<CtiLineCallHoldReq>()(*this, 1, 2, 1);
    answerSender<CtiLineCallHoldRes>()(*this, 502);
    answerSender<CtiLineCallHoldRes>()(*this, 501);
    EXPECT_EQ(script.with("line " + text(local(1, 2)) + " holdCallResp").size(), 1u);
    EXPECT_EQ(script.with("line " + text(local(0, 1)) + " holdCallResp").size(), 1u);
    const auto order = script.with(" holdCallResp");
    ASSERT_EQ(order.size(), 2u);
    EXPECT_NE(order[0].find(text(local(1, 2))), std::string::npos);
}

TEST_F(DlmCalls, DtmfUsesItsSequenceNumberAndItsOwnTraces)
{
    CtiLinePlayDTMF r;
    r.mLineHandle = appLine(0, 9);
    r.mSequenceNumber = 61;
    from(app(0), r);
    auto got = answers<CtiLinePlayDTMFRes>(0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->mSequenceNumber, 61u);
    EXPECT_EQ(got[0]->mResult, 0x8CCC0004u);
    EXPECT_EQ(traced("[CTI-ERROR] [ProcessCTIDeviceLineMgr::ready_CtiLinePlayDTMF]     Could not find Line " +
                     text(appLine(0, 9)) + " in mLines"),
              1);

    script.lineRequestId = 88;
    r.mLineHandle = appLine(0, 1);
    from(app(0), r);
    EXPECT_EQ(script.with("line " + text(local()) + " playDTMF").size(), 1u);
    EXPECT_EQ(mgr().requestInFlight(88).value(), local());
    EXPECT_EQ(traced("[CTI-ERROR] [ProcessCTIDeviceLineMgr::ready_CtiLinePlayDTMF]     PlayDTMF request sent: "
                     "LocalLineHandle: " +
                     text(local()) + " Seq#=88"),
              1);

    const int lines = managerLines();
    from(kStation, CtiLinePlayDTMFRes(88, 0));
    EXPECT_EQ(script.with("line " + text(local()) + " playDTMFResp").size(), 1u);
    EXPECT_FALSE(mgr().requestInFlight(88).has_value());
    EXPECT_EQ(managerLines(), lines);
    from(kStation, CtiLinePlayDTMFRes(88, 0));
    EXPECT_EQ(traced("Could not find mSequeceNumber=88"), 1);
    EXPECT_EQ(script.with("playDTMFResp").size(), 1u);
}

TEST_F(DlmCalls, ExistingCallAnswersGoByTheirLocalLineHandle)
{
    CtiExistingCallEventRes a;
    a.lineHandle = local();
    a.routingHandle = appLine(0, 1);
    from(kStation, a);
    EXPECT_EQ(script.with("line " + text(local()) + " existingCallEventRes").size(), 1u);
    const CCtiApiLineHandle was = local();
    closeLine(0, 1);
    from(kStation, a);
    EXPECT_EQ(traced("line not found for LocalLineHandle: " + text(was)), 1);
}

// Marks need a call the requesting application knows.
TEST_F(DlmCalls, DialledCodesMarkOnlyKnownCallsOfOpenLines)
{
    auto dial = [&](int k, uint32_t lineId, const char* digits, CCtiApiCallHandle call) {
        CtiLineCallDialReq r;
        r.mLineHandle = appLine(k, lineId);
        r.mCallHandle = call;
        r.mLineDir = digits;
        from(app(k), r);
    };
    // Each case dials a call of its own, so no case sees another's mark.
    struct Case {
        const char* digits;
        bool known;
        bool marked;
    };
    const Case cases[] = {
        {"#1#", true, true},   {"##", true, true},    {"12#34", true, false}, {"", true, false},
        {"##", false, false}, {"#*#", false, false},
    };
    script.lineRequestId = 0;   // a refused dial still marks
    uint32_t leg = 77;
    size_t marks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        const CCtiApiCallHandle call(5, ++leg);
        if (c.known) line().opened(appLine(0, 1))->know(call);
        dial(0, 1, c.digits, call);
        EXPECT_EQ(mgr().codesMarked(call), c.marked);
        marks += c.marked ? 1 : 0;
        EXPECT_EQ(mgr().codesMarkedCount(), marks);
    }
    EXPECT_EQ(script.with("dialCall").size(), std::size(cases));
    // Invented call handles never grow the table.
    for (uint32_t invented = 1000; invented < 1100; ++invented) dial(0, 1, "##", CCtiApiCallHandle(5, invented));
    EXPECT_EQ(mgr().codesMarkedCount(), marks);
    // A line not open marks nothing.
    const CCtiApiCallHandle known(5, ++leg);
    line().opened(appLine(0, 1))->know(known);
    dial(0, 9, "##", known);
    EXPECT_FALSE(mgr().codesMarked(known));
    EXPECT_EQ(mgr().codesMarkedCount(), marks);
}

// Requests the station never answers leave nothing behind their line.
TEST_F(DlmCalls, ClosedLinesTakeTheirUnansweredRequestsAndMarksAlong)
{
    acquire(1, "SEPONE");
    const std::vector<size_t> before = mgr().tableCounts();
    for (uint32_t round = 0; round < 20; ++round) {
        openLine(1, "SEPONE", "3000", "", 3);
        const CCtiApiLineHandle l = local(1, 3);
        line(1, 3).opened(appLine(1, 3))->know(kCall);
        script.lineRequestId = 900 + round;
        requestSender<CtiLineCallHoldReq>()(*this, 1, 3, round);
        CtiLineCallDialReq d;
        d.mLineHandle = appLine(1, 3);
        d.mCallHandle = kCall;
        d.mLineDir = "##";
        script.lineRequestId = 0;
        from(app(1), d);
        script.redirectKey = 2000 + round;
        CtiLineCallRedirectReq redirect;
        redirect.mLineHandle = appLine(1, 3);
        redirect.mCallHandle = kCall;
        from(app(1), redirect);
        ASSERT_TRUE(mgr().redirectInFlight(2000 + round) != nullptr);
        ASSERT_TRUE(mgr().codesMarked(kCall));
        closeLine(1, 3);
        EXPECT_FALSE(mgr().lineAt(l) != nullptr);
    }
    const std::vector<size_t> after = mgr().tableCounts();
    EXPECT_EQ(after[5], before[5]);   // sequence entries
    EXPECT_EQ(after[8], before[8]);   // redirect records
    EXPECT_TRUE(mgr().codesMarkedCount() == 0);
    answerSender<CtiLineCallHoldRes>()(*this, 905);
    EXPECT_EQ(traced("Could not find Seq#=905"), 1);
}

// Every call request as its one description gives it to the
// manager: relayed from the application to its open line, the answer back to
// that line by number, and on a line the application has not opened, the
// row's own failure answer.
TEST_F(DlmCalls, EveryDescribedCallRequestReachesItsLineAndItsAnswerComesBack)
{
    struct Case {
        const char* name;
        const char* operation;
        const char* answerOperation;
        std::function<void(Dlm&, int, uint32_t, uint32_t)> send;
        std::function<void(Dlm&, uint32_t)> answer;
        std::function<testing::AssertionResult(Probe&, const Sent&)> failure;
    };
    std::vector<Case> cases;
    forEachCall(CallRequestList{}, [&cases]<class Call>(std::type_identity<Call>) {
        using Req = typename Call::Request;
        using Res = typename Call::Answer;
        constexpr const CallRequest& row = callRow<Call>();
        cases.push_back({Req::myType.name(), row.entry, row.answerEntry, requestSender<Req>(), answerSender<Res>(),
                         failureCheck<Res>(row.manager.notOpenResult, row.manager.copiedFields)});
    });
    uint32_t number = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string lineText = std::string("line ") + text(local()) + " ";
        script.lineRequestId = ++number;
        c.send(*this, 0, 1, 44);
        EXPECT_EQ(script.with(lineText + c.operation).size(), 1u);
        ASSERT_TRUE(kept(number));
        c.answer(*this, number);
        EXPECT_EQ(script.with(lineText + c.answerOperation).size(), 1u);
        EXPECT_FALSE(kept(number));

        apps[0]->received.clear();
        const size_t heard = script.with(lineText).size();
        c.send(*this, 0, 9, 33);
        EXPECT_TRUE(c.failure(*apps[0], Sent{33, app(0), appLine(0, 9)}));
        EXPECT_EQ(script.with(lineText).size(), heard) << "the line heard nothing of it";
    }
}

// A burst of opens grows the line tables; once the lines close they are
// made to fit again, not kept at the burst's size.
TEST_F(DlmCalls, TablesComeBackFromABurstOfLines)
{
    acquire(1, "SEPONE");
    const size_t quiet = mgr().lineTableBuckets(), lines = mgr().appLineCount();
    constexpr uint32_t kLines = 6000;
    for (uint32_t n = 1; n <= kLines; ++n) openLine(1, "SEPONE", std::to_string(10000 + n).c_str(), "", n, n);
    ASSERT_EQ(mgr().appLineCount(), lines + kLines);
    const size_t peak = mgr().lineTableBuckets();
    ASSERT_GT(peak, quiet + kLines);
    for (uint32_t n = 1; n <= kLines; ++n) closeLine(1, n, kLines + n);
    EXPECT_EQ(mgr().appLineCount(), lines);
    EXPECT_LT(mgr().lineTableBuckets(), peak / 4);
}
