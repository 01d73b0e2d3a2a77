/*
 * Gives the database procedures one place to reach settings, counters and status-table writers,
 * each replaceable at run time. Settings and counters sit behind a pointer that is null until
 * install; instance() then falls back to an adapter over MmmanService or to a counter sink that
 * reports success. The status-table factory is kept as a copy behind a mutex and has no fallback
 * here.
 */
#include "db/DbSettings.h"

#include <mutex>

#include "db/MmmanService.h"

namespace {
class StoreSettings : public DbSettings {
public:
    bool getEnableIpv6() override { return MmmanService::getEnableIpv6(); }
    bool getEPBIBEnabled() override { return MmmanService::getEPBIBEnabled(); }
    void setPluginLocation(const std::string& location) override { MmmanService::setPluginLocation(location.c_str()); }
    void setCTIFIPSMode(bool on) override { MmmanService::setCTIFIPSMode(on); }
    bool getIsUnRestrictedDVNY() override { return MmmanService::getIsUnRestrictedDVNY(); }
    unsigned getInstanceIdRetryCount() override { return MmmanService::getInstanceIdRetryCount(); }
} storeSettings;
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

// The installed object is borrowed, not owned, so it must outlive its last use; installing null
// brings storeSettings back.
DbSettings& DbSettings::instance() { return installed ? *installed : storeSettings; }
void DbSettings::install(DbSettings* store) { installed = store; }
DbCounters& DbCounters::instance() { return installedCounters ? *installedCounters : noCounters; }
void DbCounters::install(DbCounters* counters) { installedCounters = counters; }

namespace {
std::mutex statusTablesLock;
StatusTableFactory installedStatusTables;
}  // namespace

void DbStatusTables::install(StatusTableFactory factory)
{
    std::lock_guard<std::mutex> lock(statusTablesLock);
    installedStatusTables = std::move(factory);
}

StatusTableFactory DbStatusTables::factory()
{
    std::lock_guard<std::mutex> lock(statusTablesLock);
    // The return copy is made while the lock is held, so a later install does not change the
    // factory a caller already has.
    return installedStatusTables;
}
