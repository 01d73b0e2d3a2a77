// The exporter beside the server as `make run` starts it (tools/run-server
// on this build's programs, in a fresh root): scraped with curl while a
// client connects and leaves, checked with promtool, and down once the
// script has stopped the server.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>

#include "ExporterProcess.h"
#include "support/qbe/QbeLoginFrames.h"
#include "support/qbe/QbeTestClient.h"
#include "support/server/RootSharedMemory.h"
#include "support/server/RunServerPorts.h"

using namespace exportertest;

namespace {

// Runs the real server script and the exporter as two separate processes that share one temporary
// root. The fixture owns the root, the ports, the script's process id and the exporter, and its
// polling helper repeats scrapes until a condition holds. The test waits for the server to be up,
// takes a baseline, moves the connection count from 0 to 2 and back with two clients, then stops
// the script while the exporter keeps running.
const std::string kConnections = "plexor_applications_connected";

class ExporterMakeRun : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // literal.
        char root[] = "/tmp/plexor-exporter-run-XXXXXX";
        ASSERT_NE(::mkdtemp(root), nullptr);
        mRoot = root;
    }
    void TearDown() override
    {
        // Both processes end before the shared memory and the folder they use are removed.
        mExporter.stop();
        stopScript();
        plexor::test::removeSharedMemoryOf(mRoot);
        std::error_code ignored;
        if (!std::getenv("PLEXOR_TEST_KEEP_ROOT")) std::filesystem::remove_all(mRoot, ignored);
    }
    void startScript()
    {
        plexor::test::SpawnSpec spec;
        spec.program = "/bin/bash";
        spec.args = {plexor::test::sourceDir() + "/tools/run-server"};
        spec.setEnv = {{"PLEXOR_ROOT", mRoot}, {"PLEXOR_BIN", plexor::test::buildDir()}};
        for (const auto& e : mPorts.environment()) spec.setEnv.push_back(e);
        // The path climbs out of the root, so the log lies beside it in /tmp and removing the root
        // does not delete it; stopScript does.
        spec.output = mRoot + "/../" + std::filesystem::path(mRoot).filename().string() + "-run-server.txt";
        mScriptOutput = spec.output;
        spec.outputStderr = true;
        mScript = plexor::test::spawnProcess(spec);
        ASSERT_GT(mScript, 0);
    }
    // SIGTERM to the script, which stops what it started; true once it ended.
    bool stopScript()
    {
        // Makes a second call harmless, as when TearDown follows a test that already stopped the
        // script. It also keeps -1 from reaching kill, where it would mean every process we may
        // signal.
        if (mScript <= 0) return true;
        ::kill(mScript, SIGTERM);
        // With WNOHANG, waitpid gives 0 while the script runs and its id once, when it is reaped.
        const bool ended = eventually([&] { return ::waitpid(mScript, nullptr, WNOHANG) == mScript; });
        if (!ended) {
            ::kill(mScript, SIGKILL);
            ::waitpid(mScript, nullptr, 0);
        }
        mScript = -1;
        std::filesystem::remove(mScriptOutput);
        return ended;
    }
    std::string said() const
    {
        std::ifstream in(mScriptOutput);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The map is passed non-const because conditions use operator[], which yields 0 for a sample
    // that is absent; a condition that needs the sample present must check count.
    bool until(const std::function<bool(std::map<std::string, double>&)>& f)
    {
        return eventually(
            [&] {
                auto m = mExporter.scrape();
                return f(m);
            },
            240000, std::chrono::milliseconds(50));
    }

    std::string mRoot, mScriptOutput;
    // Must stay declared before mTcpPort, which is initialised from it.
    plexor::test::RunServerPorts mPorts;
    const unsigned mTcpPort = mPorts.tcp;
    pid_t mScript = -1;
    ExporterProcess mExporter;
};

}  // namespace

TEST_F(ExporterMakeRun, TheServersCountersFollowAClientAndTheScrapePassesPromtool)
{
    ASSERT_NO_FATAL_FAILURE(startScript());
    ASSERT_TRUE(mExporter.start(mRoot)) << mExporter.output();
    ASSERT_TRUE(until([&](auto& m) { return m["plexor_up"] == 1 && m.count(kConnections) == 1; }))
        << mExporter.get() << said();
    // The baseline below is taken only after the script reports the server running, so read errors
    // from startup are already in it.
    ASSERT_TRUE(eventually([&] { return said().find("Plexor is running under") != std::string::npos; }, 240000,
                           std::chrono::milliseconds(100)))
        << said();
    auto m = mExporter.scrape();
    EXPECT_EQ(m[kConnections], 0) << mExporter.get();
    EXPECT_EQ(m["plexor_providers_connected"], 0) << mExporter.get();
    EXPECT_EQ(m.count("plexor_devices_open"), 1u) << mExporter.get();
    EXPECT_EQ(m.count("plexor_lines_open"), 1u) << mExporter.get();
    // What the exporter could not read while the server started stays
    // counted; a running server adds none.
    const auto later = mExporter.scrape();
    for (const char* source : {"counters", "provider_table", "device_table", "line_table"}) {
        const std::string errors = std::string("plexor_exporter_read_errors_total{source=\"") + source + "\"}";
        EXPECT_EQ(later.at(errors), m.at(errors)) << source;
    }
    const std::string text = mExporter.get();
    EXPECT_EQ(promtoolFindings(mRoot, text), "") << text;
    {
        // The block's end destroys both clients, and the wait after it expects the count to fall
        // from 2 to 0.
        qbetest::QbeTestClient first, second;
        ASSERT_TRUE(first.connect("127.0.0.1", mTcpPort, 30000));
        EXPECT_TRUE(until([&](auto& s) { return s[kConnections] == 1; })) << mExporter.get();
        ASSERT_TRUE(second.connect("127.0.0.1", mTcpPort, 30000));
        EXPECT_TRUE(until([&](auto& s) { return s[kConnections] == 2; })) << mExporter.get();
    }
    EXPECT_TRUE(until([&](auto& s) { return s[kConnections] == 0; })) << mExporter.get();
    ASSERT_TRUE(stopScript());
    m = mExporter.scrape();
    EXPECT_EQ(m["plexor_up"], 0) << mExporter.get();
    // With the server gone the sample must be missing altogether, not reported as 0.
    EXPECT_EQ(m.count(kConnections), 0u) << mExporter.get();
    EXPECT_TRUE(mExporter.running());
}
