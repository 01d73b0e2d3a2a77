#pragma once
// A throw-away machine with systemd as its PID 1 (boot-machine beside this
// file: systemd-nspawn --boot of this machine's own root under a tmpfs
// overlay), and commands run inside it through its leader's namespaces.
// The machine powers off when the object goes, or when this program dies
// (its parent-death signal).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/BuildDir.h"
#include "support/Eventually.h"
#include "support/Spawn.h"
#include "tests/tools/ExporterProcess.h"

namespace boottest {

using exportertest::Ran;
using exportertest::runCommand;

// A word for sh -c: single-quoted, quotes inside closed and reopened.
inline std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class BootedMachine {
public:
    // WORK is the machine's folder on this machine: its share (bound at the
    // same path inside) and its /var/lib/plexor.
    BootedMachine(std::string name, std::string work) : mName(std::move(name)), mWork(std::move(work)) {}
    BootedMachine(const BootedMachine&) = delete;
    BootedMachine& operator=(const BootedMachine&) = delete;
    ~BootedMachine() { powerOff(); }

    // Empty once systemd runs and has finished its start; else why not.
    std::string boot(int ms = 180000)
    {
        std::filesystem::create_directories(share());
        plexor::test::SpawnSpec spec;
        spec.program = "setpriv";
        spec.searchPath = true;
        spec.args = {"--pdeathsig", "TERM", plexor::test::sourceDir() + "/tests/tools/boot/boot-machine", mName, mWork};
        // The trees the machine runs programs from, at their own paths: the
        // machine's /tmp is its own, and a tree can live there.
        const std::string source = plexor::test::sourceDir(), build = plexor::test::buildDir();
        spec.args.push_back("--bind-ro=" + source);
        if (build.rfind(source + "/", 0) != 0) spec.args.push_back("--bind-ro=" + build);
        spec.output = console();
        spec.outputStderr = true;
        mStarter = plexor::test::spawnProcess(spec);
        if (mStarter <= 0) return "setpriv could not be started";
        const std::string marker = "boot-machine leader ";
        const bool led = eventually(
            [&] {
                const std::string out = readText(console());
                const size_t at = out.find(marker);
                if (at != std::string::npos && out.find('\n', at) != std::string::npos) {
                    mLeader = std::stoi(out.substr(at + marker.size()));
                    return true;
                }
                return ended();
            },
            ms, std::chrono::milliseconds(20));
        if (!led || mLeader <= 0) return "no systemd came up:\n" + readText(console());
        // Asked again until its manager answers (it opens its socket a
        // moment after it starts). A unit of the machine's own start that
        // failed leaves it "degraded": still a booted systemd.
        Ran up;
        const bool started = eventually(
            [&] {
                up = run("timeout 60 systemctl is-system-running --wait");
                return up.out == "running\n" || up.out == "degraded\n" || ended();
            },
            ms, std::chrono::milliseconds(100));
        if (!started || ended()) return "systemd did not finish its start: " + up.out + "\n" + readText(console());
        return "";
    }

    // A shell command inside the machine as its root, with a plain
    // environment; its output (standard error too) and status.
    Ran run(const std::string& command) const
    {
        return runCommand("nsenter --target " + std::to_string(mLeader) +
                          " --all env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 SYSTEMD_COLORS=0 "
                          "SYSTEMD_PAGER= sh -c " +
                          quoted(command) + " 2>&1");
    }
    // A systemctl show property of a unit.
    std::string property(const std::string& unit, const std::string& name) const
    {
        std::string out = run("systemctl show --value -p " + name + " " + unit).out;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // Powers the machine off (SIGTERM to boot-machine, which waits for the
    // halt and removes what it made); its exit status, -1 when it had to be
    // killed or was never started.
    int powerOff(int ms = 120000)
    {
        if (mStarter <= 0) return -1;
        const pid_t starter = mStarter;
        mStarter = -1;
        int status = 0;
        if (::waitpid(starter, &status, WNOHANG) == 0) {
            ::kill(starter, SIGTERM);
            if (!eventually([&] { return ::waitpid(starter, &status, WNOHANG) != 0; }, ms,
                            std::chrono::milliseconds(20))) {
                ::kill(starter, SIGKILL);
                ::waitpid(starter, &status, 0);
                return -1;
            }
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    const std::string& work() const { return mWork; }
    std::string share() const { return mWork + "/share"; }
    std::string console() const { return mWork + "/console.txt"; }
    const std::string& name() const { return mName; }

private:
    bool ended() const
    {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(mStarter), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
               info.si_pid == mStarter;
    }

    std::string mName, mWork;
    pid_t mStarter = -1;
    int mLeader = -1;
};

}  // namespace boottest
