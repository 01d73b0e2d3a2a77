#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

#include "client/ClientObjects.h"
#include "client/ClientSeal.h"
#include "client/PlexorClient.h"
#include "qbe/QbeClientCodec.h"

namespace plexorclient {

namespace {

constexpr uint32_t kPduHeartbeat = 120;
constexpr uint32_t kPduOpenOutcome = 126;
// A silent server is given two of its intervals and this much more.
constexpr auto kSilenceGrace = std::chrono::seconds(5);

std::wstring wide(const std::string& utf8)
{
    std::wstring out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k) code = code << 6 | (utf8[i + k] & 0x3F);
        out += static_cast<wchar_t>(code);
        i += extra + 1;
    }
    return out;
}

std::string hex(uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

std::string seconds(std::chrono::milliseconds ms)
{
    const auto s = ms.count() / 1000.0;
    char text[32];
    std::snprintf(text, sizeof text, "%g s", s);
    return text;
}

// The server's words for a refusal: the failure's text, else the code's name.
std::string refusalText(const CCtiApiObject& answer, uint32_t code)
{
    if (const auto* f = dynamic_cast<const CCtiApiGenericFailureResponse*>(&answer))
        if (!f->mDescriptionText.isEmpty()) return f->mDescriptionText.c_str();
    const char* name = resultName(code);
    return *name ? name : "refused";
}

}  // namespace

bool Session::fail(Failure::Kind kind, std::string text, uint32_t code)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mEnded) mEnded = Failure{kind, code, std::move(text)};
    }
    close();
    return false;
}

const char* Failure::name() const { return resultName(code); }

Failure Session::failure() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mEnded;
}

bool Session::isOpen() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRunning && !mEnded;
}

bool Session::open(const Options& options, const Credentials& credentials)
{
    close();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEnded = Failure();
        mStop = false;
        mAnswers = AnswerBook();
        mEvents.clear();
        mOutbox.clear();
        mSequence = 0;
        mOpening.clear();
        mLineNames.clear();
        mDeviceNames.clear();
    }
    mOptions = options;
    mInfo = SessionInfo();
    std::string error;
    if (!mTransport.connect(options.host, options.port, options.tls ? &options.tlsFiles : nullptr,
                            Clock::now() + options.timeout, error))
        return fail(Failure::Kind::Connect, error);
    if (pipe2(mWake, O_CLOEXEC | O_NONBLOCK) != 0) return fail(Failure::Kind::Connect, std::strerror(errno));
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRunning = true;
    }
    mThread = std::thread([this] { run(); });
    return login(credentials);
}

bool Session::login(const Credentials& credentials)
{
    CCtiApiProviderInitRequest init;
    init.mProviderName = mOptions.applicationName.c_str();
    init.mApplicationName = mOptions.applicationName.c_str();
    auto initAnswer = call<CCtiApiProviderInitResponse>(init);
    if (!initAnswer) {
        const Failure f = initAnswer.failure();
        return fail(f.kind == Failure::Kind::Refused ? Failure::Kind::Login : f.kind,
                    "the provider init failed: " + f.text, f.code);
    }
    SealedLogin sealed;
    std::string error;
    const std::string certificate(reinterpret_cast<const char*>(initAnswer->mDVNCertificate.get()),
                                  initAnswer->mDVNCertificate.length());
    if (!sealLogin(certificate, initAnswer->mNonce.c_str(), credentials.password, sealed, error))
        return fail(Failure::Kind::Login, error);

    CCtiApiProviderOpenRequest open;
    open.mProviderName = mOptions.applicationName.c_str();
    open.mApplicationName = mOptions.applicationName.c_str();
    open.mLoginId = wide(credentials.user).c_str();
    open.mPassword.set(reinterpret_cast<const unsigned char*>(sealed.password.data()),
                       static_cast<unsigned>(sealed.password.size()));
    open.mAsymmetricEncryptedKeyData.set(reinterpret_cast<const unsigned char*>(sealed.keyData.data()),
                                         static_cast<unsigned>(sealed.keyData.size()));
    open.mAuthType = AuthType_UserName;
    open.mProviderEventFilter = mOptions.providerFilter;
    open.mWantServerHeartbeat = mOptions.heartbeatSeconds;
    open.mbRequestOldDeviceLineFetch = mOptions.oldDeviceLineFetch;
    auto opened = request(open);
    if (!opened) {
        const Failure f = opened.failure();
        return fail(f.kind == Failure::Kind::Refused ? Failure::Kind::Login : f.kind,
                    "the login was refused: " + f.text, f.code);
    }
    const uint32_t id = open.mApiRequestID;
    auto outcome = awaitEvent(
        [id](const CCtiApiObject& o) {
            if (const auto* c = dynamic_cast<const CCtiApiProviderOpenCompletedEvent*>(&o)) return c->mApiRequestID == id;
            if (const auto* f = dynamic_cast<const CCtiApiProviderOpenFailureEvent*>(&o)) return f->mApiRequestID == id;
            return false;
        },
        mOptions.timeout);
    if (!outcome) {
        const Failure f = failure();
        return fail(f ? f.kind : Failure::Kind::TimedOut,
                    f ? f.text : "the login got no outcome within " + seconds(mOptions.timeout));
    }
    if (const auto* refused = dynamic_cast<const CCtiApiProviderOpenFailureEvent*>(outcome.get())) {
        std::string text = refused->mDescriptionText.c_str();
        if (text.empty()) text = resultName(refused->mReason);
        return fail(Failure::Kind::Login, "the login was refused: " + text, refused->mReason);
    }
    const auto& done = static_cast<const CCtiApiProviderOpenCompletedEvent&>(*outcome);
    std::lock_guard<std::mutex> lock(mMutex);
    mInfo.serverVersion = done.mZQVersion.isEmpty() ? initAnswer->mZQVersion.c_str() : done.mZQVersion.c_str();
    mInfo.providerId = done.mProviderId;
    mInfo.heartbeatSeconds = done.mClientHeartbeat;
    mInfo.controllableDevices = done.mTotalControllableDevices;
    mChanged.notify_all();
    wake();
    return true;
}

void Session::close()
{
    bool running;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        running = mRunning && !mEnded && mInfo.providerId != 0;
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
    mTransport.close();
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
    return mAnswers.strays();
}

Result<CCtiApiObject> Session::request(CCtiApiObject_Request& r, std::chrono::milliseconds timeout)
{
    uint32_t id;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mRunning || mEnded)
            return {nullptr, mEnded ? mEnded : Failure{Failure::Kind::NotOpen, 0, "no session is open"}};
        id = mNextRequestId++;
        mAnswers.expect(id);
        if (const auto* l = dynamic_cast<const CCtiApiLineOpenRequest*>(&r))
            mOpening[id] = {l->mDeviceName.c_str(), l->mLineName.c_str()};
        else if (const auto* d = dynamic_cast<const CCtiApiDeviceOpenRequest*>(&r))
            mOpening[id] = {d->mDeviceName.c_str(), ""};
    }
    r.mApiRequestID = id;
    if (!send(r)) {
        std::lock_guard<std::mutex> lock(mMutex);
        mAnswers.take(id);
        mOpening.erase(id);
        return {nullptr, Failure{Failure::Kind::BadFrame, 0,
                                 std::string("the library cannot send a ") + r.apiObjectName()}};
    }
    wake();
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait_for(lock, timeout, [&] { return mAnswers.answered(id) || mEnded; });
    std::unique_ptr<CCtiApiObject> answer = mAnswers.take(id);
    mOpening.erase(id);
    if (!answer) {
        if (mEnded) return {nullptr, mEnded};
        return {nullptr, Failure{Failure::Kind::TimedOut, 0,
                                 std::string("no answer to the ") + r.apiObjectName() + " within " + seconds(timeout)}};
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
    return awaitEnvelope([](const CCtiApiObject&) { return true; }, timeout);
}

Envelope Session::awaitEnvelope(const std::function<bool(const CCtiApiObject&)>& match,
                                std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mMutex);
    Envelope found;
    const auto take = [&] {
        for (auto it = mEvents.begin(); it != mEvents.end(); ++it)
            if (match(*it->event)) {
                found = std::move(*it);
                mEvents.erase(it);
                return true;
            }
        return static_cast<bool>(mEnded);
    };
    mChanged.wait_for(lock, timeout, take);
    return found;
}

void Session::onEvent(EventCallback callback)
{
    if (!callback) return onEnvelope(nullptr);
    onEnvelope([callback = std::move(callback)](Envelope e) { callback(std::move(e.event)); });
}

bool Session::onSessionThread() const { return std::this_thread::get_id() == mThread.get_id(); }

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
        if (const auto it = mOpening.find(response->mApiRequestID); it != mOpening.end()) {
            if (response->mApiResult == 0 && mAnswers.waiting(response->mApiRequestID)) {
                if (const auto* l = dynamic_cast<const CCtiApiLineOpenResponse*>(response))
                    mLineNames[{l->mApiLineHandle.mCtiHandlerId, l->mApiLineHandle.mApiLineId}] = it->second;
                else if (const auto* d = dynamic_cast<const CCtiApiDeviceOpenResponse*>(response))
                    mDeviceNames[{d->mApiDeviceHandle.mCtiHandlerId, d->mApiDeviceHandle.mApiDeviceId}] = it->second.device;
            }
            mOpening.erase(it);
        }
        if (mAnswers.deliver(response->mApiRequestID, std::move(object))) mChanged.notify_all();
        return;
    }
    ++mSequence;
    Envelope e{describe(*object), std::move(object)};
    mEvents.push_back(std::move(e));
    mChanged.notify_all();
    drain(lock);
}

void Session::end(Failure::Kind kind, std::string text)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mEnded) mEnded = Failure{kind, 0, std::move(text)};
    mChanged.notify_all();
}

void Session::run()
{
    Clock::time_point lastSent = Clock::now(), lastHeard = Clock::now();
    std::string frame, error;
    for (;;) {
        std::deque<std::string> outbox;
        unsigned interval = 0;
        bool heartbeats;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStop || mEnded) break;
            outbox.swap(mOutbox);
            interval = mInfo.heartbeatSeconds;
            heartbeats = mHeartbeats;
        }
        const Clock::time_point now = Clock::now();
        if (interval && heartbeats && now - lastSent >= std::chrono::seconds(interval)) {
            CCtiApiHeartbeat beat;
            beat.mApplicationName = mOptions.applicationName.c_str();
            CCtiInterfaceMsgBuffer buffer;
            if (QbeClientCodec::buildRequest(buffer, beat) == QbeResult::kOk)
                outbox.emplace_back(reinterpret_cast<const char*>(buffer.mBuffer), buffer.mMsgSize);
        }
        for (const std::string& bytes : outbox) {
            if (!mTransport.send(bytes, error)) {
                end(Failure::Kind::Closed, error);
                return;
            }
            lastSent = Clock::now();
        }
        if (interval && now - lastHeard > 2 * std::chrono::seconds(interval) + kSilenceGrace) {
            end(Failure::Kind::Silent, "the server sent nothing, not even a heartbeat, for " +
                                           std::to_string(2 * interval + 5) + " s");
            return;
        }
        // Wake for the next heartbeat, a request to send or a frame.
        int waitMs = 1000;
        if (interval) {
            const auto due = lastSent + std::chrono::seconds(interval) - Clock::now();
            waitMs = std::clamp<int>(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(due).count()), 0, 1000);
        }
        pollfd p[2] = {{mTransport.fd(), POLLIN, 0}, {mWake[0], POLLIN, 0}};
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
        if (!p[0].revents) continue;
        for (;;) {
            const ClientTransport::Read got = mTransport.readFrame(frame, Clock::now(), error);
            if (got == ClientTransport::Read::Nothing) break;
            if (got == ClientTransport::Read::Closed) {
                end(Failure::Kind::Closed, error.empty() ? "the server closed the connection" : "the connection failed: " + error);
                return;
            }
            if (got == ClientTransport::Read::Broken) {
                end(Failure::Kind::BadFrame, error);
                return;
            }
            lastHeard = Clock::now();
            const uint32_t pdu = Qbe::load32(reinterpret_cast<const unsigned char*>(frame.data()) + Qbe::kOffPdu);
            if (!Qbe::sizesAgree(frame.data(), frame.size())) {
                end(Failure::Kind::BadFrame, "a frame of PDU " + std::to_string(pdu) + " has sizes that disagree");
                return;
            }
            std::unique_ptr<CCtiApiObject> object;
            const uint32_t result = QbeClientCodec::parseMessage(frame.data(), frame.size(), object);
            // A message this library does not know is skipped.
            if (result == QbeResult::kUnrecognizablePdu && !QbeClientCodec::canParse(pdu)) continue;
            if (result != QbeResult::kOk || !object) {
                end(Failure::Kind::BadFrame, "a frame of PDU " + std::to_string(pdu) + " breaks its layout (" + hex(result) + ")");
                return;
            }
            adoptCarriedHandles(*object);
            deliver(std::move(object), pdu);
        }
    }
}

}  // namespace plexorclient
