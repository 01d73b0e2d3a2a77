#include "platform/InstallRoot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

std::string installRoot()
{
    const char* root = std::getenv("PLEXOR_ROOT");
    std::string r = (root && *root) ? root : "/";
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    return r;
}

std::string installPath(const std::string& absolute)
{
    const std::string root = installRoot();
    if (root == "/")
        return absolute;
    return absolute.empty() || absolute.front() != '/' ? root + "/" + absolute : root + absolute;
}

bool makeFolders(const std::string& path)
{
    if (path.empty())
        return false;
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0750) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace platform
