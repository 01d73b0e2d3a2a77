// A session that recovers by itself from a lost server (options' failover,
// no call model above it): the loss told at once as a Suspended change,
// the login on the next server of the list (round the list, with a bounded
// pause between rounds, none before the first try), every line and device
// the application had open opened again there with its filter (a line's
// also asking for its existing calls and their completion), and a Resumed
// change once every reopened line has listed its calls. The opens go out
// pipelined, at most opensInFlight unanswered, as requestAll sends them.
// With options' fallBack the same steps take the session back to the
// primary once it answers a login and no line of the session has a call up.

#include "client/AnswerBook.h"
#include "client/SessionText.h"

namespace plexorclient {

using namespace sessiontext;

bool Session::suspended() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRecovering;
}

bool Session::onRecoveryThread() const { return std::this_thread::get_id() == mRecovery.get_id(); }

void Session::startRecovery(const Credentials& login)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRecoveryLogin = login;
    mRecoveryOn = true;
    mRecoveryStop = false;
    mLost = false;
    mRecovery = std::thread([this] { recover(); });
}

void Session::stopRecovery()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mRecoveryOn) return;
        mRecoveryStop = true;
        mRecoveryWake.notify_all();
        mChanged.notify_all();
    }
    wake();
    if (mRecovery.joinable()) mRecovery.join();
    std::lock_guard<std::mutex> lock(mMutex);
    mRecoveryOn = false;
    mRecovering = false;
    mPendingResume.reset();
    mListing.clear();
    mReopenIds.clear();
    mRecoveryLogin.password.assign(mRecoveryLogin.password.size(), '\0');
    mRecoveryLogin.password.clear();
    mChanged.notify_all();
}

void Session::track(const CCtiApiObject_Request& r, uint32_t id)
{
    if (const auto* l = dynamic_cast<const CCtiApiLineOpenRequest*>(&r)) {
        mOpening[id] = {l->mDeviceName.c_str(), l->mLineName.c_str(), std::make_shared<CCtiApiLineOpenRequest>(*l)};
        if (onRecoveryThread()) mReopenIds.insert(id);
    } else if (const auto* d = dynamic_cast<const CCtiApiDeviceOpenRequest*>(&r)) {
        mOpening[id] = {d->mDeviceName.c_str(), "", std::make_shared<CCtiApiDeviceOpenRequest>(*d)};
    } else if (const auto* lc = dynamic_cast<const CCtiApiLineCloseRequest*>(&r)) {
        mClosing[id] = {true, {lc->mApiLineHandle.mCtiHandlerId, lc->mApiLineHandle.mApiLineId}};
    } else if (const auto* dc = dynamic_cast<const CCtiApiDeviceCloseRequest*>(&r)) {
        mClosing[id] = {false, {dc->mApiDeviceHandle.mCtiHandlerId, dc->mApiDeviceHandle.mApiDeviceId}};
    } else if (const auto* f = dynamic_cast<const CCtiApiLineChangeEventFilterRequest*>(&r)) {
        mRefiltering[id] = {{f->mApiLineHandle.mCtiHandlerId, f->mApiLineHandle.mApiLineId}, f->mLineEventFilter};
    }
}

void Session::tracked(const CCtiApiObject& o, uint32_t pdu)
{
    if (const auto* response = dynamic_cast<const CCtiApiObject_Response*>(&o); response && pdu != kPduOpenOutcome) {
        const uint32_t id = response->mApiRequestID;
        const bool reopen = mReopenIds.erase(id) > 0;
        if (const auto c = mClosing.find(id); c != mClosing.end()) {
            if (response->mApiResult == 0) (c->second.line ? mOpenLines : mOpenDevices).erase(c->second.key);
            mClosing.erase(c);
        }
        // A line's new filter is the one it gets again.
        if (const auto f = mRefiltering.find(id); f != mRefiltering.end()) {
            const auto line = mOpenLines.find(f->second.first);
            if (response->mApiResult == 0 && line != mOpenLines.end() && line->second.request) {
                auto again = std::make_shared<CCtiApiLineOpenRequest>(
                    static_cast<const CCtiApiLineOpenRequest&>(*line->second.request));
                again->mLineEventFilter = f->second.second;
                line->second.request = std::move(again);
            }
            mRefiltering.erase(f);
        }
        const auto it = mOpening.find(id);
        if (it == mOpening.end() || response->mApiResult != 0 || !mAnswers->waiting(id)) return;
        if (const auto* l = dynamic_cast<const CCtiApiLineOpenResponse*>(&o)) {
            const Key key{l->mApiLineHandle.mCtiHandlerId, l->mApiLineHandle.mApiLineId};
            mOpenLines[key] = it->second;
            if (reopen) mListing.insert(key);
        } else if (const auto* d = dynamic_cast<const CCtiApiDeviceOpenResponse*>(&o)) {
            mOpenDevices[{d->mApiDeviceHandle.mCtiHandlerId, d->mApiDeviceHandle.mApiDeviceId}] = it->second;
        }
        return;
    }
    const bool completed = o.mApiObjectID == CtiApiObjectID_ExistingCallCompletedEvent;
    if (completed || o.mApiObjectID == CtiApiObjectID_LineClosedEvent) {
        const auto& l = static_cast<const CCtiApiObject_LineEvent&>(o);
        const Key key{l.mApiLineHandle.mCtiHandlerId, l.mApiLineHandle.mApiLineId};
        if (!completed) mOpenLines.erase(key);
        // The last reopened line's calls listed: the session resumes after them.
        if (mListing.erase(key) && mListing.empty() && mPendingResume) pushResumed();
    } else if (o.mApiObjectID == CtiApiObjectID_DeviceClosedEvent) {
        const auto& d = static_cast<const CCtiApiObject_DeviceEvent&>(o);
        mOpenDevices.erase({d.mApiDeviceHandle.mCtiHandlerId, d.mApiDeviceHandle.mApiDeviceId});
    }
}

void Session::suspend(const Failure& why)
{
    // A loss wakes the recovery; a fall-back (no cause) is its own doing.
    if (why) {
        mLost = true;
        mRecoveryWake.notify_all();
    }
    if (mRecovering) return;
    mRecovering = true;
    mFreshLoss = true;
    auto change = std::make_shared<SessionChange>();
    change->kind = SessionChange::Kind::Suspended;
    change->cause = why;
    change->server = mServer;
    Envelope e;
    e.info.sequence = ++mSequence;
    e.info.received = std::chrono::system_clock::now();
    e.change = std::move(change);
    mEvents.push_back(std::move(e));
    mChanged.notify_all();
}

void Session::pushResumed()
{
    Envelope e;
    e.info.sequence = ++mSequence;
    e.info.received = std::chrono::system_clock::now();
    e.change = std::move(mPendingResume);
    mPendingResume.reset();
    mEvents.push_back(std::move(e));
    mRecovering = false;
    mListing.clear();
    mChanged.notify_all();
}

void Session::recover()
{
    // On another server than the primary: the primary tried with a login
    // of its own, and only when it is served and no line of the session
    // has a call up (as each line's query counts them, asked only then) the
    // session leaves for it, suspended with no cause and resumed there.
    // False when it stays.
    const auto fallBack = [this] {
        Options probe = mOptions;
        probe.servers = {servers().front()};
        probe.failover = false;
        probe.fallBack = false;
        {
            Session trial;
            if (!trial.open(probe, mRecoveryLogin)) return false;
            trial.close();
        }
        std::vector<CCtiApiLineGetInfoRequest> queries;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            for (const auto& [key, names] : mOpenLines) {
                queries.emplace_back();
                queries.back().mApiLineHandle = CCtiApiLineHandle(key.first, key.second);
            }
        }
        std::vector<CCtiApiObject_Request*> sent;
        for (auto& q : queries) sent.push_back(&q);
        for (const auto& r : requestAll(sent, std::max<size_t>(mOptions.opensInFlight, 1)))
            if (!r || static_cast<const CCtiApiLineGetInfoResponse&>(*r.object()).mNumActiveCalls != 0) return false;
        std::lock_guard<std::mutex> lock(mMutex);
        if (mLost || mRecoveryStop || mRecovering) return false;
        suspend(Failure());
        return true;
    };
    for (;;) {
        size_t next;
        bool lost;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            const auto woken = [&] { return mLost || mRecoveryStop; };
            if (mOptions.fallBack) mRecoveryWake.wait_for(lock, mOptions.fallBackEvery, woken);
            else mRecoveryWake.wait(lock, woken);
            if (mRecoveryStop) return;
            lost = mLost;
            if (!lost && (mServer == 0 || mRecovering || !mRunning || mEnded)) continue;
            mLost = false;
            next = (mServer + 1) % std::max<size_t>(servers().size(), 1);
        }
        if (!lost) {
            if (!fallBack()) continue;
            next = 0;
        }
        const auto longest = mOptions.failoverBackoff;
        auto pause = std::max(longest / 10, std::chrono::milliseconds(1));
        while (!reopen(mRecoveryLogin, next)) {
            std::unique_lock<std::mutex> lock(mMutex);
            if (mRecoveryWake.wait_for(lock, pause, [&] { return mRecoveryStop; })) return;
            pause = std::min(pause * 2, longest);
        }
        // Lost again meanwhile: mLost is set, the next round begins.
        reopenAll();
    }
}

// What the application had open, opened on the server the session logged
// in to; false when the session was lost (or closed) meanwhile.
bool Session::reopenAll()
{
    struct Item {
        Key was;
        bool line;
        Names names;
        std::unique_ptr<CCtiApiObject_Request> request;
    };
    std::vector<Item> items;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Kept across rounds until the resumption: the handles the
        // application knows are those of the server first lost.
        if (mFreshLoss) {
            mFreshLoss = false;
            mToReopen.clear();
            for (const auto& [key, names] : mOpenLines) mToReopen.push_back({key, true, names});
            for (const auto& [key, names] : mOpenDevices) mToReopen.push_back({key, false, names});
        }
        mOpenLines.clear();
        mOpenDevices.clear();
        for (const Reopen& r : mToReopen) {
            Item item{r.was, r.line, r.names, nullptr};
            if (r.line) {
                auto q = std::make_unique<CCtiApiLineOpenRequest>(static_cast<const CCtiApiLineOpenRequest&>(*r.names.request));
                q->mLineEventFilter.bExistingCallEvent = true;
                q->mLineEventFilter.bExistingCallCompleted = true;
                item.request = std::move(q);
            } else {
                item.request = std::make_unique<CCtiApiDeviceOpenRequest>(
                    static_cast<const CCtiApiDeviceOpenRequest&>(*r.names.request));
            }
            items.push_back(std::move(item));
        }
    }
    std::vector<CCtiApiObject_Request*> requests;
    for (const Item& item : items) requests.push_back(item.request.get());
    auto results = requestAll(requests, std::max<size_t>(mOptions.opensInFlight, 1));

    auto resumed = std::make_shared<SessionChange>();
    resumed->kind = SessionChange::Kind::Resumed;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const Failure f = results[i].failure();
        if (f && f.kind != Failure::Kind::Refused && f.kind != Failure::Kind::TimedOut) return false;
        if (f) {
            resumed->unopened.push_back({item.names.device, item.names.line, f.code, f.text});
            continue;
        }
        SessionChange::Reopened r{item.names.device, item.names.line, {}, {}, {}, {}};
        if (item.line) {
            r.lineWas = {item.was.first, item.was.second};
            r.lineNow = static_cast<const CCtiApiLineOpenResponse&>(*results[i].object()).mApiLineHandle;
        } else {
            r.deviceWas = {item.was.first, item.was.second};
            r.deviceNow = static_cast<const CCtiApiDeviceOpenResponse&>(*results[i].object()).mApiDeviceHandle;
        }
        resumed->reopened.push_back(std::move(r));
    }
    std::unique_lock<std::mutex> lock(mMutex);
    if (mLost || mRecoveryStop) return false;
    resumed->server = mServer;
    mToReopen.clear();
    mPendingResume = std::move(resumed);
    if (mListing.empty()) pushResumed();
    // The lines list their calls on the session's thread; a line whose
    // listing never ends does not hold the resumption past the time-out.
    const bool listed = mChanged.wait_for(lock, mOptions.timeout, [&] { return !mPendingResume || mLost || mRecoveryStop; });
    if (!listed && mPendingResume) pushResumed();
    lock.unlock();
    wake();
    return true;
}

std::vector<Result<CCtiApiObject>> Session::requestAll(const std::vector<CCtiApiObject_Request*>& requests,
                                                       size_t inFlight)
{
    std::vector<Result<CCtiApiObject>> results;
    results.reserve(requests.size());
    for (size_t i = 0; i < requests.size(); ++i) results.emplace_back(nullptr, Failure());
    if (mLoop) {
        for (auto& r : results)
            r = Result<CCtiApiObject>(nullptr, Failure{Failure::Kind::Usage, 0,
                                                       "a session driven by the application's loop answers through send()"});
        return results;
    }
    struct Sent {
        size_t index;
        uint32_t id;
        Clock::time_point deadline;
    };
    std::vector<Sent> waiting;
    uint64_t epoch;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        epoch = mEpoch;
    }
    const auto timeout = mOptions.timeout;
    size_t next = 0;
    while (next < requests.size() || !waiting.empty()) {
        bool sent = false;
        while (next < requests.size() && waiting.size() < inFlight) {
            Failure failure;
            const uint32_t id = enqueue(*requests[next], failure);
            if (id) {
                waiting.push_back({next, id, Clock::now() + timeout});
                sent = true;
            } else {
                results[next] = Result<CCtiApiObject>(nullptr, failure);
            }
            ++next;
        }
        if (sent) wake();
        if (waiting.empty()) continue;
        std::unique_lock<std::mutex> lock(mMutex);
        Clock::time_point first = waiting.front().deadline;
        for (const Sent& s : waiting) first = std::min(first, s.deadline);
        mChanged.wait_until(lock, first, [&] {
            if (mEpoch != epoch || mEnded || mRecoveryStop) return true;
            for (const Sent& s : waiting)
                if (mAnswers->answered(s.id)) return true;
            return false;
        });
        const auto now = Clock::now();
        std::erase_if(waiting, [&](const Sent& s) {
            const char* name = requests[s.index]->apiObjectName();
            if (mEpoch != epoch) {
                results[s.index] = Result<CCtiApiObject>(
                    nullptr, Failure{Failure::Kind::Closed, 0, std::string("the server was lost before it answered the ") + name});
                return true;
            }
            if (!mAnswers->answered(s.id) && !mEnded && !mRecoveryStop && now < s.deadline) return false;
            results[s.index] = settle(s.id, name, timeout);
            return true;
        });
    }
    return results;
}

}  // namespace plexorclient
