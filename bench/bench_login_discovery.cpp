// links: sim qbetestclient auth platform AlarmInterface
// Logins and registration notices through the real programs: plexor with
// dorvane-sim as its node's call-control server, and this program as a
// node linked to the stand-in to reset a device.
// - Discovery: a user whose control list holds 1,000 seeded phones logs
//   in; the time from its provider open to the open's completed event,
//   which comes once every device is acquired, beside the plain login of
//   the demo user (2 devices) in the same round.
// - Registration notices: 10 sessions of the demo user with the provider's
//   registration events on; one demo phone reset at the stand-in at a time
//   (unregister, register again with its lines), timed until every session
//   has its ProviderDeviceRegisteredWithLineInfoEvent; beside a bare request
//   round trip of the same sessions (see BenchSessions.h: the heartbeat has
//   no answer, so a refused line close), one request per session at once.
// Each figure is min / median / max over the rounds.
// Options: --devices=N (1000), --rounds=N (5), --sessions=N (10),
// --resets=N (50, per round).

#include "bench/BenchSessions.h"

namespace {

using namespace plexor::bench;

// ProviderDeviceRegisteredWithLineInfoEvent, as the server numbers it.
constexpr uint32_t kPduRegisteredWithLineInfo = 280;
constexpr size_t kTotalDevicesAt = 100;
const char* const kResetPhone = "SEP000000001001";

struct Settings {
    int devices = 1000;
    int rounds = kRounds;
    int sessions = 10;
    int resets = 50;
};

// The user holding the seeded phones: the demo user's password and
// groups, and every "SEPBE" phone moved from the demo user's list to its.
std::vector<std::string> manyDevicesUser()
{
    const std::string many = "'5a1b6f00-000a-4000-8000-0000000000b1'";
    const std::string demo = "'5a1b6f00-000a-4000-8000-000000000001'";
    return {
        "INSERT INTO ApplicationUser (pkid, Name, IsStandard) VALUES (" + many + ", 'benchmany', FALSE)",
        "INSERT INTO Credential (pkid, fkApplicationUser, tkCredential, Credentials, fkCredentialPolicy, "
        "DoesNotExpire, TimeOfLockout) SELECT '5a1b6f00-0023-4000-8000-0000000000b1', " + many +
            ", 3, Credentials, fkCredentialPolicy, TRUE, 0 FROM Credential WHERE fkApplicationUser = " + demo,
        "INSERT INTO ApplicationUserDirGroupMap (pkid, fkApplicationUser, fkDirGroup) SELECT 'b' || SUBSTR(pkid, 2), " +
            many + ", fkDirGroup FROM ApplicationUserDirGroupMap WHERE fkApplicationUser = " + demo,
        "UPDATE ApplicationUserDeviceMap SET fkApplicationUser = " + many +
            " WHERE fkDevice IN (SELECT pkid FROM Device WHERE Name LIKE 'SEPBE%')",
    };
}

// The provider event filter with the registered and unregistered events on.
std::string registrationFilter()
{
    std::string words(6 * 4, '\0');
    qbetest::put32(words, 0, 0xFFFFFFFF);
    qbetest::put32(words, 4, 0xFFFFFFFF);
    return words;
}

struct Login {
    double seconds = 0;
    uint32_t totalDevices = 0;
};

// Connect and init, then the provider open timed until its completed
// event; none when any step failed.
std::optional<Login> timedLogin(qbetest::QbeTestClient& client, const ServerCluster& cluster, const std::u16string& user,
                                const std::string& filter = {})
{
    if (!client.connect("127.0.0.1", cluster.tcpPort(), kAnswerMs)) return std::nullopt;
    if (!client.send(qbetest::frame(qbetest::kPduInit, qbetest::kVersion, qbetest::fixedPart(36, 1)))) return std::nullopt;
    auto init = client.readFrame(kAnswerMs);
    if (!init || qbetest::get32(*init, 16) != qbetest::kPduInitResponse) return std::nullopt;
    qbetest::OpenForm form{user, cluster.sealedPassword(), "", qbetest::kVersion};
    form.providerFilter = filter;
    const auto t0 = Clock::now();
    if (!client.send(qbetest::providerOpen(2, form))) return std::nullopt;
    for (int frames = 0; frames < 64; ++frames) {
        auto f = client.readFrame(kAnswerMs);
        if (!f) return std::nullopt;
        if (qbetest::get32(*f, 16) != qbetest::kPduOpenOutcome) continue;
        if (qbetest::get32(*f, 32) != 0) return std::nullopt;
        return Login{seconds(Clock::now() - t0), qbetest::get32(*f, kTotalDevicesAt)};
    }
    return std::nullopt;
}

void discovery(const ServerCluster& cluster, const Settings& s)
{
    std::vector<double> many, two;
    uint32_t manyDevices = 0, twoDevices = 0;
    int failed = 0;
    for (int round = 0; round < s.rounds; ++round) {
        qbetest::QbeTestClient a, b;
        const auto big = timedLogin(a, cluster, u"benchmany");
        const auto plain = timedLogin(b, cluster, u"ctiapp");
        if (big) {
            many.push_back(big->seconds * 1000.0);
            manyDevices = big->totalDevices;
        }
        if (plain) {
            two.push_back(plain->seconds * 1000.0);
            twoDevices = plain->totalDevices;
        }
        failed += !big + !plain;
        a.close();
        b.close();
        // The logouts release the devices before the next round's logins.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    std::printf("login with initial device discovery (%d rounds, %d failed logins):\n", s.rounds, failed);
    std::printf("  load now %s", loadAverage().c_str());
    printSpread(("  provider open -> completed, " + std::to_string(manyDevices) + " devices").c_str(), many, "ms");
    printSpread(("  provider open -> completed, " + std::to_string(twoDevices) + " devices (peer)").c_str(), two, "ms");
    if (!many.empty() && !two.empty()) std::printf("  ratio of medians: %.2f\n", middle(many) / middle(two));
}

// Frames of the session read until one with the PDU; false on a deadline.
bool readUntil(qbetest::QbeTestClient& client, uint32_t pdu)
{
    for (;;) {
        auto f = client.readFrame(kAnswerMs);
        if (!f) return false;
        if (qbetest::get32(*f, 16) == pdu) return true;
    }
}

void registrations(const ServerCluster& cluster, SimNode& node, const Settings& s)
{
    std::vector<std::unique_ptr<Session>> sessions;
    for (int k = 0; k < s.sessions; ++k) {
        auto session = std::make_unique<Session>();
        if (!timedLogin(session->app.client, cluster, u"ctiapp", registrationFilter())) {
            std::printf("registration notices: session %d did not log in\n", k);
            return;
        }
        sessions.push_back(std::move(session));
    }
    auto reset = [&] {
        node.listener->output(SimDeviceReq(kResetPhone, SimDeviceReq::Reset), SimNode::at(kClusterNode, "CTIRegistrar"));
    };
    // The first reset also waits out the phones' registrations at start.
    reset();
    for (auto& x : sessions)
        if (!readUntil(x->app.client, kPduRegisteredWithLineInfo)) {
            std::printf("registration notices: no ProviderDeviceRegisteredWithLineInfoEvent reached a session\n");
            return;
        }
    std::vector<double> noticesPerSecond, cycleMicros, barePerSecond, bareMicros;
    int lost = 0;
    for (int round = 0; round < s.rounds && !lost; ++round) {
        std::vector<double> cycles, bares;
        for (int r = 0; r < s.resets && !lost; ++r) {
            const auto t0 = Clock::now();
            reset();
            for (auto& x : sessions) lost += !readUntil(x->app.client, kPduRegisteredWithLineInfo);
            cycles.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            // The same sessions' bare requests, one each at once.
            const auto b0 = Clock::now();
            std::vector<uint32_t> firsts;
            for (auto& x : sessions) {
                firsts.push_back(x->takeRequests(1));
                x->app.client.send(closeFrame({kClusterNode, 0x7FFFFFF1u}, firsts.back()));
            }
            for (size_t k = 0; k < sessions.size(); ++k)
                for (;;) {
                    auto f = sessions[k]->app.client.readFrame(kAnswerMs);
                    if (!f) {
                        ++lost;
                        break;
                    }
                    if (qbetest::get32(*f, 32) == firsts[k] &&
                        (qbetest::get32(*f, 16) == kPduFailure || qbetest::get32(*f, 16) == lineCloseResponsePdu()))
                        break;
                }
            bares.push_back(std::chrono::duration<double, std::micro>(Clock::now() - b0).count());
        }
        double total = 0, bareTotal = 0;
        for (double c : cycles) total += c;
        for (double c : bares) bareTotal += c;
        if (total > 0) noticesPerSecond.push_back(static_cast<double>(cycles.size() * sessions.size()) / total * 1e6);
        if (bareTotal > 0) barePerSecond.push_back(static_cast<double>(bares.size() * sessions.size()) / bareTotal * 1e6);
        cycleMicros.push_back(middle(cycles));
        bareMicros.push_back(middle(bares));
    }
    std::printf("registration notices to %d sessions, one reset of %s at a time, %d per round%s:\n", s.sessions,
                kResetPhone, s.resets, lost ? " (a session missed an answer)" : "");
    std::printf("  load now %s", loadAverage().c_str());
    printSpread("  registered events delivered per second, all sessions", noticesPerSecond, "events/s");
    printSpread("  bare requests answered per second (refused close)", barePerSecond, "requests/s");
    printSpread("  one reset -> the event at every session, median", cycleMicros, "us");
    printSpread("  one bare request at every session, median", bareMicros, "us");
}

}  // namespace

int main(int argc, char** argv)
{
    Settings s;
    if (!takeOptions(argc, argv,
                     {{"--devices", &s.devices}, {"--rounds", &s.rounds}, {"--sessions", &s.sessions}, {"--resets", &s.resets}}))
        return 2;
    SimNode node(platform::getProductVersion());
    ServerCluster cluster;
    ServerCluster::Options options;
    options.phones = s.devices;
    options.prepare = [](const std::string& root) {
        return servertest::installCertificates(root) ? std::string() : std::string("certificates");
    };
    options.statements = manyDevicesUser();
    options.simPeers = {node.peerEntry()};
    if (std::string failed = cluster.start(options); !failed.empty()) {
        std::printf("the programs did not start: %s\n", failed.c_str());
        return 1;
    }
    if (!node.link(kClusterNode, cluster.host(), cluster.dvnPort(), kAnswerMs)) {
        std::printf("no link to the stand-in\n");
        return 1;
    }
    discovery(cluster, s);
    registrations(cluster, node, s);
    cluster.stop();
    return 0;
}
