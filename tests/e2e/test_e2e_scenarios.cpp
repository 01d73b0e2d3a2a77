// The scenarios a CTI application meets, on one cluster per suite: two
// applications with the seeded phones' lines open (and a third phone's),
// calls between them at the stand-in, a call blind-transferred, redirected,
// parked and taken back, and picked up in its group, the failures of a real
// cluster (a busy line, an unknown number, call control that stays silent,
// a line not opened), the loss of the link to the node that hosts the
// phones, and the same on PostgreSQL and over TLS.

#include "E2eShared.h"

using namespace e2e;

namespace {

constexpr uint32_t kTimedOut = 0x8CCC0001;
constexpr uint32_t kUnknownDevice = 0x8CCC0004;
constexpr uint32_t kLineNotOpen = 0x8CCC0071;
constexpr uint32_t kUnrecognizablePdu = 0x8CCC0051;
constexpr uint32_t kPduBlindTransfer = 56;
constexpr uint32_t kDeflection = 0, kBlindTransfer = 1;
constexpr uint32_t kReasonPickup = 11, kReasonUnpark = 16;
constexpr uint32_t kParked = 2;
constexpr const char* kPickupGroup = "3000";
constexpr const char* kPartition = "Demo_PT";
// A call's calling and called numbers.
using Parties = std::pair<std::string, std::string>;

// The cluster of the scenarios: a third phone, the script link, and two
// logged-in applications, the first with lines A, B and C open, the second
// with A and B.
class ScenarioCluster : public Cluster {
public:
    plexor::test::Backend backend() const override { return plexor::test::Backend::SQLite; }
    // Line 1002 is busy while it has a call.
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out = thirdPhoneStatements();
        out.push_back("UPDATE DeviceNumPlanMap SET BusyTrigger = 1 WHERE fkNumPlan = (SELECT pkid FROM NumPlan WHERE "
                      "DNOrPattern = '1002')");
        return out;
    }
    std::vector<std::string> simArguments() override { return mScript.simArguments(); }

    void SetUp() override
    {
        ASSERT_TRUE(mScript.start());
        Cluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(mScript.link(kNode, mHostAddress, mDvnPort)) << "no link to the stand-in";
        ASSERT_TRUE(login(first)) << output();
        ASSERT_TRUE(login(second)) << output();
        for (auto [line, phone, number] : {std::tuple{&a, kPhoneA, kLineA}, std::tuple{&b, kPhoneB, kLineB},
                                           std::tuple{&c, kPhoneC, kLineC}}) {
            const auto handle = openLineWhenRegistered(first, phone, number);
            ASSERT_TRUE(handle.has_value()) << output();
            *line = {*handle, number};
        }
        for (auto [line, phone, number] : {std::tuple{&a2, kPhoneA, kLineA}, std::tuple{&b2, kPhoneB, kLineB}}) {
            const auto handle = openLineWhenRegistered(second, phone, number);
            ASSERT_TRUE(handle.has_value()) << output();
            *line = {*handle, number};
        }
    }
    void TearDown() override
    {
        Cluster::TearDown();
        mScript.stop();
    }
    using Cluster::allocateGlobalCallHandle;

    // from dials to's number and to answers: the call's handle on each
    // line once both are connected, as the first application hears them.
    std::optional<std::pair<Handle, Handle>> connect(const Line& from, const Line& to)
    {
        return answeredCall(first, allocateGlobalCallHandle(first), from, to);
    }
    // The caller hangs up; both lines hear the call go idle.
    void hangUp(const Line& from, const Line& to, std::pair<Handle, Handle> calls)
    {
        callRequest(first, "LineCallDisconnectRequest", from, calls.first);
        EXPECT_TRUE(state(first, from, kIdle, calls.first));
        EXPECT_TRUE(state(first, to, kIdle, calls.second));
    }
    // The line's call hears its other party change: the numbers the event
    // names, the calling and the called.
    Parties partiesChanged(App& app, const Line& line, Handle call)
    {
        const auto f = app.await([&](const std::string& f) {
            return pduOf(f) == pdu("LineCallPartyInfoChangedEvent") && lineOf(f) == line.handle && callOf(f) == call;
        });
        const auto m = f ? qbetest::decode(*f) : std::nullopt;
        if (!m) {
            ADD_FAILURE() << "no party change on line " << line.number << kept(app);
            return {};
        }
        return {m->text("mCallingPartyInfo.dn"), m->text("mCalledPartyInfo.dn")};
    }

    StandInScript mScript{mProtocol.empty() ? platform::getProductVersion() : mProtocol};
    App first, second;
    Line a, b, c, a2, b2;
};

struct Embedded : ScenarioCluster {};
struct OnPostgres : ScenarioCluster {
    plexor::test::Backend backend() const override { return plexor::test::Backend::PostgreSQL; }
};
// The applications on the secure port, each with a client certificate of
// the test CA.
struct OverTls : ScenarioCluster {
    bool overTls() const override { return true; }
};

template <class Setup>
class Scenarios : public SharedCluster<Setup> {
protected:
    void SetUp() override
    {
        SharedCluster<Setup>::SetUp();
        if (this->HasFatalFailure()) return;
        // What earlier scenarios left unread belongs to them.
        c().first.unread.clear();
        c().second.unread.clear();
    }
    typename SharedCluster<Setup>::Host& c() { return this->cluster(); }
};

struct SetupNames {
    template <class T>
    static std::string GetName(int)
    {
        if (std::is_same_v<T, Embedded>) return "Embedded";
        return std::is_same_v<T, OnPostgres> ? "OnPostgres" : "OverTls";
    }
};
using Setups = testing::Types<Embedded, OnPostgres, OverTls>;
TYPED_TEST_SUITE(Scenarios, Setups, SetupNames);

}  // namespace

// A second application with the same lines open hears the same call as
// the first, under handles of its own; the first's line and device handles
// mean nothing in its requests.
TYPED_TEST(Scenarios, ASecondApplicationHearsTheSameCallUnderItsOwnHandles)
{
    auto& k = this->c();
    const auto calls = k.connect(k.a, k.b);
    ASSERT_TRUE(calls.has_value());
    const auto atA = newCall(k.second, k.a2);
    const auto atB = newCall(k.second, k.b2);
    ASSERT_TRUE(atA && atB);
    EXPECT_TRUE(state(k.second, k.a2, kConnected, atA));
    EXPECT_TRUE(state(k.second, k.b2, kConnected, atB));
    EXPECT_NE(k.a.handle, k.a2.handle);

    // The first application's line handle, in the second's hold request.
    const auto foreignLine = callRequestAnswer(k.second, "LineCallHoldRequest", k.a, *atA);
    ASSERT_TRUE(foreignLine);
    EXPECT_EQ(foreignLine->second, kLineNotOpen) << std::hex << foreignLine->second;
    // Line C is open for the first application only.
    const auto notOpened = callRequestAnswer(k.second, "LineCallHoldRequest", k.c, *atA);
    ASSERT_TRUE(notOpened);
    EXPECT_EQ(notOpened->second, kLineNotOpen) << std::hex << notOpened->second;

    // The first application opens phone A as a device; the second names
    // that device handle.
    qbetest::Message open = qbetest::Message().with("mDeviceName", kPhoneA);
    const auto opened = k.first.request("DeviceOpenRequest", open, "DeviceOpenResponse");
    ASSERT_TRUE(opened);
    ASSERT_EQ(resultOf(*opened), 0u) << std::hex << resultOf(*opened);
    const Handle device{get32(*opened, 40), get32(*opened, 44)};
    const auto lamp = k.second.request("DeviceSetLampModeRequest",
                                       qbetest::Message()
                                           .with("mApiDeviceHandle", device.first, device.second)
                                           .with("mLamp", 1u)
                                           .with("mInstance", 1u)
                                           .with("mLampMode", 2u),
                                       "DeviceSetLampModeResponse");
    ASSERT_TRUE(lamp);
    EXPECT_EQ(resultOf(*lamp), kUnknownDevice) << std::hex << resultOf(*lamp);
    const auto closed = k.first.request("DeviceCloseRequest",
                                        qbetest::Message().with("mApiDeviceHandle", device.first, device.second),
                                        "DeviceCloseResponse");
    ASSERT_TRUE(closed);
    EXPECT_EQ(resultOf(*closed), 0u);

    k.hangUp(k.a, k.b, *calls);
    EXPECT_TRUE(state(k.second, k.a2, kIdle, atA));
    EXPECT_TRUE(state(k.second, k.b2, kIdle, atB));
}

// Digits played on a connected call: the request is answered, the playing
// line hears them complete under the request's own id and the other
// party's line hears each digit.
TYPED_TEST(Scenarios, DigitsPlayedOnACallReachTheOtherParty)
{
    auto& k = this->c();
    const auto calls = k.connect(k.a, k.b);
    ASSERT_TRUE(calls.has_value());
    const std::vector<uint32_t> played{1, 2, 11};
    qbetest::Message digits;
    for (size_t i = 0; i < played.size(); ++i) digits.with("mDtmfDigits[" + std::to_string(i) + "]", played[i]);
    digits.withCount("mDtmfDigits", static_cast<uint32_t>(played.size()));
    // Ids apart from the manager's own numbering, so a completion that
    // carries another number than the client's shows.
    k.first.nextRequestId += 1000;
    const uint32_t playId = k.first.nextRequestId;
    callRequest(k.first, "LineCallPlayDTMFRequest", k.a, calls->first, digits);
    const auto completed = k.first.awaitMessage("LineCallPlayDTMFCompletedEvent");
    ASSERT_TRUE(completed) << kept(k.first);
    EXPECT_EQ(completed->word("mApiRequestID"), playId) << kept(k.first);
    EXPECT_EQ(completed->word("mApiResult"), 0u);
    std::vector<uint32_t> heard;
    for (size_t n = 0; n < played.size(); ++n) {
        const auto e = k.first.await([&](const std::string& f) {
            return pduOf(f) == pdu("LineCallDTMFEvent") && lineOf(f) == k.b.handle;
        });
        if (!e) break;
        heard.push_back(qbetest::decode(*e)->word("mDTMFSignal"));
    }
    EXPECT_EQ(heard, played) << kept(k.first);
    // A digit above the highest is refused by the server itself.
    const auto refused = callRequestAnswer(k.first, "LineCallPlayDTMFRequest", k.a, calls->first,
                                           qbetest::Message().with("mDtmfDigits[0]", 17u).withCount("mDtmfDigits", 1));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->second, 0x8CCC0097u) << std::hex << refused->second;
    k.hangUp(k.a, k.b, *calls);
}

// A call to a line that is in a call hears busy until it is hung up; a
// number nobody has is refused at once.
TYPED_TEST(Scenarios, ABusyLineAndAnUnknownNumberFailTheCall)
{
    auto& k = this->c();
    const auto calls = k.connect(k.a, k.b);
    ASSERT_TRUE(calls.has_value());
    auto global = k.allocateGlobalCallHandle(k.first);
    ASSERT_TRUE(global);
    EXPECT_EQ(initiate(k.first, *global, k.c, kLineB), 0u);
    const auto call = newCall(k.first, k.c);
    ASSERT_TRUE(call);
    EXPECT_TRUE(state(k.first, k.c, kBusy, call));
    callRequest(k.first, "LineCallDisconnectRequest", k.c, *call);
    EXPECT_TRUE(state(k.first, k.c, kIdle, call));

    // A number that leads nowhere is a call that exists, then is
    // disconnected with its cause, until the caller hangs up.
    global = k.allocateGlobalCallHandle(k.first);
    ASSERT_TRUE(global);
    EXPECT_EQ(initiate(k.first, *global, k.c, "1999"), 0u);
    const auto nowhere = newCall(k.first, k.c);
    ASSERT_TRUE(nowhere);
    EXPECT_TRUE(state(k.first, k.c, kDisconnected, nowhere));
    callRequest(k.first, "LineCallDisconnectRequest", k.c, *nowhere);
    EXPECT_TRUE(state(k.first, k.c, kIdle, nowhere));
    k.hangUp(k.a, k.b, *calls);
}

// Call control takes a hold request and never answers: the server answers
// the application with the time-out once the request's time is up, and
// the line goes on working.
TYPED_TEST(Scenarios, ARequestCallControlLeavesUnansweredTimesOut)
{
    auto& k = this->c();
    const SdlProcessId station = k.mScript.stationOf(kPhoneA);
    ASSERT_FALSE(station.isNull());
    const auto calls = k.connect(k.a, k.b);
    ASSERT_TRUE(calls.has_value());
    k.mScript.send(SimScriptReq("CtiLineCallHoldReq", 0), station);
    const auto held = callRequestAnswer(k.first, "LineCallHoldRequest", k.a, calls->first);
    k.mScript.send(SimScriptReq("CtiLineCallHoldReq", 1), station);
    ASSERT_TRUE(held) << kept(k.first);
    EXPECT_EQ(held->second, kTimedOut) << std::hex << held->second;
    k.hangUp(k.a, k.b, *calls);
}

// The client library's own blind-transfer request is served by no one: it
// is answered so under its number, and the line goes on working.
TYPED_TEST(Scenarios, TheClientsOwnBlindTransferRequestIsAnsweredAsUnrecognizable)
{
    auto& k = this->c();
    const auto global = k.allocateGlobalCallHandle(k.first);
    ASSERT_TRUE(global);
    // Request id, line, call and global call handles, the destination item.
    const uint32_t id = k.first.nextRequestId++;
    ASSERT_TRUE(k.first.client.send(qbetest::RequestFrame(kPduBlindTransfer, 36, id)
                                        .handle(36, k.b.handle.first, k.b.handle.second)
                                        .handle(44, 1, 1)
                                        .handle(52, global->first, global->second)
                                        .text(60, kLineC)
                                        .bytes()));
    const auto refused = k.first.answerTo(id, kPduGenericFailure);
    ASSERT_TRUE(refused) << kept(k.first);
    EXPECT_EQ(pduOf(*refused), kPduGenericFailure);
    EXPECT_EQ(get32(*refused, 36), kUnrecognizablePdu) << std::hex << get32(*refused, 36);
    const auto calls = answeredCall(k.first, global, k.a, k.b);
    ASSERT_TRUE(calls.has_value());
    k.hangUp(k.a, k.b, *calls);
}

// The caller's party is moved by the line it talks to or rings at to the
// third line, which answers: as a blind transfer of a connected call, and
// as a deflection of a ringing one. Both applications hear every line.
TYPED_TEST(Scenarios, ARedirectMovesTheCallerToAThirdLine)
{
    const struct {
        const char* name;
        bool answered;
        uint32_t reason;
    } cases[] = {
        {"blind transfer of a connected call", true, kBlindTransfer},
        {"deflection of a ringing call", false, kDeflection},
    };
    auto& k = this->c();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto global = k.allocateGlobalCallHandle(k.first);
        const auto calls = c.answered ? answeredCall(k.first, global, k.a, k.b) : ringingCall(k.first, global, k.a, k.b);
        ASSERT_TRUE(calls.has_value());
        const auto atA = callOn(k.second, k.a2, global);
        const auto atB = callOn(k.second, k.b2, global);
        ASSERT_TRUE(atA && atB);

        const auto moved = redirect(k.first, k.b, calls->second, kLineC, c.reason);
        ASSERT_TRUE(moved) << kept(k.first);
        EXPECT_EQ(moved->first, pdu("LineCallRedirectResponse"));
        EXPECT_EQ(moved->second, 0u) << std::hex << moved->second;
        EXPECT_TRUE(state(k.first, k.b, kIdle, calls->second));
        EXPECT_EQ(k.partiesChanged(k.first, k.a, calls->first), Parties(kLineA, kLineC));
        const auto atC = newCallOf(k.first, k.c, global);
        ASSERT_TRUE(atC);
        EXPECT_EQ(atC->state, kOffering);
        EXPECT_EQ(atC->calling, kLineA);
        EXPECT_EQ(atC->called, kLineC);
        EXPECT_EQ(atC->lastRedirecting, kLineB);
        callRequest(k.first, "LineCallAnswerRequest", k.c, atC->call);
        EXPECT_TRUE(state(k.first, k.c, kConnected, atC->call));
        EXPECT_TRUE(state(k.first, k.a, kConnected, calls->first));

        EXPECT_TRUE(state(k.second, k.b2, kIdle, atB));
        EXPECT_EQ(k.partiesChanged(k.second, k.a2, *atA), Parties(kLineA, kLineC));
        EXPECT_TRUE(state(k.second, k.a2, kConnected, atA));
        k.hangUp(k.a, k.c, {calls->first, atC->call});
        EXPECT_TRUE(state(k.second, k.a2, kIdle, atA));
    }
}

// The caller parks a connected call: it hears where the call waits and
// leaves it; the other party stays on, and the third line takes the call
// back from the park number.
TYPED_TEST(Scenarios, ACallIsParkedAndTakenBackAtTheThirdLine)
{
    auto& k = this->c();
    const auto global = k.allocateGlobalCallHandle(k.first);
    const auto calls = answeredCall(k.first, global, k.a, k.b);
    ASSERT_TRUE(calls.has_value());
    const auto atA = callOn(k.second, k.a2, global);
    const auto atB = callOn(k.second, k.b2, global);
    ASSERT_TRUE(atA && atB);

    const auto parked = k.first.request("LineCallParkRequest",
                                        qbetest::Message()
                                            .with("mApiLineHandle", k.a.handle.first, k.a.handle.second)
                                            .with("mApiCallHandle", calls->first.first, calls->first.second),
                                        "LineCallParkResponse");
    ASSERT_TRUE(parked) << kept(k.first);
    ASSERT_EQ(pduOf(*parked), pdu("LineCallParkResponse")) << std::hex << resultOf(*parked);
    EXPECT_EQ(resultOf(*parked), 0u);
    const std::string slot = qbetest::decode(*parked)->text("mParkDN");
    EXPECT_FALSE(slot.empty());
    const auto status = k.first.awaitMessage("LineParkStatusEvent");
    ASSERT_TRUE(status) << kept(k.first);
    EXPECT_EQ(status->handle("mLineHandle"), k.a.handle);
    EXPECT_EQ(status->word("mLineParkStatus"), kParked);
    EXPECT_EQ(status->text("mParkSlotDN"), slot);
    EXPECT_TRUE(state(k.first, k.a, kIdle, calls->first));
    EXPECT_EQ(k.partiesChanged(k.first, k.b, calls->second).second, slot);
    EXPECT_TRUE(state(k.second, k.a2, kIdle, atA));

    const auto taken = k.allocateGlobalCallHandle(k.first);
    ASSERT_TRUE(taken);
    const auto unparked = k.first.request("LineUnParkCallRequest",
                                          qbetest::Message()
                                              .with("mApiLineHandle", k.c.handle.first, k.c.handle.second)
                                              .with("mNewGlobalCallHandle", taken->first, taken->second)
                                              .with("mParkDN", slot),
                                          "LineUnParkCallResponse");
    ASSERT_TRUE(unparked) << kept(k.first);
    EXPECT_EQ(pduOf(*unparked), pdu("LineUnParkCallResponse")) << std::hex << resultOf(*unparked);
    EXPECT_EQ(resultOf(*unparked), 0u);
    const auto atC = newCallOf(k.first, k.c, global);
    ASSERT_TRUE(atC);
    EXPECT_EQ(atC->state, kConnected);
    EXPECT_EQ(atC->reason, kReasonUnpark);
    EXPECT_EQ(k.partiesChanged(k.first, k.b, calls->second).second, kLineC);

    callRequest(k.first, "LineCallDisconnectRequest", k.c, atC->call);
    EXPECT_TRUE(state(k.first, k.c, kIdle, atC->call));
    EXPECT_TRUE(state(k.first, k.b, kIdle, calls->second));
    EXPECT_TRUE(state(k.second, k.b2, kIdle, atB));
}

// An application registered for the pickup group hears the call that
// rings in it; another line of the group picks it up and talks to the
// caller, and the line it rang at hears it go.
TYPED_TEST(Scenarios, ARingingCallIsPickedUpInItsGroup)
{
    auto& k = this->c();
    const auto group = qbetest::Message().with("mPickupGroupDN", kPickupGroup).with("mPickupGroupPartition", kPartition);
    const auto registered = k.second.request("ProviderPickupNotificationRegisterRequest", group,
                                             "ProviderPickupNotificationRegisterResponse");
    ASSERT_TRUE(registered);
    ASSERT_EQ(resultOf(*registered), 0u) << std::hex << resultOf(*registered);

    const auto global = k.allocateGlobalCallHandle(k.first);
    const auto calls = ringingCall(k.first, global, k.c, k.b);
    ASSERT_TRUE(calls.has_value());
    const auto atB = callOn(k.second, k.b2, global);
    ASSERT_TRUE(atB);
    const auto alert = k.second.awaitMessage("ProviderCallPickupAlertEvent");
    ASSERT_TRUE(alert) << kept(k.second);
    EXPECT_EQ(alert->text("mPickupGroupDN"), kPickupGroup);
    EXPECT_EQ(alert->text("mCallingPartyInfo.dn"), kLineC);
    EXPECT_EQ(alert->text("mCalledPartyInfo.dn"), kLineB);

    const auto picked = k.first.request("LineCallPickupRequest",
                                        qbetest::Message()
                                            .with("mApiLineHandle", k.a.handle.first, k.a.handle.second)
                                            .with("mPickupGroupDN", kPickupGroup),
                                        "LineCallPickupResponse");
    ASSERT_TRUE(picked) << kept(k.first);
    EXPECT_EQ(pduOf(*picked), pdu("LineCallPickupResponse")) << std::hex << resultOf(*picked);
    EXPECT_EQ(resultOf(*picked), 0u);
    EXPECT_EQ(alert->handle("mGlobalCallHandle"), *global);
    EXPECT_EQ(qbetest::decode(*picked)->handle("mGlobalCallHandle"), *global);
    EXPECT_TRUE(state(k.first, k.b, kIdle, calls->second));
    const auto atA = newCallOf(k.first, k.a, global);
    ASSERT_TRUE(atA);
    EXPECT_EQ(atA->state, kConnected);
    EXPECT_EQ(atA->reason, kReasonPickup);
    EXPECT_EQ(atA->calling, kLineC);
    EXPECT_TRUE(state(k.first, k.c, kConnected, calls->first));
    EXPECT_TRUE(state(k.second, k.b2, kIdle, atB));
    const auto atA2 = newCallOf(k.second, k.a2, global);
    ASSERT_TRUE(atA2);
    EXPECT_EQ(atA2->reason, kReasonPickup);

    k.hangUp(k.c, k.a, {calls->first, atA->call});
    EXPECT_TRUE(state(k.second, k.a2, kIdle, atA2->call));
    const auto unregistered = k.second.request("ProviderPickupNotificationUnRegisterRequest", group,
                                               "ProviderPickupNotificationUnRegisterResponse");
    ASSERT_TRUE(unregistered);
    EXPECT_EQ(resultOf(*unregistered), 0u) << std::hex << resultOf(*unregistered);
}

// The stand-in drops its link to the server while a call is up: the
// application hears its device and lines go out of service; when the link
// is back the phones register again and all comes back in service.
TYPED_TEST(Scenarios, TheLinkToTheNodeIsLostDuringACallAndComesBack)
{
    auto& k = this->c();
    qbetest::Message open = qbetest::Message().with("mDeviceName", kPhoneA);
    for (int w = 0; w < 33; ++w) open.with("mDeviceEventFilter.w" + std::to_string(w), 1u);
    const auto opened = k.first.request("DeviceOpenRequest", open, "DeviceOpenResponse");
    ASSERT_TRUE(opened);
    ASSERT_EQ(resultOf(*opened), 0u) << std::hex << resultOf(*opened);
    const Handle device{get32(*opened, 40), get32(*opened, 44)};
    ASSERT_TRUE(k.first.hears("DeviceInServiceEvent", kFrameMs));
    const auto calls = k.connect(k.a, k.b);
    ASSERT_TRUE(calls.has_value());

    k.mScript.serverLink(kNode, 600000);
    const auto deviceDown = k.first.awaitMessage("DeviceOutOfServiceEvent");
    ASSERT_TRUE(deviceDown) << kept(k.first);
    EXPECT_EQ(deviceDown->handle("mApiDeviceHandle"), device);
    for (const Line* line : {&k.a, &k.b, &k.c}) {
        const auto down = k.first.await([&](const std::string& f) {
            return pduOf(f) == pdu("LineOutOfServiceEvent") && lineOf(f) == line->handle;
        });
        EXPECT_TRUE(down) << "line " << line->number << kept(k.first);
    }
    // Requests on a line out of service are refused by the server itself.
    const auto refused = callRequestAnswer(k.first, "LineCallHoldRequest", k.a, calls->first);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->second, 0u);

    k.mScript.serverLink(kNode, 0);
    EXPECT_TRUE(k.first.hears("DeviceInServiceEvent", 60000)) << kept(k.first);
    for (const Line* line : {&k.a, &k.b, &k.c}) {
        const auto up = k.first.await(
            [&](const std::string& f) {
                return pduOf(f) == pdu("LineInServiceEvent") && lineOf(f) == line->handle;
            },
            60000);
        EXPECT_TRUE(up) << "line " << line->number << kept(k.first);
    }
    EXPECT_TRUE(k.mScript.serverLinkUp(kNode));
    // The call lived on at call control; hung up now, both lines hear it go.
    const auto hungUp = callRequestAnswer(k.first, "LineCallDisconnectRequest", k.a, calls->first);
    ASSERT_TRUE(hungUp);
    EXPECT_EQ(hungUp->second, 0u) << std::hex << hungUp->second;
    EXPECT_TRUE(state(k.first, k.a, kIdle, calls->first));
    EXPECT_TRUE(state(k.first, k.b, kIdle, calls->second));
    // The lines work again: a new call is made and cleared.
    const auto again = k.connect(k.a, k.b);
    ASSERT_TRUE(again.has_value());
    k.hangUp(k.a, k.b, *again);
    k.first.request("DeviceCloseRequest", qbetest::Message().with("mApiDeviceHandle", device.first, device.second),
                    "DeviceCloseResponse");
}

namespace {

constexpr uint32_t kAccepted = 3;
constexpr uint32_t kIllegalHandle = 0x8CCC0004;

bool isNewCallOf(const std::string& f, const Line& line, Handle global)
{
    return pduOf(f) == pdu("LineNewCallEvent") && lineOf(f) == line.handle && Handle{get32(f, 60), get32(f, 64)} == global;
}

// The handle of the call with the global call handle on the line, from its
// new-call event, which stays kept where it arrived.
std::optional<Handle> seenCall(App& app, const Line& line, Handle global)
{
    auto it = std::find_if(app.unread.begin(), app.unread.end(), [&](const std::string& f) { return isNewCallOf(f, line, global); });
    if (it == app.unread.end()) {
        const auto f = app.await([&](const std::string& f) { return isNewCallOf(f, line, global); });
        if (!f) {
            ADD_FAILURE() << "no new call on line " << line.number << kept(app);
            return std::nullopt;
        }
        // Every frame read before it is kept ahead of it.
        app.unread.push_back(*f);
        it = std::prev(app.unread.end());
    }
    const auto m = qbetest::decode(*it);
    if (!m) return std::nullopt;
    return m->handle("mCallHandle");
}

// What an application hears of one call on a line, in order: the state of
// its new-call event, then each state change.
struct HeardCall {
    App& app;
    const Line& line;
    Handle call;
    std::vector<uint32_t> states;

    // Reads on up to and including the state.
    const std::vector<uint32_t>& until(uint32_t last)
    {
        const uint32_t newCall = pdu("LineNewCallEvent");
        while (states.empty() || states.back() != last) {
            const auto f = app.await([&](const std::string& f) {
                if (lineOf(f) != line.handle) return false;
                if (isCallState(f)) return callOf(f) == call;
                if (pduOf(f) != newCall) return false;
                const auto m = qbetest::decode(f);
                return m && m->handle("mCallHandle") == call;
            });
            if (!f) {
                ADD_FAILURE() << "line " << line.number << " heard no state after " << states.size() << kept(app);
                break;
            }
            const bool isNew = pduOf(*f) == newCall;
            EXPECT_EQ(isNew, states.empty()) << "line " << line.number << ": the new call is not the call's first event";
            states.push_back(isNew ? qbetest::decode(*f)->word("mState") : get32(*f, 48));
        }
        return states;
    }
};

// 1001 calls 1002, which answers: the call's handles on both lines as the
// first application hears them, and on its own as the second does.
struct HeardByBoth {
    std::pair<Handle, Handle> first;
    Handle a2, b2;
};
template <class Cluster>
std::optional<HeardByBoth> answeredForBoth(Cluster& k)
{
    const auto global = k.allocateGlobalCallHandle(k.first);
    const auto calls = answeredCall(k.first, global, k.a, k.b);
    if (!calls) return std::nullopt;
    const auto atA = callOn(k.second, k.a2, global);
    const auto atB = callOn(k.second, k.b2, global);
    if (!atA || !atB) return std::nullopt;
    return HeardByBoth{*calls, *atA, *atB};
}

}  // namespace

// 1001 calls 1002, which answers, and 1001 hangs up: each application
// hears on each line the new call and every state of the call in the
// order call control made them, the caller from dial tone through
// ringback, the callee from offering through accepted, both to idle. Call
// control closed the call, so its handles name nothing after it.
TYPED_TEST(Scenarios, EveryStateOfABasicCallComesInOrderToBothApplications)
{
    auto& k = this->c();
    const auto global = k.allocateGlobalCallHandle(k.first);
    ASSERT_TRUE(global);
    ASSERT_EQ(initiate(k.first, *global, k.a, kLineB), 0u);
    const auto atA = seenCall(k.first, k.a, *global);
    const auto atB = seenCall(k.first, k.b, *global);
    const auto atA2 = seenCall(k.second, k.a2, *global);
    const auto atB2 = seenCall(k.second, k.b2, *global);
    ASSERT_TRUE(atA && atB && atA2 && atB2);
    HeardCall heard[] = {{k.first, k.a, *atA, {}}, {k.first, k.b, *atB, {}}, {k.second, k.a2, *atA2, {}},
                         {k.second, k.b2, *atB2, {}}};
    const std::vector<uint32_t> caller{kDialtone, kDialing, kRingback, kConnected, kIdle};
    const std::vector<uint32_t> callee{kOffering, kAccepted, kConnected, kIdle};

    EXPECT_EQ(heard[1].until(kAccepted), std::vector<uint32_t>(callee.begin(), callee.begin() + 2));
    callRequest(k.first, "LineCallAnswerRequest", k.b, *atB);
    EXPECT_EQ(heard[0].until(kConnected), std::vector<uint32_t>(caller.begin(), caller.begin() + 4));
    callRequest(k.first, "LineCallDisconnectRequest", k.a, *atA);
    for (HeardCall& h : heard) {
        SCOPED_TRACE(std::string("line ") + h.line.number);
        const bool calling = std::string(h.line.number) == kLineA;
        EXPECT_EQ(h.until(kIdle), calling ? caller : callee);
    }
    for (HeardCall& h : heard) {
        const auto closed = callRequestAnswer(h.app, "LineCallCloseRequest", h.line, h.call);
        ASSERT_TRUE(closed) << "line " << h.line.number << kept(h.app);
        EXPECT_EQ(closed->second, kIllegalHandle) << "line " << h.line.number << std::hex << " result " << closed->second;
    }
}

// The caller holds a connected call and takes it back; the second
// application hears it on its own handles too.
TYPED_TEST(Scenarios, AHeldAndRetrievedCallIsHeardByBothApplications)
{
    auto& k = this->c();
    const auto both = answeredForBoth(k);
    ASSERT_TRUE(both.has_value());
    const auto* calls = &both->first;
    const Handle atA = both->a2, atB = both->b2;
    EXPECT_TRUE(state(k.second, k.a2, kConnected, atA));
    callRequest(k.first, "LineCallHoldRequest", k.a, calls->first);
    EXPECT_TRUE(state(k.first, k.a, kOnhold, calls->first));
    EXPECT_TRUE(state(k.second, k.a2, kOnhold, atA));
    // The held call is retrieved by the second application this time.
    callRequest(k.second, "LineCallUnHoldRequest", k.a2, atA);
    EXPECT_TRUE(state(k.first, k.a, kConnected, calls->first));
    EXPECT_TRUE(state(k.second, k.a2, kConnected, atA));
    k.hangUp(k.a, k.b, *calls);
    EXPECT_TRUE(state(k.second, k.a2, kIdle, atA));
    EXPECT_TRUE(state(k.second, k.b2, kIdle, atB));
}

// 1001 talks to 1002 and consults 1003: completed as a transfer, 1002 and
// 1003 are left talking; completed as a conference, the three talk until
// 1001 drops 1003. The second application, with 1001 and 1002 open,
// hears each step on its lines.
TYPED_TEST(Scenarios, AConsultCallCompletesAsATransferOrAConference)
{
    const struct {
        const char* setup;
        const char* complete;
        const char* started;
        const char* ended;
    } cases[] = {
        {"LineCallSetupTransferRequest", "LineCallCompleteTransferRequest", "LineCallTransferStartedEvent",
         "LineCallTransferEndedEvent"},
        {"LineCallSetupConferenceRequest", "LineCallCompleteConferenceRequest", "LineCallConferenceStartedEvent",
         "LineCallConferenceStateChangedEvent"},
    };
    auto& k = this->c();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        const bool transfer = std::string(c.setup).find("Transfer") != std::string::npos;
        const auto both = answeredForBoth(k);
        ASSERT_TRUE(both.has_value());
        const auto* calls = &both->first;
        const Handle atA = both->a2;
        Handle atC{0, 0};
        const auto consult = consultCall(k.first, k.allocateGlobalCallHandle(k.first), c.setup, k.a, calls->first, k.c, &atC);
        ASSERT_TRUE(consult.has_value());
        EXPECT_TRUE(state(k.second, k.a2, transfer ? kTransferOnHold : kOnhold, atA));
        callRequest(k.first, c.complete, k.a, calls->first,
                    qbetest::Message().with("mConsultCallHandle", consult->first, consult->second));
        EXPECT_TRUE(k.first.hears(c.started, kFrameMs)) << kept(k.first);
        EXPECT_TRUE(k.first.hears(c.ended, kFrameMs)) << kept(k.first);
        if (transfer) {
            // 1001 leaves; 1003 hangs up on 1002.
            EXPECT_TRUE(state(k.first, k.a, kIdle, calls->first));
            EXPECT_TRUE(state(k.first, k.a, kIdle, *consult));
            EXPECT_TRUE(state(k.second, k.a2, kIdle, atA));
            callRequest(k.first, "LineCallDisconnectRequest", k.c, atC);
            EXPECT_TRUE(state(k.first, k.c, kIdle, atC));
        } else {
            callRequest(k.first, "LineCallConferenceDropPartyRequest", k.a, calls->first,
                        qbetest::Message().with("mPartyToDropCH", atC.first, atC.second));
            EXPECT_TRUE(state(k.first, k.c, kIdle, atC));
            callRequest(k.first, "LineCallDisconnectRequest", k.b, calls->second);
            EXPECT_TRUE(state(k.first, k.a, kIdle));
            EXPECT_TRUE(state(k.second, k.a2, kIdle));
        }
        EXPECT_TRUE(state(k.first, k.b, kIdle));
        EXPECT_TRUE(state(k.second, k.b2, kIdle));
    }
}
