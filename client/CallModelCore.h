#pragma once
// The call model's state and its one lock: the session beneath, the
// provider's devices, the opened lines with their calls, the observers and
// the queue of model events. The events of the session are applied on the
// session's thread (apply); what they changed, and what the recovery
// changed on its own thread, joins one outbox under the lock and reaches
// the observers in that order, from one thread at a time, after the lock
// is let go.

#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "client/CallModel.h"

namespace plexorclient {

// The filter bits every line the model opens has.
CCtiApiLineEventFilter modelFilter();
// The open of a line with that filter.
CCtiApiLineOpenRequest modelOpen(const std::string& device, const std::string& number);

// Inside the library only: hidden, so the instances its templates make stay inside too.
class __attribute__((visibility("hidden"))) CallModel {
public:
    CallModel();
    ~CallModel();

    Session session;
    mutable std::mutex mutex;
    // Every change of a line or call, for the waits on them.
    mutable std::condition_variable changed;

    // A request on behalf of an object: refused at once on the session's
    // thread (it would wait for itself).
    Result<CCtiApiObject> request(CCtiApiObject_Request& request);
    template <class R>
    Result<R> call(CCtiApiObject_Request& r)
    {
        return Session::typed<R>(request(r));
    }
    Outcome<CCtiApiGlobalCallHandle> allocateGlobal();
    void allocateGlobal(Done<CCtiApiGlobalCallHandle> done);

    // A login again: what the last session knew forgotten.
    void reset(const Credentials& login);
    // The session is driven by the application's loop (Provider::start).
    bool loop = false;
    // The request sent with its answer to the callback: in the loop mode at
    // a later step, with the session's own thread at once (request above).
    void send(CCtiApiObject_Request& request, Session::AnswerCallback done);
    template <class R>
    void ask(CCtiApiObject_Request& r, std::function<void(Result<R>)> done)
    {
        send(r, [done = std::move(done)](Result<CCtiApiObject> a) { done(Session::typed<R>(std::move(a))); });
    }
    // An operation in its callback form, waited for: with the session's own
    // thread its callback is told before it returns; the loop mode has no
    // thread to wait on.
    template <class T>
    Outcome<T> now(const std::function<void(Done<T>)>& operation)
    {
        const Failure refused{Failure::Kind::Usage, 0, "an operation that waits, on a session in the event-loop mode: "
                                                       "its form with a callback is the one to use there"};
        if (loop) return refused;
        std::optional<Outcome<T>> out;
        operation([&out](Outcome<T> o) { out.emplace(std::move(o)); });
        if (!out) return refused;
        return std::move(*out);
    }
    // Told the line once it is ready or closed, or its time-out passed; in
    // the loop mode at a step, with the session's own thread after a wait.
    void whenReady(const std::shared_ptr<Line>& line, Done<std::shared_ptr<Line>> done);
    // The loop mode's waits that are over, told. Lock not held.
    void settleWaits();
    struct ReadyWait {
        std::shared_ptr<Line> line;
        Clock::time_point deadline;
        Done<std::shared_ptr<Line>> done;
    };
    std::vector<ReadyWait> readyWaits;   // guarded by the lock
    // Waits with the model's lock until the condition holds, the time-out
    // passed or the session ended; the condition's last value.
    template <class P>
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout, P condition) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline || session.failure()) return condition();
            changed.wait_for(lock, std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(100)));
        }
        return true;
    }

    // The call under the handle on the line, made when new. Lock held.
    std::shared_ptr<Call> callOf(const std::shared_ptr<Line>& line, const CCtiApiCallHandle& handle);
    std::shared_ptr<Line> lineOf(const CCtiApiLineHandle& handle) const;
    // The opened line under the handle, made at its first word (the open's
    // answer or its first event, whichever the model sees first). Lock held.
    std::shared_ptr<Line> lineFor(const CCtiApiLineHandle& handle, const std::string& device, const std::string& number);
    Outcome<std::shared_ptr<Call>> arrived(const Line& line, const CCtiApiGlobalCallHandle& global, uint64_t seen);

    void apply(Envelope envelope);
    void listDevices(std::function<void()> done);

    std::vector<DeviceInfo> devices;
    std::map<std::pair<uint32_t, uint32_t>, std::shared_ptr<Line>> lines;
    std::set<std::pair<uint32_t, uint32_t>> closedLines;
    std::function<void(const ModelEvent&)> callback;
    std::function<void(const ModelEvent&)> onCallState;
    std::function<void(const ModelEvent&)> onService;
    std::function<void(const EventInfo&, const CCtiApiObject&)> onServerEvent;
    // Lists: no room held while empty (a gateway holds a model a socket).
    std::list<ModelEvent> queue;
    std::condition_variable queued;

    // The recovery from a lost server (options' failover): the login kept
    // for the next server, the thread that logs in there and opens the
    // lines again, and the reconciliation of each line's listed calls.
    Credentials login;
    bool suspended = false;
    void startRecovery();
    void stopRecovery();
    // On the session's thread, at the loss: everything suspended.
    void lostServer(const Failure& failure);
    void suspendAll(uint32_t cause);
    // A call not ended on any line. Lock held.
    bool callUp() const;
    // The line opened again under the handle (its answer or first event). Lock held.
    std::shared_ptr<Line> reopened(const CCtiApiLineHandle& handle, const std::string& device, const std::string& number);
    void rekey(const std::shared_ptr<Line>& line, const CCtiApiLineHandle& handle);
    // The application's call the new server lists under the handles, by the
    // node's identity of the call; a new one when none. Lock held.
    std::shared_ptr<Call> listed(const std::shared_ptr<Line>& line, const CCtiApiCallHandle& handle,
                                 const CCtiApiGlobalCallHandle& global, bool& continued);
    // The line's listing complete: the calls it did not list end, the line
    // is in service again. Lock held.
    void reconciled(const std::shared_ptr<Line>& line, const ModelEvent& base, std::vector<ModelEvent>& out);
    // The session resumed once every line opened again is reconciled, after
    // their events. Lock held.
    void resumeIfDone(std::vector<ModelEvent>& out);
    std::optional<ModelEvent> pendingResume;
    // The lines out of the handles until the new server names them again;
    // what had been open, in order. Lock held.
    std::vector<std::shared_ptr<Line>> awaitHandles();
    // A line the new server would not open again, closed with its calls. Lock held.
    void notReopened(const std::shared_ptr<Line>& line, uint32_t code);
    ModelEvent resumption(std::vector<ModelEvent::Unopened> unopened) const;
    // The open of an opened line again, with the filter it has. Lock held.
    static CCtiApiLineOpenRequest reopenOf(const Line& line);
    static void keepFilter(Line& line, const CCtiApiLineEventFilter& filter) { line.mFilter = filter; }

    // The recovery in the event-loop mode (CallModelLoopRecovery.cpp): its
    // waits are deadlines and its steps run at Provider::step, with no
    // thread of the library. The loop's thread's alone.
    struct LoopRecovery {
        enum class Stage { None, Waiting, LoggingIn, Reopening };
        Stage stage = Stage::None;
        Clock::time_point due;             // Waiting: the next login's try
        size_t next = 0;                   // the server tried first
        std::chrono::milliseconds pause{0};
        uint64_t round = 0;                // one more at each loss
        std::deque<std::shared_ptr<Line>> toOpen;
        size_t inFlight = 0;
        std::vector<ModelEvent::Unopened> unopened;
    };
    LoopRecovery loopRecovery;
    // The loss, on the loop's thread: everything suspended, the first login at once.
    void loopLost(const Failure& failure);
    // What is due of the recovery, at a step.
    void loopRecover();
    bool loopRecovering() const { return loopRecovery.stage != LoopRecovery::Stage::None; }
    // No recovery any more; answers of the last one are dropped.
    void loopStop();

private:
    void loopOpened(const Failure& failure);
    void loopOpenNext();
    void loopAnswered(const std::shared_ptr<Line>& line, Result<CCtiApiLineOpenResponse> answer);
    void recover();
    bool fallBack(const Server& primary);
    bool reopenLines(std::vector<ModelEvent::Unopened>& unopened);
    std::thread recovery;
    bool lost = false;
    bool stopping = false;
    std::condition_variable recoveryWake;
    // What one wire event changed, as model events. Lock held.
    void change(const Envelope& e, const std::shared_ptr<const CCtiApiObject>& wire, std::vector<ModelEvent>& out);
    // Made under the lock: queued for the observers in that order.
    void post(std::vector<ModelEvent>& events);
    // Hands the outbox to the observers unless another thread is doing so
    // (it hands these too). Lock not held.
    void dispatch();
    std::list<ModelEvent> outbox;
    bool dispatching = false;
    void deviceLines(const CtiDeviceAndLineInfoMsg& m, const Envelope& e, const std::shared_ptr<const CCtiApiObject>& wire,
                     std::vector<ModelEvent>& out);
};

}  // namespace plexorclient
