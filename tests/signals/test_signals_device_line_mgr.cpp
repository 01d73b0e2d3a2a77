// The device/line manager family: every class in one table (registration,
// creation by name, kind, trace flag, size, copy, round trip, dumps), then
// hand-packed byte forms, the caps and the subscription id.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "signals/SNFSubscriptionId.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "tests/signals/SignalTestBytes.h"

namespace {

struct MgrCase {
    const char* name;
    SignalType kind;
    uint32_t traceFlag;
    uint32_t dataSize;
    uint32_t bytes;   // written by insert
    std::function<SdlSignal*(bool filled)> make;
    const SdlSignalType* type;
    const char* dump;
    const char* bufDump;   // nullptr: as dump
    const char* dumpAfterTrip;   // nullptr: as dump
};

template <class S>
MgrCase row(const char* name, SignalType kind, uint32_t flag, uint32_t size, uint32_t bytes, std::function<void(S&)> fill,
            const char* dump, const char* bufDump = nullptr, const char* afterTrip = nullptr)
{
    return {name, kind, flag, size, bytes,
            [fill](bool filled) {
                S* s = new S();
                if (filled && fill) fill(*s);
                return static_cast<SdlSignal*>(s);
            },
            &S::myType, dump, bufDump, afterTrip};
}

std::string streamDump(const SdlSignal& s)
{
    std::ostringstream out;
    s.dumpData(out);
    return out.str();
}

std::string bufferDump(const SdlSignal& s)
{
    std::vector<char> area(8192);
    SdlDumpDataBuffer b(area.data(), area.size());
    s.dumpData(b);
    return std::string(b.text());
}

CCtiApiDeviceHandle handle(uint32_t a, uint32_t b)
{
    CCtiApiDeviceHandle h;
    CTI_ULONG w[2] = {a, b};
    std::memcpy(&h, w, sizeof w);
    return h;
}
CCtiApiLineHandle lineHandle(uint32_t a, uint32_t b)
{
    CCtiApiLineHandle h;
    CTI_ULONG w[2] = {a, b};
    std::memcpy(&h, w, sizeof w);
    return h;
}

CtiLineData line(const char* dir)
{
    CtiLineData l;
    l.lineIdNumber = 7;
    l.lineInstance = 1;
    l.maxNumCalls = 4;
    l.busyTrigger = 2;
    l.lineDir = dir;
    l.lineDisplayName = "Desk";
    return l;
}

const SignalType S = kStandardSignal, T = kTimerSignal;

std::vector<MgrCase> mgrCases()
{
    return {
        row<DeviceGetLinesReq>("DeviceGetLinesReq", S, 0x8000, 280, 280,
            [](auto& s) { s.mAsyncResp = 5; s.mDeviceName = "SEP1"; }, "Async Response=5 DeviceName=SEP1"),
        row<DeviceGetLinesRes>("DeviceGetLinesRes", S, 0x8000, 152, 152,
            [](auto& s) { s.mAsyncResp = 5; s.mEnumerationHandle = 1; }, "Async Response=5 EnumHandle=1 Result=0"),
        row<DeviceGetLinesFetchReq>("DeviceGetLinesFetchReq", S, 0x8000, 152, 152,
            [](auto& s) { s.mAsyncResp = 6; s.mCount = 50; s.mEnumerationHandle = 1; }, "Async Response=6 EnumHandle=1 Count=50"),
        row<DeviceGetLinesFetchRes>("DeviceGetLinesFetchRes", S, 0x8000, 156 + 2180, 156 + 88 + 4 + 4,
            [](auto& s) { s.mAsyncResp = 6; s.mLineCountInThisPacket = 1; s.bMore = true; s.LineInfolist = {line("1000")}; },
            "Async Response=6 Count=1 bMore=1 Result=0 LineDir:LineDirName:LineIdNumber:LineInstance:MaxNumCalls:BusyTrigger:"
            "Partition:RecFlag:Label:VMPilot=1000:Desk:7:1:4:2::0:: "),
        row<DeviceGetLinesCloseReq>("DeviceGetLinesCloseReq", S, 0x8000, 148, 148,
            [](auto& s) { s.mAsyncResp = 7; s.mEnumerationHandle = 1; }, "Async Response=7EnumHandle=1"),
        row<DeviceGetLinesCloseRes>("DeviceGetLinesCloseRes", S, 0x8000, 148, 148,
            [](auto& s) { s.mAsyncResp = 7; }, "Async Response=7 Result=0"),
        row<AcquireDeviceReq>("AcquireDeviceReq", S, 0x8000, 368, 368,
            [](auto& s) { s.mRequestId = 3; s.mDeviceName = "SEP1"; s.mDevicePkid = "pk"; s.mDeviceGroup = 9; s.mEMTypes = 2; },
            "RequestId=3 DeviceName=SEP1 Pkid=pkSubscribeForDRE=0 DeviceGroup=9 EMTypes=2"),
        row<AcquireDeviceRes>("AcquireDeviceRes", S, 0x8000, 1049, 1049,
            [](auto& s) { s.mRequestId = 3; s.mDeviceName = "SEP1"; s.mLocalHandle = handle(1, 2); s.mLoginUserId = L"jo";
                          s.mbIsVisitingDevice = true; },
            "RequestId=3 DeviceName=SEP1 Pkid= Type=0TypeName= DeviceId=0 mLocalHandle= DH=1|2 HotelingFlag=0 LoginUserId=jo"
            " Locale=0 DeviceGroup=0 Result=0 DeviceRestricted=0 protocol=0 control=0 AltScript= Rollover=0 BIB=0 DNDOption=0"
            "IpAddrMode=0 devSuppFeature=0 EMTYpes=0 Visiting=1"),
        row<DmSubscribeReq>("DmSubscribeReq", S, 0x80000000u, 143, 147,
            [](auto& s) { s.varCallableEndpointName = "abc"; }, "", " Cepn=abc Type="),
        row<DmUnSubscribeReq>("DmUnSubscribeReq", S, 0x80000000u, 145, 149,
            [](auto& s) { s.varCallableEndpointName = "abc"; s.varSubState = "BL"; }, "", " Cepn=abc Type=BL"),
        row<DmNotifyInd>("DmNotifyInd", S, 0x80000000u, 140 + 156 + 3, 140 + 156 + 9,
            [](auto& s) { s.varDeviceType = 7; s.varDevicePid = SdlProcessId(1, 100, 3, 4); s.varSubValue = "on!"; },
            "", " CallableEndpointName= Subscribed Type= Value=on! Type=7 Pid=100,1,3,4"),
        row<DeAcquireDeviceReq>("DeAcquireDeviceReq", S, 0x8000, 14596, 14596,
            [](auto& s) { s.mDeviceList.deviceCount = 1; s.mDeviceList.mDeviceName[0] = "SEP1"; s.mRequestId = 4; },
            " RequestId=4 Num of Devices=1 Delay=0"),
        row<DeAcquireDeviceNotify>("DeAcquireDeviceNotify", S, 0x8000, 288, 288,
            [](auto& s) { s.mLocalDeviceHandle = handle(1, 2); s.mDeviceName = "SEP1"; s.mRequestId = 8; },
            " RequestId=8 mLocalDeviceHandle= DH=1|2 deviceName=SEP1"),
        row<DeAcquireDeviceRes>("DeAcquireDeviceRes", S, 0x8000, 140, 140,
            [](auto& s) { s.mRequestId = 8; s.mResult = 1; }, "RequestId=8 Result=1", nullptr, "RequestId=0 Result=0"),
        row<CtiLineSetMessageWaitingReq>("CtiLineSetMessageWaitingReq", S, 0x8000, 260, 260,
            [](auto& s) { s.mAsyncResp = 2; s.mLineDir = "1000"; s.mLampMode = 2; s.mVoiceCounts = {true, 3, 1};
                          s.mLineHandle = lineHandle(1, 5); },
            "Async Response=2 LH=1|5LampMode=2Line=1000 VoiceCounts(bool-new-old)=1-3-1"
            " HighPriorityVoiceCounts(bool-new-old)=0-0-0 FaxCounts(bool-new-old)=0-0-0 HighPriorityFaxCounts(bool-new-old)=0-0-0"),
        row<CtiLineSetMessageWaitingRes>("CtiLineSetMessageWaitingRes", S, 0x8000, 156, 156,
            [](auto& s) { s.mAsyncResp = 2; s.mLineHandle = lineHandle(1, 5); }, "Async Response=2 LH=1|5Result=0"),
        row<CtiLineSetForwardReq>("CtiLineSetForwardReq", S, 0x8000, 948, 948,
            [](auto& s) { s.mAsyncResp = 2; s.mlength = 1; s.mForwardInfo.entry[0] = {"5000", 1}; s.mLineHandle = lineHandle(1, 5); },
            "Async Response=2 mLength=1 LH=1|5 CFWD=5000 TYPE=1"),
        row<CtiLineSetForwardRes>("CtiLineSetForwardRes", S, 0x8000, 156, 156,
            [](auto& s) { s.mAsyncResp = 2; s.mLineHandle = lineHandle(1, 5); }, "Async Response=2 LH=1|5 Result=0"),
        row<CtiLineGetForwardInfoReq>("CtiLineGetForwardInfoReq", S, 0x8000, 152, 152,
            [](auto& s) { s.mAsyncResp = 2; s.mLineHandle = lineHandle(1, 5); }, "Async Response=2 LH=1|5"),
        row<CtiLineGetForwardInfoRes>("CtiLineGetForwardInfoRes", S, 0x8000, 952, 952,
            [](auto& s) { s.mAsyncResp = 2; s.mlength = 3; s.mLineHandle = lineHandle(1, 5); },
            "Async Response=2 LH=1|5 CFWD=TYPE=255Result=0"),
        row<CtiLineCfwdNotify>("CtiLineCfwdNotify", S, 0x8000, 944, 944,
            [](auto& s) { s.mlength = 3; s.mLineHandle = lineHandle(1, 5); }, " length=3 LH=1|5"),
        row<DeviceGetConfigReq>("DeviceGetConfigReq", S, 0x8000, 280, 280,
            [](auto& s) { s.mAsyncResp = 1; s.mDeviceName = "SEP1"; }, "Async Response=1DeviceName=SEP1"),
        row<DeviceGetConfigRes>("DeviceGetConfigRes", S, 0x8000, 156, 156,
            [](auto& s) { s.mAsyncResp = 1; s.mDeviceType = 7; s.mNumberOfPorts = 2; },
            "Async Response=1DeviceType=7 NumPorts=2 Result=0"),
        row<CtiPauseTimeout>("CtiPauseTimeout", T, 0x8000, 140, 140,
            [](auto& s) { s.mDeviceHandle = handle(1, 2); }, "mDeviceHandle= DH=1|2", nullptr, "mDeviceHandle= DH=0|0"),
        row<CtiDRRTimeout>("CtiDRRTimeout", T, 0x8000, 140, 140,
            [](auto& s) { s.mSequenceNumber = 9; }, "mSequenceNumber=9", nullptr, "mSequenceNumber=0"),
        row<DeviceLineClosedNotify>("DeviceLineClosedNotify", S, 0x8000, 288, 288,
            [](auto& s) { s.mLocalDeviceHandle = handle(1, 2); s.mRequestId = 8; }, " RequestId=8 mLocalDeviceHandle= DH=1|2 deviceName="),
        row<DeviceGetDeviceStateReq>("DeviceGetDeviceStateReq", S, 0x8000, 152, 152,
            [](auto& s) { s.mAsyncResp = 1; s.mDeviceHandle = handle(1, 2); }, "Async Response=1DeviceHandle= DH=1|2"),
        row<DeviceGetDeviceStateRes>("DeviceGetDeviceStateRes", S, 0x8000, 160, 160,
            [](auto& s) { s.mAsyncResp = 1; s.mDeviceHandle = handle(1, 2); s.mDeviceState = 4; s.mResult = 0x8CCC0045; },
            "Async Response=1DeviceHandle= DH=1|2 DeviceState=4 Result=2362179653"),
        row<DeleteDeviceNotify>("DeleteDeviceNotify", S, 0x8000, 288, 288,
            [](auto& s) { s.mDeviceHandle = handle(1, 2); s.mDeviceName = "SEP1"; }, " RequestId=0 mDeviceHandle= DH=1|2 deviceName=SEP1"),
        row<CtiCloseDeviceAndLineReq>("CtiCloseDeviceAndLineReq", S, 0x8000, 300, 300,
            [](auto& s) { s.mDeviceName = "SEP1"; }, " RequestId=0 devName=SEP1"),
        row<HuntCallClearDelayTimer>("HuntCallClearDelayTimer", T, 0x8000, 140, 140,
            [](auto& s) { s.mLineHandle = lineHandle(1, 5); }, " LH=1|5 CH=0|0", nullptr, " LH=0|0 CH=0|0"),
        row<CtiCleanupFirstPartyDevice>("CtiCleanupFirstPartyDevice", S, 0x8000, 140, 140,
            [](auto& s) { s.mDeviceName = "SEP1"; }, " mDeviceName = SEP1", nullptr, " mDeviceName = "),
        row<CtiCleanupThirdPartyDevice>("CtiCleanupThirdPartyDevice", S, 0x8000, 140, 140,
            [](auto& s) { s.mDeviceName = "SEP1"; }, " mDeviceName = SEP1", nullptr, " mDeviceName = "),
        row<CtiThrottleTimeout>("CtiThrottleTimeout", T, 0x8000, 140, 140, nullptr, ""),
    };
}

}  // namespace

TEST(DeviceLineMgrSignals, EveryClassRegistersCopiesTravelsAndDumpsAsStated)
{
    SignalsDeviceLineMgrInit();
    for (const MgrCase& c : mgrCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SdlSignalType::find(c.name), c.type);
        EXPECT_EQ(c.type->kind(), c.kind);
        std::unique_ptr<SdlSignal> created(SdlSignalType::create(c.name));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->mSignalId, c.type->signalId());
        EXPECT_EQ(created->traceFlag(), c.traceFlag);
        bool timer = dynamic_cast<SdlTimer*>(created.get()) != nullptr;
        EXPECT_EQ(timer, c.kind == T);
        EXPECT_EQ(created->mPriority, timer ? kHighPriority : kNormalPriority);
        if (timer) EXPECT_EQ(static_cast<SdlTimer&>(*created).mUserDefined, 0u);

        std::unique_ptr<SdlSignal> filled(c.make(true));
        filled->mSdlSignalTag.tagId = 0x01020304;
        EXPECT_EQ(streamDump(*filled), c.dump);
        EXPECT_EQ(bufferDump(*filled), c.bufDump ? c.bufDump : c.dump);
        std::unique_ptr<SdlSignal> copy(filled->createCopy());
        EXPECT_EQ(typeid(*copy), typeid(*filled));
        EXPECT_EQ(bufferDump(*copy), bufferDump(*filled));
        EXPECT_EQ(bytesOf(*copy), bytesOf(*filled));

        std::string bytes = bytesOf(*filled);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(filled->dataSize(), c.dataSize);
        std::unique_ptr<SdlSignal> back(c.make(false));
        SdlByteReader in(bytes);
        ASSERT_TRUE(back->extract(in));
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_EQ(bytesOf(*back), bytes);
        EXPECT_EQ(back->mSdlSignalTag.tagId, 0x01020304u);
        EXPECT_EQ(streamDump(*back), c.dumpAfterTrip ? c.dumpAfterTrip : c.dump);

        std::unique_ptr<SdlSignal> cut(c.make(false));
        SdlByteReader shortIn(bytes.data(), bytes.size() - 1);
        EXPECT_FALSE(cut->extract(shortIn));
    }
}

TEST(DeviceLineMgrSignals, ByteFormsMatchHandPackedLayouts)
{
    DmSubscribeReq sub;
    sub.varCallableEndpointName = "abc";
    EXPECT_EQ(bytesOf(sub), Packed().header(kNormalPriority).u16(3).bytes("abc").u16(0).b);

    CtiLineData empty;
    SdlByteWriter w;
    CtiSig::Field<CtiLineData>::put(w, empty);
    EXPECT_EQ(w.bytes(), Packed().zeros(36 + 13 * 4).b);

    AcquireDeviceRes res;
    res.mbIsVisitingDevice = true;
    res.mRequestId = 0x11;
    std::string b = bytesOf(res);
    ASSERT_EQ(b.size(), 1049u);
    EXPECT_EQ(le32(b, 140), 0x11u);
    EXPECT_EQ(b[140 + 908], 1);

    DeviceGetLinesFetchRes page;
    page.mLineCountInThisPacket = 2;
    page.LineInfolist.resize(2);
    EXPECT_EQ(bytesOf(page).size(), 140u + 16 + 2 * 88);
    page.mLineCountInThisPacket = 0;
    EXPECT_EQ(bytesOf(page), Packed().header(kNormalPriority).zeros(16).b);
}

TEST(DeviceLineMgrSignals, CountsAreCappedAtTheirArrays)
{
    // A page carries at most 36 lines; the count as sent is kept.
    DeviceGetLinesFetchRes page;
    page.mLineCountInThisPacket = 40;
    for (int i = 0; i < 40; ++i) page.LineInfolist.push_back(line("1000"));
    std::string bytes = bytesOf(page);
    DeviceGetLinesFetchRes back;
    SdlByteReader in(bytes);
    ASSERT_TRUE(back.extract(in));
    EXPECT_EQ(back.LineInfolist.size(), 36u);
    EXPECT_EQ(back.mLineCountInThisPacket, 40u);

    // A count that runs past the bytes fails the signal.
    std::string tooMany = Packed().header(kNormalPriority).u32(0).u32(2).zeros(8).zeros(88).b;
    SdlByteReader shortIn(tooMany);
    EXPECT_FALSE(DeviceGetLinesFetchRes().extract(shortIn));

    // Device and forward-entry counts are capped on both sides.
    DeAcquireDeviceReq req;
    req.mDeviceList.deviceCount = 250;
    std::string r = bytesOf(req);
    EXPECT_EQ(le32(r, 140), 100u);
    Packed p;
    p.header(kNormalPriority).u32(0xFFFFFFFF);
    std::string raw = p.b + r.substr(144);
    DeAcquireDeviceReq readBack;
    SdlByteReader rin(raw);
    ASSERT_TRUE(readBack.extract(rin));
    EXPECT_EQ(readBack.mDeviceList.deviceCount, 0);

    CtiLineCfwdNotify fwd;
    fwd.mlength = 7;
    std::string f = bytesOf(fwd);
    EXPECT_EQ(le32(f, 140), 3u);
    EXPECT_EQ(le32(f, 140 + 4 + 260), 255u);   // an unset entry
}

TEST(DeviceLineMgrSignals, LineTextsAreCutToTheirCapacity)
{
    std::string longDir(60, '7');
    Packed p;
    p.zeros(36).counted(longDir).counted("Desk");
    for (int i = 0; i < 11; ++i) p.u32(0);
    CtiLineData l;
    SdlByteReader in(p.b);
    ASSERT_TRUE(CtiSig::Field<CtiLineData>::get(in, l));
    EXPECT_EQ(std::string(l.lineDir.mData), std::string(49, '7'));
    EXPECT_EQ(std::string(l.lineDisplayName.mData), "Desk");
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(DeviceLineMgrSignals, ThrottleThresholds)
{
    EXPECT_EQ(CtiDeviceLineMgrThrottle::kEnterAbove, 30000u);
    EXPECT_EQ(CtiDeviceLineMgrThrottle::kRearmAtLeast, 5000u);
    EXPECT_EQ(CtiDeviceLineMgrThrottle::kReturnAtMost, 4999u);
}

TEST(SubscriptionId, ArithmeticComparisonAndTextForms)
{
    struct Step {
        uint32_t high, low, nextHigh, nextLow;
    } steps[] = {{0, 0, 0, 1}, {0, 0xFFFFFFFF, 1, 0}, {0xFFFFFFFF, 0xFFFFFFFF, 0, 1}, {5, 7, 5, 8}};
    for (const Step& s : steps) {
        SNFSubscriptionId id(1, s.high, s.low);
        SNFSubscriptionId next = ++id;
        EXPECT_EQ(next.mMSWord, s.nextHigh);
        EXPECT_EQ(next.mLSWord, s.nextLow);
        EXPECT_EQ(id.dataSize(), 15);
    }
    SNFSubscriptionId a(1, 0, 5), b(1, 0, 7), c(2, 0, 0), d(1, 9, 9);
    EXPECT_EQ(a.compare(b), -1);
    EXPECT_EQ(c.compare(d), 1);
    EXPECT_EQ(a.compare(a), 0);
    EXPECT_EQ(SNFSubscriptionId(1, 0, 2).toString(), "1|0|2");

    std::ostringstream out;
    SNFSubscriptionId(1, 0, 2).insert(out);
    EXPECT_EQ(out.str(), " 16777216 0 33554432");
    std::istringstream in(out.str());
    SNFSubscriptionId back;
    ASSERT_TRUE(back.extract(in));
    EXPECT_EQ(back, SNFSubscriptionId(1, 0, 2));

    SNFSubscriptionId n;
    n.nextId(4);
    EXPECT_EQ(n.toString(), "4|0|1");
}
