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
