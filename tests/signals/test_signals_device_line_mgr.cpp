// The device/line manager family: every class in one table (registration,
// creation by name, kind, trace flag, size, copy, round trip, dumps), then
// hand-packed byte forms, the caps and the subscription id.

#include <gtest/gtest.h>

#include <sstream>

#include "signals/CtiLineEnumeration.h"
#include "signals/SNFSubscriptionId.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "tests/signals/SignalTestTable.h"

namespace {

template <class S>
SignalCase row(const char* name, SignalType kind, uint32_t flag, uint32_t size, uint32_t bytes, std::function<void(S&)> fill,
               const char* dump, const char* bufDump = nullptr, const char* afterTrip = nullptr)
{
    return signalRow<S>(name, kind, flag, size, bytes, fill, dump, bufDump, afterTrip);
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

std::vector<SignalCase> mgrCases()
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
        // A timer type sent as a signal; the record's form alone travels.
        row<CtiDeviceLineInfoNotify>("CtiDeviceLineInfoNotify", T, 0x8000, 140, 856 + 88 + 9,
            [](auto& s) {
                s.mReqType = CtiDeviceLineFetch_AllDevices;
                s.mNotifyMsg.mRequestId = static_cast<CTI_UINT32>(-3);
                CtiDeviceAndLineInfoMsg& m = s.mNotifyMsg.mDeviceAndLineInfoMsg;
                m.mDeviceName = "SEP1";
                m.mEventContent = CtiDeviceContent_Dynamic | CtiDeviceContent_Lines | CtiDeviceContent_RemoteDestinations;
                m.mTotalLines = 1;
                m.mLineCount = 1;
                m.mRDCount = 1;
                m.mLineInfo.resize(1);
                m.mRemoteDestinationInfo.resize(1);
            },
            "", " ReqType=1RequestId=-3 EvStatusCode=0 DeviceName=SEP1 EventContent=26 RegStatus=0 TotalLines=1"
                " LineCount=1 RDCount=1 MoreLines=F"),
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
    uint32_t previous = 0;
    for (const SignalCase& c : mgrCases()) {
        SCOPED_TRACE(c.name);
        // The rows follow the order of registration, which leaves no gap.
        if (previous) {
            EXPECT_EQ(c.type->signalId(), previous + 1);
        }
        previous = c.type->signalId();
        checkSignalCase(c);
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

TEST(DeviceLineMgrSignals, DeviceLineInfoNotifyCarriesItsRecordAloneWithCappedLines)
{
    // Dynamic information only: the 856-byte head, nothing more; what the
    // form leaves out keeps its created value.
    CtiDeviceLineInfoNotify info;
    info.mNotifyMsg.mRequestId = 9;
    info.mNotifyMsg.mEventStatusCode = 1;
    info.mReqType = CtiDeviceLineFetch_AllDevices;
    CtiDeviceAndLineInfoMsg& m = info.mNotifyMsg.mDeviceAndLineInfoMsg;
    m.mDeviceName = "SEP1";
    m.mEventContent = CtiDeviceContent_Dynamic;
    m.mLineCount = 3;
    m.mLineInfo.resize(3);
    m.mDeviceInfoDynamic.mDeviceLocale = 1;
    m.mDeviceInfoDynamic.mbDNDStatus = true;
    std::string bytes = bytesOf(info);
    Packed head;
    head.fixedText("SEP1", 128).u32(CtiDeviceContent_Dynamic).u32(0).u32(0).u32(3).u32(0).zeros(4);
    head.u32(1).zeros(28).u32(0).u32(DeviceIpAddrMode_ipv4).zeros(8).u8(0).u8(1).zeros(2).u32(0);
    ASSERT_EQ(bytes.size(), 856u);
    EXPECT_EQ(bytes.substr(0, 216), head.b.substr(0, 216));
    auto back = readBack<CtiDeviceLineInfoNotify>(bytes);
    EXPECT_EQ(back.mNotifyMsg.mRequestId, 0u);
    EXPECT_EQ(back.mNotifyMsg.mEventStatusCode, 0u);
    EXPECT_EQ(back.mReqType, CtiDeviceLineFetch_SingleDevice);
    EXPECT_TRUE(back.mNotifyMsg.mDeviceAndLineInfoMsg.mLineInfo.empty());
    EXPECT_TRUE(back.mNotifyMsg.mDeviceAndLineInfoMsg.mDeviceInfoDynamic.mbDNDStatus);

    // With lines: at most 36 travel, and the count as sent is kept.
    m.mEventContent = CtiDeviceContent_Lines;
    m.mLineCount = 40;
    m.mLineInfo.resize(40);
    bytes = bytesOf(info);
    EXPECT_EQ(bytes.size(), 856u + 36 * 88);
    auto lines = readBack<CtiDeviceLineInfoNotify>(bytes);
    EXPECT_EQ(lines.mNotifyMsg.mDeviceAndLineInfoMsg.mLineInfo.size(), 36u);
    EXPECT_EQ(lines.mNotifyMsg.mDeviceAndLineInfoMsg.mLineCount, 40u);

    // A destination count past the bytes fails the notice.
    Packed claimed;
    claimed.fixedText("SEP1", 128).u32(CtiDeviceContent_RemoteDestinations).u32(0).u32(0).u32(0).u32(5000).zeros(4);
    claimed.zeros(56 + 640).u8(0).u32(0).u32(0);
    readBack<CtiDeviceLineInfoNotify>(claimed.b, false);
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

TEST(DeviceLineMgrSignals, LineEnumerationsPageThirtySixAtATime)
{
    // One counter for every device: the first handle is 1, the next n + 1.
    CtiLineEnumerations enumerations;
    uint32_t first = enumerations.open("SEP1");
    uint32_t second = enumerations.open("SEP2");
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    ASSERT_NE(enumerations.deviceOf(second), nullptr);
    EXPECT_EQ(std::string(enumerations.deviceOf(second)->mData), "SEP2");

    // 80 lines come in pages of 36, 36 and 8, whatever the fetch asks for.
    std::vector<CtiLineData> lines(80);
    for (size_t i = 0; i < lines.size(); ++i) lines[i].lineIdNumber = static_cast<CTI_UINT>(i);
    struct Page {
        uint32_t asked, count, firstId;
        bool more;
    } pages[] = {{1, 36, 0, true}, {500, 36, 36, true}, {0, 8, 72, false}};
    CtiLinePager pager;
    for (const Page& p : pages) {
        SCOPED_TRACE(p.firstId);
        DeviceGetLinesFetchReq fetch;
        fetch.mAsyncResp = 4;
        fetch.mCount = p.asked;
        fetch.mEnumerationHandle = first;
        DeviceGetLinesFetchRes page;
        pager.nextPage(lines, fetch, page);
        EXPECT_EQ(page.mAsyncResp, 4);
        EXPECT_EQ(page.mLineCountInThisPacket, p.count);
        ASSERT_EQ(page.LineInfolist.size(), p.count);
        EXPECT_EQ(page.LineInfolist[0].lineIdNumber, p.firstId);
        EXPECT_EQ(page.bMore, p.more);
        EXPECT_EQ(page.mResult, 0u);
    }
    EXPECT_TRUE(pager.done(lines));

    // A handle never issued, or closed, names no device and is answered with no lines.
    enumerations.close(first);
    EXPECT_EQ(enumerations.deviceOf(first), nullptr);
    EXPECT_EQ(enumerations.deviceOf(99), nullptr);
    DeviceGetLinesFetchReq fetch;
    fetch.mAsyncResp = 5;
    fetch.mEnumerationHandle = 99;
    DeviceGetLinesFetchRes page;
    page.LineInfolist.resize(2);
    page.bMore = true;
    CtiLineEnumerations::answerUnrouted(fetch, kCtiResultUnknownEnumeration, page);
    EXPECT_EQ(page.mAsyncResp, 5);
    EXPECT_EQ(page.mResult, 0x8CCC0022u);
    EXPECT_EQ(page.mLineCountInThisPacket, 0u);
    EXPECT_TRUE(page.LineInfolist.empty());
    EXPECT_FALSE(page.bMore);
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
