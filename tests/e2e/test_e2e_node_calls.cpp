// What a call-control node does beyond the plain call, as one application
// hears it through the real programs, on SQLite and on PostgreSQL: a
// shared number's two appearances, a consult transfer and a conference
// through the pending states with every party's events, park and its
// retrieval told to the parking line, and a call nobody answers cleared
// with its cause.

#include "E2eShared.h"

using namespace e2e;

namespace {

constexpr const char* kPhoneShared = "SEP000000002002";
constexpr uint32_t kConfAdd = 1, kConfRemove = 2;
constexpr uint32_t kParked = 2, kRetrieved = 4;
constexpr uint32_t kNoAnswerFromUser = 19;

// A second phone with line 1002 on it, controlled by the demo user too.
std::vector<std::string> sharedAppearanceStatements()
{
    const std::string s = kPhoneShared, a = kPhoneA;
    return {
        "INSERT INTO Device (pkid, Name, Description, tkModel, tkDeviceProtocol, tkClass, DeviceLevelTraceFlag, "
        "CtiID, tkProduct, AllowHotelingFlag) VALUES ('5a1b6f00-0007-4000-8000-0000000e2e42', '" + s +
            "', 'Test phone sharing 1002', 7, 0, 1, FALSE, 42, 7, 1)",
        "INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, Display, Label, CtiID, "
        "DisplayAscii, LabelAscii) VALUES ('5a1b6f00-0009-4000-8000-0000000e2e42', "
        "'5a1b6f00-0007-4000-8000-0000000e2e42', '5a1b6f00-0008-4000-8000-000000000002', 1, 'Shared 1002', "
        "'1002', 3114, 'Shared 1002', '1002')",
        "UPDATE Device SET fkDevicePool = (SELECT fkDevicePool FROM Device WHERE Name = '" + a +
            "'), fkPhoneTemplate = (SELECT fkPhoneTemplate FROM Device WHERE Name = '" + a + "') WHERE Name = '" +
            s + "'",
        "INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) VALUES "
        "('5a1b6f00-000b-4000-8000-0000000e2e42', '5a1b6f00-000a-4000-8000-000000000001', "
        "'5a1b6f00-0007-4000-8000-0000000e2e42')",
        "INSERT INTO DNDDynamic (pkid, fkDevice, DNDStatus) VALUES ('5a1b6f00-0d06-4000-8000-0000000e2e42', "
        "'5a1b6f00-0007-4000-8000-0000000e2e42', FALSE)",
    };
}

// One application with lines 1001, 1002 (at both its phones) and 1003 open.
class NodeCluster : public Cluster {
public:
    plexor::test::Backend backend() const override { return plexor::test::Backend::SQLite; }
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out = thirdPhoneStatements();
        for (auto& s : sharedAppearanceStatements()) out.push_back(s);
        return out;
    }
    void SetUp() override
    {
        Cluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(login(app)) << output();
        for (auto [line, phone, number] : {std::tuple{&a, kPhoneA, kLineA}, std::tuple{&b, kPhoneB, kLineB},
                                           std::tuple{&b2, kPhoneShared, kLineB}, std::tuple{&c, kPhoneC, kLineC}}) {
            const auto handle = openLineWhenRegistered(app, phone, number);
            ASSERT_TRUE(handle.has_value()) << output();
            *line = {*handle, number};
        }
    }
    using Cluster::allocateGlobalCallHandle;

    App app;
    Line a, b, b2, c;
};
struct Embedded : NodeCluster {};
struct OnPostgres : NodeCluster {
    plexor::test::Backend backend() const override { return plexor::test::Backend::PostgreSQL; }
};

template <class Setup>
class NodeCalls : public SharedCluster<Setup> {
protected:
    void SetUp() override
    {
        SharedCluster<Setup>::SetUp();
        if (this->HasFatalFailure()) return;
        k().app.unread.clear();
    }
    typename SharedCluster<Setup>::Host& k() { return this->cluster(); }
    App& app() { return k().app; }

    // The line's next event of that kind, decoded.
    std::optional<qbetest::Message> eventOn(const char* name, const Line& line)
    {
        const uint32_t want = pdu(name);
        const auto f = app().await([&](const std::string& f) { return pduOf(f) == want && lineOf(f) == line.handle; });
        const auto m = f ? qbetest::decode(*f) : std::nullopt;
        if (!m) ADD_FAILURE() << "no " << name << " on line " << line.number << kept(app());
        return m;
    }
    // The line's next call-state event into the state, decoded.
    std::optional<qbetest::Message> stateEvent(const Line& line, uint32_t want, Handle call)
    {
        const auto f = app().await([&](const std::string& f) {
            return isCallState(f) && lineOf(f) == line.handle && get32(f, 48) == want && callOf(f) == call;
        });
        const auto m = f ? qbetest::decode(*f) : std::nullopt;
        if (!m) ADD_FAILURE() << "line " << line.number << " did not reach call state " << want << kept(app());
        return m;
    }
};

struct SetupNames {
    template <class T>
    static std::string GetName(int)
    {
        return std::is_same_v<T, Embedded> ? "Embedded" : "OnPostgres";
    }
};
using Setups = testing::Types<Embedded, OnPostgres>;
TYPED_TEST_SUITE(NodeCalls, Setups, SetupNames);

}  // namespace

// 1001 calls the shared 1002: both appearances ring; the second answers
// and the first sees it in use; a hold at the second is taken back at the
// first; the caller hangs up and both appearances go idle.
TYPED_TEST(NodeCalls, ASharedNumbersAppearancesRingWatchAndTakeTheCallBack)
{
    auto& k = this->k();
    const auto global = k.allocateGlobalCallHandle(k.app);
    const auto calls = ringingCall(k.app, global, k.a, k.b);
    ASSERT_TRUE(calls.has_value());
    const auto atShared = newCallOf(k.app, k.b2, global);
    ASSERT_TRUE(atShared);
    EXPECT_EQ(atShared->state, kOffering);
    callRequest(k.app, "LineCallAnswerRequest", k.b2, atShared->call);
    EXPECT_TRUE(state(k.app, k.b2, kConnected, atShared->call));
    EXPECT_TRUE(state(k.app, k.b, kRemoteInUse, calls->second));
    EXPECT_TRUE(state(k.app, k.a, kConnected, calls->first));

    callRequest(k.app, "LineCallHoldRequest", k.b2, atShared->call);
    EXPECT_TRUE(state(k.app, k.b2, kOnhold, atShared->call));
    EXPECT_TRUE(state(k.app, k.b, kOnhold, calls->second));
    callRequest(k.app, "LineCallUnHoldRequest", k.b, calls->second);
    EXPECT_TRUE(state(k.app, k.b, kConnected, calls->second));
    EXPECT_TRUE(state(k.app, k.b2, kRemoteInUse, atShared->call));

    callRequest(k.app, "LineCallDisconnectRequest", k.a, calls->first);
    EXPECT_TRUE(state(k.app, k.a, kIdle, calls->first));
    EXPECT_TRUE(state(k.app, k.b, kIdle, calls->second));
    EXPECT_TRUE(state(k.app, k.b2, kIdle, atShared->call));
}

// 1003 talks to 1001 and consults 1002 (answered at its first appearance):
// the first call passes the pending state into the held one of its kind;
// a transfer leaves 1001 and 1002 talking; a conference is heard by every
// party, and ends, told to its controller, when one leaves.
TYPED_TEST(NodeCalls, AConsultPassesThePendingStatesAndEveryPartyHearsTheConference)
{
    auto& k = this->k();
    for (const bool transfer : {true, false}) {
        SCOPED_TRACE(transfer ? "transfer" : "conference");
        const auto calls = answeredCall(k.app, k.allocateGlobalCallHandle(k.app), k.c, k.a);
        ASSERT_TRUE(calls.has_value());
        Handle atB{0, 0};
        const auto consult =
            consultCall(k.app, k.allocateGlobalCallHandle(k.app),
                        transfer ? "LineCallSetupTransferRequest" : "LineCallSetupConferenceRequest", k.c, calls->first,
                        k.b, &atB);
        ASSERT_TRUE(consult.has_value());
        EXPECT_TRUE(state(k.app, k.c, transfer ? kTransferOnholdPending : kOnholdPending, calls->first));
        const auto watching = newCall(k.app, k.b2);
        ASSERT_TRUE(watching);
        EXPECT_TRUE(state(k.app, k.b2, kRemoteInUse, *watching));
        callRequest(k.app, transfer ? "LineCallCompleteTransferRequest" : "LineCallCompleteConferenceRequest", k.c,
                    calls->first, qbetest::Message().with("mConsultCallHandle", consult->first, consult->second));
        if (transfer) {
            EXPECT_TRUE(k.app.hears("LineCallTransferEndedEvent", kFrameMs)) << kept(k.app);
            EXPECT_TRUE(state(k.app, k.c, kIdle, calls->first));
            EXPECT_TRUE(state(k.app, k.c, kIdle, *consult));
            callRequest(k.app, "LineCallDisconnectRequest", k.a, calls->second);
        } else {
            for (const Line* line : {&k.a, &k.b, &k.c}) {
                const auto changed = this->eventOn("LineCallConferenceStateChangedEvent", *line);
                ASSERT_TRUE(changed) << line->number;
                EXPECT_EQ(changed->word("mConfActionFlag"), kConfAdd) << line->number;
            }
            callRequest(k.app, "LineCallDisconnectRequest", k.b, atB);
            for (const Line* line : {&k.a, &k.c}) {
                const auto changed = this->eventOn("LineCallConferenceStateChangedEvent", *line);
                ASSERT_TRUE(changed) << line->number;
                EXPECT_EQ(changed->word("mConfActionFlag"), kConfRemove) << line->number;
            }
            const auto ended = this->eventOn("LineCallConferenceEndedEvent", k.c);
            ASSERT_TRUE(ended);
            EXPECT_EQ(ended->text("mControllerNumber.unmodifiedDn"), kLineC);
            callRequest(k.app, "LineCallDisconnectRequest", k.a, calls->second);
            EXPECT_TRUE(state(k.app, k.c, kIdle, calls->first));
        }
        EXPECT_TRUE(state(k.app, k.a, kIdle, calls->second));
        EXPECT_TRUE(state(k.app, k.b, kIdle, atB));
        EXPECT_TRUE(state(k.app, k.b2, kIdle, *watching));
    }
}

// 1001 parks its call with 1003: its line hears the call parked with 1003
// as the parked party, and retrieved once 1002's line takes it back.
TYPED_TEST(NodeCalls, TheParkingLineHearsTheParkAndTheRetrieval)
{
    auto& k = this->k();
    const auto calls = answeredCall(k.app, k.allocateGlobalCallHandle(k.app), k.a, k.c);
    ASSERT_TRUE(calls.has_value());
    const auto parked = k.app.request("LineCallParkRequest",
                                      qbetest::Message()
                                          .with("mApiLineHandle", k.a.handle.first, k.a.handle.second)
                                          .with("mApiCallHandle", calls->first.first, calls->first.second),
                                      "LineCallParkResponse");
    ASSERT_TRUE(parked) << kept(k.app);
    ASSERT_EQ(resultOf(*parked), 0u);
    const std::string slot = qbetest::decode(*parked)->text("mParkDN");
    const auto status = this->eventOn("LineParkStatusEvent", k.a);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->word("mLineParkStatus"), kParked);
    EXPECT_EQ(status->text("mParkedPartyDN"), kLineC);
    EXPECT_TRUE(state(k.app, k.a, kIdle, calls->first));

    const auto taken = k.allocateGlobalCallHandle(k.app);
    ASSERT_TRUE(taken);
    const auto unparked = k.app.request("LineUnParkCallRequest",
                                        qbetest::Message()
                                            .with("mApiLineHandle", k.b.handle.first, k.b.handle.second)
                                            .with("mNewGlobalCallHandle", taken->first, taken->second)
                                            .with("mParkDN", slot),
                                        "LineUnParkCallResponse");
    ASSERT_TRUE(unparked) << kept(k.app);
    EXPECT_EQ(resultOf(*unparked), 0u);
    const auto retrieved = this->eventOn("LineParkStatusEvent", k.a);
    ASSERT_TRUE(retrieved);
    EXPECT_EQ(retrieved->word("mLineParkStatus"), kRetrieved);
    EXPECT_EQ(retrieved->text("mParkSlotDN"), slot);
    const auto atB = newCall(k.app, k.b);
    ASSERT_TRUE(atB);
    callRequest(k.app, "LineCallDisconnectRequest", k.b, *atB);
    EXPECT_TRUE(state(k.app, k.b, kIdle, *atB));
    EXPECT_TRUE(state(k.app, k.c, kIdle, calls->second));
}

// Nobody answers 1003: after the node's alerting time the ringing stops,
// and the caller hears the call disconnected for no answer until it hangs
// up.
TYPED_TEST(NodeCalls, ACallNobodyAnswersIsClearedWithItsCause)
{
    auto& k = this->k();
    const auto calls = ringingCall(k.app, k.allocateGlobalCallHandle(k.app), k.a, k.c);
    ASSERT_TRUE(calls.has_value());
    const auto cleared = this->stateEvent(k.a, kDisconnected, calls->first);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->word("mStateChangeCause"), kNoAnswerFromUser);
    EXPECT_TRUE(state(k.app, k.c, kIdle, calls->second));
    callRequest(k.app, "LineCallDisconnectRequest", k.a, calls->first);
    EXPECT_TRUE(state(k.app, k.a, kIdle, calls->first));
}
