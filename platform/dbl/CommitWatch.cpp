#include "platform/dbl/CommitWatch.h"

#include "platform/dbl/DataSources.h"
#include "platform/dbl/IdleConnections.h"
#include "platform/dbl/OdbcHandles.h"

namespace dbl {

CommitWatch::CommitWatch(const std::string& connection)
    : mConnection(DataSources::resolve(connection)), mPath(detail::embeddedPathOf(mConnection))
{
}

CommitWatch::~CommitWatch() { drop(); }

std::optional<CommitWatch::Stamp> CommitWatch::stamp()
{
    if (mPath.empty())
        return std::nullopt;
    try {
        if (!mDb && !open())
            return std::nullopt;
        const long long version = readVersion();
        // After the version: a file put in place of the one read, before
        // this look ended, is not taken for it.
        if (!(detail::embeddedFileOf(mConnection) == *mFile)) {
            drop();
            return std::nullopt;
        }
        return Stamp{mOpenings, version};
    } catch (const odbc::SQLException&) {
        drop();
        return std::nullopt;
    }
}

bool CommitWatch::open()
{
    // Only a file there already (a connection would make an empty one), and
    // the same file before and after the opening.
    const std::optional<detail::FileIdentity> before = detail::embeddedFileOf(mConnection);
    if (!before)
        return false;
    auto db = std::make_shared<detail::Connection>(mConnection);
    if (db->driver() != detail::Driver::SQLite || !(detail::embeddedFileOf(mConnection) == before))
        return false;
    auto version = std::make_unique<detail::Statement>(db);
    std::u16string text = detail::toWide("PRAGMA data_version");
    version->check(SQLPrepareW(version->handle(), detail::wideData(text), static_cast<SQLINTEGER>(text.size())),
                   "SQLPrepare");
    mFile = std::make_unique<detail::FileIdentity>(*before);
    mVersion = std::move(version);
    mDb = std::move(db);
    ++mOpenings;
    return true;
}

void CommitWatch::drop()
{
    mVersion.reset();
    mDb.reset();
    mFile.reset();
}

long long CommitWatch::readVersion()
{
    // The read ends with its cursor: one left open would hold the
    // connection on what the file was.
    struct ClosedAfter {
        detail::Statement& statement;
        ~ClosedAfter() { statement.close(); }
    } closed{*mVersion};
    const SQLHSTMT h = mVersion->handle();
    mVersion->check(SQLExecute(h), "SQLExecute");
    SQLRETURN rc = SQLFetch(h);
    mVersion->check(rc, "SQLFetch");
    SQLBIGINT version = 0;
    SQLLEN indicator = SQL_NULL_DATA;
    if (rc != SQL_NO_DATA)
        mVersion->check(SQLGetData(h, 1, SQL_C_SBIGINT, &version, sizeof version, &indicator), "SQLGetData");
    if (indicator == SQL_NULL_DATA)
        throw odbc::SQLException("The data version was not read", "HY000");
    return static_cast<long long>(version);
}

} // namespace dbl
