// Creates and seeds the embedded configuration database under the
// installation root on first use, reuses it after, and installs the alarm
// catalogs beside it.

#include <cstdio>
#include <exception>
#include <sys/stat.h>

#include "AlarmInterface/AlarmCatalogs.h"
#include "platform/dbl/SQLException.h"
#include "platform/dbl/SchemaLoader.h"

int main()
{
    try {
        std::string file = dbl::SchemaLoader::embeddedDatabaseFile();
        struct stat st;
        bool existed = stat(file.c_str(), &st) == 0;
        dbl::SchemaLoader::ensureSqliteDatabase(file);
        std::printf("configuration database %s: %s\n", existed ? "reused" : "created and seeded", file.c_str());
        if (!installAlarmCatalogs()) {
            std::fprintf(stderr, "alarm catalogs could not be installed\n");
            return 1;
        }
        return 0;
    } catch (const odbc::SQLException& e) {
        std::fprintf(stderr, "configuration database: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "configuration database: %s\n", e.what());
    }
    return 1;
}
