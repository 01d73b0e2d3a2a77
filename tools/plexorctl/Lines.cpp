// The session under the commands: the user's devices and lines, the lines
// opened, the calls their events report, and every wait (bounded by the
// time-out, ended by Ctrl-C).

#include <algorithm>
#include <future>
#include <thread>

#include "client/ClientObjects.h"
#include "tools/plexorctl/Plexorctl.h"

namespace plexorctl {

namespace {

using namespace std::chrono;
using Clock = steady_clock;

constexpr uint32_t kNoCallControlYet = 0x8CCC0017;
constexpr uint32_t kLineOutOfService = 0x8CCC0076;
constexpr uint32_t kDeviceNotRegistered = 0x8CCC001E;
constexpr uint32_t kControllableDevices = 1;
// How often a wait looks at Ctrl-C and the session.
constexpr milliseconds kSlice{20};

Handle key(const CCtiApiLineHandle& h) { return {h.mCtiHandlerId, h.mApiLineId}; }
Handle key(const CCtiApiCallHandle& h) { return {h.mDorvaneId, h.mCallLegId}; }

std::string stateName(uint32_t s)
{
    const char* n = plexorclient::callStateName(s);
    return *n ? n : std::to_string(s);
}

}  // namespace

std::atomic<bool>* Ctl::interrupted = nullptr;

Ctl::Ctl(Settings settings, std::ostream& out, std::ostream& err)
    : mSettings(std::move(settings)), mPrint(out, err, mSettings.json)
{
}

Ctl::~Ctl()
{
    mSession.close();
    mLate.clear();
}

bool Ctl::connect()
{
    if (mConnected && mSession.isOpen()) return true;
    mConnected = false;
    mHaveDirectory = false;
    mOpened.clear();
    mLines.clear();
    if (!mSession.open(mSettings.options, mSettings.login)) {
        const plexorclient::Failure f = mSession.failure();
        mPrint.error(kNoSession, "", f.kind == plexorclient::Failure::Kind::Login ? f.code : 0, f.text);
        return false;
    }
    mConnected = true;
    return true;
}

int Ctl::refused(const std::string& what, const plexorclient::Failure& f)
{
    using Kind = plexorclient::Failure::Kind;
    if (f.kind == Kind::Refused) {
        // The session's stand-in texts for a code without words of its own
        // say nothing the code's name does not.
        const bool bare = f.text == "refused" || f.text == plexorclient::resultName(f.code);
        return mPrint.error(kRefused, what + " refused", f.code, bare ? "" : f.text);
    }
    return mPrint.error(f.kind == Kind::TimedOut ? kRefused : kNoSession, what, f.code, f.text);
}

int Ctl::fail(int status, const std::string& what, const std::string& text)
{
    return mPrint.error(status, what, 0, text);
}

int Ctl::sessionEnded() { return mPrint.error(kNoSession, "the session ended", 0, mSession.failure().text); }

// ---- events

TrackedLine* Ctl::lineOf(const CCtiApiObject& o)
{
    const auto* e = dynamic_cast<const CCtiApiObject_LineEvent*>(&o);
    if (!e) return nullptr;
    auto it = mLines.find(key(e->mApiLineHandle));
    return it == mLines.end() ? nullptr : &it->second;
}

void Ctl::track(const CCtiApiObject& o, TrackedLine* line)
{
    if (!line) return;
    switch (o.mApiObjectID) {
    case CtiApiObjectID_LineInServiceEvent: line->inService = true; return;
    case CtiApiObjectID_LineOutOfServiceEvent: line->inService = false; return;
    case CtiApiObjectID_ExistingCallCompletedEvent: line->snapshotDone = true; return;
    default: break;
    }
    const auto c = plexorclient::callStateOf(o);
    if (!c) return;
    uint32_t cause = 0;
    if (const auto* v2 = dynamic_cast<const CCtiApiLineCallStateChangedEvent_V2*>(&o))
        cause = static_cast<uint32_t>(v2->mStateChangeCause);
    else if (const auto* v1 = dynamic_cast<const CCtiApiLineCallStateChangedEvent*>(&o))
        cause = static_cast<uint32_t>(v1->mStateChangeCause);
    if (c->state == CtiIdleState) {
        auto it = line->calls.find(key(c->call));
        if (it != line->calls.end()) {
            TrackedCall last = it->second;
            if (cause) last.cause = cause;
            line->ended[key(c->call)] = last;
            line->calls.erase(it);
        }
        return;
    }
    TrackedCall& call = line->calls[key(c->call)];
    call.state = c->state;
    if (cause) call.cause = cause;
}

bool Ctl::watched(const CCtiApiObject& o, const TrackedLine* line, bool repeat) const
{
    if (repeat && !mSettings.allEvents && !mSettings.json) return false;
    if (!mEventFilter.empty() && !mEventFilter.count(CtiApiObjects::messageName(o.mApiObjectID)) &&
        !mEventFilter.count(o.apiObjectName()))
        return false;
    if (!mLineFilter.empty() && (!line || (!mLineFilter.count(line->name.number) && !mLineFilter.count(line->name.id()))))
        return false;
    if (line && !mWatchAll && !mWatched.count(line->name.id())) return false;
    return true;
}

void Ctl::take(const plexorclient::Envelope& envelope)
{
    const CCtiApiObject& event = *envelope.event;
    plexorclient::EventContext context;
    context.seq = envelope.info.sequence;
    context.time = envelope.info.received;
    TrackedLine* line = lineOf(event);
    track(event, line);
    if (line) context.line = line->name.number;
    context.device = plexorclient::deviceNameOf(event);
    if (event.mApiObjectID == CtiApiObjectID_DeviceRegisteredEvent)
        context.repeat = !mRegistered.insert(context.device).second;
    else if (event.mApiObjectID == CtiApiObjectID_DeviceUnRegisteredEvent)
        mRegistered.erase(context.device);
    if (mEcho && watched(event, line, context.repeat)) mPrint.event(event, context);
}

void Ctl::takePending()
{
    while (auto e = mSession.nextEnvelope(milliseconds(0))) take(e);
    auto& late = mLate;
    for (auto it = late.begin(); it != late.end();) {
        if (it->answer.wait_for(seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        const auto answer = it->answer.get();
        if (answer)
            mPrint.answer(Json{{"late", it->what}, {"done", true}}, "(the " + it->what + " was answered: done)");
        else
            refused("(late) the " + it->what, answer.failure());
        it = late.erase(it);
    }
}

int Ctl::waitFor(const std::function<bool()>& done, Clock::time_point deadline)
{
    for (;;) {
        if (done()) return kDone;
        if (isInterrupted()) return kInterrupted;
        const auto left = duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return kRefused;
        if (auto e = mSession.nextEnvelope(std::min(left, kSlice))) {
            take(e);
            continue;
        }
        if (!mSession.isOpen()) return kNoSession;
    }
}

std::unique_ptr<CCtiApiObject> Ctl::askShared(std::shared_ptr<CCtiApiObject_Request> request, uint32_t answerId,
                                              const std::string& what, int& status)
{
    // On a thread of its own, so that Ctrl-C ends the wait while the answer
    // may still come; the request lives until then.
    Late pending{request, std::async(std::launch::async, [this, request] { return mSession.request(*request); }), what};
    while (pending.answer.wait_for(kSlice) != std::future_status::ready) {
        while (auto e = mSession.nextEnvelope(milliseconds(0))) take(e);
        if (isInterrupted()) {
            mLate.push_back(std::move(pending));
            status = mPrint.error(kInterrupted, what, 0, "interrupted");
            return nullptr;
        }
    }
    auto answer = pending.answer.get();
    if (!answer) {
        status = refused(what, answer.failure());
        return nullptr;
    }
    std::unique_ptr<CCtiApiObject> object = answer.release();
    if (answerId && object->mApiObjectID != answerId) {
        status = fail(kRefused, what, std::string("the answer is a ") + object->apiObjectName());
        return nullptr;
    }
    return object;
}

// ---- the user's devices and lines

bool Ctl::directory()
{
    if (mHaveDirectory) return true;
    mDevices.clear();
    CCtiApiProviderGetDeviceInfoRequest list;
    list.mDeviceGroup = kControllableDevices;
    auto opened = mSession.call<CCtiApiProviderGetDeviceInfoResponse>(list);
    if (!opened) return refused("the device list", opened.failure()) && false;
    for (bool more = true; more;) {
        CCtiApiGetDeviceInfoFetchRequest fetch;
        fetch.mEnumHandle = opened->mEnumHandle;
        fetch.mMaxDevicesInResponse = 100;
        auto page = mSession.call<CCtiApiGetDeviceInfoFetchResponse>(fetch);
        if (!page) return refused("the device list", page.failure()) && false;
        for (uint32_t i = 0; i < page->mDeviceCnt && i < std::size(page->m_apiDeviceInfo); ++i)
            mDevices.push_back({page->m_apiDeviceInfo[i].mDeviceName.c_str(), {}});
        more = page->mbMore && page->mDeviceCnt > 0;
    }
    CCtiApiGetDeviceInfoCloseRequest done;
    done.mEnumHandle = opened->mEnumHandle;
    mSession.request(done);
    for (auto& [device, numbers] : mDevices) {
        CCtiApiDeviceGetLineInfoRequest lines;
        lines.mDeviceName = device.c_str();
        // The session learns its devices at login: asked again until it knows this one.
        plexorclient::Result<CCtiApiDeviceGetLineInfoResponse> listed{nullptr, {}};
        const auto deadline = Clock::now() + mSettings.options.timeout;
        do {
            listed = mSession.call<CCtiApiDeviceGetLineInfoResponse>(lines);
            if (listed || listed.failure().kind != plexorclient::Failure::Kind::Refused) break;
            if (waitFor([] { return false; }, Clock::now() + milliseconds(200)) == kInterrupted) return false;
        } while (Clock::now() < deadline);
        if (!listed) return refused("the lines of " + device, listed.failure()) && false;
        for (bool more = true; more;) {
            CCtiApiGetLineInfoFetchRequest fetch;
            fetch.mEnumHandle = listed->mEnumHandle;
            fetch.mMaxLinesInResponse = 100;
            auto page = mSession.call<CCtiApiGetLineInfoFetchResponse>(fetch);
            if (!page) return refused("the lines of " + device, page.failure()) && false;
            for (uint32_t i = 0; i < page->mLineCount && i < std::size(page->pApiLineInfo); ++i)
                numbers.push_back(page->pApiLineInfo[i].mDN.c_str());
            more = page->mbMore && page->mLineCount > 0;
        }
        CCtiApiGetLineInfoCloseRequest close;
        close.mEnumHandle = listed->mEnumHandle;
        mSession.request(close);
    }
    mHaveDirectory = true;
    return true;
}

std::optional<LineName> Ctl::resolve(const std::string& name)
{
    if (!directory()) return std::nullopt;
    const size_t colon = name.rfind(':');
    const std::string device = colon == std::string::npos ? "" : name.substr(0, colon);
    const std::string number = colon == std::string::npos ? name : name.substr(colon + 1);
    std::vector<std::string> on;
    for (const auto& [d, numbers] : mDevices)
        if ((device.empty() || d == device) && std::find(numbers.begin(), numbers.end(), number) != numbers.end())
            on.push_back(d);
    if (on.empty()) {
        fail(kRefused, "", "no line " + name + " among the user's lines (see plexorctl devices)");
        return std::nullopt;
    }
    if (on.size() > 1) {
        std::string text = "line " + number + " is on several devices; name one as DEVICE:" + number + ":";
        for (const auto& d : on) text += ' ' + d + ':' + number;
        fail(kRefused, "", text);
        return std::nullopt;
    }
    return LineName{on.front(), number};
}

std::vector<std::string> Ctl::lineNames() const
{
    std::map<std::string, int> count;
    for (const auto& [device, numbers] : mDevices)
        for (const auto& n : numbers) ++count[n];
    std::vector<std::string> names;
    for (const auto& [device, numbers] : mDevices)
        for (const auto& n : numbers) {
            names.push_back(device + ":" + n);
            if (count[n] == 1) names.push_back(n);
        }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> Ctl::deviceNames() const
{
    std::vector<std::string> names;
    for (const auto& [device, numbers] : mDevices) names.push_back(device);
    return names;
}

TrackedLine* Ctl::open(const LineName& line, bool waitInService)
{
    const auto deadline = Clock::now() + mSettings.options.timeout;
    if (auto it = mOpened.find(line.id()); it != mOpened.end()) {
        TrackedLine& known = mLines.at(it->second);
        if (waitInService) waitFor([&] { return known.inService; }, deadline);
        return &known;
    }
    CCtiApiLineOpenRequest open;
    open.mDeviceName = line.device.c_str();
    open.mLineName = line.number.c_str();
#define PLEXORCTL_EVERY_EVENT(flag) open.mLineEventFilter.flag = true;
    CTI_LINE_EVENT_FILTER_FLAGS(PLEXORCTL_EVERY_EVENT)
#undef PLEXORCTL_EVERY_EVENT
    open.mLineEventFilter.dwToneChanged = 0xFFFFFFFF;
    // A phone that is still registering answers out of service for a while.
    // The answer is waited for without taking events: those after it are
    // the new line's and need its entry.
    for (;;) {
        auto opened = mSession.call<CCtiApiLineOpenResponse>(open);
        if (opened) {
            const Handle h = key(opened->mApiLineHandle);
            mOpened[line.id()] = h;
            TrackedLine& tracked = mLines[h];
            tracked.name = line;
            tracked.handle = opened->mApiLineHandle;
            // A line just opened refuses requests as out of service until the
            // server says it is in service, which it does right after the open.
            if (waitInService) waitFor([&] { return tracked.inService; }, deadline);
            return &tracked;
        }
        const auto& f = opened.failure();
        const bool notYet = f.kind == plexorclient::Failure::Kind::Refused &&
                            (f.code == kLineOutOfService || f.code == kDeviceNotRegistered);
        if (!notYet || Clock::now() >= deadline) {
            refused("the open of line " + line.id(), f);
            return nullptr;
        }
        if (waitFor([] { return false; }, Clock::now() + milliseconds(200)) == kInterrupted) return nullptr;
    }
}

TrackedLine* Ctl::resolveAndOpen(const std::string& name)
{
    const auto line = resolve(name);
    return line ? open(*line) : nullptr;
}

void Ctl::startConsole()
{
    mConsole = true;
    mEcho = true;
    if (!directory()) return;
    for (const auto& [device, numbers] : mDevices)
        for (const auto& n : numbers) open(LineName{device, n}, false);
}

// ---- calls

std::string Ctl::callsOf(const TrackedLine& line) const
{
    if (line.calls.empty()) return "none";
    std::string out;
    for (const auto& [h, c] : line.calls)
        out += (out.empty() ? "" : ", ") + Output::handleText(h.first, h.second) + " " + stateName(c.state);
    return out;
}

std::optional<Handle> Ctl::pickCall(TrackedLine& line, std::initializer_list<uint32_t> states, const std::string& what,
                                    const Args& a, int& status)
{
    // The line's calls are known once its snapshot ended; a snapshot that
    // never ends leaves what the events gave.
    const int waited = waitFor([&] { return line.snapshotDone; }, Clock::now() + mSettings.options.timeout);
    if (waited == kInterrupted || waited == kNoSession) {
        status = waited == kNoSession ? sessionEnded() : mPrint.error(kInterrupted, what, 0, "interrupted");
        return std::nullopt;
    }
    const auto fits = [&](uint32_t s) { return std::find(states.begin(), states.end(), s) != states.end(); };
    Json calls = Json::array();
    for (const auto& [h, c] : line.calls)
        calls.push_back({{"call", Output::handleText(h.first, h.second)}, {"state", stateName(c.state)}});
    const Json extra = {{"line", line.name.number}, {"calls", calls}};
    const std::string on = "line " + line.name.number;
    if (a.call) {
        auto it = line.calls.find(*a.call);
        const std::string named = Output::handleText(a.call->first, a.call->second);
        if (it == line.calls.end()) {
            status = mPrint.error(kRefused, "", 0, "no call " + named + " on " + on + "; its calls: " + callsOf(line),
                                  extra);
            return std::nullopt;
        }
        if (!fits(it->second.state)) {
            status = mPrint.error(kRefused, "", 0,
                                  "call " + named + " on " + on + " is " + stateName(it->second.state) + "; its calls: " +
                                      callsOf(line),
                                  extra);
            return std::nullopt;
        }
        return *a.call;
    }
    std::vector<Handle> found;
    for (const auto& [h, c] : line.calls)
        if (fits(c.state)) found.push_back(h);
    if (found.size() == 1) return found.front();
    if (found.empty())
        status = mPrint.error(kRefused, "", 0, "no call to " + what + " on " + on + "; its calls: " + callsOf(line),
                              extra);
    else
        status = mPrint.error(kRefused, "", 0,
                              on + " has several calls to " + what + ": " + callsOf(line) + "; name one with --call HANDLE",
                              extra);
    return std::nullopt;
}

std::optional<CCtiApiGlobalCallHandle> Ctl::globalCallHandle(int& status)
{
    // The session learns its call-control node after the login.
    const auto deadline = Clock::now() + mSettings.options.timeout;
    for (;;) {
        CCtiApiAllocateGlobalCallHandleRequest allocate;
        auto got = mSession.call<CCtiApiAllocateGlobalCallHandleResponse>(allocate);
        if (got) return got->mGlobalCallHandle;
        if (got.failure().code != kNoCallControlYet || Clock::now() >= deadline) {
            status = refused("a global call handle", got.failure());
            return std::nullopt;
        }
        if (waitFor([] { return false; }, Clock::now() + milliseconds(200)) == kInterrupted) {
            status = mPrint.error(kInterrupted, "a global call handle", 0, "interrupted");
            return std::nullopt;
        }
    }
}

std::optional<uint32_t> Ctl::follow(const TrackedLine& line, const Handle& call, std::initializer_list<uint32_t> until,
                                    int& status)
{
    return follow(line, call, until, status, mSettings.options.timeout);
}

std::optional<uint32_t> Ctl::follow(const TrackedLine& line, const Handle& call, std::initializer_list<uint32_t> until,
                                    int& status, milliseconds timeout, std::optional<uint32_t> since)
{
    const auto known = line.calls.find(call);
    // The state it has now is not news, unless the caller saw it before
    // (`since`: a call just made had none, CtiUnknownState); a call that
    // ended before the wait began is seen ended.
    uint32_t last = since ? *since : known == line.calls.end() ? 0 : known->second.state;
    bool seen = known != line.calls.end() || line.ended.count(call) != 0;
    const auto reached = [&]() -> bool {
        auto it = line.calls.find(call);
        if (it != line.calls.end()) seen = true;
        if (!seen) return false;
        const uint32_t now = it == line.calls.end() ? uint32_t{CtiIdleState} : it->second.state;
        if (now != last) {
            last = now;
            // The console prints the events themselves.
            if (!mEcho)
                mPrint.note(line.name.number + " call " + Output::handleText(call.first, call.second) + " " +
                            stateName(now));
        }
        return now == CtiIdleState || std::find(until.begin(), until.end(), now) != until.end();
    };
    status = waitFor(reached, steady_clock::now() + timeout);
    if (status == kDone && std::find(until.begin(), until.end(), last) != until.end()) return last;
    if (status == kNoSession) sessionEnded();
    if (status == kInterrupted) mPrint.error(kInterrupted, "", 0, "interrupted");
    // The call ended first, or the time-out passed: the caller says which.
    if (status == kDone) status = kRefused;
    return std::nullopt;
}

int Ctl::callRequest(CCtiApiObject_LineCallRequest& r, const TrackedLine& line, const Handle& call, const char* what)
{
    r.mApiLineHandle = line.handle;
    r.mApiCallHandle = CCtiApiCallHandle(call.first, call.second);
    int status = kDone;
    // The request's own class, copied for the wait.
    switch (r.mApiObjectID) {
#define PLEXORCTL_ASK(Class) \
    case Class::kApiObjectID: return askDone(static_cast<Class&>(r), what, status) ? kDone : status;
        PLEXORCTL_ASK(CCtiApiLineCallAnswerRequest)
        PLEXORCTL_ASK(CCtiApiLineCallHoldRequest)
        PLEXORCTL_ASK(CCtiApiLineCallUnHoldRequest)
        PLEXORCTL_ASK(CCtiApiLineCallDisconnectRequest)
        PLEXORCTL_ASK(CCtiApiLineCallRedirectRequest)
        PLEXORCTL_ASK(CCtiApiLineCallPlayDTMFRequest)
        PLEXORCTL_ASK(CCtiApiLineCallCompleteTransferRequest)
        PLEXORCTL_ASK(CCtiApiLineCallCompleteConferenceRequest)
#undef PLEXORCTL_ASK
    default: return fail(kRefused, what, "no such request");
    }
}

}  // namespace plexorctl
