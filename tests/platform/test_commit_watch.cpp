// The commit watch of an embedded file: a stamp that stays the same only
// while nothing is committed to the file, whoever commits.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/dbl/CommitWatch.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/IdleConnections.h"
#include "platform/dbl/SchemaLoader.h"
#include "support/TempFolder.h"
#include "support/pg/PgServer.h"
#include "tests/platform/KilledWriter.h"

namespace commitwatchtest {
namespace {

using plexor::test::TempFolder;

constexpr const char* kNode = "plexor-test";
constexpr const char* kPhone = "5a1b6f00-0007-4000-8000-000000000001";

void describe(const std::string& connection, const std::string& text)
{
    dbl::Connector db(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    auto s = db.prepareStatement("UPDATE Device SET Description = ? WHERE pkid = ?");
    s->setString(1, text);
    s->setString(2, kPhone);
    s->executeUpdate();
}

struct Watched {
    explicit Watched(dbl::DataSources::SqliteJournal journal)
    {
        connection = dbl::SchemaLoader::ensureSqliteDatabase(file, kNode);
        if (journal == dbl::DataSources::SqliteJournal::Rollback) {
            // The file leaves its log once no connection keeps it.
            dbl::detail::closeIdleConnections();
            connection = dbl::DataSources::sqliteConnectionString(file, journal);
        }
    }
    std::string journalMode()
    {
        dbl::Connector db(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto row = db.executeQuery("PRAGMA journal_mode");
        return row && row->next() ? row->getString(1) : std::string();
    }
    TempFolder folder;
    std::string file = folder.path() + "/config.sqlite";
    std::string connection;
};

// Each way the file can change between two looks, and looks that change nothing.
TEST(CommitWatch, TheStampMovesWithEveryCommitWhoeverMakesIt)
{
    struct Case {
        const char* name;
        bool commits;
        std::function<void(Watched&)> between;
    };
    const Case cases[] = {
        {.name = "nothing", .commits = false, .between = [](Watched&) {}},
        {.name = "a read on another connection",
         .commits = false,
         .between =
             [](Watched& w) {
                 dbl::Connector db(w.connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
                 db.executeQuery("SELECT count(*) FROM Device");
             }},
        {.name = "a commit of this process", .commits = true, .between = [](Watched& w) { describe(w.connection, "here"); }},
        {.name = "a commit of another process",
         .commits = true,
         .between =
             [](Watched& w) {
                 // A string of its own: the child takes no connection of this process.
                 ASSERT_EQ(platformtest::killedAfter([&] {
                               describe(w.connection + ";", "there");
                               return true;
                           }),
                           "");
             }},
        {.name = "a commit, then the log copied into the file",
         .commits = true,
         .between =
             [](Watched& w) {
                 describe(w.connection, "checkpointed");
                 dbl::Connector db(w.connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
                 db.executeQuery("PRAGMA wal_checkpoint(TRUNCATE)");
             }},
        {.name = "the log copied, then begun again by a commit",
         .commits = true,
         .between =
             [](Watched& w) {
                 dbl::Connector db(w.connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
                 db.executeQuery("PRAGMA wal_checkpoint(TRUNCATE)");
                 // A row written as it was is not written at all.
                 describe(w.connection, "eforeb");
             }},
        {.name = "another file put in its place",
         .commits = true,
         .between =
             [](Watched& w) {
                 const std::string other = w.folder.path() + "/other.sqlite";
                 dbl::SchemaLoader::ensureSqliteDatabase(other, kNode);
                 ASSERT_EQ(std::rename(other.c_str(), w.file.c_str()), 0);
             }},
    };
    using Journal = dbl::DataSources::SqliteJournal;
    const std::pair<Journal, const char*> journals[] = {{Journal::WriteAheadLog, "wal"}, {Journal::Rollback, "delete"}};
    for (const auto& [journal, mode] : journals) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode) + ", " + c.name);
            Watched w(journal);
            ASSERT_EQ(w.journalMode(), mode);
            // The look before follows a commit on a log begun again, as the
            // one the case makes does.
            {
                dbl::Connector db(w.connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
                db.executeQuery("PRAGMA wal_checkpoint(TRUNCATE)");
            }
            describe(w.connection, "before");
            dbl::CommitWatch watch(w.connection);
            const std::optional<dbl::CommitWatch::Stamp> before = watch.stamp();
            ASSERT_TRUE(before.has_value());
            EXPECT_EQ(watch.stamp(), before) << "two looks in a row";
            c.between(w);
            const std::optional<dbl::CommitWatch::Stamp> after = watch.stamp();
            if (c.commits) {
                EXPECT_NE(after, before);
                // Then still for as long as nothing more is committed.
                const std::optional<dbl::CommitWatch::Stamp> settled = watch.stamp();
                ASSERT_TRUE(settled.has_value());
                EXPECT_EQ(watch.stamp(), settled);
            } else {
                EXPECT_EQ(after, before);
            }
        }
    }
}

// No stamp where none can be told cheaply: the caller reads every time.
TEST(CommitWatch, NoStampForADatabaseServerOrAMissingFile)
{
    TempFolder folder;
    const std::string missing = dbl::DataSources::sqliteConnectionString(folder.path() + "/none.sqlite");
    dbl::CommitWatch none(missing);
    EXPECT_FALSE(none.stamp().has_value());
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/none.sqlite")) << "the look makes no file";

    const std::string server = plexor::test::PgServer::shared().createDatabase("commitwatch", true, kNode);
    dbl::CommitWatch pg(server);
    EXPECT_FALSE(pg.stamp().has_value());
}

} // namespace
} // namespace commitwatchtest
