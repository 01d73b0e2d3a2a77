// plexorctl: Plexor's command-line client. One-shot commands log in, do
// their work and close; with no command an interactive console runs them on
// one session. See plexorctl --help.

#include <readline/history.h>
#include <readline/readline.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/plexorctl/Plexorctl.h"

namespace {

std::atomic<bool> gInterrupted{false};

void onInterrupt(int) { gInterrupted = true; }

std::vector<std::string> splitWords(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

unsigned portFrom(const char* variable, unsigned fallback)
{
    const char* v = std::getenv(variable);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const unsigned long p = std::strtoul(v, &end, 10);
    return *end == '\0' && p > 0 && p < 65536 ? static_cast<unsigned>(p) : fallback;
}

int console(plexorctl::Ctl& ctl)
{
    if (!ctl.connect()) return plexorctl::kNoSession;
    std::cout << "plexorctl: logged in; `help` lists the commands, Ctrl-D ends." << std::endl;
    using_history();
    for (;;) {
        ctl.printPending();
        char* raw = readline("plexor> ");
        if (!raw) break;
        const std::string line = raw;
        std::free(raw);
        const auto words = splitWords(line);
        if (words.empty()) continue;
        add_history(line.c_str());
        if (words[0] == "quit" || words[0] == "exit") break;
        gInterrupted = false;
        const int status = ctl.run(words);
        if (status != plexorctl::kDone) std::cout << "(exit status " << status << ")" << std::endl;
        if (!ctl.session().isOpen() && !ctl.connect()) return plexorctl::kNoSession;
    }
    ctl.close();
    return plexorctl::kDone;
}

}  // namespace

int main(int argc, char** argv)
{
    plexorctl::Settings s;
    s.login.user = "ctiapp";
    s.options.applicationName = "plexorctl";
    s.options.oldDeviceLineFetch = true;
    std::string passwordFile;
    std::optional<unsigned> port;
    double timeoutSeconds = 10;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* option) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                std::cerr << "plexorctl: " << option << " needs a value\n";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (!words.empty()) {
            words.push_back(a);
        } else if (a == "--help" || a == "-h") {
            plexorctl::Ctl::printHelp(std::cout);
            return plexorctl::kDone;
        } else if (a == "--tls") {
            s.options.tls = true;
        } else if (a == "--json") {
            s.json = true;
        } else if (a == "--host" || a == "--port" || a == "--ca" || a == "--cert" || a == "--key" || a == "--user" ||
                   a == "--password-file" || a == "--timeout") {
            const auto v = value(a.c_str());
            if (!v) return plexorctl::kUsage;
            if (a == "--host") s.options.host = *v;
            if (a == "--ca") s.options.tlsFiles.caFile = *v;
            if (a == "--cert") s.options.tlsFiles.certFile = *v;
            if (a == "--key") s.options.tlsFiles.keyFile = *v;
            if (a == "--user") s.login.user = *v;
            if (a == "--password-file") passwordFile = *v;
            char* end = nullptr;
            if (a == "--port") {
                const unsigned long p = std::strtoul(v->c_str(), &end, 10);
                if (*end || p == 0 || p > 65535) {
                    std::cerr << "plexorctl: --port takes a port number\n";
                    return plexorctl::kUsage;
                }
                port = static_cast<unsigned>(p);
            }
            if (a == "--timeout") {
                timeoutSeconds = std::strtod(v->c_str(), &end);
                if (*end || timeoutSeconds <= 0) {
                    std::cerr << "plexorctl: --timeout takes seconds\n";
                    return plexorctl::kUsage;
                }
            }
        } else if (a.rfind("--", 0) == 0) {
            std::cerr << "plexorctl: unknown option " << a << "; see plexorctl --help\n";
            return plexorctl::kUsage;
        } else {
            words.push_back(a);
        }
    }
    if (!words.empty() && words[0] == "help") {
        if (words.size() == 1) {
            plexorctl::Ctl::printHelp(std::cout);
            return plexorctl::kDone;
        }
        if (plexorctl::Ctl::printCommandHelp(words[1], std::cout)) return plexorctl::kDone;
        std::cerr << "plexorctl: no command '" << words[1] << "'\n";
        return plexorctl::kUsage;
    }
    s.options.port = port ? *port
                          : s.options.tls ? portFrom("PLEXOR_QBE_TLS_PORT", 2749) : portFrom("PLEXOR_QBE_TCP_PORT", 2748);
    s.options.timeout = std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    if (!passwordFile.empty()) {
        std::ifstream in(passwordFile);
        if (!in) {
            std::cerr << "plexorctl: cannot read the password file " << passwordFile << "\n";
            return plexorctl::kUsage;
        }
        std::getline(in, s.login.password);
    } else if (const char* p = std::getenv("PLEXOR_PASSWORD")) {
        s.login.password = p;
    } else {
        std::cerr << "plexorctl: no password: give --password-file FILE or set PLEXOR_PASSWORD\n";
        return plexorctl::kUsage;
    }
    struct sigaction on{};
    on.sa_handler = onInterrupt;
    sigaction(SIGINT, &on, nullptr);
    sigaction(SIGTERM, &on, nullptr);
    signal(SIGPIPE, SIG_IGN);
    plexorctl::Ctl::interrupted = &gInterrupted;

    plexorctl::Ctl ctl(s, std::cout, std::cerr);
    if (words.empty()) return console(ctl);
    const int status = ctl.run(words);
    ctl.close();
    return status;
}
