// When the network service thread, in a run of queued signals, flushes the
// writes asked meanwhile and looks for readiness.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sdl/net/SdlServicePacing.h"

namespace {

struct PacingCase {
    const char* name;
    std::vector<unsigned> runs;            // deliveries of each run; the queue empties after each
    std::vector<unsigned> flushesAt;       // deliveries counted from the first, of every run
    std::vector<unsigned> looksAt;
};

TEST(ServicePacing, ARunsWritesLeaveTogetherAndALongRunIsCutAtItsBound)
{
    const std::vector<PacingCase> cases = {
        // One burst's frames for two applications at 2,000 calls/s: one
        // flush, when the queue empties; a look midway.
        {"a burst shorter than a flush", {100}, {}, {64}},
        {"a run of exactly one flush's deliveries", {128}, {128}, {64, 128}},
        {"a long run is cut at every bound", {300}, {128, 256}, {64, 128, 192, 256}},
        {"an emptied queue starts the counts again", {100, 100}, {}, {64, 164}},
        {"short runs never flush or look on the way", {63, 63, 63}, {}, {}},
        {"a run ends one delivery short of its look", {63, 65}, {}, {127}},
    };
    for (const PacingCase& c : cases) {
        SdlServicePacing pacing;
        std::vector<unsigned> flushes, looks;
        unsigned at = 0;
        for (unsigned run : c.runs) {
            for (unsigned i = 0; i < run; ++i) {
                const SdlServicePacing::Step step = pacing.delivered();
                ++at;
                if (step.flush) flushes.push_back(at);
                if (step.look) looks.push_back(at);
            }
            pacing.emptied();
        }
        EXPECT_EQ(flushes, c.flushesAt) << c.name;
        EXPECT_EQ(looks, c.looksAt) << c.name;
    }
}

}  // namespace
