// Call-control party numbers, strings and the call event records.

#include <gtest/gtest.h>

#include <cstring>

#include "signals/ccvalues/CcPtyNum.h"
#include "signals/ccvalues/CtiCallEventMsgs.h"

TEST(CcPtyNum, DialStringToPartyNumber)
{
    struct Case {
        const char* dial;
        TypeOfIdentity ti;
        const char* digits;
        const char* user;
        const char* host;
    } cases[] = {
        {"1000", TypeOfIdentity_DN, "1000", "", ""},
        {"user@host", TypeOfIdentity_URI, "user", "user", "host"},
        {"user@", TypeOfIdentity_URI, "user", "user", ""},
        {"@host", TypeOfIdentity_URI, "", "", "host"},
        {"a%40b@c@d", TypeOfIdentity_URI, "a%40b", "a%40b", "c@d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dial);
        CcPtyNum party;
        convertDialStringToPtyNumNoUnescape(c.dial, party);
        EXPECT_EQ(party.typeOfIdentity(), c.ti);
        EXPECT_STREQ(party.digits(), c.digits);
        EXPECT_STREQ(party.sipUrl().mUser.c_str(), c.user);
        EXPECT_STREQ(party.sipUrl().mHost.c_str(), c.host);
        if (c.ti == TypeOfIdentity_URI) {
            EXPECT_EQ(party.urlType(), DVN_SIP_URL);
            EXPECT_STREQ(party.sipUrl().mUrl.c_str(), c.dial);
        } else {
            EXPECT_EQ(party.urlType(), DVN_NO_URL);
        }
    }
    CcPtyNum longDial;
    convertDialStringToPtyNumNoUnescape(std::string(60, '9'), longDial);
    EXPECT_EQ(std::strlen(longDial.digits()), CdPNumStringVar::kCapacity);
}

TEST(DVNString, DeepCopyAndEmptyStaysUnallocated)
{
    DVNString empty;
    EXPECT_FALSE(empty.isSet());
    DVNString copy(empty);
    EXPECT_FALSE(copy.isSet());
    DVNString text("abc");
    DVNString other = text;
    text = "changed";
    EXPECT_STREQ(other.c_str(), "abc");
    EXPECT_TRUE(CiDVNString("Abc") == CiDVNString("aBC"));
    EXPECT_FALSE(DVNString("Abc") == DVNString("aBC"));
}

namespace {

void fillParty(CCtiApiPartyDnInfo& d, CCtiApiPartyDisplayNameInfo& n, const char* dn)
{
    d.dn = dn;
    d.url.urlType = CTI_SIP_URL;
    d.url.user = "u";
    d.url.transport = CTI_TRANSPORT_TLS;
    d.pi = true;
    n.displayName = "Name";
    n.unicodeDisplayName = L"Name";
    n.userLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
}

}  // namespace

TEST(CtiCallEventMsgs, NewCallBoundsEveryCountAndText)
{
    CtiNewCallEventSigs p;
    std::string dn49(49, '1'), name99(99, 'n'), device128(128, 'D');
    fillParty(p.callingPartyInfo, p.callingPartyNameInfo, dn49.c_str());
    p.callingPartyNameInfo.displayName = name99.c_str();
    p.callingPartyDeviceName = device128.c_str();
    p.deviceName = device128.c_str();
    p.userData.mCount = 5000;   // above the 1,024 bytes of the field
    std::memset(p.userData.mData, 0x42, sizeof(p.userData.mData));
    const unsigned char v6[16] = {0x20, 0x01};
    p.callingPartyIpAddrV6.set(v6, 16);
    p.callingPartyIpAddrV6.mLength = 20;
    p.sessionId.deviceUUID = "dev";
    p.callState = CtiConnectedState;

    CtiNewCallEventMsg m(p);
    EXPECT_EQ(m.callingPartyInfo.mDN.mString, dn49);
    EXPECT_EQ(m.callingPartyInfo.mDisplayName.mString, name99);
    EXPECT_EQ(m.callingPartyInfo.mDeviceName.mString, std::string(15, 'D'));
    EXPECT_EQ(m.deviceName.mString, std::string(15, 'D'));
    EXPECT_EQ(m.callingPartyInfo.mURL.transport, CTI_TRANSPORT_UNKNOWN);
    EXPECT_EQ(m.callingPartyInfo.mURL.urlType, CTI_SIP_URL);
    EXPECT_TRUE(m.calledPartyInfo.mDeviceName.isEmpty());
    EXPECT_TRUE(m.calledPartyInfo.mHuntMemberInfo.mDn.isEmpty());
    EXPECT_EQ(m.userData.mCount, 1024u);
    EXPECT_EQ(m.callingPartyIpAddrV6.length(), 16u);
    EXPECT_EQ(m.callingPartyIpAddrV6.mData[0], 0x20);
    EXPECT_STREQ(m.sessionId.deviceUUID, "dev");
    EXPECT_EQ(m.callState, CtiConnectedState);

    CtiNewCallEventSigs none;
    none.deviceName.mLength = 4000;   // a length word beyond the field
    CtiNewCallEventMsg empty(none);
    EXPECT_EQ(empty.callingPartyIpAddrV6.length(), 0u);
    for (unsigned char c : empty.callingPartyIpAddrV6.mData) EXPECT_EQ(c, 0);
    EXPECT_TRUE(empty.deviceName.isEmpty());
}

TEST(CtiCallEventMsgs, CallStateAndInfoChange)
{
    CtiCallStateEventSigs s;
    fillParty(s.redirectionDestinationCdpnInfo, s.redirectionDestinationPartyNameInfo, "3000");
    s.calledPartyDeviceName = "SEPCALLED";
    s.cdpnHuntMemberInfo.mDn = "4000";
    s.stateChangeCause = CtiDvnSip404NotFound;
    s.stateChangeCause = static_cast<CtiCallStateChangeCause>(0x12345678);
    CtiCallStateEventMsg state(s);
    EXPECT_EQ(state.redirectionDestinationInfo.mDN.mString, "3000");
    EXPECT_EQ(state.redirectionDestinationInfo.mURL.transport, CTI_TRANSPORT_UNKNOWN);
    EXPECT_EQ(state.calledPartyInfo.mDeviceName.mString, "SEPCALLED");
    EXPECT_EQ(state.calledPartyInfo.mHuntMemberInfo.mDn.mString, "4000");
    EXPECT_EQ(static_cast<uint32_t>(state.stateChangeCause), 0x12345678u);

    CtiCallInfoChangeEventSigs i;
    i.sessionId.deviceUUID = "device";
    i.sessionId.peerUUID = "peer";
    i.callingPartyInfoChange = true;
    fillParty(i.lastRedirectingNumberInfo, i.lastRedirectingPartyNameInfo, "5000");
    CtiCallInfoChangeEventMsg info(i);
    EXPECT_TRUE(info.sessionId.deviceUUID.isEmpty());
    EXPECT_TRUE(info.sessionId.peerUUID.isEmpty());
    EXPECT_TRUE(info.callingPartyInfoChange);
    EXPECT_EQ(info.lastRedirectingPartyInfo.mDN.mString, "5000");
    EXPECT_TRUE(info.lastRedirectingPartyInfo.mNumberPI);
}

// The new-call record traces itself in the buffer's mode up to the calling
// address and in hexadecimal from there on, and leaves the buffer so.
TEST(CtiCallEventMsgs, NewCallRecordDumpsItselfAndTurnsHexadecimal)
{
    CtiNewCallEventMsg m;
    m.lineHandle = {1, 3};
    m.callHandle = {2, 30};
    m.callState = CtiConnectedState;
    m.deviceName = "SEP1";
    m.featurePriority = 11;
    m.callingPartyIpAddr = 0x0A000001;
    char area[4096];
    SdlDumpDataBuffer b(area, sizeof area);
    m.dumpData(b);
    const std::string text(b.text());
    EXPECT_EQ(text.rfind(" LH=1|3 GCH=0|0 CH=2|30 Held CH=0|0 State=8(CtiConnectedState) Reason=0 Origin=0 DeviceName=SEP1", 0), 0u)
        << text;
    EXPECT_NE(text.find(" FeatPriority=11 "), std::string::npos) << text;
    EXPECT_NE(text.find(" CgpnIPv4Addr=a000001 "), std::string::npos) << text;
    EXPECT_TRUE(b.mHex);
}
