// A client's new global call handle: refused while no call-control node is
// current, asked again of the next node when its node's link goes before
// it answers, and call control's answer becomes the client's response, read
// at the offsets of its layout.

#include "Sdl/link/SdlLinkSignals.h"
#include "signals/SignalsSupplementaryManager.h"
#include "tests/server/managers/RecordingLinks.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

constexpr uint32_t kPduAllocateResponse = 12;

class GlobalCallHandles : public CallSession {
protected:
    void SetUp() override
    {
        rt.installed.use(&SdlRuntimeServices::linkControl, &links);
        CallSession::SetUp();
    }
    template <class S>
    void link(uint32_t node)
    {
        S notice;
        notice.sdlLinkId.nodeId = node;
        sendSignal(notice);
    }
    void ask(uint32_t sequence, uint32_t callType)
    {
        GlobalCallHandleReq request;
        request.varSequenceNumber = sequence;
        request.ctiData = callType;
        sendSignal(request);
    }
    // The requests call control on that node was asked, as (sequence, call type).
    std::vector<std::pair<uint32_t, uint32_t>> askedOf(uint32_t node)
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const GlobalCallHandleReq* r : links.toProcess<GlobalCallHandleReq>(SdlProcessId(node, 100, "Cc", 0, 1)))
            out.emplace_back(r->varSequenceNumber, r->ctiData);
        return out;
    }
    void answer(uint32_t sequence, uint32_t node)
    {
        GlobalCallHandleRes a;
        a.varSequenceNumber = sequence;
        a.varDorvaneId = node;
        a.varCallId = 0x02000040 + sequence;
        sendSignal(a);
    }

    servertest::RecordingLinks links;
};

using Asked = std::vector<std::pair<uint32_t, uint32_t>>;

struct AnswerCase {
    const char* name;
    uint32_t callType;
    uint32_t node;       // the node call control names
    uint32_t callId;
    uint32_t wordAt40;   // the node the client hears
};

const AnswerCase kAnswers[] = {
    {"a normal call keeps call control's node", 0, 2, 0x02000031, 2},
    {"an announcement call keeps it too", 3, 7, 44, 7},
    {"a persistent call's handle names no node", 1, 2, 0x02000032, 0xFFFFFFFF},
};

}  // namespace

TEST_F(GlobalCallHandles, WithNoCurrentCallControlNodeTheRequestIsRefused)
{
    GlobalCallHandleReq request;
    request.varSequenceNumber = 41;
    sendSignal(request);
    const Written w = onlyFrame(kPduFailure);
    EXPECT_EQ(w.requestId(), 41u);
    EXPECT_EQ(w.result(), 0x8CCC0017u);
    EXPECT_EQ(failureText(w), "Dorvane Not Available");
}

TEST_F(GlobalCallHandles, CallControlsAnswerBecomesTheClientsResponse)
{
    for (const AnswerCase& c : kAnswers) {
        SCOPED_TRACE(c.name);
        clearAll();
        GlobalCallHandleRes answer;
        answer.varSequenceNumber = 52;
        answer.ctiData = c.callType;
        answer.varDorvaneId = c.node;
        answer.varCallId = c.callId;
        sendSignal(answer);
        const Written w = onlyFrame(kPduAllocateResponse);
        ASSERT_EQ(w.bytes.size(), 48u);
        EXPECT_EQ(w.requestId(), 52u);
        EXPECT_EQ(w.result(), 0u);
        EXPECT_EQ(w.word(40), c.wordAt40);
        EXPECT_EQ(w.word(44), c.callId);
    }
}

TEST_F(GlobalCallHandles, ARequestWhoseNodesLinkGoesIsAskedOfTheNextNodeOrRefused)
{
    link<SdlLinkISV>(2);
    link<SdlLinkISV>(3);
    ask(61, 0);
    ask(62, 3);
    ask(63, 0);
    EXPECT_EQ(askedOf(2), (Asked{{61, 0}, {62, 3}, {63, 0}}));
    answer(62, 2);

    // Node 2's link goes with two answers owed: both are asked of node 3,
    // the answered one is not asked again.
    link<SdlLinkOOS>(2);
    EXPECT_EQ(askedOf(3), (Asked{{61, 0}, {63, 0}}));
    answer(61, 3);
    EXPECT_EQ(writtenWithPdu(kPduAllocateResponse).size(), 2u);
    EXPECT_TRUE(writtenWithPdu(kPduFailure).empty());

    // With no node left the one still owed is refused, once.
    link<SdlLinkOOS>(3);
    const Written w = onlyFrame(kPduFailure);
    EXPECT_EQ(w.requestId(), 63u);
    EXPECT_EQ(w.result(), 0x8CCC0017u);
    link<SdlLinkOOS>(3);
    EXPECT_EQ(writtenWithPdu(kPduFailure).size(), 1u);
    EXPECT_EQ(links.sent.size(), 5u);
}

// A request no node answers fails with a time-out at the request timer,
// counted from its first ask, and only once: a late answer, another link
// loss or another turn of the clock sends nothing more. One timeline, kept
// within the session's heartbeat.
TEST_F(GlobalCallHandles, ARequestNoNodeAnswersFailsOnceWithATimeOutAtTheRequestTimer)
{
    link<SdlLinkISV>(2);
    link<SdlLinkISV>(3);
    // The session's request timer, or the service's while it has none.
    const unsigned seconds = session()->requestTimerSeconds();
    const int64_t timerMs = static_cast<int64_t>(seconds ? seconds : kRequestTimeout) * 1000;
    const auto failures = [&] {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const Written& w : writtenWithPdu(kPduFailure)) out.emplace_back(w.requestId(), w.result());
        return out;
    };
    const auto answered = [&] {
        std::vector<uint32_t> out;
        for (const Written& w : writtenWithPdu(kPduAllocateResponse)) out.push_back(w.requestId());
        return out;
    };
    using Failed = std::vector<std::pair<uint32_t, uint32_t>>;
    constexpr uint32_t kTimeOut = 0x8CCC0001;

    ask(71, 0);
    ask(72, 3);
    ask(90, 0);
    answer(90, 2);
    advanceMs(timerMs / 2);
    // Node 2's link goes: both owed are asked of node 3, which stays
    // silent, as it does for one asked of it first now.
    link<SdlLinkOOS>(2);
    ask(73, 0);
    EXPECT_EQ(askedOf(3), (Asked{{71, 0}, {72, 3}, {73, 0}}));
    EXPECT_TRUE(failures().empty());

    advanceThrough(timerMs - timerMs / 2);
    EXPECT_EQ(failures(), (Failed{{71, kTimeOut}, {72, kTimeOut}}));
    answer(72, 3);
    advanceThrough(timerMs / 2);
    EXPECT_EQ(failures(), (Failed{{71, kTimeOut}, {72, kTimeOut}, {73, kTimeOut}}));

    // Nothing is owed now: the last link's loss refuses nothing, the
    // clock sends nothing, and only the one answered in time was answered.
    link<SdlLinkOOS>(3);
    link<SdlLinkISV>(2);
    advanceThrough(timerMs);
    EXPECT_EQ(failures().size(), 3u);
    EXPECT_EQ(answered(), (std::vector<uint32_t>{90}));

    // A number that timed out before, asked again, is answered.
    ask(72, 0);
    answer(72, 2);
    EXPECT_EQ(answered(), (std::vector<uint32_t>{90, 72}));
}
