// Call-state, party, new-call and existing-call events: each object id
// reaches its builder under its PDU, and built frames are the bytes packed
// by hand from the layouts, for every client version alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "support/qbe/QbeMessages.h"
#include "tests/qbe/QbeEventFrames.h"

namespace {

using MakeObject = std::function<std::unique_ptr<CCtiApiObject>()>;
// Gives a factory, not an object, so that the static route table holds no events and each use gets
// a fresh one with default values.
template <class C>
MakeObject make()
{
    return [] { return std::make_unique<C>(); };
}
// Built from the iterator range, so NUL bytes inside the frame are kept; both the decoder and the
// search for a missing text need the whole frame.
std::string asString(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// What one event must show on the wire. The object id selects the builder and the PDU is what the
// client reads, and the two can differ: the compact call state is object 282 under PDU 281. The
// name must be the one the test client's decoder gives to that PDU.
struct Route {
    const char* name;
    MakeObject object;
    uint32_t objectId, pdu, fixed;
};
const Route kRoutes[] = {
    {"LineCallStateChangedEvent", make<CCtiApiLineCallStateChangedEvent>(), 85, 85, 432},
    {"LineCallStateChangedEvent_V2", make<CCtiApiLineCallStateChangedEvent_V2>(), 282, 281, 96},
    {"LineCallPartyInfoChangedEvent", make<CCtiApiLineCallPartyInfoChangedEvent>(), 118, 108, 428},
    {"LineCallGlobalCallHandleChangedEvent", make<CCtiApiLineCallGlobalCallHandleChangedEvent>(), 88, 88, 308},
    {"LineCallPrivacyChangedEvent", make<CCtiApiLineCallPrivacyChangedEvent>(), 173, 178, 164},
    {"LineCallSelectChangedEvent", make<CCtiApiLineCallSelectChangedEvent>(), 198, 200, 168},
    {"LineNewCallEvent", make<CCtiApiLineNewCallEvent>(), 48, 48, 496},
    {"LineExistingCallEvent", make<CCtiApiLineExistingCallEvent>(), 49, 49, 600},
    {"LineCallConferenceStateChangedEvent", make<CCtiApiLineCallConferenceStateChangedEvent>(), 117, 107, 156},
    {"LineCallConferenceStartedEvent", make<CCtiApiLineCallConferenceStartedEvent>(), 119, 169, 204},
    {"LineCallConferenceEndedEvent", make<CCtiApiLineCallConferenceEndedEvent>(), 120, 170, 180},
    {"LineCallTransferStartedEvent", make<CCtiApiLineCallTransferStartedEvent>(), 122, 166, 128},
    {"LineCallTransferEndedEvent", make<CCtiApiLineCallTransferEndedEvent>(), 123, 167, 36},
    {"LineCallBargeStartedEvent", make<CCtiApiLineCallBargeStartedEvent>(), 171, 176, 80},
    {"LineCallCBargeStartedEvent", make<CCtiApiLineCallCBargeStartedEvent>(), 174, 196, 128},
    {"LineCallBargeEndedEvent", make<CCtiApiLineCallBargeEndedEvent>(), 172, 177, 20},
    {"LineCallCBargeEndedEvent", make<CCtiApiLineCallCBargeEndedEvent>(), 175, 197, 20},
};

// Each object id reaches its builder, whose frame carries the PDU and fixed
// size of its table, is the same for an old and a new client, and is read by
// the test client under that PDU.
TEST(QbeCallEvents, EachObjectIdReachesItsBuilderUnderItsPdu)
{
    for (const Route& r : kRoutes) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<CCtiApiObject> o = r.object();
        EXPECT_EQ(o->mApiObjectID, r.objectId);
        EXPECT_EQ(o->mApiObjectType, CtiApiObjectType_Event);
        const std::vector<uint8_t> frame = built(*o, 0x100000);
        // The words at 16 and 24 are read next, so a frame shorter than the header has to end the
        // test here.
        ASSERT_GE(frame.size(), 32u);
        EXPECT_EQ(Qbe::load32(frame.data() + 16), r.pdu);
        EXPECT_EQ(Qbe::load32(frame.data() + 24), r.fixed);
        // These events have one layout for all clients, so the version must not change a byte.
        EXPECT_EQ(built(*o, 0x80000), frame);
        std::string why;
        const auto m = qbetest::decode(asString(frame), &why);
        ASSERT_TRUE(m) << why;
        EXPECT_EQ(m->name, r.name);
    }
    // The event has no items, so the frame is just header and fixed part: 32 + 20.
    EXPECT_EQ(built(CCtiApiLineCallBargeEndedEvent()).size(), 52u);
}

// ---- the parties of an event, filled and packed

template <class C, class M>
void fillFour(C& o, M lastName)
{
    // The index gives each party its own values, so a frame with two parties swapped does not
    // match. Index 4 is used by the callers for the redirection destination.
    fillParty(o.mCallingPartyInfo, o.mCallingPartyName, 0);
    fillParty(o.mCalledPartyInfo, o.mCalledPartyName, 1);
    fillParty(o.mOriginalCalledPartyInfo, o.mOriginalCalledPartyName, 2);
    // Passed as a member pointer because the events name this member differently:
    // mLastRedirectingDisplayName in the call state and existing call, mLastRedirectingPartyName
    // in the others.
    fillParty(o.mLastRedirectingPartyInfo, o.*lastName, 3);
}
// The order calling, called, original called, last redirecting is the order of the parties in the
// layouts, and the pack helpers turn the index into an offset. The pointers lead into the event,
// so it must outlive the list.
template <class C, class N>
std::vector<const CCtiApiPartyDnInfo*> dnsOf(const C& o, N)
{
    return {&o.mCallingPartyInfo, &o.mCalledPartyInfo, &o.mOriginalCalledPartyInfo, &o.mLastRedirectingPartyInfo};
}
// Same party order as dnsOf, because packWords pairs dns[i] with names[i].
template <class C, class M>
std::vector<const CCtiApiPartyDisplayNameInfo*> namesOf(const C& o, M lastName)
{
    return {&o.mCallingPartyName, &o.mCalledPartyName, &o.mOriginalCalledPartyName, &(o.*lastName)};
}

// Unmodified numbers, presentation words, wide names, locales and number
// elements of parties, each block at its offset.
struct PartyBlock {
    // packWords takes the pi and locale offsets from here. The items are placed by the offsets
    // given to packUnmodified, packWides and packElements, so a change of layout has to reach
    // those calls as well.
    uint32_t unmodified, pi, wide, locale, element;
};
// Each party has two presentation words, the number's and then the name's, so 8 bytes, and one
// locale word of 4 bytes. With pi at 208 and locale at 304, the third party's words are at 224,
// 228 and 312.
void packWords(HandFrame& f, const std::vector<const CCtiApiPartyDnInfo*>& dns,
               const std::vector<const CCtiApiPartyDisplayNameInfo*>& names, const PartyBlock& at)
{
    for (size_t i = 0; i < dns.size(); ++i) {
        f.word(at.pi + 8 * i, boolWord(dns[i]->pi));
        f.word(at.pi + 8 * i + 4, boolWord(names[i]->pi));
        f.word(at.locale + 4 * i, names[i]->userLocale);
    }
}
// The references are 8 bytes apart, an offset and a length. The text bytes go to the end of the
// frame, so the place of this call among the other item calls decides where they lie.
void packUnmodified(HandFrame& f, const std::vector<const CCtiApiPartyDnInfo*>& dns, uint32_t at)
{
    for (size_t i = 0; i < dns.size(); ++i) f.text(at + 8 * i, dns[i]->unmodifiedDn.c_str());
}
// References to wide texts are 16 bytes apart, since they hold four words: offset, bytes, units
// and unit size.
void packWides(HandFrame& f, const std::vector<const CCtiApiPartyDisplayNameInfo*>& names, uint32_t at)
{
    for (size_t i = 0; i < names.size(); ++i) packWide(f, at + 16 * i, names[i]->unicodeDisplayName);
}
// Each number element is reached through a 12-byte reference, so four parties take 48 bytes: in
// the call state 320 to 368, where the redirection destination's reference follows.
void packElements(HandFrame& f, const std::vector<const CCtiApiPartyDnInfo*>& dns, uint32_t at)
{
    for (size_t i = 0; i < dns.size(); ++i) packPartyDn(f, at + 12 * i, *dns[i]);
}
// A hunt member is two text references, number then partition, and so takes 16 bytes of the fixed
// part.
void packHunt(HandFrame& f, uint32_t at, const CtiApiHuntMemberInfo& h)
{
    f.text(at, h.mDn.c_str());
    f.text(at + 8, h.mPartition.c_str());
}
// The first 16 bytes of the fixed part, shared by the events that derive from the line call event.
// New call and existing call have a flag and the device name between the two handles, so they
// place their handles with handleAt.
void handles(HandFrame& f, const CCtiApiObject_LineCallEvent& o)
{
    f.word(32, o.mApiLineHandle.mCtiHandlerId);
    f.word(36, o.mApiLineHandle.mApiLineId);
    f.word(40, o.mApiCallHandle.mDorvaneId);
    f.word(44, o.mApiCallHandle.mCallLegId);
}
void handleAt(HandFrame& f, uint32_t at, uint32_t first, uint32_t second)
{
    f.word(at, first);
    f.word(at + 4, second);
}
// Pattern usages 1 to 4 go out as they are and anything else as 0: 4 stays 4, while 5 and 7 become
// 0.
uint32_t pattern(uint32_t v) { return v >= 1 && v <= 4 ? v : 0; }

// ---- call state, full form

using State = CCtiApiLineCallStateChangedEvent;

// Nearly every field gets a different small number or a short text, so a value written to the
// wrong offset shows in the comparison. Several values are picked for a rule of the layout: the
// hunt member 2 must go out as all bits, and the called path 7 as 0.
std::unique_ptr<State> stateFilled()
{
    auto o = std::make_unique<State>();
    o->mApiLineHandle = CCtiApiLineHandle(1, 2);
    o->mApiCallHandle = CCtiApiCallHandle(3, 4);
    o->mCallState = static_cast<CtiCallState>(5);
    o->mStateChangeCause = static_cast<CtiCallStateChangeCause>(6);
    o->mbFarEndpointSpecified = true;
    o->mFarEndpointDorvaneId = 7;
    o->mEndpointType = static_cast<CtiEndpointType>(8);
    o->mRedirectionDestinationCdpn = "1234";
    o->mCallReason = static_cast<CtiCallReason>(9);
    fillFour(*o, &State::mLastRedirectingDisplayName);
    // The first character needs more than 16 bits, so the frame has to carry its low half only, as
    // one unit.
    o->mCallingPartyName.unicodeDisplayName = L"\U0001F600b";
    o->mCallingPartyDeviceName = "devA";
    o->mMediaDeviceName = "media";
    o->mMediaResourceId.mResourceID = 11;
    o->mbRemoteInUse = true;
    o->mCallSelectStatus = static_cast<CtiApiCallSelectStatus>(2);
    // fillParty fills a number and a name together, but the redirection destination has no name in
    // this event, so that half is thrown away.
    CCtiApiPartyDisplayNameInfo unused;
    fillParty(o->mRedirectionDestinationPartyInfo, unused, 4);
    o->mCallingPartyIpAddr = 0x0100007F;
    o->mOverallCallSecurityStatus = static_cast<CtiOverallCallSecurityStatus>(3);
    o->mGlobalizedCallingPartyNumber = "+1";
    // Four bytes only, so the item's length must follow the value and not the size of a full
    // address.
    const unsigned char v6[] = {1, 2, 3, 4};
    o->mCallingPartyIpAddrV6.set(v6, 4);
    o->mIpAddrMode = static_cast<CtiIpAddrMode>(2);
    o->mbIsConsultSetupByRollover = true;
    o->mHuntCallClearedAtMember = static_cast<CtiApiHuntListCallClearedAtMember>(2);
    o->mCgpnHuntMemberInfo = {"hc", "hcp"};
    o->mCdpnHuntMemberInfo = {"hd", "hdp"};
    o->mCgpnPath = static_cast<CtiApiPatternUsage>(3);
    o->mCdpnPath = static_cast<CtiApiPatternUsage>(7);
    o->mCalledPartyDeviceName = "devB";
    return o;
}

// Packs the expected frame apart from the codec. Words go to fixed offsets, so their order here is
// free. Items are appended, so the calls from the redirection digits down must stay in the
// layout's order. With a fixed part of 432 bytes the first item starts at 464.
HandFrame stateFrame(const State& o)
{
    HandFrame f(85, 432);
    handles(f, o);
    f.word(48, o.mCallState);
    f.word(52, o.mStateChangeCause);
    f.word(56, boolWord(o.mbFarEndpointSpecified));
    f.word(60, o.mFarEndpointDorvaneId);
    f.word(64, o.mEndpointType);
    f.word(76, o.mCallReason);
    f.word(160, o.mMediaResourceId.mResourceID);
    f.word(164, boolWord(o.mbRemoteInUse));
    f.word(168, boolWord(o.mbPrivacy));
    f.word(172, o.mCallSelectStatus);
    const auto dns = dnsOf(o, 0);
    const auto names = namesOf(o, &State::mLastRedirectingDisplayName);
    packWords(f, dns, names, {176, 208, 240, 304, 320});
    f.word(380, o.mCallingPartyIpAddr);
    f.word(384, o.mOverallCallSecurityStatus);
    f.word(404, o.mIpAddrMode);
    f.word(408, boolWord(o.mbIsConsultSetupByRollover));
    // The member value is reduced to a boolean: 1 and 2 both go out as all bits, 0 as 0.
    f.word(412, o.mHuntCallClearedAtMember ? 0xFFFFFFFF : 0);
    f.word(448, pattern(o.mCgpnPath));
    f.word(452, pattern(o.mCdpnPath));
    // Empty redirection digits: no bytes, at the position.
    const std::string cdpn = static_cast<const char*>(o.mRedirectionDestinationCdpn);
    if (cdpn.empty())
        f.ref(68, static_cast<uint32_t>(f.size()), 0);
    else
        f.text(68, cdpn);
    // Number and name references alternate, 16 bytes per party: the third party's number is at 112
    // and its name at 120. The bytes follow in the same order, each number directly before its
    // name.
    for (size_t i = 0; i < 4; ++i) {
        f.text(80 + 16 * i, dns[i]->dn.c_str());
        f.text(88 + 16 * i, names[i]->displayName.c_str());
    }
    f.text(144, o.mCallingPartyDeviceName.c_str());
    f.text(152, o.mMediaDeviceName.c_str());
    packUnmodified(f, dns, 176);
    packWides(f, names, 240);
    packElements(f, dns, 320);
    packPartyDn(f, 368, o.mRedirectionDestinationPartyInfo);
    f.text(388, o.mGlobalizedCallingPartyNumber.c_str());
    // Raw bytes, copied with their own length: no NUL is added, and a zero byte inside would not
    // end them.
    f.bytes(396, std::string(reinterpret_cast<const char*>(o.mCallingPartyIpAddrV6.get()),
                             o.mCallingPartyIpAddrV6.length()));
    packHunt(f, 416, o.mCgpnHuntMemberInfo);
    packHunt(f, 432, o.mCdpnHuntMemberInfo);
    f.text(456, o.mCalledPartyDeviceName.c_str());
    return f;
}

// ---- call state, compact form

using StateV2 = CCtiApiLineCallStateChangedEvent_V2;

// Fills the compact form, where a single party, the redirection destination, is sent. Index 4
// makes its unmodified number "u4", which the test of the stated words looks up.
std::unique_ptr<StateV2> stateV2Filled()
{
    auto o = std::make_unique<StateV2>();
    o->mApiLineHandle = CCtiApiLineHandle(1, 2);
    o->mApiCallHandle = CCtiApiCallHandle(3, 4);
    o->mCallState = static_cast<CtiCallState>(5);
    o->mStateChangeCause = static_cast<CtiCallStateChangeCause>(6);
    o->mbRemoteInUse = true;
    o->mCallReason = static_cast<CtiApiCallReason>(9);
    CCtiApiPartyDisplayNameInfo unused;
    fillParty(o->mRedirectionDestinationPartyInfo, unused, 4);
    o->mRedirectionDestinationPartyInfo.dn = "999";   // never in the frame
    o->mOverallCallSecurityStatus = static_cast<CtiOverallCallSecurityStatus>(3);
    o->mHuntCallClearedAtMember = static_cast<CtiApiHuntListCallClearedAtMember>(1);
    o->mCgpnHuntMemberInfo = {"hc", "hcp"};
    o->mCdpnHuntMemberInfo = {"hd", "hdp"};
    return o;
}

// The redirection destination goes out as nested structures: a 32-byte block for the party and a
// 28-byte block for its URL. Items start at 32 + 96 = 128, with the unmodified number first.
HandFrame stateV2Frame(const StateV2& o)
{
    const CCtiApiPartyDnInfo& d = o.mRedirectionDestinationPartyInfo;
    HandFrame f(281, 96);
    handles(f, o);
    f.word(48, o.mCallState);
    f.word(52, o.mStateChangeCause);
    f.word(76, o.mCallReason);
    f.word(80, boolWord(o.mbRemoteInUse));
    f.word(84, o.mOverallCallSecurityStatus);
    f.word(88, boolWord(o.mbIsConsultSetupByRollover));
    f.word(92, o.mHuntCallClearedAtMember ? 0xFFFFFFFF : 0);
    f.text(56, d.unmodifiedDn.c_str());
    // Both blocks are reserved before any of their texts, because the layout has the two
    // structures side by side and the texts behind them. Reserving the URL block later would put
    // texts in between.
    const uint32_t at = reserveZeros(f, 32);
    const uint32_t url = reserveZeros(f, 28);
    f.word(url + 16, d.url.port);
    f.word(url + 20, d.url.transport);
    f.word(url + 24, d.url.urlType);
    // The texts follow in the order user, host, partition, voice mailbox. In the URL block, the
    // two references take bytes 0 to 15, before port, transport and type.
    f.text(url, d.url.user.c_str());
    f.text(url + 8, d.url.host.c_str());
    // The URL's reference opens the party block and takes 12 bytes, so the partition's reference
    // is at 12, the voice mailbox's at 20 and the number type in the last word at 28.
    structRef(f, at, url, 28);
    f.text(at + 12, d.partition.c_str());
    f.text(at + 20, d.voiceMailbox.c_str());
    f.word(at + 28, d.numberType);
    structRef(f, 64, at, 32);
    packHunt(f, 96, o.mCgpnHuntMemberInfo);
    packHunt(f, 112, o.mCdpnHuntMemberInfo);
    return f;
}

// ---- party information changed

using PartyInfo = CCtiApiLineCallPartyInfoChangedEvent;

// The path values 4 and 5 lie on both sides of the limit in pattern, so the first must arrive as 4
// and the second as 0.
std::unique_ptr<PartyInfo> partyInfoFilled()
{
    auto o = std::make_unique<PartyInfo>();
    o->mApiLineHandle = CCtiApiLineHandle(1, 2);
    o->mApiCallHandle = CCtiApiCallHandle(3, 4);
    o->mbCallingPartyChanged = true;
    o->mFarEndpointType = static_cast<CtiEndpointType>(2);
    o->mReason = static_cast<CtiApiCallReason>(5);
    o->mbPrivacy = true;
    fillFour(*o, &PartyInfo::mLastRedirectingPartyName);
    o->mLineId.mLineDir = "1000";
    o->mLineId.mPartition = "LP";
    o->mGlobalizedCallingPartyNumber = "+1";
    o->mCgpnHuntMemberInfo = {"hc", "hcp"};
    o->mCgpnPath = static_cast<CtiApiPatternUsage>(4);
    o->mCdpnPath = static_cast<CtiApiPatternUsage>(5);
    o->mCallingPartyDeviceName = "devA";
    o->mCallAttributeType = 0x21;
    o->mCallingPartyMultiMediaBitMask = 3;
    o->mCallingPartyMultiMediaCap = {2, 5, 3};   // any non-zero telepresence is 1
    o->mCalledPartyMultiMediaCap = {1, false, 1};
    o->mApiSessionId.deviceUUID = "dev-uuid";
    o->mApiSessionId.peerUUID = "peer-uuid";
    return o;
}

// The fixed part is 428 bytes, so the items start at 460. The parties' blocks join without gaps:
// 136, 168, 200, 264 and 280 are 32, 32, 64 and 16 bytes apart, and the four element references
// end at 328.
HandFrame partyInfoFrame(const PartyInfo& o)
{
    HandFrame f(108, 428);
    handles(f, o);
    f.word(48, boolWord(o.mbCallingPartyChanged));
    f.word(68, boolWord(o.mbCalledPartyChanged));
    f.word(120, o.mFarEndpointType);
    f.word(124, o.mReason);
    f.word(128, boolWord(o.mbRemoteInUse));
    f.word(132, boolWord(o.mbPrivacy));
    const auto dns = dnsOf(o, 0);
    const auto names = namesOf(o, &PartyInfo::mLastRedirectingPartyName);
    packWords(f, dns, names, {136, 168, 200, 264, 280});
    f.word(384, pattern(o.mCgpnPath));
    f.word(388, pattern(o.mCdpnPath));
    f.word(408, o.mCallAttributeType);
    f.word(412, o.mCallingPartyMultiMediaBitMask);
    f.word(416, o.mCalledPartyMultiMediaBitMask);
    // The offsets do not follow a single step: the called party's changed flag at 68 stands
    // between the first two parties, so the second starts at 72, not 68. From there the step is 16
    // again.
    const uint32_t numberAt[] = {52, 72, 88, 104};
    for (size_t i = 0; i < 4; ++i) {
        f.text(numberAt[i], dns[i]->dn.c_str());
        f.text(numberAt[i] + 8, names[i]->displayName.c_str());
    }
    packUnmodified(f, dns, 136);
    packWides(f, names, 200);
    packElements(f, dns, 280);
    f.text(328, o.mLineId.mLineDir.c_str());
    f.text(336, o.mLineId.mPartition.c_str());
    f.text(344, o.mGlobalizedCallingPartyNumber.c_str());
    packHunt(f, 352, o.mCgpnHuntMemberInfo);
    packHunt(f, 368, o.mCdpnHuntMemberInfo);
    f.text(392, o.mCallingPartyDeviceName.c_str());
    f.text(400, o.mCalledPartyDeviceName.c_str());
    // The reference takes 12 bytes, so the called party's follows at 432 and the session ids at
    // 444. The element it leads to holds the telepresence flag in its second word.
    packMultiMediaCap(f, 420, o.mCallingPartyMultiMediaCap);
    packMultiMediaCap(f, 432, o.mCalledPartyMultiMediaCap);
    f.text(444, o.mApiSessionId.deviceUUID.c_str());
    f.text(452, o.mApiSessionId.peerUUID.c_str());
    return f;
}

// ---- global call handle changed

using GlobalHandle = CCtiApiLineCallGlobalCallHandleChangedEvent;

// The three handles use the numbers 1 to 6 once each, so a swap between handles, or between the
// halves of one, changes the frame.
std::unique_ptr<GlobalHandle> globalHandleFilled()
{
    auto o = std::make_unique<GlobalHandle>();
    o->mApiLineHandle = CCtiApiLineHandle(1, 2);
    o->mApiCallHandle = CCtiApiCallHandle(3, 4);
    o->mNewGlobalCallHandle = CCtiApiGlobalCallHandle(5, 6);
    o->mReason = static_cast<CtiApiCallReason>(7);
    o->mbRemoteInUse = true;
    fillFour(*o, &GlobalHandle::mLastRedirectingPartyName);
    o->mGlobalizedCallingPartyNumber = "+1";
    o->mUniqueProtocolCallRef = "ref-1";
    return o;
}

// The fixed part is 308 bytes, so the items start at 340. The new global handle stands at 48,
// directly behind the line and call handles, and its second word is the call id, not a leg id.
HandFrame globalHandleFrame(const GlobalHandle& o)
{
    HandFrame f(88, 308);
    handles(f, o);
    handleAt(f, 48, o.mNewGlobalCallHandle.mDorvaneId, o.mNewGlobalCallHandle.mCallId);
    f.word(56, o.mReason);
    f.word(124, boolWord(o.mbRemoteInUse));
    f.word(128, boolWord(o.mbPrivacy));
    const auto dns = dnsOf(o, 0);
    const auto names = namesOf(o, &GlobalHandle::mLastRedirectingPartyName);
    packWords(f, dns, names, {132, 164, 196, 260, 276});
    // Number and name references alternate as in the call state, here from 60. The four parties
    // end at 124, where the remote-in-use word follows.
    for (size_t i = 0; i < 4; ++i) {
        f.text(60 + 16 * i, dns[i]->dn.c_str());
        f.text(68 + 16 * i, names[i]->displayName.c_str());
    }
    packUnmodified(f, dns, 132);
    packWides(f, names, 196);
    packElements(f, dns, 276);
    f.text(324, o.mGlobalizedCallingPartyNumber.c_str());
    f.text(332, o.mUniqueProtocolCallRef.c_str());
    return f;
}

// ---- privacy and select: one layout, the select status moving the rest by 4

template <class C>
std::unique_ptr<C> privacyFilled()
{
    // Serves both events, which share the members used here. Only the calling and called party are
    // filled, as these events send no others.
    auto o = std::make_unique<C>();
    o->mApiLineHandle = CCtiApiLineHandle(1, 2);
    o->mApiCallHandle = CCtiApiCallHandle(3, 4);
    fillParty(o->mCallingPartyInfo, o->mCallingPartyName, 0);
    fillParty(o->mCalledPartyInfo, o->mCalledPartyName, 1);
    o->mReason = static_cast<CtiApiCallReason>(3);
    o->mbPrivacy = true;
    o->mGlobalizedCallingPartyNumber = "+1";
    // The requires test is decided for each event type at compile time, so the line drops out for
    // the privacy event, which has no such member, and one template can serve both.
    if constexpr (requires { o->mCallSelectStatus; }) o->mCallSelectStatus = static_cast<CtiApiCallSelectStatus>(2);
    return o;
}

// The caller has to pass PDU and shift that fit the type: 178 with 0 for privacy, 200 with 4 for
// select. Everything up to the word at 88 is at the same place in both. Behind it, each offset
// moves by the shift, so the first item starts at 196 or at 200.
template <class C>
HandFrame privacyFrame(const C& o, uint32_t pdu, uint32_t shift)
{
    HandFrame f(pdu, 164 + shift);
    handles(f, o);
    f.word(80, o.mReason);
    f.word(84, boolWord(o.mbPrivacy));
    f.word(88, boolWord(o.mbRemoteInUse));
    if constexpr (requires { o.mCallSelectStatus; }) f.word(92, o.mCallSelectStatus);
    const std::vector<const CCtiApiPartyDnInfo*> dns = {&o.mCallingPartyInfo, &o.mCalledPartyInfo};
    const std::vector<const CCtiApiPartyDisplayNameInfo*> names = {&o.mCallingPartyName, &o.mCalledPartyName};
    // The zeros stand for blocks that packWords does not place; the three calls below give those
    // offsets themselves. For select the presentation words start at 112 and the locales at 160.
    packWords(f, dns, names, {0, 108 + shift, 0, 156 + shift, 0});
    for (size_t i = 0; i < 2; ++i) {
        f.text(48 + 16 * i, dns[i]->dn.c_str());
        f.text(56 + 16 * i, names[i]->displayName.c_str());
    }
    packUnmodified(f, dns, 92 + shift);
    packWides(f, names, 124 + shift);
    packElements(f, dns, 164 + shift);
    f.text(188 + shift, o.mGlobalizedCallingPartyNumber.c_str());
    return f;
}

// ---- new call

using NewCall = CCtiApiLineNewCallEvent;

// The user data has a zero byte in the middle, so an item cut at the first NUL would come out as
// one byte and not three. The called path 9 is out of range and must arrive as 0.
std::unique_ptr<NewCall> newCallFilled()
{
    auto o = std::make_unique<NewCall>();
    o->mApiLineHandle = CCtiApiLineHandle(1, 2);
    o->mbLineHandleSpecified = true;
    o->mDeviceName = "SEP1";
    o->mCallHandle = CCtiApiCallHandle(3, 4);
    o->mNewGlobalCallHandle = CCtiApiGlobalCallHandle(5, 6);
    fillFour(*o, &NewCall::mLastRedirectingPartyName);
    o->mCallingPartyName.displayName = "Conference";   // no rule here
    o->mState = static_cast<CtiCallState>(2);
    o->mOrigin = static_cast<CtiCallOrigin>(1);
    const unsigned char data[] = {9, 0, 8};
    o->mUserData.set(data, 3);
    o->mbFarEndpointSpecified = true;
    o->mFarEndpointDorvaneId = 7;
    o->mEndpointType = static_cast<CtiEndpointType>(1);
    o->mReason = static_cast<CtiCallReason>(4);
    o->mCallingPartyDeviceName = "devA";
    o->mbRemoteInUse = true;
    o->mHeldCallHandle = CCtiApiCallHandle(3, 9);
    o->mMediaDeviceName = "media";
    o->mMediaResourceID.mResourceID = 12;
    o->mCallAttributeType = 4;
    o->mCallingPartyIpAddr = 0x0100007F;
    o->mLineId.mLineDir = "1000";
    o->bCallPresentable = true;
    o->mFeaturePriority = 2;
    o->mGlobalizedCallingPartyNumber = "+1";
    o->mIpAddrMode = static_cast<CtiIpAddrMode>(1);
    o->mUniqueProtocolCallRef = "ref";
    o->mCgpnHuntMemberInfo = {"hc", "hcp"};
    o->mCgpnPath = static_cast<CtiApiPatternUsage>(2);
    o->mCdpnPath = static_cast<CtiApiPatternUsage>(9);
    o->mCallingPartyMultiMediaCap = {1, true, 2};
    o->mCalledPartyMultiMediaBitMask = 5;
    o->mApiSessionId.peerUUID = "peer";
    return o;
}

// The flag at 40 and the device name's reference at 44 push the call handle to 52, which is why
// handles() does not fit here. The fixed part is 496 bytes, so the items start at 528.
HandFrame newCallFrame(const NewCall& o)
{
    HandFrame f(48, 496);
    f.word(32, o.mApiLineHandle.mCtiHandlerId);
    f.word(36, o.mApiLineHandle.mApiLineId);
    // This flag and the far-endpoint flag at 108 go out as 1. The other booleans of this frame go
    // through boolWord, which gives all bits for true. Mixing up the two forms breaks the
    // comparison.
    f.word(40, o.mbLineHandleSpecified ? 1 : 0);
    handleAt(f, 52, o.mCallHandle.mDorvaneId, o.mCallHandle.mCallLegId);
    handleAt(f, 60, o.mNewGlobalCallHandle.mDorvaneId, o.mNewGlobalCallHandle.mCallId);
    f.word(92, o.mState);
    f.word(96, o.mOrigin);
    f.word(108, o.mbFarEndpointSpecified ? 1 : 0);
    f.word(112, o.mFarEndpointDorvaneId);
    f.word(116, o.mEndpointType);
    f.word(120, o.mReason);
    f.word(172, boolWord(o.mbRemoteInUse));
    handleAt(f, 176, o.mHeldCallHandle.mDorvaneId, o.mHeldCallHandle.mCallLegId);
    f.word(184, boolWord(o.mbPrivacy));
    f.word(196, o.mMediaResourceID.mResourceID);
    const auto dns = dnsOf(o, 0);
    const auto names = namesOf(o, &NewCall::mLastRedirectingPartyName);
    packWords(f, dns, names, {200, 232, 264, 328, 344});
    f.word(392, o.mCallAttributeType);
    f.word(396, o.mCallingPartyIpAddr);
    f.word(416, boolWord(o.bCallPresentable));
    f.word(420, o.mFeaturePriority);
    f.word(440, o.mIpAddrMode);
    f.word(444, boolWord(o.mbIsCallRelatedAcrossLines));
    f.word(472, pattern(o.mCgpnPath));
    f.word(476, pattern(o.mCdpnPath));
    f.word(480, o.mCallingPartyMultiMediaBitMask);
    f.word(484, o.mCalledPartyMultiMediaBitMask);
    f.text(44, o.mDeviceName.c_str());
    // The parties are not interleaved here: first three numbers, then the user data, then the
    // names of the same three. The last redirecting party's number and name follow as a pair at
    // 148 and 156. The items have to be appended in that order too.
    for (size_t i = 0; i < 3; ++i) f.text(68 + 8 * i, dns[i]->dn.c_str());
    f.bytes(100, std::string(reinterpret_cast<const char*>(o.mUserData.get()), o.mUserData.length()));
    for (size_t i = 0; i < 3; ++i) f.text(124 + 8 * i, names[i]->displayName.c_str());
    f.text(148, dns[3]->dn.c_str());
    f.text(156, names[3]->displayName.c_str());
    f.text(164, o.mCallingPartyDeviceName.c_str());
    f.text(188, o.mMediaDeviceName.c_str());
    packUnmodified(f, dns, 200);
    packWides(f, names, 264);
    packElements(f, dns, 344);
    f.text(400, o.mLineId.mLineDir.c_str());
    f.text(408, o.mLineId.mPartition.c_str());
    f.text(424, o.mGlobalizedCallingPartyNumber.c_str());
    f.bytes(432, std::string(reinterpret_cast<const char*>(o.mCallingPartyIpAddrV6.get()),
                             o.mCallingPartyIpAddrV6.length()));
    f.text(448, o.mUniqueProtocolCallRef.c_str());
    // In this frame the calling side's hunt member is the only one: its 16 bytes from 456 reach to
    // 472, where the two path words start.
    packHunt(f, 456, o.mCgpnHuntMemberInfo);
    packMultiMediaCap(f, 488, o.mCallingPartyMultiMediaCap);
    packMultiMediaCap(f, 500, o.mCalledPartyMultiMediaCap);
    f.text(512, o.mApiSessionId.deviceUUID.c_str());
    f.text(520, o.mApiSessionId.peerUUID.c_str());
    return f;
}

// ---- existing call

using Existing = CCtiApiLineExistingCallEvent;

// The count is stored as given, even above 16, while all 16 slots are filled whatever it is. With
// a count of 3 or 0, a builder that sent the filled slots instead of the counted ones would
// therefore be noticed.
std::unique_ptr<Existing> existingFilled(uint32_t participants)
{
    auto o = std::make_unique<Existing>();
    o->mApiLineHandle = CCtiApiLineHandle(1, 2);
    o->mApiCallHandle = CCtiApiCallHandle(3, 4);
    o->mGlobalCallHandle = CCtiApiGlobalCallHandle(5, 6);
    o->mDeviceName = "SEP1";
    fillFour(*o, &Existing::mLastRedirectingDisplayName);
    o->mCallState = static_cast<CtiCallState>(2);
    o->mCallOrigin = static_cast<CtiCallOrigin>(1);
    o->mUUserData.mCount = 2;
    o->mUUserData.mData[0] = 0xAB;
    o->mUUserData.mData[1] = 0xCD;
    o->mAuxilaryData = true;
    o->mFarEndpointDorvaneId = 7;
    o->mCallReason = static_cast<CtiCallReason>(3);
    o->mStateChangeCause = static_cast<CtiCallStateChangeCause>(4);
    o->mNumOfParticipants = participants;
    for (uint32_t i = 0; i < 16; ++i) o->mConferenceParticipants[i] = participant(static_cast<int>(i));
    o->mCallingPartyDeviceName = "devA";
    // Index 20 lies outside the 0 to 15 used for the participants, so the controller cannot be
    // mistaken for one of them.
    o->mConferenceController = participant(20);
    o->mMediaDeviceName = "media";
    o->mMediaResourceId.mResourceID = 12;
    o->mMediaTransmitActive = true;
    o->mRemoteInUse = true;
    o->mHeldCallHandle = CCtiApiCallHandle(3, 9);
    o->mCallSelectStatus = static_cast<CtiApiCallSelectStatus>(1);
    o->mIsHoldReversionInProgress = true;
    o->mLegacyConferenceBridgeId = "b1";
    o->mLegacyConferenceBridgeName = "bridge";
    o->mCallAttributeType = 2;
    o->mOverallCallSecurityStatus = static_cast<CtiOverallCallSecurityStatus>(1);
    o->mLineId.mPartition = "LP";
    o->bCallPresentable = true;
    o->mUniqueProtocolCallRef = "ref";
    o->mCdpnHuntMemberInfo = {"hd", "hdp"};
    o->mCgpnPath = static_cast<CtiApiPatternUsage>(1);
    o->mCdpnPath = static_cast<CtiApiPatternUsage>(0);
    o->mCalledPartyDeviceName = "devB";
    o->mLegacyConferenceBridgePartition = "BP";
    o->mCalledPartyMultiMediaCap = {1, true, 2};
    o->mApiSessionId.deviceUUID = "dev";
    return o;
}

// The name must match exactly, including case: "Conference" triggers the rule and "conference"
// does not.
bool isConference(const CCtiApiPartyDisplayNameInfo& n) { return std::string(n.displayName.c_str()) == "Conference"; }

// The longest of these layouts: 600 fixed bytes, so the items start at 632. Besides the flat texts
// it has an array of participants and a separate controller structure, whose own texts lie between
// the items of the event.
HandFrame existingFrame(const Existing& o)
{
    HandFrame f(49, 600);
    handleAt(f, 32, o.mApiLineHandle.mCtiHandlerId, o.mApiLineHandle.mApiLineId);
    // The event has no flag of its own for this word; it follows from the line id. A line id other
    // than 0 gives all bits, where the new call sends 1 from its own member. A handler id alone,
    // as in handle (1, 0), leaves it 0.
    f.word(40, o.mApiLineHandle.mApiLineId != 0 ? 0xFFFFFFFF : 0);
    handleAt(f, 52, o.mApiCallHandle.mDorvaneId, o.mApiCallHandle.mCallLegId);
    handleAt(f, 60, o.mGlobalCallHandle.mDorvaneId, o.mGlobalCallHandle.mCallId);
    f.word(100, o.mCallState);
    f.word(104, o.mCallOrigin);
    f.word(116, boolWord(o.mAuxilaryData));
    f.word(120, o.mFarEndpointDorvaneId);
    f.word(124, o.mEndpointType);
    f.word(128, o.mCallReason);
    f.word(132, o.mStateChangeCause);
    f.word(212, o.mMediaResourceId.mResourceID);
    f.word(216, boolWord(o.mMediaTransmitActive));
    f.word(220, boolWord(o.mMediaReceiveActive));
    f.word(224, boolWord(o.mRemoteInUse));
    handleAt(f, 228, o.mHeldCallHandle.mDorvaneId, o.mHeldCallHandle.mCallLegId);
    f.word(236, boolWord(o.mPrivacy));
    f.word(240, o.mCallSelectStatus);
    const auto dns = dnsOf(o, 0);
    const auto names = namesOf(o, &Existing::mLastRedirectingDisplayName);
    packWords(f, dns, names, {244, 276, 308, 372, 388});
    f.word(436, boolWord(o.mIsHoldReversionInProgress));
    f.word(456, boolWord(o.mbAdvanceAdhocConferenceEnabled));
    f.word(460, o.mCallAttributeType);
    f.word(464, o.mCallingPartyIpAddr);
    f.word(468, o.mOverallCallSecurityStatus);
    f.word(488, boolWord(o.bCallPresentable));
    f.word(492, o.mFeaturePriority);
    f.word(512, o.mIpAddrMode);
    f.word(516, boolWord(o.mbIsCallRelatedAcrossLines));
    f.word(560, pattern(o.mCgpnPath));
    f.word(564, pattern(o.mCdpnPath));
    f.word(584, o.mCallingPartyMultiMediaBitMask);
    f.word(588, o.mCalledPartyMultiMediaBitMask);
    // The numbers of a party named "Conference" go out empty.
    const bool conference[] = {isConference(o.mCallingPartyName), isConference(o.mCalledPartyName), false, false};
    f.text(44, o.mDeviceName.c_str());
    // An emptied number is still sent as a text, so its reference stays valid and the item is one
    // NUL byte.
    for (size_t i = 0; i < 4; ++i) f.text(68 + 8 * i, conference[i] ? "" : dns[i]->dn.c_str());
    // The count may say more than the record holds, so the length is limited to 1,024: a count of
    // 2 sends 2 bytes, a count of 2,000 sends 1,024.
    f.bytes(108, std::string(reinterpret_cast<const char*>(o.mUUserData.mData),
                             std::min<uint32_t>(o.mUUserData.mCount, 1024)));
    // The participants' elements, then their items in element order.
    const uint32_t n = std::min<uint32_t>(o.mNumOfParticipants, 16);
    // All elements are reserved in one block before the first participant is packed, so they stay
    // adjacent and element i is found at 104 * i. Three participants take 312 bytes, with their
    // texts behind.
    const uint32_t at = reserveZeros(f, 104 * n);
    for (uint32_t i = 0; i < n; ++i) packParticipant(f, at + 104 * i, o.mConferenceParticipants[i]);
    // The reference holds four words: offset at 136, bytes at 140, count at 144 and element size
    // at 148. Here n is the limited count, so 20 participants are announced as 16.
    arrayRef(f, 136, at, 104 * n, n, 104);
    for (size_t i = 0; i < 4; ++i) f.text(152 + 8 * i, names[i]->displayName.c_str());
    f.text(184, o.mCallingPartyDeviceName.c_str());
    f.text(204, o.mMediaDeviceName.c_str());
    // The same steps as for a participant, but for a single structure: reserve 104 bytes, let the
    // texts follow, then set the 12-byte reference at 192. It has to come after the media device
    // name to match the item order.
    const uint32_t controller = reserveZeros(f, 104);
    packParticipant(f, controller, o.mConferenceController);
    structRef(f, 192, controller, 104);
    // packUnmodified cannot be used here, because the conference rule empties the unmodified
    // numbers as well. The names and the number elements are packed below without that rule.
    for (size_t i = 0; i < 4; ++i) f.text(244 + 8 * i, conference[i] ? "" : dns[i]->unmodifiedDn.c_str());
    packWides(f, names, 308);
    packElements(f, dns, 388);
    f.text(440, o.mLegacyConferenceBridgeId.c_str());
    f.text(448, o.mLegacyConferenceBridgeName.c_str());
    f.text(472, o.mLineId.mLineDir.c_str());
    f.text(480, o.mLineId.mPartition.c_str());
    f.text(496, o.mGlobalizedCallingPartyNumber.c_str());
    f.bytes(504, std::string(reinterpret_cast<const char*>(o.mCallingPartyIpAddrV6.get()),
                             o.mCallingPartyIpAddrV6.length()));
    f.text(520, o.mUniqueProtocolCallRef.c_str());
    packHunt(f, 528, o.mCgpnHuntMemberInfo);
    packHunt(f, 544, o.mCdpnHuntMemberInfo);
    f.text(568, o.mCalledPartyDeviceName.c_str());
    f.text(576, o.mLegacyConferenceBridgePartition.c_str());
    packMultiMediaCap(f, 592, o.mCallingPartyMultiMediaCap);
    packMultiMediaCap(f, 604, o.mCalledPartyMultiMediaCap);
    f.text(616, o.mApiSessionId.deviceUUID.c_str());
    f.text(624, o.mApiSessionId.peerUUID.c_str());
    return f;
}

// Every event of a call against its frame packed by hand, for an old and a
// new client alike.
TEST(QbeCallEvents, BuiltFramesAreTheHandPackedBytes)
{
    // The expected frame is made from the same object that is built, so a case needs no second
    // copy of its values. The casts in the table are to references: a case that pairs an object
    // with the wrong packer throws instead of comparing.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCtiApiObject>()> object;
        std::function<HandFrame(const CCtiApiObject&)> expected;
    };
    const Case cases[] = {
        {"call state, filled", [] { return stateFilled(); },
         [](const CCtiApiObject& o) { return stateFrame(dynamic_cast<const State&>(o)); }},
        {"call state, empty: the redirection digits have no bytes", [] { return std::make_unique<State>(); },
         [](const CCtiApiObject& o) { return stateFrame(dynamic_cast<const State&>(o)); }},
        {"call state, hunt cleared at the first member and pattern usages 1 and 4",
         [] {
             // Completes the filled case: there the hunt member is 2 and the paths are 3 and 7.
             // Here the member is 1, which must give the same all-bits word, and the paths are the
             // two ends of the accepted range.
             auto o = stateFilled();
             o->mHuntCallClearedAtMember = static_cast<CtiApiHuntListCallClearedAtMember>(1);
             o->mCgpnPath = static_cast<CtiApiPatternUsage>(1);
             o->mCdpnPath = static_cast<CtiApiPatternUsage>(4);
             return o;
         },
         [](const CCtiApiObject& o) { return stateFrame(dynamic_cast<const State&>(o)); }},
        {"call state, compact", [] { return stateV2Filled(); },
         [](const CCtiApiObject& o) { return stateV2Frame(dynamic_cast<const StateV2&>(o)); }},
        {"call state, compact and empty", [] { return std::make_unique<StateV2>(); },
         [](const CCtiApiObject& o) { return stateV2Frame(dynamic_cast<const StateV2&>(o)); }},
        {"party information", [] { return partyInfoFilled(); },
         [](const CCtiApiObject& o) { return partyInfoFrame(dynamic_cast<const PartyInfo&>(o)); }},
        {"global call handle", [] { return globalHandleFilled(); },
         [](const CCtiApiObject& o) { return globalHandleFrame(dynamic_cast<const GlobalHandle&>(o)); }},
        {"privacy", [] { return privacyFilled<CCtiApiLineCallPrivacyChangedEvent>(); },
         [](const CCtiApiObject& o) {
             return privacyFrame(dynamic_cast<const CCtiApiLineCallPrivacyChangedEvent&>(o), 178, 0);
         }},
        {"select: the status at 92 moves the rest by 4",
         [] { return privacyFilled<CCtiApiLineCallSelectChangedEvent>(); },
         [](const CCtiApiObject& o) {
             return privacyFrame(dynamic_cast<const CCtiApiLineCallSelectChangedEvent&>(o), 200, 4);
         }},
        {"new call", [] { return newCallFilled(); },
         [](const CCtiApiObject& o) { return newCallFrame(dynamic_cast<const NewCall&>(o)); }},
        {"new call, no line handle specified", [] { return std::make_unique<NewCall>(); },
         [](const CCtiApiObject& o) { return newCallFrame(dynamic_cast<const NewCall&>(o)); }},
        {"existing call with three participants", [] { return existingFilled(3); },
         [](const CCtiApiObject& o) { return existingFrame(dynamic_cast<const Existing&>(o)); }},
        {"existing call without participants and line id 0",
         [] {
             auto o = existingFilled(0);
             // The handler id stays 1, so the case shows that the word at 40 depends on the line
             // id alone.
             o->mApiLineHandle = CCtiApiLineHandle(1, 0);
             return o;
         },
         [](const CCtiApiObject& o) { return existingFrame(dynamic_cast<const Existing&>(o)); }},
        {"existing call: 20 participants are 16",
         [] { return existingFilled(20); },
         [](const CCtiApiObject& o) { return existingFrame(dynamic_cast<const Existing&>(o)); }},
        {"existing call: a calling party named Conference",
         [] {
             auto o = existingFilled(1);
             // Two sides of the rule in one frame: the calling party's numbers must be emptied,
             // while the lower-case name leaves the called party's numbers in place.
             o->mCallingPartyName.displayName = "Conference";
             o->mCalledPartyName.displayName = "conference";
             return o;
         },
         [](const CCtiApiObject& o) { return existingFrame(dynamic_cast<const Existing&>(o)); }},
        {"existing call: a called party named Conference",
         [] {
             auto o = existingFilled(1);
             o->mCalledPartyName.displayName = "Conference";
             return o;
         },
         [](const CCtiApiObject& o) { return existingFrame(dynamic_cast<const Existing&>(o)); }},
        {"existing call: user data counted beyond its record is sent as the record",
         [] {
             auto o = existingFilled(0);
             o->mUUserData.mCount = 2000;
             return o;
         },
         [](const CCtiApiObject& o) { return existingFrame(dynamic_cast<const Existing&>(o)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CCtiApiObject> o = c.object();
        const HandFrame expected = c.expected(*o);
        // Both versions are held against one expected frame, so a difference between old and new
        // clients fails just as a wrong byte does.
        EXPECT_EQ(built(*o, 0x100000), expected.b);
        EXPECT_EQ(built(*o, 0x80000), expected.b);
    }
}

// ---- every text at its longest, over the bytes of an earlier frame

template <class S>
void longest(S& s, char c)
{
    // The length is taken from the type itself, so the test keeps filling a text to the brim when
    // its capacity changes.
    s = std::string(S::maxSize(), c).c_str();
}
// The digit string gives its capacity as kMaxDigits. Being no template, this overload is preferred
// over the general one for that type.
void longest(CCtiApiNumString& s, char c) { s = std::string(CCtiApiNumString::kMaxDigits, c).c_str(); }
// The capacity N is deduced from the type. The fill character is a wchar_t, so a unit can have a
// value that does not fit in one byte.
template <unsigned N>
void longest(CCtiApiUnicodeString<N>& s, wchar_t c)
{
    s = std::wstring(N, c).c_str();
}
// Uses seven letters in a row starting at c, one for each text, so a text that runs into its
// neighbour or lands in its place can be seen. The wide name is filled from the same letter: 'a'
// gives 0x4E61.
void longestParty(CCtiApiPartyDnInfo& d, CCtiApiPartyDisplayNameInfo& n, char c)
{
    longest(d.dn, c);
    longest(d.unmodifiedDn, static_cast<char>(c + 1));
    longest(d.voiceMailbox, static_cast<char>(c + 2));
    longest(d.partition, static_cast<char>(c + 3));
    d.url.urlType = CTI_SIP_URL;
    longest(d.url.user, static_cast<char>(c + 4));
    longest(d.url.host, static_cast<char>(c + 5));
    longest(n.displayName, static_cast<char>(c + 6));
    // Both bytes of every unit in use.
    longest(n.unicodeDisplayName, static_cast<wchar_t>(0x4E00 + c));
}
// The start letters are at least seven apart, so no two parties share a letter: a to g, h to n, o
// to u, and A to G. The redirection destination later takes H to N.
template <class C, class M>
void longestFour(C& o, M lastName)
{
    longestParty(o.mCallingPartyInfo, o.mCallingPartyName, 'a');
    longestParty(o.mCalledPartyInfo, o.mCalledPartyName, 'h');
    longestParty(o.mOriginalCalledPartyInfo, o.mOriginalCalledPartyName, 'o');
    longestParty(o.mLastRedirectingPartyInfo, o.*lastName, 'A');
}
void longestHunt(CtiApiHuntMemberInfo& h, char c)
{
    longest(h.mDn, c);
    longest(h.mPartition, static_cast<char>(c + 1));
}

// Starts from the filled event, so the words keep their values while the texts grow. The address
// gets its full 16 bytes, with 0xFF as the last one.
std::unique_ptr<State> stateAtItsLongest()
{
    auto o = stateFilled();
    longestFour(*o, &State::mLastRedirectingDisplayName);
    CCtiApiPartyDisplayNameInfo unused;
    longestParty(o->mRedirectionDestinationPartyInfo, unused, 'H');
    longest(o->mRedirectionDestinationCdpn, '7');
    longest(o->mCallingPartyDeviceName, 'D');
    longest(o->mCalledPartyDeviceName, 'E');
    longest(o->mMediaDeviceName, 'M');
    longest(o->mGlobalizedCallingPartyNumber, '+');
    const unsigned char v6[16] = {0xFE, 0x80, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xFF};
    o->mCallingPartyIpAddrV6.set(v6, 16);
    longestHunt(o->mCgpnHuntMemberInfo, 'c');
    longestHunt(o->mCdpnHuntMemberInfo, 'x');
    return o;
}
// The destination's plain number is filled too, although the compact form does not send it; the
// hand-packed frame leaves it out, so sending it would fail the comparison.
std::unique_ptr<StateV2> stateV2AtItsLongest()
{
    auto o = stateV2Filled();
    CCtiApiPartyDisplayNameInfo unused;
    longestParty(o->mRedirectionDestinationPartyInfo, unused, 'H');
    longestHunt(o->mCgpnHuntMemberInfo, 'c');
    longestHunt(o->mCdpnHuntMemberInfo, 'x');
    return o;
}
// The calling side's hunt member is the only one filled up, as the new-call frame has no place for
// the called side's.
std::unique_ptr<NewCall> newCallAtItsLongest()
{
    auto o = newCallFilled();
    longestFour(*o, &NewCall::mLastRedirectingPartyName);
    longest(o->mDeviceName, 'S');
    longest(o->mCallingPartyDeviceName, 'D');
    longest(o->mMediaDeviceName, 'M');
    longest(o->mGlobalizedCallingPartyNumber, '+');
    longest(o->mUniqueProtocolCallRef, 'r');
    longestHunt(o->mCgpnHuntMemberInfo, 'c');
    return o;
}
std::unique_ptr<PartyInfo> partyInfoAtItsLongest()
{
    auto o = partyInfoFilled();
    longestFour(*o, &PartyInfo::mLastRedirectingPartyName);
    longest(o->mCallingPartyDeviceName, 'D');
    longest(o->mCalledPartyDeviceName, 'E');
    longest(o->mGlobalizedCallingPartyNumber, '+');
    return o;
}

// The frame built into a buffer that still holds other bytes, as the
// session's one buffer holds its last frame.
std::vector<uint8_t> builtOver(const CCtiApiObject& object, uint8_t earlier)
{
    // A refused build gives an empty vector, which cannot equal a hand-packed frame, so the caller
    // needs no check of its own.
    CQBEInterface codec;
    auto out = std::make_unique<CCtiInterfaceMsgBuffer>();
    std::fill(std::begin(out->mBuffer), std::end(out->mBuffer), earlier);
    if (codec.Build(out.get(), &object) != 0) return {};
    return bytesOf(*out);
}

// Texts, wide texts and byte items at their capacity, and the fixed parts
// and items of empty objects, built over an earlier frame's bytes: every
// byte of the frame is written, none is left from before, and the frame is
// the one packed by hand.
TEST(QbeCallEvents, FramesAtTheirLongestAndEmptyOnesOverEarlierBytesAreTheHandPackedBytes)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCtiApiObject>()> object;
        std::function<HandFrame(const CCtiApiObject&)> expected;
    };
    const Case cases[] = {
        {"call state, every text at its longest", [] { return stateAtItsLongest(); },
         [](const CCtiApiObject& o) { return stateFrame(dynamic_cast<const State&>(o)); }},
        {"call state, empty", [] { return std::make_unique<State>(); },
         [](const CCtiApiObject& o) { return stateFrame(dynamic_cast<const State&>(o)); }},
        {"call state, compact, every text at its longest", [] { return stateV2AtItsLongest(); },
         [](const CCtiApiObject& o) { return stateV2Frame(dynamic_cast<const StateV2&>(o)); }},
        {"call state, compact and empty", [] { return std::make_unique<StateV2>(); },
         [](const CCtiApiObject& o) { return stateV2Frame(dynamic_cast<const StateV2&>(o)); }},
        {"new call, every text at its longest", [] { return newCallAtItsLongest(); },
         [](const CCtiApiObject& o) { return newCallFrame(dynamic_cast<const NewCall&>(o)); }},
        {"new call, empty", [] { return std::make_unique<NewCall>(); },
         [](const CCtiApiObject& o) { return newCallFrame(dynamic_cast<const NewCall&>(o)); }},
        {"party information, every text at its longest", [] { return partyInfoAtItsLongest(); },
         [](const CCtiApiObject& o) { return partyInfoFrame(dynamic_cast<const PartyInfo&>(o)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CCtiApiObject> o = c.object();
        const HandFrame expected = c.expected(*o);
        EXPECT_EQ(built(*o), expected.b);
        // Two fill values are needed. A byte left unwritten keeps the fill, and with 0xFF alone it
        // could pass where all bits are expected. It cannot match under both.
        for (uint8_t earlier : {uint8_t{0xA5}, uint8_t{0xFF}}) EXPECT_EQ(builtOver(*o, earlier), expected.b) << int{earlier};
    }
}

// Sizes and words the layouts pin, checked on the built frames themselves.
TEST(QbeCallEvents, TheStatedSizesAndWords)
{
    // For an empty event the items are 20 texts of one NUL each, four wide names of 2 bytes and
    // five number elements of 106 bytes: 20 + 8 + 530 = 558. The redirection digits add nothing,
    // so their offset is the start of the items, 32 + 432 = 464.
    const std::vector<uint8_t> empty = built(State());
    EXPECT_EQ(Qbe::load32(empty.data() + 28), 558u);
    EXPECT_EQ(Qbe::load32(empty.data() + 68), 464u);
    EXPECT_EQ(Qbe::load32(empty.data() + 72), 0u);
    EXPECT_EQ(Qbe::load32(built(*stateFilled()).data() + 72), 5u);   // four digits and a NUL

    State full;
    full.mRedirectionDestinationCdpn = std::string(60, '7').c_str();
    CCtiApiPartyDnInfo* dns[] = {&full.mCallingPartyInfo, &full.mCalledPartyInfo, &full.mOriginalCalledPartyInfo,
                                 &full.mLastRedirectingPartyInfo, &full.mRedirectionDestinationPartyInfo};
    for (CCtiApiPartyDnInfo* d : dns) {
        d->dn = d->unmodifiedDn = d->voiceMailbox = std::string(60, 'd').c_str();
        d->partition = std::string(80, 'p').c_str();
        d->url.user = d->url.host = std::string(120, 'u').c_str();
    }
    for (CCtiApiPartyDisplayNameInfo* n : {&full.mCallingPartyName, &full.mCalledPartyName,
                                           &full.mOriginalCalledPartyName, &full.mLastRedirectingDisplayName}) {
        n->displayName = std::string(120, 'n').c_str();
        n->unicodeDisplayName = std::wstring(120, L'w').c_str();
    }
    full.mCallingPartyDeviceName = full.mMediaDeviceName = full.mCalledPartyDeviceName = std::string(140, 'D').c_str();
    full.mGlobalizedCallingPartyNumber = std::string(60, 'g').c_str();
    const std::vector<unsigned char> v6(16, 0xEE);
    full.mCallingPartyIpAddrV6.set(v6.data(), 16);
    full.mCgpnHuntMemberInfo = full.mCdpnHuntMemberInfo = {std::string(60, 'h').c_str(), std::string(80, 'q').c_str()};
    // The size is pinned as a plain number, so a change made alike in the codec and the hand
    // packer is still noticed. The comparison on the next line covers what a size cannot show,
    // such as two items swapped.
    EXPECT_EQ(built(full).size(), 5891u);
    EXPECT_EQ(built(full), stateFrame(full).b);

    // The hunt-list word in its boolean form, the pattern usages mapped.
    const struct {
        // Pairs of the value in the event and the word in the frame. The hunt values show that the
        // member number itself is lost, the path values that 3 and 4 pass while 5 and 7 become 0.
        uint32_t value, sent;
    } hunt[] = {{0, 0}, {1, 0xFFFFFFFF}, {2, 0xFFFFFFFF}}, paths[] = {{3, 3}, {7, 0}, {4, 4}, {5, 0}, {0, 0}};
    for (const auto& h : hunt) {
        State s;
        s.mHuntCallClearedAtMember = static_cast<CtiApiHuntListCallClearedAtMember>(h.value);
        EXPECT_EQ(Qbe::load32(built(s).data() + 412), h.sent) << h.value;
    }
    for (const auto& p : paths) {
        State s;
        s.mCgpnPath = static_cast<CtiApiPatternUsage>(p.value);
        EXPECT_EQ(Qbe::load32(built(s).data() + 448), p.sent) << p.value;
    }

    // Telepresence goes out as 1 in the multimedia element, booleans of the
    // fixed part as all bits.
    const std::vector<uint8_t> party = built(*partyInfoFilled());
    // The word at 420 is the element's offset in the frame and the one at 424 its size, 12 bytes.
    // The telepresence flag was filled with 5 and must arrive as 1, unlike the fixed part's
    // booleans.
    const uint32_t cap = Qbe::load32(party.data() + 420);
    EXPECT_EQ(Qbe::load32(party.data() + cap + 4), 1u);
    EXPECT_EQ(Qbe::load32(party.data() + 424), 12u);
    EXPECT_EQ(Qbe::load32(party.data() + 48), 0xFFFFFFFFu);

    // A character beyond 16 bits keeps its low 16.
    const std::vector<uint8_t> state = built(*stateFilled());
    const uint32_t wide = Qbe::load32(state.data() + 240);
    // Three units: the first character, the "b" and the NUL. 0x1F600 keeps 0xF600, which lies in
    // the frame as 00 F6 because the low byte comes first.
    EXPECT_EQ(Qbe::load32(state.data() + 248), 3u);
    EXPECT_EQ(state[wide], 0x00);
    EXPECT_EQ(state[wide + 1], 0xF6);

    // The compact form sends the destination's unmodified number; its
    // number is nowhere in the frame.
    const std::vector<uint8_t> v2 = built(*stateV2Filled());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v2.data() + Qbe::load32(v2.data() + 56))), "u4");
    // The whole frame is searched, not only the destination's block, since "999" was given to the
    // plain number that this form must not carry anywhere.
    EXPECT_EQ(asString(v2).find("999"), std::string::npos);

    // An empty new call: 23 one-byte texts, four wide names, two empty byte
    // items, four number elements and two multimedia elements.
    const std::vector<uint8_t> newCall = built(NewCall());
    // 23 for the texts, 8 for the wide names, 4 * 106 = 424 for the number elements and 2 * 12 =
    // 24 for the multimedia elements give 479. With 32 + 496 bytes before them, the frame is 1,007
    // bytes.
    EXPECT_EQ(Qbe::load32(newCall.data() + 28), 479u);
    EXPECT_EQ(newCall.size(), 1007u);
    EXPECT_EQ(Qbe::load32(newCall.data() + 40), 0u);
}

// Sixteen participants with every text at its capacity do not fit the
// output buffer: the last ones are left out, the count says how many went
// out, and everything after the participants is still sent.
TEST(QbeCallEvents, AnExistingCallLeavesOutTheParticipantsThatDoNotFit)
{
    TraceRecorder trace;
    auto o = existingFilled(16);
    for (uint32_t i = 0; i < 16; ++i) o->mConferenceParticipants[i] = fullParticipant(static_cast<int>(i));
    o->mConferenceController = fullParticipant(30);
    // The peer id is the last item of this layout, so finding it later shows that the room was
    // made by dropping participants and not by cutting the end of the frame.
    o->mApiSessionId.peerUUID = "last-item";
    const std::vector<uint8_t> b = built(*o);
    ASSERT_FALSE(b.empty());
    EXPECT_LE(b.size(), 16384u);
    const uint32_t count = Qbe::load32(b.data() + 144);
    EXPECT_GT(count, 0u);
    // The exact number depends on the text capacities, so only the range is checked here; the byte
    // comparison below then takes the count from the frame.
    EXPECT_LT(count, 16u);
    EXPECT_EQ(Qbe::load32(b.data() + 140), 104 * count);
    EXPECT_TRUE(trace.has("the last " + std::to_string(16 - count) + " left out so the frame fits"));
    // The general bound on the buffer would cut at the last whole item and trace it. Here it must
    // not come into play, because the participants have already been reduced.
    EXPECT_FALSE(trace.has("cut at"));

    // From here the event claims just as many participants as were sent. Its hand-packed frame
    // must then equal the shortened one, which shows that the first ones were kept and that the
    // array, the count and the later offsets agree.
    o->mNumOfParticipants = count;
    EXPECT_EQ(b, existingFrame(*o).b);
    std::string why;
    const auto m = qbetest::decode(asString(b), &why);
    ASSERT_TRUE(m) << why;
    EXPECT_EQ(m->text("mApiSessionId.peerUUID"), "last-item");
    // The controller comes after the participants, and its 256-character text must arrive whole:
    // room is gained from the participants, not from the controller.
    EXPECT_EQ(m->text("mConferenceController.mBridgeParticipantID"), std::string(256, 'b'));
}

// A frame built for one line and given another line's event is, byte for
// byte, the frame packed by hand for that other line; a frame of another
// message, and a message that names no line, are left as they are.
TEST(QbeCallEvents, AFrameGivenAnotherLineIsThatLinesFrame)
{
    // toOtherLine is applied to a second object from the same factory, so the built frame and the
    // expected one differ in the line alone.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCtiApiObject>()> object;
        // The event of the other line: the same but for its line handle.
        std::function<void(CCtiApiObject&)> toOtherLine;
        std::function<HandFrame(const CCtiApiObject&)> expected;
    };
    const Case cases[] = {
        {"new call", [] { return newCallFilled(); },
         [](CCtiApiObject& o) {
             auto& e = dynamic_cast<NewCall&>(o);
             // All eight bytes of the new handle are different, so a wrong byte order or swapped
             // halves would show.
             e.mApiLineHandle = CCtiApiLineHandle(0x0A0B0C0D, 0x01020304);
         },
         [](const CCtiApiObject& o) { return newCallFrame(dynamic_cast<const NewCall&>(o)); }},
        {"new call, to a line whose handle is not given",
         [] { return newCallFilled(); },
         [](CCtiApiObject& o) {
             auto& e = dynamic_cast<NewCall&>(o);
             e.mApiLineHandle = CCtiApiLineHandle(7, 0);
             // The flag has to change along with the handle: the frame carries it in a word of its
             // own at 40, and RelabelLine must rewrite that word as well.
             e.mbLineHandleSpecified = false;
         },
         [](const CCtiApiObject& o) { return newCallFrame(dynamic_cast<const NewCall&>(o)); }},
        {"new call, empty, from a line whose handle is not given",
         [] {
             auto o = std::make_unique<NewCall>();
             o->mApiLineHandle = CCtiApiLineHandle(3, 0);
             return o;
         },
         [](CCtiApiObject& o) {
             auto& e = dynamic_cast<NewCall&>(o);
             e.mApiLineHandle = CCtiApiLineHandle(3, 8);
             // The opposite direction: the first frame was built with the flag at 0, so
             // relabelling must set it, not only clear it or leave it alone.
             e.mbLineHandleSpecified = true;
         },
         [](const CCtiApiObject& o) { return newCallFrame(dynamic_cast<const NewCall&>(o)); }},
        {"call state", [] { return stateFilled(); },
         [](CCtiApiObject& o) { dynamic_cast<State&>(o).mApiLineHandle = CCtiApiLineHandle(0xFFFFFFFF, 9); },
         [](const CCtiApiObject& o) { return stateFrame(dynamic_cast<const State&>(o)); }},
        {"call state, compact", [] { return stateV2Filled(); },
         [](CCtiApiObject& o) { dynamic_cast<StateV2&>(o).mApiLineHandle = CCtiApiLineHandle(5, 0x80000001); },
         [](const CCtiApiObject& o) { return stateV2Frame(dynamic_cast<const StateV2&>(o)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CCtiApiObject> o = c.object();
        for (uint32_t version : {0x80000u, 0x100000u}) {
            std::vector<uint8_t> frame = built(*o, version);
            ASSERT_FALSE(frame.empty());
            std::unique_ptr<CCtiApiObject> other = c.object();
            c.toOtherLine(*other);
            CQBEInterface codec;
            codec.adaptToClientProtocolVersion(version);
            // Rewrites the bytes in place and keeps the size. The codec here did not build the
            // frame, so what it needs must come from the frame and from the other line's event.
            ASSERT_TRUE(codec.RelabelLine(frame.data(), static_cast<uint32_t>(frame.size()), *other));
            EXPECT_EQ(frame, c.expected(*other).b);
        }
    }

    // A compact call state's frame is not a full call state's, nor is a
    // frame too short for the fixed part; a party change names no line here.
    CQBEInterface codec;
    std::vector<uint8_t> compact = built(*stateV2Filled());
    // Kept to show that the three refusals below leave the frame untouched.
    const std::vector<uint8_t> before = compact;
    EXPECT_FALSE(codec.RelabelLine(compact.data(), static_cast<uint32_t>(compact.size()), *stateFilled()));
    // The compact form needs 32 + 96 = 128 bytes for header and fixed part, so a stated size of
    // 100 is refused although the PDU fits the event.
    EXPECT_FALSE(codec.RelabelLine(compact.data(), 100, *stateV2Filled()));
    EXPECT_FALSE(codec.RelabelLine(compact.data(), static_cast<uint32_t>(compact.size()), *partyInfoFilled()));
    EXPECT_EQ(compact, before);
}

}  // namespace
