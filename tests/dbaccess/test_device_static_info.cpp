// The device static information read from the product-feature catalogue:
// only CTI-controllable kinds are kept, CTI ports and route points are keyed
// with protocol 0, and the facade's lookups take the CTI protocol.

#include <gtest/gtest.h>

#include "dbaccess/cache/DeviceLineCache.h"
#include "tests/db/DbTestFixture.h"

namespace {

class DeviceStaticInfoTest : public plexor::test::DbTest {
protected:
    void open(const char* prefix)
    {
        openDatabase(prefix);
        bindTrace();
        exec("DELETE FROM ProductSupportsFeature");
    }
    // One catalogue row: model, product, protocol, feature code, param.
    void feature(int model, int product, int protocol, int code, const char* param = "")
    {
        exec("INSERT INTO ProductSupportsFeature (pkid, tkModel, tkDeviceProtocol, tkProduct, tkSupportsFeature, "
             "Param) VALUES (?, ?, ?, ?, ?, ?)",
             {"psf-" + std::to_string(++mRows), model, protocol, product, code, param});
    }
    void model(int number, const char* name, int vtx)
    {
        exec("INSERT INTO TypeModel (enum, Name, tkVtxClass) VALUES (?, ?, ?)", {number, name, vtx});
    }
    int mRows = 0;
};

TEST_P(DeviceStaticInfoTest, KeepsCtiControllableKindsWithTheirFeatures)
{
    open("static");
    model(72, "CTI Port", 4);
    model(500, "Catalogue Phone", 1);
    feature(7, 7, 0, 15);
    feature(7, 7, 0, 30, "4");
    feature(7, 7, 0, 49);
    feature(7, 8, 0, 15);                        // the next product: no call limit
    feature(72, 1, 0, 15);
    feature(72, 1, 11, 15);                      // ports are keyed with protocol 0
    feature(500, 1, 11, 30, "6");
    feature(500, 1, 11, 49);
    feature(500, 1, 11, 72);                     // no code 15: not kept
    feature(500, 2, 11, 15);
    feature(500, 2, 11, 77);
    feature(500, 2, 11, 96);
    feature(500, 2, 11, 16);                     // not a code of the table
    CTILocaleUtil locale(&owner);
    CTIDeviceLineCache cache(&owner, locale, procs);
    ASSERT_TRUE(cache.staticInfo().QueryDeviceStaticInfo());
    const struct {
        uint32_t model, product, protocol;
        bool found;
        const char* name;
        uint32_t vtx, features, maxCalls;
    } cases[] = {
        {7, 7, 0, true, "Demo Phone", 1, CTIControlled | MaxCallLimit | AltScript, 4},
        {7, 8, 0, true, "Demo Phone", 1, CTIControlled, 0},
        {72, 1, 0, true, "CTI Port", 4, CTIControlled, 0},
        {72, 1, 11, false, "", 0, 0, 0},
        {500, 1, 11, false, "", 0, 0, 0},
        {500, 2, 11, true, "Catalogue Phone", 1, CTIControlled | OutboundCallRollOver | ConnectedTransferConference, 0},
        {7, 7, 11, false, "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        DeviceStaticInfo info;
        EXPECT_EQ(cache.staticInfo().GetDeviceStaticInfo(c.model, c.product, c.protocol, info), c.found)
            << c.model << "/" << c.product << "/" << c.protocol;
        EXPECT_EQ(info, (DeviceStaticInfo{c.name, static_cast<DBLTypeVtxClass>(c.vtx), c.features, c.maxCalls}))
            << c.model << "/" << c.product << "/" << c.protocol;
        EXPECT_EQ(cache.IsDeviceCTISupported(c.model, c.product, c.protocol), c.found) << c.model;
    }
    EXPECT_EQ(traced("DeviceStaticInfoUtil::QueryDeviceStaticInfo -  success model=7 prod=7 Proto=0 "
                     "DevTypeName=Demo Phone VTX=1 SupFeature=7 MaxCalls=4"),
              1u);
    EXPECT_EQ(traced("DeviceStaticInfoUtil::GetDeviceStaticInfo model=72 prod=1 Proto=11 NOT SUPPORTED?"), 2u);
    EXPECT_EQ(traced("CTIDeviceLineCache::IsDeviceCTISupported model=72 prod=1 Proto=11 supported=0"), 1u);
    EXPECT_EQ(traced("DeviceStaticInfoUtil::QueryDeviceStaticInfo returned ...1"), 1u);
}

TEST_P(DeviceStaticInfoTest, LookupsCopyOutOnlyOnAHit)
{
    open("staticout");
    feature(7, 7, 0, 15);
    feature(7, 7, 0, 49);
    CTILocaleUtil locale(&owner);
    CTIDeviceLineCache cache(&owner, locale, procs);
    cache.staticInfo().QueryDeviceStaticInfo();
    std::string name = "before";
    DBLTypeVtxClass vtx = VTX_CLASS_GATEWAY;
    CTIDeviceSupportsFeature features = 0x40;
    EXPECT_FALSE(cache.GetDeviceStaticInfo(7, 7, 11, name, vtx, features));
    EXPECT_EQ(name, "before");
    EXPECT_TRUE(cache.GetDeviceStaticInfo(7, 7, ConvertToDBProtocolType(CtiDeviceProtocolType_STATION), name, vtx,
                                          features));
    EXPECT_EQ(name, "Demo Phone");
    EXPECT_EQ(features, static_cast<uint32_t>(CTIControlled | AltScript));
    // The CTI protocol "none" looks up the database's "not specified".
    EXPECT_EQ(ConvertToDBProtocolType(CtiDeviceProtocolType_None), 99u);
}

TEST_P(DeviceStaticInfoTest, AnEmptyCatalogueAnswersEveryLookupNo)
{
    open("staticempty");
    CTILocaleUtil locale(&owner);
    CTIDeviceLineCache cache(&owner, locale, procs);
    EXPECT_TRUE(cache.staticInfo().QueryDeviceStaticInfo());
    EXPECT_FALSE(cache.IsDeviceCTISupported(7, 7, 0));
}

PLEXOR_INSTANTIATE_BACKENDS(DeviceStaticInfoTest);

}  // namespace
