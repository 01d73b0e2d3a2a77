#pragma once
// Installation queries. The product version is the one the build wrote; an
// installed copy at <root>/usr/local/platform/conf/product.version takes
// precedence. Deployment and products come from the preferences
// PLATFORM/"install" (keys "deployment": standalone or coresident, and
// "products": names separated by commas); a standalone node running the
// call-control server "Dorvane" when nothing is set.

#include <string>
#include <vector>

namespace platform {

std::string getProductVersion();
std::vector<std::wstring> getProducts();
bool isDeployedCoresident();
bool isDeployedStandalone();

} // namespace platform
