#include "platform/dbl/WalCheckpointer.h"

#include <pthread.h>

#include <optional>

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
    std::optional<Connector> held;
    std::unique_lock<std::mutex> lock(mMutex);
    for (bool last = false; !last;) {
        last = mWake.wait_for(lock, mPeriod, [this] { return mStop; });
        lock.unlock();
        try {
            if (!held) {
                held.emplace(connection, ROLLBACK_UNCOMMITTED_TRANSACTION);
                held->setNotReusable(true);
            }
            checkpoint(*held);
        } catch (const odbc::SQLException& e) {
            // Another period tries again, on a connection made anew.
            debug_error("WalCheckpointer: checkpoint failed: %s", e.what());
            held.reset();
        }
        lock.lock();
    }
}

} // namespace dbl
