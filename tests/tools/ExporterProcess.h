#pragma once
// The exporter program under an installation root, listening on a port the
// system chose, scraped with curl; the exposition read back as samples, and
// checked with promtool.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <sys/mman.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Sdl/runtime/PlexorRoot.h"
#include "support/BuildDir.h"
#include "support/Eventually.h"
#include "support/Spawn.h"

namespace exportertest {

// What a command printed on its standard output, and its exit status.
struct Ran {
    std::string out;
    int status = -1;
};

inline Ran runCommand(const std::string& command)
{
    Ran r;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
        const int s = ::pclose(p);
        r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    }
    return r;
}

// Samples by their name and labels as written ("name{a=\"b\"}"); comments
// left out.
inline std::map<std::string, double> samples(const std::string& text)
{
    std::map<std::string, double> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.rfind(' ');
        if (space == std::string::npos) continue;
        out[line.substr(0, space)] = std::strtod(line.c_str() + space + 1, nullptr);
    }
    return out;
}

class ExporterProcess {
public:
    ~ExporterProcess() { stop(); }

    // Starts it under the root with the arguments (a free loopback port
    // unless --listen is among them) and waits until it says where it
    // listens.
    bool start(const std::string& root, std::vector<std::string> args = {})
    {
        bool listen = false;
        for (const auto& a : args) listen = listen || a == "--listen";
        if (!listen) args.insert(args.end(), {"--listen", "127.0.0.1:0"});
        mOutput = root + "/exporter-output.txt";
        plexor::test::SpawnSpec spec;
        spec.program = plexor::test::buildDir() + "/tools/plexor-exporter";
        spec.args = args;
        spec.setEnv = {{"PLEXOR_ROOT", root}};
        spec.output = mOutput;
        spec.outputStderr = true;
        mPid = plexor::test::spawnProcess(spec);
        if (mPid <= 0) return false;
        const std::string said = "plexor-exporter listening on ";
        bool ended = false;
        eventually([&] {
            const std::string out = output();
            const size_t at = out.find(said);
            const size_t end = at == std::string::npos ? at : out.find('\n', at);
            if (end != std::string::npos) {
                mAddress = out.substr(at + said.size(), end - at - said.size());
                return true;
            }
            ended = !running();
            return ended;
        });
        return !mAddress.empty();
    }
    // SIGTERM, then its exit status (-1 when it ended otherwise). One found
    // ended before is not signalled: its id may be another process's by now.
    int stop()
    {
        if (mPid <= 0) return mEndedWith;
        ::kill(mPid, SIGTERM);
        int status = 0;
        pid_t reaped = 0;
        const bool ended = eventually([&] { return (reaped = ::waitpid(mPid, &status, WNOHANG)) != 0; });
        if (!ended) {
            ::kill(mPid, SIGKILL);
            reaped = ::waitpid(mPid, &status, 0);
        }
        mPid = -1;
        return ended && reaped > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Whether it still runs; one that ended is reaped here, its exit status kept.
    bool running()
    {
        if (mPid <= 0) return false;
        int status = 0;
        const pid_t reaped = ::waitpid(mPid, &status, WNOHANG);
        if (reaped == 0) return true;
        mEndedWith = reaped > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        mPid = -1;
        return false;
    }
    const std::string& address() const { return mAddress; }
    std::string output() const
    {
        std::ifstream in(mOutput);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The body of a GET of the path, with curl; "curl failed" when curl did
    // not get an answer, "HTTP <code>" first when asked.
    std::string get(const std::string& path = "/metrics", bool withStatus = false) const
    {
        const std::string format = withStatus ? " -w 'HTTP %{http_code}\\n'" : "";
        const Ran r = runCommand("curl -s -g --max-time 120" + format + " 'http://" + mAddress + path + "'");
        return r.status == 0 ? r.out : "curl failed";
    }
    std::map<std::string, double> scrape() const { return samples(get()); }

private:
    pid_t mPid = -1;
    int mEndedWith = -1;
    std::string mOutput;
    std::string mAddress;
};

// Removes, when it ends, every shared-memory region of the installation root
// that PLEXOR_ROOT names as it begins: what killed writers leave.
class RootRegions {
public:
    RootRegions() : mPrefix(plexorShmName("/").substr(1)) {}
    ~RootRegions()
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(mPrefix, 0) == 0) ::shm_unlink(("/" + name).c_str());
        }
    }

private:
    std::string mPrefix;
};

// promtool's verdict on an exposition: its output, empty when it passes.
inline std::string promtoolFindings(const std::string& root, const std::string& text)
{
    const std::string file = root + "/scrape.txt";
    std::ofstream(file, std::ios::binary) << text;
    const Ran r = runCommand("promtool check metrics < '" + file + "' 2>&1");
    return r.status == 0 ? std::string() : "promtool: status " + std::to_string(r.status) + "\n" + r.out;
}

}  // namespace exportertest
