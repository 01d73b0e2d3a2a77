/*
 * Looks the version up afresh on every call, taking the first line of the installed file, then of
 * the file named at build time, then a fixed word.
 */
#include "tools/plexorctl/Version.h"

#include <cstdlib>
#include <fstream>

namespace plexorctl {

namespace {
// An unreadable file and an empty first line both give false, which sends the caller to its next
// source.
bool firstLine(const std::string& path, std::string& line)
{
    std::ifstream in(path);
    return in && std::getline(in, line) && !line.empty();
}
}  // namespace

std::string productVersion()
{
    std::string root;
    if (const char* r = std::getenv("PLEXOR_ROOT")) root = r;
    while (!root.empty() && root.back() == '/') root.pop_back();
    std::string version;
    if (firstLine(root + "/usr/local/platform/conf/product.version", version)) return version;
    if (firstLine(PLEXORCTL_BUILD_VERSION_FILE, version)) return version;
    return "unknown";
}

}  // namespace plexorctl
