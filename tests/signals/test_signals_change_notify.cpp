// The change notices: every class in one table (registration, creation by
// name, kind, trace flag, size, copy, round trip, dumps), then hand-packed
// byte forms, the caps and the quirks.

#include <gtest/gtest.h>

#include "signals/SignalsCTIDatabase.h"
#include "tests/signals/SignalTestTable.h"

namespace {

// Every class in this family has the standard kind, so row() supplies it and the table leaves it
// out.
const SignalType S = kStandardSignal;

// The signal class is named in each row, since it cannot be deduced from a generic lambda. The two
// numbers differ in meaning: size is what the signal states about itself, bytes is the length of
// its byte form, and they part where texts or lists follow the fixed image.
template <class N>
SignalCase row(const char* name, uint32_t flag, uint32_t size, uint32_t bytes, std::function<void(N&)> fill,
               const char* dump, const char* bufDump = nullptr, const char* afterTrip = nullptr)
{
    return signalRow<N>(name, S, flag, size, bytes, fill, dump, bufDump, afterTrip);
}

// Fills the destination's own key, its name and its number. The second key and the active flag
// keep the values of a new object.
CtiDBRemoteDestinationInfo destination(const char* pkid, const wchar_t* name, const char* number)
{
    CtiDBRemoteDestinationInfo rd;
    rd.mRdPkid = pkid;
    rd.mRdInfo.remoteDestinationName = name;
    rd.mRdInfo.remoteDestinationNumber = number;
    return rd;
}

// Every row in the order the family registers.
std::vector<SignalCase> noticeCases()
{
    // The order of the rows is part of the test, because the ids are compared from one row to the
    // next. Byte counts are often written as sums, so that the header, the fixed part and the
    // trailing texts can be told apart.
    return {
        row<CtiDbDeviceConfigurationChangeNotify>("CtiDbDeviceConfigurationChangeNotify", 0x8000, 1328, 1328,
            [](auto& s) { s.mDeviceName = "SEP1"; s.mOldDeviceName = "SEP0"; s.mDeviceType = 7; s.mLoginUserId = L"jo";
                          // The enum value shows up as its number in the dump, DNDOption=1, while
                          // fields left alone appear as empty or 0.
                          s.mDevicePkId = "d1"; s.mDNDOption = DND_OPTION_CALL_REJECT; s.mSupportsFeature = 8; },
            "mDeviceName = SEP1 mOldDeviceName = SEP0 DevType=7 DevTypeName= Hoteling=0 VTX=0 PermDevId=0 EMuserId=jo"
            " DPPkid= DevPkid=d1 Locale=0 CDCPkid= Protocol=0 Product=0 Restrict=0 SupFeature=8 RollOver=0 BIB=0"
            " DNDOption=1 IpAddrMode=0 TemplatePkid= CommonPhoneConfigPkid="),
        row<CtiDbDevicePoolChangeNotify>("CtiDbDevicePoolChangeNotify", 0x8000, 140, 140 + 72 + 8 + 9,
            [](auto& s) { s.mDevicePoolPkid = "p1"; s.mNodeIds[0] = 3; s.mNodeIds[1] = 5; s.mDeviceCount = 2;
                          // The count is set by hand and matches the list. The names add 4 + 4 and
                          // 4 + 5 bytes behind the fixed 72, which the stated size of 140 does not
                          // include. Of the five node ids the dump shows the two that are not
                          // zero.
                          s.mDeviceNames = {"SEP1", "SEP22"}; },
            "DevicePoolPkid = p1 NumDevices = 2 nodes = 3,5, DeviceNames = SEP1,SEP22,"),
        row<CtiDeviceDeletedFromDbNotify>("CtiDeviceDeletedFromDbNotify", 0x8000, 324, 324,
            [](auto& s) { s.mDeviceName = "SEP1"; s.mDevicePkid = "d1"; }, "mDeviceName = SEP1 Pkid=d1"),
        row<CtiDbLineInfoChangedNotify>("CtiDbLineInfoChangedNotify", 0x8000, 1349, 1349,
            [](auto& s) { s.mLinePkid = "l1"; s.mtkCFACSSActivationPolicy = 2; s.mSpeeddial = "1000";
                          // With two flags set and the others clear, a dump that mixed up the
                          // flags would differ. The nine one-byte flags end the image without
                          // padding, hence the odd size 1349.
                          s.mSpeeddialUnicodeName = L"Ann"; s.mLineInfoChangedFlags.mbSpeeddialChanged = true;
                          s.mLineInfoChangedFlags.mbPartitionChanged = true; },
            "LinePkid=l1 CFwdCSS= CFwdCSSChanged=0 CFwdsCSS= Activation Policy=2 SpeeddialChanged=1 Speeddial=1000"
            " SpeeddialName= SpeeddialUnicodeName=Ann OldIComDefDev= NewIComDefDev= LineAssociatedInfoChanged=0"
            " VMProfile= PartChanged=1 DNPMChanged=0"),
        row<CtiDbChangeDevicePoolDeletedNotify>("CtiDbChangeDevicePoolDeletedNotify", 0x8000, 188, 188,
            [](auto& s) { s.mDevicePoolPkid = "p1"; }, "mDevicePoolPkid = p1"),
        row<CtiDbChangeDevicePoolUpdatedNotify>("CtiDbChangeDevicePoolUpdatedNotify", 0x8000, 296, 296,
            [](auto& s) { s.mDevicePoolPkId = "p1"; s.mDevicePoolName = "Default"; s.mZQGroupPkId = "g1";
                          // The locale is dumped as its number, 1 for this value.
                          s.mUserLocale = USER_LOCALE_ENGLISH_UNITED_STATES; },
            "Pkid=p1 Name=Default ZQGroupPkid = g1 Locale = 1"),
        row<CtiDbChangeZQGroupDeletedNotify>("CtiDbChangeZQGroupDeletedNotify", 0x8000, 188, 188,
            [](auto& s) { s.mZQGroupPkid = "g1"; }, "Pkid = g1"),
        row<CtiDbChangeZQGroupMemberDeletedNotify>("CtiDbChangeZQGroupMemberDeletedNotify", 0x8000, 188, 188,
            [](auto& s) { s.mZQGroupMemberPkid = "m1"; }, "Pkid = m1"),
        row<CtiDbChangeZQGroupMemberAddedNotify>("CtiDbChangeZQGroupMemberAddedNotify", 0x8000, 348, 348,
            [](auto& s) { s.mZQGroupMemberPkid = "m1"; s.mZQGroupPkid = "g1"; s.mZQPkid = "z1"; s.mPriority = 2;
                          s.mNodeName = "node-a"; s.mNodeId = 3; },
            "ZQGrpMemPkid=m1 ZqGroupPkid=g1 ZQPkid=z1 Priority=2 Node=node-a NodeId=3"),
        row<CtiDbChangeDeviceAddedToCtrlListNotify>("CtiDbChangeDeviceAddedToCtrlListNotify", 0x8000, 1356, 1356,
            [](auto& s) { s.mDevicePkid = "d1"; s.mDeviceInfo.mDBDeviceName = "SEP1";
                          // The user list inside the device info is left empty here;
                          // ImagesKeepTheirOffsets checks that its place in the image holds zeros.
                          s.mDeviceUserLocale = USER_LOCALE_ENGLISH_UNITED_STATES; s.mCDCPkid = "c1"; s.mDevCPCPkid = "p2";
                          s.mUserPkid = "u1"; },
            "DevPkid=d1 UserPkid = u1 CDCPkid=c1 DevCPCPkid p2 DevLocale=1"),
        row<CtiDbChangeUpdateLineInfoForDeviceAddedNotify>("CtiDbChangeUpdateLineInfoForDeviceAddedNotify", 0x8000,
            140 + 49 + 2544, 140 + 49 + 364 + 88,
            [](auto& s) { s = CtiDbChangeUpdateLineInfoForDeviceAddedNotify("d1", {CtiDBLineInfo{}}, true); },
            "DevPkid=d1 EmDeviceInfo=1"),
        row<CtiDbChangeDeviceRemoveFromCtrlListNotify>("CtiDbChangeDeviceRemoveFromCtrlListNotify", 0x8000, 236, 236,
            [](auto& s) { s.mDevicePkid = "d1"; s.mUserPkid = "u1"; }, "DevPkid=d1 UserPkid = u1"),
        row<CtiDbChangeUserIdChangedNotify>("CtiDbChangeUserIdChangedNotify", 0x8000, 1232, 1232,
            [](auto& s) { s.mUserPkid = "u1"; s.mOldUserId = L"ann"; s.mNewUserId = L"anna"; }, "Pkid=u1 EnUser=0"),
        row<CtiDbChangeUserRemovedNotify>("CtiDbChangeUserRemovedNotify", 0x8000, 708, 708,
            [](auto& s) { s.mUserPkid = "u1"; s.mUserId = L"ann"; }, "UserPkid = u1"),
        row<CtiDbChangeLineRemovedFromDeviceNotify>("CtiDbChangeLineRemovedFromDeviceNotify", 0x8000, 236, 236,
            [](auto& s) { s.mDevicePkid = "d1"; s.mDevNumPlanPkid = "n1"; }, "DevPkid=d1 DevNumPlanPkid = n1"),
        row<CtiDbChangeLineRecordingInfoNotify>("CtiDbChangeLineRecordingInfoNotify", 0x8000, 192, 192,
            [](auto& s) { s.mDevNumPlanPkid = "n1"; s.mRecordingFlag = 2; }, " DNPMPkid=n1 RecFlag=2"),
        row<CtiDbPhoneTemplateChangeNotify>("CtiDbPhoneTemplateChangeNotify", 0x8000, 3072, 3072 + 36 * 4 + 6,
            [](auto& s) { s.mPhoneTemplatePkID = "t1"; s.mPhoneButtons = 2; s.mPhoneButtonInfo[0].mPBLabel = "Line 1";
                          // Two buttons are in use, yet the byte form has a label length for 36 of
                          // them: 36 * 4 bytes, plus the 6 characters of the one label set.
                          s.mPhoneButtonInfo[1].mPBIndex = 2; },
            " PTPkid=t1 ButtonCnt=2"),
        row<CtiDbPhoneTemplateDeletedNotify>("CtiDbPhoneTemplateDeletedNotify", 0x8000, 188, 188,
            [](auto& s) { s.mPhoneTemplatePkID = "t1"; }, " PTPkid=t1"),
        row<CtiDbDeviceDNDStatusChangeNotify>("CtiDbDeviceDNDStatusChangeNotify", 0x8000, 18548, 18548,
            [](auto& s) { s.mbDNDStatus = true; s.mCount = 2; s.mDNDInfo[0].mDeviceName = "SEP1";
                          // The byte form has the same size here with a count of 2 as in the
                          // profile notice with a count of 0: the whole array travels, and the
                          // count decides how many names are dumped.
                          s.mDNDInfo[1].mDeviceName = "SEP2"; },
            " DNDStatus = 1 Count = 2 DeviceName= SEP1 SEP2"),
        row<CtiDbChangeCDCChangedNotify>("CtiDbChangeCDCChangedNotify", 0x8000, 196, 196,
            [](auto& s) { s.mCDCPkid = "c1"; s.mCDCUserLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
                          // Two 4-byte enums follow the 48-byte key: 140 + 48 + 4 + 4 = 196. They
                          // dump as 1 and 2.
                          s.mIpAddrMode = IPADDRESSINGMODE_IPV4_AND_IPV6; },
            "Pkid=c1 Locale=1 IPAddrMode=2"),
        row<CtiDbChangeCDCDeletedNotify>("CtiDbChangeCDCDeletedNotify", 0x8000, 188, 188,
            [](auto& s) { s.mCDCPkid = "c1"; }, "Pkid=c1"),
        row<CtiDbPartitionChangedNotify>("CtiDbPartitionChangedNotify", 0x8000, 260, 260,
            [](auto& s) { s.mPartitionPkid = "r1"; s.mPartition = "Internal"; }, "PartPkid=r1 Part=Internal"),
        row<CtiDbChangeCPCChangedNotify>("CtiDbChangeCPCChangedNotify", 0x8000, 216, 216 + 4 + 1,
            [](auto& s) { s.mCPCPkid = "p2"; s.mDNDOption = DND_OPTION_CALL_REJECT; s.mActionItem = "U"; },
            " CPCPkid = p2 DNDOption = 1ActionItem =U"),
        row<CertificateValidityCheckChangeNotify>("CertificateValidityCheckChangeNotify", 0x80000000u, 140, 140, nullptr, ""),
        row<CtiDbDNDOptionChangeForProfileNotify>("CtiDbDNDOptionChangeForProfileNotifyType", 0x8000, 18548, 18548,
            [](auto& s) { s.mDNDOption = DND_OPTION_COMMON_PROFILE; }, " DNDOption = 2 Count = 0 DeviceName="),
        row<CtiPickupGroupUpdatedFromDbNotify>("CtiPickupGroupUpdatedFromDbNotify", 0x8000, 420, 420 + 4 + 1,
            [](auto& s) { s = CtiPickupGroupUpdatedFromDbNotify("2000", "2001", "P1", "P2", "D"); },
            "mOlDNorPattern = 2000mOldPartition=P1mNewNorPattern = 2001 mNewPartition=P2"),
        row<CtiDbChangeProfileAddedToCtrlListNotify>("CtiDbChangeProfileAddedToCtrlListNotify", 0x8000, 372, 372,
            [](auto& s) { s.mProfilePkid = "f1"; s.mProfileName = "EM-ann"; s.mUserPkid = "u1"; },
            "ProfilePkid=f1 UserPkid = u1 ProfileName=EM-ann"),
        row<CtiDbChangeProfileRemovedFromCtrlListNotify>("CtiDbChangeProfileRemovedFromCtrlListNotify", 0x8000, 372, 372,
            [](auto& s) { s.mProfilePkid = "f1"; s.mUserPkid = "u1"; }, "ProfilePkid=f1 UserPkid = u1 ProfileName="),
        row<CtiDbChangeProfileConfigurationChangeNotify>("CtiDbChangeProfileConfigurationChangeNotify", 0x8000, 324, 324,
            [](auto& s) { s.mProfilePkid = "f1"; s.mProfileName = "EM-ann"; }, "ProfilePkid=f1 ProfileName=EM-ann"),
        row<CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify>("CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify",
            0x8000, 1048, 1048,
            [](auto& s) { s.mProfilePkid = "f1"; s.mUserPkid = "u1"; s.mDeviceInfoLite.mDBDeviceName = "SEP1"; },
            "ProfilePkid=f1 UserPkid = u1 DevName=SEP1"),
        row<CtiDbChangeAutoPickupEnabledChangedNotify>("CtiDbChangeAutoPickupEnabledChangedNotify", 0x8000, 141, 141,
            [](auto& s) { s.mAutoCallPickupEnabled = true; }, "", "mAutoCallPickupEnabled=T"),
        row<CtiDbVMProfileInfoChangedNotify>("CtiDbVMProfileInfoChangedNotify", 0x8000, 294, 294,
            [](auto& s) { s.mVMProfilePkid = "v1"; s.mVMPilotDir = "8000"; s.mbDefault = true; },
            "VMPPkid=v1 VMP=8000 IsDefault=1 IsDelete=0"),
        row<CtiDbVMPilotInfoChangedNotify>("CtiDbVMPilotInfoChangedNotify", 0x8000, 244, 244,
            [](auto& s) { s.mVMPilotPkid = "v2"; s.mVMPilotDir = "8000"; }, "VMPPkid=v2 VMP=8000"),
        row<CtiDbLDAPConfigNotify>("CtiDbLDAPConfigNotify", 0x8000, 248, 248,
            [](auto& s) { s.mLDAPTable = "ldapauthenticationhost"; }, "LDAPTable=ldapauthenticationhost"),
        row<CtiDeviceEMLoginLogoutNotify>("CtiDeviceEMLoginLogoutNotify", 0x800, 1208, 1208,
            [](auto& s) { s.mDeviceInfo.mDBpkID = "d1"; s.mDeviceInfo.mDBDeviceName = "SEP1";
                          // This row expects trace flag 0x800 where most of the table has 0x8000.
                          s.mDeviceInfo.mDBEMProfilePkId = "f1"; s.mUserPkid = "u1"; },
            "DevPkid=d1 UserPkid=u1 devName=SEP1 EMProfilePkid=f1"),
        row<CtiDbRdInfoChangedNotify>("CtiDbRdInfoChangedNotify", 0x80000000u, 646, 646,
            [](auto& s) { s.mRdPkid = "r9"; s.mRemoteDestinationName = L"Mobile"; s.mTransactionIDfromDBCN = 300;
                          // The expected dump is empty although the fields are filled, so their
                          // values have to be checked through the byte form instead.
                          s.mRdInfoChangedFlags.mbRdNameChanged = true; },
            ""),
        row<CtiDbChangeRdRemovedFromDeviceNotify>("CtiDbChangeRdRemovedFromDeviceNotify", 0x8000, 240, 240,
            [](auto& s) { s.mDevicePkid = "d1"; s.mRdPkid = "r9"; s.mActiveRdTransactionIDinDB = 300; },
            "DevPkid=d1 RdPkid = r9 Transaction Id = 300"),
        // Without the header image; the stated size counts characters.
        row<CtiDbChangeUpdateRdInfoForDeviceAddedNotify>("CtiDbChangeUpdateRdInfoForDeviceAddedNotify", 0x80000000u,
            140 + 52 + (97 + 13) + 97, 52 + (96 + 9 + 13) + (96 + 9),
            [](auto& s) { s.mRemoteDestinationCount = 2; s.mDevicePkid = "d1";
                          // An entry takes 96 bytes for two keys and 9 for the flag and two text
                          // lengths, then its characters: 6 + 7 = 13 for the first, none for the
                          // second. The stated size adds the 140 of the header but leaves the
                          // lengths out, hence 97 instead of 105.
                          s.mRdInfo = {destination("r1", L"Mobile", "5551234"), destination("r2", L"", "")}; },
            ""),
        row<CtiDbRerouteCSSChangedNotify>("CtiDbRerouteCSSChangedNotify", 0x8000, 372, 372,
            [](auto& s) { s.mDeviceName = "SEP1"; s.mDevicePkid = "d1"; s.mRerouteCSS = "css1"; },
            " DeviceName = SEP1 DevicePkid = d1 RerouteCSS = css1"),
        // Without the header image; the stated size is the header's.
        row<CtiDbADRChangedNotify>("CtiDbADRChangedNotify", 0x8000, 140, 4 + 60 + 7 + 5 + 4,
            [](auto& s) {
                // One rule takes 48 bytes for its key and 12 for its numbers, then three counted
                // texts: 4 + 3 for the name, 4 + 1 for the leading digits, 4 for the empty prefix.
                // With the 4-byte count in front the notice has 80 bytes.
                CtiADRInfo rule;
                rule.mPkid = "a1";
                // The three numbers differ, so a dump that exchanged two of them would not match.
                rule.mNumDigitsToMatch = 4;
                rule.mNumDigitsToRemove = 1;
                rule.mPriority = 2;
                rule.mName = "out";
                rule.mNumBeginWith = "9";
                // The count is a field of its own beside the list, and the test sets both to
                // agree.
                s.mCount = 1;
                s.mADRInfoList = {rule};
            },
            " TotalADRs = 1 ADR[1]= Name=out,BeginWith=9,DigitsToMatch=4,DigitsToRemove=1,Prefix=,Priority=2"),
    };
}

}  // namespace

TEST(ChangeNoticeSignals, EveryClassRegistersInOrderCopiesTravelsAndDumpsAsStated)
{
    SignalsCTIDatabaseInit();
    // Zero as the start also requires the first notice to have a real id.
    uint32_t previous = 0;
    for (const SignalCase& c : noticeCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_GT(c.type->signalId(), previous);
        previous = c.type->signalId();
        // The id order needs the previous row and is checked in this loop; the checks that concern
        // one class by itself are left to the shared helper.
        checkSignalCase(c);
    }
    // Registered under its type's name alone.
    EXPECT_EQ(SdlSignalType::find("CtiDbDNDOptionChangeForProfileNotify"), nullptr);
}

TEST(ChangeNoticeSignals, ImagesKeepTheirOffsets)
{
    CtiDbChangeDeviceAddedToCtrlListNotify added;
    added.mDeviceInfo.mDBDeviceName = "SEP1";
    added.mDeviceUserLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
    added.mUserPkid = "u1";
    std::string a = bytesOf(added);
    const size_t payload = SdlSignal::kHeaderSize;
    // The device info begins after the 48-byte key, and the device name lies 580 bytes into it. A
    // fixed text starts with its length, here 4.
    EXPECT_EQ(a.substr(payload + 48 + 580, 8), Packed().u32(4).bytes("SEP1").b);
    EXPECT_EQ(a.substr(payload + 824, 12), std::string(12, '\0'));   // the user list stays behind
    EXPECT_EQ(le32(a, payload + 1068), 1u);
    // Taking everything from 1168 to the end proves two things: the user key stands there, and
    // nothing follows it.
    EXPECT_EQ(a.substr(payload + 1168), Packed().fixedText("u1", 40).b);

    CtiDbLineInfoChangedNotify line;
    // The first and the last of the nine flags are set, so the comparison fixes both ends of the
    // block.
    line.mLineInfoChangedFlags.mbCallFwdCSSChanged = true;
    line.mLineInfoChangedFlags.mbDevNumPlanChanged = true;
    line.mDevicePkid = "d1";
    std::string l = bytesOf(line);
    EXPECT_EQ(l.substr(payload + 1152, 48), Packed().fixedText("d1", 40).b);
    // Compared up to the end of the form: nine bytes and no padding behind them.
    EXPECT_EQ(l.substr(payload + 1200), Packed().u8(1).zeros(7).u8(1).b);

    CtiDbRdInfoChangedNotify rd;
    rd.mIsActiveRdResetChangeNotification = true;
    // The two transaction ids differ by one, so writing them in the wrong order would be noticed.
    rd.mTransactionIDfromDBCN = 0x81;
    rd.mActiveRdTransactionIDinDB = 0x82;
    rd.mRdInfoChangedFlags.mbTransactionIdChanged = true;
    std::string r = bytesOf(rd);
    // The tail is two one-byte flags, two padding bytes, two 4-byte ids and six change flags, of
    // which the transaction flag is the last: 18 bytes, ending the 506-byte payload.
    EXPECT_EQ(r.substr(payload + 488), Packed().u8(0).u8(1).zeros(2).u32(0x81).u32(0x82).zeros(5).u8(1).b);

    // The action text's handle slot carries nothing; the text follows the image.
    CtiPickupGroupUpdatedFromDbNotify pickup("2000", "2001", "P1", "P2", "D");
    std::string p = bytesOf(pickup);
    // After the 24 zero bytes the image ends with the old pattern in a 56-byte slot, so the fixed
    // part is 200 + 24 + 56 = 280 bytes and the action text starts right behind it.
    EXPECT_EQ(p.substr(payload + 200), Packed().zeros(24).fixedText("2000", 49).counted("D").b);
    EXPECT_EQ(readBack<CtiPickupGroupUpdatedFromDbNotify>(p).mActionType, "D");

    CtiDbChangeUserIdChangedNotify user;
    user.mbEndUser = true;
    user.mNewUserId = L"b";
    std::string u = bytesOf(user);
    // The one-byte flag is padded to four, which puts the old user id at 52.
    EXPECT_EQ(u.substr(payload + 48, 4), Packed().u8(1).zeros(3).b);
    // The old id's slot is 520 bytes wide even when empty, so the new one starts at 52 + 520 = 572
    // with its character count, followed by 4 bytes per character.
    EXPECT_EQ(u.substr(payload + 572, 8), Packed().u32(1).u32('b').b);
}

TEST(ChangeNoticeSignals, HeaderlessFormsMatchHandPackedLayouts)
{
    // A remote-destination notice with no entries is its fixed 52 bytes.
    CtiDbChangeUpdateRdInfoForDeviceAddedNotify none;
    none.mDevicePkid = "d1";
    // A 4-byte count and a 48-byte key slot, with no 140-byte header before them.
    EXPECT_EQ(bytesOf(none), Packed().u32(0).fixedText("d1", 40).b);
    EXPECT_TRUE(readBack<CtiDbChangeUpdateRdInfoForDeviceAddedNotify>(bytesOf(none)).mRdInfo.empty());

    // Two entries read back in order; each is its two keys, the flag, then name and number.
    Packed two;
    two.u32(2).fixedText("d1", 40);
    // The key slots have a fixed width, the two texts do not, so the second entry can be found
    // only by reading the first one to its end.
    two.fixedText("r1", 40).fixedText("", 40).u8(1).counted("Mobile").counted("555");
    // The empty name is a bare zero length, and the number follows at once.
    two.fixedText("r2", 40).fixedText("", 40).u8(0).u32(0).counted("556");
    auto back = readBack<CtiDbChangeUpdateRdInfoForDeviceAddedNotify>(two.b);
    ASSERT_EQ(back.mRdInfo.size(), 2u);
    EXPECT_EQ(std::string(back.mRdInfo[0].mRdPkid.mData), "r1");
    EXPECT_TRUE(back.mRdInfo[0].mRdInfo.isActiveRD);
    EXPECT_EQ(std::wstring(back.mRdInfo[0].mRdInfo.remoteDestinationName.mData), L"Mobile");
    EXPECT_EQ(std::string(back.mRdInfo[1].mRdInfo.remoteDestinationNumber.mData), "556");
    // Writing the notice that was read gives the same bytes, so the count and both entries survive
    // a full round.
    EXPECT_EQ(bytesOf(back), two.b);

    // A count below 1 reads no entries; one past the bytes fails the notice.
    Packed negative;
    // The count is signed: 0xFFFFFFFF is -1, which counts as an empty list and not as an error.
    negative.u32(0xFFFFFFFF).fixedText("d1", 40);
    EXPECT_TRUE(readBack<CtiDbChangeUpdateRdInfoForDeviceAddedNotify>(negative.b).mRdInfo.empty());
    Packed tooMany;
    // Three entries are claimed and one complete entry is present, so reading fails at the second.
    // The false argument tells the helper to expect the failure.
    tooMany.u32(3).fixedText("d1", 40).fixedText("r1", 40).fixedText("", 40).u8(0).u32(0).u32(0);
    readBack<CtiDbChangeUpdateRdInfoForDeviceAddedNotify>(tooMany.b, false);

    // Dial rules: none is the count alone; two read back with their texts, in order.
    CtiDbADRChangedNotify empty;
    EXPECT_EQ(bytesOf(empty), Packed().u32(0).b);
    EXPECT_EQ(streamDump(empty), " TotalADRs = 0");
    Packed rules;
    rules.u32(2);
    // A rule is its key, three numbers and three counted texts. The third number is the priority
    // and the last text the prefix, as the second rule shows when read back.
    rules.fixedText("a1", 40).u32(4).u32(1).u32(2).counted("out").counted("9").counted("");
    rules.fixedText("a2", 40).u32(0).u32(0).u32(7).counted("long distance").counted("1").counted("+");
    auto adr = readBack<CtiDbADRChangedNotify>(rules.b);
    ASSERT_EQ(adr.mADRInfoList.size(), 2u);
    EXPECT_EQ(adr.mADRInfoList[1].mName, "long distance");
    EXPECT_EQ(adr.mADRInfoList[1].mPrefix, "+");
    EXPECT_EQ(adr.mADRInfoList[1].mPriority, 7);
    EXPECT_EQ(bytesOf(adr), rules.b);
    // A count of 1000 with no bytes behind it must fail the read instead of giving a list of empty
    // rules.
    readBack<CtiDbADRChangedNotify>(Packed().u32(1000).b, false);
}

TEST(ChangeNoticeSignals, PoolNoticeNamesAreCountedCutAndCapped)
{
    CtiDbDevicePoolChangeNotify none;
    none.mDevicePoolPkid = "p1";
    std::string bytes = bytesOf(none);
    // Header 140, key slot 48, five node ids 20 and the count 4 make 212 bytes. The lines below
    // slice at fixed places, so a wrong size ends the test here.
    ASSERT_EQ(bytes.size(), 212u);
    EXPECT_EQ(bytes, Packed().header(kNormalPriority).fixedText("p1", 40).zeros(5 * 4).u32(0).b);
    EXPECT_TRUE(readBack<CtiDbDevicePoolChangeNotify>(bytes).mDeviceNames.empty());

    // A name longer than 128 characters is cut, and the next one still read.
    Packed p;
    // One node id, 3, and four zeros come before the count. All 130 characters of the first name
    // must be consumed even though 128 are kept; otherwise the next length would be read two bytes
    // too early.
    p.header(kNormalPriority).fixedText("p1", 40).u32(3).zeros(4 * 4).u32(2).counted(std::string(130, 'A')).counted("SEP2");
    auto back = readBack<CtiDbDevicePoolChangeNotify>(p.b);
    ASSERT_EQ(back.mDeviceNames.size(), 2u);
    EXPECT_EQ(std::string(back.mDeviceNames[0].mData), std::string(128, 'A'));
    EXPECT_EQ(std::string(back.mDeviceNames[1].mData), "SEP2");

    // More than 100 names: 100 travel, and a count above 100 reads back as 100.
    CtiDbDevicePoolChangeNotify many;
    // Both the count and the list exceed the limit, so the writer has to lower the count it sends
    // as well as the number of names.
    many.mDeviceCount = 150;
    many.mDeviceNames.assign(150, CCtiApiDeviceName("SEP"));
    std::string m = bytesOf(many);
    // The count stands behind the 48-byte key and the 20 bytes of node ids, at 68.
    EXPECT_EQ(le32(m, SdlSignal::kHeaderSize + 68), 100u);
    // A name of three characters takes 4 + 3 = 7 bytes.
    EXPECT_EQ(m.size(), 212u + 100 * 7);
    EXPECT_EQ(readBack<CtiDbDevicePoolChangeNotify>(m).mDeviceNames.size(), 100u);
    std::string claimed = m;
    // Changes the low byte of the little-endian count from 100 to 200 and leaves the 100 names as
    // they are. Reading still succeeds because the count is capped before the names are read.
    claimed[SdlSignal::kHeaderSize + 68] = char(200);
    auto capped = readBack<CtiDbDevicePoolChangeNotify>(claimed);
    // The count field is lowered along with the list, so code looping up to it stays within the
    // names received.
    EXPECT_EQ(capped.mDeviceCount, 100u);
    EXPECT_EQ(capped.mDeviceNames.size(), 100u);
}

TEST(ChangeNoticeSignals, DoNotDisturbListsHoldAtMostOneHundredAndDumpFive)
{
    CtiDbDeviceDNDStatusChangeNotify seven;
    seven.mCount = 7;
    // The temporary string ends with the statement, so the assignment has to copy the text.
    for (int i = 0; i < 7; ++i) seven.mDNDInfo[i].mDeviceName = ("SEP" + std::to_string(i)).c_str();
    // The count is printed in full as 7; the limit of five applies to the names, and the extra
    // sentence says so.
    EXPECT_EQ(streamDump(seven), " DNDStatus = 0 Count = 7 DeviceName= More than 5 devices found...Printing first five... "
                                 " SEP0 SEP1 SEP2 SEP3 SEP4");

    CtiDbDNDOptionChangeForProfileNotify many;
    many.mCount = 250;
    std::string bytes = bytesOf(many);
    // The count lies behind the entries, in the last four bytes of the 18408-byte payload, and is
    // lowered from 250 to 100 on writing.
    EXPECT_EQ(le32(bytes, SdlSignal::kHeaderSize + 18404), 100u);
    // Sets the high byte, which turns 100 into 0x7F000064. The reader must cap this too, since the
    // array has room for 100 entries.
    bytes[SdlSignal::kHeaderSize + 18404 + 3] = char(0x7F);
    EXPECT_EQ(readBack<CtiDbDNDOptionChangeForProfileNotify>(bytes).mCount, 100u);
}

TEST(ChangeNoticeSignals, LineNoticeCarriesAtMostThirtySixLinesWithoutACount)
{
    std::vector<CtiDBLineInfo> lines(40);
    lines[0].mLinePkid = "l1";
    // Index 35 is the last line that still travels, so its text marks the upper edge of what must
    // arrive.
    lines[35].mLineInfo.lineDir = "1035";
    CtiDbChangeUpdateLineInfoForDeviceAddedNotify forty("d1", lines, false);
    // The stated size counts 2544 bytes for each of 36 lines, 91584 together, which is far more
    // than a line takes in the byte form.
    EXPECT_EQ(forty.dataSize(), 140u + 49 + 91584);
    std::string bytes = bytesOf(forty);
    EXPECT_EQ(bytes.size(), 140u + 49 + 35 * (364 + 88) + (364 + 92));
    auto back = readBack<CtiDbChangeUpdateLineInfoForDeviceAddedNotify>(bytes);
    // No count is sent, so the reader learns the number of lines from where the bytes end.
    ASSERT_EQ(back.mDeviceLineInfo.size(), 36u);
    EXPECT_EQ(std::string(back.mDeviceLineInfo[0].mLinePkid.mData), "l1");
    EXPECT_EQ(std::string(back.mDeviceLineInfo[35].mLineInfo.lineDir.mData), "1035");

    // No line is the fixed part alone; a body with a 37th line or half a line fails.
    CtiDbChangeUpdateLineInfoForDeviceAddedNotify none("d1", {}, true);
    // The fixed part is the 48-byte key slot and the one-byte flag, which gives the 49 in the
    // sizes above.
    EXPECT_EQ(bytesOf(none), Packed().header(kNormalPriority).fixedText("d1", 40).u8(1).b);
    // A line of zeros is well formed with every text empty, so it can be appended without giving
    // the reader another reason to fail.
    std::string element = Packed().zeros(364 + 88).b;
    // The form already holds 36 lines, so this one exceeds the limit and the notice fails rather
    // than dropping it.
    readBack<CtiDbChangeUpdateLineInfoForDeviceAddedNotify>(bytes + element, false);
    // 400 bytes cover the 364-byte part of a line but not the 88 that follow, so the line breaks
    // off in the middle.
    readBack<CtiDbChangeUpdateLineInfoForDeviceAddedNotify>(bytesOf(none) + element.substr(0, 400), false);
}

TEST(ChangeNoticeSignals, WideTextsAboveAsciiDumpAsHexCodes)
{
    CtiDbLineInfoChangedNotify line;
    // One character above ASCII switches the whole text to codes, so the plain A comes out as 0x41
    // as well. A code is followed by a space, which explains the double space before the next
    // label.
    line.mSpeeddialUnicodeName = L"\u00e9A";
    EXPECT_NE(streamDump(line).find(" SpeeddialUnicodeName=0xe9 0x41  OldIComDefDev="), std::string::npos);

    CtiDbDeviceConfigurationChangeNotify device;
    // The same rule holds for the user id of the device notice, which the table row dumps as plain
    // text when it is jo.
    device.mLoginUserId = L"\u4e2d";
    EXPECT_NE(streamDump(device).find(" EMuserId=0x4e2d  DPPkid="), std::string::npos);
}
