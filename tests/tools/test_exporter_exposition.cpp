// The exposition the exporter writes, its names, escapes and families; the
// requests it answers and the addresses it listens on; the counter store and
// status table copies turned into metrics.

#include <gtest/gtest.h>

#include <set>

#include <cstring>

#include "VTXDCAccess/StatusRecords.h"
#include "VTXDCAccess/VtxBytes.h"
#include "tools/exporter/Listen.h"
#include "tools/exporter/Scrape.h"

using namespace exporter;

// A new word starts at a capital that follows a small letter or digit, or that has a small letter
// after it: "CTIConnections" breaks before the second C, while "IPv6Sessions" breaks before the P
// and gives "i_pv6_sessions". Colons, dots, spaces and bytes outside ASCII separate words, a run
// of them counting once and those at either end dropped. A leading digit gets an underscore in
// front, as a metric name may not begin with one, and a name with nothing left becomes "_" so that
// it is never empty.
TEST(ExporterNames, MetricNamesAreSnakeCaseAndValid)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"DevicesOpen", "devices_open"},
        {"CTIConnections", "cti_connections"},
        {"CallControlLinksActive", "call_control_links_active"},
        {"ProtocolVersion", "protocol_version"},
        {"Plexor", "plexor"},
        {"already_snake", "already_snake"},
        {"Calls In-Progress", "calls_in_progress"},
        {"IPv6Sessions", "i_pv6_sessions"},
        {"9Lives", "_9_lives"},
        {"a::b..c", "a_b_c"},
        {"\xc3\xa9t\xc3\xa9", "t"},
        {"", "_"},
        {"___", "_"},
    };
    for (const auto& c : cases) EXPECT_EQ(metricName(c.in), c.out) << c.in;
}

// A raw quote or newline in a label value would end the value or the sample line early. Help text
// runs unquoted to the end of its line, so there quotes stay as they are and only backslash and
// newline are escaped.
TEST(ExporterNames, LabelValuesAndHelpAreEscaped)
{
    EXPECT_EQ(escapeLabelValue("plain"), "plain");
    EXPECT_EQ(escapeLabelValue("a\"b"), "a\\\"b");
    EXPECT_EQ(escapeLabelValue("back\\slash"), "back\\\\slash");
    EXPECT_EQ(escapeLabelValue("two\nlines"), "two\\nlines");
    EXPECT_EQ(escapeHelp("says \"hi\"\\\n"), "says \"hi\"\\\\\\n");
}

TEST(ExporterExposition, FamiliesCarryHelpAndTypeAndAddUpEqualLabels)
{
    Exposition e;
    e.family("plexor_up", MetricType::Gauge, "Up.");
    e.family("plexor_x_total", MetricType::Counter, "Rising \"x\".");
    // The first declaration of a family stands: its type stays gauge and its help stays "Up.", and
    // no second HELP or TYPE line is written.
    e.family("plexor_up", MetricType::Counter, "ignored: declared already");
    e.sample("plexor_up", {}, 1);
    e.sample("plexor_x_total", {{"class", "A\"1"}, {"instance", "i"}}, 2);
    // Same name and labels as the sample before: a scrape may hold a series only once, so the two
    // are added, 2 + 3 = 5.
    e.sample("plexor_x_total", {{"class", "A\"1"}, {"instance", "i"}}, 3);
    e.sample("plexor_x_total", {{"class", "B"}, {"instance", "i"}}, 0.25);
    // A sample whose family was never declared leaves no trace in the text.
    e.sample("undeclared", {}, 1);
    EXPECT_EQ(e.text(),
              "# HELP plexor_up Up.\n# TYPE plexor_up gauge\nplexor_up 1\n"
              "# HELP plexor_x_total Rising \"x\".\n# TYPE plexor_x_total counter\n"
              "plexor_x_total{class=\"A\\\"1\",instance=\"i\"} 5\nplexor_x_total{class=\"B\",instance=\"i\"} 0.25\n");
    // The largest unsigned 32-bit value must come out with every digit, neither rounded nor in
    // exponent form.
    EXPECT_EQ(sampleValue(4294967295.0), "4294967295");
    EXPECT_EQ(sampleValue(-2), "-2");
}

// The last colon parts host from port, so "::1:9748" is read as host ::1 and port 9748 even
// without brackets. Host names, scoped addresses and a missing host or port are refused. The port
// is a whole decimal number from 0 to 65535: a sign, trailing letters or a number too long for the
// range fail the parse instead of being cut short or wrapped.
TEST(ExporterListen, ListenAddressesAreNumericWithAPort)
{
    const struct {
        const char* text;
        bool ok;
        const char* host;
        const char* port;
    } cases[] = {
        {"127.0.0.1:9748", true, "127.0.0.1", "9748"},
        {"0.0.0.0:0", true, "0.0.0.0", "0"},
        {"[::1]:9748", true, "::1", "9748"},
        {"::1:9748", true, "::1", "9748"},
        {"[fe80::1%lo]:1", false, "", ""},
        {"localhost:9748", false, "", ""},
        {"127.0.0.1", false, "", ""},
        {"127.0.0.1:", false, "", ""},
        {":9748", false, "", ""},
        {"127.0.0.1:65536", false, "", ""},
        {"127.0.0.1:99999999999", false, "", ""},
        {"127.0.0.1:-1", false, "", ""},
        {"127.0.0.1:80x", false, "", ""},
        {"300.0.0.1:80", false, "", ""},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so that a reason left by an earlier refusal cannot pass for this
        // one's.
        ListenAddress a;
        std::string reason;
        EXPECT_EQ(parseListenAddress(c.text, a, reason), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(a.host, c.host) << c.text;
            EXPECT_EQ(a.port, c.port) << c.text;
        } else {
            EXPECT_FALSE(reason.empty()) << c.text;
        }
    }
}

namespace {

PICategoryCopy category(const std::wstring& name)
{
    PICategoryCopy c;
    c.name = name;
    return c;
}

// The open result and the state are set apart because a class can open well (0) and still have no
// living writer. Each counter's help is made from its name, which lets the expected text show
// where a HELP line came from.
PIClassCopy cls(const std::wstring& name, int open, PI_MMF_STATE state, std::vector<std::wstring> counters)
{
    PIClassCopy c;
    c.name = name;
    c.openResult = open;
    c.state = state;
    for (const auto& n : counters) c.counters.push_back({n, L"help of " + n});
    return c;
}

// Values are matched to the class's counters by position, so they must be given in the order of
// the counter names. The first number of a value is its read status, 0 for a good read, and the
// second is the figure.
PIInstanceCopy instance(const std::wstring& name, std::vector<PIValueCopy> values)
{
    PIInstanceCopy i;
    i.name = name;
    i.values = std::move(values);
    return i;
}

// A row with nothing but its open status set, enough where rows are only counted. The size must be
// the slot size of the table the row is meant for.
std::vector<uint8_t> slot(size_t bytes, int status)
{
    std::vector<uint8_t> s(bytes, 0);
    vtxbytes::st32(s.data(), vtxrecord::kOpenStatus, status);
    return s;
}

// Goes through the element's own writer, so the test holds no field offsets. The writer gets a
// bare pointer, so the buffer has to be a full slot long beforehand.
std::vector<uint8_t> providerSlot(int status, const char* user, const char* ipv4, const char* ipv6)
{
    PlexorProviderElement e;
    e.openStatus = status;
    vtxbytes::setText(e.LoginUserId, sizeof e.LoginUserId, user);
    vtxbytes::setText(e.szIP, sizeof e.szIP, ipv4);
    vtxbytes::setText(e.szIPv6, sizeof e.szIPv6, ipv6);
    std::vector<uint8_t> s(PlexorProviderElement::kSlotBytes, 0);
    e.writeFields(s.data());
    return s;
}

}  // namespace

TEST(ExporterCounters, EveryReadValueIsASampleAndFailuresAreCounted)
{
    PICategoryCopy plexor = category(L"Plexor");
    PIClassCopy first = cls(L"Plexor", 0, PI_MMF_OPENED, {L"DevicesOpen", L"CallsMade"});
    first.instances.push_back(instance(L"Plexor", {{0, 3}, {0, 41}}));
    // The quotes in the name must arrive escaped in the label. The first value failed to read, so
    // it gives no sample at all, not a 0, and adds one to the errors.
    first.instances.push_back(instance(L"Second \"one\"", {{-1, 0}, {0, 7}}));
    PIClassCopy other = cls(L"Other", 0, PI_MMF_OPENED, {L"DevicesOpen"});
    other.instances.push_back(instance(L"x", {{0, 5}}));
    plexor.classes = {first, other, cls(L"Crashed", -5000, PI_MMF_CRASHED, {L"Lost"}),
                      cls(L"Ended", 0, PI_MMF_NOEXIST, {L"Gone"})};
    // A category other than the server's own becomes part of the metric name,
    // plexor_elsewhere_items, which keeps its counters apart from equally named ones of the
    // server.
    PICategoryCopy elsewhere = category(L"Elsewhere");
    PIClassCopy third = cls(L"Part", 0, PI_MMF_OPENED, {L"Items"});
    third.instances.push_back(instance(L"p", {{0, 2}}));
    elsewhere.classes = {third};
    // A table entry for one class's counter; the rest by the general rule,
    // the server's own category not named twice.
    const std::vector<CounterMetric> table = {
        {"Plexor", "Plexor", "CallsMade", "plexor_calls_made_total", MetricType::Counter, "Calls made.", "of", 1},
        {"Plexor", "Plexor", "DevicesOpen", "plexor_open_devices", MetricType::Gauge, "Devices.", nullptr, 0.5},
    };
    Exposition e;
    ErrorCounts errors{};
    // Table families come first, in the table's order and not the counters'. The scale multiplies
    // the value, 3 * 0.5 = 1.5, and an entry with a null label writes its sample without labels.
    // Class Other also has a DevicesOpen, but the entry names class Plexor, so that one takes the
    // general rule: a gauge with class and instance labels and the counter's own help.
    addCounters(e, {plexor, elsewhere}, table, errors);
    EXPECT_EQ(e.text(),
              "# HELP plexor_calls_made_total Calls made.\n# TYPE plexor_calls_made_total counter\n"
              "plexor_calls_made_total{of=\"Plexor\"} 41\n"
              "plexor_calls_made_total{of=\"Second \\\"one\\\"\"} 7\n"
              "# HELP plexor_open_devices Devices.\n# TYPE plexor_open_devices gauge\n"
              "plexor_open_devices 1.5\n"
              "# HELP plexor_devices_open help of DevicesOpen\n# TYPE plexor_devices_open gauge\n"
              "plexor_devices_open{class=\"Other\",instance=\"x\"} 5\n"
              "# HELP plexor_elsewhere_items help of Items\n# TYPE plexor_elsewhere_items gauge\n"
              "plexor_elsewhere_items{class=\"Part\",instance=\"p\"} 2\n");
    // The failed value and the crashed class; an ended writer is no error.
    EXPECT_EQ(errors[static_cast<size_t>(Source::Counters)], 2u);
}

TEST(ExporterCounters, TheTableNamesFollowPrometheusConventions)
{
    std::set<std::string> names;
    for (const CounterMetric& m : counterMetrics()) {
        const std::string name = m.name;
        SCOPED_TRACE(name);
        // Two entries of one name would fall into one family, with the help and type of whichever
        // was declared first.
        EXPECT_TRUE(names.insert(name).second) << "named twice";
        EXPECT_EQ(name.rfind("plexor_", 0), 0u);
        EXPECT_EQ(name.find("plexor_plexor"), std::string::npos);
        // Converting a name that is already in form must change nothing, which proves the
        // hand-written names keep the form the general rule produces.
        EXPECT_EQ(metricName(name), name);
        // The length test comes first because compare throws when its start, size() - 6, wraps
        // round on a shorter name.
        const bool total = name.size() > 6 && name.compare(name.size() - 6, 6, "_total") == 0;
        // Checked both ways: a counter must end in _total, and a gauge must not.
        EXPECT_EQ(total, m.type == MetricType::Counter);
        EXPECT_NE(std::string(m.help), "");
        // Units in the name where the value has one.
        if (m.scale != 1) EXPECT_TRUE(name.find("_seconds") != std::string::npos || name.find("_bytes") != std::string::npos);
        // No label per call or line: the labels a class's instances take.
        if (m.label) EXPECT_TRUE(std::set<std::string>({"cause", "kind", "code", "reason", "state"}).count(m.label));
    }
}

TEST(ExporterTables, RowsAreCountedByStatusAndProvidersLabelledOnlyWhenAsked)
{
    StatusTableCopy providers;
    providers.read = StatusTableRead::Copied;
    // Rows 1 and 2 share user and address, so with labels they make one series of value 2. Row 3
    // has no IPv4 text, so its address label falls back to the IPv6 one. Row 4 is closed: it
    // counts in the row totals but not among the connected.
    providers.rows = {{1, providerSlot(VTX_CTI_OPEN, "ctiapp", "127.0.0.1", "")},
                      {2, providerSlot(VTX_CTI_OPEN, "ctiapp", "127.0.0.1", "")},
                      {3, providerSlot(VTX_CTI_OPEN, "other", "", "::1")},
                      {4, providerSlot(VTX_CTI_CLOSED, "gone", "127.0.0.2", "")}};
    // The three known statuses are written even when no row has them, so a series does not vanish
    // when its count drops to 0.
    const std::string rows = "# HELP plexor_status_table_rows Rows of the server's provider, device and line status "
                             "tables by their open status.\n# TYPE plexor_status_table_rows gauge\n"
                             "plexor_status_table_rows{table=\"provider\",status=\"open\"} 3\n"
                             "plexor_status_table_rows{table=\"provider\",status=\"closed\"} 1\n"
                             "plexor_status_table_rows{table=\"provider\",status=\"open_failed\"} 0\n";
    const std::string family = "# HELP plexor_providers_connected Application connections (providers) open at the "
                               "server.\n# TYPE plexor_providers_connected gauge\n";
    {
        Exposition e;
        ErrorCounts errors{};
        // Without the flag the three open providers are one plain figure, and no user name or
        // address reaches the scrape.
        addTable(e, Source::ProviderTable, providers, false, errors);
        EXPECT_EQ(e.text(), rows + family + "plexor_providers_connected 3\n");
        EXPECT_EQ(e.text().find("ctiapp"), std::string::npos);
    }
    {
        Exposition e;
        ErrorCounts errors{};
        addTable(e, Source::ProviderTable, providers, true, errors);
        EXPECT_EQ(e.text(), rows + family +
                                "plexor_providers_connected{user=\"ctiapp\",address=\"127.0.0.1\"} 2\n"
                                "plexor_providers_connected{user=\"other\",address=\"::1\"} 1\n");
    }
    StatusTableCopy lines;
    lines.read = StatusTableRead::Copied;
    // Status 9 is none of the known ones and must show up as "unknown" instead of being dropped.
    // Neither row is open, so the count of open lines is written as 0.
    lines.rows = {{1, slot(PlexorLineElement::kSlotBytes, VTX_CTI_OPEN_FAILED)},
                  {7, slot(PlexorLineElement::kSlotBytes, 9)}};
    Exposition e;
    ErrorCounts errors{};
    addTable(e, Source::LineTable, lines, true, errors);
    EXPECT_NE(e.text().find("plexor_status_table_rows{table=\"line\",status=\"open_failed\"} 1\n"), std::string::npos);
    EXPECT_NE(e.text().find("plexor_status_table_rows{table=\"line\",status=\"unknown\"} 1\n"), std::string::npos);
    EXPECT_NE(e.text().find("plexor_lines_open 0\n"), std::string::npos) << e.text();
}

TEST(ExporterTables, AnUnreadTableIsLeftOutAndATableBeingMadeIsNoError)
{
    const struct {
        StatusTableRead read;
        uint64_t errors;
    } cases[] = {
        {StatusTableRead::Absent, 1},    {StatusTableRead::Truncated, 1}, {StatusTableRead::Invalid, 1},
        {StatusTableRead::Busy, 1},      {StatusTableRead::BeingMade, 0},
    };
    for (const auto& c : cases) {
        StatusTableCopy copy;
        copy.read = c.read;
        // An open row is put in on purpose: the read result alone must decide, so rows of a failed
        // copy are not counted.
        copy.rows = {{1, slot(PlexorDeviceElement::kSlotBytes, VTX_CTI_OPEN)}};
        Exposition e;
        ErrorCounts errors{};
        addTable(e, Source::DeviceTable, copy, false, errors);
        // Not even HELP and TYPE lines are written: a 0 here would read as a table without open
        // devices, when in fact nothing is known.
        EXPECT_EQ(e.text(), "") << statusTableReadName(c.read);
        EXPECT_EQ(errors[static_cast<size_t>(Source::DeviceTable)], c.errors) << statusTableReadName(c.read);
    }
}
