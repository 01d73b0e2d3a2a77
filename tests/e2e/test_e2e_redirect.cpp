// Redirects as a CTI application asks for them of the real programs: a call
// between the seeded lines at the stand-in, redirected from the line it
// rings; what the server asks of the stand-in's call control on the way,
// the session's own checks, call control's refusals and their retries, and
// a call whose call-control node fails while it is being redirected. This
// test program is a node of its own linked to the stand-in, from where it
// scripts call control's answers and reads back what it received.

#include "E2eCalls.h"
#include "E2eStandIn.h"

using namespace e2e;

namespace {

constexpr uint32_t kModifyNotAllowed = 0x8CCC00C7;
constexpr uint32_t kBusyAfterRetries = 0x8CCC003B;
constexpr uint32_t kCallInfoCode2 = 0x8CCC003E;
constexpr uint32_t kStillOrphaned = 0x8CCC0105;
constexpr uint32_t kRedirectFailure = 0x8CCC0031;
// Call control's redirect error 1, an unallocated number, as the application gets it.
constexpr uint32_t kRedirectUnallocated = kRedirectFailure + 1;
constexpr uint32_t kRedirectErrBusy = 10;
constexpr uint32_t kRedirectErrRetry = 8;
constexpr const char* kLineManager = "CTIDeviceLineMgr";

bool isCallState(const std::string& f)
{
    return pduOf(f) == pdu("LineCallStateChangedEvent") || pduOf(f) == pdu("LineCallStateChangedEvent_V2");
}

class Redirects : public ScriptedCluster {
protected:
    void SetUp() override
    {
        ScriptedCluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(login(mApp)) << output();
        const auto a = openLineInService(mApp, kPhoneA, kLineA);
        const auto b = openLineInService(mApp, kPhoneB, kLineB);
        ASSERT_TRUE(a && b) << output();
        mA = *a;
        mB = *b;
    }

    void toStandIn(const SdlSignal& s, const char* process) { send(s, standIn(process)); }
    // The signals "Cc" received from the device/line manager, one a line,
    // and their one-line dumps.
    std::vector<SimReceived> received()
    {
        std::vector<SimReceived> out;
        for (const SimReceived& r : receivedFromServer(standIn("Cc")).value_or(std::vector<SimReceived>{}))
            if (r.process == kLineManager) out.push_back(r);
        return out;
    }
    std::vector<SimReceived> receivedOf(const std::string& signal)
    {
        std::vector<SimReceived> out;
        for (const SimReceived& r : received())
            if (r.signal == signal) out.push_back(r);
        return out;
    }
    // Waits until "Cc" has received this many of the signal.
    bool standInGot(const std::string& signal, size_t count)
    {
        size_t last = 0;
        const bool ok = eventually([&] { return (last = receivedOf(signal).size()) >= count; }, kFrameMs,
                                   std::chrono::milliseconds(50));
        EXPECT_TRUE(ok) << signal << ": " << last << " of " << count;
        return ok;
    }
    // Scripts "Cc" and waits until it has taken the script.
    void script(const SdlSignal& s)
    {
        toStandIn(s, "Cc");
        received();
    }

    // 1001 calls 1002, which rings: the call's handle on 1002's line.
    std::optional<Handle> ringB()
    {
        const auto global = allocateGlobalCallHandle(mApp);
        if (!global) return std::nullopt;
        const auto answer = mApp.request("LineInitiateCallRequest",
                                         qbetest::Message()
                                             .with("mApiLineHandle", mA.first, mA.second)
                                             .with("mGlobalCallHandle", global->first, global->second)
                                             .with("mDestinationAddr", kLineB),
                                         "LineInitiateCallResponse");
        if (!answer || resultOf(*answer) != 0) return std::nullopt;
        const auto f = mApp.await([&](const std::string& f) {
            return pduOf(f) == pdu("LineNewCallEvent") && get32(f, 32) == mB.first && get32(f, 36) == mB.second;
        });
        if (!f) return std::nullopt;
        EXPECT_EQ(get32(*f, 92), kOffering);
        return Handle{get32(*f, 52), get32(*f, 56)};
    }
    // Sends the redirect of the call on 1002's line; its request id.
    uint32_t sendRedirect(Handle call, qbetest::Message more = {})
    {
        const uint32_t id = mApp.nextRequestId++;
        more.with("mApiRequestID", id)
            .with("mApiLineHandle", mB.first, mB.second)
            .with("mApiCallHandle", call.first, call.second);
        if (!more.texts.count("mDestinationAddr")) more.with("mDestinationAddr", kLineA);
        if (!more.words.count("mFeaturePriority")) more.with("mFeaturePriority", 1u);
        EXPECT_TRUE(mApp.client.send(qbetest::encode("LineCallRedirectRequest", more)));
        return id;
    }
    // The answer's result: 0 for the response, the code of a failure.
    std::optional<uint32_t> answerOf(uint32_t id, int ms = kFrameMs)
    {
        const auto f = mApp.answerTo(id, pdu("LineCallRedirectResponse"), ms);
        if (!f) return std::nullopt;
        return pduOf(*f) == kPduGenericFailure ? get32(*f, 36) : resultOf(*f);
    }

    App mApp;
    Handle mA{0, 0}, mB{0, 0};
};

// The ringing call is redirected: the server asks call control for the
// call's information under the redirect's key, then for the redirect of
// the caller's party, and answers the application; the call leaves 1002.
TEST_P(Redirects, ARingingCallIsRedirectedThroughCallControl)
{
    const auto call = ringB();
    ASSERT_TRUE(call.has_value());
    const uint32_t id = sendRedirect(*call);
    EXPECT_EQ(answerOf(id), 0u);
    const auto all = received();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2].signal, "SsCallInfoReq");
    EXPECT_EQ(all.back().signal, "SsRedirectCallReq");
    EXPECT_NE(all.back().fields.find("priDn:ti=1nd=1001pi"), std::string::npos) << all.back().fields;
    EXPECT_TRUE(mApp.await([&](const std::string& f) {
        return isCallState(f) && get32(f, 32) == mB.first && get32(f, 36) == mB.second && get32(f, 48) == kIdle;
    }).has_value());
}

// The session bounds the destination and the priority and checks the
// right to modify the calling number before the request goes on.
TEST_P(Redirects, TheSessionsChecksShapeTheRequest)
{
    const auto call = ringB();
    ASSERT_TRUE(call.has_value());
    uint32_t id = sendRedirect(*call, qbetest::Message().with("mModifiedCallingType", 2u));
    EXPECT_EQ(answerOf(id), kModifyNotAllowed);
    EXPECT_TRUE(receivedOf("SsCallInfoReq").empty());

    // Sixty digits reach call control cut to the party number's 48;
    // priority 4 becomes 1.
    const std::string sixty(60, '9');
    id = sendRedirect(*call, qbetest::Message().with("mDestinationAddr", sixty).with("mFeaturePriority", 4u));
    EXPECT_EQ(answerOf(id), kRedirectUnallocated);
    const auto sent = receivedOf("SsRedirectCallReq");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].fields.find("nd=" + std::string(48, '9') + "pi"), std::string::npos) << sent[0].fields;
    EXPECT_EQ(sent[0].fields.find(std::string(49, '9')), std::string::npos) << sent[0].fields;
    EXPECT_NE(sent[0].fields.find("featurePriority =1"), std::string::npos) << sent[0].fields;

    id = sendRedirect(*call, qbetest::Message().with("mModifiedCallingType", 0u).with("mFeaturePriority", 3u));
    EXPECT_EQ(answerOf(id), 0u);
    const auto last = receivedOf("SsRedirectCallReq");
    ASSERT_EQ(last.size(), 2u);
    EXPECT_NE(last[1].fields.find("featurePriority =3"), std::string::npos) << last[1].fields;
}

// Call control's "busy" is retried three times, then reaches the
// application; its "try again" twice and then done succeeds. A
// call-information refusal ends the redirect with its code.
TEST_P(Redirects, RefusalsAreRetriedThenAnswered)
{
    const auto call = ringB();
    ASSERT_TRUE(call.has_value());
    SimRedirectScriptReq busy;
    busy.error() = kRedirectErrBusy;
    busy.times() = 4;
    script(busy);
    uint32_t id = sendRedirect(*call);
    EXPECT_EQ(answerOf(id), kBusyAfterRetries);
    EXPECT_EQ(receivedOf("SsRedirectCallReq").size(), 4u);
    EXPECT_EQ(receivedOf("SsCallInfoReq").size(), 4u);

    script(SimScriptReq("SsCallInfoReq", 1).withResult(2));
    id = sendRedirect(*call);
    EXPECT_EQ(answerOf(id), kCallInfoCode2);
    EXPECT_EQ(receivedOf("SsRedirectCallReq").size(), 4u);
    script(SimScriptReq("SsCallInfoReq", 1));

    SimRedirectScriptReq again;
    again.error() = kRedirectErrRetry;
    again.times() = 2;
    script(again);
    id = sendRedirect(*call);
    EXPECT_EQ(answerOf(id), 0u);
    EXPECT_EQ(receivedOf("SsRedirectCallReq").size(), 7u);
}

// Call control's node fails while the call is redirected: the redirect
// waits, and when the call resumes on the node that took it over it is
// asked again at once; the application hears of neither.
TEST_P(Redirects, ARedirectOfAnOrphanedCallIsRetriedWhenItResumes)
{
    const auto call = ringB();
    ASSERT_TRUE(call.has_value());
    script(SimScriptReq("SsCallInfoReq", 0));
    const uint32_t id = sendRedirect(*call);
    ASSERT_TRUE(standInGot("SsCallInfoReq", 1));
    toStandIn(SimDeviceReq(kPhoneB, SimDeviceReq::OrphanPause, 1), "CTIRegistrar");
    script(SimScriptReq("SsCallInfoReq", 1));
    toStandIn(SimDeviceReq(kPhoneB, SimDeviceReq::MoveCalls, kNode), "CTIRegistrar");
    toStandIn(SimDeviceReq(kPhoneB, SimDeviceReq::OrphanResume), "CTIRegistrar");
    EXPECT_EQ(answerOf(id), 0u);
    EXPECT_EQ(receivedOf("SsCallInfoReq").size(), 2u);
    EXPECT_FALSE(mApp.hears("CallOrphanStatusEvent", 500));
}

// A redirect asked for while its call is paused waits for the resume, and
// fails when the call is still paused half a second later.
TEST_P(Redirects, ARedirectOfAPausedCallFailsWhenItDoesNotResume)
{
    const auto call = ringB();
    ASSERT_TRUE(call.has_value());
    toStandIn(SimDeviceReq(kPhoneB, SimDeviceReq::OrphanPause, 1), "CTIRegistrar");
    // The stand-in has sent the pause once it answers what came after it,
    // and the server has it once an answer sent later has come back.
    received();
    EXPECT_TRUE(allocateGlobalCallHandle(mApp).has_value());
    const uint32_t id = sendRedirect(*call);
    EXPECT_EQ(answerOf(id), kStillOrphaned);
    EXPECT_TRUE(receivedOf("SsCallInfoReq").empty());
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Embedded, Redirects, testing::Values(plexor::test::Backend::SQLite));
