// Users renamed, removed or added, and role maps changed in the database.

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include "signals/SignalsChangeNotifyUsers.h"

namespace dbchanges {
namespace {

const char* const kEndUser = "5a1b6f22-0025-4000-8000-000000000001";
const char* const kAppUser = "5a1b6f00-000a-4000-8000-000000000001";
// The expected trace texts of the role map test spell this pkid out as a literal; change both
// together.
const char* const kRole = "5a1b6f22-0021-4000-8000-000000000001";
const char* const kGroup = "5a1b6f22-0023-4000-8000-000000000002";

// Copies the text out through the wchar_t conversion, so that EXPECT_EQ compares characters and
// not the addresses of two buffers.
std::wstring wide(const CCtiApiLoginUserId& s) { return std::wstring(static_cast<const wchar_t*>(s)); }

// Runs real SQL against the database and lets the change come back as a record, unlike the tests
// below that feed a hand-made one.
class UserChanges : public LiveChangeTaskTest {
protected:
    // Runs one statement and returns when its change has been handled and the signals have
    // settled. It uses fatal assertions, so callers wrap it in ASSERT_NO_FATAL_FAILURE; otherwise
    // they would go on after a failed wait.
    void change(const std::string& sql, const std::vector<plexor::test::Value>& values = {})
    {
        clearReceived();
        // Taken before the statement runs. Taken after it, the change might already be in the
        // count and the wait would look for one more that does not come.
        const size_t before = handled();
        exec(sql, values);
        ASSERT_TRUE(handledMore(before)) << sql;
        ASSERT_NO_FATAL_FAILURE(settle());
    }
};

// Both tables lead to the same signal class; mbEndUser is what tells the receiver which kind of
// user was renamed. The old name has to come from the record, as the row holds the new one by
// then.
TEST_P(UserChanges, ALoginNameChangeOfEitherKindOfUserReachesTheCacheWithBothNames)
{
    struct Case {
        const char* sql;
        const char* pkid;
        bool endUser;
        const wchar_t* oldName;
        const wchar_t* newName;
    };
    const Case cases[] = {
        {"UPDATE EndUser SET UserID = 'jsmith2' WHERE pkid = ?", kEndUser, true, L"jsmith", L"jsmith2"},
        {"UPDATE ApplicationUser SET Name = 'ctiapp2' WHERE pkid = ?", kAppUser, false, L"ctiapp", L"ctiapp2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_NO_FATAL_FAILURE(change(c.sql, {c.pkid}));
        const auto& n = cacheProcess.only<CtiDbChangeUserIdChangedNotify>();
        EXPECT_STREQ(n.mUserPkid.c_str(), c.pkid);
        EXPECT_EQ(n.mbEndUser, c.endUser);
        EXPECT_EQ(wide(n.mOldUserId), c.oldName);
        EXPECT_EQ(wide(n.mNewUserId), c.newName);
        EXPECT_EQ(n.mSenderPid, dbPid);
    }
}

TEST_P(UserChanges, OtherColumnsAndInsertsSendNothingAndADeleteSendsTheOldName)
{
    ASSERT_NO_FATAL_FAILURE(change("UPDATE EndUser SET Status = 2 WHERE pkid = ?", {kEndUser}));
    EXPECT_EQ(cacheProcess.count(), 0u);
    // An insert sends nothing, so the trace line is the proof that it was handled; it says
    // "enduser" for an application user too.
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO ApplicationUser (pkid, Name) VALUES ('au-new', 'newapp')"));
    EXPECT_EQ(cacheProcess.count(), 0u);
    EXPECT_EQ(log->count("CTIDbChangeNotify::processChangeNotificationForEndUser_Add enduser au-new"), 1);
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM ApplicationUser WHERE pkid = 'au-new'"));
    // The row is gone when the signal is built, so the name "newapp" can come only from the old
    // image of the record.
    const auto& removed = cacheProcess.only<CtiDbChangeUserRemovedNotify>();
    EXPECT_STREQ(removed.mUserPkid.c_str(), "au-new");
    EXPECT_EQ(wide(removed.mUserId), L"newapp");
    // Zero over the whole log, which covers the update, the insert and the delete together.
    EXPECT_EQ(log->count(" ERROR: ProcessDbChanges returned FAILURE"), 0);
}

TEST_P(UserChanges, EveryChangeOfARoleMapRecomputesTheRoleOnce)
{
    struct Case {
        const char* sql;
        const char* traced;
    };
    const std::string role(kRole);
    // The update and the delete name the role besides the pkid, so that all three statements take
    // the one parameter kRole. The traced text is the same for each, including the delete, whose
    // role and resource come from the removed row.
    const Case cases[] = {
        {"INSERT INTO FunctionRoleResourceMap (pkid, fkFunctionRole, tkResource, Permission) VALUES ('frr', ?, 2, 1)",
         " functionRole = 5a1b6f22-0021-4000-8000-000000000001 Resource = 2"},
        {"UPDATE FunctionRoleResourceMap SET Permission = 0 WHERE pkid = 'frr' AND fkFunctionRole = ?",
         " functionRole = 5a1b6f22-0021-4000-8000-000000000001 Resource = 2"},
        {"DELETE FROM FunctionRoleResourceMap WHERE pkid = 'frr' AND fkFunctionRole = ?",
         " functionRole = 5a1b6f22-0021-4000-8000-000000000001 Resource = 2"},
    };
    // A running total, since the three traced texts are equal: 1 after the insert, 2 after the
    // update, 3 after the delete. A role recomputed twice for one change would put the count
    // ahead.
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_NO_FATAL_FAILURE(change(c.sql, {kRole}));
        EXPECT_EQ(log->count("CTIDbChangeNotify::processDbChangeForFunctionRoleResourceMap" + std::string(c.traced)),
                  ++expected);
    }
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO FunctionRoleDirGroupMap (pkid, fkFunctionRole, fkDirGroup) VALUES "
                                   "('frd', ?, ?)",
                                   {kRole, kGroup}));
    EXPECT_EQ(log->count("CTIDbChangeNotify::processDbChangeForFunctionRoleDirGroupMap functionRole = " + role +
                         " dirGroup = " + kGroup),
              1);
}

// Parameterized tests run only for the parameters they are instantiated with; without this line no
// UserChanges test would run.
PLEXOR_INSTANTIATE_BACKENDS(UserChanges);

TEST_P(ChangeTaskTest, LoginNamesArriveAsUcs2CutTo128)
{
    // 126 letters, a two-byte character, a three-byte one and "zz" make 130 characters in 133
    // bytes. Cut at 128 characters, both accented and euro sign stay and "zz" goes; a cut at 128
    // bytes would lose the euro sign.
    const std::string longName = std::string(126, 'a') + "\xC3\xA9\xE2\x82\xAC" + "zz";   // 130 characters
    const Image before = {{"pkid", "u1"}, {"userid", "old"}};
    const Image after = {{"pkid", "u1"}, {"userid", longName}};
    ASSERT_NO_FATAL_FAILURE(feed(record("enduser", "U", now(), &before, &after)));
    ASSERT_TRUE(eventually([&] { return cacheProcess.count() == 1; }));
    const auto& n = cacheProcess.only<CtiDbChangeUserIdChangedNotify>();
    EXPECT_EQ(wide(n.mNewUserId), std::wstring(126, L'a') + L"\u00E9\u20AC");
    EXPECT_EQ(wide(n.mOldUserId), L"old");

    // Taken after the rename above, so that the difference belongs to the three records with
    // action "Z" alone. For these tables an unknown action is a failure, one for each record.
    const int failures = log->count(" ERROR: ProcessDbChanges returned FAILURE");
    for (const char* table : {"enduser", "functionroleresourcemap", "functionroledirgroupmap"})
        ASSERT_NO_FATAL_FAILURE(feed(record(table, "Z", now(), &before, &after)));
    EXPECT_EQ(log->count(" ERROR: ProcessDbChanges returned FAILURE"), failures + 3);
    EXPECT_EQ(log->count(" ERROR incorrect Change Action Z"), 3);
}

}  // namespace
}  // namespace dbchanges
