#include "platform/Installation.h"

#include <fstream>

#include "Sdl/runtime/PlexorRoot.h"
#include "platform/Preferences.h"
#include "platform/dbl/DblUtil.h"

#ifndef PLEXOR_VERSION_FILE
#define PLEXOR_VERSION_FILE ""
#endif

namespace platform {
namespace {

bool firstLine(const std::string& path, std::string& line)
{
    std::ifstream in(path);
    if (!in || !std::getline(in, line))
        return false;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return !line.empty();
}

std::string deployment()
{
    try {
        return dvn::util::Preferences(dvn::util::Preferences::PLATFORM, "install").get("deployment", "standalone");
    } catch (const dvn::util::PreferencesException&) {
        return "standalone";
    }
}

} // namespace

std::string getProductVersion()
{
    std::string version;
    if (firstLine(plexorPath("/usr/local/platform/conf/product.version"), version))
        return version;
    if (firstLine(PLEXOR_VERSION_FILE, version))
        return version;
    return std::string();
}

std::vector<std::wstring> getProducts()
{
    std::string list = "Dorvane";
    try {
        list = dvn::util::Preferences(dvn::util::Preferences::PLATFORM, "install").get("products", list);
    } catch (const dvn::util::PreferencesException&) {
    }
    std::vector<std::wstring> products;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        std::string item = list.substr(start, end - start);
        const size_t b = item.find_first_not_of(' ');
        if (b != std::string::npos)
            products.push_back(dbl::util::toUCS2(item.substr(b, item.find_last_not_of(' ') - b + 1)));
        start = end + 1;
    }
    return products;
}

bool isDeployedCoresident() { return deployment() == "coresident"; }
bool isDeployedStandalone() { return deployment() == "standalone"; }

} // namespace platform
