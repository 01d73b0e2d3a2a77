#pragma once
// Inside of the database layer: open server connections kept between
// connectors. A database server starts a backend for every connection, so a
// process that opens a connector per query would have the server start and
// end one per query; under load those backends pile up past the server's
// connection limit and start-up stalls. Connections to a database server
// are therefore handed back when their connector goes (no transaction open,
// no statement alive, not marked unusable) and taken again by the next
// connector of the same connection string. Embedded files are kept the same
// way: opening one parses its whole schema, which costs far more than the
// query that follows; a file replaced under the same name is opened anew,
// never read through an old handle. A connection left idle for the linger
// while a later one was given back is closed: what a load needed at once is
// not kept once it has passed (each embedded connection holds its own copy
// of the schema). Not for use outside platform/dbl.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/dbl/OdbcHandles.h"

namespace dbl::detail {

// An idle connection of the string that still answers, or a new one.
std::shared_ptr<Connection> takeConnection(const std::string& connectionString);
// Keeps the connection for the next connector when it may be reused;
// otherwise it closes here.
void giveBackConnection(const std::string& connectionString, std::shared_ptr<Connection>&& connection);
// The embedded file a connection string names (its path empty when none),
// and which file that is, when it exists.
std::string embeddedPathOf(const std::string& connectionString);
std::optional<FileIdentity> embeddedFileOf(const std::string& connectionString);
// While a file is checkpointed in the background (counted: on, then off as
// often), the connections taken for it make no checkpoints of their own.
void checkpointInBackground(const FileIdentity& file, bool on);

// Closes every idle connection (the data sources were forgotten).
void closeIdleConnections();
// Each idle connection's cache given back, in place (no connector can take
// one meanwhile); the count that gave theirs.
size_t releaseIdleCaches();
// Idle connections kept now, of every string or of one (for tests of the layer).
size_t idleConnectionCount();
size_t idleConnectionCount(const std::string& connectionString);

// Long enough to span a burst's pauses, short enough that an idle server
// soon holds only the connection its periodic work takes again and again.
constexpr std::chrono::milliseconds kIdleLinger{5000};
// The linger from now on (for tests of the layer); the old one.
std::chrono::milliseconds setIdleLinger(std::chrono::milliseconds linger);

} // namespace dbl::detail
