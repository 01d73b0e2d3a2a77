// The client's direction of the codec: requests the library builds are the
// bytes packed by hand from their layouts, and answers and events packed by
// hand read back as the objects they describe; the quirky messages (the
// protected open, the filters, the digits, the shared open-outcome PDU)
// have hand-written reverses, checked here the same way.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "CtiInterface/CtiApiObjects.h"
#include "CtiInterface/CtiApiClasses_Device.h"
#include "CtiInterface/CtiApiClasses_Line.h"
#include "CtiInterface/CtiApiClasses_Provider.h"
#include "client/ClientObjectVisit.h"
#include "client/ClientObjects.h"
#include "qbe/CQBEInterface.h"
#include "qbe/QbeClientCodec.h"
#include "support/BuildDir.h"
#include "tests/qbe/QbeHandFrames.h"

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

// A new object of the class the id names; null when none.
#define PLEXOR_TEST_MAKE(Class, Base, message, group, type, name) \
    case CtiApiObjectID_##message:                               \
        return std::make_unique<Class>();
std::unique_ptr<CCtiApiObject> newObject(uint32_t id)
{
    switch (id) {
        CTI_API_PROVIDER_CLASSES(PLEXOR_TEST_MAKE)
        CTI_API_DEVICE_CLASSES(PLEXOR_TEST_MAKE)
        CTI_API_LINE_CLASSES(PLEXOR_TEST_MAKE)
    default:
        return nullptr;
    }
}
#undef PLEXOR_TEST_MAKE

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
        std::unique_ptr<CCtiApiObject> original = newObject(d.id);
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
