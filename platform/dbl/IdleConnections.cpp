#include "platform/dbl/IdleConnections.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace dbl::detail {
namespace {

// Enough for the processes of one server that use the database at once.
constexpr size_t kIdlePerString = 8;

struct Idle {
    std::mutex mutex;
    std::map<std::string, std::vector<std::shared_ptr<Connection>>> byString;
};

// Never destroyed: connectors may still go while the process exits.
Idle& idle()
{
    static Idle* pool = new Idle();
    return *pool;
}

// The file an embedded connection string names ("Database=...;"), if any.
std::optional<std::string> embeddedFile(const std::string& connectionString)
{
    constexpr std::string_view kKey = "Database=";
    const size_t at = connectionString.find(kKey);
    if (at == std::string::npos || (at > 0 && connectionString[at - 1] != ';'))
        return std::nullopt;
    const size_t from = at + kKey.size();
    const size_t end = connectionString.find(';', from);
    return connectionString.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::optional<Connection::FileIdentity> identityOf(const std::string& file)
{
    struct stat st {};
    if (stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return Connection::FileIdentity{static_cast<unsigned long long>(st.st_dev),
                                    static_cast<unsigned long long>(st.st_ino)};
}

// A kept connection may serve the string again: a server connection always
// (whether it still answers is asked apart); an embedded one only while its
// name still leads to the very file it opened.
bool stillTheSameFile(const Connection& kept, const std::string& connectionString)
{
    if (kept.driver() != Driver::SQLite)
        return true;
    const auto file = embeddedFile(connectionString);
    if (!file || !kept.openedFile())
        return false;
    return identityOf(*file) == kept.openedFile();
}

} // namespace

std::shared_ptr<Connection> takeConnection(const std::string& connectionString)
{
    for (;;) {
        std::shared_ptr<Connection> kept;
        {
            Idle& pool = idle();
            std::lock_guard<std::mutex> lock(pool.mutex);
            auto it = pool.byString.find(connectionString);
            if (it == pool.byString.end() || it->second.empty())
                break;
            kept = std::move(it->second.back());
            it->second.pop_back();
        }
        // The server may have ended it meanwhile (a restart, an administrator):
        // such a one closes here and the next is tried.
        if (stillTheSameFile(*kept, connectionString) && kept->answers())
            return kept;
    }
    // Taken before the open: a file replaced in between is then only not
    // reused, never read through the old handle.
    const auto file = embeddedFile(connectionString);
    const auto identity = file ? identityOf(*file) : std::nullopt;
    auto opened = std::make_shared<Connection>(connectionString);
    if (opened->driver() == Driver::SQLite && identity)
        opened->setOpenedFile(*identity);
    return opened;
}

void giveBackConnection(const std::string& connectionString, std::shared_ptr<Connection>&& connection)
{
    if (!connection || connection.use_count() != 1)
        return;
    const Driver driver = connection->driver();
    if (driver != Driver::PostgreSQL && !(driver == Driver::SQLite && connection->openedFile()))
        return;
    Idle& pool = idle();
    std::lock_guard<std::mutex> lock(pool.mutex);
    auto& kept = pool.byString[connectionString];
    if (kept.size() < kIdlePerString)
        kept.push_back(std::move(connection));
}

void closeIdleConnections()
{
    std::map<std::string, std::vector<std::shared_ptr<Connection>>> closing;
    {
        Idle& pool = idle();
        std::lock_guard<std::mutex> lock(pool.mutex);
        closing.swap(pool.byString);
    }
}

size_t idleConnectionCount()
{
    Idle& pool = idle();
    std::lock_guard<std::mutex> lock(pool.mutex);
    size_t n = 0;
    for (const auto& [text, kept] : pool.byString)
        n += kept.size();
    return n;
}

} // namespace dbl::detail
