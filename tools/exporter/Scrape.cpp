/*
 * Builds one exposition from the server's status, its counter store and its three status tables.
 * Scraper::collect drives it: addCounters maps a copy of the store to metrics, through the
 * counterMetrics table or by a derived name, and addTable turns each table copy into row counts.
 * Both raise the same ErrorCounts, which live in the Scraper and outlast a scrape, so collect
 * writes the error family after all the reading. Families appear in the order they are first
 * declared here.
 */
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

// Ties a Source to the file it is read from and the families it feeds. slotBytes goes to
// copyStatusTable along with the name, and must be the slot size of the element type that the rows
// are decoded with.
struct TableKind {
    Source source;
    const char* baseName;
    size_t slotBytes;
    const char* label;      // the table label of the rows family
    const char* openName;   // the family of its open rows
    const char* openHelp;
};

// collect copies the tables in this order. A new table needs a row here, a Source value, a larger
// kSources and a name in sourceName.
constexpr TableKind kTables[] = {
    {Source::ProviderTable, kPlexorProviderTableName, PlexorProviderElement::kSlotBytes, "provider",
     "plexor_providers_connected", "Application connections (providers) open at the server."},
    {Source::DeviceTable, kPlexorDeviceTableName, PlexorDeviceElement::kSlotBytes, "device", "plexor_devices_open",
     "Devices that applications have open, from the device status table."},
    {Source::LineTable, kPlexorLineTableName, PlexorLineElement::kSlotBytes, "line", "plexor_lines_open",
     "Lines that applications have open, from the line status table."},
};

// Source::Counters has no row and would get the provider's, so callers pass table sources only.
const TableKind& kindOf(Source source)
{
    for (const TableKind& k : kTables)
        if (k.source == source) return k;
    return kTables[0];
}

// Every status without a name of its own becomes "unknown". Rows with two such statuses then give
// samples with equal labels, which Exposition adds up.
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

// Matches all three names exactly, case included. The result points into table, so it is valid
// only as long as that vector is unchanged.
const CounterMetric* metricOf(const std::vector<CounterMetric>& table, const std::string& category,
                             const std::string& cls, const std::string& counter)
{
    for (const CounterMetric& m : table)
        if (category == m.category && cls == m.cls && counter == m.counter) return &m;
    return nullptr;
}

const char kRowsFamily[] = "plexor_status_table_rows";

}  // namespace

// Built once, on the first call. A row with a label publishes one sample per instance, with the
// instance name as the label's value; a row without one drops the instance name, so several
// instances would be summed into one sample. The scale takes the stored unit to the published one:
// 250 CpuCentiseconds become 2.5 seconds, and 2048 ResidentKiB become 2097152 bytes.
const std::vector<CounterMetric>& counterMetrics()
{
    using T = MetricType;
    static const std::vector<CounterMetric> table = {
        {"Plexor", "Plexor", "CTIConnections", "plexor_applications_connected", T::Gauge,
         "Applications connected to the server.", nullptr, 1},
        {"Plexor", "Plexor", "DevicesOpen", "plexor_open_devices", T::Gauge,
         "Devices that applications have open, as the server counts them.", nullptr, 1},
        {"Plexor", "Plexor", "LinesOpen", "plexor_open_lines", T::Gauge,
         "Lines that applications have open, as the server counts them.", nullptr, 1},
        {"Plexor", "Plexor", "CallControlLinksActive", "plexor_call_control_links_in_service", T::Gauge,
         "Links to call-control nodes in service.", nullptr, 1},
        {"Plexor", "Plexor", "ProtocolVersion", "plexor_protocol_version", T::Gauge,
         "The QBE protocol version the server speaks.", nullptr, 1},
        {"PlexorMetrics", "Calls", "InProgress", "plexor_calls_in_progress", T::Gauge,
         "Calls in progress on the lines applications have open.", nullptr, 1},
        {"PlexorMetrics", "Calls", "Started", "plexor_calls_started_total", T::Counter,
         "Calls started on the lines applications have open.", nullptr, 1},
        {"PlexorMetrics", "CallsEnded", "Ended", "plexor_calls_ended_total", T::Counter,
         "Calls ended on the lines applications have open, by cause.", "cause", 1},
        {"PlexorMetrics", "Requests", "Received", "plexor_requests_total", T::Counter,
         "Application requests received, by kind.", "kind", 1},
        {"PlexorMetrics", "Refusals", "Refused", "plexor_request_refusals_total", T::Counter,
         "Failure answers sent to applications, by result code.", "code", 1},
        {"PlexorMetrics", "Applications", "Logins", "plexor_logins_total", T::Counter,
         "Application logins that succeeded.", nullptr, 1},
        {"PlexorMetrics", "Applications", "BacklogDrops", "plexor_slow_application_drops_total", T::Counter,
         "Applications closed because they read their events too slowly.", nullptr, 1},
        {"PlexorMetrics", "LoginFailures", "Failed", "plexor_login_failures_total", T::Counter,
         "Application logins that failed, by reason.", "reason", 1},
        {"PlexorMetrics", "NodeLinks", "Links", "plexor_node_links", T::Gauge,
         "Links to call-control nodes, by state.", "state", 1},
        {"PlexorMetrics", "Process", "CpuCentiseconds", "plexor_process_cpu_seconds_total", T::Counter,
         "CPU time the server process used, user and system, in seconds.", nullptr, 0.01},
        {"PlexorMetrics", "Process", "ResidentKiB", "plexor_process_resident_memory_bytes", T::Gauge,
         "Resident memory of the server process, in bytes.", nullptr, 1024},
        {"PlexorMetrics", "Process", "OpenDescriptors", "plexor_process_open_fds", T::Gauge,
         "Open file descriptors of the server process.", nullptr, 1},
        {"PlexorMetrics", "Process", "DescriptorLimit", "plexor_process_max_fds", T::Gauge,
         "The server process's soft limit of open file descriptors.", nullptr, 1},
        {"PlexorMetrics", "Process", "Threads", "plexor_process_threads", T::Gauge,
         "Threads of the server process.", nullptr, 1},
        {"PlexorMetrics", "Process", "StartTime", "plexor_process_start_time_seconds", T::Gauge,
         "When the server process started, in Unix time.", nullptr, 1},
    };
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

// Walks category, class, instance and value. A failure costs only its own level: a class that did
// not open loses its counters, a value that could not be read loses one sample, and the rest is
// still published.
void addCounters(Exposition& out, const std::vector<PICategoryCopy>& store, const std::vector<CounterMetric>& table,
                 ErrorCounts& errors)
{
    // A reference into the caller's totals, so failures add to those of earlier scrapes.
    uint64_t& failed = errors[static_cast<size_t>(Source::Counters)];
    for (const PICategoryCopy& category : store) {
        const std::string categoryName = do_cast(category.name);
        // A labelled family is named even before its first label value
        // (no login failed yet), so a rule on it finds it.
        for (const CounterMetric& m : table)
            if (categoryName == m.category && m.label) out.family(m.name, m.type, m.help);
        // Used only for counters that the table does not list. It keeps the server's own category
        // from doubling the word: category "Plexor" with counter "QueueDepth" gives
        // "plexor_queue_depth", not "plexor_plexor_queue_depth".
        const std::string prefix =
            metricName(categoryName) == "plexor" ? "plexor_" : "plexor_" + metricName(categoryName) + "_";
        for (const PIClassCopy& cls : category.classes) {
            if (cls.openResult != 0) {
                ++failed;
                continue;
            }
            // A class that reports no open error but is not in the opened state is passed over
            // without counting as a read error.
            if (cls.state != PI_MMF_OPENED) continue;
            const std::string className = do_cast(cls.name);
            for (const PIInstanceCopy& instance : cls.instances) {
                const std::string instanceName = do_cast(instance.name);
                // Values and counter descriptions are paired by position, so the walk ends with
                // the shorter list.
                for (size_t i = 0; i < instance.values.size() && i < cls.counters.size(); ++i) {
                    if (instance.values[i].result != 0) {
                        ++failed;
                        continue;
                    }
                    const std::string counter = do_cast(cls.counters[i].name);
                    if (counter.empty()) continue;
                    const double value = instance.values[i].value;
                    if (const CounterMetric* m = metricOf(table, categoryName, className, counter)) {
                        // Repeated for each instance, which is harmless because a second
                        // declaration changes nothing.
                        out.family(m->name, m->type, m->help);
                        Labels labels;
                        if (m->label) labels.emplace_back(m->label, instanceName);
                        out.sample(m->name, labels, value * m->scale);
                        continue;
                    }
                    const std::string name = prefix + metricName(counter);
                    const std::string help = do_cast(cls.counters[i].help);
                    // Unlisted counters go out as gauges, with the counter's name standing in for
                    // an empty help. Classes of one category may share a counter name and so a
                    // family; the class label keeps their samples apart.
                    out.family(name, MetricType::Gauge, help.empty() ? counter : help);
                    out.sample(name, {{"class", className}, {"instance", instanceName}}, value);
                }
            }
        }
    }
}

// A table still being made publishes nothing and is no error; any other result but Copied counts
// one. Both leave before the table's families are declared or sampled, so an unread table never
// shows up as zero rows.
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
        // The status is read straight from the slot's bytes, which avoids decoding a whole element
        // for rows that are merely counted.
        const int status = vtxbytes::ld32(row.slot.data(), vtxrecord::kOpenStatus);
        ++byStatus[status];
        if (status != VTX_CTI_OPEN) continue;
        ++open;
        if (fullLabels && table == Source::ProviderTable) {
            PlexorProviderElement e;
            e.readSlot(row.slot.data());
            // szIP is preferred, and szIPv6 is used only when it is empty. Two open connections of
            // one user from one address have equal labels and add up to 2.
            const std::string address = e.szIP[0] != '\0' ? e.szIP : e.szIPv6;
            out.sample(kind.openName, {{"user", e.LoginUserId}, {"address", address}}, 1);
        }
    }
    // emplace leaves counts already made alone and adds a zero for the missing ones, so these
    // three series exist in every copied table. Rows open, open and closed give 2, 1 and
    // open_failed 0.
    for (int status : {VTX_CTI_OPEN, VTX_CTI_CLOSED, VTX_CTI_OPEN_FAILED}) byStatus.emplace(status, 0);
    for (const auto& [status, n] : byStatus)
        out.sample(kRowsFamily, {{"table", kind.label}, {"status", statusLabel(status)}}, n);
    // The single total is left out when the provider rows were written one by one, as a sum over
    // the family would otherwise count each connection twice. Without those labels it is written
    // even when it is 0.
    if (!(fullLabels && table == Source::ProviderTable)) out.sample(kind.openName, {}, open);
}

// mErrors is changed without a lock, so calls on one Scraper must not overlap.
Exposition Scraper::collect()
{
    const auto began = std::chrono::steady_clock::now();
    Exposition out;
    out.family("plexor_up", MetricType::Gauge,
               "1 when the server's status file says it runs and a running owner holds its lock.");
    int32_t startTime = 0, stateId = 0;
    const bool up = vtxPlexorRunning(startTime, stateId);
    out.sample("plexor_up", {}, up ? 1 : 0);
    // startTime is published only for a running server; otherwise the family is absent rather than
    // 0.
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
            // A nonzero result and an exception end the same way: no counters in this scrape, one
            // read error for the store, and the tables are still read.
            indexed = store.readInit() == 0;
        } catch (const std::exception&) {
            indexed = false;
        }
        if (indexed)
            addCounters(out, piCopyStore(store), counterMetrics(), mErrors);
        else
            ++mErrors[static_cast<size_t>(Source::Counters)];
    }
    // The tables are read one after another, so their lock waits add up: with the default bound of
    // 500 ms, three held locks can take about 1.5 seconds.
    for (const TableKind& kind : kTables)
        addTable(out, kind.source, copyStatusTable(kind.baseName, kind.slotBytes, mOptions.lockBound),
                 mOptions.fullLabels, mErrors);

    out.family("plexor_exporter_read_errors_total", MetricType::Counter,
               "Files of the counter store and the status tables that could not be read, since the exporter started.");
    // Written after the store and the tables so that this scrape's own failures are included.
    // Every source gets a sample, also at 0, and s must stay within the values of Source.
    for (size_t s = 0; s < kSources; ++s)
        out.sample("plexor_exporter_read_errors_total", {{"source", sourceName(static_cast<Source>(s))}},
                   static_cast<double>(mErrors[s]));
    out.family("plexor_exporter_scrape_duration_seconds", MetricType::Gauge, "How long this scrape took to read.");
    // Taken last to cover all the reading above; turning the result into text comes later and is
    // not in it.
    out.sample("plexor_exporter_scrape_duration_seconds", {},
               std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    return out;
}

}  // namespace exporter
