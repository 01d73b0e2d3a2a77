#include "db/DbSettings.h"

namespace {
DbMemorySettings memorySettings;
DbSettings* installed = nullptr;

// Until the counter writer exists there is nothing to publish to: the
// category and instance are accepted and nothing is written.
class NoCounters : public DbCounters {
public:
    int statsInit(ITrace*, const char*, bool) override { return 0; }
    int statsUpdate(int, int, StatAction, const char*, long) override { return 0; }
} noCounters;
DbCounters* installedCounters = nullptr;
}  // namespace

DbSettings& DbSettings::instance() { return installed ? *installed : memorySettings; }
void DbSettings::install(DbSettings* store) { installed = store; }
DbCounters& DbCounters::instance() { return installedCounters ? *installedCounters : noCounters; }
void DbCounters::install(DbCounters* counters) { installedCounters = counters; }
