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

// A counter of the store published under a name of its own: its family,
// type and help, the label its instances are told apart by (null for a
// class of one instance) and the factor to the metric's unit.
struct CounterMetric {
    const char* category;
    const char* cls;
    const char* counter;
    const char* name;
    MetricType type;
    const char* help;
    const char* label;
    double scale;
};
const std::vector<CounterMetric>& counterMetrics();

// Where read errors are counted.
enum class Source { Counters, ProviderTable, DeviceTable, LineTable };
constexpr size_t kSources = 4;
const char* sourceName(Source source);

using ErrorCounts = std::array<uint64_t, kSources>;

// The counters of a store copy: those of the table under their names, any
// other as plexor_<category>_<counter> (the category left out when it is
// the server's own) with class and instance labels. A class whose open
// failed and a value whose read failed are left out and counted.
void addCounters(Exposition& out, const std::vector<PICategoryCopy>& store, const std::vector<CounterMetric>& table,
                 ErrorCounts& errors);

// One table's copy: rows by status, and the open ones as their own gauge
// (providers with user and address labels when asked).
void addTable(Exposition& out, Source table, const StatusTableCopy& copy, bool fullLabels, ErrorCounts& errors);

class Scraper {
public:
    explicit Scraper(ScrapeOptions options) : mOptions(options) {}
    // Reads everything under PLEXOR_ROOT now; the read errors add up over
    // the scraper's life.
    std::string scrape() { return collect().text(); }
    Exposition collect();
    const ErrorCounts& errors() const { return mErrors; }

private:
    ScrapeOptions mOptions;
    ErrorCounts mErrors{};
};

}  // namespace exporter
