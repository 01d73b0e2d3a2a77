// Call park and pickup through the real programs: plexor on the embedded
// database the set-up made, dorvane-sim as its node's call-control server on
// the same database, and a QBE test client logged in as the demo
// application user, whose roles here also allow park-number monitoring.

#include "E2eCluster.h"

using namespace e2e;

namespace {

constexpr const char* kPickupGroup = "3000";
constexpr const char* kPartition = "Demo_PT";

qbetest::Message decoded(const std::string& f)
{
    std::string why;
    auto m = qbetest::decode(f, &why);
    EXPECT_TRUE(m.has_value()) << why;
    return m ? *m : qbetest::Message();
}

class ParkCluster : public Cluster {
protected:
    void SetUp() override
    {
        Cluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(login(mApp)) << output();
    }
    // The demo application user's role allowed park-number monitoring.
    std::vector<std::string> extraStatements() const override
    {
        return {"INSERT INTO FunctionRoleResourceMap (pkid, fkFunctionRole, tkResource, Permission) VALUES "
                "('5a1b6f22-0022-4000-8000-0000000000f1', '5a1b6f22-0021-4000-8000-000000000001', 3, 1)"};
    }

    std::optional<std::string> await(const std::function<bool(const std::string&)>& match)
    {
        return mApp.await(match);
    }
    std::optional<std::string> request(const char* name, const qbetest::Message& m) { return mApp.request(name, m); }
    std::optional<std::string> event(const char* name) { return mApp.await(
        [want = pdu(name)](const std::string& f) { return pduOf(f) == want; }); }
    // Opens a line, trying again while the phone's registration is on its way.
    std::pair<uint32_t, uint32_t> openLine(const char* device, const char* line, const char* partition = "")
    {
        std::pair<uint32_t, uint32_t> handle{0, 0};
        eventually(
            [&] {
                qbetest::Message open =
                    qbetest::Message().with("mDeviceName", device).with("mLineName", line).with("mPartition", partition);
                // Every event the line has, the park status event too.
                for (int w = 0; w < 41; ++w) open.with("mLineEventFilter.w" + std::to_string(w), 0xFFFFFFFFu);
                const auto f = request("LineOpenRequest", open);
                if (!f || resultOf(*f) != 0 || pduOf(*f) != pdu("LineOpenResponse")) return false;
                handle = {get32(*f, 40), get32(*f, 44)};
                return true;
            },
            60000, std::chrono::milliseconds(200));
        return handle;
    }
    // Every park number of one enumeration, fetched two at a time.
    std::vector<std::string> parkNumbers()
    {
        const auto info = request("ProviderGetMonitorDNInfoRequest", qbetest::Message().with("mMonitorDNType", 0u));
        EXPECT_TRUE(info && pduOf(*info) == pdu("GetMonitorDNInfoResponse")) << (info ? resultOf(*info) : 0);
        if (!info) return {};
        const uint32_t handle = get32(*info, 40);
        std::vector<std::string> out;
        for (int fetches = 0; fetches < 20; ++fetches) {
            const auto f = request("GetMonitorDNFetchRequest",
                                   qbetest::Message().with("mEnumHandle", handle).with("mMaxDNsInResponse", 2u));
            if (!f || pduOf(*f) != pdu("GetDMonitorDNFetchResponse")) {
                ADD_FAILURE() << "fetch not answered";
                break;
            }
            const qbetest::Message m = decoded(*f);
            for (uint32_t i = 0; i < m.count("ApiParkDNInfo"); ++i)
                out.push_back(m.text("ApiParkDNInfo[" + std::to_string(i) + "].mPartition") + ":" +
                              m.text("ApiParkDNInfo[" + std::to_string(i) + "].mParkDn"));
            if (m.word("mbMore") == 0) break;
        }
        const auto closed = request("GetMonitorDNCloseRequest", qbetest::Message().with("mEnumHandle", handle));
        EXPECT_TRUE(closed && pduOf(*closed) == pdu("GetMonitorDNCloseResponse"));
        return out;
    }
    // A call from line A to line B with a new global call handle: its call handle on A.
    std::pair<uint32_t, uint32_t> dial(std::pair<uint32_t, uint32_t> lineA)
    {
        const auto global = allocateGlobalCallHandle(mApp);
        if (!global) return {0, 0};
        mGlobal = *global;
        const auto f = request("LineInitiateCallRequest", qbetest::Message()
                                                              .with("mApiLineHandle", lineA.first, lineA.second)
                                                              .with("mGlobalCallHandle", mGlobal.first, mGlobal.second)
                                                              .with("mDestinationAddr", kLineB));
        if (!f || resultOf(*f) != 0) return {0, 0};
        return {get32(*f, 48), get32(*f, 52)};
    }

    App mApp;
    std::pair<uint32_t, uint32_t> mGlobal{0, 0};
};

}  // namespace

// The client lists the seeded park numbers, opens one as a line of the
// park device and closes it; a number that is no park number is refused.
TEST_P(ParkCluster, TheParkNumbersAreListedAndOneOpensAsALine)
{
    std::vector<std::string> numbers;
    eventually([&] { return (numbers = parkNumbers()).size() == 2; }, 30000, std::chrono::milliseconds(200));
    EXPECT_EQ(numbers, (std::vector<std::string>{":1202", "Demo_PT:1201"}));

    const auto refused = request("LineOpenRequest", qbetest::Message()
                                                        .with("mDeviceName", "CtiParkDevice")
                                                        .with("mLineName", "1201")
                                                        .with("mPartition", "demo_pt"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(resultOf(*refused), 0x8CCC0082u);

    const auto line = openLine("ctiparkdevice", "1201", kPartition);
    ASSERT_NE(line.second, 0u) << output();
    const auto closed = request("LineCloseRequest", qbetest::Message().with("mApiLineHandle", line.first, line.second));
    ASSERT_TRUE(closed);
    EXPECT_EQ(pduOf(*closed), pdu("LineCloseResponse"));
    EXPECT_EQ(resultOf(*closed), 0u);
}

// A call parked from one line waits at a park number, the parking line hears
// where, a client watching the park number sees it held there, and the
// other line takes it back from there.
TEST_P(ParkCluster, ACallIsParkedAndUnparked)
{
    ASSERT_EQ(parkNumbers().size(), 2u);
    const auto watch = openLine("CtiParkDevice", "1201", kPartition);
    ASSERT_NE(watch.second, 0u) << output();
    const auto lineA = openLine(kPhoneA, kLineA);
    const auto lineB = openLine(kPhoneB, kLineB);
    ASSERT_NE(lineA.second, 0u) << output();
    ASSERT_NE(lineB.second, 0u);
    const auto call = dial(lineA);
    ASSERT_NE(call.second, 0u);

    const auto parked = request("LineCallParkRequest", qbetest::Message()
                                                           .with("mApiLineHandle", lineA.first, lineA.second)
                                                           .with("mApiCallHandle", call.first, call.second));
    ASSERT_TRUE(parked);
    ASSERT_EQ(pduOf(*parked), pdu("LineCallParkResponse")) << std::hex << resultOf(*parked);
    const qbetest::Message p = decoded(*parked);
    const std::string slot = p.text("mParkDN");
    // The node's first free park number, the one the client watches.
    ASSERT_EQ(slot, "1201");

    const auto status = event("LineParkStatusEvent");
    ASSERT_TRUE(status);
    const qbetest::Message s = decoded(*status);
    EXPECT_EQ(s.handle("mLineHandle"), lineA);
    EXPECT_EQ(s.word("mLineParkStatus"), 2u);
    EXPECT_EQ(s.text("mParkSlotDN"), slot);

    // The watching line: a new call offered, then held, both for the park.
    const auto onParkLine = [&](const char* name) {
        const std::string v2 = std::string(name) + "_V2";
        return await([&](const std::string& f) {
            return (pduOf(f) == pdu(name) || pduOf(f) == pdu(v2.c_str())) && get32(f, 32) == watch.first &&
                   get32(f, 36) == watch.second;
        });
    };
    const auto offered = onParkLine("LineNewCallEvent");
    ASSERT_TRUE(offered) << output();
    const qbetest::Message n = decoded(*offered);
    EXPECT_EQ(n.text("mDeviceName"), "CtiParkDevice");
    EXPECT_EQ(n.word("mReason"), 10u);
    const auto held = onParkLine("LineCallStateChangedEvent");
    ASSERT_TRUE(held);
    EXPECT_EQ(decoded(*held).word("mCallState"), 10u);

    const auto unparked = request("LineUnParkCallRequest", qbetest::Message()
                                                               .with("mApiLineHandle", lineB.first, lineB.second)
                                                               .with("mNewGlobalCallHandle", mGlobal.first, mGlobal.second)
                                                               .with("mParkDN", slot));
    ASSERT_TRUE(unparked);
    EXPECT_EQ(pduOf(*unparked), pdu("LineUnParkCallResponse")) << std::hex << resultOf(*unparked);
    EXPECT_EQ(resultOf(*unparked), 0u);
    const auto idle = onParkLine("LineCallStateChangedEvent");
    ASSERT_TRUE(idle);
    const qbetest::Message i = decoded(*idle);
    EXPECT_EQ(i.word("mCallState"), 1u);
    EXPECT_EQ(i.word("mCallReason"), 16u);
}

// Registered for the lines' pickup group, the client hears each call that
// rings in it and picks it up from the other line.
TEST_P(ParkCluster, ARingingCallInThePickupGroupIsAlertedAndPickedUp)
{
    const auto group = qbetest::Message().with("mPickupGroupDN", kPickupGroup).with("mPickupGroupPartition", kPartition);
    const auto registered = request("ProviderPickupNotificationRegisterRequest", group);
    ASSERT_TRUE(registered);
    EXPECT_EQ(pduOf(*registered), pdu("ProviderPickupNotificationRegisterResponse"));
    EXPECT_EQ(resultOf(*registered), 0u);
    const auto twice = request("ProviderPickupNotificationRegisterRequest", group);
    ASSERT_TRUE(twice);
    EXPECT_EQ(resultOf(*twice), 0x8CCC00FDu);
    const auto never = request("ProviderPickupNotificationUnRegisterRequest",
                               qbetest::Message().with("mPickupGroupDN", "3999").with("mPickupGroupPartition", kPartition));
    ASSERT_TRUE(never);
    EXPECT_EQ(pduOf(*never), pdu("ProviderPickupNotificationUnRegisterResponse"));
    EXPECT_EQ(resultOf(*never), 0x8CCC00FFu);

    const auto lineA = openLine(kPhoneA, kLineA);
    const auto lineB = openLine(kPhoneB, kLineB);
    ASSERT_NE(lineA.second, 0u) << output();
    ASSERT_NE(lineB.second, 0u);
    const auto call = dial(lineA);
    ASSERT_NE(call.second, 0u);

    const auto alert = event("ProviderCallPickupAlertEvent");
    ASSERT_TRUE(alert) << output();
    const qbetest::Message a = decoded(*alert);
    EXPECT_EQ(a.text("mPickupGroupDN"), kPickupGroup);
    EXPECT_EQ(a.text("mPickupGroupPartition"), kPartition);
    const auto ringing = a.handle("mGlobalCallHandle");
    EXPECT_NE(ringing.second, 0u);
    EXPECT_EQ(a.text("mCallingPartyInfo.dn"), kLineA);
    EXPECT_EQ(a.text("mCalledPartyInfo.dn"), kLineB);

    const auto picked = request("LineCallPickupRequest", qbetest::Message()
                                                             .with("mApiLineHandle", lineA.first, lineA.second)
                                                             .with("mPickupGroupDN", kPickupGroup));
    ASSERT_TRUE(picked);
    EXPECT_EQ(pduOf(*picked), pdu("LineCallPickupResponse"));
    const qbetest::Message r = decoded(*picked);
    EXPECT_EQ(r.handle("mApiLineHandle"), lineA);
    EXPECT_EQ(resultOf(*picked), 0u) << std::hex << resultOf(*picked);
    EXPECT_EQ(r.handle("mGlobalCallHandle"), ringing);
}

// A park number changed in the configuration while the client is logged
// in: the client hears of it, and the next enumeration lists the new numbers.
TEST_P(ParkCluster, AChangedParkNumberReachesTheClientAndTheNextEnumeration)
{
    // Listed once the query process is past its start, which is where the
    // server begins to follow the configuration's changes.
    std::vector<std::string> seeded;
    eventually([&] { return (seeded = parkNumbers()).size() == 2; }, 30000, std::chrono::milliseconds(200));
    ASSERT_EQ(seeded.size(), 2u);
    ASSERT_TRUE(change({"UPDATE NumPlan SET DNOrPattern = '130X' WHERE pkid = '5a1b6f22-0005-4000-8000-000000000002'"}));
    ASSERT_TRUE(event("ProviderCallParkDNChangedEvent")) << output();
    std::vector<std::string> numbers;
    eventually([&] { return (numbers = parkNumbers()).size() == 11; }, 30000, std::chrono::milliseconds(200));
    ASSERT_EQ(numbers.size(), 11u);
    EXPECT_EQ(numbers.front(), ":1202");
    EXPECT_EQ(numbers[1], "Demo_PT:1300");
    EXPECT_EQ(numbers.back(), "Demo_PT:1309");
}

INSTANTIATE_TEST_SUITE_P(Embedded, ParkCluster, testing::Values(plexor::test::Backend::SQLite));

namespace {

// Park numbers on two call-control nodes: the seeded ones at the server's
// node, where phone 1001 registers, and 1203 at a second node, where phone
// 1002 registers.
class TwoNodePark : public ParkCluster {
protected:
    plexor::test::Backend backend() const override { return plexor::test::Backend::SQLite; }
    std::vector<std::string> simArguments() override { return {"--register", kPhoneA}; }
    std::optional<std::vector<std::string>> secondNodeArguments() const override
    {
        return std::vector<std::string>{"--register", kPhoneB};
    }
    std::vector<std::string> extraStatements() const override
    {
        auto out = ParkCluster::extraStatements();
        out.push_back("INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, Description, AlertingName, fkDorvane) "
                      "VALUES ('5a1b6f22-0005-4000-8000-0000000e2e03', '1203', '5a1b6f00-0006-4000-8000-000000000001', "
                      "'Park 1203', '', '5a1b6f00-0002-4000-8000-0000000e2e03')");
        out.push_back("INSERT INTO CallPark (pkid, fkNumPlan, CtiID) VALUES "
                      "('5a1b6f22-0007-4000-8000-0000000e2e03', '5a1b6f22-0005-4000-8000-0000000e2e03', 3)");
        return out;
    }
};

}  // namespace

// The enumeration lists the numbers of both nodes. A client watches one
// number of each; a call parked at the second node waits at that node's
// number, and only its watching line sees it held there and taken back.
TEST_F(TwoNodePark, ParkNumbersOfBothNodesAreListedAndWatched)
{
    std::vector<std::string> numbers;
    eventually([&] { return (numbers = parkNumbers()).size() == 3; }, 30000, std::chrono::milliseconds(200));
    EXPECT_EQ(numbers, (std::vector<std::string>{":1202", "Demo_PT:1201", "Demo_PT:1203"}));

    const auto first = openLine("CtiParkDevice", "1201", kPartition);
    const auto second = openLine("CtiParkDevice", "1203", kPartition);
    ASSERT_NE(first.second, 0u) << output();
    ASSERT_NE(second.second, 0u) << output();
    const auto lineA = openLine(kPhoneA, kLineA);
    const auto lineB = openLine(kPhoneB, kLineB);
    ASSERT_NE(lineA.second, 0u) << output();
    ASSERT_NE(lineB.second, 0u) << output();
    // Either phone's node may still be linking to the server.
    for (const auto& line : {lineA, lineB})
        ASSERT_TRUE(mApp.await([&](const std::string& f) {
            return pduOf(f) == pdu("LineInServiceEvent") && get32(f, 32) == line.first && get32(f, 36) == line.second;
        }, servertest::kListeningMs)) << output();

    // 1001 calls 1002 across the nodes and 1002 answers.
    ASSERT_NE(dial(lineA).second, 0u);
    const auto offered = await([&](const std::string& f) {
        return (pduOf(f) == pdu("LineNewCallEvent") || pduOf(f) == pdu("LineNewCallEvent_V2")) &&
               get32(f, 32) == lineB.first && get32(f, 36) == lineB.second;
    });
    ASSERT_TRUE(offered) << output();
    const Handle atB{get32(*offered, 52), get32(*offered, 56)};
    const auto answered = request("LineCallAnswerRequest", qbetest::Message()
                                                               .with("mApiLineHandle", lineB.first, lineB.second)
                                                               .with("mApiCallHandle", atB.first, atB.second));
    ASSERT_TRUE(answered);
    ASSERT_EQ(resultOf(*answered), 0u);

    const auto parked = request("LineCallParkRequest", qbetest::Message()
                                                           .with("mApiLineHandle", lineB.first, lineB.second)
                                                           .with("mApiCallHandle", atB.first, atB.second));
    ASSERT_TRUE(parked);
    ASSERT_EQ(pduOf(*parked), pdu("LineCallParkResponse")) << std::hex << resultOf(*parked);
    EXPECT_EQ(decoded(*parked).text("mParkDN"), "1203");

    const auto onLine = [&](std::pair<uint32_t, uint32_t> line, const char* name) {
        const std::string v2 = std::string(name) + "_V2";
        return [&, line, name, v2](const std::string& f) {
            return (pduOf(f) == pdu(name) || pduOf(f) == pdu(v2.c_str())) && get32(f, 32) == line.first &&
                   get32(f, 36) == line.second;
        };
    };
    const auto waiting = await(onLine(second, "LineNewCallEvent"));
    ASSERT_TRUE(waiting) << output();
    EXPECT_EQ(decoded(*waiting).text("mDeviceName"), "CtiParkDevice");
    const auto held = await(onLine(second, "LineCallStateChangedEvent"));
    ASSERT_TRUE(held);
    EXPECT_EQ(decoded(*held).word("mCallState"), 10u);

    const auto unparked = request("LineUnParkCallRequest", qbetest::Message()
                                                               .with("mApiLineHandle", lineB.first, lineB.second)
                                                               .with("mNewGlobalCallHandle", mGlobal.first, mGlobal.second)
                                                               .with("mParkDN", "1203"));
    ASSERT_TRUE(unparked);
    EXPECT_EQ(pduOf(*unparked), pdu("LineUnParkCallResponse")) << std::hex << resultOf(*unparked);
    const auto idle = await(onLine(second, "LineCallStateChangedEvent"));
    ASSERT_TRUE(idle);
    EXPECT_EQ(decoded(*idle).word("mCallState"), 1u);
    EXPECT_EQ(decoded(*idle).word("mCallReason"), 16u);
    // The first node's number had no call of it.
    for (const std::string& f : mApp.unread)
        EXPECT_FALSE(onLine(first, "LineNewCallEvent")(f)) << "a call at the first node's number";
}
