// The provider and its lines: the login with the user's devices and lines,
// the lines' opens with their existing calls, the operations of a line, and
// where the model's events go.

#include <thread>

#include "client/CallModelCore.h"

namespace plexorclient {

namespace {

Failure usage(std::string text) { return Failure{Failure::Kind::Usage, 0, std::move(text)}; }

}  // namespace

// What the model needs of an opened line's events, beside the existing
// calls and their completion, which make the line ready.
CCtiApiLineEventFilter modelFilter()
{
    CCtiApiLineEventFilter f;
    f.bCallStateChanged = true;
    f.bNewCallEvent = true;
    f.bGlobalCallHandleChanged = true;
    f.bPartyInfoChanged = true;
    f.bExistingCallEvent = true;
    f.bExistingCallCompleted = true;
    f.bConferenceStarted = true;
    f.bConferenceEnded = true;
    f.bTransferStarted = true;
    f.bTransferEnded = true;
    f.bDtmf = true;
    f.bLineParkStatusEvent = true;
    return f;
}

CCtiApiLineOpenRequest modelOpen(const std::string& device, const std::string& number)
{
    CCtiApiLineOpenRequest q;
    q.mDeviceName = device.c_str();
    q.mLineName = number.c_str();
    q.mLineEventFilter = modelFilter();
    return q;
}

CallModel::CallModel() = default;
CallModel::~CallModel() = default;

Result<CCtiApiObject> CallModel::request(CCtiApiObject_Request& r)
{
    if (session.onSessionThread())
        return {nullptr, usage(std::string("the ") + r.apiObjectName() +
                               " waits for an answer the session's thread delivers: not from an observer")};
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (suspended)
            return {nullptr, Failure{Failure::Kind::Closed, 0,
                                     std::string("the server was lost: the session is suspended, the ") +
                                         r.apiObjectName() + " not sent"}};
    }
    return session.request(r);
}

Outcome<CCtiApiGlobalCallHandle> CallModel::allocateGlobal()
{
    return now<CCtiApiGlobalCallHandle>([this](Done<CCtiApiGlobalCallHandle> done) { allocateGlobal(std::move(done)); });
}

void CallModel::reset(const Credentials& credentials)
{
    std::lock_guard<std::mutex> lock(mutex);
    devices.clear();
    lines.clear();
    closedLines.clear();
    queue.clear();
    readyWaits.clear();
    suspended = false;
    loop = false;
    login = credentials;
}

// ---------------------------------------------------------------- Line

Line::Line(Token, CallModel& model, std::string device, std::string number, CCtiApiLineHandle handle)
    : mModel(model), mDevice(std::move(device)), mNumber(std::move(number)), mHandle(handle)
{
}

CCtiApiLineHandle Line::handle() const
{
    std::lock_guard<std::mutex> lock(mModel.mutex);
    return mHandle;
}

bool Line::suspended() const
{
    std::lock_guard<std::mutex> lock(mModel.mutex);
    return mSuspended;
}

bool Line::isOpen() const
{
    std::lock_guard<std::mutex> lock(mModel.mutex);
    return mOpen;
}

bool Line::inService() const
{
    std::lock_guard<std::mutex> lock(mModel.mutex);
    return mInService;
}

bool Line::ready() const
{
    std::lock_guard<std::mutex> lock(mModel.mutex);
    return mReady;
}

bool Line::waitReady(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mModel.mutex);
    return mModel.waitUntil(lock, timeout, [&] { return mReady || !mOpen; }) && mReady;
}

std::vector<std::shared_ptr<Call>> Line::calls() const
{
    std::lock_guard<std::mutex> lock(mModel.mutex);
    return mCalls;
}

std::shared_ptr<Call> Line::waitForCall(std::chrono::milliseconds timeout, std::optional<CtiCallState> state) const
{
    std::unique_lock<std::mutex> lock(mModel.mutex);
    const uint64_t seen = mCallsSeen;
    std::shared_ptr<Call> found;
    mModel.waitUntil(lock, timeout, [&] {
        // The newest that qualifies.
        for (const auto& c : mCalls)
            if (c->mAnnounced && (state ? c->hasBeenIn(*state) : c->mSerial > seen) &&
                (!found || c->mSerial > found->mSerial))
                found = c;
        return found != nullptr || !mOpen;
    });
    return found;
}

void Line::onNewCall(std::function<void(const std::shared_ptr<Call>&, const ModelEvent&)> observer)
{
    std::lock_guard<std::mutex> lock(mModel.mutex);
    mOnNewCall = std::move(observer);
}

Outcome<std::shared_ptr<Call>> Line::dial(const std::string& number)
{
    return mModel.now<std::shared_ptr<Call>>([&](Done<std::shared_ptr<Call>> done) { dial(number, std::move(done)); });
}

void Line::dial(const std::string& number, Done<std::shared_ptr<Call>> done)
{
    auto self = shared_from_this();
    mModel.allocateGlobal([self, number, done = std::move(done)](Outcome<CCtiApiGlobalCallHandle> global) {
        if (!global) return done(global.failure());
        CCtiApiLineInitiateCallRequest q;
        q.mApiLineHandle = self->handle();
        q.mGlobalCallHandle = *global;
        q.mDestinationAddr = number.c_str();
        self->mModel.ask<CCtiApiLineInitiateCallResponse>(q, [self, g = *global, done](auto r) {
            if (!r) return done(r.failure());
            std::shared_ptr<Call> call;
            {
                std::lock_guard<std::mutex> lock(self->mModel.mutex);
                call = self->mModel.callOf(self, r->mCallHandle);
                if (call->mGlobal.mCallId == 0) call->mGlobal = g;
            }
            done(call);
        });
    });
}

// The call a pickup made on the line: the one under the global call handle
// the answer named, or else the next new one.
Outcome<std::shared_ptr<Call>> CallModel::arrived(const Line& line, const CCtiApiGlobalCallHandle& global, uint64_t seen)
{
    std::unique_lock<std::mutex> lock(mutex);
    std::shared_ptr<Call> found;
    waitUntil(lock, session.options().timeout, [&] {
        for (const auto& c : line.mCalls)
            if (global.mCallId != 0 && c->mGlobal == global) found = c;
        if (!found && global.mCallId == 0)
            for (const auto& c : line.mCalls)
                if (c->mSerial > seen) found = c;
        return found != nullptr;
    });
    if (!found) return Failure{Failure::Kind::TimedOut, 0, "no call arrived on " + line.number()};
    return found;
}

Outcome<std::shared_ptr<Call>> Line::pickup(const std::string& group)
{
    CCtiApiLineCallPickupRequest q;
    q.mApiLineHandle = handle();
    q.mPickupGroupDN = group.c_str();
    uint64_t seen;
    {
        std::lock_guard<std::mutex> lock(mModel.mutex);
        seen = mCallsSeen;
    }
    auto r = mModel.call<CCtiApiLineCallPickupResponse>(q);
    if (!r) return r.failure();
    return mModel.arrived(*this, r->mGlobalCallHandle, seen);
}

Outcome<std::shared_ptr<Call>> Line::unpark(const std::string& parkNumber)
{
    const auto global = mModel.allocateGlobal();
    if (!global) return global.failure();
    CCtiApiLineUnParkCallRequest q;
    q.mApiLineHandle = handle();
    q.mNewGlobalCallHandle = *global;
    q.mParkDN = parkNumber.c_str();
    auto r = mModel.call<CCtiApiLineUnParkCallResponse>(q);
    if (!r) return r.failure();
    std::lock_guard<std::mutex> lock(mModel.mutex);
    return mModel.callOf(shared_from_this(), r->mCallHandle);
}

Outcome<> Line::forward(const std::string& to)
{
    CCtiApiLineSetForwardRequest q;
    q.mApiLineHandle = handle();
    q.mlength = 1;
    q.mCallForwardInfo[0].mcfwdType = to.empty() ? 0 : 1;
    q.mCallForwardInfo[0].mForwardAddr = to.c_str();
    auto r = mModel.call<CCtiApiLineSetForwardResponse>(q);
    if (!r) return r.failure();
    return {};
}

Outcome<> Line::close()
{
    return mModel.now<void>([&](Done<> done) { close(std::move(done)); });
}

void Line::close(Done<> done)
{
    CCtiApiLineCloseRequest q;
    q.mApiLineHandle = handle();
    auto self = shared_from_this();
    mModel.ask<CCtiApiLineCloseResponse>(q, [self, done = std::move(done)](auto r) {
        if (!r) return done(r.failure());
        {
            std::lock_guard<std::mutex> lock(self->mModel.mutex);
            self->mOpen = false;
            self->mModel.lines.erase({self->mHandle.mCtiHandlerId, self->mHandle.mApiLineId});
            self->mModel.closedLines.insert({self->mHandle.mCtiHandlerId, self->mHandle.mApiLineId});
            self->mModel.changed.notify_all();
        }
        done(Outcome<>());
    });
}

// ---------------------------------------------------------------- Provider

Provider::Provider() : mModel(std::make_unique<CallModel>()) {}
Provider::~Provider() { close(); }

bool Provider::open(const Options& options, const Credentials& login)
{
    close();
    mModel->reset(login);
    // The model lists the user's devices and lines by the enumeration (the
    // old fetch), whose answers say when the list is whole.
    Options listed = options;
    listed.oldDeviceLineFetch = true;
    CallModel* model = mModel.get();
    mModel->session.onLost(options.failover ? [model](const Failure& f) { model->lostServer(f); }
                                            : std::function<void(const Failure&)>());
    if (!mModel->session.open(listed, login)) return false;
    mModel->session.onEnvelope([model](Envelope e) { model->apply(std::move(e)); });
    mModel->listDevices([] {});
    if (options.failover) mModel->startRecovery();
    return mModel->session.isOpen();
}

void Provider::close()
{
    mModel->stopRecovery();
    mModel->loopStop();
    mModel->session.close();
    // The loop mode's waits are told the end.
    mModel->settleWaits();
    std::lock_guard<std::mutex> lock(mModel->mutex);
    mModel->changed.notify_all();
}

bool Provider::isOpen() const { return mModel->session.isOpen(); }
bool Provider::suspended() const
{
    std::lock_guard<std::mutex> lock(mModel->mutex);
    return mModel->suspended;
}
Failure Provider::failure() const
{
    // Recovering in the loop mode, the session is not ended for the application.
    if (mModel->loopRecovering()) return Failure();
    return mModel->session.failure();
}
const SessionInfo& Provider::info() const { return mModel->session.info(); }
Session& Provider::session() { return mModel->session; }

std::vector<DeviceInfo> Provider::devices() const
{
    std::lock_guard<std::mutex> lock(mModel->mutex);
    return mModel->devices;
}

std::optional<DeviceInfo> Provider::device(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mModel->mutex);
    for (const DeviceInfo& d : mModel->devices)
        if (d.name == name) return d;
    return std::nullopt;
}

Outcome<std::shared_ptr<Line>> Provider::openLine(const std::string& device, const std::string& number)
{
    return mModel->now<std::shared_ptr<Line>>(
        [&](Done<std::shared_ptr<Line>> done) { openLine(device, number, std::move(done)); });
}

std::vector<Outcome<std::shared_ptr<Line>>> Provider::openLines(const std::vector<std::pair<std::string, std::string>>& wanted)
{
    std::vector<CCtiApiLineOpenRequest> requests;
    for (const auto& [device, number] : wanted) requests.push_back(modelOpen(device, number));
    std::vector<CCtiApiObject_Request*> sent;
    for (auto& q : requests) sent.push_back(&q);
    std::vector<Outcome<std::shared_ptr<Line>>> out;
    std::optional<Failure> refused;
    if (mModel->session.onSessionThread()) refused = usage("the opens wait for answers the session's thread delivers: not from an observer");
    else if (suspended()) refused = Failure{Failure::Kind::Closed, 0, "the server was lost: the session is suspended, no line opened"};
    if (refused) {
        for (size_t i = 0; i < wanted.size(); ++i) out.emplace_back(*refused);
        return out;
    }
    auto results = mModel->session.requestAll(sent, std::max<size_t>(mModel->session.options().opensInFlight, 1));
    for (size_t i = 0; i < wanted.size(); ++i) {
        auto r = Session::typed<CCtiApiLineOpenResponse>(std::move(results[i]));
        if (!r) {
            out.emplace_back(r.failure());
            continue;
        }
        std::shared_ptr<Line> line;
        {
            std::lock_guard<std::mutex> lock(mModel->mutex);
            line = mModel->lineFor(r->mApiLineHandle, wanted[i].first, wanted[i].second);
        }
        if (!line) out.emplace_back(Failure{Failure::Kind::Closed, 0, "the line " + wanted[i].second + " closed at once"});
        else out.emplace_back(line);
    }
    const auto deadline = std::chrono::steady_clock::now() + mModel->session.options().timeout;
    for (const auto& o : out)
        if (o) o.value()->waitReady(std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero())));
    return out;
}

std::vector<std::shared_ptr<Line>> Provider::lines() const
{
    std::lock_guard<std::mutex> lock(mModel->mutex);
    std::vector<std::shared_ptr<Line>> out;
    for (const auto& [key, line] : mModel->lines) out.push_back(line);
    return out;
}

std::shared_ptr<Line> Provider::line(const std::string& number) const
{
    std::lock_guard<std::mutex> lock(mModel->mutex);
    for (const auto& [key, line] : mModel->lines)
        if (line->number() == number) return line;
    return nullptr;
}

void Provider::onEvent(std::function<void(const ModelEvent&)> callback)
{
    std::lock_guard<std::mutex> lock(mModel->mutex);
    mModel->callback = std::move(callback);
}

void Provider::onCallState(std::function<void(const ModelEvent&)> observer)
{
    std::lock_guard<std::mutex> lock(mModel->mutex);
    mModel->onCallState = std::move(observer);
}

void Provider::onService(std::function<void(const ModelEvent&)> observer)
{
    std::lock_guard<std::mutex> lock(mModel->mutex);
    mModel->onService = std::move(observer);
}

void Provider::onServerEvent(std::function<void(const EventInfo&, const CCtiApiObject&)> observer)
{
    std::lock_guard<std::mutex> lock(mModel->mutex);
    mModel->onServerEvent = std::move(observer);
}

std::optional<ModelEvent> Provider::nextEvent(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mModel->mutex);
    mModel->queued.wait_for(lock, timeout, [&] { return !mModel->queue.empty() || mModel->session.failure(); });
    if (mModel->queue.empty()) return std::nullopt;
    ModelEvent e = std::move(mModel->queue.front());
    mModel->queue.pop_front();
    return e;
}

}  // namespace plexorclient
