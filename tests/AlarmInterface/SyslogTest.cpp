/*
 * Runs the syslog sink against loopback sockets that play the remote servers, over UDP, TCP and
 * TLS. The protocol is not passed directly: settingsFor writes it to a file that the sink reads
 * when it is built, so the file and a port must exist first. The receive and accept helpers wait
 * with time limits, so a silent sink fails a test and does not hang it. The TLS part makes a
 * certificate with the openssl command and serves it from a background thread whose received text
 * is shared under a mutex. LocalSyslog catches what the sink reports on the local machine.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>

#include <atomic>
#include <csignal>
#include <optional>
#include <regex>
#include <thread>

#include <openssl/ssl.h>

#include "AlarmInterface/SysLogAlarmMonitor.h"
#include "AlarmTestSupport.h"
#include "support/Eventually.h"
#include "support/net/HeldPort.h"
#include "support/net/StuckListener.h"

using namespace alarmtest;

namespace {

// The second line in the file proves that just the first one counts. The short connect time-out
// keeps the tests with dead servers quick, and leaving out the default verify paths makes the
// test's own trust directory decide.
SysLogSettings settingsFor(const std::string& protocol, int port)
{
    SysLogSettings s;
    s.protocolFile = testRoot() + "/protocol-" + protocol + ".cnf";
    writeFile(s.protocolFile, protocol + "\nignored second line\n");
    s.port = port;
    s.connectTimeout = std::chrono::milliseconds(300);
    s.useDefaultVerifyPaths = false;
    return s;
}

// A time-out gives a marker text, so a failed comparison tells a missing datagram from an empty
// one.
std::string receiveDatagram(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1)
        return "<nothing>";
    char buf[4096];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    return std::string(buf, n > 0 ? n : 0);
}

// Reads from a stream until a line feed, bounded by time-outs.
std::string receiveLine(int fd)
{
    std::string line;
    char c;
    // Reads one byte at a time so that bytes after the line feed stay in the socket for the next
    // call. The 5 seconds apply to each byte, and a closed peer or a time-out returns what has
    // come so far.
    while (line.empty() || line.back() != '\n') {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1 || recv(fd, &c, 1, 0) != 1)
            break;
        line += c;
    }
    return line;
}

// Returns -1 when no connection comes in time, so callers must check the result before using it.
int acceptWithin(int listener, int ms)
{
    pollfd p{listener, POLLIN, 0};
    return poll(&p, 1, ms) == 1 ? accept(listener, nullptr, nullptr) : -1;
}

// Priority 187 is facility 23 x 8 plus severity 3. The line feed inside the value must arrive as
// the four characters \x0a, so the text after it stays within this record and can't begin a new
// one.
const std::regex kUdpLine(R"(<187>0: Dec 31 2025 13:05:09\.\d{1,3} UTC :  %QV_CTI-3-Name: %\[Who=a\\x0a<13>1: forged\]\[N=5\]: Text\n)");

TEST(SyslogSink, ProtocolFileChoosesOneProtocol)
{
    struct Case {
        const char* content;
        SyslogProtocol protocol;
    };
    // The word must match exactly: capitals or a leading blank fall back to UDP, as do an empty
    // and a missing file. The line feed at the end is optional.
    const Case cases[] = {{"tcp\n", SyslogProtocol::Tcp}, {"tls", SyslogProtocol::Tls}, {"TCP\n", SyslogProtocol::Udp},
                          {" tcp\n", SyslogProtocol::Udp}, {"", SyslogProtocol::Udp}};
    for (const Case& c : cases) {
        writeFile(testRoot() + "/p.cnf", c.content);
        EXPECT_EQ(readSyslogProtocol(testRoot() + "/p.cnf"), c.protocol) << c.content;
    }
    EXPECT_EQ(readSyslogProtocol(testRoot() + "/missing.cnf"), SyslogProtocol::Udp);
}

TEST(SyslogSink, UdpLinesAreNumberedAtLocal7WithControlsEscaped)
{
    int port = 0;
    const int fd = boundSocket(SOCK_DGRAM, port);
    SysLogAlarmMonitor sink("test", "127.0.0.1", settingsFor("udp", port));
    ASSERT_EQ(sink.protocol(), SyslogProtocol::Udp);
    Alarm a("TestCatalog", 3, "Name", "Text", {AlarmValue("Who", "a\n<13>1: forged"), AlarmValue("N", 5)});
    a.values[0].setAlarmParamNameText("Who");
    sink.handleEvent(a.record, nullptr);
    const std::string first = receiveDatagram(fd);
    EXPECT_TRUE(std::regex_match(first, kUdpLine)) << first;

    // Without parameters the brackets vanish, and a null text prints as a single blank, hence the
    // two blanks before the line feed. The priority is 184 + 6 = 190.
    Alarm bare("TestCatalog", 6, "Bare", nullptr, {});
    sink.handleEvent(bare.record, nullptr);
    const std::string second = receiveDatagram(fd);
    EXPECT_TRUE(std::regex_match(second, std::regex(R"(<190>1: .* UTC :  %QV_CTI-6-Bare: %:  \n)"))) << second;

    // An alarm routed to the alternate log stays out while that log is on.
    bare.record.bAlternateLogMonitorPresent = true;
    // Only the second of the next two alarms goes out. It carries number 2, which shows that a
    // withheld alarm does not use up a number.
    sink.AlternateLogSettings(true);
    sink.handleEvent(bare.record, nullptr);
    sink.AlternateLogSettings(false);
    sink.handleEvent(bare.record, nullptr);
    EXPECT_NE(receiveDatagram(fd).find("<190>2: "), std::string::npos);
    close(fd);
}

TEST(SyslogSink, TcpLinesCarryTheirOctetCount)
{
    int port = 0;
    const int listener = boundSocket(SOCK_STREAM, port);
    // The socket must listen before a server name is set, because the sink connects at that moment
    // and not at the first alarm.
    listen(listener, 4);
    SysLogAlarmMonitor sink("test", nullptr, settingsFor("tcp", port));
    // Five entries, one per server slot; the address in the first makes slot 0 the connected one.
    std::string names[5] = {"127.0.0.1", "", "", "", ""};
    sink.ServerName(names);
    const int peer = acceptWithin(listener, 5000);
    ASSERT_GE(peer, 0);
    Alarm a("TestCatalog", 4, "Name", "Text", {AlarmValue("Who", "w")});
    sink.handleEvent(a.record, nullptr);
    const std::string line = receiveLine(peer);
    const size_t space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    // The count covers everything after the blank, line feed included. A line of 124 bytes that
    // starts with "120 " has its blank at index 3, and 124 - 3 - 1 = 120.
    EXPECT_EQ(std::stoul(line.substr(0, space)), line.size() - space - 1) << line;
    EXPECT_EQ(line.substr(space + 1, 8), "<188>0: ");
    EXPECT_NE(line.find("%QV_CTI-4-Name: %[Who=w]: Text\n"), std::string::npos) << line;

    // "NULL" and the current name change nothing; the slot stays connected.
    sink.ServerName("NULL");
    sink.ServerName("127.0.0.1");
    EXPECT_TRUE(sink.isConnected(0));
    close(peer);
    close(listener);
}

TEST(SyslogSink, ReconnectThreadBringsBackASlotThatWasDown)
{
    LocalSyslog local;
    // Supplies a port number on which nobody listens yet, so the first connect fails and slot 0
    // starts down.
    HeldPort held;
    const int port = static_cast<int>(held.number());
    SysLogAlarmMonitor sink("test", "127.0.0.1", settingsFor("tcp", port));
    EXPECT_FALSE(sink.isConnected(0));
    Alarm a("TestCatalog", 3, "Name", "Text", {});
    sink.handleEvent(a.record, nullptr);   // starts the reconnect thread
    EXPECT_TRUE(sink.reconnectThreadRunning());

    int p = 0;
    const int listener = boundSocket(SOCK_STREAM, p);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    close(listener);
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Must come before bind, since the option takes effect there, and the held port object is
    // still alive at this point.
    setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    listen(server, 4);
    int peer = -1;
    // Up to 100 rounds of 100 ms each, with an alarm per round to prompt the sink to deliver while
    // the slot is down.
    for (int i = 0; i < 100 && peer < 0; ++i) {
        sink.handleEvent(a.record, nullptr);
        peer = acceptWithin(server, 100);
    }
    ASSERT_GE(peer, 0);
    // The kernel can complete the connection before the sink has marked its slot, so the state is
    // awaited before the alarm that must arrive.
    ASSERT_TRUE(eventually([&] { return sink.isConnected(0); }));
    sink.handleEvent(a.record, nullptr);
    EXPECT_NE(receiveLine(peer).find("%QV_CTI-3-Name"), std::string::npos);
    close(peer);
    close(server);
}

TEST(SyslogSink, ConnectTimeOutLeavesThatSlotClosedAndServesTheOthers)
{
    // A listener on another loopback address that never accepts, its queue
    // full, on the good listener's port: a port free on both addresses, as
    // other tests' sockets on 127.0.0.2 may hold the first one tried.
    int port = 0;
    int good = -1;
    std::optional<StuckListener> stuck;
    // Both listeners need the same port, as the sink has one port setting for all its servers.
    // Each failed try drops both sockets before a new number is taken.
    for (int tries = 0; tries < 32 && !(stuck && stuck->ready()); ++tries) {
        stuck.reset();
        if (good >= 0) close(good);
        good = boundSocket(SOCK_STREAM, port);
        stuck.emplace("127.0.0.2", static_cast<unsigned>(port));
    }
    ASSERT_TRUE(stuck && stuck->ready());
    listen(good, 4);

    // The percent sign separates servers, and their order gives the slot numbers. Slot 0 runs into
    // the 300 ms limit and slot 1 must still be connected once the constructor returns.
    SysLogAlarmMonitor sink("test", "127.0.0.2%127.0.0.1", settingsFor("tcp", port));
    EXPECT_FALSE(sink.isConnected(0));
    EXPECT_TRUE(sink.isConnected(1));
    const int peer = acceptWithin(good, 5000);
    ASSERT_GE(peer, 0);
    Alarm a("TestCatalog", 3, "Name", "Text", {});
    sink.handleEvent(a.record, nullptr);
    EXPECT_NE(receiveLine(peer).find("%QV_CTI-3-Name"), std::string::npos);
    close(peer);
    close(good);
}

// ---------------------------------------------------------------- TLS

int run(std::vector<std::string> args)
{
    // The pointers refer to the strings in args, which therefore have to stay unchanged until
    // execvp. The array is complete before fork, so the child needs no allocation for it.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails. _exit skips the exit handlers that the child copied from
        // the test process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal becomes -1, so it can't pass for the exit status 0 that callers compare
    // with.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A certificate for 127.0.0.1 made now by the openssl command.
void makeCertificate(const std::string& folder, const std::string& name)
{
    // The address stands in subjectAltName because the client connects by IP address. The key is
    // left unencrypted so that the server can load it without a pass phrase. A failed ASSERT here
    // leaves this helper, not the calling test.
    ASSERT_EQ(run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", folder + "/" + name + ".key",
                   "-out", folder + "/" + name + ".pem", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1"}),
              0);
}

// Accepts TLS connections with one certificate and keeps what they send.
class TlsServer {
public:
    TlsServer(const std::string& cert, const std::string& key)
    {
        signal(SIGPIPE, SIG_IGN);   // as the server process does; the test peer writes alerts too
        ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(ctx, cert.c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM);
        listener = boundSocket(SOCK_STREAM, port);
        listen(listener, 8);
        // Started last, because serve() uses the context and the listener as soon as it runs.
        thread = std::thread([this] { serve(); });
    }
    ~TlsServer()
    {
        // The thread must have ended before the listener is closed and the context freed, since it
        // uses both until it sees the flag.
        stop = true;
        thread.join();
        close(listener);
        SSL_CTX_free(ctx);
    }
    std::string text()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    int port = 0;

private:
    void serve()
    {
        while (!stop) {
            // The short wait lets the loop look at the stop flag about 20 times a second while no
            // client comes.
            const int fd = acceptWithin(listener, 50);
            if (fd < 0)
                continue;
            // Limits the handshake and each read to about a second of silence, so a quiet client
            // can't hold up the destructor for long.
            timeval tv{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            SSL* ssl = SSL_new(ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1) {
                char buf[2048];
                // Connections are served one at a time. Reads that bring neither data nor an
                // orderly close are counted, and 50 of them end the connection; arriving data does
                // not reset the count.
                for (int idle = 0; !stop && idle < 50;) {
                    const int n = SSL_read(ssl, buf, sizeof buf);
                    if (n > 0) {
                        std::lock_guard<std::mutex> lock(mutex);
                        received.append(buf, n);
                    } else if (SSL_get_error(ssl, n) == SSL_ERROR_ZERO_RETURN) {
                        break;
                    } else {
                        ++idle;
                    }
                }
            }
            // SSL_set_fd leaves the descriptor with the caller, so it is closed separately, after
            // the SSL object is gone.
            SSL_free(ssl);
            close(fd);
        }
    }
    SSL_CTX* ctx;
    int listener;
    std::atomic<bool> stop{false};
    std::thread thread;
    std::mutex mutex;
    std::string received;
};

TEST(SyslogSink, TlsRefusesAnUntrustedCertificateAndRetriesOnceTrusted)
{
    const std::string folder = testRoot() + "/tls";
    const std::string trust = folder + "/trust";
    std::filesystem::create_directories(trust);
    makeCertificate(folder, "server");
    TlsServer server(folder + "/server.pem", folder + "/server.key");

    // Has to exist before the sink, because the failure notice is sent while the sink is being
    // built.
    LocalSyslog local;
    SysLogSettings settings = settingsFor("tls", server.port);
    settings.trustDirectory = trust;
    SysLogAlarmMonitor sink("test", "127.0.0.1", settings);
    EXPECT_FALSE(sink.isConnected(0));   // the handshake failed: not trusted
    bool noticed = false;
    for (const auto& [priority, text] : local.take())
        noticed |= priority == (LOG_LOCAL7 | 7) && text == "TLSFailure 127.0.0.1 Alarm/Audit events failed to get delivered";
    EXPECT_TRUE(noticed);

    // The certificate is self-signed, so the same file serves as its own trust anchor.
    std::filesystem::copy_file(folder + "/server.pem", trust + "/server.pem",
                               std::filesystem::copy_options::overwrite_existing);
    // OpenSSL finds certificates in a trust directory by names made from the subject hash. Without
    // the links that rehash creates, the copied file would not be found.
    ASSERT_EQ(run({"openssl", "rehash", trust}), 0);
    Alarm a("TestCatalog", 2, "Secure", "Text", {});
    // Each alarm is a delivery attempt; the sink reconnects when the slot is down.
    EXPECT_TRUE(eventually([&] {
        sink.handleEvent(a.record, nullptr);
        return server.text().find("Secure") != std::string::npos;
    }, 5000, std::chrono::milliseconds(20)));
    EXPECT_TRUE(sink.hasTls(0));
    const std::string got = server.text();
    EXPECT_NE(got.find("<186>"), std::string::npos) << got;
    EXPECT_NE(got.find("%QV_CTI-2-Secure: %: Text\n"), std::string::npos) << got;
}

} // namespace
