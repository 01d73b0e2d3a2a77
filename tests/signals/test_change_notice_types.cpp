// The database records that notices and database signals carry: image sizes,
// defaults, copies, and the byte forms of the line, the remote destination
// and their list elements, with texts cut on receipt.

#include <gtest/gtest.h>

#include "signals/ChangeNoticeTypes.h"
#include "tests/signals/SignalTestBytes.h"

namespace {

template <class T>
std::string fieldBytes(const T& v)
{
    SdlByteWriter w;
    CtiSig::Field<T>::put(w, v);
    return w.bytes();
}

template <class T>
std::string rawBytes(const T& v)
{
    SdlByteWriter w;
    CtiSig::Raw<T>::put(w, v);
    return w.bytes();
}

// Thirteen empty texts after the 36-byte head.
Packed emptyLineForm(uint32_t lineId)
{
    Packed p;
    p.u32(lineId).zeros(32);
    for (int i = 0; i < 13; ++i) p.u32(0);
    return p;
}

}  // namespace

TEST(ChangeNoticeTypes, ImagesHaveTheirStatedSizes)
{
    EXPECT_EQ(CtiSig::Raw<CtiLineData>::size, 2180u);
    EXPECT_EQ(CtiSig::Raw<CtiDBLineInfo>::size, 2544u);
    EXPECT_EQ(CtiSig::Raw<CtiRemoteDestinationData>::size, 348u);
    EXPECT_EQ(CtiSig::Raw<CtiDBRemoteDestinationInfo>::size, 444u);
    EXPECT_EQ(CtiSig::Raw<CtiDBDeviceInfo>::size, 1020u);
    EXPECT_EQ(CtiSig::Raw<CtiDBDeviceInfoLite>::size, 812u);
    EXPECT_EQ(CtiSig::Raw<CtiDbDNDInfo>::size, 184u);
    EXPECT_EQ(CtiSig::Raw<LineInfoChangedFlags>::size, 9u);
    EXPECT_EQ(CtiSig::Raw<RdInfoChangedFlags>::size, 6u);
}

TEST(ChangeNoticeTypes, LineImagePlacesEveryFieldAtItsOffset)
{
    CtiLineData l;
    l.lineIdNumber = 7;
    l.lineNPIndex = 2;
    l.lineDir = "1000";
    l.lineVMProfile = "vmp";
    l.lineVMPilot = "8000";
    const std::string b = rawBytes(l);
    ASSERT_EQ(b.size(), 2180u);
    EXPECT_EQ(le32(b, 0), 7u);
    EXPECT_EQ(le32(b, 32), 2u);
    EXPECT_EQ(le32(b, 36), 4u);
    EXPECT_EQ(b.substr(40, 4), "1000");
    EXPECT_EQ(le32(b, 2076), 3u);
    EXPECT_EQ(b.substr(2080, 3), "vmp");
    EXPECT_EQ(le32(b, 2124), 4u);
    EXPECT_EQ(b.substr(2128, 4), "8000");
}

TEST(ChangeNoticeTypes, LineFormIsHeadAndThirteenCountedTexts)
{
    CtiLineData empty;
    EXPECT_EQ(fieldBytes(empty), emptyLineForm(0).b);
    EXPECT_EQ(fieldBytes(empty).size(), 88u);

    // A 60-character number keeps 49 and the display name after it is read
    // from its place; a 120-character wide name keeps 99.
    Packed p;
    p.u32(5).zeros(32).counted(std::string(60, '7')).counted("Front desk");
    std::wstring longName(120, L'\u00e9');
    p.counted(CtiSig::wideToUTF8(longName));
    for (int i = 0; i < 10; ++i) p.u32(0);
    CtiLineData back;
    SdlByteReader in(p.b);
    ASSERT_TRUE(CtiSig::Field<CtiLineData>::get(in, back));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(back.lineDir.length(), 49u);
    EXPECT_EQ(std::string(back.lineDir.c_str()), std::string(49, '7'));
    EXPECT_STREQ(back.lineDisplayName.c_str(), "Front desk");
    EXPECT_EQ(back.unicodeLineDisplayName.length(), 99u);
    EXPECT_EQ(std::wstring(back.unicodeLineDisplayName.mData), std::wstring(99, L'\u00e9'));

    // A wide name of at most 99 characters survives unchanged.
    CtiLineData wide;
    wide.unicodeLineLabel = L"B\u00fcro \u6771";
    CtiLineData again;
    const std::string wideBytes = fieldBytes(wide);
    SdlByteReader r(wideBytes);
    ASSERT_TRUE(CtiSig::Field<CtiLineData>::get(r, again));
    EXPECT_EQ(again, wide);

    // A text length past the bytes left fails the record.
    Packed cut;
    cut.u32(0).zeros(32).u32(500).bytes("12");
    SdlByteReader rc(cut.b);
    EXPECT_FALSE(CtiSig::Field<CtiLineData>::get(rc, back));
}

TEST(ChangeNoticeTypes, LineListElementIsKeysImageThenLineForm)
{
    CtiDBLineInfo info;
    info.mDevNumPlanPkid = "dnp-1";
    info.mLinePartition = "Internal";
    info.mtkCFACSSActivationPolicy = 2;
    info.mIComDefDevPkid = "dev-9";
    info.mLineInfo.lineIdNumber = 3;
    Packed p;
    p.fixedText("dnp-1", 40).fixedText("", 40).fixedText("", 40).fixedText("Internal", 64);
    p.fixedText("", 40).fixedText("", 40).u32(2).fixedText("dev-9", 40);
    ASSERT_EQ(p.size(), 364u);
    p.b += emptyLineForm(3).b;
    EXPECT_EQ(fieldBytes(info), p.b);
    CtiDBLineInfo back;
    SdlByteReader in(p.b);
    ASSERT_TRUE(CtiSig::Field<CtiDBLineInfo>::get(in, back));
    EXPECT_EQ(back, info);
}

TEST(ChangeNoticeTypes, RemoteDestinationFormCutsTextsOnReceipt)
{
    CtiRemoteDestinationData empty;
    EXPECT_EQ(fieldBytes(empty), Packed().u8(0).u32(0).u32(0).b);

    Packed p;
    p.u8(1).counted(std::string(60, 'n')).counted(std::string(130, '5'));
    CtiRemoteDestinationData back;
    SdlByteReader in(p.b);
    ASSERT_TRUE(CtiSig::Field<CtiRemoteDestinationData>::get(in, back));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_TRUE(back.isActiveRD);
    EXPECT_EQ(back.remoteDestinationName.length(), 50u);
    EXPECT_EQ(back.remoteDestinationNumber.length(), 128u);

    CtiDBRemoteDestinationInfo rd;
    rd.mRdPkid = "rd-1";
    rd.mRdDPkid = "rdd-1";
    rd.mRdInfo.remoteDestinationName = L"Mobile";
    rd.mRdInfo.remoteDestinationNumber = "5551234";
    Packed q;
    q.fixedText("rd-1", 40).fixedText("rdd-1", 40).u8(0).counted("Mobile").counted("5551234");
    EXPECT_EQ(fieldBytes(rd), q.b);
    CtiDBRemoteDestinationInfo rdBack;
    SdlByteReader rq(q.b);
    ASSERT_TRUE(CtiSig::Field<CtiDBRemoteDestinationInfo>::get(rq, rdBack));
    EXPECT_EQ(rdBack, rd);
}

TEST(ChangeNoticeTypes, DeviceRecordDefaultsCopiesAndImage)
{
    CtiDBDeviceInfo d;
    EXPECT_EQ(d.mDBDeviceType, 255u);
    EXPECT_EQ(d.mProtocol, CtiDeviceProtocolType_STATION);
    EXPECT_EQ(d.mProduct, 38u);
    EXPECT_EQ(CtiDBDeviceInfoLite().mDBDeviceType, 255u);

    auto source = std::make_unique<CtiDBDeviceInfo>();
    source->mUserList = {CCtiApiPKID("u1"), CCtiApiPKID("u2"), CCtiApiPKID("u3")};
    CtiDBDeviceInfo copy = *source;
    source.reset();
    ASSERT_EQ(copy.mUserList.size(), 3u);
    EXPECT_STREQ(copy.mUserList.back().c_str(), "u3");

    // The user list's slot carries nothing; the fields after it keep their
    // offsets, and a reader takes no list from the image.
    copy.mbDBDeviceRestricted = true;
    copy.mRerouteCSS = "css";
    const std::string b = rawBytes(copy);
    ASSERT_EQ(b.size(), 1020u);
    EXPECT_EQ(le32(b, 0), 255u);
    EXPECT_EQ(le32(b, 768), 1u);
    EXPECT_EQ(le32(b, 772), 38u);
    EXPECT_EQ(b.substr(776, 12), std::string(12, '\0'));
    EXPECT_EQ(b[788], 1);
    EXPECT_EQ(le32(b, 972), 3u);
    CtiDBDeviceInfo back;
    back.mUserList = {CCtiApiPKID("stale")};
    SdlByteReader in(b);
    ASSERT_TRUE(CtiSig::Raw<CtiDBDeviceInfo>::get(in, back));
    EXPECT_EQ(back.mUserList.size(), 1u);
    back.mUserList = copy.mUserList;
    EXPECT_EQ(back, copy);
}
