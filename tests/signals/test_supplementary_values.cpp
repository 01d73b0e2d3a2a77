// Call-control strings, digit strings, party numbers, routing answers,
// shared records, geolocation and feature data: byte forms packed by hand,
// copy rules and the bounded readers.

#include <gtest/gtest.h>

#include <cstring>

#include "signals/ccvalues/CcContact.h"
#include "signals/ccvalues/CcFeatureData.h"
#include "signals/ccvalues/CcRouting.h"
#include "signals/ccvalues/RawCdrRecord.h"
#include "tests/signals/SignalTestBytes.h"
#include "tests/signals/SupplementaryTestSupport.h"

namespace {

Packed& shortText(Packed& p, const std::string& s) { return p.u16(static_cast<uint16_t>(s.size())).bytes(s); }

}  // namespace

TEST(SupplementaryStrings, AssignmentsReleaseEmptyAndCopyEveryByte)
{
    struct Case {
        const char* what;
        const char* text;
        unsigned length;
        size_t held;   // bytes held afterwards, 0 when nothing
    } cases[] = {
        {"length 0", "abc", 0, 0},
        {"NUL first", "\0bc", 3, 0},
        {"null", nullptr, 3, 0},
        {"NUL in the middle", "a\0c", 3, 3},
        {"plain", "abc", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DVNString s("old");
        s.assign(c.text, c.length);
        EXPECT_EQ(s.length(), c.held);
        EXPECT_EQ(s.isSet(), c.held != 0);
        DVNString copy;
        copy = s;
        EXPECT_EQ(copy.length(), c.held);
    }

    DVNString middle;
    middle.assign("a\0c", 3);
    DVNString back("x");
    ASSERT_TRUE(readField(fieldBytes(middle), back));
    EXPECT_EQ(back.str(), "a");   // the reader stops at the NUL

    DVNString appended;
    appended += "";
    EXPECT_TRUE(appended.isSet());
    EXPECT_EQ(fieldBytes(appended), std::string(2, '\0'));
    EXPECT_TRUE(appended == DVNString());

    DVNString own("self");
    own.assign(own.c_str());
    EXPECT_EQ(own.str(), "self");
    ASSERT_TRUE(readField(std::string(2, '\0'), own));
    EXPECT_FALSE(own.isSet());
}

TEST(SupplementaryStrings, DisplayNameTravelsBothNamesApart)
{
    DisplayNameInfo wideOnly;
    wideOnly.userLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
    wideOnly.unicodeDisplayName.assignToUCS2Str("J\xc3\xa9");
    Packed p;
    p.u32(1).u16(0);
    shortText(p, "J\xc3\xa9");
    EXPECT_EQ(fieldBytes(wideOnly), p.b);
    DisplayNameInfo back;
    ASSERT_TRUE(readField(p.b, back));
    EXPECT_EQ(back.unicodeDisplayName.str(), L"J\u00e9");
    EXPECT_TRUE(back.displayName.isEmpty());

    Packed neither;
    neither.u32(7).u16(0).u16(0);
    EXPECT_EQ(fieldBytes(DisplayNameInfo()), Packed().u32(0).u16(0).u16(0).b);
    ASSERT_TRUE(readField(neither.b, back));
    EXPECT_EQ(back.unicodeDisplayName.length(), 0u);
    EXPECT_EQ(traceOf(back), "locale: 7 Name:  UnicodeName: ");
}

TEST(SupplementaryStrings, Utf8CopiesAreCutOnBytes)
{
    UnicodeDisplayString s;
    s.assignToUCS2Str("a\xe2\x82\xac");   // "a" and the euro sign
    char out[8];
    s.convertToUTF8Str(out, 1);
    EXPECT_STREQ(out, "");
    s.convertToUTF8Str(out, 3);
    EXPECT_EQ(std::string(out), "a\xe2");
    EXPECT_EQ(s.getUTF8StrLen(), 4u);

    struct Case {
        const char* what;
        const char* name;
        const char* wide;
        const char* expected;
    } cases[] = {
        {"wide name, same group", "", "Zo\xc3\xab", "Zo\xc3\xab"},
        {"8-bit name", "Bob", "", "Bob"},
        {"plain wide name", "", "Ann", "Ann"},
        {"nothing", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayNameInfo n;
        n.displayName = c.name;
        if (*c.wide) n.unicodeDisplayName.assignToUCS2Str(c.wide);
        char dst[16] = "junk";
        EXPECT_EQ(n.utf8StrCpy(dst, n.userLocale, sizeof dst), std::strlen(c.expected));
        EXPECT_STREQ(dst, c.expected);
    }

    LoginUserID login;
    login.assignToUCS2Str(std::string(200, 'u').c_str());
    EXPECT_EQ(std::wcslen(login.unicodeLoginUserID), 128u);
}

TEST(SupplementaryStrings, DigitStringsHoldFortyEightAndTheReaderRejectsMore)
{
    CdPNumStringVar d;
    d = std::string(60, '5').c_str();
    EXPECT_EQ(d.length(), 48u);
    d.append("7", 1);
    EXPECT_EQ(d.length(), 48u);

    CdPNumDigitsMt fixed;
    fixed.ne = 5;
    std::memcpy(fixed.ea, "123", 4);
    d = fixed;
    EXPECT_STREQ(d.c_str(), "123");

    struct Case {
        uint32_t count;
        bool kept;
    } cases[] = {{0, true}, {48, true}, {49, false}, {0xFFFFFFFF, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Packed p;
        p.u32(c.count).bytes(std::string(std::min<uint32_t>(c.count, 60), '9'));
        CdPNumStringVar v;
        EXPECT_EQ(readField(p.b, v), c.kept);
        if (c.kept) { EXPECT_EQ(v.length(), c.count); }
    }
}

TEST(SupplementaryPartyNumbers, AbsentNumbersWriteNineBytes)
{
    CcPtyNum none;
    EXPECT_EQ(fieldBytes(none), Packed().u32(0).u32(0).u8(1).b);
    EXPECT_EQ(ccPtyNumDataSize(none), 46u);
    EXPECT_FALSE(none.hasData());   // reading and writing it allocated nothing

    CcPtyNum uriOnly;
    uriOnly.data().ti = TypeOfIdentity_URI;
    EXPECT_EQ(fieldBytes(uriOnly).size(), 9u);
    CcPtyNum target;
    target.data().nd = "1000";
    target = uriOnly;
    EXPECT_FALSE(target.hasData());

    CcPtyNum cid;
    cid.data().nd = "2000";
    cid.data().dvnUrl.mDvnUrlType = DVN_CID_URL;
    CcPtyNum copy(cid);
    EXPECT_EQ(copy.urlType(), DVN_NO_URL);
    EXPECT_STREQ(copy.digits(), "2000");

    CcPtyNum fifty;
    fifty.data().nd = std::string(50, '1').c_str();
    EXPECT_EQ(fifty.data().nd.length(), 48u);
}

TEST(SupplementaryPartyNumbers, PresentNumberBytesAndTrace)
{
    CcPtyNum n;
    CcPtyNumData& d = n.data();
    d.l = 3, d.tn = 1, d.npi = 2;
    d.nd = "12";
    d.dvnUrl.mDvnUrlType = DVN_SIP_URL;
    DvnSipUrl& sip = d.dvnUrl.writableSipUrl();
    sip.mPort = 5060, sip.mTransport = SIPTransType_TLS;
    sip.mUser = "u", sip.mHost = "h", sip.mPassWord = "pw";
    d.dvnUrl.otherParams() = {"x=1", ""};
    n.mPi = CPRestricted, n.mSi = 3;

    Packed p;
    p.u32(1).u8(3).u8(1).u8(2).u8(0).u32(1).u32(2).bytes("12").u32(1).u32(5060).u32(0).u32(3);
    for (const char* s : {"u", "h", "", "pw", "", ""}) shortText(p, s);
    p.u16(0).u16(0).u8(2);
    shortText(p, "x=1").u16(0);
    p.u32(2).u8(3);
    EXPECT_EQ(fieldBytes(n), p.b);
    EXPECT_EQ(ccPtyNumDataSize(n), fieldBytes(n).size() - 8);

    CcPtyNum back;
    ASSERT_TRUE(readField(p.b, back));
    EXPECT_EQ(back.data().dvnUrl.getOtherParams().size(), 1u);   // the empty entry is dropped
    EXPECT_EQ(back.sipUrl().mPassWord, "pw");
    EXPECT_EQ(back.mPi, CPRestricted);

    const std::string trace = traceOf(n);
    EXPECT_EQ(trace, "tn=1npi=2ti=1nd=12User=uHost=hPort=5060Madder=Transport=3mDisplayName=RawUrl=OrigPort=0pi=2si3");
    EXPECT_EQ(trace.find("PassWord"), std::string::npos);
    EXPECT_EQ(trace.find("pw"), std::string::npos);
}

TEST(SupplementaryPartyNumbers, SipOverTelKeepsBothRecords)
{
    CcPtyNum tel;
    tel.data().dvnUrl.mDvnUrlType = DVN_TEL_URL;
    tel.data().dvnUrl.writableTelUrl().mUser = "555";
    CcPtyNum sip;
    sip.data().dvnUrl.mDvnUrlType = DVN_SIP_URL;
    sip.data().dvnUrl.writableSipUrl().mUser = "bob";
    tel = sip;
    EXPECT_EQ(tel.urlType(), DVN_SIP_URL);
    EXPECT_EQ(tel.data().dvnUrl.telUrl().mUser, "555");
    EXPECT_NE(fieldBytes(tel).find("555"), std::string::npos);
}

TEST(SupplementaryRouting, RoutingAnswersAndNotifyPatterns)
{
    RoutingDataInfo none;
    ASSERT_TRUE(readField(Packed().u32(7).u8(0).b, none));
    EXPECT_EQ(none.mRoutingResultCode.routingResultCode, 7u);
    EXPECT_EQ(none.mRoutingDataObjPtr, nullptr);

    Packed p;
    p.u32(1).u8(1).u32(2).u32(5);
    for (int k = 0; k < 8; ++k) p.u16(0);
    RoutingDataInfo divert;
    ASSERT_TRUE(readField(p.b, divert));
    ASSERT_NE(divert.mRoutingDataObjPtr, nullptr);
    EXPECT_EQ(divert.mRoutingDataObjPtr->mDirective, EXTERNALCALLCONTROL_DIVERT);
    EXPECT_TRUE(divert.mRoutingDataObjPtr->mDestination.isEmpty());
    EXPECT_TRUE(divert.mRoutingDataObjPtr->mFallbackDest.isEmpty());
    EXPECT_EQ(RoutingData().mDestination.str(), "-1");

    Packed n;
    n.u32(0x1234).u32(1).u32(100).u32(7).u32(1).u32(3).u32(9).u8(1).zeros(3).u32(SS_MONITOR);
    n.counted("abcde").counted(std::string("p\0q", 3)).u32(0).u32(0).u32(0).u32(0);
    NotifyPatt patt;
    ASSERT_TRUE(readField(n.b, patt));
    EXPECT_EQ(patt.sdlProcessId, SdlProcessId(1, 100, 7, 1));
    EXPECT_EQ(patt.sdlProcessId.mSdlProcessName, nullptr);
    EXPECT_EQ(patt.ssKey, 9u);
    EXPECT_TRUE(patt.fireInt);
    EXPECT_EQ(patt.partition, "abcde");
    EXPECT_EQ(patt.path, "p");
}

TEST(SupplementaryShares, SharedRecordsBytes)
{
    E2E_Data e;
    e.mProtocolID = E2E_Q931;
    e.mProtocolCallRef = "ref";
    Packed ep;
    ep.u16(4);
    shortText(ep, "ref");
    EXPECT_EQ(fieldBytes(e), ep.b);
    E2E_Data eBack;
    ASSERT_TRUE(readField(ep.b, eBack));
    EXPECT_EQ(eBack.mProtocolID, E2E_Q931);

    EXPECT_EQ(fieldBytes(PartyDisplayNameInfo()), Packed().u32(0).u32(1).u16(0).u16(0).b);

    DslAddr a;
    a.iep = 1, a.dsl = 2, a.ipPort = 3, a.ipAddr.ipv4 = 4, a.ipAddr.addrType = IpAddrType_V4, a.sessionIpAddr = 5;
    a.mSocket = 77;
    Packed ap;
    ap.u32(1).u32(2).u16(3).u16(0).u32(4).zeros(16).u32(0).u32(5).u32(0);
    EXPECT_EQ(fieldBytes(a), ap.b);
    DslAddr aBack;
    ASSERT_TRUE(readField(Packed().u32(1).u32(2).u16(3).u16(0).u32(4).zeros(16).u32(0).u32(5).u32(99).b, aBack));
    EXPECT_EQ(aBack.mSocket, 0);   // the sender's socket is not kept
    EXPECT_EQ(aBack.sessionIpAddr, 5u);
}

TEST(SupplementaryGeolocation, HoldersShareUntilOneChanges)
{
    GeoLocationInfo none;
    EXPECT_EQ(fieldBytes(none), std::string(2, '\0'));
    GeoLocationInfo two;
    ASSERT_TRUE(readField(Packed().u16(2).b, two));
    EXPECT_FALSE(two.hasRecord());

    GeoLocationInfo first;
    first.setData("pk", "fk", "here", UserDevice);
    GeoLocationInfo second = first;
    EXPECT_EQ(second.record(), first.record());
    second.setData("pk", "fk", "there", UserDevice);
    EXPECT_EQ(first.record()->geolocValue, "here");
    EXPECT_EQ(second.record()->geolocValue, "there");
    EXPECT_EQ(traceOf(first), " geolocInfo={geolocPkid=pk, filterPkid=fk, geolocVal=here, devType=4}");
    EXPECT_EQ(first.countedSize(), 10u + 2 + 2 + 4);

    Packed p;
    p.u16(1).u16(0).u16(0).u16(6).bytes(std::string("abc\0de", 6)).u32(8).u32(1);
    GeoLocationInfo read;
    ASSERT_TRUE(readField(p.b, read));
    EXPECT_EQ(read.record()->geolocValue, "abc");
    EXPECT_EQ(read.record()->devType, 8u);

    Packed tooLong;
    tooLong.u16(1).u16(0).u16(0).u16(2783).zeros(2783).u32(4).u32(0);
    EXPECT_FALSE(readField(tooLong.b, read));
}

namespace {

// A feature object kind for the tests: one word.
class WordFeature : public AbstractFeatureData {
public:
    static constexpr uint32_t kKind = DVN_GENERIC_FEATURE_DATA;
    uint32_t word = 0;
    AbstractFeatureData* clone() const override { return new WordFeature(*this); }
    uint32_t getFeatureDataType() const override { return kKind; }
    uint32_t dataSize() const override { return 4; }
    bool extract(SdlByteReader& in) override { return in.get32(word); }
    void insert(SdlByteWriter& out) const override { out.put32(word); }
    void dumpData(SdlDumpDataBuffer& b) const override { b.addData(" word="); }
};

Packed featureHead(uint32_t facilities)
{
    Packed p;
    p.u32(1).u32(2).u32(3).u32(4).u8(1).u8(0).u16(0xFFFF).u8(0).u8(1).u32(facilities);
    return p;
}

}  // namespace

TEST(SupplementaryFeatureData, FacilitiesAndFeatureObjects)
{
    DVNFeatureData f;
    f.mDvnFeatureDataType = 1, f.opId = 2, f.ssType = 3, f.ssKey = 4;
    f.qsigResultExpected = true, f.qsigInvokeId = -1, f.isTransit = true;
    f.fac.resize(3);
    f.fac[1].l = 2;
    Packed p = featureHead(3);
    for (int k = 0; k < 3; ++k) p.u8(28).u8(k == 1 ? 2 : 0).zeros(274);
    p.u8(0);
    EXPECT_EQ(fieldBytes(f), p.b);
    EXPECT_EQ(f.writtenSize(), 22u + 4 + 828 + 1);
    DVNFeatureData back;
    ASSERT_TRUE(readField(p.b, back));
    EXPECT_EQ(back.fac.size(), 3u);
    EXPECT_EQ(traceOf(back),
              " FDataType=1 opId=2 ssType=3 SsKey=4 invokeId=-1 resultExp=T bpda=F fac.fid=28 fac.l=2");

    EXPECT_FALSE(readField(featureHead(11).zeros(11 * 276).u8(0).b, back));

    // No creator: kept without the object when nothing follows its kind.
    ASSERT_TRUE(readField(featureHead(0).u8(1).u32(WordFeature::kKind).b, back));
    EXPECT_EQ(back.mFeatureDataPtr, nullptr);
    EXPECT_FALSE(readField(featureHead(0).u8(1).u32(WordFeature::kKind).u32(5).b, back));

    ASSERT_TRUE(FeatureDataRegistry::registerCreator(WordFeature::kKind, [] { return new WordFeature(); }));
    const std::string withObject = featureHead(0).u8(1).u32(WordFeature::kKind).u32(5).b;
    ASSERT_TRUE(readField(withObject, back));
    ASSERT_NE(back.mFeatureDataPtr, nullptr);
    DVNFeatureData copy(back);
    EXPECT_EQ(fieldBytes(copy), withObject);
    FeatureDataRegistry::unregisterCreator(WordFeature::kKind);

    EXPECT_EQ(traceOf(ConfidentialAccessLevelInfo()), " CAL={v=-1, m=-1, tDev=F, res=F, devType=0}");
}

TEST(SupplementaryCallDetail, DefaultRecordAndItsStrings)
{
    RawCdrRecord cdr;
    const std::string bytes = fieldBytes(cdr);
    ASSERT_EQ(bytes.size(), 1612u);
    std::string fixed(1512, '\0');
    fixed[472] = 4, fixed[1060] = 4, fixed[1216] = 2;
    EXPECT_EQ(bytes.substr(0, 1512), fixed);
    EXPECT_EQ(bytes.substr(1512), std::string(100, '\0'));
    EXPECT_EQ(cdr.dataSize(), 1516u);

    cdr.origE2ECallRef.mProtocolID = E2E_CTI_JTAPI;
    cdr.origE2ECallRef.mProtocolCallRef = "abcde";
    std::memset(cdr.origDeviceName, 'd', 128);
    const std::string filled = fieldBytes(cdr);
    EXPECT_EQ(filled.substr(1512 + 35 * 2, 9), Packed().u16(3).u16(5).bytes("abcde").b);
    EXPECT_EQ(cdr.dataSize(), 1521u);
    RawCdrRecord back;
    ASSERT_TRUE(readField(filled, back));
    EXPECT_EQ(std::string(back.origDeviceName), std::string(128, 'd'));
    EXPECT_EQ(back.origE2ECallRef.mProtocolCallRef.str(), "abcde");

    // comment is the 24th string: four bytes with a NUL third read as two.
    std::string withComment = bytes;
    const size_t at = 1512 + 23 * 2;
    withComment.replace(at, 2, Packed().u16(4).bytes(std::string("ab\0d", 4)).b);
    ASSERT_TRUE(readField(withComment, back));
    EXPECT_EQ(back.comment.str(), "ab");
}

TEST(SupplementaryContact, AppendedValuesWithoutControlCharacters)
{
    struct Case {
        const char* what;
        std::string value;
        bool appended;
    } cases[] = {
        {"parameters", ";transport=tcp<sip:a@b>", true},
        {"CR", "a\rb", false},
        {"LF", "a\nVia: evil", false},
        {"NUL", std::string("a\0b", 3), false},
        {"tab", "a\tb", false},
        {"DEL", "a\x7f", false},
        {"255 bytes", std::string(255, 'x'), true},
        {"256 bytes", std::string(256, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CcContactHeader h;
        h.param = "p=1";
        EXPECT_EQ(appendContactParam(h, c.value), c.appended);
        EXPECT_EQ(h.param.str(), c.appended ? "p=1" + c.value : "p=1");
    }
}
