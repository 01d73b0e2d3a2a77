#include "support/pg/PgServer.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/SchemaLoader.h"
#include "support/Spawn.h"

namespace plexor::test {
namespace {

constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kStopLimit = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(50);
// What ends in a fraction of a second (a copy, a closed session) is looked
// for more often.
constexpr auto kShortPoll = std::chrono::milliseconds(5);
constexpr const char* kServerUser = "postgres";

constexpr const char* kInstalled = "/usr/lib/postgresql";

// The newest installed server's major version; -1 when there is none.
int newestVersion()
{
    const std::string base = kInstalled;
    DIR* dir = opendir(base.c_str());
    if (!dir)
        return -1;
    int best = -1;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long version = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && version > best
            && access((base + "/" + entry->d_name + "/bin/postgres").c_str(), X_OK) == 0)
            best = static_cast<int>(version);
    }
    closedir(dir);
    return best;
}

// The newest installed server's binaries.
std::string findBinDir()
{
    const int version = newestVersion();
    return version < 0 ? std::string() : std::string(kInstalled) + "/" + std::to_string(version) + "/bin";
}

// Whether a child ended within the limit, its wait status in status; one
// still running then is killed and reaped.
bool endedWithin(pid_t child, std::chrono::steady_clock::duration limit, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(child, &status, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(kShortPoll);
    }
    return true;
}

std::string readWhole(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string logTail(const std::string& path)
{
    const std::string text = readWhole(path);
    return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

bool validDatabaseName(const std::string& name)
{
    if (name.empty() || name.size() > 63 || !(name[0] >= 'a' && name[0] <= 'z'))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

} // namespace

std::string PgServer::unavailableReason()
{
    if (findBinDir().empty())
        return "no PostgreSQL server binaries under /usr/lib/postgresql";
    if (geteuid() == 0 && !getpwnam(kServerUser))
        return "no postgres system user to run the server as";
    if (access(dbl::DataSources::postgresDriverPath().c_str(), R_OK) != 0)
        return "no psqlODBC driver at " + dbl::DataSources::postgresDriverPath();
    return std::string();
}

PgServer& PgServer::shared()
{
    static PgServer server;
    return server;
}

PgServer::PgServer()
{
    const std::string reason = unavailableReason();
    if (!reason.empty())
        throw std::runtime_error("PostgreSQL test server: " + reason);
    mBinDir = findBinDir();
    mVersion = newestVersion();

    char folder[] = "/tmp/plexor-pg-XXXXXX";
    if (!mkdtemp(folder))
        throw std::runtime_error(std::string("PostgreSQL test server: mkdtemp: ") + std::strerror(errno));
    mFolder = folder;
    // Programs under test reach the socket as other users (the server drops
    // its root rights); the data folder inside keeps its own 0700.
    chmod(mFolder.c_str(), 0711);
    if (geteuid() == 0) {
        const passwd* user = getpwnam(kServerUser);
        if (chown(mFolder.c_str(), user->pw_uid, user->pw_gid) != 0) {
            rmdir(mFolder.c_str());
            throw std::runtime_error(std::string("PostgreSQL test server: chown: ") + std::strerror(errno));
        }
    }
    try {
        makeDataFolder();
        launch();
    } catch (...) {
        stop();
        throw;
    }
}

PgServer::~PgServer() { stop(); }

void PgServer::makeDataFolder()
{
    const std::vector<std::string> args{"-D", mFolder + "/data", "-U", "postgres", "-A", "trust", "-E", "UTF8",
                                        "--no-locale", "--no-sync", "--no-instructions"};
    // A test runner names the build tree: the folder initdb makes is made
    // once there and copied by every test process after, since initdb is
    // most of a server's start. What it was made by is its stamp.
    const char* build = std::getenv("PLEXOR_TEST_BUILD_DIR");
    if (!build || !*build) {
        runAsServerUser(mBinDir + "/initdb", args, true);
        return;
    }
    const std::string shared = std::string(build) + "/pg-template", stamp = shared + "/made";
    std::string made = mBinDir + "/initdb";
    for (size_t i = 2; i < args.size(); ++i) made += " " + args[i];
    const int lock = open((shared + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        if (lock >= 0) close(lock);
        runAsServerUser(mBinDir + "/initdb", args, true);
        return;
    }
    struct Unlock {
        int fd;
        ~Unlock() { close(fd); }
    } unlock{lock};
    if (readWhole(stamp) == made) {
        copyTree(shared + "/data", mFolder + "/data");
        return;
    }
    nftw(shared.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    runAsServerUser(mBinDir + "/initdb", args, true);
    // A template that cannot be kept costs the next process its own initdb.
    if (mkdir(shared.c_str(), 0700) == 0) {
        try {
            copyTree(mFolder + "/data", shared + "/data");
            std::ofstream(stamp) << made;
        } catch (const std::exception&) {
            nftw(shared.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    }
}

void PgServer::copyTree(const std::string& from, const std::string& to)
{
    const pid_t child = spawnProcess({"cp", {"-a", "--", from, to}, {}, {}, "", false, true});
    if (child < 0)
        throw std::runtime_error("PostgreSQL test server: cannot start cp");
    int status = 0;
    if (!endedWithin(child, kStartLimit, status))
        throw std::runtime_error("PostgreSQL test server: copying " + from + " took too long");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("PostgreSQL test server: copying " + from + " to " + to + " failed");
}

void PgServer::runAsServerUser(const std::string& program, const std::vector<std::string>& args, bool wait)
{
    const std::string log = mFolder + (wait ? "/initdb.log" : "/server.log");
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    const passwd* user = geteuid() == 0 ? getpwnam(kServerUser) : nullptr;
    const uid_t uid = user ? user->pw_uid : 0;
    const gid_t gid = user ? user->pw_gid : 0;
    const pid_t parent = getpid();

    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error(std::string("PostgreSQL test server: fork: ") + std::strerror(errno));
    if (child == 0) {
        if (user && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(126);
        // The server goes down with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGINT);
        if (getppid() != parent)
            _exit(125);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0)
            dup2(null, STDIN_FILENO);
        if (chdir(mFolder.c_str()) != 0)
            _exit(124);
        execv(program.c_str(), cargv.data());
        _exit(127);
    }
    if (!wait) {
        mPostmaster = child;
        return;
    }
    int status = 0;
    if (!endedWithin(child, kStartLimit, status))
        throw std::runtime_error("PostgreSQL test server: " + program + " took too long\n" + logTail(log));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("PostgreSQL test server: " + program + " failed\n" + logTail(log));
}

void PgServer::launch()
{
    runAsServerUser(mBinDir + "/postgres",
                    {"-D", mFolder + "/data", "-k", mFolder, "-h", "", "-p", std::to_string(kPort), "-F", "-c",
                     "max_connections=40", "-c", "shared_buffers=16MB", "-c", "unix_socket_permissions=0777",
                     // A test server's data never outlives the machine's uptime: nothing
                     // is forced to the disk, and its stops are clean or whole-process.
                     "-c", "fsync=off", "-c", "full_page_writes=off"},
                    false);

    // Ready when a connection goes through.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    std::string lastError;
    for (;;) {
        int status = 0;
        if (waitpid(mPostmaster, &status, WNOHANG) == mPostmaster) {
            mPostmaster = -1;
            throw std::runtime_error("PostgreSQL test server stopped while starting:\n" + logTail(mFolder + "/server.log"));
        }
        if (access((mFolder + "/.s.PGSQL." + std::to_string(kPort)).c_str(), F_OK) == 0) {
            try {
                dbl::Connector probe(connectionString(), dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
                probe.executeQuery("SELECT 1 AS ready");
                break;
            } catch (const odbc::SQLException& e) {
                lastError = e.what();
            }
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("PostgreSQL test server did not become ready: " + lastError + "\n"
                                     + logTail(mFolder + "/server.log"));
        std::this_thread::sleep_for(kPoll);
    }
}

void PgServer::pause()
{
    halt();
}

void PgServer::resume()
{
    if (mPostmaster <= 0 && !mFolder.empty()) launch();
}

void PgServer::stop()
{
    halt();
    if (!mFolder.empty()) {
        nftw(mFolder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        mFolder.clear();
    }
}

void PgServer::halt()
{
    if (mPostmaster > 0) {
        kill(mPostmaster, SIGINT);   // fast shutdown
        int status = 0;
        endedWithin(mPostmaster, kStopLimit, status);
        mPostmaster = -1;
    }
}

std::string PgServer::connectionString(const std::string& database) const
{
    return dbl::DataSources::postgresConnectionString(mFolder, kPort, database, "postgres");
}

std::string PgServer::createDatabase(const std::string& name, bool withSchema, const std::string& nodeName)
{
    if (!validDatabaseName(name))
        throw std::runtime_error("PostgreSQL test server: unusable database name");
    // The names are checked or made here; CREATE DATABASE takes no parameters.
    const std::string from = withSchema ? seeded(nodeName) : "template0";
    dbl::Connector admin(connectionString(), dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    // Copied file by file rather than block by block through the log, where
    // the server can choose.
    const bool fileCopy = withSchema && mVersion >= 15;
    admin.execute("CREATE DATABASE " + name + " ENCODING 'UTF8' TEMPLATE " + from +
                  (fileCopy ? " STRATEGY = FILE_COPY" : ""));
    return connectionString(name);
}

std::string PgServer::seeded(const std::string& nodeName)
{
    // The schema and seed are loaded once a node name, into a database that
    // every later one is copied from: loading them is most of a new
    // database's cost.
    std::lock_guard<std::mutex> guard(mSeedLock);
    if (const auto found = mSeeded.find(nodeName); found != mSeeded.end()) return found->second;
    // Named by attempt, so one that failed half-way is never met again.
    const std::string name = "plexor_seed_" + std::to_string(mSeedAttempts++);
    dbl::Connector admin(connectionString(), dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    admin.execute("CREATE DATABASE " + name + " ENCODING 'UTF8' TEMPLATE template0");
    {
        // Closed, not kept for reuse: a copy needs its source without
        // sessions, and the seeding one ends after its connection closed.
        dbl::Connector connector(connectionString(name), dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        connector.setNotReusable(true);
        dbl::SchemaLoader::createAndSeed(connector, nodeName);
    }
    auto sessions = admin.prepareStatement("SELECT count(*) AS n FROM pg_stat_activity WHERE datname = ?");
    sessions->setString(1, name);
    const auto deadline = std::chrono::steady_clock::now() + kStopLimit;
    for (;;) {
        dbl::XResultSetPtr rs = admin.executeQuery(sessions);
        if (rs && rs->next() && rs->getInt("n") == 0) break;
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("PostgreSQL test server: the seeding session of " + name + " did not end");
        std::this_thread::sleep_for(kShortPoll);
    }
    mSeeded.emplace(nodeName, name);
    return name;
}

} // namespace plexor::test
