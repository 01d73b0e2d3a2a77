#pragma once
// The alarm catalogs the project ships (AlarmInterface/catalogs/*.xml, built
// into the library) and their installation into the catalog folder.

#include <string>
#include <vector>

#include "AlarmInterface/AlarmValue.h"

struct ShippedAlarmCatalog {
    const char* name;     // catalog name, the file name without ".xml"
    const char* content;  // the XML document
};

const std::vector<ShippedAlarmCatalog>& shippedAlarmCatalogs();

// Writes every shipped catalog into the catalog folder under the current
// installation root (folders made 0750), replacing older copies; false when
// a file could not be written.
bool installAlarmCatalogs();

// Why a raise of this alarm with these parameters would go out marked
// ("UNKNOWN_CATALOG:", "UNKNOWN_ALARM:", "UNKNOWN_PARAMNAME:",
// "UNKNOWN_PARAMTYPE:") when the shipped catalogs are installed: one line per
// fault, none when the catalog declares the alarm and every parameter by name
// and type. Tests check every raise with it.
std::vector<std::string> shippedCatalogFaults(const std::string& catalog, const std::string& alarmName,
                                              const std::vector<AlarmValue>& params);
// The catalog's type word for a parameter type ("Int", "ULong", ...).
const char* alarmTypeWord(AlarmValue::ParamType type);
