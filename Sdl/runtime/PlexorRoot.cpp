#include "Sdl/runtime/PlexorRoot.h"

#include <cstdint>
#include <cstdio>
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

std::string plexorShmName(const std::string& name) { return plexorShmNameUnder(plexorRoot(), name); }

std::string plexorShmNameUnder(const std::string& root, const std::string& name)
{
    if (root.empty()) return name;
    std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
    for (unsigned char c : root) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "/plx%016llx_", static_cast<unsigned long long>(hash));
    std::string::size_type start = 0;
    while (start < name.size() && name[start] == '/') ++start;
    return prefix + name.substr(start);
}
