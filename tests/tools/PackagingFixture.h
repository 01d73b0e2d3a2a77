#pragma once
// The Debian package of this build, made once for every shard of the suite
// (TestDebs.h), and the throw-away system tree it is installed into with
// dpkg --root. Nothing is installed on the machine itself.

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ExporterProcess.h"
#include "TestDebs.h"
#include "support/server/RootSharedMemory.h"

namespace packagingtest {

using exportertest::Ran;
using exportertest::runCommand;
namespace fs = std::filesystem;

inline constexpr const char* kRoot = "/var/lib/plexor";
inline const char* const kUnits[] = {"plexor.service", "plexor-ipprefs.service", "plexor-exporter.service"};
// The highest exposure systemd-analyze security may give each unit: a
// setting lost or loosened raises it.
inline const std::pair<const char*, double> kExposureBounds[] = {
    {"plexor.service", 2.0}, {"plexor-ipprefs.service", 1.3}, {"plexor-exporter.service", 1.5},
    {"plexor-gateway.service", 1.5}};
// The system users the units run as (the exporter's is dynamic).
inline const char* const kUsers[] = {"plexor", "plexor-ipprefs"};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A unit's value of a key (the first line "Key=..."), and every value.
inline std::vector<std::string> unitValues(const std::string& unit, const std::string& key)
{
    std::vector<std::string> out;
    std::istringstream in(unit);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0) out.push_back(line.substr(key.size() + 1));
    return out;
}
inline std::string unitValue(const std::string& unit, const std::string& key)
{
    const auto all = unitValues(unit, key);
    return all.empty() ? "" : all.front();
}

// A folder of its own for the whole suite: the package and the trees.
class Packaging : public testing::Test {
public:
    static void SetUpTestSuite()
    {
        char folder[] = "/tmp/plexor-packaging-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        sFolder = folder;
        // Made once for all the suite's shards (the client library's
        // packages are tested on their own).
        const plexor::test::TestDebs made = plexor::test::testDebs("server", "server_deb", sFolder + "/deb");
        sMade = made.made;
        const size_t last = sMade.find_last_of('\n', sMade.size() - 2);
        sDeb = made.status == 0 ? sMade.substr(last == std::string::npos ? 0 : last + 1) : "";
        while (!sDeb.empty() && sDeb.back() == '\n') sDeb.pop_back();
    }
    static void TearDownTestSuite()
    {
        // The roots the package installs into (InstalledRoot), where a server ran.
        for (const char* tree : {"/sysroot", "/sysroot-setup"})
            if (!sFolder.empty()) plexor::test::removeSharedMemoryOf(sFolder + tree + kRoot);
        std::error_code ignored;
        if (!sFolder.empty() && !std::getenv("PLEXOR_TEST_KEEP_ROOT")) fs::remove_all(sFolder, ignored);
    }

protected:
    void SetUp() override { ASSERT_FALSE(sDeb.empty()) << sMade; }
    // The package unpacked (no scripts run) into a fresh tree.
    std::string unpacked(const std::string& name)
    {
        const std::string tree = sFolder + "/" + name;
        fs::remove_all(tree);
        fs::create_directories(tree);
        EXPECT_EQ(runCommand("dpkg-deb -x '" + sDeb + "' '" + tree + "'").status, 0);
        return tree;
    }

    inline static std::string sFolder, sDeb, sMade;
};

struct Owner {
    uid_t uid = 0;
    gid_t gid = 0;
};

// A user of a passwd file, or none.
inline std::optional<Owner> userIn(const std::string& etc, const std::string& name = "plexor")
{
    std::istringstream in(readFile(etc + "/passwd"));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + ":", 0) != 0) continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, ':');) f.push_back(x);
        if (f.size() < 4) return std::nullopt;
        return Owner{static_cast<uid_t>(std::stoul(f[2])), static_cast<gid_t>(std::stoul(f[3]))};
    }
    return std::nullopt;
}

// The installed root's tree, once per program: a dpkg database of its own,
// the machine's service users copied into its /etc (made on the machine as
// `make run` makes them, when missing) so that its files and the machine
// agree on who owns them.
class InstalledRoot {
public:
    // One tree of each name per program: tests that change a node's set-up
    // use a tree of their own.
    static InstalledRoot& of(const std::string& folder, const std::string& deb, const std::string& name = "sysroot")
    {
        static std::map<std::string, std::unique_ptr<InstalledRoot>> trees;
        auto& tree = trees[name];
        if (!tree) tree.reset(new InstalledRoot(folder + "/" + name, deb));
        return *tree;
    }
    std::string sysroot, root, installed;
    int status = -1;

    int install(const std::string& deb)
    {
        const Ran r = runCommand("dpkg --root='" + sysroot +
                                 "' --force-script-chrootless --force-depends --log=/dev/null -i '" + deb + "' 2>&1");
        installed += r.out;
        return r.status;
    }
    // plexor-setup of the installed root with the arguments (each quoted),
    // standard input from the text; its output and status.
    Ran setup(const std::vector<std::string>& args, const std::string& input = "")
    {
        std::string command = "PLEXOR_SYSROOT='" + sysroot + "' PLEXOR_ROOT='" + root + "' '" + root +
                              "/usr/local/zq/bin/plexor-setup'";
        for (const std::string& a : args) command += " '" + a + "'";
        const std::string in = sysroot + "/../setup-input.txt";
        std::ofstream(in) << input;
        return runCommand(command + " < '" + in + "' 2>&1");
    }

private:
    InstalledRoot(const std::string& tree, const std::string& deb)
    {
        sysroot = tree;
        root = sysroot + kRoot;
        for (const char* d : {"/var/lib/dpkg/info", "/var/lib/dpkg/updates", "/etc"}) fs::create_directories(sysroot + d);
        std::ofstream(sysroot + "/var/lib/dpkg/status");
        std::string passwd, group;
        for (const char* user : kUsers) {
            if (::getpwnam(user) == nullptr)
                runCommand(std::string("useradd --system --user-group --no-create-home --shell /usr/sbin/nologin ") + user);
            passwd += runCommand(std::string("getent passwd ") + user).out;
            group += runCommand(std::string("getent group ") + user).out;
        }
        std::ofstream(sysroot + "/etc/passwd") << passwd;
        std::ofstream(sysroot + "/etc/group") << group;
        for (const char* f : {"/etc/shadow", "/etc/gshadow"}) std::ofstream(sysroot + f);
        // The server's user passes through the folders above the root.
        for (std::string d = sysroot; d.size() > 1 && d != "/tmp"; d = fs::path(d).parent_path().string())
            fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        status = install(deb);
    }
};

// One that already ended is not signalled: it gives its own status, and an
// id that is no longer this program's child (another process's by now) -1.
inline int endWithSigterm(pid_t pid)
{
    if (pid <= 0) return -1;
    int status = 0;
    pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    if (reaped == 0) {
        ::kill(pid, SIGTERM);
        if (!eventually([&] { return (reaped = ::waitpid(pid, &status, WNOHANG)) != 0; }, 180000)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
    }
    if (reaped != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether the child ended, without reaping it: its id stays its own until
// endWithSigterm takes its status.
inline bool childEnded(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

}  // namespace packagingtest
