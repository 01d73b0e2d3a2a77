// Line events and the smaller call events: each object id reaches its
// builder under its PDU, and built frames are the bytes packed by hand from
// the layouts for the client versions given.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/qbe/QbeMessages.h"
#include "tests/qbe/QbeEventFrames.h"

namespace {

using MakeObject = std::function<std::unique_ptr<CCtiApiObject>()>;
// Gives a factory rather than an object, so the tables hold no events and each call starts from a
// fresh one with its default values.
template <class C>
MakeObject make()
{
    return [] { return std::make_unique<C>(); };
}
// Built from the byte range, so zero bytes inside the frame are kept and do not end the string.
std::string asString(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Ties an event's object id, which selects the builder, to the PDU and the fixed size that the
// builder must write. The name is the one the decoder gives for that PDU.
struct Route {
    const char* name;
    MakeObject object;
    uint32_t objectId, pdu, fixed;
};
// Object ids and PDUs are separate number ranges and no constant difference links them: 114 goes
// out as 113, 311 as 312 and 216 as 123. The same number can mean different events on each side,
// as 114 is the object id of LineOutOfServiceEvent and the PDU of LineInServiceEvent. A new event
// needs both numbers looked up, not worked out.
const Route kRoutes[] = {
    {"LineClosedEvent", make<CCtiApiLineClosedEvent>(), 47, 47, 12},
    {"LineOutOfServiceEvent", make<CCtiApiLineOutOfServiceEvent>(), 114, 113, 12},
    {"LineInServiceEvent", make<CCtiApiLineInServiceEvent>(), 115, 114, 36},
    {"LineSetForwardEvent", make<CCtiApiLineSetForwardEvent>(), 216, 123, 24},
    {"LineChangeAutoAcceptCallStatusEvent", make<CCtiApiLineChangeAutoAcceptCallStatusEvent>(), 201, 203, 12},
    {"LineIntercomSpeeddialChangedEvent", make<CCtiApiLineIntercomSpeeddialChangedEvent>(), 227, 226, 36},
    {"LineIntercomSpeeddialRestorationFailedEvent", make<CCtiApiLineIntercomSpeeddialRestorationFailedEvent>(), 228,
     227, 12},
    {"LineParkStatusEvent", make<CCtiApiLineParkStatusEvent>(), 255, 254, 64},
    {"LineHuntCallStatusEvent", make<CCtiApiLineHuntCallStatusEvent>(), 256, 255, 36},
    {"LineMonitorTerminatedEvent", make<CCtiApiLineMonitorTerminatedEvent>(), 266, 265, 48},
    {"ExistingCallCompletedEvent", make<CCtiApiExistingCallCompletedEvent>(), 202, 204, 8},
    {"LineCallPlayDTMFCompletedEvent", make<CCtiApiLineCallPlayDTMFCompletedEvent>(), 116, 106, 24},
    {"LineCallRingEvent", make<CCtiApiLineCallRingEvent>(), 87, 87, 16},
    {"LineCallDTMFEvent", make<CCtiApiLineCallDTMFEvent>(), 86, 86, 20},
    {"LineCallToneChangedEvent", make<CCtiApiLineCallToneChangedEvent>(), 89, 89, 32},
    {"LineCallHoldReversionEvent", make<CCtiApiLineCallHoldReversionEvent>(), 224, 223, 16},
    {"CallMonitoringStartedEvent", make<CCtiApiCallMonitoringStartedEvent>(), 238, 237, 24},
    {"CallMonitoringEndedEvent", make<CCtiApiCallMonitoringEndedEvent>(), 239, 238, 32},
    {"CallRecordingStartedEvent", make<CCtiApiCallRecordingStartedEvent>(), 240, 239, 16},
    {"CallRecordingEndedEvent", make<CCtiApiCallRecordingEndedEvent>(), 241, 240, 24},
    {"CallAttributeInfoEvent", make<CCtiApiCallAttributeInfoEvent>(), 242, 241, 92},
    {"CallSecurityStatusUpdateEvent", make<CCtiApiCallSecurityStatusUpdateEvent>(), 246, 245, 20},
    {"CallPresentEvent", make<CCtiApiCallPresentEvent>(), 250, 249, 20},
    {"CallFeatureCancelledEvent", make<CCtiApiCallFeatureCancelledEvent>(), 252, 251, 24},
    {"CallOrphanStatusEvent", make<CCtiApiCallOrphanStatusEvent>(), 267, 266, 20},
    {"CallSendMediaToBIBStartedEvent", make<CCtiApiCallSendMediaToBIBStartedEvent>(), 272, 271, 16},
    {"CallSendMediaToBIBEndedEvent", make<CCtiApiCallSendMediaToBIBEndedEvent>(), 273, 272, 24},
    {"CallMonitorUpdatedEvent", make<CCtiApiCallMonitorUpdatedEvent>(), 276, 275, 24},
    {"CallAnnouncementStartedEvent", make<CCtiApiCallAnnouncementStartedEvent>(), 308, 307, 24},
    {"CallAnnouncementEndedEvent", make<CCtiApiCallAnnouncementEndedEvent>(), 309, 308, 24},
    {"CallAnnouncementErrorEvent", make<CCtiApiCallAnnouncementErrorEvent>(), 310, 309, 20},
    {"CallRecordingFailedEvent", make<CCtiApiCallRecordingFailedEvent>(), 311, 312, 20},
};

TEST(QbeLineEvents, EachObjectIdReachesItsBuilderUnderItsPdu)
{
    for (const Route& r : kRoutes) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<CCtiApiObject> o = r.object();
        // The constructor sets the id. If it were wrong, the object would reach another event's
        // builder, so this is checked before the frame is built.
        EXPECT_EQ(o->mApiObjectID, r.objectId);
        const std::vector<uint8_t> frame = built(*o);
        // The words read next lie in the 32-byte header, so a shorter frame must stop the test
        // here.
        ASSERT_GE(frame.size(), 32u);
        // The PDU is the header word at 16 and the size of the fixed part the word at 24.
        EXPECT_EQ(Qbe::load32(frame.data() + 16), r.pdu);
        EXPECT_EQ(Qbe::load32(frame.data() + 24), r.fixed);
        std::string why;
        // Decoding checks the frame by a second route: the decoder must accept the whole layout
        // and find the same event name from the PDU alone.
        const auto m = qbetest::decode(asString(frame), &why);
        ASSERT_TRUE(m) << why;
        EXPECT_EQ(m->name, r.name);
    }
}

// A handle takes two words in a row, 8 bytes in all.
void handleAt(HandFrame& f, uint32_t at, uint32_t first, uint32_t second)
{
    f.word(at, first);
    f.word(at + 4, second);
}
// A line-call event's handles: line (1, 2) at 32, call (3, 4) at 40.
template <class C>
std::unique_ptr<C> onCall()
{
    auto o = std::make_unique<C>();
    o->mApiLineHandle = CCtiApiLineHandle(1, 2);
    // Set only where the type has this member. Without the requires test the template would not
    // compile for an event that lacks it.
    if constexpr (requires { o->mApiCallHandle; }) o->mApiCallHandle = CCtiApiCallHandle(3, 4);
    return o;
}
// The two handles fill 32 to 48, so an event's own words start at 48. With a fixed size of 16 the
// handles are the whole event.
HandFrame callFrame(uint32_t pdu, uint32_t fixed)
{
    HandFrame f(pdu, fixed);
    handleAt(f, 32, 1, 2);
    handleAt(f, 40, 3, 4);
    return f;
}
// For events without a call handle at 40. That word is then the event's first own value: a reason,
// a status, a transaction id or the first half of a global call handle.
HandFrame lineFrame(uint32_t pdu, uint32_t fixed, uint32_t word40)
{
    HandFrame f(pdu, fixed);
    handleAt(f, 32, 1, 2);
    f.word(40, word40);
    return f;
}
// The caller's reference at refOff leads to a 32-byte element in the variable part, and the
// element holds references to its own three texts.
void packSpeeddial(HandFrame& f, uint32_t refOff, const CCtiApiIntercomSpeeddial& s)
{
    // The element's room is taken before its texts are added, so the element comes first and its
    // texts follow. The frames are compared byte by byte, so another order would change every
    // offset and fail.
    const uint32_t at = reserveZeros(f, 32);
    f.text(at, s.mSpeeddial.c_str());
    f.text(at + 8, s.mSpeeddialName.c_str());
    packWide(f, at + 16, s.mSpeeddialUnicodeName);
    // The size given is that of the element alone; its texts are reached through the element's own
    // references.
    structRef(f, refOff, at, 32);
}
template <class C>
std::unique_ptr<C> speeddials()
{
    auto o = std::make_unique<C>();
    o->mApiLineHandle = CCtiApiLineHandle(1, 2);
    // The two speed dials get different fields: one has the plain texts, the other only the
    // Unicode name. A builder that swapped them would give different bytes, and the fields left
    // unset cover empty texts.
    o->mDBIntercomSpeeddial.mSpeeddial = "5000";
    o->mDBIntercomSpeeddial.mSpeeddialName = "desk";
    // The first character is outside ASCII, so it must go out as a 16-bit unit.
    o->mCurrentIntercomSpeeddial.mSpeeddialUnicodeName = L"\u00c5s";
    return o;
}
// Serves both events with this layout; only the PDU and the override flag differ.
HandFrame speeddialFrame(uint32_t pdu, bool overridden)
{
    // Takes its values from the same helper as the object under test, so the two cannot drift
    // apart.
    const auto o = speeddials<CCtiApiLineInServiceEvent>();
    HandFrame f(pdu, 36);
    handleAt(f, 32, 1, 2);
    // The flag is the last fixed word: the fixed part runs from 32 to 32 + 36 = 68.
    f.word(64, boolWord(overridden));
    // The first element and all its texts must be packed before the second element is started, as
    // the builder writes them in that order.
    packSpeeddial(f, 40, o->mDBIntercomSpeeddial);
    packSpeeddial(f, 52, o->mCurrentIntercomSpeeddial);
    return f;
}
std::unique_ptr<CCtiApiLineSetForwardEvent> forwardEvent(CTI_UINT type, const char* destination)
{
    auto o = std::make_unique<CCtiApiLineSetForwardEvent>();
    // The type carries a line handle of its own beside the inherited one. The value (9, 9) would
    // show in the bytes if the builder took the wrong one.
    o->mApiLineHandle = CCtiApiLineHandle(9, 9);   // the base's: not sent
    o->mLineHandle = CCtiApiLineHandle(1, 2);
    // Two entries are set, but the expected frame has one element. The second entry, with 7777,
    // shows that only the first is sent.
    o->mNumFwdInfo = 2;
    o->mCallForwardInfo[0] = CCtiApiCallForwardInfo{destination, type};
    o->mCallForwardInfo[1] = CCtiApiCallForwardInfo{"7777", 1};
    return o;
}
// Takes the type and destination as they should appear in the bytes, not as the event held them.
// Type 4 without a destination is expected as 5, and type 255 is expected with an empty text even
// when the event held 1234.
HandFrame forwardFrame(uint32_t type, const std::string& destination)
{
    HandFrame f(123, 24);
    handleAt(f, 32, 1, 2);
    // The reference at 40 describes one element of 12 bytes at 56, right behind the 24-byte fixed
    // part.
    arrayRef(f, 40, 56, 12, 1, 12);
    // Room for the element must exist before the type at 56 and the text reference at 60 are
    // written into it. The text itself then starts at 68.
    reserveZeros(f, 12);
    f.word(56, type);
    f.text(60, destination);
    return f;
}
// For events that declare handles of their own beside the inherited ones. The inherited line
// handle gets a value that must not appear in the frame.
template <class C>
std::unique_ptr<C> ownHandles()
{
    auto o = std::make_unique<C>();
    o->mApiLineHandle = CCtiApiLineHandle(9, 9);   // the base's: not sent
    o->mLineHandle = CCtiApiLineHandle(1, 2);
    // Guarded so that events with only a line handle of their own can use this helper too.
    if constexpr (requires { o->mCallHandle; }) o->mCallHandle = CCtiApiCallHandle(3, 4);
    return o;
}
// A frame with its words from 48 on.
HandFrame withWords(HandFrame f, const std::vector<uint32_t>& words)
{
    // The words go to 48, 52 and so on, inside the fixed part that the caller asked for. For
    // example, {16, 1} on a fixed size of 24 fills 48 to 56. The frame comes in by value, so a
    // temporary can be passed and the changed copy returned.
    for (size_t i = 0; i < words.size(); ++i) f.word(48 + 4 * static_cast<uint32_t>(i), words[i]);
    return f;
}

// An object made by make and then changed by change.
template <class C>
MakeObject with(std::function<std::unique_ptr<C>()> make, std::function<void(C&)> change)
{
    // Both functions are copied into the factory, so it stays valid after this call returns. The
    // change is applied to a new object on each call and cannot leak into the next one.
    return [make, change]() -> std::unique_ptr<CCtiApiObject> {
        auto o = make();
        change(*o);
        return o;
    };
}
// The type is named at the call because it cannot be deduced from a lambda; the cases can then
// write their lambda with auto&.
template <class C>
MakeObject onCallWith(std::function<void(C&)> change)
{
    return with<C>(&onCall<C>, change);
}

TEST(QbeLineEvents, BuiltFramesAreTheHandPackedBytes)
{
    using Restoration = CCtiApiLineIntercomSpeeddialRestorationFailedEvent;
    using Park = CCtiApiLineParkStatusEvent;
    using Hunt = CCtiApiLineHuntCallStatusEvent;
    using Monitor = CCtiApiLineMonitorTerminatedEvent;
    using Started = CCtiApiCallMonitoringStartedEvent;
    using Ended = CCtiApiCallMonitoringEndedEvent;
    using Attributes = CCtiApiCallAttributeInfoEvent;
    // One event and client version with the frame that must come out. The expected frame is also a
    // function, so it is packed only when its case runs.
    struct Case {
        const char* name;
        MakeObject object;
        uint32_t version;
        std::function<HandFrame()> expected;
    };
    const Case cases[] = {
        // Line events.
        {"closed: the reason at 40", onCallWith<CCtiApiLineClosedEvent>([](auto& o) { o.mReason = 6; }), 0x100000,
         [] { return lineFrame(47, 12, 6); }},
        {"out of service", onCallWith<CCtiApiLineOutOfServiceEvent>([](auto& o) { o.mReason = 2; }), 0x100000,
         [] { return lineFrame(113, 12, 2); }},
        {"auto-accept status",
         onCallWith<CCtiApiLineChangeAutoAcceptCallStatusEvent>([](auto& o) { o.mAutoAcceptCallStatus = 1; }),
         0x100000, [] { return lineFrame(203, 12, 1); }},
        {"restoration failed: reason 5 is sent as 1", onCallWith<Restoration>([](auto& o) { o.mReason = 5; }),
         0x100000, [] { return lineFrame(227, 12, 1); }},
        {"restoration failed: reason -1 is sent as 1", onCallWith<Restoration>([](auto& o) { o.mReason = -1; }),
         0x100000, [] { return lineFrame(227, 12, 1); }},
        {"restoration failed: reason 0", make<Restoration>(), 0x100000,
         [] {
             // A default event has zero handles and reason 0, so its whole fixed part is zero.
             // Reason 0 is sent unchanged, while 5 and -1 in the cases above both become 1.
             HandFrame f(227, 12);
             return f;
         }},
        {"in service: two speed dials, each element then its items",
         with<CCtiApiLineInServiceEvent>(&speeddials<CCtiApiLineInServiceEvent>,
                                         [](auto& o) { o.mbIntercomSpeeddialOverridden = true; }),
         0x100000, [] { return speeddialFrame(114, true); }},
        {"speed dial changed: the same layout under its own PDU",
         [] { return speeddials<CCtiApiLineIntercomSpeeddialChangedEvent>(); }, 0x80000,
         [] { return speeddialFrame(226, false); }},
        {"forward all on with its destination", [] { return forwardEvent(4, "1234"); }, 0x100000,
         [] { return forwardFrame(4, "1234"); }},
        {"forward on without a destination goes out off", [] { return forwardEvent(4, ""); }, 0x100000,
         [] { return forwardFrame(5, ""); }},
        {"an unset forward type goes out as held, without a destination", [] { return forwardEvent(255, "1234"); },
         0x100000, [] { return forwardFrame(255, ""); }},
        {"park status: its own line handle, strings in order",
         with<Park>(&ownHandles<Park>,
                    [](auto& o) {
                        o.mglobalCallHandle = CCtiApiGlobalCallHandle(5, 6);
                        o.mtransactionId = "tx";
                        o.mLineParkStatus = 2;
                        o.mParkSlotDN = "7000";
                        o.mParkedPartyDN = "1000";
                        o.mParkedPartyPartition = "PP";
                        o.mExisting = true;
                    }),
         0x100000,
         [] {
             // The 5 is the first half of the global call handle at 40 and the 6 below its second
             // half.
             HandFrame f = lineFrame(254, 64, 5);
             f.word(44, 6);
             f.word(56, 2);
             f.word(92, 0xFFFFFFFF);
             // The texts are packed in the order of their references: 48, 60, 68, 76, 84. The
             // words at 56 and 92 lie in the fixed part, so they may be written first without
             // moving any text.
             f.text(48, "tx");
             f.text(60, "7000");
             // The event never sets this text. An empty text still has a reference and one NUL
             // byte in the variable part, so leaving it out would shift the texts behind it.
             f.text(68, "");
             f.text(76, "1000");
             f.text(84, "PP");
             return f;
         }},
        {"hunt call status",
         with<Hunt>(&ownHandles<Hunt>,
                    [](auto& o) {
                        o.mHLCallDisposition = static_cast<CtiApiHuntListCallDispositionType>(3);
                        o.mCallRerouteDN = "2000";
                        o.mCallReroutePartition = "RP";
                    }),
         0x100000,
         [] {
             // The disposition is the word at 48. The two references at 52 and 60 end at 68, which
             // is where the fixed size of 36 ends.
             HandFrame f = withWords(callFrame(255, 36), {3});
             f.text(52, "2000");
             f.text(60, "RP");
             return f;
         }},
        {"monitor terminated",
         with<Monitor>(&ownHandles<Monitor>,
                       [](auto& o) {
                           o.mTransactionId = 11;
                           o.mCause = 16;
                           o.mTargetDN = "3000";
                           o.mTargetCallHandle = CCtiApiCallHandle(3, 4);
                           o.mOrigSupervisorDeviceName = "SEP9";
                       }),
         0x100000,
         [] {
             HandFrame f = lineFrame(265, 48, 11);
             f.word(44, 16);
             // The target's call handle sits between the references at 56 and 72. Being fixed
             // data, it does not affect the order of the texts.
             handleAt(f, 64, 3, 4);
             f.text(48, "3000");
             f.text(56, "");
             f.text(72, "SEP9");
             return f;
         }},
        // Call events.
        {"ring", [] { return onCall<CCtiApiLineCallRingEvent>(); }, 0x100000, [] { return callFrame(87, 16); }},
        {"recording started", [] { return onCall<CCtiApiCallRecordingStartedEvent>(); }, 0x100000,
         [] { return callFrame(239, 16); }},
        {"media to the bridge started", [] { return onCall<CCtiApiCallSendMediaToBIBStartedEvent>(); }, 0x100000,
         [] { return callFrame(271, 16); }},
        {"existing calls completed: the line alone", [] { return onCall<CCtiApiExistingCallCompletedEvent>(); },
         0x100000,
         [] {
             // The fixed part ends behind the line handle at 40, so a call handle has no place in
             // this frame.
             HandFrame f(204, 8);
             handleAt(f, 32, 1, 2);
             return f;
         }},
        {"play DTMF completed: request id and result",
         onCallWith<CCtiApiLineCallPlayDTMFCompletedEvent>([](auto& o) {
             o.mApiRequestID = 77;
             o.mApiResult = 0x8CCC0001;
         }),
         0x100000, [] { return withWords(callFrame(106, 24), {77, 0x8CCC0001}); }},
        {"the pound key is 15", onCallWith<CCtiApiLineCallDTMFEvent>([](auto& o) { o.mDigit = 15; }), 0x100000,
         [] { return withWords(callFrame(86, 20), {15}); }},
        {"tone changed",
         onCallWith<CCtiApiLineCallToneChangedEvent>([](auto& o) {
             // Four different values, so two words in the wrong order cannot go unnoticed.
             o.mTone = 36;
             o.mFeatureId = 5;
             o.mCodeRequired = 2;
             o.mToneDirection = 1;
         }),
         0x100000, [] { return withWords(callFrame(89, 32), {36, 5, 2, 1}); }},
        {"hold reversion sends its own handles", [] { return ownHandles<CCtiApiLineCallHoldReversionEvent>(); },
         0x100000, [] { return callFrame(223, 16); }},
        {"monitoring started with its tone direction for a 12.0 client",
         onCallWith<Started>([](auto& o) {
             // 0xC0000 is version 12, which gets the direction in the word at 52. The next case
             // builds the same event for version 11: the word is still there, but holds 0, so the
             // frame keeps its size.
             o.mMonitorMode = 1;
             o.mActiveToneDirection = 2;
         }),
         0xC0000, [] { return withWords(callFrame(237, 24), {1, 2}); }},
        {"monitoring started without it for an 11.0 client",
         onCallWith<Started>([](auto& o) {
             o.mMonitorMode = 1;
             o.mActiveToneDirection = 2;
         }),
         0xB0000, [] { return withWords(callFrame(237, 24), {1, 0}); }},
        {"monitoring ended for an 11.0 client",
         onCallWith<Ended>([](auto& o) {
             // Only the direction depends on the version. Mode, cause and clear type go out to an
             // 11.0 client too, with the fourth word left 0.
             o.mMonitorMode = 1;
             o.mCause = 16;
             o.mClearType = 1;
             o.mActiveToneDirection = 2;
         }),
         0xB0000, [] { return withWords(callFrame(238, 32), {1, 16, 1, 0}); }},
        {"monitoring ended for a 12.0 client", onCallWith<Ended>([](auto& o) { o.mActiveToneDirection = 2; }),
         0xC0000, [] { return withWords(callFrame(238, 32), {0, 0, 0, 2}); }},
        {"monitor updated",
         onCallWith<CCtiApiCallMonitorUpdatedEvent>([](auto& o) {
             // Unlike the started and ended events, this one sends its direction to an 11.0 client
             // as well.
             o.mMonitorMode = 2;
             o.mActiveToneDirection = 1;
         }),
         0xB0000, [] { return withWords(callFrame(275, 24), {2, 1}); }},
        {"recording ended",
         onCallWith<CCtiApiCallRecordingEndedEvent>([](auto& o) {
             o.mCause = 16;
             o.mClearType = 1;
         }),
         0x100000, [] { return withWords(callFrame(240, 24), {16, 1}); }},
        {"recording failed", onCallWith<CCtiApiCallRecordingFailedEvent>([](auto& o) { o.mCause = 41; }), 0x100000,
         [] { return withWords(callFrame(312, 20), {41}); }},
        {"media to the bridge ended",
         onCallWith<CCtiApiCallSendMediaToBIBEndedEvent>([](auto& o) {
             // True goes out as all bits set, not as 1; the clear type beside it is a plain
             // number.
             o.mbSuccess = true;
             o.mClearType = 1;
         }),
         0x100000, [] { return withWords(callFrame(272, 24), {0xFFFFFFFF, 1}); }},
        {"announcement started: one zero byte beyond the id",
         onCallWith<CCtiApiCallAnnouncementStartedEvent>([](auto& o) { o.mAnnId = "abc"; }), 0x100000,
         [] {
             HandFrame f = callFrame(307, 24);
             // Five bytes are stored but the reference states a size of 4, so the last zero is not
             // counted. The length 5 has to be given, as a plain literal would end at its first
             // NUL.
             f.textSized(48, std::string("abc\0\0", 5), 4);
             return f;
         }},
        {"announcement ended", onCallWith<CCtiApiCallAnnouncementEndedEvent>([](auto& o) { o.mCause = 3; }),
         0x100000, [] { return withWords(callFrame(308, 24), {0, 3}); }},
        {"announcement error", onCallWith<CCtiApiCallAnnouncementErrorEvent>([](auto& o) { o.mCause = 4; }),
         0x100000, [] { return withWords(callFrame(309, 20), {4}); }},
        {"orphan status", onCallWith<CCtiApiCallOrphanStatusEvent>([](auto& o) { o.mOrphanStatus = 1; }), 0x100000,
         [] { return withWords(callFrame(266, 20), {1}); }},
        {"feature cancelled: the consult call at 48",
         onCallWith<CCtiApiCallFeatureCancelledEvent>(
             [](auto& o) { o.mCancelledCallHandle = CCtiApiCallHandle(3, 8); }),
         0x100000, [] { return withWords(callFrame(251, 24), {3, 8}); }},
        {"security status sends its own handles",
         with<CCtiApiCallSecurityStatusUpdateEvent>(
             &ownHandles<CCtiApiCallSecurityStatusUpdateEvent>,
             [](auto& o) { o.mOverallCallSecurityStatus = static_cast<CtiOverallCallSecurityStatus>(3); }),
         0x100000, [] { return withWords(callFrame(245, 20), {3}); }},
        {"call present: true is all bits",
         with<CCtiApiCallPresentEvent>(&ownHandles<CCtiApiCallPresentEvent>,
                                       [](auto& o) { o.mbCallPresentable = true; }),
         0x100000, [] { return withWords(callFrame(249, 20), {0xFFFFFFFF}); }},
        {"call present: false is 0", [] { return ownHandles<CCtiApiCallPresentEvent>(); }, 0x100000,
         [] { return withWords(callFrame(249, 20), {0}); }},
        {"attribute info: the monitor mode is not sent",
         onCallWith<Attributes>([](auto& o) {
             o.mCallAttributeType = 3;
             o.mCallID = 77;
             o.mDN = "1000";
             o.mPartition = "P";
             o.mDeviceName = "SEP1";
             o.mbExistingCall = true;
             o.mTransactionId = 5;
             // The 9 appears nowhere in the expected frame, so sending this field by mistake would
             // fail the comparison.
             o.mMonitorMode = 9;
             o.mActiveToneDirection = 2;
             o.mCallRecordingType = 4;
             o.mForkingDeviceType = 1;
             o.mForkingDeviceName = "fork";
             o.mProtocolReferenceGUID = "guid";
             o.mForkingClusterID = "cl";
         }),
         0x100000,
         [] {
             HandFrame f = withWords(callFrame(241, 92), {3, 77});
             // These five words lie between the references at 72 and 100. True is again all bits
             // set.
             f.word(80, 0xFFFFFFFF);
             f.word(84, 5);
             f.word(88, 2);
             f.word(92, 4);
             f.word(96, 1);
             // Six texts in the order of their references. The fixed size of 92 ends at 124, so
             // the first text starts there.
             f.text(56, "1000");
             f.text(64, "P");
             f.text(72, "SEP1");
             f.text(100, "fork");
             f.text(108, "guid");
             f.text(116, "cl");
             return f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares every byte, header and sizes included, so a difference in padding, order or an
        // unsent field fails the case that names it.
        EXPECT_EQ(built(*c.object(), c.version), c.expected().b);
    }
}

// Sizes the layouts state, read off the built frames.
TEST(QbeLineEvents, TheStatedSizes)
{
    const std::vector<uint8_t> inService = built(CCtiApiLineInServiceEvent());
    // With empty texts, each speed dial takes its 32-byte element, two single NULs and one
    // two-byte zero unit, 36 bytes in all. Two of them make 72.
    EXPECT_EQ(Qbe::load32(inService.data() + 28), 72u);
    // The second reference points behind the first speed dial: 68 + 36 = 104.
    EXPECT_EQ(Qbe::load32(inService.data() + 52), 104u);
    // Equal objects give frames that differ only in the PDU.
    std::vector<uint8_t> a = built(*speeddials<CCtiApiLineInServiceEvent>()),
                         b = built(*speeddials<CCtiApiLineIntercomSpeeddialChangedEvent>());
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(Qbe::load32(b.data() + 16), 226u);
    // The PDU is set back to 114 so that the comparison covers all the other bytes.
    Qbe::store32(b.data() + 16, 114);
    EXPECT_EQ(a, b);

    // 56 bytes of header and fixed part, the 12-byte element and the text with its NUL: 56 + 12 +
    // 5 = 73. With an empty text the sum is 69.
    EXPECT_EQ(built(*forwardEvent(4, "1234")).size(), 73u);
    EXPECT_EQ(built(*forwardEvent(4, "")).size(), 69u);
    EXPECT_EQ(built(*forwardEvent(255, "")).size(), 69u);

    const std::vector<uint8_t> park = built(CCtiApiLineParkStatusEvent());
    // The fixed part ends at 32 + 64 = 96, and five empty texts add one NUL each.
    EXPECT_EQ(park.size(), 101u);
    EXPECT_EQ(Qbe::load32(park.data() + 28), 5u);

    // A fixed part of 16 holds just the two handles, so these frames end at 32 + 16 = 48 with no
    // variable part.
    for (const Route& r : kRoutes)
        if (r.fixed == 16) {
            SCOPED_TRACE(r.name);
            EXPECT_EQ(built(*r.object()).size(), 48u);
        }
    EXPECT_EQ(built(CCtiApiExistingCallCompletedEvent()).size(), 40u);
    EXPECT_EQ(built(CCtiApiLineClosedEvent()).size(), 44u);
    // The client version changes what the direction word holds, never the size of the fixed part.
    for (uint32_t version : {0xB0000u, 0xC0000u, 0x80000u}) {
        EXPECT_EQ(Qbe::load32(built(CCtiApiCallMonitoringStartedEvent(), version).data() + 24), 24u);
        EXPECT_EQ(Qbe::load32(built(CCtiApiCallMonitoringEndedEvent(), version).data() + 24), 32u);
    }

    CCtiApiCallAnnouncementStartedEvent announcement;
    announcement.mAnnId = "abc";
    const std::vector<uint8_t> ann = built(announcement);
    // The id starts at 32 + 24 = 56. Its reference says 4 bytes, the variable part holds 5, and so
    // the frame ends at 61.
    EXPECT_EQ(Qbe::load32(ann.data() + 48), 56u);
    EXPECT_EQ(Qbe::load32(ann.data() + 52), 4u);
    EXPECT_EQ(Qbe::load32(ann.data() + 28), 5u);
    EXPECT_EQ(ann.size(), 61u);

    const std::vector<uint8_t> attributes = built(CCtiApiCallAttributeInfoEvent());
    // The fixed part ends at 124, and six empty texts of one NUL each give 130.
    EXPECT_EQ(attributes.size(), 130u);
    const uint32_t refs[] = {56, 64, 72, 100, 108, 116};
    for (uint32_t i = 0; i < 6; ++i) {
        // Each text is a single byte, so the offsets go up by one: 124 for the first and 129 for
        // the last.
        EXPECT_EQ(Qbe::load32(attributes.data() + refs[i]), 124 + i);
        EXPECT_EQ(Qbe::load32(attributes.data() + refs[i] + 4), 1u);
    }
}

// Two builders say on entry that they run, at every mask.
TEST(QbeLineEvents, TwoBuildersTraceTheirEntry)
{
    std::vector<std::pair<uint32_t, std::string>> seen;
    // The lambda given to setSink captures nothing, so it reaches the local vector through this
    // static pointer. The pointer is assigned in a separate statement because a static's
    // initializer runs only once, and a repeated test would otherwise keep the old address.
    static std::vector<std::pair<uint32_t, std::string>>* sink;
    sink = &seen;
    QbeTrace::setSink([](uint32_t mask, const char* line) {
        // rfind with position 0 matches only at the start of the line, so trace lines from
        // elsewhere are ignored.
        if (std::string(line).rfind("CQBEBuilder::build_", 0) == 0) sink->emplace_back(mask, line);
    });
    built(CCtiApiLineCallHoldReversionEvent());
    built(CCtiApiCallSecurityStatusUpdateEvent());
    // The sink must be removed before seen goes out of scope, or a later trace line would write to
    // a destroyed vector.
    QbeTrace::setSink(nullptr);
    const std::vector<std::pair<uint32_t, std::string>> expected = {
        {0x0FFFFFFF, "CQBEBuilder::build_LineCallHoldReversionEvent()"},
        {0x0FFFFFFF, "CQBEBuilder::build_CallSecurityStatusUpdateEvent()"}};
    // Compares order and number as well: one line from each builder, in the order of the two
    // calls.
    EXPECT_EQ(seen, expected);
}

}  // namespace
