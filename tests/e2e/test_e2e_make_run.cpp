// The server as `make run` starts it (tools/run-server on this build's
// programs, in a fresh root that mktemp made): a client logs in over TLS
// as the security-enabled demo user with the client certificate the script
// issued, checked by the OCSP responder it runs; SIGTERM to the script
// stops everything it started.

#include "support/BuildDir.h"
#include "tests/server/ServerProcessFixture.h"

#include <sys/wait.h>

namespace {

using qbetest::get32;
namespace fs = std::filesystem;

class MakeRun : public testing::Test {
protected:
    void SetUp() override
    {
        char root[] = "/tmp/plexor-makerun-XXXXXX";
        char logs[] = "/tmp/plexor-makerun-log-XXXXXX";
        ASSERT_NE(mkdtemp(root), nullptr);
        ASSERT_NE(mkdtemp(logs), nullptr);
        mRoot = root;
        mLogs = logs;
        mTcpPort = qbetest::freePort();
        mTlsPort = qbetest::freePort();
        mOcspPort = qbetest::freePort();
    }
    void TearDown() override
    {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            if (!eventually([&] { return waitpid(mPid, nullptr, WNOHANG) == mPid; }, 30000)) {
                kill(mPid, SIGKILL);
                waitpid(mPid, nullptr, 0);
            }
        }
        plexor::test::removeSharedMemoryOf(mRoot);
        std::error_code ignored;
        if (!std::getenv("PLEXOR_TEST_KEEP_ROOT")) {
            fs::remove_all(mRoot, ignored);
            fs::remove_all(mLogs, ignored);
        }
    }
    void start()
    {
        const std::string script = plexor::test::sourceDir() + "/tools/run-server";
        plexor::test::SpawnSpec spec;
        spec.program = "/bin/bash";
        spec.args = {script};
        spec.setEnv = {{"PLEXOR_ROOT", mRoot},
                       {"PLEXOR_BIN", plexor::test::buildDir()},
                       {"PLEXOR_QBE_TCP_PORT", std::to_string(mTcpPort)},
                       {"PLEXOR_QBE_TLS_PORT", std::to_string(mTlsPort)},
                       {"PLEXOR_OCSP_PORT", std::to_string(mOcspPort)}};
        spec.output = output();
        spec.outputStderr = true;
        mPid = plexor::test::spawnProcess(spec);
        ASSERT_GT(mPid, 0);
    }
    std::string output() const { return mLogs + "/run-server.txt"; }
    std::string said() const
    {
        std::ifstream in(output());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string path(const std::string& under) const { return mRoot + under; }

    std::string mRoot, mLogs;
    unsigned mTcpPort = 0, mTlsPort = 0, mOcspPort = 0;
    pid_t mPid = -1;
};

}  // namespace

TEST_F(MakeRun, TheDemoUsersCertificateLogsInOverTlsAndSigtermStopsEverything)
{
    start();
    int status = 0;
    const bool running = eventually([&] {
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            return true;
        }
        return said().find("Plexor is running under") != std::string::npos;
    }, 240000, std::chrono::milliseconds(100));
    ASSERT_TRUE(running && mPid > 0) << said();

    std::string password;
    std::getline(std::ifstream(path("/usr/local/zq/.security/demo-user.password")), password);
    ASSERT_FALSE(password.empty());
    const std::string client = path("/usr/local/zq/.security/demo-client");
    const qbetest::TlsIdentity identity{client + "/ca.pem", client + "/ctisecure.pem", client + "/ctisecure.key"};
    qbetest::QbeTestClient app;
    ASSERT_TRUE(servertest::connectTlsOnceListening(app, mTlsPort, identity)) << said();
    ASSERT_TRUE(app.send(qbetest::frame(servertest::kPduInit, servertest::kVersion, qbetest::fixedPart(36, 1))));
    const auto init = servertest::frameOf(app, servertest::kPduInitResponse, 30000);
    ASSERT_TRUE(init.has_value()) << said();
    // The protected form: a client has the server's certificate from the
    // init response, not the installation's key.
    servertest::OpenForm open{u"ctisecure", "", "", servertest::kVersion};
    ASSERT_TRUE(servertest::sealForSession("MakeRun-Key-16By", qbetest::itemText(*init, 68),
                                           qbetest::itemBytes(*init, 76), mLogs + "/server.der", password, open));
    ASSERT_TRUE(app.send(servertest::providerOpen(2, open)));
    const auto outcome = servertest::frameOf(app, servertest::kPduOpenOutcome, 30000);
    ASSERT_TRUE(outcome.has_value()) << said();
    EXPECT_EQ(get32(*outcome, 32), 0u) << servertest::itemText(*outcome, 56);
    // The server's console reaches its output file while it runs.
    const auto console = [&] {
        std::ifstream in(path("/server-output.txt"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(eventually([&] { return console().find("Writing on separate thread.") != std::string::npos; },
                           30000))
        << console();

    // SIGTERM, as make passes it on: the script stops the server (which
    // ends the client's connection) and the others, and ends itself.
    ASSERT_EQ(kill(mPid, SIGTERM), 0);
    ASSERT_TRUE(eventually([&] { return waitpid(mPid, &status, WNOHANG) == mPid; }, 60000)) << said();
    mPid = -1;
    // A clean stop is no error for make.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << said();
    EXPECT_TRUE(app.closedByServer(30000));
    qbetest::QbeTestClient late;
    EXPECT_FALSE(late.connect("127.0.0.1", mTcpPort, 1000));
}
