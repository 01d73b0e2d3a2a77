// plexor-initdb: the embedded configuration database under the installation
// root, and the catalogs beside it.
//
//   plexor-initdb                 first use: schema, seed and a generated
//                                 password for the demo user; reused after
//   plexor-initdb --catalogs      the alarm and counter catalogs only
//   plexor-initdb [--empty] [--node NAME] [--call-control HOST]
//                 [--call-control-id N] [--call-control-port PORT]
//                 [--demo | --remove-demo]
//                 [--user NAME --password-file FILE|- [--all-devices]]
//   plexor-initdb --has-demo      status 0 when the demo user is present
//
// --empty makes a missing database with the schema and no demo rows. The
// steps run in the order listed; a database that exists is kept.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "AlarmInterface/AlarmCatalogs.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "auth/authenticationUtils.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/IdleConnections.h"
#include "platform/dbl/SQLException.h"
#include "platform/dbl/SchemaLoader.h"
#include "serviceability/pi/piwriter/PlexorCounters.h"
#include "tools/initdb/DemoUser.h"
#include "tools/initdb/NodeSetup.h"

namespace {

// Lengths count bytes, not characters, so a letter that UTF-8 encodes in two bytes counts twice.
constexpr size_t kMinPasswordChars = 8;
constexpr size_t kMaxPasswordChars = 128;
constexpr size_t kMaxNameChars = 63;

// Returns the exit status of the program, 0 or 1. The alarm catalogs go first, and when they fail
// the counter catalogs are not tried.
int installCatalogs()
{
    if (!installAlarmCatalogs()) {
        std::fprintf(stderr, "alarm catalogs could not be installed\n");
        return 1;
    }
    if (!installCounterCatalogs()) {
        std::fprintf(stderr, "counter catalogs could not be installed\n");
        return 1;
    }
    return 0;
}

// Returns 2, so a caller can tell a wrong command line from a step that failed, which gives 1.
int usage()
{
    std::fprintf(stderr,
                 "usage: plexor-initdb [--catalogs | --has-demo]\n"
                 "       plexor-initdb [--empty] [--node NAME] [--call-control HOST] [--call-control-id N]\n"
                 "                     [--call-control-port PORT] [--demo | --remove-demo]\n"
                 "                     [--user NAME --password-file FILE|- [--all-devices]]\n");
    return 2;
}

// Host and node names: letters, digits, '.', '-', ':' (an IPv6 address).
bool hostName(const std::string& s)
{
    // A leading '-' is refused so that a forgotten value does not swallow the next option: in
    // "--node --demo", "--demo" is not taken as the name.
    if (s.empty() || s.size() > kMaxNameChars || s[0] == '-') return false;
    // unsigned char, because isalnum() is undefined for the negative values a plain char can have.
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != ':') return false;
    return true;
}

// Like hostName(), but with '_' and '@' allowed and ':' not.
bool userName(const std::string& s)
{
    if (s.empty() || s.size() > kMaxNameChars || s[0] == '-') return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_' && c != '@') return false;
    return true;
}

// Accepts a decimal number with nothing after it, within low and high inclusive. "80x" fails
// because end stops at the x, and "" fails because end never moves. A number too large for long
// comes back as the limit of long, which the range check refuses. out is written even when the
// result is false.
bool number(const char* text, long low, long high, long& out)
{
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= low && out <= high;
}

// The password's first line, from the file or standard input ("-").
bool readPassword(const std::string& from, std::string& password, std::string& reason)
{
    if (from == "-") {
        std::getline(std::cin, password);
    } else {
        std::ifstream in(from);
        if (!in) {
            reason = "cannot read " + from;
            return false;
        }
        std::getline(in, password);
    }
    // A file with CRLF line ends leaves a '\r' that getline() keeps. "secret12\r" has 9 bytes and
    // becomes the 8 that are just enough. Other spaces stay part of the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    // An empty input or a failed read leaves the password empty and is refused here as well.
    if (password.size() < kMinPasswordChars || password.size() > kMaxPasswordChars) {
        reason = "the password must have " + std::to_string(kMinPasswordChars) + " to " +
                 std::to_string(kMaxPasswordChars) + " characters";
        wipeSecret(password);
        return false;
    }
    return true;
}

// The command line as parsed. passwordFrom is a path or "-", not the password itself. The id and
// port are long because number() writes a long; 0 means not given, as the accepted range starts at
// 1.
struct Request {
    bool empty = false, demo = false, removeDemo = false, allDevices = false;
    std::optional<std::string> node, user, passwordFrom;
    std::optional<initdb::CallControl> callControl;
    long callControlId = 0, callControlPort = 0;
};

// A database of the schema and seed aside, removed when done.
class SeedAside {
public:
    SeedAside()
    {
        // mkdtemp() writes the chosen name over the X's, so this has to be a writable array. It
        // makes the folder for its owner only.
        char folder[] = "/tmp/plexor-initdb-XXXXXX";
        if (!::mkdtemp(folder)) throw std::runtime_error("cannot make a temporary folder");
        mFolder = folder;
        mConnection = initdb::makeSeedDatabase(mFolder + "/seed.sqlite");
    }
    // Uses the error_code form, since an exception must not leave a destructor; a folder that
    // cannot be removed is left behind quietly.
    ~SeedAside()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    const std::string& connection() const { return mConnection; }

private:
    std::string mFolder, mConnection;
};

// A missing database made with the schema and no demo rows; built aside
// and put in place whole.
void makeEmpty(const std::string& file, const SeedAside& seed)
{
    // Beside the final file, because link() cannot cross file systems; the process id keeps two
    // runs from building in the same file.
    const std::string building = file + ".empty." + std::to_string(getpid());
    initdb::makeSeedDatabase(building);
    // No log beside the file: what is linked into place holds everything.
    const std::string connection =
        dbl::DataSources::sqliteConnectionString(building, dbl::DataSources::SqliteJournal::Rollback);
    try {
        initdb::removeDemo(connection, seed.connection());
        dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
        // Comes after removeDemo, so PlexorChange rows from building the file do not go into the
        // placed database.
        c.executeUpdate("DELETE FROM PlexorChange");
        c.commitTransaction();
    } catch (...) {
        for (const char* left : {"", "-wal", "-shm"}) unlink((building + left).c_str());
        throw;
    }
    // Connections that stay open for reuse are closed before the file gets its final name and the
    // building name is removed.
    dbl::detail::closeIdleConnections();
    // link() fails when the target exists, where rename() would replace it. A database that
    // another process put there in the meantime is thus kept, and this run ends with an error.
    const bool placed = link(building.c_str(), file.c_str()) == 0;
    for (const char* left : {"", "-wal", "-shm"}) unlink((building + left).c_str());
    if (!placed) throw std::runtime_error("cannot place the database at " + file);
}

// Applies the requested steps in a fixed order, whatever their order on the command line. Each
// step commits for itself, so when a later one fails the earlier ones remain done.
int setUp(const Request& r)
{
    const std::string file = dbl::SchemaLoader::embeddedDatabaseFile();
    struct stat st;
    const bool existed = stat(file.c_str(), &st) == 0;
    SeedAside seed;
    // Only --empty may create the database here; on one that exists the flag changes nothing.
    if (!existed && !r.empty) {
        std::fprintf(stderr, "no configuration database at %s (--empty makes one)\n", file.c_str());
        return 1;
    }
    if (!existed) {
        makeEmpty(file, seed);
        std::printf("configuration database created with no demo data: %s\n", file.c_str());
    }
    const std::string connection = dbl::DataSources::sqliteConnectionString(file);
    if (r.node) {
        initdb::setNodeName(connection, *r.node);
        std::printf("node name: %s\n", r.node->c_str());
    }
    if (r.callControl) {
        initdb::setCallControl(connection, *r.callControl);
        std::printf("call-control server: %s\n", r.callControl->host.empty() ? "this node's" : r.callControl->host.c_str());
    }
    if (r.removeDemo) {
        const int removed = initdb::removeDemo(connection, seed.connection());
        // The demo user went with the rows, so its password file goes too. A missing file is no
        // error.
        unlink(plexorPath(initdb::kDemoPasswordFile).c_str());
        std::printf("demo data removed (%d rows)\n", removed);
    }
    if (r.demo) {
        const int added = initdb::addDemo(connection, seed.connection());
        std::printf("demo data added (%d rows)\n", added);
        // When nothing was added the demo rows were all there, and the password and its file stay
        // untouched.
        if (added > 0) {
            // setDemoPassword creates the file and refuses one that exists.
            unlink(plexorPath(initdb::kDemoPasswordFile).c_str());
            std::string reason;
            if (!initdb::setDemoPassword(connection, reason)) {
                std::fprintf(stderr, "demo user %s: %s\n", initdb::kDemoUser, reason.c_str());
                return 1;
            }
            std::printf("demo user %s: password written to %s\n", initdb::kDemoUser,
                        plexorPath(initdb::kDemoPasswordFile).c_str());
        }
    }
    if (r.user) {
        std::string password, reason, hex;
        // Both calls fill in reason when they fail, and the second runs only if the first
        // succeeded, so one message serves both.
        if (!readPassword(*r.passwordFrom, password, reason) || !initdb::sealPassword(password, hex, reason)) {
            wipeSecret(password);
            std::fprintf(stderr, "user %s: %s\n", r.user->c_str(), reason.c_str());
            return 1;
        }
        wipeSecret(password);
        const bool added = initdb::putApplicationUser(connection, *r.user, hex, r.allDevices);
        wipeSecret(hex);
        std::printf("application user %s: %s\n", r.user->c_str(), added ? "added" : "password replaced");
    }
    return installCatalogs();
}

// The database as make run has it: schema, seed and the demo password.
int firstUse()
{
    std::string file = dbl::SchemaLoader::embeddedDatabaseFile();
    struct stat st;
    // Looked at before ensureSqliteDatabase, which creates a missing file; afterwards the two
    // cases could not be told apart.
    bool existed = stat(file.c_str(), &st) == 0;
    const std::string connection = dbl::SchemaLoader::ensureSqliteDatabase(file);
    std::printf("configuration database %s: %s\n", existed ? "reused" : "created and seeded", file.c_str());
    if (!existed) {
        // A new database voids the password of an earlier one.
        unlink(plexorPath(initdb::kDemoPasswordFile).c_str());
        std::string reason;
        if (!initdb::setDemoPassword(connection, reason)) {
            std::fprintf(stderr, "demo user %s: %s\n", initdb::kDemoUser, reason.c_str());
            // A database left here would count as reused on the next run, and the demo user would
            // stay without a password. With it gone, the next run starts from the beginning.
            unlink(file.c_str());
            return 1;
        }
        std::printf("demo user %s: password written to %s\n", initdb::kDemoUser,
                    plexorPath(initdb::kDemoPasswordFile).c_str());
    }
    return installCatalogs();
}

}  // namespace

int main(int argc, char** argv)
{
    // Only as the sole argument, and before anything touches the database; together with other
    // options it ends in the usage message.
    if (argc == 2 && std::strcmp(argv[1], "--catalogs") == 0) return installCatalogs();
    Request r;
    bool hasDemo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Whether an argument follows. A missing or invalid value fails the option's own condition
        // and falls through to the last branch, which names the option.
        const bool valued = i + 1 < argc;
        if (a == "--empty") {
            r.empty = true;
        } else if (a == "--demo") {
            r.demo = true;
        } else if (a == "--remove-demo") {
            r.removeDemo = true;
        } else if (a == "--has-demo") {
            hasDemo = true;
        } else if (a == "--all-devices") {
            r.allDevices = true;
        } else if (a == "--node" && valued && hostName(argv[i + 1])) {
            r.node = argv[++i];
        } else if (a == "--call-control" && valued && hostName(argv[i + 1])) {
            r.callControl = initdb::CallControl{argv[++i]};
        } else if (a == "--call-control-id" && valued && number(argv[i + 1], 1, 65535, r.callControlId)) {
            ++i;
        } else if (a == "--call-control-port" && valued && number(argv[i + 1], 1, 65535, r.callControlPort)) {
            ++i;
        } else if (a == "--user" && valued && userName(argv[i + 1])) {
            r.user = argv[++i];
        } else if (a == "--password-file" && valued) {
            r.passwordFrom = argv[++i];
        } else {
            std::fprintf(stderr, "plexor-initdb: %s: not an option or not a valid value\n", a.c_str());
            return usage();
        }
    }
    if (r.demo && r.removeDemo) return usage();
    // A user needs a password source and a password source needs a user.
    if (r.user.has_value() != r.passwordFrom.has_value()) return usage();
    // An id or port without --call-control means this node's own server, which the empty host
    // stands for. Filling them in after the loop lets the three options come in any order.
    if ((r.callControlId || r.callControlPort) && !r.callControl) r.callControl = initdb::CallControl{};
    if (r.callControl) {
        r.callControl->id = static_cast<int>(r.callControlId);
        r.callControl->port = static_cast<unsigned>(r.callControlPort);
    }
    try {
        if (hasDemo) {
            // --has-demo is a question and changes nothing, so it is not combined with other
            // options.
            if (argc != 2) return usage();
            const std::string file = dbl::SchemaLoader::embeddedDatabaseFile();
            struct stat st;
            // Answered before any connection is opened: no database, no demo user. Status 1 also
            // covers a database error, which is printed below.
            if (stat(file.c_str(), &st) != 0) return 1;
            return initdb::hasDemoUser(dbl::DataSources::sqliteConnectionString(file)) ? 0 : 1;
        }
        // No arguments means first use, which seeds the demo data; setUp never does so unless
        // --demo is given.
        if (argc == 1) return firstUse();
        return setUp(r);
    } catch (const odbc::SQLException& e) {
        std::fprintf(stderr, "configuration database: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "configuration database: %s\n", e.what());
    }
    return 1;
}
