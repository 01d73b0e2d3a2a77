// The initial fill of the device/line cache on the seeded demo cluster:
// templates, common configurations, static information, the devices of
// application users with their lines, the logged-in profile's lines,
// voice-mail profiles, and a failing step that leaves the rest filled.

#include <gtest/gtest.h>

#include "dbaccess/cache/DeviceLineCache.h"
#include "tests/db/DbTestFixture.h"

namespace {

// Keys of rows in the seeded demo database. The rows that tests insert refer to them too, so a
// change to the seed has to be followed here.
const char* const kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";
const char* const kPhone2 = "5a1b6f00-0007-4000-8000-000000000002";
const char* const kLine1 = "5a1b6f00-0009-4000-8000-000000000001";
const char* const kLine2 = "5a1b6f00-0009-4000-8000-000000000002";
const char* const kProfileLine = "5a1b6f00-0009-4000-8000-000000000101";
const char* const kTemplate = "5a1b6f00-0d02-4000-8000-000000000001";
const char* const kDefaultVM = "5a1b6f22-0003-4000-8000-000000000001";
const char* const kProfile = "5a1b6f00-0007-4000-8000-000000000101";
const char* const kRemoteDevice = "5a1b6f00-0007-4000-8000-000000000102";
const char* const kJsmith = "5a1b6f22-0025-4000-8000-000000000001";
const char* const kAjones = "5a1b6f22-0025-4000-8000-000000000002";
const char* const kCtiApp = "5a1b6f00-000a-4000-8000-000000000001";
const char* const kNumPlan1 = "5a1b6f00-0008-4000-8000-000000000001";
const char* const kNumPlan2 = "5a1b6f00-0008-4000-8000-000000000002";

// The values are pasted into the statement without escaping, here and in the two helpers below, so
// they must not contain a single quote.
std::string userDevice(const char* pkid, const char* user, const char* device)
{
    return std::string("INSERT INTO EndUserDeviceMap (pkid, fkEndUser, fkDevice) VALUES ('") + pkid + "', '" + user +
           "', '" + device + "')";
}
std::string phone(const std::string& pkid, const std::string& name, int ctiId)
{
    return "INSERT INTO Device (pkid, Name, tkModel, tkDeviceProtocol, tkClass, CtiID, tkProduct) VALUES ('" + pkid +
           "', '" + name + "', 7, 0, 1, " + std::to_string(ctiId) + ", 7)";
}
// The row's own pkid is the key under which the cache keeps the line, not the number plan's; one
// number can thus appear on several devices with a record for each.
std::string appearance(const std::string& pkid, const std::string& device, const char* numPlan, int index)
{
    return "INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex) VALUES ('" + pkid + "', '" + device +
           "', '" + numPlan + "', " + std::to_string(index) + ")";
}

class LineCacheFill : public plexor::test::DbTest {
protected:
    // The extra statements run after the database is opened and before the fill, since the fill
    // reads the tables once and wouldn't see later rows. Tracing is bound before the cache is
    // built, so the steps of the fill are caught. The result is kept rather than checked, because
    // some tests make a step fail on purpose.
    void fill(const char* prefix, const std::vector<std::string>& before = {})
    {
        openDatabase(prefix);
        bindTrace();
        for (const std::string& sql : before) exec(sql);
        locale = std::make_unique<CTILocaleUtil>(&owner);
        cache = std::make_unique<CTIDeviceLineCache>(&owner, *locale, procs);
        filled = cache->InitializeDeviceLineCache();
    }
    // A missing key is reported but doesn't stop the test; the caller goes on with a default
    // record, so further mismatches may follow from the first.
    CtiDBAccessLineInfo lineOf(const char* key)
    {
        CtiDBAccessLineInfo l;
        EXPECT_TRUE(cache->GetLineInfo(key, l)) << key;
        return l;
    }
    CtiDBAccessDeviceInfo deviceOf(const char* pkid)
    {
        CtiDBAccessDeviceInfo d;
        EXPECT_TRUE(cache->GetDeviceInfo(pkid, d)) << pkid;
        return d;
    }
    // Declared before the cache, which is built on it: members are destroyed in reverse order, so
    // the cache goes first.
    std::unique_ptr<CTILocaleUtil> locale;
    std::unique_ptr<CTIDeviceLineCache> cache;
    bool filled = false;
};

TEST_P(LineCacheFill, LoadsTheDemoClustersDevicesAndLines)
{
    fill("fill");
    EXPECT_EQ(cache->deviceCount(), 2u);
    CTIDB_PkID pkid;
    // The name is stored in capitals and asked for in small letters, so this also checks that
    // letter case doesn't count.
    ASSERT_TRUE(cache->GetDevicePkidGivenDeviceName("sep000000001002", pkid));
    EXPECT_EQ(pkid, kPhone2);
    CtiDBAccessDeviceInfo phone2;
    ASSERT_TRUE(cache->GetDeviceInfo(kPhone2, phone2));
    EXPECT_EQ(phone2.mDBDeviceName, "SEP000000001002");
    EXPECT_EQ(phone2.mDBDeviceId, 2u);
    EXPECT_EQ(phone2.mPhoneTemplatePkID, kTemplate);
    EXPECT_EQ(phone2.mDBEMProfilePkId, "5a1b6f00-0007-4000-8000-000000000101");
    EXPECT_EQ(phone2.mDBEMBase, 1u);

    CTIDeviceLineCache::PkidList own;
    ASSERT_TRUE(cache->GetLines(kPhone1, own));
    EXPECT_EQ(own, (CTIDeviceLineCache::PkidList{kLine1}));
    const CtiDBAccessLineInfo line1 = lineOf(kLine1);
    EXPECT_EQ(line1.mLineDir, "1001");
    EXPECT_EQ(line1.mLinePartition, "Demo_PT");
    EXPECT_EQ(line1.mLineInstance, 1u);
    // 1025 is 1 * 1024 + 1, the same layout as a profile line's id further down but without the
    // top bit and the login base.
    EXPECT_EQ(line1.mLineIdNumber, 1025u);
    EXPECT_EQ(line1.mVMProfilePkid, kDefaultVM);
    CtiDBAccessLineInfo byNumber;
    ASSERT_TRUE(cache->GetLineInfo("Demo_PT", "1002", byNumber));
    // The index by number must lead to the very record that the key gives, so the whole records
    // are compared.
    EXPECT_EQ(byNumber, lineOf(kLine2));

    // alice's profile is logged in on phone 2: its line is phone 2's profile line.
    CTIDeviceLineCache::ProfileLineList profile;
    ASSERT_TRUE(cache->GetProfileLines(kPhone2, profile));
    ASSERT_EQ(profile.size(), 1u);
    EXPECT_EQ(profile.front().mDevNumPlanPkid, kProfileLine);
    // Device id 2, login base 1 and line index 1: 2147483648 + 2048 + 256 + 1 = 2147485953. The
    // top bit keeps the ids of profile lines apart from those of own lines such as 1025.
    EXPECT_EQ(profile.front().mLineIdNumber, 0x80000000u + 2 * 1024 + 1 * 256 + 1);
    const CtiDBAccessLineInfo profileLine = lineOf(kProfileLine);
    EXPECT_EQ(profileLine.mLineDir, "2001");
    EXPECT_EQ(profileLine.mLineInstance, 1u);
    // Its line has no voice-mail profile of its own: it gets the default's pilot.
    EXPECT_EQ(cache->GetVMPilotGivenVMprofile(profileLine.mVMProfilePkid), "5000");
}

TEST_P(LineCacheFill, LoadsTheTablesDevicesPointTo)
{
    // A pilot whose number is the word null, as text, is added to show that the fill stores it as
    // an empty number and still keeps the pilot's pkid.
    fill("filltables", {"INSERT INTO VoiceMessagingPilot (pkid, DirectoryNumber) VALUES ('pilot-null', 'null')",
                        "INSERT INTO VoiceMessagingProfile (pkid, Name, fkVoiceMessagingPilot) VALUES "
                        "('vm-null', 'VM null', 'pilot-null')"});
    CTIDeviceLineCache::ButtonList buttons;
    ASSERT_TRUE(cache->GetPhoneTemplate(kTemplate, buttons));
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1], (CtiDBAccessPhoneButtonInfo{"5a1b6f00-0d03-4000-8000-000000000002", 2, 9, "Line 2"}));
    CtiDBAccessCommonDeviceInfo cdc;
    ASSERT_TRUE(cache->GetCommonDeviceInfo("5a1b6f24-0001-4000-8000-000000000001", cdc));
    EXPECT_EQ(cdc, (CtiDBAccessCommonDeviceInfo{14, 2}));
    CtiDBAccessCPCInfo cpc;
    ASSERT_TRUE(cache->GetCommonPhoneInfo("5a1b6f24-0002-4000-8000-000000000001", cpc));
    EXPECT_EQ(cpc.mDNDOption, 1u);
    EXPECT_TRUE(cache->IsDeviceCTISupported(7, 7, 0));
    EXPECT_EQ(cache->defaultVMProfilePkid(), kDefaultVM);
    // The word NULL as a profile key is answered with the default profile's pilot, so a line
    // without a profile can be looked up like any other.
    EXPECT_EQ(cache->GetVMPilotGivenVMprofile("NULL"), "5000");
    CtiDBVoiceMailProfileInfo nullPilot;
    ASSERT_TRUE(cache->GetVMProfile("vm-null", nullPilot));
    EXPECT_EQ(nullPilot, (CtiDBVoiceMailProfileInfo{"", "pilot-null"}));
}

TEST_P(LineCacheFill, TracesEachStepAndItsResult)
{
    fill("filltrace");
    // The texts are matched as written, including the places where no space comes before the
    // result. The \x96 is a single byte of the trace text; the space after it also ends the
    // escape, which would otherwise take in following hex digits. On the plain demo cluster the
    // end-user step returns 0 without an error, and it returns 1 in the test that gives end users
    // devices.
    const char* const lines[] = {
        "CTIDeviceLineCache::InitializeDeviceLineCache",
        "CTIDeviceLineCache::QueryPhoneButtonTemplate - SQL Query \x96 SELECT phonetemplate.pkid AS PhPkId",
        "CTIDeviceLineCache::QueryPhoneButtonTemplate returned1",
        "CTIDeviceLineCache::QueryCommonDeviceConfig - SQL Query \x96 SELECT CommonDeviceConfig.pkid AS cdcpkid",
        "CTIDeviceLineCache::QueryCommonDeviceConfig returned 1",
        "CTIDeviceLineCache::QueryCommonPhoneConfig returned 1",
        "DeviceStaticInfoUtil::QueryDeviceStaticInfo returned ...1",
        "CTIDeviceLineCache::QueryDeviceLineInfoForEndUsers returned 0",
        "CTIDeviceLineCache::QueryDeviceLineInfoForAppUsers returned1",
        "CTIDeviceLineCache::QueryDeviceProfileLineInfoForEMDevices returned 1",
        "CTIDeviceLineCache::QueryVMProfileConfig returned 1",
        "CTIDeviceLineCache::UpdateLineInstanceUsingPhoneTemplate - line =1001lineInstance =1",
    };
    // At least one match is asked for, since a step may trace the same text more than once; the
    // order of the steps isn't checked.
    for (const char* line : lines) EXPECT_GE(traced(line), 1u) << line;
}

TEST_P(LineCacheFill, AFailingStepIsTracedAndTheFillGoesOn)
{
    // The table is dropped before the fill, so the query itself fails. The devices and the default
    // voice-mail profile checked below must be there all the same, which shows that the error
    // stays within its own step.
    fill("fillfail", {"DROP TABLE CommonPhoneConfig"});
    EXPECT_EQ(traced("CTIDeviceLineCache::QueryCommonPhoneConfig - ERROR SQLException - "), 1u);
    EXPECT_EQ(traced("CTIDeviceLineCache::QueryCommonPhoneConfig returned 0"), 1u);
    EXPECT_EQ(cache->deviceCount(), 2u);
    EXPECT_EQ(cache->defaultVMProfilePkid(), kDefaultVM);
}

TEST_P(LineCacheFill, EndUserDevicesLoadOnceEachWithTheirLines)
{
    // One name is a character over the limit and the other exactly at it, which pins the boundary:
    // 128 is accepted and 129 is not.
    const std::string name129(129, 'L'), name128(128, 'K');
    // Phone 1 goes to two users, one user also gets a profile, one phone has no lines, and the
    // overlong name has two lines. The number is stored as \+1001, the doubled backslash being C++
    // spelling, and the record must show it without the backslash.
    fill("fillenduser",
         {userDevice("eu1", kJsmith, kPhone1), userDevice("eu2", kAjones, kPhone1), userDevice("eu3", kJsmith, kProfile),
          phone("nolines", "SEPNOLINES", 5), userDevice("eu4", kJsmith, "nolines"), phone("long129", name129, 6),
          appearance("long129-1", "long129", kNumPlan1, 1), appearance("long129-2", "long129", kNumPlan2, 2),
          userDevice("eu5", kAjones, "long129"), phone("long128", name128, 8), userDevice("eu6", kAjones, "long128"),
          "UPDATE NumPlan SET DNOrPattern = '\\+1001' WHERE pkid = '" + std::string(kNumPlan1) + "'"});
    EXPECT_EQ(traced("CTIDeviceLineCache::QueryDeviceLineInfoForEndUsers returned 1"), 1u);
    // Two users and a pickup group give phone 1001 several rows: one record, its line listed once.
    CTIDeviceLineCache::PkidList own;
    ASSERT_TRUE(cache->GetLines(kPhone1, own));
    EXPECT_EQ(own, (CTIDeviceLineCache::PkidList{kLine1}));
    const CtiDBAccessLineInfo line1 = lineOf(kLine1);
    EXPECT_EQ(line1.mLineDir, "+1001");
    EXPECT_EQ(line1.mPickupGroupDN, "3000");
    EXPECT_EQ(line1.mPickupGroupPartition, "Demo_PT");
    EXPECT_EQ(line1.mLineInstance, 1u);
    EXPECT_EQ(deviceOf(kPhone1).mDBDeviceName, "SEP000000001001");

    // A cached device without lines has an empty list and the lookup succeeds; false is the answer
    // for a device that has no list.
    EXPECT_TRUE(cache->GetLines("nolines", own));
    EXPECT_TRUE(own.empty());
    EXPECT_TRUE(cache->CheckDeviceExists("long128"));
    EXPECT_FALSE(cache->CheckDeviceExists("long129"));
    // The overlong device has two lines and so comes back in two rows, and each row is turned away
    // with a trace of its own.
    EXPECT_EQ(traced("Device Name (" + name129 + ") greater than MAX (128) chars.. Ignoring the device"), 2u);
    // A device profile in an end user's list is no device.
    EXPECT_FALSE(cache->CheckDeviceExists(kProfile));
    // Phone 1, the phone without lines and the one with 128 characters come from the end users;
    // phone 2 is the fourth, brought in by its application user.
    EXPECT_EQ(cache->deviceCount(), 4u);
}

TEST_P(LineCacheFill, ApplicationUsersBringInProfilesAndKeepWhatEndUsersLoaded)
{
    // Phone 1 arrives here from both kinds of users, and the profile is given to an application
    // user instead of an end user.
    fill("fillappuser", {userDevice("eu1", kJsmith, kPhone1),
                         "INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) VALUES ('au9', '" +
                             std::string(kCtiApp) + "', '" + kProfile + "')"});
    // The same profile is refused when an end user has it, so the kind of user decides whether it
    // counts as a device. Its line is then an own line of that device.
    EXPECT_TRUE(cache->CheckDeviceExists(kProfile));
    CTIDeviceLineCache::PkidList own;
    ASSERT_TRUE(cache->GetLines(kProfile, own));
    EXPECT_EQ(own, (CTIDeviceLineCache::PkidList{kProfileLine}));
    ASSERT_TRUE(cache->GetLines(kPhone1, own));
    // The second arrival must not list the line again or drop what the end-user step had stored.
    EXPECT_EQ(own, (CTIDeviceLineCache::PkidList{kLine1}));
    EXPECT_EQ(traced("CTIDeviceLineCache::QueryDeviceLineInfoForAppUsers returned1"), 1u);
}

TEST_P(LineCacheFill, ALoggedInDeviceGainsTheProfileAndAVisitingOneItsCrossClusterRecord)
{
    // The visiting device has model 999 and the name VISIT-1 in its own row, and model 7 and the
    // name SEPVISITOR in its cross-cluster row. The values differ so that the checks can tell
    // which row was used.
    fill("fillvisit",
         {"INSERT INTO TypeModel (enum, Name) VALUES (999, 'Visiting phone')",
          "INSERT INTO Device (pkid, Name, tkModel, tkClass, CtiID, AllowHotelingFlag) VALUES ('visit', 'VISIT-1', 999, "
          "249, 7, 1)",
          "INSERT INTO EMCCDynamic (pkid, fkDevice, DeviceName, tkModel, tkDeviceProtocol, tkProduct, tkIPAddressingMode) "
          "VALUES ('emcc1', 'visit', 'SEPVISITOR', 7, 0, 7, 2)",
          "INSERT INTO ExtensionMobilityDynamic (pkid, fkDevice, fkDevice_CurrentLoginProfile, fkEndUser, CtiIDBase) "
          "VALUES ('emd-visit', 'visit', '" + std::string(kProfile) + "', '5a1b6f00-0d04-4000-8000-000000000001', 2)"});
    // Phone 1002, brought in by its application user, keeps its own fields.
    const CtiDBAccessDeviceInfo phone2 = deviceOf(kPhone2);
    EXPECT_EQ(phone2.mDBDeviceName, "SEP000000001002");
    // The login gives phone 2 the profile's key and user while its own name stays in place.
    EXPECT_EQ(phone2.mDBEMProfilePkId, kProfile);
    EXPECT_EQ(phone2.mDNDOption, DND_OPTION_CALL_REJECT);
    EXPECT_TRUE(phone2.mbDNDStatus);   // the profile's
    EXPECT_EQ(phone2.mDBLoginUserId, L"emuser");
    CTIDeviceLineCache::PkidList own;
    ASSERT_TRUE(cache->GetLines(kPhone2, own));
    EXPECT_EQ(own, (CTIDeviceLineCache::PkidList{kLine2}));

    CTIDB_PkID pkid;
    ASSERT_TRUE(cache->GetDevicePkidGivenDeviceName("sepvisitor", pkid));
    EXPECT_EQ(pkid, "visit");
    const CtiDBAccessDeviceInfo visit = deviceOf("visit");
    // This 7 is the model from the cross-cluster row, which takes the place of 999. The device id
    // below is also 7 but comes from the device's own row, and the login base 2 comes from the
    // login row.
    EXPECT_EQ(visit.mDBDeviceType, 7u);
    EXPECT_TRUE(visit.mbIsVisitingDevice);
    EXPECT_EQ(visit.mIpAddrMode, IPADDRESSINGMODE_IPV4_AND_IPV6);
    EXPECT_EQ(visit.mDBDeviceId, 7u);
    EXPECT_EQ(visit.mDBEMBase, 2u);
    CTIDeviceLineCache::ProfileLineList profile;
    ASSERT_TRUE(cache->GetProfileLines("visit", profile));
    ASSERT_EQ(profile.size(), 1u);
    // With id 7 and base 2 this is 2147483648 + 7168 + 512 + 1 = 2147491329.
    EXPECT_EQ(profile.front().mLineIdNumber, 0x80000000u + 7 * 1024 + 2 * 256 + 1);
    EXPECT_FALSE(cache->GetLines("visit", own));   // a login alone brings no own lines
}

TEST_P(LineCacheFill, RemoteDestinationsLoadWithOrWithoutTheirDevice)
{
    // Phone 1 gets a destination marked as preferred, so that a cached device with a destination
    // can be set against the seeded one, whose device isn't cached.
    fill("fillrd", {"INSERT INTO RemoteDestination (pkid, Name, fkDevice_CtiRD) VALUES ('rd2', 'desk', '" +
                        std::string(kPhone1) + "')",
                    "INSERT INTO RemoteDestinationDynamic (pkid, fkRemoteDestination, Destination, IsPreferredRD) "
                    "VALUES ('rdd2', 'rd2', '5559999', TRUE)"});
    EXPECT_TRUE(filled);
    EXPECT_EQ(traced("CTIDeviceLineCache::QueryAndAddRemoteDestinationInfo returned1"), 1u);
    // alice's remote device is no cached device: its destination is kept by its pkid.
    EXPECT_FALSE(cache->CheckDeviceExists(kRemoteDevice));
    CTIDeviceLineCache::PkidList list;
    // The list is kept under the device's pkid alone, so it is found although the device itself
    // has no record.
    ASSERT_TRUE(cache->GetRemoteDestinations(kRemoteDevice, list));
    EXPECT_EQ(list, (CTIDeviceLineCache::PkidList{"5a1b6f00-0d0a-4000-8000-000000000001"}));
    CtiDBAccessRDInfo info;
    ASSERT_TRUE(cache->GetRemoteDestinationInfo(list.front(), info));
    EXPECT_EQ(info, (CtiDBAccessRDInfo{"5a1b6f00-0d0b-4000-8000-000000000001", "5551234", false, L"alice mobile"}));
    CTIDB_PkID none;
    CTIDeviceLineCache::RemoteDestinationList out;
    // A name has to be resolved through the cached devices first. This one isn't among them, so
    // the lookup fails even though its destination is stored.
    EXPECT_FALSE(cache->ReadRDInfoByDeviceNameOrPkid("CTIRD_alice", none, out));

    CTIDB_PkID phone1;
    ASSERT_TRUE(cache->ReadRDInfoByDeviceNameOrPkid("sep000000001001", phone1, out));
    EXPECT_EQ(phone1, kPhone1);
    ASSERT_EQ(out.size(), 1u);
    // The active flag follows the preferred mark of the inserted row; the seeded destination, read
    // above, has it false.
    EXPECT_TRUE(out[0].isActiveRD);
    EXPECT_EQ(std::string(out[0].remoteDestinationNumber.c_str()), "5559999");
}

TEST_P(LineCacheFill, FailingDeviceAndRemoteDestinationStepsAreTraced)
{
    // Two tables are dropped so that two separate steps fail in one fill; each must trace its own
    // error and its own result of 0.
    fill("filldevfail", {"DROP TABLE TypeClass", "DROP TABLE RemoteDestinationDynamic"});
    EXPECT_EQ(traced("CTIDeviceLineCache::QueryDeviceProfileLineInfoForEMDevices - ERROR SQLException - "), 1u);
    EXPECT_EQ(traced("CTIDeviceLineCache::QueryDeviceProfileLineInfoForEMDevices returned 0"), 1u);
    EXPECT_EQ(traced("CTIDeviceLineCache::QueryAndAddRemoteDestinationInfo - ERROR SQLException - "), 1u);
    EXPECT_EQ(traced("CTIDeviceLineCache::QueryAndAddRemoteDestinationInfo returned0"), 1u);
    // The whole fill answers false here, but that doesn't mean an empty cache: both devices are
    // loaded and usable. What the failed login step would have added is absent, so phone 2 has no
    // profile key.
    EXPECT_FALSE(filled);
    EXPECT_EQ(cache->deviceCount(), 2u);
    EXPECT_EQ(deviceOf(kPhone2).mDBEMProfilePkId, "");
}

// Runs the value-parameterized tests above for the database backends; without an instantiation
// their bodies wouldn't run.
PLEXOR_INSTANTIATE_BACKENDS(LineCacheFill);

}  // namespace
