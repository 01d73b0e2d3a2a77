#pragma once
// The real server as `make run` starts it (plexor on the embedded database
// the set-up made, dorvane-sim on the same database, a third phone 1003
// seeded for transfers and conferences, the server's certificate and the
// OCSP responder of the TLS logins), and the client library and plexorctl
// against it over loopback.

#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "client/PlexorClient.h"
#include "tests/e2e/E2eCalls.h"

namespace clienttest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits on a loaded machine are long; they end as soon as what they wait
// for has happened.
inline constexpr std::chrono::milliseconds kWait{60000};
inline constexpr int kProcessMs = 240000;

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A plexorctl process: started with its arguments, its output (stdout and
// stderr) in a file of its own.
class Ctl {
public:
    // program: plexorctl when empty.
    Ctl(const std::string& folder, std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> env = {},
        const std::string& program = "")
    {
        static int next = 0;
        mOutput = folder + "/plexorctl-" + std::to_string(++next) + ".txt";
        plexor::test::SpawnSpec spec;
        spec.program = program.empty() ? plexor::test::buildDir() + "/tools/plexorctl" : program;
        spec.args = std::move(args);
        spec.setEnv = std::move(env);
        spec.unsetEnv = {"PLEXOR_PASSWORD", "PLEXOR_QBE_TCP_PORT", "PLEXOR_QBE_TLS_PORT"};
        spec.output = mOutput;
        spec.outputStderr = true;
        mPid = plexor::test::spawnProcess(spec);
    }
    ~Ctl()
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    bool started() const { return mPid > 0; }
    // The exit status once it ended; -1 when it did not in time.
    int status(int ms = kProcessMs)
    {
        if (mPid <= 0) return mStatus;
        int s = 0;
        if (!eventually([&] { return waitpid(mPid, &s, WNOHANG) == mPid; }, ms, std::chrono::milliseconds(10)))
            return -1;
        mPid = -1;
        mStatus = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + (WIFSIGNALED(s) ? WTERMSIG(s) : 0);
        return mStatus;
    }
    void interrupt()
    {
        if (mPid > 0) kill(mPid, SIGINT);
    }
    std::string output() const { return readAll(mOutput); }
    bool says(const std::string& text, int ms = kProcessMs) const
    {
        return eventually([&] { return output().find(text) != std::string::npos; }, ms, std::chrono::milliseconds(20));
    }

private:
    std::string mOutput;
    pid_t mPid = -1;
    int mStatus = -1;
};

class ClientCluster : public e2e::Cluster {
protected:
    // The embedded database, as make run has it.
    plexor::test::Backend backend() const override { return plexor::test::Backend::SQLite; }
    // The third phone, and a request time-out a loaded machine does not reach.
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out = thirdPhone();
        for (const char* table : {"ProcessConfig", "ProcessConfigDefaults"})
            out.push_back(std::string("UPDATE ") + table +
                          " SET ParamValue = '60' WHERE ParamName = 'CTIRequestTimeout' AND tkService = 4");
        return out;
    }
    // The statements make run adds for its third phone.
    static std::vector<std::string> thirdPhone()
    {
        std::vector<std::string> out;
        std::string statement;
        std::istringstream in(readAll(plexor::test::sourceDir() + "/db/schema/run-third-phone.sql"));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("--", 0) == 0) continue;
            statement += line + "\n";
            if (line.find(';') != std::string::npos) {
                out.push_back(statement.substr(0, statement.rfind(';')));
                statement.clear();
            }
        }
        return out;
    }
    // The server's certificate and key in place (the protected login seals
    // under it), and the TLS port with the test CA.
    bool overTls() const override { return true; }

    void SetUp() override
    {
        Cluster::SetUp();
        if (HasFatalFailure()) return;
        mPasswordFile = underRoot("/demo-password");
        writeFile("/demo-password", mPassword + "\n", 0600);
    }

    plexorclient::Options options() const
    {
        plexorclient::Options o;
        o.port = mTcpPort;
        o.timeout = kWait;
        o.oldDeviceLineFetch = true;
        return o;
    }
    // The session logged in as the demo user once the server listens.
    bool openSession(plexorclient::Session& s)
    {
        const bool opened = eventually([&] {
            if (s.open(options(), {"ctiapp", mPassword})) return true;
            return s.failure().kind != plexorclient::Failure::Kind::Connect;
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        EXPECT_TRUE(opened && s.isOpen()) << s.failure().text << output();
        return s.isOpen();
    }
    // plexorctl's arguments for the demo user on the plain port, then the command's.
    std::vector<std::string> ctlArgs(std::vector<std::string> command) const
    {
        std::vector<std::string> a = {"--port", std::to_string(mTcpPort), "--password-file", mPasswordFile,
                                      "--timeout", "60"};
        a.insert(a.end(), command.begin(), command.end());
        return a;
    }
    // A command run to its end: its exit status and output.
    std::pair<int, std::string> ctl(std::vector<std::string> command)
    {
        Ctl c(mRoot, ctlArgs(std::move(command)));
        const int status = c.status();
        return {status, c.output()};
    }
    std::string mPasswordFile;
};

}  // namespace clienttest
