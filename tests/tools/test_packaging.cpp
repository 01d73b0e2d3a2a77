// The Debian package of this build, made by packaging/make-deb: what it
// holds, lintian's verdict, its units verified by systemd-analyze, and its
// install into a throw-away root with dpkg --root, where each unit's
// ExecStart line runs as the unit would run it. Nothing is installed on the
// machine itself.

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "ExporterProcess.h"
#include "support/qbe/QbeLoginFrames.h"
#include "support/qbe/QbeTestClient.h"
#include "support/server/RootSharedMemory.h"

using namespace exportertest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kRoot = "/var/lib/plexor";
const char* const kUnits[] = {"plexor.service", "plexor-ipprefs.service", "plexor-exporter.service"};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of its own for the whole suite: the package and the trees.
class Packaging : public testing::Test {
public:
    static void SetUpTestSuite()
    {
        char folder[] = "/tmp/plexor-packaging-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        sFolder = folder;
        // The test build's programs are large: a quick compression.
        const Ran made = runCommand("PLEXOR_DEB_COMPRESSION=gzip PLEXOR_DEB_LEVEL=1 '" + plexor::test::sourceDir() + "/packaging/make-deb' '" +
                                    plexor::test::buildDir() + "' '" + sFolder + "/deb' 2>&1");
        sMade = made.out;
        const size_t last = made.out.find_last_of('\n', made.out.size() - 2);
        sDeb = made.status == 0 ? made.out.substr(last == std::string::npos ? 0 : last + 1) : "";
        while (!sDeb.empty() && sDeb.back() == '\n') sDeb.pop_back();
    }
    static void TearDownTestSuite()
    {
        // The root the package installs into (InstalledRoot), where a server ran.
        if (!sFolder.empty()) plexor::test::removeSharedMemoryOf(sFolder + "/sysroot" + kRoot);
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
    // A tree with what systemd-analyze needs beside the units: the system's
    // own units and a shell.
    void addSystemUnits(const std::string& tree)
    {
        for (const auto& entry : fs::directory_iterator("/lib/systemd/system")) {
            const fs::path to = tree + "/lib/systemd/system/" + entry.path().filename().string();
            if (!fs::exists(to) && !fs::is_symlink(to)) fs::copy(entry.path(), to, fs::copy_options::copy_symlinks);
        }
        fs::create_directories(tree + "/bin");
        fs::copy_file("/bin/sh", tree + "/bin/sh", fs::copy_options::overwrite_existing);
    }
    std::string verify(const std::string& tree)
    {
        std::string command = "systemd-analyze --root='" + tree + "' verify";
        for (const char* unit : kUnits) command += " '" + tree + "/lib/systemd/system/" + unit + "'";
        const Ran r = runCommand(command + " 2>&1");
        return r.status == 0 ? "" : "status " + std::to_string(r.status) + ": " + r.out;
    }

    static std::string sFolder, sDeb, sMade;
};
std::string Packaging::sFolder, Packaging::sDeb, Packaging::sMade;

// A unit's value of a key (the first line "Key=...").
std::string unitValue(const std::string& unit, const std::string& key)
{
    std::istringstream in(unit);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

}  // namespace

TEST_F(Packaging, TheContentsListWhatTheInstallPlaces)
{
    const Ran contents = runCommand("dpkg-deb --contents '" + sDeb + "'");
    ASSERT_EQ(contents.status, 0);
    const std::string zq = std::string(".") + kRoot + "/usr/local/zq/";
    const std::string expected[] = {
        zq + "bin/plexor",
        zq + "bin/plexor-initdb",
        zq + "bin/plexor-ipprefs",
        zq + "bin/plexor-exporter",
        zq + "bin/plexor-pireader",
        zq + "bin/plexor-vtxreader",
        zq + "bin/plexor-setup",
        zq + "share/schema/config.sql",
        zq + "share/schema/seed.sql",
        zq + "share/schema/config-devices.sql",
        zq + "share/schema/watched-tables.list",
        zq + "conf/PIStore.xml",
        zq + "conf/Plexor.xml",
        zq + "conf/dvnservice/alarmcatalog/",
        zq + "db/",
        std::string(".") + kRoot + "/usr/local/platform/conf/product.version",
        std::string(".") + kRoot + "/var/log/",
        std::string(".") + kRoot + "/tmp/",
        std::string(".") + kRoot + "/dev/shm/",
        "./lib/systemd/system/plexor.service",
        "./lib/systemd/system/plexor-ipprefs.service",
        "./lib/systemd/system/plexor-exporter.service",
        "./usr/share/doc/plexor/copyright",
        "./usr/share/doc/plexor/changelog.gz",
    };
    std::set<std::string> paths;
    {
        std::istringstream in(contents.out);
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(" ./");
            if (at != std::string::npos) paths.insert(line.substr(at + 1, line.find(' ', at + 1) - at - 1));
        }
    }
    for (const std::string& path : expected) EXPECT_EQ(paths.count(path), 1u) << path << "\n" << contents.out;
    // Every file of the package belongs to root; nothing lies under
    // /usr/local or outside the package's root, the units and the docs.
    std::istringstream in(contents.out);
    for (std::string line; std::getline(in, line);) {
        EXPECT_NE(line.find(" root/root "), std::string::npos) << line;
        const std::string path = line.substr(line.find(" ./") + 1);
        const bool placed = path.rfind(std::string(".") + kRoot, 0) == 0 || path.rfind("./lib/systemd/system", 0) == 0 ||
                            path.rfind("./usr/share/doc/plexor", 0) == 0 || path == "./" || path == "./var/" ||
                            path == "./var/lib/" || path == "./lib/" || path == "./lib/systemd/" || path == "./usr/" ||
                            path == "./usr/share/" || path == "./usr/share/doc/";
        EXPECT_TRUE(placed) << path;
    }
    // An alarm catalog, and no copy of the units for another root.
    EXPECT_NE(contents.out.find("alarmcatalog/"), std::string::npos);
    EXPECT_EQ(contents.out.find("usr/local/zq/systemd"), std::string::npos);
    const Ran info = runCommand("dpkg-deb --field '" + sDeb + "' Package Depends");
    EXPECT_NE(info.out.find("Package: plexor"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("libc6"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("libsqliteodbc"), std::string::npos) << info.out;
}

TEST_F(Packaging, LintianFindsNoError)
{
    // Lintian leaves a cache file of its own in its temporary folder: the suite's.
    const Ran lintian = runCommand("TMPDIR='" + sFolder + "' lintian --tag-display-limit 0 '" + sDeb + "' 2>&1");
    std::istringstream in(lintian.out);
    for (std::string line; std::getline(in, line);) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    EXPECT_NE(lintian.status, -1) << lintian.out;
}

TEST_F(Packaging, TheUnitsVerifyWithTheirProgramsAndFailWithoutOne)
{
    const std::string tree = unpacked("verify");
    addSystemUnits(tree);
    EXPECT_EQ(verify(tree), "");
    const std::string bin = tree + kRoot + "/usr/local/zq/bin/";
    for (const char* program : {"plexor", "plexor-ipprefs", "plexor-exporter"}) {
        SCOPED_TRACE(program);
        fs::rename(bin + program, bin + program + ".away");
        const std::string found = verify(tree);
        EXPECT_NE(found.find(std::string("/usr/local/zq/bin/") + program + " is not executable"), std::string::npos)
            << found;
        fs::rename(bin + program + ".away", bin + program);
    }
    EXPECT_EQ(verify(tree), "");
    // What the issue asks of the server's unit.
    const std::string server = readFile(tree + "/lib/systemd/system/plexor.service");
    EXPECT_EQ(unitValue(server, "Environment"), std::string("PLEXOR_ROOT=") + kRoot);
    EXPECT_EQ(unitValue(server, "CapabilityBoundingSet"), "CAP_NET_ADMIN CAP_SETUID CAP_SETGID");
    EXPECT_EQ(unitValue(server, "NoNewPrivileges"), "yes");
    EXPECT_EQ(unitValue(server, "KillSignal"), "SIGTERM");
    EXPECT_EQ(unitValue(server, "Restart"), "on-abnormal");
    EXPECT_EQ(unitValue(server, "ProtectSystem"), "strict");
    EXPECT_EQ(unitValue(server, "User"), "");
    for (const char* unit : {"plexor.service", "plexor-ipprefs.service"})
        EXPECT_NE(unitValue(readFile(tree + "/lib/systemd/system/" + unit), "PrivateTmp"), "yes")
            << unit << ": the server and the firewall service share the root's tmp";
}

namespace {

struct Owner {
    uid_t uid = 0;
    gid_t gid = 0;
};

// The plexor user of a passwd file, or none.
std::optional<Owner> plexorIn(const std::string& etc)
{
    std::istringstream in(readFile(etc + "/passwd"));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("plexor:", 0) != 0) continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, ':');) f.push_back(x);
        if (f.size() < 4) return std::nullopt;
        return Owner{static_cast<uid_t>(std::stoul(f[2])), static_cast<gid_t>(std::stoul(f[3]))};
    }
    return std::nullopt;
}

// The installed root's tree, once per program: a dpkg database of its own,
// the machine's plexor user copied into its /etc (made on the machine as
// `make run` makes it, when missing) so that its files and the machine agree
// on who owns them.
class InstalledRoot {
public:
    static InstalledRoot& of(const std::string& folder, const std::string& deb)
    {
        static InstalledRoot r(folder, deb);
        return r;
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

private:
    InstalledRoot(const std::string& folder, const std::string& deb)
    {
        sysroot = folder + "/sysroot";
        root = sysroot + kRoot;
        for (const char* d : {"/var/lib/dpkg/info", "/var/lib/dpkg/updates", "/etc"}) fs::create_directories(sysroot + d);
        std::ofstream(sysroot + "/var/lib/dpkg/status");
        if (::getpwnam("plexor") == nullptr)
            runCommand("useradd --system --no-create-home --shell /usr/sbin/nologin plexor");
        const Ran pw = runCommand("getent passwd plexor"), gr = runCommand("getent group plexor");
        std::ofstream(sysroot + "/etc/passwd") << pw.out;
        std::ofstream(sysroot + "/etc/group") << gr.out;
        for (const char* f : {"/etc/shadow", "/etc/gshadow"}) std::ofstream(sysroot + f);
        // The server's user passes through the folders above the root.
        for (std::string d = sysroot; d.size() > 1 && d != "/tmp"; d = fs::path(d).parent_path().string())
            fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        status = install(deb);
    }
};

struct Expected {
    std::string path;  // below the root
    bool plexors;      // owned by plexor, else by root
    mode_t mode;       // the permission bits, 0: not checked
};

}  // namespace

TEST_F(Packaging, InstallingInAThrowAwayRootPreparesItAndAReinstallKeepsItsDatabaseAndKeys)
{
    const bool hostHadIt = fs::exists(std::string(kRoot) + "/usr/local/zq/bin/plexor");
    InstalledRoot& t = InstalledRoot::of(sFolder, sDeb);
    ASSERT_EQ(t.status, 0) << t.installed;
    const auto plexor = plexorIn(t.sysroot + "/etc");
    ASSERT_TRUE(plexor.has_value()) << readFile(t.sysroot + "/etc/passwd");
    const Expected cases[] = {
        {"/usr/local/zq/bin/plexor", true, 0755},
        {"/usr/local/zq/bin/plexor-exporter", false, 0755},
        {"/usr/local/zq/db", true, 0750},
        {"/usr/local/zq/db/config.sqlite", true, 0},
        {"/usr/local/zq/.security/demo-user.password", false, 0},
        {"/usr/local/zq/.security/Dorvane/certs/Dorvane.der", true, 0},
        {"/usr/local/zq/.security/Dorvane/keys/Dorvane_priv.pem", true, 0600},
        {"/usr/local/zq/.security/Dorvane/keys/passphrase", true, 0600},
        {"/usr/local/zq/.security/local-ca/ca.key", false, 0600},
        {"/usr/local/zq/conf/PIStore.xml", false, 0},
        {"/var/log", true, 0750},
        {"/dev/shm", true, 0750},
        {"/tmp", false, 01777},
        {"", false, 0750},
    };
    for (const Expected& c : cases) {
        struct stat st {};
        ASSERT_EQ(::lstat((t.root + c.path).c_str(), &st), 0) << c.path << "\n" << t.installed;
        EXPECT_EQ(st.st_uid, c.plexors ? plexor->uid : 0u) << c.path;
        if (c.mode != 0) {
            EXPECT_EQ(st.st_mode & 07777, c.mode) << c.path;
        }
    }
    struct stat password {};
    ASSERT_EQ(::stat((t.root + "/usr/local/zq/.security/demo-user.password").c_str(), &password), 0);
    EXPECT_EQ(password.st_mode & 077, 0u);

    // Installed again (an upgrade): the database, the certificate and the
    // credential key stay as they were.
    const std::string kept[] = {"/usr/local/zq/db/config.sqlite", "/usr/local/zq/.security/Dorvane/certs/Dorvane.der",
                                "/usr/local/zq/.security/Dorvane/keys/Dorvane_priv.pem",
                                "/usr/local/zq/.security/demo-user.password"};
    std::vector<std::string> before;
    for (const std::string& k : kept) before.push_back(readFile(t.root + k));
    for (const auto& entry : fs::recursive_directory_iterator(t.root + "/usr/local/platform/.security"))
        if (entry.is_regular_file()) before.push_back(readFile(entry.path()));
    ASSERT_EQ(t.install(sDeb), 0) << t.installed;
    std::vector<std::string> after;
    for (const std::string& k : kept) after.push_back(readFile(t.root + k));
    for (const auto& entry : fs::recursive_directory_iterator(t.root + "/usr/local/platform/.security"))
        if (entry.is_regular_file()) after.push_back(readFile(entry.path()));
    EXPECT_EQ(before, after);
    EXPECT_FALSE(before.front().empty());
    // The package's files as it shipped them (the set-up changes only
    // owners and modes, which dpkg --verify leaves to the package).
    const Ran verified = runCommand("dpkg --root='" + t.sysroot + "' --verify plexor 2>&1");
    EXPECT_EQ(verified.status, 0) << verified.out;
    EXPECT_EQ(verified.out, "") << verified.out;
    // Nothing reached the machine's own /var/lib/plexor.
    EXPECT_EQ(fs::exists(std::string(kRoot) + "/usr/local/zq/bin/plexor"), hostHadIt);
}

namespace {

// A unit's ExecStart as argv, its root moved to the tree's.
std::vector<std::string> execStart(const std::string& unit, const std::string& root)
{
    std::vector<std::string> argv;
    std::istringstream words(unitValue(unit, "ExecStart"));
    for (std::string w; words >> w;) {
        if (w.rfind(kRoot, 0) == 0) w = root + w.substr(std::strlen(kRoot));
        argv.push_back(w);
    }
    return argv;
}

// Runs argv under setpriv with the unit's limits, PLEXOR_ROOT and any
// extra environment; its output goes to a file.
pid_t runAsUnit(const std::vector<std::string>& limits, const std::vector<std::string>& argv, const std::string& root,
                const std::string& output, std::vector<std::pair<std::string, std::string>> env = {})
{
    plexor::test::SpawnSpec spec;
    spec.program = "/usr/bin/setpriv";
    spec.args = limits;
    spec.args.push_back("--");
    spec.args.insert(spec.args.end(), argv.begin(), argv.end());
    env.emplace_back("PLEXOR_ROOT", root);
    spec.setEnv = env;
    spec.output = output;
    spec.outputStderr = true;
    return plexor::test::spawnProcess(spec);
}

// One that already ended is not signalled: it gives its own status, and an
// id that is no longer this program's child (another process's by now) -1.
int endWithSigterm(pid_t pid)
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
bool childEnded(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

std::string statusLine(pid_t pid, const std::string& key)
{
    std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

}  // namespace

TEST_F(Packaging, EachUnitsExecStartRunsAsTheUnitWouldRunIt)
{
    InstalledRoot& t = InstalledRoot::of(sFolder, sDeb);
    ASSERT_EQ(t.status, 0) << t.installed;
    const auto plexor = plexorIn(t.sysroot + "/etc");
    ASSERT_TRUE(plexor.has_value());
    const std::string units = t.sysroot + "/lib/systemd/system/";
    for (const char* unit : kUnits)
        EXPECT_EQ(unitValue(readFile(units + unit), "Environment"), std::string("PLEXOR_ROOT=") + kRoot) << unit;

    // The firewall service, as root with its bounding set.
    const pid_t ipprefs = runAsUnit({"--no-new-privs", "--bounding-set=-all,+net_admin"},
                                    execStart(readFile(units + "plexor-ipprefs.service"), t.root), t.root,
                                    sFolder + "/ipprefs.txt");
    ASSERT_GT(ipprefs, 0);
    EXPECT_TRUE(eventually([&] { return fs::is_socket(t.root + "/tmp/ipprefs.socket"); })) << readFile(sFolder + "/ipprefs.txt");

    // The server, started as root, runs as plexor with CAP_NET_ADMIN only.
    const unsigned tcp = qbetest::freePort(), tls = qbetest::freePort();
    const pid_t server = runAsUnit({"--no-new-privs", "--bounding-set=-all,+net_admin,+setuid,+setgid"},
                                   execStart(readFile(units + "plexor.service"), t.root), t.root, sFolder + "/server.txt",
                                   {{"PLEXOR_QBE_TCP_PORT", std::to_string(tcp)}, {"PLEXOR_QBE_TLS_PORT", std::to_string(tls)}});
    ASSERT_GT(server, 0);
    qbetest::QbeTestClient client;
    EXPECT_TRUE(eventually([&] { return childEnded(server) || client.connect("127.0.0.1", tcp, 1000); },
                           240000, std::chrono::milliseconds(200)))
        << readFile(sFolder + "/server.txt");
    EXPECT_TRUE(client.connected()) << readFile(sFolder + "/server.txt");
    const std::string uids = statusLine(server, "Uid");
    EXPECT_NE(uids.find("\t" + std::to_string(plexor->uid) + "\t"), std::string::npos) << uids;
    EXPECT_EQ(statusLine(server, "CapEff"), "\t0000000000001000");
    EXPECT_EQ(statusLine(server, "CapBnd"), "\t00000000000010c0");

    // The exporter, as a user of no files of its own in the group plexor.
    auto exporterArgv = execStart(readFile(units + "plexor-exporter.service"), t.root);
    for (auto& a : exporterArgv)
        if (a == "127.0.0.1:9748") a = "127.0.0.1:0";
    const std::string exporterOut = sFolder + "/exporter.txt";
    const pid_t exporter = runAsUnit({"--reuid=65534", "--regid=65534", "--groups=" + std::to_string(plexor->gid),
                                      "--no-new-privs", "--bounding-set=-all"},
                                     exporterArgv, t.root, exporterOut);
    ASSERT_GT(exporter, 0);
    std::string address;
    ASSERT_TRUE(eventually([&] {
        const std::string out = readFile(exporterOut);
        const size_t at = out.find("listening on ");
        if (at == std::string::npos || out.find('\n', at) == std::string::npos) return false;
        address = out.substr(at + 13, out.find('\n', at) - at - 13);
        return true;
    })) << readFile(exporterOut);
    std::map<std::string, double> m;
    std::string scraped;
    EXPECT_TRUE(eventually([&] {
        scraped = runCommand("curl -s --max-time 60 'http://" + address + "/metrics'").out;
        m = samples(scraped);
        return m["plexor_up"] == 1 && m["plexor_plexor_cti_connections{class=\"Plexor\",instance=\"Plexor\"}"] == 1;
    }, 240000, std::chrono::milliseconds(100)))
        << scraped;
    for (const char* source : {"counters", "provider_table", "device_table", "line_table"})
        EXPECT_EQ(m[std::string("plexor_exporter_read_errors_total{source=\"") + source + "\"}"], 0)
            << source << "\n" << scraped << "\n" << readFile(exporterOut);

    // SIGTERM stops each; the server stops cleanly.
    EXPECT_EQ(endWithSigterm(server), 0) << readFile(sFolder + "/server.txt");
    EXPECT_EQ(endWithSigterm(exporter), 0) << readFile(exporterOut);
    EXPECT_EQ(endWithSigterm(ipprefs), 0) << readFile(sFolder + "/ipprefs.txt");
}

TEST_F(Packaging, AnInstallBelowAnotherRootNamesThatRootInItsUnits)
{
    const std::string stage = sFolder + "/stage";
    const std::string root = "/srv/plexor-elsewhere";
    const Ran installed = runCommand("DESTDIR='" + stage + "' cmake --install '" + plexor::test::buildDir() +
                                     "' --prefix '" + root + "' 2>&1");
    ASSERT_EQ(installed.status, 0) << installed.out;
    const std::string zq = stage + root + "/usr/local/zq";
    for (const char* path : {"/bin/plexor", "/bin/plexor-exporter", "/bin/plexor-setup", "/share/schema/config.sql",
                             "/conf/PIStore.xml", "/conf/dvnservice/alarmcatalog/PlexorAlarmCatalog.xml"})
        EXPECT_TRUE(fs::exists(zq + path)) << path;
    for (const char* unit : kUnits) {
        const std::string text = readFile(zq + "/systemd/" + unit);
        EXPECT_EQ(unitValue(text, "Environment"), "PLEXOR_ROOT=" + root) << unit;
        EXPECT_EQ(unitValue(text, "ExecStart").rfind(root + "/usr/local/zq/bin/plexor", 0), 0u) << unit;
        EXPECT_EQ(text.find(kRoot), std::string::npos) << unit;
    }
    EXPECT_FALSE(fs::exists(root)) << "the install went outside its stage";
}
