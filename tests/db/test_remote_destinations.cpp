// Remote destinations on both drivers: the active mark and its transaction
// ids, the add, associate, remove and update writes, and the update's local
// fallback when the publisher refuses the write or cannot be reached.

#include <gtest/gtest.h>

#include "db/dBProcs.h"
#include "tests/db/DeviceDbFixture.h"

using namespace devicetest;

namespace {

// The top byte carries the node number, here 1. The start-up reset test shows it at work: run as
// node 3, it clears an active 0x03000100 and leaves 0x04000100 alone. In decimal the value is
// 16777728, inside the range that isValidTransactionId accepts.
constexpr uint32_t kNode1Txn = 0x01000200;

// The tests build on one seeded destination of kRemoteDevice: "alice mobile" at 5551234, unmarked
// and with transaction id 0. Row counts and several expected states include it, so a change to the
// seed shows up here.
class RemoteDestinations : public DeviceDb {
protected:
    // The state of a number's rows: name|active|transaction id|owner.
    std::string numberState(const std::string& number, const std::string& on = std::string())
    {
        // The CASE yields the same t or f on both drivers and turns a NULL mark into f. The inner
        // join needs the static and the dynamic row, so a number that has lost either of them is
        // also reported as "none".
        auto r = joinedRows("SELECT RD.Name, CASE WHEN RDD.IsPreferredRD THEN 't' ELSE 'f' END, RDD.TransactionId, "
                      "RD.fkDevice_CtiRD FROM RemoteDestinationDynamic RDD INNER JOIN RemoteDestination RD "
                      "ON RD.pkid = RDD.fkRemoteDestination WHERE RDD.Destination = '" + number + "'",
                      on);
        // "none" stands for no matching row. A row without an owner still gives all four fields
        // with the last one empty, as in bob|f|0|.
        return r.empty() ? "none" : r[0];
    }
    // One more remote destination of a device: (static pkid, number, active, transaction id).
    void addRow(const std::string& key, const std::string& number, bool active, long long txn,
                const std::string& device = kRemoteDevice, const std::string& on = std::string())
    {
        // The dynamic row refers to the static one, so the static row goes in first. Its own pkid
        // is the key plus "-d"; other tests rely on that form, for example when they look for
        // rd-bob-d.
        execAll({"INSERT INTO RemoteDestination (pkid, Name, tkTimeZone, fkDevice_CtiRD) VALUES ('" + key + "', 'rd " +
                  number + "', 22, '" + device + "')",
              "INSERT INTO RemoteDestinationDynamic (pkid, fkRemoteDestination, Destination, IsPreferredRD, TransactionId) "
              "VALUES ('" + key + "-d', '" + key + "', '" + number + "', " + (active ? "TRUE" : "FALSE") + ", " +
                  std::to_string(txn) + ")"},
             on);
    }
    static CtiDbAddRemoteDestinationMsg addRequest(const char* device, const char* number, const wchar_t* name,
                                                   bool active, uint32_t txn)
    {
        CtiDbAddRemoteDestinationMsg r;
        r.mCtiRemoteDeviceName = device;
        r.mRemoteDestinationNumber = number;
        r.mRemoteDestinationName = name;
        r.mIsActiveRd = active;
        r.mTransactionId = txn;
        return r;
    }
    static CtiDbUpdateRemoteDestinationMsg updateRequest(const char* number, const char* newNumber, const wchar_t* name,
                                                         bool active, uint32_t txn)
    {
        CtiDbUpdateRemoteDestinationMsg r;
        // Assigning through a reference to the base class fills just the fields shared with an add
        // request. The new number belongs to the derived message and is set separately.
        static_cast<CtiDbAddRemoteDestinationMsg&>(r) = addRequest("CTIRD_alice", number, name, active, txn);
        r.mNewRemoteDestinationNumber = newNumber;
        return r;
    }
    // The request is taken by value, so a test can pass the result of updateRequest directly and
    // the procedure works on a named copy.
    uint32_t update(CtiDbUpdateRemoteDestinationMsg request) { return procs.UpdateRemoteDestination(request); }
    // A remote destination that a remote destination profile holds.
    void addProfileNumber(const std::string& number, bool alsoCtiDevice)
    {
        // The profile holds the number through fkDevice_RemoteDestinationTemplate, while a CTI
        // remote device holds it through fkDevice_CtiRD. With alsoCtiDevice both columns are
        // filled, otherwise the second is NULL. The keys are fixed, so a test can add one such
        // number.
        execAll({"INSERT INTO Device (pkid, Name, tkModel, tkClass, tkDeviceProfile) VALUES ('rdp-1', 'RDP_bob', 134, 254, 1)",
              "INSERT INTO RemoteDestination (pkid, Name, fkDevice_RemoteDestinationTemplate, fkDevice_CtiRD) VALUES "
              "('rdp-rd', 'bob', 'rdp-1', " + std::string(alsoCtiDevice ? "'" + std::string(kRemoteDevice) + "'" : "NULL") +
                  ")",
              "INSERT INTO RemoteDestinationDynamic (pkid, fkRemoteDestination, Destination) VALUES ('rdp-rdd', 'rdp-rd', '" +
                  number + "')"});
    }
};

TEST_P(RemoteDestinations, AnActiveAddTakesTheMarkAndAnInactiveOneLeavesIt)
{
    // The stored id 16777729 is kNode1Txn + 1, so the add below takes the mark even though its own
    // id is the lower one.
    execAll({"UPDATE RemoteDestinationDynamic SET IsPreferredRD = TRUE, TransactionId = 16777729 WHERE Destination = '5551234'"});
    // The device name is written in another case than in the database, and the new row must still
    // end up with kRemoteDevice as owner.
    auto add = addRequest("ctird_ALICE", "5552000", L"alice desk", true, kNode1Txn);
    EXPECT_EQ(procs.AddRemoteDestination(add), 0u);
    // The row that loses the mark gets 2147483647 instead of 0. That value lies just above the
    // valid ids, so later id lookups pass over it.
    EXPECT_EQ(numberState("5551234"), std::string("alice mobile|f|2147483647|") + kRemoteDevice);
    EXPECT_EQ(numberState("5552000"), "alice desk|t|" + std::to_string(kNode1Txn) + "|" + kRemoteDevice);
    EXPECT_EQ(joinedRows("SELECT tkTimeZone FROM RemoteDestination WHERE Name = 'alice desk'"), std::vector<std::string>{"22"});

    auto inactive = addRequest("CTIRD_alice", "5553000", L"alice home", false, kNode1Txn + 1);
    EXPECT_EQ(procs.AddRemoteDestination(inactive), 0u);
    EXPECT_EQ(numberState("5552000"), "alice desk|t|" + std::to_string(kNode1Txn) + "|" + kRemoteDevice);
    EXPECT_EQ(numberState("5553000"), "alice home|f|" + std::to_string(kNode1Txn + 1) + "|" + kRemoteDevice);
    EXPECT_EQ(traced("dBProcs::AddRemoteDestination -Row Inserted"), 2u);

    // The number is taken: the database refuses, nothing of the request stays.
    auto again = addRequest("CTIRD_alice", "5553000", L"other", true, kNode1Txn + 2);
    EXPECT_EQ(procs.AddRemoteDestination(again), CTIERR_UNSPECIFIED);
    // The refused request was an active one, which takes the mark from the other rows. That
    // 5552000 still has its mark and its id shows that the rollback covers this step as well as
    // the insert.
    EXPECT_EQ(numberState("5552000"), "alice desk|t|" + std::to_string(kNode1Txn) + "|" + kRemoteDevice);
    // Three rows are the seeded one and the two successful adds. A static row left behind by the
    // refused request would make it four.
    EXPECT_EQ(joinedRows("SELECT COUNT(*) FROM RemoteDestination"), std::vector<std::string>{"3"});
    EXPECT_EQ(traced("dBProcs::AddRemoteDestination - SQL Exception"), 1u);
    EXPECT_EQ(traced("dBProcs::dbRollback - Rollback successful"), 1u);
}

TEST_P(RemoteDestinations, BothAddPathsWriteNothingForADeviceThatDoesNotExist)
{
    addProfileNumber("5559000", false);
    // The snapshot covers the name and the owner of each static row, so it would also show an
    // associate call that renamed the profile's destination or cleared its owner before finding
    // the device missing.
    const auto before = joinedRows("SELECT pkid, Name, fkDevice_CtiRD FROM RemoteDestination ORDER BY pkid");
    auto add = addRequest("CTIRD_nobody", "5558000", L"x", true, kNode1Txn);
    EXPECT_EQ(procs.AddRemoteDestination(add), CTIERR_INVALID_DEVICE);
    auto associate = addRequest("CTIRD_nobody", "5559000", L"x", true, kNode1Txn);
    EXPECT_EQ(procs.AssociateRemoteDestinationToCtiRemoteDevice(associate), CTIERR_INVALID_DEVICE);
    EXPECT_EQ(joinedRows("SELECT pkid, Name, fkDevice_CtiRD FROM RemoteDestination ORDER BY pkid"), before);
    EXPECT_EQ(numberState("5558000"), "none");
    // The empty last field is the NULL owner: the number still belongs to the profile alone.
    EXPECT_EQ(numberState("5559000"), "bob|f|0|");
}

TEST_P(RemoteDestinations, ANumberOfAProfileIsTakenOverByTheDevice)
{
    addProfileNumber("5559000", false);
    // Three situations are told apart: a number held by a profile, a number held by a CTI remote
    // device alone, and a number that is not stored at all. Just the first counts as associated.
    struct { const char* number; bool associated; uint32_t code; } checks[] = {
        {"5559000", true, 1}, {"5551234", false, 1}, {"5550000", false, 1}};
    for (const auto& c : checks) {
        auto request = addRequest("CTIRD_alice", c.number, L"", false, 0);
        uint32_t code = 1;
        EXPECT_EQ(procs.CheckIfRemoteDestinationIsAssosciatedWithRDP(request, code), c.associated) << c.number;
        EXPECT_EQ(code, c.code) << c.number;
    }
    auto associate = addRequest("CTIRD_alice", "5559000", L"bob's number", true, kNode1Txn);
    EXPECT_EQ(procs.AssociateRemoteDestinationToCtiRemoteDevice(associate), 0u);
    EXPECT_EQ(numberState("5559000"), "bob's number|t|" + std::to_string(kNode1Txn) + "|" + kRemoteDevice);
    // Taking the number over adds the device as owner and keeps the link to the profile. The row
    // now has both owners, which is why the same check answers with the duplicate code further
    // down.
    EXPECT_EQ(joinedRows("SELECT fkDevice_RemoteDestinationTemplate FROM RemoteDestination WHERE pkid = 'rdp-rd'"),
              std::vector<std::string>{"rdp-1"});

    // Held by the profile and by a CTI remote device: the insert path.
    auto both = addRequest("CTIRD_alice", "5559000", L"", false, 0);
    uint32_t code = CTIERR_UNSPECIFIED;
    EXPECT_TRUE(procs.CheckIfRemoteDestinationIsAssosciatedWithRDP(both, code));
    EXPECT_EQ(code, CTIERR_REMOTE_DESTINATION_DUPLICATE);
}

TEST_P(RemoteDestinations, StartUpResetOnNodeThreeTouchesOnlyNodeThreesMarks)
{
    // The reset picks rows by this node's number, so it has to be set before the clean-up runs.
    procs.mNodeId = 3;
    addRow("rd-n3", "5560001", true, 0x03000100);
    addRow("rd-n4", "5560002", true, 0x04000100);
    addRow("rd-taken", "5560003", false, 2147483647);
    // An inactive row with an id of node 3 separates the two conditions. It keeps its id, so the
    // reset needs the mark as well as the node number in the top byte.
    addRow("rd-n3-off", "5560004", false, 0x03000200);
    procs.CleanupIsActiveRd();
    // A reset row goes back to id 0, unlike a row that lost its mark to another destination, which
    // gets 2147483647.
    EXPECT_EQ(numberState("5560001"), std::string("rd 5560001|f|0|") + kRemoteDevice);
    EXPECT_EQ(numberState("5560002"), "rd 5560002|t|" + std::to_string(0x04000100) + "|" + kRemoteDevice);
    EXPECT_EQ(numberState("5560003"), std::string("rd 5560003|f|2147483647|") + kRemoteDevice);
    EXPECT_EQ(numberState("5560004"), "rd 5560004|f|" + std::to_string(0x03000200) + "|" + kRemoteDevice);
    EXPECT_EQ(traced("dBProcs::ResetActiveRd -  Tables updated  "), 2u);
}

TEST_P(RemoteDestinations, ANewerMarkSurvivesTheResetOfAnOlderRequest)
{
    addRow("rd-a", "5561001", true, kNode1Txn + 5);
    CtiDbResetIsActiveRdMsg older;
    older.mDeviceName = "CTIRD_alice";
    older.mTransactionId = kNode1Txn;
    // The request names the device and the id it was made for. The row has moved on by five since
    // then, so a late reset must not take away the mark that a newer request has set.
    procs.ResetIsActiveRd(older);
    EXPECT_EQ(numberState("5561001"), "rd 5561001|t|" + std::to_string(kNode1Txn + 5) + "|" + kRemoteDevice);
    CtiDbResetIsActiveRdMsg current = older;
    current.mTransactionId = kNode1Txn + 5;
    procs.ResetIsActiveRd(current);
    EXPECT_EQ(numberState("5561001"), std::string("rd 5561001|f|0|") + kRemoteDevice);
}

TEST_P(RemoteDestinations, TransactionIdsCountOnlyBetweenTheirBounds)
{
    // Valid ids run from 129 to 2147483646, with both ends included. The value just above is the
    // one that marks a taken-over row, and 0xFFFFFFFF is what a stored -1 becomes when read as
    // unsigned.
    struct { uint32_t id; bool valid; } bounds[] = {{0, false},          {128, false},         {129, true},
                                                    {2147483646, true},  {2147483647, false}, {0xFFFFFFFF, false}};
    for (const auto& b : bounds) EXPECT_EQ(dBProcs::isValidTransactionId(b.id), b.valid) << b.id;

    // A taken mark and an id stored negative are passed over for the valid one.
    addRow("rd-t1", "5562001", false, 2147483647);
    addRow("rd-t2", "5562002", false, -1);
    addRow("rd-t3", "5562003", true, kNode1Txn);
    // The odd starting value 7 makes it visible whether a lookup wrote its output at all.
    uint32_t id = 7;
    procs.QueryTransactionIDInfoFromDevicePkid(kRemoteDevice, id);
    EXPECT_EQ(id, kNode1Txn);
    id = 7;
    // This pkid belongs to none of the rows added above, yet the id of rd-t3 comes back. The
    // lookup therefore goes from the destination to its device and searches all of that device's
    // numbers.
    procs.QueryTransactionIDInfoFromRdPkid("5a1b6f00-0d0a-4000-8000-000000000001", id);
    EXPECT_EQ(id, kNode1Txn);
    // 128 is one below the lowest valid id, so the device still has rows but no usable id, and the
    // answer is 0.
    execAll({"UPDATE RemoteDestinationDynamic SET TransactionId = 128 WHERE Destination = '5562003'"});
    procs.QueryTransactionIDInfoFromDevicePkid(kRemoteDevice, id);
    EXPECT_EQ(id, 0u);
    id = 7;
    // A phone has no remote destinations. The output then stays as it was, so a caller has to
    // initialise it to tell this case from a found id.
    procs.QueryTransactionIDInfoFromDevicePkid(kPhone1, id);
    EXPECT_EQ(id, 7u);
}

TEST_P(RemoteDestinations, ReadsAndChecksOfADevicesNumbers)
{
    execAll({"INSERT INTO Device (pkid, Name, tkModel, tkDeviceProtocol, tkClass) VALUES ('rd-dev2', 'CTIRD_bob', 73, 20, 20)"});
    addRow("rd-bob", "5563001", true, kNode1Txn, "rd-dev2");
    dbl::Connector local(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    EXPECT_TRUE(procs.VerifyRemoteDestinationNumber("CTIRD_alice", "5551234", local));
    // The number exists but belongs to CTIRD_bob: the check concerns the pair of device and
    // number, not the number alone.
    EXPECT_FALSE(procs.VerifyRemoteDestinationNumber("CTIRD_alice", "5563001", local));

    // The list starts with one blank element and must hold one afterwards, so the read replaces
    // the contents and does not append to them.
    std::vector<CtiDBRemoteDestinationInfo> list(1);
    EXPECT_TRUE(procs.ReadDeviceRdInfoByDevicePkidFromDB("rd-dev2", list, local));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(std::string(list[0].mRdPkid.c_str()), "rd-bob");
    EXPECT_EQ(std::string(list[0].mRdDPkid.c_str()), "rd-bob-d");
    EXPECT_TRUE(list[0].mRdInfo.isActiveRD);
    EXPECT_TRUE(list[0].mRdInfo.remoteDestinationName == L"rd 5563001");
    EXPECT_FALSE(procs.ReadDeviceRdInfoByDevicePkidFromDB(kPhone1, list, local));
    EXPECT_EQ(list.size(), 1u);

    // The two results mean different things. A device without a rerouting search space gives true
    // and an empty key, while an unknown device gives false and leaves the caller's value
    // untouched.
    CCtiApiPKID css = "unchanged";
    EXPECT_TRUE(procs.queryRerouteCSSFromDb("CTIRD_bob", css));
    EXPECT_TRUE(css.isEmpty());
    css = "unchanged";
    EXPECT_FALSE(procs.queryRerouteCSSFromDb("CTIRD_nobody", css));
    EXPECT_EQ(std::string(css.c_str()), "unchanged");

    // Only the name changes: a duplicate; a new number or mark is not.
    struct { const char* newNumber; bool active; bool duplicate; } updates[] = {
        {"5551234", false, true}, {"5551235", false, false}, {"5551234", true, false}};
    for (const auto& u : updates) {
        auto request = updateRequest("5551234", u.newNumber, L"new name", u.active, 0);
        EXPECT_EQ(procs.CheckIfDuplicateUpdateRemoteDestinationRequest(request), u.duplicate) << u.newNumber << u.active;
    }
}

TEST_P(RemoteDestinations, ARemoveDeletesOnlyTheNamedDevicesNumber)
{
    execAll({"INSERT INTO Device (pkid, Name, tkModel, tkDeviceProtocol, tkClass) VALUES ('rd-dev2', 'CTIRD_bob', 73, 20, 20)"});
    addRow("rd-bob", "5563001", false, 0, "rd-dev2");
    CtiDbRemoveRemoteDestinationMsg other;
    other.mCtiRemoteDeviceName = "CTIRD_alice";
    other.mRemoteDestinationNumber = "5563001";
    EXPECT_EQ(procs.RemoveRemoteDestination(other), CTIERR_REMOTE_DESTINATION_NOT_FOUND);
    EXPECT_NE(numberState("5563001"), "none");

    // Even past the check, the delete names the device.
    uint32_t result = CTIERR_UNSPECIFIED;
    // Calling the inner step directly skips the ownership check made by RemoveRemoteDestination,
    // so this part tests the condition in the delete itself.
    dbl::ConnectorPub publisher;
    procs.RemoveRemoteDestinationPub(other, result, publisher);
    EXPECT_EQ(result, CTIERR_REMOTE_DESTINATION_NOT_FOUND);
    EXPECT_NE(numberState("5563001"), "none");

    CtiDbRemoveRemoteDestinationMsg own = other;
    own.mCtiRemoteDeviceName = "CTIRD_bob";
    EXPECT_EQ(procs.RemoveRemoteDestination(own), 0u);
    EXPECT_EQ(numberState("5563001"), "none");
    // numberState joins both tables and would say "none" with just the static row gone, so the
    // dynamic row is looked up by its own key.
    EXPECT_TRUE(joinedRows("SELECT pkid FROM RemoteDestinationDynamic WHERE pkid = 'rd-bob-d'").empty());
}

TEST_P(RemoteDestinations, AnUpdateOnThePublisherMovesTheMark)
{
    addRow("rd-a", "5564001", true, kNode1Txn);
    EXPECT_EQ(update(updateRequest("5551234", "5551299", L"alice cell", true, kNode1Txn + 1)), 0u);
    // The row that held the mark is a different one from the row being updated. Both have to
    // change in the same call, or the device would have two marks or none.
    EXPECT_EQ(numberState("5564001"), std::string("rd 5564001|f|2147483647|") + kRemoteDevice);
    EXPECT_EQ(numberState("5551299"), "alice cell|t|" + std::to_string(kNode1Txn + 1) + "|" + kRemoteDevice);
    auto missing = updateRequest("5563999", "5563998", L"", false, 0);
    EXPECT_EQ(procs.UpdateRemoteDestination(missing), CTIERR_REMOTE_DESTINATION_NOT_FOUND);
}

// A publisher that reads like the local database and refuses every write
// to the remote-destination tables with the permission text of its kind.
class RefusingPublisher : public RemoteDestinations {
protected:
    void SetUp() override
    {
        RemoteDestinations::SetUp();
        // This is a second database beside the local one, so a test can tell which of the two took
        // a write.
        publisher = plexor::test::createConfigDatabase(GetParam(), plexorRoot(), "publisher", "plexor-test");
        std::vector<std::string> refuse;
        // PostgreSQL triggers can only call a function, so that is created first. SQLite raises
        // the error inside the trigger body. Both use the same message, which lets the tests
        // expect one error code.
        if (pg())
            refuse.push_back("CREATE FUNCTION refuse_write() RETURNS trigger AS $$ BEGIN "
                             "RAISE EXCEPTION 'No UPDATE permission for remotedestination'; END $$ LANGUAGE plpgsql");
        // The triggers fire for updates only and for each row that is touched. Inserts still work,
        // so addRow can fill this database after SetUp.
        for (const char* table : {"RemoteDestination", "RemoteDestinationDynamic"}) {
            const std::string t = table;
            refuse.push_back(pg() ? "CREATE TRIGGER refuse_" + t + " BEFORE UPDATE ON " + t +
                                        " FOR EACH ROW EXECUTE FUNCTION refuse_write()"
                                  : "CREATE TRIGGER refuse_" + t + " BEFORE UPDATE ON " + t +
                                        " BEGIN SELECT RAISE(ABORT, 'No UPDATE permission for remotedestination'); END");
        }
        execAll(refuse, publisher);
        dbl::DataSources::setPublisher(publisher);
    }
    // Connection string of the refusing database. Tests pass it as the last argument of addRow and
    // numberState to work on that side instead of the local one.
    std::string publisher;
};

TEST_P(RefusingPublisher, TheLocalDatabaseTakesAnUpdateThatKeepsTheName)
{
    addRow("rd-a", "5564001", true, kNode1Txn);
    // Both databases start with the same marked row, so any difference afterwards comes from the
    // update.
    addRow("rd-a", "5564001", true, kNode1Txn, kRemoteDevice, publisher);
    EXPECT_EQ(update(updateRequest("5551234", "5551299", L"alice mobile", true, kNode1Txn + 1)), 0u);
    EXPECT_EQ(numberState("5564001"), std::string("rd 5564001|f|2147483647|") + kRemoteDevice);
    EXPECT_EQ(numberState("5551299"), "alice mobile|t|" + std::to_string(kNode1Txn + 1) + "|" + kRemoteDevice);
    // The publisher keeps its old number and mark while the local rows have changed, so after a
    // fallback the two databases differ.
    EXPECT_EQ(numberState("5551234", publisher), std::string("alice mobile|f|0|") + kRemoteDevice);
    EXPECT_EQ(numberState("5564001", publisher), "rd 5564001|t|" + std::to_string(kNode1Txn) + "|" + kRemoteDevice);
    EXPECT_EQ(traced("dBProcs::UpdateRemoteDestination - SQL Exception"), 1u);
    EXPECT_EQ(traced("dBProcs::UpdateRemoteDestinationSub -  Tables updated  "), 1u);
}

TEST_P(RefusingPublisher, ARenameNeedsThePublisher)
{
    const auto before = joinedRows("SELECT Destination, IsPreferredRD, TransactionId FROM RemoteDestinationDynamic");
    // The name is stored in RemoteDestination, the number, mark and id in
    // RemoteDestinationDynamic. With a new name the local fallback is not taken, and the parts it
    // could have written are not changed either.
    EXPECT_EQ(update(updateRequest("5551234", "5551299", L"renamed", true, kNode1Txn)),
              CTIERR_DB_NO_PERMISSION);
    EXPECT_EQ(joinedRows("SELECT Destination, IsPreferredRD, TransactionId FROM RemoteDestinationDynamic"), before);
    // The snapshot above reads the dynamic table alone, so the unchanged name needs its own check.
    EXPECT_EQ(numberState("5551234"), std::string("alice mobile|f|0|") + kRemoteDevice);
}

TEST_P(RemoteDestinations, APublisherOutOfReachCountsAsARefusal)
{
    // SQLite creates a missing file but not a missing folder, so opening this path fails. It
    // stands in for an unreachable publisher on both drivers, even when the local database is
    // PostgreSQL.
    dbl::DataSources::setPublisher(dbl::DataSources::sqliteConnectionString(plexorRoot() + "/no/such/folder/pub.sqlite"));
    EXPECT_EQ(update(updateRequest("5551234", "5551299", L"alice mobile", false, kNode1Txn)), 0u);
    EXPECT_EQ(numberState("5551299"), "alice mobile|f|" + std::to_string(kNode1Txn) + "|" + kRemoteDevice);
    EXPECT_EQ(traced("dBProcs::UpdateRemoteDestination - publisher not reached - "), 1u);
    // The first update was stored locally, so this one has to start from 5551299. With the changed
    // name it fails just as it does when the publisher refuses the write.
    EXPECT_EQ(update(updateRequest("5551299", "5551300", L"renamed", false, kNode1Txn)),
              CTIERR_DB_NO_PERMISSION);
    EXPECT_EQ(numberState("5551300"), "none");
}

PLEXOR_INSTANTIATE_BACKENDS(RemoteDestinations);
// TEST_P cases belong to the fixture they name, so this derived fixture runs its own tests without
// repeating the inherited ones and needs its own instantiation.
PLEXOR_INSTANTIATE_BACKENDS(RefusingPublisher);

} // namespace
