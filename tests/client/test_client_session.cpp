// The client library against the real server: a login in the protected
// form, the heartbeat interval it agreed, the requests of a call's life with
// their typed answers, the call's events in order, a refusal with the
// server's code and text, and a login refused for its password.

#include "client/ClientObjects.h"
#include "tests/client/ClientCluster.h"

namespace {

using namespace clienttest;
using plexorclient::Failure;

// The flag list is a macro that applies its argument to a flag's name, so a flag added to that
// list is switched on here too, with no edit to this function.
CCtiApiLineEventFilter everyEvent()
{
    CCtiApiLineEventFilter f;
#define PLEXOR_TEST_ON(flag) f.flag = true;
    CTI_LINE_EVENT_FILTER_FLAGS(PLEXOR_TEST_ON)
#undef PLEXOR_TEST_ON
    return f;
}

// The helpers return an empty optional or false instead of ending the test, so a caller has to
// check the result before it uses a handle.
class ClientSession : public ClientCluster {
protected:
    // The line opened once its phone has registered.
    std::optional<CCtiApiLineHandle> openLine(plexorclient::Session& s, const char* device, const char* number)
    {
        std::optional<CCtiApiLineHandle> handle;
        // A refusal is tried again every 200 ms until kListeningMs runs out, as the phone may not
        // have registered yet. Success or a failure of another kind ends the wait at once; the
        // result of the wait itself is dropped, because the optional already tells the outcome.
        eventually([&] {
            CCtiApiLineOpenRequest open;
            open.mDeviceName = device;
            open.mLineName = number;
            open.mLineEventFilter = everyEvent();
            auto r = s.call<CCtiApiLineOpenResponse>(open);
            if (r) handle = r->mApiLineHandle;
            return r || r.failure().kind != Failure::Kind::Refused;
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which a function
        // returning an optional can't do.
        EXPECT_TRUE(handle) << number << output();
        return handle;
    }
    std::optional<CCtiApiGlobalCallHandle> globalHandle(plexorclient::Session& s)
    {
        std::optional<CCtiApiGlobalCallHandle> handle;
        eventually([&] {
            CCtiApiAllocateGlobalCallHandleRequest r;
            auto a = s.call<CCtiApiAllocateGlobalCallHandleResponse>(r);
            if (a) handle = a->mGlobalCallHandle;
            // One code alone is worth another try, 0x8CCC0017; any other failure stops the loop
            // and leaves the handle empty.
            return a || a.failure().code != 0x8CCC0017;
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        return handle;
    }
    // The next state of the call on the line, the events on the way kept.
    bool reaches(plexorclient::Session& s, const CCtiApiLineHandle& line, std::optional<CCtiApiCallHandle> call,
                 CtiCallState state)
    {
        // With no call given, any call on the line matches. A new-call event carries a state as
        // well, so it is shut out by its id: a call that is first announced in the wanted state
        // doesn't count as having reached it.
        auto e = s.awaitEvent(
            [&](const CCtiApiObject& o) {
                const auto c = plexorclient::callStateOf(o);
                return c && o.mApiObjectID != CtiApiObjectID_LineNewCallEvent && c->line == line &&
                       (!call || c->call == *call) && c->state == uint32_t{state};
            },
            kWait);
        return e != nullptr;
    }
};

// One session opens both ends, so the events of both arrive in the same stream and are told apart
// by their line handle.
TEST_F(ClientSession, ACallIsMadeAnsweredHeldRetrievedAndClearedThroughTheLibrary)
{
    plexorclient::Session s;
    ASSERT_TRUE(openSession(s));
    EXPECT_GT(s.info().heartbeatSeconds, 0u);
    EXPECT_FALSE(s.info().serverVersion.empty());

    const auto a = openLine(s, e2e::kPhoneA, e2e::kLineA);
    const auto b = openLine(s, e2e::kPhoneB, e2e::kLineB);
    ASSERT_TRUE(a && b);
    const auto global = globalHandle(s);
    ASSERT_TRUE(global);

    CCtiApiLineInitiateCallRequest initiate;
    initiate.mApiLineHandle = *a;
    initiate.mGlobalCallHandle = *global;
    initiate.mDestinationAddr = e2e::kLineB;
    auto made = s.call<CCtiApiLineInitiateCallResponse>(initiate);
    ASSERT_TRUE(made) << made.failure().text;
    // Read from the test's own object: the call has to number the request in place, not a copy of
    // it.
    EXPECT_NE(initiate.mApiRequestID, 0u);
    auto offered = s.awaitEvent(
        [&](const CCtiApiObject& o) {
            // The cast tests the type as well as reading the handle, and the static_casts further
            // down rely on it.
            const auto* n = dynamic_cast<const CCtiApiLineNewCallEvent*>(&o);
            return n && n->mApiLineHandle == *b;
        },
        kWait);
    ASSERT_TRUE(offered);
    // The far end's call handle is learned from this event. None is kept for the calling end,
    // which is why the waits on line a pass nullopt.
    const CCtiApiCallHandle atB = static_cast<const CCtiApiLineNewCallEvent&>(*offered).mCallHandle;
    EXPECT_EQ(static_cast<const CCtiApiLineNewCallEvent&>(*offered).mState, CtiOfferingState);

    CCtiApiLineCallAnswerRequest answer;
    answer.mApiLineHandle = *b;
    answer.mApiCallHandle = atB;
    ASSERT_TRUE(s.call<CCtiApiLineCallAnswerResponse>(answer));
    // The answer's response doesn't show the state; that comes as an event. Both ends must be
    // connected before the hold, so a miss ends the test here.
    ASSERT_TRUE(reaches(s, *b, atB, CtiConnectedState));
    ASSERT_TRUE(reaches(s, *a, std::nullopt, CtiConnectedState));

    CCtiApiLineCallHoldRequest hold;
    hold.mApiLineHandle = *b;
    hold.mApiCallHandle = atB;
    ASSERT_TRUE(s.call<CCtiApiLineCallHoldResponse>(hold));
    EXPECT_TRUE(reaches(s, *b, atB, CtiOnholdState));
    CCtiApiLineCallUnHoldRequest retrieve;
    retrieve.mApiLineHandle = *b;
    retrieve.mApiCallHandle = atB;
    ASSERT_TRUE(s.call<CCtiApiLineCallUnHoldResponse>(retrieve));
    EXPECT_TRUE(reaches(s, *b, atB, CtiConnectedState));

    CCtiApiLineCallPlayDTMFRequest digits;
    digits.mApiLineHandle = *b;
    digits.mApiCallHandle = atB;
    // The request takes key codes, not characters. dtmfCode gives an optional, dereferenced
    // unchecked because these three are keypad keys.
    const unsigned char keys[] = {*plexorclient::dtmfCode('1'), *plexorclient::dtmfCode('2'), *plexorclient::dtmfCode('#')};
    digits.mDtmfDigits.set(keys, 3);
    digits.mDigitCount = 3;
    auto played = s.call<CCtiApiLineCallPlayDTMFResponse>(digits);
    EXPECT_TRUE(played) << played.failure().text;
    // The far end hears them, each as its key's code.
    for (unsigned char key : keys) {
        // The predicate is the same on every turn, so the loop relies on awaitEvent handing over a
        // matched event once and in order of arrival: the code of 1, then of 2, then of #.
        auto heard = s.awaitEvent(
            [&](const CCtiApiObject& o) { return o.mApiObjectID == CtiApiObjectID_LineCallDTMFEvent; }, kWait);
        ASSERT_TRUE(heard);
        EXPECT_EQ(static_cast<const CCtiApiLineCallDTMFEvent&>(*heard).mDigit, key);
    }

    CCtiApiLineCallDisconnectRequest hangup;
    hangup.mApiLineHandle = *b;
    hangup.mApiCallHandle = atB;
    ASSERT_TRUE(s.call<CCtiApiLineCallDisconnectResponse>(hangup));
    EXPECT_TRUE(reaches(s, *b, atB, CtiIdleState));
    // Hanging up at b must clear the calling end too, though no request was sent for it.
    EXPECT_TRUE(reaches(s, *a, std::nullopt, CtiIdleState));

    // The line settings: message waiting on and off, forwarding set and cleared.
    for (uint32_t lamp : {2u, 1u}) {
        CCtiApiLineSetMessageWaitingRequest mwi;
        mwi.mApiLineHandle = *b;
        mwi.mLineName = e2e::kLineB;
        mwi.mLampMode = lamp;
        auto r = s.call<CCtiApiLineSetMessageWaitingResponse>(mwi);
        EXPECT_TRUE(r) << r.failure().text;
    }
    for (const char* to : {e2e::kLineC, ""}) {
        CCtiApiLineSetForwardRequest fwd;
        fwd.mApiLineHandle = *b;
        fwd.mlength = 1;
        // The first character decides: a number gives type 1, an empty address type 0. Just entry
        // 0 is filled in, matching the length of 1.
        fwd.mCallForwardInfo[0].mcfwdType = *to ? 1 : 0;
        fwd.mCallForwardInfo[0].mForwardAddr = to;
        auto r = s.call<CCtiApiLineSetForwardResponse>(fwd);
        EXPECT_TRUE(r) << r.failure().text;
    }

    // Another session's line handle is unknown here: refused with the
    // server's code, and its name.
    CCtiApiLineCallAnswerRequest stranger;
    // The handler id stays as it was and the line id alone is moved, so id 5 would become 1005,
    // which is neither of the lines opened above.
    stranger.mApiLineHandle = CCtiApiLineHandle(a->mCtiHandlerId, a->mApiLineId + 1000);
    // Sent with the untyped form, since no answer but a failure is expected.
    auto refused = s.request(stranger);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().kind, Failure::Kind::Refused);
    EXPECT_EQ(refused.failure().code, 0x8CCC0071u);
    EXPECT_STREQ(plexorclient::resultName(refused.failure().code), "CTIERR_INVALID_LINE_HANDLE");
    s.close();
    EXPECT_FALSE(s.isOpen());

    // A wrong password is a login failure with the server's code.
    plexorclient::Session wrong;
    // The added letter makes the password differ from the real one whatever that is.
    EXPECT_FALSE(wrong.open(options(), {"ctiapp", mPassword + "x"}));
    EXPECT_EQ(wrong.failure().kind, Failure::Kind::Login) << wrong.failure().text;
    // A code other than zero shows that the server itself turned the login down, not that the
    // connection failed.
    EXPECT_NE(wrong.failure().code, 0u);
    EXPECT_NE(wrong.failure().text.find("refused"), std::string::npos) << wrong.failure().text;
    EXPECT_FALSE(wrong.isOpen());
}

}  // namespace
