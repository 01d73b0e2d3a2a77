// Byte forms against bytes packed by hand from the stated layouts: the
// header image, raw images with their offsets, field-wise forms.

#include <gtest/gtest.h>

#include "signals/SignalsCtiDirectory.h"
#include "signals/SignalsPlxr.h"
#include "tests/signals/SignalTestBytes.h"

#include <functional>
#include <memory>

TEST(SignalWire, HeaderImageRoundTripsEveryMemberAndIgnoresMarkers)
{
    CtiProceedWithAppLogin s;
    s.mSdlSignalTag.tagId = 0xA1B2C3D4;
    // The four numbers of a process id travel as four 32-bit words in this order, after a word
    // that is written as zero.
    s.mSdlSignalTag.pid = SdlProcessId(3, 200, 9, 2);
    s.mSdlSignalTag.setUserInfo1("012345678901234567890123456789");   // 30: fills the text
    s.mSdlSignalTag.setUserInfo2("u2");
    s.mSenderPid = SdlProcessId(1, 200, 7, 1);
    s.mDestinationPid = SdlProcessId(2, 100, 5, 6);
    s.mPriority = kLazyPriority;

    Packed p;
    // Offsets: tag id at 4, its process id at 12, the two 31-byte texts at 28 and 59, two reserved
    // bytes at 90, sender at 96, destination at 116, priority at 132.
    p.u32(0).u32(0xA1B2C3D4).u32(0).u32(3).u32(200).u32(9).u32(2);
    p.bytes("012345678901234567890123456789").u8(0);
    p.bytes("u2").zeros(29).zeros(2);
    p.u32(0).u32(1).u32(200).u32(7).u32(1);
    p.u32(0).u32(2).u32(100).u32(5).u32(6);
    p.u32(5).u32(0);
    // Checking the size first stops the test on a packing mistake in the expected bytes, before
    // the long comparison.
    ASSERT_EQ(p.size(), 140u);
    EXPECT_EQ(bytesOf(s), p.b);

    // Markers, reserved bytes and name references carry no value on receipt.
    std::string in = p.b;
    // Overwrites the five words that the packed form writes as zero, so a reader that used one of
    // them would show it below.
    for (size_t at : {0, 8, 92, 112, 136}) in.replace(at, 4, "\xEE\xEE\xEE\xEE");
    in[90] = in[91] = '\x7F';
    CtiProceedWithAppLogin r;
    SdlByteReader reader(in);
    ASSERT_TRUE(r.extract(reader));
    EXPECT_EQ(r.mSdlSignalTag.tagId, 0xA1B2C3D4u);
    EXPECT_EQ(r.mSdlSignalTag.pid, s.mSdlSignalTag.pid);
    EXPECT_STREQ(r.mSdlSignalTag.userInfo1, "012345678901234567890123456789");
    EXPECT_STREQ(r.mSdlSignalTag.userInfo2, "u2");
    EXPECT_EQ(r.mSenderPid, s.mSenderPid);
    EXPECT_EQ(r.mDestinationPid, s.mDestinationPid);
    // The noise placed in front of the two process ids must not make them look named.
    EXPECT_FALSE(r.mSenderPid.hasName() || r.mDestinationPid.hasName());
    EXPECT_EQ(r.mPriority, kLazyPriority);
    // Writing the received signal again gives the zeros of p.b, not the noise, so ignored bytes
    // are not passed on.
    EXPECT_EQ(bytesOf(r), p.b);
}

TEST(SignalWire, SmallRawImages)
{
    CtiProviderTimerChangeRes res;
    res.mAsyncResp = -7;
    res.mResult = 0x8CCC0001;
    res.mCtiRequestTimer = 300;
    // Three 32-bit words after the header; -7 appears in two's complement as 0xFFFFFFF9.
    EXPECT_EQ(bytesOf(res), Packed().header(2).u32(0xFFFFFFF9).u32(0x8CCC0001).u32(300).b);

    CtiUpdateUserNameForSSONotify sso;
    sso.mConnHandle.mConnectionPid = SdlProcessId(1, 200, 31, 2);
    sso.mConnHandle.mConnectionType = 2;
    sso.mLoginUserID = L"b\u00e9";
    // The connection handle takes 24 bytes: a zero word, four process id words and the type. The
    // wide text has a count and 4-byte characters.
    EXPECT_EQ(bytesOf(sso), Packed().header(2).u32(0).u32(1).u32(200).u32(31).u32(2).u32(2).wideText(L"b\u00e9", 128).b);

    CtiProviderChangeFilterReq filter;
    filter.mAsyncResp = 1;
    filter.mDeviceDataSize = 2;
    filter.mDeviceData[0] = 0xAB;
    // The data size is 2, yet the last of the 2000 bytes is set too: the whole array travels,
    // whatever the size field says.
    filter.mDeviceData[1999] = 0xCD;
    filter.mDeviceHandle = CCtiApiDeviceHandle(4, 5);
    EXPECT_EQ(bytesOf(filter),
              Packed().header(2).u32(1).u32(2).u8(0xAB).zeros(1998).u8(0xCD).u32(4).u32(5).b);

    CtiLoginCheckRes login;
    login.mResult = 0x8CCC0140;
    login.mSequenceNumber = 9;
    login.mErrorDescription = "no";
    login.mLoginUserID = L"u";
    login.mNoOfDaysPwdToExpire = 0xFFFFFFFF;
    Packed lp;
    // The parts add up to 4 + 4 + 260 + 520 + 4 = 792. A fixed text of capacity 255 takes a 4-byte
    // length and 256 bytes.
    lp.header(2).u32(0x8CCC0140).u32(9).fixedText("no", 255).wideText(L"u", 128).u32(0xFFFFFFFF);
    ASSERT_EQ(lp.size(), 140u + 792);
    EXPECT_EQ(bytesOf(login), lp.b);
}

TEST(SignalWire, ProviderInitIsFieldWise)
{
    CtiProviderInitReq empty;
    empty.mAsyncResp = 3;
    // Unset texts are written as zero lengths, which gives 140 + 4 + 4 * 4 = 160 bytes.
    EXPECT_EQ(bytesOf(empty), Packed().header(2).u32(3).u32(0).u32(0).u32(0).u32(0).b);
    EXPECT_EQ(bytesOf(empty).size(), 160u);

    Packed p;
    // Here a text is its length and its characters, without padding, so the position of a field
    // depends on the texts before it.
    p.header(2).u32(1).counted("Prov").counted("v1").counted("App").counted("JTAPI");
    CtiProviderInitReq r;
    SdlByteReader in(p.b);
    ASSERT_TRUE(r.extract(in));
    EXPECT_EQ(r.mAsyncResp, 1);
    EXPECT_STREQ(r.mProviderName, "Prov");
    EXPECT_STREQ(r.mClientVersion, "v1");
    EXPECT_STREQ(r.mApplicationName, "App");
    EXPECT_STREQ(r.mPluginName, "JTAPI");
    EXPECT_EQ(bytesOf(r), p.b);
}

TEST(SignalWire, ProviderOpenFieldsAtTheirOffsets)
{
    CtiProviderOpenReq s;
    // The numbers differ from field to field, so two exchanged fields would change the bytes.
    s.mAsyncResp = 0x11;
    s.mProviderName = "P";
    s.mClientVersion = "C";
    s.mLoginId = L"L";
    s.mProviderEventFilter.bDeviceRegistered = true;
    s.mProviderEventFilter.bDeviceMultiMediaCapabilityChangedNotify = true;
    s.mApplicationName = "A";
    s.mWantServerHeartbeat = 0x22;
    s.mCtiRequestTimer = 0x33;
    s.mPluginName = "G";
    s.mZQAssignedApplicationId = 0x44;
    s.mbLightWeightProviderOpen = true;
    s.mbRequestOldDeviceLineFetch = true;
    s.mAuthType = AuthType_encryptedSSOoAuthToken;

    Packed p;
    // The 49-character text takes 56 bytes: a 4-byte length and 50 bytes, rounded up to a multiple
    // of four. Hence 4 + 260 + 56 + 520 = 840.
    p.header(2).u32(0x11).fixedText("P", 255).fixedText("C", 49).wideText(L"L", 128);
    ASSERT_EQ(p.size(), 140u + 840);
    p.zeros(1028);   // the password slot
    // Three bytes are 1 although two flags were set above, so one flag of the filter is already
    // true in a new request.
    p.u8(1).u8(0).u8(0).u8(0).u8(1).u8(0).u8(1).u8(0);
    ASSERT_EQ(p.size(), 140u + 1876);
    // Two padding bytes after the two flags bring the next slot to a multiple of four, at 2412.
    p.fixedText("A", 255).u32(0x22).u32(0x33).fixedText("G", 255).u32(0x44).u8(1).u8(1).zeros(2);
    ASSERT_EQ(p.size(), 140u + 2412);
    // The ticket, key and token slots keep their full width as zeros, with the authentication
    // type, 3, between the first two.
    p.zeros(16392).u32(3).zeros(1028).zeros(12292);
    ASSERT_EQ(p.size(), 140u + 32128);
    EXPECT_EQ(bytesOf(s), p.b);

    CtiProviderOpenReq r;
    SdlByteReader in(p.b);
    ASSERT_TRUE(r.extract(in));
    EXPECT_EQ(r.mProviderEventFilter, s.mProviderEventFilter);
    EXPECT_EQ(r.mLoginId, s.mLoginId);
    EXPECT_EQ(r.mAuthType, AuthType_encryptedSSOoAuthToken);
    EXPECT_TRUE(r.mbLightWeightProviderOpen && r.mbRequestOldDeviceLineFetch);
    EXPECT_EQ(r.mZQAssignedApplicationId, 0x44u);
}

TEST(SignalWire, LoginCheckRawPartThenTexts)
{
    CtiLoginCheckReq s;
    s.mLogin = L"al";
    s.mSequenceNumber = 5;
    s.mAuthType = AuthType_SSOCookie;
    s.mNonce = "nonce";
    s.bPublicKeyEncryption = true;
    s.mOcsp_url = "http://o";
    s.mIssuerName = "CN=i";

    Packed p;
    // The nonce takes 44 bytes, 4 + 38 rounded up to a multiple of four, and its flag is padded to
    // four as well.
    p.header(2).wideText(L"al", 128).zeros(1028).u32(5).zeros(16392).u32(2).fixedText("nonce", 37).u8(1).zeros(3);
    ASSERT_EQ(p.size(), 140u + 17996);
    p.zeros(1028).zeros(12292).u32(0);   // key data, token, certificate slot
    ASSERT_EQ(p.size(), 140u + 31320);
    // The two std::string members follow the raw part with a length each, so the total size varies
    // with them.
    p.counted("http://o").counted("CN=i");
    EXPECT_EQ(bytesOf(s), p.b);

    // Empty texts travel as zero lengths and read back empty.
    CtiLoginCheckReq none;
    std::string b = bytesOf(none);
    EXPECT_EQ(b.size(), 140u + 31320 + 8);
    CtiLoginCheckReq r;
    // Set beforehand to show that an empty text on the wire clears an old value instead of leaving
    // it.
    r.mOcsp_url = "stale";
    SdlByteReader in(b);
    ASSERT_TRUE(r.extract(in));
    EXPECT_TRUE(r.mOcsp_url.empty() && r.mIssuerName.empty());
}

TEST(SignalWire, BoundedReadersFailTheSignal)
{
    // The bytes and the blank signal come from functions, so each pair is built when its round
    // runs.
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        std::function<SdlSignal*()> blank;
    };
    // The claimed length and the bytes present are separate: initWith(10, 9) claims one byte more
    // than it has.
    auto initWith = [](uint32_t len, size_t have) {
        return Packed().header(2).u32(1).u32(len).zeros(have).b;
    };
    // The two rows with a bad raw text count keep the full image size, 12 + 780 = 792 and 24 + 4 +
    // 516 = 544, so it is the count that fails them and not a short image. The length 0xFFFFFFF0
    // would wrap if added to a 32-bit position: 148 plus it gives 132.
    std::vector<Case> cases = {
        {"field-wise text above its capacity", [&] { return initWith(256, 256); }, [] { return new CtiProviderInitReq; }},
        {"field-wise text past the bytes left", [&] { return initWith(10, 9); }, [] { return new CtiProviderInitReq; }},
        {"raw text length above its capacity",
         [] { return Packed().header(2).u32(0).u32(0).u32(256).zeros(792 - 12).b; },
         [] { return new CtiLoginCheckRes; }},
        {"raw wide text count above its capacity",
         [] { return Packed().header(2).zeros(24).u32(129).zeros(516).b; }, [] { return new CtiUpdateUserNameForSSONotify; }},
        {"raw image cut short", [] { return Packed().header(2).u32(1).u32(2).b; }, [] { return new CtiProviderTimerChangeRes; }},
        {"string length past the end",
         [] { return Packed().header(2).u32(0).u32(0xFFFFFFF0).b; }, [] { return new CtiOCSPRevocationCheckReq; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<SdlSignal> s(c.blank());
        // Held in a named string so that the bytes outlive the reader working on them.
        std::string b = c.bytes();
        SdlByteReader in(b);
        EXPECT_FALSE(s->extract(in));
        // A failure shows twice, in the result of extract() and in the state of the reader.
        EXPECT_TRUE(in.failed());
    }
}
