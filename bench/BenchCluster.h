#pragma once
// The real programs for the benchmarks that measure the server whole: an
// installation root of the bench's own, made as `make run` makes it (the
// embedded database and the demo user), more phones seeded into its
// database, plexor started on it, and dorvane-sim as its node's
// call-control server on the same database. Every wait is bounded.
// PLEXOR_BENCH_SERVER names another server binary to start in its place.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AlarmInterface/AlarmCatalogs.h"
#include "Sdl/runtime/SdlOS.h"
#include "auth/DVNEncryption.h"
#include "platform/Installation.h"
#include "support/server/RootSharedMemory.h"
#include "platform/IpPrefsService.h"
#include "platform/dbl/SchemaLoader.h"
#include "support/BuildDir.h"
#include "support/Eventually.h"
#include "support/link/LinkTestPeer.h"
#include "support/qbe/QbeLoginFrames.h"
#include "support/qbe/QbeMessages.h"
#include "support/qbe/QbeTestClient.h"
#include "support/server/ClusterStart.h"
#include "support/server/ServerInstallation.h"
#include "tools/initdb/DemoUser.h"

namespace plexor::bench {

// The server's node and its call-control server's share an id.
inline constexpr unsigned kClusterNode = 2;
inline constexpr int kAnswerMs = 60000;

using servertest::hostAddress;

// One phone and its line, as the applications open it.
struct PhoneLine {
    std::string device;
    std::string number;
};

// Phones "SEPBE<n>" with one line each (number 6<n>), n from 1, in the demo
// phones' pool and template, controlled by the demo application user; in
// statements of at most 500 rows.
inline std::vector<std::string> seededPhones(int count)
{
    auto id = [](int table, int n) {
        char text[64];
        std::snprintf(text, sizeof text, "'5a1b6f00-be%02d-4000-8000-%012d'", table, n);
        return std::string(text);
    };
    auto name = [](int n) {
        char text[32];
        std::snprintf(text, sizeof text, "SEPBE%07d", n);
        return std::string(text);
    };
    std::vector<std::string> out;
    for (int first = 1; first <= count; first += 500) {
        const int last = std::min(count, first + 499);
        std::string devices, numbers, maps, users, dnd;
        for (int n = first; n <= last; ++n) {
            const std::string sep = n == first ? "" : ", ";
            const std::string number = std::to_string(600000 + n);
            const std::string cti = std::to_string(1000 + n);
            devices += sep + "(" + id(7, n) + ", '" + name(n) + "', 'Bench phone " + number + "', 7, 0, 1, FALSE, " +
                       cti + ", 7, 1)";
            numbers += sep + "(" + id(8, n) + ", '" + number +
                       "', '5a1b6f00-0006-4000-8000-000000000001', 'Line " + number + "', 'Phone " + number + "')";
            maps += sep + "(" + id(9, n) + ", " + id(7, n) + ", " + id(8, n) + ", 1, 'Phone " + number + "', '" +
                    number + "', " + std::to_string((1000 + n) * 1024 + 1) + ", 'Phone " + number + "', '" + number +
                    "')";
            users += sep + "(" + id(11, n) + ", '5a1b6f00-000a-4000-8000-000000000001', " + id(7, n) + ")";
            dnd += sep + "(" + id(13, n) + ", " + id(7, n) + ", FALSE)";
        }
        out.push_back("INSERT INTO Device (pkid, Name, Description, tkModel, tkDeviceProtocol, tkClass, "
                      "DeviceLevelTraceFlag, CtiID, tkProduct, AllowHotelingFlag) VALUES " + devices);
        out.push_back("INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, Description, AlertingName) VALUES " +
                      numbers);
        out.push_back("INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, Display, Label, CtiID, "
                      "DisplayAscii, LabelAscii) VALUES " + maps);
        out.push_back("INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) VALUES " + users);
        out.push_back("INSERT INTO DNDDynamic (pkid, fkDevice, DNDStatus) VALUES " + dnd);
    }
    out.push_back("UPDATE Device SET fkDevicePool = (SELECT fkDevicePool FROM Device WHERE Name = 'SEP000000001001'), "
                  "fkPhoneTemplate = (SELECT fkPhoneTemplate FROM Device WHERE Name = 'SEP000000001001') "
                  "WHERE Name LIKE 'SEPBE%'");
    return out;
}

inline PhoneLine seededPhone(int n)
{
    char text[32];
    std::snprintf(text, sizeof text, "SEPBE%07d", n);
    return {text, std::to_string(600000 + n)};
}

// A listening socket on a loopback port of the system's choosing.
inline int loopbackListener(unsigned& port, int backlog)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, backlog);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// A child program with an argument vector, its output in a file; a library
// to preload into it alone (a heap profiler's), when one is named.
inline pid_t spawn(const std::vector<std::string>& args, const std::string& output, const std::vector<int>& cores = {},
                   const char* preload = nullptr)
{
    // What this program printed goes out once, not again from the child.
    std::fflush(nullptr);
    // Made before the fork: the child only calls what is safe after one.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!preload || std::strncmp(*e, "LD_PRELOAD=", 11) != 0) env.emplace_back(*e);
    if (preload && *preload) env.push_back(std::string("LD_PRELOAD=") + preload);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // A benchmark stopped by a signal takes its programs with it (they are
    // spawned from its main thread, which lives as long as it does).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    if (!cores.empty()) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cores) CPU_SET(c, &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) dup2(out, STDOUT_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Whether the child ended, without reaping it: its id stays its own until
// it is stopped.
inline bool childEnded(pid_t pid)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

// SIGTERM, then SIGKILL after a bounded wait; a child that ended already is
// only reaped, and an id that is no longer this program's child (another
// process's by now) is never signalled. Its wait status, -1 when none.
inline int stopChild(pid_t& pid)
{
    int status = -1;
    if (pid <= 0) return status;
    pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == 0) {
        kill(pid, SIGTERM);
        if (!eventually([&] { return (reaped = waitpid(pid, &status, WNOHANG)) != 0; }, 10000)) {
            kill(pid, SIGKILL);
            reaped = waitpid(pid, &status, 0);
        }
    }
    pid = -1;
    return reaped > 0 ? status : -1;
}

// The installation and the running programs, stopped and removed at the end.
class ServerCluster {
public:
    struct Options {
        // Phones seeded beyond the demo phones.
        int phones = 0;
        // Cores the server runs on; empty: any.
        std::vector<int> serverCores;
        // Statements on the database before the programs start.
        std::vector<std::string> statements;
        // More CTI peers of the stand-in ("NODE,ADDRESS,PORT,APP"); empty
        // with no stand-in at all.
        bool withSim = true;
        std::vector<std::string> simPeers;
        // More options of the stand-in ("--load-beat", "1").
        std::vector<std::string> simOptions;
        // Files of the root before the server starts; empty when done, else
        // what failed.
        std::function<std::string(const std::string& root)> prepare;
        int openFiles = 65536;
    };

    ~ServerCluster() { stop(); }

    // Empty once the server listens, else what failed.
    std::string start(const Options& options)
    {
        char folder[] = "/tmp/plexor-bench-XXXXXX";
        if (!mkdtemp(folder)) return "no folder";
        mRoot = folder;
        setenv("PLEXOR_ROOT", mRoot.c_str(), 1);
        const std::string build = plexor::test::buildDir();
        if (std::system((build + "/tools/plexor-initdb >" + mRoot + "/initdb.log 2>&1").c_str()) != 0)
            return "plexor-initdb failed";
        std::string password = servertest::demoPassword(mRoot);
        DVNEncryptionLibrary::reset();
        std::vector<unsigned char> sealed;
        if (password.empty() ||
            !DVNEncryption().EncryptText(reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                                         sealed))
            return "no demo password";
        mSealed.assign(sealed.begin(), sealed.end());
        std::fill(password.begin(), password.end(), '\0');
        mDatabase = dbl::SchemaLoader::embeddedDatabaseFile();
        const std::string connection = dbl::SchemaLoader::ensureSqliteDatabase(mDatabase, "");
        mCtiPort = qbetest::freePort();
        mDvnPort = qbetest::freePort();
        mHost = hostAddress();
        if (mHost.empty()) return "this host's name does not resolve";
        std::vector<std::string> statements = seededPhones(options.phones);
        for (std::string& s : servertest::nodeSettings(kClusterNode, mCtiPort, mDvnPort)) statements.push_back(s);
        statements.insert(statements.end(), options.statements.begin(), options.statements.end());
        std::string reason;
        if (!servertest::runStatements(connection, statements, reason)) return reason;
        const rlimit files{static_cast<rlim_t>(options.openFiles), static_cast<rlim_t>(options.openFiles)};
        setrlimit(RLIMIT_NOFILE, &files);
        if (!installAlarmCatalogs()) return "alarm catalogs";
        if (options.prepare)
            if (std::string failed = options.prepare(mRoot); !failed.empty()) return failed;
        std::filesystem::create_directories(mRoot + "/tmp");
        mFirewall = std::make_unique<IpPrefsService>(mRoot + "/tmp/ipprefs.socket");
        mTcpPort = qbetest::freePort();
        mTlsPort = qbetest::freePort();
        // The link version the stand-in and the server agree on, kept in the
        // root: a server of another tree's build (PLEXOR_BENCH_SERVER, for an
        // A/B beside this bench's own stand-in and node) then speaks it too.
        const std::string version = platform::getProductVersion();
        std::filesystem::create_directories(mRoot + "/usr/local/platform/conf");
        if (!(std::ofstream(mRoot + "/usr/local/platform/conf/product.version") << version << "\n"))
            return "no product version in the root";
        if (options.withSim) {
            std::vector<std::string> args{linktest::SimChild::binary()};
            for (std::string& a :
                 servertest::simNodeArguments(kClusterNode, mHost, mDvnPort, mCtiPort, version, mDatabase))
                args.push_back(a);
            args.insert(args.end(), {"--trace", "off", "--record", "off"});
            for (const std::string& peer : options.simPeers) args.insert(args.end(), {"--cti", peer});
            args.insert(args.end(), options.simOptions.begin(), options.simOptions.end());
            mSimPid = spawn(args, mRoot + "/sim-output.txt");
        }
        setenv("PLEXOR_QBE_TCP_PORT", std::to_string(mTcpPort).c_str(), 1);
        setenv("PLEXOR_QBE_TLS_PORT", std::to_string(mTlsPort).c_str(), 1);
        const char* server = std::getenv("PLEXOR_BENCH_SERVER");
        mServerPid = spawn({server && *server ? std::string(server) : build + "/server/plexor"},
                           mRoot + "/server-output.txt", options.serverCores,
                           std::getenv("PLEXOR_BENCH_SERVER_PRELOAD"));
        qbetest::QbeTestClient probe;
        const bool listening = mServerPid > 0 && eventually([&] { return probe.connect("127.0.0.1", mTcpPort, 1000); },
                                                            kAnswerMs, std::chrono::milliseconds(50));
        return listening ? std::string() : "the server does not listen; see " + mRoot + "/server-output.txt";
    }
    // Stops the server alone and gives its wait status (-1 when it was
    // not running); the root stays until stop().
    int stopServer() { return stopChild(mServerPid); }
    void stop()
    {
        stopChild(mServerPid);
        stopChild(mSimPid);
        mFirewall.reset();
        std::error_code ignored;
        if (!mRoot.empty() && !std::getenv("PLEXOR_BENCH_KEEP_ROOT")) {
            // The server's shared memory is named after the root but lies outside it.
            plexor::test::removeSharedMemoryOf(mRoot);
            std::filesystem::remove_all(mRoot, ignored);
        }
        mRoot.clear();
    }

    const std::string& root() const { return mRoot; }
    const std::string& database() const { return mDatabase; }
    const std::string& host() const { return mHost; }
    unsigned tcpPort() const { return mTcpPort; }
    unsigned tlsPort() const { return mTlsPort; }
    unsigned dvnPort() const { return mDvnPort; }
    unsigned ctiPort() const { return mCtiPort; }
    pid_t serverPid() const { return mServerPid; }
    pid_t simPid() const { return mSimPid; }
    // The demo user's password as a client sends it without a session key.
    const std::string& sealedPassword() const { return mSealed; }

private:
    std::string mRoot, mDatabase, mHost, mSealed;
    std::unique_ptr<IpPrefsService> mFirewall;
    unsigned mTcpPort = 0, mTlsPort = 0, mCtiPort = 0, mDvnPort = 0;
    pid_t mServerPid = -1, mSimPid = -1;
};

// Init and the provider open as the demo user over a connected client;
// true when the open succeeded.
inline bool loginAsDemoUser(qbetest::QbeTestClient& client, const std::string& sealedPassword, uint32_t requestId,
                            const std::u16string& user = u"ctiapp")
{
    if (!client.send(qbetest::frame(qbetest::kPduInit, qbetest::kVersion, qbetest::fixedPart(36, requestId))))
        return false;
    auto init = client.readFrame(kAnswerMs);
    if (!init || qbetest::get32(*init, 16) != qbetest::kPduInitResponse) return false;
    if (!client.send(qbetest::providerOpen(requestId + 1, user, sealedPassword))) return false;
    for (int frames = 0; frames < 16; ++frames) {
        auto f = client.readFrame(kAnswerMs);
        if (!f) return false;
        if (qbetest::get32(*f, 16) == qbetest::kPduOpenOutcome) return qbetest::get32(*f, 32) == 0;
    }
    return false;
}

// A line open request with every event and every tone in its filter.
inline std::string lineOpenFrame(const PhoneLine& line, uint32_t requestId)
{
    constexpr int kFilterWords = 41;
    qbetest::Message open = qbetest::Message()
                                .with("mDeviceName", line.device)
                                .with("mLineName", line.number)
                                .with("mApiRequestID", requestId);
    for (int w = 0; w < kFilterWords; ++w) open.with("mLineEventFilter.w" + std::to_string(w), 0xFFFFFFFFu);
    return qbetest::encode("LineOpenRequest", open);
}

// A CTI application of the demo user: its lines opened, then a reader of
// every frame the server sends it, counting events and keeping the call
// states of one watched line with the time each arrived.
// A thread that times what it reads runs real-time where the system allows
// it (a benchmark run as root), else with short turns: its own wait for a
// core on a busy machine is then not counted in the times it takes. It
// blocks between reads, so it never holds a core from the rest.
inline void promptTimingThread()
{
    sched_param p{};
    p.sched_priority = 1;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) != 0) SdlOS::askShortTurns();
}

class EventApp {
public:
    static constexpr uint32_t kPduGenericFailure = 0;
    static constexpr uint32_t kPduLineOpenResponse = 38;
    static constexpr uint32_t kPduCallState = 85;
    static constexpr uint32_t kPduCallStateV2 = 281;
    static constexpr uint32_t kPduHeartbeat = 120;
    static constexpr uint32_t kIdle = 1;
    static constexpr const char* kReaderName = "bench app";

    // A call state heard on the watched line of an index.
    struct Watched {
        uint32_t state;
        std::chrono::steady_clock::time_point at;
        size_t line = 0;
    };
    using LineHandle = std::pair<uint32_t, uint32_t>;

    ~EventApp() { stopReading(); }

    // As the demo user, or as another user of its password.
    bool login(const ServerCluster& cluster, uint32_t requestId, const std::u16string& user = u"ctiapp")
    {
        return client.connect("127.0.0.1", cluster.tcpPort(), kAnswerMs) &&
               loginAsDemoUser(client, cluster.sealedPassword(), requestId, user);
    }
    // A session that sends nothing for two of the server's heartbeat
    // intervals (30 s at least) is closed: one waiting on others beats.
    bool heartbeat() { return client.send(qbetest::frame(kPduHeartbeat, qbetest::kVersion, "")); }
    // Every line not yet open opened, at most kOpensInFlight unanswered at a
    // time (the server closes a session that leaves more than its bound of
    // answers unread); the number open, each line's handle kept by its index.
    // A smaller inFlight paces the opens: the next go out as the answers to
    // half of those in flight are read.
    static constexpr size_t kOpensInFlight = 4000;
    int openLines(const std::vector<PhoneLine>& lines, uint32_t firstRequestId, size_t inFlight = kOpensInFlight)
    {
        const bool paced = inFlight < kOpensInFlight;
        if (handles.size() != lines.size()) handles.assign(lines.size(), {0, 0});
        size_t asked = 0, answered = 0;
        // A server slow to answer many opens (a loaded host) still hears
        // from the session, or it closes it for silence under its requests.
        auto beatAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto lastAnswer = std::chrono::steady_clock::now();
        // Reads answers until at most inFlight are left; false once none comes.
        const auto readUntil = [&](size_t inFlight) {
            lastAnswer = std::chrono::steady_clock::now();
            while (asked - answered > inFlight) {
                if (std::chrono::steady_clock::now() >= beatAt) {
                    heartbeat();
                    beatAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                }
                auto f = client.readFrame(10000);
                if (!f && std::chrono::steady_clock::now() - lastAnswer < std::chrono::milliseconds(kAnswerMs)) continue;
                if (!f) return false;
                lastAnswer = std::chrono::steady_clock::now();
                const uint32_t pdu = qbetest::get32(*f, 16);
                if (pdu != kPduLineOpenResponse && pdu != kPduGenericFailure) continue;
                const uint32_t index = qbetest::get32(*f, 32) - firstRequestId;
                if (index >= lines.size()) continue;
                ++answered;
                if (pdu == kPduLineOpenResponse && qbetest::get32(*f, 36) == 0) {
                    handles[index] = {qbetest::get32(*f, 40), qbetest::get32(*f, 44)};
                } else if (failures++ == 0) {
                    firstFailure = qbetest::get32(*f, 36);
                }
            }
            return true;
        };
        std::string batch;
        bool reading = true;
        for (size_t i = 0; i < lines.size() && reading; ++i) {
            if (handles[i] != std::pair<uint32_t, uint32_t>{0, 0}) continue;
            batch += lineOpenFrame(lines[i], firstRequestId + static_cast<uint32_t>(i));
            ++asked;
            if (batch.size() > 60000 || (paced && asked - answered >= inFlight)) {
                if (!client.send(batch)) return -1;
                batch.clear();
                reading = readUntil(paced ? inFlight / 2 : kOpensInFlight);
            }
        }
        if (!batch.empty() && !client.send(batch)) return -1;
        if (reading) readUntil(0);
        return static_cast<int>(std::count_if(handles.begin(), handles.end(), [](const auto& h) {
            return h != std::pair<uint32_t, uint32_t>{0, 0};
        }));
    }
    // Reads on a thread of its own until stopped, with a heartbeat every
    // ten seconds so the server keeps the session.
    // The call states of the watched lines are kept with their time and index.
    void startReading(std::vector<LineHandle> watch = {})
    {
        mWatch = std::move(watch);
        mStop = false;
        mReader = std::thread([this] {
            // Under its own name: a benchmark reads its applications' CPU by it.
            pthread_setname_np(pthread_self(), kReaderName);
            promptTimingThread();
            auto beatAt = std::chrono::steady_clock::now();
            while (!mStop) {
                if (std::chrono::steady_clock::now() >= beatAt) {
                    client.send(qbetest::frame(kPduHeartbeat, qbetest::kVersion, ""));
                    beatAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                }
                const auto asked = std::chrono::steady_clock::now();
                auto f = client.readFrame(100);
                if (f) {
                    count(*f);
                } else if (std::chrono::steady_clock::now() - asked < std::chrono::milliseconds(50)) {
                    // Nothing before the deadline means the connection ended.
                    ended = true;
                    break;
                }
            }
        });
    }
    void stopReading()
    {
        mStop = true;
        if (mReader.joinable()) mReader.join();
    }
    std::vector<Watched> takeWatched()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<Watched> out;
        out.swap(mWatched);
        return out;
    }

    qbetest::QbeTestClient client;
    std::vector<std::pair<uint32_t, uint32_t>> handles;
    int failures = 0;
    uint32_t firstFailure = 0;
    std::atomic<bool> ended{false};
    std::atomic<uint64_t> frames{0}, bytes{0}, callStates{0}, idles{0};

private:
    void count(const std::string& f)
    {
        const auto now = std::chrono::steady_clock::now();
        frames.fetch_add(1, std::memory_order_relaxed);
        bytes.fetch_add(f.size(), std::memory_order_relaxed);
        const uint32_t pdu = qbetest::get32(f, 16);
        if (pdu != kPduCallState && pdu != kPduCallStateV2) return;
        callStates.fetch_add(1, std::memory_order_relaxed);
        const uint32_t state = qbetest::get32(f, 48);
        if (state == kIdle) idles.fetch_add(1, std::memory_order_relaxed);
        const LineHandle line{qbetest::get32(f, 32), qbetest::get32(f, 36)};
        for (size_t i = 0; i < mWatch.size(); ++i) {
            if (mWatch[i] != line) continue;
            std::lock_guard<std::mutex> lock(mMutex);
            mWatched.push_back({state, now, i});
            break;
        }
    }

    std::thread mReader;
    std::atomic<bool> mStop{false};
    std::vector<LineHandle> mWatch;
    std::mutex mMutex;
    std::vector<Watched> mWatched;
};

// The machine's load averages as /proc/loadavg gives them, with its newline.
inline std::string loadAverage()
{
    std::string line;
    std::getline(std::ifstream("/proc/loadavg"), line);
    return line + "\n";
}

// "Name:  value kB" lines of /proc/PID/status, read in one pass: each
// field's value (KB, or a count), -1 when missing.
template <size_t N>
std::array<long, N> statusValues(pid_t pid, const std::array<const char*, N>& fields)
{
    std::array<long, N> values;
    values.fill(-1);
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        for (size_t i = 0; i < N; ++i) {
            const size_t n = std::strlen(fields[i]);
            if (line.compare(0, n, fields[i]) == 0 && line.size() > n && line[n] == ':')
                values[i] = std::strtol(line.c_str() + n + 1, nullptr, 10);
        }
    return values;
}

inline long statusKb(pid_t pid, const char* field)
{
    return statusValues<1>(pid, {field})[0];
}

// Waits for a process's resident size to stop moving: readings a second
// apart within 64 KB of each other for the seconds asked, or a minute.
// A server hands memory back some seconds after a load or its sessions end.
inline void settleResident(pid_t pid, int steadySeconds)
{
    long last = statusKb(pid, "VmRSS");
    int steady = 0;
    for (int i = 0; i < 60 && steady < steadySeconds; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long now = statusKb(pid, "VmRSS");
        steady = std::labs(now - last) <= 64 ? steady + 1 : 0;
        last = now;
    }
}

// Resident memory, descriptors and threads of a process, from its /proc.
struct ProcessUse {
    long residentKb = -1;
    long anonymousKb = -1;
    long descriptors = -1;
    long threads = -1;
};

inline ProcessUse processUse(pid_t pid)
{
    ProcessUse use;
    const auto v = statusValues<3>(pid, {"VmRSS", "RssAnon", "Threads"});
    use.residentKb = v[0];
    use.anonymousKb = v[1];
    use.threads = v[2];
    std::error_code ec;
    long n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    if (!ec) use.descriptors = n;
    return use;
}

}  // namespace plexor::bench
