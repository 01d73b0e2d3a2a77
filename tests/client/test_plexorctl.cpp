// plexorctl as a user's script runs it: separate processes for each step of
// a call's life (made, answered, held, retrieved, transferred, conferenced,
// hung up), their output and exit statuses read; `watch --json` beside them,
// its lines parsed as JSON and the call's states on both lines checked in
// order; the TLS login with a client certificate; and the failures, each
// with its message and exit status.

#include <sys/socket.h>

#include <map>
#include <set>

#include "client/ClientObjects.h"

#include "support/net/HeldPort.h"
#include "tests/client/ClientCluster.h"

namespace {

using namespace clienttest;

// The values of one flat JSON object's members, as texts (strings without
// their quotes); nested objects and arrays are kept as their text. Enough
// for plexorctl's one-object lines; false when the line is no JSON object.
bool parseJson(const std::string& line, std::map<std::string, std::string>& out)
{
    size_t i = 0;
    auto ws = [&] {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    };
    auto string = [&](std::string& s) {
        if (i >= line.size() || line[i] != '"') return false;
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                ++i;
                if (line[i] == 'u') {
                    s += '?';
                    i += 4;
                    continue;
                }
            }
            s += line[i];
        }
        return i++ < line.size();
    };
    std::function<bool(std::string&)> value = [&](std::string& v) -> bool {
        ws();
        if (i >= line.size()) return false;
        if (line[i] == '"') return string(v);
        if (line[i] == '{' || line[i] == '[') {
            const char open = line[i], close = open == '{' ? '}' : ']';
            const size_t start = i;
            int depth = 0;
            bool inString = false;
            for (; i < line.size(); ++i) {
                if (inString) {
                    if (line[i] == '\\') ++i;
                    else if (line[i] == '"') inString = false;
                } else if (line[i] == '"') {
                    inString = true;
                } else if (line[i] == open) {
                    ++depth;
                } else if (line[i] == close && --depth == 0) {
                    ++i;
                    v = line.substr(start, i - start);
                    return true;
                }
            }
            return false;
        }
        const size_t start = i;
        while (i < line.size() && line[i] != ',' && line[i] != '}') ++i;
        v = line.substr(start, i - start);
        return !v.empty() && (v == "true" || v == "false" || v == "null" ||
                              v.find_first_not_of("-0123456789.eE+") == std::string::npos);
    };
    ws();
    if (i >= line.size() || line[i++] != '{') return false;
    for (;;) {
        ws();
        std::string k, v;
        if (!string(k)) return false;
        ws();
        if (i >= line.size() || line[i++] != ':') return false;
        if (!value(v)) return false;
        out[k] = v;
        ws();
        if (i < line.size() && line[i] == ',') {
            ++i;
            continue;
        }
        if (i < line.size() && line[i] == '}') return ++i, true;
        return false;
    }
}

// The call states a watch printed for a line, in order.
std::vector<std::string> statesOn(const std::string& watchOutput, const std::string& line)
{
    std::vector<std::string> states;
    std::istringstream in(watchOutput);
    for (std::string l; std::getline(in, l);) {
        if (l.empty() || l[0] != '{') continue;
        std::map<std::string, std::string> m;
        EXPECT_TRUE(parseJson(l, m)) << l;
        if (m["line"] != line) continue;
        if (m["event"] == "LineCallStateChangedEvent" || m["event"] == "LineCallStateChangedEvent_V2") {
            EXPECT_EQ(m.count("mCallState"), 1u) << l;
            EXPECT_FALSE(m["mApiCallHandle"].empty()) << l;
            states.push_back(m["mCallStateName"]);
        }
    }
    return states;
}

// The output up to its last line's end: a watch may be writing the next.
std::string wholeLines(const std::string& output)
{
    return output.substr(0, output.rfind('\n') + 1);
}

// Whether want appears in have in its order, with others between.
bool inOrder(const std::vector<std::string>& have, const std::vector<std::string>& want)
{
    size_t at = 0;
    for (const auto& s : have)
        if (at < want.size() && s == want[at]) ++at;
    return at == want.size();
}
std::string joined(const std::vector<std::string>& v)
{
    std::string out;
    for (const auto& s : v) out += s + " ";
    return out;
}

class Plexorctl : public ClientCluster {};

TEST_F(Plexorctl, ScriptsACallThroughHoldTransferAndConferenceAndWatchesItAsJson)
{
    // The seeded phones reach the server first.
    ASSERT_TRUE(eventually([&] { return ctl({"devices"}).first == 0; }, servertest::kListeningMs,
                           std::chrono::milliseconds(500)));
    const auto devices = ctl({"devices"});
    EXPECT_NE(devices.second.find("SEP000000001001  lines: 1001"), std::string::npos) << devices.second;
    EXPECT_NE(devices.second.find("SEP000000001003  lines: 1003"), std::string::npos) << devices.second;

    Ctl watch(mRoot, ctlArgs({"--json", "watch", "1001", "1002", "1003"}));
    ASSERT_TRUE(watch.says("watching 1001 1002 1003")) << watch.output();

    // The call rings at 1002 until it is answered there.
    Ctl call(mRoot, ctlArgs({"call", "1001", "1002"}));
    ASSERT_TRUE(call.says("Ringback")) << call.output();
    const auto answered = ctl({"answer", "1002"});
    EXPECT_EQ(answered.first, 0) << answered.second;
    EXPECT_EQ(call.status(), 0) << call.output();
    EXPECT_NE(call.output().find("Connected"), std::string::npos) << call.output();

    for (const char* step : {"hold", "retrieve"}) {
        const auto r = ctl({step, "1001"});
        EXPECT_EQ(r.first, 0) << step << ": " << r.second;
    }
    // 1001 consults 1003, which answers; the transfer leaves 1002 with 1003.
    {
        Ctl transfer(mRoot, ctlArgs({"transfer", "1001", "1003"}));
        ASSERT_TRUE(transfer.says("consulting 1003")) << transfer.output();
        const auto r = ctl({"answer", "1003"});
        EXPECT_EQ(r.first, 0) << r.second;
        EXPECT_EQ(transfer.status(), 0) << transfer.output();
    }
    const auto cleared = ctl({"hangup", "1003"});
    EXPECT_EQ(cleared.first, 0) << cleared.second;

    // A new call, and a conference of the three.
    {
        Ctl again(mRoot, ctlArgs({"call", "1001", "1002"}));
        ASSERT_TRUE(again.says("Ringback")) << again.output();
        EXPECT_EQ(ctl({"answer", "1002"}).first, 0);
        EXPECT_EQ(again.status(), 0) << again.output();
        Ctl conference(mRoot, ctlArgs({"conference", "1001", "1003"}));
        ASSERT_TRUE(conference.says("consulting 1003")) << conference.output();
        EXPECT_EQ(ctl({"answer", "1003"}).first, 0);
        EXPECT_EQ(conference.status(), 0) << conference.output();
    }
    // The conference's last two parties end it together: 1003 goes idle
    // with 1002's hang-up (a hang-up of its own would wait out the whole
    // --timeout for a call).
    for (const char* line : {"1001", "1002"}) ctl({"hangup", line});
    EXPECT_TRUE(eventually([&] {
        const auto states = statesOn(wholeLines(watch.output()), "1003");
        return !states.empty() && states.back() == "Idle";
    }, kProcessMs, std::chrono::milliseconds(20))) << watch.output();

    // A line that is not the user's, and a refused login: messages and statuses.
    const auto unknown = ctl({"answer", "1009"});
    EXPECT_EQ(unknown.first, 1) << unknown.second;
    EXPECT_NE(unknown.second.find("no line 1009"), std::string::npos) << unknown.second;
    writeFile("/wrong-password", mPassword + "x\n", 0600);
    Ctl wrong(mRoot, {"--port", std::to_string(mTcpPort), "--password-file", underRoot("/wrong-password"), "--timeout",
                      "60", "status"});
    EXPECT_EQ(wrong.status(), 3) << wrong.output();
    EXPECT_NE(wrong.output().find("the login was refused"), std::string::npos) << wrong.output();
    EXPECT_NE(wrong.output().find("0x8CCC"), std::string::npos) << wrong.output();

    watch.interrupt();
    EXPECT_EQ(watch.status(), 0) << watch.output();
    const std::string seen = watch.output();
    const auto at1001 = statesOn(seen, "1001"), at1002 = statesOn(seen, "1002");
    // A transfer's consult holds the first call through its own pending state.
    EXPECT_TRUE(inOrder(at1001, {"Ringback", "Connected", "Onhold", "Connected", "TransferOnholdPending",
                                 "TransferOnHold", "Idle", "Ringback", "Connected"}))
        << joined(at1001);
    EXPECT_TRUE(inOrder(at1002, {"Connected", "Idle", "Connected"})) << joined(at1002);
}

TEST_F(Plexorctl, TheTlsLoginUsesTheClientCertificateAndAServerGoneEndsAWatch)
{
    const std::string serial = "E2E1";
    const std::string user(servertest::kSecureUser, servertest::kSecureUser + std::char_traits<char16_t>::length(
                                                                                 servertest::kSecureUser));
    std::vector<std::string> tls = {"--tls", "--port", std::to_string(mTlsPort), "--ca", testcerts::get().caPem,
                                    "--cert", mResponder->pem(serial), "--key", testcerts::get().clientKey,
                                    "--user", user, "--password-file", mPasswordFile, "--timeout", "60"};
    std::vector<std::string> status = tls;
    status.push_back("status");
    bool loggedIn = eventually([&] {
        Ctl c(mRoot, status);
        return c.status() == 0;
    }, servertest::kListeningMs, std::chrono::milliseconds(500));
    Ctl shown(mRoot, status);
    EXPECT_EQ(shown.status(), 0) << shown.output() << output();
    EXPECT_TRUE(loggedIn);
    EXPECT_NE(shown.output().find("server "), std::string::npos) << shown.output();

    // Without the CA the server's certificate does not verify.
    std::vector<std::string> noCa = tls;
    noCa[4] = underRoot("/no-such-ca.pem");
    noCa.push_back("status");
    Ctl refused(mRoot, noCa);
    EXPECT_EQ(refused.status(), 3) << refused.output();
    EXPECT_NE(refused.output().find("CA file"), std::string::npos) << refused.output();

    // The server ends under a watch: the watch says so and ends.
    Ctl watch(mRoot, ctlArgs({"watch", "1001"}));
    ASSERT_TRUE(watch.says("watching 1001")) << watch.output();
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
    mPid = -1;
    EXPECT_EQ(watch.status(), 3) << watch.output();
    EXPECT_NE(watch.output().find("the session ended"), std::string::npos) << watch.output();
}

// The command ended with the status, its output holding each text.
template <class Cluster>
void expectCommand(Cluster& c, const std::vector<std::string>& command, int status,
                   std::initializer_list<std::string> texts = {})
{
    const auto [got, output] = c.run(command);
    std::string line;
    for (const auto& w : command) line += w + " ";
    EXPECT_EQ(got, status) << line << "\n" << output;
    for (const std::string& t : texts) EXPECT_NE(output.find(t), std::string::npos) << line << ": " << t << "\n" << output;
}

class PlexorctlCommands : public ClientCluster {
public:
    std::pair<int, std::string> run(const std::vector<std::string>& command) { return ctl(command); }

protected:
    void expect(const std::vector<std::string>& command, int status, std::initializer_list<std::string> texts = {})
    {
        expectCommand(*this, command, status, texts);
    }
    // A phone registering answers its line's requests as out of service
    // for a while after the line opened: asked again until it is in service.
    bool inService(const std::string& line)
    {
        return eventually([&] { return ctl({"mwi", line, "off"}).first == 0; }, servertest::kListeningMs,
                          std::chrono::milliseconds(500));
    }
};

TEST_F(PlexorctlCommands, TheLineSettingsDigitsParkRedirectAndPickupReachTheServer)
{
    ASSERT_TRUE(eventually([&] { return ctl({"devices"}).first == 0; }, servertest::kListeningMs,
                           std::chrono::milliseconds(500)));
    for (const char* line : {"1001", "1002", "1003"}) ASSERT_TRUE(inService(line)) << line;
    expect({"lines", "SEP000000001003"}, 0, {"1003"});
    expect({"lines", "SEP000000009999"}, 1, {"no device SEP000000009999"});
    expect({"status"}, 0, {"server ", "controllable devices", "SEP000000001003  1003 in service"});
    for (const char* lamp : {"on", "off"}) expect({"mwi", "1002", lamp}, 0);
    expect({"mwi", "1003", "blink"}, 2, {"usage: plexorctl mwi LINE on|off"});

    // A call: digits on it, parked and taken back from the park.
    {
        Ctl call(mRoot, ctlArgs({"call", "1001", "1003"}));
        ASSERT_TRUE(call.says("Ringback")) << call.output();
        expect({"answer", "1003"}, 0, {"Connected"});
        EXPECT_EQ(call.status(), 0) << call.output();
    }
    expect({"dtmf", "1001", "12#"}, 0);
    expect({"dtmf", "1001", "12x"}, 2, {"digits are 0-9, *, #, A-D and +"});
    const auto parked = ctl({"park", "1001"});
    ASSERT_EQ(parked.first, 0) << parked.second;
    const size_t at = parked.second.find("parked at ");
    ASSERT_NE(at, std::string::npos) << parked.second;
    std::string number = parked.second.substr(at + 10);
    number = number.substr(0, number.find_first_of("\r\n"));
    ASSERT_FALSE(number.empty());
    expect({"unpark", "1001", number}, 0, {"from park " + number});
    expect({"hangup", "1001"}, 0, {"Idle"});

    // A ringing call sent on to 1002, and picked up there from the pick-up
    // group 1001 and 1002 share.
    {
        Ctl call(mRoot, ctlArgs({"call", "1003", "1001"}));
        ASSERT_TRUE(call.says("Ringback")) << call.output();
        expect({"redirect", "1001", "1002"}, 0);
        expect({"pickup", "1001"}, 0);
        EXPECT_EQ(call.status(), 0) << call.output();
        EXPECT_NE(call.output().find("Connected"), std::string::npos) << call.output();
    }
    expect({"hangup", "1003"}, 0, {"Idle"});
    // Nothing rings in the group now.
    expect({"pickup", "1001"}, 1, {"the pick-up refused: 0x8CCC"});

    // Last: the stand-in learns of a forward's end from the database at its
    // next look, as a node does, and a call to 1003 meanwhile would still go on.
    expect({"forward", "1003", "1001"}, 0);
    expect({"forward", "1003", "off"}, 0);
}

// A fourth phone with 1002 on it as well, so that 1002 is a shared line;
// and a heartbeat interval short enough that a silent server shows soon.
class PlexorctlSharedLine : public PlexorctlCommands {
public:
    // This test stops the server.
    PlexorctlSharedLine() { mOwnGroup = true; }

protected:
    static constexpr const char* kSharedPhone = "SEP000000001012";
    static constexpr int kHeartbeatSeconds = 5;
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out = ClientCluster::extraStatements();
        const std::string device = "'5a1b6f00-0007-4000-8000-00000000c112'";
        for (std::string s : {
                 "INSERT INTO Device (pkid, Name, Description, tkModel, tkDeviceProtocol, tkClass, DeviceLevelTraceFlag, "
                 "CtiID, tkProduct, AllowHotelingFlag) VALUES (" + device + ", '" + kSharedPhone +
                     "', 'Phone sharing 1002', 7, 0, 1, FALSE, 12, 7, 1)",
                 "INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, Display, Label, CtiID, "
                 "DisplayAscii, LabelAscii) VALUES ('5a1b6f00-0009-4000-8000-00000000c112', " + device +
                     ", '5a1b6f00-0008-4000-8000-000000000002', 1, 'Shared 1002', '1002', 12289, 'Shared 1002', '1002')",
                 "UPDATE Device SET fkDevicePool = (SELECT fkDevicePool FROM Device WHERE Name = 'SEP000000001001'), "
                 "fkPhoneTemplate = (SELECT fkPhoneTemplate FROM Device WHERE Name = 'SEP000000001001') "
                 "WHERE Name = '" + std::string(kSharedPhone) + "'",
                 "INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) VALUES "
                 "('5a1b6f00-000b-4000-8000-00000000c112', '5a1b6f00-000a-4000-8000-000000000001', " + device + ")",
                 "INSERT INTO DNDDynamic (pkid, fkDevice, DNDStatus) VALUES ('5a1b6f00-0d06-4000-8000-00000000c112', " +
                     device + ", FALSE)"})
            out.push_back(s);
        for (const char* table : {"ProcessConfig", "ProcessConfigDefaults"})
            for (const char* bound : {"ApplicationHeartbeatMinInterval", "ApplicationHeartbeatMaxInterval"})
                out.push_back(std::string("UPDATE ") + table + " SET ParamValue = '" +
                              std::to_string(kHeartbeatSeconds) + "' WHERE ParamName = '" + bound + "' AND tkService = 4");
        return out;
    }
};

TEST_F(PlexorctlSharedLine, ASharedNumberIsNamedByItsDeviceAndASilentServerEndsAWatch)
{
    // Until phone 1002 registers, its lines are those the database gives
    // it, its logged-in profile's: asked until both phones list their own.
    const std::vector<std::string> listed = {"SEP000000001002  lines: 1002",
                                             std::string(kSharedPhone) + "  lines: 1002"};
    std::pair<int, std::string> devices;
    EXPECT_TRUE(eventually([&] {
        devices = ctl({"devices"});
        return devices.first == 0 && std::all_of(listed.begin(), listed.end(), [&](const std::string& t) {
                   return devices.second.find(t) != std::string::npos;
               });
    }, servertest::kListeningMs, std::chrono::milliseconds(500)))
        << devices.second;
    // A bare shared number names the devices to choose from; named by its
    // device, it is that appearance.
    expect({"mwi", "1002", "on"}, 1,
           {"line 1002 is on several devices; name one as DEVICE:1002: SEP000000001002:1002 " + std::string(kSharedPhone) +
            ":1002"});
    // Each session's opens make the phones register again (reason Reset),
    // so the appearance is asked until it is in service.
    for (const char* lamp : {"on", "off"})
        EXPECT_TRUE(eventually([&] { return ctl({"mwi", "SEP000000001002:1002", lamp}).first == 0; },
                               servertest::kListeningMs, std::chrono::milliseconds(500)))
            << lamp;
    expect({"mwi", "SEP000000001003:1002", "on"}, 1, {"no line SEP000000001003:1002"});

    // The server stops answering under a watch: the watch ends once two
    // heartbeat intervals passed in silence, and says so.
    Ctl watch(mRoot, ctlArgs({"watch", "1001"}));
    ASSERT_TRUE(watch.says("watching 1001")) << watch.output();
    ASSERT_EQ(kill(mPid, SIGSTOP), 0);
    EXPECT_EQ(watch.status(), 3) << watch.output();
    // The server is still there, held: a watch that ended because the
    // server itself ended (or was ended) shows nothing of its silence.
    int held = 0;
    const pid_t gone = waitpid(mPid, &held, WNOHANG);
    EXPECT_EQ(gone, 0) << "the server ended while it was held: "
                       << (gone != mPid          ? std::string("no such child")
                           : WIFSIGNALED(held) ? "signal " + std::to_string(WTERMSIG(held))
                                               : "status " + std::to_string(WEXITSTATUS(held)))
                       << "; its output:\n" << output();
    // A server held that long has lost its node's link: it ends here, not
    // by the clean stop the fixture checks.
    if (gone == 0) {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
    mPid = -1;
    EXPECT_NE(watch.output().find("the session ended: the server sent nothing, not even a heartbeat, for " +
                                  std::to_string(2 * kHeartbeatSeconds + 5) + " s"),
              std::string::npos)
        << watch.output();
}

// A server that accepts and says nothing: the login's wait ends with its
// time-out and says what it waited for.
TEST(PlexorctlAlone, ASilentServerEndsTheLoginWithItsTimeOut)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string port = std::to_string(ntohs(a.sin_port));
    char folder[] = "/tmp/plexorctl-silent-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    {
        Ctl c(folder, {"--port", port, "--timeout", "1", "status"}, {{"PLEXOR_PASSWORD", "secret"}});
        EXPECT_EQ(c.status(), 3) << c.output();
        EXPECT_NE(c.output().find("no answer to the ProviderInitRequest within 1 s"), std::string::npos) << c.output();
        // Nothing listening: the address is named.
        ::close(fd);
        Ctl gone(folder, {"--port", port, "--timeout", "5", "devices"}, {{"PLEXOR_PASSWORD", "secret"}});
        EXPECT_EQ(gone.status(), 3) << gone.output();
        EXPECT_NE(gone.output().find("cannot connect to 127.0.0.1:" + port), std::string::npos) << gone.output();
        Ctl usage(folder, {"--port", port, "frobnicate"}, {{"PLEXOR_PASSWORD", "secret"}});
        EXPECT_EQ(usage.status(), 2) << usage.output();
        // Every command has its help, as `help COMMAND` and in --help.
        const std::pair<const char*, const char*> commands[] = {
            {"devices", ""}, {"lines", " DEVICE"}, {"call", " FROM TO"}, {"answer", " LINE"}, {"hold", " LINE"},
            {"retrieve", " LINE"}, {"hangup", " LINE"}, {"transfer", " LINE TO"}, {"conference", " LINE TO"},
            {"redirect", " LINE TO"}, {"park", " LINE"}, {"unpark", " LINE PARKNUMBER"}, {"pickup", " LINE"},
            {"forward", " LINE TO|off"}, {"mwi", " LINE on|off"}, {"dtmf", " LINE DIGITS"}, {"status", ""},
            {"watch", " [LINE...]"}};
        Ctl all(folder, {"--help"});
        EXPECT_EQ(all.status(), 0);
        for (const auto& [name, args] : commands) {
            Ctl help(folder, {"help", name});
            EXPECT_EQ(help.status(), 0) << name;
            const std::string out = help.output();
            EXPECT_NE(out.find(std::string("usage: plexorctl [OPTIONS] ") + name + args + "\n"), std::string::npos) << out;
            EXPECT_GT(out.size(), std::string("usage: plexorctl [OPTIONS] ").size() + 20) << name << ": no description";
            EXPECT_NE(all.output().find(std::string("  ") + name + args + " "), std::string::npos) << name << all.output();
        }
        Ctl unknown(folder, {"help", "frobnicate"});
        EXPECT_EQ(unknown.status(), 2);
        EXPECT_NE(unknown.output().find("no command 'frobnicate'"), std::string::npos) << unknown.output();
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The manual page documents every option and command that --help lists, and
// no other.
TEST(PlexorctlAlone, TheManualPageDocumentsTheOptionsAndCommandsOfTheHelp)
{
    char folder[] = "/tmp/plexorctl-help-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    Ctl help(folder, {"--help"});
    ASSERT_EQ(help.status(), 0) << help.output();
    std::set<std::string> helpOptions, helpCommands;
    {
        std::istringstream in(help.output());
        bool commands = false;
        for (std::string line; std::getline(in, line);) {
            if (line == "commands:") commands = true;
            else if (line.empty()) commands = false;
            if (line.rfind("  --", 0) == 0) helpOptions.insert(line.substr(2, line.find(' ', 2) - 2));
            else if (commands && line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ')
                helpCommands.insert(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    EXPECT_TRUE(helpOptions.count("--json") && helpOptions.count("--version") && helpCommands.count("quit"))
        << help.output();
    // The page's tagged paragraphs: the first word after each .TP, by section.
    std::map<std::string, std::set<std::string>> page;
    {
        std::istringstream in(readAll(plexor::test::sourceDir() + "/tools/plexorctl/plexorctl.1"));
        std::string section;
        bool tagged = false;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(".SH ", 0) == 0) section = line.substr(4);
            if (tagged && (line.rfind(".B ", 0) == 0 || line.rfind(".BI ", 0) == 0)) {
                std::string word = line.substr(line.find(' ') + 1);
                word = word.substr(0, word.find(' '));
                for (size_t at; (at = word.find("\\-")) != std::string::npos;) word.replace(at, 2, "-");
                page[section].insert(word);
            }
            tagged = line == ".TP";
        }
    }
    EXPECT_EQ(page["OPTIONS"], helpOptions);
    EXPECT_EQ(page["COMMANDS"], helpCommands);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// --version prints the product version the build wrote (no installed copy
// under an empty root).
TEST(PlexorctlAlone, TheVersionIsTheProductVersion)
{
    char folder[] = "/tmp/plexorctl-version-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    Ctl version(folder, {"--version"}, {{"PLEXOR_ROOT", folder}});
    EXPECT_EQ(version.status(), 0);
    std::string built;
    std::getline(std::ifstream(plexor::test::buildDir() + "/platform/product.version"), built);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(version.output(), "plexorctl " + built + "\n");
    fs::create_directories(std::string(folder) + "/usr/local/platform/conf");
    std::ofstream(std::string(folder) + "/usr/local/platform/conf/product.version") << "2.5.0-7\n";
    Ctl installed(folder, {"--version"}, {{"PLEXOR_ROOT", folder}});
    EXPECT_EQ(installed.status(), 0);
    EXPECT_EQ(installed.output(), "plexorctl 2.5.0-7\n");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The README's table of the stable JSON keys has every key of the client's
// table.
TEST(PlexorctlAlone, TheReadmeListsEveryStableJsonKey)
{
    const std::string readme = readAll(plexor::test::sourceDir() + "/README.md");
    for (const plexorclient::StableKey& k : plexorclient::kStableKeys) {
        const std::string row = std::string("| `") + k.key + "` | " + (*k.member ? std::string("`") + k.member + "`" : "");
        EXPECT_NE(readme.find(row), std::string::npos) << row;
    }
}

}  // namespace
