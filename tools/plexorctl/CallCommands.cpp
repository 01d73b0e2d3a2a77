// The commands about one call: each finds its call among those the session
// tracks on the line (answering at once when none fits), asks, and follows
// the call to the state it wanted.

#include <algorithm>
#include <cstdio>

#include "client/ClientObjects.h"
#include "tools/plexorctl/Plexorctl.h"

namespace plexorctl {

namespace {

Handle key(const CCtiApiCallHandle& h) { return {h.mDorvaneId, h.mCallLegId}; }
std::string text(const Handle& h) { return Output::handleText(h.first, h.second); }

std::string stateName(uint32_t s)
{
    const char* n = plexorclient::callStateName(s);
    return *n ? n : std::to_string(s);
}
std::string causeName(uint32_t cause)
{
    const char* n = plexorclient::enumValueName(static_cast<CtiCallStateChangeCause>(cause));
    return *n ? n : std::to_string(cause);
}

// The states a drop is asked in: all but idle, and a shared line's call in
// use elsewhere, which is not this line's to clear.
constexpr std::initializer_list<uint32_t> kDroppable = {
    CtiOfferingState,    CtiAcceptedState,       CtiDialtoneState,       CtiDialingState,
    CtiRingbackState,    CtiBusyState,           CtiConnectedState,      CtiProceedingState,
    CtiOnholdState,      CtiOnholdPendingState,  CtiTransferOnHoldState, CtiTransferOnholdPendingState,
    CtiDisconnectedState, CtiCallWaitingState,   CtiProgressingState,    CtiWhisperState};
// Held: on hold, or by a transfer's or conference's consult.
constexpr std::initializer_list<uint32_t> kHeld = {CtiOnholdState, CtiOnholdPendingState, CtiTransferOnHoldState,
                                                   CtiTransferOnholdPendingState};
bool isHeld(uint32_t s) { return std::find(kHeld.begin(), kHeld.end(), s) != kHeld.end(); }

std::string secondsText(std::chrono::milliseconds t)
{
    char out[32];
    std::snprintf(out, sizeof out, "%g s", static_cast<double>(t.count()) / 1000);
    return out;
}

}  // namespace

int Ctl::call(const Args& a)
{
    const std::string& to = a.words[1];
    TrackedLine* line = resolveAndOpen(a.words[0]);
    if (!line) return kRefused;
    int status = kDone;
    const auto global = globalCallHandle(status);
    if (!global) return status;
    CCtiApiLineInitiateCallRequest initiate;
    initiate.mApiLineHandle = line->handle;
    initiate.mGlobalCallHandle = *global;
    initiate.mDestinationAddr = to.c_str();
    initiate.mFeaturePriority = 1;
    const std::string what = "the call from " + a.words[0] + " to " + to;
    auto made = ask<CCtiApiLineInitiateCallResponse>(initiate, what, status);
    if (!made) return status;
    const Handle call = key(made->mCallHandle);
    mPrint.note(line->name.number + " call " + text(call) + " to " + to);
    Json answer = {{"line", line->name.number}, {"call", text(call)}, {"to", to}};
    // States the call reached while the request was answered are news too.
    const auto reached = follow(*line, call, {CtiConnectedState, CtiBusyState, CtiDisconnectedState}, status,
                                mSettings.options.timeout, uint32_t{CtiUnknownState});
    if (reached == uint32_t{CtiConnectedState}) {
        answer["state"] = "Connected";
        mPrint.answer(answer, "");
        return kDone;
    }
    if (status == kInterrupted || status == kNoSession) return status;
    const auto live = line->calls.find(call);
    if (!reached && live != line->calls.end()) {
        const uint32_t last = live->second.state;
        if (last == CtiRingbackState || last == CtiProceedingState || last == CtiDialingState) {
            answer["state"] = stateName(last);
            mPrint.answer(answer, "still ringing at " + to);
            return kDone;
        }
        return mPrint.error(kRefused, what, 0, "got no further than " + stateName(last), answer);
    }
    // Busy, disconnected or gone: the cause by name, and the call the
    // command made cleared from the line rather than left behind.
    const TrackedCall last = live != line->calls.end() ? live->second : line->ended[call];
    answer["state"] = stateName(last.state);
    answer["cause"] = causeName(last.cause);
    std::string cleared;
    if (live != line->calls.end()) {
        CCtiApiLineCallDisconnectRequest drop;
        int ignored = kDone;
        if (callRequest(drop, *line, call, "the clearing of the failed call") == kDone &&
            follow(*line, call, {CtiIdleState}, ignored))
            cleared = "; cleared";
        answer["cleared"] = !cleared.empty();
    }
    return mPrint.error(kRefused, what, 0,
                        "it ended " + stateName(last.state) + ", cause " + causeName(last.cause) + cleared, answer);
}

// The commands that move one call from a state to another: the call they
// take, the request, and the state it leads to.
struct Ctl::CallStep {
    const char* verb;        // as "no call to VERB on line ..." says it
    const char* request;     // as a refusal names it
    std::initializer_list<uint32_t> from;
    uint32_t to;
};

template <class Request>
int Ctl::stepCall(const Args& a, const CallStep& step)
{
    TrackedLine* line = resolveAndOpen(a.words[0]);
    if (!line) return kRefused;
    int status = kDone;
    const auto call = pickCall(*line, step.from, step.verb, a, status);
    if (!call) return status;
    // What the call reaches while the request is answered is news too.
    const uint32_t before = line->calls.at(*call).state;
    Request r;
    if (int e = callRequest(r, *line, *call, step.request)) return e;
    if (!follow(*line, *call, {step.to}, status, mSettings.options.timeout, before)) {
        if (status != kRefused) return status;
        const auto live = line->calls.find(*call);
        if (live == line->calls.end()) return fail(status, step.request, "the call ended first");
        return fail(status, step.request, "no " + stateName(step.to) + " within the time-out; the call is " +
                                              stateName(live->second.state));
    }
    mPrint.answer(Json{{"line", line->name.number}, {"call", text(*call)}, {"state", stateName(step.to)}}, "");
    return kDone;
}

int Ctl::answer(const Args& a)
{
    return stepCall<CCtiApiLineCallAnswerRequest>(
        a, {.verb = "answer", .request = "the answer", .from = {CtiOfferingState, CtiAcceptedState}, .to = CtiConnectedState});
}

int Ctl::hold(const Args& a)
{
    return stepCall<CCtiApiLineCallHoldRequest>(
        a, {.verb = "hold", .request = "the hold", .from = {CtiConnectedState}, .to = CtiOnholdState});
}

int Ctl::retrieve(const Args& a)
{
    return stepCall<CCtiApiLineCallUnHoldRequest>(
        a, {.verb = "retrieve", .request = "the retrieve", .from = kHeld, .to = CtiConnectedState});
}

int Ctl::hangup(const Args& a)
{
    return stepCall<CCtiApiLineCallDisconnectRequest>(
        a, {.verb = "hang up", .request = "the hang-up", .from = kDroppable, .to = CtiIdleState});
}

int Ctl::transfer(const Args& a) { return consult(a, false); }
int Ctl::conference(const Args& a) { return consult(a, true); }

int Ctl::consult(const Args& a, bool conference)
{
    const char* what = conference ? "conference" : "transfer";
    const std::string& to = a.words[1];
    TrackedLine* line = resolveAndOpen(a.words[0]);
    if (!line) return kRefused;
    int status = kDone;
    const auto call = pickCall(*line, {CtiConnectedState}, what, a, status);
    if (!call) return status;
    const auto global = globalCallHandle(status);
    if (!global) return status;
    const std::string setupWhat = std::string("the consult call of the ") + what;
    std::optional<Handle> consult;
    const auto setup = [&](auto request, auto* answerKind) {
        using Answer = std::remove_pointer_t<decltype(answerKind)>;
        request.mApiLineHandle = line->handle;
        request.mApiCallHandle = CCtiApiCallHandle(call->first, call->second);
        request.mGlobalCallHandle = *global;
        request.mDestinationAddr = to.c_str();
        if (auto got = ask<Answer>(request, setupWhat, status)) consult = key(got->mConsultCallHandle);
    };
    if (conference)
        setup(CCtiApiLineCallSetupConferenceRequest(), static_cast<CCtiApiLineCallSetupConferenceResponse*>(nullptr));
    else
        setup(CCtiApiLineCallSetupTransferRequest(), static_cast<CCtiApiLineCallSetupTransferResponse*>(nullptr));
    if (!consult) return status;
    mPrint.note("consulting " + to + "; waiting for an answer there");
    Json answer = {{"line", line->name.number}, {"call", text(*call)}, {"consult", text(*consult)}, {"to", to}};
    const auto reached = follow(*line, *consult, {CtiConnectedState, CtiBusyState, CtiDisconnectedState}, status,
                                mSettings.options.timeout, uint32_t{CtiUnknownState});
    if (reached != uint32_t{CtiConnectedState}) {
        if (status == kNoSession) return status;
        // Not answered, failed, or Ctrl-C: the consult ends and the first call comes back.
        const int ended = reached ? kRefused : status;
        std::string why;
        if (reached) {
            const TrackedCall& c = line->calls[*consult];
            why = "ended " + stateName(c.state) + ", cause " + causeName(c.cause);
        } else {
            why = ended == kInterrupted ? "was interrupted"
                                        : "was not answered within " + secondsText(mSettings.options.timeout);
        }
        if (interrupted) interrupted->store(false);
        int undo = kDone;
        if (line->calls.count(*consult)) {
            CCtiApiLineCallDisconnectRequest drop;
            if (callRequest(drop, *line, *consult, "the end of the consult call") == kDone)
                follow(*line, *consult, {CtiIdleState}, undo);
        }
        bool back = false;
        const auto waitHeld = std::chrono::steady_clock::now() + mSettings.options.timeout;
        // The first call leaves its transfer state once the consult is gone.
        waitFor([&] {
            auto it = line->calls.find(*call);
            return it == line->calls.end() || isHeld(it->second.state) || it->second.state == CtiConnectedState;
        }, waitHeld);
        auto first = line->calls.find(*call);
        if (first != line->calls.end() && isHeld(first->second.state)) {
            CCtiApiLineCallUnHoldRequest unhold;
            back = callRequest(unhold, *line, *call, "the retrieve of the first call") == kDone &&
                   follow(*line, *call, {CtiConnectedState}, undo).has_value();
        } else {
            back = first != line->calls.end() && first->second.state == CtiConnectedState;
        }
        answer["retrieved"] = back;
        return mPrint.error(ended, std::string("the ") + what, 0,
                            "the consult call to " + to + " " + why + "; it was ended and call " + text(*call) +
                                (back ? " retrieved" : " could not be retrieved"),
                            answer);
    }
    if (conference) {
        CCtiApiLineCallCompleteConferenceRequest c;
        c.mConsultCallHandle = CCtiApiCallHandle(consult->first, consult->second);
        if (int e = callRequest(c, *line, *call, "the conference")) return e;
    } else {
        CCtiApiLineCallCompleteTransferRequest c;
        c.mConsultCallHandle = CCtiApiCallHandle(consult->first, consult->second);
        if (int e = callRequest(c, *line, *call, "the transfer")) return e;
    }
    answer["done"] = what;
    mPrint.answer(answer, conference ? "conference of " + line->name.number + " and " + to + " made"
                                     : line->name.number + "'s call transferred to " + to);
    return kDone;
}

int Ctl::redirect(const Args& a)
{
    TrackedLine* line = resolveAndOpen(a.words[0]);
    if (!line) return kRefused;
    int status = kDone;
    const auto call = pickCall(*line, {CtiOfferingState, CtiAcceptedState, CtiConnectedState}, "redirect", a, status);
    if (!call) return status;
    CCtiApiLineCallRedirectRequest r;
    r.mDestinationAddr = a.words[1].c_str();
    r.mFeaturePriority = 1;
    if (int e = callRequest(r, *line, *call, "the redirect")) return e;
    mPrint.answer(Json{{"line", line->name.number}, {"call", text(*call)}, {"redirected", a.words[1]}},
                  line->name.number + " call " + text(*call) + " sent to " + a.words[1]);
    return kDone;
}

int Ctl::park(const Args& a)
{
    TrackedLine* line = resolveAndOpen(a.words[0]);
    if (!line) return kRefused;
    int status = kDone;
    const auto call = pickCall(*line, {CtiConnectedState}, "park", a, status);
    if (!call) return status;
    CCtiApiLineCallParkRequest r;
    r.mApiLineHandle = line->handle;
    r.mApiCallHandle = CCtiApiCallHandle(call->first, call->second);
    auto parked = ask<CCtiApiLineCallParkResponse>(r, "the park", status);
    if (!parked) return status;
    const std::string at = parked->mParkDN.c_str();
    mPrint.answer(Json{{"line", line->name.number}, {"call", text(*call)}, {"parkedAt", at}}, "parked at " + at);
    return kDone;
}

int Ctl::unpark(const Args& a)
{
    TrackedLine* line = resolveAndOpen(a.words[0]);
    if (!line) return kRefused;
    int status = kDone;
    const auto global = globalCallHandle(status);
    if (!global) return status;
    CCtiApiLineUnParkCallRequest r;
    r.mApiLineHandle = line->handle;
    r.mNewGlobalCallHandle = *global;
    r.mParkDN = a.words[1].c_str();
    auto got = ask<CCtiApiLineUnParkCallResponse>(r, "the unpark", status);
    if (!got) return status;
    const Handle call = key(got->mCallHandle);
    mPrint.answer(Json{{"line", line->name.number}, {"call", text(call)}, {"fromPark", a.words[1]}},
                  line->name.number + " call " + text(call) + " from park " + a.words[1]);
    return kDone;
}

int Ctl::pickup(const Args& a)
{
    TrackedLine* line = resolveAndOpen(a.words[0]);
    if (!line) return kRefused;
    CCtiApiLineCallPickupRequest r;
    r.mApiLineHandle = line->handle;
    int status = kDone;
    if (!askDone(r, "the pick-up", status)) return status;
    mPrint.answer(Json{{"line", line->name.number}, {"pickedUp", true}}, line->name.number + " picked up the call");
    return kDone;
}

int Ctl::dtmf(const Args& a)
{
    std::vector<unsigned char> codes;
    for (char k : a.words[1])
        if (const auto code = plexorclient::dtmfCode(k)) codes.push_back(*code);
    if (codes.empty() || codes.size() != a.words[1].size())
        return mPrint.error(kUsage, "", 0, "digits are 0-9, *, #, A-D and +");
    TrackedLine* line = resolveAndOpen(a.words[0]);
    if (!line) return kRefused;
    int status = kDone;
    const auto call = pickCall(*line, {CtiConnectedState}, "play digits on", a, status);
    if (!call) return status;
    CCtiApiLineCallPlayDTMFRequest r;
    r.mDtmfDigits.set(codes.data(), static_cast<unsigned>(codes.size()));
    r.mDigitCount = static_cast<CTI_UINT>(codes.size());
    if (int e = callRequest(r, *line, *call, "the digits")) return e;
    mPrint.answer(Json{{"line", line->name.number}, {"call", text(*call)}, {"digits", a.words[1]}},
                  line->name.number + " played " + a.words[1]);
    return kDone;
}

}  // namespace plexorctl
