#pragma once
// Inside of the database layer: open connections kept between connectors.
// A database server starts a backend for every connection, so a process
// that opens a connector per query would have the server start and end one
// per query; under load those backends pile up past the server's connection
// limit and start-up stalls. An embedded file's connection reads the whole
// schema, triggers included, when it opens, which costs more than most
// queries. Connections are therefore handed back when their connector goes
// (no transaction open, no statement alive, not marked unusable) and taken
// again by the next connector of the same connection string. An embedded
// file's connection is taken again only while the file's name still leads
// to the file it opened: a file replaced under the same name is never read
// through an old handle. Not for use outside platform/dbl.

#include <memory>
#include <string>

#include "platform/dbl/OdbcHandles.h"

namespace dbl::detail {

// An idle connection of the string that still answers, or a new one.
std::shared_ptr<Connection> takeConnection(const std::string& connectionString);
// Keeps the connection for the next connector when it may be reused;
// otherwise it closes here.
void giveBackConnection(const std::string& connectionString, std::shared_ptr<Connection>&& connection);
// Closes every idle connection (the data sources were forgotten).
void closeIdleConnections();
// Idle connections kept now (for tests of the layer).
size_t idleConnectionCount();

} // namespace dbl::detail
