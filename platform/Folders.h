#pragma once
// Folders of the installation; their paths come from plexorPath
// (Sdl/runtime/PlexorRoot.h).

#include <string>

namespace platform {

// Makes the folder and its missing parents, each new one 0750; false on failure.
bool makeFolders(const std::string& path);

} // namespace platform
