#include "platform/dbl/Connector.h"

#include "platform/dbl/DataSources.h"
#include "platform/dbl/IdleConnections.h"
#include "platform/dbl/OdbcHandles.h"

namespace dbl {
namespace {

std::shared_ptr<detail::Statement> runDirect(const std::shared_ptr<detail::Connection>& connection, const std::string& sql)
{
    auto statement = std::make_shared<detail::Statement>(connection);
    std::u16string wide = detail::toWide(detail::adaptStatement(sql, connection->driver()));
    statement->check(SQLExecDirectW(statement->handle(), detail::wideData(wide), static_cast<SQLINTEGER>(wide.size())),
                     "SQLExecDirect");
    return statement;
}

} // namespace

Connector::Connector(ConnectorCommitPolicy policy) : mConnectionString(DataSources::local()), mPolicy(policy)
{
    open();
}

Connector::Connector(const char* connection, ConnectorCommitPolicy policy)
    : mConnectionString(DataSources::resolve(connection ? connection : "")), mPolicy(policy)
{
    open();
}

Connector::Connector(const std::string& connection, ConnectorCommitPolicy policy)
    : mConnectionString(DataSources::resolve(connection)), mPolicy(policy)
{
    open();
}

Connector::Connector(Publisher, ConnectorCommitPolicy policy) : mConnectionString(DataSources::publisher()), mPolicy(policy)
{
    open();
}

Connector::~Connector()
{
    if (!mConnection)
        return;
    if (!mInTransaction) {
        // Kept for the next connector only when nothing is left open on it.
        if (!mNotReusable)
            detail::giveBackConnection(mConnectionString, std::move(mConnection));
        return;
    }
    try {
        mConnection->endTransaction(mPolicy == COMMIT_UNCOMMITTED_TRANSACTION);
    } catch (...) {
        // Closing the connection below ends the transaction unfinished, which
        // every server treats as a rollback.
    }
}

void Connector::open()
{
    try {
        connect();
    } catch (const odbc::SQLException& failure) {
        handleConnExcep(failure);
        throw;
    }
}

void Connector::connect()
{
    mConnection.reset();
    mInTransaction = false;
    mConnection = detail::takeConnection(mConnectionString);
}

void Connector::handleConnExcep(const odbc::SQLException&) {}

DriverKind Connector::driverKind() const
{
    switch (mConnection->driver()) {
    case detail::Driver::SQLite: return DriverKind::SQLite;
    case detail::Driver::PostgreSQL: return DriverKind::PostgreSQL;
    default: return DriverKind::Other;
    }
}

size_t Connector::keptStatements() const { return mConnection ? mConnection->preparedKept() : 0; }

size_t Connector::statementsPrepared() const { return mConnection ? mConnection->preparesMade() : 0; }

XResultSetPtr Connector::executeQuery(const std::string& sql) { return runDirect(mConnection, sql)->fetchAll(); }

int Connector::executeUpdate(const std::string& sql)
{
    auto statement = runDirect(mConnection, sql);
    return statement->rowsChanged();
}

bool Connector::execute(const std::string& sql) { return runDirect(mConnection, sql)->hasResultColumns(); }

sp::counted_ptr<odbc::PreparedStatement> Connector::prepareStatement(const std::string& sql, int, int)
{
    return sp::counted_ptr<odbc::PreparedStatement>(new odbc::PreparedStatement(mConnection, sql));
}

XResultSetPtr Connector::executeQuery(const sp::counted_ptr<odbc::PreparedStatement>& statement)
{
    if (!statement)
        throw odbc::SQLException("No statement to run", "HY009");
    return statement->executeQuery();
}

int Connector::executeUpdate(const sp::counted_ptr<odbc::PreparedStatement>& statement)
{
    if (!statement)
        throw odbc::SQLException("No statement to run", "HY009");
    return statement->executeUpdate();
}

bool Connector::execute(const sp::counted_ptr<odbc::PreparedStatement>& statement)
{
    if (!statement)
        throw odbc::SQLException("No statement to run", "HY009");
    return statement->execute();
}

void Connector::beginTransaction()
{
    if (mInTransaction)
        throw odbc::SQLException("A transaction is already open on this connection", "25000");
    mConnection->setAutoCommit(false);
    mInTransaction = true;
}

void Connector::commitTransaction()
{
    if (!mInTransaction)
        return;
    // A failed commit leaves the transaction open for the caller's rollback.
    mConnection->endTransaction(true);
    mInTransaction = false;
    mConnection->setAutoCommit(true);
}

void Connector::rollbackTransaction()
{
    if (!mInTransaction)
        return;
    // As for commit: a failed rollback leaves the transaction marked open.
    mConnection->endTransaction(false);
    mInTransaction = false;
    mConnection->setAutoCommit(true);
}

ConnectorPub::ConnectorPub(ConnectorCommitPolicy policy) : Connector(Publisher{}, policy) {}

} // namespace dbl
