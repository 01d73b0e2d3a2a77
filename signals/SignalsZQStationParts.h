#pragma once
// The station family registers in parts, one unit per kind of signal. Each
// part keeps the table of its own types, in its order, and lets its names
// that travel between nodes cross links as soon as its type objects are built.
#include <vector>

#include "signals/SignalsZQStationTypes.h"

namespace StationParts {
const std::vector<StationFamilyEntry>& deviceRequests();
const std::vector<StationFamilyEntry>& deviceNotices();
const std::vector<StationFamilyEntry>& lines();
const std::vector<StationFamilyEntry>& calls();
const std::vector<StationFamilyEntry>& callEvents();
const std::vector<StationFamilyEntry>& park();
const std::vector<StationFamilyEntry>& deviceLines();

// Allows the part's crossing names, each exactly; true once done.
bool crosses(const std::vector<StationFamilyEntry>& part);
}  // namespace StationParts
