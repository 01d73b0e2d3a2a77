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

// Feeds hand-packed request frames to CQBEInterface::Parse and checks the result code and the
// request object left in a QbeRequestArea. The table kRequests drives the general tests: a row
// packs its frame, states the identity its object must carry and checks the fields, so a new row
// also gets the size-bound and short-frame checks. The later tests take one limit at a time, such
// as items past the frame, lengths at and above a bound, counts above a list, and fields that
// depend on the client version. A version appears both in the frame and in the call to parse;
// where the two differ, the expected fields follow the one given to parse.
constexpr uint32_t kNewest = 0x100000, kOldest = 0x80000;
constexpr uint32_t kOk = 0, kFixedTooLarge = 0x8CCC0055, kOutside = 0x8CCC0052, kNameTooLong = 0x8CCC0022,
                   kDataTooLong = 0x8CCC001F, kBadAddressMode = 0x8CCC00F3;
// The handles every frame of the table names.
constexpr uint32_t kSession = 0x01000002, kDevice = 7, kLine = 9, kNode = 1, kLeg = 55;

uint32_t parse(const HandFrame& f, QbeRequestArea& area, uint32_t version = kNewest)
{
    // A new codec for each call keeps the version of one frame from reaching the next. The version
    // set here stands for the connected client: the initiate frame further down is built with
    // 0x80001 and parsed once at that version and once at 0x90000, with different results. The
    // parsed object stays in the caller's area, so the area must outlive what is read from it.
    CQBEInterface codec;
    codec.adaptToClientProtocolVersion(version);
    return codec.Parse(f.data(), f.size(), area);
}

// The heads, packed at 36 (and the call at 44).
void deviceHead(HandFrame& f)
{
    // Word 32 in front of the handle is the request id, which the tests set themselves. With the
    // two words here the fixed part is 12 bytes long and ends at 44, the bound of the requests
    // that carry nothing but a device.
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
    // The line handle at 36 and the call handle at 44 make 20 bytes with the request id, which is
    // the bound of the plain call requests in the table.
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
    // Static, so the reference returned stays valid after the call. When the area gives no T, the
    // fields read as those of a default object: the expectation fails with values to look at, and
    // no null pointer is followed.
    static const T none;
    const T* t = a.as<T>();
    return t ? *t : none;
}
std::string str(const char* s) { return s; }

// A join's consult calls: count handles of 8 bytes (legs 70, 71, ...), the
// array reference stating elementSize and size.
void joinCalls(HandFrame& f, uint32_t count, uint32_t elementSize, uint32_t size)
{
    std::string raw;
    // Writes the two words of each handle low byte first. The item holds what count asks for,
    // while size and elementSize go into the frame as given, so a caller can make them disagree:
    // two calls give an item of 16 bytes even when 12 is stated.
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t w : {kNode, 70 + i})
            for (int b = 0; b < 4; ++b) raw.push_back(static_cast<char>(w >> (8 * b)));
    f.ref(52, f.item(raw.data(), raw.size()), size);
    f.word(60, count);
    f.word(64, elementSize);
}
// Forward elements of 12 bytes (type, destination item), the destinations behind them.
void forwards(HandFrame& f, const std::vector<std::pair<uint32_t, std::string>>& entries)
{
    // The elements are reserved as one block of zeros before any destination is appended, since
    // they must lie 12 bytes apart. Offsets are kept instead of pointers because appending may
    // move the buffer.
    const uint32_t at = f.item(std::string(12 * entries.size(), '\0').data(), 12 * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint32_t element = at + static_cast<uint32_t>(12 * i);
        const std::string& text = entries[i].second;
        f.word(element, entries[i].first);
        f.word(element + 4, f.item(text.c_str(), text.size() + 1));
        // The size counts the closing zero: "1000" is stated as 5 bytes and an empty destination
        // as 1.
        f.word(element + 8, static_cast<uint32_t>(text.size() + 1));
    }
    f.ref(44, at, 12 * entries.size());
    f.word(52, static_cast<uint32_t>(entries.size()));
    f.word(56, 12);
}

// A row describes a frame and the object expected from it. The PDU and the object id are separate
// numbers: 210 becomes 208, and 78 becomes 82. fixed has to be the exact bound and not merely
// enough for the fields, because one test adds a word to it and expects a refusal. pack leaves
// word 32 alone, since the tests put the request id there.
struct RequestCase {
    const char* name;
    uint32_t pdu;
    uint32_t fixed;   // the fixed part's bound after the header
    uint32_t objectId;
    CtiApiObjectGroup group;
    void (*pack)(HandFrame&);
    bool (*fields)(const QbeRequestArea&);
};

// The pack and fields members are plain function pointers, so the lambdas in the rows cannot
// capture anything. Where several requests share a layout, a row may check just the part that sets
// its request apart.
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
         // The three units include the closing zero, which is not part of the text read back:
         // L"Hi" has two.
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
         // The second word is 1 and must leave bKeyPressed off, which a test for non-zero would
         // turn on. A flag whose word is not given stays off as well.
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
         // The length is passed because the bytes hold a zero; taken as a C string the item would
         // end after "ab", and the check of byte 3 would fail.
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
         // The leg alone is set and checked. It is the second word of the consult call's handle,
         // whose first is at 52.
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
         // The flag at 84 is set with all ones, the form the filter words and the get-port word
         // need too.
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
         // The second word, 1, must not turn on bDtmf, while the fourth is no flag and arrives as
         // the 7 it is.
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
         // The mirror of the line open row: here the first word is off and the second on, so a
         // filter read one word out of place fails in one of the two.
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
         // The middle word is 258, or 0x0102, and must come out as digit 2. The count at 60 is
         // stated separately from the item; the digits read are as many as it says.
         f.words(52, {1, 0x0102, 16}, 4);
         f.word(60, 3);
         f.word(68, 9);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineCallPlayDTMFRequest>(a);
         return r.mDtmfDigits.length() == 3 && r.mDtmfDigits.get()[1] == 2 && r.mDtmfDigits.get()[2] == 16 && r.mPlayRate == 9;
     }},
    // ---- redirect, consult conference, join
    {"redirect", 76, 100, 76, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.text(52, "4000");
         // This flag, the three numbers after it and the texts around them hold values that differ
         // from one another, so two fields read in swapped places do not go unnoticed.
         f.word(60, 0xFFFFFFFF);
         f.word(64, 1);
         f.word(68, 2);
         f.word(72, 9);
         f.text(76, "5000");
         f.text(84, "6000");
         f.word(92, 3);
         f.text(96, "1234");
         f.text(104, "5678");
         f.word(112, 2);
         // Six bytes with a zero at index 4. The check of byte 5 shows that the length comes from
         // the reference and not from a search for the closing zero.
         f.bytes(116, std::string("<x/>\0y", 6));
         f.text(124, "SEP9");
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineCallRedirectRequest>(a);
         return callIs(r.mApiCallHandle) && str(r.mDestinationAddr.c_str()) == "4000" && r.mbUnconditionalRedirect &&
                r.mCallingSearchSpace == 1 && r.mOriginalCalled == 2 && r.mRedirectReason == 9 &&
                str(r.mPreferredOrigCdpn.c_str()) == "5000" && str(r.mModifiedCallingNum.c_str()) == "6000" &&
                r.mModifiedCallingType == 3 && str(r.mFac.c_str()) == "1234" && str(r.mCmc.c_str()) == "5678" &&
                r.mFeaturePriority == 2 && r.mApplicationXMLData.length() == 6 && r.mApplicationXMLData.get()[5] == 'y' &&
                str(r.mRedirectDeviceName.c_str()) == "SEP9";
     }},
    {"setup conference", 80, 52, 78, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.word(52, kNode);
         f.word(56, 901);
         f.text(60, "1000");
         f.text(68, "2000");
         f.bytes(76, "uu");
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineCallSetupConferenceRequest>(a);
         return callIs(r.mApiCallHandle) && r.mGlobalCallHandle.mCallId == 901 && str(r.mCallingAddr.c_str()) == "1000" &&
                str(r.mDestinationAddr.c_str()) == "2000" && r.mUserData.length() == 2;
     }},
    {"join", 174, 36, 167, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         // Two handles with legs 70 and 71. The third entry of the request must still have leg 0,
         // so nothing behind the stated count is filled.
         joinCalls(f, 2, 8, 16);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineCallJoinRequest>(a);
         return callIs(r.mApiCallHandle) && r.mNumConsultCalls == 2 && r.mConsultCallHandles[1].mCallLegId == 71 &&
                r.mConsultCallHandles[2].mCallLegId == 0;
     }},
    // ---- monitoring, recording, media to the bridge, announcements
    {"start monitoring", 231, 56, 232, CtiApiObjectGroup_Line,
     [](HandFrame& f) {
         lineHead(f);
         f.word(44, kNode);
         f.word(48, 903);
         f.text(52, "1000");
         f.text(60, "2000");
         f.text(68, "SEP3");
         f.word(76, 77);
         f.word(80, 2);
         f.word(84, 1);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineCallStartMonitoringRequest>(a);
         return lineIs(r.mApiLineHandle) && r.mGlobalCallHandle.mCallId == 903 && str(r.mCallingAddr.c_str()) == "1000" &&
                str(r.mDestinationAddr.c_str()) == "2000" && str(r.mDeviceName.c_str()) == "SEP3" && r.mCallID == 77 &&
                r.mMonitorMode == 2 && r.mTone == 1;
     }},
    // Modes are not range-checked.
    {"monitor update", 273, 28, 274, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.word(52, 7);
         f.word(56, 2);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiCallMonitorUpdateRequest>(a);
         return callIs(r.mApiCallHandle) && r.mMonitorMode == 7 && r.mTone == 2;
     }},
    {"start recording", 233, 28, 234, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.word(52, 1);
         f.word(56, 2);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiCallStartRecordingRequest>(a);
         return callIs(r.mApiCallHandle) && r.mTone == 1 && r.mInvocationType == 2;
     }},
    {"stop recording", 235, 24, 236, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.word(52, 2);
     },
     [](const QbeRequestArea& a) { return as<CCtiApiCallStopRecordingRequest>(a).mInvocationType == 2; }},
    {"start media to the bridge", 267, 36, 268, CtiApiObjectGroup_LineCall,
     [](HandFrame& f) {
         callHead(f);
         f.text(52, "1000");
         f.text(60, "8888");
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiCallStartSendMediaToBIBRequest>(a);
         return callIs(r.mApiCallHandle) && str(r.mCgpnToIVR.c_str()) == "1000" && str(r.mIvrDN.c_str()) == "8888";
     }},
    {"stop media to the bridge", 269, 20, 270, CtiApiObjectGroup_LineCall, &callHead,
     [](const QbeRequestArea& a) { return callIs(as<CCtiApiCallStopSendMediaToBIBRequest>(a).mApiCallHandle); }},
    {"stop announcement", 305, 20, 306, CtiApiObjectGroup_LineCall, &callHead,
     [](const QbeRequestArea& a) { return callIs(as<CCtiApiCallStopAnnouncementRequest>(a).mApiCallHandle); }},
    {"play announcement", 303, 28, 304, CtiApiObjectGroup_Line,
     [](HandFrame& f) {
         lineHead(f);
         f.word(44, kNode);
         f.word(48, 904);
         // The object name checked below, StartPlayAnnouncementRequest, is not derived from the
         // class name, so it has to be set for this request explicitly.
         f.text(52, "welcome");
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLinePlayAnnouncementRequest>(a);
         return lineIs(r.mApiLineHandle) && r.mGlobalCallHandle.mCallId == 904 && str(r.mAnnId.c_str()) == "welcome" &&
                str(r.mApiObjectName.c_str()) == "StartPlayAnnouncementRequest";
     }},
    // ---- line features
    // Counts travel only under their flag, and only 0xFFFFFFFF sets one.
    {"message waiting", 102, 72, 108, CtiApiObjectGroup_Line,
     [](HandFrame& f) {
         lineHead(f);
         f.text(44, "1000");
         f.word(52, 2);
         // Four blocks of flag, new count and old count, for voice, high-priority voice, fax and
         // high-priority fax. The second flag is 1 and the fourth 0, so 5, 6, 9 and 10 must be
         // dropped and read as 0, while 3, 4, 7 and 8 are kept.
         const uint32_t blocks[] = {0xFFFFFFFF, 3, 4, 1, 5, 6, 0xFFFFFFFF, 7, 8, 0, 9, 10};
         for (uint32_t i = 0; i < 12; ++i) f.word(56 + 4 * i, blocks[i]);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineSetMessageWaitingRequest>(a);
         return lineIs(r.mApiLineHandle) && str(r.mLineName.c_str()) == "1000" && r.mLampMode == 2 && r.mbVoiceCounts &&
                r.mTotalNewVoiceMsgs == 3 && r.mTotalOldVoiceMsgs == 4 && !r.mbHighPriorityVoiceCounts &&
                r.mNewHighPriorityVoiceMsgs == 0 && r.mOldHighPriorityVoiceMsgs == 0 && r.mbFaxCounts &&
                r.mTotalNewFaxMsgs == 7 && r.mTotalOldFaxMsgs == 8 && !r.mbHighPriorityFaxCounts && r.mOldHighPriorityFaxMsgs == 0;
     }},
    {"set forward", 121, 28, 106, CtiApiObjectGroup_Line,
     [](HandFrame& f) {
         lineHead(f);
         forwards(f, {{2, "1000"}, {9, ""}});
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineSetForwardRequest>(a);
         // A type outside 0 to 5 is taken as it stands; the third entry is unset.
         return lineIs(r.mApiLineHandle) && r.mlength == 2 && r.mCallForwardInfo[0].mcfwdType == 2 &&
                str(r.mCallForwardInfo[0].mForwardAddr.c_str()) == "1000" && r.mCallForwardInfo[1].mcfwdType == 9 &&
                r.mCallForwardInfo[2].mcfwdType == 255 && r.mCallForwardInfo[2].mForwardAddr.isEmpty();
     }},
    {"intercom speed dial", 224, 28, 225, CtiApiObjectGroup_Line,
     [](HandFrame& f) {
         lineHead(f);
         // The 32-byte structure is reserved first, then the three texts it points to are
         // appended, and its words are filled in once their offsets are known. Both levels use
         // offsets from the start of the frame.
         const uint32_t at = f.item(std::string(32, '\0').data(), 32);
         const uint32_t dial = f.item("3000", 5), label = f.item("Desk", 5);
         const uint32_t wideLabel = f.item("D\0k\0\0\0", 6);
         // Offset and size of the number, the label and the wide label, then 3 and 2 for the wide
         // label's units and the bytes of one unit: 3 times 2 is the size of 6 before them.
         // Without the closing zero the label has two units, the length checked below.
         const uint32_t words[] = {dial, 5, label, 5, wideLabel, 6, 3, 2};
         for (uint32_t i = 0; i < 8; ++i) f.word(at + 4 * i, words[i]);
         f.ref(44, at, 32);
         f.word(52, 32);
         f.word(56, 0xFFFFFFFF);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineChangeIntercomSpeeddialRequest>(a);
         return lineIs(r.mApiLineHandle) && str(r.mIntercomSpeeddial.mSpeeddial.c_str()) == "3000" &&
                str(r.mIntercomSpeeddial.mSpeeddialName.c_str()) == "Desk" &&
                r.mIntercomSpeeddial.mSpeeddialUnicodeName.length() == 2 && r.mbOverrideIntercomSpeeddial;
     }},
    {"create persistent connection", 297, 36, 298, CtiApiObjectGroup_Line,
     [](HandFrame& f) {
         lineHead(f);
         f.word(44, kNode);
         f.word(48, 905);
         f.text(52, "1000");
         f.text(60, "Alice");
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineCreatePersistentConnectionRequest>(a);
         return lineIs(r.mApiLineHandle) && r.mGlobalCallHandle.mCallId == 905 && str(r.mCallingAddr.c_str()) == "1000" &&
                str(r.mCallingAddrName.c_str()) == "Alice";
     }},
    {"disconnect persistent connection", 299, 20, 300, CtiApiObjectGroup_LineCall, &callHead,
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiLineDisconnectPersistentConnectionRequest>(a);
         return lineIs(r.mApiLineHandle) && callIs(r.mApiCallHandle);
     }},
    // ---- device media
    {"data pass-through", 134, 32, 134, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         deviceHead(f);
         // The zero inside must not end the data: four bytes arrive, with 'c' as the last.
         f.bytes(44, std::string("ab\0c", 4));
         f.word(52, 8);
         f.bytes(56, "fd");
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiDeviceDataPassThroughRequest>(a);
         return deviceIs(r.mApiDeviceHandle) && r.mDataPassThrough.length() == 4 && r.mDataPassThrough.get()[3] == 'c' &&
                r.mMediaResourceID.mResourceID == 8 && r.mFeatureData.length() == 2;
     }},
    {"rtp for a call", 164, 40, 164, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         deviceHead(f);
         f.word(44, kNode);
         f.word(48, kLeg);
         f.word(52, 0x0100007F);
         // The frame names no IPv6 destination at 60, so the address of that destination must stay
         // empty next to the one given here.
         f.word(56, 24000);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiDeviceSetRTPForCallRequest>(a);
         return deviceIs(r.mApiDeviceHandle) && callIs(r.mCallHandle) && r.mRtpDestination.mIpAddr == 0x0100007F &&
                r.mRtpDestination.mRtpPortNumber == 24000 && r.mRtpDestinationV6.mIpAddr.length() == 0;
     }},
    {"allocate media resource", 180, 44, 180, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         deviceHead(f);
         f.word(44, 1);
         f.text(48, "RES1");
         f.word(56, 4);
         f.bytes(60, "app");
         f.bytes(68, "dev");
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiDeviceAllocateMediaResourceRequest>(a);
         return deviceIs(r.mApiDeviceHandle) && r.mMediaResourceType == 1 && str(r.mMediaResourceName.c_str()) == "RES1" &&
                r.mNumberOfPorts == 4 && r.mApplicationData.length() == 3 && r.mDeviceData.length() == 3;
     }},
    {"update media resource", 186, 36, 186, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         deviceHead(f);
         f.word(44, 5);
         f.word(48, 6);
         f.bytes(52, "app");
         // Three bytes above and six here, so the two data items cannot be exchanged without a
         // length being wrong.
         f.bytes(60, "device");
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiDeviceUpdateMediaResourceRequest>(a);
         return deviceIs(r.mApiDeviceHandle) && r.mMediaResourceId.mResourceID == 5 && r.mNumberOfPorts == 6 &&
                r.mApplicationData.length() == 3 && r.mDeviceData.length() == 6;
     }},
    {"deallocate media resource", 183, 16, 183, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         deviceHead(f);
         f.word(44, 5);
     },
     [](const QbeRequestArea& a) { return as<CCtiApiDeviceDeallocateMediaResourceRequest>(a).mMediaResourceId.mResourceID == 5; }},
    {"remove media connection", 189, 20, 189, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         deviceHead(f);
         f.word(44, 5);
         f.word(48, 66);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiDeviceRemoveMediaConnectionRequest>(a);
         return r.mMediaResourceId.mResourceID == 5 && r.mConnectionCi == 66 &&
                str(r.mApiObjectName.c_str()) == "RemoveMediaConnectionRequest";
     }},
    // Any non-zero word asks for every resource.
    {"existing media resources", 198, 20, 196, CtiApiObjectGroup_Device,
     [](HandFrame& f) {
         deviceHead(f);
         f.word(44, 2);
         f.word(48, 5);
     },
     [](const QbeRequestArea& a) {
         const auto& r = as<CCtiApiDeviceExistingMediaResourceRequest>(a);
         return r.mAllResources && r.mMediaResourceId.mResourceID == 5;
     }},
};

}  // namespace

TEST(QbeDeviceLineRequests, EachRequestReadsItsFieldsAndIdentity)
{
    // The request ids run up from 101, one for each row, so an id that was fixed or left over from
    // an earlier frame would not match.
    uint32_t sequence = 100;
    for (const RequestCase& c : kRequests) {
        SCOPED_TRACE(c.name);
        HandFrame f(c.pdu, c.fixed);
        f.word(32, ++sequence);
        // pack runs after the request id is written and before the parse, and the same row's
        // fields function then reads the object back.
        c.pack(f);
        QbeRequestArea area;
        ASSERT_EQ(parse(f, area), kOk);
        // The cast needs the area to hold a request, which is so for the rows of this table. The
        // null check covers a parse that left no object.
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
        // The bound is the exact size: 12 bytes pass for a device close and 16 do not. The row's
        // pack is not called, as nothing of the frame is meant to be read.
        HandFrame over(c.pdu, c.fixed + 4);
        over.word(32, 5);
        QbeRequestArea area;
        EXPECT_EQ(parse(over, area), kFixedTooLarge);
        // A fixed part of 4 bytes holds the request id alone and ends at 36. The session number
        // written there next lies where the handle would be, so a parser that went by offsets
        // without regard to the stated size would pick it up and fail the checks for 0 below.
        HandFrame shortFrame(c.pdu, 4);
        shortFrame.word(32, 6);
        shortFrame.word(36, kSession);   // past the fixed part: not the request's
        QbeRequestArea shortArea;
        ASSERT_EQ(parse(shortFrame, shortArea), kOk);
        const auto* o = static_cast<const CCtiApiObject_Request*>(shortArea.object());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->mApiRequestID, 6u);
        // The class of the object decides which handle can be checked. An object of neither class,
        // as an open may be, is checked for its request id alone.
        if (const auto* d = dynamic_cast<const CCtiApiObject_DeviceRequest*>(o)) {
            EXPECT_EQ(d->mApiDeviceHandle.mCtiHandlerId, 0u);
        }
        if (const auto* l = dynamic_cast<const CCtiApiObject_LineRequest*>(o)) {
            EXPECT_EQ(l->mApiLineHandle.mCtiHandlerId, 0u);
        }
    }
}

// Some parses write their line on entry, before the fixed part is checked,
// so a refused frame still leaves it; the speed dial reader names what it read.
TEST(QbeDeviceLineRequests, EntryLinesAreWrittenBeforeTheSizeCheck)
{
    // The lines are matched as text, down to the numbers in them. fixedSize=400 in the talkback
    // line is the size the frames below are built with, so the two must change together.
    struct Case {
        uint32_t pdu;
        const char* line;
    } cases[] = {
        {257, "CQBEParser::parse_LineCallPickupRequest()"},
        {228, "CQBEParser::parse_CallTalkbackRequest(): fixedSize=400, sizeof(LineCallTalkbackReq)=4, headerSize=32"},
        {305, "CQBEParser::parse_CallStopAnnouncementRequest() 0"},
        {297, "CQBEParser::parse_LineCreatePersistentConnectionRequest()"},
        {299, "CQBEParser::parse_LineDisconnectPersistentConnectionRequest()"},
        {303, "CQBEParser::parse_LinePlayAnnouncementRequest()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The recorder has to exist before the parse, and a new one for each case keeps a line of
        // an earlier frame from satisfying a later check.
        TraceRecorder trace;
        HandFrame over(c.pdu, 400);
        QbeRequestArea area;
        EXPECT_EQ(parse(over, area), kFixedTooLarge);
        EXPECT_TRUE(trace.has(c.line));
    }
    for (const RequestCase& c : kRequests) {
        // The row is found by its name. Renaming it in the table ends the loop without a match and
        // brings the test to the FAIL below, so the check cannot drop out unnoticed.
        if (std::string(c.name) != "intercom speed dial") continue;
        TraceRecorder trace;
        HandFrame f(c.pdu, c.fixed);
        c.pack(f);
        QbeRequestArea area;
        ASSERT_EQ(parse(f, area), kOk);
        EXPECT_TRUE(trace.has("CQBEParser::qbeGet(Speeddial): DN=3000, Name=Desk"));
        return;
    }
    FAIL() << "no speed dial case";
}

// A frame cut inside its variable part, or an item that points past it, is
// refused; nothing is read past the bytes received.
TEST(QbeDeviceLineRequests, AnItemPastTheFrameIsRefused)
{
    const struct {
        const char* name;
        // ref is the offset of the item's reference in the fixed part. The rows cover texts, byte
        // data, filters and arrays, and a request with several items has a row for more than one
        // of them.
        uint32_t pdu, fixed, ref;
    } cases[] = {
        {"display text", 26, 40, 44}, {"device open name", 16, 28, 36},  {"device open filter", 16, 28, 44},
        {"dial address", 64, 28, 52}, {"initiate user data", 43, 60, 68}, {"hold content", 74, 28, 52},
        {"register name", 18, 92, 36}, {"register capabilities", 18, 92, 56}, {"register algorithms", 18, 92, 92},
        {"register filter", 18, 92, 72}, {"filter change", 20, 24, 44}, {"line open filter", 37, 44, 52},
        {"line filter change", 39, 24, 44}, {"park number", 141, 32, 56}, {"pickup group", 257, 24, 48},
        {"dtmf digits", 68, 40, 52}, {"redirect destination", 76, 100, 52}, {"redirect code", 76, 100, 104},
        {"redirect xml data", 76, 100, 116}, {"setup conference", 80, 52, 60}, {"monitoring device", 231, 56, 68},
        {"bridge number", 267, 36, 60}, {"message waiting line", 102, 72, 44}, {"speed dial", 224, 28, 44},
        {"persistent name", 297, 36, 60}, {"announcement", 303, 28, 52}, {"pass-through data", 134, 32, 44},
        {"resource application data", 180, 44, 60}, {"resource device data", 186, 36, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandFrame f(c.pdu, c.fixed);
        f.word(32, 3);
        // Used for the arrays too, where the text is just bytes. No count is set for them, and the
        // frame must still be refused: the reference is checked by its stated size, not by how
        // much of the item would be used.
        f.text(c.ref, "ABCDEFGH");
        // The item now ends 4 bytes past what the frame holds.
        f.b.resize(f.b.size() - 4);
        QbeRequestArea area;
        EXPECT_EQ(parse(f, area), kOutside);
        HandFrame far(c.pdu, c.fixed);
        far.word(32, 3);
        // Offset and size add up to 0x100000030. Kept in 32 bits that is 0x30, or 48, which lies
        // inside these frames, so a check of the sum that wraps around would let the item pass.
        far.ref(c.ref, 0xFFFFFFF0, 64);
        QbeRequestArea farArea;
        EXPECT_EQ(parse(far, farArea), kOutside);
    }
}

TEST(QbeDeviceLineRequests, NamesAboveTheirBoundAreKeptCutAndReported)
{
    for (uint32_t pdu : {16u, 24u, 194u, 18u}) {
        SCOPED_TRACE(pdu);
        // The four requests keep the device name at 36 but differ in their fixed size, which must
        // stay within the bound of each.
        const uint32_t fixed = pdu == 16 ? 28 : pdu == 18 ? 92 : 12;
        for (uint32_t size : {129u, 130u}) {
            HandFrame f(pdu, fixed);
            // The size includes the closing zero: 129 is a name of 128 characters and is accepted,
            // 130 is refused.
            f.textSized(36, std::string(size - 1, 'N') + '\0', size);
            QbeRequestArea area;
            EXPECT_EQ(parse(f, area), size == 130 ? kNameTooLong : kOk);
            // The object is there after a refusal too, so a caller can still tell which request
            // was refused.
            ASSERT_NE(area.object(), nullptr);
        }
    }
}

namespace {

// A register request of the version with count capabilities and ids.
HandFrame registerFrame(uint32_t version, uint32_t capabilities, uint32_t algorithms)
{
    // The version goes into the header only; a test that wants the parser to act on it must also
    // pass it to parse. The fixed part of 92 bytes ends at 124, with room for the IPv6 reference
    // at 108 and the address mode at 120, which stay 0 unless a test sets them.
    HandFrame f(18, 92, version);
    f.word(32, 4);
    f.text(36, "CTIPORT1");
    f.word(44, 0x0100007F);
    f.word(48, 20000);
    std::vector<uint32_t> caps;
    // One capability is three words. The first one is 1, 20 and 64, three different values, so the
    // test can tell which word went to which field.
    for (uint32_t i = 0; i < capabilities; ++i) caps.insert(caps.end(), {i + 1, 20 + i, 64});
    f.words(56, caps, 12);
    // Count and element size follow the reference: 64 and 68 for the capabilities, 100 and 104 for
    // the ids. Tests overwrite the counts to state more than the items hold.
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
        // caps and ids are what the items really hold, the stated counts are what the frame
        // claims. In the second row 25 and 12 are there but the lists have room for 18 and 10. In
        // the third the items hold 24 and 4 bytes, so 1000 and 0xFFFFFFFF come down to 2 and 1.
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
        // Has to come after registerFrame, which has already written the true counts to these two
        // words.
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
        // The ids behind the kept count must still be 0, so a cut count also means that nothing
        // more was copied. In the second row the list is full and this loop does not run.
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
        // The first row sends mode 5 as well: for 0x90000 it must neither be reported nor kept.
        // For 0xA0000 the same 5 gives an error, is stored as 3, and the port is still read.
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
        // Three levels: the reference at 108 points to a 12-byte structure, whose first two words
        // give the offset and length of the address and whose third is the port. The offset inside
        // the structure counts from the start of the frame.
        const uint32_t address = f.item("0123456789ABCDEF", 16);
        const uint32_t destination = f.item("\0\0\0\0\0\0\0\0\0\0\0\0", 12);
        f.word(destination, address);
        f.word(destination + 4, 16);
        f.word(destination + 8, 30000);
        f.ref(108, destination, 12);
        f.word(116, 12);
        QbeRequestArea area;
        EXPECT_EQ(parse(f, area, c.version), c.result);
        // Read after a refusal too. The mode is reported, but the object keeps what was parsed,
        // which the third row relies on.
        const auto& r = as<CCtiApiDeviceRegisterRequest>(area);
        EXPECT_EQ(r.mIpAddrMode, c.keptMode);
        EXPECT_EQ(r.mRtpDestinationV6.mRtpPortNumber, c.keptPort);
    }
    // The address inside the destination must lie in the frame too.
    HandFrame bad = registerFrame(kNewest, 1, 1);
    const uint32_t destination = bad.item("\0\0\0\0\0\0\0\0\0\0\0\0", 12);
    // The 12-byte structure itself lies in the frame and passes; the offset inside it is what
    // points outside. A check of the outer reference alone would accept this frame.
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
    // The frame carries priority 7 both times, and the version given to parse decides: 0x80001
    // gets the default of 1, 0x90000 the 7 that was sent.
    HandFrame initiate(43, 60, 0x80001);
    initiate.word(88, 7);
    QbeRequestArea a1;
    ASSERT_EQ(parse(initiate, a1, 0x80001), kOk);
    EXPECT_EQ(as<CCtiApiLineInitiateCallRequest>(a1).mFeaturePriority, 1u);
    QbeRequestArea a2;
    ASSERT_EQ(parse(initiate, a2, 0x90000), kOk);
    EXPECT_EQ(as<CCtiApiLineInitiateCallRequest>(a2).mFeaturePriority, 7u);

    HandFrame tone(70, 28);
    // The direction sent is 2. At 0xB0000 it is passed over for 1, at 0xC0000 it is taken, so the
    // change lies between these two versions.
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
    // The content id is in the frame but must come out empty at 0xE0000. The table reads the same
    // field at the newest version and gets "music".
    ASSERT_EQ(parse(hold, h1, 0xE0000), kOk);
    EXPECT_EQ(str(as<CCtiApiLineCallHoldRequest>(h1).mContentId.c_str()), "");

    HandFrame dnd(242, 16, kOldest);
    // A zero word means off, the other side of the table's row in which 1 turns do-not-disturb on.
    dnd.word(44, 0);
    QbeRequestArea d1;
    ASSERT_EQ(parse(dnd, d1, kOldest), kOk);
    EXPECT_FALSE(as<CCtiApiDeviceDNDSetRequest>(d1).mbDNDStatus);
}

TEST(QbeDeviceLineRequests, AContentIdAboveItsCapacityIsRefused)
{
    for (uint32_t size : {128u, 129u}) {
        HandFrame hold(74, 28);
        // The item has no closing zero, so the size equals the number of characters: 128 fit and
        // 129 do not. This bound differs from the one for device names, where 129 bytes pass
        // because the last of them is a zero.
        hold.textSized(52, std::string(size, 'c'), size);
        QbeRequestArea area;
        EXPECT_EQ(parse(hold, area), size == 128 ? kOk : kDataTooLong) << size;
    }
}

// An open whose filter item is absent names no events, and never reads the
// header as its filter.
TEST(QbeDeviceLineRequests, AnAbsentFilterNamesNoEvents)
{
    // The filter's reference at 44 is left at 0, which must be taken as no filter and not as one
    // at the start of the frame.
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
    // The count is kept as sent; a digit is the low byte of its word.
    const struct {
        const char* name;
        // digits is the number of words in the item and count the number stated at 60. Too large a
        // count is treated in two ways: 1,100 words that are there are cut to 1,024, while 40
        // stated over an item of 2 is refused. The register request differs here, as it cuts a
        // count to its item.
        uint32_t digits, count;
        uint32_t result, kept;
    } cases[] = {
        {"within", 3, 3, kOk, 3},
        {"above the capacity", 1100, 1100, kOk, 1024},
        {"2,000 sent", 2000, 2000, kOk, 1024},
        {"none", 0, 0, kOk, 0},
        {"more than the item holds", 2, 40, kOutside, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandFrame f(68, 40);
        // Each word is 0x105, so a digit comes out as 5, and the bits above the low byte must be
        // gone.
        f.words(52, std::vector<uint32_t>(c.digits, 0x105), 4);
        f.word(60, c.count);
        QbeRequestArea area;
        EXPECT_EQ(parse(f, area), c.result);
        if (c.result != kOk) continue;
        const auto& r = as<CCtiApiLineCallPlayDTMFRequest>(area);
        EXPECT_EQ(r.mDtmfDigits.length(), c.kept);
        // The request carries both numbers: 1,100 sent means a count of 1,100 next to 1,024
        // digits. Code that walks the digits has to go by their length.
        EXPECT_EQ(r.mDigitCount, c.count);
        if (c.kept) {
            EXPECT_EQ(r.mDtmfDigits.get()[c.kept - 1], 0x05);
        }
    }
}

// Each PDU has one parser: a second group's entry would hide the first.
TEST(QbeDeviceLineRequests, NoPduHasTwoParsers)
{
    std::set<uint32_t> seen;
    // insert reports false for a PDU that is already in the set. The set is shared by the groups,
    // so a repeat is found within one group as well as between two, and the message names the PDU.
    for (const auto* group : QbeCodec::parseGroups())
        for (const QbeParseEntry& e : *group) EXPECT_TRUE(seen.insert(e.pdu).second) << e.pdu;
}

namespace {

HandFrame redirectFrame(uint32_t version, uint32_t originalCalled)
{
    // Word 60, the unconditional flag, is not set, and the test below expects it to read as off.
    // The version given here reaches the header only.
    HandFrame f(76, 100, version);
    f.word(32, 8);
    callHead(f);
    f.text(52, "4000");
    f.word(68, originalCalled);
    f.text(76, "5000");
    f.word(112, 3);
    f.bytes(116, "<x/>");
    f.text(124, "SEP9");
    return f;
}

}  // namespace

// The preferred original called number is kept only for the specified
// party; priority, XML data and the redirect device exist from their versions.
TEST(QbeCallFeatureRequests, RedirectFieldsFollowTheOriginalCalledChoiceAndTheClientVersion)
{
    const struct {
        const char* name;
        // The frames carry the same priority 3, XML data of 4 bytes and device name SEP9, so the
        // rows differ by version and original-called choice alone. 0x80001 gets priority 1 and no
        // XML data, 0x90000 the priority sent, 0xE0000 the XML data too, and the newest version
        // also the device name.
        uint32_t version, originalCalled;
        const char* preferred;
        uint32_t priority, xml;
        const char* device;
    } cases[] = {
        {"0x80001, specified party", 0x80001, 2, "5000", 1, 0, ""},
        {"0x90000, called party", 0x90000, 1, "", 3, 0, ""},
        {"0xE0000", 0xE0000, 2, "5000", 3, 4, ""},
        {"newest", kNewest, 2, "5000", 3, 4, "SEP9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QbeRequestArea area;
        // The version is passed twice, to the header and to parse, so that frame and client agree.
        ASSERT_EQ(parse(redirectFrame(c.version, c.originalCalled), area, c.version), kOk);
        const auto& r = as<CCtiApiLineCallRedirectRequest>(area);
        EXPECT_EQ(str(r.mPreferredOrigCdpn.c_str()), c.preferred);
        EXPECT_EQ(r.mFeaturePriority, c.priority);
        EXPECT_EQ(r.mApplicationXMLData.length(), c.xml);
        EXPECT_EQ(str(r.mRedirectDeviceName.c_str()), c.device);
        EXPECT_FALSE(r.mbUnconditionalRedirect);
    }
}

TEST(QbeCallFeatureRequests, RedirectXmlDataAndDeviceNameAreBoundedBeforeAnythingIsKept)
{
    const struct {
        const char* name;
        // Each bound is tried at its last accepted and first refused size. While one item is at
        // its limit the other is small, so the error code tells which of the two caused the
        // refusal.
        uint32_t xmlSize, nameSize, result;
    } cases[] = {
        {"10,000 bytes of XML", 10000, 5, kOk},
        {"10,001 bytes of XML", 10001, 5, kDataTooLong},
        {"a 129-byte device name", 4, 129, kOk},
        {"a 130-byte device name", 4, 130, kNameTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandFrame f = redirectFrame(kNewest, 2);
        // Zeros up to the last byte, which is 'z'. A copy that stopped at a zero would keep
        // nothing, and one that was a byte short would lose the 'z'.
        std::string xml(c.xmlSize, '\0');
        xml[c.xmlSize - 1] = 'z';
        // Points the reference at a new item appended behind the earlier ones. The XML data and
        // the name written by redirectFrame stay in the frame, but no reference leads to them.
        f.bytes(116, xml);
        f.textSized(124, std::string(c.nameSize - 1, 'N') + '\0', c.nameSize);
        QbeRequestArea area;
        EXPECT_EQ(parse(f, area), c.result);
        if (c.result != kOk) continue;
        const auto& r = as<CCtiApiLineCallRedirectRequest>(area);
        // Every byte is kept, zero bytes included.
        EXPECT_EQ(r.mApplicationXMLData.length(), c.xmlSize);
        EXPECT_EQ(r.mApplicationXMLData.get()[c.xmlSize - 1], 'z');
        EXPECT_EQ(r.mRedirectDeviceName.length(), std::min(c.nameSize - 1, 128u));
    }
}

TEST(QbeCallFeatureRequests, AJoinKeepsAtMost16CallsAndRefusesASizeThatDisagrees)
{
    const struct {
        const char* name;
        // 17 handles of 8 bytes make 136, which agrees, so the join is accepted and cut to 16. Two
        // handles make 16, not the stated 12, so that one is refused. With a count of 0 an element
        // size of 0 is accepted too.
        uint32_t count, elementSize, size, result, kept;
    } cases[] = {
        {"17 calls", 17, 8, 136, kOk, 16},
        {"size disagrees", 2, 8, 12, kOutside, 0},
        {"no calls", 0, 0, 0, kOk, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandFrame f(174, 36);
        f.word(32, 3);
        callHead(f);
        joinCalls(f, c.count, c.elementSize, c.size);
        QbeRequestArea area;
        EXPECT_EQ(parse(f, area), c.result);
        // Read for the refused join as well, where the number of calls must be 0 and not the 2
        // that were stated.
        const auto& r = as<CCtiApiLineCallJoinRequest>(area);
        EXPECT_EQ(r.mNumConsultCalls, c.kept);
        // The last entry kept is the 16th call, with leg 70 + 15 = 85.
        if (c.kept) { EXPECT_EQ(r.mConsultCallHandles[15].mCallLegId, 85u); }
        // A refused join still names its request and call.
        EXPECT_EQ(r.mApiRequestID, 3u);
        EXPECT_TRUE(callIs(r.mApiCallHandle));
    }
    // Handles that would pass the frame's end are not read.
    HandFrame past(174, 36);
    callHead(past);
    joinCalls(past, 2, 8, 16);
    // Takes off the second handle. Count, element size and size still agree with one another, so
    // this reaches the check against the frame's end and not the one above.
    past.b.resize(past.b.size() - 8);
    QbeRequestArea area;
    EXPECT_EQ(parse(past, area), kOutside);
}

// The counts exist after 0xA0000; each pair only under its own flag.
TEST(QbeCallFeatureRequests, MessageWaitingCountsComeFromNewerClientsUnderTheirFlags)
{
    // The gate lies right above 0xA0000: that version itself gets no counts, 0xA0001 does. The
    // IPv6 fields differ in this, as they are read from 0xA0000 on.
    for (uint32_t version : {0xA0000u, 0xA0001u}) {
        SCOPED_TRACE(version);
        HandFrame f(102, 72, version);
        lineHead(f);
        f.text(44, "1000");
        // The fax block, the third of the four, starts at 56 + 24 = 80 with its flag, followed by
        // the new and the old count.
        f.word(80, 0xFFFFFFFF);
        f.word(84, 5);
        f.word(88, 6);
        f.word(60, 11);   // under a voice flag that is not set
        QbeRequestArea area;
        ASSERT_EQ(parse(f, area, version), kOk);
        const auto& r = as<CCtiApiLineSetMessageWaitingRequest>(area);
        const bool newer = version > 0xA0000;
        // An older client's flag is dropped together with its counts, so the request does not
        // claim counts that read as 0.
        EXPECT_EQ(r.mbFaxCounts, newer);
        EXPECT_EQ(r.mTotalNewFaxMsgs, newer ? 5u : 0u);
        EXPECT_EQ(r.mTotalOldFaxMsgs, newer ? 6u : 0u);
        EXPECT_FALSE(r.mbVoiceCounts);
        EXPECT_EQ(r.mTotalNewVoiceMsgs, 0u);
    }
}

// Entries not named keep the unset type; more elements than the request
// holds are not read; an element past the frame refuses the request.
TEST(QbeCallFeatureRequests, SetForwardReadsAtMostThreeEntries)
{
    const struct {
        const char* name;
        size_t elements;
        // Five elements, all of them in the frame, are cut to the three the request holds without
        // an error. With none, the three entries keep type 255, the value that marks an entry as
        // unset.
        uint32_t result, kept;
    } cases[] = {{"none", 0, kOk, 0}, {"five", 5, kOk, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandFrame f(121, 28);
        lineHead(f);
        std::vector<std::pair<uint32_t, std::string>> entries;
        for (size_t i = 0; i < c.elements; ++i) entries.push_back({1, "10" + std::to_string(i)});
        forwards(f, entries);
        QbeRequestArea area;
        ASSERT_EQ(parse(f, area), c.result);
        const auto& r = as<CCtiApiLineSetForwardRequest>(area);
        EXPECT_EQ(r.mlength, c.kept);
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(r.mCallForwardInfo[i].mcfwdType, i < c.kept ? 1u : 255u) << i;
    }
    HandFrame past(121, 28);
    lineHead(past);
    forwards(past, {{1, "1000"}});
    // States two elements over an item of one. The second would begin where the text of the first
    // destination lies and end past the frame, so it must be refused and not read as an entry.
    past.word(52, 2);
    QbeRequestArea area;
    EXPECT_EQ(parse(past, area), kOutside);
}

// Resource names, application data and device data above their bounds
// refuse the request in that order; the refused object keeps the request id
// and the device, so the refusal can name them.
TEST(QbeCallFeatureRequests, MediaResourceItemsAboveTheirBoundsAreRefusedInOrder)
{
    const struct {
        const char* name;
        // In the first row the name of 33 and the application data of 25 are both too long, and
        // the expected code is the one for the name; the third row shows the other code with a
        // short name. The accepted rows sit right at the bounds of 32, 24 and 2,000.
        uint32_t pdu, fixed, nameSize, appSize, deviceSize, result;
    } cases[] = {
        {"allocate, name and data too long", 180, 44, 33, 25, 4, 0x8CCC0024},
        {"allocate, a 32-character name", 180, 44, 32, 24, 2000, kOk},
        {"allocate, application data", 180, 44, 4, 25, 4, 0x8CCC0025},
        {"update at the bounds", 186, 36, 0, 24, 2000, kOk},
        {"update, device data", 186, 36, 0, 4, 2001, kDataTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TraceRecorder trace;
        HandFrame f(c.pdu, c.fixed);
        f.word(32, 12);
        deviceHead(f);
        const bool allocate = c.pdu == 180;
        // The two requests share their kinds of items but not the offsets. Allocate has the name
        // at 48, the ports at 56 and the data at 60 and 68; update has the ports at 48, the data
        // at 52 and 60, and no name.
        f.word(allocate ? 56 : 48, 4);
        // No closing zero is sent. The 32 characters fill the item, and the length checked below
        // shows that the last one is kept.
        if (allocate) f.textSized(48, std::string(c.nameSize, 'R'), c.nameSize);
        f.bytes(allocate ? 60 : 52, std::string(c.appSize, 'a'));
        f.bytes(allocate ? 68 : 60, std::string(c.deviceSize, 'd'));
        QbeRequestArea area;
        EXPECT_EQ(parse(f, area), c.result);
        const auto* o = static_cast<const CCtiApiObject_DeviceRequest*>(area.object());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->mApiRequestID, 12u);
        EXPECT_TRUE(deviceIs(o->mApiDeviceHandle));
        if (c.result == kOk) {
            if (allocate) {
                EXPECT_EQ(as<CCtiApiDeviceAllocateMediaResourceRequest>(area).mMediaResourceName.length(), 32u);
            }
            continue;
        }
        // The trace writes the error code in decimal, which is also what to_string gives, so the
        // code must not be turned into hex here.
        EXPECT_TRUE(trace.has("caught exception error=" + std::to_string(c.result)));
        // Four ports were sent, but the refused update must not hold them: of the fields looked
        // at, just the request id and the device survive a refusal.
        if (!allocate) { EXPECT_EQ(as<CCtiApiDeviceUpdateMediaResourceRequest>(area).mNumberOfPorts, 0u); }
    }
}

// Fields that exist from a version on, and the bounds of the media data.
TEST(QbeCallFeatureRequests, VersionedFieldsAndDataBounds)
{
    const struct {
        const char* name;
        uint32_t version;
        void (*pack)(HandFrame&);
        // result comes before check, and check is null where the code alone is of interest. The
        // last row has both: a monitoring device name of 130 bytes is refused, yet the object
        // keeps its first 128 characters.
        uint32_t pdu, fixed, result;
        bool (*check)(const QbeRequestArea&);
    } cases[] = {
        {"recording from 0xD0001 is silent", 0xD0001, [](HandFrame& f) { f.word(56, 2); }, 233, 28, kOk,
         [](const QbeRequestArea& a) { return as<CCtiApiCallStartRecordingRequest>(a).mInvocationType == 1; }},
        {"recording from 0xE0000 as asked", 0xE0000, [](HandFrame& f) { f.word(56, 2); }, 233, 28, kOk,
         [](const QbeRequestArea& a) { return as<CCtiApiCallStartRecordingRequest>(a).mInvocationType == 2; }},
        {"stop recording from 0xD0001", 0xD0001, [](HandFrame& f) { f.word(52, 2); }, 235, 24, kOk,
         [](const QbeRequestArea& a) { return as<CCtiApiCallStopRecordingRequest>(a).mInvocationType == 1; }},
        {"pass-through data above 2,000", kNewest, [](HandFrame& f) { f.bytes(44, std::string(2001, 'p')); }, 134, 32,
         kDataTooLong, nullptr},
        {"feature data before 0xF0000", 0xE0000, [](HandFrame& f) { f.bytes(44, "pt"), f.bytes(56, "fd"); }, 134, 32, kOk,
         [](const QbeRequestArea& a) { return as<CCtiApiDeviceDataPassThroughRequest>(a).mFeatureData.isEmpty(); }},
        {"a 128-byte announcement", kNewest, [](HandFrame& f) { f.textSized(52, std::string(128, 'A'), 128); }, 303, 28,
         kOk, [](const QbeRequestArea& a) { return as<CCtiApiLinePlayAnnouncementRequest>(a).mAnnId.length() == 128; }},
        {"a 129-byte announcement", kNewest, [](HandFrame& f) { f.textSized(52, std::string(129, 'A'), 129); }, 303, 28,
         kDataTooLong, nullptr},
        {"no announcement", kNewest, [](HandFrame&) {}, 303, 28, kOk,
         [](const QbeRequestArea& a) { return as<CCtiApiLinePlayAnnouncementRequest>(a).mAnnId.isEmpty(); }},
        {"a 130-byte monitoring device", kNewest, [](HandFrame& f) { f.textSized(68, std::string(129, 'M') + '\0', 130); },
         231, 56, kNameTooLong,
         [](const QbeRequestArea& a) { return as<CCtiApiLineCallStartMonitoringRequest>(a).mDeviceName.length() == 128; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandFrame f(c.pdu, c.fixed, c.version);
        // The call head goes in for the device and line requests of these rows too, as it fills
        // the words 36 to 48 in which their own handles begin. It must come before pack: the
        // pass-through rows put a reference at 44, over the call handle.
        callHead(f);
        c.pack(f);
        QbeRequestArea area;
        EXPECT_EQ(parse(f, area, c.version), c.result);
        if (c.check) { EXPECT_TRUE(c.check(area)); }
    }
}

// The IPv6 destination of a call's media exists from 0xA0000; a structure of
// zeros is none, and its address must lie in the frame.
TEST(QbeCallFeatureRequests, RtpForACallReadsItsIpv6DestinationOnlyFromNewerClients)
{
    const struct {
        const char* name;
        // addressBytes is both the length of the address item and the length stated for it.
        // addressAt replaces the offset of the address when it is not 0; with 0 the true offset is
        // used.
        uint32_t version, addressBytes, addressAt;
        bool zeros;
        uint32_t result, keptBytes, keptPort;
    } cases[] = {
        {"0x90000 ignores it", 0x90000, 16, 0, false, kOk, 0, 0},
        {"0xA0000 reads it", 0xA0000, 16, 0, false, kOk, 16, 31000},
        {"twenty address bytes", kNewest, 20, 0, false, kOk, 16, 31000},
        {"all zeros", kNewest, 16, 0, true, kOk, 0, 0},
        {"address past the frame", kNewest, 16, 0x7FFFFFF0, false, kOutside, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandFrame f(164, 40, c.version);
        deviceHead(f);
        // For zeros nothing is appended and the reference stays 0, which must read as no
        // destination and not as an error.
        if (!c.zeros) {
            const uint32_t address = f.item(std::string(c.addressBytes, '\x20').data(), c.addressBytes);
            const uint32_t destination = f.item(std::string(12, '\0').data(), 12);
            f.word(destination, c.addressAt ? c.addressAt : address);
            f.word(destination + 4, c.addressBytes);
            f.word(destination + 8, 31000);
            // The reference is to the structure, not to the address. In the last row the structure
            // lies in the frame and only the address offset inside it does not, which has to
            // refuse the request.
            f.ref(60, destination, 12);
            f.word(68, 12);
        }
        QbeRequestArea area;
        EXPECT_EQ(parse(f, area, c.version), c.result);
        if (c.result != kOk) continue;
        const auto& r = as<CCtiApiDeviceSetRTPForCallRequest>(area);
        // An address of 20 bytes is accepted and cut to 16, and the port behind it is still read.
        // For 0x90000 both stay empty although the frame carries them.
        EXPECT_EQ(r.mRtpDestinationV6.mIpAddr.length(), c.keptBytes);
        EXPECT_EQ(r.mRtpDestinationV6.mRtpPortNumber, c.keptPort);
    }
}
