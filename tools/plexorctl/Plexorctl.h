#pragma once
// plexorctl: the commands a user runs on one logged-in session, their help,
// how lines are named, and how events print (one line each, or one JSON
// object per line).

#include <atomic>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "client/PlexorClient.h"

namespace plexorctl {

// Exit statuses: what the command said it would do was done; the server
// refused or the call did not get there; the command line was wrong; no
// session (connection or login failed, or the session ended).
enum Exit { kDone = 0, kRefused = 1, kUsage = 2, kNoSession = 3 };

struct Settings {
    plexorclient::Options options;
    plexorclient::Credentials login;
    bool json = false;
};

// One line of the user's: its device and number.
struct LineName {
    std::string device, number;
};

class Ctl {
public:
    Ctl(Settings settings, std::ostream& out, std::ostream& err) : mSettings(std::move(settings)), mOut(out), mErr(err) {}

    // Logs in (once); false with the reason printed.
    bool connect();
    // One command with its arguments; the exit status.
    int run(const std::vector<std::string>& words);
    // Prints the events that arrived, between console commands.
    void printPending();
    void close() { mSession.close(); }
    plexorclient::Session& session() { return mSession; }

    static void printHelp(std::ostream& out);
    // false when there is no such command.
    static bool printCommandHelp(const std::string& command, std::ostream& out);
    static const std::atomic<bool>* interrupted;

private:
    struct Command;
    static const std::vector<Command>& commands();

    int devices(const std::vector<std::string>& a);
    int lines(const std::vector<std::string>& a);
    int call(const std::vector<std::string>& a);
    int answer(const std::vector<std::string>& a);
    int hold(const std::vector<std::string>& a);
    int retrieve(const std::vector<std::string>& a);
    int hangup(const std::vector<std::string>& a);
    int transfer(const std::vector<std::string>& a);
    int conference(const std::vector<std::string>& a);
    int redirect(const std::vector<std::string>& a);
    int park(const std::vector<std::string>& a);
    int unpark(const std::vector<std::string>& a);
    int pickup(const std::vector<std::string>& a);
    int forward(const std::vector<std::string>& a);
    int mwi(const std::vector<std::string>& a);
    int dtmf(const std::vector<std::string>& a);
    int status(const std::vector<std::string>& a);
    int watch(const std::vector<std::string>& a);

    // The user's devices and their lines, asked once per session.
    bool directory();
    std::optional<LineName> resolve(const std::string& name);
    // The line opened with every event; its handle. Known lines keep theirs.
    // waitInService: returns once the server says the line is in service (or
    // the time-out passed), so that the requests after it are taken.
    std::optional<CCtiApiLineHandle> open(const LineName& line, bool waitInService = true);
    std::optional<CCtiApiLineHandle> resolveAndOpen(const std::string& name);
    // A call on the line in one of the states; the first such.
    std::optional<CCtiApiCallHandle> callIn(const CCtiApiLineHandle& line, std::initializer_list<uint32_t> states,
                                            const std::string& what);
    std::optional<CCtiApiGlobalCallHandle> globalCallHandle();
    // Waits for the call on the line to reach one of the states, printing
    // each state it passes; the state reached, or none.
    std::optional<uint32_t> follow(const CCtiApiLineHandle& line, const CCtiApiCallHandle& call,
                                   std::initializer_list<uint32_t> until);
    // A line-call request on the call, answered with success: kDone, or the
    // refusal printed.
    int callRequest(CCtiApiObject_LineCallRequest& r, const CCtiApiLineHandle& line, const CCtiApiCallHandle& call,
                    const char* what);
    int refused(const std::string& what, const plexorclient::Failure& f);
    int sessionEnded();
    void print(const CCtiApiObject& event);
    std::string lineNumberOf(const CCtiApiLineHandle& h) const;
    // Events from the queue, printed, while waiting for a condition.
    void remember(const CCtiApiObject& event);

    Settings mSettings;
    std::ostream& mOut;
    std::ostream& mErr;
    plexorclient::Session mSession;
    bool mConnected = false;
    std::vector<std::pair<std::string, std::vector<std::string>>> mDevices;   // device, its numbers
    bool mHaveDirectory = false;
    std::map<std::string, CCtiApiLineHandle> mOpened;   // "device:number"
    std::map<std::pair<uint32_t, uint32_t>, std::string> mLineNumbers;
    // The latest state of each call (line handle, call handle) seen.
    std::map<std::pair<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>>, uint32_t> mCallStates;
};

}  // namespace plexorctl
