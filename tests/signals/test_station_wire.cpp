// Station family: byte forms packed by hand from the stated layouts, both
// directions, the quirks of single classes, the value types' limits and the
// bounded readers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Sdl/link/SdlLinkHandler.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationMedia.h"
#include "signals/SignalsZQStationNotify.h"
#include "signals/ccvalues/CcPtyNum.h"
#include "support/runtime/SdlTestRuntime.h"
#include "tests/signals/SignalTestBytes.h"

namespace {

const uint32_t kMarker = 0x7777;

std::string bufferDump(const SdlSignal& s)
{
    std::vector<char> area(8192);
    SdlDumpDataBuffer b(area.data(), area.size());
    s.dumpData(b);
    return std::string(b.text());
}

template <class S>
std::unique_ptr<S> read(const std::string& bytes, bool& ok)
{
    auto s = std::make_unique<S>();
    SdlByteReader in(bytes);
    ok = s->extract(in);
    return s;
}

// The image of a process id: the name word, then the four numbers.
Packed& pid(Packed& p, uint32_t node, uint32_t app, uint32_t number, uint32_t instance)
{
    return p.u32(0).u32(node).u32(app).u32(number).u32(instance);
}

std::string ones(size_t n) { return std::string(n, '1'); }

}  // namespace

TEST(StationWire, DeviceCloseNoticeCarriesTheGapAfterItsFlag)
{
    CtiDeviceCloseNotify s;
    s.deviceHandle = CCtiApiDeviceHandle(1, 2);
    s.closeReason = 3;
    s.bSingle = true;
    Packed p;
    p.header(kNormalPriority).u32(1).u32(2).u32(3).u8(1).zeros(3);
    EXPECT_EQ(bytesOf(s), p.b);
    bool ok;
    auto back = read<CtiDeviceCloseNotify>(p.b, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(back->bSingle);
    EXPECT_EQ(back->closeReason, 3u);
}

TEST(StationWire, FilterTextOfAnyLengthIsReadWholeAndTheBlockAfterItReadsRight)
{
    const struct {
        std::string text;
        std::vector<unsigned> set;
    } cases[] = {
        {"1", {33}},
        {"1" + std::string(32, '0') + "1", {33, 0}},
        {ones(40), {}},   // every bit: the first 34 count
        {"", {}},
    };
    for (const auto& c : cases) {
        Packed p;
        p.header(kNormalPriority).counted(c.text).u32(0x8CCC0004).u32(1).u32(2).u32(5);
        bool ok;
        auto s = read<CtiUpdateDeviceFilterBitmapRes>(p.b, ok);
        ASSERT_TRUE(ok) << c.text;
        StationDeviceFilterBitmap expected;
        if (c.text.size() == 40)
            for (unsigned b = 0; b < 34; ++b) expected.set(b);
        for (unsigned b : c.set) expected.set(b);
        EXPECT_EQ(s->mDeviceFilterBitmap, expected) << c.text;
        EXPECT_EQ(s->mResult, 0x8CCC0004u) << c.text;
        EXPECT_EQ(s->mDeviceHandle, CCtiApiDeviceHandle(1, 2)) << c.text;
        EXPECT_EQ(s->mAsyncResp, 5) << c.text;
        EXPECT_EQ(s->dataSize(), 194u);
    }
    // A text running past the body fails the signal.
    Packed past;
    past.header(kNormalPriority).u32(200).bytes(ones(34)).zeros(16);
    bool ok;
    read<CtiUpdateDeviceFilterBitmapRes>(past.b, ok);
    EXPECT_FALSE(ok);
}

TEST(StationWire, RegistrationNoticesStartFromTheirStatedDefaults)
{
    CtiDeviceRegisterNotify reg;
    const std::string b = bytesOf(reg);
    ASSERT_EQ(b.size(), 1004u);
    EXPECT_EQ(le32(b, 140 + 692), 5u);   // media termination
    EXPECT_EQ(le32(b, 140 + 832), 3u);   // addressing mode unknown
    std::string others = b.substr(140);
    others.replace(692, 4, 4, '\0').replace(832, 4, 4, '\0');
    EXPECT_EQ(others, std::string(864, '\0'));

    CtiEnableReq enable;
    Packed p;
    p.header(kNormalPriority);
    for (int k = 0; k < 10; ++k) p.counted(std::string(49, '0')).zeros(44);
    p.zeros(3).u16(0).u32(0).u8(1).zeros(3).u32(0);
    EXPECT_EQ(bytesOf(enable), p.b);
    EXPECT_EQ(enable.dataSize(), 1127u);
    // A count above the ten entries shows the ten.
    enable.mDataCount = 12;
    std::string handles;
    for (int k = 0; k < 10; ++k) handles += " LH=0|0";
    EXPECT_EQ(bufferDump(enable), " mDataCount=12" + handles + " mbMore=T bConsultWithoutMedia=F mediaTerm=0");
}

TEST(StationWire, RecordWordsThatMeanNothingAreWrittenZeroAndIgnored)
{
    Packed p;
    p.header(kNormalPriority).u32(0xDEADBEEF).fixedText("SEP1", 128);
    pid(p, 1, 100, 9, 1).u32(100).u32(16).bytes(std::string(16, '\x01')).u32(1);
    bool ok;
    auto s = read<CtiUpdateDeviceRegisterInfoNotify>(p.b, ok);
    ASSERT_TRUE(ok);
    EXPECT_STREQ(s->deviceName.mData, "SEP1");
    EXPECT_EQ(s->mStationPid, SdlProcessId(1, 100, 9, 1));
    EXPECT_EQ(s->mActiveIpAddrMode, DeviceIpAddrMode_ipv6);
    std::string back = p.b;
    back.replace(140, 4, 4, '\0');
    EXPECT_EQ(bytesOf(*s), back);

    // A process id's name word likewise.
    Packed q;
    pid(q.header(kNormalPriority), 1, 200, 5, 2).zeros(0);
    q.b.replace(140, 4, "\x11\x22\x33\x44");
    auto clear = read<CtiClearSubscriptions>(q.b, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(clear->mCtiHandlerPid, SdlProcessId(1, 200, 5, 2));
    EXPECT_EQ(le32(bytesOf(*clear), 140), 0u);
}

TEST(StationWire, PassThroughDataSizeCountsTextWhileTheDataTravelsWhole)
{
    const struct {
        std::string data;
        uint32_t counted;
    } cases[] = {
        {"hello", 5},
        {std::string("A\0BC", 4), 1},
        {"", 0},
        {std::string(2000, 'x'), 1999},
    };
    for (const auto& c : cases) {
        CtiDeviceDataPassThroughReq s;
        s.mAsyncResp = 2;
        s.mDeviceDataSize = static_cast<uint32_t>(c.data.size());
        s.mDeviceData.set(reinterpret_cast<const unsigned char*>(c.data.data()), static_cast<unsigned>(c.data.size()));
        Packed p;
        p.header(kNormalPriority).u32(2).zeros(16).u32(static_cast<uint32_t>(c.data.size())).zeros(8).counted(c.data).u32(0);
        EXPECT_EQ(bytesOf(s), p.b) << c.counted;
        EXPECT_EQ(s.dataSize(), 140 + 32 + c.counted);
        bool ok;
        auto back = read<CtiDeviceDataPassThroughReq>(p.b, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(bytesOf(*back), p.b);
    }
    // The data size is smaller than the bytes written: the link sizes its
    // buffer from the bytes, so the whole form still travels.
    CtiDeviceDataPassThroughReq big;
    big.mDeviceData.set(reinterpret_cast<const unsigned char*>(std::string(1500, 'y').data()), 1500);
    big.mFeatureData.set(reinterpret_cast<const unsigned char*>(std::string(1500, 'z').data()), 1500);
    std::vector<char> buffer(8192);
    const int n = SdlLinkHandler::toByteStream(&big, buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_GT(static_cast<uint32_t>(n), big.dataSize());
    const std::string form = bytesOf(big);
    ASSERT_GE(static_cast<size_t>(n), form.size());
    EXPECT_EQ(std::string(buffer.data() + n - form.size(), form.size()), form);   // the names, then the form whole
}

TEST(StationWire, NoticesPackedByHand)
{
    CtiDeviceDNDStatusChangeNotify dnd;
    dnd.mDeviceHandle = CCtiApiDeviceHandle(1, 2);
    dnd.mDNDStatus = true;
    EXPECT_EQ(bytesOf(dnd), Packed().header(kNormalPriority).u32(0).u32(1).u32(2).u8(1).b);

    CtiDeviceSnapshotNotify snap;
    snap.mSnapshotEvent.deviceHandle = CCtiApiDeviceHandle(1, 2);
    EXPECT_EQ(bytesOf(snap), Packed().header(kNormalPriority).u32(1).u32(2).u32(0).zeros(2400).b);
    EXPECT_EQ(bufferDump(snap), " DH=1|2 CallCount=0");

    CtiDeviceSoftkeyPressedNotify key;
    key.mSoftkeyPressedEvent.applicationID = 0x1234;
    key.mSoftkeyPressedEvent.deviceHandle = CCtiApiDeviceHandle(5, 6);
    const std::string k = bytesOf(key);
    EXPECT_EQ(k.substr(140 + 8, 12), Packed().u16(0x1234).zeros(2).u32(5).u32(6).b);

    CtiRingingNotify ring;
    ring.mRingingEvent.dorvaneId = 1;
    ring.mRingingEvent.lineHandle = CCtiApiLineHandle(3, 4);
    ring.mRingingEvent.globalCallHandle = CCtiApiGlobalCallHandle(1, 77);
    ring.mRingingEvent.callHandle = CCtiApiCallHandle(1, 5);
    const std::string rb = Packed().header(kNormalPriority).u32(1).u32(3).u32(4).u32(1).u32(77).u32(1).u32(5).b;
    EXPECT_EQ(bytesOf(ring), rb);
    bool ok;
    auto back = read<CtiRingingNotify>(rb, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back->mRingingEvent.globalCallHandle, CCtiApiGlobalCallHandle(1, 77));
}

TEST(StationWire, MediaNoticesPackedByHand)
{
    CtiOpenLogicalChannelNotify channel;
    channel.mCtiOpenLogicalChannelEvent.bSetRTP = true;
    channel.mCtiOpenLogicalChannelEvent.compressionType = 4;
    EXPECT_EQ(bytesOf(channel), Packed().header(kNormalPriority).zeros(20).u32(4).zeros(8).u8(1).zeros(3).b);

    CtiDeviceOpenReceiveChannelTimeout timer;
    timer.mUserDefined = 99;
    timer.mConferenceID = 7;
    timer.mPartyIdentifier = 3;
    EXPECT_EQ(bytesOf(timer), Packed().header(kHighPriority).u32(7).u32(3).b);

    CtiTransmissionKeyNotify keys;
    MediaEncryptionKeyInfo& info = keys.mTransmissionKeyEvent.ctiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo;
    info.algorithmID = DVN_AEAD_AES_128_GCM;
    info.keylen = 16;
    info.saltlen = 12;
    std::memset(info.keyData.key.bytes, 0xA5, 16);
    std::memset(info.keyData.salt.bytes, 0xC3, 12);
    keys.mTransmissionKeyEvent.ctiMediaEncryptionKeyInfo.securityIndicator = MEDIA_ENCRYPT_KEYS_AVAILABLE;
    Packed p;
    p.header(kNormalPriority).zeros(16).u32(5).u16(16).u16(12).bytes(std::string(16, '\xA5')).zeros(16);
    p.bytes(std::string(12, '\xC3')).zeros(20).u32(0).u32(0).u32(0);
    EXPECT_EQ(bytesOf(keys), p.b);
    bool ok;
    auto back = read<CtiTransmissionKeyNotify>(p.b, ok);
    ASSERT_TRUE(ok);
    // The key reaches the receiver for the client, never the dump.
    EXPECT_EQ(back->mTransmissionKeyEvent.ctiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.keyData.key.bytes[15], 0xA5);
    const std::string dump = bufferDump(*back);
    EXPECT_EQ(dump, " DH=0|0 CH=0|050");
    EXPECT_EQ(dump.find('\xA5'), std::string::npos);
}

TEST(StationWire, MultimediaStreamsCountTheirKeysButNotTheLengthWords)
{
    CtiMultiMediaStreamsInfoNotify none;
    none.mmultiMediaStreamsInfoEvent.deviceHandle = CCtiApiDeviceHandle(1, 2);
    EXPECT_EQ(bytesOf(none), Packed().header(kNormalPriority).u32(1).u32(2).zeros(8).u32(0).b);
    EXPECT_EQ(none.dataSize(), 160u);

    CtiMultiMediaStreamsInfoNotify one;
    CTIVideoInfo v;
    v.mStreamId = 9;
    v.mMediaType = CCtiApiMediaType_Main_Video;
    v.mRtpDestinationRx = {10, 5000};
    v.mbKeyInfoPresent = true;
    v.mMultiMediaEncryptionKeyInfo.mAlgorithmID = DVN_AES_CM_128_HMAC_SHA1_80;
    const std::string key(16, 'k'), salt(14, 's');
    auto& k = v.mMultiMediaEncryptionKeyInfo;
    k.mKeyDataTx.set(reinterpret_cast<const unsigned char*>(key.data()), 16);
    k.mKeyDataRx.set(reinterpret_cast<const unsigned char*>(key.data()), 16);
    k.mSaltDataTx.set(reinterpret_cast<const unsigned char*>(salt.data()), 14);
    k.mSaltDataRx.set(reinterpret_cast<const unsigned char*>(salt.data()), 14);
    one.mmultiMediaStreamsInfoEvent.videoStreamInfo = {v};
    one.mmultiMediaStreamsInfoEvent.mVideoStreamCount = 1;
    Packed p;
    p.header(kNormalPriority).zeros(16).u32(1);
    p.u32(9).u32(0).u32(0).u32(0).u32(2).zeros(24).u32(10).u32(5000).u32(0).zeros(24).zeros(8).u32(0).u8(1);
    p.u32(2).u32(0).u32(0).u32(0).counted(key).counted(key).counted(salt).counted(salt);
    const std::string b = bytesOf(one);
    EXPECT_EQ(b, p.b);
    EXPECT_EQ(b.size(), 140u + 205);
    EXPECT_EQ(one.dataSize(), 329u);
    bool ok;
    auto back = read<CtiMultiMediaStreamsInfoNotify>(p.b, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(back->mmultiMediaStreamsInfoEvent.videoStreamInfo.size(), 1u);
    EXPECT_EQ(back->mmultiMediaStreamsInfoEvent.videoStreamInfo[0], v);
    EXPECT_EQ(bufferDump(*back).find("kkkk"), std::string::npos);

    // A writer never sends more records than it holds.
    one.mmultiMediaStreamsInfoEvent.mVideoStreamCount = 5;
    EXPECT_EQ(bytesOf(one), b);
}

// Each row sends a count at a value type's limit or one past it, with a
// marker after it: the count kept, and the field after it read right.
TEST(StationWire, ValueTypesKeepAtMostTheirLimitAndReadOnAfterIt)
{
    struct Limit {
        const char* what;
        std::function<std::string(uint32_t n)> make;
        std::function<bool(const std::string&, uint32_t& kept, uint32_t& marker)> read;
    };
    const Limit uu{"user-to-user data",
                   [](uint32_t n) {
                       Packed p;
                       p.header(kNormalPriority);
                       for (int k = 0; k < 10; ++k) p.counted(std::string(49, '0')).zeros(44);
                       return p.zeros(3).u16(static_cast<uint16_t>(n)).bytes(std::string(n, 'u')).u32(kMarker).u8(1).zeros(3).u32(0).b;
                   },
                   [](const std::string& b, uint32_t& kept, uint32_t& marker) {
                       CtiEnableReq s;
                       SdlByteReader in(b);
                       if (!s.extract(in)) return false;
                       kept = static_cast<uint32_t>(s.uu.info.bytes.size());
                       marker = s.mDataCount;
                       return true;
                   }};
    const Limit filter{"device filter text",
                       [](uint32_t n) { return Packed().header(kNormalPriority).counted(ones(n)).u32(kMarker).zeros(12).b; },
                       [](const std::string& b, uint32_t& kept, uint32_t& marker) {
                           CtiUpdateDeviceFilterBitmapRes s;
                           SdlByteReader in(b);
                           if (!s.extract(in)) return false;
                           kept = 0;
                           for (unsigned bit = 0; bit < 64; ++bit) kept += s.mDeviceFilterBitmap.isOn(bit);
                           marker = s.mResult;
                           return true;
                       }};
    const Limit lineFilter{"line filter text",
                           [](uint32_t n) { return Packed().counted(ones(n)).u32(kMarker).b; },
                           [](const std::string& b, uint32_t& kept, uint32_t& marker) {
                               CtiBitMask<49> m;
                               SdlByteReader in(b);
                               if (!CtiSig::Field<CtiBitMask<49>>::get(in, m) || !in.get32(marker)) return false;
                               kept = 0;
                               for (unsigned bit = 0; bit < 64; ++bit) kept += m.isOn(bit);
                               return true;
                           }};
    const Limit passThrough{"pass-through data",
                            [](uint32_t n) {
                                return Packed().header(kNormalPriority).zeros(32).counted(std::string(n, 'd')).counted("F").b;
                            },
                            [](const std::string& b, uint32_t& kept, uint32_t& marker) {
                                CtiDeviceDataPassThroughReq s;
                                SdlByteReader in(b);
                                if (!s.extract(in)) return false;
                                kept = s.mDeviceData.length();
                                marker = s.mFeatureData.length() == 1 ? kMarker : 0;
                                return true;
                            }};
    const Limit streamKey{"stream key item",
                          [](uint32_t n) {
                              Packed p;
                              p.header(kNormalPriority).zeros(16).u32(1).zeros(92).u8(1).zeros(16);
                              return p.counted(std::string(n, 'k')).counted(std::string(5, 'r')).counted("").counted("").b;
                          },
                          [](const std::string& b, uint32_t& kept, uint32_t& marker) {
                              CtiMultiMediaStreamsInfoNotify s;
                              SdlByteReader in(b);
                              if (!s.extract(in) || s.mmultiMediaStreamsInfoEvent.videoStreamInfo.size() != 1) return false;
                              const auto& k = s.mmultiMediaStreamsInfoEvent.videoStreamInfo[0].mMultiMediaEncryptionKeyInfo;
                              kept = k.mKeyDataTx.length();
                              marker = k.mKeyDataRx.length() == 5 ? kMarker : 0;
                              return true;
                          }};
    const Limit snapshot{"snapshot entries",
                         [](uint32_t n) { return Packed().header(kNormalPriority).zeros(8).u32(n).zeros(2400).b; },
                         [](const std::string& b, uint32_t& kept, uint32_t& marker) {
                             CtiDeviceSnapshotNotify s;
                             SdlByteReader in(b);
                             if (!s.extract(in)) return false;
                             kept = s.mSnapshotEvent.callCount;
                             marker = kMarker;
                             return true;
                         }};
    const Limit appIds{"application ids",
                       [](uint32_t n) {
                           Packed p;
                           p.header(kNormalPriority).counted(std::string(34, '0')).zeros(420).u32(n).zeros(40).u32(0);
                           return p.zeros(40).u32(kMarker).zeros(1132 - 512).b;
                       },
                       [](const std::string& b, uint32_t& kept, uint32_t& marker) {
                           CtiDeviceOpenDeviceReq s;
                           SdlByteReader in(b);
                           if (!s.extract(in)) return false;
                           kept = s.mApplicationIdListCount;
                           marker = s.mSoftKeyApplicationID;
                           return true;
                       }};
    const Limit ipv6{"IPv6 address bytes",
                     [](uint32_t n) {
                         return Packed().header(kNormalPriority).zeros(20).u32(n).zeros(16).u32(0).u32(kMarker).zeros(168).b;
                     },
                     [](const std::string& b, uint32_t& kept, uint32_t& marker) {
                         CtiStartTransmissionNotify s;
                         SdlByteReader in(b);
                         if (!s.extract(in)) return false;
                         kept = s.mStartTransmissionEvent.remoteIpV6Addr.length();
                         marker = s.mStartTransmissionEvent.remoteRtpPortNumber;
                         return true;
                     }};
    const Limit srtpKey{"SRTP key length",
                        [](uint32_t n) {
                            return Packed().header(kNormalPriority).zeros(20).u16(static_cast<uint16_t>(n)).u16(0).zeros(72).u32(kMarker).b;
                        },
                        [](const std::string& b, uint32_t& kept, uint32_t& marker) {
                            CtiReceptionKeyNotify s;
                            SdlByteReader in(b);
                            if (!s.extract(in)) return false;
                            kept = s.mReceptionKeyEvent.ctiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.keylen;
                            marker = s.mReceptionKeyEvent.ctiMediaEncryptionKeyInfo.securityIndicator;
                            return true;
                        }};
    const Limit digits{"party digits",
                       [](uint32_t n) { return std::string(n, '5'); },
                       [](const std::string& b, uint32_t& kept, uint32_t& marker) {
                           CdPNumStringVar v;
                           v = b.c_str();
                           kept = v.length();
                           marker = kMarker;
                           return true;
                       }};
    const struct {
        const Limit& limit;
        uint32_t sent;
        uint32_t kept;
    } rows[] = {
        {uu, 0, 0}, {uu, 2559, 2559}, {uu, 2560, 0},   // above the limit: skipped whole, left unset
        {filter, 1, 1}, {filter, 34, 34}, {filter, 35, 34},
        {lineFilter, 49, 49}, {lineFilter, 50, 49},
        {passThrough, 2000, 2000}, {passThrough, 2001, 2000},
        {streamKey, 32, 32}, {streamKey, 33, 32},
        {snapshot, 200, 200}, {snapshot, 201, 200},
        {appIds, 10, 10}, {appIds, 11, 10},
        {ipv6, 16, 16}, {ipv6, 17, 16},
        {srtpKey, 32, 32}, {srtpKey, 33, 32},
        {digits, 48, 48}, {digits, 49, 48},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.limit.what) + " " + std::to_string(r.sent));
        uint32_t kept = 0, marker = 0;
        ASSERT_TRUE(r.limit.read(r.limit.make(r.sent), kept, marker));
        EXPECT_EQ(kept, r.kept);
        EXPECT_EQ(marker, kMarker);
    }
}

TEST(StationWire, LineFilterBitsBeyondTheMaskAreClear)
{
    CtiBitMask<49> m;
    m.set(0);
    m.set(60);   // no such bit: ignored
    EXPECT_FALSE(m.isOn(49));
    EXPECT_FALSE(m.isOn(1000));
    EXPECT_TRUE(m.isOn(0));
    EXPECT_EQ(m.text(), std::string(48, '0') + "1");
}

// What a peer sends is bounded before anything is kept: a negative length or
// one past the body fails the signal, and the link drops it with a trace line.
TEST(StationWire, LengthsAndCountsPastTheBodyFailTheSignalWithATraceLine)
{
    TestRuntime rt;
    auto body = [](const char* name, const std::string& bytes) {
        return Packed().counted(name).u32(0).u32(0).b + bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
        const char* trace;
    } cases[] = {
        {"CtiDeviceDataPassThroughReq", Packed().header(kNormalPriority).zeros(32).u32(0xFFFFFFFF).b,
         "byte form of CtiDeviceDataPassThroughReq does not read: dropped"},
        {"CtiDeviceDataPassThroughReq", Packed().header(kNormalPriority).zeros(32).u32(10).bytes("short").b,
         "byte form of CtiDeviceDataPassThroughReq does not read: dropped"},
        {"CtiMultiMediaStreamsNotifyInfo", Packed().header(kNormalPriority).zeros(16).u32(1000000).zeros(200).b,
         "byte form of CtiMultiMediaStreamsNotifyInfo does not read: dropped"},
        {"CtiEnableReq", Packed().header(kNormalPriority).counted(std::string(49, '0')).zeros(44).u32(0xFFFFFFF0).b,
         "byte form of CtiEnableReq does not read: dropped"},
        {"CtiOpenLogicalChannelNotify", Packed().header(kNormalPriority).zeros(36).b,
         "Signal not supported by this node. SignalName: CtiOpenLogicalChannelNotify"},
        {"CtiRingTimer", Packed().header(kHighPriority).b, "Signal not supported by this node. SignalName: CtiRingTimer"},
    };
    for (const auto& c : cases) {
        const std::string b = body(c.name, c.bytes);
        const size_t before = rt.log.lines().size();
        std::unique_ptr<SdlSignal> s(SdlLinkHandler::fromByteStream(b.data(), static_cast<int>(b.size())));
        EXPECT_EQ(s, nullptr) << c.name;
        const auto lines = rt.log.lines();
        bool traced = false;
        for (size_t k = before; k < lines.size(); ++k) traced = traced || lines[k].find(c.trace) != std::string::npos;
        EXPECT_TRUE(traced) << c.trace;
    }
    // The same forms whole read.
    CtiMultiMediaStreamsInfoNotify streams;
    const std::string whole = body("CtiMultiMediaStreamsNotifyInfo", bytesOf(streams));
    std::unique_ptr<SdlSignal> ok(SdlLinkHandler::fromByteStream(whole.data(), static_cast<int>(whole.size())));
    EXPECT_NE(ok, nullptr);
}
