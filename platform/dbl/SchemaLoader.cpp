#include "platform/dbl/SchemaLoader.h"

#include <fcntl.h>
#include <sys/file.h>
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
extern const std::string_view kSchemaScript;
extern const std::string_view kSeedScript;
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

// The files SQLite keeps beside a database file, by their suffixes.
constexpr const char* kJournalFiles[] = {"-wal", "-shm", "-journal"};

// Held while a database file of the folder is made: one maker at a time, in
// this process and in others, so the journals of a missing file are removed
// only while no one can have placed the file anew.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) : mFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (mFd < 0)
            fail("Cannot open the database folder " + folder + ": " + std::strerror(errno));
        while (flock(mFd, LOCK_EX) != 0)
            if (errno != EINTR) {
                const int error = errno;
                close(mFd);
                fail("Cannot lock the database folder " + folder + ": " + std::strerror(error));
            }
    }
    ~FolderLock() { close(mFd); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int mFd;
};

} // namespace

std::string_view SchemaLoader::schemaScript() { return detail::kSchemaScript; }
std::string_view SchemaLoader::seedScript() { return detail::kSeedScript; }

void SchemaLoader::runScript(Connector& connector, std::string_view script)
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
    const FolderLock creating(folder);
    if (access(file.c_str(), F_OK) == 0)
        return connection;
    // A journal, log or log index beside a missing file is left by a database
    // removed while in use: a new file must not read it as its own.
    for (const char* left : kJournalFiles)
        if (unlink((file + left).c_str()) != 0 && errno != ENOENT)
            fail("Cannot remove the journal left at " + file + left + ": " + std::strerror(errno));

    // Built aside and linked into place whole, so no process ever opens a
    // half-made database; when another process linked first, its file is used.
    // The file built keeps no journal of its own, and its connection is
    // closed before the link, so the file placed holds everything.
    const std::string building = file + ".building." + std::to_string(getpid());
    unlink(building.c_str());
    try {
        Connector connector(DataSources::sqliteConnectionString(building, DataSources::SqliteJournal::Rollback),
                            ROLLBACK_UNCOMMITTED_TRANSACTION);
        connector.setNotReusable(true);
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
