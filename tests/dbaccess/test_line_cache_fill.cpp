// The initial fill of the device/line cache on the seeded demo cluster:
// templates, common configurations, static information, the devices of
// application users with their lines, the logged-in profile's lines,
// voice-mail profiles, and a failing step that leaves the rest filled.

#include <gtest/gtest.h>

#include "dbaccess/DeviceLineCache.h"
#include "tests/db/DbTestFixture.h"

namespace {

const char* const kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";
const char* const kPhone2 = "5a1b6f00-0007-4000-8000-000000000002";
const char* const kLine1 = "5a1b6f00-0009-4000-8000-000000000001";
const char* const kLine2 = "5a1b6f00-0009-4000-8000-000000000002";
const char* const kProfileLine = "5a1b6f00-0009-4000-8000-000000000101";
const char* const kTemplate = "5a1b6f00-0d02-4000-8000-000000000001";
const char* const kDefaultVM = "5a1b6f22-0003-4000-8000-000000000001";

class LineCacheFill : public plexor::test::DbTest {
protected:
    void fill(const char* prefix, const std::vector<std::string>& before = {})
    {
        openDatabase(prefix);
        bindTrace();
        for (const std::string& sql : before) exec(sql);
        locale = std::make_unique<CTILocaleUtil>(&owner);
        cache = std::make_unique<CTIDeviceLineCache>(&owner, *locale, procs);
        cache->InitializeDeviceLineCache();
    }
    CtiDBAccessLineInfo lineOf(const char* key)
    {
        CtiDBAccessLineInfo l;
        EXPECT_TRUE(cache->GetLineInfo(key, l)) << key;
        return l;
    }
    std::unique_ptr<CTILocaleUtil> locale;
    std::unique_ptr<CTIDeviceLineCache> cache;
};

TEST_P(LineCacheFill, LoadsTheDemoClustersDevicesAndLines)
{
    fill("fill");
    EXPECT_EQ(cache->deviceCount(), 2u);
    CTIDB_PkID pkid;
    ASSERT_TRUE(cache->GetDevicePkid("sep000000001002", pkid));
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
    EXPECT_EQ(line1.mLineIdNumber, 1025u);
    EXPECT_EQ(line1.mVMProfilePkid, kDefaultVM);
    CtiDBAccessLineInfo byNumber;
    ASSERT_TRUE(cache->GetLineInfo("Demo_PT", "1002", byNumber));
    EXPECT_EQ(byNumber, lineOf(kLine2));

    // alice's profile is logged in on phone 2: its line is phone 2's profile line.
    CTIDeviceLineCache::ProfileLineList profile;
    ASSERT_TRUE(cache->GetProfileLines(kPhone2, profile));
    ASSERT_EQ(profile.size(), 1u);
    EXPECT_EQ(profile.front().mDevNumPlanPkid, kProfileLine);
    EXPECT_EQ(profile.front().mLineIdNumber, 0x80000000u + 2 * 1024 + 1 * 256 + 1);
    const CtiDBAccessLineInfo profileLine = lineOf(kProfileLine);
    EXPECT_EQ(profileLine.mLineDir, "2001");
    EXPECT_EQ(profileLine.mLineInstance, 1u);
    // Its line has no voice-mail profile of its own: it gets the default's pilot.
    EXPECT_EQ(cache->GetVMPilotGivenVMprofile(profileLine.mVMProfilePkid), "5000");
}

TEST_P(LineCacheFill, LoadsTheTablesDevicesPointTo)
{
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
    EXPECT_EQ(cache->GetVMPilotGivenVMprofile("NULL"), "5000");
    CtiDBVoiceMailProfileInfo nullPilot;
    ASSERT_TRUE(cache->GetVMProfile("vm-null", nullPilot));
    EXPECT_EQ(nullPilot, (CtiDBVoiceMailProfileInfo{"", "pilot-null"}));
}

TEST_P(LineCacheFill, TracesEachStepAndItsResult)
{
    fill("filltrace");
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
    for (const char* line : lines) EXPECT_GE(traced(line), 1u) << line;
}

TEST_P(LineCacheFill, AFailingStepIsTracedAndTheFillGoesOn)
{
    fill("fillfail", {"DROP TABLE CommonPhoneConfig"});
    EXPECT_EQ(traced("CTIDeviceLineCache::QueryCommonPhoneConfig - ERROR SQLException - "), 1u);
    EXPECT_EQ(traced("CTIDeviceLineCache::QueryCommonPhoneConfig returned 0"), 1u);
    EXPECT_EQ(cache->deviceCount(), 2u);
    EXPECT_EQ(cache->defaultVMProfilePkid(), kDefaultVM);
}

PLEXOR_INSTANTIATE_BACKENDS(LineCacheFill);

}  // namespace
