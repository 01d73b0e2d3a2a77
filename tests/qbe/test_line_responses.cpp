// Line and line-call responses: every answer reaches its builder under its
// PDU, and built frames are the bytes packed by hand from the layouts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_Line.h"
#include "qbe/QbeBatch.h"
#include "support/qbe/QbeMessages.h"
#include "support/qbe/QbeTestClient.h"
#include "tests/qbe/QbeEventFrames.h"

namespace {

constexpr uint32_t kNewest = 0x100000;

using MakeObject = std::function<std::unique_ptr<CCtiApiObject>()>;
template <class C>
MakeObject make()
{
    return [] { return std::make_unique<C>(); };
}

struct Route {
    const char* name;
    MakeObject object;
    uint32_t objectId, pdu, fixed;
};
// The message tables of the line and line-call groups.
const Route kRoutes[] = {
    {"LineOpenResponse", make<CCtiApiLineOpenResponse>(), 38, 38, 20},
    {"LineChangeEventFilterResponse", make<CCtiApiLineChangeEventFilterResponse>(), 40, 40, 16},
    {"LineCloseResponse", make<CCtiApiLineCloseResponse>(), 42, 42, 16},
    {"LineGetInfoResponse", make<CCtiApiLineGetInfoResponse>(), 46, 46, 132},
    {"GetLineInfoFetchResponse", make<CCtiApiGetLineInfoFetchResponse>(), 101, 99, 28},
    {"GetLineInfoCloseResponse", make<CCtiApiGetLineInfoCloseResponse>(), 103, 101, 8},
    {"LineInitiateCallResponse", make<CCtiApiLineInitiateCallResponse>(), 44, 44, 24},
    {"LineSetMessageWaitingResponse", make<CCtiApiLineSetMessageWaitingResponse>(), 109, 103, 16},
    {"LineSetForwardResponse", make<CCtiApiLineSetForwardResponse>(), 107, 122, 16},
    {"LineRingerResponse", make<CCtiApiLineRingerResponse>(), 138, 138, 16},
    {"LineUnParkCallResponse", make<CCtiApiLineUnParkCallResponse>(), 140, 144, 24},
    {"LineChangeAutoAcceptCallStatusResponse", make<CCtiApiLineChangeAutoAcceptCallStatusResponse>(), 200, 202, 20},
    {"LineChangeIntercomSpeeddialResponse", make<CCtiApiLineChangeIntercomSpeeddialResponse>(), 226, 225, 16},
    {"LineCreatePersistentConnectionResponse", make<CCtiApiLineCreatePersistentConnectionResponse>(), 299, 298, 24},
    {"LineDisconnectPersistentConnectionResponse", make<CCtiApiLineDisconnectPersistentConnectionResponse>(), 301, 300, 8},
    {"LinePlayAnnouncementResponse", make<CCtiApiLinePlayAnnouncementResponse>(), 305, 304, 24},
    {"LineCallAcceptResponse", make<CCtiApiLineCallAcceptResponse>(), 51, 51, 8},
    {"LineCallAnswerResponse", make<CCtiApiLineCallAnswerResponse>(), 53, 53, 8},
    {"LineCallCloseResponse", make<CCtiApiLineCallCloseResponse>(), 59, 59, 8},
    {"LineCallDialResponse", make<CCtiApiLineCallDialResponse>(), 65, 65, 8},
    {"LineCallDisconnectResponse", make<CCtiApiLineCallDisconnectResponse>(), 67, 67, 8},
    {"LineCallPlayDTMFResponse", make<CCtiApiLineCallPlayDTMFResponse>(), 69, 69, 8},
    {"LineCallPlayToneResponse", make<CCtiApiLineCallPlayToneResponse>(), 71, 71, 8},
    {"LineCallGetInfoResponse", make<CCtiApiLineCallGetInfoResponse>(), 73, 73, 316},
    {"LineCallHoldResponse", make<CCtiApiLineCallHoldResponse>(), 75, 75, 8},
    {"LineCallUnHoldResponse", make<CCtiApiLineCallUnHoldResponse>(), 83, 79, 8},
    {"LineCallParkResponse", make<CCtiApiLineCallParkResponse>(), 111, 142, 24},
    {"LineCallTalkbackResponse", make<CCtiApiLineCallTalkbackResponse>(), 230, 229, 8},
    {"LineCallPickupResponse", make<CCtiApiLineCallPickupResponse>(), 259, 258, 24},
    {"LineCallRedirectResponse", make<CCtiApiLineCallRedirectResponse>(), 77, 77, 8},
    {"LineCallSetupTransferResponse", make<CCtiApiLineCallSetupTransferResponse>(), 81, 83, 32},
    {"LineCallCompleteTransferResponse", make<CCtiApiLineCallCompleteTransferResponse>(), 63, 63, 8},
    {"LineCallDirectTransferResponse", make<CCtiApiLineCallDirectTransferResponse>(), 170, 173, 8},
    {"LineCallSetupConferenceResponse", make<CCtiApiLineCallSetupConferenceResponse>(), 79, 81, 32},
    {"LineCallCompleteConferenceResponse", make<CCtiApiLineCallCompleteConferenceResponse>(), 61, 61, 8},
    {"LineCallJoinResponse", make<CCtiApiLineCallJoinResponse>(), 168, 175, 8},
    {"LineCallConferenceDropPartyResponse", make<CCtiApiLineCallConferenceDropPartyResponse>(), 254, 253, 8},
    {"LineCallStartMonitoringResponse", make<CCtiApiLineCallStartMonitoringResponse>(), 233, 232, 24},
    {"CallMonitorUpdateResponse", make<CCtiApiCallMonitorUpdateResponse>(), 275, 274, 8},
    {"CallStartRecordingResponse", make<CCtiApiCallStartRecordingResponse>(), 235, 234, 8},
    {"CallStopRecordingResponse", make<CCtiApiCallStopRecordingResponse>(), 237, 236, 8},
    {"CallStartSendMediaToBIBResponse", make<CCtiApiCallStartSendMediaToBIBResponse>(), 269, 268, 8},
    {"CallStopSendMediaToBIBResponse", make<CCtiApiCallStopSendMediaToBIBResponse>(), 271, 270, 8},
    {"CallStopAnnouncementResponse", make<CCtiApiCallStopAnnouncementResponse>(), 307, 306, 8},
};

std::string asString(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Each object id reaches its builder, whose frame carries the PDU and fixed
// size of its table and which the test client reads under that PDU. The
// handles a short response's class holds stay out of its frame.
TEST(QbeLineResponses, EachObjectIdReachesItsBuilderUnderItsPdu)
{
    for (const Route& r : kRoutes) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<CCtiApiObject> o = r.object();
        EXPECT_EQ(o->mApiObjectID, r.objectId);
        if (auto* l = dynamic_cast<CCtiApiObject_LineResponse*>(o.get())) l->mApiLineHandle = CCtiApiLineHandle(7, 8);
        if (auto* c = dynamic_cast<CCtiApiObject_LineCallResponse*>(o.get())) {
            c->mApiLineHandle = CCtiApiLineHandle(7, 8);
            c->mApiCallHandle = CCtiApiCallHandle(9, 10);
        }
        const std::vector<uint8_t> frame = built(*o);
        ASSERT_GE(frame.size(), 32u);
        EXPECT_EQ(Qbe::load32(frame.data() + 16), r.pdu);
        EXPECT_EQ(Qbe::load32(frame.data() + 24), r.fixed);
        if (r.fixed == 8) {
            EXPECT_EQ(frame.size(), 40u);
        }
        std::string why;
        const auto m = qbetest::decode(asString(frame), &why);
        ASSERT_TRUE(m) << why;
        EXPECT_EQ(m->name, r.name);
    }
}

CCtiApiLineGetInfoResponse lineInfo(uint32_t calls, CTI_UINT forwardType, const char* destination)
{
    CCtiApiLineGetInfoResponse r;
    r.mApiRequestID = 4;
    r.mLineHandle = CCtiApiLineHandle(2, 3);
    r.mApiLineHandle = CCtiApiLineHandle(99, 99);   // the base's: not sent
    r.mNumCalls = calls;
    for (uint32_t i = 0; i < std::min<uint32_t>(calls, 200); ++i) r.mCallHandles[i] = CCtiApiCallHandle(1, 100 + i);
    r.mCallForwardInfo[0].mcfwdType = forwardType;
    r.mCallForwardInfo[0].mForwardAddr = destination;
    r.mCallForwardInfo[1].mcfwdType = 1;
    r.mCallForwardInfo[1].mForwardAddr = "9999";
    return r;
}
// The fixed words of the line information; the device name, number, calls,
// forward element and partition follow as items.
HandFrame lineInfoFrame(uint32_t calls, uint32_t sentType, const std::string& sentDestination)
{
    HandFrame f(46, 132);
    f.word(32, 4);
    f.word(40, 2);
    f.word(44, 3);
    f.text(48, "");
    f.text(56, "");
    uint32_t at = static_cast<uint32_t>(f.size());
    for (uint32_t i = 0; i < calls; ++i) {
        f.word(at + 8 * i, 1);
        f.word(at + 8 * i + 4, 100 + i);
    }
    arrayRef(f, 88, at, 8 * calls, calls, 8);
    const uint32_t element = reserveZeros(f, 12);
    f.word(element, sentType);
    f.text(element + 4, sentDestination);
    arrayRef(f, 136, element, 12, 1, 12);
    f.text(152, "");
    return f;
}

// The short responses, the handle responses, the line and call information
// and the consult and park answers, against frames packed by hand.
TEST(QbeLineResponses, BuiltFramesAreTheHandPackedBytes)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCtiApiObject>()> object;
        uint32_t version;
        std::function<HandFrame()> expected;
    };
    const Case cases[] = {
        {"unhold: request id and result, no handles",
         [] {
             auto r = std::make_unique<CCtiApiLineCallUnHoldResponse>();
             r->mApiRequestID = 7;
             r->mApiResult = 0x8CCC0001;
             r->mApiLineHandle = CCtiApiLineHandle(1, 2);
             r->mApiCallHandle = CCtiApiCallHandle(3, 4);
             return r;
         },
         kNewest,
         [] {
             HandFrame f(79, 8);
             f.word(32, 7);
             f.word(36, 0x8CCC0001);
             return f;
         }},
        {"filter change: the line handle at 40",
         [] {
             auto r = std::make_unique<CCtiApiLineChangeEventFilterResponse>();
             r->mApiRequestID = 5;
             r->mApiLineHandle = CCtiApiLineHandle(0x11, 0x22);
             return r;
         },
         0x80000,
         [] {
             HandFrame f(40, 16);
             f.word(32, 5);
             f.word(40, 0x11);
             f.word(44, 0x22);
             return f;
         }},
        {"open: the auto-accept status at 48",
         [] {
             auto r = std::make_unique<CCtiApiLineOpenResponse>();
             r->mApiRequestID = 5;
             r->mApiLineHandle = CCtiApiLineHandle(1, 2);
             r->mAutoAcceptStatus = 1;
             return r;
         },
         kNewest,
         [] {
             HandFrame f(38, 20);
             f.word(32, 5);
             f.word(40, 1);
             f.word(44, 2);
             f.word(48, 1);
             return f;
         }},
        {"initiate call: line and call handles",
         [] {
             auto r = std::make_unique<CCtiApiLineInitiateCallResponse>();
             r->mApiRequestID = 9;
             r->mApiLineHandle = CCtiApiLineHandle(1, 2);
             r->mCallHandle = CCtiApiCallHandle(3, 4);
             return r;
         },
         kNewest,
         [] {
             HandFrame f(44, 24);
             f.word(32, 9);
             f.word(40, 1);
             f.word(44, 2);
             f.word(48, 3);
             f.word(52, 4);
             return f;
         }},
        {"pickup: the global call handle at 48",
         [] {
             auto r = std::make_unique<CCtiApiLineCallPickupResponse>();
             r->mApiRequestID = 9;
             r->mApiLineHandle = CCtiApiLineHandle(1, 2);
             r->mGlobalCallHandle = CCtiApiGlobalCallHandle(5, 6);
             return r;
         },
         kNewest,
         [] {
             HandFrame f(258, 24);
             f.word(32, 9);
             f.word(40, 1);
             f.word(44, 2);
             f.word(48, 5);
             f.word(52, 6);
             return f;
         }},
        {"line information: empty, forward off",
         [] { return std::make_unique<CCtiApiLineGetInfoResponse>(lineInfo(0, 0, "")); }, kNewest,
         [] { return lineInfoFrame(0, 0, ""); }},
        {"line information: three calls", [] { return std::make_unique<CCtiApiLineGetInfoResponse>(lineInfo(3, 0, "")); },
         kNewest, [] { return lineInfoFrame(3, 0, ""); }},
        {"forward all on without a destination goes out off",
         [] { return std::make_unique<CCtiApiLineGetInfoResponse>(lineInfo(0, 1, "")); }, kNewest,
         [] { return lineInfoFrame(0, 0, ""); }},
        {"forward busy on with its destination",
         [] { return std::make_unique<CCtiApiLineGetInfoResponse>(lineInfo(0, 2, "1000")); }, kNewest,
         [] { return lineInfoFrame(0, 2, "1000"); }},
        {"forward busy off drops its destination",
         [] { return std::make_unique<CCtiApiLineGetInfoResponse>(lineInfo(0, 3, "1000")); }, kNewest,
         [] { return lineInfoFrame(0, 3, ""); }},
        {"an unset forward type goes out as held, without a destination",
         [] { return std::make_unique<CCtiApiLineGetInfoResponse>(lineInfo(0, 255, "1000")); }, kNewest,
         [] { return lineInfoFrame(0, 255, ""); }},
        {"park: an empty partition is one byte after the number",
         [] {
             auto r = std::make_unique<CCtiApiLineCallParkResponse>();
             r->mApiRequestID = 3;
             r->mParkDN = "7000";
             return r;
         },
         kNewest,
         [] {
             HandFrame f(142, 24);
             f.word(32, 3);
             f.text(40, "7000");
             f.text(48, "");
             return f;
         }},
        {"setup transfer: the consult call, its number and partition",
         [] {
             auto r = std::make_unique<CCtiApiLineCallSetupTransferResponse>();
             r->mApiRequestID = 3;
             r->mConsultCallHandle = CCtiApiCallHandle(1, 77);
             r->mConsultLineDir = "2000";
             return r;
         },
         kNewest,
         [] {
             HandFrame f(83, 32);
             f.word(32, 3);
             f.word(40, 1);
             f.word(44, 77);
             f.text(48, "2000");
             f.text(56, "");
             return f;
         }},
        {"lines fetch: more to come and no lines",
         [] {
             auto r = std::make_unique<CCtiApiGetLineInfoFetchResponse>();
             r->mApiRequestID = 2;
             r->mbMore = true;
             return r;
         },
         kNewest,
         [] {
             HandFrame f(99, 28);
             f.word(32, 2);
             arrayRef(f, 40, 60, 0, 0, 132);
             f.word(56, 0xFFFFFFFF);
             return f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HandFrame expected = c.expected();
        EXPECT_EQ(built(*c.object(), c.version), expected.b);
    }
    EXPECT_EQ(lineInfoFrame(0, 0, "").size(), 180u);
}

// One line of a batch by the client's version: below 0x90000 the element is
// 108 bytes and has no field of the newer clients.
TEST(QbeLineResponses, AFetchedLineFollowsTheClientVersion)
{
    CCtiApiGetLineInfoFetchResponse r;
    r.mApiRequestID = 2;
    r.mLineCount = 1;
    CCtiApiLineInfo& l = r.pApiLineInfo[0];
    l.mDN = "1000";
    l.mDisplayName = "Al";
    l.mPermanentLineId = 5;
    l.mMaxNumCalls = 4;
    l.mUnicodeDisplayName = L"A";
    l.mPartition = "P";
    l.mbDNRestricted = true;
    l.mAutoAnswer = 3;
    l.mRecordingFlag = 7;
    l.mPickupGroupDN = "88";
    for (uint32_t version : {0x80000u, 0xB0000u}) {
        SCOPED_TRACE(version);
        const bool newer = version >= 0x90000;
        const uint32_t size = newer ? 132 : 108;
        HandFrame f(99, 28);
        f.word(32, 2);
        const uint32_t at = reserveZeros(f, size);
        f.word(at + 16, 5);
        f.word(at + 20, 4);
        f.word(at + 56, 0xFFFFFFFF);
        if (newer) {
            f.word(at + 60, 3);
            f.word(at + 80, 2);   // an unknown recording type for a client before 0xE0000
        }
        f.text(at, "1000");
        f.text(at + 8, "Al");
        f.wide(at + 32, u"A", 2);
        f.text(at + 48, "P");
        if (newer) {
            const uint32_t speed = reserveZeros(f, 32);
            f.text(speed, "");
            f.text(speed + 8, "");
            f.wide(speed + 16, u"", 1);
            structRef(f, at + 68, speed, 32);
            f.text(at + 84, "");
            f.wide(at + 92, u"", 1);
            f.text(at + 108, "");
            f.text(at + 116, "88");
            f.text(at + 124, "");
        }
        arrayRef(f, 40, at, static_cast<uint32_t>(f.size()) - at, 1, size);
        EXPECT_EQ(built(r, version), f.b);
    }
}

// The call information with each party's texts told apart, so their order
// shows; a wide name goes out as the low 16 bits of each character.
TEST(QbeLineResponses, CallInformationPutsItsItemsInTheStatedOrder)
{
    CCtiApiLineCallGetInfoResponse r;
    r.mApiRequestID = 6;
    r.mApiResult = 0x8CCC0002;
    r.mDeviceName = "SEP1";
    r.mLineDir = "1000";
    r.mCallReason = CtiCallReason(2);
    r.mCallOrigin = CtiCallOrigin(1);
    r.mTone = 3;
    r.mbPrivacy = true;
    CCtiApiPartyDnInfo* dns[] = {&r.mCallingPartyInfo, &r.mCalledPartyInfo, &r.mOriginalCalledPartyInfo,
                                 &r.mLastRedirectingPartyInfo};
    CCtiApiPartyDisplayNameInfo* names[] = {&r.mCallingPartyName, &r.mCalledPartyName, &r.mOriginalCalledPartyName,
                                            &r.mLastRedirectingPartyName};
    for (int i = 0; i < 4; ++i) {
        dns[i]->dn = ("n" + std::to_string(i)).c_str();
        dns[i]->unmodifiedDn = ("u" + std::to_string(i)).c_str();
        dns[i]->pi = i == 1;
        dns[i]->partition = ("p" + std::to_string(i)).c_str();
        names[i]->displayName = ("name" + std::to_string(i)).c_str();
        names[i]->pi = i == 2;
        names[i]->userLocale = static_cast<DBLTypeUserLocale>(10 + i);
    }
    r.mCallingPartyInfo.url.urlType = CTI_SIP_URL;
    r.mCallingPartyInfo.url.user = "al";
    r.mCallingPartyInfo.url.host = "h";
    r.mCallingPartyInfo.url.port = 5060;
    r.mCalledPartyName.unicodeDisplayName = L"\U0001F600b";
    const unsigned char data[] = {0, 1, 2};
    r.mUserData.set(data, 3);
    r.mGlobalizedCallingPartyNumber = "+1";

    HandFrame f(73, 316);
    f.word(32, 6);
    f.word(36, 0x8CCC0002);
    f.word(104, 2);
    f.word(108, 1);
    f.word(112, 3);
    f.word(144, 0xFFFFFFFF);
    f.word(188, 0xFFFFFFFF);   // called number presentation
    f.word(200, 0xFFFFFFFF);   // original called name presentation
    for (uint32_t i = 0; i < 4; ++i) f.word(276 + 4 * i, 10 + i);
    f.text(40, "SEP1");
    f.text(48, "1000");
    const uint32_t numberAt[] = {72, 88, 56, 124}, nameAt[] = {80, 96, 64, 132}, unmodifiedAt[] = {148, 156, 164, 172};
    for (int i = 0; i < 4; ++i) {
        f.text(numberAt[i], "n" + std::to_string(i));
        f.text(nameAt[i], "name" + std::to_string(i));
    }
    for (int i = 0; i < 4; ++i) f.text(unmodifiedAt[i], "u" + std::to_string(i));
    f.bytes(116, std::string("\0\1\2", 3));
    f.wide(212, u"", 1);
    f.wide(228, u"\xF600"
                u"b",
           3);
    f.wide(244, u"", 1);
    f.wide(260, u"", 1);
    const uint32_t elementAt[] = {292, 304, 316, 328};
    for (int i = 0; i < 4; ++i) packPartyDn(f, elementAt[i], *dns[i]);
    f.text(340, "+1");
    EXPECT_EQ(built(r), f.b);
}

TEST(QbeLineResponses, CallInformationWithEveryTextEmpty)
{
    CCtiApiLineCallGetInfoResponse r;
    const std::vector<uint8_t> b = built(r);
    // 15 one-byte texts, four two-byte wide names, no user data, and four
    // number elements of 44 bytes, two 28-byte URLs with two one-byte texts
    // each, and two one-byte texts.
    EXPECT_EQ(b.size(), 348u + 15 + 8 + 4 * (44 + 2 * (28 + 2) + 2));
    EXPECT_EQ(Qbe::load32(b.data() + 120), 0u);   // the user data's size
    EXPECT_TRUE(qbetest::decode(asString(b)));
}

// Counts above the room are sent as the room, with a trace line.
TEST(QbeLineResponses, CountsAboveTheRoomAreSentAsTheRoom)
{
    TraceRecorder trace;
    CCtiApiLineGetInfoResponse info = lineInfo(200, 0, "");
    info.mNumCalls = 201;
    const std::vector<uint8_t> b = built(info);
    EXPECT_EQ(Qbe::load32(b.data() + 96), 200u);
    EXPECT_EQ(Qbe::load32(b.data() + 92), 1600u);
    EXPECT_TRUE(trace.has("QBE array count 201 above the 200 entries held; 200 sent"));

    CCtiApiGetLineInfoFetchResponse fetch;
    fetch.mLineCount = 37;
    const std::vector<uint8_t> lines = built(fetch);
    EXPECT_EQ(Qbe::load32(lines.data() + 48), 36u);
    EXPECT_TRUE(trace.has("QBE array count 37 above the 36 entries held; 36 sent"));
}

// Long lines do not all fit one frame: the codec says how many do, and a
// batch handed over too full is cut at its last whole line.
TEST(QbeLineResponses, ALineBatchFitsOneFrameAndTheCodecSaysHowMany)
{
    auto fetch = std::make_unique<CCtiApiGetLineInfoFetchResponse>();
    for (CCtiApiLineInfo& l : fetch->pApiLineInfo) {
        l.mDN = std::string(49, '1').c_str();
        l.mDisplayName = std::string(99, 'n').c_str();
        l.mUnicodeDisplayName = std::wstring(99, L'w').c_str();
        l.mPartition = std::string(64, 'p').c_str();
        l.mIntercomSpeeddial.mSpeeddial = std::string(255, 's').c_str();
        l.mIntercomSpeeddial.mSpeeddialName = std::string(99, 'l').c_str();
        l.mIntercomSpeeddial.mSpeeddialUnicodeName = std::wstring(99, L'u').c_str();
        l.mLineLabel = std::string(99, 'b').c_str();
        l.mUnicodeLineLabel = std::wstring(99, L'v').c_str();
        l.mVMPilotDir = std::string(49, 'm').c_str();
        l.mPickupGroupDN = std::string(49, 'g').c_str();
        l.mPickupGroupPartition = std::string(64, 'q').c_str();
    }
    const uint32_t fit = QbeBatch::linesThatFit(fetch->pApiLineInfo, 36, 0xB0000);
    EXPECT_GE(fit, 1u);
    EXPECT_LE(fit, 10u);
    fetch->mbMore = true;
    fetch->mLineCount = fit;
    {
        TraceRecorder trace;
        const std::vector<uint8_t> b = built(*fetch, 0xB0000);
        EXPECT_EQ(Qbe::load32(b.data() + 48), fit);
        EXPECT_FALSE(trace.has("cut at"));
        fetch->mLineCount = fit + 1;
        EXPECT_GT(built(*fetch, 0xB0000).size(), 0u);
        EXPECT_TRUE(trace.has("cut at"));
    }
    TraceRecorder trace;
    fetch->mLineCount = 36;
    const std::vector<uint8_t> cut = built(*fetch, 0xB0000);
    EXPECT_LE(cut.size(), 16384u);
    EXPECT_EQ(Qbe::load32(cut.data() + 48), fit);
    EXPECT_TRUE(trace.has("cut at"));
    EXPECT_EQ(QbeBatch::linesThatFit(fetch->pApiLineInfo, 3, 0xB0000), std::min(fit, 3u));
}

// The test client refuses a frame whose reference runs outside it, so a
// builder fault shows as a failed decode.
TEST(QbeLineResponses, TheTestClientRefusesAReferenceOutsideTheFrame)
{
    CCtiApiLineCallParkResponse r;
    r.mParkDN = "7000";
    std::string b = asString(built(r));
    ASSERT_TRUE(qbetest::decode(b));
    const struct {
        const char* name;
        uint32_t at, value;
    } faults[] = {{"offset into the fixed part", 40, 40}, {"size past the end", 44, 100}, {"offset past the end", 48, 90}};
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        std::string bad = b;
        qbetest::put32(bad, fault.at, fault.value);
        std::string why;
        EXPECT_FALSE(qbetest::decode(bad, &why));
        EXPECT_NE(why.find("outside the variable part"), std::string::npos) << why;
    }
    std::string noNul = b;
    noNul[60] = 'x';
    EXPECT_FALSE(qbetest::decode(noNul));
}

}  // namespace
