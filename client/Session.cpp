#include <pthread.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

#include "client/AnswerBook.h"
#include "client/ClientObjects.h"
#include "client/ClientTransport.h"
#include "client/SessionText.h"
#include "qbe/QbeClientCodec.h"

namespace plexorclient {

using namespace sessiontext;


bool Session::fail(Failure::Kind kind, std::string text, uint32_t code)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mEnded) mEnded = Failure{kind, code, std::move(text)};
    }
    closeConnection();
    return false;
}

const char* Failure::name() const { return resultName(code); }

Failure Session::failure() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mRecovering && !onRecoveryThread()) return Failure();
    return mEnded;
}

bool Session::isOpen() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRunning && !mEnded && !mRecovering && (!mLoop || mPhase == Phase::Open);
}

Session::Session() : mTransport(std::make_unique<ClientTransport>()), mAnswers(std::make_unique<AnswerBook>()) {}

Session::~Session() { close(); }

// A fresh start: the last session's state gone, the options in force.
void Session::reset(const Options& options, bool loop)
{
    closeConnection();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEnded = Failure();
        mStop = false;
        *mAnswers = AnswerBook();
        mOutbox.clear();
        // A recovery keeps what the application has not read, and counts on.
        if (!mRecovering) {
            mEvents.clear();
            mSequence = 0;
            mOpenLines.clear();
            mOpenDevices.clear();
        }
        mClosing.clear();
        mRefiltering.clear();
        mReopenIds.clear();
        mListing.clear();
        mOpening.clear();
        mLineNames.clear();
        mDeviceNames.clear();
        mWaiting.clear();
        mLeaving = false;
        ++mEpoch;
    }
    // A login again keeps the options it had.
    if (&options != &mOptions) mOptions = options;
    mInfo = SessionInfo();
    mLoop = loop;
    mPhase = loop ? Phase::Connecting : Phase::Open;
}

std::vector<Server> Session::servers() const
{
    if (!mOptions.servers.empty()) return mOptions.servers;
    return {Server{mOptions.host, mOptions.port, mOptions.tls, mOptions.tlsFiles}};
}

size_t Session::server() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mServer;
}

void Session::onLost(std::function<void(const Failure&)> lost)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mOnLost = std::move(lost);
}

bool Session::open(const Options& options, const Credentials& credentials)
{
    stopRecovery();
    if (&options != &mOptions) mOptions = options;
    if (!reopen(credentials, 0)) return false;
    bool observed;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        observed = static_cast<bool>(mOnLost);
    }
    // The call model, observing the loss, recovers in its own way.
    if (mOptions.failover && !observed) startRecovery(credentials);
    return true;
}

// The first server from the one at first that logs in; a refused login is
// refused by every server of the cluster, so the round ends there.
bool Session::reopen(const Credentials& credentials, size_t first)
{
    const std::vector<Server> list = servers();
    for (size_t n = 0; n < list.size(); ++n) {
        const size_t at = (first + n) % list.size();
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mServer = at;
        }
        if (connectTo(list[at], credentials)) return true;
        if (failure().kind == Failure::Kind::Login) return false;
    }
    return false;
}

bool Session::connectTo(const Server& server, const Credentials& credentials)
{
    reset(mOptions, false);
    std::string error;
    if (!mTransport->connect(server.host, server.port, server.tls ? &server.tlsFiles : nullptr,
                            Clock::now() + mOptions.timeout, error))
        return fail(Failure::Kind::Connect, server.host + ":" + std::to_string(server.port) + ": " + error);
    if (pipe2(mWake, O_CLOEXEC | O_NONBLOCK) != 0) return fail(Failure::Kind::Connect, std::strerror(errno));
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRunning = true;
    }
    mThread = std::thread([this] { run(); });
    // Named, so that a look at the process tells the library's thread apart.
    pthread_setname_np(mThread.native_handle(), "plexor-session");
    return login(credentials);
}

void Session::close()
{
    stopRecovery();
    closeConnection();
}

void Session::closeConnection()
{
    if (mLoop) {
        // Said once without a wait: the server ends the provider either way.
        if (isOpen()) {
            CCtiApiProviderCloseRequest bye;
            Failure ignored;
            if (enqueue(bye, ignored)) {
                std::lock_guard<std::mutex> lock(mMutex);
                for (const std::string& bytes : mOutbox) mPending += bytes;
                mOutbox.clear();
            }
            std::string error;
            mTransport->writeSome(mPending, error);
        }
        end(Failure::Kind::NotOpen, "the session is closed");
        loopEnd();
        return;
    }
    bool running;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        running = mRunning && !mEnded && mInfo.providerId != 0;
        mLeaving = true;
    }
    if (running) {
        CCtiApiProviderCloseRequest bye;
        request(bye, std::min(mOptions.timeout, std::chrono::milliseconds(3000)));
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    wake();
    if (mThread.joinable()) mThread.join();
    mTransport->close();
    for (int& fd : mWake) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mRunning = false;
    mInfo.providerId = 0;
    if (!mEnded) mEnded = Failure{Failure::Kind::NotOpen, 0, "the session is closed"};
    mChanged.notify_all();
}

void Session::wake()
{
    if (mWake[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] const ssize_t n = ::write(mWake[1], &b, 1);
    }
}

bool Session::send(const CCtiApiObject& object)
{
    static_assert(sizeof(CCtiInterfaceMsgBuffer) < 20000);
    auto buffer = std::make_unique<CCtiInterfaceMsgBuffer>();
    if (QbeClientCodec::buildRequest(*buffer, object) != QbeResult::kOk) return false;
    std::lock_guard<std::mutex> lock(mMutex);
    mOutbox.emplace_back(reinterpret_cast<const char*>(buffer->mBuffer), buffer->mMsgSize);
    return true;
}

Result<CCtiApiObject> Session::request(CCtiApiObject_Request& r) { return request(r, mOptions.timeout); }

uint64_t Session::strayAnswers() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mAnswers->strays();
}

// The request under a new id, in the outbox; its id, or 0 with the failure.
uint32_t Session::enqueue(CCtiApiObject_Request& r, Failure& failure)
{
    uint32_t id;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mRecovering && !onRecoveryThread()) {
            failure = Failure{Failure::Kind::Closed, 0,
                              std::string("the server was lost: the session is suspended, the ") + r.apiObjectName() +
                                  " not sent"};
            return 0;
        }
        if (!mRunning || mEnded) {
            failure = mEnded ? mEnded : Failure{Failure::Kind::NotOpen, 0, "no session is open"};
            return 0;
        }
        id = mNextRequestId++;
        mAnswers->expect(id);
        track(r, id);
    }
    r.mApiRequestID = id;
    if (!send(r)) {
        std::lock_guard<std::mutex> lock(mMutex);
        mAnswers->take(id);
        mOpening.erase(id);
        mClosing.erase(id);
        mRefiltering.erase(id);
        mReopenIds.erase(id);
        failure = Failure{Failure::Kind::BadFrame, 0, std::string("the library cannot send a ") + r.apiObjectName()};
        return 0;
    }
    return id;
}

// The wait for the id ends: its answer as the result (a failure response as
// a refusal), or why there is none. Lock held.
Result<CCtiApiObject> Session::settle(uint32_t id, const char* name, std::chrono::milliseconds timeout)
{
    std::unique_ptr<CCtiApiObject> answer = mAnswers->take(id);
    mOpening.erase(id);
    if (!answer) {
        if (mEnded) return {nullptr, mEnded};
        return {nullptr, Failure{Failure::Kind::TimedOut, 0,
                                 std::string("no answer to the ") + name + " within " + seconds(timeout)}};
    }
    const auto* response = dynamic_cast<const CCtiApiObject_Response*>(answer.get());
    const bool generic = answer->mApiObjectID == CtiApiObjectID_GenericFailureResponse;
    if (generic || (response && response->mApiResult != 0)) {
        const uint32_t code = response ? response->mApiResult : 0;
        Failure refused{Failure::Kind::Refused, code, refusalText(*answer, code)};
        return {std::move(answer), std::move(refused)};
    }
    return {std::move(answer), Failure()};
}

Result<CCtiApiObject> Session::request(CCtiApiObject_Request& r, std::chrono::milliseconds timeout)
{
    if (mLoop)
        return {nullptr, Failure{Failure::Kind::Usage, 0,
                                 "a session driven by the application's loop answers through send()"}};
    Failure failure;
    uint64_t epoch;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        epoch = mEpoch;
    }
    const uint32_t id = enqueue(r, failure);
    if (!id) return {nullptr, failure};
    wake();
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait_for(lock, timeout, [&] {
        return mEpoch != epoch || mAnswers->answered(id) || mEnded || (mRecoveryStop && onRecoveryThread());
    });
    if (mEpoch != epoch)
        return {nullptr, Failure{Failure::Kind::Closed, 0,
                                 std::string("the server was lost before it answered the ") + r.apiObjectName()}};
    return settle(id, r.apiObjectName(), timeout);
}

std::unique_ptr<CCtiApiObject> Session::nextEvent(std::chrono::milliseconds timeout)
{
    return nextEnvelope(timeout).event;
}

std::unique_ptr<CCtiApiObject> Session::awaitEvent(const std::function<bool(const CCtiApiObject&)>& match,
                                                   std::chrono::milliseconds timeout)
{
    return awaitEnvelope(match, timeout).event;
}

Envelope Session::nextEnvelope(std::chrono::milliseconds timeout)
{
    return takeEnvelope([](const Envelope&) { return true; }, timeout);
}

Envelope Session::awaitEnvelope(const std::function<bool(const CCtiApiObject&)>& match,
                                std::chrono::milliseconds timeout)
{
    return takeEnvelope([&](const Envelope& e) { return e.event && match(*e.event); }, timeout);
}

Envelope Session::takeEnvelope(const std::function<bool(const Envelope&)>& match, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mMutex);
    Envelope found;
    const auto take = [&] {
        for (auto it = mEvents.begin(); it != mEvents.end(); ++it)
            if (match(*it)) {
                found = std::move(*it);
                mEvents.erase(it);
                return true;
            }
        // A recovering session is not ended for the application.
        if (onRecoveryThread()) return mEnded || mRecoveryStop;
        return mEnded && !mRecovering;
    };
    mChanged.wait_for(lock, timeout, take);
    return found;
}

void Session::onEvent(EventCallback callback)
{
    if (!callback) return onEnvelope(nullptr);
    onEnvelope([callback = std::move(callback)](Envelope e) {
        if (e.event) callback(std::move(e.event));
    });
}

bool Session::onSessionThread() const
{
    const auto self = std::this_thread::get_id();
    return self == mThread.get_id() || (mLoop && self == mStepper);
}

void Session::onEnvelope(EnvelopeCallback callback)
{
    std::unique_lock<std::mutex> lock(mMutex);
    // The callback in progress ends first, unless it is the one switching.
    if (!onSessionThread()) mChanged.wait(lock, [&] { return !mInCallback; });
    mCallback = std::move(callback);
    lock.unlock();
    // Those queued go to the callback on the session's thread, before any newer.
    wake();
}

// Hands the queued events to the callback, oldest first, one at a time, on
// the session's thread. Called with the lock held; returns with it held.
void Session::drain(std::unique_lock<std::mutex>& lock)
{
    while (mCallback && mInfo.providerId != 0 && !mEvents.empty() && !mInCallback) {
        Envelope e = std::move(mEvents.front());
        mEvents.pop_front();
        EnvelopeCallback callback = mCallback;
        mInCallback = true;
        lock.unlock();
        callback(std::move(e));
        lock.lock();
        mInCallback = false;
        mChanged.notify_all();
    }
}

EventInfo Session::describe(const CCtiApiObject& event) const
{
    EventInfo info;
    info.sequence = mSequence;
    info.received = std::chrono::system_clock::now();
    if (const auto* l = dynamic_cast<const CCtiApiObject_LineEvent*>(&event)) {
        info.line = l->mApiLineHandle;
        if (const auto it = mLineNames.find({info.line.mCtiHandlerId, info.line.mApiLineId}); it != mLineNames.end()) {
            info.deviceName = it->second.device;
            info.lineName = it->second.line;
        }
    } else if (const auto* d = dynamic_cast<const CCtiApiObject_DeviceEvent*>(&event)) {
        info.device = d->mApiDeviceHandle;
        if (const auto it = mDeviceNames.find({info.device.mCtiHandlerId, info.device.mApiDeviceId}); it != mDeviceNames.end())
            info.deviceName = it->second;
    } else if (const auto* r = dynamic_cast<const CCtiApiDeviceRegisteredEvent*>(&event)) {
        info.deviceName = r->mDeviceInfo.mDeviceName.c_str();
    } else if (const auto* u = dynamic_cast<const CCtiApiDeviceUnRegisteredEvent*>(&event)) {
        info.deviceName = u->mDeviceInfo.mDeviceName.c_str();
    }
    return info;
}

void Session::deliver(std::unique_ptr<CCtiApiObject> object, uint32_t pdu)
{
    if (pdu == kPduHeartbeat) return;
    std::unique_lock<std::mutex> lock(mMutex);
    const auto* response = dynamic_cast<const CCtiApiObject_Response*>(object.get());
    if (response && pdu != kPduOpenOutcome) {
        // An open answered: its handle names the line or device from now on.
        tracked(*response, pdu);
        if (const auto it = mOpening.find(response->mApiRequestID); it != mOpening.end()) {
            if (response->mApiResult == 0 && mAnswers->waiting(response->mApiRequestID)) {
                if (const auto* l = dynamic_cast<const CCtiApiLineOpenResponse*>(response))
                    mLineNames[{l->mApiLineHandle.mCtiHandlerId, l->mApiLineHandle.mApiLineId}] = it->second;
                else if (const auto* d = dynamic_cast<const CCtiApiDeviceOpenResponse*>(response))
                    mDeviceNames[{d->mApiDeviceHandle.mCtiHandlerId, d->mApiDeviceHandle.mApiDeviceId}] = it->second.device;
            }
            mOpening.erase(it);
        }
        if (mAnswers->deliver(response->mApiRequestID, std::move(object))) mChanged.notify_all();
        return;
    }
    ++mSequence;
    Envelope e{describe(*object), std::move(object), nullptr};
    const CCtiApiObject& event = *e.event;
    mEvents.push_back(std::move(e));
    tracked(event, pdu);
    mChanged.notify_all();
    drain(lock);
}

void Session::end(Failure::Kind kind, std::string text, uint32_t code)
{
    std::function<void(const Failure&)> lost;
    Failure ended;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mEnded) return;
        mEnded = Failure{kind, code, std::move(text)};
        ended = mEnded;
        mChanged.notify_all();
        const bool isLoss = kind != Failure::Kind::NotOpen && mInfo.providerId != 0 && !mLeaving;
        if (isLoss) lost = mOnLost;
        if (isLoss && !lost && mRecoveryOn && !mRecoveryStop) suspend(ended);
    }
    if (lost) lost(ended);
    // The Suspended change to the callback, before the session's thread ends.
    if (!lost && onSessionThread()) {
        std::unique_lock<std::mutex> lock(mMutex);
        drain(lock);
    }
}

}  // namespace plexorclient
