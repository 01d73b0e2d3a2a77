// Line settings through the real programs: plexor on the embedded database
// the set-up made, dorvane-sim as its node's call-control server on that
// same database. A QBE test client opens a seeded line, switches call
// forward all on and off (call control's digit analysis checks the
// destination, the server writes the database, call control reports the
// change back) and sets the line's message-waiting lamp on and off.

#include "E2eCluster.h"

using namespace e2e;

namespace {

constexpr uint32_t kForwardAllOff = 0, kForwardAllOn = 1, kForwardBusyOn = 2;
constexpr uint32_t kLampOff = 1, kLampOn = 2;
constexpr uint32_t kNotForwardAll = 0x8CCC00C9;
constexpr uint32_t kDestinationRefused = 0x8CCC0074;
constexpr uint32_t kNumberRefused = 0x8CCC0078;
constexpr uint32_t kTooManyVoiceMessages = 0x8CCC0028;
constexpr uint32_t kNotAnIntercomLine = 0x8CCC009D;
// The same code refuses a forward on an intercom line.
constexpr uint32_t kNotOnAnIntercomLine = 0x8CCC009D;
constexpr uint32_t kNotOnThisDevice = 0x8CCC0099;

class LineSettings : public Cluster {
protected:
    // Logged in, with line 1001 open and in service.
    void SetUp() override
    {
        Cluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(login(mApp)) << output();
        const auto handle = openLineWhenRegistered(mApp, kPhoneA, kLineA);
        ASSERT_TRUE(handle.has_value());
        mLine = *handle;
        ASSERT_TRUE(mApp.hears("LineInServiceEvent", kFrameMs));
    }
    // The result of a set-forward of one entry, on line 1001 or another.
    std::optional<uint32_t> setForward(uint32_t type, const std::string& destination, std::optional<Handle> line = {})
    {
        const Handle on = line.value_or(mLine);
        const auto answer = mApp.request("LineSetForwardRequest",
                                         qbetest::Message()
                                             .with("mApiLineHandle", on.first, on.second)
                                             .withCount("mCallForwardInfo", 1)
                                             .with("mCallForwardInfo[0].mcfwdType", type)
                                             .with("mCallForwardInfo[0].mForwardAddr", destination),
                                         "LineSetForwardResponse");
        if (!answer) return std::nullopt;
        return resultOf(*answer);
    }
    // The result of a message-waiting request for a number.
    std::optional<uint32_t> setMessageWaiting(const std::string& number, uint32_t lampMode, uint32_t newVoice = 0)
    {
        const auto answer = mApp.request("LineSetMessageWaitingRequest",
                                         qbetest::Message()
                                             .with("mApiLineHandle", mLine.first, mLine.second)
                                             .with("mLineName", number)
                                             .with("mLampMode", lampMode)
                                             .with("mbVoiceCounts", newVoice ? 0xFFFFFFFFu : 0u)
                                             .with("mTotalNewVoiceMsgs", newVoice),
                                         "LineSetMessageWaitingResponse");
        if (!answer) return std::nullopt;
        return resultOf(*answer);
    }
    // Line 1001's forward-all destination as the database holds it.
    std::string storedForwardAll()
    {
        const auto r = rows("SELECT cfd.CFADestination FROM CallForwardDynamic cfd JOIN NumPlan np"
                            " ON np.pkid = cfd.fkNumPlan WHERE np.DNOrPattern = '1001'");
        return r.size() == 1 ? r[0] : "<" + std::to_string(r.size()) + " rows>";
    }
    // The next forward event of the line: its first entry's type and destination.
    std::optional<std::pair<uint32_t, std::string>> forwardEvent()
    {
        const auto m = mApp.awaitMessage("LineSetForwardEvent");
        if (!m) return std::nullopt;
        EXPECT_EQ(m->handle("mLineHandle"), mLine);
        return std::pair{m->word("mCallForwardInfo[0].mcfwdType"), m->text("mCallForwardInfo[0].mForwardAddr")};
    }

    // An intercom line on phone 1001 beside its ordinary one, with 1001 as
    // its intercom default device.
    std::vector<std::string> extraStatements() const override
    {
        return {
            "INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, Description, AlertingName, tkPatternUsage, "
            "fkDevice_IntercomDefault) VALUES ('5a1b6f00-0008-4000-8000-0000000e2e19', '" + std::string(kIntercomLine) +
                "', '5a1b6f00-0006-4000-8000-000000000001', 'Intercom 1901', 'Intercom 1001', 1, "
                "'5a1b6f00-0007-4000-8000-000000000001')",
            "INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, Display, Label) VALUES "
            "('5a1b6f00-0009-4000-8000-0000000e2e19', '5a1b6f00-0007-4000-8000-000000000001', "
            "'5a1b6f00-0008-4000-8000-0000000e2e19', 2, 'Intercom 1001', '" + std::string(kIntercomLine) + "')",
        };
    }

    static constexpr const char* kIntercomLine = "1901";
    App mApp;
    Handle mLine{0, 0};
};

}  // namespace

// Forward all to the other seeded line: digit analysis finds it and the
// row of line 1001 holds the destination; switching off empties the row.
TEST_P(LineSettings, ForwardAllIsSwitchedOnAndOff)
{
    ASSERT_EQ(setForward(kForwardAllOn, "1002"), 0u) << output();
    EXPECT_TRUE(eventually([&] { return storedForwardAll() == "1002"; }, 20000, std::chrono::milliseconds(50)))
        << storedForwardAll();
    ASSERT_EQ(setForward(kForwardAllOff, ""), 0u) << output();
    EXPECT_TRUE(eventually([&] { return storedForwardAll().empty(); }, 20000, std::chrono::milliseconds(50)))
        << storedForwardAll();
}

// Call control's report of the change reaches the client as a forward
// event, on and off.
TEST_P(LineSettings, TheForwardChangeIsReportedBack)
{
    ASSERT_EQ(setForward(kForwardAllOn, "1002"), 0u) << output();
    const auto on = forwardEvent();
    ASSERT_TRUE(on.has_value());
    EXPECT_EQ(on->first, kForwardAllOn);
    EXPECT_EQ(on->second, "1002");
    ASSERT_EQ(setForward(kForwardAllOff, ""), 0u) << output();
    const auto off = forwardEvent();
    ASSERT_TRUE(off.has_value());
    EXPECT_EQ(off->first, kForwardAllOff);
    EXPECT_EQ(off->second, "");
}

// What the server refuses before the database is touched: a busy entry,
// and a destination digit analysis does not know.
TEST_P(LineSettings, ForwardsThatAreRefusedLeaveTheRowAlone)
{
    EXPECT_EQ(setForward(kForwardBusyOn, "1002"), kNotForwardAll);
    EXPECT_EQ(setForward(kForwardAllOn, "7777"), kDestinationRefused);
    EXPECT_EQ(storedForwardAll(), "");
}

// The lamp of line 1002 goes on with a count of new voice messages and off
// again; a number no line answers to and a count above the lamp's are
// refused.
TEST_P(LineSettings, MessageWaitingIsSetOnAndOff)
{
    EXPECT_EQ(setMessageWaiting("1002", kLampOn, 3), 0u) << output();
    EXPECT_EQ(setMessageWaiting("1002", kLampOff), 0u) << output();
    EXPECT_EQ(setMessageWaiting("7777", kLampOn), kNumberRefused);
    EXPECT_EQ(setMessageWaiting("1002", kLampOn, 65536), kTooManyVoiceMessages);
}

// The line's own settings at its station: the ringer goes through and is
// answered; auto-accept is refused on a phone's line and the intercom speed
// dial on a line that is no intercom line.
TEST_P(LineSettings, TheRingerAutoAcceptAndIntercomSpeedDialAreAnsweredForTheLine)
{
    struct Case {
        const char* what;
        const char* request;
        qbetest::Message fields;
        const char* response;   // none: a failure response
        uint32_t result;
    };
    const Case cases[] = {
        {"ringer off", "LineRingerRequest", qbetest::Message().with("mRingerState", 2u), "LineRingerResponse", 0},
        {"ringer back", "LineRingerRequest", qbetest::Message().with("mRingerState", 1u), "LineRingerResponse", 0},
        // Auto-accept is a setting of CTI ports and route points only.
        {"auto-accept on a phone's line", "LineChangeAutoAcceptCallStatusRequest",
         qbetest::Message().with("mAutoAcceptCallStatus", 1u), nullptr, kNotOnThisDevice},
        {"intercom speed dial on an ordinary line", "LineChangeIntercomSpeeddialRequest",
         qbetest::Message().with("mIntercomSpeeddial.mSpeeddial", "1002").with("mbOverrideIntercomSpeeddial", kWireTrue),
         nullptr, kNotAnIntercomLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qbetest::Message m = c.fields;
        m.with("mApiLineHandle", mLine.first, mLine.second);
        const auto answer = mApp.request(c.request, m);
        ASSERT_TRUE(answer.has_value()) << output();
        EXPECT_EQ(resultOf(*answer), c.result) << std::hex << resultOf(*answer);
        if (!c.response) {
            EXPECT_EQ(pduOf(*answer), kPduGenericFailure);
            continue;
        }
        ASSERT_EQ(pduOf(*answer), pdu(c.response));
        const qbetest::Message r = qbetest::decode(*answer).value_or(qbetest::Message());
        EXPECT_EQ(r.handle("mApiLineHandle"), mLine);
    }
}

// On the phone's intercom line the speed dial is analysed and set at the
// station, and the client is answered; a forward is refused there.
TEST_P(LineSettings, TheIntercomSpeedDialIsSetOnAnIntercomLine)
{
    const auto intercom = openLineWhenRegistered(mApp, kPhoneA, kIntercomLine);
    ASSERT_TRUE(intercom.has_value()) << output();
    ASSERT_TRUE(mApp.awaitMessage("LineInServiceEvent").has_value());
    const auto answer = mApp.request("LineChangeIntercomSpeeddialRequest",
                                     qbetest::Message()
                                         .with("mApiLineHandle", intercom->first, intercom->second)
                                         .with("mIntercomSpeeddial.mSpeeddial", kLineB)
                                         .with("mbOverrideIntercomSpeeddial", kWireTrue));
    ASSERT_TRUE(answer.has_value()) << output();
    ASSERT_EQ(pduOf(*answer), pdu("LineChangeIntercomSpeeddialResponse")) << std::hex << resultOf(*answer);
    EXPECT_EQ(resultOf(*answer), 0u);
    EXPECT_EQ(qbetest::decode(*answer).value_or(qbetest::Message()).handle("mApiLineHandle"), *intercom);

    EXPECT_EQ(setForward(kForwardAllOn, kLineB, intercom), kNotOnAnIntercomLine);
}

// While the intercom line calls only its speed-dial number, a call to
// another is intercepted; once the configuration moves the line's intercom
// default device from this phone to the other, its intercom is inactive
// and every call is refused as an intercom one.
TEST_P(LineSettings, AChangedIntercomDefaultDeviceMakesTheIntercomInactive)
{
    constexpr uint32_t kIntercepted = 0x8CCC00ED;
    const auto intercom = openLineWhenRegistered(mApp, kPhoneA, kIntercomLine);
    ASSERT_TRUE(intercom.has_value()) << output();
    ASSERT_TRUE(mApp.awaitMessage("LineInServiceEvent").has_value());
    const auto set = mApp.request("LineChangeIntercomSpeeddialRequest",
                                  qbetest::Message()
                                      .with("mApiLineHandle", intercom->first, intercom->second)
                                      .with("mIntercomSpeeddial.mSpeeddial", kLineB)
                                      .with("mbOverrideIntercomSpeeddial", kWireTrue));
    ASSERT_TRUE(set.has_value()) << output();
    ASSERT_EQ(resultOf(*set), 0u);
    const auto call = [&]() -> std::optional<uint32_t> {
        const auto global = allocateGlobalCallHandle(mApp);
        if (!global) return std::nullopt;
        const auto answer = mApp.request("LineInitiateCallRequest",
                                         qbetest::Message()
                                             .with("mApiLineHandle", intercom->first, intercom->second)
                                             .with("mGlobalCallHandle", global->first, global->second)
                                             .with("mDestinationAddr", "7777"));
        if (!answer) return std::nullopt;
        return resultOf(*answer);
    };
    EXPECT_EQ(call(), kIntercepted);
    // The line learns its configuration key from its first set-forward's
    // search-space query; an intercom line then refuses the forward.
    EXPECT_EQ(setForward(kForwardAllOn, kLineB, intercom), kNotOnAnIntercomLine);
    ASSERT_TRUE(change({"UPDATE NumPlan SET fkDevice_IntercomDefault = '5a1b6f00-0007-4000-8000-000000000002' "
                        "WHERE pkid = '5a1b6f00-0008-4000-8000-0000000e2e19'"}));
    std::optional<uint32_t> last;
    EXPECT_TRUE(eventually([&] { return (last = call()) == kNotOnAnIntercomLine; }, 60000,
                           std::chrono::milliseconds(500)))
        << std::hex << last.value_or(~0u);
}

INSTANTIATE_TEST_SUITE_P(Embedded, LineSettings, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, LineSettings, testing::Values(plexor::test::Backend::PostgreSQL));
