#include "platform/dbl/IdleConnections.h"

#include <map>
#include <mutex>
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
        if (kept->answers())
            return kept;
    }
    return std::make_shared<Connection>(connectionString);
}

void giveBackConnection(const std::string& connectionString, std::shared_ptr<Connection>&& connection)
{
    if (!connection || connection.use_count() != 1 || connection->driver() != Driver::PostgreSQL)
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
