// CTI user settings from groups and roles, and the user-change notices of
// role and group changes, on both drivers.

#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <sstream>

#include "tests/db/ProceduresFixture.h"

using plexor::test::ProceduresTest;

namespace {

// Takes the place of a real sender and keeps a copy of each notice, so that the tests can look at
// batch sizes, order and contents after the call.
class RecordingSender : public DbUserChangeSender {
public:
    void sendUserChange(SdlProcess* via, const DbCtiUserChangeNotifyMsg& notice) override
    {
        // The notice belongs to the caller, so it is copied; a stored pointer could show a later
        // batch or a dead object.
        notices.push_back(std::make_unique<DbCtiUserChangeNotifyMsg>(notice));
        senders.push_back(via);
    }
    std::vector<uint32_t> counts() const
    {
        std::vector<uint32_t> out;
        for (const auto& n : notices) out.push_back(n->mCount);
        return out;
    }
    std::vector<std::unique_ptr<DbCtiUserChangeNotifyMsg>> notices;
    // Filled in step with notices. Clearing notices leaves this vector alone, so the indexes of
    // the two match only until the first clear.
    std::vector<SdlProcess*> senders;
};

// Resource enums of the seeded TypeResource table.
enum Resource {
    CallingNumber = 1, AllDevices = 2, CallPark = 3, CallMonitoring = 4, CallRecording = 5, Appl = 6,
    XfrConf = 7, RollOver = 8, AdminPages = 100,
};

// A user's rights come by way of three links: user to group, group to role, and role to resource
// with a permission. The helpers build this chain, ReadCtiUserSettingsFromDB folds it into one
// UserSettings record, and the processDbChange methods hand such records to the sender in notices.
class Users : public ProceduresTest {
protected:
    void SetUp() override
    {
        ProceduresTest::SetUp();
        procs.mUserChangeSender = &sender;
    }
    // Tests can name a row by its number without keeping its key: key("0a01", 1) is
    // 5a1b6f22-0a01-4000-8000-000000000001. The 36 characters and the terminator fit into the 40
    // bytes.
    static std::string key(const char* kind, int n)
    {
        char text[40];
        std::snprintf(text, sizeof text, "5a1b6f22-%s-4000-8000-%012d", kind, n);
        return text;
    }
    // A role granting the resources, carried by a group of its own.
    std::string roleWithGroup(int n, const std::vector<std::pair<int, int>>& grants)
    {
        // Role and group share the number n. Only the group's key is returned; a test gets the
        // role's with key("0a01", n).
        const std::string role = key("0a01", n), group = key("0a02", n);
        exec("INSERT INTO FunctionRole (pkid, Name) VALUES (?, ?)", {role, "role-" + std::to_string(n)});
        exec("INSERT INTO DirGroup (pkid, Name) VALUES (?, ?)", {group, "group-" + std::to_string(n)});
        exec("INSERT INTO FunctionRoleDirGroupMap (pkid, fkFunctionRole, fkDirGroup) VALUES (?, ?, ?)",
             {key("0a03", n), role, group});
        // Numbers the grants within a role: the second grant of role 2 gets 201. More than 100
        // grants in one role would run into the keys of the next.
        int i = 0;
        for (const auto& [resource, permission] : grants)
            exec("INSERT INTO FunctionRoleResourceMap (pkid, fkFunctionRole, tkResource, Permission)"
                 " VALUES (?, ?, ?, ?)",
                 {key("0a04", n * 100 + i++), role, resource, permission});
        return group;
    }
    // A user of either kind in the groups.
    std::string user(bool endUser, int n, const std::string& id, const std::vector<std::string>& groups)
    {
        const std::string pk = key(endUser ? "0b01" : "0c01", n);
        exec(endUser ? "INSERT INTO EndUser (pkid, UserID) VALUES (?, ?)"
                     : "INSERT INTO ApplicationUser (pkid, Name) VALUES (?, ?)",
             {pk, id});
        // Leaves room for ten groups per user; an eleventh of user 1 would take key 20, that of
        // user 2's first group.
        int i = 0;
        for (const std::string& g : groups)
            exec(endUser ? "INSERT INTO EndUserDirGroupMap (pkid, fkEndUser, fkDirGroup) VALUES (?, ?, ?)"
                         : "INSERT INTO ApplicationUserDirGroupMap (pkid, fkApplicationUser, fkDirGroup) VALUES (?, ?, ?)",
                 {key(endUser ? "0b02" : "0c02", n * 10 + i++), pk, g});
        return pk;
    }
    std::string endUser(int n, const std::string& id, const std::vector<std::string>& groups)
    {
        return user(true, n, id, groups);
    }
    // Drops the return value, since the tests judge by the record. A user that isn't found shows
    // up as an empty key and id.
    UserSettings read(const std::string& user, bool endUser = true)
    {
        UserSettings s;
        s.mbEndUser = endUser;
        procs.ReadCtiUserSettingsFromDB(pkid(user), s, endUser);
        return s;
    }
    static CCtiApiPKID pkid(const std::string& text) { return plexor::test::apiText<CCtiApiPKID>(text); }
    // The flags of a record as one text: CTI SP ModCgPn ParkDNMon Secure SRTP CallMon CallRec / perm.
    static std::string flags(const UserSettings& s)
    {
        // The digits follow the order of the list below, so 10001100/0 means CTI, Secure and SRTP
        // with no permission bits.
        std::string f;
        for (bool b : {s.mbCTIEnabled, s.mbSuperProvider, s.mbModifyingCallingNumber, s.mbCallParkDnMonitor,
                       s.mbSecurityEnabled, s.mbKeyMaterialEnabled, s.mbCallMonitoringEnabled, s.mbCallRec})
            f += b ? '1' : '0';
        return f + "/" + std::to_string(s.mUserPermAndSysC);
    }

    RecordingSender sender;
};

}  // namespace

TEST_P(Users, RightsFoldFromEveryGroupAndRole)
{
    struct Case {
        const char* name;
        // Each inner list becomes a role with a group of its own, so two lists put the user in two
        // groups. The two all-devices cases swap 0 and 1 between the roles to show that a 0
        // doesn't take back a granted 1.
        std::vector<std::vector<std::pair<int, int>>> roles;   // one group per role
        bool unrestricted;
        // Transfer control of 1 adds 1 and roll-over control adds 2 to the number after the slash,
        // hence 3 for both.
        const char* flags;
    } cases[] = {
        {"in no group", {}, false, "00000000/0"},
        {"only resources outside CTI", {{{AdminPages, 1}}}, false, "00000000/0"},
        {"all devices granted 0 by one role and 1 by another", {{{AllDevices, 0}}, {{AllDevices, 1}}}, false,
         "01000000/0"},
        {"all devices granted 1 by one role and 0 by another", {{{AllDevices, 1}}, {{AllDevices, 0}}}, false,
         "01000000/0"},
        {"application 7 restricted", {{{Appl, 7}}}, false, "10001100/0"},
        {"application 7 unrestricted", {{{Appl, 7}}}, true, "10000000/0"},
        {"application 6", {{{Appl, 6}}}, false, "00001100/0"},
        {"transfer control 3 sets no bit", {{{XfrConf, 3}}}, false, "00000000/0"},
        {"transfer and roll-over control", {{{XfrConf, 1}, {RollOver, 1}}}, false, "00000000/3"},
        {"the five flags", {{{CallingNumber, 1}, {CallPark, 2}, {CallMonitoring, 1}}, {{CallRecording, 1}}}, false,
         "00110011/0"},
    };
    // Goes up by one for each role and also numbers the user. A case without roles reuses the
    // number it finds, which works for the first case; a later one would insert a duplicate user
    // key.
    int n = 0;
    for (const Case& c : cases) {
        // Set before the read, because it changes the result: application 7 gives 10001100 when
        // restricted and 10000000 when not.
        settings.mUnrestricted = c.unrestricted;
        std::vector<std::string> groups;
        for (const auto& grants : c.roles) groups.push_back(roleWithGroup(++n, grants));
        const std::string user = endUser(n, "user-" + std::to_string(n), groups);
        UserSettings s = read(user);
        EXPECT_EQ(flags(s), c.flags) << c.name;
        EXPECT_EQ(std::string(s.mPkid.c_str()), user) << c.name;
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(s.mUserId)), L"user-" + std::to_wstring(n)) << c.name;
        EXPECT_TRUE(s.mbEndUser) << c.name;
    }

    // The seeded application user: CTI with transfer control, all devices.
    UserSettings app = read("5a1b6f00-000a-4000-8000-000000000001", false);
    EXPECT_EQ(flags(app), "11000000/1");
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(app.mUserId)), L"ctiapp");
    EXPECT_GE(traced("dBProcs::ReadCtiUserSettingsFromDB - SQL Query \x96 SELECT DISTINCT"), 1u);
}

TEST_P(Users, UnknownOrSqlLookingUsersYieldACleanRecord)
{
    for (const char* pk : {"5a1b6f22-ffff-4000-8000-000000000000", "x' OR '1'='1"}) {
        UserSettings s = read(pk);
        EXPECT_EQ(flags(s), "00000000/0") << pk;
        EXPECT_TRUE(s.mPkid.isEmpty()) << pk;
        EXPECT_TRUE(s.mUserId.isEmpty()) << pk;
    }
    // Only SQLite keeps a text longer than its column allows.
    if (GetParam() == plexor::test::Backend::SQLite) {
        UserSettings s = read(endUser(1, std::string(140, 'u'), {}));
        // The id of 140 characters is cut to 128, and the user is still returned.
        EXPECT_EQ(s.mUserId.length(), 128u);
    }
}

TEST_P(Users, RoleChangeSendsEveryUserInBatchesOfFifty)
{
    const std::string groupA = roleWithGroup(1, {{Appl, 1}});
    const std::string groupB = roleWithGroup(2, {{AllDevices, 1}});
    // The second role is carried by the first group too.
    exec("INSERT INTO FunctionRoleDirGroupMap (pkid, fkFunctionRole, fkDirGroup) VALUES (?, ?, ?)",
         {key("0a03", 99), key("0a01", 2), groupA});
    // Odd numbers go to group A and even ones to group B. From 0 to 118 that makes 59 in A and 60
    // in B.
    for (int i = 0; i < 119; ++i) endUser(i, "eu-" + std::to_string(1000 + i), {i % 2 ? groupA : groupB});
    endUser(200, "eu-in-both", {groupA, groupB});
    for (int i = 0; i < 3; ++i) user(false, i, "au-" + std::to_string(i), {groupA});

    // The 60 end users make 50 and 10. The 3 application users don't fill up the second notice,
    // because the end-user flag holds for a notice as a whole.
    procs.processDbChangeForFunctionRoleResourceMap(&owner, pkid(key("0a01", 1)), pkid("6"));
    // Role 1 reaches the 59 users of group A and the user in both.
    EXPECT_EQ(sender.counts(), (std::vector<uint32_t>{50, 10, 3}));
    sender.notices.clear();

    procs.processDbChangeForFunctionRoleResourceMap(&owner, pkid(key("0a01", 2)), pkid("2"));
    // Role 2 reaches all 120 end users, then the 3 application users.
    ASSERT_EQ(sender.counts(), (std::vector<uint32_t>{50, 50, 20, 3}));
    EXPECT_EQ(sender.senders[0], &owner);
    std::set<std::string> seen;
    for (size_t i = 0; i < 3; ++i) {
        const auto& n = *sender.notices[i];
        EXPECT_TRUE(n.mbEndUser);
        for (uint32_t u = 0; u < n.mCount; ++u) {
            EXPECT_TRUE(n.mUserSettings[u].mbEndUser);
            EXPECT_TRUE(n.mUserSettings[u].mbSuperProvider);
            seen.insert(n.mUserSettings[u].mPkid.c_str());
            // Ids start at eu-1000, so an odd number after the first three characters means group
            // A: eu-1001 gives 1001 % 2 = 1. The user in both groups has no number and is
            // recognised by name. Only group A carries role 1, which grants the application right.
            const bool inA = std::wstring(static_cast<const wchar_t*>(n.mUserSettings[u].mUserId)) == L"eu-in-both" ||
                             (std::wcstol(static_cast<const wchar_t*>(n.mUserSettings[u].mUserId) + 3, nullptr, 10) % 2);
            // Each record holds all of the user's rights, not only the changed role's.
            EXPECT_EQ(n.mUserSettings[u].mbCTIEnabled, inA);
        }
        // In a full notice mCount is no valid index, hence the check before looking at the next
        // record.
        if (n.mCount < DbCtiUserChangeNotifyMsg::kMaxUsers) {
            EXPECT_TRUE(n.mUserSettings[n.mCount].mPkid.isEmpty());  // the rest stays cleared
        }
    }
    EXPECT_EQ(seen.size(), 120u);   // the user in both groups once
    EXPECT_FALSE(sender.notices[3]->mbEndUser);
    EXPECT_FALSE(sender.notices[3]->mUserSettings[0].mbEndUser);
    EXPECT_EQ(traced("processDbChangeForFunctionRoleResourceMap functionRole=" + key("0a01", 2) + "resource=2"), 1u);
}

TEST_P(Users, GroupChangesAndExactBatches)
{
    const std::string group = roleWithGroup(1, {{Appl, 1}});
    const std::string empty = roleWithGroup(2, {{Appl, 1}});
    for (int i = 0; i < 50; ++i) endUser(i, "eu-" + std::to_string(i), {group});

    procs.processDbChangeForFunctionRoleDirGroupMap(&owner, pkid(key("0a01", 1)), pkid(group));
    EXPECT_EQ(sender.counts(), (std::vector<uint32_t>{50}));   // no empty notice follows
    sender.notices.clear();
    // The role and its group exist but have no users, so nothing is sent, not even a notice with
    // count 0.
    procs.processDbChangeForFunctionRoleDirGroupMap(&owner, pkid(key("0a01", 2)), pkid(empty));
    EXPECT_TRUE(sender.notices.empty());
    procs.processDbChangeForFunctionRoleDirGroupMap(&owner, pkid(key("0a01", 2)), pkid("x' OR '1'='1"));
    EXPECT_TRUE(sender.notices.empty());
}

TEST_P(Users, RevokedLastCtiRightReachesEveryAffectedUser)
{
    const std::string group = roleWithGroup(1, {{Appl, 1}, {AdminPages, 1}});
    const std::string only = roleWithGroup(2, {{AdminPages, 1}});
    const std::string a = endUser(1, "revoked-a", {group});
    const std::string b = endUser(2, "revoked-b", {group, only});
    // The grant is gone before the change is processed. The affected users therefore have to be
    // found through the role's groups; a search by remaining CTI grants would miss both.
    exec("DELETE FROM FunctionRoleResourceMap WHERE fkFunctionRole = ? AND tkResource = ?", {key("0a01", 1), Appl});

    procs.processDbChangeForFunctionRoleResourceMap(&owner, pkid(key("0a01", 1)), pkid("6"));
    ASSERT_EQ(sender.counts(), (std::vector<uint32_t>{2}));
    const auto& n = *sender.notices[0];
    std::set<std::string> users;
    for (uint32_t u = 0; u < n.mCount; ++u) {
        users.insert(n.mUserSettings[u].mPkid.c_str());
        EXPECT_EQ(flags(n.mUserSettings[u]), "00000000/0");
        // Both users are sent with their rights off but with their id, unlike a user that doesn't
        // exist, whose record is empty.
        EXPECT_FALSE(n.mUserSettings[u].mUserId.isEmpty());
    }
    EXPECT_EQ(users, (std::set<std::string>{a, b}));
}

TEST_P(Users, OneUsersGroupChangeSendsOneRecordEvenForAMissingUser)
{
    const std::string group = roleWithGroup(1, {{Appl, 1}, {CallPark, 1}});
    const std::string user = endUser(1, "carol", {group});

    procs.processDbChangeForEndUserDirGroupMap_Update(&owner, pkid(user), pkid(group), true);
    ASSERT_EQ(sender.counts(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(flags(sender.notices[0]->mUserSettings[0]), "10010000/0");
    EXPECT_TRUE(sender.notices[0]->mbEndUser);
    EXPECT_EQ(traced("dBProcs::processDbChangeForEndUserDirGroupMap_Update - Read using ReadCtiUserSettingsFromDB "
                     "User[carol] - perm[0] "),
              1u);

    // No user has this key, yet a notice with one empty record goes out. The last argument, false
    // here, becomes the end-user flag of both the notice and the record.
    procs.processDbChangeForEndUserDirGroupMap_Update(&owner, pkid(key("0b01", 99)), pkid(group), false);
    ASSERT_EQ(sender.counts(), (std::vector<uint32_t>{1, 1}));
    const UserSettings& missing = sender.notices[1]->mUserSettings[0];
    EXPECT_TRUE(missing.mPkid.isEmpty());
    EXPECT_TRUE(missing.mUserId.isEmpty());
    EXPECT_FALSE(missing.mbEndUser);
    EXPECT_FALSE(sender.notices[1]->mbEndUser);
}

TEST_P(Users, FailedRefreshSendsNothingAndIsTraced)
{
    const std::string group = roleWithGroup(1, {{Appl, 1}});
    endUser(1, "dave", {group});
    exec("DROP TABLE FunctionRoleResourceMap");
    procs.processDbChangeForFunctionRoleDirGroupMap(&owner, pkid(key("0a01", 1)), pkid(group));
    EXPECT_TRUE(sender.notices.empty());
    // One call leaves two errors, which fits the separate passes for end users and application
    // users: the first failure doesn't stop the second pass.
    EXPECT_EQ(traced("dBProcs::updateUsersAffectedByRoleSettingChange - ERROR SQLException - "), 2u);

    // Without a sender a notice is traced, never lost silently.
    procs.mUserChangeSender = nullptr;
    // The resource table is still missing, so the read fails as well; the notice with its one
    // record is built all the same and then counted as not sent.
    procs.processDbChangeForEndUserDirGroupMap_Update(&owner, pkid(key("0b01", 1)), pkid(group), true);
    EXPECT_EQ(traced("dBProcs::ReadCtiUserSettingsFromDB - ERROR SQLException - "), 1u);
    EXPECT_EQ(traced("no sender for user-change notices; 1 users not sent"), 1u);
}

PLEXOR_INSTANTIATE_BACKENDS(Users);

TEST(UserLocale, DeviceThenCommonThenDefault)
{
    dBProcs procs;
    procs.mEPDefaultUserLocale = 3;
    // Zero stands for not set. The device's value wins over the common one, and the default 3 is
    // used when both are zero.
    struct { int device, common, chosen; } cases[] = {{0, 0, 3}, {0, 7, 7}, {5, 7, 5}, {5, 0, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(procs.GetUserLocale(static_cast<DBLTypeUserLocale>(c.device), static_cast<DBLTypeUserLocale>(c.common)),
                  c.chosen);
}

TEST(UserChangeDump, CountsFlagsAndIds)
{
    DbCtiUserChangeNotifyMsg notice;
    std::ostringstream empty;
    dumpUserChangeNotify(empty, notice);
    EXPECT_EQ(empty.str(), "Count=0 EndUser=0");

    notice.mCount = 2;
    notice.mbEndUser = true;
    notice.mUserSettings[0].mUserId = L"ann";
    notice.mUserSettings[0].mbCTIEnabled = true;
    notice.mUserSettings[0].mbCallRec = true;
    notice.mUserSettings[0].mUserPermAndSysC = 3;
    // The v ends the hex escape, so the text has three characters. A letter from a to f in its
    // place would be read as part of the escape.
    notice.mUserSettings[1].mUserId = L"\x00e9va";
    std::ostringstream out;
    dumpUserChangeNotify(out, notice);
    // One character outside ASCII switches the entire id to hex, plain letters included: v and a
    // appear as 0x76 and 0x61.
    EXPECT_EQ(out.str(),
              "Count=2 EndUser=1 User[0]: Id=ann CTI=1 SP=0 ModCgPn=0 ParkDNMon=0 Secure=0 SRTP=0 CallMon=0 CallRec=1"
              " userPerm=3 User[1]: Id= 0xe9 0x76 0x61 CTI=0 SP=0 ModCgPn=0 ParkDNMon=0 Secure=0 SRTP=0 CallMon=0"
              " CallRec=0 userPerm=0");
}
