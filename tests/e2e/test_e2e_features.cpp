// What call control reports beyond call states, through the real
// programs: a feature activated at a phone reaches the application that
// registered the feature, with the call the phone is in; a transfer that
// moves a party into another call gives that party's line the call's new
// global call handle; a station's change of a line's auto-accept status
// and its notices of the intercom speed dial reach the applications. The stand-in's supplementary-services process is
// scripted from this test program, a node of its own linked to it.

#include "E2eCalls.h"
#include "E2eStandIn.h"

#include <regex>

#include "Sdl/runtime/SdlByteStream.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStationLine.h"

using namespace e2e;

namespace {

constexpr uint32_t kRegisterFeaturePdu = 152, kRegisterFeatureAnswerPdu = 153;
constexpr uint32_t kUnregisterFeaturePdu = 159, kUnregisterFeatureAnswerPdu = 160;
constexpr uint32_t kFeatureActivatedPdu = 133;
constexpr uint32_t kFeature = 37;
// The event's feature id: "feature activated", whatever was registered.
constexpr uint32_t kFeatureActivated = 20;

// A text the frame refers to by the (offset, size) pair at `at`, without its NUL.
std::string referencedText(const std::string& f, size_t at)
{
    const uint32_t offset = get32(f, at), size = get32(f, at + 4);
    if (size == 0 || offset + size > f.size()) return "<bad reference>";
    return f.substr(offset, size - 1);
}

class Features : public ScriptedCluster {
protected:
    std::vector<std::string> extraStatements() const override { return thirdPhoneStatements(); }

    void SetUp() override
    {
        ScriptedCluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(login(mApp)) << output();
        for (auto [line, phone, number] : {std::tuple{&mA, kPhoneA, kLineA}, std::tuple{&mB, kPhoneB, kLineB},
                                           std::tuple{&mC, kPhoneC, kLineC}}) {
            const auto handle = openLineWhenRegistered(mApp, phone, number);
            ASSERT_TRUE(handle.has_value()) << output();
            *line = {*handle, number};
        }
    }

    // A one-word provider request packed by hand: its answer's result.
    std::optional<uint32_t> featureRequest(uint32_t pdu, uint32_t answerPdu, uint32_t feature)
    {
        const uint32_t id = mApp.nextRequestId++;
        if (!mApp.client.send(qbetest::RequestFrame(pdu, 8, id).word(36, feature).bytes())) return std::nullopt;
        const auto f = mApp.answerTo(id, answerPdu);
        if (!f) return std::nullopt;
        return pduOf(*f) == kPduGenericFailure ? get32(*f, 36) : resultOf(*f);
    }
    // Registers the feature once the server is call control's feature
    // manager, and waits until call control has the registration. A
    // request refused before the server's announcement keeps the feature,
    // which the announcement then registers: a retry after it is refused
    // as already registered.
    bool registerFeature(uint32_t feature)
    {
        constexpr uint32_t kAlreadyRegistered = 0x8CCC00BD;
        std::optional<uint32_t> last;
        if (!eventually([&] {
                last = featureRequest(kRegisterFeaturePdu, kRegisterFeatureAnswerPdu, feature);
                return last == 0u || last == kAlreadyRegistered;
            }, kFrameMs, std::chrono::milliseconds(200))) {
            ADD_FAILURE() << "registration answered " << std::hex << last.value_or(~0u);
            return false;
        }
        return ccGot("SsRegisterFeatActReq");
    }
    bool ccGot(const std::string& signal)
    {
        return eventually([&] { return receivedCount(standIn("Cc"), signal) >= 1; }, kFrameMs,
                          std::chrono::milliseconds(100));
    }
    std::optional<std::string> featureEvent()
    {
        return mApp.await([](const std::string& f) { return pduOf(f) == kFeatureActivatedPdu; });
    }

    // The handle the server gave the registrar for a line when it opened it.
    // The open can reach the registrar after the client's open response:
    // asked again until it has.
    std::optional<CCtiApiLineHandle> localHandleOf(const char* number)
    {
        const std::regex opened(std::string("LH=(\\d+)\\|(\\d+) Line=") + number + "( |$)");
        std::optional<CCtiApiLineHandle> found;
        eventually([&] {
            for (const SimReceived& r : receivedFromServer(standIn("CTIRegistrar")).value_or(std::vector<SimReceived>{})) {
                std::smatch m;
                if (r.signal == "CtiLineOpenLineReq" && std::regex_search(r.fields, m, opened)) {
                    found = CCtiApiLineHandle(static_cast<uint32_t>(std::stoul(m[1])),
                                              static_cast<uint32_t>(std::stoul(m[2])));
                    return true;
                }
            }
            return false;
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        return found;
    }
    // A stand-in process sends the signal to the server's line manager.
    void fromStandIn(const char* process, const SdlSignal& s)
    {
        SdlByteWriter w;
        s.insert(w);
        SimSendSignalReq req;
        req.signalName = s.mSignalName;
        req.bytes = w.bytes();
        req.to(kNode, kCtiApp, "CTIDeviceLineMgr");
        send(req, standIn(process));
    }

    App mApp;
    Line mA, mB, mC;
};

}  // namespace

// A phone in no call: the event names the phone and the reporting node,
// with no call. In a call: the server asks call control about the phone's
// call, and the event carries the call's global handle and its parties.
TEST_P(Features, AFeatureActivatedAtAPhoneReachesTheApplicationThatRegisteredIt)
{
    ASSERT_TRUE(registerFeature(kFeature));
    send(SimFeatureReq(kPhoneC, kFeature), standIn("Cc"));
    const auto idle = featureEvent();
    ASSERT_TRUE(idle.has_value()) << output();
    EXPECT_EQ(get32(*idle, 32), kFeatureActivated);
    EXPECT_EQ(get32(*idle, 36), kNode);
    EXPECT_EQ(get32(*idle, 40), 0u);
    EXPECT_EQ(referencedText(*idle, 44), kPhoneC);

    const auto global = allocateGlobalCallHandle(mApp);
    ASSERT_TRUE(global.has_value());
    const auto calls = answeredCall(mApp, global, mA, mB);
    ASSERT_TRUE(calls.has_value());
    send(SimFeatureReq(kPhoneA, kFeature), standIn("Cc"));
    const auto inCall = featureEvent();
    ASSERT_TRUE(inCall.has_value()) << output();
    EXPECT_EQ(get32(*inCall, 32), kFeatureActivated);
    EXPECT_EQ(Handle(get32(*inCall, 36), get32(*inCall, 40)), *global);
    EXPECT_EQ(referencedText(*inCall, 44), kPhoneA);
    EXPECT_EQ(receivedCount(standIn("Cc"), "SsCallInfoReq"), 1);

    // Unregistered, the feature reaches call control's books no more.
    EXPECT_EQ(featureRequest(kUnregisterFeaturePdu, kUnregisterFeatureAnswerPdu, kFeature), 0u);
    EXPECT_TRUE(ccGot("SsUnregisterFeatActReq"));
    callRequest(mApp, "LineCallDisconnectRequest", mA, calls->first);
    EXPECT_TRUE(state(mApp, mB, kIdle, calls->second));
}

// 1001 talks to 1002, consults 1003 and transfers: 1003's leg joins the
// first call, and its line hears that call's global handle.
TEST_P(Features, ATransferGivesTheMovedPartysLineTheCallsGlobalHandle)
{
    const auto global = allocateGlobalCallHandle(mApp);
    ASSERT_TRUE(global.has_value());
    const auto calls = answeredCall(mApp, global, mA, mB);
    ASSERT_TRUE(calls.has_value());
    Handle atC{0, 0};
    const auto consult =
        consultCall(mApp, allocateGlobalCallHandle(mApp), "LineCallSetupTransferRequest", mA, calls->first, mC, &atC);
    ASSERT_TRUE(consult.has_value());
    callRequest(mApp, "LineCallCompleteTransferRequest", mA, calls->first,
                qbetest::Message().with("mConsultCallHandle", consult->first, consult->second));
    const auto changed = mApp.awaitMessage("LineCallGlobalCallHandleChangedEvent");
    ASSERT_TRUE(changed.has_value()) << output();
    EXPECT_EQ(changed->handle("mApiLineHandle"), mC.handle);
    EXPECT_EQ(changed->handle("mApiCallHandle"), atC);
    EXPECT_EQ(changed->handle("mNewGlobalCallHandle"), *global);
    callRequest(mApp, "LineCallDisconnectRequest", mC, atC);
    EXPECT_TRUE(state(mApp, mB, kIdle));
}

// The station reports line 1001's auto-accept switched on: the
// application hears it on that line, though it could not ask for it there.
TEST_P(Features, AStationsAutoAcceptChangeReachesTheApplication)
{
    const auto local = localHandleOf(kLineA);
    ASSERT_TRUE(local.has_value());
    CtiLineAutoAcceptCallStatusChangeNotify n;
    n.mLineHandle = *local;
    n.mAutoAcceptCallStatus = static_cast<CtiAutoAcceptCallStatus>(1);
    fromStandIn("CTIRegistrar", n);
    const auto event = mApp.awaitMessage("LineChangeAutoAcceptCallStatusEvent");
    ASSERT_TRUE(event.has_value()) << output();
    EXPECT_EQ(event->handle("mApiLineHandle"), mA.handle);
    EXPECT_EQ(event->word("mAutoAcceptCallStatus"), 1u);
}

// Two applications have line 1001 open. A failed restoration of the
// speed dial reaches only the application the station names; a changed
// speed dial reaches both, after it, from the same station in order.
TEST_P(Features, AStationsIntercomSpeedDialNoticesReachTheirApplications)
{
    App other;
    ASSERT_TRUE(login(other)) << output();
    const auto otherLine = openLineWhenRegistered(other, kPhoneA, kLineA);
    ASSERT_TRUE(otherLine.has_value()) << output();
    const auto local = localHandleOf(kLineA);
    ASSERT_TRUE(local.has_value());

    CtiLineIntercomSpeeddialRestorationFailedNotify failed;
    failed.mLineHandle = *local;
    failed.mAppLineHandle = CCtiApiLineHandle(mA.handle.first, mA.handle.second);
    failed.mReason = 7;
    fromStandIn("CTIRegistrar", failed);
    CtiLineIntercomSpeeddialChangeNotify changed;
    changed.mLineHandle = *local;
    changed.mCurrIntercomSpeeddial.mSpeeddial = kLineB;
    fromStandIn("CTIRegistrar", changed);

    const auto named = mApp.awaitMessage("LineIntercomSpeeddialRestorationFailedEvent");
    ASSERT_TRUE(named.has_value()) << output();
    EXPECT_EQ(named->handle("mApiLineHandle"), mA.handle);
    // Any reason but 0 goes out as 1.
    EXPECT_EQ(named->word("mReason"), 1u);
    for (App* app : {&mApp, &other}) {
        const auto event = app->awaitMessage("LineIntercomSpeeddialChangedEvent");
        ASSERT_TRUE(event.has_value()) << output();
        EXPECT_EQ(event->text("mCurrentIntercomSpeeddial.mSpeeddial"), kLineB);
    }
    for (const std::string& f : other.unread)
        EXPECT_NE(pduOf(f), pdu("LineIntercomSpeeddialRestorationFailedEvent")) << "the other application heard it";
}

INSTANTIATE_TEST_SUITE_P(Embedded, Features, testing::Values(plexor::test::Backend::SQLite));
