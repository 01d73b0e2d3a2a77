#include "platform/Preferences.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "Sdl/runtime/PlexorRoot.h"

namespace dvn::util {
namespace {

bool plainFileName(const std::string& name)
{
    if (name.empty() || name.size() > 255 || name[0] == '.')
        return false;
    for (char c : name)
        if (c == '/' || c == '\0' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

std::string trim(const std::string& s)
{
    const char* blanks = " \t\r\n";
    const size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

} // namespace

std::string Preferences::subsystemName(Subsystem subsystem)
{
    switch (subsystem) {
    case GLOBAL: return "GLOBAL";
    case DATABASE: return "DATABASE";
    case NETWORK: return "NETWORK";
    case SECURITY: return "SECURITY";
    case PLATFORM: return "PLATFORM";
    }
    throw PreferencesException("Unknown preferences subsystem " + std::to_string(static_cast<int>(subsystem)));
}

std::string Preferences::filePath(Subsystem subsystem, const std::string& name)
{
    if (!plainFileName(name))
        throw PreferencesException("Unusable preferences name");
    return plexorPath("/usr/local/platform/conf/preferences/" + subsystemName(subsystem) + "/" + name);
}

Preferences::Preferences(Subsystem subsystem, const std::string& name)
{
    const std::string path = filePath(subsystem, name);
    std::ifstream in(path);
    if (!in) {
        if (errno == ENOENT)
            return;
        throw PreferencesException("Cannot read preferences " + path + ": " + std::strerror(errno));
    }
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = trim(line);
        if (text.empty() || text[0] == '#')
            continue;
        const size_t eq = text.find('=');
        if (eq == std::string::npos)
            continue;
        mValues[trim(text.substr(0, eq))] = trim(text.substr(eq + 1));
    }
}

std::string Preferences::get(const std::string& key, const std::string& defaultValue) const
{
    const auto it = mValues.find(key);
    return it == mValues.end() ? defaultValue : it->second;
}

} // namespace dvn::util
