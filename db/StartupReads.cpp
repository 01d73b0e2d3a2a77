// The other start-up reads: versions of installed packages, the FIPS mode,
// the Defaults table, and the re-read after a change of the configuration.

#include <algorithm>
#include <fstream>

#include "SDITrace/SDIControl.h"
#include "db/dBProcs.h"
#include "Sdl/runtime/PlexorRoot.h"

namespace {
constexpr size_t kVersionChars = 99;
constexpr size_t kPluginVersionChars = 255;
constexpr size_t kPackageNameChars = 128;
constexpr size_t kLoadChars = 79;
constexpr const char* kVersionFolder = "/usr/local/platform/versions/";
constexpr const char* kVersionSuffix = ".version";
constexpr const char* kCallControlPackage = "master";

// A package name is letters, digits and ". _ + -", not starting with a
// dot: it names a file of the version folder and nothing else.
bool plainPackageName(const std::string& name)
{
    if (name.empty() || name.size() > kPackageNameChars || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '+' || c == '-';
    });
}
}  // namespace

bool dBProcs::ReadVersionFromFile(const std::string& fileName, std::string& version)
{
    std::ifstream in(fileName);
    if (!in) return false;
    version.clear();
    std::string line;
    std::getline(in, line);
    bool ok = !line.empty();
    if (!ok) {
        traceLine(true, [&](CtiLogStream& t) { t << "dBProcs::ReadVersionFromFile - ERROR File " << fileName << " is empty"; });
    } else {
        size_t last = line.rfind('-');
        size_t cut = last == std::string::npos || last == 0 ? std::string::npos : line.rfind('-', last - 1);
        version = (cut == std::string::npos ? line : line.substr(cut + 1)).substr(0, kVersionChars);
    }
    traceLine(false, [&](CtiLogStream& t) { t << "dBProcs::ReadVersionFromFile - Version is " << version; });
    return ok;
}

bool dBProcs::GetRPMVersion(const std::string& package, std::string& version)
{
    if (!plainPackageName(package)) {
        traceLine(true, [&](CtiLogStream& t) {
            t << "dBProcs::GetRPMVersion - not a package name (" << static_cast<unsigned>(package.size())
              << " characters)";
        });
        return false;
    }
    const std::string file = plexorPath(kVersionFolder + package + kVersionSuffix);
    if (!ReadVersionFromFile(file, version)) {
        traceLine(true, [](CtiLogStream& t) { t << "dBProcs::GetRPMVersion - ReadVersionFromFile FAILED"; });
        return false;
    }
    traceLine(false, [&](CtiLogStream& t) {
        t << "dBProcs::GetRPMVersion - Package is " << package << " Version is " << version;
    });
    return true;
}

bool dBProcs::ReadDorvaneVersion()
{
    std::string version;
    if (!GetRPMVersion(kCallControlPackage, version)) {
        traceLine(true, [](CtiLogStream& t) { t << "dBProcs::ReadDorvaneVersion - GetRPMVersion FAILED"; });
        return false;
    }
    traceLine(false, [&](CtiLogStream& t) { t << "dBProcs::ReadDorvaneVersion - ZQ Version is " << version; });
    MmmanService::setZQVersion(version.c_str());
    return true;
}

bool dBProcs::ReadDefaults()
{
    try {
        if (!ReadDorvaneVersion())
            traceLine(true, [](CtiLogStream& t) { t << "dBProcs::ReadDefaults - ReadDorvaneVersion FAILED"; });
        traceLine(false, [](CtiLogStream& t) { t << "dBProcs::ReadDefaults - successful."; });
        return true;
    } catch (const odbc::SQLException& e) {
        traceLine(true, [&](CtiLogStream& t) { t << "dBProcs::ReadDefaults - SQLException - " << std::string(e.what()); });
    } catch (...) {
        traceLine(true, [](CtiLogStream& t) { t << "dBProcs::ReadDefaults - Unknown Exception"; });
    }
    return false;
}

bool dBProcs::getPluginVersion(const CCtiApiString_CaseSensitive<255>& packageName, PluginInfo& info)
{
    std::string version;
    if (!GetRPMVersion(packageName.c_str(), version)) {
        traceLine(true, [](CtiLogStream& t) { t << "dBProcs::getPluginVersion - GetRPMVersion FAILED"; });
        return false;
    }
    version.resize(std::min(version.size(), kPluginVersionChars));
    info.mPluginVersion = version.c_str();
    traceLine(false, [&](CtiLogStream& t) { t << "dBProcs::getPluginVersion" << " PluginVersion=" << version; });
    return true;
}

bool dBProcs::getCTIFIPSMode()
{
    int mode = -1;
    std::ifstream in(plexorPath("/usr/local/platform/conf/fips.cnf"));
    char first = 0;
    if (in.get(first)) mode = first == '1' ? 1 : first == '0' ? 0 : -1;
    traceLine(true, [&](CtiLogStream& t) { t << "dBProcs::getCTIFIPSMode=" << mode; });
    return mode == 1;
}

// The settings read anew go the start-up's road: one read, applied when it succeeded.
void dBProcs::ReadSDITraceConfig()
{
    if (mSDIControl) mSDIControl->RereadNow();
}

bool dBProcs::ReadTraceConfigReq(const CDBString& changeRecord)
{
    ReadSDITraceConfig();
    CDBString copy(changeRecord);
    AlarmInterface::reRead(copy);
    // The values of the steps before a failure stay; the caller sends its
    // change notices only after this returns.
    if (!ReadCTIServiceParameters()) {
        traceLine(true, [](CtiLogStream& t) { t << "dBProcs::ReadTraceConfigReq - ReadCTIServiceParameters FAILED"; });
        return false;
    }
    return true;
}

bool dBProcs::ReadFromDefaultsTable()
{
    static const char* const kName = "dBProcs::ReadFromDefaultsTable";
    return runProcedure(kName, [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rs = queryRows(
            c, kName, "SELECT LoadInformation, tkModel, fkDevicePool, fkPhoneTemplate FROM Defaults WHERE pkid = ?",
            {mDorvxID});
        int32_t count = 0;
        while (count < kMaxDefaults && rs->next()) {
            DefaultEntry& e = mDefaults[count];
            const std::string load = rs->getString("LoadInformation").substr(0, kLoadChars);
            std::fill(std::begin(e.load), std::end(e.load), '\0');
            std::copy(load.begin(), load.end(), e.load);
            e.type = rs->getInt("tkModel");
            e.devicePoolId = rs->getString("fkDevicePool");
            e.templateId = rs->getString("fkPhoneTemplate");
            traceLine(false, [&](CtiLogStream& t) {
                t << kName << " Model=" << e.type << " DevicePoolId=" << e.devicePoolId;
            });
            mDefaultCount = ++count;
        }
        return count > 0;
    });
}
