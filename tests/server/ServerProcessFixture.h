#pragma once
// The real plexor program under a private installation root, for tests that
// start it: the root's files, the embedded or a PostgreSQL database, the
// program's environment, its exit status and output.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Sdl/runtime/PlexorRoot.h"
#include "auth/DVNEncryption.h"
#include "auth/DVNSessionEncryption.h"
#include "platform/IpPrefsService.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/SchemaLoader.h"
#include "support/BuildDir.h"
#include "support/Eventually.h"
#include "support/Spawn.h"
#include "support/server/RootSharedMemory.h"
#include "support/ScopedEnv.h"
#include "support/pg/ConfigDatabase.h"
#include "support/qbe/QbeLoginFrames.h"
#include "support/qbe/QbeTestClient.h"
#include "support/server/ClusterStart.h"
#include "support/server/ServerInstallation.h"
#include "tools/initdb/DemoUser.h"

namespace servertest {

namespace fs = std::filesystem;

inline constexpr int kOpenFailed = 255;
inline constexpr int kCaughtSignalsBase = 16;
// How long the server may take to listen or to end: under the sanitizers on
// a busy machine a start or a shutdown can take a minute and more.
inline constexpr int kListeningMs = 180000;
inline constexpr const char* kCertificate = "/usr/local/zq/.security/Dorvane/certs/Dorvane.der";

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
        plexor::test::removeSharedMemoryOf(mRoot);
        std::error_code ignored;
        // PLEXOR_TEST_KEEP_ROOT keeps the installation and its traces for a
        // look; set to "failed", only those of a test that failed.
        const char* keep = std::getenv("PLEXOR_TEST_KEEP_ROOT");
        if (!keep || (std::string_view(keep) == "failed" && !HasFailure())) fs::remove_all(mRoot, ignored);
        else std::fprintf(stderr, "kept the installation root %s\n", mRoot.c_str());
    }

    std::string underRoot(const std::string& absolute) const { return mRoot + absolute; }

    // What a server under the root made and left: its shared-memory objects
    // (by their names in /dev/shm) and the files of the root's /dev/shm
    // folder (by their paths), sorted.
    std::vector<std::string> sharedObjects() const
    {
        std::vector<std::string> left = plexor::test::sharedMemoryOf(mRoot);
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(underRoot("/dev/shm"), ec)) left.push_back(e.path().string());
        std::sort(left.begin(), left.end());
        return left;
    }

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

    void start(const std::string& program, const std::vector<std::string>& args = {})
    {
        plexor::test::SpawnSpec spec;
        spec.program = program;
        spec.args = args;
        spec.setEnv = {{"PLEXOR_ROOT", mRoot}};
        spec.setEnv.insert(spec.setEnv.end(), mEnv.begin(), mEnv.end());
        spec.unsetEnv = {"PLEXOR_DB", "PLEXOR_DB_PUBLISHER"};
        spec.output = underRoot("/server-output.txt");
        // A sanitizer's report or a library's complaint is the server's own
        // reason too.
        spec.outputStderr = true;
        spec.ownGroup = mOwnGroup;
        mPid = plexor::test::spawnProcess(spec);
        ASSERT_GT(mPid, 0) << program;
    }
    void start() { start(mProgram); }
    // Runs a tool of the installation under the root to its end.
    int runToEnd(const std::string& program)
    {
        start(program);
        return exitStatus();
    }

    // The exit status, or -1 when it ended otherwise or not in time;
    // howItEnded() then tells which.
    int exitStatus()
    {
        int status = 0;
        const bool ended = eventually([&] { return waitpid(mPid, &status, WNOHANG) == mPid; }, kListeningMs,
                                      std::chrono::milliseconds(10));
        if (!ended) {
            mHowEnded = "the server still ran " + std::to_string(kListeningMs / 1000) + " s later";
            return -1;
        }
        mPid = -1;
        mHowEnded = WIFEXITED(status)     ? "the server exited with status " + std::to_string(WEXITSTATUS(status))
                    : WIFSIGNALED(status) ? "the server was ended by signal " + std::to_string(WTERMSIG(status))
                                          : std::string("the server ended otherwise");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // How the server the last exitStatus() waited for ended, for a failure's message.
    std::string howItEnded() const { return mHowEnded + "; its output:\n"; }

    // Connects the client once the server listens on the port. False when
    // the server ended first (its status is then in mEndedWith) or did not
    // listen in time; serverSaid() tells which, with the server's output.
    bool connectWhenListening(qbetest::QbeTestClient& client, unsigned port)
    {
        bool connected = false;
        eventually([&] {
            int status = 0;
            if (mPid > 0 && waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                mEndedWith = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            }
            return connected = client.connect("127.0.0.1", port, 1000);
        }, kListeningMs, std::chrono::milliseconds(50));
        return connected;
    }
    std::string serverSaid() const
    {
        const std::string how = mEndedWith ? "the server ended with status " + std::to_string(*mEndedWith)
                                : mPid > 0  ? std::string("the server runs but does not listen")
                                            : std::string("the server is not running");
        return how + "; its output:\n" + output();
    }

    std::string output() const
    {
        std::ifstream in(underRoot("/server-output.txt"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // True once the running server has its SIGTERM handler in place.
    bool catchesSigterm() const { return catches(SIGTERM); }
    bool catches(int signal) const
    {
        std::ifstream status("/proc/" + std::to_string(mPid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigCgt:", 0) != 0) continue;
            const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, kCaughtSignalsBase);
            return (mask >> (signal - 1)) & 1u;
        }
        return false;
    }

    std::string mRoot;
    std::string mProgram;
    pid_t mPid = -1;
    std::optional<int> mEndedWith;   // the status (or 128 + signal) of a server that ended unasked
    std::string mHowEnded;
    std::vector<std::pair<std::string, std::string>> mEnv;   // set in the server's environment
    // The server in a process group of its own, for a test that stops it:
    // the kernel hangs up (and continues) the stopped members of a group
    // that loses its last parent outside it.
    bool mOwnGroup = false;
};

// A syslog listener of the test: a datagram socket at the path; records()
// takes what has arrived so far.
class LogSocket {
public:
    explicit LogSocket(const std::string& path)
    {
        fs::create_directories(fs::path(path).parent_path());
        mFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
        const int size = 4 << 20;
        setsockopt(mFd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        if (bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) mFd = -1;
    }
    ~LogSocket()
    {
        if (mFd >= 0) close(mFd);
    }
    bool ok() const { return mFd >= 0; }
    // Every record that arrived since the last call, in order.
    std::vector<std::string> records()
    {
        std::vector<std::string> out;
        char buf[4096];
        for (ssize_t n; (n = recv(mFd, buf, sizeof buf, MSG_DONTWAIT)) > 0;) out.emplace_back(buf, static_cast<size_t>(n));
        return out;
    }

private:
    int mFd = -1;
};

using qbetest::freePort;
using qbetest::itemBytes;
using qbetest::itemText;
using qbetest::kPduInit;
using qbetest::kPduInitResponse;
using qbetest::kPduOpen;
using qbetest::kPduOpenOutcome;
using qbetest::kPduOpenResponse;
using qbetest::kVersion;
using qbetest::OpenForm;
using qbetest::providerOpen;

// A client's connection to a server that may still be starting: asked
// again until it listens.
inline bool connectOnceListening(qbetest::QbeTestClient& client, unsigned port)
{
    return eventually([&] { return client.connect("127.0.0.1", port, 1000); }, kListeningMs,
                      std::chrono::milliseconds(50));
}
inline bool connectTlsOnceListening(qbetest::QbeTestClient& client, unsigned port, const qbetest::TlsIdentity& identity)
{
    return eventually([&] { return client.connectTls("127.0.0.1", port, identity, 5000); }, kListeningMs,
                      std::chrono::milliseconds(50));
}

// The next frame of the PDU, skipping the server's heartbeats and other
// events; none when the connection ends or stays silent first.
inline std::optional<std::string> frameOf(qbetest::QbeTestClient& client, uint32_t pdu, int frameMs = 30000)
{
    for (int frames = 0; frames < 16; ++frames) {
        auto f = client.readFrame(frameMs);
        if (!f || qbetest::get32(*f, 16) == pdu) return f;
    }
    return std::nullopt;
}

// A password as a client sends it without a session key: encrypted with the
// installation's credential key.
inline std::string encryptedForClient(const std::string& root, const std::string& password)
{
    plexor::test::ScopedEnv at("PLEXOR_ROOT", root.c_str());
    DVNEncryptionLibrary::reset();
    std::vector<unsigned char> bytes;
    DVNEncryption crypt;
    const bool ok = crypt.EncryptText(reinterpret_cast<const unsigned char*>(password.data()), password.size(), bytes);
    DVNEncryptionLibrary::reset();
    return ok ? std::string(bytes.begin(), bytes.end()) : std::string();
}

// The protected password form, as a client without the installation's key
// sends it: a session key with the server's nonce sealed under the
// certificate of the init response (DER, written to certPath), and the
// password under the session key. False when either seal failed.
inline bool sealForSession(const std::string& sessionKey, const std::string& nonce, const std::string& certificate,
                           const std::string& certPath, const std::string& password, OpenForm& open)
{
    std::ofstream(certPath, std::ios::binary) << certificate;
    const std::string blob = sessionKey + nonce;
    std::vector<unsigned char> key, sealed;
    if (!DVNAsymmetricEncryption().AsymmetricEncryptText(reinterpret_cast<const unsigned char*>(blob.data()),
                                                         blob.size(), key, certPath.c_str(), DVNENCRYPTION_PATH) ||
        !DVNSymmetricEncryption().SymmetricEncryptWithKey(reinterpret_cast<const unsigned char*>(password.data()),
                                                          password.size(), sealed,
                                                          reinterpret_cast<const unsigned char*>(sessionKey.data())))
        return false;
    open.keyData.assign(key.begin(), key.end());
    open.password.assign(sealed.begin(), sealed.end());
    return true;
}

// The installation as the set-up leaves it, on the embedded database or on
// PostgreSQL: the demo application user logs in with the password the
// set-up generated, and a wrong one is refused.
class DemoLogin : public ServerProcess, public testing::WithParamInterface<plexor::test::Backend> {
protected:
    // Runs the statements on the database the server will open.
    bool change(const std::vector<std::string>& statements)
    {
        plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
        std::string connection;
        for (const auto& [name, value] : mEnv)
            if (name == "PLEXOR_DB") connection = value;
        if (connection.empty())
            connection = dbl::SchemaLoader::ensureSqliteDatabase(dbl::SchemaLoader::embeddedDatabaseFile(), "");
        std::string reason;
        const bool ok = runStatements(connection, statements, reason);
        EXPECT_TRUE(ok) << reason;
        return ok;
    }
    // The rows of a query on the database the server uses, each as its
    // columns' texts joined by '|' (a NULL as "NULL").
    std::vector<std::string> rows(const std::string& query)
    {
        plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
        std::string connection;
        for (const auto& [name, value] : mEnv)
            if (name == "PLEXOR_DB") connection = value;
        if (connection.empty())
            connection = dbl::SchemaLoader::ensureSqliteDatabase(dbl::SchemaLoader::embeddedDatabaseFile(), "");
        std::vector<std::string> out;
        try {
            dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
            auto stmt = c.prepareStatement(query);
            dbl::XResultSetPtr rs = c.executeQuery(stmt);
            while (rs && rs->next()) {
                std::string row;
                for (int i = 1; i <= rs->getColumnCount(); ++i)
                    row += (i > 1 ? "|" : "") + (rs->isNull(i) ? std::string("NULL") : rs->getString(i));
                out.push_back(row);
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << query << ": " << e.what();
        }
        return out;
    }
    // The configuration database kind; a fixture shared by a whole suite,
    // which has no parameter, names its own.
    virtual plexor::test::Backend backend() const { return GetParam(); }
    // The database with the demo user's password; empty when it failed.
    std::string preparedPassword()
    {
        if (backend() == plexor::test::Backend::SQLite) {
            if (runToEnd(plexor::test::buildDir() + "/tools/plexor-initdb") != 0) return "";
        } else {
            plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
            const std::string connection = plexor::test::createConfigDatabase(
                backend(), mRoot, "demologin", dbl::SchemaLoader::localHostName());
            std::string reason;
            if (!initdb::setDemoPassword(connection, reason)) return "";
            mEnv.emplace_back("PLEXOR_DB", connection);
        }
        return demoPassword(mRoot);
    }

    // The firewall service the server asks at start, and free loopback
    // ports for its QBE listeners in its environment.
    void listenOnFreePorts()
    {
        fs::create_directories(underRoot("/tmp"));
        mFirewall = std::make_unique<IpPrefsService>(underRoot("/tmp/ipprefs.socket"));
        ASSERT_TRUE(mFirewall->listening());
        mTcpPort = freePort();
        mTlsPort = freePort();
        mEnv.emplace_back("PLEXOR_QBE_TCP_PORT", std::to_string(mTcpPort));
        mEnv.emplace_back("PLEXOR_QBE_TLS_PORT", std::to_string(mTlsPort));
    }
    // Stopped as the service manager stops it, the server ends with 0.
    void stopServer()
    {
        if (mPid > 0 && kill(mPid, SIGTERM) == 0) {
            EXPECT_EQ(exitStatus(), 0) << howItEnded() << output();
        }
        mFirewall.reset();
    }

    std::unique_ptr<IpPrefsService> mFirewall;
    unsigned mTcpPort = 0;
    unsigned mTlsPort = 0;
};

}  // namespace servertest
