// Voice-messaging pilots and profiles changed in the database, as the cache
// hears them.

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include "signals/SignalsChangeNotifyLines.h"

namespace dbchanges {
namespace {

// The profile test expects kProfile to point at this pilot and the pilot to have the number 5000.
const char* const kPilot = "5a1b6f22-0002-4000-8000-000000000001";
const char* const kProfile = "5a1b6f22-0003-4000-8000-000000000001";

class VoiceMessagingChanges : public LiveChanges {};

// The cases build on each other: 5001 is new and is sent; the same 5001 again is no change and
// sends nothing; the text "null" is a change, but goes out as an empty number.
TEST_P(VoiceMessagingChanges, APilotsNewNumberIsSentAndNullIsNoNumber)
{
    struct Case {
        const char* number;
        bool sends;
        const char* sent;
    };
    const Case cases[] = {{"5001", true, "5001"}, {"5001", false, ""}, {"null", true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Each update adds one success, also the repeated number: sending nothing is a normal
        // result and not an error.
        const size_t ok = succeeded();
        ASSERT_NO_FATAL_FAILURE(
            change("UPDATE VoiceMessagingPilot SET DirectoryNumber = ? WHERE pkid = ?", {c.number, kPilot}));
        EXPECT_EQ(succeeded(), ok + 1);
        if (!c.sends) {
            EXPECT_EQ(cacheProcess.count(), 0u);
            continue;
        }
        const auto& n = cacheProcess.only<CtiDbVMPilotInfoChangedNotify>();
        EXPECT_STREQ(n.mVMPilotPkid.c_str(), kPilot);
        EXPECT_STREQ(n.mVMPilotDir.c_str(), c.sent);
    }
    // Only updates are handled for pilots. The insert and the delete below each count as a
    // failure, hence the 2, and neither reaches the cache.
    const size_t bad = failed();
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO VoiceMessagingPilot (pkid, DirectoryNumber) VALUES ('p2', '6000')"));
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM VoiceMessagingPilot WHERE pkid = 'p2'"));
    EXPECT_EQ(failed(), bad + 2);
    EXPECT_EQ(cacheProcess.count(), 0u);
}

// A new name alone sends nothing, while a changed default flag sends the complete profile. Its row
// holds just the pilot's pkid, so the number 5000 has to be fetched from the pilot.
TEST_P(VoiceMessagingChanges, AProfileIsSentWithItsPilotsNumberWhenItsPilotOrDefaultFlagChanged)
{
    struct Case {
        const char* sql;
        bool sends;
        bool isDefault;
    };
    // Order matters: the flag goes to FALSE and then back to TRUE, so the last update is a real
    // change. Swapped, the first would set the flag to the value it is restored to here.
    const Case cases[] = {
        {"UPDATE VoiceMessagingProfile SET Name = 'Renamed_VM' WHERE pkid = ?", false, false},
        {"UPDATE VoiceMessagingProfile SET IsDefault = FALSE WHERE pkid = ?", true, false},
        {"UPDATE VoiceMessagingProfile SET IsDefault = TRUE WHERE pkid = ?", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_NO_FATAL_FAILURE(change(c.sql, {kProfile}));
        if (!c.sends) {
            EXPECT_EQ(cacheProcess.count(), 0u);
            continue;
        }
        const auto& n = cacheProcess.only<CtiDbVMProfileInfoChangedNotify>();
        EXPECT_STREQ(n.mVMProfilePkid.c_str(), kProfile);
        EXPECT_STREQ(n.mVMPilotPkid.c_str(), kPilot);
        EXPECT_STREQ(n.mVMPilotDir.c_str(), "5000");
        EXPECT_EQ(n.mbDefault, c.isDefault);
        // The same signal class announces changed, added and deleted profiles; this flag alone
        // marks the deletion.
        EXPECT_FALSE(n.mbDeleteAction);
    }

    // Counts every line with "ERROR" in it, so the insert must not log an error of whatever kind,
    // not just no failed record.
    const size_t errors = log->count("ERROR");
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO VoiceMessagingProfile (pkid, Name, fkVoiceMessagingPilot, IsDefault) "
                                   "VALUES ('vm2', 'Second_VM', ?, FALSE)",
                                   {kPilot}));
    EXPECT_EQ(log->count("ERROR"), errors);
    const auto& added = cacheProcess.only<CtiDbVMProfileInfoChangedNotify>();
    EXPECT_STREQ(added.mVMProfilePkid.c_str(), "vm2");
    EXPECT_STREQ(added.mVMPilotDir.c_str(), "5000");
    EXPECT_FALSE(added.mbDeleteAction);

    // The deleted row pointed at kPilot, yet the signal has an empty pilot and number and a false
    // default flag. A receiver has to find the profile by its own pkid.
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM VoiceMessagingProfile WHERE pkid = 'vm2'"));
    const auto& deleted = cacheProcess.only<CtiDbVMProfileInfoChangedNotify>();
    EXPECT_STREQ(deleted.mVMProfilePkid.c_str(), "vm2");
    EXPECT_STREQ(deleted.mVMPilotPkid.c_str(), "");
    EXPECT_STREQ(deleted.mVMPilotDir.c_str(), "");
    EXPECT_FALSE(deleted.mbDefault);
    EXPECT_TRUE(deleted.mbDeleteAction);
}

PLEXOR_INSTANTIATE_BACKENDS(VoiceMessagingChanges);

// Feeds hand-made records instead of running SQL, since these values are ones the columns would
// not give.
TEST_P(ChangeTaskTest, VoiceMessagingTextsNoColumnHolds)
{
    // 60 digits go in and the first 49 come out; the rest is cut off without a failure.
    const std::string sixty(60, '7');
    const Image oldPilot = {{"pkid", kPilot}, {"directorynumber", "5000"}};
    const Image longPilot = {{"pkid", kPilot}, {"directorynumber", sixty}};
    ASSERT_NO_FATAL_FAILURE(feed(record("voicemessagingpilot", "U", now(), &oldPilot, &longPilot)));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(std::string(cacheProcess.only<CtiDbVMPilotInfoChangedNotify>().mVMPilotDir.c_str()), sixty.substr(0, 49));

    // "T" is no default; a pilot that cannot be read sends nothing and succeeds.
    const Image upper = {{"pkid", "vm3"}, {"fkvoicemessagingpilot", kPilot}, {"isdefault", "T"}};
    // Has the lower-case "t", so if this profile were sent in spite of its pilot, its pkid and
    // default flag would both differ from those expected below.
    const Image stray = {{"pkid", "vm4"}, {"fkvoicemessagingpilot", "no-such-pilot"}, {"isdefault", "t"}};
    // Removes the pilot's signal, so that what is read below comes from the two profile records.
    clearReceived();
    ASSERT_NO_FATAL_FAILURE(feed(record("voicemessagingprofile", "I", now(), nullptr, &upper)));
    // Read between the two records, so that the one added success belongs to the profile without a
    // readable pilot.
    const int ok = log->count(" ProcessDbChanges returned SUCCESS");
    ASSERT_NO_FATAL_FAILURE(feed(record("voicemessagingprofile", "I", now(), nullptr, &stray)));
    EXPECT_EQ(log->count(" ProcessDbChanges returned SUCCESS"), ok + 1);
    // Gives a signal for vm4 the time to show up before the received ones are examined.
    ASSERT_NO_FATAL_FAILURE(settle());
    const auto& n = cacheProcess.only<CtiDbVMProfileInfoChangedNotify>();
    EXPECT_STREQ(n.mVMProfilePkid.c_str(), "vm3");
    EXPECT_FALSE(n.mbDefault);

    // Here an unknown action is a failure, whereas the processconfig handler takes "X" as a
    // success.
    const int bad = log->count(" ERROR: ProcessDbChanges returned FAILURE");
    ASSERT_NO_FATAL_FAILURE(feed(record("voicemessagingprofile", "X", now(), &upper, &upper)));
    EXPECT_EQ(log->count(" ERROR: ProcessDbChanges returned FAILURE"), bad + 1);
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForVoiceMessagingProfile Unknown Change Action X"), 1);
}

}  // namespace
}  // namespace dbchanges
