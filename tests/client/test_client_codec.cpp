// The client's direction of the codec: requests the library builds are the
// bytes packed by hand from their layouts, and answers and events packed by
// hand read back as the objects they describe; the quirky messages (the
// protected open, the filters, the digits, the shared open-outcome PDU, a
// conference's participants, a media resource's connections, a stream's
// key) have hand-written reverses, checked here the same way. Objects as
// JSON name every enumeration beside its number.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "CtiInterface/CtiApiObjects.h"
#include "CtiInterface/CtiApiClasses_Device.h"
#include "CtiInterface/CtiApiClasses_Line.h"
#include "CtiInterface/CtiApiClasses_Provider.h"
#include "client/ClientObjectVisit.h"
#include "client/ClientObjects.h"
#include "qbe/CQBEInterface.h"
#include "qbe/QbeClientCodec.h"
#include "qbe/QbeCodec.h"
#include "support/BuildDir.h"
#include "tests/qbe/QbeEventFrames.h"
#include "tests/qbe/QbeHandFrames.h"
#include "support/api/ApiObjectFactory.h"

namespace {

std::vector<uint8_t> clientBytes(const CCtiApiObject& request)
{
    CCtiInterfaceMsgBuffer out;
    if (QbeClientCodec::buildRequest(out, request) != 0) return {};
    return {out.mBuffer, out.mBuffer + out.mMsgSize};
}

void lineHead(HandFrame& f, uint32_t id)
{
    f.word(32, id);
    f.word(36, 5);
    f.word(40, 6);
}
void callHead(HandFrame& f, uint32_t id)
{
    lineHead(f, id);
    f.word(44, 7);
    f.word(48, 8);
}
template <class R>
R& lineRequest(R& r, uint32_t id)
{
    r.mApiRequestID = id;
    r.mApiLineHandle = CCtiApiLineHandle(5, 6);
    return r;
}
template <class R>
R& callRequest(R& r, uint32_t id)
{
    lineRequest(r, id);
    r.mApiCallHandle = CCtiApiCallHandle(7, 8);
    return r;
}
std::vector<uint32_t> allLineFilterWords()
{
    std::vector<uint32_t> w(41, 0xFFFFFFFFu);
    w[3] = 0x1F;
    return w;
}
CCtiApiLineEventFilter allLineEvents()
{
    CCtiApiLineEventFilter f;
#define PLEXOR_TEST_ON(name) f.name = true;
    CTI_LINE_EVENT_FILTER_FLAGS(PLEXOR_TEST_ON)
#undef PLEXOR_TEST_ON
    f.dwToneChanged = 0x1F;
    return f;
}

struct RequestCase {
    const char* name;
    std::function<std::unique_ptr<CCtiApiObject>()> object;
    uint32_t pdu, fixed;
    std::function<void(HandFrame&)> pack;
};

const RequestCase kRequests[] = {
    {"provider init",
     [] {
         auto r = std::make_unique<CCtiApiProviderInitRequest>();
         r->mApiRequestID = 1;
         r->mProviderName = "plexorctl";
         r->mApplicationName = "plexorctl";
         return r;
     },
     310, 36,
     [](HandFrame& f) {
         f.word(32, 1);
         f.text(36, "plexorctl");
         f.text(44, "");
         f.text(52, "plexorctl");
         f.text(60, "");
     }},
    // The protected form: key data and the sealed password as byte items,
    // the login id as UTF-16, the provider filter as a structure of words.
    {"provider open, protected form",
     [] {
         auto r = std::make_unique<CCtiApiProviderOpenRequest>();
         r->mApiRequestID = 2;
         r->mProviderName = "app";
         r->mLoginId = L"ctiapp";
         const unsigned char sealed[] = {1, 2, 3, 4}, key[] = {9, 8, 7};
         r->mPassword.set(sealed, 4);
         r->mProviderEventFilter.bDeviceRegistered = true;
         r->mApplicationName = "app";
         r->mWantServerHeartbeat = 30;
         r->mAsymmetricEncryptedKeyData.set(key, 3);
         // What the server derives from the provider name.
         r->mClientVersion = "app";
         return r;
     },
     3, 124,
     [](HandFrame& f) {
         f.word(32, 2);
         f.text(36, "app");
         f.wide(52, u"ctiapp", 7);
         f.bytes(68, std::string("\x01\x02\x03\x04", 4));
         f.words(76, {0xFFFFFFFF, 0, 0, 0, 0, 0}, 24);
         f.text(88, "app");
         f.word(96, 30);
         f.text(108, "");
         f.text(124, "");
         f.bytes(140, std::string("\x09\x08\x07", 3));
         f.bytes(148, "");
     }},
    {"line open with every event",
     [] {
         auto r = std::make_unique<CCtiApiLineOpenRequest>();
         r->mApiRequestID = 3;
         r->mDeviceName = "SEP000000001001";
         r->mLineName = "1001";
         r->mLineEventFilter = allLineEvents();
         return r;
     },
     37, 44,
     [](HandFrame& f) {
         f.word(32, 3);
         f.text(36, "SEP000000001001");
         f.text(44, "1001");
         f.words(52, allLineFilterWords(), 164);
         f.text(68, "");
     }},
    {"initiate call",
     [] {
         auto r = std::make_unique<CCtiApiLineInitiateCallRequest>();
         lineRequest(*r, 4);
         r->mGlobalCallHandle = CCtiApiGlobalCallHandle(2, 77);
         r->mDestinationAddr = "1002";
         r->mFeaturePriority = 1;
         return r;
     },
     43, 60,
     [](HandFrame& f) {
         lineHead(f, 4);
         f.word(44, 2);
         f.word(48, 77);
         f.text(52, "");
         f.text(60, "1002");
         f.bytes(68, "");
         f.text(76, "");
         f.word(88, 1);
     }},
    {"answer",
     [] {
         auto r = std::make_unique<CCtiApiLineCallAnswerRequest>();
         callRequest(*r, 5);
         return r;
     },
     52, 32,
     [](HandFrame& f) {
         callHead(f, 5);
         f.text(52, "");
     }},
    {"hold",
     [] {
         auto r = std::make_unique<CCtiApiLineCallHoldRequest>();
         callRequest(*r, 6);
         return r;
     },
     74, 28,
     [](HandFrame& f) {
         callHead(f, 6);
         f.text(52, "");
     }},
    {"disconnect",
     [] {
         auto r = std::make_unique<CCtiApiLineCallDisconnectRequest>();
         callRequest(*r, 7);
         return r;
     },
     66, 20, [](HandFrame& f) { callHead(f, 7); }},
    // Digits travel one word each.
    {"play digits",
     [] {
         auto r = std::make_unique<CCtiApiLineCallPlayDTMFRequest>();
         callRequest(*r, 8);
         const unsigned char digits[] = {'1', '2', '#'};
         r->mDtmfDigits.set(digits, 3);
         r->mDigitCount = 3;
         r->mPlayRate = 2;
         return r;
     },
     68, 40,
     [](HandFrame& f) {
         callHead(f, 8);
         std::string raw;
         for (char d : std::string("12#")) raw += std::string{d, 0, 0, 0};
         f.ref(52, f.item(raw.data(), raw.size()), raw.size());
         f.word(60, 3);
         f.word(64, 4);
         f.word(68, 2);
     }},
    // One forward entry: its type word and the destination's text.
    {"set forward",
     [] {
         auto r = std::make_unique<CCtiApiLineSetForwardRequest>();
         lineRequest(*r, 9);
         r->mlength = 1;
         r->mCallForwardInfo[0].mcfwdType = 1;
         r->mCallForwardInfo[0].mForwardAddr = "2000";
         return r;
     },
     121, 28,
     [](HandFrame& f) {
         lineHead(f, 9);
         const uint32_t at = static_cast<uint32_t>(f.size());
         const std::string element(12, '\0');
         f.item(element.data(), element.size());
         f.word(at, 1);
         const std::string text("2000", 5);
         const uint32_t t = f.item(text.data(), text.size());
         f.word(at + 4, t);
         f.word(at + 8, 5);
         f.ref(44, at, f.size() - at);
         f.word(52, 1);
         f.word(56, 12);
     }},
    // The hand-written register request's reverse: capabilities, filter,
    // algorithms and the IPv6 destination at their offsets.
    {"device register",
     [] {
         auto r = std::make_unique<CCtiApiDeviceRegisterRequest>();
         r->mApiRequestID = 10;
         r->mDeviceName = "SEPAB";
         r->mRtpDestination.mIpAddr = 0x0100007F;
         r->mRtpDestination.mRtpPortNumber = 4000;
         r->mMediaSpecificationTimeout = 5;
         r->mMediaCapsCount = 2;
         for (auto [i, compression, frames, rate] : {std::tuple{0, 4u, 20u, 64000u}, std::tuple{1, 9u, 30u, 8000u}}) {
             r->mMediaCapabilities[i].mCompressionType = compression;
             r->mMediaCapabilities[i].mMaxFramesPerPacket = frames;
             r->mMediaCapabilities[i].mBitRate = rate;
         }
         r->mDeviceEventFilter.bStartReception = true;
         r->mDeviceEventFilter.bStopReception = true;
         r->mMediaTerminationType = CtiTerminateMedia_DynamicRTP;
         r->mFailureCloseDelay = 7;
         r->mAlgorithmIdCount = 2;
         r->mAlgorithmIDArray[0] = 1;
         r->mAlgorithmIDArray[1] = 2;
         const unsigned char v6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
         r->mRtpDestinationV6.mIpAddr.set(v6, 16);
         r->mRtpDestinationV6.mRtpPortNumber = 4002;
         r->mIpAddrMode = DeviceIpAddrMode_ipv4_v6;
         return r;
     },
     18, 92,
     [](HandFrame& f) {
         f.word(32, 10);
         f.text(36, "SEPAB");
         f.word(44, 0x0100007F);
         f.word(48, 4000);
         f.word(52, 5);
         const uint32_t caps = f.item(std::string(24, '\0').data(), 24);
         const uint32_t capWords[] = {4, 20, 64000, 9, 30, 8000};
         for (uint32_t i = 0; i < 6; ++i) f.word(caps + 4 * i, capWords[i]);
         f.word(56, caps);
         f.word(60, 24);
         f.word(64, 2);
         f.word(68, 12);
         std::vector<uint32_t> filter(33, 0);
         filter[8] = filter[9] = 0xFFFFFFFFu;
         f.words(72, filter, 132);
         f.word(84, 2);
         f.word(88, 7);
         const uint32_t algorithms = f.item(std::string(8, '\0').data(), 8);
         f.word(algorithms, 1);
         f.word(algorithms + 4, 2);
         f.word(92, algorithms);
         f.word(96, 8);
         f.word(100, 2);
         f.word(104, 4);
         const uint32_t v6 = f.item(std::string(12, '\0').data(), 12);
         f.bytes(v6, std::string(15, '\0') + "\x01");
         f.word(v6 + 8, 4002);
         f.word(108, v6);
         f.word(112, static_cast<uint32_t>(f.size()) - v6);
         f.word(116, 12);
         f.word(120, 2);
     }},
    {"allocate a media resource",
     [] {
         auto r = std::make_unique<CCtiApiDeviceAllocateMediaResourceRequest>();
         r->mApiRequestID = 11;
         r->mApiDeviceHandle = CCtiApiDeviceHandle(5, 6);
         r->mMediaResourceType = 3;
         r->mMediaResourceName = "bridge";
         r->mNumberOfPorts = 4;
         return r;
     },
     180, 44,
     [](HandFrame& f) {
         f.word(32, 11);
         f.word(36, 5);
         f.word(40, 6);
         f.word(44, 3);
         f.text(48, "bridge");
         f.word(56, 4);
         f.bytes(60, "");
         f.bytes(68, "");
     }},
};

class ClientRequests : public testing::TestWithParam<RequestCase> {};

TEST_P(ClientRequests, AreTheBytesPackedByHandAndTheServerReadsThemBack)
{
    const RequestCase& c = GetParam();
    auto object = c.object();
    ASSERT_TRUE(QbeClientCodec::canBuild(object->mApiObjectID)) << c.name;
    EXPECT_EQ(QbeClientCodec::pduOfRequest(object->mApiObjectID), c.pdu);
    const std::vector<uint8_t> bytes = clientBytes(*object);
    ASSERT_FALSE(bytes.empty()) << c.name;
    if (c.pack) {
        HandFrame f(c.pdu, c.fixed);
        c.pack(f);
        EXPECT_EQ(bytes, f.b) << c.name;
    }
    // The server's parser takes the frame without a complaint and finds the
    // same request.
    CQBEInterface server;
    QbeRequestArea area;
    ASSERT_EQ(server.Parse(bytes.data(), bytes.size(), area), 0u) << c.name;
    ASSERT_NE(area.object(), nullptr);
    EXPECT_EQ(area.objectId(), object->mApiObjectID) << c.name;
    EXPECT_EQ(plexorclient::toJson(*area.object()), plexorclient::toJson(*object)) << c.name;
}

// Every request the server reads, the library can write.
TEST(ClientCodec, EveryRequestTheServerReadsHasItsBuilder)
{
    for (const auto* group : QbeCodec::parseGroups())
        for (const QbeParseEntry& e : *group) {
            EXPECT_NE(e.reverse, nullptr) << "PDU " << e.pdu;
            EXPECT_TRUE(QbeClientCodec::canBuild(e.objectId)) << "PDU " << e.pdu;
            EXPECT_EQ(QbeClientCodec::pduOfRequest(e.objectId), e.pdu);
        }
}

INSTANTIATE_TEST_SUITE_P(Table, ClientRequests, testing::ValuesIn(kRequests),
                         [](const testing::TestParamInfo<RequestCase>& i) {
                             std::string n;
                             for (char ch : std::string(i.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });

// ---- answers and events

struct AnswerCase {
    const char* name;
    uint32_t pdu, fixed;
    std::function<void(HandFrame&)> pack;
    uint32_t objectId;
    std::function<bool(const CCtiApiObject&)> check;
};

template <class T>
const T& as(const CCtiApiObject& o)
{
    return static_cast<const T&>(o);
}

const AnswerCase kAnswers[] = {
    {"init response", 311, 52,
     [](HandFrame& f) {
         f.word(32, 1);
         f.text(40, "16.0");
         f.text(48, "");
         f.text(56, "");
         f.word(64, 9);
         f.text(68, "NONCE42");
         f.bytes(76, "DER");
     },
     CtiApiObjectID_ProviderInitResponse,
     [](const CCtiApiObject& o) {
         const auto& r = as<CCtiApiProviderInitResponse>(o);
         return r.mApiRequestID == 1 && std::string(r.mNonce.c_str()) == "NONCE42" && r.mDVNCertificate.length() == 3 &&
                r.mProviderId == 9;
     }},
    // PDU 126 is the completed event when the word at 32 is 0 ...
    {"open completed", 126, 80,
     [](HandFrame& f) {
         f.word(36, 2);
         f.text(40, "16.0");
         f.word(48, 30);
         f.word(52, 30);
         f.word(68, 9);
         f.word(100, 3);
     },
     CtiApiObjectID_ProviderOpenCompletedEvent,
     [](const CCtiApiObject& o) {
         const auto& e = as<CCtiApiProviderOpenCompletedEvent>(o);
         return e.mApiRequestID == 2 && e.mClientHeartbeat == 30 && e.mProviderId == 9 && e.mTotalControllableDevices == 3;
     }},
    // ... and the failure event with its reason otherwise.
    {"open failed", 126, 80,
     [](HandFrame& f) {
         f.word(32, 0x8CCC0060);
         f.word(36, 2);
         f.text(56, "Directory login failed");
     },
     CtiApiObjectID_ProviderOpenFailure,
     [](const CCtiApiObject& o) {
         const auto& e = as<CCtiApiProviderOpenFailureEvent>(o);
         return e.mReason == 0x8CCC0060 && e.mApiRequestID == 2 &&
                std::string(e.mDescriptionText.c_str()) == "Directory login failed";
     }},
    {"generic failure with its result", 0, 16,
     [](HandFrame& f) {
         f.word(32, 7);
         f.word(36, 0x8CCC0071);
         f.text(40, "unknown line");
     },
     CtiApiObjectID_GenericFailureResponse,
     [](const CCtiApiObject& o) {
         const auto& r = as<CCtiApiGenericFailureResponse>(o);
         return r.mApiRequestID == 7 && r.mApiResult == 0x8CCC0071 &&
                std::string(r.mDescriptionText.c_str()) == "unknown line";
     }},
    {"line open response", 38, 20,
     [](HandFrame& f) {
         f.word(32, 3);
         f.word(40, 5);
         f.word(44, 6);
     },
     CtiApiObjectID_LineOpenResponse,
     [](const CCtiApiObject& o) {
         const auto& r = as<CCtiApiLineOpenResponse>(o);
         return r.mApiRequestID == 3 && r.mApiLineHandle == CCtiApiLineHandle(5, 6);
     }},
};

class ClientAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(ClientAnswers, PackedByHandReadAsTheirObjects)
{
    const AnswerCase& c = GetParam();
    HandFrame f(c.pdu, c.fixed);
    c.pack(f);
    std::unique_ptr<CCtiApiObject> object;
    ASSERT_EQ(QbeClientCodec::parseMessage(f.data(), f.size(), object), 0u) << c.name;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mApiObjectID, c.objectId) << c.name;
    EXPECT_TRUE(c.check(*object)) << c.name << ": " << plexorclient::toJson(*object);
}

INSTANTIATE_TEST_SUITE_P(Table, ClientAnswers, testing::ValuesIn(kAnswers),
                         [](const testing::TestParamInfo<AnswerCase>& i) {
                             std::string n;
                             for (char ch : std::string(i.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });

// Every answer and event the server builds reads back, through the client's
// direction, as the object it was built from: one layout, both ways. The
// objects carry a request id, a result and handles where their class has
// them.
TEST(ClientCodec, EveryMessageTheServerBuildsReadsBackAsItsObject)
{
    CQBEInterface server;
    int checked = 0;
    for (const CtiApiObjectDescriptor& d : CtiApiObjects::descriptors()) {
        if (d.type != CtiApiObjectType_Response && d.type != CtiApiObjectType_Event) continue;
        std::unique_ptr<CCtiApiObject> original = ApiObjectFactory::make(d.id);
        if (!original) continue;
        if (auto* r = dynamic_cast<CCtiApiObject_Response*>(original.get())) {
            r->mApiRequestID = 41;
            r->mApiResult = d.id == CtiApiObjectID_GenericFailureResponse ? 0x8CCC0071 : 0;
        }
        if (auto* e = dynamic_cast<CCtiApiObject_LineEvent*>(original.get())) e->mApiLineHandle = CCtiApiLineHandle(3, 4);
        if (auto* e = dynamic_cast<CCtiApiObject_LineCallEvent*>(original.get())) e->mApiCallHandle = CCtiApiCallHandle(5, 6);
        if (auto* e = dynamic_cast<CCtiApiObject_DeviceEvent*>(original.get())) e->mApiDeviceHandle = CCtiApiDeviceHandle(7, 8);
        // A class that carries its handle in a member of its own gets the same.
        plexorclient::forEachMember(*original, [](const char* label, const auto& value) {
            using T = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<T, CCtiApiLineHandle>)
                if (std::string(label) == "mLineHandle") const_cast<T&>(value) = CCtiApiLineHandle(3, 4);
            if constexpr (std::is_same_v<T, CCtiApiDeviceHandle>)
                if (std::string(label) == "mDeviceHandle") const_cast<T&>(value) = CCtiApiDeviceHandle(7, 8);
        });
        // A failure event never goes out with reason 0 (that is the completed
        // event's): it carries one.
        if (auto* f = dynamic_cast<CCtiApiProviderOpenFailureEvent*>(original.get())) f->mReason = 0x8CCC0060;
        // A conference action other than added, updated or removed goes out
        // as removed.
        if (auto* c = dynamic_cast<CCtiApiLineCallConferenceStateChangedEvent*>(original.get())) c->mConfActionFlag = 1;
        CCtiInterfaceMsgBuffer out;
        if (server.Build(&out, original.get()) != 0) continue;
        const uint32_t pdu = Qbe::load32(out.mBuffer + Qbe::kOffPdu);
        if (!QbeClientCodec::canParse(pdu)) continue;
        std::unique_ptr<CCtiApiObject> read;
        ASSERT_EQ(QbeClientCodec::parseMessage(out.mBuffer, out.mMsgSize, read), 0u) << d.className;
        ASSERT_NE(read, nullptr) << d.className;
        plexorclient::adoptCarriedHandles(*read);
        // Two classes may share a PDU (the open outcome): the frame names one.
        if (read->mApiObjectID != original->mApiObjectID) continue;
        EXPECT_EQ(plexorclient::toJson(*read), plexorclient::toJson(*original)) << d.className << " by PDU " << pdu;
        ++checked;
    }
    EXPECT_GT(checked, 150);
}

TEST(ClientCodec, AFrameWhoseItemLiesOutsideItIsRefused)
{
    HandFrame f(0, 16);
    f.word(32, 7);
    f.word(40, 9999);
    f.word(44, 4);
    std::unique_ptr<CCtiApiObject> object;
    EXPECT_EQ(QbeClientCodec::parseMessage(f.data(), f.size(), object), 0x8CCC0052u);
    EXPECT_EQ(object, nullptr);
    HandFrame unknown(499, 0);
    EXPECT_EQ(QbeClientCodec::parseMessage(unknown.data(), unknown.size(), object), 0x8CCC0051u);
}

}  // namespace

namespace {

// The README shows the example program the tests compile, as it stands.
TEST(ClientExample, TheReadmeShowsTheProgramTheTestsBuild)
{
    auto read = [](const std::string& path) {
        std::ifstream in(plexor::test::sourceDir() + path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string program = read("/client/examples/make_call.cpp");
    while (!program.empty() && program.back() == '\n') program.pop_back();
    ASSERT_FALSE(program.empty());
    EXPECT_NE(read("/README.md").find("```cpp\n" + program + "\n```"), std::string::npos);
}

}  // namespace

// ---- lists and records the hand-written layouts carry

namespace {

void wordsAt(HandFrame& f, uint32_t at, std::initializer_list<uint32_t> words)
{
    for (uint32_t w : words) {
        f.word(at, w);
        at += 4;
    }
}

// A conference state frame as its layout states it: the changed
// participant's element, the others', the controller's, each 104 bytes, in
// one run with their items behind; refs {offset, size, element size} for
// the changed and the controller, {offset, size, count, element size} for
// the others. `count` and `elementSize` are what the frame claims.
HandFrame conferenceFrame(uint32_t others, uint32_t count, uint32_t elementSize)
{
    HandFrame f(107, 156);
    wordsAt(f, 32, {1, 2, 3, 4, 17, 5, 6, 1});
    f.word(104, 8);
    const uint32_t at = reserveZeros(f, 104 * (others + 2));
    wordsAt(f, 64, {at, 104, 104});
    arrayRef(f, 76, at + 104, 104 * others, count, elementSize);
    wordsAt(f, 92, {at + 104 * (others + 1), 104, 104});
    packParticipant(f, at, participant(40));
    for (uint32_t i = 0; i < others; ++i) packParticipant(f, at + 104 * (i + 1), participant(static_cast<int>(i)));
    packParticipant(f, at + 104 * (others + 1), participant(41));
    return f;
}

std::string participantText(const CCtiApiParticipantInfo& p)
{
    CCtiApiLineCallConferenceStateChangedEvent e;
    e.mChangedParticipantInfo = p;
    return plexorclient::toJson(e);
}

struct ListCase {
    const char* name;
    std::function<HandFrame()> frame;
    uint32_t result;
    std::function<void(const CCtiApiObject&)> check;
};

void checkConference(const CCtiApiObject& o, uint32_t others)
{
    const auto& e = static_cast<const CCtiApiLineCallConferenceStateChangedEvent&>(o);
    EXPECT_EQ(e.mLineHandle, CCtiApiLineHandle(1, 2));
    EXPECT_EQ(e.mConfActionFlag, 1u);
    EXPECT_EQ(e.mCallReason, 8u);
    EXPECT_EQ(e.mChangedParticipantInfo, participant(40)) << participantText(e.mChangedParticipantInfo);
    EXPECT_EQ(e.mControllerParticipantInfo, participant(41)) << participantText(e.mControllerParticipantInfo);
    EXPECT_EQ(e.mNumberOfParticipant, others);
    for (uint32_t i = 0; i < others; ++i)
        EXPECT_EQ(e.mOtherParticipantsInfo[i], participant(static_cast<int>(i))) << i;
    for (uint32_t i = others; i < 16; ++i) EXPECT_EQ(e.mOtherParticipantsInfo[i], CCtiApiParticipantInfo()) << i;
}

// A media resource's connections: {offset, size} of a byte item of ids and
// their count, at 72.
HandFrame connectionsFrame(uint32_t ids, uint32_t count, uint32_t size)
{
    HandFrame f(193, 56);
    wordsAt(f, 32, {1, 2});
    std::string raw;
    for (uint32_t i = 0; i < ids; ++i)
        for (int b = 0; b < 4; ++b) raw.push_back(static_cast<char>((700 + i) >> (8 * b)));
    const uint32_t at = raw.empty() ? 0 : f.item(raw.data(), raw.size());
    wordsAt(f, 72, {at, size, count});
    return f;
}
void checkConnections(const CCtiApiObject& o, uint32_t n)
{
    const auto& e = static_cast<const CCtiApiDeviceExistingMediaResourceEvent&>(o);
    EXPECT_EQ(e.mApiDeviceHandle, CCtiApiDeviceHandle(1, 2));
    EXPECT_EQ(e.mNumberOfConnections, n);
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(e.mConnectionCiList[i], i < n ? 700 + i : 0u) << i;
}

std::string run(unsigned char first, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(first + i));
    return s;
}
// A stream's key: the 40-byte structure with its length words and the key
// and salt byte items.
HandFrame keyFrame(uint32_t keyLength, const std::string& key, uint32_t saltLength, const std::string& salt)
{
    HandFrame f(221, 28);
    wordsAt(f, 32, {1, 2, 5, 6});
    const uint32_t at = reserveZeros(f, 40);
    wordsAt(f, at, {2, keyLength, saltLength});
    f.bytes(at + 12, key);
    f.bytes(at + 20, salt);
    wordsAt(f, at + 28, {1, 48, 3});
    structRef(f, 48, at, 40);
    return f;
}
void checkKey(const CCtiApiObject& o, const std::string& key, const std::string& salt)
{
    const auto& e = static_cast<const CCtiApiDeviceCallReceptionKeyEvent&>(o);
    const MediaEncryptionKeyInfo& k = e.mCtiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo;
    EXPECT_EQ(e.mCallHandle, CCtiApiCallHandle(5, 6));
    EXPECT_EQ(k.algorithmID, 2u);
    EXPECT_EQ(k.isMKIPresent, 1u);
    EXPECT_EQ(k.keyDerivationRate, 48u);
    EXPECT_EQ(e.mCtiMediaEncryptionKeyInfo.securityIndicator, MEDIA_NOT_ENCRYPTED);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(k.keyData.key.bytes), k.keylen), key);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(k.keyData.salt.bytes), k.saltlen), salt);
}

const ListCase kLists[] = {
    {"conference: the changed participant, two others and the controller", [] { return conferenceFrame(2, 2, 104); },
     0, [](const CCtiApiObject& o) { checkConference(o, 2); }},
    {"conference: no others", [] { return conferenceFrame(0, 0, 104); }, 0,
     [](const CCtiApiObject& o) { checkConference(o, 0); }},
    {"conference: twenty others claimed, the sixteen held read",
     [] { return conferenceFrame(20, 20, 104); }, 0, [](const CCtiApiObject& o) { checkConference(o, 16); }},
    {"conference: others claimed past the frame's end", [] { return conferenceFrame(2, 9, 104); }, 0x8CCC0052, nullptr},
    {"conference: an element size below the participant's", [] { return conferenceFrame(2, 2, 60); }, 0x8CCC0052,
     nullptr},
    {"media resource: three connections", [] { return connectionsFrame(3, 3, 12); }, 0,
     [](const CCtiApiObject& o) { checkConnections(o, 3); }},
    {"media resource: none", [] { return connectionsFrame(0, 0, 0); }, 0,
     [](const CCtiApiObject& o) { checkConnections(o, 0); }},
    {"media resource: forty claimed and sent, the thirty-two held read", [] { return connectionsFrame(40, 40, 160); },
     0, [](const CCtiApiObject& o) { checkConnections(o, 32); }},
    {"media resource: five claimed, the item holds two", [] { return connectionsFrame(5, 5, 8); }, 0,
     [](const CCtiApiObject& o) { checkConnections(o, 2); }},
    {"media resource: an item past the frame's end", [] { return connectionsFrame(2, 2, 80); }, 0x8CCC0052, nullptr},
    {"stream key: a 16-byte key and a 14-byte salt", [] { return keyFrame(16, run(0x10, 16), 14, run(0x80, 14)); },
     0, [](const CCtiApiObject& o) { checkKey(o, run(0x10, 16), run(0x80, 14)); }},
    {"stream key: none", [] { return keyFrame(0, "", 0, ""); }, 0,
     [](const CCtiApiObject& o) { checkKey(o, "", ""); }},
    {"stream key: a length above its item's size reads the item",
     [] { return keyFrame(30, run(0x10, 16), 14, run(0x80, 14)); }, 0,
     [](const CCtiApiObject& o) { checkKey(o, run(0x10, 16), run(0x80, 14)); }},
    {"stream key: a 40-byte key item reads the half's 32 bytes",
     [] { return keyFrame(40, run(0x10, 40), 14, run(0x80, 14)); }, 0,
     [](const CCtiApiObject& o) { checkKey(o, run(0x10, 32), run(0x80, 14)); }},
};

class ClientLists : public testing::TestWithParam<ListCase> {};

TEST_P(ClientLists, PackedByHandReadIntoTheirMembers)
{
    const ListCase& c = GetParam();
    const HandFrame f = c.frame();
    std::unique_ptr<CCtiApiObject> object;
    ASSERT_EQ(QbeClientCodec::parseMessage(f.data(), f.size(), object), c.result) << c.name;
    if (c.result) {
        EXPECT_EQ(object, nullptr);
        return;
    }
    ASSERT_NE(object, nullptr);
    c.check(*object);
}

INSTANTIATE_TEST_SUITE_P(Table, ClientLists, testing::ValuesIn(kLists),
                         [](const testing::TestParamInfo<ListCase>& i) {
                             std::string n;
                             for (char ch : std::string(i.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });

// The server leaves out the others equal to the changed participant; what
// it sends reads back whole.
TEST(ClientCodec, AConferenceStateTheServerBuildsReadsBackWithItsParticipants)
{
    CCtiApiLineCallConferenceStateChangedEvent sent;
    sent.mLineHandle = CCtiApiLineHandle(1, 2);
    sent.mConfActionFlag = 4;
    sent.mChangedParticipantInfo = participant(40);
    sent.mNumberOfParticipant = 3;
    sent.mOtherParticipantsInfo[0] = participant(0);
    sent.mOtherParticipantsInfo[1] = participant(40);
    sent.mOtherParticipantsInfo[2] = participant(2);
    sent.mControllerParticipantInfo = participant(41);
    sent.mRequestorParticipantInfo = participant(42);
    CQBEInterface server;
    CCtiInterfaceMsgBuffer out;
    ASSERT_EQ(server.Build(&out, &sent), 0u);
    std::unique_ptr<CCtiApiObject> object;
    ASSERT_EQ(QbeClientCodec::parseMessage(out.mBuffer, out.mMsgSize, object), 0u);
    const auto& read = static_cast<const CCtiApiLineCallConferenceStateChangedEvent&>(*object);
    EXPECT_EQ(read.mConfActionFlag, 4u);
    EXPECT_EQ(read.mNumberOfParticipant, 2u);
    EXPECT_EQ(read.mOtherParticipantsInfo[0], participant(0));
    EXPECT_EQ(read.mOtherParticipantsInfo[1], participant(2));
    EXPECT_EQ(read.mChangedParticipantInfo, participant(40));
    EXPECT_EQ(read.mControllerParticipantInfo, participant(41));
    EXPECT_EQ(read.mRequestorParticipantInfo, participant(42));
}

}  // namespace

// ---- enumerations by name

namespace {

struct NameCase {
    const char* want;
    const char* got;
};

TEST(ClientEnumerations, EachValueIsNamedByItsEnumeratorWithoutTheSharedPrefixAndSuffix)
{
    using plexorclient::enumValueName;
    const NameCase cases[] = {
        {"Ringback", enumValueName(CtiRingbackState)},
        {"TransferOnHold", enumValueName(CtiTransferOnHoldState)},
        {"Unknown", enumValueName(CtiUnknownState)},
        {"", enumValueName(static_cast<CtiCallState>(77))},
        {"DirectCall", enumValueName(CtiReasonDirectCall)},
        {"Unknown", enumValueName(CtiReasonUnknown)},
        {"UserBusy", enumValueName(CtiUserBusy)},
        {"DvnSip404NotFound", enumValueName(CtiDvnSip404NotFound)},
        {"In_Cluster", enumValueName(CtiEndpointType_In_Cluster)},
        {"ipv4_v6", enumValueName(DeviceIpAddrMode_ipv4_v6)},
        {"SIP", enumValueName(CTI_SIP_URL)},
        {"TLS", enumValueName(CTI_TRANSPORT_TLS)},
        {"NOT_ENCRYPTED", enumValueName(MEDIA_NOT_ENCRYPTED)},
        {"NO_ENCRYPTION", enumValueName(NO_ENCRYPTION)},
        {"LastMember", enumValueName(CtiApiHuntListCallClearedAtMember_LastMember)},
        {"Encrypted", enumValueName(CtiOverallCallSecurityStatus_Encrypted)},
        {"DynamicRTP", enumValueName(CtiTerminateMedia_DynamicRTP)},
        {"LogoutWithProfile", enumValueName(DeviceLoginStatus_LogoutWithProfile)},
        {"Reset", enumValueName(CtiDeviceRegisterReason_Reset)},
        {"HeartbeatMissed", enumValueName(CtiHandlerShutdownReason_HeartbeatMissed)},
    };
    for (const NameCase& c : cases) EXPECT_STREQ(c.got, c.want);
}

// Within an enumeration the short names stay apart.
template <class... E>
void expectDistinctNames()
{
    (
        [] {
            std::map<std::string, uint32_t> seen;
            for (const CtiEnumEntry& e : CtiEnumNames<E>::entries) {
                const std::string n = plexorclient::enumValueName(static_cast<E>(e.value));
                EXPECT_FALSE(n.empty()) << e.name;
                const auto [at, fresh] = seen.emplace(n, e.value);
                EXPECT_TRUE(fresh || at->second == e.value) << e.name << " and value " << at->second << " are both " << n;
            }
        }(),
        ...);
}

TEST(ClientEnumerations, TheShortNamesOfEveryEnumerationAreDistinct)
{
    expectDistinctNames<CtiCallState, CtiEndpointType, CtiApiCallSelectStatus, CtiOverallCallSecurityStatus,
                        CtiIpAddrMode, CtiApiOutOfServiceReason, CtiApiHuntListCallClearedAtMember, CtiCallReason,
                        CtiCallStateChangeCause, CtiCallOrigin, CtiChangeNotificationType, CtiMediaTerminationType,
                        CtiApiHuntListCallDispositionType, CCtiApiMediaType, CCtiApiSDPModeType,
                        MediaEncryptionAlgorithmType, CtiAlgorithmIdType, CTISecurityIndicator, CtiApiUrlType,
                        CtiApiTransType, CCtiApiNumberType, CtiAuthenticationType, CtiHandlerShutdownReason,
                        CtiDeviceDeacquireReason, DeviceLoginStatus, CtiDeviceRegisterReason,
                        CtiDeviceRegistrationStatus, CtiMonitorDNType>();
}

struct JsonCase {
    const char* name;
    std::function<std::unique_ptr<CCtiApiObject>()> object;
    std::vector<std::string> parts;
};

const JsonCase kJson[] = {
    {"a call state names each enumeration beside its number",
     [] {
         auto e = std::make_unique<CCtiApiLineCallStateChangedEvent_V2>();
         e->mCallState = CtiRingbackState;
         e->mStateChangeCause = CtiUserBusy;
         e->mCallReason = CtiReasonDirectCall;
         e->mOverallCallSecurityStatus = CtiOverallCallSecurityStatus_Encrypted;
         e->mHuntCallClearedAtMember = CtiApiHuntListCallClearedAtMember_LastMember;
         e->mRedirectionDestinationPartyInfo.numberType = CtiNumberType_National;
         return e;
     },
     {"\"mCallState\":6,\"mCallStateName\":\"Ringback\"", "\"mStateChangeCause\":17,\"mStateChangeCauseName\":\"UserBusy\"",
      "\"mCallReason\":1,\"mCallReasonName\":\"DirectCall\"",
      "\"mOverallCallSecurityStatus\":3,\"mOverallCallSecurityStatusName\":\"Encrypted\"",
      "\"mHuntCallClearedAtMember\":2,\"mHuntCallClearedAtMemberName\":\"LastMember\"",
      "\"numberType\":2,\"numberTypeName\":\"National\""}},
    {"a value the enumeration does not list is its number alone",
     [] {
         auto e = std::make_unique<CCtiApiLineCallStateChangedEvent_V2>();
         e->mCallState = static_cast<CtiCallState>(77);
         return e;
     },
     {"\"mCallState\":77,\"mStateChangeCause\""}},
    {"a conference's others are a list of records, up to the last in use",
     [] {
         auto e = std::make_unique<CCtiApiLineCallConferenceStateChangedEvent>();
         e->mOtherParticipantsInfo[0].mParticipantDnInfo.dn = "1002";
         e->mOtherParticipantsInfo[0].mCallState = CtiConnectedState;
         e->mOtherParticipantsInfo[1].mParticipantDnInfo.dn = "1003";
         e->mOtherParticipantsInfo[1].mCallState = CtiOnholdState;
         return e;
     },
     {"\"mOtherParticipantsInfo\":[{\"mParticipantCH\":[0,0],", "\"mCallState\":8,\"mCallStateName\":\"Connected\"",
      "\"dn\":\"1003\"", "\"mCallStateName\":\"Onhold\"", "}],\"mControllerParticipantInfo\":{"}},
    {"a media resource's connections are a list of numbers",
     [] {
         auto e = std::make_unique<CCtiApiDeviceExistingMediaResourceEvent>();
         e->mNumberOfConnections = 2;
         e->mConnectionCiList[0] = 700;
         e->mConnectionCiList[1] = 701;
         return e;
     },
     {"\"mConnectionCiList\":[700,701]"}},
    {"a device's registration names its media termination",
     [] {
         auto e = std::make_unique<CCtiApiDeviceRegisteredEvent>();
         e->mTerminateMedia = CtiTerminateMedia_DynamicRTP;
         return e;
     },
     {"\"mTerminateMedia\":2,\"mTerminateMediaName\":\"DynamicRTP\""}},
};

TEST(ClientEnumerations, JsonGivesTheNamesBesideTheNumbersAndTheListsInUse)
{
    for (const JsonCase& c : kJson) {
        const std::string json = plexorclient::toJson(*c.object());
        for (const std::string& part : c.parts) EXPECT_NE(json.find(part), std::string::npos) << c.name << ": " << part << "\n" << json;
    }
    // A stream's key bytes never reach the text.
    CCtiApiDeviceCallReceptionKeyEvent key;
    key.mCtiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.keylen = 4;
    std::memcpy(key.mCtiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.keyData.key.bytes, "K3Y!", 4);
    EXPECT_EQ(plexorclient::toJson(key).find("K3Y"), std::string::npos);
}

struct EventJsonCase {
    const char* name;
    std::function<std::unique_ptr<CCtiApiObject>()> object;
    plexorclient::EventContext context;
    const char* head;  // what comes before the members, which follow as toJson writes them
};

const EventJsonCase kEventJson[] = {
    {"a state change: its context, then the call's stable keys",
     [] {
         auto e = std::make_unique<CCtiApiLineCallStateChangedEvent_V2>();
         e->mApiCallHandle = CCtiApiCallHandle(5, 9);
         e->mCallState = CtiConnectedState;
         e->mStateChangeCause = CtiUserBusy;
         e->mCallReason = CtiReasonDirectCall;
         return e;
     },
     {.seq = 7, .time = {}, .line = "1001", .device = "SEP0001", .repeat = false},
     "{\"event\":\"LineCallStateChangedEvent_V2\",\"seq\":7,\"time\":\"1970-01-01T00:00:00.000000Z\","
     "\"line\":\"1001\",\"device\":\"SEP0001\",\"call\":\"5:9\",\"state\":\"Connected\","
     "\"cause\":\"UserBusy\",\"reason\":\"DirectCall\""},
    {"a new call: its own members give the call and the state",
     [] {
         auto e = std::make_unique<CCtiApiLineNewCallEvent>();
         e->mCallHandle = CCtiApiCallHandle(3, 4);
         e->mState = CtiOfferingState;
         return e;
     },
     {.seq = 1, .time = {}, .line = "1002", .device = "", .repeat = false},
     "{\"event\":\"LineNewCallEvent\",\"seq\":1,\"time\":\"1970-01-01T00:00:00.000000Z\",\"line\":\"1002\","
     "\"call\":\"3:4\",\"state\":\"Offering\""},
    {"a registration again: no line, the repeat flag",
     [] { return std::make_unique<CCtiApiDeviceRegisteredEvent>(); },
     {.seq = 2, .time = {}, .line = "", .device = "SEP0002", .repeat = true},
     "{\"event\":\"DeviceRegisteredEvent\",\"seq\":2,\"time\":\"1970-01-01T00:00:00.000000Z\","
     "\"device\":\"SEP0002\",\"repeat\":true"},
};

TEST(ClientEnumerations, AnEventsJsonGivesItsContextAndStableKeysFirstThenEveryMember)
{
    for (const EventJsonCase& c : kEventJson) {
        const auto object = c.object();
        const std::string json = plexorclient::eventJson(*object, c.context);
        const std::string whole = plexorclient::toJson(*object);
        // toJson's members come after its own first key, the event's name.
        const std::string members = whole.substr(whole.find(',') == std::string::npos ? whole.size() - 1 : whole.find(','));
        EXPECT_EQ(json, c.head + members) << c.name;
    }
}

}  // namespace
