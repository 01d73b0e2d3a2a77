#pragma once
// Creates the configuration schema (db/schema, built into the library) and
// its demo seed on a database, and the embedded SQLite database file under
// the installation root: created and seeded on first use, reused after.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dbl/Connector.h"

namespace dbl {

class SchemaLoader {
public:
    static std::string_view schemaScript();
    static std::string_view seedScript();

    // Runs every statement of the script in one transaction.
    static void runScript(Connector& connector, std::string_view script);
    static void runStatements(Connector& connector, const std::vector<std::string>& statements);
    // Schema and seed, then the change table and the watched tables' triggers;
    // the seed's node is named nodeName (empty: this host's name).
    static void createAndSeed(Connector& connector, const std::string& nodeName = std::string());

    // Connection string of the SQLite database file; the file is created,
    // complete, when it does not exist yet, and used as it is otherwise.
    static std::string ensureSqliteDatabase(const std::string& file, const std::string& nodeName = std::string());

    static std::string embeddedDatabaseFile();
    static std::string embeddedDatabase();

    // The node name of this host as the operating system gives it.
    static std::string localHostName();
};

} // namespace dbl
