#pragma once
// One connection to a configuration database, opened when the connector is
// made and closed when it goes. A connector is used by one thread at a time.
//
// Where it connects: a text holding '=' is an ODBC connection string; a DSN
// name alone, or a connection string of the form "DSN=<name>;...", names a
// data source of dbl::DataSources (an unknown name is the local database).
// The default connector opens the local database, the publisher connector
// the database that takes writes.

#include <memory>
#include <string>

#include "platform/dbl/PreparedStatement.h"
#include "platform/dbl/ResultSet.h"
#include "platform/dbl/SQLException.h"

namespace dbl {

// What happens to a transaction still open when the connector goes.
enum ConnectorCommitPolicy {
    COMMIT_UNCOMMITTED_TRANSACTION = 0,
    ROLLBACK_UNCOMMITTED_TRANSACTION = 1,
};

enum class DriverKind { SQLite, PostgreSQL, Other };

class Connector {
public:
    explicit Connector(ConnectorCommitPolicy policy = ROLLBACK_UNCOMMITTED_TRANSACTION);
    Connector(const char* connection, ConnectorCommitPolicy policy);
    Connector(const std::string& connection, ConnectorCommitPolicy policy);
    virtual ~Connector();
    Connector(const Connector&) = delete;
    Connector& operator=(const Connector&) = delete;

    // Fixed statement text only: values go through prepareStatement.
    XResultSetPtr executeQuery(const std::string& sql);
    int executeUpdate(const std::string& sql);
    bool execute(const std::string& sql);

    sp::counted_ptr<odbc::PreparedStatement> prepareStatement(const std::string& sql, int resultSetType = 0,
                                                              int resultSetConcurrency = 0);
    XResultSetPtr executeQuery(const sp::counted_ptr<odbc::PreparedStatement>& statement);
    int executeUpdate(const sp::counted_ptr<odbc::PreparedStatement>& statement);
    bool execute(const sp::counted_ptr<odbc::PreparedStatement>& statement);

    void beginTransaction();
    void commitTransaction();      // nothing to do without an open transaction
    void rollbackTransaction();    // nothing to do without an open transaction
    bool inTransaction() const { return mInTransaction; }

    ConnectorCommitPolicy commitPolicy() const { return mPolicy; }
    DriverKind driverKind() const;
    const std::string& connectionString() const { return mConnectionString; }

    // Set by a caller after a failed read on this connection; a marked
    // connection is not reused.
    void setNotReusable(bool notReusable) { mNotReusable = notReusable; }
    bool isNotReusable() const { return mNotReusable; }

    // Prepared statements the connection keeps for reuse (for tests of the layer).
    size_t keptStatements() const;
    // Statements prepared afresh on the connection in use, over its life.
    size_t statementsPrepared() const;

protected:
    struct Publisher {};
    Connector(Publisher, ConnectorCommitPolicy policy);

    // (Re)opens the connection; the connector's constructor calls it, so
    // it is not virtual: a subclass could not replace it there.
    void connect();
    // Called with a failure to open the connection before it is thrown on.
    void handleConnExcep(const odbc::SQLException& failure);

private:
    void open();

    std::string mConnectionString;
    ConnectorCommitPolicy mPolicy;
    std::shared_ptr<detail::Connection> mConnection;
    bool mInTransaction = false;
    bool mNotReusable = false;
};

// Called, outside the layer's locks, after idle connections that had
// lingered were closed: what they held may be handed back to the system.
void onLingeredConnectionsClosed(void (*hook)());
// The pages each idle embedded connection keeps cached from its last
// queries (a start-up's scan of every table among them) given back to the
// allocator; they come back from the file, in the system's own cache, as
// the next queries need them. The count of connections that gave theirs.
size_t releaseIdleConnectionCaches();

// Connector to the database that takes writes (the publisher).
class ConnectorPub : public Connector {
public:
    explicit ConnectorPub(ConnectorCommitPolicy policy = ROLLBACK_UNCOMMITTED_TRANSACTION);
};

} // namespace dbl
