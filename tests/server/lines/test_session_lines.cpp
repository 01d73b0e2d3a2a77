// The session's line transitions: the checks of a line open, the open and
// close answers, the filter change's answer and the line's events, with the
// frames the client gets read at their offsets.

#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationLine.h"
#include "tests/server/SessionFixture.h"

namespace session_test {
namespace {

constexpr uint32_t kPduLineOpenResponse = 38;
constexpr uint32_t kPduLineChangeEventFilterResponse = 40;
constexpr uint32_t kPduLineCloseResponse = 42;

class SessionLines : public SessionTest {
public:
    void SetUp() override
    {
        SessionTest::SetUp();
        openProvider();
        AppDeviceInfo phone;
        phone.mDeviceType = 7;
        session()->providerDevices().store(CCtiApiDeviceName("SEP0001"), phone);
        probe("CTIDeviceLineMgr").received.clear();
        alarms->raised.clear();
    }
    CtiLineOpenLineReq openRequest(const char* device = "SEP0001", uint32_t requestId = 51) const
    {
        CtiLineOpenLineReq r;
        r.mAsyncResp = requestId;
        r.mDeviceName = device;
        r.mLinePatt = "1000";
        r.mLinePartition = "Part1";
        r.mCtiInterface = sessionPid;
        return r;
    }
    void addDevice(const char* name, uint32_t type, uint32_t rollOver = 0, uint32_t features = 0)
    {
        AppDeviceInfo d;
        d.mDeviceType = type;
        d.mOutboundCallRollOverMode = rollOver;
        d.mDeviceSupportsFeature = features;
        session()->providerDevices().store(CCtiApiDeviceName(name), d);
    }
    void superProvider() { session()->userSettings().mbSuperProvider = true; }
    void setPermissions(uint32_t perms) { session()->userSettings().mUserPermAndSysC = perms; }
    void setClientVersion(uint32_t version) { session()->qbeInterface().adaptToClientProtocolVersion(version); }
    // The failure frame's text, from its string reference at 40.
    static std::string failureText(const Written& w)
    {
        const uint32_t offset = w.word(40);
        if (offset >= w.bytes.size()) return "<none>";
        return std::string(reinterpret_cast<const char*>(&w.bytes[offset]));
    }
    size_t passedOn() { return probe("CTIDeviceLineMgr").named("CtiLineOpenLineReq").size(); }
};

TEST_F(SessionLines, OpenOfADeviceOfTheTableGoesToTheManager)
{
    sendSignal(openRequest());
    ASSERT_EQ(passedOn(), 1u);
    const auto& o = static_cast<const CtiLineOpenLineReq&>(*probe("CTIDeviceLineMgr").named("CtiLineOpenLineReq")[0]);
    EXPECT_EQ(o.mAsyncResp, 51u);
    EXPECT_STREQ(o.mLinePatt.c_str(), "1000");
    EXPECT_TRUE(writtenWithPdu(kPduFailure).empty());
}

TEST_F(SessionLines, RefusedOpens)
{
    struct Case {
        const char* name;
        std::function<void(SessionLines&)> setUp;
        const char* device;
        uint32_t version;
        uint32_t result;
        const char* text;
        std::vector<std::string> alarms;
    };
    const Case cases[] = {
        {"not in the table", {}, "SEP9999", Qbe::kServerVersion, 0x8CCC0018,
         "Access to Device denied, device is not in control list.", {"CtiLineOpenFailure", "CtiQbeFailureResponse"}},
        {"not in the table, super provider", [](SessionLines& t) { t.superProvider(); }, "SEP9999",
         Qbe::kServerVersion, 0x8CCC00D5, "Device is not Acquired.", {"CtiLineOpenFailure", "CtiQbeFailureResponse"}},
        {"Tavik remote device, old client", [](SessionLines& t) { t.addDevice("TAVIK1", 36235); }, "TAVIK1", 0xF0001,
         0x8CCC0018, "Unsupported device type: Tavik Remote Device", {}},
        {"roll-over without permission", [](SessionLines& t) { t.addDevice("ROLL1", 7, 2); }, "ROLL1",
         Qbe::kServerVersion, 0x8CCC00F0, "Outbound call roll over configured on Device and user perm is disabled",
         {"CtiQbeFailureResponse"}},
        {"roll-over mode 1 without permission", [](SessionLines& t) { t.addDevice("ROLL2", 7, 1); }, "ROLL2",
         Qbe::kServerVersion, 0x8CCC00F0, "Outbound call roll over configured on Device and user perm is disabled",
         {"CtiQbeFailureResponse"}},
        {"connected transfer without permission", [](SessionLines& t) { t.addDevice("XFER1", 7, 0, 1); }, "XFER1",
         Qbe::kServerVersion, 0x8CCC00F0,
         "User not configured to access device that supports Connected Transfer and Conference feature",
         {"CtiQbeFailureResponse"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        socket().received.clear();
        alarms->raised.clear();
        if (c.setUp) c.setUp(*this);
        setClientVersion(c.version);
        sendSignal(openRequest(c.device));
        EXPECT_EQ(passedOn(), 0u);
        auto failures = writtenWithPdu(kPduFailure);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].requestId(), 51u);
        EXPECT_EQ(failures[0].result(), c.result);
        EXPECT_EQ(failureText(failures[0]), c.text);
        EXPECT_EQ(alarms->names(), c.alarms);
        if (const RaisedAlarm* a = alarms->find("CtiLineOpenFailure")) {
            EXPECT_EQ(a->params.at("Reason"), std::to_string(0x8CCC0018ul));
        }
    }
}

TEST_F(SessionLines, TavikDevicesOpenForNewerClients)
{
    addDevice("TAVIK1", 36235);
    for (uint32_t version : {0xF0002u, 0x100000u}) {
        probe("CTIDeviceLineMgr").received.clear();
        setClientVersion(version);
        sendSignal(openRequest("TAVIK1"));
        EXPECT_EQ(passedOn(), 1u) << std::hex << version;
    }
}

TEST_F(SessionLines, PermissionsLetFlaggedDevicesOpen)
{
    addDevice("ROLL1", 7, 2, 1);
    setPermissions(3);
    sendSignal(openRequest("ROLL1"));
    EXPECT_EQ(passedOn(), 1u);
}

TEST_F(SessionLines, OpenAnswerBecomesTheClientsResponseAndAlarm)
{
    CtiLineOpenLineResMsg m;
    m.mAsyncResp = 51;
    m.mLineHandle = CCtiApiLineHandle(1, 4);
    m.mAutoAcceptCallStatus = CtiAutoAccept_On;
    m.mPath = "1000";
    m.mPartition = "Part1";
    m.mDeviceName = "SEP0001";
    probe("CTIDeviceLineMgr").output(CtiLineOpenLineRes(m), sessionPid, kNormalPriority);
    rt.drain();
    auto frames = writtenWithPdu(kPduLineOpenResponse);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].requestId(), 51u);
    EXPECT_EQ(frames[0].result(), 0u);
    EXPECT_EQ(frames[0].word(40), 1u);
    EXPECT_EQ(frames[0].word(44), 4u);
    EXPECT_EQ(frames[0].word(48), 1u);
    const RaisedAlarm* a = alarms->find("CtiLineOpened");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->params.at("SeqNumber"), "51");
    EXPECT_EQ(a->params.at("DirNum"), "1000");
    EXPECT_EQ(a->params.at("Partition"), "Part1");
    EXPECT_EQ(a->params.at("DeviceName"), "SEP0001");
}

TEST_F(SessionLines, FailedAnswersNameTheirText)
{
    struct Case {
        uint32_t result;
        const char* text;
    };
    const Case cases[] = {
        {0x8CCC0114, "Line already opened by application. Handle={0000000001,0000000004}."},
        {0x8CCC00D2, ""},
    };
    for (const Case& c : cases) {
        socket().received.clear();
        CtiLineOpenLineResMsg m;
        m.mAsyncResp = 52;
        m.mLineHandle = CCtiApiLineHandle(1, 4);
        m.mResult = c.result;
        probe("CTIDeviceLineMgr").output(CtiLineOpenLineRes(m), sessionPid, kNormalPriority);
        rt.drain();
        auto failures = writtenWithPdu(kPduFailure);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].result(), c.result);
        EXPECT_EQ(failureText(failures[0]), c.text);
    }
}

TEST_F(SessionLines, CloseAndFilterAnswers)
{
    struct Case {
        const char* name;
        std::function<SdlSignal*()> answer;
        uint32_t pdu;
        uint32_t result;
        const char* text;
    };
    const Case cases[] = {
        {"close",
         [] {
             auto* r = new CtiLineCloseLineRes;
             r->mAsyncResp = 61;
             r->mLineHandle = CCtiApiLineHandle(1, 4);
             return r;
         },
         kPduLineCloseResponse, 0, nullptr},
        {"close failed",
         [] {
             auto* r = new CtiLineCloseLineRes;
             r->mAsyncResp = 61;
             r->mResult = 0x8CCC0071;
             return r;
         },
         kPduFailure, 0x8CCC0071, "LineClose Request failed"},
        {"filter",
         [] { return new CtiUpdateLineFilterBitmapRes(0, 61, LineEventFilterBitmap(), CCtiApiLineHandle(1, 4)); },
         kPduLineChangeEventFilterResponse, 0, nullptr},
        {"filter timed out",
         [] { return new CtiUpdateLineFilterBitmapRes(0x8CCC0001, 61, LineEventFilterBitmap(), CCtiApiLineHandle(1, 4)); },
         kPduFailure, 0x8CCC0001, "Not a valid lineHandle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        socket().received.clear();
        std::unique_ptr<SdlSignal> s(c.answer());
        probe("CTIDeviceLineMgr").output(*s, sessionPid, kNormalPriority);
        rt.drain();
        auto frames = writtenWithPdu(c.pdu);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].requestId(), 61u);
        EXPECT_EQ(frames[0].result(), c.result);
        if (c.text) {
            EXPECT_EQ(failureText(frames[0]), c.text);
        } else {
            EXPECT_EQ(frames[0].word(40), 1u);
            EXPECT_EQ(frames[0].word(44), 4u);
        }
    }
}

TEST_F(SessionLines, LineEventsRaiseTheirAlarms)
{
    CtiLineInServiceNotify in;
    in.lineHandle = CCtiApiLineHandle(1, 4);
    probe("CTIDeviceLineMgr").output(in, sessionPid, kNormalPriority);
    CtiExistingCallCompletedNotify done;
    done.mLineHandle = CCtiApiLineHandle(1, 4);
    probe("CTIDeviceLineMgr").output(done, sessionPid, kNormalPriority);
    CtiLineOutOfServiceNotify out;
    out.lineHandle = CCtiApiLineHandle(1, 4);
    out.lineDir = "1000";
    out.deviceName = "SEP0001";
    probe("CTIDeviceLineMgr").output(out, sessionPid, kNormalPriority);
    rt.drain();
    EXPECT_EQ(alarms->names(), (std::vector<std::string>{"CtiLineInService", "CtiLineInService", "CtiLineOutOfService"}));
    EXPECT_EQ(alarms->raised[0].params.at("LineId"), "4");
    EXPECT_EQ(alarms->raised[2].params.at("DirNum"), "1000");
    EXPECT_EQ(alarms->raised[2].params.at("DeviceName"), "SEP0001");
}

TEST_F(SessionLines, ClosedLineIsNoLongerTheSessions)
{
    CtiLineOpenLineResMsg m;
    m.mAsyncResp = 51;
    m.mLineHandle = CCtiApiLineHandle(1, 4);
    probe("CTIDeviceLineMgr").output(CtiLineOpenLineRes(m), sessionPid, kNormalPriority);
    CtiLineCloseNotify closed;
    closed.lineHandle = CCtiApiLineHandle(1, 4);
    closed.closeReason = CtiLineCloseReason_UndefinedLine;
    probe("CTIDeviceLineMgr").output(closed, sessionPid, kNormalPriority);
    rt.drain();
    probe("CTIDeviceLineMgr").received.clear();
    CtiUpdateLineFilterBitmapReq change(sessionPid, CCtiApiLineHandle(1, 4), LineEventFilterBitmap(), 71);
    sendSignal(change);
    EXPECT_TRUE(probe("CTIDeviceLineMgr").received.empty());
    auto failures = writtenWithPdu(kPduFailure);
    ASSERT_FALSE(failures.empty());
    EXPECT_EQ(failures.back().result(), 0x8CCC0071u);
}

}  // namespace
}  // namespace session_test
