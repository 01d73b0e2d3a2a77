#include "tools/exporter/Scrape.h"

#include <exception>
#include <map>

#include "VTXDCAccess/StatusRecords.h"
#include "VTXDCAccess/StatusTables.h"
#include "VTXDCAccess/VtxBytes.h"
#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/piwriter/PIStore.h"

namespace exporter {

namespace {

struct TableKind {
    Source source;
    const char* baseName;
    size_t slotBytes;
    const char* label;      // the table label of the rows family
    const char* openName;   // the family of its open rows
    const char* openHelp;
};

constexpr TableKind kTables[] = {
    {Source::ProviderTable, kPlexorProviderTableName, PlexorProviderElement::kSlotBytes, "provider",
     "plexor_providers_connected", "Application connections (providers) open at the server."},
    {Source::DeviceTable, kPlexorDeviceTableName, PlexorDeviceElement::kSlotBytes, "device", "plexor_devices_open",
     "Devices that applications have open, from the device status table."},
    {Source::LineTable, kPlexorLineTableName, PlexorLineElement::kSlotBytes, "line", "plexor_lines_open",
     "Lines that applications have open, from the line status table."},
};

const TableKind& kindOf(Source source)
{
    for (const TableKind& k : kTables)
        if (k.source == source) return k;
    return kTables[0];
}

const char* statusLabel(int status)
{
    switch (status) {
    case VTX_CTI_OPEN: return "open";
    case VTX_CTI_CLOSED: return "closed";
    case VTX_CTI_OPEN_FAILED: return "open_failed";
    case VTX_CTI_NOT_APPLICABLE: return "not_applicable";
    default: return "unknown";
    }
}

bool rises(const std::vector<RisingCounter>& rising, const std::string& category, const std::string& counter)
{
    for (const RisingCounter& r : rising)
        if (category == r.category && counter == r.counter) return true;
    return false;
}

const char kRowsFamily[] = "plexor_status_table_rows";

}  // namespace

const std::vector<RisingCounter>& risingCounters()
{
    // The server's own category has no counter that only rises yet: its
    // counts go up and down with clients, devices, lines and links.
    static const std::vector<RisingCounter> table;
    return table;
}

const char* sourceName(Source source)
{
    switch (source) {
    case Source::Counters: return "counters";
    case Source::ProviderTable: return "provider_table";
    case Source::DeviceTable: return "device_table";
    case Source::LineTable: return "line_table";
    }
    return "?";
}

void addCounters(Exposition& out, const std::vector<PICategoryCopy>& store, const std::vector<RisingCounter>& rising,
                 ErrorCounts& errors)
{
    uint64_t& failed = errors[static_cast<size_t>(Source::Counters)];
    for (const PICategoryCopy& category : store) {
        const std::string categoryName = do_cast(category.name);
        for (const PIClassCopy& cls : category.classes) {
            if (cls.openResult != 0) {
                ++failed;
                continue;
            }
            if (cls.state != PI_MMF_OPENED) continue;
            const std::string className = do_cast(cls.name);
            for (const PIInstanceCopy& instance : cls.instances) {
                const std::string instanceName = do_cast(instance.name);
                for (size_t i = 0; i < instance.values.size() && i < cls.counters.size(); ++i) {
                    if (instance.values[i].result != 0) {
                        ++failed;
                        continue;
                    }
                    const std::string counter = do_cast(cls.counters[i].name);
                    if (counter.empty()) continue;
                    const bool counts = rises(rising, categoryName, counter);
                    std::string name = "plexor_" + metricName(categoryName) + "_" + metricName(counter);
                    if (counts) name += "_total";
                    out.family(name, counts ? MetricType::Counter : MetricType::Gauge,
                               do_cast(cls.counters[i].help).empty() ? counter : do_cast(cls.counters[i].help));
                    out.sample(name, {{"class", className}, {"instance", instanceName}}, instance.values[i].value);
                }
            }
        }
    }
}

void addTable(Exposition& out, Source table, const StatusTableCopy& copy, bool fullLabels, ErrorCounts& errors)
{
    const TableKind& kind = kindOf(table);
    if (copy.read == StatusTableRead::BeingMade) return;
    if (copy.read != StatusTableRead::Copied) {
        ++errors[static_cast<size_t>(table)];
        return;
    }
    out.family(kRowsFamily, MetricType::Gauge,
               "Rows of the server's provider, device and line status tables by their open status.");
    out.family(kind.openName, MetricType::Gauge, kind.openHelp);
    std::map<int, int> byStatus;
    int open = 0;
    for (const StatusTableRow& row : copy.rows) {
        const int status = vtxbytes::ld32(row.slot.data(), vtxrecord::kOpenStatus);
        ++byStatus[status];
        if (status != VTX_CTI_OPEN) continue;
        ++open;
        if (fullLabels && table == Source::ProviderTable) {
            PlexorProviderElement e;
            e.readSlot(row.slot.data());
            const std::string address = e.szIP[0] != '\0' ? e.szIP : e.szIPv6;
            out.sample(kind.openName, {{"user", e.LoginUserId}, {"address", address}}, 1);
        }
    }
    for (int status : {VTX_CTI_OPEN, VTX_CTI_CLOSED, VTX_CTI_OPEN_FAILED}) byStatus.emplace(status, 0);
    for (const auto& [status, n] : byStatus)
        out.sample(kRowsFamily, {{"table", kind.label}, {"status", statusLabel(status)}}, n);
    if (!(fullLabels && table == Source::ProviderTable)) out.sample(kind.openName, {}, open);
}

std::string Scraper::scrape()
{
    const auto began = std::chrono::steady_clock::now();
    Exposition out;
    out.family("plexor_up", MetricType::Gauge,
               "1 when the server's status file says it runs and a running owner holds its lock.");
    int32_t startTime = 0, stateId = 0;
    const bool up = vtxPlexorRunning(startTime, stateId);
    out.sample("plexor_up", {}, up ? 1 : 0);
    if (up) {
        out.family("plexor_start_time_seconds", MetricType::Gauge, "When the running server started, in Unix time.");
        out.sample("plexor_start_time_seconds", {}, startTime);
    }

    // A store of its own for each scrape: every class is opened afresh, so
    // a file the server made again or cut short is checked again.
    {
        CPIStore store;
        bool indexed = false;
        try {
            indexed = store.readInit() == 0;
        } catch (const std::exception&) {
            indexed = false;
        }
        if (indexed)
            addCounters(out, piCopyStore(store), risingCounters(), mErrors);
        else
            ++mErrors[static_cast<size_t>(Source::Counters)];
    }
    for (const TableKind& kind : kTables)
        addTable(out, kind.source, copyStatusTable(kind.baseName, kind.slotBytes, mOptions.lockBound),
                 mOptions.fullLabels, mErrors);

    out.family("plexor_exporter_read_errors_total", MetricType::Counter,
               "Files of the counter store and the status tables that could not be read, since the exporter started.");
    for (size_t s = 0; s < kSources; ++s)
        out.sample("plexor_exporter_read_errors_total", {{"source", sourceName(static_cast<Source>(s))}},
                   static_cast<double>(mErrors[s]));
    out.family("plexor_exporter_scrape_duration_seconds", MetricType::Gauge, "How long this scrape took to read.");
    out.sample("plexor_exporter_scrape_duration_seconds", {},
               std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    return out.text();
}

}  // namespace exporter
