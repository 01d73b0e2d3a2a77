#include "tools/gateway/Link.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <future>
#include <thread>

#include "client/ClientObjects.h"
#include "tools/gateway/ObjectJson.h"
#include "tools/gateway/SessionLoops.h"

namespace gateway {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kNoCallControlYet = 0x8CCC0017;
constexpr uint32_t kLineOutOfService = 0x8CCC0076;
constexpr uint32_t kDeviceNotRegistered = 0x8CCC001E;
constexpr uint32_t kControllableDevices = 1;
constexpr std::chrono::milliseconds kRetryPause{200};

uint64_t key(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }
uint64_t key(const CCtiApiLineHandle& h) { return key(h.mCtiHandlerId, h.mApiLineId); }
uint64_t key(const CCtiApiCallHandle& h) { return key(h.mDorvaneId, h.mCallLegId); }

CCtiApiCallHandle callOf(const json& v)
{
    uint32_t a = 0, b = 0;
    readHandle(v, a, b);
    return CCtiApiCallHandle(a, b);
}

}  // namespace

std::string handleText(uint32_t first, uint32_t second) { return std::to_string(first) + ":" + std::to_string(second); }

Link::Link(SessionLoop& loop, std::shared_ptr<const plexorclient::Options> options, EventOut out)
    : mLoop(loop), mOptions(std::move(options)), mOut(std::move(out))
{
}

Link::~Link() { close(); }

void Link::close()
{
    std::promise<void> done;
    auto closed = done.get_future();
    mLoop.post([this, &done] {
        mLoop.letGo(mSession);
        mSession.close();
        done.set_value();
    });
    closed.wait();
}

plexorclient::Result<CCtiApiObject> Link::ask(CCtiApiObject_Request& r)
{
    using Answer = plexorclient::Result<CCtiApiObject>;
    if (mLoop.here())
        return Answer(nullptr, {plexorclient::Failure::Kind::Usage, 0, "a request cannot wait on the session's loop"});
    auto answered = std::make_shared<std::promise<Answer>>();
    auto answer = answered->get_future();
    mLoop.post([this, &r, answered] {
        // A session the loop no longer serves is told nothing more.
        if (!mLoop.serves(mSession)) {
            const plexorclient::Failure f = mSession.failure();
            return answered->set_value(
                Answer(nullptr, f ? f : plexorclient::Failure{plexorclient::Failure::Kind::NotOpen, 0, "no session is open"}));
        }
        mSession.request(r, [answered](Answer a) { answered->set_value(std::move(a)); });
    });
    return answer.get();
}

std::optional<std::string> Link::ended() const
{
    if (mSession.isOpen()) return std::nullopt;
    const plexorclient::Failure f = mSession.failure();
    return f ? f.text : std::string("the session ended");
}

Error Link::failureError(const plexorclient::Failure& f)
{
    if (f.code != 0) {
        // A code the client's table does not name goes by its number.
        std::string name = plexorclient::resultName(f.code);
        if (name.empty()) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", f.code);
            name = hex;
        }
        return Error{f.code, name, f.text};
    }
    return refusal(f.kind == plexorclient::Failure::Kind::Closed || f.kind == plexorclient::Failure::Kind::Silent ||
                           f.kind == plexorclient::Failure::Kind::NotOpen
                       ? Refusal::Ended
                       : Refusal::Failed,
                   f.text);
}

Outcome Link::login(const std::string& user, std::string password)
{
    plexorclient::Credentials credentials{user, std::move(password)};
    mSession.onEnvelope([this](plexorclient::Envelope e) { event(std::move(e)); });
    std::promise<plexorclient::Failure> told;
    auto opened = told.get_future();
    mLoop.post([&] {
        const auto answer = [&told](const plexorclient::Failure& f) { told.set_value(f); };
        if (mSession.start(*mOptions, credentials, answer)) mLoop.add(mSession);
    });
    const plexorclient::Failure refused = opened.get();
    std::fill(credentials.password.begin(), credentials.password.end(), '\0');
    if (refused) return failed(failureError(refused));
    mUser = user;
    Outcome listed = directory();
    if (listed.error) return listed;
    {
        // The events held so far go out after the answer to the login.
        std::lock_guard<std::mutex> lock(mMutex);
        mReleased = true;
        for (std::string& text : mHeld) mOut(std::move(text));
        std::vector<std::string>().swap(mHeld);
    }
    Outcome out;
    out.result = {{"user", user},
                  {"serverVersion", mSession.info().serverVersion},
                  {"heartbeatSeconds", mSession.info().heartbeatSeconds},
                  {"lines", linesJson()}};
    return out;
}

Outcome Link::directory()
{
    std::vector<LineEntry> found;
    CCtiApiProviderGetDeviceInfoRequest list;
    list.mDeviceGroup = kControllableDevices;
    auto opened = call<CCtiApiProviderGetDeviceInfoResponse>(list);
    if (!opened) return failed(failureError(opened.failure()));
    std::vector<std::string> devices;
    for (bool more = true; more;) {
        CCtiApiGetDeviceInfoFetchRequest fetch;
        fetch.mEnumHandle = opened->mEnumHandle;
        fetch.mMaxDevicesInResponse = 100;
        auto page = call<CCtiApiGetDeviceInfoFetchResponse>(fetch);
        if (!page) return failed(failureError(page.failure()));
        for (uint32_t i = 0; i < page->mDeviceCnt && i < std::size(page->m_apiDeviceInfo); ++i)
            devices.emplace_back(page->m_apiDeviceInfo[i].mDeviceName.c_str());
        more = page->mbMore && page->mDeviceCnt > 0;
    }
    CCtiApiGetDeviceInfoCloseRequest done;
    done.mEnumHandle = opened->mEnumHandle;
    ask(done);
    for (const std::string& device : devices) {
        CCtiApiDeviceGetLineInfoRequest lines;
        lines.mDeviceName = device.c_str();
        // The session learns its devices at login: asked again until it knows this one.
        plexorclient::Result<CCtiApiDeviceGetLineInfoResponse> listed{nullptr, {}};
        const auto deadline = Clock::now() + mOptions->timeout;
        do {
            listed = call<CCtiApiDeviceGetLineInfoResponse>(lines);
            if (listed || listed.failure().kind != plexorclient::Failure::Kind::Refused) break;
            std::this_thread::sleep_for(kRetryPause);
        } while (Clock::now() < deadline);
        if (!listed) return failed(failureError(listed.failure()));
        for (bool more = true; more;) {
            CCtiApiGetLineInfoFetchRequest fetch;
            fetch.mEnumHandle = listed->mEnumHandle;
            fetch.mMaxLinesInResponse = 100;
            auto page = call<CCtiApiGetLineInfoFetchResponse>(fetch);
            if (!page) return failed(failureError(page.failure()));
            for (uint32_t i = 0; i < page->mLineCount && i < std::size(page->pApiLineInfo); ++i)
                {
                LineEntry entry;
                entry.device = device;
                entry.number = page->pApiLineInfo[i].mDN.c_str();
                found.push_back(std::move(entry));
            }
            more = page->mbMore && page->mLineCount > 0;
        }
        CCtiApiGetLineInfoCloseRequest close;
        close.mEnumHandle = listed->mEnumHandle;
        ask(close);
    }
    // Read again, a line keeps what the session knows of it.
    std::lock_guard<std::mutex> lock(mMutex);
    for (LineEntry& l : found)
        for (const LineEntry& known : mLines)
            if (known.device == l.device && known.number == l.number) l = known;
    for (const LineEntry& known : mLines)
        if (known.open && std::none_of(found.begin(), found.end(), [&](const LineEntry& l) {
                return l.device == known.device && l.number == known.number;
            }))
            found.push_back(known);
    mLines = std::move(found);
    return Outcome{};
}

json Link::linesJson() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    json lines = json::array();
    for (const LineEntry& l : mLines)
        lines.push_back({{"line", l.number}, {"device", l.device}, {"open", l.open}, {"inService", l.inService}});
    return lines;
}

std::optional<Link::LineEntry> Link::lineNamed(const std::string& name, Error& error) const
{
    const LineName wanted = splitLine(name);
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<const LineEntry*> on;
    for (const LineEntry& l : mLines)
        if (l.number == wanted.number && (wanted.device.empty() || l.device == wanted.device)) on.push_back(&l);
    if (on.empty()) {
        error = refusal(Refusal::NoLine, "no line " + name + " among the user's lines");
        return std::nullopt;
    }
    if (on.size() > 1) {
        error = refusal(Refusal::NoLine, "line " + wanted.number + " is on several devices; name one as DEVICE:" +
                                             wanted.number);
        return std::nullopt;
    }
    return *on.front();
}

std::optional<CCtiApiLineHandle> Link::openHandle(const std::string& name, Error& error) const
{
    const auto line = lineNamed(name, error);
    if (!line) return std::nullopt;
    if (!line->open) {
        error = refusal(Refusal::NoLine, "line " + name + " is not open (line.open opens it)");
        return std::nullopt;
    }
    return line->handle;
}

Outcome Link::openLine(const std::string& name)
{
    Error error;
    auto line = lineNamed(name, error);
    // A device still registering lists its lines a little later.
    for (const auto until = Clock::now() + mOptions->timeout; !line && Clock::now() < until;) {
        std::this_thread::sleep_for(kRetryPause);
        if (Outcome listed = directory(); listed.error) return listed;
        line = lineNamed(name, error);
    }
    if (!line) return failed(error);
    Outcome out;
    out.result = {{"line", line->number}, {"device", line->device}};
    if (line->open) {
        out.result["calls"] = calls(&line->number).result["calls"];
        return out;
    }
    CCtiApiLineOpenRequest open;
    open.mDeviceName = line->device.c_str();
    open.mLineName = line->number.c_str();
#define GATEWAY_EVERY_EVENT(flag) open.mLineEventFilter.flag = true;
    CTI_LINE_EVENT_FILTER_FLAGS(GATEWAY_EVERY_EVENT)
#undef GATEWAY_EVERY_EVENT
    open.mLineEventFilter.dwToneChanged = 0xFFFFFFFF;
    // A phone that is still registering answers out of service for a while.
    const auto deadline = Clock::now() + mOptions->timeout;
    for (;;) {
        auto opened = call<CCtiApiLineOpenResponse>(open);
        if (opened) {
            std::lock_guard<std::mutex> lock(mMutex);
            for (LineEntry& l : mLines)
                if (l.device == line->device && l.number == line->number) {
                    l.open = true;
                    l.handle = opened->mApiLineHandle;
                }
            break;
        }
        const auto& f = opened.failure();
        const bool notYet = f.kind == plexorclient::Failure::Kind::Refused &&
                            (f.code == kLineOutOfService || f.code == kDeviceNotRegistered);
        if (!notYet || Clock::now() >= deadline) return failed(failureError(f));
        std::this_thread::sleep_for(kRetryPause);
    }
    out.result["calls"] = json::array();
    return out;
}

Outcome Link::closeLine(const std::string& name)
{
    Error error;
    const auto handle = openHandle(name, error);
    if (!handle) return failed(error);
    CCtiApiLineCloseRequest close;
    close.mApiLineHandle = *handle;
    auto closed = ask(close);
    std::lock_guard<std::mutex> lock(mMutex);
    for (LineEntry& l : mLines)
        if (l.open && l.handle == *handle) {
            l.open = false;
            l.inService = false;
        }
    std::erase_if(mCalls, [&](const auto& c) { return c.first.first == key(*handle); });
    if (!closed) return failed(failureError(closed.failure()));
    return Outcome{};
}

Outcome Link::calls(const std::string* line) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    json out = json::array();
    for (const auto& [k, state] : mCalls) {
        std::string number;
        for (const LineEntry& l : mLines)
            if (l.open && key(l.handle) == k.first) number = l.number;
        if (line && splitLine(*line).number != number) continue;
        out.push_back({{"line", number},
                       {"call", handleText(static_cast<uint32_t>(k.second >> 32), static_cast<uint32_t>(k.second))},
                       {"state", plexorclient::callStateName(state)}});
    }
    Outcome o;
    o.result = {{"calls", out}};
    return o;
}

std::optional<CCtiApiGlobalCallHandle> Link::globalCallHandle(Error& error)
{
    // The session learns its call-control node after the login.
    const auto deadline = Clock::now() + mOptions->timeout;
    for (;;) {
        CCtiApiAllocateGlobalCallHandleRequest allocate;
        auto got = call<CCtiApiAllocateGlobalCallHandleResponse>(allocate);
        if (got) return got->mGlobalCallHandle;
        if (got.failure().code != kNoCallControlYet || Clock::now() >= deadline) {
            error = failureError(got.failure());
            return std::nullopt;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

Outcome Link::dial(const std::string& line, const std::string& to)
{
    Error error;
    const auto handle = openHandle(line, error);
    if (!handle) return failed(error);
    const auto global = globalCallHandle(error);
    if (!global) return failed(error);
    CCtiApiLineInitiateCallRequest initiate;
    initiate.mApiLineHandle = *handle;
    initiate.mGlobalCallHandle = *global;
    initiate.mDestinationAddr = to.c_str();
    initiate.mFeaturePriority = 1;
    auto made = call<CCtiApiLineInitiateCallResponse>(initiate);
    if (!made) return failed(failureError(made.failure()));
    Outcome out;
    out.result = {{"call", handleText(made->mCallHandle.mDorvaneId, made->mCallHandle.mCallLegId)}};
    return out;
}

Outcome Link::callRequest(CCtiApiObject_LineCallRequest& r, const json& body)
{
    Error error;
    const auto handle = openHandle(body.at("line").get<std::string>(), error);
    if (!handle) return failed(error);
    r.mApiLineHandle = *handle;
    r.mApiCallHandle = callOf(body.at("call"));
    auto answer = ask(r);
    if (!answer) return failed(failureError(answer.failure()));
    return Outcome{};
}

Outcome Link::consult(const Request& request, bool transfer)
{
    Error error;
    const auto global = globalCallHandle(error);
    if (!global) return failed(error);
    const std::string to = request.body.at("to").get<std::string>();
    const auto start = [&](auto setup) -> Outcome {
        using Response = std::conditional_t<std::is_same_v<decltype(setup), CCtiApiLineCallSetupTransferRequest>,
                                            CCtiApiLineCallSetupTransferResponse, CCtiApiLineCallSetupConferenceResponse>;
        const auto handle = openHandle(request.body.at("line").get<std::string>(), error);
        if (!handle) return failed(error);
        setup.mApiLineHandle = *handle;
        setup.mApiCallHandle = callOf(request.body.at("call"));
        setup.mGlobalCallHandle = *global;
        setup.mDestinationAddr = to.c_str();
        auto consulting = call<Response>(setup);
        if (!consulting) return failed(failureError(consulting.failure()));
        Outcome out;
        const CCtiApiCallHandle c = consulting->mConsultCallHandle;
        out.result = {{"consult", handleText(c.mDorvaneId, c.mCallLegId)}};
        return out;
    };
    return transfer ? start(CCtiApiLineCallSetupTransferRequest{}) : start(CCtiApiLineCallSetupConferenceRequest{});
}

Outcome Link::run(const Request& request)
{
    if (auto why = ended()) return failed(refusal(Refusal::Ended, "the session ended: " + *why));
    return request.wire ? wire(request) : operation(request);
}

Outcome Link::operation(const Request& request)
{
    const json& b = request.body;
    const auto text = [&](const char* k) { return b.at(k).get<std::string>(); };
    switch (request.op->op) {
    case Op::Login: return failed(refusal(Refusal::AlreadyLoggedIn, "the socket is logged in already"));
    case Op::Logout: close(); return Outcome{};
    case Op::LinesList: {
        // Read anew: a device's lines change as it registers.
        if (Outcome listed = directory(); listed.error) return listed;
        Outcome out;
        out.result = {{"lines", linesJson()}};
        return out;
    }
    case Op::LineOpen: return openLine(text("line"));
    case Op::LineClose: return closeLine(text("line"));
    case Op::LineCalls: {
        const std::string line = b.contains("line") ? text("line") : "";
        if (!line.empty()) {
            Error error;
            if (!lineNamed(line, error)) return failed(error);
        }
        return calls(line.empty() ? nullptr : &line);
    }
    case Op::LineDial: return dial(text("line"), text("to"));
    case Op::CallAnswer: return plain<CCtiApiLineCallAnswerRequest>(b);
    case Op::CallHold: return plain<CCtiApiLineCallHoldRequest>(b);
    case Op::CallRetrieve: return plain<CCtiApiLineCallUnHoldRequest>(b);
    case Op::CallHangup: return plain<CCtiApiLineCallDisconnectRequest>(b);
    case Op::CallDtmf: {
        CCtiApiLineCallPlayDTMFRequest r;
        std::vector<uint8_t> codes;
        for (char c : text("digits")) codes.push_back(*plexorclient::dtmfCode(c));
        r.mDtmfDigits.set(codes.data(), static_cast<unsigned>(codes.size()));
        r.mDigitCount = static_cast<CTI_UINT>(codes.size());
        return callRequest(r, b);
    }
    case Op::CallRedirect: {
        CCtiApiLineCallRedirectRequest r;
        const std::string to = text("to");
        r.mDestinationAddr = to.c_str();
        r.mFeaturePriority = 1;
        return callRequest(r, b);
    }
    case Op::CallTransfer: return consult(request, true);
    case Op::CallConference: return consult(request, false);
    case Op::CallCompleteTransfer: {
        CCtiApiLineCallCompleteTransferRequest r;
        r.mConsultCallHandle = callOf(b.at("consult"));
        return callRequest(r, b);
    }
    case Op::CallCompleteConference: {
        CCtiApiLineCallCompleteConferenceRequest r;
        r.mConsultCallHandle = callOf(b.at("consult"));
        return callRequest(r, b);
    }
    }
    return failed(refusal(Refusal::UnknownOp, "no such operation"));
}

Outcome Link::wire(const Request& request)
{
    auto& r = static_cast<CCtiApiObject_Request&>(*request.wire);
    if (auto it = request.body.find("line"); it != request.body.end()) {
        Error error;
        auto* lineRequest = dynamic_cast<CCtiApiObject_LineRequest*>(&r);
        if (!lineRequest)
            return failed(refusal(Refusal::BadMember, std::string("a ") + r.apiObjectName() + " names no line"));
        const auto handle = openHandle(it->get<std::string>(), error);
        if (!handle) return failed(error);
        lineRequest->mApiLineHandle = *handle;
    }
    if (auto it = request.body.find("call"); it != request.body.end()) {
        auto* callRequest = dynamic_cast<CCtiApiObject_LineCallRequest*>(&r);
        if (!callRequest)
            return failed(refusal(Refusal::BadMember, std::string("a ") + r.apiObjectName() + " names no call"));
        callRequest->mApiCallHandle = callOf(*it);
    }
    auto answer = ask(r);
    // A line opened by its wire request is known by its number from then on.
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (const auto* open = dynamic_cast<const CCtiApiLineOpenResponse*>(answer.object())) {
            const auto& asked = static_cast<const CCtiApiLineOpenRequest&>(r);
            for (LineEntry& l : mLines)
                if (l.number == asked.mLineName.c_str() && l.device == asked.mDeviceName.c_str()) {
                    l.open = true;
                    l.handle = open->mApiLineHandle;
                }
        }
    }
    if (!answer && !answer.object()) return failed(failureError(answer.failure()));
    if (!answer) {
        return failed(failureError(answer.failure()));
    }
    Outcome out;
    out.wireResult = plexorclient::toJson(*answer.object());
    return out;
}

void Link::event(plexorclient::Envelope envelope)
{
    CCtiApiObject& e = *envelope.event;
    plexorclient::adoptCarriedHandles(e);
    plexorclient::EventContext context;
    context.seq = envelope.info.sequence;
    context.time = envelope.info.received;
    context.line = envelope.info.lineName;
    context.device = envelope.info.deviceName.empty() ? plexorclient::deviceNameOf(e) : envelope.info.deviceName;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (const auto* lineEvent = dynamic_cast<const CCtiApiObject_LineEvent*>(&e))
            for (LineEntry& l : mLines)
                if (l.open && l.handle == lineEvent->mApiLineHandle) {
                    if (e.mApiObjectID == CtiApiObjectID_LineInServiceEvent) l.inService = true;
                    if (e.mApiObjectID == CtiApiObjectID_LineOutOfServiceEvent) l.inService = false;
                    if (e.mApiObjectID == CtiApiObjectID_LineClosedEvent) l.open = l.inService = false;
                }
        if (const auto state = plexorclient::callStateOf(e)) {
            const Key k{key(state->line), key(state->call)};
            if (state->state == CtiIdleState) mCalls.erase(k);
            else mCalls[k] = state->state;
        }
    }
    // The outlet only queues the text for the socket's strand.
    std::string text = plexorclient::eventJson(e, context);
    std::lock_guard<std::mutex> lock(mMutex);
    if (mReleased) mOut(std::move(text));
    else mHeld.push_back(std::move(text));
}

}  // namespace gateway
