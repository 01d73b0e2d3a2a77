/*
 * Runs one command at a time against a telephony session and turns the outcome into an exit
 * status. The run method checks the words against the command table, connects if needed and calls
 * the command's method, which typically resolves a line name through the cached directory, opens
 * the line, finds a call in a suitable state, sends a request and follows the call until it
 * reaches the state wanted. Call states are known only from events, so each loop that takes an
 * event passes it to remember, and callIn and follow search what that has stored. Methods that
 * fail write the reason themselves, so their callers just return a status.
 */
#include "tools/plexorctl/Plexorctl.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "client/ClientObjects.h"

namespace plexorctl {

namespace {

using namespace std::chrono;
using Clock = steady_clock;
using Handle = std::pair<uint32_t, uint32_t>;

// Refusals with this code or one of the next two are treated as passing: globalCallHandle retries
// on this one, open on the other two, until the time-out.
constexpr uint32_t kNoCallControlYet = 0x8CCC0017;
constexpr uint32_t kLineOutOfService = 0x8CCC0076;
constexpr uint32_t kDeviceNotRegistered = 0x8CCC001E;
constexpr uint32_t kControllableDevices = 1;
constexpr uint32_t kForwardAllOff = 0, kForwardAllOn = 1;
constexpr uint32_t kLampOff = 1, kLampOn = 2;

// Handles become plain pairs so that they can be compared and used as map keys. The order of the
// two parts matters for calls, as callIn builds a call handle back from such a pair.
Handle key(const CCtiApiLineHandle& h) { return {h.mCtiHandlerId, h.mApiLineId}; }
Handle key(const CCtiApiCallHandle& h) { return {h.mDorvaneId, h.mCallLegId}; }

std::string hex(uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}
std::string handleText(uint32_t a, uint32_t b) { return std::to_string(a) + ":" + std::to_string(b); }

// A line of text from an object's members: the ones that say something,
// those of records and lists under their path (participant[1].dn).
class TextLine : public plexorclient::FieldVisitor {
public:
    std::string out;
    void number(const char* name, int64_t v) override
    {
        if (v) add(name, std::to_string(v));
    }
    void flag(const char* name, bool v) override
    {
        if (v) add(name, "yes");
    }
    void text(const char* name, const std::string& s) override
    {
        if (!s.empty()) add(name, s);
    }
    void enumeration(const char* name, uint32_t v, const char* valueName) override
    {
        // A named value is printed even when it is 0, and an unnamed one by its number unless that
        // is 0. The name is dereferenced, so it must be an empty string, not null, when there is
        // none.
        if (*valueName)
            add(name, valueName);
        else if (v)
            add(name, std::to_string(v));
    }
    void handle(const char* name, uint32_t a, uint32_t b) override
    {
        // The line handle is skipped at the top level because print starts the output with the
        // line's number; within a record or list it is kept.
        if ((a || b) && (!mPath.empty() || std::string(name) != "mApiLineHandle")) add(name, handleText(a, b));
    }
    // The path comes from the level above, so it is worked out before the new level is pushed. The
    // matching end call must pop it, or later members would appear under the wrong path.
    void beginRecord(const char* name) override { mPath.push_back({step(name), false, 0}); }
    void endRecord() override { mPath.pop_back(); }
    void beginList(const char* name) override { mPath.push_back({step(name), true, 0}); }
    void endList() override { mPath.pop_back(); }

private:
    struct Level {
        std::string path;
        bool list;
        unsigned next;
    };
    // Member names without their type prefix: mCallState -> callState.
    static std::string plain(std::string n)
    {
        // Only an m followed by a capital counts as a prefix: mDeviceName becomes deviceName,
        // while a name such as mode stays whole.
        if (n.size() > 1 && n[0] == 'm' && std::isupper(static_cast<unsigned char>(n[1]))) {
            n.erase(0, 1);
            n[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(n[0])));
        }
        return n;
    }
    // The path of a member here: a list's entries by their index.
    std::string step(const char* name)
    {
        if (mPath.empty()) return plain(name);
        Level& up = mPath.back();
        // Each path asked for here takes the next index, so an entry must call step once: the
        // first gives name[0], the second name[1].
        if (up.list) return up.path + "[" + std::to_string(up.next++) + "]";
        return up.path + "." + plain(name);
    }
    void add(const char* name, const std::string& value) { out += ' ' + step(name) + '=' + value; }
    std::vector<Level> mPath;
};

template <class T>
const T* as(const CCtiApiObject& o)
{
    return o.mApiObjectID == T::kApiObjectID ? static_cast<const T*>(&o) : nullptr;
}

// The call and state a call event gives, when it gives one.
std::optional<std::pair<Handle, uint32_t>> callStateOf(const CCtiApiObject& o)
{
    // The qualified name is needed, as a bare callStateOf would find this function itself. The
    // result holds the call as a key pair, ready for the lookup in mCallStates.
    const auto c = plexorclient::callStateOf(o);
    if (!c) return std::nullopt;
    return std::pair{key(c->call), c->state};
}
const CCtiApiLineHandle* lineOf(const CCtiApiObject& o)
{
    // The pointer leads into the event itself, so it is good only while the event lives. Null
    // means the event does not belong to a line.
    if (const auto* e = dynamic_cast<const CCtiApiObject_LineEvent*>(&o)) return &e->mApiLineHandle;
    return nullptr;
}

std::string stateName(uint32_t s)
{
    const char* n = plexorclient::callStateName(s);
    return *n ? n : std::to_string(s);
}

}  // namespace

// While this is null, watch runs without an interrupt check and ends only with the session. It is
// atomic so that the flag can be set from outside the loop that reads it.
const std::atomic<bool>* Ctl::interrupted = nullptr;

// A row of the command table. The limits least and most count the arguments after the command
// word, and run relies on them: command methods index their arguments without checking the size
// again.
struct Ctl::Command {
    const char* name;
    const char* args;
    size_t least, most;
    int (Ctl::*run)(const std::vector<std::string>&);
    const char* help;
};

// The table is built on first use and shared by run and both help printers, so a new command needs
// just a row here and its method. Row order is the order in the help. A help text's first line
// must make sense alone, because the command list cuts it at the first newline.
const std::vector<Ctl::Command>& Ctl::commands()
{
    static const size_t kAny = 1000;
    static const std::vector<Command> all = {
        {"devices", "", 0, 0, &Ctl::devices, "The devices the user may control, each with its lines."},
        {"lines", "DEVICE", 1, 1, &Ctl::lines, "The lines of one device."},
        {"call", "FROM TO", 2, 2, &Ctl::call,
         "Makes a call from line FROM to the number TO; prints its call handle and each state until it is\n"
         "connected, busy or failed (still ringing when the time-out passes counts as made)."},
        {"answer", "LINE", 1, 1, &Ctl::answer, "Answers the call offered on the line."},
        {"hold", "LINE", 1, 1, &Ctl::hold, "Puts the line's connected call on hold."},
        {"retrieve", "LINE", 1, 1, &Ctl::retrieve, "Takes the line's held call back."},
        {"hangup", "LINE", 1, 1, &Ctl::hangup, "Clears the line's call (connected, held, ringing or offered)."},
        {"transfer", "LINE TO", 2, 2, &Ctl::transfer,
         "Consults the number TO from the line's connected call and, once answered there, transfers the call."},
        {"conference", "LINE TO", 2, 2, &Ctl::conference,
         "Consults the number TO from the line's connected call and, once answered there, joins all three."},
        {"redirect", "LINE TO", 2, 2, &Ctl::redirect, "Sends the call offered on the line to the number TO."},
        {"park", "LINE", 1, 1, &Ctl::park, "Parks the line's connected call and prints its park number."},
        {"unpark", "LINE PARKNUMBER", 2, 2, &Ctl::unpark, "Takes the call parked at PARKNUMBER to the line."},
        {"pickup", "LINE", 1, 1, &Ctl::pickup, "Picks up a call ringing in the line's pick-up group."},
        {"forward", "LINE TO|off", 2, 2, &Ctl::forward, "Forwards all the line's calls to TO, or stops forwarding."},
        {"mwi", "LINE on|off", 2, 2, &Ctl::mwi, "Turns the line's message-waiting lamp on or off."},
        {"dtmf", "LINE DIGITS", 2, 2, &Ctl::dtmf, "Plays the digits (0-9, *, #) on the line's connected call."},
        {"status", "", 0, 0, &Ctl::status, "The server's version, the user's provider, devices and lines."},
        {"watch", "[LINE...]", 0, kAny, &Ctl::watch,
         "Opens the lines (every line of the user's when none is named) and prints each event as it\n"
         "arrives, one line per event (--json: one JSON object per line), until interrupted."},
    };
    return all;
}

void Ctl::printHelp(std::ostream& out)
{
    out << "usage: plexorctl [OPTIONS] [COMMAND [ARGUMENTS...]]\n"
           "  With no command, an interactive console runs the commands on one session.\n\n"
           "options:\n"
           "  --host HOST            the server (default 127.0.0.1; an IPv6 address as ::1)\n"
           "  --port PORT            QBE port (default 2748, or PLEXOR_QBE_TCP_PORT; with --tls 2749 or\n"
           "                         PLEXOR_QBE_TLS_PORT)\n"
           "  --tls                  TLS, the server verified against --ca\n"
           "  --ca FILE              the CA's certificate (PEM)\n"
           "  --cert FILE --key FILE the client certificate and its key (PEM)\n"
           "  --user NAME            the application user (default ctiapp)\n"
           "  --password-file FILE   the file whose first line is the password (or PLEXOR_PASSWORD)\n"
           "  --timeout SECONDS      every wait (default 10)\n"
           "  --json                 events and answers as JSON objects, one per line\n"
           "  --help                 this text; `help COMMAND` describes one command\n\n"
           "A LINE is its number, or DEVICE:NUMBER when the number is on several devices.\n\n"
           "commands:\n";
    for (const Command& c : commands()) {
        std::string head = std::string(c.name) + (*c.args ? std::string(" ") + c.args : "");
        // Pads the head to 22 columns, with at least one space. "transfer LINE TO" has 16
        // characters and gets 6 spaces; "unpark LINE PARKNUMBER" has exactly 22 and gets one. The
        // test comes first because the unsigned subtraction would wrap for a longer head.
        out << "  " << head << std::string(head.size() < 22 ? 22 - head.size() : 1, ' ');
        const std::string help = c.help;
        out << help.substr(0, help.find('\n')) << "\n";
    }
    out << "\nexit status: 0 done, 1 refused or not reached, 2 usage, 3 no session (connection, login).\n";
}

// Leaves the message about an unknown name to the caller, which learns of it from the false
// result.
bool Ctl::printCommandHelp(const std::string& name, std::ostream& out)
{
    for (const Command& c : commands())
        if (name == c.name) {
            out << "usage: plexorctl [OPTIONS] " << c.name << (*c.args ? std::string(" ") + c.args : "") << "\n"
                << c.help << "\n";
            return true;
        }
    return false;
}

// Reuses the session while it is open, so several commands can share one login. Otherwise it opens
// a new one and, on failure, writes the reason and leaves mConnected false, so the next command
// tries again.
bool Ctl::connect()
{
    if (mConnected && mSession.isOpen()) return true;
    mConnected = false;
    // The device list and the open line handles belong to the session that gave them. Without
    // these resets, open would hand out a handle from the old session instead of opening the line
    // again.
    mHaveDirectory = false;
    mOpened.clear();
    if (!mSession.open(mSettings.options, mSettings.login)) {
        const plexorclient::Failure f = mSession.failure();
        mErr << "plexorctl: ";
        // A login failure with a code also shows the code and, if known, its name; other failures
        // have just their text.
        if (f.kind == plexorclient::Failure::Kind::Login && f.code) {
            const char* name = plexorclient::resultName(f.code);
            mErr << f.text << " (" << hex(f.code) << (*name ? std::string(" ") + name : "") << ")\n";
        } else {
            mErr << f.text << "\n";
        }
        return false;
    }
    mConnected = true;
    return true;
}

// Help and usage mistakes are dealt with before connect, so they need no server. An empty list of
// words counts as done, and the status of a command that runs is passed on unchanged.
int Ctl::run(const std::vector<std::string>& words)
{
    if (words.empty()) return kDone;
    if (words[0] == "help") {
        if (words.size() == 1) {
            printHelp(mOut);
            return kDone;
        }
        if (printCommandHelp(words[1], mOut)) return kDone;
        mErr << "plexorctl: no command '" << words[1] << "'\n";
        return kUsage;
    }
    for (const Command& c : commands()) {
        if (words[0] != c.name) continue;
        const std::vector<std::string> args(words.begin() + 1, words.end());
        if (args.size() < c.least || args.size() > c.most) {
            mErr << "usage: plexorctl " << c.name << (*c.args ? std::string(" ") + c.args : "") << "\n";
            return kUsage;
        }
        if (!connect()) return kNoSession;
        return (this->*c.run)(args);
    }
    mErr << "plexorctl: no command '" << words[0] << "'; see plexorctl --help\n";
    return kUsage;
}

// Writes why a request failed and picks the status: a refusal or a time-out gives kRefused, since
// the session may still be usable, and any other kind gives kNoSession. Only a refusal has its
// code printed.
int Ctl::refused(const std::string& what, const plexorclient::Failure& f)
{
    using Kind = plexorclient::Failure::Kind;
    if (f.kind == Kind::Refused) {
        const char* name = plexorclient::resultName(f.code);
        mErr << "plexorctl: " << what << " refused: " << hex(f.code) << (*name ? std::string(" ") + name : "") << ": "
             << f.text << "\n";
        return kRefused;
    }
    mErr << "plexorctl: " << what << ": " << f.text << "\n";
    return f.kind == Kind::TimedOut ? kRefused : kNoSession;
}

// For a session that is found closed while waiting for events, where there is no failed request to
// take the reason from; the session's own failure supplies it.
int Ctl::sessionEnded()
{
    mErr << "plexorctl: the session ended: " << mSession.failure().text << "\n";
    return kNoSession;
}

// ---- the user's devices and lines

bool Ctl::directory()
{
    // The list is read once per session. The flag is set only at the very end, so a reading that
    // broke off halfway starts over, and clearing the list first keeps that from doubling the
    // entries.
    if (mHaveDirectory) return true;
    mDevices.clear();
    CCtiApiProviderGetDeviceInfoRequest list;
    list.mDeviceGroup = kControllableDevices;
    auto opened = mSession.call<CCtiApiProviderGetDeviceInfoResponse>(list);
    // The call to refused is there for its message; "&& false" turns whatever status it returns
    // into the false this method needs.
    if (!opened) return refused("the device list", opened.failure()) && false;
    // Fetches page by page under the handle from the first response. If the server fills its
    // pages, 250 devices arrive as 100, 100 and 50.
    for (bool more = true; more;) {
        CCtiApiGetDeviceInfoFetchRequest fetch;
        fetch.mEnumHandle = opened->mEnumHandle;
        fetch.mMaxDevicesInResponse = 100;
        auto page = mSession.call<CCtiApiGetDeviceInfoFetchResponse>(fetch);
        if (!page) return refused("the device list", page.failure()) && false;
        // The count comes from the server, so it is also held to the size of the array to keep the
        // index within bounds.
        for (uint32_t i = 0; i < page->mDeviceCnt && i < std::size(page->m_apiDeviceInfo); ++i)
            mDevices.push_back({page->m_apiDeviceInfo[i].mDeviceName.c_str(), {}});
        // An empty page ends the loop even if the server says more will follow, as otherwise it
        // could go round forever.
        more = page->mbMore && page->mDeviceCnt > 0;
    }
    CCtiApiGetDeviceInfoCloseRequest done;
    done.mEnumHandle = opened->mEnumHandle;
    // The answer to the close is ignored, because the devices have already been copied.
    mSession.request(done);
    for (auto& [device, numbers] : mDevices) {
        CCtiApiDeviceGetLineInfoRequest lines;
        lines.mDeviceName = device.c_str();
        // The session learns its devices at login: asked again until it knows this one.
        plexorclient::Result<CCtiApiDeviceGetLineInfoResponse> listed{nullptr, {}};
        // Set inside the loop, so each device has the whole time-out to itself and a long list can
        // take several times that in the worst case.
        const auto deadline = Clock::now() + mSettings.options.timeout;
        // Asks at least once, however short the time-out. Only a refusal is worth another try;
        // success or a failure of another kind leaves the loop. With a time-out of 10 s and pauses
        // of 200 ms there are at most 50 tries.
        do {
            listed = mSession.call<CCtiApiDeviceGetLineInfoResponse>(lines);
            if (listed || listed.failure().kind != plexorclient::Failure::Kind::Refused) break;
            std::this_thread::sleep_for(milliseconds(200));
        } while (Clock::now() < deadline);
        if (!listed) return refused("the lines of " + device, listed.failure()) && false;
        for (bool more = true; more;) {
            CCtiApiGetLineInfoFetchRequest fetch;
            fetch.mEnumHandle = listed->mEnumHandle;
            fetch.mMaxLinesInResponse = 100;
            auto page = mSession.call<CCtiApiGetLineInfoFetchResponse>(fetch);
            if (!page) return refused("the lines of " + device, page.failure()) && false;
            // The same double bound as for the devices: the server's count and the real size of
            // the array.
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

// Finds the one device that has the number. PHONE1:2001 looks on PHONE1 alone, while 2001 looks on
// all devices and is accepted only if exactly one has it. No match, or several, is reported here
// and gives nullopt.
std::optional<LineName> Ctl::resolve(const std::string& name)
{
    if (!directory()) return std::nullopt;
    // Splits at the last colon, so a device name may contain colons but a number may not.
    const size_t colon = name.rfind(':');
    const std::string device = colon == std::string::npos ? "" : name.substr(0, colon);
    const std::string number = colon == std::string::npos ? name : name.substr(colon + 1);
    std::vector<std::string> on;
    // An empty device name matches any device. A device is added once even if its list holds the
    // number twice, so more than one entry really means several devices.
    for (const auto& [d, numbers] : mDevices)
        if ((device.empty() || d == device) && std::find(numbers.begin(), numbers.end(), number) != numbers.end())
            on.push_back(d);
    if (on.empty()) {
        mErr << "plexorctl: no line " << name << " among the user's lines (see plexorctl devices)\n";
        return std::nullopt;
    }
    if (on.size() > 1) {
        mErr << "plexorctl: line " << number << " is on several devices; name one as DEVICE:" << number << ":";
        for (const auto& d : on) mErr << ' ' << d << ':' << number;
        mErr << "\n";
        return std::nullopt;
    }
    return LineName{on.front(), number};
}

// Gives the handle of a line, opening it on first use and keeping it for later commands of the
// session. Call states arrive as events of an open line, so this has to come before callIn or
// follow.
std::optional<CCtiApiLineHandle> Ctl::open(const LineName& line)
{
    const std::string id = line.device + ":" + line.number;
    if (auto it = mOpened.find(id); it != mOpened.end()) return it->second;
    CCtiApiLineOpenRequest open;
    open.mDeviceName = line.device.c_str();
    open.mLineName = line.number.c_str();
#define PLEXORCTL_EVERY_EVENT(flag) open.mLineEventFilter.flag = true;
    // The list macro applies the macro defined above to each of its flags, which switches them all
    // on without naming them here.
    CTI_LINE_EVENT_FILTER_FLAGS(PLEXORCTL_EVERY_EVENT)
#undef PLEXORCTL_EVERY_EVENT
    open.mLineEventFilter.dwToneChanged = 0xFFFFFFFF;
    // A phone that is still registering answers out of service for a while.
    const auto deadline = Clock::now() + mSettings.options.timeout;
    for (;;) {
        auto opened = mSession.call<CCtiApiLineOpenResponse>(open);
        if (opened) {
            // Two maps are filled: one finds the handle again by DEVICE:NUMBER, the other finds
            // the number by handle when an event has to be printed.
            mOpened[id] = opened->mApiLineHandle;
            mLineNumbers[key(opened->mApiLineHandle)] = line.number;
            return opened->mApiLineHandle;
        }
        const auto& f = opened.failure();
        // Just these two refusals are waited out. Any other failure, such as a lost session, is
        // reported at once.
        const bool notYet = f.kind == plexorclient::Failure::Kind::Refused &&
                            (f.code == kLineOutOfService || f.code == kDeviceNotRegistered);
        // The clock is looked at after a failed try, so the line is asked for at least once even
        // with a time-out of 0.
        if (!notYet || Clock::now() >= deadline) {
            refused("the open of line " + id, f);
            return std::nullopt;
        }
        std::this_thread::sleep_for(milliseconds(200));
    }
}

// The usual first step of a line command. Nullopt covers both an unknown name and a failed open,
// and the message has been written in either case.
std::optional<CCtiApiLineHandle> Ctl::resolveAndOpen(const std::string& name)
{
    const auto line = resolve(name);
    if (!line) return std::nullopt;
    return open(*line);
}

std::string Ctl::lineNumberOf(const CCtiApiLineHandle& h) const
{
    // A handle that open has not recorded is shown as its two numbers, so an event can still be
    // printed.
    auto it = mLineNumbers.find(key(h));
    return it == mLineNumbers.end() ? handleText(h.mCtiHandlerId, h.mApiLineId) : it->second;
}

// Stores the latest state under line and call together, because the two parties of a call can both
// be on open lines. Events without a line or a state are passed over. An ended call keeps its last
// state here, so a search must name the states it accepts; being in the map does not mean the call
// is still up.
void Ctl::remember(const CCtiApiObject& event)
{
    const CCtiApiLineHandle* line = lineOf(event);
    const auto state = callStateOf(event);
    if (line && state) mCallStates[{key(*line), state->first}] = state->second;
}

void Ctl::print(const CCtiApiObject& event)
{
    const CCtiApiLineHandle* line = lineOf(event);
    if (mSettings.json) {
        std::string json = plexorclient::toJson(event);
        // Inserts the number just after the opening brace: {"a":1} becomes {"line":"2001","a":1}.
        // The comma at the end relies on the object having at least one member of its own.
        if (line) json.insert(1, "\"line\":\"" + lineNumberOf(*line) + "\",");
        mOut << json << std::endl;
        return;
    }
    TextLine text;
    plexorclient::visitFields(event, text);
    mOut << (line ? lineNumberOf(*line) + " " : "") << CtiApiObjects::messageName(event.mApiObjectID) << text.out
         << std::endl;
}

void Ctl::printPending()
{
    // A wait of 0 takes what has already arrived and stops at the first gap, so this does not
    // block. States are remembered before printing, which keeps later commands up to date.
    while (auto e = mSession.nextEvent(milliseconds(0))) {
        remember(*e);
        print(*e);
    }
}

// Finds a call on the line in one of the given states, waiting for one until the time-out. This
// lets answer be started before the call arrives, and gives a line that was just opened time to
// report its calls. If several calls fit, the first one found is taken.
std::optional<CCtiApiCallHandle> Ctl::callIn(const CCtiApiLineHandle& line, std::initializer_list<uint32_t> states,
                                             const std::string& what)
{
    const auto deadline = Clock::now() + mSettings.options.timeout;
    for (;;) {
        // Searched again after each event and before the first wait, so a call already known is
        // returned without delay.
        for (const auto& [k, state] : mCallStates)
            if (k.first == key(line) && std::find(states.begin(), states.end(), state) != states.end())
                return CCtiApiCallHandle(k.second.first, k.second.second);
        // The wait shrinks to what is left, so a stream of unrelated events cannot stretch the
        // total beyond the time-out.
        const auto left = duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        auto e = mSession.nextEvent(left);
        // No event means either that time ran out or that the session closed; only the second is
        // reported as a lost session.
        if (!e) {
            if (!mSession.isOpen()) {
                sessionEnded();
                return std::nullopt;
            }
            break;
        }
        // Events seen while searching are not printed, but their states must be kept, or the next
        // round would find nothing new.
        remember(*e);
    }
    std::string names;
    for (uint32_t s : states) names += (names.empty() ? "" : " or ") + stateName(s);
    mErr << "plexorctl: no call " << names << " on line " << lineNumberOf(line) << " to " << what << "\n";
    return std::nullopt;
}

std::optional<CCtiApiGlobalCallHandle> Ctl::globalCallHandle()
{
    // The session learns its call-control node after the login.
    const auto deadline = Clock::now() + mSettings.options.timeout;
    // Retries every 200 ms while the refusal is the one that call control is not there yet. Any
    // other failure, or the deadline, is reported and ends the wait.
    for (;;) {
        CCtiApiAllocateGlobalCallHandleRequest allocate;
        auto got = mSession.call<CCtiApiAllocateGlobalCallHandleResponse>(allocate);
        if (got) return got->mGlobalCallHandle;
        if (got.failure().code != kNoCallControlYet || Clock::now() >= deadline) {
            refused("a global call handle", got.failure());
            return std::nullopt;
        }
        std::this_thread::sleep_for(milliseconds(200));
    }
}

// Waits until the call reaches one of the given states, printing its changes on the way, and
// returns that state. Nullopt stands for both a time-out and a closed session, and no message is
// written, so a caller that needs the difference must ask mSession.isOpen().
std::optional<uint32_t> Ctl::follow(const CCtiApiLineHandle& line, const CCtiApiCallHandle& call,
                                    std::initializer_list<uint32_t> until)
{
    const auto deadline = Clock::now() + mSettings.options.timeout;
    const auto want = std::pair{key(line), key(call)};
    for (;;) {
        // Looks at the stored state before waiting, since the change may have been recorded
        // already. A state that arrives below is found here on the next round, after it has been
        // printed.
        if (auto it = mCallStates.find(want); it != mCallStates.end() &&
                                              std::find(until.begin(), until.end(), it->second) != until.end())
            return it->second;
        const auto left = duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        auto e = mSession.nextEvent(left);
        if (!e) return std::nullopt;
        remember(*e);
        const CCtiApiLineHandle* on = lineOf(*e);
        const auto state = callStateOf(*e);
        // Other calls and lines are remembered above but not printed, so the output tells the
        // story of this call alone.
        if (on && key(*on) == key(line) && state && state->first == key(call)) {
            if (mSettings.json)
                print(*e);
            else
                mOut << lineNumberOf(line) << " call " << handleText(call.mDorvaneId, call.mCallLegId) << " "
                     << stateName(state->second) << std::endl;
        }
    }
}

// Fills in the two handles that the call requests share and sends the request; members of its own
// must be set by the caller beforehand. Success is kDone, which is 0, so callers can write "if
// (int e = ...) return e". It reports that the request was accepted, not that the call has changed
// state; follow is for that.
int Ctl::callRequest(CCtiApiObject_LineCallRequest& r, const CCtiApiLineHandle& line, const CCtiApiCallHandle& call,
                     const char* what)
{
    r.mApiLineHandle = line;
    r.mApiCallHandle = call;
    auto answer = mSession.request(r);
    if (!answer) return refused(what, answer.failure());
    return kDone;
}

// ---- commands

int Ctl::devices(const std::vector<std::string>&)
{
    if (!directory()) return kRefused;
    for (const auto& [device, numbers] : mDevices) {
        if (mSettings.json) {
            mOut << "{\"device\":\"" << device << "\",\"lines\":[";
            // The comma goes before each number but the first, so a device without lines gives an
            // empty array.
            for (size_t i = 0; i < numbers.size(); ++i) mOut << (i ? "," : "") << '"' << numbers[i] << '"';
            mOut << "]}" << std::endl;
            continue;
        }
        mOut << device << "  lines:";
        for (const auto& n : numbers) mOut << ' ' << n;
        mOut << std::endl;
    }
    return kDone;
}

int Ctl::lines(const std::vector<std::string>& a)
{
    if (!directory()) return kRefused;
    for (const auto& [device, numbers] : mDevices) {
        if (device != a[0]) continue;
        for (const auto& n : numbers) mOut << n << std::endl;
        return kDone;
    }
    mErr << "plexorctl: no device " << a[0] << " among the user's devices\n";
    return kRefused;
}

// The steps depend on each other: the request needs an open line and a global call handle, and its
// response gives the call handle that follow looks for.
int Ctl::call(const std::vector<std::string>& a)
{
    const auto line = resolveAndOpen(a[0]);
    if (!line) return kRefused;
    const auto global = globalCallHandle();
    if (!global) return kRefused;
    CCtiApiLineInitiateCallRequest initiate;
    initiate.mApiLineHandle = *line;
    initiate.mGlobalCallHandle = *global;
    initiate.mDestinationAddr = a[1].c_str();
    initiate.mFeaturePriority = 1;
    auto made = mSession.call<CCtiApiLineInitiateCallResponse>(initiate);
    if (!made) return refused("the call from " + a[0] + " to " + a[1], made.failure());
    const CCtiApiCallHandle call = made->mCallHandle;
    if (!mSettings.json)
        mOut << lineNumberOf(*line) << " call " << handleText(call.mDorvaneId, call.mCallLegId) << " to " << a[1]
             << std::endl;
    // Connected is the one good end here. The other three also stop the wait, so a busy or failed
    // call is reported without sitting out the time-out.
    const auto reached = follow(*line, call, {CtiConnectedState, CtiBusyState, CtiDisconnectedState, CtiIdleState});
    if (reached == uint32_t{CtiConnectedState}) return kDone;
    if (!reached) {
        const auto it = mCallStates.find({key(*line), key(call)});
        // 0 stands for no state seen at all, so the message below still has something to show.
        const uint32_t last = it == mCallStates.end() ? 0 : it->second;
        // With time up, a call that is still on its way counts as made, and it is left as it is.
        if (last == CtiRingbackState || last == CtiProceedingState || last == CtiDialingState) {
            if (!mSettings.json) mOut << "still ringing at " << a[1] << std::endl;
            return kDone;
        }
        if (!mSession.isOpen()) return sessionEnded();
        mErr << "plexorctl: the call to " << a[1] << " got no further than " << stateName(last) << "\n";
        return kRefused;
    }
    mErr << "plexorctl: the call to " << a[1] << " ended " << stateName(*reached) << "\n";
    return kRefused;
}

// Waits for an offered call and then for the connection. Each wait has a time-out of its own, so
// the command can take twice the set time.
int Ctl::answer(const std::vector<std::string>& a)
{
    const auto line = resolveAndOpen(a[0]);
    if (!line) return kRefused;
    const auto call = callIn(*line, {CtiOfferingState, CtiAcceptedState}, "answer");
    if (!call) return kRefused;
    CCtiApiLineCallAnswerRequest r;
    if (int e = callRequest(r, *line, *call, "the answer")) return e;
    return follow(*line, *call, {CtiConnectedState}) ? kDone : kRefused;
}

int Ctl::hold(const std::vector<std::string>& a)
{
    const auto line = resolveAndOpen(a[0]);
    // Without a line the search is skipped, so the single check below covers both failures; each
    // has written its own message.
    const auto call = line ? callIn(*line, {CtiConnectedState}, "hold") : std::nullopt;
    if (!call) return kRefused;
    CCtiApiLineCallHoldRequest r;
    if (int e = callRequest(r, *line, *call, "the hold")) return e;
    return follow(*line, *call, {CtiOnholdState}) ? kDone : kRefused;
}

// The reverse of hold: it starts from a held call and is done when that call is connected again.
int Ctl::retrieve(const std::vector<std::string>& a)
{
    const auto line = resolveAndOpen(a[0]);
    const auto call = line ? callIn(*line, {CtiOnholdState}, "retrieve") : std::nullopt;
    if (!call) return kRefused;
    CCtiApiLineCallUnHoldRequest r;
    if (int e = callRequest(r, *line, *call, "the retrieve")) return e;
    return follow(*line, *call, {CtiConnectedState}) ? kDone : kRefused;
}

int Ctl::hangup(const std::vector<std::string>& a)
{
    const auto line = resolveAndOpen(a[0]);
    // Idle is missing from the list on purpose of the search: ended calls stay in mCallStates as
    // idle, and including them could pick a call that is already over.
    const auto call = line ? callIn(*line,
                                    {CtiConnectedState, CtiOnholdState, CtiRingbackState, CtiOfferingState,
                                     CtiAcceptedState, CtiDialtoneState, CtiDialingState, CtiProceedingState,
                                     CtiBusyState, CtiDisconnectedState},
                                    "hang up")
                           : std::nullopt;
    if (!call) return kRefused;
    CCtiApiLineCallDisconnectRequest r;
    if (int e = callRequest(r, *line, *call, "the hang-up")) return e;
    return follow(*line, *call, {CtiIdleState}) ? kDone : kRefused;
}

namespace {
// The steps that transfer and conference share: get a global call handle, start the consult call,
// wait for its answer, then send the request that joins it to the first call. The callables give
// this free function its access to the session and the line. The three types must be named by the
// caller, as Complete appears in no parameter and lambdas do not let the others be deduced.
template <class Setup, class SetupResponse, class Complete>
int consultAndComplete(Ctl& ctl, const std::function<int(CCtiApiObject_LineCallRequest&, const char*)>& send,
                       const std::function<std::optional<CCtiApiGlobalCallHandle>()>& global,
                       const std::function<plexorclient::Result<SetupResponse>(Setup&)>& setup,
                       const std::function<bool(const CCtiApiCallHandle&)>& answered, const std::string& to,
                       const char* what, const std::function<int(const std::string&, const plexorclient::Failure&)>& refused)
{
    const auto handle = global();
    if (!handle) return kRefused;
    Setup s;
    s.mGlobalCallHandle = *handle;
    s.mDestinationAddr = to.c_str();
    auto consulting = setup(s);
    if (!consulting) return refused(std::string("the consult call of the ") + what, consulting.failure());
    // From here there are two calls: this handle is the new one, while send fills in the line and
    // the original call.
    const CCtiApiCallHandle consult = consulting->mConsultCallHandle;
    // The completing request is sent only after the far end has answered; otherwise the command
    // stops here, the message having been written by the callable.
    if (!answered(consult)) return kRefused;
    Complete c;
    c.mConsultCallHandle = consult;
    return send(c, what);
}
}  // namespace

int Ctl::transfer(const std::vector<std::string>& a)
{
    const auto line = resolveAndOpen(a[0]);
    const auto call = line ? callIn(*line, {CtiConnectedState}, "transfer") : std::nullopt;
    if (!call) return kRefused;
    // The lambdas capture locals by reference, which holds because they are run before this method
    // returns. Each is called at most once.
    return consultAndComplete<CCtiApiLineCallSetupTransferRequest, CCtiApiLineCallSetupTransferResponse,
                              CCtiApiLineCallCompleteTransferRequest>(
        *this, [&](CCtiApiObject_LineCallRequest& r, const char* what) { return callRequest(r, *line, *call, what); },
        [&] { return globalCallHandle(); },
        [&](CCtiApiLineCallSetupTransferRequest& s) {
            s.mApiLineHandle = *line;
            s.mApiCallHandle = *call;
            return mSession.call<CCtiApiLineCallSetupTransferResponse>(s);
        },
        [&](const CCtiApiCallHandle& consult) {
            if (!mSettings.json) mOut << "consulting " << a[1] << "; waiting for an answer there" << std::endl;
            if (follow(*line, consult, {CtiConnectedState})) return true;
            mErr << "plexorctl: the consult call to " << a[1] << " was not answered\n";
            return false;
        },
        a[1], "transfer", [&](const std::string& w, const plexorclient::Failure& f) { return refused(w, f); });
}

int Ctl::conference(const std::vector<std::string>& a)
{
    const auto line = resolveAndOpen(a[0]);
    const auto call = line ? callIn(*line, {CtiConnectedState}, "conference") : std::nullopt;
    if (!call) return kRefused;
    // The same path as transfer with the conference requests; a change to one set of lambdas most
    // likely belongs in the other as well.
    return consultAndComplete<CCtiApiLineCallSetupConferenceRequest, CCtiApiLineCallSetupConferenceResponse,
                              CCtiApiLineCallCompleteConferenceRequest>(
        *this, [&](CCtiApiObject_LineCallRequest& r, const char* what) { return callRequest(r, *line, *call, what); },
        [&] { return globalCallHandle(); },
        [&](CCtiApiLineCallSetupConferenceRequest& s) {
            s.mApiLineHandle = *line;
            s.mApiCallHandle = *call;
            return mSession.call<CCtiApiLineCallSetupConferenceResponse>(s);
        },
        [&](const CCtiApiCallHandle& consult) {
            if (!mSettings.json) mOut << "consulting " << a[1] << "; waiting for an answer there" << std::endl;
            if (follow(*line, consult, {CtiConnectedState})) return true;
            mErr << "plexorctl: the consult call to " << a[1] << " was not answered\n";
            return false;
        },
        a[1], "conference", [&](const std::string& w, const plexorclient::Failure& f) { return refused(w, f); });
}

int Ctl::redirect(const std::vector<std::string>& a)
{
    const auto line = resolveAndOpen(a[0]);
    // A connected call is accepted too, not just one being offered. No follow comes after the
    // request, so the command is done once the server has accepted it.
    const auto call = line ? callIn(*line, {CtiOfferingState, CtiAcceptedState, CtiConnectedState}, "redirect")
                           : std::nullopt;
    if (!call) return kRefused;
    CCtiApiLineCallRedirectRequest r;
    r.mDestinationAddr = a[1].c_str();
    r.mFeaturePriority = 1;
    return callRequest(r, *line, *call, "the redirect");
}

int Ctl::park(const std::vector<std::string>& a)
{
    const auto line = resolveAndOpen(a[0]);
    const auto call = line ? callIn(*line, {CtiConnectedState}, "park") : std::nullopt;
    if (!call) return kRefused;
    CCtiApiLineCallParkRequest r;
    r.mApiLineHandle = *line;
    r.mApiCallHandle = *call;
    // Sent directly, not through callRequest, because the park number is in the response.
    auto parked = mSession.call<CCtiApiLineCallParkResponse>(r);
    if (!parked) return refused("the park", parked.failure());
    mOut << "parked at " << parked->mParkDN.c_str() << std::endl;
    return kDone;
}

int Ctl::unpark(const std::vector<std::string>& a)
{
    const auto line = resolveAndOpen(a[0]);
    // No call is looked for, since the parked call is not on this line yet. It needs a new global
    // call handle instead, and the response names the call the line receives.
    const auto global = line ? globalCallHandle() : std::nullopt;
    if (!global) return kRefused;
    CCtiApiLineUnParkCallRequest r;
    r.mApiLineHandle = *line;
    r.mNewGlobalCallHandle = *global;
    r.mParkDN = a[1].c_str();
    auto got = mSession.call<CCtiApiLineUnParkCallResponse>(r);
    if (!got) return refused("the unpark", got.failure());
    mOut << lineNumberOf(*line) << " call " << handleText(got->mCallHandle.mDorvaneId, got->mCallHandle.mCallLegId)
         << " from park " << a[1] << std::endl;
    return kDone;
}

int Ctl::pickup(const std::vector<std::string>& a)
{
    const auto line = resolveAndOpen(a[0]);
    if (!line) return kRefused;
    // The request carries the line alone; there is no call on it yet to name.
    CCtiApiLineCallPickupRequest r;
    r.mApiLineHandle = *line;
    auto got = mSession.request(r);
    if (!got) return refused("the pick-up", got.failure());
    return kDone;
}

int Ctl::forward(const std::vector<std::string>& a)
{
    const auto line = resolveAndOpen(a[0]);
    if (!line) return kRefused;
    CCtiApiLineSetForwardRequest r;
    r.mApiLineHandle = *line;
    // One entry is filled in, the one at index 0.
    r.mlength = 1;
    // The word off is matched exactly; anything else is taken as the number to forward to.
    const bool off = a[1] == "off";
    r.mCallForwardInfo[0].mcfwdType = off ? kForwardAllOff : kForwardAllOn;
    r.mCallForwardInfo[0].mForwardAddr = off ? "" : a[1].c_str();
    auto got = mSession.request(r);
    if (!got) return refused("the forward", got.failure());
    return kDone;
}

int Ctl::mwi(const std::vector<std::string>& a)
{
    // Checked before the line is looked up, so a wrong word costs no request to the server.
    if (a[1] != "on" && a[1] != "off") {
        mErr << "usage: plexorctl mwi LINE on|off\n";
        return kUsage;
    }
    // Resolved and opened in two steps because the request also needs the bare number. The
    // argument itself may be DEVICE:NUMBER, so it cannot be used for that.
    const auto name = resolve(a[0]);
    const auto line = name ? open(*name) : std::nullopt;
    if (!line) return kRefused;
    CCtiApiLineSetMessageWaitingRequest r;
    r.mApiLineHandle = *line;
    r.mLineName = name->number.c_str();
    r.mLampMode = a[1] == "on" ? kLampOn : kLampOff;
    auto got = mSession.request(r);
    if (!got) return refused("the message-waiting lamp", got.failure());
    return kDone;
}

int Ctl::dtmf(const std::vector<std::string>& a)
{
    // Rejects an empty string and any other character before the line is opened; find_first_not_of
    // gives npos only if all characters are in the set.
    if (a[1].empty() || a[1].find_first_not_of("0123456789*#") != std::string::npos) {
        mErr << "plexorctl: digits are 0-9, * and #\n";
        return kUsage;
    }
    const auto line = resolveAndOpen(a[0]);
    const auto call = line ? callIn(*line, {CtiConnectedState}, "play digits on") : std::nullopt;
    if (!call) return kRefused;
    CCtiApiLineCallPlayDTMFRequest r;
    // The digits go in as bytes with a length, and the count is set to match: 12# gives 3.
    r.mDtmfDigits.set(reinterpret_cast<const unsigned char*>(a[1].data()), static_cast<unsigned>(a[1].size()));
    r.mDigitCount = static_cast<CTI_UINT>(a[1].size());
    return callRequest(r, *line, *call, "the digits");
}

int Ctl::status(const std::vector<std::string>&)
{
    const plexorclient::SessionInfo& info = mSession.info();
    if (!directory()) return kRefused;
    mOut << "server " << info.serverVersion << ", provider " << info.providerId << ", heartbeat "
         << info.heartbeatSeconds << " s, " << info.controllableDevices << " controllable devices" << std::endl;
    for (const auto& [device, numbers] : mDevices) {
        mOut << device;
        for (const auto& n : numbers) {
            // Opening the line is the test. A failed open does not stop the listing: its reason
            // goes to the error stream, and a line that stays out of service can hold up the
            // output for a whole time-out.
            const auto h = open(LineName{device, n});
            mOut << "  " << n << (h ? " in service" : " out of service");
        }
        mOut << std::endl;
    }
    return kDone;
}

int Ctl::watch(const std::vector<std::string>& a)
{
    std::vector<LineName> lines;
    if (a.empty()) {
        if (!directory()) return kRefused;
        // Device and number are taken together from the directory, so a number on several devices
        // is not ambiguous here as it would be in resolve.
        for (const auto& [device, numbers] : mDevices)
            for (const auto& n : numbers) lines.push_back({device, n});
    }
    // The names are all resolved before the first line is opened, so a mistyped one ends the
    // command with no line newly opened.
    for (const std::string& name : a) {
        const auto line = resolve(name);
        if (!line) return kRefused;
        lines.push_back(*line);
    }
    for (const LineName& l : lines)
        if (!open(l)) return kRefused;
    // On the error stream, so that --json output is JSON alone.
    mErr << "watching";
    for (const LineName& l : lines) mErr << ' ' << l.number;
    mErr << "; Ctrl-C ends" << std::endl;
    // The flag is tested after each event as well as after each empty wait, so a steady stream of
    // events cannot keep an interrupt from being seen.
    while (!(interrupted && *interrupted)) {
        // The short wait bounds how long an interrupt goes unnoticed on quiet lines: about a
        // quarter of a second.
        auto e = mSession.nextEvent(milliseconds(250));
        if (e) {
            remember(*e);
            print(*e);
            continue;
        }
        // An empty result is normal while nothing happens; only a closed session ends the loop,
        // with kNoSession, whereas an interrupt counts as done.
        if (!mSession.isOpen()) return sessionEnded();
    }
    return kDone;
}

}  // namespace plexorctl
