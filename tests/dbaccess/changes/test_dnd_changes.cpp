// Do-not-disturb states of devices and profiles, and the option of common
// phone profiles, changed in the database as the cache hears them.

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include <set>

#include "signals/SignalsChangeNotifyDevices.h"

namespace dbchanges {
namespace {

// Checks how do-not-disturb changes reach the cache, from a phone's own row, from a profile's row
// and from a common phone profile. The live tests change rows through the shared fixture, then
// compare the notices with the number of logged-in phones or with the new option. A profile's
// change is spread over several notices, which counts() reduces to their sizes. The closing test
// feeds records directly, because it needs status texts and actions that an ordinary update would
// not produce.
const char* const kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";
// Key of the DNDDynamic row, not of the phone. Tests update by this key and expect the notice to
// name the phone's key.
const char* const kPhone1Dnd = "5a1b6f00-0d06-4000-8000-000000000001";
const char* const kProfile = "5a1b6f00-0007-4000-8000-000000000101";
const char* const kProfileDnd = "5a1b6f00-0d06-4000-8000-000000000101";
const char* const kCpc = "5a1b6f24-0002-4000-8000-000000000001";

std::vector<uint32_t> counts(const Probe& p)
{
    std::vector<uint32_t> out;
    for (const auto* n : p.all<CtiDbDeviceDNDStatusChangeNotify>()) out.push_back(n->mCount);
    return out;
}

class DndChanges : public LiveChanges {};

TEST_P(DndChanges, APhonesStatusChangeNamesThePhone)
{
    ASSERT_NO_FATAL_FAILURE(change("UPDATE DNDDynamic SET DNDStatus = TRUE WHERE pkid = ?", {kPhone1Dnd}));
    const auto& n = cacheProcess.only<CtiDbDeviceDNDStatusChangeNotify>();
    EXPECT_TRUE(n.mbDNDStatus);
    ASSERT_EQ(n.mCount, 1u);
    EXPECT_STREQ(n.mDNDInfo[0].mDevicePkid.c_str(), kPhone1);
    EXPECT_STREQ(n.mDNDInfo[0].mDeviceName.c_str(), "SEP000000001001");
    EXPECT_EQ(n.mSenderPid, dbPid);
}

TEST_P(DndChanges, AProfilesStatusReachesItsLoggedInPhonesInNoticesOfAHundred)
{
    // The seeded profile is logged in on phone 1002 alone: clear that login.
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM ExtensionMobilityDynamic"));
    // Read after the logins are deleted, so that only the status update counts towards the extra
    // success.
    const size_t ok = succeeded();
    ASSERT_NO_FATAL_FAILURE(change("UPDATE DNDDynamic SET DNDStatus = FALSE WHERE pkid = ?", {kProfileDnd}));
    EXPECT_EQ(succeeded(), ok + 1);
    // With nobody logged in the change succeeds but sends nothing, not even a notice with no
    // entries.
    EXPECT_EQ(cacheProcess.count(), 0u);

    struct Step {
        int added;
        std::vector<uint32_t> counts;
    };
    // The first number is how many phones are added, not the total. Totals run 100, 101, 250,
    // which gives one exactly full notice, one full notice plus a single phone, and two full
    // notices plus 50.
    const Step steps[] = {{100, {100}}, {1, {100, 1}}, {149, {100, 100, 50}}};
    // Matches the FALSE written above. Flipping it before each update gives TRUE, FALSE, TRUE, so
    // every step is a real change of status.
    bool status = false;
    int total = 0;
    for (const Step& s : steps) {
        // The running total goes into the prefix, giving P0-, P100- and P101-, so that names of
        // different batches can't collide.
        ASSERT_NO_FATAL_FAILURE(addLoggedInPhones(kProfile, s.added, "P" + std::to_string(total) + "-"));
        total += s.added;
        SCOPED_TRACE(total);
        status = !status;
        ASSERT_NO_FATAL_FAILURE(
            change("UPDATE DNDDynamic SET DNDStatus = ? WHERE pkid = ?", {status ? 1 : 0, kProfileDnd}));
        EXPECT_EQ(counts(cacheProcess), s.counts);
        std::set<std::string> names;
        for (const auto* n : cacheProcess.all<CtiDbDeviceDNDStatusChangeNotify>()) {
            EXPECT_EQ(n->mbDNDStatus, status);
            for (uint32_t i = 0; i < n->mCount; ++i) names.insert(n->mDNDInfo[i].mDeviceName.c_str());
            // Slots past mCount must be empty, so leftovers from a fuller notice would show up
            // here.
            for (size_t i = n->mCount; i < kCtiMaxNoticeEntries; ++i) EXPECT_TRUE(n->mDNDInfo[i].mDevicePkid.isEmpty());
        }
        // A set drops repeats, so a size equal to the total means that each phone was named and
        // none took the place of another.
        EXPECT_EQ(names.size(), static_cast<size_t>(total));
    }
}

TEST_P(DndChanges, ACommonPhoneProfileSendsItsOptionOnlyWhenTheOptionChanged)
{
    struct Case {
        const char* sql;
        bool sends;
        int option;
        const char* action;
    };
    // The cases depend on their order, as each works on the row the previous one left. The second
    // expects a notice for option 0, so the row must start with another option. The delete reports
    // 1, the last value held, and the insert then uses the same key again.
    const Case cases[] = {
        {"UPDATE CommonPhoneConfig SET Name = 'Renamed' WHERE pkid = ?", false, 0, ""},
        {"UPDATE CommonPhoneConfig SET tkDNDOption = 0 WHERE pkid = ?", true, 0, "U"},
        {"UPDATE CommonPhoneConfig SET tkDNDOption = 1 WHERE pkid = ?", true, 1, "U"},
        {"DELETE FROM CommonPhoneConfig WHERE pkid = ?", true, 1, "D"},
        {"INSERT INTO CommonPhoneConfig (pkid, Name, tkDNDOption) VALUES (?, 'Again', 2)", true, 2, "I"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const size_t ok = succeeded();
        ASSERT_NO_FATAL_FAILURE(change(c.sql, {kCpc}));
        EXPECT_EQ(succeeded(), ok + 1);
        if (!c.sends) {
            EXPECT_EQ(cacheProcess.count(), 0u);
            continue;
        }
        const auto& n = cacheProcess.only<CtiDbChangeCPCChangedNotify>();
        EXPECT_STREQ(n.mCPCPkid.c_str(), kCpc);
        EXPECT_EQ(static_cast<int>(n.mDNDOption), c.option);
        EXPECT_EQ(n.mActionItem, c.action);
    }
}

PLEXOR_INSTANTIATE_BACKENDS(DndChanges);

TEST_P(ChangeTaskTest, DndStatusTextsAndActionsTheHandlerDoesNotActOn)
{
    auto row = [](const char* device, const char* status) {
        return Image{{"pkid", "d"}, {"fkdevice", device}, {"dndstatus", status}};
    };
    struct Case {
        const char* name;
        const char* action;
        Image before, after;
        bool succeeds;
    };
    // No case may send a notice. The texts t and T mean the same status, and true to f is not
    // treated as a change either. The outcomes differ by handler: an unknown action succeeds for
    // the status table but fails for the common phone profile.
    const Case cases[] = {
        {"t to T", "U", row(kPhone1, "t"), row(kPhone1, "T"), true},
        {"true to f", "U", row(kPhone1, "true"), row(kPhone1, "f"), true},
        {"devices that cannot be read", "U", row("no-such-device", "f"), row("no-such-device", "t"), false},
        {"insert", "I", row(kPhone1, "f"), row(kPhone1, "t"), true},
        {"delete", "D", row(kPhone1, "f"), row(kPhone1, "t"), false},
        {"unknown action", "X", row(kPhone1, "f"), row(kPhone1, "t"), true},
        {"option action X", "X", row(kPhone1, "f"), row(kPhone1, "t"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name picks the table: a name that starts with option goes to commonphoneconfig.
        // Renaming a case can therefore change what it tests.
        const char* table = std::string(c.name).starts_with("option") ? "commonphoneconfig" : "dnddynamic";
        const int ok = log->count(" ProcessDbChanges returned SUCCESS");
        ASSERT_NO_FATAL_FAILURE(feed(record(table, c.action, now(), &c.before, &c.after)));
        EXPECT_EQ(log->count(" ProcessDbChanges returned SUCCESS"), ok + (c.succeeds ? 1 : 0));
    }
    // Each handler traces its own name, so these two lines show that both X records reached the
    // handler they were meant for.
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForDeviceDND Unknown Change Action X"), 1);
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForCPC Unknown Change Action X"), 1);
    ASSERT_NO_FATAL_FAILURE(settle());
    // Nothing was cleared during the loop, so this zero covers all the cases together.
    EXPECT_EQ(cacheProcess.count(), 0u);
}

}  // namespace
}  // namespace dbchanges
