// Creates and seeds the embedded configuration database under the
// installation root on first use, with a generated password for the demo
// application user, reuses it after, and installs the alarm and counter
// catalogs. "plexor-initdb --catalogs" installs the catalogs only, as an
// install into a staging folder does.

#include <cstdio>
#include <cstring>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

#include "AlarmInterface/AlarmCatalogs.h"
#include "platform/dbl/SQLException.h"
#include "platform/dbl/SchemaLoader.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "serviceability/pi/piwriter/PlexorCounters.h"
#include "tools/initdb/DemoUser.h"

namespace {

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--catalogs") == 0) return installCatalogs();
    if (argc != 1) {
        std::fprintf(stderr, "usage: plexor-initdb [--catalogs]\n");
        return 2;
    }
    try {
        std::string file = dbl::SchemaLoader::embeddedDatabaseFile();
        struct stat st;
        bool existed = stat(file.c_str(), &st) == 0;
        const std::string connection = dbl::SchemaLoader::ensureSqliteDatabase(file);
        std::printf("configuration database %s: %s\n", existed ? "reused" : "created and seeded", file.c_str());
        if (!existed) {
            // A new database voids the password of an earlier one.
            unlink(plexorPath(initdb::kDemoPasswordFile).c_str());
            std::string reason;
            if (!initdb::setDemoPassword(connection, reason)) {
                std::fprintf(stderr, "demo user %s: %s\n", initdb::kDemoUser, reason.c_str());
                unlink(file.c_str());
                return 1;
            }
            std::printf("demo user %s: password written to %s\n", initdb::kDemoUser,
                        plexorPath(initdb::kDemoPasswordFile).c_str());
        }
        return installCatalogs();
    } catch (const odbc::SQLException& e) {
        std::fprintf(stderr, "configuration database: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "configuration database: %s\n", e.what());
    }
    return 1;
}
