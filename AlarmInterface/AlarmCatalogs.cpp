/*
 * Writes the catalogs built into the library to disk, and checks an alarm with its parameters
 * against those same built-in texts. The check uses a private AlarmInterfaceImpl filled through
 * bindContent, so it needs neither installed files nor a configuration. Its comparison by name and
 * then by type follows the one made when an alarm is sent.
 */
#include "AlarmInterface/AlarmCatalogs.h"

#include <cstdio>
#include <cstring>

#include "AlarmInterface/AlarmInterfaceImpl.h"
#include "platform/Folders.h"
#include "Sdl/runtime/PlexorRoot.h"

bool installAlarmCatalogs()
{
    const std::string folder = AlarmInterfaceImpl::catalogFolder();
    if (!platform::makeFolders(folder))
        return false;
    bool ok = true;
    for (const ShippedAlarmCatalog& c : shippedAlarmCatalogs()) {
        const std::string path = folder + c.name + ".xml";
        // The text goes to a second name first and is renamed when complete, so a failed write
        // leaves the older catalog in place.
        const std::string temporary = path + ".new";
        FILE* f = std::fopen(temporary.c_str(), "wb");
        if (f == nullptr) {
            ok = false;
            // One catalog that fails does not keep the others from being written; the result is
            // false all the same.
            continue;
        }
        const size_t length = std::strlen(c.content);
        const bool written = std::fwrite(c.content, 1, length, f) == length;
        // fclose comes first so that the file is closed on every path, and its result counts
        // because buffered bytes may fail to reach the disk only then.
        if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::remove(temporary.c_str());
            ok = false;
        }
    }
    return ok;
}

const char* alarmTypeWord(AlarmValue::ParamType type)
{
    // A catalog's "Enum" is read as Int, so a definition taken from a catalog shows up here as
    // "Int".
    switch (type) {
    case AlarmValue::Int: return "Int";
    case AlarmValue::UnsignedInt: return "UInt";
    case AlarmValue::Long: return "Long";
    case AlarmValue::UnsignedLong: return "ULong";
    case AlarmValue::String: return "String";
    case AlarmValue::Float: return "Float";
    case AlarmValue::Ptr: return "VoidPtr";
    case AlarmValue::Boolean: return "Bool";
    case AlarmValue::Enum: return "Enum";
    }
    return "?";
}

std::vector<std::string> shippedCatalogFaults(const std::string& catalog, const std::string& alarmName,
                                              const std::vector<AlarmValue>& params)
{
    // Read once and never changed after, so lookups need no lock.
    static const AlarmInterfaceImpl* const shipped = [] {
        auto* impl = new AlarmInterfaceImpl;
        for (const ShippedAlarmCatalog& c : shippedAlarmCatalogs())
            impl->bindContent(c.name, c.content, std::strlen(c.content));
        return impl;
    }();
    std::vector<std::string> faults;
    bool known = false;
    for (const ShippedAlarmCatalog& c : shippedAlarmCatalogs())
        known = known || catalog == c.name;
    // This tests only that the name is shipped. Whether the catalog could be bound shows in the
    // lookup that follows.
    if (!known) {
        faults.push_back("UNKNOWN_CATALOG:" + catalog);
        return faults;
    }
    const ParamListMap* definitions = shipped->definitionsOf(catalog, alarmName.c_str());
    if (definitions == nullptr) {
        faults.push_back("UNKNOWN_ALARM:" + alarmName + " (not in " + catalog + ")");
        return faults;
    }
    // Faults are collected for the whole list instead of stopping at the first. A parameter p
    // raised as Int but declared ULong gives "UNKNOWN_PARAMTYPE:p is raised as Int, the catalog
    // declares ULong" after the alarm name.
    for (const AlarmValue& p : params) {
        const auto def = definitions->find(p.getAlarmParamName());
        if (def == definitions->end())
            faults.push_back(alarmName + ": UNKNOWN_PARAMNAME:" + p.getAlarmParamName());
        else if (def->second.mParamType != p.getAlarmValueType())
            faults.push_back(alarmName + ": UNKNOWN_PARAMTYPE:" + p.getAlarmParamName() + " is raised as " +
                             alarmTypeWord(p.getAlarmValueType()) + ", the catalog declares " +
                             alarmTypeWord(def->second.mParamType));
    }
    return faults;
}
