// The user-locale defaults read from both parameter tables, which of them
// counts at each lookup, the locale of a device and its alternate script.

#include <gtest/gtest.h>

#include "db/MmmanService.h"
#include "dbaccess/cache/DeviceStaticInfo.h"
#include "dbaccess/cache/LocaleUtil.h"
#include "tests/db/DbTestFixture.h"

namespace {

const char* const kEnterprise = "00000000-1111-0000-0000-000000000000";
const char* const kNode = "5a1b6f00-0001-4000-8000-000000000001";

// The configured locale lives in a store reached through static functions, so it outlasts any one
// utility object. It is set to 0 before and after each test, which keeps one test's value out of
// the next.
class LocaleUtil : public plexor::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        MmmanService::setEPProcessConfigUserLocale(0);
    }
    void TearDown() override
    {
        MmmanService::setEPProcessConfigUserLocale(0);
        DbTest::TearDown();
    }
    // The default that comes with the database is deleted, so the rows a test writes are the only
    // ones for this parameter in that table.
    void open(const char* prefix)
    {
        openDatabase(prefix);
        bindTrace();
        exec("DELETE FROM ProcessConfigDefaults WHERE ParamName = 'DefaultUserLocale'");
    }
    // Rows of the parameter, in this order, each of a service of its own.
    void configRows(const std::vector<std::string>& values)
    {
        int service = 100;
        // The services count up from 100 to keep the rows distinct, and even ones go to the node,
        // odd ones to the enterprise key. The increment hangs on the comma operator, so it runs
        // after the insert has used the number.
        for (const std::string& v : values)
            exec("INSERT INTO ProcessConfig (pkid, fkProcessNode, tkService, ParamName, ParamValue) VALUES (?, ?, ?, "
                 "'DefaultUserLocale', ?)",
                 {"pc-" + std::to_string(service), service % 2 ? kEnterprise : kNode, service, v}),
                ++service;
    }
    void defaultRows(const std::vector<std::string>& values)
    {
        int service = 100;
        for (const std::string& v : values)
            exec("INSERT INTO ProcessConfigDefaults (pkid, tkService, ParamName, ParamValue) VALUES (?, ?, "
                 "'DefaultUserLocale', ?)",
                 {"pcd-" + std::to_string(service), service, v}),
                ++service;
    }
};

TEST_P(LocaleUtil, DefaultsReadAsCNumbersAndTheLastValidRowWins)
{
    // Numbers follow C notation: 0x10 is 16 and 012 is octal, so 10. A leading space is accepted
    // but a trailing one is not, and after 5 and then "7 " the result is the built-in 1, not the
    // earlier 5. A value from the first table goes to the store and outranks the second table: 16
    // applies, not 5.
    const struct {
        std::vector<std::string> config;
        std::vector<std::string> defaults;
        unsigned store;           // the settings store after the fill
        unsigned epLocale;        // what applies now
    } cases[] = {
        {{"0x10"}, {"5"}, 16, 16},
        {{}, {"012"}, 0, 10},
        {{}, {" 7"}, 0, 7},
        {{"3", "4"}, {}, 4, 4},
        {{}, {"5", "7 "}, 0, 1},      // an illegal later row leaves the built-in default
        {{}, {"abc"}, 0, 1},
        {{}, {""}, 0, 0},             // empty reads as 0 and is valid
    };
    // A database of its own per case, so rows come back in the order written.
    for (const auto& c : cases) {
        open("locale");
        configRows(c.config);
        defaultRows(c.defaults);
        // The previous case may have left its value in the store, 16 after the first one, and it
        // would hide the defaults of this case.
        MmmanService::setEPProcessConfigUserLocale(0);
        CTILocaleUtil util(&owner);
        EXPECT_TRUE(util.InitialiazeLocaleUtil());
        EXPECT_EQ(MmmanService::getEPProcessConfigUserLocale(), c.store) << testing::PrintToString(c.defaults);
        EXPECT_EQ(util.GetEPUserLocale(), c.epLocale) << testing::PrintToString(c.defaults);
    }
    EXPECT_GE(traced("CTILocaleUtil::QueryEPDefaultUserProfile ERROR Illegal Integer value. Name=DefaultUserLocale "
                     "Val=7 "),
              1u);
    EXPECT_GE(traced("CTILocaleUtil::QueryEPDefaultUserLocaleForProcConfig - SQL Query \x96 SELECT * FROM "
                     "ProcessConfig WHERE (ParamName = 'DefaultUserLocale') "),
              1u);
}

TEST_P(LocaleUtil, TheConfiguredDefaultCountsAtEachLookup)
{
    open("localenow");
    configRows({"0x10"});
    defaultRows({"5"});
    CTILocaleUtil util(&owner);
    util.InitialiazeLocaleUtil();
    EXPECT_EQ(util.GetEPUserLocale(), 16u);
    // Clearing the store after the fill shows that the choice is made at each lookup: the answer
    // drops from 16 to 5 without reading the tables again.
    MmmanService::setEPProcessConfigUserLocale(0);
    EXPECT_EQ(util.GetEPUserLocale(), 5u);
    // The first locale that isn't 0 wins: the device's own, then the fallback, then the default
    // that applies now. With both at 0 the answer is 5.
    const struct {
        int locale, fallback, result;
    } cases[] = {{0, 7, 7}, {2, 7, 2}, {0, 0, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(util.GetUserLocale(static_cast<DBLTypeUserLocale>(c.locale), static_cast<DBLTypeUserLocale>(c.fallback)),
                  c.result);
}

TEST_P(LocaleUtil, AlternateScriptsComeOnlyForDevicesThatPreferThem)
{
    open("altscript");
    CTILocaleUtil util(&owner);
    util.InitialiazeLocaleUtil();
    // With no rows in either table the built-in default 1 is what remains.
    EXPECT_EQ(util.GetUserLocale(static_cast<DBLTypeUserLocale>(0), static_cast<DBLTypeUserLocale>(0)), 1);
    // A script needs both the feature and a locale that has one: 14 gives Kanji with the feature
    // and nothing without it.
    const struct {
        uint32_t features;
        int locale;
        const char* script;
    } cases[] = {{AltScript, 14, "Kanji"}, {CTIControlled, 14, ""}, {AltScript, 1, ""}, {AltScript, 3, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(util.GetAltScript(c.features, static_cast<DBLTypeUserLocale>(c.locale)), c.script) << c.locale;
    // Locale 14 is asked for twice but traced once, so a device without the feature is answered
    // before the script lookup.
    EXPECT_EQ(traced("CTILocaleUtil::GetAltScriptFromLocale FOUND Locale=14 AltScript=Kanji"), 1u);
    EXPECT_EQ(traced("CTILocaleUtil::GetAltScriptFromLocale NOT FOUND Locale=3 AltScript="), 1u);
    EXPECT_EQ(traced("CTILocaleUtil::QueryAltScriptInfo returned 1"), 1u);
}

PLEXOR_INSTANTIATE_BACKENDS(LocaleUtil);

}  // namespace
