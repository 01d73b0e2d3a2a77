#pragma once
// Every absolute path of the system lies under one installation root, taken
// from the environment variable PLEXOR_ROOT (default "/").

#include <string>

// The installation root without a trailing '/' ("" for "/").
std::string plexorRoot();

// The path under the installation root: "/var/log/x" becomes
// "<root>/var/log/x". A relative path is returned unchanged.
std::string plexorPath(const std::string& absolutePath);

// The name of a POSIX shared-memory region under the installation root. With the
// root "/" the name is returned as it is; under any other root it gets a prefix
// drawn from the root ("/plx<16 hex digits>_" and the name without its leading
// '/'), so servers on two roots never open each other's regions.
std::string plexorShmName(const std::string& name);
// The same name under a given root (as plexorRoot() gives it: no trailing '/').
std::string plexorShmNameUnder(const std::string& root, const std::string& name);
