// The calls of the model: what they are, what is done to them, and the
// waits on their states.

#include "client/CallModelCore.h"
#include "client/ClientObjects.h"

namespace plexorclient {

namespace {

// The answer of a request as an operation's outcome.
template <class R>
Outcome<> done(const Result<R>& r)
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

Outcome<> Call::answer()
{
    auto q = on<CCtiApiLineCallAnswerRequest>(*this);
    return done(mModel.call<CCtiApiLineCallAnswerResponse>(q));
}

Outcome<> Call::hold()
{
    auto q = on<CCtiApiLineCallHoldRequest>(*this);
    return done(mModel.call<CCtiApiLineCallHoldResponse>(q));
}

Outcome<> Call::retrieve()
{
    auto q = on<CCtiApiLineCallUnHoldRequest>(*this);
    return done(mModel.call<CCtiApiLineCallUnHoldResponse>(q));
}

Outcome<> Call::drop()
{
    auto q = on<CCtiApiLineCallDisconnectRequest>(*this);
    return done(mModel.call<CCtiApiLineCallDisconnectResponse>(q));
}

Outcome<> Call::redirect(const std::string& to)
{
    auto q = on<CCtiApiLineCallRedirectRequest>(*this);
    q.mDestinationAddr = to.c_str();
    return done(mModel.call<CCtiApiLineCallRedirectResponse>(q));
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
    auto q = on<CCtiApiLineCallPlayDTMFRequest>(*this);
    std::vector<unsigned char> keys;
    for (char c : digits) {
        const auto code = dtmfCode(c);
        if (!code) return usage(std::string("'") + c + "' is no key of a keypad");
        keys.push_back(*code);
    }
    if (keys.empty() || keys.size() > 32) return usage("a DTMF string holds 1 to 32 keys");
    q.mDtmfDigits.set(keys.data(), static_cast<unsigned>(keys.size()));
    q.mDigitCount = static_cast<CTI_UINT>(keys.size());
    return done(mModel.call<CCtiApiLineCallPlayDTMFResponse>(q));
}

Outcome<std::shared_ptr<Call>> Call::consult(const std::string& to, bool forConference)
{
    const auto line = mLine.lock();
    if (!line) return usage("the call's line is gone");
    const auto global = mModel.allocateGlobal();
    if (!global) return global.failure();
    CCtiApiCallHandle consult;
    if (forConference) {
        auto q = on<CCtiApiLineCallSetupConferenceRequest>(*this);
        q.mGlobalCallHandle = *global;
        q.mDestinationAddr = to.c_str();
        auto r = mModel.call<CCtiApiLineCallSetupConferenceResponse>(q);
        if (!r) return r.failure();
        consult = r->mConsultCallHandle;
    } else {
        auto q = on<CCtiApiLineCallSetupTransferRequest>(*this);
        q.mGlobalCallHandle = *global;
        q.mDestinationAddr = to.c_str();
        auto r = mModel.call<CCtiApiLineCallSetupTransferResponse>(q);
        if (!r) return r.failure();
        consult = r->mConsultCallHandle;
    }
    std::lock_guard<std::mutex> lock(mModel.mutex);
    return mModel.callOf(line, consult);
}

Outcome<> Call::transfer(const Call& consult)
{
    auto q = on<CCtiApiLineCallCompleteTransferRequest>(*this);
    q.mConsultCallHandle = consult.handle();
    return done(mModel.call<CCtiApiLineCallCompleteTransferResponse>(q));
}

Outcome<> Call::conference(const Call& other)
{
    auto q = on<CCtiApiLineCallCompleteConferenceRequest>(*this);
    q.mConsultCallHandle = other.handle();
    return done(mModel.call<CCtiApiLineCallCompleteConferenceResponse>(q));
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
