#pragma once
// One scrape of the node: the server's status, every counter of the
// counter store and the three status tables, read as a monitoring reader
// reads them, written as one exposition. Files that cannot be read raise
// the read errors and leave their own metrics out; nothing here fails the
// scrape itself.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "VTXDCAccess/StatusTableReader.h"
#include "serviceability/pi/piwriter/PISnapshot.h"
#include "tools/exporter/Exposition.h"

namespace exporter {

struct ScrapeOptions {
    // Providers carry the application user and address as labels.
    bool fullLabels = false;
    // How long a table's shared lock is tried for.
    std::chrono::milliseconds lockBound{500};
};

// Counters that only rise, typed counter (and named with "_total"); every
// other counter is a gauge. Category and counter as their definitions name
// them.
struct RisingCounter {
    const char* category;
    const char* counter;
};
const std::vector<RisingCounter>& risingCounters();

// Where read errors are counted.
enum class Source { Counters, ProviderTable, DeviceTable, LineTable };
constexpr size_t kSources = 4;
const char* sourceName(Source source);

using ErrorCounts = std::array<uint64_t, kSources>;

// The counters of a store copy; a class whose open failed and a value whose
// read failed are left out and counted.
void addCounters(Exposition& out, const std::vector<PICategoryCopy>& store, const std::vector<RisingCounter>& rising,
                 ErrorCounts& errors);

// One table's copy: rows by status, and the open ones as their own gauge
// (providers with user and address labels when asked).
void addTable(Exposition& out, Source table, const StatusTableCopy& copy, bool fullLabels, ErrorCounts& errors);

class Scraper {
public:
    explicit Scraper(ScrapeOptions options) : mOptions(options) {}
    // Reads everything under PLEXOR_ROOT now; the read errors add up over
    // the scraper's life.
    std::string scrape();
    const ErrorCounts& errors() const { return mErrors; }

private:
    ScrapeOptions mOptions;
    ErrorCounts mErrors{};
};

}  // namespace exporter
