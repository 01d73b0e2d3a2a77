// The command table, its help, the reading of a command's own options, and
// the commands that are not about one call.

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "tools/plexorctl/Plexorctl.h"

namespace plexorctl {

namespace {
constexpr size_t kAny = 1000;
constexpr uint32_t kForwardAllOff = 0, kForwardAllOn = 1;
constexpr uint32_t kLampOff = 1, kLampOn = 2;

// "1:16777217" as a call handle.
std::optional<Handle> handleFrom(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
    const std::string a = text.substr(0, colon), b = text.substr(colon + 1);
    if (a.find_first_not_of("0123456789") != std::string::npos || b.find_first_not_of("0123456789") != std::string::npos ||
        a.size() > 10 || b.size() > 10)
        return std::nullopt;
    const unsigned long long x = std::strtoull(a.c_str(), nullptr, 10), y = std::strtoull(b.c_str(), nullptr, 10);
    if (x > UINT32_MAX || y > UINT32_MAX) return std::nullopt;
    return Handle{static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
}
}  // namespace

struct Ctl::Command {
    const char* name;
    const char* args;
    size_t least = 0, most = 0;
    int (Ctl::*run)(const Args&) = nullptr;
    const char* help;
    // What each argument is, for completion: L a line, D a device, W one of
    // the words; the last letter stands for the arguments after it.
    const char* kinds = "";
    const char* words = "";
    bool takesCall = false;        // --call HANDLE
    bool watchOptions = false;     // --event NAME, --line LINE
    bool consoleOnly = false;
};

const std::vector<Ctl::Command>& Ctl::commands()
{
    static const char* const kCallOption =
        "\n  --call HANDLE   the call (DORVANEID:LEGID), when the line has several that fit";
    static const std::string answerHelp = std::string("Answers the call offered on the line.") + kCallOption;
    static const std::string holdHelp = std::string("Puts the line's connected call on hold.") + kCallOption;
    static const std::string retrieveHelp =
        std::string("Takes the line's held call back (on hold, or held by a transfer or conference).") + kCallOption;
    static const std::string hangupHelp =
        std::string("Clears a call of the line, in any state but idle (held by a transfer or conference too).") +
        kCallOption;
    static const std::string consultHelp =
        "\nA consult not answered within the time-out is ended and the first call retrieved." + std::string(kCallOption);
    static const std::string transferHelp =
        "Consults the number TO from the line's connected call and, once answered there, transfers the call." +
        consultHelp;
    static const std::string conferenceHelp =
        "Consults the number TO from the line's connected call and, once answered there, joins all three." +
        consultHelp;
    static const std::string redirectHelp = std::string("Sends the call offered on the line to the number TO.") + kCallOption;
    static const std::string parkHelp = std::string("Parks the line's connected call and prints its park number.") + kCallOption;
    static const std::string dtmfHelp =
        std::string("Plays the digits (0-9, *, #, A-D, +) on the line's connected call.") + kCallOption;
    static const std::vector<Command> all = {
        {.name = "devices", .args = "", .run = &Ctl::devices, .help = "The devices the user may control, each with its lines."},
        {.name = "lines", .args = "DEVICE", .least = 1, .most = 1, .run = &Ctl::lines, .help = "The lines of one device.",
         .kinds = "D"},
        {.name = "call", .args = "FROM TO", .least = 2, .most = 2, .run = &Ctl::call,
         .help = "Makes a call from line FROM to the number TO; prints its call handle and each state until it is\n"
                 "connected, busy or failed (still ringing when the time-out passes counts as made; a call that\n"
                 "ends unconnected prints its cause).",
         .kinds = "L-"},
        {.name = "answer", .args = "LINE", .least = 1, .most = 1, .run = &Ctl::answer, .help = answerHelp.c_str(),
         .kinds = "L", .takesCall = true},
        {.name = "hold", .args = "LINE", .least = 1, .most = 1, .run = &Ctl::hold, .help = holdHelp.c_str(), .kinds = "L",
         .takesCall = true},
        {.name = "retrieve", .args = "LINE", .least = 1, .most = 1, .run = &Ctl::retrieve, .help = retrieveHelp.c_str(),
         .kinds = "L", .takesCall = true},
        {.name = "hangup", .args = "LINE", .least = 1, .most = 1, .run = &Ctl::hangup, .help = hangupHelp.c_str(),
         .kinds = "L", .takesCall = true},
        {.name = "transfer", .args = "LINE TO", .least = 2, .most = 2, .run = &Ctl::transfer, .help = transferHelp.c_str(),
         .kinds = "L-", .takesCall = true},
        {.name = "conference", .args = "LINE TO", .least = 2, .most = 2, .run = &Ctl::conference,
         .help = conferenceHelp.c_str(), .kinds = "L-", .takesCall = true},
        {.name = "redirect", .args = "LINE TO", .least = 2, .most = 2, .run = &Ctl::redirect, .help = redirectHelp.c_str(),
         .kinds = "L-", .takesCall = true},
        {.name = "park", .args = "LINE", .least = 1, .most = 1, .run = &Ctl::park, .help = parkHelp.c_str(), .kinds = "L",
         .takesCall = true},
        {.name = "unpark", .args = "LINE PARKNUMBER", .least = 2, .most = 2, .run = &Ctl::unpark,
         .help = "Takes the call parked at PARKNUMBER to the line.", .kinds = "L-"},
        {.name = "pickup", .args = "LINE", .least = 1, .most = 1, .run = &Ctl::pickup,
         .help = "Picks up a call ringing in the line's pick-up group.", .kinds = "L"},
        {.name = "forward", .args = "LINE TO|off", .least = 2, .most = 2, .run = &Ctl::forward,
         .help = "Forwards all the line's calls to TO, or stops forwarding.", .kinds = "LW", .words = "off"},
        {.name = "mwi", .args = "LINE on|off", .least = 2, .most = 2, .run = &Ctl::mwi,
         .help = "Turns the line's message-waiting lamp on or off.", .kinds = "LW", .words = "on off"},
        {.name = "dtmf", .args = "LINE DIGITS", .least = 2, .most = 2, .run = &Ctl::dtmf, .help = dtmfHelp.c_str(),
         .kinds = "L-", .takesCall = true},
        {.name = "status", .args = "", .run = &Ctl::status,
         .help = "The server, its call-control version, the user's provider, devices and lines."},
        {.name = "watch", .args = "[LINE...]", .most = kAny, .run = &Ctl::watch,
         .help = "Prints each event of the lines (every line of the user's when none is named) as it arrives,\n"
                 "one line per event (--json: one JSON object per line), until interrupted or its reader\n"
                 "closes the output. In the console it sets the lines whose events print.\n"
                 "  --event NAME   only events of that name (again for more names)\n"
                 "  --line LINE    only events of that line (again for more lines)",
         .kinds = "L", .watchOptions = true},
        {.name = "unwatch", .args = "LINE...", .least = 1, .most = kAny, .run = &Ctl::unwatch,
         .help = "In the console: the events of the lines no longer print.", .kinds = "L", .consoleOnly = true},
        {.name = "quit", .args = "", .help = "Ends the console (Ctrl-D too).", .consoleOnly = true},
    };
    return all;
}

const Ctl::Command* Ctl::findCommand(const std::string& name)
{
    for (const Command& c : commands())
        if (name == c.name) return &c;
    return nullptr;
}

std::vector<std::string> Ctl::commandNames()
{
    std::vector<std::string> names = {"help"};
    for (const Command& c : commands()) names.push_back(c.name);
    return names;
}

Ctl::ArgKind Ctl::argumentKind(const std::string& command, size_t index, std::vector<std::string>& words)
{
    if (command == "help") {
        words = commandNames();
        return index == 0 ? ArgKind::Words : ArgKind::None;
    }
    const Command* c = findCommand(command);
    if (!c || !*c->kinds) return ArgKind::None;
    const size_t n = std::char_traits<char>::length(c->kinds);
    switch (c->kinds[std::min(index, n - 1)]) {
    case 'L': return ArgKind::Line;
    case 'D': return ArgKind::Device;
    case 'W': {
        words.clear();
        std::string w;
        for (const char* p = c->words;; ++p) {
            if (*p == ' ' || !*p) {
                if (!w.empty()) words.push_back(w);
                w.clear();
                if (!*p) break;
            } else {
                w += *p;
            }
        }
        return ArgKind::Words;
    }
    default: return ArgKind::None;
    }
}

void Ctl::printHelp(std::ostream& out)
{
    out << "usage: plexorctl [OPTIONS] [COMMAND [ARGUMENTS...]]\n"
           "  With no command, an interactive console runs the commands on one session.\n\n"
           "options:\n"
           "  --host HOST            the server (default 127.0.0.1; an IPv6 address as ::1)\n"
           "                         more than once: the servers in order, the first that answers\n"
           "  --servers H:P,H:P      the servers in order (the port defaults to --port's)\n"
           "  --port PORT            QBE port (default 2748, or PLEXOR_QBE_TCP_PORT; with --tls 2749 or\n"
           "                         PLEXOR_QBE_TLS_PORT)\n"
           "  --tls                  TLS, the server verified against --ca\n"
           "  --ca FILE              the CA's certificate (PEM)\n"
           "  --cert FILE            the client certificate (PEM)\n"
           "  --key FILE             the client certificate's key (PEM)\n"
           "  --user NAME            the application user (default ctiapp)\n"
           "  --password-file FILE   the file whose first line is the password (or PLEXOR_PASSWORD)\n"
           "  --timeout SECONDS      every wait (default 10)\n"
           "  --json                 answers, errors and events as JSON objects, one per line\n"
           "  --all-events           also the repeated registrations of devices already registered\n"
           "  --version              Plexor's product version\n"
           "  --help                 this text; `help COMMAND` describes one command\n\n"
           "A LINE is its number, or DEVICE:NUMBER when the number is on several devices.\n\n"
           "commands:\n";
    printCommands(out);
    out << "\nexit status: 0 done, 1 refused or not reached, 2 usage, 3 no session (connection, login),\n"
           "130 interrupted (Ctrl-C).\n";
}

void Ctl::printCommands(std::ostream& out)
{
    for (const Command& c : commands()) {
        std::string head = std::string(c.name) + (*c.args ? std::string(" ") + c.args : "");
        out << "  " << head << std::string(head.size() < 22 ? 22 - head.size() : 1, ' ');
        const std::string help = c.help;
        out << help.substr(0, help.find('\n')) << (c.consoleOnly ? " (console)" : "") << "\n";
    }
    out << "  help [COMMAND]        The commands, or one command's use.\n";
}

bool Ctl::printCommandHelp(const std::string& name, std::ostream& out)
{
    const Command* c = findCommand(name);
    if (!c) return false;
    if (c->consoleOnly)
        out << "usage (console): " << c->name << (*c->args ? std::string(" ") + c->args : "") << "\n";
    else
        out << "usage: plexorctl [OPTIONS] " << c->name << (*c->args ? std::string(" ") + c->args : "") << "\n";
    out << c->help << "\n";
    return true;
}

int Ctl::run(const std::vector<std::string>& words)
{
    if (words.empty()) return kDone;
    if (words[0] == "help") {
        std::ostringstream text;
        if (words.size() == 1) {
            if (mConsole)
                printCommands(text);
            else
                printHelp(text);
            mPrint.plain(text.str().substr(0, text.str().size() - 1), false);
            return kDone;
        }
        if (printCommandHelp(words[1], text)) {
            mPrint.plain(text.str().substr(0, text.str().size() - 1), false);
            return kDone;
        }
        return mPrint.error(kUsage, "", 0, "no command '" + words[1] + "'");
    }
    const Command* c = findCommand(words[0]);
    mPrint.setCommand(words[0]);
    if (!c) return mPrint.error(kUsage, "", 0, "no command '" + words[0] + "'; see plexorctl --help");
    if (c->consoleOnly && !mConsole) return mPrint.error(kUsage, "", 0, words[0] + " is a console command");
    if (!c->run) return kDone;
    const std::string usage = std::string("usage: plexorctl ") + c->name + (*c->args ? std::string(" ") + c->args : "");
    Args a;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        const bool option = w.rfind("--", 0) == 0;
        if (!option) {
            a.words.push_back(w);
            continue;
        }
        if (i + 1 >= words.size()) return mPrint.error(kUsage, "", 0, w + " needs a value; " + usage);
        const std::string& v = words[++i];
        if (w == "--call" && c->takesCall) {
            a.call = handleFrom(v);
            if (!a.call) return mPrint.error(kUsage, "", 0, "--call takes a call handle, DORVANEID:LEGID");
        } else if (w == "--event" && c->watchOptions) {
            a.events.push_back(v);
        } else if (w == "--line" && c->watchOptions) {
            a.lines.push_back(v);
        } else {
            return mPrint.error(kUsage, "", 0, std::string(c->name) + " takes no option " + w);
        }
    }
    if (a.words.size() < c->least || a.words.size() > c->most) return mPrint.error(kUsage, "", 0, usage);
    if (!connect()) return kNoSession;
    return (this->*c->run)(a);
}

// ---- the user's devices and lines, the lines' settings

int Ctl::devices(const Args&)
{
    if (!directory()) return kRefused;
    for (const auto& [device, numbers] : mDevices) {
        std::string text = device + "  lines:";
        for (const auto& n : numbers) text += ' ' + n;
        mPrint.answer(Json{{"device", device}, {"lines", numbers}}, text);
    }
    return kDone;
}

int Ctl::lines(const Args& a)
{
    if (!directory()) return kRefused;
    for (const auto& [device, numbers] : mDevices) {
        if (device != a.words[0]) continue;
        for (const auto& n : numbers) mPrint.answer(Json{{"device", device}, {"line", n}}, n);
        return kDone;
    }
    return fail(kRefused, "", "no device " + a.words[0] + " among the user's devices");
}

int Ctl::status(const Args&)
{
    const plexorclient::SessionInfo& info = mSession.info();
    if (!directory()) return kRefused;
    const std::string at = mSettings.options.host + ":" + std::to_string(mSettings.options.port);
    Json devices = Json::array();
    std::string text = "server " + at + ", call-control version " +
                       (info.serverVersion.empty() ? "(none given)" : info.serverVersion) + ", provider " +
                       std::to_string(info.providerId) + ", heartbeat " + std::to_string(info.heartbeatSeconds) +
                       " s, " + std::to_string(info.controllableDevices) + " controllable devices";
    for (const auto& [device, numbers] : mDevices) {
        text += "\n" + device;
        Json lines = Json::array();
        for (const auto& n : numbers) {
            const TrackedLine* l = open(LineName{device, n});
            const bool in = l && l->inService;
            text += "  " + n + (in ? " in service" : " out of service");
            lines.push_back({{"line", n}, {"inService", in}});
        }
        devices.push_back({{"device", device}, {"lines", lines}});
    }
    mPrint.answer(Json{{"server", at},
                       {"callControlVersion", info.serverVersion},
                       {"provider", info.providerId},
                       {"heartbeatSeconds", info.heartbeatSeconds},
                       {"controllableDevices", info.controllableDevices},
                       {"devices", devices}},
                  text);
    return kDone;
}

int Ctl::forward(const Args& a)
{
    TrackedLine* line = resolveAndOpen(a.words[0]);
    if (!line) return kRefused;
    CCtiApiLineSetForwardRequest r;
    r.mApiLineHandle = line->handle;
    r.mlength = 1;
    const bool off = a.words[1] == "off";
    r.mCallForwardInfo[0].mcfwdType = off ? kForwardAllOff : kForwardAllOn;
    r.mCallForwardInfo[0].mForwardAddr = off ? "" : a.words[1].c_str();
    int status = kDone;
    if (!askDone(r, "the forward", status)) return status;
    mPrint.answer(Json{{"line", line->name.number}, {"forward", off ? "" : a.words[1]}},
                  off ? line->name.number + " forwards no more" : line->name.number + " forwards to " + a.words[1]);
    return kDone;
}

int Ctl::mwi(const Args& a)
{
    if (a.words[1] != "on" && a.words[1] != "off") return mPrint.error(kUsage, "", 0, "usage: plexorctl mwi LINE on|off");
    TrackedLine* line = resolveAndOpen(a.words[0]);
    if (!line) return kRefused;
    CCtiApiLineSetMessageWaitingRequest r;
    r.mApiLineHandle = line->handle;
    r.mLineName = line->name.number.c_str();
    r.mLampMode = a.words[1] == "on" ? kLampOn : kLampOff;
    int status = kDone;
    if (!askDone(r, "the message-waiting lamp", status)) return status;
    mPrint.answer(Json{{"line", line->name.number}, {"mwi", a.words[1]}},
                  line->name.number + " message waiting " + a.words[1]);
    return kDone;
}

// ---- events

int Ctl::watch(const Args& a)
{
    std::vector<LineName> lines;
    if (!directory()) return kRefused;
    if (a.words.empty()) {
        for (const auto& [device, numbers] : mDevices)
            for (const auto& n : numbers) lines.push_back({device, n});
    }
    for (const std::string& name : a.words) {
        const auto line = resolve(name);
        if (!line) return kRefused;
        lines.push_back(*line);
    }
    for (const LineName& l : lines)
        if (!open(l, false)) return kRefused;
    mEventFilter = std::set<std::string>(a.events.begin(), a.events.end());
    mLineFilter = std::set<std::string>(a.lines.begin(), a.lines.end());
    mWatchAll = a.words.empty();
    mWatched.clear();
    for (const LineName& l : lines) mWatched.insert(l.id());
    // On the error stream, so that --json output is JSON alone.
    std::string names;
    for (const LineName& l : lines) names += ' ' + l.number;
    if (mConsole) {
        mPrint.notice("watching" + names);
        return kDone;
    }
    mPrint.notice("watching" + names + "; Ctrl-C ends");
    mEcho = true;
    while (!isInterrupted() && !mPrint.readerGone()) {
        if (auto e = mSession.nextEnvelope(std::chrono::milliseconds(50))) {
            take(e);
            continue;
        }
        if (!mSession.isOpen()) return sessionEnded();
    }
    return kDone;
}

int Ctl::unwatch(const Args& a)
{
    if (mWatchAll) {
        for (const auto& [h, l] : mLines) mWatched.insert(l.name.id());
        mWatchAll = false;
    }
    std::string names;
    for (const std::string& name : a.words) {
        const auto line = resolve(name);
        if (!line) return kRefused;
        mWatched.erase(line->id());
        names += ' ' + line->number;
    }
    mPrint.notice("no longer watching" + names);
    return kDone;
}

}  // namespace plexorctl
