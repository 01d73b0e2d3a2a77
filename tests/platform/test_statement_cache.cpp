// The statements a connection keeps by their text: reused while they work,
// prepared afresh after a failed run, a reconnect, or once pushed out by
// texts used more lately; on both drivers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbl/Connector.h"
#include "support/TempFolder.h"
#include "support/pg/ConfigDatabase.h"

namespace {

using plexor::test::Backend;
using plexor::test::TempFolder;

// A phone the new database already holds, under the name SEP000000001001 that the first read
// expects.
constexpr const char* kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";
// Texts of this suite only, so no connection of another suite has them.
constexpr const char* kRead = "SELECT Name AS kept_name FROM Device WHERE pkid = ?";
// The last condition is true for every row, so it alters only the text, and the text is what a
// statement is kept by.
constexpr const char* kRename = "UPDATE Device SET Name = ? WHERE pkid = ? AND 'kept' = 'kept'";

// A connector that can open its connection again, as after a lost database.
class Reconnecting : public dbl::Connector {
public:
    using dbl::Connector::Connector;
    // Connects again on the same object, so its count of prepared statements runs on and can be
    // compared across the reconnect.
    void reconnect() { connect(); }
};

// Every test gets its own folder, database and connector, so neither changed rows nor kept
// statements pass from one test to another.
class StatementCache : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        mFolder = std::make_unique<TempFolder>();
        mConnection = plexor::test::createConfigDatabase(GetParam(), mFolder->path(), "config", "plexor-test");
        mConnector = std::make_unique<Reconnecting>(mConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    }

    std::string read()
    {
        auto q = mConnector->prepareStatement(kRead);
        q->setString(1, kPhone1);
        auto rows = mConnector->executeQuery(q);
        return rows->next() ? rows->getString("kept_name") : std::string("<no row>");
    }

    // Returns the number of rows changed, 1 for a phone that exists; a name the database refuses
    // comes out as an SQLException.
    int rename(const std::string& name)
    {
        auto u = mConnector->prepareStatement(kRename);
        u->setString(1, name);
        u->setString(2, kPhone1);
        return mConnector->executeUpdate(u);
    }

    // Destroyed in reverse order, so the connector closes before the folder holding its files
    // goes; keep the folder declared first.
    std::unique_ptr<TempFolder> mFolder;
    std::string mConnection;
    std::unique_ptr<Reconnecting> mConnector;
};

TEST_P(StatementCache, ATextIsPreparedAgainOnlyWhenItsKeptStatementCannotServe)
{
    // These two calls prepare both texts once, which is why the first case can expect no fresh
    // prepare.
    ASSERT_EQ(read(), "SEP000000001001");
    ASSERT_EQ(rename("SEP000000009001"), 1);

    struct Case {
        const char* what;
        std::function<void()> before;   // what happens ahead of the next uses
        size_t freshPrepares;           // of the read and the rename after it
    };
    // The cases share one connector and run in this order, each leaving both statements kept for
    // the next. A refused rename loses only its own statement, hence 1; a reconnect loses both,
    // hence 2; the flood of other texts loses the read alone, since the rename is used all through
    // it, hence 1.
    const std::vector<Case> cases = {
        {"both used again", [] {}, 0},
        {"values bound anew each use", [&] { EXPECT_EQ(rename("SEP000000009002"), 1); }, 0},
        {"a run refused by the database drops its statement",
         [&] { EXPECT_THROW(rename("SEP000000001002"), odbc::SQLException); }, 1},
        {"a reconnect starts with nothing kept", [&] { mConnector->reconnect(); }, 2},
        {"texts used more lately push out the ones used least lately",
         [&] {
             const size_t before = mConnector->statementsPrepared();
             for (int i = 0; i < 100; ++i) {
                 // The number is written into the text instead of being bound, so each round
                 // brings a text not seen before.
                 auto q = mConnector->prepareStatement("SELECT " + std::to_string(i) + " AS n FROM Device WHERE pkid = ?");
                 q->setString(1, kPhone1);
                 auto rows = mConnector->executeQuery(q);
                 EXPECT_TRUE(rows->next());
                 // Runs at 0, 8 and so on up to 96. Only eight new texts come between two renames,
                 // far fewer than the 64 that may be kept, so the rename is never the one used
                 // least lately.
                 if (i % 8 == 0) {
                     EXPECT_EQ(rename("SEP000000009003"), 1);   // kept while in use
                 }
             }
             // Exactly the 100 new texts were prepared; a rename that had been pushed out would
             // make it more.
             EXPECT_EQ(mConnector->statementsPrepared() - before, 100u) << "the rename stays kept throughout";
             EXPECT_LE(mConnector->keptStatements(), 64u);
         },
         1},
    };
    for (const Case& c : cases) {
        c.before();
        // Taken after before(), so that prepares made inside the case's own step are not counted.
        const size_t before = mConnector->statementsPrepared();
        // The index comes from the element's address, so c must stay a reference into the vector.
        // The third case has index 2 and gives SEP000000004002; as every case has its own name, a
        // read that returned an earlier row would show.
        const std::string name = "SEP00000000" + std::to_string(4000 + (&c - cases.data()));
        EXPECT_EQ(rename(name), 1) << c.what;
        EXPECT_EQ(read(), name) << c.what;
        EXPECT_EQ(mConnector->statementsPrepared() - before, c.freshPrepares) << c.what;
        const size_t after = mConnector->statementsPrepared();
        EXPECT_EQ(read(), name) << c.what;
        EXPECT_EQ(mConnector->statementsPrepared(), after) << c.what << ": the fresh ones are kept in turn";
    }
}

// A kept insert, update or delete gives the rows it changed at every run,
// not those of the run before, and changes only within its transaction.
TEST_P(StatementCache, AKeptChangeCountsItsOwnRowsAndKeepsToItsTransaction)
{
    auto count = [&](const std::string& sql) {
        auto q = mConnector->prepareStatement(sql);
        auto rows = mConnector->executeQuery(q);
        return rows->next() ? rows->getInt(1) : -1;
    };
    const int phones = count("SELECT count(*) FROM Device WHERE Name LIKE 'SEP%'");
    // With more than one phone, the update of all of them gives a count that differs from the
    // single-row changes around it.
    ASSERT_GT(phones, 1);
    struct Case {
        const char* sql;
        std::vector<std::string> values;
        int changed;
    };
    // Neighbours with the same text expect different counts, 1 and then 0, so a count left from
    // the run before would fail. The order matters: the first delete removes the row inserted
    // above it, so the second finds none and the next round starts with the table as it was.
    const Case cases[] = {
        {.sql = "UPDATE Device SET Description = ? WHERE pkid = ?", .values = {"one", kPhone1}, .changed = 1},
        {.sql = "UPDATE Device SET Description = ? WHERE pkid = ?", .values = {"none", "no such pkid"}, .changed = 0},
        {.sql = "  update Device SET Description = ? WHERE Name LIKE ?", .values = {"all", "SEP%"}, .changed = phones},
        {.sql = "INSERT INTO PlexorChangeClient (client, tablename) VALUES (?, ?)", .values = {"kept", "Device"},
         .changed = 1},
        {.sql = "INSERT INTO PlexorChangeClient (client, tablename) SELECT ?, tablename FROM PlexorChangeClient "
                "WHERE client = ?",
         .values = {"kept again", "nobody"}, .changed = 0},
        {.sql = "DELETE FROM PlexorChangeClient WHERE client = ?", .values = {"kept"}, .changed = 1},
        {.sql = "DELETE FROM PlexorChangeClient WHERE client = ?", .values = {"kept"}, .changed = 0},
    };
    // Twice round: the second time each runs kept from the first.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.sql) + ", round " + std::to_string(round));
            auto u = mConnector->prepareStatement(c.sql);
            // Parameters are numbered from 1, the values from 0.
            for (size_t i = 0; i < c.values.size(); ++i) u->setString(static_cast<int>(i + 1), c.values[i]);
            EXPECT_EQ(mConnector->executeUpdate(u), c.changed);
        }
    }

    const auto described = [&] {
        auto q = mConnector->prepareStatement("SELECT Description FROM Device WHERE pkid = ?");
        q->setString(1, kPhone1);
        auto rows = mConnector->executeQuery(q);
        return rows->next() ? rows->getString(1) : std::string("<no row>");
    };
    // Uses the text of the first two cases, so the transactions below run a statement that is
    // already kept.
    const auto describe = [&](const std::string& text) {
        auto u = mConnector->prepareStatement("UPDATE Device SET Description = ? WHERE pkid = ?");
        u->setString(1, text);
        u->setString(2, kPhone1);
        return mConnector->executeUpdate(u);
    };
    mConnector->beginTransaction();
    EXPECT_EQ(describe("rolled back"), 1);
    mConnector->rollbackTransaction();
    // The last description written outside a transaction was "all", by the third case of the
    // second round, and the rollback must bring it back.
    EXPECT_EQ(described(), "all");
    mConnector->beginTransaction();
    EXPECT_EQ(describe("committed"), 1);
    mConnector->commitTransaction();
    EXPECT_EQ(described(), "committed");

    // A refused change is an error, and the next run counts its own rows.
    auto refused = mConnector->prepareStatement("INSERT INTO Device (pkid) VALUES (?)");
    // This pkid already belongs to a phone in Device, so the insert is refused.
    refused->setString(1, kPhone1);
    EXPECT_THROW(mConnector->executeUpdate(refused), odbc::SQLException);
    // The same connector must still work after the refusal, and count 1 for its own change.
    EXPECT_EQ(describe("after"), 1);
}

// TEST_P bodies run only for the parameters given here; SetUp passes each one to
// createConfigDatabase.
PLEXOR_INSTANTIATE_BACKENDS(StatementCache);

}  // namespace
