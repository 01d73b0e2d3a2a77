// The checkpoints of an embedded file's log on a thread of their own: the
// commits of the connections taken meanwhile only append to the log, the
// checkpointer copies the log into the file once it is past its bound and
// at its end, and every commit is there after the process is killed and the
// file opened again.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/SchemaLoader.h"
#include "platform/dbl/WalCheckpointer.h"
#include "support/Eventually.h"
#include "support/TempFolder.h"
#include "tests/platform/KilledWriter.h"

namespace wal_checkpoints {

using plexor::test::TempFolder;

constexpr const char* kNodeName = "plexor-test";
constexpr const char* kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";
constexpr std::chrono::hours kNever{1};

std::string firstValue(dbl::Connector& c, const std::string& sql)
{
    auto rows = c.executeQuery(sql);
    return rows->next() ? rows->getString(1) : std::string("<no row>");
}

std::string description(const std::string& connection)
{
    dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    c.setNotReusable(true);
    auto q = c.prepareStatement("SELECT Description AS what FROM Device WHERE pkid = ?");
    q->setString(1, kPhone1);
    auto rows = q->executeQuery();
    return rows->next() ? rows->getString("what") : std::string("<no row>");
}

// Each change its own commit, on a connection taken as the server takes one.
void describe(const std::string& connection, int changes, const std::string& prefix)
{
    dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    auto w = c.prepareStatement("UPDATE Device SET Description = ? WHERE pkid = ?");
    for (int k = 0; k < changes; ++k) {
        w->setString(1, prefix + std::to_string(k));
        w->setString(2, kPhone1);
        ASSERT_EQ(c.executeUpdate(w), 1);
    }
}

// What the file alone holds, without its log: a copy of it read on its own.
std::string descriptionInFileAlone(const std::string& file, const std::string& folder)
{
    const std::string copy = folder + "/alone.sqlite";
    std::filesystem::remove(copy);
    std::filesystem::copy_file(file, copy);
    return description(dbl::DataSources::sqliteConnectionString(copy));
}

struct LogCheckpoints : testing::Test {
    TempFolder folder;
    const std::string file = folder.path() + "/config.sqlite";
    const std::string connection = dbl::SchemaLoader::ensureSqliteDatabase(file, kNodeName);
    std::string autocheckpoint()
    {
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        return firstValue(c, "PRAGMA wal_autocheckpoint");
    }
};

// Three times the log's bound in commits: with the library's checkpoints
// the log would have started again from its head at the bound.
TEST_F(LogCheckpoints, CommitsLeaveTheCheckpointsToTheCheckpointerWhileItRuns)
{
    EXPECT_EQ(autocheckpoint(), "1000");
    {
        dbl::WalCheckpointer checkpoints(connection, kNever);
        ASSERT_TRUE(checkpoints.running());
        EXPECT_EQ(autocheckpoint(), "0") << "a connection kept from before";
        describe(connection, 3000, "change ");
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        const auto pageBytes = std::stoul(firstValue(c, "PRAGMA page_size"));
        EXPECT_GT(std::filesystem::file_size(file + "-wal"), 2000 * pageBytes) << "a commit made a checkpoint";
    }
    EXPECT_EQ(autocheckpoint(), "1000") << "the connections checkpoint again once it has ended";
    EXPECT_EQ(descriptionInFileAlone(file, folder.path()), "change 2999") << "its last checkpoint copied the log";
}

// Past the library's bound in commits (a page each at least): the
// checkpointer copies the log into the file, with every connection open.
TEST_F(LogCheckpoints, TheCheckpointerCopiesALogPastItsBoundIntoTheFile)
{
    const std::string seeded = descriptionInFileAlone(file, folder.path());
    dbl::WalCheckpointer checkpoints(connection, std::chrono::milliseconds(20));
    ASSERT_TRUE(checkpoints.running());
    describe(connection, 1500, "copied ");
    EXPECT_TRUE(eventually([&] { return descriptionInFileAlone(file, folder.path()).rfind("copied ", 0) == 0; }))
        << "still " << seeded;
    EXPECT_EQ(description(connection), "copied 1499");
}

// Only an embedded file with a log has a checkpointer; none is made where
// there is no file yet.
TEST_F(LogCheckpoints, OnlyAFileWithALogIsCheckpointed)
{
    const std::string missing = folder.path() + "/missing.sqlite";
    const std::string journaled = folder.path() + "/journaled.sqlite";
    dbl::SchemaLoader::ensureSqliteDatabase(journaled, kNodeName);
    const struct {
        const char* what;
        std::string connection;
        bool runs;
    } cases[] = {
        {"a file with a log", connection, true},
        {"a file with a rollback journal",
         dbl::DataSources::sqliteConnectionString(journaled, dbl::DataSources::SqliteJournal::Rollback), false},
        {"no file", dbl::DataSources::sqliteConnectionString(missing), false},
    };
    for (const auto& c : cases) {
        dbl::WalCheckpointer checkpoints(c.connection, kNever);
        EXPECT_EQ(checkpoints.running(), c.runs) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A server killed after its commits, its checkpointer never having run: the
// file opened again holds every one of them, whole.
TEST_F(LogCheckpoints, EveryCommitOfAProcessKilledWhileTheCheckpointerRunsIsReadAfter)
{
    // No connection of this process is idle for the child to take.
    dbl::DataSources::reset();
    ASSERT_EQ(platformtest::killedAfter([&] {
                  dbl::WalCheckpointer checkpoints(connection, kNever);
                  if (!checkpoints.running()) return false;
                  describe(connection, 2500, "before the kill ");
                  return true;
              }),
              "");
    EXPECT_EQ(description(connection), "before the kill 2499");
    dbl::Connector after(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    EXPECT_EQ(firstValue(after, "PRAGMA integrity_check"), "ok");
}

} // namespace wal_checkpoints
