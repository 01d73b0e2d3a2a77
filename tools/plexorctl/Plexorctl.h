#pragma once
// plexorctl: the commands a user runs on one logged-in session, the lines and
// calls the session tracks from its events, and how answers, errors and
// events print (text, or one JSON object a line).

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "client/PlexorClient.h"
#include "tools/plexorctl/Output.h"

namespace plexorctl {

// Exit statuses: what the command said it would do was done; the server
// refused or the call did not get there; the command line was wrong; no
// session (connection or login failed, or the session ended); Ctrl-C.
enum Exit { kDone = 0, kRefused = 1, kUsage = 2, kNoSession = 3, kInterrupted = 130 };

struct Settings {
    plexorclient::Options options;
    plexorclient::Credentials login;
    bool json = false;
    // Repeated registrations of a device already registered, printed too.
    bool allEvents = false;
};

// One line of the user's: its device and number.
struct LineName {
    std::string device, number;
    std::string id() const { return device + ":" + number; }
};

using Handle = std::pair<uint32_t, uint32_t>;

// What the session knows of one call on one of its lines.
struct TrackedCall {
    uint32_t state = 0;
    uint32_t cause = 0;
};

// A line the session opened, and its calls as its events gave them.
struct TrackedLine {
    LineName name;
    CCtiApiLineHandle handle;
    bool inService = false;
    // The calls the line had at its open have all been reported.
    bool snapshotDone = false;
    std::map<Handle, TrackedCall> calls;
    // Calls gone idle: the state they left and its cause.
    std::map<Handle, TrackedCall> ended;
};

// The words of a command once its own options are taken out.
struct Args {
    std::vector<std::string> words;
    std::optional<Handle> call;          // --call HANDLE
    std::vector<std::string> events;     // --event NAME
    std::vector<std::string> lines;      // --line LINE
};

class Ctl {
public:
    Ctl(Settings settings, std::ostream& out, std::ostream& err);
    ~Ctl();

    // Logs in (once); false with the reason printed.
    bool connect();
    // One command with its arguments; the exit status.
    int run(const std::vector<std::string>& words);
    // Takes the events that arrived and prints those watched.
    void takePending();
    void close() { mSession.close(); }
    plexorclient::Session& session() { return mSession; }
    Output& output() { return mPrint; }

    // The console: events of every line of the user's printed as they come
    // (the lines opened at its start), and console-only commands taken.
    void startConsole();
    bool inConsole() const { return mConsole; }
    // For completion: the user's lines (numbers, and DEVICE:NUMBER where a
    // number is on several devices) and devices, from the session.
    std::vector<std::string> lineNames() const;
    std::vector<std::string> deviceNames() const;

    static void printHelp(std::ostream& out);
    // The commands, one line each.
    static void printCommands(std::ostream& out);
    // false when there is no such command.
    static bool printCommandHelp(const std::string& command, std::ostream& out);
    // The command names, for completion; and what a command's argument at
    // the index is (lines, devices, the words it takes, or nothing).
    static std::vector<std::string> commandNames();
    enum class ArgKind { None, Line, Device, Words };
    static ArgKind argumentKind(const std::string& command, size_t index, std::vector<std::string>& words);
    // Set by SIGINT; every wait checks it.
    static std::atomic<bool>* interrupted;

private:
    struct Command;
    static const std::vector<Command>& commands();
    static const Command* findCommand(const std::string& name);

    // ---- commands (Commands.cpp, CallCommands.cpp)
    int devices(const Args& a);
    int lines(const Args& a);
    int call(const Args& a);
    int answer(const Args& a);
    int hold(const Args& a);
    int retrieve(const Args& a);
    int hangup(const Args& a);
    int transfer(const Args& a);
    int conference(const Args& a);
    int consult(const Args& a, bool conference);
    struct CallStep;
    template <class Request>
    int stepCall(const Args& a, const CallStep& step);
    int redirect(const Args& a);
    int park(const Args& a);
    int unpark(const Args& a);
    int pickup(const Args& a);
    int forward(const Args& a);
    int mwi(const Args& a);
    int dtmf(const Args& a);
    int status(const Args& a);
    int watch(const Args& a);
    int unwatch(const Args& a);

    // ---- the user's lines and their calls (Lines.cpp)
    // The user's devices and their lines, asked once per session.
    bool directory();
    std::optional<LineName> resolve(const std::string& name);
    // The line opened with every event; its tracked line. Known lines keep
    // theirs. waitInService: returns once the server says the line is in
    // service (or the time-out passed), so that the requests after it are taken.
    TrackedLine* open(const LineName& line, bool waitInService = true);
    TrackedLine* resolveAndOpen(const std::string& name);
    // The one call on the line in one of the states, decided once the
    // line's snapshot ended; with none or several, or --call naming another,
    // the line's calls are named and the status set.
    std::optional<Handle> pickCall(TrackedLine& line, std::initializer_list<uint32_t> states, const std::string& what,
                                   const Args& a, int& status);
    std::optional<CCtiApiGlobalCallHandle> globalCallHandle(int& status);
    // Waits for the call to reach one of the states (printing each state it
    // passes after since, its state when the wait begins unless given); the
    // state reached, or none with the status set.
    std::optional<uint32_t> follow(const TrackedLine& line, const Handle& call, std::initializer_list<uint32_t> until,
                                   int& status, std::chrono::milliseconds timeout,
                                   std::optional<uint32_t> since = std::nullopt);
    std::optional<uint32_t> follow(const TrackedLine& line, const Handle& call, std::initializer_list<uint32_t> until,
                                   int& status);
    // A request, answered: the answer (of the class R), or none with the
    // refusal printed and the status set. Ctrl-C ends the wait; in the
    // console the answer prints when it comes.
    template <class R, class Req>
    std::unique_ptr<R> ask(Req request, const std::string& what, int& status)
    {
        auto answer = askShared(std::make_shared<Req>(std::move(request)), R::kApiObjectID, what, status);
        return std::unique_ptr<R>(static_cast<R*>(answer.release()));
    }
    // The same for a request whose answer says only that it was done.
    template <class Req>
    bool askDone(Req request, const std::string& what, int& status)
    {
        return askShared(std::make_shared<Req>(std::move(request)), 0, what, status) != nullptr;
    }
    std::unique_ptr<CCtiApiObject> askShared(std::shared_ptr<CCtiApiObject_Request> request, uint32_t answerId,
                                             const std::string& what, int& status);
    // A line-call request on the call: kDone, or the refusal printed.
    int callRequest(CCtiApiObject_LineCallRequest& r, const TrackedLine& line, const Handle& call, const char* what);

    // Takes events until done() holds or the deadline passes: kDone, or the
    // status of what ended the wait (time-out kRefused, Ctrl-C, no session).
    int waitFor(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);
    bool isInterrupted() const { return interrupted && interrupted->load(); }
    // An event in its envelope (the session's sequence number and time).
    void take(const plexorclient::Envelope& envelope);
    void track(const CCtiApiObject& event, TrackedLine* line);
    bool watched(const CCtiApiObject& event, const TrackedLine* line, bool repeat) const;
    TrackedLine* lineOf(const CCtiApiObject& event);
    std::string callsOf(const TrackedLine& line) const;

    int refused(const std::string& what, const plexorclient::Failure& f);
    int fail(int status, const std::string& what, const std::string& text);
    int sessionEnded();

    Settings mSettings;
    Output mPrint;
    plexorclient::Session mSession;
    bool mConnected = false;
    bool mConsole = false;
    // Events print as they come (the console, a watch).
    bool mEcho = false;
    std::vector<std::pair<std::string, std::vector<std::string>>> mDevices;   // device, its numbers
    bool mHaveDirectory = false;
    std::map<std::string, Handle> mOpened;   // "device:number" -> line handle
    std::map<Handle, TrackedLine> mLines;
    std::set<std::string> mRegistered;        // devices whose registration was printed
    // What is printed: the lines (none: every one), event names and --line filters.
    std::set<std::string> mWatched;
    bool mWatchAll = true;
    std::set<std::string> mEventFilter;
    std::set<std::string> mLineFilter;
    // Answers whose wait Ctrl-C ended, printed when they come.
    struct Late {
        std::shared_ptr<CCtiApiObject_Request> request;
        std::future<plexorclient::Result<CCtiApiObject>> answer;
        std::string what;
    };
    std::vector<Late> mLate;
};

}  // namespace plexorctl
