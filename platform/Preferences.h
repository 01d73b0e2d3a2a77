#pragma once
// Preferences of the platform: key files under the installation root,
// one per subsystem and name:
//   <root>/usr/local/platform/conf/preferences/<SUBSYSTEM>/<name>
// Lines are "key=value"; blank lines and lines starting with '#' are skipped.
// A missing file or key gives the caller's default.

#include <map>
#include <stdexcept>
#include <string>

namespace dvn::util {

class PreferencesException : public std::runtime_error {
public:
    explicit PreferencesException(const std::string& message) : std::runtime_error(message) {}
    std::string getMessage() const { return what(); }
};

class Preferences {
public:
    enum Subsystem { GLOBAL = 0, DATABASE = 1, NETWORK = 2, SECURITY = 3, PLATFORM = 4 };

    // Throws PreferencesException for a name that is not a plain file name
    // or a file that exists and cannot be read.
    Preferences(Subsystem subsystem, const std::string& name);

    std::string get(const std::string& key, const std::string& defaultValue) const;
    bool has(const std::string& key) const { return mValues.count(key) != 0; }

    static std::string subsystemName(Subsystem subsystem);
    static std::string filePath(Subsystem subsystem, const std::string& name);

private:
    std::map<std::string, std::string> mValues;
};

} // namespace dvn::util
