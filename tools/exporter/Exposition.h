#pragma once
// The Prometheus text exposition format: metric families with their help
// and type, samples with labels, names made valid and label values and
// help texts escaped as the format asks.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <prometheus/metric_family.h>

namespace exporter {

enum class MetricType { Gauge, Counter };

using Labels = std::vector<std::pair<std::string, std::string>>;

// A metric or label name from any text: CamelCase words split by "_",
// lower case, every character outside [a-z0-9_] as "_", runs of "_" as
// one, and a leading digit kept behind "_".
std::string metricName(const std::string& text);
// A label value or help text escaped: backslash, double quote and line
// feed (the help text keeps its double quotes).
std::string escapeLabelValue(const std::string& text);
std::string escapeHelp(const std::string& text);
// A sample's value as the format writes it.
std::string sampleValue(double value);

class Exposition {
public:
    // Declares a family once; a second declaration of a name keeps the
    // first's help and type. Families are written in declaration order.
    void family(const std::string& name, MetricType type, const std::string& help);
    // A sample of a declared family; the same labels twice add up.
    void sample(const std::string& name, const Labels& labels, double value);
    bool has(const std::string& name) const { return mIndex.count(name) != 0; }
    std::string text() const;
    // The families as the exposer's serializer writes them.
    std::vector<prometheus::MetricFamily> families() const;

private:
    struct Family {
        std::string name;
        MetricType type;
        std::string help;
        std::vector<std::pair<Labels, double>> samples;
    };
    std::vector<Family> mFamilies;
    std::map<std::string, size_t> mIndex;
};

}  // namespace exporter
