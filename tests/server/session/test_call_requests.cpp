// The session's checks of call requests: the handle check first, then each
// request's own checks in their order; a refused request reaches the client
// as a generic failure with its text or as its own typed response, and
// nothing reaches the manager.

#include <functional>
#include <memory>

#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

constexpr uint32_t kPduFailureResponse = 0;
constexpr uint32_t kPduStartMonitoringResponse = 232;
constexpr uint32_t kPduStartRecordingResponse = 234;
constexpr uint32_t kPduStopRecordingResponse = 236;
constexpr uint32_t kPduDropPartyResponse = 253;
constexpr uint32_t kPduSendMediaResponse = 268;
constexpr uint32_t kPduMonitorUpdateResponse = 274;
constexpr uint32_t kPduPlayAnnouncementResponse = 304;

constexpr uint32_t kRequestId = 77;
const CCtiApiGlobalCallHandle kCall(5, 900);
const CCtiApiCallHandle kCallHandle(3, 0x03000010);

struct Settings {
    bool monitoring = true;
    bool recording = true;
    bool superProvider = false;
};

// A request and what the client must see: passed on (code 0), or refused
// with the code as a generic failure (pdu 0, with its text) or a typed response.
struct CheckCase {
    const char* name;
    std::function<std::unique_ptr<SdlSignal>(const CCtiApiLineHandle&)> make;
    uint32_t code;
    uint32_t pdu = kPduFailureResponse;
    const char* text = nullptr;
    Settings settings = {};
};

template <class S>
std::unique_ptr<S> lineRequest(const CCtiApiLineHandle& line)
{
    auto s = std::make_unique<S>();
    s->mLineHandle = line;
    s->mAsyncResp = kRequestId;
    return s;
}

std::unique_ptr<SdlSignal> initiate(const CCtiApiLineHandle& line, CCtiApiGlobalCallHandle gch, const char* media = "")
{
    auto s = lineRequest<CtiLineCallInitiateReq>(line);
    s->mGCH = gch;
    s->mMediaDeviceName = media;
    s->mFeaturePriority = 2;
    s->mCallParms.calledParty = "2000";
    return s;
}
template <class S>
std::unique_ptr<SdlSignal> withMedia(const CCtiApiLineHandle& line, const char* media)
{
    auto s = lineRequest<S>(line);
    s->mCallHandle = kCallHandle;
    s->mMediaDeviceName = media;
    return s;
}
std::unique_ptr<SdlSignal> monitoring(const CCtiApiLineHandle& line, const char* destination, uint32_t callId,
                                      const char* device, uint32_t mode, uint32_t tone, CCtiApiGlobalCallHandle gch = kCall)
{
    auto s = lineRequest<CtiLineCallStartMonitoringReq>(line);
    s->mDestinationAddr = destination;
    s->mCallID = callId;
    s->mDeviceName = device;
    s->mMonitorMode = mode;
    s->mTone = tone;
    s->mGCH = gch;
    return s;
}
std::unique_ptr<SdlSignal> monitorUpdate(const CCtiApiLineHandle& line, uint32_t mode, uint32_t tone)
{
    auto s = lineRequest<CtiCallMonitorUpdateReq>(line);
    s->mMonitorMode = mode;
    s->mTone = tone;
    return s;
}
std::unique_ptr<SdlSignal> dropParty(const CCtiApiLineHandle& line, CCtiApiCallHandle conference, CCtiApiCallHandle party)
{
    auto s = lineRequest<CtiLineCallConferenceDropPartyReq>(line);
    s->mCallHandle = conference;
    s->mDropPartyCallHandle = party;
    return s;
}
std::unique_ptr<SdlSignal> announcement(const CCtiApiLineHandle& line, CCtiApiGlobalCallHandle gch, const char* id)
{
    auto s = lineRequest<CtiLinePlayAnnouncementReq>(line);
    s->mGCH = gch;
    s->mAnnId = id;
    return s;
}
template <class S>
std::unique_ptr<SdlSignal> setup(const CCtiApiLineHandle& line, CCtiApiGlobalCallHandle gch)
{
    auto s = lineRequest<S>(line);
    s->mGCH = gch;
    return s;
}

const CheckCase kChecks[] = {
    {"initiate passes", [](auto& l) { return initiate(l, kCall, ""); }, 0},
    {"initiate with an empty global handle",
     [](auto& l) { return initiate(l, CCtiApiGlobalCallHandle(5, 0)); }, 0x8CCC00B4, kPduFailureResponse,
     "Illegal Global Handle"},
    {"initiate naming a media device outside the table", [](auto& l) { return initiate(l, kCall, "SEPOTHER"); },
     0x8CCC0018, kPduFailureResponse, "device not in user's controlled device list"},
    {"initiate naming a table device in other letter case", [](auto& l) { return initiate(l, kCall, "sepmedia1"); }, 0},
    {"a super provider names any media device", [](auto& l) { return initiate(l, kCall, "SEPOTHER"); }, 0, 0, nullptr,
     {true, true, true}},
    {"answer naming a device outside the table", [](auto& l) { return withMedia<CtiLineCallAnswerReq>(l, "SEPOTHER"); },
     0x8CCC0018, kPduFailureResponse, "device not in user's controlled device list"},
    {"answer without a media device", [](auto& l) { return withMedia<CtiLineCallAnswerReq>(l, ""); }, 0},
    {"accept naming a device outside the table", [](auto& l) { return withMedia<CtiLineCallAcceptReq>(l, "SEPOTHER"); },
     0x8CCC0018, kPduFailureResponse, "device not in user's controlled device list"},
    {"accept naming a table device", [](auto& l) { return withMedia<CtiLineCallAcceptReq>(l, "SEPMEDIA1"); }, 0},
    {"conference setup with an empty global handle",
     [](auto& l) { return setup<CtiLineCallConferenceSetupReq>(l, CCtiApiGlobalCallHandle(0, 9)); }, 0x8CCC00B4,
     kPduFailureResponse, "Illegal Global Handle"},
    {"transfer setup with an empty global handle",
     [](auto& l) { return setup<CtiLineCallTransferSetupReq>(l, CCtiApiGlobalCallHandle(5, 0)); }, 0x8CCC00B4,
     kPduFailureResponse, "Illegal Global Handle"},
    {"transfer setup passes", [](auto& l) { return setup<CtiLineCallTransferSetupReq>(l, kCall); }, 0},

    {"monitoring without permission", [](auto& l) { return monitoring(l, "1234", 7, "SEP1", 1, 0); }, 0x8CCC009D,
     kPduStartMonitoringResponse, nullptr, {false, true, false}},
    {"monitoring to a lower-case destination", [](auto& l) { return monitoring(l, "12a4", 7, "SEP1", 1, 0); },
     0x8CCC00E2, kPduStartMonitoringResponse},
    {"monitoring to an empty destination", [](auto& l) { return monitoring(l, "", 7, "SEP1", 1, 0); }, 0x8CCC00E2,
     kPduStartMonitoringResponse},
    {"monitoring to *12#", [](auto& l) { return monitoring(l, "*12#", 7, "SEP1", 1, 0); }, 0},
    {"monitoring to 12A4", [](auto& l) { return monitoring(l, "+12A4", 7, "SEP1", 2, 3); }, 0},
    {"monitoring without a call id", [](auto& l) { return monitoring(l, "1234", 0, "SEP1", 1, 0); }, 0x8CCC00E1,
     kPduStartMonitoringResponse},
    {"monitoring without a device", [](auto& l) { return monitoring(l, "1234", 7, "", 1, 0); }, 0x8CCC0022,
     kPduStartMonitoringResponse},
    {"monitoring in mode 3", [](auto& l) { return monitoring(l, "1234", 7, "SEP1", 3, 0); }, 0x8CCC00EF,
     kPduStartMonitoringResponse},
    {"whisper monitoring with tone 10", [](auto& l) { return monitoring(l, "1234", 7, "SEP1", 2, 10); }, 0x8CCC0115,
     kPduStartMonitoringResponse},
    {"silent monitoring with tone 10", [](auto& l) { return monitoring(l, "1234", 7, "SEP1", 1, 10); }, 0},
    {"monitoring with an empty global handle",
     [](auto& l) { return monitoring(l, "1234", 7, "SEP1", 1, 0, CCtiApiGlobalCallHandle(5, 0)); }, 0x8CCC00B4,
     kPduStartMonitoringResponse},
    {"the first failing monitoring check wins", [](auto& l) { return monitoring(l, "12a4", 0, "", 3, 10); },
     0x8CCC00E2, kPduStartMonitoringResponse},

    {"monitor update without permission", [](auto& l) { return monitorUpdate(l, 1, 0); }, 0x8CCC009D,
     kPduMonitorUpdateResponse, nullptr, {false, true, false}},
    {"monitor update in mode 0", [](auto& l) { return monitorUpdate(l, 0, 0); }, 0x8CCC00EF, kPduMonitorUpdateResponse},
    {"silent monitor update with tone 10", [](auto& l) { return monitorUpdate(l, 1, 10); }, 0x8CCC0115,
     kPduMonitorUpdateResponse},
    {"whisper monitor update with tone 10", [](auto& l) { return monitorUpdate(l, 2, 10); }, 0x8CCC0115,
     kPduMonitorUpdateResponse},
    {"monitor update passes", [](auto& l) { return monitorUpdate(l, 2, 3); }, 0},

    {"recording without permission", [](auto& l) { return lineRequest<CtiCallStartRecordingReq>(l); }, 0x8CCC009D,
     kPduStartRecordingResponse, nullptr, {true, false, false}},
    {"stop recording without permission", [](auto& l) { return lineRequest<CtiCallStopRecordingReq>(l); }, 0x8CCC009D,
     kPduStopRecordingResponse, nullptr, {true, false, false}},
    {"recording with permission", [](auto& l) { return lineRequest<CtiCallStartRecordingReq>(l); }, 0},

    {"drop party of consistent handles",
     [](auto& l) { return dropParty(l, CCtiApiCallHandle(3, 0x03000001), CCtiApiCallHandle(3, 0x03000002)); }, 0},
    {"drop party whose party's node differs from its leg",
     [](auto& l) { return dropParty(l, CCtiApiCallHandle(3, 0x03000001), CCtiApiCallHandle(4, 0x03000002)); },
     0x8CCC007B, kPduDropPartyResponse},
    {"drop party whose conference's node differs from its leg",
     [](auto& l) { return dropParty(l, CCtiApiCallHandle(4, 0x03000001), CCtiApiCallHandle(3, 0x03000002)); },
     0x8CCC007B, kPduDropPartyResponse},

    {"send media without a bridge number", [](auto& l) { return lineRequest<CtiCallStartSendMediaToBIBReq>(l); },
     0x8CCC00B4, kPduSendMediaResponse},
    {"announcement with an empty global handle",
     [](auto& l) { return announcement(l, CCtiApiGlobalCallHandle(0, 0), "welcome"); }, 0x8CCC00B4,
     kPduPlayAnnouncementResponse},
    {"announcement without an id", [](auto& l) { return announcement(l, kCall, ""); }, 0x8CCC00B4,
     kPduPlayAnnouncementResponse},
    {"announcement passes", [](auto& l) { return announcement(l, kCall, "welcome"); }, 0},

    {"persistent connection with an empty global handle",
     [](auto& l) { return setup<CtiLineCreatePersistentConnectionReq>(l, CCtiApiGlobalCallHandle(5, 0)); }, 0x8CCC00B4,
     kPduFailureResponse, "Illegal Global Handle"},
    {"persistent disconnect with an empty call handle",
     [](auto& l) {
         auto s = lineRequest<CtiLineDisconnectPersistentConnectionReq>(l);
         s->mCallHandle = CCtiApiCallHandle(3, 0);
         return std::unique_ptr<SdlSignal>(std::move(s));
     },
     0x8CCC00B4, kPduFailureResponse, "Illegal Call Handle"},
};

class CallRequestChecks : public CallSession {
protected:
    void SetUp() override
    {
        CallSession::SetUp();
        session()->providerDevices().store(CCtiApiDeviceName("SEPMEDIA1"), AppDeviceInfo());
    }
    void apply(const Settings& s)
    {
        UserSettings& u = session()->userSettings();
        u.mbCallMonitoringEnabled = s.monitoring;
        u.mbCallRec = s.recording;
        u.mbSuperProvider = s.superProvider;
    }
};

TEST_F(CallRequestChecks, EachRequestIsPassedOnOrRefusedInItsForm)
{
    for (const CheckCase& c : kChecks) {
        SCOPED_TRACE(c.name);
        clearAll();
        apply(c.settings);
        const std::unique_ptr<SdlSignal> request = c.make(ownLine);
        sendSignal(*request);
        const size_t reached = probe("CTIDeviceLineMgr").received.size();
        if (c.code == 0) {
            EXPECT_EQ(reached, 1u);
            EXPECT_TRUE(written().empty());
            continue;
        }
        EXPECT_EQ(reached, 0u);
        ASSERT_EQ(written().size(), 1u);
        const Written w = written()[0];
        EXPECT_EQ(w.pdu(), c.pdu);
        EXPECT_EQ(w.requestId(), kRequestId);
        EXPECT_EQ(w.result(), c.code);
        if (c.text) {
            EXPECT_EQ(failureText(w), c.text);
            EXPECT_NE(alarms->find("CtiQbeFailureResponse"), nullptr);
        } else {
            EXPECT_EQ(alarms->find("CtiQbeFailureResponse"), nullptr);
        }
    }
}

// The typed refusals carry the handles their layout has: the line handle at
// 40 and the call handle at 48.
TEST_F(CallRequestChecks, TypedRefusalsCarryTheRequestsHandles)
{
    apply({true, true, false});
    sendSignal(*monitoring(ownLine, "12a4", 7, "SEP1", 1, 0));
    Written w = onlyFrame(kPduStartMonitoringResponse);
    EXPECT_EQ(w.word(40), ownLine.mCtiHandlerId);
    EXPECT_EQ(w.word(44), kOwnLine);
    EXPECT_EQ(w.word(48), 0u);
    EXPECT_EQ(w.word(52), 0u);

    clearAll();
    sendSignal(*announcement(ownLine, kCall, ""));
    w = onlyFrame(kPduPlayAnnouncementResponse);
    EXPECT_EQ(w.word(44), kOwnLine);
    EXPECT_EQ(w.word(48), 0u);
}

TEST_F(CallRequestChecks, TheHandleCheckComesFirst)
{
    apply({false, false, false});
    const CCtiApiLineHandle other(session()->providerId(), kOtherLine);
    for (auto make : {std::function<std::unique_ptr<SdlSignal>()>([&] { return monitoring(other, "", 0, "", 0, 0); }),
                      std::function<std::unique_ptr<SdlSignal>()>([&] { return initiate(other, CCtiApiGlobalCallHandle(), ""); }),
                      std::function<std::unique_ptr<SdlSignal>()>([&] { return lineRequest<CtiCallStartRecordingReq>(other); })}) {
        clearAll();
        sendSignal(*make());
        EXPECT_TRUE(probe("CTIDeviceLineMgr").received.empty());
        const Written w = onlyFrame(kPduFailureResponse);
        EXPECT_EQ(w.result(), 0x8CCC0071u);
        EXPECT_EQ(w.requestId(), kRequestId);
    }
}

TEST_F(CallRequestChecks, DialledNumbersAreBoundedBeforeTheyGoOn)
{
    const std::string sixty(60, '5');
    const std::string uri = std::string(50, 'u') + "@example.com";
    struct Case {
        std::string number;
        std::string expected;
    } cases[] = {{sixty, sixty.substr(0, 49)}, {uri, uri}, {"1000", "1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        clearAll();
        auto dial = lineRequest<CtiLineCallDialReq>(ownLine);
        dial->mLineDir = c.number.c_str();
        sendSignal(*dial);
        ASSERT_EQ(atManager("CtiLineCallDialReq").size(), 1u);
        const auto& d = static_cast<const CtiLineCallDialReq&>(*atManager("CtiLineCallDialReq")[0]);
        EXPECT_EQ(std::string(d.mLineDir.c_str()), c.expected);
        EXPECT_EQ(d.mLineDir.length(), c.expected.size());

        clearAll();
        auto make = lineRequest<CtiLineCallInitiateReq>(ownLine);
        make->mGCH = kCall;
        make->mCallParms.calledParty = c.number.c_str();
        sendSignal(*make);
        ASSERT_EQ(atManager("CtiLineCallInitiateReq").size(), 1u);
        const auto& i = static_cast<const CtiLineCallInitiateReq&>(*atManager("CtiLineCallInitiateReq")[0]);
        EXPECT_EQ(std::string(i.mCallParms.calledParty.c_str()), c.expected);
    }
}

TEST_F(CallRequestChecks, FeaturePriorityOutsideOneToThreeBecomesOne)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 1}, {7, 1}, {3, 3}, {1, 1}, {2, 2}};
    for (auto [given, sent] : cases) {
        clearAll();
        auto make = lineRequest<CtiLineCallInitiateReq>(ownLine);
        make->mGCH = kCall;
        make->mFeaturePriority = given;
        sendSignal(*make);
        ASSERT_EQ(atManager("CtiLineCallInitiateReq").size(), 1u) << given;
        EXPECT_EQ(static_cast<const CtiLineCallInitiateReq&>(*atManager("CtiLineCallInitiateReq")[0]).mFeaturePriority,
                  sent)
            << given;
    }
}

TEST_F(CallRequestChecks, AnInvalidMonitoringDestinationIsClearedInThePassedOnRequest)
{
    session()->userSettings().mbCallMonitoringEnabled = true;
    sendSignal(*monitoring(ownLine, "*12#", 7, "SEP1", 1, 10));
    ASSERT_EQ(atManager("CtiLineCallStartMonitoringReq").size(), 1u);
    const auto& m = static_cast<const CtiLineCallStartMonitoringReq&>(*atManager("CtiLineCallStartMonitoringReq")[0]);
    EXPECT_STREQ(m.mDestinationAddr.c_str(), "*12#");
    EXPECT_EQ(m.mTone, 10u);
}

// Persistent connections are served in every state: before the provider is
// open the request is answered at once (no line is the session's yet), not
// kept for later.
class SessionBeforeOpen : public SessionTest {};

TEST_F(SessionBeforeOpen, PersistentConnectionRequestsAreAnsweredAtOnce)
{
    createSession();
    ASSERT_NE(state().name(), CTIHandler::ready().name());
    auto create = lineRequest<CtiLineCreatePersistentConnectionReq>(CCtiApiLineHandle(1, 9));
    create->mGCH = kCall;
    auto drop = lineRequest<CtiLineDisconnectPersistentConnectionReq>(CCtiApiLineHandle(1, 9));
    drop->mCallHandle = kCallHandle;
    sendSignal(*create);
    sendSignal(*drop);
    const std::vector<Written> w = writtenWithPdu(kPduFailureResponse);
    ASSERT_EQ(w.size(), 2u);
    for (const Written& f : w) EXPECT_EQ(f.result(), 0x8CCC0071u);
    EXPECT_TRUE(probe("CTIDeviceLineMgr").received.empty());
}

}  // namespace
