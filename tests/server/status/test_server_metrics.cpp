// The call figures operators alert on: each watched call counted once as
// started and once as ended, under its cause's label, and those a line
// still holds when it goes counted as unwatched.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "server/base/ServerMetrics.h"

namespace {

using server::metrics::CallFigures;
using server::metrics::WatchedCalls;

// The figures are the process's: each case reads what it changed.
struct Change {
    int64_t inProgress = 0;
    uint64_t started = 0;
    std::map<std::string, uint64_t> ended;
};

Change since(const CallFigures& before)
{
    const CallFigures now = server::metrics::callFigures();
    Change c;
    c.inProgress = static_cast<int64_t>(now.inProgress) - static_cast<int64_t>(before.inProgress);
    c.started = now.started - before.started;
    for (const auto& [label, count] : now.ended) {
        auto was = before.ended.find(label);
        const uint64_t grew = count - (was == before.ended.end() ? 0 : was->second);
        if (grew != 0) c.ended[label] = grew;
    }
    return c;
}

TEST(CallFigures, EachCallEndsOnceUnderItsCausesLabel)
{
    struct Case {
        uint32_t cause;
        const char* label;
    };
    // One cause of each label, and causes of none.
    const Case cases[] = {
        {16, "normal"}, {0x46000011, "busy"}, {19, "no_answer"}, {0xA2000015, "rejected"},
        {0x05000001, "unallocated_number"}, {38, "unreachable"}, {41, "temporary_failure"},
        {42, "congestion"}, {200, "redirected"}, {4, "failed"}, {0xFFFFFFFF, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        EXPECT_STREQ(server::metrics::causeLabel(c.cause), c.label);
        const CallFigures before = server::metrics::callFigures();
        {
            WatchedCalls line;
            line.started(7);
            line.ended(7, c.cause);
        }
        const Change got = since(before);
        EXPECT_EQ(got.started, 1u);
        EXPECT_EQ(got.inProgress, 0);
        EXPECT_EQ(got.ended, (std::map<std::string, uint64_t>{{c.label, 1}}));
    }
}

TEST(CallFigures, ACallIsCountedOnceHoweverOftenItIsHeard)
{
    struct Case {
        const char* name;
        void (*steps)(WatchedCalls&);
        uint64_t started;
        int64_t inProgress;      // while the line still holds its calls
        std::map<std::string, uint64_t> ended;   // once the line is gone
    };
    const Case cases[] = {
        {"a call started twice", [](WatchedCalls& w) { w.started(1); w.started(1); }, 1, 1, {{"unwatched", 1}}},
        {"a call ended twice",
         [](WatchedCalls& w) {
             w.started(1);
             w.ended(1, 16);
             w.ended(1, 17);
         },
         1, 0, {{"normal", 1}}},
        {"an end of a call never started", [](WatchedCalls& w) { w.ended(9, 16); }, 0, 0, {}},
        {"calls apart by their handles",
         [](WatchedCalls& w) {
             w.started(1);
             w.started(uint64_t{1} << 32 | 1);
             w.started(2);
             w.ended(uint64_t{1} << 32 | 1, 17);
         },
         3, 2, {{"busy", 1}, {"unwatched", 2}}},
        {"more calls than a line usually holds, ended in any order",
         [](WatchedCalls& w) {
             for (uint64_t call = 1; call <= 5; ++call) w.started(call);
             w.ended(1, 16);
             w.ended(4, 17);
             w.ended(5, 16);
             w.ended(2, 17);
             w.started(3);
             w.started(4);
             w.ended(1, 16);
         },
         6, 2, {{"normal", 2}, {"busy", 2}, {"unwatched", 2}}},
        {"a call started again after its end",
         [](WatchedCalls& w) {
             w.started(5);
             w.ended(5, 16);
             w.started(5);
         },
         2, 1, {{"normal", 1}, {"unwatched", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CallFigures before = server::metrics::callFigures();
        {
            WatchedCalls line;
            c.steps(line);
            const Change held = since(before);
            EXPECT_EQ(held.started, c.started);
            EXPECT_EQ(held.inProgress, c.inProgress);
        }
        const Change gone = since(before);
        EXPECT_EQ(gone.started, c.started);
        EXPECT_EQ(gone.inProgress, 0);
        EXPECT_EQ(gone.ended, c.ended);
    }
}

}  // namespace
