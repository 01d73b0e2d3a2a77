#include "platform/dbl/WalCheckpointer.h"

#include <pthread.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/DebugLog.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/IdleConnections.h"

namespace dbl {
namespace {

// Copies what the log holds into the file without waiting for a reader or a
// writer: what a reader still needs is copied at a later period.
void checkpoint(Connector& c)
{
    XResultSetPtr row = c.executeQuery("PRAGMA wal_checkpoint(PASSIVE)");
    while (row && row->next()) {
    }
}

// A log is copied once it holds as many pages as the library's own bound
// would let it: the first commit after a copy starts the log again and syncs
// its head, so a log copied at every period would have a sparse writer wait
// for the disk at each of its commits.
constexpr std::uintmax_t kLogBoundPages = 1000;
constexpr std::uintmax_t kLogHeadBytes = 32;
constexpr std::uintmax_t kFrameHeadBytes = 24;

std::uintmax_t logBound(Connector& c)
{
    XResultSetPtr row = c.executeQuery("PRAGMA page_size");
    const std::uintmax_t page = row && row->next() ? static_cast<std::uintmax_t>(row->getLong(1)) : 4096;
    return kLogHeadBytes + kLogBoundPages * (kFrameHeadBytes + page);
}

std::uintmax_t logBytes(const std::string& log)
{
    std::error_code ignored;
    const std::uintmax_t bytes = std::filesystem::file_size(log, ignored);
    return ignored ? 0 : bytes;
}

bool keepsLog(Connector& c)
{
    if (c.driverKind() != DriverKind::SQLite)
        return false;
    XResultSetPtr row = c.executeQuery("PRAGMA journal_mode");
    return row && row->next() && row->getString(1) == "wal";
}

} // namespace

WalCheckpointer::WalCheckpointer(const std::string& connection, std::chrono::milliseconds period)
    : mPeriod(period.count() > 0 ? period : kPeriod)
{
    const std::string resolved = DataSources::resolve(connection);
    // Only a file there already: a connection would make an empty one.
    const std::optional<detail::FileIdentity> file = detail::embeddedFileOf(resolved);
    if (!file)
        return;
    try {
        Connector probe(resolved, ROLLBACK_UNCOMMITTED_TRANSACTION);
        if (!keepsLog(probe))
            return;
    } catch (const odbc::SQLException& e) {
        debug_error("WalCheckpointer: no checkpoints in the background: %s", e.what());
        return;
    }
    mFile = std::make_unique<detail::FileIdentity>(*file);
    detail::checkpointInBackground(*mFile, true);
    mThread = std::thread([this, resolved] { run(resolved); });
}

WalCheckpointer::~WalCheckpointer()
{
    if (mThread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        mThread.join();
    }
    if (mFile)
        detail::checkpointInBackground(*mFile, false);
}

void WalCheckpointer::run(const std::string& connection)
{
    pthread_setname_np(pthread_self(), "Db checkpoints");
    const std::string log = detail::embeddedPathOf(connection) + "-wal";
    std::optional<Connector> held;
    std::uintmax_t bound = 0;
    std::unique_lock<std::mutex> lock(mMutex);
    for (bool last = false;;) {
        lock.unlock();
        try {
            if (!held) {
                held.emplace(connection, ROLLBACK_UNCOMMITTED_TRANSACTION);
                held->setNotReusable(true);
                bound = logBound(*held);
            }
            // The last pass copies whatever the log holds.
            if (last || logBytes(log) >= bound)
                checkpoint(*held);
        } catch (const odbc::SQLException& e) {
            // The next period tries again, on a connection made anew.
            debug_error("WalCheckpointer: checkpoint failed: %s", e.what());
            held.reset();
        }
        lock.lock();
        if (last)
            return;
        last = mWake.wait_for(lock, mPeriod, [this] { return mStop; });
    }
}

} // namespace dbl
