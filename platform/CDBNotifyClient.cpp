#include "platform/CDBNotifyClient.h"

#include <pthread.h>

#include "Sdl/runtime/PlexorRoot.h"
#include "platform/DebugLog.h"
#include "platform/dbl/ChangeTriggers.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/SchemaLoader.h"

namespace {

std::string subscriberOf(const std::string& name)
{
    const std::string root = plexorRoot();
    return name + "@" + dbl::SchemaLoader::localHostName() + ":" + (root.empty() ? std::string("/") : root);
}

const char* kFetch =
    "SELECT c.id AS id, c.tablename AS tablename, c.action AS action, c.changetime AS changetime, "
    "c.oldimage AS oldimage, c.newimage AS newimage "
    "FROM PlexorChangePending p JOIN PlexorChange c ON c.id = p.changeid "
    "WHERE p.client = ? ORDER BY c.id LIMIT 500";
const char* kDeletePending = "DELETE FROM PlexorChangePending WHERE client = ? AND changeid = ?";
const char* kDeleteChange =
    "DELETE FROM PlexorChange WHERE id = ? AND NOT EXISTS (SELECT 1 FROM PlexorChangePending WHERE changeid = ?)";
// Two clients deleting their marks of one change at once may each still see
// the other's: the change is then left behind with no mark, and swept here.
const char* kSweep =
    "DELETE FROM PlexorChange WHERE NOT EXISTS (SELECT 1 FROM PlexorChangePending p WHERE p.changeid = PlexorChange.id)";

// Never destroyed: pollers may still run while the process exits.
std::mutex& embeddedPollTurn()
{
    static std::mutex* turn = new std::mutex();
    return *turn;
}

} // namespace

CDBNotifyClient::CDBNotifyClient(const std::string& clientName)
    : CDBNotifyClient(clientName, dbl::DataSources::local(), kDefaultPeriod)
{
}

CDBNotifyClient::CDBNotifyClient(const std::string& clientName, const std::string& connection,
                                 std::chrono::milliseconds period)
    : mName(clientName), mSubscriber(subscriberOf(clientName)), mConnection(connection),
      mPeriod(period.count() > 0 ? period : kDefaultPeriod)
{
    mThread = std::thread([this] { run(); });
}

CDBNotifyClient::~CDBNotifyClient() { Stop(); }

bool CDBNotifyClient::Subscribe(const std::string& table)
{
    try {
        dbl::Connector db(mConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto watched = db.prepareStatement("SELECT tablename FROM PlexorChangeTable WHERE tablename = ?");
        watched->setString(1, table);
        if (!watched->executeQuery()->next())
            return false;
        auto known = db.prepareStatement("SELECT client FROM PlexorChangeClient WHERE client = ? AND tablename = ?");
        known->setString(1, mSubscriber);
        known->setString(2, table);
        if (!known->executeQuery()->next()) {
            auto add = db.prepareStatement("INSERT INTO PlexorChangeClient (client, tablename) VALUES (?, ?)");
            add->setString(1, mSubscriber);
            add->setString(2, table);
            try {
                add->executeUpdate();
            } catch (const odbc::SQLException&) {
                // Another start of this client added it first.
                if (!known->executeQuery()->next())
                    throw;
            }
        }
    } catch (const odbc::SQLException& e) {
        debug_error("CDBNotifyClient %s: subscription to %s failed: %s", mName.c_str(), table.c_str(), e.what());
        return false;
    }
    std::lock_guard<std::mutex> g(mLock);
    mSubscribed = true;
    mWakePoller = true;
    mPollerWake.notify_one();
    return true;
}

CDBString CDBNotifyClient::GetBlocked(int waitMs)
{
    std::unique_lock<std::mutex> lk(mLock);
    auto ready = [this] { return !mRunning || !mQueue.empty(); };
    if (waitMs <= 0)
        mRecordReady.wait(lk, ready);
    else
        mRecordReady.wait_for(lk, std::chrono::milliseconds(waitMs), ready);
    if (!mRunning || mQueue.empty())
        return CDBString();
    CDBString record = std::move(mQueue.front().second);
    mTaken.push_back(mQueue.front().first);
    mQueue.pop_front();
    if (mQueue.empty()) {
        mWakePoller = true;
        mPollerWake.notify_one();
    }
    return record;
}

bool CDBNotifyClient::isRunning() const
{
    std::lock_guard<std::mutex> g(mLock);
    return mRunning;
}

void CDBNotifyClient::Stop()
{
    {
        std::lock_guard<std::mutex> g(mLock);
        mRunning = false;
        mRecordReady.notify_all();
        mPollerWake.notify_all();
    }
    std::lock_guard<std::mutex> g(mJoinLock);
    if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id())
        mThread.join();
}

CDBString CDBNotifyClient::recordText(const std::string& table, const std::string& action, long long time,
                                      const std::string* oldImage, const std::string* newImage)
{
    std::string text = "<table>" + table + "</table><action>" + action + "</action><time>" + std::to_string(time)
                       + "</time>";
    if (oldImage)
        text += "<old>" + *oldImage;
    if (newImage)
        text += "<new>" + *newImage;
    return CDBString(text);
}

void CDBNotifyClient::run()
{
    // Named apart from the thread that made the client, for its own figures.
    pthread_setname_np(pthread_self(), "Db changes");
    std::unique_lock<std::mutex> lk(mLock);
    while (mRunning) {
        mPollerWake.wait_for(lk, mPeriod, [this] { return !mRunning || mWakePoller; });
        if (!mRunning)
            break;
        mWakePoller = false;
        if (!mSubscribed)
            continue;
        lk.unlock();
        pollOnce();
        lk.lock();
    }
    const bool taken = !mTaken.empty();
    lk.unlock();
    // What was handed out before the stop is not handed out again.
    std::unique_lock<std::mutex> turn(embeddedPollTurn(), std::defer_lock);
    if (mTakesTurns)
        turn.lock();
    if (taken && !mFailing) {
        try {
            deleteTaken(connection());
        } catch (const odbc::SQLException&) {
        }
    }
    dropConnection();
}

// The statement first: the connection goes back for reuse only when none is left on it.
void CDBNotifyClient::dropConnection()
{
    mFetch.reset();
    mDb.reset();
}

dbl::Connector& CDBNotifyClient::connection()
{
    if (!mDb)
        mDb = std::make_unique<dbl::Connector>(mConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    return *mDb;
}

bool CDBNotifyClient::holdsNothing() const
{
    std::lock_guard<std::mutex> g(mLock);
    return mQueue.empty() && mTaken.empty();
}

bool CDBNotifyClient::pollOnce()
{
    ++mPolls;
    // Taken before the read: a commit after it moves the next stamp.
    std::optional<dbl::CommitWatch::Stamp> stamp;
    if (mWatch)
        stamp = mWatch->stamp();
    if (stamp && stamp == mQuietAt && !mFailing && holdsNothing()) {
        ++mReadsSpared;
        return true;
    }
    mQuietAt.reset();
    // The pollers of an embedded file take turns, from taking the connection
    // to giving it back: two polling at once would each hold one, and the
    // second, used again before its linger ends, would stay open beside the
    // first with a copy of the schema of its own. Until a poll has told the
    // driver, each takes its turn.
    std::unique_lock<std::mutex> turn(embeddedPollTurn(), std::defer_lock);
    if (mTakesTurns)
        turn.lock();
    try {
        dbl::Connector& db = connection();
        deleteTaken(db);
        bool idle;
        {
            std::lock_guard<std::mutex> g(mLock);
            idle = mQueue.empty() && mTaken.empty();
        }
        if (idle && !fetch(db))
            mQuietAt = stamp;
        if (mFailing) {
            debug_significant("CDBNotifyClient %s: the change table is read again", mName.c_str());
            mFailing = false;
        }
        // An embedded file's connection holds a whole copy of the schema, and
        // the next poll takes it back without a query: the pollers and the
        // processes between their polls share the one kept idle.
        mTakesTurns = db.driverKind() == dbl::DriverKind::SQLite;
        if (mTakesTurns)
            dropConnection();
        if (mTakesTurns && !mWatch)
            mWatch = std::make_unique<dbl::CommitWatch>(mConnection);
        return true;
    } catch (const odbc::SQLException& e) {
        dropConnection();
        mQuietAt.reset();
        if (!mFailing)
            debug_error("CDBNotifyClient %s: the change table cannot be read, trying again every %lld ms: %s",
                        mName.c_str(), static_cast<long long>(mPeriod.count()), e.what());
        mFailing = true;
        return false;
    }
}

void CDBNotifyClient::deleteTaken(dbl::Connector& db)
{
    std::vector<long long> ids;
    {
        std::lock_guard<std::mutex> g(mLock);
        ids = mTaken;
    }
    if (ids.empty())
        return;
    auto pending = db.prepareStatement(kDeletePending);
    auto change = db.prepareStatement(kDeleteChange);
    db.beginTransaction();
    try {
        for (long long id : ids) {
            pending->setString(1, mSubscriber);
            pending->setLong(2, id);
            pending->executeUpdate();
            change->setLong(1, id);
            change->setLong(2, id);
            change->executeUpdate();
        }
        db.commitTransaction();
    } catch (...) {
        try {
            db.rollbackTransaction();
        } catch (...) {
        }
        throw;
    }
    std::lock_guard<std::mutex> g(mLock);
    mTaken.erase(mTaken.begin(), mTaken.begin() + static_cast<long>(ids.size()));
    mSweepDue = true;   // the poll thread's own
}

bool CDBNotifyClient::fetch(dbl::Connector& db)
{
    if (!mFetch)
        mFetch = db.prepareStatement(kFetch);
    mFetch->setString(1, mSubscriber);
    dbl::XResultSetPtr rows = mFetch->executeQuery();
    std::deque<std::pair<long long, CDBString>> records;
    while (rows && rows->next()) {
        const std::string oldImage = dbl::ChangeTriggers::recordImage(rows->getString("oldimage"));
        const std::string newImage = dbl::ChangeTriggers::recordImage(rows->getString("newimage"));
        const bool hasOld = !rows->isNull("oldimage");
        const bool hasNew = !rows->isNull("newimage");
        records.emplace_back(rows->getLong("id"),
                             recordText(rows->getString("tablename"), rows->getString("action"),
                                        rows->getLong("changetime"), hasOld ? &oldImage : nullptr,
                                        hasNew ? &newImage : nullptr));
    }
    if (records.empty()) {
        if (mSweepDue) {
            db.executeUpdate(kSweep);
            mSweepDue = false;
        }
        return false;
    }
    std::lock_guard<std::mutex> g(mLock);
    for (auto& r : records)
        mQueue.push_back(std::move(r));
    mRecordReady.notify_all();
    return true;
}
