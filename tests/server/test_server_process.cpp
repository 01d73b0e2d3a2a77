// The real plexor program under a private installation root: the exit
// status of each start-up failure that outside state can cause, and a
// SIGTERM that ends a running server with status 0.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Sdl/runtime/PlexorRoot.h"
#include "auth/DVNEncryption.h"
#include "db/MmmanService.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/SchemaLoader.h"
#include "support/BuildDir.h"
#include "support/Eventually.h"
#include "platform/IpPrefsService.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/pg/ConfigDatabase.h"
#include "tests/support/qbe/QbeTestClient.h"
#include "tools/initdb/DemoUser.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOpenFailed = 255;
constexpr int kCaughtSignalsBase = 16;
constexpr const char* kCertificate = "/usr/local/zq/.security/Dorvane/certs/Dorvane.der";

class ServerProcess : public testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/plexor-server-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        mRoot = folder;
        mProgram = plexor::test::buildDir() + "/server/plexor";
        ASSERT_TRUE(fs::exists(mProgram)) << mProgram;
    }
    void TearDown() override
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }

    std::string underRoot(const std::string& absolute) const { return mRoot + absolute; }

    void writeFile(const std::string& absolute, const std::string& bytes, mode_t mode = 0644)
    {
        const std::string path = underRoot(absolute);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        chmod(path.c_str(), mode);
    }

    // The embedded database the server opens, seeded with this node name
    // (empty: this host's), then changed by the statements.
    void prepareDatabase(const std::string& nodeName, const std::vector<std::string>& statements = {})
    {
        plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
        const std::string connection =
            dbl::SchemaLoader::ensureSqliteDatabase(dbl::SchemaLoader::embeddedDatabaseFile(), nodeName);
        dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
        for (const std::string& s : statements) c.executeUpdate(s);
    }

    void start(const std::string& program)
    {
        const std::string out = underRoot("/server-output.txt");
        mPid = fork();
        ASSERT_GE(mPid, 0);
        if (mPid == 0) {
            setenv("PLEXOR_ROOT", mRoot.c_str(), 1);
            unsetenv("PLEXOR_DB");
            unsetenv("PLEXOR_DB_PUBLISHER");
            for (const auto& [name, value] : mEnv) setenv(name.c_str(), value.c_str(), 1);
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                dup2(fd, STDOUT_FILENO);
                close(fd);
            }
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    void start() { start(mProgram); }
    // Runs a tool of the installation under the root to its end.
    int runToEnd(const std::string& program)
    {
        start(program);
        return exitStatus();
    }

    // The exit status, or -1 when it ended otherwise or not in time.
    int exitStatus()
    {
        int status = 0;
        const bool ended = eventually([&] { return waitpid(mPid, &status, WNOHANG) == mPid; }, 60000,
                                      std::chrono::milliseconds(10));
        if (!ended) return -1;
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string output() const
    {
        std::ifstream in(underRoot("/server-output.txt"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // True once the running server has its SIGTERM handler in place.
    bool catchesSigterm() const
    {
        std::ifstream status("/proc/" + std::to_string(mPid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigCgt:", 0) != 0) continue;
            const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, kCaughtSignalsBase);
            return (mask >> (SIGTERM - 1)) & 1u;
        }
        return false;
    }

    std::string mRoot;
    std::string mProgram;
    pid_t mPid = -1;
    std::vector<std::pair<std::string, std::string>> mEnv;   // set in the server's environment
};

// A loopback port nobody listens on at the moment of asking.
unsigned freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    unsigned port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

}  // namespace

TEST_F(ServerProcess, SigtermEndsARunningServerWithStatusZero)
{
    prepareDatabase("");
    writeFile(kCertificate, "certificate bytes");
    start();
    ASSERT_TRUE(eventually([&] { return catchesSigterm(); }, 60000, std::chrono::milliseconds(10))) << output();
    ASSERT_EQ(kill(mPid, SIGTERM), 0);
    EXPECT_EQ(exitStatus(), 0) << output();
}

TEST_F(ServerProcess, StartUpFailuresEndWithTheirStatus)
{
    const struct {
        const char* name;
        std::string node;               // empty: this host's
        std::vector<std::string> change;
        bool certificate;
        int status;
        std::string line;
    } cases[] = {
        {"no node row for this host", "some-other-node", {}, true, kOpenFailed,
         "CTI: Plexor ERROR shutting down - DB Open FAILED - "},
        {"a runtime that cannot be set up", "",
         {"UPDATE ProcessConfig SET ParamValue = '70000' WHERE ParamName = 'SdlListeningPort' AND tkService = 4",
          "UPDATE ProcessConfigDefaults SET ParamValue = '70000' WHERE ParamName = 'SdlListeningPort' AND "
          "tkService = 4"},
         true, kOpenFailed, "CTI: Plexor ERROR shutting down - DB Open FAILED - Error in initing SdlService"},
        {"no server certificate", "", {}, false, 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        prepareDatabase(c.node, c.change);
        if (c.certificate) writeFile(kCertificate, "certificate bytes");
        start();
        EXPECT_EQ(exitStatus(), c.status) << output();
        if (!c.line.empty()) {
            EXPECT_NE(output().find(c.line), std::string::npos) << output();
        }
    }
}

TEST_F(ServerProcess, AnExecutableWritableByGroupOrOthersIsRefused)
{
    for (mode_t mode : {0775, 0757}) {
        const std::string copy = underRoot("/plexor");
        fs::copy_file(mProgram, copy, fs::copy_options::overwrite_existing);
        ASSERT_EQ(chmod(copy.c_str(), mode), 0);
        start(copy);
        EXPECT_EQ(exitStatus(), 1) << mode;
        EXPECT_NE(output().find("ERROR: executable is writable by group or others"), std::string::npos) << output();
    }
}

namespace {

constexpr uint32_t kVersion = 0x100000;
constexpr uint32_t kPduInit = 310, kPduInitResponse = 311, kPduOpen = 3, kPduOpenResponse = 4;
constexpr uint32_t kPduOpenOutcome = 126;

// A provider open: the fixed part is 124 bytes; the login id (UTF-16 with
// its terminator), the password and the event filter (a 4-byte item) lie
// in the variable part.
std::string providerOpen(uint32_t requestId, const std::u16string& login, const std::string& password)
{
    std::string fixed = qbetest::fixedPart(124, requestId);
    std::string variable;
    for (char16_t c : login) variable += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    variable.append(2, '\0');
    const uint32_t start = 32 + static_cast<uint32_t>(fixed.size());
    qbetest::put32(fixed, 52 - 32, start);
    qbetest::put32(fixed, 56 - 32, static_cast<uint32_t>(variable.size()));
    qbetest::put32(fixed, 60 - 32, static_cast<uint32_t>(login.size() + 1));
    qbetest::put32(fixed, 68 - 32, start + static_cast<uint32_t>(variable.size()));
    qbetest::put32(fixed, 72 - 32, static_cast<uint32_t>(password.size()));
    variable += password;
    qbetest::put32(fixed, 76 - 32, start + static_cast<uint32_t>(variable.size()));
    qbetest::put32(fixed, 80 - 32, 4);
    variable.append(4, '\0');
    return qbetest::frame(kPduOpen, kVersion, fixed, variable);
}

}  // namespace

// The server opens its plain port once its start-up completes and answers a
// client's provider init and open there; the firewall service is asked for
// the port.
TEST_F(ServerProcess, AStartedServerListensAndAnswersAProviderOpen)
{
    prepareDatabase("");
    writeFile(kCertificate, "certificate bytes");
    fs::create_directories(underRoot("/tmp"));
    IpPrefsService firewall(underRoot("/tmp/ipprefs.socket"));
    ASSERT_TRUE(firewall.listening());
    const unsigned port = freePort();
    mEnv = {{"PLEXOR_QBE_TCP_PORT", std::to_string(port)}, {"PLEXOR_QBE_TLS_PORT", std::to_string(freePort())}};
    start();

    qbetest::QbeTestClient client;
    ASSERT_TRUE(eventually([&] { return client.connect("127.0.0.1", port, 1000); }, 60000,
                           std::chrono::milliseconds(50)))
        << output();
    ASSERT_TRUE(client.send(qbetest::frame(kPduInit, kVersion, qbetest::fixedPart(36, 40))));
    const auto init = client.readFrame(30000);
    ASSERT_TRUE(init.has_value()) << output();
    EXPECT_EQ(qbetest::get32(*init, 16), kPduInitResponse);
    EXPECT_EQ(qbetest::get32(*init, 32), 40u);
    EXPECT_EQ(qbetest::get32(*init, 36), 0u);
    EXPECT_EQ(qbetest::get32(*init, 80), std::string("certificate bytes").size());
    ASSERT_TRUE(client.send(providerOpen(41, u"ctiapp", "")));
    const auto answer = client.readFrame(30000);
    ASSERT_TRUE(answer.has_value()) << output();
    EXPECT_EQ(qbetest::get32(*answer, 16), kPduOpenResponse);
    EXPECT_EQ(qbetest::get32(*answer, 32), 41u);   // the request id
    EXPECT_EQ(qbetest::get32(*answer, 36), 0u);    // accepted; the login check follows
    bool askedForPort = false;
    for (const std::string& r : firewall.requests())
        askedForPort = askedForPort || r.find("," + std::to_string(port)) != std::string::npos;
    EXPECT_TRUE(askedForPort);
    ASSERT_EQ(kill(mPid, SIGTERM), 0);
    EXPECT_EQ(exitStatus(), 0) << output();
}

// A password as a client sends it without a session key: encrypted with the
// installation's credential key.
std::string encryptedForClient(const std::string& root, const std::string& password)
{
    plexor::test::ScopedEnv at("PLEXOR_ROOT", root.c_str());
    DVNEncryptionLibrary::reset();
    std::vector<unsigned char> bytes;
    DVNEncryption crypt;
    const bool ok = crypt.EncryptText(reinterpret_cast<const unsigned char*>(password.data()), password.size(), bytes);
    DVNEncryptionLibrary::reset();
    return ok ? std::string(bytes.begin(), bytes.end()) : std::string();
}

// The installation as the set-up leaves it, on the embedded database or on
// PostgreSQL: the demo application user logs in with the password the
// set-up generated, and a wrong one is refused.
class DemoLogin : public ServerProcess, public testing::WithParamInterface<plexor::test::Backend> {
protected:
    // The database with the demo user's password; empty when it failed.
    std::string preparedPassword()
    {
        if (GetParam() == plexor::test::Backend::SQLite) {
            if (runToEnd(plexor::test::buildDir() + "/tools/plexor-initdb") != 0) return "";
        } else {
            plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
            const std::string connection = plexor::test::createConfigDatabase(
                GetParam(), mRoot, "demologin", dbl::SchemaLoader::localHostName());
            std::string reason;
            if (!initdb::setDemoPassword(connection, reason)) return "";
            mEnv.emplace_back("PLEXOR_DB", connection);
        }
        std::string password;
        std::getline(std::ifstream(underRoot(initdb::kDemoPasswordFile)), password);
        return password;
    }
};

TEST_P(DemoLogin, TheDemoUserLogsInWithItsGeneratedPassword)
{
    const std::string password = preparedPassword();
    ASSERT_FALSE(password.empty()) << output();
    writeFile(kCertificate, "certificate bytes");
    fs::create_directories(underRoot("/tmp"));
    IpPrefsService firewall(underRoot("/tmp/ipprefs.socket"));
    ASSERT_TRUE(firewall.listening());
    const unsigned port = freePort();
    mEnv.emplace_back("PLEXOR_QBE_TCP_PORT", std::to_string(port));
    mEnv.emplace_back("PLEXOR_QBE_TLS_PORT", std::to_string(freePort()));
    start();

    // The open's outcome event: 0 when the login completed, else its code.
    auto login = [&](const std::string& secret, uint32_t requestId) -> std::optional<uint32_t> {
        qbetest::QbeTestClient client;
        if (!eventually([&] { return client.connect("127.0.0.1", port, 1000); }, 60000, std::chrono::milliseconds(50)))
            return std::nullopt;
        if (!client.send(qbetest::frame(kPduInit, kVersion, qbetest::fixedPart(36, requestId)))) return std::nullopt;
        if (!client.readFrame(30000)) return std::nullopt;
        if (!client.send(providerOpen(requestId + 1, u"ctiapp", secret))) return std::nullopt;
        for (int frames = 0; frames < 8; ++frames) {
            const auto f = client.readFrame(30000);
            if (!f) return std::nullopt;
            if (qbetest::get32(*f, 16) == kPduOpenOutcome) return qbetest::get32(*f, 32);
        }
        return std::nullopt;
    };
    EXPECT_EQ(login(encryptedForClient(mRoot, password), 50), std::optional<uint32_t>(0)) << output();
    const auto refused = login(encryptedForClient(mRoot, password + "x"), 60);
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
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNogroup = 65534;
    constexpr unsigned long long kNetAdmin = 1ull << 12;
    prepareDatabase("");
    writeFile(kCertificate, "certificate bytes");
    const std::string copy = underRoot("/plexor");
    fs::copy_file(mProgram, copy, fs::copy_options::overwrite_existing);
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    ASSERT_EQ(chmod(mRoot.c_str(), 0755), 0);
    for (const auto& entry : fs::recursive_directory_iterator(mRoot))
        ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNogroup), 0) << entry.path();
    start(copy);
    ASSERT_TRUE(eventually([&] { return catchesSigterm(); }, 60000, std::chrono::milliseconds(10))) << output();

    std::map<std::string, std::string> fields;
    std::ifstream status("/proc/" + std::to_string(mPid) + "/status");
    for (std::string line; std::getline(status, line);) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 1);
    }
    std::istringstream uids(fields["Uid"]), gids(fields["Gid"]);
    for (uid_t id; uids >> id;) EXPECT_EQ(id, kNobody);
    for (gid_t id; gids >> id;) EXPECT_EQ(id, kNogroup);
    std::istringstream groups(fields["Groups"]);
    for (gid_t id; groups >> id;) EXPECT_EQ(id, kNogroup);
    EXPECT_EQ(std::strtoull(fields["CapEff"].c_str(), nullptr, kCaughtSignalsBase), kNetAdmin);
    EXPECT_EQ(std::strtoull(fields["CapPrm"].c_str(), nullptr, kCaughtSignalsBase), kNetAdmin);
    struct stat entry {};
    ASSERT_EQ(stat(("/proc/" + std::to_string(mPid)).c_str(), &entry), 0);
    EXPECT_EQ(entry.st_uid, kNobody);
    ASSERT_EQ(kill(mPid, SIGTERM), 0);
    EXPECT_EQ(exitStatus(), 0) << output();
}
