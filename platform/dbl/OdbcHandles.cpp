#include "platform/dbl/OdbcHandles.h"

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/dbl/DataSources.h"
#include "platform/dbl/DblUtil.h"
#include "platform/dbl/SqlText.h"

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the layer passes UTF-16 to the wide ODBC calls");

namespace dbl::detail {
namespace {

constexpr SQLULEN kLoginTimeoutSeconds = 10;
// Statements kept per connection: the server's hot statements are a few
// dozen texts; past this the whole set is let go and gathered again.
constexpr size_t kPreparedPerConnection = 64;

// PostgreSQL's driver sets and restores the process locale while it connects,
// and setlocale frees the name another thread's connect may be reading: one
// connect at a time. Connects are rare (connections are kept and reused).
std::mutex& connectLock()
{
    static std::mutex lock;
    return lock;
}

// The driver manager and the drivers read no system-wide settings file: every
// driver is named by its path and every data source resolved here, and
// Debian installs PostgreSQL's driver with its communication log on in that
// file. The driver keeps a connection's own log setting only while a
// connection is open: closing the last one falls back to the installed
// default just before it writes its disconnect line, so each program that
// closed its last connection left a log under /tmp. With no file, every
// driver's logs and the manager's trace stay off. The manager reads the
// setting once, at its first call. A settings folder the environment names
// is the operator's choice, and is kept.
bool readNoSystemOdbcSettings()
{
    static const bool set = setenv("ODBCSYSINI", "/dev/null", 0) == 0;
    return set;
}

// Before main, while no other thread reads the environment.
[[maybe_unused]] const bool kNoSystemOdbcSettings = readNoSystemOdbcSettings();

std::string diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, std::string& state, int& native)
{
    std::string text;
    for (SQLSMALLINT record = 1; record <= 10; ++record) {
        SQLWCHAR sqlState[6] = {};
        SQLINTEGER nativeError = 0;
        SQLWCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, sqlState, &nativeError, message,
                                            static_cast<SQLSMALLINT>(sizeof message / sizeof message[0]), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        const size_t kept = std::min<size_t>(length, sizeof message / sizeof message[0] - 1);
        std::string line = util::fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(message), kept));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ';'))
            line.pop_back();
        // One line, so the text fits a trace line after the procedure's name.
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        if (record == 1) {
            state = util::fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(sqlState), 5));
            native = nativeError;
        }
        if (!text.empty())
            text += "; ";
        text += line;
    }
    return text;
}

} // namespace

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* context)
{
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        return;
    std::string state;
    int native = 0;
    std::string text = handle ? diagnostics(handleType, handle, state, native) : std::string();
    if (text.empty())
        text = std::string(context) + " failed";
    throw odbc::SQLException(text, state, native);
}

std::u16string toWide(const std::string& utf8) { return util::toUTF16(utf8); }

SQLWCHAR* wideData(std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

Connection::Connection(const std::string& connectionString)
{
    readNoSystemOdbcSettings();
    check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &mEnv), SQL_HANDLE_ENV, SQL_NULL_HANDLE, "SQLAllocHandle(ENV)");
    try {
        check(SQLSetEnvAttr(mEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, mEnv, "SQLSetEnvAttr");
        check(SQLAllocHandle(SQL_HANDLE_DBC, mEnv, &mDbc), SQL_HANDLE_ENV, mEnv, "SQLAllocHandle(DBC)");
        SQLSetConnectAttrW(mDbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
        std::u16string wide = toWide(connectionString);
        std::unique_lock<std::mutex> connecting(connectLock());
        check(SQLDriverConnectW(mDbc, nullptr, wideData(wide), static_cast<SQLSMALLINT>(wide.size()), nullptr, 0,
                                nullptr, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, mDbc, "SQLDriverConnect");
        connecting.unlock();
        mConnected = true;

        SQLWCHAR name[256] = {};
        SQLSMALLINT length = 0;
        if (SQL_SUCCEEDED(SQLGetInfoW(mDbc, SQL_DRIVER_NAME, name, sizeof name, &length))) {
            std::string driver = util::fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(name)));
            for (char& c : driver)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (driver.find("sqlite") != std::string::npos)
                mDriver = Driver::SQLite;
            else if (driver.find("psql") != std::string::npos)
                mDriver = Driver::PostgreSQL;
        }
        if (mDriver == Driver::SQLite)
            waitForLocksInSteps();
    } catch (...) {
        if (mConnected)
            SQLDisconnect(mDbc);
        if (mDbc)
            SQLFreeHandle(SQL_HANDLE_DBC, mDbc);
        SQLFreeHandle(SQL_HANDLE_ENV, mEnv);
        throw;
    }
}

// The driver's own wait for another connection's lock sleeps 10 ms a look,
// however soon the lock is given back; the library's own wait looks again
// after 1, 2, 5 ms and so on, within the same bound. Writers on one file
// (a login's history beside its credential's last login) meet each other
// for well under a millisecond.
void Connection::waitForLocksInSteps()
{
    SQLHSTMT pragma = SQL_NULL_HSTMT;
    check(SQLAllocHandle(SQL_HANDLE_STMT, mDbc, &pragma), SQL_HANDLE_DBC, mDbc, "SQLAllocHandle(STMT)");
    std::u16string text = toWide("PRAGMA busy_timeout = " + std::to_string(DataSources::kSqliteLockWaitMs));
    const SQLRETURN rc = SQLExecDirectW(pragma, wideData(text), static_cast<SQLINTEGER>(text.size()));
    SQLFreeHandle(SQL_HANDLE_STMT, pragma);
    check(rc, SQL_HANDLE_DBC, mDbc, "PRAGMA busy_timeout");
}

Connection::~Connection()
{
    freePrepared();
    if (mChanges != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, mChanges);
    if (mConnected)
        SQLDisconnect(mDbc);
    SQLFreeHandle(SQL_HANDLE_DBC, mDbc);
    SQLFreeHandle(SQL_HANDLE_ENV, mEnv);
}

void Connection::setAutoCommit(bool on)
{
    const SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    check(SQLSetConnectAttrW(mDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0), SQL_HANDLE_DBC,
          mDbc, "SQLSetConnectAttr(AUTOCOMMIT)");
}

bool Connection::answers() const
{
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (SQL_SUCCEEDED(SQLGetConnectAttrW(mDbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE)
        return false;
    return runsFixed("SELECT 1");
}

bool Connection::runsFixed(const char* sql) const
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, mDbc, &stmt)))
        return false;
    std::u16string text = toWide(sql);
    const bool ran = SQL_SUCCEEDED(SQLExecDirectW(stmt, wideData(text), static_cast<SQLINTEGER>(text.size())));
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ran;
}

// Left to the checkpointer, the first commit after the log starts again
// cuts the log's file to what it holds, so that its size tells the
// checkpointer how much is waiting.
void Connection::leaveCheckpoints(bool toCheckpointer)
{
    if (mDriver != Driver::SQLite || toCheckpointer == mCheckpointsLeft)
        return;
    const bool set = toCheckpointer
                         ? runsFixed("PRAGMA wal_autocheckpoint = 0") && runsFixed("PRAGMA journal_size_limit = 0")
                         : runsFixed("PRAGMA wal_autocheckpoint = 1000") && runsFixed("PRAGMA journal_size_limit = -1");
    if (set)
        mCheckpointsLeft = toCheckpointer;
}

bool Connection::releaseCache()
{
    return mDriver == Driver::SQLite && runsFixed("PRAGMA shrink_memory");
}

std::optional<Connection::Prepared> Connection::takePrepared(const std::string& sql)
{
    auto it = mPrepared.find(sql);
    if (it == mPrepared.end() || it->second.statements.empty())
        return std::nullopt;
    const Prepared kept = it->second.statements.back();
    it->second.statements.pop_back();
    if (it->second.statements.empty())
        mPrepared.erase(it);
    --mPreparedCount;
    return kept;
}

void Connection::keepPrepared(const std::string& sql, const Prepared& prepared)
{
    if (prepared.handle == SQL_NULL_HSTMT)
        return;
    // A statement whose cursor will not close is not handed on.
    if (!SQL_SUCCEEDED(SQLFreeStmt(prepared.handle, SQL_CLOSE)) ||
        !SQL_SUCCEEDED(SQLFreeStmt(prepared.handle, SQL_RESET_PARAMS))) {
        SQLFreeHandle(SQL_HANDLE_STMT, prepared.handle);
        return;
    }
    while (mPreparedCount >= kPreparedPerConnection)
        freeLeastRecentText();
    KeptText& kept = mPrepared[sql];
    kept.statements.push_back(prepared);
    kept.lastKept = ++mKeeps;
    ++mPreparedCount;
}

void Connection::freeLeastRecentText()
{
    auto oldest = mPrepared.end();
    for (auto it = mPrepared.begin(); it != mPrepared.end(); ++it)
        if (oldest == mPrepared.end() || it->second.lastKept < oldest->second.lastKept)
            oldest = it;
    if (oldest == mPrepared.end()) {
        mPreparedCount = 0;
        return;
    }
    for (const Prepared& p : oldest->second.statements)
        SQLFreeHandle(SQL_HANDLE_STMT, p.handle);
    mPreparedCount -= oldest->second.statements.size();
    mPrepared.erase(oldest);
}

int Connection::lastChanges()
{
    if (mChanges == SQL_NULL_HSTMT) {
        SQLHSTMT made = SQL_NULL_HSTMT;
        check(SQLAllocHandle(SQL_HANDLE_STMT, mDbc, &made), SQL_HANDLE_DBC, mDbc, "SQLAllocHandle(STMT)");
        std::u16string text = toWide("SELECT changes()");
        const SQLRETURN rc = SQLPrepareW(made, wideData(text), static_cast<SQLINTEGER>(text.size()));
        if (!SQL_SUCCEEDED(rc)) {
            SQLFreeHandle(SQL_HANDLE_STMT, made);
            check(rc, SQL_HANDLE_DBC, mDbc, "SQLPrepare");
        }
        mChanges = made;
    }
    struct ClosedAfter {
        SQLHSTMT handle;
        ~ClosedAfter() { SQLFreeStmt(handle, SQL_CLOSE); }
    } closed{mChanges};
    check(SQLExecute(mChanges), SQL_HANDLE_STMT, mChanges, "SQLExecute");
    const SQLRETURN fetched = SQLFetch(mChanges);
    check(fetched, SQL_HANDLE_STMT, mChanges, "SQLFetch");
    SQLBIGINT changes = 0;
    SQLLEN indicator = SQL_NULL_DATA;
    if (fetched != SQL_NO_DATA)
        check(SQLGetData(mChanges, 1, SQL_C_SBIGINT, &changes, sizeof changes, &indicator), SQL_HANDLE_STMT, mChanges,
              "SQLGetData");
    return indicator == SQL_NULL_DATA || changes < 0 ? 0 : static_cast<int>(changes);
}

void Connection::freePrepared()
{
    for (auto& [text, kept] : mPrepared)
        for (const Prepared& p : kept.statements)
            SQLFreeHandle(SQL_HANDLE_STMT, p.handle);
    mPrepared.clear();
    mPreparedCount = 0;
}

void Connection::endTransaction(bool commit)
{
    check(SQLEndTran(SQL_HANDLE_DBC, mDbc, commit ? SQL_COMMIT : SQL_ROLLBACK), SQL_HANDLE_DBC, mDbc, "SQLEndTran");
}

Statement::Statement(const std::shared_ptr<Connection>& connection) : mConnection(connection)
{
    detail::check(SQLAllocHandle(SQL_HANDLE_STMT, mConnection->dbc(), &mStmt), SQL_HANDLE_DBC, mConnection->dbc(),
                  "SQLAllocHandle(STMT)");
}

Statement::Statement(const std::shared_ptr<Connection>& connection, SQLHSTMT handle)
    : mConnection(connection), mStmt(handle)
{
}

Statement::~Statement()
{
    if (mStmt != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, mStmt);
}

void Statement::close() { SQLFreeStmt(mStmt, SQL_CLOSE); }

SQLHSTMT Statement::release()
{
    const SQLHSTMT handle = mStmt;
    mStmt = SQL_NULL_HSTMT;
    return handle;
}

bool Statement::hasResultColumns()
{
    SQLSMALLINT columns = 0;
    check(SQLNumResultCols(mStmt, &columns), "SQLNumResultCols");
    return columns > 0;
}

int Statement::rowsChanged()
{
    SQLLEN rows = 0;
    check(SQLRowCount(mStmt, &rows), "SQLRowCount");
    return rows < 0 ? 0 : static_cast<int>(rows);
}

dbl::XResultSetPtr Statement::fetchAll()
{
    SQLSMALLINT columns = 0;
    check(SQLNumResultCols(mStmt, &columns), "SQLNumResultCols");
    std::vector<std::string> names;
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT length = 0;
        check(SQLColAttributeW(mStmt, c, SQL_DESC_LABEL, name, sizeof name, &length, nullptr), "SQLColAttribute");
        names.push_back(util::fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(name))));
    }

    std::vector<odbc::ResultSet::Row> rows;
    std::vector<char16_t> chunk(2048);
    for (;;) {
        const SQLRETURN rc = SQLFetch(mStmt);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, "SQLFetch");
        odbc::ResultSet::Row row;
        row.reserve(columns);
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            std::u16string value;
            bool isNull = false;
            // Long values arrive in pieces; each piece but the last fills the chunk.
            for (;;) {
                SQLLEN indicator = 0;
                const SQLRETURN got = SQLGetData(mStmt, c, SQL_C_WCHAR, chunk.data(),
                                                 static_cast<SQLLEN>(chunk.size() * sizeof(char16_t)), &indicator);
                if (got == SQL_NO_DATA)
                    break;
                check(got, "SQLGetData");
                if (indicator == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                const size_t capacity = chunk.size() - 1;
                size_t units = capacity;
                if (indicator != SQL_NO_TOTAL && static_cast<size_t>(indicator) / sizeof(char16_t) < capacity)
                    units = static_cast<size_t>(indicator) / sizeof(char16_t);
                value.append(chunk.data(), units);
                if (got == SQL_SUCCESS)
                    break;
            }
            if (isNull)
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(util::fromUTF16(value));
        }
        rows.push_back(std::move(row));
    }
    close();
    return std::make_shared<odbc::ResultSet>(std::move(names), std::move(rows));
}

std::string adaptStatement(const std::string& sql, Driver driver)
{
    // The configuration queries compare names with my_lower; both drivers
    // have the standard lower() for it.
    (void)driver;
    return sql::renameFunction(sql, "my_lower", "lower");
}

std::string adaptPrepared(const std::string& sql, Driver driver, bool& countsChanges)
{
    countsChanges = false;
    std::string text = adaptStatement(sql, driver);
    if (driver != Driver::SQLite)
        return text;
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    size_t end = at;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
        ++end;
    std::string verb = text.substr(at, end - at);
    for (char& c : verb)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (verb != "INSERT" && verb != "UPDATE" && verb != "DELETE" && verb != "REPLACE")
        return text;
    countsChanges = true;
    return "WITH plexor_kept AS (SELECT 1) " + text.substr(at);
}

} // namespace dbl::detail
