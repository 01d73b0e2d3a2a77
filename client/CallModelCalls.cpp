// The calls of the model: what they are, what is done to them, and the
// waits on their states.

#include "client/CallModelCore.h"
#include "client/ClientObjects.h"

namespace plexorclient {

namespace {

// The answer of a request as an operation's outcome.
template <class R>
Outcome<> finished(const Result<R>& r)
{
    if (!r) return r.failure();
    return {};
}

Failure usage(std::string text) { return Failure{Failure::Kind::Usage, 0, std::move(text)}; }

}  // namespace

Call::Call(Token, CallModel& model, std::weak_ptr<Line> line, CCtiApiCallHandle handle)
    : mModel(model), mLine(std::move(line)), mHandle(handle)
{
}

#define PLEXOR_CALL_GETTER(type, name, member)          \
    type Call::name() const                             \
    {                                                   \
        std::lock_guard<std::mutex> lock(mModel.mutex); \
        return member;                                  \
    }
PLEXOR_CALL_GETTER(CCtiApiCallHandle, handle, mHandle)
PLEXOR_CALL_GETTER(CCtiApiGlobalCallHandle, globalHandle, mGlobal)
PLEXOR_CALL_GETTER(CtiCallState, state, mState)
PLEXOR_CALL_GETTER(Parties, parties, mParties)
PLEXOR_CALL_GETTER(CtiCallOrigin, origin, mOrigin)
PLEXOR_CALL_GETTER(CtiCallReason, reason, mReason)
PLEXOR_CALL_GETTER(bool, ended, mEnded)
PLEXOR_CALL_GETTER(bool, suspended, mSuspended)
PLEXOR_CALL_GETTER(uint32_t, endCause, mEndCause)
PLEXOR_CALL_GETTER(bool, inConference, !mConference.empty())
PLEXOR_CALL_GETTER(std::vector<Party>, conferenceParties, mConference)
#undef PLEXOR_CALL_GETTER

std::shared_ptr<Line> Call::line() const { return mLine.lock(); }

void Call::enter(CtiCallState state)
{
    mState = state;
    ++mChanges;
    if (state < 32) {
        mStatesSeen |= 1u << state;
        mEnteredAt[state] = mChanges;
    }
}

bool Call::waitFor(CtiCallState state, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mModel.mutex);
    const uint64_t from = mChanges;
    const auto reached = [&] { return mState == state || (state < 32 && mEnteredAt[state] > from); };
    mModel.waitUntil(lock, timeout, [&] { return reached() || mEnded; });
    return reached();
}

bool Call::waitForEnd(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mModel.mutex);
    return mModel.waitUntil(lock, timeout, [&] { return mEnded; });
}

// The request with the call's line and handle filled in.
template <class Q>
static Q on(const Call& call)
{
    Q q;
    if (const auto line = call.line()) q.mApiLineHandle = line->handle();
    q.mApiCallHandle = call.handle();
    return q;
}

// A request on the call whose answer is all there is to tell; the call is
// held until then.
template <class Q, class R>
static void plain(CallModel& model, Q& q, const std::shared_ptr<const Call>& self, Done<> done)
{
    model.ask<R>(q, [self, done = std::move(done)](Result<R> r) { done(finished(r)); });
}

#define PLEXOR_PLAIN_OPERATION(name, request, response)                                          \
    Outcome<> Call::name()                                                                       \
    {                                                                                            \
        return mModel.now<void>([&](Done<> done) { name(std::move(done)); });                    \
    }                                                                                            \
    void Call::name(Done<> done)                                                                 \
    {                                                                                            \
        auto q = on<request>(*this);                                                             \
        plain<request, response>(mModel, q, shared_from_this(), std::move(done));                \
    }
PLEXOR_PLAIN_OPERATION(answer, CCtiApiLineCallAnswerRequest, CCtiApiLineCallAnswerResponse)
PLEXOR_PLAIN_OPERATION(hold, CCtiApiLineCallHoldRequest, CCtiApiLineCallHoldResponse)
PLEXOR_PLAIN_OPERATION(retrieve, CCtiApiLineCallUnHoldRequest, CCtiApiLineCallUnHoldResponse)
PLEXOR_PLAIN_OPERATION(drop, CCtiApiLineCallDisconnectRequest, CCtiApiLineCallDisconnectResponse)
#undef PLEXOR_PLAIN_OPERATION

Outcome<> Call::redirect(const std::string& to)
{
    return mModel.now<void>([&](Done<> done) { redirect(to, std::move(done)); });
}

void Call::redirect(const std::string& to, Done<> done)
{
    auto q = on<CCtiApiLineCallRedirectRequest>(*this);
    q.mDestinationAddr = to.c_str();
    plain<CCtiApiLineCallRedirectRequest, CCtiApiLineCallRedirectResponse>(mModel, q, shared_from_this(), std::move(done));
}

Outcome<std::string> Call::park()
{
    auto q = on<CCtiApiLineCallParkRequest>(*this);
    auto r = mModel.call<CCtiApiLineCallParkResponse>(q);
    if (!r) return r.failure();
    return std::string(r->mParkDN.c_str());
}

Outcome<> Call::dtmf(const std::string& digits)
{
    return mModel.now<void>([&](Done<> done) { dtmf(digits, std::move(done)); });
}

void Call::dtmf(const std::string& digits, Done<> done)
{
    auto q = on<CCtiApiLineCallPlayDTMFRequest>(*this);
    std::vector<unsigned char> keys;
    for (char c : digits) {
        const auto code = dtmfCode(c);
        if (!code) return done(usage(std::string("'") + c + "' is no key of a keypad"));
        keys.push_back(*code);
    }
    if (keys.empty() || keys.size() > 32) return done(usage("a DTMF string holds 1 to 32 keys"));
    q.mDtmfDigits.set(keys.data(), static_cast<unsigned>(keys.size()));
    q.mDigitCount = static_cast<CTI_UINT>(keys.size());
    plain<CCtiApiLineCallPlayDTMFRequest, CCtiApiLineCallPlayDTMFResponse>(mModel, q, shared_from_this(), std::move(done));
}

Outcome<std::shared_ptr<Call>> Call::consult(const std::string& to, bool forConference)
{
    return mModel.now<std::shared_ptr<Call>>(
        [&](Done<std::shared_ptr<Call>> done) { consult(to, forConference, std::move(done)); });
}

// The setup of a transfer or a conference: the consult call it makes.
template <class Q, class R>
static void setUp(CallModel& model, Q q, const std::shared_ptr<Line>& line, Done<std::shared_ptr<Call>> done)
{
    model.ask<R>(q, [&model, line, done = std::move(done)](Result<R> r) {
        if (!r) return done(r.failure());
        std::shared_ptr<Call> consult;
        {
            std::lock_guard<std::mutex> lock(model.mutex);
            consult = model.callOf(line, r->mConsultCallHandle);
        }
        done(consult);
    });
}

void Call::consult(const std::string& to, bool forConference, Done<std::shared_ptr<Call>> done)
{
    const auto line = mLine.lock();
    if (!line) return done(usage("the call's line is gone"));
    auto self = shared_from_this();
    mModel.allocateGlobal([self, line, to, forConference, done = std::move(done)](Outcome<CCtiApiGlobalCallHandle> global) {
        if (!global) return done(global.failure());
        if (forConference) {
            auto q = on<CCtiApiLineCallSetupConferenceRequest>(*self);
            q.mGlobalCallHandle = *global;
            q.mDestinationAddr = to.c_str();
            return setUp<CCtiApiLineCallSetupConferenceRequest, CCtiApiLineCallSetupConferenceResponse>(self->mModel, q,
                                                                                                       line, done);
        }
        auto q = on<CCtiApiLineCallSetupTransferRequest>(*self);
        q.mGlobalCallHandle = *global;
        q.mDestinationAddr = to.c_str();
        setUp<CCtiApiLineCallSetupTransferRequest, CCtiApiLineCallSetupTransferResponse>(self->mModel, q, line, done);
    });
}

Outcome<> Call::transfer(const Call& consult)
{
    return mModel.now<void>([&](Done<> done) { transfer(consult, std::move(done)); });
}

void Call::transfer(const Call& consult, Done<> done)
{
    auto q = on<CCtiApiLineCallCompleteTransferRequest>(*this);
    q.mConsultCallHandle = consult.handle();
    plain<CCtiApiLineCallCompleteTransferRequest, CCtiApiLineCallCompleteTransferResponse>(mModel, q, shared_from_this(),
                                                                                           std::move(done));
}

Outcome<> Call::conference(const Call& other)
{
    return mModel.now<void>([&](Done<> done) { conference(other, std::move(done)); });
}

void Call::conference(const Call& other, Done<> done)
{
    auto q = on<CCtiApiLineCallCompleteConferenceRequest>(*this);
    q.mConsultCallHandle = other.handle();
    plain<CCtiApiLineCallCompleteConferenceRequest, CCtiApiLineCallCompleteConferenceResponse>(mModel, q,
                                                                                               shared_from_this(),
                                                                                               std::move(done));
}

// A consult call that must be answered before the transfer or conference
// completes with it.
static Outcome<std::shared_ptr<Call>> answeredConsult(Call& call, const std::string& to, bool conference,
                                                      std::chrono::milliseconds timeout)
{
    auto c = call.consult(to, conference);
    if (!c) return c;
    if (!(*c)->waitFor(CtiConnectedState, timeout))
        return Failure{Failure::Kind::TimedOut, 0, "the consult call to " + to + " was not answered"};
    return c;
}

Outcome<> Call::transfer(const std::string& to)
{
    auto c = answeredConsult(*this, to, false, mModel.session.options().timeout);
    if (!c) return c.failure();
    return transfer(**c);
}

Outcome<> Call::conference(const std::string& to)
{
    auto c = answeredConsult(*this, to, true, mModel.session.options().timeout);
    if (!c) return c.failure();
    return conference(**c);
}

}  // namespace plexorclient
