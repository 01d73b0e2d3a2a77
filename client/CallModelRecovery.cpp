// The call model's recovery from a lost server: everything suspended at
// once, the login on the next server of the list (round the list, with a
// bounded pause between rounds), every line opened again with the model's
// filter, and each line's calls reconciled when its listing completes.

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
    std::vector<ModelEvent> out;
    {
        std::lock_guard<std::mutex> lock(mutex);
        suspended = true;
        lost = true;
        pendingResume.reset();
        ModelEvent provider = made(ModelEvent::Kind::Suspended, nullptr, nullptr);
        provider.cause = static_cast<uint32_t>(failure.kind);
        provider.server = session.server();
        out.push_back(provider);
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
                call->mSuspended = true;
                ModelEvent m = made(ModelEvent::Kind::Suspended, line, call);
                m.state = call->mState;
                out.push_back(m);
            }
        }
        changed.notify_all();
        recoveryWake.notify_all();
        post(out);
    }
    dispatch();
}

void CallModel::recover()
{
    const std::vector<Server> list = session.servers();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            recoveryWake.wait(lock, [&] { return lost || stopping; });
            if (stopping) return;
            lost = false;
        }
        // The next server first, then round the list; a pause only between rounds.
        const size_t next = (session.server() + 1) % list.size();
        const auto longest = session.options().failoverBackoff;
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
    }
    for (const auto& line : open) {
        CCtiApiLineOpenRequest q;
        q.mDeviceName = line->device().c_str();
        q.mLineName = line->number().c_str();
        q.mLineEventFilter = modelFilter();
        auto r = session.call<CCtiApiLineOpenResponse>(q);
        if (r) {
            std::lock_guard<std::mutex> lock(mutex);
            rekey(line, r->mApiLineHandle);
            continue;
        }
        if (r.failure().kind != Failure::Kind::Refused) return false;
        unopened.push_back({line->device(), line->number(), r.failure().code, r.failure().text});
        // Closed for the application: its calls end with it.
        std::vector<ModelEvent> out;
        {
            std::lock_guard<std::mutex> lock(mutex);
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
            c.cause = r.failure().code;
            out.push_back(c);
            changed.notify_all();
            post(out);
        }
        dispatch();
    }
    // Each line's listing completes on the session's thread; the last one
    // resumes the session there, after its own events.
    ModelEvent resumed = made(ModelEvent::Kind::Resumed, nullptr, nullptr);
    resumed.unopened = std::move(unopened);
    resumed.server = session.server();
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
