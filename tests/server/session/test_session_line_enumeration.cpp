// The session's side of a device's line enumeration: the checks before the
// open reaches the manager, and the router's answers as the client reads
// them in the frame.

#include "signals/SignalsDeviceLineMgr.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

// Drives one session from both ends: signals or encoded client frames go in, and each test reads
// what reached the manager or what was written back to the client. The fixture puts one
// controllable phone in the provider's device table and turns the old fetch mode on, so an open
// passes unless a test changes one of the two. Answers of the manager are played by hand as
// signals. An open's successful answer hands the session an enumeration handle, and later fetches
// and closes are checked against it.
constexpr const char* kPhone = "SEP000000001001";
constexpr uint32_t kPduLinesResponse = 25;
constexpr uint32_t kPduLinesFetchResponse = 99;
constexpr uint32_t kPduLinesCloseResponse = 101;
// The two request numbers go into frame() to build client frames, while the response numbers above
// are only compared with what the session wrote.
constexpr uint32_t kPduLinesFetchRequest = 98;
constexpr uint32_t kPduLinesCloseRequest = 100;

// sendSignal is made public here because the case lambdas further down call it through a
// SessionLineEnumeration reference; a protected member could not be reached that way from the
// class TEST_F derives.
class SessionLineEnumeration : public CallSession {
public:
    using SessionTest::sendSignal;
    void SetUp() override
    {
        // The base set-up comes first, since the lines after it work on session().
        CallSession::SetUp();
        AppDeviceInfo info;
        info.mDeviceType = 7;
        // This entry is what the open's device check finds. Its name is in upper case, and one
        // case below asks for it in lower case.
        session()->providerDevices().add(CCtiApiDeviceName(kPhone), CtiDeviceGroup_Controllable, info, false);
        session()->appUsingOldDeviceLineFetch() = true;
    }
    // Device names that are not in the table are allowed here. The default id 70 is the one the
    // checks look for in the passed request and in the failure.
    void openLines(const char* device, uint32_t requestId = 70)
    {
        DeviceGetLinesReq r;
        r.mAsyncResp = requestId;
        r.mDeviceName = device;
        sendSignal(r);
    }
};

TEST_F(SessionLineEnumeration, TheOpenIsCheckedBeforeItGoesToTheManager)
{
    // A case with result 0 has no text, because nothing is written to the client when the open is
    // passed on.
    struct Case {
        const char* name;
        bool oldFetch;
        bool superProvider;
        const char* device;
        uint32_t result;   // 0: passed on
        const char* text;
    };
    // The first case uses the phone that is in the table, so only the fetch mode can refuse it.
    // The second and third name the same absent device and differ only in the super provider
    // setting, which turns 0x8CCC0018 into 0x8CCC00D5.
    for (const Case& c : {Case{"new fetch client", false, false, kPhone, 0x8CCC009D,
                               "Application has requested to use new fetch request"},
                          Case{"not acquired, super provider", true, true, "SEPNOTMINE", 0x8CCC00D5,
                               "Device is not Acquired"},
                          Case{"not in the table", true, false, "SEPNOTMINE", 0x8CCC0018, "Access to device denied"},
                          Case{"in the table, other letter case", true, false, "sep000000001001", 0, nullptr}}) {
        SCOPED_TRACE(c.name);
        clearAll();
        // Both settings are written for each case, since the one session serves the whole loop and
        // would otherwise keep the last case's values.
        session()->appUsingOldDeviceLineFetch() = c.oldFetch;
        session()->userSettings().mbSuperProvider = c.superProvider;
        openLines(c.device);
        const auto passed = atManager("DeviceGetLinesReq");
        if (c.result == 0) {
            // An ASSERT, because passed[0] is read next and must exist.
            ASSERT_EQ(passed.size(), 1u);
            const auto& q = static_cast<const DeviceGetLinesReq&>(*passed[0]);
            EXPECT_EQ(q.mAsyncResp, 70u);
            // The lookup ignores letter case, but the name travels on as the client spelled it:
            // sep000000001001, not the table's spelling.
            EXPECT_EQ(std::string(q.mDeviceName.c_str()), c.device);
            // openLines does not set the sender, yet the passed request carries the session's pid.
            EXPECT_EQ(q.mSenderPid, sessionPid);
            EXPECT_TRUE(writtenWithPdu(kPduFailure).empty());
            continue;
        }
        EXPECT_TRUE(passed.empty());
        const Written w = onlyFrame(kPduFailure);
        EXPECT_EQ(w.requestId(), 70u);
        EXPECT_EQ(w.result(), c.result);
        EXPECT_EQ(failureText(w), c.text);
    }
}

TEST_F(SessionLineEnumeration, TheOpensAnswerCarriesTheRoutersResultAndHandle)
{
    // A failed open keeps its own response with the result inside and handle 0, unlike a failed
    // fetch or close, which becomes a failure frame.
    for (uint32_t result : {0u, 0x8CCC0022u}) {
        clearAll();
        DeviceGetLinesRes a;
        a.mAsyncResp = 71;
        a.mEnumerationHandle = result ? 0 : 9;
        a.mResult = result;
        sendSignal(a);
        const Written w = onlyFrame(kPduLinesResponse);
        EXPECT_EQ(w.requestId(), 71u);
        EXPECT_EQ(w.result(), result);
        EXPECT_EQ(w.word(40), result ? 0u : 9u);
        EXPECT_TRUE(writtenWithPdu(kPduFailure).empty());
    }
}

TEST_F(SessionLineEnumeration, APageCarriesEachLineFieldByFieldAndOnlyTheLinesItHolds)
{
    DeviceGetLinesFetchRes page;
    page.mAsyncResp = 72;
    page.bMore = true;
    // The frame's element count has to follow the list: with 40 announced and two entries held,
    // the client must read 2.
    page.mLineCountInThisPacket = 40;   // more than the two it holds
    for (uint32_t k = 0; k < 2; ++k) {
        CtiLineData l;
        l.lineIdNumber = 500 + k;
        l.maxNumCalls = 4;
        l.lineInstance = k + 1;
        l.busyTrigger = 2;
        l.lineDir = k ? "2002" : "2001";
        l.linePartition = "Internal";
        page.LineInfolist.push_back(l);
    }
    sendSignal(page);
    const Written w = onlyFrame(kPduLinesFetchResponse);
    EXPECT_EQ(w.requestId(), 72u);
    EXPECT_EQ(w.result(), 0u);
    EXPECT_EQ(w.word(48), 2u);   // elements
    const uint32_t at = w.word(40), size = w.word(52);
    EXPECT_NE(w.word(56), 0u);   // more
    for (uint32_t k = 0; k < 2; ++k) {
        const size_t e = at + k * size;
        EXPECT_EQ(w.word(e + 16), 500 + k);
        EXPECT_EQ(w.word(e + 20), 4u);
        EXPECT_EQ(w.word(e + 24), k + 1);
        EXPECT_EQ(w.word(e + 28), 2u);
        // The two texts are reached through the fields at 0 and 48 of the element, the four
        // numbers directly at 16 to 28.
        EXPECT_EQ(textAt(w, e + 0), k ? "2002" : "2001");
        EXPECT_EQ(textAt(w, e + 48), "Internal");
    }
}

TEST_F(SessionLineEnumeration, FailedPagesAndClosesGiveTheFailureWithTheRoutersResult)
{
    // Each case builds a different signal type, so the table holds a function that sends it rather
    // than the signal itself.
    struct Case {
        const char* name;
        std::function<void(SessionLineEnumeration&)> send;
        const char* text;   // null: the close response
    };
    for (const Case& c : {Case{"page",
                               [](SessionLineEnumeration& t) {
                                   DeviceGetLinesFetchRes a;
                                   a.mAsyncResp = 73;
                                   a.mResult = 0x8CCC0001;
                                   t.sendSignal(a);
                               },
                               "DeviceGetLineInfoFetch failed"},
                          Case{"close",
                               [](SessionLineEnumeration& t) {
                                   DeviceGetLinesCloseRes a;
                                   a.mAsyncResp = 73;
                                   a.mResult = 0x8CCC0001;
                                   t.sendSignal(a);
                               },
                               "DeviceGetLinesCloseRes failed"},
                          Case{"close answered",
                               [](SessionLineEnumeration& t) {
                                   // The result is left at its default here, which has to read as
                                   // success.
                                   DeviceGetLinesCloseRes a;
                                   a.mAsyncResp = 73;
                                   t.sendSignal(a);
                               },
                               nullptr}}) {
        SCOPED_TRACE(c.name);
        clearAll();
        c.send(*this);
        // Whether the case has a text decides both the frame type and the result: with one, a
        // failure carrying 0x8CCC0001; without, the close response with 0.
        const Written w = onlyFrame(c.text ? kPduFailure : kPduLinesCloseResponse);
        EXPECT_EQ(w.requestId(), 73u);
        EXPECT_EQ(w.result(), c.text ? 0x8CCC0001u : 0u);
        if (c.text) { EXPECT_EQ(failureText(w), c.text); }
    }
}

// Enumeration handles count up across sessions: a client names only the
// ones its own session was given, until it closes them.
TEST_F(SessionLineEnumeration, OnlyTheSessionsOwnEnumerationHandlesAreFetchedAndClosed)
{
    DeviceGetLinesRes opened;
    opened.mAsyncResp = 71;
    opened.mEnumerationHandle = 9;
    sendSignal(opened);
    DeviceGetLinesRes refused;
    refused.mAsyncResp = 72;
    // The refused answer names a handle on purpose. A session that kept it without looking at the
    // result would let the third step through.
    refused.mEnumerationHandle = 12;
    refused.mResult = 0x8CCC0022;
    sendSignal(refused);
    struct Step {
        const char* name;
        uint32_t pdu;
        uint32_t handle;
        uint32_t result;   // 0: passed on
        const char* text;
    };
    // The order matters: handle 9 must survive the refused close of 10 and be gone after its own
    // close. No close answer is ever sent here, so the session drops the handle when it passes the
    // close on. An unknown handle gives 0x8CCC0022 to a fetch but 0x8CCC0004 to a close.
    const Step steps[] = {
        {"fetch of its own", kPduLinesFetchRequest, 9, 0, nullptr},
        {"fetch of another session's", kPduLinesFetchRequest, 10, 0x8CCC0022, "DeviceGetLineInfoFetch failed"},
        {"fetch of a refused open's", kPduLinesFetchRequest, 12, 0x8CCC0022, "DeviceGetLineInfoFetch failed"},
        {"close of another session's", kPduLinesCloseRequest, 10, 0x8CCC0004, "DeviceGetLinesCloseRes failed"},
        {"close of its own", kPduLinesCloseRequest, 9, 0, nullptr},
        {"fetch after its close", kPduLinesFetchRequest, 9, 0x8CCC0022, "DeviceGetLineInfoFetch failed"},
        {"second close", kPduLinesCloseRequest, 9, 0x8CCC0004, "DeviceGetLinesCloseRes failed"},
    };
    uint32_t requestId = 80;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clearAll();
        // Ids run from 81 to 87, so an answer to an earlier step cannot pass for this one's.
        ++requestId;
        const bool isFetch = step.pdu == kPduLinesFetchRequest;
        // A fetch has a third word, the number of lines wanted; a close ends after the handle.
        sendFrame(isFetch ? frame(step.pdu, {requestId, step.handle, 36}) : frame(step.pdu, {requestId, step.handle}));
        const auto passed = atManager(isFetch ? "DeviceGetLinesFetchReq" : "DeviceGetLinesCloseReq");
        if (step.result == 0) {
            ASSERT_EQ(passed.size(), 1u);
            EXPECT_TRUE(writtenWithPdu(kPduFailure).empty());
            if (isFetch) {
                const auto& q = static_cast<const DeviceGetLinesFetchReq&>(*passed[0]);
                EXPECT_EQ(q.mAsyncResp, requestId);
                EXPECT_EQ(q.mEnumerationHandle, step.handle);
                EXPECT_EQ(q.mCount, 36u);
            } else {
                const auto& q = static_cast<const DeviceGetLinesCloseReq&>(*passed[0]);
                EXPECT_EQ(q.mAsyncResp, requestId);
                EXPECT_EQ(q.mEnumerationHandle, step.handle);
            }
            continue;
        }
        // The session answers a refused handle itself, and the manager never hears of it.
        EXPECT_TRUE(passed.empty());
        const Written w = onlyFrame(kPduFailure);
        EXPECT_EQ(w.requestId(), requestId);
        EXPECT_EQ(w.result(), step.result);
        EXPECT_EQ(failureText(w), step.text);
    }
}

}  // namespace
