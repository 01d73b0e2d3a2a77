// Phone templates and buttons changed in the database: the cache gets a
// template's buttons as the database holds them.

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include "signals/SignalsChangeNotifyLines.h"

namespace dbchanges {
namespace {

// Checks which template and button changes make the cache receive a phone template with its
// buttons, and which are only traced. Each case changes rows through SQL, waits until the records
// are handled, and compares the notice with what the database then holds; the last case feeds a
// record whose template does not exist. The notice is for a whole template even when one button
// changed, so a button update has to be traced back to its template.
const char* const kTemplate = "5a1b6f00-0d02-4000-8000-000000000001";
const char* const kButton1 = "5a1b6f00-0d03-4000-8000-000000000001";

class PhoneTemplateChanges : public LiveChanges {};

TEST_P(PhoneTemplateChanges, OnlyAFeatureChangeSendsTheTemplatesButtons)
{
    struct Case {
        const char* sql;
        bool sends;
    };
    // The three updates hit the same button in this order. The label set by the first sends
    // nothing, yet it appears in the notice of the third, which therefore carries the current row
    // and not just the feature that changed.
    const Case cases[] = {
        {"UPDATE PhoneButton SET Label = 'First' WHERE pkid = ?", false},
        {"UPDATE PhoneButton SET Paramn1 = 'x' WHERE pkid = ?", false},
        {"UPDATE PhoneButton SET tkFeature = 2 WHERE pkid = ?", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const size_t ok = succeeded();
        ASSERT_NO_FATAL_FAILURE(change(c.sql, {kButton1}));
        EXPECT_EQ(succeeded(), ok + 1);
        EXPECT_EQ(cacheProcess.count(), c.sends ? 1u : 0u);
    }
    // Reads the notice left by the last row of the table, so that row has to be one that sends.
    const auto& n = cacheProcess.only<CtiDbPhoneTemplateChangeNotify>();
    EXPECT_STREQ(n.mPhoneTemplatePkID.c_str(), kTemplate);
    // Guards the element reads below. Array positions start at 0 while mPBIndex starts at 1, so
    // element 0 holds button 1.
    ASSERT_EQ(n.mPhoneButtons, 2);
    EXPECT_STREQ(n.mPhoneButtonInfo[0].mPBPkid.c_str(), kButton1);
    EXPECT_EQ(n.mPhoneButtonInfo[0].mPBIndex, 1u);
    EXPECT_EQ(n.mPhoneButtonInfo[0].mPBFeature, 2u);
    EXPECT_EQ(n.mPhoneButtonInfo[0].mPBLabel, "First");
    EXPECT_EQ(n.mPhoneButtonInfo[1].mPBFeature, 9u);
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForPhoneButton Db Change Update for ptPkid = "
                         "5a1b6f00-0d02-4000-8000-000000000001 pbPkid = 5a1b6f00-0d03-4000-8000-000000000001"),
              1);

    // Buttons added or removed only trace.
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO PhoneButton (pkid, fkPhoneTemplate, ButtonNum, tkFeature) "
                                   "VALUES ('pb3', ?, 3, 9)",
                                   {kTemplate}));
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM PhoneButton WHERE pkid = 'pb3'"));
    EXPECT_EQ(cacheProcess.count(), 0u);
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForPhoneButton Unknown Change Action I"), 1);
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForPhoneButton Unknown Change Action D"), 1);
}

TEST_P(PhoneTemplateChanges, ANewTemplateIsSentWithAtMost36ButtonsAndADeletedOneByItsKey)
{
    // Taken before the transaction, so that none of its records can be handled before counting
    // starts.
    const size_t before = handled();
    {
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // The template and its 40 buttons are committed together. If the template were committed
        // first, its record could be handled while only some of the buttons were there to be read.
        c.beginTransaction();
        auto t = c.prepareStatement("INSERT INTO PhoneTemplate (pkid, Name, NumOfButtons) VALUES ('pt40', 'Forty', 40)");
        c.executeUpdate(t);
        auto b = c.prepareStatement("INSERT INTO PhoneButton (pkid, fkPhoneTemplate, ButtonNum, tkFeature) "
                                    "VALUES (?, 'pt40', ?, 9)");
        for (int i = 1; i <= 40; ++i) {
            b->setString(1, "pb40-" + std::to_string(i));
            b->setInt(2, i);
            b->executeUpdate();
        }
        c.commitTransaction();
    }
    // One record for the template and 40 for the buttons make 41.
    ASSERT_TRUE(handledMore(before, 41));
    ASSERT_NO_FATAL_FAILURE(settle());
    const auto& n = cacheProcess.only<CtiDbPhoneTemplateChangeNotify>();
    EXPECT_STREQ(n.mPhoneTemplatePkID.c_str(), "pt40");
    // The notice stops at 36 of the 40 buttons, so the last one is element 35 with index 36. The
    // trace of the change itself still shows the template's own figure of 40.
    ASSERT_EQ(n.mPhoneButtons, 36);
    EXPECT_EQ(n.mPhoneButtonInfo[35].mPBIndex, 36u);
    EXPECT_EQ(log->count(" PBIndex="), 36);
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForPhoneTemplate Change is pt40:40:"), 1);

    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO PhoneTemplate (pkid, Name) VALUES ('pt0', 'Empty')"));
    // The read gives a template without buttons one empty record.
    const auto& empty = cacheProcess.only<CtiDbPhoneTemplateChangeNotify>();
    ASSERT_EQ(empty.mPhoneButtons, 1);
    // A count of 1 does not prove that a button exists; the empty key and the feature 0 mark the
    // placeholder record.
    EXPECT_TRUE(empty.mPhoneButtonInfo[0].mPBPkid.isEmpty());
    EXPECT_EQ(empty.mPhoneButtonInfo[0].mPBFeature, 0u);

    // The rename is refused and sends nothing, but it does reach the table, which is why the
    // delete below traces the name Nothing and not Empty.
    ASSERT_NO_FATAL_FAILURE(change("UPDATE PhoneTemplate SET Name = 'Nothing' WHERE pkid = 'pt0'"));
    EXPECT_EQ(cacheProcess.count(), 0u);
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForPhoneTemplate Unknown Change Action U"), 1);

    const size_t ok = succeeded();
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM PhoneTemplate WHERE pkid = 'pt0'"));
    EXPECT_EQ(succeeded(), ok + 1);
    // A deletion has its own notice type, checked here by the template's key.
    EXPECT_STREQ(cacheProcess.only<CtiDbPhoneTemplateDeletedNotify>().mPhoneTemplatePkID.c_str(), "pt0");
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForPhoneTemplate Db Change Delete for phone template pt0 "
                         "name = Nothing"),
              1);
}

PLEXOR_INSTANTIATE_BACKENDS(PhoneTemplateChanges);

TEST_P(ChangeTaskTest, ATemplateThatCannotBeReadSendsNothing)
{
    // The record claims two buttons, but no such template is in the database. The claim is not
    // enough to build a notice from, so nothing is sent although the record counts as a success.
    const Image stray = {{"pkid", "no-such-template"}, {"name", "Gone"}, {"numofbuttons", "2"}};
    const int ok = log->count(" ProcessDbChanges returned SUCCESS");
    ASSERT_NO_FATAL_FAILURE(feed(record("phonetemplate", "I", now(), nullptr, &stray)));
    EXPECT_EQ(log->count(" ProcessDbChanges returned SUCCESS"), ok + 1);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(cacheProcess.count(), 0u);
}

}  // namespace
}  // namespace dbchanges
