// Line reads of devices and profiles on both drivers: CTI line ids, line
// instances from phone templates, pickup groups of lines.

#include <gtest/gtest.h>

#include "db/dBProcs.h"
#include "tests/db/DeviceDbFixture.h"

using namespace devicetest;

namespace {

// Ids of plain profile lines count up from here with the line index, those of intercom lines count
// down from kTop, so the two kinds share a range of 256 from opposite ends.
constexpr uint32_t kBottom = 0x80000000u;
constexpr uint32_t kTop = 0x800000FFu;

// Device d5 (CTI id 5) with a line of its own; profile p5 logged in on it
// with plain lines 1-3, an intercom line of d5 at index 4, an intercom line
// of another device at 5 and a number of backslashes only at 6.
class DeviceLines : public DeviceDb {
protected:
    void SetUp() override
    {
        DeviceDb::SetUp();
        // The profile has the CTI id 50 and the device has 5. The expected ids are built from 5,
        // so a read that took the profile's own id would fail.
        std::vector<std::string> s = {
            "INSERT INTO Device (pkid, Name, tkModel, tkProduct, CtiID, AllowHotelingFlag) VALUES ('d5', 'SEP5', 7, 7, 5, 1)",
            "INSERT INTO Device (pkid, Name, tkModel, tkClass, tkDeviceProfile, CtiID) VALUES ('p5', 'EMP5', 7, 254, 1, 50)",
            "INSERT INTO ExtensionMobilityDynamic (pkid, fkDevice, fkDevice_CurrentLoginProfile, CtiIDBase) VALUES "
            "('emd5', 'd5', 'p5', 0)",
        };
        struct { const char* key; const char* dn; int usage; const char* intercomDefault; const char* device; int index; }
        lines[] = {
            {"n1", "\\+1551", 2, nullptr, "p5", 1}, {"n2", "5552", 2, nullptr, "p5", 2},
            {"n3", "5553", 2, nullptr, "p5", 3},    {"ni", "5559", 13, "d5", "p5", 4},
            {"nx", "5558", 13, "other", "p5", 5},   {"nb", "\\\\", 2, nullptr, "p5", 6},
            {"n7", "5557", 2, nullptr, "d5", 1},
        };
        for (const auto& l : lines) {
            s.push_back(std::string("INSERT INTO NumPlan (pkid, DNOrPattern, tkPatternUsage, fkDevice_IntercomDefault) "
                                    "VALUES ('") + l.key + "', '" + l.dn + "', " + std::to_string(l.usage) + ", " +
                        (l.intercomDefault ? "'" + std::string(l.intercomDefault) + "'" : std::string("NULL")) + ")");
            // Every mapping stores 777, so a line that shows 777 was read with its stored id, and
            // another value was computed.
            s.push_back(std::string("INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, CtiID) VALUES "
                                    "('m-") + l.key + "', '" + l.device + "', '" + l.key + "', " +
                        std::to_string(l.index) + ", 777)");
        }
        execAll(s);
    }
    static std::string dirs(const std::vector<CtiDBLineInfo>& lines)
    {
        std::string out;
        for (const auto& l : lines) out += std::string(out.empty() ? "" : ",") + l.mLineInfo.lineDir.c_str();
        return out;
    }
};

TEST_P(DeviceLines, ProfileLinesTakeTheirIdsFromTheDeviceDeviceLinesTheStoredOne)
{
    std::vector<CtiLineData> profile;
    ASSERT_TRUE(procs.ReadProfileLineInfoFromDB("d5", profile));
    ASSERT_EQ(profile.size(), 4u);   // the other device's intercom line and the empty number are left out
    const uint32_t block = 5u << 10;
    struct { const char* dir; uint32_t id; uint32_t instance; uint32_t usage; } expected[] = {
        {"+1551", kBottom + block + 1, 1, 0}, {"5552", kBottom + block + 2, 2, 0},
        {"5553", kBottom + block + 3, 3, 0},  {"5559", kTop + block - 4, 3 + 4, 1},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::string(profile[i].lineDir.c_str()), expected[i].dir);
        EXPECT_EQ(profile[i].lineIdNumber, expected[i].id) << expected[i].dir;
        EXPECT_EQ(profile[i].lineInstance, expected[i].instance) << expected[i].dir;
        EXPECT_EQ(profile[i].dnUsage, expected[i].usage) << expected[i].dir;
    }

    dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    std::vector<CtiDBLineInfo> lines;
    ASSERT_TRUE(procs.ReadDeviceProfileLineInfoByDevicePkidFromDB("d5", lines, c));
    // Unlike ReadProfileLineInfoFromDB, this read keeps 5558, the intercom line of the other
    // device; the number made of backslashes is dropped by both.
    EXPECT_EQ(dirs(lines), "+1551,5552,5553,5559,5558");
    EXPECT_EQ(lines[1].mLineInfo.lineIdNumber, kBottom + block + 2);
    EXPECT_EQ(lines[4].mLineInfo.lineIdNumber, kTop + block - 5);

    // The same vector is passed again and the profile's lines are gone from it: a successful read
    // replaces the contents.
    ASSERT_TRUE(procs.ReadDeviceLineInfoByDevicePkidFromDB("d5", lines, c));
    EXPECT_EQ(dirs(lines), "5557");
    EXPECT_EQ(lines[0].mLineInfo.lineIdNumber, 777u);

    // The extension-mobility base moves the block.
    execAll({"UPDATE ExtensionMobilityDynamic SET CtiIDBase = 1 WHERE pkid = 'emd5'"});
    ASSERT_TRUE(procs.ReadLineInfoByDeviceNameOrPkid("SEP5", "d5", lines));
    // A base of 1 adds 256, so this id is 0x80000000 + 2 + 256 + 5120, and the intercom id below
    // moves by the same amount.
    EXPECT_EQ(lines[1].mLineInfo.lineIdNumber, kBottom + 2 + 256 + block);
    EXPECT_EQ(lines[3].mLineInfo.lineIdNumber, kTop - 4 + 256 + block);
}

TEST_P(DeviceLines, TheReadIsChosenByTheLoginAndMissingDevicesAreTraced)
{
    std::vector<CtiDBLineInfo> lines(1);
    execAll({"UPDATE ExtensionMobilityDynamic SET fkDevice_CurrentLoginProfile = NULL WHERE pkid = 'emd5'"});
    ASSERT_TRUE(procs.ReadLineInfoByDeviceNameOrPkid("SEP5", "d5", lines));
    EXPECT_EQ(dirs(lines), "5557");
    dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    // The device still has its extension-mobility row but no login profile: the read succeeds and
    // empties the list.
    EXPECT_TRUE(procs.ReadDeviceProfileLineInfoByDevicePkidFromDB("d5", lines, c));
    EXPECT_TRUE(lines.empty());

    // One record is planted to show that a failed read leaves the list as it was.
    lines.resize(1);
    EXPECT_FALSE(procs.ReadDeviceLineInfoByDevicePkidFromDB("no-such", lines, c));
    EXPECT_FALSE(procs.ReadDeviceProfileLineInfoByDevicePkidFromDB(kPhone1, lines, c));
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(traced("ReadDeviceLineInfoByDevicePkidFromDB ::zero rows returned in query"), 1u);
    EXPECT_EQ(traced("ReadDeviceProfileLineInfoByDevicePkidFromDB ::zero rows returned in query"), 1u);
}

TEST_P(DeviceLines, LinesOfAPickupGroupCarryItsNumber)
{
    dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    std::vector<CtiDBLineInfo> lines;
    ASSERT_TRUE(procs.ReadDeviceLineInfoByDevicePkidFromDB(kPhone1, lines, c));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(std::string(lines[0].mLineInfo.pickupGroupDN.c_str()), "3000");
    EXPECT_EQ(std::string(lines[0].mLineInfo.pickupGroupPartition.c_str()), "Demo_PT");
    EXPECT_EQ(std::string(lines[0].mLineInfo.linePartition.c_str()), "Demo_PT");
    EXPECT_EQ(lines[0].mLineInfo.lineIdNumber, 1025u);
    EXPECT_EQ(lines[0].mLineInfo.lineInstance, 1u);
    EXPECT_EQ(traced("READPICKUPINFO - END - "), 1u);

    // A line count of 0 searches no record.
    lines[0].mLineInfo.pickupGroupDN.reset();
    // The count passed in bounds the search, not the size of the vector, so the one record here
    // keeps its empty pickup number although the call returns true.
    EXPECT_TRUE(procs.ReadCallPickupInfoFromDB(c, kPhone1, lines, 0, false));
    EXPECT_TRUE(lines[0].mLineInfo.pickupGroupDN.isEmpty());

    CtiDBLineInfo single;
    // Planted to show that the partition goes into mLinePartition, while the one inside mLineInfo
    // stays as the caller set it.
    single.mLineInfo.linePartition = "caller's";
    ASSERT_TRUE(procs.ReadSingleLineInfoFromDB("5a1b6f00-0009-4000-8000-000000000001", single));
    EXPECT_EQ(std::string(single.mLinePartition.c_str()), "Demo_PT");
    EXPECT_EQ(std::string(single.mLineInfo.linePartition.c_str()), "caller's");
    EXPECT_EQ(std::string(single.mLineInfo.pickupGroupDN.c_str()), "3000");
    EXPECT_EQ(std::string(single.mLineInfo.lineLabel.c_str()), "1001");
    CtiDBLineInfo untouched;
    untouched.mLinePkid = "mine";
    // An unknown key also returns true and leaves the record alone, so true doesn't mean that a
    // line was found.
    EXPECT_TRUE(procs.ReadSingleLineInfoFromDB("no-such", untouched));
    EXPECT_EQ(std::string(untouched.mLinePkid.c_str()), "mine");
}

// Line instances from a template: (feature of each button) and lines of
// (usage, index), read from the template rows of the database.
class LineInstances : public DeviceDb {};

struct InstanceCase {
    const char* templatePkid;   // "" for none
    std::vector<std::pair<uint32_t, uint32_t>> lines;   // (dnUsage, lineNPIndex)
    // Added to the index of an intercom line when no template is found: 3 + 1 = 4 in the case with
    // an empty key.
    uint32_t highest;
    std::vector<uint32_t> lineDataInstances;   // the profile-line numbering
    // Differs from the list above for a line without a button: this numbering gives 0, the other
    // one the line's own index.
    std::vector<uint32_t> lineInfoInstances;   // the device-line numbering
};

TEST_P(LineInstances, ButtonsNumberLineAndIntercomButtonsInOneSequence)
{
    // Buttons 1, 3 and 5 count as plain line buttons, 2 as an intercom button, and 4 gets no
    // instance. In button order the instances are therefore 1, 2 (intercom), 3 and 4, and the
    // third plain line gets 4.
    execAll({"INSERT INTO PhoneTemplate (pkid, Name) VALUES ('t-95', 'five'), ('t-none', 'no buttons')",
          "INSERT INTO PhoneButton (pkid, fkPhoneTemplate, ButtonNum, tkFeature) VALUES ('b1', 't-95', 1, 9), "
          "('b2', 't-95', 2, 23), ('b3', 't-95', 3, 9), ('b4', 't-95', 4, 5), ('b5', 't-95', 5, 9)"});
    // In the second case index 2 is absent but its button still uses up instance 3, so index 3
    // gets 4. In the fourth, two lines share index 1 and only the first gets the button. A
    // template without buttons adds no offset, unlike a missing one: its intercom line gets 1 or
    // 0, not 4.
    const InstanceCase cases[] = {
        {"t-95", {{0, 1}, {0, 2}, {0, 3}, {1, 1}}, 3, {1, 3, 4, 2}, {1, 3, 4, 2}},
        {"t-95", {{0, 1}, {0, 3}}, 3, {1, 4}, {1, 4}},
        {"t-95", {{0, 1}, {0, 2}, {0, 3}, {0, 4}}, 4, {1, 3, 4, 4}, {1, 3, 4, 0}},
        {"t-95", {{0, 1}, {0, 1}}, 1, {1, 1}, {1, 0}},
        {"", {{1, 1}, {0, 2}}, 3, {4, 2}, {4, 2}},
        {"no-such", {{1, 1}, {1, 2}, {0, 5}}, 5, {6, 7, 5}, {6, 7, 5}},
        {"t-none", {{1, 1}, {0, 2}}, 3, {1, 2}, {0, 0}},
    };
    for (const InstanceCase& c : cases) {
        std::vector<CtiLineData> data;
        std::vector<CtiDBLineInfo> info;
        for (const auto& [usage, index] : c.lines) {
            CtiLineData d;
            d.dnUsage = usage;
            d.lineNPIndex = index;
            // Both methods start from the same record with the instance set to the index, so a
            // difference in the results comes from the methods themselves.
            d.lineInstance = index;
            data.push_back(d);
            info.emplace_back().mLineInfo = d;
        }
        EXPECT_TRUE(procs.UpdateDnResMsgLineInstanceUsingPhoneTemplate(c.templatePkid, data, c.highest));
        EXPECT_TRUE(procs.UpdateLineInstanceUsingPhoneTemplate(c.templatePkid, info, c.highest));
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(data[i].lineInstance, c.lineDataInstances[i]) << c.templatePkid << " line " << i;
            EXPECT_EQ(info[i].mLineInfo.lineInstance, c.lineInfoInstances[i]) << c.templatePkid << " line " << i;
        }
    }

    std::vector<CtiDBPhoneButtonInfo> buttons(1);
    EXPECT_FALSE(procs.ReadPhoneTemplateFromDB("no-such", buttons));
    EXPECT_EQ(buttons.size(), 1u);
    // A template without buttons gives one record with feature 0 and no key, so a size of 1
    // doesn't prove that there is a button. An unknown template returns false instead.
    ASSERT_TRUE(procs.ReadPhoneTemplateFromDB("t-none", buttons));
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].mPBFeature, 0u);
    EXPECT_TRUE(buttons[0].mPBPkid.isEmpty());
}

PLEXOR_INSTANTIATE_BACKENDS(DeviceLines);
PLEXOR_INSTANTIATE_BACKENDS(LineInstances);

} // namespace
