// The manager family's device, line and remote-destination signals: one row
// per class (registration, creation by name, trace flag, byte size, copy,
// round trip, both dumps), byte forms packed by hand, and their quirks.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "Sdl/link/SdlLinkFamilies.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "signals/SignalsPlxr.h"
#include "tests/signals/SignalTestBytes.h"

namespace {

struct DeviceCase {
    const char* name;
    uint32_t bytes;   // dataSize() and bytes written of the filled instance
    std::function<SdlSignal*(bool filled)> make;
    const SdlSignalType* type;
    const std::type_info* cls;
    const char* streamText;   // the stream dump
    const char* bufferText;   // the buffer dump, in decimal mode
    bool headerOnly;          // members stay behind: they read back as defaults
};

template <class S>
DeviceCase row(uint32_t bytes, std::function<void(S&)> fill, const char* streamText, const char* bufferText = nullptr,
               bool headerOnly = false)
{
    return {S::myType.name(), bytes,
            [fill](bool filled) {
                S* s = new S();
                if (filled && fill) fill(*s);
                return static_cast<SdlSignal*>(s);
            },
            &S::myType, &typeid(S), streamText, bufferText ? bufferText : streamText, headerOnly};
}

const CCtiApiDeviceHandle kDevice(3, 17);
const CCtiApiLineHandle kLine(3, 41);

std::vector<DeviceCase> deviceCases()
{
    return {
        row<CtiDeviceInServiceNotify>(336, [](auto& s) {
            s.deviceHandle = kDevice;
            s.appDeviceHandle = CCtiApiDeviceHandle(9, 2);
            s.deviceName = "SEP000A";
            s.mEncodingType = 3;
            s.mAltScript = "Kanji";
            s.mDNDStatus = true;
            s.mDNDOption = 2;
        }, " DH=3|17"),
        row<CtiDeviceOutOfServiceNotify>(296, [](auto& s) {
            s.deviceHandle = kDevice;
            s.deviceName = "SEP000A";
            s.outOfServiceReason = CtiOutOfService_DeviceUnregistered;
        }, " DH=3|17"),
        row<CtiDeviceStateChangedNotify>(152, [](auto& s) {
            s.deviceState = CtiDeviceState_Held;
            s.deviceHandle = kDevice;
        }, "", " DH=3|17 deviceState=3"),
        row<CtiLineInServiceNotify>(1688, [](auto& s) {
            s.lineHandle = kLine;
            s.mConfiguredIntercomSpeeddial.mSpeeddial = "2001";
            s.mIntercomSpeeddial.mSpeeddialUnicodeName = L"desk";
            s.mbIntercomSpeeddialOverridden = true;
        }, " LH=3|41"),
        row<CtiLineOutOfServiceNotify>(344, [](auto& s) {
            s.lineHandle = kLine;
            s.outOfServiceReason = CtiOutOfService_CallControlFailure;
            s.lineDir = "1000";
            s.deviceName = "SEP000A";
        }, " LH=3|41 Reason=1"),
        row<CtiLineUpdateAutoAcceptCallStatusReq>(176, [](auto& s) {
            s = CtiLineUpdateAutoAcceptCallStatusReq(SdlProcessId(1, 200, 30, 2), kLine, CtiAutoAccept_On, 12);
        }, "", "AsyncResponse=12 LH=3|41 AutoAccept=1"),
        row<CtiLineUpdateAutoAcceptCallStatusRes>(160, [](auto& s) {
            s = CtiLineUpdateAutoAcceptCallStatusRes(0x8CCC0071, kLine, CtiAutoAccept_On, 12);
        }, "", "AsyncResponse=12 LH=3|41 AutoAccept=1 Result=0x8ccc0071"),
        row<CtiLineAutoAcceptCallStatusChangeNotify>(152, [](auto& s) {
            s.mLineHandle = kLine;
            s.mAutoAcceptCallStatus = CtiAutoAccept_On;
        }, "", " LH=3|41 AutoAccept=1"),
        row<ProviderAcquireDeviceReq>(280, [](auto& s) { s.mRequestId = 5; s.mDeviceName = "CTIP1"; },
            "RequestId=5DeviceName=CTIP1"),
        row<ProviderDeAcquireDeviceReq>(280, [](auto& s) { s.mRequestId = 6; s.mDeviceName = "CTIP1"; },
            "RequestId=6DeviceName=CTIP1"),
        row<CtiProviderGetDeviceInfoReq>(148, [](auto& s) { s.mAsyncResp = 7; s.mDeviceGroup = CtiDeviceGroup_UserLoggedIn; },
            "Seq#=7 DeviceGroup=11"),
        row<CtiProviderGetSingleDeviceInfoReq>(280, [](auto& s) { s.mAsyncResp = 8; s.mDeviceName = "SEP000A"; },
            "Async Response=8 DeviceName=SEP000A"),
        row<CtiGetDeviceInfoFetchReq>(152, [](auto& s) { s.mAsyncResp = 9; s.mCount = 25; s.mEnumerationHandle = 4; },
            "seq#=9 enumHandle=4 count=25"),
        row<CtiGetDeviceInfoCloseReq>(148, [](auto& s) { s.mAsyncResp = 10; s.mEnumerationHandle = 4; },
            "Async Response=10EnumHandle=4"),
        row<CtiProviderGetAllDevicesAndLinesRequest>(140, [](auto& s) { s.mRequestId = 11; }, " ReqId=11", nullptr, true),
        row<CtiProviderGetAllDevicesAndLinesResponse>(140, [](auto& s) { s.mResMsg.mRequestId = 12; }, " ResId=12", nullptr, true),
        row<CtiProviderGetSingleDeviceAndLinesRequest>(140, [](auto& s) {
            s.mRequestId = 13;
            s.mDeviceName = "SEP000A";
            s.mReqType = CtiDeviceAndLines_PartOfAll;
        }, " ReqId=13 DevName=SEP000A ReqType=1", nullptr, true),
        row<CtiProviderGetSingleDeviceAndLinesResponse>(140, [](auto& s) {
            s.mResMsg.mRequestId = 14;
            s.mResMsg.mReqType = CtiDeviceAndLines_PartOfAll;
        }, " ReqId=14 ReqType=1", nullptr, true),
        row<CtiDeviceRegisterDeviceReq>(140 + 4 + 34 + 416, [](auto& s) {
            s.mFilterBitmap.set(33);
            s.mFilterBitmap.set(0);
            s.mDeviceHandle = kDevice;
            s.mDeviceName = "RP1";
            s.mDeviceType = 72;
            s.mVtxClass = 2;
            s.mTerminateMedia = true;
            s.mRtpDestination.ipAddr = 0x0100007F;
            s.mRtpDestination.rtpPortNumber = 20000;
            s.mApplicationID = 77;
        }, " DH=3|17 Name=RP1 Type=72 VtxClass=2 TerminateMedia=1 RTP Dest Port=20000 RTP Dest Addr=16777343"
           " Filter Bitmap=1000000000000000000000000000000001 Application ID=77"),
        row<CtiProviderDeviceAddRemoteDestinationReq>(625, [](auto& s) {
            s.mAsyncResp = 15;
            s.mCtiRemoteDeviceName = "CTIRD1";
            s.mRemoteDestinationNumber = "5551234";
            s.mRemoteDestinationName = L"home";
            s.mIsActiveRd = true;
        }, "Async Response = 15 CtiRemoteDeviceName = CTIRD1 RemoteDestinationNumber = 5551234"
           " RemoteDestinationName = home IsActiveRd = 1"),
        row<CtiProviderDeviceUpdateRemoteDestinationReq>(761, [](auto& s) {
            s.mAsyncResp = 16;
            s.mCtiRemoteDeviceName = "CTIRD1";
            s.mRemoteDestinationNumber = "5551234";
            s.mRemoteDestinationName = L"\u00e9t\u00e9";
            s.mNewRemoteDestinationNumber = "5559999";
        }, "Async Response = 16 CtiRemoteDeviceName = CTIRD1 RemoteDestinationNumber = 5551234"
           " RemoteDestinationName = 0xe9 0x74 0xe9  NewRemoteDestinationNumber = 5559999 IsActiveRd = 0"),
        row<CtiProviderDeviceRemoveRemoteDestinationReq>(416, [](auto& s) {
            s.mAsyncResp = 17;
            s.mCtiRemoteDeviceName = "CTIRD1";
            s.mRemoteDestinationNumber = "5551234";
        }, "Async Response = 17 CtiRemoteDeviceName = CTIRD1 RemoteDestinationNumber = 5551234"),
        row<CtiProviderDeviceAddRemoteDestinationRes>(148, [](auto& s) { s.mAsyncResp = 18; s.mResult = 0; },
            "Async Response = 18 Result = 0"),
        row<CtiProviderDeviceUpdateRemoteDestinationRes>(148, [](auto& s) { s.mAsyncResp = 19; s.mResult = 0x8CCC0000; },
            "Async Response = 19 Result = 2362179584"),
        row<CtiProviderDeviceRemoveRemoteDestinationRes>(148, [](auto& s) { s.mAsyncResp = 20; s.mResult = 1; },
            "Async Response = 20 Result = 1"),
    };
}

std::string streamDump(const SdlSignal& s)
{
    std::ostringstream out;
    s.dumpData(out);
    return out.str();
}

std::string bufferDump(const SdlSignal& s, bool hex = false)
{
    char area[512];
    SdlDumpDataBuffer b(area, sizeof area);
    b.mHex = hex;
    s.dumpData(b);
    return std::string(b.text());
}

}  // namespace

TEST(SignalDevices, EveryClassRegistersCopiesTravelsAndDumpsAsStated)
{
    for (const DeviceCase& c : deviceCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SdlSignalType::find(c.name), c.type);
        EXPECT_EQ(c.type->kind(), kStandardSignal);
        EXPECT_NE(c.type->signalId(), 0u);
        std::unique_ptr<SdlSignal> created(SdlSignalType::create(c.name));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(typeid(*created), *c.cls);
        EXPECT_EQ(created->mPriority, kNormalPriority);
        EXPECT_EQ(created->traceFlag(), 0x8000u);

        std::unique_ptr<SdlSignal> filled(c.make(true));
        filled->mSdlSignalTag.tagId = 0x0A0B0C0D;
        filled->mSenderPid = SdlProcessId(1, 200, 9, 1);
        filled->mPriority = kLowPriority;
        EXPECT_EQ(streamDump(*filled), c.streamText);
        EXPECT_EQ(bufferDump(*filled), c.bufferText);

        filled->mLinkInstance = 4;
        std::unique_ptr<SdlSignal> copy(filled->createCopy());
        EXPECT_EQ(typeid(*copy), *c.cls);
        EXPECT_EQ(copy->mLinkInstance, 4u);
        EXPECT_EQ(streamDump(*copy), c.streamText);
        EXPECT_EQ(bufferDump(*copy), c.bufferText);

        const std::string bytes = bytesOf(*filled);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(filled->dataSize(), c.bytes);
        std::unique_ptr<SdlSignal> back(c.type->create());
        SdlByteReader in(bytes);
        ASSERT_TRUE(back->extract(in));
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_EQ(back->mSdlSignalTag.tagId, 0x0A0B0C0Du);
        EXPECT_EQ(back->mSenderPid, filled->mSenderPid);
        EXPECT_EQ(back->mPriority, kLowPriority);
        EXPECT_EQ(bytesOf(*back), bytes);
        std::unique_ptr<SdlSignal> blank(c.type->create());
        if (c.headerOnly) {
            EXPECT_EQ(streamDump(*back), streamDump(*blank));
        } else {
            EXPECT_EQ(streamDump(*back), c.streamText);
            EXPECT_EQ(bufferDump(*back), c.bufferText);
        }

        std::unique_ptr<SdlSignal> cut(c.type->create());
        SdlByteReader shortIn(bytes.data(), bytes.size() - 1);
        EXPECT_FALSE(cut->extract(shortIn));
    }
}

TEST(SignalDevices, LineInServiceCarriesBothIntercomRecordsAtTheirOffsets)
{
    CtiLineInServiceNotify s;
    s.lineHandle = kLine;
    s.mConfiguredIntercomSpeeddial.mSpeeddial = "2001";
    s.mConfiguredIntercomSpeeddial.mSpeeddialName = "Desk";
    s.mIntercomSpeeddial.mSpeeddialUnicodeName = L"Ab";
    s.mbIntercomSpeeddialOverridden = true;

    Packed p;
    p.header(kNormalPriority).u32(3).u32(41);
    p.fixedText("2001", 255).fixedText("Desk", 99).wideText(L"", 99);   // configured, at 8
    p.fixedText("", 255).fixedText("", 99).wideText(L"Ab", 99);         // in force, at 776
    p.u8(1).zeros(3);                                                  // the override flag at 1544
    ASSERT_EQ(p.size(), 1688u);
    EXPECT_EQ(bytesOf(s), p.b);
    EXPECT_EQ(p.b[140 + 1544], 1);
}

TEST(SignalDevices, RegisterDeviceMaskThenBlock)
{
    CtiDeviceRegisterDeviceReq s;
    s.mAsyncResp = 2;
    s.mRequesterPid = SdlProcessId(1, 200, 30, 2);
    s.mDeviceHandle = kDevice;
    s.mDeviceName = "RP1";
    s.mTerminateMedia = true;
    s.mMediaSpecificationTimeout = -1;
    s.mMediaCaps.capCount = 1;
    s.mMediaCaps.caps[0] = {4, 20, 0};
    s.mMediaCaps.caps[17] = {9, 30, 1};
    s.mApplicationID = 5;

    Packed p;
    p.header(kNormalPriority).counted(std::string(34, '0'));   // all filter bits clear
    p.u32(2).zeros(4).u32(1).u32(200).u32(30).u32(2).u32(3).u32(17).fixedText("RP1", 128);
    p.u32(0).u32(0).u8(1).zeros(3).u32(0).u32(0).u32(0xFFFFFFFF);
    p.u32(1).u32(4).u32(20).u32(0).zeros(12 * 16).u32(9).u32(30).u32(1);
    p.u32(5);
    ASSERT_EQ(p.size(), 140u + 4 + 34 + 416);
    EXPECT_EQ(bytesOf(s), p.b);

    // A longer mask text on receipt sets bits 33 to 0 from its first 34
    // characters; the block after it is read from its place.
    Packed in;
    in.header(kNormalPriority).counted("01" + std::string(31, '0') + "1" + "1111");
    in.b += p.b.substr(140 + 4 + 34);
    CtiDeviceRegisterDeviceReq back;
    SdlByteReader r(in.b);
    ASSERT_TRUE(back.extract(r));
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_FALSE(back.mFilterBitmap.test(33));
    EXPECT_TRUE(back.mFilterBitmap.test(32));
    EXPECT_TRUE(back.mFilterBitmap.test(0));
    EXPECT_FALSE(back.mFilterBitmap.test(1));
    EXPECT_EQ(back.mApplicationID, 5u);
    EXPECT_EQ(back.mMediaCaps.caps[17].g723BitRate, 1u);

    // A mask length past the bytes left fails the signal.
    Packed bad;
    bad.header(kNormalPriority).u32(1000).bytes(std::string(34, '0'));
    CtiDeviceRegisterDeviceReq failed;
    SdlByteReader rb(bad.b);
    EXPECT_FALSE(failed.extract(rb));
}

TEST(SignalDevices, RemoteDestinationAndAutoAcceptImages)
{
    CtiProviderDeviceAddRemoteDestinationReq add;
    add.mAsyncResp = 3;
    add.mCtiRemoteDeviceName = "CTIRD1";
    add.mRemoteDestinationNumber = "555";
    add.mRemoteDestinationName = L"Jo";
    add.mIsActiveRd = true;
    Packed p;
    p.header(kNormalPriority).u32(3).fixedText("CTIRD1", 128).fixedText("555", 128).wideText(L"Jo", 50).u8(1);
    ASSERT_EQ(p.size(), 625u);   // the active mark is the image's last byte
    EXPECT_EQ(bytesOf(add), p.b);

    CtiLineUpdateAutoAcceptCallStatusReq req(SdlProcessId(2, 200, 31, 1), kLine, CtiAutoAccept_On, -5);
    Packed q;
    q.header(kNormalPriority).u32(0).u32(2).u32(200).u32(31).u32(1).u32(3).u32(41).u32(1).u32(0xFFFFFFFB);
    EXPECT_EQ(bytesOf(req), q.b);
    EXPECT_EQ(CtiLineUpdateAutoAcceptCallStatusReq::id(), CtiLineUpdateAutoAcceptCallStatusReq::myType.signalId());

    // A text length above the member's capacity fails the signal.
    Packed big;
    big.header(kNormalPriority).u32(1).u32(129).zeros(132 + 136 + 208 + 1);
    CtiProviderDeviceAddRemoteDestinationReq back;
    SdlByteReader r(big.b);
    EXPECT_FALSE(back.extract(r));
}

TEST(SignalDevices, AutoAcceptResultIsHexadecimalAndLeavesTheBufferDecimal)
{
    CtiLineUpdateAutoAcceptCallStatusRes res(0x8CCC0000, kLine, CtiAutoAccept_Default, 10);
    char area[256];
    SdlDumpDataBuffer b(area, sizeof area);
    res.dumpData(b);
    b.addData(10u);
    EXPECT_EQ(b.text(), "AsyncResponse=10 LH=3|41 AutoAccept=0 Result=0x8ccc000010");
    // In hexadecimal mode every number follows the flag until the result.
    EXPECT_EQ(bufferDump(res, true), "AsyncResponse=a LH=3|29 AutoAccept=0 Result=0x8ccc0000");
}

TEST(SignalDevices, HeaderOnlyDefaultsAndResponseResult)
{
    CtiProviderGetAllDevicesAndLinesResponse all;
    EXPECT_EQ(all.mResMsg.mResult, 0x8CCC0000u);
    std::unique_ptr<SdlSignal> single(SdlSignalType::create("CtiProviderGetSingleDeviceAndLinesResponse"));
    EXPECT_EQ(static_cast<CtiProviderGetSingleDeviceAndLinesResponse&>(*single).mResMsg.mResult, 0x8CCC0000u);
    CtiDeviceRegisterDeviceReq reg;
    EXPECT_EQ(reg.mFilterBitmap.text(), std::string(34, '0'));
}

TEST(SignalDevices, OnlyTheThreeAutoAcceptNamesCrossNodes)
{
    for (const char* name : kCtiAutoAcceptCrossingNames) EXPECT_TRUE(SdlLinkFamilies::crosses(name)) << name;
    for (const char* name : {"CtiLineUpdateAutoAcceptCallStatusReqX", "CtiLineInServiceNotify", "CtiLineUpdate",
                             "CtiDeviceInServiceNotify", "CtiProviderDeviceAddRemoteDestinationReq"})
        EXPECT_FALSE(SdlLinkFamilies::crosses(name)) << name;
}
