#pragma once
// Where connectors connect. The process has one local configuration database
// and one publisher (the database that takes writes; the local one unless
// set). Named data sources map DSN names to connection strings.
//
// Unless set, the local database is the environment's PLEXOR_DB connection
// string, or else the embedded SQLite database under the installation root,
// created and seeded on first use (SchemaLoader). The publisher is
// PLEXOR_DB_PUBLISHER, or else the local database.

#include <string>

namespace dbl {

class DataSources {
public:
    static std::string local();
    static std::string publisher();
    // A connector's text (connection string or DSN name) as a connection string.
    static std::string resolve(const std::string& connection);

    static void setLocal(const std::string& connectionString);
    static void setPublisher(const std::string& connectionString);
    static void define(const std::string& dsnName, const std::string& connectionString);
    // Back to the defaults above, named data sources forgotten.
    static void reset();

    // How an embedded file keeps its journal. A database in use keeps a
    // write-ahead log beside it: a commit is one append, synced to disk at the
    // log's checkpoints, and every process on the file shares it through the
    // index file beside it (so no one copies or replaces the file while it is
    // open). A file built aside to be moved into place keeps none, so that it
    // holds all of its data alone.
    enum class SqliteJournal { WriteAheadLog, Rollback };

    // How long a writer waits for another connection's lock on an embedded
    // file (ms).
    static constexpr int kSqliteLockWaitMs = 10000;

    // Connection strings for the two drivers, with the driver given by path.
    static std::string sqliteConnectionString(const std::string& databaseFile,
                                              SqliteJournal journal = SqliteJournal::WriteAheadLog);
    static std::string postgresConnectionString(const std::string& host, int port, const std::string& database,
                                                const std::string& user);
    static std::string sqliteDriverPath();
    static std::string postgresDriverPath();
};

} // namespace dbl
