#pragma once
// Network namespaces of a test, one per server host: a bridge in this
// program's namespace on a private 10.x.y.0/24 (x and y from this process's
// id, so that copies running at the same time each have their own), and in
// each namespace a veth whose other end is on the bridge. This program is
// host .1, namespace k host .(k + 1) and .(k + 101). Programs start in a namespace with a
// host name of their own (a UTS namespace too): the address, which the
// server looks its node row up by. Everything is removed on every exit
// path; a run that was killed leaves its namespaces, which the next one
// removes (with what still runs in them) as it starts.

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Eventually.h"
#include "support/Spawn.h"

namespace nettest {

class NetNamespaces {
public:
    NetNamespaces() = default;
    NetNamespaces(const NetNamespaces&) = delete;
    ~NetNamespaces() { remove(); }

    // Made for `count` hosts; false (with why()) when this machine refuses
    // namespaces, as a container without the right to make them does.
    bool make(unsigned count, const std::string& scratch)
    {
        mScratch = scratch;
        removeLeftovers();
        const unsigned id = static_cast<unsigned>(getpid());
        mTag = std::to_string(id);
        mPrefix = "10." + std::to_string(64 + (id >> 8) % 128) + "." + std::to_string(id & 0xFF) + ".";
        mBridge = "plxb" + mTag;
        if (!ip({"link", "add", mBridge, "type", "bridge"})) return refused("no bridge: ");
        mMade = true;
        if (!ip({"addr", "add", address(0) + "/24", "dev", mBridge}) || !ip({"link", "set", mBridge, "up"}))
            return refused("the bridge has no address: ");
        // Each host's names: the others' addresses resolve both ways in it
        // (ip netns exec puts the file in /etc/hosts' place).
        std::string hosts = "127.0.0.1 localhost\n";
        for (unsigned k = 0; k <= count; ++k) hosts += address(k) + " plexor-host" + std::to_string(k) + "\n";
        for (unsigned k = 1; k <= count; ++k) {
            mNamespaces.push_back(name(k));
            std::error_code ec;
            std::filesystem::create_directories(etc(name(k)), ec);
            std::ofstream(etc(name(k)) + "/hosts") << hosts;
        }
        for (unsigned k = 1; k <= count; ++k) {
            const std::string ns = name(k), outside = "plxv" + mTag + "-" + std::to_string(k);
            if (!ip({"netns", "add", ns})) return refused("no namespace: ");
            if (!ip({"link", "add", outside, "type", "veth", "peer", "name", "eth0", "netns", ns}) ||
                !ip({"link", "set", outside, "master", mBridge}) || !ip({"link", "set", outside, "up"}) ||
                !ip({"-n", ns, "addr", "add", address(k) + "/24", "dev", "eth0"}) ||
                !ip({"-n", ns, "addr", "add", alias(k) + "/24", "dev", "eth0"}) ||
                !ip({"-n", ns, "link", "set", "eth0", "up"}) || !ip({"-n", ns, "link", "set", "lo", "up"}))
                return refused("no link into " + ns + ": ");
        }
        // Reachable both ways once the links are up (duplicate address
        // detection and the bridge's learning).
        for (unsigned k = 1; k <= count; ++k)
            if (!eventually([&] { return ip({"-n", name(k), "route", "get", address(0)}) && ping(k); }, 20000,
                            std::chrono::milliseconds(50)))
                return refused(name(k) + " does not reach this host: ");
        return true;
    }
    // Host k's address: 0 this program's, k the namespace's.
    std::string address(unsigned k) const { return mPrefix + std::to_string(k + 1); }
    // A second address of namespace k's, for a way in while the first is
    // barred (unreachable()).
    std::string alias(unsigned k) const { return mPrefix + std::to_string(k + 101); }
    // This program's route to namespace k's first address refused (an
    // unreachable host) or, with false, made again.
    bool unreachable(unsigned k, bool barred)
    {
        if (!ip({"route", barred ? "add" : "del", "unreachable", address(k) + "/32"})) return false;
        if (barred) mBarred.push_back(address(k));
        else mBarred.erase(std::remove(mBarred.begin(), mBarred.end(), address(k)), mBarred.end());
        return true;
    }
    std::string name(unsigned k) const { return "plxc" + mTag + "-" + std::to_string(k); }
    const std::string& why() const { return mWhy; }

    // The spawn of a program in namespace k, under a host name that is
    // its address.
    plexor::test::SpawnSpec inside(unsigned k, plexor::test::SpawnSpec spec) const
    {
        std::vector<std::string> args = {"netns", "exec", name(k), "unshare", "--uts", "sh", "-c",
                                         "echo \"$1\" > /proc/sys/kernel/hostname && shift && exec \"$@\"", "sh",
                                         address(k), spec.program};
        args.insert(args.end(), spec.args.begin(), spec.args.end());
        spec.program = "ip";
        spec.args = std::move(args);
        spec.searchPath = true;
        return spec;
    }
    // Runs ip with the arguments to its end; false when it failed.
    bool ip(const std::vector<std::string>& args) { return run("ip", args) == 0; }
    // The TCP connections in namespace k between the addresses, as ss ends
    // them: both ends told that the connection is gone.
    bool cut(unsigned k, const std::string& from, const std::string& to)
    {
        return run("ip", {"netns", "exec", name(k), "ss", "-K", "-t", "src", from, "dst", to}) == 0;
    }
    // What ss lists of namespace k's TCP sockets in the state, filtered.
    std::string sockets(unsigned k, const std::string& state, const std::string& filter)
    {
        std::vector<std::string> args = {"netns", "exec", name(k), "ss", "-Htn", "state", state};
        std::istringstream words(filter);
        for (std::string w; words >> w;) args.push_back(w);
        run("ip", args);
        return mOutput;
    }
    const std::string& lastOutput() const { return mOutput; }

    void remove()
    {
        for (const std::string& a : mBarred) run("ip", {"route", "del", "unreachable", a + "/32"});
        mBarred.clear();
        for (const std::string& ns : mNamespaces) removeNamespace(ns);
        mNamespaces.clear();
        if (mMade) run("ip", {"link", "del", mBridge});
        mMade = false;
    }

private:
    bool refused(const std::string& what)
    {
        mWhy = what + mOutput;
        remove();
        return false;
    }
    bool ping(unsigned k)
    {
        // A connection attempt across: refused (nothing listens) means the
        // host answered.
        run("ip", {"netns", "exec", name(k), "bash", "-c", "exec 3<>/dev/tcp/" + address(0) + "/9"});
        return mOutput.find("refused") != std::string::npos;
    }
    // The namespace with whatever still runs in it; asked again while its
    // last processes are ending.
    void removeNamespace(const std::string& ns)
    {
        eventually([&] {
            run("ip", {"netns", "pids", ns});
            std::istringstream pids(mOutput);
            for (pid_t pid; pids >> pid;) kill(pid, SIGKILL);
            run("ip", {"netns", "del", ns});
            std::error_code ec;
            return !std::filesystem::exists("/run/netns/" + ns, ec);
        }, 10000, std::chrono::milliseconds(50));
        std::error_code ec;
        std::filesystem::remove_all(etc(ns), ec);
    }
    static std::string etc(const std::string& ns) { return "/etc/netns/" + ns; }
    // The namespaces and bridges of runs whose process is gone.
    void removeLeftovers()
    {
        const auto deadOwner = [](const std::string& n, const std::string& head) {
            if (n.rfind(head, 0) != 0) return false;
            const pid_t owner = static_cast<pid_t>(std::strtol(n.c_str() + head.size(), nullptr, 10));
            if (owner <= 0) return false;
            if (kill(owner, 0) != 0) return errno == ESRCH;
            // A run killed a moment ago may not be reaped yet.
            std::ifstream stat("/proc/" + std::to_string(owner) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), {});
            const size_t named = text.rfind(") ");
            return named != std::string::npos && named + 2 < text.size() && text[named + 2] == 'Z';
        };
        run("ip", {"netns", "list"});
        std::istringstream lines(mOutput);
        std::vector<std::string> gone;
        for (std::string line; std::getline(lines, line);) {
            const std::string n = line.substr(0, line.find(' '));
            if (deadOwner(n, "plxc")) gone.push_back(n);
        }
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/etc/netns", ec))
            if (deadOwner(e.path().filename().string(), "plxc") &&
                std::find(gone.begin(), gone.end(), e.path().filename().string()) == gone.end())
                gone.push_back(e.path().filename().string());
        for (const std::string& n : gone) removeNamespace(n);
        run("ip", {"-o", "link", "show", "type", "bridge"});
        std::istringstream bridges(mOutput);
        gone.clear();
        for (std::string line; std::getline(bridges, line);) {
            const size_t at = line.find(": ");
            if (at == std::string::npos) continue;
            const std::string n = line.substr(at + 2, line.find(':', at + 2) - at - 2);
            if (deadOwner(n, "plxb")) gone.push_back(n);
        }
        for (const std::string& n : gone) run("ip", {"link", "del", n});
        // Routes a run barred: those into a subnet no bridge of a live run has.
        run("ip", {"-o", "-4", "addr", "show"});
        std::vector<std::string> live;
        std::istringstream addresses(mOutput);
        for (std::string line; std::getline(addresses, line);) {
            std::istringstream words(line);
            std::string number, device, family, address;
            words >> number >> device >> family >> address;
            if (device.rfind("plxb", 0) == 0) live.push_back(address.substr(0, address.rfind('.') + 1));
        }
        run("ip", {"route", "show", "type", "unreachable"});
        std::istringstream routes(mOutput);
        std::vector<std::string> barred;
        for (std::string line; std::getline(routes, line);) {
            std::istringstream words(line);
            std::string type, address;
            words >> type >> address;
            if (address.rfind("10.", 0) != 0 || address.find('/') != std::string::npos) continue;
            const std::string subnet = address.substr(0, address.rfind('.') + 1);
            if (std::find(live.begin(), live.end(), subnet) == live.end()) barred.push_back(address);
        }
        for (const std::string& a : barred) run("ip", {"route", "del", "unreachable", a + "/32"});
    }
    // The exit status (-1: not started or ended otherwise); its output in mOutput.
    int run(const std::string& program, const std::vector<std::string>& args)
    {
        plexor::test::SpawnSpec spec;
        spec.program = program;
        spec.args = args;
        spec.searchPath = true;
        spec.output = mScratch + "/ip-output.txt";
        spec.outputStderr = true;
        const pid_t pid = plexor::test::spawnProcess(spec);
        mOutput.clear();
        if (pid <= 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        std::ifstream in(spec.output);
        mOutput.assign(std::istreambuf_iterator<char>(in), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string mScratch = "/tmp";
    std::string mTag, mPrefix, mBridge, mWhy, mOutput;
    std::vector<std::string> mNamespaces, mBarred;
    bool mMade = false;
};

}  // namespace nettest
