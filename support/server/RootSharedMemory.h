#pragma once
// The shared-memory objects of a server under an installation root. Their
// names in /dev/shm carry the root's prefix, so they lie outside the root and
// outlive its removal: a killed server leaves all of them, a stopped one its
// counter regions.

#include <sys/mman.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Sdl/runtime/PlexorRoot.h"

namespace plexor::test {

// The names in /dev/shm of the objects under root, as the server names them.
inline std::vector<std::string> sharedMemoryOf(std::string root)
{
    while (!root.empty() && root.back() == '/') root.pop_back();
    std::vector<std::string> names;
    if (root.empty()) return names;   // the machine's own names are nobody's to remove
    const std::string prefix = plexorShmNameUnder(root, "").substr(1);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().filename().string());
    return names;
}

inline void removeSharedMemoryOf(const std::string& root)
{
    for (const std::string& name : sharedMemoryOf(root)) ::shm_unlink(("/" + name).c_str());
}

}  // namespace plexor::test
