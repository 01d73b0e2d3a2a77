// The tests' PostgreSQL server stopped and started again over its data, as
// a configuration database that goes away and comes back: while stopped a
// connection fails with the driver's error, and once back the databases
// and their rows are there.

#include <gtest/gtest.h>

#include "platform/dbl/Connector.h"
#include "support/pg/PgServer.h"

namespace {

using plexor::test::PgServer;

int rowsOf(const std::string& connection)
{
    dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    auto stmt = c.prepareStatement("SELECT COUNT(*) AS n FROM kept");
    dbl::XResultSetPtr rs = c.executeQuery(stmt);
    return rs && rs->next() ? rs->getInt(1) : -1;
}

TEST(PgPause, AServerStoppedAndStartedAgainKeepsItsDatabasesAndRows)
{
    if (const std::string why = PgServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    PgServer& pg = PgServer::shared();
    const std::string connection = pg.createDatabase("pausekept", false);
    {
        dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
        c.execute("CREATE TABLE kept (n INTEGER)");
        c.execute("INSERT INTO kept (n) VALUES (1), (2), (3)");
    }
    ASSERT_EQ(rowsOf(connection), 3);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        pg.pause();
        EXPECT_FALSE(pg.running());
        EXPECT_THROW(rowsOf(connection), odbc::SQLException);
        // Asked twice, the second stop does nothing.
        pg.pause();
        pg.resume();
        EXPECT_TRUE(pg.running());
        EXPECT_EQ(rowsOf(connection), 3);
        // Asked while running, a start does nothing.
        pg.resume();
        EXPECT_EQ(rowsOf(connection), 3);
    }
}

}  // namespace
