// Client frames into the session: every decoding failure and what answers it,
// and the request table from frame to the one signal each request becomes.

#include <cstdio>

#include "qbe/CQBEInterface.h"
#include "server/session/CTIHandlerRequests.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsZQStationLinePark.h"
#include "tests/server/SessionFixture.h"

using namespace session_test;

namespace {

constexpr uint32_t kPduProviderOpen = 3;
constexpr uint32_t kPduTimerChange = 161;
constexpr uint32_t kPduDeviceAcquire = 212;
constexpr uint32_t kPduBlindTransfer = 56;
constexpr uint32_t kTooNew = 0x110000;
constexpr uint32_t kTooOld = 0x40000;
// The provider open's fixed part: 124 bytes after the header.
constexpr size_t kOpenWords = 31;

// Word index of a fixed-part offset.
constexpr size_t at(uint32_t offset) { return (offset - Qbe::kHeaderSize) / 4; }

// A provider open whose every item is empty, its event filter a 4-byte item.
std::vector<unsigned char> providerOpen(uint32_t sequence, uint32_t version = Qbe::kServerVersion,
                                        void (*edit)(std::vector<uint32_t>&) = nullptr, bool filter = true)
{
    std::vector<uint32_t> words(kOpenWords, 0);
    words[0] = sequence;
    if (edit) edit(words);
    std::vector<unsigned char> f = frame(kPduProviderOpen, words, version);
    if (filter) appendItem(f, 76, {0, 0, 0, 0});
    return f;
}

// A request of one name: the request id, then the name's item at 36.
std::vector<unsigned char> named(uint32_t pdu, uint32_t sequence, const std::string& name)
{
    std::vector<unsigned char> f = frame(pdu, {sequence, 0, 0});
    appendText(f, 36, name);
    return f;
}
std::vector<unsigned char> acquire(uint32_t sequence, const std::string& device)
{
    return named(kPduDeviceAcquire, sequence, device);
}

enum class Reply { None, Numbered, Zero };

}  // namespace

// Each decoding failure: its answer (none, under the frame's number, or 0),
// its code and text, its alarm, and whether the session ends.
TEST_F(SessionTest, EachDecodingFailureIsAnsweredAsItsRowSays)
{
    std::vector<unsigned char> badCookie = frame(kPduTimerChange, {9, 1});
    Qbe::store32(&badCookie[Qbe::kOffCookie], 0x12345678);
    std::vector<unsigned char> outsideItem = frame(kPduDeviceAcquire, {9, 500, 4});
    const struct {
        const char* name;
        std::vector<unsigned char> frame;
        Reply reply;
        uint32_t code;
        const char* text;
        const char* alarm;
        bool ends;
    } cases[] = {
        {"too new", frame(kPduTimerChange, {9, 1}, kTooNew), Reply::Zero, 0x8CCC0050, "Incompatible Protocol version",
         "CtiIncompatibleProtocolVersion", true},
        {"too old, not an open", frame(kPduTimerChange, {9, 1}, kTooOld), Reply::Zero, 0x8CCC0050,
         "Incompatible Protocol version", "CtiIncompatibleProtocolVersion", true},
        {"bad cookie", badCookie, Reply::None, 0, "", "InvalidQBEMessage", false},
        {"unknown message", frame(999, {9}), Reply::Numbered, 0x8CCC0051, "Unrecognizable PDU", "InvalidQBEMessage",
         false},
        // The blind transfer, which the codec does not read: request id,
        // line handle, call handle, global call handle, destination item.
        {"blind transfer", frame(kPduBlindTransfer, {9, 1, 2, 3, 4, 5, 6, 0, 0}), Reply::Numbered, 0x8CCC0051,
         "Unrecognizable PDU", "InvalidQBEMessage", false},
        {"fixed part too large", frame(kPduTimerChange, {9, 1, 2}), Reply::Numbered, 0x8CCC0055,
         "Invalid message header info", "InvalidQBEMessage", false},
        {"open with fixed part too large", frame(kPduProviderOpen, std::vector<uint32_t>(kOpenWords + 1, 9)),
         Reply::Numbered, 0x8CCC0055, "Invalid message header info", "InvalidQBEMessage", true},
        {"item outside the variable part", outsideItem, Reply::Numbered, 0x8CCC0052, "Illegal Message Format",
         "InvalidQBEMessage", false},
        {"open with a login id above its limit", providerOpen(9, Qbe::kServerVersion, [](auto& w) { w[at(60)] = 130; }),
         Reply::Numbered, 0x8CCC0054, "Invalid message length", "InvalidQBEMessage", true},
        {"open without an event filter", providerOpen(9, Qbe::kServerVersion, nullptr, false), Reply::Numbered,
         0x8CCC0052, "Illegal Message Format", nullptr, false},
        {"device name too long", acquire(9, std::string(140, 'D')), Reply::Numbered, 0x8CCC0022,
         "QBE Parsing Error: Invalid Device Name", nullptr, false},
        {"single-sign-on token too long", providerOpen(9, Qbe::kServerVersion, [](auto& w) { w[at(128)] = 9000; }),
         Reply::Zero, 0x8CCC0135, "SSO Token is larger than the configured service parameter value", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alarms->raised.clear();
        createSession();
        const int unrecognizedBefore = rt.log.count("errorCode=-1932787631");
        sendFrame(c.frame);
        const auto failures = writtenWithPdu(kPduFailure);
        if (c.reply == Reply::None) {
            EXPECT_TRUE(failures.empty());
            EXPECT_EQ(rt.log.count("errorCode=-1932787631"), unrecognizedBefore + 1);
        } else {
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].requestId(), c.reply == Reply::Numbered ? 9u : 0u);
            EXPECT_EQ(failures[0].result(), c.code);
            // A request no one serves is traced as well as answered.
            if (c.code == QbeResult::kUnrecognizablePdu) {
                EXPECT_EQ(rt.log.count("errorCode=-1932787631"), unrecognizedBefore + 1);
            }
            ASSERT_NE(alarms->find("CtiQbeFailureResponse"), nullptr);
            EXPECT_EQ(alarms->find("CtiQbeFailureResponse")->params.at("ErrorMessageString"), c.text);
        }
        if (c.alarm) { EXPECT_NE(alarms->find(c.alarm), nullptr); }
        EXPECT_EQ(alarms->find("InvalidQBEMessage") != nullptr,
                  c.alarm && std::string(c.alarm) == "InvalidQBEMessage");
        EXPECT_EQ(state() == CTIHandler::shutting_down(), c.ends);
        if (c.ends) {
            const auto requests = probe("CTIDbAccess").named("CtiHandlerShutdownRequest");
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(static_cast<const CtiHandlerShutdownRequest*>(requests.back())->mShutdownReason,
                      CtiShutdownReason_ProviderOpenFailure);
        }
        session()->stopProcess();
        rt.drain();
        socket().received.clear();
        probe("CTIDbAccess").received.clear();
    }
}

TEST_F(SessionTest, AnOldClientsOpenIsHandedToTheOpenHandlerWhichAnswersIncompatible)
{
    constexpr uint32_t kPduOpenResponse = 4;
    createSession();
    sendFrame(providerOpen(21, kTooOld));
    EXPECT_TRUE(writtenWithPdu(kPduFailure).empty());
    const auto answers = writtenWithPdu(kPduOpenResponse);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].requestId(), 21u);
    EXPECT_EQ(answers[0].result(), 0x8CCC0050u);
    EXPECT_EQ(state(), CTIHandler::shutting_down());
    EXPECT_EQ(alarms->find("CtiIncompatibleProtocolVersion"), nullptr);
}

TEST_F(SessionTest, TheIncompatibleVersionAlarmNamesTheRefusedVersionAndThePeer)
{
    createSession();
    sendFrame(frame(kPduTimerChange, {9, 1}, kTooNew));
    const RaisedAlarm* a = alarms->find("CtiIncompatibleProtocolVersion");
    ASSERT_NE(a, nullptr);
    char tooNew[16], current[16];
    std::snprintf(tooNew, sizeof tooNew, "0x%X", static_cast<unsigned>(kTooNew));
    std::snprintf(current, sizeof current, "0x%X", static_cast<unsigned>(Qbe::kServerVersion));
    EXPECT_EQ(a->params.at("MsgVersion"), tooNew);
    EXPECT_EQ(a->params.at("CurrentVersion"), current);
    EXPECT_EQ(a->params.at("IPAddress"), "127.0.0.1");
    EXPECT_EQ(a->params.at("IPv6Address"), "");
    EXPECT_NE(a->params.at("CompatibleVersions").find("0x000F0001,0x000F0002"), std::string::npos);
}

TEST_F(SessionTest, OnlyAFrameThatDecodesCountsAsHeardFromTheClient)
{
    openProvider(10);
    advanceThrough(10000);   // one miss
    std::vector<unsigned char> bad = frame(kPduHeartbeat, {});
    Qbe::store32(&bad[Qbe::kOffCookie], 0);
    sendFrame(bad);
    advanceThrough(10000);
    EXPECT_EQ(state(), CTIHandler::shutting_down());
}

TEST_F(SessionTest, ARequestBeforeTheProviderOpensIsKeptForALaterState)
{
    createSession();
    sendFrame(frame(kPduTimerChange, {3, 20}));
    EXPECT_EQ(session()->saveQueueSize(), 1u);
    EXPECT_TRUE(written().empty());
}

// ---------------------------------------------------------------- the request table

namespace {

struct Captured {
    std::unique_ptr<SdlSignal> signal;
    SignalPriority priority;
};

class RecordingSink : public CtiRequestSink {
public:
    void send(const SdlSignal& signal, SignalPriority priority) override
    {
        sent.push_back({std::unique_ptr<SdlSignal>(signal.createCopy()), priority});
    }
    void refuse(uint32_t, uint32_t, const char*) override { ADD_FAILURE() << "a request refused"; }
    std::vector<Captured> sent;
};

template <class S>
const S& as(const SdlSignal& s)
{
    return static_cast<const S&>(s);
}

}  // namespace

// Every request the codec decodes, packed by hand, becomes exactly one
// signal at normal priority carrying the client's number and its fields.
TEST(SessionRequestTable, EachRequestBecomesItsOneSignalWithItsFields)
{
    plexor::test::InstalledRuntime identity;
    const struct {
        const char* name;
        std::vector<unsigned char> frame;
        const char* signal;
        uint32_t sequence;
        bool (*fields)(const SdlSignal&);
    } cases[] = {
        {"close", frame(9, {61}), "CtiProviderCloseReq", 61, nullptr},
        {"global call handle", frame(11, {62, 2}), "GlobalCallHandleReq", 62,
         [](const SdlSignal& s) { return as<GlobalCallHandleReq>(s).ctiData == 2; }},
        {"device info", frame(13, {63, 3}), "CtiProviderGetDeviceInfoReq", 63,
         [](const SdlSignal& s) { return as<CtiProviderGetDeviceInfoReq>(s).mDeviceGroup == 3; }},
        {"device info fetch", frame(94, {64, 5, 25}), "CtiGetDeviceInfoFetchReq", 64,
         [](const SdlSignal& s) {
             const auto& f = as<CtiGetDeviceInfoFetchReq>(s);
             return f.mEnumerationHandle == 5 && f.mCount == 25;
         }},
        {"device info close", frame(96, {65, 5}), "CtiGetDeviceInfoCloseReq", 65,
         [](const SdlSignal& s) { return as<CtiGetDeviceInfoCloseReq>(s).mEnumerationHandle == 5; }},
        {"capabilities", frame(127, {66}), "CtiProviderGetCapabilitiesReq", 66, nullptr},
        {"feature registration", frame(152, {67, 40}), "CtiProviderRegisterFeatureActivationReq", 67,
         [](const SdlSignal& s) { return as<CtiProviderRegisterFeatureActivationReq>(s).mFeatureId == 40; }},
        {"feature unregistration", frame(159, {68, 41}), "CtiProviderUnRegisterFeatureActivationReq", 68,
         [](const SdlSignal& s) { return as<CtiProviderUnRegisterFeatureActivationReq>(s).mFeatureId == 41; }},
        {"timer change", frame(161, {69, 30}), "CtiProviderTimerChangeReq", 69,
         [](const SdlSignal& s) { return as<CtiProviderTimerChangeReq>(s).mCtiRequestTimer == 30; }},
        {"heartbeat", frame(120, {}), "CtiHeartbeat", 0, nullptr},
        {"single device and lines", named(285, 70, "SEP0001"), "CtiProviderGetSingleDeviceAndLinesRequest", 70,
         [](const SdlSignal& s) {
             return std::string(as<CtiProviderGetSingleDeviceAndLinesRequest>(s).mDeviceName.c_str()) == "SEP0001";
         }},
        {"acquire", acquire(71, "SEP0002"), "ProviderAcquireDeviceReq", 71,
         [](const SdlSignal& s) { return std::string(as<ProviderAcquireDeviceReq>(s).mDeviceName.c_str()) == "SEP0002"; }},
        {"all devices and lines", frame(282, {72}), "CtiProviderGetAllDevicesAndLinesRequest", 72, nullptr},
        {"park numbers", frame(145, {74, 0}), "CtiCallParkMonitorDNInfoReq", 74,
         [](const SdlSignal& s) { return as<CtiCallParkMonitorDNInfoReq>(s).mMonitorDNType == 0; }},
        {"park numbers fetch", frame(147, {75, 3, 40}), "CtiCallParkMonitorDNFetchReq", 75,
         [](const SdlSignal& s) {
             const auto& f = as<CtiCallParkMonitorDNFetchReq>(s);
             return f.mEnumerationHandle == 3 && f.mNumDevices == 40;
         }},
        {"park numbers close", frame(149, {76, 3}), "CtiCallParkMonitorDNCloseReq", 76,
         [](const SdlSignal& s) { return as<CtiCallParkMonitorDNCloseReq>(s).mEnumerationHandle == 3; }},
        {"provider open", providerOpen(73, Qbe::kServerVersion, [](auto& w) { w[at(96)] = 15; }), "CtiProviderOpenReq", 73,
         [](const SdlSignal& s) { return as<CtiProviderOpenReq>(s).mWantServerHeartbeat == 15; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQBEInterface codec;
        QbeRequestArea area;
        ASSERT_EQ(codec.Parse(c.frame.data(), c.frame.size(), area), 0u);
        RecordingSink sink;
        ASSERT_TRUE(CTIHandlerRequests::dispatch(*area.object(), {SdlProcessId(1, 200, 9, 4), 5, 0}, sink));
        ASSERT_EQ(sink.sent.size(), 1u);
        const SdlSignal& s = *sink.sent[0].signal;
        EXPECT_STREQ(s.mSignalName, c.signal);
        EXPECT_EQ(sink.sent[0].priority, kNormalPriority);
        const CtiRequestRow* row = CTIHandlerRequests::forSignal(s.mSignalId);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->sequenceOf(s), c.sequence);
        if (c.fields) { EXPECT_TRUE(c.fields(s)); }
    }
}

TEST(SessionRequestTable, ObjectsWithoutARowAndIdsPastTheTableHaveNone)
{
    EXPECT_EQ(CTIHandlerRequests::forObject(CtiApiObjectID_GenericFailureResponse), nullptr);
    EXPECT_EQ(CTIHandlerRequests::forObject(316), nullptr);
    EXPECT_EQ(CTIHandlerRequests::forObject(0xFFFFFFFF), nullptr);
}

// In ready every request is answered under its own number, with a failure
// or with its own response; none is left without an answer.
TEST_F(SessionTest, InReadyEachRequestNotYetServedIsRefusedUnderItsNumber)
{
    constexpr uint32_t kDeviceInfoResponse = 14, kCloseResponse = 97, kAllDevicesResponse = 283;
    const struct {
        const char* name;
        std::vector<unsigned char> frame;
        uint32_t answer;   // the PDU of the answer
    } cases[] = {
        {"global call handle", frame(11, {81, 1}), kPduFailure},
        {"device info", frame(13, {82, 1}), kDeviceInfoResponse},
        {"fetch", frame(94, {83, 1, 1}), kPduFailure},
        {"close enumeration", frame(96, {84, 1}), kCloseResponse},
        {"acquire", acquire(87, "SEP1"), kPduFailure},
        {"all devices", frame(282, {88}), kAllDevicesResponse},
        {"park numbers", frame(145, {89, 0}), kPduFailure},
        {"park numbers fetch", frame(147, {90, 1, 10}), kPduFailure},
        {"park numbers close", frame(149, {91, 1}), kPduFailure},
    };
    openProvider();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sendFrame(c.frame);
        const auto answers = writtenWithPdu(c.answer);
        ASSERT_FALSE(answers.empty());
        EXPECT_EQ(answers.back().requestId(), Qbe::load32(&c.frame[32]));
        EXPECT_EQ(state(), CTIHandler::ready());
    }
}
