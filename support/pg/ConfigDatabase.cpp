#include "support/pg/ConfigDatabase.h"

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "platform/dbl/SchemaLoader.h"
#include "support/pg/PgServer.h"

namespace plexor::test {
namespace {

namespace fs = std::filesystem;

// The schema and seed of SQLite files, loaded once a node name in a file of
// this process's own and copied for each database after: loading them is
// most of a new database's cost.
class SeededFiles {
public:
    ~SeededFiles()
    {
        std::error_code ignored;
        if (!mFolder.empty()) fs::remove_all(mFolder, ignored);
    }
    // A new database at file, copied from the node's seeded one.
    std::string place(const std::string& file, const std::string& nodeName)
    {
        const std::string seeded = of(nodeName);
        fs::create_directories(fs::path(file).parent_path());
        // Placed whole under its name, as the loader places the files it makes.
        for (const char* left : {"-wal", "-shm", "-journal"}) fs::remove(file + left);
        const std::string building = file + ".copying";
        fs::copy_file(seeded, building, fs::copy_options::overwrite_existing);
        fs::rename(building, file);
        return dbl::SchemaLoader::ensureSqliteDatabase(file, nodeName);
    }

private:
    std::string of(const std::string& nodeName)
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (const auto found = mFiles.find(nodeName); found != mFiles.end()) return found->second;
        if (mFolder.empty()) {
            char folder[] = "/tmp/plexor-seeded-XXXXXX";
            if (!mkdtemp(folder)) throw std::runtime_error("SQLite test databases: no folder for the seeded files");
            mFolder = folder;
        }
        const std::string file = mFolder + "/" + std::to_string(mFiles.size()) + ".sqlite";
        dbl::SchemaLoader::ensureSqliteDatabase(file, nodeName);
        return mFiles.emplace(nodeName, file).first->second;
    }

    std::mutex mLock;
    std::string mFolder;
    std::map<std::string, std::string> mFiles;   // node name -> seeded file
};

}  // namespace

std::string createConfigDatabase(Backend backend, const std::string& sqliteFolder, const std::string& prefix,
                                 const std::string& nodeName)
{
    static std::atomic<int> serial{0};
    const std::string name = prefix + "_" + std::to_string(serial++);
    if (backend == Backend::SQLite) {
        static SeededFiles seeded;
        return seeded.place(sqliteFolder + "/" + name + ".sqlite", nodeName);
    }
    if (const std::string why = PgServer::unavailableReason(); !why.empty())
        throw std::runtime_error("PostgreSQL tests cannot run: " + why);
    return PgServer::shared().createDatabase(name, true, nodeName);
}

} // namespace plexor::test
