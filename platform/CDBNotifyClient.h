#pragma once
// The configuration database's change-notification client. The watched
// tables' triggers append one row per change to the change table and mark it
// pending for every client subscribed to that table; the client polls its
// pending rows on a thread of its own, hands them out one at a time in row
// order as change records (CDBString), and deletes what it has handed out. A
// change row goes when every client subscribed to its table has taken it.
//
// A client is known to the database by its name, this host and the
// installation root, so servers sharing one database each get every change.
// A database that cannot be reached is traced and polled again after the
// period; delivery goes on when it returns. On an embedded file a poll
// reads only when something was committed to the file since the last read
// that found nothing (dbl::CommitWatch); a database server is read at
// every poll.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/CDBString.h"
#include "platform/dbl/CommitWatch.h"

namespace odbc {
class PreparedStatement;
}

namespace dbl {
class Connector;
}

class CDBNotifyClient {
public:
    static constexpr std::chrono::milliseconds kDefaultPeriod{200};
    // At most this many records are read from the change table at once.
    static constexpr size_t kBatch = 500;

    // On the process's local configuration database.
    explicit CDBNotifyClient(const std::string& clientName);
    // On the given database (connection string), polled at the given period.
    CDBNotifyClient(const std::string& clientName, const std::string& connection, std::chrono::milliseconds period);
    ~CDBNotifyClient();
    CDBNotifyClient(const CDBNotifyClient&) = delete;
    CDBNotifyClient& operator=(const CDBNotifyClient&) = delete;

    // True when the table's changes will reach this client: the table is
    // watched in this database. False on a database made without change
    // notification, or one that cannot be reached.
    bool Subscribe(const std::string& table);
    // The next change record. With 0, waits until one is there or the client
    // stops; otherwise waits at most that many milliseconds. An empty record
    // when none came.
    CDBString GetBlocked(int waitMs);
    bool isRunning() const;
    // Ends the client: a waiting GetBlocked returns, the thread stops.
    void Stop();

    const std::string& clientName() const { return mName; }
    // The name the database knows this client by.
    const std::string& subscriberName() const { return mSubscriber; }
    // Polls made, and those of them that found nothing committed since the
    // last read and so did not read (for tests and benchmarks).
    uint64_t polls() const { return mPolls.load(); }
    uint64_t readsSpared() const { return mReadsSpared.load(); }

    // The record text of one change row.
    static CDBString recordText(const std::string& table, const std::string& action, long long time,
                                const std::string* oldImage, const std::string* newImage);

private:
    void run();
    // One round against the database: deletes what was handed out, then
    // reads the next rows when none are waiting. False on a database failure.
    bool pollOnce();
    void deleteTaken(dbl::Connector& db);
    // False when it found no rows.
    bool fetch(dbl::Connector& db);
    // Nothing waits to be handed out or deleted.
    bool holdsNothing() const;
    dbl::Connector& connection();

    const std::string mName;
    const std::string mSubscriber;
    const std::string mConnection;
    const std::chrono::milliseconds mPeriod;

    mutable std::mutex mLock;
    std::condition_variable mRecordReady;
    std::condition_variable mPollerWake;
    bool mRunning = true;
    bool mWakePoller = false;
    bool mSubscribed = false;
    std::deque<std::pair<long long, CDBString>> mQueue;
    std::vector<long long> mTaken;

    // Used by the poll thread only.
    std::unique_ptr<dbl::Connector> mDb;
    // The change query: the poll runs it several times a second, and its
    // connection keeps it prepared for the next.
    std::shared_ptr<odbc::PreparedStatement> mFetch;
    void dropConnection();
    bool mFailing = false;
    bool mSweepDue = false;
    bool mTakesTurns = true;   // polls an embedded file (or does not know yet)
    // An embedded file's: its stamp when a read last found nothing.
    std::unique_ptr<dbl::CommitWatch> mWatch;
    std::optional<dbl::CommitWatch::Stamp> mQuietAt;
    std::atomic<uint64_t> mPolls{0};
    std::atomic<uint64_t> mReadsSpared{0};

    std::mutex mJoinLock;

    std::thread mThread;
};
