/*
 * Runs a socket's requests on the client library's call model and turns the answers into outcomes.
 * login() starts the session and lists the lines; run() then sends a request either to
 * operation(), which looks up lines and calls by name, or to wire(), which passes a ready request
 * on. Work that the server may refuse for a while goes through retrying(), and kick() steps the
 * session once something is queued. Events come in through the provider's handlers and wait in
 * mHeld until the login has been answered. Callbacks take shared_from_this(), so a Link must be
 * owned by a shared_ptr.
 */
#include "tools/gateway/Link.h"

#include <algorithm>
#include <cstdio>

#include <boost/asio/steady_timer.hpp>

#include "client/ClientObjects.h"
#include "tools/gateway/ObjectJson.h"
#include "tools/gateway/SessionPort.h"

namespace gateway {

namespace {

using nlohmann::json;
using plexorclient::Failure;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kNoCallControlYet = 0x8CCC0017;
constexpr uint32_t kLineOutOfService = 0x8CCC0076;
constexpr uint32_t kDeviceNotRegistered = 0x8CCC001E;
constexpr std::chrono::milliseconds kRetryPause{200};

// The session learns its call-control node a little after the login.
bool noCallControlYet(const Failure& f) { return f.code == kNoCallControlYet; }

// How the server was lost.
const char* lossText(Failure::Kind kind)
{
    switch (kind) {
    case Failure::Kind::Silent: return "the server sent nothing, not even a heartbeat";
    case Failure::Kind::BadFrame: return "the server sent a broken frame";
    default: return "the connection to the server closed";
    }
}

}  // namespace

std::string handleText(uint32_t first, uint32_t second) { return std::to_string(first) + ":" + std::to_string(second); }

// mProvider is declared before mPort, and must stay so, as the port is built on the provider.
Link::Link(boost::asio::any_io_executor executor, std::shared_ptr<const plexorclient::Options> options, EventOut out)
    : mExecutor(executor), mOptions(std::move(options)), mOut(std::move(out)),
      mProvider(std::make_shared<plexorclient::Provider>()),
      mPort(std::make_shared<SessionPort>(executor, mProvider))
{
}

Link::~Link() { close(); }

// Runs on logout and again from the destructor, so both calls have to bear a second time. The port
// is stopped before the provider it was built on is closed.
void Link::close()
{
    mPort->stop();
    mProvider->close();
}

void Link::kick() { mPort->kick(); }

std::optional<std::string> Link::ended() const
{
    // A suspended session is recovering, not ended.
    if (mProvider->isOpen() || mProvider->suspended()) return std::nullopt;
    const Failure f = mProvider->failure();
    return f ? f.text : std::string("the session ended");
}

// A failure with a code keeps its number and name. One without is sorted by kind: closed, silent
// or not open means the session is over, anything else that this step failed.
Error Link::failureError(const Failure& f)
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
    return refusal(f.kind == Failure::Kind::Closed || f.kind == Failure::Kind::Silent ||
                           f.kind == Failure::Kind::NotOpen
                       ? Refusal::Ended
                       : Refusal::Failed,
                   f.text);
}

// The deadline is set once, here, so the rounds share one time-out however many there are. The
// attempt goes on the heap because each round hands it on to the next.
void Link::retrying(Attempt attempt, Retry retry, std::function<void(Failure)> done)
{
    retryFrom(std::make_shared<Attempt>(std::move(attempt)), std::move(retry), std::move(done),
              Clock::now() + mOptions->timeout);
}

void Link::retryFrom(std::shared_ptr<Attempt> attempt, Retry retry, std::function<void(Failure)> done,
                     Clock::time_point until)
{
    auto self = shared_from_this();
    (*attempt)([self, attempt, retry, done, until](Failure f) {
        // Ends on success, on a failure that retry declines, when the next round could not start
        // before the deadline, or when the session itself has failed. With a time-out of 1000 ms
        // and instant answers the rounds start at 0, 200, 400, 600 and 800; at 800 the sum reaches
        // 1000 and done gets the last failure.
        if (!f || !retry(f) || Clock::now() + kRetryPause >= until || self->mProvider->failure()) return done(f);
        auto pause = std::make_shared<boost::asio::steady_timer>(self->mExecutor, kRetryPause);
        // The handler holds the timer, which would otherwise be destroyed at the end of this block
        // and cancel its wait.
        pause->async_wait([self, pause, attempt, retry, done, until](boost::system::error_code) {
            self->retryFrom(attempt, retry, done, until);
        });
    });
    // Sends what the attempt queued, so callers of retrying() need no kick of their own.
    kick();
}

// Any failure is tried again and the last one dropped: a device that stays unlisted delays the
// login's answer until the retries run out but does not refuse it. A user without devices passes
// in the first round.
void Link::listAll(std::function<void()> done)
{
    auto self = shared_from_this();
    retrying(
        [self](std::function<void(Failure)> tried) {
            self->mProvider->listDevices([self, tried] {
                bool all = true;
                for (const auto& d : self->mProvider->devices()) all = all && d.linesListed;
                tried(all ? Failure() : Failure{Failure::Kind::Refused, 0, "a device's lines were not listed"});
            });
        },
        [](const Failure&) { return true; }, [done](Failure) { done(); });
}

void Link::login(const std::string& user, std::string password, Reply reply)
{
    plexorclient::Credentials credentials{user, std::move(password)};
    // The provider belongs to the Link and keeps these handlers; a shared_ptr in them would make a
    // ring that is never freed. They are set before start() so that no early event is missed.
    std::weak_ptr<Link> weak = weak_from_this();
    mProvider->onServerEvent([weak](const plexorclient::EventInfo& info, const CCtiApiObject& e) {
        if (auto self = weak.lock()) self->event(info, e);
    });
    // The socket hears the server's events themselves, and of the model's
    // own the session's suspension and resumption; the rest are not kept
    // for a reader that never comes.
    mProvider->onEvent([weak](const plexorclient::ModelEvent& m) {
        using Kind = plexorclient::ModelEvent::Kind;
        if (m.line || (m.kind != Kind::Suspended && m.kind != Kind::Resumed)) return;
        if (auto self = weak.lock()) self->sessionEvent(m);
    });
    auto self = shared_from_this();
    const auto opened = [self, user, reply](const Failure& refused) {
        if (refused) return reply(failed(failureError(refused)));
        self->listAll([self, user, reply] {
            // The events held so far go out after the answer to the login.
            Outcome out;
            out.result = {{"user", user},
                          {"serverVersion", self->mProvider->info().serverVersion},
                          {"heartbeatSeconds", self->mProvider->info().heartbeatSeconds},
                          {"lines", self->linesJson()}};
            reply(std::move(out));
            // Set before the loop, so an event that comes in during mOut goes straight out and
            // does not grow the vector being walked. After a refused login it stays false and the
            // events stay held.
            self->mReleased = true;
            for (std::string& text : self->mHeld) self->mOut(std::move(text));
            std::vector<std::string>().swap(self->mHeld);
        });
    };
    const bool started = mProvider->start(*mOptions, credentials, opened);
    // start() has to be done with these characters when it returns: they are zeroed here, whatever
    // it answered.
    std::fill(credentials.password.begin(), credentials.password.end(), '\0');
    if (!started) return opened(mProvider->failure());
    kick();
}

// A row per device and number, so a line shared by two phones gives two rows. The devices' listed
// lines come first, then the model's lines that no listed device has.
json Link::linesJson() const
{
    json lines = json::array();
    const auto opened = mProvider->lines();
    const auto add = [&](const std::string& device, const std::string& number) {
        bool open = false, inService = false;
        for (const auto& l : opened)
            if (l->device() == device && l->number() == number && l->isOpen()) {
                open = true;
                inService = l->inService();
            }
        lines.push_back({{"line", number}, {"device", device}, {"open", open}, {"inService", inService}});
    };
    const auto devices = mProvider->devices();
    for (const auto& d : devices)
        for (const std::string& number : d.lines) add(d.name, number);
    // A line opened by its wire request on a device not listed.
    for (const auto& l : opened)
        if (std::none_of(devices.begin(), devices.end(), [&](const plexorclient::DeviceInfo& d) {
                return d.name == l->device() && std::count(d.lines.begin(), d.lines.end(), l->number());
            }))
            add(l->device(), l->number());
    return lines;
}

std::optional<Link::Named> Link::lineNamed(const std::string& name, Error& error) const
{
    // Without a device in the name, wanted.device is empty and matches every device. With 1001 on
    // phones A and B, "1001" finds two and is refused below, while "A:1001" finds one. error is
    // written just on the two refusals.
    const LineName wanted = splitLine(name);
    std::vector<Named> on;
    for (const auto& d : mProvider->devices())
        for (const std::string& number : d.lines)
            if (number == wanted.number && (wanted.device.empty() || d.name == wanted.device))
                on.push_back({d.name, number});
    if (on.empty()) {
        error = refusal(Refusal::NoLine, "no line " + name + " among the user's lines");
        return std::nullopt;
    }
    if (on.size() > 1) {
        error = refusal(Refusal::NoLine, "line " + wanted.number + " is on several devices; name one as DEVICE:" +
                                             wanted.number);
        return std::nullopt;
    }
    return on.front();
}

std::shared_ptr<plexorclient::Line> Link::openLineNamed(const std::string& name, Error& error) const
{
    const LineName wanted = splitLine(name);
    std::vector<std::shared_ptr<plexorclient::Line>> on;
    for (const auto& l : mProvider->lines())
        if (l->isOpen() && l->number() == wanted.number && (wanted.device.empty() || l->device() == wanted.device))
            on.push_back(l);
    if (on.size() == 1) return on.front();
    // lineNamed() is asked for its error as much as for its answer: if it fails, error already
    // says that the line is unknown or ambiguous; if it finds the line, the line exists and is
    // merely not open.
    if (on.size() > 1)
        error = refusal(Refusal::NoLine, "line " + wanted.number + " is open on several devices; name one as DEVICE:" +
                                             wanted.number);
    else if (lineNamed(name, error))
        error = refusal(Refusal::NoLine, "line " + name + " is not open (line.open opens it)");
    return nullptr;
}

std::shared_ptr<plexorclient::Call> Link::callNamed(const plexorclient::Line& line, const json& handle,
                                                    Error& error) const
{
    // Both halves must match: "12:7" is the call whose mDorvaneId is 12 and mCallLegId is 7. Calls
    // of other lines are not looked at.
    uint32_t a = 0, b = 0;
    readHandle(handle, a, b);
    for (const auto& c : line.calls()) {
        const CCtiApiCallHandle h = c->handle();
        if (h.mDorvaneId == a && h.mCallLegId == b) return c;
    }
    error = refusal(Refusal::NoCall, "no call " + handleText(a, b) + " on line " + line.number());
    return nullptr;
}

Outcome Link::calls(const std::string* name) const
{
    json out = json::array();
    const std::string number = name ? splitLine(*name).number : "";
    for (const auto& l : mProvider->lines()) {
        if (!l->isOpen() || (name && l->number() != number)) continue;
        for (const auto& c : l->calls()) {
            const CCtiApiCallHandle h = c->handle();
            out.push_back({{"line", l->number()},
                           {"call", handleText(h.mDorvaneId, h.mCallLegId)},
                           {"state", plexorclient::callStateName(c->state())}});
        }
    }
    Outcome o;
    o.result = {{"calls", out}};
    return o;
}

// Finds the line, listing the devices again while it is not there, then opens it, again with
// retries. The two stages have a deadline each, so the answer may take about twice the time-out.
void Link::openLine(const std::string& name, Reply reply)
{
    auto self = shared_from_this();
    // A device still registering lists its lines a little later.
    const auto open = [self, name, reply] {
        Error error;
        const auto line = self->lineNamed(name, error);
        if (!line) return reply(failed(error));
        // Reads the calls when it is run, not now, so calls the model learned of while the line
        // was opening are in the answer. It takes a copy of the name, as the optional is gone by
        // then.
        const auto answer = [self, line = *line, reply] {
            Outcome out;
            out.result = {{"line", line.number}, {"device", line.device},
                          {"calls", self->calls(&line.number).result["calls"]}};
            reply(std::move(out));
        };
        Error notOpen;
        if (self->openLineNamed(line->device + ":" + line->number, notOpen)) return answer();
        // A phone that is still registering answers out of service for a while.
        self->retrying(
            [self, line = *line](std::function<void(Failure)> tried) {
                // Every event of the line, as the socket passes them all on.
                CCtiApiLineEventFilter every;
#define GATEWAY_EVERY_EVENT(flag) every.flag = true;
                CTI_LINE_EVENT_FILTER_FLAGS(GATEWAY_EVERY_EVENT)
#undef GATEWAY_EVERY_EVENT
                every.dwToneChanged = 0xFFFFFFFF;
                // The filter lives on this stack, so openLine() must have read it when it returns;
                // each retry builds it again.
                self->mProvider->openLine(
                    line.device, line.number,
                    [tried](plexorclient::Outcome<std::shared_ptr<plexorclient::Line>> o) { tried(o ? Failure() : o.failure()); },
                    &every);
            },
            [](const Failure& f) {
                return f.kind == Failure::Kind::Refused && (f.code == kLineOutOfService || f.code == kDeviceNotRegistered);
            },
            [reply, answer](Failure f) {
                if (f) return reply(failed(failureError(f)));
                answer();
            });
    };
    Error error;
    if (lineNamed(name, error)) return open();
    // The result of the listing is not looked at: open() looks the name up again and answers with
    // the look-up's own error if the line is still not there.
    retrying(
        [self, name](std::function<void(Failure)> tried) {
            self->mProvider->listDevices([self, name, tried] {
                Error e;
                tried(self->lineNamed(name, e) ? Failure() : Failure{Failure::Kind::Refused, 0, e.text});
            });
        },
        [](const Failure&) { return true; }, [open](Failure) { open(); });
}

void Link::closeLine(const std::string& name, Reply reply)
{
    Error error;
    const auto line = openLineNamed(name, error);
    if (!line) return reply(failed(error));
    line->close([reply](plexorclient::Outcome<> o) {
        if (!o) return reply(failed(failureError(o.failure())));
        reply(Outcome{});
    });
    kick();
}

// Only the refusal for call control not yet known is tried again; repeating after another failure
// could place a second call.
void Link::dial(const std::string& name, const std::string& to, Reply reply)
{
    Error error;
    const auto line = openLineNamed(name, error);
    if (!line) return reply(failed(error));
    // The retry path carries just a Failure, so the new call travels in this shared slot. It is
    // filled on success alone, and read after f has been found empty.
    auto made = std::make_shared<std::shared_ptr<plexorclient::Call>>();
    retrying(
        [line, to, made](std::function<void(Failure)> tried) {
            line->dial(to, [made, tried](plexorclient::Outcome<std::shared_ptr<plexorclient::Call>> o) {
                if (o) *made = *o;
                tried(o ? Failure() : o.failure());
            });
        },
        noCallControlYet,
        [reply, made](Failure f) {
            if (f) return reply(failed(failureError(f)));
            const CCtiApiCallHandle h = (*made)->handle();
            Outcome out;
            out.result = {{"call", handleText(h.mDorvaneId, h.mCallLegId)}};
            reply(std::move(out));
        });
}

// The line must be open in the model, but the call may be unknown to it. The body must have "line"
// and "call", as at() throws without them. The method pointer is applied to the dereferenced call
// because shared_ptr has no operator for member pointers.
void Link::onCall(const Request& request, void (plexorclient::Call::*op)(plexorclient::Done<>), Reply reply)
{
    Error error;
    const auto line = openLineNamed(request.body.at("line").get<std::string>(), error);
    if (!line) return reply(failed(error));
    const auto call = callNamed(*line, request.body.at("call"), error);
    // A call the model does not know (yet, or any more) is asked of the
    // server all the same, whose answer then says what it knows of it.
    if (!call) return unknownCall(request, *line, std::move(reply));
    ((*call).*op)([reply](plexorclient::Outcome<> o) {
        if (!o) return reply(failed(failureError(o.failure())));
        reply(Outcome{});
    });
    kick();
}

void Link::unknownCall(const Request& request, const plexorclient::Line& line, Reply reply)
{
    std::unique_ptr<CCtiApiObject_LineCallRequest> r;
    switch (request.op->op) {
    case Op::CallAnswer: r = std::make_unique<CCtiApiLineCallAnswerRequest>(); break;
    case Op::CallHold: r = std::make_unique<CCtiApiLineCallHoldRequest>(); break;
    case Op::CallRetrieve: r = std::make_unique<CCtiApiLineCallUnHoldRequest>(); break;
    // Hang-up is the default, as onCall() is used for four operations. A fifth one needs its case
    // here first, or it would disconnect the call.
    default: r = std::make_unique<CCtiApiLineCallDisconnectRequest>(); break;
    }
    uint32_t a = 0, b = 0;
    readHandle(request.body.at("call"), a, b);
    r->mApiLineHandle = line.handle();
    r->mApiCallHandle = CCtiApiCallHandle(a, b);
    // The request object is freed when this function returns, which may be before the answer
    // comes, so request() must have taken what it needs by then.
    mProvider->request(*r, [reply](plexorclient::Result<CCtiApiObject> answer) {
        if (!answer) return reply(failed(failureError(answer.failure())));
        reply(Outcome{});
    });
    kick();
}

// The first half of a transfer or conference: calls the other party and gives back the new call's
// handle as "consult", which complete() later takes along with the first call's.
void Link::consult(const Request& request, bool transfer, Reply reply)
{
    Error error;
    const auto line = openLineNamed(request.body.at("line").get<std::string>(), error);
    // A missing line skips the search for the call, so error keeps the first reason and one check
    // covers both.
    const auto call = line ? callNamed(*line, request.body.at("call"), error) : nullptr;
    if (!call) return reply(failed(error));
    const std::string to = request.body.at("to").get<std::string>();
    auto made = std::make_shared<std::shared_ptr<plexorclient::Call>>();
    retrying(
        [call, to, transfer, made](std::function<void(Failure)> tried) {
            // The model's flag is the reverse of transfer: true is passed for a conference.
            call->consult(to, !transfer, [made, tried](plexorclient::Outcome<std::shared_ptr<plexorclient::Call>> o) {
                if (o) *made = *o;
                tried(o ? Failure() : o.failure());
            });
        },
        noCallControlYet,
        [reply, made](Failure f) {
            if (f) return reply(failed(failureError(f)));
            const CCtiApiCallHandle c = (*made)->handle();
            Outcome out;
            out.result = {{"consult", handleText(c.mDorvaneId, c.mCallLegId)}};
            reply(std::move(out));
        });
}

// Joins the first call and the one consult() made. Both are searched on the same line, and a
// handle the model does not know is refused here, without asking the server as onCall() does.
void Link::complete(const Request& request, bool transfer, Reply reply)
{
    Error error;
    const auto line = openLineNamed(request.body.at("line").get<std::string>(), error);
    const auto call = line ? callNamed(*line, request.body.at("call"), error) : nullptr;
    const auto other = call ? callNamed(*line, request.body.at("consult"), error) : nullptr;
    if (!other) return reply(failed(error));
    const auto told = [reply](plexorclient::Outcome<> o) {
        if (!o) return reply(failed(failureError(o.failure())));
        reply(Outcome{});
    };
    if (transfer) call->transfer(*other, told);
    else call->conference(*other, told);
    kick();
}

// Nothing is sent on an ended session; a suspended one passes, as ended() gives nothing for it.
void Link::run(const Request& request, Reply reply)
{
    if (auto why = ended()) return reply(failed(refusal(Refusal::Ended, "the session ended: " + *why)));
    return request.wire ? wire(request, std::move(reply)) : operation(request, std::move(reply));
}

void Link::operation(const Request& request, Reply reply)
{
    const json& b = request.body;
    const auto text = [&](const char* k) { return b.at(k).get<std::string>(); };
    switch (request.op->op) {
    case Op::Login: return reply(failed(refusal(Refusal::AlreadyLoggedIn, "the socket is logged in already")));
    case Op::Logout:
        close();
        return reply(Outcome{});
    case Op::LinesList: {
        // Read anew: a device's lines change as it registers.
        auto self = shared_from_this();
        mProvider->listDevices([self, reply] {
            Outcome out;
            out.result = {{"lines", self->linesJson()}};
            reply(std::move(out));
        });
        return kick();
    }
    case Op::LineOpen: return openLine(text("line"), std::move(reply));
    case Op::LineClose: return closeLine(text("line"), std::move(reply));
    case Op::LineCalls: {
        // A missing and an empty "line" both mean all open lines. A given name is looked up first,
        // so that a wrong one gives an error and not an empty list.
        const std::string line = b.contains("line") ? text("line") : "";
        if (!line.empty()) {
            Error error;
            if (!lineNamed(line, error)) return reply(failed(error));
        }
        return reply(calls(line.empty() ? nullptr : &line));
    }
    case Op::LineDial: return dial(text("line"), text("to"), std::move(reply));
    case Op::CallAnswer: return onCall(request, &plexorclient::Call::answer, std::move(reply));
    case Op::CallHold: return onCall(request, &plexorclient::Call::hold, std::move(reply));
    case Op::CallRetrieve: return onCall(request, &plexorclient::Call::retrieve, std::move(reply));
    case Op::CallHangup: return onCall(request, &plexorclient::Call::drop, std::move(reply));
    // These two take a string besides the call, which onCall() cannot pass; a call unknown to the
    // model is refused here without asking the server.
    case Op::CallDtmf:
    case Op::CallRedirect: {
        Error error;
        const auto line = openLineNamed(text("line"), error);
        const auto call = line ? callNamed(*line, b.at("call"), error) : nullptr;
        if (!call) return reply(failed(error));
        const auto told = [reply](plexorclient::Outcome<> o) {
            if (!o) return reply(failed(failureError(o.failure())));
            reply(Outcome{});
        };
        if (request.op->op == Op::CallDtmf) call->dtmf(text("digits"), told);
        else call->redirect(text("to"), told);
        return kick();
    }
    case Op::CallTransfer: return consult(request, true, std::move(reply));
    case Op::CallConference: return consult(request, false, std::move(reply));
    case Op::CallCompleteTransfer: return complete(request, true, std::move(reply));
    case Op::CallCompleteConference: return complete(request, false, std::move(reply));
    }
    reply(failed(refusal(Refusal::UnknownOp, "no such operation")));
}

void Link::wire(const Request& request, Reply reply)
{
    auto& r = static_cast<CCtiApiObject_Request&>(*request.wire);
    // Fills the open line's handle into the request, over what it carried. Without "line" the
    // request's own handle stays. A request type that has no line handle is refused.
    if (auto it = request.body.find("line"); it != request.body.end()) {
        Error error;
        auto* lineRequest = dynamic_cast<CCtiApiObject_LineRequest*>(&r);
        if (!lineRequest)
            return reply(failed(refusal(Refusal::BadMember, std::string("a ") + r.apiObjectName() + " names no line")));
        const auto line = openLineNamed(it->get<std::string>(), error);
        if (!line) return reply(failed(error));
        lineRequest->mApiLineHandle = line->handle();
    }
    if (auto it = request.body.find("call"); it != request.body.end()) {
        auto* callRequest = dynamic_cast<CCtiApiObject_LineCallRequest*>(&r);
        if (!callRequest)
            return reply(failed(refusal(Refusal::BadMember, std::string("a ") + r.apiObjectName() + " names no call")));
        // The handle goes in as read, without a look-up, so a call the model has not heard of can
        // still be named.
        uint32_t a = 0, b = 0;
        readHandle(*it, a, b);
        callRequest->mApiCallHandle = CCtiApiCallHandle(a, b);
    }
    // The model sees the request's effects in the events that follow (a
    // line opened this way is known from its first event on).
    mProvider->request(r, [reply](plexorclient::Result<CCtiApiObject> answer) {
        if (!answer) return reply(failed(failureError(answer.failure())));
        Outcome out;
        out.wireResult = plexorclient::toJson(*answer.object());
        reply(std::move(out));
    });
    kick();
}

void Link::sessionEvent(const plexorclient::ModelEvent& m)
{
    const bool suspended = m.kind == plexorclient::ModelEvent::Kind::Suspended;
    json out = {{"event", eventRow(suspended ? SessionEvent::Suspended : SessionEvent::Resumed).name},
                {"time", plexorclient::isoTime(m.info.received)},
                {"server", m.server}};
    // A suspension tells how the server was lost; a resumption lists the unopened lines with their
    // codes, as an empty array when there are none.
    if (suspended) {
        out["cause"] = lossText(static_cast<Failure::Kind>(m.cause));
    } else {
        out["unopened"] = json::array();
        for (const auto& u : m.unopened)
            out["unopened"].push_back({{"line", u.line}, {"device", u.device}, {"code", u.code}, {"text", u.text}});
    }
    std::string text = out.dump();
    // The same queue as event() uses, so server events and session changes keep their order among
    // themselves.
    if (mReleased) mOut(std::move(text));
    else mHeld.push_back(std::move(text));
}

void Link::event(const plexorclient::EventInfo& info, const CCtiApiObject& e)
{
    plexorclient::EventContext context;
    context.seq = info.sequence;
    context.time = info.received;
    context.line = info.lineName;
    context.device = info.deviceName.empty() ? plexorclient::deviceNameOf(e) : info.deviceName;
    // Turned into text now, because e is lent for this call and a held event has to outlive it.
    std::string text = plexorclient::eventJson(e, context);
    if (mReleased) mOut(std::move(text));
    else mHeld.push_back(std::move(text));
}

}  // namespace gateway
