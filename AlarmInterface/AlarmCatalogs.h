#pragma once
// The alarm catalogs the project ships (AlarmInterface/catalogs/*.xml, built
// into the library) and their installation into the catalog folder.

#include <string>
#include <vector>

struct ShippedAlarmCatalog {
    const char* name;     // catalog name, the file name without ".xml"
    const char* content;  // the XML document
};

const std::vector<ShippedAlarmCatalog>& shippedAlarmCatalogs();

// Writes every shipped catalog into the catalog folder under the current
// installation root (folders made 0750), replacing older copies; false when
// a file could not be written.
bool installAlarmCatalogs();
