// The answers of call requests as the manager relays them: the generic
// failure or the response for most, the typed response with the result for
// the media, monitoring, recording, drop-party and announcement answers.

#include <functional>
#include <memory>

#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

constexpr uint32_t kPduFailureResponse = 0;
constexpr uint32_t kRequestId = 4242;
constexpr uint32_t kFailure = 0x8CCC0076;
const CCtiApiLineHandle kLine(0x01000000, 9);
const CCtiApiCallHandle kCall(3, 0x03000021);

template <class S>
std::unique_ptr<SdlSignal> answerOf(uint32_t result)
{
    auto s = std::make_unique<S>();
    s->mAsyncResp = kRequestId;
    s->mResult = result;
    if constexpr (requires { s->mCallHandle; }) s->mCallHandle = kCall;
    if constexpr (requires { s->mLineHandle; }) s->mLineHandle = kLine;
    return s;
}
std::unique_ptr<SdlSignal> dtmfAnswer(uint32_t result) { return std::make_unique<CtiLinePlayDTMFRes>(kRequestId, result); }
std::unique_ptr<SdlSignal> announcementAnswer(uint32_t result)
{
    CtiLinePlayAnnouncementResMsg m;
    m.mAsyncResp = kRequestId;
    m.mResult = result;
    m.mLineHandle = kLine;
    m.mCallHandle = kCall;
    return std::make_unique<CtiLinePlayAnnouncementRes>(m);
}
std::unique_ptr<SdlSignal> stopAnnouncementAnswer(uint32_t result)
{
    CtiCallStopAnnouncementResMsg m;
    m.mAsyncResp = kRequestId;
    m.mResult = result;
    return std::make_unique<CtiCallStopAnnouncementRes>(m);
}

struct AnswerCase {
    const char* name;
    std::unique_ptr<SdlSignal> (*make)(uint32_t result);
    uint32_t pdu;
    // Pattern B: the typed response in every case.
    bool typedAlways = false;
    const char* failureText = "";
};

const AnswerCase kAnswers[] = {
    {"dial", &answerOf<CtiLineCallDialRes>, 65},
    {"complete conference", &answerOf<CtiLineCallConferenceCompleteRes>, 61},
    {"complete transfer", &answerOf<CtiLineCallTransferCompleteRes>, 63},
    {"hold", &answerOf<CtiLineCallHoldRes>, 75},
    {"unhold", &answerOf<CtiLineCallHoldRetrieveRes>, 79},
    {"play tone", &answerOf<CtiLinePlayToneRes>, 71},
    {"setup conference", &answerOf<CtiLineCallConferenceSetupRes>, 81},
    {"setup transfer", &answerOf<CtiLineCallTransferSetupRes>, 83},
    {"close call", &answerOf<CtiLineCloseCallRes>, 59},
    {"accept", &answerOf<CtiLineCallAcceptRes>, 51},
    {"answer", &answerOf<CtiLineCallAnswerRes>, 53},
    {"disconnect", &answerOf<CtiLineCallDisconnectRes>, 67},
    {"talkback", &answerOf<CtiLineCallTalkbackRes>, 229},
    {"join", &answerOf<CtiLineCallJoinRes>, 175},
    {"direct transfer", &answerOf<CtiLineCallDirectTransferRes>, 173},
    {"initiate", &answerOf<CtiLineCallInitiateRes>, 44},
    {"call information", &answerOf<CtiLineCallInfoRes>, 73, false, "CallGetInfoRequest failed"},
    {"play digits", &dtmfAnswer, 69, false, "Digit generation: unknown failure"},

    {"stop announcement", &stopAnnouncementAnswer, 306, true},
    {"play announcement", &announcementAnswer, 304, true},
    {"start monitoring", &answerOf<CtiLineCallStartMonitoringRes>, 232, true},
    {"drop party", &answerOf<CtiLineCallConferenceDropPartyRes>, 253, true},
    {"create persistent connection", &answerOf<CtiLineCreatePersistentConnectionRes>, 298, true},
    {"disconnect persistent connection", &answerOf<CtiLineDisconnectPersistentConnectionRes>, 300, true},
    {"start recording", &answerOf<CtiCallStartRecordingRes>, 234, true},
    {"stop recording", &answerOf<CtiCallStopRecordingRes>, 236, true},
    {"start media to the bridge", &answerOf<CtiCallStartSendMediaToBIBRes>, 268, true},
    {"stop media to the bridge", &answerOf<CtiCallStopSendMediaToBIBRes>, 270, true},
    {"monitor update", &answerOf<CtiCallMonitorUpdateRes>, 274, true},
};

using CallResponses = CallSession;

TEST_F(CallResponses, SuccessGivesTheResponseWithTheClientsRequestId)
{
    for (const AnswerCase& c : kAnswers) {
        SCOPED_TRACE(c.name);
        clearAll();
        sendSignal(*c.make(0));
        ASSERT_EQ(written().size(), 1u);
        const Written w = written()[0];
        EXPECT_EQ(w.pdu(), c.pdu);
        EXPECT_EQ(w.requestId(), kRequestId);
        EXPECT_EQ(w.result(), 0u);
        EXPECT_TRUE(alarms->raised.empty());
    }
}

TEST_F(CallResponses, FailureGivesAGenericFailureOrTheTypedResponseByItsPattern)
{
    for (const AnswerCase& c : kAnswers) {
        SCOPED_TRACE(c.name);
        clearAll();
        sendSignal(*c.make(kFailure));
        ASSERT_EQ(written().size(), 1u);
        const Written w = written()[0];
        EXPECT_EQ(w.requestId(), kRequestId);
        EXPECT_EQ(w.result(), kFailure);
        if (c.typedAlways) {
            EXPECT_EQ(w.pdu(), c.pdu);
            EXPECT_TRUE(alarms->raised.empty());
        } else {
            EXPECT_EQ(w.pdu(), kPduFailureResponse);
            const std::string text = failureText(w);
            if (*c.failureText) {
                EXPECT_EQ(text, c.failureText);
            } else {
                EXPECT_TRUE(text.empty() || text == "<none>") << text;
            }
            EXPECT_NE(alarms->find("CtiQbeFailureResponse"), nullptr);
        }
    }
}

TEST_F(CallResponses, DigitAnswerTextsFollowTheResult)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0x8CCC0066, "Digit generation: already in progress"},
        {0x8CCC0067, "Digit generation: wrong call handle"},
        {0x8CCC0068, "Digit generation: wrong call state"},
        {0x8CCC0001, "Digit generation: unknown failure"},
        {0x8CCC0069, "Digit generation: unknown failure"},
    };
    for (auto [code, text] : cases) {
        clearAll();
        sendSignal(CtiLinePlayDTMFRes(31, code));
        const Written w = onlyFrame(kPduFailureResponse);
        EXPECT_EQ(w.requestId(), 31u);
        EXPECT_EQ(w.result(), code);
        EXPECT_EQ(failureText(w), text);
    }
}

// Where a response's layout has handles and texts, they are the answer's.
TEST_F(CallResponses, HandlesOfTheResponsesAreTheAnswersOnes)
{
    auto initiate = answerOf<CtiLineCallInitiateRes>(0);
    sendSignal(*initiate);
    const Written w = onlyFrame(44);
    EXPECT_EQ(w.word(40), kLine.mCtiHandlerId);
    EXPECT_EQ(w.word(44), kLine.mApiLineId);
    EXPECT_EQ(w.word(48), kCall.mDorvaneId);
    EXPECT_EQ(w.word(52), kCall.mCallLegId);

    clearAll();
    CtiLineCallTransferSetupRes setup;
    setup.mAsyncResp = 6;
    setup.mCallHandle = kCall;
    setup.mConsultCallHandle = CCtiApiCallHandle(3, 0x03000022);
    setup.mConsultLineDir = "2001";
    setup.mConsultPartition = "P1";
    sendSignal(setup);
    const Written s = onlyFrame(83);
    EXPECT_EQ(s.word(40), 3u);
    EXPECT_EQ(s.word(44), 0x03000022u);
    EXPECT_EQ(textAt(s, 48), "2001");
    EXPECT_EQ(textAt(s, 56), "P1");
}

TEST_F(CallResponses, CallInformationUserDataIsCutAt1024Bytes)
{
    CtiCallInfoSigs info;
    info.deviceName = "SEP0001";
    info.lineDir = "1000";
    info.callReason = 2;
    info.callOrigin = 1;
    info.tone = 33;
    info.userData.mCount = 2000;
    for (size_t i = 0; i < CtiUserToUserData::kCapacity; ++i) info.userData.mData[i] = static_cast<unsigned char>(i);
    sendSignal(CtiLineCallInfoRes(8, kLine, kCall, info, 0));
    const Written w = onlyFrame(73);
    EXPECT_EQ(w.requestId(), 8u);
    EXPECT_EQ(textAt(w, 40), "SEP0001");
    EXPECT_EQ(textAt(w, 48), "1000");
    EXPECT_EQ(w.word(104), 2u);
    EXPECT_EQ(w.word(108), 1u);
    EXPECT_EQ(w.word(112), 33u);
    const uint32_t offset = w.word(116), size = w.word(120);
    EXPECT_EQ(size, 1024u);
    ASSERT_LE(offset + size, w.bytes.size());
    EXPECT_EQ(w.bytes[offset + 1023], static_cast<unsigned char>(1023 & 0xFF));
}

}  // namespace
