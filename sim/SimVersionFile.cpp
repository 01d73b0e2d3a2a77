#include "sim/SimVersionFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "Sdl/runtime/PlexorRoot.h"

namespace {
constexpr mode_t kFolderMode = 0750;
}

bool simInstallVersionFile(const std::string& version)
{
    std::string path;
    for (const char* part : {"/usr", "/usr/local", "/usr/local/platform", "/usr/local/platform/versions"}) {
        path = plexorPath(part);
        if (mkdir(path.c_str(), kFolderMode) != 0 && errno != EEXIST) return false;
    }
    std::ofstream out(plexorPath("/usr/local/platform/versions/master.version"), std::ios::trunc);
    out << "master-" << version << "\n";
    return static_cast<bool>(out);
}
