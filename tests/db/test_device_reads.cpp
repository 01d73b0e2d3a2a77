// Device reads on both drivers: the name limit, where the columns of a
// logged-in phone come from, do-not-disturb status and change lists, and
// the device names and keys that stay values.

#include <gtest/gtest.h>

#include <algorithm>

#include "db/dBProcs.h"
#include "tests/db/DeviceDbFixture.h"

using namespace devicetest;

namespace {

// The seed's phone 2 has alice's profile logged in. Its own columns and
// those of the login differ, so a record shows where each value came from.
class DeviceReads : public DeviceDb {
protected:
    // The locale has a different value at each possible source: 5 on the phone, 3 on the login and
    // 9 as the default. A read that returns 3 must therefore have used the login row. The base
    // SetUp has to run first, because the updates change rows that it seeds.
    void SetUp() override
    {
        DeviceDb::SetUp();
        procs.mEPDefaultUserLocale = 9;
        execAll({"UPDATE Device SET tkUserLocale = 5, tkDNDOption = 0, AllowCTIControlFlag = 1 WHERE pkid = '" +
                  std::string(kPhone2) + "'",
              "UPDATE ExtensionMobilityDynamic SET AllowCTIControlFlag = 0, tkUserLocale = 3, tkDNDOption = 1, "
              "fkPhoneTemplate = 't-em', MismatchedLogin = TRUE WHERE fkDevice = '" + std::string(kPhone2) + "'"});
    }
    // Holds the outputs of one read together with its result. Each read fills a fresh object, so a
    // value left by an earlier read cannot pass for a new one, and ok stays false until the call
    // reports success.
    struct Read {
        CtiDBDeviceInfo device;
        bool intercom = false;
        DBLTypeUserLocale locale{};
        _DBLTypeIPAddressingMode_ mode = IPADDRESSINGMODE_IPV4_ONLY;
        _DBLTypeDNDOption_ dnd = DND_OPTION_RINGER_OFF;
        bool ok = false;
    };
    // Selects by name, by pkid or by both; a test passes an empty string for the condition it does
    // not use. The connector lives for this one read and is opened with rollback of uncommitted
    // work.
    Read byCondition(const char* name, const char* pkid)
    {
        Read r;
        CtiDBDeviceSelection selection{name, pkid};
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        r.ok = procs.ReadSingleDeviceInfoFromDB(c, selection, r.device, r.intercom, r.locale, r.mode, r.dnd);
        return r;
    }
    static std::string text(const CCtiApiPKID& v) { return v.c_str(); }
};

// The two rows sit on either side of the limit, one character apart. The 128-character name comes
// back whole, while 129 characters make the read return false and leave the device name empty
// instead of a shortened one.
TEST_P(DeviceReads, ANameOfTheLimitIsReadOnePastItRefusesTheDevice)
{
    const std::string atLimit(128, 'A'), pastLimit(129, 'B');
    execAll({"INSERT INTO Device (pkid, Name, tkModel, tkProduct) VALUES ('d128', '" + atLimit + "', 7, 7)",
          "INSERT INTO Device (pkid, Name, tkModel, tkProduct) VALUES ('d129', '" + pastLimit + "', 7, 7)"});
    struct { const char* pkid; size_t length; bool read; } cases[] = {{"d128", 128, true}, {"d129", 129, false}};
    for (const auto& c : cases) {
        Read r = byCondition("", c.pkid);
        EXPECT_EQ(r.ok, c.read) << c.length;
        EXPECT_EQ(r.device.mDBDeviceName.length(), c.read ? c.length : 0u);

        CtiDBDeviceInfo device;
        std::vector<CtiDBLineInfo> lines;
        DBLTypeUserLocale locale{};
        CCtiApiPKID cdc, cpc;
        dbl::Connector connector(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        EXPECT_EQ(procs.ReadDeviceLineInfoFromDB(c.pkid, device, lines, locale, cdc, cpc, connector), c.read) << c.length;
        // For the row past the limit this read gets an empty name, so it expects false without
        // asking for the long name. Only the two reads by pkid meet that name, which is why the
        // trace count after the loop is 2.
        EXPECT_EQ(procs.ReadDeviceInfoByDeviceName(c.read ? atLimit.c_str() : "", device, locale, cdc, cpc, r.intercom,
                                                   connector),
                  c.read);
    }
    EXPECT_EQ(traced("Device Name (" + pastLimit + ") greater than MAX (128) chars.. Ignoring the device"), 2u);
}

TEST_P(DeviceReads, ALoggedInPhoneTakesItsColumnsFromTheLoginAndItsDndFromTheProfile)
{
    // The seeded name is SEP000000001002, so finding it with a lower-case prefix also shows that
    // the lookup by name ignores case.
    Read in = byCondition("sep000000001002", "");
    ASSERT_TRUE(in.ok);
    EXPECT_EQ(text(in.device.mDBEMProfilePkId), kProfile);
    EXPECT_EQ(static_cast<int>(in.locale), 3);
    EXPECT_EQ(in.device.mDNDOption, DND_OPTION_CALL_REJECT);
    // The flag is inverted on its way into the record: the login's AllowCTIControlFlag of 0 gives
    // restricted = true, although the phone's own row says 1.
    EXPECT_TRUE(in.device.mbDBDeviceRestricted);
    EXPECT_TRUE(in.device.mbDNDStatus);   // the profile's status; the phone's own is off
    EXPECT_TRUE(in.device.mDBMismatchedLoginFlag);
    // Both templates stay in the record. The login's goes into its own field and does not replace
    // the phone's.
    EXPECT_EQ(text(in.device.mEMPhoneTemplatePkID), "t-em");
    EXPECT_EQ(text(in.device.mPhoneTemplatePkID), kTemplate);
    EXPECT_EQ(in.device.mDBEMBase, 1u);
    EXPECT_EQ(in.device.mDBDeviceId, 2u);
    EXPECT_FALSE(in.device.mbDBIsVisitingDevice);
    EXPECT_EQ(traced("ReadSingleDeviceInfoFromDB::DNDStatus updated"), 1u);

    // Without a login: the phone's own columns, the locale falling back to the default.
    Read out = byCondition("", kPhone1);
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(out.device.mDBEMProfilePkId.isEmpty());
    EXPECT_EQ(static_cast<int>(out.locale), 9);
    EXPECT_FALSE(out.device.mbDBDeviceRestricted);
    EXPECT_FALSE(out.device.mbDNDStatus);

    // The extension-mobility read: the profile's lines on the phone's block.
    CtiDBDeviceInfo device;
    std::vector<CtiDBLineInfo> lines;
    DBLTypeUserLocale locale{};
    CCtiApiPKID cdc, cpc;
    dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    ASSERT_TRUE(procs.ReadDeviceProfileLineInfoFromDB(kPhone2, device, lines, locale, cdc, cpc, c));
    // This has to be an ASSERT, since the next checks index lines[0] and would read past the end
    // of an empty vector.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(std::string(lines[0].mLineInfo.lineDir.c_str()), "2001");
    // The sum is 0x80000901: the high bit, 0x101 from 1 + 256, and 0x800 from 2 << 10. The shifted
    // 2 equals the mDBDeviceId checked for this phone above.
    EXPECT_EQ(lines[0].mLineInfo.lineIdNumber, 0x80000000u + 1 + 256 + (2u << 10));
    EXPECT_EQ(static_cast<int>(locale), 3);
    EXPECT_TRUE(device.mbDNDStatus);
    EXPECT_TRUE(device.mbDBDeviceRestricted);
    EXPECT_EQ(device.mDBMaxCallsSupported, 4u);
    EXPECT_TRUE(device.mDBLoginUserId == L"emuser");
    EXPECT_EQ(traced("ReadDeviceProfileInfoFromDB::DNDStatus updated"), 1u);
    // A phone without an extension-mobility row is not read this way.
    EXPECT_FALSE(procs.ReadDeviceProfileLineInfoFromDB(kPhone1, device, lines, locale, cdc, cpc, c));
    EXPECT_EQ(traced("ReadDeviceProfileLineInfoForEMDeviceFromDB ::zero rows returned in query"), 1u);
}

// The key may be a profile or a phone. A profile's change is passed on to the phones logged in
// with it, and a phone's own change counts only while nobody is logged in there.
TEST_P(DeviceReads, DndChangesReachThePhonesTheyConcern)
{
    // A second phone logged in with the same profile makes one profile key yield two devices.
    execAll({"INSERT INTO Device (pkid, Name, tkModel, AllowHotelingFlag) VALUES ('d3', 'SEP3', 7, 1)",
          "INSERT INTO ExtensionMobilityDynamic (pkid, fkDevice, fkDevice_CurrentLoginProfile) VALUES ('emd3', 'd3', '" +
              std::string(kProfile) + "')"});
    struct { const char* key; bool result; std::vector<std::string> devices; } cases[] = {
        {kProfile, true, {std::string(kPhone2) + "=SEP000000001002", "d3=SEP3"}},
        {kPhone1, true, {std::string(kPhone1) + "=SEP000000001001"}},
        {kPhone2, false, {"kept=kept"}},   // its profile's change is the one that counts
        {"no-such", false, {"kept=kept"}},
    };
    for (const auto& c : cases) {
        // The list starts with an entry of its own, which tells two outcomes apart: a successful
        // read replaces the contents, and the failing keys in this table leave them alone.
        std::vector<CtiDbDNDInfo> list{CtiDbDNDInfo{"kept", "kept"}};
        EXPECT_EQ(procs.ReadDNDInfoForChangeNotify(c.key, list), c.result) << c.key;
        std::vector<std::string> got;
        for (const auto& d : list) got.push_back(std::string(d.mDevicePkid.c_str()) + "=" + d.mDeviceName.c_str());
        // Sorting makes the comparison independent of the order in which the rows arrive.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.devices) << c.key;
    }
    // With no login left, the profile is still a known device but concerns no phone. The call
    // returns false here too, yet it empties the list, unlike the failures above.
    execAll({"UPDATE ExtensionMobilityDynamic SET fkDevice_CurrentLoginProfile = NULL"});
    std::vector<CtiDbDNDInfo> list{CtiDbDNDInfo{"kept", "kept"}};
    EXPECT_FALSE(procs.ReadDNDInfoForChangeNotify(kProfile, list));
    EXPECT_TRUE(list.empty());

    dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    CtiDBDeviceInfo device;
    // Preset to true, because a failed status read must keep the earlier value and a default of
    // false would not show that.
    device.mbDNDStatus = true;
    EXPECT_FALSE(procs.ReadDNDStatus(c, "no-such", device));
    EXPECT_TRUE(device.mbDNDStatus);
}

TEST_P(DeviceReads, ProfilesAndTheirLogins)
{
    CCtiApiPKID key = kProfile;
    CCtiApiDeviceName name;
    EXPECT_TRUE(procs.ReadProfileNameFromDB(key, name));
    EXPECT_EQ(std::string(name.c_str()), "EMProfile_alice");
    EXPECT_TRUE(procs.IsDeviceProfile(kProfile));
    EXPECT_FALSE(procs.IsDeviceProfile(kPhone1));

    std::vector<CtiDBDeviceInfoLite> phones;
    EXPECT_TRUE(procs.ReadDeviceListForProfileFromDB(kProfile, phones));
    ASSERT_EQ(phones.size(), 1u);
    EXPECT_EQ(std::string(phones[0].mDBDeviceName.c_str()), "SEP000000001002");
    EXPECT_TRUE(phones[0].mDBLoginUserId == L"emuser");

    dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    bool isProfile = false;
    EXPECT_FALSE(procs.ReadDeviceNameIfNotProfile(c, kProfile, isProfile, name));
    EXPECT_TRUE(isProfile);
    // Phone 2 is refused as well, but for its login and not for being a profile. Resetting the
    // flag first shows that this call does not set it, so a caller can tell the two refusals
    // apart.
    isProfile = false;
    EXPECT_FALSE(procs.ReadDeviceNameIfNotProfile(c, kPhone2, isProfile, name));
    EXPECT_FALSE(isProfile);
    EXPECT_TRUE(procs.ReadDeviceNameIfNotProfile(c, kPhone1, isProfile, name));
    EXPECT_EQ(std::string(name.c_str()), "SEP000000001001");
    EXPECT_TRUE(procs.IsEMActive(c, kPhone2));
    EXPECT_FALSE(procs.IsEMActive(c, kPhone1));
    EXPECT_TRUE(procs.IsDeviceCTIMonitored(kPhone1));
    EXPECT_FALSE(procs.IsDeviceCTIMonitored(kProfile));

    // The change of a phone with its user's key reads the login, then the profile's status.
    CtiDBDeviceInfo device;
    DBLTypeUserLocale locale{};
    EXPECT_TRUE(procs.ReadDeviceInfoFromDB(kPhone2, "5a1b6f00-0d04-4000-8000-000000000001", device, locale));
    EXPECT_EQ(std::string(device.mDBEMProfilePkId.c_str()), kProfile);
    EXPECT_EQ(static_cast<int>(locale), 3);
    EXPECT_TRUE(device.mbDNDStatus);
    CtiDBDeviceInfo plain;
    // The text NULL in place of a user key means that no login is read, so the profile key stays
    // empty. This read adds no status trace either, which keeps the count below at 1.
    EXPECT_TRUE(procs.ReadDeviceInfoFromDB(kPhone1, "NULL", plain, locale));
    EXPECT_TRUE(plain.mDBEMProfilePkId.isEmpty());
    EXPECT_EQ(traced("newReadDeviceInfoFromDB - ReadDNDStatus returned SUCCESS"), 1u);
}

// Each value contains a quote that would end a string literal if it were pasted into the
// statement. The condition would then hold for every row, and reads that should find nothing would
// return a device.
TEST_P(DeviceReads, NamesAndKeysThatLookLikeSqlStayValues)
{
    const char* hostile = "x' OR '1'='1";
    EXPECT_FALSE(byCondition(hostile, hostile).ok);
    // One matching condition is enough: the name finds phone 1 although the pkid matches nothing.
    Read byName = byCondition("SEP000000001001", hostile);
    EXPECT_TRUE(byName.ok);
    EXPECT_EQ(std::string(byName.device.mDBpkID.c_str()), kPhone1);

    CtiDBDeviceInfo device;
    // The reverse case: the pkid finds the row, and the stored name then overwrites the one passed
    // in.
    device.mDBDeviceName = hostile;
    device.mDBpkID = kPhone1;
    bool intercom = false;
    DBLTypeUserLocale locale{};
    _DBLTypeIPAddressingMode_ mode = IPADDRESSINGMODE_IPV4_ONLY;
    _DBLTypeDNDOption_ dnd = DND_OPTION_RINGER_OFF;
    EXPECT_TRUE(procs.ReadDeviceInfoByDeviceNameOrPkid(device, intercom, locale, mode, dnd));
    EXPECT_EQ(std::string(device.mDBDeviceName.c_str()), "SEP000000001001");

    std::vector<CtiLineData> lines;
    // A profile without lines is not a failure, so the result is true with an empty list.
    EXPECT_TRUE(procs.ReadProfileLineInfoFromDB(hostile, lines));
    EXPECT_TRUE(lines.empty());
    // A quote that broke the syntax of a statement would appear here as a traced exception, even
    // where the read merely returned false.
    EXPECT_EQ(traced("SQLException"), 0u);
}

// TEST_P bodies run only for suites that are instantiated with parameters, so a new fixture needs
// a line like this one.
PLEXOR_INSTANTIATE_BACKENDS(DeviceReads);

} // namespace
