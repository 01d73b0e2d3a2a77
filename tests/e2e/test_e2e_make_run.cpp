// The server as `make run` starts it (tools/run-server on this build's
// programs, in a fresh root that mktemp made): a client logs in over TLS
// as the security-enabled demo user with the client certificate the script
// issued, checked by the OCSP responder it runs; SIGTERM to the script
// stops everything it started. After the banner the terminal stays quiet
// through a login and a call, and PLEXOR_TRACE=detailed turns the codec's
// detailed lines on.

#include "client/ClientObjects.h"
#include "client/PlexorClient.h"
#include "support/BuildDir.h"
#include "support/server/RunServerPorts.h"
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
    void start(const std::vector<std::pair<std::string, std::string>>& env = {})
    {
        const std::string script = plexor::test::sourceDir() + "/tools/run-server";
        plexor::test::SpawnSpec spec;
        spec.program = "/bin/bash";
        spec.args = {script};
        spec.setEnv = {{"PLEXOR_ROOT", mRoot}, {"PLEXOR_BIN", plexor::test::buildDir()}};
        for (const auto& e : mPorts.environment()) spec.setEnv.push_back(e);
        for (const auto& e : env) spec.setEnv.push_back(e);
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
    // Whether the script printed its banner (false when it ended first).
    bool bannerShown()
    {
        int status = 0;
        return eventually([&] {
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                return true;
            }
            return said().find("Plexor is running under") != std::string::npos;
        }, 240000, std::chrono::milliseconds(100)) && mPid > 0;
    }
    // The demo user logs in over TCP, opens two lines and calls from one to
    // the other, answers and hangs up; what failed, or empty.
    std::string loginAndCall()
    {
        std::string password;
        std::getline(std::ifstream(path("/usr/local/zq/.security/demo-user.password")), password);
        plexorclient::Options options;
        options.port = mTcpPort;
        options.timeout = std::chrono::milliseconds(30000);
        plexorclient::Session s;
        if (!s.open(options, plexorclient::Credentials{"ctiapp", password})) return "login: " + s.failure().text;
        auto open = [&](const char* device, const char* line) -> std::optional<CCtiApiLineHandle> {
            CCtiApiLineOpenRequest r;
            r.mDeviceName = device;
            r.mLineName = line;
#define EVERY_EVENT(flag) r.mLineEventFilter.flag = true;
            CTI_LINE_EVENT_FILTER_FLAGS(EVERY_EVENT)
#undef EVERY_EVENT
            auto a = s.call<CCtiApiLineOpenResponse>(r);
            if (!a) return std::nullopt;
            return a->mApiLineHandle;
        };
        const auto from = open("SEP000000001001", "1001"), to = open("SEP000000001002", "1002");
        if (!from || !to) return "line open";
        // The lines take calls once call control has them in service, in
        // whichever order that comes.
        bool fromUp = false, toUp = false;
        while (!fromUp || !toUp) {
            const auto up = s.awaitEvent(
                [&](const CCtiApiObject& o) { return dynamic_cast<const CCtiApiLineInServiceEvent*>(&o) != nullptr; },
                std::chrono::seconds(60));
            if (!up) return "line in service";
            const auto& e = static_cast<const CCtiApiLineInServiceEvent&>(*up);
            fromUp = fromUp || e.mApiLineHandle == *from;
            toUp = toUp || e.mApiLineHandle == *to;
        }
        CCtiApiAllocateGlobalCallHandleRequest allocate;
        auto global = s.call<CCtiApiAllocateGlobalCallHandleResponse>(allocate);
        if (!global) return "global call handle";
        CCtiApiLineInitiateCallRequest make;
        make.mApiLineHandle = *from;
        make.mGlobalCallHandle = global->mGlobalCallHandle;
        make.mDestinationAddr = "1002";
        if (!s.call<CCtiApiLineInitiateCallResponse>(make)) return "make call";
        auto offered = s.awaitEvent(
            [&](const CCtiApiObject& o) {
                const auto* n = dynamic_cast<const CCtiApiLineNewCallEvent*>(&o);
                return n && n->mApiLineHandle == *to;
            },
            std::chrono::seconds(30));
        if (!offered) return "no call at 1002";
        CCtiApiLineCallDisconnectRequest hangup;
        hangup.mApiLineHandle = *to;
        hangup.mApiCallHandle = static_cast<const CCtiApiLineNewCallEvent&>(*offered).mCallHandle;
        if (!s.call<CCtiApiLineCallDisconnectResponse>(hangup)) return "hang-up";
        return "";
    }
    // The server's SDL trace files as written so far.
    std::string trace() const
    {
        std::string out;
        std::error_code ec;
        const fs::path folder = mRoot + "/var/log";
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!it->is_regular_file(ec) || name.rfind("SDL", 0) != 0 || name.find("_200_") == std::string::npos)
                continue;
            std::ifstream in(it->path(), std::ios::binary);
            out += std::string(std::istreambuf_iterator<char>(in), {});
        }
        return out;
    }

    std::string mRoot, mLogs;
    plexor::test::RunServerPorts mPorts;
    const unsigned mTcpPort = mPorts.tcp, mTlsPort = mPorts.tls;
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

// After its banner the terminal shows the server's warnings and errors, not
// the trace library's lines: none of them through a login and a call.
TEST_F(MakeRun, AfterTheBannerTheTerminalShowsNoTraceLibraryLineThroughALoginAndACall)
{
    start();
    ASSERT_TRUE(bannerShown()) << said();
    // The server's user reads the build's product version in the root, not
    // through the build tree (which may lie under a folder only root passes).
    std::string version, installed;
    std::getline(std::ifstream(plexor::test::buildDir() + "/platform/product.version"), version);
    if (FILE* as = popen(("runuser -u plexor -- head -n 1 " + path("/usr/local/platform/conf/product.version")).c_str(), "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof line, as)) installed = line;
        pclose(as);
    }
    while (!installed.empty() && installed.back() == '\n') installed.pop_back();
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(installed, version);
    EXPECT_EQ(loginAndCall(), "") << said();
    // The server's console reaches the script's output while it runs: a
    // line it prints after the call shows that everything before is in.
    ASSERT_EQ(kill(mPid, SIGTERM), 0);
    int status = 0;
    ASSERT_TRUE(eventually([&] { return waitpid(mPid, &status, WNOHANG) == mPid; }, 60000)) << said();
    mPid = -1;
    const std::string all = said();
    const size_t banner = all.find("Plexor is running under");
    ASSERT_NE(banner, std::string::npos) << all;
    const size_t stop = all.find("Stop:", banner);
    EXPECT_NE(stop, std::string::npos) << all;
    const std::string after = all.substr(banner);
    EXPECT_EQ(after.find("SDI Trace:"), std::string::npos) << after;
}

// PLEXOR_TRACE=detailed turns on the codec's detailed lines too: each
// request the server parses is traced.
TEST_F(MakeRun, DetailedTracingTurnsOnTheCodecsDetailedLines)
{
    start({{"PLEXOR_TRACE", "detailed"}});
    ASSERT_TRUE(bannerShown()) << said();
    EXPECT_EQ(loginAndCall(), "") << said();
    EXPECT_TRUE(eventually([&] { return trace().find("CQBEParser::ParseQbeMessage: PDU#=") != std::string::npos; },
                           60000, std::chrono::milliseconds(200)))
        << "no detailed codec line in the trace";
}
