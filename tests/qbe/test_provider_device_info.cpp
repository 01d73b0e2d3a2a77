// Provider messages that describe devices, park numbers, a pickup alert and
// an activated feature, built for old and new clients and compared byte for
// byte with frames packed by hand from the stated layouts.

#include <gtest/gtest.h>

#include "CtiInterface/CtiInterface_Provider.h"
#include "tests/qbe/QbeExpectedFrames.h"

namespace {

CCtiApiDeviceInfo sampleDevice()
{
    CCtiApiDeviceInfo d;
    d.mDeviceName = "SEP0011";
    d.mDeviceType = 7;
    d.mbRegistrationAllowed = true;
    d.mDeviceId = 1234;
    d.mDeviceLocale = 3;
    d.mProtocol = 2;
    d.mbDeviceRestricted = true;
    d.mAltScript = "jp";
    d.mDeviceTypeName = "Phone 79";
    d.mDNDOption = 1;
    d.mOutboundCallRollOverMode = 4;
    d.mbBIBEnabled = true;
    d.mDeviceIpAddrMode = DeviceIpAddrMode_ipv4_v6;
    d.mDeviceSupportsFeature = 0x30;
    d.mbIsVisitingDevice = true;
    return d;
}

uint32_t deviceInfoSize(uint32_t version)
{
    return version < 0x90000 ? 48 : version < 0xA0000 ? 60 : version < 0xB0000 ? 68 : 72;
}

// DeviceInfo_t of sampleDevice() for a client version, its three strings after it.
void packSampleDevice(HandFrame& f, uint32_t refOff, uint32_t version)
{
    uint32_t fixed = deviceInfoSize(version), s = reserveZeros(f, fixed);
    f.text(s, "SEP0011");
    f.word(s + 8, 7);
    f.word(s + 12, 0xFFFFFFFF);
    f.word(s + 16, 1234);
    f.word(s + 20, 3);
    f.word(s + 24, 2);
    f.word(s + 28, 0xFFFFFFFF);
    f.text(s + 32, "jp");
    f.text(s + 40, "Phone 79");
    if (fixed >= 60) {
        f.word(s + 48, 2);   // the do-not-disturb option goes out plus one
        f.word(s + 52, 4);
        f.word(s + 56, 0xFFFFFFFF);
    }
    if (fixed >= 68) {
        f.word(s + 60, 2);
        f.word(s + 64, 0x30);
    }
    if (fixed >= 72) f.word(s + 68, 0xFFFFFFFF);
    structRef(f, refOff, s, fixed);
}

constexpr uint32_t kOldest = 0x80000, kNewest = 0x100000;

TEST(QbeProviderDeviceInfo, SingleDeviceResponseIsTheStatedBytesForOldestAndNewest)
{
    CCtiApiProviderGetSingleDeviceInfoResponse r;
    r.mApiRequestID = 9;
    r.mApiResult = 0;
    r.mApiDeviceInfo = sampleDevice();
    r.mDeviceControlFlags = 0xA;
    for (uint32_t version : {kOldest, kNewest}) {
        HandFrame f(131, 24);
        f.word(32, 9);
        f.word(52, version >= 0xB0000 ? 0xA : 0);
        packSampleDevice(f, 40, version);
        EXPECT_EQ(built(r, version), f.b) << std::hex << version;
    }
}

TEST(QbeProviderDeviceInfo, DeviceStructureSizeAndNameOffsetFollowEveryClientVersion)
{
    CCtiApiProviderGetSingleDeviceInfoResponse r;
    r.mApiDeviceInfo = sampleDevice();
    r.mDeviceControlFlags = 1;
    for (uint32_t version : Qbe::kAcceptedVersions) {
        CQBEInterface codec;
        codec.adaptToClientProtocolVersion(version);
        CCtiInterfaceMsgBuffer out;
        ASSERT_EQ(codec.Build(&out, &r), 0u);
        uint32_t fixed = deviceInfoSize(version);
        EXPECT_EQ(wordAt(out, 12), 0x100000u) << "the server always writes its own version";
        EXPECT_EQ(wordAt(out, 48), fixed) << std::hex << version;
        EXPECT_EQ(wordAt(out, 56), 56 + fixed) << std::hex << version;
        EXPECT_EQ(wordAt(out, 44), fixed + 8 + 3 + 9) << std::hex << version;
        EXPECT_EQ(wordAt(out, 52), version >= 0xB0000 ? 1u : 0u) << std::hex << version;
        EXPECT_EQ(out.mMsgSize, 56 + fixed + 20) << std::hex << version;
    }
}

TEST(QbeProviderDeviceInfo, UserChangedEventCarriesDeviceThenCapabilities)
{
    CCtiApiProviderUserChangedEvent e;
    e.mTypeOfNotification = CtiAddDeviceByEMNotification;
    e.mDeviceInfo = sampleDevice();
    e.mbSuperProvider = true;
    e.mMaxDevicesOpened = 500;
    e.mbCallRecordingEnabled = true;
    e.mUserPermAndSysCapabilities = 0x81;
    e.mbAutoCallPickupEnabled = true;
    e.mDeviceControlFlags = 4;
    for (uint32_t version : {kOldest, kNewest}) {
        HandFrame f(115, 32);
        f.word(32, 257);
        f.word(60, version >= 0xB0000 ? 4 : 0);
        packSampleDevice(f, 36, version);
        uint32_t caps = reserveZeros(f, 36);
        const uint32_t words[] = {0xFFFFFFFF, 500, 0, 0, 0, 0xFFFFFFFF, 0, 0x81, 0xFFFFFFFF};
        for (uint32_t i = 0; i < 9; ++i) f.word(caps + 4 * i, words[i]);
        structRef(f, 48, caps, 36);
        EXPECT_EQ(built(e, version), f.b) << std::hex << version;
    }
}

TEST(QbeProviderDeviceInfo, ParkNumberFetchCountsTheElementsAloneInItsArraySize)
{
    CCtiApiGetMonitorDNFetchResponse r;
    r.mApiRequestID = 4;
    r.mbMore = true;
    EXPECT_EQ(built(r), ([] {
                  HandFrame f(148, 28);
                  f.word(32, 4);
                  arrayRef(f, 40, 60, 0, 0, 20);
                  f.word(56, 0xFFFFFFFF);
                  return f.b;
              }()));

    r.mParkDNCount = 2;
    r.ApiParkDNInfo[0] = {11, "7001", "Park"};
    r.ApiParkDNInfo[1] = {12, "7002", ""};
    HandFrame f(148, 28);
    f.word(32, 4);
    f.word(56, 0xFFFFFFFF);
    uint32_t elems = reserveZeros(f, 40);
    f.word(elems + 8, 11);
    f.text(elems, "7001");
    f.text(elems + 12, "Park");
    f.word(elems + 28, 12);
    f.text(elems + 20, "7002");
    f.text(elems + 32, "");
    arrayRef(f, 40, 60, 40, 2, 20);
    EXPECT_EQ(built(r), f.b);
}

TEST(QbeProviderDeviceInfo, ParkNumberCountAboveItsArrayIsCutWithATraceLine)
{
    TraceRecorder trace;
    auto r = std::make_unique<CCtiApiGetMonitorDNFetchResponse>();
    r->mParkDNCount = 150;
    CQBEInterface codec;
    CCtiInterfaceMsgBuffer out;
    ASSERT_EQ(codec.Build(&out, r.get()), 0u);
    EXPECT_EQ(wordAt(out, 48), 100u);
    EXPECT_EQ(wordAt(out, 44), 2000u);
    EXPECT_EQ(out.mMsgSize, 60u + 2000u + 200u);
    EXPECT_TRUE(trace.has("150"));
}

// A party of a pickup alert packed by hand: the block at base, its items
// appended in the stated order.
void packPickupParty(HandFrame& f, uint32_t base, const std::string& dn, const std::u16string& name, bool pi)
{
    f.text(base, dn);
    f.text(base + 8, "");
    f.text(base + 16, "");
    f.wide(base + 24, name, static_cast<uint32_t>(name.size() + 1));
    f.word(base + 40, boolWord(pi));
    uint32_t info = reserveZeros(f, 44);
    for (uint32_t url : {info, info + 12}) {
        uint32_t sip = reserveZeros(f, 28);
        f.text(sip, "");
        f.text(sip + 8, "");
        structRef(f, url, sip, 28);
    }
    f.text(info + 24, "");
    f.text(info + 32, "");
    f.word(info + 40, 2);
    structRef(f, base + 52, info, 44);
}

TEST(QbeProviderDeviceInfo, PickupAlertIsTheStatedBytes)
{
    CCtiApiProviderCallPickupAlertEvent e;
    e.mTransactionId = 77;
    e.mPickupGroupDN = "5000";
    e.mPickupGroupPartition = "PG";
    e.mGlobalCallHandle.mDorvaneId = 1;
    e.mGlobalCallHandle.mCallId = 99;
    e.mCallingPartyInfo.dn = "1001";
    e.mCallingPartyInfo.pi = true;
    e.mCallingPartyInfo.numberType = CCtiApiNumberType(2);
    e.mCalledPartyInfo.numberType = CCtiApiNumberType(2);
    e.mCallingPartyDisplayNameInfo.unicodeDisplayName = L"Al";
    e.mFarEndPointType = CtiEndpointType(1);
    HandFrame f(264, 160);
    f.word(32, 77);
    f.text(36, "5000");
    f.text(44, "PG");
    f.word(52, 1);
    f.word(56, 99);
    packPickupParty(f, 60, "1001", u"Al", true);
    packPickupParty(f, 124, "", u"", false);
    f.word(188, 1);
    EXPECT_EQ(built(e), f.b);
}

TEST(QbeProviderDeviceInfo, PickupAlertForEmptyPartiesStillCarriesEveryName)
{
    CCtiApiProviderCallPickupAlertEvent e;
    CQBEInterface codec;
    CCtiInterfaceMsgBuffer out;
    ASSERT_EQ(codec.Build(&out, &e), 0u);
    for (uint32_t ref : {60u, 68u, 76u, 124u, 132u, 140u}) EXPECT_EQ(wordAt(out, ref + 4), 1u) << ref;
    for (uint32_t ref : {84u, 148u}) {
        EXPECT_EQ(wordAt(out, ref + 4), 2u) << ref;
        EXPECT_EQ(wordAt(out, ref + 8), 1u) << ref;
        EXPECT_EQ(wordAt(out, ref + 12), 2u) << ref;
    }
}

// The feature-activated event with its three party structures packed by
// hand: PartyInfo_t and RedirectPartyInfo_t are 80 bytes, each followed by
// its strings.
TEST(QbeProviderDeviceInfo, FeatureActivatedWithoutDigitsStartsTheCallingPartyAfterTheName)
{
    CCtiApiProviderFeatureActivatedEvent e;
    e.mFeatureID = 21;
    e.mGlobalCallHandle.mDorvaneId = 1;
    e.mGlobalCallHandle.mCallId = 5;
    e.mDeviceName = "SEP1";
    e.mCallState = CtiCallState(2);
    e.mCallHandle.mDorvaneId = 1;
    e.mCallHandle.mCallLegId = 6;
    e.mCallingPartyInfo.mPartyDN = "1001";
    e.mCallingPartyInfo.mPartition = "P1";
    e.mCgPartition = "not sent";
    e.mGlobalizedCallingPartyNumber = "+1001";

    auto expected = [](const std::string& digits) {
        HandFrame f(133, 84);
        f.word(32, 21);
        f.word(36, 1);
        f.word(40, 5);
        f.text(44, "SEP1");
        f.word(52, 2);
        if (digits.empty()) {
            f.word(56, static_cast<uint32_t>(f.size()));
        } else {
            f.text(56, digits);
        }
        f.word(64, 1);
        f.word(68, 6);
        for (uint32_t ref : {72u, 84u}) {
            bool calling = ref == 72;
            uint32_t p = reserveZeros(f, 80);
            f.text(p + 20, calling ? "P1" : "");
            f.text(p + 28, "");
            f.text(p + 36, calling ? "1001" : "");
            f.text(p + 44, "");
            f.text(p + 52, "");
            f.wide(p + 60, u"", 1);
            structRef(f, ref, p, 80);
        }
        uint32_t r = reserveZeros(f, 80);
        for (uint32_t t : {8u, 16u, 24u, 32u, 48u, 56u, 64u, 72u}) f.text(r + t, "");
        structRef(f, 96, r, 80);
        f.text(108, "+1001");
        return f.b;
    };
    EXPECT_EQ(built(e), expected(""));
    e.mDialedDigits = "123";
    EXPECT_EQ(built(e), expected("123"));
}

}  // namespace
