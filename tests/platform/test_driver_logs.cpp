// The PostgreSQL driver's own log files. A program that closes its last
// connection, as every test program, tool and the server do, leaves none in
// the driver's log folder; a connection that asks for the log still gets
// it there under the same name, so finding none is no blind look.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dbl/Connector.h"
#include "support/Eventually.h"
#include "support/Spawn.h"
#include "support/TempFolder.h"
#include "support/pg/PgServer.h"

namespace {

namespace fs = std::filesystem;

// Set in a copy of this program started by the test: the one connection it
// makes and closes.
constexpr const char* kConnectOnceVariable = "PLEXOR_TEST_CONNECT_ONCE";
// Where the driver writes its logs unless its installed settings say otherwise.
constexpr const char* kDriverLogFolder = "/tmp";

// The driver names a log psqlodbc_<program>_<user><pid>.log.
std::vector<fs::path> driverLogsOf(pid_t pid)
{
    const std::string tail = std::to_string(pid) + ".log";
    std::vector<fs::path> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(kDriverLogFolder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("psqlodbc_", 0) == 0 && name.size() > tail.size() &&
            name.compare(name.size() - tail.size(), tail.size(), tail) == 0 &&
            !std::isdigit(static_cast<unsigned char>(name[name.size() - tail.size() - 1])))
            found.push_back(entry.path());
    }
    return found;
}

// A copy of this program run to its end (killed when it does not end in
// time): how it ended, what it wrote, and the driver logs it left, removed.
struct CopyRun {
    bool ended = false;
    int status = -1;
    std::string output;
    std::vector<std::string> logs;
};

CopyRun runCopyConnectingTo(const std::string& connection)
{
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    plexor::test::TempFolder folder;
    plexor::test::SpawnSpec spec;
    spec.program = fs::read_symlink("/proc/self/exe").string();
    spec.args = {std::string("--gtest_filter=") + self->test_suite_name() + "." + self->name()};
    spec.setEnv = {{kConnectOnceVariable, connection}};
    // What keeps the logs off must be the program's own doing, not this one's environment.
    spec.unsetEnv = {"ODBCSYSINI", "ODBCINSTINI"};
    spec.output = folder.path() + "/output.txt";
    spec.outputStderr = true;
    CopyRun run;
    const pid_t child = plexor::test::spawnProcess(spec);
    if (child <= 0) return run;
    run.ended = eventually([&] { return waitpid(child, &run.status, WNOHANG) == child; });
    if (!run.ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    for (const fs::path& log : driverLogsOf(child)) {
        run.logs.push_back(log.filename().string());
        fs::remove(log);
    }
    std::ifstream in(spec.output);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

TEST(DriverLogs, AProgramClosingItsLastConnectionLeavesNoLogUnlessTheConnectionAsksForIt)
{
    if (const char* connection = std::getenv(kConnectOnceVariable)) {
        dbl::Connector once(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        once.setNotReusable(true);
        auto rows = once.executeQuery("SELECT 1");
        ASSERT_TRUE(rows->next());
        return;
    }
    if (const std::string why = plexor::test::PgServer::unavailableReason(); !why.empty())
        FAIL() << "PostgreSQL tests cannot run: " << why;
    const std::string server = plexor::test::PgServer::shared().connectionString();

    struct Case {
        const char* what;
        const char* keywords;   // added to the connection string
        bool logged;
    };
    const Case cases[] = {
        {"connected as our programs connect", "", false},
        {"its connection asking for the driver's log", ";CommLog=1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CopyRun run = runCopyConnectingTo(server + c.keywords);
        ASSERT_TRUE(run.ended) << "the copy never ended";
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
        EXPECT_EQ(run.logs.empty(), !c.logged) << ::testing::PrintToString(run.logs);
    }
}

}  // namespace
