// Provider-device messages: acquisition and remote-destination requests
// read from frames packed by hand, and the device events compared byte for
// byte with frames packed by hand from the stated layouts.

#include <gtest/gtest.h>

#include "CtiInterface/CtiInterface_Provider.h"
#include "support/qbe/QbeMessages.h"
#include "tests/qbe/QbeExpectedFrames.h"

namespace {

constexpr uint32_t kOldest = 0x80000, kNewest = 0x100000;

// The request read by a codec whose client has the frame's version.
template <class T>
const T* parsed(const HandFrame& f, QbeRequestArea& area)
{
    CQBEInterface codec;
    codec.adaptToClientProtocolVersion(Qbe::load32(f.data() + Qbe::kOffVersion));
    EXPECT_EQ(codec.Parse(f.data(), f.size(), area), 0u);
    return area.as<T>();
}

TEST(QbeProviderDevices, AcquireAndDeAcquireReadTheDeviceName)
{
    for (uint32_t version : {kOldest, kNewest})
    for (uint32_t pdu : {212u, 214u}) {
        HandFrame f(pdu, 12, version);
        f.word(32, 6);
        f.text(36, "SEP0A");
        QbeRequestArea area;
        CQBEInterface codec;
        ASSERT_EQ(codec.Parse(f.data(), f.size(), area), 0u);
        const auto* o = static_cast<const CCtiApiObject_Request*>(area.object());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->mApiObjectID, pdu == 212 ? 212u : 214u);
        EXPECT_EQ(o->mApiRequestID, 6u);
        EXPECT_EQ(o->mApiObjectGroup, CtiApiObjectGroup_Provider);
        EXPECT_EQ(o->mApiObjectType, CtiApiObjectType_Request);
        const auto* a = area.as<CCtiApiProviderDeviceAcquireRequest>();
        const auto* d = area.as<CCtiApiProviderDeviceDeAcquireRequest>();
        EXPECT_EQ(std::string(a ? a->mDeviceName.c_str() : d->mDeviceName.c_str()), "SEP0A");
    }
}

// The test client packs acquire and de-acquire as the stated bytes and
// reads back the answers and the provider events the codec builds.
TEST(QbeProviderDevices, TheTestClientsAcquireMessagesAreTheStatedBytes)
{
    for (const char* name : {"DeviceAcquireRequest", "DeviceDeAcquireRequest"}) {
        HandFrame f(std::string(name) == "DeviceAcquireRequest" ? 212 : 214, 12);
        f.word(32, 6);
        f.text(36, "SEP0A");
        const std::string frame =
            qbetest::encode(name, qbetest::Message().with("mApiRequestID", 6u).with("mDeviceName", "SEP0A"));
        EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.end()), f.b) << name;
    }

    auto decoded = [](const CCtiApiObject& o) {
        const std::vector<uint8_t> b = built(o);
        std::string why;
        auto m = qbetest::decode(std::string(b.begin(), b.end()), &why);
        EXPECT_TRUE(m) << why;
        return m.value_or(qbetest::Message());
    };
    CCtiApiProviderDeviceAcquireResponse acquired;
    acquired.mApiRequestID = 6;
    acquired.mApiResult = 0;
    auto a = decoded(acquired);
    EXPECT_EQ(a.name, "DeviceAcquireResponse");
    EXPECT_EQ(a.word("mApiRequestID"), 6u);
    EXPECT_EQ(a.word("mApiResult"), 0u);
    CCtiApiProviderDeviceDeAcquireResponse released;
    released.mApiRequestID = 7;
    EXPECT_EQ(decoded(released).name, "DeviceDeAcquireResponse");

    CCtiApiProviderDeviceDeacquiredEvent gone;
    gone.mDeviceName = "SEP1";
    gone.mDeviceDeacquireReason = CtiDeviceDeacquireReason_DeviceDeleted;
    auto g = decoded(gone);
    EXPECT_EQ(g.text("mDeviceName"), "SEP1");
    EXPECT_EQ(g.word("mDeviceDeacquireReason"), 1u);

    CCtiApiProviderUserChangedEvent changed;
    changed.mTypeOfNotification = CtiAppDeviceAcquireNotification;
    changed.mDeviceInfo.mDeviceName = "SEP0011";
    changed.mDeviceInfo.mDeviceType = 7;
    changed.mDeviceControlFlags = 3;
    auto c = decoded(changed);
    EXPECT_EQ(c.word("mTypeOfNotification"), static_cast<uint32_t>(CtiAppDeviceAcquireNotification));
    EXPECT_EQ(c.text("mDeviceInfo.mDeviceName"), "SEP0011");
    EXPECT_EQ(c.word("mDeviceInfo.mDeviceType"), 7u);
    EXPECT_EQ(c.word("mDeviceControlFlags"), 3u);
}

void remoteDestinationRequests(uint32_t version);

// Add (290), update (288) and remove (292) with every member, the same
// layout for the oldest and the newest client.
TEST(QbeProviderDevices, RemoteDestinationRequestsReadEveryMember)
{
    for (uint32_t version : {kOldest, kNewest}) {
        SCOPED_TRACE(version);
        remoteDestinationRequests(version);
    }
}

void remoteDestinationRequests(uint32_t version)
{
    HandFrame add(290, 40, version);
    add.word(32, 8);
    add.text(36, "RDP1");
    add.text(44, "+4930");
    add.wide(52, u"Home", 5);
    add.word(68, 1);
    QbeRequestArea area;
    const auto* a = parsed<CCtiApiProviderDeviceAddRemoteDestinationRequest>(add, area);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mApiRequestID, 8u);
    EXPECT_EQ(std::string(a->mCtiRemoteDeviceName.c_str()), "RDP1");
    EXPECT_EQ(std::string(a->mRemoteDestinationNumber.c_str()), "+4930");
    EXPECT_TRUE(a->mRemoteDestinationName == L"Home");
    EXPECT_TRUE(a->mIsActiveRd);

    HandFrame update(288, 48, version);
    update.word(32, 9);
    update.text(36, "RDP1");
    update.text(44, "+4930");
    update.wide(52, u"Office", 7);
    update.text(68, "+4940");
    update.word(76, 0);
    const auto* u = parsed<CCtiApiProviderDeviceUpdateRemoteDestinationRequest>(update, area);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(std::string(u->mNewRemoteDestinationNumber.c_str()), "+4940");
    EXPECT_TRUE(u->mRemoteDestinationName == L"Office");
    EXPECT_FALSE(u->mIsActiveRd);

    HandFrame remove(292, 20, version);
    remove.word(32, 10);
    remove.text(36, "RDP1");
    remove.text(44, "+4930");
    const auto* r = parsed<CCtiApiProviderDeviceRemoveRemoteDestinationRequest>(remove, area);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->mRemoteDestinationNumber.c_str()), "+4930");
}

TEST(QbeProviderDevices, ActiveWordIsTrueWhenNonZero)
{
    struct Case {
        uint32_t word;
        bool active;
    } cases[] = {{1, true}, {0xFFFFFFFF, true}, {0, false}};
    for (const Case& c : cases) {
        HandFrame f(290, 40);
        f.text(44, "1");
        f.word(68, c.word);
        QbeRequestArea area;
        const auto* a = parsed<CCtiApiProviderDeviceAddRemoteDestinationRequest>(f, area);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->mIsActiveRd, c.active) << c.word;
    }
}

TEST(QbeProviderDevices, DestinationNameStopsAtItsCapacityOrAZeroUnit)
{
    struct Case {
        std::u16string units;
        uint32_t count, expectedLength;
    } cases[] = {{std::u16string(60, u'n'), 60, 50},
                 {std::u16string(10, u'n') + u'\0' + std::u16string(20, u'm'), 31, 10},
                 {u"", 0, 0}};
    for (const Case& c : cases) {
        HandFrame f(290, 40);
        f.text(44, "1");
        f.wide(52, c.units, c.count);
        QbeRequestArea area;
        const auto* a = parsed<CCtiApiProviderDeviceAddRemoteDestinationRequest>(f, area);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->mRemoteDestinationName.length(), c.expectedLength) << c.count;
    }
}

// ---- events

TEST(QbeProviderDevices, NameAndWordEventsAreTheStatedBytes)
{
    CCtiApiProviderDeviceDeacquiredEvent gone;
    gone.mDeviceName = "SEP1";
    gone.mDeviceDeacquireReason = CtiDeviceDeacquireReason_DeviceDeleted;
    CCtiApiProviderDeviceMultiMediaCapabilityChangedEvent video;
    video.mDeviceName = "SEP22";
    video.mVideoCapability = 3;
    CCtiApiProviderDeviceEMLoginStatusChangedEvent login;
    login.mDeviceName = "";
    login.mEMLoginStatus = DeviceLoginStatus_LogoutWithProfile;
    struct Case {
        const CCtiApiObject* event;
        uint32_t pdu;
        std::string name;
        uint32_t word;
    } cases[] = {{&gone, 216, "SEP1", 1}, {&video, 301, "SEP22", 3}, {&login, 296, "", 3}};
    for (const Case& c : cases) {
        HandFrame f(c.pdu, 12);
        f.word(40, c.word);
        f.text(32, c.name);
        EXPECT_EQ(built(*c.event), f.b) << c.pdu;
        EXPECT_EQ(f.size(), 44 + c.name.size() + 1);
    }
}

TEST(QbeProviderDevices, IpAddressEventCarriesTheAddressBytesAfterTheName)
{
    CCtiApiProviderDeviceIpAddressChangedEvent e;
    e.mDeviceName = "SEP3";
    e.mActiveIpAddrMode = DeviceIpAddrMode_ipv4_v6;
    e.mIPv4Addr = 0x0100007F;
    const unsigned char v6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    e.mIPv6Addr.set(v6, 16);
    HandFrame f(295, 24);
    f.word(40, 2);
    f.word(44, 0x0100007F);
    f.text(32, "SEP3");
    f.bytes(48, std::string(reinterpret_cast<const char*>(v6), 16));
    EXPECT_EQ(built(e), f.b);

    e.mIPv6Addr.reset();
    auto bytes = built(e);
    ASSERT_GE(bytes.size(), 56u);
    EXPECT_EQ(Qbe::load32(bytes.data() + 48), 56u + 5u);
    EXPECT_EQ(Qbe::load32(bytes.data() + 52), 0u);
    EXPECT_EQ(bytes.size(), 61u);
}

TEST(QbeProviderDevices, ConfigurationChangedEventsAreTheStatedBytes)
{
    CCtiApiProviderDeviceConfigurationChangedEvent e;
    e.mDeviceCount = 1;
    e.mDeviceConfigChange[0].mDeviceName = "SEP4";
    e.mDeviceConfigChange[0].mDeviceConfigInfo.mDeviceIpAddrMode = DeviceIpAddrMode_ipv6;
    HandFrame f(250, 16);
    uint32_t el = reserveZeros(f, 20);
    f.text(el, "SEP4");
    uint32_t info = reserveZeros(f, 4);
    f.word(info, 1);
    structRef(f, el + 8, info, 4);
    arrayRef(f, 32, 48, static_cast<uint32_t>(f.size()) - 48, 1, 20);
    EXPECT_EQ(built(e), f.b);

    CCtiApiProviderDeviceConfigurationChangedEventV2 v2;
    v2.mDeviceName = "RDP1";
    v2.mDeviceConfigChangeInfo.mDeviceConfigChangeType = kCtiDeviceConfigChange_RemoteDestinations;
    v2.mDeviceConfigChangeInfo.mIsMyAppLastToSetActiveRD = true;
    CtiRemoteDestinationData rd;
    rd.isActiveRD = true;
    rd.remoteDestinationName = L"Mobile";
    rd.remoteDestinationNumber = "0170";
    v2.mDeviceConfigChangeInfo.mRemoteDestinationInfo = {rd, CtiRemoteDestinationData{}};
    HandFrame g(294, 20);
    g.text(32, "RDP1");
    uint32_t change = reserveZeros(g, 24);
    g.word(change, 1);
    g.word(change + 20, 0xFFFFFFFF);
    uint32_t rds = reserveZeros(g, 56);
    g.text(rds + 16, "0170");
    g.wide(rds, u"Mobile", 7);
    g.word(rds + 24, 0xFFFFFFFF);
    g.text(rds + 28 + 16, "");
    g.wide(rds + 28, u"", 1);
    arrayRef(g, change + 4, rds, static_cast<uint32_t>(g.size()) - rds, 2, 28);
    structRef(g, 40, change, 24);
    EXPECT_EQ(built(v2), g.b);
}

CtiLineData sampleLine(CTI_UINT recordType)
{
    CtiLineData l;
    l.lineIdNumber = 41;
    l.maxNumCalls = 4;
    l.lineInstance = 1;
    l.busyTrigger = 2;
    l.dnRestrict = true;
    l.recordingFlag = recordType;
    l.lineDir = "1001";
    l.linePartition = "P";
    l.unicodeLineLabel = L"L";
    l.lineNPIndex = 9;
    l.lineVMProfile = "not sent";
    return l;
}

// LineInfo_t of sampleLine() with its items, the record type as sent.
void packSampleLine(HandFrame& f, uint32_t at, uint32_t sentRecordType)
{
    f.word(at + 16, 41);
    f.word(at + 20, 4);
    f.word(at + 24, 1);
    f.word(at + 28, 2);
    f.word(at + 56, 0xFFFFFFFF);
    f.word(at + 80, sentRecordType);
    f.text(at, "1001");
    f.text(at + 8, "");
    f.wide(at + 32, u"", 1);
    f.text(at + 48, "P");
    uint32_t sd = reserveZeros(f, 32);
    f.text(sd, "");
    f.text(sd + 8, "");
    f.wide(sd + 16, u"", 1);
    structRef(f, at + 68, sd, 32);
    f.text(at + 84, "");
    f.wide(at + 92, u"L", 2);
    f.text(at + 108, "");
    f.text(at + 116, "");
    f.text(at + 124, "");
}

TEST(QbeProviderDevices, LineInfoEventWithoutContentIsTheNameAndEmptyReferences)
{
    CCtiApiProviderDeviceLineInfoEvent e;
    e.mNotifyMsg.mRequestId = 12;
    e.mNotifyMsg.mEventStatusCode = 0x8CCC0004;
    e.mNotifyMsg.mDeviceAndLineInfoMsg.mDeviceName = "SEP5";
    e.mNotifyMsg.mDeviceAndLineInfoMsg.mRegistrationStatus = CtiDeviceRegistrationStatus_Registered;
    e.mNotifyMsg.mDeviceAndLineInfoMsg.mTotalLines = 3;
    e.mControlModeBitMap = 6;
    HandFrame f(279, 104);
    f.word(32, 12);
    f.word(44, 1);
    f.word(48, 6);
    f.word(56, 0x8CCC0004);
    f.text(36, "SEP5");
    arrayRef(f, 96, 141, 0, 0, 132);
    f.word(112, 3);
    EXPECT_EQ(built(e), f.b);
    EXPECT_EQ(f.size(), 136u + 5u);
}

TEST(QbeProviderDevices, LineInfoEventWithEveryPartIsTheStatedBytes)
{
    CCtiApiProviderDeviceLineInfoEvent e;
    auto& m = e.mNotifyMsg.mDeviceAndLineInfoMsg;
    m.mDeviceName = "SEP6";
    m.mEventContent = CtiDeviceContent_Static | CtiDeviceContent_Dynamic | CtiDeviceContent_Registration |
                      CtiDeviceContent_RemoteDestinations;
    m.mRegistrationStatus = CtiDeviceRegistrationStatus_Registered;
    m.mLineCount = 1;
    m.mLineInfo = {sampleLine(5)};
    m.mbMoreLines = true;
    m.mDeviceInfoDynamic.mDNDOption = 2;
    m.mDeviceInfoDynamic.mAltScript = "ko";
    m.mDeviceRegistrationInfo.mUserDeviceCapabilityPolicy = 0x55;
    m.mDeviceRegistrationInfo.mLoginUserId = L"u";
    m.mRemoteDestinationInfo = {CtiRemoteDestinationData{}};
    e.mDeviceInfoStatic.mDeviceType = 30;
    e.mDeviceInfoStatic.mDeviceTypeName = "Type30";

    HandFrame f(279, 104);
    f.word(44, 1);
    f.word(52, 0x17);
    f.word(116, 0xFFFFFFFF);
    f.text(36, "SEP6");
    uint32_t st = reserveZeros(f, 28);
    f.word(st, 30);
    f.text(st + 4, "Type30");
    structRef(f, 60, st, 28);
    uint32_t dyn = reserveZeros(f, 36);
    f.text(dyn + 4, "ko");
    f.word(dyn + 12, 3);
    structRef(f, 72, dyn, 36);
    uint32_t reg = reserveZeros(f, 72);
    f.word(reg + 44, 0x55);
    f.bytes(reg + 12, "");
    f.wide(reg + 20, u"u", 2);
    uint32_t mm = reserveZeros(f, 12);
    structRef(f, reg + 56, mm, 12);
    structRef(f, 84, reg, 72);
    uint32_t line = reserveZeros(f, 132);
    packSampleLine(f, line, 5);
    arrayRef(f, 96, line, static_cast<uint32_t>(f.size()) - line, 1, 132);
    uint32_t rd = reserveZeros(f, 28);
    f.text(rd + 16, "");
    f.wide(rd, u"", 1);
    arrayRef(f, 120, rd, 28 + 1 + 2, 1, 28);
    EXPECT_EQ(built(e), f.b);
}

TEST(QbeProviderDevices, LineRecordTypeFollowsTheClientVersion)
{
    struct Case {
        uint32_t version, recordType, sent;
    } cases[] = {{0xD0000, 5, 2}, {0xE0000, 5, 5}, {0x80000, 1, 1}, {0x80000, 0, 0}};
    for (const Case& c : cases) {
        CCtiApiProviderDeviceLineInfoEvent e;
        e.mNotifyMsg.mDeviceAndLineInfoMsg.mLineCount = 1;
        e.mNotifyMsg.mDeviceAndLineInfoMsg.mLineInfo = {sampleLine(c.recordType)};
        auto bytes = built(e, c.version);
        ASSERT_GT(bytes.size(), 137u + 132u);
        uint32_t line = Qbe::load32(bytes.data() + 96);
        EXPECT_EQ(Qbe::load32(bytes.data() + 108), 132u) << "whole layout for every client";
        EXPECT_EQ(Qbe::load32(bytes.data() + line + 80), c.sent) << std::hex << c.version;
    }
}

TEST(QbeProviderDevices, UnregisteredDeviceCarriesRegistrationOnlyInTheRegisteredEvent)
{
    CtiDeviceAndLineInfoMsg m;
    m.mDeviceName = "SEP7";
    m.mEventContent = CtiDeviceContent_Registration;
    m.mRegistrationStatus = CtiDeviceRegistrationStatus_Unregistered;
    m.mDeviceRegistrationInfo.mProtocol = 2;

    CCtiApiProviderDeviceLineInfoEvent info;
    info.mNotifyMsg.mDeviceAndLineInfoMsg = m;
    auto a = built(info);
    ASSERT_GE(a.size(), 136u);
    for (uint32_t off : {84u, 88u, 92u}) EXPECT_EQ(Qbe::load32(a.data() + off), 0u) << off;

    CCtiApiProviderDeviceRegisteredWithLineInfoEvent reg;
    reg.mNotifyMsg.mDeviceAndLineInfoMsg = m;
    reg.mControlModeBitMap = 1;
    reg.mRegisterReason = CtiDeviceRegisterReason_Login;
    HandFrame f(280, 88);
    f.word(40, 1);
    f.word(44, 2);
    f.word(48, 4);
    f.word(116, 2);
    f.text(32, "SEP7");
    uint32_t r = reserveZeros(f, 72);
    f.bytes(r + 12, "");
    f.wide(r + 20, u"", 1);
    uint32_t mm = reserveZeros(f, 12);
    structRef(f, r + 56, mm, 12);
    structRef(f, 64, r, 72);
    arrayRef(f, 76, static_cast<uint32_t>(f.size()), 0, 0, 132);
    EXPECT_EQ(built(reg), f.b);
}

// More lines than one frame holds: the array ends at its last whole line,
// its count and size agree with what was written, and the cut is traced.
TEST(QbeProviderDevices, LinesBeyondTheBufferAreCutAtTheLastWholeLine)
{
    TraceRecorder trace;
    CCtiApiProviderDeviceLineInfoEvent e;
    auto& m = e.mNotifyMsg.mDeviceAndLineInfoMsg;
    m.mDeviceName = "SEP8";
    m.mLineCount = 200;
    m.mLineInfo.assign(200, sampleLine(0));
    m.mEventContent = CtiDeviceContent_RemoteDestinations;
    m.mRemoteDestinationInfo = {CtiRemoteDestinationData{}};
    CQBEInterface codec;
    CCtiInterfaceMsgBuffer out;
    ASSERT_EQ(codec.Build(&out, &e), 0u);
    uint32_t at = wordAt(out, 96), size = wordAt(out, 100), count = wordAt(out, 104);
    EXPECT_GT(count, 0u);
    EXPECT_LT(count, 200u);
    EXPECT_EQ(at + size, out.mMsgSize);
    EXPECT_LE(out.mMsgSize, Qbe::kOutputBufferSize);
    uint32_t perLine = (size - 132 * count) / count + 132;
    EXPECT_EQ(perLine * count, size);
    EXPECT_GT(out.mMsgSize + perLine, Qbe::kOutputBufferSize);
    for (uint32_t off : {120u, 124u, 128u, 132u}) EXPECT_EQ(wordAt(out, off), 0u) << off;
    EXPECT_EQ(wordAt(out, 28), out.mMsgSize - 136);
    EXPECT_EQ(wordAt(out, 0), out.mMsgSize - 8);
    EXPECT_TRUE(trace.has("cut"));
}

TEST(QbeProviderDevices, LineCountAboveTheRecordsIsCutToThem)
{
    TraceRecorder trace;
    CCtiApiProviderDeviceLineInfoEvent e;
    e.mNotifyMsg.mDeviceAndLineInfoMsg.mLineCount = 5;
    e.mNotifyMsg.mDeviceAndLineInfoMsg.mLineInfo = {sampleLine(0), sampleLine(0)};
    CQBEInterface codec;
    CCtiInterfaceMsgBuffer out;
    ASSERT_EQ(codec.Build(&out, &e), 0u);
    EXPECT_EQ(wordAt(out, 104), 2u);
    EXPECT_TRUE(trace.has("above the 2 entries"));
}

}  // namespace
