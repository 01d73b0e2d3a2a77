/*
 * Gathers metric families with their samples and renders them in two ways: as Prometheus text, and
 * as prometheus-cpp's own structures. A family has to be declared before its samples arrive, since
 * a sample finds its family through a name index into the family list. Both renderings walk that
 * list, so families come out in the order they were declared. The free functions turn arbitrary
 * text into metric names and make label values, help texts and numbers fit for the text form.
 */
#include "tools/exporter/Exposition.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace exporter {

namespace {

// The cast matters in these three: passing a negative char to the cctype functions is undefined
// behaviour.
bool lower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }
bool upper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::string escape(const std::string& text, bool quotes)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '"' && quotes)
            out += "\\\"";
        else
            out += c;
    }
    return out;
}

}  // namespace

// Distinct texts can share a name: "a-b" and "a b" both give "a_b". "HTTPServer2Up" becomes
// "http_server2_up": the S starts a word because a lower-case letter follows the capitals, the U
// because it follows a digit.
std::string metricName(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A word starts at an upper-case letter after a lower-case letter or
        // a digit, or before a lower-case letter after an upper-case run.
        const bool wordStart = upper(c) && i > 0 &&
                               (lower(text[i - 1]) || digit(text[i - 1]) ||
                                (upper(text[i - 1]) && i + 1 < text.size() && lower(text[i + 1])));
        if (wordStart) out += '_';
        if (upper(c) || lower(c) || digit(c))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else
            out += '_';
    }
    std::string squeezed;
    for (char c : out)
        if (c != '_' || squeezed.empty() || squeezed.back() != '_') squeezed += c;
    while (!squeezed.empty() && squeezed.back() == '_') squeezed.pop_back();
    while (!squeezed.empty() && squeezed.front() == '_') squeezed.erase(0, 1);
    // A metric name may not be empty or start with a digit, so "2nd Line" gives "_2nd_line" and
    // "--" gives "_".
    if (squeezed.empty() || digit(squeezed.front())) squeezed.insert(0, "_");
    return squeezed;
}

std::string escapeLabelValue(const std::string& text) { return escape(text, true); }
std::string escapeHelp(const std::string& text) { return escape(text, false); }

std::string sampleValue(double value)
{
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    char out[64];
    // Whole numbers keep all their digits: %.9g would turn 1234567891 into 1.23456789e+09.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        std::snprintf(out, sizeof out, "%.0f", value);
    else
        std::snprintf(out, sizeof out, "%.9g", value);
    return out;
}

// The first declaration wins; a later one with another type or help text changes nothing.
void Exposition::family(const std::string& name, MetricType type, const std::string& help)
{
    if (mIndex.count(name) != 0) return;
    // Taken before the push_back, the size is the new family's position.
    mIndex.emplace(name, mFamilies.size());
    mFamilies.push_back({name, type, help, {}});
}

// A sample for an undeclared name is dropped. Repeated labels add up, for gauges too: 2 and then 3
// give 5.
void Exposition::sample(const std::string& name, const Labels& labels, double value)
{
    auto it = mIndex.find(name);
    if (it == mIndex.end()) return;
    auto& samples = mFamilies[it->second].samples;
    for (auto& [l, v] : samples)
        if (l == labels) {
            v += value;
            return;
        }
    samples.emplace_back(labels, value);
}

// A family without samples still gets its HELP and TYPE lines.
std::string Exposition::text() const
{
    std::string out;
    for (const Family& f : mFamilies) {
        out += "# HELP " + f.name + " " + escapeHelp(f.help) + "\n";
        out += "# TYPE " + f.name + (f.type == MetricType::Counter ? " counter\n" : " gauge\n");
        for (const auto& [labels, value] : f.samples) {
            out += f.name;
            if (!labels.empty()) {
                out += '{';
                for (size_t i = 0; i < labels.size(); ++i) {
                    if (i != 0) out += ',';
                    out += labels[i].first + "=\"" + escapeLabelValue(labels[i].second) + "\"";
                }
                out += '}';
            }
            out += ' ' + sampleValue(value) + '\n';
        }
    }
    return out;
}

// Texts and values go over raw, without the escaping and rounding of text().
std::vector<prometheus::MetricFamily> Exposition::families() const
{
    std::vector<prometheus::MetricFamily> out;
    out.reserve(mFamilies.size());
    for (const Family& f : mFamilies) {
        prometheus::MetricFamily family;
        family.name = f.name;
        family.help = f.help;
        family.type = f.type == MetricType::Counter ? prometheus::MetricType::Counter : prometheus::MetricType::Gauge;
        for (const auto& [labels, value] : f.samples) {
            prometheus::ClientMetric m;
            for (const auto& [name, text] : labels) m.label.push_back({name, text});
            if (f.type == MetricType::Counter)
                m.counter.value = value;
            else
                m.gauge.value = value;
            family.metric.push_back(std::move(m));
        }
        out.push_back(std::move(family));
    }
    return out;
}

}  // namespace exporter
