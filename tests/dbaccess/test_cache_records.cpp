// The cache records' defaults and copies, the device-name comparison, the
// protocol converters, the guarded copy and the profile line id.

#include <gtest/gtest.h>

#include <cstring>

#include "db/dBProcsDeviceSupport.h"
#include "dbaccess/cache/CacheRecords.h"
#include "dbaccess/cache/DeviceStaticInfo.h"

namespace {

// Records are compared and copied as whole values, so a field without a set default would make
// equality depend on chance.
TEST(CacheRecords, DefaultsAreTheUnknownDeviceAndAnEmptyLine)
{
    const CtiDBAccessDeviceInfo d;
    EXPECT_EQ(d.mDBDeviceType, 255u);
    EXPECT_EQ(d.mProtocol, CtiDeviceProtocolType_STATION);
    EXPECT_EQ(d.mProduct, 38u);
    EXPECT_EQ(d.mDeviceUserLocale, USER_LOCALE_ENGLISH_UNITED_STATES);
    EXPECT_FALSE(d.mDBHotelingFlag || d.mbDBDeviceRestricted || d.mbDNDStatus || d.mDBMismatchedLoginFlag ||
                 d.mbBIBEnabled || d.mbIsVisitingDevice);
    // A line built without arguments must equal one built with empty texts, zeros and false
    // throughout.
    EXPECT_EQ(CtiDBAccessLineInfo(), CtiDBAccessLineInfo({}, {}, {}, {}, 0, 0, 0, 0, 0, {}, {}, false, {}, 0, 0, {},
                                                         {}, {}, 0, {}, 0, {}, {}, {}, {}, {}, {}));
    CtiDBAccessLineInfo line;
    line.mLineDir = "1001";
    // Assigns the line to itself through a reference. A copy that cleared its target first would
    // lose "1001".
    const CtiDBAccessLineInfo& self = line;
    line = self;
    EXPECT_EQ(line.mLineDir, "1001");
}

// The last row differs in length alone: a name that is the start of another does not match it.
TEST(CacheRecords, DeviceNamesMatchInAnyLetterCase)
{
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"SEP000000001001", "sep000000001001", true},
        {"SEP000000001001", "SEP000000001001", true},
        {"SEP000000001001", "SEP000000001002", false},
        {"SEP00000000100", "SEP000000001001", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTIDB_DeviceNameEq()(c.a, c.b), c.equal) << c.a << " " << c.b;
        // Equal names must also hash alike, or a map would look for the second spelling in the
        // wrong place. Unequal names may share a hash, so nothing is asked of them.
        if (c.equal) {
            EXPECT_EQ(CTIDB_DeviceNameHash()(c.a), CTIDB_DeviceNameHash()(c.b)) << c.a;
        }
    }
    CtiHashMap<CTIDB_DeviceName, CTIDB_PkID, CTIDB_DeviceNameHash, CTIDB_DeviceNameEq> names;
    names["SEPAbC"] = "k";
    CTIDB_PkID found;
    EXPECT_TRUE(names.findValue("sepabc", found));
    // The lookup ignores letter case, but the key keeps the spelling it was stored with.
    EXPECT_EQ(names.begin()->first, "SEPAbC");
}

TEST(CacheRecords, ListElementsCompareEveryFieldExactly)
{
    const CtiDBAccessDeviceInfoLite a{"SEP1", "k1", false};
    EXPECT_EQ(a, (CtiDBAccessDeviceInfoLite{"SEP1", "k1", false}));
    EXPECT_NE(a, (CtiDBAccessDeviceInfoLite{"SEP1", "k1", true}));
    // Unlike the name comparison above, equality of list elements is sensitive to letter case.
    EXPECT_NE(a, (CtiDBAccessDeviceInfoLite{"sep1", "k1", false}));
}

// Several codes lead to None: 12 and 99 both do, so 12 cannot be won back. The last loop therefore
// asks for a round trip of 0, 11 and 20 alone.
TEST(CacheRecords, ProtocolsConvertToTheDatabasesCodesAndBack)
{
    const struct {
        DBLTypeDeviceProtocol db;
        CtiDeviceProtocolType cti;
    } toCti[] = {{0, CtiDeviceProtocolType_STATION},
                 {11, CtiDeviceProtocolType_SIP},
                 {20, CtiDeviceProtocolType_CTI_REMOTE_DEVICE},
                 {12, CtiDeviceProtocolType_None},
                 {99, CtiDeviceProtocolType_None}};
    for (const auto& c : toCti) EXPECT_EQ(ConvertToCtiProtocolType(c.db), c.cti) << c.db;
    // The numbers are cast so that values outside the three known protocols can be tried; 0 and 7
    // both become 99.
    const struct {
        uint32_t cti;
        DBLTypeDeviceProtocol db;
    } toDb[] = {{1, 0}, {2, 11}, {3, 20}, {0, 99}, {7, 99}};
    for (const auto& c : toDb) EXPECT_EQ(ConvertToDBProtocolType(static_cast<CtiDeviceProtocolType>(c.cti)), c.db) << c.cti;
    for (DBLTypeDeviceProtocol code : {0u, 11u, 20u})
        EXPECT_EQ(ConvertToDBProtocolType(ConvertToCtiProtocolType(code)), code);
}

TEST(CacheRecords, GuardedCopyTakesNullsAndCounts)
{
    char target[8];
    std::memset(target, 'x', sizeof target);
    // A null source counts as an empty text, and a count of 0 means the whole text with its end.
    ctismartstrcpy(target, nullptr, 0);
    EXPECT_STREQ(target, "");
    ctismartstrcpy(target, "abc", 0);
    EXPECT_STREQ(target, "abc");
    // Filled with 'x' again because the copy before left an end at the fourth byte, which would
    // hide whether the next one writes there.
    std::memset(target, 'x', sizeof target);
    ctismartstrcpy(target, "abcdef", 3);
    EXPECT_EQ(std::string(target, 4), "abcx");   // no end added at the count
    ctismartstrcpy(nullptr, "abc", 0);            // nothing happens
}

TEST(CacheRecords, ProfileLineIdsCountIntercomLinesDown)
{
    // The cache passes its line usage (1 intercom, 0 other), the procedures
    // the pattern usage (13 intercom).
    EXPECT_EQ(dbdev::profileLineId(3, 2, 5, 0), 0x80000000u + 5 * 1024 + 2 * 256 + 3);
    // An intercom line counts down from 255: index 3 gives 252, added to 5 * 1024 = 5120 and 2 *
    // 256 = 512. Regular lines count up from below, in the same range of 256.
    EXPECT_EQ(dbdev::profileLineId(3, 2, 5, kIntercomLineUsage), 0x80000000u + 5 * 1024 + 2 * 256 + (255 - 3));
    EXPECT_EQ(dbdev::profileLineId(3, 2, 5, kIntercomPatternUsage), 0x80000000u + 5 * 1024 + 2 * 256 + (255 - 3));
    // 0x200000 * 1024 is 0x80000000; added to the base it makes 2 to the 32nd, which wraps to 0
    // and leaves the index 1.
    EXPECT_EQ(dbdev::profileLineId(1, 0, 0x200000, 0), 1u);   // wraps in 32 bits
}

TEST(CacheRecords, LineFromAProcedureRecordMarksIntercomLines)
{
    CtiDBLineInfo element;
    element.mLinePkid = "np1";
    element.mLineInfo.lineDir = "1001";
    // The pattern usage 13 becomes the cache's line usage 1; the 2 set further down becomes 0.
    element.mLineInfo.dnUsage = 13;
    element.mLineInfo.lineNPIndex = 2;
    element.mLineInfo.lineVMProfile = "NULL";
    const CtiDBAccessLineInfo line = lineRecordFrom(element);
    EXPECT_EQ(line.mNumPlanPkid, "np1");
    EXPECT_EQ(line.mDNUsage, 1u);
    EXPECT_TRUE(line.isIntercom());
    EXPECT_EQ(line.mVMProfilePkid, "NULL");
    element.mLineInfo.dnUsage = 2;
    EXPECT_EQ(lineRecordFrom(element).mDNUsage, 0u);
}

TEST(CacheRecords, CatalogueCodesSetTheirFeatureBits)
{
    // Each feature has a bit of its own, so the results can be joined with "or". The last row
    // shows a code without a feature, which gives 0.
    const struct {
        int32_t code;
        uint32_t bit;
    } cases[] = {{15, 0x01}, {49, 0x02}, {30, 0x04}, {72, 0x08}, {96, 0x10}, {77, 0x20}, {16, 0}};
    for (const auto& c : cases) EXPECT_EQ(static_cast<uint32_t>(DeviceStaticInfoUtil::featureOfCode(c.code)), c.bit) << c.code;
}

}  // namespace
