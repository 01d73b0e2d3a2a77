// Value records, their dumps, API object copy and destruction, party values.

#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "CtiInterface/CtiApiObjects.h"
#include "CtiInterface/CtiCallRequest.h"
#include "CtiInterface/CTIPartyInfo.h"
#include "CtiInterface/CtiNewCallEventDump.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"

namespace {
template <class T>
std::string dump(const T& value)
{
    // Static, so each record type dumped has one area that its next dump overwrites. The returned
    // string is a copy, which is why a text taken earlier stays valid after later dumps.
    static char area[8192];
    SdlDumpDataBuffer b(area, sizeof(area));
    value.dumpData(b);
    return std::string(b.text());
}
}  // namespace

TEST(CtiApiRecords, Dumps)
{
    EXPECT_EQ(dump(CCtiApiPartyDnInfo()),
              " pi: F Dn:  Unmodified Dn: Partition : vmbox: url [Type=0 User= Host= Port=0 Transport=0]");
    CCtiApiPartyDnInfo party;
    party.pi = true;
    party.dn = "1000";
    party.url.urlType = CTI_SIP_URL;
    party.url.user = "bob";
    party.url.port = 5060;
    EXPECT_EQ(dump(party), " pi: T Dn: 1000 Unmodified Dn: Partition : vmbox: url [Type=1 User=bob Host= Port=5060 Transport=0]");

    CCtiApiPartyDisplayNameInfo name;
    name.userLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
    name.displayName = "Eve";
    // One character outside ASCII turns the entire name into code points: the plain letters v and
    // e come out as 0x76 and 0x65 beside 0xe9.
    name.unicodeDisplayName = L"\u00e9ve";
    EXPECT_EQ(dump(name), "locale: 1 pi: F Name: Eve UnicodeName:  0xe9 0x76 0x65");

    // Four bytes are given and the other twelve are zero, yet all 16 are stored, so the dump must
    // report KeylenTx=16.
    const unsigned char key[16] = {0xde, 0xad, 0xbe, 0xef};
    CtiApiMultiMediaEncryptionKeyInfo keys;
    keys.mKeyDataTx.set(key, 16);
    std::string keyDump = dump(keys);
    // Comparing the whole string also shows that no key byte is printed, since any extra text
    // would break the match.
    EXPECT_EQ(keyDump, " MultiMediaEncryptionKeyInfo : SecurityIndicator=0 AlgorithmID=0 KeylenTx=16 KeylenRx=0"
                       " SaltlenTx=0 SaltlenRx=0 IsMKIPresentTx=0 IsMKIPresentRx=0");

    CTIVideoInfo stream;
    stream.mStreamId = 3;
    // The address is printed as one decimal number: 0x0100007f is 16777216 + 127 = 16777343,
    // followed by the port after a bar.
    stream.mRtpDestinationRx = {0x0100007f, 4000};
    std::string streamDump = dump(stream);
    // The last occurrence of the label must start exactly its own length before the end, so
    // nothing follows it while no key information is present.
    EXPECT_EQ(streamDump.rfind(" IpAddrModeTx=0"), streamDump.size() - std::string(" IpAddrModeTx=0").size());
    EXPECT_NE(streamDump.find(" IpAddrV4Rx= RtpDestination16777343|4000"), std::string::npos);
    stream.mbKeyInfoPresent = true;
    stream.mMultiMediaEncryptionKeyInfo = keys;
    EXPECT_NE(dump(stream).find(" MultiMediaEncryptionKeyInfo :"), std::string::npos);
}

TEST(CtiApiObjects, SecretsDumpTheirLengthOnly)
{
    CCtiApiProviderOpenRequest open;
    open.mApiRequestID = 7;
    const char* password = "s3cr3tPass";
    open.mPassword.set(reinterpret_cast<const unsigned char*>(password), 10);
    open.mSingleSignOnTicket = "ticket-abcdef";
    open.mApplicationName = "app";
    std::string text = dump(open);
    EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(text.find("ticket-abcdef"), std::string::npos);
    // The two pieces join into one run of hexadecimal digits, the first three bytes and half of
    // the fourth of the password stored above, as a dump without separators would print them.
    EXPECT_EQ(text.find(std::string("733") + "3637"), std::string::npos);   // no hex of the bytes either
    EXPECT_NE(text.find("mPassword=len=10"), std::string::npos);
    EXPECT_NE(text.find("mSingleSignOnTicket=len=13"), std::string::npos);
    EXPECT_NE(text.find("ProviderOpenRequest id=1 group=1 type=2 RequestID=7"), std::string::npos);
    EXPECT_NE(text.find("mApplicationName=app"), std::string::npos);

    // A key event's record shows its lengths and words, never a key or salt byte.
    CCtiApiDeviceCallReceptionKeyEvent key;
    MediaEncryptionKeyInfo& k = key.mCtiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo;
    k.algorithmID = DVN_AES_CM_128_HMAC_SHA1_32;
    k.keylen = 16;
    k.saltlen = 14;
    // All 32 bytes of each array are filled although only 16 and 14 count as used, so a dump that
    // ran past the lengths would be caught too. The value 0x5A is 90 in decimal and the letter Z
    // as a character, which gives the three searches below: 5a5a, ZZ and 9090.
    std::fill_n(k.keyData.key.bytes, 32, 0x5A);
    std::fill_n(k.keyData.salt.bytes, 32, 0x5A);
    k.keyDerivationRate = 24;
    text = dump(key);
    // The algorithm appears as its number, 1, and the lengths as decimal words.
    EXPECT_NE(text.find(" mCtiMediaEncryptionKeyInfo= CtiMediaEncryptionKeyInfo : SecurityIndicator=0 AlgorithmID=1"
                        " Keylen=16 Saltlen=14 IsMKIPresent=0 KeyDerivationRate=24"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("5a5a"), std::string::npos);
    EXPECT_EQ(text.find("ZZ"), std::string::npos);
    EXPECT_EQ(text.find("9090"), std::string::npos);
}

TEST(CtiApiObjects, CopyCompareAndDestroy)
{
    CCtiApiLineCallHoldRequest hold;
    hold.mApiRequestID = 5;
    hold.mApiLineHandle.update(1, 2);
    hold.mApiCallHandle.update(3, 4);
    CCtiApiLineCallHoldRequest copy;
    // Assigns to an object that already exists, so this exercises the assignment operator and not
    // the copy constructor.
    copy = hold;
    EXPECT_TRUE(copy == hold);
    EXPECT_EQ(dump(copy), "LineCallHoldRequest id=74 group=5 type=2 RequestID=5 LH=1|2 CH=3|4 mContentId=");
    // Changing one part of one handle is enough to make the requests unequal, so the comparison
    // has to reach inside the handles.
    copy.mApiCallHandle.updateCallLegId(9);
    EXPECT_FALSE(copy == hold);

    // A byte-array member follows its own assignment rule.
    CCtiApiProviderOpenRequest big, small;
    unsigned char twenty[20] = {};
    std::fill(twenty, twenty + 20, 0x55);
    big.mPassword.set(twenty, 20);
    small.mPassword.set(twenty, 8);
    // A shorter value goes over a longer one, and the length must follow the source, from 20 down
    // to 8.
    big = small;
    EXPECT_EQ(big.mPassword.length(), 8u);

    // The event is built in a plain byte array so that its memory can still be looked at after the
    // destructor is called by hand. With an ordinary local the destructor would run a second time
    // at the end of the scope.
    alignas(CCtiApiLineNewCallEvent) unsigned char storage[sizeof(CCtiApiLineNewCallEvent)];
    auto* event = new (storage) CCtiApiLineNewCallEvent;
    event->mApiSessionId.deviceUUID = "device-uuid";
    event->mApiSessionId.peerUUID = "peer-uuid";
    // The member's offset is taken while the event is alive; afterwards the member is found again
    // from the storage and this offset alone.
    const auto at = reinterpret_cast<unsigned char*>(&event->mApiSessionId) - storage;
    event->~CCtiApiLineNewCallEvent();
    auto* session = reinterpret_cast<const CCtiApiSessionID*>(storage + at);
    // The destructor is expected to leave each text empty in both senses, with a zero length and a
    // NUL as its first character.
    EXPECT_EQ(session->deviceUUID.mLength, 0u);
    EXPECT_EQ(session->deviceUUID.mData[0], '\0');
    EXPECT_EQ(session->peerUUID.mLength, 0u);

    // Key and salt bytes are wiped when their event goes.
    alignas(CCtiApiDeviceCallTransmissionKeyEvent) unsigned char keyStorage[sizeof(CCtiApiDeviceCallTransmissionKeyEvent)];
    auto* keyEvent = new (keyStorage) CCtiApiDeviceCallTransmissionKeyEvent;
    KeyData& keyData = keyEvent->mCtiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.keyData;
    // Key and salt get different non-zero fills, so the zeros found later can only come from the
    // destructor.
    std::fill_n(keyData.key.bytes, 32, 0x5A);
    std::fill_n(keyData.salt.bytes, 32, 0xC3);
    const auto keyAt = reinterpret_cast<unsigned char*>(&keyData) - keyStorage;
    keyEvent->~CCtiApiDeviceCallTransmissionKeyEvent();
    const unsigned char* keyBytes = keyStorage + keyAt;
    // The range is 32 key bytes followed by 32 salt bytes from the start of keyData, so it covers
    // both only while the two arrays lie side by side there.
    EXPECT_TRUE(std::all_of(keyBytes, keyBytes + 64, [](unsigned char c) { return c == 0; }));

    CCtiApiHeartbeat beat;
    beat.setApplicationName("client");
    EXPECT_STREQ(beat.applicationName(), "client");
    EXPECT_FALSE(beat.isServerHeartbeat());
    EXPECT_EQ(beat.apiObjectID(), CtiApiObjectID_Heartbeat);
}

TEST(CTIPartyInfo, ConvertersBoundEveryText)
{
    // The input has 17 characters and a device name holds 15, so the last two digits are dropped.
    // The next check passes exactly 15, which must come through uncut.
    EXPECT_EQ(GetCTIDeviceName(CCtiApiDeviceName("SEP00112233445566")).mString, "SEP001122334455");
    EXPECT_EQ(GetCTIDeviceName(CCtiApiDeviceName("SEP001122334455")).mString, "SEP001122334455");
    CCtiApiCtiLineDir dir("1234");
    // Trusting this word would take in 36 bytes beyond the four-character text, so the converter
    // has to stop where the text ends.
    dir.mLength = 40;   // a length word that disagrees with the text
    EXPECT_EQ(GetCTILineDir(dir).mString, "1234");

    // The type decides which parts survive conversion: a SIP address keeps user, host and port, a
    // telephone one only the user, and no address or an unknown type gives a default CTIURL.
    struct Case {
        CtiApiUrlType type;
        CTIURL expected;
    } cases[] = {
        {CTI_SIP_URL, {CTI_SIP_URL, CTI_TRANSPORT_UNKNOWN, 5061, "user", "host"}},
        {CTI_TEL_URL, {CTI_TEL_URL, CTI_TRANSPORT_UNKNOWN, 0, "user", ""}},
        {CTI_NO_URL, {}},
        {static_cast<CtiApiUrlType>(7), {}},
    };
    // Every row starts from the same user, host, port and transport, so differences in the result
    // come from the type alone. TLS is set each time, yet no expected row carries it.
    for (const Case& c : cases) {
        CCtiApiURL url;
        url.urlType = c.type;
        url.user = "user";
        url.host = "host";
        url.port = 5061;
        url.transport = CTI_TRANSPORT_TLS;
        EXPECT_TRUE(GetCTIURL(url) == c.expected) << c.type;
    }

    CTIPartyInfo party;
    EXPECT_EQ(party.mUserLocale, USER_LOCALE_ENGLISH_UNITED_STATES);
    EXPECT_FALSE(party.mNumberPI);
    EXPECT_FALSE(party.mNamePI);

    CtiApiHuntMemberInfo member;
    member.mDn = "2000";
    member.mPartition = "hunt";
    CTIHuntMemberInfo converted = GetCTIHuntMemberInfo(member);
    EXPECT_EQ(converted.mDn.mString, "2000");
    EXPECT_EQ(converted.mPartition.mString, "hunt");
    // Forty-five characters go in and 40 are kept, the capacity of this identifier.
    EXPECT_EQ(CCtiApiPKID(std::string(45, 'k').c_str()).length(), 40u);
}

TEST(CtiCallRequest, CountsRetries)
{
    CtiCallRequest none;
    EXPECT_EQ(none.getAppRequestId(), 0u);
    EXPECT_EQ(none.getRedirectRetries(), 0u);
    EXPECT_TRUE(none.getAppLineHandle() == CCtiApiLineHandle());
    EXPECT_TRUE(none.getAppCallHandle() == CCtiApiCallHandle());

    // As the getters below show, 42 is the request type and 77 the application's request ID.
    CtiCallRequest redirect(42, nullptr, CCtiApiLineHandle(1, 2), CCtiApiCallHandle(3, 4), 77, 0);
    // Three increments must read back as 3, so the count has to start from 0.
    for (int i = 0; i < 3; ++i) redirect.incrementRedirectRetries();
    EXPECT_EQ(redirect.getRedirectRetries(), 3u);
    EXPECT_EQ(redirect.getRequestType(), 42u);
    EXPECT_EQ(redirect.getAppRequestId(), 77u);
    EXPECT_TRUE(redirect.getAppCallHandle() == CCtiApiCallHandle(3, 4));
}

namespace {
// A record with the members a new-call event record carries.
struct NewCallRecord {
    // dumpNewCallEvent accepts this local type, so it works on whatever record has the members it
    // names; renaming one here would stop the test from building. This one stays 0, and the
    // expected text starts with the line handle.
    CTI_UINT dorvaneId = 0;
    CCtiApiLineHandle lineHandle;
    CCtiApiGlobalCallHandle globalCallHandle;
    CCtiApiCallHandle callHandle;
    CCtiApiCallHandle heldCallHandle;
    CtiCallState callState = CtiUnknownState;
    CtiCallReason callReason = static_cast<CtiCallReason>(0);
    CtiCallOrigin callOrigin = static_cast<CtiCallOrigin>(0);
    CTIDeviceName deviceName;
    CTICallingPartyInfo callingPartyInfo;
    CTICalledPartyInfo calledPartyInfo;
    CTILastRedirectingPartyInfo lastRedirectingPartyInfo;
    CTIOriginalCalledPartyInfo originalCalledPartyInfo;
    // While its count is 0 the expected text has no UserDataCount label; the second dump below
    // sets a count and the label appears.
    CtiUserToUserData userData;
    CTI_UINT auxilaryData = 0;
    CTI_UINT farEndpointDorvaneId = 0;
    CtiEndpointType endpointType = CtiEndpointType_Unknown;
    bool bRemoteInUse = false;
    bool bPrivacy = false;
    bool callPresentable = false;
    CTI_UINT featurePriority = 0;
    CtiFeature callWithFeature = 0;
    CtiApiCallAttributeTypes callAttributeType = 0;
    CCtiApiLineId lineId;
    CtiIpAddrMode ipAddrMode = DeviceIpAddrMode_ipv4;
    bool bIsC = false;
    CCtiApiCallReference UniqueProtocolCallRef;
    CTI_ULONG callingPartyIpAddr = 0;
    CCtiApiIpv6Addr callingPartyIpAddrV6;
    CCtiApiDeviceCallMultiMediaCap callingPartyMultiMediaCap;
    CCtiApiDeviceCallMultiMediaCap calledPartyMultiMediaCap;
    CTI_UINT callingPartyMultiMediaBitMask = 0;
    CTI_UINT calledPartyMultiMediaBitMask = 0;
    CCtiApiSessionID sessionId;
};
}  // namespace

// Everything before the calling address in the buffer's mode, everything
// from it on in hexadecimal, and the next dump into the buffer too.
TEST(CtiApiRecords, NewCallEventDumpTurnsHexadecimalAtTheCallingAddress)
{
    NewCallRecord r;
    r.lineHandle = {1, 3};
    r.globalCallHandle = {2, 10};
    r.callHandle = {2, 99};
    r.heldCallHandle = {2, 98};
    r.callState = CtiConnectedState;
    // Printed before the calling address, so 12 appears in decimal. The same number in the
    // multimedia capability comes after the address and appears as c.
    r.callReason = static_cast<CtiCallReason>(12);
    r.deviceName = "SEP1";
    r.callingPartyInfo.mDN = "1000";
    r.callingPartyInfo.mNumberPI = true;
    r.callingPartyInfo.mPath = 2;
    r.callingPartyInfo.mHuntMemberInfo.mDn = "4000";
    r.calledPartyInfo.mDN = "2000";
    r.featurePriority = 11;
    r.lineId.mLineDir = "1000";
    // Comes out as a000001: hexadecimal without a prefix or leading zero. The address bytes that
    // follow are written the same way, so 0x01 is 1 and 0x0d is d.
    r.callingPartyIpAddr = 0x0A000001;
    const unsigned char v6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    r.callingPartyIpAddrV6.set(v6, sizeof v6);
    r.callingPartyMultiMediaCap = {12, 1, 2};
    r.sessionId.deviceUUID = "dev";
    r.sessionId.peerUUID = "peer";

    static char area[8192];
    SdlDumpDataBuffer b(area, sizeof(area));
    dumpNewCallEvent(b, r);
    EXPECT_EQ(std::string(b.text()),
              " LH=1|3 GCH=2|10 CH=2|99 Held CH=2|98 State=8(CtiConnectedState) Reason=12 Origin=0 DeviceName=SEP1"
              " CGPN=[DN=1000 Part= PI=T Name= NamePI=F PU=2 Device= GlblCgpn= HM-DN=4000 HM-Part=]"
              " CDPN=[DN=2000 Part= PI=F Name= NamePI=F PU=0 Device=]"
              " LRP=[DN= Part= PI=F Name= NamePI=F] OCDPN=[DN= Part= PI=F Name= NamePI=F]"
              " AuxData=F FarEndZQId=0 EndpointType=0 RIU=F Privacy=F CallPresent=F FeatPriority=11 Feature=0"
              " AttrType=0 LineId [DN=1000 Part=] IPAddrMode=0 IsConsCallDueToRollover=F UniqCallRef="
              " CgpnIPv4Addr=a000001 CgpnIPv6Addr=20 1 d b8 0 0 0 0 0 0 0 0 0 0 0 1 "
              " CallingMultiMediaCap=cT2 CalledMultiMediaCap=0F0 CallingPartyMultiMediaMask=0"
              " CalledPartyMultiMediaMask=0 Session-ID: Device= dev; Remote= peer");
    // The buffer must be left in hexadecimal mode, which is what carries over into a later dump.
    EXPECT_TRUE(b.mHex);

    // State 19 has no name to print, so its brackets stay empty, and in hexadecimal it reads 13.
    r.callState = static_cast<CtiCallState>(19);
    r.userData.mCount = 16;
    // The second buffer writes over the first one's area, whose text has already been compared.
    // Its mode is set by hand to play a buffer that an earlier dump left in hexadecimal.
    SdlDumpDataBuffer next(area, sizeof(area));
    next.mHex = true;
    dumpNewCallEvent(next, r);
    std::string text(next.text());
    EXPECT_NE(text.find(" State=13() "), std::string::npos) << text;
    // Sixteen reads as 10 although it is printed before the calling address, because the mode was
    // already on. The space after it keeps a longer number from matching.
    EXPECT_NE(text.find(" UserDataCount=10 "), std::string::npos) << text;
}
