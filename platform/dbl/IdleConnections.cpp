#include "platform/dbl/IdleConnections.h"

#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dbl/Connector.h"

namespace dbl::detail {
namespace {

// Enough for the processes of one server that use the database at once.
constexpr size_t kIdlePerString = 8;

struct Kept {
    std::shared_ptr<Connection> connection;
    std::chrono::steady_clock::time_point since;
};

// Each string's connections in the order given back: the next connector
// takes the last, so those below it are the longest idle.
struct Idle {
    std::mutex mutex;
    std::map<std::string, std::vector<Kept>> byString;
    std::chrono::milliseconds linger = kIdleLinger;
};

std::atomic<void (*)()> gLingeredClosed{nullptr};

// The files checkpointed in the background, each with its checkpointers' count.
struct Checkpointed {
    std::mutex mutex;
    std::vector<std::pair<FileIdentity, int>> files;
};
Checkpointed& checkpointed()
{
    static Checkpointed* files = new Checkpointed();
    return *files;
}

bool inBackground(const FileIdentity& file)
{
    Checkpointed& c = checkpointed();
    std::lock_guard<std::mutex> lock(c.mutex);
    for (const auto& [f, count] : c.files)
        if (f == file)
            return true;
    return false;
}

// A connection of the file makes the log's checkpoints itself unless a
// checkpointer runs for the file now.
std::shared_ptr<Connection> checkpointing(std::shared_ptr<Connection> connection)
{
    if (connection->driver() == Driver::SQLite && connection->file())
        connection->leaveCheckpoints(inBackground(*connection->file()));
    return connection;
}

// Never destroyed: connectors may still go while the process exits.
Idle& idle()
{
    static Idle* pool = new Idle();
    return *pool;
}

// The value of the string's "Database" key, braces taken off; empty when none.
std::string databaseOf(const std::string& connectionString)
{
    constexpr std::string_view kKey = "database";
    size_t at = 0;
    while (at <= connectionString.size()) {
        size_t end = connectionString.find(';', at);
        if (end == std::string::npos)
            end = connectionString.size();
        const std::string_view pair(connectionString.data() + at, end - at);
        const size_t equals = pair.find('=');
        if (equals == kKey.size()) {
            bool same = true;
            for (size_t i = 0; i < kKey.size(); ++i)
                same = same && std::tolower(static_cast<unsigned char>(pair[i])) == kKey[i];
            std::string_view value = pair.substr(equals + 1);
            if (value.size() >= 2 && value.front() == '{' && value.back() == '}')
                value = value.substr(1, value.size() - 2);
            if (same)
                return std::string(value);
        }
        at = end + 1;
    }
    return std::string();
}

std::optional<FileIdentity> identityOf(const std::string& path)
{
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

// An embedded connection is handed on only while its name still leads to the
// file it has open; a file replaced under the name is opened anew. The file
// it holds cannot be freed meanwhile, so no new file shares its identity.
bool stillItsFile(const Connection& connection, const std::string& connectionString)
{
    if (connection.driver() != Driver::SQLite)
        return true;
    return connection.file() && identityOf(databaseOf(connectionString)) == connection.file();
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
            kept = std::move(it->second.back().connection);
            it->second.pop_back();
        }
        // A database server may have ended it meanwhile (a restart, an
        // administrator): such a one closes here and the next is tried. An
        // embedded file has no server to lose; that it is still the file of
        // its name is all there is to ask.
        if (kept->driver() == Driver::SQLite ? stillItsFile(*kept, connectionString) : kept->answers())
            return checkpointing(std::move(kept));
    }
    // The file is known to be the one opened when its name led to the same
    // file before and after the opening.
    const std::string file = databaseOf(connectionString);
    const std::optional<FileIdentity> before = identityOf(file);
    auto made = std::make_shared<Connection>(connectionString);
    if (made->driver() == Driver::SQLite && before && identityOf(file) == before)
        made->setFile(*before);
    return checkpointing(std::move(made));
}

std::string embeddedPathOf(const std::string& connectionString) { return databaseOf(connectionString); }

std::optional<FileIdentity> embeddedFileOf(const std::string& connectionString)
{
    return identityOf(databaseOf(connectionString));
}

void checkpointInBackground(const FileIdentity& file, bool on)
{
    Checkpointed& c = checkpointed();
    std::lock_guard<std::mutex> lock(c.mutex);
    for (auto it = c.files.begin(); it != c.files.end(); ++it) {
        if (!(it->first == file))
            continue;
        it->second += on ? 1 : -1;
        if (it->second <= 0)
            c.files.erase(it);
        return;
    }
    if (on)
        c.files.emplace_back(file, 1);
}

void giveBackConnection(const std::string& connectionString, std::shared_ptr<Connection>&& connection)
{
    if (!connection || connection.use_count() != 1)
        return;
    const bool reusable = connection->driver() == Driver::PostgreSQL ||
                          (connection->driver() == Driver::SQLite && connection->file());
    if (!reusable)
        return;
    std::vector<Kept> closing;
    {
        Idle& pool = idle();
        std::lock_guard<std::mutex> lock(pool.mutex);
        auto& kept = pool.byString[connectionString];
        const auto now = std::chrono::steady_clock::now();
        auto lingered = kept.begin();
        while (lingered != kept.end() && now - lingered->since >= pool.linger)
            ++lingered;
        std::move(kept.begin(), lingered, std::back_inserter(closing));
        kept.erase(kept.begin(), lingered);
        if (kept.size() < kIdlePerString)
            kept.push_back({std::move(connection), now});
    }
    if (closing.empty())
        return;
    closing.clear();
    if (void (*hook)() = gLingeredClosed.load())
        hook();
}

void closeIdleConnections()
{
    std::map<std::string, std::vector<Kept>> closing;
    {
        Idle& pool = idle();
        std::lock_guard<std::mutex> lock(pool.mutex);
        closing.swap(pool.byString);
    }
}

size_t releaseIdleCaches()
{
    Idle& pool = idle();
    std::lock_guard<std::mutex> lock(pool.mutex);
    size_t released = 0;
    for (auto& [text, kept] : pool.byString)
        for (Kept& k : kept)
            released += k.connection->releaseCache() ? 1 : 0;
    return released;
}

size_t idleConnectionCount(const std::string& connectionString)
{
    Idle& pool = idle();
    std::lock_guard<std::mutex> lock(pool.mutex);
    const auto it = pool.byString.find(connectionString);
    return it == pool.byString.end() ? 0 : it->second.size();
}

std::chrono::milliseconds setIdleLinger(std::chrono::milliseconds linger)
{
    Idle& pool = idle();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return std::exchange(pool.linger, linger);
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

namespace dbl {
void onLingeredConnectionsClosed(void (*hook)()) { detail::gLingeredClosed.store(hook); }
size_t releaseIdleConnectionCaches() { return detail::releaseIdleCaches(); }
} // namespace dbl
