#include "tools/plexorctl/Console.h"

#include <editline/readline.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

namespace plexorctl {

namespace {

constexpr const char* kPrompt = "plexor> ";
// How often the idle console looks for events.
constexpr int kPollMs = 20;

// The console's one instance, for libedit's plain-function callbacks.
struct State {
    Ctl* ctl = nullptr;
    bool promptShown = false;
    bool haveLine = false;
    bool endOfInput = false;
    std::string line;
    std::vector<std::string> candidates;
};
State gState;

std::vector<std::string> splitWords(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

void onLine(char* raw)
{
    if (!raw) {
        gState.endOfInput = true;
        return;
    }
    gState.line = raw;
    gState.haveLine = true;
    std::free(raw);
}

char* nextCandidate(const char* text, int state)
{
    static size_t next = 0;
    if (state == 0) next = 0;
    const size_t n = std::strlen(text);
    while (next < gState.candidates.size()) {
        const std::string& c = gState.candidates[next++];
        if (c.compare(0, n, text) == 0) return strdup(c.c_str());
    }
    return nullptr;
}

// Commands first, then the command's arguments: the user's lines or
// devices, or the words it takes (on, off).
char** complete(const char* text, int start, int)
{
    rl_attempted_completion_over = 1;
    std::vector<std::string> words = splitWords(std::string(rl_line_buffer, static_cast<size_t>(start)));
    gState.candidates.clear();
    if (words.empty()) {
        gState.candidates = Ctl::commandNames();
    } else {
        // A command's own options and their values are not arguments.
        size_t index = 0;
        for (size_t i = 1; i < words.size(); ++i) {
            if (words[i].rfind("--", 0) == 0) {
                ++i;
                continue;
            }
            ++index;
        }
        if (!words.empty() && words.back().rfind("--", 0) == 0) return nullptr;
        std::vector<std::string> listed;
        switch (Ctl::argumentKind(words[0], index, listed)) {
        case Ctl::ArgKind::Line: gState.candidates = gState.ctl->lineNames(); break;
        case Ctl::ArgKind::Device: gState.candidates = gState.ctl->deviceNames(); break;
        case Ctl::ArgKind::Words: gState.candidates = listed; break;
        case Ctl::ArgKind::None: return nullptr;
        }
    }
    return rl_completion_matches(text, nextCandidate);
}

// Prints a line above the prompt: the prompt and the typed text are
// cleared, the line written, and both drawn again below it.
void printAbove(const std::string& line, bool toError)
{
    if (!gState.promptShown) {
        gState.ctl->output().plain(line, toError);
        return;
    }
    std::fputs("\r\033[K", stdout);
    std::fflush(stdout);
    gState.ctl->output().plain(line, toError);
    rl_forced_update_display();
}

void showPrompt()
{
    rl_callback_handler_install(kPrompt, onLine);
    gState.promptShown = true;
}

void hidePrompt()
{
    rl_callback_handler_remove();
    gState.promptShown = false;
}

// One line of the user's; false once the console is to end.
bool runLine(Ctl& ctl, const std::string& line, std::atomic<bool>& interrupted, bool editing)
{
    const auto words = splitWords(line);
    if (words.empty()) return true;
    if (editing) add_history(line.c_str());
    if (words[0] == "quit" || words[0] == "exit") return false;
    interrupted = false;
    const int status = ctl.run(words);
    interrupted = false;
    if (status != kDone) ctl.output().note("(exit status " + std::to_string(status) + ")");
    return true;
}

// Input that is no terminal: its lines, read as they come, events printed
// between them.
int runPlain(Ctl& ctl, std::atomic<bool>& interrupted)
{
    std::string pending;
    for (;;) {
        ctl.takePending();
        if (!ctl.session().isOpen() && !ctl.connect()) return kNoSession;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!pending.empty()) runLine(ctl, pending, interrupted, false);
            return kDone;
        }
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!runLine(ctl, line, interrupted, false)) return kDone;
        }
    }
}

}  // namespace

int runConsole(Ctl& ctl, std::atomic<bool>& interrupted)
{
    if (!ctl.connect()) return kNoSession;
    gState = State{};
    gState.ctl = &ctl;
    ctl.output().notice("plexorctl: logged in; `help` lists the commands, Ctrl-D or `quit` ends.");
    ctl.startConsole();
    if (!isatty(STDIN_FILENO)) return runPlain(ctl, interrupted);

    // A Ctrl-C while a command runs is not echoed as ^C into the output;
    // the command says it was interrupted.
    termios before{};
    const bool haveModes = tcgetattr(STDIN_FILENO, &before) == 0;
    if (haveModes) {
        termios quiet = before;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    // Signals stay ours: Ctrl-C cancels a wait rather than ending the program.
    rl_catch_signals = 0;
    rl_readline_name = "plexorctl";
    static char breaks[] = " \t";
    rl_completer_word_break_characters = breaks;
    rl_attempted_completion_function = complete;
    using_history();
    // libedit sets the terminal's modes for a running command itself, echo
    // of control keys on among them: held off there too, so a Ctrl-C leaves
    // no ^C before the command's next line.
    rl_parse_and_bind("setty -x -echoctl");
    ctl.output().setSink(printAbove);
    showPrompt();
    int status = kDone;
    for (;;) {
        if (interrupted.exchange(false)) {
            // At the prompt: the typed line is dropped, the prompt stays.
            std::fputs("^C\n", stdout);
            std::fflush(stdout);
            hidePrompt();
            showPrompt();
        }
        ctl.takePending();
        if (!ctl.session().isOpen()) {
            hidePrompt();
            ctl.output().error(kNoSession, "the session ended", 0, ctl.session().failure().text);
            if (!ctl.connect()) {
                status = kNoSession;
                break;
            }
            ctl.startConsole();
            showPrompt();
        }
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        rl_callback_read_char();
        if (gState.endOfInput) {
            std::fputs("\n", stdout);
            break;
        }
        if (!gState.haveLine) continue;
        gState.haveLine = false;
        hidePrompt();
        const bool more = runLine(ctl, gState.line, interrupted, true);
        if (!more) break;
        showPrompt();
    }
    hidePrompt();
    ctl.output().setSink(nullptr);
    ctl.close();
    if (haveModes) tcsetattr(STDIN_FILENO, TCSANOW, &before);
    return status;
}

}  // namespace plexorctl
