// The router's registration notices with lines: parts collected, the whole
// registration sent to every acquiring session in packets of at most 36
// lines, and the router's dynamic record refreshed by each part.

#include <tuple>

#include "tests/server/devices/DeviceOwnerFixture.h"

namespace devtest {
namespace {

// The id number doubles as a sequence mark that lineNumbersTo reads back, so a lost, doubled or
// reordered line shows up. For k = 7 the id is 7 and the directory number is "11007".
CtiLineData line(uint32_t k)
{
    CtiLineData l;
    l.lineIdNumber = k;
    l.lineDir = ("1" + std::to_string(1000 + k)).c_str();
    return l;
}

// One part of a registration: its lines numbered from first.
CtiDeviceRegisterNotifyWithLineInfo part(uint32_t content, uint32_t total, uint32_t first, uint32_t count, bool more)
{
    // The total, the count and the more flag are stored as given and are not checked against each
    // other, so a test can announce 80 lines and deliver 44. With first = 30 and count = 20 the
    // lines carry ids 30 to 49.
    CtiDeviceRegisterNotifyWithLineInfo n;
    n.mStationPid = station();
    CtiDeviceLineRecord& m = n.mDeviceAndLineInfoMsg;
    m.mDeviceName = "SEPPHONE1";
    m.mEventContent = content;
    m.mTotalLines = total;
    m.mLineCount = count;
    m.mbMoreLines = more;
    for (uint32_t k = 0; k < count; ++k) m.mLineInfo.push_back(line(first + k));
    // EachPartRefreshesTheDynamicRecordButNotTheAlternateScript checks these values one by one in
    // the router's record, so a change here has to be made there too.
    m.mDeviceInfoDynamic.mDeviceLocale = 7;
    m.mDeviceInfoDynamic.mDNDOption = 2;
    m.mDeviceInfoDynamic.mbDNDStatus = true;
    m.mDeviceInfoDynamic.mbHotelingAllowed = true;
    m.mDeviceInfoDynamic.mOutboundCallRollOverMode = 1;
    m.mDeviceInfoDynamic.mbBIBEnabled = true;
    m.mDeviceInfoDynamic.mbDeviceRestricted = true;
    m.mDeviceInfoDynamic.mAltScript = "Kanji";
    m.mDeviceRegistrationInfo.mEncodingType = 3;
    m.mDeviceRegistrationInfo.mCtiControllable = 2;
    m.mDeviceRegistrationInfo.mAppDeviceCapabilityPolicy = 0x11;
    m.mDeviceRegistrationInfo.mUserDeviceCapabilityPolicy = 0x22;
    m.mDeviceRegistrationInfo.mLoginUserId = L"em-user";
    m.mDeviceRegistrationInfo.mProfilePkid = "profile-1";
    m.mDeviceRegistrationInfo.mTerminateMedia = static_cast<CtiApiMediaTerminationType>(1);
    return n;
}

// Each test starts with SEPPHONE1 already acquired and the probes emptied, so the packets counted
// later come only from the parts the test itself sends.
class RouterRegistration : public DeviceObjects {
protected:
    void SetUp() override
    {
        DeviceObjects::SetUp();
        acquirePhone();
        clearAll();
    }
    // Calls the router of SEPPHONE1 whatever device name the part carries. The drain runs the
    // queued work, so that the sessions' messages can be read as soon as this returns.
    void send(CtiDeviceRegisterNotifyWithLineInfo n)
    {
        owner->router("SEPPHONE1")->deviceRegisterNotifyWithLineInfo(n);
        rt.drain();
    }
    struct Packet {
        uint32_t lines;
        uint32_t content;
        bool more;
    };
    // Reduces session k's packets to the three values that vary between them, and checks on the
    // way that each packet's stated count equals the number of lines it really holds.
    std::vector<Packet> packetsTo(int k)
    {
        std::vector<Packet> out;
        for (const auto* n : toApp<CtiDeviceRegisterNotifyWithLineInfo>(k)) {
            const CtiDeviceAndLineInfoMsg& m = n->mDeviceAndLineInfoMsg;
            EXPECT_EQ(m.mLineCount, m.mLineInfo.size());
            out.push_back({m.mLineCount, m.mEventContent, m.mbMoreLines});
        }
        return out;
    }
    // The line numbers of every packet to session k, in order.
    std::vector<uint32_t> lineNumbersTo(int k)
    {
        std::vector<uint32_t> out;
        for (const auto* n : toApp<CtiDeviceRegisterNotifyWithLineInfo>(k))
            for (const CtiLineData& l : n->mDeviceAndLineInfoMsg.mLineInfo) out.push_back(l.lineIdNumber);
        return out;
    }
    // The expected ids 0 to count - 1, to be compared with lineNumbersTo.
    static std::vector<uint32_t> numbers(uint32_t count)
    {
        std::vector<uint32_t> out;
        for (uint32_t k = 0; k < count; ++k) out.push_back(k);
        return out;
    }
};

}  // namespace

// The whole registration in one part: packets of 36 lines, the first with
// the registration's content, the others lines only.
TEST_F(RouterRegistration, ARegistrationGoesOutInPacketsOfThirtySixLines)
{
    struct Row {
        uint32_t lines;
        std::vector<std::tuple<uint32_t, uint32_t, bool>> packets;   // lines, content, more
    };
    // Content 14 is 6 | 8, where 8 stands with the lines: a later packet has 8 alone, and a
    // registration without lines loses it and goes out as 6. 80 lines make 36 + 36 + 8. 72 lines
    // fill two packets exactly, and the second already says that no more follow, so there is no
    // empty third one.
    const Row rows[] = {
        {0, {{0, 6, false}}},
        {36, {{36, 14, false}}},
        {80, {{36, 14, true}, {36, 8, true}, {8, 8, false}}},
        {72, {{36, 14, true}, {36, 8, false}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lines);
        clearAll();
        // The station's parts hold at most 36 lines each.
        for (uint32_t first = 0; first < r.lines || first == 0; first += 36) {
            // For 80 lines first takes 0, 36 and 72, giving counts of 36, 36 and 8. The
            // subtraction is unsigned but cannot wrap, because first is either 0 or below r.lines.
            const uint32_t count = std::min(36u, r.lines - first);
            send(part(first == 0 ? 6 | 8 : 8, r.lines, first, count, first + 36 < r.lines));
            if (r.lines == 0) break;
        }
        // Sessions 0 and 1 must each get the complete set, not a share of it.
        for (int k = 0; k < 2; ++k) {
            const auto got = packetsTo(k);
            // This has to stop the test on a mismatch, because the loop below indexes both lists
            // by the same p.
            ASSERT_EQ(got.size(), r.packets.size());
            for (size_t p = 0; p < got.size(); ++p) {
                EXPECT_EQ(got[p].lines, std::get<0>(r.packets[p])) << p;
                EXPECT_EQ(got[p].content, std::get<1>(r.packets[p])) << p;
                EXPECT_EQ(got[p].more, std::get<2>(r.packets[p])) << p;
            }
            EXPECT_EQ(lineNumbersTo(k), numbers(r.lines));
        }
        // The part names its station, but the packet reaches the application with a null station
        // id. The registered status is not set by part either, so it has to come from the router.
        const auto* first = toApp<CtiDeviceRegisterNotifyWithLineInfo>(0)[0];
        EXPECT_EQ(first->mDeviceAndLineInfoMsg.mRegistrationStatus, CtiDeviceRegistrationStatus_Registered);
        EXPECT_EQ(first->mDeviceAndLineInfoMsg.mTotalLines, r.lines);
        EXPECT_TRUE(first->mStationPid.isNull());
        EXPECT_EQ(first->mLoginStatus, 0u);
    }
}

// The router packs anew and does not forward parts as they came: 30 + 20 lines leave as 36 + 14,
// so the first packet mixes lines of both parts.
TEST_F(RouterRegistration, NothingGoesOutUntilTheLastPartAndThenEveryPartsLines)
{
    send(part(6 | 8, 50, 0, 30, true));
    EXPECT_TRUE(packetsTo(0).empty());
    send(part(8, 50, 30, 20, false));
    const auto got = packetsTo(0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].lines, 36u);
    EXPECT_EQ(got[1].lines, 14u);
    EXPECT_EQ(lineNumbersTo(0), numbers(50));
}

TEST_F(RouterRegistration, RemoteDestinationsWithoutLinesGoInTheOnePacket)
{
    auto n = part(6 | 16, 0, 0, 0, false);
    CtiDeviceLineRecord& m = n.mDeviceAndLineInfoMsg;
    for (const char* number : {"5551000", "5552000"}) {
        CtiRemoteDestinationData rd;
        rd.remoteDestinationNumber = number;
        // The fourth character tells the two numbers apart, so only 5552000 is active. One active
        // destination among them is enough to set the router's mIsActiveRDSet.
        rd.isActiveRD = number[3] == '2';
        m.mRemoteDestinationInfo.push_back(rd);
    }
    m.mRDCount = 2;
    send(n);
    const auto got = toApp<CtiDeviceRegisterNotifyWithLineInfo>(0);
    ASSERT_EQ(got.size(), 1u);
    // 6 | 16 = 22 passes through unchanged, since there is no line content to split off.
    EXPECT_EQ(got[0]->mDeviceAndLineInfoMsg.mEventContent, 22u);
    ASSERT_EQ(got[0]->mDeviceAndLineInfoMsg.mRemoteDestinationInfo.size(), 2u);
    EXPECT_EQ(got[0]->mDeviceAndLineInfoMsg.mRDCount, 2u);
    EXPECT_TRUE(owner->router("SEPPHONE1")->mIsActiveRDSet);
}

// Fewer lines than announced: only the lines held go out, counted as such.
TEST_F(RouterRegistration, AnAnnouncedTotalAboveTheLinesReceivedSendsOnlyThoseReceived)
{
    // 36 + 8 = 44 lines arrive of the 80 announced. The last part's cleared more flag ends the
    // collection, not the reaching of the total, and the total sent on is corrected to 44.
    send(part(6 | 8, 80, 0, 36, true));
    send(part(8, 80, 36, 8, false));   // a part of 36 lost on the way
    const auto got = packetsTo(0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].lines, 36u);
    EXPECT_TRUE(got[0].more);
    EXPECT_EQ(got[1].lines, 8u);
    EXPECT_FALSE(got[1].more);
    EXPECT_EQ(toApp<CtiDeviceRegisterNotifyWithLineInfo>(0)[0]->mDeviceAndLineInfoMsg.mTotalLines, 44u);
    EXPECT_EQ(lineNumbersTo(0), numbers(44));
    EXPECT_EQ(rt.log.with("announced 80 lines, 44 received").size(), 1u);
}

// A count above the lines the part holds uses only those it holds.
TEST_F(RouterRegistration, APartsCountAboveItsLinesIsReadOnlyToItsLines)
{
    auto n = part(6 | 8, 10, 0, 4, false);
    // Ten lines are claimed while the list holds four. Going by the claim would read past the end
    // of the list.
    n.mDeviceAndLineInfoMsg.mLineCount = 10;
    send(n);
    EXPECT_EQ(lineNumbersTo(0), numbers(4));
}

TEST_F(RouterRegistration, EachPartRefreshesTheDynamicRecordButNotTheAlternateScript)
{
    DeviceEventRouterImpl& r = *owner->router("SEPPHONE1");
    // Set before the part arrives, because the part brings "Kanji" and the test must see that it
    // does not replace this value.
    r.mDbDevInfoDynamic.mAltScript = "Latin";
    // The more flag is set, so no registration goes out yet. The record must be fresh already at
    // this point, not only after the last part.
    send(part(6, 0, 0, 0, true));
    const DbDeviceInfoDynamic& d = r.mDbDevInfoDynamic;
    EXPECT_EQ(d.mDeviceLocale, 7u);
    EXPECT_EQ(d.mDNDOption, 2u);
    EXPECT_TRUE(d.mDNDStatus);
    EXPECT_TRUE(d.mHotelingAllowed);
    EXPECT_TRUE(d.mbDeviceRestricted);
    EXPECT_EQ(d.mOutboundCallRollOverMode, 1u);
    EXPECT_TRUE(d.mbBIBEnabled);
    // From here on several names differ between message and record: mEncodingType 3 arrives as
    // mDeviceEnc, and mCtiControllable 2 as mCtiControl.
    EXPECT_EQ(d.mDeviceEnc, 3u);
    EXPECT_EQ(d.mCtiControl, 2u);
    EXPECT_EQ(d.mAppDeviceCapability, 0x11u);
    EXPECT_EQ(d.mUserDeviceCapability, 0x22u);
    EXPECT_TRUE(d.mLoginUserId == L"em-user");
    EXPECT_STREQ(d.mProfilePkid.c_str(), "profile-1");
    EXPECT_EQ(d.mTerminateMedia, 1u);
    EXPECT_STREQ(d.mAltScript.c_str(), "Latin");
    // The collected registration carries the router's script, not the part's.
    send(part(8, 0, 0, 0, false));
    // The two parts make one registration, hence one packet and not two.
    ASSERT_EQ(toApp<CtiDeviceRegisterNotifyWithLineInfo>(0).size(), 1u);
    EXPECT_STREQ(toApp<CtiDeviceRegisterNotifyWithLineInfo>(0)[0]->mDeviceAndLineInfoMsg.mDeviceInfoDynamic.mAltScript.c_str(),
                 "Latin");
}

TEST_F(RouterRegistration, APartBeforeTheConfigurationIsReadIsDropped)
{
    // The configuration read is left unanswered, which keeps the router in DERState_gettingConfig,
    // the mState=1 of the log line below.
    acquire(0, "SEPNEW");
    DeviceEventRouterImpl& r = *owner->router("SEPNEW");
    ASSERT_EQ(r.mState, DERState_gettingConfig);
    auto n = part(6, 0, 0, 0, false);
    n.mDeviceAndLineInfoMsg.mDeviceName = "SEPNEW";
    // Called directly, since send always goes to the router of SEPPHONE1.
    r.deviceRegisterNotifyWithLineInfo(n);
    rt.drain();
    EXPECT_TRUE(toApp<CtiDeviceRegisterNotifyWithLineInfo>(0).empty());
    EXPECT_EQ(rt.log.with("deviceName=SEPNEW - Invalid State: (mState=1)").size(), 1u);
    // The part carried locale 7. The record still holding 1 shows that the part was dropped before
    // any of it was copied.
    EXPECT_EQ(r.mDbDevInfoDynamic.mDeviceLocale, 1u);
}

}  // namespace devtest
