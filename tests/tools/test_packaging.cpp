// The Debian package of this build, made by packaging/make-deb: what it
// holds, lintian's verdict, its manual pages, and its install into a
// throw-away root with dpkg --root, set up as a node's operator sets it up.
// Nothing is installed on the machine itself.

#include "PackagingFixture.h"

using namespace packagingtest;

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
        "./usr/bin/plexorctl",
        "./usr/share/man/man8/plexor.8.gz",
        "./usr/share/man/man8/plexor-setup.8.gz",
        "./usr/share/man/man8/plexor-exporter.8.gz",
        "./usr/share/man/man1/plexorctl.1.gz",
        "./usr/share/plexor/plexor-dashboard.json",
        "./usr/share/plexor/plexor.rules.yml",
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
    // /usr/local or outside the package's root, the units, the docs, the
    // console's link, the manual pages and the monitoring files.
    std::istringstream in(contents.out);
    for (std::string line; std::getline(in, line);) {
        EXPECT_NE(line.find(" root/root "), std::string::npos) << line;
        const std::string path = line.substr(line.find(" ./") + 1);
        const bool placed = path.rfind(std::string(".") + kRoot, 0) == 0 || path.rfind("./lib/systemd/system", 0) == 0 ||
                            path.rfind("./usr/share/doc/plexor", 0) == 0 || path.rfind("./usr/share/man/man", 0) == 0 ||
                            path.rfind("./usr/share/plexor/", 0) == 0 || path.rfind("./usr/bin/", 0) == 0 ||
                            path.rfind("./usr/share/lintian/", 0) == 0 ||
                            path == "./usr/share/man/" || path == "./" || path == "./var/" ||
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
    EXPECT_NE(info.out.find("init-system-helpers"), std::string::npos) << info.out;
    // The console on PATH is a link to the root's program.
    EXPECT_NE(contents.out.find("./usr/bin/plexorctl -> /var/lib/plexor/usr/local/zq/bin/plexorctl"), std::string::npos)
        << contents.out;
}

TEST_F(Packaging, LintianFindsNoErrorNorWarning)
{
    // The sanitizer test tree links its programs at fixed addresses (no
    // PIE), which the packaged Release build does not: that warning is the
    // test tree's own.
    const bool pie = runCommand("file -b '" + plexor::test::buildDir() + "/server/plexor'").out.find("pie") != std::string::npos;
    // Lintian leaves a cache file of its own in its temporary folder: the suite's.
    const Ran lintian = runCommand("TMPDIR='" + sFolder + "' lintian --tag-display-limit 0 " +
                                   (pie ? "" : "--suppress-tags hardening-no-pie ") + "'" + sDeb + "' 2>&1");
    std::istringstream in(lintian.out);
    for (std::string line; std::getline(in, line);) {
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
        EXPECT_NE(line.rfind("W: ", 0), 0u) << line;
    }
    EXPECT_NE(lintian.status, -1) << lintian.out;
}

TEST_F(Packaging, EveryManualPageFormatsWithoutAWarning)
{
    const std::string tree = unpacked("man");
    int pages = 0;
    for (const auto& entry : fs::recursive_directory_iterator(tree + "/usr/share/man")) {
        if (!entry.is_regular_file()) continue;
        ++pages;
        SCOPED_TRACE(entry.path().string());
        const Ran r = runCommand("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 '" + entry.path().string() +
                                 "' 2>&1 >/dev/null");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "");
        const Ran text = runCommand("LC_ALL=C.UTF-8 MANWIDTH=80 man -l '" + entry.path().string() + "' 2>/dev/null");
        EXPECT_NE(text.out.find("NAME"), std::string::npos) << text.out;
    }
    EXPECT_GE(pages, 4);
}

namespace {

struct Expected {
    std::string path;  // below the root
    bool plexors;      // owned by plexor, else by root
    mode_t mode;       // the permission bits, 0: not checked
};

std::string query(const std::string& root, const std::string& sql)
{
    return runCommand("sqlite3 '" + root + "/usr/local/zq/db/config.sqlite' \"" + sql + "\" 2>&1").out;
}

}  // namespace

TEST_F(Packaging, InstallingInAThrowAwayRootMakesAnEmptyNodeThatTheSetUpFillsAndAReinstallKeeps)
{
    const bool hostHadIt = fs::exists(std::string(kRoot) + "/usr/local/zq/bin/plexor");
    InstalledRoot& t = InstalledRoot::of(sFolder, sDeb, "sysroot-setup");
    ASSERT_EQ(t.status, 0) << t.installed;
    const auto plexor = userIn(t.sysroot + "/etc");
    ASSERT_TRUE(plexor.has_value()) << readFile(t.sysroot + "/etc/passwd");
    EXPECT_TRUE(userIn(t.sysroot + "/etc", "plexor-ipprefs").has_value()) << readFile(t.sysroot + "/etc/passwd");
    const Expected cases[] = {
        {"/usr/local/zq/bin/plexor", true, 0755},
        {"/usr/local/zq/bin/plexor-exporter", false, 0755},
        {"/usr/local/zq/db", true, 0750},
        {"/usr/local/zq/db/config.sqlite", true, 0},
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
    // An empty node: the schema, the node and its services, no demo user,
    // phones or lines, and no demo password.
    const std::string demoPassword = t.root + "/usr/local/zq/.security/demo-user.password";
    EXPECT_FALSE(fs::exists(demoPassword));
    EXPECT_EQ(query(t.root, "SELECT COUNT(*) FROM ApplicationUser; SELECT COUNT(*) FROM Device; "
                            "SELECT COUNT(*) FROM NumPlan; SELECT COUNT(*) FROM ProcessNodeService"),
              "0\n0\n0\n1\n");
    EXPECT_EQ(t.installed.find("--remove-demo"), std::string::npos) << t.installed;

    // The commands of the README's "Setting up a node", in order.
    Ran r = t.setup({"--node", "node-a", "--call-control", "cc-a.example.org", "--call-control-id", "7"});
    EXPECT_EQ(r.status, 0) << r.out;
    r = t.setup({"--user", "crm", "--password-file", "-", "--all-devices"}, "Crm-pass-1234\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(query(t.root, "SELECT Name FROM ProcessNode WHERE pkid = (SELECT fkProcessNode FROM ProcessNodeService); "
                            "SELECT p.Name || ' ' || d.CtiID FROM Dorvane d JOIN ProcessNode p ON d.fkProcessNode = p.pkid "
                            "ORDER BY d.CtiID; SELECT Name FROM ApplicationUser"),
              "node-a\nnode-a 1\ncc-a.example.org 7\ncrm\n");
    // This node's own call-control server takes the id given.
    r = t.setup({"--call-control-id", "3"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(query(t.root, "SELECT d.CtiID FROM Dorvane d JOIN ProcessNodeService s ON d.fkProcessNode = s.fkProcessNode"),
              "3\n");
    // The password is kept sealed, never as typed.
    const std::string sealed = query(t.root, "SELECT Credentials FROM Credential");
    EXPECT_GT(sealed.size(), 16u);
    EXPECT_EQ(sealed.find("Crm-pass-1234"), std::string::npos);
    EXPECT_EQ(runCommand("grep -rl 'Crm-pass-1234' '" + t.root + "'").out, "");
    // Refused, with the reason: a short password, an unknown option.
    r = t.setup({"--user", "short", "--password-file", "-"}, "abc\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("8 to 128 characters"), std::string::npos) << r.out;
    EXPECT_EQ(t.setup({"--user", "x';DROP", "--password-file", "-"}, "Long-enough-1\n").status, 2);
    EXPECT_EQ(query(t.root, "SELECT COUNT(*) FROM ApplicationUser"), "1\n");

    // The demo on request, named by the next configure, removed on request.
    r = t.setup({"--demo"});
    EXPECT_EQ(r.status, 0) << r.out;
    struct stat password {};
    ASSERT_EQ(::stat(demoPassword.c_str(), &password), 0) << r.out;
    EXPECT_EQ(password.st_mode & 077, 0u);
    EXPECT_EQ(password.st_uid, 0u);
    EXPECT_EQ(query(t.root, "SELECT Name FROM ApplicationUser ORDER BY Name"), "crm\nctiapp\n");

    // Installed again (an upgrade): the database, the certificate and the
    // credential key stay as they were, and the demo user is named.
    const std::string kept[] = {"/usr/local/zq/db/config.sqlite", "/usr/local/zq/.security/Dorvane/certs/Dorvane.der",
                                "/usr/local/zq/.security/Dorvane/keys/Dorvane_priv.pem",
                                "/usr/local/zq/.security/demo-user.password"};
    std::vector<std::string> before;
    for (const std::string& k : kept) before.push_back(readFile(t.root + k));
    for (const auto& entry : fs::recursive_directory_iterator(t.root + "/usr/local/platform/.security"))
        if (entry.is_regular_file()) before.push_back(readFile(entry.path()));
    t.installed.clear();
    ASSERT_EQ(t.install(sDeb), 0) << t.installed;
    EXPECT_NE(t.installed.find("remove them with: plexor-setup --remove-demo"), std::string::npos) << t.installed;
    std::vector<std::string> after;
    for (const std::string& k : kept) after.push_back(readFile(t.root + k));
    for (const auto& entry : fs::recursive_directory_iterator(t.root + "/usr/local/platform/.security"))
        if (entry.is_regular_file()) after.push_back(readFile(entry.path()));
    EXPECT_EQ(before, after);
    EXPECT_FALSE(before.front().empty());

    r = t.setup({"--remove-demo"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(fs::exists(demoPassword));
    EXPECT_EQ(query(t.root, "SELECT Name FROM ApplicationUser; SELECT COUNT(*) FROM Device"), "crm\n0\n");
    // The database stays the server's user's, side files included.
    for (const auto& entry : fs::directory_iterator(t.root + "/usr/local/zq/db")) {
        struct stat st {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, plexor->uid) << entry.path();
    }

    // The package's files as it shipped them (the set-up changes only
    // owners and modes, which dpkg --verify leaves to the package).
    const Ran verified = runCommand("dpkg --root='" + t.sysroot + "' --verify plexor 2>&1");
    EXPECT_EQ(verified.status, 0) << verified.out;
    EXPECT_EQ(verified.out, "") << verified.out;
    // Nothing reached the machine's own /var/lib/plexor.
    EXPECT_EQ(fs::exists(std::string(kRoot) + "/usr/local/zq/bin/plexor"), hostHadIt);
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
