// Station family, lines and calls: byte forms packed by hand from the stated
// layouts in both directions, the stated sizes, the cuts and clamps of what
// a peer sends, and the bounded readers behind the link.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Sdl/link/SdlLinkHandler.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "signals/SignalsZQStationLinePark.h"
#include "support/runtime/SdlTestRuntime.h"
#include "tests/signals/SignalTestBytes.h"

namespace {

// Runs dumpData into a local 8192-byte area and copies the text into the returned string, since
// the area is gone once the function returns.
std::string bufferDump(const SdlSignal& s)
{
    std::vector<char> area(8192);
    SdlDumpDataBuffer b(area.data(), area.size());
    s.dumpData(b);
    return std::string(b.text());
}

// Builds a default signal and fills it from the bytes. ok demands that extract succeeds and that
// no byte is left over, so a reader that stops too early fails as surely as one that runs out. The
// object comes back non-null either way, so callers have to look at ok before they use its fields.
template <class S>
std::unique_ptr<S> read(const std::string& bytes, bool& ok)
{
    auto s = std::make_unique<S>();
    SdlByteReader in(bytes);
    ok = s->extract(in) && in.remaining() == 0;
    return s;
}

// Twenty bytes: a leading zero word, then node, app, number and instance. A stretch of zeros(20)
// in a hand-packed body can therefore stand for a default process id.
Packed& pid(Packed& p, uint32_t node, uint32_t app, uint32_t number, uint32_t instance)
{
    return p.u32(0).u32(node).u32(app).u32(number).u32(instance);
}
// Eight bytes, returned by reference so that calls can nest. In a nested call the innermost handle
// is written first, so the wire order reads from the inside out.
Packed& handle(Packed& p, uint32_t a, uint32_t b) { return p.u32(a).u32(b); }
// An empty intercom speed dial: address, name and wide name.
Packed& emptySpeeddial(Packed& p) { return p.fixedText("", 255).fixedText("", 99).wideText(L"", 99); }

const SdlProcessId kPid(1, 200, 5, 2);

}  // namespace

// The fixed part is everything from the request id to the final flag byte: 4 + 20 + 136 + 56 + 4 +
// 8 + 4 + 4 + 8 + 768 + 1 = 1013. Only the mask text and the partition ahead of it vary in length.
TEST(StationLineWire, OpenRequestCarriesMaskPartitionAndAThousandThirteenByteBlock)
{
    CtiLineOpenLineReq s;
    s.mLineFilterBitmap.set(48);
    s.mLineFilterBitmap.set(0);
    s.mAsyncResp = 7;
    s.mCtiInterface = kPid;
    s.mDeviceName = "SEP1";
    s.mLinePatt = "1000";
    s.mRingOverride = CtiRingOverride_Enable;
    s.mLineHandle = CCtiApiLineHandle(3, 4);
    s.mRequestTimeout = 5000;
    s.mAutoAcceptCallStatus = CtiAutoAccept_On;
    s.mAppLineHandle = CCtiApiLineHandle(5, 6);
    s.mbOverrideIntercomSpeeddial = true;
    Packed p;
    // The mask travels as 49 characters with the highest bit first, so bit 48 is the leading '1'
    // and bit 0 the last one. The u16 after it is the length of the empty partition.
    p.header(kNormalPriority).counted("1" + std::string(47, '0') + "1").u16(0).u32(7);
    pid(p, 1, 200, 5, 2).fixedText("SEP1", 128).fixedText("1000", 49).u32(2);
    handle(p, 3, 4).u32(5000).u32(1);
    handle(p, 5, 6);
    emptySpeeddial(p).u8(1);
    // 140 of header, 4 + 49 of counted mask, 2 of partition length and the 1013-byte block.
    // dataSize comes to two less than this.
    EXPECT_EQ(p.size(), 1208u);
    EXPECT_EQ(bytesOf(s), p.b);
    EXPECT_EQ(s.dataSize(), 1206u);   // the partition's length word is not counted

    s.mLinePartition = "Part1";
    // The five characters of "Part1" are added to 1206, while the length word still stays out of
    // the sum, so the byte form is 1213 long.
    EXPECT_EQ(s.dataSize(), 1211u);
    bool ok;
    auto back = read<CtiLineOpenLineReq>(bytesOf(s), ok);
    ASSERT_TRUE(ok);
    EXPECT_STREQ(back->mLinePartition.c_str(), "Part1");
    EXPECT_EQ(back->mLineFilterBitmap, s.mLineFilterBitmap);
    EXPECT_EQ(back->mAppLineHandle, CCtiApiLineHandle(5, 6));
    EXPECT_TRUE(back->mbOverrideIntercomSpeeddial);
}

// The mask is applied from the top: the first character is bit 48 whatever the length of the text.
// A short text therefore sets high bits and leaves the rest clear, and is not aligned to bit 0.
TEST(StationLineWire, OpenRequestMaskTextOfAnyLengthAppliesItsFirstFortyNineCharacters)
{
    const struct {
        std::string text;
        std::vector<unsigned> set;
    } cases[] = {
        {"", {}},
        {"1" + std::string(48, '0'), {48}},
        {"x", {48}},                                   // any character but '0' sets its bit
        {std::string(49, '0') + std::string(11, '1'), {}},   // the eleven after the 49th are read and ignored
    };
    for (const auto& c : cases) {
        Packed p;
        // The non-empty partition after the mask shows that the reader consumed the whole text,
        // including characters past the 49th. Had it stopped at 49, the partition length would be
        // taken from leftover mask characters.
        p.header(kNormalPriority).counted(c.text).u16(2).bytes("P9").zeros(1013);
        bool ok;
        auto s = read<CtiLineOpenLineReq>(p.b, ok);
        ASSERT_TRUE(ok) << c.text;
        LineEventFilterBitmap expected;
        for (unsigned b : c.set) expected.set(b);
        EXPECT_EQ(s->mLineFilterBitmap, expected) << c.text;
        EXPECT_STREQ(s->mLinePartition.c_str(), "P9") << c.text;
    }
}

TEST(StationLineWire, OpenResponseBlockIsTwoThousandThirtyTwoBytesThenFourTexts)
{
    // The constructor takes the texts as fq, css, path, partition, but the wire carries css, fq,
    // partition, path. Each value here is different, so a swapped pair would show up in the byte
    // comparison.
    CtiLineOpenLineResMsg m(9, kPid, CCtiApiDeviceName("SEP1"), 7, DVNString("fq"), DVNString("css"), DVNString("path"),
                            DVNString("P"), true, true, CCtiApiAddress("2000"), CCtiApiLineHandle(3, 4), 0x8CCC0004,
                            SdlProcessId(2, 100, 9, 1), CtiAutoAccept_On);
    CtiLineOpenLineRes s(m);
    Packed p;
    p.header(kNormalPriority).u32(9).u8(1).u8(1).zeros(2).fixedText("2000", 255);
    pid(p, 1, 200, 5, 2);
    pid(p, 2, 100, 9, 1).fixedText("SEP1", 128).u32(7);
    handle(p, 3, 4).u32(0x8CCC0004).u32(1).u32(0).u32(0).u32(0);
    emptySpeeddial(p);
    emptySpeeddial(p);
    handle(p, 0, 0);
    handle(p, 0, 0).zeros(4);
    ASSERT_EQ(p.size(), 140u + 2032u);
    // Each text has a two-byte length in front. The characters add 3 + 2 + 1 + 4 = 10 to dataSize,
    // and the four length words, 8 bytes, are not counted.
    p.u16(3).bytes("css").u16(2).bytes("fq").u16(1).bytes("P").u16(4).bytes("path");
    EXPECT_EQ(bytesOf(s), p.b);
    EXPECT_EQ(s.dataSize(), 140u + 2032u + 10u);
    bool ok;
    auto back = read<CtiLineOpenLineRes>(p.b, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back->mStationPid, SdlProcessId(2, 100, 9, 1));
    EXPECT_STREQ(back->mPath.c_str(), "path");
    EXPECT_EQ(back->mResult, 0x8CCC0004u);

    // With no texts set the four length words are still written as zeros, so the byte form is 8
    // longer than dataSize.
    CtiLineOpenLineRes empty;
    EXPECT_EQ(bytesOf(empty).size(), 140u + 2032u + 8u);
    EXPECT_EQ(empty.dataSize(), 140u + 2032u);
}

TEST(StationLineWire, SpeeddialChangeNoticeEndsAtItsFlag)
{
    CtiLineIntercomSpeeddialChangeNotify s;
    s.mLineHandle = CCtiApiLineHandle(3, 4);
    s.mCurrIntercomSpeeddial.mSpeeddial = "4000";
    s.mbAppOverride = true;
    Packed p;
    handle(p.header(kNormalPriority), 3, 4);
    // The current speed dial is the second of the two. Each takes 260 + 104 + 404 = 768 bytes,
    // because a fixed text is a length word plus its terminated characters padded to a multiple of
    // four, and wide characters take four bytes each.
    emptySpeeddial(p).fixedText("4000", 255).fixedText("", 99).wideText(L"", 99).u8(1);
    // 8 for the handle, 2 * 768 for the speed dials and 1 for the flag, with no padding after it.
    // Nothing here varies in length, so dataSize equals the byte count.
    EXPECT_EQ(p.size(), 140u + 1545u);
    EXPECT_EQ(bytesOf(s), p.b);
    EXPECT_EQ(s.dataSize(), 1685u);
}

TEST(StationLineWire, LineInfoResponseWritesEveryCallSlotAndTracesOnlyTheCounted)
{
    // Three slots are filled but only two counted, to tell the two uses of numCalls apart: the
    // byte form ignores it and writes the whole array, while the trace stops at it.
    CtiLineInfoSigs info;
    info.numCalls = 2;
    info.callHandle[0] = CCtiApiCallHandle(1, 5);
    info.callHandle[1] = CCtiApiCallHandle(1, 6);
    info.callHandle[2] = CCtiApiCallHandle(1, 7);
    CtiLineInfoRes s(4, CCtiApiLineHandle(3, 4), info, 0);
    const std::string b = bytesOf(s);
    ASSERT_EQ(b.size(), 2868u);
    // The line info starts 12 bytes after the header, behind the request id and the line handle.
    // Its count is at 216 and its slots start at 228, eight bytes each, so 2 * 8 + 4 reaches the
    // second word of the third slot.
    EXPECT_EQ(le32(b, 140 + 12 + 216), 2u);
    EXPECT_EQ(le32(b, 140 + 12 + 228 + 2 * 8 + 4), 7u);   // the third slot travels though not counted
    EXPECT_NE(bufferDump(s).find(" CH=1|5 CH=1|6"), std::string::npos);
    EXPECT_EQ(bufferDump(s).find("1|7"), std::string::npos);
    s.mLineInfo.numCalls = 500;   // a count above the slots shows the 200 slots
    const std::string text = bufferDump(s);
    size_t shown = 0;
    for (size_t at = text.find(" CH="); at != std::string::npos; at = text.find(" CH=", at + 1)) ++shown;
    EXPECT_EQ(shown, 200u);
}

TEST(StationParkWire, UnparkAndPickupRequestsPackedByHand)
{
    CtiLineCallUnParkReq unpark;
    unpark.mAsyncResp = 3;
    unpark.mGCH = CCtiApiGlobalCallHandle(1, 77);
    Packed p;
    p.header(kNormalPriority).zeros(28);
    // The shared call parameters follow the request id: 260 + 4 + 260 + 4 + 1024 = 1552 bytes. The
    // flag byte is padded to a full word, and the user data takes its 1024 bytes even with a count
    // of zero.
    handle(p, 1, 77).u32(3).fixedText("", 255).u8(0).zeros(3).fixedText("", 255).u32(0).zeros(1024);
    // Four empty texts close the call parameters. Their length words are in the byte form but not
    // in dataSize, which is why the sizes below differ by 8.
    p.u16(0).u16(0).u16(0).u16(0);
    EXPECT_EQ(p.size(), 140u + 40u + 1552u + 8u);
    EXPECT_EQ(bytesOf(unpark), p.b);
    EXPECT_EQ(unpark.dataSize(), 140u + 1592u);

    CtiLineCallPickupRequest pickup;
    pickup.mPickupType = CtiCallPickupType_None;
    pickup.mPickupGroupDN = "5000";
    pickup.mAsyncResp = 8;
    Packed q;
    // The None pickup type travels as 255 and not as zero, so a zero-filled body would not mean
    // the same thing.
    q.header(kNormalPriority).zeros(28).fixedText("5000", 49).u32(255).u32(8);
    EXPECT_EQ(bytesOf(pickup), q.b);

    // The pickup registration answer keeps all 28 payload bytes.
    CtiProviderPickupNotificationRegisterResponse res;
    res.mAsyncResp = 5;
    res.mCtiHandlerPid = kPid;
    res.mResult = 0x8CCC0090;
    bool ok;
    auto back = read<CtiProviderPickupNotificationRegisterResponse>(bytesOf(res), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back->mCtiHandlerPid, kPid);
    EXPECT_EQ(back->mResult, 0x8CCC0090u);
    EXPECT_EQ(bytesOf(res).size(), 168u);
}

TEST(StationParkWire, OddNamesAndHeaderOnlyForms)
{
    // Signals are looked up by their exact registered name. One ends in "Res" and the other
    // carries a trailing space, and the tidier spellings find nothing, so changing either string
    // changes which peer signals are recognised.
    EXPECT_NE(SdlSignalType::find("CtiProviderPickupNotificationUnRegisterRes"), nullptr);
    EXPECT_EQ(SdlSignalType::find("CtiProviderPickupNotificationUnRegisterResponse"), nullptr);
    EXPECT_NE(SdlSignalType::find("CtiOpenMediaPortForCallNotify "), nullptr);
    EXPECT_EQ(SdlSignalType::find("CtiOpenMediaPortForCallNotify"), nullptr);
    CtiUnSubscribeForParkDNMonitoringInd unsubscribe;
    CtiCallParkMonitorDNListFetchTimeout timer;
    // The handle is set on purpose: the byte form is still just the 140-byte header, so this
    // member stays local and never reaches a peer.
    timer.mEnumerationHandle = 9;
    EXPECT_EQ(bytesOf(unsubscribe).size(), 140u);
    EXPECT_EQ(bytesOf(timer).size(), 140u);
    EXPECT_EQ(timer.dataSize(), 140u);
}

TEST(StationCallWire, HoldRequestContentIdTravelsAsCountAndBytes)
{
    CtiLineCallHoldReq s;
    s.mCtiInterface = kPid;
    s.mCallHandle = CCtiApiCallHandle(1, 5);
    s.mLineHandle = CCtiApiLineHandle(3, 4);
    s.mAsyncResp = 6;
    Packed p;
    pid(p.header(kNormalPriority), 1, 200, 5, 2);
    handle(p, 1, 5);
    handle(p, 3, 4).u32(6).u32(0);
    EXPECT_EQ(bytesOf(s), p.b);
    // The byte form has 184 bytes and dataSize says 180, because the content id's four-byte count
    // is left out. With "moh" they become 187 and 183.
    EXPECT_EQ(s.dataSize(), 180u);
    EXPECT_EQ(p.size(), 184u);
    s.mContentId = "moh";
    EXPECT_EQ(bytesOf(s), p.b.substr(0, 180) + Packed().counted("moh").b);
    EXPECT_EQ(s.dataSize(), 183u);
}

// Both requests are filled through their shared base with the same values, so only the wire order
// differs. Transfer complete writes call, line, consult; direct transfer writes call, consult,
// line. Both handle kinds have the same size, so a mix-up would still read without an error.
TEST(StationCallWire, HandlesChangePlacesBetweenTransferCompleteAndDirectTransfer)
{
    CtiLineCallTransferCompleteReq complete;
    CtiLineCallDirectTransferReq direct;
    for (StationCompleteData* d : {static_cast<StationCompleteData*>(&complete), static_cast<StationCompleteData*>(&direct)}) {
        d->mCallHandle = CCtiApiCallHandle(1, 5);
        d->mLineHandle = CCtiApiLineHandle(3, 4);
        d->mConsultCallHandle = CCtiApiCallHandle(1, 6);
        d->mAsyncResp = 2;
    }
    Packed c, t;
    handle(handle(handle(c.header(kNormalPriority).zeros(20), 1, 5), 3, 4), 1, 6).u32(2);
    handle(handle(handle(t.header(kNormalPriority).zeros(20), 1, 5), 1, 6), 3, 4).u32(2);
    EXPECT_EQ(bytesOf(complete), c.b);
    EXPECT_EQ(bytesOf(direct), t.b);
}

TEST(StationCallWire, InitiateRequestCallParametersAndStatedSize)
{
    CtiLineCallInitiateReq s;
    s.mAsyncResp = 1;
    s.mCallParms.calledParty = "2000";
    s.mCallParms.calledPartySpecified = true;
    s.mCallParms.userData.mCount = 2;
    s.mCallParms.userData.mData[0] = 'h';
    s.mCallParms.userData.mData[1] = 'i';
    Packed p;
    // This part takes 36 + 4 + 136 + 20 + 8 = 204 bytes, so the call parameters begin at offset
    // 204 after the header. With their 1552 bytes the block is 1756 long.
    p.header(kNormalPriority).zeros(36).u32(1).fixedText("", 128).zeros(20).u32(0).u32(0);
    p.fixedText("", 255).u8(1).zeros(3).fixedText("2000", 255).u32(2).bytes("hi").zeros(1022);
    p.u16(0).u16(0).u16(0).u16(0);
    EXPECT_EQ(bytesOf(s), p.b);
    EXPECT_EQ(p.size(), 140u + 1756u + 8u);
    EXPECT_EQ(s.dataSize(), 1896u);

    // A text whose first byte is NUL arrives without a value; a later one reads right.
    Packed q;
    // The last 8 bytes are the four empty length words; they are cut off and replaced by texts
    // with content. The explicit length 3 keeps the bytes after the NUL, which have to be consumed
    // for "77" to be found in the third text.
    q.b = p.b.substr(0, p.size() - 8);
    q.u16(3).bytes(std::string("\0ab", 3)).u16(0).u16(2).bytes("77").u16(0);
    bool ok;
    auto back = read<CtiLineCallInitiateReq>(q.b, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back->mCallParms.callingPartyPatt.length(), 0u);
    EXPECT_STREQ(back->mCallParms.calledPartyPatt.c_str(), "77");
    EXPECT_STREQ(back->mCallParms.calledParty.mData, "2000");
}

TEST(StationCallWire, DigitsAndAnnouncementsPackedByHand)
{
    CtiLinePlayDTMF dtmf;
    const int32_t digits[] = {1, 2, 16};
    ASSERT_TRUE(dtmf.mDtmfList.set(digits, 3));
    dtmf.mRoutingSeqNo = 11;
    dtmf.mSequenceNumber = 12;
    const std::string b = bytesOf(dtmf);
    // The digit count is at 44 and the digits start at 48, one word each. The word after the last
    // digit holds 255, so three digits put it at 48 + 12.
    ASSERT_EQ(b.size(), 4292u);
    EXPECT_EQ(le32(b, 140 + 36), 11u);
    EXPECT_EQ(le32(b, 140 + 40), 12u);
    EXPECT_EQ(le32(b, 140 + 44), 3u);
    EXPECT_EQ(le32(b, 140 + 48 + 8), 16u);
    EXPECT_EQ(le32(b, 140 + 48 + 12), 255u);
    // The list takes at most 1024 digits and refuses more instead of cutting them. A full list
    // still ends in 255, because the array has one slot beyond the 1024 for it.
    std::vector<int32_t> many(1025, 1);
    EXPECT_FALSE(dtmf.mDtmfList.set(many.data(), many.size()));
    ASSERT_TRUE(dtmf.mDtmfList.set(many.data(), 1024));
    EXPECT_EQ(le32(bytesOf(dtmf), 140 + 48 + 4 * 1024), 255u);

    CtiLinePlayAnnouncementReq ann;
    ann.mAnnId = "0123456789";
    ann.mGCH = CCtiApiGlobalCallHandle(1, 77);
    // 140 + 48 + 10 characters; the four-byte count of the announcement id appears only in the
    // byte form.
    EXPECT_EQ(ann.dataSize(), 198u);
    EXPECT_EQ(bytesOf(ann).size(), 202u);

    // Recording requests place the request id differently.
    CtiCallStartRecordingReq start;
    CtiCallStopRecordingReq stop;
    // Both requests get the same two values, so the offsets alone tell them apart: start has the
    // request id at 36, whereas stop has the invocation type there and the request id at 40.
    start.mAsyncResp = stop.mAsyncResp = 0x55;
    start.mInvocationType = stop.mInvocationType = 2;
    EXPECT_EQ(le32(bytesOf(start), 140 + 36), 0x55u);
    EXPECT_EQ(le32(bytesOf(stop), 140 + 40), 0x55u);
    EXPECT_EQ(le32(bytesOf(stop), 140 + 36), 2u);
}

TEST(StationCallWire, NoticesKeepTheirOwnFieldOrdersAndDefaults)
{
    CtiCallRecordingFailedNotify failed;
    failed.mLineHandle = CCtiApiLineHandle(3, 4);
    failed.mCause = 9;
    failed.mCallHandle = CCtiApiCallHandle(1, 5);
    Packed f;
    // The cause sits between the two handles, not after them.
    handle(handle(f.header(kNormalPriority), 3, 4).u32(9), 1, 5);
    EXPECT_EQ(bytesOf(failed), f.b);

    CtiCallSendMediaToBIBEndedNotify ended;
    ended.mLineHandle = CCtiApiLineHandle(3, 4);
    ended.mSuccess = true;
    ended.mClearType = 1;
    ended.mCallHandle = CCtiApiCallHandle(1, 5);
    Packed e;
    handle(handle(e.header(kNormalPriority), 3, 4).u8(1).zeros(3).u32(1), 1, 5);
    EXPECT_EQ(bytesOf(ended), e.b);

    // Freshly built notices do not serialise as all zeros. These fields have non-zero defaults, so
    // a constructor that merely cleared its members would send a different value to the peer.
    EXPECT_EQ(le32(bytesOf(CtiCallAnnouncementEndedNotify()), 140 + 40), 1u);
    EXPECT_EQ(le32(bytesOf(CtiToneChangeNotify()), 140 + 40), 3u);
    EXPECT_EQ(le32(bytesOf(CtiOpenMediaPortForCallNotify()), 140 + 16), 3u);
    EXPECT_EQ(le32(bytesOf(CtiCallSecurityStatusUpdateNotify()), 140 + 16), 1u);
    EXPECT_EQ(le32(bytesOf(CtiCallPrivacyChangeNotify()), 140 + 2012), 99u);
    EXPECT_EQ(le32(bytesOf(CtiCallSelectChangedNotify()), 140 + 2012), 99u);
}

TEST(StationCallWire, CallRecordsStartFromTheirStatedDefaults)
{
    const std::string info = bytesOf(CtiLineCallInfoRes());
    ASSERT_EQ(info.size(), 140u + 29232u);
    // The call record starts 20 bytes into the payload, and the offsets below are relative to it.
    const size_t rec = 140 + 20;
    EXPECT_EQ(le32(info, rec + 3188), 99u);   // reason
    EXPECT_EQ(le32(info, rec + 3192), 99u);   // origin
    EXPECT_EQ(le32(info, rec + 1640 + 512), 1u);   // user locale of the first name record

    const std::string entry = bytesOf(CtiExistingCallNotify());
    ASSERT_EQ(entry.size(), 140u + 30536u);
    EXPECT_EQ(uint8_t(entry[140 + 29544]), 1u);   // more
    EXPECT_EQ(le32(entry, 140 + 29700), 1u);      // feature priority
    EXPECT_EQ(le32(entry, 140 + 29780), 3u);      // addressing mode unknown
    EXPECT_EQ(le32(entry, 140 + 27608), 1u);      // not authenticated
    EXPECT_EQ(bytesOf(CtiGlobalCallHandleChangeNotify()).size(), 140u + 4112u);
    EXPECT_EQ(bytesOf(CtiCallConferenceStateChangedNotify()).size(), 140u + 27304u);
}

// What a peer sends is cut to the member or clamped to the array, and what
// follows still reads right.
TEST(StationCallWire, PeerTextsAreCutToTheirMembersOnACharacterBoundary)
{
    const std::string e = "\xC3\xA9";   // two bytes, one character
    // The member holds 128 bytes. 127 letters plus the two-byte character make 129, and a cut at
    // 128 would leave half of it, so the whole character goes and 127 remain. With 126 letters it
    // fits exactly. An embedded NUL ends the value early, though all 15 bytes are consumed.
    const struct {
        std::string sent;
        std::string kept;
    } cases[] = {
        {std::string(200, 'a'), std::string(128, 'a')},
        {std::string(127, 'a') + e, std::string(127, 'a')},   // the cut would split the character
        {std::string(126, 'a') + e, std::string(126, 'a') + e},
        {std::string("0123456789\0tail", 15), "0123456789"},
        {"", ""},
    };
    for (const auto& c : cases) {
        Packed hold;
        hold.header(kNormalPriority).zeros(40).counted(c.sent);
        bool ok;
        auto h = read<CtiLineCallHoldReq>(hold.b, ok);
        ASSERT_TRUE(ok) << c.sent;
        EXPECT_EQ(h->mContentId.str(), c.kept);
        Packed started;
        started.header(kNormalPriority).zeros(40).counted(c.sent);
        auto a = read<CtiCallAnnouncementStartedNotify>(started.b, ok);
        ASSERT_TRUE(ok) << c.sent;
        EXPECT_EQ(a->mAnnId.str(), c.kept);
    }
    // A fixed-image number longer than its member keeps the member's 49.
    Packed park;
    // The length claims 60, but the image in the body is always 52 bytes: 49 characters and a
    // terminator, padded to a word. The reader has to advance by 52 and not by 60, or the type and
    // request id behind it would be misread.
    park.header(kNormalPriority).zeros(36).u32(60).bytes(std::string(52, '7')).u32(1).u32(3);
    bool ok;
    auto s = read<CtiLineCallParkReq>(park.b, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(s->mCallParkDN.length(), 49u);
    EXPECT_EQ(s->mCallParkType, CtiCallParkType_Directed);
    EXPECT_EQ(s->mAsyncResp, 3);
}

TEST(StationCallWire, CountsAboveTheirArraysAreClampedOrCarriedAsStated)
{
    CtiLineCallJoinReq join;
    std::vector<CCtiApiCallHandle> calls;
    for (uint32_t k = 0; k < 20; ++k) calls.emplace_back(1, 100 + k);
    // Twenty handles are cut to the 16 slots. The second call, with two, also resets the slots
    // after them, so no handle of the earlier, longer list remains to be sent.
    join.setConsultCalls(calls.data(), calls.size());
    EXPECT_EQ(join.mNumConsultCalls, 16u);
    join.setConsultCalls(calls.data(), 2);
    EXPECT_EQ(join.mConsultCallHandles[2], CCtiApiCallHandle());

    const struct {
        const char* what;
        // Sends a count through the byte form and returns what the reader kept. A failed read
        // gives 0xFFFFFFFF, which matches none of the expected values, so it cannot pass for a
        // clamp.
        std::function<uint32_t(uint32_t)> readBack;
        uint32_t sent, kept;
    } cases[] = {
        {"join", [](uint32_t n) {
             Packed p;
             // Only 144 bytes follow the count. Twenty handles would need 160, so a reader that
             // looped over the sent count would run out; it reads the fixed 16 slots and clamps
             // the number.
             p.header(kNormalPriority).zeros(28).u32(n).zeros(144);
             bool ok;
             auto s = read<CtiLineCallJoinReq>(p.b, ok);
             return ok ? s->mNumConsultCalls : 0xFFFFFFFF;
         }, 20, 16},
        {"park numbers", [](uint32_t n) {
             std::string b = bytesOf(CtiCallParkRetrieveParkDNRes());
             // Overwrites just the count word of an otherwise default body, so the length stays
             // right and the count is the only thing out of range. The next cases do the same at
             // their own offsets.
             b.replace(140 + 6804, 4, Packed().u32(n).b);
             bool ok;
             auto s = read<CtiCallParkRetrieveParkDNRes>(b, ok);
             return ok ? s->mNumDevices : 0xFFFFFFFF;
         }, 70, 50},
        {"conference entries", [](uint32_t n) {
             std::string b = bytesOf(CtiLineCallInfoRes());
             b.replace(140 + 20 + 5472, 4, Packed().u32(n).b);
             bool ok;
             auto s = read<CtiLineCallInfoRes>(b, ok);
             return ok ? s->mCallInfo.nConf : 0xFFFFFFFF;
         }, 30, 16},
        {"user data", [](uint32_t n) {
             std::string b = bytesOf(CtiLineCallInitiateReq());
             b.replace(140 + 204 + 524, 4, Packed().u32(n).b);
             bool ok;
             auto s = read<CtiLineCallInitiateReq>(b, ok);
             return ok ? s->mCallParms.userData.mCount : 0xFFFFFFFF;
         }, 2000, 1024},
        {"idle calls", [](uint32_t n) {
             std::string b = bytesOf(CtiLineCallConferenceEndedNotify());
             b.replace(140 + 2264, 4, Packed().u32(n).b);
             bool ok;
             auto s = read<CtiLineCallConferenceEndedNotify>(b, ok);
             return ok ? s->mNumberOfIdleCallHandles : 0xFFFFFFFF;
         }, 20, 20},   // carried as sent; its users read 16
    };
    for (const auto& c : cases) EXPECT_EQ(c.readBack(c.sent), c.kept) << c.what;

    CtiLineCallConferenceEndedNotify ended;
    // A wholly default notice dumps to nothing, as the last check shows, so a line handle is
    // needed to get any text. It also keeps the line itself from being counted as a " 0|0" entry.
    ended.mLineHandle = CCtiApiLineHandle(3, 4);
    ended.mNumberOfIdleCallHandles = 20;
    const std::string text = bufferDump(ended);
    size_t shown = 0;
    for (size_t at = text.find(" 0|0"); at != std::string::npos; at = text.find(" 0|0", at + 1)) ++shown;
    EXPECT_EQ(shown, 16u);
    EXPECT_EQ(bufferDump(CtiLineCallConferenceEndedNotify()), "");   // no line: nothing
}

TEST(StationDeviceLineWire, RegisterNoticeCarriesTheListsItsContentNames)
{
    CtiDeviceRegisterNotifyWithLineInfo s;
    CtiDeviceLineRecord& r = s.mDeviceAndLineInfoMsg;
    // A list travels only if its content bit is set; 0x18 has the bits for both the lines and the
    // remote destinations. The counts must agree with the vectors, since the reader sizes its
    // lists from what was sent.
    r.mEventContent = 0x18;
    r.mLineCount = 2;
    r.mRDCount = 2;
    r.mLineInfo.resize(2);
    r.mLineInfo[0].lineDir = "1000";
    r.mLineInfo[1].lineDir = "1001";
    r.mRemoteDestinationInfo.resize(2);
    r.mRemoteDestinationInfo[1].isActiveRD = true;
    bool ok;
    auto back = read<CtiDeviceRegisterNotifyWithLineInfo>(bytesOf(s), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(back->mDeviceAndLineInfoMsg.mLineInfo.size(), 2u);
    EXPECT_STREQ(back->mDeviceAndLineInfoMsg.mLineInfo[1].lineDir.mData, "1001");
    ASSERT_EQ(back->mDeviceAndLineInfoMsg.mRemoteDestinationInfo.size(), 2u);
    EXPECT_TRUE(back->mDeviceAndLineInfoMsg.mRemoteDestinationInfo[1].isActiveRD);

    // Without the content bits no list travels, whatever the counts.
    r.mEventContent = 0;
    // Counts and vectors still say two, but with the content bits cleared only the fixed 44 + 856
    // bytes are written.
    EXPECT_EQ(bytesOf(s).size(), 140u + 44u + 856u);

    // Defaults of a new record.
    const std::string b = bytesOf(CtiGetDeviceAndLineInfoRes());
    EXPECT_EQ(le32(b, 140 + 8 + 160), 1u);   // locale
    EXPECT_EQ(le32(b, 140 + 8 + 196), 3u);   // addressing mode unknown
    EXPECT_EQ(le32(b, 140 + 8 + 216), 5u);   // no media termination
}

TEST(StationDeviceLineWire, APageHoldsAtMostThirtySixLines)
{
    CtiDeviceLineAssignmentsRes page;
    // All 40 records are written, and the reader consumes all 40 but keeps the first 36. The count
    // field stays as sent, so after a read loops have to run over mLineInfo.size(), not over
    // lineCountInThisPacket.
    page.lineCountInThisPacket = 40;
    page.mLineInfo.resize(40);
    page.mLineInfo[39].lineDir = "9999";
    bool ok;
    auto back = read<CtiDeviceLineAssignmentsRes>(bytesOf(page), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back->mLineInfo.size(), 36u);
    EXPECT_EQ(back->lineCountInThisPacket, 40u);
    EXPECT_EQ(page.dataSize(), 140u + 24u + 40u * 2180u);
}

// A negative count, or one past the body, fails the signal; the link drops
// it with a trace line, as it drops a body cut short.
TEST(StationCallWire, CountsPastTheBodyAndShortBodiesAreDroppedWithATraceLine)
{
    TestRuntime rt;
    // Wraps a signal's bytes the way the link expects them: the counted signal name, two zero
    // words, then the byte form. The name decides which reader is used.
    auto body = [](const char* name, const std::string& bytes) { return Packed().counted(name).u32(0).u32(0).b + bytes; };
    const auto rdPastBody = [] {
        CtiDeviceRegisterNotifyWithLineInfo s;
        s.mDeviceAndLineInfoMsg.mEventContent = 0x10;
        std::string b = bytesOf(s);
        // Claims 1000 remote destinations with none following, so the reader must give up on the
        // missing bytes instead of returning a list of that size.
        b.replace(140 + 44 + 152, 4, Packed().u32(1000).b);
        return b;
    }();
    // Counts are read as signed: 0xFFFFFFFF is -1 and 0x80000000 the lowest negative value. The
    // others promise more than follows, such as 10 with 5 bytes present, or end inside the fixed
    // block, such as 29000 of 29232 bytes.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CtiLineCallHoldReq", Packed().header(kNormalPriority).zeros(40).u32(0xFFFFFFFF).b},
        {"CtiLineCallHoldReq", Packed().header(kNormalPriority).zeros(40).u32(10).bytes("short").b},
        {"CtiCallAnnouncementStartedNotify", Packed().header(kNormalPriority).zeros(40).u32(0x80000000).b},
        {"CtiLinePlayAnnouncementReq", Packed().header(kNormalPriority).zeros(48).u32(300).bytes("x").b},
        {"CtiLineOpenLineReq", Packed().header(kNormalPriority).u32(49).bytes("1").b},
        {"CtiLineOpenLineRes", Packed().header(kNormalPriority).zeros(2032).u16(9).bytes("ab").b},
        {"CtiDeviceRegisterNotifyWithLineInfo", rdPastBody},
        {"CtiLineCloseLineReq", Packed().header(kNormalPriority).zeros(10).b},
        {"CtiLineCallInfoRes", Packed().header(kNormalPriority).zeros(29000).b},
    };
    for (const auto& c : cases) {
        const std::string b = body(c.name, c.bytes);
        // Only lines logged after this point count. The hold request appears twice with the same
        // trace text, and without the mark the first case's line would satisfy the second.
        const size_t before = rt.log.lines().size();
        std::unique_ptr<SdlSignal> s(SdlLinkHandler::fromByteStream(b.data(), static_cast<int>(b.size())));
        EXPECT_EQ(s, nullptr) << c.name;
        const std::string trace = std::string("byte form of ") + c.name + " does not read: dropped";
        const auto lines = rt.log.lines();
        bool traced = false;
        for (size_t k = before; k < lines.size(); ++k) traced = traced || lines[k].find(trace) != std::string::npos;
        EXPECT_TRUE(traced) << trace;
    }
    // The same wrapper around an intact body does give a signal, which shows that the drops above
    // come from the bodies and not from the envelope.
    const std::string whole = body("CtiLineCallHoldReq", bytesOf(CtiLineCallHoldReq()));
    EXPECT_NE(std::unique_ptr<SdlSignal>(SdlLinkHandler::fromByteStream(whole.data(), static_cast<int>(whole.size()))), nullptr);
}
