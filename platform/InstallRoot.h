#pragma once
// Paths of the installation under the root given by PLEXOR_ROOT (default "/").

#include <string>

namespace platform {

std::string installRoot();
// An absolute path of the installation ("/usr/local/zq/...") under the root.
std::string installPath(const std::string& absolute);
// Makes the folder and its missing parents, each new one 0750; false on failure.
bool makeFolders(const std::string& path);

} // namespace platform
