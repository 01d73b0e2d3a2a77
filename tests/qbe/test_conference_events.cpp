// Conference, transfer and barge events against frames packed by hand, the
// participants a conference-state event leaves out as equal to the changed
// one, and counts cut at the room of their lists.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/qbe/QbeMessages.h"
#include "tests/qbe/QbeEventFrames.h"

namespace {

// Compares conference, transfer and barge event frames byte for byte with frames packed by hand at
// stated offsets. A filler makes the event object, a packer lays out the expected frame from that
// object, and built turns the same object into the bytes under test. Because whole buffers are
// compared, a packer must append its variable-length items in the order the encoder does; correct
// offsets in the fixed part are not enough. Some packers write handles as plain numbers instead of
// reading them from the object, so such a value has to be changed in the filler and the packer
// together.
std::string asString(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Line, call and global call handles share this shape: two consecutive words, 8 bytes in all, with
// the handler or mDorvaneId part first. A line handle (1, 2) at 32 fills 32 to 39, so the next
// field starts at 40.
void handleAt(HandFrame& f, uint32_t at, uint32_t first, uint32_t second)
{
    f.word(at, first);
    f.word(at + 4, second);
}
// A text reference takes 8 bytes of the fixed part, so one hunt member takes 16. Packed at 204,
// its number is referenced at 204 and its partition at 212, and the next member can start at 220.
void packHunt(HandFrame& f, uint32_t at, const CtiApiHuntMemberInfo& h)
{
    f.text(at, h.mDn.c_str());
    f.text(at + 8, h.mPartition.c_str());
}
// A controller or requestor: its unmodified number, name, wide name, locale
// and number element, at their offsets; the items in the order given.
struct PersonAt {
    // The steps between these offsets follow the size of what each refers to: 8 bytes for the
    // number and for the name, 16 for the wide name, 4 for the locale and 12 for the number
    // element. {68, 76, 84, 100, 104} thus runs without a gap up to 116, while {44, 52, 88, 104,
    // 108} leaves 60 to 87 free for the handles, call types and remote-in-use word of a transfer.
    uint32_t number, name, wide, locale, element;
};
// Says which text is appended first behind the fixed part. The offsets of the two references do
// not depend on it; the values stored in them do.
enum class Order { NumberFirst, NameFirst };
// The locale is a plain word, so it may be written at any point. The other four calls append data,
// and their order here becomes the order of bytes in the frame: the two texts as order says, then
// the wide name, then what the number element refers to. The number text is the unmodified number.
void packPerson(HandFrame& f, const CCtiApiPartyDnInfo& dn, const CCtiApiPartyDisplayNameInfo& name,
                const PersonAt& at, Order order)
{
    f.word(at.locale, name.userLocale);
    if (order == Order::NumberFirst) f.text(at.number, dn.unmodifiedDn.c_str());
    f.text(at.name, name.displayName.c_str());
    if (order == Order::NameFirst) f.text(at.number, dn.unmodifiedDn.c_str());
    packWide(f, at.wide, name.unicodeDisplayName);
    packPartyDn(f, at.element, dn);
}
template <class L>
void packHandles(HandFrame& f, uint32_t refOff, const L& list, uint32_t count)
{
    // The lists in these events hold 16 handles, and a larger count is cut before the list is
    // read: 20 gives 16 handles, 128 bytes and a stated count of 16. The block is reserved in one
    // piece and then filled, so the handles lie next to each other. With a count of 0 the
    // reference still states the element size of 8.
    const uint32_t m = std::min<uint32_t>(count, 16);
    const uint32_t at = reserveZeros(f, 8 * m);
    for (uint32_t i = 0; i < m; ++i) handleAt(f, at + 8 * i, list[i].mDorvaneId, list[i].mCallLegId);
    arrayRef(f, refOff, at, 8 * m, m, 8);
}

// ---- conference state

using ConfState = CCtiApiLineCallConferenceStateChangedEvent;

std::unique_ptr<ConfState> confStateFilled(uint32_t participants)
{
    // The 16 other entries are filled whatever count is asked for, so a test with a count of 20 or
    // 0 shows how many are taken, not how many were set. The numbers 40, 41 and 42 for the changed
    // participant, controller and requestor stay clear of 0 to 15, so no other entry equals the
    // changed one until a test makes it so.
    auto o = std::make_unique<ConfState>();
    o->mApiLineHandle = CCtiApiLineHandle(99, 99);   // the base's: not sent
    o->mLineHandle = CCtiApiLineHandle(1, 2);
    o->mCallHandle = CCtiApiCallHandle(3, 4);
    o->mConferenceStateChangedId = 17;
    o->mGlobalCallHandle = CCtiApiGlobalCallHandle(5, 6);
    o->mConfActionFlag = 1;
    o->mChangedParticipantInfo = participant(40);
    o->mNumberOfParticipant = participants;
    for (uint32_t i = 0; i < 16; ++i) o->mOtherParticipantsInfo[i] = participant(static_cast<int>(i));
    o->mControllerParticipantInfo = participant(41);
    o->mCallReason = 8;
    o->mbPrivacy = true;
    o->mControllerDeviceName = "ctrlDev";
    o->mNumberOfIdleCallHandles = 2;
    o->mIdleCallHandle[0] = CCtiApiCallHandle(1, 50);
    o->mIdleCallHandle[1] = CCtiApiCallHandle(1, 51);
    o->mRequestorParticipantInfo = participant(42);
    o->mRequestorDeviceName = "reqDev";
    o->mLocalConferenceBridgeId = "b1";
    o->mLocalConferenceBridgeName = "bridge";
    o->mbAdvanceAdhocConferenceEnabled = true;
    o->mLocalConferenceBridgePartition = "BP";
    return o;
}

// sent: the indexes of the other participants that go out.
HandFrame confStateFrame(const ConfState& o, const std::vector<uint32_t>& sent, uint32_t action)
{
    // The header takes 32 bytes, so a fixed part of 156 ends at 188, right behind the last
    // reference at 180. The action is a parameter because the word sent is not a copy of
    // mConfActionFlag: the cases below expect 4 to go out as 3, and both 3 and 0 as 2.
    HandFrame f(107, 156);
    handleAt(f, 32, o.mLineHandle.mCtiHandlerId, o.mLineHandle.mApiLineId);
    handleAt(f, 40, o.mCallHandle.mDorvaneId, o.mCallHandle.mCallLegId);
    f.word(48, o.mConferenceStateChangedId);
    handleAt(f, 52, o.mGlobalCallHandle.mDorvaneId, o.mGlobalCallHandle.mCallId);
    f.word(60, action);
    f.word(104, o.mCallReason);
    f.word(108, boolWord(o.mbRemoteInUse));
    f.word(112, boolWord(o.mbPrivacy));
    f.word(176, boolWord(o.mbAdvanceAdhocConferenceEnabled));
    const uint32_t n = static_cast<uint32_t>(sent.size());
    // The changed participant, the others and the controller form one block of 104-byte elements.
    // With three others it is 520 bytes: the changed one at 0, the others at 104, 208 and 312, the
    // controller at 416. With none, the controller sits at 104. The whole block is reserved before
    // a participant is packed, because packing appends texts, and these must land behind the last
    // element.
    const uint32_t at = reserveZeros(f, 104 * (n + 2));
    f.word(64, at);
    f.word(68, 104);
    f.word(72, 104);
    // The four words of an array reference are offset, byte size, count and element size, which
    // puts the count of other participants at 84, where the test of the frame limit reads it.
    arrayRef(f, 76, at + 104, 104 * n, n, 104);
    f.word(92, at + 104 * (n + 1));
    f.word(96, 104);
    f.word(100, 104);
    packParticipant(f, at, o.mChangedParticipantInfo);
    for (uint32_t i = 0; i < n; ++i) packParticipant(f, at + 104 * (i + 1), o.mOtherParticipantsInfo[sent[i]]);
    packParticipant(f, at + 104 * (n + 1), o.mControllerParticipantInfo);
    f.text(116, o.mControllerDeviceName.c_str());
    packHandles(f, 124, o.mIdleCallHandle, o.mNumberOfIdleCallHandles);
    // The requestor is not part of the block above. Its element is reserved after the controller's
    // device name and the idle handles, so moving this up would shift the bytes that follow.
    const uint32_t requestor = reserveZeros(f, 104);
    packParticipant(f, requestor, o.mRequestorParticipantInfo);
    f.word(140, requestor);
    f.word(144, 104);
    f.word(148, 104);
    f.text(152, o.mRequestorDeviceName.c_str());
    f.text(160, o.mLocalConferenceBridgeId.c_str());
    f.text(168, o.mLocalConferenceBridgeName.c_str());
    f.text(180, o.mLocalConferenceBridgePartition.c_str());
    return f;
}

// Entry 1 made equal to the changed participant but for what change says.
std::unique_ptr<ConfState> withTwin(const std::function<void(CCtiApiParticipantInfo&)>& change)
{
    // The twin sits between two entries with other values, so leaving it out gives {0, 2} and also
    // shows that entry 2 moves up. The copy is taken here: what a test later does to the changed
    // participant does not reach the twin, which is why the URL cases set the type on both sides.
    auto o = confStateFilled(3);
    o->mOtherParticipantsInfo[1] = o->mChangedParticipantInfo;
    change(o->mOtherParticipantsInfo[1]);
    return o;
}
void sipUrls(ConfState& o, CtiApiTransType transport, unsigned port)
{
    // Both participants first get the same URL, then the twin alone gets the given transport and
    // port. The loop has to come first, since it would otherwise put 5060 back over the port under
    // test.
    for (CCtiApiParticipantInfo* p : {&o.mChangedParticipantInfo, &o.mOtherParticipantsInfo[1]}) {
        p->mParticipantDnInfo.url.urlType = CTI_SIP_URL;
        p->mParticipantDnInfo.url.user = "al";
        p->mParticipantDnInfo.url.host = "h";
        p->mParticipantDnInfo.url.port = 5060;
    }
    o.mOtherParticipantsInfo[1].mParticipantDnInfo.url.transport = transport;
    o.mOtherParticipantsInfo[1].mParticipantDnInfo.url.port = port;
}

TEST(QbeConferenceEvents, AConferenceStateLeavesOutTheChangedParticipant)
{
    using P = CCtiApiParticipantInfo&;
    // sent lists the indexes of the other participants expected in the frame, in order; action is
    // the word expected at 60, after its translation from mConfActionFlag.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ConfState>()> object;
        std::vector<uint32_t> sent;
        uint32_t action;
    };
    const Case cases[] = {
        {"no entry equal: all three", [] { return confStateFilled(3); }, {0, 1, 2}, 1},
        {"entry 1 equal but for its hunt member",
         [] { return withTwin([](P p) { p.mPartyHuntMemberInfo.mDn = "other"; }); }, {0, 2}, 1},
        {"a name differing in case is another participant",
         [] { return withTwin([](P p) { p.mParticipantName.displayName = "NAME40"; }); }, {0, 1, 2}, 1},
        {"a number differing in case is another participant",
         [] {
             auto o = withTwin([](P p) { p.mParticipantDnInfo.dn = "N40"; });
             return o;
         },
         {0, 1, 2}, 1},
        {"a wide name differing in one unit",
         [] { return withTwin([](P p) { p.mParticipantName.unicodeDisplayName = L"w?"; }); }, {0, 1, 2}, 1},
        {"SIP URLs differing in transport only",
         [] {
             // The empty change leaves an exact twin, so the URL set by sipUrls is the only
             // difference. A different transport does not keep the twin in the frame, whereas port
             // 5061 against 5060 in the next case does.
             auto o = withTwin([](P) {});
             sipUrls(*o, CTI_TRANSPORT_TLS, 5060);
             return o;
         },
         {0, 2}, 1},
        {"SIP URLs differing in port",
         [] {
             auto o = withTwin([](P) {});
             sipUrls(*o, CTI_TRANSPORT_UNKNOWN, 5061);
             return o;
         },
         {0, 1, 2}, 1},
        {"TEL URLs compare the user only",
         [] {
             auto o = withTwin([](P p) {
                 p.mParticipantDnInfo.url.urlType = CTI_TEL_URL;
                 p.mParticipantDnInfo.url.host = "elsewhere";
             });
             o->mChangedParticipantInfo.mParticipantDnInfo.url.urlType = CTI_TEL_URL;
             return o;
         },
         {0, 2}, 1},
        {"no URL on either side: equal whatever they hold",
         [] {
             auto o = withTwin([](P p) {
                 p.mParticipantDnInfo.url.urlType = CTI_NO_URL;
                 p.mParticipantDnInfo.url.user = "x";
             });
             o->mChangedParticipantInfo.mParticipantDnInfo.url.urlType = CTI_NO_URL;
             return o;
         },
         {0, 2}, 1},
        {"a URL of an unknown type is never equal",
         [] {
             // The twin holds the same data as the changed participant, the type 7 included, and
             // is still sent. Equality therefore needs a URL type the comparison knows, not just
             // equal fields.
             auto o = withTwin([](P p) { p.mParticipantDnInfo.url.urlType = static_cast<CtiApiUrlType>(7); });
             o->mChangedParticipantInfo.mParticipantDnInfo.url.urlType = static_cast<CtiApiUrlType>(7);
             return o;
         },
         {0, 1, 2}, 1},
        {"20 participants: entries 0 to 15",
         [] { return confStateFilled(20); }, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 1},
        {"no participant: the controller follows the changed one",
         [] {
             // The 16 entries are filled even here, so this also shows that a count of 0 keeps
             // them out of the frame.
             auto o = confStateFilled(0);
             o->mConfActionFlag = 4;
             return o;
         },
         {}, 3},
        {"remove all goes out as removed",
         [] {
             auto o = confStateFilled(1);
             o->mConfActionFlag = 3;
             return o;
         },
         {0}, 2},
        {"no action goes out as removed",
         [] {
             auto o = confStateFilled(1);
             o->mConfActionFlag = 0;
             // This case also covers the idle handles: 20 are stated, the list is filled to its
             // end, and 16 are expected.
             o->mNumberOfIdleCallHandles = 20;
             for (auto& h : o->mIdleCallHandle) h = CCtiApiCallHandle(2, 7);
             return o;
         },
         {0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto o = c.object();
        EXPECT_EQ(built(*o), confStateFrame(*o, c.sent, c.action).b);
    }
}

// Sixteen other participants at full length need about 29 KB: the last are
// left out with a trace line; the changed participant, the controller, the
// requestor and every item after the participants are still sent.
TEST(QbeConferenceEvents, AConferenceStateLeavesOutTheParticipantsThatDoNotFit)
{
    TraceRecorder trace;
    auto o = confStateFilled(16);
    for (uint32_t i = 0; i < 16; ++i) o->mOtherParticipantsInfo[i] = fullParticipant(static_cast<int>(i));
    o->mChangedParticipantInfo = fullParticipant(40);
    o->mControllerParticipantInfo = fullParticipant(41);
    o->mRequestorParticipantInfo = fullParticipant(42);
    o->mNumberOfIdleCallHandles = 16;
    o->mLocalConferenceBridgePartition = std::string(64, 'z').c_str();
    const std::vector<uint8_t> b = built(*o);
    ASSERT_FALSE(b.empty());
    EXPECT_LE(b.size(), 16384u);
    // How many participants fit depends on their packed size, so the number is read from the frame
    // instead of being fixed here. The two bounds keep the test meaningful: 0 would mean that the
    // list was dropped whole, 16 that nothing had to be left out.
    const uint32_t n = Qbe::load32(b.data() + 84);
    EXPECT_GT(n, 0u);
    EXPECT_LT(n, 16u);
    EXPECT_TRUE(trace.has(std::to_string(16 - n) + " of 16 other participants left out so the frame fits"));
    EXPECT_FALSE(trace.has("cut at"));
    std::vector<uint32_t> sent;
    // Participants are dropped from the end of the list, so the ones kept are 0 to n - 1.
    for (uint32_t i = 0; i < n; ++i) sent.push_back(i);
    EXPECT_EQ(b, confStateFrame(*o, sent, 1).b);
    std::string why;
    // The comparison above relies on the packer of this file; decoding checks separately that the
    // references hold together. Both texts read below lie behind the participants, where a frame
    // that ran out of room would have lost them first.
    const auto m = qbetest::decode(asString(b), &why);
    ASSERT_TRUE(m) << why;
    EXPECT_EQ(m->text("mLocalConferenceBridgePartition"), std::string(64, 'z'));
    EXPECT_EQ(m->text("mRequestorParticipantInfo.mBridgeParticipantID"), std::string(256, 'b'));
}

// ---- the other events

std::unique_ptr<CCtiApiLineCallConferenceStartedEvent> confStarted(uint32_t secondary)
{
    auto o = std::make_unique<CCtiApiLineCallConferenceStartedEvent>();
    o->mApiLineHandle = CCtiApiLineHandle(1, 2);
    o->mTransactionId = 9;
    fillParty(o->mControllerNumber, o->mControllerName, 0);
    // Has to follow fillParty, which sets the number. The text marks a field that must stay out of
    // the frame, and the end of the last test searches the bytes for it.
    o->mControllerNumber.dn = "not sent";
    o->mControllerDeviceName = "ctrlDev";
    fillParty(o->mRequestorNumber, o->mRequestorName, 1);
    o->mRequestorDeviceName = "reqDev";
    o->mbRemoteInUse = true;
    o->mPrimaryGlobalCallHandle = CCtiApiGlobalCallHandle(5, 6);
    o->mSecondaryCallGcIdCount = secondary;
    for (uint32_t i = 0; i < 16; ++i) {
        o->mSecondaryCallGcId[i] = CCtiApiGlobalCallHandle(5, 60 + i);
        // Gives 1, 2, 4 and so on up to 128, then starts again at index 8, so two neighbouring
        // types that changed places would show.
        o->mSecondaryCallTypes[i] = 1u << (i % 8);
    }
    o->mPrimaryCallType = 2;
    o->mControllerHuntMemberInfo = {"hc", "hcp"};
    o->mRequestorHuntMemberInfo = {"hr", "hrp"};
    return o;
}
HandFrame confStartedFrame(const CCtiApiLineCallConferenceStartedEvent& o)
{
    // One cut count serves both arrays, the handles and their types. For 20 calls they take 128
    // and 64 bytes.
    const uint32_t k = std::min<uint32_t>(o.mSecondaryCallGcIdCount, 16);
    HandFrame f(169, 204);
    handleAt(f, 32, 1, 2);
    f.word(40, o.mTransactionId);
    f.word(84, boolWord(o.mbRemoteInUse));
    f.word(104, o.mControllerName.userLocale);
    f.word(136, o.mPrimaryCallType);
    f.word(172, o.mRequestorName.userLocale);
    // packPerson does not fit here. The secondary handles lie between the controller's name and
    // its wide name, and the call types lie between the same two items of the requestor.
    f.text(44, o.mControllerNumber.unmodifiedDn.c_str());
    f.text(52, o.mControllerName.displayName.c_str());
    handleAt(f, 60, o.mPrimaryGlobalCallHandle.mDorvaneId, o.mPrimaryGlobalCallHandle.mCallId);
    uint32_t at = reserveZeros(f, 8 * k);
    for (uint32_t i = 0; i < k; ++i) handleAt(f, at + 8 * i, o.mSecondaryCallGcId[i].mDorvaneId, o.mSecondaryCallGcId[i].mCallId);
    arrayRef(f, 68, at, 8 * k, k, 8);
    packWide(f, 88, o.mControllerName.unicodeDisplayName);
    packPartyDn(f, 108, o.mControllerNumber);
    f.text(120, o.mRequestorNumber.unmodifiedDn.c_str());
    f.text(128, o.mRequestorName.displayName.c_str());
    at = reserveZeros(f, 4 * k);
    for (uint32_t i = 0; i < k; ++i) f.word(at + 4 * i, o.mSecondaryCallTypes[i]);
    arrayRef(f, 140, at, 4 * k, k, 4);
    packWide(f, 156, o.mRequestorName.unicodeDisplayName);
    packPartyDn(f, 176, o.mRequestorNumber);
    f.text(188, o.mControllerDeviceName.c_str());
    f.text(196, o.mRequestorDeviceName.c_str());
    packHunt(f, 204, o.mControllerHuntMemberInfo);
    packHunt(f, 220, o.mRequestorHuntMemberInfo);
    return f;
}

std::unique_ptr<CCtiApiLineCallConferenceEndedEvent> confEnded()
{
    auto o = std::make_unique<CCtiApiLineCallConferenceEndedEvent>();
    o->mApiLineHandle = CCtiApiLineHandle(1, 2);
    o->mTransactionId = 9;
    fillParty(o->mControllerNumber, o->mControllerName, 0);
    o->mControllerDeviceName = "ctrlDev";
    fillParty(o->mRequestorNumber, o->mRequestorName, 1);
    o->mbSuccess = true;
    o->mNumberOfIdleCallHandles = 3;
    for (uint32_t i = 0; i < 16; ++i) o->mIdleCallHandle[i] = CCtiApiCallHandle(2, 70 + i);
    // The controller's hunt member is left empty on purpose of coverage: the frame then holds a
    // filled and an empty one.
    o->mRequestorHuntMemberInfo = {"hr", "hrp"};
    return o;
}
HandFrame confEndedFrame(const CCtiApiLineCallConferenceEndedEvent& o)
{
    HandFrame f(170, 180);
    handleAt(f, 32, 1, 2);
    f.word(40, o.mTransactionId);
    f.word(44, boolWord(o.mbSuccess));
    f.word(48, boolWord(o.mbRemoteInUse));
    // The idle handles are the first item behind the fixed part, ahead of both persons, although
    // the controller's device name is referenced between the two.
    packHandles(f, 52, o.mIdleCallHandle, o.mNumberOfIdleCallHandles);
    packPerson(f, o.mControllerNumber, o.mControllerName, {68, 76, 84, 100, 104}, Order::NumberFirst);
    f.text(116, o.mControllerDeviceName.c_str());
    packPerson(f, o.mRequestorNumber, o.mRequestorName, {124, 132, 140, 156, 160}, Order::NumberFirst);
    f.text(172, o.mRequestorDeviceName.c_str());
    packHunt(f, 180, o.mControllerHuntMemberInfo);
    packHunt(f, 196, o.mRequestorHuntMemberInfo);
    return f;
}

std::unique_ptr<CCtiApiLineCallTransferStartedEvent> transferStarted()
{
    auto o = std::make_unique<CCtiApiLineCallTransferStartedEvent>();
    o->mApiLineHandle = CCtiApiLineHandle(1, 2);
    o->mTransactionId = 9;
    fillParty(o->mControllerNumberInfo, o->mControllerName, 0);
    o->mControllerDeviceName = "ctrlDev";
    o->mbRemoteInUse = true;
    o->mPrimaryGlobalCallHandle = CCtiApiGlobalCallHandle(5, 6);
    o->mSecondaryGlobalCallHandle = CCtiApiGlobalCallHandle(5, 7);
    o->mPrimaryCallType = 1;
    o->mSecondaryCallType = 16;
    o->mControllerHuntMemberInfo = {"hc", "hcp"};
    o->mPrimaryCallHandle = CCtiApiCallHandle(2, 8);
    o->mSecondaryCallHandle = CCtiApiCallHandle(2, 9);
    return o;
}
HandFrame transferStartedFrame(const CCtiApiLineCallTransferStartedEvent& o)
{
    HandFrame f(166, 128);
    handleAt(f, 32, 1, 2);
    f.word(40, o.mTransactionId);
    // These handles repeat the numbers set in transferStarted, as do 128 and 136 below.
    handleAt(f, 60, 5, 6);
    handleAt(f, 68, 5, 7);
    f.word(76, o.mPrimaryCallType);
    f.word(80, o.mSecondaryCallType);
    f.word(84, boolWord(o.mbRemoteInUse));
    handleAt(f, 128, 2, 8);
    handleAt(f, 136, 2, 9);
    packPerson(f, o.mControllerNumberInfo, o.mControllerName, {44, 52, 88, 104, 108}, Order::NameFirst);
    f.text(120, o.mControllerDeviceName.c_str());
    packHunt(f, 144, o.mControllerHuntMemberInfo);
    return f;
}

std::unique_ptr<CCtiApiLineCallTransferEndedEvent> transferEnded(uint32_t idle)
{
    auto o = std::make_unique<CCtiApiLineCallTransferEndedEvent>();
    o->mApiLineHandle = CCtiApiLineHandle(1, 2);
    o->mTransactionId = 9;
    o->mbRemoteInUse = true;
    o->mNumberOfIdleCallHandles = idle;
    for (uint32_t i = 0; i < 16; ++i) o->mIdleCallHandle[i] = CCtiApiCallHandle(2, 70 + i);
    return o;
}
HandFrame transferEndedFrame(const CCtiApiLineCallTransferEndedEvent& o)
{
    HandFrame f(167, 36);
    handleAt(f, 32, 1, 2);
    f.word(40, o.mTransactionId);
    f.word(44, boolWord(o.mbSuccess));
    f.word(48, boolWord(o.mbRemoteInUse));
    packHandles(f, 52, o.mIdleCallHandle, o.mNumberOfIdleCallHandles);
    return f;
}

template <class C>
std::unique_ptr<C> barge()
{
    auto o = std::make_unique<C>();
    o->mApiLineHandle = CCtiApiLineHandle(1, 2);
    o->mTransactionId = 9;
    o->mbRemoteInUse = true;
    o->mPrimaryGlobalCallHandle = CCtiApiGlobalCallHandle(5, 6);
    o->mSecondaryGlobalCallHandle = CCtiApiGlobalCallHandle(5, 7);
    // Tells the two events apart by the requestor, which the c-barge event has; the controller's
    // number also has another field name in each. if constexpr drops the branch that does not
    // apply, so the names a type lacks are not compiled for it. That works because C is a template
    // parameter.
    if constexpr (requires { o->mRequestorNumber; }) {
        fillParty(o->mControllerNumber, o->mControllerName, 0);
        fillParty(o->mRequestorNumber, o->mRequestorName, 1);
    } else {
        fillParty(o->mControllerNumberInfo, o->mControllerName, 0);
    }
    return o;
}
template <class C>
HandFrame bargeFrame(const C& o)
{
    constexpr bool cbarge = requires { o.mRequestorNumber; };
    // The 48 bytes between the two fixed sizes are the requestor's: 8 for the number, 8 for the
    // name, 16 for the wide name, 4 for the locale and 12 for the number element, from 112 up to
    // 160.
    HandFrame f(cbarge ? 196 : 176, cbarge ? 128 : 80);
    handleAt(f, 32, 1, 2);
    f.word(40, o.mTransactionId);
    handleAt(f, 60, 5, 6);
    handleAt(f, 68, 5, 7);
    f.word(76, boolWord(o.mbRemoteInUse));
    if constexpr (cbarge) {
        packPerson(f, o.mControllerNumber, o.mControllerName, {44, 52, 80, 96, 100}, Order::NameFirst);
        packPerson(f, o.mRequestorNumber, o.mRequestorName, {112, 120, 128, 144, 148}, Order::NumberFirst);
    } else {
        packPerson(f, o.mControllerNumberInfo, o.mControllerName, {44, 52, 80, 96, 100}, Order::NameFirst);
    }
    return f;
}
template <class C>
HandFrame bargeEndedFrame(const C& o, uint32_t pdu)
{
    HandFrame f(pdu, 20);
    // Read from the object, not written as (1, 2), because the c-barge case below leaves its line
    // handle at the default.
    handleAt(f, 32, o.mApiLineHandle.mCtiHandlerId, o.mApiLineHandle.mApiLineId);
    f.word(40, o.mTransactionId);
    f.word(44, boolWord(o.mbSuccess));
    f.word(48, boolWord(o.mbRemoteInUse));
    return f;
}

TEST(QbeConferenceEvents, BuiltFramesAreTheHandPackedBytes)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCtiApiObject>()> object;
        // The packer gets the object as its base type. A row that pairs an object with the wrong
        // packer makes the reference dynamic_cast throw, so it fails instead of comparing
        // unrelated fields.
        std::function<HandFrame(const CCtiApiObject&)> expected;
    };
    using Started = CCtiApiLineCallConferenceStartedEvent;
    using TransferEnded = CCtiApiLineCallTransferEndedEvent;
    const Case cases[] = {
        {"conference started with three secondary calls", [] { return confStarted(3); },
         [](const CCtiApiObject& o) { return confStartedFrame(dynamic_cast<const Started&>(o)); }},
        {"conference started without secondary calls: two empty arrays", [] { return confStarted(0); },
         [](const CCtiApiObject& o) { return confStartedFrame(dynamic_cast<const Started&>(o)); }},
        {"conference started with 20 secondary calls: 16", [] { return confStarted(20); },
         [](const CCtiApiObject& o) { return confStartedFrame(dynamic_cast<const Started&>(o)); }},
        {"conference ended", [] { return confEnded(); },
         [](const CCtiApiObject& o) {
             return confEndedFrame(dynamic_cast<const CCtiApiLineCallConferenceEndedEvent&>(o));
         }},
        {"transfer started: the controller's name before its number", [] { return transferStarted(); },
         [](const CCtiApiObject& o) {
             return transferStartedFrame(dynamic_cast<const CCtiApiLineCallTransferStartedEvent&>(o));
         }},
        {"transfer ended with two idle calls", [] { return transferEnded(2); },
         [](const CCtiApiObject& o) { return transferEndedFrame(dynamic_cast<const TransferEnded&>(o)); }},
        {"transfer ended with 20 idle calls: 16", [] { return transferEnded(20); },
         [](const CCtiApiObject& o) { return transferEndedFrame(dynamic_cast<const TransferEnded&>(o)); }},
        {"barge started", [] { return barge<CCtiApiLineCallBargeStartedEvent>(); },
         [](const CCtiApiObject& o) { return bargeFrame(dynamic_cast<const CCtiApiLineCallBargeStartedEvent&>(o)); }},
        {"c-barge started: the requestor's number before its name",
         [] { return barge<CCtiApiLineCallCBargeStartedEvent>(); },
         [](const CCtiApiObject& o) { return bargeFrame(dynamic_cast<const CCtiApiLineCallCBargeStartedEvent&>(o)); }},
        {"barge ended",
         [] {
             auto o = std::make_unique<CCtiApiLineCallBargeEndedEvent>();
             o->mApiLineHandle = CCtiApiLineHandle(1, 2);
             o->mTransactionId = 4;
             o->mbSuccess = true;
             return o;
         },
         [](const CCtiApiObject& o) {
             return bargeEndedFrame(dynamic_cast<const CCtiApiLineCallBargeEndedEvent&>(o), 177);
         }},
        {"c-barge ended",
         [] {
             auto o = std::make_unique<CCtiApiLineCallCBargeEndedEvent>();
             o->mTransactionId = 4;
             o->mbRemoteInUse = true;
             return o;
         },
         [](const CCtiApiObject& o) {
             return bargeEndedFrame(dynamic_cast<const CCtiApiLineCallCBargeEndedEvent&>(o), 197);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto o = c.object();
        const HandFrame expected = c.expected(*o);
        // The same bytes are expected for the newest and the oldest version used here, so a field
        // sent from some version on would need its own expected frame.
        EXPECT_EQ(built(*o, 0x100000), expected.b);
        EXPECT_EQ(built(*o, 0x80000), expected.b);
    }
    // The sizes the layouts state.
    EXPECT_EQ(built(*transferEnded(20)).size(), 196u);
    const std::vector<uint8_t> none = built(*confStarted(0));
    // An empty array keeps its element size. The handles are referenced at 68, so their count is
    // at 76 and the element size at 80; the types at 140 have theirs at 148 and 152.
    EXPECT_EQ(Qbe::load32(none.data() + 76), 0u);
    EXPECT_EQ(Qbe::load32(none.data() + 80), 8u);
    EXPECT_EQ(Qbe::load32(none.data() + 148), 0u);
    EXPECT_EQ(Qbe::load32(none.data() + 152), 4u);
    EXPECT_EQ(asString(none).find("not sent"), std::string::npos);
}

}  // namespace
