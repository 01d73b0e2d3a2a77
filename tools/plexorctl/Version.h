#pragma once
// Plexor's product version as plexorctl --version prints it.

#include <string>

namespace plexorctl {

// The installed one (usr/local/platform/conf/product.version under
// PLEXOR_ROOT), else the build's.
std::string productVersion();

}  // namespace plexorctl
