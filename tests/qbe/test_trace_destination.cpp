// The codec's trace front asks its destination whether a mask is on before
// it formats a line, and writes only what the destination takes.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "qbe/QbeFrame.h"
#include "qbe/QbeTrace.h"

namespace {

// The record of one case. It lives on the test's stack and the two callbacks below fill it through
// gSeen.
struct Seen {
    std::vector<uint32_t> asked;
    std::vector<std::pair<uint32_t, std::string>> written;
    uint32_t takes = 0;   // the masks the destination takes
};
// The callbacks take no context argument and use this without a null check, so it must point to a
// live record while kAsking is installed.
Seen* gSeen = nullptr;

bool asked(uint32_t mask)
{
    gSeen->asked.push_back(mask);
    // Every bit of the mask must be among those taken; a partial overlap is refused.
    return (mask & gSeen->takes) == mask;
}
void written(uint32_t mask, const char* line) { gSeen->written.emplace_back(mask, line); }

}  // namespace

TEST(QbeTraceDestination, ALineIsFormattedAndWrittenOnlyWhenTheDestinationTakesItsMask)
{
    static const QbeTrace::Destination kAsking{&asked, &written};
    struct Case {
        const char* what;
        const QbeTrace::Destination* destination;
        uint32_t takes;
        size_t asks;
        bool writes;
    };
    // The first case takes all bits yet expects no question, so only the absent destination can
    // explain its silence.
    const Case cases[] = {
        {"no destination", nullptr, 0xFFFFFFFF, 0, false},
        {"its mask off", &kAsking, Qbe::kTraceError, 1, false},
        {"its mask on", &kAsking, Qbe::kTraceDetailed, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seen seen;
        seen.takes = c.takes;
        gSeen = &seen;
        QbeTrace::setDestination(c.destination);
        QbeTrace::tracef(Qbe::kTraceDetailed, "CQBEParser::ParseQbeMessage: PDU#=%d", 85);
        // Removed before gSeen becomes null, since a line traced in between would make the
        // callbacks dereference null.
        QbeTrace::setDestination(nullptr);
        gSeen = nullptr;
        EXPECT_EQ(seen.asked.size(), c.asks);
        for (uint32_t m : seen.asked) EXPECT_EQ(m, Qbe::kTraceDetailed);
        // Comparing the whole list also catches a line written twice or under another mask; 85
        // must appear in place of %d.
        const std::vector<std::pair<uint32_t, std::string>> expected =
            c.writes ? std::vector<std::pair<uint32_t, std::string>>{{Qbe::kTraceDetailed,
                                                                      "CQBEParser::ParseQbeMessage: PDU#=85"}}
                     : std::vector<std::pair<uint32_t, std::string>>{};
        EXPECT_EQ(seen.written, expected);
    }
}

// A recorder set as a sink takes every mask; cleared, nothing is written.
TEST(QbeTraceDestination, ASinkTakesEveryMaskUntilItIsCleared)
{
    // Static, so the lambda can reach it without a capture; it outlives a run, hence the clear()
    // when the test is repeated.
    static std::vector<std::pair<uint32_t, std::string>> lines;
    lines.clear();
    QbeTrace::setSink([](uint32_t mask, const char* line) { lines.emplace_back(mask, line); });
    QbeTrace::tracef(Qbe::kTraceError, "error %u", 1u);
    QbeTrace::tracef(Qbe::kTraceDetailed, "detail %u", 2u);
    QbeTrace::setSink(nullptr);
    QbeTrace::tracef(Qbe::kTraceError, "error %u", 3u);
    const std::vector<std::pair<uint32_t, std::string>> expected = {{Qbe::kTraceError, "error 1"},
                                                                    {Qbe::kTraceDetailed, "detail 2"}};
    EXPECT_EQ(lines, expected);
    // Clearing the sink must leave no destination behind either.
    EXPECT_EQ(QbeTrace::destination(), nullptr);
}
