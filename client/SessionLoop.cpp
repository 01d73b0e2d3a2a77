// The session's input and output: the library's own thread (run), and the
// event-loop mode, where the application's loop calls step() and no thread
// of the library runs. Both read frames, send heartbeats and watch for a
// silent server the same way.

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

void Session::heartbeat(Clock::time_point now, std::deque<std::string>& outbox)
{
    unsigned interval;
    bool heartbeats;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        interval = mInfo.heartbeatSeconds;
        heartbeats = mHeartbeats;
    }
    if (!interval || !heartbeats || now - mLastSent < std::chrono::seconds(interval)) return;
    CCtiApiHeartbeat beat;
    beat.mApplicationName = mOptions.applicationName.c_str();
    CCtiInterfaceMsgBuffer buffer;
    if (QbeClientCodec::buildRequest(buffer, beat) == QbeResult::kOk)
        outbox.emplace_back(reinterpret_cast<const char*>(buffer.mBuffer), buffer.mMsgSize);
}

bool Session::silent(Clock::time_point now)
{
    unsigned interval;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        interval = mInfo.heartbeatSeconds;
    }
    if (!interval || now - mLastHeard <= 2 * std::chrono::seconds(interval) + kSilenceGrace) return false;
    end(Failure::Kind::Silent,
        "the server sent nothing, not even a heartbeat, for " + std::to_string(2 * interval + 5) + " s");
    return true;
}

bool Session::readFrames()
{
    std::string frame, error;
    for (;;) {
        const ClientTransport::Read got = mTransport->readFrame(frame, Clock::now(), error);
        if (got == ClientTransport::Read::Nothing) return true;
        if (got == ClientTransport::Read::Closed) {
            end(Failure::Kind::Closed, error.empty() ? "the server closed the connection" : "the connection failed: " + error);
            return false;
        }
        if (got == ClientTransport::Read::Broken) {
            end(Failure::Kind::BadFrame, error);
            return false;
        }
        mLastHeard = Clock::now();
        const uint32_t pdu = Qbe::load32(reinterpret_cast<const unsigned char*>(frame.data()) + Qbe::kOffPdu);
        if (!Qbe::sizesAgree(frame.data(), frame.size())) {
            end(Failure::Kind::BadFrame, "a frame of PDU " + std::to_string(pdu) + " has sizes that disagree");
            return false;
        }
        std::unique_ptr<CCtiApiObject> object;
        const uint32_t result = QbeClientCodec::parseMessage(frame.data(), frame.size(), object);
        // A message this library does not know is skipped.
        if (result == QbeResult::kUnrecognizablePdu && !QbeClientCodec::canParse(pdu)) continue;
        if (result != QbeResult::kOk || !object) {
            end(Failure::Kind::BadFrame, "a frame of PDU " + std::to_string(pdu) + " breaks its layout (" + hex(result) + ")");
            return false;
        }
        adoptCarriedHandles(*object);
        deliver(std::move(object), pdu);
    }
}

void Session::run()
{
    mLastSent = mLastHeard = Clock::now();
    std::string error;
    for (;;) {
        std::deque<std::string> outbox;
        unsigned interval = 0;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStop || mEnded) break;
            outbox.swap(mOutbox);
            interval = mInfo.heartbeatSeconds;
        }
        const Clock::time_point now = Clock::now();
        heartbeat(now, outbox);
        for (const std::string& bytes : outbox) {
            if (!mTransport->send(bytes, error)) {
                end(Failure::Kind::Closed, error);
                return;
            }
            mLastSent = Clock::now();
        }
        if (silent(now)) return;
        // Wake for the next heartbeat, a request to send or a frame, and
        // when the server's silence would run out.
        int waitMs = 1000;
        if (interval) {
            const auto beat = std::chrono::seconds(interval);
            const auto due = std::min(mLastSent + beat, mLastHeard + 2 * beat + kSilenceGrace) - Clock::now();
            waitMs = std::clamp<int>(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(due).count()) + 1,
                                     0, 1000);
        }
        pollfd p[2] = {{mTransport->fd(), POLLIN, 0}, {mWake[0], POLLIN, 0}};
        if (poll(p, 2, waitMs) < 0 && errno != EINTR) {
            end(Failure::Kind::Closed, std::strerror(errno));
            return;
        }
        if (p[1].revents) {
            char bytes[64];
            while (::read(mWake[0], bytes, sizeof bytes) > 0) {
            }
            std::unique_lock<std::mutex> lock(mMutex);
            drain(lock);
        }
        if (p[0].revents && !readFrames()) return;
    }
}

// ---------------------------------------------------------------- the event-loop mode

bool Session::start(const Options& options, const Credentials& credentials, std::function<void(const Failure&)> opened)
{
    reset(options, true);
    return loopBegin(credentials, 0, std::move(opened));
}

bool Session::restart(const Credentials& credentials, size_t first, std::function<void(const Failure&)> opened)
{
    reset(mOptions, true);
    return loopBegin(credentials, first % servers().size(), std::move(opened));
}

// The login begun at the list's server at first, going round the list.
bool Session::loopBegin(const Credentials& credentials, size_t first, std::function<void(const Failure&)> opened)
{
    mPending.clear();
    mOpenId = 0;
    mInit.reset();
    mLogin = credentials;
    mOnOpen = std::move(opened);
    mLoopServer = first;
    mLoopTries = 0;
    // Kept for a login at the next server of the list, until one is open.
    if (servers().size() > 1) mRoundLogin = credentials;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRunning = true;
    }
    if (!loopConnect() && !nextServer()) {
        loopEnd();
        return false;
    }
    return true;
}

// The connection to the list's server at mLoopServer begun; false with the
// session ended when it could not begin.
bool Session::loopConnect()
{
    // The transport keeps a pointer to the TLS files: the session's copy.
    mLoopTarget = servers()[mLoopServer];
    const Server& server = mLoopTarget;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mServer = mLoopServer;
    }
    mStarted = mLastSent = mLastHeard = Clock::now();
    mPhase = Phase::Connecting;
    std::string error;
    const auto step = mTransport->startConnect(server.host, server.port, server.tls ? &server.tlsFiles : nullptr, error);
    if (step == ClientTransport::Step::Failed) {
        end(Failure::Kind::Connect, server.host + ":" + std::to_string(server.port) + ": " + error);
        return false;
    }
    mWantWrite = step == ClientTransport::Step::WantWrite;
    if (step == ClientTransport::Step::Done) {
        mPhase = Phase::Login;
        loopLogin();
    }
    return true;
}

// A login that failed before it was open goes on at the next server of the
// list, once round it (a refused login is refused by every server of the cluster, so the
// round ends there): what waited on this one is told, the session starts
// over. False when no server is left.
bool Session::nextServer()
{
    for (;;) {
        const Failure why = failure();
        if (!why || why.kind == Failure::Kind::Login || mPhase == Phase::Open || mLoopTries + 1 >= servers().size())
            return false;
        // The login's own steps see the session ended and do nothing more.
        hangUp(why, false);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mEnded = Failure();
            *mAnswers = AnswerBook();
            mOutbox.clear();
            mInfo = SessionInfo();
        }
        mOpenId = 0;
        mInit.reset();
        mLogin = mRoundLogin;
        mLoopServer = (mLoopServer + 1) % servers().size();
        ++mLoopTries;
        if (loopConnect()) return true;
    }
}

int Session::descriptor() const { return mTransport->fd(); }

short Session::wanted() const
{
    if (mTransport->fd() < 0) return 0;
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<short>(POLLIN | (mWantWrite || !mPending.empty() || !mOutbox.empty() ? POLLOUT : 0));
}

Clock::time_point Session::deadline() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const Clock::time_point now = Clock::now();
    if (mEnded || !mOutbox.empty()) return now;
    Clock::time_point due = now + std::chrono::hours(1);
    if (mPhase != Phase::Open) due = std::min(due, mStarted + mOptions.timeout);
    for (const auto& [id, w] : mWaiting) due = std::min(due, w.deadline);
    if (mPhase == Phase::Open && mInfo.heartbeatSeconds) {
        const auto interval = std::chrono::seconds(mInfo.heartbeatSeconds);
        if (mHeartbeats) due = std::min(due, mLastSent + interval);
        due = std::min<Clock::time_point>(due, mLastHeard + 2 * interval + kSilenceGrace);
    }
    return due;
}

void Session::request(CCtiApiObject_Request& r, AnswerCallback answered)
{
    const auto timeout = mOptions.timeout;
    Failure failure;
    if (!mLoop) failure = Failure{Failure::Kind::Usage, 0, "a session with a thread of its own answers request() itself"};
    const uint32_t id = failure ? 0 : enqueue(r, failure);
    std::lock_guard<std::mutex> lock(mMutex);
    // Told at the next step, like every answer.
    mWaiting[id ? id : 0x80000000u + mNextRequestId++] =
        Waiting{std::move(answered), id ? Clock::now() + timeout : Clock::now(), r.apiObjectName(), timeout, failure};
}

// The provider init, then the protected open, then its outcome event.
void Session::loopLogin()
{
    CCtiApiProviderInitRequest init = initRequest();
    request(init, [this](Result<CCtiApiObject> answer) {
        if (!answer || answer.object()->mApiObjectID != CtiApiObjectID_ProviderInitResponse) {
            const Failure f = answer ? Failure{Failure::Kind::BadFrame, 0, "the provider init got no init response"}
                                     : answer.failure();
            end(f.kind == Failure::Kind::Refused ? Failure::Kind::Login : f.kind, "the provider init failed: " + f.text,
                f.code);
            return;
        }
        auto object = answer.release();
        mInit.reset(static_cast<CCtiApiProviderInitResponse*>(object.release()));
        CCtiApiProviderOpenRequest open;
        const Failure sealed = openRequest(*mInit, mLogin, open);
        mLogin.password.assign(mLogin.password.size(), '\0');
        mLogin.password.clear();
        if (sealed) return end(sealed.kind, sealed.text, sealed.code);
        request(open, [this](Result<CCtiApiObject> opened) {
            if (!opened) {
                const Failure f = opened.failure();
                end(f.kind == Failure::Kind::Refused ? Failure::Kind::Login : f.kind, "the login was refused: " + f.text,
                    f.code);
                return;
            }
            mOpenId = static_cast<const CCtiApiObject_Response&>(*opened.object()).mApiRequestID;
        });
    });
}

void Session::step()
{
    if (!mLoop) return;
    mStepper = std::this_thread::get_id();
    std::string error;
    const Clock::time_point now = Clock::now();
    if (mPhase == Phase::Connecting && !failure()) {
        const auto st = mTransport->continueConnect(error);
        if (st == ClientTransport::Step::Failed) {
            end(Failure::Kind::Connect, error);
        } else if (st == ClientTransport::Step::Done) {
            mPhase = Phase::Login;
            mWantWrite = false;
            mLastSent = mLastHeard = now;
            loopLogin();
        } else {
            mWantWrite = st == ClientTransport::Step::WantWrite;
            if (now > mStarted + mOptions.timeout) {
                const Server& server = mLoopTarget;
                end(Failure::Kind::Connect, "no connection to " + server.host + ":" + std::to_string(server.port) +
                                                " within " + seconds(mOptions.timeout));
            }
        }
    }
    if (mPhase != Phase::Connecting && !failure()) {
        std::deque<std::string> outbox;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            outbox.swap(mOutbox);
        }
        if (mPhase == Phase::Open) heartbeat(now, outbox);
        for (const std::string& bytes : outbox) mPending += bytes;
        const size_t before = mPending.size();
        const auto st = mTransport->writeSome(mPending, error);
        if (st == ClientTransport::Step::Failed) end(Failure::Kind::Closed, error);
        if (mPending.size() < before) mLastSent = now;
        if (mPending.empty()) std::string().swap(mPending);
        mWantWrite = st == ClientTransport::Step::WantWrite;
        if (!failure() && readFrames() && mPhase == Phase::Open) silent(now);
    }
    if (mPhase == Phase::Login && mOpenId && !failure()) {
        const uint32_t id = mOpenId;
        if (Envelope e = awaitEnvelope([id](const CCtiApiObject& o) { return isOpenOutcome(o, id); },
                                       std::chrono::milliseconds(0))) {
            if (const Failure f = opened(*e.event, *mInit)) {
                end(f.kind, f.text, f.code);
            } else {
                mPhase = Phase::Open;
                // The init's answer (some 5 KB) served the login alone.
                mInit.reset();
                mRoundLogin.password.assign(mRoundLogin.password.size(), '\0');
                mRoundLogin = Credentials();
                if (auto told = std::move(mOnOpen)) told(Failure());
                std::unique_lock<std::mutex> lock(mMutex);
                drain(lock);
            }
        }
    }
    if (mPhase != Phase::Open && !failure() && now > mStarted + mOptions.timeout)
        end(Failure::Kind::TimedOut, "the login got no outcome within " + seconds(mOptions.timeout));
    // The answers that came, and the waits that ran out.
    std::vector<std::pair<AnswerCallback, Result<CCtiApiObject>>> due;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto it = mWaiting.begin(); it != mWaiting.end();) {
            Waiting& w = it->second;
            if (w.refused) {
                due.emplace_back(std::move(w.answered), Result<CCtiApiObject>(nullptr, w.refused));
            } else if (mAnswers->answered(it->first) || mEnded || now >= w.deadline) {
                due.emplace_back(std::move(w.answered), settle(it->first, w.name, w.timeout));
            } else {
                ++it;
                continue;
            }
            it = mWaiting.erase(it);
        }
    }
    for (auto& [answered, result] : due)
        if (answered) answered(std::move(result));
    if (failure() && !nextServer()) loopEnd();
    mStepper = std::thread::id();
}

// The connection closed and everyone waiting told why; the session stops
// running when it ends for good.
void Session::hangUp(const Failure& why, bool ended)
{
    mTransport->close();
    mPending.clear();
    mWantWrite = false;
    std::map<uint32_t, Waiting> waiting;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        waiting.swap(mWaiting);
        if (ended) {
            mRunning = false;
            mInfo.providerId = 0;
        }
    }
    for (auto& [id, w] : waiting)
        if (w.answered) w.answered(Result<CCtiApiObject>(nullptr, why));
}

// The session ended: its connection closed, and everyone waiting told.
void Session::loopEnd()
{
    const Failure why = failure();
    hangUp(why, true);
    if (auto told = std::move(mOnOpen)) told(why);
    mLogin.password.assign(mLogin.password.size(), '\0');
    mLogin.password.clear();
    mRoundLogin.password.assign(mRoundLogin.password.size(), '\0');
    mRoundLogin = Credentials();
}

}  // namespace plexorclient
