#include "platform/dbl/DataSources.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

#include "platform/dbl/IdleConnections.h"
#include "platform/dbl/SQLException.h"
#include "platform/dbl/SchemaLoader.h"

#ifndef PLEXOR_SQLITE_ODBC_DRIVER
#define PLEXOR_SQLITE_ODBC_DRIVER "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"
#endif
#ifndef PLEXOR_POSTGRES_ODBC_DRIVER
#define PLEXOR_POSTGRES_ODBC_DRIVER "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so"
#endif

namespace dbl {
namespace {

struct Registry {
    std::mutex lock;
    std::optional<std::string> local;
    std::optional<std::string> publisher;
    std::map<std::string, std::string> named;   // lower-case DSN name
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// The DSN name of a "DSN=<name>;..." connection string; empty when it names no DSN.
std::string dsnOf(const std::string& connection)
{
    size_t start = 0;
    while (start <= connection.size()) {
        size_t end = connection.find(';', start);
        if (end == std::string::npos)
            end = connection.size();
        const std::string item = connection.substr(start, end - start);
        const size_t eq = item.find('=');
        if (eq != std::string::npos && lower(trim(item.substr(0, eq))) == "dsn")
            return trim(item.substr(eq + 1));
        start = end + 1;
    }
    return std::string();
}

// A value placed in a connection string must not end its item or open a brace form.
void checkValue(const std::string& value, const char* what)
{
    if (value.find_first_of(";{}") != std::string::npos || value.find('\0') != std::string::npos)
        throw odbc::SQLException(std::string("Unusable ") + what + " for a connection string", "HY024");
}

std::string fromEnv(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? v : fallback;
}

} // namespace

std::string DataSources::local()
{
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (r.local)
            return *r.local;
    }
    if (const char* env = std::getenv("PLEXOR_DB"); env && *env)
        return env;
    return SchemaLoader::embeddedDatabase();
}

std::string DataSources::publisher()
{
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (r.publisher)
            return *r.publisher;
    }
    if (const char* env = std::getenv("PLEXOR_DB_PUBLISHER"); env && *env)
        return env;
    return local();
}

std::string DataSources::resolve(const std::string& connection)
{
    std::string name;
    if (connection.find('=') == std::string::npos)
        name = trim(connection);
    else
        name = dsnOf(connection);
    if (name.empty() && connection.find('=') != std::string::npos)
        return connection;
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        const auto it = r.named.find(lower(name));
        if (it != r.named.end())
            return it->second;
    }
    return local();   // every other data source of this installation is its one configuration database
}

void DataSources::setLocal(const std::string& connectionString)
{
    std::lock_guard<std::mutex> guard(registry().lock);
    registry().local = connectionString;
}

void DataSources::setPublisher(const std::string& connectionString)
{
    std::lock_guard<std::mutex> guard(registry().lock);
    registry().publisher = connectionString;
}

void DataSources::define(const std::string& dsnName, const std::string& connectionString)
{
    std::lock_guard<std::mutex> guard(registry().lock);
    registry().named[lower(trim(dsnName))] = connectionString;
}

void DataSources::reset()
{
    {
        std::lock_guard<std::mutex> guard(registry().lock);
        registry().local.reset();
        registry().publisher.reset();
        registry().named.clear();
    }
    // Connections kept for the forgotten sources would stay open for good.
    detail::closeIdleConnections();
}

std::string DataSources::sqliteDriverPath() { return fromEnv("PLEXOR_ODBC_SQLITE_DRIVER", PLEXOR_SQLITE_ODBC_DRIVER); }

std::string DataSources::postgresDriverPath() { return fromEnv("PLEXOR_ODBC_POSTGRES_DRIVER", PLEXOR_POSTGRES_ODBC_DRIVER); }

std::string DataSources::sqliteConnectionString(const std::string& databaseFile, SqliteJournal journal)
{
    checkValue(databaseFile, "database file");
    const std::string driver = sqliteDriverPath();
    checkValue(driver, "driver path");
    // With the log, a normal sync leaves a crash of the process nothing to
    // lose and a crash of the machine at most the commits since the last
    // checkpoint, never a damaged file.
    const char* mode = journal == SqliteJournal::WriteAheadLog ? ";JournalMode=WAL" : ";JournalMode=DELETE";
    return "DRIVER=" + driver + ";Database=" + databaseFile + ";Timeout=" + std::to_string(kSqliteLockWaitMs) +
           ";FKSupport=1;SyncPragma=NORMAL" + mode;
}

std::string DataSources::postgresConnectionString(const std::string& host, int port, const std::string& database,
                                                  const std::string& user)
{
    checkValue(host, "host");
    checkValue(database, "database name");
    checkValue(user, "user name");
    const std::string driver = postgresDriverPath();
    checkValue(driver, "driver path");
    return "DRIVER=" + driver + ";Servername=" + host + ";Port=" + std::to_string(port) + ";Database=" + database
           + ";Username=" + user;
}

} // namespace dbl
