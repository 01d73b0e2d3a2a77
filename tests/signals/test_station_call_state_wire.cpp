// Station family, the call state, call information change and new call
// notices: their field-wise byte forms packed by hand from the stated
// layouts in both directions, the stated sizes, the cuts of what a peer
// sends, and the bounded readers behind the link.

#include <cstring>
#include <functional>
#include <optional>

#include "signals/SignalsZQStationCallState.h"
#include "tests/signals/StationWireSupport.h"

using namespace stationwire;

namespace {

// A party as the peer packs it: the 16-byte block, two texts, the URL's
// numbers, six texts (the last one the wide name's UTF-8).
struct PartyOnWire {
    // The tests fill this with brace lists, so the order of the members matters: eight texts
    // first, then the numbers. It is not the order on the wire, which party() sets. A default one
    // packs as an empty party, whose locale is 1 and not 0.
    std::string dn, udn, user, host, part, vm, name, wide;
    bool numberPI = false;
    uint32_t numberType = 0;
    bool namePI = false;
    uint32_t locale = 1;
    uint32_t urlType = 0, transport = 0, port = 0;
};
Packed& party(Packed& p, const PartyOnWire& t)
{
    // Each flag takes one byte and three of padding, which makes the block 16 bytes. An empty
    // party is 60 bytes long: the block, 8 for two zero counts, 12 for the URL's numbers and 24
    // for six more counts.
    p.u8(t.numberPI).zeros(3).u32(t.numberType).u8(t.namePI).zeros(3).u32(t.locale);
    p.counted(t.dn).counted(t.udn).u32(t.urlType).u32(t.transport).u32(t.port);
    return p.counted(t.user).counted(t.host).counted(t.part).counted(t.vm).counted(t.name).counted(t.wide);
}
// Returns the same Packed, so nested calls append one party after another, the innermost first.
Packed& emptyParty(Packed& p) { return party(p, PartyOnWire()); }
// The calling and called extensions.
Packed& callingExt(Packed& p, uint32_t path, const std::string& device, const std::string& globalized,
                   const std::string& huntDn = "", const std::string& huntPart = "")
{
    // Follows the calling party's own fields: 4 bytes of path and four counted texts, 20 bytes
    // when they are empty.
    return p.u32(path).counted(device).counted(globalized).counted(huntDn).counted(huntPart);
}
Packed& calledExt(Packed& p, uint32_t path, const std::string& device)
{
    // The called party's extension has one text less than the calling one's, 16 bytes when empty.
    // Its last two texts are left empty in these tests.
    return p.u32(path).counted(device).counted("").counted("");
}

// The 108-byte block of a call state notice as a new one has it, naming
// the line (a, b).
Packed& callStateBlockOnLine(Packed& p, uint32_t a, uint32_t b)
{
    // The words that are not zero by default are the call reason, 99, the security status, 1, and
    // the address mode, 3. The sum is 4 + 8 + 20 + 4 + 20 + 4 + 16 + 4 + 28 = 108 bytes; a field
    // added to the record shifts everything after it.
    return handle(p.u32(0), a, b).zeros(20).u32(99).zeros(20).u32(1).zeros(16).u32(3).zeros(28);
}
Packed& newCallStateBlock(Packed& p) { return callStateBlockOnLine(p, 0, 0); }
// A call state notice on the line (a, b) with every party empty, its
// calling party's DN taken from `dn` as sent.
std::string callStateOnLine(uint32_t a, uint32_t b, const std::string& dn)
{
    Packed p;
    callStateBlockOnLine(p.header(kNormalPriority), a, b);
    PartyOnWire calling;
    // dn is sent with its full length, NULs and over-long texts included, so a test can send what
    // a writer holding a cut member never would.
    calling.dn = dn;
    // The order is fixed: the calling party with its extension, the called party with its own,
    // then three parties without one.
    callingExt(party(p, calling), 0, "", "");
    calledExt(emptyParty(p), 0, "");
    emptyParty(emptyParty(emptyParty(p)));
    return p.b;
}
std::string callStateWithCallingDn(const std::string& dn) { return callStateOnLine(0, 0, dn); }

const unsigned char kFe80[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

// A new call notice as a new one has it: no process id, the 1,336-byte
// block's defaults, no device name, four empty parties, no session ids.
Packed emptyNewCall()
{
    Packed empty;
    // The block is 40 + 8 + 1042 + 1 + 1 + 4 here and 136 + 4 + 100 on the next line, 1,336 bytes
    // in all. The final zero word there is no part of it but the count of the empty device name.
    empty.header(kNormalPriority).zeros(20).zeros(40).u32(99).u32(99).zeros(1028 + 14).u8(1).zeros(1).u32(1);
    empty.zeros(8 + 128).u32(3).zeros(100).u32(0);
    callingExt(emptyParty(empty), 0, "", "");
    calledExt(emptyParty(empty), 0, "");
    emptyParty(emptyParty(empty)).u32(0).u32(0);
    return empty;
}

}  // namespace

TEST(StationCallStateWire, EmptyNoticeIsFourHundredFortyFourPayloadBytesAndStatesTwoHundredFiftySix)
{
    CtiCallStateNotify s;
    Packed p;
    newCallStateBlock(p.header(kNormalPriority));
    callingExt(emptyParty(p), 0, "", "");
    calledExt(emptyParty(p), 0, "");
    emptyParty(emptyParty(emptyParty(p)));
    // 444 is the 108-byte block, five empty parties of 60 and the extensions of 20 and 16.
    EXPECT_EQ(p.size(), 140u + 444u);
    EXPECT_EQ(bytesOf(s), p.b);
    // The stated size leaves out the length words of the texts. The five parties have 40 texts and
    // the extensions 7, so 47 words or 188 bytes are not counted: 444 - 188 = 256.
    EXPECT_EQ(s.dataSize(), 140u + 256u);
}

TEST(StationCallStateWire, FilledNoticePackedByHandBothWays)
{
    CtiCallStateNotify s;
    // edit() gives the writable record; reading goes through the arrow instead. Nearly every field
    // gets a value other than its default, so that a field written in the wrong place shows up in
    // the bytes.
    CtiCallStateRecord& m = s.mCallStateEvent.edit();
    m.dorvaneId = 1;
    m.lineHandle = CCtiApiLineHandle(3, 4);
    m.globalCallHandle = CCtiApiGlobalCallHandle(1, 77);
    m.callHandle = CCtiApiCallHandle(1, 5);
    m.callState = CtiConnectedState;
    m.callReason = static_cast<CtiCallReason>(1);
    m.stateChangeCause = static_cast<CtiCallStateChangeCause>(2);
    m.auxilaryData = 1;
    m.farEndpointDorvaneId = 2;
    m.endpointType = static_cast<CtiEndpointType>(3);
    m.zqSsFeature = 4;
    m.OverallCallSecurityStatus = static_cast<CtiOverallCallSecurityStatus>(2);
    m.bRemoteInUse = true;
    m.bPrivacy = true;
    m.callSelectStatus = CtiCallSelectStatus_SelectedLocal;
    m.callWithFeature = 5;
    m.huntCallClearedAtMember = static_cast<CtiApiHuntListCallClearedAtMember>(2);
    m.ipAddrMode = DeviceIpAddrMode_ipv6;
    m.bIsC = true;
    m.callingPartyIpAddr = 0x0100007F;
    m.callingPartyIpAddrV6.set(kFe80, 16);
    CTICallingPartyInfo& cg = m.callingPartyInfo;
    cg.mNumberPI = true;
    cg.mNumberType = static_cast<CCtiApiNumberType>(2);
    cg.mNamePI = true;
    cg.mDN = "1000";
    cg.mUnmodifiedDN = "+1000";
    cg.mURL.urlType = CTI_SIP_URL;
    cg.mURL.transport = static_cast<CtiApiTransType>(1);
    cg.mURL.port = 5060;
    cg.mURL.user = "alice";
    cg.mURL.host = "example.org";
    cg.mPartition = "P";
    cg.mVoiceMailbox = "8000";
    cg.mDisplayName = "Alice";
    cg.mUnicodeDisplayName = std::wstring(L"Al\u00efce");
    cg.mPath = 1;
    cg.mDeviceName = "SEP1";
    cg.mGlobalizedCgpn = "+11000";
    cg.mHuntMemberInfo.mDn = "2000";
    cg.mHuntMemberInfo.mPartition = "HP";
    m.calledPartyInfo.mDN = "2000";
    m.calledPartyInfo.mPath = 2;
    m.calledPartyInfo.mDeviceName = "SEP2";

    Packed p;
    p.header(kNormalPriority).u32(1);
    // The innermost handle is packed first: line, global call, call. After them come the state, 8,
    // the reason and the cause, then the auxiliary flag with its padding, and four words ending
    // with the security status.
    handle(handle(handle(p, 3, 4), 1, 77), 1, 5).u32(8).u32(1).u32(2).u8(1).zeros(3).u32(2).u32(3).u32(4).u32(2);
    p.u8(1).u8(1).zeros(2).u32(1).u32(5).u32(2).u32(1).u8(1).zeros(3).u32(0x0100007F).u32(16);
    p.bytes(std::string(reinterpret_cast<const char*>(kFe80), 16));
    ASSERT_EQ(p.size(), 140u + 108u);
    // The wide name is split into two literals because c and e are hex digits and would be read as
    // part of the escape before them.
    PartyOnWire calling{"1000", "+1000", "alice", "example.org", "P", "8000", "Alice", "Al\xC3\xAF" "ce",
                        true, 2, true, 1, 1, 1, 5060};
    // The hunt member's DN and partition are the last two texts of the calling extension; they are
    // not part of the party itself.
    callingExt(party(p, calling), 1, "SEP1", "+11000", "2000", "HP");
    PartyOnWire called;
    called.dn = "2000";
    calledExt(party(p, called), 2, "SEP2");
    emptyParty(emptyParty(emptyParty(p)));
    EXPECT_EQ(bytesOf(s), p.b);
    // The wide name counts its five characters, though it travels as six bytes.
    const uint32_t texts = 4 + 5 + 5 + 11 + 1 + 4 + 5 + 5 + 4 + 6 + 4 + 2 + 4 + 4;
    // The fourteen texts add up to 64, so the signal states 140 + 256 + 64 = 460 bytes. On the
    // wire it takes 140 + 444 + 64 + 1 = 649, the one being the second byte of the accented
    // letter.
    EXPECT_EQ(s.dataSize(), 140u + 256u + texts);
    EXPECT_EQ(p.size(), 140u + 444u + texts + 1);

    bool ok;
    auto back = read<CtiCallStateNotify>(p.b, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bytesOf(*back), p.b);
    // Equal bytes alone would not show a reader and a writer that swap the same two fields, so the
    // parties are also compared with the record they came from.
    EXPECT_EQ(back->mCallStateEvent->callingPartyInfo, cg);
    EXPECT_EQ(back->mCallStateEvent->calledPartyInfo, m.calledPartyInfo);
    EXPECT_EQ(back->mCallStateEvent->huntCallClearedAtMember, 2u);
    EXPECT_EQ(back->mCallStateEvent->callingPartyIpAddrV6.mLength, 16u);
    EXPECT_EQ(bufferDump(*back), bufferDump(s));
}

// What a peer sends is read whole and cut to the member, on a character
// boundary and at the first NUL; the parties after it still read right.
TEST(StationCallStateWire, PeerTextsAreCutToTheirMembers)
{
    const std::string e = "\xC3\xA9";   // one character, two bytes
    // The DN's room is 49 bytes, not characters. With 48 digits and a two-byte character the text
    // is 50 bytes long and keeps 48, as half a character is not kept; with 47 digits it is exactly
    // 49 and stays whole. Texts with a NUL inside are built with a length, since a plain literal
    // would end there.
    const struct {
        std::string sent;
        std::string kept;
    } cases[] = {
        {std::string(60, '1'), std::string(49, '1')},
        {std::string(49, '1'), std::string(49, '1')},       // its whole room, with no terminator
        {std::string(48, '1') + e, std::string(48, '1')},   // the cut would split the character
        {std::string(47, '1') + e, std::string(47, '1') + e},
        {std::string("10\0" "00", 5), "10"},
        {std::string("1000\0", 5), "1000"},
        {std::string(1, '\0'), ""},
        {"", ""},
        // The NUL at the edge of the room and just past it, and one that
        // ends a character the cut would split.
        {std::string(49, '1') + std::string("\0" "99", 3), std::string(49, '1')},
        {std::string(50, '1') + std::string(1, '\0'), std::string(49, '1')},
        {std::string(48, '1') + e + std::string("\0" "1", 2), std::string(48, '1')},
        {std::string(47, '1') + e + std::string("\0" "1", 2), std::string(47, '1') + e},
        {std::string(48, '1') + std::string("\0", 1) + e, std::string(48, '1')},
    };
    for (const auto& c : cases) {
        bool ok;
        auto s = read<CtiCallStateNotify>(callStateWithCallingDn(c.sent), ok);
        ASSERT_TRUE(ok) << c.sent;
        EXPECT_EQ(s->mCallStateEvent->callingPartyInfo.mDN.str(), c.kept);
        // The called party follows the calling one in the bytes. A reader that stepped over the
        // kept length in place of the sent one would take leftover characters for its fields.
        EXPECT_TRUE(s->mCallStateEvent->calledPartyInfo.mDN.isEmpty());
    }

    // A partition of 70 keeps 64, a device name of 20 keeps 15, a wide name
    // of more than its 99 characters keeps 99.
    Packed p;
    newCallStateBlock(p.header(kNormalPriority));
    PartyOnWire calling;
    calling.part = std::string(70, 'p');
    // These are 114 characters, and the cut at 99 falls among the NULs. The name still ends at the
    // first NUL, so 60 are kept and the tail never shows.
    calling.wide = std::string(60, 'w') + std::string(50, '\0') + "tail";
    callingExt(party(p, calling), 0, std::string(20, 'S'), "");
    PartyOnWire called;
    std::string wide;
    // Here 120 characters take 240 bytes. The room of a wide name is counted in decoded
    // characters, so 99 of them, 198 bytes, are kept; a cut at 99 bytes would leave 49.
    for (int k = 0; k < 120; ++k) wide += "\xC3\xA9";
    called.wide = wide;
    calledExt(party(p, called), 0, "");
    emptyParty(emptyParty(emptyParty(p)));
    bool ok;
    auto s = read<CtiCallStateNotify>(p.b, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(s->mCallStateEvent->callingPartyInfo.mPartition.str(), std::string(64, 'p'));
    EXPECT_EQ(s->mCallStateEvent->callingPartyInfo.mDeviceName.str(), std::string(15, 'S'));
    EXPECT_EQ(s->mCallStateEvent->callingPartyInfo.mUnicodeDisplayName.str(), std::wstring(60, L'w'));
    EXPECT_EQ(s->mCallStateEvent->calledPartyInfo.mUnicodeDisplayName.str(), std::wstring(99, L'\u00e9'));
}

// The wide name travels as UTF-8: decoded to at most its 99 characters,
// up to its first NUL, a byte that starts no character kept as U+FFFD.
TEST(StationCallStateWire, AWideNameIsDecodedToItsRoomAndItsFirstNul)
{
    // The second row is 100 bytes but 99 characters and is kept whole; the third is one character
    // too long and loses the last. In the fourth the literal is split because B is a hex digit.
    const struct {
        std::string sent;
        std::wstring kept;
    } cases[] = {
        {std::string(99, 'w'), std::wstring(99, L'w')},
        {std::string(98, 'w') + "\xC3\xA9", std::wstring(98, L'w') + L'\u00e9'},
        {std::string(99, 'w') + "\xC3\xA9", std::wstring(99, L'w')},
        {std::string("A\xFF" "B"), L"A\uFFFDB"},
        {std::string("\0w", 2), L""},
        {std::string("Al\0", 3), L"Al"},
        {"", L""},
    };
    for (const auto& c : cases) {
        Packed p;
        newCallStateBlock(p.header(kNormalPriority));
        PartyOnWire calling;
        calling.wide = c.sent;
        // The device name comes right after the wide name and the path, so it reads correctly only
        // if every byte sent for the wide name was passed over, kept or not.
        callingExt(party(p, calling), 0, "SEP1", "");
        PartyOnWire called;
        called.dn = "2000";
        calledExt(party(p, called), 0, "");
        emptyParty(emptyParty(emptyParty(p)));
        bool ok;
        auto s = read<CtiCallStateNotify>(p.b, ok);
        ASSERT_TRUE(ok) << c.sent;
        EXPECT_EQ(s->mCallStateEvent->callingPartyInfo.mUnicodeDisplayName.str(), c.kept) << c.sent;
        EXPECT_EQ(s->mCallStateEvent->callingPartyInfo.mDeviceName.str(), "SEP1") << c.sent;
        EXPECT_EQ(s->mCallStateEvent->calledPartyInfo.mDN.str(), "2000") << c.sent;
    }
}

// A notice read into a signal that held another keeps nothing of the
// first: every text, empty ones included, is what the second sent.
TEST(StationCallStateWire, ASecondReadLeavesNothingOfTheFirst)
{
    const PartyOnWire full{"1000", "+1000", "alice", "example.org", "P", "8000", "Alice", "Al\xC3\xAF" "ce",
                           true, 2, true, 1, 1, 1, 5060};
    Packed first;
    newCallStateBlock(first.header(kNormalPriority));
    callingExt(party(first, full), 1, "SEP1", "+11000", "2000", "HP");
    calledExt(party(first, full), 2, "SEP2");
    // The three parties without an extension are filled too, so each of the five has something
    // that could be left behind.
    party(party(party(first, full), full), full);
    // This one has empty texts and the default numbers throughout, so anything left of the first
    // read would change the bytes.
    const std::string second = callStateWithCallingDn("");

    // Both reads go into this one signal; a fresh one for the second would prove nothing.
    CtiCallStateNotify s;
    SdlByteReader in1(first.b);
    ASSERT_TRUE(s.extract(in1));
    ASSERT_EQ(in1.remaining(), 0u);
    ASSERT_EQ(s.mCallStateEvent->callingPartyInfo.mUnicodeDisplayName.str(), L"Al\u00efce");
    SdlByteReader in2(second);
    ASSERT_TRUE(s.extract(in2));
    EXPECT_EQ(in2.remaining(), 0u);
    // Packing shows the whole record at once, which covers every field that travels without naming
    // it.
    EXPECT_EQ(bytesOf(s), second);
}

// A record's block comes back from the signals' pool as the last record
// left it: a new record made in it has its defaults alone, for each notice.
TEST(StationCallStateWire, ANewRecordInTheBlockOfAFilledOneHasOnlyItsDefaults)
{
    const PartyOnWire full{"1000", "+1000", "alice", "example.org", "P", "8000", "Alice", "Al\xC3\xAF" "ce",
                           true, 2, true, 1, 1, 1, 5060};
    Packed filled;
    // The same block as in the filled notice above, except that the first word is 7.
    filled.header(kNormalPriority).u32(7);
    handle(handle(handle(filled, 3, 4), 1, 77), 1, 5).u32(8).u32(1).u32(2).u8(1).zeros(3).u32(2).u32(3).u32(4);
    filled.u32(2).u8(1).u8(1).zeros(2).u32(1).u32(5).u32(2).u32(1).u8(1).zeros(3).u32(0x0100007F).u32(16);
    filled.bytes(std::string(reinterpret_cast<const char*>(kFe80), 16));
    callingExt(party(filled, full), 1, "SEP1", "+11000", "2000", "HP");
    calledExt(party(filled, full), 2, "SEP2");
    party(party(party(filled, full), full), full);
    Packed empty;
    newCallStateBlock(empty.header(kNormalPriority));
    callingExt(emptyParty(empty), 0, "", "");
    calledExt(emptyParty(empty), 0, "");
    emptyParty(emptyParty(emptyParty(empty)));

    CtiNewCallEventMsg m;
    m.dorvaneId = 7;
    m.lineHandle = CCtiApiLineHandle(3, 4);
    m.callState = CtiOfferingState;
    m.callReason = static_cast<CtiCallReason>(1);
    m.callOrigin = CtiCallOrigin_OutBound;
    // The user data is filled to its capacity with a byte that is not zero, so a new record that
    // clears just part of it would be noticed.
    m.userData.mCount = CtiUserToUserData::kCapacity;
    std::memset(m.userData.mData, 0xA5, sizeof m.userData.mData);
    // A new notice has this flag set and the priority at 1, so false and 3 are the values that
    // differ from the defaults.
    m.callPresentable = false;
    m.featurePriority = 3;
    m.UniqueProtocolCallRef = "ref";
    m.deviceName = "SEP000000100123";
    m.callingPartyInfo.mDN = "1000";
    m.calledPartyInfo.mDN = "2000";
    m.sessionId.deviceUUID = "d";
    m.sessionId.peerUUID = "p";

    // Each round releases a filled record before it makes a new one. Repeating it gives the pool
    // the chance to hand back a used block, also one that held a new record in between.
    for (int round = 0; round < 3; ++round) {
        {
            // The scope ends before the next notice is made, so that the filled record has gone
            // back by then.
            bool ok;
            auto back = read<CtiCallStateNotify>(filled.b, ok);
            ASSERT_TRUE(ok);
            ASSERT_EQ(bytesOf(*back), filled.b);
        }
        CtiCallStateNotify state;
        // An untouched notice packs the same bytes, so asking for the writable record is what
        // brings a newly made one into the test.
        state.mCallStateEvent.edit();
        EXPECT_EQ(bytesOf(state), empty.b) << "round " << round;
        EXPECT_EQ(state.dataSize(), 140u + 256u);

        { CtiNewCallNotify built(SdlProcessId(1, 200, 5, 2), m); }
        CtiNewCallNotify call;
        call.mNewCallEvent.edit();
        EXPECT_EQ(bytesOf(call), emptyNewCall().b) << "round " << round;
        EXPECT_EQ(call.dataSize(), 140u + 1476u);
    }
}

TEST(StationCallStateWire, FlagsAreOneByteAndTheirPaddingIsIgnored)
{
    Packed p;
    // The 40 bytes of zeros lead up to the auxiliary flag, sent as 2 with padding of 0xEE. Twelve
    // more and the security word lead to offset 60, where the two flags share a word with two
    // padding bytes. The 44 zeros of the next line complete the 108.
    p.header(kNormalPriority).zeros(40).u8(2).u8(0xEE).u8(0xEE).u8(0xEE).zeros(12).u32(1).u8(1).u8(0).u8(0xEE).u8(0xEE);
    p.zeros(44);
    callingExt(emptyParty(p), 0, "", "");
    calledExt(emptyParty(p), 0, "");
    emptyParty(emptyParty(emptyParty(p)));
    bool ok;
    auto s = read<CtiCallStateNotify>(p.b, ok);
    ASSERT_TRUE(ok);
    // A flag sent as 2 is kept as 1: any value but zero counts as set.
    EXPECT_EQ(s->mCallStateEvent->auxilaryData, 1u);
    EXPECT_TRUE(s->mCallStateEvent->bRemoteInUse);
    EXPECT_FALSE(s->mCallStateEvent->bPrivacy);
    const std::string b = bytesOf(*s);
    // Reading four bytes as one word checks the flag and its padding together. Had the padding
    // been kept, the word would be 0xEEEEEE01.
    EXPECT_EQ(le32(b, 140 + 40), 1u);
    // The first flag is 1, the second 0 and the padding 0, which gives the word 1; with the
    // padding sent it would be 0xEEEE0001.
    EXPECT_EQ(le32(b, 140 + 60), 1u);
}

TEST(StationCallInfoChangeWire, BlockOfTwoHundredTwelveThenFourPartiesAndTheSessionIds)
{
    CtiCallInfoChangeNotify s;
    // A plain reference to the record inside the signal. What is set through it after the check of
    // the empty notice shows up in the next packing of s.
    CtiCallInfoChangeRecord& m = s.mCallInfoChangeEvent;
    Packed empty;
    empty.header(kNormalPriority).zeros(32).u32(99).zeros(212 - 36);
    callingExt(emptyParty(empty), 0, "", "");
    calledExt(emptyParty(empty), 0, "");
    emptyParty(emptyParty(empty)).u32(0).u32(0);   // empty session ids: two zero lengths
    EXPECT_EQ(empty.size(), 140u + 496u);   // the two zero lengths are part of the 496
    EXPECT_EQ(bytesOf(s), empty.b);
    // The four parties, the two extensions and the session ids have 32 + 7 + 2 = 41 length words,
    // 164 bytes, and 496 - 164 = 332.
    EXPECT_EQ(s.dataSize(), 140u + 332u);

    m.dorvaneId = 2;
    m.lineHandle = CCtiApiLineHandle(3, 4);
    m.farEndpointType = static_cast<CtiEndpointType>(1);
    m.bPrivacy = true;
    m.lineId.mLineDir = "1000";
    m.lineId.mPartition = "P";
    m.callAttributeType = 3;
    m.calledPartyInfoChange = true;
    m.calledPartyMultiMediaBitMask = 6;
    m.lastRedirectingPartyInfo.mDN = "3000";
    m.sessionId.deviceUUID = "dev-1";
    m.sessionId.peerUUID = "peer-22";
    Packed p;
    p.header(kNormalPriority).u32(2);
    // The line's two texts lie inside the fixed block and take their full room whatever they hold.
    // The rest of the block is 84 bytes, so they fill 128 of the 212, more than their 49 + 64
    // characters.
    handle(p, 3, 4).zeros(16).u32(1).u32(99).u8(0).u8(1).zeros(2).u32(0).fixedText("1000", 49).fixedText("P", 64);
    p.u32(3).u8(0).u8(1).zeros(2).zeros(24).u32(0).u32(6);
    ASSERT_EQ(p.size(), 140u + 212u);
    callingExt(emptyParty(p), 0, "", "");
    calledExt(emptyParty(p), 0, "");
    PartyOnWire redirecting;
    redirecting.dn = "3000";
    // The redirecting party is the third of the four; the one after it stays empty.
    emptyParty(party(p, redirecting)).counted("dev-1").counted("peer-22");
    EXPECT_EQ(bytesOf(s), p.b);
    // The redirecting DN, 4, and the session ids, 5 and 7, add to the stated size. The directory
    // number and partition of the line do not, as the block already counts their room.
    EXPECT_EQ(s.dataSize(), 140u + 332u + 4u + 5u + 7u);
    bool ok;
    auto back = read<CtiCallInfoChangeNotify>(p.b, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bytesOf(*back), p.b);
    EXPECT_STREQ(back->mCallInfoChangeEvent.sessionId.peerUUID.mData, "peer-22");
    EXPECT_STREQ(back->mCallInfoChangeEvent.lineId.mLineDir.mData, "1000");
}

// A session id read over a longer one keeps nothing of it, in its bytes
// or in its room.
TEST(StationCallInfoChangeWire, AShorterSessionIdReadOverALongerKeepsNothingOfIt)
{
    std::string longer = bytesOf(CtiCallInfoChangeNotify());
    // The last eight bytes of an empty notice are the two zero counts of the session ids. They
    // give way to a first id of 128 characters, which is accepted, and an empty second one.
    longer.replace(longer.size() - 8, 8, Packed().u32(128).bytes(std::string(128, 'u')).u32(0).b);
    std::string shorter = bytesOf(CtiCallInfoChangeNotify());
    shorter.replace(shorter.size() - 8, 8, Packed().u32(3).bytes("vvv").u32(0).b);
    CtiCallInfoChangeNotify s;
    SdlByteReader first(longer);
    ASSERT_TRUE(s.extract(first));
    ASSERT_EQ(s.mCallInfoChangeEvent.sessionId.deviceUUID.length(), 128u);
    SdlByteReader second(shorter);
    ASSERT_TRUE(s.extract(second));
    const auto& id = s.mCallInfoChangeEvent.sessionId.deviceUUID;
    // The whole array is compared, not just the text: after vvv there must be zeros to its end,
    // where a plain string comparison would stop at the first one.
    EXPECT_EQ(std::string(id.mData, sizeof id.mData), "vvv" + std::string(sizeof id.mData - 3, '\0'));
    EXPECT_EQ(bytesOf(s), shorter);
}

TEST(StationNewCallWire, ProcessIdBlockDeviceNameFourPartiesAndSessionIds)
{
    CtiNewCallNotify s;
    const Packed empty = emptyNewCall();
    // 20 bytes of process id, 1,336 of block, 4 for the device name's count, 240 for four parties,
    // 36 for the extensions and 8 for the session ids make 1,644. Without the 42 length words, 168
    // bytes, the stated size is 1,476.
    EXPECT_EQ(empty.size(), 140u + 1644u);
    EXPECT_EQ(bytesOf(s), empty.b);
    EXPECT_EQ(s.dataSize(), 140u + 1476u);

    CtiNewCallEventMsg m;
    m.dorvaneId = 1;
    m.lineHandle = CCtiApiLineHandle(3, 4);
    m.heldCallHandle = CCtiApiCallHandle(1, 6);
    m.callState = CtiOfferingState;
    m.userData.mCount = 2;
    m.userData.mData[0] = 'h';
    m.userData.mData[1] = 'i';
    m.callPresentable = true;
    m.featurePriority = 2;
    m.UniqueProtocolCallRef = "ref";
    m.calledPartyMultiMediaBitMask = 9;
    m.deviceName = "SEP1";
    m.callingPartyInfo.mDN = "1000";
    m.sessionId.deviceUUID = "d";
    // The notice sends what the message holds, not its own defaults. The words that are 99, 99 and
    // 3 in emptyNewCall are 0 in the bytes below, because the message starts with 0 in them.
    CtiNewCallNotify built(SdlProcessId(1, 200, 5, 2), m);
    Packed p;
    p.header(kNormalPriority).u32(0).u32(1).u32(200).u32(5).u32(2).u32(1);
    handle(p, 3, 4).zeros(16);
    // The count of the user data says 2, but its whole area of 1,024 bytes travels: the two
    // characters and 1,022 zeros.
    handle(p, 1, 6).u32(2).u32(0).u32(0).u32(2).bytes("hi").zeros(1022).zeros(4 + 8).u8(0).u8(0).u8(1).zeros(1).u32(2);
    p.zeros(8 + 128).u32(0).zeros(4).fixedText("ref", 35).zeros(4 + 20 + 24 + 4).u32(9);
    ASSERT_EQ(p.size(), 140u + 1356u);
    p.counted("SEP1");
    PartyOnWire calling;
    calling.dn = "1000";
    callingExt(party(p, calling), 0, "", "");
    calledExt(emptyParty(p), 0, "");
    emptyParty(emptyParty(p)).counted("d").u32(0);
    EXPECT_EQ(bytesOf(built), p.b);
    // The device name, 4, the DN, 4, and the session id, 1, are added. The user data and the call
    // reference are not, since they have fixed room in the block.
    EXPECT_EQ(built.dataSize(), 140u + 1476u + 4u + 4u + 1u);
    bool ok;
    auto back = read<CtiNewCallNotify>(p.b, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bytesOf(*back), p.b);
    EXPECT_EQ(back->mCtiInterface, SdlProcessId(1, 200, 5, 2));
    EXPECT_STREQ(back->mNewCallEvent->deviceName.c_str(), "SEP1");
    EXPECT_EQ(back->mNewCallEvent->userData.mCount, 2u);
}

TEST(StationCallStateWire, TraceNamesKnownStatesAndPrintsOthersAsNumbers)
{
    CtiCallStateNotify s;
    s.mCallStateEvent.edit().callState = CtiWhisperState;
    EXPECT_NE(bufferDump(s).find(" State=18(CtiWhisperState) Reason=99"), std::string::npos);
    // 25 is a state without a name, so the number stands alone and no brackets follow it.
    s.mCallStateEvent.edit().callState = static_cast<CtiCallState>(25);
    EXPECT_NE(bufferDump(s).find(" State=25 Reason=99"), std::string::npos);
    EXPECT_EQ(bufferDump(s).find(" RDP=["), std::string::npos);   // no redirection destination
    // A DN is enough for the redirection destination to be printed; an empty one is left out of
    // the trace altogether.
    s.mCallStateEvent.edit().redirectionDestinationInfo.mDN = "4000";
    EXPECT_NE(bufferDump(s).find(" RDP=[ DN=4000"), std::string::npos);
    s.mCallStateEvent.edit().callingPartyInfo.mUnicodeDisplayName = std::wstring(L"\u00e9a");
    // As soon as one character is outside ASCII the name is printed as codes, the plain a
    // included.
    EXPECT_NE(bufferDump(s).find(" UniName=0xe9 0x61 "), std::string::npos);
}


// The copies of a notice share its record; whatever one signal does to its
// own line handle or record, each writes, dumps and reads back as if it had
// been built alone, and the others never see it. A record's stamp stays
// while what it holds stays (a line named beside it or in it included), and
// a change, in place or on a copy, gives a stamp not seen before.
TEST(StationCallStateWire, CopiesShareTheRecordButNeverSeeEachOthersLinesOrChanges)
{
    // 49 characters are the whole room of the DN, so a copy that lost the end of it would be seen.
    const std::string longest(49, '9');
    // What a signal must hold after the action: its line (a, b) and its calling DN. The bytes, the
    // stated size and the dump expected of it are all worked out from these.
    struct Heard {
        uint32_t a, b;
        std::string dn;
    };
    struct Case {
        const char* name;
        // The action gets the owning pointers themselves, so that it can free either signal as
        // well as change it.
        std::function<void(std::unique_ptr<CtiCallStateNotify>&, std::unique_ptr<CtiCallStateNotify>&)> act;
        std::optional<Heard> original, copy;   // none: freed
        // For a signal that was freed its flag is not looked at.
        bool originalKeepsStamp, copyKeepsStamp;
    };
    const Case cases[] = {
        {"nothing done", [](auto&, auto&) {}, Heard{3, 4, longest}, Heard{3, 4, longest}, true, true},
        {"the copy names its own line",
         [](auto&, auto& c) { c->mCallStateEvent.setLineHandle(CCtiApiLineHandle(5, 6)); }, Heard{3, 4, longest},
         Heard{5, 6, longest}, true, true},
        {"the original names its own line",
         [](auto& o, auto&) { o->mCallStateEvent.setLineHandle(CCtiApiLineHandle(5, 6)); }, Heard{5, 6, longest},
         Heard{3, 4, longest}, true, true},
        {"both name lines of their own",
         [](auto& o, auto& c) {
             o->mCallStateEvent.setLineHandle(CCtiApiLineHandle(5, 6));
             c->mCallStateEvent.setLineHandle(CCtiApiLineHandle(7, 8));
         },
         Heard{5, 6, longest}, Heard{7, 8, longest}, true, true},
        {"the copy changes a text", [](auto&, auto& c) { c->mCallStateEvent.edit().callingPartyInfo.mDN = "2000"; },
         Heard{3, 4, longest}, Heard{3, 4, "2000"}, true, false},
        {"the original changes a text after its own line",
         [](auto& o, auto&) {
             // The line is named beside the record and the text is then changed in it. The change
             // must carry the new line along, so the original ends with (5, 6) and 2000 while the
             // copy keeps (3, 4).
             o->mCallStateEvent.setLineHandle(CCtiApiLineHandle(5, 6));
             o->mCallStateEvent.edit().callingPartyInfo.mDN = "2000";
         },
         Heard{5, 6, "2000"}, Heard{3, 4, longest}, false, true},
        {"the original freed first", [](auto& o, auto&) { o.reset(); }, std::nullopt, Heard{3, 4, longest}, true,
         true},
        {"the copy freed first, the original then names its line",
         [](auto& o, auto& c) {
             c.reset();
             o->mCallStateEvent.setLineHandle(CCtiApiLineHandle(5, 6));
         },
         Heard{5, 6, longest}, std::nullopt, true, true},
        {"the copy freed first, the original then changes a text in place",
         [](auto& o, auto& c) {
             // With the copy gone the original alone holds the record. The change still has to
             // give a new stamp, or whoever remembers the old one would take the text as
             // unchanged.
             c.reset();
             o->mCallStateEvent.edit().callingPartyInfo.mDN = "2000";
         },
         Heard{3, 4, "2000"}, std::nullopt, false, true},
        {"the copy read again from bytes",
         [](auto&, auto& c) {
             // The line named here must not outlive the read: the bytes say (7, 8), and that is
             // what the copy has to give afterwards.
             c->mCallStateEvent.setLineHandle(CCtiApiLineHandle(5, 6));
             const std::string bytes = callStateOnLine(7, 8, "2000");
             SdlByteReader in(bytes);
             ASSERT_TRUE(c->extract(in));
         },
         Heard{3, 4, longest}, Heard{7, 8, "2000"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok;
        std::unique_ptr<CtiCallStateNotify> original = read<CtiCallStateNotify>(callStateOnLine(3, 4, longest), ok);
        ASSERT_TRUE(ok);
        std::unique_ptr<CtiCallStateNotify> copy(static_cast<CtiCallStateNotify*>(original->createCopy()));
        // Taken before the action, as the mark that both signals are measured against. The two
        // checks below make sure that it is not 0 and that the copy starts with the same one.
        const uint64_t stamp = original->mCallStateEvent.stamp();
        ASSERT_NE(stamp, 0u);
        ASSERT_EQ(copy->mCallStateEvent.stamp(), stamp);
        c.act(original, copy);
        auto keeps = [&](const std::unique_ptr<CtiCallStateNotify>& s, bool kept, const char* who) {
            // The comparison is itself compared with the flag, so a stamp that stays where a
            // change was made fails just as one that changes without cause.
            if (s) EXPECT_EQ(s->mCallStateEvent.stamp() == stamp, kept) << who;
            if (s) EXPECT_NE(s->mCallStateEvent.stamp(), 0u) << who;
        };
        keeps(original, c.originalKeepsStamp, "original");
        keeps(copy, c.copyKeepsStamp, "copy");
        if (original && copy && !(c.originalKeepsStamp && c.copyKeepsStamp))
            EXPECT_NE(original->mCallStateEvent.stamp(), copy->mCallStateEvent.stamp());
        auto expect = [](const std::unique_ptr<CtiCallStateNotify>& s, const std::optional<Heard>& h, const char* who) {
            ASSERT_EQ(s != nullptr, h.has_value()) << who;
            if (!s) return;
            // The expected bytes are packed anew from the line and the DN, so they owe nothing to
            // the record that the two signals share.
            const std::string bytes = callStateOnLine(h->a, h->b, h->dn);
            EXPECT_EQ(bytesOf(*s), bytes) << who;
            EXPECT_EQ(s->mCallStateEvent.lineHandle(), CCtiApiLineHandle(h->a, h->b)) << who;
            EXPECT_EQ(s->mCallStateEvent->callingPartyInfo.mDN.str(), h->dn) << who;
            // The DN is the one text that is not empty, so its length alone is added: 49 for the
            // longest, 4 for 2000.
            EXPECT_EQ(s->dataSize(), 140u + 256u + h->dn.size()) << who;
            bool alone;
            // The dump is held against that of a notice read from the same bytes, which shares its
            // record with neither of the two.
            EXPECT_EQ(bufferDump(*s), bufferDump(*read<CtiCallStateNotify>(bytes, alone))) << who;
        };
        expect(original, c.original, "original");
        expect(copy, c.copy, "copy");
    }
}

// A new call notice's copies share their record the same way.
TEST(StationNewCallWire, ACopyNamingItsOwnLineLeavesTheOriginalsBytes)
{
    CtiNewCallEventMsg m;
    m.lineHandle = CCtiApiLineHandle(3, 4);
    m.deviceName = "SEP1";
    CtiNewCallNotify original(SdlProcessId(1, 200, 5, 2), m);
    const std::string before = bytesOf(original);
    std::unique_ptr<CtiNewCallNotify> copy(static_cast<CtiNewCallNotify*>(original.createCopy()));
    copy->mNewCallEvent.setLineHandle(CCtiApiLineHandle(5, 6));
    EXPECT_EQ(bytesOf(original), before);
    std::string moved = before;
    const std::string line = Packed().u32(5).u32(6).b;
    // The line handle is the 8 bytes from offset 164: header 140, process id 20, node id 4.
    // Everything else in the copy must equal the original's bytes.
    moved.replace(140 + 20 + 4, 8, line);   // after the process id and the node id
    EXPECT_EQ(bytesOf(*copy), moved);
    EXPECT_EQ(copy->mNewCallEvent.lineHandle(), CCtiApiLineHandle(5, 6));
    EXPECT_EQ(original.mNewCallEvent.lineHandle(), CCtiApiLineHandle(3, 4));
}

// A count that runs past the body or above a session id's room, and a body
// cut short, fail the signal; the link drops it with a trace line.
TEST(StationCallStateWire, CountsPastTheBodyAndShortBodiesAreDroppedWithATraceLine)
{
    TestRuntime rt;
    std::string negative = callStateWithCallingDn("");
    // Offset 264 is the count of the calling DN: header 140, block 108 and the party's own 16
    // bytes. All bits set is the largest count there is, which a signed reading would take for -1
    // and a sum with the position could wrap round.
    negative.replace(140 + 108 + 16, 4, Packed().u32(0xFFFFFFFF).b);
    std::string pastBody = callStateWithCallingDn("");
    // After this count 316 bytes are left in the signal, so 1,000 runs past the end.
    pastBody.replace(140 + 108 + 16, 4, Packed().u32(1000).b);
    std::string uuid = bytesOf(CtiCallInfoChangeNotify());
    // All 200 bytes are present, so it is the room of the session id that this count exceeds and
    // not the body. A length of 128 is read without failing in the test above.
    uuid.replace(uuid.size() - 8, 8, Packed().u32(200).bytes(std::string(200, 'u')).u32(0).b);
    // The cut signals end at chosen places: 100 of the 108 block bytes, 8 of a party's 16, two of
    // the DN's four characters, three bytes of the next count. The last new call notice ends two
    // bytes into the count of its device name.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CtiCallStateNotify", negative},
        {"CtiCallStateNotify", pastBody},
        {"CtiCallStateNotify", callStateWithCallingDn("").substr(0, 140 + 100)},
        {"CtiCallStateNotify", callStateWithCallingDn("").substr(0, 140 + 108 + 8)},          // in a party's block
        {"CtiCallStateNotify", callStateWithCallingDn("1000").substr(0, 140 + 108 + 16 + 4 + 2)},   // in a text
        {"CtiCallStateNotify", callStateWithCallingDn("1000").substr(0, 140 + 108 + 16 + 4 + 4 + 3)},  // in a count
        {"CtiCallInfoChangeNotify", uuid},
        {"CtiCallInfoChangeNotify", bytesOf(CtiCallInfoChangeNotify()).substr(0, 140 + 100)},
        {"CtiNewCallNotify", bytesOf(CtiNewCallNotify()).substr(0, 140 + 10)},                // in the process id
        {"CtiNewCallNotify", bytesOf(CtiNewCallNotify()).substr(0, 140 + 20 + 700)},          // in its block
        {"CtiNewCallNotify", bytesOf(CtiNewCallNotify()).substr(0, 140 + 1356 + 2)},
    };
    for (const auto& c : cases) expectDroppedAtLink(rt, c.name, c.bytes);
    // An undamaged signal of each class must be read at the link, which shows that the drops above
    // come from the damage and not from the way the test sends them.
    for (const char* name : {"CtiCallStateNotify", "CtiCallInfoChangeNotify", "CtiNewCallNotify"}) {
        std::unique_ptr<SdlSignal> fresh(SdlSignalType::create(name));
        ASSERT_NE(fresh, nullptr) << name;
        expectReadAtLink(name, bytesOf(*fresh));
    }
}
