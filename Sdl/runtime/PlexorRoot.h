#pragma once
// Every absolute path of the system lies under one installation root, taken
// from the environment variable PLEXOR_ROOT (default "/").

#include <string>

// The installation root without a trailing '/' ("" for "/").
std::string plexorRoot();

// The path under the installation root: "/var/log/x" becomes
// "<root>/var/log/x". A relative path is returned unchanged.
std::string plexorPath(const std::string& absolutePath);
