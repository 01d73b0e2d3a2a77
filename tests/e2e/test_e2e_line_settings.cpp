// Line settings through the real programs: plexor on the embedded database
// the set-up made, dorvane-sim as its node's call-control server on that
// same database. A QBE test client opens a seeded line, switches call
// forward all on and off (call control's digit analysis checks the
// destination, the server writes the database, call control reports the
// change back) and sets the line's message-waiting lamp on and off. The
// test scripts dorvane-sim over a link of its own and reads back what its
// registrar and digit analysis received.

#include "E2eChanges.h"
#include "E2eStandIn.h"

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
constexpr uint32_t kRingDisable = 1, kRingEnable = 2, kRingDoNotReset = 3;
// The configuration keys of line 1001 and of the test's two intercom lines.
constexpr const char* kLineANumPlan = "5a1b6f00-0008-4000-8000-000000000001";
constexpr const char* kIntercomNumPlan = "5a1b6f00-0008-4000-8000-0000000e2e19";
constexpr const char* kSecondIntercomNumPlan = "5a1b6f00-0008-4000-8000-0000000e2e1a";

class LineSettings : public FollowsChanges<ScriptedCluster> {
protected:
    // Logged in, with line 1001 open and in service.
    void SetUp() override
    {
        FollowsChanges<ScriptedCluster>::SetUp();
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

    // The last value of a field the stand-in recorded at the end of each
    // signal of a name that a process received, in order.
    std::vector<std::string> recorded(const char* process, const std::string& signal, const std::string& field)
    {
        std::vector<std::string> out;
        const auto got = receivedFromServer(standIn(process));
        if (!got) return out;
        const std::string tag = " " + field + "=";
        for (const SimReceived& r : *got) {
            const size_t at = r.fields.rfind(tag);
            if (r.signal == signal && at != std::string::npos) out.push_back(r.fields.substr(at + tag.size()));
        }
        return out;
    }
    // A call from a line to a number that no line answers.
    std::optional<uint32_t> callFrom(const Handle& line)
    {
        const auto global = allocateGlobalCallHandle(mApp);
        if (!global) return std::nullopt;
        const auto answer = mApp.request("LineInitiateCallRequest",
                                         qbetest::Message()
                                             .with("mApiLineHandle", line.first, line.second)
                                             .with("mGlobalCallHandle", global->first, global->second)
                                             .with("mDestinationAddr", "7777"));
        if (!answer) return std::nullopt;
        return resultOf(*answer);
    }

    // Two intercom lines on phone 1001 beside its ordinary one, with 1001
    // as their intercom default device.
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out;
        const std::pair<const char*, const char*> lines[] = {{kIntercomNumPlan, kIntercomLine},
                                                             {kSecondIntercomNumPlan, kSecondIntercomLine}};
        int index = 2;
        for (const auto& [pkid, number] : lines) {
            const std::string n(number), key(pkid);
            out.push_back("INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, Description, AlertingName, "
                          "tkPatternUsage, fkDevice_IntercomDefault) VALUES ('" + key + "', '" + n +
                          "', '5a1b6f00-0006-4000-8000-000000000001', 'Intercom " + n + "', 'Intercom 1001', 1, "
                          "'5a1b6f00-0007-4000-8000-000000000001')");
            out.push_back("INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, Display, Label) VALUES "
                          "('5a1b6f00-0009-4000-8000-0000000e2e" + std::to_string(17 + index) + "', "
                          "'5a1b6f00-0007-4000-8000-000000000001', '" + key + "', " + std::to_string(index) +
                          ", 'Intercom 1001', '" + n + "')");
            ++index;
        }
        return out;
    }

    static constexpr const char* kIntercomLine = "1901";
    static constexpr const char* kSecondIntercomLine = "1902";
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

// A line query is answered from call control's view of the line: its
// forward all once set, and no call up; a query call
// control leaves unanswered is refused under the client's id once the
// line's request time has run out.
TEST_P(LineSettings, ALineQueryShowsForwardAndIsRefusedWhenUnanswered)
{
    const auto query = [&](int ms = kFrameMs) -> std::optional<std::string> {
        const uint32_t id = mApp.nextRequestId++;
        qbetest::Message m;
        m.with("mApiRequestID", id).with("mApiLineHandle", mLine.first, mLine.second);
        if (!mApp.client.send(qbetest::encode("LineGetInfoRequest", m))) return std::nullopt;
        const auto answer = mApp.answerTo(id, pdu("LineGetInfoResponse"), ms);
        EXPECT_TRUE(answer.has_value()) << "no answer to the line query " << id << output();
        return answer;
    };
    ASSERT_EQ(setForward(kForwardAllOn, "1002"), 0u) << output();
    ASSERT_TRUE(forwardEvent().has_value());
    const auto forwarded = query();
    ASSERT_TRUE(forwarded);
    ASSERT_EQ(pduOf(*forwarded), pdu("LineGetInfoResponse")) << std::hex << resultOf(*forwarded);
    const auto f = qbetest::decode(*forwarded);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->handle("mLineHandle"), mLine);
    EXPECT_EQ(f->text("mLineDir"), kLineA);
    EXPECT_EQ(f->word("mCallForwardInfo[0].mcfwdType"), kForwardAllOn);
    EXPECT_EQ(f->text("mCallForwardInfo[0].mForwardAddr"), "1002");
    EXPECT_EQ(f->word("mNumActiveCalls"), 0u);

    const auto station = stationThatHeard("CtiLineInfoReq");
    ASSERT_TRUE(station);
    script(*station, SimScriptReq("CtiLineInfoReq", 0));
    const auto silent = query(3 * kFrameMs);
    ASSERT_TRUE(silent);
    EXPECT_EQ(pduOf(*silent), kPduGenericFailure);
    EXPECT_EQ(resultOf(*silent), 0x8CCC0001u) << std::hex << resultOf(*silent);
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

// The forward information frame the server writes itself, against bytes
// packed from its layout: the line's forward-all destination before any
// forward (type 0 with an empty text) and once call control reported the
// forward to 1002 (type 1, five bytes).
TEST_P(LineSettings, TheForwardInformationFrameCarriesTheLinesDestination)
{
    const auto packed = [&](uint32_t requestId, uint32_t type, const std::string& text) {
        std::string b;
        const auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
        };
        const uint32_t size = static_cast<uint32_t>(text.size()) + 1;
        u32(76 + size - 8), u32(0), u32(0xFFFFDDDD), u32(0x00100000), u32(125), u32(32), u32(32), u32(12 + size);
        u32(requestId), u32(0), u32(mLine.first), u32(mLine.second);
        u32(64), u32(12), u32(1), u32(12);
        u32(type), u32(76), u32(size);
        b += text;
        b.push_back('\0');
        return b;
    };
    struct Row {
        const char* what;
        const char* forwardTo;   // null: no forward first
        uint32_t type;
        const char* text;
    };
    const Row rows[] = {{"before any forward", nullptr, kForwardAllOff, ""}, {"forwarded to 1002", kLineB, kForwardAllOn, kLineB}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.forwardTo) {
            ASSERT_EQ(setForward(kForwardAllOn, row.forwardTo), 0u) << output();
            ASSERT_TRUE(forwardEvent().has_value()) << output();
        }
        const uint32_t id = mApp.nextRequestId;
        const auto frame = mApp.request("LineGetForwardInfoRequest",
                                        qbetest::Message().with("mApiLineHandle", mLine.first, mLine.second));
        ASSERT_TRUE(frame.has_value()) << output();
        EXPECT_EQ(*frame, packed(id, row.type, row.text));
    }
}

// A forward whose database write finds no row of the line is no forward:
// the answer waits for the write and carries its failure (0x8CCC0000), and
// no forward event follows. With the row back the same forward is done.
TEST_P(LineSettings, AForwardTheDatabaseDoesNotStoreIsAnsweredWithItsFailureAndNoEvent)
{
    constexpr uint32_t kNotStored = 0x8CCC0000;
    const std::string row = std::string("'5a1b6f22-0004-4000-8000-000000000001', '") + kLineANumPlan + "'";
    ASSERT_TRUE(change({std::string("DELETE FROM CallForwardDynamic WHERE fkNumPlan = '") + kLineANumPlan + "'"}));
    EXPECT_EQ(setForward(kForwardAllOn, kLineB), kNotStored) << output();
    EXPECT_FALSE(mApp.awaitMessage("LineSetForwardEvent", "", 0, 3000).has_value()) << output();
    EXPECT_EQ(storedForwardAll(), "<0 rows>");

    ASSERT_TRUE(change({"INSERT INTO CallForwardDynamic (pkid, fkNumPlan, CFADestination, CFAVoiceMailEnabled) "
                        "VALUES (" + row + ", '', FALSE)"}));
    EXPECT_EQ(setForward(kForwardAllOn, kLineB), 0u) << output();
    const auto on = forwardEvent();
    ASSERT_TRUE(on.has_value()) << output();
    EXPECT_EQ(on->second, kLineB);
    EXPECT_EQ(storedForwardAll(), kLineB);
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

// Every message-waiting request asks digit analysis for the number; an
// accepted one sets the lamp through call control's "Cc", and a "Da" that
// stays silent gives the request's time-out answer and no lamp.
TEST_P(LineSettings, MessageWaitingGoesThroughDigitAnalysisToCallControl)
{
    constexpr uint32_t kTimedOut = 0x8CCC0001;
    struct Row {
        const char* what;
        uint32_t daAnswers;
        uint32_t result;
        int lamps;   // SsInfoReq more at "Cc"
    };
    const Row rows[] = {{"accepted", 1, 0, 1}, {"digit analysis silent", 0, kTimedOut, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        script(standIn("Da"), SimScriptReq("DaReq", row.daAnswers));
        const int asked = receivedCount(standIn("Da"), "DaReq");
        const int lamps = receivedCount(standIn("Cc"), "SsInfoReq");
        ASSERT_GE(asked, 0);
        ASSERT_GE(lamps, 0);
        const auto answer = mApp.request("LineSetMessageWaitingRequest",
                                         qbetest::Message()
                                             .with("mApiLineHandle", mLine.first, mLine.second)
                                             .with("mLineName", kLineB)
                                             .with("mLampMode", kLampOn));
        ASSERT_TRUE(answer.has_value()) << output();
        EXPECT_EQ(resultOf(*answer), row.result) << std::hex << resultOf(*answer);
        if (row.result) { EXPECT_EQ(pduOf(*answer), kPduGenericFailure); }
        EXPECT_EQ(receivedCount(standIn("Da"), "DaReq"), asked + 1);
        int now = -1;
        eventually([&] { return (now = receivedCount(standIn("Cc"), "SsInfoReq")) >= lamps + row.lamps; }, 20000,
                   std::chrono::milliseconds(100));
        EXPECT_EQ(now, lamps + row.lamps);
    }
    script(standIn("Da"), SimScriptReq("DaReq", 1));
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
// and every call is refused as an intercom one. The line knows its
// configuration key from its open: one that never set forward hears the
// change as well as one whose set-forward read its row.
TEST_P(LineSettings, AChangedIntercomDefaultDeviceMakesTheIntercomInactive)
{
    constexpr uint32_t kIntercepted = 0x8CCC00ED;
    struct Row {
        const char* what;
        const char* line;
        const char* numPlan;
        bool setForwardFirst;
    };
    const Row rows[] = {
        {"after a set-forward", kIntercomLine, kIntercomNumPlan, true},
        {"on a line that never set forward", kSecondIntercomLine, kSecondIntercomNumPlan, false},
    };
    ASSERT_TRUE(serverFollows("numplan")) << output();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto intercom = openLineWhenRegistered(mApp, kPhoneA, row.line);
        ASSERT_TRUE(intercom.has_value()) << output();
        ASSERT_TRUE(mApp.awaitMessage("LineInServiceEvent").has_value());
        const auto set = mApp.request("LineChangeIntercomSpeeddialRequest",
                                      qbetest::Message()
                                          .with("mApiLineHandle", intercom->first, intercom->second)
                                          .with("mIntercomSpeeddial.mSpeeddial", kLineB)
                                          .with("mbOverrideIntercomSpeeddial", kWireTrue));
        ASSERT_TRUE(set.has_value()) << output();
        ASSERT_EQ(resultOf(*set), 0u);
        EXPECT_EQ(callFrom(*intercom), kIntercepted);
        // An intercom line refuses the forward, after its search-space query.
        if (row.setForwardFirst) {
            EXPECT_EQ(setForward(kForwardAllOn, kLineB, intercom), kNotOnAnIntercomLine);
        }
        ASSERT_TRUE(change({"UPDATE NumPlan SET fkDevice_IntercomDefault = '5a1b6f00-0007-4000-8000-000000000002' "
                            "WHERE pkid = '" + std::string(row.numPlan) + "'"}));
        std::optional<uint32_t> last;
        EXPECT_TRUE(eventually([&] { return (last = callFrom(*intercom)) == kNotOnAnIntercomLine; }, 60000,
                               std::chrono::milliseconds(500)))
            << std::hex << last.value_or(~0u);
    }
}

// A forwarded ringer request sets the line's ring override, which the
// line's next open at call control carries (the first carries "do not
// reset"); a request the line refuses while it is out of service leaves
// it. The line opens again when its node's link comes back and when its
// phone registers again.
TEST_P(LineSettings, TheRingOverrideOfARingerRequestIsInTheLinesNextOpen)
{
    const auto opens = [&] { return recorded("CTIRegistrar", "CtiLineOpenLineReq", "RingOverride"); };
    const auto nextOpen = [&](size_t before) -> std::string {
        std::vector<std::string> all;
        eventually([&] { return (all = opens()).size() > before; }, 60000, std::chrono::milliseconds(200));
        return all.size() > before ? all[before] : "<no open>";
    };
    const auto ringer = [&](uint32_t state) {
        return mApp.request("LineRingerRequest", qbetest::Message()
                                                     .with("mApiLineHandle", mLine.first, mLine.second)
                                                     .with("mRingerState", state));
    };
    const auto outOfService = [&] { return mApp.awaitMessage("LineOutOfServiceEvent").has_value(); };
    const auto inService = [&] { return mApp.awaitMessage("LineInServiceEvent", "", 0, 60000).has_value(); };

    std::vector<std::string> before = opens();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.back(), std::to_string(kRingDoNotReset));

    struct Step {
        const char* what;
        uint32_t ringer;            // forwarded while the line is in service
        uint32_t refusedRinger;     // asked while out of service; 0 none
        bool linkDrops;             // else the phone registers again
    };
    const Step steps[] = {
        {"the link drops and comes back", kRingDisable, kRingEnable, true},
        {"the phone registers again", kRingEnable, 0, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const auto answer = ringer(step.ringer);
        ASSERT_TRUE(answer.has_value()) << output();
        ASSERT_EQ(pduOf(*answer), pdu("LineRingerResponse")) << std::hex << resultOf(*answer);
        EXPECT_EQ(resultOf(*answer), 0u);
        const size_t count = opens().size();
        if (step.linkDrops)
            dropServerLink();
        else
            device(kPhoneA, SimDeviceReq::Unregister, 1);
        ASSERT_TRUE(outOfService()) << output();
        if (step.refusedRinger) {
            const auto refused = ringer(step.refusedRinger);
            ASSERT_TRUE(refused.has_value()) << output();
            EXPECT_EQ(pduOf(*refused), kPduGenericFailure);
            EXPECT_NE(refused->find("lineRingerResp request failed"), std::string::npos);
        }
        if (step.linkDrops)
            restoreServerLink();
        else
            device(kPhoneA, SimDeviceReq::Register);
        ASSERT_TRUE(inService()) << output();
        EXPECT_EQ(nextOpen(count), std::to_string(step.ringer));
    }
}

// Forward all's search spaces as the configuration holds them: line 1001
// takes them from the database (policy 1), so digit analysis gets the
// forward search space; a changed one reaches the line that never set
// forward and the line that did. The destination is one digit analysis
// blocks, so nothing is written while the test waits.
class LineSettingsBySearchSpace : public LineSettings {
protected:
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out = LineSettings::extraStatements();
        out.push_back("INSERT INTO CallingSearchSpace (pkid, Name) VALUES ('" + std::string(kSpaceOne) +
                      "', 'E2e_CSS_1'), ('" + std::string(kSpaceTwo) + "', 'E2e_CSS_2')");
        out.push_back("UPDATE NumPlan SET tkCFACSSActivationPolicy = 1 WHERE pkid = '" + std::string(kLineANumPlan) + "'");
        return out;
    }
    static constexpr const char* kSpaceOne = "5a1b6f22-0001-4000-8000-0000000e2e01";
    static constexpr const char* kSpaceTwo = "5a1b6f22-0001-4000-8000-0000000e2e02";
};

TEST_P(LineSettingsBySearchSpace, AChangedForwardSearchSpaceIsTakenByTheLine)
{
    struct Row {
        const char* what;
        const char* space;
    };
    // In this order: the first row's requests are the line's first set-forwards.
    const Row rows[] = {{"on a line that never set forward", kSpaceOne}, {"after a set-forward", kSpaceTwo}};
    ASSERT_TRUE(serverFollows("callforwarddynamic")) << output();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(change({"UPDATE CallForwardDynamic SET fkCallingSearchSpace_CFA = '" + std::string(row.space) +
                            "' WHERE fkNumPlan = '" + std::string(kLineANumPlan) + "'"}));
        std::string last;
        EXPECT_TRUE(eventually([&] {
            if (setForward(kForwardAllOn, "7777") != kDestinationRefused) return false;
            const auto spaces = recorded("Da", "DaReq", "PartitionSearchSpace");
            last = spaces.empty() ? "<none>" : spaces.back();
            return last == row.space;
        }, 60000, std::chrono::milliseconds(500)))
            << last;
        EXPECT_EQ(storedForwardAll(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Embedded, LineSettings, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, LineSettings, testing::Values(plexor::test::Backend::PostgreSQL));
INSTANTIATE_TEST_SUITE_P(Embedded, LineSettingsBySearchSpace, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, LineSettingsBySearchSpace, testing::Values(plexor::test::Backend::PostgreSQL));
