// plexorctl: Plexor's command-line client. One-shot commands log in, do
// their work and close; with no command an interactive console runs them on
// one session. See plexorctl --help and plexorctl(1).

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "tools/plexorctl/Console.h"
#include "tools/plexorctl/Plexorctl.h"
#include "tools/plexorctl/Version.h"

namespace {

// The signal handler only sets this flag; the session's waits read it through Ctl::interrupted,
// and the console is handed it directly.
std::atomic<bool> gInterrupted{false};

void onInterrupt(int) { gInterrupted = true; }

// The whole text must be a number from 1 to 65535. Unset, empty, "0", "65536" or "2748x" all give
// the fallback silently, whereas a bad --port ends the program with a usage error.
unsigned portFrom(const char* variable, unsigned fallback)
{
    const char* v = std::getenv(variable);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const unsigned long p = std::strtoul(v, &end, 10);
    return *end == '\0' && p > 0 && p < 65536 ? static_cast<unsigned>(p) : fallback;
}

// The options that take a value, and where each goes.
struct ValueOption {
    const char* name;
    std::string* into;
};

}  // namespace

int main(int argc, char** argv)
{
    plexorctl::Settings s;
    s.login.user = "ctiapp";
    s.options.applicationName = "plexorctl";
    s.options.oldDeviceLineFetch = true;
    std::string passwordFile, port, timeout, serverList;
    // --host more than once, or --servers: the servers in order.
    std::vector<std::string> hosts;
    const ValueOption valued[] = {{"--host", &s.options.host},       {"--port", &port},
                                  {"--ca", &s.options.tlsFiles.caFile}, {"--cert", &s.options.tlsFiles.certFile},
                                  {"--key", &s.options.tlsFiles.keyFile}, {"--user", &s.login.user},
                                  {"--password-file", &passwordFile}, {"--timeout", &timeout}};
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The first word that is no option starts the command, and everything after it is passed
        // on untouched. In "--json lines --json" the first --json sets the output here and the
        // second reaches the command as its argument.
        if (!words.empty()) {
            words.push_back(a);
            continue;
        }
        if (a == "--help" || a == "-h") {
            plexorctl::Ctl::printHelp(std::cout);
            return plexorctl::kDone;
        }
        if (a == "--version") {
            std::cout << "plexorctl " << plexorctl::productVersion() << std::endl;
            return plexorctl::kDone;
        }
        if (a == "--tls") {
            s.options.tls = true;
            continue;
        }
        if (a == "--json") {
            s.json = true;
            continue;
        }
        if (a == "--all-events") {
            s.allEvents = true;
            continue;
        }
        // Taken ahead of the table because it may repeat. With no value after it, --host falls
        // through to its table entry, which reports the missing value.
        if (a == "--host" && i + 1 < argc) {
            hosts.push_back(argv[++i]);
            continue;
        }
        if (a == "--servers" && i + 1 < argc) {
            serverList = argv[++i];
            continue;
        }
        const ValueOption* option = nullptr;
        for (const ValueOption& v : valued)
            if (a == v.name) option = &v;
        if (option) {
            if (i + 1 >= argc) {
                std::cerr << "plexorctl: " << a << " needs a value\n";
                return plexorctl::kUsage;
            }
            *option->into = argv[++i];
            continue;
        }
        if (a.rfind("--", 0) == 0) {
            std::cerr << "plexorctl: unknown option " << a << "; see plexorctl --help\n";
            return plexorctl::kUsage;
        }
        words.push_back(a);
    }
    // Answered before the port, time-out and password checks, so help needs no login settings.
    if (!words.empty() && words[0] == "help") {
        if (words.size() == 1) {
            plexorctl::Ctl::printHelp(std::cout);
            return plexorctl::kDone;
        }
        if (plexorctl::Ctl::printCommandHelp(words[1], std::cout)) return plexorctl::kDone;
        std::cerr << "plexorctl: no command '" << words[1] << "'\n";
        return plexorctl::kUsage;
    }
    char* end = nullptr;
    if (!port.empty()) {
        const unsigned long p = std::strtoul(port.c_str(), &end, 10);
        if (*end || p == 0 || p > 65535) {
            std::cerr << "plexorctl: --port takes a port number\n";
            return plexorctl::kUsage;
        }
        s.options.port = static_cast<unsigned>(p);
    } else {
        // The default depends on --tls, which may follow other options, so it can be chosen only
        // after the loop. An explicit --port overrides the environment.
        s.options.port = s.options.tls ? portFrom("PLEXOR_QBE_TLS_PORT", 2749) : portFrom("PLEXOR_QBE_TCP_PORT", 2748);
    }
    if (!hosts.empty()) s.options.host = hosts.front();
    if (hosts.size() > 1 || !serverList.empty()) {
        // Entries from --servers come first, then each --host in the order given: "--host b
        // --servers a --host ::1" gives "a,b,[::1]".
        std::string list = serverList, error;
        // A bare IPv6 address given to --host goes in brackets.
        for (const std::string& h : hosts)
            list += (list.empty() ? "" : ",") + (h.find(':') != std::string::npos && h[0] != '[' ? "[" + h + "]" : h);
        if (!plexorclient::parseServers(list, s.options.port, s.options.servers, error)) {
            std::cerr << "plexorctl: " << error << "\n";
            return plexorctl::kUsage;
        }
        // One set of TLS settings serves every server, copied once all the options are known.
        for (plexorclient::Server& server : s.options.servers) {
            server.tls = s.options.tls;
            server.tlsFiles = s.options.tlsFiles;
        }
        // The first server of the merged list replaces the first --host, since a --servers entry
        // may precede it.
        s.options.host = s.options.servers.front().host;
    }
    double timeoutSeconds = 10;
    if (!timeout.empty()) {
        timeoutSeconds = std::strtod(timeout.c_str(), &end);
        // Written as !(x > 0) so that NaN is refused too; the upper bound of one day also refuses
        // infinity and keeps the milliseconds within a 32-bit long.
        if (*end || !(timeoutSeconds > 0) || timeoutSeconds > 86400) {
            std::cerr << "plexorctl: --timeout takes seconds\n";
            return plexorctl::kUsage;
        }
    }
    // Multiplied before the cast so that fractions of a second count: 2.5 becomes 2500 ms.
    s.options.timeout = std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    if (!passwordFile.empty()) {
        std::ifstream in(passwordFile);
        if (!in) {
            std::cerr << "plexorctl: cannot read the password file " << passwordFile << "\n";
            return plexorctl::kUsage;
        }
        // Only the first line is the password, without its newline. A password file takes
        // precedence over the environment variable.
        std::getline(in, s.login.password);
    } else if (const char* p = std::getenv("PLEXOR_PASSWORD")) {
        s.login.password = p;
    } else {
        std::cerr << "plexorctl: no password: give --password-file FILE or set PLEXOR_PASSWORD\n";
        return plexorctl::kUsage;
    }
    struct sigaction on{};
    on.sa_handler = onInterrupt;
    // A write the terminal holds back goes on after a Ctrl-C: cut short, it
    // left std::cout failed and every later line unprinted. The waits look
    // at the flag in slices, so none needs the signal to end it.
    on.sa_flags = SA_RESTART;
    sigaction(SIGINT, &on, nullptr);
    // SIGTERM sets the same flag, so a polite kill ends waits just as Ctrl-C does.
    sigaction(SIGTERM, &on, nullptr);
    // Writing to a closed pipe or socket then fails with an error instead of killing the process.
    signal(SIGPIPE, SIG_IGN);
    // Set before the session object exists, so a Ctrl-C during login is already seen by its waits.
    plexorctl::Ctl::interrupted = &gInterrupted;

    plexorctl::Ctl ctl(s, std::cout, std::cerr);
    if (words.empty()) return plexorctl::runConsole(ctl, gInterrupted);
    // The status is kept while the session is closed, and then becomes the exit status of the
    // process.
    const int status = ctl.run(words);
    ctl.close();
    return status;
}
