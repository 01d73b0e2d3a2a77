// The session's devices: the checks of an open, the open and close answers
// and the closed notice, the answers of the device requests it passed on and
// the device events, each read from the frame the client gets.

#include <functional>
#include <memory>

#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsSupplementaryBridge.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "signals/SignalsZQStationMedia.h"
#include "signals/SignalsZQStationNotify.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

constexpr uint32_t kRequestId = 515;
constexpr const char* kPhone = "SEP000000001001";

class SessionDevices : public CallSession {
public:
    using CallSession::setClientVersion;
    using SessionTest::session;

    void SetUp() override
    {
        CallSession::SetUp();
        AppDeviceInfo info;
        info.mDeviceType = 7;
        info.mDeviceTypeName = "Phone 7";
        info.mDeviceLocale = 2;
        info.mProtocol = 1;
        session()->providerDevices().add(CCtiApiDeviceName(kPhone), CtiDeviceGroup_Controllable, info, false);
        handle = CCtiApiDeviceHandle(session()->providerId(), 44);
    }
    AppDeviceInfo entry()
    {
        AppDeviceInfo e;
        session()->providerDevices().findValue(CCtiApiDeviceName(kPhone), e);
        return e;
    }
    void storeEntry(const AppDeviceInfo& e) { session()->providerDevices().store(CCtiApiDeviceName(kPhone), e); }
    CtiDeviceOpenDeviceReq openRequest(const char* device = kPhone) const
    {
        CtiDeviceOpenDeviceReq r;
        r.mAsyncResp = kRequestId;
        r.mDeviceName = device;
        return r;
    }
    void opened(CtiDeviceOpenRequestType type = DEVICE_OPEN_REQUEST, uint32_t deviceType = 7)
    {
        CtiDeviceOpenDeviceRes a;
        a.mAsyncResp = kRequestId;
        a.mRequestType = type;
        a.mDeviceHandle = handle;
        a.mDeviceName = kPhone;
        a.mDeviceType = deviceType;
        a.mDNDOption = 2;
        sendSignal(a);
    }
    // A lamp request the client named this handle in: whether it reached the manager.
    bool lampPassesOn()
    {
        probe("CTIDeviceLineMgr").received.clear();
        CtiSetLampReq r;
        r.mAsyncResp = 9;
        r.mDeviceHandle = handle;
        sendSignal(r);
        return !atManager("CtiSetLampReq").empty();
    }
    CCtiApiDeviceHandle handle;
};

// One check of an open: how the request and the session are set, and what
// the client gets.
struct OpenCheckCase {
    const char* name;
    std::function<void(SessionDevices&, CtiDeviceOpenDeviceReq&)> set;
    uint32_t result;
    const char* text;
    const char* alarm;   // "CtiDeviceOpenFailure", "CtiQbeFailureResponse" or null
};

void registerWith(CtiDeviceOpenDeviceReq& r, uint32_t media, uint32_t mode)
{
    r.mRequestType = DEVICE_REGISTER_REQUEST;
    r.mTerminateMedia = media;
    r.mApplnIpAddrMode = mode;
    r.mRtpDestination = {0x0100007F, 4000};
    r.mRtpDestinationV6.mRtpPortNumber = 4000;
    const unsigned char v6[16] = {0x20, 1, 0xd, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    r.mRtpDestinationV6.mIpAddr.set(v6, 16);
}
void ids(CtiDeviceOpenDeviceReq& r, std::initializer_list<uint32_t> list)
{
    r.mAlgorithmIdCount = static_cast<uint32_t>(list.size());
    std::copy(list.begin(), list.end(), r.mAlgorithmIdList);
}

const std::vector<OpenCheckCase>& openChecks()
{
    typedef SessionDevices T;
    typedef CtiDeviceOpenDeviceReq Q;
    static const std::vector<OpenCheckCase> rows = {
        {"algorithm ids without security", [](T&, Q& r) { ids(r, {0}); }, 0x8CCC00D0,
         "User is not authorized to send algorithm IDs", "CtiDeviceOpenFailure"},
        {"ids 0 and 3", [](T& t, Q& r) { t.session()->userSettings().mbSecurityEnabled = true; ids(r, {0, 3}); },
         0x8CCC011C, "Invalid Encryption Algorithm ID", "CtiDeviceOpenFailure"},
        {"id 7", [](T& t, Q& r) { t.session()->userSettings().mbSecurityEnabled = true; ids(r, {7}); }, 0x8CCC011C,
         "Invalid Encryption Algorithm ID", "CtiDeviceOpenFailure"},
        {"not in the table", [](T&, Q& r) { r.mDeviceName = "SEPNOTMINE"; }, 0x8CCC0018, "Access to device denied",
         "CtiDeviceOpenFailure"},
        {"not acquired by a super provider",
         [](T& t, Q& r) { t.session()->userSettings().mbSuperProvider = true; r.mDeviceName = "SEPNOTMINE"; },
         0x8CCC00D5, "Device is not Acquired", "CtiDeviceOpenFailure"},
        {"remote device for an old client",
         [](T& t, Q&) {
             AppDeviceInfo e = t.entry();
             e.mDeviceType = 36235;
             t.storeEntry(e);
             t.setClientVersion(0xE0000);
         },
         0x8CCC0018, "Unsupported device type: Tavik Remote Device", nullptr},
        {"get-port below 0xC0000",
         [](T& t, Q& r) { t.setClientVersion(0xBFFFF); registerWith(r, 7, 0); }, 0x8CCC009E,
         "GetPort support not allowed", "CtiQbeFailureResponse"},
        {"zero IPv4 port", [](T&, Q& r) { registerWith(r, 6, 2); r.mRtpDestination.mRtpPortNumber = 0; }, 0x8CCC009E,
         "Invalid IPv4 media parameters", "CtiQbeFailureResponse"},
        {"IPv6 of 16 zero bytes",
         [](T&, Q& r) {
             registerWith(r, 6, 2);
             const unsigned char zero[16] = {};
             r.mRtpDestinationV6.mIpAddr.set(zero, 16);
         },
         0x8CCC009E, "Invalid IPv6 media parameters", "CtiQbeFailureResponse"},
        {"IPv6 of four zero bytes",
         [](T&, Q& r) {
             registerWith(r, 6, 1);
             const unsigned char zero[4] = {};
             r.mRtpDestinationV6.mIpAddr.set(zero, 4);
         },
         0x8CCC009E, "Invalid IPv6 media parameters", "CtiQbeFailureResponse"},
        {"roll-over without permission",
         [](T& t, Q&) {
             AppDeviceInfo e = t.entry();
             e.mOutboundCallRollOverMode = 2;
             t.storeEntry(e);
         },
         0x8CCC00F0, "Outbound call roll over configured on Device and user perm is disabled", "CtiQbeFailureResponse"},
        {"connected transfer without permission",
         [](T& t, Q&) {
             AppDeviceInfo e = t.entry();
             e.mDeviceSupportsFeature = 1;
             t.storeEntry(e);
         },
         0x8CCC00F0, "User not configured to access device that supports Connected Transfer and Conference feature",
         "CtiQbeFailureResponse"},
    };
    return rows;
}

}  // namespace

TEST_F(SessionDevices, EachOpenCheckAnswersWithItsResultTextAndAlarm)
{
    for (const OpenCheckCase& c : openChecks()) {
        SCOPED_TRACE(c.name);
        clearAll();
        session()->userSettings() = UserSettings();
        setClientVersion(Qbe::kServerVersion);
        CtiDeviceOpenDeviceReq r = openRequest();
        c.set(*this, r);
        sendSignal(r);
        EXPECT_TRUE(atManager("CtiDeviceOpenDeviceReq").empty());
        const Written w = onlyFrame(kPduFailure);
        EXPECT_EQ(w.requestId(), kRequestId);
        EXPECT_EQ(w.result(), c.result);
        EXPECT_EQ(failureText(w), c.text);
        const bool openFailure = c.alarm && std::string(c.alarm) == "CtiDeviceOpenFailure";
        EXPECT_EQ(alarms->find("CtiDeviceOpenFailure") != nullptr, openFailure);
        EXPECT_EQ(alarms->find("CtiQbeFailureResponse") != nullptr, c.alarm && !openFailure);
        // Put the entry back as it was.
        AppDeviceInfo e = entry();
        e.mDeviceType = 7;
        e.mOutboundCallRollOverMode = 0;
        e.mDeviceSupportsFeature = 0;
        storeEntry(e);
    }
}

TEST_F(SessionDevices, OpensThatPassGoToTheManagerFromThisSession)
{
    struct Pass {
        const char* name;
        std::function<void(SessionDevices&, CtiDeviceOpenDeviceReq&)> set;
    };
    const Pass passes[] = {
        {"plain open", [](SessionDevices&, CtiDeviceOpenDeviceReq&) {}},
        {"id 0 with security",
         [](SessionDevices& t, CtiDeviceOpenDeviceReq& r) {
             t.session()->userSettings().mbSecurityEnabled = true;
             ids(r, {0});
         }},
        {"get-port at 0xC0000",
         [](SessionDevices& t, CtiDeviceOpenDeviceReq& r) {
             t.setClientVersion(0xC0000);
             registerWith(r, 7, 0);
         }},
        // Last: it leaves the entry a remote device.
        {"remote device for 0xF0002",
         [](SessionDevices& t, CtiDeviceOpenDeviceReq&) {
             AppDeviceInfo e = t.entry();
             e.mDeviceType = 36235;
             t.storeEntry(e);
             t.setClientVersion(0xF0002);
         }},
    };
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.name);
        clearAll();
        CtiDeviceOpenDeviceReq r = openRequest();
        p.set(*this, r);
        sendSignal(r);
        ASSERT_EQ(atManager("CtiDeviceOpenDeviceReq").size(), 1u);
        EXPECT_EQ(static_cast<const CtiDeviceOpenDeviceReq*>(atManager("CtiDeviceOpenDeviceReq")[0])->mCtiInterface,
                  sessionPid);
        EXPECT_TRUE(written().empty());
    }
}

TEST_F(SessionDevices, AnOpenedDeviceIsAnsweredWithItsInformationAndItsHandleBecomesTheSessions)
{
    EXPECT_FALSE(lampPassesOn());
    clearAll();
    opened();
    const Written w = onlyFrame(17);
    EXPECT_EQ(w.requestId(), kRequestId);
    EXPECT_EQ(w.result(), 0u);
    EXPECT_EQ(w.word(40), handle.mCtiHandlerId);
    EXPECT_EQ(w.word(44), handle.mApiDeviceId);
    ASSERT_NE(alarms->find("CtiDeviceOpened"), nullptr);
    EXPECT_EQ(alarms->find("CtiDeviceOpened")->params.at("DeviceName"), kPhone);
    EXPECT_EQ(entry().mLocalDeviceHandle, handle);
    EXPECT_TRUE(lampPassesOn());

    // A register answer is the register response.
    clearAll();
    opened(DEVICE_REGISTER_REQUEST, 503);
    EXPECT_EQ(onlyFrame(19).requestId(), kRequestId);
}

TEST_F(SessionDevices, RefusedOpensAreFailuresWithTheOpenFailureAlarm)
{
    const std::pair<uint32_t, std::string> cases[] = {
        {0x8CCC00A0, "Device SEP000000001001 already opened by application. Handle={0000000007,0000000044}."},
        {0x8CCC0022, ""},
    };
    handle = CCtiApiDeviceHandle(7, 44);
    for (const auto& [result, text] : cases) {
        clearAll();
        CtiDeviceOpenDeviceRes a;
        a.mAsyncResp = kRequestId;
        a.mDeviceHandle = handle;
        a.mDeviceName = kPhone;
        a.mOpenResult = result;
        sendSignal(a);
        const Written w = onlyFrame(kPduFailure);
        EXPECT_EQ(w.result(), result);
        const std::string got = failureText(w);
        EXPECT_TRUE(got == text || (text.empty() && got == "<none>")) << got;
        EXPECT_NE(alarms->find("CtiDeviceOpenFailure"), nullptr);
        EXPECT_EQ(alarms->find("CtiQbeFailureResponse"), nullptr);
    }
    EXPECT_FALSE(lampPassesOn());
}

TEST_F(SessionDevices, ClosingAndAClosedNoticeEndTheHandle)
{
    opened();
    clearAll();
    CtiDeviceCloseDeviceRes failed;
    failed.mAsyncResp = 31;
    failed.mDeviceHandle = handle;
    failed.mCloseResult = 0x8CCC0004;
    sendSignal(failed);
    EXPECT_EQ(failureText(onlyFrame(kPduFailure)), "Device close failed");
    EXPECT_TRUE(lampPassesOn());

    clearAll();
    CtiDeviceCloseDeviceRes closed;
    closed.mAsyncResp = 32;
    closed.mDeviceHandle = handle;
    sendSignal(closed);
    const Written w = onlyFrame(23);
    EXPECT_EQ(w.requestId(), 32u);
    EXPECT_EQ(w.word(44), handle.mApiDeviceId);
    ASSERT_NE(alarms->find("CtiDeviceClosed"), nullptr);
    EXPECT_EQ(alarms->find("CtiDeviceClosed")->params.at("Reason"), "0");
    EXPECT_FALSE(lampPassesOn());
    EXPECT_TRUE(session()->providerDevices().contains(CCtiApiDeviceName(kPhone)));

    // A closed notice, also for a handle no entry holds.
    opened();
    for (const CCtiApiDeviceHandle& h : {handle, CCtiApiDeviceHandle(1, 999)}) {
        clearAll();
        CtiDeviceCloseNotify n;
        n.deviceHandle = h;
        n.closeReason = 17;
        sendSignal(n);
        EXPECT_EQ(onlyFrame(30).word(40), 17u);
        EXPECT_EQ(alarms->find("CtiDeviceClosed") != nullptr, h == handle);
    }
    EXPECT_FALSE(lampPassesOn());
}

namespace {

// An answer the manager relays: how it is made, the response's PDU, and
// the failure text, or null when the result stays inside the response.
struct AnswerRow {
    const char* name;
    std::function<std::unique_ptr<SdlSignal>(uint32_t result)> make;
    uint32_t pdu;
    const char* failureText;
};

template <class S>
std::function<std::unique_ptr<SdlSignal>(uint32_t)> answer()
{
    return [](uint32_t result) {
        auto s = std::make_unique<S>();
        s->mAsyncResp = kRequestId;
        s->mResult = result;
        s->mDeviceHandle = CCtiApiDeviceHandle(3, 44);
        return s;
    };
}

const std::vector<AnswerRow>& answerRows()
{
    static const std::vector<AnswerRow> rows = {
        {"filter", answer<CtiUpdateDeviceFilterBitmapRes>(), 21, "Not a valid DeviceHandle"},
        {"display", answer<CtiDeviceDisplayStringRes>(), 27, ""},
        {"lamp", answer<CtiSetLampRes>(), 29, ""},
        {"pass-through", answer<CtiDeviceDataPassThroughResp>(), 135, "deviceDataPassThrough request failed"},
        {"rtp", answer<CtiDeviceSetRTPForCallRes>(), 165, "Setting RTP for Call failure"},
        {"device state", answer<DeviceGetDeviceStateRes>(), 211, "DeviceGetDeviceStateRes failed"},
        {"dnd set", answer<CtiDeviceDNDSetRes>(), 243, nullptr},
        {"dnd option", answer<CtiDeviceGetDNDOptionRes>(), 248, nullptr},
        {"port support", answer<CtiDeviceSetGetPortSupportRes>(), 278, nullptr},
        {"hunt log", answer<CtiDeviceHuntLogStatusUpdateResponse>(), 315, nullptr},
    };
    return rows;
}

}  // namespace

TEST_F(SessionDevices, EachAnswerBecomesItsResponseOrAFailure)
{
    for (const AnswerRow& row : answerRows()) {
        SCOPED_TRACE(row.name);
        clearAll();
        sendSignal(*row.make(0));
        Written w = onlyFrame(row.pdu);
        EXPECT_EQ(w.requestId(), kRequestId);
        EXPECT_EQ(w.result(), 0u);
        EXPECT_EQ(w.word(44), 44u);

        clearAll();
        sendSignal(*row.make(0x8CCC0001));
        if (!row.failureText) {
            EXPECT_EQ(onlyFrame(row.pdu).result(), 0x8CCC0001u);
            EXPECT_EQ(alarms->find("CtiQbeFailureResponse"), nullptr);
            continue;
        }
        w = onlyFrame(kPduFailure);
        EXPECT_EQ(w.requestId(), kRequestId);
        EXPECT_EQ(w.result(), 0x8CCC0001u);
        const std::string text = failureText(w);
        EXPECT_TRUE(text == row.failureText || (!*row.failureText && text == "<none>")) << text;
        EXPECT_NE(alarms->find("CtiQbeFailureResponse"), nullptr);
    }
}

// The pass-through bytes of an answer: never more than its size field, its
// bytes or 2,000.
TEST_F(SessionDevices, PassThroughDataIsBounded)
{
    struct Case {
        uint32_t sizeField;
        unsigned held;
        uint32_t expected;
    };
    for (const Case& c : {Case{5, 5, 5}, Case{3000, 10, 10}, Case{3, 10, 3}, Case{0xFFFFFFFF, 2000, 2000}}) {
        clearAll();
        CtiDeviceDataPassThroughResp a;
        a.mAsyncResp = kRequestId;
        a.mDeviceDataSize = c.sizeField;
        std::vector<unsigned char> bytes(c.held, 0x5A);
        a.mDeviceData.set(bytes.data(), c.held);
        sendSignal(a);
        const Written w = onlyFrame(135);
        // The block is the one variable item: its size word after its offset.
        EXPECT_EQ(w.word(52), c.expected) << c.sizeField << "/" << c.held;
    }
}

namespace {

std::unique_ptr<SdlSignal> callState(uint32_t state)
{
    auto n = std::make_unique<CtiDeviceStateChangedNotify>();
    n->deviceState = static_cast<CtiDeviceState>(state);
    n->deviceHandle = CCtiApiDeviceHandle(3, 44);
    return n;
}
std::unique_ptr<SdlSignal> stationState(uint32_t eventId)
{
    auto n = std::make_unique<CtiDeviceStateNotify>();
    n->deviceState.eventId = static_cast<CtiDeviceStateEventId>(eventId);
    n->deviceHandle = CCtiApiDeviceHandle(3, 44);
    return n;
}

}  // namespace

TEST_F(SessionDevices, DeviceStateNoticesBecomeTheirEvents)
{
    // Call states 0 to 5; 4 and beyond 5 give none.
    const std::pair<uint32_t, uint32_t> states[] = {{0, 206}, {1, 209}, {2, 208}, {3, 207}, {5, 230}, {4, 0}, {9, 0}};
    for (const auto& [state, pdu] : states) {
        SCOPED_TRACE(state);
        clearAll();
        sendSignal(*callState(state));
        if (pdu == 0) {
            EXPECT_TRUE(written().empty());
        } else {
            EXPECT_EQ(onlyFrame(pdu).word(36), 44u);
        }
    }
    // Station state event ids 0 to 6; the hunt-log change only above 0xFFFFF.
    const std::pair<uint32_t, uint32_t> events[] = {{0, 31}, {1, 34}, {2, 33}, {3, 35}, {4, 36}, {5, 32}, {6, 313}, {7, 0}};
    for (const auto& [id, pdu] : events) {
        SCOPED_TRACE(id);
        clearAll();
        sendSignal(*stationState(id));
        if (pdu == 0) {
            EXPECT_TRUE(written().empty());
        } else {
            EXPECT_EQ(writtenWithPdu(pdu).size(), 1u);
        }
    }
    setClientVersion(0xFFFFF);
    clearAll();
    sendSignal(*stationState(6));
    EXPECT_TRUE(written().empty());
    setClientVersion(0x100000);
    sendSignal(*stationState(6));
    EXPECT_EQ(writtenWithPdu(313).size(), 1u);
}

TEST_F(SessionDevices, ServiceNoticesGiveTheirEventAndAlarm)
{
    CtiDeviceInServiceNotify in;
    in.deviceHandle = CCtiApiDeviceHandle(3, 44);
    in.deviceName = kPhone;
    in.mDeviceLocale = 2;
    sendSignal(in);
    EXPECT_EQ(writtenWithPdu(112).size(), 1u);
    ASSERT_NE(alarms->find("CtiDeviceInService"), nullptr);
    EXPECT_EQ(alarms->find("CtiDeviceInService")->params.at("dorvaneId"), "3");
    EXPECT_EQ(alarms->find("CtiDeviceInService")->params.at("DeviceId"), "44");

    CtiDeviceOutOfServiceNotify out;
    out.deviceHandle = in.deviceHandle;
    out.deviceName = kPhone;
    sendSignal(out);
    EXPECT_EQ(writtenWithPdu(111).size(), 1u);
    EXPECT_NE(alarms->find("CtiDeviceOutofService"), nullptr);

    // The DND option is stored in the entry before the event goes out.
    CtiDeviceDNDOptionChangeNotify option;
    option.mDeviceHandle = in.deviceHandle;
    option.mDeviceName = kPhone;
    option.mDNDOption = 2;
    sendSignal(option);
    EXPECT_EQ(writtenWithPdu(246).size(), 1u);
    EXPECT_EQ(entry().mDNDOption, 2u);
}

// Pass-through data goes out under the session's own ids, whatever the
// request carried.
TEST_F(SessionDevices, PassThroughRequestsCarryTheProvidersIds)
{
    opened();
    CtiDeviceDataPassThroughReq r;
    r.mAsyncResp = 3;
    r.mDeviceHandle = handle;
    r.mApplicationID = 999;
    r.mProviderID = 888;
    sendSignal(r);
    ASSERT_EQ(atManager("CtiDeviceDataPassThroughReq").size(), 1u);
    const auto& got = *static_cast<const CtiDeviceDataPassThroughReq*>(atManager("CtiDeviceDataPassThroughReq")[0]);
    EXPECT_EQ(got.mProviderID, session()->providerId());
    EXPECT_NE(got.mApplicationID, 999u);

    // The bridge's allocate and update likewise.
    AllocateMediaResourceReq allocate;
    allocate.varAllocateMediaResourceReqMsg.deviceHandle = handle;
    allocate.varAllocateMediaResourceReqMsg.appID = 999;
    allocate.varAllocateMediaResourceReqMsg.providerID = 888;
    sendSignal(allocate);
    ModifyMediaResourceReq modify;
    modify.varModifyMediaResourceReqMsg.deviceHandle = handle;
    modify.varModifyMediaResourceReqMsg.appID = 999;
    modify.varModifyMediaResourceReqMsg.providerID = 888;
    sendSignal(modify);
    ASSERT_EQ(atManager("AllocateMediaResourceReq").size(), 1u);
    ASSERT_EQ(atManager("ModifyMediaResourceReq").size(), 1u);
    const auto& a = static_cast<const AllocateMediaResourceReq*>(atManager("AllocateMediaResourceReq")[0])
                        ->varAllocateMediaResourceReqMsg;
    const auto& m =
        static_cast<const ModifyMediaResourceReq*>(atManager("ModifyMediaResourceReq")[0])->varModifyMediaResourceReqMsg;
    EXPECT_EQ(a.providerID, session()->providerId());
    EXPECT_EQ(m.providerID, session()->providerId());
    EXPECT_EQ(a.appID, got.mApplicationID);
    EXPECT_EQ(m.appID, got.mApplicationID);
}

// A start notice carries the RTP destination of its addressing mode only.
TEST_F(SessionDevices, StartReceptionCarriesTheDestinationOfItsMode)
{
    struct Case {
        CtiIpAddrMode mode;
        uint32_t address, port;
    };
    for (const Case& c : {Case{DeviceIpAddrMode_ipv4, 0x0A000001, 5000}, Case{DeviceIpAddrMode_ipv6, 0, 0},
                          Case{DeviceIpAddrMode_unknown, 0, 0}}) {
        SCOPED_TRACE(c.mode);
        clearAll();
        CtiStartReceptionNotify n;
        n.mStartReceptionEvent.deviceHandle = CCtiApiDeviceHandle(3, 44);
        n.mStartReceptionEvent.ipAddrMode = c.mode;
        n.mStartReceptionEvent.ipAddr = 0x0A000001;
        n.mStartReceptionEvent.rtpPortNumber = 5000;
        n.mStartReceptionEvent.qualifierIn.ecValue = 7;
        sendSignal(n);
        const Written w = onlyFrame(90);
        EXPECT_EQ(w.word(48), c.address);
        EXPECT_EQ(w.word(52), c.port);
        EXPECT_EQ(w.word(64), 0xFFFFFFFFu);   // echo cancellation on, as a boolean word
        EXPECT_EQ(w.word(100), static_cast<uint32_t>(c.mode));
    }
}
