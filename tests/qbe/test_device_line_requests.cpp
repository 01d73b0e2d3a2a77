// The device, line and line-call requests read from frames packed by hand
// from their layouts: every request's fields in one table, then the
// fixed-part bound of each, short and cut frames, the register request's
// counts and version gates, and the defaults older clients get.

#include <gtest/gtest.h>

#include <set>

#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_Line.h"
#include "qbe/CQBEInterface.h"
#include "qbe/QbeCodec.h"
#include "qbe/QbeRequestSteps.h"
#include "tests/qbe/QbeHandFrames.h"

namespace {

constexpr uint32_t kNewest = 0x100000, kOldest = 0x80000;
constexpr uint32_t kOk = 0, kFixedTooLarge = 0x8CCC0055, kOutside = 0x8CCC0052, kNameTooLong = 0x8CCC0022,
                   kDataTooLong = 0x8CCC001F, kBadAddressMode = 0x8CCC00F3;
// The handles every frame of the table names.
constexpr uint32_t kSession = 0x01000002, kDevice = 7, kLine = 9, kNode = 1, kLeg = 55;

uint32_t parse(const HandFrame& f, QbeRequestArea& area, uint32_t version = kNewest)
{
    CQBEInterface codec;
    codec.adaptToClientProtocolVersion(version);
    return codec.Parse(f.data(), f.size(), area);
}

// The heads, packed at 36 (and the call at 44).
void deviceHead(HandFrame& f)
{
    f.word(36, kSession);
    f.word(40, kDevice);
}
void lineHead(HandFrame& f)
{
    f.word(36, kSession);
    f.word(40, kLine);
}
void callHead(HandFrame& f)
{
    lineHead(f);
    f.word(44, kNode);
    f.word(48, kLeg);
}
bool deviceIs(const CCtiApiDeviceHandle& h) { return h.mCtiHandlerId == kSession && h.mApiDeviceId == kDevice; }
bool lineIs(const CCtiApiLineHandle& h) { return h.mCtiHandlerId == kSession && h.mApiLineId == kLine; }
bool callIs(const CCtiApiCallHandle& h) { return h.mDorvaneId == kNode && h.mCallLegId == kLeg; }

template <class T>
const T& as(const QbeRequestArea& a)
{
    static const T none;
    const T* t = a.as<T>();
    return t ? *t : none;
}
std::string str(const char* s) { return s; }

struct RequestCase {
    const char* name;
    uint32_t pdu;
    uint32_t fixed;   // the fixed part's bound after the header
    uint32_t objectId;
    CtiApiObjectGroup group;
    void (*pack)(HandFrame&);
    bool (*fields)(const QbeRequestArea&);
};

const RequestCase kRequests[] = {
    {"device close", 22, 12, 22, CtiApiObjectGroup_Device, &deviceHead,
     [](const QbeRequestArea& a) { return deviceIs(as<CCtiApiDeviceCloseRequest>(a).mApiDeviceHandle); }},
    {"device state", 210, 12, 208, CtiApiObjectGroup_Device, &deviceHead,
     [](const QbeRequestArea& a) { return deviceIs(as<CCtiApiDeviceGetDeviceStateRequest>(a).mApiDeviceHandle); }},
    {"do-not-disturb option", 247, 12, 248, CtiApiObjectGroup_Device, &deviceHead,
     [](const QbeRequestArea& a) { return deviceIs(as<CCtiApiDeviceGetDNDOptionRequest>(a).mApiDeviceHandle); }},
    {"snapshot", 217, 12, 218, CtiApiObjectGroup_Device, &deviceHead,
     [](const QbeRequestArea& a) { return deviceIs(as<CCtiApiDeviceGetSnapshotRequest>(a).mDeviceHandle); }},
    {"display", 26, 40, 24, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         deviceHead(f);
         f.text(44, "Hello");
         f.word(52, 12);
         f.wide(56, u"Hi", 3);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiDeviceDisplayStringRequest>(a);
         return deviceIs(r.mApiDeviceHandle) && str(r.mDisplayString.c_str()) == "Hello" && r.mDisplayTimeout == 12 &&
                r.mUnicodeDisplayString == L"Hi";
     }},
    {"lamp", 28, 24, 28, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         deviceHead(f);
         f.word(44, 3);
         f.word(48, 4);
         f.word(52, 5);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiDeviceSetLampModeRequest>(a);
         return deviceIs(r.mApiDeviceHandle) && r.mLamp == 3 && r.mInstance == 4 && r.mLampMode == 5;
     }},
    // Any non-zero word turns do-not-disturb on; get-port support only 0xFFFFFFFF.
    {"do-not-disturb on", 242, 16, 243, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         deviceHead(f);
         f.word(44, 1);
     },
     [](const QbeRequestArea& a) { return as<CCtiApiDeviceDNDSetRequest>(a).mbDNDStatus; }},
    {"get port word 1", 277, 16, 278, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         deviceHead(f);
         f.word(44, 1);
     },
     [](const QbeRequestArea& a) { return !as<CCtiApiDeviceSetGetPortSupportRequest>(a).mbGetPortEnabled; }},
    {"get port on", 277, 16, 278, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         deviceHead(f);
         f.word(44, 0xFFFFFFFF);
     },
     [](const QbeRequestArea& a) { return as<CCtiApiDeviceSetGetPortSupportRequest>(a).mbGetPortEnabled; }},
    {"hunt log", 314, 16, 315, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         deviceHead(f);
         f.word(44, 2);
     },
     [](const QbeRequestArea& a) { return as<CCtiApiDeviceHuntLogStatusUpdateRequest>(a).mHuntLogStatus == 2; }},
    {"lines of a device", 24, 12, 98, CtiApiObjectGroup_Device, [](HandFrame& f) { f.text(36, "SEP1"); },
     [](const QbeRequestArea& a) { return str(as<CCtiApiDeviceGetLineInfoRequest>(a).mDeviceName.c_str()) == "SEP1"; }},
    {"device configuration", 194, 12, 194, CtiApiObjectGroup_Device, [](HandFrame& f) { f.text(36, "SEP2"); },
     [](const QbeRequestArea& a) { return str(as<CCtiApiDeviceGetConfigInfoRequest>(a).mDeviceName.c_str()) == "SEP2"; }},
    // An open takes the filter's words that are all ones and nothing else.
    {"device open", 16, 28, 26, CtiApiObjectGroup_Undefined,
     [](HandFrame& f) {
         f.text(36, "SEP3");
         f.words(44, {0xFFFFFFFF, 1, 0xFFFFFFFF}, 132);
         f.word(56, 77);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiDeviceOpenRequest>(a);
         return str(r.mDeviceName.c_str()) == "SEP3" && r.mSoftkeysApplicationID == 77 &&
                r.mDeviceEventFilter.bDeviceModeChanged && !r.mDeviceEventFilter.bKeyPressed &&
                r.mDeviceEventFilter.bFeatureButtonPressed && !r.mDeviceEventFilter.bLampModeChanged;
     }},
    {"device filter change", 20, 24, 20, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         deviceHead(f);
         f.words(44, {0xFFFFFFFF}, 132);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiDeviceChangeEventFilterRequest>(a);
         return deviceIs(r.mApiDeviceHandle) && r.mDeviceEventFilter.bDeviceModeChanged && !r.mDeviceEventFilter.bKeyPressed;
     }},
    {"line close", 41, 12, 41, CtiApiObjectGroup_Line, &lineHead,
     [](const QbeRequestArea& a) { return lineIs(as<CCtiApiLineCloseRequest>(a).mApiLineHandle); }},
    {"line information", 45, 12, 45, CtiApiObjectGroup_Line, &lineHead,
     [](const QbeRequestArea& a) { return lineIs(as<CCtiApiLineGetInfoRequest>(a).mApiLineHandle); }},
    {"ringer", 137, 16, 137, CtiApiObjectGroup_Line,
     [](HandFrame& f) {
         lineHead(f);
         f.word(44, 2);
     },
     [](const QbeRequestArea& a) { return as<CCtiApiLineRingerRequest>(a).mRingerState == 2; }},
    // User data keeps its bytes and its length, a zero byte inside included.
    {"initiate call", 43, 60, 43, CtiApiObjectGroup_Line,
     [](HandFrame& f) {
         lineHead(f);
         f.word(44, kNode);
         f.word(48, 900);
         f.text(52, "1000");
         f.text(60, "2000");
         f.bytes(68, std::string("ab\0d", 4));
         f.text(76, "MEDIA1");
         f.word(84, 8);
         f.word(88, 3);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineInitiateCallRequest>(a);
         return lineIs(r.mApiLineHandle) && r.mGlobalCallHandle.mCallId == 900 && str(r.mCallingAddr.c_str()) == "1000" &&
                str(r.mDestinationAddr.c_str()) == "2000" && r.mUserData.length() == 4 && r.mUserData.get()[3] == 'd' &&
                str(r.mMediaDeviceName.c_str()) == "MEDIA1" && r.mMediaResourceId.mResourceID == 8 &&
                r.mFeaturePriority == 3;
     }},
    {"call close", 58, 20, 58, CtiApiObjectGroup_LineCall, &callHead,
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineCallCloseRequest>(a);
         return lineIs(r.mApiLineHandle) && callIs(r.mApiCallHandle);
     }},
    {"disconnect", 66, 20, 66, CtiApiObjectGroup_LineCall, &callHead,
     [](const QbeRequestArea& a) { return callIs(as<CCtiApiLineCallDisconnectRequest>(a).mApiCallHandle); }},
    {"call information", 72, 20, 72, CtiApiObjectGroup_LineCall, &callHead,
     [](const QbeRequestArea& a) { return callIs(as<CCtiApiLineCallGetInfoRequest>(a).mApiCallHandle); }},
    {"unhold", 78, 20, 82, CtiApiObjectGroup_LineCall, &callHead,
     [](const QbeRequestArea& a) { return callIs(as<CCtiApiLineCallUnHoldRequest>(a).mApiCallHandle); }},
    {"talkback", 228, 20, 229, CtiApiObjectGroup_LineCall, &callHead,
     [](const QbeRequestArea& a) { return callIs(as<CCtiApiLineCallTalkbackRequest>(a).mApiCallHandle); }},
    {"accept", 50, 32, 50, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.text(52, "MEDIA2");
         f.word(60, 4);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineCallAcceptRequest>(a);
         return callIs(r.mApiCallHandle) && str(r.mMediaDeviceName.c_str()) == "MEDIA2" && r.mMediaResourceId.mResourceID == 4;
     }},
    {"answer", 52, 32, 52, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.word(60, 5);
     },
     [](const QbeRequestArea& a) { return as<CCtiApiLineCallAnswerRequest>(a).mMediaResourceId.mResourceID == 5; }},
    {"complete conference", 60, 28, 60, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.word(52, kNode);
         f.word(56, 56);
     },
     [](const QbeRequestArea& a) { return as<CCtiApiLineCallCompleteConferenceRequest>(a).mConsultCallHandle.mCallLegId == 56; }},
    {"complete transfer", 62, 28, 62, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.word(56, 57);
     },
     [](const QbeRequestArea& a) { return as<CCtiApiLineCallCompleteTransferRequest>(a).mConsultCallHandle.mCallLegId == 57; }},
    {"direct transfer", 172, 28, 169, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.word(56, 58);
     },
     [](const QbeRequestArea& a) { return as<CCtiApiLineCallDirectTransferRequest>(a).mConsultCallHandle.mCallLegId == 58; }},
    {"dial", 64, 28, 64, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.text(52, "3003");
     },
     [](const QbeRequestArea& a) { return str(as<CCtiApiLineCallDialRequest>(a).mDestinationAddr.c_str()) == "3003"; }},
    {"tone", 70, 28, 70, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.word(52, 6);
         f.word(56, 2);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineCallPlayToneRequest>(a);
         return r.mTone == 6 && r.mToneDirection == 2;
     }},
    {"hold", 74, 28, 74, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.text(52, "music");
     },
     [](const QbeRequestArea& a) { return str(as<CCtiApiLineCallHoldRequest>(a).mContentId.c_str()) == "music"; }},
    {"setup transfer", 82, 56, 80, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.word(56, 901);
         f.text(60, "1000");
         f.text(68, "4004");
         f.bytes(76, "uu");
         f.word(84, 0xFFFFFFFF);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineCallSetupTransferRequest>(a);
         return r.mGlobalCallHandle.mCallId == 901 && str(r.mDestinationAddr.c_str()) == "4004" &&
                r.mUserData.length() == 2 && r.mbConsultWithoutMedia;
     }},
    // Only the filter's offset counts; word 3 is the tone word.
    {"line open", 37, 44, 37, CtiApiObjectGroup_Undefined,
     [](HandFrame& f) {
         f.text(36, "SEP7");
         f.text(44, "1000");
         f.words(52, {0xFFFFFFFF, 1, 0, 7}, 164);
         f.word(64, 1);
         f.text(68, "P1");
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineOpenRequest>(a);
         return str(r.mDeviceName.c_str()) == "SEP7" && str(r.mLineName.c_str()) == "1000" && r.mAutoAcceptStatus == 1 &&
                str(r.mPartition.c_str()) == "P1" && r.mLineEventFilter.bCallStateChanged && !r.mLineEventFilter.bDtmf &&
                r.mLineEventFilter.dwToneChanged == 7;
     }},
    {"line filter change", 39, 24, 39, CtiApiObjectGroup_Line,
     [](HandFrame& f) {
         lineHead(f);
         f.words(44, {0, 0xFFFFFFFF}, 164);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineChangeEventFilterRequest>(a);
         return lineIs(r.mApiLineHandle) && r.mLineEventFilter.bDtmf && !r.mLineEventFilter.bCallStateChanged;
     }},
    {"lines fetch", 98, 12, 100, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         f.word(36, 5);
         f.word(40, 20);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiGetLineInfoFetchRequest>(a);
         return r.mEnumHandle == 5 && r.mMaxLinesInResponse == 20;
     }},
    {"lines close", 100, 8, 102, CtiApiObjectGroup_Device, [](HandFrame& f) { f.word(36, 5); },
     [](const QbeRequestArea& a) { return as<CCtiApiGetLineInfoCloseRequest>(a).mEnumHandle == 5; }},
    {"forward information", 124, 12, 104, CtiApiObjectGroup_Line, &lineHead,
     [](const QbeRequestArea& a) { return lineIs(as<CCtiApiLineGetForwardInfoRequest>(a).mApiLineHandle); }},
    {"auto-accept", 201, 16, 199, CtiApiObjectGroup_Line,
     [](HandFrame& f) {
         lineHead(f);
         f.word(44, 1);
     },
     [](const QbeRequestArea& a) { return as<CCtiApiLineChangeAutoAcceptCallStatusRequest>(a).mAutoAcceptCallStatus == 1; }},
    {"unpark", 143, 36, 139, CtiApiObjectGroup_Line,
     [](HandFrame& f) {
         lineHead(f);
         f.word(48, 902);
         f.text(52, "1000");
         f.text(60, "7000");
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineUnParkCallRequest>(a);
         return lineIs(r.mApiLineHandle) && r.mNewGlobalCallHandle.mCallId == 902 && str(r.mCallingAddr.c_str()) == "1000" &&
                str(r.mParkDN.c_str()) == "7000";
     }},
    {"park", 141, 32, 110, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.word(52, 1);
         f.text(56, "7000");
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineCallParkRequest>(a);
         return callIs(r.mApiCallHandle) && r.mParkType == 1 && str(r.mParkDN.c_str()) == "7000";
     }},
    {"drop party", 252, 28, 253, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.word(56, 59);
     },
     [](const QbeRequestArea& a) { return as<CCtiApiLineCallConferenceDropPartyRequest>(a).mPartyToDropCH.mCallLegId == 59; }},
    {"pickup", 257, 24, 258, CtiApiObjectGroup_Line,
     [](HandFrame& f) {
         lineHead(f);
         f.word(44, 1);
         f.text(48, "8000");
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineCallPickupRequest>(a);
         return lineIs(r.mApiLineHandle) && r.mPickupType == 1 && str(r.mPickupGroupDN.c_str()) == "8000";
     }},
    // The low byte of each word is the digit.
    {"dtmf", 68, 40, 68, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.words(52, {1, 0x0102, 16}, 4);
         f.word(60, 3);
         f.word(68, 9);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineCallPlayDTMFRequest>(a);
         return r.mDtmfDigits.length() == 3 && r.mDtmfDigits.get()[1] == 2 && r.mDtmfDigits.get()[2] == 16 && r.mPlayRate == 9;
     }},
};

}  // namespace

TEST(QbeDeviceLineRequests, EachRequestReadsItsFieldsAndIdentity)
{
    uint32_t sequence = 100;
    for (const RequestCase& c : kRequests) {
        SCOPED_TRACE(c.name);
        HandFrame f(c.pdu, c.fixed);
        f.word(32, ++sequence);
        c.pack(f);
        QbeRequestArea area;
        ASSERT_EQ(parse(f, area), kOk);
        const auto* o = static_cast<const CCtiApiObject_Request*>(area.object());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->mApiObjectID, c.objectId);
        EXPECT_EQ(o->mApiObjectGroup, c.group);
        EXPECT_EQ(o->mApiObjectType, CtiApiObjectType_Request);
        EXPECT_EQ(o->mApiRequestID, sequence);
        EXPECT_TRUE(c.fields(area));
    }
}

// One word past each request's fixed part is refused before anything is
// read; a fixed part that stops short reads the missing words as 0.
TEST(QbeDeviceLineRequests, AFixedPartAboveItsBoundIsRefusedAndAShortOneReadsZeros)
{
    for (const RequestCase& c : kRequests) {
        SCOPED_TRACE(c.name);
        HandFrame over(c.pdu, c.fixed + 4);
        over.word(32, 5);
        QbeRequestArea area;
        EXPECT_EQ(parse(over, area), kFixedTooLarge);
        HandFrame shortFrame(c.pdu, 4);
        shortFrame.word(32, 6);
        shortFrame.word(36, kSession);   // past the fixed part: not the request's
        QbeRequestArea shortArea;
        ASSERT_EQ(parse(shortFrame, shortArea), kOk);
        const auto* o = static_cast<const CCtiApiObject_Request*>(shortArea.object());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->mApiRequestID, 6u);
        if (const auto* d = dynamic_cast<const CCtiApiObject_DeviceRequest*>(o))
            EXPECT_EQ(d->mApiDeviceHandle.mCtiHandlerId, 0u);
        if (const auto* l = dynamic_cast<const CCtiApiObject_LineRequest*>(o)) EXPECT_EQ(l->mApiLineHandle.mCtiHandlerId, 0u);
    }
}

// A frame cut inside its variable part, or an item that points past it, is
// refused; nothing is read past the bytes received.
TEST(QbeDeviceLineRequests, AnItemPastTheFrameIsRefused)
{
    const struct {
        const char* name;
        uint32_t pdu, fixed, ref;
    } cases[] = {
        {"display text", 26, 40, 44}, {"device open name", 16, 28, 36},  {"device open filter", 16, 28, 44},
        {"dial address", 64, 28, 52}, {"initiate user data", 43, 60, 68}, {"hold content", 74, 28, 52},
        {"register name", 18, 92, 36}, {"register capabilities", 18, 92, 56}, {"register algorithms", 18, 92, 92},
        {"register filter", 18, 92, 72}, {"filter change", 20, 24, 44}, {"line open filter", 37, 44, 52},
        {"line filter change", 39, 24, 44}, {"park number", 141, 32, 56}, {"pickup group", 257, 24, 48},
        {"dtmf digits", 68, 40, 52},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandFrame f(c.pdu, c.fixed);
        f.word(32, 3);
        f.text(c.ref, "ABCDEFGH");
        // The item now ends 4 bytes past what the frame holds.
        f.b.resize(f.b.size() - 4);
        QbeRequestArea area;
        EXPECT_EQ(parse(f, area), kOutside);
        HandFrame far(c.pdu, c.fixed);
        far.word(32, 3);
        far.ref(c.ref, 0xFFFFFFF0, 64);
        QbeRequestArea farArea;
        EXPECT_EQ(parse(far, farArea), kOutside);
    }
}

TEST(QbeDeviceLineRequests, NamesAboveTheirBoundAreKeptCutAndReported)
{
    for (uint32_t pdu : {16u, 24u, 194u, 18u}) {
        SCOPED_TRACE(pdu);
        const uint32_t fixed = pdu == 16 ? 28 : pdu == 18 ? 92 : 12;
        for (uint32_t size : {129u, 130u}) {
            HandFrame f(pdu, fixed);
            f.textSized(36, std::string(size - 1, 'N') + '\0', size);
            QbeRequestArea area;
            EXPECT_EQ(parse(f, area), size == 130 ? kNameTooLong : kOk);
            ASSERT_NE(area.object(), nullptr);
        }
    }
}

namespace {

// A register request of the version with count capabilities and ids.
HandFrame registerFrame(uint32_t version, uint32_t capabilities, uint32_t algorithms)
{
    HandFrame f(18, 92, version);
    f.word(32, 4);
    f.text(36, "CTIPORT1");
    f.word(44, 0x0100007F);
    f.word(48, 20000);
    std::vector<uint32_t> caps;
    for (uint32_t i = 0; i < capabilities; ++i) caps.insert(caps.end(), {i + 1, 20 + i, 64});
    f.words(56, caps, 12);
    f.word(64, capabilities);
    f.word(68, 12);
    f.word(84, 2);
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < algorithms; ++i) ids.push_back(100 + i);
    f.words(92, ids, 4);
    f.word(100, algorithms);
    f.word(104, 4);
    return f;
}

}  // namespace

// Counts above the lists are cut to them, and a count above what its item
// holds is cut to the item: never a read past it.
TEST(QbeDeviceLineRequests, RegisterCountsAreCutToTheListsAndToTheirItems)
{
    const struct {
        const char* name;
        uint32_t caps, ids, statedCaps, statedIds;
        uint32_t keptCaps, keptIds;
    } cases[] = {
        {"within", 3, 2, 3, 2, 3, 2},
        {"above the lists", 25, 12, 25, 12, 18, 10},
        {"counts past the items", 2, 1, 1000, 0xFFFFFFFF, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandFrame f = registerFrame(kNewest, c.caps, c.ids);
        f.word(64, c.statedCaps);
        f.word(100, c.statedIds);
        QbeRequestArea area;
        ASSERT_EQ(parse(f, area), kOk);
        const auto& r = as<CCtiApiDeviceRegisterRequest>(area);
        EXPECT_EQ(r.mMediaCapsCount, c.keptCaps);
        EXPECT_EQ(r.mAlgorithmIdCount, c.keptIds);
        // Wire order: type, frames per packet, bit rate.
        EXPECT_EQ(r.mMediaCapabilities[0].mCompressionType, 1u);
        EXPECT_EQ(r.mMediaCapabilities[0].mMaxFramesPerPacket, 20u);
        EXPECT_EQ(r.mMediaCapabilities[0].mBitRate, 64u);
        EXPECT_EQ(r.mAlgorithmIDArray[0], 100u);
        for (uint32_t i = c.keptIds; i < 10; ++i) EXPECT_EQ(r.mAlgorithmIDArray[i], 0u);
        EXPECT_EQ(str(r.mDeviceName.c_str()), "CTIPORT1");
        EXPECT_EQ(r.mRtpDestination.mRtpPortNumber, 20000u);
        EXPECT_EQ(r.mMediaTerminationType, 2u);
    }
}

// The IPv6 destination and the address mode exist from 0xA0000 on; a mode
// above 2 is kept as unknown and reported.
TEST(QbeDeviceLineRequests, RegisterReadsTheIpv6PartsOnlyFromNewerClients)
{
    const struct {
        const char* name;
        uint32_t version, mode;
        uint32_t result, keptMode, keptPort;
    } cases[] = {
        {"0x90000 ignores them", 0x90000, 5, kOk, 0, 0},
        {"0xA0000 reads them", 0xA0000, 1, kOk, 1, 30000},
        {"a mode above 2", 0xA0000, 5, kBadAddressMode, 3, 30000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandFrame f = registerFrame(c.version, 1, 1);
        f.word(120, c.mode);
        const uint32_t address = f.item("0123456789ABCDEF", 16);
        const uint32_t destination = f.item("\0\0\0\0\0\0\0\0\0\0\0\0", 12);
        f.word(destination, address);
        f.word(destination + 4, 16);
        f.word(destination + 8, 30000);
        f.ref(108, destination, 12);
        f.word(116, 12);
        QbeRequestArea area;
        EXPECT_EQ(parse(f, area, c.version), c.result);
        const auto& r = as<CCtiApiDeviceRegisterRequest>(area);
        EXPECT_EQ(r.mIpAddrMode, c.keptMode);
        EXPECT_EQ(r.mRtpDestinationV6.mRtpPortNumber, c.keptPort);
    }
    // The address inside the destination must lie in the frame too.
    HandFrame bad = registerFrame(kNewest, 1, 1);
    const uint32_t destination = bad.item("\0\0\0\0\0\0\0\0\0\0\0\0", 12);
    bad.word(destination, 0x7FFFFFF0);
    bad.word(destination + 4, 16);
    bad.ref(108, destination, 12);
    bad.word(116, 12);
    QbeRequestArea area;
    EXPECT_EQ(parse(bad, area), kOutside);
}

// What a field older clients do not send becomes for them.
TEST(QbeDeviceLineRequests, OlderClientsGetTheStatedDefaults)
{
    HandFrame initiate(43, 60, 0x80001);
    initiate.word(88, 7);
    QbeRequestArea a1;
    ASSERT_EQ(parse(initiate, a1, 0x80001), kOk);
    EXPECT_EQ(as<CCtiApiLineInitiateCallRequest>(a1).mFeaturePriority, 1u);
    QbeRequestArea a2;
    ASSERT_EQ(parse(initiate, a2, 0x90000), kOk);
    EXPECT_EQ(as<CCtiApiLineInitiateCallRequest>(a2).mFeaturePriority, 7u);

    HandFrame tone(70, 28);
    tone.word(56, 2);
    QbeRequestArea t1;
    ASSERT_EQ(parse(tone, t1, 0xB0000), kOk);
    EXPECT_EQ(as<CCtiApiLineCallPlayToneRequest>(t1).mToneDirection, 1u);
    QbeRequestArea t2;
    ASSERT_EQ(parse(tone, t2, 0xC0000), kOk);
    EXPECT_EQ(as<CCtiApiLineCallPlayToneRequest>(t2).mToneDirection, 2u);

    HandFrame hold(74, 28);
    hold.text(52, "music");
    QbeRequestArea h1;
    ASSERT_EQ(parse(hold, h1, 0xE0000), kOk);
    EXPECT_EQ(str(as<CCtiApiLineCallHoldRequest>(h1).mContentId.c_str()), "");

    HandFrame dnd(242, 16, kOldest);
    dnd.word(44, 0);
    QbeRequestArea d1;
    ASSERT_EQ(parse(dnd, d1, kOldest), kOk);
    EXPECT_FALSE(as<CCtiApiDeviceDNDSetRequest>(d1).mbDNDStatus);
}

TEST(QbeDeviceLineRequests, AContentIdAboveItsCapacityIsRefused)
{
    for (uint32_t size : {128u, 129u}) {
        HandFrame hold(74, 28);
        hold.textSized(52, std::string(size, 'c'), size);
        QbeRequestArea area;
        EXPECT_EQ(parse(hold, area), size == 128 ? kOk : kDataTooLong) << size;
    }
}

// An open whose filter item is absent names no events, and never reads the
// header as its filter.
TEST(QbeDeviceLineRequests, AnAbsentFilterNamesNoEvents)
{
    HandFrame open(16, 28);
    open.text(36, "SEP4");
    QbeRequestArea area;
    ASSERT_EQ(parse(open, area), kOk);
    EXPECT_TRUE(as<CCtiApiDeviceOpenRequest>(area).mDeviceEventFilter == CCtiApiDeviceEventFilter());
    // Read from offset 0, the header's version word would be the tone word.
    HandFrame line(37, 44);
    line.text(36, "SEP4");
    QbeRequestArea lineArea;
    ASSERT_EQ(parse(line, lineArea), kOk);
    EXPECT_TRUE(as<CCtiApiLineOpenRequest>(lineArea).mLineEventFilter == CCtiApiLineEventFilter());
}

// The digit count is cut to the 1,024 the request holds, and the words it
// names must lie in the frame.
TEST(QbeDeviceLineRequests, DtmfCountsAreCutAndBounded)
{
    const struct {
        const char* name;
        uint32_t digits, count;
        uint32_t result, kept;
    } cases[] = {
        {"within", 3, 3, kOk, 3},
        {"above the capacity", 1100, 1100, kOk, 1024},
        {"more than the item holds", 2, 40, kOutside, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandFrame f(68, 40);
        f.words(52, std::vector<uint32_t>(c.digits, 5), 4);
        f.word(60, c.count);
        QbeRequestArea area;
        EXPECT_EQ(parse(f, area), c.result);
        if (c.result == kOk) EXPECT_EQ(as<CCtiApiLineCallPlayDTMFRequest>(area).mDtmfDigits.length(), c.kept);
    }
}

// Each PDU has one parser: a second group's entry would hide the first.
TEST(QbeDeviceLineRequests, NoPduHasTwoParsers)
{
    std::set<uint32_t> seen;
    for (const auto* group : QbeCodec::parseGroups())
        for (const QbeParseEntry& e : *group) EXPECT_TRUE(seen.insert(e.pdu).second) << e.pdu;
}
