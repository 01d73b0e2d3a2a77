#include "platform/dbl/WalCheckpointer.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <utility>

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

// The log's size at each look, from the log held open (no path walked);
// opened again when it was removed under its name, or was not there yet.
class LogSize {
public:
    explicit LogSize(std::string path) : mPath(std::move(path)) {}
    ~LogSize() { forget(); }
    LogSize(const LogSize&) = delete;
    LogSize& operator=(const LogSize&) = delete;

    std::uintmax_t bytes()
    {
        struct stat st {};
        if (mFd >= 0 && (fstat(mFd, &st) != 0 || st.st_nlink == 0))
            forget();
        if (mFd < 0) {
            mFd = open(mPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (mFd < 0 || fstat(mFd, &st) != 0)
                return 0;
        }
        return S_ISREG(st.st_mode) ? static_cast<std::uintmax_t>(st.st_size) : 0;
    }

private:
    void forget()
    {
        if (mFd >= 0)
            close(mFd);
        mFd = -1;
    }

    const std::string mPath;
    int mFd = -1;
};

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
    LogSize log(detail::embeddedPathOf(connection) + "-wal");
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
            if (last || log.bytes() >= bound)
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
