#include "platform/dbl/SchemaLoader.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/Folders.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "platform/dbl/ChangeTriggers.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/SqlText.h"

namespace dbl {
namespace detail {
extern const std::string kSchemaScript;
extern const std::string kSeedScript;
}

namespace {

constexpr const char* kSeedNodeName = "plexor-node";
constexpr const char* kEmbeddedFile = "/usr/local/zq/db/config.sqlite";

std::string folderOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : file.substr(0, slash));
}

[[noreturn]] void fail(const std::string& what)
{
    throw odbc::SQLException(what, "HY000");
}

} // namespace

const std::string& SchemaLoader::schemaScript() { return detail::kSchemaScript; }
const std::string& SchemaLoader::seedScript() { return detail::kSeedScript; }

void SchemaLoader::runScript(Connector& connector, const std::string& script)
{
    runStatements(connector, sql::splitStatements(script));
}

void SchemaLoader::runStatements(Connector& connector, const std::vector<std::string>& statements)
{
    connector.beginTransaction();
    try {
        for (const std::string& statement : statements)
            connector.execute(statement);
        connector.commitTransaction();
    } catch (...) {
        try {
            connector.rollbackTransaction();
        } catch (...) {
        }
        throw;
    }
}

void SchemaLoader::createAndSeed(Connector& connector, const std::string& nodeName)
{
    runScript(connector, schemaScript());
    runScript(connector, seedScript());
    auto rename = connector.prepareStatement("UPDATE ProcessNode SET Name = ? WHERE Name = ?");
    rename->setString(1, nodeName.empty() ? localHostName() : nodeName);
    rename->setString(2, kSeedNodeName);
    rename->executeUpdate();
    ChangeTriggers::install(connector);
}

std::string SchemaLoader::ensureSqliteDatabase(const std::string& file, const std::string& nodeName)
{
    const std::string connection = DataSources::sqliteConnectionString(file);
    if (access(file.c_str(), F_OK) == 0)
        return connection;

    const std::string folder = folderOf(file);
    if (!platform::makeFolders(folder))
        fail("Cannot create the database folder " + folder + ": " + std::strerror(errno));

    // Built aside and linked into place whole, so no process ever opens a
    // half-made database; when another process linked first, its file is used.
    const std::string building = file + ".building." + std::to_string(getpid());
    unlink(building.c_str());
    try {
        Connector connector(DataSources::sqliteConnectionString(building), ROLLBACK_UNCOMMITTED_TRANSACTION);
        createAndSeed(connector, nodeName);
    } catch (...) {
        unlink(building.c_str());
        throw;
    }
    const int linked = link(building.c_str(), file.c_str());
    const int linkError = errno;
    unlink(building.c_str());
    if (linked != 0 && linkError != EEXIST)
        fail("Cannot place the database file " + file + ": " + std::strerror(linkError));
    return connection;
}

std::string SchemaLoader::embeddedDatabaseFile() { return plexorPath(kEmbeddedFile); }

std::string SchemaLoader::embeddedDatabase()
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    return ensureSqliteDatabase(embeddedDatabaseFile());
}

std::string SchemaLoader::localHostName()
{
    struct utsname names{};
    if (uname(&names) != 0)
        return std::string();
    return std::string(names.nodename).substr(0, 63);
}

} // namespace dbl
