// Application dial rules: matching by length and leading characters, the
// removal and the prefix, priority order, one rule per number, rules that
// cannot be carried out, and the fill from the seeded table.

#include <gtest/gtest.h>

#include "dbaccess/cache/AppDialRules.h"
#include "tests/db/DbTestFixture.h"

namespace {

// {digits to match, begins with, digits to remove, prefix}
ADRInfo rule(int32_t match, const char* begins, int32_t remove, const char* prefix, int32_t priority = 0)
{
    return {"r", begins, match, remove, prefix, priority};
}

TEST(DialRules, OneRuleRewritesOnlyTheNumbersItMatches)
{
    const struct {
        ADRInfo rule;
        const char* number;
        bool applies;
        const char* after;
    } cases[] = {
        {rule(3, "9", 1, ""), "912", true, "12"},
        {rule(3, "9", 1, ""), "812", false, "812"},
        {rule(3, "9", 1, ""), "91", false, "91"},
        {rule(2, "", 0, "+4"), "12", true, "+412"},
        {rule(3, "91", 2, "0"), "912", true, "02"},
        {rule(3, "", 3, "0"), "123", true, "0"},
        {rule(3, "9", 0, ""), "a12", false, "a12"},          // letter case and bytes count
        {rule(2, "123", 0, "x"), "12", false, "12"},         // begins-with longer than the digit count
        {rule(-1, "", 0, "x"), "", false, ""},               // a negative length never matches
        {rule(3, "", -1, "x"), "123", false, "123"},         // cannot remove a negative count
        {rule(3, "", 4, "x"), "123", false, "123"},          // nor more than the number has
    };
    for (const auto& c : cases) {
        std::string number = c.number;
        EXPECT_EQ(CTIADRCache::ApplyOneADR(number, c.rule), c.applies) << c.number;
        EXPECT_EQ(number, c.after) << c.number;
    }
}

CtiADRInfo notice(const char* pkid, int32_t priority, int32_t match, const char* begins, int32_t remove,
                  const char* prefix)
{
    CtiADRInfo r;
    r.mPkid = pkid;
    r.mPriority = priority;
    r.mNumDigitsToMatch = match;
    r.mNumBeginWith = begins;
    r.mNumDigitsToRemove = remove;
    r.mPrefix = prefix;
    return r;
}

TEST(DialRules, RulesAreTriedByPriorityAndOnlyOneApplies)
{
    CtiLogStream trace;
    CTIADRCache cache(trace);
    const CtiADRInfo first = notice("z", 1, 3, "1", 1, "A"), second = notice("a", 2, 3, "", 0, "B");
    const CtiADRInfo unusable = notice("m", 0, 3, "", 7, "C");
    // Whatever the pkids and the order of storing, priority decides; a rule
    // that cannot be carried out lets the next one try.
    for (const auto& rules : {std::vector<CtiADRInfo>{first, second, unusable},
                              std::vector<CtiADRInfo>{unusable, second, first}}) {
        cache.UpdateAppDialRulesCache(rules);
        const struct {
            const char* number;
            bool applied;
            const char* after;
        } cases[] = {{"123", true, "A23"}, {"523", true, "B523"}, {"A23", true, "BA23"}, {"5234", false, "5234"}};
        for (const auto& c : cases) {
            std::string number = c.number;
            EXPECT_EQ(cache.ApplyAppDialRules(number), c.applied) << c.number;
            EXPECT_EQ(number, c.after) << c.number;
        }
    }
    cache.UpdateAppDialRulesCache({});
    std::string number = "123";
    EXPECT_FALSE(cache.ApplyAppDialRules(number));
    EXPECT_EQ(number, "123");
}

TEST(DialRules, EqualPrioritiesKeepTheOrderTheyWereStored)
{
    CtiLogStream trace;
    CTIADRCache cache(trace);
    cache.UpdateAppDialRulesCache({notice("b", 1, 3, "", 0, "first"), notice("a", 1, 3, "", 0, "second")});
    std::string number = "123";
    EXPECT_TRUE(cache.ApplyAppDialRules(number));
    EXPECT_EQ(number, "first123");
}

class DialRulesFill : public plexor::test::DbTest {};

TEST_P(DialRulesFill, LoadsTheRulesOfTheApplicationType)
{
    openDatabase("adr");
    bindTrace();
    exec("INSERT INTO ApplicationDialRule (pkid, Name, NumBeginWith, NumOfDigits, DigitsRemoved, Prefix, Priority, "
         "tkApplicationDialRule) VALUES ('other', 'Other type', '', 4, 0, 'X', 0, 2)");
    CtiLogStream trace;
    trace.mProcessId = SdlProcessId("CTIDbAccess");
    trace.mProcessPtr = &owner;
    CTIADRCache cache(trace);
    ASSERT_TRUE(cache.InitAppDialRulesCache());
    EXPECT_EQ(cache.size(), 2u);
    const struct {
        const char* number;
        const char* after;
    } cases[] = {{"5551234", "91234"}, {"14085550100", "9114085550100"}, {"1234", "1234"}};
    for (const auto& c : cases) {
        std::string number = c.number;
        cache.ApplyAppDialRules(number);
        EXPECT_EQ(number, c.after) << c.number;
    }
    EXPECT_EQ(traced("CTIADRCache::InitAppDialRulesCache - SQL Query isSELECT * FROM applicationdialrule  WHERE "
                     "tkapplicationdialrule = 1 ORDER BY priority"),
              1u);
    EXPECT_EQ(traced("Row ==>  pkid=5a1b6f22-0008-4000-8000-000000000001 name=Local NumBeginWith=555 "
                     "NumDigitsToMatch=7 NumDigitsToRemove=3 Prefix=9 Priority=1"),
              1u);
    EXPECT_EQ(traced("CTIADRCache::InitAppDialRulesCache returned 1"), 1u);
}

TEST_P(DialRulesFill, AFailedReadKeepsNoRulesAndSaysWhy)
{
    openDatabase("adrfail");
    bindTrace();
    exec("DROP TABLE ApplicationDialRule");
    CtiLogStream trace;
    trace.mProcessId = SdlProcessId("CTIDbAccess");
    trace.mProcessPtr = &owner;
    CTIADRCache cache(trace);
    EXPECT_FALSE(cache.InitAppDialRulesCache());
    EXPECT_EQ(traced("CTIADRCache::InitAppDialRulesCache - ERROR SQLException - "), 1u);
    EXPECT_EQ(traced("CTIADRCache::InitAppDialRulesCache returned 0"), 1u);
    std::string number = "5551234";
    EXPECT_FALSE(cache.ApplyAppDialRules(number));
}

PLEXOR_INSTANTIATE_BACKENDS(DialRulesFill);

}  // namespace
