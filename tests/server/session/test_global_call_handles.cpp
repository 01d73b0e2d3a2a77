// A client's new global call handle: refused while no call-control node is
// current, and call control's answer becomes the client's response, read
// at the offsets of its layout.

#include "signals/SignalsSupplementaryManager.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

constexpr uint32_t kPduAllocateResponse = 12;

class GlobalCallHandles : public CallSession {};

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
