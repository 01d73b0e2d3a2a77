// The numbering plan's patterns: a number leads to the line whose number
// or pattern matches it most closely, in the partitions searched.

#include <gtest/gtest.h>

#include "sim/SimNodeModel.h"

namespace {
struct Plan {
    SimNodeModel model;
    Plan()
    {
        const struct {
            const char* device;
            const char* dn;
            const char* partition;
        } lines[] = {
            {"EXACT", "8100", "PT_A"},      {"FOURS", "8XXX", "PT_A"},       {"RANGE", "81[2-4]X", "PT_A"},
            {"ANY", "8!", "PT_A"},          {"SET", "7[135]0", "PT_B"},      {"NOT", "6[^0-4]", "PT_B"},
            {"DOTTED", "9.55501XX", "PT_B"}, {"OTHERPT", "5000", "PT_C"},
        };
        for (const auto& l : lines) model.addLine(model.addDevice(l.device), l.dn, l.partition);
    }
    std::string deviceOf(const std::string& digits, const std::string& searchSpace = "")
    {
        const SimRoute r = model.route(digits, searchSpace);
        return r.kind == SimRoute::Line ? r.line->device->name : "-";
    }
};
}  // namespace

TEST(NumberingPlan, ANumberReachesTheClosestMatchInTheSearchedPartitions)
{
    Plan plan;
    const struct {
        const char* digits;
        const char* searchSpace;
        const char* device;
    } cases[] = {
        {"8100", "", "EXACT"},          // the number itself before any pattern
        {"8123", "", "RANGE"},          // a bracket is closer than X
        {"8153", "", "FOURS"},          // outside the bracket's range
        {"81234", "", "ANY"},           // only '!' takes five digits
        {"8", "", "-"},                 // '!' needs a digit more
        {"710", "", "SET"},             {"720", "", "-"},
        {"65", "", "NOT"},              {"63", "", "-"},
        {"955501", "", "-"},            // too short for the dotted pattern
        {"95550123", "", "DOTTED"},     // '.' marks the prefix and matches nothing
        {"9555012", "", "-"},
        {"5000", "PT_A:PT_C", "OTHERPT"},
        {"5000", "PT_A:PT_B", "-"},     // its partition is not searched
        {"8123", "PT_B", "-"},
        {"8A23", "", "-"},              // patterns take digits, '*' and '#' only
        {"8*#1", "", "ANY"},
        {"", "", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plan.deviceOf(c.digits, c.searchSpace), c.device) << c.digits << " in " << c.searchSpace;
}

// A number shared by several lines leads to them in the devices' order (by
// name) and each device's line order, whatever order they were added in.
TEST(NumberingPlan, ASharedNumbersLinesComeInTheDevicesOrder)
{
    SimNodeModel model;
    SimDevice& zed = model.addDevice("ZED");
    SimDevice& alpha = model.addDevice("ALPHA");
    SimDevice& mid = model.addDevice("MID");
    SimLine& zedLine = model.addLine(zed, "4000", "PT_A");
    SimLine& alphaB = model.addLine(alpha, "4000", "PT_B");
    SimLine& midLine = model.addLine(mid, "4000", "PT_A");
    SimLine& alphaA = model.addLine(alpha, "4000", "PT_A");
    for (SimDevice* d : {&zed, &alpha, &mid}) d->registered = true;

    const struct {
        const char* searchSpace;
        const SimLine* routed;
    } routes[] = {{"", &alphaB}, {"PT_A", &alphaA}, {"PT_B", &alphaB}, {"PT_C", nullptr}};
    for (const auto& c : routes) EXPECT_EQ(model.route("4000", c.searchSpace).line, c.routed) << c.searchSpace;
    EXPECT_EQ(model.line("4000"), &alphaB);
    EXPECT_EQ(model.line("4000", "PT_A"), &alphaA);
    EXPECT_EQ(model.line("4001"), nullptr);

    EXPECT_EQ(model.appearances(zedLine), (std::vector<SimLine*>{&zedLine, &alphaA, &midLine}));
    EXPECT_EQ(model.appearances(alphaB), (std::vector<SimLine*>{&alphaB}));
    mid.registered = false;
    EXPECT_EQ(model.appearances(zedLine), (std::vector<SimLine*>{&zedLine, &alphaA}));
}
