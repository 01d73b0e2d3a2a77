// The call model's recovery from a lost server: everything suspended at
// once, the login on the next server of the list (round the list, with a
// bounded pause between rounds), every line opened again with the model's
// filter, and each line's calls reconciled when its listing completes. The
// same steps take the session back to the primary when the options ask for
// it and no call is up.

#include "client/CallModelCore.h"

namespace plexorclient {

namespace {

// The handler of no server: the keys of lines awaiting their new handle.
constexpr uint32_t kAwaitingHandler = 0xFFFFFFFFu;

ModelEvent made(ModelEvent::Kind kind, const std::shared_ptr<Line>& line, const std::shared_ptr<Call>& call)
{
    ModelEvent m;
    m.kind = kind;
    m.info.received = std::chrono::system_clock::now();
    m.line = line;
    m.call = call;
    if (line) m.device = line->device();
    return m;
}

}  // namespace

CCtiApiLineOpenRequest CallModel::reopenOf(const Line& line)
{
    CCtiApiLineOpenRequest q = modelOpen(line.device(), line.number());
    if (line.mFilter) q.mLineEventFilter = *line.mFilter;
    return q;
}

void CallModel::startRecovery()
{
    stopRecovery();
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = false;
    }
    recovery = std::thread([this] { recover(); });
}

void CallModel::stopRecovery()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        recoveryWake.notify_all();
    }
    if (recovery.joinable() && recovery.get_id() != std::this_thread::get_id()) recovery.join();
    std::lock_guard<std::mutex> lock(mutex);
    lost = false;
}

void CallModel::lostServer(const Failure& failure)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        lost = true;
        suspendAll(static_cast<uint32_t>(failure.kind));
        recoveryWake.notify_all();
    }
    dispatch();
}

// The provider, each line and each call suspended, the lines out of
// service, as the observers hear it. Lock held.
void CallModel::suspendAll(uint32_t cause)
{
    std::vector<ModelEvent> out;
    // Lost again before the resumption: only what came back is told again.
    const bool already = suspended;
    suspended = true;
    pendingResume.reset();
    if (!already) {
        ModelEvent provider = made(ModelEvent::Kind::Suspended, nullptr, nullptr);
        provider.cause = cause;
        provider.server = session.server();
        out.push_back(provider);
    }
    for (const auto& [key, line] : lines) {
        line->mSuspended = true;
        line->mReady = false;
        line->mReopening = false;
        if (line->mInService) {
            line->mInService = false;
            ModelEvent m = made(ModelEvent::Kind::LineService, line, nullptr);
            m.cause = Call::kServerLostCause;
            out.push_back(m);
        }
        for (const auto& call : line->mCalls) {
            if (call->mSuspended) continue;
            call->mSuspended = true;
            ModelEvent m = made(ModelEvent::Kind::Suspended, line, call);
            m.state = call->mState;
            out.push_back(m);
        }
    }
    changed.notify_all();
    post(out);
}

bool CallModel::callUp() const
{
    for (const auto& [key, line] : lines)
        for (const auto& call : line->mCalls)
            if (!call->mEnded) return true;
    return false;
}

// On another server than the primary, with no call up: the primary tried
// with a login of its own, and only when it is served the session leaves
// for it (suspended as at a loss, resumed there). False when it stays.
bool CallModel::fallBack(const Server& primary)
{
    Options probe = session.options();
    probe.servers = {primary};
    probe.failover = false;
    probe.fallBack = false;
    {
        Session trial;
        if (!trial.open(probe, login)) return false;
        trial.close();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (lost || stopping || suspended || callUp()) return false;
        suspendAll(static_cast<uint32_t>(Failure::Kind::None));
    }
    dispatch();
    return true;
}

void CallModel::recover()
{
    const std::vector<Server> list = session.servers();
    const Options& options = session.options();
    for (;;) {
        size_t next;
        bool wasLost;
        {
            std::unique_lock<std::mutex> lock(mutex);
            const auto woken = [&] { return lost || stopping; };
            if (options.fallBack) recoveryWake.wait_for(lock, options.fallBackEvery, woken);
            else recoveryWake.wait(lock, woken);
            if (stopping) return;
            wasLost = lost;
            if (!lost && (session.server() == 0 || suspended || callUp())) continue;
        }
        if (wasLost) {
            next = (session.server() + 1) % list.size();
        } else {
            if (!fallBack(list.front())) continue;
            next = 0;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            lost = false;
        }
        // The next server first, then round the list; a pause only between rounds.
        const auto longest = options.failoverBackoff;
        auto pause = std::max(longest / 10, std::chrono::milliseconds(1));
        while (!session.reopen(login, next)) {
            std::unique_lock<std::mutex> lock(mutex);
            if (recoveryWake.wait_for(lock, pause, [&] { return stopping; })) return;
            pause = std::min(pause * 2, longest);
        }
        // Lost again meanwhile: lost is set, the next round begins.
        std::vector<ModelEvent::Unopened> unopened;
        reopenLines(unopened);
    }
}

// Every line opened again (or closed with the server's code); the session
// resumes once their calls are listed. False when the session was lost
// meanwhile.
bool CallModel::reopenLines(std::vector<ModelEvent::Unopened>& unopened)
{
    std::vector<std::shared_ptr<Line>> open;
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = awaitHandles();
    }
    // Pipelined, as a fresh login's opens would be.
    std::vector<CCtiApiLineOpenRequest> requests;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& line : open) requests.push_back(reopenOf(*line));
    }
    std::vector<CCtiApiObject_Request*> sent;
    for (auto& q : requests) sent.push_back(&q);
    auto results = session.requestAll(sent, std::max<size_t>(session.options().opensInFlight, 1));
    for (size_t i = 0; i < open.size(); ++i) {
        const std::shared_ptr<Line>& line = open[i];
        auto r = Session::typed<CCtiApiLineOpenResponse>(std::move(results[i]));
        if (r) {
            std::lock_guard<std::mutex> lock(mutex);
            rekey(line, r->mApiLineHandle);
            continue;
        }
        const Failure::Kind kind = r.failure().kind;
        if (kind != Failure::Kind::Refused && kind != Failure::Kind::TimedOut) return false;
        unopened.push_back({line->device(), line->number(), r.failure().code, r.failure().text});
        {
            std::lock_guard<std::mutex> lock(mutex);
            notReopened(line, r.failure().code);
        }
        dispatch();
    }
    // Each line's listing completes on the session's thread; the last one
    // resumes the session there, after its own events.
    ModelEvent resumed = resumption(std::move(unopened));
    std::vector<ModelEvent> out;
    std::unique_lock<std::mutex> lock(mutex);
    if (lost || stopping) return false;
    pendingResume = std::move(resumed);
    resumeIfDone(out);
    post(out);
    lock.unlock();
    dispatch();
    return true;
}

std::vector<std::shared_ptr<Line>> CallModel::awaitHandles()
{
    std::vector<std::shared_ptr<Line>> open;
    closedLines.clear();
    // Out of the new server's handles until its answer or first event
    // names them again: a stale key can be another line's new one.
    uint32_t awaiting = 0;
    std::map<std::pair<uint32_t, uint32_t>, std::shared_ptr<Line>> renamed;
    for (const auto& [key, line] : lines) {
        line->mReopening = true;
        line->mAwaitingHandle = true;
        for (const auto& call : line->mCalls) call->mListed = false;
        open.push_back(line);
        renamed[{kAwaitingHandler, ++awaiting}] = line;
    }
    lines = std::move(renamed);
    return open;
}

void CallModel::notReopened(const std::shared_ptr<Line>& line, uint32_t code)
{
    // Closed for the application: its calls end with it.
    std::vector<ModelEvent> out;
    line->mOpen = false;
    line->mReopening = false;
    line->mAwaitingHandle = false;
    for (const auto& call : line->mCalls) {
        const CtiCallState previous = call->mState;
        call->enter(CtiIdleState);
        call->mEnded = true;
        call->mSuspended = false;
        call->mEndCause = Call::kLineClosedCause;
        ModelEvent s = made(ModelEvent::Kind::CallState, line, call);
        s.state = CtiIdleState;
        s.previous = previous;
        out.push_back(s);
        ModelEvent e = made(ModelEvent::Kind::CallEnded, line, call);
        e.state = CtiIdleState;
        e.cause = Call::kLineClosedCause;
        out.push_back(e);
    }
    line->mCalls.clear();
    std::erase_if(lines, [&](const auto& entry) { return entry.second == line; });
    ModelEvent c = made(ModelEvent::Kind::LineClosed, line, nullptr);
    c.cause = code;
    out.push_back(c);
    changed.notify_all();
    post(out);
}

ModelEvent CallModel::resumption(std::vector<ModelEvent::Unopened> unopened) const
{
    ModelEvent resumed = made(ModelEvent::Kind::Resumed, nullptr, nullptr);
    resumed.unopened = std::move(unopened);
    resumed.server = session.server();
    return resumed;
}

void CallModel::resumeIfDone(std::vector<ModelEvent>& out)
{
    if (!pendingResume) return;
    for (const auto& [key, line] : lines)
        if (line->mReopening) return;
    suspended = false;
    out.push_back(std::move(*pendingResume));
    pendingResume.reset();
    changed.notify_all();
}

void CallModel::rekey(const std::shared_ptr<Line>& line, const CCtiApiLineHandle& handle)
{
    if (!line->mAwaitingHandle) return;
    line->mAwaitingHandle = false;
    std::erase_if(lines, [&](const auto& entry) { return entry.second == line; });
    line->mHandle = handle;
    lines[{handle.mCtiHandlerId, handle.mApiLineId}] = line;
}

std::shared_ptr<Line> CallModel::reopened(const CCtiApiLineHandle& handle, const std::string& device,
                                          const std::string& number)
{
    for (const auto& [key, line] : lines)
        if (line->mAwaitingHandle && line->mDevice == device && line->mNumber == number) {
            const std::shared_ptr<Line> found = line;
            rekey(found, handle);
            return found;
        }
    return nullptr;
}

std::shared_ptr<Call> CallModel::listed(const std::shared_ptr<Line>& line, const CCtiApiCallHandle& handle,
                                        const CCtiApiGlobalCallHandle& global, bool& continued)
{
    continued = false;
    for (const auto& c : line->mCalls) {
        if (c->mListed) continue;
        const bool sameLeg = c->mHandle == handle;
        const bool sameCall = global.mCallId != 0 && c->mGlobal == global;
        if (!sameLeg && !sameCall) continue;
        c->mHandle = handle;
        c->mListed = true;
        c->mSuspended = false;
        continued = true;
        return c;
    }
    auto c = callOf(line, handle);
    c->mListed = true;
    return c;
}

void CallModel::reconciled(const std::shared_ptr<Line>& line, const ModelEvent& base, std::vector<ModelEvent>& out)
{
    for (const auto& call : std::vector<std::shared_ptr<Call>>(line->mCalls)) {
        if (call->mListed) continue;
        const CtiCallState previous = call->mState;
        call->enter(CtiIdleState);
        call->mEnded = true;
        call->mSuspended = false;
        call->mEndCause = Call::kServerLostCause;
        std::erase(line->mCalls, call);
        ModelEvent s = base;
        s.kind = ModelEvent::Kind::CallState;
        s.call = call;
        s.state = CtiIdleState;
        s.previous = previous;
        out.push_back(s);
        ModelEvent e = s;
        e.kind = ModelEvent::Kind::CallEnded;
        e.cause = Call::kServerLostCause;
        out.push_back(e);
    }
    line->mReopening = false;
    line->mSuspended = false;
    line->mInService = true;
    ModelEvent in = base;
    in.kind = ModelEvent::Kind::LineService;
    in.inService = true;
    out.push_back(in);
}

}  // namespace plexorclient
