#pragma once
// A PostgreSQL server for tests and benchmarks: initdb and postgres run in a temporary
// folder of their own, as the postgres system user when the test runs as
// root (the server refuses root). The server listens only on a Unix socket
// in that folder; it is stopped and the folder removed when the object goes.
// Every wait is bounded; a server that cannot start throws with its log.

#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace plexor::test {

class PgServer {
public:
    PgServer();
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // One server per test process, started on first use, stopped at exit.
    static PgServer& shared();
    // Why no server can run here (binaries or user missing); empty when one can.
    static std::string unavailableReason();

    // psqlODBC connection string of a database of this server.
    std::string connectionString(const std::string& database = "postgres") const;
    // A new empty database (name: lower-case letters, digits, '_'); its
    // connection string. With the schema: the configuration schema and seed
    // loaded, the seed's node named nodeName.
    std::string createDatabase(const std::string& name, bool withSchema, const std::string& nodeName = "plexor-test");

    // The server stopped and started again over the same data folder, as
    // a database that goes away and comes back: its databases and rows
    // stay. Each wait is bounded; a server that does not come back throws.
    void pause();
    void resume();
    bool running() const { return mPostmaster > 0; }

    const std::string& socketFolder() const { return mFolder; }
    int port() const { return kPort; }

private:
    static constexpr int kPort = 5432;   // names the socket file; nothing listens on TCP

    std::string seeded(const std::string& nodeName);
    void makeDataFolder();
    static void copyTree(const std::string& from, const std::string& to);
    void runAsServerUser(const std::string& program, const std::vector<std::string>& args, bool wait);
    void launch();
    void halt();
    void stop();

    std::string mFolder;
    std::string mBinDir;
    int mVersion = -1;
    pid_t mPostmaster = -1;
    std::mutex mSeedLock;
    std::map<std::string, std::string> mSeeded;   // node name -> seeded database
    int mSeedAttempts = 0;
};

} // namespace plexor::test
