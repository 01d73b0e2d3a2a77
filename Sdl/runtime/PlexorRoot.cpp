#include "Sdl/runtime/PlexorRoot.h"

#include <cstdlib>

std::string plexorRoot()
{
    const char* env = std::getenv("PLEXOR_ROOT");
    std::string root = env != nullptr && *env != '\0' ? env : "/";
    while (!root.empty() && root.back() == '/') root.pop_back();
    return root;
}

std::string plexorPath(const std::string& absolutePath)
{
    if (absolutePath.empty() || absolutePath[0] != '/') return absolutePath;
    return plexorRoot() + absolutePath;
}
