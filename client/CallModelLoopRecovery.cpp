// The call model's recovery from a lost server in the session's event-loop
// mode, the same steps as with the library's own threads with no thread of
// its own: everything suspended at the loss, the login on the next server
// of the list at once (round the list, a pause between rounds as a
// deadline, a tenth of the longest at first, doubling), the lines opened
// again with their filters, at most opensInFlight unanswered, and the
// session resumed once every line's calls are listed and reconciled. A
// refused login ends the recovery, and the session with it.

#include "client/CallModelCore.h"

namespace plexorclient {

using Stage = CallModel::LoopRecovery::Stage;

void CallModel::loopLost(const Failure& failure)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        suspendAll(static_cast<uint32_t>(failure.kind));
    }
    dispatch();
    LoopRecovery& r = loopRecovery;
    ++r.round;
    r.stage = Stage::Waiting;
    r.due = Clock::now();
    r.next = (session.server() + 1) % std::max<size_t>(session.servers().size(), 1);
    r.pause = std::max(session.options().failoverBackoff / 10, std::chrono::milliseconds(1));
    r.toOpen.clear();
    r.inFlight = 0;
    r.unopened.clear();
}

void CallModel::loopStop()
{
    const uint64_t round = loopRecovery.round + 1;
    loopRecovery = LoopRecovery();
    loopRecovery.round = round;
}

void CallModel::loopRecover()
{
    LoopRecovery& r = loopRecovery;
    if (r.stage != Stage::Waiting || Clock::now() < r.due) return;
    r.stage = Stage::LoggingIn;
    // Told at once when no server of the list could be tried.
    session.restart(login, r.next, [this, round = r.round](const Failure& f) {
        if (round == loopRecovery.round) loopOpened(f);
    });
}

void CallModel::loopOpened(const Failure& failure)
{
    LoopRecovery& r = loopRecovery;
    if (r.stage != Stage::LoggingIn) return;
    if (failure.kind == Failure::Kind::Login) {
        // Refused by the cluster: the session ends as it is.
        r.stage = Stage::None;
        std::lock_guard<std::mutex> lock(mutex);
        suspended = false;
        changed.notify_all();
        return;
    }
    if (failure) {
        r.stage = Stage::Waiting;
        r.due = Clock::now() + r.pause;
        r.pause = std::min(r.pause * 2, session.options().failoverBackoff);
        return;
    }
    r.stage = Stage::Reopening;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto open = awaitHandles();
        r.toOpen.assign(open.begin(), open.end());
    }
    loopOpenNext();
}

void CallModel::loopOpenNext()
{
    LoopRecovery& r = loopRecovery;
    const size_t most = std::max<size_t>(session.options().opensInFlight, 1);
    while (!r.toOpen.empty() && r.inFlight < most) {
        const std::shared_ptr<Line> line = std::move(r.toOpen.front());
        r.toOpen.pop_front();
        CCtiApiLineOpenRequest q;
        {
            std::lock_guard<std::mutex> lock(mutex);
            q = reopenOf(*line);
        }
        ++r.inFlight;
        session.request(q, [this, line, round = r.round](Result<CCtiApiObject> a) {
            if (round != loopRecovery.round) return;
            loopAnswered(line, Session::typed<CCtiApiLineOpenResponse>(std::move(a)));
        });
    }
    if (r.inFlight || !r.toOpen.empty() || r.stage != Stage::Reopening) return;
    // Every line answered: the session resumes once their calls are listed.
    r.stage = Stage::None;
    std::vector<ModelEvent> out;
    {
        std::lock_guard<std::mutex> lock(mutex);
        pendingResume = resumption(std::move(r.unopened));
        r.unopened.clear();
        resumeIfDone(out);
        post(out);
    }
    dispatch();
}

void CallModel::loopAnswered(const std::shared_ptr<Line>& line, Result<CCtiApiLineOpenResponse> answer)
{
    LoopRecovery& r = loopRecovery;
    --r.inFlight;
    if (answer) {
        std::lock_guard<std::mutex> lock(mutex);
        rekey(line, answer->mApiLineHandle);
    } else {
        const Failure& f = answer.failure();
        // Lost again: the loss began the next round.
        if (f.kind != Failure::Kind::Refused && f.kind != Failure::Kind::TimedOut) return;
        r.unopened.push_back({line->device(), line->number(), f.code, f.text});
        {
            std::lock_guard<std::mutex> lock(mutex);
            notReopened(line, f.code);
        }
        dispatch();
    }
    loopOpenNext();
}

}  // namespace plexorclient
