#pragma once
// The call model above the session: the provider of the logged-in user with
// its devices and lines, the lines the application opens with their calls,
// and the calls with the state the library keeps from the server's events.
//
//   plexorclient::Provider p;
//   if (!p.open(options, {"ctiapp", password})) std::cerr << p.failure().text;
//   auto from = p.openLine("SEP000000001001", "1001");   // ready: its calls listed
//   auto call = from.value()->dial("1002");
//   if (!call) std::cerr << call.failure().name() << " " << call.failure().text;
//   call.value()->waitFor(CtiConnectedState, 10s);
//   call.value()->drop();
//
// Every operation sends its request and waits for the server's answer
// within the session's time-out; a refusal comes back as a Failure with the
// server's code, its name and its text. The objects change only on the
// server's events, on the session's thread, in arrival order; a call ends
// when the server says it is idle (or its line closed). Observers run on
// the session's thread, one at a time, in arrival order; the events also
// go to a queue the application reads with nextEvent when no callback takes
// them. An observer must not wait on an operation (it would wait for its
// own thread): such a call fails at once with Failure::Kind::Usage.
//
// In the session's event-loop mode (Provider::start) no thread of the
// library runs: the application polls session().descriptor() for
// session().wanted() until Provider::deadline() and calls Provider::step().
// The operations then take a callback, told the outcome on the loop's
// thread at the step that reads the answer; nothing waits, and the forms
// that wait fail at once with Failure::Kind::Usage. With the session's own
// thread the callback is told before the operation returns.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/PlexorClient.h"

namespace plexorclient {

class Line;
class Call;
class CallModel;

// An operation's result: its value, or the failure.
template <class T = void>
class Outcome {
public:
    Outcome(T value) : mValue(std::move(value)) {}
    Outcome(Failure failure) : mFailure(std::move(failure)) {}
    explicit operator bool() const { return !mFailure && mValue.has_value(); }
    const T& value() const { return *mValue; }
    const T& operator*() const { return *mValue; }
    const T* operator->() const { return &*mValue; }
    const Failure& failure() const { return mFailure; }

private:
    std::optional<T> mValue;
    Failure mFailure;
};
template <>
class Outcome<void> {
public:
    Outcome() = default;
    Outcome(Failure failure) : mFailure(std::move(failure)) {}
    explicit operator bool() const { return !mFailure; }
    const Failure& failure() const { return mFailure; }

private:
    Failure mFailure;
};

// An operation's callback.
template <class T = void>
using Done = std::function<void(Outcome<T>)>;

// One party of a call as the events name it.
struct Party {
    std::string number;
    std::string name;
    bool operator==(const Party&) const = default;
};
struct Parties {
    Party calling;
    Party called;
    Party originalCalled;
    Party lastRedirecting;
    bool operator==(const Parties&) const = default;
};

// A device of the user's, as the enumeration at login and the device
// events tell it.
struct DeviceInfo {
    std::string name;
    std::vector<std::string> lines;   // the numbers of its lines
    bool inService = false;           // registered at its node
    bool linesListed = false;         // the server listed its lines (it refuses a device it does not know yet)
};

// What the model tells the application, in arrival order.
struct ModelEvent {
    enum class Kind {
        NewCall,        // a call appeared on an opened line (new, or listed at the open)
        CallState,      // a call's state changed (state, previous)
        CallEnded,      // a call ended (cause); its object stays with its last state
        CallChanged,    // parties, global call handle or conference membership changed
        LineReady,      // the line's existing calls are listed
        LineService,    // an opened line went in or out of service (inService, cause)
        LineClosed,     // the server closed an opened line (cause)
        DeviceService,  // a device of the provider registered or left (inService)
        DeviceAdded,
        DeviceRemoved,
        // The server was lost: the provider (no line, no call), then each of
        // its calls, is suspended; its lines go out of service.
        Suspended,
        // Logged in to another server, the lines opened there again and
        // their calls reconciled (unopened: those that could not be).
        Resumed,
    };
    Kind kind = Kind::CallState;
    EventInfo info;                  // sequence, receive time, line or device it concerns
    std::shared_ptr<Line> line;      // the opened line, when the event is a line's
    std::shared_ptr<Call> call;      // the call, when the event is a call's
    std::string device;              // the device's name
    CtiCallState state = CtiUnknownState;
    CtiCallState previous = CtiUnknownState;
    bool inService = false;
    uint32_t cause = 0;
    std::shared_ptr<const CCtiApiObject> wire;   // the server's event behind it
    struct Unopened {
        std::string device;
        std::string line;
        uint32_t code = 0;   // the server's result code
        std::string text;
    };
    std::vector<Unopened> unopened;
    size_t server = 0;       // Suspended, Resumed: the place in the list of servers
    // The provider's Suspended: cause is the Failure::Kind of the loss, or
    // Failure::Kind::None when the library leaves for the primary on its
    // own (options' fallBack).
};
const char* modelEventName(ModelEvent::Kind kind);

// A call on an opened line. The object lives as long as the application or
// its line holds it; after its end it keeps its last state and cause.
class Call : public std::enable_shared_from_this<Call> {
public:
    std::shared_ptr<Line> line() const;
    CCtiApiCallHandle handle() const;
    CCtiApiGlobalCallHandle globalHandle() const;
    CtiCallState state() const;
    Parties parties() const;
    CtiCallOrigin origin() const;
    CtiCallReason reason() const;
    bool ended() const;
    // The cause the server gave with the call's end (CtiCallStateChangeCause
    // values; kLineClosedCause when its line closed under it).
    uint32_t endCause() const;
    static constexpr uint32_t kLineClosedCause = 0xFFFF0001;
    // Its server was lost and the next one did not list it.
    static constexpr uint32_t kServerLostCause = 0xFFFF0002;
    // Its server was lost and the session not yet resumed on another.
    bool suspended() const;
    // The other parties when the call is in a conference (empty when not).
    bool inConference() const;
    std::vector<Party> conferenceParties() const;

    Outcome<> answer();
    Outcome<> hold();
    Outcome<> retrieve();
    Outcome<> drop();
    // A consult call to the number, then the transfer (conference) completed
    // with it once it is answered or rings (within the time-out).
    Outcome<> transfer(const std::string& to);
    Outcome<> conference(const std::string& to);
    // Completed with a call already up on the same line.
    Outcome<> transfer(const Call& consult);
    Outcome<> conference(const Call& other);
    // A consult call kept for the application to complete later.
    Outcome<std::shared_ptr<Call>> consult(const std::string& to, bool forConference = false);
    Outcome<> redirect(const std::string& to);
    // Parks the call; the number it waits at.
    Outcome<std::string> park();
    // Keys 0-9, A-D, *, # and +.
    Outcome<> dtmf(const std::string& digits);

    // The same with a callback (the event-loop mode's forms).
    void answer(Done<> done);
    void hold(Done<> done);
    void retrieve(Done<> done);
    void drop(Done<> done);
    void redirect(const std::string& to, Done<> done);
    void dtmf(const std::string& digits, Done<> done);
    void consult(const std::string& to, bool forConference, Done<std::shared_ptr<Call>> done);
    void transfer(const Call& consult, Done<> done);
    void conference(const Call& other, Done<> done);

    // Until the call is in the state or passes through it (true), or ended
    // in another, or the time-out passed (false).
    bool waitFor(CtiCallState state, std::chrono::milliseconds timeout) const;
    bool waitForEnd(std::chrono::milliseconds timeout) const;

private:
    friend class CallModel;
    friend class Line;
    struct Token {};

public:
    Call(Token, CallModel& model, std::weak_ptr<Line> line, CCtiApiCallHandle handle);

private:
    CallModel& mModel;
    std::weak_ptr<Line> mLine;
    // Guarded by the model's lock.
    CCtiApiCallHandle mHandle;
    CCtiApiGlobalCallHandle mGlobal;
    CtiCallState mState = CtiUnknownState;
    CtiCallOrigin mOrigin = CtiCallOrigin_Unavailable;
    CtiCallReason mReason = CtiReasonDirectCall;
    Parties mParties;
    std::vector<Party> mConference;
    bool mEnded = false;
    uint32_t mEndCause = 0;
    bool mAnnounced = false;
    bool mSuspended = false;
    bool mListed = false;   // by the server the session resumed on
    // The states it has been in (a bit each), and the number of its state
    // changes when it last entered each.
    uint32_t mStatesSeen = 0;
    uint64_t mSerial = 0;   // its place among the line's calls, once announced
    uint64_t mChanges = 0;
    uint64_t mEnteredAt[32] = {};
    void enter(CtiCallState state);
    bool hasBeenIn(CtiCallState state) const { return state < 32 && (mStatesSeen >> state & 1); }
};

// A line the application opened.
class Line : public std::enable_shared_from_this<Line> {
public:
    const std::string& device() const { return mDevice; }
    const std::string& number() const { return mNumber; }
    // Its handle on the server the session is logged in to.
    CCtiApiLineHandle handle() const;
    bool isOpen() const;
    // Its server was lost and the line not yet opened again on another.
    bool suspended() const;
    bool inService() const;
    // Its existing calls have been listed (ExistingCallCompletedEvent).
    bool ready() const;
    bool waitReady(std::chrono::milliseconds timeout) const;
    // The calls not ended, oldest first.
    std::vector<std::shared_ptr<Call>> calls() const;
    // The next call that appears on the line from now; with a state, the
    // newest call of the line that is or has been in it (Offering: one that
    // rang); within the time-out, null when none.
    std::shared_ptr<Call> waitForCall(std::chrono::milliseconds timeout,
                                      std::optional<CtiCallState> state = std::nullopt) const;

    // A call to the number: the new call.
    Outcome<std::shared_ptr<Call>> dial(const std::string& number);
    // Picks up a call ringing in the line's pickup group (or the group
    // given): the call it becomes on this line.
    Outcome<std::shared_ptr<Call>> pickup(const std::string& group = "");
    // Takes back the call parked at the number: the call on this line.
    Outcome<std::shared_ptr<Call>> unpark(const std::string& parkNumber);
    // Forwards every call to the number; "" clears the forwarding.
    Outcome<> forward(const std::string& to);
    Outcome<> close();
    // The same with a callback (the event-loop mode's forms).
    void dial(const std::string& number, Done<std::shared_ptr<Call>> done);
    void close(Done<> done);

    // New calls of this line, on the session's thread.
    void onNewCall(std::function<void(const std::shared_ptr<Call>&, const ModelEvent&)> observer);

private:
    friend class CallModel;
    struct Token {};

public:
    Line(Token, CallModel& model, std::string device, std::string number, CCtiApiLineHandle handle);

private:
    CallModel& mModel;
    const std::string mDevice;
    const std::string mNumber;
    // Guarded by the model's lock.
    CCtiApiLineHandle mHandle;
    bool mOpen = true;
    bool mSuspended = false;
    bool mReopening = false;      // opened again, its calls being listed
    bool mAwaitingHandle = false; // its open again not yet answered
    bool mInService = true;
    bool mReady = false;
    // The filter it was opened with, when more than the model's: opened again with it.
    std::optional<CCtiApiLineEventFilter> mFilter;
    std::vector<std::shared_ptr<Call>> mCalls;
    uint64_t mCallsSeen = 0;
    std::function<void(const std::shared_ptr<Call>&, const ModelEvent&)> mOnNewCall;
};

// The logged-in session as a provider of devices, lines and calls.
class Provider {
public:
    Provider();
    ~Provider();
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    // Logs in and lists the user's devices and their lines (by the
    // enumeration: options.oldDeviceLineFetch is taken as set).
    bool open(const Options& options, const Credentials& login);
    // The same in the session's event-loop mode: the connection begun,
    // opened told once the login ended and the devices are listed (a
    // failure: the login's). False when the connection could not begin.
    // With options' failover a lost server is recovered from as with the
    // library's threads, at the steps: the Suspended and Resumed events,
    // the tries of the list and their pauses as deadline()s, failure()
    // none meanwhile; a refused login there ends the session.
    bool start(const Options& options, const Credentials& login, std::function<void(const Failure&)> opened);
    // The event-loop mode's step: the session's, the recovery's, then the
    // waits of the model that are over (a line's open waiting for its calls).
    void step();
    // When step() is due at the latest.
    Clock::time_point deadline() const;
    void close();
    bool isOpen() const;
    Failure failure() const;
    const SessionInfo& info() const;
    // The wire-level session beneath (its requests; its events are the
    // model's).
    Session& session();
    // Its server lost, not yet resumed on another.
    bool suspended() const;

    std::vector<DeviceInfo> devices() const;
    std::optional<DeviceInfo> device(const std::string& name) const;
    // Opens the line with the filter bits the model needs (and those given)
    // and waits, within the time-out, until its existing calls are listed;
    // a line out of service is returned not ready.
    Outcome<std::shared_ptr<Line>> openLine(const std::string& device, const std::string& number);
    // The lines (device, number) opened as openLine opens one, pipelined
    // (options' opensInFlight unanswered at once), each then awaited until
    // ready within the time-out: their outcomes in the order given.
    std::vector<Outcome<std::shared_ptr<Line>>> openLines(const std::vector<std::pair<std::string, std::string>>& lines);
    // The same with a callback: told the line once its calls are listed, it
    // closed, or the time-out passed (then not ready). The line's filter has
    // the model's bits and those of more (for an application that passes
    // the server's events on).
    void openLine(const std::string& device, const std::string& number, Done<std::shared_ptr<Line>> done,
                  const CCtiApiLineEventFilter* more = nullptr);
    // A wire request beside the operations, its answer to the callback (in
    // the event-loop mode at a step; an ended session tells it at once).
    void request(CCtiApiObject_Request& request, Session::AnswerCallback answered);
    // The user's devices and their lines listed again; done told after.
    void listDevices(std::function<void()> done);
    std::vector<std::shared_ptr<Line>> lines() const;
    std::shared_ptr<Line> line(const std::string& number) const;

    // Every model event on the session's thread instead of the queue; null:
    // the queue.
    void onEvent(std::function<void(const ModelEvent&)> callback);
    // Observers of any call's state changes and of line and device service,
    // on the session's thread, before the callback or the queue.
    void onCallState(std::function<void(const ModelEvent&)> observer);
    void onService(std::function<void(const ModelEvent&)> observer);
    // Each server event as it came, once the model has applied it, on the
    // session's thread, before the model's observers hear what it changed
    // (for an application that passes the server's events on).
    void onServerEvent(std::function<void(const EventInfo&, const CCtiApiObject&)> observer);
    // The next model event from the queue; none when none came in time.
    std::optional<ModelEvent> nextEvent(std::chrono::milliseconds timeout);

private:
    std::unique_ptr<CallModel> mModel;
};

}  // namespace plexorclient
