// The real plexor program under a private installation root: the exit
// status of each start-up failure that outside state can cause, a SIGTERM
// that ends a running server with status 0 after its start and stop alarms
// reached the installation's log socket, and the demo user's login.

#include "tests/server/ServerProcessFixture.h"

#include <map>

#include "AlarmInterface/AlarmCatalogs.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "db/MmmanService.h"
#include "platform/IpPrefsService.h"
#include "server/ServerStartup.h"

using namespace servertest;


TEST_F(ServerProcess, SigtermEndsARunningServerWithStatusZero)
{
    // The syslog monitor takes informational alarms, the start and stop alarms' severity.
    prepareDatabase("", {"UPDATE AlarmConfig SET tkAlarmSeverity = 6 WHERE tkMonitor = 1"});
    {
        // The catalogs are installed by the test process itself, so the root variable has to be
        // set here too. The inner block ends the object's life right after the call.
        plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
        ASSERT_TRUE(installAlarmCatalogs());
    }
    writeFile(kCertificate, "certificate bytes");
    // The socket has to exist before start(), or the server's first alarm would have no receiver
    // and the search for ServiceStarted would fail.
    LogSocket log(underRoot("/dev/log"));
    ASSERT_TRUE(log.ok());
    start();
    // A SIGTERM sent before the server has its handler would meet the default action and kill the
    // process by signal, with no exit status 0 to check.
    ASSERT_TRUE(eventually([&] { return catchesSigterm(); }, 60000, std::chrono::milliseconds(10))) << output();
    ASSERT_EQ(kill(mPid, SIGTERM), 0);
    EXPECT_EQ(exitStatus(), 0) << howItEnded() << output();
    const std::vector<std::string> records = log.records();
    // The records are joined in the order in which the socket returned them, so a position in the
    // joined text stands for a place in time.
    std::string all;
    for (const std::string& r : records) all += r + "\n";
    const size_t started = all.find("ServiceStarted"), stopped = all.find("ServiceStopped");
    EXPECT_NE(started, std::string::npos) << all;
    EXPECT_NE(stopped, std::string::npos) << all;
    // npos is the largest size_t, so a missing stop record would pass this comparison; the two
    // checks before it rule that out.
    EXPECT_LT(started, stopped) << all;
    EXPECT_EQ(all.find("<"), 0u) << all;   // each record starts with its priority
}

// The start-up settings that shorten a wait for tests take 100 ms up to
// their default: a value outside that, or not a number, is named in the
// trace and the server runs on with the default.
TEST_F(ServerProcess, AShortenedWaitOutOfItsRangeIsNamedInTheTraceAndTheServerRunsOn)
{
    prepareDatabase("");
    writeFile(kCertificate, "certificate bytes");
    const struct {
        const char* name;
        const char* value;
        // Searched for as part of the trace text. The second case breaks off before the upper
        // limit, so that limit is left open.
        const char* traced;
    } cases[] = {
        {"PLEXOR_LINK_RECONNECT_MS", "20000", "PLEXOR_LINK_RECONNECT_MS=20000 is not 100 to 10000: the reconnect stays"},
        {"PLEXOR_OUTAGE_HOLD_MS", "5s", "PLEXOR_OUTAGE_HOLD_MS=5s is not 100 to "},
    };
    // Both listeners get ports picked at run time, so the test does not depend on the server's
    // default ports being free on this host.
    mEnv = {{"PLEXOR_QBE_TCP_PORT", std::to_string(freePort())}, {"PLEXOR_QBE_TLS_PORT", std::to_string(freePort())}};
    for (const auto& c : cases) mEnv.emplace_back(c.name, c.value);
    start();
    ASSERT_TRUE(eventually([&] { return catchesSigterm(); }, 60000, std::chrono::milliseconds(10))) << output();
    // Every call reads all matching trace files again from the start, so each poll sees what was
    // written since the last one. A file counts when its name begins with SDL and holds _200_.
    const auto trace = [&] {
        std::string all;
        std::error_code ec;
        // The server may create or remove files during the walk. With the error_code forms, an
        // error or a missing directory ends the loop instead of throwing; the text is then
        // incomplete or empty and the next poll tries again.
        for (fs::recursive_directory_iterator it(underRoot("/var/log"), ec), end; !ec && it != end; it.increment(ec))
            if (const std::string name = it->path().filename().string();
                name.rfind("SDL", 0) == 0 && name.find("_200_") != std::string::npos) {
                std::ifstream in(it->path(), std::ios::binary);
                all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        return all;
    };
    // That SIGTERM is caught does not tell whether the lines have reached the files yet, so each
    // one is polled for.
    for (const auto& c : cases)
        EXPECT_TRUE(eventually([&] { return trace().find(c.traced) != std::string::npos; }, 60000,
                               std::chrono::milliseconds(50)))
            << c.name << "\n" << trace();
    // The clean end after both bad values shows that the server kept running with them and did not
    // give up at start-up.
    ASSERT_EQ(kill(mPid, SIGTERM), 0);
    EXPECT_EQ(exitStatus(), 0) << howItEnded() << output();
}

TEST_F(ServerProcess, Sigusr2WritesTheHeapReportAndTheServerGoesOn)
{
    prepareDatabase("");
    writeFile(kCertificate, "certificate bytes");
    start();
    // The default action of SIGUSR2 ends a process, so the first signal may go out only once the
    // handler is in place.
    ASSERT_TRUE(eventually([&] { return catches(SIGUSR2); }, 60000, std::chrono::milliseconds(10))) << output();
    const std::string path = underRoot("/tmp/plexor-memory.txt");
    // A report that does not exist yet reads as an empty string, which matches no number and keeps
    // the poll going.
    auto read = [&] {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Each report replaces the last whole, under the next number.
    for (const char* number : {"report: 1\n", "report: 2\n"}) {
        // Pending signals of the same kind merge into one, so the second goes out only after the
        // first report was read. Otherwise number 2 might never appear.
        ASSERT_EQ(kill(mPid, SIGUSR2), 0);
        std::string report;
        // rfind with position 0 is a prefix test, and the newline in the number keeps "report: 1"
        // from matching a "report: 10". The report is assigned inside the condition so that the
        // checks below use the very text that matched.
        ASSERT_TRUE(eventually([&] { return (report = read()).rfind(number, 0) == 0; }, 60000,
                               std::chrono::milliseconds(10)))
            << report << output();
        // The leading newline of each name demands that it starts a line of its own, after the
        // first line with the report number.
        for (const char* name : {"\nheap in use: ", "\nheap free held: ", "\nheap arena bytes: ",
                                 "\nheap mapped bytes: ", "\nheap mapped blocks: ", "\nheap releasable: ",
                                 "\ntrims: ", "\nms since the last trim: ", "\nms until the trim: ", "\nms until the follow-up trim: ",
                                 "\nresident after the last trim: "})
            EXPECT_NE(report.find(name), std::string::npos) << name << " in " << report;
        // 13 is the length of "heap in use: ", so atoll starts at the number's first digit and
        // stops at the end of the line.
        EXPECT_GT(std::atoll(report.c_str() + report.find("heap in use: ") + 13), 0) << report;
    }
    EXPECT_FALSE(fs::exists(path + ".part"));
    // The start-up's trim is counted, with what stayed resident after it.
    std::string report;
    // Reads the number behind a name from the report last stored, for example 2 from a line
    // "trims: 2". A missing name gives -1, so the checks for at least 0 or 1 below fail for an
    // absent line as well.
    const auto value = [&](const char* name) {
        const size_t at = report.find(name);
        return at == std::string::npos ? -1 : std::atoll(report.c_str() + at + std::strlen(name));
    };
    // A written report does not change by itself, so every try asks for a new one and gives the
    // server 50 ms to write it. If that is too short, the previous report is read once more and
    // the next try follows.
    EXPECT_TRUE(eventually([&] {
        if (kill(mPid, SIGUSR2) != 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        report = read();
        return value("\ntrims: ") >= 1;
    }, 60000, std::chrono::milliseconds(200)))
        << report << output();
    // Both values come from the report of the last try, the one in which a trim was already
    // counted.
    EXPECT_GT(value("\nresident after the last trim: "), 0) << report;
    EXPECT_GE(value("\nms since the last trim: "), 0) << report;
    ASSERT_EQ(kill(mPid, SIGTERM), 0);
    EXPECT_EQ(exitStatus(), 0) << output();
}

TEST_F(ServerProcess, StartUpFailuresEndWithTheirStatus)
{
    // Each case breaks one condition of the start-up. The runtime case stores port 70000, above
    // the 65535 that a TCP port can hold, both as the configured value and as the default, so that
    // neither offers a usable port.
    const struct {
        const char* name;
        std::string node;               // empty: this host's
        // SQL statements handed to prepareDatabase, applied to this case's database.
        std::vector<std::string> change;
        // False leaves the certificate file unwritten, which is the failure the last case wants.
        bool certificate;
        int status;
        // The expected line without its newline; when empty, only the exit status is checked.
        std::string line;
    } cases[] = {
        {"no node row for this host", "some-other-node", {}, true, kOpenFailed,
         "CTI: Plexor ERROR shutting down - DB Open FAILED - Plexor initialization FAILED - Current node name not "
         "configured in ProcessNode table"},
        {"a runtime that cannot be set up", "",
         {"UPDATE ProcessConfig SET ParamValue = '70000' WHERE ParamName = 'SdlListeningPort' AND tkService = 4",
          "UPDATE ProcessConfigDefaults SET ParamValue = '70000' WHERE ParamName = 'SdlListeningPort' AND "
          "tkService = 4"},
         true, kOpenFailed,
         "CTI: Plexor ERROR shutting down - DB Open FAILED - Error in initing SdlService. SdlService::initService"},
        {"no server certificate", "", {}, false, 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already called SetUp once and calls TearDown once more after the
        // body, so tearing down first keeps the calls paired and gives every case a fresh root and
        // database.
        TearDown();
        SetUp();
        prepareDatabase(c.node, c.change);
        if (c.certificate) writeFile(kCertificate, "certificate bytes");
        start();
        // No signal is sent here: the server has to end by itself with the status of the case.
        EXPECT_EQ(exitStatus(), c.status) << output();
        if (!c.line.empty()) {
            // The whole line the executable printed for the failure.
            const std::string all = output();
            // The line is cut from its marker up to the next newline and compared as a whole, so
            // extra text at its end fails too. Without a newline the count exceeds what is left
            // and substr runs to the end of the output.
            const size_t at = all.find("CTI: Plexor ERROR");
            ASSERT_NE(at, std::string::npos) << all;
            EXPECT_EQ(all.substr(at, all.find('\n', at) - at), c.line) << all;
        }
    }
}

TEST_F(ServerProcess, AnExecutableWritableByGroupOrOthersIsRefused)
{
    // Each mode sets one of the two forbidden bits alone: 0775 lets the group write, 0757 lets
    // others write.
    for (mode_t mode : {0775, 0757}) {
        const std::string copy = underRoot("/plexor");
        // A copy is changed, so the built program keeps its permissions for the other tests. The
        // second round overwrites the first round's copy.
        fs::copy_file(mProgram, copy, fs::copy_options::overwrite_existing);
        // chmod sets the mode exactly, whereas a mode given at a file's creation would be cut by
        // the umask.
        ASSERT_EQ(chmod(copy.c_str(), mode), 0);
        // This test prepares neither database nor certificate, as the refusal is expected without
        // them.
        start(copy);
        EXPECT_EQ(exitStatus(), 1) << mode;
        EXPECT_NE(output().find("ERROR: executable is writable by group or others"), std::string::npos) << output();
    }
}

// The server opens its plain port once its start-up completes and answers a
// client's provider init and open there; the firewall service is asked for
// the port.
TEST_F(ServerProcess, AStartedServerListensAndAnswersAProviderOpen)
{
    prepareDatabase("");
    writeFile(kCertificate, "certificate bytes");
    fs::create_directories(underRoot("/tmp"));
    // The service has to listen before the server starts, because the request for the port is made
    // while the server runs and is looked up in the recorded requests at the end.
    IpPrefsService firewall(underRoot("/tmp/ipprefs.socket"));
    ASSERT_TRUE(firewall.listening());
    const unsigned port = freePort();
    mEnv = {{"PLEXOR_QBE_TCP_PORT", std::to_string(port)}, {"PLEXOR_QBE_TLS_PORT", std::to_string(freePort())}};
    start();

    qbetest::QbeTestClient client;
    // A successful connect is the sign that the start-up is complete, so no wait for a signal
    // handler is needed here.
    ASSERT_TRUE(eventually([&] { return client.connect("127.0.0.1", port, 1000); }, 60000,
                           std::chrono::milliseconds(50)))
        << output();
    // 40 is the request id of the init; the response has to repeat it at offset 32, as the open's
    // response does with 41.
    ASSERT_TRUE(client.send(qbetest::frame(kPduInit, kVersion, qbetest::fixedPart(36, 40))));
    const auto init = client.readFrame(30000);
    ASSERT_TRUE(init.has_value()) << output();
    EXPECT_EQ(qbetest::get32(*init, 16), kPduInitResponse);
    EXPECT_EQ(qbetest::get32(*init, 32), 40u);
    EXPECT_EQ(qbetest::get32(*init, 36), 0u);
    // The word at 80 gives the length of the certificate the server read from its file, 17 bytes
    // for this text.
    EXPECT_EQ(qbetest::get32(*init, 80), std::string("certificate bytes").size());
    ASSERT_TRUE(client.send(providerOpen(41, u"ctiapp", "")));
    const auto answer = client.readFrame(30000);
    ASSERT_TRUE(answer.has_value()) << output();
    EXPECT_EQ(qbetest::get32(*answer, 16), kPduOpenResponse);
    EXPECT_EQ(qbetest::get32(*answer, 32), 41u);   // the request id
    EXPECT_EQ(qbetest::get32(*answer, 36), 0u);    // accepted; the login check follows
    bool askedForPort = false;
    // The comma before the number keeps a port such as 5000 from being found inside 15000.
    for (const std::string& r : firewall.requests())
        askedForPort = askedForPort || r.find("," + std::to_string(port)) != std::string::npos;
    EXPECT_TRUE(askedForPort);
    ASSERT_EQ(kill(mPid, SIGTERM), 0);
    EXPECT_EQ(exitStatus(), 0) << output();
}

namespace {
// A listening socket on every IPv4 address at a port of the system's
// choosing, held by the test.
struct TakenPort {
    TakenPort()
    {
        // Close-on-exec keeps the server started later from inheriting the descriptor. An
        // inherited one would hold the port even after the test released it.
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        socklen_t len = sizeof a;
        // The port was left 0 for the system to fill, so getsockname has to ask which one it
        // became. A failed socket() ends here as well: bind on -1 fails, release() finds nothing
        // to close and held() is false.
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            release();
        else
            port = ntohs(a.sin_port);
    }
    ~TakenPort() { release(); }
    bool held() const { return fd >= 0; }
    // May be called more than once: fd becomes -1 after the close, so the destructor does not
    // close a number that may belong to another file by then.
    void release()
    {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    // In host byte order; stays 0 when the port could not be taken.
    unsigned port = 0;
    int fd = -1;
};

// Plain listener only: the secure cluster mode off.
const std::vector<std::string> kPlainListenerOnly = {
    "UPDATE ProcessConfig SET ParamValue = '0' WHERE ParamName = 'ClusterSecurityMode' AND tkService = 4",
    "UPDATE ProcessConfigDefaults SET ParamValue = '0' WHERE ParamName = 'ClusterSecurityMode' AND tkService = 4"};
}  // namespace

// A QBE port that another program holds: the server asks for it again, and
// once no listener is left it ends with status 12 and says which port. With
// the TLS listener asked too (refused here: its certificate is no
// certificate), both are tried apart and the server still ends.
TEST_F(ServerProcess, AQbePortThatStaysHeldEndsTheServerAfterItsTries)
{
    for (const bool plainOnly : {true, false}) {
        SCOPED_TRACE(plainOnly ? "plain listener only" : "both listeners");
        TearDown();
        SetUp();
        // An empty list leaves the security mode of the prepared database as it is, and with it
        // both listeners.
        prepareDatabase("", plainOnly ? kPlainListenerOnly : std::vector<std::string>{});
        writeFile(kCertificate, "certificate bytes");
        fs::create_directories(underRoot("/tmp"));
        IpPrefsService firewall(underRoot("/tmp/ipprefs.socket"));
        ASSERT_TRUE(firewall.listening());
        // The object lives to the end of the round, so the port stays taken through all of the
        // server's tries.
        TakenPort held;
        ASSERT_TRUE(held.held());
        const std::string port = std::to_string(held.port), tls = std::to_string(freePort());
        mEnv = {{"PLEXOR_QBE_TCP_PORT", port}, {"PLEXOR_QBE_TLS_PORT", tls}};
        start();
        EXPECT_EQ(exitStatus(), server::kExitQbeListen) << output();
        const std::string all = output();
        // Only tries 1 and 2 announce another one. The third is the last, and its failure leads to
        // the closing line checked below.
        for (const std::string& p : plainOnly ? std::vector<std::string>{port} : std::vector<std::string>{port, tls})
            for (const char* attempt : {"1", "2"})
                EXPECT_NE(all.find("CTI: Plexor could not listen for QBE clients on port " + p + " (try " + attempt +
                                   " of 3), trying again\n"),
                          std::string::npos)
                    << all;
        const std::string last = "CTI: Plexor ERROR shutting down - could not listen for QBE clients on port ";
        // With two listeners either may be the last to give up, so the closing line may name
        // either port. With the plain one alone it has to name the held port.
        EXPECT_TRUE(all.find(last + port + "\n") != std::string::npos ||
                    (!plainOnly && all.find(last + tls + "\n") != std::string::npos))
            << all;
    }
}

// Runs once for each backend that the instantiation below supplies.
TEST_P(DemoLogin, TheDemoUserLogsInWithItsGeneratedPassword)
{
    const std::string password = preparedPassword();
    // An empty password means the preparation failed; without this stop the logins below would
    // fail for a reason hard to see.
    ASSERT_FALSE(password.empty()) << output();
    writeFile(kCertificate, "certificate bytes");
    fs::create_directories(underRoot("/tmp"));
    IpPrefsService firewall(underRoot("/tmp/ipprefs.socket"));
    ASSERT_TRUE(firewall.listening());
    const unsigned port = freePort();
    // Appended, not assigned as in the tests above, so that entries already in mEnv are kept.
    mEnv.emplace_back("PLEXOR_QBE_TCP_PORT", std::to_string(port));
    mEnv.emplace_back("PLEXOR_QBE_TLS_PORT", std::to_string(freePort()));
    start();

    // The open's outcome event: 0 when the login completed, else its code.
    auto login = [&](const std::string& secret, uint32_t requestId) -> std::optional<uint32_t> {
        // Each login uses a connection of its own. An empty result means the exchange broke off
        // before an outcome came, which is neither a completed nor a refused login.
        qbetest::QbeTestClient client;
        if (!connectOnceListening(client, port)) return std::nullopt;
        if (!client.send(qbetest::frame(kPduInit, kVersion, qbetest::fixedPart(36, requestId)))) return std::nullopt;
        // The init response has to be taken off the connection before the open is sent, or it
        // would be counted among the frames read below.
        if (!client.readFrame(30000)) return std::nullopt;
        if (!client.send(providerOpen(requestId + 1, u"ctiapp", secret))) return std::nullopt;
        // The open response, and possibly other frames, come before the outcome. The limit of 8
        // ends the wait when a server keeps sending other frames.
        for (int frames = 0; frames < 8; ++frames) {
            const auto f = client.readFrame(30000);
            if (!f) return std::nullopt;
            if (qbetest::get32(*f, 16) == kPduOpenOutcome) return qbetest::get32(*f, 32);
        }
        return std::nullopt;
    };
    EXPECT_EQ(login(encryptedForClient(mRoot, password), 50), std::optional<uint32_t>(0)) << output();
    const auto refused = login(encryptedForClient(mRoot, password + "x"), 60);
    // Checked apart from the value, so that a broken connection does not pass for a refusal.
    ASSERT_TRUE(refused.has_value()) << output();
    EXPECT_NE(*refused, 0u);
    ASSERT_EQ(kill(mPid, SIGTERM), 0);
    EXPECT_EQ(exitStatus(), 0) << output();
}

PLEXOR_INSTANTIATE_BACKENDS(DemoLogin);

// Started by root, the server takes its executable owner's identity: that
// user and its groups, only CAP_NET_ADMIN, and still dumpable (its /proc
// entry belongs to the user, which it would not be otherwise).
TEST_F(ServerProcess, AServerStartedByRootRunsAsItsExecutablesOwner)
{
    // Only root can give files to another user and start a server that has an identity to drop.
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNogroup = 65534;
    // CAP_NET_ADMIN is capability number 12, so its mask is 0x1000.
    constexpr unsigned long long kNetAdmin = 1ull << 12;
    prepareDatabase("");
    writeFile(kCertificate, "certificate bytes");
    const std::string copy = underRoot("/plexor");
    fs::copy_file(mProgram, copy, fs::copy_options::overwrite_existing);
    // 0755 lets the other user run the copy and still has no write bit for group or others, which
    // the server would refuse.
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    // The new user has to be able to pass through the private root to reach anything below it.
    ASSERT_EQ(chmod(mRoot.c_str(), 0755), 0);
    // Runs after all files are in place, so the copy, the database and the certificate change
    // hands together. lchown changes a symbolic link itself, not the file it points to, which may
    // lie outside the root.
    for (const auto& entry : fs::recursive_directory_iterator(mRoot))
        ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNogroup), 0) << entry.path();
    start(copy);
    ASSERT_TRUE(eventually([&] { return catchesSigterm(); }, 60000, std::chrono::milliseconds(10))) << output();

    std::map<std::string, std::string> fields;
    std::ifstream status("/proc/" + std::to_string(mPid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // Splits a line such as "Uid:" and its values at the first colon. The value keeps its
        // leading tab, which the stream and strtoull conversions below skip.
        const size_t colon = line.find(':');
        if (colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 1);
    }
    // The Uid and Gid lines hold four ids each: real, effective, saved and file system. All have
    // to change, since a saved id of 0 would let the process become root again.
    std::istringstream uids(fields["Uid"]), gids(fields["Gid"]);
    for (uid_t id; uids >> id;) EXPECT_EQ(id, kNobody);
    for (gid_t id; gids >> id;) EXPECT_EQ(id, kNogroup);
    // The supplementary groups may be empty; a group left over from root would fail here.
    std::istringstream groups(fields["Groups"]);
    for (gid_t id; groups >> id;) EXPECT_EQ(id, kNogroup);
    // The kernel prints the masks in hexadecimal. They are compared for equality, so a further
    // capability fails the test just as a missing one does.
    EXPECT_EQ(std::strtoull(fields["CapEff"].c_str(), nullptr, kCaughtSignalsBase), kNetAdmin);
    EXPECT_EQ(std::strtoull(fields["CapPrm"].c_str(), nullptr, kCaughtSignalsBase), kNetAdmin);
    struct stat entry {};
    ASSERT_EQ(stat(("/proc/" + std::to_string(mPid)).c_str(), &entry), 0);
    EXPECT_EQ(entry.st_uid, kNobody);
    ASSERT_EQ(kill(mPid, SIGTERM), 0);
    EXPECT_EQ(exitStatus(), 0) << output();
}
