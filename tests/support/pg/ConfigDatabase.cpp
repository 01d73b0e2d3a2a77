/*
 * Gives each call a database under a new name in the chosen backend: a SQLite file in the given
 * folder, or a database on the shared PostgreSQL server.
 */
#include "tests/support/pg/ConfigDatabase.h"

#include <atomic>
#include <stdexcept>

#include "platform/dbl/SchemaLoader.h"
#include "tests/support/pg/PgServer.h"

namespace plexor::test {

std::string createConfigDatabase(Backend backend, const std::string& sqliteFolder, const std::string& prefix,
                                 const std::string& nodeName)
{
    // Atomic, so concurrent callers get different numbers: prefix cfg gives cfg_0, then cfg_1,
    // whichever backend is used.
    static std::atomic<int> serial{0};
    const std::string name = prefix + "_" + std::to_string(serial++);
    if (backend == Backend::SQLite)
        return dbl::SchemaLoader::ensureSqliteDatabase(sqliteFolder + "/" + name + ".sqlite", nodeName);
    if (const std::string why = PgServer::unavailableReason(); !why.empty())
        throw std::runtime_error("PostgreSQL tests cannot run: " + why);
    return PgServer::shared().createDatabase(name, true, nodeName);
}

} // namespace plexor::test
