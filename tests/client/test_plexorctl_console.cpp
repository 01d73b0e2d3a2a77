// The console as a user meets it, through a pseudo-terminal: events printed
// above the prompt while a line is half typed, completion, help, Ctrl-C
// that ends a wait and keeps the console, answers at once when a line has
// no call. And what a script meets: JSON from every command and error, a
// watch whose reader goes away, Ctrl-C ending a one-shot command with 130,
// calls named where a line has several, a transfer's consult undone.

#include <nlohmann/json.hpp>

#include <regex>

#include "tests/client/ClientCluster.h"
#include "tests/client/PlexorctlPty.h"

namespace {

using namespace clienttest;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;
using std::chrono::milliseconds;

// Each line of the output that is a JSON object, parsed; a line that is
// not JSON fails the test.
std::vector<Json> jsonLines(const std::string& output)
{
    std::vector<Json> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        Json j = Json::parse(line, nullptr, false);
        EXPECT_TRUE(j.is_object()) << "not a JSON object: " << line;
        if (j.is_object()) out.push_back(j);
    }
    return out;
}

long msSince(Clock::time_point t) { return std::chrono::duration_cast<milliseconds>(Clock::now() - t).count(); }

// "At once": within half the commands' time-out (60 s here). A wait that
// runs to the time-out, or for an event that never comes, misses it; a
// busy host, where plexorctl's exit alone (its logout, the leak check) can
// take a second, does not.
constexpr long kAtOnceMs = 30000;

class PlexorctlConsole : public ClientCluster {
protected:
    // The seeded phones in service at the server.
    void awaitPhones()
    {
        ASSERT_TRUE(eventually([&] { return ctl({"devices"}).first == 0; }, servertest::kListeningMs,
                               milliseconds(500)));
        for (const char* line : {"1001", "1002", "1003"})
            ASSERT_TRUE(eventually([&] { return ctl({"mwi", line, "off"}).first == 0; }, servertest::kListeningMs,
                                   milliseconds(500)))
                << line;
    }
    // The console logged in, its lines in service and their calls known.
    void awaitConsole(PtyCtl& console)
    {
        ASSERT_TRUE(console.started());
        ASSERT_NE(console.waitFor("plexor> "), std::string::npos) << console.screen();
        for (const char* line : {"1001 ExistingCallCompletedEvent", "1002 ExistingCallCompletedEvent",
                                 "1003 ExistingCallCompletedEvent"})
            ASSERT_NE(console.waitFor(line), std::string::npos) << console.screen();
    }
    // A command typed and run: what it printed up to the next prompt. An
    // event that comes before the console takes the line draws the prompt
    // and the typed text again below it, so the next prompt is looked for
    // only once the line is taken: its text and the end of the line.
    std::string enter(PtyCtl& console, const std::string& line)
    {
        const size_t from = console.shown();
        console.type(line + "\r");
        const size_t taken = console.waitFor(line + "\r\n", from);
        EXPECT_NE(taken, std::string::npos) << line << "\n" << console.screen();
        const size_t prompt = console.waitFor("plexor> ", taken == std::string::npos ? from : taken);
        EXPECT_NE(prompt, std::string::npos) << line << "\n" << console.screen();
        return console.screen().substr(from, prompt == std::string::npos ? std::string::npos : prompt - from);
    }
};

TEST_F(PlexorctlConsole, PrintsEventsAboveTheTypedLineCompletesAndCancelsAWaitWithCtrlC)
{
    awaitPhones();
    PtyCtl console(ctlArgs({}));
    awaitConsole(console);

    // help lists the console's commands, quit and watch among them, one line each.
    const std::string help = enter(console, "help");
    for (const char* command : {"  quit ", "  watch [LINE...] ", "  unwatch LINE... ", "  hangup LINE "})
        EXPECT_NE(help.find(command), std::string::npos) << command << "\n" << help;
    EXPECT_EQ(help.find("--password-file"), std::string::npos) << help;

    // Tab completes a line's name, then the words the command takes: the
    // command runs on what the completion wrote.
    const size_t lamp = console.shown();
    console.type("mwi SEP000000001002:\t");
    console.waitFor("1002 ", lamp);
    console.type("of\t");
    console.waitFor("f ", lamp);
    console.type("\r");
    const size_t lampOff = console.waitFor("1002 message waiting off", lamp);
    ASSERT_NE(lampOff, std::string::npos) << console.screen();
    console.waitFor("plexor> ", lampOff);

    // An event arrives while a line is half typed: it prints above the
    // prompt, and the typed text is drawn again below it and stays.
    console.type("devi");
    ASSERT_NE(console.waitFor("plexor> devi", lamp), std::string::npos);
    const size_t typed = console.shown();
    {
        Ctl call(mRoot, ctlArgs({"call", "1002", "1003"}));
        const size_t event = console.waitFor("1003 LineCallStateChangedEvent", typed);
        ASSERT_NE(event, std::string::npos) << console.screen();
        ASSERT_NE(console.waitFor("plexor> devi", event), std::string::npos) << console.screen();
        const std::string listed = enter(console, "ces");
        EXPECT_NE(listed.find("SEP000000001003  lines: 1003"), std::string::npos) << listed;
    }

    // A line without a call is answered at once, its calls named.
    auto asked = Clock::now();
    const std::string none = enter(console, "hangup 1001");
    EXPECT_LT(msSince(asked), kAtOnceMs);
    EXPECT_NE(none.find("no call to hang up on line 1001; its calls: none"), std::string::npos) << none;
    EXPECT_NE(none.find("(exit status 1)"), std::string::npos) << none;
    EXPECT_NE(enter(console, "hangup 1002").find("1002 LineCallStateChangedEvent"), std::string::npos);

    // Ctrl-C ends a call's wait for an answer at once; the console stays.
    const size_t ringing = console.shown();
    console.type("call 1001 1003\r");
    ASSERT_NE(console.waitFor("Ringback", ringing), std::string::npos) << console.screen();
    const size_t cancelled = console.shown();
    asked = Clock::now();
    console.type("\x03");
    const size_t back = console.waitFor("plexor> ", cancelled);
    ASSERT_NE(back, std::string::npos) << console.screen();
    EXPECT_LT(msSince(asked), kAtOnceMs);
    // The command says so; the key leaves no ^C of the terminal's in its output.
    const std::string ended = console.screen().substr(cancelled, back - cancelled);
    EXPECT_NE(ended.find("interrupted"), std::string::npos) << console.screen();
    EXPECT_EQ(ended.find("^C"), std::string::npos) << ended;
    // A second Ctrl-C at the prompt drops the typed text and does nothing
    // harmful; the call still rings, and is cleared.
    const size_t again = console.shown();
    console.type("frobnicate");
    console.waitFor("frobnicate", again);
    console.type("\x03");
    const size_t dropped = console.waitFor("^C", again);
    ASSERT_NE(dropped, std::string::npos) << console.screen();
    ASSERT_NE(console.waitFor("plexor> ", dropped), std::string::npos) << console.screen();
    const std::string after = enter(console, "hangup 1001");
    EXPECT_NE(after.find("1001 LineCallStateChangedEvent"), std::string::npos) << after << console.screen();
    EXPECT_EQ(after.find("(exit status"), std::string::npos) << after;
    EXPECT_EQ(after.find("no command"), std::string::npos) << after;

    // Ctrl-D ends the console.
    console.type("\x04");
    EXPECT_EQ(console.status(), 0) << console.screen();
}

TEST_F(PlexorctlConsole, OneShotCommandsAnswerInJsonAtOnceAndEndWith130OnCtrlC)
{
    awaitPhones();
    // No call on the line: answered once the login is done, not after
    // the time-out (60 s here); the error is JSON on standard output.
    auto asked = Clock::now();
    const auto idle = ctl({"--json", "hangup", "1003"});
    EXPECT_LT(msSince(asked), kAtOnceMs);
    EXPECT_EQ(idle.first, 1);
    auto lines = jsonLines(idle.second);
    ASSERT_EQ(lines.size(), 1u) << idle.second;
    EXPECT_EQ(lines[0]["error"], "hangup");
    EXPECT_EQ(lines[0]["code"], 0);
    EXPECT_EQ(lines[0]["name"], "");
    EXPECT_EQ(lines[0]["status"], 1);
    EXPECT_EQ(lines[0]["calls"], Json::array());
    EXPECT_NE(lines[0]["text"].get<std::string>().find("no call to hang up on line 1003"), std::string::npos);

    // A refused login: the server's code, its name and its text.
    writeFile("/wrong-password", mPassword + "x\n", 0600);
    Ctl wrong(mRoot, {"--json", "--port", std::to_string(mTcpPort), "--password-file", underRoot("/wrong-password"),
                      "--timeout", "60", "devices"});
    EXPECT_EQ(wrong.status(), 3);
    lines = jsonLines(wrong.output());
    ASSERT_EQ(lines.size(), 1u) << wrong.output();
    EXPECT_GT(lines[0]["code"].get<uint32_t>(), 0x8CCC0000u) << lines[0];
    EXPECT_TRUE(lines[0]["name"].is_string());
    EXPECT_NE(lines[0]["text"].get<std::string>().find("authentication failed"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0]["status"], 3);

    // Every command's answer parses as JSON.
    const std::vector<std::vector<std::string>> commands = {
        {"devices"}, {"lines", "SEP000000001001"}, {"status"}, {"mwi", "1002", "on"}, {"mwi", "1002", "off"}};
    for (const auto& c : commands) {
        std::vector<std::string> args = {"--json"};
        args.insert(args.end(), c.begin(), c.end());
        const auto r = ctl(args);
        EXPECT_EQ(r.first, 0) << c[0] << ": " << r.second;
        EXPECT_FALSE(jsonLines(r.second).empty()) << c[0];
    }
    const auto status = jsonLines(ctl({"--json", "status"}).second);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_FALSE(status[0]["callControlVersion"].get<std::string>().empty()) << status[0];
    EXPECT_NE(ctl({"status"}).second.find("call-control version " + status[0]["callControlVersion"].get<std::string>()),
              std::string::npos);
    {
        Ctl call(mRoot, ctlArgs({"--json", "call", "1001", "1002"}));
        ASSERT_TRUE(eventually([&] { return ctl({"--json", "answer", "1002"}).first == 0; }, kProcessMs,
                               milliseconds(200)));
        EXPECT_EQ(call.status(), 0) << call.output();
        lines = jsonLines(call.output());
        ASSERT_EQ(lines.size(), 1u) << call.output();
        EXPECT_EQ(lines[0]["state"], "Connected");
    }
    for (const std::vector<std::string>& c : std::vector<std::vector<std::string>>{
             {"hold", "1001"}, {"retrieve", "1001"}, {"dtmf", "1001", "12#"}, {"park", "1001"}}) {
        std::vector<std::string> args = {"--json"};
        args.insert(args.end(), c.begin(), c.end());
        const auto r = ctl(args);
        EXPECT_EQ(r.first, 0) << c[0] << ": " << r.second;
        lines = jsonLines(r.second);
        ASSERT_EQ(lines.size(), 1u) << c[0] << ": " << r.second;
        if (c[0] == "park") {
            const auto unparked = ctl({"--json", "unpark", "1001", lines[0]["parkedAt"].get<std::string>()});
            EXPECT_EQ(unparked.first, 0) << unparked.second;
            EXPECT_EQ(jsonLines(unparked.second).size(), 1u) << unparked.second;
        }
    }
    const auto cleared = ctl({"--json", "hangup", "1001"});
    EXPECT_EQ(cleared.first, 0) << cleared.second;
    EXPECT_EQ(jsonLines(cleared.second).size(), 1u) << cleared.second;

    // Ctrl-C ends a one-shot command that waits, with 130.
    Ctl ringing(mRoot, ctlArgs({"call", "1001", "1003"}));
    ASSERT_TRUE(ringing.says("Ringback")) << ringing.output();
    asked = Clock::now();
    ringing.interrupt();
    EXPECT_EQ(ringing.status(), 130) << ringing.output();
    EXPECT_LT(msSince(asked), kAtOnceMs);
    ctl({"hangup", "1001"});

    // Last: the stand-in learns of a forward's end only at its next look at
    // the database, and calls to 1003 would go on meanwhile.
    for (const char* to : {"1001", "off"}) {
        const auto r = ctl({"--json", "forward", "1003", to});
        EXPECT_EQ(r.first, 0) << r.second;
        EXPECT_EQ(jsonLines(r.second).size(), 1u) << r.second;
    }
}

TEST_F(PlexorctlConsole, AWatchEndsWhenItsReaderGoesAndRepeatedRegistrationsShowOnlyWhenAsked)
{
    awaitPhones();
    // `watch | head -2`: the reader goes; the watch ends without waiting
    // for another event.
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    const std::string errors = mRoot + "/watch-errors.txt";
    const pid_t watch = fork();
    if (watch == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, STDERR_FILENO);
        unsetenv("PLEXOR_PASSWORD");
        std::vector<std::string> args = ctlArgs({"watch"});
        const std::string program = plexor::test::buildDir() + "/tools/plexorctl";
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ::close(pipeEnds[1]);
    ASSERT_TRUE(eventually([&] { return readAll(errors).find("watching") != std::string::npos; }, kProcessMs,
                           milliseconds(20)));
    ::close(pipeEnds[0]);
    int s = 0;
    EXPECT_TRUE(eventually([&] { return waitpid(watch, &s, WNOHANG) == watch; }, kAtOnceMs, milliseconds(20)))
        << readAll(errors);
    if (waitpid(watch, &s, WNOHANG) == 0) {
        kill(watch, SIGKILL);
        waitpid(watch, &s, 0);
    }

    // Every new session's opens register the phones again: the watches
    // see each device registered more than once. Plain text hides the
    // repeats, --all-events shows them, JSON marks them.
    Ctl quiet(mRoot, ctlArgs({"watch", "--event", "DeviceRegisteredEvent"}));
    Ctl all(mRoot, ctlArgs({"--all-events", "watch", "--event", "DeviceRegisteredEvent"}));
    Ctl json(mRoot, ctlArgs({"--json", "watch", "--event", "DeviceRegisteredEvent"}));
    for (Ctl* w : {&quiet, &all, &json}) ASSERT_TRUE(w->says("watching")) << w->output();
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    const std::string device = "SEP000000001001 DeviceRegisteredEvent";
    EXPECT_TRUE(eventually([&] {
        ctl({"status"});
        return count(all.output(), device) >= 2;
    }, kProcessMs, milliseconds(200))) << all.output();
    EXPECT_TRUE(eventually([&] { return json.output().find("\"repeat\":true") != std::string::npos; }, kProcessMs,
                           milliseconds(20)))
        << json.output();
    EXPECT_LE(count(quiet.output(), device), 1u) << quiet.output();
    const std::string whole = json.output().substr(0, json.output().rfind('\n') + 1);
    for (const Json& e : jsonLines(whole.substr(whole.find('\n') + 1))) {
        EXPECT_EQ(e["event"], "DeviceRegisteredEvent") << e;
        EXPECT_TRUE(e["seq"].is_number_unsigned()) << e;
        EXPECT_TRUE(std::regex_match(e["time"].get<std::string>(),
                                     std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z)")))
            << e;
        EXPECT_FALSE(e["device"].get<std::string>().empty()) << e;
    }
}

TEST_F(PlexorctlConsole, CallsHeldByATransferAreClearedAndAnUnansweredConsultIsUndone)
{
    awaitPhones();
    {
        Ctl call(mRoot, ctlArgs({"call", "1001", "1002"}));
        ASSERT_TRUE(eventually([&] { return ctl({"answer", "1002"}).first == 0; }, kProcessMs, milliseconds(200)));
        EXPECT_EQ(call.status(), 0) << call.output();
    }
    // The consult rings at 1003; 1001 has two calls now, and says so.
    {
        Ctl transfer(mRoot, ctlArgs({"transfer", "1001", "1003"}));
        ASSERT_TRUE(transfer.says("consulting 1003")) << transfer.output();
        Json several;
        ASSERT_TRUE(eventually([&] {
            const auto r = ctl({"--json", "hangup", "1001"});
            const auto lines = jsonLines(r.second);
            if (lines.size() != 1 || lines[0]["calls"].size() != 2) return false;
            several = lines[0];
            return r.first == 1;
        }, kProcessMs, milliseconds(200))) << several;
        EXPECT_NE(several["text"].get<std::string>().find("name one with --call HANDLE"), std::string::npos) << several;
        std::string held;
        for (const Json& c : several["calls"])
            if (c["state"] == "TransferOnHold") held = c["call"];
        ASSERT_FALSE(held.empty()) << several;
        // The held call is cleared by its handle.
        const auto cleared = ctl({"hangup", "--call", held, "1001"});
        EXPECT_EQ(cleared.first, 0) << cleared.second;
        EXPECT_NE(cleared.second.find(held + " Idle"), std::string::npos) << cleared.second;
        // Ctrl-C ends the transfer's wait and its consult.
        transfer.interrupt();
        EXPECT_EQ(transfer.status(), 130) << transfer.output();
        EXPECT_NE(transfer.output().find("it was ended"), std::string::npos) << transfer.output();
    }
    const auto idle = ctl({"--json", "hangup", "1001"});
    EXPECT_EQ(idle.first, 1) << idle.second;

    // A number that leads nowhere: the call ends with its cause named and
    // leaves nothing on the line.
    const auto nowhere = ctl({"call", "1001", "4711"});
    EXPECT_EQ(nowhere.first, 1) << nowhere.second;
    EXPECT_NE(nowhere.second.find("it ended Disconnected, cause UnallocatedNumber; cleared"), std::string::npos)
        << nowhere.second;
    EXPECT_NE(ctl({"hangup", "1001"}).second.find("its calls: none"), std::string::npos);

    // A consult unanswered within the time-out is ended and the first call retrieved.
    {
        Ctl call(mRoot, ctlArgs({"call", "1001", "1002"}));
        ASSERT_TRUE(eventually([&] { return ctl({"answer", "1002"}).first == 0; }, kProcessMs, milliseconds(200)));
        EXPECT_EQ(call.status(), 0) << call.output();
    }
    std::vector<std::string> shortWait = ctlArgs({"transfer", "1001", "1003"});
    shortWait[5] = "3";
    Ctl transfer(mRoot, shortWait);
    EXPECT_EQ(transfer.status(), 1) << transfer.output();
    EXPECT_NE(transfer.output().find("the consult call to 1003 was not answered within 3 s; it was ended and call"),
              std::string::npos)
        << transfer.output();
    EXPECT_NE(transfer.output().find(" retrieved"), std::string::npos) << transfer.output();
    // A consult of a number that leads nowhere fails at once, and is undone.
    const auto unrouted = ctl({"transfer", "1001", "4711"});
    EXPECT_EQ(unrouted.first, 1) << unrouted.second;
    EXPECT_NE(unrouted.second.find("the consult call to 4711 ended Disconnected, cause UnallocatedNumber; it was ended"),
              std::string::npos)
        << unrouted.second;
    const auto cleared = ctl({"hangup", "1001"});
    EXPECT_EQ(cleared.first, 0) << cleared.second;

    // A redirect to such a number is refused with a node's code.
    Ctl ringing(mRoot, ctlArgs({"call", "1003", "1001"}));
    ASSERT_TRUE(ringing.says("Ringback")) << ringing.output();
    const auto refused = ctl({"redirect", "1001", "4711"});
    EXPECT_EQ(refused.first, 1) << refused.second;
    EXPECT_NE(refused.second.find("the redirect refused: 0x8CCC0032"), std::string::npos) << refused.second;
    EXPECT_EQ(ctl({"hangup", "1003"}).first, 0);
}

}  // namespace
