#pragma once
// Inside of the database layer: the ODBC handles of one connection and the
// calls every statement shares. Not for use outside platform/dbl.

#include <sql.h>
#include <sqlext.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dbl/ResultSet.h"
#include "platform/dbl/SQLException.h"

namespace dbl::detail {

enum class Driver { SQLite, PostgreSQL, Other };

// Which file an embedded database connection has open.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Throws the handle's diagnostics as an SQLException when rc is an error.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* context);

class Connection {
public:
    explicit Connection(const std::string& connectionString);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    SQLHDBC dbc() const { return mDbc; }
    Driver driver() const { return mDriver; }
    void setAutoCommit(bool on);
    void endTransaction(bool commit);
    // True when the server answers a statement on the connection.
    bool answers() const;
    // An embedded file's cached pages given back; false when it holds none
    // of its own (a database server's) or the driver refused.
    bool releaseCache();
    // The file of an embedded database, once known to be the one opened.
    const std::optional<FileIdentity>& file() const { return mFile; }
    void setFile(const FileIdentity& file) { mFile = file; }
    // Whether the commits of an embedded file's connection leave the log's
    // checkpoints to a checkpointer of their own (WalCheckpointer) or make
    // them when the log passes its bound, as the library does by default.
    void leaveCheckpoints(bool toCheckpointer);

    // A statement prepared on this connection, kept by its text for the next
    // statement of the same text: preparing costs a parse and a plan each
    // time, and the same few statements run at every login (an embedded
    // file's changing statements too: see adaptPrepared).
    struct Prepared {
        SQLHSTMT handle = SQL_NULL_HSTMT;
        SQLSMALLINT params = 0;
    };
    // A kept statement of the text, its cursor closed and parameters unbound.
    std::optional<Prepared> takePrepared(const std::string& sql);
    // Keeps it for the next statement of the text; frees it when it cannot.
    // When the connection keeps its most, the text used least lately goes.
    void keepPrepared(const std::string& sql, const Prepared& prepared);
    size_t preparedKept() const { return mPreparedCount; }
    // Rows the last insert, update or delete on the connection changed
    // (an embedded file's; its statement kept for the connection's life).
    int lastChanges();
    // Statements prepared afresh on this connection (none taken from those kept).
    void countPrepare() { ++mPreparesMade; }
    size_t preparesMade() const { return mPreparesMade; }

private:
    // Runs a fixed statement on a handle of its own; true when it succeeded.
    bool runsFixed(const char* sql) const;
    void waitForLocksInSteps();
    void freePrepared();
    void freeLeastRecentText();

    SQLHENV mEnv = SQL_NULL_HENV;
    SQLHDBC mDbc = SQL_NULL_HDBC;
    bool mConnected = false;
    Driver mDriver = Driver::Other;
    std::optional<FileIdentity> mFile;
    bool mCheckpointsLeft = false;
    struct KeptText {
        std::vector<Prepared> statements;
        unsigned long long lastKept = 0;
    };
    std::unordered_map<std::string, KeptText> mPrepared;
    SQLHSTMT mChanges = SQL_NULL_HSTMT;
    size_t mPreparedCount = 0;
    unsigned long long mKeeps = 0;
    size_t mPreparesMade = 0;
};

// One statement handle, freed on every path.
class Statement {
public:
    explicit Statement(const std::shared_ptr<Connection>& connection);
    // Takes over a handle already allocated on the connection.
    Statement(const std::shared_ptr<Connection>& connection, SQLHSTMT handle);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT handle() const { return mStmt; }
    void check(SQLRETURN rc, const char* context) const { detail::check(rc, SQL_HANDLE_STMT, mStmt, context); }

    // After a successful execute: every row of the first result.
    dbl::XResultSetPtr fetchAll();
    // After a successful execute: rows changed, 0 when the driver reports none.
    int rowsChanged();
    bool hasResultColumns();
    void close();
    // Hands the handle over to the caller; the statement then frees nothing.
    SQLHSTMT release();

private:
    std::shared_ptr<Connection> mConnection;   // kept alive while the handle lives
    SQLHSTMT mStmt = SQL_NULL_HSTMT;
};

// The statement text as the driver is to receive it.
std::string adaptStatement(const std::string& sql, Driver driver);
// A prepared statement's text as the driver is to receive it. The SQLite
// driver compiles an insert, update or delete again at every run (with
// every trigger of its table), and keeps only a statement that may return
// rows compiled: such a statement is given a leading empty WITH, which
// makes it one of those and changes nothing it does. Its changed rows are
// then read from the connection (lastChanges). True in countsChanges when
// the text was so given.
std::string adaptPrepared(const std::string& sql, Driver driver, bool& countsChanges);

std::u16string toWide(const std::string& utf8);
SQLWCHAR* wideData(std::u16string& text);

} // namespace dbl::detail
