// The server under a notify socket of the test's own, started as `make run`
// starts it: ready once its client port takes connections, watchdog beats
// after that, stopping when SIGTERM begins the stop, in that order and
// nothing after. Without the socket the other suites run it as before.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "ExporterProcess.h"
#include "NotifySocket.h"
#include "support/qbe/QbeLoginFrames.h"
#include "support/qbe/QbeTestClient.h"
#include "support/server/RootSharedMemory.h"
#include "support/server/RunServerPorts.h"

using namespace exportertest;

using notifytest::NotifySocket;

TEST(ServiceNotice, ReadyOnceTheClientPortListensThenBeatsThenStoppingAtTheStop)
{
    char folder[] = "/tmp/plexor-notify-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string base = folder, root = base + "/root";
    // The server runs as plexor: it passes through to the socket.
    ::chmod(folder, 0755);
    const plexor::test::RunServerPorts ports;
    const unsigned tcp = ports.tcp;
    NotifySocket socket(base + "/notify", tcp);
    ASSERT_TRUE(socket.bound());

    plexor::test::SpawnSpec spec;
    spec.program = "/bin/bash";
    spec.args = {plexor::test::sourceDir() + "/tools/run-server"};
    spec.setEnv = {{"PLEXOR_ROOT", root},
                   {"PLEXOR_BIN", plexor::test::buildDir()},
                   {"NOTIFY_SOCKET", base + "/notify"},
                   // Beats expected within 30 s: the server beats each monitoring cycle.
                   {"WATCHDOG_USEC", "30000000"}};
    for (const auto& e : ports.environment()) spec.setEnv.push_back(e);
    spec.output = base + "/run-server.txt";
    spec.outputStderr = true;
    const pid_t script = plexor::test::spawnProcess(spec);
    ASSERT_GT(script, 0);
    const auto output = [&] { return runCommand("cat '" + spec.output + "'").out; };

    // Two beats after ready: the router delivered in two monitoring cycles.
    EXPECT_TRUE(eventually([&] { return socket.indexesOf("WATCHDOG=1").size() >= 2; }, 240000,
                           std::chrono::milliseconds(100)))
        << socket.said() << output();
    ::kill(script, SIGTERM);
    const bool ended = eventually([&] { return ::waitpid(script, nullptr, WNOHANG) == script; }, 240000);
    if (!ended) {
        ::kill(script, SIGKILL);
        ::waitpid(script, nullptr, 0);
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(eventually([&] { return !socket.indexesOf("STOPPING=1").empty(); })) << socket.said();

    const auto ready = socket.indexesOf("READY=1"), beats = socket.indexesOf("WATCHDOG=1"),
               stopping = socket.indexesOf("STOPPING=1");
    ASSERT_EQ(ready.size(), 1u) << socket.said();
    ASSERT_EQ(stopping.size(), 1u) << socket.said();
    EXPECT_TRUE(socket.notices()[ready[0]].portAnswered) << socket.said();
    EXPECT_EQ(ready[0], 0u) << "nothing before ready\n" << socket.said();
    ASSERT_FALSE(beats.empty());
    EXPECT_GT(beats.front(), ready[0]) << socket.said();
    EXPECT_LT(beats.back(), stopping[0]) << "no beat once stopping\n" << socket.said();
    EXPECT_EQ(stopping[0], socket.notices().size() - 1) << socket.said();

    plexor::test::removeSharedMemoryOf(root);
    std::error_code ignored;
    if (!std::getenv("PLEXOR_TEST_KEEP_ROOT")) std::filesystem::remove_all(base, ignored);
}
