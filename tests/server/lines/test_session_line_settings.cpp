// The session's line settings: the forward information frame the session
// writes itself, byte by byte; the answers of forward, message waiting,
// ringer, auto-accept and intercom speed dial with their failure texts; the
// change notices as client events.

#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStationLine.h"
#include "tests/server/SessionFixture.h"

namespace session_test {
namespace {

constexpr uint32_t kPduForwardInfo = 125;
constexpr uint32_t kPduSetForwardResponse = 122;
constexpr uint32_t kPduSetMessageWaitingResponse = 103;
constexpr uint32_t kPduRingerResponse = 138;
constexpr uint32_t kPduSetForwardEvent = 123;
const CCtiApiLineHandle kLine(3, 8);

class SessionLineSettings : public SessionTest {
public:
    void SetUp() override
    {
        SessionTest::SetUp();
        openProvider();
    }
    static std::string failureText(const Written& w)
    {
        const uint32_t offset = w.word(40);
        if (offset >= w.bytes.size()) return "<none>";
        return std::string(reinterpret_cast<const char*>(&w.bytes[offset]));
    }
};

// The bytes of a forward information frame, packed from its layout.
std::vector<unsigned char> forwardFrame(uint32_t requestId, uint32_t result, uint32_t type, const std::string& text)
{
    std::vector<unsigned char> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const uint32_t size = static_cast<uint32_t>(text.size()) + 1;
    u32(76 + size - 8), u32(0), u32(0xFFFFDDDD), u32(0x00100000), u32(125), u32(32), u32(32), u32(12 + size);
    u32(requestId), u32(result), u32(kLine.mCtiHandlerId), u32(kLine.mApiLineId);
    u32(64), u32(12), u32(1), u32(12);
    u32(type), u32(76), u32(size);
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    return b;
}

TEST_F(SessionLineSettings, TheForwardInformationFrameByteByByte)
{
    struct Case {
        const char* name;
        uint32_t type;
        const char* destination;
        uint32_t result;
        uint32_t wantType;
        const char* wantText;
    };
    const Case cases[] = {
        {"forward all to 2000", 1, "2000", 0, 1, "2000"},
        {"forward all without a destination", 1, "", 0, 0, ""},
        {"busy without a destination", 2, "", 0, 3, ""},
        {"no answer to 2002", 4, "2002", 0, 4, "2002"},
        {"another type: its value, no text", 0, "2000", 0, 0, ""},
        {"a failure travels in the frame", 1, "", 0x8CCC0071, 0, ""},
    };
    uint32_t id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        socket().received.clear();
        CtiLineGetForwardInfoRes a;
        a.mAsyncResp = ++id;
        a.mlength = 3;
        a.mResult = c.result;
        a.mLineHandle = kLine;
        a.mForwardInfo.entry[0] = {CCtiApiAddress(c.destination), c.type};
        a.mForwardInfo.entry[1] = {CCtiApiAddress("2001"), 2};
        a.mForwardInfo.entry[2] = {CCtiApiAddress("2002"), 4};
        sendSignal(a);
        const auto frames = writtenWithPdu(kPduForwardInfo);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].bytes, forwardFrame(id, c.result, c.wantType, c.wantText));
    }
}

TEST_F(SessionLineSettings, AnswersGiveTheirResponseOrTheFailureWithItsText)
{
    struct Case {
        const char* name;
        std::function<SdlSignal*(uint32_t result)> make;
        uint32_t pdu;
        const char* text;
    };
    auto lineAnswer = [](auto* a, uint32_t result) {
        a->mAsyncResp = 77;
        a->mResult = result;
        a->mLineHandle = kLine;
        return a;
    };
    const Case cases[] = {
        {"set forward", [&](uint32_t r) { return lineAnswer(new CtiLineSetForwardRes, r); }, kPduSetForwardResponse, ""},
        {"message waiting", [&](uint32_t r) { return lineAnswer(new CtiLineSetMessageWaitingRes, r); },
         kPduSetMessageWaitingResponse, ""},
        {"ringer", [&](uint32_t r) { return lineAnswer(new CtiLineRingerResp, r); }, kPduRingerResponse,
         "lineRingerResp request failed"},
        {"auto-accept",
         [](uint32_t r) {
             return new CtiLineUpdateAutoAcceptCallStatusRes(r, kLine, static_cast<CtiAutoAcceptCallStatus>(1), 77);
         },
         202, "Auto-accept Change Request has failed "},
        {"intercom speed dial",
         [](uint32_t r) {
             auto* a = new CtiLineChangeIntercomSpeeddialRes(77, SdlProcessId(), r);
             a->mLineHandle = kLine;
             return a;
         },
         225, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t result : {0u, 0x8CCC0074u}) {
            socket().received.clear();
            std::unique_ptr<SdlSignal> a(c.make(result));
            sendSignal(*a);
            if (result == 0) {
                const auto got = writtenWithPdu(c.pdu);
                ASSERT_EQ(got.size(), 1u);
                EXPECT_EQ(got[0].requestId(), 77u);
                EXPECT_EQ(got[0].result(), 0u);
                EXPECT_EQ(got[0].word(40), kLine.mCtiHandlerId);
                EXPECT_EQ(got[0].word(44), kLine.mApiLineId);
            } else {
                EXPECT_TRUE(writtenWithPdu(c.pdu).empty());
                const auto failure = writtenWithPdu(kPduFailure);
                ASSERT_EQ(failure.size(), 1u);
                EXPECT_EQ(failure[0].result(), result);
                EXPECT_EQ(failureText(failure[0]), c.text);
            }
        }
    }
}

TEST_F(SessionLineSettings, AForwardChangeBecomesTheForwardEvent)
{
    CtiLineCfwdNotify n;
    n.mlength = 3;
    n.mLineHandle = kLine;
    n.mForwardInfo.entry[0] = {CCtiApiAddress("2000"), 1};
    n.mForwardInfo.entry[1] = {CCtiApiAddress(""), 3};
    n.mForwardInfo.entry[2] = {CCtiApiAddress(""), 5};
    sendSignal(n);
    const auto got = writtenWithPdu(kPduSetForwardEvent);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].word(32), kLine.mCtiHandlerId);
    EXPECT_EQ(got[0].word(36), kLine.mApiLineId);
}

}  // namespace
}  // namespace session_test
