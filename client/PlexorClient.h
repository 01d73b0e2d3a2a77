#pragma once
// Plexor's client library: one logged-in session with the server over QBE.
//
//   plexorclient::Options o;              // host, port, TLS files, time-out
//   plexorclient::Session s;
//   if (!s.open(o, {"ctiapp", password})) std::cerr << s.failure().text;
//   CCtiApiLineOpenRequest open;  open.mDeviceName = "SEP000000001001"; open.mLineName = "1001";
//   auto answer = s.call<CCtiApiLineOpenResponse>(open);
//   if (!answer) std::cerr << answer.failure().text;
//   while (auto event = s.nextEvent(std::chrono::seconds(5))) ...
//
// Requests are the API objects of CtiInterface/ with a request id the
// session gives; answers are the response objects, or a failure with the
// server's code and text. Heartbeats go out on the interval the login
// agreed while the application waits. Events arrive in order, to a queue or
// a callback. A closed connection, a silent server or a frame that breaks
// its layout ends the session with a failure that says which; every wait
// ends by its time-out.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CtiInterface/CtiApiObjects.h"

namespace plexorclient {

class AnswerBook;
class ClientTransport;

using Clock = std::chrono::steady_clock;

struct TlsFiles {
    std::string caFile;     // PEM; the server's chain is verified against it
    std::string certFile;   // PEM; empty: no client certificate
    std::string keyFile;
};

// One server of the list a session may log in to.
struct Server {
    std::string host = "127.0.0.1";
    unsigned port = 2748;
    bool tls = false;
    TlsFiles tlsFiles;
};

// "host[:port],..." (an IPv6 address in brackets) as servers with the TLS
// choice left to the caller; false with the error on a malformed item.
bool parseServers(const std::string& text, unsigned defaultPort, std::vector<Server>& servers, std::string& error);

struct Options {
    std::string host = "127.0.0.1";
    unsigned port = 2748;
    bool tls = false;
    TlsFiles tlsFiles;
    // The servers in order, the primary first; the session logs in to the
    // first that answers. Empty: the one above.
    std::vector<Server> servers;
    // When the server is lost the library logs in to the next server of the
    // list and opens there again what the application had open (off: the
    // session ends): the call model with its calls reconciled, a session
    // alone with its own suspended and resumed events.
    bool failover = false;
    // The longest pause between two rounds of the list (the first pause is
    // a tenth of it, doubling); none before the first try on another server.
    std::chrono::milliseconds failoverBackoff{5000};
    // Once on another server, the call model (or a session alone) logs in to
    // the primary again when it answers a login and no call is up on the
    // session (off: it stays where it is); the primary is tried every
    // fallBackEvery.
    bool fallBack = false;
    std::chrono::milliseconds fallBackEvery{30000};
    // The opens a recovery keeps in flight at once (Session::requestAll).
    size_t opensInFlight = 32;
    // Every wait: the connection, each answer, the login.
    std::chrono::milliseconds timeout{10000};
    // The heartbeat interval asked for at login, in seconds (the server
    // clamps it to its own bounds).
    unsigned heartbeatSeconds = 30;
    std::string applicationName = "plexor-client";
    // Devices and lines listed by the enumeration requests (the old fetch)
    // rather than by the events of the new one.
    bool oldDeviceLineFetch = false;
    // The provider's event filter words: devices registering and leaving.
    CCtiApiProviderEventFilter providerFilter{true, true, false, false, false, false, true};
};

struct Credentials {
    std::string user;
    std::string password;
};

// Why a request or the session failed.
struct Failure {
    enum class Kind {
        None,
        Refused,            // the server answered with a failure code
        TimedOut,           // no answer within the time-out
        Closed,             // the connection ended (the server closed it, or it failed)
        Silent,             // no heartbeat from the server within two intervals
        BadFrame,           // a frame broke its layout
        Connect,            // the address did not answer, or TLS failed
        Login,              // the login was refused
        NotOpen,            // no session
        Usage,              // a call the library cannot do where it was made
    };
    Kind kind = Kind::None;
    uint32_t code = 0;      // the server's result code, when it gave one
    std::string text;
    explicit operator bool() const { return kind != Kind::None; }
    // The server's name for the code ("" when there is none).
    const char* name() const;
};
// The server's name for a result code ("" when unknown).
const char* resultName(uint32_t code);

// What the library says of an event beside the wire object: the session's
// sequence number (1 for the first event of a session, one more for each),
// the time it was received, and the line or device it concerns by handle
// and by the names the application opened it with (empty when none).
struct EventInfo {
    uint64_t sequence = 0;
    std::chrono::system_clock::time_point received;
    CCtiApiLineHandle line;
    CCtiApiDeviceHandle device;
    std::string deviceName;
    std::string lineName;
};
// The library's own word on a session that recovers by itself (options'
// failover, no call model): its server lost, then the session resumed on
// another with what the application had open opened there again.
struct SessionChange {
    enum class Kind { Suspended, Resumed };
    Kind kind = Kind::Suspended;
    Failure cause;          // Suspended: why the server was lost (none: leaving for the primary)
    size_t server = 0;      // the place in the list of the server lost, or resumed on
    // Each line and device opened again, by its names (a device's line
    // empty), with its handle on the lost server and on this one. The new
    // server's existing-call events of each line come before the resumption.
    struct Reopened {
        std::string device;
        std::string line;
        CCtiApiLineHandle lineWas, lineNow;
        CCtiApiDeviceHandle deviceWas, deviceNow;
    };
    std::vector<Reopened> reopened;
    // Those the new server refused, closed for the application with its code.
    struct Unopened {
        std::string device;
        std::string line;
        uint32_t code = 0;
        std::string text;
    };
    std::vector<Unopened> unopened;
};

// An event as the server sent it, in its envelope, or the library's own.
struct Envelope {
    EventInfo info;
    std::unique_ptr<CCtiApiObject> event;
    std::shared_ptr<const SessionChange> change;
    explicit operator bool() const { return event != nullptr || change != nullptr; }
};

// An answer: the response object, or the failure.
template <class R>
class Result {
public:
    Result(std::unique_ptr<CCtiApiObject> object, Failure failure)
        : mObject(std::move(object)), mFailure(std::move(failure))
    {
    }
    explicit operator bool() const { return !mFailure && mObject; }
    const R& operator*() const { return static_cast<const R&>(*mObject); }
    const R* operator->() const { return static_cast<const R*>(mObject.get()); }
    const Failure& failure() const { return mFailure; }
    const CCtiApiObject* object() const { return mObject.get(); }
    std::unique_ptr<CCtiApiObject> release() { return std::move(mObject); }

private:
    std::unique_ptr<CCtiApiObject> mObject;
    Failure mFailure;
};

// What the login agreed.
struct SessionInfo {
    std::string serverVersion;
    uint32_t providerId = 0;
    unsigned heartbeatSeconds = 0;
    uint32_t controllableDevices = 0;
};

class Session {
public:
    using EventCallback = std::function<void(std::unique_ptr<CCtiApiObject>)>;
    using EnvelopeCallback = std::function<void(Envelope)>;

    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Connects, initialises the provider and logs in with the protected
    // form; false with failure() saying which step failed.
    bool open(const Options& options, const Credentials& login);
    // Closes the provider (answered within the time-out) and the connection.
    void close();
    bool isOpen() const;
    const SessionInfo& info() const { return mInfo; }
    const Options& options() const { return mOptions; }
    // The session's end, or the last open's failure.
    Failure failure() const;

    // Sends the request under a request id of the session's and waits for
    // its answer; a failure response becomes a Refused failure with its code
    // and text. The request's id member is set.
    Result<CCtiApiObject> request(CCtiApiObject_Request& request);
    Result<CCtiApiObject> request(CCtiApiObject_Request& request, std::chrono::milliseconds timeout);
    template <class R>
    Result<R> call(CCtiApiObject_Request& r)
    {
        return typed<R>(request(r));
    }
    template <class R>
    Result<R> call(CCtiApiObject_Request& r, std::chrono::milliseconds timeout)
    {
        return typed<R>(request(r, timeout));
    }

    // The next event, in arrival order; null when none came in time or the
    // session ended (failure() says which). The library's own events are
    // read with nextEnvelope (or onEnvelope); these leave them queued.
    std::unique_ptr<CCtiApiObject> nextEvent(std::chrono::milliseconds timeout);
    // The next event that matches; those before it stay queued in order.
    std::unique_ptr<CCtiApiObject> awaitEvent(const std::function<bool(const CCtiApiObject&)>& match,
                                              std::chrono::milliseconds timeout);
    // Events go to the callback, on the session's own thread, instead of the
    // queue (those queued already are handed over first, on that thread);
    // null: the queue. Switching waits for a callback in progress, so no
    // two events are ever handled at once.
    void onEvent(EventCallback callback);
    // The same with each event in its envelope.
    Envelope nextEnvelope(std::chrono::milliseconds timeout);
    Envelope awaitEnvelope(const std::function<bool(const CCtiApiObject&)>& match, std::chrono::milliseconds timeout);
    void onEnvelope(EnvelopeCallback callback);
    // True on the thread that delivers the events.
    bool onSessionThread() const;
    // Answers no request was waiting for since the open: a second answer to
    // a request, one after its wait ended, or one under an id never sent.
    // They are dropped; a server answers each request exactly once.
    uint64_t strayAnswers() const;
    // Ends the session when idle for the time-out (for tests of a silent
    // server): no heartbeats go out.
    void stopHeartbeats() { mHeartbeats = false; }

    // The list of servers the options name, in order.
    std::vector<Server> servers() const;
    // The place in that list of the server the session logged in to.
    size_t server() const;
    // Told on the session's thread when the server is lost (closed, silent
    // or a broken frame), not when the application closes.
    void onLost(std::function<void(const Failure&)> lost);
    // Logs in again with the same options, trying the servers of the list
    // once round from the one at first; false with failure() when none did.
    bool reopen(const Credentials& login, size_t first);
    // Its server lost, the session recovering by itself (options' failover
    // with no onLost observer): isOpen() false, failure() none, requests
    // refused at once, until the Resumed change.
    bool suspended() const;
    // Sends the requests with at most inFlight of them unanswered at once
    // and waits for every answer (each within the time-out): the results in
    // the requests' order; a lost server ends those unanswered.
    std::vector<Result<CCtiApiObject>> requestAll(const std::vector<CCtiApiObject_Request*>& requests,
                                                  size_t inFlight);

    // ---- The event-loop mode, for an application with a loop of its own:
    // no thread of the library runs. start() begins the connection; the
    // application waits until descriptor() is ready for wanted() (poll's
    // POLLIN, POLLOUT) or deadline() has come, and calls step(). A step
    // never blocks: it connects, shakes hands (TLS), logs in, sends the
    // requests and heartbeats, reads what came, hands the events to the
    // callback (onEnvelope, on the caller's thread) or the queue
    // (nextEnvelope with no wait), the answers to their callbacks, and ends
    // what is overdue. opened is told how the login ended; after the end,
    // every answer still awaited is told the session's failure. The host is
    // resolved at start (an address resolves without a wait). With a list
    // of servers the session logs in to the first that answers: a login
    // that fails for any cause but a refusal goes on at the next one.
    using AnswerCallback = std::function<void(Result<CCtiApiObject>)>;
    bool start(const Options& options, const Credentials& login, std::function<void(const Failure&)> opened);
    // The same again with the session's options, from the list's server at
    // first round the list (a recovery's login after a loss).
    bool restart(const Credentials& login, size_t first, std::function<void(const Failure&)> opened);
    int descriptor() const;
    short wanted() const;
    Clock::time_point deadline() const;
    void step();
    // The request sent at the next step; its answer to the callback.
    void request(CCtiApiObject_Request& request, AnswerCallback answered);

    // The answer as the response class R, or a BadFrame failure when the
    // server answered with another class.
    template <class R>
    static Result<R> typed(Result<CCtiApiObject> r)
    {
        Failure f = r.failure();
        std::unique_ptr<CCtiApiObject> o = r.release();
        if (!f && (!o || o->mApiObjectID != R::kApiObjectID)) {
            f.kind = Failure::Kind::BadFrame;
            f.text = std::string("the answer is a ") + (o ? o->apiObjectName() : "nothing") + ", not a " +
                     R::kApiObjectName;
            o.reset();
        }
        return Result<R>(std::move(o), f);
    }

private:
    bool fail(Failure::Kind kind, std::string text, uint32_t code = 0);
    void closeConnection();
    // The recovery of a session alone (SessionRecovery.cpp).
    void startRecovery(const Credentials& login);
    void stopRecovery();
    void recover();
    bool reopenAll();
    bool onRecoveryThread() const;
    // What the application opens and closes, kept for a recovery. Lock held.
    void track(const CCtiApiObject_Request& request, uint32_t id);
    void tracked(const CCtiApiObject& object, uint32_t pdu);
    // The loss told once, as a Suspended change; the recovery woken. Lock held.
    void suspend(const Failure& why);
    void pushResumed();
    Envelope takeEnvelope(const std::function<bool(const Envelope&)>& match, std::chrono::milliseconds timeout);
    void reset(const Options& options, bool loop);
    bool login(const Credentials& login);
    bool connectTo(const Server& server, const Credentials& login);
    void run();
    uint32_t enqueue(CCtiApiObject_Request& request, Failure& failure);
    Result<CCtiApiObject> settle(uint32_t id, const char* name, std::chrono::milliseconds timeout);
    // The login's steps, shared by both modes.
    CCtiApiProviderInitRequest initRequest() const;
    Failure openRequest(const CCtiApiProviderInitResponse& init, const Credentials& login,
                        CCtiApiProviderOpenRequest& open) const;
    static bool isOpenOutcome(const CCtiApiObject& event, uint32_t requestId);
    Failure opened(const CCtiApiObject& outcome, const CCtiApiProviderInitResponse& init);
    // The frames there are, read without a wait and delivered; false when
    // the session ended. A heartbeat into the outbox when one is due, and
    // the end of a server silent for too long.
    bool readFrames();
    void heartbeat(Clock::time_point now, std::deque<std::string>& outbox);
    bool silent(Clock::time_point now);
    // The event-loop mode's steps.
    void loopEnd();
    void loopLogin();
    bool loopConnect();
    bool loopBegin(const Credentials& login, size_t first, std::function<void(const Failure&)> opened);
    bool nextServer();
    void hangUp(const Failure& why, bool ended);
    void end(Failure::Kind kind, std::string text, uint32_t code = 0);
    void deliver(std::unique_ptr<CCtiApiObject> object, uint32_t pdu);
    void drain(std::unique_lock<std::mutex>& lock);
    EventInfo describe(const CCtiApiObject& event) const;
    bool send(const CCtiApiObject& object);
    void wake();

    Options mOptions;
    SessionInfo mInfo;
    const std::unique_ptr<ClientTransport> mTransport;
    std::thread mThread;
    int mWake[2] = {-1, -1};

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<std::string> mOutbox;
    const std::unique_ptr<AnswerBook> mAnswers;
    std::deque<Envelope> mEvents;
    EnvelopeCallback mCallback;
    bool mInCallback = false;
    uint64_t mSequence = 0;
    // The names of the opened lines and devices by handle, and of the opens
    // waiting for their answers by request id.
    struct Names {
        std::string device;
        std::string line;
        std::shared_ptr<const CCtiApiObject_Request> request;   // the open as sent
    };
    std::map<uint32_t, Names> mOpening;
    std::map<std::pair<uint32_t, uint32_t>, Names> mLineNames;
    std::map<std::pair<uint32_t, uint32_t>, std::string> mDeviceNames;
    Failure mEnded;
    bool mRunning = false;
    bool mStop = false;
    // The application (or a new login) closes the session: its end is no loss.
    bool mLeaving = false;
    bool mHeartbeats = true;
    uint32_t mNextRequestId = 1;
    // One more at each login: a request sent under an earlier one was lost
    // with its server.
    uint64_t mEpoch = 0;
    size_t mServer = 0;
    std::function<void(const Failure&)> mOnLost;
    // The recovery's state: the lines and devices open by handle, the
    // closes awaiting their answers, the thread, the login it keeps, the
    // reopened lines whose calls are still being listed.
    using Key = std::pair<uint32_t, uint32_t>;
    std::map<Key, Names> mOpenLines, mOpenDevices;
    struct Closing {
        bool line;
        Key key;
    };
    std::map<uint32_t, Closing> mClosing;
    // A line's filter changes awaiting their answers: the filter it gets.
    std::map<uint32_t, std::pair<Key, CCtiApiLineEventFilter>> mRefiltering;
    std::thread mRecovery;
    std::condition_variable mRecoveryWake;
    Credentials mRecoveryLogin;
    bool mRecoveryOn = false;
    bool mRecoveryStop = false;
    bool mRecovering = false;
    bool mLost = false;
    bool mFreshLoss = false;
    struct Reopen {
        Key was;
        bool line;
        Names names;
    };
    std::vector<Reopen> mToReopen;
    std::set<uint32_t> mReopenIds;
    std::set<Key> mListing;
    std::shared_ptr<SessionChange> mPendingResume;
    // Owned by the thread that reads and writes the connection.
    Clock::time_point mLastSent, mLastHeard;

    // The event-loop mode's state, the caller's thread's alone.
    enum class Phase { Connecting, Login, Open };
    struct Waiting {
        AnswerCallback answered;
        Clock::time_point deadline;
        const char* name;
        std::chrono::milliseconds timeout;
        Failure refused;    // refused before it was sent
    };
    bool mLoop = false;
    // Written by the loop's thread, read by isOpen on any thread.
    std::atomic<Phase> mPhase{Phase::Open};
    bool mWantWrite = false;
    std::string mPending;
    std::map<uint32_t, Waiting> mWaiting;   // guarded by mMutex
    std::function<void(const Failure&)> mOnOpen;
    Credentials mLogin;
    Credentials mRoundLogin;   // for the next server of the list, until one is open
    size_t mLoopServer = 0;    // the place in the list of the server being tried
    size_t mLoopTries = 0;     // the servers tried before it in this round
    Server mLoopTarget;        // that server
    std::unique_ptr<CCtiApiProviderInitResponse> mInit;
    uint32_t mOpenId = 0;
    Clock::time_point mStarted;
    std::thread::id mStepper;
};

}  // namespace plexorclient
